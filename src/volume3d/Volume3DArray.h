// The three 3D array types of the system: 16-bit volumes (what the 3D
// window displays and processes), 32-bit float work volumes and 64-bit
// float render buffers. Each is one contiguous block with an index view:
// V[i][j][k] with i the first (x) index, j the second (y) index and k the
// sample index, all valid from 1; index 0 of every level exists and is
// never used. V[i][j] points at one trace, its samples in order, so a
// renderer takes a trace as one run of memory. The block comes zeroed
// from the system, so a fresh volume costs no pass over its memory before
// it is filled, and in large pages where the system offers them: the
// first touch of a volume of a gigabyte then costs a few hundred page
// faults, not a quarter of a million.
#pragma once
#include "platform/LargeBuffer.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <new>
#include <type_traits>
#include <utility>

template <class T> class T3DArray {
  static_assert(std::is_trivially_copyable_v<T>, "the block is zeroed and copied as bytes");

public:
  T3DArray() = default;
  // A moved-from array is empty.
  T3DArray(T3DArray&& other) noexcept { *this = std::move(other); }
  T3DArray& operator=(T3DArray&& other) noexcept {
    if (this == &other) return *this;
    block_ = std::move(other.block_);
    values_ = std::exchange(other.values_, nullptr);
    size_ = other.size_, n1_ = other.n1_, n2_ = other.n2_, ns_ = other.ns_;
    other.size_ = 0, other.n1_ = other.n2_ = other.ns_ = 0;
    return *this;
  }
  // A copy is a new block with the same lengths and values (empty when the
  // memory cannot be had).
  T3DArray(const T3DArray& other) { *this = other; }
  T3DArray& operator=(const T3DArray& other) {
    if (this == &other) return *this;
    if (other.Empty()) {
      Release();
    } else if (Allocate(other.n1_, other.n2_, other.ns_)) {
      std::memcpy(values_, other.values_, size_ * sizeof(T));
    }
    return *this;
  }

  class TPlane {
  public:
    TPlane(T* base, std::size_t traceStride) : base_(base), stride_(traceStride) {}
    T* operator[](std::int32_t j) const { return base_ + static_cast<std::size_t>(j) * stride_; }

  private:
    T* base_;
    std::size_t stride_;
  };
  class TConstPlane {
  public:
    TConstPlane(const T* base, std::size_t traceStride) : base_(base), stride_(traceStride) {}
    const T* operator[](std::int32_t j) const { return base_ + static_cast<std::size_t>(j) * stride_; }

  private:
    const T* base_;
    std::size_t stride_;
  };

  // Lengths (n1 + 1, n2 + 1, ns + 1) in one block, every element 0; any
  // earlier content is dropped. False, and the array empty, when the memory
  // cannot be had or a length is negative.
  bool Allocate(std::int32_t n1, std::int32_t n2, std::int32_t ns) {
    Release();
    if (n1 < 0 || n2 < 0 || ns < 0) return false;
    const std::size_t a = static_cast<std::size_t>(n1) + 1, b = static_cast<std::size_t>(n2) + 1,
                      c = static_cast<std::size_t>(ns) + 1;
    const std::size_t most = std::numeric_limits<std::size_t>::max() / sizeof(T);
    if (b > most / a || c > most / (a * b)) return false;
    const std::size_t total = a * b * c;
    try {
      block_ = platform::TLargeBuffer(total * sizeof(T));
    } catch (const std::bad_alloc&) {
      return false;
    }
    values_ = static_cast<T*>(block_.data());
    size_ = total;
    n1_ = n1;
    n2_ = n2;
    ns_ = ns;
    return true;
  }
  // Lengths 0: the memory is given back.
  void Release() {
    block_ = platform::TLargeBuffer(0);
    values_ = nullptr;
    size_ = 0;
    n1_ = n2_ = ns_ = 0;
  }
  // Sets elements 1.. of every level to 0 (index 0 too: it is never read).
  void Clear() { std::fill(values_, values_ + size_, T{}); }

  bool Empty() const { return size_ == 0; }
  // The valid ranges 1..N1, 1..N2, 1..Ns; the lengths are one more.
  std::int32_t N1() const { return n1_; }
  std::int32_t N2() const { return n2_; }
  std::int32_t Ns() const { return ns_; }
  std::int32_t Length1() const { return Empty() ? 0 : n1_ + 1; }
  std::int32_t Length2() const { return Empty() ? 0 : n2_ + 1; }
  std::int32_t Length3() const { return Empty() ? 0 : ns_ + 1; }

  TPlane operator[](std::int32_t i) { return TPlane(values_ + Offset(i, 0), TraceStride()); }
  TConstPlane operator[](std::int32_t i) const {
    return TConstPlane(values_ + Offset(i, 0), TraceStride());
  }
  T* Trace(std::int32_t i, std::int32_t j) { return values_ + Offset(i, j); }
  const T* Trace(std::int32_t i, std::int32_t j) const { return values_ + Offset(i, j); }
  T& At(std::int32_t i, std::int32_t j, std::int32_t k) { return values_[Offset(i, j) + k]; }
  T At(std::int32_t i, std::int32_t j, std::int32_t k) const { return values_[Offset(i, j) + k]; }

  // The whole block, index 0 elements included.
  T* Data() { return values_; }
  const T* Data() const { return values_; }
  std::size_t Size() const { return size_; }

private:
  std::size_t TraceStride() const { return static_cast<std::size_t>(ns_) + 1; }
  std::size_t Offset(std::int32_t i, std::int32_t j) const {
    return (static_cast<std::size_t>(i) * (static_cast<std::size_t>(n2_) + 1) + static_cast<std::size_t>(j)) *
           TraceStride();
  }

  platform::TLargeBuffer block_{0};
  T* values_ = nullptr;
  std::size_t size_ = 0;
  std::int32_t n1_ = 0, n2_ = 0, ns_ = 0;
};

using T3DSmallIntArray = T3DArray<std::int16_t>;
using T3DSingleArray = T3DArray<float>;
using T3DDoubleArray = T3DArray<double>;
