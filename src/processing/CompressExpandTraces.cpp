/*
 * Changes the number of traces, samples or both by thinning, averaging, subtracting or
 * interpolating. CompressExpandTraces turns the step name and filter values into a TChangePlan,
 * puts the output's sizes into the header globals, and lets TChangeRun read the input and write
 * the result. Since those globals describe the output from then on, the input's sizes come from
 * HeaderState and the opened step files. Sample buffers are 1-based, with element 0 unused by the
 * loops.
 */
#include "processing/CompressExpandTraces.h"

#include "datafile/FileHeader.h"
#include "datafile/ProfileUtilities.h"
#include "datafile/TraceRecord.h"
#include "model/HeaderState.h"
#include "model/StepGlobals.h"
#include "platform/Dialogs.h"
#include "platform/Rounding.h"
#include "processing/ExpandInMemory.h"
#include "processing/OutputTraceHeader.h"
#include "processing/SectionWork.h"
#include "processing/TwoDStepFrame.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace {

constexpr std::int32_t kMaxOutputTraces = 1048576;
constexpr const char* kStartValueReset =
    "start value > compress factor or <= 0 - start value has been set to 1";

enum class TChange { Compress, Compress3D, Stack, Subtract, Expand };

// A name that matches none of these is treated as plain compression, without an error.
TChange ChangeOf(const std::string& name) {
  if (name == "compress 3D-file") return TChange::Compress3D;
  if (name == "stack traces") return TChange::Stack;
  if (name == "subtract traces") return TChange::Subtract;
  if (name == "expand") return TChange::Expand;
  return TChange::Compress;
}

// The options as the step works with them, rounded from the filter values
// and clamped.
struct TChangePlan {
  TChange Change = TChange::Compress;
  // F1 acts along the traces. F2 is the sample factor for compress and expand, the ensemble factor
  // for 3D files and the ensemble size for stacking. The starts count from 1 within their factor.
  std::int32_t F1 = 1, F2 = 1, Start1 = 1, Start2 = 1;
  // "subtract traces" below 0: groups of 2, the header left as the input's.
  bool KeepTraceIncrement = false;
};

std::int32_t AtLeastOne(std::int32_t v) { return v < 1 ? 1 : v; }

// A start of 3 with a factor of 2 lies outside 1..2 and becomes 1; with tell false this happens
// silently.
std::int32_t StartWithin(std::int32_t start, std::int32_t factor, bool tell) {
  if (start >= 1 && start <= factor) return start;
  if (tell) platform::ShowInformation(kStartValueReset);
  return 1;
}

TChangePlan PlanOf(TTwoDStepArgs& a) {
  TChangePlan p;
  p.Change = ChangeOf(a.StepName);
  std::int32_t o1 = platform::Round32(a.FilterValue1), o2 = platform::Round32(a.FilterValue2);
  std::int32_t o3 = platform::Round32(a.FilterValue3), o4 = platform::Round32(a.FilterValue4);
  switch (p.Change) {
  case TChange::Compress:
    // The factors are clamped before the starts are checked, because each start is measured
    // against its factor. They also serve as divisors later, so 0 must not get through.
    o2 = AtLeastOne(o2);
    o1 = AtLeastOne(o1);
    o3 = StartWithin(o3, o1, true);
    o4 = StartWithin(o4, o2, true);
    break;
  case TChange::Compress3D:
    o1 = AtLeastOne(o1);
    o2 = AtLeastOne(o2);
    o3 = StartWithin(o3, o1, false);
    o4 = StartWithin(o4, o2, false);
    break;
  case TChange::Stack:
    // More traces per group than the profile holds would never fill a group: 50 asked for on 20
    // traces becomes 20, and plain stacking then gives one output trace. The inner maximum keeps
    // the factor at 1 for an empty profile.
    o1 = std::min(AtLeastOne(o1), std::max(HeaderState.SavedTraces, 1));
    break;
  case TChange::Subtract:
    // F1 is the number of traces subtracted from the first of each group, so 1 means pairs. A
    // value of 0 passes through and gives groups of one, which are written unchanged.
    if (o1 < 0) {
      o1 = 1;
      p.KeepTraceIncrement = true;
    }
    break;
  case TChange::Expand:
    o2 = AtLeastOne(o2);
    o1 = AtLeastOne(o1);
    break;
  }
  // The clamped values go back into the arguments, so RecordAppliedStep later receives these and
  // not the ones typed.
  a.Option1 = StepGlobals.StepOption1 = o1;
  a.Option2 = StepGlobals.StepOption2 = o2;
  a.Option3 = StepGlobals.StepOption3 = o3;
  a.Option4 = StepGlobals.StepOption4 = o4;
  p.F1 = o1;
  p.F2 = o2;
  p.Start1 = o3;
  p.Start2 = o4;
  return p;
}

// The output header in the header globals, from the input's saved values.
void SetOutputHeader(const TChangePlan& p) {
  const THeaderState& s = HeaderState;
  switch (p.Change) {
  case TChange::Compress:
    Header.SamplesPerTrace = s.SavedSamples / p.F2;
    Header.TimeIncrement = static_cast<float>(p.F2) * s.SavedTimeIncrement;
    if (StepGlobals.StepOption5 == 0)
      Header.TraceIncrement = static_cast<float>(p.F1) * s.SavedTraceIncrement;
    Header.TraceCount = s.SavedTraces / p.F1;
    break;
  case TChange::Compress3D:
    Header.TraceIncrement = static_cast<float>(p.F1) * s.SavedTraceIncrement;
    // This scales the header's own value, not a saved one, so calling the function twice would
    // apply the factor twice.
    Header.LineIncrement = static_cast<float>(p.F2) * Header.LineIncrement;
    Header.TraceCount = s.SavedTraces / p.F1;
    break;
  case TChange::Stack:
    // Stacking whole ensembles keeps the positions inside an ensemble, so their spacing stays;
    // only averaging neighbouring traces widens it.
    if (p.F2 < 2) Header.TraceIncrement = static_cast<float>(p.F1) * s.SavedTraceIncrement;
    Header.TraceCount = s.SavedTraces / p.F1;
    break;
  case TChange::Subtract:
    if (!p.KeepTraceIncrement) Header.TraceIncrement = static_cast<float>(p.F1 + 1) * s.SavedTraceIncrement;
    Header.TraceCount = s.SavedTraces / (p.F1 + 1);
    break;
  case TChange::Expand:
    // The product is formed in 64 bits and capped before it is narrowed. ExpandFits works from the
    // saved values again, so the cap hides no oversized request from it.
    Header.SamplesPerTrace = static_cast<std::int32_t>(
        std::min<std::int64_t>(static_cast<std::int64_t>(s.SavedSamples) * p.F2, 65535));
    Header.TimeIncrement = s.SavedTimeIncrement / static_cast<float>(p.F2);
    Header.TraceIncrement = s.SavedTraceIncrement / static_cast<float>(p.F1);
    Header.TraceCount = static_cast<std::int32_t>(
        std::min<std::int64_t>(static_cast<std::int64_t>(s.SavedTraces) * p.F1, kMaxOutputTraces + 1));
    break;
  }
}

// Checked in 64 bits before any step file is opened. For example, 300000 traces expanded by 4
// would make 1200000, above the limit of 1048576, and the step stops.
bool ExpandFits(const TChangePlan& p, bool& stop) {
  const THeaderState& s = HeaderState;
  if (static_cast<std::int64_t>(s.SavedSamples) * p.F2 > kMaxSamples) {
    platform::ShowError("max. number of samples " + std::to_string(kMaxSamples) + " reached");
    stop = true;
    return false;
  }
  if (static_cast<std::int64_t>(s.SavedTraces) * p.F1 > kMaxOutputTraces) {
    platform::ShowError("max. number of scans " + std::to_string(kMaxOutputTraces) + " reached");
    stop = true;
    return false;
  }
  return true;
}

// The first non-zero marker since the last output trace, else the marker of
// the trace just read.
class TMarkerCarry {
public:
  void Read() {
    // Once a non-zero marker is held, later ones in the same group are ignored: markers 0, 5, 7
    // give 5. Skipped traces are read as well, so a marker on one of them moves to the next trace
    // written.
    if (pending_) return;
    remembered_ = TraceIo.TraceHeader().Marker;
    pending_ = remembered_ != 0;
  }
  std::int16_t Take() {
    pending_ = false;
    return remembered_;
  }

private:
  std::int16_t remembered_ = 0;
  bool pending_ = false;
};

// One run over the input: reading, writing and the progress line.
class TChangeRun {
public:
  // The plan, arguments and files are held by reference and must outlive the run. The trace count
  // is the saved one, since Header.TraceCount already holds the output's.
  TChangeRun(TTwoDStepArgs& a, const TChangePlan& p, TTwoDStepFiles& files)
      : a_(a), p_(p), files_(files), traces_(HeaderState.SavedTraces), samples_(files.InputSamples),
        sum_(kMaxSamples + 1, 0.0), out_(kMaxSamples + 1, 0.0f) {}

  void Run() {
    switch (p_.Change) {
    case TChange::Compress:
      Compress();
      break;
    case TChange::Compress3D:
      Compress3D();
      break;
    case TChange::Stack:
      // An ensemble size below 2 means there are no ensembles, and consecutive traces are
      // averaged.
      p_.F2 >= 2 ? StackEnsembles() : Stack();
      break;
    case TChange::Subtract:
      Subtract();
      break;
    case TChange::Expand:
      Expand();
      break;
    }
  }

private:
  bool Stopped() const { return a_.Cancel; }

  // Input trace k (from 1) into TraceSamples; false at a short input.
  bool Read(std::int32_t k) {
    if (ReadStepInputTrace(files_, k)) {
      marker_.Read();
      return true;
    }
    TraceReadCutShort(Header.DataFileNames[1], k);
    a_.Cancel = true;
    return false;
  }
  const float* In() const { return TraceIo.TraceSamples.data(); }

  void Write(std::int16_t marker) {
    // Starts from a zeroed record and takes over the Spare bytes of the header now in TraceIo,
    // which is then replaced. A caller that still needs the old header must save it first.
    TTraceHeaderRecord h{};
    FillOutputHeaderRecord(h, files_.Written + 1, marker);
    std::memcpy(h.Spare, TraceIo.TraceHeader().Spare, sizeof h.Spare);
    TraceIo.TraceHeader() = h;
    WriteStepOutputTrace(files_, out_.data(), a_.Cancel);
  }
  void WriteCarried() { Write(marker_.Take()); }

  void Tick(std::int32_t k) { ReportPassProgress("processing trace no: ", k, traces_, a_.Cancel, a_.Memo); }

  void Compress() {
    for (std::int32_t k = 1; k <= traces_ && !Stopped(); ++k) {
      if (!Read(k)) return;
      // With F1 = 3 and Start1 = 2, traces 2, 5 and 8 are kept.
      if ((k - 1) % p_.F1 == p_.Start1 - 1) {
        for (std::int32_t i = 1; i <= samples_; ++i)
          if ((i - 1) % p_.F2 == p_.Start2 - 1) {
            // With F2 = 4 and Start2 = 3, input samples 3, 7 and 11 land at 1, 2 and 3.
            const std::int32_t o = (i - 1) / p_.F2 + 1;
            if (o <= kMaxSamples) out_[static_cast<std::size_t>(o)] = In()[i];
          }
        WriteCarried();
      }
      Tick(k);
    }
  }

  void Compress3D() {
    std::int32_t c = 0, previous = 0;
    for (std::int32_t k = 1; k <= traces_ && !Stopped(); ++k) {
      if (!Read(k)) return;
      const std::int32_t ensemble = TraceIo.TraceHeader().EnsembleNumber;
      // Counts traces within an ensemble; the count restarts when the ensemble number differs from
      // that of the trace before, so the traces of an ensemble must lie together.
      c = (k == 1 || ensemble != previous) ? 1 : c + 1;
      previous = ensemble;
      // With F2 = 2 and Start2 = 2, ensembles 2 and 4 pass and the line below turns their numbers
      // into 1 and 2. With F1 = 2 and Start1 = 1, their traces 1, 3 and 5 are taken.
      if ((c - 1) % p_.F1 == p_.Start1 - 1 && (ensemble - 1) % p_.F2 == p_.Start2 - 1) {
        TraceIo.TraceHeader().EnsembleNumber = (ensemble - 1) / p_.F2 + 1;
        std::copy(In() + 1, In() + 1 + samples_, out_.begin() + 1);
        WriteCarried();
      }
      Tick(k);
    }
  }

  void AddToSum(double sign) {
    for (std::int32_t i = 1; i <= samples_; ++i)
      sum_[static_cast<std::size_t>(i)] += sign * In()[i];
  }
  // out := sum / count, the sum cleared.
  void TakeMean(double count) {
    for (std::int32_t i = 1; i <= samples_; ++i) {
      out_[static_cast<std::size_t>(i)] = static_cast<float>(sum_[static_cast<std::size_t>(i)] / count);
      sum_[static_cast<std::size_t>(i)] = 0.0;
    }
  }

  void Stack() {
    for (std::int32_t k = 1; k <= traces_ && !Stopped(); ++k) {
      if (!Read(k)) return;
      AddToSum(1.0);
      // Traces after the last full group are summed but not written: with F1 = 4 and 10 traces,
      // output comes after 4 and 8 only.
      if (k % p_.F1 == 0) {
        TakeMean(p_.F1);
        WriteCarried();
      }
      Tick(k);
    }
  }

  // Groups of s ensembles of m traces: each output trace averages one
  // position of the s ensembles, of those traces that exist.
  void StackEnsembles() {
    // With s = 2 and m = 3 a group spans 6 traces: output 1 averages traces 1 and 4, output 2
    // traces 2 and 5, output 3 traces 3 and 6. The product is kept in 64 bits because two large
    // options can exceed 32.
    const std::int64_t s = p_.F1, m = p_.F2, group = s * m;
    std::int32_t reads = 0;
    // Only the positions and ensembles that hold traces are visited: an
    // ensemble size typed far past the profile (9.9e9) would otherwise count
    // billions of empty positions without a chance to stop.
    for (std::int64_t q = 0; q * group < traces_ && !Stopped(); ++q)
      for (std::int64_t position = 0; position < std::min<std::int64_t>(m, traces_ - q * group) && !Stopped();
           ++position) {
        std::int32_t count = 0;
        // Index of the last ensemble that still has this position. With 8 traces, s = 2 and m = 3,
        // the second group gives 0 at position 0, so trace 7 is averaged alone, with a count of 1.
        const std::int64_t lastEnsemble = (traces_ - q * group - position - 1) / m;
        for (std::int64_t i = 0; i < s && i <= lastEnsemble; ++i) {
          const std::int64_t trace = q * group + i * m + position + 1;
          if (!Read(static_cast<std::int32_t>(trace))) return;
          AddToSum(1.0);
          ++count;
          // Traces are read out of order here, so progress follows the number of reads and not the
          // trace number.
          Tick(++reads);
        }
        if (count == 0) continue;
        TakeMean(count);
        WriteCarried();
      }
  }

  void Subtract() {
    const std::int32_t n = p_.F1 + 1;
    for (std::int32_t k = 1; k <= traces_ && !Stopped(); ++k) {
      if (!Read(k)) return;
      const bool first = (k - 1) % n == 0;
      AddToSum(first ? 1.0 : -1.0);
      if (k % n == 0) {
        // Divides by the whole group size, not only by the number subtracted: a pair with the
        // values 5 and 3 gives (5 - 3) / 2 = 1.
        TakeMean(n);
        WriteCarried();
      }
      Tick(k);
    }
  }

  // x interpolated in time onto fy samples per input sample, the last
  // sample repeated.
  void Stretch(std::vector<float>& target) const {
    const std::int32_t fy = p_.F2;
    for (std::int32_t i = 1; i <= samples_; ++i) {
      const float x0 = In()[i], x1 = i < samples_ ? In()[i + 1] : In()[i];
      for (std::int32_t j = 1; j <= fy; ++j) {
        const std::int64_t o = static_cast<std::int64_t>(i - 1) * fy + j;
        if (o > kMaxSamples) break;
        // With fy = 4, neighbours 2 and 6 give 2, 3, 4, 5, and the 6 opens the next block. Each
        // input sample therefore keeps its exact value at the start of its block.
        target[static_cast<std::size_t>(o)] =
            i < samples_ ? x0 + (x1 - x0) * static_cast<float>(j - 1) / static_cast<float>(fy) : x0;
      }
    }
  }

  void Expand() {
    const std::int32_t fx = p_.F1, ns = Header.SamplesPerTrace;
    std::vector<float> a(kMaxSamples + 1, 0.0f), b(kMaxSamples + 1, 0.0f);
    // The first trace is loaded ahead, so that each pass begins with trace k already stretched in
    // a. An empty profile ends here without output.
    if (traces_ < 1 || !Read(1)) return;
    Stretch(a);
    for (std::int32_t k = 1; k <= traces_ && !Stopped(); ++k) {
      const std::int16_t marker = TraceIo.TraceHeader().Marker;
      for (std::int32_t w = 1; w <= fx && !Stopped(); ++w) {
        if (w == 1) {
          // The last trace has no successor; b then equals a, and the interpolated traces after it
          // repeat it.
          b = a;
          TTraceHeaderRecord first = TraceIo.TraceHeader();
          if (k < traces_) {
            if (!Read(k + 1)) return;
            Stretch(b);
          }
          std::copy(a.begin() + 1, a.begin() + 1 + ns, out_.begin() + 1);
          const TTraceHeaderRecord next = TraceIo.TraceHeader();
          // Reading trace k + 1 replaced the global header, so that of trace k is put back for
          // Write, which copies the Spare bytes from there.
          TraceIo.TraceHeader() = first;
          Write(marker);
          TraceIo.TraceHeader() = next;
          continue;
        }
        // With fx = 4 the weights are 0.25, 0.5 and 0.75 for w = 2, 3 and 4; w = 1 is the input
        // trace itself.
        const float f = static_cast<float>(w - 1) / static_cast<float>(fx);
        for (std::int32_t i = 1; i <= ns; ++i) {
          const std::size_t s = static_cast<std::size_t>(i);
          out_[s] = a[s] + (b[s] - a[s]) * f;
        }
        // Marker 0, so that a marker is not repeated on the interpolated traces.
        Write(0);
      }
      // The stretched trace k + 1 becomes the left neighbour of the next pass, so each input trace
      // is read and stretched just once.
      a.swap(b);
      Tick(k);
    }
  }

  TTwoDStepArgs& a_;
  const TChangePlan& p_;
  TTwoDStepFiles& files_;
  std::int32_t traces_, samples_;
  std::vector<double> sum_;
  std::vector<float> out_;
  TMarkerCarry marker_;
};

} // namespace

void CompressExpandTraces(TTwoDStepArgs& a) {
  bool& stop = a.Cancel;
  if (RefuseOutputOverInput(stop)) return;
  const TChangePlan plan = PlanOf(a);
  // Must precede ExpandFits and the opening of the files, since Expand later takes its output
  // length from the header set here.
  SetOutputHeader(plan);
  if (plan.Change == TChange::Expand && !ExpandFits(plan, stop)) return;
  SetOutputDriveNumber();
  TTwoDStepFiles files;
  if (!OpenStepFiles(files, stop)) return;
  TChangeRun(a, plan, files).Run();
  // Runs after a stopped pass too, so traces written before a cancel still reach the commit.
  RecordAppliedStep(a);
  CommitStepOutput(files);
}

void AddCompressExpandRoutines(TTwoDRoutineTable& table) {
  table.Routines["CompressExpandTraces"] = CompressExpandTraces;
  table.Routines["ExpandTracesInMemory"] = ExpandTracesInMemory;
}
