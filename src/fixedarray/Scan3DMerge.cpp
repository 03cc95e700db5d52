/*
 * Combines the x part and y part of a 3D scan survey into one result file, and on request their
 * envelopes into a second. Generate3DScanFile takes the counts and options from the controls,
 * opens the parts and runs a loop over two sets of slots: workers take the envelopes of one set
 * while the calling thread writes out the other and refills it. Reading and writing go through the
 * shared TraceIo record, so both stay on that one thread. The part names and sample counts in
 * Scan3D, and the header globals, must be set before the call.
 */
#include "fixedarray/Scan3DMerge.h"

#include "base/NumericRoutines.h"
#include "datafile/FileHeader.h"
#include "datafile/ProfileUtilities.h"
#include "datafile/ProjectTree.h"
#include "datafile/TraceRecord.h"
#include "fixedarray/Scan3DParts.h"
#include "fixedarray/Scan3DSettings.h"
#include "fixedarray/Scan3DWriter.h"
#include "model/HeaderGlobals.h"
#include "model/ProcessingStatus.h"
#include "platform/Dialogs.h"
#include "platform/Paths.h"
#include "platform/Rounding.h"
#include "processing/SpectraFilters.h"
#include "processing/TraceLoopWorkers.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <optional>
#include <vector>

// Output traces run row by row, NY to a row: p is the row and q the place in it, which is the
// y-scan's number. With NY = 3 and TY = 4, j = 5 gives p = 2 and q = 2, so trace 4 * 1 + 2 = 6. NY
// is a divisor and must not be 0.
std::int64_t CrossingYTrace(std::int64_t j, std::int32_t NY, std::int32_t TY) {
  const std::int64_t p = (j - 1) / NY + 1;
  const std::int64_t q = (j - 1) % NY + 1;
  return static_cast<std::int64_t>(TY) * (q - 1) + p;
}

// Splits j into scan b and place k, moves k and puts the two together again, so a shift cannot run
// into a neighbouring scan. With TY = 10, offset 1 and dx 0.5 the shift is 2: j = 15 reads trace
// 13, while j = 11 would fall before its scan and is held at 11. A dx of 0 means no shift.
std::int64_t ShiftedPolarizationTrace(std::int64_t j, std::int32_t TY, double offset, double dx) {
  const std::int64_t b = (j - 1) / TY + 1;
  std::int64_t k = (j - 1) % TY + 1 - (dx != 0 ? platform::Round32(offset / dx) : 0);
  k = k <= 0 ? 1 : std::min<std::int64_t>(k, TY);
  return static_cast<std::int64_t>(TY) * (b - 1) + k;
}

std::string Scan3DResultFileName() { return ScanRawFileName(); }

std::string Scan3DEnvelopeFileName() {
  const std::string raw = ScanRawFileName();
  // The extension is cut off and put back behind "Sec", so scan.dat gives scanSec.dat. A raw name
  // without one gets ".dat".
  const std::string ext = platform::ExtractFileExt(raw);
  return raw.substr(0, raw.size() - ext.size()) + "Sec" + (ext.empty() ? ".dat" : ext);
}

namespace {

struct TMergePart {
  TProfileTraceReader Reader;
  std::string Name;
  std::int32_t Samples = 0;
};

bool OpenPart(TMergePart& p, int index) {
  p.Name = Scan3D.ScanPartFileNames[static_cast<std::size_t>(index)];
  // Reading the part's parameter file overwrites the header globals. They are put back at once,
  // because the result takes its format, time increment and trace increment from the header the
  // caller left; the part's format code is all that is kept.
  const THeaderGlobals kept = Header;
  const bool read = ReadParameterFileOf(p.Name);
  const std::int32_t format = Header.DataFormatCode;
  Header = kept;
  p.Samples = Scan3D.ScanPartSamples[static_cast<std::size_t>(index)];
  if (!read || !p.Reader.Open(p.Name, format, p.Samples)) {
    platform::ShowError("error during opening inputdatafile " + p.Name);
    return false;
  }
  return true;
}

// Reads trace n of a part into buf[1..samples] (zeros beyond its own
// samples); a trace beyond the part's end reads as zeros.
// Says whether the trace was read.
bool ReadInto(TMergePart& p, std::int64_t n, std::vector<float>& buf, std::int32_t samples) {
  // The slots are used again from batch to batch, so the old samples must go first. This also
  // gives the zero tail when the part is shorter than the output, and the zero trace when the read
  // fails.
  std::fill(buf.begin(), buf.end(), 0.0f);
  if (!p.Reader.Read(n)) return false;
  const std::int32_t m = std::min(p.Samples, samples);
  std::copy(TraceIo.TraceSamples.begin() + 1, TraceIo.TraceSamples.begin() + 1 + m, buf.begin() + 1);
  return true;
}

} // namespace

// Acquisition type a picks the parts: 0 reads the x part alone, 1 the y part alone, higher types
// both. Type 2 pairs crossing scans through CrossingYTrace; types 3 and 4 pair traces of the same
// number, apart from the polarization shift. An early return with error set happens before Commit.
void Generate3DScanFile(bool& error, bool envelope) {
  error = false;
  const TKor3DScanControls& c = Kor3DScanControls;
  const int a = c.DataAcquisitionType.ItemIndex;
  const int f = c.DataFormatRadioGroup.ItemIndex;
  const TScanCounts n = ScanCountsFromControls();
  ProcessingStatus.Memo1.Clear();
  ProcessingStatus.Memo1.Add("generate 3D-file");
  ProcessingStatus.StatusMemoLine = 1;
  // The cast comes before the product, so large surveys are multiplied in 64 bits. Types 1 and 4
  // count along the y grid and leave this total at 0.
  const std::int64_t xTotal = a == 1 || a == 4 ? 0 : static_cast<std::int64_t>(n.TX) * n.NX;
  const std::int64_t yTotal = a == 0 ? 0 : static_cast<std::int64_t>(n.TY) * n.NY;
  // For type 2 this also rules out NY = 0, by which CrossingYTrace and readBatch divide.
  if ((a == 1 || a == 2) && yTotal <= 0) {
    platform::ShowError("entered number of traces for y-scans <= 0");
    error = true;
    return;
  }
  // Type 2 reads y-scan q at its trace p for every output trace: an x grid
  // larger than the y grid would read past the y part's last trace.
  if (a == 2 && xTotal > yTotal) {
    platform::ShowError("x-scans (" + std::to_string(n.NX) + " scans of " + std::to_string(n.TX) +
                        " traces) do not fit the y-scans (" + std::to_string(n.NY) + " scans of " +
                        std::to_string(n.TY) + " traces)");
    error = true;
    return;
  }
  const bool useX = a != 1, useY = a >= 1;
  const bool both = a >= 2;
  // An envelope file is written just for runs that read both parts; for types 0 and 1 the wish is
  // dropped.
  envelope = envelope && both;
  TMergePart xPart, yPart;
  if (useX && !OpenPart(xPart, 1)) {
    error = true;
    return;
  }
  if (useY && !OpenPart(yPart, 2)) {
    error = true;
    return;
  }
  // The output is as long as the longer part, and ReadInto fills up the shorter with zeros. With
  // 512 and 1024 samples, the mean beyond sample 512 is half the longer trace's value.
  const std::int32_t ns = std::max(useX ? xPart.Samples : 0, useY ? yPart.Samples : 0);
  const std::int32_t format = Header.DataFormatCode;
  TScanPartWriter out, sec;
  out.SetLayout(format, ns);
  sec.SetLayout(format, ns);
  if (!out.Create(Scan3DResultFileName()) || (envelope && !sec.Create(Scan3DEnvelopeFileName()))) {
    error = true;
    return;
  }
  const std::int64_t total = a == 1 || a == 4 ? yTotal : xTotal;
  Scan3D.Scan3DMaxValue = 0;
  out.TrackMaximum(&Scan3D.Scan3DMaxValue);
  // Type 2 is excluded, so the crossing order and the shift cannot meet; yTraceOf relies on that
  // when it replaces yi.
  const bool shift = (f == kScanFormatIds || f == kScanFormatIdsFixedArray) && (a == 3 || a == 4) &&
                     Scan3D.ScanPolarizationOffset != 0;
  // Just one part is shifted, the one whose range starts later; the other is read at trace j. With
  // equal starts the x part is the shifted one.
  const bool yLater = Scan3D.ScanPolarization2Range[0] > Scan3D.ScanPolarization1Range[0];
  const std::int32_t envelopeLength = NextPowerOfTwo(std::max(ns, 1));
  // The buffers are 1-based, hence the extra element, and must hold the envelope length as well as
  // the trace: 700 samples give 1024 and a buffer of 1025.
  const std::size_t length = static_cast<std::size_t>(std::max(envelopeLength, ns)) + 1;
  const bool larger = c.AddXYScansByXOR.Checked;
  // Taken once here, so the workers need not read the header globals, whose layout fields the
  // reading thread swaps during each read.
  const float dt1000 = Header.TimeIncrement * 1000;
  // The traces go in batches, two at a time: while the worker pool takes
  // the envelopes of one batch (each trace's own, so the bytes do not
  // depend on the worker count), this thread writes the batch before in
  // order and reads the batch after.
  //
  // Type 2 reads y-scan q at trace p for output trace (p - 1) NY + q: in
  // output order one y trace per scan, TY traces apart. A batch of rows
  // p0..p0 + P - 1 reads instead, scan by scan, the P neighbouring traces
  // of each y-scan in one block; every other part is read in order.
  const bool crossing = a == 2;
  constexpr std::int64_t kBatchTraces = 2048;
  // A crossing batch is made of whole rows. With NY = 100 and TY = 500 it holds 20 rows, 2000
  // traces; an NY above 2048 would divide to 0 and is held at one row.
  const std::int64_t rows = crossing ? std::clamp<std::int64_t>(kBatchTraces / std::max(n.NY, 1), 1, std::max(n.TY, 1)) : 1;
  const std::int64_t batch = crossing ? std::max<std::int64_t>(rows * n.NY, 1) : kBatchTraces;
  if (useX) xPart.Reader.ReadAhead();
  // For the crossing order the block is one run of neighbouring traces, as readBatch asks for
  // them; 0 leaves the default block size.
  if (useY) yPart.Reader.ReadAhead(crossing ? rows : 0);
  struct TSlot {
    std::vector<float> X, Y, EnvelopeX, EnvelopeY;
    TTraceHeaderRecord Header{}, YHeader{};
    bool HasX = false, HasY = false, Failed = false;
  };
  // A survey smaller than a batch allocates no more slots than it has traces, but at least one.
  const std::size_t slotCount = static_cast<std::size_t>(std::min<std::int64_t>(batch, std::max<std::int64_t>(total, 1)));
  std::array<std::vector<TSlot>, 2> sets;
  for (std::vector<TSlot>& slots : sets) {
    slots.resize(slotCount);
    for (TSlot& slot : slots) {
      slot.X.assign(length, 0.0f);
      slot.Y.assign(length, 0.0f);
      if (envelope) {
        slot.EnvelopeX.assign(length, 0.0f);
        slot.EnvelopeY.assign(length, 0.0f);
      }
    }
  }
  // The header a trace takes is the one the reads left last in output
  // order: the x trace's, else the y trace's, else the trace before's.
  TTraceHeaderRecord lastHeader = TraceIo.TraceHeader();
  const auto yTraceOf = [&](std::int64_t j) {
    std::int64_t yi = crossing ? CrossingYTrace(j, n.NY, n.TY) : j;
    if (shift && yLater) yi = ShiftedPolarizationTrace(j, n.TY, Scan3D.ScanPolarizationOffset, Header.TraceIncrement);
    return yi;
  };
  const auto readY = [&](TSlot& slot, std::int64_t j) {
    slot.HasY = ReadInto(yPart, yTraceOf(j), slot.Y, ns);
    // Kept apart because the x read that follows overwrites TraceIo's header before the choice
    // between the two is made.
    if (slot.HasY) slot.YHeader = TraceIo.TraceHeader();
  };
  const auto readBatch = [&](std::vector<TSlot>& slots, std::int64_t first, std::int64_t count) {
    if (useY && crossing) {
      const std::int64_t last = first + count - 1;
      const std::int64_t pFirst = (first - 1) / n.NY + 1, pLast = (last - 1) / n.NY + 1;
      // With NY = 3 and a batch of j = 1..6, q = 1 reads j = 1 and 4, which are y traces 1 and 2;
      // q = 2 reads j = 2 and 5, which are TY + 1 and TY + 2.
      for (std::int64_t q = 1; q <= n.NY; ++q)
        for (std::int64_t p = pFirst; p <= pLast; ++p) {
          const std::int64_t j = (p - 1) * n.NY + q;
          // The last batch can end inside a row when the x total is no multiple of NY; the test
          // keeps the slot index within the batch.
          if (j >= first && j <= last) readY(slots[static_cast<std::size_t>(j - first)], j);
        }
    } else if (useY) {
      for (std::int64_t b = 0; b < count; ++b)
        readY(slots[static_cast<std::size_t>(b)], first + b);
    }
    // This loop stays in output order for type 2 too, since lastHeader carries over from one trace
    // to the next, even across batches.
    for (std::int64_t b = 0; b < count; ++b) {
      const std::int64_t j = first + b;
      TSlot& slot = slots[static_cast<std::size_t>(b)];
      if (useX) {
        const std::int64_t xi = shift && !yLater
                                    ? ShiftedPolarizationTrace(j, n.TY, Scan3D.ScanPolarizationOffset, Header.TraceIncrement)
                                    : j;
        slot.HasX = ReadInto(xPart, xi, slot.X, ns);
      }
      if (useX && slot.HasX) lastHeader = TraceIo.TraceHeader();
      else if (useY && slot.HasY) lastHeader = slot.YHeader;
      slot.Header = lastHeader;
    }
  };
  TTraceLoopWorkers workers(envelope ? TraceLoopWorkerCount() : 1);
  // The worker item holds a reference to this pointer, so one item serves both sets; the pointer
  // must be set before the workers start.
  std::vector<TSlot>* envelopeSlots = nullptr;
  const TTraceLoopWorkers::TItem envelopes = [&envelopeSlots, envelopeLength, dt1000](std::int32_t b, std::int32_t) {
    TSlot& slot = (*envelopeSlots)[static_cast<std::size_t>(b)];
    bool failedX = false, failedY = false;
    ComputeInstantaneousAttribute(slot.X, slot.EnvelopeX, envelopeLength, failedX, "envelope", dt1000);
    ComputeInstantaneousAttribute(slot.Y, slot.EnvelopeY, envelopeLength, failedY, "envelope", dt1000);
    slot.Failed = failedX || failedY;
  };
  bool attributeFailed = false;
  const auto writeBatch = [&](const std::vector<TSlot>& slots, std::int64_t first, std::int64_t count) {
    const std::size_t m = static_cast<std::size_t>(ns);
    float* samples = TraceIo.TraceSamples.data() + 1;
    for (std::int64_t b = 0; b < count; ++b) {
      const std::int64_t j = first + b;
      const TSlot& slot = slots[static_cast<std::size_t>(b)];
      TraceIo.TraceHeader() = slot.Header;
      const float* x = slot.X.data() + 1;
      const float* y = slot.Y.data() + 1;
      // The choice is made once per trace, leaving a constant flag in the sample loops. For x = -3
      // and y = 2 the larger absolute value gives -3, the mean -0.5.
      if (a == 0) std::copy(x, x + m, samples);
      else if (a == 1) std::copy(y, y + m, samples);
      else if (larger)
        for (std::size_t i = 0; i < m; ++i) samples[i] = CombineScanSamples(x[i], y[i], true);
      else
        for (std::size_t i = 0; i < m; ++i) samples[i] = CombineScanSamples(x[i], y[i], false);
      // The merged trace must be out before the envelope part below, which fills the same TraceIo
      // samples.
      if (!out.Write(true)) return false;
      if (envelope) {
        // A failed envelope (no positive sample interval) writes zeros.
        attributeFailed = attributeFailed || slot.Failed;
        const float* ex = slot.EnvelopeX.data() + 1;
        const float* ey = slot.EnvelopeY.data() + 1;
        if (slot.Failed) std::fill(samples, samples + m, 0.0f);
        else
          for (std::size_t i = 0; i < m; ++i) samples[i] = CombineScanSamples(ex[i], ey[i], true);
        if (!sec.Write(false)) return false;
      }
      if (j % 100 == 0) ProcessingStatus.WriteCounterLine("generate trace no: " + std::to_string(j));
    }
    return true;
  };
  // The last batch may be short: with a total of 5000 and batches of 2048, the one starting at
  // 4097 has 904 traces.
  const auto countOf = [total, batch](std::int64_t first) { return std::min<std::int64_t>(batch, total - first + 1); };
  // The loop expects its current set to be filled already. A total of 0 skips both and goes on to
  // commit a result without traces.
  if (total >= 1) readBatch(sets[0], 1, countOf(1));
  // On even k set 0 is current, on odd k set 1. So at k = 1 the workers have set 1, while set 0,
  // enveloped at k = 0, is written and then filled for k = 2.
  for (std::int64_t first = 1, k = 0; first <= total; first += batch, ++k) {
    std::vector<TSlot>& current = sets[static_cast<std::size_t>(k % 2)];
    std::vector<TSlot>& other = sets[static_cast<std::size_t>((k + 1) % 2)];
    const std::int64_t next = first + batch;
    bool written = true;
    {
      // The started work lives in this block and is destroyed at its end, before current is
      // written below or becomes the other set. Inside the block this thread leaves current alone.
      envelopeSlots = &current;
      std::optional<TTraceLoopWorkers::TStarted> started;
      if (envelope) started.emplace(workers, static_cast<std::int32_t>(countOf(first)), envelopes);
      // The write must come before the refill of the same set. The count is a full batch, because
      // just the last one can be short and that one is written below.
      if (k > 0) written = writeBatch(other, first - batch, batch);
      if (written && next <= total) readBatch(other, next, countOf(next));
    }
    if (!written) {
      error = true;
      return;
    }
    // The last batch has no following turn to write it, so it goes out here, after its envelopes.
    if (next > total && !writeBatch(current, first, countOf(first))) {
      error = true;
      return;
    }
  }
  xPart.Reader.Close();
  yPart.Reader.Close();
  // Direction, count and length describe the result, not a part, and are set in the header globals
  // before Commit.
  Header.TraceCount = static_cast<std::int32_t>(total);
  Header.SamplesPerTrace = ns;
  const bool yDirection = a == 1 || a == 4;
  Header.ProfileDirection = yDirection ? "Y" : "X";
  Header.ProfileConstantDirection = yDirection ? "X" : "Y";
  if (!out.Commit(envelope ? &sec : nullptr)) error = true;
  // A sample interval that is not positive gives no envelope: the merge
  // has still run through, and says so by its error.
  if (attributeFailed) error = true;
}
