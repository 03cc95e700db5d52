// Readers of the text import formats: "ASCII-MATRIX" (30, one trace per
// line), "ASCII-1COLUM" (31) and "ASCII-1COLUM-ALPS" (32, one value per
// line), "ASCII-3COLUMS" (37, position, time and value per line) and
// "ASCII-GEOTOMCG" (39, depth sections of three columns), "ASCII-3D-QUARVEN"
// (34, a 3D block of matrix lines after a 24-line header) and
// "FD-total wavefield" (35, snapshots of a wave simulation) and
// "ASCII-MATRIX-FREQ" (49, complex spectra as two matrices of text lines). They read
// ConversionRun.TextInput, which the engine has opened, and fill the header
// globals, TraceIo.TraceHeader() and TraceIo.TraceSamples[1..].
#pragma once
#include <cstdint>
#include <string>
#include <vector>

// The trace-header values the engine's trace loop carries from trace to
// trace; the text readers preset every trace header with them.
struct TAsciiImportGlobals {
  std::int32_t EnsembleNumber = 0;
  float TimeDelay = 0;
  std::int16_t Marker = 0;
  double ShotX = 0;
  double ReceiverX = 0;
  // Traces per line of a 3D block ("ASCII-3D-QUARVEN") or per snapshot
  // ("FD-total wavefield"): the engine starts a new line number after them.
  std::int32_t TracesPerLine = 1;
  // The whole complex spectrum of an "ASCII-MATRIX-FREQ" file: value
  // [frequency i][trace j][part] at ((i - 1) x traces + (j - 1)) x 2 + part
  // (part 0 from the first matrix, 1 from the second), with its frequency
  // grid and the transform length of a trace.
  std::vector<float> FrequencyMatrix;
  std::int32_t FrequencyMatrixTraceCount = 0;
  std::int32_t FrequencyCount = 0;
  double FirstFrequency = 0;
  double FrequencyStep = 0;
  std::int32_t TransformLength = 0;
};

inline TAsciiImportGlobals AsciiImport;

// Fields of a text line: separators are skipped, the field runs to the next
// separator, and a field ending in "." gets a "0". position (from 0)
// advances past the field; "" at the end of the line.
std::string NextBlankSeparatedField(const std::string& line, std::size_t& position); // blank, tab
std::string NextColumnField(const std::string& line, std::size_t& position);         // blank, ";", tab
// The text after the last ":" with blanks, tabs and #0 removed.
std::string TextAfterLastColon(const std::string& line);
// The number of a text with "." as decimal separator; false (value 0) for a
// text that is no number, such as "1.2.3".
bool PlainNumber(const std::string& text, double& value);

// The trace header from the carried values: trace number
// ConversionRun.TraceIndex, sample count SamplesPerTrace (at most 65000),
// signed shot-receiver distance; samples cleared.
void PresetImportTraceHeader();

// One "ASCII-MATRIX" line as a trace: every run of the characters +-.0-9Ee
// is a number, any other character separates; the k-th number (k <= 65000)
// times InputScaling is sample k. Settings.FreeTraceHeaderSize comment
// lines are skipped first. With setCount SamplesPerTrace := the number of
// values (at most 65000). False for a line without numbers.
bool ReadAsciiMatrixTrace(bool setCount);

// Registers the readers of codes 30, 31, 32, 34, 35, 37, 39 and 49 with
// the engine.
void RegisterAsciiImportReaders();
