#include "input/fingerprint.h"

#include <new>

// Header-only use: the same code in every build, the Windows one included,
// with no library to link.
#define XXH_INLINE_ALL
#include <xxhash.h>

namespace mra {

struct FingerprintHasher::State {
  XXH3_state_t xxh;
};

FingerprintHasher::FingerprintHasher() : state_(std::make_unique<State>()) { XXH3_128bits_reset(&state_->xxh); }

FingerprintHasher::~FingerprintHasher() = default;

void FingerprintHasher::Update(std::string_view bytes) {
  if (bytes.empty()) return;
  XXH3_128bits_update(&state_->xxh, bytes.data(), bytes.size());
  size_ += bytes.size();
}

DataFingerprint FingerprintHasher::Finish() const {
  const XXH128_hash_t h = XXH3_128bits_digest(&state_->xxh);
  return {size_, h.low64, h.high64};
}

}  // namespace mra
