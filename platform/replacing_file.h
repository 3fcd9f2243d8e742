#pragma once
// A file that replaces its destination only once it is complete: it is
// written under a temporary name beside the destination (TemporaryPath) and
// put in its place by Commit, so that a run that is killed, or a machine that
// loses power, leaves the previous file whole. A temporary file left by a
// killed run is removed by the next Open for the same destination, in the
// present form and in the earlier "<name>.mra-tmp".
//
// The destination's folder is opened once, by Open; every later step (the
// checks, the temporary file, the replacement) names its file relative to
// that folder, so a link in the path that changes meanwhile redirects none.
//
// A guarded file (the data file of a run, the table being imported) is never written, emptied or
// replaced: its identity is checked against what Open finds at the
// destination, against what it actually opens, and against what Commit is
// about to replace.
//
// A destination that exists but is not an ordinary file (a device such as
// /dev/null, a pipe) cannot be replaced; it is written where it is.

#include <cstdio>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/files.h"
#include "platform/folder.h"

namespace mra::platform {

enum class ReplaceStatus {
  Done,
  Guarded,  // the destination is (or became) the guarded file: nothing was written to it
  Failed,   // it cannot be written or replaced: the destination is as it was (Error says why)
};

class ReplacingFile {
 public:
  ReplacingFile() = default;
  ReplacingFile(const ReplacingFile&) = delete;
  ReplacingFile& operator=(const ReplacingFile&) = delete;
  ~ReplacingFile() { Discard(); }

  // The destination's path is used as it is; resolve links first where a link
  // is to stay a link. beforeReplace, when set, runs in Commit after the file
  // has been written and before the destination is checked and replaced (the
  // tests swap files there).
  ReplaceStatus Open(const std::string& destination, const std::optional<FileIdentity>& guarded,
                     std::function<void()> beforeReplace = {});
  // The same with any number of guarded files (the inputs of a job).
  ReplaceStatus Open(const std::string& destination, std::vector<FileIdentity> guarded,
                     std::function<void()> beforeReplace = {});
  // The open stream (binary, unbuffered by stdio's own choice left to the
  // caller); null when none is open.
  std::FILE* Stream() const { return stream_.get(); }
  // True when the destination is written where it is (not an ordinary file).
  bool InPlace() const { return inPlace_; }
  // True when a file was at the destination when Open looked.
  bool DestinationExisted() const { return destinationExisted_; }

  // Flushes the file to the disk, closes it and puts it in place. Any failure
  // removes the temporary file.
  ReplaceStatus Commit();
  // Closes and removes the temporary file, if any; the destination stays as
  // it was.
  void Discard();
  // Why the last Open or Commit failed.
  const FileError& Error() const { return error_; }

  // ".mra-" + 16 hex digits of a hash of the destination's name + ".tmp", in
  // the destination's folder: it fits wherever the name fits.
  static std::string TemporaryPath(const std::string& destination);

 private:
  ReplaceStatus Fail(FileError error);

  Folder folder_;
  std::string leaf_;       // the destination's name in folder_
  std::string temporary_;  // the temporary file's name in folder_; empty when there is none to remove
  FileIdentity temporaryIdentity_;
  FileHandle stream_;
  std::vector<FileIdentity> guarded_;
  std::function<void()> beforeReplace_;
  FileError error_;
  bool inPlace_ = false;
  bool destinationExisted_ = false;
};

// `bytes` as the whole file at `path`, through a ReplacingFile: Done, or
// Guarded, or Failed with `error` saying why (the destination as it was).
ReplaceStatus WriteReplacing(const std::string& path, std::string_view bytes,
                             const std::optional<FileIdentity>& guarded, FileError& error);

}  // namespace mra::platform
