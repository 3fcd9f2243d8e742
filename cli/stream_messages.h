#pragma once
// Message boxes as lines of text: "title: text", one such line per line of
// the text.

#include <ostream>
#include <streambuf>
#include <string>

#include "input/ui_ports.h"

namespace mra {

// Passes text on to another stream with each control character but TAB and
// LF as a space (utf8::WithoutControls), so that no name or cell of a table
// reaches a terminal as a command. Text goes on at each line end and flush;
// a UTF-8 sequence cut there waits for its rest.
class VisibleTextStream : public std::ostream {
 public:
  explicit VisibleTextStream(std::ostream& to) : std::ostream(&buf_), buf_(to) {}
  ~VisibleTextStream() override {
    flush();
    buf_.Finish();
  }
  VisibleTextStream(const VisibleTextStream&) = delete;
  VisibleTextStream& operator=(const VisibleTextStream&) = delete;

 private:
  class Buf : public std::streambuf {
   public:
    explicit Buf(std::ostream& to) : to_(to) {}
    // Passes on what waits (a lone lead byte is no control).
    void Finish();

   protected:
    int_type overflow(int_type c) override;
    std::streamsize xsputn(const char* s, std::streamsize n) override;
    int sync() override;

   private:
    std::ostream& to_;
    std::string pending_;
  };
  Buf buf_;
};

class StreamMessageSink : public MessageSink {
 public:
  explicit StreamMessageSink(std::ostream& stream) : stream_(stream) {}
  void ShowMessage(const std::string& text, const std::string& title, MessageIcon icon) override;

 private:
  std::ostream& stream_;
};

}  // namespace mra
