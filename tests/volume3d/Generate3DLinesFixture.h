// Parallel 2D lines for the 3D generation and time-slice tests: each line a
// profile whose header puts its traces on a straight track, written through
// the profile writers into a project folder of its own.
#pragma once
#include "Volume3DFixture.h"

#include "datafile/ProjectTree.h"
#include "model/ProcessingStatus.h"
#include "model/Settings.h"
#include "model/TimeSliceParameters.h"
#include "platform/Paths.h"

#include <filesystem>

namespace volume3dtest {

struct TLine {
  std::string Name;
  int Traces = 8, Samples = 10, FormatCode = 3;
  float TraceIncrement = 1, TimeIncrement = 0.5f;
  double StartTime = 0;
  // The track: from (X0, Y0) along the profile direction letter.
  std::string Direction = "X";
  double X0 = 0, Y0 = 0;
  // Sample k of trace t (both from 1).
  std::function<float(int t, int k)> Sample;
  std::function<void(int t, TTraceHeaderRecord& h)> Trace;
};

inline std::string WriteLine(const std::string& folder, const TLine& l) {
  testsupport::TSyntheticProfile p;
  p.Folder = folder;
  p.Name = l.Name;
  p.FormatCode = l.FormatCode;
  p.Samples = l.Samples;
  p.Traces = l.Traces;
  p.TraceIncrement = l.TraceIncrement;
  p.TimeIncrement = l.TimeIncrement;
  p.StartTime = l.StartTime;
  p.Sample = l.Sample;
  p.Trace = l.Trace;
  p.Parameters = [&] {
    const double length = (l.Traces - 1) * static_cast<double>(l.TraceIncrement);
    Header.ProfileDirection = l.Direction;
    Header.XStart = Header.XEnd = l.X0;
    Header.YStart = Header.YEnd = l.Y0;
    Header.ZStart = Header.ZEnd = 0;
    if (l.Direction == "Y") {
      Header.ProfileConstantDirection = "X";
      Header.YEnd = l.Y0 + length;
    } else if (l.Direction == "Z") {
      Header.ProfileConstantDirection = "X";
      Header.ZEnd = length;
    } else {
      Header.ProfileConstantDirection = "Y";
      Header.XEnd = l.X0 + length;
    }
  };
  return testsupport::WriteSyntheticProfile(p);
}

// A project folder with ROHDATA and PROCDATA, the globals of a generation reset.
struct TGenerationProject {
  testsupport::TempDir Dir;
  std::string Lines;
  TGenerationProject() {
    ResetVolumeTestGlobals();
    ProcessingStatus = TProcessingStatusChannel{};
    ResetTimeSliceParameters();
    ProjectNameInputs = TProjectNameInputs{};
    Settings.ProjectDirectory = Dir.str();
    std::filesystem::create_directories(Dir.file("ROHDATA"));
    std::filesystem::create_directories(Dir.file("PROCDATA"));
    Lines = Dir.file("LINES");
    std::filesystem::create_directories(Lines);
  }
  std::string Rohdata(const std::string& name) const { return Dir.file("ROHDATA/" + name); }
  // The files of a folder.
  static std::vector<std::string> FilesIn(const std::string& folder) {
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(folder)) names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
  }
};

} // namespace volume3dtest
