/*
 * Turns pick files into a layer show: a row of evenly spaced positions, each with time, depth,
 * velocity and amplitude for up to 100 layer boundaries, saved with a table of layer codes.
 * BuildLayerShowFromPicks checks the inputs, enters the pick files into the records, settles the
 * velocities, runs the depth pass where the velocity source calls for it and writes both files.
 * Pick files pass through the shared PickSets.ActualPicks, which is emptied after each one. Record
 * positions count from the start of the show, so Start is added for a position on the line.
 */
#include "interpretation/LayerShowBuild.h"

#include "base/ShortString.h"
#include "datafile/UnitFactors.h"
#include "interpretation/PickReading.h"
#include "model/HeaderGlobals.h"
#include "model/PickSets.h"
#include "model/Settings.h"
#include "platform/Dialogs.h"
#include "platform/Paths.h"
#include "platform/Rounding.h"
#include "platform/SafeRewrite.h"
#include "platform/SystemMemory.h"
#include "platform/TextFile.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <new>

namespace {

using TVelocities = std::array<float, kLayerShowLayers + 1>; // [1..100]

// The numbers of a velocity-file line, "." as decimal point whatever the
// locale.
std::vector<float> NumbersOfLine(const std::string& line) {
  std::vector<float> out;
  const char* p = line.data();
  const char* end = p + line.size();
  while (p < end) {
    while (p < end && (*p == ' ' || *p == '\t' || *p == '\r'))
      ++p;
    if (p >= end) break;
    float v = 0;
    // std::from_chars does not accept a leading plus sign, so it is stepped over here.
    const char* q = *p == '+' ? p + 1 : p;
    auto [next, ec] = std::from_chars(q, end, v);
    // The first text that is not a number ends the line; the numbers before it are kept.
    if (ec != std::errc{}) break;
    out.push_back(v);
    p = next;
  }
  return out;
}

// A layer velocity file read once, forward: position, then one velocity
// per layer number; a short line keeps the velocities of the line before.
class TVelocityFileReader {
public:
  bool Open(const std::string& path) {
    if (!reader_.Open(path)) return false;
    // The first line is a title and is skipped. The second decides whether the velocities are mean
    // values, which it says by starting with "mean" in lower case.
    reader_.ReadLine();
    mean_ = reader_.ReadLine().rfind("mean", 0) == 0;
    ReadLine(current_, currentPos_);
    // With both lines equal at the start, a position before the first data line gets the
    // velocities of that line.
    previous_ = current_;
    previousPos_ = currentPos_;
    return true;
  }
  bool Mean() const { return mean_; }
  // Reads on until the current line lies at or beyond x, then interpolates per layer between it
  // and the line before. Lines are never reread, so x should ascend from call to call. With 1000
  // at position 10 and 1200 at 20, x = 15 gives 1000 + 200 * 5 / 10 = 1100.
  TVelocities At(float x) {
    while (currentPos_ < x && !reader_.Eof()) {
      previous_ = current_;
      previousPos_ = currentPos_;
      ReadLine(current_, currentPos_);
    }
    TVelocities v{};
    for (int n = 1; n <= kLayerShowLayers; ++n) {
      const float c = current_[static_cast<std::size_t>(n)];
      const float p = previous_[static_cast<std::size_t>(n)];
      float r;
      // A velocity of 0 means the line has none for this layer, so the other line's value is used
      // alone instead of being blended with 0.
      if (c == 0)
        r = p;
      else if (p == 0)
        r = c;
      else if (x >= currentPos_)
        r = c;
      else if (x <= previousPos_)
        r = p;
      else if (currentPos_ == previousPos_)
        r = p;
      else
        r = p + (c - p) * (x - previousPos_) / (currentPos_ - previousPos_);
      v[static_cast<std::size_t>(n)] = r;
    }
    return v;
  }

private:
  void ReadLine(TVelocities& v, float& pos) {
    const std::vector<float> nums = NumbersOfLine(reader_.ReadLine());
    // A line without numbers changes neither the velocities nor the position, so At simply goes on
    // to the next line.
    if (nums.empty()) return;
    pos = nums[0];
    for (std::size_t i = 1; i < nums.size() && i <= kLayerShowLayers; ++i)
      v[i] = nums[i];
  }
  platform::TTextReader reader_;
  TVelocities current_{};
  TVelocities previous_{};
  float currentPos_ = 0;
  float previousPos_ = 0;
  bool mean_ = false;
};

// The comparison is exact, including upper and lower case. With any other unit EnterPickFile
// stores neither time nor depth.
bool TimeUnitCarriesTimes(const std::string& unit) {
  static const char* const units[] = {"NSEK", "MSEK", "ns", "NSEC", "MSEC", "ms", "\xB5s", "ps", "METER"};
  return std::any_of(std::begin(units), std::end(units), [&](const char* u) { return unit == u; });
}

float DepthVelocityFactor() {
  float f = 1, perBase = 1;
  std::string unit;
  GetVelocityUnitFactor(f, perBase, unit, true);
  return f;
}

// The neighbour of a missing boundary on one side.
struct TLayerNeighbour {
  bool Found = false;
  // Velocity is that of layer j+1, directly below boundary j. Position already includes Start.
  float Time = 0, Depth = 0, Velocity = 0, Amplitude = 0, Position = 0;
};

// The picked positions of every boundary, so that the nearest picked
// neighbour of a gap is found by bisection instead of by walking the line.
class TNeighbourSearch {
public:
  // The record indices are collected in ascending order, which the bisection in Find needs. The
  // depth pass changes depths and velocities but no times, so the lists stay valid throughout it.
  // Records and pass are held by reference and must outlive this object.
  TNeighbourSearch(const std::vector<TLayerShowRecord>& records, const TLayerShowDepthPass& pass)
      : records_(records), pass_(pass) {
    for (std::size_t k = 0; k < records.size(); ++k)
      for (int j = 1; j <= kLayerShowLayers; ++j)
        if (records[k].Items[j - 1].Time != 0) picked_[static_cast<std::size_t>(j)].push_back(k);
  }

  // Fills left and right for boundary j around record k; v is the current
  // position's velocity array, whose V[j+1] may be taken from a neighbour.
  void Find(int j, std::size_t k, TVelocities& v, TLayerNeighbour& left, TLayerNeighbour& right) const {
    left = right = TLayerNeighbour{};
    // The last boundary has no layer below it, so there is no velocity to look for.
    if (j >= kLayerShowLayers) return;
    // The search window includes lo and excludes hi; it spans the whole line unless comment
    // markers narrow it.
    float lo = pass_.Start;
    float hi = pass_.Start + static_cast<float>(records_.size()) * pass_.Increment;
    if (!pass_.CommentMarkers.empty()) NarrowToMarkers(PositionOf(k), lo, hi);
    const std::vector<std::size_t>& list = picked_[static_cast<std::size_t>(j)];
    const auto at = std::lower_bound(list.begin(), list.end(), k);
    // Leftwards from k - 1, then rightwards from k + 1.
    for (auto it = at; it != list.begin();) {
      --it;
      if (PositionOf(*it) < lo) break;
      if (Accept(j, *it, v, lo, hi, left)) break;
    }
    // Record k itself is passed over: it can be in the list when its boundary has a time but no
    // velocity below.
    for (auto it = (at != list.end() && *at == k) ? at + 1 : at; it != list.end(); ++it) {
      if (PositionOf(*it) >= hi) break;
      if (Accept(j, *it, v, lo, hi, right)) break;
    }
  }

private:
  float PositionOf(std::size_t k) const { return records_[k].Position + pass_.Start; }

  void NarrowToMarkers(float p, float& lo, float& hi) const {
    // hi shrinks inside the loop, so the end of the line is kept aside for the test of each
    // marker. With markers at 10 and 30, a position of 20 ends up with the window 10 to 30; a
    // marker exactly at the position becomes the lower limit.
    const float end = hi;
    for (float m : pass_.CommentMarkers) {
      if (!(m > pass_.Start && m < end)) continue;
      if (m <= p)
        lo = std::max(lo, m);
      else
        hi = std::min(hi, m);
    }
  }

  bool Accept(int j, std::size_t i, TVelocities& v, float lo, float hi, TLayerNeighbour& out) const {
    const float pos = PositionOf(i);
    if (pos < lo || pos >= hi) return false;
    const TLayerShowItem& item = records_[i].Items[j - 1];
    auto& vNext = v[static_cast<std::size_t>(j + 1)];
    // Items[j] is layer j+1, since the array starts at 0. A velocity taken here stays in v, so one
    // found on the left is also the one reported for the right side.
    if (vNext == 0) vNext = records_[i].Items[j].Velocity;
    // Without a velocity below the boundary this record is no use as a neighbour, and the search
    // moves on to the next one.
    if (vNext == 0) return false;
    out = {true, item.Time, item.Depth, vNext, item.Amplitude, pos};
    return true;
  }

  const std::vector<TLayerShowRecord>& records_;
  const TLayerShowDepthPass& pass_;
  std::array<std::vector<std::size_t>, kLayerShowLayers + 1> picked_;
};

// Depth of boundary n from the deepest boundary above it that has a time
// here and a velocity below it; the whole column above with V[n] when none.
float DepthFromBoundaryAbove(const TLayerShowRecord& r, const TVelocities& v, int n, float f) {
  // Uses the depths of the boundaries above, so the caller must work through n in ascending order.
  // With f = 1, a boundary at time 10 and depth 0.5, and V[n] = 0.1, a time of 30 gives 0.5 + 20 *
  // 0.1 * 0.5 = 1.5.
  float d = 0, t = 0;
  for (int j = n - 1; j >= 1; --j)
    if (r.Items[j - 1].Time != 0 && v[static_cast<std::size_t>(j + 1)] != 0) {
      d = r.Items[j - 1].Depth;
      t = r.Items[j - 1].Time;
      break;
    }
  return d + f * (r.Items[n - 1].Time - t) * v[static_cast<std::size_t>(n)] * 0.5f;
}

// Computes the depths of one position from the top boundary down, in one of three ways: mean
// velocities convert the whole time at once, plain layer velocities continue from the boundary
// above, and interpolation also bridges boundaries that are not picked here with the times of
// their neighbours.
void DepthsAtPosition(TLayerShowRecord& r, std::size_t k, const TLayerShowDepthPass& pass,
                      const TNeighbourSearch& search) {
  const float f = pass.VelocityFactor;
  TVelocities v{};
  // A copy, so velocities borrowed from neighbours by Find do not reach the record.
  for (int j = 1; j <= kLayerShowLayers; ++j)
    v[static_cast<std::size_t>(j)] = r.Items[j - 1].Velocity;
  float w = pass.Interpolate ? v[1] : 0;
  for (int n = 1; n <= kLayerShowLayers; ++n) {
    TLayerShowItem& item = r.Items[n - 1];
    const float tn = item.Time;
    // A time of 0 means the boundary is not picked here; its depth is left as it is.
    if (tn == 0) continue;
    float depth;
    if (pass.Mean) {
      depth = f * tn * v[static_cast<std::size_t>(n)] * 0.5f;
    } else if (!pass.Interpolate) {
      depth = DepthFromBoundaryAbove(r, v, n, f);
    } else {
      // d and t are the depth and time reached so far on the way down; w is the velocity of the
      // layer that follows.
      float d = 0, t = 0;
      for (int j = 1; j < n; ++j) {
        const TLayerShowItem& above = r.Items[j - 1];
        if (above.Time != 0 && v[static_cast<std::size_t>(j + 1)] != 0) {
          // A boundary picked here already has its final depth from an earlier n, so the sum
          // restarts from it.
          d = above.Depth;
          t = above.Time;
          w = r.Items[j].Velocity;
          continue;
        }
        TLayerNeighbour left, right;
        search.Find(j, k, v, left, right);
        float wj, tj;
        if (left.Found && right.Found) {
          const float x = r.Position + pass.Start;
          if (right.Position == left.Position) {
            wj = left.Velocity;
            tj = left.Time;
          } else {
            // Linear in position: neighbours at 10 and 20 with times 20 and 30 give a = 0.25 and a
            // time of 22.5 at x = 12.5.
            const float a = (x - left.Position) / (right.Position - left.Position);
            wj = left.Velocity + a * (right.Velocity - left.Velocity);
            tj = left.Time + a * (right.Time - left.Time);
          }
        } else if (left.Found || right.Found) {
          const TLayerNeighbour& one = left.Found ? left : right;
          wj = one.Velocity;
          tj = one.Time;
        } else {
          // Neither side has the boundary, so it adds no depth; only the velocity moves on to the
          // next layer.
          w = v[static_cast<std::size_t>(j + 1)];
          continue;
        }
        // An estimated boundary may come out later than the picked one being computed. Capping it
        // at tn keeps the remaining time from turning negative.
        tj = std::min(tj, tn);
        // The stretch down to the estimated boundary still belongs to the layer above it, so the
        // depth is added before w changes. From d = 1, t = 20 and w = 0.1, with f = 1 and tj = 30,
        // d becomes 1 + 10 * 0.1 * 0.5 = 1.5.
        d += f * (tj - t) * w * 0.5f;
        t = tj;
        w = wj;
      }
      if (w != 0 || t != 0) {
        depth = d + f * (tn - t) * w * 0.5f;
        // The velocity that gave the depth is stored with it, replacing the one entered before.
        item.Velocity = w;
      } else {
        depth = DepthFromBoundaryAbove(r, v, n, f);
      }
    }
    item.Depth = depth;
  }
}

// Every check before anything is allocated; false (shown) ends the run.
bool CheckInputs(const TLayerShowBuildInputs& in, std::int64_t& count) {
  // Tested first, because the count below divides by the increment.
  if (in.LayerShowIncrement <= 0) {
    platform::ShowError("increment <= 0 - please change increment");
    return false;
  }
  // A span of typed positions far past any count (1e30 over a small
  // increment) is held at the largest count, so that the +1 cannot overflow
  // and the check below refuses it as too many.
  count = platform::RoundPlus(
      (static_cast<long double>(in.LayerShowEnd) - in.LayerShowStart) / in.LayerShowIncrement, 1);
  // Both ends are positions: 0 to 100 with increment 0.5 gives 201. An end that lies a full
  // increment before the start gives 0 and is refused here.
  if (count < 1) {
    platform::ShowError("error for defining start- and end-positions");
    return false;
  }
  if (in.PickFileNames.empty()) {
    platform::ShowError("no pick files choosen");
    return false;
  }
  if (count > kMaxLayerShowPositions) {
    platform::ShowError("number of picks too big - please change increment or start-, end-positions");
    return false;
  }
  // Widened to 64 bits before the multiplication. Answering no to the question counts as a failed
  // check, so the caller ends with error set.
  const std::uint64_t need = static_cast<std::uint64_t>(count) * kLayerShowRecordBytes;
  if (!platform::FitsInPhysicalMemory(need) &&
      !platform::AskYesNo("needed memory of " + std::to_string(need / 1048576) +
                          " Mbyte exceeds 80 % of physical memory - do you want to proceed nevertheless?"))
    return false;
  return true;
}

// The code variant of layer number n that the set named code uses: its own
// entry, else the first free one; nullptr when all ten hold other names.
TLayerCodeEntry* CodeVariantFor(TLayerCodeTableFile& table, int n, const std::string& code) {
  // All variants are searched for the name before a free one is taken; otherwise a name stored
  // behind a free entry would be entered twice.
  for (int v = 1; v <= kLayerCodeVariants; ++v) {
    TLayerCodeEntry& e = table.At(v, n);
    if (e.Used && LoadShortString(e.Text, 40) == code) return &e;
  }
  for (int v = 1; v <= kLayerCodeVariants; ++v) {
    TLayerCodeEntry& e = table.At(v, n);
    if (!e.Used && e.Text[0] == 0) {
      StoreShortString(e.Text, 40, code);
      e.Used = 1;
      return &e;
    }
  }
  return nullptr;
}

// The working data of one build, shared by the calls of EnterPickFile. f and withTimes must be set
// before the first pick file is entered.
struct TBuildState {
  std::vector<TLayerShowRecord> records;
  // A reference to the global table, so entering picks changes it even when the build fails later.
  TLayerCodeTableFile& codes = LayerShows.LayerNames;
  bool unassigned = false;
  float f = 1;
  bool withTimes = true;
};

void EnterPickFile(TBuildState& s, const TLayerShowBuildInputs& in, bool& error, const std::string& name) {
  TotalLineGraphRecord& set = PickSets.ActualPicks;
  std::int32_t& count = PickSets.ActualPickCount;
  bool readError = false;
  ReadPickFile(count, set, readError, name, true, false, false, kPickKindBinary, false);
  // Only noted here: the remaining files are still read, and the build stops after the last one.
  if (readError) error = true;
  const int n = set.LineGraphHeader.LayerNumber;
  if (n < 1 || n > kLayerShowLayers) {
    s.unassigned = true;
    ClearPickSet(set, count);
    return;
  }
  const std::string code = LoadShortString(set.LineGraphHeader.Code1, 40);
  TLayerCodeEntry* entry = CodeVariantFor(s.codes, n, code);
  // Copied out because the set is emptied before the last use below.
  const float setVelocity = set.LineGraphHeader.LayerVelocity;
  const std::int64_t positions = static_cast<std::int64_t>(s.records.size());
  const std::int32_t picks = UsablePickCount(set, count);
  for (std::int32_t i = 1; i <= picks; ++i) {
    const TPickRecord& p = PickAt(set, i);
    const float d = static_cast<float>(p.Distance);
    // No entry means all ten code variants of the layer are taken; the picks are still used, only
    // their range is not recorded. Picks outside the show do widen the range, since it is updated
    // before they are skipped.
    if (entry) {
      entry->From = std::min(+entry->From, d);
      entry->To = std::max(+entry->To, d);
    }
    // The nearest position, counted from 1. With start 10 and increment 0.5, a pick at 11.2 gives
    // Round(2.4) + 1 = 3, the record at relative position 1.0. If several picks land on one
    // position, the last one entered stays.
    const std::int64_t k =
        platform::Round((static_cast<long double>(d) - in.LayerShowStart) / in.LayerShowIncrement) + 1;
    if (k < 1 || k > positions) continue;
    TLayerShowRecord& r = s.records[static_cast<std::size_t>(k - 1)];
    r.Position = static_cast<float>(k - 1) * in.LayerShowIncrement;
    r.Spare = 0;
    TLayerShowItem& item = r.Items[n - 1];
    item.Velocity = in.VelocitySource == kLayerVelocityMeanPicks ? p.Velocity : setVelocity;
    item.Amplitude = p.Amplitude;
    if (s.withTimes) {
      item.Time = static_cast<float>(p.Time);
      // A first depth, taking the whole time with one velocity. It is final for pick velocities,
      // which skip the depth pass; for the other sources that pass computes it anew.
      item.Depth = s.f * item.Time * item.Velocity * 0.5f;
    }
  }
  ClearPickSet(set, count);
  // Positions without a pick get the velocity too, because the depth pass needs it for the layer
  // below a boundary wherever that boundary is picked.
  if (in.VelocitySource == kLayerVelocityLayerSingle)
    for (TLayerShowRecord& r : s.records)
      r.Items[n - 1].Velocity = setVelocity;
}

// The last layer number whose time is above the one before it at some
// position, 0 when the order holds everywhere.
int LastLayerOutOfOrder(const std::vector<TLayerShowRecord>& records) {
  int wrong = 0;
  for (const TLayerShowRecord& r : records) {
    float previous = 0;
    for (int n = 1; n <= kLayerShowLayers; ++n) {
      const float t = r.Items[n - 1].Time;
      // Unpicked layers are passed over, so times of 10, 0 and 8 compare layer 3 with layer 1 and
      // report 3. Equal times are accepted.
      if (t == 0) continue;
      if (previous != 0 && t < previous) wrong = n;
      previous = t;
    }
  }
  return wrong;
}

TLayerShowFileHeader BuildHeader(const TLayerShowBuildInputs& in, std::int16_t kind) {
  TLayerShowFileHeader h{};
  h.LayerCount = kLayerShowLayers;
  h.VelocityKind = kind;
  h.FormatFlag = 1;
  h.Increment = in.LayerShowIncrement;
  h.Start = in.LayerShowStart;
  h.SRDistance = in.LayerShowSRDistance;
  StoreShortString(h.DistanceDimension, 20, Header.DistanceDimension);
  StoreShortString(h.TimeDimension, 20, Header.TimeDimension);
  StoreShortString(h.VelocityDimension, 20, Settings.VelocityDimension);
  return h;
}

// The pair goes to scratch files first and replaces the previous pair only
// when both are whole.
bool WriteLayerShowPair(const std::string& name, const TLayerShowFileHeader& h,
                        const std::vector<TLayerShowRecord>& records, const TLayerCodeTableFile& codes) {
  const std::string code = LayerCodeFileName(name);
  const std::string showScratch = platform::UniqueScratchName(name);
  const std::string codeScratch = platform::UniqueScratchName(code);
  platform::TBinaryFile show(showScratch);
  if (!show.Create(1)) {
    platform::ShowError("error during opening output-file " + name);
    return false;
  }
  show.UseBlockBuffer(1 << 20);
  bool ok =
      show.WriteBytes(&h, kLayerShowHeaderBytes) &&
      show.WriteBytes(records.data(), static_cast<std::int64_t>(records.size()) * kLayerShowRecordBytes);
  // Closed before the result is asked for, because buffered bytes may reach the disk only then,
  // and before the scratch file takes the place of the old one.
  show.Close();
  ok = ok && show.IOResult() == 0;
  platform::TBinaryFile codeFile(codeScratch);
  if (ok && codeFile.Create(1)) {
    ok = codeFile.WriteBytes(&codes, kLayerCodeFileBytes);
    codeFile.Close();
    ok = ok && codeFile.IOResult() == 0;
  } else {
    ok = false;
  }
  if (ok && platform::CommitScratchFile(showScratch, name) && platform::CommitScratchFile(codeScratch, code))
    return true;
  platform::DeleteFile(showScratch);
  platform::DeleteFile(codeScratch);
  platform::ShowError("error during writing file " + name);
  return false;
}

std::vector<float> CommentMarkersForInterpolation(const TLayerShowBuildInputs& in) {
  // An empty list lets the neighbour search run over the whole line.
  if (!in.InterpolateLayer || !in.InterpolateLayerBetweenComments) return {};
  if (!LayerShowBuildHooks.CommentMarkerPositions) {
    platform::ShowWarning(
        "comment markers are not available - the layer is interpolated over the whole line");
    return {};
  }
  std::vector<float> m = LayerShowBuildHooks.CommentMarkerPositions();
  std::sort(m.begin(), m.end());
  return m;
}

} // namespace

// Goes through the positions in ascending order, so a search to the left can meet velocities this
// pass has already replaced, while one to the right meets those from before it.
void RunLayerShowDepthPass(std::vector<TLayerShowRecord>& records, const TLayerShowDepthPass& pass) {
  const TNeighbourSearch search(records, pass);
  for (std::size_t k = 0; k < records.size(); ++k)
    DepthsAtPosition(records[k], k, pass, search);
}

void BuildLayerShowFromPicks(bool& error) {
  error = false;
  const TLayerShowBuildInputs& in = LayerShowInputs;
  TVelocityFileReader velocityFile;
  if (in.VelocitySource == kLayerVelocityFile &&
      !velocityFile.Open(platform::JoinPath(platform::JoinPath(Settings.ProjectDirectory, "ASCII"),
                                            platform::SafeFileNameComponent(in.VelocityFileName))))
    return;
  std::int64_t count = 0;
  if (!CheckInputs(in, count)) {
    error = true;
    return;
  }
  TBuildState s;
  try {
    s.records.assign(static_cast<std::size_t>(count), TLayerShowRecord{});
  } catch (const std::bad_alloc&) {
    platform::ShowError("out of memory");
    error = true;
    return;
  }
  // The code table, the factor and the time flag must be ready before the loop, since
  // EnterPickFile uses all three.
  ClearLayerCodeTable(s.codes);
  s.f = DepthVelocityFactor();
  s.withTimes = TimeUnitCarriesTimes(Header.TimeDimension);
  for (const std::string& name : in.PickFileNames)
    EnterPickFile(s, in, error, name);
  if (in.VelocitySource == kLayerVelocityFile) {
    if (const int n = LastLayerOutOfOrder(s.records)) {
      platform::ShowError("layer order wrong for layer " + std::to_string(n) +
                          " - layer depths must increase with ascending layer number");
      error = true;
      return;
    }
  }
  if (error) return;
  // The velocity kind for the file header: 1 for one velocity per layer, 3 for pick velocities. A
  // velocity file is settled further down, 0 for mean and 1 for layer velocities.
  std::int16_t kind = in.VelocitySource == kLayerVelocityLayerSingle ? 1
                      : in.VelocitySource == kLayerVelocityMeanPicks ? 3
                                                                     : 0;
  if (in.VelocitySource == kLayerVelocityLayerSingle || in.VelocitySource == kLayerVelocityFile) {
    TLayerShowDepthPass pass;
    pass.Start = in.LayerShowStart;
    pass.Increment = in.LayerShowIncrement;
    pass.VelocityFactor = s.f;
    pass.Interpolate = in.InterpolateLayer;
    pass.CommentMarkers = CommentMarkersForInterpolation(in);
    if (in.VelocitySource == kLayerVelocityFile) {
      pass.Mean = velocityFile.Mean();
      kind = pass.Mean ? 0 : 1;
      for (TLayerShowRecord& r : s.records) {
        // The file velocities replace those entered with the picks, for all layers of the record.
        // Start is added because the file holds positions on the line.
        const TVelocities v = velocityFile.At(r.Position + in.LayerShowStart);
        for (int n = 1; n <= kLayerShowLayers; ++n)
          r.Items[n - 1].Velocity = v[static_cast<std::size_t>(n)];
      }
    }
    // Must precede the depth pass, which treats a velocity of 0 as absent; layers still without
    // one get the general plot velocity.
    for (TLayerShowRecord& r : s.records)
      for (TLayerShowItem& item : r.Items)
        if (item.Velocity == 0) item.Velocity = Settings.PlotVelocity;
    RunLayerShowDepthPass(s.records, pass);
  }
  if (!WriteLayerShowPair(in.LayerShowOutputName, BuildHeader(in, kind), s.records, s.codes)) {
    error = true;
    return;
  }
  // Shown only after both files are written; it does not set error.
  if (s.unassigned)
    platform::ShowWarning("picks without assignment to any layers found - these picks are not used");
}
