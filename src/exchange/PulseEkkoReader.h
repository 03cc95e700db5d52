// Reader of PulseEkko radar files for the import format "PULSEEKKO" (code 5):
// the text header `<name>.HD`, whose key lines carry their value from
// character 21 on, and the data file `<name>.DT1` of trace records (a
// 128-byte header of 25 little-endian floats and a 28-byte comment, then the
// samples: 16-bit integers with the dialog's "16 bit data", else 32-bit
// floats). The trace reader leaves the samples in
// `TraceIo.TraceSamples[1..SamplesPerTrace]` already multiplied by
// `Header.InputScaling`.
#pragma once
#include "platform/TextFile.h"

#include <cstdint>
#include <string>

inline constexpr int kPulseEkkoTraceHeaderSize = 128;

inline constexpr const char* kPulseEkkoNoHeaderFileMessage =
    "PulseEkko headerfile not found - headervalues may be wrong if continuing import";
inline constexpr const char* kPulseEkkoHeaderReadMessage =
    "error during reading ASCII-file header - coordinates could not be read";
inline constexpr const char* kPulseEkkoNegativeIncrementMessage =
    "traceincrement in Pulseekko-data < 0 but entered startcoordinate smaller endcoordinate - file will not "
    "be "
    "flipped";
inline constexpr const char* kPulseEkkoNoSamplesMessage =
    "number of samples per trace not found within PulseEkko-files - please check format";
inline constexpr const char* kPulseEkkoNoTracesMessage = "no complete trace within PulseEkko-file";

// The start and end position of a radar header on the profile's axis: X
// when ProfileDirection begins with "X" or DataType is 1 or 2, Y for "Y" or
// DataType 5 or 6, Z for "Z"; nothing for any other direction.
void SetImportProfileCoordinates(double start, double end);

// The header file and the data file of a chosen file: a chosen ".HD" file
// gives "<name>.DT1", any other chosen file is the data file of "<name>.HD".
void PulseEkkoFileNames(const std::string& chosenFile, std::string& headerFileName,
                        std::string& dataFileName);

// Reads the open .HD file into the header globals; samples receives the
// file's own sample count (`ConversionRun.SampleCount`).
void ReadPulseEkkoHdFile(platform::TTextReader& file, std::int32_t& samples, bool readStartTime,
                         bool readCoordinates, bool readTraceIncrement);

// Reads one trace record of `ConversionRun.InputFile`. Header phase: takes
// from the first record what the .HD file did not give and rewinds the
// file. Trace phase: fills the trace header and the samples of trace
// `ConversionRun.TraceIndex`. failed on a record cut short (then with a
// warning, and the file is left at its end).
void ReadPulseEkkoTrace(bool headerPhase, bool& failed);

// The header phase of code 5 for a chosen file: pairs the two files, reads
// the .HD file (asking whether to go on without it), opens the .DT1 file as
// `ConversionRun.InputFile` and reads its first record. failed (message
// shown) when the user stops, the data file cannot be opened, or no sample
// count or no complete trace is found.
void ReadPulseEkkoHeaders(const std::string& chosenFile, bool& failed);
