// A real GSSI line (1040 scans of 512 samples) imported and then migrated,
// diffraction-stacked and converted to depth at 0.1 m/ns.
#include "ImportFixture.h"

#include "model/HeaderState.h"
#include "model/StepGlobals.h"
#include "processing/FilterStepDispatcher.h"

#include <cmath>

using namespace importtest;
using platform::Dialogs;

namespace {

// Imports one real line and runs three processing steps on it, checking trace counts, sample
// counts and finite values rather than exact amplitudes. ImportLine returns the path of the
// imported data file, and Step loads that file's header, fills StepGlobals, runs the dispatcher
// and reads the output back. Every step starts from the imported line, not from the result of the
// step before. Header, StepGlobals and TraceIo are shared globals, so after Step they describe the
// latest run.
class RealLineMigrationTest : public ImportTest {
protected:
  // Returns an empty string if the sample folder or the file is absent, or if the import leaves no
  // .DAT file; the test then skips itself.
  std::string ImportLine() {
    const std::string samples = testsupport::SamplesDirectory();
    if (samples.empty()) return "";
    Settings.ImportDirectory = samples + "/dzt/NSGeophysics+GPRPy/GSSI";
    if (!std::filesystem::exists(Settings.ImportDirectory + "/FILE____032.DZT")) return "";
    Settings.ImportFormatName = "RADAN";
    Header.DataFormatCode = 2;
    ConversionRun.Dialog.ReadFileHeader = false;
    ImportSettings.ReadTraceIncrement = true;
    Choose({"FILE____032.DZT"});
    EXPECT_TRUE(Run(1)) << Dialogs::LastText();
    std::filesystem::create_directories(dir.path() / "PROCDATA");
    // The length test comes first because substr would throw for a name shorter than four
    // characters.
    for (const std::string& f : RawFiles())
      if (f.size() > 4 && f.substr(f.size() - 4) == ".DAT") return Raw(f);
    return "";
  }
  // The dispatcher picks the step by its name, and found tells whether it knew that name. The four
  // values and option3 mean different things to different steps: 0.1 is the second value for the
  // two migrations but the third for the depth conversion.
  std::vector<TWrittenTrace> Step(const std::string& line, const std::string& name, int label, float v1,
                                  float v2, float v3, float v4, int option3 = 0) {
    // Loaded anew on every call, since a previous step may have changed the shared Header, as the
    // depth conversion does with the time unit.
    ReadHeaderOf(line);
    Header.DataFileNames[1] = line;
    Header.FourthParameterFileName = Header.ParameterFileName;
    StepGlobals = TStepGlobals{};
    StepGlobals.StepName = name;
    StepGlobals.ProcessingLabel = label;
    StepGlobals.StepOption3 = option3;
    StepGlobals.StepFilterValue1 = v1;
    StepGlobals.StepFilterValue2 = v2;
    StepGlobals.StepFilterValue3 = v3;
    StepGlobals.StepFilterValue4 = v4;
    bool abort = false, found = false, ownScale = false;
    RunFilterStep(abort, ProcessingStatus.CancelRequested, found, true, true, ownScale, nullptr, nullptr,
                  nullptr);
    EXPECT_TRUE(found);
    EXPECT_FALSE(ProcessingStatus.CancelRequested) << Dialogs::LastText();
    return ReadProfile(TraceIo.OutputDataFileName);
  }
  // Every trace holds its samples (from index 0) and none is NaN or infinite.
  static bool Finite(const std::vector<TWrittenTrace>& p, int samples) {
    for (const TWrittenTrace& t : p) {
      if (t.Samples.size() != static_cast<std::size_t>(samples)) return false;
      for (float v : t.Samples)
        if (!std::isfinite(v)) return false;
    }
    return true;
  }
};

} // namespace

TEST_F(RealLineMigrationTest, MigrationsAndDepthConversionOfFile032) {
  const std::string line = ImportLine();
  if (line.empty()) GTEST_SKIP() << "no sample FILE____032.DZT in ../shared/samples";
  ReadHeaderOf(line);
  ASSERT_EQ(Header.TraceCount, 1040);
  ASSERT_EQ(Header.SamplesPerTrace, 512);
  // Time of the last sample: 512 samples span 511 increments from the start time. It is taken
  // before the first step, while Header still describes the imported line.
  const float end = static_cast<float>(511 * Header.TimeIncrement + Header.StartTime);
  const std::vector<TWrittenTrace> stack = Step(line, "diffraction stack", 1, 21, 0.1f, 0, end);
  EXPECT_EQ(stack.size(), 1040u);
  EXPECT_EQ(Header.SamplesPerTrace, 512);
  EXPECT_TRUE(Finite(stack, 512));
  const std::vector<TWrittenTrace> kirchhoff = Step(line, "Kirchhoff migration", 2, 21, 0.1f, 0, end);
  EXPECT_EQ(kirchhoff.size(), 1040u);
  EXPECT_TRUE(Finite(kirchhoff, 512));
  const std::vector<TWrittenTrace> depth = Step(line, "timedepth conversion", 3, 0, 0, 0.1f, 0, 1);
  EXPECT_EQ(depth.size(), 1040u);
  EXPECT_EQ(Header.SamplesPerTrace, 512);
  // After the conversion the vertical axis is a length, so its unit has to equal that of the
  // distance axis.
  EXPECT_EQ(Header.TimeDimension, Header.DistanceDimension);
  EXPECT_TRUE(Finite(depth, 512));
}
