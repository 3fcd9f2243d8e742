#pragma once
// A piece of a test run in a child process under a memory limit
// (RLIMIT_AS), so that a hostile input that makes the code take all memory,
// abort or crash fails the test instead of the machine. POSIX only; under the
// sanitizers (whose shadow memory needs terabytes of address space) the
// limit cannot be set and the cases are skipped.
//
//   const ChildResult r = RunLimited([&](std::ostream& out, std::ostream& err) {
//     return RunCli({"--import", table, "-o", output}, out, err);
//   });
//   EXPECT_TRUE(r.Exited(1)) << r.Describe();

#include <cstddef>
#include <cstdio>
#include <functional>
#include <ostream>
#include <sstream>
#include <string>

#if !defined(_WIN32)
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

namespace mra::testing {

inline constexpr std::size_t kHostileMemoryLimit = std::size_t{2} << 30;

struct ChildResult {
  bool exited = false;  // ended by returning from the body (or exit), not by a signal
  int code = -1;        // its exit status
  int signal = 0;       // the signal that ended it otherwise (SIGABRT for an abort)
  std::string out, err;

  bool Exited(int expected) const { return exited && code == expected; }
  std::string Describe() const {
    std::string text = exited ? "exit " + std::to_string(code) : "signal " + std::to_string(signal);
    return text + "\nstdout: " + out.substr(0, 2000) + "\nstderr: " + err.substr(0, 2000);
  }
};

// True where RunLimited can set its limit: not under AddressSanitizer or
// ThreadSanitizer, not on Windows.
inline bool LimitedChildAvailable() {
#if defined(_WIN32)
  return false;
#elif defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
  return false;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer) || __has_feature(memory_sanitizer)
  return false;
#else
  return true;
#endif
#else
  return true;
#endif
}

#if !defined(_WIN32)
namespace detail {
inline std::string ReadAll(std::FILE* file) {
  std::string text;
  std::rewind(file);
  char buffer[1 << 14];
  std::size_t got = 0;
  while ((got = std::fread(buffer, 1, sizeof buffer, file)) > 0) text.append(buffer, got);
  return text;
}
inline void WriteAll(std::FILE* file, const std::string& text) {
  std::fwrite(text.data(), 1, text.size(), file);
  std::fflush(file);
}
}  // namespace detail
#endif

// Runs body(out, err) in a forked child whose address space is limited to
// `limit` bytes; the body's return value is the child's exit status, and what
// it wrote to its streams comes back in out and err. The parent waits for the
// child's end, whatever it takes (a hang is for the test's timeout).
inline ChildResult RunLimited(const std::function<int(std::ostream&, std::ostream&)>& body,
                              std::size_t limit = kHostileMemoryLimit) {
  ChildResult result;
#if defined(_WIN32)
  (void)body;
  (void)limit;
#else
  std::FILE* outFile = std::tmpfile();
  std::FILE* errFile = std::tmpfile();
  if (outFile == nullptr || errFile == nullptr) return result;
  std::fflush(nullptr);
  const pid_t child = ::fork();
  if (child == 0) {
    const rlimit bound{static_cast<rlim_t>(limit), static_cast<rlim_t>(limit)};
    if (::setrlimit(RLIMIT_AS, &bound) != 0) ::_exit(125);
    int code = 124;
    {
      std::ostringstream out, err;
      code = body(out, err);
      detail::WriteAll(outFile, out.str());
      detail::WriteAll(errFile, err.str());
    }
    ::_exit(code);
  }
  if (child > 0) {
    int status = 0;
    while (::waitpid(child, &status, 0) < 0) {
    }
    result.exited = WIFEXITED(status);
    result.code = result.exited ? WEXITSTATUS(status) : -1;
    result.signal = WIFSIGNALED(status) ? WTERMSIG(status) : 0;
    result.out = detail::ReadAll(outFile);
    result.err = detail::ReadAll(errFile);
  }
  std::fclose(outFile);
  std::fclose(errFile);
#endif
  return result;
}

}  // namespace mra::testing
