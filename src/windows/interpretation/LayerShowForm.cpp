/*
 * Runs the dialog that makes a layer show, a velocity file or a report. FormActivate sets the
 * dialog up for the task given by the LayerShowPanelState flags, and StartButtonClick branches on
 * the same flags. The controls write into the shared LayerShowInputs, LayerVelocityControls and
 * LayerCodeTable, and ShowDistanceParameters brings shared values back into the controls.
 * Callbacks stored in LayerVelocityControls connect the velocity computation with the dialog for
 * markers, new velocities and the core file. ShowModal calls FormActivate first, so that the
 * dialog opens with the values of the current profile.
 */
#include "windows/interpretation/LayerShowForm.h"

#include "analysis2d/DataAnalysisState.h"
#include "analysis2d/LayerShowMode.h"
#include "analysis2d/SlotLoading.h"
#include "base/NumberText.h"
#include "datafile/ProfileRange.h"
#include "datafile/ProjectTree.h"
#include "geometry/EditValueFillers.h"
#include "interpretation/LayerShowBuild.h"
#include "interpretation/LayerShowVelocities.h"
#include "model/EditValues.h"
#include "model/LayerCodeTable.h"
#include "model/HeaderGlobals.h"
#include "model/PlotWindowState.h"
#include "model/Settings.h"
#include "platform/Dialogs.h"
#include "platform/FloatText.h"
#include "platform/Paths.h"
#include "platform/QtValues.h"
#include "platform/Rounding.h"
#include "windows/shell/ReportList.h"
#include "windows/shell/WindowRegistry.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include <algorithm>
#include <cctype>

namespace {

using platform::AnsiToQString;
using platform::QStringToAnsi;

std::string Upper(std::string s) {
  // The unsigned char parameter matters: toupper is undefined for negative values, which ANSI
  // letters above 127 would give as plain char.
  std::transform(s.begin(), s.end(), s.begin(),
                 [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
  return s;
}

std::string WithoutExtension(const std::string& name) { return platform::ChangeFileExt(name, ""); }

// The label goes into column 0 and the edit into column 1 of the row; the box is the parent of
// both and deletes them.
QLineEdit* DistanceEdit(QGroupBox* box, QGridLayout* grid, int row, const char* name, const char* caption) {
  grid->addWidget(new QLabel(caption, box), row, 0);
  auto* e = new QLineEdit(box);
  e->setObjectName(name);
  grid->addWidget(e, row, 1);
  return e;
}

QPushButton* Button(QWidget* parent, const char* name, const char* caption) {
  auto* b = new QPushButton(caption, parent);
  b->setObjectName(name);
  return b;
}

QCheckBox* Check(QWidget* parent, const char* name, const char* caption) {
  auto* b = new QCheckBox(caption, parent);
  b->setObjectName(name);
  return b;
}

void TakeNumber(QLineEdit* edit, float& value) {
  const std::string text = QStringToAnsi(edit->text());
  // An empty field or a lone minus sign is a number still being typed, so the value stays. Other
  // bad text leaves through the EConvertError of TextToSingle, which the caller has to catch.
  if (text.empty() || text == "-") return;
  TextToSingle(text, value);
}

// What the velocity computation asks of the dialog; set again at every
// start, so that a reset of the controls never leaves them unset.
void InstallVelocityHooks() {

}

} // namespace

TLayerShowForm::TLayerShowForm(QWidget* parent) : TShellForm("LayerShowForm", "layer show", parent) {
  auto* top = new QVBoxLayout(this);

  ControlPanel = new QGroupBox("control panel", this);
  ControlPanel->setObjectName("ControlPanel");
  auto* cp = new QGridLayout(ControlPanel);
  FileNameEdit = new QLineEdit(ControlPanel);
  FileNameEdit->setObjectName("FileNameEdit");
  FileNameEdit->setToolTip("enter the file name without extension for:  creating layer or creating report or "
                           "creating velocity file");
  FileNameExistLabel = new QLabel(ControlPanel);
  FileNameExistLabel->setObjectName("FileNameExistLabel");
  AutomaticName = Check(ControlPanel, "AutomaticName", "automatic name");
  StartButton = Button(ControlPanel, "StartButton", "start");
  CloseButton = Button(ControlPanel, "CloseButton", "close");
  cp->addWidget(FileNameEdit, 0, 0, 1, 2);
  cp->addWidget(FileNameExistLabel, 1, 0);
  cp->addWidget(AutomaticName, 1, 1);
  cp->addWidget(StartButton, 2, 0);
  cp->addWidget(CloseButton, 2, 1);
  top->addWidget(ControlPanel);

  DistanceGroupBox = new QGroupBox("distance parameters", this);
  DistanceGroupBox->setObjectName("DistanceGroupBox");
  auto* dg = new QGridLayout(DistanceGroupBox);
  StartPosEdit = DistanceEdit(DistanceGroupBox, dg, 0, "StartPosEdit", "start position:");
  EndPosEdit = DistanceEdit(DistanceGroupBox, dg, 1, "EndPosEdit", "end position:");
  IncrementEdit = DistanceEdit(DistanceGroupBox, dg, 2, "IncrementEdit", "increment:");
  top->addWidget(DistanceGroupBox);

  CreateGroupBox1 = new QGroupBox("input ", this);
  CreateGroupBox1->setObjectName("CreateGroupBox1");
  auto* ig = new QGridLayout(CreateGroupBox1);
  VelocityChoice = new QButtonGroup(this);
  // The button ids follow the order of these captions, and StartButtonClick hands the checked id
  // on as VelocitySource. A caption moved to another place would therefore select another source.
  static const char* const kChoices[] = {"mean single vel.", "layer single vel.", "velocity file",
                                         "mean pick velocities"};
  for (int i = 0; i < 4; ++i) {
    auto* r = new QRadioButton(kChoices[i], CreateGroupBox1);
    r->setObjectName(QString("VelocityChoice%1").arg(i));
    VelocityChoice->addButton(r, i);
    VelocityChoiceItems.push_back(r);
    ig->addWidget(r, i, 0);
  }
  VelocityChoiceItems[0]->setChecked(true);
  InterpolateLayer = Check(CreateGroupBox1, "InterpolateLayer", "interpolate layer");
  InterpolateLayer->setChecked(true);
  InterpolateLayerBetweenComments = Check(CreateGroupBox1, "InterpolateLayerBetweenComments", "< comments >");
  PickFileChoice = Button(CreateGroupBox1, "PickFileChoice", "pick files");
  PickFilesListBox = new QListWidget(CreateGroupBox1);
  PickFilesListBox->setObjectName("PickFilesListBox");
  VelocityFileChoice = Button(CreateGroupBox1, "VelocityFileChoice", "velocity file");
  VelocityFileLabel = new QLabel(CreateGroupBox1);
  VelocityFileLabel->setObjectName("VelocityFileLabel");
  ig->addWidget(InterpolateLayer, 4, 0);
  ig->addWidget(InterpolateLayerBetweenComments, 4, 1);
  ig->addWidget(PickFileChoice, 5, 0);
  ig->addWidget(PickFilesListBox, 6, 0, 1, 2);
  ig->addWidget(VelocityFileChoice, 7, 0);
  ig->addWidget(VelocityFileLabel, 7, 1);
  top->addWidget(CreateGroupBox1);

  // BuildVelocityGroups creates the two boxes that are added next, so it has to run before them;
  // the same order holds for the report and correction groups.
  BuildVelocityGroups();
  top->addWidget(LayerVelocityGroupBox);
  top->addWidget(VelGroupBox2);
  BuildReportGroup();
  top->addWidget(ReportGroupBox);
  BuildCorrectGroup();
  top->addWidget(CorrectGroupBox);
  top->addWidget(ListBox1);
  top->addWidget(ExitListBox1);

  connect(StartButton, &QPushButton::clicked, this, [this] { StartButtonClick(); });
  connect(CloseButton, &QPushButton::clicked, this, [this] { reject(); });
  connect(PickFileChoice, &QPushButton::clicked, this, [this] { PickFileChoiceClick(); });
  connect(VelocityFileChoice, &QPushButton::clicked, this, [this] { VelocityFileChoiceClick(); });
  // clicked comes from the user and not from setChecked, so FormActivate calls AutomaticNameClick
  // itself.
  connect(AutomaticName, &QCheckBox::clicked, this, [this] { AutomaticNameClick(); });
  // textChanged also comes from setText, so a name filled in by AutomaticNameClick updates the
  // "file already exists" label as well.
  connect(FileNameEdit, &QLineEdit::textChanged, this, [this] { FileNameEditChange(); });
  connect(InterpolateLayer, &QCheckBox::clicked, this, [this] { InterpolateLayerClick(); });
  connect(InterpolateLayerBetweenComments, &QCheckBox::toggled, this,
          [](bool on) { LayerShowInputs.InterpolateLayerBetweenComments = on; });
  // The choice decides whether the velocity file button is enabled, which ShowDistanceParameters
  // works out.
  connect(VelocityChoice, &QButtonGroup::idClicked, this, [this](int) { ShowDistanceParameters(); });
  for (QLineEdit* e : {StartPosEdit, EndPosEdit, IncrementEdit})
    connect(e, &QLineEdit::textEdited, this, [this] {
      // The flag is off while ShowDistanceParameters fills the three edits, so a half-filled set
      // is not read back.
      if (distanceEditsReady_) ReadDistanceParameters();
    });
}

// Builds the boxes for the velocities of the layers and installs the callbacks in
// LayerVelocityControls. The callbacks that need the form look it up through Windows.LayerShowForm
// when they run, because the shared controls do not belong to this form.
void TLayerShowForm::BuildVelocityGroups() {
  LayerVelocityGroupBox = new QGroupBox("velocity box / layer", this);
  LayerVelocityGroupBox->setObjectName("LayerVelocityGroupBox");
  auto* g = new QGridLayout(LayerVelocityGroupBox);
  g->addWidget(new QLabel("layer number", LayerVelocityGroupBox), 0, 0);
  LayerShowColorEdit = new QSpinBox(LayerVelocityGroupBox);
  LayerShowColorEdit->setObjectName("LayerShowColorEdit");
  // The table slot of a layer is this value minus 1, so layer 1 uses slot 0. The range is what
  // keeps that index inside the layer tables.
  LayerShowColorEdit->setRange(1, kLayerShowLayers);
  g->addWidget(LayerShowColorEdit, 0, 1);
  LayerVelocity = new QButtonGroup(this);
  // The ids 0 to 4 are stored as the layer's mode in LayerCodeTable and later serve as index into
  // LayerVelocityItems, so the order of the captions is part of the stored meaning.
  static const char* const kModes[] = {"manual", "amplitude calibration", "multioffset picks",
                                       "core data/1D-models", "pick velocities"};
  for (int i = 0; i < 5; ++i) {
    auto* r = new QRadioButton(kModes[i], LayerVelocityGroupBox);
    r->setObjectName(QString("LayerVelocity%1").arg(i));
    LayerVelocity->addButton(r, i);
    LayerVelocityItems.push_back(r);
    g->addWidget(r, 1 + i, 0);
  }
  LayerVelocityItems[0]->setChecked(true);
  LayerVelocityEdit = new QLineEdit("0", LayerVelocityGroupBox);
  LayerVelocityEdit->setObjectName("LayerVelocityEdit");
  g->addWidget(LayerVelocityEdit, 1, 1);
  VelocityType = new QButtonGroup(this);
  static const char* const kTypes[] = {"layer velocities", "mean velocities"};
  for (int i = 0; i < 2; ++i) {
    auto* r = new QRadioButton(kTypes[i], LayerVelocityGroupBox);
    r->setObjectName(QString("VelocityType%1").arg(i));
    VelocityType->addButton(r, i);
    VelocityTypeItems.push_back(r);
    g->addWidget(r, 2 + i, 1);
  }
  VelocityTypeItems[0]->setChecked(true);
  g->addWidget(new QLabel("reference amplitude", LayerVelocityGroupBox), 6, 0);
  ReferenceAmplitudeEdit = new QLineEdit(LayerVelocityGroupBox);
  ReferenceAmplitudeEdit->setObjectName("ReferenceAmplitudeEdit");
  g->addWidget(ReferenceAmplitudeEdit, 6, 1);
  ReferenceChoice = new QButtonGroup(this);
  // Id 0 is the typed amplitude and id 1 the pick file; ShowDistanceParameters tests for 0 to
  // enable the matching control.
  static const char* const kReferences[] = {"manual", "reference picks"};
  for (int i = 0; i < 2; ++i) {
    auto* r = new QRadioButton(kReferences[i], LayerVelocityGroupBox);
    r->setObjectName(QString("ReferenceChoice%1").arg(i));
    ReferenceChoice->addButton(r, i);
    ReferenceChoiceItems.push_back(r);
    g->addWidget(r, 9 + i, 0);
  }
  ReferenceChoiceItems[0]->setChecked(true);
  ReferenceFileChoice = Button(LayerVelocityGroupBox, "ReferenceFileChoice", "reference picks");
  ReferenceFileChoice->setToolTip("the pick file whose mean amplitude is the reference amplitude");
  g->addWidget(ReferenceFileChoice, 10, 1);
  ReferenceFileLabel = new QLabel(LayerVelocityGroupBox);
  ReferenceFileLabel->setObjectName("ReferenceFileLabel");
  g->addWidget(ReferenceFileLabel, 11, 1);
  LayerVelocitySetAll = Button(LayerVelocityGroupBox, "LayerVelocitySetAll", "set all layer velocities");
  LayerVelocityTakeOverAll = Button(LayerVelocityGroupBox, "LayerVelocityTakeOverAll", "apply on all layers");
  g->addWidget(LayerVelocitySetAll, 12, 0);
  g->addWidget(LayerVelocityTakeOverAll, 12, 1);
  UseConstructionChanges = Check(LayerVelocityGroupBox, "UseConstructionChanges", "use construction change");
  UseConstructionChanges->setToolTip("the velocities change at the construction-change markers of the line");
  g->addWidget(UseConstructionChanges, 13, 0);
  connect(UseConstructionChanges, &QCheckBox::toggled, this,
          [](bool on) { LayerVelocityControls.UseConstructionChanges = on; });
  LayerVelocityControls.ConstructionChanges = [] {
    std::vector<float> positions;
    // The markers of the file in slot 1 are collected into the shared EditValueTable, and the
    // positions are copied out at once into a vector of their own.
    CollectConstructionChangeMarkers(Header.DataFileNames[1]);
    const TEditValueTable& t = EditValueTable;
    // The count is held between 0 and the table's capacity: a count of 3 gives three positions, a
    // negative one gives an empty list.
    for (std::int32_t i = 0; i < std::clamp(t.EditValueCount, 0, kEditValueCapacity); ++i)
      positions.push_back(t.EditValueTimes[static_cast<std::size_t>(i)]);
    return positions;
  };
  // At a construction change the list says so; the user may type new
  // manual velocities until the list is closed.
  LayerVelocityControls.PauseAtConstructionChange = [](int n) {
    TLayerShowForm* form = Windows.LayerShowForm;
    if (!form) return;
    platform::Dialogs::RunModal("ConstructionChangePause", [form, n] {
      // StartVelocity has set the wait cursor. It is taken off while the user types and set again
      // after the loop, so that the restore in StartVelocity still finds its partner.
      QApplication::restoreOverrideCursor();
      form->ListBox1->clear();
      form->ListBox1->addItem(QString::number(n) + ". construction change found - please enter new velocities");
      form->ListBox1->setVisible(true);
      form->ExitListBox1->setText("okay");
      form->ExitListBox1->setVisible(true);
      // The computation stands still here while the dialog goes on handling events. The loop ends
      // when the list is hidden, or when the whole dialog is, since a child of a hidden window
      // does not count as visible.
      while (form->ListBox1->isVisible())
        QApplication::processEvents(QEventLoop::WaitForMoreEvents);
      QApplication::setOverrideCursor(Qt::WaitCursor);
      return static_cast<int>(platform::mrOk);
    });
  };
  // The velocity file then fills the dialog's list, with "close" in its middle.
  LayerVelocityControls.ShowWrittenFile = [](const std::string& fileName) {
    TLayerShowForm* form = Windows.LayerShowForm;
    if (!form) return;
    // The pause at a construction change uses the same button and leaves "okay" on it, so the
    // caption is set again.
    form->ExitListBox1->setText("close");
    ShowAsciiFileInList(fileName, form->ListBox1, form->ExitListBox1);
  };
  // The choice is stored first, because ShowDistanceParameters reads it from LayerVelocityControls
  // to enable either the amplitude edit or the file button.
  connect(ReferenceChoice, &QButtonGroup::idClicked, this, [this](int i) {
    LayerVelocityControls.ReferenceChoice = i;
    ShowDistanceParameters();
  });
  connect(ReferenceFileChoice, &QPushButton::clicked, this, [this] { ReferenceFileChoiceClick(); });
  connect(LayerVelocitySetAll, &QPushButton::clicked, this, [this] {
    if (platform::MessageDlg("you want to set all layer velocities to the actual value?",
                             platform::TMsgDlgType::Information, platform::mbYesNo) != platform::mrYes)
      return;
    // The text is converted into a local value first, so a text that cannot be converted shows its
    // message and leaves the table as it was.
    float v = 0;
    try {
      TextToSingle(QStringToAnsi(LayerVelocityEdit->text()), v);
    } catch (const EConvertError& e) {
      platform::ShowError(e.what());
      return;
    }
    LayerCodeTable.LayerVelocityValues.fill(v);
  });
  connect(LayerVelocityTakeOverAll, &QPushButton::clicked, this, [this] {
    // Copies the mode of the shown layer to the whole table and leaves the velocity values alone.
    // checkedId is -1 when no button is checked, which counts as manual.
    LayerCodeTable.LayerVelocityModes.fill(std::max(0, LayerVelocity->checkedId()));
  });
  InstallVelocityHooks();
  // The core file of "core data/1D-models", asked for when the velocities
  // are computed.
  LayerVelocityControls.ChooseCoreFile = [] {
    std::vector<std::string> files;
    const std::string folder = platform::JoinPath(Settings.ProjectDirectory, "ASCII");
    // A cancelled dialog gives an empty name, which tells the caller that no core file was chosen.
    if (!RunOpenFileDialog(folder, "core-files(*.cor)|*.cor", false, files) || files.empty()) return std::string();
    return files.front();
  };

  PickCorrectDip = Check(LayerVelocityGroupBox, "PickCorrectDip", "correct dip");
  PickCorrectDip->setToolTip(
      "the layer velocities of multioffset picks and pick velocities follow the dip of "
      "the layer boundaries");
  g->addWidget(PickCorrectDip, 7, 0);
  PickCorrectDipCalculateSize = new QSpinBox(LayerVelocityGroupBox);
  PickCorrectDipCalculateSize->setObjectName("PickCorrectDipCalculateSize");
  PickCorrectDipCalculateSize->setRange(1, 1000);
  // The stored value is shown before the signal is connected further down, so filling the box does
  // not write to the shared controls.
  PickCorrectDipCalculateSize->setValue(LayerVelocityControls.PickCorrectDipCalculateSize);
  PickCorrectDipCalculateSize->setToolTip("picks on each side for the dip");
  g->addWidget(PickCorrectDipCalculateSize, 7, 1);
  PickCorrectDipUseMaxVelocity =
      Check(LayerVelocityGroupBox, "PickCorrectDipUseMaxVelocity", "use max. velocity");
  g->addWidget(PickCorrectDipUseMaxVelocity, 8, 0);
  connect(PickCorrectDip, &QCheckBox::toggled, this,
          [](bool on) { LayerVelocityControls.PickCorrectDip = on; });
  connect(PickCorrectDipCalculateSize, &QSpinBox::valueChanged, this,
          [](int n) { LayerVelocityControls.PickCorrectDipCalculateSize = n; });
  connect(PickCorrectDipUseMaxVelocity, &QCheckBox::toggled, this,
          [](bool on) { LayerVelocityControls.PickCorrectDipUseMaxVelocity = on; });

  VelGroupBox2 = new QGroupBox(this);
  VelGroupBox2->setObjectName("VelGroupBox2");
  auto* p = new QVBoxLayout(VelGroupBox2);
  PickfileChoice1 = Button(VelGroupBox2, "PickfileChoice1", "pick files");
  PickFilesListBox1 = new QListWidget(VelGroupBox2);
  PickFilesListBox1->setObjectName("PickFilesListBox1");
  p->addWidget(PickfileChoice1);
  p->addWidget(PickFilesListBox1);

  connect(LayerShowColorEdit, &QSpinBox::valueChanged, this, [this] { LayerShowColorEditChange(); });
  connect(LayerVelocity, &QButtonGroup::idClicked, this, [this](int) { LayerVelocityClick(); });
  // textEdited comes from typing alone. The text that LayerShowColorEditChange sets is rounded to
  // 7 digits and so does not overwrite the stored velocity. While the typed text is no number, the
  // layer keeps its last value without a message.
  connect(LayerVelocityEdit, &QLineEdit::textEdited, this, [this](const QString& t) {
    const std::string text = QStringToAnsi(t);
    if (text.empty() || text == "-") return;
    try {
      TextToSingle(
          text,
          LayerCodeTable.LayerVelocityValues[static_cast<std::size_t>(LayerShowColorEdit->value() - 1)]);
    } catch (const EConvertError&) {
    }
  });
  connect(VelocityType, &QButtonGroup::idClicked, this,
          [](int i) { LayerVelocityControls.VelocityType = i; });
  // The amplitude is stored as typed, without a conversion here, so bad text is not reported at
  // this point.
  connect(ReferenceAmplitudeEdit, &QLineEdit::textEdited, this,
          [](const QString& t) { LayerVelocityControls.ReferenceAmplitudeEdit = QStringToAnsi(t); });
  connect(PickfileChoice1, &QPushButton::clicked, this, [this] { ChoosePickFiles(PickFilesListBox1); });
}

// Brings the mode and velocity of the chosen layer from LayerCodeTable into the controls.
// setChecked does not emit idClicked, so LayerVelocityClick does not run and the table is not
// written while a layer is merely looked at.
void TLayerShowForm::LayerShowColorEditChange() {
  const std::size_t n = static_cast<std::size_t>(LayerShowColorEdit->value() - 1);
  const std::int32_t mode = LayerCodeTable.LayerVelocityModes[n];
  // A stored mode outside 1 to 4 is shown as manual: mode 3 checks button 3, mode 7 checks button
  // 0. The velocity edit is open for the manual case alone.
  LayerVelocityItems[static_cast<std::size_t>(mode >= 1 && mode <= 4 ? mode : 0)]->setChecked(true);
  LayerVelocityEdit->setEnabled(!(mode >= 1 && mode <= 4));
  LayerVelocityEdit->setText(
      AnsiToQString(platform::FormatGeneral(LayerCodeTable.LayerVelocityValues[n], 7)));
}

// Stores the clicked mode for the layer in the spin box, after changing combinations that are not
// allowed. The button and the stored mode are changed together, so that the dialog shows what is
// in the table.
void TLayerShowForm::LayerVelocityClick() {
  int mode = std::max(0, LayerVelocity->checkedId());
  // Layer 1 has no boundary above to calibrate against.
  if (LayerShowColorEdit->value() == 1 && mode == kVelocityAmplitudeCalibration) {
    mode = kVelocityManual;
    LayerVelocityItems[0]->setChecked(true);
  }
  if (mode == kVelocityAmplitudeCalibration) {
    // Amplitude calibration works with layer velocities. Checking the button in code sends no
    // idClicked, so the shared VelocityType has to be set by hand as well.
    VelocityTypeItems[0]->setChecked(true);
    LayerVelocityControls.VelocityType = 0;
  }
  LayerCodeTable.LayerVelocityModes[static_cast<std::size_t>(LayerShowColorEdit->value() - 1)] = mode;
  LayerVelocityEdit->setEnabled(mode == kVelocityManual);
}

// The typed extension is dropped and .VLA put in its place: "line1.dat" leads to line1.VLA in the
// project's ASCII folder. An empty result means that there is no usable name, and StartVelocity
// stops on it.
std::string TLayerShowForm::OutputNameOfVelocity() const {
  const std::string base =
      platform::SafeFileNameComponent(WithoutExtension(QStringToAnsi(FileNameEdit->text())));
  if (base.empty()) return "";
  return platform::JoinPath(platform::JoinPath(Settings.ProjectDirectory, "ASCII"), base + ".VLA");
}

void TLayerShowForm::StartVelocity() {
  TLayerShowBuildInputs& in = LayerShowInputs;
  // The increment is rounded to a whole number of trace distances: with traces 0.05 apart, 0.12
  // gives 2.4, rounded 2, and so 0.1. Without a positive trace distance the division has no
  // meaning and the typed value stays. The edits are then refilled, so that the user sees the
  // value in use.
  if (Header.TraceIncrement > 0) {
    in.LayerShowIncrement =
        static_cast<float>(platform::Round(in.LayerShowIncrement / Header.TraceIncrement) *
                           static_cast<double>(Header.TraceIncrement));
    ShowDistanceParameters();
  }
  in.LayerShowOutputName = OutputNameOfVelocity();
  if (in.LayerShowOutputName.empty()) {
    platform::ShowErrorOk("please enter a file name for the velocity file");
    return;
  }
  // The corrections and the output name have to be in the shared inputs before the computation
  // starts, as it is given no arguments but the error flag.
  TakeCorrections(LayerVelocityControls);
  InstallVelocityHooks();
  QApplication::setOverrideCursor(Qt::WaitCursor);
  bool error = false;
  ComputeLayerShowVelocities(error);
  QApplication::restoreOverrideCursor();
  // The file may exist by now, so the label under the name is worked out again.
  FileNameEditChange();
}

void TLayerShowForm::ShowModal() {
  // exec() blocks until the dialog closes, so the controls have to be filled before it.
  FormActivate();
  platform::Dialogs::RunModal("LayerShowForm", [this] { return exec(); });
}

void TLayerShowForm::FormActivate() {
  LayerShows.ActiveLayerShowWindow = 0;
  // Another line may have been loaded since the last run, so an automatic name is formed anew.
  if (AutomaticName->isChecked()) AutomaticNameClick();
  TLayerShowBuildInputs& in = LayerShowInputs;
  in.LayerShowSRDistance = Header.SRDistance;
  in.LayerShowStart = static_cast<float>(ProfileRange.ProfileStart);
  // The last trace lies one increment less than the trace count from the start: 101 traces 0.5
  // apart from 10 end at 60, not 60.5. The product is formed in double and narrowed to float once.
  // Start, end and increment typed in an earlier run are replaced here.
  in.LayerShowEnd = static_cast<float>(ProfileRange.ProfileStart +
                                       (Header.TraceCount - 1) * static_cast<double>(Header.TraceIncrement));
  in.LayerShowIncrement = Header.TraceIncrement;
  const bool velocity = LayerShowPanelState.CreateVelocityDown;
  // With both flags set the velocity task wins; StartButtonClick and FileNameEditChange keep the
  // same order, so that boxes, name check and action belong to one task.
  const bool report = LayerShowPanelState.CreateReportDown && !velocity;
  ReportGroupBox->setVisible(report);
  ReportCoreData->setEnabled(PlotWindowState.CoreData);
  CorrectGroupBox->setVisible(report || velocity);
  if (report) ActivateReportExtraBoxes();
  // A summary over comment stretches takes no positions; every other task does.
  DistanceGroupBox->setVisible(!(report && Offered(SummaryConstructionData)));
  CreateGroupBox1->setVisible(!velocity && !report);
  LayerVelocityGroupBox->setVisible(velocity);
  VelGroupBox2->setVisible(velocity);
  if (velocity) {
    // The table may have changed while the dialog was closed, so the shown layer is read again.
    LayerShowColorEditChange();
    PickFilesListBox1->clear();
    for (const std::string& f : in.PickFileNames)
      PickFilesListBox1->addItem(platform::MessageTextToQString(Upper(platform::ExtractFileName(f))));
  }
  const bool compact = Settings.CompactLayout;
  VelocityChoiceItems[0]->setText(compact ? "mean pick vel." : "mean single vel.");
  VelocityChoiceItems[1]->setText(compact ? "layer pick vel." : "layer single vel.");
  VelocityChoiceItems[2]->setVisible(!compact);
  VelocityChoiceItems[3]->setVisible(!compact);
  VelocityFileChoice->setVisible(!compact);
  VelocityFileLabel->setVisible(!compact);
  // The compact layout hides the last two choices, and a hidden one must not stay selected. The
  // first choice is therefore checked at each activation in that layout, even if the second one
  // was selected before.
  if (compact || !VelocityChoice->checkedButton()) VelocityChoiceItems[0]->setChecked(true);
  PickFilesListBox->clear();
  // The list shows bare names in capitals, while PickFileNames keeps the names as the open dialog
  // gave them.
  for (const std::string& f : in.PickFileNames)
    PickFilesListBox->addItem(platform::MessageTextToQString(Upper(platform::ExtractFileName(f))));
  InterpolateLayerClick();
  FileNameEditChange();
  ShowDistanceParameters();
}

// Writes the shared inputs into the edits and sets the enabling that depends on the current
// choices. Handlers call it after storing a new value, since it reads most of what it shows from
// the shared inputs and not from the controls.
void TLayerShowForm::ShowDistanceParameters() {
  distanceEditsReady_ = false;
  const TLayerShowBuildInputs& in = LayerShowInputs;
  StartPosEdit->setText(AnsiToQString(platform::FormatGeneral(in.LayerShowStart, 7)));
  EndPosEdit->setText(AnsiToQString(platform::FormatGeneral(in.LayerShowEnd, 7)));
  IncrementEdit->setText(AnsiToQString(platform::FormatGeneral(in.LayerShowIncrement, 7)));
  VelocityFileChoice->setEnabled(VelocityChoice->checkedId() == kLayerVelocityFile);
  VelocityFileLabel->setText(platform::MessageTextToQString(in.VelocityFileName));
  // The reference amplitude is either typed or taken from a pick file, so exactly one of the two
  // controls is enabled.
  const bool manual = LayerVelocityControls.ReferenceChoice == 0;
  ReferenceFileChoice->setEnabled(!manual);
  ReferenceAmplitudeEdit->setEnabled(manual);
  ReferenceFileLabel->setText(platform::MessageTextToQString(LayerVelocityControls.ReferencePickFileName));
  distanceEditsReady_ = true;
}

// Takes the fields from top to bottom and stops at the first bad one. With "10", "abc" and "2" the
// start becomes 10, the message appears, and end and increment keep their old values.
void TLayerShowForm::ReadDistanceParameters() {
  TLayerShowBuildInputs& in = LayerShowInputs;
  try {
    TakeNumber(StartPosEdit, in.LayerShowStart);
    TakeNumber(EndPosEdit, in.LayerShowEnd);
    TakeNumber(IncrementEdit, in.LayerShowIncrement);
  } catch (const EConvertError& e) {
    platform::ShowErrorOk(e.what());
  }
}

void TLayerShowForm::InterpolateLayerClick() {
  // The box between comments is greyed out but keeps its check mark, so the user's choice is back
  // when interpolation is switched on again.
  InterpolateLayerBetweenComments->setEnabled(InterpolateLayer->isChecked());
}

void TLayerShowForm::AutomaticNameClick() {
  // Unchecking leaves the last automatic name in the edit as a start for typing.
  if (!AutomaticName->isChecked()) return;
  // The compact layout prefers the name of the actual line and falls back to the file in slot 1
  // when that is empty. A file LINE1.DAT gives the name LINE1.
  const std::string line = Settings.CompactLayout && !ProjectNameInputs.ActualLineName.empty()
                               ? ProjectNameInputs.ActualLineName
                               : platform::ExtractFileName(Header.DataFileNames[1]);
  FileNameEdit->setText(AnsiToQString(Upper(WithoutExtension(platform::ExtractFileName(line)))));
}

// Gives the output path for a velocity file or a layer show. For a layer show, the name "line1"
// becomes line1.LAY in the LINEDATA folder; an empty name gives an empty path, which the callers
// test for.
std::string TLayerShowForm::OutputNameOfCreate() const {
  if (LayerShowPanelState.CreateVelocityDown) return OutputNameOfVelocity();
  const std::string base =
      platform::SafeFileNameComponent(WithoutExtension(QStringToAnsi(FileNameEdit->text())));
  if (base.empty()) return "";
  return platform::JoinPath(platform::JoinPath(Settings.ProjectDirectory, "LINEDATA"), base + ".LAY");
}

void TLayerShowForm::FileNameEditChange() {
  // The folder and extension depend on the task, so the same typed name can exist for a report and
  // be free for a layer show. An empty path clears the label without a look at the disk.
  const std::string out = LayerShowPanelState.CreateReportDown && !LayerShowPanelState.CreateVelocityDown
                              ? OutputNameOfReport()
                              : OutputNameOfCreate();
  FileNameExistLabel->setText(!out.empty() && platform::FileExists(out) ? "file already exists" : "");
}

void TLayerShowForm::PickFileChoiceClick() { ChoosePickFiles(PickFilesListBox); }

// Serves both pick lists, which stand for the same shared PickFileNames. The list passed in is
// refilled at once; a cancelled dialog leaves names and list as they were.
void TLayerShowForm::ChoosePickFiles(QListWidget* list) {
  std::vector<std::string> files;
  const std::string folder = platform::JoinPath(Settings.ProjectDirectory, "LINEDATA");
  if (!RunOpenFileDialog(folder, "pick data (*.PCK,*.TRV)|*.PCK;*.TRV", true, files)) return;
  // Files beyond the limit are dropped from the end of the selection, and the list shows the files
  // that were kept.
  if (files.size() > kMaxLayerShowPickFiles) files.resize(kMaxLayerShowPickFiles);
  LayerShowInputs.PickFileNames = files;
  list->clear();
  for (const std::string& f : files)
    list->addItem(platform::MessageTextToQString(Upper(platform::ExtractFileName(f))));
}

void TLayerShowForm::VelocityFileChoiceClick() {
  std::vector<std::string> files;
  const std::string folder = platform::JoinPath(Settings.ProjectDirectory, "ASCII");
  if (!RunOpenFileDialog(folder, "velocity files(*.vla)|*.vla", false, files)) return;
  // The folder is dropped and the bare name kept in capitals; ShowDistanceParameters then puts it
  // into the label.
  LayerShowInputs.VelocityFileName = Upper(platform::ExtractFileName(files[0]));
  ShowDistanceParameters();
}

void TLayerShowForm::ReferenceFileChoiceClick() {
  std::vector<std::string> files;
  const std::string folder = platform::JoinPath(Settings.ProjectDirectory, "LINEDATA");
  if (!RunOpenFileDialog(folder, "pick data (*.PCK,*.TRV)|*.PCK;*.TRV", false, files) || files.empty()) return;
  // As with the velocity file, the name is stored without its folder.
  LayerVelocityControls.ReferencePickFileName = Upper(platform::ExtractFileName(files[0]));
  ShowDistanceParameters();
}

// Reads the distance fields once more, then hands over to the velocity or report task, or builds
// the layer show itself. The shared inputs are filled completely before BuildLayerShowFromPicks
// runs, because it gets nothing but the error flag as argument.
void TLayerShowForm::StartButtonClick() {
  ReadDistanceParameters();
  if (LayerShowPanelState.CreateVelocityDown) return StartVelocity();
  if (LayerShowPanelState.CreateReportDown) return StartReport();
  TLayerShowBuildInputs& in = LayerShowInputs;
  in.LayerShowOutputName = OutputNameOfCreate();
  // Without a name nothing is computed, and the dialog stays open for the entry.
  if (in.LayerShowOutputName.empty()) {
    platform::ShowErrorOk("please enter a file name for the layer show");
    return;
  }
  // checkedId is -1 when no button is checked; the first source is used then.
  in.VelocitySource = std::max(0, VelocityChoice->checkedId());
  in.InterpolateLayer = InterpolateLayer->isChecked();
  in.InterpolateLayerBetweenComments = InterpolateLayerBetweenComments->isChecked();
  QApplication::setOverrideCursor(Qt::WaitCursor);
  bool error = false;
  BuildLayerShowFromPicks(error);
  // Qt keeps override cursors on a stack, so the restore has to come before the early return, or
  // the wait cursor would stay after an error.
  QApplication::restoreOverrideCursor();
  if (error) return;
  // After a failed build the earlier layer show stays the current one. After a good one the new
  // name is stored before Reset1Click, so that the reset finds it in DataAnalysisState.
  DataAnalysisState.LayerShowFileName = in.LayerShowOutputName;
  FileNameEditChange();
  Reset1Click(TDataAnalysisSender::Reset1);
}
