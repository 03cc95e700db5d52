// Reader of GSSI RADAN radar files (.DZT) for the import formats "RADAN" and
// "RADAN_ANALOG" (code 1): the channel headers (one per channel, each as long
// as its own data offset) and the scans, interleaved by channel, whose first
// two samples carry the scan's mark. The header reader fills the header
// globals and `ConversionRun`; the scan reader turns scan
// `ConversionRun.TraceIndex` into `TraceIo.TraceSamples[1..SamplesPerTrace]`
// and `TraceHeader.Marker`, drawing visible marks into 8- and 16-bit data
// unless `Header.MarkerFlag` is 1. The marker window is
// `Settings.MinMarkerValue`..`MaxMarkerValue`, compared as unsigned 16-bit.
#pragma once
#include <cstdint>

inline constexpr int kRadanFixedHeaderSize = 128;
// First scan of a 32-bit file whose data offset is below 1024.
inline constexpr std::int64_t kRadanLargeHeaderDataStart = 131072;

inline constexpr const char* kRadanTooShortMessage = "RADAN-file too short - no complete header found";
inline constexpr const char* kRadanSamplesMessage =
    "number of samples per scan within RADAN-header not valid (0 or above 65000) - please check format";
inline constexpr const char* kRadanBitsMessage =
    "bits per sample within RADAN-header not 8, 16 or 32 - please check format";
inline constexpr const char* kRadanNoScansMessage = "no complete scan within RADAN-file";
inline constexpr const char* kRadanSingleHeaderMessage =
    "strange values for first trace of first channel - please check if single header is correct";

// Reads one channel header from the current position of
// `ConversionRun.InputFile` and leaves the file behind it. first is true for
// the first channel. With "single header" the calls for further channels
// read only the tag and go back. False when the header is incomplete, or when
// its sample count is 0 or above 65000 (the input file is then closed).
bool ReadRadanHeader(bool first);

// Square wave of +-128 (8-bit) or +-32768 (16-bit) over the first tenth of
// the raw scan, so that a marker shows in the data.
void DrawRadanMarker8(std::int32_t sign);
void DrawRadanMarker16(std::int32_t sign);

// The header phase of code 1 on the open `ConversionRun.InputFile`: every
// channel header, the format settings (output format, plot scale), the start
// of the scans and, without a trace increment, the scan count. failed
// (message shown) for an incomplete or impossible header or a file without a
// complete scan.
void ReadRadanHeaders(bool& failed);

// Reads and decodes scan `ConversionRun.TraceIndex` at the current position.
// False at the end of the file, or (with a warning) for a scan cut short by
// it, after which the file stands at its end.
bool ReadRadanScan();
