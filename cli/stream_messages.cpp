#include "cli/stream_messages.h"

#include <string_view>

#include "platform/utf8.h"

namespace mra {

VisibleTextStream::Buf::int_type VisibleTextStream::Buf::overflow(int_type c) {
  if (traits_type::eq_int_type(c, traits_type::eof())) return traits_type::not_eof(c);
  pending_.push_back(traits_type::to_char_type(c));
  if (traits_type::to_char_type(c) == '\n') sync();
  return c;
}

std::streamsize VisibleTextStream::Buf::xsputn(const char* s, std::streamsize n) {
  const std::string_view text(s, static_cast<std::size_t>(n));
  pending_.append(text);
  // Whole lines go on at once, so that they keep their order with what is
  // written to the other stream meanwhile.
  if (text.find('\n') != std::string_view::npos) sync();
  return n;
}

void VisibleTextStream::Buf::Finish() {
  to_ << pending_;
  pending_.clear();
  to_.flush();
}

int VisibleTextStream::Buf::sync() {
  // A lead byte 0xC2 at the end may start a C1 control: it waits.
  const bool holdLast = !pending_.empty() && static_cast<unsigned char>(pending_.back()) == 0xC2;
  const std::size_t ready = pending_.size() - (holdLast ? 1 : 0);
  to_ << utf8::WithoutControls(std::string_view(pending_).substr(0, ready));
  pending_.erase(0, ready);
  to_.flush();
  return to_ ? 0 : -1;
}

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
