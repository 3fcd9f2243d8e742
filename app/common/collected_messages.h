#pragma once
// Messages of work done on another thread, kept until the UI thread shows
// them: a message box may only be opened there.

#include <algorithm>
#include <string>
#include <vector>

#include "input/ui_ports.h"

namespace mra {

class CollectedMessages final : public MessageSink {
 public:
  void ShowMessage(const std::string& text, const std::string& title, MessageIcon icon) override {
    messages_.push_back({text, title, icon});
  }

  // Whether there are messages and all have the stop icon (a file refused
  // at its head line).
  bool OnlyStops() const {
    return !messages_.empty() &&
           std::ranges::all_of(messages_, [](const Message& m) { return m.icon == MessageIcon::Stop; });
  }

  // Shows the messages in the order they came, on the calling (UI) thread.
  void ShowOn(MessageSink& sink) {
    std::vector<Message> pending;
    pending.swap(messages_);
    for (const Message& m : pending) sink.ShowMessage(m.text, m.title, m.icon);
  }

 private:
  struct Message {
    std::string text;
    std::string title;
    MessageIcon icon;
  };
  std::vector<Message> messages_;
};

}  // namespace mra
