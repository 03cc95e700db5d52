// The simulator's file contract: what it reads (FDEM.DAT, .FDR, rasters as
// the modelling writers make them), what it refuses, the outputs of each
// output type, thread-count independence, cancel, and the program itself.
#include "FdSimTestSupport.h"

#include "datafile/TraceRecord.h"
#include "fdsim/SourceWavelet.h"
#include "platform/TextFile.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <sstream>

#include <csignal>

#include <sched.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

using testsupport::ReadText;
using testsupport::WriteText;

// A whole file in one read (the outputs are large for a character loop).
std::string FileBytes(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::string bytes(static_cast<std::size_t>(std::filesystem::file_size(path)), '\0');
  in.read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  return bytes;
}

class FileContract : public fdtest::FdProject {
protected:
  // A small two-layer electromagnetic model with a lossy lower layer.
  void SmallModel() {
    Raster(0, 4, 0, 2, 0.05f);
    Layer(1, 0, {4, 1, 0});
    Layer(2, 1, {9, 1, 0.01f});
    rec.DeltaT = 0.05f, rec.SignalPeriod = 10, rec.TMax = 15;
    rec.SourceX = 1.3f, rec.SourceZ = 0.4f;
    Line(0.5f, 0.2f, 3.5f, 0.2f);
    rec.XZScaling = 10;
  }
  // Every file of the project's output folders with its bytes.
  std::map<std::string, std::string> Outputs() {
    std::map<std::string, std::string> m;
    for (const char* f : {"ROHDATA", "ASCII"})
      for (const auto& e : std::filesystem::directory_iterator(dir.path() / f))
        m[std::string(f) + "/" + e.path().filename().string()] = FileBytes(e.path());
    return m;
  }
};

TEST_F(FileContract, ResultsAreIdenticalForAnyThreadCount) {
  struct TCase {
    const char* Name;
    std::int32_t WaveCode, Output;
  } const cases[] = {{"electromagnetic TE and TM, total wavefield", 0, 2},
                     {"acoustic with free surface, single line", 11, 3},
                     {"elastic, single line", 10, 3},
                     {"sh, snapshots", 12, 1}};
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    SetUp();
    SmallModel();
    WaveCode(c.WaveCode);
    if (c.WaveCode >= 10) {
      Raster(0, 80, 0, 40, 1);
      Layer(1, 0, {1500, 800, 1.8f});
      Layer(2, 20, {3000, 1600, 2.2f});
      rec.DeltaT = 0.1f, rec.SignalPeriod = 20, rec.TMax = 20, rec.FreeSurface = 1;
      rec.SourceX = 30, rec.SourceZ = 5;
      Line(10, 2, 70, 2);
      rec.Excitation[0] = 1, rec.Registration[0] = 1;
    } else {
      for (int k = 0; k < 6; ++k) rec.Excitation[k] = k == 1 || k == 4, rec.Registration[k] = 1;
    }
    rec.OutputType = c.Output, rec.TimeScaling = 10;
    Prepare();
    ASSERT_EQ(Run(1), 0) << message;
    const auto one = Outputs();
    ASSERT_FALSE(one.empty());
    ASSERT_EQ(Run(2), 0) << message;
    const auto three = Outputs();
    ASSERT_EQ(one.size(), three.size());
    for (const auto& [name, bytes] : one) {
      EXPECT_EQ(bytes, three.at(name)) << name;
      // Not a file of zeros: every component carries a wave.
      if (name.ends_with(".DAT")) EXPECT_NE(bytes.find_first_not_of('\0', 200), std::string::npos) << name;
    }
  }
}

TEST_F(FileContract, SingleLineProfileHeaderAndProgress) {
  SmallModel();
  rec.TimeScaling = 2;
  Prepare();
  ASSERT_EQ(Run(), 0) << message;
  EXPECT_EQ(steps, 300);
  EXPECT_EQ(lastStep, 300);
  const auto t = Traces("mEY");
  // 3 m at 0.5 m: seven traces of 151 samples at 0.1 ns.
  ASSERT_EQ(t.size(), 7u);
  EXPECT_EQ(Header.SamplesPerTrace, 151);
  EXPECT_FLOAT_EQ(Header.TimeIncrement, 0.1f);
  EXPECT_FLOAT_EQ(Header.TraceIncrement, 0.5f);
  EXPECT_DOUBLE_EQ(Header.XStart, 0.5);
  EXPECT_DOUBLE_EQ(Header.XEnd, 3.5);
  EXPECT_EQ(Header.DataType, 1);
  EXPECT_EQ(Header.TimeDimension, "ns");
  EXPECT_FLOAT_EQ(Header.ShotPosition, 1.3f);
  // Only the chosen component is written.
  EXPECT_FALSE(std::filesystem::exists(dir.file("ROHDATA/mEX.DAT")));
  // The trace nearest the source peaks first.
  std::vector<double> peaks;
  for (const auto& tr : t) peaks.push_back(fdtest::PeakTime(tr));
  EXPECT_EQ(std::min_element(peaks.begin(), peaks.end()) - peaks.begin(), 2); // x = 1.5
}

TEST_F(FileContract, WavefieldOutputsAgreeAcrossTheirForms) {
  // The same run as a total-wavefield profile, as "FD-total wavefield" text
  // and as snapshot rasters: the same values in each.
  SmallModel();
  rec.XZScaling = 2, rec.TimeScaling = 100;
  const std::int32_t columns = rec.Nx / 2 + 1, rows = rec.Nz / 2 + 1, frames = 300 / 100 + 1;
  rec.OutputType = 2;
  Prepare();
  ASSERT_EQ(Run(), 0) << message;
  const auto profile = Traces("mEY");
  ASSERT_EQ(profile.size(), static_cast<std::size_t>(columns * frames));
  EXPECT_EQ(Header.SamplesPerTrace, rows);
  EXPECT_EQ(Header.DataTypeName, "FD-Snapshots");
  EXPECT_FLOAT_EQ(Header.LineIncrement, 5.0f);
  EXPECT_FLOAT_EQ(Header.TraceIncrement, 0.1f);

  rec.OutputType = 0;
  Prepare();
  ASSERT_EQ(Run(), 0) << message;
  std::vector<std::string> lines;
  ASSERT_TRUE(platform::ReadTextLines(dir.file("ASCII/m.EY"), lines));
  ASSERT_GE(lines.size(), 3u);
  std::istringstream l1(lines[0]), l3(lines[2]);
  int t = 0, s = 0, m = 0;
  l1 >> t >> s;
  l3 >> m;
  EXPECT_EQ(t, columns);
  EXPECT_EQ(s, rows);
  EXPECT_EQ(m, frames);
  const std::size_t perTrace = static_cast<std::size_t>((rows + 7) / 8);
  ASSERT_EQ(lines.size(), 3 + perTrace * static_cast<std::size_t>(columns * frames));
  double worst = 0, peak = 0;
  for (std::size_t tr = 0; tr < profile.size(); ++tr)
    for (std::int32_t r = 0; r < rows; ++r) {
      const std::string& line = lines[3 + tr * perTrace + static_cast<std::size_t>(r / 8)];
      const double v = std::stod(line.substr(static_cast<std::size_t>(r % 8) * 10, 10));
      const double p = profile[tr][static_cast<std::size_t>(r)];
      worst = std::max(worst, std::fabs(v - p) / std::max(std::fabs(p), 1e-30)), peak = std::max(peak, std::fabs(p));
      if (std::fabs(p) > 1e-3 * peak) ASSERT_LT(std::fabs(v - p), 1e-3 * std::fabs(p) + 1e-30) << tr << " " << r;
    }
  ASSERT_GT(peak, 0);

  rec.OutputType = 1;
  rec.XZScaling = 1;
  Prepare();
  ASSERT_EQ(Run(), 0) << message;
  TRasterColumnReader reader;
  ASSERT_TRUE(reader.Open(dir.file("ASCII/m.PEY"), 12));
  std::vector<float> col(static_cast<std::size_t>(rec.Nz) + 1);
  // Snapshot 2 (t = 10 ns), column 20 (x = 1 m) against the profile's
  // trace of that snapshot and column (every second node there).
  for (int k = 0; k < 2 * (rec.Nx + 1) + 20; ++k) ASSERT_TRUE(reader.ReadColumn(col.data(), rec.Nz + 1));
  ASSERT_TRUE(reader.ReadColumn(col.data(), rec.Nz + 1));
  const auto& trace = profile[static_cast<std::size_t>(2 * columns + 10)];
  for (std::int32_t r = 0; r < rows; ++r)
    EXPECT_NEAR(col[static_cast<std::size_t>(2 * r)], trace[static_cast<std::size_t>(r)], 1e-5) << r;
}

TEST_F(FileContract, DigitizedSignalComesFromTheParameterFile) {
  // The Ricker signal and the same samples written into the .FDR as a
  // digitized signal (six decimals) give the same traces.
  SmallModel();
  rec.SignalType = 2;
  Prepare();
  ASSERT_EQ(Run(), 0) << message;
  const auto ricker = Traces("mEY");
  TWaveletRequest r;
  r.SignalType = 2, r.Period = rec.SignalPeriod, r.DeltaT = rec.DeltaT, r.Steps = 301;
  wavelet = SourceWavelet(r, message);
  rec.SignalType = 3;
  Prepare();
  ASSERT_EQ(Run(), 0) << message;
  const auto digitized = Traces("mEY");
  ASSERT_EQ(digitized.size(), ricker.size());
  double peak = 0, worst = 0;
  for (std::size_t j = 0; j < ricker.size(); ++j)
    for (std::size_t i = 0; i < ricker[j].size(); ++i)
      peak = std::max(peak, std::fabs(ricker[j][i])), worst = std::max(worst, std::fabs(ricker[j][i] - digitized[j][i]));
  ASSERT_GT(peak, 0);
  EXPECT_LT(worst, 1e-4 * peak);
  // Without its samples the digitized signal is refused.
  wavelet.clear();
  bool failed = false;
  WriteFDParameterFile(rec, "m", false, {}, failed);
  std::vector<std::string> lines;
  platform::ReadTextLines(dir.file("MODEL/m.FDR"), lines);
  lines.resize(49);
  platform::WriteTextLines(dir.file("MODEL/m.FDR"), lines);
  EXPECT_EQ(Run(), 2);
  EXPECT_NE(message.find("digitized"), std::string::npos) << message;
}

TEST_F(FileContract, BadInputIsRefusedAndLeavesEveryFileAsItWas) {
  struct TCase {
    const char* Name;
    std::function<void(FileContract&)> Spoil;
    const char* Message;
    int Code;
  } const cases[] = {
      {"missing raster", [](FileContract& f) { std::filesystem::remove(f.dir.file("MODEL/m.FDS")); }, "rasterfile", 3},
      {"short raster",
       [](FileContract& f) { std::filesystem::resize_file(f.dir.file("MODEL/m.FDP"), 1000); },
       "size of rasterfile", 3},
      {"raster of another size than the .FDR",
       [](FileContract& f) {
         bool failed = false;
         f.rec.Nx += 1;
         WriteFDParameterFile(f.rec, "m", false, {}, failed);
       },
       "size of rasterfile", 3},
      {"foreign FDEM.DAT", [](FileContract& f) { WriteText(f.dir.file("FDEM.DAT"), "PROGRAM=1\r\nX=2\r\n"); },
       "foreign FD communication file", 1},
      {"output outside the project",
       [](FileContract& f) {
         std::vector<std::string> lines;
         platform::ReadTextLines(f.dir.file("FDEM.DAT"), lines);
         lines[7] = f.dir.file("ROHDATA/../../escapeEY.DAT");
         platform::WriteTextLines(f.dir.file("FDEM.DAT"), lines);
       },
       "outside the project", 1},
      {"time increment above the stability limit",
       [](FileContract& f) {
         bool failed = false;
         f.rec.DeltaT = 0.2f; // dx / (2 c / 2) = 0.167 ns in eps 4
         WriteFDParameterFile(f.rec, "m", false, {}, failed);
       },
       "above the stability limit", 4},
      {"missing parameter file", [](FileContract& f) { std::filesystem::remove(f.dir.file("MODEL/m.FDR")); },
       "FD-parameter file", 2},
      {"3D run that does not fit",
       [](FileContract& f) {
         bool failed = false;
         f.rec.Ny = 100000000;
         WriteFDParameterFile(f.rec, "m", true, {}, failed);
       },
       "MB, more than the memory allows", 4},
      {"3D parameter file over the rasters of one slice",
       [](FileContract& f) {
         bool failed = false;
         f.rec.Ny = 4, f.rec.YMax = 0.2f;
         WriteFDParameterFile(f.rec, "m", true, {}, failed);
       },
       "size of rasterfile", 3},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    SetUp();
    SmallModel();
    Prepare();
    // Earlier output of the same name stays.
    WriteText(dir.file("ROHDATA/mEY.DAT"), "earlier data");
    WriteText(dir.file("ROHDATA/mEY.PAR"), "earlier header");
    const auto before = Outputs();
    c.Spoil(*this);
    EXPECT_EQ(Run(), c.Code) << message;
    EXPECT_NE(message.find(c.Message), std::string::npos) << message;
    EXPECT_EQ(message.find('\n'), std::string::npos);
    EXPECT_EQ(Outputs(), before);
  }
}

TEST_F(FileContract, CancelKeepsEarlierOutputAndLeavesNoScratch) {
  SmallModel();
  Prepare();
  WriteText(dir.file("ROHDATA/mEY.DAT"), "earlier data");
  const auto before = Outputs();
  TFdRunHooks hooks;
  int polls = 0;
  hooks.Cancelled = [&] { return ++polls > 50; };
  EXPECT_EQ(RunFdSimulation(dir.file("FDEM.DAT"), hooks, message), 6);
  EXPECT_EQ(Outputs(), before);
}

// The outputs of one run go in place together: when one of them cannot,
// the earlier file of every other component stays too.
TEST_F(FileContract, OutputsOfARunAreCommittedTogether) {
  SmallModel();
  for (int k = 0; k < 6; ++k) rec.Registration[k] = k == 1 || k == 3; // EY and HX
  Prepare();
  WriteText(dir.file("ROHDATA/mEY.DAT"), "earlier data");
  // A folder where the second profile should go: it cannot be replaced.
  std::filesystem::create_directories(dir.file("ROHDATA/mHX.DAT/inside"));
  EXPECT_EQ(Run(), 5);
  EXPECT_NE(message.find("error during writing output file"), std::string::npos) << message;
  EXPECT_EQ(ReadText(dir.file("ROHDATA/mEY.DAT")), "earlier data");
  EXPECT_FALSE(std::filesystem::exists(dir.file("ROHDATA/mEY.PAR")));
  std::vector<std::string> left;
  for (const auto& e : std::filesystem::directory_iterator(dir.path() / "ROHDATA")) left.push_back(e.path().filename());
  std::sort(left.begin(), left.end());
  EXPECT_EQ(left, (std::vector<std::string>{"mEY.DAT", "mHX.DAT"}));
  // Without the obstacle both profiles come.
  std::filesystem::remove_all(dir.file("ROHDATA/mHX.DAT"));
  ASSERT_EQ(Run(), 0) << message;
  EXPECT_EQ(Traces("mEY").size(), 7u);
  EXPECT_EQ(Traces("mHX").size(), 7u);
}

// The program as the modelling window starts it: reads FDEM.DAT, prints
// its progress, exit code 0 only with every output in place.
TEST_F(FileContract, TheProgramRunsFromTheCommunicationFile) {
  SmallModel();
  Prepare();
  const std::string program = std::string(KORVEX_BINARY_DIR) + "/korvexfd";
  ASSERT_TRUE(std::filesystem::exists(program));
  auto run = [&](std::string& out, std::string& err) {
    const std::string command = program + " '" + dir.str() + "' >'" + dir.file("out.txt") + "' 2>'" +
                                dir.file("err.txt") + "'";
    const int status = std::system(command.c_str());
    out = ReadText(dir.file("out.txt")), err = ReadText(dir.file("err.txt"));
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  };
  std::string out, err;
  ASSERT_EQ(run(out, err), 0) << err;
  EXPECT_TRUE(err.empty());
  EXPECT_NE(out.find("step 3 of 300\n"), std::string::npos);
  EXPECT_NE(out.find("step 300 of 300\n"), std::string::npos);
  EXPECT_EQ(Traces("mEY").size(), 7u);
  // A fault: one line on standard error, a non-zero code.
  std::filesystem::remove(dir.file("MODEL/m.FDD"));
  EXPECT_NE(run(out, err), 0);
  EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1);
  EXPECT_NE(err.find("m.FDD not found"), std::string::npos) << err;
}

// Cancel as the modelling window does it: SIGTERM while the program runs
// ends it with a non-zero code, nothing put in place, no scratch file left.
TEST_F(FileContract, TheProgramStopsCleanlyOnSigterm) {
  SmallModel();
  rec.TMax = 500; // 10000 steps: far longer than the test waits
  Prepare();
  WriteText(dir.file("ROHDATA/mEY.DAT"), "earlier data");
  const auto before = Outputs();
  const std::string program = std::string(KORVEX_BINARY_DIR) + "/korvexfd";
  int out[2];
  ASSERT_EQ(pipe(out), 0);
  const pid_t pid = fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    dup2(out[1], 1);
    close(out[0]);
    execl(program.c_str(), program.c_str(), dir.str().c_str(), static_cast<char*>(nullptr));
    _exit(127);
  }
  close(out[1]);
  // The first progress line, then the signal.
  std::string seen;
  char c = 0;
  while (seen.find('\n') == std::string::npos && read(out[0], &c, 1) == 1) seen += c;
  EXPECT_EQ(seen.rfind("step ", 0), 0u) << seen;
  kill(pid, SIGTERM);
  while (read(out[0], &c, 1) == 1) {
  }
  close(out[0]);
  int status = 0;
  ASSERT_EQ(waitpid(pid, &status, 0), pid);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 6);
  EXPECT_EQ(Outputs(), before);
}

// The program started under an affinity mask of two cores (as taskset
// starts it) runs two threads, not one per core of the machine, and writes
// the bytes of a run without the mask.
TEST_F(FileContract, TheProgramKeepsToTheCoresItIsGiven) {
  cpu_set_t all;
  CPU_ZERO(&all);
  ASSERT_EQ(sched_getaffinity(0, sizeof all, &all), 0);
  if (CPU_COUNT(&all) < 3) GTEST_SKIP() << "the process may run on fewer than three cores";
  cpu_set_t two;
  CPU_ZERO(&two);
  for (int c = 0, taken = 0; c < CPU_SETSIZE && taken < 2; ++c)
    if (CPU_ISSET(c, &all)) CPU_SET(c, &two), ++taken;
  SmallModel();
  const std::string program = std::string(KORVEX_BINARY_DIR) + "/korvexfd";
  // Runs the program, under the mask when masked; returns its exit code and
  // the most threads /proc showed while its progress lines came.
  auto start = [&](bool masked, int& threads) {
    int out[2];
    if (pipe(out) != 0) return -1;
    const pid_t pid = fork();
    if (pid < 0) return -1;
    if (pid == 0) {
      if (masked && sched_setaffinity(0, sizeof two, &two) != 0) _exit(126);
      dup2(out[1], 1);
      close(out[0]);
      execl(program.c_str(), program.c_str(), dir.str().c_str(), static_cast<char*>(nullptr));
      _exit(127);
    }
    close(out[1]);
    const std::string status = "/proc/" + std::to_string(pid) + "/status";
    threads = 0;
    char c = 0;
    while (read(out[0], &c, 1) == 1)
      if (c == '\n') {
        std::ifstream in(status);
        std::string line;
        while (std::getline(in, line))
          if (line.rfind("Threads:", 0) == 0) threads = std::max(threads, std::atoi(line.c_str() + 8));
      }
    close(out[0]);
    int code = 0;
    if (waitpid(pid, &code, 0) != pid) return -1;
    return WIFEXITED(code) ? WEXITSTATUS(code) : -1;
  };
  Prepare();
  int threads = 0;
  ASSERT_EQ(start(false, threads), 0);
  const auto plain = Outputs();
  EXPECT_EQ(threads, CPU_COUNT(&all));
  Prepare();
  ASSERT_EQ(start(true, threads), 0);
  EXPECT_EQ(threads, 2);
  EXPECT_EQ(Outputs(), plain);
}

} // namespace
