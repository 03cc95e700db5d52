#include "signal/VelocityFile1D.h"

#include "base/Tokenizers.h"
#include "datafile/FileHeader.h"
#include "datafile/UnitFactors.h"
#include "platform/Ansi.h"
#include "platform/Dialogs.h"
#include "platform/FloatText.h"
#include "platform/TextFile.h"

#include <algorithm>
#include <cmath>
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
    if (token.empty() || pos == before) break;
    long double v = 0;
    numbers.push_back(platform::ParseFloat(token, v) ? static_cast<double>(v) : 0.0);
  }
  return numbers;
}

double NumberAt(const std::vector<double>& numbers, std::size_t k) {
  return k < numbers.size() ? numbers[k] : 0.0;
}

double TimeUnitConversion() {
  const std::string& t = Header.TimeDimension;
  if (t == "MSEK" || t == "MSEC" || t == "ms") return 0.001;
  if (t == kMicroSeconds) return 0.000001;
  return 1.0;
}

// Interval velocity at depth z: the last node at or above z, interpolated
// towards the next node inside a layer with a gradient.
double IntervalVelocityAt(const TVelocityNodes& vel, const TVelocityNodes& depth, std::int32_t n, double z) {
  std::int32_t p = 0;
  for (std::int32_t k = 1; k <= n; ++k)
    if (depth[static_cast<std::size_t>(k)] <= z) p = k;
  if (p == 0) return 0;
  const auto P = static_cast<std::size_t>(p);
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

} // namespace

void ClearVelocityFunction1D(TVelocityNodes& Velocities, TVelocityNodes& Depths) {
  Velocities.fill(0.0f);
  Depths.fill(0.0f);
}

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
    if (k < kMaxVelocityNodes) ++k;
    const std::string line = reader.ReadLine();
    if (line.empty()) break;
    const std::vector<double> node = LineNumbers(line);
    double v = NumberAt(node, 1);
    if (!(v > 0)) v = 0.001;
    Depths[static_cast<std::size_t>(k)] = static_cast<float>(NumberAt(node, 0) * depthFactor);
    Velocities[static_cast<std::size_t>(k)] = static_cast<float>(v * timeFactor);
  }
  Count = std::max(0, k - 1);
  Failed = false;
}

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
  double V = VelocityFunctions.ModelNodeVelocity[1];
  double zPrev = Start;
  for (std::int64_t i = std::max(1, FirstSample); i <= LastSample; ++i) {
    const double a = Start + static_cast<double>(i - 1) * Increment;
    double v = 0, thickness = 0;
    if (TimeAxis) {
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
