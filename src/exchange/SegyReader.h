// Reader of SEG-Y files for the import formats "SEGY" (code 20) and
// "SEGY-PRISM" (code 47): the 3200-byte EBCDIC text header, the 400-byte
// binary header and, trace after trace, the 240-byte trace header with its
// samples. The readers fill the header globals (`Header`), the current trace
// header and `TraceIo.TraceSamples[1..]` (already multiplied by
// `Header.InputScaling` where the format is scaled) and work on the
// per-run state `ConversionRun` (its swap flags and dialog controls).
// Positions in the comments are 1-based, as the SEG-Y standard counts them.
#pragma once
#include "exchange/ImportReaderState.h"
#include "platform/BinaryFile.h"

#include <cstdint>
#include <string>

inline constexpr int kSegyTextHeaderSize = 3200;
inline constexpr int kSegyBinaryHeaderSize = 400;
inline constexpr int kSegyTraceHeaderSize = 240;

inline constexpr const char* kSegyFileHeaderCheckMessage =
    "error during checking fileheader values - please check format";
inline constexpr const char* kSegyTooShortMessage =
    "SEGY-file too short - no complete fileheader and trace found";
inline constexpr const char* kSegyNoSamplesMessage =
    "number of samples per trace is 0 within SEGY-file - please check format";

// Every byte replaced by its entry of the EBCDIC-to-ASCII table of the
// POSIX dd utility (conv=ascii).
void EbcdicToAscii(unsigned char* buffer, int length);

// The factor that turns a time of a SEG-Y style trace header (ms, or a
// sample interval in microseconds times 0.001) into the profile's time unit,
// as the time unit and "ps/ns timeincr." give it.
double SegyTimeUnitFactor();

// Reads the 40 lines of the text header at the current position (always as
// EBCDIC). With "read traceincr." a line holding "TRACE INTERVAL" followed by
// a number sets `Header.TraceIncrement`; lastLine is the last line upper-cased.
void ReadSegyTextHeader(platform::TBinaryFile& file, std::string& lastLine, bool& traceIntervalFound);

// Reads the binary header at the current position: sets TimeIncrement,
// SamplesPerTrace (at most 65000) and TimeRange and returns the sample format
// code and the file's sample count. With "control format" an implausible
// header fails: on the first attempt silently with swapHeader inverted, on
// the second with the error box.
void ReadSegyBinaryHeader(platform::TBinaryFile& file, bool& failed, bool& swapHeader, bool firstAttempt,
                          std::int32_t& formatCode, std::int32_t& sampleCount);

// The decoding of a trace's samples under the run's options.
TSampleDecoding SegySampleDecoding(std::int32_t formatCode, bool fileSampleCountFits, bool prism);
// out[1..count] from count samples of raw, as the trace reader decodes them;
// touches nothing shared.
void DecodeSegySamples(const unsigned char* raw, int count, const TSampleDecoding& decoding, float* out);
// Whether the samples of the traces being read decode about as fast as a
// copy (unscaled IBM floats, IEEE floats taken as they are), under the
// run's options and the sample format and count read so far.
bool SegySamplesDecodeAtCopySpeed(bool prism);

// One trace at the current position (the header only when headerOnly), as
// trace `ConversionRun.TraceIndex`. mode has no effect. False when no
// complete trace could be read: at the end of the file, or (with a warning)
// a trace cut short by it, which is then not to be written; the file is left
// at its end in that case.
bool ReadSegyTrace(platform::TBinaryFile& file, int mode, bool headerOnly);
// The same for the SEGY-PRISM trace-header layout.
bool ReadSegyPrismTrace(platform::TBinaryFile& file, int mode, bool headerOnly);
// ReadSegyTrace (or the PRISM layout) with the samples left undecoded in raw:
// header, state and file position are those of the whole read.
bool ReadSegyTraceRaw(platform::TBinaryFile& file, bool prism, TRawTraceSamples& raw);

// The header phase of codes 20 and 47 on `ConversionRun.InputFile`: text
// and binary header (a second attempt in the other byte order when the check
// fails), or without "read fileheader" the first trace header. Leaves the
// file at its first trace. failed (message shown) for a file too short to
// hold a trace, an implausible header or a file without a sample count.
void ReadSegyFileHeaders(bool prism, bool& failed);
