// Every file a module writes over an existing one is put in place only when
// it is whole: for each writer the write is made to fail (a full disk while
// the data goes out, a rename that fails when the new file is put in place)
// and the earlier file is found whole, with no scratch file left beside it
// (a full disk stands for every write failing, a rename fails once).
#include "datafile/TraceRecord.h"
#include "fixedarray/Scan3DWriter.h"
#include "model/HeaderGlobals.h"
#include "model/ModelParameters.h"
#include "model/Settings.h"
#include "modelling/FDRasterFiles.h"
#include "modelling/ModelFiles.h"
#include "modelling/ModelRecord.h"
#include "platform/Dialogs.h"
#include "platform/FileFaults.h"
#include "signal/VelocityFile1D.h"
#include "support/TempDir.h"
#include "traveltimes/TomographyFiles.h"
#include "velocity/ModelFiles.h"
#include "volume3d/TimeSliceFile.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using platform::faults::TFileOp;

struct TWriterCase {
  const char* What;
  // The file the writer puts in place, below the test's folder.
  std::string Target;
  std::function<bool()> Write;
  // The writer sends its data through the project's binary file (so that a
  // full disk can be made); the raster writer streams through stdio.
  bool DataThroughBinaryFile = true;
};

std::vector<std::string> FolderListing(const fs::path& folder) {
  std::vector<std::string> names;
  for (const auto& e : fs::recursive_directory_iterator(folder)) names.push_back(e.path().string());
  std::sort(names.begin(), names.end());
  return names;
}

class ModuleWrites : public ::testing::Test {
protected:
  void SetUp() override {
    Settings = TSettings{};
    Settings.ProjectDirectory = dir_.str();
    Settings.ProgramDataDirectory = dir_.str();
    for (const char* f : {"ROHDATA", "ASCII", "PROCDATA", "LINEDATA"}) fs::create_directories(dir_.path() / f);
    platform::Dialogs::Reset();
  }
  void TearDown() override {
    platform::faults::SetFaultHook({});
    platform::Dialogs::Reset();
  }
  std::vector<TWriterCase> Cases() {
    std::vector<TWriterCase> cases;
    cases.push_back({"1D velocity file (.VEL)", dir_.file("ROHDATA/MODEL.VEL"), [this] {
                       TVelocityNodes v{}, z{};
                       v[1] = 1500, v[2] = 2500, z[1] = 0, z[2] = 10;
                       std::int32_t count = 1;
                       return WriteVelocityFile1D(dir_.file("ROHDATA/MODEL.VEL"), "two layers", v, z, "soak", count,
                                                  0, 0, false);
                     }});
    cases.push_back({"2D model list (.2DM)", dir_.file("ROHDATA/LIST.2DM"), [] {
                       return TakeTwoDModelChoice({"A.VEL", "B.VEL"}) && WriteTwoDModel("LIST", false);
                     }});
    cases.push_back({"model (.MOD)", dir_.file("LINEDATA/MODEL.MOD"), [this] {
                       auto model = std::make_unique<TModelRecord>();
                       return SaveModelFile(dir_.file("LINEDATA/MODEL.MOD"), *model, TFDParameterRecord{}, false);
                     }});
    cases.push_back({"raster (.FDV)", dir_.file("LINEDATA/MODEL.FDV"),
                     [this] {
                       TRasterFileWriter w;
                       return w.Create(dir_.file("LINEDATA/MODEL.FDV")) && w.Write("  1500.00  1600.00\n") &&
                              w.Commit();
                     },
                     false});
    cases.push_back({"tomography result", dir_.file("ASCII/TOMO.VEL"), [this] {
                       return WriteTomographyTextFile(dir_.file("ASCII/TOMO.VEL"), "0 0 1500\n1 0 1600\n");
                     }});
    cases.push_back({"time-slice parameters", dir_.file("PROCDATA/SLICES.TSL"), [this] {
                       return WriteTimeSliceParameterFile(dir_.file("PROCDATA/SLICES.TSL"), false);
                     }});
    cases.push_back({"3D scan output (data and parameter file)", dir_.file("PROCDATA/SCAN.DAT"), [this] {
                       Header.DataFormatCode = 3;
                       Header.SamplesPerTrace = 8;
                       Header.TraceCount = 1;
                       Header.TimeIncrement = 1;
                       Header.TraceIncrement = 1;
                       std::fill(TraceIo.TraceSamples.begin(), TraceIo.TraceSamples.begin() + 16, 0.5f);
                       TScanPartWriter w;
                       w.SetLayout(3, 8);
                       return w.Create(dir_.file("PROCDATA/SCAN.DAT")) && w.Write(false) && w.Commit();
                     }});
    return cases;
  }
  testsupport::TempDir dir_;
};

TEST_F(ModuleWrites, AFailedRewriteLeavesTheEarlierFileWhole) {
  const std::string earlier = "the earlier file, whole\r\n";
  for (const TWriterCase& c : Cases()) {
    SCOPED_TRACE(c.What);
    // The writer works: it puts a new file in place.
    ASSERT_TRUE(c.Write()) << platform::Dialogs::LastText();
    ASSERT_TRUE(fs::exists(c.Target));
    for (const TFileOp failing : {TFileOp::DataWrite, TFileOp::Rename}) {
      if (failing == TFileOp::DataWrite && !c.DataThroughBinaryFile) continue;
      SCOPED_TRACE(failing == TFileOp::DataWrite ? "full disk" : "failed rename");
      testsupport::WriteText(c.Target, earlier);
      const std::vector<std::string> before = FolderListing(dir_.path());
      const std::string folder = dir_.str();
      int injected = 0;
      // A full disk fails every data write in the folder; a rename fails
      // once, where the new file would be put over the earlier one.
      platform::faults::SetFaultHook([&](TFileOp op, const std::string& path) {
        const bool fail = failing == TFileOp::DataWrite ? op == failing && path.rfind(folder, 0) == 0
                                                        : op == failing && path == c.Target && injected == 0;
        injected += fail;
        return fail;
      });
      EXPECT_FALSE(c.Write()) << "a failed write reported as success";
      platform::faults::SetFaultHook({});
      EXPECT_GT(injected, 0) << "the writer did not reach the failing operation";
      EXPECT_EQ(testsupport::ReadText(c.Target), earlier);
      EXPECT_EQ(FolderListing(dir_.path()), before) << "a scratch file was left behind";
    }
  }
}

} // namespace
