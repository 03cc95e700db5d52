/*
 * Fills the shared edit value table from trace headers, comment markers, a topography file or its
 * own first entries. Entries are appended at EditValueCount, and every filler checks the capacity
 * before it writes. The times column changes meaning with the filler: it holds delays, muting
 * times, heights or positions along the line. The functions that read a data file rely on the
 * header globals already describing it.
 */
#include "geometry/EditValueFillers.h"

#include "datafile/FileHeader.h"
#include "datafile/ProfileRange.h"
#include "datafile/TraceRecord.h"
#include "model/EditValues.h"
#include "model/PlotSettings.h"
#include "model/Settings.h"
#include "platform/BinaryFile.h"
#include "platform/Dialogs.h"
#include "platform/Rounding.h"
#include "platform/TextFile.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <sstream>
#include <vector>

namespace {

struct TTraceShift {
  std::int32_t Trace;
  double Position;
  float Delay;
};

// The delays and positions of the traces that could be read whole; false
// when the file cannot be opened.
bool ReadTraceShifts(const std::string& dataFile, std::vector<TTraceShift>& shifts) {
  platform::TBinaryFile file(dataFile);
  if (dataFile.empty() || !file.OpenRead(TraceRecordLength())) {
    file.IOResult();
    return false;
  }
  for (std::int32_t t = 1; t <= Header.TraceCount; ++t) {
    ReadTraceRecord(file, TraceIo.TraceSamples.data(), Header.SamplesPerTrace);
    if (TraceIo.TraceReadShort) break;
    const TTraceHeaderRecord& h = TraceIo.TraceHeader();
    // Either the distance stored in the trace or the nominal one: with a start of 10 and an
    // increment of 0.5, trace 3 lies at 11.
    const double position =
        PlotSettings.UseTraceHeaderDistances
            ? static_cast<double>(h.Distance)
            : ProfileRange.ProfileStart + (t - 1) * static_cast<double>(Header.TraceIncrement);
    shifts.push_back({t, position, h.TimeDelay});
  }
  file.Close();
  file.IOResult();
  return true;
}

// The position of every trace that carries a comment marker whose text
// takes; false when the file cannot be opened.
template <typename Takes> bool CollectMarkerPositions(const std::string& dataFile, const Takes& takes) {
  // The public marker functions differ only in the test they pass as takes. Traces are visited in
  // file order, so the entries come out by ascending trace number, and reading stops as soon as
  // the table is full.
  platform::TBinaryFile file(dataFile);
  if (dataFile.empty() || !file.OpenRead(TraceRecordLength())) {
    file.IOResult();
    return false;
  }
  // Cleared only once the file is open, which is what keeps the old table on failure.
  ClearEditValueTable();
  TEditValueTable& table = EditValueTable;
  for (std::int32_t t = 1; t <= Header.TraceCount && table.EditValueCount < kEditValueCapacity; ++t) {
    ReadTraceRecord(file, TraceIo.TraceSamples.data(), Header.SamplesPerTrace);
    if (TraceIo.TraceReadShort) break;
    const TTraceHeaderRecord& h = TraceIo.TraceHeader();
    if (h.Marker <= 100) continue;
    std::string text;
    ReadCommentMarkerText(text, h.Marker);
    if (!takes(text)) continue;
    const double position =
        PlotSettings.UseTraceHeaderDistances
            ? static_cast<double>(h.Distance)
            : ProfileRange.ProfileStart + (t - 1) * static_cast<double>(Header.TraceIncrement);
    table.EditValueTimes[static_cast<std::size_t>(table.EditValueCount++)] = static_cast<float>(position);
  }
  file.Close();
  file.IOResult();
  return true;
}

// Lines longer than this keep only the traces where the delay steps.
constexpr std::size_t kEveryTraceLimit = 100;

} // namespace

void CollectTraceHeaderShifts(const std::string& dataFile) {
  std::vector<TTraceShift> shifts;
  if (!ReadTraceShifts(dataFile, shifts)) return;
  // The shifts are already in memory, so the old entries are given up only after a successful
  // read.
  ClearEditValueTable();
  TEditValueTable& t = EditValueTable;
  const std::size_t n = shifts.size();
  for (std::size_t k = 0; k < n && t.EditValueCount < kEditValueCapacity; ++k) {
    // The tests for the first and last trace come first and keep k - 1 and k + 1 inside the list.
    // A change keeps the traces on both sides: on a long line the delays 0, 0, 0, 5, 5, 5 leave
    // traces 1, 3, 4 and 6.
    const bool step = k == 0 || k + 1 == n || shifts[k].Delay != shifts[k - 1].Delay ||
                      shifts[k].Delay != shifts[k + 1].Delay;
    // The header's trace count decides whether a line is long, not the number of traces read.
    if (Header.TraceCount > static_cast<std::int32_t>(kEveryTraceLimit) && !step) continue;
    const std::size_t e = static_cast<std::size_t>(t.EditValueCount++);
    t.EditValueTraceNumbers[e] = shifts[k].Trace;
    t.EditValuePositions[e] = static_cast<float>(shifts[k].Position);
    t.EditValueTimes[e] = shifts[k].Delay;
  }
}

void RepeatMutingPointsPeriodically() {
  TEditValueTable& t = EditValueTable;
  // Fixed before anything is appended, so copies are made from the original points only and never
  // from other copies.
  const std::int32_t n = std::min(t.EditValueCount, kEditValueCapacity);
  if (n < 1 || t.EditValueTraceNumbers[0] != 1) {
    platform::ShowError("first muting point must be set for trace number 1");
    return;
  }
  if (n < 2) {
    platform::ShowError("at least 2 muting points must be entered");
    return;
  }
  const std::int32_t period = t.EditValueTraceNumbers[static_cast<std::size_t>(n - 1)];
  if (period < 1) return;
  // Points at traces 1, 20 and 50 on a line of 120 traces have period 50: the first repeat adds
  // 51, 70 and 100, the second 101, 120 and 150, and the next start, 150, ends the loop. The last
  // repeat is written whole, so points may lie beyond the line. The 64-bit counter cannot overflow
  // while it passes the trace count.
  for (std::int64_t reached = period, r = 1; reached < Header.TraceCount; reached += period, ++r)
    for (std::int32_t k = 0; k < n && t.EditValueCount < kEditValueCapacity; ++k) {
      const std::size_t source = static_cast<std::size_t>(k);
      const std::size_t e = static_cast<std::size_t>(t.EditValueCount++);
      t.EditValueTraceNumbers[e] = t.EditValueTraceNumbers[source] + static_cast<std::int32_t>(r * period);
      t.EditValueTimes[e] = t.EditValueTimes[source];
    }
}

namespace {

// x and (when present) z of one line; false for a line whose items are no
// numbers. An empty line keeps both.
bool ParseTopographyLine(const std::string& line, double& x, double& z) {
  std::istringstream in(line);
  std::string first, second;
  if (!(in >> first)) return true;
  char* end = nullptr;
  const double vx = std::strtod(first.c_str(), &end);
  // The whole item must be used up by the conversion, so 12.5 is taken and 12.5m refused.
  if (end == first.c_str() || *end != '\0') return false;
  x = vx;
  if (!(in >> second)) return true;
  const double vz = std::strtod(second.c_str(), &end);
  if (end == second.c_str() || *end != '\0') return false;
  z = vz;
  return true;
}

} // namespace

void ReadTopographyIntoEditValues(bool& error, const std::string& topographyFile) {
  error = false;
  std::vector<std::string> lines;
  if (!platform::ReadTextLines(topographyFile, lines)) {
    platform::ShowError("error during opening topography file " + topographyFile);
    error = true;
    return;
  }
  TEditValueTable& t = EditValueTable;
  t.EditValueCount = 0;
  std::fill(t.EditValueTraceNumbers.begin(), t.EditValueTraceNumbers.end(), 0);
  std::fill(t.EditValueTimes.begin(), t.EditValueTimes.end(), 0.0f);
  // Declared outside the loop so that a line with x alone takes the height of the point before it:
  // 30 after 20 4 gives height 4 at 30.
  double x = 0, z = 0;
  for (const std::string& line : lines) {
    if (!ParseTopographyLine(line, x, z)) {
      t.EditValueCount = 0;
      platform::ShowError("error during reading topography file " + topographyFile);
      error = true;
      return;
    }
    // With a start of 100 and an increment of 0.5, x = 101 gives Round(2) + 1 = trace 3. An
    // increment of 0 or less cannot be divided by; it yields 0, which the next test leaves out.
    const double increment = Header.TraceIncrement;
    const std::int64_t trace =
        increment > 0 ? platform::Round((x - ProfileRange.ProfileStart) / increment) + 1 : 0;
    if (trace <= 0 || trace > INT32_MAX) continue;
    // Unlike the marker functions, which stop at a full table and keep it, one point too many
    // discards all points read so far.
    if (t.EditValueCount >= kEditValueCapacity) {
      t.EditValueCount = 0;
      platform::ShowError("max. number " + std::to_string(kEditValueCapacity) + " of edit traces reached");
      error = true;
      return;
    }
    const std::size_t e = static_cast<std::size_t>(t.EditValueCount++);
    t.EditValueTraceNumbers[e] = static_cast<std::int32_t>(trace);
    t.EditValueTimes[e] = static_cast<float>(std::max(0.0, z));
  }
}

bool CollectConstructionChangeMarkers(const std::string& dataFile) {
  const std::string& change = Settings.ConstructionChangeMarker;
  // rfind with start 0 can match at the first character only, which makes this a test for a
  // prefix.
  return CollectMarkerPositions(dataFile,
                                [&change](const std::string& text) { return text.rfind(change, 0) == 0; });
}

bool CollectCommentMarkerPositions(const std::string& dataFile, bool onlyConstruction) {
  const std::string& change = Settings.ConstructionChangeMarker;
  return CollectMarkerPositions(
      dataFile, [&](const std::string& text) { return onlyConstruction ? text == change : !text.empty(); });
}
