/*
 * Drives a tape through a transport object and shows, saves or lists the files on it. FormShow
 * makes and opens the transport for the device or image named in the edit, and FormClose drops it,
 * so the tape commands first ask TapeOpened. TapeFilePosition is the file number the form counts
 * along with its tape movements. The loops over several files go through ReadHeaderButtonClick,
 * which reads one file, leaves the outcome in headerRead_ and readFailed_, and moves the tape on
 * according to its sender. Meanwhile the reader calls back into the memo and the picture.
 */
#include "windows/exchange/ScsiTapeInputForm.h"

#include "exchange/ImportRun.h"
#include "model/HeaderGlobals.h"
#include "model/Settings.h"
#include "platform/Dialogs.h"
#include "platform/QtValues.h"
#include "platform/widgets/FormHelpers.h"
#include "windows/exchange/DataImportForm.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QCloseEvent>
#include <QFileDialog>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QThread>

#include <algorithm>
#include <cmath>

using platform::AnsiToQString;
using platform::QStringToAnsi;

namespace {

template <class W> W* Named(W* w, const char* name) {
  w->setObjectName(name);
  return w;
}

// A latching button keeps its down state after a click. That state is read as a flag (break,
// cancel) or shows which command runs, and code has to lift it again.
QPushButton* Button(QWidget* parent, const char* name, const char* caption, bool latching) {
  auto* b = Named(new QPushButton(caption, parent), name);
  b->setCheckable(latching);
  return b;
}

// An edit's whole number; unchanged for an empty text or a lone sign or
// separator, as the number edits of the system take them.
int EditNumber(const QLineEdit* edit, int current) {
  const QString t = edit->text().trimmed();
  // Half-typed text passes silently because the wait edit asks for its number on each change of
  // the text.
  if (t.isEmpty() || t == "-" || t == "." || t == ",") return current;
  bool ok = false;
  const int v = t.toInt(&ok);
  // Text such as "12a", or a number too large for an int, brings up the error box and also keeps
  // the current value.
  if (!ok) {
    platform::ShowError("'" + QStringToAnsi(t) + "' is not a valid integer value");
    return current;
  }
  return v;
}

// A QPointer turns null when the parent window deletes the form, so the next request makes a new
// one.
QPointer<TSCSITapeInput> TapeWindow;

} // namespace

// While a tape command runs: every control but "break" and "cancel" is
// disabled, the hourglass shows, and the latching button stays down.
class TSCSITapeInput::TBusy {
public:
  // A null `down` stands for a command without a button of its own to hold down.
  TBusy(TSCSITapeInput& w, QPushButton* down) : w_(w), down_(down) {
    if (down_) down_->setChecked(true);
    w_.SetBusy(true);
    QApplication::setOverrideCursor(Qt::WaitCursor);
  }
  ~TBusy() {
    // Override cursors form a stack, so a guard nested inside another command's guard takes away
    // just its own hourglass.
    QApplication::restoreOverrideCursor();
    w_.SetBusy(false);
    if (down_) down_->setChecked(false);
  }
  // A copy would restore the cursor a second time for a single push.
  TBusy(const TBusy&) = delete;
  TBusy& operator=(const TBusy&) = delete;

private:
  TSCSITapeInput& w_;
  QPushButton* down_;
};

// Builds the controls, lays them out in a grid of four columns and wires them up. The tape is not
// opened here but in FormShow.
TSCSITapeInput::TSCSITapeInput(QWidget* parent) : TShellForm("SCSITapeInput", "SCSI-Tape Input", parent) {
  auto* g = new QGridLayout(this);
  TapeDeviceLabel = Named(new QLabel("tape:", this), "TapeDeviceLabel");
  TapeDeviceEdit = Named(new QLineEdit("/dev/nst0", this), "TapeDeviceEdit");
  TapeDeviceEdit->setToolTip("tape drive (st driver, e.g. /dev/nst0) or tape image file");
  OpenTapeButton = Button(this, "OpenTapeButton", "tape image", false);
  OpenTapeButton->setToolTip("open a tape image file instead of the drive");
  DeviceNameLabel = Named(new QLabel("device name: ", this), "DeviceNameLabel");
  BlocksizeLabel = Named(new QLabel("blocksize: ", this), "BlocksizeLabel");
  ScsiIDLabel = Named(new QLabel("SCSI_ID: ", this), "ScsiIDLabel");
  SCSIWaitLabel = Named(new QLabel("SCSIWait(ms):", this), "SCSIWaitLabel");
  SCSIWaitEdit = Named(new QLineEdit("0", this), "SCSIWaitEdit");
  RewindButton = Button(this, "RewindButton", "rewind", true);
  LoadButton = Button(this, "LoadButton", "Load", false);
  UnloadButton = Button(this, "UnloadButton", "Unload", false);
  UnloadButton->setToolTip("Sendet 'StopUnit'");
  FilePlusButton = Button(this, "FilePlusButton", "File +", false);
  FileMinusButton = Button(this, "FileMinusButton", "File -", false);
  GoToFileEdit = Named(new QLineEdit("0", this), "GoToFileEdit");
  GoToFileButton = Button(this, "GoToFileButton", "goto file-pos.", true);
  ReadHeaderButton = Button(this, "ReadHeaderButton", "read header", true);
  ReadAllHeadersButton = Button(this, "ReadAllHeadersButton", "read all headers", true);
  ReadDirectory = Button(this, "ReadDirectory", "read directory", true);
  ShowFile = Button(this, "ShowFile", "show file", false);
  ShowTape = Button(this, "ShowTape", "show tape", true);
  SaveFile = Button(this, "SaveFile", "save file", true);
  SaveFiles = Button(this, "SaveFiles", "save files", true);
  SaveFilesEdit = Named(new QLineEdit(this), "SaveFilesEdit");
  Fastread = Named(new QCheckBox("Fastread", this), "Fastread");
  OneHeaderForMulichannelData = Named(new QCheckBox("single header", this), "OneHeaderForMulichannelData");
  OneHeaderForMulichannelData->setToolTip(
      "if activated it is assumed that only one single header exists for multichannel data");
  CancelButton = Button(this, "CancelButton", "cancel", true);
  BreakButton = Button(this, "BreakButton", "break", true);
  CopyToClipboardButton = Button(this, "CopyToClipboardButton", "copy", true);
  CopyToClipboardButton->setToolTip("copy memo  to clipboard");
  CloseButton = Button(this, "CloseButton", "close", false);
  Memo1 = Named(new QPlainTextEdit(this), "Memo1");
  Memo1->setReadOnly(true);
  Image1 = Named(new QLabel(this), "Image1");
  Image1->setMinimumSize(300, 200);
  // row++ stands in the call for the last widget of a grid row, so a widget added behind that call
  // lands in the next row.
  int row = 0;
  g->addWidget(TapeDeviceLabel, row, 0);
  g->addWidget(TapeDeviceEdit, row, 1, 1, 2);
  g->addWidget(OpenTapeButton, row++, 3);
  g->addWidget(DeviceNameLabel, row, 0, 1, 2);
  g->addWidget(BlocksizeLabel, row, 2);
  g->addWidget(ScsiIDLabel, row++, 3);
  g->addWidget(SCSIWaitLabel, row, 0);
  g->addWidget(SCSIWaitEdit, row, 1);
  g->addWidget(RewindButton, row, 2);
  g->addWidget(LoadButton, row++, 3);
  g->addWidget(UnloadButton, row, 0);
  g->addWidget(FilePlusButton, row, 1);
  g->addWidget(FileMinusButton, row, 2);
  g->addWidget(GoToFileEdit, row++, 3);
  g->addWidget(GoToFileButton, row, 0);
  g->addWidget(ReadHeaderButton, row, 1);
  g->addWidget(ReadAllHeadersButton, row, 2);
  g->addWidget(ReadDirectory, row++, 3);
  g->addWidget(ShowFile, row, 0);
  g->addWidget(ShowTape, row, 1);
  g->addWidget(SaveFile, row, 2);
  g->addWidget(SaveFiles, row++, 3);
  g->addWidget(SaveFilesEdit, row, 0, 1, 2);
  g->addWidget(Fastread, row, 2);
  g->addWidget(OneHeaderForMulichannelData, row++, 3);
  g->addWidget(CancelButton, row, 0);
  g->addWidget(BreakButton, row, 1);
  g->addWidget(CopyToClipboardButton, row, 2);
  g->addWidget(CloseButton, row++, 3);
  g->addWidget(Memo1, row, 0, 1, 2);
  g->addWidget(Image1, row, 2, 1, 2);

  connect(OpenTapeButton, &QPushButton::clicked, this, [this] { OpenTapeButtonClick(); });
  connect(RewindButton, &QPushButton::clicked, this, [this] { RewindButtonClick(); });
  connect(LoadButton, &QPushButton::clicked, this, [this] { LoadButtonClick(); });
  connect(UnloadButton, &QPushButton::clicked, this, [this] { UnloadButtonClick(); });
  connect(FilePlusButton, &QPushButton::clicked, this, [this] { FilePlusButtonClick(); });
  connect(FileMinusButton, &QPushButton::clicked, this, [this] { FileMinusButtonClick(); });
  connect(GoToFileButton, &QPushButton::clicked, this, [this] { GoToFileButtonClick(); });
  // These three share one handler, which tells them apart by the button pointer it is given.
  for (QPushButton* b : {ReadHeaderButton, ShowFile, SaveFile})
    connect(b, &QPushButton::clicked, this, [this, b] { ReadHeaderButtonClick(b); });
  connect(ReadAllHeadersButton, &QPushButton::clicked, this, [this] { ReadAllHeadersButtonClick(); });
  connect(ShowTape, &QPushButton::clicked, this, [this] { ShowTapeClick(); });
  connect(SaveFiles, &QPushButton::clicked, this, [this] { SaveFilesClick(); });
  connect(ReadDirectory, &QPushButton::clicked, this, [this] { ReadDirectoryClick(); });
  connect(BreakButton, &QPushButton::clicked, this, [this] { BreakButtonClick(); });
  connect(CopyToClipboardButton, &QPushButton::clicked, this, [this] { CopyToClipboardButtonClick(); });
  connect(CloseButton, &QPushButton::clicked, this, [this] { close(); });
  // "cancel" only asks the loops to stop after the file they read.
  connect(CancelButton, &QPushButton::toggled, this, [this](bool on) { cancelRequested_ = on; });
  connect(Fastread, &QCheckBox::toggled, this, [this](bool on) { fastread_ = on; });
  connect(OneHeaderForMulichannelData, &QCheckBox::toggled, this, [this](bool on) { singleHeader_ = on; });
  // Connected after the edit got its initial "0", so building the form leaves Settings.ScsiWait
  // alone. A new wait time reaches a present transport at once.
  connect(SCSIWaitEdit, &QLineEdit::textChanged, this, [this] {
    Settings.ScsiWait = EditNumber(SCSIWaitEdit, Settings.ScsiWait);
    Settings.ScsiWaitCurrent = Settings.ScsiWait;
    if (tape_) tape_->WaitMilliseconds = Settings.ScsiWait;
  });
}

TSCSITapeInput::~TSCSITapeInput() = default;

// Picks the controls by type among all children, so a button, line edit or check box added later
// is covered without a list to maintain. "break" and "cancel" stay usable because they are the way
// to end a running loop.
void TSCSITapeInput::SetBusy(bool busy) {
  for (QWidget* w : findChildren<QWidget*>())
    if (w != BreakButton && w != CancelButton && w != Memo1 && w != Image1 &&
        (qobject_cast<QPushButton*>(w) || qobject_cast<QLineEdit*>(w) || qobject_cast<QCheckBox*>(w)))
      w->setEnabled(!busy);
}

// Opening hangs on the window being shown, so a second showing starts with a fresh transport and
// file position 0.
void TSCSITapeInput::showEvent(QShowEvent* event) {
  TShellForm::showEvent(event);
  FormShow();
}

// The tape is rewound and released before the base class handles the closing.
void TSCSITapeInput::closeEvent(QCloseEvent* event) {
  FormClose();
  TShellForm::closeEvent(event);
}

// Makes a transport for the text of the device edit, gives it its hooks and opens it. When opening
// fails the transport object stays, but opened_ remains false, so FormClose drops it without a
// rewind.
void TSCSITapeInput::FormShow() {
  TapeFilePosition = 0;
  ShowPosition();
  SCSIWaitEdit->setText(QString::number(Settings.ScsiWait));
  tape_ = TapeTransportFor(QStringToAnsi(TapeDeviceEdit->text()));
  // The transport sees a break through this hook, while "cancel" is not passed to it.
  tape_->BreakRequested = [this] { return BreakButton->isChecked(); };
  // The wait sleeps in the thread that calls it, so no clicks are handled until it is over.
  tape_->Wait = [](int ms) { QThread::msleep(static_cast<unsigned long>(ms)); };
  tape_->WaitMilliseconds = Settings.ScsiWait;
  opened_ = false;
  switch (tape_->Open()) {
  case platform::kTapeOpenNoDrive:
    platform::ShowErrorOk("No SCSI tape drive found");
    return;
  case platform::kTapeOpenNoAdapter:
    platform::ShowErrorOk("No SCSI host adapter found");
    return;
  case platform::kTapeOpenNoManager:
    platform::ShowErrorOk("ASPI-Manager not found");
    return;
  // Any result other than the three above counts as an opened tape.
  default:
    break;
  }
  opened_ = true;
  tape_->TestUnitReady();
  // ReadDirectoryClick reads into a buffer of this same size, so the two must change together.
  tape_->SetBlockSize(kTapeBlockBytes);
  BlocksizeLabel->setText("blocksize: " + QString::number(kTapeBlockBytes));
  DeviceNameLabel->setText("device name: " + AnsiToQString(tape_->DeviceName()));
  RewindButtonClick();
  ScsiIDLabel->setText("SCSI_ID: " + QString::number(tape_->DeviceId()));
}

// Also runs between two tapes from OpenTapeButtonClick, and copes with being called when there is
// no transport.
void TSCSITapeInput::FormClose() {
  if (tape_ && opened_) tape_->Rewind(false);
  tape_.reset();
  opened_ = false;
}

void TSCSITapeInput::OpenTapeButtonClick() {
  // The dialog's answer travels through this member because RunModal gives back just a number.
  // Clearing it first keeps an earlier choice from being taken for a new one.
  ChosenTapeImage.clear();
  const int result = platform::Dialogs::RunModal("TapeImageDialog", [this] {
    QFileDialog dialog(this, "tape image", platform::PathToQString(Settings.ProjectDirectory));
    dialog.setFileMode(QFileDialog::ExistingFile);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
      return static_cast<int>(platform::mrCancel);
    ChosenTapeImage = platform::QStringToPath(dialog.selectedFiles().front());
    return static_cast<int>(platform::mrOk);
  });
  // A cancelled dialog leaves the present tape open and its position as it was.
  if (result != platform::mrOk || ChosenTapeImage.empty()) return;
  // The old transport is rewound and released first, then the edit gets the new name, because
  // FormShow takes the device from that edit.
  FormClose();
  TapeDeviceEdit->setText(AnsiToQString(ChosenTapeImage));
  FormShow();
}

// The extra rest between two tape commands; nothing happens without a transport, a Wait hook or a
// wait time above 0.
void TSCSITapeInput::Pause() {
  if (tape_ && tape_->Wait && Settings.ScsiWait > 0) tape_->Wait(Settings.ScsiWait);
}

// The edit of "goto file-pos." doubles as the position display, so a number typed there is
// overwritten by the next command that shows the position.
void TSCSITapeInput::ShowPosition() { GoToFileEdit->setText(QString::number(TapeFilePosition)); }

void TSCSITapeInput::Line(const std::string& line) { Memo1->appendPlainText(AnsiToQString(line)); }

// Replaces the whole memo, whereas Line adds to its end.
void TSCSITapeInput::Lines(const std::vector<std::string>& lines) {
  Memo1->clear();
  for (const std::string& l : lines)
    Line(l);
}

// The loops ask this between two files, so a cancel lets the current file finish first.
bool TSCSITapeInput::Stopped() const { return cancelRequested_ || BreakButton->isChecked(); }

void TSCSITapeInput::RewindButtonClick() {
  if (!TapeOpened()) return;
  TBusy busy(*this, RewindButton);
  tape_->Rewind(true);
  TapeFilePosition = 0;
  ShowPosition();
}

void TSCSITapeInput::LoadButtonClick() {
  if (!TapeOpened()) return;
  TBusy busy(*this, nullptr);
  tape_->LoadMedium();
  TapeFilePosition = 0;
  ShowPosition();
}

void TSCSITapeInput::UnloadButtonClick() {
  if (!TapeOpened()) return;
  TBusy busy(*this, nullptr);
  tape_->UnloadMedium();
  TapeFilePosition = 0;
  ShowPosition();
}

void TSCSITapeInput::FilePlusButtonClick() {
  if (!TapeOpened()) return;
  TBusy busy(*this, nullptr);
  // The position is counted here, not read back from the tape.
  ++TapeFilePosition;
  tape_->SkipFileMarks(1);
  ShowPosition();
}

void TSCSITapeInput::FileMinusButtonClick() {
  // Position 2 steps back to 1, but 1 and 0 stay where they are.
  if (!TapeOpened() || TapeFilePosition <= 1) return;
  TBusy busy(*this, nullptr);
  --TapeFilePosition;
  tape_->SkipFileMarks(-1);
  ShowPosition();
}

// Rewinds and spaces over TapeFilePosition file marks: the start of that file.
void TSCSITapeInput::GoToFile() {
  // Counting from the start of the tape makes tape and TapeFilePosition agree again, whatever was
  // skipped or read before: position 3 is a rewind and three file marks. The slower way, it is
  // used wherever the tape's place is in doubt.
  RewindButton->setChecked(true);
  tape_->Rewind(true);
  RewindButton->setChecked(false);
  tape_->SkipFileMarks(TapeFilePosition);
  ShowPosition();
}

void TSCSITapeInput::GoToFileButtonClick() {
  if (!TapeOpened()) {
    // The click itself has latched the button, and no guard exists yet to lift it.
    GoToFileButton->setChecked(false);
    return;
  }
  TBusy busy(*this, GoToFileButton);
  // Text that is no number keeps the old position, and the tape is then sent there anew.
  TapeFilePosition = EditNumber(GoToFileEdit, TapeFilePosition);
  GoToFile();
}

// Each read gets a fresh reader, so a change of "single header" counts from the next file on. The
// hooks capture this form, and the reader works on the present transport, so it must not be kept
// past FormClose.
TRadanTapeReader TSCSITapeInput::Reader() {
  TRadanTapeHooks hooks;
  hooks.ShowLines = [this](const std::vector<std::string>& lines) { Lines(lines); };
  hooks.Progress = [this](const std::string& line) {
    // The counter line replaces the memo's last line.
    QTextCursor c = Memo1->textCursor();
    c.movePosition(QTextCursor::End);
    c.select(QTextCursor::BlockUnderCursor);
    // BlockUnderCursor takes the preceding paragraph separator (U+2029) along, so here every line
    // but the memo's first begins with it and is removed. A first line goes only if it is a
    // counter itself; the heading "show actual File:" therefore stays.
    if (c.selectedText().startsWith(QChar(0x2029)) || c.selectedText().startsWith("read trace no"))
      c.removeSelectedText();
    Line(line);
  };
  hooks.PrepareDisplay = [this](int total) { PrepareDisplay(total); };
  hooks.DrawColumn = [this](int column, const std::vector<float>& samples) { DrawColumn(column, samples); };
  // Without this, clicks on "cancel" and "break" would not arrive until the read is over.
  hooks.ProcessMessages = [] { QApplication::processEvents(); };
  TRadanTapeOptions options;
  options.SingleHeader = singleHeader_;
  return TRadanTapeReader(*tape_, hooks, options);
}

void TSCSITapeInput::PrepareDisplay(int totalSamples) {
  // The width is cut to a multiple of the 10-pixel scroll step, so 304 becomes 300. A label
  // narrower than 10 pixels ends up with a 1-pixel picture, which DrawColumn leaves alone.
  const int w = Image1->width() / 10 * 10, h = Image1->height();
  picture_ = QImage(std::max(w, 1), std::max(h, 1), QImage::Format_RGB32);
  picture_.fill(Qt::white);
  rows_ = std::max(totalSamples, 1);
  scroll_ = 0;
  Image1->setPixmap(QPixmap::fromImage(picture_));
}

void TSCSITapeInput::DrawColumn(int column, const std::vector<float>& samples) {
  const int w = picture_.width(), h = picture_.height();
  if (w <= 1 || h <= 1 || samples.empty()) return;
  // With a width of 300, column 300 shifts the picture and sets scroll_ to 10, so columns 300 to
  // 309 land on x 290 to 299 and column 310 shifts again. This needs the columns in rising order
  // without gaps, as scroll_ grows by one step per call.
  if (column >= w && column % 10 == 0) {
    // The picture scrolls by 10 pixels once it is full.
    QImage moved = picture_.copy(10, 0, w - 10, h);
    picture_.fill(Qt::white);
    QPainter(&picture_).drawImage(0, 0, moved);
    scroll_ += 10;
  }
  const int x = column - scroll_;
  // A column that falls outside the visible part is dropped.
  if (x < 0 || x >= w) return;
  // Each column spans the grey scale, so weak and strong recordings both
  // show their reflections.
  float peak = 0;
  for (float v : samples)
    peak = std::max(peak, std::fabs(v));
  // A trace of zeros gets scale 0 and comes out in plain grey 128, without a division by zero.
  const float scale = peak > 0 ? 127.0f / peak : 0.0f;
  for (int y = 0; y < h; ++y) {
    // Spreads the samples over the height: with 512 samples on 200 rows, row 100 takes sample 256.
    // Fewer samples than rows are repeated.
    const std::size_t i = std::min(samples.size() - 1, static_cast<std::size_t>(y) * samples.size() / h);
    // A peak of 254 gives scale 0.5, so 254 becomes 255, 0 becomes 128 and -254 becomes 1.
    const int grey = std::clamp(static_cast<int>(128 + samples[i] * scale), 0, 255);
    picture_.setPixel(x, y, qRgb(grey, grey, grey));
  }
  // Each refresh converts the whole image, so the label gets it only with every tenth column.
  if (column % 10 == 0) Image1->setPixmap(QPixmap::fromImage(picture_));
}

// Reads the file numbered TapeFilePosition; the loops put the tape there first. The sender picks
// the work: ShowFile and ShowTape show the file, SaveFile and SaveFiles save it too, and the
// others read just its header. Loops pass their own button and look at headerRead_ and readFailed_
// afterwards.
void TSCSITapeInput::ReadHeaderButtonClick(QPushButton* sender) {
  if (!TapeOpened()) {
    if (sender) sender->setChecked(false);
    return;
  }
  const bool show = sender == ShowFile || sender == ShowTape;
  const bool save = sender == SaveFile || sender == SaveFiles;
  TBusy busy(*this, nullptr);
  // These two buttons are held down by hand, not by the guard, so each way out below has to lift
  // them.
  ReadHeaderButton->setChecked(true);
  if (sender == SaveFile) SaveFile->setChecked(true);
  // Cleared first, so that a failed read cannot leave the previous file's success behind for the
  // loops.
  headerRead_ = false;
  TRadanTapeReader reader = Reader();
  if (show || save) {
    Lines({show ? "show actual File:" : "save/show actual File:"});
    reader.ReadTapeFile(TapeFilePosition, save, headerRead_, readFailed_);
    if (readFailed_) {
      if (!reader.StatusText().empty()) Line(reader.StatusText());
      // After a failed read the tape may stand anywhere, so it goes back to the start of this
      // file. ShowTape is left out because its loop sees readFailed_ and positions the tape for
      // the next file itself.
      if (sender != ShowTape) {
        Pause();
        GoToFile();
        Pause();
      }
      ReadHeaderButton->setChecked(false);
      if (sender == SaveFile) SaveFile->setChecked(false);
      return;
    }
    for (const std::string& f : reader.SavedFiles())
      Line("saved: " + f);
  } else {
    Lines({"read actual header:"});
    headerRead_ = reader.ReadTapeHeader(TapeFilePosition);
  }
  Pause();
  // Only the header commands replace the memo with the listing; after showing or saving, the lines
  // already there stay.
  if (headerRead_ && !show && !save) {
    Lines(reader.HeaderListing(TapeFilePosition));
    if (!reader.StatusText().empty()) Line(reader.StatusText());
  }
  if (headerRead_) {
    // The single-file commands end at the start of their file, ready for another command on it.
    // Loops without Fastread need no move here, since they call GoToFile before each file.
    if (sender == ShowFile || sender == SaveFile) {
      GoToFile();
    } else if (sender == ReadAllHeadersButton && fastread_) {
      Pause();
      // Only the header has been read, so one mark forward passes the rest of the file and reaches
      // the next one.
      tape_->SkipFileMarks(1);
      Pause();
    } else if ((sender == ShowTape || sender == SaveFiles) && fastread_) {
      Pause();
      // One mark back and one forward ends right behind the mark last passed, which is where a
      // file begins.
      tape_->SkipFileMarks(-1);
      Pause();
      tape_->SkipFileMarks(1);
      Pause();
    } else if (sender == ReadHeaderButton) {
      // The same step back and forth returns to the start of the file whose header was just read,
      // without a full rewind.
      tape_->SkipFileMarks(-1);
      tape_->SkipFileMarks(1);
    }
  }
  ReadHeaderButton->setChecked(false);
  if (sender == SaveFile) SaveFile->setChecked(false);
}

void TSCSITapeInput::ListDirectoryEntry(int entry, bool& first) {
  // The heading waits for the first entry, so the memo keeps its text when there is nothing to
  // list. The index is held to 0 .. 255; entry 300 would show number 255.
  if (first) {
    Lines({kTapeDirectoryHeading});
    first = false;
  }
  Line(TapeDirectoryLine(TapeDirectory.Entries[static_cast<std::size_t>(std::clamp(entry, 0, 255))]));
}

void TSCSITapeInput::ReadAllHeadersButtonClick() {
  if (!TapeOpened()) {
    ReadAllHeadersButton->setChecked(false);
    return;
  }
  {
    // The block ends this guard before RewindButtonClick below sets up its own.
    TBusy busy(*this, ReadAllHeadersButton);
    if (TapeFilePosition <= 0) TapeFilePosition = 1;
    // With Fastread the tape is placed once, and each header read then moves it on to the next
    // file.
    if (fastread_) GoToFile();
    int last = TapeFilePosition;
    for (;;) {
      ShowPosition();
      if (!fastread_) {
        Pause();
        GoToFile();
        Pause();
      }
      ReadHeaderButtonClick(ReadAllHeadersButton);
      // Keeps the number of the file just read, because TapeFilePosition already counts ahead.
      last = TapeFilePosition;
      ++TapeFilePosition;
      // A missing header ends the loop only from file 4 on, so a gap among files 1 to 3 is passed
      // over. File 255 is the last one read.
      if (TapeFilePosition >= 256 || Stopped() || (!headerRead_ && last >= 4)) break;
    }
    bool first = true;
    // The list starts at entry 1 even when reading began at a later file.
    for (int i = 1; i <= last; ++i)
      ListDirectoryEntry(i, first);
  }
  RewindButtonClick();
  // Lifting the button fires its toggled signal, which clears cancelRequested_; otherwise the next
  // loop would stop after one file.
  CancelButton->setChecked(false);
}

void TSCSITapeInput::ShowTapeClick() {
  if (!TapeOpened()) {
    ShowTape->setChecked(false);
    return;
  }
  {
    TBusy busy(*this, ShowTape);
    // A failure left over from an earlier command must not count for the first file.
    readFailed_ = false;
    if (TapeFilePosition <= 0) TapeFilePosition = 1;
    if (fastread_) GoToFile();
    for (;;) {
      ShowPosition();
      // A failed read has not moved the tape on to the next file, so even Fastread takes the long
      // way by rewind once.
      if (!fastread_ || readFailed_) {
        Pause();
        GoToFile();
        Pause();
      }
      ReadHeaderButtonClick(ShowTape);
      const int read = TapeFilePosition++;
      if (TapeFilePosition >= 256 || Stopped() || (!headerRead_ && read >= 4)) break;
    }
  }
  RewindButtonClick();
  CancelButton->setChecked(false);
}

void TSCSITapeInput::SaveFilesClick() {
  if (!TapeOpened()) {
    SaveFiles->setChecked(false);
    return;
  }
  // The loop may untick Fastread, so the user's choice is kept here and put back at the end.
  const bool fast = fastread_;
  {
    TBusy busy(*this, SaveFiles);
    readFailed_ = false;
    const std::vector<int> list = ParseTapeFileList(QStringToAnsi(SaveFilesEdit->text()));
    std::vector<std::string> lines = {"save the following files"};
    for (int n : list)
      lines.push_back(std::to_string(n));
    Lines(lines);
    bool consecutive = true;
    // Files 3, 4, 5 pass, while 3, 5, 6 do not. An empty or single-entry list counts as
    // consecutive.
    for (std::size_t i = 1; i < list.size(); ++i)
      consecutive = consecutive && list[i] == list[i - 1] + 1;
    // Spacing on from file to file only works along the tape.
    if (!consecutive) Fastread->setChecked(false);
    for (std::size_t i = 0; i < list.size(); ++i) {
      TapeFilePosition = list[i];
      ShowPosition();
      // Unticking Fastread above has already changed fastread_ through the toggled signal, so a
      // list with jumps is positioned by rewind for each file.
      if (i == 0 || !fastread_ || readFailed_) GoToFile();
      // The last file goes as SaveFile, whose branch returns to that file instead of spacing on to
      // a next one.
      ReadHeaderButtonClick(i + 1 == list.size() ? SaveFile : SaveFiles);
      // Here a missing header is tolerated up to file 4 and ends the run from file 5 on.
      if (list[i] > 255 || Stopped() || (!headerRead_ && list[i] >= 5)) break;
    }
  }
  RewindButtonClick();
  CancelButton->setChecked(false);
  Fastread->setChecked(fast);
}

// Reads file 1 block by block into the directory table, listing each entry as it comes. The loop
// ends at the first ReadBlock that does not give kTapeDone.
void TSCSITapeInput::ReadDirectoryClick() {
  if (!TapeOpened()) {
    ReadDirectory->setChecked(false);
    return;
  }
  TBusy busy(*this, ReadDirectory);
  TapeFilePosition = 1;
  GoToFile();
  unsigned char block[kTapeBlockBytes];
  bool first = true;
  for (int k = 1;; ++k) {
    int length = 0;
    if (tape_->ReadBlock(block, kTapeBlockBytes, length) != platform::kTapeDone) break;
    // Block k belongs to entry k - 1, so block 2 fills entry 1 and block 255 fills entry 254.
    // Block 1 and those after 255 are read but not stored.
    if (k < 2 || k - 1 > 254) continue;
    TTapeDirectoryEntry& e = TapeDirectory.Entries[static_cast<std::size_t>(k - 1)];
    // An entry is 16 bytes: the block's bytes 0 to 14, followed by its byte 35.
    std::copy(block, block + 15, e.begin());
    e[15] = block[35];
    ListDirectoryEntry(k - 1, first);
  }
}

void TSCSITapeInput::BreakButtonClick() {
  // The second click, which lifts the button, needs no question.
  if (!BreakButton->isChecked()) return;
  const int answer = platform::MessageDlg(
      "do you really want to break the actual SCSI-command? If yes please leave the SCSI-menu and actualize "
      "the hardware under settings/system.",
      platform::TMsgDlgType::Information, platform::mbYes | platform::mbNo);
  // The button is already down when the question appears. "Yes" leaves it down, so the transport's
  // hook and Stopped report the break until it is clicked again.
  if (answer != platform::mrYes) BreakButton->setChecked(false);
}

void TSCSITapeInput::CopyToClipboardButtonClick() {
  QApplication::clipboard()->setText(Memo1->toPlainText());
  // The button latches like the others, but the copy is done at once, so it is lifted right here.
  CopyToClipboardButton->setChecked(false);
}

// Installs the hook through which an import opens this window. The window is made at the first
// request as a child of the import window and used again later, each time through exec(), whose
// result goes back to the caller.
void ConnectScsiTapeInput() {
  ImportRunHooks.ShowScsiTapeInput = [] {
    if (!TapeWindow) TapeWindow = new TSCSITapeInput(Windows.DataImport);
    TSCSITapeInput* w = TapeWindow;
    return platform::Dialogs::RunModal("SCSITapeInput", [w] { return w->exec(); });
  };
}
