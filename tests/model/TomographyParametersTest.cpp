/*
 * Pins the 334-byte tomography parameter file against a record that Python packs independently, in
 * both directions, and checks the start values of the tomography and ray parameter records.
 * Reading and writing take a bare name that leads to MODEL/name.TOR below
 * Settings.ProjectDirectory, so the fixture sets that directory before any call. A failed read
 * returns false and leaves the record untouched; a failed write returns false and shows a dialog
 * text.
 */
#include "model/TomographyParameters.h"

#include "model/Settings.h"
#include "platform/Dialogs.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>

namespace {

using testsupport::TempDir;

// Each test gets its own project directory. The TempDir member exists before SetUp runs, so its
// path can go into the settings there.
class TomographyFile : public ::testing::Test {
protected:
  void SetUp() override {
    Settings = TSettings{};
    Settings.ProjectDirectory = dir.str();
    std::filesystem::create_directories(dir.path() / "MODEL");
    platform::Dialogs::EnableTestMode();
    platform::Dialogs::Reset();
  }
  TempDir dir;
};

// python's struct packs a record from the documented offsets alone.
bool PackWithPython(const std::string& out) {
  // The "<" in each format means little-endian without padding, so the offsets add up directly:
  // seven floats fill 0 to 27, nine integers 28 to 63. Each name takes a length byte and 20
  // characters, from 100 and from 121, which puts the next field at 142.
  const std::string script =
      "import struct\n"
      "b=bytearray(334)\n"
      "struct.pack_into('<7f',b,0,-1.5,99.25,0.5,40,2,3,0.25)\n"
      "struct.pack_into('<9i',b,28,403,158,4,12,6,10,2,3,5)\n"
      "b[64:68]=b'\\x01\\x02\\x03\\x04'\n"
      "struct.pack_into('<6f',b,68,50,1,0.1,1000,0.001,0.01)\n"
      "b[92:100]=bytes([1,1,1,0,1,0,1,1])\n"
      "n=b'ABCDEFGHIJKLMNOPQRST'; b[100]=20; b[101:121]=n\n"
      "b[121]=5; b[122:127]=b'final'\n"
      "struct.pack_into('<2f3i2f',b,142,0.2,4.5,77,3,10,5000,300)\n"
      "b[170]=9\n"
      "struct.pack_into('<6f',b,194,1.25,88.5,0,0,0.5,12)\n"
      "b[218]=8; b[226]=1; b[227]=1; b[333]=7\n"
      "open('" + out + "','wb').write(b)\n";
  const std::string py = out + ".py";
  // The temporary stream is destroyed at the end of this statement, which flushes and closes the
  // script before Python runs it.
  std::ofstream(py) << script;
  // A missing interpreter also gives a nonzero status, and the caller then skips the test instead
  // of failing it.
  return std::system(("/usr/bin/python3 " + py + " 2>/dev/null").c_str()) == 0;
}

TEST_F(TomographyFile, ReadsPythonsRecordAndWritesItsBytes) {
  const std::string file = dir.file("MODEL/tomo.TOR");
  if (!PackWithPython(file)) GTEST_SKIP() << "/usr/bin/python3 not available";
  const std::vector<unsigned char> python = testsupport::ReadAllBytes(file);
  TTomographyParameterRecord rec;
  ASSERT_TRUE(ReadTomographyParameterFile(rec, "tomo"));
  EXPECT_EQ(rec.XMin, -1.5f);
  EXPECT_EQ(rec.XMax, 99.25f);
  EXPECT_EQ(rec.SpaceIncrement, 0.25f);
  EXPECT_EQ(rec.IntervalsX, 403);
  EXPECT_EQ(rec.IntervalsZ, 158);
  EXPECT_EQ(rec.IntervalsY, 4);
  EXPECT_EQ(rec.MaxIterations, 12);
  EXPECT_EQ(rec.ConvergenceSearch, 6);
  EXPECT_EQ(rec.WaveCode, 10);
  EXPECT_EQ(rec.StartCurvedRay, 2);
  EXPECT_EQ(rec.AverageX, 3);
  EXPECT_EQ(rec.AverageZ, 5);
  EXPECT_EQ(rec.DefaultModelChange, 50.0f);
  EXPECT_EQ(rec.ModelChangeB, 0.1f);
  EXPECT_EQ(rec.DefaultDataVariance, 0.01f);
  EXPECT_EQ(rec.StatCriterium, 1);
  EXPECT_EQ(rec.SpareFlag, 1);
  EXPECT_EQ(rec.Tomography3D, 0);
  EXPECT_EQ(rec.Beam, 1);
  EXPECT_EQ(rec.CurvedRay, 1);
  EXPECT_EQ(rec.ForceIteration, 1);
  EXPECT_EQ(TomographyStartModelName(rec), "ABCDEFGHIJKLMNOPQRST");
  EXPECT_EQ(TomographyFinalModelName(rec), "final");
  EXPECT_EQ(rec.ShowRayMinVelocity, 0.2f);
  EXPECT_EQ(rec.ShowRayMaxVelocity, 4.5f);
  EXPECT_EQ(rec.Spare150, 77);
  EXPECT_EQ(rec.ShowRayStep, 3);
  EXPECT_EQ(rec.MaxBeamWidth, 10);
  EXPECT_EQ(rec.MaxVelocity, 5000.0f);
  EXPECT_EQ(rec.MinVelocity, 300.0f);
  EXPECT_EQ(rec.RayXMin, 1.25f);
  EXPECT_EQ(rec.RayXMax, 88.5f);
  EXPECT_EQ(rec.RayZMin, 0.5f);
  EXPECT_EQ(rec.RayZMax, 12.0f);
  EXPECT_EQ(rec.FixFirstLayer, 1);
  EXPECT_EQ(rec.MaxChangeForNewBestModel, 1);
  // 228 + 105 = 333, the last byte of the record, so this also pins its total length.
  EXPECT_EQ(rec.Spare228[105], 7);
  // Written back: the same 334 bytes, spare areas included.
  ASSERT_TRUE(WriteTomographyParameterFile(rec, "copy"));
  // Comparing whole files covers bytes that no check above names, such as the 9 at offset 170 and
  // the 8 at 218.
  EXPECT_EQ(testsupport::ReadAllBytes(dir.file("MODEL/copy.TOR")), python);
}

TEST_F(TomographyFile, LengthBytesAreClampedAndShortFilesIgnored) {
  TTomographyParameterRecord rec;
  InitTomographyParameters(rec);
  std::vector<unsigned char> bytes(334, 0);
  bytes[100] = 200; // a foreign length byte
  // One more than the 20 characters a name can hold, the smallest length that needs clamping.
  bytes[121] = 21;
  testsupport::WriteAllBytes(dir.file("MODEL/wide.TOR"), bytes);
  ASSERT_TRUE(ReadTomographyParameterFile(rec, "wide"));
  EXPECT_EQ(rec.StartModelName[0], 20);
  EXPECT_EQ(rec.FinalModelName[0], 20);
  // A file under 334 bytes leaves the record as it was.
  InitTomographyParameters(rec);
  const TTomographyParameterRecord before = rec;
  // One byte short of a record and filled with 0xFF, so that even a partial copy into the record
  // would show in the comparison below.
  testsupport::WriteAllBytes(dir.file("MODEL/short.TOR"), std::vector<unsigned char>(333, 0xFF));
  EXPECT_FALSE(ReadTomographyParameterFile(rec, "short"));
  EXPECT_FALSE(ReadTomographyParameterFile(rec, "missing"));
  EXPECT_EQ(std::memcmp(&rec, &before, sizeof rec), 0);
  // These values come from InitTomographyParameters, as neither failed read changed anything.
  EXPECT_EQ(rec.MaxIterations, 10);
  EXPECT_EQ(rec.ModelChangeB, 0.1f);
  EXPECT_EQ(rec.CheckNoRayArea, 1);
  // A file that cannot be written is told and reported.
  Settings.ProjectDirectory = dir.file("missing");
  EXPECT_FALSE(WriteTomographyParameterFile(rec, "t"));
  // A search limited to position 0 tests for a prefix; the rest of the text is left open.
  EXPECT_EQ(platform::Dialogs::LastText().rfind("error during writing file ", 0), 0u);
}

TEST(RayParameters, StartValues) {
  TRayParameterRecord rec;
  // Values unlike the start values go in first, so the checks show that the call overwrites them.
  rec.XMin = 5, rec.OutputStep = 0, rec.ModelName = "x";
  InitRayParameterRecord(rec);
  EXPECT_EQ(rec.XMin, 0);
  EXPECT_EQ(rec.OutputStep, 1);
  EXPECT_EQ(rec.RayDiscretisation, 4);
  EXPECT_EQ(rec.NetStarSize, 10);
  EXPECT_EQ(rec.SourceFitLimit, 40);
  EXPECT_EQ(rec.Iterations, 1);
  EXPECT_EQ(rec.CalculateRays, 1);
  EXPECT_EQ(rec.ExactRays, 1);
  EXPECT_EQ(rec.SmoothRays, 0);
  EXPECT_TRUE(rec.ModelName.empty());
}

} // namespace
