/*
 * Covers the path of a processing step between the editable fields in the global StepGlobals, the
 * packed 61-byte record and a flow file of 40 records, 40 * 61 = 2440 bytes.
 * CopyCurrentStepToRecord packs the fields and CopyStepRecordToCurrentStep unpacks them, while the
 * flow functions save and load all records at once. The tests pin the byte offsets, what is lost
 * when values are narrowed, and that a failed load reports an error and keeps the caller's flow.
 */
#include "model/StepGlobals.h"
#include "platform/Dialogs.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <cstring>

using platform::Dialogs;
using testsupport::TempDir;

namespace {

// StepGlobals and the list of shown dialogs outlive a test, so both are cleared before each one.
class StepGlobalsTest : public ::testing::Test {
protected:
  void SetUp() override {
    StepGlobals = TStepGlobals{};
    Dialogs::Reset();
  }
};

// Builds a record with distinct values in the first and last filter slot and only those two marked
// as shown, so that swapped slots are noticed. Option 9 gets 77 because the copy routines treat it
// differently from the others.
TProcessingStepRecord MakeStep(const std::string& name, std::int16_t firstOption) {
  TProcessingStepRecord r{};
  SetStepRecordName(r, name);
  r.Options[0] = firstOption;
  r.Options[8] = 77;
  r.DialogCode = 10;
  r.FilterValues[0] = 1.5f;
  r.FilterValues[3] = -2.25f;
  r.FilterValueShown[0] = 1;
  r.FilterValueShown[3] = 1;
  return r;
}

// A flow whose every byte differs from what a load should leave.
TProcessingFlow MakeFlowOfGarbage() {
  TProcessingFlow f;
  // With nonzero garbage everywhere, even the zero bytes of an empty flow must come from the file
  // to compare equal.
  std::memset(f.data(), 0xAB, sizeof f);
  return f;
}

} // namespace

TEST_F(StepGlobalsTest, StepRecordFieldsSitAtTheirStoredOffsets) {
  TProcessingStepRecord r{};
  SetStepRecordName(r, "fk filter");
  r.Options[0] = -2;
  r.Options[8] = 0x1234;
  r.DialogCode = 10;
  r.FilterValues[0] = 1.0f;
  r.FilterValues[3] = -3.5f;
  r.FilterValueShown[3] = 1;

  // The layout leaves no padding: 21 bytes of name with its length byte, 9 * 2 of options, 2 of
  // dialog code, 4 * 4 of filter values and 4 flags make 61.
  unsigned char b[61];
  std::memcpy(b, &r, sizeof b);
  EXPECT_EQ(b[0], 9);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(b + 1), 9), "fk filter");
  EXPECT_EQ(b[21], 0xFE); // option 1 = -2, little-endian
  EXPECT_EQ(b[22], 0xFF);
  EXPECT_EQ(b[37], 0x34); // option 9
  EXPECT_EQ(b[38], 0x12);
  EXPECT_EQ(b[39], 10); // dialog code
  EXPECT_EQ(b[40], 0);
  // The filter values start at the odd offset 41, so they are read out of the bytes; the fourth
  // lies at 41 + 3 * 4 = 53.
  EXPECT_EQ(GetField<float>(b, 41), 1.0f);
  EXPECT_EQ(GetField<float>(b, 53), -3.5f);
  EXPECT_EQ(b[57], 0);
  EXPECT_EQ(b[60], 1);
  EXPECT_EQ(sizeof(TProcessingFlow), 2440u);
}

TEST_F(StepGlobalsTest, RecordToCurrentStepAndBackKeepsEveryFieldButOption9) {
  TProcessingStepRecord source = MakeStep("bandpassbutterworth", -123);
  CopyStepRecordToCurrentStep(source);
  EXPECT_EQ(StepGlobals.StepName, "bandpassbutterworth");
  EXPECT_EQ(StepGlobals.StepOption1, -123);
  EXPECT_EQ(StepGlobals.StepDialogCode, 10);
  EXPECT_EQ(StepGlobals.StepFilterValue1, 1.5f);
  EXPECT_EQ(StepGlobals.StepFilterValue4, -2.25f);
  EXPECT_TRUE(StepGlobals.StepFilterValueShown[0]);
  EXPECT_FALSE(StepGlobals.StepFilterValueShown[1]);

  TProcessingStepRecord target{};
  target.Options[8] = 5; // not written by the copy
  CopyCurrentStepToRecord(target);
  EXPECT_EQ(StepRecordName(target), "bandpassbutterworth");
  // The unary plus hands over a copy. The fields sit at odd offsets, and the test macros would
  // otherwise bind a reference to them.
  EXPECT_EQ(+target.Options[0], -123);
  EXPECT_EQ(+target.Options[8], 5);
  EXPECT_EQ(+target.DialogCode, 10);
  EXPECT_EQ(std::memcmp(target.FilterValues, source.FilterValues, sizeof target.FilterValues), 0);
  EXPECT_EQ(std::memcmp(target.FilterValueShown, source.FilterValueShown, 4), 0);
}

TEST_F(StepGlobalsTest, StoringCutsNamesAndOptionsToTheirStoredWidth) {
  StepGlobals.StepName = "a step name longer than twenty";
  StepGlobals.StepOption1 = 40000;
  StepGlobals.StepOption8 = -40000;
  StepGlobals.StepDialogCode = 65546; // low 16 bits: 10
  TProcessingStepRecord r{};
  CopyCurrentStepToRecord(r);
  // The length byte holds the cut length, 20, and not that of the longer source name.
  EXPECT_EQ(r.Name[0], 20);
  EXPECT_EQ(StepRecordName(r), "a step name longer t");
  EXPECT_EQ(+r.DialogCode, 10);

  CopyStepRecordToCurrentStep(r);
  // Only the low 16 bits are stored and read back as signed: 40000 - 65536 = -25536, and -40000 +
  // 65536 = 25536.
  EXPECT_EQ(StepGlobals.StepOption1, -25536);
  EXPECT_EQ(StepGlobals.StepOption8, 25536);
  EXPECT_EQ(StepGlobals.StepName, "a step name longer t");
}

TEST_F(StepGlobalsTest, MoveStartTimeWithoutOption1StoresNoFirstShownFlag) {
  struct Case {
    const char* name;
    std::int32_t option1;
    std::uint8_t storedFlag;
  };
  // Only the name "move starttime" together with option 1 = 0 suppresses the first flag. The other
  // two cases change one condition each, and the flag is stored as given.
  for (const Case& c : {Case{"move starttime", 0, 0}, Case{"move starttime", 1, 1}, Case{"time cut", 0, 1}}) {
    StepGlobals = TStepGlobals{};
    StepGlobals.StepName = c.name;
    StepGlobals.StepOption1 = c.option1;
    StepGlobals.StepFilterValueShown = {true, true, false, false};
    TProcessingStepRecord r{};
    CopyCurrentStepToRecord(r);
    EXPECT_EQ(+r.FilterValueShown[0], c.storedFlag) << c.name << " option " << c.option1;
    EXPECT_EQ(+r.FilterValueShown[1], 1);
  }
}

TEST_F(StepGlobalsTest, FullAndEmptyFlowsSaveAndLoadBackEqual) {
  TempDir dir;
  TProcessingFlow full{};
  for (int k = 0; k < 40; ++k) {
    full[k] = MakeStep("step " + std::to_string(k + 1), static_cast<std::int16_t>(k * 1000 - 20000));
    // Most thirds have no exact float form, so equal bytes show that the values pass through the
    // file without rounding.
    full[k].FilterValues[1] = static_cast<float>(k) / 3.0f;
  }
  const TProcessingFlow empty{};
  // The cast gives both list elements the same const pointer type, which the deduced initializer
  // list needs.
  for (const TProcessingFlow* flow : {static_cast<const TProcessingFlow*>(&full), &empty}) {
    const std::string name = dir.file(flow == &full ? "full.pfl" : "empty.pfl");
    ASSERT_TRUE(SaveProcessingFlowFile(name, *flow));
    EXPECT_EQ(testsupport::ReadAllBytes(name).size(), 2440u);
    TProcessingFlow loaded = MakeFlowOfGarbage();
    ASSERT_TRUE(LoadProcessingFlowFile(name, loaded));
    EXPECT_EQ(std::memcmp(loaded.data(), flow->data(), sizeof(TProcessingFlow)), 0);
  }
  EXPECT_TRUE(Dialogs::Shown().empty());
}

TEST_F(StepGlobalsTest, FlowFileErrorsLeaveTheFlowAsItWas) {
  TempDir dir;
  TProcessingFlow flow{};
  flow[0] = MakeStep("fk filter", 1);
  const TProcessingFlow before = flow;

  const std::string missing = dir.file("missing.pfl");
  EXPECT_FALSE(LoadProcessingFlowFile(missing, flow));
  EXPECT_EQ(Dialogs::LastText(), "error during opening input file " + missing);

  const std::string shortFile = dir.file("short.pfl");
  // One byte less than a flow. The filler 7 would show up in the flow if a partial read went
  // straight into it.
  testsupport::WriteAllBytes(shortFile, std::vector<unsigned char>(2439, 7));
  EXPECT_FALSE(LoadProcessingFlowFile(shortFile, flow));
  EXPECT_EQ(Dialogs::LastText(), "error during reading input file " + shortFile);
  EXPECT_EQ(std::memcmp(flow.data(), before.data(), sizeof flow), 0);

  const std::string noFolder = dir.file("nofolder/x.pfl");
  EXPECT_FALSE(SaveProcessingFlowFile(noFolder, flow));
  EXPECT_EQ(Dialogs::LastText(), "error during opening output file " + noFolder);
  EXPECT_EQ(Dialogs::Shown().back().Type, platform::TMsgDlgType::Error);
}

TEST_F(StepGlobalsTest, LongerFlowFileIsReadForItsFirstFlow) {
  TempDir dir;
  std::vector<unsigned char> bytes(2440 + 100, 0);
  bytes[0] = 3;
  bytes[1] = 'a', bytes[2] = 'b', bytes[3] = 'c';
  bytes[2440] = 9; // beyond the flow
  const std::string name = dir.file("long.pfl");
  testsupport::WriteAllBytes(name, bytes);
  TProcessingFlow flow{};
  ASSERT_TRUE(LoadProcessingFlowFile(name, flow));
  EXPECT_EQ(StepRecordName(flow[0]), "abc");
  // A record of zero bytes has an empty name and counts as unused.
  EXPECT_FALSE(StepRecordUsed(flow[1]));
}
