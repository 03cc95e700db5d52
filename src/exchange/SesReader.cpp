/*
 * Imports SES records as single traces, turning a two-channel record into two successive traces.
 * The header step checks that one whole record is present, sets the times and channel count from
 * it, then rewinds so that the trace step reads the same record again. The trace step decodes the
 * first channel into the shared trace buffer and parks the second in SesPending, which the next
 * call hands out without touching the file. The header step has to run first, because it clears
 * SesPending and stores the channel count that later records must match.
 */
#include "exchange/SesReader.h"

#include "datafile/FileHeader.h"
#include "datafile/TraceRecord.h"
#include "exchange/ImportConversion.h"
#include "exchange/ImportTextRoutines.h"
#include "platform/Dialogs.h"

#include <algorithm>
#include <array>
#include <vector>

namespace {

// Byte offsets within the record header: X fills bytes 92 to 103, Y bytes 104 to 115, and the
// channel byte follows at 116.
constexpr std::size_t kTextFieldX = 92;
constexpr std::size_t kTextFieldY = 104;
constexpr std::size_t kTextFieldLength = 12;

// Channel 2 of the record read last, written on the next call.
struct TSesPending {
  // Channels is not part of the waiting trace: it holds the first record's channel count for the
  // whole run.
  bool Waiting = false;
  std::array<float, kSesSamples> Samples{};
  double X = 0, Y = 0;
  std::int32_t Channels = 1;
};
TSesPending SesPending;

std::int32_t I32(const unsigned char* p) {
  // Assembled byte by byte as little-endian, so the unaligned offsets 125 and 129 work; widening
  // first keeps the shift by 24 out of the sign bit of int.
  return static_cast<std::int32_t>(std::uint32_t{p[0]} | std::uint32_t{p[1]} << 8 |
                                   std::uint32_t{p[2]} << 16 | std::uint32_t{p[3]} << 24);
}
std::uint16_t U16(const unsigned char* p) { return static_cast<std::uint16_t>(p[0] | p[1] << 8); }

// A text field with its zero bytes dropped, as a decimal number (0 when
// it is none).
double TextFieldNumber(const unsigned char* p) {
  std::string text;
  for (std::size_t i = 0; i < kTextFieldLength; ++i)
    if (p[i] != 0) text.push_back(static_cast<char>(p[i]));
  const std::size_t first = text.find_first_not_of(" \t");
  if (first == std::string::npos) return 0;
  text = text.substr(first, text.find_last_not_of(" \t") - first + 1);
  double value = 0;
  return ParseHeaderReal(text, value) ? value : 0;
}

void SetCoordinates(double x, double y) {
  TTraceHeaderRecord& th = TraceIo.TraceHeader();
  // Shot and receiver share one position, so the trace has no offset.
  th.ReceiverX = th.ShotX = x;
  th.ReceiverY = th.ShotY = y;
}

// One channel block: 2 bytes skipped, 480 words halved.
void DecodeChannel(const unsigned char* block, float* out) {
  for (std::int32_t i = 0; i < kSesSamples; ++i)
    out[i] = static_cast<float>(U16(block + 2 + 2 * i) >> 1);
}

TImportTraceResult ReadSesRecord() {
  TConversionRun& run = ConversionRun;
  platform::TBinaryFile& file = run.InputFile;
  // Clears the whole buffer, so nothing of an earlier trace remains beyond the samples written
  // here.
  std::fill(TraceIo.TraceSamples.begin(), TraceIo.TraceSamples.end(), 0.0f);
  // Served before the file position is looked at, since after the last record the file is at its
  // end while its second channel is still due.
  if (SesPending.Waiting) {
    SesPending.Waiting = false;
    std::copy(SesPending.Samples.begin(), SesPending.Samples.end(), TraceIo.TraceSamples.begin() + 1);
    SetCoordinates(SesPending.X, SesPending.Y);
    return TImportTraceResult::Read;
  }
  const std::int64_t left = file.SizeBytes() - file.PositionBytes();
  if (left <= 0) return TImportTraceResult::End;
  unsigned char head[kSesRecordHeaderBytes];
  if (left < kSesRecordHeaderBytes || file.ReadBytes(head, kSesRecordHeaderBytes) != kSesRecordHeaderBytes) {
    // Moving to the end makes AtEnd true, so a broken tail is not tried again.
    file.SeekBytes(file.SizeBytes());
    return TImportTraceResult::Truncated;
  }
  const TSesRecordHeader record = DecodeSesRecordHeader(head);
  // The outputs were laid out for the first record's channels: a record of
  // another layout cannot be placed and ends the line.
  if (record.Channels != SesPending.Channels) {
    file.SeekBytes(file.SizeBytes());
    return TImportTraceResult::Truncated;
  }
  const std::int64_t blocks = SesRecordBytes(record.Channels) - kSesRecordHeaderBytes;
  run.RawTrace.resize(static_cast<std::size_t>(blocks));
  if (file.ReadBytes(run.RawTrace.data(), blocks) != blocks) {
    file.SeekBytes(file.SizeBytes());
    return TImportTraceResult::Truncated;
  }
  ApplySesTimes(record);
  DecodeChannel(run.RawTrace.data(), TraceIo.TraceSamples.data() + 1);
  SetCoordinates(record.X, record.Y);
  if (record.Channels == 2) {
    // The second block starts after the first one's 2 skipped bytes and its samples.
    DecodeChannel(run.RawTrace.data() + 2 + 2 * kSesSamples, SesPending.Samples.data());
    SesPending.X = record.X;
    SesPending.Y = record.Y;
    SesPending.Waiting = true;
  }
  return TImportTraceResult::Read;
}

} // namespace

std::int64_t SesRecordBytes(std::int32_t channels) {
  return kSesRecordHeaderBytes + std::int64_t{channels} * (2 + 2 * kSesSamples);
}

TSesRecordHeader DecodeSesRecordHeader(const unsigned char* bytes) {
  TSesRecordHeader r;
  r.X = TextFieldNumber(bytes + kTextFieldX);
  r.Y = TextFieldNumber(bytes + kTextFieldY);
  // Any value other than 2 counts as one channel, so the record size stays bounded.
  r.Channels = bytes[116] == 2 ? 2 : 1;
  r.Delay = I32(bytes + 125);
  r.Window = I32(bytes + 129);
  r.Divisor = U16(bytes + 238);
  return r;
}

void ApplySesTimes(const TSesRecordHeader& record) {
  // A zero divisor becomes 2, which cancels the factor 2 below. With Window 48 and Divisor 10 the
  // range is 9600, and 480 samples give an increment of 20.
  const double d = record.Divisor == 0 ? 2.0 : record.Divisor;
  Header.SamplesPerTrace = kSesSamples;
  Header.StartTime = record.Delay * 1000.0 / d * 2;
  Header.TimeRange = static_cast<float>(record.Window * 1000.0 / d * 2);
  Header.TimeIncrement = Header.TimeRange / kSesSamples;
}

void ReadSesHeaders(const std::string& inputFileName, bool& failed) {
  failed = false;
  TConversionRun& run = ConversionRun;
  platform::TBinaryFile& file = run.InputFile;
  // Drops a second channel left waiting by an earlier run, which would otherwise come out as the
  // first trace.
  SesPending = TSesPending{};
  unsigned char head[kSesRecordHeaderBytes];
  file.SeekBytes(kSesFileHeaderBytes);
  const bool headerRead = file.SizeBytes() >= kSesFileHeaderBytes + kSesRecordHeaderBytes &&
                          file.ReadBytes(head, kSesRecordHeaderBytes) == kSesRecordHeaderBytes;
  const TSesRecordHeader record = headerRead ? DecodeSesRecordHeader(head) : TSesRecordHeader{};
  if (!headerRead || file.SizeBytes() < kSesFileHeaderBytes + SesRecordBytes(record.Channels)) {
    platform::ShowError("no complete trace in " + inputFileName);
    failed = true;
    return;
  }
  ApplySesTimes(record);
  run.ChannelCount = SesPending.Channels = record.Channels;
  run.SampleCount = kSesSamples;
  file.SeekBytes(kSesFileHeaderBytes);
}

void RegisterSesImportReader() {
  TImportFormatReader reader;
  reader.ReadHeader = ReadSesHeaders;
  reader.ReadTrace = ReadSesRecord;
  reader.AtEnd = [] {
    platform::TBinaryFile& file = ConversionRun.InputFile;
    // A waiting second channel keeps the import going even when the file is used up.
    return !SesPending.Waiting && (!file.IsOpen() || file.PositionBytes() >= file.SizeBytes());
  };
  RegisterImportFormatReader(36, std::move(reader));
}
