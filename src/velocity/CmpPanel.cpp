/*
 * Holds the ensemble selection of the panel and turns it into labels, tables, lists and files.
 * Choosing a sorting copies its number range from the geometry into the shared CmpPanel globals,
 * and the stepping, the file label and the ensemble choice then work from these, so
 * ChooseCmpSorting has to run before them. Ticks are kept per ensemble number and saved in a
 * project file named after the sorting. Other routines write the geometry as text, save the sorted
 * scratch profile under a new name, read receiver offsets and count the CMP coverage.
 */
#include "velocity/CmpPanel.h"

#include "base/TextRoutines.h"
#include "datafile/FileHeader.h"
#include "datafile/ProfileUtilities.h"
#include "model/HeaderGlobals.h"
#include "model/Settings.h"
#include "platform/Dialogs.h"
#include "platform/FloatText.h"
#include "platform/Paths.h"
#include "platform/SafeRewrite.h"
#include "platform/TextFile.h"

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <iterator>

namespace {

std::string G7(double x) { return platform::FormatGeneral(x, 7); }

// The lowest number exceeds the highest, so a loop over this range runs no round.
const TSortNumberRange kNone{1, 0};

} // namespace

TEnsembleKind EnsembleKindOf(std::int32_t sorting) {
  switch (sorting) {
  case kSortShot:
    return TEnsembleKind::Shot;
  case kSortReceiver:
    return TEnsembleKind::Receiver;
  case kSortOffset:
    return TEnsembleKind::Offset;
  default:
    return TEnsembleKind::Cmp;
  }
}

// An unknown sorting gives the empty range here, although EnsembleKindOf treats the same value as
// CMP.
TSortNumberRange SortingRange(std::int32_t sorting, const TCmpGeometry& g) {
  switch (sorting) {
  case kSortCmp:
    return g.CmpRange;
  case kSortShot:
    return g.ShotRange;
  case kSortReceiver:
    return g.ReceiverRange;
  case kSortOffset:
    return g.OffsetRange;
  default:
    return kNone;
  }
}

// Any narrower selection and step made before are lost: first and last become the full range
// again. The low and high values set with them are the limits StepCmpEnsembles clamps to.
void ChooseCmpSorting(std::int32_t sorting, const TCmpGeometry& g) {
  TCmpPanelGlobals& p = CmpPanel;
  p.Sorting = sorting;
  p.CmpEnsembleStep = 1;
  const TSortNumberRange r = SortingRange(sorting, g);
  p.CmpFirstEnsemble = p.CmpEnsembleLow = r.Lowest;
  p.CmpLastEnsemble = p.CmpEnsembleHigh = r.Highest;
}

std::pair<std::string, std::string> CmpSortingLabels(std::int32_t sorting, std::int32_t low, std::int32_t high) {
  static const char* const first[] = {"1. CMP (>=", "1. shot (>=", "1. receiv. (>=", "1. offset (>="};
  static const char* const last[] = {"last CMP (<=", "last shot (<=", "last receiv.(<=", "last offset(<="};
  // The sorting is the array index, so the kSort constants must stay numbered from 0 in the order
  // CMP, shot, receiver, offset. The same holds for the other prefix tables below.
  if (sorting < kSortCmp || sorting > kSortOffset) return {"min.number", "max.number"};
  return {first[sorting] + G7(low) + ")", last[sorting] + G7(high) + ")"};
}

std::pair<std::string, std::string> CmpMeanIncrementLabels(std::int32_t sorting) {
  static const char* const ensemble[] = {"mean CMP-incr.:", "mean shot-incr.:", "mean rec.-incr.:"};
  static const char* const trace[] = {"mean CMP-traceincr.:", "mean shot-traceincr.:", "mean rec.-traceincr.:"};
  // Offset sorting has no mean increments, so it gets two empty labels like an unknown value.
  if (sorting < kSortCmp || sorting > kSortReceiver) return {};
  return {ensemble[sorting] + platform::FormatFixed(CmpSorting.EnsembleMeanIncrement, 15, 2),
          trace[sorting] + platform::FormatFixed(CmpSorting.EnsembleMeanTraceIncrement, 15, 2)};
}

std::string CmpFileInfoLabel(const std::string& file, std::int32_t samples) {
  const TCmpPanelGlobals& p = CmpPanel;
  // A step below 1 counts as 1, which also prevents a division by zero; the stored step stays as
  // it is.
  const std::int32_t step = p.CmpEnsembleStep < 1 ? 1 : p.CmpEnsembleStep;
  return file + " / ensembles: " + std::to_string((p.CmpLastEnsemble - p.CmpFirstEnsemble + 1) / step) +
         " / samples: " + std::to_string(samples);
}

TEnsembleChoice CmpEnsembleChoice(bool fromList) {
  const TCmpPanelGlobals& p = CmpPanel;
  TEnsembleChoice c;
  c.First = p.CmpFirstEnsemble;
  c.Last = p.CmpLastEnsemble;
  c.Step = p.CmpEnsembleStep < 1 ? 1 : p.CmpEnsembleStep;
  c.FromList = fromList;
  // Without the list Checked stays empty, so the ticks travel along only when they decide the
  // choice.
  if (fromList) c.Checked = p.EnsembleTicks;
  return c;
}

void StepCmpEnsembles(int direction) {
  TCmpPanelGlobals& p = CmpPanel;
  // Computed in 64 bits so that neither the product nor the sums below overflow before they are
  // clamped.
  const std::int64_t step = static_cast<std::int64_t>(p.CmpEnsembleStep) * direction;
  const auto clamp = [&p](std::int64_t v) {
    return static_cast<std::int32_t>(std::max<std::int64_t>(p.CmpEnsembleLow, std::min<std::int64_t>(v, p.CmpEnsembleHigh)));
  };
  // Each end is clamped by itself, so the selection can shrink at the limits: within 1 to 100, the
  // selection 91 to 95 stepped by 10 becomes 100 to 100.
  p.CmpFirstEnsemble = clamp(p.CmpFirstEnsemble + step);
  p.CmpLastEnsemble = clamp(p.CmpLastEnsemble + step);
}

// The residual switch changes the code only for Stack and Correct. SlantStart leaves the switch
// and is decided by the sorting at the end.
std::int32_t NmoOperationOf(TNmoButton button, bool correctResiduals, std::int32_t sorting) {
  switch (button) {
  case TNmoButton::Stack:
    return correctResiduals ? 4 : 0;
  case TNmoButton::Correct:
    return correctResiduals ? 5 : 2;
  case TNmoButton::Residuals:
    return 3;
  case TNmoButton::Inverse:
    return 7;
  case TNmoButton::SlantStart:
    break;
  }
  return sorting == kSortReceiver ? 1 : 6;
}

// Show 0 lists one row per shot, show 1 one row per trace, each under a heading row; any other
// value returns no rows at all.
std::vector<std::vector<std::string>> CmpGeometryTableRows(std::int32_t show, TCmpGeometry& g) {
  std::vector<std::vector<std::string>> rows;
  if (show == 0) {
    rows.push_back({"shot no", "1.trace", "last trace", "shot x", "shot y", "recx start", "recx end",
                    "recy start", "recy end"});
    std::vector<TEnsembleEntry> list;
    // Trace numbers count from 1 and the arrays from 0; a trace outside the array shows as "0"
    // instead of being read.
    const auto at = [](const std::vector<double>& v, std::int32_t trace) {
      return trace >= 1 && trace <= static_cast<std::int32_t>(v.size()) ? G7(v[static_cast<std::size_t>(trace - 1)])
                                                                         : std::string("0");
    };
    for (std::int32_t shot = 1; shot <= g.ShotRange.Highest; ++shot) {
      SelectEnsembleTraces(shot, TEnsembleKind::Shot, g, list);
      // The first and last trace of the row are the ends of the sorted list, so sorting has to
      // come before front and back are taken.
      SortEnsembleTraces(TEnsembleKind::Shot, list);
      // A shot number without traces still gets a row, filled from a default entry, so the row
      // position keeps matching the shot number.
      const TEnsembleEntry first = list.empty() ? TEnsembleEntry{} : list.front();
      const TEnsembleEntry last = list.empty() ? first : list.back();
      rows.push_back({G7(first.Shot), G7(first.Trace), G7(last.Trace), at(g.ShotX, first.Trace),
                      at(g.ShotY, first.Trace), at(g.ReceiverX, first.Trace), at(g.ReceiverX, last.Trace),
                      at(g.ReceiverY, first.Trace), at(g.ReceiverY, last.Trace)});
    }
  } else if (show == 1) {
    rows.push_back({"trace", "shot", "receiver", "CMP", "offset"});
    // The count of the sorting takes precedence when there is one, otherwise that of the geometry.
    // Only the shot numbers bound it, so the receiver, CMP and offset arrays must be at least as
    // long.
    const std::int32_t n = std::min(CmpSorting.SortNumberCount > 0 ? CmpSorting.SortNumberCount : g.Count(),
                                    static_cast<std::int32_t>(g.ShotNumbers.size()));
    for (std::int32_t i = 0; i < n; ++i) {
      const auto k = static_cast<std::size_t>(i);
      rows.push_back({G7(i + 1), G7(g.ShotNumbers[k]), G7(g.ReceiverNumbers[k]), G7(g.CmpNumbers[k]),
                      G7(g.OffsetNumbers[k])});
    }
  }
  return rows;
}

std::string EnsembleListEntryText(std::int32_t sorting, std::int32_t n) {
  static const char* const prefix[] = {"CMP ", "shot ", "receiver ", "offset "};
  return (sorting >= kSortCmp && sorting <= kSortOffset ? prefix[sorting] : "") + std::to_string(n);
}

// An unknown sorting falls back to the CMP list's file, so saving with one would replace that
// list.
std::string EnsembleListFileName(std::int32_t sorting) {
  static const char* const prefix[] = {"CMP_", "SHOT_", "RECEIVER_", "OFFSET_"};
  return Settings.ProjectDirectory + "/" +
         (sorting >= kSortCmp && sorting <= kSortOffset ? prefix[sorting] : prefix[0]) + "Ensemble.list";
}

// Entry e holds ensemble number e + 1 as one raw byte, 1 or 0, not as a digit character.
bool SaveEnsembleList(std::int32_t sorting, const std::vector<bool>& ticks) {
  std::string bytes;
  for (bool t : ticks)
    bytes.push_back(t ? '\1' : '\0');
  return platform::WriteFileSafely(EnsembleListFileName(sorting), bytes);
}

// The caller sizes ticks beforehand; the file never changes their number.
void LoadEnsembleList(std::int32_t sorting, std::vector<bool>& ticks) {
  std::ifstream in(platform::ResolveExisting(EnsembleListFileName(sorting)), std::ios::binary);
  if (!in) return;
  const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // No byte says nothing about any entry: the ticks stay as a missing file
  // leaves them.
  if (bytes.empty()) return;
  // A file shorter than the list repeats its last byte: bytes 1, 0, 1 for five entries give 1, 0,
  // 1, 1, 1. Surplus bytes are ignored, and any value but 1 means unticked.
  for (std::size_t e = 0; e < ticks.size(); ++e)
    ticks[e] = bytes[std::min(e, bytes.size() - 1)] == '\1';
}

// Replaces the ticks rather than adding to them. First 2, last 9 and step 3 tick the ensembles 2,
// 5 and 8, which are the entries 1, 4 and 7.
void TakeOverEnsembleRange(std::vector<bool>& ticks, std::int32_t first, std::int32_t last, std::int32_t step) {
  std::fill(ticks.begin(), ticks.end(), false);
  if (step < 1) step = 1;
  // The 64-bit counter lets the loop end even when last is the largest 32-bit number. Steps count
  // from first even where that lies below 1; such numbers are just not ticked.
  for (std::int64_t n = first; n <= last; ++n)
    if ((n - first) % step == 0 && n >= 1 && n <= static_cast<std::int64_t>(ticks.size()))
      ticks[static_cast<std::size_t>(n - 1)] = true;
}

std::string GeometryAsciiFileName(const std::string& chosen) {
  std::string base = chosen;
  const std::string ext = platform::ExtractFileExt(chosen);
  // Only a short extension, at most five characters with its dot, is replaced: line.dat becomes
  // line.dst, but line.profile becomes line.profile.dst.
  if (!ext.empty() && ext.size() <= 5) base = chosen.substr(0, chosen.size() - ext.size());
  return base + ".dst";
}

std::string GeometryAsciiLine(std::int32_t trace, const TCmpGeometry& g) {
  const auto k = static_cast<std::size_t>(trace - 1);
  // An array too short for this trace yields 0, so each line keeps its six columns.
  const auto v = [k](const std::vector<double>& a) { return k < a.size() ? a[k] : 0.0; };
  return std::to_string(trace) + " " + DefaultRealText(v(g.Positions)) + " " + DefaultRealText(v(g.ShotX)) + " " +
         DefaultRealText(v(g.ShotY)) + " " + DefaultRealText(v(g.ReceiverX)) + " " + DefaultRealText(v(g.ReceiverY));
}

bool SaveGeometryAsciiFile(const std::string& chosen, const TCmpGeometry& g) {
  const std::string name = GeometryAsciiFileName(chosen);
  std::vector<std::string> lines;
  const std::int32_t n = std::min(Header.TraceCount, g.Count());
  // A negative trace count would turn into a huge size here; with max it reserves nothing and the
  // table is written empty.
  lines.reserve(static_cast<std::size_t>(std::max(n, 0)));
  for (std::int32_t i = 1; i <= n; ++i)
    lines.push_back(GeometryAsciiLine(i, g));
  // Through a scratch file: a failed write leaves no partial table behind
  // (and an earlier table of that name as it was).
  if (!platform::WriteTextLines(name, lines)) {
    platform::ShowError("error during writing file " + name);
    return false;
  }
  return true;
}

bool SaveSortedEnsemblesAs(const std::string& typed) {
  const TCmpPanelGlobals& p = CmpPanel;
  // Folder and extension of the typed name are dropped below, so the result lands in the project's
  // procdata folder whatever path was typed.
  const std::string name = platform::ChangeFileExt(typed, "");
  if (name.empty()) return false;
  const std::string folder = Settings.ProjectDirectory + "/" + platform::CanonicalFolderName("procdata");
  const std::string data = folder + "/" + platform::ExtractFileName(name) + ".00t";
  const std::string parameter = folder + "/" + platform::ExtractFileName(name) + ".00r";
  const std::string dummy = Settings.ProjectDirectory + "/DUMMYDAT.DAT";
  // Refuses a name that would overwrite the data or parameter file the sorting came from. Existing
  // names are resolved first so that both sides compare as they are on disk.
  if (!p.CmpUnsortedDataFileName.empty() &&
      (platform::SamePath(platform::ResolveExisting(data), p.CmpUnsortedDataFileName) ||
       platform::SamePath(platform::ResolveExisting(parameter), p.CmpUnsortedParameterFileName))) {
    platform::ShowError("the sorted ensembles cannot replace the unsorted line " + p.CmpUnsortedDataFileName);
    return false;
  }
  Header.ParameterFileName = ParameterFileNameOf(dummy);
  ReadFileHeaderRecord(1, 1, 0);
  if (Header.HeaderReadFailed) return false;
  // Set after the header was read, as the value is meant to replace the one from the file. CMP
  // sorting doubles it: a saved increment of 0.5 becomes 1. The global header keeps describing the
  // sorted profile afterwards.
  Header.TraceIncrement = p.SavedTraceIncrement * (p.Sorting == kSortCmp ? 2.0f : 1.0f);
  return CopyProfileWithHeader(dummy, data, parameter);
}

bool LoadNonEquidistantReceivers(const std::string& file, std::int32_t channels, std::size_t capacity,
                                 std::vector<float>& offsets, std::vector<std::string>& listing) {
  // This and the failed read below return before offsets and listing are touched, so the caller
  // keeps its earlier configuration.
  if (channels <= 0) {
    platform::ShowError("nr. of channels is set to 0 - please change before loading the receiver configuration file");
    return false;
  }
  std::vector<std::string> lines;
  if (!platform::ReadTextLines(file, lines)) {
    platform::ShowError("error during opening receiver configuration file " + file);
    return false;
  }
  // Never more entries than the work buffer holds, whatever the channel
  // count says.
  const std::size_t n = std::min(static_cast<std::size_t>(channels), capacity);
  // All n entries exist from the start, so channels the file does not supply stay 0.
  offsets.assign(n, 0.0f);
  listing.clear();
  std::size_t read = 0;
  for (const std::string& line : lines) {
    if (read >= n) break;
    // The number leads the line; what follows it is a comment. A line that
    // does not start with a number ends the reading.
    const std::size_t from = line.find_first_not_of(" \t");
    // Blank lines are skipped and do not end the reading.
    if (from == std::string::npos) continue;
    const std::size_t to = line.find_first_of(" \t", from);
    long double v = 0;
    if (!platform::ParseFloat(std::string_view(line).substr(from, to == std::string::npos ? to : to - from), v))
      break;
    offsets[read++] = static_cast<float>(v);
    char text[48];
    // The counter was already raised, so the listing numbers from 1: a third value of 12.5 shows
    // as 12.50 and 3.
    std::snprintf(text, sizeof text, "%8.2f %4zu", static_cast<double>(v), read);
    listing.emplace_back(text);
  }
  // Compared with the entered channel count, not with n, so a list cut by the capacity warns as
  // well. The result is still true and the values read are kept.
  if (read < static_cast<std::size_t>(channels))
    platform::ShowWarning("number of receivers within receiver configuration file smaller than entered nr. of channels");
  return true;
}

std::vector<std::int32_t> CmpCoverage(const TCmpGeometry& g) {
  // The CMP number itself is the index, hence one slot more than the highest number. Numbers 1, 2,
  // 2, 3 give 0, 1, 2, 1; negative numbers and those above the range are not counted.
  std::vector<std::int32_t> counts(static_cast<std::size_t>(std::max(g.CmpRange.Highest, 0)) + 1, 0);
  for (std::int32_t n : g.CmpNumbers)
    if (n >= 0 && static_cast<std::size_t>(n) < counts.size()) ++counts[static_cast<std::size_t>(n)];
  return counts;
}
