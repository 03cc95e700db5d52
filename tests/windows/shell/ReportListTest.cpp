/*
 * Checks how a text file fills a list: a heading item, then its lines up to a limit, with a
 * message only when lines are left out.
 */
#include "windows/shell/ReportList.h"

#include "platform/Dialogs.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <QListWidget>
#include <QPushButton>

namespace {

using platform::Dialogs;
using testsupport::TempDir;

class ReportListTest : public ::testing::Test {
protected:
  void SetUp() override { Dialogs::Reset(); }
};

TEST_F(ReportListTest, AsciiFileInAListShowsAtMost32759Lines) {
  TempDir dir;
  std::string text;
  for (int i = 1; i <= 40000; ++i)
    text += "line " + std::to_string(i) + "\r\n";
  testsupport::WriteText(dir.file("report.txt"), text);
  QListWidget list;
  QPushButton close;
  list.hide();
  close.hide();
  ShowAsciiFileInList(dir.file("report.txt"), &list, &close);
  // The heading takes index 0, so line n sits at index n and the last one shown is at 32759.
  ASSERT_EQ(list.count(), 1 + 32759);
  EXPECT_EQ(list.item(0)->text().toStdString(), "output on file " + dir.file("report.txt"));
  EXPECT_EQ(list.item(32759)->text().toStdString(), "line 32759");
  EXPECT_FALSE(list.isHidden());
  EXPECT_FALSE(close.isHidden());
  EXPECT_EQ(Dialogs::LastText(), kListNotCompleteMessage);

  Dialogs::Reset();
  testsupport::WriteText(dir.file("short.txt"), "a\r\nb\r\n");
  ShowAsciiFileInList(dir.file("short.txt"), &list, &close);
  // Heading, "a" and "b": the earlier items are gone, and the final line break adds no empty item.
  EXPECT_EQ(list.count(), 3);
  EXPECT_TRUE(Dialogs::Shown().empty());
  // A file that is not there: nothing changes, nothing is said.
  ShowAsciiFileInList(dir.file("missing.txt"), &list, &close);
  EXPECT_EQ(list.count(), 3);
  EXPECT_TRUE(Dialogs::Shown().empty());
}

} // namespace
