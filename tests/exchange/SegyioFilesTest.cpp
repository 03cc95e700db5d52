// SEG-Y files written by an independent writer (python3-segyio of the
// system python): IBM floats in both byte orders read as segyio reads them,
// and trace headers whose sample count does not fit the file. Skipped with a
// message when segyio is missing.
#include "ImportFixture.h"

#include <cstdlib>
#include <fstream>
#include <sstream>

using namespace importtest;
using platform::Dialogs;

namespace {

// Prefers the absolute path, so another python3 earlier in PATH, which may lack segyio, is not
// picked up; the bare name is the fallback that the shell resolves.
std::string SystemPython() {
  return std::filesystem::exists("/usr/bin/python3") ? "/usr/bin/python3" : "python3";
}

// Writes name.sgy (3 traces of IBM floats, `binarySamples` per trace, the
// trace headers claiming `traceHeaderSamples`) and name.txt with segyio's
// reading of every sample. Exit code 2: segyio is not installed.
int WriteWithSegyio(const std::string& folder, const std::string& name, const char* endian, int binarySamples,
                    int traceHeaderSamples) {
  const std::string script = folder + "/write.py";
  // The stream is a temporary that dies at the end of this statement, so the script is flushed and
  // closed before the shell runs it. The sample formula gives both signs and fractions that are
  // exact in binary: in the first trace j = 8 gives 1000 + 1.25 - 321.5 = 679.75 and j = 6 gives
  // -928.0625.
  std::ofstream(script) << R"(import sys
try:
    import segyio, numpy
except ImportError:
    sys.exit(2)
folder, name, endian, ns, nth = sys.argv[1], sys.argv[2], sys.argv[3], int(sys.argv[4]), int(sys.argv[5])
spec = segyio.spec()
spec.format = 1
spec.samples = list(range(ns))
spec.tracecount = 3
spec.endian = endian
path = folder + "/" + name + ".sgy"
with segyio.create(path, spec) as f:
    f.bin[segyio.BinField.Interval] = 4000
    for i in range(3):
        f.header[i] = {segyio.TraceField.TRACE_SAMPLE_COUNT: nth, segyio.TraceField.TRACE_SAMPLE_INTERVAL: 4000}
        f.trace[i] = numpy.array([(i + 1) * 1000.0 + 0.15625 * j - (j % 7) * 321.5 for j in range(ns)], dtype=numpy.float32)
with segyio.open(path, ignore_geometry=True, endian=endian) as f, open(folder + "/" + name + ".txt", "w") as out:
    for i in range(3):
        out.write(" ".join(repr(float(v)) for v in f.trace[i]) + "\n")
)";
  // The argument order must match the sys.argv indices in the script. Only the paths are quoted,
  // so name and endian have to be plain words without blanks.
  const std::string command = SystemPython() + " '" + script + "' '" + folder + "' " + name + " " + endian +
                              " " + std::to_string(binarySamples) + " " + std::to_string(traceHeaderSamples);
  const int status = std::system(command.c_str());
  // Only a normal exit yields the script's code; a process ended by a signal, or one that never
  // started, gives -1. The callers skip on 2 alone, so a Python exception (1) or a missing
  // interpreter (127) fails the test instead of skipping it.
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// One line of the text file becomes one trace; a file that cannot be opened gives an empty list.
std::vector<std::vector<float>> ReadExpected(const std::string& file) {
  std::vector<std::vector<float>> traces;
  std::ifstream in(file);
  for (std::string line; std::getline(in, line);) {
    std::istringstream words(line);
    std::vector<float> t;
    // The script prints each 32-bit float widened to double with repr, so reading a double and
    // narrowing it gets the same float back.
    for (double v; words >> v;)
      t.push_back(static_cast<float>(v));
    traces.push_back(t);
  }
  return traces;
}

class SegyioFilesTest : public ImportTest {
protected:
  // Defaults for IBM float files; a test changes what differs before it calls Import.
  void SetUp() override {
    ImportTest::SetUp();
    Dialogs::Reset();
    Settings.ImportFormatName = "SEGY";
    Header.TimeDimension = "ms";
    // Starts at zero, so a count found here after an import was set by that import.
    Header.SamplesPerTrace = 0;
    ConversionRun.Dialog.ReadFileHeader = true;
    ConversionRun.Dialog.IEEEBoolean = true; // "IBM" ticked
  }
  // Imports name.sgy; the traces of the written profile.
  std::vector<TWrittenTrace> Import(const std::string& name, bool big) {
    // The search below returns the first matching .DAT file, so output left by an earlier Import
    // in the same test could be taken for the new one.
    for (const std::string& f : RawFiles())
      std::filesystem::remove(Raw(f));
    ImportSettings.SwapDataBytes = ImportSettings.SwapHeaderBytes = big;
    Choose({name + ".sgy"});
    // EXPECT, because the ASSERT macros need a function returning void. After a failed run the
    // search still goes on and may return an empty list.
    EXPECT_TRUE(Run(20)) << Dialogs::LastText();
    // The length test comes first because size() - 4 would wrap around for shorter names and make
    // substr throw.
    for (const std::string& f : RawFiles())
      if (f != "MESSROH.DAT" && f.size() > 4 && f.substr(f.size() - 4) == ".DAT") return ReadProfile(Raw(f));
    return {};
  }
  // The sizes are asserted before indexing. A failed ASSERT leaves only this helper, not the
  // calling test.
  void ExpectSegyioSamples(const std::vector<TWrittenTrace>& traces, const std::string& name) {
    const auto expected = ReadExpected(Original(name + ".txt"));
    ASSERT_EQ(traces.size(), expected.size()) << name;
    for (std::size_t t = 0; t < traces.size(); ++t) {
      ASSERT_EQ(traces[t].Samples.size(), expected[t].size()) << name;
      for (std::size_t i = 0; i < expected[t].size(); ++i)
        ASSERT_FLOAT_EQ(traces[t].Samples[i], expected[t][i])
            << name << " trace " << t + 1 << " sample " << i + 1;
    }
  }
};

TEST_F(SegyioFilesTest, IbmFloatsInBothByteOrders) {
  for (const char* endian : {"little", "big"}) {
    const std::string name = std::string("ibm_") + endian;
    // Both headers claim 50 samples, so only the byte order varies between the two runs.
    const int status = WriteWithSegyio(Settings.ImportDirectory, name, endian, 50, 50);
    if (status == 2) GTEST_SKIP() << "python3 segyio is not installed";
    ASSERT_EQ(status, 0);
    ExpectSegyioSamples(Import(name, std::string(endian) == "big"), name);
  }
}

TEST_F(SegyioFilesTest, TraceHeaderCountThatDoesNotFitTheFileGivesWayToTheBinaryHeader) {
  // With 4-byte samples the file holds 3600 + 3 * (240 + 2800) = 12720 bytes, while traces of 1500
  // samples would need 3600 + 3 * (240 + 6000) = 22320.
  const int status = WriteWithSegyio(Settings.ImportDirectory, "claims", "big", 700, 1500);
  if (status == 2) GTEST_SKIP() << "python3 segyio is not installed";
  ASSERT_EQ(status, 0);
  ConversionRun.Dialog.ReadTraceHeader = true;
  const auto traces = Import("claims", true);
  EXPECT_EQ(Header.SamplesPerTrace, 700);
  ExpectSegyioSamples(traces, "claims");
  EXPECT_TRUE(ReportHas(
      "samples per trace of the traceheaders 1500 do not fit the file - 700 of the fileheader used"));
  EXPECT_TRUE(Dialogs::Shown().empty()) << Dialogs::LastText();
}

// A survey's file: coordinates in centimetres with the scalar -100, the
// offsets in metres in bytes 37-40, which the scalar does not touch.
TEST_F(SegyioFilesTest, TheCoordinateScalarScalesTheCoordinatesAndLeavesTheOffset) {
  const std::string folder = Settings.ImportDirectory, script = folder + "/offsets.py";
  // No endian is set, so segyio writes its default, big endian, which is why Import gets true
  // below. A negative scalar divides: SourceX 123456 becomes 1234.56 and GroupX 123956 becomes
  // 1239.56.
  std::ofstream(script) << R"(import sys
try:
    import segyio, numpy
except ImportError:
    sys.exit(2)
spec = segyio.spec()
spec.format = 5
spec.samples = list(range(8))
spec.tracecount = 4
with segyio.create(sys.argv[1] + "/offsets.sgy", spec) as f:
    f.bin[segyio.BinField.Interval] = 2000
    F = segyio.TraceField
    for i in range(4):
        f.header[i] = {F.TRACE_SAMPLE_COUNT: 8, F.TRACE_SAMPLE_INTERVAL: 2000, F.SourceGroupScalar: -100,
                       F.offset: 5 * (i + 1), F.SourceX: 123456 + 1000 * i, F.GroupX: 123456 + 1500 * i + 500,
                       F.SourceY: -250, F.GroupY: -250}
        f.trace[i] = numpy.arange(8, dtype=numpy.float32) + i
)";
  const int run = std::system((SystemPython() + " '" + script + "' '" + folder + "'").c_str());
  const int status = WIFEXITED(run) ? WEXITSTATUS(run) : -1;
  if (status == 2) GTEST_SKIP() << "python3 segyio is not installed";
  ASSERT_EQ(status, 0);
  // Format 5 is IEEE float, so the IBM setting from SetUp is turned off.
  ConversionRun.Dialog.IEEEBoolean = false;
  ImportSettings.ReadTraceIncrement = true;
  const auto traces = Import("offsets", true);
  ASSERT_EQ(traces.size(), 4u);
  for (int i = 0; i < 4; ++i) {
    const TTraceHeaderRecord& h = traces[static_cast<std::size_t>(i)].Header;
    // Trace 1 must give 5.0; an offset wrongly divided by the scalar would be 0.05. The unary plus
    // passes a temporary value to the macro instead of a reference to the record's field.
    EXPECT_DOUBLE_EQ(+h.Distance, 5.0 * (i + 1)) << "trace " << i + 1;
    EXPECT_NEAR(+h.ShotX, 1234.56 + 10 * i, 1e-9) << "trace " << i + 1;
    EXPECT_NEAR(+h.ReceiverX, 1239.56 + 15 * i, 1e-9) << "trace " << i + 1;
    EXPECT_NEAR(+h.ShotY, -2.5, 1e-12);
    EXPECT_FLOAT_EQ(traces[static_cast<std::size_t>(i)].Samples[7], 7.0f + static_cast<float>(i));
  }
  // The trace increment the import derives from the offsets is in metres too.
  EXPECT_NEAR(Header.TraceIncrement, 5.0, 1e-6);
}

TEST_F(SegyioFilesTest, RealLittleEndianIbmFileEqualsItsBigEndianTwin) {
  const std::string samples = testsupport::SamplesDirectory();
  if (samples.empty()) GTEST_SKIP() << "no sample folder ../shared/samples";
  // Import picks its file from this folder, so the existing samples are read and neither Python
  // nor segyio is needed.
  Settings.ImportDirectory = samples + "/segy/equinor+segyio/multiformats";
  if (!std::filesystem::exists(Settings.ImportDirectory + "/Format1lsb.sgy"))
    GTEST_SKIP() << "sample missing";
  const auto little = Import("Format1lsb", false);
  const auto big = Import("Format1msb", true);
  // The fixed count keeps two empty imports from passing as equal.
  ASSERT_EQ(little.size(), 414u);
  ASSERT_EQ(big.size(), little.size());
  for (std::size_t t = 0; t < big.size(); ++t)
    ASSERT_EQ(little[t].Samples, big[t].Samples) << "trace " << t + 1;
}

} // namespace
