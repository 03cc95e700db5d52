/*
 * Keeps three views of the same points in step: the edit grid, the edit-value table and the marks
 * over the primary line. Clicks, files and generators fill the grid or the table;
 * SetEditToStringGrid writes the table into the grid, and TransferGridToEditValues reads the grid
 * back, then sorts and redraws. The step name decides whether a row holds a position or a trace
 * number in column 1. For "markerinterpol" the table's positions carry comment codes that have no
 * column of their own, so code that moves rows must move them too.
 */
#include "procdialogs/TraceEditGrid.h"

#include "analysis2d/PickCommands.h"
#include "analysis2d/SlotLoading.h"
#include "base/NumberText.h"
#include "datafile/FileHeader.h"
#include "datafile/FileNameRoutines.h"
#include "datafile/ProfileRange.h"
#include "datafile/SlotHeader.h"
#include "geometry/EditValueFillers.h"
#include "graphics/ImageCopy.h"
#include "graphics/TraceMarkers.h"
#include "interpretation/PickOperations.h"
#include "model/DisplayWindows.h"
#include "model/EditValues.h"
#include "model/PickSets.h"
#include "model/Settings.h"
#include "model/StepGlobals.h"
#include "platform/Dialogs.h"
#include "platform/FloatText.h"
#include "platform/Paths.h"
#include "platform/Rounding.h"
#include "platform/TextFile.h"
#include "procdialogs/DialogVariants.h"
#include "procdialogs/TraceEditPreview.h"
#include "processing/EditValueFiles.h"
#include "processing/TraceStatistics.h"

#include <cmath>
#include <cstdlib>

namespace {

using Index = std::size_t;

TTraceEditDialogState& D() { return TraceEditDialog; }
TTraceEditDialogGlobals& G() { return TraceEditGlobals; }
TEditGrid& Grid() { return TraceEditDialog.StringGrid1; }
TEditValueTable& Table() { return EditValueTable; }

// Tests the name stored in StepGlobals, while StepChecked asks for the dialog's radio button; the
// handlers below use both.
bool StepIs(const char* name) { return StepGlobals.StepName == name; }
bool StepIsOneOf(std::initializer_list<const char*> names) {
  for (const char* n : names)
    if (StepGlobals.StepName == n) return true;
  return false;
}

bool Fk() { return StepIsOneOf({"fk filter", "fk filter-lineparts", "2D-Walsh filter"}); }
// The steps whose first column is a position from which the trace number follows.
bool PositionSteps() {
  return StepIsOneOf(
             {"manual gain (y)", "manual gain (x)", "static correction", "muting", "correct for 2 layers"}) ||
         Fk();
}

std::string G10(double v) { return platform::FormatGeneral(v, 10); }

// In marker tables a position above 100 is the code of a comment: 101 is looked up, while 0 or 100
// gives an empty text.
std::string CommentText(float code) {
  std::string text;
  if (code > 100) ReadCommentMarkerText(text, platform::Round32(code));
  return text;
}

// Writes column 0 anew from the row's place. The comment comes from table entry r - 1, so whoever
// moves rows has to move EditValuePositions before calling this.
void Renumber() {
  TEditGrid& g = Grid();
  for (std::int32_t r = 1; r < g.RowCount; ++r) {
    std::string text = std::to_string(r);
    if (StepIs("markerinterpol") && r <= kEditValueCapacity) {
      const std::string comment = CommentText(Table().EditValuePositions[static_cast<Index>(r - 1)]);
      if (!comment.empty()) text += " " + comment;
    }
    g.SetCell(0, r, text);
  }
}

// Returns false instead of raising, so a caller reading the grid can skip a row that is empty or
// half typed.
bool CellToFloat(const std::string& text, float& value) {
  if (IsNoNumberText(text)) return false;
  try {
    TextToSingle(text, value);
    return true;
  } catch (const EConvertError&) {
    return false;
  }
}

// Tries a whole number first and falls back to rounding, so "12.6" gives trace 13. Infinite and
// NaN values are refused before they reach the rounding.
bool CellToInt(const std::string& text, std::int32_t& value) {
  try {
    TextToInteger(text, value);
    return true;
  } catch (const EConvertError&) {
    // A value typed with decimals still names its trace.
    float f = 0;
    if (!CellToFloat(text, f) || !std::isfinite(f)) return false;
    value = platform::Round32(f);
    return true;
  }
}

// The 2D window's picture of the primary line; none until a plot has given
// it a size and its scales (the points have nowhere to go before).
TImage* Box1Image() {
  TImage* image = DataAnalysisState.Boxes[1].Image.get();
  const bool scaled = DisplayWindows.WindowXPerPixel[1] != 0 && DisplayWindows.WindowYPerPixel[1] != 0;
  return image && image->Width() > 0 && image->Height() > 0 && scaled ? image : nullptr;
}

void Repaint() {
  if (const auto& f = TraceEditDialogHooks.RepaintDataAnalysis) f();
}

void DrawPoints() {
  // The entries of the fk steps are polygon corners whose order is the outline, so sorting them
  // would change the shape. The other steps are sorted by the table, and the grid is then written
  // from it to show the same order.
  if (!Fk()) SortEditValues();
  SetEditToStringGrid();
  // Has to follow SetEditToStringGrid, which leaves the cumulative column empty.
  if (!Fk() && StepIs("markerinterpol")) UpdateCumulativeMarkers();
  DrawEditValuesOverBox1(false);
  Repaint();
}

// Closes the gap without shrinking the grid: removing row 2 of a grid with RowCount 10 moves rows
// 3 to 9 up by one and empties row 9. The table's other columns are left for the caller's transfer
// to rebuild.
void DeleteGridRow(std::int32_t row) {
  TEditGrid& g = Grid();
  if (row < 1 || row >= g.RowCount) return;
  TEditValueTable& t = Table();
  for (std::int32_t r = row; r < g.RowCount - 1; ++r) {
    for (std::int32_t c = 1; c < g.ColCount; ++c)
      g.SetCell(c, r, g.Cell(c, r + 1));
    // Row r belongs to entry r - 1, so the comment code of the next row moves up together with its
    // cells.
    if (StepIs("markerinterpol") && r < kEditValueCapacity)
      t.EditValuePositions[static_cast<Index>(r - 1)] = t.EditValuePositions[static_cast<Index>(r)];
  }
  for (std::int32_t c = 1; c < g.ColCount; ++c)
    g.SetCell(c, g.RowCount - 1, "");
  // The last row is RowCount - 1 and its entry RowCount - 2; clearing it keeps the moved comment
  // from showing twice.
  if (StepIs("markerinterpol") && g.RowCount - 1 <= kEditValueCapacity)
    t.EditValuePositions[static_cast<Index>(g.RowCount - 2)] = 0;
  Renumber();
}

} // namespace

void DrawEditValuesOverBox1(bool replot) {
  TImage* image = Box1Image();
  if (!image) return;
  const TEditValueTable& t = Table();
  const auto& d = D();
  // Markers loaded for viewing are drawn in red and on a replot alone; they live in their own
  // arrays and do not depend on the edit values drawn below.
  if (replot && d.MarkerInterpolViewOnly.Checked && StepIs("markerinterpol"))
    for (std::int32_t k = 0; k < std::min(t.MarkerViewCount, kEditValueCapacity); ++k)
      DrawMarkerShapeAtTrace(*image, t.MarkerViewTraceNumbers[static_cast<Index>(k)], 1, clRed, 15, false);
  // Choose the kind of mark by step: a curve for steps with a time per position, a closed region
  // for the fk steps, boxes for the rest. "manual gain (y)" draws nothing here, as its first
  // column is a time and not a place on the line.
  if (StepIs("muting")) {
    DrawEditValueCurve(*image, 1, true, true, StepGlobals.StepOption1 == 0, StepGlobals.StepOption1 == 1);
  } else if (StepIsOneOf({"move", "static correction", "correct for 2 layers"})) {
    DrawEditValueCurve(*image, 1, true, false, false, false);
  } else if (Fk()) {
    DrawEditValuePolygon(*image, 1, true);
  } else if (!StepIs("manual gain (y)") && (!replot || d.EditTraceGroupBox.Visible)) {
    // In the edit-traces variant the second column is the last trace of a range. "insert zero
    // traces" holds a distance there instead, so it gets a single box per entry.
    const bool ranges = TraceEditVariant() == kVariantEditTraces && !StepIs("insert zero traces");
    for (std::int32_t k = 0; k < t.EditValueCount; ++k) {
      const Index i = static_cast<Index>(k);
      if (ranges)
        DrawTraceRangeMarkers(*image, t.EditValueTraceNumbers[i], platform::Round32(t.EditValueTimes[i]), 1,
                              true);
      else
        DrawMarkerBoxAtTrace(*image, t.EditValueTraceNumbers[i], 1, true);
    }
  }
}

// ----------------------------------------------------------- the grid

void ResetEditGrid(bool clearTable) {
  // SetEditToStringGrid passes false because it fills the grid from the table right afterwards;
  // clearing would lose the points.
  if (clearTable) ClearEditValueTable();
  TEditGrid& g = Grid();
  const bool interpolation = TraceEditVariant() == kVariantTraceInterpolation;
  // The interpolation variant has a fourth column for the cumulative marker position; code
  // elsewhere tests ColCount to know whether it exists.
  g.SetColCount(interpolation ? 4 : 3);
  g.SetRowCount(10);
  g.FirstColumnWidth = 35;
  const std::string T = Header.TimeDimension, Dd = Header.DistanceDimension;
  std::string h1 = "trace nr.", h2, h3;
  if (interpolation) {
    const bool plain = StepIsOneOf({"create 3D-ensembles", "split file"});
    h2 = plain ? "" : "markerinc.";
    h3 = plain ? "" : "cum.marker";
  } else if (StepIs("move")) {
    h2 = "time [" + T + "]";
  } else if (StepIsOneOf({"static correction", "muting", "correct for 2 layers"})) {
    h1 = "dist.[" + Dd + "]", h2 = "time [" + T + "]";
  } else if (StepIsOneOf({"fk filter", "fk filter-lineparts"})) {
    h1 = "kx [" + Dd + "]", h2 = "frequ. [" + T + "]";
  } else if (StepIs("2D-Walsh filter")) {
    h1 = "x-coeff", h2 = "y-coeff";
  } else if (StepIs("manual gain (x)")) {
    h1 = "dist.[" + Dd + "]", h2 = "factor (lin.)";
  } else if (StepIs("manual gain (y)")) {
    h1 = "time [" + T + "]", h2 = "factor (db)";
  } else if (StepIs("insert zero traces")) {
    h2 = "range[" + Dd + "]";
  } else if (TraceEditVariant() == kVariantEditTraces) {
    h1 = "1.trace nr.", h2 = "2.trace nr.";
  }
  g.SetCell(0, 0, "");
  g.SetCell(1, 0, h1);
  g.SetCell(2, 0, h2);
  if (g.ColCount > 3) g.SetCell(3, 0, h3);
  // Column 2 is prefilled although the rows are empty. That does no harm, because a transfer skips
  // rows without an entry in column 1, and a click then needs to supply the trace alone.
  const std::string defaultValue = StepIs("markerinterpol")    ? G10(StepGlobals.StepFilterValue2)
                                   : StepIs("manual gain (x)") ? "1"
                                                               : "0";
  for (std::int32_t r = 1; r <= 9; ++r) {
    g.SetCell(0, r, std::to_string(r));
    g.SetCell(1, r, "");
    g.SetCell(2, r, defaultValue);
    if (g.ColCount > 3) g.SetCell(3, r, "");
  }
  G().EditGridRow = 0;
}

// Rebuilds the grid from scratch, so cells not yet transferred into the table are lost.
void SetEditToStringGrid() {
  ResetEditGrid(false);
  TEditGrid& g = Grid();
  const TEditValueTable& t = Table();
  const bool positions = PositionSteps();
  for (std::int32_t k = 1; k <= std::min(t.EditValueCount, kEditValueCapacity); ++k) {
    const Index i = static_cast<Index>(k - 1);
    // The reset leaves nine data rows. Entry 10 is the first that needs a new one: k = 10 reaches
    // RowCount and sets it to 11.
    if (k >= g.RowCount) g.SetRowCount(k + 1);
    std::string number = std::to_string(k);
    if (StepIs("markerinterpol")) {
      const std::string comment = CommentText(t.EditValuePositions[i]);
      // The row numbers with their comment texts need the wider column.
      if (!comment.empty()) number += " " + comment, g.FirstColumnWidth = 105;
    }
    g.SetCell(0, k, number);
    g.SetCell(1, k, positions ? G10(t.EditValuePositions[i]) : std::to_string(t.EditValueTraceNumbers[i]));
    g.SetCell(2, k, G10(t.EditValueTimes[i]));
  }
}

// Rebuilds the table from the grid. Rows that are empty or cannot be read are skipped without a
// gap, and since DrawPoints writes the table back, they disappear from the grid as well. Entries
// beyond kEditValueCapacity are not taken.
void TransferGridToEditValues(bool moveFromActualize) {
  const bool moveActualize = moveFromActualize && StepIs("move");
  // Applying "move" to the display starts from a freshly loaded profile, so a shift is not added
  // to one shown before.
  if (moveActualize && !Header.DataFileNames[1].empty()) LoadDataClick(TDataAnalysisSender::None);
  TEditGrid& g = Grid();
  TEditValueTable& t = Table();
  t.EditValueCount = 0;
  const bool ySamples = StepIs("manual gain (y)");
  for (std::int32_t r = 1; r < g.RowCount && t.EditValueCount < kEditValueCapacity; ++r) {
    const std::string c1 = g.Cell(1, r);
    if (c1.empty()) continue;
    const Index i = static_cast<Index>(t.EditValueCount);
    if (PositionSteps()) {
      float position = 0, value = 0;
      if (!CellToFloat(c1, position) || !CellToFloat(g.Cell(2, r), value)) continue;
      t.EditValuePositions[i] = position;
      t.EditValueTimes[i] = value;
      // For "manual gain (y)" the position is a time, so it is counted in samples from StartTime;
      // the other position steps count traces from ProfileStart.
      const double inc = ySamples ? Header.TimeIncrement : Header.TraceIncrement;
      const double origin = ySamples ? Header.StartTime : ProfileRange.ProfileStart;
      // Position 2.5 with origin 0 and increment 0.5 gives 5 + 1 = 6. With a zero increment the
      // division is left out and the entry keeps its former number.
      if (inc != 0) t.EditValueTraceNumbers[i] = platform::Round32Plus((position - origin) / inc, 1);
    } else {
      std::int32_t trace = 0;
      if (!CellToInt(c1, trace)) continue;
      // A marker without an increment gets the default from field 2 of the step; otherwise the
      // unreadable cell would make the whole row drop out.
      if (StepIs("markerinterpol") && g.Cell(2, r).empty())
        g.SetCell(2, r, G10(StepGlobals.StepFilterValue2));
      float value = 0;
      if (!CellToFloat(g.Cell(2, r), value)) continue;
      // The position is not written here, because for marker steps it may hold a comment code that
      // the grid does not carry as a value.
      t.EditValueTraceNumbers[i] = trace;
      t.EditValueTimes[i] = value;
      // These globals take one point, so after the loop they hold the last row that could be read.
      if (moveActualize) {
        G().ReferenceTraceNumber = trace;
        G().ClickedTime = value;
        G().MoveTracePreviousShift = 0;
      }
    }
    // Reached by complete rows alone; a row left by one of the checks above has its slot
    // overwritten by the next.
    ++t.EditValueCount;
  }
  if (!moveActualize) {
    TDataAnalysisBox& box = DataAnalysisState.Boxes[1];
    // Marks are drawn straight into the shown image, so the work image is copied over it first;
    // without this the old marks would stay beside the new ones.
    if (box.Image && box.Work && box.Work->Width() > 0) CopyImageToImage(*box.Work, *box.Image, SRCCOPY);
  }
  DrawPoints();
}

// Shows the sum of the increments before a row, so increments 1, 2 and 1 give 0, 1 and 3. The last
// increment does not show up in its own row. Unreadable increments add nothing.
void UpdateCumulativeMarkers() {
  TEditGrid& g = Grid();
  if (g.ColCount < 4) return;
  double sum = 0;
  for (std::int32_t r = 1; r < g.RowCount; ++r) {
    g.SetCell(3, r, G10(sum));
    float v = 0;
    if (CellToFloat(g.Cell(2, r), v)) sum += v;
  }
}

// Reacts to the row-number column alone; what a click does depends on whether the remove or the
// insert button is checked.
void StringGrid1MouseDown(std::int32_t col, std::int32_t row) {
  auto& d = D();
  TEditGrid& g = Grid();
  if (col != 0 || row < 1 || row >= g.RowCount) return;
  if (d.RemoveMarker.Checked) {
    std::int32_t trace = 0;
    // The mark is taken off while the row still holds its trace number; after DeleteGridRow the
    // cell belongs to the next point.
    if (TImage* image = Box1Image(); image && CellToInt(g.Cell(1, row), trace))
      DrawMarkerBoxAtTrace(*image, trace, 1, false);
    DeleteGridRow(row);
    TransferGridToEditValues();
  } else if (d.InsertMarker.Checked) {
    g.SetRowCount(g.RowCount + 1);
    TEditValueTable& t = Table();
    // Copies from the bottom up, so no row is overwritten before it has moved. Inserting at row 3
    // of a grid with RowCount 10 makes it 11 and copies row 9 to 10 first and row 3 to 4 last.
    for (std::int32_t r = g.RowCount - 2; r >= row; --r) {
      for (std::int32_t c = 1; c < g.ColCount; ++c)
        g.SetCell(c, r + 1, g.Cell(c, r));
      if (StepIs("markerinterpol") && r < kEditValueCapacity)
        t.EditValuePositions[static_cast<Index>(r)] = t.EditValuePositions[static_cast<Index>(r - 1)];
    }
    for (std::int32_t c = 1; c < g.ColCount - 1; ++c)
      g.SetCell(c, row, "");
    if (StepIs("markerinterpol")) t.EditValuePositions[static_cast<Index>(row - 1)] = 0;
    // Renews the numbers without a transfer, since a transfer would drop the new row while its
    // column 1 is empty.
    Renumber();
  }
  if (StepIs("manual gain (y)")) {
    TransferGridToEditValues();
    if (G().YGainManualExists && TraceEditDialogHooks.RedrawYGainManual)
      TraceEditDialogHooks.RedrawYGainManual();
  }
}

void StringGrid1RowMoved() { Renumber(); }

// Typing renews the cumulative column at once, but not the table; that follows with the next
// transfer.
void StringGrid1KeyUp(bool enterKey) {
  if (!enterKey && StepIs("markerinterpol")) UpdateCumulativeMarkers();
}

// ------------------------------------------------------- point entry

bool CheckedStepTakesPoints() {
  // Decides whether a click in the 2D window becomes a grid row. Several steps depend on more than
  // their name: the variant, an option, or the state of a button.
  const std::size_t variant = TraceEditVariant();
  if (StepIsOneOf({"markerinterpol", "split file"})) return true;
  if (StepIs("create 3D-ensembles"))
    return variant == kVariantTraceInterpolation && StepGlobals.StepOption1 == 1;
  if (StepIsOneOf({"manual gain (x)", "static correction", "muting", "correct for 2 layers"})) return true;
  if (variant == kVariantEditTraces) {
    if (StepIsOneOf({"remove", "reverse polarity", "interpolate", "extract", "replace", "duplicate", "move",
                     "set to zero", "swap 2 timeblocks", "insert zero traces"}))
      return true;
    if (StepIs("insert profile")) return D().EditTraceButton.Checked;
  }
  // The fk steps take corners while a spectrum is displayed, since a click on the ordinary profile
  // has no wavenumber and frequency, and while StepOption5 is 0.
  return Fk() && G().FkSpectrumShown && StepGlobals.StepOption5 == 0;
}

void TakeClickedPoint() {
  if (!CheckedStepTakesPoints()) return;
  TEditGrid& g = Grid();
  TEditValueTable& t = Table();
  auto& gl = G();
  // Finds the entry nearest to the clicked trace: with entries at 10, 38 and 45 a click at 40
  // removes 38. Of two equally near ones the first is taken, because the comparison is strict. An
  // entry 100000 or more traces away is not matched.
  if (D().RemoveMarker.Checked) {
    std::int32_t found = 0;
    std::int64_t best = 100000;
    for (std::int32_t k = 1; k <= t.EditValueCount; ++k) {
      const std::int64_t diff =
          std::llabs(static_cast<std::int64_t>(t.EditValueTraceNumbers[static_cast<Index>(k - 1)]) -
                     gl.ReferenceTraceNumber);
      if (diff < best) best = diff, found = k;
    }
    if (found == 0) return;
    if (TImage* image = Box1Image())
      DrawMarkerBoxAtTrace(*image, t.EditValueTraceNumbers[static_cast<Index>(found - 1)], 1, false);
    // Uses the entry number as the row number, which holds because the last transfer wrote the
    // table back to the grid without gaps.
    DeleteGridRow(found);
    TransferGridToEditValues();
    return;
  }
  // Finds the last filled row, and the point goes below it. For "move" a trace already listed
  // keeps its row: row becomes r - 1 here and r again below, so a second click changes the shift
  // instead of adding an entry.
  std::int32_t row = 0;
  for (std::int32_t r = 1; r < g.RowCount; ++r) {
    const std::string c1 = g.Cell(1, r);
    if (StepIs("move") && c1 == std::to_string(gl.ReferenceTraceNumber)) {
      row = r - 1;
      break;
    }
    if (!c1.empty() && c1 != "0") row = r;
  }
  // A single insert position is needed here, so a new click replaces the one in row 1.
  const bool insertProfileRow = StepIs("insert profile") && D().EditTraceButton.Checked;
  row = insertProfileRow ? 1 : row + 1;
  // Rows made by ResetEditGrid already hold the default value; a row added here is empty, so a
  // marker needs its increment filled in below.
  const bool added = row >= g.RowCount;
  if (added) g.SetRowCount(row + 1);
  if (Fk()) {
    g.SetCell(1, row, G10(gl.ClickedPosition));
    g.SetCell(2, row, G10(gl.ClickedTime));
  } else {
    if (StepIs("markerinterpol")) {
      if (added) g.SetCell(2, row, G10(StepGlobals.StepFilterValue2));
    } else if (StepIsOneOf({"move", "static correction", "muting", "correct for 2 layers"})) {
      g.SetCell(2, row, G10(gl.ClickedTime));
    } else if (!StepIsOneOf({"manual gain (x)", "insert zero traces"})) {
      // For the remaining steps the second column is a trace too: dragging from trace 20 to 35
      // enters 20 and 35, a plain click enters the same trace twice if both globals agree.
      g.SetCell(2, row, std::to_string(gl.ClickedTraceNumber));
    }
    if (StepIsOneOf({"manual gain (x)", "static correction", "muting", "correct for 2 layers"}))
      g.SetCell(1, row, G10(gl.ClickedPosition));
    else
      g.SetCell(1, row, std::to_string(gl.ReferenceTraceNumber));
  }
  gl.EditGridRow = row;
  Renumber();
  // Brings the point into the table and sorts it in, so it may end up in a different row from the
  // one just filled.
  TransferGridToEditValues();
}

// -------------------------------------------------------- save and load

int RunTraceEditFileDialog(TTraceEditFileDialog& dialog, const char* name) {
  // Names from an earlier run are cleared first, so a cancelled dialog cannot hand them on.
  dialog.FileName.clear();
  dialog.Files.clear();
  const int result = platform::Dialogs::RunModal(name, [&dialog] {
    const auto& execute = TraceEditDialogHooks.ExecuteFileDialog;
    return execute ? execute(dialog) : static_cast<int>(platform::mrCancel);
  });
  if (result != platform::mrOk) return platform::mrCancel;
  // The hook may fill FileName or Files; the other is completed from it, so callers can use
  // either. An OK without a name counts as cancelled.
  if (dialog.Files.empty() && !dialog.FileName.empty()) dialog.Files.push_back(dialog.FileName);
  if (dialog.FileName.empty() && !dialog.Files.empty()) dialog.FileName = dialog.Files.front();
  return dialog.FileName.empty() ? static_cast<int>(platform::mrCancel) : static_cast<int>(platform::mrOk);
}

namespace {

std::string PrimaryBaseName() {
  std::string name = ExtractFileNameUpper(Header.DataFileNames[1]);
  RemoveFileExtension(name);
  return name;
}

// Gives the file filter as "description|pattern" for the current step. Steps with the same kind of
// values share a pattern, such as the two fk filters. An unlisted step gets an empty filter.
std::string LoadFilter() {
  static const std::pair<const char*, const char*> filters[] = {
      {"manual gain (y)", "ygain(ygain.*)|ygain.*"},
      {"manual gain (x)", "xgain(xgain.*)|xgain.*"},
      {"static correction", "correct(correct.*)|correct.*"},
      {"correct for 2 layers", "correct(correct.*)|correct.*"},
      {"muting", "muting(muting.*)|muting.*"},
      {"reverse polarity", "reverse polarity(reverse.*)|reverse.*"},
      {"swap 2 timeblocks", "swap 2 timeblocks(swap2blocks.*)|swap2blocks.*"},
      {"set to zero", "set to zero(setzero.*)|setzero.*"},
      {"insert zero traces", "insert zero traces(insert0.*)|insert0.*"},
      {"remove", "remove(remove.*)|remove.*"},
      {"extract", "extract(extract.*)|extract.*"},
      {"move", "move(move.*)|move.*"},
      {"interpolate", "interpolate(interpol.*)|interpol.*"},
      {"fk filter", "fkfilter(fkfilt.*)|fkfilt.*"},
      {"fk filter-lineparts", "fkfilter(fkfilt.*)|fkfilt.*"},
      {"2D-Walsh filter", "Walshfilter(Walsh2D.*)|Walsh2D.*"},
      {"markerinterpol", "markerinterpol(*.mar)|*.mar"},
      {"correct 3Dtopography", "3D-topography(top*.*)|top*.*"},
      {"split file", "split(split*.*)|split*.*"},
  };
  for (const auto& [step, filter] : filters)
    if (StepGlobals.StepName == step) return filter;
  return "";
}

void RedrawYGain() {
  if (G().YGainManualExists && TraceEditDialogHooks.RedrawYGainManual)
    TraceEditDialogHooks.RedrawYGainManual();
}

} // namespace

void SaveEditValuesClick() {
  // Takes over cells typed since the last transfer. It also closes gaps, so rows 1 to
  // EditValueCount match the table entries one by one in the comment loop below.
  TransferGridToEditValues();
  const bool marker = StepIs("markerinterpol");
  const auto answer =
      marker ? platform::Dialogs::InputQuery("file name without extension",
                                             "enter the filename without extension", PrimaryBaseName())
             : platform::Dialogs::InputQuery("file name extension", "enter the extension of the filename",
                                             "001");
  if (!answer || answer->empty()) return;
  std::vector<std::string> comments;
  if (marker && D().CommentMarker.Checked) {
    for (std::int32_t r = 1; r <= Table().EditValueCount; ++r) {
      const std::string c0 = Grid().Cell(0, r);
      // Column 0 is the number, a blank and the comment: "3 bridge" gives "bridge", and a plain
      // "3" gives an empty text, which keeps the list aligned with the entries.
      const std::size_t blank = c0.find(' ');
      comments.push_back(blank == std::string::npos ? "" : c0.substr(blank + 1));
    }
  }
  WriteEditValueFile(StepGlobals.StepName, *answer, comments);
}

void LoadEditValuesClick() {
  auto& d = D();
  TTraceEditFileDialog& dialog = d.OpenFileDialog1;
  dialog.Title.clear();
  dialog.InitialDir = Settings.ProjectDirectory;
  dialog.Filter = LoadFilter();
  dialog.MultiSelect = false;
  dialog.Save = false;
  if (RunTraceEditFileDialog(dialog, "OpenFileDialog1") != platform::mrOk) return;
  TEditValueTable& t = Table();
  // For this step the dialog's job ends with the chosen name, which remains in OpenFileDialog1;
  // the table is not read.
  if (StepChecked("CorrectFor3DFile")) return;
  if (d.MarkerInterpolViewOnly.Checked) {
    const auto answer = platform::Dialogs::InputQuery("shift marker position",
                                                      "enter the shiftvalue for the first marker", "0");
    if (!answer || answer->empty()) return;
    float shift = 0;
    if (!CellToFloat(*answer, shift)) {
      platform::ShowError("'" + *answer + "' is not a valid floating point value");
      return;
    }
    // ReadEditValueFile writes into the one shared table, so the user's points are put aside here
    // and restored below; the view markers are carried over.
    const TEditValueTable saved = t;
    ReadEditValueFile(dialog.FileName);
    const double inc = Header.TraceIncrement;
    if (inc != 0) {
      // A marker file holds the distances between markers, so the positions are chained. With
      // increment 0.5, shift 1 and distances 2 and 2 the traces are 3, 7 and 11, one more than the
      // entries read.
      t.MarkerViewTraceNumbers[0] = platform::Round32Plus(shift / inc, 1);
      const std::int32_t n = std::min(t.EditValueCount + 1, kEditValueCapacity);
      for (std::int32_t i = 2; i <= n; ++i)
        t.MarkerViewTraceNumbers[static_cast<Index>(i - 1)] =
            platform::Round32(t.EditValueTimes[static_cast<Index>(i - 2)] / inc) +
            t.MarkerViewTraceNumbers[static_cast<Index>(i - 2)];
      t.MarkerViewCount = n;
    }
    const std::vector<std::int32_t> views = t.MarkerViewTraceNumbers;
    const std::int32_t viewCount = t.MarkerViewCount;
    t = saved;
    t.MarkerViewTraceNumbers = views;
    t.MarkerViewCount = viewCount;
    if (!Header.DataFileNames[1].empty()) Reset1Click(TDataAnalysisSender::SpeedButton6);
    return;
  }
  const bool keepTraces = d.MarkerInterpolIgnoreTraceNumbers.Checked && StepIs("markerinterpol");
  // Reading replaces the trace numbers, so they wait in the second array; the file then supplies
  // the other values for the markers already set.
  if (keepTraces) t.EditValueTraceNumbers2 = t.EditValueTraceNumbers;
  ReadEditValueFile(dialog.FileName);
  if (keepTraces) t.EditValueTraceNumbers = t.EditValueTraceNumbers2;
  SetEditToStringGrid();
  if (StepIs("manual gain (y)"))
    RedrawYGain();
  else
    TransferGridToEditValues();
}

// ------------------------------------------------------------ generators

namespace {

// Rows 1..count from the table: column 1 and 2 by the generator, then the
// grid is read back.
void RefillGrid(bool positionsInColumn1, bool markerIncrement = false) {
  TEditGrid& g = Grid();
  const TEditValueTable& t = Table();
  // One row more than the entries, for the headings.
  if (t.EditValueCount > 0) g.SetRowCount(t.EditValueCount + 1);
  bool wide = false;
  for (std::int32_t r = 1; r < g.RowCount && r <= kEditValueCapacity; ++r) {
    const Index i = static_cast<Index>(r - 1);
    std::string number = std::to_string(r);
    if (markerIncrement) {
      const std::string comment = CommentText(t.EditValuePositions[i]);
      if (!comment.empty()) number += " " + comment, wide = true;
    }
    g.SetCell(0, r, number);
    g.SetCell(1, r,
              positionsInColumn1 ? G10(t.EditValuePositions[i]) : std::to_string(t.EditValueTraceNumbers[i]));
    g.SetCell(2, r,
              markerIncrement && !StepIs("extract") ? G10(StepGlobals.StepFilterValue2)
                                                    : G10(t.EditValueTimes[i]));
  }
  if (wide) g.FirstColumnWidth = 105;
  TransferGridToEditValues();
}

// Shared by ReadMarkerClick and the batch, so both pick markers by the same step settings.
void CollectMarkers() {
  const TStepGlobals& s = StepGlobals;
  CollectMarkerTraces(Header.DataFileNames[1], s.StepOption1, s.StepOption3, D().CommentMarker.Checked,
                      static_cast<float>(s.StepOption4), s.StepFilterValue3, s.StepFilterValue4);
}

// Shows the message itself, so a caller just returns when it gets false.
bool NeedPrimary() {
  if (!Header.DataFileNames[1].empty()) return true;
  platform::ShowError("no primary file loaded");
  return false;
}

} // namespace

namespace {

// "ReadMarker" of the static correction and the muting: the points of a
// topography file of the project's raw-data folder.
void ReadTopographyClick() {
  TTraceEditFileDialog& dialog = D().OpenFileDialog1;
  dialog.Title = "open";
  dialog.MultiSelect = false;
  dialog.InitialDir = platform::JoinPath(Settings.ProjectDirectory, "ROHDATA");
  dialog.Filter = "topography (*.TOP)|*.TOP";
  if (RunTraceEditFileDialog(dialog, "OpenFileDialog1") != platform::mrOk) return;
  bool error = false;
  ReadTopographyIntoEditValues(error, dialog.FileName);
  // After a failed read the grid is left as it was.
  if (!error) RefillGrid(false);
}

} // namespace

void ReadMarkerClick() {
  if (!NeedPrimary()) return;
  // The header of the primary file is read again before collecting, so trace count and increments
  // belong to the file whose markers are read.
  LoadFileHeaderOfSlot(1);
  if (StepChecked("StaticCorrection") || StepChecked("muting")) {
    ReadTopographyClick();
    return;
  }
  CollectMarkers();
  TEditValueTable& t = Table();
  // Extracting needs ranges, so a marker at trace 37 becomes the range 37 to 37. The zeroed
  // positions take away comment codes, which have no meaning for this step.
  if (StepChecked("ExtractTraces")) {
    for (std::int32_t k = 0; k < t.EditValueCount; ++k) {
      t.EditValueTimes[static_cast<Index>(k)] =
          static_cast<float>(t.EditValueTraceNumbers[static_cast<Index>(k)]);
      t.EditValuePositions[static_cast<Index>(k)] = 0;
    }
  }
  RefillGrid(false, true);
}

void BatchSaveMarkerFileClick() {
  TTraceEditFileDialog& dialog = D().OpenFileDialog1;
  dialog.Title = "multi files choice";
  dialog.MultiSelect = true;
  dialog.InitialDir = Settings.ProjectDirectory;
  dialog.Filter = "data(*.??t)|*.??t";
  // The loop below puts one file after another into slot 1, because the header reader and the
  // collector work on the global header; the name is kept to restore the slot.
  const std::string remembered = Header.DataFileNames[1];
  if (RunTraceEditFileDialog(dialog, "OpenFileDialog1") == platform::mrOk) {
    for (const std::string& file : dialog.Files) {
      Header.DataFileNames[1] = file;
      std::string name = ExtractFileNameUpper(file);
      RemoveFileExtension(name);
      const std::string marker = platform::JoinPath(Settings.ProjectDirectory, name + ".mar");
      Header.ParameterFileName = ParameterFileNameOf(file);
      Header.FourthParameterFileName = Header.ParameterFileName;
      ReadFileHeaderRecord(1, 2, 3);
      CollectMarkers();
      TEditValueTable& t = Table();
      // Comes after CollectMarkers, which fills the table anew, and after the header has been
      // read, as TraceCount must be that of the present file.
      if (D().FirstTraceMarker.Checked) AppendEditValue(1, 1);
      if (D().LastTraceMarker.Checked) AppendEditValue(Header.TraceCount, 1);
      std::vector<std::string> lines;
      for (std::int32_t k = 0; k < t.EditValueCount; ++k) {
        const Index i = static_cast<Index>(k);
        // Writes trace number, increment and, where there is one, the comment, separated by
        // blanks. The increment is the step's default and not a measured distance.
        std::string line = std::to_string(t.EditValueTraceNumbers[i]) + " " +
                           FormatEditFileReal(StepGlobals.StepFilterValue2);
        const std::string comment = CommentText(t.EditValuePositions[i]);
        if (!comment.empty()) line += " " + comment;
        lines.push_back(line);
      }
      // A marker file that cannot be created is named; the next profile follows.
      if (!platform::WriteTextLines(marker, lines)) platform::ShowError(kEditFileOpenError + marker);
    }
  }
  // The header record has to be read again as well as the names restored, since it still describes
  // the last file of the batch.
  Header.DataFileNames[1] = remembered;
  Header.ParameterFileName = remembered.empty() ? "" : ParameterFileNameOf(remembered);
  Header.FourthParameterFileName = Header.ParameterFileName;
  if (!remembered.empty()) ReadFileHeaderRecord(1, 2, 3);
}

void CalcMarkerIncClick() {
  TransferGridToEditValues();
  TEditGrid& g = Grid();
  TEditValueTable& t = Table();
  for (std::int32_t r = 1; r <= g.RowCount - 2 && r < kEditValueCapacity; ++r) {
    const Index i = static_cast<Index>(r - 1);
    if (t.EditValueTraceNumbers[i] > 0 && t.EditValueTraceNumbers[i + 1] > 0 && r <= t.EditValueCount) {
      t.EditValueTimes[i] = static_cast<float>((t.EditValueTraceNumbers[i + 1] - t.EditValueTraceNumbers[i]) *
                                               static_cast<double>(Header.TraceIncrement));
      g.SetCell(0, r, std::to_string(r));
      g.SetCell(1, r, std::to_string(t.EditValueTraceNumbers[i]));
      g.SetCell(2, r, G10(t.EditValueTimes[i]));
    }
  }
}

void InterpolateGroupsClick() {
  // The generators report a stop through ProcessingAbort; a flag left from an earlier run would
  // keep the grid from being refilled.
  G().ProcessingAbort = false;
  const TStepGlobals& s = StepGlobals;
  if (StepChecked("ExtractTraces")) {
    if (!NeedPrimary()) return;
    CollectTraceRangesInRectangle(Header.DataFileNames[1], s.StepFilterValue1, s.StepFilterValue2,
                                  s.StepFilterValue3, s.StepFilterValue4);
  } else {
    GeneratePeriodicEditGroups(false, s.StepFilterValue1, s.StepFilterValue2, s.StepFilterValue3,
                               s.StepFilterValue4);
  }
  if (!G().ProcessingAbort) RefillGrid(false);
}

void LoadPickDataClick() {
  G().ProcessingAbort = false;
  // The 2D window's loader asks for the file; cancelled, the picks held so
  // far become the edit values.
  LoadPickClick();
  CopyPicksToEditValues(PickSets.ActualPickCount, PickSets.ActualPicks, true);
  // Picks are entered by position, so column 1 is filled from EditValuePositions and not from the
  // trace numbers.
  if (!G().ProcessingAbort) RefillGrid(true);
}

// For the static correction the points come from the trace headers; otherwise the points already
// entered for one shot are repeated along the line.
void ApplyOnAllShotsClick() {
  if (StepChecked("StaticCorrection")) {
    if (!NeedPrimary()) return;
    CollectTraceHeaderShifts(Header.DataFileNames[1]);
  } else {
    RepeatMutingPointsPeriodically();
    if (StepIs("muting")) {
      TEditValueTable& t = Table();
      for (std::size_t k = 0; k < static_cast<std::size_t>(std::min(t.EditValueCount, kEditValueCapacity));
           ++k) {
        // Muting is a position step, so the transfer below reads column 1 as a distance. The
        // positions are therefore derived from the repeated trace numbers first: trace 21 with
        // start 0 and increment 0.5 gives 10.
        t.EditValuePositions[k] = static_cast<float>(
            ProfileRange.ProfileStart + (t.EditValueTraceNumbers[k] - 1) * Header.TraceIncrement);
        if (Header.TraceIncrement != 0)
          t.EditValueTraceNumbers[k] = platform::Round32Plus(
              (t.EditValuePositions[k] - ProfileRange.ProfileStart) / Header.TraceIncrement, 1);
      }
    }
  }
  SetEditToStringGrid();
  TransferGridToEditValues();
}

void GetZeroTracesButtonClick() {
  // For extracting, the same button collects markers instead of zero traces.
  if (StepChecked("ExtractTraces")) {
    ReadMarkerClick();
    return;
  }
  if (!NeedPrimary()) return;
  G().ProcessingAbort = false;
  CollectZeroTraceRanges(Header.DataFileNames[1]);
  if (!G().ProcessingAbort) RefillGrid(false);
}

void GetFactorsFor3DFileClick() {
  if (!NeedPrimary()) return;
  // Splitting needs the start traces of the ensembles, so column 1 shows trace numbers; the scale
  // factors further down are listed by position.
  if (StepChecked("FileSplit")) {
    CollectEnsembleStartTraces(Header.DataFileNames[1]);
    RefillGrid(false);
    return;
  }
  G().ProcessingAbort = false;
  ComputeEnsembleScaleFactors(Header.DataFileNames[1]);
  if (!G().ProcessingAbort) RefillGrid(true);
}

// The true argument matters for "move" alone, where it loads the profile again; for other steps
// this is a plain transfer.
void ActualizeProfileClick() { TransferGridToEditValues(true); }

void SkipTracesSpinEditChange(const std::string& text) {
  auto& d = D();
  d.SkipTracesSpinEdit.Text = text;
  // StepOption1 means something else in other steps, so it is not touched while the panel is
  // hidden. An empty text is a number still being typed.
  if (!d.SkipTracesPanel.Visible || text.empty()) return;
  std::int32_t v = 0;
  if (CellToInt(text, v)) {
    StepGlobals.StepOption1 = v;
  } else {
    // A text that is no number falls back to 4, and ShowStepValues brings the dialog in line with
    // the new value. Decimals are not refused: CellToInt rounds "2.7" to 3.
    StepGlobals.StepOption1 = 4;
    ShowStepValues();
  }
  ShowPreviewTrace(G().ProcessingAbort);
}
