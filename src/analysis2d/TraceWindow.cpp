/*
 * Draws a single trace, all traces of a file or a spectrum as wiggles, and turns a mouse position
 * in that picture back into values. ActualizeWiggleImage chooses the source by
 * WiggleWindow.Choice, fills a TWiggleDrawing and passes it to PlotWiggleTrace, which draws one
 * column per trace through DrawOneTrace. The scales, column width and start value stay in
 * WiggleWindow, where WiggleReadout finds them, so a picture has to be drawn before it can be read
 * out. Sample arrays count from index 1, and the shared trace buffer serves as both source and
 * workspace.
 */
#include "analysis2d/TraceWindow.h"

#include "analysis2d/CursorCoordinates.h"
#include "datafile/FileHeader.h"
#include "datafile/FileNameRoutines.h"
#include "datafile/SlotHeader.h"
#include "datafile/TraceRecord.h"
#include "graphics/Canvas.h"
#include "graphics/TraceDrawing.h"
#include "model/DisplayWindows.h"
#include "model/HeaderGlobals.h"
#include "model/PlotSettings.h"
#include "model/Settings.h"
#include "platform/BinaryFile.h"
#include "platform/Dialogs.h"
#include "platform/FloatText.h"
#include "platform/Rounding.h"
#include "processing/SpectraFilters.h"
#include "signal/DisplayFilters.h"

#include <algorithm>
#include <cmath>

namespace {

using platform::Round32;

// These choices draw every trace of the file OpenFileName; the others draw the samples the caller
// supplies.
bool ListedChoice(TWiggleChoice c) {
  return c == TWiggleChoice::SecondLine || c == TWiggleChoice::OtherChannels;
}

// The display gains of the 2D window applied to one trace in place.
void ApplyDisplayGains(std::span<float> samples, int window) {
  const int n = std::clamp(Header.SamplesPerTrace, 0, static_cast<int>(samples.size()) - 1);
  if (PlotSettings.AGCGain) {
    // The gain control writes into the shared display buffer, so its result is copied back over
    // the trace; the energy decay below then multiplies the already gained samples.
    std::vector<float>& out = TraceDrawing.DisplayTraceSamples;
    float scaling = PlotSettings.DataScale;
    ApplyAgcGain(samples, out, PlotSettings.AGCWindow, 0, 0, 10000, n, scaling);
    std::copy(out.begin() + 1, out.begin() + 1 + std::min<std::ptrdiff_t>(n, std::ssize(out) - 1),
              samples.begin() + 1);
  }
  if (PlotSettings.EnergyDecay) {
    // Window numbers above 4, such as 10 and 11 of the fixed arrays, take work block 4.
    const float* gain = TraceWorkBlock(std::clamp(window, 1, 4));
    for (int i = 1; i <= std::min(n, kDisplayBufferSize - 1); ++i)
      samples[static_cast<std::size_t>(i)] *= gain[i];
  }
}

// Joins the points in polylines of at most the configured length.
void DrawPolylines(TCanvas& canvas, const std::vector<TPoint>& points) {
  // At least 2 points per piece, because the loop advances by chunk - 1 and would not end with a
  // step of 0.
  const std::size_t chunk =
      static_cast<std::size_t>(std::max(2, std::min<int>(65000, PlotSettings.MaxWiggleSamples)));
  // Neighbouring pieces share one point so that the line has no gap: 10 points in pieces of 4 are
  // drawn as 0..3, 3..6 and 6..9.
  for (std::size_t at = 0; at + 1 < points.size(); at += chunk - 1) {
    const std::size_t end = std::min(points.size(), at + chunk);
    canvas.Polyline(std::vector<TPoint>(points.begin() + static_cast<std::ptrdiff_t>(at),
                                        points.begin() + static_cast<std::ptrdiff_t>(end)));
  }
}

// One trace of the drawing into column k (from 1) of width w. False when
// the visible range holds no sample.
bool DrawOneTrace(TCanvas& canvas, const TWiggleDrawing& d, int k, int w, float& maximum) {
  TWiggleWindowGlobals& g = WiggleWindow;
  const int count = std::clamp(d.Count, 0, static_cast<int>(d.Samples.size()) - 1);
  float m = 0;
  for (int i = 1; i <= count; ++i)
    m = std::max(m, std::fabs(d.Samples[static_cast<std::size_t>(i)]));
  // A spectrum starts at the left edge instead of swinging about a centre, so halving the peak
  // lets it use the full width. On a canvas 410 wide, a peak of 4 gives a wiggle scale of 400 / 8
  // = 50, reaching 200 to either side, but a spectrum scale of 400 / 4 = 100, reaching 400.
  if (d.Spectrum) m /= 2;
  maximum = m;
  // Sample 1 lies at FirstTime. With FirstTime 0 and interval 0.5, a range of 10 to 20 gives
  // samples 21 to 41, that is 21 rows.
  const long long i0 = static_cast<long long>(Round32((d.YStart - d.FirstTime) / d.Interval)) + 1;
  const long long i1 = static_cast<long long>(Round32((d.YEnd - d.FirstTime) / d.Interval)) + 1;
  if (i0 >= i1) return false;
  const int top = DisplayWindows.AxisMarginTop;
  // Each normalised trace gets its own scale, and WiggleXScale keeps that of the last one for the
  // readout. A trace of zeros leaves the scale as it was, which avoids a division by zero.
  if (g.TraceNormalize || d.Spectrum) {
    if (m > 0) {
      g.WiggleXScale = static_cast<float>(canvas.Width() - 10) / (2 * m);
      // Shrinks the swing to the column: with 10 traces the scale of 50 above becomes 5, so a peak
      // of 4 reaches 20 in a column 40 wide.
      if (ListedChoice(g.Choice) && g.WiggleTraceCount > 0)
        g.WiggleXScale /= static_cast<float>(g.WiggleTraceCount);
    }
  } else {
    g.WiggleXScale = g.WiggleManualScale;
  }
  // Rows in 64 bits: a time range of almost no zoom spans more rows than an
  // int holds.
  const long long rows = i1 - i0 + 1;
  g.WiggleYScale = static_cast<float>(canvas.Height() - top) / static_cast<float>(rows);
  canvas.Pen.Color = d.Primary ? clBlack : clGray;
  canvas.Pen.Style = TPenStyle::Solid;
  const int centre = d.Spectrum ? 0 : w / 2;
  // Rows j hold sample i0 + j - 1; outside the samples the trace is zero,
  // one straight line: its ends and the zero beside each end sample draw
  // it as all its rows would (a window of millions of rows of nothing).
  const long long firstSample = std::clamp<long long>(2LL - i0, 1, rows);
  // With i0 = -4, i1 = 15 and 100 samples there are 20 rows; sample 1 falls on row 6 and the last
  // visible sample on row 20. Rows 1 and 5 to 20 are then drawn, and the zero line from 1 to 5
  // needs no points between.
  const long long lastSample = std::clamp<long long>(static_cast<long long>(count) + 1 - i0, 1, rows);
  std::vector<long long> rowsDrawn;
  if (firstSample > lastSample) {
    // Reached only without samples. With a count of 1 or more, the clamps keep lastSample from
    // falling below firstSample, even when the range lies wholly beside the samples.
    rowsDrawn = {1, rows};
  } else {
    if (firstSample > 1) rowsDrawn.push_back(1);
    for (long long j = std::max(1LL, firstSample - 1); j <= std::min(rows, lastSample + 1); ++j) rowsDrawn.push_back(j);
    if (rowsDrawn.back() < rows) rowsDrawn.push_back(rows);
  }
  std::vector<TPoint> points;
  points.reserve(rowsDrawn.size());
  for (const long long j : rowsDrawn) {
    const long long s = i0 + j - 1;
    const float v = s >= 1 && s <= count ? d.Samples[static_cast<std::size_t>(s)] : 0.0f;
    // The margins added after rounding, saturating: a wiggle scale of 1e30
    // puts the point at the edge of the 32-bit range, not past it.
    points.push_back({platform::Round32Plus(v * g.WiggleXScale, (k - 1) * w + centre + 5),
                      platform::Round32Plus(static_cast<double>(j) * g.WiggleYScale, top)});
  }
  DrawPolylines(canvas, points);
  return true;
}

void CursorLine(TCanvas& canvas, const TWiggleDrawing& d) {
  const TWiggleWindowGlobals& g = WiggleWindow;
  // Saturating: far outside a huge visible range the line is off the
  // picture, not past the 32-bit range.
  const int y = platform::Round32Plus(((d.CursorTime - d.YStart) / d.Interval + 1) * g.WiggleYScale,
                                      DisplayWindows.AxisMarginTop);
  canvas.Pen.Color = clRed;
  canvas.MoveTo(0, y);
  canvas.LineTo(canvas.Width(), y);
  canvas.Pen.Color = clBlack;
}

// The parameter file of the listed choices' file read as slot 1's primary
// header; false when it cannot be read.
bool ReadListedHeader(const std::string& dataFile) {
  const std::string parameters = ParameterFileNameOf(dataFile);
  Header.ParameterFileName = parameters;
  Header.FourthParameterFileName = parameters;
  // A file that cannot be read leaves the picture as it is, without a box.
  const bool show = Header.ShowHeaderReadErrors;
  Header.ShowHeaderReadErrors = false;
  ReadFileHeaderRecord(1, 1, 0);
  Header.ShowHeaderReadErrors = show;
  // After a successful read the global sample count, interval and start time are those of
  // dataFile, until a slot's header is loaded again.
  return !Header.HeaderReadFailed;
}

} // namespace

float PlotWiggleTrace(TCanvas& canvas, TWiggleDrawing& d) {
  TWiggleWindowGlobals& g = WiggleWindow;
  canvas.Font = Settings.NumberFont;
  // Only the primary drawing clears the canvas; a secondary one is laid in grey over what is
  // there.
  if (d.Primary) {
    canvas.Brush.Color = clAqua;
    canvas.Brush.Style = TBrushStyle::Solid;
    canvas.FillRect({0, 0, canvas.Width(), canvas.Height()});
  }
  const int top = DisplayWindows.AxisMarginTop;
  if (top > 0) canvas.TextOut(5, top / 2, d.Title.substr(0, 20));
  // The dotted line marks zero amplitude: a single column is 10 narrower than the canvas and
  // starts at 5, so its centre falls on half the width.
  if (g.Choice == TWiggleChoice::CurrentTrace) {
    canvas.Pen.Color = clRed;
    canvas.Pen.Style = TPenStyle::Dot;
    canvas.MoveTo(canvas.Width() / 2, top);
    canvas.LineTo(canvas.Width() / 2, canvas.Height());
    canvas.Pen.Style = TPenStyle::Solid;
    canvas.Pen.Color = clBlack;
  }
  const bool listed = ListedChoice(g.Choice);
  platform::TBinaryFile file;
  int traces = 1;
  if (listed) {
    if (g.OpenFileName.empty() || !ReadListedHeader(g.OpenFileName)) return 0;
    file.Assign(g.OpenFileName);
    if (!file.OpenRead(TraceRecordLength())) {
      LoadFileHeaderOfSlot(1);
      return 0;
    }
    g.WiggleTraceCount = std::max(Header.TraceCount, 0);
    // The file's own header replaces the timing the caller filled in; the visible range stays the
    // caller's.
    d.FirstTime = static_cast<float>(Header.StartTime);
    d.Interval = Header.TimeIncrement;
    d.Count = Header.SamplesPerTrace;
    traces = g.WiggleTraceCount;
  }
  float maximum = 0;
  // The ways out after the file is open pass through here, so that a listed file is closed and the
  // header globals return to slot 1.
  const auto finish = [&] {
    if (listed) {
      file.Close();
      LoadFileHeaderOfSlot(1);
    }
  };
  // Written as negated comparisons so that a NaN is turned away as well.
  if (!(d.YEnd > d.YStart) || !(d.Interval > 0) || traces <= 0) {
    finish();
    return 0;
  }
  // A canvas 410 wide gives 100 traces a column of 4 each; 1000 traces give 0.4, which rounds to 0
  // and is refused below for a listed file.
  const int w = Round32(static_cast<double>(canvas.Width() - 10) / traces);
  g.WiggleColumnWidth = w;
  if (listed && w <= 0) {
    finish();
    platform::ShowError("window too small for secondary file");
    // Falling back to the current trace keeps the next drawing from running into the same message.
    g.Choice = TWiggleChoice::CurrentTrace;
    return 0;
  }
  for (int k = 1; k <= traces; ++k) {
    if (listed) {
      std::fill(d.Samples.begin(), d.Samples.end(), 0.0f);
      // Reads without seeking, so column k holds trace k of the file. A short read ends the
      // drawing and keeps the columns made so far.
      ReadTraceRecord(file, d.Samples.data(), std::clamp(Header.SamplesPerTrace, 0, kMaxSamples));
      if (TraceIo.TraceReadShort) break;
    }
    // The gains belong to time samples, so spectrum values are drawn as they are.
    if (!d.Spectrum) ApplyDisplayGains(d.Samples, d.Window);
    if (!DrawOneTrace(canvas, d, k, w, maximum)) break;
  }
  finish();
  if (g.Choice == TWiggleChoice::CurrentTrace || g.Choice == TWiggleChoice::OtherChannels)
    CursorLine(canvas, d);
  // This is the peak of the last trace handled, not of all columns, and half the peak for a
  // spectrum.
  return maximum;
}

TTraceSpectrum VisibleTraceSpectrum(std::span<float> samples, float yStart, float yEnd, bool amplitude) {
  TTraceSpectrum out;
  const float dt = Header.TimeIncrement;
  // Without a positive increment the values stay empty, which ActualizeWiggleImage takes as
  // nothing to draw.
  if (!(dt > 0)) return out;
  const int n = std::clamp(Header.SamplesPerTrace, 0, static_cast<int>(samples.size()) - 1);
  const double t0 = Header.StartTime;
  const int i0 = std::clamp(Round32((yStart - t0) / dt), 0, n);
  const int i1 = Round32((yEnd - t0) / dt);
  // The transform length is the next power of two: 1000 samples give 1024 points, the rest filled
  // with zeros.
  int points = 2;
  while (points < n)
    points *= 2;
  std::vector<float> input(static_cast<std::size_t>(points) + 1, 0.0f);
  // The amplitude branch leaves samples at their place and zeroes those outside the visible times.
  // The phase branch moves the first visible sample to index 1, since a shift in time changes the
  // phase of a spectrum but not its amplitude.
  if (amplitude) {
    for (int k = 1; k <= n; ++k) {
      const double t = (k - 1) * static_cast<double>(dt) + t0;
      float v = t < yStart || t > yEnd ? 0.0f : samples[static_cast<std::size_t>(k)];
      if (k <= i0 + 5)
        v *= static_cast<float>(0.5 - 0.5 * std::cos((k - i0) * 1.5707 / 5));
      else if (k >= i1 - 5)
        v *= static_cast<float>(0.5 - 0.5 * std::cos((i1 - k) * 1.5707 / 5));
      input[static_cast<std::size_t>(k)] = v;
    }
  } else {
    for (int k = 1; k <= n; ++k) {
      const int from = k + i0;
      input[static_cast<std::size_t>(k)] =
          from <= n && k <= i1 ? samples[static_cast<std::size_t>(from)] : 0.0f;
    }
  }
  out.Values.assign(static_cast<std::size_t>(points) + 1, 0.0f);
  const bool ok = amplitude ? AmplitudeSpectrum(input, out.Values, points, out.Df, dt)
                            : PhaseSpectrum(input, out.Values, points, out.Df, dt);
  if (!ok) out.Values.clear();
  out.Points = points;
  return out;
}

std::vector<std::string> WiggleReadout(int x, int y) {
  const TWiggleWindowGlobals& g = WiggleWindow;
  // The scales and the column width come from the last drawing; without a usable one there is
  // nothing to read out, and the divisions below would fail.
  if (!(g.WiggleXScale > 0) || !(g.WiggleYScale > 0) || g.WiggleColumnWidth <= 0) return {};
  const int w = g.WiggleColumnWidth;
  const int c = (x - 5) / w + 1;
  const bool spectrum =
      g.Choice == TWiggleChoice::AmplitudeSpectrum || g.Choice == TWiggleChoice::PhaseSpectrum;
  // Undoes the horizontal placing of DrawOneTrace: the margin of 5, the column and, except for
  // spectra, its centre. With w = 40, x = 105 lies in column 3 and gives 105 - 5 - 20 - 80 = 0,
  // the zero line of that trace.
  const double a = (x - 5 - (spectrum ? 0 : w / 2) - (c - 1) * w) / static_cast<double>(g.WiggleXScale);
  const double value =
      (y - DisplayWindows.AxisMarginTop) / static_cast<double>(g.WiggleYScale) * g.WiggleSampleInterval +
      g.WiggleYStart;
  const auto text = [](double v) {
    // Fewer decimals for larger values: 1 above 1000, 3 above 10 and otherwise 5.
    const double m = std::fabs(v);
    return platform::FormatFixed(v, 7, m > 1000 ? 1 : m > 10 ? 3 : 5);
  };
  return {"A: " + text(a), (spectrum ? "f: " : "t: ") + text(value)};
}

void ActualizeWiggleImage(TCanvas& canvas, const TWiggleCursor& c) {
  TWiggleWindowGlobals& g = WiggleWindow;
  const bool fixed = g.WiggleForFixedArray;
  // The partner window: 10 and 11 belong together for fixed arrays, 1 and 2 otherwise.
  const int other = fixed ? (c.Window == 11 ? 10 : 11) : (c.Window == 2 ? 1 : 2);
  const bool secondAllowed = fixed || PlotSettings.ShowSecondLine;
  std::span<float> samples(TraceIo.TraceSamples);
  TWiggleDrawing d;
  d.Samples = samples;
  d.CursorTime = c.CursorTime;
  d.Window = c.Window;
  switch (g.Choice) {
  case TWiggleChoice::CurrentTrace: {
    g.WiggleYStart = c.YStart;
    g.WiggleYEnd = c.YEnd;
    g.WiggleFirstTime = static_cast<float>(Header.StartTime);
    g.WiggleSampleInterval = Header.TimeIncrement;
    g.WiggleSampleCount = Header.SamplesPerTrace;
    d.FirstTime = g.WiggleFirstTime;
    d.YStart = c.YStart;
    d.YEnd = c.YEnd;
    d.Interval = g.WiggleSampleInterval;
    d.Count = g.WiggleSampleCount;
    d.Title = "act.trace";
    PlotWiggleTrace(canvas, d);
    if (!g.ViewSecTrace || !secondAllowed || other < 1 || other > 4) return;
    const std::string& name = Header.DataFileNames[static_cast<std::size_t>(other)];
    if (name.empty()) return;
    // The first trace is already on the canvas. Clearing it from the shared buffer keeps it from
    // being drawn again as the partner's when that file does not open.
    std::fill(samples.begin() + 1, samples.begin() + 1 + std::clamp(Header.SamplesPerTrace, 0, kMaxSamples),
              0.0f);
    // The copy keeps the visible range, so both traces cover the same times even if their files
    // differ in start time or interval.
    TWiggleDrawing s = d;
    if (ReadListedHeader(name)) {
      platform::TBinaryFile file(name);
      if (file.OpenRead(TraceRecordLength())) {
        // CurrentTraceNumber counts from 1 and records from 0; a number below 1 reads the first
        // record.
        file.SeekBytes(static_cast<std::int64_t>(std::max(CursorCoordinates.CurrentTraceNumber - 1, 0)) *
                       TraceRecordLength());
        ReadTraceRecord(file, samples.data(), std::clamp(Header.SamplesPerTrace, 0, kMaxSamples));
        file.Close();
      }
    }
    s.FirstTime = static_cast<float>(Header.StartTime);
    s.Interval = Header.TimeIncrement;
    s.Count = Header.SamplesPerTrace;
    s.Window = other;
    s.Primary = false;
    PlotWiggleTrace(canvas, s);
    return;
  }
  case TWiggleChoice::AmplitudeSpectrum:
  case TWiggleChoice::PhaseSpectrum: {
    const bool amplitude = g.Choice == TWiggleChoice::AmplitudeSpectrum;
    TTraceSpectrum sp = VisibleTraceSpectrum(samples, c.YStart, c.YEnd, amplitude);
    if (sp.Values.empty()) return;
    const int half = Header.SamplesPerTrace / 2;
    g.WiggleSampleCount = half;
    g.WiggleSampleInterval = sp.Df;
    g.WiggleYStart = 0;
    g.WiggleFirstTime = 0;
    // Value 1 belongs to frequency 0, so the last of 500 values at a spacing of 0.5 lies at 249.5.
    // A spectrum scale of 2 cuts the visible range to 124.75; the scale is held at 1 or more
    // before it divides.
    g.WiggleYEnd = static_cast<float>(half - 1) * sp.Df;
    if (amplitude) {
      g.SpectrumScale = std::max(g.SpectrumScale, 1);
      g.WiggleYEnd /= static_cast<float>(g.SpectrumScale);
    }
    // Samples only refers to the values, so sp has to live until PlotWiggleTrace returns.
    d.Samples = sp.Values;
    d.FirstTime = 0;
    d.YStart = 0;
    d.YEnd = g.WiggleYEnd;
    d.Interval = sp.Df;
    d.Count = half;
    d.Spectrum = true;
    d.Title = amplitude ? "ampl. spectrum" : "phase spectrum";
    PlotWiggleTrace(canvas, d);
    return;
  }
  case TWiggleChoice::SecondLine:
    // Start time, interval and count are left unset here because PlotWiggleTrace takes them from
    // the header of OpenFileName.
    g.WiggleYStart = c.YStart;
    g.WiggleYEnd = c.YEnd;
    d.YStart = c.YStart;
    d.YEnd = c.YEnd;
    d.Title = ExtractFileNameUpper(g.OpenFileName);
    d.CursorTime = 0;
    PlotWiggleTrace(canvas, d);
    return;
  case TWiggleChoice::OtherChannels: {
    g.WiggleYStart = c.YStart;
    g.WiggleYEnd = c.YEnd;
    g.OpenFileName = Settings.ProjectDirectory + "/dummy.dat";
    d.YStart = c.YStart;
    d.YEnd = c.YEnd;
    d.Title = g.OpenFileName;
    PlotWiggleTrace(canvas, d);
    if (DisplayWindows.DisplayedLineCount > 1 && PlotSettings.ShowSecondLine && g.ViewSecTrace) {
      // PlotWiggleTrace opens whatever OpenFileName holds, so the name is switched between the two
      // drawings, and it stays on the second file afterwards.
      g.OpenFileName = Settings.ProjectDirectory + "/dummyda1.dat";
      TWiggleDrawing s = d;
      s.Title = g.OpenFileName;
      s.Window = other;
      s.Primary = false;
      PlotWiggleTrace(canvas, s);
    }
    return;
  }
  }
}

void RedrawWiggleTrace(TCanvas& canvas) {
  const TWiggleWindowGlobals& g = WiggleWindow;
  TWiggleDrawing d;
  // Repeats the drawing from the range, interval and count kept in WiggleWindow and the samples
  // still in the trace buffer. For a listed choice PlotWiggleTrace reads the file again instead.
  d.Samples = std::span<float>(TraceIo.TraceSamples);
  d.FirstTime = g.WiggleFirstTime;
  d.YStart = g.WiggleYStart;
  d.YEnd = g.WiggleYEnd;
  d.Interval = g.WiggleSampleInterval;
  d.Count = g.WiggleSampleCount;
  d.Window = 1;
  PlotWiggleTrace(canvas, d);
}

TWiggleDockResult WiggleDockPlacement(const TWiggleDockInput& in) {
  TWiggleDockResult r;
  // Without automatic sizing the result keeps its defaults, even if docking is requested.
  if (!in.AutoSize) return r;
  r.PanelHeight = in.AnalysisImageTop + in.ChromeHeight - WiggleWindow.WiggleFrameHeight;
  r.Resize = true;
  // The difference between window and picture height is the frame, which stays the same: a window
  // of 450 with a picture of 400 becomes 650 beside an analysis picture of 600, so both pictures
  // are equally high.
  r.Height = in.AnalysisImageHeight + (in.Height - in.ImageHeight);
  r.Top = in.AnalysisTop;
  if (!in.AutoDock) return r;
  r.Move = true;
  r.Left = in.AnalysisLeft + in.AnalysisWidth;
  // An analysis window at 100 with width 1000 puts this one at 1100; with a width of 300 it would
  // end at 1400, past a screen of 1280. It is then laid over the analysis window, 10 beyond the
  // box and its scroll bar.
  if (r.Left + in.Width > in.ScreenWidth) {
    r.Left = in.AnalysisLeft + in.BoxLeft + in.BoxWidth + in.ScrollBarWidth + 10;
    r.Over = true;
  }
  return r;
}

int DockBox(int displayedLines, bool image2RightOfImage1) {
  // With one or two lines, box 2 counts only if it stands to the right of box 1; more than three
  // lines give box 4.
  if (displayedLines <= 2) return image2RightOfImage1 ? 2 : 1;
  return displayedLines == 3 ? 3 : 4;
}
