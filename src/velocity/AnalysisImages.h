// The images of the velocity-analysis window as plain drawing: the layout of
// its image boxes, the model image (velocity over depth with the dotted mean
// or RMS velocity), profiles plotted into the data images, the model curves
// over them, the stack trace, the NMO-corrected ensemble and the neighbours'
// stacks, the model table and the data coordinates of a mouse position. The
// window gives the images; nothing here knows a widget.
#pragma once
#include "graphics/Canvas.h"
#include "graphics/DIBSurface.h"
#include "model/PickSets.h"

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

// ---- layout ---------------------------------------------------------------

struct TBox {
  int Left = 0, Top = 0, Width = 0, Height = 0;
  bool Visible = false;
  int Right() const { return Left + Width; }
  bool operator==(const TBox&) const = default;
};

struct TAnalysisLayoutInput {
  int ImageAreaWidth = 0, ImageAreaHeight = 0;
  int Panel1Bottom = 0, FileInfoHeight = 16, ImageBoxLeft = 0, AxisMarginTop = 0;
  float CmpDisplayScale = 0.33f;
  int Tab = 0;
  bool AnalysisChecked = false;
  bool StackTrace = false, AdjacentStacks = false, NmoEnsemble = false, SecondLine = false;
  int AdjacentCount = 10;
  // "analysis scale" and "NMO scale" of the global settings, percent.
  float AnalysisFactor = 100, NmoFactor = 100;
};

struct TAnalysisLayout {
  TBox Model, Data1, Data2, StackTrace, AdjacentStacks, Nmo, Analysis;
  // The model image's bar below it, and the data images' pair: below the
  // model box's bottom across the data (and analysis) box, and right of them.
  TBox HorScroll1, HorScroll2, VerScroll2;
};

// The boxes by the tab, the views switched on and the second line.
TAnalysisLayout ArrangeImages(const TAnalysisLayoutInput& in);

// A data image's scroll bar after a zoom: maximum round(scrollSize x
// section / shown) (shown not positive counts as the whole section), the
// data units one bar unit moves, and the position of the shown start
// (kept as given while the step is not positive).
struct TDataScrollBar {
  std::int32_t Maximum = 0, Position = 0;
  float Step = 0;
};
TDataScrollBar DataScrollBar(float sectionStart, float sectionEnd, float shownMin, float shownMax,
                             std::int32_t scrollSize, std::int32_t minimum, std::int32_t position);

// ---- drawing state ----------------------------------------------------------

// The images the window gives (each may be null when the window has none).
struct TAnalysisImageSet {
  TImage* ModelImage = nullptr;
  TImage* DataImage1 = nullptr;
  TImage* DataImage1Work = nullptr;
  TImage* DataImage2 = nullptr;
  TImage* DataImage2Work = nullptr;
  TImage* NmoImage = nullptr;
  TImage* StackTraceImage = nullptr;
  TImage* AdjacentStackImage = nullptr;
};

struct TAnalysisViews {
  bool StackTrace = false, AdjacentStacks = false, NmoEnsemble = false;
  bool SecondLine = false, ShowSecondModel = false;
};

struct TAnalysisDrawingGlobals {
  // Palette and point-mode surfaces of the window's plots, and the data
  // bitmaps of windows 1..12.
  std::unique_ptr<TPalette> AppPalette;
  std::unique_ptr<TDIBSurface> DisplaySurface, WorkSurface;
  std::array<std::unique_ptr<TBitmap>, 13> Bitmaps;
  // Model image geometry of the last drawing.
  int ModelImageDataWidth = 0, ModelImageDataHeight = 0;
  double ModelVelocityPerPixel = 0, ModelDepthPerPixel = 0;
  // Largest absolute sample of the last stack trace drawn.
  float StackTraceMaximum = 0;
  // The samples (1-based) of the stack trace drawn in black, with the time
  // of its first sample and its time increment, for the read-out over it.
  std::vector<float> StackTraceShown;
  double StackTraceStart = 0, StackTraceIncrement = 0;
  // The ensembles of the 2D window (names without folder and extension) and
  // the one shown (1-based; 0 when loaded from a dialog).
  std::vector<std::string> EnsembleNames;
  std::int32_t CurrentEnsembleIndex = 0;
  std::int32_t AdjacentCount = 10;
  // Set when the last curve drawing was suppressed by a layer without
  // positive velocity.
  bool CurvesSuppressed = false;
  // "view semblance" (checked and enabled): the semblance in depth behind
  // the model, in the spectrum's palette.
  bool SemblanceDepthView = false;
  std::int32_t SemblancePaletteIndex = 1;
  // "invert local velocities" of a VSP with travel-time picks: the picks,
  // the window (distance units) and the colour of their local velocities
  // over the model; none without picks.
  const TotalLineGraphRecord* LocalVspPicks = nullptr;
  std::int32_t LocalVspPickCount = 0;
  float LocalVspWindow = 5;
  TColor LocalVspColor = clBlack;
};
inline TAnalysisDrawingGlobals AnalysisDrawing;

// Makes the palette and surfaces once (from the active colour tables).
void EnsureAnalysisDrawing();

// ---- model image ------------------------------------------------------------

// The model into canvas: white rectangle, axes (with ShowAxis), the node
// polyline (the segment of the selected boundary in red), the dotted
// running average velocity at the layer bottoms and the half-space line.
void DrawModelImage(TCanvas& canvas, int dataWidth, int top, int left, std::int32_t selectedNode, const TRect& rect,
                    int dataHeight);
// The pixel of model point (v, z) in the last drawing.
TPoint ModelPointToPixel(double v, double z, int top, int left);
// DrawModelImage over the whole image with the current margins, over the
// semblance's depth view when that is on.
void RedrawModelImage(TImage& image, std::int32_t selectedNode);
// The depth view: the semblance resampled to depth (DUMMYDA2.DAT) plotted
// as window 7 over the model's velocity and depth range into image. False
// when there is no semblance or it could not be converted or plotted.
bool ShowSemblanceInModelImage(TImage& image);
// The local interval velocities of VSP first-arrival picks over the model
// image (drawn by the last DrawModelImage at top/left): the velocity over
// a window of K = round(window / trace increment) picks (at least 2; the
// receiver-depth step of the first two picks when the increment is not
// positive), smoothed over three picks, then over 2K + 1, placed at each
// pick's receiver depth and joined in colour inside rect. The number of
// points placed.
int DrawLocalVspVelocities(TCanvas& canvas, const TotalLineGraphRecord& picks, std::int32_t count, float window,
                           float traceIncrement, TColor color, int top, int left, const TRect& rect);
// The second model file's nodes in green over the model image; false when
// it cannot be read.
bool DrawSecondModel(TImage& image);

// ---- data images ------------------------------------------------------------

// Plots the profile of slot w (8 ensemble, 9 second line, 10 NMO ensemble,
// 11 neighbours' stacks) into image as display window w and copies it into
// work (when given). False when the slot holds nothing plottable. records:
// the file's records when its writer still has them (the traces are then
// taken from there).
bool PlotAnalysisImage(int w, TImage& image, TImage* work, bool drawAxes = true,
                       const std::vector<unsigned char>* records = nullptr);

// The stack trace of the last correction as a curve over the window-8 time
// range; returns and keeps its largest absolute sample.
float DrawStackTrace(TImage& image, TColor color, bool clear);
// The sample of the stack trace drawn in black nearest to time t (0 outside
// it or without one).
float StackTraceAmplitudeAt(double t);

// The ensembles next to the current one for the neighbours' stacks (the
// current one in the middle); the slot-8 file alone without a list.
std::vector<std::string> CollectAdjacentEnsembleFiles();

// Restores the data images from their work copies and draws the model
// curves (windows 8 and 9); with stack views the stack trace, the
// neighbours' stacks and the NMO-corrected ensemble follow for slot 8.
void RedrawAnalysis(const TAnalysisImageSet& images, const TAnalysisViews& views, bool withStackViews);
// The three stack views of the ensemble in slot 8.
void DrawStackViews(const TAnalysisImageSet& images, const TAnalysisViews& views);

// The picks of the model (its t0 and average velocity per layer bottom) as
// crosses over the spectrum plotted as window 5; the pixel of a pick is
// SpectrumPickPixel. Returns the number drawn.
int DrawModelPicksOnSpectrum(TImage& image);
TPoint SpectrumPickPixel(double t, double v);
// The same marks on any canvas with the given scales (velocity at the left
// edge, time at the top, units per pixel), data area at left/top and
// clipped to clip: the print. Returns the number drawn.
int DrawModelPicksOnCanvas(TCanvas& canvas, int left, int top, double velocityStart, double timeStart,
                           double velocityPerPixel, double timePerPixel, const TRect& clip);
// The spectrum's own palette (SemblancePaletteIndex of the window) made
// active for the drawings of its lifetime; the previous palette comes back
// at its end.
class TAnalysisPaletteScope {
public:
  explicit TAnalysisPaletteScope(std::int32_t paletteIndex);
  ~TAnalysisPaletteScope();
  TAnalysisPaletteScope(const TAnalysisPaletteScope&) = delete;
  TAnalysisPaletteScope& operator=(const TAnalysisPaletteScope&) = delete;

private:
  std::int32_t previous_ = 0;
  bool switched_ = false;
};

// The single reflection hyperbola of zero-offset time t0 and velocity v
// (displayed unit) over the ensemble of window 8, in red inside the data
// area; the number of traces it passes.
int DrawAdaptationHyperbola(TImage& image, double t0, double v, double backShift = 0);

// The pick a click on the spectrum gives with "backshift" of shift > 0:
// the hyperbola of (t0, v) over the ensemble moved up by shift (never
// above 0), its zero-offset time max(0, t0 − shift) and the velocity of
// the hyperbola through that and its farthest trace (displayed unit).
// Without an offset the velocity stays v.
struct TBackShiftedPick {
  double T0 = 0, Velocity = 0;
};
TBackShiftedPick BackShiftedPick(double t0, double v, double shift);

// ---- read-outs --------------------------------------------------------------

struct TDataCoordinates {
  double Amplitude = 0, Distance = 0, Depth = 0, Time = 0;
};
// Window 1: velocity (as Distance) and depth of the model image; windows 5,
// 8, 9: distance and time (exchanged with Rotate90Degree), depth from the
// plot velocity.
TDataCoordinates ImageToDataCoordinates(int x, int y, int window);
// The amplitude under a data position of window w (8, 9 or 10): the sample
// of the slot's profile at that distance and time, read without an error
// box; 0 when the header or trace cannot be read. The header globals are
// those of slot 8 afterwards.
float AmplitudeAt(int w, double distance, double time);

// The model table: a header row and one row per layer (layer, thickness,
// layer velocity, mean velocity, vertical heterogeneity).
std::vector<std::vector<std::string>> ModelTableRows();
