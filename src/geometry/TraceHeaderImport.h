// What every import into the trace headers of a profile shares: the
// parameter file read first, per-trace value columns with their "not given"
// mark, the "gps" comment marker, and one rewrite routine that hands each
// trace header to the import. The rewritten traces go to a new file beside
// the profile and only that complete file replaces it, so a failure at any
// point, the interpolation after a marking import included, leaves the
// profile byte for byte as it was. Samples are copied as read.
#pragma once
#include "datafile/TraceRecord.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

// A per-trace value that no input line gave.
inline constexpr double kUnsetValue = 1e-10;
bool IsUnsetValue(double v);

// One double per trace (index 0 is trace 1), every entry unset, and the
// traces that received a line of the input file.
struct TTraceColumns {
  std::vector<double> Distance, ShotX, ShotY, ShotZ, ReceiverX, ReceiverY, ReceiverZ, Time;
  std::vector<char> Read;
  // The "gps" marker code when the setting asks for it, else 0.
  std::int16_t MarkerCode = 0;
  explicit TTraceColumns(std::int32_t traces);
  // Writes the set entries of trace i (from 1) into h: TraceNumber 1 where
  // the distance is set (the support mark of the interpolation), CMP as
  // the midpoints where the receiver y is set, the "gps" marker where the
  // trace was read and the setting asks for it.
  void WriteInto(std::int32_t i, TTraceHeaderRecord& h, bool markSupports) const;
};

// Reads the parameter file of dataFile (slot 1, decode mode 1) and names it
// as FourthParameterFileName. A failed read is not reported: the import goes
// on with the header globals as they are.
void LoadProfileParameters(const std::string& dataFile);

struct TTraceHeaderRewrite {
  // Trace i (from 1), in file order; may change any header field.
  std::function<void(std::int32_t i, TTraceHeaderRecord& h)> Change;
  // The traces marked TraceNumber 1 become the supports of the coordinate
  // interpolation, done on the changed headers before anything is written.
  bool InterpolateMarked = false;
  // Instead of Change: all headers at once, for imports that look at every
  // trace before they change one.
  std::function<void(std::vector<TTraceHeaderRecord>& headers)> AllHeaders;
  // "interpolation 0-data" instead: the traces with coordinates are the
  // supports (mode 11 keeps the times of the traces filled in).
  bool InterpolateZeroData = false;
  std::int32_t InterpolationMode = 0;
  // The header globals go to the parameter file in the same commit.
  bool WithParameterFile = false;
  // OutputDataFileName names DUMMY.DAT afterwards (the geometry and GPS
  // imports leave it so).
  bool RecordOutputName = true;
};

// The rewrite of every trace of dataFile with the header globals of its
// parameter file; false with the message shown when the profile was kept.
bool RewriteTraceHeaders(const std::string& dataFile, const TTraceHeaderRewrite& rewrite);

// The marker code of the comment text "gps" (102 when nothing can look it
// up), and whether the imports are to set it ("update from GPS ASCII-file").
std::int16_t GpsMarkerCode();
bool GpsMarkerWanted();

// What the imports need of the layers above them; unset hooks do nothing.
struct TGeometryImportHooks {
  // The comment-marker code of a text (appended to the comment file when new).
  std::function<std::int32_t(const std::string& text)> MarkerCommentCode;
};
inline TGeometryImportHooks GeometryImportHooks;

// One sample and the distance of one trace of a data file whose header is
// loaded: sample 0 and the distance as passed outside the file.
void ReadTraceSampleAndDistanceSingle(const std::string& dataFile, std::int32_t trace, std::int32_t sample,
                                      float& distance, float& value);

// The parameter file of dataFile, then its trace `trace` into TraceIo;
// nothing is read beyond the file's traces.
void ReadOneTraceOfFile(const std::string& dataFile, std::int32_t trace);

// Every trace header of dataFile with the header globals as loaded; false
// (silently) when it cannot be opened, a short file gives what it holds.
bool ReadAllTraceHeaders(const std::string& dataFile, std::vector<TTraceHeaderRecord>& headers);
