/*
 * Splits a combined crosshole profile in two passes and prepares the file list that gives its
 * depths. The first pass finds the channel count from runs of equal ensemble numbers; the second
 * copies each trace, with its depth written into the trace header, to a scratch file of its
 * channel. Only when the copying has succeeded are the scratch files committed, channel by
 * channel, as data and parameter file pairs. Both passes work through the globals Header and
 * TraceIo, so the parameter file of the combined profile has to be read before either, and Header
 * is changed to describe the outputs only after the copying.
 */
#include "exchange/CrossholeFiles.h"

#include "datafile/FileHeader.h"
#include "datafile/ProfileUtilities.h"
#include "datafile/TraceRecord.h"
#include "geometry/BoreholeGeometry.h"
#include "model/HeaderGlobals.h"
#include "platform/BinaryFile.h"
#include "platform/Dialogs.h"
#include "platform/Paths.h"
#include "platform/SafeRewrite.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <filesystem>
#include <memory>

namespace {

// The message in SplitCrossholeChannels spells this limit out as text, so both have to change
// together.
constexpr std::int32_t kMaxChannels = 20;

// Uses the error_code overload, so that a file that cannot be removed does not throw out of a
// cleanup path.
void RemoveScratch(const std::string& file) {
  std::error_code ignored;
  std::filesystem::remove(file, ignored);
}

// The cast to unsigned char is needed because toupper is undefined for negative values, which
// plain char can hold for letters beyond ASCII.
std::string Upper(std::string s) {
  for (char& c : s)
    c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return s;
}

std::string BaseName(const std::string& path) {
  const auto at = path.find_last_of("\\/");
  return at == std::string::npos ? path : path.substr(at + 1);
}

// Name "A" with Plus and channel 3 gives A_plus_C03 and the extension, so the .DAT and .PAR of a
// channel differ in nothing else.
std::string ChannelFile(const TCrossholeSplit& s, std::int32_t c, const char* extension) {
  char cc[8];
  std::snprintf(cc, sizeof cc, "%02d", c);
  return platform::JoinPath(s.Folder, s.Name + CrossholeSuffix(s.Excitation) + "_C" + cc + extension);
}

// The longest run of consecutive traces with the same ensemble number.
// False when the profile does not open (nothing shown) or ends before the
// trace count of its parameter file (shown).
bool CountChannels(const std::string& profile, std::int32_t& channels, bool& shown) {
  platform::TBinaryFile in(profile);
  if (!in.OpenRead(TraceRecordLength())) return false;
  channels = 0;
  std::int32_t run = 0, previous = 0;
  for (std::int32_t t = 1; t <= Header.TraceCount; ++t) {
    ReadTraceRecord(in, TraceIo.TraceSamples.data(), Header.SamplesPerTrace);
    // Depth files cut off at a damaged trace would be taken for whole ones.
    if (TraceReadCutShort(profile, t)) {
      in.Close();
      shown = true;
      return false;
    }
    const std::int32_t e = TraceIo.TraceHeader().EnsembleNumber;
    // Ensemble numbers 1 1 1 2 2 give runs 1 2 3 1 2 and so three channels. The test for t == 1 is
    // needed because a first ensemble number of 0 would equal the initial previous.
    run = t == 1 || e != previous ? 1 : run + 1;
    previous = e;
    channels = std::max(channels, run);
  }
  in.Close();
  return true;
}

// One output channel. Traces counts the records really written and becomes the trace count of the
// channel's parameter file.
struct TChannelOut {
  std::string Scratch, Target;
  platform::TBinaryFile File;
  std::int32_t Traces = 0;
};

// Sets the header values that all depth files share; the trace count differs by channel and is set
// just before each commit.
void SetDepthHeader(const TCrossholeSplit& s) {
  const auto n = s.Depths.size();
  Header.ZStart = n > 0 ? s.Depths.front() : 0;
  Header.ZEnd = n > 0 ? s.Depths.back() : 0;
  // The mean spacing of the list: depths 10, 12 and 14 give (14 - 10) / 2 = 2. Fewer than two
  // depths have no spacing, and 1 avoids the division by zero.
  Header.TraceIncrement = n < 2 ? 1.0f : static_cast<float>((Header.ZEnd - Header.ZStart) / (n - 1.0));
  Header.DataType = 7;
  Header.InputScaling = 1;
  Header.YStart = Header.YEnd = 0;
  Header.ProfileDirection = "Z";
  Header.ProfileConstantDirection = "X";
  if (s.StartTime) Header.StartTime = *s.StartTime;
}

} // namespace

std::vector<TCrossholeEntry> CrossholeEntriesOf(const std::vector<std::string>& chosen) {
  std::vector<TCrossholeEntry> out;
  for (const std::string& f : chosen)
    out.push_back({Upper(BaseName(f)).substr(0, 80), 0});
  // Names are already cut to 80 characters here, so files that agree up to there compare equal and
  // stay in the order chosen.
  std::stable_sort(out.begin(), out.end(),
                   [](const TCrossholeEntry& a, const TCrossholeEntry& b) { return a.Name < b.Name; });
  return out;
}

// Follows the current order of the list and overwrites earlier positions. Each value comes from
// its index, not from the one before, so rounding errors do not add up.
void GenerateCrossholeDepths(std::vector<TCrossholeEntry>& entries, float start, float increment) {
  for (std::size_t i = 0; i < entries.size(); ++i)
    entries[i].Position = start + static_cast<float>(i) * increment;
}

void SortCrossholeByDepths(std::vector<TCrossholeEntry>& entries) {
  // Written as r + 1 < size() because size() - 1 would wrap around for an empty list.
  for (std::size_t r = 0; r + 1 < entries.size(); ++r)
    for (std::size_t p = r + 1; p < entries.size(); ++p)
      if (entries[r].Position > entries[p].Position) std::swap(entries[r], entries[p]);
}

std::string CrossholeSuffix(TCrossholeExcitation e) {
  return e == TCrossholeExcitation::Plus ? "_plus" : e == TCrossholeExcitation::Minus ? "_minus" : "_p-wave";
}

// The result starts out as failed and is cleared only at the very end, so every early return
// reports a failure.
TCrossholeSplitResult SplitCrossholeChannels(const TCrossholeSplit& s) {
  TCrossholeSplitResult r;
  if (!ReadParameterFileOf(s.ConvertedProfile)) {
    platform::ShowError("error during opening file " + s.ConvertedProfile);
    return r;
  }
  std::int32_t channels = 0;
  bool shown = false;
  if (!CountChannels(s.ConvertedProfile, channels, shown)) {
    if (!shown) platform::ShowError("error during opening file " + s.ConvertedProfile);
    return r;
  }
  if (channels > kMaxChannels) {
    platform::ShowInformation("max. number of channels restricted to 20");
    channels = kMaxChannels;
  }
  const std::int32_t recordLength = TraceRecordLength();
  const std::int32_t samples = Header.SamplesPerTrace;
  const std::int32_t traceCount = Header.TraceCount;
  std::vector<std::unique_ptr<TChannelOut>> out;
  for (std::int32_t c = 1; c <= channels; ++c) {
    auto o = std::make_unique<TChannelOut>();
    o->Target = ChannelFile(s, c, ".DAT");
    // Traces go to a scratch name first, so a failed copy leaves existing depth files alone.
    o->Scratch = platform::UniqueScratchName(o->Target);
    o->File.Assign(o->Scratch);
    if (!o->File.Create(recordLength)) {
      platform::ShowError("error during opening output data file " + o->Target);
      for (auto& done : out)
        done->File.Close(), RemoveScratch(done->Scratch);
      return r;
    }
    // Added only after Create has succeeded, so the cleanup above covers just the files that were
    // created.
    out.push_back(std::move(o));
  }
  platform::TBinaryFile in(s.ConvertedProfile);
  in.OpenRead(recordLength);
  std::int32_t place = 0, previous = 0;
  bool failed = false;
  for (std::int32_t t = 1; t <= traceCount && !failed; ++t) {
    ReadTraceRecord(in, TraceIo.TraceSamples.data(), samples);
    if (TraceIo.TraceReadShort) break;
    TTraceHeaderRecord& h = TraceIo.TraceHeader();
    const std::int32_t e = h.EnsembleNumber;
    // Counts places by the same rule as CountChannels, which makes place the channel number; the
    // two have to stay alike.
    place = t == 1 || e != previous ? 1 : place + 1;
    previous = e;
    // Tested before the list check, so traces of channels beyond the limit are not counted in
    // TracesOutsideList.
    if (place > channels) continue;
    // A trace whose file is not in the list has no depth.
    if (e < 1 || static_cast<std::size_t>(e) > s.Depths.size()) {
      ++r.TracesOutsideList;
      continue;
    }
    const float depth = s.Depths[static_cast<std::size_t>(e - 1)];
    // The sign carries the excitation: channel 3 is stored as -3 for Minus and as 3 otherwise.
    h.FieldRecordNumber = s.Excitation == TCrossholeExcitation::Minus ? -place : place;
    h.ShotZ = h.ReceiverZ = h.Distance = depth;
    h.ShotX = 0;
    h.ReceiverX = s.ReceiverOffset;
    TChannelOut& o = *out[static_cast<std::size_t>(place - 1)];
    WriteTraceRecord(o.File, TraceIo.TraceSamples.data(), TraceIo.TraceHeaderRecord, samples, o.Target,
                     recordLength, failed);
    ++o.Traces;
  }
  in.Close();
  for (auto& o : out)
    o->File.Close();
  if (failed) {
    for (auto& o : out)
      RemoveScratch(o->Scratch);
    return r;
  }
  SetDepthHeader(s);
  const bool deviations = !s.SourceTrajectory.empty() && !s.ReceiverTrajectory.empty();
  r.Memo.push_back(std::to_string(channels) + " depth files created");
  for (std::int32_t c = 1; c <= channels; ++c) {
    TChannelOut& o = *out[static_cast<std::size_t>(c - 1)];
    // Channels can differ in length: if one of five files lacks its third trace, channel 3 has
    // four traces and the others five.
    Header.TraceCount = o.Traces;
    // On failure the pairs committed so far stay on disk and in DepthFiles, and the scratch files
    // of the later channels are removed.
    if (CommitDataWithParameterFile(o.Scratch, o.Target, ChannelFile(s, c, ".PAR")) != TPairCommit::Done) {
      platform::ShowError("error during opening output data file " + o.Target);
      for (std::int32_t k = c + 1; k <= channels; ++k)
        RemoveScratch(out[static_cast<std::size_t>(k - 1)]->Scratch);
      return r;
    }
    if (deviations) {
      bool deviationFailed = false;
      ApplyBoreholeDeviations(deviationFailed, o.Target, s.SourceTrajectory, s.ReceiverTrajectory);
    }
    r.DepthFiles.push_back(o.Target);
    r.Memo.push_back(std::to_string(c) + ": " + o.Target);
  }
  if (r.TracesOutsideList > 0)
    r.Memo.push_back(std::to_string(r.TracesOutsideList) + " traces without a file of the list left out");
  r.Failed = false;
  return r;
}
