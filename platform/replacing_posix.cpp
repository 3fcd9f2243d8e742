// File identities, link resolution and the folder of a replacing file on
// POSIX systems.

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <string>
#include <system_error>

#include "platform/files.h"
#include "platform/folder.h"

namespace mra::platform {

namespace {

// Device and inode number together name the file itself, not its path, so two hard links to one
// file compare equal and a guarded file is recognised under another name.
FileIdentity IdentityOfStat(const struct stat& st) {
  return {static_cast<std::uint64_t>(st.st_dev), static_cast<std::uint64_t>(st.st_ino)};
}

int Descriptor(std::intptr_t handle) { return static_cast<int>(handle); }

// Call this before anything else that can set errno. The failure paths below store its result
// first and close the descriptor afterwards, because close may overwrite errno.
FileError LastError() { return FileErrorFromErrno(errno); }

}  // namespace

// Code 0 gives the empty error, which callers test as false. ENOENT maps to NoFolder even when it
// is the name that vanished, for example between Look and a later Remove.
FileError FileErrorFromErrno(int code) {
  FileError error{FileErrorKind::Other, std::generic_category().message(code)};
  switch (code) {
    case 0:
      return {};
    case ENOSPC:
    case EDQUOT:
      error.kind = FileErrorKind::NoSpace;
      break;
    case EACCES:
    case EPERM:
    case EROFS:
      error.kind = FileErrorKind::NotPermitted;
      break;
    case ENOENT:
    case ENOTDIR:
      error.kind = FileErrorKind::NoFolder;
      break;
    case ENAMETOOLONG:
      error.kind = FileErrorKind::NameTooLong;
      break;
    case EISDIR:
      error.kind = FileErrorKind::FolderInTheWay;
      break;
    default:
      break;
  }
  return error;
}

// stat follows links, so a link yields its target's identity. An empty result never counts as
// guarded, since IsGuarded needs both sides.
std::optional<FileIdentity> IdentityOf(const std::string& path) {
  struct stat st {};
  if (path.empty() || ::stat(path.c_str(), &st) != 0) return std::nullopt;
  return IdentityOfStat(st);
}

std::string ResolveLinks(const std::string& path) {
  namespace fs = std::filesystem;
  // A link to a device or a pipe (/dev/stdout, which names /proc/self/fd/1,
  // which names "pipe:[...]") is written through the link, where it is.
  struct stat st {};
  // A dangling link fails stat and goes on to the loop, which yields the path where its target
  // would be.
  if (::stat(path.c_str(), &st) == 0 && !S_ISREG(st.st_mode)) return path;
  fs::path current(std::u8string(path.begin(), path.end()));
  // As many links as the system itself follows before it gives up (ELOOP).
  for (int hops = 0; hops < 40; ++hops) {
    std::error_code ec;
    if (!fs::is_symlink(fs::symlink_status(current, ec))) break;
    const fs::path target = fs::read_symlink(current, ec);
    if (ec) break;
    // A relative target counts from the link's own folder: "out/a" pointing to "../b" becomes
    // "out/../b". A cycle ends after 40 hops on a path that is still a link, which
    // ReplacingFile::Open refuses.
    current = target.is_absolute() ? target : current.parent_path() / target;
  }
  const std::u8string u = current.u8string();
  return std::string(u.begin(), u.end());
}

FileError Folder::Open(const std::string& path) {
  Close();
  const int fd = ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return LastError();
  handle_ = fd;
  return {};
}

void Folder::Close() {
  if (IsOpen()) ::close(Descriptor(handle_));
  handle_ = -1;
}

bool Folder::IsOpen() const { return handle_ >= 0; }

// A missing name is not an error. Any other failure is put in error while kind keeps its default,
// so callers have to check both.
Entry Folder::Look(const std::string& name) const {
  Entry entry;
  struct stat st {};
  if (::fstatat(Descriptor(handle_), name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) {
    if (errno != ENOENT) entry.error = LastError();
    return entry;
  }
  entry.identity = IdentityOfStat(st);
  entry.kind = S_ISREG(st.st_mode)   ? EntryKind::Regular
               : S_ISDIR(st.st_mode) ? EntryKind::Folder
               : S_ISLNK(st.st_mode) ? EntryKind::Link
                                     : EntryKind::Other;
  struct stat target {};
  // Without the no-follow flag this looks through the link. If the target is missing, linkTarget
  // stays empty.
  if (entry.kind == EntryKind::Link && ::fstatat(Descriptor(handle_), name.c_str(), &target, 0) == 0) {
    entry.linkTarget = IdentityOfStat(target);
    entry.linkTargetRegular = S_ISREG(target.st_mode);
  }
  return entry;
}

FileError Folder::OpenForWriting(const std::string& name, bool followLink, OpenedEntry& opened) const {
  // No O_TRUNC, so the contents survive this check. O_NONBLOCK makes a pipe without a reader fail
  // at once, and O_NOFOLLOW refuses a link put there since Look.
  const int fd = ::openat(Descriptor(handle_), name.c_str(),
                          O_WRONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC | (followLink ? 0 : O_NOFOLLOW));
  if (fd < 0) return LastError();
  struct stat st {};
  if (::fstat(fd, &st) != 0) {
    FileError e = LastError();
    ::close(fd);
    return e;
  }
  // Taken from the descriptor, so it describes what was really opened even if the name was swapped
  // after Look.
  opened.identity = IdentityOfStat(st);
  opened.regular = S_ISREG(st.st_mode);
  opened.mode = static_cast<unsigned>(st.st_mode & 07777);
  // An ordinary file was opened only to prove it writable; stream stays unset and the new contents
  // go to the temporary file.
  if (opened.regular) {
    ::close(fd);
    return {};
  }
  ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  opened.stream.reset(::fdopen(fd, "wb"));
  if (!opened.stream) {
    FileError e = LastError();
    ::close(fd);
    return e;
  }
  return {};
}

FileError Folder::CreateNew(const std::string& name, unsigned mode, bool keepMode, FileHandle& stream,
                            FileIdentity& identity) const {
  // O_EXCL fails if the name exists in any form, even as a dangling link, so no existing file is
  // written to.
  const int fd =
      ::openat(Descriptor(handle_), name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
  if (fd < 0) return LastError();
  struct stat st {};
  // From here on a failure must also unlink the file: ReplacingFile records the temporary name
  // only after success, so Discard would not remove it.
  if (::fstat(fd, &st) != 0) {
    FileError e = LastError();
    ::close(fd);
    ::unlinkat(Descriptor(handle_), name.c_str(), 0);
    return e;
  }
  identity = IdentityOfStat(st);
  // fchmod ignores the umask: with umask 022 the file starts as 0644, and a destination of 0664
  // still gets 0664.
  if (keepMode) ::fchmod(fd, static_cast<mode_t>(mode));
  stream.reset(::fdopen(fd, "wb"));
  if (!stream) {
    FileError e = LastError();
    ::close(fd);
    ::unlinkat(Descriptor(handle_), name.c_str(), 0);
    return e;
  }
  return {};
}

FileError Folder::Remove(const std::string& name, const std::optional<FileIdentity>& expected) const {
  struct stat st {};
  if (::fstatat(Descriptor(handle_), name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) return LastError();
  if (S_ISDIR(st.st_mode)) return {FileErrorKind::FolderInTheWay, {}};
  // The name may now belong to another file, which is then left alone. Without an expected
  // identity this check is skipped.
  if (expected && IdentityOfStat(st) != *expected) return {FileErrorKind::ChangedMeanwhile, {}};
  if (::unlinkat(Descriptor(handle_), name.c_str(), 0) != 0) return LastError();
  return {};
}

FileError Folder::Replace(const std::string& from, const FileIdentity& fromIdentity, const std::string& to) const {
  struct stat st {};
  if (::fstatat(Descriptor(handle_), from.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) return LastError();
  if (IdentityOfStat(st) != fromIdentity) return {FileErrorKind::ChangedMeanwhile, {}};
  // The rename swaps the name in one step, so a reader finds either the old file or the new one.
  // If the destination is a link, the link itself is replaced, not its target.
  if (::renameat(Descriptor(handle_), from.c_str(), Descriptor(handle_), to.c_str()) != 0) return LastError();
  return {};
}

void Folder::Sync() const {
  // A folder's entries reach the disk only when the folder itself is synced.
  if (IsOpen()) ::fsync(Descriptor(handle_));
}

// Takes the stream from the caller, whose handle is null afterwards whatever the outcome. The
// first error is kept, and fclose runs even after a failed flush so that the descriptor is
// released.
FileError FlushAndClose(FileHandle& stream, bool sync) {
  std::FILE* f = stream.release();
  if (f == nullptr) return {FileErrorKind::Other, {}};
  FileError error;
  if (std::fflush(f) != 0) error = LastError();
  // fflush must come first, as fsync covers only what has left stdio's buffer. Commit passes false
  // for in-place output, because fsync fails on a pipe.
  if (!error && sync && ::fsync(::fileno(f)) != 0) error = LastError();
  if (std::fclose(f) != 0 && !error) error = LastError();
  return error;
}

// Devices are folder entries here, so the null handle sends Open on to find them with Look.
FileHandle OpenDeviceByName(const std::string& /*path*/) { return {}; }

}  // namespace mra::platform
