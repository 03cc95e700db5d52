/*
 * Builds cube scenes from trace headers, text files, trace samples and picks. Where the axis
 * ranges come from the data, the input is gone through twice: once to collect the ranges, which
 * ApplyNoDistortion may then widen, and once to map the points with the final ranges. The plots
 * that read a profile overwrite the shared Header and TraceIo globals, so they load slot 1's
 * header again before returning, whether or not the plot succeeded. An empty optional means no
 * scene, while a scene without marks is still a valid result.
 */
#include "cube3d/CubePlots.h"

#include "datafile/File64.h"
#include "datafile/FileHeader.h"
#include "datafile/SlotHeader.h"
#include "datafile/TraceRecord.h"
#include "platform/Rounding.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <vector>

namespace {

// The numbers of a text line; false when a word is no number.
bool LineNumbers(const std::string& line, std::vector<double>& numbers) {
  numbers.clear();
  std::istringstream words(line);
  std::string word;
  while (words >> word) {
    char* end = nullptr;
    const double v = std::strtod(word.c_str(), &end);
    // The whole word must be consumed: "12a" fails just as "abc" does, and the line is then
    // dropped by ForEachNumberLine.
    if (end == word.c_str() || *end != '\0') return false;
    numbers.push_back(v);
  }
  return true;
}

// Calls take(numbers) for every line that holds at least `needed` numbers.
template <class Take> bool ForEachNumberLine(const std::string& file, std::size_t needed, const Take& take) {
  std::ifstream in(file, std::ios::binary);
  if (!in) return false;
  std::string line;
  std::vector<double> numbers;
  while (std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    // Headings and short lines are skipped without ending the read, so a file that opens but holds
    // no usable line still returns true.
    if (LineNumbers(line, numbers) && numbers.size() >= needed) take(numbers);
  }
  return true;
}

struct TRanges {
  TCubeAxisRange X, Y, Z;
  void Take(double x, double y, double z) {
    X.Take(x);
    Y.Take(y);
    Z.Take(z);
  }
};

// The profile's parameter file as slot 1 reads it; the caller gives slot 1's
// own header back.
bool ReadProfileHeader(const std::string& dataFile) {
  Header.ParameterFileName = ParameterFileNameOf(dataFile);
  Header.FourthParameterFileName = Header.ParameterFileName;
  // Cleared first, because the return value is taken from this flag and an earlier failure must
  // not count for this file.
  Header.HeaderReadFailed = false;
  ReadFileHeaderRecord(1, 1, 0);
  return !Header.HeaderReadFailed;
}

// Trace t (from 1) into the current trace; false when it is not whole.
bool ReadTrace(platform::TBinaryFile& file, std::int64_t t) {
  // Records count from 0 and traces from 1. Each read replaces the current trace, so its header
  // has to be used before the next call.
  Seek64(file, t - 1);
  ReadTraceRecord(file, TraceIo.TraceSamples.data(), Header.SamplesPerTrace);
  return !TraceIo.TraceReadShort;
}

} // namespace

std::optional<TCubeScene> PlotSourceAndReceiver(const std::string& dataFile, TCubeNoDistortion mode,
                                                double boxSize) {
  if (dataFile.empty()) return std::nullopt;
  std::optional<TCubeScene> scene;
  if (ReadProfileHeader(dataFile)) {
    platform::TBinaryFile file(dataFile);
    if (file.OpenRead(TraceRecordLength())) {
      TRanges r;
      std::int32_t traces = 0;
      // Stops at the first trace that is not whole; traces then holds the number of whole ones,
      // and the second pass covers just those.
      for (std::int64_t t = 1; t <= Header.TraceCount && ReadTrace(file, t); ++t, ++traces) {
        const TTraceHeaderRecord& h = TraceIo.TraceHeader();
        r.Take(h.ShotX, h.ShotY, h.ShotZ);
        r.Take(h.ReceiverX, h.ReceiverY, h.ReceiverZ);
      }
      ApplyNoDistortion(mode, r.X, r.Y, r.Z);
      scene = BoxCentredScene(boxSize);
      const auto mark = [&](double x, double y, double z, std::uint32_t color) {
        scene->Marks.push_back(
            {MapIntoBox(z, r.Z, boxSize), MapIntoBox(y, r.Y, boxSize), MapIntoBox(x, r.X, boxSize), color});
      };
      for (std::int64_t t = 1; t <= traces && ReadTrace(file, t); ++t) {
        const TTraceHeaderRecord& h = TraceIo.TraceHeader();
        mark(h.ShotX, h.ShotY, h.ShotZ, kCubeBlue);
        mark(h.ReceiverX, h.ReceiverY, h.ReceiverZ, kCubeRed);
      }
      scene->Count = static_cast<std::int64_t>(scene->Marks.size());
      file.Close();
    }
    file.IOResult();
  }
  LoadFileHeaderOfSlot(1);
  return scene;
}

std::optional<TCubeScene> PlotBoreholeAndMigration(const std::string& boreholeFile,
                                                   const std::string& migratedFile, TCubeNoDistortion mode,
                                                   double boxSize) {
  if (boreholeFile.empty()) return std::nullopt;
  struct TPoint3 {
    double X, Y, Z;
  };
  std::vector<TPoint3> hole, migrated;
  // The resampled path copies its first columns from the trajectory file,
  // where they may be blank: x, y and z are the last three numbers.
  const bool holeRead = ForEachNumberLine(boreholeFile, 3, [&hole](const std::vector<double>& v) {
    const std::size_t n = v.size();
    hole.push_back({v[n - 3], v[n - 2], v[n - 1]});
  });
  const bool migratedRead = ForEachNumberLine(migratedFile, 7, [&migrated](const std::vector<double>& v) {
    migrated.push_back({v[4], v[5], v[6]});
  });
  // Both files must open, even though either may turn out to hold no points.
  if (!holeRead || !migratedRead) return std::nullopt;
  TRanges r;
  for (const auto* set : {&hole, &migrated})
    for (const TPoint3& p : *set)
      r.Take(p.X, p.Y, p.Z);
  ApplyNoDistortion(mode, r.X, r.Y, r.Z);
  TCubeScene scene = BoxCentredScene(boxSize);
  const auto mark = [&](const TPoint3& p, std::uint32_t color) {
    // The vertical axis is reversed here instead of using MapIntoBox: with z from 100 to 300 and a
    // box of 100, z = 250 lands at 25, not 75.
    scene.Marks.push_back({boxSize * (r.Z.Max - p.Z) / r.Z.Extent(), MapIntoBox(p.Y, r.Y, boxSize),
                           MapIntoBox(p.X, r.X, boxSize), color});
  };
  for (const TPoint3& p : hole)
    mark(p, kCubeRed);
  for (const TPoint3& p : migrated)
    mark(p, kCubeBlue);
  scene.Count = static_cast<std::int64_t>(scene.Marks.size());
  return scene;
}

std::uint32_t RayClassColor(std::int32_t classIndex) {
  switch (classIndex) {
  case 0:
    return kCubeBlack;
  case 1:
    return kCubeBlue;
  case 2:
    return kCubeAqua;
  case 3:
  case 4:
    return kCubeLime;
  case 5:
    return kCubeYellow;
  case 6:
    return kCubeFuchsia;
  default:
    return kCubeRed;
  }
}

std::int32_t RayColorIndex(double velocity, const TRayColouring& c) {
  double lo = c.ColorMin, hi = c.ColorMax;
  // A reversed range is treated as empty; step is then 0 and each velocity gets ColorIndexBase,
  // without a division by zero.
  if (lo > hi) lo = hi = 0;
  const double step = (hi - lo) / 128;
  const std::int64_t index =
      step > 0 ? platform::Round((velocity - lo) / step) + c.ColorIndexBase : c.ColorIndexBase;
  // Velocities outside the range take the first or last index. With a range of 1000..2280 and base
  // 0 the step is 10, so 1500 gives index 50, and PlotTomographyRays turns that into class 50 / 16
  // = 3, lime.
  return static_cast<std::int32_t>(
      std::clamp<std::int64_t>(index, c.ColorIndexBase, static_cast<std::int64_t>(c.ColorIndexBase) + 127));
}

std::optional<TCubeScene> PlotTomographyRays(const std::string& rayFile, const TRayColouring& colouring,
                                             TCubeNoDistortion mode, double boxSize) {
  if (rayFile.empty()) return std::nullopt;
  TRanges r;
  if (!ForEachNumberLine(rayFile, 8, [&r](const std::vector<double>& v) {
        r.Take(v[2], v[3], v[4]);
        r.Take(v[5], v[6], v[7]);
      }))
    return std::nullopt;
  ApplyNoDistortion(mode, r.X, r.Y, r.Z);
  TCubeScene scene = BoxCentredScene(boxSize);
  const auto at = [&](double x, double y, double z) {
    return TCubeMark{MapIntoBox(z, r.Z, boxSize), MapIntoBox(y, r.Y, boxSize), MapIntoBox(x, r.X, boxSize)};
  };
  // Needs the same minimum of 8 numbers as the range pass, so each segment drawn has also been
  // counted in the ranges.
  ForEachNumberLine(rayFile, 8, [&](const std::vector<double>& v) {
    const double length = std::sqrt((v[2] - v[5]) * (v[2] - v[5]) + (v[3] - v[6]) * (v[3] - v[6]) +
                                    (v[4] - v[7]) * (v[4] - v[7]));
    // The length is taken in the file's own coordinates, not in box units. A v[0] of 0 or less
    // gives velocity 0 instead of a division by zero.
    double velocity = v[0] > 0 ? length / v[0] : 0;
    if (colouring.VelocityTimesThousand) velocity *= 1000;
    const std::uint32_t color =
        colouring.ShowRayColors ? RayClassColor(RayColorIndex(velocity, colouring) / 16) : kCubeBlue;
    TCubeMark from = at(v[2], v[3], v[4]), to = at(v[5], v[6], v[7]);
    from.Color = to.Color = color;
    scene.Marks.push_back(from);
    scene.Marks.push_back(to);
    scene.Lines.push_back({from.X, from.Y, from.Z, to.X, to.Y, to.Z, color});
  });
  scene.Count = static_cast<std::int64_t>(scene.Marks.size());
  return scene;
}

std::optional<TCubeScene> PlotHodogram(THodogramRequest& q, double boxSize) {
  // Written as a negation so that a window that is not a number is refused as well.
  if (q.DataFile.empty() || !(q.Window > 0)) return std::nullopt;
  std::optional<TCubeScene> scene;
  if (ReadProfileHeader(q.DataFile) && Header.TimeIncrement > 0) {
    // A window longer than a trace holds nothing but zeros beyond it.
    const std::int64_t n =
        std::min<std::int64_t>(platform::Round(q.Window / Header.TimeIncrement), 2 * kMaxSamples);
    platform::TBinaryFile file(q.DataFile);
    if (n > 0 && file.OpenRead(TraceRecordLength())) {
      // Changes the caller's request: trace 8 with component 2 becomes 7, the group being 7, 8 and
      // 9. Component stays as it was, so passing the same request again would move the trace once
      // more.
      q.TraceNumber = q.TraceNumber + 1 - q.Component;
      // Samples count from 1, so time 0 is sample 1. For a cursor at sample 201 and n = 100 the
      // window is 201..300, centred 151..250, or ending 101..200.
      std::int64_t s = platform::Round(q.Time / Header.TimeIncrement) + 1;
      if (q.AnalysisStart == 1) s -= n / 2;
      if (q.AnalysisStart == 2) s -= n;
      std::vector<float> c[3];
      float largest = 0;
      for (int k = 0; k < 3; ++k) {
        // Filled with zeros beforehand, so a trace that cannot be read and samples outside the
        // trace need no further handling.
        c[k].assign(static_cast<std::size_t>(n), 0.0f);
        const std::int64_t trace = static_cast<std::int64_t>(q.TraceNumber) + k;
        if (trace < 1 || !ReadTrace(file, trace)) continue;
        for (std::int64_t i = 1; i <= n; ++i) {
          const std::int64_t sample = s + i - 1;
          if (sample < 1 || sample > Header.SamplesPerTrace) continue;
          const float v = TraceIo.TraceSamples[static_cast<std::size_t>(sample)];
          c[k][static_cast<std::size_t>(i - 1)] = v;
          largest = std::max(largest, std::fabs(v));
        }
      }
      // Not box-centred: the origin stays at 0 because the amplitudes swing to both sides of it.
      scene = TCubeScene{};
      scene->AxisNameY = "x (North)";
      scene->AxisNameZ = "y (East)";
      // A window of zeros has no amplitude to scale by and leaves a scene with axis names but no
      // marks.
      if (largest > 0) {
        // The whole-number division makes MaxPoints a rough limit: n = 25000 with 10000 gives step
        // 2 and 12500 marks.
        const std::int64_t step = std::max<std::int64_t>(1, n / std::max<std::int32_t>(1, q.MaxPoints));
        // One factor for the three components keeps their relative amplitudes; the largest sample
        // reaches half the box.
        const double k = boxSize / 2 / largest;
        for (std::int64_t i = step; i <= n; i += step) {
          const std::size_t at = static_cast<std::size_t>(i - 1);
          scene->Marks.push_back({k * c[2][at], k * c[0][at], k * c[1][at], kCubeBlue});
        }
      }
      scene->Count = static_cast<std::int64_t>(scene->Marks.size());
      file.Close();
    }
    file.IOResult();
  }
  LoadFileHeaderOfSlot(1);
  return scene;
}

std::optional<TCubeScene> PlotLinePicks(std::int32_t count, const TotalLineGraphRecord& picks,
                                        const TLinePickRange& range, bool codeColors, double boxSize) {
  if (count < 1) return std::nullopt;
  // The ranges are given, not collected, hence Started is true. Picks outside them are not dropped
  // here and map outside 0..boxSize.
  TCubeAxisRange x{range.XMin, range.XMax, true}, y{range.YMin, range.YMax, true},
      t{range.StartTime, range.StartTime + range.TimeRange, true};
  TCubeScene scene = BoxCentredScene(boxSize);
  const std::int32_t usable = UsablePickCount(picks, count);
  for (std::int32_t i = 1; i <= usable; ++i) {
    const TPickRecord& p = PickAt(picks, i);
    const std::uint32_t color = codeColors ? PickCodeColor(p.Code) : kCubeBlue;
    scene.Marks.push_back({MapIntoBox(p.Time, t, boxSize), MapIntoBox(p.RecY, y, boxSize),
                           MapIntoBox(p.RecX, x, boxSize), color});
  }
  // Reports the count passed in, not the number of marks, which follows UsablePickCount.
  scene.Count = count;
  return scene;
}
