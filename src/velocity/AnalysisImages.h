// The images of the velocity-analysis window as plain drawing: the layout of
// its image boxes, the model image (velocity over depth with the dotted mean
// or RMS velocity), profiles plotted into the data images, the model curves
// over them, the stack trace, the NMO-corrected ensemble and the neighbours'
// stacks, the model table and the data coordinates of a mouse position. The
// window gives the images; nothing here knows a widget.
#pragma once
#include "graphics/Canvas.h"
#include "graphics/DIBSurface.h"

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
};

// The boxes by the tab, the views switched on and the second line.
TAnalysisLayout ArrangeImages(const TAnalysisLayoutInput& in);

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
  // The ensembles of the 2D window (names without folder and extension) and
  // the one shown (1-based; 0 when loaded from a dialog).
  std::vector<std::string> EnsembleNames;
  std::int32_t CurrentEnsembleIndex = 0;
  std::int32_t AdjacentCount = 10;
  // Set when the last curve drawing was suppressed by a layer without
  // positive velocity.
  bool CurvesSuppressed = false;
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
// DrawModelImage over the whole image with the current margins.
void RedrawModelImage(TImage& image, std::int32_t selectedNode);
// The second model file's nodes in green over the model image; false when
// it cannot be read.
bool DrawSecondModel(TImage& image);

// ---- data images ------------------------------------------------------------

// Plots the profile of slot w (8 ensemble, 9 second line, 10 NMO ensemble,
// 11 neighbours' stacks) into image as display window w and copies it into
// work (when given). False when the slot holds nothing plottable.
bool PlotAnalysisImage(int w, TImage& image, TImage* work, bool drawAxes = true);

// The stack trace of the last correction as a curve over the window-8 time
// range; returns and keeps its largest absolute sample.
float DrawStackTrace(TImage& image, TColor color, bool clear);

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

// The single reflection hyperbola of zero-offset time t0 and velocity v
// (displayed unit) over the ensemble of window 8, in red inside the data
// area; the number of traces it passes.
int DrawAdaptationHyperbola(TImage& image, double t0, double v);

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
