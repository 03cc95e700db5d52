#include "analysis2d/ThreeDPickDisplay.h"

#include "analysis2d/DataAnalysisState.h"
#include "analysis2d/PickCommands.h"
#include "datafile/File64.h"
#include "datafile/FileHeader.h"
#include "datafile/ProfileRange.h"
#include "datafile/SlotHeader.h"
#include "datafile/TraceRecord.h"
#include "graphics/ImageCopy.h"
#include "graphics/PickDrawing.h"
#include "interpretation/PhaseCorrection.h"
#include "model/DisplayWindows.h"
#include "model/HeaderGlobals.h"
#include "model/PickSets.h"
#include "model/PlotSettings.h"
#include "model/PlotWindowState.h"
#include "platform/BinaryFile.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace {

// The straight line between the receivers of the first and the last trace
// of a shown profile, and the distance its start has in that profile.
struct TLineEnds {
  bool Valid = false;
  double XStart = 0, YStart = 0, XEnd = 0, YEnd = 0;
  double StartDistance = 0;
  std::int32_t Traces = 0;
};

bool ReadReceiver(platform::TBinaryFile& file, std::int32_t trace, double& x, double& y) {
  Seek64(file, trace - 1);
  if (file.IOResult() != 0) return false;
  ReadTraceRecord(file, TraceIo.TraceSamples.data(), Header.SamplesPerTrace);
  if (TraceIo.TraceReadShort) return false;
  x = TraceIo.TraceHeader().ReceiverX;
  y = TraceIo.TraceHeader().ReceiverY;
  return true;
}

// Expects the header globals to describe the slot's file.
TLineEnds LineEndsOfSlot(int n) {
  TLineEnds e;
  const std::string& file = Header.DataFileNames[static_cast<std::size_t>(n)];
  if (file.empty() || Header.HeaderReadFailed || Header.TraceCount < 1) return e;
  platform::TBinaryFile f(file);
  if (!f.OpenRead(TraceRecordLength())) {
    f.IOResult();
    return e;
  }
  e.Valid = ReadReceiver(f, 1, e.XStart, e.YStart) && ReadReceiver(f, Header.TraceCount, e.XEnd, e.YEnd);
  f.Close();
  f.IOResult();
  e.StartDistance = ProfileRange.ProfileStart;
  e.Traces = Header.TraceCount;
  return e;
}

double Spacing(const TLineEnds& e) {
  if (!e.Valid || e.Traces < 1) return 0;
  return std::hypot(e.XEnd - e.XStart, e.YEnd - e.YStart) / e.Traces;
}

// Whether receiver (rx, ry) lies within bin of the line.
bool NearLine(const TLineEnds& e, double rx, double ry, double bin) {
  const double dx = e.XEnd - e.XStart, dy = e.YEnd - e.YStart;
  double x = rx, y = ry;
  if (std::abs(dy) < std::abs(dx))
    y = e.YStart + (rx - e.XStart) * (dx != 0 ? dy / dx : 0.0);
  else
    x = e.XStart + (ry - e.YStart) * (dy != 0 ? dx / dy : 0.0);
  return std::abs(ry - y) <= bin && std::abs(rx - x) <= bin;
}

// How far along the line the foot of the receiver lies: a pick beside the
// line sits at the trace it was set beside, not further on by its offset.
double AlongLine(const TLineEnds& e, double rx, double ry) {
  const double dx = e.XEnd - e.XStart, dy = e.YEnd - e.YStart;
  const double length = std::hypot(dx, dy);
  if (!(length > 0)) return std::hypot(rx - e.XStart, ry - e.YStart);
  return ((rx - e.XStart) * dx + (ry - e.YStart) * dy) / length;
}

void DrawInto(int k, const TotalLineGraphRecord& set, std::int32_t count, bool restoreFirst) {
  TDataAnalysisBox& box = DataAnalysisBox(k);
  if (restoreFirst) CopyImageToImage(*box.Work, *box.Image, SRCCOPY);
  if (count >= 1) {
    PlotPicksIntoImage(*box.Image, *box.Work, k, count, set, 1, count, TPickDrawOptions{});
  }
  box.Image->Repaint();
}

int ShownLines() {
  if (!PlotSettings.ShowSecondLine) return 1;
  return std::clamp(DisplayWindows.DisplayedLineCount, 1, kDataAnalysisBoxCount);
}

void Approximate(std::int32_t first, std::int32_t last, bool restoreFirst) {
  TotalLineGraphRecord& picks = PickSets.ActualPicks;
  double bin = 0;
  for (int k = 1; k <= ShownLines(); ++k) {
    LoadFileHeaderOfSlot(k);
    const TLineEnds e = LineEndsOfSlot(k);
    // The bin is measured in traces of the primary line.
    if (k == 1) bin = ThreeDPickBins.Approximate * Spacing(e);
    TotalLineGraphRecord own;
    own.LineGraphHeader = picks.LineGraphHeader;
    std::int32_t ownCount = 0;
    if (e.Valid) {
      for (std::int32_t i = first; i <= last; ++i) {
        TPickRecord& p = PickAt(picks, i);
        if (!NearLine(e, p.RecX, p.RecY, bin)) continue;
        p.ShotNo = k;
        TPickRecord q = p;
        q.Distance = AlongLine(e, p.RecX, p.RecY) + e.StartDistance;
        AppendPick(own, ownCount, q);
      }
    }
    DrawInto(k, own, ownCount, restoreFirst);
  }
}

// allLines: every shown line with its bin test, else only the line of
// window with the picks as they are.
void Exact(std::int32_t first, std::int32_t last, bool restoreFirst, bool allLines, int window) {
  TotalLineGraphRecord& picks = PickSets.ActualPicks;
  const int lines = allLines ? ShownLines() : 1;
  for (int l = 1; l <= lines; ++l) {
    const int k = allLines ? l : std::clamp(window, 1, kDataAnalysisBoxCount);
    TotalLineGraphRecord own;
    own.LineGraphHeader = picks.LineGraphHeader;
    std::int32_t ownCount = 0;
    // Each copy carries the index of its pick while it is binned.
    for (std::int32_t i = first; i <= last; ++i) {
      TPickRecord q = PickAt(picks, i);
      q.TraceNo = i;
      AppendPick(own, ownCount, q);
    }
    if (allLines) {
      LoadFileHeaderOfSlot(k);
      TPhaseCorrectionRequest q;
      q.DataFileName = Header.DataFileNames[static_cast<std::size_t>(k)];
      q.Type = kCorrectExact3DBinning;
      q.First = 1;
      q.Last = ownCount;
      q.BinExact = static_cast<float>(ThreeDPickBins.Exact);
      q.Window = k;
      if (q.DataFileName.empty() || !CorrectPicksToPhase(q, ownCount, own)) ClearPickSet(own, ownCount);
    }
    for (std::int32_t j = 1; j <= ownCount; ++j) {
      TPickRecord& copy = PickAt(own, j);
      TPickRecord& p = PickAt(picks, copy.TraceNo);
      copy.TraceNo = p.TraceNo;
      if (allLines) p.ShotNo = k;
    }
    DrawInto(k, own, ownCount, restoreFirst);
  }
}

void Draw(std::int32_t first, std::int32_t last, bool restoreFirst, bool allLines, int window) {
  const std::int32_t count = UsablePickCount(PickSets.ActualPicks, PickSets.ActualPickCount);
  first = std::max(first, 1);
  last = std::min(last, count);
  if (first == 1 && last == count)
    for (std::int32_t i = 1; i <= count; ++i)
      PickAt(PickSets.ActualPicks, i).ShotNo = 0;
  if (ThreeDPickBins.Calculation == 1)
    Exact(first, last, restoreFirst, allLines, window);
  else
    Approximate(first, last, restoreFirst);
  // The header globals describe the primary line again.
  LoadFileHeaderOfSlot(1);
}

} // namespace

void DrawThreeDPicks(std::int32_t first, std::int32_t last, bool restoreFirst, int window) {
  Draw(first, last, restoreFirst, restoreFirst, window);
}

void DrawThreeDPicksAfterReplot() {
  if (!PlotWindowState.PickUse3DPicks || !PickPanelState.SpeedPickDown ||
      !DataAnalysisState.PickDrawingEnabled || PickSets.ActualPickCount < 1)
    return;
  // With a box per component each box shows the picks of its own traces.
  if (PlotWindowState.ThreeComponentMode && PlotWindowState.ThreeCompSortBox == 1) return;
  // The boxes are freshly drawn, with overlays their work copies lack.
  Draw(1, PickSets.ActualPickCount, false, true, 1);
}
