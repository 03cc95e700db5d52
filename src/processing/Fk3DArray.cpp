/*
 * Reads a box of a 3D data file into one complex work array and transforms it between time, x, y
 * and frequency, kx, ky. ReadVolumeIntoFkArray3D checks the box, pads it to powers of two, asks
 * about memory, creates the array, copies and tapers the traces and ends with the forward
 * transform. Both transform directions share three passes, one for each axis, which copy a line at
 * a time into one static buffer, run the FFT there and write the result back. The array, the
 * window bounds and the taper lengths live in the global Fk3D, so one volume is held at a time.
 * The inverse works on whatever the array then holds, provided the sizes passed in match it.
 */
#include "processing/Fk3DArray.h"

#include "base/NumericRoutines.h"
#include "base/Transforms.h"
#include "datafile/FileHeader.h"
#include "datafile/ProfileUtilities.h"
#include "datafile/TraceRecord.h"
#include "model/HeaderState.h"
#include "platform/BinaryFile.h"
#include "platform/Dialogs.h"
#include "platform/SystemMemory.h"
#include "processing/FkWorkArray.h"

#include <algorithm>
#include <cmath>
#include <new>
#include <string>

// The old volume is released first, so that its memory is free before the new one is requested.
// Index 0 of each axis is allocated too: sizes 4, 4, 2 take 5 * 5 * 5 = 125 floats.
bool TFk3DArray::Create(std::int32_t n1, std::int32_t n2, std::int32_t n3) {
  Release();
  if (n1 < 1 || n2 < 1 || n3 < 1) return false;
  const std::size_t count = (static_cast<std::size_t>(n1) + 1) * (static_cast<std::size_t>(n2) + 1) *
                            (2 * static_cast<std::size_t>(n3) + 1);
  try {
    // Allocating into a local vector leaves the members in their released state when memory runs
    // out; the sizes are set only after the swap.
    std::vector<float> values(count, 0.0f);
    values_.swap(values);
  } catch (const std::bad_alloc&) {
    return false;
  }
  n1_ = n1;
  n2_ = n2;
  n3_ = n3;
  return true;
}

void TFk3DArray::Release() {
  // Swapping with a fresh one-element vector gives the memory back, which clear() would not do.
  std::vector<float>(1).swap(values_);
  n1_ = n2_ = n3_ = 0;
}

bool ConfirmFkArrayMemory(std::uint64_t kilobytes) {
  const std::uint64_t physical = FkMemoryHooks.PhysicalMemoryBytes ? FkMemoryHooks.PhysicalMemoryBytes()
                                                                   : platform::PhysicalMemoryBytes();
  // A physical size of 0 counts as unknown and passes without a question. With 16777216 kybte of
  // memory the limit is 13421773 kybte.
  if (physical == 0 || static_cast<double>(kilobytes) <= std::round(physical * 0.8 / 1024)) return true;
  const std::string text = "needed memory of " + std::to_string(kilobytes) +
                           " kybte exceeds 80 % of physical memory - do you want to proceed nevertheless?";
  return platform::Dialogs::MessageDlg(text, platform::TMsgDlgType::Confirmation, platform::mbYesNo) ==
         platform::mrYes;
}

namespace {

constexpr std::int32_t kReportInterval = 50;
constexpr double kPi = 3.14159265358979323846;

// The one line buffer of all passes, 1-based like the array: element k has its real part at 2k-1
// and its imaginary part at 2k. Because it is static, two transforms must not run at the same
// time.
std::vector<float>& Line() {
  static std::vector<float> v(2 * static_cast<std::size_t>(kMaxFkPaddedCount) + 2);
  return v;
}

void StartProgress(std::int32_t n1, std::int32_t n2, std::int32_t n3) {
  TStatusProgressBar& bar = ProcessingStatus.ProgressBar1;
  bar.SetMax(n1 + n2 + n3);
  bar.SetPosition(0);
  bar.SetStep(kReportInterval);
}

// Stop is read after ProcessMessages because a handler running there may set it through the
// reference.
bool Report(TStatusMemo& memo, bool clearMemo, const std::string& text, bool& stop) {
  if (clearMemo) {
    memo.Clear();
    memo.Add(text);
  } else {
    memo.RewriteCounterLine(ProcessingStatus.StatusMemoLine, text);
  }
  ProcessingStatus.ProgressBar1.StepIt();
  ProcessingStatus.ProcessMessages();
  return stop;
}

bool IsPowerOfTwo(std::int32_t n) { return n >= 1 && (n & (n - 1)) == 0; }

// Guards the passes: the FFT needs powers of two, the line buffer ends at kMaxFkPaddedCount, and
// the index arithmetic relies on the array's own sizes. A released array has sizes 0 and is
// refused.
bool FitsLayout(const TFk3DArray& a, std::int32_t n1, std::int32_t n2, std::int32_t n3) {
  const auto fits = [](std::int32_t n) { return IsPowerOfTwo(n) && n <= kMaxFkPaddedCount; };
  return fits(n1) && fits(n2) && fits(n3) && a.N1() == n1 && a.N2() == n2 && a.N3() == n3;
}

// Which element a pass leaves out: the Nyquist one (signed index n/2), the
// zero frequency, or none.
enum class TDrop { None, Nyquist, Zero };

// Transforms the n complex values that get(k) and set(k, re, im) reach
// (k = 1..n); the largest magnitude comes back.
template <typename Get, typename Set>
float TransformLine(std::int32_t n, std::int32_t sign, TDrop drop, Get get, Set set) {
  std::vector<float>& v = Line();
  for (std::int32_t k = 1; k <= n; ++k) {
    v[2 * static_cast<std::size_t>(k) - 1] = get(k, 0);
    v[2 * static_cast<std::size_t>(k)] = get(k, 1);
  }
  // A single point is its own transform, so the FFT is skipped for n = 1.
  if (n > 1) ComplexFFT(v, n, sign);
  // Signed index n/2 is element k = n/2 + 1, hence floats n+1 and n+2; for n = 8 that is k = 5,
  // floats 9 and 10. With n = 1 the only element is the zero one, so nothing is dropped.
  if (drop == TDrop::Nyquist && n > 1)
    v[static_cast<std::size_t>(n) + 1] = v[static_cast<std::size_t>(n) + 2] = 0;
  if (drop == TDrop::Zero) v[1] = v[2] = 0;
  // Scaling both directions by 1/sqrt(n) gives 1/n over a round trip, so forward and inverse need
  // no further factor. The largest magnitude is taken after the drop and the scaling.
  const float scale = 1.0f / std::sqrt(static_cast<float>(n));
  float largest = 0;
  for (std::int32_t k = 1; k <= n; ++k) {
    const float re = v[2 * static_cast<std::size_t>(k) - 1] * scale;
    const float im = v[2 * static_cast<std::size_t>(k)] * scale;
    set(k, re, im);
    largest = std::max(largest, std::sqrt(re * re + im * im));
  }
  return largest;
}

std::string Of(std::int32_t i, std::int32_t n, const char* unit) {
  return std::to_string(i) + " of " + std::to_string(n) + unit;
}

// Along the third axis for every (i1, i2).
void PassThird(TFk3DArray& a, std::int32_t sign, TDrop drop, TStatusMemo& memo, bool clear, const char* text,
               bool& stop) {
  for (std::int32_t i1 = 1; i1 <= a.N1(); ++i1) {
    for (std::int32_t i2 = 1; i2 <= a.N2(); ++i2)
      TransformLine(
          a.N3(), sign, drop, [&](std::int32_t k, int p) { return a(i1, i2, 2 * k - 1 + p); },
          [&](std::int32_t k, float re, float im) {
            a(i1, i2, 2 * k - 1) = re;
            a(i1, i2, 2 * k) = im;
          });
    // Stop is looked at only at each 50th outer step. Leaving here keeps the array partly
    // transformed, so its content is no usable volume or spectrum.
    if (i1 % kReportInterval == 0 && Report(memo, clear, text + Of(i1, a.N1(), " points"), stop)) return;
  }
}

void PassSecond(TFk3DArray& a, std::int32_t sign, TDrop drop, TStatusMemo& memo, bool clear, const char* text,
                const char* unit, bool& stop) {
  for (std::int32_t i1 = 1; i1 <= a.N1(); ++i1) {
    for (std::int32_t i3 = 1; i3 <= a.N3(); ++i3)
      TransformLine(
          a.N2(), sign, drop, [&](std::int32_t k, int p) { return a(i1, k, 2 * i3 - 1 + p); },
          [&](std::int32_t k, float re, float im) {
            a(i1, k, 2 * i3 - 1) = re;
            a(i1, k, 2 * i3) = im;
          });
    if (i1 % kReportInterval == 0 && Report(memo, clear, text + Of(i1, a.N1(), unit), stop)) return;
  }
}

float PassFirst(TFk3DArray& a, std::int32_t sign, TDrop drop, TStatusMemo& memo, bool clear, const char* text,
                bool& stop) {
  // Only this pass returns a maximum: it runs last in the forward transform, where its magnitudes
  // are those of the finished spectrum. After a stop the value covers only the lines done so far.
  float largest = 0;
  for (std::int32_t i2 = 1; i2 <= a.N2(); ++i2) {
    for (std::int32_t i3 = 1; i3 <= a.N3(); ++i3)
      largest = std::max(largest, TransformLine(
                                      a.N1(), sign, drop,
                                      [&](std::int32_t k, int p) { return a(k, i2, 2 * i3 - 1 + p); },
                                      [&](std::int32_t k, float re, float im) {
                                        a(k, i2, 2 * i3 - 1) = re;
                                        a(k, i2, 2 * i3) = im;
                                      }));
    if (i2 % kReportInterval == 0 && Report(memo, clear, text + Of(i2, a.N2(), " points"), stop)) break;
  }
  return largest;
}

// ---- the volume reader

float DistanceInThousandths(float d) {
  // Metres and feet become thousandths of themselves, centimetres become millimetres, and inches
  // become thousandths of a foot, so 12 inches give 1000. Other units pass unchanged.
  const std::string& unit = Header.DistanceDimension;
  if (unit == "METER" || unit == "FOOT") return d * 1000.0f;
  if (unit == "CM") return d * 10.0f;
  if (unit == "INCH") return d * 1000.0f / 12.0f;
  return d;
}

// An empty message sets the flag without a dialog, as when the user has just declined the memory
// question.
bool Fail(bool& failed, const std::string& message) {
  if (!message.empty()) platform::ShowErrorOk(message);
  failed = true;
  return false;
}

// A cosine ramp from 0 at k = 0 to 1 at k = length; for length 10, k = 1 gives about 0.024 and k =
// 5 gives 0.5.
float Ramp(std::int32_t k, std::int32_t length) {
  return static_cast<float>(0.5 - 0.5 * std::cos(kPi * k / length));
}

// The first applicable ramp of the sample, x and y edges.
float EdgeWeight(std::int32_t l, std::int32_t x, std::int32_t y, std::int32_t nt, std::int32_t nx,
                 std::int32_t ny) {
  const TFk3DGlobals& g = Fk3D;
  // The first match returns, so a corner element gets one ramp and not a product, with samples
  // before x and x before y. The far edges count down to 0 at the last index, while the near edges
  // start at k = 1, just above 0.
  const std::int32_t ts = g.TaperSamples, tx = g.TaperX, ty = g.TaperY;
  if (ts > 0 && l <= ts) return Ramp(l, ts);
  if (ts > 0 && nt - l <= ts) return Ramp(nt - l, ts);
  if (tx > 0 && x <= tx) return Ramp(x, tx);
  if (tx > 0 && nx - x <= tx) return Ramp(nx - x, tx);
  if (ty > 0 && y <= ty) return Ramp(y, ty);
  if (ty > 0 && ny - y <= ty) return Ramp(ny - y, ty);
  return 1.0f;
}

void TaperVolume(TFk3DArray& a, std::int32_t nt, std::int32_t nx, std::int32_t ny) {
  TFk3DGlobals& g = Fk3D;
  // Keeps each ramp to about a tenth of its axis: length 10 on 64 samples becomes 6 since 64 / 10
  // < 10, while on 128 it stays 10. An axis shorter than 10 gets 0, which turns that ramp off.
  const auto lower = [](std::int32_t& t, std::int32_t count) {
    if (t > 0 && count / t < 10) t = count / 10;
  };
  lower(g.TaperSamples, nt);
  lower(g.TaperX, nx);
  lower(g.TaperY, ny);
  // Only the real elements are weighted; before the transform the imaginary ones are still 0.
  for (std::int32_t l = 1; l <= nt; ++l)
    for (std::int32_t x = 1; x <= nx; ++x)
      for (std::int32_t y = 1; y <= ny; ++y)
        a(l, x, 2 * y - 1) *= EdgeWeight(l, x, y, nt, nx, ny);
}

// Copies the traces inside the padded box; lines follow the ensemble
// numbers. False when the file ended early.
bool ReadVolumeTraces(platform::TBinaryFile& file, TFk3DArray& a, std::int32_t lastSample,
                      TStatusMemo& memo) {
  const TFk3DGlobals& g = Fk3D;
  const std::int32_t samples = Header.SamplesPerTrace;
  float* trace = TraceIo.TraceSamples.data();
  // Positions come from counting, not from stored coordinates. Ensemble numbers 7, 7, 7, 9, 9 give
  // (1,1), (2,1), (3,1), (1,2), (2,2): a gap in the numbers makes no empty line, but the traces of
  // a line must be adjacent in the file.
  std::int32_t x = 0, y = 1;
  std::int64_t ensemble = 0;
  for (std::int32_t i = 1; i <= Header.TraceCount; ++i) {
    if (i % kReportInterval == 0)
      memo.RewriteCounterLine(ProcessingStatus.StatusMemoLine,
                              "read trace no: " + Of(i, Header.TraceCount, " traces"));
    ReadTraceRecord(file, trace, samples);
    if (TraceReadCutShort(Header.DataFileNames[1], i)) return false;
    const std::int64_t number = TraceIo.TraceHeader().EnsembleNumber;
    // The first trace is tested by its index, since its number need not equal the initial 0.
    if (i == 1 || number == ensemble) {
      ++x;
    } else {
      x = 1;
      ++y;
    }
    ensemble = number;
    // Traces outside the window are still read, because the count of x and y depends on them.
    if (x < g.FkWindowFirstX || x > g.FkWindowLastX || y < g.FkWindowFirstY || y > g.FkWindowLastY) continue;
    for (std::int32_t l = g.FkWindowFirstSample; l <= std::min(lastSample, samples); ++l) {
      float s = trace[l];
      // Limits outliers to +-32760 before they can spread over the whole spectrum.
      if (std::fabs(s) >= 32760) s = s > 0 ? 32760.0f : -32760.0f;
      a(l - g.FkWindowFirstSample + 1, x - g.FkWindowFirstX + 1, 2 * (y - g.FkWindowFirstY + 1) - 1) = s;
    }
  }
  return true;
}

} // namespace

void ReadVolumeIntoFkArray3D(std::int32_t FirstSample, std::int32_t LastSample, std::int32_t FirstX,
                             std::int32_t LastX, std::int32_t FirstY, std::int32_t LastY, std::int32_t,
                             float& MaxAmplitude, float& FrequencyIncrement, float& XWavenumberIncrement,
                             float& YWavenumberIncrement, float& TimeIncrementOut,
                             std::int32_t& PaddedSamples, std::int32_t& PaddedX, std::int32_t& PaddedY,
                             bool& Failed, TStatusMemo& Memo, bool Taper, std::int32_t ReadMode) {
  Failed = false;
  TimeIncrementOut = Header.TimeIncrement;
  float dx = DistanceInThousandths(Header.TraceIncrement);
  float dy = DistanceInThousandths(Header.LineIncrement);
  // Turns the thousandths back into whole units, to match the factor L = 1 below. A start time
  // other than 0 ends the call without a message and with both output names cleared.
  if (ReadMode == kFkReadMigrationUnits) {
    dx *= 0.001f;
    dy *= 0.001f;
    if (Header.StartTime != 0) {
      TraceIo.OutputDataFileName.clear();
      Header.OutputParameterFileName.clear();
      Fail(Failed, "");
      return;
    }
  }
  HeaderState.SavedSamples = Header.SamplesPerTrace;
  HeaderState.SavedTraces = Header.TraceCount;
  FirstX = std::max(FirstX, 1);
  FirstY = std::max(FirstY, 1);
  FirstSample = std::max(FirstSample, 1);
  // Tested after the lower bounds were raised to 1; each axis needs at least two elements.
  if (!(FirstSample < LastSample && FirstX < LastX && FirstY < LastY)) {
    Fail(Failed, "no valid data window for the 3D fk transform");
    return;
  }
  TFk3DGlobals& g = Fk3D;
  const std::int32_t nt = NextPowerOfTwo(LastSample - FirstSample + 1);
  const std::int32_t nx = NextPowerOfTwo(LastX - FirstX + 1);
  const std::int32_t ny = NextPowerOfTwo(LastY - FirstY + 1);
  g.FkWindowFirstX = FirstX;
  g.FkWindowFirstY = FirstY;
  g.FkWindowFirstSample = FirstSample;
  // The window ends include the padding: samples 101 to 700 are 600 values, padded to 1024, so the
  // last sample becomes 1124. ReadVolumeTraces therefore fills the padding with file data where
  // there is some.
  g.FkWindowLastX = FirstX + nx - 1;
  g.FkWindowLastY = FirstY + ny - 1;
  g.FkWindowLastSample = FirstSample + nt - 1;
  PaddedSamples = nt;
  PaddedX = nx;
  PaddedY = ny;
  // L cancels the thousandths of the distances: 64 traces at 25 m give 1000 / (64 * 25000) =
  // 0.000625 per metre, and in migration units 1 / (64 * 25) gives the same. Only the frequency
  // increment differs between the modes, by 1000.
  const float L = ReadMode == kFkReadMigrationUnits ? 1.0f : 1000.0f;
  const float dt = TimeIncrementOut;
  // Written as negations so that a NaN increment is refused as well.
  if (!(dt > 0) || !(dx > 0) || !(dy > 0)) {
    Fail(Failed, "time, trace or line increment <= 0");
    return;
  }
  FrequencyIncrement = L / (dt * nt);
  XWavenumberIncrement = L / (nx * dx);
  YWavenumberIncrement = L / (ny * dy);
  // Must come before the array is created and transformed, since the line buffer holds no more
  // than kMaxFkPaddedCount pairs.
  for (const auto& [n, what] : {std::pair{nt, "samples"}, std::pair{nx, "traces"}, std::pair{ny, "lines"}})
    if (n > kMaxFkPaddedCount) {
      Fail(Failed, "max. number of " + std::to_string(kFkCountInMessages) + " " + what + " exceeded");
      return;
    }
  const std::int32_t lastSample = std::min(FirstSample + nt - 1, kMaxFkSample);

  const std::string& input = Header.DataFileNames[1];
  platform::TBinaryFile file(input);
  if (Header.SamplesPerTrace > kMaxSamples || !file.OpenRead(TraceRecordLength())) {
    file.IOResult();
    Fail(Failed, "error during assigning inputfile " + input);
    return;
  }
  // A complex pair takes 8 bytes, so elements / 128 are kilobytes. For 1024, 64, 64 this is 1025 *
  // 65 / 128 = 520, times 65 = 33800. The 64-bit factors keep the products from overflowing.
  const std::uint64_t kilobytes =
      static_cast<std::uint64_t>((static_cast<std::int64_t>(nt) + 1) * (nx + 1) / 128) *
      static_cast<std::uint64_t>(ny + 1);
  Memo.Add("needed memory: " + std::to_string(kilobytes) + " kybte");
  ++ProcessingStatus.StatusMemoLine;
  // Asked before Create, which would discard the volume still held.
  if (!ConfirmFkArrayMemory(kilobytes)) {
    file.Close();
    Fail(Failed, "");
    return;
  }
  Memo.RewriteCounterLine(ProcessingStatus.StatusMemoLine, "array will be created - please wait ");
  TFk3DArray& a = g.FK3DArray;
  if (!a.Create(nt, nx, ny)) {
    file.Close();
    Fail(Failed, "out of memory");
    return;
  }
  const bool complete = ReadVolumeTraces(file, a, lastSample, Memo);
  file.Close();
  file.IOResult();
  // A partly filled volume is not kept: the array is released before the failure is returned.
  if (!complete) {
    a.Release();
    Fail(Failed, "");
    return;
  }
  if (Taper) TaperVolume(a, nt, nx, ny);
  // Failed serves as the transform's stop flag, so a stop during the passes reaches the caller as
  // a failed read.
  TransformFkArray3DForward(MaxAmplitude, PaddedSamples, PaddedX, PaddedY, Memo, Failed, false);
}

namespace {

void Forward3D(float& MaxAmplitude, std::int32_t& N1, std::int32_t& N2, std::int32_t& N3, TStatusMemo& Memo,
               bool& Stop, bool ClearMemo, bool whole) {
  Stop = false;
  MaxAmplitude = 0;
  TFk3DArray& a = Fk3D.FK3DArray;
  // Sizes that do not match the array are reported only through Stop, with no message.
  if (!FitsLayout(a, N1, N2, N3)) {
    Stop = true;
    return;
  }
  StartProgress(N1, N2, N3);
  // The filter variant drops the Nyquist element, whose index n/2 stands for both signs of the
  // wavenumber, and later the zero frequency at every kx and ky. With whole set nothing is lost,
  // so the inverse restores the data up to rounding.
  PassThird(a, +1, whole ? TDrop::None : TDrop::Nyquist, Memo, ClearMemo, "transform into ky-range - no: ", Stop);
  if (Stop) return;
  PassSecond(a, +1, whole ? TDrop::None : TDrop::Nyquist, Memo, ClearMemo, "transform into kx-range - no: ",
             " points", Stop);
  if (Stop) return;
  MaxAmplitude = PassFirst(a, +1, whole ? TDrop::None : TDrop::Zero, Memo, ClearMemo,
                           "transform into frequency range - no: ", Stop);
}

} // namespace

void TransformFkArray3DForward(float& MaxAmplitude, std::int32_t& N1, std::int32_t& N2, std::int32_t& N3,
                               TStatusMemo& Memo, bool& Stop, bool ClearMemo) {
  Forward3D(MaxAmplitude, N1, N2, N3, Memo, Stop, ClearMemo, false);
}

void TransformFkArray3DForwardWhole(float& MaxAmplitude, std::int32_t& N1, std::int32_t& N2, std::int32_t& N3,
                                    TStatusMemo& Memo, bool& Stop, bool ClearMemo) {
  Forward3D(MaxAmplitude, N1, N2, N3, Memo, Stop, ClearMemo, true);
}

void TransformFkArray3DInverse(float& MaxAmplitude, std::int32_t& N1, std::int32_t& N2, std::int32_t& N3,
                               TStatusMemo& Memo, bool& Stop, bool ClearMemo) {
  // Undoes the forward passes in reverse order with the opposite sign. The maximum of PassFirst is
  // ignored here, so MaxAmplitude comes back as 0.
  Stop = false;
  MaxAmplitude = 0;
  TFk3DArray& a = Fk3D.FK3DArray;
  if (!FitsLayout(a, N1, N2, N3)) {
    Stop = true;
    return;
  }
  StartProgress(N1, N2, N3);
  PassFirst(a, -1, TDrop::None, Memo, ClearMemo, "transform into time range - no: ", Stop);
  if (Stop) return;
  PassSecond(a, -1, TDrop::None, Memo, ClearMemo, "transform into x range - no: ", " data points", Stop);
  if (Stop) return;
  PassThird(a, -1, TDrop::None, Memo, ClearMemo, "transform into x range - no: ", Stop);
}
