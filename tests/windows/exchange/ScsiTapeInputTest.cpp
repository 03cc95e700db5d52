// The tape input window through its real widgets: the import's Start with
// "RADAN_TAPE" opens it, a missing drive is said plainly, a tape image is
// opened from the window, and every button acts on the image.
#include "windows/exchange/ScsiTapeInputForm.h"
#include "windows/exchange/DataImportForm.h"

#include "ImportDialogFixture.h"
#include "exchange/ImportFixture.h"
#include "exchange/TapeImageBytes.h"

#include "datafile/ProjectTree.h"
#include "exchange/ImportRun.h"
#include "model/Settings.h"
#include "platform/Dialogs.h"
#include "shell/StartupState.h"
#include "support/TempDir.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QClipboard>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <filesystem>

using platform::Dialogs;
using namespace tapetest;

namespace {

// Drives the tape input window with real clicks against tape images written into a temporary
// project. In the first test Start opens the window as a modal, so the checks run in a callback
// queued for "SCSITapeInput", which finds the window through TapeWindow; afterwards the files left
// in ROHDATA are examined. The second test creates the window directly and also swaps its
// transport to force each open result. The buttons move one tape position, so the order of the
// clicks matters: many expected values follow from the steps before them.
TSCSITapeInput* TapeWindow() {
  for (QWidget* w : QApplication::allWidgets())
    if (auto* t = qobject_cast<TSCSITapeInput*>(w)) return t;
  return nullptr;
}

// Matches anywhere in the memo. Columns are checked only as far as the expected text carries its
// own leading blanks.
bool MemoHas(const TSCSITapeInput& w, const std::string& text) {
  return w.Memo1->toPlainText().contains(QString::fromStdString(text));
}

class ScsiTapeInputTest : public ::testing::Test {
protected:
  void SetUp() override {
    importdialogtest::ResetImportDialogGlobals();
    MainWindowState = TMainWindowGlobals{};
    importdialogtest::MakeProject(dir, {"ROHDATA", "ORIGINAL", "ASCII"});
    Settings.ImportDirectory = dir.file("ORIGINAL");
    Settings.ScsiWait = 0;
    form = std::make_unique<TDataImport>();
    form->show();
  }
  void TearDown() override {
    // The fixture does not own the tape window, so it looks for one that still exists and closes
    // it before the import form goes. TapeWindow gives null when there is none.
    if (TSCSITapeInput* w = TapeWindow()) w->close();
    form.reset();
    Dialogs::Reset();
  }
  // Behind the first file mark (file 1) stands the tape's directory,
  // behind marks 2..7 the profiles "P2".."P7"; file 0 is the tape's label.
  std::string Tape() {
    // The position in this vector is the file number on the tape, so the label has to be pushed
    // first and the directory second.
    std::vector<TapeFile> files = {{Block(kTapeBlockBytes, 'L')}};
    Block directory(kTapeBlockBytes, 0), record(kTapeBlockBytes, 0);
    // One directory entry: the name starts at byte 1 and the date at byte 11. "read directory" is
    // later expected to show it as 2, LINEA and 1995-05-05 18:43:00.
    record[0] = 2;
    std::memcpy(&record[1], "LINEA", 5);
    const unsigned char date[4] = {0x60, 0x95, 0xA5, 0x1E};
    std::memcpy(&record[11], date, 4);
    record[35] = 2;
    files.push_back({directory, record});
    for (int f = 2; f <= 7; ++f) {
      TTapeHeader h;
      h.Name = "P" + std::to_string(f);
      // Gives every profile its own range of sample values. With scan 0 and i 0, file 3 yields
      // 32768 + 3000 = 35768 and file 7 yields 39768, which still fits an unsigned 16-bit word.
      const auto word = [f](int scan, int i) { return 32768 + f * 1000 + scan * 10 + i; };
      // A profile is its header block followed by two blocks of scans, all before the next file
      // mark.
      files.push_back({HeaderBlock(h), WordScans(2, 256, word), WordScans(2, 256, word, 3)});
    }
    const std::string path = dir.file("ORIGINAL/tape.tap");
    WriteTapeImage(path, files);
    return path;
  }
  static void Click(QPushButton* b) { QTest::mouseClick(b, Qt::LeftButton); }
  std::vector<std::string> Raw() const {
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(dir.file("ROHDATA")))
      names.push_back(e.path().filename().string());
    // directory_iterator promises no order, so the names are sorted to give the same list on every
    // run.
    std::sort(names.begin(), names.end());
    return names;
  }

  testsupport::TempDir dir;
  std::unique_ptr<TDataImport> form;
};

TEST_F(ScsiTapeInputTest, StartOpensTheWindowWhoseButtonsActOnATapeImage) {
  const std::string image = Tape();
  QLineEdit* format = form->InputFormatBox->lineEdit();
  // Ctrl+A selects the offered format, so the typed name replaces it instead of being added to it.
  QTest::keyClick(format, Qt::Key_A, Qt::ControlModifier);
  QTest::keyClicks(format, "RADAN_TAPE");
  // The caption has to change from typing alone, as no Return is sent. If it does not, the test
  // ends here and Start is never pressed.
  ASSERT_EQ(form->StartConversion->text().toStdString(), "open SCSI-menu");
  // Set inside the callback and checked after the click. Without it, a Start that opened no window
  // would skip all the checks in the callback and still pass them.
  bool shown = false;
  Dialogs::QueueModal("SCSITapeInput", [&] {
    TSCSITapeInput* w = TapeWindow();
    EXPECT_NE(w, nullptr);
    // ASSERT cannot be used in a lambda that returns a value, so the null case is reported by
    // EXPECT and left by hand.
    if (!w) return int(platform::mrCancel);
    shown = true;
    // No drive at the default device: the system's message, window open.
    w->TapeDeviceEdit->setText("/dev/nst-not-there");
    // Showing the window is what tries the drive, so the device name has to be in the field before
    // this call.
    w->show();
    EXPECT_EQ(Dialogs::LastText(), "No SCSI tape drive found");
    EXPECT_FALSE(w->TapeOpened());
    EXPECT_EQ(w->BlocksizeLabel->text().toStdString(), "blocksize: ");

    // Queued from inside the running modal, because the open button asks for the image through a
    // second, nested dialog. The callback leaves the chosen path in the window and answers OK.
    Dialogs::QueueModal("TapeImageDialog", [w, image] {
      w->ChosenTapeImage = image;
      return int(platform::mrOk);
    });
    Click(w->OpenTapeButton);
    EXPECT_TRUE(w->TapeOpened());
    EXPECT_EQ(w->BlocksizeLabel->text().toStdString(), "blocksize: 1024");

    // Positioning.
    Click(w->FilePlusButton);
    Click(w->FilePlusButton);
    EXPECT_EQ(w->GoToFileEdit->text().toStdString(), "2");
    Click(w->FileMinusButton);
    Click(w->FileMinusButton);
    // Two steps forward reached file 2, yet two steps back are expected to end at file 1, not at
    // the label, file 0.
    EXPECT_EQ(w->TapeFilePosition, 1);
    // Stepping has left a number in this field; without clearing it the typed 3 would be joined to
    // the old digits.
    w->GoToFileEdit->clear();
    QTest::keyClicks(w->GoToFileEdit, "3");
    Click(w->GoToFileButton);
    EXPECT_EQ(w->TapeFilePosition, 3);
    // The button is checkable and stays down while it works, so its handler has to release it at
    // the end.
    EXPECT_FALSE(w->GoToFileButton->isChecked());

    // The header of file 3, then the whole file from the same place.
    Click(w->ReadHeaderButton);
    EXPECT_TRUE(MemoHas(*w, "Header of File 3;"));
    EXPECT_TRUE(MemoHas(*w, "Filename:      P3"));
    // While the file is read only "break" and "cancel" can be pressed.
    bool othersDisabled = false, breakEnabled = false;
    // A zero timer fires the next time events are processed. Click returns only after the file is
    // read, so both flags can become true only if the reading lets events through while the
    // buttons are locked.
    QTimer::singleShot(0, w, [&] {
      othersDisabled = !w->FilePlusButton->isEnabled() && !w->SaveFiles->isEnabled();
      breakEnabled = w->BreakButton->isEnabled();
    });
    Click(w->ShowFile);
    EXPECT_TRUE(MemoHas(*w, "Filename:      P3"));
    EXPECT_TRUE(othersDisabled);
    EXPECT_TRUE(breakEnabled);
    EXPECT_TRUE(w->FilePlusButton->isEnabled());
    // Reading the header and then the whole file must both come back to the start of file 3, which
    // is why P3 appears each time.
    EXPECT_EQ(w->TapeFilePosition, 3);

    Click(w->ReadAllHeadersButton);
    EXPECT_TRUE(MemoHas(*w, kTapeDirectoryHeading));
    EXPECT_TRUE(MemoHas(*w, "         7         7  P7  1995-05-05 18:43:00"));
    // Listing the headers runs through the tape and must leave it rewound.
    EXPECT_EQ(w->TapeFilePosition, 0);

    Click(w->ReadDirectory);
    EXPECT_TRUE(MemoHas(*w, "         2         2  LINEA  1995-05-05 18:43:00"));

    Click(w->ShowTape);
    EXPECT_EQ(w->TapeFilePosition, 0);
    EXPECT_FALSE(w->ShowTape->isChecked());

    // A list that is not consecutive: every file by rewinding and spacing,
    // "Fastread" ticked again afterwards.
    QTest::mouseClick(w->Fastread, Qt::LeftButton, {}, QPoint(6, w->Fastread->height() / 2));
    // The list stands for files 3, 4, 5 and 7. File 6 is left out so that the check of ROHDATA can
    // show that the gap was respected.
    QTest::keyClicks(w->SaveFilesEdit, "3-5,7");
    Click(w->SaveFiles);
    EXPECT_TRUE(w->Fastread->isChecked());
    EXPECT_TRUE(MemoHas(*w, "saved: "));

    Click(w->LoadButton);
    EXPECT_EQ(w->TapeFilePosition, 0);
    // Moves off file 0 first, so that the 0 after "unload" shows that the button did bring the
    // position back.
    Click(w->FilePlusButton);
    Click(w->UnloadButton);
    EXPECT_EQ(w->TapeFilePosition, 0);
    Click(w->RewindButton);
    EXPECT_FALSE(w->RewindButton->isChecked());

    // "break" asks first; No releases it.
    Dialogs::QueueAnswer(platform::mrNo);
    Click(w->BreakButton);
    EXPECT_FALSE(w->BreakButton->isChecked());

    Click(w->CopyToClipboardButton);
    EXPECT_EQ(QApplication::clipboard()->text(), w->Memo1->toPlainText());
    Click(w->CloseButton);
    EXPECT_FALSE(w->isVisible());
    return int(platform::mrOk);
  });
  QTest::mouseClick(form->StartConversion, Qt::LeftButton);
  EXPECT_TRUE(shown);
  const auto raw = Raw();
  const auto has = [&](const std::string& stem) {
    // rfind with start 0 can match only at the beginning, so this is a prefix test and the
    // extension does not matter.
    return std::any_of(raw.begin(), raw.end(), [&](const std::string& f) { return f.rfind(stem, 0) == 0; });
  };
  EXPECT_TRUE(has("P3")) << raw.size();
  EXPECT_TRUE(has("P4"));
  EXPECT_TRUE(has("P5"));
  EXPECT_FALSE(has("P6"));
  EXPECT_TRUE(has("P7"));
  EXPECT_TRUE(has("MESSROH.PAR"));
}

// A tape of two readable files: "read all headers" tries files 1 to 4 and
// lists the two it could not read with their numbers and no name.
TEST_F(ScsiTapeInputTest, ReadAllHeadersListsTheFilesTriedAndTheOpenResultsAreSaid) {
  // Left at its defaults, which appear in the list below as PROFIL01 with its date.
  TTapeHeader h;
  const std::string path = dir.file("ORIGINAL/two.tap");
  WriteTapeImage(path, {{Block(kTapeBlockBytes, 'L')}, {HeaderBlock(h)}, {HeaderBlock(h)}});
  TSCSITapeInput w;
  w.TapeDeviceEdit->setText(QString::fromStdString(path));
  w.show();
  ASSERT_TRUE(w.TapeOpened());
  Click(w.ReadAllHeadersButton);
  const QStringList lines = w.Memo1->toPlainText().split('\n');
  ASSERT_EQ(lines.size(), 5);
  EXPECT_EQ(lines[0].toStdString(), kTapeDirectoryHeading);
  EXPECT_EQ(lines[2].toStdString(), "         2         2  PROFIL01  1995-05-05 18:43:00");
  EXPECT_EQ(lines[3].toStdString(), "         3         3    1980-00-00 00:00:00");
  EXPECT_EQ(lines[4].toStdString(), "         4         4    1980-00-00 00:00:00");
  EXPECT_EQ(w.TapeFilePosition, 0);
  w.close();

  // What the transport answers at open becomes the system's message.
  struct Case {
    int result;
    const char* message;
  };
  const Case cases[] = {{platform::kTapeOpenNoAdapter, "No SCSI host adapter found"},
                        {platform::kTapeOpenNoManager, "ASPI-Manager not found"},
                        {platform::kTapeOpenNoDrive, "No SCSI tape drive found"}};
  for (const Case& c : cases) {
    // Overrides only Open, which answers with the fixed result of the case, so no real drive or
    // adapter is needed.
    struct TRefusing : platform::TTapeImageTransport {
      int result;
      explicit TRefusing(int r) : TTapeImageTransport(""), result(r) {}
      int Open() override { return result; }
    };
    TSCSITapeInput refused;
    // Must be set before show, which opens the tape. The lambda refers to the loop's case, which
    // outlives the window made in the same pass.
    refused.TapeTransportFor = [&c](const std::string&) { return std::make_unique<TRefusing>(c.result); };
    refused.show();
    // The three messages differ, so one left over from the previous case cannot satisfy this
    // check.
    EXPECT_EQ(Dialogs::LastText(), c.message);
    EXPECT_FALSE(refused.TapeOpened());
    EXPECT_EQ(refused.DeviceNameLabel->text().toStdString(), "device name: ");
    // Without a tape the buttons send nothing.
    Click(refused.FilePlusButton);
    EXPECT_EQ(refused.TapeFilePosition, 0);
    refused.close();
  }
}

} // namespace
