#pragma once
// A folder opened once, for ReplacingFile: every later step names its entries
// relative to this handle, so a link or junction in the folder's path that is
// changed afterwards cannot send a step to another folder. The POSIX side uses
// the *at functions on a folder descriptor; Windows a folder handle as the
// root of NtCreateFile and of a rename by handle.

#include <cstdint>
#include <optional>
#include <string>

#include "platform/files.h"

namespace mra::platform {

enum class EntryKind { Missing, Regular, Folder, Link, Other };

// An entry of the folder, looked up without following a link.
struct Entry {
  EntryKind kind = EntryKind::Missing;
  std::optional<FileIdentity> identity;  // of the entry itself
  // A link: what it names, followed from the opened folder; none when
  // nothing is there.
  std::optional<FileIdentity> linkTarget;
  bool linkTargetRegular = false;
  FileError error;  // why it could not be looked up (Missing is no error)
};

// An existing entry opened for writing without emptying it.
struct OpenedEntry {
  FileHandle stream;  // set only when the entry is no regular file (a device, a pipe)
  bool regular = false;
  std::optional<FileIdentity> identity;
  unsigned mode = 0;  // POSIX permission bits, kept by the replacement
};

class Folder {
 public:
  Folder() = default;
  Folder(const Folder&) = delete;
  Folder& operator=(const Folder&) = delete;
  ~Folder() { Close(); }

  // Opens the folder; links in its path are followed now, and never again.
  FileError Open(const std::string& path);
  void Close();
  bool IsOpen() const;

  Entry Look(const std::string& name) const;
  FileError OpenForWriting(const std::string& name, bool followLink, OpenedEntry& opened) const;
  // Creates a new file (never an existing one, never through a link).
  FileError CreateNew(const std::string& name, unsigned mode, bool keepMode, FileHandle& stream,
                      FileIdentity& identity) const;
  // Removes the entry when it is still the file expected (any file without
  // an expectation), never a folder.
  FileError Remove(const std::string& name, const std::optional<FileIdentity>& expected) const;
  // Puts `from` (which must still be the file `fromIdentity`) in the place of
  // `to`, replacing it atomically; the replaced file's attributes stay (Windows).
  FileError Replace(const std::string& from, const FileIdentity& fromIdentity, const std::string& to) const;
  // Makes the folder's entries durable.
  void Sync() const;

 private:
  std::intptr_t handle_ = -1;  // a descriptor on POSIX, a HANDLE on Windows
};

// Flushes the stream's data to the disk (sync) and closes it; the first
// failure is the result.
FileError FlushAndClose(FileHandle& stream, bool sync);

// A path that names a device or another file that is not on a disk, opened
// for writing where it is (Windows: NUL, COM1, a console; such names belong
// to no folder). POSIX finds those as folder entries; this gives nothing there.
FileHandle OpenDeviceByName(const std::string& path);

}  // namespace mra::platform
