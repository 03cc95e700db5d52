// The traces of one printed line at printer resolution. Point-mode data go
// either into the line's plot bitmap file (fast print: the page stretches
// the file onto the data rectangle) or onto the printer as rectangles of
// equal colour, one colour after the other (slow print); wiggles are drawn
// on the printer canvas directly. A section whose bitmap would be too large
// is not printed: the call says in how many strips the caller must print
// it. The window slot of the line holds the page section for the duration
// of the call and has its own values back afterwards.
#pragma once
#include "graphics/Canvas.h"

#include <cstdint>
#include <string>

// The largest fast-print bitmap before a section is printed in strips, and
// the largest slow-print buffer.
inline constexpr std::int64_t kMaxPrintPartitionBytes = 4000000;
inline constexpr std::int64_t kMaxSlowPrintBytes = 100000000;

struct TTracePrintStats {
  // Rectangles of the last slow print.
  std::int64_t Rectangles = 0;
};
inline TTracePrintStats TracePrintStats;

// Printer: the canvas of the page (ToPrinter is 1 in every call and names
// it). TraceData false draws only the wiggles over the colours of a
// point-mode line. Failed is set on every failure (its message shown);
// SplitRequired with PartitionCount tells the strips the section needs.
void PrintProfileTraces(TCanvas& Printer, TImage& Image, bool UseStoredDisplaySettings, int ToPrinter,
                        bool FastPrint, bool TraceData, std::string& DataFileName, int Line,
                        float& PageXStart, float& PageXEnd, float& PageYMin, float& PageYMax,
                        float& XPerPixel, float& YPerPixel, TRect& PageRect, int WidthPx, int HeightPx,
                        bool& Failed, bool& SplitRequired, int& PartitionCount, float& PrintScreenScale);
