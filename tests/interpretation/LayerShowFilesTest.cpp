// Layer-show, code and colour files: the fixtures in data/ are written by
// data/make_layershow_fixtures.py from the stored byte layouts.
#include "interpretation/LayerShowFiles.h"

#include "base/ShortString.h"
#include "model/HeaderGlobals.h"
#include "model/LayerCodeTable.h"
#include "platform/Dialogs.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace {

std::string Fixture(const std::string& name) {
  return std::string(KORVEX_SOURCE_DIR) + "/tests/interpretation/data/" + name;
}

// The tests read the fixtures in place, or copy them into the temporary folder where a file is
// needed beside another one.
class LayerShowFiles : public ::testing::Test {
protected:
  void SetUp() override {
    platform::Dialogs::Reset();
    LayerShows = TLayerShowGlobals{};
    InitCodeColorTable();
  }
  // Copies under the same name, so a .LAY and its .COD stay a pair, and returns the path of the
  // copy.
  std::string Copy(const std::string& name) {
    std::filesystem::copy_file(Fixture(name), dir.file(name));
    return dir.file(name);
  }
  testsupport::TempDir dir;
};

TEST_F(LayerShowFiles, RecordFormFollowsTheHeaderFlag) {
  TLayerShowReader current, old;
  ASSERT_TRUE(current.Open(Fixture("ls_current.LAY")));
  // 8 bytes for position and spare plus 100 items of 28 bytes give 2808. The old form below has
  // ten items of 16 bytes, 8 + 160 = 168.
  EXPECT_EQ(current.RecordBytes(), 2808);
  EXPECT_EQ(current.RecordCount(), 3);
  EXPECT_FLOAT_EQ(current.Header().Start, 10.0f);
  TLayerShowRecord r{};
  ASSERT_TRUE(current.Read(2, r));
  EXPECT_FLOAT_EQ(r.Position, 1.0f);
  EXPECT_FLOAT_EQ(r.Items[99].Time, 90.0f);
  // Records are counted from 0, so with three of them index 3 is the first one past the end.
  EXPECT_FALSE(current.Read(3, r));

  ASSERT_TRUE(old.Open(Fixture("ls_old.LAY")));
  EXPECT_EQ(old.RecordBytes(), 168);
  EXPECT_EQ(old.RecordCount(), 2);
  // The same record variable was filled from the current file before, with 90 in its last item.
  // The loop below shows that reading an old record clears layers 11 to 100 and does not leave
  // earlier values there.
  ASSERT_TRUE(old.Read(1, r));
  EXPECT_FLOAT_EQ(r.Items[9].Time, 50.0f);
  EXPECT_FLOAT_EQ(r.Items[9].Depth, 5.0f);
  for (int n = 11; n <= 100; ++n)
    EXPECT_EQ(r.Items[n - 1].Time, 0.0f) << n;
  EXPECT_FALSE(TLayerShowReader().Open(dir.file("missing.LAY")));
}

TEST_F(LayerShowFiles, CodeFileFormIsChosenBySizeAlone) {
  TLayerCodeTableFile t{};
  bool oldForm = false;
  // The optional third argument reports which form was found; the table itself is delivered in the
  // current layout either way.
  ASSERT_TRUE(ReadLayerCodeFile(Fixture("ls_old.COD"), t, &oldForm));
  EXPECT_TRUE(oldForm);
  EXPECT_EQ(LoadShortString(t.At(1, 2).Text, 40), "old");
  // An empty range has its start far above its end, so no position can lie in it and a lookup
  // passes over it without a separate flag.
  EXPECT_FLOAT_EQ(t.At(1, 50).From, 1.0e10f); // beyond the old table: empty
  EXPECT_FLOAT_EQ(t.At(1, 50).To, -1.0e10f);

  ASSERT_TRUE(ReadLayerCodeFile(Fixture("ls_code4999.COD"), t, &oldForm));
  EXPECT_FALSE(oldForm);
  ASSERT_TRUE(ReadLayerCodeFile(Fixture("ls_current.COD"), t, &oldForm));
  EXPECT_FALSE(oldForm);
  EXPECT_EQ(LayerCodeFileName("a/LINE.LAY"), "a/LINE.COD");
}

TEST_F(LayerShowFiles, CodeTextMatchesInclusiveRangesLowestVariantFirst) {
  TLayerCodeTableFile t{};
  ASSERT_TRUE(ReadLayerCodeFile(Fixture("ls_current.COD"), t));
  struct Case {
    float position;
    // 10.5 still belongs to "top" because range ends are inclusive and the lower variant is tried
    // first. 11.5 lies outside the ranges, so the text passed in survives.
    const char* text;
  } cases[] = {{10.0f, "top"}, {10.5f, "top"}, {10.75f, "second"}, {11.0f, "second"}, {11.5f, "kept"}};
  for (const Case& c : cases) {
    std::string text = "kept";
    LayerCodeTextAt(1, text, t, c.position);
    EXPECT_EQ(text, c.text) << c.position;
  }
}

TEST_F(LayerShowFiles, ConversionsKeepTheOldLayersOnly) {
  TLayerShowRecordOld old{};
  old.Position = 3;
  old.Spare = 7;
  // Index 9 is layer 10, the last one an old record can hold.
  old.Items[9] = {1, 2, 3, 4};
  TLayerShowRecord r{};
  r.Items[50].Time = 9; // must be cleared
  ConvertLayerShowRecordOld(old, r);
  EXPECT_EQ(r.Spare, 7);
  EXPECT_FLOAT_EQ(r.Items[9].Amplitude, 4);
  EXPECT_EQ(r.Items[50].Time, 0);
  // The layer is given by number, counted from 1, so 10 clears Items[9] and 11 is already outside.
  ClearLayerShowPoint(old, 10);
  EXPECT_EQ(old.Items[9].Time, 0);
  ClearLayerShowPoint(old, 11); // beyond the old items: nothing

  TLayerCodeTableFile t{};
  ClearLayerCodeTable(t);
  // Variant 10 of layer 10 is the far corner of the old table and must survive the round trip;
  // layer 11 has no place there and is lost.
  StoreShortString(t.At(10, 10).Text, 40, "deep");
  StoreShortString(t.At(1, 11).Text, 40, "new only");
  TLayerCodeTableOld o{};
  ConvertLayerCodesToOld(t, o);
  TLayerCodeTableFile back{};
  ConvertLayerCodesOld(o, back);
  EXPECT_EQ(LoadShortString(back.At(10, 10).Text, 40), "deep");
  // The first byte of a short string is its length, so 0 means an empty text.
  EXPECT_EQ(back.At(1, 11).Text[0], 0);
}

TEST_F(LayerShowFiles, ExtentCoversPositionsAndEveryDepthIncludingEmptyItems) {
  float minP, maxP, minV, maxV;
  GetLayerShowFileExtent(Fixture("ls_current.LAY"), minP, maxP, minV, maxV);
  EXPECT_FLOAT_EQ(minP, 10.0f);
  EXPECT_FLOAT_EQ(maxP, 11.0f);
  EXPECT_FLOAT_EQ(minV, -4.0f);
  // The upper end is the largest depth plus a tenth of the span: 9 - (-4) = 13, so 9 + 1.3 = 10.3.
  // The lower end gets no such margin.
  EXPECT_FLOAT_EQ(maxV, 9.0f + 0.1f * 13.0f);
  EXPECT_EQ(Header.DistanceDimension, "METER");

  // A file that cannot be opened gives a zero upper value and is reported through IOStatus.
  GetLayerShowFileExtent(dir.file("none.LAY"), minP, maxP, minV, maxV);
  EXPECT_EQ(maxV, 0);
  EXPECT_NE(LayerShows.IOStatus, 0);
}

TEST_F(LayerShowFiles, XFlipRoundTripKeepsRecordsAscendingAndTheCodeForm) {
  for (const char* base : {"ls_current", "ls_old"}) {
    const std::string in = Copy(std::string(base) + ".LAY");
    Copy(std::string(base) + ".COD");
    TLayerShowReader original;
    ASSERT_TRUE(original.Open(in));
    TLayerShowRecord last{};
    ASSERT_TRUE(original.Read(original.RecordCount() - 1, last));
    // Record positions are relative to the start in the header, so the last one is the mirror
    // value that brings the flipped line back to 0.
    const float x = last.Position;
    // Preset to true, so the check below passes only if the rewrite clears it.
    bool error = true;
    const std::string flipped = dir.file(std::string(base) + "_f.LAY");
    RewriteLayerShowFile(in, flipped, error, x);
    ASSERT_FALSE(error) << base;
    // The form of a code file is recognised by its size, so equal sizes show that an old table is
    // written back as an old one.
    EXPECT_EQ(std::filesystem::file_size(LayerCodeFileName(flipped)),
              std::filesystem::file_size(LayerCodeFileName(in)));
    TLayerShowReader f;
    ASSERT_TRUE(f.Open(flipped));
    EXPECT_EQ(f.RecordBytes(), original.RecordBytes());
    TLayerShowRecord r{};
    ASSERT_TRUE(f.Read(0, r));
    EXPECT_FLOAT_EQ(r.Position, 0.0f) << base;
    // The order of the records is reversed along with the positions: the former last record, with
    // its picks, is now the first.
    EXPECT_EQ(r.Items[0].Time, last.Items[0].Time);
    for (std::int64_t k = 1; k < f.RecordCount(); ++k) {
      TLayerShowRecord a{}, b{};
      ASSERT_TRUE(f.Read(k - 1, a) && f.Read(k, b));
      EXPECT_LT(a.Position, b.Position);
    }
    // Back again: the original bytes.
    const std::string back = dir.file(std::string(base) + "_b.LAY");
    // Mirroring twice at the same value is the identity, x - (x - p) = p, so both conversions
    // together must reproduce the input byte for byte.
    RewriteLayerShowFile(flipped, back, error, x);
    ASSERT_FALSE(error);
    EXPECT_EQ(testsupport::ReadAllBytes(back), testsupport::ReadAllBytes(in)) << base;
  }
  TLayerCodeTableFile t{};
  ASSERT_TRUE(ReadLayerCodeFile(dir.file("ls_current_f.COD"), t));
  // Start 10, mirror at 1: 10..10.5 becomes 10.5..11.
  EXPECT_FLOAT_EQ(t.At(1, 1).From, 10.5f);
  // Relative to the start the range is 0 to 0.5. Mirrored at 1 it becomes 0.5 to 1, with its two
  // ends exchanged so that From stays below To.
  EXPECT_FLOAT_EQ(t.At(1, 1).To, 11.0f);
}

TEST_F(LayerShowFiles, XFlipFailuresAreShownAndWriteNothing) {
  bool error = false;
  RewriteLayerShowFile(dir.file("none.LAY"), dir.file("out.LAY"), error, 1);
  EXPECT_TRUE(error);
  EXPECT_EQ(platform::Dialogs::LastText(), "error during opening layershow-file " + dir.file("none.LAY"));
  EXPECT_FALSE(std::filesystem::exists(dir.file("out.LAY")));

  // The layer show alone is readable, but the flip also has to mirror the code ranges and
  // therefore refuses to run without the code file.
  const std::string in = Copy("ls_current.LAY"); // no code file beside it
  RewriteLayerShowFile(in, dir.file("out.LAY"), error, 1);
  EXPECT_TRUE(error);
  EXPECT_EQ(platform::Dialogs::LastText(), "error during opening CODE-file " + dir.file("ls_current.COD"));
}

TEST_F(LayerShowFiles, ColourFilesOfBothSizesAndTheRefusal) {
  // A value the fixtures are not expected to set, so that a table left alone can be told from one
  // that was loaded.
  LayerCodeTable.LayerShowDash.fill(7);
  ReadLayerColorFile(Fixture("col500.lco"));
  EXPECT_EQ(LayerCodeTable.LayerShowColors[0], 0x20001u);
  EXPECT_EQ(LayerCodeTable.LayerShowThickness[99], 1);
  EXPECT_EQ(LayerCodeTable.LayerShowDash[42], 7); // the old form has no dash flags

  ReadLayerColorFile(Fixture("col600.lco"));
  EXPECT_EQ(LayerCodeTable.LayerShowColors[99], 0x10064u);
  EXPECT_EQ(LayerCodeTable.LayerShowThickness[0], 1);
  EXPECT_EQ(LayerCodeTable.LayerShowDash[42], 1);

  // The wrong size has to be noticed before anything is stored, so the colours of the last good
  // file stay in force.
  const auto before = LayerCodeTable.LayerShowColors;
  ReadLayerColorFile(Fixture("col601.lco"));
  EXPECT_EQ(platform::Dialogs::LastText(), "wrong fileformat");
  EXPECT_EQ(LayerCodeTable.LayerShowColors, before);
  ReadLayerColorFile(dir.file("none.lco"));
  EXPECT_EQ(platform::Dialogs::LastText(), "error during reading file");

  // The two failed reads changed nothing, so the table still holds the larger fixture and saving
  // it must give the same bytes.
  SaveLayerColorFile(dir.file("saved.lco"));
  EXPECT_EQ(testsupport::ReadAllBytes(dir.file("saved.lco")),
            testsupport::ReadAllBytes(Fixture("col600.lco")));
}

} // namespace
