// The 3D tool entries of the 3D window through its real controls: the menu
// items by their actions, the adjust panel and the operations dialog by
// clicks on controls found by object name, dialogs answered through the
// facade.
#include "cube3d/CubeVolume.h"
#include "windows/analysis3d/Kor3DAnalysisForm.h"
#include "support/ShellTestSupport.h"
#include "volume3d/Adjust3DFiles.h"
#include "volume3d/Volume3DFixture.h"
#include "volume3d/Volume3DOperations.h"
#include "windows/analysis3d/Kor3DTools.h"
#include "windows/analysis3d/Use3DInterpolationForm.h"
#include "windows/shell/InputQueryForm.h"
#include "windows/shell/MainWindow.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QButtonGroup>
#include <QCheckBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QToolButton>
#include <QTest>
#include <QToolButton>

#include <filesystem>

using namespace volume3dtest;
using platform::Dialogs;

namespace {

// On the mark: the middle of a wide radio button lies beyond its text.
void ClickRadio(QAbstractButton* b) { QTest::mouseClick(b, Qt::LeftButton, {}, QPoint(6, b->height() / 2)); }

// Fixture for the 3D tool entries: it opens the 3D window with a click on the main window's
// button, then gives the tests that window, its TKor3DTools object and helpers that write small
// cubes and load them. The tests share process-wide state (Volume3DState, Header, AdjustPanel,
// VolumeOperations, CubeVolume), so it is reset around each test. Answers to modal dialogs are
// queued before the click or trigger that opens them.
class Kor3DToolsTest : public ::testing::Test {
protected:
  void SetUp() override {
    ResetVolumeTestGlobals();
    // Panel and operation settings outlive a window. Without this reset, a factor chosen in one
    // test would still be set when another expects the dialog to start at factor 1.
    AdjustPanel = TAdjustPanel{};
    VolumeOperations = TVolumeOperationSettings{};
    CreateStartupWindows();
    Settings.ProjectDirectory = env.Program();
    std::filesystem::create_directories(env.dir.path() / "PROCDATA");
    QTest::mouseClick(Windows.KorvexWin->Button3Ddatainterpretation, Qt::LeftButton);
    ASSERT_TRUE(Windows.Kor3DAnalysis);
    window = Windows.Kor3DAnalysis;
    // The tools object is looked up from the window, so this must follow the click that creates
    // it. A fatal assertion in SetUp keeps the test body from running with null pointers.
    tools = Kor3DToolsOf(window);
    ASSERT_NE(tools, nullptr);
  }
  void TearDown() override {
    // The windows go first and the globals are reset last. In the other order the InRam check
    // would see the effect of the reset and not that of closing the window.
    DestroyStartupWindows();
    EXPECT_FALSE(CubeVolume.InRam); // the volumes went with the 3D window
    ResetVolumeTestGlobals();
  }
  // Looks a control up by object name and class T together, so renaming it in the form, or asking
  // for another class, gives null and a failure that prints the name.
  template <typename T> T* Find(const char* name) {
    T* w = window->findChild<T*>(name);
    EXPECT_NE(w, nullptr) << name;
    return w;
  }
  // Writes a cube of 8 samples per trace into the program folder, not PROCDATA, so tests can check
  // that PROCDATA stays empty. Each entry of lines is the trace count of one line. With both
  // increments 1, {16, 16, 16} and start 5 give x from 5 to 20 and y from 0 to 2.
  std::string Cube(const std::string& name, std::vector<int> lines, double start = 0) {
    T3DFile f;
    f.Folder = env.Program();
    f.Name = name;
    f.Lines = std::move(lines);
    f.Samples = 8;
    f.TraceIncrement = f.LineIncrement = 1;
    f.ProfileStart = start;
    return Write3DFile(f);
  }
  // Reads the file directly, without the window's open command, and enters its name in slot 1,
  // where the tests later look for the name of the file a command has written.
  void LoadPrimary(const std::string& name) {
    ASSERT_TRUE(Read(name));
    Volume3DState.Volume3DFileName[1] = name;
  }
  std::string Procdata(const std::string& name) const { return (env.dir.path() / "PROCDATA" / name).string(); }

  testsupport::ShellEnvironment env{"Korvexw"};
  QWidget* window = nullptr;
  TKor3DTools* tools = nullptr;
};

} // namespace

TEST_F(Kor3DToolsTest, AdjustPanelBringsTwoFilesOntoOneRaster) {
  const std::string a = Cube("AREA.DAT", {11, 11, 11}), b = Cube("AREB.DAT", {16, 16, 16}, 5);
  auto* panel = Find<QGroupBox>("Adjust3DFilesGroupBox");
  EXPECT_FALSE(panel->isVisibleTo(window));
  Find<QAction>("adjust23Dfiles1")->trigger();
  EXPECT_TRUE(panel->isVisibleTo(window));

  // One file chosen changes nothing; two are taken.
  Dialogs::QueueModal("OpenDialog1", [&] {
    tools->OpenDialogFiles = {a};
    return int(platform::mrOk);
  });
  QTest::mouseClick(Find<QPushButton>("AdjustSelect3DFiles"), Qt::LeftButton);
  EXPECT_EQ(Find<QLineEdit>("AdjustXEndEdit")->text(), "");
  Dialogs::QueueModal("OpenDialog1", [&] {
    tools->OpenDialogFiles = {a, b};
    return int(platform::mrOk);
  });
  QTest::mouseClick(Find<QPushButton>("AdjustSelect3DFiles"), Qt::LeftButton);
  // The raster covers both files: AREA spans x 0 to 10 and AREB 5 to 20, so together 0 to 20.
  // Three lines at increment 1 end at y = 2.
  EXPECT_EQ(Find<QLineEdit>("AdjustXStartEdit")->text(), "0");
  EXPECT_EQ(Find<QLineEdit>("AdjustXEndEdit")->text(), "20");
  EXPECT_EQ(Find<QLineEdit>("AdjustYEndEdit")->text(), "2");
  EXPECT_EQ(Find<QLineEdit>("AdjustRasterIncrementEdit")->text(), "1");
  EXPECT_TRUE(Find<QPlainTextEdit>("AdjustSecondaryFileInfo")->toPlainText().contains("xmin: 5 / xmax: 20"));

  auto* label = Find<QSpinBox>("AdjustProcessingSpinEdit");
  // Selecting first makes the typed digits replace the old value. The number 12 becomes the
  // extension .12T of both output files.
  label->selectAll();
  QTest::keyClicks(label, "12");
  auto* update = Find<QCheckBox>("AdjustUpdateTraceheaderCoordinates");
  update->click();
  EXPECT_FALSE(update->isChecked());
  QTest::mouseClick(Find<QPushButton>("AdjustStart"), Qt::LeftButton);
  EXPECT_TRUE(std::filesystem::exists(Procdata("AREA.12T"))) << Dialogs::LastText();
  EXPECT_TRUE(std::filesystem::exists(Procdata("AREB.12T")));
  // x from 0 to 20 at increment 1 is 21 traces, and both arrays must have that same first
  // dimension although the files held 11 and 16.
  EXPECT_EQ(Volume3DState.Volume3D.N1(), 21);
  EXPECT_EQ(Volume3DState.Volume3DWork.N1(), 21);
  EXPECT_TRUE(Volume3DState.Second3DFile);
  EXPECT_FALSE(panel->isVisibleTo(window));
  EXPECT_TRUE(Find<QPlainTextEdit>("AdjustStatusMemo")->toPlainText().contains("data are loaded into RAM"));
  // A successful start also empties the panel's edits, so the next adjustment does not begin with
  // this raster.
  EXPECT_EQ(Find<QLineEdit>("AdjustXEndEdit")->text(), "");

  Find<QAction>("adjust23Dfiles1")->trigger();
  QTest::mouseClick(Find<QPushButton>("AdjustCancel"), Qt::LeftButton);
  EXPECT_FALSE(panel->isVisibleTo(window));
}

TEST_F(Kor3DToolsTest, InterpolateCurrentFileThroughTheOperationsDialog) {
  // Without a loaded 3D file the item does nothing.
  Find<QAction>("Interpolate3Dfile1")->trigger();
  EXPECT_TRUE(Dialogs::ModalsRun().empty());

  LoadPrimary(Cube("CUBE.DAT", {4, 4, 4, 4}));
  Dialogs::QueueModal("Use3DInterpolationForm", [&] {
    TUse3DInterpolationForm* f = tools->Use3DInterpolationForm;
    EXPECT_EQ(f->windowTitle(), kInterpolateCaption);
    EXPECT_EQ(f->XInterGroup->buttons().size(), 4);
    EXPECT_TRUE(f->XInterGroup->button(0)->isChecked()); // factor 1
    // Button ids count from 0 and the factors from 1, so id 1 is factor 2, as the group title then
    // shows.
    ClickRadio(f->XInterGroup->button(1));
    ClickRadio(f->ZInterGroup->button(1));
    EXPECT_EQ(f->XInterGroupBox->title(), "x-interpolation: 2");
    f->SpinEdit1->selectAll();
    QTest::keyClicks(f->SpinEdit1, "150");
    QTest::mouseClick(f->CloseButton, Qt::LeftButton);
    return int(platform::mrOk);
  });
  Find<QAction>("Interpolate3Dfile1")->trigger();
  EXPECT_EQ(VolumeOperations.VolumeInterpolationX, 2);
  EXPECT_EQ(VolumeOperations.VolumeInterpolationZ, 2);
  // Label 150 is label 99; the new file is the loaded one, read again.
  EXPECT_EQ(Volume3DState.Volume3DFileName[1], Procdata("CUBE.99T")) << Dialogs::LastText();
  // Only x and z were doubled: 4 traces become 8 and 8 samples become 16. The 4 lines stay, so the
  // header counts 4 × 8 = 32 traces.
  EXPECT_EQ(Volume3DState.Volume3D.N1(), 8);
  EXPECT_EQ(Volume3DState.Volume3D.Ns(), 16);
  EXPECT_EQ(Header.TraceCount, 32);
}

TEST_F(Kor3DToolsTest, FlipSortingAndCancel) {
  LoadPrimary(Cube("CUBE.DAT", {4, 4, 4}));
  Dialogs::QueueModal("Use3DInterpolationForm", [&] {
    TUse3DInterpolationForm* f = tools->Use3DInterpolationForm;
    QTest::mouseClick(f->CancelButton, Qt::LeftButton);
    return int(platform::mrCancel);
  });
  Find<QAction>("flipXYSorting1")->trigger();
  EXPECT_TRUE(std::filesystem::is_empty(env.dir.path() / "PROCDATA"));

  Dialogs::QueueModal("Use3DInterpolationForm", [&] {
    TUse3DInterpolationForm* f = tools->Use3DInterpolationForm;
    EXPECT_EQ(f->windowTitle(), kFlipCaption);
    EXPECT_TRUE(f->CheckZeroTracesAndGeometry->isVisibleTo(f));
    f->SpinEdit1->selectAll();
    QTest::keyClicks(f->SpinEdit1, "4");
    QTest::mouseClick(f->CloseButton, Qt::LeftButton);
    return int(platform::mrOk);
  });
  Find<QAction>("flipXYSorting1")->trigger();
  // The one-digit label 4 is padded to two digits in the extension, giving .04T.
  EXPECT_EQ(Volume3DState.Volume3DFileName[1], Procdata("CUBE.04T")) << Dialogs::LastText();
  EXPECT_EQ(Header.ProfileDirection, "Y");
  // The source has 3 lines of 4 traces. The flip turns the profile direction to Y and makes
  // Volume3DSizeX 3, the former line count, while the array keeps x as its first index with 4
  // entries.
  EXPECT_EQ(Volume3DState.Volume3D.N1(), 4); // x stays the first index
  EXPECT_EQ(Volume3DState.Volume3DSizeX, 3);
}

// A read of a deeper file cancelled in its size dialog leaves the loaded
// cube in memory under the deeper file's header: "flipXYSorting 3D-file"
// refuses it with the reader's message and writes nothing.
TEST_F(Kor3DToolsTest, FlipOfAVolumeThatDoesNotHoldTheFileIsRefused) {
  LoadPrimary(Cube("CUBE.DAT", {4, 4, 4}));
  T3DFile deep;
  deep.Folder = env.Program();
  deep.Name = "DEEP.DAT";
  deep.Lines = {5, 5, 5, 5, 5};
  deep.Samples = 2049;
  const std::string name = Write3DFile(deep);
  Dialogs::QueueModal("InputQueryForm", [&] {
    QTest::mouseClick(InputQuery.InputQueryForm->Max3DCancel, Qt::LeftButton);
    return int(platform::mrCancel);
  });
  // The refused read is the precondition of this test: CUBE.DAT's data must still be in memory
  // when the flip is asked for.
  ASSERT_FALSE(Read(name));
  // Forgets the dialogs of the cancelled read, so that the first text shown afterwards comes from
  // the flip.
  Dialogs::Reset();
  Dialogs::QueueModal("Use3DInterpolationForm", [&] {
    QTest::mouseClick(tools->Use3DInterpolationForm->CloseButton, Qt::LeftButton);
    return int(platform::mrOk);
  });
  Find<QAction>("flipXYSorting1")->trigger();
  ASSERT_FALSE(Dialogs::Shown().empty());
  EXPECT_EQ(Dialogs::Shown()[0].Text, kNotCompletelyLoadedMessage);
  EXPECT_TRUE(std::filesystem::is_empty(env.dir.path() / "PROCDATA"));
}

TEST_F(Kor3DToolsTest, SizeDialogRescalesLongTraces) {
  T3DFile f;
  f.Folder = env.Program();
  f.Lines = {2};
  f.Samples = 2049;
  const std::string name = Write3DFile(f);
  Dialogs::QueueModal("InputQueryForm", [&] {
    TInputQueryForm* form = InputQuery.InputQueryForm;
    EXPECT_TRUE(form->Max3DDataPointsGroupBox->isVisibleTo(form));
    // The same form serves other queries, so their controls must be hidden while it asks for the
    // size.
    EXPECT_FALSE(form->ExportLayerShow->isVisibleTo(form));
    EXPECT_TRUE(form->Max3DZLabel->isVisibleTo(form));
    EXPECT_FALSE(form->Max3DSubdivide->isEnabled());
    QTest::mouseClick(form->Max3DRescale, Qt::LeftButton);
    return int(platform::mrOk);
  });
  ASSERT_TRUE(Read(name));
  // Rescaling keeps every second sample: 2049 / 2 rounds down to 1024, with a decimation of 2.
  EXPECT_EQ(Header.SamplesPerTrace, 1024);
  EXPECT_EQ(Volume3DState.DecimationZ, 2);
  // Cancelled: the file is refused.
  Dialogs::QueueModal("InputQueryForm", [&] {
    QTest::mouseClick(InputQuery.InputQueryForm->Max3DCancel, Qt::LeftButton);
    return int(platform::mrCancel);
  });
  EXPECT_FALSE(Read(name));
}
