// The 3D window opened from the main window in a project of its own, and a
// volume written by the fixture opened through "&rawdata": the set-up the
// window tests of the copies, exports, print and cube share.
#pragma once
#include "analysis3d/View3DState.h"
#include "model/PlotSettings.h"
#include "model/Settings.h"
#include "platform/Dialogs.h"
#include "support/ShellTestSupport.h"
#include "volume3d/Volume3DFixture.h"
#include "windows/analysis3d/Kor3DAnalysisForm.h"
#include "windows/shell/MainWindow.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QTest>
#include <QToolButton>

#include <filesystem>
#include <string>

class Kor3DWindowTest : public ::testing::Test {
protected:
  void SetUp() override {
    volume3dtest::ResetVolumeTestGlobals();
    View3D = TView3DState{};
    PlotSettings = TPlotSettings{};
    CreateStartupWindows();
    Settings.ProjectDirectory = env.Program();
    std::filesystem::create_directories(env.dir.path() / "ROHDATA");
    QTest::mouseClick(Windows.KorvexWin->Button3Ddatainterpretation, Qt::LeftButton);
    ASSERT_TRUE(Windows.Kor3DAnalysis);
    w = Windows.Kor3DAnalysis;
    w->resize(1100, 760);
  }
  void TearDown() override {
    DestroyStartupWindows();
    volume3dtest::ResetVolumeTestGlobals();
  }
  // Writes f into the project's ROHDATA and opens it as the primary file.
  void OpenVolume(volume3dtest::T3DFile f) {
    f.Folder = (env.dir.path() / "ROHDATA").string();
    const std::string name = volume3dtest::Write3DFile(f);
    platform::Dialogs::QueueModal("OpenFileDialog1", [this, name] {
      w->OpenDialogFiles = {name};
      return int(platform::mrOk);
    });
    w->rohdata1->trigger();
    ASSERT_TRUE(Volume3DState.Volume3DInRam[0]) << platform::Dialogs::LastText();
  }

  testsupport::ShellEnvironment env{"Korvexw"};
  TKor3DAnalysis* w = nullptr;
};
