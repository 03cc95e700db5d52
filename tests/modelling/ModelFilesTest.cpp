/*
 * Tests how binary model files are loaded and saved, and how a model record is reset, kept for
 * undo and interpolated between two models at different y. Loading is checked against byte images
 * laid out by hand, while the save tests read back what the program wrote, so an error shared by
 * reader and writer can still be caught. Damaged or cut files must leave both the model and the FD
 * record as they were. ModelParameters, the undo copy in Modelling, the dialog log and the fault
 * hook outlive a single test, so they are set or cleared where leftovers would mislead.
 */
#include "modelling/ModelFiles.h"

#include "platform/Dialogs.h"
#include "platform/FileFaults.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>

namespace {

using platform::Dialogs;
using testsupport::TempDir;

// A file built from the documented offsets, byte by byte, never through
// the program's records or writer.
class TFileBytes {
public:
  // The zero fill matters: a layer that a fixture does not write has Count 0 and reads as empty.
  explicit TFileBytes(std::size_t size) : b_(size, 0) {}
  // Copies bytes instead of writing through a float pointer because fields lie at unaligned
  // offsets such as 37 and 41. The caller must keep at + 4 within the size.
  void F32(std::size_t at, float v) { std::memcpy(&b_[at], &v, 4); }
  void I32(std::size_t at, std::int32_t v) { std::memcpy(&b_[at], &v, 4); }
  void I16(std::size_t at, std::int16_t v) { std::memcpy(&b_[at], &v, 2); }
  void U8(std::size_t at, std::uint8_t v) { b_[at] = v; }
  std::vector<unsigned char>& Bytes() { return b_; }

private:
  std::vector<unsigned char> b_;
};

// One file form. LayerSize is 102 bytes of layer header plus Points * PointSize, and Size is 117 +
// Layers * LayerSize, plus 292 where an FD record follows. For example 117 + 51 * 8102 + 292 =
// 413611.
struct TForm {
  std::size_t Size;
  int Layers;       // layers the file holds (0..n-1)
  std::size_t LayerSize, PointSize;
  // Also the highest Count the form may carry: 251 is refused in the current form, 101 in an older
  // one.
  int Points;       // point slots of a layer
  // Selects the expectation 0 for values that are not taken over from the older forms.
  bool Old;
};

// Fills header, layers 0 (which must not survive), 1, 2 and the last one of
// the form, and the FD tail where the form has one.
void FillFixture(TFileBytes& f, const TForm& form) {
  f.F32(0, -10), f.F32(4, 250), f.F32(8, 7), f.F32(12, 8), f.F32(16, 0.5f), f.F32(20, 80);
  f.I32(24, 10);
  f.U8(28, 1), f.U8(29, 1), f.U8(30, 9), f.U8(33, 4);
  f.F32(37, 12.5f), f.F32(41, 330);
  const auto layer = [&](int l) { return 117 + static_cast<std::size_t>(l) * form.LayerSize; };
  // Points count from 1, hence i - 1. In the current form layer 2 starts at 117 + 2 * 10102 =
  // 20321 and its point 1 at 20423.
  const auto point = [&](int l, int i) { return layer(l) + 102 + static_cast<std::size_t>(i - 1) * form.PointSize; };
  // The last layer tests the stride: a layer size wrong by one byte would be off by hundreds of
  // bytes there in the 501-layer forms. Layer 0 gets points so that its clearing can be seen.
  for (int l : {0, 1, 2, form.Layers - 1}) {
    const std::size_t at = layer(l);
    f.I16(at + 0, static_cast<std::int16_t>(l + 100)); // layer number word
    f.I16(at + 2, 3), f.I16(at + 4, 1), f.I16(at + 6, 1), f.I16(at + 8, 2), f.I16(at + 10, 1), f.I16(at + 12, 1);
    f.F32(at + 20, 1.5f), f.F32(at + 24, 2.5f), f.F32(at + 28, 30), f.F32(at + 32, 40), f.F32(at + 36, 1800);
    f.F32(at + 40, 0.1f), f.F32(at + 44, 0.2f), f.F32(at + 48, 0.3f), f.F32(at + 52, 55);
    f.F32(at + 56, 77), f.F32(at + 60, 6); // y correlation, transition size: not in the older forms
    f.U8(at + 96, 1), f.U8(at + 97, 2);
    // Layer 2 is filled to its last slot to reach the upper limit of the form.
    const int count = l == 2 ? form.Points : 3;
    f.I16(at + 100, static_cast<std::int16_t>(count));
    // The value names its own place: layer 2, point 3, field 2 holds 2032. Whole numbers of this
    // size are exact in a float, so the test can compare with EXPECT_EQ. In the older 80-byte
    // slots only the first 40 bytes are filled.
    for (int i = 1; i <= count; ++i)
      for (int k = 0; k < 10; ++k) f.F32(point(l, i) + 4 * k, static_cast<float>(l * 1000 + i * 10 + k));
  }
  if (form.Size % 2 == 1) { // the forms with the FD tail (all but 5,061,219)
    const std::size_t fd = form.Size - 292;
    f.F32(fd + 4 * 6, 0.25f);
    f.I32(fd + 4 * 29, 11);
    f.I32(fd + 4 * 32, 5);
    f.F32(fd + 4 * 56, 99);
  }
}

TEST(ModelFiles, FilesBuiltFromTheOffsetsAreReadInEveryForm) {
  const TForm forms[] = {{5061511, 501, 10102, 40, 250, false},
                         {5061219, 501, 10102, 40, 250, false},
                         {413611, 51, 8102, 80, 100, true},
                         {1628911, 201, 8102, 80, 100, true},
                         {4059511, 501, 8102, 80, 100, true}};
  TempDir dir;
  for (const TForm& form : forms) {
    SCOPED_TRACE(form.Size);
    TFileBytes f(form.Size);
    FillFixture(f, form);
    const std::string file = dir.file("fixture.MOD");
    testsupport::WriteAllBytes(file, f.Bytes());
    ModelParameters = TFDParameterRecord{};
    // A marker that no fixture contains, so an untouched FD record can be told from one that was
    // read.
    ModelParameters.DeltaX = -1;
    Dialogs::Reset();
    auto m = NewModelRecord();
    ASSERT_TRUE(LoadModelFile(file, true, *m, true));
    EXPECT_TRUE(Dialogs::Shown().empty());
    EXPECT_EQ(m->XMin, -10);
    EXPECT_EQ(m->XMax, 250);
    EXPECT_EQ(m->Reserved8, 7);
    EXPECT_EQ(m->ZMin, 0.5f);
    EXPECT_EQ(m->ZMax, 80);
    EXPECT_EQ(m->WaveCode, 10);
    EXPECT_EQ(m->Topography, 1);
    EXPECT_EQ(m->Altitude, 1);
    // The fixture writes 9 here in the older forms too, so the 0 shows that the reader drops the
    // value. The same goes for LayerNumber, CorrLengthY, TransitionSize and the tenth value of a
    // point.
    EXPECT_EQ(m->Reserved30[0], form.Old ? 0 : 9);
    EXPECT_EQ(m->Reserved33[0], 4);
    EXPECT_EQ(m->YCoord, 12.5f);
    EXPECT_EQ(m->AltitudeReference, 330);
    // Layer 0 is cleared after every read.
    EXPECT_EQ(m->Layers[0].Count, 0);
    EXPECT_EQ(Pt(m->Layers[0], 1).X, 0);
    for (int l : {1, 2, form.Layers - 1}) {
      SCOPED_TRACE(l);
      const TModelLayerRecord& layer = m->Layers[l];
      EXPECT_EQ(layer.LayerNumber, form.Old ? 0 : l + 100);
      EXPECT_EQ(layer.BoundaryOption, 3);
      EXPECT_EQ(layer.RandomLayer, 1);
      EXPECT_EQ(layer.RandomSpatial, 2);
      EXPECT_EQ(layer.TransitionZone, 1);
      EXPECT_EQ(layer.LowerLimit, 1.5f);
      EXPECT_EQ(layer.RandomMean, 1800);
      EXPECT_EQ(layer.Variance[2], 0.3f);
      EXPECT_EQ(layer.RandomDensity, 55);
      EXPECT_EQ(layer.CorrLengthY, form.Old ? 0 : 77);
      EXPECT_EQ(layer.TransitionSize, form.Old ? 0 : 6);
      EXPECT_EQ(layer.RandomStart, 1);
      EXPECT_EQ(layer.Reserved97[0], 2);
      const int count = l == 2 ? form.Points : 3;
      ASSERT_EQ(layer.Count, count);
      for (int i : {1, count}) {
        const TModelPointRecord& p = Pt(layer, i);
        EXPECT_EQ(p.X, l * 1000 + i * 10);
        EXPECT_EQ(p.Z, l * 1000 + i * 10 + 2);
        EXPECT_EQ(p.Grad[2], l * 1000 + i * 10 + 8);
        EXPECT_EQ(p.Reserved, form.Old ? 0 : l * 1000 + i * 10 + 9);
      }
    }
    if (form.Old) {
      // A file with 51 layers must leave places 51 to 500 empty. For the older form with 501
      // layers the loop has nothing to check.
      for (int l = form.Layers; l <= kModelLayers; ++l) ASSERT_EQ(m->Layers[l].Count, 0) << l;
      for (int i = 101; i <= kLayerPoints; ++i) ASSERT_EQ(Pt(m->Layers[2], i).X, 0) << i;
    }
    if (form.Size == 5061219) {
      // No tail: the FD record is not touched by the model file.
      EXPECT_EQ(ModelParameters.DeltaX, -1);
    } else {
      EXPECT_EQ(ModelParameters.DeltaX, 0.25f);
      // The model header holds wave code 10 and the FD record 11, so mixing up the two would show.
      EXPECT_EQ(ModelParameters.WaveCode, 11);
      EXPECT_EQ(ModelParameters.OutputType, 5);
      EXPECT_EQ(ModelParameters.MaxFrequency, 99);
    }
    // The undo copy holds the model as reset before the load.
    ASSERT_TRUE(Modelling.ModelUndoCopy);
    EXPECT_EQ(Modelling.ModelUndoCopy->Layers[1].Count, 0);
  }
}

TEST(ModelFiles, CurrentFormRoundTripsByteForByte) {
  TempDir dir;
  auto m = NewModelRecord();
  m->XMin = 1, m->XMax = 99, m->ZMax = 40, m->WaveCode = 12, m->AltitudeReference = 5;
  // Takes 14 layers from 1 to 482. Their counts l % 250 + 1 run from 2 to 233 and so stay within
  // 1..250. Layer 0 is left empty because a load clears it, which would break the byte comparison.
  for (int l = 1; l <= kModelLayers; l += 37) {
    m->Layers[l].Count = static_cast<std::int16_t>(l % 250 + 1);
    m->Layers[l].CorrLengthY = static_cast<float>(l);
    for (int i = 1; i <= m->Layers[l].Count; ++i)
      for (int k = 0; k < 10; ++k) SetPointValue(Pt(m->Layers[l], i), k, static_cast<float>(l + i * 0.5 + k));
  }
  TFDParameterRecord fd;
  fd.Nx = 17, fd.SignalPeriod = 2.5f, fd.Excitation[1] = 1;
  const std::string file = dir.file("round.MOD");
  ASSERT_TRUE(SaveModelFile(file, *m, fd, false));
  const auto bytes = testsupport::ReadAllBytes(file);
  ASSERT_EQ(bytes.size(), 5061511u);
  // The file begins with the record exactly as it lies in memory; the FD record takes the
  // remaining 292 bytes.
  EXPECT_EQ(std::memcmp(bytes.data(), m.get(), sizeof(TModelRecord)), 0);
  // Cleared first, so that the match below can only come from the file.
  ModelParameters = TFDParameterRecord{};
  auto back = NewModelRecord();
  ASSERT_TRUE(LoadModelFile(file, true, *back, false));
  EXPECT_EQ(std::memcmp(back.get(), m.get(), sizeof(TModelRecord)), 0);
  EXPECT_EQ(std::memcmp(&ModelParameters, &fd, sizeof fd), 0);
  // Without the parameter flag the FD record stays.
  ModelParameters = TFDParameterRecord{};
  ASSERT_TRUE(LoadModelFile(file, false, *back, false));
  EXPECT_EQ(ModelParameters.Nx, 0);
}

TEST(ModelFiles, OldFormatKeepsLayersOfUpToAHundredPoints) {
  TempDir dir;
  auto m = NewModelRecord();
  m->XMax = 500, m->ZMax = 100, m->WaveCode = 10, m->YCoord = 3;
  // Index 0 is a filler, as layers count from 1. Layer 2 sits exactly at the limit of 100 points
  // and layer 4 beyond it.
  const int counts[] = {0, 2, 100, 7, 150};
  for (int l = 1; l <= 4; ++l) {
    m->Layers[l].Count = static_cast<std::int16_t>(counts[l]);
    // Only fields that survive the old form are set. A value in CorrLengthY or TransitionSize
    // would come back as 0 and fail the comparison of whole layers below.
    m->Layers[l].RandomType = 1;
    m->Layers[l].Variance[1] = 0.5f;
    for (int i = 1; i <= counts[l]; ++i) {
      TModelPointRecord& p = Pt(m->Layers[l], i);
      p.X = static_cast<float>(i), p.Z = static_cast<float>(l * 10), p.Par[0] = 1500, p.Grad[1] = 0.01f;
    }
  }
  const std::string file = dir.file("old.MOD");
  ASSERT_TRUE(SaveModelFile(file, *m, TFDParameterRecord{}, true));
  // 117 + 501 * 8102 + 292: the old form is written with its full 501 layers although only four
  // are used.
  EXPECT_EQ(testsupport::ReadAllBytes(file).size(), 4059511u);
  auto back = NewModelRecord();
  ASSERT_TRUE(LoadModelFile(file, true, *back, false));
  EXPECT_EQ(back->YCoord, 3);
  for (int l = 1; l <= 3; ++l) {
    SCOPED_TRACE(l);
    EXPECT_EQ(std::memcmp(&back->Layers[l], &m->Layers[l], sizeof(TModelLayerRecord)), 0);
  }
  // A longer layer keeps its first 100 points.
  ASSERT_EQ(back->Layers[4].Count, 100);
  EXPECT_EQ(Pt(back->Layers[4], 100).X, 100);
  EXPECT_EQ(Pt(back->Layers[4], 101).X, 0);
}

TEST(ModelFiles, ForeignAndDamagedFilesAreRefusedAndTheModelStays) {
  TempDir dir;
  const auto nan = std::numeric_limits<float>::quiet_NaN();
  struct TCase {
    const char* name;
    std::size_t size;
    std::function<void(TFileBytes&)> damage;
  };
  // The sizes fit their forms, so the refusal has to come from the content. The first case puts
  // 251 into the Count of layer 3, at 117 + 3 * 10102 + 100 = 30523, one more than a layer can
  // hold.
  const TCase cases[] = {
      {"count 251", 5061511, [](TFileBytes& f) { f.I16(117 + 3 * 10102 + 100, 251); }},
      {"negative count", 5061219, [](TFileBytes& f) { f.I16(117 + 10102 + 100, -1); }},
      {"older count 101", 413611, [](TFileBytes& f) { f.I16(117 + 8102 + 100, 101); }},
      {"NaN point", 5061511, [nan](TFileBytes& f) {
         // Count 2 puts the second point in use; the NaN then goes into its Z, 40 bytes past the
         // first point and 8 bytes into the second.
         f.I16(117 + 10102 + 100, 2);
         f.F32(117 + 10102 + 102 + 40 + 8, nan);
       }},
      {"infinite xmax", 5061511, [](TFileBytes& f) { f.F32(4, std::numeric_limits<float>::infinity()); }},
      {"NaN correlation length", 5061511, [nan](TFileBytes& f) { f.F32(117 + 10102 + 28, nan); }},
  };
  auto m = NewModelRecord();
  // A model unlike a fresh one, so that a reset or a partial load would show in the comparison.
  m->XMax = 42;
  m->Layers[1].Count = 1;
  Pt(m->Layers[1], 1).Z = 7;
  const auto before = std::vector<unsigned char>(reinterpret_cast<unsigned char*>(m.get()),
                                                 reinterpret_cast<unsigned char*>(m.get()) + sizeof(TModelRecord));
  // The detail stays empty when the size fits but the content is bad, and when the file is
  // missing. A size that fits no form adds the byte counts.
  const auto check = [&](const std::string& file, const std::string& detail = "") {
    Dialogs::Reset();
    ModelParameters = TFDParameterRecord{};
    EXPECT_FALSE(LoadModelFile(file, true, *m, true));
    EXPECT_EQ(Dialogs::LastText(), "error during assigning model datafile " + file + detail);
    EXPECT_EQ(std::memcmp(m.get(), before.data(), before.size()), 0);
    // The damaged files with an FD record hold 10 in this field, so 0 means the record was not
    // taken over before the refusal.
    EXPECT_EQ(ModelParameters.WaveCode, 0);
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.name);
    TFileBytes f(c.size);
    if (c.size % 2) f.I32(c.size - 292 + 4 * 29, 10);
    c.damage(f);
    const std::string file = dir.file("bad.MOD");
    testsupport::WriteAllBytes(file, f.Bytes());
    check(file);
  }
  // An ASCII model table chosen under "*.mod": its text is no model.
  std::string text;
  // The text stays under 10,000 bytes, far below the smallest form of 413,611, so its size alone
  // rules it out.
  for (int i = 0; i < 400; ++i) text += std::to_string(i * 2.5) + " " + std::to_string(10 + i % 7) + " 1500 0\r\n";
  testsupport::WriteText(dir.file("table.mod"), text);
  check(dir.file("table.mod"),
        " - the file is incomplete or of another kind (" + std::to_string(text.size()) + " of 5061511 bytes)");
  // Files cut short: in the model's layers, in its FD record, and an older
  // form cut by a byte. A whole model record without the FD record loads.
  for (const std::size_t size : {std::size_t{300000}, std::size_t{5061400}, std::size_t{413610}}) {
    SCOPED_TRACE(size);
    TFileBytes f(size);
    testsupport::WriteAllBytes(dir.file("cut.MOD"), f.Bytes());
    check(dir.file("cut.MOD"), " - the file is incomplete or of another kind (" + std::to_string(size) +
                                   " of 5061511 bytes)");
  }
  // A missing file.
  check(dir.file("missing.MOD"));
  testsupport::WriteAllBytes(dir.file("record.MOD"), TFileBytes(5061219).Bytes());
  EXPECT_TRUE(LoadModelFile(dir.file("record.MOD"), false, *m, false));
}

TEST(ModelFiles, AFailedWriteIsReportedAndTheOldFileStays) {
  TempDir dir;
  const std::string file = dir.file("keep.MOD");
  testsupport::WriteText(file, "old");
  auto m = NewModelRecord();
  // Returning true makes the operation fail. Only the rename is hit, so the save gets as far as
  // replacing the old file.
  platform::faults::SetFaultHook([](platform::faults::TFileOp op, const std::string&) {
    return op == platform::faults::TFileOp::Rename;
  });
  Dialogs::Reset();
  EXPECT_FALSE(SaveModelFile(file, *m, TFDParameterRecord{}, false));
  // The hook would otherwise stay set and fail renames in later tests. The check before it is an
  // EXPECT, which does not leave the test, so this line is reached.
  platform::faults::SetFaultHook({});
  EXPECT_EQ(Dialogs::LastText(), "error during writing model datafile " + file);
  const auto bytes = testsupport::ReadAllBytes(file);
  EXPECT_EQ(std::string(bytes.begin(), bytes.end()), "old");
}

TEST(ModelFiles, InterpolationHalfwayFollowsTheClosedForm) {
  auto a = NewModelRecord(), b = NewModelRecord(), r = NewModelRecord();
  a->YCoord = 0, b->YCoord = 10;
  // A: z = x / 10 from 0 to 100 in five points; B: z = 50 from 20 to 140.
  for (int i = 1; i <= 5; ++i) {
    Pt(a->Layers[1], i).X = static_cast<float>(25 * (i - 1));
    Pt(a->Layers[1], i).Z = static_cast<float>(2.5 * (i - 1));
    Pt(a->Layers[1], i).Par[0] = 1000;
  }
  a->Layers[1].Count = 5;
  Pt(b->Layers[1], 1).X = 20, Pt(b->Layers[1], 2).X = 140;
  Pt(b->Layers[1], 1).Z = Pt(b->Layers[1], 2).Z = 50;
  Pt(b->Layers[1], 1).Par[0] = Pt(b->Layers[1], 2).Par[0] = 3000;
  b->Layers[1].Count = 2;
  // Layer 2 is empty in B: interpolation stops there.
  a->Layers[2].Count = 1;
  // y = 5 lies midway between 0 and 10, so both models weigh one half.
  InterpolateModelAtY(*r, *a, *b, 5);
  EXPECT_EQ(r->YCoord, 5);
  const TModelLayerRecord& l = r->Layers[1];
  // The result has 250 points whatever the sources hold, here 5 and 2. Each source is sampled
  // evenly over its own x range and the pairs are averaged: x starts at (0 + 20) / 2 = 10 and ends
  // at (100 + 140) / 2 = 120.
  ASSERT_EQ(l.Count, 250);
  EXPECT_NEAR(Pt(l, 1).X, 10, 1e-4);
  EXPECT_NEAR(Pt(l, 250).X, 120, 1e-3);
  for (int j = 1; j <= 250; ++j) {
    // x of sample j in A, with 249 steps between 250 points. Z runs from (0 + 50) / 2 = 25 to (10
    // + 50) / 2 = 30.
    const double xa = (j - 1) * 100.0 / 249;
    ASSERT_NEAR(Pt(l, j).Z, (xa / 10 + 50) / 2, 2e-4) << j;
    ASSERT_NEAR(Pt(l, j).Par[0], 2000, 1e-3) << j;
  }
  // The count of A is kept: the layer is neither interpolated to 250 points nor emptied.
  EXPECT_EQ(r->Layers[2].Count, 1);
  ASSERT_TRUE(Modelling.ModelUndoCopy);
  // The undo copy equals the finished result, not what r held before the call.
  EXPECT_EQ(std::memcmp(Modelling.ModelUndoCopy.get(), r.get(), sizeof(TModelRecord)), 0);
  // Beyond either model: a copy of that model.
  InterpolateModelAtY(*r, *a, *b, -3);
  // The match covers the whole record, so YCoord is that of A, 0, and not the requested -3.
  EXPECT_EQ(std::memcmp(r.get(), a.get(), sizeof(TModelRecord)), 0);
  InterpolateModelAtY(*r, *a, *b, 12);
  EXPECT_EQ(std::memcmp(r.get(), b.get(), sizeof(TModelRecord)), 0);
}

TEST(ModelRecord, ResetClearsLayersAndKeepsRangeAndFlags) {
  auto m = NewModelRecord();
  m->XMax = 10, m->WaveCode = 11, m->Topography = 1, m->YCoord = 4, m->AltitudeReference = 9;
  m->Layers[3].Count = 2;
  m->Layers[3].RandomDensity = 5;
  // Earlier tests may have left a copy, and the first call below must find none.
  Modelling.ModelUndoCopy.reset();
  // The call also resets the model passed in: range, wave code and topography flag stay, while
  // YCoord, AltitudeReference and the layers go to 0.
  PushModelUndo(*m, false);
  EXPECT_EQ(m->XMax, 10);
  EXPECT_EQ(m->WaveCode, 11);
  EXPECT_EQ(m->Topography, 1);
  EXPECT_EQ(m->YCoord, 0);
  EXPECT_EQ(m->AltitudeReference, 0);
  EXPECT_EQ(m->Layers[3].Count, 0);
  EXPECT_EQ(m->Layers[3].RandomDensity, 0);
  // No undo copy existed: one is made even without the flag.
  ASSERT_TRUE(Modelling.ModelUndoCopy);
  EXPECT_EQ(Modelling.ModelUndoCopy->WaveCode, 11);
  m->WaveCode = 12;
  PushModelUndo(*m, false);
  // With a copy present and the flag false the old copy stays, still with 11; only the call with
  // true replaces it.
  EXPECT_EQ(Modelling.ModelUndoCopy->WaveCode, 11);
  PushModelUndo(*m, true);
  EXPECT_EQ(Modelling.ModelUndoCopy->WaveCode, 12);
}

} // namespace
