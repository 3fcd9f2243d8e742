// What the replacing file does, step by step, over the platform's Folder.

#include "platform/replacing_file.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <utility>

namespace mra::platform {

namespace {

bool IsGuarded(const std::optional<FileIdentity>& identity, const std::vector<FileIdentity>& guarded) {
  return identity && std::find(guarded.begin(), guarded.end(), *identity) != guarded.end();
}

// The folder part (with which the folder is opened) and the name.
std::pair<std::string, std::string> SplitDestination(const std::string& path) {
#ifdef _WIN32
  const std::size_t separator = path.find_last_of("/\\");
  if (separator == std::string::npos) {
    if (path.size() >= 2 && path[1] == ':') return {path.substr(0, 2) + ".", path.substr(2)};
    return {".", path};
  }
  std::string folder = path.substr(0, separator + 1);
  if (folder.size() > 1 && !(folder.size() == 3 && folder[1] == ':') && folder.find_first_not_of("/\\") != 0) {
    folder.pop_back();  // "C:\x\" -> "C:\x", but "C:\" and "\\" stay
  }
  return {folder, path.substr(separator + 1)};
#else
  const std::size_t separator = path.rfind('/');
  if (separator == std::string::npos) return {".", path};
  return {separator == 0 ? "/" : path.substr(0, separator), path.substr(separator + 1)};
#endif
}

// FNV-1a, 64 bits: the same digits for the same name on every system.
std::string NameHash(const std::string& name) {
  std::uint64_t hash = 0xcbf29ce484222325ULL;
  for (unsigned char c : name) {
    hash ^= c;
    hash *= 0x100000001b3ULL;
  }
  std::string hex(16, '0');
  for (int i = 15; i >= 0; --i) {
    hex[static_cast<std::size_t>(i)] = "0123456789abcdef"[hash & 0xF];
    hash >>= 4;
  }
  return hex;
}

std::string TemporaryName(const std::string& leaf) { return ".mra-" + NameHash(leaf) + ".tmp"; }

// The temporary name of earlier versions, which a killed run may have left.
std::string EarlierTemporaryName(const std::string& leaf) { return leaf + ".mra-tmp"; }

}  // namespace

std::string ReplacingFile::TemporaryPath(const std::string& destination) {
  const auto [folder, leaf] = SplitDestination(destination);
  return destination.substr(0, destination.size() - leaf.size()) + TemporaryName(leaf);
}

ReplaceStatus ReplacingFile::Fail(FileError error) {
  Discard();
  error_ = std::move(error);
  return ReplaceStatus::Failed;
}

ReplaceStatus ReplacingFile::Open(const std::string& destination, const std::optional<FileIdentity>& guarded,
                                  std::function<void()> beforeReplace) {
  std::vector<FileIdentity> files;
  if (guarded) files.push_back(*guarded);
  return Open(destination, std::move(files), std::move(beforeReplace));
}

ReplaceStatus ReplacingFile::Open(const std::string& destination, std::vector<FileIdentity> guarded,
                                  std::function<void()> beforeReplace) {
  Discard();
  guarded_ = std::move(guarded);
  beforeReplace_ = std::move(beforeReplace);
  error_ = {};
  inPlace_ = false;
  destinationExisted_ = false;

  if (FileHandle device = OpenDeviceByName(destination)) {
    stream_ = std::move(device);
    inPlace_ = true;
    return ReplaceStatus::Done;
  }
  auto [folderPath, leaf] = SplitDestination(destination);
  if (leaf.empty() || leaf == "." || leaf == "..") return Fail({FileErrorKind::FolderInTheWay, {}});
  leaf_ = std::move(leaf);
  if (FileError e = folder_.Open(folderPath)) return Fail(std::move(e));

  bool keepMode = false;
  unsigned mode = 0;
  Entry entry = folder_.Look(leaf_);
  if (entry.error) return Fail(std::move(entry.error));
  if (entry.kind == EntryKind::Folder) return Fail({FileErrorKind::FolderInTheWay, {}});
  if (entry.kind == EntryKind::Link) {
    // Left unresolved: a link to a device or a pipe. Otherwise a link that
    // appeared after the path was resolved, which is not followed.
    if (IsGuarded(entry.linkTarget, guarded_)) {
      Discard();
      return ReplaceStatus::Guarded;
    }
    if (!entry.linkTarget || entry.linkTargetRegular) return Fail({FileErrorKind::ChangedMeanwhile, {}});
  } else if (IsGuarded(entry.identity, guarded_)) {
    Discard();
    return ReplaceStatus::Guarded;
  }
  if (entry.kind != EntryKind::Missing) {
    // Opened for writing without emptying it: it must be writable now, as it
    // was when the report was written straight into it. A pipe without a
    // reader fails here instead of blocking.
    OpenedEntry opened;
    if (FileError e = folder_.OpenForWriting(leaf_, entry.kind == EntryKind::Link, opened)) return Fail(std::move(e));
    if (IsGuarded(opened.identity, guarded_)) {
      Discard();
      return ReplaceStatus::Guarded;
    }
    if (!opened.regular) {
      stream_ = std::move(opened.stream);
      inPlace_ = true;
      return ReplaceStatus::Done;
    }
    if (entry.kind == EntryKind::Link) return Fail({FileErrorKind::ChangedMeanwhile, {}});
    destinationExisted_ = true;
    keepMode = true;
    mode = opened.mode;
  }

  // Left by a run that was killed. The names could still be another file's.
  const std::string temporary = TemporaryName(leaf_);
  for (const std::string& name : {temporary, EarlierTemporaryName(leaf_)}) {
    const Entry left = folder_.Look(name);
    if (left.kind == EntryKind::Missing) {
      if (left.error && name == temporary) return Fail(left.error);
      continue;  // an earlier name too long for the system was never written
    }
    if (left.kind == EntryKind::Folder) {
      if (name == temporary) return Fail({FileErrorKind::TemporaryNameTaken, {}});
      continue;
    }
    if (IsGuarded(left.identity, guarded_) || IsGuarded(left.linkTarget, guarded_)) {
      return Fail({FileErrorKind::TemporaryNameTaken, {}});
    }
    if (FileError e = folder_.Remove(name, left.identity)) return Fail(std::move(e));
  }
  if (FileError e = folder_.CreateNew(temporary, mode, keepMode, stream_, temporaryIdentity_)) {
    return Fail(std::move(e));
  }
  temporary_ = temporary;
  if (IsGuarded(temporaryIdentity_, guarded_)) return Fail({FileErrorKind::TemporaryNameTaken, {}});
  return ReplaceStatus::Done;
}

ReplaceStatus ReplacingFile::Commit() {
  if (!stream_) {
    if (!error_) error_ = {FileErrorKind::Other, {}};
    return ReplaceStatus::Failed;
  }
  FileError written = FlushAndClose(stream_, !inPlace_);
  if (inPlace_) {
    error_ = written;
    return written ? ReplaceStatus::Failed : ReplaceStatus::Done;
  }
  if (written) return Fail(std::move(written));

  if (beforeReplace_) beforeReplace_();
  // What the replacement is about to replace, as it is now.
  const Entry now = folder_.Look(leaf_);
  if (IsGuarded(now.identity, guarded_) || IsGuarded(now.linkTarget, guarded_)) {
    Discard();
    return ReplaceStatus::Guarded;
  }
  if (now.kind == EntryKind::Folder) return Fail({FileErrorKind::FolderInTheWay, {}});
  if (FileError e = folder_.Replace(temporary_, temporaryIdentity_, leaf_)) return Fail(std::move(e));
  temporary_.clear();
  folder_.Sync();
  folder_.Close();
  return ReplaceStatus::Done;
}

void ReplacingFile::Discard() {
  stream_.reset();
  if (!temporary_.empty()) {
    folder_.Remove(temporary_, temporaryIdentity_);
    temporary_.clear();
  }
  folder_.Close();
}

ReplaceStatus WriteReplacing(const std::string& path, std::string_view bytes,
                             const std::optional<FileIdentity>& guarded, FileError& error) {
  ReplacingFile file;
  const ReplaceStatus opened = file.Open(path, guarded);
  if (opened != ReplaceStatus::Done) {
    error = file.Error();
    return opened;
  }
  if (std::fwrite(bytes.data(), 1, bytes.size(), file.Stream()) != bytes.size()) {
    error = FileErrorFromErrno(errno);
    file.Discard();
    return ReplaceStatus::Failed;
  }
  const ReplaceStatus committed = file.Commit();
  if (committed != ReplaceStatus::Done) error = file.Error();
  return committed;
}

}  // namespace mra::platform
