// The adaptation list and its files: binary blocks built here field by field
// (not by the writer) and read back, the ASCII forms, the save names and
// the refusals.
#include "interpretation/AdaptationFiles.h"

#include "model/DisplayWindows.h"
#include "model/HeaderGlobals.h"
#include "model/Settings.h"
#include "platform/Dialogs.h"
#include "platform/DiskSpace.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>

namespace {

using testsupport::ReadAllBytes;
using testsupport::TempDir;
using testsupport::WriteAllBytes;

// Copies exactly four bytes whatever T is, so v must be a four-byte type; hence the f suffixes and
// std::int32_t at the callers. b must already reach to at + 4.
template <class T> void Put(std::vector<unsigned char>& b, std::size_t at, T v) {
  std::memcpy(b.data() + at, &v, 4);
}
template <class T> T Get(const std::vector<unsigned char>& b, std::size_t at) {
  T v{};
  std::memcpy(&v, b.data() + at, 4);
  return v;
}

// A file of `items` slots whose first `used` items are diffractions with
// velocity 0.1 + k and x = k.
std::vector<unsigned char> Block(std::size_t items, std::size_t used, float xWeight = 3) {
  // A header of 40 bytes and 56 bytes an item: 500 slots make 28040 bytes, 100 slots 5640. Slots
  // from `used` on stay all zero, and velocity 0 with kind 0 is what the reader takes for a free
  // slot.
  std::vector<unsigned char> b(40 + items * 56, 0);
  Put(b, 0, xWeight);
  Put(b, 4, 1.0f);
  for (std::size_t k = 0; k < used; ++k) {
    // The kind at + 0 stays zero, which is the diffraction, so the 0.1 in the velocity is what
    // keeps item 0 from looking unused.
    const std::size_t at = 40 + k * 56;
    Put(b, at + 4, std::int32_t{1});
    Put(b, at + 8, std::int32_t{50});
    Put(b, at + 28, 0.1f + static_cast<float>(k));
    Put(b, at + 32, static_cast<float>(k));
  }
  return b;
}

TAdaptationItemRecord Item(float velocity, float x, std::int32_t kind = 0) {
  TAdaptationItemRecord item;
  ResetAdaptationItem(item);
  item.ItemType = kind;
  item.Velocity = velocity;
  item.X = x;
  return item;
}

class AdaptationFiles : public ::testing::Test {
protected:
  // The list, the dialog log, the settings and the header are globals; what an earlier test left
  // there would reach the next one.
  void SetUp() override {
    ResetAdaptationItems();
    platform::Dialogs::Reset();
    Settings = TSettings{};
    Header = THeaderGlobals{};
  }
  // The free-space override and the window scales are set by single tests and would outlive them.
  void TearDown() override {
    ResetAdaptationItems();
    platform::ClearFreeSpaceOverride();
    DisplayWindows = TDisplayWindows{};
  }
  auto& Items() { return VelocityFunctions.AdaptationItems; }
  TempDir dir;
};

TEST_F(AdaptationFiles, BinarySaveWritesTheWholeBlockFieldByField) {
  TAdaptationItemRecord a = Item(0.12f, 4.5f, kReflectionItem);
  a.WindowNumber = 2;
  a.Field8 = 20;
  a.T = 33;
  a.X2 = 1.5f;
  a.T2 = 2.5f;
  a.Mode1 = 0.25f;
  a.Mode2 = 60;
  Items() = {a, Item(0.2f, 7)};
  bool failed = true;
  const std::string name = dir.file("A.HYP");
  SaveAdaptationFile(failed, name, 1, TAdaptationColumns::Standard, 2.5f);
  ASSERT_FALSE(failed);
  const auto b = ReadAllBytes(name);
  ASSERT_EQ(b.size(), 28040u);
  EXPECT_FLOAT_EQ(Get<float>(b, 0), 2.5f);
  EXPECT_FLOAT_EQ(Get<float>(b, 4), 1.0f);
  // Offsets count from the start of an item; the loop adds the 40 bytes of the header. The
  // integers below are checked at absolute positions.
  const std::pair<std::size_t, float> fields[] = {{28, 0.12f}, {32, 4.5f},  {36, 33}, {40, 1.5f},
                                                  {44, 2.5f},  {48, 0.25f}, {52, 60}};
  for (const auto& [offset, value] : fields)
    EXPECT_FLOAT_EQ(Get<float>(b, 40 + offset), value) << offset;
  EXPECT_EQ(Get<std::int32_t>(b, 40), kReflectionItem);
  EXPECT_EQ(Get<std::int32_t>(b, 44), 2);
  EXPECT_EQ(Get<std::int32_t>(b, 48), 20);
  // Slots past the list are reset items: window 1, width 50, angle 90.
  const std::size_t third = 40 + 2 * 56;
  EXPECT_EQ(Get<std::int32_t>(b, third + 4), 1);
  EXPECT_EQ(Get<std::int32_t>(b, third + 8), 50);
  EXPECT_FLOAT_EQ(Get<float>(b, third + 52), 90);
  EXPECT_FLOAT_EQ(Get<float>(b, third + 28), 0);

  // Read back into an empty list: the same two items and the x weight.
  ResetAdaptationItems();
  float xWeight = 0;
  ReadAdaptationFile(name, failed, xWeight, true);
  ASSERT_EQ(Items().size(), 2u);
  // Compares raw bytes, so fields that no assertion above names must survive the round trip too.
  EXPECT_EQ(std::memcmp(&Items()[0], &a, sizeof a), 0);
  EXPECT_FLOAT_EQ(xWeight, 2.5f);
}

TEST_F(AdaptationFiles, ReadingAppendsOnlyTheLeadingItemsInUseWhileThereIsRoom) {
  const std::string full = dir.file("FULL.HYP");
  WriteAllBytes(full, Block(500, 5));
  // 498 items leave room for two of the five in the file. The other three are dropped without an
  // error, and x values 0 and 1 show that the first two were taken.
  for (int k = 0; k < 498; ++k)
    Items().push_back(Item(1, 100));
  bool failed = true;
  float xWeight = 0;
  ReadAdaptationFile(full, failed, xWeight, false);
  EXPECT_FALSE(failed);
  ASSERT_EQ(Items().size(), 500u);
  EXPECT_FLOAT_EQ(Items()[498].X, 0);
  EXPECT_FLOAT_EQ(Items()[499].X, 1);

  // First item unused (velocity 0, kind 0): nothing, though later ones are.
  auto gap = Block(500, 5);
  // The kind is zero already, so clearing the velocity makes slot 0 look free and reading ends
  // there. An empty result is still no failure.
  Put(gap, 40 + 28, 0.0f);
  WriteAllBytes(full, gap);
  ResetAdaptationItems();
  ReadAdaptationFile(full, failed, xWeight, true);
  EXPECT_FALSE(failed);
  EXPECT_TRUE(Items().empty());

  // The old form of 100 slots, all in use.
  const std::string old = dir.file("OLD.HYP");
  // 5640 bytes, the other size that is accepted. With no free slot in the block, reading has to
  // end at its last slot.
  WriteAllBytes(old, Block(100, 100, 4));
  ReadAdaptationFile(old, failed, xWeight, true);
  EXPECT_EQ(Items().size(), 100u);
  EXPECT_FLOAT_EQ(xWeight, 4);
}

TEST_F(AdaptationFiles, ForeignAndMissingFilesAreRefusedAndTheListStays) {
  Items() = {Item(1, 2)};
  const std::string odd = dir.file("ODD.HYP");
  WriteAllBytes(odd, std::vector<unsigned char>(1000, 0));
  bool failed = false;
  float xWeight = 0;
  ReadAdaptationFile(odd, failed, xWeight, false);
  EXPECT_TRUE(failed);
  EXPECT_EQ(platform::Dialogs::LastText(), "filesize not correct of file " + odd);
  EXPECT_EQ(Items().size(), 1u);
  const std::string missing = dir.file("NONE.HYP");
  ReadAdaptationFile(missing, failed, xWeight, false);
  EXPECT_TRUE(failed);
  EXPECT_EQ(platform::Dialogs::LastText(), "error during assignment of file " + missing);
  ReadAdaptationAsciiFile(missing, failed, xWeight, 50, false);
  EXPECT_TRUE(failed);
  EXPECT_EQ(Items().size(), 1u);
}

TEST_F(AdaptationFiles, AFullDiskIsReportedAndNothingIsWritten) {
  Items() = {Item(1, 2)};
  Settings.CheckDiskSpace = true;
  // Exactly the size of the block: free space equal to the file size is already too little.
  platform::SetFreeSpaceOverride(28040);
  bool failed = false;
  const std::string name = dir.file("FULL.HYP");
  SaveAdaptationFile(failed, name, 1, TAdaptationColumns::Standard, 1);
  EXPECT_TRUE(failed);
  EXPECT_EQ(platform::Dialogs::LastText(), "not enough space on disk");
  EXPECT_FALSE(std::filesystem::exists(name));
}

TEST_F(AdaptationFiles, AsciiFormsWriteTheModesColumnsAndReadTraceTimeVelocity) {
  TAdaptationItemRecord a = Item(0.5f, 10);
  a.T = 20;
  a.X2 = 3;
  a.T2 = -4;
  a.Mode1 = 5;
  a.Mode2 = 6;
  Items() = {a};
  bool failed = true;
  const std::string name = dir.file("A.ASC");
  // Filter 2 selects the text form. The intercept columns are T2, velocity, X2, Mode1 and Mode2;
  // each field has its own value so that a swapped column shows. A minus sign takes the place of
  // the leading blank.
  SaveAdaptationFile(failed, name, 2, TAdaptationColumns::Intercept, 1);
  ASSERT_FALSE(failed);
  const auto bytes = ReadAllBytes(name);
  const std::string text(bytes.begin(), bytes.end());
  EXPECT_EQ(text, "-4.00000000000000E+0000 5.00000000000000E-0001 3.00000000000000E+0000"
                  " 5.00000000000000E+0000 6.00000000000000E+0000\r\n");
  // The expected text holds only the new line, so a second save under the same name replaces the
  // file. The standard columns are x, velocity and time.
  SaveAdaptationFile(failed, name, 2, TAdaptationColumns::Standard, 1);
  const auto standard = ReadAllBytes(name);
  EXPECT_EQ(std::string(standard.begin(), standard.end()),
            " 1.00000000000000E+0001 5.00000000000000E-0001 2.00000000000000E+0001\r\n");

  Header.TraceIncrement = 0.5f;
  // The reader wants a label, trace, time and velocity, not the column order written above. The
  // line with x for a time and the one with too few columns are passed over, and reading goes on.
  testsupport::WriteText(name, "a 3 12.5 0.1\nb 4 x 0.1\nshort 1 2\nc 5.6 7 0.2\n");
  ResetAdaptationItems();
  float xWeight = 2;
  ReadAdaptationAsciiFile(name, failed, xWeight, 30, true);
  ASSERT_EQ(Items().size(), 2u);
  EXPECT_FLOAT_EQ(Items()[0].X, 1.0f);
  EXPECT_FLOAT_EQ(Items()[0].T, 12.5f);
  EXPECT_FLOAT_EQ(Items()[0].Velocity, 0.1f);
  EXPECT_EQ(Items()[0].Field8, 30);
  // Trace 5.6 is rounded to 6 before the conversion, (6 - 1) * 0.5 = 2.5; trace 3 above gives (3 -
  // 1) * 0.5 = 1.
  EXPECT_FLOAT_EQ(Items()[1].X, 2.5f);
  EXPECT_FLOAT_EQ(xWeight, 2);
}

TEST_F(AdaptationFiles, SaveNamesKeepHypAndReplaceOtherExtensions) {
  // Filter 1 stands for HYP and 2 for ASC, but a HYP extension in upper, lower or mixed case stays
  // even under filter 2. The dot in /p.d belongs to the folder and starts no extension.
  const struct {
    const char* chosen;
    int filter;
    const char* written;
  } cases[] = {{"/p/a.txt", 2, "/p/a.ASC"},
               {"/p/a.txt", 1, "/p/a.HYP"},
               {"/p/a.hyp", 2, "/p/a.hyp"},
               {"/p/a.HyP", 1, "/p/a.HyP"},
               {"/p.d/a", 2, "/p.d/a.ASC"}};
  for (const auto& c : cases)
    EXPECT_EQ(AdaptationSaveName(c.chosen, c.filter), c.written) << c.chosen;
}

TEST_F(AdaptationFiles, EditsAddUpToFiveHundredAndRemoveOrChangeTheNearest) {
  DisplayWindows.WindowXPerPixel[1] = 0.1f;
  DisplayWindows.WindowYPerPixel[1] = 1;
  TAdaptationEdit e;
  e.Action = TAdaptationEditAction::Add;
  e.Velocity = 0.1f;
  // One more than the list takes: the add with x = 500 has no effect.
  for (int k = 0; k < 501; ++k) {
    e.X = static_cast<float>(k);
    EditAdaptationItem(e);
  }
  ASSERT_EQ(Items().size(), 500u);
  EXPECT_FLOAT_EQ(Items().back().X, 499);
  e.Action = TAdaptationEditAction::Remove;
  // Nearest to 2.2 is the item at 2. Once it is gone the one at 3 moves to index 2, where the
  // change at 3.1 then finds it.
  e.X = 2.2f;
  EditAdaptationItem(e);
  ASSERT_EQ(Items().size(), 499u);
  EXPECT_FLOAT_EQ(Items()[2].X, 3);
  e.Action = TAdaptationEditAction::Change;
  e.X = 3.1f;
  e.Velocity = 0.3f;
  e.Kind = kLineItem;
  EditAdaptationItem(e);
  EXPECT_EQ(Items()[2].ItemType, kLineItem);
  EXPECT_FLOAT_EQ(Items()[2].Velocity, 0.3f);
  ResetAdaptationItems();
  // The action is still Change: with no item to change, none is added.
  EditAdaptationItem(e);
  EXPECT_TRUE(Items().empty());
}

TEST_F(AdaptationFiles, InterceptLayersBecomeVelocityNodes) {
  TVelocityNodes depths{}, velocities{};
  std::int32_t count = 0;
  TAdaptationItemRecord one = Item(0.3f, 0, kInterceptItem);
  one.T2 = 2;
  // Nodes are stored from index 1, and count is one less than their number: one layer gives count
  // 1 and two nodes, its top at 0 and its bottom at 2.
  InterceptVelocityNodes({one}, depths, velocities, count);
  EXPECT_EQ(count, 1);
  EXPECT_FLOAT_EQ(depths[1], 0);
  EXPECT_FLOAT_EQ(depths[2], 2);
  EXPECT_FLOAT_EQ(velocities[1], 0.3f);
  EXPECT_FLOAT_EQ(velocities[2], 0.3f);
  TAdaptationItemRecord two = Item(0.5f, 0, kInterceptItem), three = Item(0.8f, 0, kInterceptItem);
  two.T2 = 5;
  three.T2 = 0;
  // An inner boundary is two nodes at one depth, so the velocity jumps there: 0.3 to 0.5 at depth
  // 2, 0.5 to 0.8 at 5. The last layer has T2 = 0 and ends one unit below the boundary above it, 5
  // + 1 = 6.
  InterceptVelocityNodes({one, two, three}, depths, velocities, count);
  EXPECT_EQ(count, 5);
  const float expectDepth[] = {0, 2, 2, 5, 5, 6};
  const float expectVelocity[] = {0.3f, 0.3f, 0.5f, 0.5f, 0.8f, 0.8f};
  for (int k = 0; k < 6; ++k) {
    EXPECT_FLOAT_EQ(depths[static_cast<std::size_t>(k + 1)], expectDepth[k]) << k;
    EXPECT_FLOAT_EQ(velocities[static_cast<std::size_t>(k + 1)], expectVelocity[k]) << k;
  }
}

} // namespace
