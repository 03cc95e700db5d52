/*
 * Writes a vertical cut through a 3D volume out as a 2D profile, one trace for each raster column
 * the cut plane meets. The three cut points are checked first, then the global Header is filled
 * with the geometry of the cut and the columns are written to a scratch file. Only a complete,
 * non-empty scratch file is committed together with its parameter file. Header is shared state: it
 * is borrowed for the export and restored on the paths that changed it.
 */
#include "volume3d/IndCutProfileExport.h"

#include "datafile/FileHeader.h"
#include "datafile/TraceRecord.h"
#include "model/HeaderGlobals.h"
#include "platform/BinaryFile.h"
#include "platform/Dialogs.h"
#include "platform/SafeRewrite.h"

#include <cmath>
#include <cstdio>
#include <vector>

// Exactly two points must have Z equal to 1 and one a larger Z; a point with Z below 1 counts for
// neither, so the test fails.
bool IndividualCutIsVertical(const std::array<TIndCutPoint, 3>& p) {
  int deeper = 0;
  for (const TIndCutPoint& q : p) deeper += q.Z > 1;
  int atTop = 0;
  for (const TIndCutPoint& q : p) atTop += q.Z == 1;
  return deeper == 1 && atTop == 2;
}

TIndCutProfileResult WriteIndividualCutDataFile(const TIndCutProfileExport& e) {
  TIndCutProfileResult r;
  if (!IndividualCutIsVertical(e.Points)) {
    platform::Dialogs::MessageDlg(kIndCutNotVerticalMessage, platform::TMsgDlgType::Information, platform::mbAbort);
    return r;
  }
  if (e.Volume == nullptr || e.Volume->Empty()) return r;
  const THeaderGlobals saved = Header;
  const T3DSmallIntArray& v = *e.Volume;
  // Node indices start at 1, so node 1 lies on the origin: index 5 with increment 0.5 and origin
  // 10 gives 12.
  const double xStart = (e.Points[0].X - 1.0) * e.IncrementX + e.OriginX;
  const double xEnd = (e.Points[1].X - 1.0) * e.IncrementX + e.OriginX;
  const double yStart = (e.Points[0].Y - 1.0) * e.IncrementY + e.OriginY;
  const double yEnd = (e.Points[1].Y - 1.0) * e.IncrementY + e.OriginY;
  Header.XStart = xStart, Header.XEnd = xEnd, Header.YStart = yStart, Header.YEnd = yEnd;
  // The axis with the larger span becomes the profile direction, and equal spans go to X. Spans of
  // 3 in x and -4 in y give "Y" with Reversed set.
  if (std::fabs(yEnd - yStart) > std::fabs(xEnd - xStart)) {
    Header.ProfileDirection = "Y", Header.ProfileConstantDirection = "X";
    r.Reversed = yEnd < yStart;
  } else {
    Header.ProfileDirection = "X", Header.ProfileConstantDirection = "Y";
    r.Reversed = xEnd < xStart;
  }
  Header.DataType = 0;
  Header.ZStart = Header.ZEnd = 0;
  Header.SamplesPerTrace = v.Ns();
  Header.StartTime = e.StartTime;
  // Cuts the memo line into 20-character pieces: 45 characters fill two entries, put 5 in the
  // third and empty the rest. The size test keeps substr from throwing past the end.
  for (int part = 0; part < 6; ++part)
    Header.HeaderCommentLines[static_cast<std::size_t>(6 + part)] =
        e.MemoFirstLine.size() > static_cast<std::size_t>(20 * part) ? e.MemoFirstLine.substr(20 * part, 20) : "";

  const std::string scratch = platform::UniqueScratchName(e.DataFile);
  const std::int32_t recordLength = TraceRecordLength();
  platform::TBinaryFile out(scratch);
  bool failed = e.DataFile.empty() || !out.Create(recordLength);
  if (failed) {
    out.IOResult();
    platform::ShowError("error during assigning output file " + e.DataFile);
    Header = saved;
    return r;
  }
  const std::int32_t ns = v.Ns();
  std::vector<float> samples(static_cast<std::size_t>(ns) + 2, 0.0f);
  auto& h = TraceIo.TraceHeader();
  std::int32_t count = 0;
  // The first failed write ends the export: what stands is all or nothing.
  for (std::int32_t i = 1; i <= v.N1() && !failed; ++i)
    for (std::int32_t j = 1; j <= v.N2() && !failed; ++j) {
      // Testing the top sample is enough, since a vertical plane holds a column at every depth or
      // at none.
      if (!OnIndividualCut(e.Plane, i, j, 1)) continue;
      ++count;
      h.TraceNumber = h.EnsembleNumber = count;
      h.SampleCount = ns;
      h.FieldRecordNumber = 0;
      h.CmpSortNumbers[0] = h.CmpSortNumbers[1] = h.CmpSortNumbers[2] = 0;
      h.TimeDelay = 0;
      h.ShotX = h.ReceiverX = h.CmpX = (i - 1.0) * e.IncrementX + e.OriginX;
      h.ShotY = h.ReceiverY = h.CmpY = (j - 1.0) * e.IncrementY + e.OriginY;
      h.ShotZ = h.ReceiverZ = 0;
      h.Distance = 0;
      const auto* column = v.Trace(i, j);
      // Samples count from 1; element 0 stays zero.
      for (std::int32_t k = 1; k <= ns; ++k) samples[static_cast<std::size_t>(k)] = column[k];
      WriteTraceRecord(out, samples.data(), TraceIo.TraceHeaderRecord, ns, scratch, recordLength, failed);
    }
  out.Close();
  if (out.IOResult() != 0) failed = true;
  Header.TraceCount = count;
  const double length = std::hypot(xEnd - xStart, yEnd - yStart);
  // There are count - 1 gaps, so 11 traces over length 10 give 1.0; a single trace would divide by
  // zero.
  Header.TraceIncrement = count >= 2 ? static_cast<float>(length / (count - 1)) : 1.0f;
  r.TraceCount = count, r.TraceIncrement = Header.TraceIncrement;
  if (failed || count == 0) {
    std::remove(scratch.c_str());
  } else if (CommitDataWithParameterFile(scratch, e.DataFile, e.ParameterFile) != TPairCommit::Done) {
    platform::ShowError("error during assigning output file " + e.DataFile);
  } else {
    r.Written = true;
  }
  // Restored only after the commit, which still runs with the cut's values in Header.
  Header = saved;
  return r;
}
