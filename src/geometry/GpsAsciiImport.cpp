/*
 * Turns an instrument's GPS log into one position and time per trace and writes them into the
 * trace headers. A reader object loads the log and then goes through it step by step: it fetches a
 * sentence in the way the log kind arranges it, finds the trace on the line, in a companion file,
 * at a marker or in a block heading, and puts the position into column arrays indexed by trace.
 * The rewrite at the end copies these columns into the headers and asks for interpolation between
 * them. The profile must be loaded first, because the arrays and range checks use its trace count.
 */
#include "geometry/GpsAsciiImport.h"

#include "base/TextRoutines.h"
#include "datafile/FileHeader.h"
#include "geometry/NmeaSentences.h"
#include "geometry/TraceHeaderImport.h"
#include "platform/Dialogs.h"
#include "platform/TextFile.h"

#include <cctype>
#include <cmath>
#include <map>

namespace {

// Lines of a file read in order.
struct TLines {
  std::vector<std::string> Text;
  std::size_t Next = 0;
  bool Eof() const { return Next >= Text.size(); }
  std::string Get() { return Eof() ? std::string() : Text[Next++]; }
};

// The traces of the profile that carry a marker (or the "GPS" comment
// marker), visited in order.
class TMarkerCursor {
public:
  // The text of a marker code is looked up once and kept in isGps, since many traces can share a
  // code. Traces are stored counted from 1, which leaves 0 free as the end sign of Advance.
  TMarkerCursor(const std::vector<TTraceHeaderRecord>& headers, bool gpsTextOnly) {
    std::map<int, bool> isGps;
    for (std::size_t k = 0; k < headers.size(); ++k) {
      const int code = headers[k].Marker;
      if (code == 0) continue;
      if (gpsTextOnly) {
        if (!isGps.count(code)) {
          std::string text;
          ReadCommentMarkerText(text, code);
          isGps[code] = UpperCaseAnsi(text) == "GPS";
        }
        if (!isGps[code]) continue;
      }
      traces_.push_back(static_cast<std::int32_t>(k + 1));
    }
  }
  // The next such trace, 0 past the last.
  std::int32_t Advance() { return next_ < traces_.size() ? traces_[next_++] : 0; }
  std::int32_t Remaining() const { return static_cast<std::int32_t>(traces_.size() - next_); }

private:
  std::vector<std::int32_t> traces_;
  std::size_t next_ = 0;
};

std::vector<std::string> Fields(const std::string& line) {
  return NmeaFields("      ," + line); // the line has no sentence name to skip
}

// Rounds to the nearest whole number, so 12.6 gives 13. The bound of 2e9 keeps the cast inside 32
// bits. On failure value is untouched, so the readers set the trace to 0 themselves.
bool IntegerField(const std::string& text, std::int32_t& value) {
  double v = 0;
  if (!ParseGpsNumber(text, v) || std::fabs(v) > 2e9) return false;
  value = static_cast<std::int32_t>(std::lround(v));
  return true;
}

// The number formed by the digits of a companion line; 0 without digits.
std::int32_t DigitsNumber(const std::string& line) {
  std::int64_t v = 0;
  bool any = false;
  for (char c : line)
    if (std::isdigit(static_cast<unsigned char>(c)) && v < 100000000) {
      // The limit in the condition stops after nine digits: 99999999 still takes one more, so the
      // result is at most 999999999 and fits 32 bits. Digits split by other characters run
      // together: "a1b2" gives 12.
      v = v * 10 + (c - '0');
      any = true;
    }
  return any ? static_cast<std::int32_t>(v) : 0;
}

// The trace number of a trace line: kind 1 "T... #n", kind 3 "$GSSIS,n".
bool TraceLineNumber(const std::string& line, int kind, std::int32_t& t) {
  const std::vector<std::string> f = Fields(line);
  if (f.size() < 2) return false;
  return IntegerField(kind == kGpsPulseEkko ? f[1].substr(1) : f[1], t);
}

bool IsTraceLine(const std::string& line, int kind) {
  return kind == kGpsPulseEkko ? !line.empty() && line[0] == 'T' : line.rfind("$GSSIS", 0) == 0;
}

// Equality is exact, so only a literally repeated fix counts as the same position, while Zero
// allows for tiny rounding remains.
struct TPosition {
  double X = kUnsetValue, Y = kUnsetValue, Z = kUnsetValue;
  bool operator==(const TPosition& o) const { return X == o.X && Y == o.Y && Z == o.Z; }
  bool Zero() const { return std::fabs(X) < 1e-15 && std::fabs(Y) < 1e-15 && std::fabs(Z) < 1e-15; }
};

class TGpsAsciiReader {
public:
  TGpsAsciiReader(int kind, std::int32_t offset, bool axisY, bool blankLines, bool plain)
      : kind_(kind), offset_(offset), axisY_(axisY), blankLines_(blankLines), plain_(plain),
        columns_(Header.TraceCount) {}

  bool Open(const std::string& gpsFile, const std::string& dataFile) {
    if (!platform::ReadTextLines(gpsFile, log_.Text)) {
      platform::ShowError("error during opening GPS ASCII-file " + gpsFile);
      return false;
    }
    // The companion has the log's name with the last three characters replaced: line.gps looks for
    // line.gpt. If it can't be read the import goes on, with trace numbers from the markers (IDS)
    // or from the line itself (UTSI).
    if (kind_ == kGpsIds || kind_ == kGpsUtsi)
      companion_ = gpsFile.size() >= 3 &&
                   platform::ReadTextLines(gpsFile.substr(0, gpsFile.size() - 3) + "gpt", gpt_.Text);
    const bool markers = (kind_ == kGpsIds && !companion_) || kind_ == kGpsMarker || kind_ == kGpsGeode;
    // Only these kinds look traces up in the headers, by marker or, for Geode, by field record
    // number. For the others the list stays empty, and so does the cursor built from it.
    if (markers) ReadAllTraceHeaders(dataFile, headers_);
    cursor_ = TMarkerCursor(headers_, kind_ == kGpsIds);
    return true;
  }

  void Run() {
    if (kind_ == kGpsPulseEkko || kind_ == kGpsGssi) {
      const std::string first = log_.Get();
      // The first line is taken as the heading of the first block. Later headings are met as the
      // end of the block before them, so this one has to be read on its own.
      if (!TraceLineNumber(first, kind_, blockTrace_)) blockTrace_ = 0;
      largest_ = blockTrace_;
    }
    if (kind_ == kGpsPulseEkko2)
      for (int k = 0; k < 6; ++k)
        log_.Get();
    // With an IDS companion the loop also ends when the companion runs out, since further
    // sentences would have no trace number.
    while (!log_.Eof() && !(kind_ == kGpsIds && companion_ && gpt_.Eof()))
      Step();
  }

  void ReportMarkerCount() {
    if (kind_ != kGpsIds || companion_) return;
    // Step counted one marker per sentence; the unvisited ones are added here. With the blank-line
    // option off, 10 markers and 8 sentences give 8 + 2 = 10 against 8, which warns. If the log
    // also holds 2 other lines, 8 + 2 equals 10 and the option is suggested.
    markers_ += cursor_.Remaining();
    if (markers_ == gpsLines_) return;
    platform::ShowWarning("number of gps markers " + std::to_string(markers_) +
                          " does not coincide with number of gps lines " + std::to_string(gpsLines_) +
                          " within gps-ascii file");
    if (gpsLines_ + otherLines_ == markers_)
      platform::ShowInformation("you may try with activated option consider blank lines");
  }

  const TTraceColumns& Columns() const { return columns_; }

private:
  // The next sentence and, for the kinds that carry it on the line, its trace.
  std::string NextSentence(std::int32_t& t) {
    // Reads up to the next heading and keeps the first class 1 sentence on the way. The heading
    // waits in endLine_ for EndBlock because it belongs to the following block; at the end of the
    // file endLine_ is cleared so that no old heading is used twice.
    if (kind_ == kGpsPulseEkko || kind_ == kGpsGssi) {
      std::string gga;
      while (!log_.Eof()) {
        const std::string line = log_.Get();
        if (IsTraceLine(line, kind_)) {
          endLine_ = line;
          return gga;
        }
        // A throwaway flag: looking through the block must not change ggaSeen_, which Step passes
        // when it classifies the chosen sentence.
        bool g = false;
        if (gga.empty() && ClassifyNmeaSentence(line, g) == 1) gga = line;
      }
      endLine_.clear();
      return gga;
    }
    const std::string line = log_.Get();
    if (kind_ == kGpsPulseEkko2) {
      const auto first = line.find('"'), last = line.rfind('"');
      const std::vector<std::string> f = Fields(line);
      if (f.empty() || !IntegerField(f[0], t)) t = 0;
      // The sentence stands between the first and the last quote; with no quote or a single one it
      // comes back empty.
      return first != std::string::npos && last > first ? line.substr(first + 1, last - first - 1) : "";
    }
    if (kind_ == kGpsUtsi && !companion_) {
      // The leading token is the trace number and the rest the sentence: "17, $GPGGA,..." gives 17
      // and "$GPGGA,...".
      std::size_t i = 0;
      while (i < line.size() && !IsSeparator(line[i]))
        ++i;
      if (!IntegerField(line.substr(0, i), t)) t = 0;
      while (i < line.size() && IsSeparator(line[i]))
        ++i;
      return line.substr(i);
    }
    return line;
  }
  static bool IsSeparator(char c) { return c == ',' || c == ' ' || c == '\t'; }

  void Step() {
    std::int32_t t = kind_ == kGpsPulseEkko || kind_ == kGpsGssi ? blockTrace_ : 0;
    const std::string sentence = NextSentence(t);
    const int sentenceKind = ClassifyNmeaSentence(sentence, ggaSeen_);
    if (sentenceKind == 0) {
      ++otherLines_;
      // Advance is called for its effect on the cursor: this line uses up one marker, so the next
      // sentence meets the marker after it.
      if (kind_ == kGpsIds && !companion_ && blankLines_) t = cursor_.Advance();
      EndBlock();
      return;
    }
    ++gpsLines_;
    // The marker or companion line is used up before the sentence is parsed, so a bad fix loses
    // its own trace only and the following ones stay in step.
    if ((kind_ == kGpsIds && !companion_) || kind_ == kGpsMarker) {
      t = cursor_.Advance();
      ++markers_;
    } else if ((kind_ == kGpsIds || kind_ == kGpsUtsi) && companion_) {
      t = DigitsNumber(gpt_.Get());
    }
    ++positions_;
    TPosition p;
    TNmeaFix fix;
    if (sentenceKind == 4) {
      t = 0;
    } else {
      if (ParseNmeaFix(sentence, sentenceKind, plain_, fix)) {
        p = {fix.Latitude, fix.Longitude, fix.HasAltitude ? fix.Altitude : kUnsetValue};
      } else {
        // A failed parse becomes the zero position, which the Zero test below turns into trace 0.
        p = {0, 0, 0};
      }
      if (axisY_) std::swap(p.X, p.Y);
      if (kind_ == kGpsGeode) {
        // The line after the sentence is consumed here, so the main loop doesn't take it for a
        // line of its own.
        const std::vector<std::string> f = Fields(log_.Get());
        if (f.size() < 2 || !IntegerField(f[1], t)) t = 0;
      }
      // A repeated position is not stored and its trace is left to the interpolation. previous_ is
      // updated for dropped positions too, so of three equal fixes in a row only the first counts.
      if ((p == previous_ && positions_ > 1) || p.Zero()) t = 0;
      // 0 means no trace and must stay 0: with an offset of -5 it would otherwise become trace 5.
      if (t != 0) t -= offset_;
      if (t < 1) t = 0;
      if (t >= 1 && t <= Header.TraceCount) Store(t, p, fix);
    }
    previous_ = p;
    EndBlock();
  }

  void Store(std::int32_t t, const TPosition& p, const TNmeaFix& fix) {
    const bool mark = !((kind_ == kGpsIds || kind_ == kGpsUtsi) && !companion_);
    auto store = [&](std::size_t k) {
      columns_.Distance[k] = 0;
      columns_.ShotX[k] = columns_.ReceiverX[k] = p.X;
      columns_.ShotY[k] = columns_.ReceiverY[k] = p.Y;
      if (fix.HasAltitude) columns_.ShotZ[k] = columns_.ReceiverZ[k] = p.Z;
      columns_.Time[k] = fix.HasTime ? fix.Time : 0;
      if (mark) columns_.Read[k] = 1;
    };
    if (kind_ != kGpsGeode) {
      store(static_cast<std::size_t>(t - 1));
      return;
    }
    // For Geode t is a field record number, so all traces of that record get the same position.
    for (std::size_t k = 0; k < headers_.size() && k < columns_.Read.size(); ++k)
      if (headers_[k].FieldRecordNumber == t) store(k);
  }

  // The trace of the next block from the line that ended this one.
  void EndBlock() {
    if (kind_ != kGpsPulseEkko && kind_ != kGpsGssi) return;
    if (!IsTraceLine(endLine_, kind_)) return;
    std::int32_t t = 0;
    if (!TraceLineNumber(endLine_, kind_, t)) t = 0;
    // GSSI numbers may not fall back: after 100 and 200 a heading of 50 gives 0 and its block is
    // not stored, while largest_ stays 200. An equal number passes.
    if (kind_ == kGpsGssi && t < largest_) t = 0;
    largest_ = std::max(largest_, t);
    blockTrace_ = t;
  }

  int kind_;
  std::int32_t offset_;
  bool axisY_, blankLines_, plain_;
  TTraceColumns columns_;
  TLines log_, gpt_;
  bool companion_ = false;
  std::vector<TTraceHeaderRecord> headers_;
  TMarkerCursor cursor_{{}, false};
  bool ggaSeen_ = false;
  std::int32_t gpsLines_ = 0, otherLines_ = 0, markers_ = 0, positions_ = 0;
  std::int32_t blockTrace_ = 0, largest_ = 0;
  std::string endLine_;
  TPosition previous_;
};

} // namespace

void ImportGpsAscii(bool& failed, const std::string& dataFile, const std::string& gpsFile,
                    std::int32_t traceOffset, int latitudeAxis, int kind, bool considerBlankLines,
                    bool noDegreeConversion) {
  LoadProfileParameters(dataFile);
  // failed stays true on the early return; only a successful rewrite clears it.
  failed = true;
  TGpsAsciiReader reader(kind, traceOffset, latitudeAxis == 1, considerBlankLines, noDegreeConversion);
  if (!reader.Open(gpsFile, dataFile)) return;
  reader.Run();
  reader.ReportMarkerCount();
  const TTraceColumns& c = reader.Columns();
  TTraceHeaderRewrite r;
  // The callback refers to the reader's own columns, so reader must live until RewriteTraceHeaders
  // returns.
  r.Change = [&c](std::int32_t i, TTraceHeaderRecord& h) { c.WriteInto(i, h, true); };
  r.InterpolateMarked = true;
  failed = !RewriteTraceHeaders(dataFile, r);
}
