// The three 3D array types of the system: 16-bit volumes (what the 3D
// window displays and processes), 32-bit float work volumes and 64-bit
// float render buffers. Each is one contiguous block with an index view:
// V[i][j][k] with i the first (x) index, j the second (y) index and k the
// sample index, all valid from 1; index 0 of every level exists and is
// never used. V[i][j] points at one trace, its samples in order, so a
// renderer takes a trace as one run of memory.
#pragma once
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <new>
#include <stdexcept>
#include <vector>

template <class T> class T3DArray {
public:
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
    const std::size_t total = (static_cast<std::size_t>(n1) + 1) * (static_cast<std::size_t>(n2) + 1) *
                              (static_cast<std::size_t>(ns) + 1);
    try {
      std::vector<T> block(total, T{});
      values_.swap(block);
    } catch (const std::bad_alloc&) {
      return false;
    } catch (const std::length_error&) {
      return false;
    }
    n1_ = n1;
    n2_ = n2;
    ns_ = ns;
    return true;
  }
  // Lengths 0: the memory is given back.
  void Release() {
    std::vector<T>().swap(values_);
    n1_ = n2_ = ns_ = 0;
  }
  // Sets elements 1.. of every level to 0 (index 0 too: it is never read).
  void Clear() { std::fill(values_.begin(), values_.end(), T{}); }

  bool Empty() const { return values_.empty(); }
  // The valid ranges 1..N1, 1..N2, 1..Ns; the lengths are one more.
  std::int32_t N1() const { return n1_; }
  std::int32_t N2() const { return n2_; }
  std::int32_t Ns() const { return ns_; }
  std::int32_t Length1() const { return values_.empty() ? 0 : n1_ + 1; }
  std::int32_t Length2() const { return values_.empty() ? 0 : n2_ + 1; }
  std::int32_t Length3() const { return values_.empty() ? 0 : ns_ + 1; }

  TPlane operator[](std::int32_t i) { return TPlane(values_.data() + Offset(i, 0), TraceStride()); }
  TConstPlane operator[](std::int32_t i) const {
    return TConstPlane(values_.data() + Offset(i, 0), TraceStride());
  }
  T* Trace(std::int32_t i, std::int32_t j) { return values_.data() + Offset(i, j); }
  const T* Trace(std::int32_t i, std::int32_t j) const { return values_.data() + Offset(i, j); }
  T& At(std::int32_t i, std::int32_t j, std::int32_t k) { return values_[Offset(i, j) + k]; }
  T At(std::int32_t i, std::int32_t j, std::int32_t k) const { return values_[Offset(i, j) + k]; }

  // The whole block, index 0 elements included.
  T* Data() { return values_.data(); }
  const T* Data() const { return values_.data(); }
  std::size_t Size() const { return values_.size(); }

private:
  std::size_t TraceStride() const { return static_cast<std::size_t>(ns_) + 1; }
  std::size_t Offset(std::int32_t i, std::int32_t j) const {
    return (static_cast<std::size_t>(i) * (static_cast<std::size_t>(n2_) + 1) + static_cast<std::size_t>(j)) *
           TraceStride();
  }

  std::vector<T> values_;
  std::int32_t n1_ = 0, n2_ = 0, ns_ = 0;
};

using T3DSmallIntArray = T3DArray<std::int16_t>;
using T3DSingleArray = T3DArray<float>;
using T3DDoubleArray = T3DArray<double>;
