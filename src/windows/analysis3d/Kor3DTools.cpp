/*
 * Adds three entries to a window's menu and runs what they start: the interpolation and sorting
 * dialog on the primary 3D file, and a panel that adjusts two 3D files. The panel's controls and
 * the global AdjustPanel mirror each other: TakeAdjustEdits copies the controls into it before a
 * run, ShowAdjustPanel copies it back when the engine reports a change. The constructor also hangs
 * callbacks on the global Read3DHooks and AdjustHooks, so that a read in progress can ask for a
 * size choice or start the adjustment. The destructor takes them off again.
 */
#include "windows/analysis3d/Kor3DTools.h"

#include "model/HeaderGlobals.h"
#include "model/ProcessingStatus.h"
#include "platform/Dialogs.h"
#include "platform/QtValues.h"
#include "platform/widgets/OwnedModalRun.h"
#include "platform/widgets/WindowRunGuard.h"
#include "volume3d/Adjust3DFiles.h"
#include "volume3d/Read3DData.h"
#include "volume3d/Volume3DState.h"
#include "windows/analysis3d/Use3DInterpolationForm.h"
#include "windows/shell/InputQueryForm.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QFileDialog>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>

using platform::AnsiToQString;
using platform::QStringToAnsi;


namespace {

// The "max. 3D-datapoints reached" box of the query dialog for the sizes of
// the file being read.
T3DSizeChoice AskSizeChoice(QWidget* window, std::int32_t sizeX, std::int32_t sizeY) {
  // The dialog and this function talk through the global InputQuery: the sizes go in here and the
  // two choice flags come back.
  InputQuery.Volume3DSizeX = sizeX;
  InputQuery.Volume3DSizeY = sizeY;
  // Both flags are cleared first, so that a choice left from an earlier question cannot pass for
  // an answer to this one.
  InputQuery.Max3DRescaleChosen = InputQuery.Max3DSubdivideChosen = false;
  auto* form = new TInputQueryForm(window);
  // Only the boxes directly on the form are switched. Boxes nested inside the size box keep their
  // state and appear along with it.
  for (QGroupBox* box : form->findChildren<QGroupBox*>())
    if (box->parent() == form) box->setVisible(box == form->Max3DDataPointsGroupBox);
  platform::RunOwnedModal(form, [form] { return form->ShowModal(); });
  // With neither flag set, as after closing the dialog without a choice, the answer is Cancel.
  // Rescale wins if both are set.
  const T3DSizeChoice choice = InputQuery.Max3DRescaleChosen     ? T3DSizeChoice::Rescale
                               : InputQuery.Max3DSubdivideChosen ? T3DSizeChoice::Subdivide
                                                                 : T3DSizeChoice::Cancel;
  InputQuery.Max3DRescaleChosen = InputQuery.Max3DSubdivideChosen = false;
  return choice;
}

QLineEdit* Edit(QWidget* parent, const char* name) {
  auto* e = new QLineEdit(parent);
  e->setObjectName(name);
  return e;
}

QPlainTextEdit* Memo(QWidget* parent, const char* name) {
  auto* m = new QPlainTextEdit(parent);
  m->setObjectName(name);
  m->setReadOnly(true);
  return m;
}

QPushButton* Button(QWidget* parent, const char* name, const char* caption) {
  auto* b = new QPushButton(caption, parent);
  b->setObjectName(name);
  return b;
}

// The line break goes in front of each line but the first, so {"a", "b"} becomes "a\nb" with no
// empty line at the end. An empty list clears the memo.
void ShowLines(QPlainTextEdit* memo, const std::vector<std::string>& lines) {
  QString text;
  for (std::size_t i = 0; i < lines.size(); ++i) text += (i ? "\n" : "") + AnsiToQString(lines[i]);
  memo->setPlainText(text);
}

} // namespace

// The window is the QObject parent and deletes the tools with itself. The object name set here is
// the key by which Kor3DToolsOf finds them again.
TKor3DTools::TKor3DTools(QWidget* window, QMenu* menu) : QObject(window), window_(window) {
  setObjectName("Kor3DTools");
  Interpolate3Dfile1 = menu->addAction("Interpolate current 3D-file");
  Interpolate3Dfile1->setObjectName("Interpolate3Dfile1");
  flipXYSorting1 = menu->addAction("flipXYSorting 3D-file");
  flipXYSorting1->setObjectName("flipXYSorting1");
  adjust23Dfiles1 = menu->addAction("adjust 2 3D-files");
  adjust23Dfiles1->setObjectName("adjust23Dfiles1");
  connect(Interpolate3Dfile1, &QAction::triggered, this, [this] { Interpolate3Dfile1Click(); });
  connect(flipXYSorting1, &QAction::triggered, this, [this] { flipXYSorting1Click(); });
  connect(adjust23Dfiles1, &QAction::triggered, this, [this] { adjust23Dfiles1Click(); });
  // The panel is built before the hooks are set, because two of them reach into its controls.
  CreateAdjustPanel();

  // The first argument is not needed: the question depends on the two sizes alone.
  Read3DHooks.ChooseSize = [this](std::int32_t, std::int32_t sizeX, std::int32_t sizeY) {
    return AskSizeChoice(window_, sizeX, sizeY);
  };
  // A second file of other sizes is adjusted in place of being read.
  Read3DHooks.StartAdjustment = [this](std::int32_t label) {
    // The spin box holds 0 to 99, so a label of 120 would arrive in the panel state as 99.
    AdjustProcessingSpinEdit->setValue(label);
    // Shown before TakeAdjustEdits, which copies the visibility into AdjustPanel. In the other
    // order the next ShowAdjustPanel would hide the panel again.
    Adjust3DFilesGroupBox->show();
    TakeAdjustEdits();
    ShowAdjustSelect3DFilesInformations();
    AdjustStartClick();
  };
  AdjustHooks.PanelChanged = [this] { ShowAdjustPanel(); };
}

TKor3DTools::~TKor3DTools() {
  // The volumes live with the 3D window: the cube view sees none afterwards.
  ResetVolume3DState();
  // The callbacks hold this object. Left in place, the next read would call into a deleted one.
  Read3DHooks.ChooseSize = nullptr;
  Read3DHooks.StartAdjustment = nullptr;
  AdjustHooks.PanelChanged = nullptr;
}

void TKor3DTools::CreateAdjustPanel() {
  Adjust3DFilesGroupBox = new QGroupBox("adjust two 3D-files", window_);
  Adjust3DFilesGroupBox->setObjectName("Adjust3DFilesGroupBox");
  auto* grid = new QGridLayout(Adjust3DFilesGroupBox);
  AdjustSelect3DFiles = Button(Adjust3DFilesGroupBox, "AdjustSelect3DFiles", "select two 3D-files for adjusting");
  AdjustPrimaryFileInfo = Memo(Adjust3DFilesGroupBox, "AdjustPrimaryFileInfo");
  AdjustSecondaryFileInfo = Memo(Adjust3DFilesGroupBox, "AdjustSecondaryFileInfo");
  AdjustXStartEdit = Edit(Adjust3DFilesGroupBox, "AdjustXStartEdit");
  AdjustXEndEdit = Edit(Adjust3DFilesGroupBox, "AdjustXEndEdit");
  AdjustYStartEdit = Edit(Adjust3DFilesGroupBox, "AdjustYStartEdit");
  AdjustYEndEdit = Edit(Adjust3DFilesGroupBox, "AdjustYEndEdit");
  AdjustRasterIncrementEdit = Edit(Adjust3DFilesGroupBox, "AdjustRasterIncrementEdit");
  AdjustProcessingSpinEdit = new QSpinBox(Adjust3DFilesGroupBox);
  AdjustProcessingSpinEdit->setObjectName("AdjustProcessingSpinEdit");
  AdjustProcessingSpinEdit->setRange(0, 99);
  AdjustUpdateTraceheaderCoordinates =
      new QCheckBox("update traceheader coordinates", Adjust3DFilesGroupBox);
  AdjustUpdateTraceheaderCoordinates->setObjectName("AdjustUpdateTraceheaderCoordinates");
  // Set before the toggled signal is connected further down, so it does not yet write to
  // AdjustPanel.
  AdjustUpdateTraceheaderCoordinates->setChecked(true);
  AdjustStatusMemo = Memo(Adjust3DFilesGroupBox, "AdjustStatusMemo");
  AdjustStart = Button(Adjust3DFilesGroupBox, "AdjustStart", "Start");
  AdjustCancel = Button(Adjust3DFilesGroupBox, "AdjustCancel", "Cancel");
  int row = 0;
  grid->addWidget(AdjustSelect3DFiles, row++, 0, 1, 4);
  grid->addWidget(AdjustPrimaryFileInfo, row, 0, 1, 2);
  grid->addWidget(AdjustSecondaryFileInfo, row++, 2, 1, 2);
  // The row is captured by reference, so each ++row below moves the following pairs down. A pair
  // takes two columns: 0 and 1 on the left, 2 and 3 on the right.
  const auto labelled = [&](const char* text, QWidget* w, int column) {
    grid->addWidget(new QLabel(text, Adjust3DFilesGroupBox), row, column);
    grid->addWidget(w, row, column + 1);
  };
  labelled("x-start:", AdjustXStartEdit, 0);
  labelled("x-end:", AdjustXEndEdit, 2);
  ++row;
  labelled("y-start:", AdjustYStartEdit, 0);
  labelled("y-end:", AdjustYEndEdit, 2);
  ++row;
  labelled("raster increment:", AdjustRasterIncrementEdit, 0);
  labelled("processing label:", AdjustProcessingSpinEdit, 2);
  ++row;
  grid->addWidget(AdjustUpdateTraceheaderCoordinates, row++, 0, 1, 4);
  grid->addWidget(AdjustStatusMemo, row++, 0, 1, 4);
  grid->addWidget(AdjustStart, row, 0, 1, 2);
  grid->addWidget(AdjustCancel, row, 2, 1, 2);
  // In a window without a layout the panel is still a child of the window, but nothing places it.
  if (window_->layout()) window_->layout()->addWidget(Adjust3DFilesGroupBox);
  Adjust3DFilesGroupBox->hide();
  connect(AdjustSelect3DFiles, &QPushButton::clicked, this, [this] { AdjustSelect3DFilesClick(); });
  connect(AdjustStart, &QPushButton::clicked, this, [this] { AdjustStartClick(); });
  connect(AdjustCancel, &QPushButton::clicked, this, [this] { AdjustCancelClick(); });
  // Of the inputs, only this box is taken over at once. The texts and the label are read when
  // files are chosen or a run starts.
  connect(AdjustUpdateTraceheaderCoordinates, &QCheckBox::toggled, this, [this] { TakeAdjustEdits(); });
}

void TKor3DTools::ShowAdjustPanel() {
  // While this is set TakeAdjustEdits returns at once, so a signal raised during the refill cannot
  // copy half-updated controls back into AdjustPanel. The label and the check box are not
  // refilled: they only go from control to state.
  syncing_ = true;
  const TAdjustPanel& p = AdjustPanel;
  Adjust3DFilesGroupBox->setVisible(p.Visible);
  ShowLines(AdjustPrimaryFileInfo, p.PrimaryFileInfo);
  ShowLines(AdjustSecondaryFileInfo, p.SecondaryFileInfo);
  AdjustXStartEdit->setText(AnsiToQString(p.XStart));
  AdjustXEndEdit->setText(AnsiToQString(p.XEnd));
  AdjustYStartEdit->setText(AnsiToQString(p.YStart));
  AdjustYEndEdit->setText(AnsiToQString(p.YEnd));
  AdjustRasterIncrementEdit->setText(AnsiToQString(p.RasterIncrement));
  ShowLines(AdjustStatusMemo, p.Status.Lines());
  syncing_ = false;
  // Lets the new status be painted while a run keeps the event loop waiting. Other pending events
  // are handled here too, which is why syncing_ is cleared before.
  QApplication::processEvents();
}

void TKor3DTools::TakeAdjustEdits() {
  if (syncing_) return;
  TAdjustPanel& p = AdjustPanel;
  // isVisibleTo asks whether the panel would show if the window did, so a hidden window does not
  // make the panel count as closed.
  p.Visible = Adjust3DFilesGroupBox->isVisibleTo(window_);
  p.XStart = QStringToAnsi(AdjustXStartEdit->text());
  p.XEnd = QStringToAnsi(AdjustXEndEdit->text());
  p.YStart = QStringToAnsi(AdjustYStartEdit->text());
  p.YEnd = QStringToAnsi(AdjustYEndEdit->text());
  p.RasterIncrement = QStringToAnsi(AdjustRasterIncrementEdit->text());
  p.ProcessingLabel = AdjustProcessingSpinEdit->value();
  p.UpdateTraceheaderCoordinates = AdjustUpdateTraceheaderCoordinates->isChecked();
}

void TKor3DTools::adjust23Dfiles1Click() {
  // Control and state are changed together, as the next ShowAdjustPanel sets the visibility from
  // AdjustPanel.
  Adjust3DFilesGroupBox->show();
  AdjustPanel.Visible = true;
}

void TKor3DTools::AdjustCancelClick() {
  Adjust3DFilesGroupBox->hide();
  AdjustPanel.Visible = false;
}

void TKor3DTools::AdjustSelect3DFilesClick() {
  // Emptied first, so that after a cancelled dialog no files of an earlier choice are left.
  OpenDialogFiles.clear();
  const int result = platform::Dialogs::RunModal("OpenDialog1", [this] {
    QFileDialog dialog(window_, "single 3D-file choice");
    dialog.setFileMode(QFileDialog::ExistingFiles);
    if (dialog.exec() != QDialog::Accepted) return int(platform::mrCancel);
    for (const QString& f : dialog.selectedFiles()) OpenDialogFiles.push_back(platform::QStringToPath(f));
    return int(platform::mrOk);
  });
  // Fewer than two files leave the former pair in place. Of three or more, the first two count and
  // the rest are ignored.
  if (result != platform::mrOk || OpenDialogFiles.size() < 2) return;
  Volume3DState.Volume3DFileName[1] = OpenDialogFiles[0];
  Volume3DState.Volume3DFileName[2] = OpenDialogFiles[1];
  TakeAdjustEdits();
  ShowAdjustSelect3DFilesInformations();
}

// The member hides the engine's function of the same name, hence the :: in the call below. Without
// it the method would call itself without end.
void TKor3DTools::AdjustStartClick() {
  TakeAdjustEdits();
  QApplication::setOverrideCursor(Qt::WaitCursor);
  ::AdjustStartClick();
  QApplication::restoreOverrideCursor();
  ShowAdjustPanel();
}

// The caption does more than label the dialog: the form compares it with its constants to pick the
// operation.
void TKor3DTools::RunOperationsDialog(const char* caption) {
  if (Volume3DState.Volume3DFileName[1].empty()) return;
  // The operation and the read of its file are the window's run: the window
  // does not go under them.
  const platform::TWindowRunGuard run(window_);
  auto* form = new TUse3DInterpolationForm(window_);
  Use3DInterpolationForm = form;
  // Must come before ShowModal, which reads the title to fill the controls.
  form->setWindowTitle(caption);
  platform::RunOwnedModal(form, [form] { return form->ShowModal(); }, [this] { Use3DInterpolationForm = nullptr; });
  Use3DInterpolationForm = nullptr;
  Volume3DState.OverlayLoadActive = false;
  // The operation has already run inside ShowModal. The flag is still true when the dialog was
  // left without "start", and then the loaded volume stays as it is.
  if (ProcessingStatus.CancelRequested) return;
  // The new file becomes the loaded one.
  bool error = false;
  std::string name = Volume3DState.Volume3DFileName[1];
  Read3DDataIntoRam(name, error, 1, Volume3DState.Volume3D, Volume3DState.Volume3DFileFormat[1], false);
  // Further processing needs a volume that was read without error, and the hook may be unset.
  if (!error && AdjustHooks.Apply3DProcessing) AdjustHooks.Apply3DProcessing();
}

void TKor3DTools::Interpolate3Dfile1Click() { RunOperationsDialog(kInterpolateCaption); }
void TKor3DTools::flipXYSorting1Click() { RunOperationsDialog(kFlipCaption); }

// A second call for the same window returns the existing tools and ignores the menu, so the
// entries do not appear twice.
TKor3DTools* Install3DTools(QWidget* window, QMenu* menu) {
  if (TKor3DTools* tools = Kor3DToolsOf(window)) return tools;
  return new TKor3DTools(window, menu);
}

// Only direct children count, so the tools of a window nested in this one are not mistaken for its
// own. A null window gives null.
TKor3DTools* Kor3DToolsOf(QWidget* window) {
  return window ? window->findChild<TKor3DTools*>("Kor3DTools", Qt::FindDirectChildrenOnly) : nullptr;
}
