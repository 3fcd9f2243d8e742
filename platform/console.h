#pragma once
// Standard output and standard error of the command line. On Windows a console
// is given the characters themselves (WriteConsoleW), so Japanese reads right
// whatever the console's code page; a stream redirected to a file or a pipe
// gets text in code page 932 with CR LF line ends, as Japanese Windows programs
// write it, and data (tab-separated figures for other programs) as UTF-8,
// unchanged. Elsewhere everything is written as UTF-8, unchanged.

#include <cstddef>
#include <streambuf>
#include <string>
#include <string_view>

namespace mra::platform {

enum class StandardStream { Output, Error };
enum class StreamContent { Text, Data };

// Text as a redirected stream receives it on Windows: code page 932 ("?" for a
// character the code page lacks), CR before every LF that has none.
std::string RedirectedWindowsText(std::string_view utf8);

// The length of the longest prefix that does not end inside a UTF-8 sequence,
// so that a character cut in two by a flush is written whole by the next one.
std::size_t CompleteUtf8Length(std::string_view text);

// Collects what a std::ostream writes and hands it to the platform on each
// flush (and when destroyed).
class StandardStreamBuf final : public std::streambuf {
 public:
  StandardStreamBuf(StandardStream which, StreamContent content) : which_(which), content_(content) {}
  ~StandardStreamBuf() override { Write(true); }
  StandardStreamBuf(const StandardStreamBuf&) = delete;
  StandardStreamBuf& operator=(const StandardStreamBuf&) = delete;

 protected:
  int_type overflow(int_type ch) override;
  std::streamsize xsputn(const char* s, std::streamsize n) override;
  int sync() override { return Write(false) ? 0 : -1; }

 private:
  // Writes what is pending (all of it when `final`); false when the stream
  // refused it. Defined by each platform.
  bool Write(bool final);

  StandardStream which_;
  StreamContent content_;
  std::string pending_;
};

}  // namespace mra::platform
