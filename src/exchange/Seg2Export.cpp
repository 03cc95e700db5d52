/*
 * Turns the open profile into a SEG-2 file by supplying a header step and a trace step to
 * RunBinaryExport. ExportSeg2 first holds the trace count to the limit, because the header step
 * writes one pointer per trace from Header.TraceCount. Those pointers are computed before a trace
 * is written, so they hold only while the header strings and trace descriptors keep their fixed
 * sizes. Seg2Number provides that by giving numbers of a constant width.
 */
#include "exchange/Seg2Export.h"

#include "datafile/FileHeader.h"
#include "platform/Ansi.h"
#include "platform/Dialogs.h"

#include <cmath>
#include <cstdio>

namespace {

// Depth profiles are recognised by the vertical unit being the same as the distance unit; there is
// no separate flag.
bool IsDepthData() { return Header.TimeDimension == Header.DistanceDimension; }
bool Is16BitData() { return Header.DataFormatCode == 0 || Header.DataFormatCode == 2; }
int SampleWidth() { return Is16BitData() ? 2 : 4; }

bool PutBytes(platform::TBinaryFile& out, std::size_t count, unsigned char value = 0) {
  const std::string zeros(count, static_cast<char>(value));
  return out.WriteBytes(zeros.data(), static_cast<std::int64_t>(count));
}

// A string of length L takes L + 3 bytes: its 16-bit size, the text, a zero.
bool PutString(platform::TBinaryFile& out, const std::string& text) {
  return PutLe16(out, static_cast<std::int32_t>(text.size() + 3)) &&
         out.WriteBytes(text.data(), static_cast<std::int64_t>(text.size())) && PutBytes(out, 1);
}

std::string Location(double x, double y, double z) {
  return Seg2Number(x, 12) + " " + Seg2Number(y, 12) + " " + Seg2Number(z, 12);
}

class TSeg2Writer : public TBinaryExportWriter {
public:
  bool WriteHeader(platform::TBinaryFile& out) override {
    const std::int32_t n = Header.TraceCount;
    // The first trace starts after 32 fixed bytes, 4 per pointer and 72 of strings: 15 + 40 + 15
    // and two closing zero bytes. Changing a string below means changing the 104.
    const std::int64_t first = 4LL * n + 104;
    const std::int64_t step =
        kSeg2TraceDescriptorSize + static_cast<std::int64_t>(Header.SamplesPerTrace) * SampleWidth();
    bool ok = PutLe16(out, 0x3A55) && PutLe16(out, 1) && PutLe16(out, 4 * n) && PutLe16(out, n);
    const unsigned char terminators[] = {1, 0, 0, 1, 10, 13};
    ok = ok && out.WriteBytes(terminators, 6) && PutBytes(out, 18);
    for (std::int32_t j = 0; ok && j < n; ++j)
      ok = PutLe32(out, first + j * step);
    return ok && PutString(out, "UNITS METERS") &&
           PutString(out, "SPR_SHAFT_INTERVAL " + Seg2Number(Header.TraceIncrement, 12)) &&
           PutString(out, IsDepthData() ? "Y_AXIS DEPTH" : "Y_AXIS  TIME") && PutBytes(out, 2);
  }

  bool WriteTrace(platform::TBinaryFile& out, const TExportTrace& trace) override {
    const int ns = Header.SamplesPerTrace;
    const TTraceHeaderRecord& h = *trace.Header;
    char channel[16];
    // Five digits are part of the fixed descriptor size; a number above 99999 would lengthen the
    // string.
    std::snprintf(channel, sizeof channel, "%05d", trace.Number);
    // The fixed part takes 32 bytes and the strings 23 + 21 + 23 + 31 + 77 + 75, which with the
    // two closing zeros makes the 284 announced here.
    bool ok = PutLe16(out, 0x4422) && PutLe16(out, kSeg2TraceDescriptorSize) &&
              PutLe32(out, static_cast<std::int64_t>(ns) * SampleWidth()) && PutLe32(out, ns) &&
              PutBytes(out, 1, Is16BitData() ? 1 : 4) && PutBytes(out, 19) &&
              PutString(out, std::string("CHANNEL_NUMBER ") + channel) &&
              PutString(out, "DELAY " + Seg2Number(Seg2Seconds(h.TimeDelay), 6)) &&
              PutString(out, "DESCALING_FACTOR 1.0") &&
              PutString(out, "SAMPLE_INTERVAL " + Seg2Number(Seg2Seconds(Header.TimeIncrement), 6)) &&
              PutString(out, "RECEIVER_LOCATION " + Location(h.ReceiverX, h.ReceiverY, h.ReceiverZ)) &&
              PutString(out, "SOURCE_LOCATION " + Location(h.ShotX, h.ShotY, h.ShotZ)) && PutBytes(out, 2);
    return ok &&
           (Is16BitData() ? PutLe16s(out, trace.Words + 1, ns) : PutLeFloats(out, trace.Samples + 1, ns));
  }
};

} // namespace

std::string Seg2Number(double v, int digits) {
  if (!std::isfinite(v)) v = 0;
  const double largest = 9.99999999999e99;
  // This also turns a negative zero into a plain one, so that it gets the leading blank and no
  // sign.
  if (std::fabs(v) < 1e-99) v = 0;
  if (std::fabs(v) > largest) v = v < 0 ? -largest : largest;
  char text[40];
  std::snprintf(text, sizeof text, "%.*E", digits - 1, v);
  std::string s = text;
  // A value just below 1e100 may still round up into three exponent digits.
  if (s.size() > static_cast<std::size_t>(digits + 5 + (v < 0 ? 1 : 0))) {
    s = std::string(v < 0 ? "-" : "") + "9." + std::string(static_cast<std::size_t>(digits - 1), '9') +
        "E+99";
  }
  return v < 0 ? s : " " + s;
}

double Seg2Seconds(double value) {
  if (IsDepthData()) return value;
  const std::string& unit = Header.TimeDimension;
  if (unit == "ps") return value * 1e-12;
  if (unit == "ns" || unit == "NSEK" || unit == "NSEC") return value * 1e-9;
  if (unit == platform::kMicroSecondsText) return value * 1e-6;
  // Units not named above count as milliseconds.
  return value * 0.001;
}

bool ExportSeg2(const std::string& input, const std::string& output, const TExportHooks& hooks) {
  // The pointer table's size is a 16-bit field: 4 * 16383 = 65532 still fits, one more trace would
  // not.
  if (Header.TraceCount > kSeg2MaxTraces) {
    platform::ShowWarning(kSeg2TraceLimitMessage);
    Header.TraceCount = kSeg2MaxTraces;
  }
  TSeg2Writer writer;
  return RunBinaryExport(input, output, writer, 1.0f, hooks);
}
