// File identities, link resolution and replacing files on POSIX systems.

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <string>
#include <system_error>
#include <utility>

#include "platform/files.h"
#include "platform/replacing_file.h"

namespace mra::platform {

namespace {

FileIdentity IdentityOfStat(const struct stat& st) {
  return {static_cast<std::uint64_t>(st.st_dev), static_cast<std::uint64_t>(st.st_ino)};
}

bool IsGuarded(const struct stat& st, const std::optional<FileIdentity>& guarded) {
  return guarded && IdentityOfStat(st) == *guarded;
}

// A folder's entries reach the disk only when the folder itself is synced.
void SyncFolderOf(const std::string& path) {
  const auto slash = path.rfind('/');
  const std::string folder = slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
  const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  ::fsync(fd);
  ::close(fd);
}

}  // namespace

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
  if (::stat(path.c_str(), &st) == 0 && !S_ISREG(st.st_mode)) return path;
  fs::path current(std::u8string(path.begin(), path.end()));
  // As many links as the system itself follows before it gives up (ELOOP).
  for (int hops = 0; hops < 40; ++hops) {
    std::error_code ec;
    if (!fs::is_symlink(fs::symlink_status(current, ec))) break;
    const fs::path target = fs::read_symlink(current, ec);
    if (ec) break;
    current = target.is_absolute() ? target : current.parent_path() / target;
  }
  const std::u8string u = current.u8string();
  return std::string(u.begin(), u.end());
}

std::string ReplacingFile::TemporaryPath(const std::string& destination) { return destination + ".mra-tmp"; }

ReplaceStatus ReplacingFile::Open(const std::string& destination, const std::optional<FileIdentity>& guarded,
                                  std::function<void()> beforeReplace) {
  Discard();
  destination_ = destination;
  guarded_ = guarded;
  beforeReplace_ = std::move(beforeReplace);
  inPlace_ = false;
  destinationExisted_ = false;
  mode_t keepMode = 0;

  struct stat st {};
  if (::lstat(destination.c_str(), &st) == 0) {
    bool follow = false;
    if (S_ISLNK(st.st_mode)) {
      // Left unresolved: a link to a device or a pipe. Otherwise a link that
      // appeared after the path was resolved.
      struct stat target {};
      if (::stat(destination.c_str(), &target) != 0) return ReplaceStatus::Failed;
      if (IsGuarded(target, guarded)) return ReplaceStatus::Guarded;
      if (S_ISREG(target.st_mode)) return ReplaceStatus::Failed;
      follow = true;
    } else if (IsGuarded(st, guarded)) {
      return ReplaceStatus::Guarded;
    }
    // Opened for writing without emptying it: it must be writable now, as it
    // was when the report was written straight into it. A pipe without a
    // reader fails here instead of blocking.
    const int fd =
        ::open(destination.c_str(), O_WRONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC | (follow ? 0 : O_NOFOLLOW));
    if (fd < 0) return ReplaceStatus::Failed;
    struct stat opened {};
    if (::fstat(fd, &opened) != 0 || IsGuarded(opened, guarded) || (follow && S_ISREG(opened.st_mode))) {
      ::close(fd);
      return IsGuarded(opened, guarded) ? ReplaceStatus::Guarded : ReplaceStatus::Failed;
    }
    if (!S_ISREG(opened.st_mode)) {
      ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
      stream_.reset(::fdopen(fd, "wb"));
      if (!stream_) {
        ::close(fd);
        return ReplaceStatus::Failed;
      }
      inPlace_ = true;
      return ReplaceStatus::Done;
    }
    ::close(fd);
    destinationExisted_ = true;
    keepMode = opened.st_mode & 07777;
  }

  const std::string temporary = TemporaryPath(destination);
  if (::lstat(temporary.c_str(), &st) == 0) {
    // Left by a run that was killed. The name could still be another file's.
    if (S_ISDIR(st.st_mode) || IsGuarded(st, guarded)) return ReplaceStatus::Failed;
    if (::unlink(temporary.c_str()) != 0) return ReplaceStatus::Failed;
  }
  const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
  if (fd < 0) return ReplaceStatus::Failed;
  temporary_ = temporary;
  struct stat opened {};
  if (::fstat(fd, &opened) != 0 || IsGuarded(opened, guarded)) {
    ::close(fd);
    Discard();
    return ReplaceStatus::Failed;
  }
  if (destinationExisted_) ::fchmod(fd, keepMode);
  stream_.reset(::fdopen(fd, "wb"));
  if (!stream_) {
    ::close(fd);
    Discard();
    return ReplaceStatus::Failed;
  }
  return ReplaceStatus::Done;
}

ReplaceStatus ReplacingFile::Commit() {
  if (!stream_) return ReplaceStatus::Failed;
  std::FILE* f = stream_.release();
  bool written = std::fflush(f) == 0;
  if (!inPlace_ && written) written = ::fsync(::fileno(f)) == 0;
  if (std::fclose(f) != 0) written = false;
  if (inPlace_) return written ? ReplaceStatus::Done : ReplaceStatus::Failed;
  if (!written) {
    Discard();
    return ReplaceStatus::Failed;
  }

  if (beforeReplace_) beforeReplace_();
  // What the rename is about to replace, as it is now.
  struct stat st {};
  if (::lstat(destination_.c_str(), &st) == 0) {
    struct stat target {};
    if (IsGuarded(st, guarded_) ||
        (S_ISLNK(st.st_mode) && ::stat(destination_.c_str(), &target) == 0 && IsGuarded(target, guarded_))) {
      Discard();
      return ReplaceStatus::Guarded;
    }
  }
  if (::rename(temporary_.c_str(), destination_.c_str()) != 0) {
    Discard();
    return ReplaceStatus::Failed;
  }
  temporary_.clear();
  SyncFolderOf(destination_);
  return ReplaceStatus::Done;
}

void ReplacingFile::Discard() {
  stream_.reset();
  if (!temporary_.empty()) {
    ::unlink(temporary_.c_str());
    temporary_.clear();
  }
}

}  // namespace mra::platform
