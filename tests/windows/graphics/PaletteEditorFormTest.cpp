// The palette editor window: showing the table, picking and reordering
// palettes, renaming, removing and exporting checked palettes, colour edits
// stored into the active palette, the file buttons and the close question.
#include "windows/graphics/PaletteEditorForm.h"

#include "graphics/PaletteColourEditing.h"
#include "graphics/Palettes.h"
#include "model/PlotSettings.h"
#include "model/Settings.h"
#include "platform/Dialogs.h"
#include "platform/Paths.h"
#include "platform/TextFile.h"
#include "support/TempDir.h"
#include "windows/shell/InputQueryForm.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QApplication>
#include <QImage>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QRadioButton>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using platform::Dialogs;
using Names = std::vector<std::string>;

// Reads the names from the palette table itself, not from the list box, so a test can compare the
// two. Slots are numbered from 1.
Names TableNames() {
  Names names;
  for (int i = 1; i <= Palettes.PaletteCount; ++i)
    names.push_back(Palettes.ColorPalettes[i].Name);
  return names;
}

// Packs one table entry as a TColor, red in the lowest byte: (40, 40, 168) becomes 0xA82828.
TColor SlotColor(int slot, int i) {
  const TPaletteRecord& p = Palettes.ColorPalettes[slot];
  return static_cast<TColor>(p.Red[i] | p.Green[i] << 8 | p.Blue[i] << 16);
}

// Starts each test with the six standard palettes, number 3 active, a PALETTE.FIL in a temporary
// folder and a freshly shown editor. Most tests call the form's handlers directly and queue dialog
// answers beforehand, then compare the table, the list box and the file, which can differ until
// something is saved.
class PaletteEditorFormTest : public ::testing::Test {
protected:
  void SetUp() override {
    Palettes = TPaletteGlobals{};
    PlotSettings = TPlotSettings{};
    Settings = TSettings{};
    // Has to be set before the palettes are reset, because the path of PALETTE.FIL depends on it.
    Settings.ProgramDataDirectory = dir.str();
    PaletteColourEditing = TPaletteColourEditingGlobals{};
    PaletteColourEditingHooks = TPaletteColourEditingHooks{};
    // The hooks only count their calls. They capture this, so TearDown clears them before the
    // fixture goes away.
    PaletteColourEditingHooks.RefreshDisplayWindow = [this] { ++refreshes; };
    PaletteColourEditingHooks.RedrawPlotOptionsColors = [this] { ++plotOptionRedraws; };
    Dialogs::Reset();
    ResetStandardPalettes(true);
    form = std::make_unique<TColorPalettesEditForm>();
    // The test drives the dialogs through the facade's queue only.
    PaletteColourEditingHooks.ShowColorDialog = nullptr;
    PaletteColourEditingHooks.ShowFileDialog = nullptr;
    form->FormShow();
  }
  void TearDown() override {
    // Leaves no unsaved changes pending when the form is destroyed.
    form->PalettesModified = false;
    form.reset();
    Palettes = TPaletteGlobals{};
    PlotSettings = TPlotSettings{};
    Settings = TSettings{};
    PaletteColourEditing = TPaletteColourEditingGlobals{};
    PaletteColourEditingHooks = TPaletteColourEditingHooks{};
    Dialogs::Reset();
  }

  // Presses on one row and releases on another, both counted from 0, with -1 for a place off the
  // items. Equal rows make a plain click, which activates the palette.
  void Drag(int from, int to) {
    form->ColorPalettesCheckListMouseDown(from);
    form->ColorPalettesCheckListMouseUp(to);
  }
  // Queues OK for the named file dialog. The file name is put in place only when the dialog is
  // asked, so several files can be queued one after another.
  void QueueFile(const std::string& dialog, const std::string& file) {
    Dialogs::QueueModal(dialog, [file] {
      PaletteColourEditing.FileDialog.FileName = file;
      return static_cast<int>(platform::mrOk);
    });
  }
  // A palette takes 131 lines: its name, one further line and 129 colour entries, 0 to 128. Six
  // palettes therefore make 786 lines. An incomplete palette at the end is not counted, and an
  // unreadable file gives -1.
  int PaletteFileCount() {
    std::vector<std::string> lines;
    if (!platform::ReadTextLines(PaletteFilePath(), lines)) return -1;
    return static_cast<int>(lines.size() / 131);
  }

  testsupport::TempDir dir;
  std::unique_ptr<TColorPalettesEditForm> form;
  int refreshes = 0;
  int plotOptionRedraws = 0;
};

TEST_F(PaletteEditorFormTest, ShowListsThePalettesAndPicksTheActiveOne) {
  Palettes.ColorPaletteIndex = 4;
  // Set on purpose, to show that FormShow clears it.
  form->PalettesModified = true;
  form->FormShow();
  ASSERT_EQ(form->ColorPalettesCheckList->count(), 6);
  EXPECT_EQ(form->ColorPalettesCheckList->item(5)->text().toStdString(), "BlueGrayRed");
  EXPECT_EQ(form->SelectedPaletteItem, 3) << "0-based, while the list shows 1-based numbers";
  EXPECT_EQ(form->ActColorPaletteEdit->text().toStdString(), "Gray2");
  EXPECT_FALSE(form->PalettesModified);
  EXPECT_TRUE(form->ChangeColor->isChecked());
  EXPECT_EQ(form->windowTitle().toStdString(), "edit color palettes");
  EXPECT_EQ(RadioItemIndex(form->MovePosition), 1) << "insert at start";
  EXPECT_FALSE(form->AutomaticUpdate->isChecked());
}

TEST_F(PaletteEditorFormTest, DraggingInsertsOrExchanges) {
  // Inserting takes the palette out first, so the ones between move up one place and Rainbow1 ends
  // at row 3. Slot 3, still the active number, now holds Gray2 instead of Gray1.
  Drag(0, 3);
  EXPECT_EQ(TableNames(), (Names{"Rainbow2", "Gray1", "Gray2", "Rainbow1", "Gray3", "BlueGrayRed"}));
  EXPECT_TRUE(form->PalettesModified);
  EXPECT_EQ(Palettes.ColorPaletteIndex, 3) << "the active number stays";
  EXPECT_EQ(form->ColorPalettesCheckList->item(3)->text().toStdString(), "Rainbow1");

  // Item 0 exchanges: the two palettes swap places and those between them stay where they are.
  SetRadioItemIndex(form->MovePosition, 0);
  Drag(5, 0);
  EXPECT_EQ(TableNames(), (Names{"BlueGrayRed", "Gray1", "Gray2", "Rainbow1", "Gray3", "Rainbow2"}));

  form->PalettesModified = false;
  const Names before = TableNames();
  // A drag with either end off the six items, before the first or past the last, changes nothing
  // and leaves the table unmodified.
  Drag(2, -1);
  Drag(-1, 2);
  Drag(2, 9);
  EXPECT_EQ(TableNames(), before);
  EXPECT_FALSE(form->PalettesModified);
}

TEST_F(PaletteEditorFormTest, ClickingAPaletteActivatesItRefreshingOnlyWhenAsked) {
  Drag(1, 1);
  // Row 1 is palette number 2.
  EXPECT_EQ(Palettes.ColorPaletteIndex, 2);
  EXPECT_EQ(form->ActColorPaletteEdit->text().toStdString(), "Rainbow2");
  EXPECT_EQ(PaletteBlue(1), 125) << "Rainbow2 is the active colour tables";
  EXPECT_EQ(refreshes, 0) << "update profile display is off";
  // The plot options are redrawn even with the automatic update off; the check box governs only
  // the profile display.
  EXPECT_EQ(plotOptionRedraws, 1);
  EXPECT_FALSE(form->PalettesModified);

  form->AutomaticUpdate->setChecked(true);
  Drag(0, 0);
  EXPECT_EQ(Palettes.ColorPaletteIndex, 1);
  EXPECT_EQ(refreshes, 1);

  form->ColorPalettesCheckListMouseDown(-1);
  form->ColorPalettesCheckListClick();
  EXPECT_EQ(Palettes.ColorPaletteIndex, 1) << "a press off the items activates nothing";
}

TEST_F(PaletteEditorFormTest, MouseAndKeysOnTheListReachTheHandlers) {
  form->show();
  QListWidget* list = form->ColorPalettesCheckList;
  // Lays the items out at once, so that visualItemRect gives real positions for the events below.
  list->doItemsLayout();
  auto send = [list](QEvent::Type type, int row) {
    const QPoint at = list->visualItemRect(list->item(row)).center() + QPoint(60, 0);
    // Qt reports the buttons still held after the event, hence none for a release.
    QMouseEvent event(type, at, list->viewport()->mapToGlobal(at), Qt::LeftButton,
                      type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(list->viewport(), &event);
  };
  send(QEvent::MouseButtonPress, 4);
  send(QEvent::MouseButtonRelease, 4);
  EXPECT_EQ(Palettes.ColorPaletteIndex, 5);
  // A press on row 0 released on row 2 is a drag, so the order changes as it does with Drag.
  send(QEvent::MouseButtonPress, 0);
  send(QEvent::MouseButtonRelease, 2);
  EXPECT_EQ(TableNames(), (Names{"Rainbow2", "Gray1", "Rainbow1", "Gray2", "Gray3", "BlueGrayRed"}));
  QKeyEvent down(QEvent::KeyPress, Qt::Key_Down, Qt::NoModifier);
  QApplication::sendEvent(list, &down);
  // The pick stays on the pressed row 0 after the drag, so Down moves it to row 1, which is
  // palette 2, Gray1.
  EXPECT_EQ(form->SelectedPaletteItem, 1);
  EXPECT_EQ(Palettes.ColorPaletteIndex, 2);
  EXPECT_EQ(form->ActColorPaletteEdit->text().toStdString(), "Gray1");
}

// The list is refilled each time the editor becomes the active window, so
// a palette renamed elsewhere meanwhile shows under its new name.
TEST_F(PaletteEditorFormTest, BecomingTheActiveWindowRefillsTheList) {
  // Activation arrives through the event loop, so this polls for it, at most 200 rounds of up to
  // 10 ms each. The result tells whether the window became active.
  auto activate = [](QWidget* window) {
    window->activateWindow();
    for (int i = 0; i < 200 && !window->isActiveWindow(); ++i)
      QApplication::processEvents(QEventLoop::AllEvents, 10);
    return window->isActiveWindow();
  };
  QWidget other;
  other.show();
  form->show();
  ASSERT_TRUE(activate(&other));
  // Changes the table behind the editor's back; the list keeps the old name until the editor is
  // activated again.
  Palettes.ColorPalettes[2].Name = "renamed meanwhile";
  EXPECT_EQ(form->ColorPalettesCheckList->item(1)->text().toStdString(), "Rainbow2");
  ASSERT_TRUE(activate(form.get()));
  EXPECT_EQ(form->ColorPalettesCheckList->item(1)->text().toStdString(), "renamed meanwhile");
  form->hide();
}

TEST_F(PaletteEditorFormTest, ArrowKeysMoveThePickWithinTheList) {
  // Starts on the last row, where 40 (down) has nowhere to go; 38 (up) then moves the pick to row
  // 4 and activates palette 5.
  form->ColorPalettesCheckListMouseDown(5);
  form->ColorPalettesCheckListKeyDown(40);
  EXPECT_EQ(form->SelectedPaletteItem, 5);
  form->ColorPalettesCheckListKeyDown(38);
  EXPECT_EQ(form->SelectedPaletteItem, 4);
  EXPECT_EQ(Palettes.ColorPaletteIndex, 5);
  // A press moves the pick without activating anything, and 38 on the first row does nothing
  // either, so palette 5 stays active to the end.
  form->ColorPalettesCheckListMouseDown(0);
  form->ColorPalettesCheckListKeyDown(38);
  EXPECT_EQ(form->SelectedPaletteItem, 0);
  form->ColorPalettesCheckListKeyDown(65);
  EXPECT_EQ(Palettes.ColorPaletteIndex, 5) << "other keys do nothing";
}

TEST_F(PaletteEditorFormTest, RenamingAloneClosesWithoutTheQuestion) {
  form->show();
  // Typing goes straight into the active slot, cut to 20 characters; the last one kept here is the
  // space after "than".
  form->ActColorPaletteEdit->setText("a name of more than twenty characters");
  EXPECT_EQ(Palettes.ColorPalettes[3].Name, "a name of more than ");
  form->close();
  EXPECT_FALSE(form->isVisible());
  EXPECT_TRUE(Dialogs::Shown().empty());
}

TEST_F(PaletteEditorFormTest, RemovingCheckedNeighboursThenAbortAndYesOnClose) {
  form->show();
  // Two neighbours, because removing the first moves the second into its place, where a careless
  // loop would step over it.
  form->SetItemChecked(1, true);
  form->SetItemChecked(2, true);
  form->RemoveMarkedPalettesClick();
  EXPECT_EQ(TableNames(), (Names{"Rainbow1", "Gray2", "Gray3", "BlueGrayRed"}));
  EXPECT_EQ(form->ColorPalettesCheckList->count(), 4);
  EXPECT_TRUE(form->PalettesModified);

  // Abort keeps the window open, the changes pending and the file at its six palettes.
  Dialogs::QueueAnswer(platform::mrAbort);
  form->close();
  EXPECT_TRUE(form->isVisible());
  EXPECT_TRUE(form->PalettesModified);
  EXPECT_EQ(Dialogs::LastText(), "changes have not been saved until now - do you wish to save them");
  EXPECT_EQ(Dialogs::Shown().back().Buttons, platform::mbYes | platform::mbNo | platform::mbAbort);
  EXPECT_EQ(PaletteFileCount(), 6);

  Dialogs::QueueAnswer(platform::mrYes);
  form->close();
  EXPECT_FALSE(form->isVisible());
  EXPECT_FALSE(form->PalettesModified);
  // Yes writes the shortened table before the window closes.
  EXPECT_EQ(PaletteFileCount(), 4);
}

TEST_F(PaletteEditorFormTest, NoOnCloseRereadsThePaletteFileKeepingTheActiveColours) {
  form->show();
  Palettes.ColorPaletteIndex = 2;
  Drag(0, 5);
  // Edits the active colour tables only, not the stored palette, so a reread of the file that also
  // reloaded them would lose this value.
  ActiveColorEntry(0, 40) = 1;
  PaletteColourEditing.PaletteColorsChanged = true;
  // A copy taken before closing, to compare with afterwards.
  const auto active = Palettes.PaletteColors;
  Dialogs::QueueAnswer(platform::mrNo);
  form->close();
  EXPECT_FALSE(form->isVisible());
  // The order from before the drag is back, read from PALETTE.FIL.
  EXPECT_EQ(TableNames(), (Names{"Rainbow1", "Rainbow2", "Gray1", "Gray2", "Gray3", "BlueGrayRed"}));
  EXPECT_EQ(Palettes.PaletteColors, active);
  EXPECT_EQ(Palettes.ColorPaletteIndex, 2);
  EXPECT_FALSE(PaletteColourEditing.PaletteColorsChanged);
}

TEST_F(PaletteEditorFormTest, AFailedSaveOnCloseKeepsTheEditorOpen) {
  form->show();
  form->RemoveMarkedPalettesClick();
  // Set by hand, so that closing is sure to ask the question.
  form->PalettesModified = true;
  // The data folder is replaced by a file, so PALETTE.FIL cannot be written.
  Settings.ProgramDataDirectory = dir.file("not-a-folder");
  testsupport::WriteText(Settings.ProgramDataDirectory, "x");
  Dialogs::QueueAnswer(platform::mrYes);
  form->close();
  // A failed write acts like Abort: the editor stays open and the changes still count as unsaved.
  EXPECT_TRUE(form->isVisible());
  EXPECT_TRUE(form->PalettesModified);
  EXPECT_EQ(Dialogs::Shown().back().Type, platform::TMsgDlgType::Error);
}

TEST_F(PaletteEditorFormTest, ColourClicksAreStoredIntoTheActivePalette) {
  form->ColorEditModeClick(TColorEditMode::Remove);
  EXPECT_TRUE(PlotSettings.ColorEditRemove);
  form->ColorsImageMouseDown(10, 3);
  // The click changes the stored slot, not just the active tables. Entries 1 and 2 are white, and
  // entry 3 at (6, 6, 6) lies beyond the change.
  EXPECT_EQ(SlotColor(3, 1), clWhite);
  EXPECT_EQ(SlotColor(3, 2), clWhite);
  EXPECT_EQ(SlotColor(3, 3), static_cast<TColor>(0x060606));
  EXPECT_TRUE(form->PalettesModified);
  EXPECT_EQ(refreshes, 1);
  EXPECT_EQ(plotOptionRedraws, 1);
  EXPECT_EQ(PaletteFileCount(), 6) << "nothing written yet";
  form->SavePalettesClick();
  EXPECT_FALSE(form->PalettesModified);
  std::vector<std::string> lines;
  ASSERT_TRUE(platform::ReadTextLines(PaletteFilePath(), lines));
  EXPECT_EQ(lines[2 * 131 + 2 + 1], " 255 255 255");
}

TEST_F(PaletteEditorFormTest, NewAndDuplicatePalettesJoinTheListWithoutWriting) {
  // Every custom colour is set to red, 0x0000FF with red in the low byte, so entry 50 must be red
  // whichever of them it is made from.
  Dialogs::QueueModal("ColorDialog1", [] {
    PaletteColourEditing.ColorDialogCustomColors.fill(0x0000FF);
    return static_cast<int>(platform::mrOk);
  });
  // The name is asked for after the colours, and both answers have to be queued before the click.
  Dialogs::QueueInput("red");
  form->NewPaletteButtonClick();
  EXPECT_EQ(Palettes.PaletteCount, 7);
  // A new palette goes to the end and becomes active at once: number 7, row 6.
  EXPECT_EQ(Palettes.ColorPaletteIndex, 7);
  EXPECT_EQ(form->SelectedPaletteItem, 6);
  EXPECT_EQ(form->ColorPalettesCheckList->count(), 7);
  EXPECT_EQ(form->ActColorPaletteEdit->text().toStdString(), "red");
  EXPECT_EQ(PaletteRed(50), 255);

  Dialogs::QueueInput("red copy");
  form->DuplicatePaletteClick();
  EXPECT_EQ(Palettes.PaletteCount, 8);
  EXPECT_EQ(form->ColorPalettesCheckList->count(), 8);
  EXPECT_EQ(form->ActColorPaletteEdit->text().toStdString(), "red copy");
  // Both palettes exist in memory only; the file still holds the standard six.
  EXPECT_EQ(PaletteFileCount(), 6);

  form->NewPaletteButtonClick(); // cancelled colour dialog
  EXPECT_EQ(Palettes.PaletteCount, 8);
  EXPECT_EQ(Palettes.ColorPaletteIndex, 8);
}

TEST_F(PaletteEditorFormTest, FileButtons) {
  // "load palettes" confirmed after the dialog; Cancel changes nothing.
  Palettes.PaletteCount = 2;
  // With the count lowered to 2, only the first two palettes are written. The table is then
  // restored without touching PALETTE.FIL.
  ASSERT_TRUE(WritePaletteFile(dir.file("two.fil")));
  ResetStandardPalettes(false);
  QueueFile("OpenDialog1", dir.file("two.fil"));
  // The confirmation comes after the file has been chosen, so Cancel here must still leave all six
  // palettes.
  Dialogs::QueueAnswer(platform::mrCancel);
  form->LoadPalettesClick();
  EXPECT_EQ(Palettes.PaletteCount, 6);
  QueueFile("OpenDialog1", dir.file("two.fil"));
  Dialogs::QueueAnswer(platform::mrOk);
  form->LoadPalettesClick();
  EXPECT_EQ(Palettes.PaletteCount, 2);
  EXPECT_EQ(form->ColorPalettesCheckList->count(), 2);
  EXPECT_TRUE(form->PalettesModified);

  // "add palettes" appends.
  QueueFile("OpenDialog1", dir.file("two.fil"));
  form->InsertPalettesClick();
  // Names that already exist are added again, not merged.
  EXPECT_EQ(TableNames(), (Names{"Rainbow1", "Rainbow2", "Rainbow1", "Rainbow2"}));

  // "reset palettes" reads PALETTE.FIL again.
  Dialogs::QueueAnswer(platform::mrOk);
  form->ReloadPalettesClick();
  // Six again, because loading and adding changed only the table and left PALETTE.FIL as it was.
  EXPECT_EQ(Palettes.PaletteCount, 6);

  // "reset to standard" writes nothing.
  Palettes.PaletteCount = 3;
  form->PalettesModified = false;
  Dialogs::QueueAnswer(platform::mrOk);
  form->ResetPalettesClick();
  EXPECT_EQ(Palettes.PaletteCount, 6);
  // The restored table counts as modified until it is saved.
  EXPECT_TRUE(form->PalettesModified);

  // "save palettes with free filename".
  QueueFile("SaveDialog1", dir.file("free.fil"));
  form->SavePalettesUnderFilenameClick();
  // Saving under another name also clears the modified mark.
  EXPECT_FALSE(form->PalettesModified);
  EXPECT_TRUE(platform::FileExists(dir.file("free.fil")));
}

TEST_F(PaletteEditorFormTest, ReloadWithoutAPaletteFileKeepsTheTable) {
  platform::DeleteFile(PaletteFilePath());
  // An unsaved name serves as the mark: it survives only if the failed reload leaves the table
  // alone.
  Palettes.ColorPalettes[1].Name = "unsaved";
  Dialogs::QueueAnswer(platform::mrOk);
  form->ReloadPalettesClick();
  EXPECT_EQ(Palettes.ColorPalettes[1].Name, "unsaved");
  EXPECT_EQ(Dialogs::Shown().back().Type, platform::TMsgDlgType::Error);
  EXPECT_FALSE(platform::FileExists(PaletteFilePath()));
}

TEST_F(PaletteEditorFormTest, ExportWritesTheCheckedPalettes) {
  // The first and the last row, so the export has to pass over the four unchecked palettes between
  // them.
  form->SetItemChecked(0, true);
  form->SetItemChecked(5, true);
  QueueFile("SaveDialog1", dir.file("export.fil"));
  form->ExportMarkedPalettesClick();
  std::vector<std::string> lines;
  ASSERT_TRUE(platform::ReadTextLines(dir.file("export.fil"), lines));
  ASSERT_EQ(lines.size(), 2u * 131u);
  EXPECT_EQ(lines[0], "Rainbow1");
  EXPECT_EQ(lines[131], "BlueGrayRed");
  // Exporting does not count as a change to the table.
  EXPECT_FALSE(form->PalettesModified);
}

TEST_F(PaletteEditorFormTest, ListItemShowsTheStripAndMarksThePick) {
  QImage picture(300, kPaletteListItemHeight, QImage::Format_RGB32);
  // Draws into a plain image, so single pixels can be checked without a window.
  TCanvas canvas(picture);
  DrawPaletteListItem(canvas, {0, 0, 300, kPaletteListItemHeight}, 0, kPaletteListItemHeight, 0);
  // Strip from x = 101, rows 3..17 (hh = 15); Rainbow1 entry 1 is (40, 40, 168).
  EXPECT_EQ(canvas.Pixel(101, 10), static_cast<TColor>(40 | 40 << 8 | 168 << 16));
  // The last cell ends at 101 + round(128 * 148 / 128) = 249.
  EXPECT_EQ(canvas.Pixel(248, 10), SlotColor(1, 128));
  // The end of the strip is exclusive: column 248 is the last with colour and 249 is background.
  EXPECT_EQ(canvas.Pixel(249, 10), kPaletteListBackground);
  EXPECT_EQ(canvas.Pixel(98, 10), clBlack) << "the picked item's strip is outlined";
  // Draws the same item over the old picture with another one picked, so the outline has to be
  // painted away.
  DrawPaletteListItem(canvas, {0, 0, 300, kPaletteListItemHeight}, 0, kPaletteListItemHeight, 1);
  EXPECT_EQ(canvas.Pixel(98, 10), kPaletteListBackground);
}

} // namespace
