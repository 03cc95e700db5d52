/*
 * Builds a table of velocities per profile position and layer number and writes it as fixed-width
 * text. ComputeLayerShowVelocities checks the inputs, sets up one column per trace increment, has
 * the columns filled from picks, cores or calibration amplitudes according to each layer's mode,
 * closes the gaps along the profile and lets DataLine average the columns into output rows. A
 * velocity of 0 means "nothing entered" throughout, so the filling has to be finished before the
 * interpolation. Picks travel through the shared PickSets.ActualPicks, whose previous content is
 * lost when picks are read.
 */
#include "interpretation/LayerShowVelocities.h"

#include "base/NumberText.h"
#include "base/NumericRoutines.h"
#include "base/ShortString.h"
#include "datafile/ProfileRange.h"
#include "datafile/UnitFactors.h"
#include "interpretation/CoreFiles.h"
#include "interpretation/CoreTable.h"
#include "interpretation/LayerShowBuild.h"
#include "interpretation/MultiOffsetVelocities.h"
#include "interpretation/PickExportsAscii.h"
#include "interpretation/PickOperations.h"
#include "interpretation/PickReading.h"
#include "model/HeaderGlobals.h"
#include "model/LayerCodeTable.h"
#include "model/PickSets.h"
#include "model/Settings.h"
#include "platform/Dialogs.h"
#include "platform/Paths.h"
#include "platform/Rounding.h"
#include "platform/SafeRewrite.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <new>

namespace {

using TColumns = std::vector<TLayerShowRecord>;

// Layer numbers count from 1 and the table from 0, so n must be at least 1.
std::int32_t Mode(int n) { return LayerCodeTable.LayerVelocityModes[static_cast<std::size_t>(n - 1)]; }
float ManualVelocity(int n) { return LayerCodeTable.LayerVelocityValues[static_cast<std::size_t>(n - 1)]; }

// The fitted velocity is kept in the data's own distance per time unit,
// the unit in which the two-way times of the relations below combine with
// it; item velocities stay in the velocity unit shown (F times as large).
float Fitted(const TLayerShowItem& it) {
  // The float's bits lie unconverted in the item's reserved space; memcpy reads them without a
  // pointer cast that would break the aliasing rules. SetFitted must keep to the same place.
  float v;
  std::memcpy(&v, &it.Reserved[1], sizeof v);
  return v;
}
void SetFitted(TLayerShowItem& it, float v) { std::memcpy(&it.Reserved[1], &v, sizeof v); }

bool AnyMode(std::initializer_list<std::int32_t> modes) {
  for (int n = 1; n <= kLayerShowLayers; ++n)
    if (std::find(modes.begin(), modes.end(), Mode(n)) != modes.end()) return true;
  return false;
}

// The comparison is exact, case included, and the micro sign is the single byte 0xB5, so a
// two-byte UTF-8 spelling does not match. On false the calibration leaves the item times as they
// are.
bool TimeUnitCarriesTimes(const std::string& unit) {
  static const char* const units[] = {"NSEK", "MSEK", "ns", "NSEC", "MSEC", "ms", "\xB5s", "ps"};
  return std::any_of(std::begin(units), std::end(units), [&](const char* u) { return unit == u; });
}

// Column (1-based) of a position, 0 outside the table.
std::int64_t ColumnOf(double x, std::int64_t ncols) {
  // Rounds to the nearest column: with a start of 10 and a trace increment of 0.05, position 10.12
  // lies 2.4 increments in and falls into column 3.
  const std::int64_t c = platform::Round((x - LayerShowInputs.LayerShowStart) / Header.TraceIncrement) + 1;
  return c >= 1 && c <= ncols ? c : 0;
}

// A table with mixed modes is named after the first source found in this order: picks, cores,
// calibration.
std::string Title(const TLayerVelocityControls& c) {
  if (AnyMode({kVelocityMultiOffset, kVelocityPickVelocities}))
    return "velocity file based on multioffset data or on pick velocities";
  if (AnyMode({kVelocityCoreData})) return "velocity file based on coredata/1D-models";
  if (AnyMode({kVelocityAmplitudeCalibration})) {
    std::string t = "velocity file based on reference amplitude " + FixedField(c.ReferenceAmplitude, 6, 2) +
                    " / corrected for: ";
    if (c.CorrectGainCurve) t += "gaincurve";
    if (c.CorrectTransmissionLoss) t += " - transmission loss";
    if (c.CorrectSpreading) t += " - geometrical spreading";
    return t;
  }
  return "manually entered velocity file";
}

// The first resize only pads and the second only cuts, so line k starts at (k - 1) x
// (kVelocityFileLineWidth + 2).
void AppendLine(std::string& out, std::string line) {
  line.resize(std::max<std::size_t>(line.size(), kVelocityFileLineWidth), ' ');
  // A line wider than the file's width keeps the fixed addressing: cut.
  line.resize(kVelocityFileLineWidth);
  out += line + "\r\n";
}

float VelocityUnitFactor() {
  float f = 1, perBase = 1;
  std::string unit;
  GetVelocityUnitFactor(f, perBase, unit, false);
  return f;
}

// Dix's relation between the mean velocities down to boundaries L - 1 and
// L of one column; false (shown) when the layer above has no pick
// velocities of its own.
bool TransformToLayerVelocity(TLayerShowRecord& r, int L, float F, bool& noUpperPicks, double alpha) {
  if (Mode(L - 1) != kVelocityMultiOffset && Mode(L - 1) != kVelocityPickVelocities) {
    platform::ShowErrorOk(
        "transformation into layer velocities only allowed if the velocity determination for the "
        "upper layers is also set to multioffset picks or pick velocities");
    return false;
  }
  TLayerShowItem& it = r.Items[L - 1];
  const TLayerShowItem& u = r.Items[L - 2];
  // A and B are squared mean velocity times one-way time; their difference over dtau is the
  // squared velocity between the boundaries. With F = 1, means of 0.12 at time 10 and 0.10 at time
  // 20 give B = 0.072, A = 0.1, dtau = 5 and a layer velocity of sqrt(0.0056), about 0.075.
  const double A = 0.5 * Fitted(it) * Fitted(it) * it.Time;
  const double B = 0.5 * Fitted(u) * Fitted(u) * u.Time;
  const double dtau = 0.5 * (it.Time - u.Time);
  if (A > B && dtau > 0) {
    if (LayerVelocityControls.PickCorrectDip) {
      std::vector<double> times, velocities;
      // The velocities handed over are those of the layers above, already transformed because the
      // layers are worked through from 1 up. The layer's own mean goes in separately, and its
      // present velocity serves as the fallback.
      for (int k = 1; k <= L; ++k) {
        times.push_back(r.Items[static_cast<std::size_t>(k - 1)].Time);
        if (k < L) velocities.push_back(r.Items[static_cast<std::size_t>(k - 1)].Velocity);
      }
      it.Velocity =
          static_cast<float>(DipCorrectedLayerVelocity(times, velocities, Fitted(it), F, alpha, it.Velocity));
    } else {
      it.Velocity = static_cast<float>(F * std::sqrt((A - B) / dtau));
    }
  } else if (u.Time > 0 && it.Depth - u.Depth > 0 && dtau > 0) {
    // Reached when A does not exceed B, so the root gives no velocity; the depth step over the
    // one-way time step is used. Means of 0.12 at 10 and 0.08 at 20 give A = 0.064 below B =
    // 0.072, and depths 0.6 and 0.8 yield 0.2 / 5 = 0.04.
    it.Velocity = static_cast<float>(F * (it.Depth - u.Depth) / dtau);
  } else if (u.Time <= 0) {
    noUpperPicks = true;
  }
  return true;
}

// The picks of the layer's files: with multi-offset picks the amplitude
// carries each file's source-receiver offset from here on. The time unit is
// that of the last file read.
void ReadLayerPicks(int L, bool multiOffset, bool& error, std::string& timeUnit,
                    std::vector<TPickRecord>& zeroOffset) {
  TotalLineGraphRecord& set = PickSets.ActualPicks;
  std::int32_t& count = PickSets.ActualPickCount;
  for (const std::string& name : LayerShowInputs.PickFileNames) {
    TotalLineGraphRecord head;
    std::int32_t headCount = 0;
    bool e = false;
    ReadPickFile(headCount, head, e, name, true, false, true, kPickKindBinary, false);
    if (e) error = true;
    if (e || head.LineGraphHeader.LayerNumber != L) continue;
    // The count before the second read marks where this file's picks begin. The loop below relies
    // on that read appending, so that picks of earlier files keep the offsets they were given.
    const std::int32_t first = count;
    ReadPickFile(count, set, e, name, false, false, false, kPickKindBinary, false);
    if (e) error = true;
    if (const std::string unit = PickSetTimeDimension(set.LineGraphHeader); !unit.empty()) timeUnit = unit;
    if (!multiOffset) continue;
    const float offset = head.LineGraphHeader.SRDistance;
    for (std::int32_t i = first + 1; i <= UsablePickCount(set, count); ++i) {
      // The copy has to be taken before the next line replaces the amplitude. These copies later
      // supply the times from which the dip is taken.
      if (offset == 0) zeroOffset.push_back(PickAt(set, i));
      PickAt(set, i).Amplitude = offset;
    }
  }
}

// Multi-offset picks (the picks of one position within 0.6 traces fitted
// as one reflection hyperbola) and pick velocities (every pick a point of
// its own) per column, the layers above first.
bool EnterPickVelocities(TColumns& cols, float F, bool layerType, bool& error, bool& noUpperPicks,
                         bool& singleOffset) {
  TotalLineGraphRecord& set = PickSets.ActualPicks;
  std::int32_t& count = PickSets.ActualPickCount;
  const std::int64_t ncols = static_cast<std::int64_t>(cols.size());
  for (int L = 1; L <= kLayerShowLayers; ++L) {
    // Emptied for every layer number, so the set holds only the picks of layer L when they are
    // sorted and grouped.
    ClearPickSet(set, count);
    const bool multiOffset = Mode(L) == kVelocityMultiOffset;
    if (!multiOffset && Mode(L) != kVelocityPickVelocities) continue;
    std::string timeUnit = Header.TimeDimension;
    std::vector<TPickRecord> zeroOffset;
    ReadLayerPicks(L, multiOffset, error, timeUnit, zeroOffset);
    SortPicksByDistance(count, set);
    std::stable_sort(zeroOffset.begin(), zeroOffset.end(),
                     [](const TPickRecord& a, const TPickRecord& b) { return a.Distance < b.Distance; });
    const std::int32_t n = UsablePickCount(set, count);
    // The picks the dip is taken from: the zero-offset picks of the
    // multi-offset files, or the pick velocities' own picks.
    std::vector<double> dipDistances, dipTimes;
    if (multiOffset) {
      for (const TPickRecord& z : zeroOffset)
        dipDistances.push_back(z.Distance), dipTimes.push_back(z.Time);
    } else {
      for (std::int32_t k = 1; k <= n; ++k)
        dipDistances.push_back(PickAt(set, k).Distance), dipTimes.push_back(PickAt(set, k).Time);
    }
    int group = 0;
    for (std::int32_t i = 1; i <= n;) {
      ++group;
      const TPickRecord& p = PickAt(set, i);
      // Pick velocities are in the unit shown: F of them make one data
      // distance per data time unit.
      float V = p.Velocity, T = static_cast<float>(p.Time), Z = 0.5f * T * p.Velocity / F;
      std::int32_t next = i + 1;
      bool stored = true;
      if (multiOffset) {
        // The window is measured from the group's first pick, not from pick to pick: with a trace
        // increment of 0.05 it is 0.03 wide, so 1.00 and 1.02 form a group and 1.04 opens the
        // next. Past 100 picks the rest of the group is passed over, yet next still moves beyond
        // them.
        std::vector<float> offsets, times;
        for (next = i; next <= n && std::fabs(PickAt(set, next).Distance - p.Distance) <=
                                        0.6 * static_cast<double>(Header.TraceIncrement);
             ++next)
          if (offsets.size() < 100) {
            offsets.push_back(PickAt(set, next).Amplitude);
            times.push_back(static_cast<float>(PickAt(set, next).Time));
          }
        // One offset cannot fix a velocity. The column stays empty for the interpolation along the
        // profile, and the flag leads to a single warning after all layers are done.
        if (offsets.size() < 2) {
          singleOffset = true;
          stored = false;
        } else {
          FitVelocityFromMultiOffsetTimes(offsets, times, static_cast<int>(offsets.size()), timeUnit, F, V, T,
                                          Z);
        }
      }
      const std::int64_t c = ColumnOf(p.Distance, ncols);
      double alpha = 0;
      if (LayerVelocityControls.PickCorrectDip) {
        // The angle grows with the velocity used. On request the largest velocity entered so far
        // in this column, down to layer L, replaces a smaller one of the pick.
        double v = p.Velocity;
        if (LayerVelocityControls.PickCorrectDipUseMaxVelocity && c > 0)
          for (int k = 1; k <= L; ++k)
            v = std::max<double>(v, cols[static_cast<std::size_t>(c - 1)].Items[k - 1].Velocity);
        // For multi-offset picks the group number addresses the sorted zero-offset picks, which
        // fits only while every position has exactly one of them. Pick velocities use their own
        // index.
        const int centre = multiOffset ? group : i;
        if (static_cast<int>(dipDistances.size()) >= centre)
          alpha = BoundaryDipAngle(dipDistances, dipTimes, centre,
                                   LayerVelocityControls.PickCorrectDipCalculateSize, v / F);
      }
      // Must come before the skip below; otherwise a group that is not stored would be worked on
      // again without end.
      i = next;
      if (!stored || c == 0) continue;
      TLayerShowItem& it = cols[static_cast<std::size_t>(c - 1)].Items[L - 1];
      it.Velocity = V;
      // The mean velocity is kept apart because the transformation may overwrite it.Velocity with
      // the layer velocity, while the next layer down still needs this mean for its own
      // transformation. A later pick in the same column replaces all four values.
      SetFitted(it, V / F);
      it.Time = T;
      it.Depth = Z;
      if (layerType && L > 1 &&
          !TransformToLayerVelocity(cols[static_cast<std::size_t>(c - 1)], L, F, noUpperPicks, alpha)) {
        ClearPickSet(set, count);
        return false;
      }
    }
  }
  ClearPickSet(set, count);
  return true;
}

// Amplitude calibration: the boundaries' amplitudes and times per column.
void EnterCalibrationPicks(TColumns& cols, bool& error, bool& unassigned) {
  TotalLineGraphRecord& set = PickSets.ActualPicks;
  std::int32_t& count = PickSets.ActualPickCount;
  const std::int64_t ncols = static_cast<std::int64_t>(cols.size());
  const bool times = TimeUnitCarriesTimes(Header.TimeDimension);
  for (const std::string& name : LayerShowInputs.PickFileNames) {
    bool e = false;
    ReadPickFile(count, set, e, name, true, false, false, kPickKindBinary, false);
    if (e) error = true;
    const int L = set.LineGraphHeader.LayerNumber;
    if (L < 1 || L > kLayerShowLayers) {
      unassigned = true;
      ClearPickSet(set, count);
      continue;
    }
    // The amplitude is stored under the layer whose file it comes from; DataLine reads it from
    // there to find the velocity of the layer below.
    for (std::int32_t i = 1; i <= UsablePickCount(set, count); ++i) {
      const TPickRecord& p = PickAt(set, i);
      const std::int64_t c = ColumnOf(p.Distance, ncols);
      if (c == 0) continue;
      TLayerShowRecord& r = cols[static_cast<std::size_t>(c - 1)];
      // Counted from the start of the table, without LayerShowStart.
      r.Position = static_cast<float>(c - 1) * Header.TraceIncrement;
      r.Spare = 0;
      r.Items[L - 1].Velocity = set.LineGraphHeader.LayerVelocity;
      r.Items[L - 1].Amplitude = p.Amplitude;
      if (times) r.Items[L - 1].Time = static_cast<float>(p.Time);
    }
    ClearPickSet(set, count);
  }
}

// Known velocities of one layer number carried along the whole table.
void InterpolateAlongProfile(TColumns& cols) {
  const std::int64_t n = static_cast<std::int64_t>(cols.size());
  for (int L = 1; L <= kLayerShowLayers; ++L) {
    // previous is the last column with a known velocity, or -1 before the first. Columns ahead of
    // the first known value and behind the last take that value unchanged, and a layer with no
    // known value stays 0. Times and amplitudes are not interpolated.
    std::int64_t previous = -1;
    for (std::int64_t k = 0; k < n; ++k) {
      const float v = cols[static_cast<std::size_t>(k)].Items[L - 1].Velocity;
      if (!(v > 0)) continue;
      const float va = previous >= 0 ? cols[static_cast<std::size_t>(previous)].Items[L - 1].Velocity : v;
      // Linear between the two known columns: 0.10 in column 2 and 0.14 in column 6 give column 3
      // the value 0.14 - 0.04 x 3 / 4 = 0.11.
      for (std::int64_t j = previous + 1; j < k; ++j)
        cols[static_cast<std::size_t>(j)].Items[L - 1].Velocity =
            previous < 0 ? v : static_cast<float>(v + (va - v) * double(k - j) / double(k - previous));
      previous = k;
    }
    if (previous >= 0)
      for (std::int64_t j = previous + 1; j < n; ++j)
        cols[static_cast<std::size_t>(j)].Items[L - 1].Velocity =
            cols[static_cast<std::size_t>(previous)].Items[L - 1].Velocity;
  }
}

std::string DataLine(const TColumns& cols, std::int64_t p, std::int64_t step,
                     const TLayerVelocityControls& c) {
  const TLayerShowBuildInputs& in = LayerShowInputs;
  const std::int64_t ncols = static_cast<std::int64_t>(cols.size());
  // Indexed by layer number, so element 0 is unused. refl fills up as L rises, and the amplitude
  // correction for layer L reads only the entries before L.
  std::array<float, 101> v{}, refl{};
  v[1] = ManualVelocity(1);
  float above = ManualVelocity(1);
  for (int L = 1; L <= kLayerShowLayers; ++L) {
    const std::int32_t mode = Mode(L);
    double sum = 0;
    int used = 0;
    // The window is centred on the row's own column and reaches half a step to each side. With
    // step 4, row 3 is centred on column 9 and averages columns 7 to 11, so an even step shares
    // its edge columns with the neighbouring rows. Columns outside the table are left out of the
    // mean.
    for (std::int64_t d = -(step / 2); d <= step / 2; ++d) {
      const std::int64_t col = (p - 1) * step + d + 1;
      if (col < 1 || col > ncols) continue;
      const TLayerShowRecord& r = cols[static_cast<std::size_t>(col - 1)];
      if (mode == kVelocityMultiOffset || mode == kVelocityCoreData || mode == kVelocityPickVelocities) {
        if (r.Items[L - 1].Velocity != 0) sum += r.Items[L - 1].Velocity, ++used;
      } else if (mode == kVelocityAmplitudeCalibration && L > 1 && r.Items[L - 2].Amplitude != 0) {
        float a = r.Items[L - 2].Amplitude;
        CorrectPickAmplitude(a, r.Items[L - 2].Time, refl, L, c.CorrectTransmissionLoss, c.CorrectSpreading,
                             c.CorrectGainCurve);
        // R is the reflection coefficient of the boundary above layer L. An amplitude of 20
        // against a reference of 100 gives R = 0.2, and under a layer of 0.1 the velocity is 0.1 x
        // 0.8 / 1.2, about 0.067. Velocities are averaged over the window, not amplitudes.
        // ComputeLayerShowVelocities has refused a reference of 0 before this division.
        const double R = a / c.ReferenceAmplitude;
        sum += above * (1 - R) / (1 + R), ++used;
      }
    }
    // Under calibration layer 1 has no boundary above it to be derived from, so it keeps the
    // manual velocity set before the loop.
    if (mode == kVelocityManual)
      v[static_cast<std::size_t>(L)] = ManualVelocity(L);
    else if (mode != kVelocityAmplitudeCalibration || L > 1)
      v[static_cast<std::size_t>(L)] = used ? static_cast<float>(sum / used) : 0.0f;
    const float vl = v[static_cast<std::size_t>(L)];
    // The sign is opposite to that of R above, which does not matter because the transmission
    // correction uses only the square.
    refl[static_cast<std::size_t>(L)] = L > 1 && vl > 0 && vl + above > 0 ? (vl - above) / (vl + above) : 0;
    // A layer without a velocity is passed over, so the next one is related to the last layer that
    // has one.
    if (vl != 0) above = vl;
  }
  std::string line = FixedField(in.LayerShowStart + double(p - 1) * in.LayerShowIncrement, 10, 2);
  for (int L = 1; L <= kLayerShowLayers; ++L)
    line += " " + FixedField(v[static_cast<std::size_t>(L)], 10, 3);
  return line;
}

bool ReferenceAmplitudeFromPicks(TLayerVelocityControls& c, bool& error) {
  TotalLineGraphRecord& set = PickSets.ActualPicks;
  std::int32_t& count = PickSets.ActualPickCount;
  const std::string file = platform::JoinPath(platform::JoinPath(Settings.ProjectDirectory, "LINEDATA"),
                                              platform::SafeFileNameComponent(c.ReferencePickFileName));
  bool e = false;
  ReadPickFile(count, set, e, file, true, false, false, kPickKindBinary, false);
  if (e) error = true;
  double sum = 0;
  const std::int32_t n = UsablePickCount(set, count);
  for (std::int32_t i = 1; i <= n; ++i) {
    float a = PickAt(set, i).Amplitude;
    // With layer 1 the transmission correction does not apply, so the empty reflection array has
    // no effect here.
    CorrectPickAmplitude(a, static_cast<float>(PickAt(set, i).Time), {}, 1, c.CorrectTransmissionLoss,
                         c.CorrectSpreading, c.CorrectGainCurve);
    sum += a;
  }
  // Without picks the reference stays 0, which the caller refuses when a calibration is to be
  // done.
  c.ReferenceAmplitude = n > 0 ? static_cast<float>(sum / n) : 0.0f;
  ClearPickSet(set, count);
  return true;
}

// The velocity of core layer k (0-based) whose class is the layer number:
// its mean velocity for mean velocities; for layer velocities its interval
// velocity, else the mean velocity of a top layer, else the mean velocity
// again from thickness and bottom time.
float CoreLayerVelocity(const TCoreRecord& core, int k, float thickness, float time, bool mean) {
  const auto i = static_cast<std::size_t>(k);
  if (mean) return core.LayerMeanVelocity[i];
  if (core.LayerVelocity[i] > 0) return core.LayerVelocity[i];
  if (k == 0) return core.LayerMeanVelocity[i];
  // time is two-way and therefore halved: 0.2 thick with time 4 gives 0.1. The 0 below counts as
  // "nothing entered" in the later passes.
  if (thickness > 0 && time > 0) return thickness / (time / 2);
  return 0;
}

// Every layer number taken from the cores gets, in the column of each core,
// the velocity, two-way time and depth of the core's first layer of that
// class; a later core in the same column wins.
void EnterCoreVelocities(TColumns& cols, const TLayerVelocityControls& c) {
  const bool byTrace = Settings.Dialog.CoreUseXYTraceHeaderCoordinates;
  // Has to run before the loop reads CoreNearestTrace. A core whose nearest trace is not above 0
  // is placed by its CorePosition; trace 11 with an increment of 0.05 and a profile start of 100
  // lies at 100.5.
  if (byTrace && !Header.DataFileNames[1].empty()) AssignCorePositionsFromTraceHeaders(Header.DataFileNames[1]);
  const std::int64_t ncols = static_cast<std::int64_t>(cols.size());
  for (int L = 1; L <= kLayerShowLayers; ++L) {
    if (Mode(L) != kVelocityCoreData) continue;
    for (const TCoreRecord& core : CoreTables.CoreTable) {
      const double position =
          byTrace && core.CoreNearestTrace > 0
              ? (core.CoreNearestTrace - 1) * static_cast<double>(Header.TraceIncrement) + ProfileRange.ProfileStart
              : core.CorePosition;
      // Limits the count taken from the core so that the search cannot run past the layer arrays.
      const int layers = std::clamp(core.CoreLayerCount, 0, kMaxCoreLayers);
      int k = 0;
      while (k < layers && core.LayerClass[static_cast<std::size_t>(k)] != L)
        ++k;
      if (k == layers) continue;
      const float depth = core.LayerThickness[static_cast<std::size_t>(k)];
      const float mean = core.LayerMeanVelocity[static_cast<std::size_t>(k)];
      const float time = mean > 0 ? 2 * depth / mean : 0.0f;
      const std::int64_t col = ColumnOf(position, ncols);
      if (col == 0) continue;
      TLayerShowItem& item = cols[static_cast<std::size_t>(col - 1)].Items[L - 1];
      cols[static_cast<std::size_t>(col - 1)].Position = static_cast<float>(col - 1) * Header.TraceIncrement;
      item.Velocity = CoreLayerVelocity(core, k, depth, time, c.VelocityType == 1);
      item.Time = time;
      item.Depth = depth;
    }
  }
}

// With core data: the column at a construction change takes the last
// velocities before it where it has none, and the column after it the
// first velocities behind it, so that the interpolation along the profile
// does not blend the two sections.
void SeparateAtConstructionChanges(TColumns& cols, const std::vector<float>& changes) {
  std::array<float, kLayerShowLayers> last{};
  std::size_t next = 0, c0 = 0;
  for (std::size_t col = 1; col <= cols.size(); ++col) {
    TLayerShowRecord& r = cols[col - 1];
    const double position = LayerShowInputs.LayerShowStart + (col - 1) * static_cast<double>(Header.TraceIncrement);
    // The changes must be in ascending order, and one is taken per column. Where no velocity came
    // before, last is 0 and the column stays empty.
    if (next < changes.size() && position >= changes[next]) {
      c0 = col;
      for (int L = 0; L < kLayerShowLayers; ++L)
        if (r.Items[L].Velocity == 0) r.Items[L].Velocity = last[static_cast<std::size_t>(L)];
      ++next;
    }
    for (int L = 0; L < kLayerShowLayers; ++L) {
      const float v = r.Items[L].Velocity;
      if (!(v > 0)) continue;
      last[static_cast<std::size_t>(L)] = v;
      // c0 is 1-based, so cols[c0] is the column after the change; c0 < col ensures that it
      // exists. Only an empty item is filled, so the first velocity behind the change wins. With
      // 0.10 before and 0.14 behind, the interpolation then runs level on both sides and jumps
      // between these two columns.
      if (c0 > 0 && c0 < col && cols[c0].Items[L].Velocity == 0) cols[c0].Items[L].Velocity = v;
    }
  }
}

bool Stop(const std::string& text, bool& error) {
  platform::ShowError(text);
  error = true;
  return false;
}

} // namespace

// Corrects the amplitude in place, in the order gain, transmission, spreading. reflection is
// indexed by layer number, entry i standing for the boundary between layers i - 1 and i.
void CorrectPickAmplitude(float& amplitude, float time, std::array<float, 101> reflection, int layer,
                          bool transmission, bool spreading, bool gain) {
  if (gain) {
    // The cap is written to the shared header and so outlasts the call.
    Header.GainPointCount = std::min(Header.GainPointCount, 8);
    const int n = Header.GainPointCount;
    if (n > 0) {
      float t0 = Header.GainPointTimes[0], t1 = t0, g0 = Header.GainPointValues[0], g1 = g0;
      // Looks for the last gain point at or before the time and the first one after it, which
      // requires ascending point times. Ahead of the first point t0 and t1 are equal, and behind
      // the last one t1 is still the first point; in both cases t1 - t0 is not positive and the
      // gain of the nearest point applies unchanged.
      for (int r = 0; r < n; ++r) {
        const float tr = Header.GainPointTimes[static_cast<std::size_t>(r)];
        const float gr = Header.GainPointValues[static_cast<std::size_t>(r)];
        if (tr - Header.StartTime <= time)
          t0 = tr, g0 = gr;
        else if (t1 - Header.StartTime <= time)
          t1 = tr, g1 = gr;
      }
      const float db = t1 - t0 > 0 ? g0 + (time - t0) * (g1 - g0) / (t1 - t0) : g0;
      const float factor = DecibelToAmplitude(db);
      if (factor != 0) amplitude /= factor;
    }
  }
  if (transmission && layer > 2) {
    // A wave crossing a boundary down and up again keeps 1 - R x R of its amplitude. For layer 4
    // with reflections 0.2 and 0.1 the product is 0.96 x 0.99 = 0.9504, and an amplitude of 50
    // becomes about 52.6. Layers 1 and 2 have no boundary to cross on the way.
    double p = 1;
    for (int i = 2; i <= layer - 1; ++i)
      if (reflection[static_cast<std::size_t>(i)] != 0)
        p *= 1 - reflection[static_cast<std::size_t>(i)] * reflection[static_cast<std::size_t>(i)];
    if (p > 0 && p <= 1) amplitude = static_cast<float>(amplitude / p);
  }
  // Scales in proportion to the time, so a time of 0 turns the amplitude into 0.
  if (spreading) amplitude *= time;
}

void ComputeLayerShowVelocities(bool& error) {
  error = false;
  TLayerVelocityControls& c = LayerVelocityControls;
  const TLayerShowBuildInputs& in = LayerShowInputs;
  bool picks = AnyMode({kVelocityMultiOffset, kVelocityPickVelocities});
  bool calibration = AnyMode({kVelocityAmplitudeCalibration});
  if (picks) {
    // This changes the shared layer code table, so the layers concerned stay manual after the run.
    for (auto& m : LayerCodeTable.LayerVelocityModes)
      if (m == kVelocityAmplitudeCalibration) m = kVelocityManual;
    if (calibration)
      platform::ShowInformation("combination of multioffset picks and amplitude calibration not allowed - "
                                "amplitude calibration will be cancelled");
    calibration = false;
  } else if (calibration) {
    c.VelocityType = 0;
  }
  ClearLayerCodeTable(LayerShows.LayerNames);
  if (!(in.LayerShowIncrement > 0) || !(Header.TraceIncrement > 0)) {
    Stop("increment <= 0 - please change", error);
    return;
  }
  // An empty text or "-" leaves the reference at 0. That is an error only when a layer is
  // calibrated, which is checked further down once the cores are read.
  c.ReferenceAmplitude = 0;
  if (c.ReferenceChoice == 1) {
    ReferenceAmplitudeFromPicks(c, error);
  } else if (!c.ReferenceAmplitudeEdit.empty() && c.ReferenceAmplitudeEdit != "-") {
    try {
      TextToSingle(c.ReferenceAmplitudeEdit, c.ReferenceAmplitude);
    } catch (const EConvertError& e) {
      Stop(e.what(), error);
      return;
    }
  }
  const bool cores = AnyMode({kVelocityCoreData});
  if (cores) {
    const std::string file = c.ChooseCoreFile ? c.ChooseCoreFile() : std::string();
    if (file.empty()) {
      Stop("no coredata file loaded", error);
      return;
    }
    CoreTables.CoreFileName = file;
    // The reader says why a file cannot be used.
    if (!ReadCoreFile(file, Header.DataFileNames[1])) {
      error = true;
      return;
    }
  }
  if (calibration && c.ReferenceAmplitude == 0) {
    Stop("reference signal amplitude = 0 - please check", error);
    return;
  }
  // Ends typed far past any count (1e30) hold the count at the largest
  // before its +1, and the check below refuses it as too many.
  const std::int64_t ncols = platform::RoundPlus(
      (static_cast<long double>(in.LayerShowEnd) - in.LayerShowStart) / Header.TraceIncrement, 1);
  // One column per trace increment with both ends included: 0 to 10 at 0.05 makes 201. An end far
  // enough before the start gives less than 1.
  if (ncols < 1) return void(Stop("wrong distance range choosen - please check", error));
  if (in.PickFileNames.empty() && (picks || calibration))
    return void(Stop("no pick files choosen - please check", error));
  if (ncols > kMaxVelocityColumns)
    return void(Stop("number of picks too big - please change increment or start-, end-positions", error));
  TColumns cols;
  try {
    cols.assign(static_cast<std::size_t>(ncols), TLayerShowRecord{});
  } catch (const std::bad_alloc&) {
    return void(Stop("out of memory", error));
  }
  // F turns data distance per data time unit into the velocity unit shown; 1 stands in for a
  // factor that is not positive, since F is also a divisor.
  const float F = VelocityUnitFactor() > 0 ? VelocityUnitFactor() : 1.0f;
  bool noUpperPicks = false, unassigned = false, singleOffset = false;
  // A pick file that fails to read sets error, but the run continues with the others and still
  // writes its output.
  if (picks && !EnterPickVelocities(cols, F, c.VelocityType == 0, error, noUpperPicks, singleOffset)) return;
  if (picks && noUpperPicks)
    platform::ShowWarning(
        "transformation into layer velocities not always successful because no upper picks found "
        "- mean velocity type recommended");
  if (picks && singleOffset)
    platform::ShowWarning(
        "for some layerpoints only picks with one offset found - velocity interpolated there");
  if (cores) EnterCoreVelocities(cols, c);
  std::vector<float> changes;
  if (c.UseConstructionChanges && c.ConstructionChanges) changes = c.ConstructionChanges();
  // Has to come before the interpolation, which leaves no empty columns in a layer with known
  // velocities and would already have blended the sections.
  if (cores && !changes.empty()) SeparateAtConstructionChanges(cols, changes);
  if (calibration) EnterCalibrationPicks(cols, error, unassigned);
  if (picks || calibration || cores) InterpolateAlongProfile(cols);

  const std::int64_t nout = platform::Round((static_cast<long double>(in.LayerShowEnd) - in.LayerShowStart) /
                                            in.LayerShowIncrement) +
                            1;
  // Columns per output row, for example 0.5 / 0.05 = 10. DataLine finds its columns by this step
  // but prints the position from the increment, so the two agree only when the increment is a
  // whole multiple of the trace increment.
  const std::int64_t step =
      std::max<std::int64_t>(1, platform::Round(in.LayerShowIncrement / Header.TraceIncrement));
  std::string out;
  AppendLine(out, Title(c));
  AppendLine(out, c.VelocityType == 1 && !calibration ? "mean velocities" : "layer velocities");
  std::size_t nextChange = 0;
  for (std::int64_t p = 1; p <= nout; ++p) {
    const double position = in.LayerShowStart + double(p - 1) * in.LayerShowIncrement;
    // The pause comes before the row is computed. DataLine reads the manual velocities afresh for
    // each row, so values altered in the layer code table during the pause count from this row on.
    if (nextChange < changes.size() && position >= changes[nextChange]) {
      ++nextChange;
      if (c.PauseAtConstructionChange) c.PauseAtConstructionChange(static_cast<int>(nextChange));
    }
    AppendLine(out, DataLine(cols, p, step, c));
  }
  if (!platform::WriteFileSafely(in.LayerShowOutputName, out)) {
    platform::ShowError("error during opening outputfile " + in.LayerShowOutputName);
    error = true;
    return;
  }
  if (!changes.empty() && c.ShowWrittenFile) c.ShowWrittenFile(in.LayerShowOutputName);
  if (unassigned)
    platform::ShowWarning("picks without assignment to any layers found - these picks are not used");
}

double DipCorrectedLayerVelocity(const std::vector<double>& times, const std::vector<double>& velocities,
                                 double fittedMean, float F, double alpha, double fallback) {
  const int L = static_cast<int>(times.size());
  if (L < 2 || static_cast<int>(velocities.size()) < L - 1) return fallback;
  const auto T = [&times](int k) { return times[static_cast<std::size_t>(k - 1)]; };
  const auto V = [&velocities](int k) { return velocities[static_cast<std::size_t>(k - 1)]; };
  const double dtau = 0.5 * (T(L) - T(L - 1));
  // With alpha 0 every factor is 1 and this is the plain relation again: times 10 and 20, an upper
  // velocity of 0.12 and a mean of 0.10 give S = 0.1 - 0.0144 x 5 = 0.028. The velocities are in
  // the unit shown and are divided by F below, while fittedMean is already in data units.
  double S = 0.5 * T(L) * std::cos(alpha) * std::cos(alpha) * fittedMean * fittedMean;
  for (int k = 1; k <= L - 1; ++k) {
    const double dt = k == 1 ? 0.5 * T(1) : 0.5 * (T(k) - T(k - 1));
    double f = 1, s = alpha;
    // Carries the ray angle from layer to layer after Snell's law, starting with alpha, and
    // collects the squared cosine ratios. A layer without a velocity is skipped because it would
    // be a divisor.
    for (int j = 1; j <= k - 1; ++j) {
      if (!(V(j) > 0)) continue;
      const double w = std::sin(s) * V(j + 1) / V(j);
      if (w > 0) f *= std::pow(std::cos(s) / std::cos(w), 2);
      s = w;
    }
    S -= std::pow(V(k) / F, 2) * dt * f;
  }
  // A negative S means the layers above already use up more than the fitted mean allows, so no
  // real root exists and the caller's fallback is returned.
  if (S >= 0 && dtau > 0) return F * std::sqrt(S / dtau);
  return fallback;
}

double BoundaryDipAngle(const std::vector<double>& distances, const std::vector<double>& times, int centre,
                        int halfWidth, double velocity) {
  const int count = static_cast<int>(std::min(distances.size(), times.size()));
  if (centre < 1 || centre > count) return 0;
  // Near the ends of the picks the window is cut and becomes one-sided.
  const int i1 = std::max(1, centre - halfWidth), i2 = std::min(count, centre + halfWidth);
  const auto at = [](const std::vector<double>& v, int i) { return v[static_cast<std::size_t>(i - 1)]; };
  const double dx = std::fabs(at(distances, i2) - at(distances, i1));
  // Both flanks count by their size, so a crest at the centre does not cancel out to a flat
  // boundary.
  const double dt =
      std::fabs(at(times, i2) - at(times, centre)) + std::fabs(at(times, i1) - at(times, centre));
  if (!(dx > 0)) return 0;
  // The factor 0.5 makes the two-way slope one-way: a time change of 2 over a distance of 1 at
  // velocity 0.1 gives a sine of 0.1, about 0.1 radians. A sine beyond 1 has no angle and is
  // treated as flat.
  const double x = 0.5 * (dt / dx) * velocity;
  if (std::fabs(x) > 1) return 0;
  return ArcSinSafe(static_cast<float>(x));
}
