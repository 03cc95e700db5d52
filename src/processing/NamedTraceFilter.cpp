/*
 * Runs the processing step named in StepGlobals on one trace and supplies the sample-arithmetic
 * routines among those steps. ApplyNamedTraceFilter clears the output, finds the table row of the
 * name, packs buffers and flags into a TTraceFilterCall, applies the row's window prelude and
 * trace-range rule, and calls the routine. Step parameters and the time grid come from the globals
 * StepGlobals, Header and HeaderState, which must be set before the call. Samples are counted from
 * 1 throughout.
 */
#include "processing/NamedTraceFilter.h"

#include "base/NumericRoutines.h"
#include "datafile/FileHeader.h"
#include "model/HeaderState.h"
#include "model/StepGlobals.h"
#include "platform/Rounding.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr std::size_t kPrefixLength = 10;
constexpr std::int32_t kMaxWindow = 2048;

// Filter value 1 as a running window: negative values become 0 (the step
// keeps the corrected value); w samples in 1..2048 around the output sample.
void ApplyWindowPrelude(TWindowPrelude prelude, TTraceFilterCall& call) {
  float& fv1 = StepGlobals.StepFilterValue1;
  if (fv1 < 0) fv1 = 0;
  const long double n =
      prelude == TWindowPrelude::Time ? static_cast<long double>(fv1) / Header.TimeIncrement : fv1;
  // With a time increment of 0.5, a Time value of 10 gives w = 20 and offsets -10..10. An even w
  // therefore spans w + 1 samples, an odd one exactly w (5 gives -2..2).
  const std::int32_t w = std::clamp(platform::Round32(n), 1, kMaxWindow);
  call.WindowLength = w;
  call.WindowLo = -(w / 2);
  call.WindowHi = w / 2;
}

bool OutsideTraceRange(std::int32_t traceNumber) {
  const TStepGlobals& g = StepGlobals;
  return g.StepOption8 == 1 && (traceNumber < g.StepOption3 || traceNumber > g.StepOption4);
}

void CopyInput(const TTraceFilterCall& call) {
  std::copy(call.Input + 1, call.Input + 1 + call.N, call.Output + 1);
}

} // namespace

TTraceFilterTable& TraceFilterTable() {
  // Built on the first call. BuildTraceFilterTable must fill a table of its own and not go through
  // the Register functions, because re-entering the initialisation of a local static is undefined.
  static TTraceFilterTable table = BuildTraceFilterTable();
  return table;
}

// An existing row of the same name is replaced. Map nodes do not move, so a pointer obtained
// earlier from FindTraceFilter stays valid and sees the new values.
void RegisterTraceFilter(const std::string& name, const TTraceFilterEntry& entry) {
  TraceFilterTable().Names[name] = entry;
}

void RegisterTraceFilterPrefix(const std::string& prefix, const TTraceFilterEntry& entry) {
  TraceFilterTable().Prefixes[prefix.substr(0, kPrefixLength)] = entry;
}

// A whole name wins over a prefix. Prefix keys are looked up with exactly ten characters, so a
// registered prefix needs at least that length to be found.
const TTraceFilterEntry* FindTraceFilter(const std::string& name) {
  if (name.empty()) return nullptr;
  const TTraceFilterTable& table = TraceFilterTable();
  if (auto it = table.Names.find(name); it != table.Names.end()) return &it->second;
  if (name.size() >= kPrefixLength)
    if (auto it = table.Prefixes.find(name.substr(0, kPrefixLength)); it != table.Prefixes.end())
      return &it->second;
  return nullptr;
}

void ApplyNamedTraceFilter(float* input, float* output, float* aux, std::int32_t traceNumber,
                           bool& filterKnown, bool& spectrumOutput, bool firstTrace, float& referenceNorm,
                           std::int32_t& windowLength) {
  // The clearing covers the output's sample count, whereas the routines get the input's count from
  // SavedSamples; the two can differ.
  const std::int32_t clearCount = std::clamp(Header.SamplesPerTrace, 0, kFilterArraySize - 1);
  std::fill(output + 1, output + 1 + clearCount, 0.0f);
  filterKnown = true;
  spectrumOutput = false;
  const TTraceFilterEntry* entry = FindTraceFilter(StepGlobals.StepName);
  if (entry == nullptr || entry->Routine == nullptr) {
    filterKnown = false;
    return;
  }
  // The name is known here, so filterKnown stays true. Leaving now also protects the divisions by
  // the time increment further on.
  if (Header.TimeIncrement <= 0) return;
  const std::int32_t n = std::clamp(HeaderState.SavedSamples, 0, kFilterArraySize - 1);
  // The call holds references to the flags, the norm and the window length, so what a routine
  // writes there reaches the caller's variables.
  TTraceFilterCall call{input,         output,       aux, traceNumber, spectrumOutput, firstTrace,
                        referenceNorm, windowLength, n};
  if (entry->Prelude != TWindowPrelude::None) ApplyWindowPrelude(entry->Prelude, call);
  const bool outside = entry->RangeRule != TTraceRangeRule::None && OutsideTraceRange(traceNumber);
  // Under OverwriteResult the routine still runs for a trace outside the range and the input is
  // copied over its result afterwards. The copy must therefore come last.
  if (!(outside && entry->RangeRule == TTraceRangeRule::SkipStep)) entry->Routine(call);
  if (outside) CopyInput(call);
}

// With start time 0, increment 0.5 and 100 samples, the times 10 and 100 give round values 20 and
// 200, hence the window 20..100. A window entirely before the trace collapses to 1..1, one
// entirely after it to 100..100.
void TimeWindowSamples(float tFirst, float tLast, std::int32_t& lo, std::int32_t& hi) {
  lo = hi = 0;
  const long double dt = Header.TimeIncrement;
  if (!(dt > 0)) return;
  const std::int32_t ns = Header.SamplesPerTrace;
  lo = platform::Round32((tFirst - Header.StartTime) / dt);
  hi = platform::Round32((tLast - Header.StartTime) / dt);
  if (lo <= 0) lo = 1;
  if (lo > ns) lo = ns;
  if (hi < lo) hi = lo;
  if (hi > ns) hi = ns;
}

// --- sample arithmetic ---

namespace {

// Calculates in double and narrows the result to float. It writes samples 1..N; output beyond N
// keeps the zeros of the common start.
template <typename F> void PerSample(TTraceFilterCall& c, F f) {
  for (std::int32_t i = 1; i <= c.N; ++i)
    c.Output[i] = static_cast<float>(f(static_cast<double>(c.Input[i])));
}

void Addition(TTraceFilterCall& c) {
  const double v = StepGlobals.StepFilterValue1;
  PerSample(c, [v](double x) { return x + v; });
}

// Multiplies the samples of the time window FV3..FV4; with option 8 set,
// traces outside options 3..4 stay unchanged.
void Multiplication(TTraceFilterCall& c) {
  const TStepGlobals& g = StepGlobals;
  const long double dt = Header.TimeIncrement;
  std::int32_t s1 = platform::Trunc32Plus((g.StepFilterValue3 - Header.StartTime) / dt, 1);
  std::int32_t s2 = platform::Trunc32Plus((g.StepFilterValue4 - Header.StartTime) / dt, 1);
  // A window entirely outside the trace ends with s1 > s2, so the loop does nothing and the copied
  // input remains.
  s1 = std::max(s1, 1);
  s2 = std::min(s2, c.N);
  CopyInput(c);
  if (g.StepOption8 != 0 && (c.TraceNumber < g.StepOption3 || c.TraceNumber > g.StepOption4)) return;
  for (std::int32_t i = s1; i <= s2; ++i)
    c.Output[i] = static_cast<float>(static_cast<double>(c.Input[i]) * g.StepFilterValue1);
}

double SignOfSample(double x) { return SignOf(static_cast<float>(x)); }

// The sign is kept: -3 becomes -9, and Root turns -9 back into -3.
void Square(TTraceFilterCall& c) {
  PerSample(c, [](double x) { return SignOfSample(x) * x * x; });
}
void Root(TTraceFilterCall& c) {
  PerSample(c, [](double x) { return SignOfSample(x) * std::sqrt(std::fabs(x)); });
}
void NaturalLog(TTraceFilterCall& c) {
  PerSample(c, [](double x) { return SignOfSample(x) * LnSafe(static_cast<float>(std::fabs(x))); });
}
void Absolute(TTraceFilterCall& c) {
  PerSample(c, [](double x) { return std::fabs(x); });
}
// Raises the magnitude to the power of filter value 1 and puts the sign back; the sample is the
// base, not the exponent.
void ExpX(TTraceFilterCall& c) {
  const double e = StepGlobals.StepFilterValue1;
  PerSample(c, [e](double x) { return SignOfSample(x) * PowerSigned(std::fabs(x), e); });
}
void Reciprocal(TTraceFilterCall& c) {
  PerSample(c, [](double x) { return x != 0 ? 1.0 / x : 0.0; });
}
void SetAmplitudeRangeToZero(TTraceFilterCall& c) {
  // Both bounds belong to the range. With lo above hi no sample matches and the trace passes
  // unchanged.
  const double lo = StepGlobals.StepFilterValue1, hi = StepGlobals.StepFilterValue2;
  PerSample(c, [lo, hi](double x) { return lo <= x && x <= hi ? 0.0 : x; });
}

// Mode 0: permittivity from velocity (0.09 / v^2); otherwise velocity from
// permittivity (0.3 / sqrt(eps)).
void ConvertVelocityToEpsilon(TTraceFilterCall& c) {
  // A velocity of 0.1 gives 0.09 / 0.01 = 9, and 9 gives 0.3 / 3 = 0.1 back. The guards turn
  // values that cannot be divided by or rooted into 0.
  if (platform::Round(StepGlobals.StepFilterValue1) == 0)
    PerSample(c, [](double x) { return std::fabs(x) <= 1e-20 ? 0.0 : 0.09 / (x * x); });
  else
    PerSample(c, [](double x) { return x > 0 ? 0.3 / std::sqrt(x) : 0.0; });
}

// Reverses the trace in time over the output's samples.
void YFlipProfile(TTraceFilterCall& c) {
  // With n = 5, sample 1 goes to 5, 2 to 4, and 3 stays. Input and output must be separate
  // buffers, or the second half would read samples already overwritten.
  const std::int32_t n = std::clamp(Header.SamplesPerTrace, 0, kFilterArraySize - 1);
  for (std::int32_t i = 1; i <= n; ++i)
    c.Output[n - i + 1] = c.Input[i];
}

} // namespace

// Rows that give just a routine take the defaults, no range rule and no window prelude.
// Multiplication therefore tests its trace range itself.
void AddArithmeticTraceFilters(TTraceFilterTable& table) {
  auto& t = table.Names;
  t["addition"] = {Addition};
  t["multiplication"] = {Multiplication};
  t["square"] = {Square};
  t["root"] = {Root};
  t["natural log"] = {NaturalLog};
  t["absolute"] = {Absolute};
  t["exp x"] = {ExpX};
  t["reciprocal (1/value)"] = {Reciprocal};
  t["set ampl.range to 0"] = {SetAmplitudeRangeToZero};
  t["conv. v to epsilon"] = {ConvertVelocityToEpsilon};
  t["YFlipProfile"] = {YFlipProfile};
}
