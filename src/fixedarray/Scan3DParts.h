// The cut of a scan survey's raw file into its two part files,
// <project>/Scan3DFileX.dat (x-scans, or the first polarization) and
// Scan3DFileY.dat (y-scans, or the second), each scan with exactly the
// planned number of traces and its scan number as ensemble number, and the
// equalising path that first brings every scan to the planned length.
// Every stage streams trace by trace and writes beside its target: a part
// (or the rejoined raw file) replaces the earlier pair only when it is
// whole, together with its parameter file.
#pragma once
#include "platform/BinaryFile.h"

#include <algorithm>
#include <cstdint>
#include <string>

// The four count edits, read as numbers (a text that is no number counts 0).
struct TScanCounts {
  std::int32_t NX = 0, TX = 0, NY = 0, TY = 0;
};
TScanCounts ScanCountsFromControls();
void ShowScanCounts(const TScanCounts& counts);

// Raw-file trace ranges of the parts (from 1).
struct TScanTraceRanges {
  std::int64_t XFirst = 1, XCount = 0, YFirst = 1, YCount = 0;
};
TScanTraceRanges ComputeScanTraceRanges(int acquisitionType, const TScanCounts& counts);

// The question on a count mismatch, without " - OK, cancel, analyse ?".
std::string ScanCountMismatchText(int format, std::int64_t expected, std::int64_t rawTraces);

// 0-based raw trace of written trace k (0-based) of a flip-sorted part:
// the raw part holds it cut by cut. offset: the part's first raw trace - 1;
// -1 when the position falls outside the part (the reading goes on).
std::int64_t FlipSortedTrace(std::int64_t k, std::int32_t traces, std::int32_t scans, std::int64_t offset,
                             std::int64_t partCount);

std::string ScanPartFileName(int part);
// RawDataDirectory/ManualFileName.dat.
std::string ScanRawFileName();

// Cuts the raw survey file (its header in the header globals after the
// call: as written for the y part). error on every failure and cancel.
void Analyse3DScanFiles(bool& error);

// The trace-by-trace reader of one profile in its own format and sample
// count: reading sets the header globals' format and sample count only for
// the read, so two files of different layouts can be read in turn.
class TProfileTraceReader {
public:
  bool Open(const std::string& dataFile, std::int32_t formatCode, std::int32_t samples);
  // Trace n (from 1) into TraceIo's header and samples; false past the end.
  bool Read(std::int64_t n);
  // The next trace.
  bool ReadNext();
  // Reads go through a block of this many records: for a part read in runs
  // of neighbouring traces, one system call per block instead of per trace.
  // 0 gives a block of about 1 MB.
  void ReadAhead(std::int64_t records = 0) {
    file_.UseBlockBuffer(records > 0 ? records * length_ : std::max<std::int64_t>(length_, std::int64_t{1} << 20));
  }
  std::int32_t Samples() const { return samples_; }
  std::int64_t Traces() const { return traces_; }
  void Close() { file_.Close(), file_.IOResult(); }

private:
  platform::TBinaryFile file_;
  std::int32_t format_ = 3, samples_ = 0;
  std::int64_t length_ = 0, traces_ = 0, next_ = 1;
};

// The record length of a trace of that format and sample count.
int ScanRecordLength(std::int32_t formatCode, std::int32_t samples);
