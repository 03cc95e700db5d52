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
#include <cmath>
#include <vector>

std::int64_t CrossingYTrace(std::int64_t j, std::int32_t NY, std::int32_t TY) {
  const std::int64_t p = (j - 1) / NY + 1;
  const std::int64_t q = (j - 1) % NY + 1;
  return static_cast<std::int64_t>(TY) * (q - 1) + p;
}

std::int64_t ShiftedPolarizationTrace(std::int64_t j, std::int32_t TY, double offset, double dx) {
  const std::int64_t b = (j - 1) / TY + 1;
  std::int64_t k = (j - 1) % TY + 1 - (dx != 0 ? platform::Round32(offset / dx) : 0);
  k = k <= 0 ? 1 : std::min<std::int64_t>(k, TY);
  return static_cast<std::int64_t>(TY) * (b - 1) + k;
}

float CombineScanSamples(float x, float y, bool largerAbsolute) {
  if (largerAbsolute) return std::fabs(x) > std::fabs(y) ? x : y;
  return (x + y) * 0.5f;
}

std::string Scan3DResultFileName() { return ScanRawFileName(); }

std::string Scan3DEnvelopeFileName() {
  const std::string raw = ScanRawFileName();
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
void ReadInto(TMergePart& p, std::int64_t n, std::vector<float>& buf, std::int32_t samples) {
  std::fill(buf.begin(), buf.end(), 0.0f);
  if (!p.Reader.Read(n)) return;
  const std::int32_t m = std::min(p.Samples, samples);
  std::copy(TraceIo.TraceSamples.begin() + 1, TraceIo.TraceSamples.begin() + 1 + m, buf.begin() + 1);
}

} // namespace

void Generate3DScanFile(bool& error, bool envelope) {
  error = false;
  const TKor3DScanControls& c = Kor3DScanControls;
  const int a = c.DataAcquisitionType.ItemIndex;
  const int f = c.DataFormatRadioGroup.ItemIndex;
  const TScanCounts n = ScanCountsFromControls();
  ProcessingStatus.Memo1.Clear();
  ProcessingStatus.Memo1.Add("generate 3D-file");
  ProcessingStatus.StatusMemoLine = 1;
  const std::int64_t xTotal = a == 1 || a == 4 ? 0 : static_cast<std::int64_t>(n.TX) * n.NX;
  const std::int64_t yTotal = a == 0 ? 0 : static_cast<std::int64_t>(n.TY) * n.NY;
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
  const bool shift = (f == kScanFormatIds || f == kScanFormatIdsFixedArray) && (a == 3 || a == 4) &&
                     Scan3D.ScanPolarizationOffset != 0;
  const bool yLater = Scan3D.ScanPolarization2Range[0] > Scan3D.ScanPolarization1Range[0];
  const std::int32_t envelopeLength = NextPowerOfTwo(std::max(ns, 1));
  const std::size_t length = static_cast<std::size_t>(std::max(envelopeLength, ns)) + 1;
  const bool larger = c.AddXYScansByXOR.Checked;
  const float dt1000 = Header.TimeIncrement * 1000;
  // The traces go in batches: read and combined in order on this thread,
  // the envelopes of a batch on the worker pool (each trace's own, so the
  // bytes do not depend on the worker count), written in order.
  constexpr std::int64_t kBatch = 256;
  struct TSlot {
    std::vector<float> X, Y, EnvelopeX, EnvelopeY;
    TTraceHeaderRecord Header{};
    bool Failed = false;
  };
  std::vector<TSlot> slots(static_cast<std::size_t>(std::min<std::int64_t>(kBatch, std::max<std::int64_t>(total, 1))));
  for (TSlot& slot : slots) {
    slot.X.assign(length, 0.0f);
    slot.Y.assign(length, 0.0f);
    if (envelope) {
      slot.EnvelopeX.assign(length, 0.0f);
      slot.EnvelopeY.assign(length, 0.0f);
    }
  }
  TTraceLoopWorkers workers(envelope ? TraceLoopWorkerCount() : 1);
  const TTraceLoopWorkers::TItem envelopes = [&slots, envelopeLength, dt1000](std::int32_t b, std::int32_t) {
    TSlot& slot = slots[static_cast<std::size_t>(b)];
    bool failedX = false, failedY = false;
    ComputeInstantaneousAttribute(slot.X, slot.EnvelopeX, envelopeLength, failedX, "envelope", dt1000);
    ComputeInstantaneousAttribute(slot.Y, slot.EnvelopeY, envelopeLength, failedY, "envelope", dt1000);
    slot.Failed = failedX || failedY;
  };
  bool attributeFailed = false;
  for (std::int64_t first = 1; first <= total; first += kBatch) {
    const std::int64_t count = std::min<std::int64_t>(kBatch, total - first + 1);
    for (std::int64_t b = 0; b < count; ++b) {
      const std::int64_t j = first + b;
      TSlot& slot = slots[static_cast<std::size_t>(b)];
      std::int64_t xi = j, yi = j;
      if (a == 2) yi = CrossingYTrace(j, n.NY, n.TY);
      if (shift) {
        const std::int64_t r =
            ShiftedPolarizationTrace(j, n.TY, Scan3D.ScanPolarizationOffset, Header.TraceIncrement);
        (yLater ? yi : xi) = r;
      }
      if (useY) ReadInto(yPart, yi, slot.Y, ns);
      if (useX) ReadInto(xPart, xi, slot.X, ns);
      slot.Header = TraceIo.TraceHeader();
    }
    if (envelope) {
      const TTraceLoopWorkers::TStarted started(workers, static_cast<std::int32_t>(count), envelopes);
    }
    for (std::int64_t b = 0; b < count; ++b) {
      const std::int64_t j = first + b;
      const TSlot& slot = slots[static_cast<std::size_t>(b)];
      TraceIo.TraceHeader() = slot.Header;
      for (std::int32_t i = 1; i <= ns; ++i) {
        const std::size_t k = static_cast<std::size_t>(i);
        TraceIo.TraceSamples[k] = a == 0 ? slot.X[k] : a == 1 ? slot.Y[k] : CombineScanSamples(slot.X[k], slot.Y[k], larger);
      }
      if (!out.Write(true)) {
        error = true;
        return;
      }
      if (envelope) {
        // A failed envelope (no positive sample interval) writes zeros.
        attributeFailed = attributeFailed || slot.Failed;
        for (std::int32_t i = 1; i <= ns; ++i) {
          const std::size_t k = static_cast<std::size_t>(i);
          TraceIo.TraceSamples[k] =
              slot.Failed ? 0.0f : CombineScanSamples(slot.EnvelopeX[k], slot.EnvelopeY[k], true);
        }
        if (!sec.Write(false)) {
          error = true;
          return;
        }
      }
      if (j % 100 == 0) ProcessingStatus.WriteCounterLine("generate trace no: " + std::to_string(j));
    }
  }
  xPart.Reader.Close();
  yPart.Reader.Close();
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
