#pragma once
// A file read once, in pieces, as lines: every byte read goes into the
// fingerprint, and the pieces go into one buffer that is reused, so reading a
// file of any size touches no fresh memory after the first piece.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <limits>
#include <string_view>

#include "input/fingerprint.h"
#include "platform/memory.h"

namespace mra {

class ChunkedLines {
 public:
  enum class Status { Line, NeedMore, End };

  // `expectedSize`: the bytes a caller expects at most (see Overrun).
  ChunkedLines(std::FILE* file, std::size_t pieceSize,
               std::uint64_t expectedSize = std::numeric_limits<std::uint64_t>::max());

  // The next whole line in the buffer, without its end (CR LF, LF or CR).
  // NeedMore: the buffer ends inside a line (or right after a CR whose LF
  // may follow), Refill first. A byte order mark at the file's start is
  // never part of a line. Lines stay valid until the next Refill.
  Status Next(std::string_view& raw);

  // Keeps the unfinished line, reads the next piece after it (the buffer
  // grows only for a line longer than a whole piece). False on a read error.
  bool Refill();

  // Drops what the buffer holds and reads the rest of the file.
  bool ReadToEnd();

  // What the buffer holds from its start, whole lines and the unfinished one.
  std::string_view Buffered() const { return {buffer_.Data(), filled_}; }
  bool AtEnd() const { return atEnd_; }
  // More bytes than expected: for a file that was loaded before, it has
  // changed, whatever they hold.
  bool Overrun() const { return hasher_.Size() > expectedSize_; }
  std::uint64_t BytesRead() const { return hasher_.Size(); }
  bool StartsWithBom() const { return bom_; }
  DataFingerprint Fingerprint() const { return hasher_.Finish(); }

 private:
  void Grow();

  std::FILE* file_;
  std::uint64_t expectedSize_;
  platform::LargeBuffer buffer_;
  std::size_t pos_ = 0;
  std::size_t filled_ = 0;
  bool atEnd_ = false;
  bool first_ = true;
  bool bom_ = false;
  FingerprintHasher hasher_;
};

}  // namespace mra
