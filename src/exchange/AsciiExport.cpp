/*
 * Exports the current profile as text in one of several layouts. ExportAsciiFormat picks a layout
 * by its format name; the layout's writer gets the traces through ForEachTrace, which reads them
 * one by one into the shared TraceIo buffer and calls back to format each. Header must already
 * describe the input file, since record length, sample count and time axis come from it. The text
 * collects in a TTextOut on a scratch file, and only a successful Commit puts it in the target's
 * place.
 */
#include "exchange/AsciiExport.h"

#include "datafile/FileHeader.h"
#include "datafile/ProfileRange.h"
#include "datafile/TraceRecord.h"
#include "datafile/UnitFactors.h"
#include "exchange/ImportReport.h"
#include "exchange/SegyExport.h"
#include "geometry/TracePositions.h"
#include "model/Settings.h"
#include "platform/BinaryFile.h"
#include "platform/Dialogs.h"
#include "platform/Rounding.h"
#include "platform/SafeRewrite.h"
#include "processing/EditValueFiles.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <new>
#include <vector>

namespace {

const char* const kCrLf = "\r\n";

// The text output: written in blocks to a scratch file beside the target.
class TTextOut {
public:
  explicit TTextOut(std::string target)
      : target_(std::move(target)), scratch_(platform::UniqueScratchName(target_)), file_(scratch_) {}
  // Without a commit the scratch file is removed, which covers every early return of the export.
  // It is closed first because Windows refuses to delete an open file, and the error_code form
  // keeps the destructor from throwing.
  ~TTextOut() {
    if (!committed_) {
      file_.Close();
      std::error_code ec;
      std::filesystem::remove(scratch_, ec);
    }
  }
  bool Create() {
    if (!file_.Create(1)) return false;
    file_.UseBlockBuffer(1 << 20);
    return true;
  }
  TTextOut& operator<<(const std::string& s) {
    buffer_ += s;
    if (buffer_.size() > (1 << 16)) Flush();
    return *this;
  }
  bool Commit() {
    // The remaining text must be written and the file closed before the error state is asked, so
    // that a late write error still keeps the scratch file from replacing the target.
    Flush();
    file_.Close();
    if (!ok_ || file_.IOResult() != 0 || !platform::CommitScratchFile(scratch_, target_)) return false;
    committed_ = true;
    return true;
  }

private:
  void Flush() {
    // A failed write is only remembered. The layout writers run on to their end, and Commit then
    // reports the failure.
    if (!buffer_.empty() && !file_.WriteBytes(buffer_.data(), static_cast<std::int64_t>(buffer_.size())))
      ok_ = false;
    buffer_.clear();
  }
  // The order of these members matters: scratch_ is built from target_, and file_ from scratch_.
  std::string target_, scratch_;
  platform::TBinaryFile file_;
  std::string buffer_;
  bool ok_ = true, committed_ = false;
};

// Samples count from 1, so sample 1 lies at StartTime; with start 0 and increment 0.5, sample 3 is
// at 1.0.
double SampleTime(int j) { return Header.StartTime + (j - 1) * static_cast<double>(Header.TimeIncrement); }
bool Is16BitData() { return Header.DataFormatCode == 0 || Header.DataFormatCode == 2; }
// Accepts both cases of the letter, but upper itself has to be a capital: the small form is
// derived from its distance to 'A'.
bool StartsWith(const std::string& s, char upper) {
  return !s.empty() && (s[0] == upper || s[0] == static_cast<char>(upper - 'A' + 'a'));
}

std::string Cut20(std::string s) { return s.size() > 20 ? s.substr(0, 20) : s; }

// The x (and y) of trace n for the column and Geosoft layouts.
void TraceCoordinates(const TAsciiExportOptions& o, int n, const TTraceHeaderRecord& h, bool fourColumns,
                      double& x, double& y) {
  // The coordinates are either those stored in the trace header or computed from the trace number
  // and the profile geometry. Layouts without a y column use the distance along the profile and
  // get y = 0.
  if (o.TraceHeaderCoordinates) {
    x = fourColumns ? h.CmpX : h.Distance;
    y = fourColumns ? h.CmpY : 0;
    return;
  }
  const TTracePosition p =
      ComputeTracePositionFromHeader(n, 1, Header.ProfileDirection, Header.ProfileConstantDirection, false);
  x = fourColumns ? p.X : p.Distance;
  y = fourColumns ? p.Y : 0;
}

// Calls line for every trace of input in file order; false after an error box.
bool ForEachTrace(const std::string& input,
                  const std::function<void(int, const TTraceHeaderRecord&, const float*)>& line) {
  platform::TBinaryFile in(input);
  if (!in.OpenRead(TraceRecordLength())) {
    platform::ShowError("error during opening inputfile " + input);
    return false;
  }
  in.UseBlockBuffer(1 << 20);
  const int ns = Header.SamplesPerTrace;
  for (int t = 1; t <= Header.TraceCount; ++t) {
    // The callback gets the buffer itself, with the samples at s[1] to s[ns]. The next read
    // overwrites it, so samples needed later must be copied.
    ReadTraceRecord(in, TraceIo.TraceSamples.data(), ns);
    if (TraceIo.TraceReadShort) {
      platform::ShowError("error during reading inputfile " + input + " - trace " + std::to_string(t));
      return false;
    }
    const TTraceHeaderRecord h = TraceIo.TraceHeader();
    line(t, h, TraceIo.TraceSamples.data());
  }
  return true;
}

void Columns(TTextOut& out, const TAsciiExportOptions& o, bool four, bool& anyCoordinate, int t,
             const TTraceHeaderRecord& h, const float* s) {
  double x = 0, y = 0;
  TraceCoordinates(o, t, h, four, x, y);
  // Set but not cleared here, so one trace with a nonzero coordinate is enough to suppress the
  // warning at the end of the export.
  if (x != 0 || (four && y != 0)) anyCoordinate = true;
  const bool slice = Header.DataType == 4 && StartsWith(Header.ProfileConstantDirection, 'Z');
  for (int j = 1; j <= Header.SamplesPerTrace; ++j) {
    const double tj = SampleTime(j);
    // For a slice at constant Z, the sample axis takes the place of y, so four columns come out as
    // x, sample position, y instead of x, y, time.
    const double c2 = slice ? tj : y, c3 = slice ? y : tj;
    std::string l = Cut20(PickFormatted(x));
    if (four) l += " " + Cut20(PickFormatted(c2));
    l += " " + Cut20(PickFormatted(c3)) + " " + PickFormatted(s[j]) + kCrLf;
    out << l;
  }
}

// The matrix rows join the values without a separator, so the field width alone keeps them apart:
// -32768 takes six of the seven places.
std::string MatrixValue(float v) { return Is16BitData() ? FixedNumberText(v, 7, 0) : PickFormatted(v); }

std::string ExponentTen(double m) {
  char text[32];
  std::snprintf(text, sizeof text, "%.1E", m);
  // "1.2E+03" -> " 1.2E+0003": four exponent digits.
  std::string s = text;
  const std::size_t e = s.find('E');
  // The C format always writes a sign after the E, so e + 2 is the first exponent digit; the sign
  // stays with the front part.
  std::string digits = s.substr(e + 2);
  while (digits.size() < 4)
    digits.insert(digits.begin(), '0');
  return " " + s.substr(0, e + 2) + digits;
}

bool WriteSynth(TTextOut& out, const std::string& input) {
  const int n = Header.TraceCount, ns = Header.SamplesPerTrace;
  std::string head = kCrLf;
  for (int v : {2, 1, 1, 1})
    head += IntegerText(v, 5);
  head += kCrLf;
  for (double v : {1.0, 1.0, 5.0, 2.5, 2.0})
    head += FixedNumberText(v, 10, 4);
  head += kCrLf + FixedNumberText(0, 20, 0);
  for (double v : {6.0, 3.0, 2.5})
    head += FixedNumberText(v, 10, 4);
  head += kCrLf + IntegerText(n, 5) + IntegerText(1, 5) + kCrLf;
  // One blank line for each started group of seven traces: 21 traces give 3 lines, 24 give 4.
  for (int k = 0; k < (n + 6) / 7; ++k)
    head += kCrLf;
  head += FixedNumberText(0, 10, 4) + FixedNumberText(Header.StartTime, 10, 4) +
          FixedNumberText(Header.TimeIncrement * 0.001, 10, 6) + FixedNumberText(0, 10, 6) +
          FixedNumberText(0, 10, 6) + kCrLf;
  out << head;
  return ForEachTrace(input, [&](int, const TTraceHeaderRecord& h, const float* s) {
    const double a = h.Distance * 0.001;
    double m = 0;
    for (int j = 1; j <= ns; ++j)
      m = std::max(m, std::fabs(static_cast<double>(s[j])));
    // A trace of zeros is divided by 1 instead of 0 and comes out as 50000 throughout.
    if (!(m > 1e-20)) m = 1;
    std::string l = FixedNumberText(a, 15, 5) + FixedNumberText(0, 15, 5) + IntegerText(0, 5) + kCrLf +
                    IntegerText(ns + 1, 10) + ExponentTen(m) + kCrLf;
    for (int j = 1; j <= ns; ++j) {
      // Scaling by the trace's own maximum maps -m to 1, 0 to 50000 and +m to 99999, so each value
      // fits the five-character field. The maximum written ahead of the samples allows the
      // amplitudes to be restored.
      l += IntegerText(platform::Round(s[j] / m * 49999) + 50000, 5);
      // A line holds 16 values and the last one may be shorter: 20 samples break after 16 and 20,
      // while 32 samples get no extra break at the end.
      if (j % 16 == 0 || j == ns) l += kCrLf;
    }
    out << l + FixedNumberText(a, 15, 5) + kCrLf;
  });
}

bool WriteGeosoft(TTextOut& out, const std::string& input, TAsciiExportOptions o, bool& anyCoordinate) {
  // The options are passed by value, so a scale of 0 can be replaced by 1 here without changing
  // the caller's copy.
  if (o.XScale == 0) o.XScale = 1;
  if (o.YScale == 0) o.YScale = 1;
  const double k = GeosoftLabelFactor(Header.TraceIncrement, o.XScale);
  return ForEachTrace(input, [&](int t, const TTraceHeaderRecord& h, const float* s) {
    double x = 0, y = 0;
    TraceCoordinates(o, t, h, false, x, y);
    if (x != 0) anyCoordinate = true;
    x *= o.XScale;
    // The label is a whole number, so x is multiplied by k before rounding: at a spacing of 0.5, k
    // is 10 and the labels go 0, 5, 10.
    std::string l = "line " + IntegerText(platform::Round(k * x), 10) + kCrLf;
    for (int j = 1; j <= Header.SamplesPerTrace; ++j) {
      const double v = static_cast<double>(s[j]) * o.CoordinateScaling;
      // The threshold applies to the magnitude after scaling. Weaker samples are left out, but the
      // "line" heading is written even if none remains.
      if (std::fabs(v) >= o.Threshold)
        l += FixedNumberText(x, 12, 3) + " " + FixedNumberText(SampleTime(j) * o.YScale, 12, 3) + " " +
             FixedNumberText(v, 12, 3) + kCrLf;
    }
    out << l;
  });
}

bool Write3DData(TTextOut& out, const std::string& input, const TAsciiExportOptions& o) {
  float factor = 1, perBase = 1;
  std::string unit;
  // With true, the factor turns the display velocity into header units, so the depth below comes
  // out in the header's distance unit.
  GetVelocityUnitFactor(factor, perBase, unit, true);
  const double v = Settings.PlotVelocity;
  const bool alongX =
      StartsWith(Header.ProfileDirection, 'X') && StartsWith(Header.ProfileConstantDirection, 'Y');
  int line = 0, index = 0;
  std::int32_t last = 0;
  return ForEachTrace(input, [&](int t, const TTraceHeaderRecord& h, const float* s) {
    // A change of the ensemble number starts a new line. The test for the first trace is needed
    // because its number may equal the initial 0. Ensembles 7, 7, 8 give line and index 1/1, 1/2,
    // 2/1.
    if (t == 1 || h.EnsembleNumber != last) {
      ++line;
      index = 0;
      last = h.EnsembleNumber;
    }
    ++index;
    const double along = ProfileRange.ProfileStart + (index - 1) * static_cast<double>(Header.TraceIncrement);
    const double across =
        ProfileRange.ProfileCrossStart + (line - 1) * static_cast<double>(Header.LineIncrement);
    const double x = alongX ? along : across, y = alongX ? across : along;
    std::string l;
    for (int j = 1; j <= Header.SamplesPerTrace; ++j) {
      // Half of time x velocity, as the time runs down and back: time 100 and velocity 0.1 with
      // factor 1 give depth 5, or 195 below an altitude reference of 200.
      const double tj = SampleTime(j), depth = tj * v * 0.5 * factor;
      l += FormatEditFileReal(x) + " " + FormatEditFileReal(y) + " " + FormatEditFileReal(tj) + " ";
      if (o.DepthOutput == 1) l += FormatEditFileReal(depth) + " ";
      if (o.DepthOutput == 2) l += FormatEditFileReal(o.AltitudeReference - depth) + " ";
      l += FormatEditFileReal(s[j]) + kCrLf;
    }
    out << l;
  });
}

bool WriteMatrixByColumn(TTextOut& out, const std::string& input) {
  const int n = Header.TraceCount, ns = Header.SamplesPerTrace;
  std::vector<float> all;
  try {
    // Each output row needs one sample of every trace, so the whole profile is held in memory. The
    // factors are widened before multiplying, as the product could overflow an int.
    all.resize(static_cast<std::size_t>(n) * static_cast<std::size_t>(ns));
  } catch (const std::bad_alloc&) {
    platform::ShowErrorOk("not enough memory available for loading line into RAM");
    return false;
  }
  if (!ForEachTrace(input, [&](int t, const TTraceHeaderRecord&, const float* s) {
        // Shifts the samples from 1-based to 0-based: with 1000 samples per trace, sample 5 of
        // trace 3 goes to 2 x 1000 + 4 = 2004.
        std::copy_n(s + 1, ns, all.begin() + static_cast<std::ptrdiff_t>(t - 1) * ns);
      }))
    return false;
  for (int j = 0; j < ns; ++j) {
    std::string l;
    for (int t = 0; t < n; ++t)
      l += MatrixValue(all[static_cast<std::size_t>(t) * ns + j]);
    out << l + kCrLf;
  }
  return true;
}

} // namespace

bool IsAsciiExportFormat(const std::string& f) {
  // These names have to match the branches of ExportAsciiFormat exactly. A name without a branch
  // there makes the export return false with no message.
  return f == "ASCIISYNTH" || f == "ASCII-3COLUMS" || f == "ASCII-4COLUMS" || f == "ASCII-5COLUMS" ||
         f == "ASCII-MATRIX(TRACE/ROW)" || f == "ASCII-MATRIX(TRACE/COL)" || f == "ASCII-GEOSOFT_XYZ" ||
         f == "ASCII-3D_DATA";
}

std::string AsciiExportExtension(const std::string& f) {
  if (f == "ASCIISYNTH") return ".PSV";
  if (f == "ASCII-GEOSOFT_XYZ") return ".XYZ";
  return ".ASC";
}

double GeosoftLabelFactor(double traceIncrement, double xScale) {
  double k = 1;
  const double step = traceIncrement * xScale;
  // A zero step is turned away first because the loop divides by it; steps of 1 or more need no
  // factor.
  if (step == 0 || std::fabs(step) >= 1) return k;
  // Step 0.02: 1 / 0.02 = 50, then 1 / 0.2 = 5, then 1 / 2 = 0.5, which is cut to 0 and ends the
  // loop with k = 100. Neighbouring labels are then 2 apart.
  while (std::trunc(1 / (std::fabs(step) * k)) > 1)
    k *= 10;
  return k;
}

std::string PickFormatted(double v) {
  return FixedNumberText(v, Settings.PickPlaces, Settings.PickDecimalPlaces);
}

bool ExportAsciiFormat(const std::string& f, const std::string& input, const std::string& output,
                       const TAsciiExportOptions& o) {
  TTextOut out(output);
  if (!out.Create()) {
    platform::ShowError("error during opening outputfile " + output);
    return false;
  }
  bool anyCoordinate = false;
  bool ok = false;
  const bool four = f == "ASCII-4COLUMS";
  if (f == "ASCII-3COLUMS" || four) {
    ok = ForEachTrace(input, [&](int t, const TTraceHeaderRecord& h, const float* s) {
      Columns(out, o, four, anyCoordinate, t, h, s);
    });
  } else if (f == "ASCII-5COLUMS") {
    ok = ForEachTrace(input, [&](int, const TTraceHeaderRecord& h, const float* s) {
      for (int j = 1; j <= Header.SamplesPerTrace; ++j)
        out << PickFormatted(h.ReceiverX) + " " + PickFormatted(h.ReceiverY) + " " +
                   PickFormatted(h.ReceiverZ) + " " + PickFormatted(SampleTime(j)) + " " +
                   PickFormatted(s[j]) + kCrLf;
    });
  } else if (f == "ASCII-MATRIX(TRACE/ROW)") {
    ok = ForEachTrace(input, [&](int, const TTraceHeaderRecord&, const float* s) {
      std::string l;
      for (int j = 1; j <= Header.SamplesPerTrace; ++j)
        l += MatrixValue(s[j]);
      out << l + kCrLf;
    });
  } else if (f == "ASCII-MATRIX(TRACE/COL)") {
    ok = WriteMatrixByColumn(out, input);
  } else if (f == "ASCII-GEOSOFT_XYZ") {
    ok = WriteGeosoft(out, input, o, anyCoordinate);
  } else if (f == "ASCII-3D_DATA") {
    ok = Write3DData(out, input, o);
  } else if (f == "ASCIISYNTH") {
    ok = WriteSynth(out, input);
  }
  // ForEachTrace and the memory check have shown their own message by now. Leaving here drops the
  // scratch file and keeps an existing target unchanged.
  if (!ok) return false;
  if (!out.Commit()) {
    platform::ShowError(kExportWriteErrorMessage);
    return false;
  }
  const bool checksCoordinates = f == "ASCII-3COLUMS" || four || f == "ASCII-GEOSOFT_XYZ";
  // Shown after the commit: the file is kept and the export still counts as successful.
  if (checksCoordinates && !anyCoordinate) platform::ShowWarning(kAsciiAllDistancesZeroMessage);
  return true;
}
