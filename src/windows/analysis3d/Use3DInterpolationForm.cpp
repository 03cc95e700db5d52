/*
 * Shows one dialog for several volume operations and runs the chosen one after the dialog has
 * closed. The window title is the selector: FormActivate fills the controls by it and FormClose
 * branches on it, so the caller sets it before ShowModal, and a title that matches none of the
 * compared constants counts as an interpolation. ProcessingStatus.CancelRequested carries the
 * answer from the buttons to FormClose and on to the caller. The chosen factors and pick ranges
 * stay in the global VolumeOperations, from where the next dialog preselects them.
 */
#include "windows/analysis3d/Use3DInterpolationForm.h"

#include "base/NumericRoutines.h"
#include "datafile/ProjectTree.h"
#include "datafile/TraceRecord.h"
#include "model/HeaderGlobals.h"
#include "model/ProcessingStatus.h"
#include "model/StepGlobals.h"
#include "platform/BinaryFile.h"
#include "platform/Dialogs.h"
#include "platform/QtValues.h"
#include "processing/SequenceExecutor.h"
#include "volume3d/Volume3DOperations.h"
#include "volume3d/Volume3DState.h"
#include "windows/shell/InputQueryForm.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>

using platform::AnsiToQString;
using platform::QStringToAnsi;


TUse3DInterpolationForm::TUse3DInterpolationForm(QWidget* parent) : QDialog(parent) {
  setObjectName("Use3DInterpolationForm");
  XInterGroupBox = Group(XInterGroup, "XInterGroup", "x-interpolation: ", 8);
  YInterGroupBox = Group(YInterGroup, "YInterGroup", "y-interpolation: ", 108);
  ZInterGroupBox = Group(ZInterGroup, "ZInterGroup", "z-interpolation: ", 208);
  Label1 = new QLabel("processing label", this);
  Label1->setObjectName("Label1");
  Label1->setGeometry(8, 140, 120, 20);
  SpinEdit1 = new QSpinBox(this);
  SpinEdit1->setObjectName("SpinEdit1");
  SpinEdit1->setRange(-999, 999);
  SpinEdit1->setGeometry(130, 140, 70, 24);
  SpinEdit1->setToolTip("enter the processing label for defining the file-extension of the interpolated 3D-file");
  CheckZeroTracesAndGeometry = new QCheckBox(AnsiToQString(kCheckZeroTracesCaption), this);
  CheckZeroTracesAndGeometry->setObjectName("CheckZeroTracesAndGeometry");
  CheckZeroTracesAndGeometry->setGeometry(8, 172, 280, 22);
  CloseButton = new QPushButton("start", this);
  CloseButton->setObjectName("CloseButton");
  CloseButton->setGeometry(8, 204, 90, 26);
  CancelButton = new QPushButton("cancel", this);
  CancelButton->setObjectName("CancelButton");
  CancelButton->setGeometry(108, 204, 90, 26);
  ProcLabelsMemo = new QListWidget(this);
  ProcLabelsMemo->setObjectName("ProcLabelsMemo");
  ProcLabelsMemo->setGeometry(316, 8, 60, 222);
  connect(CloseButton, &QPushButton::clicked, this, [this] { CloseButtonClick(); });
  connect(CancelButton, &QPushButton::clicked, this, [this] { CancelButtonClick(); });
  // Unlike the radio choices, which FormClose collects, this one is written to VolumeOperations as
  // soon as it changes.
  connect(CheckZeroTracesAndGeometry, &QCheckBox::toggled, this,
          [](bool on) { VolumeOperations.CheckZeroTracesAndGeometry = on; });
  // True for the lifetime of the object, not just while it is visible. The destructor resets it.
  VolumeOperations.DialogOpen = true;
}

TUse3DInterpolationForm::~TUse3DInterpolationForm() { VolumeOperations.DialogOpen = false; }

// Creates the box and fills the caller's group pointer. The click handler keeps the title pointer,
// so the text has to outlive the box. The callers pass literals.
QGroupBox* TUse3DInterpolationForm::Group(QButtonGroup*& group, const char* name, const char* title, int x) {
  auto* box = new QGroupBox(title, this);
  box->setObjectName(QString(name) + "Box");
  box->setGeometry(x, 8, 96, 124);
  group = new QButtonGroup(box);
  group->setObjectName(name);
  // A choice shows at once in the group's title, as it is what the run takes.
  connect(group, &QButtonGroup::idClicked, this, [box, group, title](int) {
    // The title is built anew from the bare prefix each time, so "x-interpolation: 2" turns into
    // "x-interpolation: 4" and does not grow.
    const QAbstractButton* b = group->checkedButton();
    box->setTitle(QString(title) + (b ? b->text() : QString()));
  });
  return box;
}

void TUse3DInterpolationForm::SetItems(QGroupBox* box, QButtonGroup* group, const std::vector<std::string>& items,
                                       int selected) {
  // A button group does not own its buttons, so they are deleted by hand. The loop walks a copy of
  // the list, which removeButton does not disturb.
  for (QAbstractButton* b : group->buttons()) {
    group->removeButton(b);
    delete b;
  }
  // The id is both the position and the value FormClose calculates with, so it has to count from 0
  // in the order of the items. The third item, id 2, sits at y = 20 + 16 * 2 = 52.
  int id = 0;
  for (const std::string& item : items) {
    auto* radio = new QRadioButton(AnsiToQString(item), box);
    radio->setObjectName(QString("%1Item%2").arg(group->objectName()).arg(id));
    radio->setGeometry(8, 20 + 16 * id, 80, 16);
    // Qt does not show a child by itself when it is added to a box that is already visible.
    radio->show();
    group->addButton(radio, id++);
  }
  SetRadioItemIndex(group, selected);
}

std::string TUse3DInterpolationForm::Operation() const { return QStringToAnsi(windowTitle()); }

void TUse3DInterpolationForm::FormActivate() {
  // Only "start" runs the operation; closing the dialog otherwise cancels it.
  ProcessingStatus.CancelRequested = true;
  const std::string op = Operation();
  CheckZeroTracesAndGeometry->setVisible(true);
  CheckZeroTracesAndGeometry->setChecked(false);
  const auto& o = VolumeOperations;
  if (op == kPicksCaption) {
    for (QWidget* w : std::initializer_list<QWidget*>{CancelButton, Label1, SpinEdit1, ProcLabelsMemo}) w->hide();
    CloseButton->setText("close");
    const std::vector<std::string> ranges = {"1", "2", "3", "4", "5", "6"};
    // The ranges start at 1 and the items at 0: a stored 3 selects item 2, and FormClose adds the
    // 1 again.
    SetItems(XInterGroupBox, XInterGroup, ranges, o.PickInterpolationX - 1);
    SetItems(YInterGroupBox, YInterGroup, ranges, o.PickInterpolationY - 1);
    SetItems(ZInterGroupBox, ZInterGroup, ranges, o.PickInterpolationZ - 1);
    CheckZeroTracesAndGeometry->hide();
  } else {
    for (QWidget* w : std::initializer_list<QWidget*>{CancelButton, Label1, SpinEdit1, ProcLabelsMemo}) w->show();
    CloseButton->setText("start");
    // The three operations named here take no factors and get empty groups. The test matches the
    // branches of FormClose, so a new operation without factors has to be added in both places.
    const bool interpolation = op != kFlipCaption && op != kNormalizeCaption && op != kShiftCutsCaption;
    const std::vector<std::string> factors = {"1", "2", "4", "8"};
    const std::vector<std::string> none;
    // The items are powers of two, so the logarithm is the index: factor 4 selects item 2, and
    // FormClose gets it back as 1 << 2 = 4.
    SetItems(XInterGroupBox, XInterGroup, interpolation ? factors : none, CeilLog2(o.VolumeInterpolationX));
    SetItems(YInterGroupBox, YInterGroup, interpolation ? factors : none, CeilLog2(o.VolumeInterpolationY));
    SetItems(ZInterGroupBox, ZInterGroup, interpolation ? factors : none, CeilLog2(o.VolumeInterpolationZ));
    // The labels already used for the current 3D file.
    const std::string saved = Header.DataFileNames[1];
    // The scan takes no file name, so the header's name is replaced by the primary 3D file for the
    // call and put back right after.
    Header.DataFileNames[1] = Volume3DState.Volume3DFileName[1];
    TUsedLabelFlags used{};
    ScanUsedProcdataExtensions(used);
    Header.DataFileNames[1] = saved;
    ProcLabelsMemo->clear();
    // Unused labels get an empty row, so that the row number equals the label: label 7 is in row
    // 7.
    for (std::size_t n = 0; n < 100; ++n)
      ProcLabelsMemo->addItem(n < used.size() && used[n] ? QString::number(n) : QString());
  }
  const int frameW = frameGeometry().width() - width(), frameH = frameGeometry().height() - height();
  // The size follows the right edge of the list and the bottom of the button: 376 + 2 by 230 + 2,
  // plus the frame. Hidden controls keep their geometry, so the dialog is equally large for the
  // picks.
  resize(ProcLabelsMemo->geometry().right() + 1 + frameW + 2, CloseButton->geometry().bottom() + 1 + frameH + 2);
}

void TUse3DInterpolationForm::CloseButtonClick() {
  // Cleared before done() ends the modal loop, because FormClose, which runs next, returns at once
  // while the flag is set.
  ProcessingStatus.CancelRequested = false;
  done(platform::mrOk);
}

void TUse3DInterpolationForm::CancelButtonClick() {
  ProcessingStatus.CancelRequested = true;
  done(platform::mrCancel);
}

int TUse3DInterpolationForm::ShowModal() {
  FormActivate();
  const int result = platform::Dialogs::RunModal("Use3DInterpolationForm", [this] { return exec(); });
  // Called after the modal loop has ended, so a long operation runs with the dialog already
  // closed.
  FormClose();
  return result;
}

void TUse3DInterpolationForm::FormClose() {
  if (ProcessingStatus.CancelRequested) return;
  StepGlobals.ProcessingLabel = ProcessingLabelFromText(QStringToAnsi(SpinEdit1->text()));
  QApplication::setOverrideCursor(Qt::WaitCursor);
  const std::string op = Operation();
  auto& o = VolumeOperations;
  auto& volume = Volume3DState.Volume3D;
  // A group without a checked item counts as item 0, which means factor 1 or pick range 1.
  const auto item = [](const QButtonGroup* g) { return std::max(0, RadioItemIndex(g)); };
  if (op == kPicksCaption) {
    // For the picks nothing is calculated here: the ranges are only stored.
    o.PickInterpolationX = item(XInterGroup) + 1;
    o.PickInterpolationY = item(YInterGroup) + 1;
    o.PickInterpolationZ = item(ZInterGroup) + 1;
  } else if (op == kFlipCaption) {
    WriteFlipXYSorted3DFile(volume, 1);
  } else if (op == kNormalizeCaption) {
    WriteNormalized3DFile(volume, 1);
  } else if (op == kShiftCutsCaption) {
    // One step of the flow, run by the step dispatcher with the window's table.
    const std::string saved = Header.DataFileNames[1];
    // The sequence works on the header's data file, so the primary 3D file takes that place until
    // the run is over.
    Header.DataFileNames[1] = Volume3DState.Volume3DFileName[1];
    StepGlobals.StepName = op;
    // The whole flow is emptied, so that no step of an earlier one can run along with this single
    // step.
    for (auto& step : StepGlobals.SequenceProcessingFlow) step = EmptyStepRecord();
    SetStepRecordName(StepGlobals.SequenceProcessingFlow[0], op);
    StepGlobals.SequenceProcessingFlow[0].DialogCode = 10;
    StepGlobals.ProcessingFlowStepCount = 1;
    bool firstStep = true, unused = false, stop = false;
    std::int32_t width = kSequenceReportLineWidth;
    platform::TBinaryFile report;
    RunProcessingSequence(firstStep, unused, stop, ProcessingStatus.CancelRequested, true, 1, 1, report, false,
                          width);
    // Only a run that was not stopped makes its output the primary file. Otherwise the former name
    // stays.
    if (!stop) Volume3DState.Volume3DFileName[1] = TraceIo.OutputDataFileName;
    Header.DataFileNames[1] = saved;
  } else {
    // Turns the item index back into the factor: items 0 to 3 give 1, 2, 4 and 8.
    o.VolumeInterpolationX = 1 << item(XInterGroup);
    o.VolumeInterpolationY = 1 << item(YInterGroup);
    o.VolumeInterpolationZ = 1 << item(ZInterGroup);
    Interpolate3DFile(o.VolumeInterpolationX, o.VolumeInterpolationY, o.VolumeInterpolationZ, volume, 1);
  }
  QApplication::restoreOverrideCursor();
}
