/*
 * Shows the settings for merging single scans into a 3D file and starts that merge. The widgets
 * are bound to records in the shared Kor3DScanControls; the import code works on these records,
 * and the bindings carry values and clicks between them and the screen. Showing the window sets
 * defaults and loads the saved settings over them, hiding it saves them. While the panel lives,
 * callbacks in two shared hook tables let the import code ask for files, show a report or the scan
 * starts, and pass in grid lines. The boxes must be built before the events are connected.
 */
#include "windows/fixedarray/Kor3DScanForm.h"

#include "exchange/MalaReader.h"
#include "fixedarray/Scan3DImport.h"
#include "fixedarray/Scan3DRun.h"
#include "fixedarray/Scan3DSettings.h"
#include "model/Settings.h"
#include "model/StartupGlobals.h"
#include "platform/Desktop.h"
#include "platform/Dialogs.h"
#include "platform/widgets/FormHelpers.h"
#include "platform/QtValues.h"
#include "platform/widgets/WindowRunGuard.h"
#include "graphics/OffscreenBitmaps.h"
#include "graphics/PlotChecks.h"
#include "model/HeaderGlobals.h"
#include "windows/analysis2d/ListBoxForm.h"
#include "windows/graphics/ShowImageForm.h"
#include "windows/shell/HelpContext.h"
#include "windows/shell/MainWindow.h"

#include <QScrollBar>
#include <QScrollArea>
#include <QCheckBox>
#include <QEvent>
#include <QFileDialog>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include <algorithm>
#include <map>

namespace {

// One topic serves both the window's help context and its help button.
constexpr int kHelpTopic = 30110;

// The file choice through the dialog facade; the chosen files stay in
// the window's DialogFiles.
std::vector<std::string> ChooseScanFiles(TKor3DScanPanel* form, const std::string& folder,
                                         const std::string& filter) {
  // Cleared before the dialog runs, so a cancelled choice leaves no files from the one before.
  form->DialogFiles.clear();
  // The dialog is built inside the callback, so it exists only if the facade really runs it. The
  // callback must itself turn Qt's result into the mr codes that are compared below.
  const int result = platform::Dialogs::RunModal("Kor3DScanOpenDialog", [form, folder, filter] {
    QFileDialog dialog(form, "open", platform::PathToQString(folder));
    dialog.setNameFilters(platform::FileDialogNameFilters(filter));
    dialog.setFileMode(QFileDialog::ExistingFiles);
    if (dialog.exec() != QDialog::Accepted) return static_cast<int>(platform::mrCancel);
    for (const QString& f : dialog.selectedFiles())
      form->DialogFiles.push_back(platform::QStringToPath(f));
    return static_cast<int>(platform::mrOk);
  });
  if (result != platform::mrOk) return {};
  // Returns a copy, so the caller's list does not change when the next choice clears DialogFiles.
  return form->DialogFiles;
}

} // namespace

TKor3DScanForm::TKor3DScanForm(QWidget* parent) : TShellForm("Kor3DScanForm", "Scan 3D", parent) {
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  // The panel is taller than a small screen: it scrolls.
  auto* scroll = new QScrollArea(this);
  scroll->setObjectName("Kor3DScanScrollBox");
  // Lets the panel widen with the window; the scroll bars come into use only when the window is
  // smaller than the panel needs.
  scroll->setWidgetResizable(true);
  scroll->setFrameShape(QFrame::NoFrame);
  // The panel gets the form in its constructor, but setWidget then gives it a new parent inside
  // the scroll area. It therefore keeps the form in form_ and must not look for it through its
  // parent.
  auto* panel = new TKor3DScanPanel(this);
  scroll->setWidget(panel);
  layout->addWidget(scroll);
  // Opened as large as the panel where the screen has the room.
  resize(panel->sizeHint() + QSize(scroll->verticalScrollBar()->sizeHint().width(), 0));
}

// The search goes down through all levels, which it must, as the panel sits inside the scroll
// area. A null form gives a null panel.
TKor3DScanPanel* Kor3DScanPanelOf(TKor3DScanForm* form) {
  return form ? form->findChild<TKor3DScanPanel*>() : nullptr;
}

// The binding's callback can reach PlaceProcessingPanels before the processing box is built; that
// method returns at once as long as panels_ is null.
TKor3DScanPanel::TKor3DScanPanel(TKor3DScanForm* form)
    : QWidget(form), form_(form), bindings_(this, [this] { PlaceProcessingPanels(); }) {
  setObjectName("Kor3DScanPanel");
  auto* top = new QHBoxLayout(this);
  // The three boxes come first: the layout below takes their pointers, and ConnectEvents connects
  // buttons made in them.
  BuildScansAndTraces();
  BuildProcessing();
  BuildControlBox();
  auto* left = new QVBoxLayout;
  left->addWidget(ScansAndTracesBox);
  left->addWidget(ControlBox);
  left->addStretch();
  top->addLayout(left);
  top->addWidget(ProcessingBox);
  // Only the control box's buttons stay hidden: "about" and the 3D-file load.
  SetHelpContext(form, kHelpTopic);
  // The panel learns of the window's showing and hiding through this filter, see eventFilter.
  form->installEventFilter(this);
  ConnectEvents();
  // These callbacks hold this panel's address in tables that outlive it; the destructor has to
  // take them out again.
  Scan3DHooks.ChooseFiles = [this](const std::string& folder, const std::string& filter) {
    return ChooseScanFiles(this, folder, filter);
  };
  Scan3DHooks.ShowImportReport = [this](const std::vector<std::string>& lines) {
    // Made for the first report and used again for later ones, with the lines replaced through
    // ShowLines.
    if (!ImportReport) ImportReport = new TListBoxForm(form_);
    ImportReport->ShowLines(lines);
    ImportReport->show();
  };
  Scan3DHooks.ShowScanStarts = [this](const std::string& dataFile) { ShowScanStarts(dataFile); };
  MalaScanToolHooks.GridLine = [this](int direction, std::int32_t traces, std::int32_t line, bool first,
                                      float increment) {
    // This call comes from the reader, not from a click on the panel, so the widgets are brought
    // up to date by hand afterwards.
    UpdateScanToolFromRd6(direction, traces, line, first, increment);
    SyncControls();
  };
  // Last, when each widget is bound, so that the first picture already shows the state of the
  // records.
  bindings_.Sync();
}

// Puts empty tables in place of the hooks. A callback left behind would run on a destroyed panel.
// The whole tables are replaced, including entries set elsewhere.
TKor3DScanPanel::~TKor3DScanPanel() {
  Scan3DHooks = TScan3DHooks{};
  MalaScanToolHooks = TMalaScanToolHooks{};
}

namespace {

QSpinBox* CountSpin(QWidget* parent, const char* name) {
  auto* s = MakeNamed<QSpinBox>(parent, name);
  // Qt's own upper limit for a spin box is 99 and would clip larger counts. Here a count of 3000
  // would be held at 2048.
  s->setRange(0, 2048);
  return s;
}

} // namespace

// Lays the controls on a grid of four columns, as two pairs of label and field side by side. The
// helpers fill the member pointers and bind each widget as they make it, so the rest of the class
// can rely on both.
void TKor3DScanPanel::BuildScansAndTraces() {
  TKor3DScanControls& c = Kor3DScanControls;
  ScansAndTracesBox = MakeNamed<QGroupBox>(this, "ScansAndTracesBox");
  ScansAndTracesBox->setTitle("number of scans and traces");
  auto* g = new QGridLayout(ScansAndTracesBox);
  DataFormatRadioGroup = MakeNamed<TImportRadioGroup>(ScansAndTracesBox, "DataFormatRadioGroup");
  DataAcquisitionType = MakeNamed<TImportRadioGroup>(ScansAndTracesBox, "DataAcquisitionType");
  bindings_.Bind(c.DataFormatRadioGroup, DataFormatRadioGroup);
  bindings_.Bind(c.DataAcquisitionType, DataAcquisitionType);
  g->addWidget(DataFormatRadioGroup, 0, 0, 1, 2);
  g->addWidget(DataAcquisitionType, 0, 2, 1, 2);
  // countRow reads this variable by reference, so each ++row moves the next pair down a line. The
  // other helpers take the row as an argument.
  int row = 1;
  // Takes the column of the label and puts the spin box one further: column 2 gives a label in 2
  // and a box in 3. Label and box each have a record of their own.
  const auto countRow = [&](QLabel*& label, const char* labelName, TImportControl& labelModel, QSpinBox*& spin,
                            const char* name, TImportControl& model, int column) {
    label = MakeNamed<QLabel>(ScansAndTracesBox, labelName);
    spin = CountSpin(ScansAndTracesBox, name);
    bindings_.Bind(labelModel, label);
    bindings_.Bind(model, spin);
    g->addWidget(label, row, column);
    g->addWidget(spin, row, column + 1);
  };
  countRow(TracesXScanLabel, "TracesXScanLabel", c.TracesXScanLabel, TracesXScanEdit, "TracesXScanEdit",
           c.TracesXScanEdit, 0);
  countRow(TracesYScanLabel, "TracesYScanLabel", c.TracesYScanLabel, TracesYScanEdit, "TracesYScanEdit",
           c.TracesYScanEdit, 2);
  ++row;
  countRow(NumberXScanLabel, "NumberXScanLabel", c.NumberXScanLabel, NumberXScanEdit, "NumberXScanEdit",
           c.NumberXScanEdit, 0);
  countRow(NumberYScanLabel, "NumberYScanLabel", c.NumberYScanLabel, NumberYScanEdit, "NumberYScanEdit",
           c.NumberYScanEdit, 2);
  ++row;
  // A check box covers two columns unless told otherwise. The two beside the analyse buttons use a
  // span of 1, because the button already fills the first column of the pair.
  const auto check = [&](QCheckBox*& box, const char* name, TImportControl& model, int r, int column, int span = 2) {
    box = MakeNamed<QCheckBox>(ScansAndTracesBox, name);
    bindings_.Bind(model, box);
    g->addWidget(box, r, column, 1, span);
  };
  // Without a label of its own the field gets a new one, made empty and handed to Bind together
  // with the field. It needs two columns, starting at the one given.
  const auto edit = [&](QLineEdit*& e, const char* name, TImportControl& model, int r, int column,
                        QLabel* label = nullptr) {
    e = MakeNamed<QLineEdit>(ScansAndTracesBox, name);
    if (!label) label = new QLabel(ScansAndTracesBox);
    bindings_.Bind(model, e, label == nullptr ? nullptr : label);
    g->addWidget(label, r, column);
    g->addWidget(e, r, column + 1);
  };
  AnalyseXScans = MakeNamed<QPushButton>(ScansAndTracesBox, "AnalyseXScans");
  AnalyseYScans = MakeNamed<QPushButton>(ScansAndTracesBox, "AnalyseYScans");
  bindings_.Bind(c.AnalyseXScans, AnalyseXScans);
  bindings_.Bind(c.AnalyseYScans, AnalyseYScans);
  g->addWidget(AnalyseXScans, row, 0);
  check(AnalyseXCuts3DFile, "AnalyseXCuts3DFile", c.AnalyseXCuts3DFile, row, 1, 1);
  g->addWidget(AnalyseYScans, row, 2);
  check(AnalyseYCuts3DFile, "AnalyseYCuts3DFile", c.AnalyseYCuts3DFile, row, 3, 1);
  ++row;
  // This label has its own record, so label and field are bound one by one and not through the
  // helper.
  LineIncrementLabel = MakeNamed<QLabel>(ScansAndTracesBox, "LineIncrementLabel");
  LineIncrementEdit = MakeNamed<QLineEdit>(ScansAndTracesBox, "LineIncrementEdit");
  bindings_.Bind(c.LineIncrementLabel, LineIncrementLabel);
  bindings_.Bind(c.LineIncrementEdit, LineIncrementEdit);
  g->addWidget(LineIncrementLabel, row, 0);
  g->addWidget(LineIncrementEdit, row, 1);
  check(DifferentLineIncrement, "DifferentLineIncrement", c.DifferentLineIncrement, row, 2);
  ++row;
  check(Do3DTraceInterpolation, "Do3DTraceInterpolation", c.Do3DTraceInterpolation, row, 0);
  check(IDSOldFormat, "IDSOldFormat", c.IDSOldFormat, row, 2);
  ++row;
  check(FlipSortingXScans, "FlipSortingXScans", c.FlipSortingXScans, row, 0);
  check(FlipSortingYScans, "FlipSortingYScans", c.FlipSortingYScans, row, 2);
  ++row;
  check(MalaReadBaseline, "MalaReadBaseline", c.MalaReadBaseline, row, 0);
  MalaReadBaselineValue = MakeNamed<QLineEdit>(ScansAndTracesBox, "MalaReadBaselineValue");
  bindings_.Bind(c.MalaReadBaselineValue, MalaReadBaselineValue);
  // Column 2, because the check box before it covers columns 0 and 1.
  g->addWidget(MalaReadBaselineValue, row, 2);
  ++row;
  VelocityLabel = MakeNamed<QLabel>(ScansAndTracesBox, "VelocityLabel");
  VelocityEdit = MakeNamed<QLineEdit>(ScansAndTracesBox, "VelocityEdit");
  bindings_.Bind(c.VelocityLabel, VelocityLabel);
  bindings_.Bind(c.VelocityEdit, VelocityEdit);
  g->addWidget(VelocityLabel, row, 0);
  g->addWidget(VelocityEdit, row, 1);
  // Shares the row with the velocity: label in column 2, field in column 3.
  edit(FrequencyEdit, "FrequencyEdit", c.FrequencyEdit, row, 2);
  ++row;
  DistanceDimensionGroupBox = MakeNamed<TImportRadioGroup>(ScansAndTracesBox, "DistanceDimensionGroupBox");
  bindings_.Bind(c.DistanceDimensionGroupBox, DistanceDimensionGroupBox);
  g->addWidget(DistanceDimensionGroupBox, row, 0, 1, 2);
  edit(InputScalingEdit, "InputScalingEdit", c.InputScalingEdit, row, 2);
}

// Makes one frame with its own grid for each processing step. The frames are only created and
// filled here; their order in the box is left to PlaceProcessingPanels.
void TKor3DScanPanel::BuildProcessing() {
  TKor3DScanControls& c = Kor3DScanControls;
  ProcessingBox = MakeNamed<QGroupBox>(this, "ProcessingBox");
  ProcessingBox->setTitle("processing box");
  // Kept as a member because the frames are taken out and put back whenever the order of the steps
  // changes.
  panels_ = new QVBoxLayout(ProcessingBox);
  // Sets the frame member and returns its grid. The frame must exist before the helpers below use
  // it as parent, so each block starts with this call.
  const auto panel = [this](QFrame*& frame, const char* name) {
    frame = MakeNamed<QFrame>(ProcessingBox, name);
    frame->setFrameShape(QFrame::StyledPanel);
    return new QGridLayout(frame);
  };
  const auto check = [this](QFrame* frame, QGridLayout* g, QCheckBox*& box, const char* name, TImportControl& model,
                            int r, int column) {
    box = MakeNamed<QCheckBox>(frame, name);
    bindings_.Bind(model, box);
    g->addWidget(box, r, column);
  };
  const auto edit = [this](QFrame* frame, QGridLayout* g, QLineEdit*& e, const char* name, TImportControl& model,
                           int r, int column) {
    e = MakeNamed<QLineEdit>(frame, name);
    auto* label = new QLabel(frame);
    bindings_.Bind(model, e, label);
    g->addWidget(label, r, column);
    g->addWidget(e, r, column + 1);
  };
  const auto group = [this](QFrame* frame, QGridLayout* g, TImportRadioGroup*& radio, const char* name,
                            TImportControl& model, int r, int column) {
    radio = MakeNamed<TImportRadioGroup>(frame, name);
    bindings_.Bind(model, radio);
    g->addWidget(radio, r, column, 1, 2);
  };
  const auto button = [this](QFrame* frame, QGridLayout* g, QPushButton*& b, const char* name, TImportControl& model,
                             int r, int column) {
    b = MakeNamed<QPushButton>(frame, name);
    // Keeps the buttons narrow, as they come in pairs within one row.
    b->setMaximumWidth(28);
    bindings_.Bind(model, b);
    g->addWidget(b, r, column);
  };
  // g is set anew for each block. Controls added after the next panel call go to the next frame.
  QGridLayout* g = panel(Panel1, "Panel1");
  check(Panel1, g, ProcessXYScansIndependently, "ProcessXYScansIndependently", c.ProcessXYScansIndependently, 0, 0);
  check(Panel1, g, AddXYScansByXOR, "AddXYScansByXOR", c.AddXYScansByXOR, 1, 0);
  check(Panel1, g, AddXYScansByEnvelope, "AddXYScansByEnvelope", c.AddXYScansByEnvelope, 2, 0);
  check(Panel1, g, FlipEverySecondScan, "FlipEverySecondScan", c.FlipEverySecondScan, 3, 0);
  // Stands in the row of its check box: the label in column 1, the field in column 2.
  edit(Panel1, g, FlipEverySecondScanEdit, "FlipEverySecondScanEdit", c.FlipEverySecondScanEdit, 3, 1);
  check(Panel1, g, CompressInTimeDirection, "CompressInTimeDirection", c.CompressInTimeDirection, 4, 0);
  edit(Panel1, g, CompressInTimeDirectionEdit, "CompressInTimeDirectionEdit", c.CompressInTimeDirectionEdit, 4, 1);
  check(Panel1, g, CompressInScanDirection, "CompressInScanDirection", c.CompressInScanDirection, 5, 0);
  edit(Panel1, g, CompressInScanDirectionEdit, "CompressInScanDirectionEdit", c.CompressInScanDirectionEdit, 5, 1);
  check(Panel1, g, SubtractDCShift, "SubtractDCShift", c.SubtractDCShift, 6, 0);

  g = panel(StaticCorrectionBox, "StaticCorrectionBox");
  check(StaticCorrectionBox, g, StaticCorrection, "StaticCorrection", c.StaticCorrection, 0, 0);
  // The pair takes columns 3 and 4, clear of the radio group, which covers columns 0 and 1, and of
  // the check box in column 2.
  button(StaticCorrectionBox, g, SpeedCorrectionDown, "SpeedCorrectionDown", c.SpeedCorrectionDown, 0, 3);
  button(StaticCorrectionBox, g, SpeedCorrectionUp, "SpeedCorrectionUp", c.SpeedCorrectionUp, 0, 4);
  group(StaticCorrectionBox, g, StaticCorrectionGroup, "StaticCorrectionGroup", c.StaticCorrectionGroup, 1, 0);
  check(StaticCorrectionBox, g, StaticCorrectionUseMean, "StaticCorrectionUseMean", c.StaticCorrectionUseMean, 1, 2);

  g = panel(DewowBox, "DewowBox");
  check(DewowBox, g, Dewow, "Dewow", c.Dewow, 0, 0);

  g = panel(TimeCutBox, "TimeCutBox");
  check(TimeCutBox, g, TimeCut, "TimeCut", c.TimeCut, 0, 0);
  edit(TimeCutBox, g, TimeCutEdit, "TimeCutEdit", c.TimeCutEdit, 0, 1);

  g = panel(BackgroundBox, "BackgroundBox");
  check(BackgroundBox, g, BackgroundRemoval, "BackgroundRemoval", c.BackgroundRemoval, 0, 0);
  group(BackgroundBox, g, BackgroundGroup, "BackgroundGroup", c.BackgroundGroup, 0, 1);

  g = panel(bandpassgroupbox, "bandpassgroupbox");
  check(bandpassgroupbox, g, Bandpassbutterworth, "Bandpassbutterworth", c.Bandpassbutterworth, 0, 0);
  edit(bandpassgroupbox, g, BandpassbutterworthEdit1, "BandpassbutterworthEdit1", c.BandpassbutterworthEdit1, 1, 0);
  edit(bandpassgroupbox, g, BandpassbutterworthEdit2, "BandpassbutterworthEdit2", c.BandpassbutterworthEdit2, 2, 0);

  g = panel(SubAverageBox, "SubAverageBox");
  check(SubAverageBox, g, SubAverage, "SubAverage", c.SubAverage, 0, 0);
  edit(SubAverageBox, g, SubAverageEdit1, "SubAverageEdit1", c.SubAverageEdit1, 0, 1);

  g = panel(MigrationGroup, "MigrationGroup");
  check(MigrationGroup, g, Migration, "Migration", c.Migration, 0, 0);
  button(MigrationGroup, g, SpeedPickDown, "SpeedPickDown", c.SpeedPickDown, 0, 3);
  button(MigrationGroup, g, SpeedPickUp, "SpeedPickUp", c.SpeedPickUp, 0, 4);
  group(MigrationGroup, g, MigrationRadioGroup, "MigrationRadioGroup", c.MigrationRadioGroup, 1, 0);

  g = panel(GainBox, "GainBox");
  check(GainBox, g, Gain, "Gain", c.Gain, 0, 0);
  edit(GainBox, g, GainFunctionEdit1, "GainFunctionEdit1", c.GainFunctionEdit1, 1, 0);
  edit(GainBox, g, GainFunctionEdit2, "GainFunctionEdit2", c.GainFunctionEdit2, 2, 0);
  edit(GainBox, g, GainDampingEdit, "GainDampingEdit", c.GainDampingEdit, 3, 0);
  edit(GainBox, g, GainFunctionEdit4, "GainFunctionEdit4", c.GainFunctionEdit4, 4, 0);
  // Only now do all nine frames exist. The order list reads every one of these pointers, so this
  // call has to stay at the end.
  PlaceProcessingPanels();
}

void TKor3DScanPanel::BuildControlBox() {
  TKor3DScanControls& c = Kor3DScanControls;
  ControlBox = MakeNamed<QGroupBox>(this, "ControlBox");
  auto* g = new QGridLayout(ControlBox);
  auto* nameLabel = new QLabel(ControlBox);
  FileNameEdit = MakeNamed<QLineEdit>(ControlBox, "FileNameEdit");
  FileNameExistLabel = MakeNamed<QLabel>(ControlBox, "FileNameExistLabel");
  bindings_.Bind(c.FileNameEdit, FileNameEdit, nameLabel);
  bindings_.Bind(c.FileNameExistLabel, FileNameExistLabel);
  g->addWidget(nameLabel, 0, 0);
  g->addWidget(FileNameEdit, 0, 1);
  g->addWidget(FileNameExistLabel, 0, 2);
  int column = 0;
  // The list holds the addresses of the button members, so writing through member sets the fields
  // themselves. The buttons take columns 0 to 4 in the order given here.
  for (auto [member, name, model] : {std::tuple{&Start3DScan, "Start3DScan", &c.Start3DScan},
                                     std::tuple{&Exit3DScan, "Exit3DScan", &c.Exit3DScan},
                                     std::tuple{&BitBtn1, "BitBtn1", &c.BitBtn1},
                                     std::tuple{&AboutButton, "AboutButton", &c.AboutButton},
                                     std::tuple{&Load3DFile, "Load3DFile", &c.Load3DFile}}) {
    *member = MakeNamed<QPushButton>(ControlBox, name);
    bindings_.Bind(*model, *member);
    g->addWidget(*member, 1, column++);
  }
  WorkingDirectory = MakeNamed<TImportRadioGroup>(ControlBox, "WorkingDirectory");
  bindings_.Bind(c.WorkingDirectory, WorkingDirectory);
  // Five columns wide, to run below all five buttons; a further button would need a larger span.
  g->addWidget(WorkingDirectory, 2, 0, 1, 5);
}

// The panels keep their stacking order; only the two movable pairs swap.
void TKor3DScanPanel::PlaceProcessingPanels() {
  if (!panels_) return;
  const TKor3DScanControls& c = Kor3DScanControls;
  // The first numbers are sort keys, not pixel places. With StaticCorrectionTop 200 and DewowTop
  // 120 the dewow box comes first, and the four fixed boxes follow with 300 to 303. The 1000 holds
  // migration and gain behind these, provided their own tops are not more than about 900 below the
  // larger of the first two.
  std::vector<std::pair<int, QFrame*>> order{{0, Panel1},
                                             {c.StaticCorrectionTop, StaticCorrectionBox},
                                             {c.DewowTop, DewowBox},
                                             {std::max(c.StaticCorrectionTop, c.DewowTop) + 100, TimeCutBox},
                                             {std::max(c.StaticCorrectionTop, c.DewowTop) + 101, BackgroundBox},
                                             {std::max(c.StaticCorrectionTop, c.DewowTop) + 102, bandpassgroupbox},
                                             {std::max(c.StaticCorrectionTop, c.DewowTop) + 103, SubAverageBox},
                                             {c.MigrationTop + 1000, MigrationGroup},
                                             {c.GainTop + 1000, GainBox}};
  // Boxes with equal keys keep the order of the list above, so with equal tops the static
  // correction stays before the dewow and the migration before the gain.
  std::stable_sort(order.begin(), order.end(), [](const auto& l, const auto& r) { return l.first < r.first; });
  // All frames leave the layout before the first goes back, since addWidget appends at the end.
  // removeWidget only drops the layout entry; the frame and its controls live on.
  for (const auto& [top, frame] : order)
    panels_->removeWidget(frame);
  for (const auto& [top, frame] : order)
    panels_->addWidget(frame);
}

// Ties the clicks to the scan functions, which work on the shared records and not on widgets. Most
// handlers run inside Act; those registered with AfterClick or OnText are called by the bindings.
void TKor3DScanPanel::ConnectEvents() {
  TKor3DScanControls& c = Kor3DScanControls;
  bindings_.OnClick(c.DataFormatRadioGroup, [this](int item) { Act([item] { ScanFormatClick(item); }); });
  bindings_.OnClick(c.DataAcquisitionType, [this](int item) { Act([item] { ScanAcquisitionTypeClick(item); }); });
  bindings_.OnClick(c.DistanceDimensionGroupBox, [this](int item) { Act([item] { DistanceDimensionClick(item); }); });
  bindings_.OnClick(c.WorkingDirectory, [this](int item) {
    // While saved settings are being loaded the radio group may change without the user, and that
    // must not open the directory dialog.
    if (Scan3D.ScanSettingsLoading) return;
    std::string chosen;
    // Only item 1 asks for a directory, and it does so before Act starts. For the other items the
    // chosen directory stays empty.
    if (item == 1 && Windows.KorvexWin) {
      Windows.KorvexWin->RunProjectDirectoryDialog();
      chosen = Settings.ProjectDirectory;
    }
    Act([item, chosen] { WorkingDirectoryClick(item, chosen); });
  });
  bindings_.AfterClick(c.ProcessXYScansIndependently, ApplyScanEnablingRules);
  bindings_.AfterClick(c.DifferentLineIncrement, ApplyScanEnablingRules);
  bindings_.AfterClick(c.FlipEverySecondScan, FlipEverySecondScanClick);
  bindings_.AfterClick(c.MalaReadBaseline, MalaReadBaselineClick);
  bindings_.OnText(c.FileNameEdit, ScanFileNameChange);
  bindings_.ConnectInput();
  // The action is copied into the connection, so it stays valid after this method has returned.
  // Plain functions and lambdas without arguments both fit.
  const auto press = [this](QPushButton* b, std::function<void()> action) {
    connect(b, &QPushButton::clicked, this, [this, action] { Act(action); });
  };
  press(SpeedCorrectionDown, SpeedCorrectionDownClick);
  press(SpeedCorrectionUp, SpeedCorrectionUpClick);
  press(SpeedPickDown, SpeedPickDownClick);
  press(SpeedPickUp, SpeedPickUpClick);
  // Both analyse buttons share one function; the sender value tells it which of the two was
  // pressed.
  press(AnalyseXScans, [] { AnalyseXScansClick(TScanAnalyseSender::XButton); });
  press(AnalyseYScans, [] { AnalyseXScansClick(TScanAnalyseSender::YButton); });
  // The merge lets events through: a second start is refused and the
  // window stays until the merge has ended (a close meanwhile follows it).
  connect(Start3DScan, &QPushButton::clicked, this, [this] {
    // Stays false when the start is refused, and the window then remains open. It is captured by
    // reference and read after RunOfWindow has returned, so the run must be over by then.
    bool done = false;
    platform::RunOfWindow(form_, [this, &done] { Act([&done] { done = Start3DScanClick(); }); });
    if (done) form_->close();
  });
  // Closing hides the window, and the hide event saves the settings; nothing needs saving here.
  connect(Exit3DScan, &QPushButton::clicked, this, [this] { form_->close(); });
  connect(BitBtn1, &QPushButton::clicked, this,
          [] { platform::OpenHelpPage(Settings.ProgramDirectory, StartupState.HelpFileName, kHelpTopic); });
}

void TKor3DScanPanel::SyncControls() { bindings_.Sync(); }

// The continuous file in the image window with the found scan starts
// marked; the window runs modally, and the table as it then stands gives
// the number of scans.
void TKor3DScanPanel::ShowScanStarts(const std::string& dataFile) {
  if (!Windows.ShowImageForm) Windows.ShowImageForm = new TShowImageForm(form_);
  TShowImageForm* image = Windows.ShowImageForm;
  // The name goes into the image window's slot first, because the check below takes both its file
  // and its slot number from there.
  Header.DataFileNames[kShowImageWindow] = dataFile;
  bool failed = false;
  CheckPlotParameters(failed, Header.DataFileNames[kShowImageWindow], kShowImageWindow);
  // Leaves before the shared marker flag is set, so a file that cannot be plotted has nothing to
  // undo.
  if (failed) return;
  ShowImage.ShowImageKind = 6;
  // A shared flag, on only for this modal run. Each return added between here and the reset after
  // the run would leave the markers on for later images.
  OffscreenBitmaps.ShowEditValueTraceMarkers = true;
  image->setWindowTitle("3D-datafile");
  image->Label1->setText(platform::AnsiToQString(dataFile + " / traces: " + std::to_string(Header.TraceCount) +
                                                 " / samples: " + std::to_string(Header.SamplesPerTrace)));
  platform::Dialogs::RunModal("ShowImageForm", [image] {
    // Called by hand before exec, with the plot scale field as its sender, so the window is laid
    // out for this file when it appears.
    image->FormResize(image->PlotscaleEdit);
    return image->exec();
  });
  OffscreenBitmaps.ShowEditValueTraceMarkers = false;
}

// Only looks on: the event is passed to the base class and still reaches the window. Qt can also
// send Show and Hide when a window is restored or minimised, so FormShow and FormClose must bear
// being repeated.
bool TKor3DScanPanel::eventFilter(QObject* watched, QEvent* event) {
  if (watched == form_ && event->type() == QEvent::Show) FormShow();
  if (watched == form_ && event->type() == QEvent::Hide) FormClose();
  return QWidget::eventFilter(watched, event);
}

// The order matters: defaults first, then the saved settings over them, then the enabling rules,
// which depend on the loaded choices, and the display last.
void TKor3DScanPanel::FormShow() {
  Act([] {
    SetScanParameterDefaults();
    LoadScanSettings();
    ApplyScanEnablingRules();
    ShowScanParameters();
  });
}

// Runs on hiding, so the settings are saved alike after the exit button, the window's own close
// button and a finished merge.
void TKor3DScanPanel::FormClose() {
  Act([] { SaveScanSettings(); });
}
