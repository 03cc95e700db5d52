// What one start of the FD program makes of the FD record: the lines of a
// shot file, the runs of a constant-offset or CMP series, the size rules of
// a total-wavefield run, the report lines and the header of a combined
// series profile. Plain values; the modelling window runs the program.
#pragma once
#include "model/ModelParameters.h"

#include <cstdint>
#include <string>
#include <vector>

// One calculation of a shot file (MODEL/fdshots.*): source x and z, receiver
// x start and end, receiver z start and end, then the output name.
struct TFdShotLine {
  float SourceX = 0, SourceZ = 0, RecXStart = 0, RecXEnd = 0, RecZStart = 0, RecZEnd = 0;
  // The rest of the line with its blanks removed, reduced to one file-name
  // component, so that a line cannot write outside ROHDATA or ASCII.
  std::string OutputName;
  // The line as it stands in the file (for the report).
  std::string Text;
};

// The lines up to the end of the file or the first empty line; false when
// the file cannot be opened. A line without six numbers ends the list too.
bool ReadFdShotFile(const std::string& path, std::vector<TFdShotLine>& lines);
// The six numbers and the output name of one line; false without six numbers.
bool ParseFdShotLine(const std::string& text, TFdShotLine& line);
// The line's geometry into the record.
void ApplyFdShotLine(const TFdShotLine& line, TFDParameterRecord& rec);

// A constant-offset (output type 5) or CMP (6) series. The panel's source
// fields carry its values: source z the increment D, source x the offset
// (constant offset) or the CMP position F.
struct TFdSeries {
  bool Cmp = false;
  bool Vertical = false; // receiver line along z
  float D = 0, F = 0;
  float S = 0, E = 0;    // line start along the line, start value
  std::int32_t Runs = 0; // 0 for D <= 0
};
TFdSeries PlanFdSeries(const TFDParameterRecord& rec);
// The geometry of run k (1-based) into rec; recEndAcross is the receiver end
// across the line that the panel shows after the run.
void ApplyFdSeriesRun(const TFdSeries& s, std::int32_t k, TFDParameterRecord& rec, float& recEndAcross);
// "<N> calculations from <E> to <last>" or the CMP form of the report.
std::string FdSeriesReportLine(const TFdSeries& s);
// <model> followed by k in four digits ("0001").
std::string FdSeriesRunName(const std::string& model, std::int32_t k);

// The size rules of a total-wavefield run: the xz and time scaling raised so
// that no axis has more than 2048 points; Changed tells that the record must
// be written again; Traces is the traces count the run would make and
// TooMany that it exceeds kFdMaxTotalTraces.
inline constexpr std::int64_t kFdMaxTotalTraces = 1048576;
struct TFdSizeCheck {
  bool Changed = false;
  bool TooMany = false;
  std::int64_t Traces = 0;
};
TFdSizeCheck ApplyTotalWavefieldSizeRules(TFDParameterRecord& rec);
std::string FdTooManyTracesMessage(std::int64_t traces);

// The file names a run writes for its output name, by output type: the
// profiles ROHDATA/<first 74 characters><c>.DAT for 2 and 3, else the text
// files ASCII/<name>.<c>. Paths under project.
std::vector<std::string> FdOutputFiles(const std::string& project, const std::string& outputName,
                                       const TFDParameterRecord& rec);
// The closing lines of the report after the last run of a start.
std::vector<std::string> FdReportClosingLines(std::int32_t outputType);

// The header globals of a combined series profile (after the first run's
// header has been read): data type, trace increment, profile range and
// the source-receiver values.
void SetFdSeriesProfileHeader(const TFdSeries& s);
