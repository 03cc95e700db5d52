/*
 * Loads a whole profile into memory in one of three shapes: one byte block per trace, a float
 * matrix indexed from 1, or a flat array indexed from 0. Except for the matrix, a load first reads
 * the profile's parameter file into the global Header, and all shapes take their trace and sample
 * counts from there. Traces pass one at a time through the TraceIo buffers. CopyTraceFromRam goes
 * the other way and unpacks one block into a trace header and samples.
 */
#include "datafile/ProfileRamLoaders.h"

#include "datafile/FileHeader.h"
#include "datafile/ProfileUtilities.h"
#include "platform/BinaryFile.h"
#include "platform/Dialogs.h"
#include "platform/Rounding.h"
#include "platform/SystemMemory.h"

#include <algorithm>
#include <filesystem>
#include <cstddef>
#include <new>

namespace {

// Length of the header part copied into and out of a block. StoreTraceInBlock and CopyTraceFromRam
// must use the same length, or the fields would not come back as stored.
constexpr std::size_t kHeaderFieldsWithoutSpare = offsetof(TTraceHeaderRecord, Spare);

// Asked when loading and again when a trace is copied out, so Header.DataFormatCode must not
// change between the two.
bool UsesFloatBlocks() { return Header.DataFormatCode == 1 || Header.DataFormatCode == 3; }

bool OpenDataFile(platform::TBinaryFile& file, const std::string& dataFile) {
  file.Assign(dataFile);
  const bool opened = file.OpenRead(TraceRecordLength());
  file.IOResult();
  return opened;
}

void ReportOutOfMemory() { platform::ShowError("out of memory"); }

// The header's traces x record length against the data file, before any
// memory is taken for them: a header that declares more than the file holds
// gets the message of the first missing trace, not gigabytes of zeros.
bool DataFileHoldsDeclaredTraces(const std::string& dataFile) {
  std::error_code ec;
  const auto bytes = std::filesystem::file_size(dataFile, ec);
  const std::int64_t length = TraceRecordLength();
  if (ec || length <= 0) return true; // the open reports it
  // The division drops an incomplete last record: 7500 bytes at 1000 per record hold 7 whole
  // traces, so with 10 declared the message names trace 8.
  const std::int64_t whole = static_cast<std::int64_t>(bytes) / length;
  if (whole >= Header.TraceCount) return true;
  platform::ShowError("error during reading datafile " + dataFile + " - trace " + std::to_string(whole + 1) +
                      " missing or incomplete");
  return false;
}

// One zeroed block per trace; false (table emptied, message shown) when the
// blocks would not fit into memory or an allocation fails.
bool AllocateBlocks(TTraceBlockTable& table, int traces, int blockLength) {
  table.clear();
  const auto total = static_cast<std::uint64_t>(traces) * static_cast<std::uint64_t>(blockLength);
  if (!platform::FitsInPhysicalMemory(total)) {
    ReportOutOfMemory();
    return false;
  }
  try {
    table.reserve(static_cast<std::size_t>(traces));
    for (int j = 0; j < traces; ++j) {
      // The trailing parentheses zero the block, which matters because StoreTraceInBlock does not
      // write sample 0. A null result is turned into bad_alloc, so that it shares the cleanup with
      // a failing reserve.
      TTraceBlock block(new (std::nothrow) unsigned char[static_cast<std::size_t>(blockLength)]());
      if (!block) throw std::bad_alloc();
      table.push_back(std::move(block));
    }
  } catch (const std::bad_alloc&) {
    table.clear();
    table.shrink_to_fit();
    ReportOutOfMemory();
    return false;
  }
  return true;
}

std::int16_t ToInt16Sample(float x) {
  // Clamping before rounding makes values outside the 16-bit range saturate instead of wrapping:
  // 40000 becomes 32767.
  const std::int64_t v = platform::Round(std::clamp(x, -32768.0f, 32767.0f));
  return static_cast<std::int16_t>(v);
}

// Copies the current trace into block: header without `Spare`, `SampleCount`
// := `SamplesPerTrace`, samples 0..ns (sample 0 is 0).
void StoreTraceInBlock(unsigned char* block, bool floatBlock, int ns) {
  // Works on a copy, so the changed SampleCount does not reach the record in TraceIo.
  TTraceHeaderRecord h = TraceIo.TraceHeader();
  h.SampleCount = Header.SamplesPerTrace;
  std::memcpy(block, &h, kHeaderFieldsWithoutSpare);
  const float* samples = TraceIo.TraceSamples.data();
  // Sample i lies i sample widths behind the header part, so sample 3 starts at byte 12 for floats
  // and at byte 6 for 16-bit values. Slot 0 is kept, so that indexes match the ones in
  // TraceSamples.
  unsigned char* data = block + kTraceBlockHeaderSize;
  for (int i = 1; i <= ns; ++i) {
    if (floatBlock) {
      std::memcpy(data + 4 * i, &samples[i], 4);
    } else {
      const std::int16_t v = ToInt16Sample(samples[i]);
      std::memcpy(data + 2 * i, &v, 2);
    }
  }
}

void ReportLoadProgress(TStatusMemo* memo, std::int32_t line, std::int64_t j) {
  if (!memo) return;
  memo->RewriteCounterLine(line, "reading data into RAM - trace no: " + std::to_string(j) + " of " +
                                     std::to_string(Header.TraceCount) + " traces");
}

// Fills the blocks from the file; false when a trace could not be read whole.
bool FillBlocks(const std::string& dataFile, TTraceBlockTable& table, bool floatBlocks, int ns,
                TStatusMemo* memo, std::int32_t line, bool showProgress) {
  platform::TBinaryFile file;
  if (!OpenDataFile(file, dataFile)) return false;
  TraceIo.TraceSamples.fill(0.0f);
  for (std::int64_t j = 1; j <= Header.TraceCount; ++j) {
    ReadTraceRecord(file, TraceIo.TraceSamples.data(), ns);
    if (TraceReadCutShort(dataFile, j)) return false;
    StoreTraceInBlock(table[static_cast<std::size_t>(j - 1)].get(), floatBlocks, ns);
    if (showProgress && j % 500 == 0) ReportLoadProgress(memo, line, j);
  }
  return true;
}

// Expects loaded to be false on entry and sets it after the last trace has been stored. The early
// returns leave table as it was, so loaded alone tells whether it holds this profile. The size
// checks come first, so that a hopeless load ends before memory is taken.
void LoadBlocks(const std::string& dataFile, bool& loaded, TTraceBlockTable& table, bool floatBlocks,
                std::int32_t& blockLength, TStatusMemo* memo, std::int32_t line, bool showProgress) {
  const int ns = std::clamp(Header.SamplesPerTrace, 0, kMaxSamples);
  blockLength = TraceBlockLength(floatBlocks, ns);
  if (Header.TraceCount > kMaxTracesInRam || Header.TraceCount < 0) return;
  const auto total = static_cast<std::uint64_t>(Header.TraceCount) * static_cast<std::uint64_t>(blockLength);
  if (!platform::FitsInPhysicalMemory(total)) {
    ReportOutOfMemory();
    return;
  }
  if (!DataFileHoldsDeclaredTraces(dataFile)) return;
  if (!AllocateBlocks(table, Header.TraceCount, blockLength)) return;
  if (!FillBlocks(dataFile, table, floatBlocks, ns, memo, line, showProgress)) {
    // A partly filled table is dropped, so that its zeroed remainder cannot pass for traces.
    table.clear();
    return;
  }
  loaded = true;
}

} // namespace

void ReadProfileIntoRam(const std::string& dataFile, bool& loaded, TTraceBlockTable& int16Blocks,
                        TTraceBlockTable& floatBlocks, std::int32_t& blockLength, TStatusMemo* memo,
                        std::int32_t progressLine, bool showProgress) {
  loaded = false;
  if (dataFile.empty()) return;
  if (!ReadParameterFileOf(dataFile)) return;
  // The format is known only after the parameter file has been read. The table of the other kind
  // is then emptied, so that blocks of an earlier profile do not stay beside the new ones.
  const bool useFloat = UsesFloatBlocks();
  (useFloat ? int16Blocks : floatBlocks).clear();
  LoadBlocks(dataFile, loaded, useFloat ? floatBlocks : int16Blocks, useFloat, blockLength, memo,
             progressLine, showProgress);
}

// Stores float blocks whatever the format code says, unlike ReadProfileIntoRam, which chooses by
// it.
void ReadProfileIntoRamAsFloat(const std::string& dataFile, bool& loaded, TTraceBlockTable& floatBlocks,
                               std::int32_t& blockLength, TStatusMemo* memo, std::int32_t progressLine,
                               bool showProgress) {
  loaded = false;
  if (dataFile.empty()) return;
  if (!ReadParameterFileOf(dataFile)) return;
  LoadBlocks(dataFile, loaded, floatBlocks, true, blockLength, memo, progressLine, showProgress);
}

void CopyTraceFromRam(const unsigned char* int16Block, const unsigned char* floatBlock,
                      TTraceHeaderRecord& header, float* samples) {
  const bool useFloat = UsesFloatBlocks();
  // The format code decides which pointer is used, not which of them is set. If the chosen one is
  // null, header and samples stay untouched.
  const unsigned char* block = useFloat ? floatBlock : int16Block;
  if (!block) return;
  // Spare is not part of the copy and keeps the caller's value.
  std::memcpy(&header, block, kHeaderFieldsWithoutSpare);
  header.SampleCount = Header.SamplesPerTrace;
  const int ns = std::clamp(Header.SamplesPerTrace, 0, kMaxSamples);
  // Sample 0 is copied too, so samples needs room for ns + 1 values.
  for (int i = 0; i <= ns; ++i)
    samples[i] = useFloat ? TraceBlockFloatSample(block, i) : TraceBlockInt16Sample(block, i);
}

// Does not read the parameter file: Header must already describe dataFile. Row 0 and column 0 are
// left alone. The rows in use are zeroed before the file is opened, so after a failure the traces
// not reached hold zeros instead of old data.
bool ReadProfileIntoFloatMatrix(const std::string& dataFile, TFloatMatrix& matrix) {
  const int traces = Header.TraceCount;
  const int ns = std::clamp(Header.SamplesPerTrace, 0, kMaxSamples);
  for (int k = 1; k <= traces && k < static_cast<int>(matrix.size()); ++k) {
    auto& row = matrix[static_cast<std::size_t>(k)];
    std::fill(row.begin() + std::min<std::size_t>(1, row.size()),
              row.begin() + std::min<std::size_t>(static_cast<std::size_t>(ns) + 1, row.size()), 0.0f);
  }
  platform::TBinaryFile file;
  if (!OpenDataFile(file, dataFile)) return false;
  const float* samples = TraceIo.TraceSamples.data();
  for (int k = 1; k <= traces; ++k) {
    ReadTraceRecord(file, TraceIo.TraceSamples.data(), ns);
    if (TraceReadCutShort(dataFile, k)) return false;
    // Traces beyond the matrix are still read, so a file that ends early is noticed there as well.
    if (k >= static_cast<int>(matrix.size())) continue;
    auto& row = matrix[static_cast<std::size_t>(k)];
    // A row shorter than the trace takes what fits: with 101 elements and 512 samples, samples
    // 1..100 are kept.
    const int last = std::min(ns, static_cast<int>(row.size()) - 1);
    for (int i = 1; i <= last; ++i)
      row[static_cast<std::size_t>(i)] = samples[i];
  }
  return true;
}

void ReadProfileIntoVariantArray(const std::string& dataFile, TVariantFloatArray& array) {
  array = TVariantFloatArray{};
  if (!ReadParameterFileOf(dataFile)) return;
  const int traces = std::max(Header.TraceCount, 0);
  const int ns = std::clamp(Header.SamplesPerTrace, 0, kMaxSamples);
  const auto count = static_cast<std::uint64_t>(traces) * static_cast<std::uint64_t>(ns);
  // The memory test comes first, so the file is not measured for a size that would be refused
  // anyway. Either refusal leaves the array empty and asks for cancellation.
  if (!platform::FitsInPhysicalMemory(count * sizeof(float)) || !DataFileHoldsDeclaredTraces(dataFile)) {
    ProcessingStatus.CancelRequested = true;
    return;
  }
  try {
    array.Values.assign(static_cast<std::size_t>(count), 0.0f);
  } catch (const std::bad_alloc&) {
    array = TVariantFloatArray{};
    ProcessingStatus.CancelRequested = true;
    return;
  }
  // The dimensions are set after the values have been allocated, so they do not promise more than
  // the array holds.
  array.Traces = traces;
  array.Samples = ns;
  platform::TBinaryFile file;
  if (!OpenDataFile(file, dataFile)) return;
  const float* samples = TraceIo.TraceSamples.data();
  for (int k = 1; k <= traces; ++k) {
    ReadTraceRecord(file, TraceIo.TraceSamples.data(), ns);
    if (TraceReadCutShort(dataFile, k)) {
      // A half-filled array would draw as a real profile: drop it.
      array = TVariantFloatArray{};
      ProcessingStatus.CancelRequested = true;
      return;
    }
    // Traces and samples count from 1 in the file loop but from 0 in the array, so sample 1 of
    // trace 1 goes to At(0, 0).
    for (int i = 1; i <= ns; ++i)
      array.At(k - 1, i - 1) = samples[i];
  }
}
