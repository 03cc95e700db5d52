/*
 * Draws the reference trace, its filtered result and their spectra in the edit dialog, turns mouse
 * positions into values and plots the gain curve. ShowPreviewTrace saves the header state, loads
 * one trace into shared static buffers, draws and restores the header. The gain curve must be in
 * the Aux buffer before the filter runs. PlotGainCurve reads no samples itself but filters the
 * trace left by the last preview. Zoom changes go into the shared image scales and cause a full
 * redraw.
 */
#include "procdialogs/TraceEditPreview.h"

#include "base/NumericRoutines.h"
#include "datafile/FileHeader.h"
#include "datafile/TraceRecord.h"
#include "graphics/Canvas.h"
#include "graphics/PlotAxes.h"
#include "model/EditValues.h"
#include "model/HeaderState.h"
#include "model/PlotSettings.h"
#include "model/Settings.h"
#include "model/StepGlobals.h"
#include "platform/BinaryFile.h"
#include "platform/Dialogs.h"
#include "platform/FloatText.h"
#include "platform/Rounding.h"
#include "procdialogs/TraceEditDialog.h"
#include "procdialogs/TraceEditGrid.h"
#include "processing/EditValueFiles.h"
#include "processing/NamedTraceFilter.h"
#include "processing/SpectraFilters.h"
#include "signal/DisplayFilters.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

using Buffer = std::vector<float>;

// Working arrays kept between calls, all of the same length. Trace holds the unfiltered reference
// and Work the filtered result; Aux starts as ones, so that without a curve it is flat.
struct TPreviewBuffers {
  Buffer Trace = Buffer(kFilterArraySize, 0.0f);
  Buffer Aux = Buffer(kFilterArraySize, 1.0f);
  Buffer Work = Buffer(kFilterArraySize, 0.0f);
  Buffer Spectrum = Buffer(kFilterArraySize, 0.0f);
};

TPreviewBuffers& Buffers() {
  static TPreviewBuffers buffers;
  return buffers;
}

TTraceEditDialogState& D() { return TraceEditDialog; }

// The scale is passed by reference so that a caller can carry it from one drawing to the next.
// Slots 1, 2 and 5 are used for traces and 3 and 4 for spectra, the same split PreviewReadout
// makes by kind.
void DrawTrace(const Buffer& samples, TTraceImage& image, int count, float& scale, bool normalize, int slot) {
  if (image.Width <= 0 || image.Height <= 0) image.SetSize(120, 200);
  DrawProcessingTrace(samples.data(), image, count, scale, normalize, false, slot, false,
                      Header.TimeIncrement, Header.StartTime);
  image.Changed();
}

// Works on a zero-filled copy, so the samples between the trace end and the transform length are
// zero. Only nfft / 2 points are drawn, for example 512 of 1024, with the frequency step df in
// place of the time increment.
void DrawSpectrum(const Buffer& trace, TTraceImage& image, int slot) {
  TPreviewBuffers& b = Buffers();
  const std::int32_t n = std::max(Header.SamplesPerTrace, 1);
  const std::int32_t nfft = std::min(NextPowerOfTwo(n), kFilterArraySize - 1);
  std::vector<float> input(static_cast<std::size_t>(kFilterArraySize), 0.0f);
  std::copy(trace.begin(),
            trace.begin() + std::min<std::size_t>(trace.size(), static_cast<std::size_t>(n) + 1),
            input.begin());
  std::fill(b.Spectrum.begin(), b.Spectrum.end(), 0.0f);
  float df = 0;
  AmplitudeSpectrum(input, b.Spectrum, nfft, df, Header.TimeIncrement);
  if (image.Width <= 0 || image.Height <= 0) image.SetSize(120, 200);
  float scale = 0;
  DrawProcessingTrace(b.Spectrum.data(), image, nfft / 2, scale, true, true, slot, false, df, 0);
  image.Changed();
}

// Overwrites the global header with that of the data file, so the caller must save the header
// state first and restore it afterwards, also when this returns false.
bool ReadReferenceTrace() {
  const std::string& data = Header.DataFileNames[1];
  TTraceEditDialogGlobals& g = TraceEditGlobals;
  if (g.ReferenceTraceNumber <= 0) g.ReferenceTraceNumber = 1;
  const std::string parameters = ParameterFileNameOf(data);
  Header.ParameterFileName = parameters;
  Header.FourthParameterFileName = parameters;
  ReadFileHeaderRecord(1, 1, 0);
  if (Header.HeaderReadFailed) return false;
  // The upper limit can be applied only now, because TraceCount belongs to the header just read.
  // With 50 traces a request for 80 becomes 50; with none it becomes 1. The corrected number stays
  // in the globals.
  if (g.ReferenceTraceNumber > Header.TraceCount) g.ReferenceTraceNumber = std::max(Header.TraceCount, 1);
  platform::TBinaryFile file(data);
  if (!file.OpenRead(TraceRecordLength())) {
    platform::ShowError(kEditFileReadError + data);
    return false;
  }
  // The trace number counts from 1, so trace 1 starts at byte 0. The cast comes before the
  // multiplication because offsets can pass 32 bits: trace 100001 with records of 50000 bytes
  // starts at 5000000000.
  file.SeekBytes(static_cast<std::int64_t>(g.ReferenceTraceNumber - 1) * TraceRecordLength());
  TPreviewBuffers& b = Buffers();
  // Clears what an earlier, longer trace left behind the end of this one.
  std::fill(b.Work.begin(), b.Work.end(), 0.0f);
  std::fill(TraceIo.TraceSamples.begin(), TraceIo.TraceSamples.end(), 0.0f);
  ReadTraceRecord(file, TraceIo.TraceSamples.data(), Header.SamplesPerTrace);
  file.Close();
  std::copy(TraceIo.TraceSamples.begin(), TraceIo.TraceSamples.end(), b.Trace.begin());
  return true;
}

// Filters a copy of the reference, so Trace stays unchanged for the next drawing. The output is
// cleared first, and the input is extended with zeros to at least 65001 samples.
void FilterTrace(Buffer& out, Buffer& aux, bool& spectrumOutput) {
  TPreviewBuffers& b = Buffers();
  Buffer input = b.Trace;
  input.resize(std::max<std::size_t>(input.size(), 65001), 0.0f);
  bool known = false;
  float norm = 0;
  std::int32_t window = 0;
  std::fill(out.begin(), out.end(), 0.0f);
  ApplyNamedTraceFilter(input.data(), out.data(), aux.data(), TraceEditGlobals.ReferenceTraceNumber, known,
                        spectrumOutput, true, norm, window);
}

// Resets the curve to ones before looking at the step, so other steps and empty tables do not
// inherit the last curve. The two steps take their points from different columns of the table.
void BuildGainCurve() {
  TPreviewBuffers& b = Buffers();
  const TEditValueTable& t = EditValueTable;
  std::fill(b.Aux.begin(), b.Aux.end(), 1.0f);
  if (StepGlobals.StepName == "energy decay" && t.EditValueCount > 0)
    InterpolateEditCurve(b.Aux, t.EditValueTraceNumbers2, t.EditValuePositions, false);
  else if (StepGlobals.StepName == "manual gain (y)" && t.EditValueCount > 0)
    InterpolateEditCurve(b.Aux, t.EditValueTraceNumbers, t.EditValueTimes, true);
}

void DrawPreviewLayout() {
  auto& d = D();
  TPreviewBuffers& b = Buffers();
  const int n = Header.SamplesPerTrace;
  float scale = 0;
  DrawTrace(b.Trace, d.Image5, n, scale, true, 1);
  DrawSpectrum(b.Trace, d.Image7, 3);
  BuildGainCurve();
  const std::string& step = StepGlobals.StepName;
  // Sends a trace of ones through the step, so that the output is the gain itself: a sample of 1
  // amplified by 3 comes out as 3. The result replaces Aux and is then drawn as the curve.
  if (step == "gain function") {
    Buffer unit(kFilterArraySize, 1.0f);
    Buffer curve(kFilterArraySize, 0.0f);
    bool known = false, spectrum = false;
    float norm = 0;
    std::int32_t window = 0;
    ApplyNamedTraceFilter(unit.data(), curve.data(), b.Aux.data(), 1, known, spectrum, true, norm, window);
    b.Aux = curve;
  }
  if (step == "gain function" || step == "energy decay") {
    float s = 0;
    DrawTrace(b.Aux, d.Image9, n, s, true, 5);
  }
  bool spectrumOutput = false;
  FilterTrace(b.Work, b.Aux, spectrumOutput);
  // The filtered trace keeps the reference's scale so that a gain shows.
  float filteredScale = scale;
  // A result that is itself a spectrum is normalized on its own, since the scale of a time trace
  // does not suit it.
  DrawTrace(b.Work, d.Image6, n, filteredScale, spectrumOutput, 2);
  DrawSpectrum(b.Work, d.Image8, 4);
}

// Larger values get fewer decimals: 1234.56 gets one, 150 two, 12 three and 0.5 five. The limits
// are strict, so exactly 10 still gets five.
std::string FormatX(double x) {
  const double a = std::fabs(x);
  const int decimals = a > 1000 ? 1 : a > 100 ? 2 : a > 10 ? 3 : 5;
  return platform::FormatFixed(x, 15, decimals);
}

std::string FormatY(double y) {
  const double a = std::fabs(y);
  const int decimals = a > 1000 ? 1 : a > 10 ? 3 : 5;
  return platform::FormatFixed(y, 15, decimals);
}

// Position 0 gives 1, and each step adds a fifth before a possible inversion. Position 5 gives 2
// with shrinkWhenNegative and 0.5 without; position -5 gives the opposite. The value is at least 1
// before inversion, so the division cannot hit zero.
float ZoomOf(int position, bool shrinkWhenNegative) {
  float z = static_cast<float>(std::abs(position)) / 5.0f + 1.0f;
  const bool invert = shrinkWhenNegative ? position < 0 : position >= 0;
  if (invert) z = 1.0f / z;
  return z > 0 ? z : 1.0f;
}

} // namespace

// Sets abort when no data file is named or the trace cannot be read. After SaveHeaderState each
// way out calls RestoreHeaderState, and a new return must do the same, or the preview file's
// header stays active.
void ShowPreviewTrace(bool& abort) {
  abort = false;
  auto& d = D();
  d.SaveReferenceTrace.Visible = d.Image9View.Visible;
  if (Header.DataFileNames[1].empty()) {
    abort = true;
    return;
  }
  SaveHeaderState();
  if (!ReadReferenceTrace()) {
    abort = true;
    RestoreHeaderState();
    return;
  }
  TPreviewBuffers& b = Buffers();
  const int n = Header.SamplesPerTrace;
  float scale = 0;
  if (StepGlobals.StepName == "manual gain (y)") {
    // The hook is optional, so it is tested first. It runs after the trace has been loaded, so a
    // plot it starts can use the current samples.
    if (TraceEditGlobals.YGainManualExists && TraceEditDialogHooks.RedrawYGainManual)
      TraceEditDialogHooks.RedrawYGainManual();
    DrawTrace(b.Trace, d.Image1, n, scale, true, 1);
    DrawSpectrum(b.Trace, d.Image3, 3);
  } else if (d.TraceGroupBox.Visible) {
    DrawPreviewLayout();
  } else {
    DrawTrace(b.Trace, d.Image1, n, scale, true, 1);
    DrawSpectrum(b.Trace, d.Image3, 3);
  }
  RestoreHeaderState();
}

// Converts pixels linearly with the scale of the image. With origin pixel 40, 0.5 units per pixel
// and origin value 10, pixel 60 reads 20. Time runs along y in traces, frequency along x in
// spectra. An unknown kind leaves both texts as they were.
void PreviewReadout(int kind, int x, int y, std::string& xText, std::string& yText) {
  if (kind < 1 || kind > 5) return;
  const TTraceImageScale& v = TracePreview.TraceImageScales[static_cast<std::size_t>(kind - 1)];
  const double xv = (x - v.XOriginPixel) * v.XUnitsPerPixel + v.XOriginValue;
  const double yv = (y - v.YOriginPixel) * v.YUnitsPerPixel + v.YOriginValue;
  xText = FormatX(xv);
  yText = FormatY(yv);
  if (kind == 1 || kind == 2 || kind == 5) yText += " " + Header.TimeDimension;
  if (kind == 3 || kind == 4) xText += " " + Header.FrequencyDimension;
}

void Image1MouseMove(int kind, int x, int y) {
  std::string xt, yt;
  PreviewReadout(kind, x, y, xt, yt);
  TImportControl& list = D().TraceGroupBox.Visible ? D().ShowCoordinates1 : D().ShowCoordinates;
  list.Items = {xt, yt};
}

// Zooms the three time images together, kinds 1, 2 and 5. Positive positions make the factor
// smaller here, the reverse of UpDown1Click for the spectra.
void UpDown2Click(int position) {
  const float zoom = ZoomOf(position, false);
  for (std::size_t k : {0u, 1u, 4u})
    TracePreview.TraceImageScales[k].TimeZoom = zoom;
  ShowPreviewTrace(TraceEditGlobals.ProcessingAbort);
}

void UpDown1Click(int position) {
  const float zoom = ZoomOf(position, true);
  for (std::size_t k : {2u, 3u})
    TracePreview.TraceImageScales[k].TimeZoom = zoom;
  ShowPreviewTrace(TraceEditGlobals.ProcessingAbort);
}

// ------------------------------------------------------ gain-curve plot

int TGainPlotFrame::X(double db) const { return platform::Round32Plus((db + 20) * XScale, 40); }
int TGainPlotFrame::Y(double time) const {
  return platform::Round32Plus((time - Header.StartTime) * YScale, 40);
}

// Leaves a margin of 40 pixels and spreads 120 dB over the rest: a width of 340 gives 2.5 pixels
// per dB. Zoom divides the time range, so 0.5 doubles it; a zoom of zero or less counts as 1. An
// empty range gives YScale 0, which callers must not divide by.
TGainPlotFrame GainPlotFrame(const TTraceImage& curve) {
  TGainPlotFrame f;
  const double width = curve.Width - 40, height = curve.Height - 40;
  f.XScale = width / 120.0;
  const double zoom =
      TracePreview.TraceImageScales[0].TimeZoom > 0 ? TracePreview.TraceImageScales[0].TimeZoom : 1;
  f.TimeRange = (Header.SamplesPerTrace - 1) * static_cast<double>(Header.TimeIncrement) / zoom;
  f.YScale = f.TimeRange > 0 ? height / f.TimeRange : 0;
  return f;
}

namespace {

// The curve is drawn on a canvas, where the axis routine writes its numbers
// and titles and the point marks are text, and then handed to the image.
void CopyCanvasIntoImage(const TCanvas& c, TTraceImage& image) {
  for (int y = 0; y < image.Height; ++y)
    for (int x = 0; x < image.Width; ++x) {
      const TColor v = c.Pixel(x, y);
      // Swaps red and blue, since TColor has red in its lowest byte, and makes the pixel opaque:
      // 0x0000FF becomes 0xFFFF0000.
      image.SetPixel(x, y, 0xFF000000u | ((v & 0xFFu) << 16) | (v & 0xFF00u) | ((v >> 16) & 0xFFu));
    }
}

// The two axes with the fixed steps of the gain plot: 10 dB, a tenth of the
// time range.
void DrawGainAxes(TCanvas& c, const TGainPlotFrame& f, int width, int height) {
  // The fixed steps need this global switch, so its old value is kept and put back after both
  // axes.
  const bool manual = PlotSettings.ManualAxisIncrements;
  PlotSettings.ManualAxisIncrements = true;
  int hBand = 40, vBand = 40;
  float dbStep = 10;
  // The limits -20 and 100 must agree with the 20 added in X() and the 120 in GainPlotFrame, or
  // the marks no longer fit the axis.
  DrawPlotAxes(40, 40, width - 40, height - 40, false, hBand, vBand, c, "gain [db]", false, true, 1, true, -1,
               dbStep, static_cast<float>(1.0 / f.XScale), 100, -20);
  float timeStep = static_cast<float>(f.TimeRange / 10);
  DrawPlotAxes(40, 40, width - 40, height - 40, false, hBand, vBand, c, "time [" + Header.TimeDimension + "]",
               false, true, 1, false, 1, timeStep, static_cast<float>(1.0 / f.YScale),
               static_cast<float>(Header.StartTime + f.TimeRange), Header.StartTime);
  PlotSettings.ManualAxisIncrements = manual;
}

} // namespace

// Sorts the table first because the line joins points in table order. Without a time range the
// curve image is only cleared to white and the two trace images stay as they are.
void PlotGainCurve(TTraceImage& curve, TTraceImage& trace, TTraceImage& gained, bool redrawAxes) {
  SortEditValues();
  if (curve.Width <= 0 || curve.Height <= 0) curve.SetSize(300, 300);
  curve.Fill(0xFFFFFFFFu);
  const TGainPlotFrame f = GainPlotFrame(curve);
  if (f.TimeRange > 0) {
    TBitmap picture(curve.Width, curve.Height);
    TCanvas& c = picture.Canvas();
    c.Font = Settings.NumberFont;
    if (redrawAxes && f.XScale > 0 && f.YScale > 0) DrawGainAxes(c, f, curve.Width, curve.Height);
    c.Font = Settings.NumberFont;
    c.Brush.Style = TBrushStyle::Clear;
    c.Pen = TPen{};
    const TEditValueTable& t = EditValueTable;
    const int starW = c.TextWidth("*") / 2, starH = c.TextHeight("*") / 2;
    int px = 0, py = 0;
    for (std::int32_t k = 0; k < t.EditValueCount; ++k) {
      // Here EditValueTimes supplies the gain in dB and EditValuePositions the time, whatever the
      // names suggest.
      const int x = f.X(t.EditValueTimes[static_cast<std::size_t>(k)]);
      const int y = f.Y(t.EditValuePositions[static_cast<std::size_t>(k)]);
      c.TextOut(x - starW, y - starH, "*");
      // The first point has no predecessor, so a single point is shown as a mark without a line.
      if (k > 0) {
        c.MoveTo(px, py);
        c.LineTo(x, y);
      }
      px = x, py = y;
    }
    CopyCanvasIntoImage(c, curve);
    SetEditToStringGrid();
    TPreviewBuffers& b = Buffers();
    BuildGainCurve();
    bool spectrum = false;
    Buffer out(kFilterArraySize, 0.0f);
    FilterTrace(out, b.Aux, spectrum);
    // Each trace gets its own scale here, so the two pictures do not show their difference in
    // amplitude, unlike DrawPreviewLayout.
    float s1 = 0, s2 = 0;
    DrawTrace(out, gained, Header.SamplesPerTrace, s1, true, 1);
    DrawTrace(b.Trace, trace, Header.SamplesPerTrace, s2, true, 1);
  }
  curve.Changed();
}

// Reloads the header because the plot takes its time range and trace length from it. The samples
// are not read again, and without a data file the current header is used.
void RedrawGainCurve(TTraceImage& curve, TTraceImage& trace, TTraceImage& gained) {
  if (!Header.DataFileNames[1].empty()) ReadHeaderOfDataFileKeepDisplay(1);
  PlotGainCurve(curve, trace, gained, true);
}
