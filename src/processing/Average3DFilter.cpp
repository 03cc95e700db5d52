// The box average is separable: the sum over a box is a sum along samples,
// then along traces, then along lines, and the number of cells inside the
// volume is the product of the three counts. Each line is summed along its
// samples and traces once, in double prefix sums, when it is read; an output
// line then adds the planes of the lines its box reaches. Only those planes
// are held (a ring of as many lines as the box is long), not the volume, so
// the cost no longer grows with the product of the box lengths and a volume
// larger than the memory runs too.
#include "processing/Average3DFilter.h"

#include "datafile/FileHeader.h"
#include "datafile/ProfileUtilities.h"
#include "datafile/TraceRecord.h"
#include "model/HeaderGlobals.h"
#include "model/StepGlobals.h"
#include "platform/Rounding.h"
#include "processing/Fk3DArray.h"
#include "processing/SectionWork.h"
#include "processing/TwoDStepFrame.h"
#include "processing/Volume3DLines.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

namespace {

constexpr std::int32_t kReportInterval = 50;

// Cells of index i (from 0) of an axis of n cells that its box reaches.
std::int32_t CellsInside(std::int32_t i, std::int32_t n, TBoxReach r) {
  const std::int32_t a = std::max(i + r.Lo, 0), b = std::min(i + r.Hi, n - 1);
  return b >= a ? b - a + 1 : 0;
}

// The lines of the box, summed along samples and traces, with the headers
// and samples of their traces (the progress shows an input trace beside its
// output without going back in the file).
class TLinePlanes {
public:
  TLinePlanes(std::int32_t slots, std::int32_t samples, std::int32_t positions)
      : slots_(std::max(slots, 1)), ns_(samples), m_(positions) {}

  std::uint64_t Bytes() const {
    const std::uint64_t plane = static_cast<std::uint64_t>(ns_) * static_cast<std::uint64_t>(m_);
    return (static_cast<std::uint64_t>(slots_) + 3) * plane * sizeof(double) + static_cast<std::uint64_t>(ns_) * sizeof(double) +
           static_cast<std::uint64_t>(slots_) * plane * sizeof(float) +
           static_cast<std::uint64_t>(slots_) * static_cast<std::uint64_t>(m_) * sizeof(TTraceHeaderRecord);
  }
  bool Allocate(bool& stop) {
    const std::size_t plane = static_cast<std::size_t>(ns_) * static_cast<std::size_t>(m_);
    return AllocateWork(planes_, static_cast<std::size_t>(slots_) * plane, stop) &&
           AllocateWork(sum_, plane, stop) && AllocateWork(work_, plane, stop) &&
           AllocateWork(prefixPlane_, plane + static_cast<std::size_t>(ns_), stop) &&
           AllocateWork(inputs_, static_cast<std::size_t>(slots_) * plane, stop) &&
           AllocateWork(headers_, static_cast<std::size_t>(slots_) * static_cast<std::size_t>(m_), stop) &&
           AllocateWork(prefix_, static_cast<std::size_t>(ns_) + 1, stop);
  }

  // Reads line `line` (traces first .. first + count - 1) and sums it.
  bool Read(TTwoDStepFiles& files, std::int32_t line, std::int32_t first, std::int32_t count, TBoxReach rs,
            TBoxReach rt, std::int32_t total, bool& stop, TStatusMemo& memo) {
    const std::size_t ns = static_cast<std::size_t>(ns_);
    float* inputs = Inputs(line, 0);
    std::fill(inputs, inputs + ns * static_cast<std::size_t>(m_), 0.0f);
    for (std::int32_t t = 0; t < count; ++t) {
      const std::int32_t k = first + t;
      if (!ReadStepInputTrace(files, k)) {
        TraceReadCutShort(Header.DataFileNames[1], k);
        stop = true;
        return false;
      }
      Headers(line)[t] = TraceIo.TraceHeader();
      std::copy_n(TraceIo.TraceSamples.begin() + 1, ns, inputs + static_cast<std::size_t>(t) * ns);
      if (k % kReportInterval == 0)
        memo.ReplaceLastLine("read trace no: " + std::to_string(k) + " of " + std::to_string(total) + " traces");
    }
    // Along the samples, trace by trace, into the work plane.
    for (std::int32_t t = 0; t < m_; ++t) {
      const std::size_t row = static_cast<std::size_t>(t) * ns;
      for (std::size_t i = 0; i < ns; ++i) prefix_[i + 1] = prefix_[i] + inputs[row + i];
      for (std::int32_t i = 0; i < ns_; ++i) {
        const std::int32_t a = std::max(i + rs.Lo, 0), b = std::min(i + rs.Hi, ns_ - 1);
        work_[row + static_cast<std::size_t>(i)] = b >= a ? prefix_[static_cast<std::size_t>(b) + 1] - prefix_[static_cast<std::size_t>(a)] : 0.0;
      }
    }
    // Along the traces, sample by sample, into the line's plane: the prefix
    // sums over the traces row after row, so that every pass runs along
    // memory.
    double* prefix = prefixPlane_.data();
    std::fill(prefix, prefix + ns, 0.0);
    for (std::int32_t t = 0; t < m_; ++t) {
      const double* in = work_.data() + static_cast<std::size_t>(t) * ns;
      const double* before = prefix + static_cast<std::size_t>(t) * ns;
      double* after = prefix + static_cast<std::size_t>(t + 1) * ns;
      for (std::size_t i = 0; i < ns; ++i) after[i] = before[i] + in[i];
    }
    double* plane = Plane(line);
    for (std::int32_t t = 0; t < m_; ++t) {
      double* out = plane + static_cast<std::size_t>(t) * ns;
      const std::int32_t a = std::max(t + rt.Lo, 0), b = std::min(t + rt.Hi, m_ - 1);
      if (b < a) {
        std::fill(out, out + ns, 0.0);
        continue;
      }
      const double* hi = prefix + static_cast<std::size_t>(b + 1) * ns;
      const double* lo = prefix + static_cast<std::size_t>(a) * ns;
      for (std::size_t i = 0; i < ns; ++i) out[i] = hi[i] - lo[i];
    }
    return true;
  }

  // The sum of the planes of lines first .. last.
  const double* Sum(std::int32_t first, std::int32_t last) {
    std::fill(sum_.begin(), sum_.end(), 0.0);
    for (std::int32_t l = first; l <= last; ++l) {
      const double* p = Plane(l);
      for (std::size_t i = 0; i < sum_.size(); ++i) sum_[i] += p[i];
    }
    return sum_.data();
  }
  TTraceHeaderRecord* Headers(std::int32_t line) {
    return headers_.data() + Slot(line) * static_cast<std::size_t>(m_);
  }
  // Samples 1.. of trace t (from 0) of a line read, at index 0.
  float* Inputs(std::int32_t line, std::int32_t t) {
    return inputs_.data() + (Slot(line) * static_cast<std::size_t>(m_) + static_cast<std::size_t>(t)) *
                                static_cast<std::size_t>(ns_);
  }

private:
  std::size_t Slot(std::int32_t line) const { return static_cast<std::size_t>((line - 1) % slots_); }
  double* Plane(std::int32_t line) {
    return planes_.data() + Slot(line) * static_cast<std::size_t>(ns_) * static_cast<std::size_t>(m_);
  }
  std::int32_t slots_, ns_, m_;
  std::vector<double> planes_, sum_, work_, prefixPlane_, prefix_;
  std::vector<float> inputs_;
  std::vector<TTraceHeaderRecord> headers_;
};

// Every output line, written trace by trace in input order; false when
// stopped (cancel, a write or read failure).
void FilterLines(TTwoDStepArgs& args, TTwoDStepFiles& files, const TVolume3DLines& layout, TLinePlanes& planes,
                 const TBoxReach reach[3], std::int32_t ns) {
  bool& stop = args.Cancel;
  const std::int32_t lines = layout.Lines(), m = layout.MaxLength(), total = Header.TraceCount;
  const bool noLines = reach[2].Lo > reach[2].Hi;
  std::vector<float> out(static_cast<std::size_t>(ns) + 1, 0.0f);
  std::vector<std::int32_t> sampleCells(static_cast<std::size_t>(ns));
  for (std::int32_t s = 0; s < ns; ++s) sampleCells[s] = CellsInside(s, ns, reach[0]);
  std::int32_t read = 0;
  for (std::int32_t l = 1; l <= lines; ++l) {
    const std::int32_t first = std::max(1, l + reach[2].Lo), last = std::min(lines, l + reach[2].Hi);
    // Read ahead to the last line this one needs (always to l itself, for
    // the headers of its traces).
    for (const std::int32_t upto = std::max(l, last); read < upto;) {
      ++read;
      if (!planes.Read(files, read, layout.Start[read - 1], layout.Length(read), reach[0], reach[1], total, stop,
                       args.Memo))
        return;
    }
    const double* sum = noLines ? nullptr : planes.Sum(first, last);
    const std::int32_t lineCells = noLines ? 0 : CellsInside(l - 1, lines, reach[2]);
    const TTraceHeaderRecord* headers = planes.Headers(l);
    for (std::int32_t t = 0; t < layout.Length(l); ++t) {
      const std::int32_t cells = CellsInside(t, m, reach[1]) * lineCells;
      const double* row = sum ? sum + static_cast<std::size_t>(t) * static_cast<std::size_t>(ns) : nullptr;
      for (std::int32_t s = 0; s < ns; ++s) {
        const std::int64_t n = static_cast<std::int64_t>(cells) * sampleCells[s];
        out[static_cast<std::size_t>(s) + 1] = n > 0 ? static_cast<float>(row[s] / static_cast<double>(n)) : 0.0f;
      }
      const std::int32_t k = layout.Start[l - 1] + t;
      TraceIo.TraceHeader() = headers[t];
      WriteStepOutputTrace(files, out.data(), stop);
      const bool tick = files.Written % kReportInterval == 0 || stop;
      // The progress shows the input trace beside its output.
      if (tick) std::copy_n(planes.Inputs(l, t), ns, TraceIo.TraceSamples.begin() + 1);
      ReportTraceProgress(files.Written, stop, args.Memo, args.InputImage, args.OutputImage, ns, ns, out.data());
      if (tick) args.Memo.ReplaceLastLine("writing trace no: " + std::to_string(k));
      if (stop) return;
    }
  }
}

} // namespace

TBoxReach AverageBoxReach(float length) {
  const double b = std::max(1.0f, length);
  const std::int32_t half = static_cast<std::int32_t>(std::trunc(b / 2));
  const std::int64_t rounded = platform::Round(b);
  return {-half + static_cast<std::int32_t>((rounded + 1) % 2), half};
}

void Average3DFilter(TTwoDStepArgs& args) {
  bool& stop = args.Cancel;
  // The step is recorded as it was asked; the box takes at least one cell.
  for (float* v : {&StepGlobals.StepFilterValue1, &StepGlobals.StepFilterValue2, &StepGlobals.StepFilterValue3})
    *v = std::max(*v, 1.0f);
  const TBoxReach reach[3] = {AverageBoxReach(args.FilterValue1), AverageBoxReach(args.FilterValue2),
                              AverageBoxReach(args.FilterValue3)};
  if (Header.TimeIncrement <= 0) return;
  stop = false;
  if (RefuseOutputOverInput(stop)) return;
  SetOutputDriveNumber();
  TTwoDStepFiles files;
  if (!OpenStepFiles(files, stop)) return;
  // Both passes read in order and the output is written in order.
  files.Input.UseBlockBuffer(1 << 20);
  files.Output.UseBlockBuffer(1 << 20);
  const std::int32_t ns = std::max(files.InputSamples, 0), traces = std::max(Header.TraceCount, 0);
  TVolume3DLines layout;
  if (!ReadVolume3DLines(files, traces, layout, stop)) {
    DiscardStepOutput(files);
    return;
  }
  TLinePlanes planes(reach[2].Hi - reach[2].Lo + 1, ns, layout.MaxLength());
  const std::uint64_t kilobytes = planes.Bytes() / 1024;
  args.Memo.Add("needed memory: " + std::to_string(kilobytes) + " kybte");
  ++ProcessingStatus.StatusMemoLine;
  if (!ConfirmFkArrayMemory(kilobytes) || !planes.Allocate(stop)) {
    stop = true;
    DiscardStepOutput(files);
    return;
  }
  args.Memo.Add("");
  ProcessingStatus.ProgressBar1.SetMax(Header.TraceCount);
  ProcessingStatus.ProgressBar1.SetPosition(0);
  ProcessingStatus.ProgressBar1.SetStep(kReportInterval);
  FilterLines(args, files, layout, planes, reach, ns);
  RecordAppliedStep(args);
  CommitStepOutput(files);
}

void AddAverage3DFilterRoutines(TTwoDRoutineTable& table) { table.Routines["Average3DFilter"] = Average3DFilter; }
