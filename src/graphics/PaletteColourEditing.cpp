/*
 * Edits the active colour palette by mouse and dialog and manages the table of stored palettes.
 * The active tables hold a blue, a green and a red ramp of entries 0 to 128; the colour column
 * shows them as 64 rows, row i painting entry 2i, while entry 2i - 1 is normally blended from its
 * neighbours. Choosing a mode in RemoveColorClick snapshots the tables, and the track bar and drag
 * pad compute from that snapshot, so it must come first. Column, track bar and pad edits pass
 * through ShowOrChangeColors, which redraws the column and refreshes the display through a hook.
 */
#include "graphics/PaletteColourEditing.h"

#include "datafile/RectRoutines.h"
#include "model/PlotSettings.h"
#include "model/Settings.h"
#include "platform/Dialogs.h"
#include "platform/Paths.h"
#include "platform/Rounding.h"
#include "platform/TextFile.h"

#include <algorithm>
#include <utility>

const std::array<const char*, kBackgroundColorCount> kBackgroundColorNames{"white", "green", "blue", "grey"};
// Runs parallel to kBackgroundColorNames, so both must keep the same order. The values are
// 0x00BBGGRR: 0xFADCCD has blue FA, green DC and red CD.
const std::array<TColor, kBackgroundColorCount> kBackgroundColors{0xFFFFFF, 0xC0DCC0, 0xFADCCD, 0xC0C0C0};

namespace {

constexpr int kChannels = 3;
constexpr TColor kPadBlue = 0xFF0000;

void Notify(const std::function<void()>& hook) {
  if (hook) hook();
}

// Extrapolated and interpolated values may leave the byte range, so they are limited here instead
// of wrapping round.
std::uint8_t Byte(long long v) { return static_cast<std::uint8_t>(std::clamp<long long>(v, 0, 255)); }

// Entry a plus half the way to entry b, halves to even, in bytes.
std::uint8_t Midpoint(std::uint8_t a, std::uint8_t b) {
  // The half difference is rounded, not the sum: from 10 to 13 it is 1.5, rounded to 2, giving 12;
  // from 10 to 15 it is 2.5, also rounded to 2, giving 12 again.
  return Byte(a + platform::Round((static_cast<int>(b) - static_cast<int>(a)) * 0.5L));
}

void SetMidpoint(int target, int a, int b) {
  for (int c = 0; c < kChannels; ++c)
    ActiveColorEntry(c, target) = Midpoint(ActiveColorEntry(c, a), ActiveColorEntry(c, b));
}

// Row 1 has no row above it to blend with, so entry 0 simply repeats entry 1.
void ZeroEntryFromFirst() {
  for (int c = 0; c < kChannels; ++c)
    ActiveColorEntry(c, 0) = ActiveColorEntry(c, 1);
}

// Addresses the snapshot with the same channel and entry layout as ActiveColorEntry, so the two
// can be copied entry for entry.
std::uint8_t& SavedEntry(int channel, int i) {
  return PaletteColourEditing
      .SavedPaletteColors[static_cast<std::size_t>(channel * kPaletteChannelLength + i)];
}

// Red, green and blue bytes of a 0x00BBGGRR colour, in channel order
// (blue, green, red).
std::array<std::uint8_t, kChannels> ChannelsOf(TColor color) {
  std::uint32_t rgb = ColorToRGB(color);
  return {static_cast<std::uint8_t>((rgb >> 16) & 0xFF), static_cast<std::uint8_t>((rgb >> 8) & 0xFF),
          static_cast<std::uint8_t>(rgb & 0xFF)};
}

void SetEntryColor(int i, TColor color) {
  auto ch = ChannelsOf(color);
  for (int c = 0; c < kChannels; ++c)
    ActiveColorEntry(c, i) = ch[static_cast<std::size_t>(c)];
}

// Leaves 3 pixels free above and below the 64 rows. An image 326 pixels high gives rows of 5
// pixels, with row 1 starting at 3 and row 64 ending at 323. The height stays fractional so that
// rounding errors do not add up down the column.
double RowHeight(int imageHeight) { return (imageHeight - 6) / 64.0; }

int RowTop(int i, double h) { return static_cast<int>(platform::Round((i - 1) * h)) + 3; }

void HideDragControls() {
  auto& e = PaletteColourEditing;
  e.DragColorsGroupBoxVisible = false;
  e.DragColorsTrackBarVisible = false;
  Notify(PaletteColourEditingHooks.DragControlsChanged);
}

// Sets one flag and clears the other three, which CurrentColorEditMode relies on when it reads
// them back. UncheckDrag may later clear the drag flag too, and then no mode is active and clicks
// on the column change nothing.
void SetMode(TColorEditMode mode) {
  PlotSettings.ColorEditRemove = mode == TColorEditMode::Remove;
  PlotSettings.ColorEditChange = mode == TColorEditMode::Change;
  PlotSettings.ColorEditInterpolate = mode == TColorEditMode::Interpolate;
  PlotSettings.ColorEditDrag = mode == TColorEditMode::Drag;
}

// The palette choices lose "drag": its controls hide and its flag clears.
void UncheckDrag() {
  HideDragControls();
  if (PlotSettings.ColorEditDrag) {
    PlotSettings.ColorEditDrag = false;
    Notify(PaletteColourEditingHooks.ColorEditModeChanged);
  }
}

void RefreshDisplay() { Notify(PaletteColourEditingHooks.RefreshDisplayWindow); }

// --- clicks on the column ---

bool RemoveRow(int k) {
  for (int c = 0; c < kChannels; ++c)
    ActiveColorEntry(c, 2 * k - 1) = ActiveColorEntry(c, 2 * k) = 255;
  return true;
}

// Shows the picked row across the full image width with a white frame while the colour dialog is
// open. A cancelled dialog changes no entry; the preview disappears because ShowOrChangeColors
// redraws the column after either outcome.
bool ChangeRow(TImage& image, int k) {
  TCanvas& canvas = image.Canvas();
  const double h = RowHeight(image.Height());
  canvas.Pen.Color = clWhite;
  canvas.Brush = {ActiveColor(2 * k), TBrushStyle::Solid};
  canvas.Rectangle(0, RowTop(k, h), image.Width(), RowTop(k + 1, h));
  canvas.Pen.Color = clBlack;
  canvas.Brush = {clWhite, TBrushStyle::Solid};
  // The preview must be on screen before the modal dialog starts.
  image.Repaint();
  if (!RunPaletteColorDialog(ActiveColor(2 * k))) return false;
  SetEntryColor(2 * k, PaletteColourEditing.ColorDialogColor);
  // Row 1 takes the new colour for entry 1 as well, since there is no earlier row to blend with;
  // other rows blend entry 2k - 1 from the row above and the new colour.
  if (k == 1) {
    SetEntryColor(1, PaletteColourEditing.ColorDialogColor);
    ZeroEntryFromFirst();
  } else {
    SetMidpoint(2 * k - 1, 2 * k - 2, 2 * k);
  }
  return true;
}

// Fills the rows strictly between the two picked ones linearly and leaves the picked colours
// alone. With rows 10 and 14 holding 0 and 100, rows 11, 12 and 13 get 25, 50 and 75. Rows must be
// handled in ascending order, because each blended entry 2i - 1 needs the finished entry 2i - 2 of
// the row before.
void InterpolateRows(int first, int second) {
  if (first > second) std::swap(first, second);
  for (int i = first + 1; i < second; ++i) {
    const long double f = static_cast<long double>(i - first) / (second - first);
    for (int c = 0; c < kChannels; ++c) {
      const int a = ActiveColorEntry(c, 2 * first), b = ActiveColorEntry(c, 2 * second);
      ActiveColorEntry(c, 2 * i) = Byte(platform::Round(f * (b - a)) + a);
    }
    SetMidpoint(2 * i - 1, 2 * i - 2, 2 * i);
  }
  // The entry just before the second picked row lies outside the loop but depends on the last
  // interpolated row, so it is blended last.
  SetMidpoint(2 * second - 1, 2 * second - 2, 2 * second);
}

// Works in pairs of clicks: the first only records its row, the second interpolates and ends the
// pair. Rows less than 2 apart have nothing between them, so such a pair is dropped without a
// change and the next click starts a new one.
bool InterpolateClick(int k) {
  auto& e = PaletteColourEditing;
  if (!e.ColorEditFirstPicked) {
    e.ColorEditFirstRow = k;
    e.ColorEditFirstPicked = true;
    return false;
  }
  bool done = false;
  if (std::abs(k - e.ColorEditFirstRow) >= 2) {
    InterpolateRows(e.ColorEditFirstRow, k);
    done = true;
  }
  e.ColorEditFirstPicked = false;
  ZeroEntryFromFirst();
  return done;
}

// The first click records one end of the span, the second the other end and brings up the track
// bar. Its middle position means no shift; the colours change only when DragColorsTrackBarChange
// is called.
void DragClick(int k) {
  auto& e = PaletteColourEditing;
  if (!e.ColorEditFirstPicked) {
    e.ColorEditFirstRow = k;
    e.ColorEditFirstPicked = true;
    return;
  }
  e.ColorEditSecondRow = k;
  e.ColorEditFirstPicked = false;
  e.DragColorsTrackBarPosition = kDragTrackBarMiddle;
  e.DragColorsTrackBarVisible = true;
  Notify(PaletteColourEditingHooks.DragControlsChanged);
}

// Applies a click at height y; returns whether the tables changed and
// fills the rows to outline white while the column is redrawn.
bool ApplyColumnClick(TImage& image, int y, std::vector<int>& outline) {
  auto& e = PaletteColourEditing;
  e.DragColorsTrackBarVisible = false;
  Notify(PaletteColourEditingHooks.DragControlsChanged);
  // Outside a pair the old rows are cleared, so that DragColorsTrackBarChange, which needs both
  // rows to be at least 1, ignores track bar moves until two new rows are picked.
  if (!e.ColorEditFirstPicked) e.ColorEditFirstRow = e.ColorEditSecondRow = 0;
  const int k = ColorColumnRow(y, image.Height());
  TColorEditMode mode;
  if (!CurrentColorEditMode(mode)) return false;
  bool done = false;
  switch (mode) {
  case TColorEditMode::Remove:
    done = RemoveRow(k);
    break;
  case TColorEditMode::Change:
    done = ChangeRow(image, k);
    break;
  case TColorEditMode::Interpolate:
    done = InterpolateClick(k);
    // Only the first click of a pair leaves a row outlined; after the second one the pick is over.
    if (e.ColorEditFirstPicked) outline = {e.ColorEditFirstRow};
    break;
  case TColorEditMode::Drag:
    DragClick(k);
    for (int row : {e.ColorEditFirstRow, e.ColorEditSecondRow})
      if (row >= 1) outline.push_back(row);
    break;
  }
  return done;
}

// --- drag track bar ---

void ExtrapolateLeft(int A, int Aprime) {
  for (int p = A; p <= Aprime; ++p) {
    for (int c = 0; c < kChannels; ++c) {
      long long v = 255;
      if (A >= 3) {
        const int e1 = ActiveColorEntry(c, 2 * (A - 1)), e2 = ActiveColorEntry(c, 2 * (A - 2));
        v = e1 + static_cast<long long>(p - A + 1) * (e1 - e2);
      } else if (A == 2) {
        v = ActiveColorEntry(c, 2);
      }
      ActiveColorEntry(c, 2 * p) = Byte(v);
    }
    SetMidpoint(2 * p - 1, 2 * p - 2, 2 * p);
  }
}

// Mirror image of ExtrapolateLeft: continues the slope of rows B + 1 and B + 2 towards smaller
// rows. B = 63 repeats entry 128 and B = 64 gives white. The loop still runs upwards, because the
// blended entry 2p - 1 needs row p - 1 to be finished.
void ExtrapolateRight(int B, int Bprime) {
  for (int p = Bprime; p <= B; ++p) {
    for (int c = 0; c < kChannels; ++c) {
      long long v = 255;
      if (B <= 62) {
        const int e1 = ActiveColorEntry(c, 2 * (B + 1)), e2 = ActiveColorEntry(c, 2 * (B + 2));
        v = e1 - static_cast<long long>(p - (B + 1)) * (e1 - e2);
      } else if (B == 63) {
        v = ActiveColorEntry(c, 128);
      }
      ActiveColorEntry(c, 2 * p) = Byte(v);
    }
    SetMidpoint(2 * p - 1, 2 * p - 2, 2 * p);
  }
}

// Takes both end colours from the snapshot, since the active entries of those rows may already
// have been overwritten by the extrapolation on either side.
void RampBetween(int A, int B, int Aprime, int Bprime) {
  const int m = Bprime - Aprime;
  for (int p = Aprime + 1; p <= Bprime - 1; ++p) {
    const long double f = static_cast<long double>(p - Aprime - 1) / m;
    for (int c = 0; c < kChannels; ++c) {
      const int a = SavedEntry(c, 2 * A), b = SavedEntry(c, 2 * B);
      ActiveColorEntry(c, 2 * p) = Byte(platform::Round(f * (b - a)) + a);
    }
    SetMidpoint(2 * p - 1, 2 * p - 2, 2 * p);
  }
}

// --- drag pad ---

void ShiftFromSaved(long double v) {
  const long long S = platform::Round(64 * v);
  TPaletteColorTables& pc = Palettes.PaletteColors;
  for (int q = 0; q <= 128; ++q) {
    long long r = v >= 0 ? q - platform::Round((q - 127) * static_cast<long double>(S) / 128 * v)
                         : q - platform::Round(q * static_cast<long double>(S) / 128 * v);
    r = std::clamp<long long>(r, 0, 128);
    for (int c = 0; c < kChannels; ++c)
      pc[static_cast<std::size_t>(c * kPaletteChannelLength + q)] = SavedEntry(c, static_cast<int>(r));
  }
}

// Stretches or squeezes the scale about entry 64. With contrast 5, entry 70 shows the former entry
// 94 and everything from entry 77 on shows 128; with contrast 0 all entries get the colour of
// entry 64.
void ApplyContrast(long double contrast) {
  // Entries are read and overwritten in the same table, so the reads need an unchanged copy.
  const TPaletteColorTables copy = Palettes.PaletteColors;
  for (int q = 0; q <= 128; ++q) {
    long long r = platform::Round((q - 64) * contrast) + 64;
    r = std::clamp<long long>(r, 0, 128);
    for (int c = 0; c < kChannels; ++c)
      ActiveColorEntry(c, q) = copy[static_cast<std::size_t>(c * kPaletteChannelLength + r)];
  }
}

bool SameEntry(int a, int b) {
  for (int c = 0; c < kChannels; ++c)
    if (ActiveColorEntry(c, a) != ActiveColorEntry(c, b)) return false;
  return true;
}

// Steps of two equal entries get a midpoint, so stretched palettes do not
// show doubled bands.
void SmoothSteps() {
  for (int q = 0; q <= 63; ++q)
    if (SameEntry(2 * q, 2 * q + 1)) SetMidpoint(2 * q + 1, 2 * q, 2 * q + 2);
  for (int q = 0; q <= 62; ++q)
    if (SameEntry(2 * q + 1, 2 * q + 2)) SetMidpoint(2 * q + 2, 2 * q + 1, 2 * q + 3);
}

void DrawPadArrow(TCanvas& canvas, int x, int y, int dx1, int dy1, int dx2, int dy2) {
  canvas.MoveTo(x, y);
  canvas.LineTo(x + dx1, y + dy1);
  canvas.MoveTo(x, y);
  canvas.LineTo(x + dx2, y + dy2);
}

std::string PaletteNameOf(int slot) {
  if (slot < 1 || slot > kMaxColorPalettes) return "";
  return Palettes.ColorPalettes[static_cast<std::size_t>(slot)].Name;
}

// Names are cut before both storing and comparing, so two long names that agree in their first
// kPaletteNameLength characters mean the same palette.
std::string StoredName(const std::string& name) { return name.substr(0, kPaletteNameLength); }

// The tables are set before the redraw, so that the column and the display show the new palette.
void MakeActive(int slot, TImage& ColorsImage) {
  Palettes.ColorPaletteIndex = slot;
  SetActiveColorTablesFromSlot(slot);
  UncheckDrag();
  Notify(PaletteColourEditingHooks.RefillPaletteChoices);
  ShowOrChangeColors(ColorsImage, true, true, 0, 0);
}

// Keeps wiggle, fill and symbol colours visible on a black or white
// background.
void SwapForegroundColors(TColor background) {
  TColor from, to;
  if (background == clBlack)
    from = clBlack, to = clWhite;
  else if (background == clWhite)
    from = clWhite, to = clBlack;
  else
    return;
  for (std::uint32_t* c :
       {&PlotSettings.WiggleColor, &PlotSettings.WiggleFillColor, &Settings.SymbolFont.Color})
    if (*c == from) *c = to;
}

} // namespace

// --- dialogs ---

bool RunPaletteColorDialog(TColor color) {
  auto& e = PaletteColourEditing;
  e.ColorDialogColor = color;
  const int result = platform::Dialogs::RunModal("ColorDialog1", [&e] {
    const auto& show = PaletteColourEditingHooks.ShowColorDialog;
    if (!show) return static_cast<int>(platform::mrCancel);
    return static_cast<int>(show(e.ColorDialogColor, e.ColorDialogCustomColors) ? platform::mrOk
                                                                                : platform::mrCancel);
  });
  return result == platform::mrOk;
}

// The dialog state is reset on each call, so no file name survives from an earlier one. Confirming
// without a file name counts as cancelling.
bool RunPaletteFileDialog(bool save) {
  auto& d = PaletteColourEditing.FileDialog;
  d = TPaletteFileDialog{};
  d.Save = save;
  d.InitialDir = Settings.ProgramDataDirectory;
  const int result = platform::Dialogs::RunModal(save ? "SaveDialog1" : "OpenDialog1", [&d] {
    const auto& show = PaletteColourEditingHooks.ShowFileDialog;
    if (!show) return static_cast<int>(platform::mrCancel);
    return static_cast<int>(show(d) ? platform::mrOk : platform::mrCancel);
  });
  return result == platform::mrOk && !d.FileName.empty();
}

// --- the colour column ---

std::uint8_t& ActiveColorEntry(int channel, int i) {
  return Palettes.PaletteColors[static_cast<std::size_t>(channel * kPaletteChannelLength + i)];
}

TColor ActiveColor(int i) {
  return static_cast<TColor>(PaletteRed(i)) | static_cast<TColor>(PaletteGreen(i)) << 8 |
         static_cast<TColor>(PaletteBlue(i)) << 16;
}

// Positions outside the column are moved to the nearest row: with rows of 5 pixels, y = 400 would
// be row 81 and becomes 64. An image too low to have a row height yields row 1, which also avoids
// a division by zero.
int ColorColumnRow(int y, int imageHeight) {
  const double h = RowHeight(imageHeight);
  if (!(h > 0)) return 1;
  const long long k = platform::Trunc(y / static_cast<long double>(h)) + 1;
  return static_cast<int>(std::clamp<long long>(k, 1, kColorColumnRows));
}

void DrawColorColumn(TImage& ColorsImage, const std::vector<int>& outlineRows) {
  TCanvas& canvas = ColorsImage.Canvas();
  const int W = ColorsImage.Width();
  const double h = RowHeight(ColorsImage.Height());
  canvas.Brush = {clBtnFace, TBrushStyle::Solid};
  canvas.Pen.Color = clBtnFace;
  canvas.FillRect({0, 0, W, ColorsImage.Height()});
  const int right = static_cast<int>(platform::Round(W * 0.5L));
  const int labelX = static_cast<int>(platform::Round(W * 0.6L));
  for (int i = 1; i <= kColorColumnRows; ++i) {
    const bool white = std::find(outlineRows.begin(), outlineRows.end(), i) != outlineRows.end();
    canvas.Pen.Color = white ? clWhite : clBlack;
    canvas.Brush = {ActiveColor(2 * i), TBrushStyle::Solid};
    canvas.Rectangle(0, RowTop(i, h), right, RowTop(i + 1, h));
    // Labels count from the middle of the scale: odd rows 1 to 31 show -32 to -2 and even rows 34
    // to 64 show 2 to 32. The other rows, among them 32 and 33, stay unlabelled.
    int label = 0;
    if (i % 2 == 0 && i >= 34) label = i - 32;
    if (i % 2 == 1 && i <= 31) label = i - 33;
    if (label == 0) continue;
    canvas.Brush = {clBtnFace, TBrushStyle::Solid};
    canvas.Font.Color = clBlack;
    canvas.TextOut(labelX, static_cast<int>(platform::Round((i - 1.5L) * h)) + 3, std::to_string(label));
  }
  canvas.Pen.Color = clBlack;
  canvas.Brush = {clWhite, TBrushStyle::Solid};
  ColorsImage.Repaint();
}

// Show false means a click at y that is applied first; Show true only redraws. ColorChangeDone
// lets a caller that changed the tables itself ask for the refresh of the display window. The
// column is redrawn even after a click without effect, to update the outlines and remove a
// preview.
bool ShowOrChangeColors(TImage& ColorsImage, bool Show, bool ColorChangeDone, int x, int y) {
  std::vector<int> outline;
  if (!Show && ApplyColumnClick(ColorsImage, y, outline)) {
    PaletteColourEditing.PaletteColorsChanged = true;
    ColorChangeDone = true;
  }
  DrawColorColumn(ColorsImage, outline);
  if (ColorChangeDone) RefreshDisplay();
  return ColorChangeDone;
}

bool ColorsImageMouseDown(TImage& ColorsImage, int x, int y) {
  return ShowOrChangeColors(ColorsImage, false, false, x, y);
}

// --- edit modes and drag ---

void RemoveColorClick(TColorEditMode mode) {
  auto& e = PaletteColourEditing;
  e.DragColorsGroupBoxVisible = false;
  e.DragColorsTrackBarVisible = false;
  e.SavedPaletteColors = Palettes.PaletteColors;
  SetMode(mode);
  e.DragColorsGroupBoxVisible = mode == TColorEditMode::Drag;
  e.ColorEditFirstPicked = false;
  Notify(PaletteColourEditingHooks.DragControlsChanged);
  Notify(PaletteColourEditingHooks.ColorEditModeChanged);
}

bool CurrentColorEditMode(TColorEditMode& mode) {
  if (PlotSettings.ColorEditRemove)
    mode = TColorEditMode::Remove;
  else if (PlotSettings.ColorEditChange)
    mode = TColorEditMode::Change;
  else if (PlotSettings.ColorEditInterpolate)
    mode = TColorEditMode::Interpolate;
  else if (PlotSettings.ColorEditDrag)
    mode = TColorEditMode::Drag;
  else
    return false;
  return true;
}

void ClearColorEditPicks() {
  auto& e = PaletteColourEditing;
  e.ColorEditFirstPicked = false;
  e.ColorEditFirstRow = e.ColorEditSecondRow = 0;
  HideDragControls();
}

// The labels match the axes of DragColorImageMouseMove: left and right change the contrast, up and
// down move the colours. Pen, brush and font colours are set again at the end for later drawing on
// the same canvas.
void DrawDragColorPad(TImage& DragColorImage) {
  TCanvas& canvas = DragColorImage.Canvas();
  const int W = DragColorImage.Width(), H = DragColorImage.Height();
  const int cx = W / 2, cy = H / 2;
  canvas.Pen.Color = clWhite;
  canvas.Brush = {kPadBlue, TBrushStyle::Solid};
  canvas.Rectangle(0, 0, W, H);
  canvas.MoveTo(cx - 10, cy);
  canvas.LineTo(cx + 10, cy);
  DrawPadArrow(canvas, cx + 10, cy, -6, -4, -6, 4);
  DrawPadArrow(canvas, cx - 10, cy, 6, -4, 6, 4);
  canvas.MoveTo(cx, cy - 10);
  canvas.LineTo(cx, cy + 10);
  DrawPadArrow(canvas, cx, cy - 10, -4, 6, 4, 6);
  DrawPadArrow(canvas, cx, cy + 10, -4, -6, 4, -6);
  canvas.Brush.Style = TBrushStyle::Clear;
  canvas.Font.Color = clWhite;
  const int th = canvas.TextHeight("x");
  canvas.TextOut(cx + 20, cy - th / 2, "+ contr.");
  canvas.TextOut(cx - 20 - canvas.TextWidth("- contr."), cy - th / 2, "- contr.");
  canvas.TextOut(cx - canvas.TextWidth("move to -") / 2, cy - 20 - th, "move to -");
  canvas.TextOut(cx - canvas.TextWidth("move to +") / 2, cy + 20, "move to +");
  canvas.Pen.Color = clBlack;
  canvas.Brush = {clWhite, TBrushStyle::Clear};
  canvas.Font.Color = clBlack;
  DragColorImage.Repaint();
}

// Positions right of the middle widen the picked span and positions left of it narrow it. For rows
// 20 and 30 and a shift of 5, the colours of these rows move to rows 15 and 35 and the ramp
// between is stretched; rows outside keep their saved colours.
void DragColorsTrackBarChange(TImage& ColorsImage, int position) {
  auto& e = PaletteColourEditing;
  e.DragColorsTrackBarPosition = std::clamp(position, 0, kDragTrackBarMax);
  if (e.ColorEditFirstRow < 1 || e.ColorEditSecondRow < 1) return;
  if (e.ColorEditFirstRow > e.ColorEditSecondRow) std::swap(e.ColorEditFirstRow, e.ColorEditSecondRow);
  const int A = e.ColorEditFirstRow, B = e.ColorEditSecondRow;
  const int s = e.DragColorsTrackBarPosition - kDragTrackBarMiddle;
  // Each move starts again from the snapshot, so that moving the bar back and forth does not pile
  // up changes.
  Palettes.PaletteColors = e.SavedPaletteColors;
  const int Ap = A - s, Bp = B + s, m = Bp - Ap;
  // The moved ends must stay in order and within the column, or the entry indexes below would
  // leave the ramps.
  if (m < 1 || Ap < 1 || Bp > kColorColumnRows) return;
  for (int c = 0; c < kChannels; ++c) {
    ActiveColorEntry(c, 2 * Ap) = SavedEntry(c, 2 * A);
    ActiveColorEntry(c, 2 * Bp) = SavedEntry(c, 2 * B);
  }
  // Only a narrowed span frees rows outside itself that need new colours. This runs before the
  // ramp, which takes its colours from the snapshot and so is not disturbed by it.
  if (s < 0) {
    ExtrapolateLeft(A, Ap);
    ExtrapolateRight(B, Bp);
  }
  RampBetween(A, B, Ap, Bp);
  // This entry depends on the last ramp row, which was not yet final when ExtrapolateRight blended
  // it.
  SetMidpoint(2 * Bp - 1, 2 * Bp - 2, 2 * Bp);
  ZeroEntryFromFirst();
  e.PaletteColorsChanged = true;
  ShowOrChangeColors(ColorsImage, true, true, 0, 0);
}

// The offset from the centre of the pad sets both effects. The shift comes first because it
// rebuilds the tables from the snapshot, the contrast then works on its result, and the smoothing
// comes last.
void DragColorImageMouseMove(TImage& ColorsImage, int X, int Y, int W, int H, bool leftButtonDown) {
  if (!leftButtonDown || X < 0 || X > W || Y < 0 || Y > H) return;
  const int halfW = W / 2, halfH = H / 2;
  const int dx = X - halfW, dy = Y - halfH;
  if (dx == 0 && dy == 0) return;
  if (halfW == 0 || halfH == 0) return;
  const long double t = static_cast<long double>(dx) / halfW;
  // Both branches meet at 1, which leaves the contrast unchanged. To the left it falls to 0 at the
  // edge, to the right it rises to about 5.
  const long double contrast = t > 0 ? 4 * t + 1 : t + 1;
  const long double v = static_cast<long double>(dy) / halfH;
  ShiftFromSaved(v);
  ApplyContrast(contrast);
  SmoothSteps();
  PaletteColourEditing.PaletteColorsChanged = true;
  ShowOrChangeColors(ColorsImage, true, true, 0, 0);
}

// --- palette choice and palette buttons ---

void PredefinedPalettesChange(TImage& ColorsImage, int itemIndex) {
  if (itemIndex < 0 || itemIndex >= std::min(Palettes.PaletteCount, kMaxColorPalettes)) return;
  // List positions count from 0, palette slots from 1.
  Palettes.ColorPaletteIndex = itemIndex + 1;
  SetActiveColorTablesFromSlot(Palettes.ColorPaletteIndex);
  PaletteColourEditing.ColorEditFirstPicked = false;
  UncheckDrag();
  ShowOrChangeColors(ColorsImage, true, true, 0, 0);
}

// Turns the custom colours of the colour dialog into support points 8 entries apart and
// interpolates between them. The ramps are listed as blue, green, red to match the order
// ChannelsOf returns.
void BuildPaletteFromCustomColors(const TCustomColors& custom, TPaletteRecord& palette) {
  TPaletteRamp* ramps[kChannels] = {&palette.Blue, &palette.Green, &palette.Red};
  for (int j = 0; j < kCustomColorCount; ++j) {
    // The two groups of eight colours interleave: colours 0 to 7 go to entries 0, 16 up to 112 and
    // colours 8 to 15 to entries 8, 24 up to 120.
    const int entry = j < 8 ? 16 * j : 16 * (j - 8) + 8;
    auto ch = ChannelsOf(custom[static_cast<std::size_t>(j)]);
    for (int c = 0; c < kChannels; ++c)
      (*ramps[c])[static_cast<std::size_t>(entry)] = ch[static_cast<std::size_t>(c)];
  }
  for (TPaletteRamp* ramp : ramps) {
    TPaletteRamp& e = *ramp;
    // No custom colour is left for the last entry, so the last step is repeated: 180 and 200 give
    // 220. The value may leave the byte range here and is limited only after the interpolation,
    // which keeps the slope of entries 121 to 127.
    e[128] = static_cast<std::int16_t>(e[120] + (e[120] - e[112]));
    for (int j = 1; j <= 16; ++j) {
      const float lower = e[static_cast<std::size_t>(8 * (j - 1))],
                  upper = e[static_cast<std::size_t>(8 * j)];
      for (int k = 1; k <= 7; ++k) {
        float v = (upper - lower) * static_cast<float>(k) / 8.0f + lower;
        e[static_cast<std::size_t>(8 * (j - 1) + k)] =
            static_cast<std::int16_t>(std::clamp<std::int32_t>(platform::Round32(v), 0, 255));
      }
    }
    for (auto& v : e)
      v = std::clamp<std::int16_t>(v, 0, 255);
  }
}

// The palette is built from the custom colours of the dialog; the single colour chosen there is
// not used. The slot is taken only after both dialogs are confirmed, so cancelling either leaves
// the table as it was.
bool NewPaletteButtonClick(TImage& ColorsImage, bool writeFile) {
  if (Palettes.PaletteCount >= kMaxColorPalettes) {
    platform::ShowMessage(kMaxPalettesMessage);
    return false;
  }
  if (!RunPaletteColorDialog(clBlack)) return false;
  auto name = platform::Dialogs::InputQuery("palette name", "enter name of new color palette", "");
  if (!name || name->empty()) return false;
  const int slot = ++Palettes.PaletteCount;
  TPaletteRecord& p = Palettes.ColorPalettes[static_cast<std::size_t>(slot)];
  p = TPaletteRecord{};
  p.Name = StoredName(*name);
  p.Code = slot;
  BuildPaletteFromCustomColors(PaletteColourEditing.ColorDialogCustomColors, p);
  if (writeFile) WritePaletteFile(PaletteFilePath());
  MakeActive(slot, ColorsImage);
  return true;
}

// Overwrites the palette of the same stored name, the last one if there are several, and otherwise
// takes a new slot. It is refused with a message only when a new slot is needed and the table is
// full. The palette becomes the active one.
bool StoreActiveColorsAsPalette(const std::string& name) {
  const std::string stored = StoredName(name);
  int slot = 0;
  for (int i = 1; i <= std::min(Palettes.PaletteCount, kMaxColorPalettes); ++i)
    if (Palettes.ColorPalettes[static_cast<std::size_t>(i)].Name == stored) slot = i;
  if (slot == 0) {
    if (Palettes.PaletteCount >= kMaxColorPalettes) {
      platform::ShowMessage(kMaxPalettesMessage);
      return false;
    }
    slot = ++Palettes.PaletteCount;
  }
  Palettes.ColorPaletteIndex = slot;
  TPaletteRecord& p = Palettes.ColorPalettes[static_cast<std::size_t>(slot)];
  p.Name = stored;
  p.Code = slot;
  for (int i = 0; i < kPaletteRampLength; ++i) {
    p.Red[static_cast<std::size_t>(i)] = PaletteRed(i);
    p.Green[static_cast<std::size_t>(i)] = PaletteGreen(i);
    p.Blue[static_cast<std::size_t>(i)] = PaletteBlue(i);
  }
  return true;
}

bool SavePaletteClick(TImage& ColorsImage, bool writeFile) {
  auto name = platform::Dialogs::InputQuery("palette name", "enter name of actual color palette",
                                            PaletteNameOf(Palettes.ColorPaletteIndex));
  if (!name || name->empty()) return false;
  if (!StoreActiveColorsAsPalette(*name)) return false;
  if (writeFile) WritePaletteFile(PaletteFilePath());
  Notify(PaletteColourEditingHooks.RefillPaletteChoices);
  // Saving does not alter the colours, so the column is redrawn without refreshing the display
  // window.
  ShowOrChangeColors(ColorsImage, true, false, 0, 0);
  PaletteColourEditing.PaletteColorsChanged = false;
  return true;
}

void ResetAllPalettesClick() {
  if (platform::MessageDlg(kResetPalettesQuestion, platform::TMsgDlgType::Confirmation,
                           platform::mbOKCancel) != platform::mrOk)
    return;
  ResetStandardPalettes(true);
  Notify(PaletteColourEditingHooks.RefillPaletteChoices);
}

void SaveAllPalettesOnFileClick() {
  if (!RunPaletteFileDialog(true)) return;
  WritePaletteFile(PaletteColourEditing.FileDialog.FileName);
}

void LoadPalettesFromChosenFile(bool& failed, const std::string& fileName, bool replace) {
  // Assumes failure until palettes were really read, so that the early returns need not set it.
  failed = true;
  if (!replace && Palettes.PaletteCount >= kMaxColorPalettes) {
    platform::ShowMessage(kMaxPalettesMessage);
    return;
  }
  platform::TTextReader probe;
  if (!probe.Open(fileName)) {
    // The reader would put the standard palettes in place of the table and
    // write them over PALETTE.FIL; a wrong choice must not cost the table.
    platform::ShowError("error reading the palette file " + fileName);
    return;
  }
  probe.Close();
  // The whole state is kept, the active tables and the active number included, so that a file
  // without palettes can be undone completely.
  const TPaletteGlobals before = Palettes;
  bool unreadable = false;
  ReadPaletteFile(unreadable, fileName, replace);
  // When replacing, one palette is enough; when appending, the count must have grown beyond the
  // old one.
  if (!unreadable && Palettes.PaletteCount > (replace ? 0 : before.PaletteCount)) {
    failed = false;
    // A shorter table must not leave the active number on an empty slot.
    if (Palettes.ColorPaletteIndex > Palettes.PaletteCount) {
      Palettes.ColorPaletteIndex = Palettes.PaletteCount;
      SetActiveColorTablesFromSlot(Palettes.ColorPaletteIndex);
    }
    return;
  }
  // A file without one complete palette would leave an empty table.
  Palettes = before;
  platform::ShowError("no color palettes found in the file " + fileName);
}

void LoadAllPalettesFromFileClick() {
  if (!RunPaletteFileDialog(false)) return;
  bool failed = false;
  LoadPalettesFromChosenFile(failed, PaletteColourEditing.FileDialog.FileName, true);
  if (failed) return;
  Notify(PaletteColourEditingHooks.RefillPaletteChoices);
  // Declining only leaves the palette file alone; the loaded palettes stay in memory.
  if (platform::MessageDlg(kOverwritePaletteFileQuestion, platform::TMsgDlgType::Confirmation,
                           platform::mbOKCancel) == platform::mrOk)
    WritePaletteFile(PaletteFilePath());
}

// --- background colours ---

int BackgroundColorBoxIndexOf(TColor color) {
  for (int i = 0; i < kBackgroundColorCount; ++i)
    if (kBackgroundColors[static_cast<std::size_t>(i)] == color) return i;
  return 0;
}

// The colour is stored before the active tables are set again from their slot, so that they are
// rebuilt with the new setting in place.
void BackgroundColorBoxChange(int itemIndex) {
  if (itemIndex < 0 || itemIndex >= kBackgroundColorCount) return;
  PlotSettings.TotalBackgroundColor = kBackgroundColors[static_cast<std::size_t>(itemIndex)];
  SetActiveColorTablesFromSlot(Palettes.ColorPaletteIndex);
}

bool BackgroundColorPanelClick() {
  if (!RunPaletteColorDialog(PlotSettings.BackgroundColor)) return false;
  PlotSettings.BackgroundColor = PaletteColourEditing.ColorDialogColor;
  SwapForegroundColors(PlotSettings.BackgroundColor);
  return true;
}

void SetToBackgroundColorClick() {
  PlotSettings.BackgroundColor = PlotSettings.TotalBackgroundColor;
  SwapForegroundColors(PlotSettings.BackgroundColor);
}

void UseBackgroundColorFor0ValueClick(bool checked) {
  PlotSettings.UseBackgroundColorFor0Value = checked;
  SetActiveColorTablesFromSlot(Palettes.ColorPaletteIndex);
}

// --- palette table edits of the palette editor ---

bool MovePaletteRecord(int picked, int drop, bool exchange) {
  const int count = std::min(Palettes.PaletteCount, kMaxColorPalettes);
  if (picked < 0 || drop < 0 || picked >= count || drop >= count || picked == drop) return false;
  auto* first = Palettes.ColorPalettes.data() + 1;
  if (exchange)
    std::swap(first[picked], first[drop]);
  else if (picked < drop)
    std::rotate(first + picked, first + picked + 1, first + drop + 1);
  else
    std::rotate(first + drop, first + picked, first + picked + 1);
  return true;
}

// Removes by rotating a record behind the last one and lowering the count. Its mark is erased too,
// so marks and records stay aligned, and i does not advance because the next record has moved into
// its place. With only the middle two of A B C D marked, A D remains. Records without a mark are
// kept.
int RemoveCheckedPalettes(const std::vector<bool>& checked) {
  std::vector<bool> marks = checked;
  int removed = 0;
  int i = 0;
  while (i < std::min(Palettes.PaletteCount, kMaxColorPalettes)) {
    if (i >= static_cast<int>(marks.size()) || !marks[static_cast<std::size_t>(i)]) {
      ++i;
      continue;
    }
    auto* first = Palettes.ColorPalettes.data() + 1;
    std::rotate(first + i, first + i + 1, first + Palettes.PaletteCount);
    marks.erase(marks.begin() + i);
    --Palettes.PaletteCount;
    ++removed;
  }
  return removed;
}

bool ExportCheckedPalettes(const std::string& fileName, const std::vector<bool>& checked) {
  // The palette file writer takes the whole table: it is given the checked
  // palettes alone for the moment, so the export has the very same format.
  const TPaletteGlobals whole = Palettes;
  // The records are read from the copy and packed into slots 1, 2 and so on; count ends as the
  // number of exported palettes.
  int count = 0;
  for (int i = 0; i < std::min(whole.PaletteCount, kMaxColorPalettes); ++i)
    if (i < static_cast<int>(checked.size()) && checked[static_cast<std::size_t>(i)])
      Palettes.ColorPalettes[static_cast<std::size_t>(++count)] =
          whole.ColorPalettes[static_cast<std::size_t>(i + 1)];
  Palettes.PaletteCount = count;
  const bool written = WritePaletteFile(fileName);
  // The full table is put back whether or not the file could be written.
  Palettes = whole;
  return written;
}

// Changes the name in memory only; the palette file is not written here. A slot number outside the
// table is ignored.
void RenameActivePalette(const std::string& name) {
  const int slot = Palettes.ColorPaletteIndex;
  if (slot < 1 || slot > kMaxColorPalettes) return;
  Palettes.ColorPalettes[static_cast<std::size_t>(slot)].Name = StoredName(name);
}

// Unlike StoreActiveColorsAsPalette, this keeps the slot, its name and its code and replaces the
// three ramps alone, in memory only.
void StoreActiveColorsIntoActivePalette() {
  const int slot = Palettes.ColorPaletteIndex;
  if (slot < 1 || slot > kMaxColorPalettes) return;
  TPaletteRecord& p = Palettes.ColorPalettes[static_cast<std::size_t>(slot)];
  for (int i = 0; i < kPaletteRampLength; ++i) {
    p.Red[static_cast<std::size_t>(i)] = PaletteRed(i);
    p.Green[static_cast<std::size_t>(i)] = PaletteGreen(i);
    p.Blue[static_cast<std::size_t>(i)] = PaletteBlue(i);
  }
}
