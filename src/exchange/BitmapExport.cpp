/*
 * Settles the plot settings and axis margins, works out a pixel layout, renders the profile
 * offscreen and saves the picture. ExportBitmap drives this: CheckPlotParameters runs before
 * ComputeBitmapLayout, which reads the header and the plot range of the export slot, and the
 * layout decides whether the input is first resampled into a scratch profile. Much of the state
 * travels through globals such as PlotSettings, DisplayWindows and Header. Picks reach the
 * renderer through a global hook that is set just for the drawing.
 */
#include "exchange/BitmapExport.h"

#include "datafile/FileHeader.h"
#include "datafile/FileNameRoutines.h"
#include "datafile/ProfileRange.h"
#include "datafile/UnitFactors.h"
#include "exchange/ImportReport.h"
#include "exchange/SegyExport.h"
#include "graphics/Canvas.h"
#include "graphics/OffscreenBitmaps.h"
#include "graphics/PickDrawing.h"
#include "graphics/PlotAxes.h"
#include "graphics/PlotChecks.h"
#include "interpretation/PickReading.h"
#include "model/PickSets.h"
#include "model/PlotWindowState.h"
#include "model/DisplayWindows.h"
#include "model/PlotSettings.h"
#include "model/Settings.h"
#include "model/StepGlobals.h"
#include "platform/Dialogs.h"
#include "platform/ImageFiles.h"
#include "platform/Rounding.h"
#include "platform/SafeRewrite.h"
#include "processing/InnerFlows.h"

#include <QImage>

#include <cmath>
#include <filesystem>

namespace {

// The export draws as display slot 1 does, the slot whose plot range the
// header read of the input refreshes.
constexpr int kExportSlot = 1;

platform::TImageFileFormat FileFormat(int format) {
  switch (format) {
  case 1:
    return platform::TImageFileFormat::Jpeg;
  case 2:
    return platform::TImageFileFormat::Tiff;
  case 3:
    return platform::TImageFileFormat::Pcx;
  default:
    return platform::TImageFileFormat::Bmp;
  }
}

// Expands and resamples input so that every pixel gets a sample of its
// own; the scratch profile's name, or "" after a failure (stop then set).
std::string Resampled(const std::string& input, const TBitmapLayout& l, bool& stop) {
  TOuterFlowGuard flows;
  // Three steps in a fixed order: expand by whole factors, then resample the traces, then the
  // samples, to the increments of the layout. Expanding first gives the two resampling steps at
  // least as many traces as the picture has columns. The increments are computed for the full data
  // area, so they hold for the expanded profile without a correction by Fx or Fy.
  TInnerFlowStep expand{.Name = "expand", .DialogCode = 10, .Options = {l.Fx, l.Fy, 1}};
  expand.FilterValues = {static_cast<float>(l.Fx), static_cast<float>(l.Fy), 1.0f, 0};
  TInnerFlowStep traces{.Name = "traceincr-resampling", .DialogCode = 10};
  traces.FilterValues[0] = static_cast<float>(l.TraceIncrement);
  TInnerFlowStep samples{.Name = "resampling", .DialogCode = 0};
  samples.FilterValues[0] = static_cast<float>(l.TimeIncrement);
  LoadInnerFlow({expand, traces, samples});
  Header.DataFileNames[1] = input;
  StepGlobals.ProcessingLabel = -1;
  const std::string data = ProjectScratchFile("BITMAPEXPORT.DAT");
  if (!RunInnerFlow(data, ProjectScratchFile("BITMAPEXPORT.PAR"), stop)) return "";
  return data;
}

std::string BaseNameOf(const std::string& file) {
  std::string name = ExtractFileNameUpper(file);
  RemoveFileExtension(name);
  return name;
}

// Draws the picks of the chosen pick files that belong to the exported
// profile while the renderer runs. The resampled scratch profile keeps the
// profile's distances and times, so its picks are compared with the
// profile the user chose, not with the scratch name.
class TExportPickOverlay {
public:
  TExportPickOverlay(const std::vector<std::string>& files, const std::string& profile) {
    if (files.empty()) return;
    // The hook holds its own copies of the file list and profile name, so it does not depend on
    // the caller's strings. A pick file that cannot be read, has no picks or names another profile
    // is skipped without stopping the rest.
    OffscreenOverlayHooks.DrawExportPickFiles = [files, profile](TCanvas& canvas, int slot) {
      for (const std::string& file : files) {
        TotalLineGraphRecord picks;
        std::int32_t count = 0;
        bool error = false;
        ReadPickFile(count, picks, error, file, true, false, false, 0, false);
        if (error || count < 1) continue;
        if (!PickSetBelongsTo(LoadShortString(picks.LineGraphHeader.CorrDataFileName, 20), profile)) continue;
        DrawPickPolylineInWindow(canvas, slot, count, picks);
      }
    };
  }
  // Clears the global hook, so that a later rendering does not draw these picks. The object
  // therefore has to live exactly as long as the render call, and copying is barred because a
  // copy's end would clear the hook too early.
  ~TExportPickOverlay() { OffscreenOverlayHooks.DrawExportPickFiles = nullptr; }
  TExportPickOverlay(const TExportPickOverlay&) = delete;
  TExportPickOverlay& operator=(const TExportPickOverlay&) = delete;
};

// The 2D window's trace-header axis, when it is on, labels the exported
// picture as it labels the window.
void DrawTimeOfDayLabels(TImage& image, const std::string& data, const TBitmapLayout& l) {
  const auto& w = PlotWindowState;
  if (!w.TraceHeaderAxis) return;
  const auto& d = DisplayWindows;
  DrawTraceTimeOfDayLabels(data, d.AxisMarginLeft, d.AxisMarginTop, w.TraceHeaderAxisTimeCollect,
                           w.TraceHeaderAxisAtMinDistance, w.TraceHeaderAxisAtTheBottom,
                           w.TraceHeaderAxisAtTheTop, image.Canvas(), d.WindowAxisIncrementX[kExportSlot],
                           d.WindowXPerPixel[kExportSlot], d.WindowActXStart[kExportSlot], l.Y, l.X);
}

} // namespace

bool PickSetBelongsTo(const std::string& pickDataFileName, const std::string& dataFile) {
  const std::string own = BaseNameOf(dataFile);
  // An empty name matches nothing; otherwise a pick set without a data file name would belong to a
  // profile without one.
  return !own.empty() && BaseNameOf(pickDataFileName) == own;
}

TBitmapLayout ComputeBitmapLayout(const TBitmapExportOptions& o) {
  TBitmapLayout l;
  const auto& d = DisplayWindows;
  const int n = Header.TraceCount, ns = Header.SamplesPerTrace;
  l.X = o.XSize;
  l.Y = o.YSize;
  // Automatic size means one pixel per trace and per sample. With ScaleRelationship the height is
  // left alone here, because YSize then holds a scale factor that the next block turns into
  // pixels.
  if (o.AutoSize) {
    l.X = n;
    if (!o.ScaleRelationship) l.Y = ns;
  }
  if (o.ScaleRelationship) {
    double s = l.Y;
    if (Header.TimeAxisIsTime) {
      float factor = 1, perBase = 1;
      std::string unit;
      GetVelocityUnitFactor(factor, perBase, unit, true);
      s = Settings.PlotVelocity * 0.5 * factor * l.Y;
    }
    const double xRange = d.PlotXMax[kExportSlot] - d.PlotXMin[kExportSlot];
    // Height over width of the plotted range, or 1 when the x range is empty or reversed, which
    // avoids a division by zero.
    double q = xRange > 0 ? (d.PlotYMax[kExportSlot] - d.PlotYMin[kExportSlot]) / xRange : 1;
    // A time axis shown without a depth axis ignores the scale factor and keeps the plain ratio of
    // the ranges. Example for a depth profile: X = 800, YSize = 2 and a range of 10 by 100 give q
    // = 0.1 * 2 = 0.2, so Y becomes 160.
    if (PlotSettings.ShowDepthAxis || !Header.TimeAxisIsTime) q *= s;
    l.Y = platform::Round32(l.X * q);
  }
  l.Height = l.Y + d.AxisMarginTop + 4;
  // The left margin counts twice when a depth axis is drawn, since that axis takes the same width
  // on the other side.
  l.Width = l.X + d.AxisMarginLeft + (PlotSettings.ShowDepthAxis ? d.AxisMarginLeft : 0) + 4;
  // Profiles too long for the pixel limits set this even when the option is off.
  l.Interpolate =
      o.AutoInterpolation || 32760 - d.AxisMarginLeft - d.AxisMarginRight < n || 32760 - d.AxisMarginTop < ns;
  // With automatic size the factors stay 1, so ExportBitmap does not resample.
  if (!o.AutoSize) {
    if (n >= 1) {
      // Integer division plus 1 rounds X / n up: 300 traces on 800 pixels give 799 / 300 + 1 = 3,
      // hence 900 expanded traces. The new increment is then 300 / 800 = 0.375 of the old one. 800
      // traces on 800 pixels give 1.
      l.Fx = (l.X - 1) / n + 1;
      l.TraceIncrement = n * static_cast<double>(Header.TraceIncrement) / l.X;
    }
    if (ns >= 1) {
      l.Fy = platform::Round32Plus(static_cast<double>(l.Y - 1) / ns, 1);
      l.TimeIncrement = ns * static_cast<double>(Header.TimeIncrement) / l.Y;
    }
  }
  return l;
}

std::string BitmapExtension(int format) {
  static const char* const kExtensions[] = {".BMP", ".JPG", ".TIF", ".PCX"};
  return kExtensions[format >= 0 && format <= 3 ? format : 0];
}

std::string WorldFileName(const std::string& output, int format) {
  // Cuts exactly four characters, so output has to end in a dot and three letters, as
  // BitmapExtension supplies. A name shorter than that leaves the extension alone.
  return output.substr(0, output.size() >= 4 ? output.size() - 4 : 0) + (format == 1 ? ".jgw" : ".tfw");
}

std::string WorldFileText(std::int32_t w, std::int32_t h) {
  const double n = Header.TraceCount, ns = Header.SamplesPerTrace;
  const std::string crlf = "\r\n";
  // Line order matters to readers of world files: x step, two rotation terms, y step, then x and y
  // of the first pixel. 300 traces 0.5 apart on 600 pixels give a step of 0.25. The y step is
  // negative and the y origin is the time of the last sample: 512 samples of 0.5 from 0 give
  // 255.5.
  return FixedNumberText(n * Header.TraceIncrement / std::max(1, w), 20, 10) + crlf + "0.0000000000" + crlf +
         "0.0000000000" + crlf + FixedNumberText(-(Header.TimeIncrement * ns) / std::max(1, h), 20, 10) +
         crlf + FixedNumberText(ProfileRange.ProfileStart, 20, 10) + crlf +
         FixedNumberText(Header.StartTime + (ns - 1) * static_cast<double>(Header.TimeIncrement), 20, 10) +
         crlf;
}

TBitmapExportResult ExportBitmap(const std::string& input, const std::string& output,
                                 const TBitmapExportOptions& o, std::int32_t& x, std::int32_t& y) {
  auto& p = PlotSettings;
  auto& d = DisplayWindows;
  const bool pixelsPerTrace = p.PixelsPerTraceMode;
  p.PixelsPerTraceMode = false;
  p.ZoomX = p.ZoomY = 1;
  if (o.WorldFile) {
    // A georeferenced picture carries no axes.
    p.FlipYAxis = true;
    p.ShowAxis = p.ShowDepthAxis = false;
  } else {
    p.FlipYAxis = false;
  }
  // Margins that are already set are kept; they are filled from the label sizes only when an axis
  // is wanted and no left margin exists.
  if (p.ShowAxis && d.AxisMarginLeft < 1) {
    d.AxisMarginLeft = p.AxisLabelWidth;
    d.AxisMarginTop = p.AxisLabelHeight;
    if (p.ShowDepthAxis) d.AxisMarginRight = p.AxisLabelWidth;
  }
  if (!p.ShowAxis) d.AxisMarginLeft = d.AxisMarginTop = d.AxisMarginRight = d.AxisMarginBottom = 0;
  p.Rotate90Degree = false;
  // For the returns before the drawing is done; after it the mode is put back directly, and later
  // returns need no restore.
  const auto restore = [&](TBitmapExportResult r) {
    p.PixelsPerTraceMode = pixelsPerTrace;
    return r;
  };
  std::string file = input;
  bool failed = false;
  CheckPlotParameters(failed, file, kExportSlot);
  if (failed) return restore(TBitmapExportResult::Failed);
  const TBitmapLayout l = ComputeBitmapLayout(o);
  // Set before the size test, so the caller also gets the size of a refused picture. After a
  // failed parameter check x and y stay untouched.
  x = l.X;
  y = l.Y;
  // Tested before the scratch profile and the image are made. 32768 itself still passes.
  if (l.Width > kBitmapMaxSize || l.Height > kBitmapMaxSize) {
    platform::ShowError(kBitmapTooBigMessage);
    return restore(TBitmapExportResult::StopExport);
  }
  std::string rendered = input;
  // Wiggle plots are drawn from the original traces whatever their size.
  if ((l.Fx > 1 || l.Fy > 1) && Header.PlotMode != "Wigglemode" && l.Interpolate) {
    bool stop = false;
    rendered = Resampled(input, l, stop);
    if (rendered.empty()) return restore(TBitmapExportResult::Failed);
  }
  TImage image(l.Width, l.Height);
  // A separate copy goes to the renderer, so that rendered still tells below whether there is a
  // scratch profile to delete.
  std::string drawn = rendered;
  {
    // Given input rather than rendered, because picks are matched by the name of the profile the
    // user chose.
    const TExportPickOverlay picks(o.PickFiles, input);
    RenderProfileBitmap(kRenderExport, image, nullptr, {l.Width, l.Height}, false, false, false, drawn,
                        kExportSlot, false);
  }
  DrawTimeOfDayLabels(image, drawn, l);
  // Waits until the time labels are drawn, as they read the same data file. The comparison keeps
  // the user's own profile from being deleted.
  if (rendered != input) DeleteDataAndHeaderFile(rendered);
  if (o.ShowFileName) {
    image.Canvas().Font = Settings.TextFont;
    image.Canvas().TextOut(2, 2, BaseNameOf(rendered));
  }
  p.PixelsPerTraceMode = pixelsPerTrace;
  QImage picture = image.Picture().Picture().convertToFormat(QImage::Format_RGB32);
  if (picture.isNull() || picture.width() < 1) {
    platform::ShowError(kExportWriteErrorMessage);
    return TBitmapExportResult::Failed;
  }
  if (o.WorldFile) picture = picture.mirrored(false, true);
  if (!platform::SaveImageFile(picture, output, FileFormat(o.Format))) {
    platform::ShowError(kExportWriteErrorMessage);
    return TBitmapExportResult::Failed;
  }
  if (o.WorldFile && !platform::WriteFileSafely(WorldFileName(output, o.Format),
                                                WorldFileText(picture.width(), picture.height()))) {
    platform::ShowError(kExportWriteErrorMessage);
    return TBitmapExportResult::Failed;
  }
  return TBitmapExportResult::Written;
}
