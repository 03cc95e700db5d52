// The SEG-Y import with its trace loop on worker threads: the profile (data
// and parameter file) is byte for byte that of the one-thread run, for IBM
// and IEEE samples in both byte orders, odd sample counts, every profile
// format, NaN cleaning, a split into continuation profiles and several
// batches, the one before written while the next is converted; the IBM
// samples are those of the single conversion; Cancel stops where the
// one-thread run stops.
#include "ImportFixture.h"
#include "SegyBytes.h"

#include "base/RawValues.h"
#include "processing/TraceLoopWorkers.h"

#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <map>

using namespace importtest;
using platform::Dialogs;
using segytest::Put32;
using segytest::SegyFile;

namespace {

struct TCase {
  const char* Name;
  int SegyFormat; // 1 IBM, 5 IEEE
  bool Big;
  int Samples;
  int Traces;
  int ProfileFormat;
  bool CleanNan = false;
  int MaxTracesPerFile = kImportMaxTraces;
  // Unscaled IBM and IEEE samples taken as they are decode at copy speed and
  // stay on the run's thread; a scale puts IBM samples on the workers.
  float Scaling = 1.0f;
};

// Values across the range: ordinary amplitudes, zeros of either sign, tiny
// and huge values (which the reader sets to 0), NaN for the IEEE files.
double SampleValue(int trace, int i) {
  switch ((trace * 7 + i) % 29) {
  case 0:
    return 0.0;
  case 1:
    return -0.0;
  case 2:
    return 1e-25;
  case 3:
    return -3e24;
  case 4:
    return std::numeric_limits<double>::quiet_NaN();
  case 5:
    return 123456789.0;
  default:
    return 900 * std::sin(i * 0.37 + trace) - 250.5 * std::cos(i * 1.3) + (i % 5) * 1e-3;
  }
}

Bytes SampleBytes(const TCase& c, int trace) {
  Bytes b(static_cast<std::size_t>(4 * c.Samples));
  for (int i = 0; i < c.Samples; ++i) {
    unsigned char* p = b.data() + 4 * i;
    const double v = SampleValue(trace, i);
    if (c.SegyFormat == 1) {
      EncodeIbmFloat(p, v);
      if (!c.Big) std::reverse(p, p + 4);
    } else {
      const float f = static_cast<float>(v);
      std::uint32_t u;
      std::memcpy(&u, &f, 4);
      Put32(p, 1, u, c.Big);
    }
  }
  return b;
}

Bytes SegyBytes(const TCase& c) {
  SegyFile f(c.Big);
  f.Text({"C 1 CLIENT WORKER TEST"});
  f.Binary(4000, c.Samples, c.SegyFormat);
  for (int t = 1; t <= c.Traces; ++t)
    f.Trace({{71, -10}, {109, t % 3}, {115, c.Samples}, {117, 4000}, {159, 100 + t}, {161, 12}, {163, t % 60}},
            {{1, t}, {9, 1 + t / 10}, {13, t}, {37, 250 * t}, {73, 1000 + 37 * t}, {77, 5000 - 3 * t},
             {81, 1100 + 37 * t}, {85, 5010 - 3 * t}},
            SampleBytes(c, t));
  return f.bytes;
}

using TFiles = std::map<std::string, Bytes>;

class SegyImportWorkersTest : public ImportTest {
protected:
  void TearDown() override {
    SetTraceLoopWorkerCount(0);
    ImportTest::TearDown();
  }
  // Imports the case with the given worker count; every file of ROHDATA.
  TFiles Import(const TCase& c, int workers, std::function<void()> onMessages = {}) {
    ResetImportProject(dir.path());
    ProcessingStatus.OnProcessMessages = std::move(onMessages);
    for (const std::string& f : RawFiles())
      std::filesystem::remove(Raw(f));
    testsupport::WriteAllBytes(Original("LINE.SGY"), SegyBytes(c));
    Dialogs::Reset();
    Settings.ImportFormatName = "SEGY";
    Header.TimeDimension = "ms";
    Header.SamplesPerTrace = 0;
    Header.DataFormatCode = c.ProfileFormat;
    Header.InputScaling = c.Scaling;
    ConversionRun.Dialog.ReadFileHeader = true;
    ConversionRun.Dialog.IEEEBoolean = c.SegyFormat == 1;
    ImportSettings.SwapDataBytes = ImportSettings.SwapHeaderBytes = c.Big;
    ImportSettings.CheckDataForNANValues = c.CleanNan;
    ImportSettings.MaxTracesPerFile = c.MaxTracesPerFile;
    Choose({"LINE.SGY"});
    SetTraceLoopWorkerCount(workers);
    EXPECT_TRUE(Run(20)) << c.Name << ": " << Dialogs::LastText();
    TFiles files;
    for (const std::string& f : RawFiles())
      files[f] = testsupport::ReadAllBytes(Raw(f));
    return files;
  }
  // The traces of the imported profile (the data file of ROHDATA that is not
  // the message profile).
  std::vector<TWrittenTrace> ImportedTraces() {
    std::vector<TWrittenTrace> traces;
    for (const std::string& f : RawFiles())
      if (f != "MESSROH.DAT" && f.size() > 4 && f.substr(f.size() - 4) == ".DAT") traces = ReadProfile(Raw(f));
    return traces;
  }
};

TEST_F(SegyImportWorkersTest, ProfilesAreThoseOfTheOneThreadRun) {
  const TCase cases[] = {
      {"IBM big-endian", 1, true, 251, 37, 3},
      {"IBM little-endian", 1, false, 17, 40, 3},
      {"IBM into 16-bit", 1, true, 33, 29, 2},
      {"IBM into the short formats", 1, true, 9, 31, 1},
      {"IBM into 16-bit short", 1, true, 9, 31, 0},
      {"IEEE big-endian", 5, true, 101, 36, 3},
      {"IEEE little-endian, NaN cleaned", 5, false, 63, 45, 3, true},
      {"IBM split every 10 traces", 1, true, 21, 34, 3, false, 10},
      {"IBM big-endian, scaled", 1, true, 251, 37, 3, false, kImportMaxTraces, 0.25f},
      {"IBM little-endian, scaled, NaN check", 1, false, 17, 40, 3, true, kImportMaxTraces, 3.0f},
      {"IBM scaled, split every 10 traces", 1, true, 21, 34, 3, false, 10, 0.5f},
      {"IEEE big-endian, several batches", 5, true, 1001, 700, 3},
      {"IBM scaled, several batches, split every 300 traces", 1, true, 1001, 650, 3, false, 300, 0.5f},
  };
  for (const TCase& c : cases) {
    const TFiles one = Import(c, 1);
    const TFiles three = Import(c, 3);
    ASSERT_FALSE(one.empty()) << c.Name;
    ASSERT_EQ(one.size(), three.size()) << c.Name;
    for (const auto& [name, bytes] : one) {
      ASSERT_TRUE(three.count(name)) << c.Name << " " << name;
      EXPECT_TRUE(three.at(name) == bytes) << c.Name << " " << name;
    }
  }
}

// The samples of the profile, read back, are the single IBM conversion of
// each sample, cleaned as the reader cleans (out of range or tiny is 0), in
// either byte order of the file.
TEST_F(SegyImportWorkersTest, IbmSamplesAreThoseOfTheSingleConversion) {
  for (const TCase& c :
       {TCase{"IBM big-endian", 1, true, 75, 24, 3}, TCase{"IBM little-endian", 1, false, 75, 24, 3},
        TCase{"IBM big-endian, scaled", 1, true, 75, 24, 3, false, kImportMaxTraces, 0.75f}})
    for (int workers : {1, 3}) {
      Import(c, workers);
      const std::vector<TWrittenTrace> traces = ImportedTraces();
      ASSERT_EQ(traces.size(), static_cast<std::size_t>(c.Traces));
      for (int t = 1; t <= c.Traces; ++t) {
        TCase bigEndian = c;
        bigEndian.Big = true;
        const Bytes raw = SampleBytes(bigEndian, t);
        for (int i = 0; i < c.Samples; ++i) {
          double v = IbmFloatToDouble(raw.data() + 4 * i, std::log(16.0));
          if (!(v > -1e20 && v < 1e20) || std::fabs(v) < 1e-20) v = 0.0;
          const float expected = static_cast<float>(v * Header.InputScaling);
          const float got = traces[static_cast<std::size_t>(t - 1)].Samples[static_cast<std::size_t>(i)];
          ASSERT_EQ(std::memcmp(&got, &expected, 4), 0)
              << c.Name << ", " << workers << " trace " << t << " sample " << i + 1;
        }
      }
    }
}

// With the NaN check every NaN sample of the file is 0 in the profile, the
// first sample of a trace too (trace 13 starts with one).
TEST_F(SegyImportWorkersTest, TheNanCheckCleansEverySampleFromTheFirstOn) {
  const TCase c{"IEEE, NaN cleaned", 5, false, 63, 45, 3, true};
  ASSERT_TRUE(std::isnan(SampleValue(13, 0)));
  for (int workers : {1, 3}) {
    Import(c, workers);
    const std::vector<TWrittenTrace> traces = ImportedTraces();
    ASSERT_EQ(traces.size(), static_cast<std::size_t>(c.Traces));
    int cleaned = 0;
    for (int t = 1; t <= c.Traces; ++t)
      for (int i = 0; i < c.Samples; ++i) {
        const float got = traces[static_cast<std::size_t>(t - 1)].Samples[static_cast<std::size_t>(i)];
        ASSERT_FALSE(std::isnan(got)) << workers << " trace " << t << " sample " << i + 1;
        if (std::isnan(SampleValue(t, i))) {
          EXPECT_EQ(got, 0.0f) << workers << " trace " << t << " sample " << i + 1;
          ++cleaned;
        }
      }
    EXPECT_GT(cleaned, c.Traces); // about two per trace
  }
}

// The Cancel button pressed while a trace is read (trace 23 of a batch, and
// trace 300 of the second batch while the first is being written): that
// trace is the last of the profile, with one worker as with three, and no
// scratch file is left.
TEST_F(SegyImportWorkersTest, CancelStopsAfterTheSameTraceAsTheOneThreadRun) {
  const struct {
    TCase Case;
    int LastTrace;
  } runs[] = {{{"IBM, scaled", 1, true, 41, 60, 3, false, kImportMaxTraces, 2.0f}, 23},
              {{"IEEE big-endian, several batches", 5, true, 1001, 400, 3}, 300}};
  for (const auto& [c, last] : runs) {
    const auto cancelAtLast = [last = last] {
      if (ImportEngine.Traces == last) ProcessingStatus.CancelRequested = true;
    };
    const TFiles one = Import(c, 1, cancelAtLast);
    const TFiles three = Import(c, 3, cancelAtLast);
    EXPECT_TRUE(one == three) << c.Name;
    const auto data = std::find_if(one.begin(), one.end(), [](const auto& f) {
      return f.first != "MESSROH.DAT" && f.first.size() > 4 && f.first.substr(f.first.size() - 4) == ".DAT";
    });
    ASSERT_NE(data, one.end());
    EXPECT_EQ(ReadProfile(Raw(data->first)).size(), static_cast<std::size_t>(last)) << c.Name;
    for (const auto& [name, bytes] : three)
      EXPECT_TRUE(name.substr(name.size() - 4) == ".DAT" || name.substr(name.size() - 4) == ".PAR") << name;
  }
}

} // namespace
