#pragma once
// Memory for large arrays that are filled soon after they are made.

#include <cstddef>
#include <new>
#include <utility>

namespace mra::platform {

// `bytes` bytes aligned for any type, zeroed when asked (otherwise they hold
// anything until written); nullptr when there is no memory. Large blocks come
// straight from the system, whose pages are zeroed on first use by whichever
// thread touches them (no clearing pass), and on Linux with huge pages
// advised: filling 50 MB then takes a few dozen page faults instead of
// thousands. Give a block back with FreeLarge and the same size.
void* AllocateLarge(std::size_t bytes, bool zeroed);
void FreeLarge(void* block, std::size_t bytes) noexcept;

// A byte buffer from AllocateLarge, not cleared; raises std::bad_alloc.
class LargeBuffer {
 public:
  LargeBuffer() = default;
  explicit LargeBuffer(std::size_t bytes) : data_(static_cast<char*>(AllocateLarge(bytes, false))), size_(bytes) {
    if (data_ == nullptr) throw std::bad_alloc();
  }
  LargeBuffer(LargeBuffer&& other) noexcept
      : data_(std::exchange(other.data_, nullptr)), size_(std::exchange(other.size_, 0)) {}
  LargeBuffer& operator=(LargeBuffer&& other) noexcept {
    if (this != &other) {
      FreeLarge(data_, size_);
      data_ = std::exchange(other.data_, nullptr);
      size_ = std::exchange(other.size_, 0);
    }
    return *this;
  }
  ~LargeBuffer() { FreeLarge(data_, size_); }

  char* Data() const { return data_; }
  std::size_t Size() const { return size_; }

 private:
  char* data_ = nullptr;
  std::size_t size_ = 0;
};

}  // namespace mra::platform
