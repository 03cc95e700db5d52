// Small 3D data files for the volume tests: lines of traces with the line
// index as ensemble number, written through the profile writers, and the
// reset of every global a 3D read touches.
#pragma once
#include "datafile/FileHeader.h"
#include "datafile/ProfileRange.h"
#include "model/HeaderGlobals.h"
#include "platform/Dialogs.h"
#include "support/SyntheticProfile.h"
#include "support/TempDir.h"
#include "volume3d/Read3DData.h"
#include "volume3d/Volume3DState.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <string>
#include <vector>

namespace volume3dtest {

struct T3DFile {
  std::string Folder;
  std::string Name = "CUBE.DAT";
  // Traces of each line, in order.
  std::vector<int> Lines{3, 3};
  int Samples = 4;
  int FormatCode = 3;
  std::string Direction = "X", ConstantDirection = "Y";
  float TraceIncrement = 1, LineIncrement = 2, TimeIncrement = 1;
  double ProfileStart = 0, CrossStart = 0;
  // Sample k of trace t in line l (all from 1); default l·100 + t·10 + k.
  std::function<float(int l, int t, int k)> Sample;
};

inline std::string Write3DFile(const T3DFile& f) {
  std::vector<std::pair<int, int>> position; // line, trace of every record
  for (std::size_t l = 0; l < f.Lines.size(); ++l)
    for (int t = 1; t <= f.Lines[l]; ++t) position.emplace_back(static_cast<int>(l) + 1, t);
  testsupport::TSyntheticProfile p;
  p.Folder = f.Folder;
  p.Name = f.Name;
  p.FormatCode = f.FormatCode;
  p.Samples = f.Samples;
  p.Traces = static_cast<int>(position.size());
  p.TraceIncrement = f.TraceIncrement;
  p.TimeIncrement = f.TimeIncrement;
  p.Sample = [&](int t, int k) {
    const auto [l, tr] = position[static_cast<std::size_t>(t - 1)];
    return f.Sample ? f.Sample(l, tr, k) : static_cast<float>(l * 100 + tr * 10 + k);
  };
  p.Trace = [&](int t, TTraceHeaderRecord& h) { h.EnsembleNumber = position[static_cast<std::size_t>(t - 1)].first; };
  p.Parameters = [&] {
    Header.DataType = 3;
    Header.ProfileDirection = f.Direction;
    Header.ProfileConstantDirection = f.ConstantDirection;
    Header.LineIncrement = f.LineIncrement;
    int longest = 0;
    for (int n : f.Lines) longest = std::max(longest, n);
    SetProfileCoordinateRange(f.ProfileStart, f.ProfileStart + (longest - 1) * static_cast<double>(f.TraceIncrement));
    SetConstantCoordinateRange(f.CrossStart,
                               f.CrossStart + (static_cast<double>(f.Lines.size()) - 1) * f.LineIncrement);
  };
  return testsupport::WriteSyntheticProfile(p);
}

inline void ResetVolumeTestGlobals() {
  testsupport::ResetProfileGlobals();
  ResetVolume3DState();
  Read3DOptions = T3DReadOptions{};
  Read3DHooks = T3DReaderHooks{};
  Read3DHooks.AvailableMemory = [] { return std::uint64_t{1} << 40; };
  Read3DMemo.Clear();
}

// Reads file into the primary (window 1) or secondary volume.
inline bool Read(std::string file, int window = 1, bool noCheckScale = false) {
  bool error = false;
  auto& volume = window == 1 ? Volume3DState.Volume3D : Volume3DState.Volume3DWork;
  Read3DDataIntoRam(file, error, window, volume, 0, noCheckScale);
  return !error;
}

inline bool HasMessage(const std::string& text) {
  for (const auto& m : platform::Dialogs::Shown())
    if (m.Text == text) return true;
  return false;
}

// Output of /usr/bin/python3 running the script file; empty on failure.
inline std::string RunPythonScript(const std::string& scriptFile) {
  FILE* pipe = popen(("/usr/bin/python3 " + scriptFile + " 2>/dev/null").c_str(), "r");
  if (!pipe) return {};
  std::string out;
  char buffer[4096];
  while (std::fgets(buffer, sizeof buffer, pipe)) out += buffer;
  return pclose(pipe) == 0 ? out : std::string{};
}

inline bool PythonHas(const std::string& modules, const testsupport::TempDir& dir) {
  const std::string script = dir.file("probe.py");
  testsupport::WriteText(script, "import " + modules + "\nprint(1)\n");
  return RunPythonScript(script) == "1\n";
}

inline std::vector<double> Numbers(const std::string& text) {
  std::vector<double> v;
  const char* p = text.c_str();
  char* end = nullptr;
  for (;;) {
    const double x = std::strtod(p, &end);
    if (end == p) {
      if (*p == '\0') break;
      ++p;
      continue;
    }
    v.push_back(x);
    p = end;
  }
  return v;
}

} // namespace volume3dtest
