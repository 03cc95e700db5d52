/*
 * Turns layered velocity models and scattered velocity picks into velocities for the samples of a
 * trace. A 1D file holds depth and velocity nodes at one position. For a 2D model, the list file
 * gives the names of such files, LoadBracketingModelCuts chooses the two cuts around a position
 * and weights them, and the sampling routines then run down the trace, accumulating travel time to
 * get mean velocities. Picks are interpolated separately from VelocityFunctions.AdaptationItems.
 * Units and increments come from the global Header and Settings, so these must be set before the
 * calls.
 */
#include "signal/VelocityFile1D.h"

#include "base/Tokenizers.h"
#include "datafile/FileHeader.h"
#include "datafile/UnitFactors.h"
#include "platform/Ansi.h"
#include "platform/Dialogs.h"
#include "model/Settings.h"
#include "platform/FloatText.h"
#include "platform/Rounding.h"
#include "platform/TextFile.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

namespace {

const std::string kMicroSeconds = platform::kMicroSecondsText;

// The numbers of a line, separated by blanks, tabs, "," or ";"; a field
// that is no number counts as 0.
std::vector<double> LineNumbers(const std::string& line) {
  std::vector<double> numbers;
  std::int32_t pos = 1;
  for (;;) {
    std::string token;
    const std::int32_t before = pos;
    ExtractNextToken(line, pos, token);
    // The test on the position ends the loop should the tokenizer not advance, which would
    // otherwise run forever.
    if (token.empty() || pos == before) break;
    long double v = 0;
    // A field that cannot be read still takes its place as 0, so the fields behind it keep their
    // column.
    numbers.push_back(platform::ParseFloat(token, v) ? static_cast<double>(v) : 0.0);
  }
  return numbers;
}

// Short lines are allowed: a missing column reads as 0.
double NumberAt(const std::vector<double>& numbers, std::size_t k) {
  return k < numbers.size() ? numbers[k] : 0.0;
}

// Factor for velocities that brings them to the header's time unit: with milliseconds 2000 becomes
// 2. Any unit not listed leaves them unchanged.
double TimeUnitConversion() {
  const std::string& t = Header.TimeDimension;
  if (t == "MSEK" || t == "MSEC" || t == "ms") return 0.001;
  if (t == kMicroSeconds) return 0.000001;
  return 1.0;
}

// Interval velocity at depth z: the last node at or above z, interpolated
// towards the next node inside a layer with a gradient.
double IntervalVelocityAt(const TVelocityNodes& vel, const TVelocityNodes& depth, std::int32_t n, double z) {
  // The whole list is searched, so of several nodes at the same depth the last one wins. Two nodes
  // at one depth therefore form a sharp step. Above the first node the result is 0.
  std::int32_t p = 0;
  for (std::int32_t k = 1; k <= n; ++k)
    if (depth[static_cast<std::size_t>(k)] <= z) p = k;
  if (p == 0) return 0;
  const auto P = static_cast<std::size_t>(p);
  // With nodes (0, 1000) and (10, 2000) depth 5 gives 1500. Below the last node its velocity
  // simply continues.
  if (z > depth[P] && p < n && depth[P + 1] > depth[P])
    return vel[P] + (z - depth[P]) / (depth[P + 1] - depth[P]) * (vel[P + 1] - vel[P]);
  return vel[P];
}

float VelocityFactor() {
  float factor = 1, perBase = 1;
  std::string unit;
  GetVelocityUnitFactor(factor, perBase, unit, true);
  return factor;
}

// The step lookup of a cut: the velocity of the last node at or above z.
double StepVelocityAt(const TVelocityNodes& vel, const TVelocityNodes& depth, std::int32_t n, double z) {
  // Unlike IntervalVelocityAt there is no interpolation between nodes. Above the first node the
  // velocity stays 0, and AccumulateVelocity then adds no time for that layer.
  double v = 0;
  for (std::int32_t k = 1; k <= std::min(n, kMaxVelocityNodes); ++k)
    if (depth[static_cast<std::size_t>(k)] <= z) v = vel[static_cast<std::size_t>(k)];
  return v;
}

std::string Fixed10(double value) {
  char text[64];
  // Padding on the left supplies the blanks at which LineNumbers later splits the fields: 12.5
  // becomes three blanks and 12.5000.
  std::snprintf(text, sizeof text, "%10.4f", value);
  return text;
}

// One cut's own accumulation down the trace.
struct TCutAccumulation {
  // T is the travel time so far, Dt its last step, S the sum of velocity (or its square) times
  // time, and V the mean velocity derived from them.
  double T = 0, S = 0, Dt = 0, V = 0;
};

// Chooses what is stored per sample: the blended mean velocity down to it or the blended velocity
// of the layer it lies in. The accumulation runs for both.
enum class TCutResult { Mean, Interval };

// Blends two cuts without mixing their sums: each cut accumulates its own mean, and only the
// results are weighted. On a time axis the blended mean of the previous sample converts the time
// to the depth for the lookup, so samples depend on one another and must be computed in ascending
// order.
void SampleVelocitiesFromCuts(const TModelCutBracket& b, float initialVelocity, std::int32_t first,
                              std::int32_t last, double start, double increment, bool timeAxis,
                              bool useFactor, std::span<float> result, std::int32_t mode, TCutResult kind) {
  const auto store = [&](std::int64_t i, double v) {
    // Samples that do not fit are computed but dropped, so the accumulation does not depend on the
    // size of the result.
    if (i <= 65000 && i >= 0 && static_cast<std::size_t>(i) < result.size())
      result[static_cast<std::size_t>(i)] = static_cast<float>(v);
  };
  // Without any cut there is nothing to weight, and the range is set to 0.
  if (b.LeftIndex <= 0 && b.RightIndex <= 0) {
    for (std::int64_t i = std::max(1, first); i <= last; ++i)
      store(i, 0);
    return;
  }
  const double f = useFactor ? VelocityFactor() : 1.0;
  TCutAccumulation left, right;
  left.V = b.LeftVelocities[1];
  right.V = b.RightVelocities[1];
  // Serves only the first sample on a time axis, which has no mean velocity from a sample above it
  // yet.
  double V = initialVelocity;
  double zPrev = timeAxis ? start * V / 2.0 : start;
  for (std::int64_t i = std::max(1, first); i <= last; ++i) {
    const double a = start + static_cast<double>(i - 1) * increment;
    // On a time axis every sample adds the time increment that ends at its
    // own time, so its velocity is the one in the middle of that increment:
    // a layer boundary takes effect at the sample nearest to it, and the
    // sample at a boundary's own time (a reflector's t0 as picked) keeps the
    // layer above. Looked up at the sample's time, a boundary just above it
    // gave that sample a whole increment of the layer below: the stacking
    // velocity jumped at the reflector itself and its NMO folded back.
    const double z = timeAxis ? std::max(start, a - 0.5 * increment) * V * f / 2.0 : a;
    const double vl = StepVelocityAt(b.LeftVelocities, b.LeftDepths, b.LeftCount, z);
    const double vr = StepVelocityAt(b.RightVelocities, b.RightDepths, b.RightCount, z);
    const double v = b.LeftWeight * vl + b.RightWeight * vr;
    double thickness = 0;
    if (timeAxis) {
      // Axis times are two-way, hence the half: an increment of 2 at velocity 0.1 and factor 1 is
      // a layer 0.1 thick.
      thickness = increment * v * f / 2.0;
    } else {
      // On a depth axis the layer reaches from the previous sample to this one. It has no
      // thickness at sample 1, and when first is greater than 1 the first layer spans everything
      // from start.
      thickness = z - zPrev;
      zPrev = z;
    }
    // Both cuts get the same thickness but their own velocity, so their travel times drift apart
    // where the velocities differ.
    AccumulateVelocity(left.T, left.Dt, left.V, vl, thickness, left.S, mode);
    AccumulateVelocity(right.T, right.Dt, right.V, vr, thickness, right.S, mode);
    V = b.LeftWeight * left.V + b.RightWeight * right.V;
    store(i, kind == TCutResult::Mean ? V : v);
  }
}

// Drops the model name, the label and the failure flag. If the file cannot be opened, the count is
// 0 and position and second keep the caller's values, which is why callers preset them.
void ReadCut(const std::string& name, TVelocityNodes& vel, TVelocityNodes& depth, std::int32_t& count,
             float& position, float& second, bool convert) {
  std::string model, label;
  bool failed = false;
  ReadVelocityFile1D(ModelListFilePath(name), model, vel, depth, label, count, position, second, failed,
                     convert);
}

} // namespace

void ClearVelocityFunction1D(TVelocityNodes& Velocities, TVelocityNodes& Depths) {
  Velocities.fill(0.0f);
  Depths.fill(0.0f);
}

// Expects the model name, a label, a line with position and second value, then one line of depth
// and velocity per node up to an empty line or the end of the file. On failure only the nodes,
// Count and Failed are set; name, label and position stay as they were.
void ReadVelocityFile1D(const std::string& FileName, std::string& ModelName, TVelocityNodes& Velocities,
                        TVelocityNodes& Depths, std::string& Label, std::int32_t& Count, float& Position,
                        float& SecondValue, bool& Failed, bool Convert) {
  ClearVelocityFunction1D(Velocities, Depths);
  Count = 0;
  platform::TTextReader reader;
  if (!reader.Open(FileName)) {
    platform::ShowErrorOk("1D-velocityfile " + FileName + " not found - velocities set to 0");
    Failed = true;
    return;
  }
  ModelName = reader.ReadLine();
  Label = reader.ReadLine().substr(0, 20);
  const std::vector<double> head = LineNumbers(reader.ReadLine());
  Position = static_cast<float>(NumberAt(head, 0));
  SecondValue = static_cast<float>(NumberAt(head, 1));
  const double depthFactor = GetDistanceUnitsPerMeter();
  const double timeFactor = Convert ? TimeUnitConversion() : 1.0;
  std::int32_t k = 0;
  while (!reader.Eof()) {
    // Counted before the line is tested, so an empty closing line is included in k. When the
    // arrays are full, further lines overwrite the last node.
    if (k < kMaxVelocityNodes) ++k;
    const std::string line = reader.ReadLine();
    if (line.empty()) break;
    const std::vector<double> node = LineNumbers(line);
    double v = NumberAt(node, 1);
    // Written as a negation to catch NaN as well as zero and negative values. Every node read thus
    // has a positive velocity by which a thickness can be divided.
    if (!(v > 0)) v = 0.001;
    Depths[static_cast<std::size_t>(k)] = static_cast<float>(NumberAt(node, 0) * depthFactor);
    Velocities[static_cast<std::size_t>(k)] = static_cast<float>(v * timeFactor);
  }
  // Three nodes and an empty line give k = 4 and Count = 3. If the file ends right after the third
  // node, Count is 2 and that node is stored at Count + 1, which is how WriteVelocityFile1D writes
  // it.
  Count = std::max(0, k - 1);
  Failed = false;
}

// Adds one layer to the running sums. Mode 0 gives the root mean square velocity, any other mode
// the time-weighted average. Two layers of thickness 10 with velocities 1 and 2 take times 10 and
// 5: the average is 20 / 15 = 1.33, the root mean square sqrt(30 / 15) = 1.41. T and S must start
// at 0 and be carried unchanged between calls with the same mode.
void AccumulateVelocity(double& T, double& Dt, double& V, double Velocity, double Thickness, double& S,
                        std::int32_t Mode) {
  Dt = Velocity > 0 ? Thickness / Velocity : 0;
  T += Dt;
  if (Mode != 0) {
    S += Velocity * Dt;
    V = T > 0 ? S / T : Velocity;
    return;
  }
  S += Velocity * Velocity * Dt;
  if (T > 0) {
    V = S / T;
    if (V > 0) V = std::sqrt(V);
  } else {
    // No time has passed yet, as at a first sample of zero thickness, so the layer's own velocity
    // stands in for the mean.
    V = Velocity;
  }
}

void VelocityFunctionFromModel1D(const TVelocityNodes& Velocities, const TVelocityNodes& Depths,
                                 std::int32_t& Count, std::int32_t FirstSample, std::int32_t LastSample,
                                 double Start, double Increment, bool TimeAxis, bool UseVelocityFactor,
                                 std::span<float> Result, std::int32_t Mode) {
  const std::int32_t n = std::clamp(Count, 0, kMaxVelocityNodes - 1);
  const double f = UseVelocityFactor ? VelocityFactor() : 1.0;
  double T = 0, S = 0, Dt = 0;
  // The start value comes from the global model, not from the nodes passed in. It matters only on
  // a time axis, where it gives the depth of the first sample.
  double V = VelocityFunctions.ModelNodeVelocity[1];
  double zPrev = Start;
  for (std::int64_t i = std::max(1, FirstSample); i <= LastSample; ++i) {
    const double a = Start + static_cast<double>(i - 1) * Increment;
    double v = 0, thickness = 0;
    if (TimeAxis) {
      // V still holds the mean down to the previous sample here; half the two-way time multiplied
      // by it gives the depth. The lookup is made at the sample's own time, not in the middle of
      // the increment as for the cuts.
      v = IntervalVelocityAt(Velocities, Depths, n, a * V * f / 2.0);
      thickness = Increment * v * f / 2.0;
    } else {
      v = IntervalVelocityAt(Velocities, Depths, n, a);
      thickness = a - zPrev;
      zPrev = a;
    }
    AccumulateVelocity(T, Dt, V, v, thickness, S, Mode);
    if (i <= 65000 && static_cast<std::size_t>(i) < Result.size())
      Result[static_cast<std::size_t>(i)] = static_cast<float>(V);
  }
}

bool WriteVelocityFile1D(const std::string& FileName, const std::string& ModelName,
                         const TVelocityNodes& Velocities, const TVelocityNodes& Depths,
                         const std::string& Label, std::int32_t& Count, float Position, float SecondValue,
                         bool Ask) {
  // A file that opens counts as existing. Any answer but yes returns false with nothing written.
  if (Ask) {
    platform::TTextReader existing;
    if (existing.Open(FileName) &&
        platform::MessageDlg("file " + FileName + " already exists - overwrite?",
                             platform::TMsgDlgType::Warning, platform::mbYesNo) != platform::mrYes)
      return false;
  }
  const double depthFactor = GetDistanceUnitsPerMeter();
  std::vector<std::string> lines{ModelName, Label, Fixed10(Position) + Fixed10(SecondValue)};
  // One node more than Count is written, matching how the reader counts a file without a closing
  // empty line. The clamp keeps that extra index within the arrays.
  const std::int32_t n = std::clamp(Count, 0, kMaxVelocityNodes - 1);
  for (std::int32_t k = 1; k <= n + 1; ++k) {
    const auto K = static_cast<std::size_t>(k);
    // Depths are divided by the factor the reader multiplies them with. Velocities go out as held,
    // without undoing a conversion made by Convert.
    lines.push_back(Fixed10(depthFactor != 0 ? Depths[K] / depthFactor : Depths[K]) + Fixed10(Velocities[K]));
  }
  return platform::WriteTextLines(FileName, lines);
}

// The counterpart of AccumulateVelocity for a known time step instead of a thickness. Two steps of
// 1 with velocities 1 and 3 give sqrt(5) = 2.24 in mode 0 and 2 in the others.
void AccumulateVelocityForTimeStep(double& T, double Dt, double& V, double Velocity, double& S,
                                   std::int32_t Mode) {
  T += Dt;
  if (Mode != 0) {
    S += Velocity * Dt;
    V = T > 0 ? S / T : Velocity;
    return;
  }
  S += Velocity * Velocity * Dt;
  if (T > 0) {
    V = S / T;
    if (V > 0) V = std::sqrt(V);
  } else {
    V = Velocity;
  }
}

std::string ModelListFilePath(const std::string& name) {
  return Settings.ProjectDirectory + "/ROHDATA/" + name;
}

void ReadModelListFile2D(std::vector<std::string>& Names, std::int32_t& Count, const std::string& FileName,
                         bool& Failed) {
  Count = 0;
  Failed = false;
  // Names are stored from index 1, hence the extra element. Entries behind Count may be left from
  // an earlier list.
  if (Names.size() < static_cast<std::size_t>(kMaxModelListNames) + 1)
    Names.resize(static_cast<std::size_t>(kMaxModelListNames) + 1);
  platform::TTextReader reader;
  if (!reader.Open(FileName)) {
    platform::ShowError("error during opening 2D-file");
    Failed = true;
    return;
  }
  std::int32_t wanted = 0;
  if (!reader.Eof()) {
    const std::vector<double> head = LineNumbers(reader.ReadLine());
    // Limited while still a double, because converting a value outside the integer range is
    // undefined.
    wanted = static_cast<std::int32_t>(std::clamp(NumberAt(head, 0), 0.0, double{kMaxModelListNames}));
  }
  for (std::int32_t i = 1; i <= wanted && !reader.Eof(); ++i) {
    Names[static_cast<std::size_t>(i)] = reader.ReadLine().substr(0, 80);
    // Follows the lines really read, so a list shorter than its announced number gives the smaller
    // count.
    Count = i;
  }
  if (Count <= 0) {
    platform::ShowError("no 1D-models found");
    Failed = true;
  }
}

void GetModel2DExtent(const std::vector<std::string>& Names, std::int32_t Count, float& MinPosition,
                      float& MaxPosition, float& MinDepth, float& MaxDepth) {
  // Inverted limits, so that the first cut and node replace them.
  MinPosition = MinDepth = 1e20f;
  MaxPosition = MaxDepth = -1e20f;
  TVelocityNodes vel{}, depth{};
  const std::int32_t count = std::min<std::int32_t>(Count, static_cast<std::int32_t>(Names.size()) - 1);
  for (std::int32_t i = 1; i <= count; ++i) {
    std::int32_t n = 0;
    float position = 0, second = 0;
    ReadCut(Names[static_cast<std::size_t>(i)], vel, depth, n, position, second, true);
    MinPosition = std::min(MinPosition, position);
    MaxPosition = std::max(MaxPosition, position);
    for (std::int32_t k = 1; k <= n; ++k) {
      MinDepth = std::min(MinDepth, depth[static_cast<std::size_t>(k)]);
      MaxDepth = std::max(MaxDepth, depth[static_cast<std::size_t>(k)]);
    }
  }
  if (count > 0) {
    // The upper end is widened first and the lower end then uses the wider range: 0..100 becomes
    // -11..110. Swapping the two lines would change the result.
    MaxPosition = MaxPosition + 0.1f * (MaxPosition - MinPosition);
    MinPosition = MinPosition - 0.1f * (MaxPosition - MinPosition);
    // With a single position the range is empty and the 10 percent margins are 0, so one unit is
    // added on each side.
    if (MinPosition == MaxPosition) {
      MinPosition -= 1;
      MaxPosition += 1;
    }
  }
  // The depth range starts at 0 whatever the shallowest node is; the deepest gets a margin, 50
  // becoming 55.
  MinDepth = 0;
  MaxDepth = 1.1f * MaxDepth;
}

void LoadBracketingModelCuts(const std::vector<std::string>& Names, std::int32_t Count, float Position,
                             TModelCutBracket& b, bool Convert) {
  // The bracket acts as a cache: while Position stays strictly between the two cuts, no file is
  // read and only the weights change. It knows nothing of Names or Convert, so after a change of
  // either the caller has to reset its positions.
  if (Position <= b.LeftPosition || Position >= b.RightPosition) {
    b.LeftPosition = -1e20f;
    b.RightPosition = 1e20f;
    b.LeftIndex = b.RightIndex = 0;
    ClearVelocityFunction1D(b.LeftVelocities, b.LeftDepths);
    ClearVelocityFunction1D(b.RightVelocities, b.RightDepths);
    TVelocityNodes vel{}, depth{};
    const std::int32_t count = std::min<std::int32_t>(Count, static_cast<std::int32_t>(Names.size()) - 1);
    for (std::int32_t i = 1; i <= count; ++i) {
      std::int32_t n = 0;
      float p = 0, second = 0;
      ReadCut(Names[static_cast<std::size_t>(i)], vel, depth, n, p, second, Convert);
      // The nearest cut at or before Position becomes the left one, the nearest behind it the
      // right one. Of several cuts at the same position the first in the list is kept.
      if (p <= Position && p > b.LeftPosition) {
        b.LeftPosition = p;
        b.LeftIndex = i;
      } else if (p > Position && p < b.RightPosition) {
        b.RightPosition = p;
        b.RightIndex = i;
      }
    }
    // The scan needed only the positions; the two chosen files are read again into the bracket
    // itself.
    b.LeftCount = b.RightCount = 0;
    if (b.LeftIndex > 0)
      ReadCut(Names[static_cast<std::size_t>(b.LeftIndex)], b.LeftVelocities, b.LeftDepths, b.LeftCount,
              b.LeftCutPosition, b.LeftSecondValue, Convert);
    if (b.RightIndex > 0)
      ReadCut(Names[static_cast<std::size_t>(b.RightIndex)], b.RightVelocities, b.RightDepths, b.RightCount,
              b.RightCutPosition, b.RightSecondValue, Convert);
  }
  // Outside the range of the cuts the outermost one counts fully, so velocities are continued and
  // not extrapolated.
  if (b.LeftIndex <= 0) {
    b.LeftWeight = 0;
    b.RightWeight = 1;
  } else if (b.RightIndex > 0) {
    // Linear weights: cuts at 10 and 30 with Position 15 give 0.75 for the left and 0.25 for the
    // right.
    const float d = b.RightCutPosition - b.LeftCutPosition;
    b.LeftWeight = d > 0 ? (b.RightCutPosition - Position) / d : 0;
    b.RightWeight = d > 0 ? (Position - b.LeftCutPosition) / d : 0;
  } else {
    b.LeftWeight = 1;
    b.RightWeight = 0;
  }
}

// Needs a bracket filled by LoadBracketingModelCuts for the wanted position, as nodes, indices and
// weights are all taken from it.
void VelocityFromModelCuts(const TModelCutBracket& Bracket, float InitialVelocity, std::int32_t FirstSample,
                           std::int32_t LastSample, double Start, double Increment, bool TimeAxis,
                           bool UseVelocityFactor, std::span<float> Result, std::int32_t Mode) {
  SampleVelocitiesFromCuts(Bracket, InitialVelocity, FirstSample, LastSample, Start, Increment, TimeAxis,
                           UseVelocityFactor, Result, Mode, TCutResult::Mean);
}

// Mode still matters here on a time axis: the mean velocity it selects sets the depth at which the
// layer is looked up.
void IntervalVelocityFromModelCuts(const TModelCutBracket& Bracket, float InitialVelocity,
                                   std::int32_t FirstSample, std::int32_t LastSample, double Start,
                                   double Increment, bool TimeAxis, bool UseVelocityFactor,
                                   std::span<float> Result, std::int32_t Mode) {
  SampleVelocitiesFromCuts(Bracket, InitialVelocity, FirstSample, LastSample, Start, Increment, TimeAxis,
                           UseVelocityFactor, Result, Mode, TCutResult::Interval);
}

void FindNearestAdaptationItemInQuadrant(float X, float T, float& ItemX, float& ItemT, float& Velocity,
                                         std::int32_t& Index, std::int32_t Quadrant) {
  ItemX = ItemT = Velocity = 0;
  Index = 0;
  if (!(Header.TimeIncrement > 0) || !(Header.TraceIncrement > 0)) return;
  const std::int64_t t0 = platform::Round(X / Header.TraceIncrement);
  const std::int64_t s0 = platform::Round(T / Header.TimeIncrement);
  // Distances are counted in traces plus samples. An item farther away than this start value is
  // not found, and Index stays 0.
  std::int64_t best = 500000;
  const auto& items = VelocityFunctions.AdaptationItems;
  for (std::size_t n = 0; n < items.size(); ++n) {
    const TAdaptationItemRecord item = items[n];
    const std::int64_t dx = platform::Round(item.X / Header.TraceIncrement) - t0;
    const std::int64_t ds = platform::Round(item.T / Header.TimeIncrement) - s0;
    // An item at the same distance as the best so far goes on, so among equals the last accepted
    // one wins.
    if (std::llabs(dx) + std::llabs(ds) > best) continue;
    // Rotating by 45 degrees makes the quadrants point along the axes: 1 later in time, 2 towards
    // larger X, 3 earlier, 4 towards smaller X. For dx = 3, ds = 5 the values are 6 and 1, hence
    // quadrant 1. An item at the point itself also falls into quadrant 1.
    const std::int64_t r1 = platform::Round(0.7071068 * dx + 0.7071068 * ds);
    const std::int64_t r2 = platform::Round(-0.7071068 * dx + 0.7071068 * ds);
    const bool accepted = Quadrant == 0 || (Quadrant == 1 && r1 >= 0 && r2 >= 0) ||
                          (Quadrant == 2 && r1 >= 0 && r2 < 0) || (Quadrant == 3 && r1 < 0 && r2 < 0) ||
                          (Quadrant == 4 && r1 < 0 && r2 >= 0);
    if (!accepted) continue;
    Index = static_cast<std::int32_t>(n) + 1;
    Velocity = item.Velocity;
    ItemX = item.X;
    ItemT = item.T;
    best = std::llabs(dx) + std::llabs(ds);
  }
}

// Inverse distance weighting over all items or over the nearest one in each quadrant. V stays 0
// for an unknown mode, for scales that are not positive, or when no item is found.
void VelocityFromAdaptationItems(float X, float T, float& V, float TimeScale, float DistanceScale,
                                 const std::string& Mode) {
  V = 0;
  if (!(TimeScale > 0) || !(DistanceScale > 0)) return;
  double sum = 0, weights = 0;
  if (Mode == "ALLE") {
    const double h = VelocityFunctions.AdaptationTimeScale;
    for (const TAdaptationItemRecord& item : VelocityFunctions.AdaptationItems) {
      const double dx = std::fabs(X - item.X) / DistanceScale;
      const double dt = std::fabs(T - item.T) * h / TimeScale;
      // The squared distance is used as it is, so the weight falls with its square: velocities 100
      // and 200 at distances 1 and 2 give 150 / 1.25 = 120.
      const double d = dx * dx + dt * dt;
      // The point lies on an item, whose velocity is taken directly; the weight would be a
      // division by zero.
      if (d == 0) {
        V = item.Velocity;
        return;
      }
      weights += 1 / d;
      sum += item.Velocity / d;
    }
  } else if (Mode == "QUADRANT") {
    for (std::int32_t q = 1; q <= 4; ++q) {
      float x = 0, t = 0, v = 0;
      std::int32_t index = 0;
      FindNearestAdaptationItemInQuadrant(X, T, x, t, v, index, q);
      if (index == 0) continue;
      const double dx = std::fabs(X - x) / DistanceScale, dt = std::fabs(T - t) / TimeScale;
      // Here the root is taken, so the weight falls only with the distance itself: the same two
      // items would give 200 / 1.5 = 133.
      const double d = std::sqrt(dx * dx + dt * dt);
      if (d == 0) {
        V = v;
        return;
      }
      weights += 1 / d;
      sum += v / d;
    }
  } else {
    return;
  }
  if (weights > 0) V = static_cast<float>(sum / weights);
}

void ComputeDistanceAndSlope(float& Distance, float& Slope, float X1, float T1, float X2, float T2) {
  Slope = 0;
  const float dX = X1 - X2, dT = T1 - T2;
  // Without a difference in both directions Slope is 0 and Distance keeps the value the caller
  // passed in.
  if (dT == 0 || dX == 0) return;
  Distance = std::sqrt(dX * dX + dT * dT);
  float factor = 1, perBase = 1;
  GetVelocityUnitFactor(factor, perBase, Settings.VelocityDimension, false);
  Slope = dX / dT * factor;
}
