#pragma once
// The fingerprint of a data file's bytes: their count and their 128-bit XXH3
// hash, computed while the bytes are read, so that a run can tell whether the
// file still holds exactly what was loaded.

#include <cstdint>
#include <memory>
#include <string_view>

namespace mra {

struct DataFingerprint {
  std::uint64_t size = 0;
  std::uint64_t hashLow = 0;
  std::uint64_t hashHigh = 0;
  friend bool operator==(const DataFingerprint&, const DataFingerprint&) = default;
};

// Takes the bytes piece by piece, in file order; the pieces may be cut
// anywhere, the result is that of the whole.
class FingerprintHasher {
 public:
  FingerprintHasher();
  ~FingerprintHasher();
  FingerprintHasher(const FingerprintHasher&) = delete;
  FingerprintHasher& operator=(const FingerprintHasher&) = delete;

  void Update(std::string_view bytes);
  std::uint64_t Size() const { return size_; }
  DataFingerprint Finish() const;

 private:
  struct State;
  std::unique_ptr<State> state_;
  std::uint64_t size_ = 0;
};

}  // namespace mra
