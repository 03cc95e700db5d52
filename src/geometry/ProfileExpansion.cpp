/*
 * Writes a denser copy of a profile by blending neighbouring samples and then neighbouring traces.
 * The header globals carry the sizes: they are read for the input, changed so that the parameter
 * file and record length fit the copy, and put back at the end. While copying, two input traces,
 * already expanded in samples, are held in memory and blended into the output traces between them.
 */
#include "geometry/ProfileExpansion.h"

#include "datafile/FileHeader.h"
#include "datafile/TraceRecord.h"
#include "model/HeaderState.h"
#include "model/PlotSettings.h"
#include "platform/BinaryFile.h"
#include "platform/Dialogs.h"

#include <algorithm>
#include <vector>

namespace {

constexpr std::int32_t kMaxExpandedTraces = 1048576;
constexpr std::int32_t kMaxExpandedSamples = 65000;

// The I/O result is fetched and dropped, so a failed close is not reported.
void CloseQuietly(platform::TBinaryFile& f) {
  if (f.IsOpen()) f.Close();
  f.IOResult();
}

// Exactly one of a, b is 0: the blend would smear the background colour.
bool OneIsZero(float a, float b) { return (a == 0) != (b == 0); }

// s[1..ns] into e[1..ns*fy].
void ExpandSamples(const float* s, std::int32_t ns, std::int32_t fy, bool keepZeros, std::vector<float>& e) {
  // With fy = 4 the neighbours 2 and 10 give 2, 4, 6, 8. When zeros are kept, 0 and 8 give 0, 0,
  // 8, 8 instead. The last sample has no successor and is repeated fy times.
  for (std::int32_t k = 1; k <= ns; ++k) {
    const float a = s[k];
    const float b = k < ns ? s[k + 1] : a;
    const bool split = keepZeros && k < ns && OneIsZero(a, b);
    for (std::int32_t j = 1; j <= fy; ++j) {
      float v = a;
      if (split)
        v = j <= fy / 2 ? a : b;
      else if (k < ns)
        v = a + (b - a) * static_cast<float>(j - 1) / static_cast<float>(fy);
      e[static_cast<std::size_t>((k - 1) * fy + j)] = v;
    }
  }
}

struct TExpansion {
  platform::TBinaryFile In, Out;
  std::int32_t InputSamples = 0, InputTraces = 0, InputLength = 0, OutputLength = 0;
  std::int32_t Fx = 1, Fy = 1, Traces = 0, Samples = 0;
};

bool WriteExpandedTraces(TExpansion& x, const std::string& outputName) {
  const bool keepZeros = PlotSettings.IgnoreMinColorForAutointerpolation;
  std::vector<float> previous(static_cast<std::size_t>(x.Samples) + 1, 0.0f);
  std::vector<float> current(previous.size(), 0.0f);
  std::vector<float> out(previous.size(), 0.0f);
  std::int32_t read = 0;
  auto readNext = [&] {
    if (read < x.InputTraces) {
      ReadTraceRecord(x.In, TraceIo.TraceSamples.data(), x.InputSamples);
      ++read;
    }
    // After the last input trace the same samples are expanded again, so both neighbours are equal
    // for the final output trace.
    ExpandSamples(TraceIo.TraceSamples.data(), x.InputSamples, x.Fy, keepZeros, current);
  };
  readNext();
  std::int32_t p = 0;
  for (std::int32_t t = 1; t <= x.Traces; ++t) {
    // p is the place between the two input traces. After Fx output traces the right one becomes
    // the left one and the next is read; the call before the loop has put trace 1 into current for
    // the first such step.
    if (p % x.Fx == 0) {
      previous = current;
      readNext();
      p = 0;
    }
    const float w = static_cast<float>(p) / static_cast<float>(x.Fx);
    for (std::int32_t i = 1; i <= x.Samples; ++i) {
      const float a = previous[static_cast<std::size_t>(i)], b = current[static_cast<std::size_t>(i)];
      out[static_cast<std::size_t>(i)] =
          keepZeros && OneIsZero(a, b) ? (p > x.Fx / 2 ? b : a) : a + (b - a) * w;
    }
    ++p;
    bool failed = false;
    WriteTraceRecord(x.Out, out.data(), TraceIo.TraceHeaderRecord, x.Samples, outputName, x.OutputLength,
                     failed);
    if (failed) return false;
  }
  return true;
}

} // namespace

bool ExpandProfileByInterpolation(const std::string& inputDataFile, const std::string& outputDataFile,
                                  std::int32_t& traceFactor, int headerSlot, std::int32_t& sampleFactor) {
  Header.ParameterFileName = ParameterFileNameOf(inputDataFile);
  Header.FourthParameterFileName = Header.ParameterFileName;
  ReadFileHeaderRecord(headerSlot, 1, 0);
  TExpansion x;
  // Taken while the header globals still describe the input; OutputLength is taken after they have
  // been changed.
  x.InputLength = TraceRecordLength();
  x.InputTraces = Header.TraceCount;
  x.InputSamples = Header.SamplesPerTrace;
  if (x.InputTraces <= 0 || x.InputSamples <= 0) return false;
  traceFactor = std::max(traceFactor, 1);
  sampleFactor = std::max(sampleFactor, 1);
  SaveHeaderState();
  const std::int64_t n = x.InputTraces;
  // Computed in 64 bits so that the product cannot overflow. 300000 traces at factor 4 would give
  // 1199997, so the factor drops to 3 and the copy gets 899998 traces.
  if ((n - 1) * traceFactor + 1 > kMaxExpandedTraces)
    traceFactor = std::max<std::int32_t>(1, kMaxExpandedTraces / x.InputTraces);
  if (static_cast<std::int64_t>(x.InputSamples) * sampleFactor > kMaxExpandedSamples)
    sampleFactor = std::max<std::int32_t>(1, kMaxExpandedSamples / x.InputSamples);
  x.Fx = traceFactor;
  x.Fy = sampleFactor;
  // The copy ends on the last input trace, so 3 traces at factor 4 give 9, while 3 samples at
  // factor 4 give 12.
  x.Traces = (x.InputTraces - 1) * x.Fx + 1;
  x.Samples = x.InputSamples * x.Fy;
  Header.TraceCount = x.Traces;
  Header.HeaderTraceCount = x.Traces;
  Header.SamplesPerTrace = x.Samples;
  // The increments are divided from the saved values, so SaveHeaderState has to run first.
  Header.TraceIncrement = HeaderState.SavedTraceIncrement / static_cast<float>(x.Fx);
  Header.TimeIncrement = HeaderState.SavedTimeIncrement / static_cast<float>(x.Fy);
  // Every return after SaveHeaderState goes through here; otherwise the header globals would go on
  // describing the copy.
  auto finish = [&](bool ok) {
    CloseQuietly(x.In);
    CloseQuietly(x.Out);
    RestoreHeaderState();
    Header.HeaderTraceCount = x.InputTraces;
    return ok;
  };
  x.In.Assign(inputDataFile);
  if (!x.In.OpenRead(x.InputLength)) {
    platform::ShowError("error during opening input file " + inputDataFile);
    return finish(false);
  }
  x.OutputLength = TraceRecordLength();
  x.Out.Assign(outputDataFile);
  // The parameter file is written before finish puts the header globals back, because it has to
  // describe the copy.
  if (!WriteFileHeaderRecord(false) || !x.Out.Create(x.OutputLength)) {
    platform::ShowError("error during opening output dummy file " + outputDataFile);
    return finish(false);
  }
  return finish(WriteExpandedTraces(x, outputDataFile));
}
