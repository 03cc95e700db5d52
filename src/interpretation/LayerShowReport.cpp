/*
 * Turns a layer show into a fixed-width text table, written to a file or to a port device.
 * WriteLayerShowReport settles the column layout, writes the header lines, runs earlier passes
 * over the records for order checks and means as the options ask, and writes the rows in a last
 * pass. Rows come either at a regular increment, each a windowed mean, or one per stretch between
 * comment markers. TReportRun carries layout, line counters and output through these steps. Lines
 * share one byte length, so the finished file can be reversed by offset.
 */
#include "interpretation/LayerShowReport.h"

#include "interpretation/LayerShowReportRun.h"
#include "interpretation/LayerShowReportStatistics.h"

#include "datafile/File64.h"
#include "datafile/TraceRecord.h"
#include "interpretation/CoreFiles.h"
#include "interpretation/CoreTable.h"
#include "interpretation/LayerShowFiles.h"
#include "interpretation/LayerShowVelocities.h"
#include "model/DeviceSettings.h"
#include "model/HeaderGlobals.h"
#include "platform/BinaryFile.h"
#include "platform/Dialogs.h"
#include "platform/Rounding.h"
#include "platform/SafeRewrite.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <map>

namespace layershowreport {

// The width is a minimum: a number that needs more characters is written in full and makes its
// line longer, which TReportRun::Line then detects.
std::string Fixed(double v, int width, int decimals) {
  char buf[128];
  std::snprintf(buf, sizeof buf, "%*.*f", width, decimals, v);
  return buf;
}

} // namespace layershowreport

namespace {

using namespace layershowreport;

// ParseReportLayerList drops layer numbers outside 1 to this limit. The row code indexes
// rec.Items[layer - 1] without a check of its own and depends on that.
constexpr int kMaxReportLayers = 100;

std::string Upper(std::string s) {
  // The characters go through unsigned char because std::toupper is undefined for negative values
  // other than EOF.
  std::transform(s.begin(), s.end(), s.begin(),
                 [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
  return s;
}

} // namespace

namespace layershowreport {

// The report's output: a scratch file renamed over the target when the run
// completes, or a device opened for writing (never created).
class TReportOutput {
public:
  // Sets device from the name first, since the two cases differ: a device must already exist,
  // while a file is written under a scratch name. O_EXCL makes the open fail if that scratch name
  // is already taken, and O_NOCTTY keeps a terminal device from becoming the controlling terminal.
  bool Open(const std::string& name, bool& device) {
    const std::string path = ReportDevicePath(name);
    device = !path.empty();
    if (device) {
      fd_ = ::open(path.c_str(), O_WRONLY | O_NOCTTY | O_CLOEXEC);
      return fd_ >= 0;
    }
    target_ = name;
    scratch_ = platform::UniqueScratchName(name);
    fd_ = ::open(scratch_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    return fd_ >= 0;
  }
  // Loops because ::write may accept fewer bytes than asked. A failure is remembered in ok_, so
  // callers can ignore the result of a single write and leave the verdict to Finish.
  bool Write(const std::string& bytes) {
    std::size_t done = 0;
    while (done < bytes.size()) {
      const ssize_t n = ::write(fd_, bytes.data() + done, bytes.size() - done);
      if (n <= 0) return ok_ = false;
      done += static_cast<std::size_t>(n);
    }
    return true;
  }
  // Completes the output: the file replaces the target only when every
  // write succeeded.
  bool Finish() {
    const bool closed = ::close(fd_) == 0;
    fd_ = -1;
    // An empty scratch name means a device was opened, so there is nothing to rename.
    if (scratch_.empty()) return ok_ && closed;
    if (ok_ && closed) return platform::CommitScratchFile(scratch_, target_);
    // After a failed write or close the scratch file goes and an earlier report under the target
    // name keeps its contents.
    std::remove(scratch_.c_str());
    return false;
  }
  // For runs that stop before the table is complete: closes the output and removes the scratch
  // file without touching the target. A device has no scratch name and is just closed.
  void Abandon() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
    if (!scratch_.empty()) std::remove(scratch_.c_str());
  }

private:
  int fd_ = -1;
  bool ok_ = true;
  std::string target_;
  std::string scratch_;
};

// Pads to D characters plus the separator, the same D + 1 that Value uses, so headings stand over
// their numbers. A longer heading is not cut and shifts what follows.
std::string TReportRun::Head(std::string text) const {
  PadReportField(text, D + 1, sep);
  return text;
}

std::string TReportRun::Value(double v) const { return Fixed(v, D, o.ReportDecimals) + sep; }

// Brings each line to W + 2 bytes, normally text, blanks and CR LF. An overlong line gets the same
// byte count but no line end, and tooLong makes WriteLayerShowReport show a notice at the end.
// ReverseReportLines cuts the file at this fixed length, so a line written past this method would
// break it.
void TReportRun::Line(std::string text, bool header) {
  if (static_cast<int>(text.size()) > W) {
    tooLong = true;
    text.resize(static_cast<std::size_t>(W + 2));
  } else {
    text.append(static_cast<std::size_t>(W - static_cast<int>(text.size())), ' ');
    text += "\r\n";
  }
  out.Write(text);
  if (header)
    ++headerLines;
  else
    ++dataLines;
}

} // namespace layershowreport

namespace {

// Adds up the widths of the columns that the options switch on, and must be changed together with
// WriteHeaderLines and LayerCells. With D = 8, two layers, velocities and amplitude symbols it
// gives 9 + 2 * 2 * 9 + 2 * 10 = 65, which exceeds both floors, 50 and 7 * 9 = 63.
int ComputeLineWidth(const TReportRun& r) {
  const int D = r.D;
  const int s = static_cast<int>(r.layers.size());
  int w = (D + 1) + (r.o.ReportVelocity ? 2 : 1) * s * (D + 1);
  // A symbol cell takes 10 characters whatever D is: the nine of AmplitudeSymbol and a separator.
  if (r.o.ReportAmplitudes) w += r.q == 0 ? s * (D + 1) : s * 10;
  if (r.o.ReportTravelTimes) w += s * (D + 1);
  if (r.o.ReportCoreData) w += s * (D + 1);
  if (r.o.ReportMarkerComments) {
    std::size_t longest = 0;
    for (const auto& m : r.o.CommentMarkers)
      longest = std::max(longest, m.Text.size());
    w += static_cast<int>(longest);
  }
  if (r.o.XYZCoordinates) w += 3 * (D + 1) * (r.o.SummaryConstructionData ? 2 : 1);
  // The two extra columns hold the start and end of the stretch; the comment text takes the place
  // of the position column counted first.
  if (r.o.SummaryConstructionData) w += (2 + (r.o.ReportStatisticSummary ? s : 0)) * (D + 1);
  return std::max({w, 50, 7 * (D + 1)});
}

std::string Title(const TReportRun& r, int velocityKind) {
  const bool layer = velocityKind == 1;
  const bool thick = r.o.ReportThickness;
  if (r.German())
    return std::string(thick ? "Schichtdicken" : "Schichttiefen") + " und " +
           (layer ? "Schichtgeschwindigkeiten" : "mittl. Geschwindigkeiten") + " bis Schichtgrenze";
  return std::string(thick ? "layer thicknesses" : "layer depths") + " and " +
         (layer ? "layer velocities" : "mean velocities") + " to layer boundary";
}

// Writes through Line with header set, so r.headerLines ends up as the number of lines that
// ReverseReportLines must leave in place. That number varies with the comment lines and the
// optional layer code line.
void WriteHeaderLines(TReportRun& r, int velocityKind, int A, float start, float increment) {
  const TLayerShowReportOptions& o = r.o;
  if (o.ReportComments)
    for (const std::string& c : o.CommentLines)
      r.Line(c, true);
  r.Line(Title(r, velocityKind), true);
  r.Line(o.ReportCodeText, true);
  r.Line("", true);
  const std::string dim = " [" + o.DistanceDimension + "]";
  r.Line(r.Say("output between ", "Ausgabe zwischen ") + Fixed(start, 8, 2) + r.Say(" and ", " und ") +
             Fixed(o.LayerShowEnd, 8, 2) + dim,
         true);
  const bool summary = o.SummaryConstructionData;
  char count[32];
  std::snprintf(count, sizeof count, "%4d", A);
  // Two blank lines stand in for the increment and average lines, so the header has the same
  // number of lines in both modes.
  if (summary) {
    r.Line("", true);
    r.Line("", true);
  } else {
    r.Line(r.Say("values with increment ", "Werte im Abstand ") + Fixed(increment, 8, 2) + dim, true);
    r.Line(r.Say("average over ", "Mittelung ueber ") + std::string(count) + r.Say(" values.", " Werte."),
           true);
  }

  const bool deviations = summary && o.ReportStatisticSummary;
  // C is the number of columns per layer: depth or thickness, plus one each for velocity,
  // amplitude and travel time.
  const int C = 1 + (o.ReportVelocity ? 1 : 0) + (o.ReportAmplitudes ? 1 : 0) + (o.ReportTravelTimes ? 1 : 0);
  std::string lead = r.Head(std::string(8, ' '));
  // Counts the columns between the first one and the first layer: start and end in summary mode,
  // and three coordinates per position. Summary mode has two positions per row, hence six.
  const int leading = (summary ? 2 : 0) + (o.XYZCoordinates ? (summary ? 6 : 3) : 0);
  for (int k = 0; k < leading; ++k)
    lead += r.Head(std::string(8, ' '));
  // One heading per report layer, spread over the layer's columns.
  const auto layerLine = [&](const std::function<std::string(int)>& heading, int columns) {
    // After a layer's heading come columns - 1 bare separators, so a reader that splits on the
    // separator finds the next heading over the next layer's first column. With depth and
    // velocity, C is 2 and one separator is added. The last layer needs none.
    std::string line = lead;
    for (std::size_t i = 0; i < r.layers.size(); ++i) {
      line += r.Head(heading(r.layers[i]));
      if (i + 1 < r.layers.size()) line.append(static_cast<std::size_t>(columns - 1), r.sep);
    }
    r.Line(line, true);
  };
  layerLine(
      [&](int layer) {
        char n[32];
        std::snprintf(n, sizeof n, "%*d", o.ReportDecimals, layer);
        return r.Say("layer ", "Schicht ") + std::string(n);
      },
      C + (deviations ? 1 : 0));
  if (o.ReportLayerCodes)
    layerLine(
        [&](int layer) {
          // Code texts are looked up by layer number, not by place in the report; a layer beyond
          // the list gets a blank heading.
          const auto at = static_cast<std::size_t>(layer - 1);
          return at < o.LayerCodeTexts.size() ? o.LayerCodeTexts[at] : std::string();
        },
        C);

  const int amplitudeWidth = r.q == 0 ? r.D + 1 : 10;
  const std::string distanceUnit = "[" + o.DistanceDimension + "]";
  std::string heads, units;
  if (summary) {
    heads = r.Head("comment") + r.Head("Start") + r.Head("End");
    units = r.Head("") + r.Head(distanceUnit) + r.Head(distanceUnit);
    if (o.XYZCoordinates)
      for (const char* axis : {"start X", "start Y", "start Z", "end X", "end Y", "end Z"}) {
        heads += r.Head(axis);
        units += r.Head(distanceUnit);
      }
  } else {
    heads = r.Head("Position");
    units = r.Head(distanceUnit);
    if (o.XYZCoordinates)
      for (const char* axis : {"X-Coord", "Y-Coord", "Z-Coord"}) {
        heads += r.Head(axis);
        units += r.Head(distanceUnit);
      }
  }
  // The columns of a layer must come in the order in which LayerCells writes its cells: value,
  // deviation, velocity, amplitude, time.
  for (std::size_t i = 0; i < r.layers.size(); ++i) {
    heads += r.Head(o.ReportThickness ? r.Say("thickness", "Dicke") : r.Say("depth", "Tiefe"));
    units += r.Head("[" + r.unitText + "]");
    if (deviations) {
      heads += r.Head("std.dev.");
      units += r.Head("[" + r.unitText + "]");
    }
    if (o.ReportVelocity) {
      heads += r.Head(r.Say("velocity", "Geschw."));
      units += r.Head("[" + o.VelocityDimension + "]");
    }
    if (o.ReportAmplitudes) {
      std::string a = "Ampl.", blank;
      PadReportField(a, amplitudeWidth, r.sep);
      PadReportField(blank, amplitudeWidth, r.sep);
      heads += a;
      units += blank;
    }
    if (o.ReportTravelTimes) {
      heads += r.Head(r.Say("trv.time", "Laufzeit"));
      units += r.Head("[" + o.TimeDimension + "]");
    }
  }
  r.Line(heads, true);
  r.Line(units, true);
}

// Places one mark in a nine-character field according to R, the amplitude relative to the layer's
// mean absolute amplitude. With q = 2, g is 0.5: R = 0.1 lies below 0.125 and gets the first
// place, R = 1 the O in the middle, R = 5 the seventh place and R = 8 the last. An R of zero or
// less fails the first test and takes the second place. q must not be zero, which LayerCells
// ensures.
const char* AmplitudeSymbol(double R, double q) {
  const double g = 1.0 / q;
  if (R > 0 && R < 0.25 * g) return "-        ";
  if (R < 0.33 * g) return " -       ";
  if (R < 0.5 * g) return "  -      ";
  if (R < 0.75 * g) return "   -     ";
  if (R < 1.5 * q) return "    O    ";
  if (R < 2 * q) return "     +   ";
  if (R < 3 * q) return "      +  ";
  if (R < 4 * q) return "       + ";
  return "        +";
}

// Fills entry L with the reflection coefficient between layer L and the nearest layer above it
// that has a velocity. Velocities of 1000 over 2000 give 1000 / 3000 = 0.33. Without the
// transmission correction all entries stay zero.
std::array<float, 101> Reflections(const TLayerShowRecord& rec, bool transmission) {
  std::array<float, 101> r{};
  if (!transmission) return r;
  float above = rec.Items[0].Velocity;
  for (int L = 2; L <= kLayerShowLayers; ++L) {
    const float v = rec.Items[L - 1].Velocity;
    // A layer without velocity leaves above unchanged, so the next layer is compared across the
    // gap; the sum test also rules out a division by zero.
    if (v > 0 && v + above > 0) {
      r[static_cast<std::size_t>(L)] = (v - above) / (v + above);
      above = v;
    }
  }
  return r;
}

float CorrectedAmplitude(const TLayerShowReportOptions& o, const TLayerShowItem& item,
                         const std::array<float, 101>& r, int layer) {
  // The correction is applied to a copy, so the record keeps its stored amplitude.
  float a = item.Amplitude;
  CorrectPickAmplitude(a, item.Time, r, layer, o.CorrectTransmissionLoss, o.CorrectSpreading,
                       o.CorrectGainCurve);
  return a;
}

// Boundary times in ascending layer number must not decrease.
bool LayerOrderHolds(const TLayerShowRecord& rec) {
  float last = 0;
  for (const TLayerShowItem& item : rec.Items) {
    // A zero time marks a layer with no boundary in this record and takes no part in the
    // comparison. Equal times pass.
    if (item.Time == 0) continue;
    if (item.Time < last) return false;
    last = item.Time;
  }
  return true;
}

// The receiver coordinates of trace t (1-based) of the open profile; 0
// for a trace that cannot be read.
std::string TraceCoordinateCells(const TReportRun& r, platform::TBinaryFile& file, std::int64_t t) {
  double x = 0, y = 0, z = 0;
  if (file.IsOpen() && t >= 1 && t <= Header.TraceCount) {
    // Trace numbers count from 1 and file records from 0. The trace is read into the shared
    // TraceIo buffer and replaces what was there.
    Seek64(file, t - 1);
    ReadTraceRecord(file, TraceIo.TraceSamples.data(), Header.SamplesPerTrace);
    if (!TraceIo.TraceReadShort && file.IOResult() == 0) {
      const auto& h = TraceIo.TraceHeader();
      x = h.ReceiverX, y = h.ReceiverY, z = h.ReceiverZ;
    }
  }
  // All three cells are written even when the trace could not be read, which keeps the later
  // columns in place.
  return r.Value(x) + r.Value(y) + r.Value(z);
}

// The position of the nearest trace replaces the stored one when asked for and known. Trace 11
// with a trace increment of 0.5 and a profile start of 100 gives 10 * 0.5 + 100 = 105.
double CorePositionOf(const TLayerShowReportOptions& o, const TCoreRecord& core) {
  if (o.CoreUseXYTraceHeaderCoordinates && core.CoreNearestTrace > 0)
    return (core.CoreNearestTrace - 1) * static_cast<double>(o.TraceIncrement) + o.ProfileStart;
  return core.CorePosition;
}

// The core of a row: the first core with layer classes in [previous,
// position) (or at the position on the first row) gives the thickness of
// its last layer of each report layer's class; empty without such a core.
std::vector<double> CoreOfRow(const TReportRun& r, double previous, double position) {
  const TLayerShowReportOptions& o = r.o;
  for (const TCoreRecord& core : CoreTables.CoreTable) {
    if (core.CoreLayerCount < 1 || !CoreHasLayerClasses(core)) continue;
    const double p = CorePositionOf(o, core);
    // On the first row previous equals position and the half-open interval would be empty, so
    // equality is tested instead. Elsewhere a core exactly at the row's position falls to the next
    // row.
    const bool inside = previous == position ? p == position : previous <= p && p < position;
    if (!inside) continue;
    std::vector<double> thicknesses;
    for (int layer : r.layers) {
      double thickness = 0;
      for (int k = 0; k < std::min<int>(core.CoreLayerCount, kMaxCoreLayers); ++k)
        if (core.LayerClass[static_cast<std::size_t>(k)] == layer)
          thickness = core.LayerThickness[static_cast<std::size_t>(k)];
      // Report layers whose class the core lacks get zero, so the result has one entry per report
      // layer and CoreCells can index it directly.
      thicknesses.push_back(thickness);
    }
    return thicknesses;
  }
  return {};
}

std::string CoreCells(const TReportRun& r, const std::vector<double>& core) {
  std::string cells;
  for (std::size_t i = 0; i < r.layers.size(); ++i)
    cells += r.Value(core.empty() ? 0.0 : core[i] * r.U);
  return cells;
}

// The first comment marker in (previous, position]; on the first row with
// marker comments every marker up to the position counts.
const TLayerShowReportOptions::TCommentMarker* MarkerOfRow(const TLayerShowReportOptions& o, double previous,
                                                           double position, bool firstRow) {
  // The first match in list order wins, so a further marker in the same interval is passed over.
  // The pointer leads into the options and is valid as long as they are.
  for (const auto& m : o.CommentMarkers) {
    const bool after = (firstRow && o.ReportMarkerComments) || previous < m.Position;
    if (after && m.Position <= position) return &m;
  }
  return nullptr;
}

// The cells of one layer's means: depth or thickness, velocity, amplitude
// and the time of the record at hand.
std::string LayerCells(const TReportRun& r, const TLayerSums& s, double meanAbsAmplitude, float time,
                       double deviation = 0) {
  const TLayerShowReportOptions& o = r.o;
  std::string cells = r.Value((o.ReportThickness ? s.thickness : s.depth) * r.U);
  if (o.SummaryConstructionData && o.ReportStatisticSummary) cells += r.Value(deviation * r.U);
  if (o.ReportVelocity) cells += r.Value(s.velocity);
  if (o.ReportAmplitudes) {
    if (r.q == 0) {
      cells += r.Value(s.amplitude);
    } else {
      // A layer with no mean amplitude gets the ratio zero instead of a division by zero.
      const double R = meanAbsAmplitude > 0 ? s.amplitude / meanAbsAmplitude : 0.0;
      cells += std::string(AmplitudeSymbol(R, r.q)) + r.sep;
    }
  }
  if (o.ReportTravelTimes) cells += r.Value(time);
  return cells;
}

// Thickness of report layer i in rec: its depth for the first, else the
// depth below the nearest report layer above with a depth.
double ThicknessOf(const TReportRun& r, const TLayerShowRecord& rec, std::size_t i) {
  // With depths 2, 0 and 5 the third layer yields 5 - 2 = 3, because the layer without depth is
  // skipped, and the second yields 0. This needs r.layers in ascending order, as
  // ParseReportLayerList returns them.
  const double depth = rec.Items[r.layers[i] - 1].Depth;
  if (i == 0) return depth;
  double above = 0;
  for (std::size_t j = i; j-- > 0;)
    if (rec.Items[r.layers[j] - 1].Depth != 0) {
      above = rec.Items[r.layers[j] - 1].Depth;
      break;
    }
  return depth > 0 ? depth - above : 0.0;
}

// One stretch between two comment markers.
struct TStretch {
  double start = 0, end = 0;
  std::int64_t B = 0; // the 1-based record at which it ends
};

TStretch StretchOf(std::size_t k, const std::vector<double>& comments, double first, double last, double s0,
                   double h) {
  // Stretch k, counted from 1, ends at comment k; the one after the last comment runs to the
  // report's end. At least one comment is required, and WriteLayerShowReport returns early in
  // summary mode without one.
  TStretch st;
  const std::size_t n = comments.size();
  if (k <= 1) {
    st.start = first, st.end = comments[0];
  } else if (k <= n) {
    st.start = std::max(comments[k - 2], first), st.end = comments[k - 1];
  } else {
    st.start = std::max(comments[n - 1], first), st.end = last;
  }
  st.end = std::min(st.end, last);
  // With s0 = 0, h = 0.5 and an end at 10 there are 20 steps, which makes record 21 counted from
  // 1.
  st.B = platform::RoundPlus((st.end - s0) / h, 1);
  return st;
}

// The first stretch: the first comment at or after the report's start.
std::size_t FirstStretch(const std::vector<double>& comments, double first) {
  std::size_t k = 1;
  while (k <= comments.size() && comments[k - 1] < first)
    ++k;
  return k > comments.size() ? 1 : k;
}

// The records (1-based) at which the stretches from the first end, up to
// the last one that reaches the report's end.
std::vector<std::int64_t> StretchEnds(const std::vector<double>& comments, double first, double last,
                                      double s0, double h, std::int64_t e) {
  // Steps through the stretches as WriteSummaryRows does, so that the means gathered per section
  // belong to the same stretches as the rows.
  std::vector<std::int64_t> ends;
  for (std::size_t k = FirstStretch(comments, first); ends.size() < kMaxSections; ++k) {
    ends.push_back(std::max<std::int64_t>(1, StretchOf(k, comments, first, last, s0, h).B));
    if (ends.back() >= e || k > comments.size()) break;
  }
  return ends;
}

// Thickness of report layer i from the stretch's depth means: its mean for
// the first, else the mean below the nearest report layer above with one.
double ThicknessOfMeans(const std::vector<TLayerSums>& means, std::size_t i) {
  const double depth = means[i].depth;
  if (i == 0) return depth;
  for (std::size_t j = i; j-- > 0;)
    if (means[j].depth != 0) return depth > 0 ? depth - means[j].depth : 0.0;
  return depth > 0 ? depth : 0.0;
}

// Normal mode: a row every S records, each value the mean over the window
// of A records around the row's position.
void WriteRows(TReportRun& r, TLayerShowReader& reader, std::int64_t f, std::int64_t e, std::int64_t S,
               std::int64_t H, std::int64_t a, double start, double increment,
               const std::vector<double>& meanAbsAmplitude, platform::TBinaryFile& profile,
               TSections& sections) {
  const TLayerShowReportOptions& o = r.o;
  const std::size_t n = r.layers.size();
  const bool blocks = o.ReportStatisticSummary;
  TLayerShowRecord rec{};
  std::vector<TLayerSums> sums(n);
  // The counters start half an increment back. With S = 10, c is -5 at record f and reaches 0 at f
  // + 5, so the first row, whose position is start, is written after the records up to half an
  // increment beyond it have been summed.
  std::int64_t c = -(S / 2) - 1, w = S / 2, row = 0;
  double previousPosition = start, rowPrevious = start;
  for (std::int64_t k = f; k < e && reader.Read(k, rec); ++k) {
    ++c;
    ++w;
    const bool due = c % S == 0;
    std::string line;
    double position = previousPosition;
    if (due) {
      ++row;
      // Positions are computed from the row number, not added up, so rounding does not accumulate.
      // The number also advances for rows that are not written, which keeps the others on the
      // grid.
      position = start + static_cast<double>(row - 1) * increment;
      // On the first row both limits are the same position, which CoreOfRow takes as its sign to
      // test for equality.
      rowPrevious = row == 1 ? position : previousPosition;
      previousPosition = position;
      line = r.Value(position);
      if (o.XYZCoordinates && o.TraceIncrement != 0)
        line += TraceCoordinateCells(r, profile,
                                     platform::RoundPlus((position - o.ProfileStart) / o.TraceIncrement, 1));
    }
    const auto refl = Reflections(rec, o.CorrectTransmissionLoss);
    bool hasValue = !o.CheckForAmplitudes;
    // w counts the records since the last row written, and records within a of the window's centre
    // take part. Since the sums are cleared after a written row, a window wider than the increment
    // does not reach back over that row.
    const bool inWindow = std::llabs(w - (H + 1)) % S <= a;
    for (std::size_t i = 0; i < n; ++i) {
      const TLayerShowItem& item = rec.Items[r.layers[i] - 1];
      // With CheckForAmplitudes a layer counts where it has an amplitude; without it a depth is
      // enough.
      const bool contributes = item.Amplitude != 0 || (!o.CheckForAmplitudes && item.Depth != 0);
      if (!contributes || !inWindow) continue;
      hasValue = true;
      TLayerSums& s = sums[i];
      ++s.count;
      s.depth += item.Depth;
      s.velocity += item.Velocity;
      s.amplitude += CorrectedAmplitude(o, item, refl, r.layers[i]);
      s.thickness += ThicknessOf(r, rec, i);
    }
    if (!due) continue;
    for (std::size_t i = 0; i < n; ++i) {
      TLayerSums& s = sums[i];
      // The sums are turned into means in place. LayerCells, CountCore and previousDepth below use
      // them as means, so this has to come first.
      if (s.count > 0) {
        s.depth /= s.count;
        s.velocity /= s.count;
        s.amplitude /= s.count;
        s.thickness /= s.count;
        sections.CountRow(i, s);
        // The deviation is taken from the section mean that GatherSectionMeans worked out before
        // this pass.
        const double d = s.thickness - sections.Mean(i);
        sections.stats[i].squares += d * d;
        sections.stats[i].thickness += s.thickness;
      } else {
        s = TLayerSums{};
      }
      line += LayerCells(r, s, meanAbsAmplitude[i], rec.Items[r.layers[i] - 1].Time);
    }
    // With CheckForAmplitudes on, a due record in which no report layer contributes gives no row.
    if (!hasValue) continue;
    if (o.ReportCoreData) {
      const std::vector<double> core = CoreOfRow(r, rowPrevious, position);
      if (!core.empty()) sections.CountCore(core, sums);
      line += CoreCells(r, core);
    }
    bool constructionRow = false;
    if (o.ReportMarkerComments || o.ReportConstructionData) {
      if (const auto* m = MarkerOfRow(o, rowPrevious, position, row == 1)) {
        if (o.ReportMarkerComments) line += m->Text;
        // rfind with position 0 is a prefix test. An empty change marker is excluded beforehand
        // because each text would begin with it.
        constructionRow =
            !o.ConstructionChangeMarker.empty() && m->Text.rfind(o.ConstructionChangeMarker, 0) == 0;
        // The block closes the section that ends at this marker, so it is written before the
        // marker's own row, and sections.text takes the new text only afterwards.
        if (o.ReportMarkerComments && blocks && !sections.Full())
          WriteStatisticSummary(r, sections, position);
        sections.text = m->Text;
      }
    }
    if (!o.ReportConstructionData || constructionRow) r.Line(line, false);
    for (std::size_t i = 0; i < n; ++i)
      sections.previousDepth[i] = sums[i].depth;
    std::fill(sums.begin(), sums.end(), TLayerSums{});
    w = 0;
  }
  // The last section has no marker to close it, so its block is written after the loop.
  if (blocks) WriteStatisticSummary(r, sections, previousPosition);
}

// Summary mode: one row per stretch between comment markers with the
// stretch's comment, start and end and the layer values over the stretch.
void WriteSummaryRows(TReportRun& r, TLayerShowReader& reader, std::int64_t f, std::int64_t e, double s0,
                      double h, double first, const std::vector<double>& comments,
                      const std::vector<double>& meanAbsAmplitude, platform::TBinaryFile& profile,
                      TSections& sections) {
  const TLayerShowReportOptions& o = r.o;
  const std::size_t n = r.layers.size();
  std::size_t k = FirstStretch(comments, first);
  TStretch st = StretchOf(k, comments, first, o.LayerShowEnd, s0, h);
  std::string sectionText;
  double zero = 0;
  // Sets the point from which start and end are counted. Normally that is the start of the current
  // stretch, for k = 3 comments[1], so the row begins at 0. After a marker that begins with the
  // change mark the previous zero stays and distances run on. Without rezeroing it remains 0 and
  // positions are absolute.
  const auto rezero = [&] {
    if (!o.SummaryConstructionRezero) return;
    const std::string& mark = o.ConstructionChangeMarker;
    if (!mark.empty() && sectionText.rfind(mark, 0) == 0) return;
    zero = k <= 1 ? first : comments[std::min(k, comments.size() + 1) - 2];
  };
  rezero();
  // Contributions from the stretch's first or last record, per layer.
  std::vector<std::int64_t> edges(n, 0);
  std::vector<TLayerSums> sums(n);
  // The squared deviations of the thicknesses from the stretch's mean.
  std::vector<double> squares(n, 0.0);
  // Every contribution of the stretch, for the median and the mode: as
  // many as there are, however densely the layer show is sampled.
  std::vector<std::vector<float>> depths(n), thicknesses(n);
  TLayerShowRecord rec{};
  const auto coordinates = [&](double position) {
    return o.TraceIncrement != 0
               ? TraceCoordinateCells(r, profile,
                                      platform::RoundPlus((position - o.ProfileStart) / o.TraceIncrement, 1))
               : r.Value(0) + r.Value(0) + r.Value(0);
  };
  for (std::int64_t idx = f; idx < e && reader.Read(idx, rec); ++idx) {
    const std::int64_t c = idx + 1;
    const auto refl = Reflections(rec, o.CorrectTransmissionLoss);
    bool hasValue = !o.CheckForAmplitudes;
    for (std::size_t i = 0; i < n; ++i) {
      const TLayerShowItem& item = rec.Items[r.layers[i] - 1];
      if (!(item.Amplitude != 0 || (!o.CheckForAmplitudes && item.Depth != 0))) continue;
      hasValue = true;
      const double thickness = ThicknessOf(r, rec, i);
      TLayerSums& s = sums[i];
      ++s.count;
      s.depth += item.Depth;
      s.velocity += item.Velocity;
      s.amplitude += CorrectedAmplitude(o, item, refl, r.layers[i]);
      s.thickness += thickness;
      const double d = thickness - sections.Mean(i);
      squares[i] += d * d;
      // A stretch begins with the record after its start mark and includes the record at its end.
      // With s0 = 0, h = 0.5 and a stretch from 5 to 10, the edge records are 12 and 21.
      if (c == platform::RoundPlus((st.start - s0) / h, 2) || c == platform::RoundPlus((st.end - s0) / h, 1))
        ++edges[i];
      // The single values are kept just for the median and the mode; a plain mean needs no more
      // than the sums.
      if (o.SummaryAverage == 1 || o.SummaryAverage == 2) {
        depths[i].push_back(item.Depth);
        thicknesses[i].push_back(static_cast<float>(thickness));
      }
    }
    // The row is written at the stretch's last record, so the travel times in it are those of that
    // record.
    if (c < st.B) continue;
    // sectionText was set when the previous stretch ended, so it is the comment at which this
    // stretch begins. It is cut or padded to the column width D.
    std::string text = sectionText;
    text.resize(static_cast<std::size_t>(r.D), ' ');
    std::string line = text + r.sep + r.Value(st.start - zero) + r.Value(st.end - zero);
    if (o.XYZCoordinates) line += coordinates(st.start) + coordinates(st.end);
    std::vector<TLayerSums> means(n);
    for (std::size_t i = 0; i < n; ++i) {
      TLayerSums& s = means[i];
      s = sums[i];
      double deviation = 0;
      // Drops a layer whose contributions all come from the first or last record of the stretch,
      // as neither lies inside it.
      if (o.SummaryConstructionCheckForSingleValues && s.count > 0 && s.count - edges[i] < 1)
        s = TLayerSums{}, squares[i] = 0;
      if (s.count > 0) {
        s.depth /= s.count, s.velocity /= s.count, s.amplitude /= s.count, s.thickness /= s.count;
        // A single value has no median or mode to look for, so its mean stands.
        if (depths[i].size() >= 2) {
          float depth = static_cast<float>(s.depth), thickness = static_cast<float>(s.thickness);
          SummarizeBlockValues(depths[i], thicknesses[i], depth, thickness, o.SummaryAverage);
          s.depth = depth, s.thickness = thickness;
        }
        sections.CountRow(i, s);
        // Uses the sample form with count - 1. Thicknesses of 2 and 4 around a section mean of 3
        // give squares of 2 and a deviation of sqrt(2 / 1) = 1.41. A single value would divide by
        // zero, so its square is used as it is.
        deviation = std::sqrt(s.count > 1 ? squares[i] / (s.count - 1) : squares[i]);
      }
      // Reads the depth means of the layers above, which are complete because i ascends.
      if (o.SummaryConstructionCalculateThicknesses) s.thickness = ThicknessOfMeans(means, i);
      if (s.count > 0) sections.stats[i].thickness += s.thickness;
      line += LayerCells(r, s, meanAbsAmplitude[i], rec.Items[r.layers[i] - 1].Time, deviation);
    }
    // Looks for the marker at the end of this stretch, within one trace increment, to label the
    // next one. It must run after the row's text was taken; if none is found the old text stays.
    for (const auto& m : o.CommentMarkers)
      if (std::fabs(m.Position - st.end) < o.TraceIncrement) {
        sectionText = m.Text;
        break;
      }
    if (hasValue) {
      // A stretch that ends at the very first record has no extent and gets no row.
      if (c != 1) r.Line(line, false);
      for (std::size_t i = 0; i < n; ++i)
        sections.previousDepth[i] = means[i].depth;
      std::fill(sums.begin(), sums.end(), TLayerSums{});
      std::fill(squares.begin(), squares.end(), 0.0);
      for (std::size_t i = 0; i < n; ++i)
        depths[i].clear(), thicknesses[i].clear();
      std::fill(edges.begin(), edges.end(), 0);
    }
    // The order matters: rezero reads the new k and the new sectionText, and sections.Next moves
    // on to the section whose mean the next records are measured against.
    st = StretchOf(++k, comments, first, o.LayerShowEnd, s0, h);
    rezero();
    sections.Next();
  }
}

} // namespace

// Reads single numbers and ascending ranges: "1,3-5,9" gives 1, 3, 4, 5, 9. A range such as 5-3 or
// 4-4 adds nothing, and inside the text a number followed by something other than a comma or
// hyphen is dropped, so "1;2" gives just 2.
std::vector<int> ParseReportLayerList(const std::string& text) {
  std::vector<int> taken;
  auto take = [&taken](long n) {
    if (n >= 1 && n <= kMaxReportLayers && taken.size() < static_cast<std::size_t>(kMaxReportLayers))
      taken.push_back(static_cast<int>(n));
  };
  auto digits = [&text](std::size_t& i) {
    long n = 0;
    while (i < text.size() && std::isdigit(static_cast<unsigned char>(text[i]))) {
      // The cap keeps a long run of digits from overflowing; a capped number is still far above
      // the limit and is rejected by take.
      n = std::min(n * 10 + (text[i] - '0'), 1000000L);
      ++i;
    }
    return n;
  };
  std::size_t i = 0;
  while (i < text.size()) {
    if (!std::isdigit(static_cast<unsigned char>(text[i]))) {
      ++i;
      continue;
    }
    const long first = digits(i);
    if (i + 1 >= text.size()) { // the text ends here or one character follows
      take(first);
      i = text.size();
      break;
    }
    const char next = text[i];
    ++i;
    if (next == ',') {
      take(first);
    } else if (next == '-') {
      const long second = digits(i);
      // The loop also stops at the layer limit, so 1-999999 ends after 100 steps.
      if (first < second)
        for (long n = first; n <= second && n <= kMaxReportLayers; ++n)
          take(n);
    }
  }
  // ThicknessOf and ThicknessOfMeans search upwards through earlier entries and need ascending
  // numbers; duplicates would add repeated columns.
  std::sort(taken.begin(), taken.end());
  taken.erase(std::unique(taken.begin(), taken.end()), taken.end());
  return taken;
}

// width includes the separator: "depth" with width 9 gets three blanks and then the separator.
// Text that is too long is kept whole.
void PadReportField(std::string& text, int width, char separator) {
  if (static_cast<int>(text.size()) < width - 1)
    text.append(static_cast<std::size_t>(width - 1 - static_cast<int>(text.size())), ' ');
  text += separator;
}

// An empty result tells the callers to treat the name as an ordinary file. Upper or lower case
// makes no difference.
std::string ReportDevicePath(const std::string& name) {
  const std::string n = Upper(name);
  if (n == "LPT1") return DeviceSettings.LPT1;
  if (n == "LPT2") return DeviceSettings.LPT2;
  if (n == "COM1") return DeviceSettings.COM1;
  if (n == "COM2") return DeviceSettings.COM2;
  return "";
}

// Replaces the caller's means: the thickness by its median for either kind, the depth by its
// median for kind 1 or its most frequent value for kind 2. With fewer than two values both results
// keep what the caller put in.
void SummarizeBlockValues(const std::vector<float>& depths, const std::vector<float>& thicknesses,
                          float& depthResult, float& thicknessResult, int kind) {
  const std::size_t count = std::min(depths.size(), thicknesses.size());
  if (count <= 1) return;
  auto median = [count](std::vector<float> v) {
    v.resize(count);
    std::sort(v.begin(), v.end());
    // count is at least 2 here, so the index cannot fall below 0. For four values it picks the
    // second smallest.
    return v[count / 2 - 1]; // position count div 2, counted from 1
  };
  thicknessResult = median(thicknesses);
  if (kind == 1) {
    depthResult = median(depths);
  } else if (kind == 2) {
    // Values count as equal only when the floats match exactly; there are no classes or tolerance.
    std::map<float, int> seen;
    for (std::size_t i = 0; i < count; ++i)
      ++seen[depths[i]];
    int best = 0;
    for (std::size_t i = 0; i < count; ++i) { // the value met first wins a tie
      const int n = seen[depths[i]];
      if (n > best) {
        best = n;
        depthResult = depths[i];
      }
    }
  }
}

// Works on fixed-length lines, so lineBytes must be the line width plus two for the line end. Of
// five lines with two header lines the order becomes 1, 2, 5, 4, 3. error is set on failure but
// not cleared on success.
void ReverseReportLines(const std::string& report, std::int32_t lineBytes, std::int32_t headerLines,
                        bool& error) {
  platform::TBinaryFile in;
  in.Assign(report);
  if (!in.OpenRead(1)) {
    platform::ShowError("error during assignment of file " + report);
    error = true;
    return;
  }
  std::string bytes(static_cast<std::size_t>(std::max<std::int64_t>(0, in.SizeBytes())), '\0');
  const std::int64_t got = in.ReadBytes(bytes.data(), static_cast<std::int64_t>(bytes.size()));
  in.Close();
  bytes.resize(static_cast<std::size_t>(std::max<std::int64_t>(0, got)));
  const std::size_t L = static_cast<std::size_t>(lineBytes);
  // With a line length of zero there are no lines and the whole content passes through as the
  // tail.
  const std::size_t lines = L ? bytes.size() / L : 0;
  const std::size_t keep = std::min(lines, static_cast<std::size_t>(std::max(0, headerLines)));
  std::string out = bytes.substr(0, keep * L);
  for (std::size_t k = lines; k > keep; --k)
    out += bytes.substr((k - 1) * L, L);
  out += bytes.substr(lines * L); // a partial tail, never expected, is kept last
  if (!platform::WriteFileSafely(report, out)) {
    platform::ShowError("error during assignment of file " + platform::UniqueScratchName(report));
    error = true;
  }
}

// Works in a fixed order: layout, output, layer show, header, preparatory passes, rows, finish. In
// summary mode without comment markers it returns before the output is opened.
TLayerShowReportResult WriteLayerShowReport(const TLayerShowReportOptions& o, bool& error) {
  TLayerShowReportResult result;
  std::vector<double> comments;
  if (o.SummaryConstructionData) {
    if (LayerShowReportHooks.CollectCommentMarkerPositions)
      comments = LayerShowReportHooks.CollectCommentMarkerPositions(o.DataFileName, o.ReportConstructionData);
    if (comments.empty()) return result;
  }
  TReportOutput output;
  TReportRun r{o, output};
  r.sep = o.Separator == 1 ? ' ' : o.Separator == 2 ? ',' : '\t';
  r.D = std::max(1, o.ReportDigits);
  r.layers = ParseReportLayerList(o.ReportLayerText);
  static const float kQ[] = {3.0f, 2.0f, 1.0f, 0.0f};
  r.q = o.AmplitudeOutput >= 0 && o.AmplitudeOutput <= 3 ? kQ[o.AmplitudeOutput] : 0.0f;
  // Needs D, layers and q set above, and must stand before the first Line call, which pads to it.
  r.W = ComputeLineWidth(r);
  result.LineWidth = r.W;

  if (!r.out.Open(o.OutputName, result.ToDevice)) {
    const std::string device = ReportDevicePath(o.OutputName);
    platform::ShowError("error during opening outputfile " + (device.empty() ? o.OutputName : device));
    return result;
  }
  // The returns above this point leave error as the caller passed it.
  error = false;
  TLayerShowReader reader;
  if (!reader.Open(o.LayerShowFileName)) {
    platform::ShowError("error during opening layershowfile " + o.LayerShowFileName);
    r.out.Abandon();
    error = true;
    return result;
  }
  const TLayerShowFileHeader header = reader.Header();
  LayerShows.LayerShowFileHeader = header;
  const double h = header.Increment;
  // Written as a negation so that a NaN increment is refused as well; h is a divisor from here on.
  if (!(h > 0)) {
    r.out.Abandon();
    error = true;
    return result;
  }
  // Increment and average are rounded to whole records, at least one. A wish of 1.1 with h = 0.25
  // becomes S = 4, and the result reports the 1.0 really used.
  const std::int64_t S = std::max<std::int64_t>(1, platform::Round(o.LayerShowIncrement / h));
  const std::int64_t A = std::max<std::int64_t>(1, platform::Round(o.LayerShowAverage / h));
  const std::int64_t H = std::max<std::int64_t>(1, S / 2);
  const std::int64_t a = A / 2;
  result.LayerShowIncrement = static_cast<float>(S * h);
  result.LayerShowAverage = static_cast<float>(A * h);
  // The unary plus yields a temporary, so std::max does not bind a reference to the header field
  // itself.
  const float start = std::max(o.LayerShowStart, +header.Start);
  result.LayerShowStart = start;
  const double s0 = header.Start;
  // f is the first record counted from 0 and e the one after the last. With s0 = 0, h = 0.5 and a
  // report from 5 to 10 they are 10 and 21, so records 10 to 20 are used, fewer if the file ends
  // earlier.
  const std::int64_t f = std::max<std::int64_t>(0, platform::Round((start - s0) / h));
  const std::int64_t e = std::min(reader.RecordCount(), platform::RoundPlus((o.LayerShowEnd - s0) / h, 1));

  r.unitText = o.DistanceDimension;
  // Has to precede the header lines, which print the unit. With 100 units per metre the factor U
  // is 10.
  if (o.DepthThicknessInMM && o.DistanceUnitsPerMeter != 0) {
    r.U = 1000.0 / o.DistanceUnitsPerMeter;
    r.unitText = "MM";
  }
  WriteHeaderLines(r, header.VelocityKind, static_cast<int>(A), start, result.LayerShowIncrement);

  const std::size_t n = r.layers.size();
  TLayerShowRecord rec{};
  // Warns once, at the first record out of order; the report is written all the same.
  if (o.ReportThickness) {
    for (std::int64_t k = f; k < e && reader.Read(k, rec); ++k)
      if (!LayerOrderHolds(rec)) {
        platform::ShowWarning(
            "layer order wrong - layer depths must increase with ascending layer number when "
            "using layer thicknesses");
        break;
      }
  }
  std::vector<double> meanAbsAmplitude(n, 0.0);
  // Takes a pass of its own because LayerCells relates each row's amplitude to the mean over the
  // whole range. A record counts where the layer has a velocity, even with a zero amplitude.
  if (o.ReportAmplitudes) {
    std::vector<int> counts(n, 0);
    for (std::int64_t k = f; k < e && reader.Read(k, rec); ++k) {
      const auto refl = Reflections(rec, o.CorrectTransmissionLoss);
      for (std::size_t i = 0; i < n; ++i) {
        const TLayerShowItem& item = rec.Items[r.layers[i] - 1];
        if (!(item.Velocity > 0)) continue;
        ++counts[i];
        meanAbsAmplitude[i] += std::fabs(CorrectedAmplitude(o, item, refl, r.layers[i]));
      }
    }
    for (std::size_t i = 0; i < n; ++i)
      meanAbsAmplitude[i] = counts[i] ? meanAbsAmplitude[i] / counts[i] : 0.0;
  }

  // The profile's coordinates are read only when asked for; without them
  // the report keeps its header lines and ends.
  platform::TBinaryFile profile(o.DataFileName);
  if (o.XYZCoordinates && (o.DataFileName.empty() || !profile.OpenRead(TraceRecordLength()))) {
    profile.IOResult();
    result.HeaderLines = r.headerLines;
    if (r.out.Finish()) result.Written = !result.ToDevice;
    return result;
  }
  // Must run before the section means and the rows, since both may look up cores by position.
  if (o.CoreUseXYTraceHeaderCoordinates && !o.DataFileName.empty())
    AssignCorePositionsFromTraceHeaders(o.DataFileName);

  // Each section is measured against its own mean: the stretches in
  // summary mode, else the stretches between the blocks.
  TSections sections(n, start);
  // The rows take their deviations from these means, so they have to be gathered first. In normal
  // mode the list of ends stays empty and split says whether markers divide the sections.
  if (o.ReportStatisticSummary) {
    const bool split = o.ReportMarkerComments;
    const std::vector<std::int64_t> ends = o.SummaryConstructionData
                                               ? StretchEnds(comments, start, o.LayerShowEnd, s0, h, e)
                                               : std::vector<std::int64_t>{};
    GatherSectionMeans(r, reader, f, e, s0, h, split, ends, sections);
  }
  if (o.SummaryConstructionData)
    WriteSummaryRows(r, reader, f, e, s0, h, start, comments, meanAbsAmplitude, profile, sections);
  else
    WriteRows(r, reader, f, e, S, H, a, start, result.LayerShowIncrement, meanAbsAmplitude, profile,
              sections);
  profile.Close();
  profile.IOResult();

  // The form feed makes a printer eject the last page; a file gets none.
  if (result.ToDevice) r.out.Write(std::string(1, '\f'));
  result.HeaderLines = r.headerLines;
  result.DataLines = r.dataLines;
  if (!r.out.Finish()) {
    platform::ShowError("error during writing outputfile " + o.OutputName);
    error = true;
    return result;
  }
  result.Written = true;
  // Comes after Finish because it reads the completed report back by name and rewrites it. A
  // device cannot be read back, so it is left out.
  if (!result.ToDevice && o.ReverseChainage) ReverseReportLines(o.OutputName, r.W + 2, r.headerLines, error);
  if (r.tooLong)
    platform::ShowInformation(
        "number of digits obviously too small - viewing of report may cause problems on "
        "different editors because of missing linefeed");
  return result;
}
