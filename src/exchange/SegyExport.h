// The SEG-Y writer of the export: one profile of the system's own format
// (its parameter file already read into the header globals) into one SEG-Y
// file with a 3200-byte EBCDIC text header, the 400-byte binary header and a
// 240-byte header before every trace. The file is written under a scratch
// name and appears under its own name only when it is complete, so a failed
// export leaves an earlier file of that name as it was.
// Texts are 8-bit ANSI as the dialogs take them (the micro sign is byte 181).
#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

inline constexpr const char* kSegyIntervalZeroMicroseconds =
    "SEGY timeinrement = 0 because of necessary transformation into \xB5s";
inline constexpr const char* kSegyIntervalZeroInteger =
    "SEGY timeinrement = 0 because of necessary transformation into integer format";
inline constexpr const char* kExportWriteErrorMessage = "error during writing data";

struct TSegyExportOptions {
  // Most significant byte first ("SEGY"); least significant first ("SEGY-DOS").
  bool SwapBytes = true;
  // Float samples as IBM System/360 floats (only in the big-endian order).
  bool IbmFormat = true;
  // A nanosecond increment is written in picoseconds.
  bool TimeIncrementInPs = false;
  // A power of ten from 0.0001 to 10000 applied to coordinates and distance.
  double CoordinateScaling = 1;
  // (trace number, pick time) of the current pick set; the last pick of a
  // trace goes into bytes 237-240.
  std::vector<std::pair<std::int32_t, double>> Picks;
  // "load header(s) from original SEGY-file": the text, binary and trace
  // headers are taken from this file (empty: built from the profile).
  std::string OriginalFile;
  // Set when an original is asked for but none was chosen.
  bool OriginalRequired = false;
};

inline constexpr const char* kSegyOriginalReadMessage = "error during reading original SEGY-file";
inline constexpr const char* kSegyOriginalCheckMessage =
    "error during checking fileheader values - please check format";
inline constexpr const char* kSegyOriginalShortMessage =
    "the original SEGY-file holds fewer traces - the further trace headers are built from the profile";

struct TSegyExportHooks {
  // One line for the dialog's log; Progress replaces the last line.
  std::function<void(const std::string&)> Log;
  std::function<void(const std::string&)> Progress;
};

// The binary-header sample interval for the header globals' increment and
// unit; warning is set to the message to show when it rounds to 0.
std::int32_t SegySampleInterval(bool timeIncrementInPs, const char*& warning);
// The trace-header sample interval.
std::int32_t SegyTraceSampleInterval(bool timeIncrementInPs);
// A nanosecond increment that whole microseconds cannot hold (it would be 0
// or off by more than 1 %, as a radar line's 0.09375 ns): true when it must
// be written with the picosecond rule although the option is off (and the
// 16-bit field holds it in picoseconds).
bool SegyIntervalNeedsPicoseconds(bool timeIncrementInPs);
// The export's report line when it does so.
std::string SegyPicosecondIntervalReport();
// The coordinate scalar of bytes 69-72 for a scaling S.
std::int16_t SegyCoordinateScalar(double scaling);
// The sample format code of the binary header: 3 for 16-bit data, 1 for IBM
// floats, 5 for IEEE floats.
std::int16_t SegyFormatCode(const TSegyExportOptions& options);

// Writes input (a data file whose header is in the header globals) to
// output. Errors are shown (error box) and give false; nothing is then left
// under output's name that was not there before.
bool ExportSegy(const std::string& input, const std::string& output, const TSegyExportOptions& options,
                const TSegyExportHooks& hooks);
