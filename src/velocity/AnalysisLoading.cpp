/*
 * Prepares the state around a newly loaded ensemble: the list of recent names, the analysis
 * defaults and the orientation of VSP picks. The defaults read Header and write AnalysisModel, so
 * the header of the new ensemble has to be in place first. The pick routines change the record in
 * place and touch only the picks that UsablePickCount admits.
 */
#include "velocity/AnalysisLoading.h"

#include "model/HeaderGlobals.h"
#include "velocity/AnalysisModel.h"

#include <algorithm>
#include <cctype>

void UpdateRecentFiles(const std::string& name) {
  auto& r = RecentVelocityAnalysisFiles;
  if (name == r[0]) return;
  if (name == r[1]) {
    std::swap(r[0], r[1]);
    return;
  }
  if (name == r[2]) {
    std::rotate(r.begin(), r.begin() + 2, r.begin() + 3);
    return;
  }
  // Runs from the end so that no name is overwritten before it is copied. The fourth entry drops
  // out, so a name that stood there does not appear twice.
  for (std::size_t i = 3; i > 0; --i) r[i] = r[i - 1];
  r[0] = name;
}

std::string ProjectDirectoryOfRecentFile(const std::string& path, const std::string& current) {
  std::string p = path;
  for (int i = 0; i < 2; ++i) {
    // Each pass cuts one component: "/a/b/c.dat" becomes "/a/b", then "/a". For "b/c.dat" the
    // second pass finds no separator and current is returned.
    const std::size_t at = p.find_last_of("/\\");
    if (at == std::string::npos || at == 0) return current;
    p.resize(at);
  }
  return p.empty() ? current : p;
}

void SetNewEnsembleDefaults() {
  auto& m = AnalysisModel;
  m.AnalysisShotPosition = m.ModelPosition = Header.ShotPosition;
  m.TypedVspShotPosition.reset();
  m.TypedVspCrossStart.reset();
  m.ModelSecondValue = 0;
  m.EnsembleEndTime = static_cast<float>((Header.SamplesPerTrace - 1) * static_cast<double>(Header.TimeIncrement) +
                                         Header.StartTime);
  m.AnalysisFirstTrace = 1;
  m.AnalysisLastTrace = Header.TraceCount;
  m.AnalysisTraceStep = 1;
  const float dt = Header.TimeIncrement;
  // A window from one sample up to a tenth of the trace is kept: with dt 0.5 and 1000 samples, 0.5
  // to just under 50. The negated test also replaces a NaN.
  if (!(m.SpectrumTimeWindow >= dt && m.SpectrumTimeWindow < dt * Header.SamplesPerTrace * 0.1f))
    m.SpectrumTimeWindow = dt;
  if (!(m.SpectrumVelocityStep > 0)) m.SpectrumVelocityStep = (m.SpectrumMaxVelocity - m.SpectrumMinVelocity) * 0.1f;
}

std::string DataFileBaseNameOf(const std::string& path) {
  const std::size_t slash = path.find_last_of("/\\");
  std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
  const std::size_t dot = name.find('.');
  if (dot != std::string::npos) name.resize(dot);
  for (char& c : name) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return name;
}

void NormalizeVspPickGeometry(TotalLineGraphRecord& picks, std::int32_t count) {
  const std::int32_t n = UsablePickCount(picks, count);
  if (n < 1) return;
  const auto all = [&](auto test) {
    for (std::int32_t i = 1; i <= n; ++i)
      if (!test(PickAt(picks, i))) return false;
    return true;
  };
  const double firstY = PickAt(picks, 1).RecY;
  if (all([&](const TPickRecord& p) { return p.RecY == firstY; }))
    for (std::int32_t i = 1; i <= n; ++i) {
      // The records are packed: their fields are swapped through copies.
      TPickRecord& p = PickAt(picks, i);
      const double rx = p.RecX, sx = p.ShotX;
      p.RecX = p.RecY, p.RecY = rx;
      p.ShotX = p.ShotY, p.ShotY = sx;
    }
  // Needs the swap above, because only y is mirrored as depth. Mirroring also turns the order
  // round (-30, -10 becomes 30, 10), so the reversal comes last.
  if (all([](const TPickRecord& p) { return !(p.Distance > 0) && !(p.RecX > 0); }))
    for (std::int32_t i = 1; i <= n; ++i) {
      TPickRecord& p = PickAt(picks, i);
      p.Distance = -p.Distance, p.RecY = -p.RecY, p.ShotY = -p.ShotY;
    }
  if (PickAt(picks, 1).Distance > PickAt(picks, n).Distance)
    for (std::int32_t i = 1; i <= n / 2; ++i) {
      const TPickRecord kept = PickAt(picks, i);
      PickAt(picks, i) = PickAt(picks, n + 1 - i);
      PickAt(picks, n + 1 - i) = kept;
    }
}

void SetPickDistancesFromReceivers(TotalLineGraphRecord& picks, std::int32_t count, bool vsp) {
  const std::int32_t n = UsablePickCount(picks, count);
  for (std::int32_t i = 1; i <= n; ++i) {
    TPickRecord& p = PickAt(picks, i);
    p.Distance = vsp ? p.RecY : p.RecX;
  }
}
