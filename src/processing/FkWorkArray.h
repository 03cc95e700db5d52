// The frequency-wavenumber work array that the fk, Walsh, Stolt and
// random-medium routines share, the reader that fills it from a window of
// the current profile, and the unitary 2D FK transform pair.
//
// Layout as fk array: rows 1..nt (time samples, after the forward transform
// frequencies) by columns 1..2·nx; column pair (2x-1, 2x) holds the real and
// imaginary part of trace position x (after the transform a wavenumber).
// Signed indexes keep FFT order: row r is frequency index r-1 up to nt/2+1
// and r-1-nt above; column pair c is wavenumber index c-1 up to nx/2+1 and
// c-1-nx above. Each pass scales by 1/sqrt(n), so forward followed by
// inverse gives the section back, except the zero-frequency row and the
// Nyquist wavenumber column that the forward transform removes.
//
// One instance of the globals, `FkWork`; a test resets it with
// `FkWork = TFkWorkGlobals{}`.
#pragma once
#include "model/ProcessingStatus.h"
#include "platform/LargeBuffer.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

// A two-dimensional array with its own index bounds on both axes (the
// work arrays are indexed from 1 as fk arrays and from 0 as Walsh arrays).
// Elements are stored along the second index.
template <typename T> class TArray2D {
public:
  TArray2D() = default;
  TArray2D(const TArray2D& other) { *this = other; }
  TArray2D& operator=(const TArray2D& other);
  TArray2D(TArray2D&&) noexcept = default;
  TArray2D& operator=(TArray2D&&) noexcept = default;

  // [low1..high1, low2..high2], every element 0. False (the array then
  // [1..1, 1..1]) when the bounds are empty or the memory would pass 80 %
  // of the physical memory (unless the user has allowed it) or cannot be had.
  // The elements lie in a block fresh from the system, zero without a pass
  // over them: a section's array is tens of megabytes that the reader and
  // the transforms touch anyway.
  bool Create(std::int32_t low1, std::int32_t high1, std::int32_t low2, std::int32_t high2,
              bool beyondPhysicalAllowed = false);
  // Back to one element, which gives the memory back.
  void Release();

  std::int32_t Low1() const { return low1_; }
  std::int32_t High1() const { return high1_; }
  std::int32_t Low2() const { return low2_; }
  std::int32_t High2() const { return high2_; }
  std::size_t Size() const { return size_; }

  T& operator()(std::int32_t i, std::int32_t j) { return Values()[Index(i, j)]; }
  T operator()(std::int32_t i, std::int32_t j) const { return Values()[Index(i, j)]; }
  // The elements [i, low2..high2], contiguous.
  T* Row(std::int32_t i) { return Values() + Index(i, low2_); }
  const T* Row(std::int32_t i) const { return Values() + Index(i, low2_); }
  void Fill(T value);

private:
  std::size_t Index(std::int32_t i, std::int32_t j) const {
    return static_cast<std::size_t>(i - low1_) * static_cast<std::size_t>(high2_ - low2_ + 1) +
           static_cast<std::size_t>(j - low2_);
  }
  // The single element of an array without a block.
  T* Values() { return size_ > 1 ? static_cast<T*>(block_.data()) : &single_; }
  const T* Values() const { return size_ > 1 ? static_cast<const T*>(block_.data()) : &single_; }

  std::int32_t low1_ = 1, high1_ = 1, low2_ = 1, high2_ = 1;
  platform::TLargeBuffer block_{0};
  std::size_t size_ = 1;
  T single_{};
};

using TFkArray = TArray2D<float>;

// A pass down a block of columns meets each row a whole row's length after
// the last, too far for the processor to guess: the part of the row that
// lies kFkRowsAhead rows further down is asked for ahead of time.
inline constexpr std::int32_t kFkRowsAhead = 12;
inline void PrefetchRowPart(const TFkArray& a, std::int32_t row, std::int32_t firstColumn, std::int32_t columns) {
  if (row > a.High1()) return;
  const char* p = reinterpret_cast<const char*>(a.Row(row) + (firstColumn - a.Low2()));
  for (std::int32_t b = 0; b < columns * static_cast<std::int32_t>(sizeof(float)); b += 64)
    __builtin_prefetch(p + b);
}

// Largest padded sample or trace count: the capacity of the transforms'
// work vector. The error texts name 32500, as the system always has.
inline constexpr std::int32_t kMaxFkPaddedCount = 32768;
inline constexpr std::int32_t kFkCountInMessages = 32500;
// The sample window never reaches beyond this sample.
inline constexpr std::int32_t kMaxFkSample = 65000;

// ReadMode of ReadSectionIntoFkArray.
inline constexpr std::int32_t kFkReadPlain = 0;
inline constexpr std::int32_t kFkReadMigrationUnits = 1;
inline constexpr std::int32_t kFkReadConstantField = 10;

struct TFkWorkGlobals {
  TFkArray FkWorkArray;
  // Bounds of the last section read, padding included: LastTrace =
  // FirstTrace + nx - 1 and LastSample = FirstSample + nt - 1.
  std::int32_t FkWindowFirstTrace = 0;
  std::int32_t FkWindowLastTrace = 0;
  std::int32_t FkWindowFirstSample = 0;
  std::int32_t FkWindowLastSample = 0;
  // Edge-taper lengths of the fk reader in samples and traces; lowered for
  // short sections and never raised again.
  std::int32_t FkTaperSamples = 10;
  std::int32_t FkTaperTraces = 10;
};

inline TFkWorkGlobals FkWork;

// Reads traces FirstTrace..LastTrace, samples FirstSample..LastSample of
// DataFileNames[1] (its header in the header globals) into FkWorkArray,
// padded to powers of two (nt samples, nx traces: traces beyond LastTrace
// are zero, samples beyond LastSample are data up to the padded end), and
// transforms it forward. ReadMode 1 gives increments in migration units
// (1/(nt·dt), 1/(nx·dx) with dx in metres or feet) and refuses a start time
// other than 0, emptying the output names; mode 10 leaves the constant
// field 1000 in the time-distance domain without a transform. Failed is set
// for an invalid window, non-positive increments, a padded count above
// 32768 (error box), an input that cannot be opened or is cut short (error
// box), memory beyond 80 % of the physical memory that the user declined,
// memory that cannot be had ("out of memory"), and a stop during the
// transform. LimitToOption1 = 1
// zeroes trace positions beyond StepOption1.
// With a ColumnMap the section comes back to the time-distance domain: the
// values of TransformFkArrayForward, ColumnMap over every column pair and
// TransformFkArrayInverse (MaxAmplitude 0), but each block of columns is
// taken from the rows once for its forward transform, its map and its
// inverse transform, instead of once for each. It reports the column
// blocks as the forward column pass does, and fails (Failed) when stopped.
// Column pairs First..First+Count-1 (Count at most 8) of an fk array of
// Nx x Nt after the forward transform, one a lane in the layout of
// FastComplexFFTEight: row r + 1 of column First + l is Re[8r + l] +
// i Im[8r + l]; the lanes from Count on are not the array's.
struct TFkColumnLanes {
  std::int32_t First, Count, Nx, Nt;
  float WavenumberIncrement, TimeIncrement;
  float* Re;
  float* Im;
};
// Changes the column pairs of a block by themselves, in place: each column
// the same wherever and in whichever order its block runs.
using TFkColumnMap = std::function<void(const TFkColumnLanes&)>;

void ReadSectionIntoFkArray(std::int32_t FirstTrace, std::int32_t LastTrace, std::int32_t FirstSample,
                            std::int32_t LastSample, std::int32_t LimitToOption1, float& MaxAmplitude,
                            float& FrequencyIncrement, float& WavenumberIncrement, float& TimeIncrementOut,
                            std::int32_t& PaddedTraces, std::int32_t& PaddedSamples, TFkArray& FkWorkArray,
                            bool& Failed, TStatusMemo& Memo, bool Taper, std::int32_t ReadMode,
                            const TFkColumnMap* ColumnMap = nullptr);

// Forward: along every row (over the wavenumbers, Nyquist column zeroed)
// and then along every column pair (over the frequencies, zero-frequency row
// zeroed), each scaled by 1/sqrt(n); MaxAmplitude := the largest complex
// magnitude. Inverse: along the column pairs, then the rows, nothing zeroed;
// MaxAmplitude := 0. Both report every 50 rows or columns on the status
// channel, let pending messages run there and end the current pass when Stop
// is set (Stop is cleared at the start and left set, so a stop in pass 1
// ends pass 2 at its first report). Array sizes that do not fit the counts
// or exceed 32768 set Stop and leave the array as it was.
void TransformFkArrayForward(float& MaxAmplitude, std::int32_t& PaddedTraces, std::int32_t& PaddedSamples,
                             TFkArray& FkWorkArray, TStatusMemo& Memo, bool& Stop);
// Sections of at least this many values (kFkPassParallelThreshold unless
// set) run the passes on the trace-loop workers; tests set it lower to run
// small arrays there too.
inline constexpr std::int64_t kFkPassParallelThreshold = std::int64_t{1} << 20;
void SetFkPassParallelThreshold(std::int64_t values);
// The workers a pass over an nx x nt array takes: up to kFkPassMaxWorkers
// of them from the threshold on, else 1.
inline constexpr std::int32_t kFkPassMaxWorkers = 4;
std::int32_t FkPassWorkerCount(std::int32_t nx, std::int32_t nt);
void TransformFkArrayInverse(float& MaxAmplitude, std::int32_t& PaddedTraces, std::int32_t& PaddedSamples,
                             TFkArray& FkWorkArray, TStatusMemo& Memo, bool& Stop);

// Trace spacing in thousandths of the distance unit (METER and FOOT x 1000,
// INCH x 1000/12, CM x 10, any other unit unchanged).
float FkTraceSpacing();
// The start every section reader shares: dx := the trace spacing (a
// thousandth of it in the migration units, which need a start time of 0),
// the header counts saved, the window's first trace and sample at least 1.
// False when the window has fewer than two traces or samples, or a
// migration read meets a start time other than 0 (output names cleared).
bool BeginSectionRead(std::int32_t readMode, std::int32_t& firstTrace, std::int32_t lastTrace,
                      std::int32_t& firstSample, std::int32_t lastSample, float& dx);
// The padded window of a section (powers of two of its trace and sample
// spans, the window globals of FkWork) and its frequency and wavenumber
// increments. False for a non-positive increment, an empty profile, or a
// padded count beyond the limit (message shown).
bool SizeSectionWindow(std::int32_t readMode, std::int32_t firstTrace, std::int32_t lastTrace,
                       std::int32_t firstSample, std::int32_t lastSample, float dt, float dx,
                       std::int32_t& nt, std::int32_t& nx, float& frequencyIncrement,
                       float& wavenumberIncrement);
