// The CMP mode switched on for a line whose data file was cut short after it
// was indexed (its header still counts every trace, its index file holds
// them all): the geometry of the missing traces cannot be read, so the mode
// is refused with the file and both counts, and the index file stays.
#include "CmpSurveyLine.h"
#include "CmpWindowTest.h"

#include "geometry/CmpGeometry.h"
#include "model/HeaderGlobals.h"
#include "platform/Dialogs.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace {

using platform::Dialogs;

class CmpShortLineTest : public cmpwindowtest::TCmpWindowTest {
protected:
  void SetUp() override {
    WindowProjectTest::SetUp();
    OpenWindow();
  }
};

TEST_F(CmpShortLineTest, ALineShorterThanItsHeaderIsRefusedWithBothCounts) {
  const std::string line = Raw("SURVEY.DAT", cmpsurvey::Line());
  window2dtest::ChooseFiles({line});
  window->rohdata1->trigger();
  ASSERT_EQ(Header.DataFileNames[1], line);
  Click("SpeedCMPProcessing");
  ASSERT_TRUE(window->SpeedCMPProcessing->isChecked()) << Dialogs::LastText();
  Click("SpeedCMPProcessing");
  ASSERT_FALSE(window->SpeedCMPProcessing->isChecked());
  const std::string index = std::filesystem::path(line).replace_extension(".IN1").string();
  const std::vector<unsigned char> indexBytes = testsupport::ReadAllBytes(index);
  ASSERT_EQ(indexBytes.size(), 4u + 20u * cmpsurvey::kShots * cmpsurvey::kChannels);
  // 1000 whole records and half of the next one are left.
  const auto record = std::filesystem::file_size(line) / (cmpsurvey::kShots * cmpsurvey::kChannels);
  std::filesystem::resize_file(line, 1000 * record + record / 2);
  Dialogs::Reset();
  Click("SpeedCMPProcessing");
  EXPECT_FALSE(window->SpeedCMPProcessing->isChecked());
  EXPECT_EQ(Dialogs::LastText(), "datafile " + line + " holds only 1000 of its 1152 traces");
  EXPECT_EQ(testsupport::ReadAllBytes(index), indexBytes);
}

} // namespace
