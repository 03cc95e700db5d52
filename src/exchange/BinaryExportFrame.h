// The frame every binary export runs in: the profile (its parameter file
// already read into the header globals) is read trace by trace, each trace
// is scaled where the format wants it, clipped into the 16-bit sample words
// and handed to the format's writer. The output is written under a scratch
// name and put in place, together with any text side file, only when every
// byte went out, so a failed export leaves earlier files as they were.
#pragma once
#include "datafile/TraceRecord.h"
#include "platform/BinaryFile.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

struct TExportHooks {
  // One line for the dialog's log; Progress replaces the last line.
  std::function<void(const std::string&)> Log;
  std::function<void(const std::string&)> Progress;
};

// One trace as the writers see it: samples and words run [1..ns].
struct TExportTrace {
  std::int32_t Number = 0;
  const TTraceHeaderRecord* Header = nullptr;
  const float* Samples = nullptr;
  const std::int16_t* Words = nullptr;
};

class TBinaryExportWriter {
public:
  virtual ~TBinaryExportWriter() = default;
  // Before the first trace; may lower Header.TraceCount (SEG-2).
  virtual bool WriteHeader(platform::TBinaryFile& out) = 0;
  virtual bool WriteTrace(platform::TBinaryFile& out, const TExportTrace& trace) = 0;
  // A text file written beside the data (".HD", ".RAD"): its name and bytes.
  virtual std::vector<std::pair<std::string, std::string>> SideFiles() const { return {}; }
};

// The 16-bit word of a sample: +-32000 beyond that range, else rounded.
std::int16_t ExportWord(float x);

// Runs writer over input into output. dataScaling multiplies the samples
// before the words are filled (1 leaves them). Errors are shown and give
// false; nothing new then stands under output's name.
bool RunBinaryExport(const std::string& input, const std::string& output, TBinaryExportWriter& writer,
                     float dataScaling, const TExportHooks& hooks);

// Little-endian values into the output.
bool PutLe16(platform::TBinaryFile& out, std::int32_t v);
bool PutLe32(platform::TBinaryFile& out, std::int64_t v);
bool PutLeFloat(platform::TBinaryFile& out, float v);
// n values from values[0] in one write.
bool PutLeFloats(platform::TBinaryFile& out, const float* values, int n);
bool PutLe16s(platform::TBinaryFile& out, const std::int16_t* values, int n);
