/*
 * Builds the output streams and hands the arguments to RunCli, whose result becomes the exit
 * status. Standard output gets two buffers, one for text and one for data, so that RunCli can pick
 * the treatment per stream. The Windows entry point first turns its wide arguments into UTF-8.
 */
#include <ostream>
#include <string>
#include <vector>

#include "cli/cli.h"
#include "platform/console.h"

namespace {

// Standard output and error as the platform wants text (platform/console.h).
int Run(const std::vector<std::string>& args) {
  using mra::platform::StandardStream;
  using mra::platform::StreamContent;
  // Declared before the streams that point to them, so the buffers outlive those streams on
  // return.
  mra::platform::StandardStreamBuf outBuffer(StandardStream::Output, StreamContent::Text);
  mra::platform::StandardStreamBuf dataBuffer(StandardStream::Output, StreamContent::Data);
  mra::platform::StandardStreamBuf errBuffer(StandardStream::Error, StreamContent::Text);
  std::ostream out(&outBuffer);
  std::ostream data(&dataBuffer);
  std::ostream err(&errBuffer);
  return mra::RunCli(args, out, err, data);
}

}  // namespace

#ifdef _WIN32
#include "platform/arguments.h"

int wmain(int argc, wchar_t** argv) { return Run(mra::platform::Utf8Arguments(argc, argv)); }
#else
int main(int argc, char** argv) { return Run(std::vector<std::string>(argv + 1, argv + argc)); }
#endif
