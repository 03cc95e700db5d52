/*
 * Runs travel-time calculations on the actual model from a panel of ray parameters and gathers the
 * resulting picks for display. The panel's values go into the global RayParameters, the model is
 * rastered or a raster on disk chosen, and the selected tracer then works shot by shot, leaving
 * pick files that are read back into CalculatedTravelTimes. A start passes CheckRayParameters,
 * PrepareRaster and one of the shot functions in that order, because each relies on record fields
 * and raster rows set before it. The global ModelParameters carries the ray run's range meanwhile
 * and is put back at the end. The panel's boxes depend on each other, so their handlers tick, lock
 * and hide one another until the choices fit together.
 */
#include "windows/modelling/ModellingRayPanel.h"

#include "windows/modelling/ModellingFDRun.h"

#include "interpretation/PickFiles.h"
#include "refraction/TravelTimeSets.h"
#include "interpretation/PickOperations.h"
#include "interpretation/PickReading.h"
#include "model/FDParameterFile.h"
#include "model/ModelParameters.h"
#include "model/ProcessingStatus.h"
#include "model/Settings.h"
#include "model/TomographyParameters.h"
#include "modelling/FDRasterFiles.h"
#include "modelling/ModelImage.h"
#include "modelling/ModelRasterizer.h"
#include "modelling/RasterConversions.h"
#include "modelling/ModelRecord.h"
#include "platform/Ansi.h"
#include "platform/Dialogs.h"
#include "platform/FloatText.h"
#include "platform/Paths.h"
#include "platform/Rounding.h"
#include "platform/TextFile.h"
#include "platform/widgets/FormHelpers.h"
#include "platform/widgets/ScrollingRows.h"
#include "platform/widgets/WindowRunGuard.h"
#include "traveltimes/FDTraveltimes.h"
#include "traveltimes/RayRasterColumns.h"
#include "traveltimes/TravelTimeComparison.h"
#include "windows/modelling/ModellingForm.h"
#include "windows/modelling/ModellingRasterCommands.h"
#include "windows/modelling/ModellingTravelTimeImage.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFileDialog>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <set>

namespace {

// Returns the widget itself, so creating, naming and assigning it fit in one expression.
template <typename T> T* Named(T* w, const char* name) {
  w->setObjectName(name);
  return w;
}

// Tails are given relative to the project folder with their subfolder, as in "LINEDATA/NAME.PCK".
std::string Project(const std::string& tail) { return platform::JoinPath(Settings.ProjectDirectory, tail); }

// The character goes through unsigned char because toupper is undefined for negative values, which
// bytes above 127 are where char is signed.
std::string Upper(std::string s) {
  std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return std::toupper(c); });
  return s;
}

// Text that is no number gives the fallback, so a half-typed entry leaves the caller's former
// value in force.
double EditValue(const QLineEdit* e, double fallback) {
  long double v = 0;
  return platform::ParseFloat(platform::EditText(e), v, true) ? static_cast<double>(v) : fallback;
}

// The value is read as a floating number and then rounded, so a typed 2.6 becomes 3 and is not cut
// at the decimal point.
std::int32_t EditInt(const QLineEdit* e, std::int32_t fallback) {
  return platform::Round32(EditValue(e, fallback));
}

void SetValue(QLineEdit* e, double v) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "%g", v);
  platform::SetEditText(e, buf);
}

// Seven significant digits hide the tail a single-precision value shows once widened: 0.1f prints
// as 0.1, not 0.1000000015.
std::string General7(double v) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.7g", v);
  return buf;
}

} // namespace

// What one run keeps between its shots.
struct TModellingRayPanel::TRun {
  // Filled once from the raster before the first shot and handed to each tracer call of the run.
  TRasterColumnRows Rows;
  // Set on a user's cancel and equally on a failed tracer call; the shot loops stop as soon as
  // they see it.
  bool Cancelled = false;
};

// The widgets are made first with their starting values and connected afterwards, so filling the
// panel starts no handler. The closing ShowEnabling then brings visibility and locks in line with
// these values.
TModellingRayPanel::TModellingRayPanel(TModellingForm* form) : QObject(form), form_(form) {
  setObjectName("RayPanel");
  RayGroupBox = Named(new QGroupBox("ray-parameters", form), "RayGroupBox");
  RayGroupBox->hide();
  // The panel scrolls when the window is lower than all its rows.
  QScrollArea* scroll = nullptr;
  auto* g = new QGridLayout(platform::ScrollingRows(RayGroupBox, "RayScrollBox", &scroll));
  int row = 0;
  // The rows go into the box's grid, or into the method panel being filled.
  QGridLayout* rows = g;
  // Adding a widget to a layout moves it under the widget that owns the layout, so rows created
  // with the group box as parent end up in the scrolled area. Recursive findChildren calls on
  // RayGroupBox still reach them.
  QWidget* parent = RayGroupBox;
  // The builders hold rows, parent and row by reference, which is how beginPanel redirects them
  // into a method's panel. The buddy link has a second use: ShowEnabling finds the label of a row
  // through it.
  const auto combo = [&](const char* name, const char* caption, const QStringList& items) {
    auto* label = new QLabel(caption, parent);
    rows->addWidget(label, row, 0);
    auto* c = Named(new QComboBox(parent), name);
    label->setBuddy(c);
    c->addItems(items);
    rows->addWidget(c, row++, 1);
    return c;
  };
  const auto edit = [&](const char* name, const char* caption, const char* text) {
    auto* label = new QLabel(caption, parent);
    rows->addWidget(label, row, 0);
    auto* e = Named(new QLineEdit(text, parent), name);
    label->setBuddy(e); // enabled with its edit
    rows->addWidget(e, row++, 1);
    return e;
  };
  // A check box carries its own caption and takes both columns, so its row has no label in column
  // 0.
  const auto check = [&](const char* name, const char* caption, bool on) {
    auto* b = Named(new QCheckBox(caption, parent), name);
    b->setChecked(on);
    rows->addWidget(b, row++, 0, 1, 2);
    return b;
  };
  // Works only directly after a combo or edit call, because it takes the label from column 0 of
  // the row just added. After a check box row the cast would give null.
  const auto labelOf = [&](const char* name) {
    auto* label = qobject_cast<QLabel*>(rows->itemAtPosition(row - 1, 0)->widget());
    label->setObjectName(name);
    return label;
  };
  // The options of one tracing method sit in a panel of their own, shown
  // while that method is chosen, across both columns of the box.
  int outerRow = 0;
  const auto beginPanel = [&](const char* name) {
    auto* panel = Named(new QWidget(RayGroupBox), name);
    rows = new QGridLayout(panel);
    rows->setContentsMargins(0, 0, 0, 0);
    rows->setColumnStretch(1, 1);
    parent = panel;
    // Row numbers start again at 0 inside the panel while outerRow remembers the box's row. The
    // network panel sits in row 12 with three rows of its own, and the row after it is 13, not 16.
    outerRow = row, row = 0;
    g->addWidget(panel, outerRow, 0, 1, 2);
    return panel;
  };
  const auto endPanel = [&] {
    rows = g, parent = RayGroupBox;
    row = outerRow + 1;
  };
  g->setColumnStretch(1, 1);
  // The item order is part of the logic: 0 network, 1 FD-Vidale and 2 wavefront-inversion are
  // compared as numbers throughout and stored as RayTracingKind.
  RayTracingType = combo("RayTracingType", "type:", {"network", "FD-Vidale", "wavefront-inversion"});
  RayTracingType->setCurrentIndex(1);
  // These indices are tested as plain numbers too: 0 single shot, 1 several shots, 2 data
  // traveltimes, 3 exploding reflector. A new item belongs at the end.
  RayOutputType = combo("RayOutputType", "calculate:", {"single shot", "several shots", "data traveltimes", "exploding reflector"});
  RayOutputTypeLabel = labelOf("RayOutputTypeLabel");
  RayDXEdit = edit("RayDXEdit", "DeltaX:", "1");
  RaySourceXEdit = edit("RaySourceXEdit", "source x:", "0");
  RaySourceZEdit = edit("RaySourceZEdit", "source z:", "0");
  RaySourceYEdit = edit("RaySourceYEdit", "source y:", "0");
  // Index 0 takes the typed depth and 1 the topography; from 2 on the index equals the layer
  // number in the caption. The index itself is passed to the raster scan, so the order has to
  // stay.
  RaySourceZType = combo("RaySourceZType", "source depth:", {"value", "topog.", "2.layer", "3.layer", "4.layer", "5.layer"});
  RayRecXSEdit = edit("RayRecXSEdit", "rec. x start:", "0");
  RayRecXEEdit = edit("RayRecXEEdit", "rec. x end:", "0");
  RayRecZSEdit = edit("RayRecZSEdit", "rec. z start:", "0");
  RayRecZEEdit = edit("RayRecZEEdit", "rec. z end:", "0");
  RayRecYSEdit = edit("RayRecYSEdit", "rec. y:", "0");
  // The network tracer's own options: its star and the y range of its 3D
  // raster ("3D-ray" itself chooses the network method, so it stays outside).
  networkpanel = beginPanel("networkpanel");
  Ray3DYMinEdit = edit("Ray3DYMinEdit", "3D y min:", "0");
  Ray3DYMaxEdit = edit("Ray3DYMaxEdit", "3D y max:", "0");
  NetStarSizeEdit = edit("NetStarSizeEdit", "star size:", "10");
  endPanel();
  RayRecZType = combo("RayRecZType", "receiver depth:", {"value", "topog.", "2.layer", "3.layer", "4.layer", "5.layer"});
  SecCoordBox = combo("SecCoordBox", "depth in:", {"y-coord.", "z-coord."});
  // The second coordinate is a setting of the window.
  SecCoordBox->setCurrentIndex(std::clamp(Settings.Modelling.ModellingSecCoord, 0, 1));
  // activated fires only on a user's choice. Code that moves this box with setCurrentIndex has to
  // write the setting itself, as Ray3DCheckBoxClick does.
  connect(SecCoordBox, &QComboBox::activated, this, [](int index) { Settings.Modelling.ModellingSecCoord = index; });
  RayFileNameEdit = edit("RayFileNameEdit", "outputfile:", "");
  RayFileNameLabel = labelOf("RayFileNameLabel");
  OutputScaleEdit = edit("OutputScaleEdit", "output-scale:", "1");
  // The finite-difference scheme's options: the cell scheme and its passes.
  FDRayPanel = beginPanel("FDRayPanel");
  RayIterationEdit = edit("RayIterationEdit", "iterations:", "1");
  RayIterationLabel = labelOf("RayIterationLabel");
  RayPodvin = check("RayPodvin", "podvin", false);
  endPanel();
  // The wavefront inversion's velocity fit.
  WaveFrontPanel = beginPanel("WaveFrontPanel");
  WavefrontVelocityNumber = edit("WavefrontVelocityNumber", "nr. of diff. velocities", "1");
  WavefrontVelocityNumber->setEnabled(false);
  endPanel();
  CalcRaysCheck = check("CalcRaysCheck", "calculate rays", true);
  Exact_RaysCheck = check("Exact_RaysCheck", "exact rays", true);
  Smooth_RayCheck = check("Smooth_RayCheck", "smooth rays", false);
  Refractions_check = check("Refractions_check", "refractions", true);
  Reflections_check = check("Reflections_check", "reflections", false);
  ReflectionsActLayer = check("ReflectionsActLayer", "act layer", false);
  RayCheckRaster = check("RayCheckRaster", "raster", true);
  SingleFileForDataTravelTimes = check("SingleFileForDataTravelTimes", "single file", false);
  RaySynchronizeDistancies = check("RaySynchronizeDistancies", "syn.distancies", false);
  Ray3DCheckBox = check("Ray3DCheckBox", "3D-ray", false);
  Ray3DBox = Named(new QGroupBox(RayGroupBox), "Ray3DBox");
  {
    auto* b = new QHBoxLayout(Ray3DBox);
    b->setContentsMargins(2, 2, 2, 2);
    Ray3DListBox = Named(new QListWidget(Ray3DBox), "Ray3DListBox");
    Ray3DListBox->setMaximumHeight(60);
    Ray3DLoadModels = Named(new QToolButton(Ray3DBox), "Ray3DLoadModels");
    Ray3DLoadModels->setText("load");
    b->addWidget(Ray3DListBox, 1);
    b->addWidget(Ray3DLoadModels, 0, Qt::AlignTop);
  }
  // Hidden to match the unticked "3D-ray"; the toggled connection further down shows it.
  Ray3DBox->hide();
  g->addWidget(Ray3DBox, row++, 0, 1, 2);
  RayKorvexFile = check("RayKorvexFile", "korvex rasterfile", false);
  auto* buttons = new QHBoxLayout;
  StartRayButton = Named(new QToolButton(RayGroupBox), "StartRayButton");
  StartRayButton->setText("start");
  StartRayButton->setCheckable(true);
  RayRaster = Named(new QToolButton(RayGroupBox), "RayRaster");
  RayRaster->setText("DoRaster");
  RayRaster->setCheckable(true);
  AdaptActualReflector = Named(new QToolButton(RayGroupBox), "AdaptActualReflector");
  AdaptActualReflector->setText("adapt reflector");
  AdaptActualReflector->setCheckable(true);
  buttons->addWidget(StartRayButton);
  buttons->addWidget(RayRaster);
  buttons->addWidget(AdaptActualReflector);
  g->addLayout(buttons, row++, 0, 1, 2);
  Memo1 = Named(new QPlainTextEdit(RayGroupBox), "RayMemo");
  Memo1->setReadOnly(true);
  Memo1->hide();
  g->addWidget(Memo1, row++, 0, 1, 2);
  // As wide as its rows need, like the FD panel: the model keeps the room.
  RayGroupBox->setFixedWidth(std::max(280, g->sizeHint().width() + 24 + scroll->verticalScrollBar()->sizeHint().width()));

  BuildTravelTimeMenu();
  // The ray runs let events through: while one goes on, a press of these
  // starts nothing (the busy marks keep their state) and the window stays.
  platform::ConnectRunButton(StartRayButton, form_, [this] { StartRayButtonClick(); });
  platform::ConnectRunButton(RayRaster, form_, [this] { RayRasterClick(); });
  platform::ConnectRunButton(AdaptActualReflector, form_, [this] { AdaptActualReflectorClick(); });
  connect(form->RayButton, &QPushButton::toggled, this, [this] { RayButtonClick(); });
  // The record follows the panel's boxes as they change.
  for (QCheckBox* b : RayGroupBox->findChildren<QCheckBox*>())
    connect(b, &QCheckBox::toggled, this, [this] { TakePanelIntoRecord(); });
  // The search is recursive, so boxes inside the method panels are covered, but a box created
  // after this point would not be. The edits have no such connection here: their text is taken at
  // the next box change or when a run is checked.
  for (QComboBox* c : RayGroupBox->findChildren<QComboBox*>())
    connect(c, &QComboBox::currentIndexChanged, this, [this] { TakePanelIntoRecord(); });
  // "reflections" works on the cell scheme, whose head waves and minimum
  // keeping let the reflector points act as sources.
  connect(Reflections_check, &QCheckBox::toggled, this, [this](bool on) {
    // The exploding reflector is a reflection run: the box stays ticked.
    if (!on && RayOutputType->currentIndex() == 3) Reflections_check->setChecked(true);
    // The box is asked again instead of using on, because the line above may just have ticked it
    // anew.
    if (Reflections_check->isChecked()) {
      RayPodvin->setChecked(true);
      if (RayOutputType->currentIndex() == 3) Refractions_check->setChecked(false);
      // A run with reflections writes several files per shot, and DataShots does not merge those
      // into a single one.
      SingleFileForDataTravelTimes->setChecked(false);
    }
    ReflectionControls();
  });
  connect(RayPodvin, &QCheckBox::toggled, this, [this] { ReflectionControls(); });
  connect(Ray3DCheckBox, &QCheckBox::clicked, this, [this] { Ray3DCheckBoxClick(); });
  connect(Ray3DCheckBox, &QCheckBox::toggled, Ray3DBox, &QWidget::setVisible);
  connect(Ray3DLoadModels, &QToolButton::clicked, this, [this] {
    if (form_->RasterCommands) form_->RasterCommands->FD3DLoadModelsClick(Ray3DListBox);
  });
  // The adaptation moves one reflector: its reflections alone.
  for (QCheckBox* b : {Refractions_check, ReflectionsActLayer})
    connect(b, &QCheckBox::toggled, this, [this] { ReflectionControls(); });
  connect(RayOutputType, &QComboBox::currentIndexChanged, this, [this](int index) {
    // The handler of "reflections" then ticks "podvin" as well, so the exploding reflector arrives
    // at the cell scheme through this one tick.
    if (index == 3) Reflections_check->setChecked(true);
  });
  // Reflections need the cell scheme: "podvin" stays ticked with them.
  connect(RayPodvin, &QCheckBox::toggled, this, [this](bool on) {
    // Ticking the box again sends toggled once more, this time with on true, so the exchange ends
    // after one step.
    if (!on && Reflections_check->isChecked()) RayPodvin->setChecked(true);
  });
  // A depth type chosen goes through the whole window's panel, whose
  // topography and rasters it concerns.
  for (QComboBox* c : {RaySourceZType, RayRecZType})
    connect(c, &QComboBox::activated, this, [this] {
      // The panel is shown again only when the window accepted its values; after a refusal the
      // entries stay as typed.
      if (form_->TakeOverPanelValues()) form_->ShowParametersInPanel();
    });
  ShowEnabling();
}

// Sets captions, visibility and locks from the present ticks. It changes no tick itself, so the
// toggled handlers can call it without setting each other off.
void TModellingRayPanel::ReflectionControls() {
  const bool reflections = Reflections_check->isChecked();
  RayIterationEdit->setEnabled(RayPodvin->isChecked());
  RayIterationLabel->setEnabled(RayPodvin->isChecked());
  // One box has two captions: its tick goes into SmoothRays in both cases.
  Smooth_RayCheck->setText(reflections ? "high resol." : "smooth rays");
  Refractions_check->setVisible(reflections);
  // Reflections are traced on the 2D cell scheme only.
  Ray3DCheckBox->setEnabled(!reflections);
  AdaptActualReflector->setEnabled(reflections && !Refractions_check->isChecked() && ReflectionsActLayer->isChecked());
}

bool TModellingRayPanel::Ray3D() const { return Ray3DCheckBox->isChecked(); }

// Runs on a user's click only. Switching on forces the raster, the network method and the z
// coordinate, and starts the cut list afresh with the actual model as its first entry. Switching
// off leaves those choices as they are and only renews the enabling.
void TModellingRayPanel::Ray3DCheckBoxClick() {
  if (Ray3D()) {
    RayCheckRaster->setChecked(true);
    RayTracingType->setCurrentIndex(0);
    Ray3DListBox->clear();
    Ray3DListBox->addItem(platform::PathToQString(Upper(platform::ExtractFileName(Modelling.ModelFileName))));
    SecCoordBox->setCurrentIndex(1);
    Settings.Modelling.ModellingSecCoord = 1;
  }
  ShowEnabling();
}

void TModellingRayPanel::RayButtonClick() { RayGroupBox->setVisible(form_->RayButton->isChecked()); }

// The name is cleaned first and cut to kRayNameLength afterwards. Rastering, scanning and reading
// the reflectors take the name from here, so that they all look for the same raster.
std::string TModellingRayPanel::RasterName() const {
  return platform::SafeFileNameComponent(platform::EditPath(form_->FileNameEdit)).substr(0, kRayNameLength);
}

// The panel into RayParameters and the raster range from the display.
void TModellingRayPanel::TakePanelIntoRecord() {
  // A reference to the global record: handlers that re-enter this function during the calls below
  // write to the same fields.
  TRayParameterRecord& r = RayParameters;
  // The fallback is 0 here and not the former value: an unreadable increment then fails the later
  // check for a positive one, while unreadable coordinates keep their last value.
  r.RasterIncrement = EditValue(RayDXEdit, 0);
  r.SourceX = EditValue(RaySourceXEdit, r.SourceX), r.SourceZ = EditValue(RaySourceZEdit, r.SourceZ);
  r.ReceiverXStart = EditValue(RayRecXSEdit, r.ReceiverXStart), r.ReceiverXEnd = EditValue(RayRecXEEdit, r.ReceiverXEnd);
  r.ReceiverZStart = EditValue(RayRecZSEdit, r.ReceiverZStart), r.ReceiverZEnd = EditValue(RayRecZEEdit, r.ReceiverZEnd);
  r.SourceY = EditValue(RaySourceYEdit, r.SourceY);
  // One receiver line at one y.
  r.ReceiverYStart = r.ReceiverYEnd = EditValue(RayRecYSEdit, r.ReceiverYStart);
  r.YMin = EditValue(Ray3DYMinEdit, r.YMin), r.YMax = EditValue(Ray3DYMaxEdit, r.YMax);
  r.NetStarSize = EditInt(NetStarSizeEdit, r.NetStarSize);
  // Held to at least 1, so a typed 0, a negative number or an unreadable text means every step is
  // output.
  r.OutputStep = std::max(1, EditInt(OutputScaleEdit, 1));
  r.Iterations = EditInt(RayIterationEdit, 1);
  r.CalculateRays = CalcRaysCheck->isChecked(), r.ExactRays = Exact_RaysCheck->isChecked();
  r.SmoothRays = Smooth_RayCheck->isChecked();
  r.Podvin = RayPodvin->isChecked();
  r.RayTracingKind = RayTracingType->currentIndex();
  // ShowEnabling may switch the method box, and that box's signal enters this function again with
  // the new index. The last line below therefore tests the method finally in force. The recursion
  // ends because setting a value already shown sends no signal.
  ShowEnabling();
  // Exact and smooth rays are refinements of the ray calculation; their ticks survive while it is
  // off.
  Exact_RaysCheck->setEnabled(CalcRaysCheck->isChecked());
  Smooth_RayCheck->setEnabled(CalcRaysCheck->isChecked());
  WavefrontVelocityNumber->setEnabled(r.RayTracingKind == 2);
}

// Shows only part of the record and then reads the whole panel back. Fields not shown here, such
// as the source coordinates, take what their edits hold, and the numbers shown come back with
// seven significant digits.
void TModellingRayPanel::ShowRecordInPanel() {
  const TRayParameterRecord& r = RayParameters;
  platform::SetEditText(RayDXEdit, General7(r.RasterIncrement));
  platform::SetEditText(NetStarSizeEdit, std::to_string(r.NetStarSize));
  platform::SetEditText(RayIterationEdit, std::to_string(r.Iterations));
  platform::SetEditText(Ray3DYMinEdit, General7(r.YMin));
  platform::SetEditText(Ray3DYMaxEdit, General7(r.YMax));
  {
    // Each box would take the panel into the record before all is shown.
    const QSignalBlocker a(CalcRaysCheck), b(Exact_RaysCheck), c(Smooth_RayCheck);
    CalcRaysCheck->setChecked(r.CalculateRays != 0);
    Exact_RaysCheck->setChecked(r.ExactRays != 0);
    Smooth_RayCheck->setChecked(r.SmoothRays != 0);
  }
  TakePanelIntoRecord();
}

// Derives the panel's state from output type and method. Choices that exclude each other are
// corrected first, the enabling follows from the corrected state, and later lines may lock again
// what earlier ones opened.
void TModellingRayPanel::ShowEnabling() {
  const int output = RayOutputType->currentIndex(); // single, several, data, exploding reflector
  // Locks or frees a field together with its label, which is found by its buddy link.
  const auto enable = [this](QWidget* w, bool on) {
    w->setEnabled(on);
    for (QLabel* l : RayGroupBox->findChildren<QLabel*>())
      if (l->buddy() == w) l->setEnabled(on);
  };
  // The exploding reflector is traced on the raster's cells, the 3D raster
  // by the network method.
  if (output == 3) Ray3DCheckBox->setChecked(false);
  // The exploding reflector goes before 3D: its line above has already cleared "3D-ray", so the
  // two cannot ask for different methods.
  if (output == 3) RayTracingType->setCurrentIndex(1);
  else if (Ray3DCheckBox->isChecked()) RayTracingType->setCurrentIndex(0);
  // Read only after the forced choices above; before them it could still be the method just
  // replaced.
  const int method = RayTracingType->currentIndex(); // network, FD-Vidale, wavefront-inversion
  // Several shots compute the direct run only, so the reflections box is locked for them.
  Reflections_check->setEnabled(output != 1);
  // ComputeShot ends after the network tracer's direct run, so a tick would have no effect. The
  // exploding reflector is not touched by this, having been put on method 1 above.
  if (method == 0) Reflections_check->setChecked(false);
  enable(RayFileNameEdit, method != 2);
  enable(RayOutputType, method != 2);
  // The single shot's geometry is the panel's; the other outputs take it
  // from their shots.
  const bool own = output != 1 && output != 2 && method != 2;
  for (QLineEdit* e : {RaySourceXEdit, RaySourceZEdit, RaySourceYEdit, RayRecXSEdit, RayRecXEEdit, RayRecZSEdit,
                       RayRecZEEdit, RayRecYSEdit})
    enable(e, own);
  // Both cases dictate the method, so the box is locked to keep the user from choosing another.
  RayTracingType->setEnabled(output != 3 && !Ray3DCheckBox->isChecked());
  networkpanel->setVisible(method == 0);
  FDRayPanel->setVisible(method == 1);
  WaveFrontPanel->setVisible(method == 2);
  if (output == 3) {
    Refractions_check->setChecked(false);
    // The exploding reflector passed the test for own above, but its source is set by
    // CheckRayParameters and not by these edits.
    enable(RaySourceXEdit, false);
    enable(RaySourceZEdit, false);
  }
  // A depth from the topography or a layer replaces the typed one.
  if (RaySourceZType->currentIndex() > 0) enable(RaySourceZEdit, false);
  // These depth tests only ever lock, so they have to come after the loop that frees the geometry
  // edits.
  if (RayRecZType->currentIndex() > 0) enable(RayRecZSEdit, false), enable(RayRecZEEdit, false);
  SingleFileForDataTravelTimes->setVisible(output == 2);
  RaySynchronizeDistancies->setEnabled(output == 2);
  ReflectionControls();
}

// Reads the names from RayParameters and not from the edits, so CheckRayParameters has to run
// before it. skipOutputFile is for a mere rastering, which writes no picks.
bool TModellingRayPanel::CheckRayStartConditions(bool skipOutputFile) {
  const TRayParameterRecord& r = RayParameters;
  const int output = RayOutputType->currentIndex();
  if (r.ModelName.empty()) {
    platform::ShowError("no original modelname entered");
    return false;
  }
  // Several shots take their names from the shot file, and the wavefront inversion has its output
  // file edit locked; neither needs a name here.
  if (!skipOutputFile && r.OutputName.empty() && output != 1 && RayTracingType->currentIndex() != 2) {
    platform::ShowError("no outputfile for raytracing entered");
    return false;
  }
  // The two tests that follow are both made before returning, so the user gets both messages at
  // once.
  bool passed = true;
  if (!(r.RasterIncrement > 0)) {
    platform::ShowError("space increment <= 0");
    passed = false;
  }
  if (output == 2 && DataTravelTimeCount < 1) {
    platform::ShowError("no data traveltimes loaded");
    passed = false;
  }
  return passed;
}

// Completes RayParameters for a run: the range comes from the displayed zoom window, the remaining
// values from the panel, and the cell counts and names are derived from these. On false the record
// is only partly renewed and no run may start from it.
bool TModellingRayPanel::CheckRayParameters() {
  TRayParameterRecord& r = RayParameters;
  const TModelImageGlobals& v = ModelImage;
  r.XMin = v.ZoomXMin, r.XMax = v.ZoomXMax, r.ZMin = v.ZoomZMin, r.ZMax = v.ZoomZMax;
  TakePanelIntoRecord();
  // The negated comparison also refuses a NaN, which a test for <= 0 would let through.
  if (!(r.RasterIncrement > 0)) {
    platform::ShowError("space increment <= 0");
    return false;
  }
  if (!(r.XMax > r.XMin && r.ZMax > r.ZMin)) {
    platform::ShowError("error for xz-coordinates");
    return false;
  }
  // The counts are intervals, not points: a range of 0 to 100 with an increment of 0.5 gives Nx =
  // 200.
  r.Nx = platform::Round32((r.XMax - r.XMin) / r.RasterIncrement);
  r.Nz = platform::Round32((r.ZMax - r.ZMin) / r.RasterIncrement);
  // Ny is 0 in 2D, and also for a 3D run whose y min and y max are equal, which is allowed. Only a
  // y max clearly below y min makes it negative and is refused.
  r.Ny = Ray3D() ? platform::Round32((r.YMax - r.YMin) / r.RasterIncrement) : 0;
  if (Ray3D() && r.Ny < 0) {
    platform::ShowError("error for y-coordinates");
    return false;
  }
  const TModelRecord& model = EnsureModelData();
  // A source or receiver depth taken from the topography or a layer sets the flag too, even when
  // the model itself has no topography.
  r.Topography = model.Topography || RaySourceZType->currentIndex() != 0 || RayRecZType->currentIndex() != 0;
  r.OutputName = platform::SafeFileNameComponent(platform::EditPath(RayFileNameEdit)).substr(0, kRayNameLength);
  r.ModelName = RasterName();
  r.WaveCode = model.WaveCode;
  // Has to follow TakePanelIntoRecord, which has just filled the source from its locked edits. The
  // source is put at the upper left corner values of the range.
  if (RayOutputType->currentIndex() == 3) r.SourceX = r.XMin, r.SourceZ = r.ZMin;
  return true;
}

// Rasters into the files named after the model and reports success. The work is done on a copy of
// ModelParameters, so changes the rasterizer makes to its record do not reach the global one.
bool TModellingRayPanel::RasterForRays() {
  TFDParameterRecord rec = ModelParameters;
  TRasterizeOptions o;
  o.WriteCommunicationFile = false;
  if (Ray3D()) {
    std::vector<std::string> files;
    for (int i = 0; i < Ray3DListBox->count(); ++i)
      files.push_back(platform::QStringToPath(Ray3DListBox->item(i)->text()));
    // Each list entry is one cut, taken in list order, starting at y min and using the ray
    // increment.
    const bool ok = RasterModelCuts(form_, files, RasterName(), rec, o, static_cast<float>(RayParameters.YMin),
                                    static_cast<float>(RayParameters.RasterIncrement));
    form_->RedrawModel(false);
    return ok;
  }
  TRasterizeSession session;
  return !RasterWindowModel(form_, EnsureModelData(), RasterName(), rec, o, session).Failed;
}

// Both members are reset before the dialog opens, so after a cancel no earlier choice remains.
// After an accepted dialog they stay, because an adaptation uses the file and its type again
// without asking.
bool TModellingRayPanel::ChooseForeignRaster(std::string& file) {
  file.clear();
  ForeignRasterFile.clear();
  ForeignRasterFilterIndex = 2;
  const int result = platform::Dialogs::RunModal("ModellingForeignRasterDialog", [&] {
    QFileDialog dialog(form_, "open", platform::PathToQString(Project("rohdata") + "/"));
    const QStringList filters = platform::FileDialogNameFilters("rasterfiles(*.fdp)|*.fdp|korvex-files(*.??t)|*.??t");
    dialog.setNameFilters(filters);
    // The second filter is preselected, in agreement with the starting index of 2.
    dialog.selectNameFilter(filters.value(1));
    dialog.setFileMode(QFileDialog::ExistingFile);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
      return static_cast<int>(platform::mrCancel);
    ForeignRasterFile = platform::QStringToPath(dialog.selectedFiles().front());
    // indexOf counts from 0, the stored index from 1: 1 is an fdp raster and 2 a korvex file,
    // which PrepareRaster converts before use.
    ForeignRasterFilterIndex = static_cast<int>(filters.indexOf(dialog.selectedNameFilter())) + 1;
    return static_cast<int>(platform::mrOk);
  });
  if (result != platform::mrOk) return false;
  file = ForeignRasterFile;
  return !file.empty();
}

// The model rastered for the run (with "raster"); without it a raster of
// the user's choice (the model rastered once for its topography rows), or,
// when none is chosen, the raster on disk named after the model.
bool TModellingRayPanel::PrepareRaster(TRasterColumnRows& rows) {
  const std::string name = RasterName();
  if (!CheckRayStartConditions(false)) return false;
  TModellingRasterCommands* commands = form_->RasterCommands;
  if (RayCheckRaster->isChecked()) {
    // The run draws its own raster: an additional one shown goes.
    if (commands && commands->showadditionalrasterfile1->isChecked()) {
      commands->showadditionalrasterfile1->setChecked(false);
      commands->FillButton->setChecked(false);
    }
    // rows stays unfilled on this path. SingleShot, SeveralShots and DataShots scan the new raster
    // themselves when "raster" is ticked.
    return RasterForRays();
  }
  // The topography rows come from the model's own 2D raster.
  const bool topography = form_->TopographyBox->isChecked() && !Ray3D();
  if (topography && !RasterForRays()) return false;
  // The scan uses the model's own name and so has to happen before a chosen raster replaces
  // ModelName further down. The chosen raster supplies the velocities, this one the rows.
  rows = ScanRasterColumns(name, RayParameters, RaySourceZType->currentIndex(), RayRecZType->currentIndex(), !topography);
  // The adaptation runs again and again on the raster chosen before.
  std::string file;
  // No dialog in an adaptation. If no raster was chosen before, the name is empty and the raster
  // named after the model is used.
  if (AdaptActualReflector->isChecked()) file = ForeignRasterFile;
  else ChooseForeignRaster(file);
  bool failed = false;
  if (file.empty()) {
    TRasterCheckContext ctx;
    ctx.Ray3D = Ray3D(), ctx.RayNy = RayParameters.Ny;
    ctx.NetworkRayTracing = RayTracingType->currentIndex() == 0;
    // ModelParameters holds the ray run's range and increment here, because StartRayButtonClick
    // copied them in beforehand; the raster on disk is checked against those.
    CheckFDRasterFiles(name, ModelParameters, ctx, failed);
    return !failed;
  }
  // Only a korvex file is converted. In an adaptation the type kept from the earlier choice
  // decides, so the conversion is made again on each run.
  if (ForeignRasterFilterIndex == 2 && !ConvertDataFileToDummyRaster(file, file)) return false;
  const std::string foreign = Upper(std::filesystem::path(file).stem().string());
  TRasterCheckContext ctx;
  ctx.NetworkRayTracing = RayTracingType->currentIndex() == 0;
  ctx.Ray3D = Ray3D(), ctx.RayNy = RayParameters.Ny;
  CheckFDRasterFiles(foreign, ModelParameters, ctx, failed);
  if (failed) return false;
  // The chosen raster is shown under the model.
  const TRasterValueNaming naming{0, EnsureModelData().WaveCode, "m"};
  // This conversion serves the display only: if it fails, the raster is not drawn but the run goes
  // on.
  if (commands && ConvertRasterFileToDataFile(file, Project("DUMMYRAS.DAT"), 1, false, naming)) {
    commands->AdditionalRasterFileName = Project("DUMMYRAS.DAT");
    commands->showadditionalrasterfile1->setChecked(true);
    form_->RedrawModel(false);
  }
  // From here on ModelName names the chosen raster, while RasterName still gives the model's.
  // ComputeShot reads the reflector columns under the latter.
  RayParameters.ModelName = foreign;
  return true;
}

// Callers pass replace as true for the first file of a run and false afterwards, so the picks of
// all files add up in one set. An unreadable file sets RayError but does not stop the run.
void TModellingRayPanel::ReadBack(const std::string& name, bool replace) {
  bool error = false;
  ReadPickFile(CalculatedTravelTimeCount, CalculatedTravelTimes, error, Project("LINEDATA/" + name + ".PCK"), replace,
               false, false, kPickKindBinary, false);
  if (error) RayError = true;
}

// Works on a record of its own and writes it back under the same name, so only the file changes. A
// file that cannot be read is left alone without a message.
void TModellingRayPanel::SynchronizeDistances(const std::string& name) {
  TotalLineGraphRecord shot;
  std::int32_t count = 0;
  bool error = false;
  ReadPickFile(count, shot, error, Project("LINEDATA/" + name + ".PCK"), true, false, false, kPickKindBinary, false);
  if (error) return;
  // Picks are compared on the axis the travel-time display projects on.
  const std::int32_t axis = form_->TravelTimes ? form_->TravelTimes->Project() : 0;
  SynchronizePickDistances(shot.LineGraphValues.data(), UsablePickCount(shot, count),
                           DataTravelTimes.LineGraphValues.data(), UsablePickCount(DataTravelTimes, DataTravelTimeCount),
                           axis);
  // Writes all count picks back, although only the usable ones took part in the comparison.
  WritePickFile(count, shot, error, name);
  if (error) RayError = true;
}

// One shot of the current RayParameters: the direct run and the reflected
// or exploding-reflector runs, each leaving its pick and ray files.
void TModellingRayPanel::ComputeShot(TRun& run, std::int32_t shotNumber) {
  const bool exploding = RayOutputType->currentIndex() == 3;
  const bool reflections = Reflections_check->isChecked();
  // The direct run is made when "refractions" is ticked or when "reflections" is not. Reflections
  // alone skip it, both ticks give both runs, and the exploding reflector has none.
  const bool direct = !exploding && (Refractions_check->isChecked() || !reflections);
  // Builds a fresh call for each run, so point lists or pick ranges of one cannot leak into the
  // next. It points at the global RayParameters, so the shot's geometry has to be in there before
  // ComputeShot is called.
  const auto call = [&](std::int32_t shot) {
    TFDTraveltimeCall c;
    c.Parameters = &RayParameters;
    c.ShotNumber = shot;
    c.SurfaceRows = run.Rows.Topography;
    c.SourceInterfaceRows = run.Rows.Source;
    c.ReceiverInterfaceRows = run.Rows.Receiver;
    c.DepthIntoZ = SecCoordBox->currentIndex();
    c.DataTimes = &DataTravelTimes;
    c.DataDepthInZ = SecCoordBox->currentIndex();
    return c;
  };
  bool failed = false;
  // A network shot is complete after this one run: the reflector passes below belong to the cell
  // scheme.
  if (direct && RayTracingType->currentIndex() == 0) {
    if (!RunNetworkRayTracing(run.Rows, shotNumber)) run.Cancelled = true;
    return;
  }
  if (direct) {
    TFDTraveltimeCall c = call(shotNumber);
    // With data traveltimes and a typed receiver depth the call gets the range of this shot's
    // picks, which DataShots has stored in dataFirst_ and dataLast_. With a depth from the
    // topography or a layer no range is passed.
    if (RayOutputType->currentIndex() == 2 && RayRecZType->currentIndex() == 0) {
      c.FromDataTimes = 1;
      c.FirstPick = dataFirst_, c.LastPick = dataLast_;
    }
    ComputeFDTraveltimes(c, failed);
    // A failure counts as a cancel, so the calling loop does not try the remaining shots.
    if (failed) {
      run.Cancelled = true;
      return;
    }
  }
  if (!reflections && !exploding) return;
  // Layer 1 is no reflector, so the passes start at 2 and go to the highest layer that has points.
  // With points in layers 1 to 4 they are 2, 3 and 4; with none at all, last stays 0 and the loop
  // does not run.
  std::int32_t first = 2, last = 0;
  const TModelRecord& model = EnsureModelData();
  for (int k = 1; k <= kModelLayers; ++k)
    if (model.Layers[k].Count > 0) last = k;
  // One pass only, for the layer being edited; if that is layer 1, layer 2 is taken.
  if (ReflectionsActLayer->isChecked()) first = last = std::max(Modelling.ActualLayer, 2);
  for (std::int32_t k = first; k <= last; ++k) {
    const TReflectorPoints p = ReadReflectorColumns(RasterName(), RayParameters, k);
    // A single point or none gives no reflector line. The layer is left out, but its shot number
    // is not given to the next one.
    if (p.Count < 2) continue;
    // Reflector passes are numbered on from the direct run. For shot 1 with a direct run layers 2
    // and 3 become shots 2 and 3; without one they become 1 and 2.
    TFDTraveltimeCall c = call(shotNumber + (k - first) + (direct ? 1 : 0));
    c.PointColumns = p.Columns, c.PointRows = p.Rows, c.PointCount = p.Count;
    c.PassShot = k;
    // The exploding reflector takes two passes, 3 here and 4 below; otherwise the kind is the
    // output index, 0 for a single shot or 2 for data traveltimes.
    c.PassKind = exploding ? 3 : RayOutputType->currentIndex();
    ComputeFDTraveltimes(c, failed);
    if (failed) {
      run.Cancelled = true;
      return;
    }
    if (!exploding) continue;
    // The same call is used again with only its kind changed, so both passes work on the same
    // reflector points and shot number.
    c.PassKind = 4;
    ComputeFDTraveltimes(c, failed);
    if (failed) {
      run.Cancelled = true;
      return;
    }
    // Of the two passes each pick keeps its earlier time.
    TotalLineGraphRecord second, firstPass;
    std::int32_t n2 = 0, n1 = 0;
    bool error = false;
    // Reflector files are named by the output name, R and the layer: output LINE and layer 3 give
    // LINER3. SingleShot and DataShots look for their files by the same rule.
    const std::string name = RayParameters.OutputName + "R" + std::to_string(k);
    ReadPickFile(n2, second, error, Project("LINEDATA/dummy01.PCK"), true, false, false, kPickKindBinary, false);
    ReadPickFile(n1, firstPass, error, Project("LINEDATA/" + name + ".PCK"), true, false, false, kPickKindBinary, false);
    // The merge changes firstPass in place, and the result is written over the first pass's file
    // only if both files were read and the merge succeeded.
    if (!error && KeepEarlierTravelTimes(firstPass, n1, second, n2)) WritePickFile(n1, firstPass, error, name);
  }
}

// Computes one shot and then collects its files: the reflectors' by layer, then the direct run's.
// MultiFileList names the files that make up the result.
void TModellingRayPanel::SingleShot(TRun& run) {
  const bool exploding = RayOutputType->currentIndex() == 3;
  const bool reflections = Reflections_check->isChecked() || exploding;
  // The same rule as in ComputeShot; the two have to agree, or a file would be looked for that no
  // run has written.
  const bool direct = !exploding && (Refractions_check->isChecked() || !Reflections_check->isChecked());
  MultiFileList.clear();
  // With "raster" ticked the rows come from the raster just made; otherwise PrepareRaster has
  // already filled them.
  if (RayCheckRaster->isChecked()) run.Rows = ScanRasterColumns(RasterName(), RayParameters, RaySourceZType->currentIndex(), RayRecZType->currentIndex(), !RayParameters.Topography);
  ComputeShot(run, 1);
  const std::string out = RayParameters.OutputName;
  // Stays true until one file has been read. That file replaces the former picks and later ones
  // are appended; without any reflector file the direct picks do the replacing.
  bool first = true;
  if (direct) MultiFileList.push_back(out);
  if (reflections) {
    if (!direct) MultiFileList.clear();
    for (int k = 2; k <= kModelLayers; ++k) {
      const std::string name = out + "R" + std::to_string(k);
      // A layer skipped for want of points need not have a file, so a missing one is no error.
      if (!platform::FileExists(Project("LINEDATA/" + name + ".PCK"))) continue;
      ReadBack(name, first);
      first = false;
      MultiFileList.push_back(Upper(name));
    }
  }
  // A shot that failed has no picks of its own to read.
  if (direct && !run.Cancelled) ReadBack(out, first);
  // The reflectors' and the direct picks in one order of shots and receivers.
  SortTravelTimesByShotAndReceiver(CalculatedTravelTimes, CalculatedTravelTimeCount, false,
                                   SecCoordBox->currentIndex() == 1, Settings.Dialog.ModUseCodeForTravelTimeDiscrimation);
}

// Traces the shots listed in a text file, each line giving geometry and output name. If no file is
// chosen or it cannot be read, nothing is computed and the former picks stay.
void TModellingRayPanel::SeveralShots(TRun& run) {
  if (!ChooseFDShotFile(form_, "ModellingRayShotDialog", DialogFile)) return;
  std::vector<std::string> lines;
  if (!platform::ReadTextLines(DialogFile, lines)) {
    platform::ShowError("error during assing shotfile " + DialogFile);
    return;
  }
  Memo1->clear();
  Memo1->show();
  for (const char* l : {"", "ray-tracing is started", "for the following shot-geometry: ",
                        "SourceXPos,SourceZPos,RecxStart,RecXEnd,RecZStart,RecZEnd,RayOutputName"})
    Memo1->appendPlainText(l);
  for (const std::string& l : lines) Memo1->appendPlainText(platform::AnsiToQString(l));
  MultiFileList.clear();
  if (RayCheckRaster->isChecked()) run.Rows = ScanRasterColumns(RasterName(), RayParameters, RaySourceZType->currentIndex(), RayRecZType->currentIndex(), !RayParameters.Topography);
  bool truncated = false;
  const std::vector<TShotLine> shots = ShotsOfShotFile(lines, truncated);
  if (truncated) Memo1->appendPlainText("max. number of 5000 shots reached - further shots are not computed");
  std::int32_t shot = 0;
  for (const TShotLine& line : shots) {
    const TShotLine* s = &line;
    ++shot;
    RayParameters.SourceX = s->SourceX, RayParameters.SourceZ = s->SourceZ;
    RayParameters.ReceiverXStart = s->ReceiverXStart, RayParameters.ReceiverXEnd = s->ReceiverXEnd;
    RayParameters.ReceiverZStart = s->ReceiverZStart, RayParameters.ReceiverZEnd = s->ReceiverZEnd;
    // Cut to the length used for the other names, so the file written and the one read back below
    // agree.
    RayParameters.OutputName = s->Name.substr(0, kRayNameLength);
    platform::SetEditPath(RayFileNameEdit, RayParameters.OutputName);
    MultiFileList.push_back(RayParameters.OutputName);
    const bool reflections = Reflections_check->isChecked();
    // The signals have to be blocked: a toggle would call TakePanelIntoRecord, which would
    // overwrite this shot's source and receivers in RayParameters with the values in the edits.
    Reflections_check->blockSignals(true);
    Reflections_check->setChecked(false); // several shots compute the direct run only
    ComputeShot(run, shot);
    Reflections_check->setChecked(reflections);
    Reflections_check->blockSignals(false);
    // The interrupted shot is not read; the picks of the shots before it stay in the set.
    if (run.Cancelled) break;
    ReadBack(RayParameters.OutputName, shot == 1);
  }
  // The listing goes; the line of the shots left out stays.
  Memo1->clear();
  if (truncated) Memo1->appendPlainText("max. number of 5000 shots reached - further shots are not computed");
  Memo1->setVisible(truncated);
}

// Groups the loaded data picks into shots, gives each a file name, traces them one by one and can
// finally merge the files. Names are fixed before the first trace, because a clash found at the
// last shot changes them all.
void TModellingRayPanel::DataShots(TRun& run) {
  const std::string base = platform::EditPath(RayFileNameEdit);
  // Picks are counted from 1 to n, and First and Last of a shot are such numbers, both included.
  const std::int32_t n = UsablePickCount(DataTravelTimes, DataTravelTimeCount);
  struct TShot {
    std::int32_t First, Last;
    double SourceX, SourceY, SourceZ, XStart, XEnd, ZStart, ZEnd;
    std::string Name;
    double ReceiverY = 0; // of the shot's first pick
  };
  std::vector<TShot> shots;
  const bool zCoord = SecCoordBox->currentIndex() == 1;
  for (std::int32_t i = 1; i <= n; ++i) {
    const TPickRecord& p = PickAt(DataTravelTimes, i);
    // A shot is a run of neighbouring picks with the same number. If that number comes back after
    // another shot, it begins a new entry.
    if (shots.empty() || PickAt(DataTravelTimes, shots.back().Last).ShotNo != p.ShotNo) {
      // Picks beyond the largest number of shots are left out of the run.
      if (static_cast<std::int32_t>(shots.size()) == kMaxShotsPerRun) break;
      const double depth = zCoord ? p.ShotZ : p.ShotY;
      // The depth is read from the z or the y coordinate according to "depth in:". When it comes
      // from the topography or a layer, the top of the display range stands in and the scanned
      // rows are passed to the tracer.
      shots.push_back({i, i, p.ShotX, p.ShotY, RaySourceZType->currentIndex() == 0 ? depth : ModelImage.ZoomZMin,
                       p.RecX, p.RecX, 0, 0, {}});
      const double rd = RayRecZType->currentIndex() == 0 ? (zCoord ? p.RecZ : p.RecY) : ModelImage.ZoomZMin;
      shots.back().ZStart = shots.back().ZEnd = rd;
      shots.back().ReceiverY = p.RecY;
    }
    TShot& s = shots.back();
    s.Last = i;
    // The receiver range grows to hold the shot's picks: positions 10, 4 and 25 end as 4 to 25.
    s.XStart = std::min(s.XStart, p.RecX), s.XEnd = std::max(s.XEnd, p.RecX);
    if (RayRecZType->currentIndex() == 0) {
      const double rd = zCoord ? p.RecZ : p.RecY;
      s.ZStart = std::min(s.ZStart, rd), s.ZEnd = std::max(s.ZEnd, rd);
    }
  }
  // Names: the coordinate that changed against the shot before.
  const double dx = RayParameters.RasterIncrement;
  // Keeps the decimals the increment calls for, so that neighbouring shots get different numbers.
  // With dx = 0.5 the factor is 10, and sources at 12.5 and 13 become 125 and 130.
  const double factor = dx < 0.01 ? 1000 : dx < 0.1 ? 100 : dx < 1 ? 10 : 1;
  std::string prefix = base.substr(0, 4);
  prefix.erase(std::remove(prefix.begin(), prefix.end(), ' '), prefix.end());
  // Base name LINE01, letter x and number 125 give LINEx00000125: four characters, the letter and
  // eight digits. Longer numbers lose their last digits, and names made equal by this are caught
  // by the set below.
  const auto name = [&](char letter, long long number) {
    std::string digits = std::to_string(number);
    if (digits.size() > 8) digits.resize(8);
    while (digits.size() < 8) digits.insert(digits.begin(), '0');
    return platform::SafeFileNameComponent(prefix + letter + digits);
  };
  // 3D shots are numbered from the start.
  bool renumber = Ray3D();
  std::set<std::string> seen;
  for (std::size_t k = 0; k < shots.size(); ++k) {
    TShot& s = shots[k];
    char letter = 'x';
    double coordinate = s.SourceX;
    // Looks only at the shot before. If x is unchanged the name uses y, and if y is unchanged too
    // it uses z; the first shot is named by x.
    if (k > 0 && s.SourceX == shots[k - 1].SourceX) {
      if (s.SourceY != shots[k - 1].SourceY) letter = 'y', coordinate = s.SourceY;
      else letter = 'z', coordinate = s.SourceZ;
    }
    s.Name = name(letter, platform::Round(coordinate * factor));
    // insert reports false for a name already there. One clash is enough to number all the shots,
    // not just the two concerned.
    if (!seen.insert(s.Name).second) renumber = true;
  }
  Memo1->clear();
  Memo1->show();
  for (const char* l : {"", "ray-tracing is started", "for the following shot-geometry: ",
                        "SourceXPos,SourceZPos,RecxStart,RecXEnd,RecZStart,RecZEnd,RayOutputName"})
    Memo1->appendPlainText(l);
  for (std::size_t k = 0; k < shots.size(); ++k) {
    TShot& s = shots[k];
    // Replaces the coordinate by the position in the list: x00000001, x00000002 and so on after
    // the prefix.
    if (renumber) s.Name = name('x', static_cast<long long>(k + 1));
    Memo1->appendPlainText(platform::AnsiToQString(" " + General7(s.SourceX) + " " + General7(s.SourceZ) + " " +
                                                   General7(s.XStart) + " " + General7(s.XEnd) + " " +
                                                   General7(s.ZStart) + " " + General7(s.ZEnd) + " " + s.Name));
  }
  if (renumber) Memo1->appendPlainText("ray filenames will be renamed after shotnumber because of conflicting names");
  MultiFileList.clear();
  if (RayCheckRaster->isChecked()) run.Rows = ScanRasterColumns(RasterName(), RayParameters, RaySourceZType->currentIndex(), RayRecZType->currentIndex(), !RayParameters.Topography);
  bool first = true;
  std::int32_t counter = 1;
  // Progress every 10th pick, with Cancel in the status window.
  ProcessingStatus.CancelRequested = false;
  ProcessingStatus.Show();
  ProcessingStatus.ProgressBar1.SetMax(n);
  ProcessingStatus.ProgressBar1.SetStep(10);
  ProcessingStatus.ProgressBar1.SetPosition(0);
  // Called after a shot is done, and reports once for each multiple of ten among its picks. Picks
  // 8 to 31 give three reports, while picks 12 to 18 give none. False means the user has
  // cancelled.
  const auto progress = [n](const TShot& s) {
    for (std::int32_t k = s.First; k <= s.Last; ++k) {
      if (k % 10 != 0) continue;
      ProcessingStatus.Memo1.Clear();
      ProcessingStatus.Memo1.Add("raytracing started");
      ProcessingStatus.Memo1.Add("");
      ProcessingStatus.Memo1.Add(std::to_string(k) + " of " + std::to_string(n) + " finished");
      ProcessingStatus.ProgressBar1.StepIt();
      // A Cancel recorded since the last report (the window is pumped
      // between the reports too) counts as well.
      ProcessingStatus.ProcessMessages();
      if (ProcessingStatus.CancelRequested) return false;
    }
    return true;
  };
  for (const TShot& s : shots) {
    RayParameters.SourceX = s.SourceX, RayParameters.SourceZ = s.SourceZ;
    RayParameters.ReceiverXStart = s.XStart, RayParameters.ReceiverXEnd = s.XEnd;
    RayParameters.ReceiverZStart = s.ZStart, RayParameters.ReceiverZEnd = s.ZEnd;
    RayParameters.OutputName = s.Name;
    // Only a 3D network run takes y from the picks; otherwise the record keeps the panel's y
    // values.
    if (Ray3D() && RayTracingType->currentIndex() == 0) {
      RayParameters.SourceY = s.SourceY;
      RayParameters.ReceiverYStart = RayParameters.ReceiverYEnd = s.ReceiverY;
    }
    platform::SetEditPath(RayFileNameEdit, s.Name);
    // ComputeShot reads this range for the tracer call, so it has to be set before that call.
    dataFirst_ = s.First, dataLast_ = s.Last;
    ComputeShot(run, counter);
    if (run.Cancelled) break;
    std::string last; // the shot's last file read
    if (Reflections_check->isChecked())
      for (int k = 2; k <= kModelLayers; ++k) {
        const std::string r = s.Name + "R" + std::to_string(k);
        if (!platform::FileExists(Project("LINEDATA/" + r + ".PCK"))) continue;
        ReadBack(r, first);
        first = false;
        MultiFileList.push_back(Upper(r));
        last = r;
      }
    if (Refractions_check->isChecked() || !Reflections_check->isChecked()) {
      ReadBack(s.Name, first);
      first = false;
      MultiFileList.push_back(s.Name);
      last = s.Name;
    }
    // The calculated set keeps the distances it was read with.
    if (RaySynchronizeDistancies->isChecked() && !last.empty()) SynchronizeDistances(last);
    ++counter;
    // The shot's picks have been read by now, so a Cancel here keeps them and drops only the shots
    // that follow.
    if (!progress(s)) {
      run.Cancelled = true;
      break;
    }
  }
  ProcessingStatus.Close();
  ProcessingStatus.CancelRequested = false;
  Memo1->clear();
  Memo1->hide();
  // Each shot put its own name into the edit; the next run needs the base name again for its
  // prefix.
  platform::SetEditPath(RayFileNameEdit, base);
  // The single result file: every shot's picks (and rays) in one file of
  // the base name, the shots' own files erased.
  if (run.Cancelled || !SingleFileForDataTravelTimes->isChecked() || Reflections_check->isChecked()) return;
  // If cleaning leaves no name, nothing is merged and the shots' files stay.
  const std::string single = platform::SafeFileNameComponent(base);
  if (single.empty()) return;
  bool error = false;
  WritePickFile(CalculatedTravelTimeCount, CalculatedTravelTimes, error, single);
  std::vector<std::string> rays;
  for (const std::string& m : MultiFileList) {
    // A shot may bear the base name itself. Its file is then the merged one just written and must
    // not be erased.
    if (m == single) continue;
    platform::DeleteFile(Project("LINEDATA/" + m + ".PCK"));
    // The network tracer's own files of the shot go with it.
    if (RayTracingType->currentIndex() == 0)
      for (const auto& [folder, extension] : {std::pair{"ASCII/", ".NTT"}, {"MODEL/", ".NSO"}, {"MODEL/", ".NRE"}})
        platform::DeleteFile(Project(folder + m + extension));
    if (!CalcRaysCheck->isChecked()) continue;
    std::vector<std::string> lines;
    // Ray lines are collected in shot order. A shot without a readable ray file adds nothing.
    if (platform::ReadTextLines(Project("ASCII/" + m + ".NRA"), lines)) rays.insert(rays.end(), lines.begin(), lines.end());
    platform::DeleteFile(Project("ASCII/" + m + ".NRA"));
  }
  if (CalcRaysCheck->isChecked() && !platform::WriteTextLines(Project("ASCII/" + single + ".nra"), rays))
    platform::ShowError("error during writing file " + Project("ASCII/" + single + ".nra"));
}

// The whole run: take over and check the values, put the ray range into ModelParameters, raster,
// trace, then update the display. Exits before finish is defined release the button themselves;
// later ones go through finish.
void TModellingRayPanel::StartRayButtonClick() {
  if (RayTracingType->currentIndex() == 0 && form_->TopographyBox->isChecked() && !RayCheckRaster->isChecked()) {
    platform::ShowInformation("network raytracing not supported for topography and no raster - please use FD-Vidale");
    StartRayButton->setChecked(false);
    return;
  }
  // Remembered now because the run uses the same button below to show that rastering is going on.
  const bool rasterWasDown = RayRaster->isChecked();
  if (!form_->TakeOverPanelValues()) {
    StartRayButton->setChecked(false);
    return;
  }
  // Taken after the window's values were accepted, so that finish brings back the user's latest
  // entries and not older ones.
  const TFDParameterRecord saved = ModelParameters;
  form_->ResetPlotButtonClick();
  RayError = !CheckRayParameters();
  if (RayError) {
    StartRayButton->setChecked(false);
    ModelParameters = saved;
    return;
  }
  bool failed = false;
  InitFDParameterRecord(ModelParameters);
  // The raster functions take range and increment from ModelParameters, so the ray values have to
  // be in it before PrepareRaster.
  CopyRayParametersToFDRecord(RayParameters, ModelParameters, EnsureModelData().WaveCode);
  WriteFDParameterFile(ModelParameters, platform::EditPath(form_->FileNameEdit), Ray3D(), {}, failed);
  // Common end of finished, failed and cancelled runs. It releases the buttons, updates the
  // travel-time display, restores ModelParameters and draws once.
  const auto finish = [&] {
    StartRayButton->setChecked(false);
    RayRaster->setChecked(false);
    if (CalculatedTravelTimeCount >= 1) RemoveLateTimePicks(false, CalculatedTravelTimeCount, CalculatedTravelTimes);
    exportcalctraveltimestoASCII1->setEnabled(CalculatedTravelTimeCount >= 1);
    {
      // The menu ticks are set without their own redraws: the run draws once,
      // below, with the new rays and a view range that holds the new times.
      const QSignalBlocker times(calctraveltimes1), raysShown(calcrays1);
      calctraveltimes1->setChecked(CalculatedTravelTimeCount >= 1);
      calcrays1->setChecked(CalcRaysCheck->isChecked());
    }
    TModellingTravelTimeImage* image = form_->TravelTimes;
    if (image) {
      // Dropped before the redraw, so that the drawing reads the ray files of this run and not the
      // points kept from the last one.
      image->InvalidateRays();
      image->ArrangeTravelTimeImage();
      image->TakePlotVelocityForReduction();
      image->ComputeTravelTimeViewRange();
    }
    ModelParameters = saved;
    bool f = false;
    // The run stored its own range in the model's parameter file, so the restored values are
    // written there again.
    WriteFDParameterFile(ModelParameters, platform::EditPath(form_->FileNameEdit), false, {}, f);
    form_->RedrawModel(false);
    // The drawing read every ray point: beyond the cache's size each redraw
    // reads the ray files again.
    if (calcrays1->isChecked() && image && image->RayCache().Count >= kRayCacheLimit)
      platform::ShowWarning("total ray number exceeds " + std::to_string(kRayCacheLimit) +
                            " - ray plotting is quite timeconsuming");
  };
  // With "DoRaster" already down nothing is rastered or traced; the existing picks and rays are
  // only shown anew.
  if (rasterWasDown) return finish();
  StartRayButton->setChecked(true);
  RayRaster->setChecked(true);
  TRun run;
  RayError = !PrepareRaster(run.Rows);
  RayRaster->setChecked(false);
  if (RayError) return finish();
  // The wavefront inversion is asked for first because it does not use the output type, whose box
  // is locked for that method and may show anything.
  if (RayTracingType->currentIndex() == 2) WavefrontInversion(run.Rows);
  else if (RayOutputType->currentIndex() == 1) SeveralShots(run);
  else if (RayOutputType->currentIndex() == 2) DataShots(run);
  else SingleShot(run);
  finish();
}

// Rasters the model over the ray range without tracing. It prepares ModelParameters as a run does
// and restores it on the way out.
void TModellingRayPanel::RayRasterClick() {
  const bool down = RayRaster->isChecked();
  if (!form_->TakeOverPanelValues()) {
    RayRaster->setChecked(false);
    return;
  }
  const TFDParameterRecord saved = ModelParameters;
  form_->ResetPlotButtonClick();
  if (!CheckRayParameters()) {
    RayRaster->setChecked(false);
    ModelParameters = saved;
    return;
  }
  bool failed = false;
  InitFDParameterRecord(ModelParameters);
  CopyRayParametersToFDRecord(RayParameters, ModelParameters, EnsureModelData().WaveCode);
  WriteFDParameterFile(ModelParameters, platform::EditPath(form_->FileNameEdit), Ray3D(), {}, failed);
  // Each condition is reached only if those before it held, so a data file is made only from a
  // raster that was just written. true waives the output file name, which a rastering does not
  // need.
  if (down && !failed && CheckRayStartConditions(true) && RasterForRays() && RayKorvexFile->isChecked()) {
    const std::string name = platform::SafeFileNameComponent(platform::EditPath(form_->FileNameEdit));
    const TRasterValueNaming naming{0, EnsureModelData().WaveCode, "m"};
    ConvertRasterFileToDataFile(Project("MODEL/" + name + ".FDP"), Project("ROHDATA/" + name + ".DAT"), 1, Ray3D(),
                                naming);
  }
  RayRaster->setChecked(false);
  ModelParameters = saved;
}
