/*
 * Pins down how the list of four recent profiles is kept, shown and used. Opening a profile puts
 * it on top of Settings.DataAnalysis.RecentFiles, the filled entries become numbered menu
 * captions, and a profile's folder decides which project it belongs to. Settings and hooks are
 * globals, so the tests that use them call ResetWindowGlobals before setting their own values.
 */
#include "WindowTestFixture.h"

#include "analysis2d/DataAnalysisState.h"
#include "analysis2d/RecentFiles.h"
#include "model/Settings.h"

#include <gtest/gtest.h>

#include <array>
#include <string>

namespace {

using TList = std::array<std::string, 4>;

TEST(RecentFiles, OldFileActMovesTheFileToTheTopAndKeepsTheOthersInOrder) {
  struct Case {
    const char* what;
    TList before;
    const char* file;
    TList after;
  };
  const Case cases[] = {
      {"new file pushes the fourth out", {"a", "b", "c", "d"}, "x", {"x", "a", "b", "c"}},
      {"first stays", {"a", "b", "c", "d"}, "a", {"a", "b", "c", "d"}},
      {"second swaps with first", {"a", "b", "c", "d"}, "b", {"b", "a", "c", "d"}},
      {"third moves up, fourth kept", {"a", "b", "c", "d"}, "c", {"c", "a", "b", "d"}},
      {"fourth moves up", {"a", "b", "c", "d"}, "d", {"d", "a", "b", "c"}},
      {"names compare case-sensitively",
       {"/p/A.DAT", "", "", ""},
       "/p/a.DAT",
       {"/p/a.DAT", "/p/A.DAT", "", ""}},
      {"empty list", {"", "", "", ""}, "x", {"x", "", "", ""}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    window2dtest::ResetWindowGlobals();
    Settings.DataAnalysis.RecentFiles = c.before;
    int rebuilt = 0;
    // The menu must be rebuilt exactly once per call, even in "first stays", where the list comes
    // out unchanged. The hook holds a reference to this pass's counter, so it must not be called
    // after the pass ends.
    DataAnalysisHooks.RebuildRecentFileMenu = [&] { ++rebuilt; };
    OldFileAct(c.file);
    EXPECT_EQ(Settings.DataAnalysis.RecentFiles, c.after);
    EXPECT_EQ(rebuilt, 1);
  }
}

TEST(RecentFiles, TheCompactLayoutKeepsNoRecentFiles) {
  window2dtest::ResetWindowGlobals();
  Settings.CompactLayout = true;
  Settings.DataAnalysis.RecentFiles = {"a", "", "", ""};
  OldFileAct("x");
  EXPECT_EQ(Settings.DataAnalysis.RecentFiles, (TList{"a", "", "", ""}));
}

// The number is the slot, not a running count: slot 2 is empty, so slot 3 still reads &3. Getting
// the path back means dropping that prefix.
TEST(RecentFiles, MenuCaptionsNumberTheFilledEntriesAndGiveTheirPathBack) {
  window2dtest::ResetWindowGlobals();
  Settings.DataAnalysis.RecentFiles = {"/p/ROHDATA/L1.DAT", "", "/p/PROCDATA/L1.03T", ""};
  const auto captions = RecentFileMenuCaptions();
  ASSERT_EQ(captions, (std::vector<std::string>{"&1 /p/ROHDATA/L1.DAT", "&3 /p/PROCDATA/L1.03T"}));
  EXPECT_EQ(RecentFileOfCaption(captions[1]), "/p/PROCDATA/L1.03T");
}

TEST(RecentFiles, OnlyADataFolderMakesItsParentTheProject) {
  struct Case {
    const char* file;
    const char* project;
  };
  const Case cases[] = {
      {"/work/proj/ROHDATA/L1.DAT", "/work/proj"},
      {"/work/proj/PROCDATA/L1.03T", "/work/proj"},
      {"/work/proj/rohdata/L1.DAT", "/work/proj"},
      // A profile directly in the project folder keeps that folder.
      {"/work/proj/L1.DAT", "/work/proj"},
      {"/work/proj/OTHER/L1.DAT", "/work/proj/OTHER"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(ProjectDirectoryOfProfile(c.file), c.project) << c.file;
}

} // namespace
