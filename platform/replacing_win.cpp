// File identities, link resolution and replacing files on Windows.

#include <fcntl.h>
#include <io.h>

#include <cstdint>
#include <string>
#include <utility>

#include "platform/files.h"
#include "platform/replacing_file.h"
#include "platform/wide.h"

namespace mra::platform {

namespace {

using wide::Narrow;
using wide::Widen;

constexpr DWORD kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

class Handle {
 public:
  explicit Handle(HANDLE h) : h_(h) {}
  ~Handle() {
    if (Ok()) CloseHandle(h_);
  }
  Handle(const Handle&) = delete;
  Handle& operator=(const Handle&) = delete;
  bool Ok() const { return h_ != INVALID_HANDLE_VALUE; }
  HANDLE Get() const { return h_; }
  HANDLE Release() { return std::exchange(h_, INVALID_HANDLE_VALUE); }
  void Close() {
    if (Ok()) CloseHandle(Release());
  }

 private:
  HANDLE h_;
};

std::optional<FileIdentity> IdentityOfHandle(HANDLE h) {
  BY_HANDLE_FILE_INFORMATION info{};
  if (!GetFileInformationByHandle(h, &info)) return std::nullopt;
  return FileIdentity{info.dwVolumeSerialNumber,
                      (static_cast<std::uint64_t>(info.nFileIndexHigh) << 32) | info.nFileIndexLow};
}

// flags: FILE_FLAG_OPEN_REPARSE_POINT for the link itself, 0 for what it names.
std::optional<FileIdentity> IdentityOfPath(const std::wstring& path, DWORD flags) {
  Handle h(CreateFileW(path.c_str(), FILE_READ_ATTRIBUTES, kShareAll, nullptr, OPEN_EXISTING,
                       FILE_FLAG_BACKUP_SEMANTICS | flags, nullptr));
  if (!h.Ok()) return std::nullopt;
  return IdentityOfHandle(h.Get());
}

bool IsGuarded(const std::optional<FileIdentity>& identity, const std::optional<FileIdentity>& guarded) {
  return identity && guarded && *identity == *guarded;
}

// Either spelling of the file, the link itself or what it names, is the guarded file.
bool NamesGuarded(const std::wstring& path, const std::optional<FileIdentity>& guarded) {
  return IsGuarded(IdentityOfPath(path, 0), guarded) ||
         IsGuarded(IdentityOfPath(path, FILE_FLAG_OPEN_REPARSE_POINT), guarded);
}

}  // namespace

std::optional<FileIdentity> IdentityOf(const std::string& path) {
  if (path.empty()) return std::nullopt;
  return IdentityOfPath(Widen(path), 0);
}

std::string ResolveLinks(const std::string& path) {
  const std::wstring wpath = Widen(path);
  const DWORD attrs = GetFileAttributesW(wpath.c_str());
  if (attrs == INVALID_FILE_ATTRIBUTES || (attrs & FILE_ATTRIBUTE_REPARSE_POINT) == 0) return path;
  Handle h(CreateFileW(wpath.c_str(), FILE_READ_ATTRIBUTES, kShareAll, nullptr, OPEN_EXISTING,
                       FILE_FLAG_BACKUP_SEMANTICS, nullptr));
  if (!h.Ok()) return path;
  std::wstring buf(MAX_PATH, L'\0');
  for (;;) {
    const DWORD n = GetFinalPathNameByHandleW(h.Get(), buf.data(), static_cast<DWORD>(buf.size()),
                                              FILE_NAME_NORMALIZED | VOLUME_NAME_DOS);
    if (n == 0) return path;
    if (n < buf.size()) {
      buf.resize(n);
      break;
    }
    buf.resize(n + 1);
  }
  // "\\?\C:\..." and "\\?\UNC\server\...": the ordinary spellings.
  const std::wstring unc = L"\\\\?\\UNC\\";
  const std::wstring local = L"\\\\?\\";
  if (buf.rfind(unc, 0) == 0) return Narrow(L"\\\\" + buf.substr(unc.size()));
  if (buf.rfind(local, 0) == 0) return Narrow(buf.substr(local.size()));
  return Narrow(buf);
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

  const std::wstring wdest = Widen(destination);
  const DWORD attrs = GetFileAttributesW(wdest.c_str());
  if (attrs != INVALID_FILE_ATTRIBUTES) {
    if ((attrs & FILE_ATTRIBUTE_REPARSE_POINT) != 0) {
      // A link appeared after the path was resolved.
      return NamesGuarded(wdest, guarded) ? ReplaceStatus::Guarded : ReplaceStatus::Failed;
    }
    if ((attrs & FILE_ATTRIBUTE_DIRECTORY) != 0) return ReplaceStatus::Failed;
    // Writable and deletable now, as replacing it needs: a spreadsheet that
    // holds the report open, or a read-only file, fails here.
    Handle h(CreateFileW(wdest.c_str(), GENERIC_WRITE | DELETE, kShareAll, nullptr, OPEN_EXISTING,
                         FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!h.Ok()) return ReplaceStatus::Failed;
    if (GetFileType(h.Get()) != FILE_TYPE_DISK) {
      h.Close();
      stream_.reset(_wfopen(wdest.c_str(), L"wb"));
      if (!stream_) return ReplaceStatus::Failed;
      inPlace_ = true;
      return ReplaceStatus::Done;
    }
    if (IsGuarded(IdentityOfHandle(h.Get()), guarded)) return ReplaceStatus::Guarded;
    destinationExisted_ = true;
  }

  const std::string temporary = TemporaryPath(destination);
  const std::wstring wtemp = Widen(temporary);
  const DWORD tempAttrs = GetFileAttributesW(wtemp.c_str());
  if (tempAttrs != INVALID_FILE_ATTRIBUTES) {
    // Left by a run that was killed. The name could still be another file's.
    if ((tempAttrs & FILE_ATTRIBUTE_DIRECTORY) != 0 || NamesGuarded(wtemp, guarded)) return ReplaceStatus::Failed;
    SetFileAttributesW(wtemp.c_str(), FILE_ATTRIBUTE_NORMAL);
    if (!DeleteFileW(wtemp.c_str())) return ReplaceStatus::Failed;
  }
  Handle t(
      CreateFileW(wtemp.c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!t.Ok()) return ReplaceStatus::Failed;
  temporary_ = temporary;
  if (IsGuarded(IdentityOfHandle(t.Get()), guarded)) {
    t.Close();
    Discard();
    return ReplaceStatus::Failed;
  }
  const int fd = _open_osfhandle(reinterpret_cast<intptr_t>(t.Get()), _O_WRONLY | _O_BINARY);
  if (fd < 0) {
    t.Close();
    Discard();
    return ReplaceStatus::Failed;
  }
  t.Release();  // the descriptor owns it now
  stream_.reset(_fdopen(fd, "wb"));
  if (!stream_) {
    _close(fd);
    Discard();
    return ReplaceStatus::Failed;
  }
  return ReplaceStatus::Done;
}

ReplaceStatus ReplacingFile::Commit() {
  if (!stream_) return ReplaceStatus::Failed;
  std::FILE* f = stream_.release();
  bool written = std::fflush(f) == 0;
  if (!inPlace_ && written) written = FlushFileBuffers(reinterpret_cast<HANDLE>(_get_osfhandle(_fileno(f)))) != 0;
  if (std::fclose(f) != 0) written = false;
  if (inPlace_) return written ? ReplaceStatus::Done : ReplaceStatus::Failed;
  if (!written) {
    Discard();
    return ReplaceStatus::Failed;
  }

  if (beforeReplace_) beforeReplace_();
  const std::wstring wdest = Widen(destination_);
  const std::wstring wtemp = Widen(temporary_);
  // What is about to be replaced, as it is now.
  if (NamesGuarded(wdest, guarded_)) {
    Discard();
    return ReplaceStatus::Guarded;
  }
  const DWORD attrs = GetFileAttributesW(wdest.c_str());
  if (attrs != INVALID_FILE_ATTRIBUTES && (attrs & FILE_ATTRIBUTE_DIRECTORY) != 0) {
    Discard();
    return ReplaceStatus::Failed;
  }
  bool replaced = false;
  if (attrs != INVALID_FILE_ATTRIBUTES) {
    // Keeps the replaced file's attributes and permissions.
    replaced = ReplaceFileW(wdest.c_str(), wtemp.c_str(), nullptr, REPLACEFILE_IGNORE_MERGE_ERRORS, nullptr, nullptr);
  }
  if (!replaced) {
    replaced = MoveFileExW(wtemp.c_str(), wdest.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH);
  }
  if (!replaced) {
    Discard();
    return ReplaceStatus::Failed;
  }
  temporary_.clear();
  return ReplaceStatus::Done;
}

void ReplacingFile::Discard() {
  stream_.reset();
  if (!temporary_.empty()) {
    DeleteFileW(Widen(temporary_).c_str());
    temporary_.clear();
  }
}

}  // namespace mra::platform
