/*
 * Turns traces into time-frequency sections by cutting tapered windows out of each trace and
 * summing their amplitude spectra per frequency and window. MovingWindowSizesOf derives all sizes
 * from the input header, so it has to run before SetOutputHeader rewrites that global header for
 * the section. RunAveraged sums the whole trace range and writes one mean section; RunSplit clears
 * the sums for each trace and writes one file per trace. Both share TWindowSpectra for the sums
 * and WriteSections for the output, and a cancelled run still writes what it has summed.
 */
#include "processing/MovingWindowSpectrum.h"

#include "base/NumericRoutines.h"
#include "base/TextRoutines.h"
#include "datafile/FileHeader.h"
#include "datafile/ProfileUtilities.h"
#include "datafile/ProjectTree.h"
#include "datafile/TraceRecord.h"
#include "graphics/WindowRoutines.h"
#include "model/Settings.h"
#include "model/StepGlobals.h"
#include "platform/Dialogs.h"
#include "platform/Paths.h"
#include "platform/Rounding.h"
#include "processing/OutputNaming.h"
#include "processing/SectionWork.h"
#include "processing/SpectraFilters.h"
#include "processing/TwoDStepFrame.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <numbers>
#include <vector>

namespace {

// With four digits and a four-character extension a split file name then comes to at most 80
// characters.
constexpr std::size_t kMaxSplitBaseName = 72;

// Gives the unit that matches Df = 1000 / (N * h): 1000 over milliseconds is Hz, over nanoseconds
// MHz. The micro sign is accepted both as the single byte B5 and as its two-byte UTF-8 form.
std::string FrequencyUnitOfTime(const std::string& timeUnit) {
  const std::string two = timeUnit.substr(0, 2);
  if (two == "MS" || two == "ms") return "HZ";
  if (!two.empty() && (two[0] == '\xB5' || two == "us" || two == "\xC2\xB5")) return "KHZ";
  if (two == "ps") return "GHZ";
  return "MHZ";
}

struct TTraceRange {
  std::int32_t First = 1, Last = 0;
  std::int32_t Count() const { return std::max(Last - First + 1, 0); }
};

TTraceRange RangeOf(const TTwoDStepArgs& a) {
  TTraceRange r{1, Header.TraceCount};
  if (StepGlobals.StepOption8 != 0) {
    // Limits the range to the traces present: 50 to 200 in a file of 120 becomes 50 to 120. A
    // first trace beyond the end becomes the last trace, and a last trace below 1 leaves the range
    // empty.
    r.Last = std::min(a.Option4, Header.TraceCount);
    r.First = std::clamp(a.Option3, 1, std::max(r.Last, 1));
  }
  return r;
}

// The Hann window over offsets -H..H from the centre.
std::vector<double> TaperOf(const TMovingWindowSizes& z) {
  std::vector<double> t(static_cast<std::size_t>(2 * z.H + 1));
  for (std::int32_t o = -z.H; o <= z.H; ++o) {
    // For even L both shifts give the same weights, as they differ by 2H = L, a full period of the
    // squared sine. For odd L the sign decides which end gets the zero. With L = 8 the weight is 0
    // at -4 and 4, 0.5 at -2 and 2, and 1 at the centre.
    const double shifted = z.H <= 1024 ? o - z.H : o + z.H;
    const double s = std::sin(std::numbers::pi * shifted / z.L);
    t[static_cast<std::size_t>(o + z.H)] = s * s;
  }
  return t;
}

// The per-window spectra of one run: the running sums over traces.
class TWindowSpectra {
public:
  // Only a reference to the sizes is kept, so they must outlive this object. The buffers have N +
  // 1 elements because samples count from 1.
  TWindowSpectra(const TMovingWindowSizes& z)
      : z_(z), taper_(TaperOf(z)), buffer_(static_cast<std::size_t>(z.N) + 1, 0.0f),
        spectrum_(static_cast<std::size_t>(z.N) + 1, 0.0f) {}

  bool Allocate(bool& stop) {
    const std::size_t cells = static_cast<std::size_t>(z_.W) * static_cast<std::size_t>(z_.F);
    // Twice the size of a float per cell is the size of the doubles that the sums are held in.
    if (!ConfirmWorkMemory(2 * cells * sizeof(float), stop)) return false;
    return AllocateWork(sums_, cells, stop);
  }

  // Adds the spectra of trace x[1..ns].
  void AddTrace(const float* x, std::int32_t ns, float h) {
    for (std::int32_t c = z_.S1; c <= z_.S2; ++c) {
      // Window centres are the multiples of S between S1 and S2, not S1 plus multiples of S. With
      // S1 = 1 and S = 10 the centres are 10, 20 and so on, which the division below maps to w =
      // 1, 2 and so on.
      if (c % z_.S != 0) continue;
      // Clearing for each window leaves zeros in the padding and wherever the window reaches past
      // an end of the trace.
      std::fill(buffer_.begin(), buffer_.end(), 0.0f);
      // A window of 2H + 1 samples in a transform of N = 2H leaves its last
      // sample out; the taper is zero there.
      for (std::int32_t o = -z_.H; o <= z_.H && o + z_.H + 1 <= z_.N; ++o) {
        const std::int32_t i = c + o;
        if (i >= 1 && i <= ns)
          buffer_[static_cast<std::size_t>(o + z_.H + 1)] =
              static_cast<float>(x[i] * taper_[static_cast<std::size_t>(o + z_.H)]);
      }
      float df = 0;
      if (!AmplitudeSpectrum(buffer_, spectrum_, z_.N, df, h)) continue;
      const std::int32_t w = (c - z_.S1) / z_.S + 1;
      if (w < 1 || w > z_.W) continue;
      for (std::int32_t f = 1; f <= z_.F; ++f)
        Sum(f, w) += spectrum_[static_cast<std::size_t>(f)];
    }
  }
  void Scale(double factor) {
    for (double& v : sums_)
      v *= factor;
  }
  void Clear() { std::fill(sums_.begin(), sums_.end(), 0.0); }
  double& Sum(std::int32_t f, std::int32_t w) {
    // All windows of one frequency lie together, in the order WriteSections reads them. f and w
    // count from 1: f = 2, w = 3 with W = 10 is element 12.
    return sums_[static_cast<std::size_t>(f - 1) * static_cast<std::size_t>(z_.W) +
                 static_cast<std::size_t>(w - 1)];
  }

private:
  const TMovingWindowSizes& z_;
  std::vector<double> taper_;
  std::vector<float> buffer_, spectrum_;
  std::vector<double> sums_;
};

void SetOutputHeader(const TMovingWindowSizes& z, float h) {
  // The axes change roles: each trace is a frequency, from 0 in steps of Df, and each sample a
  // window. With h = 0.5, S = 4 and S1 = 21 the sample step becomes 2 and the start time 10.
  Header.TraceCount = z.F;
  Header.SamplesPerTrace = z.W;
  Header.TraceIncrement = z.Df;
  Header.TimeIncrement = static_cast<float>(z.S) * h;
  Header.StartTime = (z.S1 - 1) * static_cast<double>(h);
  SetProfileCoordinateRange(0, (z.F - 1) * static_cast<double>(z.Df));
  Header.DistanceDimension = FrequencyUnitOfTime(Header.TimeDimension);
  SetFrequencyAxisName(true);
}

// The F output traces from the sums, each with the header of the last
// input trace read.
void WriteSections(TWindowSpectra& spectra, const TMovingWindowSizes& z, const TTraceHeaderRecord& last,
                   TTwoDStepFiles& files, bool& stop) {
  // The cancel flag is set aside so that a cancelled run still writes its section; during the loop
  // stop reports write failures only. At the end either cause leaves it set.
  const bool cancelled = stop;
  stop = false;
  TSampleArray out{};
  for (std::int32_t f = 1; f <= z.F && !stop; ++f) {
    for (std::int32_t w = 1; w <= z.W; ++w)
      out[static_cast<std::size_t>(w)] = static_cast<float>(spectra.Sum(f, w));
    TTraceHeaderRecord h = last;
    h.TraceNumber = f;
    h.SampleCount = z.W;
    h.TimeDelay = static_cast<float>(Header.StartTime);
    TraceIo.TraceHeader() = h;
    WriteStepOutputTrace(files, out.data(), stop);
  }
  stop = stop || cancelled;
}

bool ReadRangeTrace(TTwoDStepFiles& files, std::int32_t t, bool& stop) {
  if (ReadStepInputTrace(files, t)) return true;
  TraceReadCutShort(Header.DataFileNames[1], t);
  stop = true;
  return false;
}

void RangeTick(TTwoDStepArgs& a, std::int32_t done, std::int32_t count) {
  // The memo line changes on every second trace only, the progress bar on each. Messages are
  // handled here, so the callers' loops test stop afterwards.
  if (done % 2 == 0)
    a.Memo.ReplaceLastLine("processing trace no: " + std::to_string(done) + " of " + std::to_string(count) +
                           " traces");
  ProcessingStatus.ProgressBar1.StepIt();
  ProcessingStatus.ProcessMessages();
}

void RunAveraged(TTwoDStepArgs& a, const TMovingWindowSizes& z, const TTraceRange& r, float h) {
  bool& stop = a.Cancel;
  if (RefuseOutputOverInput(stop)) return;
  TWindowSpectra spectra(z);
  if (!spectra.Allocate(stop)) return;
  // The sample count and h describe the input and are fixed before SetOutputHeader replaces the
  // header values; AddTrace needs them for every trace.
  const std::int32_t inputSamples = InputSampleCount();
  SetOutputHeader(z, h);
  SetOutputDriveNumber();
  TTwoDStepFiles files;
  if (!OpenStepFiles(files, stop)) return;
  std::int32_t done = 0;
  TTraceHeaderRecord last{};
  for (std::int32_t t = r.First; t <= r.Last; ++t) {
    if (!ReadRangeTrace(files, t, stop)) break;
    last = TraceIo.TraceHeader();
    spectra.AddTrace(TraceIo.TraceSamples.data(), inputSamples, h);
    RangeTick(a, ++done, r.Count());
    if (stop) break;
  }
  // Divides by the traces actually added, not by the range: a run stopped after 30 of 100 traces
  // gives the mean of 30. With no trace read the sums are set to zero.
  spectra.Scale(done > 0 ? 1.0 / done : 0.0);
  WriteSections(spectra, z, last, files, stop);
  RecordAppliedStep(a);
  CommitStepOutput(files);
}

std::string SplitFileName(const std::string& base, std::int32_t trace, const char* extension) {
  char digits[16];
  // Pads to four digits, so base "line" and trace 7 give line0007 plus the extension; larger
  // numbers simply take more digits.
  std::snprintf(digits, sizeof digits, "%04d", trace);
  return platform::JoinPath(ProjectSubdirectory(Settings.ProjectDirectory, "PROCDATA"),
                            base + digits + extension);
}

void NameSplitOutput(const std::string& base, std::int32_t trace) {
  TraceIo.OutputDataFileName = SplitFileName(base, trace, ".00t");
  Header.OutputParameterFileName = SplitFileName(base, trace, ".00r");
}

// Asks for the base name of the split files; empty when cancelled.
bool AskSplitBaseName(std::string& base) {
  if (!InputQueryAnsi("file name", "enter the filename for the file splitting", base)) return false;
  // A typed name names files in PROCDATA only.
  base = platform::SafeFileNameComponent(base);
  // A name with nothing left after the clean-up counts as cancelled.
  if (base.empty()) return false;
  if (base.size() > kMaxSplitBaseName) {
    base.resize(kMaxSplitBaseName);
    platform::ShowInformation("entered filename too long - filename has been shortened to " + base);
  }
  return true;
}

// One file per trace; each gets the input's history and the step once.
void RunSplit(TTwoDStepArgs& a, const TMovingWindowSizes& z, const TTraceRange& r, float h) {
  bool& stop = a.Cancel;
  std::string base;
  if (!AskSplitBaseName(base)) return;
  // The output name has to be set before the check below, which compares it with the input.
  NameSplitOutput(base, r.First);
  if (RefuseOutputOverInput(stop,
                            "inputfile name = output file name - please change filename for filesplitting"))
    return;
  TWindowSpectra spectra(z);
  if (!spectra.Allocate(stop)) return;
  const std::int32_t inputSamples = InputSampleCount();
  // Kept because RecordAppliedStep adds to the header's flow. Putting it back before each file
  // stops the steps of earlier files from piling up in later ones.
  const TProcessingFlow history = Header.ProcessingFlow;
  SetOutputHeader(z, h);
  SetOutputDriveNumber();
  std::int32_t done = 0;
  for (std::int32_t t = r.First; t <= r.Last; ++t) {
    NameSplitOutput(base, t);
    TTwoDStepFiles files;
    if (!OpenStepFiles(files, stop)) return;
    // The sums are reused for each file and would otherwise still hold the previous trace. With
    // one trace per file no scaling is needed.
    spectra.Clear();
    const bool read = ReadRangeTrace(files, t, stop);
    if (read) spectra.AddTrace(TraceIo.TraceSamples.data(), inputSamples, h);
    const TTraceHeaderRecord last = TraceIo.TraceHeader();
    if (read) RangeTick(a, ++done, r.Count());
    WriteSections(spectra, z, last, files, stop);
    Header.ProcessingFlow = history;
    RecordAppliedStep(a);
    CommitStepOutput(files);
    // The next file opened in this loop again needs the number of frequencies as its trace count.
    Header.TraceCount = z.F;
    if (stop) break;
  }
}

} // namespace

TMovingWindowSizes MovingWindowSizesOf(const TTwoDStepArgs& a) {
  TMovingWindowSizes z;
  const double h = Header.TimeIncrement;
  const std::int32_t ns = InputSampleCount();
  // The window length is given in time and converted to samples, at least 2 and at most twice the
  // trace length. The second limit below is needed because an empty trace makes 2 * ns zero.
  z.L = std::min({std::max(platform::Round32(a.FilterValue1 / h), 2), 2 * ns, kMaxSamples});
  z.L = std::max(z.L, 2);
  z.H = z.L / 2;
  // The step is given in samples, unlike the window length and the start and end, which are times.
  z.S = std::max(platform::Round32(a.FilterValue2), 1);
  z.S1 = std::max(platform::Round32(a.FilterValue3 / h), 1);
  z.S2 = std::clamp(platform::Round32(a.FilterValue4 / h), 1, std::max(ns, 1));
  const std::int64_t padding = a.Option1 < 2 ? 1 : NextPowerOfTwo(a.Option1);
  // Worked out in 64 bits and capped at 2^30 so that the cast cannot overflow; the caller then
  // refuses lengths that are too large. L = 100 with option 1 = 3 gives 4 * 128 = 512, hence 256
  // frequencies, and with h = 0.5 a Df of about 3.9.
  z.N = static_cast<std::int32_t>(std::min<std::int64_t>(padding * NextPowerOfTwo(z.L), 1 << 30));
  z.F = z.N / 2;
  // S1 = 10, S2 = 100 and S = 10 give 91 / 10 + 1 = 10 windows. The absolute value keeps W at 1 or
  // more when S1 lies beyond S2.
  z.W = std::abs(z.S2 + 1 - z.S1) / z.S + 1;
  z.Df = z.N * h > 0 ? static_cast<float>(1000.0 / (z.N * h)) : 0.0f;
  return z;
}

void MovingWindowSpectrum(TTwoDStepArgs& a) {
  // Without a positive time increment the step ends silently, before the sizes are divided by it.
  if (!(Header.TimeIncrement > 0)) return;
  const TMovingWindowSizes z = MovingWindowSizesOf(a);
  // The transform buffer holds at most 65536 values.
  if (z.N > kMaxTransformLength) {
    platform::ShowError("max. number of samples " + std::to_string(kMaxTransformLength) + " reached");
    a.Cancel = true;
    return;
  }
  const TTraceRange range = RangeOf(a);
  const float h = Header.TimeIncrement;
  if (a.Option2 == 1)
    RunSplit(a, z, range, h);
  else
    RunAveraged(a, z, range, h);
}

void AddMovingWindowSpectrumRoutines(TTwoDRoutineTable& table) {
  table.Routines["MovingWindowSpectrum"] = MovingWindowSpectrum;
}
