// The time-slice dialog through its real controls, opened from the 3D
// window's "Generate single &Timeslices": lines from the file dialog and
// from a list file, their extent, "show lines", "create" with its report,
// "save", "load" and "batch create" with *.tsl files, the naming box and
// "close"; every file dialog answered through the facade.
#include "windows/volume3d/TimeSlicesForm.h"

#include "support/ShellTestSupport.h"
#include "volume3d/Generate3DLinesFixture.h"
#include "volume3d/TimeSliceFile.h"
#include "windows/analysis3d/Kor3DAnalysisForm.h"
#include "windows/shell/MainWindow.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

#include <filesystem>

using namespace volume3dtest;
using platform::Dialogs;

namespace {

class TimeSlicesFormTest : public ::testing::Test {
protected:
  void SetUp() override {
    ResetVolumeTestGlobals();
    ResetTimeSliceParameters();
    ProjectNameInputs = TProjectNameInputs{};
    CreateStartupWindows();
    Settings.ProjectDirectory = env.Program();
    for (const char* f : {"ROHDATA", "PROCDATA"}) std::filesystem::create_directories(env.dir.path() / f);
    QTest::mouseClick(Windows.KorvexWin->Button3Ddatainterpretation, Qt::LeftButton);
    ASSERT_TRUE(Windows.Kor3DAnalysis);
    window = Windows.Kor3DAnalysis;
  }
  void TearDown() override {
    DestroyStartupWindows();
    ResetVolumeTestGlobals();
  }
  // Runs the dialog from the menu item with body as what the user does.
  void RunDialog(const std::function<void(TGenerateTimeslices&)>& body) {
    bool ran = false;
    Dialogs::QueueModal("GenerateTimeslices", [&] {
      auto* d = window->findChild<TGenerateTimeslices*>();
      EXPECT_NE(d, nullptr);
      if (d) body(*d);
      ran = true;
      return int(platform::mrOk);
    });
    window->GenerateTimeslicesfrom2Dlines1->trigger();
    EXPECT_TRUE(ran);
    EXPECT_EQ(window->findChild<TGenerateTimeslices*>(), nullptr); // freed afterwards
  }
  template <typename T> static T* Find(TGenerateTimeslices& d, const char* name) {
    T* w = d.findChild<T*>(name);
    EXPECT_NE(w, nullptr) << name;
    return w;
  }
  static void Click(TGenerateTimeslices& d, const char* button) {
    QTest::mouseClick(Find<QPushButton>(d, button), Qt::LeftButton);
  }
  static void Type(TGenerateTimeslices& d, const char* edit, const std::string& text) {
    auto* e = Find<QLineEdit>(d, edit);
    e->selectAll();
    QTest::keyClicks(e, QString::fromStdString(text));
  }
  static void Answer(TGenerateTimeslices& d, std::vector<std::string> files) {
    Dialogs::QueueModal("OpenFileDialog1", [&d, files] {
      d.OpenDialogFiles = files;
      return int(platform::mrOk);
    });
  }
  // Two lines along x in PROCDATA, 5 traces 1 m apart at y = 0 and 2.
  std::vector<std::string> WriteLines() {
    std::vector<std::string> files;
    for (int j : {2, 1}) {
      TLine l;
      l.Name = "P" + std::to_string(j) + ".00T";
      l.Traces = 5;
      l.Samples = 20;
      l.TimeIncrement = 1;
      l.Y0 = (j - 1) * 2.0;
      l.Sample = [j](int t, int k) { return static_cast<float>(j * 100 + t * 10 + k); };
      files.push_back(WriteLine(env.File("PROCDATA"), l));
    }
    return files;
  }
  std::vector<std::string> Procdata() const { return TGenerationProject::FilesIn(env.File("PROCDATA")); }

  testsupport::ShellEnvironment env{"Korvexw"};
  TKor3DAnalysis* window = nullptr;
};

} // namespace

TEST_F(TimeSlicesFormTest, LinesExtentShowCreateAndReport) {
  const std::vector<std::string> files = WriteLines();
  RunDialog([&](TGenerateTimeslices& d) {
    EXPECT_EQ(d.windowTitle(), "GenerateTimeslices");
    // Start values of a project without PARM.TSL.
    EXPECT_EQ(d.XEndEdit->text(), "1000");
    EXPECT_EQ(d.YInterpolEdit->text(), "50");
    // "show lines" with nothing loaded.
    Click(d, "ShowLines");
    EXPECT_EQ(Dialogs::LastText(), "no files loaded");
    EXPECT_EQ(d.TrackPictures, 0);

    Answer(d, files);
    Click(d, "LoadDataButton");
    EXPECT_EQ(d.DialogFilter, "procdata - filter |*.??t");
    EXPECT_TRUE(d.DialogMultiSelect);
    ASSERT_EQ(d.ListBox1->count(), 2);
    EXPECT_EQ(d.ListBox1->item(0)->text(), "P1.00T");
    EXPECT_EQ(d.TimeSliceLineDirectory, env.File("PROCDATA"));

    Click(d, "CreateXYCoordinates");
    EXPECT_EQ(d.XStartEdit->text(), "0");
    EXPECT_EQ(d.XEndEdit->text(), "4");
    EXPECT_EQ(d.YStartEdit->text(), "0");
    EXPECT_EQ(d.YEndEdit->text(), "2");
    Type(d, "XRasterEdit", "1");
    Type(d, "YRasterEdit", "1");
    Type(d, "XInterpolEdit", "1");
    Type(d, "YInterpolEdit", "3"); // half width 1: the missing middle row is the lines' mean
    Type(d, "TimeBeginEdit", "1");
    Type(d, "TimeEndEdit", "3");
    Type(d, "SliceNumberEdit", "2");
    d.SummingBox->setCurrentText("no summing");

    Click(d, "ShowLines");
    EXPECT_EQ(d.TrackPictures, 1);
    EXPECT_TRUE(Procdata().size() == 4u); // the two lines only

    Click(d, "CreateTimeSlices");
    // dt 1 and two samples between slices: t = 1 and 3.
    EXPECT_EQ(Procdata().size(), 4u + 4u) << Dialogs::LastText();
    EXPECT_EQ(d.SlicePictures, 2);
    EXPECT_TRUE(d.ListBox2->isVisibleTo(&d));
    ASSERT_GT(d.ListBox2->count(), 4);
    EXPECT_EQ(d.ListBox2->item(1)->text(), "timeslice calculation based on the following files: ");
    EXPECT_EQ(d.ListBox2->item(2)->text(), "P1.00T");
    const auto slice = testsupport::ReadSyntheticProfile(ProjectTree.GeneratedDataFileName, true);
    ASSERT_EQ(slice.size(), 5u);
    // Trace 3 of the slice at t = 3 (sample Round(3 / 1) = 3).
    EXPECT_EQ(slice[2].Samples[1], 100 + 30 + 3);
    EXPECT_EQ(slice[2].Samples[2], 150 + 30 + 3);
    EXPECT_EQ(slice[2].Samples[3], 200 + 30 + 3);
    Click(d, "ExitListBox2");
    EXPECT_FALSE(d.ListBox2->isVisibleTo(&d));
    EXPECT_EQ(d.ListBox2->count(), 0);

    // Choosing lines again replaces the list; a list file skips blank lines.
    const std::string list = env.File("lines.txt");
    testsupport::WriteText(list, "P2.00T\r\n\r\n  P1.00T \r\n\r\n");
    Answer(d, {list});
    Click(d, "LoadFromAsciiFile");
    EXPECT_EQ(d.TimeSliceLineCount, 2);
    EXPECT_EQ(d.ListBox1->item(0)->text(), "P1.00T");
    Click(d, "CloseButton");
  });
  // The dialog's values went into the project's PARM.TSL when it closed.
  ResetTimeSliceParameters();
  ReadTimeSliceParameterFile("", true);
  EXPECT_EQ(TimeSliceParameters.XEnd, 4);
  EXPECT_EQ(TimeSliceParameters.Summing, 3);
}

TEST_F(TimeSlicesFormTest, ParameterFilesNamingAndBatch) {
  RunDialog([&](TGenerateTimeslices& d) {
    // The naming box: manual modes enable the name edit, manual/automatic1
    // disables the number; a text typed by hand counts as automatic.
    d.FileNameSpecBox->setCurrentText("manual/automatic1");
    EXPECT_TRUE(d.FileNameEdit->isEnabled());
    EXPECT_FALSE(d.FileNumberEdit->isEnabled());
    d.FileNameSpecBox->setCurrentText("my own");
    EXPECT_FALSE(d.FileNameEdit->isEnabled());
    EXPECT_TRUE(d.FileNumberEdit->isEnabled());

    // "save" three parameter files, "load" one back.
    std::vector<std::string> saved;
    for (int i = 1; i <= 3; ++i) {
      Type(d, "FileNumberEdit", std::to_string(10 + i));
      const std::string file = env.File("SET" + std::to_string(i) + ".tsl");
      Dialogs::QueueModal("SaveDialog1", [&d, file] {
        d.SaveDialogFile = file;
        return int(platform::mrOk);
      });
      Click(d, "SaveTimeSliceParameters");
      EXPECT_EQ(d.DialogFilter, kTimeSliceFileFilter);
      EXPECT_TRUE(std::filesystem::exists(file));
      saved.push_back(file);
    }
    Answer(d, {saved[1]});
    Click(d, "LoadTimeSliceParameters");
    EXPECT_EQ(d.FileNumberEdit->text(), "12");

    // "batch create" with three files and no lines: one error, then it stops.
    Dialogs::Reset();
    Answer(d, saved);
    Click(d, "BatchCreateTimeSlices");
    int errors = 0;
    for (const auto& m : Dialogs::Shown()) errors += m.Text == "no files loaded";
    EXPECT_EQ(errors, 1);
    EXPECT_EQ(d.FileNumberEdit->text(), "11"); // the first file was read, the others not
  });
}
