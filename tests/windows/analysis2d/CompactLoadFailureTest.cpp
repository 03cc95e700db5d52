// The compact layout's "load" of a file that brings no line, after one that
// did: the boxes and their captions show what the window holds, never the
// earlier line under the new name nor the earlier picture with no line
// behind it.
#include "CompactLoad.h"
#include "ImportFixture.h"
#include "WindowTestFixture.h"

#include "analysis2d/DataAnalysisState.h"
#include "datafile/FileHeader.h"
#include "datafile/ProjectTree.h"
#include "exchange/ImportOptions.h"
#include "model/Settings.h"
#include "platform/Dialogs.h"
#include "platform/Paths.h"
#include "support/ShellTestSupport.h"
#include "support/TempDir.h"
#include "windows/analysis2d/DataAnalysisForm.h"
#include "windows/exchange/DataImportForm.h"
#include "windows/procdialogs/Korvexw2DLiteGeometryForm.h"

#include <gtest/gtest.h>

#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

#include <string>

namespace {

using platform::Dialogs;
using namespace importtest;

std::string WriteFile(const testsupport::TempDir& dir, const std::string& name, const Bytes& bytes) {
  const std::string file = dir.file(name);
  testsupport::WriteAllBytes(file, bytes);
  return file;
}

// "load" of file with the GSSI filter (or another one).
void Load(TDataAnalysis& w, const std::string& file, int filter = 4) { compacttest::Load(w, file, filter); }

struct TBoxView {
  bool ImageShown;
  bool CaptionShown;
  std::string Caption;
};

TBoxView View(TDataAnalysis& w, int n) {
  const QLabel* info = w.ImageInfos[n];
  return {w.Images[n]->isVisible(), info->isVisible(), info->isVisible() ? info->text().toStdString() : ""};
}

// The window becomes active again when the dialogs close, and its
// activation shows box 1: with no line behind it, the box is blank.
void ExpectNoPictureAfterActivation(TDataAnalysis& w) {
  w.FormActivate();
  const TBoxView box1 = View(w, 1);
  EXPECT_TRUE(box1.Caption.empty()) << box1.Caption;
  EXPECT_EQ(window2dtest::NonWhitePixels(1), 0) << "box 1 shows the picture of the forgotten line";
}

bool Names(const std::string& caption, const std::string& name) {
  return caption.find(name) != std::string::npos;
}

TEST(CompactLoadFailure, TheBoxesShowWhatTheWindowHoldsAfterALoadThatBroughtNoLine) {
  window2dtest::ResetWindowGlobals();
  testsupport::ShellEnvironment env("Korvex2DLite");
  testsupport::TempDir input;
  Bytes good = DztHeader(128, 16, 1);
  Append(good, DztScans16(40, 128));
  const std::string first = WriteFile(input, "FIRST.DZT", good);
  const std::string text = WriteFile(input, "NOTES.DZT", Bytes(2000, 'x'));
  Bytes cut = DztHeader(128, 16, 1);
  Append(cut, DztScans16(30, 128));
  cut.resize(cut.size() - 101); // the last scan cut short
  const std::string truncated = WriteFile(input, "CUT.DZT", cut);
  CreateStartupWindows();

  bool ran = false;
  const auto walk = [&] {
    ran = true;
    TDataAnalysis& w = *Windows.DataAnalysis;
    w.show();

    Load(w, first);
    ASSERT_FALSE(Header.DataFileNames[1].empty());
    TBoxView box1 = View(w, 1);
    EXPECT_TRUE(box1.ImageShown);
    EXPECT_TRUE(Names(box1.Caption, "FIRST.DZT")) << box1.Caption;
    EXPECT_TRUE(Names(box1.Caption, "traces: 40")) << box1.Caption;

    // A text file named .DZT: refused, and the window holds no line.
    Dialogs::Reset();
    Load(w, text);
    EXPECT_FALSE(Dialogs::Shown().empty());
    EXPECT_TRUE(Header.DataFileNames[1].empty());
    for (int n = 1; n <= kDataAnalysisBoxCount; ++n) {
      SCOPED_TRACE(n);
      const TBoxView view = View(w, n);
      EXPECT_FALSE(view.ImageShown);
      EXPECT_FALSE(Names(view.Caption, "FIRST.DZT")) << view.Caption;
      EXPECT_FALSE(Names(view.Caption, "NOTES.DZT")) << view.Caption;
    }
    ExpectNoPictureAfterActivation(w);

    // A radar file under the SEG-Y filter: its header is refused, and the
    // window again holds no line (the picture of the earlier one goes too).
    Load(w, first);
    ASSERT_FALSE(Header.DataFileNames[1].empty());
    Dialogs::Reset();
    Load(w, first, 1);
    EXPECT_FALSE(Dialogs::Shown().empty());
    EXPECT_TRUE(Header.DataFileNames[1].empty());
    for (int n = 1; n <= kDataAnalysisBoxCount; ++n) {
      SCOPED_TRACE(n);
      const TBoxView view = View(w, n);
      EXPECT_FALSE(view.ImageShown);
      EXPECT_TRUE(view.Caption.empty()) << view.Caption;
    }
    ExpectNoPictureAfterActivation(w);

    // A line cut short after a good one: every shown box names the file
    // whose traces it shows.
    Load(w, first);
    ASSERT_FALSE(Header.DataFileNames[1].empty());
    Dialogs::Reset();
    Load(w, truncated);
    const bool cutLoaded = !Header.DataFileNames[1].empty();
    for (int n = 1; n <= kDataAnalysisBoxCount; ++n) {
      SCOPED_TRACE(n);
      const TBoxView view = View(w, n);
      // A box with no file in its slot shows no picture and no caption.
      if (!view.ImageShown || Header.DataFileNames[static_cast<std::size_t>(n)].empty()) {
        EXPECT_TRUE(view.Caption.empty()) << view.Caption;
        if (view.ImageShown) EXPECT_EQ(window2dtest::NonWhitePixels(n), 0) << "box " << n << " shows a picture";
        continue;
      }
      ASSERT_TRUE(cutLoaded) << "box " << n << " shows a line while the window holds none";
      EXPECT_TRUE(Names(view.Caption, "CUT.DZT")) << view.Caption;
      EXPECT_FALSE(Names(view.Caption, "traces: 40")) << view.Caption;
    }
  };
  Dialogs::QueueModal("DataAnalysis", [&] {
    walk();
    return static_cast<int>(platform::mrCancel);
  });
  Windows.KorvexWin->FormActivate();
  EXPECT_TRUE(ran);
}

} // namespace
