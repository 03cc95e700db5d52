#include "volume3d/Read3DData.h"

#include "base/NumericRoutines.h"
#include "datafile/FileHeader.h"
#include "datafile/ProfileRange.h"
#include "datafile/TraceRecord.h"
#include "model/HeaderGlobals.h"
#include "model/HeaderState.h"
#include "model/Settings.h"
#include "platform/BinaryFile.h"
#include "platform/Dialogs.h"
#include "platform/Rounding.h"
#include "platform/SystemMemory.h"
#include "processing/SpectraFilters.h"
#include "processing/TraceLoopWorkers.h"
#include "volume3d/CutBufferFilters.h"
#include "volume3d/VaveDov3u.h"
#include "volume3d/Volume3DState.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cctype>
#include <cmath>
#include <cstddef>
#include <cstring>
#include <optional>
#include <span>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

constexpr std::int32_t kMaxEnvelopeSamples = 65536;
// Bytes a worker of the counting pass reads at once, and the bytes of a
// record's head that the count needs.
constexpr std::int64_t kCountChunkBytes = std::int64_t{1} << 20;
constexpr std::int64_t kHeadBytes = 16;

// The values of the previously read file the second file is measured by.
struct TRemembered {
  std::int32_t SizeY = 0, SizeX = 0, TraceCount = 0, Samples = 0;
  std::string Direction, ConstantDirection;
};

char Letter(const std::string& s) { return s.empty() ? ' ' : static_cast<char>(std::toupper(static_cast<unsigned char>(s[0]))); }

bool SameAsRemembered(const TRemembered& r) {
  const auto& s = Volume3DState;
  return r.SizeY == s.Volume3DSizeY && r.SizeX == s.Volume3DSizeX && r.TraceCount == Header.TraceCount &&
         r.Samples == Header.SamplesPerTrace && Letter(r.Direction) == Letter(Header.ProfileDirection) &&
         Letter(r.ConstantDirection) == Letter(Header.ProfileConstantDirection);
}

void Restore(const TRemembered& r) {
  auto& s = Volume3DState;
  s.Volume3DSizeY = r.SizeY;
  s.Volume3DSizeX = r.SizeX;
  Header.TraceCount = r.TraceCount;
  Header.SamplesPerTrace = r.Samples;
  Header.ProfileDirection = r.Direction;
  Header.ProfileConstantDirection = r.ConstantDirection;
}

// What a read changes in the description of the volume in memory before it
// replaces the volume: put back when the read ends in an error while the
// volume is still the one it describes.
class TRead3DDescription {
public:
  TRead3DDescription(const bool& error, std::int32_t actWindow)
      : error_(error), window_(static_cast<std::size_t>(actWindow)), header_(Header), range_(ProfileRange),
        headerState_(HeaderState) {
    const auto& s = Volume3DState;
    sizeX_ = s.Volume3DSizeX;
    sizeY_ = s.Volume3DSizeY;
    equalLines_ = s.Volume3DInRam[1];
    if (window_ < s.Volume3DFileFormat.size()) {
      format_ = s.Volume3DFileFormat[window_];
      scale_ = s.Volume3DValueScale[window_];
      offset_ = s.Volume3DValueOffset[window_];
    }
    traceIncrement_ = s.FileTraceIncrement;
    lineIncrement_ = s.FileLineIncrement;
    xAxisName_ = s.Volume3DXAxisName;
    yAxisName_ = s.Volume3DYAxisName;
    decimation_ = {s.DecimationX, s.DecimationY, s.DecimationZ, s.SubdivisionCount, s.SubdivisionPart};
    subdivide_ = s.Max3DSubdivideChosen;
    rescale_ = s.Max3DRescaleChosen;
  }
  ~TRead3DDescription() {
    if (!armed_ || !error_) return;
    auto& s = Volume3DState;
    Header = header_;
    ProfileRange = range_;
    HeaderState = headerState_;
    s.Volume3DSizeX = sizeX_;
    s.Volume3DSizeY = sizeY_;
    s.Volume3DInRam[1] = equalLines_;
    if (window_ < s.Volume3DFileFormat.size()) {
      s.Volume3DFileFormat[window_] = format_;
      s.Volume3DValueScale[window_] = scale_;
      s.Volume3DValueOffset[window_] = offset_;
    }
    s.FileTraceIncrement = traceIncrement_;
    s.FileLineIncrement = lineIncrement_;
    s.Volume3DXAxisName = xAxisName_;
    s.Volume3DYAxisName = yAxisName_;
    s.DecimationX = decimation_[0];
    s.DecimationY = decimation_[1];
    s.DecimationZ = decimation_[2];
    s.SubdivisionCount = decimation_[3];
    s.SubdivisionPart = decimation_[4];
    s.Max3DSubdivideChosen = subdivide_;
    s.Max3DRescaleChosen = rescale_;
    if (!titlesTaken_) return;
    if (Read3DHooks.CutCaptions) Read3DHooks.CutCaptions(Header.DataTypeName);
    if (Read3DHooks.Actualize3DAxisNames) Read3DHooks.Actualize3DAxisNames();
  }
  TRead3DDescription(const TRead3DDescription&) = delete;
  TRead3DDescription& operator=(const TRead3DDescription&) = delete;
  void Disarm() { armed_ = false; }
  // The window's captions and axis titles now show the new file's.
  void TitlesTaken() { titlesTaken_ = true; }

private:
  const bool& error_;
  std::size_t window_;
  bool armed_ = true, titlesTaken_ = false;
  THeaderGlobals header_;
  TProfileRangeGlobals range_;
  THeaderState headerState_;
  std::int32_t sizeX_ = 0, sizeY_ = 0, format_ = 0;
  bool equalLines_ = true, subdivide_ = false, rescale_ = false;
  float scale_ = 1, offset_ = 0, traceIncrement_ = 0, lineIncrement_ = 0;
  std::string xAxisName_, yAxisName_;
  std::array<std::int32_t, 5> decimation_{};
};

void SwitchSecondViewOff() {
  Volume3DState.Second3DFile = false;
  if (Read3DHooks.ShowSecondView) Read3DHooks.ShowSecondView(false);
  if (Read3DHooks.Layout3DViewBoxes) Read3DHooks.Layout3DViewBoxes();
}

// Rescale of every dimension above the limit: factor n div 2048 + 1, the
// count divided and the increment multiplied by it.
void DecimateLargeDimensions() {
  auto& s = Volume3DState;
  if (Header.SamplesPerTrace > kMax3DPointsPerAxis) {
    s.DecimationZ = Header.SamplesPerTrace / kMax3DPointsPerAxis + 1;
    Header.SamplesPerTrace /= s.DecimationZ;
    Header.TimeIncrement *= static_cast<float>(s.DecimationZ);
  }
  if (s.Volume3DSizeX > kMax3DPointsPerAxis) {
    s.DecimationX = s.Volume3DSizeX / kMax3DPointsPerAxis + 1;
    s.Volume3DSizeX /= s.DecimationX;
    Header.TraceIncrement *= static_cast<float>(s.DecimationX);
  }
  if (s.Volume3DSizeY > kMax3DPointsPerAxis) {
    s.DecimationY = s.Volume3DSizeY / kMax3DPointsPerAxis + 1;
    s.Volume3DSizeY /= s.DecimationY;
    Header.LineIncrement *= static_cast<float>(s.DecimationY);
  }
}

std::string MemoryMessage(std::uint64_t need) {
  return "needed memory of " + std::to_string(need / 1024) +
         " kybte exceeds available virutual memory - use 2D-filter compress for 3D-dataset";
}

// Where a record keeps its ensemble number, its samples (sample k at
// SampleOffset + k · SampleBytes) and whether they are floats, by the
// file's format code.
struct TRecordLayout {
  std::size_t EnsembleOffset = 0, SampleOffset = 0, SampleBytes = 0;
  bool Wide = false; // 32-bit ensemble number (else the 16-bit legacy one)
  bool Float = false;
};

TRecordLayout LayoutOfRecords() {
  const std::int32_t code = Header.DataFormatCode;
  TRecordLayout l;
  l.Wide = code == 2 || code == 3;
  l.Float = code == 1 || code == 3;
  l.EnsembleOffset = l.Wide ? offsetof(TTraceHeaderRecord, EnsembleNumber) : offsetof(TLegacyTraceHeaderRecord, EnsembleNumber);
  l.SampleOffset = l.Wide ? sizeof(TTraceHeaderRecord) : sizeof(TLegacyTraceHeaderRecord);
  l.SampleBytes = l.Float ? sizeof(float) : sizeof(std::int16_t);
  return l;
}

std::int32_t EnsembleOf(const unsigned char* record, const TRecordLayout& l) {
  if (l.Wide) {
    std::int32_t ensemble = 0;
    std::memcpy(&ensemble, record + l.EnsembleOffset, sizeof ensemble);
    return ensemble;
  }
  std::uint16_t legacy = 0;
  std::memcpy(&legacy, record + l.EnsembleOffset, sizeof legacy);
  return legacy;
}

void ShowProgress(std::int32_t n, std::int32_t& shown) {
  if (n == shown) return;
  shown = n;
  Read3DMemo.SetStrings(1, std::to_string(n) + " % finished");
}

// The slices of a secondary volume through the processing dialog's filters.
void FilterSecondaryVolume(T3DSmallIntArray& data) {
  const auto& o = Read3DOptions;
  if (!o.FilterPanelVisible || !(o.MedianFilter || o.DilationErosionFilter || o.SharpenEdges)) return;
  const auto& s = Volume3DState;
  const std::int32_t w = std::min({s.Volume3DAxisCountX, data.N1(), kCutBufferSize});
  const std::int32_t h = std::min({s.Volume3DAxisCountY, data.N2(), kCutBufferSize});
  CutBuffer.CutWidthPoints = w;
  CutBuffer.CutHeightPoints = h;
  CutBuffer.CutCount = s.Volume3DAxisCountZ;
  const std::int32_t ns = std::min(s.Volume3DAxisCountZ, data.Ns());
  for (std::int32_t c = 1; c <= ns; ++c) {
    for (std::int32_t i = 1; i <= w; ++i)
      for (std::int32_t j = 1; j <= h; ++j) CutBuffer.At(i, j) = data.At(i, j, c);
    if (o.MedianFilter) FilterCutBuffer(cfMedian, o.FilterSize);
    if (o.DilationErosionFilter) {
      FilterCutBuffer(cfDilation, o.FilterSize);
      FilterCutBuffer(cfErosion, o.FilterSize);
    }
    if (o.SharpenEdges) SharpenCutBuffer(o.SharpenEdgesStrength);
    // A sharpened value beyond the 16-bit range is clipped, never wrapped.
    for (std::int32_t i = 1; i <= w; ++i)
      for (std::int32_t j = 1; j <= h; ++j)
        data.At(i, j, c) = static_cast<std::int16_t>(std::clamp(CutBuffer.At(i, j), -32767, 32767));
  }
}

void SquareVolume(T3DSmallIntArray& data, bool& clipped) {
  const auto& s = Volume3DState;
  const std::int32_t n1 = std::min(s.Volume3DAxisCountX, data.N1());
  const std::int32_t n2 = std::min(s.Volume3DAxisCountY, data.N2());
  const std::int32_t n3 = std::min(s.Volume3DAxisCountZ, data.Ns());
  double sum = 0, largest = 0, count = 0;
  for (std::int32_t i = 1; i <= n1; ++i)
    for (std::int32_t j = 1; j <= n2; ++j) {
      const std::int16_t* t = data[i][j];
      for (std::int32_t k = 1; k <= n3; ++k) {
        const double a = std::abs(static_cast<double>(t[k]));
        sum += a;
        largest = std::max(largest, a);
        count += 1;
      }
    }
  const double mean = count > 0 ? sum / count : 0;
  double factor = 1;
  if (Read3DOptions.SquareAmplitudesUseMean && mean > 0)
    factor = 1 / mean;
  else if (largest > 0)
    factor = 1 / largest;
  for (std::int32_t i = 1; i <= n1; ++i)
    for (std::int32_t j = 1; j <= n2; ++j) {
      std::int16_t* t = data[i][j];
      for (std::int32_t k = 1; k <= n3; ++k) {
        const double v = t[k];
        double r = (v < 0 ? -1.0 : 1.0) * v * v * factor;
        if (std::fabs(r) > 32000) {
          r = r < 0 ? -32000.0 : 32000.0;
          clipped = true;
        }
        t[k] = static_cast<std::int16_t>(platform::Round(r));
      }
    }
}

void SetCubeRanges() {
  auto& s = Volume3DState;
  s.CubeControlsUpdating = true;
  s.CubeSampleMinX = s.CubeSampleMinY = s.CubeSampleMinZ = 1;
  s.CubeSampleMaxX = s.Volume3DAxisCountX;
  s.CubeSampleMaxY = s.Volume3DAxisCountY;
  s.CubeSampleMaxZ = s.Volume3DAxisCountZ;
  s.CubeOriginX = s.Volume3DAxisXStart;
  s.CubeOriginY = s.Volume3DAxisYStart;
  s.CubeOriginZ = s.Volume3DAxisZStart;
  if (Read3DHooks.CubeRangesChanged) Read3DHooks.CubeRangesChanged();
  s.CubeControlsUpdating = false;
}

void RestoreSavedStarts() {
  ProfileRange.ProfileStart = Volume3DState.SavedProfileStart;
  ProfileRange.ProfileCrossStart = Volume3DState.SavedProfileCrossStart;
}

// The secondary file against the primary (step 5 of the read): true to go on.
bool MatchSecondFile(const TRemembered& old, bool& error) {
  auto& s = Volume3DState;
  if (SameAsRemembered(old)) {
    s.SecondFileShift = ProfileRange.ProfileStart - s.SavedProfileStart;
    s.SecondFileShiftTraces =
        Header.TraceIncrement != 0 ? platform::Round32(s.SecondFileShift / Header.TraceIncrement) : 0;
    if (std::fabs(s.SecondFileShift) > 0.01 && !s.ShiftSecondFile &&
        platform::AskYesNo("the start coordinate in profile direction for the secondary file differs from the "
                           "start coordinates of the primary file - enable automatic shifting?"))
      s.ShiftSecondFile = true;
    return true;
  }
  if (Letter(old.Direction) != Letter(Header.ProfileDirection) && old.TraceCount == Header.TraceCount &&
      s.Volume3DSizeX == old.SizeY && s.Volume3DSizeY == old.SizeX) {
    platform::ShowError("crossing orientation not allowed - use option flipXYsorting 3D-file under analyse for "
                        "one of the 3D-files");
  } else if (Header.SamplesPerTrace != old.Samples) {
    platform::ShowError("second line must have the same number of samples");
  } else {
    platform::ShowInformation("second line must have the same number of traces and samples in all directions");
    const std::optional<std::string> text = platform::Dialogs::InputQuery(
        "automatic adjustment of the two 3D-files", "enter processing label", Settings.FileNameFilter);
    if (text && !text->empty()) {
      char* end = nullptr;
      const long label = std::strtol(text->c_str(), &end, 10);
      if (end == text->c_str() || *end != '\0') {
        platform::ShowError("processing label must be a number from 0 to 99");
      } else if (Read3DHooks.StartAdjustment) {
        Read3DHooks.StartAdjustment(static_cast<std::int32_t>(std::clamp<long>(label, 0, 99)));
        s.LoadReplacedByAdjust = true;
        return false;
      }
    }
  }
  Restore(old);
  SwitchSecondViewOff();
  error = true;
  return false;
}

// Half of the float mantissa's range: v + 1.5 * 2^23 - 1.5 * 2^23 is v
// rounded to an integer, halves to even as lrintf rounds in the default
// mode, for every |v| below 2^22.
constexpr float kRoundingShift = 12582912.0f;

// The samples of a trace as stored in a record or a buffer: sample k (from
// 1) at first + (k - 1) · 4 bytes, k up to total. Samples 1..stored go to
// t[1..stored] (none when t is nullptr): clipped to +-32767, rounded to the
// nearest integer (halves to even), a sample that is not a number 0, the
// magnitude taken first with magnitudes. clipped is set when a sample lies
// beyond +-32767, small cleared when one exceeds 10 in size.
void StoreFloatSamples(const unsigned char* first, std::int32_t stored, std::int32_t total, std::int16_t* t,
                       bool magnitudes, bool& clipped, bool& small) {
  const std::int32_t n = t != nullptr ? std::min(stored, total) : 0;
  std::int32_t k = 1;
  int beyond = 0, aboveTen = 0;
#if defined(__SSE2__)
  // Four samples a step: the compiler keeps the scalar loop below scalar,
  // since its comparisons could raise floating-point flags. Rounding to the
  // nearest, halves to even, is the conversion's own.
  const __m128 lo = _mm_set1_ps(-32767.0f), hi = _mm_set1_ps(32767.0f), ten = _mm_set1_ps(10.0f);
  const __m128 magnitude = _mm_castsi128_ps(_mm_set1_epi32(0x7fffffff));
  __m128 beyondV = _mm_setzero_ps(), tenV = _mm_setzero_ps();
  const auto load = [&](std::int32_t at) {
    __m128 v = _mm_loadu_ps(reinterpret_cast<const float*>(first + static_cast<std::size_t>(at - 1) * sizeof(float)));
    if (magnitudes) v = _mm_and_ps(v, magnitude);
    const __m128 m = _mm_and_ps(v, magnitude);
    beyondV = _mm_or_ps(beyondV, _mm_cmpgt_ps(m, hi));
    tenV = _mm_or_ps(tenV, _mm_cmpgt_ps(m, ten));
    v = _mm_and_ps(v, _mm_cmpord_ps(v, v)); // not a number: 0
    return _mm_cvtps_epi32(_mm_min_ps(_mm_max_ps(v, lo), hi));
  };
  for (; k + 7 <= n; k += 8) {
    const __m128i a = load(k), b = load(k + 4);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(t + k), _mm_packs_epi32(a, b));
  }
  beyond = _mm_movemask_ps(beyondV) != 0;
  aboveTen = _mm_movemask_ps(tenV) != 0;
#endif
  for (; k <= total; ++k) {
    float v;
    std::memcpy(&v, first + static_cast<std::size_t>(k - 1) * sizeof v, sizeof v);
    if (magnitudes) v = std::fabs(v);
    const float m = std::fabs(v);
    beyond |= m > 32767.0f;
    aboveTen |= m > 10.0f;
    if (k > n) continue;
    v = v == v ? std::min(std::max(v, -32767.0f), 32767.0f) : 0.0f;
    const float r = (v + kRoundingShift) - kRoundingShift;
    t[k] = static_cast<std::int16_t>(static_cast<std::int32_t>(r));
  }
  clipped = clipped || beyond != 0;
  small = small && aboveTen == 0;
}

// Samples s[1..total] of a buffer, the first stored of them into t[1..].
void StoreTraceAs16Bit(const float* s, std::int32_t stored, std::int32_t total, std::int16_t* t, bool& clipped,
                       bool& small) {
  StoreFloatSamples(reinterpret_cast<const unsigned char*>(s + 1), stored, total, t, false, clipped, small);
}

// The samples of a record (sample 1 at first) in its format: floats as
// StoreFloatSamples stores them, which gives what the record reader returns
// (a float below 1e-30 in size, which it reads as 0, rounds to 0 and raises
// no flag either way); 16-bit samples are whole numbers, and only -32768
// lies beyond the range.
void StoreRecordSamples(const unsigned char* first, const TRecordLayout& layout, std::int32_t stored,
                        std::int32_t total, std::int16_t* t, bool magnitudes, bool& clipped, bool& small) {
  if (layout.Float) {
    StoreFloatSamples(first, stored, total, t, magnitudes, clipped, small);
    return;
  }
  int beyond = 0, aboveTen = 0;
  const std::int32_t n = t != nullptr ? stored : 0;
  for (std::int32_t k = 1; k <= total; ++k) {
    std::int16_t v;
    std::memcpy(&v, first + static_cast<std::size_t>(k - 1) * sizeof v, sizeof v);
    const std::int32_t w = magnitudes ? std::abs(static_cast<std::int32_t>(v)) : v;
    const std::int32_t m = std::abs(w);
    beyond |= m > 32767;
    aboveTen |= m > 10;
    if (k <= n) t[k] = static_cast<std::int16_t>(std::min(std::max(w, -32767), 32767));
  }
  clipped = clipped || beyond != 0;
  small = small && aboveTen == 0;
}

std::int32_t gBatchTraceLimit = 4096;

// The common case of the fill (no overlay, no decimation): batches of
// records, double-buffered, are stored into the volume by the pool while
// the next batch is read. Each record has its own trace of the volume (or
// none) and each worker its own flags, which are joined after the last
// batch, so the volume and the warnings are those of one thread.
template <typename TElement> class TPooledBatches {
public:
  // Stores record `index` of a batch into t (nullptr: nowhere), raising the
  // flags as StoreFloatSamples does.
  using TStore = std::function<void(const TElement* batch, std::size_t index, std::int16_t* t, bool& clipped,
                                    bool& small)>;
  TPooledBatches(std::size_t elementsPerBatch, TStore store)
      : workers_(TraceLoopWorkerCount()), store_(std::move(store)) {
    for (auto& b : buffers_) b.Elements.resize(elementsPerBatch);
    clipped_.assign(static_cast<std::size_t>(workers_.Count()), 0);
    aboveTen_.assign(static_cast<std::size_t>(workers_.Count()), 0);
  }
  ~TPooledBatches() { Wait(); }
  TPooledBatches(const TPooledBatches&) = delete;
  TPooledBatches& operator=(const TPooledBatches&) = delete;

  // The buffer of the batch being read, and the records kept of it.
  TElement* Buffer() { return buffers_[current_].Elements.data(); }
  std::size_t Kept() const { return buffers_[current_].Targets.size(); }
  void Keep(std::int16_t* t) { buffers_[current_].Targets.push_back(t); }
  // Hands the batch read to the pool; the other buffer is read next.
  void Hand() {
    Wait();
    TBatch& b = buffers_[current_];
    item_ = [this, &b](std::int32_t i, std::int32_t worker) {
      bool clipped = false, small = true;
      store_(b.Elements.data(), static_cast<std::size_t>(i), b.Targets[static_cast<std::size_t>(i)], clipped, small);
      clipped_[static_cast<std::size_t>(worker)] |= clipped ? 1 : 0;
      aboveTen_[static_cast<std::size_t>(worker)] |= small ? 0 : 1;
    };
    workers_.Start(static_cast<std::int32_t>(b.Targets.size()), item_);
    running_ = true;
    current_ = 1 - current_;
  }
  // Stores what is left and joins the flags into the read's flags.
  void Finish(bool& clipped, bool& small) {
    if (Kept() > 0) Hand();
    Wait();
    for (std::size_t w = 0; w < clipped_.size(); ++w) {
      clipped = clipped || clipped_[w] != 0;
      small = small && aboveTen_[w] == 0;
    }
  }

private:
  struct TBatch {
    std::vector<TElement> Elements;
    std::vector<std::int16_t*> Targets;
  };
  void Wait() {
    if (!running_) return;
    workers_.Finish();
    running_ = false;
    buffers_[1 - current_].Targets.clear();
  }

  TTraceLoopWorkers workers_;
  TStore store_;
  TBatch buffers_[2];
  std::size_t current_ = 0;
  bool running_ = false;
  TTraceLoopWorkers::TItem item_;
  std::vector<int> clipped_, aboveTen_;
};

// Records decoded by the record reader (samples 1..fileSamples of each, as
// floats): batches of about 16 MB, few enough hand-overs that the pool's
// wake-ups do not count, small enough to stay beside the volume.
class TDecodedBatches : public TPooledBatches<float> {
public:
  TDecodedBatches(std::int32_t fileSamples, std::int32_t storedSamples)
      : TPooledBatches<float>(static_cast<std::size_t>(Traces(fileSamples)) * (static_cast<std::size_t>(fileSamples) + 1),
                              [fileSamples, storedSamples](const float* batch, std::size_t i, std::int16_t* t,
                                                           bool& clipped, bool& small) {
                                StoreTraceAs16Bit(batch + i * (static_cast<std::size_t>(fileSamples) + 1),
                                                  storedSamples, fileSamples, t, clipped, small);
                              }),
        length_(static_cast<std::size_t>(fileSamples) + 1), traces_(Traces(fileSamples)) {}
  // Where the next record is decoded (samples 1..fileSamples).
  float* Next() { return Buffer() + length_ * Kept(); }
  // The decoded record goes to trace t of the volume (nullptr: nowhere).
  void Place(std::int16_t* t) {
    Keep(t);
    if (static_cast<std::int32_t>(Kept()) == traces_) Hand();
  }

private:
  static std::int32_t Traces(std::int32_t fileSamples) {
    const std::size_t bytes = (static_cast<std::size_t>(fileSamples) + 1) * sizeof(float);
    return static_cast<std::int32_t>(
        std::clamp<std::size_t>((std::size_t{16} << 20) / bytes, 1, static_cast<std::size_t>(gBatchTraceLimit)));
  }
  std::size_t length_;
  std::int32_t traces_;
};

// Records as the file holds them, when the fill needs no more of a record
// than its ensemble number and samples (no envelope): whole batches are read
// at once, and the pool decodes each record's samples straight into its
// trace, so the thread that reads only places the records and a volume
// reads about as fast as the file. A batch of a few megabytes stays in the
// cache between the read that fills it and the workers that decode it.
class TRecordBatches : public TPooledBatches<unsigned char> {
public:
  TRecordBatches(std::int64_t recordLength, const TRecordLayout& layout, std::int32_t fileSamples,
                 std::int32_t storedSamples, bool magnitudes)
      : TPooledBatches<unsigned char>(
            static_cast<std::size_t>(recordLength) * static_cast<std::size_t>(Records(recordLength)),
            [recordLength, layout, fileSamples, storedSamples, magnitudes](
                const unsigned char* batch, std::size_t i, std::int16_t* t, bool& clipped, bool& small) {
              StoreRecordSamples(batch + i * static_cast<std::size_t>(recordLength) + layout.SampleOffset +
                                     layout.SampleBytes,
                                 layout, storedSamples, fileSamples, t, magnitudes, clipped, small);
            }),
        length_(recordLength), records_(Records(recordLength)) {}
  std::int32_t RecordsPerBatch() const { return records_; }
  const unsigned char* Record(std::int64_t r) { return Buffer() + r * length_; }

private:
  static std::int32_t Records(std::int64_t recordLength) {
    return static_cast<std::int32_t>(
        std::clamp<std::int64_t>((std::int64_t{4} << 20) / std::max<std::int64_t>(recordLength, 1), 1, gBatchTraceLimit));
  }
  std::int64_t length_;
  std::int32_t records_;
};

} // namespace

void SetRead3DBatchTraceLimit(std::int32_t traces) { gBatchTraceLimit = traces > 0 ? traces : 4096; }

T3DLineCount Count3DFileLines(platform::TBinaryFile& file, std::int64_t recordLength, std::int32_t traceCount,
                             const std::function<void(std::int32_t trace)>& progress) {
  T3DLineCount c;
  c.SizeY = 1;
  std::int32_t count = 1;
  std::int16_t remembered = 0;
  const TRecordLayout layout = LayoutOfRecords();
  // The headers are read in chunks of records on the pool, each worker from
  // its own handle of the file, a round of chunks at a time; the chunks of
  // a round are then counted in file order. One read per record costs a
  // system call per trace, which on a large volume takes as long as reading
  // the whole file.
  const bool headersOnly = recordLength > kCountChunkBytes / 8;
  const std::int64_t perChunk = std::min<std::int64_t>(
      gBatchTraceLimit, headersOnly ? kCountChunkBytes / 1024
                                    : std::max<std::int64_t>(1, kCountChunkBytes / std::max<std::int64_t>(recordLength, 1)));
  TTraceLoopWorkers workers(TraceLoopWorkerCount());
  const std::int64_t perRound = perChunk * 4 * workers.Count();
  std::vector<std::optional<platform::TBinaryFile>> handles(static_cast<std::size_t>(workers.Count()));
  std::vector<std::vector<unsigned char>> chunks(static_cast<std::size_t>(workers.Count()));
  std::vector<std::int32_t> ensembles;
  std::atomic<std::int64_t> wholeUpTo{0};
  const std::string name = file.Name();
  bool stopped = false;
  for (std::int64_t first = 0; first < traceCount && !stopped; first += perRound) {
    const std::int64_t inRound = std::min<std::int64_t>(perRound, traceCount - first);
    ensembles.assign(static_cast<std::size_t>(inRound), 0);
    wholeUpTo = first + inRound;
    const auto chunkCount = static_cast<std::int32_t>((inRound + perChunk - 1) / perChunk);
    const TTraceLoopWorkers::TItem item = [&](std::int32_t i, std::int32_t worker) {
      auto& handle = handles[static_cast<std::size_t>(worker)];
      if (!handle) {
        handle.emplace(name);
        if (!handle->OpenRead(recordLength)) handle->IOResult();
      }
      const std::int64_t from = first + i * perChunk, n = std::min(perChunk, first + inRound - from);
      std::int64_t whole = 0;
      if (handle->IsOpen()) {
        std::vector<unsigned char>& chunk = chunks[static_cast<std::size_t>(worker)];
        const std::int64_t span = headersOnly ? kHeadBytes : n * recordLength;
        chunk.resize(static_cast<std::size_t>(span));
        for (std::int64_t r = 0; r < n; r += headersOnly ? 1 : n) {
          if (!handle->SeekBytes((from + r) * recordLength)) break;
          const std::int64_t got = handle->ReadBytes(chunk.data(), span);
          handle->IOResult();
          // A record counts when its first bytes are there.
          std::int64_t records = headersOnly ? (got == kHeadBytes ? 1 : 0) : got / recordLength;
          if (!headersOnly && records < n && got - records * recordLength >= kHeadBytes) ++records;
          for (std::int64_t k = 0; k < records; ++k)
            ensembles[static_cast<std::size_t>(from - first + r + k)] =
                EnsembleOf(chunk.data() + (headersOnly ? 0 : k * recordLength), layout);
          whole += records;
          if (records < (headersOnly ? 1 : n)) break;
        }
      }
      // The first record that could not be read ends the count.
      if (whole < n) {
        std::int64_t seen = wholeUpTo.load();
        while (from + whole < seen && !wholeUpTo.compare_exchange_weak(seen, from + whole)) {
        }
      }
    };
    {
      TTraceLoopWorkers::TStarted started(workers, chunkCount, item);
    }
    const std::int64_t last = wholeUpTo.load();
    stopped = last < first + inRound;
    for (std::int64_t r = first; r < last; ++r) {
      const std::int32_t j = static_cast<std::int32_t>(r + 1);
      const std::int32_t ensemble = ensembles[static_cast<std::size_t>(r - first)];
      c.Traces = j;
      if (j > 1) {
        // The number is remembered in 16 bits, as the files of old were read.
        if (ensemble != remembered) {
          if (count != c.SizeX) c.EqualLines = false;
          count = 1;
          ++c.SizeY;
        } else {
          ++count;
        }
      }
      c.SizeX = std::max(c.SizeX, count);
      remembered = static_cast<std::int16_t>(ensemble);
      if (progress) progress(j);
    }
  }
  if (c.Traces == 0) c.SizeX = c.SizeY = 0;
  return c;
}

std::uint64_t Available3DMemory() {
  if (Read3DHooks.AvailableMemory) return Read3DHooks.AvailableMemory();
  return platform::MemoryStatus().AvailablePhysical;
}

std::uint64_t Volume3DMemoryNeed(std::int32_t sizeX, std::int32_t sizeY, std::int32_t samples) {
  return 2ull * (static_cast<std::uint64_t>(std::max(sizeX, 0)) + 1) *
         (static_cast<std::uint64_t>(std::max(sizeY, 0)) + 1) *
         (static_cast<std::uint64_t>(std::max(samples, 0)) + 1);
}

void Read3DDataIntoRam(std::string& inputDataFile, bool& error, std::int32_t actWindow, T3DSmallIntArray& data,
                       std::int32_t dataFormat, bool noCheckScale) {
  auto& s = Volume3DState;
  const auto& hooks = Read3DHooks;
  // Every path out leaves the cube view's picture of the volume true.
  struct TCubeRefresh {
    ~TCubeRefresh() { UpdateCubeVolumeState(); }
  } cubeRefresh;

  // Step 1: entry.
  s.Volume3DInRam[1] = true;
  const TRemembered old{s.Volume3DSizeY, s.Volume3DSizeX, Header.TraceCount, Header.SamplesPerTrace,
                        Header.ProfileDirection, Header.ProfileConstantDirection};
  s.SavedProfileStart = ProfileRange.ProfileStart;
  s.SavedProfileCrossStart = ProfileRange.ProfileCrossStart;
  const T3DReaderView view = hooks.View ? hooks.View() : T3DReaderView{};
  // A primary read of slices is set up and drawn with the box unchecked and
  // gets it back once the volume is shown, or when the read fails: a failed
  // read leaves the user's choice as it was.
  const bool distortionFreeOff = actWindow == 1 && view.SlicesMode && view.DistortionFree;
  struct TDistortionFreeBack {
    const T3DReaderHooks& Hooks;
    bool Due = false;
    ~TDistortionFreeBack() {
      if (Due && Hooks.SetDistortionFree) Hooks.SetDistortionFree(true);
    }
  } distortionFreeBack{hooks, distortionFreeOff};
  // A read that is refused or cancelled while the volume in memory is still
  // the one read before (the new file's header and sizes already taken)
  // gives that volume back its own description, captions and axis titles:
  // every cut, print and tool indexes the volume by the sizes and header,
  // which would otherwise be the refused file's. Disarmed once the volume
  // itself is replaced or written into.
  TRead3DDescription kept(error, actWindow);
  if (actWindow == 1) {
    s.ShiftSecondFile = false;
    s.SecondFileShiftTraces = 0;
    if (distortionFreeOff && hooks.SetDistortionFree) hooks.SetDistortionFree(false);
  }
  error = false;
  s.LoadReplacedByAdjust = false;
  if (inputDataFile.empty()) {
    platform::ShowError(kNoFileLoadedMessage);
    return;
  }
  s.Volume3DSizeX = 0;
  s.Volume3DSizeY = 0;
  const bool vave = dataFormat == 1;
  s.Volume3DFileFormat[actWindow] = vave ? 1 : 0;

  // Step 2: header.
  TVaveDov3uSource vaveSource;
  if (vave) {
    if (!ReadVaveDov3uDescription(inputDataFile, vaveSource, actWindow)) {
      platform::ShowError(kErrorDuringReadingMessage);
      error = true;
      return;
    }
  } else {
    const std::string parameterFile = ParameterFileNameOf(inputDataFile);
    Header.ParameterFileName = parameterFile;
    Header.FourthParameterFileName = parameterFile;
    ReadFileHeaderRecord(1, actWindow == 2 ? 1 : 0, 0);
    if (Header.HeaderReadFailed) {
      error = true;
      return;
    }
    if (Letter(Header.ProfileDirection) == 'Z')
      Header.ProfileDirection = Letter(Header.ProfileConstantDirection) == 'Y' ? "X" : "Y";
    else if (Letter(Header.ProfileConstantDirection) == 'Z')
      Header.ProfileConstantDirection = Letter(Header.ProfileDirection) == 'Y' ? "X" : "Y";
    // A file holding fewer whole records than its header's traces (cut short
    // in a copy or a transfer) is refused before anything is shown or
    // written: read up to its last whole record it would come in as a smaller
    // volume with a line of zeros, and half of it would pass the progress
    // test below.
    if (const std::int64_t record = TraceRecordLength(); record > 0) {
      platform::TBinaryFile probe(inputDataFile);
      if (probe.OpenRead(record)) {
        const std::int64_t whole = probe.SizeBytes() / record;
        probe.Close();
        if (whole < Header.TraceCount) {
          platform::ShowError(kNotCompletelyLoadedMessage);
          error = true;
          return;
        }
      }
      probe.IOResult();
    }
  }

  // Step 3: captions and progress.
  kept.TitlesTaken();
  if (hooks.CutCaptions) hooks.CutCaptions(Header.DataTypeName);
  s.Volume3DYAxisName = Header.YAxisName;
  s.Volume3DXAxisName = Header.XAxisName;
  if (hooks.Actualize3DAxisNames) hooks.Actualize3DAxisNames();
  Read3DMemo.Clear();
  Read3DMemo.Add("reading 3D-data");
  Read3DMemo.Add("0 % finished");
  s.Volume3DValueScale[actWindow] = 1;
  s.Volume3DValueOffset[actWindow] = 0;
  Read3DMemo.SetStrings(1, "reading min./max.values");

  // Step 4: measuring.
  platform::TBinaryFile file(inputDataFile);
  std::int64_t recordLength = 0;
  std::int32_t traceLimit = Header.TraceCount;
  if (vave) {
    s.Volume3DSizeX = vaveSource.Nx;
    s.Volume3DSizeY = vaveSource.Ny;
    if (!VaveDov3uStatistics(vaveSource, actWindow)) {
      platform::ShowError(kErrorDuringReadingMessage);
      error = true;
      return;
    }
  } else {
    if (Header.LineIncrement == 0) {
      Header.LineIncrement = Header.TraceIncrement;
      Header.OutputParameterFileName = Header.ParameterFileName;
      WriteFileHeaderRecord(false);
      platform::ShowWarning("attention - profile increment = 0 - was set to traceincrement");
    }
    recordLength = TraceRecordLength();
    if (!file.OpenRead(recordLength)) {
      file.IOResult();
      platform::ShowError(kErrorDuringReadingMessage);
      error = true;
      return;
    }
    std::int32_t shown = -1;
    const T3DLineCount lines = Count3DFileLines(file, recordLength, traceLimit, [&](std::int32_t j) {
      ShowProgress(10 * platform::Round32(0.1 * 50.0 * j / std::max(1, Header.TraceCount)), shown);
    });
    if (lines.Traces < traceLimit) {
      // A record that could not be read stops the count short of the header's.
      file.Close();
      file.IOResult();
      platform::ShowError(kNotCompletelyLoadedMessage);
      error = true;
      return;
    }
    s.Volume3DSizeX = lines.SizeX;
    s.Volume3DSizeY = lines.SizeY;
    if (!lines.EqualLines) s.Volume3DInRam[1] = false;
    if (traceLimit == 0) s.Volume3DSizeX = s.Volume3DSizeY = 0;
  }
  s.FileTraceIncrement = Header.TraceIncrement;
  s.FileLineIncrement = Header.LineIncrement;

  // Step 5: size control of a secondary read and of the part reads.
  const std::int32_t fileSamples = Header.SamplesPerTrace;
  if (noCheckScale && s.Max3DSubdivideChosen) {
    s.SubdivisionCount = s.Volume3DSizeX / kMax3DPointsPerAxis + 1;
    s.Volume3DSizeX /= s.SubdivisionCount;
  }
  if (actWindow == 2) {
    if (s.Max3DRescaleChosen)
      DecimateLargeDimensions();
    else if (s.Max3DSubdivideChosen && !noCheckScale)
      s.Volume3DSizeX /= std::max(1, s.SubdivisionCount);
    if (!MatchSecondFile(old, error)) return;
  } else if (s.Second3DFile && !SameAsRemembered(old)) {
    platform::ShowWarning(
        "second line will be deactivated because it does not have the same number of traces and samples in all "
        "directions");
    SwitchSecondViewOff();
  }
  error = false;

  // Step 6: memory and size limits of a primary read.
  if (actWindow == 1 && !noCheckScale) {
    s.DecimationX = s.DecimationY = s.DecimationZ = 1;
    s.SubdivisionCount = s.SubdivisionPart = 1;
    s.Max3DSubdivideChosen = s.Max3DRescaleChosen = false;
    const std::uint64_t need = Volume3DMemoryNeed(s.Volume3DSizeX, s.Volume3DSizeY, Header.SamplesPerTrace);
    Read3DMemo.Clear();
    Read3DMemo.Add("needed memory: " + std::to_string(need / 1024) + " kybte");
    if (Available3DMemory() < need) {
      platform::ShowError(MemoryMessage(need));
      error = true;
      return;
    }
    if (Header.SamplesPerTrace > kMax3DPointsPerAxis || s.Volume3DSizeX > kMax3DPointsPerAxis ||
        s.Volume3DSizeY > kMax3DPointsPerAxis) {
      const T3DSizeChoice choice = hooks.ChooseSize
                                       ? hooks.ChooseSize(Header.SamplesPerTrace, s.Volume3DSizeX, s.Volume3DSizeY)
                                       : T3DSizeChoice::Cancel;
      const bool onlyLines = Header.SamplesPerTrace <= kMax3DPointsPerAxis && s.Volume3DSizeY <= kMax3DPointsPerAxis;
      if (choice == T3DSizeChoice::Rescale) {
        s.Max3DRescaleChosen = true;
        DecimateLargeDimensions();
      } else if (choice == T3DSizeChoice::Subdivide && onlyLines) {
        s.Max3DSubdivideChosen = true;
        s.SubdivisionCount = s.Volume3DSizeX / kMax3DPointsPerAxis + 1;
        s.Volume3DSizeX /= s.SubdivisionCount;
        s.SubdivisionPart = 1;
        if (hooks.SubdivisionButtons) hooks.SubdivisionButtons(s.SubdivisionPart, s.SubdivisionCount);
      } else {
        error = true;
        return;
      }
    }
  }

  // Step 7: preparing the fill.
  if (!vave && !file.SeekBytes(0)) {
    file.IOResult();
    file.Close();
    platform::ShowError(kErrorDuringReadingMessage);
    error = true;
    return;
  }
  const bool alongX = TracesRunAlongX(Header.ProfileDirection, Header.ProfileConstantDirection);
  if (!s.OverlayLoadActive) {
    T3DSmallIntArray fresh;
    const std::int32_t n1 = alongX ? s.Volume3DSizeX : s.Volume3DSizeY;
    const std::int32_t n2 = alongX ? s.Volume3DSizeY : s.Volume3DSizeX;
    if (!fresh.Allocate(n1, n2, Header.SamplesPerTrace)) {
      platform::ShowError(MemoryMessage(Volume3DMemoryNeed(s.Volume3DSizeX, s.Volume3DSizeY, Header.SamplesPerTrace)));
      error = true;
      return;
    }
    data = std::move(fresh);
  }
  kept.Disarm();
  std::int32_t ix = 1, iy = 1;
  TraceIo.TraceHeader().EnsembleNumber = 0;
  if (s.Max3DSubdivideChosen)
    ProfileRange.ProfileStart +=
        (s.SubdivisionPart - 1.0) * s.Volume3DSizeX * static_cast<double>(Header.TraceIncrement);
  if (vave && !OpenVaveDov3uSamples(vaveSource)) {
    platform::ShowError(kErrorDuringReadingMessage);
    error = true;
    return;
  }
  Actualize3DAxisRanges();

  // Step 8: one pass over the traces.
  const std::int32_t volumeSamples = Header.SamplesPerTrace;
  const std::int32_t mode = s.Volume3DProcessingMode[actWindow];
  const bool maxRule = mode == 2 || Read3DOptions.OverlayUseAlwaysMaxValue;
  const std::int32_t lengthA = alongX ? data.N1() : data.N2(), lengthB = alongX ? data.N2() : data.N1();
  const std::int32_t maxA = std::min(s.Volume3DSizeX, lengthA), maxB = std::min(s.Volume3DSizeY, lengthB);
  const std::int32_t sampleLimit = std::min(volumeSamples, data.Ns());
  const std::int32_t traces = vave ? Header.TraceCount : traceLimit;
  float* samples = TraceIo.TraceSamples.data();
  static std::vector<float> envelope;
  bool clipped = false, small = true;
  std::int16_t remembered = 0;
  std::int32_t shown = -1;
  Header.SamplesPerTrace = fileSamples; // the records are read at the file's length
  // Record j (its ensemble number read) goes to this trace of the volume
  // (nullptr: outside it).
  const auto place = [&](std::int32_t j, std::int32_t ensemble) -> std::int16_t* {
    if (j > 1) {
      if (ensemble != remembered) {
        ix = 1;
        ++iy;
      } else {
        ++ix;
      }
    }
    remembered = static_cast<std::int16_t>(ensemble);
    std::int32_t a = (ix - 1) / s.DecimationX + 1 - (s.SubdivisionPart - 1) * s.Volume3DSizeX;
    const std::int32_t b = (iy - 1) / s.DecimationY + 1;
    if (actWindow == 2 && s.OverlayLoadActive && s.ShiftSecondFile && s.SecondFileShiftTraces != 0)
      a += s.SecondFileShiftTraces;
    return a >= 1 && a <= maxA && b >= 1 && b <= maxB ? (alongX ? data[a][b] : data[b][a]) : nullptr;
  };
  const auto showProgress = [&](std::int32_t j) {
    const std::int32_t n = platform::Round32(100.0 * j / std::max(1, Header.TraceCount));
    if (n % 10 == 0) ShowProgress(n, shown);
  };
  const bool plain = !vave && !s.OverlayLoadActive && s.DecimationX == 1 && s.DecimationY == 1 && s.DecimationZ == 1;
  const TRecordLayout layout = LayoutOfRecords();
  const bool wholeRecords =
      fileSamples >= 0 && fileSamples <= kMaxSamples &&
      static_cast<std::int64_t>(layout.SampleOffset + layout.SampleBytes * (static_cast<std::size_t>(fileSamples) + 1)) ==
          recordLength;
  if (plain && mode != 2 && wholeRecords) {
    TRecordBatches store(recordLength, layout, fileSamples, std::min(fileSamples, sampleLimit), mode == 1);
    std::int32_t j = 1;
    bool cutShort = false;
    while (j <= traces && !cutShort) {
      const std::int32_t want = std::min(store.RecordsPerBatch(), traces - j + 1);
      const std::int64_t got = file.ReadRecords(store.Buffer(), want);
      file.IOResult();
      cutShort = got < want;
      for (std::int64_t r = 0; r < got; ++r, ++j) {
        store.Keep(place(j, EnsembleOf(store.Record(r), layout)));
        showProgress(j);
      }
      store.Hand();
    }
    store.Finish(clipped, small);
    // The record globals hold the last record read, as a loop over the
    // records leaves them.
    if (j > 1 && file.SeekBytes((j - 2) * recordLength)) ReadTraceRecord(file, samples, fileSamples);
    TraceIo.TraceReadShort = cutShort;
  } else {
    if (!vave) file.UseBlockBuffer(std::max<std::int64_t>(recordLength, 1 << 20));
    // Without overlay and decimation every record has its own trace of the
    // volume: the records are stored in batches by the pool.
    std::optional<TDecodedBatches> batches;
    if (plain) batches.emplace(fileSamples, std::min(fileSamples, sampleLimit));
    for (std::int32_t j = 1; j <= traces; ++j) {
      if (vave) {
        if ((j - 1) % std::max(1, vaveSource.Nx) == 0) ++TraceIo.TraceHeader().EnsembleNumber;
        VaveDov3uNodeSamples(vaveSource, j, samples, actWindow);
      } else {
        if (batches) samples = batches->Next();
        ReadTraceRecord(file, samples, fileSamples);
        if (TraceIo.TraceReadShort) break;
      }
      if (mode == 1) {
        for (std::int32_t k = 1; k <= fileSamples; ++k) samples[k] = std::fabs(samples[k]);
      } else if (mode == 2) {
        const std::int32_t n = NextPowerOfTwo(fileSamples);
        if (n <= kMaxEnvelopeSamples) {
          envelope.assign(static_cast<std::size_t>(n) + 1, 0.0f);
          std::copy(samples + 1, samples + 1 + fileSamples, envelope.begin() + 1);
          bool failed = false;
          ComputeInstantaneousAttribute(std::span<float>(envelope), std::span<float>(envelope), n, failed,
                                        "envelope", Header.TimeIncrement * 1000);
          if (failed) error = true;
          for (std::int32_t k = 1; k <= fileSamples; ++k) {
            float v = envelope[static_cast<std::size_t>(k)];
            if (v > 32767 && v < 34000) v = 32767;
            samples[k] = v;
          }
        } else {
          error = true;
        }
      }
      std::int16_t* t = place(j, TraceIo.TraceHeader().EnsembleNumber);
      if (batches) {
        batches->Place(t);
      } else if (t && !s.OverlayLoadActive && s.DecimationZ == 1) {
        // The common case in one pass: clip, flags, round, store.
        const std::int32_t n = std::min(fileSamples, sampleLimit);
        StoreTraceAs16Bit(samples, n, fileSamples, t, clipped, small);
      } else {
        for (std::int32_t k = 1; k <= fileSamples; ++k) {
          const float m = std::fabs(samples[k]);
          if (m > 32767) {
            samples[k] = samples[k] < 0 ? -32767.0f : 32767.0f;
            clipped = true;
          }
          if (m > 10) small = false;
        }
        for (std::int32_t k = 1; t && k <= fileSamples; ++k) {
          const std::int32_t c = (k - 1) / s.DecimationZ + 1;
          if (c > sampleLimit) break;
          const auto v16 = static_cast<std::int16_t>(std::lrintf(samples[k]));
          if (!s.OverlayLoadActive) {
            t[c] = v16;
          } else if (maxRule) {
            if (std::abs(static_cast<std::int32_t>(v16)) > std::abs(static_cast<std::int32_t>(t[c]))) t[c] = v16;
          } else {
            t[c] = static_cast<std::int16_t>((static_cast<std::int32_t>(t[c]) + v16) / 2);
          }
        }
      }
      showProgress(j);
    }
    if (batches) batches->Finish(clipped, small);
  }
  Header.SamplesPerTrace = volumeSamples;
  file.Close();
  file.IOResult();

  // Step 9: square values.
  if (Read3DOptions.SquareAmplitudes) SquareVolume(data, clipped);

  // Step 10: warnings.
  if (clipped)
    platform::ShowWarning("warning - datavalues > 32767 found - clipping has been done - please decrase data values "
                          "using arithmetic function multiplication");
  else if (small)
    platform::ShowWarning("warning - all datavalues < 10 - data resolution in 3D is very small - please increase "
                          "data values using arithmetic function multiplication");

  // Step 11: completion.
  if (shown < 50) {
    platform::ShowError(kNotCompletelyLoadedMessage);
    error = true;
    return;
  }
  if (actWindow == 2) FilterSecondaryVolume(data);
  if (mode == 4 && hooks.Project3DReconstruct) hooks.Project3DReconstruct(actWindow);
  if (hooks.ResetCutRenderer) hooks.ResetCutRenderer();
  SetCubeRanges();
  if (actWindow == 2 && s.OverlayLoadActive) RestoreSavedStarts();
  if (hooks.Set3DView) hooks.Set3DView(actWindow);
  if (s.Volume3DSizeY >= 1 && s.Volume3DSizeX >= 1 && Header.SamplesPerTrace >= 1) {
    if (actWindow == 2 && !s.SlicesFromWorkVolume) {
      s.Second3DFile = true;
      if (hooks.ShowSecondView) hooks.ShowSecondView(true);
      if (hooks.Layout3DViewBoxes) hooks.Layout3DViewBoxes();
    } else if (!Read3DOptions.CubeMode && !view.CubeMode && hooks.Replot3DView) {
      hooks.Replot3DView();
    }
    if (actWindow == 2) RestoreSavedStarts();
    if (actWindow == 1) {
      s.Volume3DInRam[0] = true;
      if (hooks.Normalize3DCutReset) hooks.Normalize3DCutReset();
    }
  } else {
    platform::ShowError("error");
    error = true;
  }
}
