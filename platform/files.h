#pragma once
// File access behind the platform layer. Every path is UTF-8; on Windows the
// wide (UTF-16) file functions are used, so any path opens.

#include <cstdint>
#include <cstdio>
#include <memory>
#include <optional>
#include <string>

namespace mra::platform {

struct FileCloser {
  void operator()(std::FILE* f) const noexcept {
    if (f != nullptr) std::fclose(f);
  }
};
using FileHandle = std::unique_ptr<std::FILE, FileCloser>;

enum class FileMode { Read, Write };

// Opens in binary mode; Write empties an existing file or creates it.
// Returns an empty handle on failure.
FileHandle OpenFile(const std::string& path, FileMode mode);

// Reads the whole file. Returns false when it cannot be opened or read.
bool ReadWholeFile(const std::string& path, std::string& bytes);

enum class OpenStatus { Opened, CannotOpen, NotRegular };

struct InputFile {
  FileHandle handle;       // unbuffered: each read goes straight into the caller's memory
  std::uint64_t size = 0;  // the size when it was opened
};

// Opens a file for reading only when it is a regular file: a folder, a pipe
// (FIFO) or a device gives NotRegular, and opening a FIFO never waits for a
// writer. The check is made on what was actually opened.
OpenStatus OpenRegularFile(const std::string& path, InputFile& file);

// True for an existing ordinary file: not a folder, and on Windows not hidden
// and not a system file.
bool IsOrdinaryFile(const std::string& path);

// True when both paths name the same existing file (compared by identity, not
// by spelling), or name the same place when one does not exist yet.
bool SameFile(const std::string& a, const std::string& b);

// What makes a file the same file under any of its names: the device and the
// inode on POSIX, the volume serial number and the file ID on Windows.
struct FileIdentity {
  std::uint64_t volume = 0;
  std::uint64_t file = 0;
  bool operator==(const FileIdentity&) const = default;
};

// Why a file operation failed, in terms a user can act on; the front ends
// put it into words. systemText is the system's own description (UTF-8),
// given for every kind.
enum class FileErrorKind {
  None,
  NoSpace,             // the disk or the user's quota is full
  NotPermitted,        // no permission, a read-only file or medium
  NoFolder,            // the folder (or a folder above it) does not exist
  NameTooLong,         // the name or the path is too long for the system
  FolderInTheWay,      // a folder has the name the file needs
  TemporaryNameTaken,  // the temporary file's name belongs to a file that must not be removed
  ChangedMeanwhile,    // a link took the file's place after the path was resolved
  Other,               // systemText says what
};

struct FileError {
  FileErrorKind kind = FileErrorKind::None;
  std::string systemText;
  explicit operator bool() const { return kind != FileErrorKind::None; }
};

// The error of a C library call (errno), as the platform's C library sets it.
FileError FileErrorFromErrno(int code);

// The identity of the file that the path names, links followed; none when
// nothing can be found there.
std::optional<FileIdentity> IdentityOf(const std::string& path);

// The path of the file that the path names when its last part is a link,
// followed from link to link (a link to a file not there yet gives that
// file's path); any other path as it is, and so is a link to a device or a
// pipe (/dev/stdout), which is written through the link.
std::string ResolveLinks(const std::string& path);

// The folder from which the running program was started, without a trailing
// separator.
std::string ProgramDirectory();

// The separator of the platform's own paths.
char NativeSeparator();

}  // namespace mra::platform
