/*
 * Places traces along a recorded GPS track by time. The track file is read into a list of fixes,
 * and the header rewrite then hands over all trace headers at once. If the traces carry differing
 * times, each is set at the track position of its own time; if all times are equal, the traces are
 * spread evenly over the track's duration with a speed model. Both placers remember their current
 * segment, so traces must come in order, and with line parts they are restarted at each new
 * ensemble. Traces that can't be placed are zeroed and left to interpolation.
 */
#include "geometry/GpsTimeImport.h"

#include "datafile/FileHeader.h"
#include "datafile/GridRewrite.h"
#include "geometry/NmeaSentences.h"
#include "geometry/TraceHeaderImport.h"
#include "geometry/TraceHeaderOptions.h"
#include "platform/Dialogs.h"
#include "platform/TextFile.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace {

std::vector<std::string> Tokens(const std::string& line, const char* separators) {
  std::vector<std::string> out;
  std::string t;
  for (char c : line) {
    if (std::string(separators).find(c) != std::string::npos) {
      if (!t.empty()) out.push_back(t);
      t.clear();
    } else {
      t += c;
    }
  }
  if (!t.empty()) out.push_back(t);
  return out;
}

double NmeaTime(double v) {
  // Splits hhmmss.s by decimal places: 123519.5 gives h = 12, m = 35 and 43200 + 2100 + 19.5 =
  // 45319.5 seconds.
  const double whole = std::trunc(v);
  const double h = std::trunc(whole / 10000);
  const double m = std::trunc((whole - h * 10000) / 100);
  return h * 3600 + m * 60 + (v - h * 10000 - m * 100);
}

bool NmeaRecord(const std::string& line, bool& ggaSeen, bool plain, TTrackFix& fix) {
  const int kind = ClassifyNmeaSentence(line, ggaSeen);
  if (kind != 1 && kind != 3) return false;
  const std::vector<std::string> f = NmeaFields(line);
  auto field = [&f](std::size_t k) { return k < f.size() ? f[k] : std::string(); };
  double time = 0;
  if (!ParseGpsNumber(field(0), time)) return false;
  fix.Time = NmeaTime(time);
  // Class 3 sentences have one more field before the latitude than class 1. In both, each
  // coordinate is followed by its hemisphere letter.
  const std::size_t lat = kind == 1 ? 1 : 2;
  bool error = false;
  ParseDegreesMinutesText(field(lat), fix.X, plain, error);
  ParseDegreesMinutesText(field(lat + 2), fix.Y, plain, error);
  if (error) return false;
  if (field(lat + 1) == "S") fix.X = -fix.X;
  if (field(lat + 3) == "W") fix.Y = -fix.Y;
  fix.Z = 0;
  // Class 3 is accepted without a quality check or altitude, so its height stays 0.
  if (kind == 3) return true;
  double quality = 0;
  // A quality of 0, or an altitude that is no number, drops the whole fix.
  if (!ParseGpsNumber(field(5), quality) || quality == 0) return false;
  return ParseGpsNumber(field(8), fix.Z);
}

bool Ascii1Record(const std::string& line, TTrackFix& fix) {
  const std::vector<std::string> t = Tokens(line, "\t ,;");
  if (t.size() < 3 || !ParseGpsNumber(t[0], fix.X) || !ParseGpsNumber(t[1], fix.Y) ||
      !ParseGpsNumber(t[2], fix.Z))
    return false;
  // The time is the fifth field; the fourth is not read. Without a fifth field the time is 0.
  fix.Time = t.size() > 4 ? ParseClockTime(t[4]) : 0;
  return true;
}

bool MapSourceRecord(const std::string& line, TTrackFix& fix) {
  const std::vector<std::string> t = Tokens(line, "\t ,;");
  std::size_t k = 1;
  double second = 0;
  // If the second field is the number 3 the coordinates start at index 2, otherwise at index 3.
  // Time and height lie three and four fields after the first coordinate, so in the first case
  // they are at 5 and 6.
  const bool three = k < t.size() && ParseGpsNumber(t[k], second) && second == 3;
  k += three ? 1 : 2;
  auto at = [&t](std::size_t i) { return i < t.size() ? t[i] : std::string(); };
  if (!ParseGpsNumber(at(k), fix.X) || !ParseGpsNumber(at(k + 1), fix.Y) || !ParseGpsNumber(at(k + 4), fix.Z))
    return false;
  fix.Time = ParseClockTime(at(k + 3));
  return true;
}

// The <trkpt ...> ... </trkpt> blocks of a GPX file.
std::vector<std::string> GpxBlocks(const std::vector<std::string>& lines) {
  // The lines are joined so that a track point may spread over several of them; the added blank
  // keeps words at line ends apart.
  std::string all;
  for (const std::string& l : lines)
    all += l + ' ';
  std::vector<std::string> blocks;
  std::size_t at = 0;
  while ((at = all.find("<trkpt", at)) != std::string::npos) {
    const std::size_t end = all.find("</trkpt>", at);
    if (end == std::string::npos) break;
    blocks.push_back(all.substr(at, end + 8 - at));
    at = end + 8;
  }
  return blocks;
}

TTrackFix GpxRecord(const std::string& block) {
  TTrackFix fix;
  ReadTaggedNumber(block, "lat=\"", fix.X);
  ReadTaggedNumber(block, "lon=\"", fix.Y);
  ReadTaggedNumber(block, "<ele>", fix.Z);
  const std::size_t t = block.find("<time>");
  // <time>YYYY-MM-DDThh:mm:ss: the clock time from its twelfth character.
  if (t != std::string::npos && t + 6 + 11 < block.size())
    fix.Time = ParseClockTime(block.substr(t + 6 + 11, 8));
  return fix;
}

// The acquisition time of a trace as the headers carry it.
double TraceTime(const TTraceHeaderRecord& h) {
  if (h.TimeCollect > 1e-5) return h.TimeCollect;
  // The fallback counts hundredths of a second: 4530000 gives 45300 seconds.
  if (h.TimeOfDayCentiseconds != 0)
    return ReduceToTimeOfDay(static_cast<std::uint32_t>(+h.TimeOfDayCentiseconds) / 100.0);
  return h.TimeCollect;
}

void SetPosition(TTraceHeaderRecord& h, double x, double y, double z) {
  h.ShotX = x, h.ShotY = y, h.ShotZ = z;
  h.ReceiverX = x, h.ReceiverY = y, h.ReceiverZ = z;
  h.CmpX = x, h.CmpY = y;
}

// The traces spread evenly over the track, moving with a speed model per
// segment (constant mean speed with pure linear interpolation).
class TNominalPlacement {
public:
  // The track must hold at least one fix, and the fixes and options are kept by reference, so both
  // must outlive the object. A track of 100 s with 200 traces gives a delta of 0.5 s: trace 1 lies
  // at the first fix and trace 200 at 99.5 s.
  TNominalPlacement(const std::vector<TTrackFix>& f, const TGpsTimesOptions& o, std::int32_t traces)
      : f_(f), o_(o), delta_((f.back().Time - f.front().Time) / std::max(traces, 1)) {
    Restart();
  }
  double Delta() const { return delta_; }
  void Restart() {
    p_ = 0;
    // A single fix has no segment; Place then puts the traces at that fix.
    if (f_.size() < 2) return;
    Segment();
    vs_ = o_.PureLinear ? vm_ : 0;
    // The track starts from rest, with the acceleration that covers the segment in its own time:
    // for r = 10 and q = 5, a = 20 / 25 = 0.8, and 0.8 * 25 / 2 is 10 again.
    a_ = o_.PureLinear || q_ == 0 ? 0 : 2 * r_ / (q_ * q_);
  }
  void Place(std::int32_t i, TTraceHeaderRecord& h) {
    const std::size_t last = f_.size() - 1;
    const double t = (i - 1) * delta_ + f_.front().Time;
    // The segment only moves forward, so i must rise between two calls of Restart.
    if (p_ < last && t >= f_[p_ + 1].Time) Advance();
    if (p_ >= last) {
      SetPosition(h, f_[last].X, f_[last].Y, f_[last].Z);
      return;
    }
    const double s = t - f_[p_].Time;
    double fraction = 0;
    // The distance covered since the segment start, a s² / 2 + vs s, is taken as a share of the
    // segment length.
    if (r_ > 0)
      fraction = (a_ * s * s / 2 + vs_ * s) / r_;
    else if (q_ > 0)
      fraction = s / q_; // a segment without length: only the height moves
    // Keeps a trace from running past the end of its segment.
    fraction = std::min(fraction, 1.0);
    const TTrackFix &a = f_[p_], &b = f_[p_ + 1];
    SetPosition(h, a.X + fraction * (b.X - a.X), a.Y + fraction * (b.Y - a.Y), a.Z + fraction * (b.Z - a.Z));
  }

private:
  double Speed(std::size_t k) const {
    if (k + 1 >= f_.size()) return 0;
    const double dt = f_[k + 1].Time - f_[k].Time;
    return dt > 0 ? std::hypot(f_[k + 1].X - f_[k].X, f_[k + 1].Y - f_[k].Y) / dt : 0;
  }
  void Segment() {
    r_ = std::hypot(f_[p_ + 1].X - f_[p_].X, f_[p_ + 1].Y - f_[p_].Y);
    q_ = f_[p_ + 1].Time - f_[p_].Time;
    vm_ = q_ > 0 ? r_ / q_ : 0;
  }
  void Advance() {
    ++p_;
    if (p_ >= f_.size() - 1) return;
    // The speed reached at the end of the old segment. It needs the old a_, q_ and vs_, and vp the
    // old vm_, so both are taken before Segment overwrites them.
    double ve = a_ * q_ + vs_;
    const double vp = vm_;
    Segment();
    if (o_.CheckAccelerations) {
      // Catches an entry speed that goes against the trend: too fast for the new segment although
      // the track speeds up, or too slow although it slows down. The mean of the two segment
      // speeds replaces it.
      const double before = Speed(p_ - 1), now = Speed(p_);
      if ((ve > vm_ && before < now) || (ve < vm_ && before > now)) {
        ve = (vp + vm_) / 2;
        vs_ = ve, a_ = 0;
      }
    }
    // Mean speeds within a tenth of the new one count as steady: 2.0 followed by 2.1 differs by
    // 0.1, below 0.21, and the segment is run at a constant 2.1.
    if (o_.PureLinear || std::fabs(vp - vm_) <= 0.1 * vm_) {
      vs_ = vm_, a_ = 0;
    } else {
      vs_ = ve;
      // Chosen so that the segment ends exactly at the next fix: for r = 30, q = 10 and an entry
      // speed of 2, a = 2 * (30 - 20) / 100 = 0.2, and 0.2 * 100 / 2 + 2 * 10 is 30.
      a_ = q_ != 0 ? 2 * (r_ - q_ * ve) / (q_ * q_) : 0;
    }
  }

  const std::vector<TTrackFix>& f_;
  const TGpsTimesOptions& o_;
  double delta_;
  std::size_t p_ = 0;
  double r_ = 0, q_ = 0, vm_ = 0, vs_ = 0, a_ = 0;
};

// Each trace at the track position of its own time; the segment start only
// moves forward.
class TTimePlacement {
public:
  TTimePlacement(const std::vector<TTrackFix>& f, const TGpsTimesOptions& o) : f_(f), o_(o) {}
  void Restart() { s_ = 1; }
  bool Dropped() const { return dropped_; }
  bool Deviation() const { return deviation_; }
  bool AnyInside() const { return inside_; }

  void Place(TTraceHeaderRecord& h) {
    const std::size_t n = f_.size();
    const double w = TraceTime(h);
    std::size_t u = 0;
    // Looks for the first fix later than the trace, starting at the segment of the trace before. u
    // stays 0 when the trace lies at or after the last fix.
    for (std::size_t k = s_; k <= n; ++k)
      if (T(k) > w) {
        u = k;
        break;
      }
    if (u > 1) s_ = u - 1;
    // A trace inside a segment is interpolated within it, also where the
    // segment begins before the first trace or ends after the last one;
    // only traces before the first or after the last fix are extrapolated.
    double weight = 0, offset = 0;
    if (n == 1) {
      u = s_ = 1;
    } else if (u == 0) {
      // The last segment is used backwards, from fix n towards n - 1, so a negative weight leads
      // beyond the end. With fixes at 90 and 100 and a trace at 105, the offset is -5 and the
      // weight -0.5: half a segment past the last fix.
      s_ = n, u = n - 1;
      offset = T(n) - w;
      weight = Ratio(offset, T(n) - T(n - 1));
    } else {
      // A trace before the first fix uses the first segment with a negative weight and is
      // extrapolated backwards.
      if (u == 1) s_ = 1, u = 2;
      offset = w - T(s_);
      weight = Ratio(offset, T(u) - T(s_));
    }
    h.TraceNumber = 0;
    // min and max are needed because behind the last fix s_ is the later end of the segment.
    const double lo = std::min(T(s_), T(u)), hi = std::max(T(s_), T(u));
    if (lo <= w && w <= hi) inside_ = true;
    // A time of 0 means the trace has none. With the deviation check on, a trace more than one
    // second from its reference fix is dropped as well. Both get zeros, which the interpolation
    // asked for in ImportGpsTimes fills; deviation_ records the second case because it selects
    // another mode there.
    if (w == 0 || (o_.CheckDeviation && std::fabs(offset) > 1)) {
      deviation_ = deviation_ || w != 0;
      dropped_ = true;
      h.Distance = 0;
      SetPosition(h, 0, 0, 0);
      return;
    }
    const TTrackFix &a = f_[s_ - 1], &b = f_[u - 1];
    SetPosition(h, a.X + (b.X - a.X) * weight, a.Y + (b.Y - a.Y) * weight, a.Z + (b.Z - a.Z) * weight);
  }

private:
  // Fixes count from 1 here, which leaves u = 0 free for "none found".
  double T(std::size_t k) const { return f_[k - 1].Time; }
  static double Ratio(double o, double length) { return length > 0 ? o / length : 0; }

  const std::vector<TTrackFix>& f_;
  const TGpsTimesOptions& o_;
  std::size_t s_ = 1;
  bool dropped_ = false, deviation_ = false, inside_ = false;
};

std::string Fixed2(double v) {
  char text[64];
  std::snprintf(text, sizeof text, "%.2f", v);
  return text;
}

} // namespace

double ParseClockTime(const std::string& text) {
  double h = 0, m = 0, s = 0, t = 0;
  // Parts are taken at fixed places, so hours and minutes need two digits each: "12:35:19" gives
  // 43200 + 2100 + 19 = 45319. A part that is missing or no number adds nothing.
  if (ParseGpsNumber(text.substr(0, 2), h)) t += h * 3600;
  if (text.size() > 3 && ParseGpsNumber(text.substr(3, 2), m)) t += m * 60;
  if (text.size() > 6 && ParseGpsNumber(text.substr(6), s)) t += static_cast<float>(s);
  return t;
}

double ReduceToTimeOfDay(double seconds) {
  // Whole days are removed and the rest is rounded to full seconds: 90061 gives 3661.
  return std::nearbyint(seconds - 86400 * std::trunc(seconds / 86400));
}

bool ReadTaggedNumber(const std::string& text, const std::string& key, double& value) {
  const std::size_t at = text.find(key);
  if (at == std::string::npos) return false;
  std::string number;
  // Collects characters after the key until one can't belong to a number, so the closing quote or
  // tag ends it. A comma counts as a decimal point: "52,5" is read as 52.5.
  for (std::size_t k = at + key.size(); k < text.size(); ++k) {
    const char c = text[k];
    if (c == ',') {
      number += '.';
    } else if (std::isdigit(static_cast<unsigned char>(c)) || c == '+' || c == '-' || c == '.' || c == 'E' ||
               c == 'e') {
      number += c;
    } else {
      break;
    }
  }
  return ParseGpsNumber(number, value);
}

bool ReadGpsTrack(const std::string& file, const TGpsTimesOptions& o, std::vector<TTrackFix>& fixes) {
  std::vector<std::string> lines;
  fixes.clear();
  if (!platform::ReadTextLines(file, lines)) {
    platform::ShowError("error during opening GPS ASCII-file " + file);
    return false;
  }
  // Lives across all lines, because the classification of a sentence can depend on those before
  // it.
  bool ggaSeen = false;
  if (o.Format == kTrackGpx) {
    for (const std::string& block : GpxBlocks(lines))
      fixes.push_back(GpxRecord(block));
  } else {
    for (const std::string& line : lines) {
      TTrackFix fix;
      const bool ok = o.Format == kTrackNmea     ? NmeaRecord(line, ggaSeen, o.NoDegreeConversion, fix)
                      : o.Format == kTrackAscii1 ? Ascii1Record(line, fix)
                                                 : MapSourceRecord(line, fix);
      if (ok) fixes.push_back(fix);
    }
  }
  // Exchanged only after reading, so the hemisphere signs have already gone to the right
  // coordinate. An empty track still returns true; the caller has to test for it.
  if (o.LatitudeAxis == 1)
    for (TTrackFix& f : fixes)
      std::swap(f.X, f.Y);
  return true;
}

void ImportGpsTimes(bool& failed, const std::string& dataFile, const std::string& gpsFile,
                    const TGpsTimesOptions& options) {
  // The option is switched on for the whole import and must be put back on each way out, so a new
  // early return needs the same restoring line.
  const bool keepIgnore = TraceHeaderOptions.IgnoreTimeCollect;
  TraceHeaderOptions.IgnoreTimeCollect = true;
  LoadProfileParameters(dataFile);
  failed = true;
  if (options.UseLineParts) RepeatFirstEnsembleGeometry(dataFile, failed);
  // Set again because the call above may have changed it, and the returns below must report a
  // failure.
  failed = true;
  std::vector<TTrackFix> fixes;
  if (!ReadGpsTrack(gpsFile, options, fixes)) {
    TraceHeaderOptions.IgnoreTimeCollect = keepIgnore;
    return;
  }
  if (fixes.empty()) {
    platform::ShowError("no usable gps position within " + gpsFile);
    TraceHeaderOptions.IgnoreTimeCollect = keepIgnore;
    return;
  }
  bool nominal = false, outside = false;
  TTraceHeaderRewrite r;
  // Runs inside RewriteTraceHeaders and works on the locals by reference, including r itself. It
  // gets all headers together because the choice of placement needs the smallest and largest time
  // first.
  r.AllHeaders = [&](std::vector<TTraceHeaderRecord>& headers) {
    double wMin = 0, wMax = 0;
    for (std::size_t k = 0; k < headers.size(); ++k) {
      const double w = TraceTime(headers[k]);
      wMin = k == 0 ? w : std::min(wMin, w);
      wMax = k == 0 ? w : std::max(wMax, w);
    }
    // Equal times say nothing about where a trace lies, so the even spread is used; this includes
    // headers without any times.
    nominal = wMin == wMax;
    TNominalPlacement along(fixes, options, static_cast<std::int32_t>(headers.size()));
    TTimePlacement timed(fixes, options);
    if (nominal && options.Interactive) {
      const double delta = along.Delta();
      platform::ShowInformation("acquired scans/s: " + std::to_string(std::lround(Header.ScansPerSecond)) +
                                " / calc. scans/s: " + Fixed2(delta > 0 ? 1 / delta : 0));
    }
    std::int32_t i = 0, ensemble = 0;
    for (std::size_t k = 0; k < headers.size(); ++k) {
      TTraceHeaderRecord& h = headers[k];
      ++i;
      // Each ensemble is placed from the start of the track again, with its own trace count and
      // fresh segments.
      if (options.UseLineParts && (k == 0 || h.EnsembleNumber != ensemble)) {
        i = 1;
        along.Restart();
        timed.Restart();
      }
      ensemble = h.EnsembleNumber;
      if (nominal)
        along.Place(i, h);
      else
        timed.Place(h);
    }
    outside = !nominal && !timed.AnyInside();
    if (!nominal && timed.Dropped()) {
      // Whether traces were dropped is known only after the loop, so the request for interpolation
      // is made from within the callback.
      r.InterpolateZeroData = true;
      r.InterpolationMode = timed.Deviation() ? 11 : 0;
    }
  };
  failed = !RewriteTraceHeaders(dataFile, r);
  // Done a second time once the new positions are written, since the first pass worked on the old
  // ones.
  if (!failed && options.UseLineParts) RepeatFirstEnsembleGeometry(dataFile, failed);
  TraceHeaderOptions.IgnoreTimeCollect = keepIgnore;
  if (!failed && outside && options.Interactive)
    platform::ShowWarning(
        "gps times did not fit in with the Korvexw traceheader times - pure extrapolation has "
        "been done - please check, maybe the wrong gps-file has been loaded");
}
