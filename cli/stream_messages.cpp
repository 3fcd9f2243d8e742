#include "cli/stream_messages.h"

#include <string_view>

namespace mra {

void StreamMessageSink::ShowMessage(const std::string& text, const std::string& title, MessageIcon /*icon*/) {
  // Each line of a message is a line of its own, so that every line read
  // from the stream says whose it is.
  std::string_view rest = text;
  for (;;) {
    const std::size_t end = rest.find('\n');
    stream_ << title << ": " << rest.substr(0, end) << '\n';
    if (end == std::string_view::npos) break;
    rest.remove_prefix(end + 1);
  }
  stream_.flush();
}

}  // namespace mra
