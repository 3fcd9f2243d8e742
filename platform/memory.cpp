#include "platform/memory.h"

#include <cstdlib>

#ifdef __linux__
#include <sys/mman.h>

#include <cstdint>
#endif

namespace mra::platform {

#ifdef __linux__
namespace {

constexpr std::size_t kHugePage = std::size_t{2} << 20;
// Below this, the allocator's own blocks do as well.
constexpr std::size_t kLargeBlock = std::size_t{4} << 20;

std::size_t RoundedUp(std::size_t bytes) { return (bytes + kHugePage - 1) / kHugePage * kHugePage; }

}  // namespace

void* AllocateLarge(std::size_t bytes, bool zeroed) {
  if (bytes < kLargeBlock) return zeroed ? std::calloc(bytes == 0 ? 1 : bytes, 1) : std::malloc(bytes == 0 ? 1 : bytes);
  if (bytes > SIZE_MAX - 2 * kHugePage) return nullptr;
  const std::size_t size = RoundedUp(bytes);
  // One huge page more than needed, so that a part aligned to huge pages fits;
  // the rest is given back at once.
  const std::size_t mapped = size + kHugePage;
  void* raw = ::mmap(nullptr, mapped, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (raw == MAP_FAILED) return nullptr;
  const auto start = reinterpret_cast<std::uintptr_t>(raw);
  const std::uintptr_t aligned = (start + kHugePage - 1) / kHugePage * kHugePage;
  if (aligned != start) ::munmap(raw, aligned - start);
  const std::uintptr_t end = aligned + size;
  if (end != start + mapped) ::munmap(reinterpret_cast<void*>(end), start + mapped - end);
  void* block = reinterpret_cast<void*>(aligned);
  ::madvise(block, size, MADV_HUGEPAGE);  // only advice: without huge pages it is still memory
  return block;
}

void FreeLarge(void* block, std::size_t bytes) noexcept {
  if (block == nullptr) return;
  if (bytes < kLargeBlock) {
    std::free(block);
    return;
  }
  ::munmap(block, RoundedUp(bytes));
}
#else
void* AllocateLarge(std::size_t bytes, bool zeroed) {
  return zeroed ? std::calloc(bytes == 0 ? 1 : bytes, 1) : std::malloc(bytes == 0 ? 1 : bytes);
}

void FreeLarge(void* block, std::size_t /*bytes*/) noexcept { std::free(block); }
#endif

}  // namespace mra::platform
