/*
 * Cuts lines out of one reused buffer, in which pos_ marks the first byte not yet handed out and
 * filled_ the end of what was read. Next never reads the file: on NeedMore the caller runs Refill
 * and asks again. Refill hashes each piece as it arrives, before any line is cut from it.
 */
#include "input/chunked_lines.h"

#include <cstring>
#include <utility>

#include "input/text_lines.h"

namespace mra {

ChunkedLines::ChunkedLines(std::FILE* file, std::size_t pieceSize, std::uint64_t expectedSize)
    : file_(file), expectedSize_(expectedSize), buffer_(pieceSize) {}

ChunkedLines::Status ChunkedLines::Next(std::string_view& raw) {
  const char* data = buffer_.Data();
  const std::size_t end = FindLineEnd(data, pos_, filled_);
  if (end < filled_) {
    // With "a\r" held and "\nb" still unread, ending the line here would turn the LF into an extra
    // empty line.
    if (data[end] == '\r' && end + 1 == filled_ && !atEnd_) return Status::NeedMore;
    raw = std::string_view(data + pos_, end - pos_);
    pos_ = end + 1;
    if (data[end] == '\r' && pos_ < filled_ && data[pos_] == '\n') ++pos_;
    return Status::Line;
  }
  if (!atEnd_) return Status::NeedMore;
  if (pos_ < filled_) {
    raw = std::string_view(data + pos_, filled_ - pos_);
    pos_ = filled_;
    return Status::Line;
  }
  return Status::End;
}

bool ChunkedLines::Refill() {
  const std::size_t kept = filled_ - pos_;
  if (kept != 0 && pos_ != 0) std::memmove(buffer_.Data(), buffer_.Data() + pos_, kept);
  pos_ = 0;
  filled_ = kept;
  if (filled_ == buffer_.Size()) Grow();
  const std::size_t want = buffer_.Size() - filled_;
  const std::size_t got = std::fread(buffer_.Data() + filled_, 1, want, file_);
  hasher_.Update(std::string_view(buffer_.Data() + filled_, got));
  filled_ += got;
  // A file that exactly fills the piece shows its end only on the next call, which reads 0 bytes.
  if (got < want) {
    atEnd_ = true;
    if (std::ferror(file_) != 0) return false;
  }
  if (first_) {
    first_ = false;
    if (std::string_view(buffer_.Data(), filled_).substr(0, kUtf8Bom.size()) == kUtf8Bom) {
      pos_ = kUtf8Bom.size();
      bom_ = true;
    }
  }
  return true;
}

bool ChunkedLines::ReadToEnd() {
  while (!atEnd_ && !Overrun()) {
    // Leaves Refill nothing to keep, so it overwrites the buffer and never grows it.
    pos_ = filled_;
    if (!Refill()) return false;
  }
  return true;
}

void ChunkedLines::Grow() {
  platform::LargeBuffer grown(buffer_.Size() * 2);
  std::memcpy(grown.Data(), buffer_.Data(), filled_);
  buffer_ = std::move(grown);
}

}  // namespace mra
