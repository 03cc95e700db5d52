/*
 * Writes the current profile in one of eight radar file formats. ExportRadarFormat picks a writer
 * object by format name, settles the scaling factor and hands both to RunBinaryExport; the writer
 * supplies the file header, the trace records and, for the formats with a second file, its text.
 * Sizes, increments and comments come from the global Header and positions from ProfileRange, so
 * both must describe the exported profile whenever a writer is called. The sample arrays of a
 * trace count from 1.
 */
#include "exchange/RadarExport.h"

#include "base/NumericRoutines.h"
#include "datafile/FileHeader.h"
#include "datafile/ProfileRange.h"
#include "exchange/ImportReport.h"
#include "platform/Rounding.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>

namespace {

bool PutZeros(platform::TBinaryFile& out, std::size_t count) {
  const std::string zeros(count, '\0');
  return out.WriteBytes(zeros.data(), static_cast<std::int64_t>(count));
}

// The floor of 2 keeps room for the two leading samples that TRadanWriter replaces by marks, even
// when the profile has one sample or none.
std::int32_t ScanLength() { return std::max<std::int32_t>(2, NextPowerOfTwo(Header.SamplesPerTrace)); }

// Parts count from 1, so part 1 is HeaderCommentLines[0]. Longer lines are cut, shorter ones stay
// unpadded.
std::string CommentPart(int part) {
  const std::string& line = Header.HeaderCommentLines[static_cast<std::size_t>(part - 1)];
  return line.substr(0, 20);
}

// One 1024-byte header, then scans of equal length. bits_ is 16 or 32 and decides both the sample
// width and the marks put into samples 1 and 2.
class TRadanWriter : public TBinaryExportWriter {
public:
  explicit TRadanWriter(int bits) : bits_(bits) {}
  bool WriteHeader(platform::TBinaryFile& out) override {
    // The time range below is that of the padded scan, so range divided by scan length still gives
    // the true increment: 600 samples at 0.1 become 1024 samples and a range of 102.4.
    const std::int32_t l = ScanLength();
    const float perDistance = Header.TraceIncrement != 0 ? 1 / Header.TraceIncrement : 0;
    // The fields must add up to 1024 bytes: five 16-bit values and five floats make 30, 22 zeros
    // and one more 16-bit value reach 54, and zeros fill the rest. A new field has to replace
    // zeros, or the scans start at the wrong place.
    return PutLe16(out, 255) && PutLe16(out, 1024) && PutLe16(out, l) && PutLe16(out, bits_) &&
           PutLe16(out, 0) && PutLeFloat(out, 0) && PutLeFloat(out, perDistance) && PutLeFloat(out, 0) &&
           PutLeFloat(out, static_cast<float>(Header.StartTime)) &&
           PutLeFloat(out, static_cast<float>(l) * Header.TimeIncrement) && PutZeros(out, 22) &&
           PutLe16(out, 1) && PutZeros(out, 1024 - 54);
  }
  bool WriteTrace(platform::TBinaryFile& out, const TExportTrace& trace) override {
    const int ns = Header.SamplesPerTrace, l = ScanLength();
    const bool marked = trace.Header->Marker != 0;
    std::vector<unsigned char> scan(static_cast<std::size_t>(l) * (bits_ / 8), 0);
    for (int i = 1; i <= l; ++i) {
      unsigned char* p = scan.data() + static_cast<std::size_t>(i - 1) * (bits_ / 8);
      std::uint32_t u;
      if (bits_ == 16) {
        // Padding is 32768, the value RadanWord gives for a zero word; plain 0 would stand for the
        // lowest amplitude.
        u = i <= ns ? RadanWord(trace.Words[i]) : 32768u;
        // Samples 1 and 2 lose their data to marks: the first is a constant, the second tells a
        // marked trace (57600) from an unmarked one (28672).
        if (i == 1) u = 65535;
        if (i == 2) u = marked ? 57600 : 28672;
      } else {
        const double x = i <= ns ? trace.Samples[i] : 0;
        const double limit = 1024000000;
        // Larger values are held at the limit with their sign, which keeps the conversion within
        // 32 bits: 3e9 becomes 1024000000.
        std::int32_t v = std::fabs(x) > limit ? (x < 0 ? -1024000000 : 1024000000)
                                              : static_cast<std::int32_t>(platform::Round(x));
        // Here the marks are the trace number and 20000 or 0. They are set after the limiting and
        // so replace whatever the data gave.
        if (i == 1) v = trace.Number;
        if (i == 2) v = marked ? 20000 : 0;
        u = static_cast<std::uint32_t>(v);
      }
      for (int k = 0; k < bits_ / 8; ++k)
        p[k] = static_cast<unsigned char>(u >> (8 * k));
    }
    return out.WriteBytes(scan.data(), static_cast<std::int64_t>(scan.size()));
  }

private:
  int bits_;
};

// Writes bare 16-bit words, low byte first: word 3 fills bytes 4 and 5. Used by the PulseEKKO,
// MALA and NWF writers.
bool PutWords(platform::TBinaryFile& out, const TExportTrace& trace) {
  const int ns = Header.SamplesPerTrace;
  // A trace without samples has no words: nothing to hand to the file.
  if (ns <= 0) return true;
  std::vector<unsigned char> bytes(static_cast<std::size_t>(ns) * 2);
  for (int i = 1; i <= ns; ++i) {
    const auto u = static_cast<std::uint16_t>(trace.Words[i]);
    bytes[static_cast<std::size_t>(2 * (i - 1))] = static_cast<unsigned char>(u);
    bytes[static_cast<std::size_t>(2 * (i - 1) + 1)] = static_cast<unsigned char>(u >> 8);
  }
  return out.WriteBytes(bytes.data(), static_cast<std::int64_t>(bytes.size()));
}

// The data file has no file header: a trace is 25 floats and 28 characters of text, 128 bytes
// together, followed by its words. The describing text goes to hd_.
class TPulseEkkoWriter : public TBinaryExportWriter {
public:
  explicit TPulseEkkoWriter(std::string hd) : hd_(std::move(hd)) {}
  bool WriteHeader(platform::TBinaryFile&) override { return true; }
  bool WriteTrace(platform::TBinaryFile& out, const TExportTrace& trace) override {
    const TTraceHeaderRecord& h = *trace.Header;
    // Marker values above 100 refer to a comment text; lower ones leave the flag in v[25] at 0 and
    // the text blank.
    const bool comment = h.Marker > 100;
    float v[26] = {};
    v[1] = static_cast<float>(trace.Number);
    // Position along the profile: with start 2 and increment 0.5, trace 11 lies at 10 * 0.5 + 2 =
    // 7.
    v[2] = static_cast<float>((trace.Number - 1) * static_cast<double>(Header.TraceIncrement) +
                              ProfileRange.ProfileStart);
    v[3] = static_cast<float>(Header.SamplesPerTrace);
    v[4] = static_cast<float>(h.ReceiverZ);
    v[6] = 2;
    v[7] = Header.TimeRange;
    v[8] = 1;
    v[15] = static_cast<float>(h.ReceiverX);
    v[16] = static_cast<float>(h.ReceiverY);
    v[17] = static_cast<float>(h.ReceiverZ);
    v[18] = static_cast<float>(h.ShotX);
    v[19] = static_cast<float>(h.ShotY);
    v[20] = static_cast<float>(h.ShotZ);
    v[25] = comment ? 1 : 0;
    bool ok = true;
    for (int k = 1; ok && k <= 25; ++k)
      ok = PutLeFloat(out, v[k]);
    std::string text;
    if (comment) ReadCommentMarkerText(text, h.Marker);
    // Zero bytes become blanks, then the text is padded or cut to 28 characters so that the trace
    // header keeps its fixed length.
    std::replace(text.begin(), text.end(), '\0', ' ');
    text.resize(28, ' ');
    return ok && out.WriteBytes(text.data(), 28) && PutWords(out, trace);
  }
  std::vector<std::pair<std::string, std::string>> SideFiles() const override {
    return {{hd_, PulseEkkoHeaderText()}};
  }

private:
  std::string hd_;
};

// Both variants write the same bare words to the data file; the difference lies in the text for
// rad_.
class TMalaWriter : public TBinaryExportWriter {
public:
  TMalaWriter(std::string rad, bool borehole) : rad_(std::move(rad)), borehole_(borehole) {}
  bool WriteHeader(platform::TBinaryFile&) override { return true; }
  bool WriteTrace(platform::TBinaryFile& out, const TExportTrace& trace) override {
    return PutWords(out, trace);
  }
  std::vector<std::pair<std::string, std::string>> SideFiles() const override {
    return {{rad_, borehole_ ? RamacBoreholeHeaderText() : MalaRd3HeaderText()}};
  }

private:
  std::string rad_;
  bool borehole_;
};

class TNwfWriter : public TBinaryExportWriter {
public:
  bool WriteHeader(platform::TBinaryFile& out) override {
    // Samples per 1000 time units: an increment of 0.5 gives 2000. An increment of 0 gives 0
    // instead of a division by zero.
    const std::int32_t rate =
        Header.TimeIncrement != 0 ? platform::Round32(1000.0L / Header.TimeIncrement) : 0;
    return PutLe32(out, Header.TraceCount) && PutLe32(out, Header.SamplesPerTrace) && PutLe32(out, rate) &&
           PutLe32(out, platform::Round32(Header.StartTime));
  }
  bool WriteTrace(platform::TBinaryFile& out, const TExportTrace& trace) override {
    return PutWords(out, trace);
  }
};

class TGeotelWriter : public TBinaryExportWriter {
public:
  bool WriteHeader(platform::TBinaryFile& out) override { return PutZeros(out, 512); }
  bool WriteTrace(platform::TBinaryFile& out, const TExportTrace& trace) override {
    if (Header.SamplesPerTrace <= 0) return true;
    std::vector<unsigned char> bytes(static_cast<std::size_t>(Header.SamplesPerTrace));
    for (std::size_t i = 0; i < bytes.size(); ++i)
      bytes[i] = GeotelByte(trace.Words[i + 1]);
    return out.WriteBytes(bytes.data(), static_cast<std::int64_t>(bytes.size()));
  }
};

// Bare floats with no sample count in the file; a program reading it must get the count elsewhere.
class TFree32Writer : public TBinaryExportWriter {
public:
  bool WriteHeader(platform::TBinaryFile&) override { return true; }
  bool WriteTrace(platform::TBinaryFile& out, const TExportTrace& trace) override {
    return PutLeFloats(out, trace.Samples + 1, Header.SamplesPerTrace);
  }
};

const std::string kCrLf = "\r\n";

} // namespace

std::uint16_t RadanWord(std::int16_t word) { return static_cast<std::uint16_t>((word + 32768) % 65536); }

// A word of 800 gives 50 + 128 = 178. From 2048 upwards the result stays at 255, from -2048
// downwards at 0, and words from -15 to 15 all give 128.
std::uint8_t GeotelByte(std::int16_t word) {
  return static_cast<std::uint8_t>(std::clamp(word / 16 + 128, 0, 255));
}

std::string PulseEkkoHeaderText() {
  const int n = Header.TraceCount;
  const double start = ProfileRange.ProfileStart;
  const double ti = Header.TimeIncrement;
  // The sample at which time zero lies: a start time of -10 with increment 0.5 gives 20. A start
  // time of 0 or later gives 0.
  const std::int64_t zero = ti > 0 && Header.StartTime < 0 ? platform::Round(-Header.StartTime / ti) : 0;
  const std::string lines[] = {
      "1",
      CommentPart(1),
      CommentPart(2),
      "NUMBER OF TRACES   = " + IntegerText(n, 5),
      "NUMBER OF PTS/TRC  = " + IntegerText(Header.SamplesPerTrace, 4),
      "TIMEZERO AT POINT  = " + IntegerText(zero, 4),
      "TOTAL TIME WINDOW  = " + FixedNumberText(Header.TimeRange, 10, 4),
      "STARTING POSITION  = " + FixedNumberText(start, 10, 4),
      "FINAL POSITION     = " +
          FixedNumberText((n - 1) * static_cast<double>(Header.TraceIncrement) + start, 10, 4),
      "STEP SIZE USED     = " + FixedNumberText(Header.TraceIncrement, 10, 4),
      "POSITION UNITS     = " + Header.DistanceDimension,
      "NOMINAL FREQUENCY  = " + FixedNumberText(Header.NominalFrequency, 10, 4),
      "ANTENNA SEPARATION = " + FixedNumberText(Header.SRDistance, 10, 4),
      "PULSER VOLTAGE (V) = 0",
      "NUMBER OF STACKS   = 1",
      Header.DataType == 1 ? "SURVEY MODE        = CMP/WARR " : "SURVEY MODE        = Reflection "};
  // Lines end in CR CR LF here, one CR more than in the two MALA texts.
  std::string text;
  for (const std::string& l : lines)
    text += l + "\r" + kCrLf;
  return text;
}

// The time window is sample count times increment, not Header.TimeRange, and the frequency is 1000
// / increment, or 0 without an increment.
std::string MalaRd3HeaderText() {
  const double start = ProfileRange.ProfileStart, end = ProfileRange.ProfileEnd;
  const double ti = Header.TimeIncrement;
  const std::string lines[] = {"SAMPLES:" + IntegerText(Header.SamplesPerTrace, 4),
                               "FREQUENCY:" + FixedNumberText(ti != 0 ? 1000 / ti : 0, 10, 3),
                               "FREQUENCY STEPS: 1",
                               "SIGNAL POSITION: 0",
                               "RAW SIGNAL POSITION: 0",
                               "DISTANCE FLAG: 1",
                               "TIME FLAG: 0",
                               "PROGRAM FLAG: 0",
                               "EXTERNAL FLAG: 0",
                               "TIME INTERVAL: 0",
                               "DISTANCE INTERVAL:" + FixedNumberText(Header.TraceIncrement, 10, 4),
                               "OPERATOR:",
                               "CUSTOMER:",
                               "SITE:",
                               "ANTENNAS:" + FixedNumberText(Header.NominalFrequency, 6, 0),
                               "ANTENNA ORIENTATION:",
                               "ANTENNA SEPARATION:" + FixedNumberText(Header.SRDistance, 10, 4),
                               "COMMENT:" + CommentPart(1),
                               "TIMEWINDOW:" + FixedNumberText(Header.SamplesPerTrace * ti, 10, 4),
                               "STACKS: 1",
                               "STACK EXPONENT: 1",
                               "STACKING TIME: 0",
                               "LAST TRACE:" + IntegerText(Header.TraceCount, 8),
                               "STOP POSITION:" + FixedNumberText(end, 10, 4),
                               "SYSTEM CALIBRATION: 0",
                               "START POSITION:" + FixedNumberText(start, 10, 4)};
  std::string text;
  for (const std::string& l : lines)
    text += l + kCrLf;
  return text;
}

std::string RamacBoreholeHeaderText() {
  const double ti = Header.TimeIncrement;
  std::vector<std::string> lines = {FixedNumberText(ti != 0 ? 1000 / ti : 0, 10, 3) + ",Sampling frequency",
                                    "0.0 ,Signal position",
                                    "5 ,String pointer of S$",
                                    "32 ,Number of stacks",
                                    "0 ,String porinter of U$",
                                    std::to_string(Header.SamplesPerTrace) + " ,Number of samples",
                                    "1.00000 , linear coeff.:",
                                    "0.00000 , exp coeff.   :",
                                    FixedNumberText(Header.StartTime, 10, 4) + " ,start time   :",
                                    "2 ,Sensitivity pointer",
                                    std::to_string(Header.TraceCount) + " ,Measure no",
                                    "748 ,Sector no",
                                    "0 ,-3000 , 3000 ,PIC no and plot"};
  for (const char* level : {"-2500", "-1000", "-500", "-250", "-100", "-50", "-25", " 0", " 25", " 50",
                            " 100", " 250", " 500", " 1000", " 2500"})
    lines.push_back(std::string(level) + " , Level");
  lines.push_back(" 0 , Offset level");
  std::string text;
  for (const std::string& l : lines)
    text += l + kCrLf;
  return text;
}

// These are the eight names ExportRadarFormat selects by; a name added in one place is needed in
// the other. The comparison is exact, including case and blanks.
bool IsRadarExportFormat(const std::string& f) {
  return f == "RADAN 16Bit" || f == "RADAN 32Bit" || f == "PULSEEKKO" || f == "MALA RD3" ||
         f == "RAMAC-BOREHOLE" || f == "NWF" || f == "GEOTEL" || f == "FREE 32BIT";
}

// NWF and GEOTEL also write from the 16-bit words but are not listed, so they are exported with a
// factor of 1.
bool RadarFormatScalesData(const std::string& f) {
  return f == "RADAN 16Bit" || f == "PULSEEKKO" || f == "MALA RD3" || f == "RAMAC-BOREHOLE";
}

// An unknown name returns false before RunBinaryExport is called; otherwise its result is passed
// on. Formats without a side text ignore secondFile.
bool ExportRadarFormat(const std::string& f, const std::string& input, const std::string& output,
                       const std::string& secondFile, float dataScaling, const TExportHooks& hooks) {
  std::unique_ptr<TBinaryExportWriter> writer;
  if (f == "RADAN 16Bit" || f == "RADAN 32Bit")
    writer = std::make_unique<TRadanWriter>(f == "RADAN 16Bit" ? 16 : 32);
  else if (f == "PULSEEKKO")
    writer = std::make_unique<TPulseEkkoWriter>(secondFile);
  else if (f == "MALA RD3" || f == "RAMAC-BOREHOLE")
    writer = std::make_unique<TMalaWriter>(secondFile, f == "RAMAC-BOREHOLE");
  else if (f == "NWF")
    writer = std::make_unique<TNwfWriter>();
  else if (f == "GEOTEL")
    writer = std::make_unique<TGeotelWriter>();
  else if (f == "FREE 32BIT")
    writer = std::make_unique<TFree32Writer>();
  else
    return false;
  // A scaling of 0 or less counts as not set and becomes 1, so it cannot blank or invert the data.
  const float scaling = RadarFormatScalesData(f) && dataScaling > 0 ? dataScaling : 1.0f;
  return RunBinaryExport(input, output, *writer, scaling, hooks);
}
