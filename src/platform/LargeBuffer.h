// A zeroed block of memory for the working buffers of a long run (the trace
// batches between reading and writing, a worker's filter buffers): fresh
// from the system at every run rather than from the heap, which zeroes and
// so touches every page of what it hands out again; a page costs nothing
// until it is touched. The block takes small pages: asking for large ones
// makes a first touch wait for the kernel to compact memory wherever no
// free 2 MiB block is at hand.
#pragma once
#include <cstddef>

namespace platform {

class TLargeBuffer {
public:
  // Throws std::bad_alloc when the memory is not there.
  explicit TLargeBuffer(std::size_t bytes);
  ~TLargeBuffer();
  TLargeBuffer(TLargeBuffer&& other) noexcept;
  TLargeBuffer& operator=(TLargeBuffer&& other) noexcept;
  TLargeBuffer(const TLargeBuffer&) = delete;
  TLargeBuffer& operator=(const TLargeBuffer&) = delete;

  void* data() const { return data_; }
  std::size_t size() const { return size_; }
  // Maps the pages of [offset, offset + bytes) now, as a first write would,
  // without changing what they hold, so that another thread may be writing
  // into them meanwhile: a worker takes the cost of the first touch off the
  // thread that fills the block. Nothing where the system cannot.
  void Populate(std::size_t offset, std::size_t bytes) const;

private:
  void Release();

  void* mapping_ = nullptr;
  std::size_t mapped_ = 0;
  void* data_ = nullptr;
  std::size_t size_ = 0;
};

// Asks for large pages for the whole 2 MiB pages inside [data, data +
// bytes), memory from the system that nothing has touched yet (a large
// std::vector just reserved): only a hint, which the system may ignore.
void AdviseLargePages(void* data, std::size_t bytes);

} // namespace platform
