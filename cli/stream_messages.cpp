#include "cli/stream_messages.h"

namespace mra {

void StreamMessageSink::ShowMessage(const std::string& text, const std::string& title, MessageIcon /*icon*/) {
  stream_ << title << ": " << text << '\n';
  stream_.flush();
}

}  // namespace mra
