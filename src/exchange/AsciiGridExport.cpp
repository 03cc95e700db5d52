/*
 * Turns the profile described by the global header into a Surfer text grid. The trace file is read
 * once, front to back, into a single array ordered trace by trace; value range and extents are
 * then worked out, and the text is built in memory and written in one go. The sorting flag changes
 * only the order in which the array is walked and the order of the two axes in the header lines.
 */
#include "exchange/AsciiGridExport.h"

#include "datafile/FileHeader.h"
#include "datafile/TraceRecord.h"
#include "exchange/SegyExport.h"
#include "platform/BinaryFile.h"
#include "platform/Dialogs.h"
#include "platform/SafeRewrite.h"
#include "processing/EditValueFiles.h"

#include <algorithm>
#include <new>
#include <vector>

namespace {

// Two reals in the 23-character exponent form, one blank apart.
std::string Pair(float a, float b) { return FormatEditFileReal(a) + " " + FormatEditFileReal(b); }

} // namespace

bool ExportSurferGrid(const std::string& input, const std::string& output, bool firstSortingX) {
  const int n = Header.TraceCount, ns = Header.SamplesPerTrace;
  platform::TBinaryFile in(input);
  if (!in.OpenRead(TraceRecordLength())) {
    platform::ShowError("error during opening inputfile " + input);
    return false;
  }
  // The whole profile is held once instead of being re-read for every row.
  std::vector<float> samples;
  // The product is formed in size_t, so large trace and sample counts do not overflow a 32-bit
  // int.
  try {
    samples.resize(static_cast<std::size_t>(n) * static_cast<std::size_t>(ns));
  } catch (const std::bad_alloc&) {
    platform::ShowError("not enough memory for the grid of " + input);
    return false;
  }
  for (int t = 0; t < n; ++t) {
    ReadTraceRecord(in, TraceIo.TraceSamples.data(), ns);
    if (TraceIo.TraceReadShort) {
      platform::ShowError("error during reading inputfile " + input + " - trace " + std::to_string(t + 1));
      return false;
    }
    // TraceSamples counts from 1, the grid array from 0: sample 1 of trace t (from 0) lands at t *
    // ns.
    std::copy_n(TraceIo.TraceSamples.data() + 1, ns, samples.begin() + static_cast<std::ptrdiff_t>(t) * ns);
  }
  in.Close();

  double start = 0, end = 0;
  GetProfileCoordinateRange(start, end);
  // Without samples min_element would return the end iterator, which must not be dereferenced.
  const auto [lo, hi] = samples.empty()
                            ? std::pair<float, float>{0, 0}
                            : std::pair<float, float>{*std::min_element(samples.begin(), samples.end()),
                                                      *std::max_element(samples.begin(), samples.end())};
  const float x0 = static_cast<float>(start);
  // The extent runs from first to last node, hence n - 1 steps: 5 traces 0.5 apart from 10 end at
  // 12.
  const float x1 = static_cast<float>(start + (n - 1) * static_cast<double>(Header.TraceIncrement));
  const float t0 = static_cast<float>(Header.StartTime);
  const float t1 =
      static_cast<float>(Header.StartTime + (ns - 1) * static_cast<double>(Header.TimeIncrement));

  std::string text = "DSAA\r\n";
  if (firstSortingX)
    text +=
        std::to_string(n) + " " + std::to_string(ns) + "\r\n" + Pair(x0, x1) + "\r\n" + Pair(t0, t1) + "\r\n";
  else
    text +=
        std::to_string(ns) + " " + std::to_string(n) + "\r\n" + Pair(t0, t1) + "\r\n" + Pair(x0, x1) + "\r\n";
  text += Pair(lo, hi) + "\r\n";
  const int rows = firstSortingX ? ns : n, columns = firstSortingX ? n : ns;
  for (int r = 0; r < rows; ++r) {
    for (int c = 0; c < columns; ++c) {
      // With 3 traces of 4 samples, row 1 and column 2 give 2 * 4 + 1 = 9 when sorted by distance,
      // the second sample of the third trace.
      const std::size_t at =
          firstSortingX ? static_cast<std::size_t>(c) * ns + r : static_cast<std::size_t>(r) * ns + c;
      if (c > 0) text += ' ';
      text += FormatEditFileReal(samples[at]);
    }
    text += "\r\n";
  }
  if (!platform::WriteFileSafely(output, text)) {
    platform::ShowError(kExportWriteErrorMessage);
    return false;
  }
  return true;
}
