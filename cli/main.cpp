#include <iostream>
#include <string>
#include <vector>

#include "cli/cli.h"

#ifdef _WIN32
#include "platform/utf8.h"

// Windows passes the arguments in UTF-16; the core takes UTF-8.
int wmain(int argc, wchar_t** argv) {
  std::vector<std::string> args;
  for (int i = 1; i < argc; ++i) {
    std::string arg;
    for (const wchar_t* p = argv[i]; *p != 0; ++p) {
      char32_t cp = static_cast<char16_t>(*p);
      if (cp >= 0xD800 && cp < 0xDC00 && p[1] >= 0xDC00 && p[1] < 0xE000) {
        cp = 0x10000 + ((cp - 0xD800) << 10) + (static_cast<char16_t>(*++p) - 0xDC00);
      }
      mra::utf8::Append(arg, cp);
    }
    args.push_back(std::move(arg));
  }
  return mra::RunCli(args, std::cout, std::cerr);
}
#else
int main(int argc, char** argv) {
  return mra::RunCli(std::vector<std::string>(argv + 1, argv + argc), std::cout, std::cerr);
}
#endif
