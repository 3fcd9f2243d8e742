// File identities, link resolution and the folder of a replacing file on
// Windows. The folder's entries are opened with NtCreateFile relative to the
// folder's handle (OBJECT_ATTRIBUTES.RootDirectory) and the finished file is
// renamed by its handle into that same folder (FileRenameInfo with its
// RootDirectory), so no step looks the folder up by name again.

#include <fcntl.h>
#include <io.h>

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "platform/files.h"
#include "platform/folder.h"
#include "platform/wide.h"

// After windows.h (wide.h).
#include <winternl.h>

namespace mra::platform {

namespace {

using wide::Narrow;
using wide::Widen;

// Sharing everything keeps an open from colliding with the access other holders already have; only
// the share mode they chose themselves can still refuse it.
constexpr DWORD kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;
constexpr NTSTATUS kNameNotFound = static_cast<NTSTATUS>(0xC0000034L);  // STATUS_OBJECT_NAME_NOT_FOUND
// Remove compares the raw status with this one, because the translation to a Win32 code would no
// longer tell a folder from an ordinary refusal.
constexpr NTSTATUS kIsAFolder = static_cast<NTSTATUS>(0xC00000BAL);     // STATUS_FILE_IS_A_DIRECTORY
// The longest name of one folder entry on the file systems Windows uses.
constexpr std::size_t kLongestName = 255;

// Sole owner of one Windows handle, closed on destruction. Copying is disabled because two owners
// would close the same handle twice. Both nullptr and INVALID_HANDLE_VALUE count as holding
// nothing.
class Handle {
 public:
  explicit Handle(HANDLE h = INVALID_HANDLE_VALUE) : h_(h) {}
  ~Handle() { Close(); }
  Handle(const Handle&) = delete;
  Handle& operator=(const Handle&) = delete;
  bool Ok() const { return h_ != INVALID_HANDLE_VALUE && h_ != nullptr; }
  HANDLE Get() const { return h_; }
  // For calls that return a handle through a pointer. A handle still held is closed first, as it
  // would otherwise be overwritten and leak.
  HANDLE* Out() {
    Close();
    return &h_;
  }
  // Gives up ownership: the caller must close the result, and the destructor then finds nothing to
  // close.
  HANDLE Release() { return std::exchange(h_, INVALID_HANDLE_VALUE); }
  void Close() {
    if (Ok()) CloseHandle(Release());
    h_ = INVALID_HANDLE_VALUE;
  }

 private:
  HANDLE h_;
};

HANDLE AsHandle(std::intptr_t h) { return reinterpret_cast<HANDLE>(h); }

// Two handles denote the same file when volume serial number and file index both match. A failed
// query yields nullopt and leaves the reason in GetLastError.
std::optional<FileIdentity> IdentityOfHandle(HANDLE h) {
  BY_HANDLE_FILE_INFORMATION info{};
  if (!GetFileInformationByHandle(h, &info)) return std::nullopt;
  // The index comes in two 32-bit halves: high 1 and low 2 give 0x100000002. The cast must precede
  // the shift, since shifting a 32-bit value by 32 is undefined.
  return FileIdentity{info.dwVolumeSerialNumber,
                      (static_cast<std::uint64_t>(info.nFileIndexHigh) << 32) | info.nFileIndexLow};
}

std::string SystemMessage(DWORD code) {
  wchar_t* text = nullptr;
  // With ALLOCATE_BUFFER the function allocates the text and stores its address in `text`, hence
  // the cast; LocalFree must release it. IGNORE_INSERTS leaves placeholders such as %1 alone, as
  // no arguments are passed for them.
  const DWORD n =
      FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                     nullptr, code, 0, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
  std::wstring message = n == 0 ? std::wstring() : std::wstring(text, n);
  if (text != nullptr) LocalFree(text);
  // System messages end with a line break, which would split a message they are embedded in.
  while (!message.empty() && (message.back() == L'\r' || message.back() == L'\n' || message.back() == L' ')) {
    message.pop_back();
  }
  if (message.empty()) return "Windows error " + std::to_string(code);
  return Narrow(message);
}

// Success becomes an empty FileError, and a code without a case stays Other with the system's
// text. `nameLength` counts UTF-16 units and matters only for ERROR_INVALID_NAME: 300 gives
// NameTooLong, while 20 or the default 0 leaves Other.
FileError FromWin32(DWORD code, std::size_t nameLength = 0) {
  FileError error{FileErrorKind::Other, SystemMessage(code)};
  switch (code) {
    case ERROR_SUCCESS:
      return {};
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL:
      error.kind = FileErrorKind::NoSpace;
      break;
    case ERROR_ACCESS_DENIED:
    case ERROR_WRITE_PROTECT:
      error.kind = FileErrorKind::NotPermitted;
      break;
    case ERROR_PATH_NOT_FOUND:
    case ERROR_FILE_NOT_FOUND:
    case ERROR_INVALID_DRIVE:
    case ERROR_BAD_NETPATH:
    case ERROR_DIRECTORY:
      error.kind = FileErrorKind::NoFolder;
      break;
    case ERROR_FILENAME_EXCED_RANGE:
      error.kind = FileErrorKind::NameTooLong;
      break;
    case ERROR_INVALID_NAME:
      // What the file system says of a name longer than it allows.
      if (nameLength > kLongestName) error.kind = FileErrorKind::NameTooLong;
      break;
    default:
      break;
  }
  return error;
}

FileError FromStatus(NTSTATUS status, std::size_t nameLength = 0) {
  return FromWin32(RtlNtStatusToDosError(status), nameLength);
}

// Opens `name` in the folder `root`, synchronously (the C library's streams
// need it).
NTSTATUS OpenRelative(HANDLE root, const std::wstring& name, ACCESS_MASK access, ULONG disposition, ULONG options,
                      ULONG share, HANDLE* out) {
  // UNICODE_STRING keeps its length in bytes in 16 bits. The limit of 0xFFF0 bytes, 32760 units,
  // stops a longer name from being cut by the casts below and so naming another entry.
  if (name.size() * sizeof(wchar_t) > 0xFFF0) return static_cast<NTSTATUS>(0xC0000106L);  // STATUS_NAME_TOO_LONG
  UNICODE_STRING text;
  text.Buffer = const_cast<PWSTR>(name.c_str());
  // Bytes, not characters, and without the terminator: "a.txt" gives 10.
  text.Length = static_cast<USHORT>(name.size() * sizeof(wchar_t));
  text.MaximumLength = text.Length;
  OBJECT_ATTRIBUTES attributes;
  InitializeObjectAttributes(&attributes, &text, OBJ_CASE_INSENSITIVE, root, nullptr);
  IO_STATUS_BLOCK io{};
  // FILE_SYNCHRONOUS_IO_NONALERT is valid only together with SYNCHRONIZE access, so both are added
  // here for every caller. The result is an NTSTATUS; callers translate it with FromStatus and not
  // through GetLastError.
  return NtCreateFile(out, access | SYNCHRONIZE, &attributes, &io, nullptr, FILE_ATTRIBUTE_NORMAL, share, disposition,
                      options | FILE_SYNCHRONOUS_IO_NONALERT, nullptr, 0);
}

bool NotThere(NTSTATUS status) {
  return status == kNameNotFound || status == static_cast<NTSTATUS>(0xC000003AL);  // STATUS_OBJECT_PATH_NOT_FOUND
}

// A stream over the handle, which it then owns.
FileError StreamOf(Handle& handle, FileHandle& stream) {
  // Binary mode here and in _fdopen keeps the C library from turning "\n" into "\r\n". If this
  // call fails, `handle` still owns the Windows handle.
  const int fd = _open_osfhandle(reinterpret_cast<intptr_t>(handle.Get()), _O_WRONLY | _O_BINARY);
  if (fd < 0) return FileErrorFromErrno(errno);
  // From here the descriptor owns the handle, so closing both would close it twice. If _fdopen
  // fails, _close(fd) releases the two together, after errno has been read because _close may
  // change it.
  handle.Release();
  stream.reset(_fdopen(fd, "wb"));
  if (!stream) {
    FileError e = FileErrorFromErrno(errno);
    _close(fd);
    return e;
  }
  return {};
}

}  // namespace

// Sorts C library failures into the same kinds as FromWin32 does for system codes, so callers need
// not know which layer failed. Code 0 gives an empty error.
FileError FileErrorFromErrno(int code) {
  FileError error{FileErrorKind::Other, {}};
  switch (code) {
    case 0:
      return {};
    case ENOSPC:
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
  // The C library's own text (English); Windows' message where the C library
  // kept the system's code.
  const char* text = std::strerror(code);
  error.systemText = text != nullptr ? text : "error " + std::to_string(code);
  return error;
}

std::optional<FileIdentity> IdentityOf(const std::string& path) {
  if (path.empty()) return std::nullopt;
  // FILE_READ_ATTRIBUTES is enough for the query and asks for no access to the contents.
  // BACKUP_SEMANTICS is what lets CreateFileW open a folder. Links are followed, so the identity
  // is that of the target.
  Handle h(CreateFileW(Widen(path).c_str(), FILE_READ_ATTRIBUTES, kShareAll, nullptr, OPEN_EXISTING,
                       FILE_FLAG_BACKUP_SEMANTICS, nullptr));
  if (!h.Ok()) return std::nullopt;
  return IdentityOfHandle(h.Get());
}

std::string ResolveLinks(const std::string& path) {
  const std::wstring wpath = Widen(path);
  const DWORD attrs = GetFileAttributesW(wpath.c_str());
  // Only a reparse point at the end of the path starts the resolution; a link among the parent
  // folders alone leaves the path as given. Every failure below also returns the input unchanged.
  if (attrs == INVALID_FILE_ATTRIBUTES || (attrs & FILE_ATTRIBUTE_REPARSE_POINT) == 0) return path;
  Handle h(CreateFileW(wpath.c_str(), FILE_READ_ATTRIBUTES, kShareAll, nullptr, OPEN_EXISTING,
                       FILE_FLAG_BACKUP_SEMANTICS, nullptr));
  if (!h.Ok()) return path;
  std::wstring buf(MAX_PATH, L'\0');
  for (;;) {
    // On success the result is the length without the terminator; when the buffer is too small, it
    // is the size needed with it. A first answer of 300 grows the buffer to 301, and the second
    // call then returns 299, which fits. The extra unit makes the buffer grow even if the answer
    // equals its size.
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
  // The UNC prefix must be tested first, because it also begins with the local one.
  // "\\?\UNC\server\share\a.txt" becomes "\\server\share\a.txt", and "\\?\C:\a.txt" becomes
  // "C:\a.txt".
  if (buf.rfind(unc, 0) == 0) return Narrow(L"\\\\" + buf.substr(unc.size()));
  if (buf.rfind(local, 0) == 0) return Narrow(buf.substr(local.size()));
  return Narrow(buf);
}

FileError Folder::Open(const std::string& path) {
  // A reopened Folder drops its old handle first, so after a failure it is closed and does not
  // still point at the previous folder.
  Close();
  HANDLE h = CreateFileW(Widen(path).c_str(), FILE_LIST_DIRECTORY | FILE_TRAVERSE | SYNCHRONIZE, kShareAll, nullptr,
                         OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (h == INVALID_HANDLE_VALUE) return FromWin32(GetLastError());
  BY_HANDLE_FILE_INFORMATION info{};
  // BACKUP_SEMANTICS permits folders but does not demand one: an ordinary file opens too, and only
  // the attribute tells them apart.
  if (!GetFileInformationByHandle(h, &info) || (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0) {
    CloseHandle(h);
    return FromWin32(ERROR_DIRECTORY);
  }
  handle_ = reinterpret_cast<std::intptr_t>(h);
  return {};
}

void Folder::Close() {
  if (IsOpen()) CloseHandle(AsHandle(handle_));
  // -1 is INVALID_HANDLE_VALUE as an integer and marks a closed folder, so a second Close does
  // nothing.
  handle_ = -1;
}

bool Folder::IsOpen() const { return handle_ != -1; }

// Describes an entry without changing it. An absent name is no failure: the default entry comes
// back with no error set.
Entry Folder::Look(const std::string& name) const {
  Entry entry;
  const std::wstring wname = Widen(name);
  // Tested before the open, so that a name too long gets the same kind whatever status the file
  // system would return.
  if (wname.size() > kLongestName) {
    entry.error = {FileErrorKind::NameTooLong, SystemMessage(ERROR_FILENAME_EXCED_RANGE)};
    return entry;
  }
  Handle h;
  // FILE_OPEN_REPARSE_POINT opens a link itself, so the attributes and the identity below belong
  // to the link and not to its target.
  const NTSTATUS status = OpenRelative(AsHandle(handle_), wname, FILE_READ_ATTRIBUTES, FILE_OPEN,
                                       FILE_OPEN_REPARSE_POINT, kShareAll, h.Out());
  if (!NT_SUCCESS(status)) {
    if (!NotThere(status)) entry.error = FromStatus(status, wname.size());
    return entry;
  }
  BY_HANDLE_FILE_INFORMATION info{};
  if (!GetFileInformationByHandle(h.Get(), &info)) {
    entry.error = FromWin32(GetLastError());
    return entry;
  }
  entry.identity = IdentityOfHandle(h.Get());
  if ((info.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0) {
    entry.kind = EntryKind::Link;
    Handle target;
    // The second open omits the flag and so follows the link. If it fails, as for a dangling link,
    // the entry stays a Link without target identity and without an error.
    if (NT_SUCCESS(
            OpenRelative(AsHandle(handle_), wname, FILE_READ_ATTRIBUTES, FILE_OPEN, 0, kShareAll, target.Out()))) {
      BY_HANDLE_FILE_INFORMATION targetInfo{};
      entry.linkTarget = IdentityOfHandle(target.Get());
      entry.linkTargetRegular = GetFileInformationByHandle(target.Get(), &targetInfo) &&
                                (targetInfo.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0 &&
                                GetFileType(target.Get()) == FILE_TYPE_DISK;
    }
  } else if ((info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
    entry.kind = EntryKind::Folder;
  } else {
    entry.kind = GetFileType(h.Get()) == FILE_TYPE_DISK ? EntryKind::Regular : EntryKind::Other;
  }
  return entry;
}

// FILE_OPEN neither creates nor truncates, so the old contents survive this call. For a disk file
// only identity and `regular` are filled in and the handle closes on return; anything else, such
// as a device, gets a stream to write to directly.
FileError Folder::OpenForWriting(const std::string& name, bool followLink, OpenedEntry& opened) const {
  // Writable and deletable now, as replacing it needs: a spreadsheet that
  // holds the report open, or a read-only file, fails here.
  const std::wstring wname = Widen(name);
  Handle h;
  const NTSTATUS status =
      OpenRelative(AsHandle(handle_), wname, GENERIC_WRITE | DELETE | FILE_READ_ATTRIBUTES, FILE_OPEN,
                   FILE_NON_DIRECTORY_FILE | (followLink ? 0 : FILE_OPEN_REPARSE_POINT), kShareAll, h.Out());
  if (!NT_SUCCESS(status)) return FromStatus(status, wname.size());
  opened.identity = IdentityOfHandle(h.Get());
  opened.regular = GetFileType(h.Get()) == FILE_TYPE_DISK;
  if (opened.regular) return {};
  return StreamOf(h, opened.stream);
}

// FILE_CREATE fails when the name exists, so no existing entry is overwritten. Others may read or
// delete the file while it is open, but not write to it. The mode arguments have no effect here.
FileError Folder::CreateNew(const std::string& name, unsigned /*mode*/, bool /*keepMode*/, FileHandle& stream,
                            FileIdentity& identity) const {
  const std::wstring wname = Widen(name);
  Handle h;
  const NTSTATUS status = OpenRelative(AsHandle(handle_), wname, GENERIC_WRITE | FILE_READ_ATTRIBUTES, FILE_CREATE,
                                       FILE_NON_DIRECTORY_FILE, FILE_SHARE_READ | FILE_SHARE_DELETE, h.Out());
  if (!NT_SUCCESS(status)) return FromStatus(status, wname.size());
  const std::optional<FileIdentity> id = IdentityOfHandle(h.Get());
  if (!id) {
    // The error is taken before the cleanup, whose own calls may replace the last error. Without
    // an identity, Remove can only go by the name.
    FileError e = FromWin32(GetLastError());
    h.Close();
    Remove(name, std::nullopt);
    return e;
  }
  identity = *id;
  if (FileError e = StreamOf(h, stream)) {
    // StreamOf may have left the handle open. It is closed first because a file marked for
    // deletion goes away only with its last handle.
    h.Close();
    Remove(name, identity);
    return e;
  }
  return {};
}

// Deletes through the handle it has checked, so the file compared with `expected` is the file
// deleted. A link is removed itself, not its target. With an expected identity, an unreadable one
// also counts as ChangedMeanwhile; without one the check is skipped.
FileError Folder::Remove(const std::string& name, const std::optional<FileIdentity>& expected) const {
  const std::wstring wname = Widen(name);
  Handle h;
  const NTSTATUS status =
      OpenRelative(AsHandle(handle_), wname, DELETE | FILE_READ_ATTRIBUTES | FILE_WRITE_ATTRIBUTES, FILE_OPEN,
                   FILE_NON_DIRECTORY_FILE | FILE_OPEN_REPARSE_POINT, kShareAll, h.Out());
  if (status == kIsAFolder) return {FileErrorKind::FolderInTheWay, {}};
  if (!NT_SUCCESS(status)) return FromStatus(status, wname.size());
  if (expected && IdentityOfHandle(h.Get()) != expected) return {FileErrorKind::ChangedMeanwhile, {}};
  FILE_BASIC_INFO basic{};
  if (GetFileInformationByHandleEx(h.Get(), FileBasicInfo, &basic, sizeof basic) &&
      (basic.FileAttributes & FILE_ATTRIBUTE_READONLY) != 0) {
    // A read-only file cannot be deleted; a leftover of a killed run may be one.
    basic.FileAttributes &= ~static_cast<DWORD>(FILE_ATTRIBUTE_READONLY);
    // Attributes of 0 mean "leave unchanged" to this call. A file with READONLY alone would go
    // from 1 to 0 and stay read-only; FILE_ATTRIBUTE_NORMAL clears it.
    if (basic.FileAttributes == 0) basic.FileAttributes = FILE_ATTRIBUTE_NORMAL;
    basic.CreationTime.QuadPart = basic.LastAccessTime.QuadPart = basic.LastWriteTime.QuadPart =
        basic.ChangeTime.QuadPart = 0;  // unchanged
    SetFileInformationByHandle(h.Get(), FileBasicInfo, &basic, sizeof basic);
  }
  FILE_DISPOSITION_INFO disposition{};
  disposition.DeleteFile = TRUE;
  // This only marks the file; it disappears when its handles are closed, here by the destructor of
  // `h`. If clearing the read-only attribute failed, that shows up here as the error.
  if (!SetFileInformationByHandle(h.Get(), FileDispositionInfo, &disposition, sizeof disposition)) {
    return FromWin32(GetLastError());
  }
  return {};
}

// The stream from CreateNew must be closed first: this open does not share writing, so a writer
// still holding `from` makes it fail. The identity check and the rename use the same handle, so
// another file put under the name `from` is not moved.
FileError Folder::Replace(const std::string& from, const FileIdentity& fromIdentity, const std::string& to) const {
  const std::wstring wfrom = Widen(from);
  const std::wstring wto = Widen(to);
  Handle h;
  NTSTATUS status =
      OpenRelative(AsHandle(handle_), wfrom, DELETE | FILE_READ_ATTRIBUTES | FILE_WRITE_ATTRIBUTES, FILE_OPEN,
                   FILE_NON_DIRECTORY_FILE | FILE_OPEN_REPARSE_POINT, FILE_SHARE_READ | FILE_SHARE_DELETE, h.Out());
  if (!NT_SUCCESS(status)) return FromStatus(status, wfrom.size());
  if (IdentityOfHandle(h.Get()) != fromIdentity) return {FileErrorKind::ChangedMeanwhile, {}};

  // The replaced report's attributes and creation time stay, as the
  // replacement of a file by ReplaceFileW keeps them.
  Handle previous;
  // A missing or unreadable target is no error; the new file then keeps its own attributes.
  // Folders and links are skipped, since their attributes do not describe a report.
  status = OpenRelative(AsHandle(handle_), wto, FILE_READ_ATTRIBUTES, FILE_OPEN, FILE_OPEN_REPARSE_POINT, kShareAll,
                        previous.Out());
  FILE_BASIC_INFO kept{};
  if (NT_SUCCESS(status) && GetFileInformationByHandleEx(previous.Get(), FileBasicInfo, &kept, sizeof kept) &&
      (kept.FileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT)) == 0) {
    constexpr DWORD kKept = FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM |
                            FILE_ATTRIBUTE_ARCHIVE | FILE_ATTRIBUTE_NOT_CONTENT_INDEXED;
    FILE_BASIC_INFO basic{};
    basic.CreationTime = kept.CreationTime;
    // The mask drops bits that describe storage: HIDDEN, ARCHIVE and COMPRESSED (0x822) become
    // 0x22. The times left at 0 stay unchanged, so only the creation time is carried over.
    basic.FileAttributes = kept.FileAttributes & kKept;
    if (basic.FileAttributes == 0) basic.FileAttributes = FILE_ATTRIBUTE_NORMAL;
    SetFileInformationByHandle(h.Get(), FileBasicInfo, &basic, sizeof basic);
  }
  // Must come before the rename, which can be refused while a handle to the file being replaced is
  // open.
  previous.Close();

  // FILE_RENAME_INFO ends in a name array of one element, so the rest of the name needs room
  // behind the structure. FileNameLength again counts bytes without a terminator.
  std::vector<unsigned char> buffer(sizeof(FILE_RENAME_INFO) + wto.size() * sizeof(wchar_t));
  auto* rename = reinterpret_cast<FILE_RENAME_INFO*>(buffer.data());
  rename->ReplaceIfExists = TRUE;
  rename->RootDirectory = AsHandle(handle_);
  rename->FileNameLength = static_cast<DWORD>(wto.size() * sizeof(wchar_t));
  std::memcpy(rename->FileName, wto.data(), wto.size() * sizeof(wchar_t));
  // The request SetFileInformationByHandle(FileRenameInfo) makes, made
  // directly: Wine's SetFileInformationByHandle turns the name into a full
  // path first, which its RootDirectory then refuses.
  IO_STATUS_BLOCK io{};
  status = NtSetInformationFile(h.Get(), &io, rename, static_cast<ULONG>(buffer.size()),
                                FileRenameInformation);  // its record has FILE_RENAME_INFO's layout
  if (!NT_SUCCESS(status)) return FromStatus(status, wto.size());
  return {};
}

void Folder::Sync() const {
  // Windows writes a folder's entries with the file system's own journal;
  // a folder handle cannot be flushed without write access to the folder.
}

FileError FlushAndClose(FileHandle& stream, bool sync) {
  // Ownership is taken at once, so `stream` is empty afterwards whatever the outcome.
  std::FILE* f = stream.release();
  if (f == nullptr) return {FileErrorKind::Other, {}};
  FileError error;
  if (std::fflush(f) != 0) error = FileErrorFromErrno(errno);
  // fflush must come first: it hands the C library's buffer to Windows, and FlushFileBuffers can
  // push only what Windows already has to the disk.
  if (!error && sync && !FlushFileBuffers(reinterpret_cast<HANDLE>(_get_osfhandle(_fileno(f))))) {
    error = FromWin32(GetLastError());
  }
  // Closes even after a failure, so nothing leaks. fclose can report a late write error, but the
  // first error is the one kept.
  if (std::fclose(f) != 0 && !error) error = FileErrorFromErrno(errno);
  return error;
}

FileHandle OpenDeviceByName(const std::string& path) {
  // NUL, CON, COM1 and the like belong to no folder: they are found by name.
  Handle h(CreateFileW(Widen(path).c_str(), GENERIC_WRITE, kShareAll, nullptr, OPEN_EXISTING, 0, nullptr));
  if (!h.Ok() || GetFileType(h.Get()) == FILE_TYPE_DISK) return {};
  FileHandle stream;
  if (StreamOf(h, stream)) return {};
  return stream;
}

}  // namespace mra::platform
