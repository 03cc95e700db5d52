// The channel chooser and the array-geometry view through their widgets:
// a multichannel RADAN file asks which channel to take, a 3D-Radar import
// with "correct for offset" shows the array.
#include "windows/exchange/MultiChannelChoice.h"
#include "windows/exchange/ViewArrayGeometryForm.h"

#include "exchange/ImportFixture.h"
#include "exchange/ThreeDRadarBytes.h"
#include "exchange/ThreeDRadarVolume.h"

#include "datafile/OffsetTable.h"
#include "exchange/ImportOptions.h"
#include "platform/Dialogs.h"
#include "windows/shell/WindowRegistry.h"

#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

#include <filesystem>

using platform::Dialogs;

namespace {

// Drives the RADAN and 3D-Radar imports with the channel windows connected. The option controls,
// the hook tables and the dialog queue are globals shared by the whole test program, so SetUp
// starts them fresh and TearDown puts the hooks and dialogs back before the base class cleans up.
class ImportChannelWindowsTest : public importtest::ImportTest {
protected:
  void SetUp() override {
    ImportTest::SetUp();
    std::filesystem::create_directories(dir.path() / "ASCII");
    DataImportControls = TDataImportControls{};
    Dialogs::Reset();
    ConnectImportChannelWindows();
  }
  void TearDown() override {
    ImportEngineHooks = TImportEngineHooks{};
    ThreeDRadarImportHooks = T3DRadarImportHooks{};
    Dialogs::Reset();
    ImportTest::TearDown();
  }
  // Writes one header per channel, one after the other, and then four scans of 8 samples for each
  // channel: 3 channels give 3 headers followed by 12 scans. Call it before Choose, which names
  // the file to import.
  void RadanFile(const std::string& name, int channels) {
    importtest::Bytes b;
    for (int c = 0; c < channels; ++c)
      importtest::Append(b, importtest::DztHeader(8, 16, static_cast<unsigned>(channels)));
    importtest::Append(b, importtest::DztScans16(4 * channels, 8));
    testsupport::WriteAllBytes(Original(name), b);
    Header.DataFormatCode = 2;
    ConversionRun.Dialog.ReadFileHeader = false;
    Settings.ImportFormatName = "RADAN";
  }
  // Searches the visible top-level windows by object name and returns null when none matches. A
  // view left open by an earlier import would be found again, so a test has to close it before the
  // next check.
  static TViewArrayGeometry* ShownView() {
    for (QWidget* w : QApplication::topLevelWidgets())
      if (w->objectName() == "ViewArrayGeometry" && w->isVisible())
        return qobject_cast<TViewArrayGeometry*>(w);
    return nullptr;
  }
};

TEST_F(ImportChannelWindowsTest, TheChooserListsTheChannelsAndTakesTheClickedOne) {
  RadanFile("R3CHANNL.DZT", 3);
  Choose({"R3CHANNL.DZT"});
  int shownItems = 0, height = 0;
  bool noneChecked = false;
  // The callback runs while the chooser is open inside Run, so it must be queued first. It copies
  // what it sees into locals, which are checked after the import has ended.
  Dialogs::QueueModal("MultiChannelForm", [&] {
    QGroupBox* group = Windows.MultiChannelForm->findChild<QGroupBox*>("SelectChannel");
    const auto items = group->findChildren<QRadioButton*>();
    shownItems = static_cast<int>(items.size());
    height = group->height();
    // Read before the click below, since afterwards one button is checked.
    noneChecked = std::none_of(items.begin(), items.end(), [](QRadioButton* r) { return r->isChecked(); });
    EXPECT_EQ(items[1]->text().toStdString(), "channel 2");
    QTest::mouseClick(items[1], Qt::LeftButton);
    return int(platform::mrOk);
  });
  ASSERT_TRUE(Run(1)) << Dialogs::LastText();
  EXPECT_EQ(shownItems, 3);
  EXPECT_EQ(height, 80);
  EXPECT_TRUE(noneChecked);
  // The second channel is the one shown, and the line is named for it.
  EXPECT_EQ(ProjectNameInputs.ActualLineName, "R3CHANNL.DZT_ch2");
  // The raw file's suffix is one lower than the channel number: channel 2 is stored as _01, while
  // the line name carries _ch2.
  EXPECT_EQ(ProjectTree.ImportDataFileName, Raw("R3CHANNL_01.DAT"));
  ReadHeaderOf(ProjectTree.ImportDataFileName);
  EXPECT_FLOAT_EQ(Header.ChannelNumber, 2);
}

TEST_F(ImportChannelWindowsTest, ClosingTheChooserWithoutAChoiceTakesNoChannel) {
  RadanFile("R2CHANNL.DZT", 2);
  Choose({"R2CHANNL.DZT"});
  // Cancelling makes the whole import fail, and no raw file may be left behind.
  Dialogs::QueueModal("MultiChannelForm", [] { return int(platform::mrCancel); });
  EXPECT_FALSE(Run(1));
  EXPECT_TRUE(RawFiles().empty());
}

TEST_F(ImportChannelWindowsTest, TheArrayViewDrawsCorrectOffsetAndFollowsTheMouse) {
  // The channel number limits how many channels are drawn, so it has to be 4 for all four lines of
  // the offset file to appear as points.
  Header.ChannelNumber = 4;
  testsupport::WriteText(CorrectOffsetFileName(), "1 -0.5 -0.3\n2 -0.5 -0.1\n3 -0.5 0.1\n4 -0.5 0.3\n");
  TViewArrayGeometry* view = ShowArrayGeometryView();
  ASSERT_NE(view, nullptr);
  EXPECT_TRUE(view->isVisible());
  const TArrayGeometry& g = view->ViewGeometry->Geometry();
  EXPECT_EQ(g.Points.size(), 4u);
  EXPECT_NEAR(g.AxisMinY(), -0.1, 1e-12);
  const QPoint at = view->ViewGeometry->ToPixel({0.1, 0.5}).toPoint();
  QMouseEvent move(QEvent::MouseMove, QPointF(at), view->ViewGeometry->mapToGlobal(QPointF(at)), Qt::NoButton,
                   Qt::NoButton, Qt::NoModifier);
  // sendEvent delivers the move before it returns, so the coordinate label can be read straight
  // away.
  QApplication::sendEvent(view->ViewGeometry, &move);
  EXPECT_EQ(view->MouseCoordinates->text().left(3).toStdString(), "x: ");
  // Rounding to a whole pixel shifts the position slightly from 0.1, 0.5. The expected text is
  // therefore calculated back from the pixel the mouse event used.
  const QPointF back = view->ViewGeometry->ToChart(QPointF(at));
  EXPECT_EQ(view->MouseCoordinates->text().toStdString(), ArrayGeometryMouseText(back.x(), back.y()));
  QTest::mouseClick(view->Button1, Qt::LeftButton);
  EXPECT_FALSE(view->isVisible());

  // Without the offset file the second call reports the error, and the view keeps the four points
  // it loaded before.
  std::filesystem::remove(CorrectOffsetFileName());
  ShowArrayGeometryView();
  EXPECT_EQ(Dialogs::LastText(), "error during assigning Correct offset file CorrectOffset.txt");
  EXPECT_EQ(view->ViewGeometry->Geometry().Points.size(), 4u);
  view->close();
}

TEST_F(ImportChannelWindowsTest, AConversionWithOffsetCorrectionShowsTheArray) {
  Header.ChannelNumber = 1;
  testsupport::WriteText(CorrectOffsetFileName(), "1 -0.5 0.2\n");
  for (const bool correct : {false, true}) {
    SCOPED_TRACE(correct);
    RadanFile("R1CHANNL.DZT", 1);
    Choose({"R1CHANNL.DZT"});
    ImportSettings.CorrectForOffset = correct;
    Run(1);
    TViewArrayGeometry* view = ShownView();
    EXPECT_EQ(view != nullptr, correct);
    if (view) {
      EXPECT_EQ(view->ViewGeometry->Geometry().Points.size(), 1u);
      view->close();
    }
  }
  // The fixture's own TearDown does not touch ImportSettings, so the option is put back here.
  ImportSettings.CorrectForOffset = false;
}

TEST_F(ImportChannelWindowsTest, AVolumeImportWithOffsetCorrectionShowsTheArray) {
  DataImportControls.CorrectForOffset.Checked = true;
  testsupport::WriteAllBytes(Original("SCAN0001.vol"), importtest::VolumeBytes({60, 2, 2, 2, 32, ""}));
  testsupport::WriteText(Original("SCAN000.nav"), "TransverseOffset=\"-0.2\"\nTransverseOffset=\"0.2\"\n");
  Choose({"SCAN0001.vol"});
  // Starts as true, so the assertion below passes only if the import clears it.
  bool failed = true;
  Import3DRadarScanFiles(failed);
  ASSERT_FALSE(failed);
  TViewArrayGeometry* view = ShownView();
  ASSERT_NE(view, nullptr);
  // The one profile of both channels has channel number 1: channel 2 is not drawn.
  EXPECT_EQ(view->ViewGeometry->Geometry().Points.size(), 1u);
  // Closed before the second import, because ShownView would otherwise find this window and the
  // null check would fail.
  view->close();
  DataImportControls.CorrectForOffset.Checked = false;
  Import3DRadarScanFiles(failed);
  EXPECT_EQ(ShownView(), nullptr);
}

} // namespace
