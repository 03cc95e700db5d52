// A project folder with a multichannel line for the CMP tests: shots and
// receivers on x, the data file the current one, the dialogs answered from
// queues.
#pragma once
#include "datafile/FileHeader.h"
#include "datafile/ProfileRange.h"
#include "geometry/CmpGeometry.h"
#include "model/ProcessingStatus.h"
#include "model/Settings.h"
#include "platform/Dialogs.h"
#include "support/SyntheticProfile.h"
#include "support/TempDir.h"
#include "velocity/CmpSorting.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>

namespace velocitytest {

struct TSpreadTrace {
  double ShotX, ReceiverX;
};

class VelocityProject : public ::testing::Test {
protected:
  testsupport::TempDir dir;
  void SetUp() override {
    testsupport::ResetProfileGlobals();
    CmpGeometry = TCmpGeometry{};
    CmpSorting = TCmpSortingGlobals{};
    ProcessingStatus = TProcessingStatusChannel{};
    Settings.ProjectDirectory = dir.str();
    for (const char* f : {"ROHDATA", "PROCDATA", "ASCII"})
      std::filesystem::create_directories(dir.path() / f);
  }
  // The line: trace t of `traces` with its shot and receiver x; samples from
  // `sample` (t, i), or the default ones.
  std::string WriteLine(const std::vector<TSpreadTrace>& traces, int samples = 16,
                        std::function<float(int, int)> sample = {}, const std::string& name = "LINE1.DAT") {
    testsupport::TSyntheticProfile p;
    p.Folder = dir.str() + "/ROHDATA";
    p.Name = name;
    p.Traces = static_cast<int>(traces.size());
    p.Samples = samples;
    p.Sample = std::move(sample);
    p.Trace = [traces](int t, TTraceHeaderRecord& h) {
      h.ShotX = traces[static_cast<std::size_t>(t - 1)].ShotX;
      h.ReceiverX = traces[static_cast<std::size_t>(t - 1)].ReceiverX;
      h.CmpX = (h.ShotX + h.ReceiverX) / 2;
      h.FieldRecordNumber = 100 + t;
    };
    const std::string file = testsupport::WriteSyntheticProfile(p);
    Header.DataFileNames[1] = file;
    Header.ParameterFileName = ParameterFileNameOf(file);
    Header.CmpBinSize = 0.5f;
    Header.OffsetBinSize = 0.0001f;
    return file;
  }
  // 4 shots x 6 channels, a split spread: receivers at -15, -10, -5, 5, 10,
  // 15 around shots at 0, 10, 20, 30.
  static std::vector<TSpreadTrace> SplitSpread() {
    std::vector<TSpreadTrace> t;
    for (int s = 0; s < 4; ++s)
      for (double r : {-15.0, -10.0, -5.0, 5.0, 10.0, 15.0})
        t.push_back({10.0 * s, 10.0 * s + r});
    return t;
  }
  void Number(const std::string& file) {
    ASSERT_TRUE(ReadGeometryFromTraceHeaders(file, CmpGeometry));
    Header.CmpBinSize = 0.5f;
    ASSERT_TRUE(CreateCmpSortNumbersAndIndex(CmpGeometry, true));
  }
};

} // namespace velocitytest
