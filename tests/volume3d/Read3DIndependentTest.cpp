// The reader against numpy: a 3D file whose records are written here byte
// by byte from the record layout (154-byte trace header, the line index as
// ensemble number at byte 12, then float samples 0..ns), read by numpy on
// its own; x-cuts, y-cuts and time slices of the volume must equal numpy's
// slices, and one trace's envelope scipy's analytic signal.
#include "Volume3DFixture.h"

#include "datafile/FileHeader.h"
#include "volume3d/VolumeCuts.h"

#include <cmath>
#include <cstring>
#include <fstream>

using namespace volume3dtest;

namespace {

constexpr int kTraces = 5, kLines = 3, kSamples = 6;

// Indexes are 1-based, as the writer's loops and the volume use them. Being a pure function of its
// indexes, it gives the same file on every run.
float SampleOf(int line, int trace, int k) {
  // Non-integral values with halves, negative values and one beyond the range.
  if (line == 2 && trace == 4 && k == 3) return 50000.5f;
  // Rounding to a whole number first makes the added half exact in a float, so every odd k + trace
  // yields a true tie. That pins the rounding rule: np.rint sends ties to the even neighbour (2.5
  // gives 2, 3.5 gives 4), and a reader rounding halves upward would differ.
  return static_cast<float>(std::round(std::sin(line * 1.3 + trace * 0.7 + k * 0.37) * 1000.0) + 0.5 * ((k + trace) % 2));
}

// Appends the bytes in the host's own order; the script reads them as little-endian ('<f4',
// '<i4'), so the test presumes a little-endian machine.
void PutBytes(std::vector<unsigned char>& out, const void* p, std::size_t n) {
  const auto* b = static_cast<const unsigned char*>(p);
  out.insert(out.end(), b, b + n);
}

// The data file and its parameter file (written by the header writer).
std::string WriteHandMade3DFile(const testsupport::TempDir& dir) {
  const std::string name = dir.file("HAND.DAT");
  ResetFileHeaderGlobals();
  Header.DataFormatCode = 3;
  Header.DataType = 3;
  Header.SamplesPerTrace = kSamples;
  Header.TraceCount = Header.HeaderTraceCount = kTraces * kLines;
  // Increments and ranges must agree with the counts: 5 traces at 0.5 span 10 to 12, and 3 lines
  // at 1.0 span 20 to 22. The axis checks at the end of the first test rely on these ranges.
  Header.TraceIncrement = 0.5f;
  Header.LineIncrement = 1.0f;
  Header.TimeIncrement = 0.1f;
  Header.ProfileDirection = "X";
  Header.ProfileConstantDirection = "Y";
  SetProfileCoordinateRange(10, 12);
  SetConstantCoordinateRange(20, 22);
  Header.OutputParameterFileName = ParameterFileNameOf(name);
  EXPECT_TRUE(WriteFileHeaderRecord(false));
  std::vector<unsigned char> bytes;
  // Lines run outside and traces inside; the script's reshape to (lines, traces, samples) depends
  // on this order.
  for (int l = 1; l <= kLines; ++l)
    for (int t = 1; t <= kTraces; ++t) {
      unsigned char head[154] = {};
      const std::int32_t number = (l - 1) * kTraces + t, count = kSamples, ensemble = l;
      std::memcpy(head + 0, &number, 4);
      std::memcpy(head + 4, &count, 4);
      std::memcpy(head + 12, &ensemble, 4);
      PutBytes(bytes, head, sizeof head);
      // Sample 0 comes before the kSamples real ones, so a record is 154 + 7 * 4 = 182 bytes. The
      // script drops it with [:, 1:].
      const float zero = 0;
      PutBytes(bytes, &zero, 4);
      for (int k = 1; k <= kSamples; ++k) {
        const float v = SampleOf(l, t, k);
        PutBytes(bytes, &v, 4);
      }
    }
  testsupport::WriteAllBytes(name, bytes);
  return name;
}

} // namespace

TEST(Read3DIndependent, CutsEqualNumpySlicesOfTheRecords) {
  testsupport::TempDir dir;
  ResetVolumeTestGlobals();
  const std::string data = WriteHandMade3DFile(dir);
  const std::string script = dir.file("cuts.py");
  // Clipping precedes rounding, so 50000.5 becomes 32767. The copy() makes the four ensemble bytes
  // contiguous, which the view as one integer needs. Python's indexes are one lower than the
  // volume's: v[1] is trace 2.
  testsupport::WriteText(script, "import numpy as np\n"
                                 "ns = " + std::to_string(kSamples) + "\n"
                                 "rec = np.dtype([('head', 'V154'), ('s', '<f4', (ns + 1,))])\n"
                                 "r = np.fromfile('" + data + "', dtype=rec)\n"
                                 "raw = np.frombuffer(r['head'].tobytes(), dtype=np.uint8).reshape(len(r), 154)\n"
                                 "ens = raw[:, 12:16].copy().view('<i4').ravel()\n"
                                 "lines = np.unique(ens)\n"
                                 "per = len(r) // len(lines)\n"
                                 "s = r['s'][:, 1:].astype(np.float64)\n"
                                 "s = np.clip(s, -32767, 32767)\n"
                                 "v = np.rint(s).astype(np.int64).reshape(len(lines), per, ns)\n"
                                 "v = v.transpose(1, 0, 2)\n" // [trace][line][sample]
                                 "print(' '.join(map(str, v[1, :, :].ravel())))\n"  // x-cut at trace 2
                                 "print(' '.join(map(str, v[:, 2, :].ravel())))\n"  // y-cut at line 3
                                 "print(' '.join(map(str, v[:, :, 3].ravel())))\n"); // slice at sample 4
  const std::string out = RunPythonScript(script);
  // Skips only when numpy is really absent; empty output with numpy installed fails at the next
  // assertion instead of hiding a broken script.
  if (out.empty() && !PythonHas("numpy", dir)) GTEST_SKIP() << "/usr/bin/python3 with numpy not installed";
  ASSERT_FALSE(out.empty()) << "numpy failed";
  std::vector<std::vector<double>> cuts;
  std::size_t start = 0;
  for (std::size_t end; (end = out.find('\n', start)) != std::string::npos; start = end + 1)
    cuts.push_back(Numbers(out.substr(start, end - start)));
  ASSERT_EQ(cuts.size(), 3u);

  ASSERT_TRUE(Read(data));
  const auto& v = Volume3DState.Volume3D;
  std::vector<double> xcut, ycut, slice;
  for (int j = 1; j <= kLines; ++j)
    for (int k = 1; k <= kSamples; ++k) xcut.push_back(v[2][j][k]);
  for (int i = 1; i <= kTraces; ++i)
    for (int k = 1; k <= kSamples; ++k) ycut.push_back(v[i][3][k]);
  for (int i = 1; i <= kTraces; ++i)
    for (int j = 1; j <= kLines; ++j) slice.push_back(v[i][j][4]);
  EXPECT_EQ(xcut, cuts[0]);
  EXPECT_EQ(ycut, cuts[1]);
  EXPECT_EQ(slice, cuts[2]);
  EXPECT_EQ(v[4][2][3], 32767);
  // The cut routine of the window gives the same cuts, column after column.
  const struct {
    TVolumeCutKind kind;
    int at, columns, rows;
    // A reference into cuts, so that vector must stay alive and unchanged while the table is used.
    const std::vector<double>& want;
  } taken[] = {{TVolumeCutKind::AcrossFirstIndex, 2, kLines, kSamples, cuts[0]},
               {TVolumeCutKind::AcrossSecondIndex, 3, kTraces, kSamples, cuts[1]},
               {TVolumeCutKind::AtSample, 4, kTraces, kLines, cuts[2]}};
  for (const auto& t : taken) {
    // The buffer has exactly columns * rows cells. In the expected layout row r of column c, both
    // from 0, sits at c * rows + r; the x-cut is 3 columns of 6 samples.
    std::vector<std::int32_t> cut(static_cast<std::size_t>(t.columns * t.rows), -1);
    const TVolumeCutSize size = TakeVolumeCut(v, t.kind, t.at, cut.data(), t.rows, t.columns);
    EXPECT_EQ(size.Columns, t.columns);
    EXPECT_EQ(size.Rows, t.rows);
    EXPECT_EQ(std::vector<double>(cut.begin(), cut.end()), t.want) << static_cast<int>(t.kind);
  }
  std::int32_t none = -1;
  // Sample 7 lies one past the end and index 0 one before the start. Both must report no columns
  // and leave the one-cell buffer at -1.
  EXPECT_EQ(TakeVolumeCut(v, TVolumeCutKind::AtSample, kSamples + 1, &none, 1, 1).Columns, 0);
  EXPECT_EQ(TakeVolumeCut(v, TVolumeCutKind::AcrossFirstIndex, 0, &none, 1, 1).Columns, 0);
  EXPECT_EQ(none, -1);
  EXPECT_DOUBLE_EQ(Volume3DState.Volume3DAxisXStart, 10.0);
  EXPECT_DOUBLE_EQ(Volume3DState.Volume3DAxisYEnd, 22.0);
}

TEST(Read3DIndependent, EnvelopeEqualsScipyHilbertMagnitude) {
  testsupport::TempDir dir;
  ResetVolumeTestGlobals();
  T3DFile f;
  f.Folder = dir.str();
  f.Lines = {1};
  f.Samples = 23; // padded to 32
  // The amplitude stays below 3000, well inside the 32767 limit, so clipping cannot distort the
  // envelope.
  f.Sample = [](int, int, int k) { return static_cast<float>(std::cos(k * 0.9) * 3000.0 * std::exp(-0.05 * k)); };
  const std::string name = Write3DFile(f);
  std::string values;
  for (int k = 1; k <= f.Samples; ++k) values += std::to_string(f.Sample(1, 1, k)) + ",";
  const std::string script = dir.file("env.py");
  // The script pads to 32 as well, because the FFT-based Hilbert transform depends on the length;
  // transforming the bare 23 samples would give other magnitudes.
  testsupport::WriteText(script, "import numpy as np\nfrom scipy.signal import hilbert\n"
                                 "x = np.array([" + values + "], dtype=np.float64)\n"
                                 "p = np.zeros(32)\np[:len(x)] = x\n"
                                 "e = np.abs(hilbert(p))[:len(x)]\n"
                                 "print(' '.join('%.3f' % a for a in e))\n");
  const std::vector<double> expected = Numbers(RunPythonScript(script));
  if (expected.empty() && !PythonHas("numpy, scipy.signal", dir))
    GTEST_SKIP() << "/usr/bin/python3 with scipy not installed";
  ASSERT_EQ(expected.size(), 23u) << "scipy failed";
  // Set before Read, since the volume is compared straight after loading.
  Volume3DState.Volume3DProcessingMode[1] = 2;
  ASSERT_TRUE(Read(name));
  // The tolerance of 1 leaves room for rounding to whole numbers in the volume and to three
  // decimals in the script's output.
  for (int k = 1; k <= 23; ++k) EXPECT_NEAR(Volume3DState.Volume3D[1][1][k], expected[k - 1], 1.0) << k;
}
