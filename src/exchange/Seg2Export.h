// The SEG-2 writer of the export: a file descriptor block with the trace
// pointers and three strings, then per trace a descriptor of exactly 284
// bytes and its data block, all least significant byte first. Numbers in the
// strings are in exponent form with "." whatever the user's settings.
#pragma once
#include "exchange/BinaryExportFrame.h"

#include <string>

inline constexpr const char* kSeg2TraceLimitMessage =
    "max. number of traces for SEG2-format is restricted to 16383";
inline constexpr int kSeg2MaxTraces = 16383;
inline constexpr int kSeg2TraceDescriptorSize = 284;

// v in exponent form with digits significant digits and a two-digit
// exponent, a blank before it when not negative ("  1.00000000000E-01" has
// 18 characters for 12 digits). Values whose exponent would need three
// digits are held to the nearest two-digit one so that every block keeps
// its fixed size.
std::string Seg2Number(double v, int digits);
// A time of the profile's unit in seconds (depth data unchanged).
double Seg2Seconds(double value);

// Writes the profile to output; more than 16383 traces are cut to 16383
// after a warning (and Header.TraceCount says so afterwards).
bool ExportSeg2(const std::string& input, const std::string& output, const TExportHooks& hooks);
