// The further profiles of the merge and combine steps: the files chosen in
// the trace-editing dialog's multiple-file choice (the input counts as file
// 0 before them), what their parameter files say, and their traces read in
// each file's own format and sample count. Files are opened when read and
// only a few are held open at once, so a list of thousands stays within the
// system's limit of open files.
#pragma once
#include "datafile/TraceRecord.h"
#include "model/HeaderGlobals.h"
#include "platform/BinaryFile.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

inline constexpr std::int32_t kMaxSecondaryFiles = 5000;

// Filled by the dialog's multiple-file choice, in the order chosen.
inline std::vector<std::string> SecondaryFileList;

// What a step needs of one profile's header.
struct TProfileProbe {
  std::string DataFile;
  std::int32_t Samples = 0, Traces = 0, Format = 0, DataType = 0;
  float TimeIncrement = 0, TraceIncrement = 0, LineIncrement = 0, SRDistance = 0;
  double ProfileStart = 0, StartTime = 0;
};

// The probe of the current header globals (the input's).
TProfileProbe ProbeOfCurrentHeader(const std::string& dataFile);

// Reads the parameter file of dataFile (SecondDataFileName and
// SecondDataParameterFileName name it afterwards); the header globals stay
// the input's. False when it cannot be read.
bool ProbeSecondaryFile(const std::string& dataFile, TProfileProbe& probe);

// "number of chosen lines exceeds max. number of 5000" (Abort) when the list
// is too long; true then.
bool RefuseTooManySecondaryFiles(bool& stop);

// Listed profiles read by trace number, each in its own layout.
class TSecondaryProfiles {
public:
  explicit TSecondaryProfiles(std::vector<TProfileProbe> probes);
  ~TSecondaryProfiles();
  std::size_t Count() const { return probes_.size(); }
  const TProfileProbe& Probe(std::size_t i) const { return probes_[i]; }
  // Can file i be opened for reading (with its own record length)?
  bool TestOpen(std::size_t i);
  // Trace `trace` (from 1) of file i into samples[1..its sample count] and
  // TraceHeader; false when it is missing.
  bool Read(std::size_t i, std::int32_t trace, float* samples);

private:
  struct TOpenFile;
  bool Ensure(std::size_t i);
  std::vector<TProfileProbe> probes_;
  std::vector<std::unique_ptr<TOpenFile>> files_;
  std::uint64_t clock_ = 0;
  std::size_t open_ = 0;
};

// Runs body with the header globals describing records of format and samples.
template <typename Body> void WithRecordLayout(std::int32_t format, std::int32_t samples, Body body) {
  const auto keepFormat = Header.DataFormatCode;
  const auto keepSamples = Header.SamplesPerTrace;
  Header.DataFormatCode = format;
  Header.SamplesPerTrace = samples;
  body();
  Header.DataFormatCode = keepFormat;
  Header.SamplesPerTrace = keepSamples;
}
