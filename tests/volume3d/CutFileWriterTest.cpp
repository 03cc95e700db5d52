// The cut written as a 2D profile and read back through the profile reader.
#include "Volume3DFixture.h"
#include "volume3d/CutBufferFilters.h"
#include "volume3d/CutFileWriter.h"

#include <algorithm>

namespace {

struct TWritten {
  std::vector<testsupport::TTraceCopy> Traces;
  THeaderGlobals FileHeader;
};

TWritten WriteAndRead(const TCutFileSource& cut, const std::string& folder) {
  TraceIo.OutputDataFileName = folder + "/CUT.DAT";
  Header.OutputParameterFileName = ParameterFileNameOf(TraceIo.OutputDataFileName);
  EXPECT_TRUE(WriteActualCutToDataFile(cut));
  TWritten w;
  w.Traces = testsupport::ReadSyntheticProfile(TraceIo.OutputDataFileName, true);
  w.FileHeader = Header;
  return w;
}

TEST(CutFileWriter, ColumnsAndRowsInterpolatedByTheFactors) {
  testsupport::TempDir dir;
  volume3dtest::ResetVolumeTestGlobals();
  // Three columns of two rows: (8, 40), (24, 72), (56, 120) (whole
  // numbers after both interpolations: the file keeps 16-bit samples).
  const std::vector<std::int32_t> values{8, 40, 24, 72, 56, 120};
  TCutFileSource cut;
  cut.CutValues = values.data();
  cut.RowStride = 2;
  cut.ColumnCount = 3, cut.RowCount = 2;
  cut.InterpolationX = 2, cut.InterpolationY = 4;
  cut.HorizontalStart = 5, cut.HorizontalIncrement = 1, cut.VerticalIncrement = 2;
  cut.View = TCutView::YCut;
  cut.ConstantCoordinate = 7;
  const TWritten w = WriteAndRead(cut, dir.str());
  ASSERT_EQ(w.Traces.size(), 5u);
  EXPECT_EQ(w.FileHeader.SamplesPerTrace, 8);
  EXPECT_FLOAT_EQ(w.FileHeader.TraceIncrement, 0.5f);
  EXPECT_FLOAT_EQ(w.FileHeader.TimeIncrement, 0.5f);
  EXPECT_EQ(w.FileHeader.ProfileDirection, "X");
  EXPECT_DOUBLE_EQ(w.FileHeader.YStart, 7);
  // Columns 1, mean of 1 and 2, 2, mean of 2 and 3, 3; rows by quarters,
  // the last row four times.
  const float first[] = {8, 16, 24, 40, 56};
  for (int t = 0; t < 5; ++t) {
    const auto& s = w.Traces[static_cast<std::size_t>(t)].Samples;
    const float top = first[t];
    const float last[] = {40, 56, 72, 96, 120};
    const float bottom = last[t];
    for (int k = 1; k <= 4; ++k) EXPECT_FLOAT_EQ(s[static_cast<std::size_t>(k)], top + (bottom - top) * (k - 1) / 4) << t << k;
    for (int k = 5; k <= 8; ++k) EXPECT_FLOAT_EQ(s[static_cast<std::size_t>(k)], bottom) << t << k;
    EXPECT_DOUBLE_EQ(w.Traces[static_cast<std::size_t>(t)].Header.ShotX, 5 + 0.5 * t);
  }
}

TEST(CutFileWriter, OrientationOfSlicesAndXCuts) {
  testsupport::TempDir dir;
  const std::vector<std::int32_t> values{1, 2, 3, 4};
  for (TCutView view : {TCutView::Slice, TCutView::XCut}) {
    volume3dtest::ResetVolumeTestGlobals();
    Header.ProfileDirection = "X";
    Header.DistanceDimension = "METER";
    Header.TimeDimension = "ns";
    TCutFileSource cut;
    cut.CutValues = values.data();
    cut.RowStride = 2;
    cut.ColumnCount = 2, cut.RowCount = 2;
    cut.View = view;
    cut.ConstantCoordinate = 3;
    const TWritten w = WriteAndRead(cut, dir.str());
    ASSERT_EQ(w.Traces.size(), 2u);
    if (view == TCutView::Slice) {
      EXPECT_EQ(w.FileHeader.DataType, 4);
      EXPECT_EQ(w.FileHeader.TimeDimension, "METER");
      EXPECT_EQ(w.FileHeader.ProfileConstantDirection, "Z");
    } else {
      EXPECT_EQ(w.FileHeader.ProfileDirection, "Y");
      EXPECT_EQ(w.FileHeader.DataType, 0);
      EXPECT_DOUBLE_EQ(w.Traces[1].Header.ShotY, 1);
    }
  }
}

// A cut taller than the cut buffer (the 3D window's "print" of a volume
// deeper than 2048 samples) reads its last columns from the buffer itself:
// the rows the buffer holds come out, the ones beyond it are zeros, and
// nothing is read past the buffer.
TEST(CutFileWriter, RowsBeyondTheCutBufferAreZeros) {
  testsupport::TempDir dir;
  volume3dtest::ResetVolumeTestGlobals();
  for (std::int32_t u = 2040; u <= kCutBufferSize; ++u)
    for (std::int32_t k = 1; k <= kCutBufferSize; ++k) CutBuffer.At(u, k) = (u - 2000) * 100 + k % 100;
  TCutFileSource cut;
  cut.CutValues = &CutBuffer.At(1, 1);
  cut.RowStride = static_cast<std::int32_t>(&CutBuffer.At(2, 1) - &CutBuffer.At(1, 1));
  cut.ColumnCount = kCutBufferSize, cut.RowCount = kCutBufferSize + 60;
  cut.View = TCutView::YCut;
  const TWritten w = WriteAndRead(cut, dir.str());
  ASSERT_EQ(w.Traces.size(), static_cast<std::size_t>(kCutBufferSize));
  EXPECT_EQ(w.FileHeader.SamplesPerTrace, kCutBufferSize + 60);
  const auto& last = w.Traces.back().Samples;
  EXPECT_FLOAT_EQ(last[1], 48 * 100 + 1);
  EXPECT_FLOAT_EQ(last[static_cast<std::size_t>(kCutBufferSize)], 48 * 100 + kCutBufferSize % 100);
  for (std::int32_t k = kCutBufferSize + 1; k <= kCutBufferSize + 60; ++k)
    EXPECT_FLOAT_EQ(last[static_cast<std::size_t>(k)], 0) << k;
  for (std::int32_t u = 2040; u <= kCutBufferSize; ++u) std::fill_n(&CutBuffer.At(u, 1), kCutBufferSize, 0);
}

} // namespace
