/*
 * Ties the status window to the global ProcessingStatus channel. The constructor builds the
 * controls, installs callbacks on the channel and then copies its current lines and progress, so
 * whatever was written before the window existed appears as well. From then on the channel drives
 * the window through those callbacks, while the Cancel button passes its click back to the
 * channel. The callbacks hold a pointer to this window and must be removed before it goes.
 */
#include "windows/processing/ProcessingStatusForm.h"

#include "model/ProcessingStatus.h"
#include "platform/widgets/FormHelpers.h"
#include "platform/widgets/WindowRunGuard.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>

TProcessingStatusForm::TProcessingStatusForm(QWidget* parent) : QWidget(parent, Qt::Tool) {
  setWindowTitle("ProcessingStatus");
  Memo1 = new QPlainTextEdit(this);
  Memo1->setObjectName("Memo1");
  Memo1->setReadOnly(true);
  Memo1->setGeometry(8, 8, 393, 129);
  CancelButton = new QPushButton("Cancel", this);
  CancelButton->setObjectName("CancelButton");
  CancelButton->setGeometry(8, 145, 75, 25);
  ProgressBar1 = new QProgressBar(this);
  ProgressBar1->setObjectName("ProgressBar1");
  ProgressBar1->setGeometry(91, 149, 310, 17);
  ProgressBar1->setTextVisible(false);
  connect(CancelButton, &QPushButton::clicked, this, [this] { CancelButtonClick(); });
  FormCreate();
  AttachToChannel();
  Memo1Change();
  ShowProgress();
}

TProcessingStatusForm::~TProcessingStatusForm() { DetachFromChannel(); }

void TProcessingStatusForm::FormCreate() {
  // QRect's right() and bottom() name the last pixel inside, hence the + 1. The memo ends at 8 +
  // 393 = 401, giving a width of 403; the button ends at 145 + 25 = 170, giving a height of 172.
  const int dw = Memo1->geometry().right() + 1 + 2 - width();
  const int dh = CancelButton->geometry().bottom() + 1 + 2 - height();
  if (dw != 0 || dh != 0) resize(width() + dw, height() + dh);
}

void TProcessingStatusForm::Memo1Change() {
  QStringList lines;
  for (const std::string& line : ProcessingStatus.Memo1.Lines())
    lines << platform::MessageTextToQString(line); // the lines name input and output files
  Memo1->setPlainText(lines.join('\n'));
  if (isVisible()) raise();
}

void TProcessingStatusForm::CancelButtonClick() { ProcessingStatus.CancelButtonClick(); }

void TProcessingStatusForm::AttachToChannel() {
  TProcessingStatusChannel& s = ProcessingStatus;
  s.Memo1.OnChange = [this] { Memo1Change(); };
  s.ProgressBar1.OnChange = [this] { ShowProgress(); };
  s.OnVisibilityChange = [this](bool visible) { SetShown(visible); };
  // Runs pending events from inside the working routine, so slots of any enabled window can run
  // before that routine continues.
  s.OnProcessMessages = [] { QCoreApplication::processEvents(QEventLoop::AllEvents); };
  s.OnPoll = s.OnProcessMessages;
  // A window closed by its user during its run stops the run as this
  // window's Cancel does.
  platform::SetRunStopRequest([] { ProcessingStatus.CancelButtonClick(); });
}

void TProcessingStatusForm::DetachFromChannel() {
  TProcessingStatusChannel& s = ProcessingStatus;
  s.Memo1.OnChange = nullptr;
  s.ProgressBar1.OnChange = nullptr;
  s.OnVisibilityChange = nullptr;
  s.OnProcessMessages = nullptr;
  s.OnPoll = nullptr;
  platform::SetRunStopRequest(nullptr);
}

void TProcessingStatusForm::ShowProgress() {
  const TStatusProgressBar& bar = ProcessingStatus.ProgressBar1;
  // The range goes first, because QProgressBar ignores a value outside its current range.
  ProgressBar1->setRange(bar.Min(), bar.Max());
  ProgressBar1->setValue(bar.Position());
}

void TProcessingStatusForm::SetShown(bool visible) {
  if (!visible) {
    hide();
    return;
  }
  // Centring happens once, so a position the user has chosen later survives hiding and showing.
  if (!placed_) {
    // Centred on the screen when first shown.
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
      const QRect area = screen->availableGeometry();
      move(area.center() - QPoint(width() / 2, height() / 2));
    }
    placed_ = true;
  }
  show();
  raise();
  // Painted at once where the window system has mapped it already; else at
  // the work's first poll, which lets the window's messages through.
  repaint();
}
