/*
 * Converts one trace at a time between the float samples used in memory and the four record
 * layouts on disk, with Header.DataFormatCode choosing the layout and Header.SamplesPerTrace its
 * length, so both must be set before a call. Reading fetches a whole record into the shared buffer
 * of its format, and only then passes the header on to TraceIo.TraceHeader() and the samples to
 * the caller. Writing goes the other way: a Prepare function fills a shared buffer, then
 * WritePreparedRecord tests the disk space and writes. Because these steps share TraceIo, reads
 * and writes must not overlap; BuildTraceRecord only reads the shared buffers.
 */
#include "datafile/TraceRecord.h"

#include "datafile/File64.h"
#include "datafile/FileHeader.h"
#include "datafile/HeldTraceRecords.h"
#include "model/Settings.h"
#include "platform/Dialogs.h"
#include "platform/DiskSpace.h"
#include "platform/Paths.h"
#include "platform/Rounding.h"

#include <cctype>
#include <cmath>
#include <cstddef>
#include <cstring>
#include <limits>

namespace {

// The buffers hold several hundred kilobytes each: they live on the heap,
// created once for the whole run.
TTraceIoGlobals& CreateTraceIoGlobals() {
  // The instance is never deleted, so it stays valid even while static objects are being destroyed
  // at program end.
  static TTraceIoGlobals* instance = new TTraceIoGlobals();
  return *instance;
}

// Spare is the last field, so its offset is the size of everything before it: 154 - 24 = 130
// bytes.
constexpr std::size_t kHeaderFieldsWithoutSpare = offsetof(TTraceHeaderRecord, Spare);
constexpr std::int16_t kSample16Limit = 32760;

// The result is an upper index, not an element count: samples run from 1 to the returned value,
// and 0 makes the sample loops do nothing.
int ClampSampleCount(int sampleCount) {
  if (sampleCount < 0) return 0;
  return sampleCount > kMaxSamples ? kMaxSamples : sampleCount;
}

// The record length is usable only when it fits the static buffers, which
// are sized for 65000 samples; a header with more (or negative) samples
// cannot be read or written trace by trace.
bool SamplesPerTraceFitsBuffers() {
  return Header.SamplesPerTrace >= 0 && Header.SamplesPerTrace <= kMaxSamples;
}

// The smallest float not below 1e-30: a float is below 1e-30 exactly when
// it is below this, so the test needs no widening.
float SmallestFloatNotBelow(double limit) {
  float f = static_cast<float>(limit);
  // The conversion to float may round down to a value below the limit; one step up then gives the
  // first float that is not below it.
  if (static_cast<double>(f) < limit) f = std::nextafter(f, std::numeric_limits<float>::infinity());
  return f;
}
const float kTinyFloatSample = SmallestFloatNotBelow(1e-30);

// Tiny and undefined values of a float record read as silence (a NaN
// compares false). Without branches, so that a record's samples are
// cleaned several at a time.
float CleanFloatSample(float x) { return std::fabs(x) >= kTinyFloatSample ? x : 0.0f; }

// The legacy header has no Gain, TimeCollect, FieldTraceNumber, ScanDirection or Spare, so these
// fields of the target keep the values they had before the call.
void WidenLegacyHeader(const TLegacyTraceHeaderRecord& from, TTraceHeaderRecord& to) {
  to.TraceNumber = from.TraceNumber;
  to.SampleCount = from.SampleCount;
  to.FieldRecordNumber = from.FieldRecordNumber;
  to.EnsembleNumber = from.EnsembleNumber;
  for (int i = 0; i < 3; ++i)
    to.CmpSortNumbers[i] = from.CmpSortNumbers[i];
  to.Marker = from.Marker;
  to.TimeOfDayCentiseconds = from.TimeOfDayCentiseconds;
  to.TimeDelay = from.TimeDelay;
  to.ShotZ = from.ShotZ;
  to.Distance = from.Distance;
  to.ShotX = from.ShotX;
  to.ShotY = from.ShotY;
  to.ReceiverX = from.ReceiverX;
  to.ReceiverY = from.ReceiverY;
  to.CmpX = from.CmpX;
  to.CmpY = from.CmpY;
  to.ReceiverZ = from.ReceiverZ;
}

// The integer fields shrink to 16 bits and wrap modulo 65536: trace number 70000 is stored as
// 4464. Coordinates and the distance drop from double to float precision. Fields without a legacy
// counterpart, such as Gain, are not stored.
void NarrowToLegacyHeader(const TTraceHeaderRecord& from, TLegacyTraceHeaderRecord& to) {
  to.TraceNumber = static_cast<std::uint16_t>(from.TraceNumber);
  to.SampleCount = static_cast<std::uint16_t>(from.SampleCount);
  to.FieldRecordNumber = static_cast<std::uint16_t>(from.FieldRecordNumber);
  to.EnsembleNumber = static_cast<std::uint16_t>(from.EnsembleNumber);
  for (int i = 0; i < 3; ++i)
    to.CmpSortNumbers[i] = static_cast<std::uint16_t>(from.CmpSortNumbers[i]);
  to.Marker = from.Marker;
  to.TimeOfDayCentiseconds = from.TimeOfDayCentiseconds;
  to.TimeDelay = from.TimeDelay;
  to.ShotZ = static_cast<float>(from.ShotZ);
  to.Distance = static_cast<float>(from.Distance);
  to.ShotX = static_cast<float>(from.ShotX);
  to.ShotY = static_cast<float>(from.ShotY);
  to.ReceiverX = static_cast<float>(from.ReceiverX);
  to.ReceiverY = static_cast<float>(from.ReceiverY);
  to.CmpX = static_cast<float>(from.CmpX);
  to.CmpY = static_cast<float>(from.CmpY);
  to.ReceiverZ = static_cast<float>(from.ReceiverZ);
}

// Reads one whole record into buffer; false when the file ended (or failed)
// before the record was complete. Errors are cleared: a profile loop tests
// TraceReadShort instead.
bool ReadWholeRecord(platform::TBinaryFile& file, void* buffer, std::size_t bufferSize) {
  const int length = TraceRecordLength();
  bool whole = false;
  // The sample count is tested first because a negative length would turn into a huge size in the
  // cast. When either test fails nothing is read and the file position does not move.
  if (SamplesPerTraceFitsBuffers() && static_cast<std::size_t>(length) <= bufferSize)
    whole = file.ReadBytes(buffer, length) == length;
  file.IOResult();
  return whole;
}

// The same for a record held in memory: false (with what there is copied)
// when fewer than a whole record's bytes are available.
bool CopyWholeRecord(const unsigned char* record, std::size_t available, void* buffer, std::size_t bufferSize) {
  const int length = TraceRecordLength();
  if (!SamplesPerTraceFitsBuffers() || static_cast<std::size_t>(length) > bufferSize) return false;
  // Copies no more than is available, so the source is not read past its end; the result still
  // reports a cut record as not whole.
  std::memcpy(buffer, record, std::min(available, static_cast<std::size_t>(length)));
  return available >= static_cast<std::size_t>(length);
}

// On a short record it returns before the header or the caller's samples are touched, so both
// still describe the previous trace; the caller must test TraceReadShort before using them. The
// other three readers keep the same rule.
template <class TRead> void ReadCode3(const TRead& readWhole, float* samples, int count) {
  auto& rec = TraceIo.TraceRecordBufferFloat;
  if (!readWhole(&rec, sizeof(rec))) {
    TraceIo.TraceReadShort = true;
    return;
  }
  // The spare bytes are left out, so TraceHeader() keeps its old ones. The 16-bit sample area of
  // TraceHeaderRecord is not filled for float records either.
  std::memcpy(&TraceIo.TraceHeader(), &rec.Header, kHeaderFieldsWithoutSpare);
  for (int i = 1; i <= count; ++i)
    samples[i] = CleanFloatSample(rec.Samples[i]);
}

template <class TRead> void ReadCode2(const TRead& readWhole, float* samples, int count) {
  auto& rec = TraceIo.TraceRecordBuffer16;
  if (!readWhole(&rec, sizeof(rec))) {
    TraceIo.TraceReadShort = true;
    return;
  }
  // Header, spare bytes and 16-bit samples follow each other in the same layout on both sides, so
  // one copy of the record length moves them all. That makes TraceHeaderRecord a full record that
  // can be handed to WriteTraceRecord again.
  std::memcpy(&TraceIo.TraceHeaderRecord, &rec, TraceRecordLength());
  const std::int16_t* stored = TraceIo.TraceSamples16();
  for (int i = 1; i <= count; ++i)
    samples[i] = stored[i];
}

template <class TRead> void ReadCode1(const TRead& readWhole, float* samples, int count) {
  auto& rec = TraceIo.LegacyTraceRecordBufferFloat;
  if (!readWhole(&rec, sizeof(rec))) {
    TraceIo.TraceReadShort = true;
    return;
  }
  WidenLegacyHeader(rec.Header, TraceIo.TraceHeader());
  for (int i = 1; i <= count; ++i)
    samples[i] = CleanFloatSample(rec.Samples[i]);
}

template <class TRead> void ReadCode0(const TRead& readWhole, float* samples, int count) {
  auto& rec = TraceIo.LegacyTraceRecordBuffer16;
  if (!readWhole(&rec, sizeof(rec))) {
    TraceIo.TraceReadShort = true;
    return;
  }
  WidenLegacyHeader(rec.Header, TraceIo.TraceHeader());
  // Copies the whole area, including element 0 and elements past the record's end, whatever count
  // is; those past the end are left over from earlier reads or writes through this buffer.
  std::memcpy(TraceIo.TraceSamples16(), &rec.Samples, sizeof(rec.Samples));
  for (int i = 1; i <= count; ++i)
    samples[i] = rec.Samples[i];
}

// ReadTraceRecord by whatever readWhole reads the record from.
template <class TRead> void ReadRecordFrom(const TRead& readWhole, float* samples, int sampleCount) {
  TraceIo.TraceReadShort = false;
  // The caller's array needs count + 1 elements, since element 0 is skipped. A count above
  // Header.SamplesPerTrace also delivers buffer elements that this record did not fill.
  const int count = ClampSampleCount(sampleCount);
  switch (Header.DataFormatCode) {
  case 3:
    ReadCode3(readWhole, samples, count);
    break;
  case 2:
    ReadCode2(readWhole, samples, count);
    break;
  case 1:
    ReadCode1(readWhole, samples, count);
    break;
  // Code 0 and any unlisted code take the legacy 16-bit layout. TraceRecordLength, PrepareRecord
  // and BuildTraceRecord have the same default, and the four must agree or length and layout would
  // no longer match.
  default:
    ReadCode0(readWhole, samples, count);
    break;
  }
}

// The 16-bit formats keep a margin below the int16 limit; a sample that is
// not a number has no amplitude and is stored as 0.
std::int16_t ToSample16(float x) {
  // Has to come first: a NaN fails the limit test below and would reach the rounding.
  if (std::isnan(x)) return 0;
  // Clips before rounding, so the cast cannot overflow: 40000 becomes 32760 and -40000 becomes
  // -32760. Infinities are clipped the same way.
  if (std::fabs(x) > kSample16Limit) return x < 0 ? -kSample16Limit : kSample16Limit;
  return static_cast<std::int16_t>(platform::Round(x));
}

const void* PrepareCode2(const float* samples, const TTraceRecord16& header, int count) {
  auto& rec = TraceIo.TraceRecordBuffer16;
  // The caller may pass the shared buffer itself as header, and memcpy must not be given
  // overlapping memory. Otherwise the whole record is copied, so element 0 and samples past count
  // come from the caller's record.
  if (&rec != &header) std::memcpy(&rec, &header, TraceRecordLength());
  for (int i = 1; i <= count; ++i)
    rec.Samples[i] = ToSample16(samples[i]);
  return &rec;
}

const void* PrepareCode3(const float* samples, const TTraceRecord16& header, int count) {
  auto& rec = TraceIo.TraceRecordBufferFloat;
  // Spare and element 0 of the buffer are not set here, so the record carries whatever the last
  // use of the buffer left in them. BuildTraceRecord copies the same bytes to get an identical
  // record.
  std::memcpy(&rec.Header, &header.Header, kHeaderFieldsWithoutSpare);
  for (int i = 1; i <= count; ++i)
    rec.Samples[i] = samples[i];
  return &rec;
}

const void* PrepareCode1(const float* samples, const TTraceRecord16& header, int count) {
  auto& rec = TraceIo.LegacyTraceRecordBufferFloat;
  NarrowToLegacyHeader(header.Header, rec.Header);
  for (int i = 1; i <= count; ++i)
    rec.Samples[i] = samples[i];
  return &rec;
}

const void* PrepareCode0(const float* samples, const TTraceRecord16& header, int count) {
  auto& rec = TraceIo.LegacyTraceRecordBuffer16;
  NarrowToLegacyHeader(header.Header, rec.Header);
  for (int i = 1; i <= count; ++i)
    rec.Samples[i] = ToSample16(samples[i]);
  return &rec;
}

const void* PrepareRecord(const float* samples, const TTraceRecord16& header, int count) {
  switch (Header.DataFormatCode) {
  case 3:
    return PrepareCode3(samples, header, count);
  case 2:
    return PrepareCode2(samples, header, count);
  case 1:
    return PrepareCode1(samples, header, count);
  default:
    return PrepareCode0(samples, header, count);
  }
}

// The folder that holds fileName, named in the disk-space message.
std::string FolderOf(const std::string& fileName) {
  std::string folder = platform::ExtractFileDir(platform::CanonicalPath(fileName));
  return folder.empty() ? fileName : folder;
}

// True when the filesystem of fileName has room for recordLength more bytes
// (or the test is switched off); shows the message otherwise.
bool EnoughSpaceFor(const std::string& fileName, int recordLength) {
  if (!Settings.CheckDiskSpace || fileName.empty()) return true;
  // Takes the drive letter as a number, so a name starting with c or C gives 67 - 64 = 3. The cast
  // to unsigned char is needed because toupper is undefined for negative values.
  Header.ProjectDriveNumber = static_cast<std::uint8_t>(
      static_cast<unsigned char>(std::toupper(static_cast<unsigned char>(fileName[0]))) - 64);
  auto free = platform::FreeSpaceBytes(fileName);
  // A negative length counts as 0; cast directly it would become an enormous need and refuse every
  // write.
  std::uint64_t needed = recordLength > 0 ? static_cast<std::uint64_t>(recordLength) : 0;
  // The free space must exceed the need, so an exact fit is refused. When the free space cannot be
  // determined the write is refused too.
  if (free && *free > needed) return true;
  platform::ShowError("not enough space on disk " + FolderOf(fileName) + " available - please check");
  return false;
}

void ReportWriteError(int ioResult) {
  platform::ShowErrorOk(ioResult == platform::TBinaryFile::kDiskFull ? "disk full"
                                                                     : "error during writing data");
}

// Only ever sets failed to true, so callers clear it first. recordLength serves the space test
// alone; the number of bytes written comes from TraceRecordLength().
void WritePreparedRecord(platform::TBinaryFile& file, const void* record, const std::string& fileName,
                         int recordLength, bool& failed) {
  if (!EnoughSpaceFor(fileName, recordLength)) {
    failed = true;
    file.MarkWriteFailed(platform::TBinaryFile::kDiskFull);
    return;
  }
  if (!file.WriteBytes(record, TraceRecordLength())) {
    failed = true;
    ReportWriteError(file.IOResult());
  }
}

// Samples 1..count as 16-bit values into the sample area of a record
// (element 0 left as it is).
void StoreSamples16(const float* samples, int count, unsigned char* area) {
  for (int i = 1; i <= count; ++i) {
    const std::int16_t v = ToSample16(samples[i]);
    // The area starts at element 0, so sample i lies 2 * i bytes in. The target is a plain byte
    // buffer that may be unaligned, hence memcpy instead of an int16 store.
    std::memcpy(area + sizeof v * static_cast<std::size_t>(i), &v, sizeof v);
  }
}

} // namespace

TTraceIoGlobals& TraceIo = CreateTraceIoGlobals();

// Clears the buffers in place, so references to them stay valid. Assigning a fresh TTraceIoGlobals
// would need a temporary of more than a megabyte, which could overrun the stack.
void ResetTraceIoGlobals() {
  TTraceIoGlobals& io = CreateTraceIoGlobals();
  std::memset(&io.TraceHeaderRecord, 0, sizeof(io.TraceHeaderRecord));
  io.TraceSamples.fill(0.0f);
  std::memset(&io.TraceRecordBufferFloat, 0, sizeof(io.TraceRecordBufferFloat));
  std::memset(&io.LegacyTraceRecordBufferFloat, 0, sizeof(io.LegacyTraceRecordBufferFloat));
  std::memset(&io.LegacyTraceRecordBuffer16, 0, sizeof(io.LegacyTraceRecordBuffer16));
  std::memset(&io.TraceRecordBuffer16, 0, sizeof(io.TraceRecordBuffer16));
  io.TraceWriteFailed = false;
  io.TraceReadShort = false;
  io.OutputDataFileName.clear();
}

// Each length is the header plus SamplesPerTrace + 1 samples, because the unused element 0 is
// stored too. With 1000 samples, code 2 gives 154 + 2 * 1001 = 2156 bytes, code 3 gives 4158, code
// 1 gives 4064 and code 0 gives 2062.
int TraceRecordLength() {
  const int ns = Header.SamplesPerTrace;
  switch (Header.DataFormatCode) {
  case 2:
    return 2 * ns + 156;
  case 3:
    return 4 * ns + 158;
  case 1:
    return 4 * ns + 64;
  default:
    return 2 * ns + 62;
  }
}

// Reads at the current file position, and a whole record leaves the file at the next one, so a
// loop over traces needs no seek.
void ReadTraceRecord(platform::TBinaryFile& file, float* samples, int sampleCount) {
  ReadRecordFrom([&](void* buffer, std::size_t size) { return ReadWholeRecord(file, buffer, size); }, samples,
                 sampleCount);
}

// The record pointer is not advanced; a caller walking through a block steps it by
// TraceRecordLength() and lowers available to match.
void ReadTraceRecordFrom(const unsigned char* record, std::size_t available, float* samples, int sampleCount) {
  ReadRecordFrom([&](void* buffer, std::size_t size) { return CopyWholeRecord(record, available, buffer, size); },
                 samples, sampleCount);
}

void WriteTraceRecord(platform::TBinaryFile& file, const float* samples, const TTraceRecord16& header,
                      int sampleCount, const std::string& fileName, int recordLength, bool& failed) {
  failed = false;
  // Must precede PrepareRecord, which for code 2 copies TraceRecordLength() bytes and relies on
  // that length fitting the buffer.
  if (!SamplesPerTraceFitsBuffers()) {
    failed = true;
    ReportWriteError(0);
    return;
  }
  WritePreparedRecord(file, PrepareRecord(samples, header, ClampSampleCount(sampleCount)), fileName, recordLength,
                      failed);
}

// Stores exactly count samples, so sampleCount should equal Header.SamplesPerTrace: more would run
// past a record of TraceRecordLength() bytes, fewer would leave its tail unset.
void BuildTraceRecord(const float* samples, const TTraceHeaderRecord& header, std::int16_t sample0,
                      int sampleCount, unsigned char* record) {
  const int count = ClampSampleCount(sampleCount);
  switch (Header.DataFormatCode) {
  case 3: {
    const auto& shared = TraceIo.TraceRecordBufferFloat;
    std::memcpy(record, &header, kHeaderFieldsWithoutSpare);
    // Takes the 24 spare bytes and the 4 bytes of element 0 from the shared buffer in one copy, as
    // they lie side by side there. Sample 1 therefore starts at byte 154 + 4 = 158.
    std::memcpy(record + kHeaderFieldsWithoutSpare, reinterpret_cast<const unsigned char*>(&shared) +
                kHeaderFieldsWithoutSpare, sizeof header - kHeaderFieldsWithoutSpare + sizeof(float));
    std::memcpy(record + sizeof header + sizeof(float), samples + 1, sizeof(float) * static_cast<std::size_t>(count));
    return;
  }
  case 2:
    std::memcpy(record, &header, sizeof header);
    std::memcpy(record + sizeof header, &sample0, sizeof sample0);
    StoreSamples16(samples, count, record + sizeof header);
    return;
  default: {
    TLegacyTraceHeaderRecord legacy;
    NarrowToLegacyHeader(header, legacy);
    std::memcpy(record, &legacy, sizeof legacy);
    unsigned char* area = record + sizeof legacy;
    if (Header.DataFormatCode == 1) {
      std::memcpy(area, &TraceIo.LegacyTraceRecordBufferFloat.Samples[0], sizeof(float));
      std::memcpy(area + sizeof(float), samples + 1, sizeof(float) * static_cast<std::size_t>(count));
    } else {
      std::memcpy(area, &TraceIo.LegacyTraceRecordBuffer16.Samples[0], sizeof(std::int16_t));
      StoreSamples16(samples, count, area);
    }
    return;
  }
  }
}

void WriteBuiltTraceRecord(platform::TBinaryFile& file, const unsigned char* record, const std::string& fileName,
                           int recordLength, bool& failed) {
  failed = false;
  if (!SamplesPerTraceFitsBuffers()) {
    failed = true;
    ReportWriteError(0);
    return;
  }
  WritePreparedRecord(file, record, fileName, recordLength, failed);
}

void WarnIfFileExceeds2GB(const std::string& fileName) {
  platform::TBinaryFile file(fileName);
  if (file.OpenRead(100)) {
    // The file is opened in units of 100 bytes, so the size is multiplied back. The 64-bit type is
    // needed since the products of interest exceed the int32 limit of 2147483647.
    const std::int64_t size = FileSize64(file) * 100;
    if (file.IOResult() == 0 && size > 2147483647)
      platform::ShowInformation(
          "filesize exceeds 2GByte - many processing and interpretation options do not work correctly");
  }
  file.Close();
  // Clears any error left by a failed open or close, so that it does not surface in a later check.
  file.IOResult();
}
