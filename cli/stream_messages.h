#pragma once
// Message boxes as lines of text: "title: text", one such line per line of
// the text.

#include <ostream>
#include <string>

#include "input/ui_ports.h"

namespace mra {

class StreamMessageSink : public MessageSink {
 public:
  explicit StreamMessageSink(std::ostream& stream) : stream_(stream) {}
  void ShowMessage(const std::string& text, const std::string& title, MessageIcon icon) override;

 private:
  std::ostream& stream_;
};

}  // namespace mra
