#pragma once
// The program's arguments as the core takes them: UTF-8. Windows passes them
// in UTF-16 (wmain); elsewhere they already are the bytes the core takes.

#include <string>
#include <vector>

namespace mra::platform {

#ifdef _WIN32
// argv[1..argc-1] in UTF-8; an unpaired surrogate becomes U+FFFD.
std::vector<std::string> Utf8Arguments(int argc, wchar_t** argv);
#endif

}  // namespace mra::platform
