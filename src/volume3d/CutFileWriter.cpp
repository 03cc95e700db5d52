/*
 * Writes the shown cut as a data file of traces, refined between columns and rows by the
 * interpolation factors. The global Header is saved, overwritten to describe the cut, used while
 * the traces are written, and restored at the end on success and failure alike. Records go to a
 * scratch file, which is committed together with the parameter file only when every step has
 * succeeded.
 */
#include "volume3d/CutFileWriter.h"

#include "datafile/FileHeader.h"
#include "datafile/TraceRecord.h"
#include "model/HeaderGlobals.h"
#include "model/HeaderState.h"
#include "platform/BinaryFile.h"
#include "platform/Dialogs.h"
#include "platform/SafeRewrite.h"
#include "volume3d/SliceRendering.h"

#include <algorithm>
#include <cstdio>
#include <vector>

bool WriteActualCutToDataFile(const TCutFileSource& cut) {
  SaveHeaderState();
  // Kept apart from the saved header state and put back by hand after RestoreHeaderState.
  const std::string direction = Header.ProfileDirection, constant = Header.ProfileConstantDirection;
  const double xStart = Header.XStart, yStart = Header.YStart;
  const std::int32_t Fh = std::max(1, cut.InterpolationX), Fv = std::max(1, cut.InterpolationY);
  // Rows are limited so that R * Fv never exceeds kCutTraceLength.
  const std::int32_t C = cut.ColumnCount, R = std::clamp(cut.RowCount, 0, kCutTraceLength / Fv);
  // Traces are added only between columns: 5 columns with factor 4 give 17 traces. Without columns
  // the count is not positive and the trace loop does not run.
  Header.TraceCount = (C - 1) * Fh + 1;
  Header.SamplesPerTrace = R * Fv;
  Header.TraceIncrement = static_cast<float>(cut.HorizontalIncrement / Fh);
  Header.TimeIncrement = static_cast<float>(cut.VerticalIncrement / Fv);
  Header.DataType = 0;
  Header.StartTime = cut.VerticalStart;
  const double H0 = cut.HorizontalStart, K = cut.ConstantCoordinate;
  // Uses the increment as stored in float, the same one that places the traces below, so the end
  // coordinate agrees with the last trace.
  const double L = (Header.TraceCount - 1) * static_cast<double>(Header.TraceIncrement);
  // For data whose type name starts this way, y-cut and slice swap roles: the slice is written at
  // constant y and the y-cut at constant z.
  const bool fd = Header.DataTypeName.rfind("FD-Snapshots", 0) == 0;
  // 0: along y at constant x; 1: along x at constant y; 2: a time slice.
  int orientation = 2;
  if (cut.View == TCutView::XCut) {
    orientation = 0;
    Header.ProfileDirection = "Y", Header.ProfileConstantDirection = "X";
    Header.YStart = H0, Header.YEnd = H0 + L, Header.XStart = Header.XEnd = K;
  } else if ((cut.View == TCutView::YCut && !fd) || (cut.View == TCutView::Slice && fd)) {
    orientation = 1;
    Header.ProfileDirection = "X", Header.ProfileConstantDirection = "Y";
    Header.XStart = H0, Header.XEnd = H0 + L, Header.YStart = Header.YEnd = K, Header.ZStart = Header.ZEnd = 0;
  } else {
    Header.ProfileDirection = "X", Header.ProfileConstantDirection = "Z";
    Header.XStart = H0, Header.XEnd = H0 + L, Header.YStart = Header.YEnd = 0, Header.ZStart = Header.ZEnd = K;
    Header.DataType = 4;
    Header.TimeDimension = Header.DistanceDimension;
  }
  // Spreads the memo line over six comment lines of 20 characters. 45 characters fill two lines
  // and 5 places of the third; the other three are emptied, and text past 120 is dropped.
  for (int part = 0; part < 6; ++part)
    Header.HeaderCommentLines[static_cast<std::size_t>(6 + part)] =
        cut.MemoFirstLine.size() > static_cast<std::size_t>(20 * part) ? cut.MemoFirstLine.substr(20 * part, 20) : "";

  const std::string target = TraceIo.OutputDataFileName, parameterTarget = Header.OutputParameterFileName;
  const std::string scratch = platform::UniqueScratchName(target);
  const std::int32_t recordLength = TraceRecordLength();
  platform::TBinaryFile out(scratch);
  bool failed = target.empty() || !out.Create(recordLength);
  if (failed) {
    out.IOResult();
    platform::ShowError("error during assigning output file " + target);
  } else {
    out.UseBlockBuffer(1 << 20);
  }
  const std::int32_t ns = R * Fv;
  std::vector<float> A(static_cast<std::size_t>(ns) + 2, 0.0f), B(A.size(), 0.0f), samples(A.size(), 0.0f);
  std::vector<std::int32_t> column(static_cast<std::size_t>(R) + 2, 0);
  // A column holds no more rows than its stride and the cut buffer's side:
  // the rows of a taller cut (a volume deeper than the buffer) are zeros,
  // as the columns beyond the cut are.
  const std::int32_t held = std::min({R, std::max(0, cut.RowStride), kCutArraySide});
  // Loads column u, counted from 1, into to. A column outside the cut comes out as zeros, so
  // asking for the one after the last is allowed.
  const auto fill = [&](std::int32_t u, std::vector<float>& to) {
    for (std::int32_t k = 1; k <= R; ++k)
      column[static_cast<std::size_t>(k)] =
          u >= 1 && u <= C && k <= held && cut.CutValues != nullptr
              ? cut.CutValues[static_cast<std::size_t>(u - 1) * static_cast<std::size_t>(cut.RowStride) + k - 1]
              : 0;
    ResampleCutColumn(column.data(), R, Fv, to.data());
  };
  std::int32_t c = 0;
  auto& h = TraceIo.TraceHeader();
  for (std::int32_t i = 1; i <= Header.TraceCount && !failed; ++i) {
    h.TraceNumber = i, h.SampleCount = ns, h.FieldRecordNumber = 0, h.EnsembleNumber = i;
    h.CmpSortNumbers[0] = h.CmpSortNumbers[1] = h.CmpSortNumbers[2] = 0;
    h.TimeDelay = 0;
    const double along = (i - 1) * static_cast<double>(Header.TraceIncrement);
    if (orientation == 0)
      h.ShotX = Header.XStart, h.ShotY = Header.YStart + along, h.ShotZ = 0, h.Distance = h.ShotY;
    else if (orientation == 1)
      h.ShotX = Header.XStart + along, h.ShotY = Header.YStart, h.ShotZ = 0, h.Distance = h.ShotX;
    else
      h.ShotX = Header.XStart + along, h.ShotY = 0, h.ShotZ = Header.ZStart, h.Distance = h.ShotX;
    // Shot, receiver and midpoint share one position, as each trace stands for a single point
    // along the cut.
    h.ReceiverX = h.CmpX = h.ShotX;
    h.ReceiverY = h.CmpY = h.ShotY;
    h.ReceiverZ = h.ShotZ;
    // c counts the traces since the last column was loaded. With Fh = 4, traces 1, 5 and 9 load
    // columns 1, 2 and 3 into A and the following one into B.
    if (c % Fh == 0) {
      const std::int32_t u = (i + Fh - 1) / Fh;
      if (u >= 1 && u <= kCutArraySide) fill(u, A);
      if (u >= 0 && u < kCutArraySide) fill(u + 1, B);
      c = 0;
    }
    // Blends linearly between the two columns: for c = 1 and Fh = 4, values 100 and 200 give 125.
    // At c = 0 column B has no weight, so the last trace is the last column unchanged.
    for (std::int32_t s = 1; s <= ns; ++s)
      samples[static_cast<std::size_t>(s)] =
          static_cast<float>(A[static_cast<std::size_t>(s)] + (B[static_cast<std::size_t>(s)] - A[static_cast<std::size_t>(s)]) * static_cast<double>(c) / Fh);
    ++c;
    WriteTraceRecord(out, samples.data(), TraceIo.TraceHeaderRecord, ns, scratch, recordLength, failed);
  }
  bool written = false;
  if (out.IsOpen()) {
    out.Close();
    // Asked after Close, because buffered records may reach the disk only then and a late write
    // error must still prevent the commit.
    if (out.IOResult() != 0) failed = true;
    if (failed)
      std::remove(scratch.c_str());
    else if (CommitDataWithParameterFile(scratch, target, parameterTarget) != TPairCommit::Done)
      platform::ShowError("error during assigning output file " + target);
    else
      written = true;
  }
  // Must come before the four assignments below, which would otherwise be open to being
  // overwritten by the restored state.
  RestoreHeaderState();
  Header.ProfileDirection = direction, Header.ProfileConstantDirection = constant;
  Header.XStart = xStart, Header.YStart = yStart;
  return written;
}
