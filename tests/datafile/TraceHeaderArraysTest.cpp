/*
 * Exercises the functions that collect one header field from the traces of a profile, and those
 * that look for a trace by distance or by position. A small synthetic profile is written with
 * header values computed from the trace number, so an expected result can be worked out from the
 * index. The functions get their file either open, by name or through the Header global, and they
 * leave results in vectors, reference arguments or TraceHeaderArrays. Several tests cut or delete
 * the file afterwards to pin down what is kept, what is cleared and which message appears.
 */
#include "ProfileFixture.h"

#include "datafile/File64.h"
#include "datafile/FileHeader.h"
#include "datafile/TraceHeaderArrays.h"
#include "datafile/TraceRecord.h"
#include "model/HeaderState.h"
#include "model/PlotSettings.h"
#include "platform/BinaryFile.h"
#include "platform/Dialogs.h"
#include "platform/Paths.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <vector>

using platform::Dialogs;
using profiletest::TProfileLayout;
using testsupport::TempDir;

namespace {

// Returns a copy, because the test macros bind their arguments to references and a field of a
// packed record may be misaligned for that.
template <typename T> T Val(T value) { return value; }

class TraceHeaderArraysTest : public profiletest::ProfileFolderTest {
protected:
  // Distances 0, 1, 2, 3 (or as given), markers 10 t, gains t / 2, field
  // record numbers 100 + t, receivers at (t, 2 t) and shots at (-t, -2 t, t/10).
  std::string Write(std::vector<double> distances = {0, 1, 2, 3}) {
    TProfileLayout layout;
    layout.Traces = static_cast<int>(distances.size());
    layout.TraceIncrement = 1;
    layout.Trace = [distances](int t, TTraceHeaderRecord& h) {
      // Traces are numbered from 1 and the vector from 0, so trace 1 takes distances[0].
      h.Distance = distances[static_cast<std::size_t>(t - 1)];
      h.Marker = static_cast<std::int16_t>(10 * t);
      h.Gain = t / 2.0f;
      h.FieldRecordNumber = 100 + t;
      h.ReceiverX = t;
      h.ReceiverY = 2.0 * t;
      h.ReceiverZ = 0.5 * t;
      h.ShotX = -t;
      h.ShotY = -2.0 * t;
      h.ShotZ = t / 10.0;
    };
    const std::string file = profiletest::WriteSyntheticProfile(dir.str(), "LINE1.00T", layout);
    // GetTraceDistanceRange takes its trace count from HeaderState, not from Header, so the saved
    // counts must match the profile just written.
    HeaderState.SavedSamples = Header.SamplesPerTrace;
    HeaderState.SavedTraces = Header.TraceCount;
    return file;
  }
};

TEST_F(TraceHeaderArraysTest, DistancesAndMarkersFromAnOpenFile) {
  const std::string file = Write({0.5, 1.5, 4, -2});
  platform::TBinaryFile f(file);
  ASSERT_TRUE(f.OpenRead(TraceRecordLength()));
  // Both arrays are longer than the four traces and start with marker values, so a write past the
  // last trace would show in elements 4 and 5.
  std::vector<float> distances(6, -7.0f);
  std::vector<std::int16_t> markers(6, -1);
  TraceIo.TraceSamples.fill(0.0f);
  ASSERT_TRUE(ReadTraceDistancesAndMarkers(f, distances, markers, 4, Header.SamplesPerTrace));
  EXPECT_EQ(distances, (std::vector<float>{0.5f, 1.5f, 4, -2, -7, -7}));
  EXPECT_EQ(markers, (std::vector<std::int16_t>{10, 20, 30, 40, -1, -1}));
  // The file is at its first record again.
  EXPECT_EQ(FilePos64(f), 0);
  // The trace buffer holds the last trace, as reading every trace whole
  // leaves it.
  const std::vector<float> left(TraceIo.TraceSamples.begin(),
                                TraceIo.TraceSamples.begin() + Header.SamplesPerTrace + 1);
  // The buffer is cleared and trace 4, which is record 3 counted from 0, is read on its own for
  // comparison. The later check against zeros keeps two empty buffers from passing as equal.
  TraceIo.TraceSamples.fill(0.0f);
  Seek64(f, 3);
  ReadTraceRecord(f, TraceIo.TraceSamples.data(), Header.SamplesPerTrace);
  const std::vector<float> last(TraceIo.TraceSamples.begin(),
                                TraceIo.TraceSamples.begin() + Header.SamplesPerTrace + 1);
  EXPECT_EQ(left, last);
  EXPECT_NE(last, std::vector<float>(last.size(), 0.0f));
  Seek64(f, 0);

  // An array shorter than the trace count limits what is stored: four traces are read, two
  // distances are kept, and the call still succeeds.
  std::vector<float> shortArray(2, 0.0f);
  ASSERT_TRUE(ReadTraceDistances(f, shortArray, 4, Header.SamplesPerTrace));
  EXPECT_EQ(shortArray, (std::vector<float>{0.5f, 1.5f}));
}

TEST_F(TraceHeaderArraysTest, StorageStopsBeforeTrace1048576) {
  // A profile of 1048576 zero records (distance 0 each).
  TProfileLayout layout;
  // Format code 2 without samples gives the short record of 2 * 0 + 156 = 156 bytes. The profile
  // is written without traces and then extended to its full length, which spares writing a million
  // records one by one.
  layout.FormatCode = 2;
  layout.Samples = 0;
  layout.Traces = 0;
  const std::string file = profiletest::WriteSyntheticProfile(dir.str(), "BIG.00T", layout);
  profiletest::TruncateFile(file, static_cast<long long>(kMaxTraceDistances) * TraceRecordLength());
  platform::TBinaryFile f(file);
  ASSERT_TRUE(f.OpenRead(TraceRecordLength()));
  // The array has room for the last trace too, so its untouched last element shows a limit in the
  // function itself, not one set by the array size.
  std::vector<float> distances(kMaxTraceDistances, -7.0f);
  ASSERT_TRUE(ReadTraceDistances(f, distances, kMaxTraceDistances, 0));
  EXPECT_EQ(distances[kMaxTraceDistances - 2], 0.0f);  // trace 1048575
  EXPECT_EQ(distances[kMaxTraceDistances - 1], -7.0f); // trace 1048576 unchanged
}

TEST_F(TraceHeaderArraysTest, PrimaryArraysFromTheFirstDisplaySlot) {
  const std::string file = Write({0, 1, 2.5, 3});
  Header = THeaderGlobals{};
  Header.DataFileNames[1] = file;
  std::int32_t length = 0;
  LoadPrimaryTraceDistances(length);
  // The record length comes back through the argument: 4 bytes for each of the 8 samples plus 158
  // makes 190.
  EXPECT_EQ(length, 4 * 8 + 158);
  EXPECT_EQ(Header.TraceCount, 4);
  EXPECT_EQ(TraceHeaderArrays.PrimaryTraceDistances[2], 2.5f);

  // No file is passed here. The call depends on the globals that LoadPrimaryTraceDistances has
  // just filled, so the order of the two matters.
  ReadTraceGainsOfPrimaryFile();
  EXPECT_EQ(TraceHeaderArrays.PrimaryTraceGains, (std::vector<float>{0.5f, 1, 1.5f, 2}));

  ReadTraceHeaderIntegerArray(file);
  // The integers collected are the field record numbers, 100 + t for trace t.
  EXPECT_EQ(TraceHeaderArrays.TraceHeaderIntegers, (std::vector<std::int32_t>{101, 102, 103, 104}));

  // Clearing the arrays first makes sure that the distance checked below was loaded by name and is
  // not left from the first load.
  TraceHeaderArrays = TTraceHeaderArrayGlobals{};
  LoadTraceDistancesOfFile(length, file);
  EXPECT_EQ(TraceHeaderArrays.PrimaryTraceDistances[3], 3.0f);
}

TEST_F(TraceHeaderArraysTest, CoordinateArrays) {
  const std::string file = Write();
  std::vector<double> sx, sy, sz, rx, ry, rz;
  // Starts as true so that a successful call has to clear it.
  bool failed = true;
  ReadTraceHeaderCoordinateArrays(file, sx, sy, sz, rx, ry, rz, failed);
  ASSERT_FALSE(failed);
  ASSERT_EQ(rx.size(), 4u);
  // Element i belongs to trace i + 1: rx[3] is trace 4 with X = 4, sy[2] is trace 3 with -2 * 3 =
  // -6, and sz[2] is 3 / 10.
  EXPECT_EQ(rx[3], 4.0);
  EXPECT_EQ(ry[3], 8.0);
  EXPECT_EQ(rz[1], 1.0);
  EXPECT_EQ(sx[0], -1.0);
  EXPECT_EQ(sy[2], -6.0);
  EXPECT_DOUBLE_EQ(sz[2], 0.3);

  // No data file: failed, nothing allocated, no message.
  platform::DeleteFile(file);
  Dialogs::Reset();
  ReadTraceHeaderCoordinateArrays(file, sx, sy, sz, rx, ry, rz, failed);
  EXPECT_TRUE(failed);
  // The vectors still held four values from the first call, so being empty means that the failing
  // call cleared them.
  EXPECT_TRUE(rx.empty() && sz.empty());
  EXPECT_TRUE(Dialogs::Shown().empty());
}

TEST_F(TraceHeaderArraysTest, CoordinateArraysOfAShortFileFail) {
  const std::string file = Write();
  // Two whole records and one byte remain, so trace 3 has begun but cannot be read. The two good
  // traces are not handed back as a partial result.
  profiletest::TruncateFile(file, 2LL * TraceRecordLength() + 1);
  std::vector<double> sx, sy, sz, rx, ry, rz;
  bool failed = false;
  ReadTraceHeaderCoordinateArrays(file, sx, sy, sz, rx, ry, rz, failed);
  EXPECT_TRUE(failed);
  EXPECT_TRUE(rx.empty());
  EXPECT_EQ(Dialogs::LastText(),
            "error during reading datafile " + file + " - trace 3 missing or incomplete");
}

TEST_F(TraceHeaderArraysTest, NearestDistanceKeepsTheFirstOfEquallyNearTraces) {
  const std::string file = Write({0, 1, 2, 3});
  const std::vector<float> distances{0, 1, 2, 3};
  for (bool useArray : {true, false}) {
    std::int32_t trace = 0;
    double distance = -1;
    // 1.5 lies 0.5 from both trace 2 and trace 3, and the lower number must win, so a later trace
    // replaces the candidate only if it is strictly nearer. The array and the file have to give
    // the same answer.
    FindTraceNearestDistance(trace, distances, useArray, 1.5f, distance, file);
    EXPECT_EQ(trace, 2) << useArray;
    EXPECT_EQ(distance, 1.0);
    FindTraceNearestDistance(trace, distances, useArray, 7.0f, distance, file);
    EXPECT_EQ(trace, 4);
    EXPECT_EQ(distance, 3.0);
  }
  std::int32_t trace = 0;
  double distance = -1;
  // Without a file the trace number is set to 1, while the distance argument keeps its old value.
  FindTraceNearestDistance(trace, distances, false, 2.0f, distance, dir.file("MISSING.00T"));
  EXPECT_EQ(trace, 1);
  EXPECT_EQ(distance, -1.0);
}

TEST_F(TraceHeaderArraysTest, NearestDistanceStopsAtAShortRecord) {
  const std::string file = Write({0, 1, 2, 3});
  profiletest::TruncateFile(file, 2LL * TraceRecordLength() + 1);
  std::int32_t trace = 0;
  double distance = -1;
  // Trace 4 would match 3.0 exactly, but the search ends at the broken trace 3. Of the two traces
  // read, trace 2 at distance 1 is the nearer.
  FindTraceNearestDistance(trace, {}, false, 3.0f, distance, file);
  // Trace 3 is incomplete: its stale buffer must not be taken for trace 3.
  EXPECT_EQ(trace, 2);
  EXPECT_EQ(Dialogs::LastText(),
            "error during reading datafile " + file + " - trace 3 missing or incomplete");
}

TEST_F(TraceHeaderArraysTest, NearestPoint) {
  const std::string file = Write({0, 10, 20, 30});
  std::int32_t trace = 0;
  double distance = 0, rx = 0, ry = 0;
  // Trace 3 has its receiver at (3, 6), about 0.22 from the point; traces 2 and 4 are more than 2
  // away. The distance returned is the profile distance of that trace, 20, not its separation from
  // the point.
  FindTraceNearestPoint(0, trace, distance, 2.9, 6.2, rx, ry, file);
  EXPECT_EQ(trace, 3);
  EXPECT_EQ(distance, 20.0);
  EXPECT_EQ(rx, 3.0);
  EXPECT_EQ(ry, 6.0);
}

TEST_F(TraceHeaderArraysTest, DistanceRange) {
  const std::string file = Write({4, -1, 9, 2});
  double minimum = 0, maximum = 0;
  bool failed = true;
  GetTraceDistanceRange(file, minimum, maximum, failed);
  EXPECT_FALSE(failed);
  EXPECT_EQ(minimum, -1.0);
  EXPECT_EQ(maximum, 9.0);

  // Only SavedTraces traces count.
  HeaderState.SavedTraces = 2;
  GetTraceDistanceRange(file, minimum, maximum, failed);
  // Just 4 and -1 are looked at now, so the 9 of trace 3 no longer counts.
  EXPECT_EQ(maximum, 4.0);

  GetTraceDistanceRange(dir.file("MISSING.00T"), minimum, maximum, failed);
  EXPECT_TRUE(failed);
  EXPECT_TRUE(Dialogs::Shown().empty());
}

TEST_F(TraceHeaderArraysTest, AllZeroDistancesSwitchTheOptionOff) {
  // Distances that are zero throughout give no usable range, so the call fails and also switches
  // off the global option that asked for them.
  const std::string file = Write({0, 0, 0});
  PlotSettings.UseTraceHeaderDistances = true;
  double minimum = 0, maximum = 0;
  bool failed = false;
  GetTraceDistanceRange(file, minimum, maximum, failed);
  EXPECT_TRUE(failed);
  EXPECT_FALSE(PlotSettings.UseTraceHeaderDistances);
  ASSERT_EQ(Dialogs::Shown().size(), 1u);
  EXPECT_EQ(Dialogs::Shown()[0].Text, "all traceheader distancies 0 - reset");
  EXPECT_EQ(Dialogs::Shown()[0].Type, platform::TMsgDlgType::Information);
}

TEST_F(TraceHeaderArraysTest, TraceAtDistance) {
  const std::string file = Write({0, 1, 2, 3});
  std::vector<float> samples(9, -5.0f);
  struct Case {
    double distance;
    int trace;
  };
  // Start 10, increment 2: trace index round((d - 10) / 2) + 1 within 1..4;
  // half-way positions go to the even neighbour (1.5 -> 2, 2.5 -> 2).
  for (const Case c : {Case{10, 1}, Case{13, 3}, Case{15, 3}, Case{16.1, 4}, Case{-50, 1}}) {
    ASSERT_TRUE(
        ReadTraceAtDistance(file, TraceRecordLength(), 3, 4, 8, c.distance, 0, 10, 0, 2, 1, samples.data()))
        << c.distance;
    // Sample 1 of trace t holds 100 t + 1, so its value tells which trace was really read.
    EXPECT_EQ(samples[1], c.trace * 100 + 1.0f) << c.distance;
    EXPECT_EQ(Val(TraceIo.TraceHeader().TraceNumber), c.trace);
  }
  EXPECT_EQ(Header.DataFormatCode, 3);
}

TEST_F(TraceHeaderArraysTest, TraceAtDistanceRefusesZeroIncrements) {
  const std::string file = Write();
  std::vector<float> samples(9, -5.0f);
  // On refusal the samples are zeroed from element 1 on. Element 0 is not part of the trace and
  // keeps its -5.
  EXPECT_FALSE(ReadTraceAtDistance(file, TraceRecordLength(), 3, 4, 8, 1, 0, 0, 0, 0, 1, samples.data()));
  EXPECT_EQ(Dialogs::LastText(), "traceincrement <= 0");
  EXPECT_EQ(samples[1], 0.0f);
  EXPECT_EQ(samples[0], -5.0f);
  EXPECT_FALSE(ReadTraceAtDistance(file, TraceRecordLength(), 3, 4, 8, 1, 0, 0, 0, 1, 0, samples.data()));
  EXPECT_EQ(Dialogs::LastText(), "timeincrement <= 0");
  EXPECT_EQ(Dialogs::Shown()[0].Type, platform::TMsgDlgType::Error);

  // Beyond the end of a shorter file: nothing read, zeros.
  profiletest::TruncateFile(file, TraceRecordLength());
  // Distance 3 with start 0 and increment 1 asks for trace 4, while the file now holds one record.
  // Refilling with -5 shows that the zeros come from this call.
  samples.assign(9, -5.0f);
  EXPECT_FALSE(ReadTraceAtDistance(file, TraceRecordLength(), 3, 4, 8, 3, 0, 0, 0, 1, 1, samples.data()));
  EXPECT_EQ(samples[8], 0.0f);
}

} // namespace
