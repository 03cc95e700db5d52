#include "platform/LargeBuffer.h"

#include <algorithm>
#include <cstdint>
#include <new>
#include <utility>

#include <sys/mman.h>

namespace platform {

namespace {

constexpr std::size_t kLargePage = std::size_t{2} << 20;

std::size_t RoundUp(std::size_t bytes, std::size_t to) { return (bytes + to - 1) / to * to; }

} // namespace

TLargeBuffer::TLargeBuffer(std::size_t bytes) : size_(bytes) {
  if (bytes == 0) return;
  // An anonymous mapping is zero, and a page costs nothing until it is
  // touched. No large pages are asked for: where the system has no free
  // 2 MiB block at hand (a machine that has run for a while), the first
  // touch of each would wait for the kernel to compact memory, which made
  // the first touch of a few megabytes cost tens of milliseconds instead of
  // a few; small pages cost about as much every time.
  mapped_ = bytes;
  mapping_ = ::mmap(nullptr, mapped_, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (mapping_ == MAP_FAILED) {
    mapping_ = nullptr;
    mapped_ = size_ = 0;
    throw std::bad_alloc();
  }
  data_ = mapping_;
}

TLargeBuffer::~TLargeBuffer() { Release(); }

TLargeBuffer::TLargeBuffer(TLargeBuffer&& other) noexcept
    : mapping_(std::exchange(other.mapping_, nullptr)), mapped_(std::exchange(other.mapped_, 0)),
      data_(std::exchange(other.data_, nullptr)), size_(std::exchange(other.size_, 0)) {}

TLargeBuffer& TLargeBuffer::operator=(TLargeBuffer&& other) noexcept {
  if (this != &other) {
    Release();
    mapping_ = std::exchange(other.mapping_, nullptr);
    mapped_ = std::exchange(other.mapped_, 0);
    data_ = std::exchange(other.data_, nullptr);
    size_ = std::exchange(other.size_, 0);
  }
  return *this;
}

void AdviseLargePages(void* data, std::size_t bytes) {
  const std::uintptr_t from = RoundUp(reinterpret_cast<std::uintptr_t>(data), kLargePage);
  const std::uintptr_t to = (reinterpret_cast<std::uintptr_t>(data) + bytes) / kLargePage * kLargePage;
  if (to > from) ::madvise(reinterpret_cast<void*>(from), to - from, MADV_HUGEPAGE);
}

void TLargeBuffer::Populate(std::size_t offset, std::size_t bytes) const {
#ifdef MADV_POPULATE_WRITE
  if (data_ == nullptr || offset >= size_) return;
  bytes = std::min(bytes, size_ - offset);
  constexpr std::uintptr_t kPage = 4096;
  const std::uintptr_t at = reinterpret_cast<std::uintptr_t>(data_) + offset;
  const std::uintptr_t from = at / kPage * kPage;
  // A kernel without the request refuses it, and the pages come at first
  // touch as before.
  ::madvise(reinterpret_cast<void*>(from), at + bytes - from, MADV_POPULATE_WRITE);
#else
  (void)offset;
  (void)bytes;
#endif
}

void TLargeBuffer::Release() {
  if (mapping_ != nullptr) ::munmap(mapping_, mapped_);
  mapping_ = data_ = nullptr;
  mapped_ = size_ = 0;
}

} // namespace platform
