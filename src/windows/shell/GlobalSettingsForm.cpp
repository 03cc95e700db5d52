/*
 * Shows the program-wide settings in one dialog and writes each change back to them at once,
 * without an apply step. Construction builds the groups, connects the handlers and then loads the
 * stored values; showing or activating the dialog loads the values again, so changes made
 * elsewhere appear. Edits go through small readers that tell a number from an unfinished or a
 * wrong text, and the handlers limit the result where a setting has a range. Other windows are
 * reached through the function links in GlobalSettingsFormGlobals, which are tested before they
 * are called. The layer code controls edit LayerCodeTable instead of Settings, at the entry chosen
 * in the spin box.
 */
#include "windows/shell/GlobalSettingsForm.h"
#include "windows/shell/WindowRegistry.h"

#include "base/NumberText.h"
#include "datafile/FileHeader.h"
#include "model/LayerCodeTable.h"
#include "model/Settings.h"
#include "platform/Dialogs.h"
#include "platform/FloatText.h"
#include "platform/Rounding.h"
#include "platform/widgets/FormHelpers.h"

#include <QAction>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QVBoxLayout>

#include <algorithm>
#include <climits>

// ---------------------------------------------------------------------------
// Language menus.

void TLanguageMenuActions::SetEnglishChecked(bool checked) {
  // A menu that has no such action is passed over, so callers need not know which items a window
  // offers.
  if (english1_) english1_->setChecked(checked);
}

void TLanguageMenuActions::SetGermanChecked(bool checked) {
  if (german1_) german1_->setChecked(checked);
}

void SyncLanguageMenus(std::int32_t windowKind) {
  // The kind becomes an array index below, so a value outside the range of menu kinds has to leave
  // here.
  if (windowKind < lmDataAnalysis || windowKind > lmTravelTime) return;
  TLanguageMenuTarget* menu = GlobalSettingsFormGlobals.LanguageMenus[static_cast<std::size_t>(windowKind)];
  // A kind whose window has registered no menu has a null entry.
  if (!menu) return;
  // Both marks are cleared first, so a change of language never leaves two items checked, and an
  // AxisLanguage other than 0 or 1 leaves neither checked.
  menu->SetEnglishChecked(false);
  menu->SetGermanChecked(false);
  if (Settings.AxisLanguage == 0)
    menu->SetEnglishChecked(true);
  else if (Settings.AxisLanguage == 1)
    menu->SetGermanChecked(true);
}

// ---------------------------------------------------------------------------
// Edit and colour helpers.

namespace {

using platform::EditText;
using platform::FillBackground;
using platform::MirrorCheck;
using platform::MirrorEdit;
using platform::SetEditText;
using platform::SetFontColor;

// The outcome of reading an edit. NoNumber means the text is to be passed over in silence, while
// Error means the user has already been shown a message, so callers must not report it again.
enum class TEditValue { Number, NoNumber, Error };

// A conversion error is reported as the window system reports any error in
// a handler; the setting keeps its value and the dialog stays open.
void ReportConversionError(const std::string& message) { platform::ShowErrorOk(message); }

// Rounded number edits: an empty text and a lone "-" are ignored; anything
// else must be a decimal number (current separator), rounded halves to even.
TEditValue ReadRoundedEdit(const QLineEdit* edit, std::int32_t& value) {
  std::string text = EditText(edit);
  // The edits are read at each change of their text, so somebody typing "-5" passes through "-"
  // first and must not get an error box for it.
  if (text.empty() || text == "-") return TEditValue::NoNumber;
  long double v = 0;
  if (!platform::ParseFloat(text, v)) {
    // ParseFloat reports failure by its result instead of an exception, so the message is put
    // together here.
    ReportConversionError("'" + text + "' is not a valid floating point value");
    return TEditValue::Error;
  }
  value = platform::Round32(v);
  return TEditValue::Number;
}

// Reads a whole number, in contrast to ReadRoundedEdit, which takes a decimal one and rounds it.
// Some callers pass the setting itself as value, others a local variable that they limit before
// storing.
TEditValue ReadIntegerEdit(const QLineEdit* edit, std::int32_t& value) {
  std::string text = EditText(edit);
  if (IsNoNumberText(text)) return TEditValue::NoNumber;
  try {
    TextToInteger(text, value);
  } catch (const EConvertError& e) {
    ReportConversionError(e.what());
    return TEditValue::Error;
  }
  return TEditValue::Number;
}

TEditValue ReadSingleEdit(const QLineEdit* edit, float& value) {
  std::string text = EditText(edit);
  if (IsNoNumberText(text)) return TEditValue::NoNumber;
  try {
    TextToSingle(text, value);
  } catch (const EConvertError& e) {
    ReportConversionError(e.what());
    return TEditValue::Error;
  }
  return TEditValue::Number;
}

// Neither widget gets a parent here: adding them to the grid hands them to the group box the grid
// is installed on. The caption takes the given column and the edit the next one.
QLineEdit* AddEdit(QGridLayout* grid, int row, const char* caption, const char* name, int column = 0) {
  auto* label = new QLabel(caption);
  auto* edit = new QLineEdit;
  edit->setObjectName(name);
  grid->addWidget(label, row, column);
  grid->addWidget(edit, row, column + 1);
  return edit;
}

// The default span of 2 lets the box cover both the caption column and the edit column that
// AddEdit uses.
QCheckBox* AddCheck(QGridLayout* grid, int row, const char* caption, const char* name, int column = 0,
                    int span = 2) {
  auto* box = new QCheckBox(caption);
  box->setObjectName(name);
  grid->addWidget(box, row, column, 1, span);
  return box;
}

// A radio group: a captioned box of buttons with ids 0..n-1, item 0 chosen.
QButtonGroup* AddRadioGroup(QGridLayout* grid, int row, const char* caption, const char* name,
                            std::initializer_list<const char*> items, QObject* owner) {
  auto* box = new QGroupBox(caption);
  box->setObjectName(name);
  auto* layout = new QVBoxLayout(box);
  // A button group is no widget and no layout adopts it, so it needs an owner to delete it; the
  // callers pass the dialog.
  auto* group = new QButtonGroup(owner);
  group->setObjectName(name);
  int id = 0;
  for (const char* item : items) {
    auto* radio = new QRadioButton(item);
    layout->addWidget(radio);
    // Ids count up in the order of the items and are the numbers stored in the settings, so
    // reordering a list changes the meaning of stored values.
    group->addButton(radio, id++);
  }
  // The handlers are not connected yet at this point, so this first choice does not overwrite a
  // setting.
  group->button(0)->setChecked(true);
  grid->addWidget(box, row, 0, 1, 2);
  return group;
}

// An item number without a button is ignored, and the choice shown before stays.
void CheckItem(QButtonGroup* group, std::int32_t item) {
  if (QAbstractButton* b = group->button(item)) b->setChecked(true);
}

// Returns the box without a parent and hands its grid back through the reference. The box gets its
// parent when CreateControls adds it to the dialog's layout.
QGroupBox* NewGroup(const char* caption, const char* name, QGridLayout*& grid) {
  auto* box = new QGroupBox(caption);
  box->setObjectName(name);
  grid = new QGridLayout(box);
  return box;
}

} // namespace

// ---------------------------------------------------------------------------
// Construction.

TGlobalSettingsForm::TGlobalSettingsForm(QWidget* parent) : QDialog(parent) {
  setObjectName("GlobalSettingsForm");
  setWindowTitle("global settings");
  setModal(false);
  CreateControls();
  // The connections must come after CreateControls, since they need the widgets, and before
  // FormCreate, so that the values it loads pass through the handlers.
  ConnectHandlers();
  FormCreate();
  // The form is published last, so code that looks it up here finds it with its controls built and
  // loaded.
  GlobalSettingsFormGlobals.GlobalSettingsForm = this;
}

TGlobalSettingsForm::~TGlobalSettingsForm() {
  EndSignalsOfParts(this);
  // Only this form's own entry is cleared; if another form has registered itself since, its
  // pointer stays.
  if (GlobalSettingsFormGlobals.GlobalSettingsForm == this)
    GlobalSettingsFormGlobals.GlobalSettingsForm = nullptr;
}

// The group methods have to run before the layout below, which places the boxes they store in the
// members.
void TGlobalSettingsForm::CreateControls() {
  CreateGeneralGroup();
  CreatePickGroup();
  CreateCoreGroup();
  CreateCmpGroup();
  CreateLayerShowGroup();
  CreateModellingGroup();
  CreateScsiGroup();
  CreateMarkerGroup();
  CloseButton = new QPushButton("&close");
  CloseButton->setObjectName("CloseButton");
  auto* layout = new QGridLayout(this);
  // The general group spans the first two rows beside the smaller groups, and the marker group
  // spans three columns of the last row, which leaves the lower right cell to the close button.
  layout->addWidget(GroupBox1, 0, 0, 2, 1);
  layout->addWidget(PickGroupBox, 0, 1);
  layout->addWidget(CoreGroupBox, 1, 1);
  layout->addWidget(CMPVelocityGroupBox, 0, 2);
  layout->addWidget(LayerShowColors, 1, 2);
  layout->addWidget(Modelling_TravelTimeGroupBox, 0, 3);
  layout->addWidget(ScsiTapeGroup, 1, 3);
  layout->addWidget(MarkerGroupBox, 2, 0, 1, 3);
  layout->addWidget(CloseButton, 2, 3, Qt::AlignRight | Qt::AlignBottom);
}

void TGlobalSettingsForm::CreateGeneralGroup() {
  QGridLayout* g = nullptr;
  GroupBox1 = NewGroup("", "GroupBox1", g);
  ScrollSizeCombo = new QComboBox;
  ScrollSizeCombo->setObjectName("ScrollSizeCombo");
  ScrollSizeCombo->setEditable(true);
  ScrollSizeCombo->addItems(
      {"1/1", "1/2", "1/5", "1/10", "1/20", "1/50", "1/100", "1/200", "1/500", "1/1000"});
  // Index 3 is "1/10". It is a starting choice only: no handler is connected yet, so
  // Settings.ScrollSize keeps its value, and FormActivate later puts the stored fraction into the
  // edit.
  ScrollSizeCombo->setCurrentIndex(3);
  ScrollSizeCombo->setToolTip("enter the fracture of the image to be scrolled");
  g->addWidget(new QLabel("scroll size:"), 0, 0);
  g->addWidget(ScrollSizeCombo, 0, 1);
  HypEdit5 = AddEdit(g, 1, "delay value:", "HypEdit5");
  DecimalSeparatorEdit = AddEdit(g, 2, "decimal separator:", "DecimalSeparatorEdit");
  SynchronizeScroll = AddCheck(g, 3, "synchronize scrolling", "SynchronizeScroll");
  CompletePlotScroll = AddCheck(g, 4, "complete plot by scrolling", "CompletePlotScroll");
  CheckDiskSpace = AddCheck(g, 5, "check disk space", "CheckDiskSpace");
  CheckDiskSpace->setToolTip("if activated the free disk space is checked before storing the data");
  KeepExistingParFiles = AddCheck(g, 6, "read exist.par.-files for direct import", "KeepExistingParFiles");
  KeepExistingParFiles->setToolTip(
      "if activated the program looks for an existing KORVEX-parameter file when a "
      "file is directly imported using double click within explorer");
  BitmapSizeEdit = AddEdit(g, 7, "bitmap size[kb]: ", "BitmapSizeEdit");
  GPSMapAPIKeyLabel = new QLabel("GPS map key:");
  GPSMapAPIKey = new QLineEdit;
  GPSMapAPIKey->setObjectName("GPSMapAPIKey");
  // The key is a secret of the user's account: never shown in clear.
  GPSMapAPIKey->setEchoMode(QLineEdit::Password);
  g->addWidget(GPSMapAPIKeyLabel, 8, 0);
  g->addWidget(GPSMapAPIKey, 8, 1);
  GPSMapAPIKeyOwn = AddCheck(g, 9, "own key", "GPSMapAPIKeyOwn");
  Enable64BitProcessing = AddCheck(g, 10, "64 bit processing", "Enable64BitProcessing");
  Enable64BitProcessing->setToolTip(
      "if activated some memory intensive processing steps will be performed using "
      "64 bit if the needed memory is more than 1 GB");
  DoubleCheckFileFilter = AddCheck(g, 11, "double check filefilter", "DoubleCheckFileFilter");
  DoubleCheckFileFilter->setToolTip(
      "if activated the filefilter for the nex/prev. buttons will be double checked");
}

void TGlobalSettingsForm::CreatePickGroup() {
  QGridLayout* g = nullptr;
  PickGroupBox = NewGroup("pick parameters", "PickGroupBox", g);
  PickDisplayEdit = AddEdit(g, 0, "display every n.pick", "PickDisplayEdit");
  PickCorrectTracesEdit = AddEdit(g, 1, "pickcorrect traces:", "PickCorrectTracesEdit");
  DecimalPointNumberEdit = AddEdit(g, 2, "decimal places: ", "DecimalPointNumberEdit");
  PointNumberEdit = AddEdit(g, 3, "places: ", "PointNumberEdit");
  PickCorrXYCoordEdit = AddEdit(g, 4, "corr.xy-coord.bin(%)", "PickCorrXYCoordEdit");
  PickColorPanel = new QPushButton("color");
  PickColorPanel->setObjectName("PickColorPanel");
  PlotPicksOnSecondLine = new QPushButton("plot on 2.line");
  PlotPicksOnSecondLine->setObjectName("PlotPicksOnSecondLine");
  // Being checkable makes this push button an on/off switch, whose state ConnectGroupHandlers
  // mirrors into the settings.
  PlotPicksOnSecondLine->setCheckable(true);
  g->addWidget(PickColorPanel, 5, 0);
  g->addWidget(PlotPicksOnSecondLine, 5, 1);
  PickSymbols = AddRadioGroup(g, 6, "", "PickSymbols", {"* sym", "- sym", "line"}, this);
  ShowPickDifferences = AddCheck(g, 7, "show pick differences", "ShowPickDifferences");
  UsePickDiffDistance = AddCheck(g, 8, "use distance", "UsePickDiffDistance");
}

void TGlobalSettingsForm::CreateCoreGroup() {
  QGridLayout* g = nullptr;
  CoreGroupBox = NewGroup("core parameters", "CoreGroupBox", g);
  BarSizeEdit = AddEdit(g, 0, "bar size", "BarSizeEdit");
  ShowCoreBorder = AddCheck(g, 1, "show border", "ShowCoreBorder");
  ShowCoreLabel = AddCheck(g, 2, "show label", "ShowCoreLabel");
  CoreUseXYTraceHeaderCoordinates = AddCheck(g, 3, "use xy-traceh.coord.", "CoreUseXYTraceHeaderCoordinates");
  SaveCoreFile = AddCheck(g, 4, "save core file", "SaveCoreFile");
  SaveVLAFile = AddCheck(g, 5, "save VLA file", "SaveVLAFile");
  CoreAutoLoad = AddCheck(g, 6, "autoload", "CoreAutoLoad");
  CoreQuality = AddRadioGroup(g, 7, "quality", "CoreQuality", {"ignore", "show", "use f.colors"}, this);
  SaveVel2DMFiles = AddCheck(g, 8, "save vel.2DM files", "SaveVel2DMFiles");
}

void TGlobalSettingsForm::CreateCmpGroup() {
  QGridLayout* g = nullptr;
  CMPVelocityGroupBox = NewGroup("CMP-velocity parameters", "CMPVelocityGroupBox", g);
  CMPVelModelDividorEdit = AddEdit(g, 0, "model scale", "CMPVelModelDividorEdit");
  CMPNMOEnsemblesFactor = AddEdit(g, 1, "NMO scale", "CMPNMOEnsemblesFactor");
  CMPAnalysisFactor = AddEdit(g, 2, "analysis scale", "CMPAnalysisFactor");
  CMPUpdate = AddCheck(g, 3, "update", "CMPUpdate");
  CMPVelCurvesSizeEdit = AddEdit(g, 4, "curves size", "CMPVelCurvesSizeEdit");
  CMPVelCurvesColor = new QPushButton("color");
  CMPVelCurvesColor->setObjectName("CMPVelCurvesColor");
  g->addWidget(CMPVelCurvesColor, 5, 0, 1, 2);
  CMPVelCurvesPenSizeEdit = AddEdit(g, 6, "pen size: ", "CMPVelCurvesPenSizeEdit");
  CMPRepaint = AddCheck(g, 7, "repaint images", "CMPRepaint");
  // The two scale texts are filled while no handler is connected. Done after the wiring, each
  // would run the shared scale handler and could start a replot.
  SetEditText(CMPNMOEnsemblesFactor, Settings.Dialog.CMPNMOEnsemblesFactor);
  SetEditText(CMPAnalysisFactor, Settings.Dialog.CMPAnalysisFactor);
}

void TGlobalSettingsForm::CreateLayerShowGroup() {
  QGridLayout* g = nullptr;
  LayerShowColors = NewGroup("LayerShow parameters", "LayerShowColors", g);
  LayerShowColorEdit = new QSpinBox;
  LayerShowColorEdit->setObjectName("LayerShowColorEdit");
  // The codes count from 1, and the layer handlers use the value less one as a table index. This
  // range therefore also keeps those indexes inside the table.
  LayerShowColorEdit->setRange(1, kLayerCodeCount);
  g->addWidget(new QLabel("code:"), 0, 0);
  g->addWidget(LayerShowColorEdit, 0, 1);
  LayerShowColorA = new QPushButton("color");
  LayerShowColorA->setObjectName("LayerShowColorA");
  g->addWidget(LayerShowColorA, 1, 0, 1, 2);
  LayerShowThickA = AddCheck(g, 2, "thick", "LayerShowThickA");
  LayerShowDashA = AddCheck(g, 3, "dash", "LayerShowDashA");
  ThickLineEdit = AddEdit(g, 4, "line thickness:", "ThickLineEdit");
  SetEditText(ThickLineEdit, Settings.Dialog.ThickLineEdit);
}

void TGlobalSettingsForm::CreateModellingGroup() {
  QGridLayout* g = nullptr;
  Modelling_TravelTimeGroupBox =
      NewGroup("Modelling and traveltimeanalysis", "Modelling_TravelTimeGroupBox", g);
  ModDefDistDim = AddRadioGroup(g, 0, "def.dist.dim.", "ModDefDistDim",
                                {kDefaultDistanceDimensionItems[0], kDefaultDistanceDimensionItems[1]}, this);
  ModMaxDistanceForLineCombination =
      AddEdit(g, 1, "max.diff. for traveltimelines", "ModMaxDistanceForLineCombination");
  ModUseCodeForTravelTimeDiscrimation = AddCheck(g, 2, "use code", "ModUseCodeForTravelTimeDiscrimation");
  ModUseShotForTravelTimeDiscrimation = AddCheck(g, 3, "use shot", "ModUseShotForTravelTimeDiscrimation");
}

void TGlobalSettingsForm::CreateScsiGroup() {
  QGridLayout* g = nullptr;
  ScsiTapeGroup = NewGroup("ScsiTape parameters", "ScsiTapeGroup", g);
  SCSIIDEdit = AddEdit(g, 0, "SCSI-ID:", "SCSIIDEdit");
  SCSIWaitEdit = AddEdit(g, 1, "SCSIWait(ms):", "SCSIWaitEdit");
}

void TGlobalSettingsForm::CreateMarkerGroup() {
  QGridLayout* g = nullptr;
  MarkerGroupBox = NewGroup("", "MarkerGroupBox", g);
  CommentMarkerLabel = new QLabel("construction change marker: ");
  CommentMarkerEdit = new QLineEdit;
  CommentMarkerEdit->setObjectName("CommentMarkerEdit");
  g->addWidget(CommentMarkerLabel, 0, 0);
  g->addWidget(CommentMarkerEdit, 0, 1);
  CommentMarkerTransparent = AddCheck(g, 1, "transp. comm.marker", "CommentMarkerTransparent");
  CommentMarkerUpdateGPSFile = AddCheck(g, 2, "update from GPS ASCII-file", "CommentMarkerUpdateGPSFile");
  MarkerType = AddRadioGroup(g, 3, "MarkerType", "MarkerType", {"rectangle", "dashed line"}, this);
}

// ---------------------------------------------------------------------------
// Wiring. Programmatic changes raise the handlers as user changes do, so a
// control set from a setting applies that setting again.

namespace {

// The lambda keeps a reference to the setting, so the setting must live at least as long as the
// box; the callers pass fields of the global Settings. The box is the context of the connection,
// which ends with it.
void BindSwitch(QCheckBox* box, std::int32_t& setting) {
  QObject::connect(box, &QCheckBox::toggled, box, [&setting](bool on) { setting = on ? 1 : 0; });
}

void BindItem(QButtonGroup* group, std::int32_t& setting) {
  QObject::connect(group, &QButtonGroup::idToggled, group, [&setting](int id, bool on) {
    // A change of choice raises the signal twice, once for the button going off and once for the
    // one coming on. Only the second carries the new item, and without the test the old id could
    // be stored last.
    if (on) setting = id;
  });
}

} // namespace

void TGlobalSettingsForm::ConnectHandlers() {
  connect(CloseButton, &QPushButton::clicked, this, &QDialog::close);
  ConnectGeneralHandlers();
  ConnectGroupHandlers();
  ConnectLiveControls();
}

void TGlobalSettingsForm::ConnectGeneralHandlers() {
  auto& s = Settings;
  // The combo box is editable, so this runs at each typed character as well as when an entry is
  // chosen.
  connect(ScrollSizeCombo, &QComboBox::currentTextChanged, this, [this] { ScrollSizeComboChange(); });
  connect(HypEdit5, &QLineEdit::textChanged, this, [this] { HypEdit5Change(); });
  connect(DecimalSeparatorEdit, &QLineEdit::textChanged, this, [this] { DecimalSeparatorEditChange(); });
  BindSwitch(SynchronizeScroll, s.SynchronizeScrolling);
  BindSwitch(CompletePlotScroll, s.ActualizeScreen);
  MirrorCheck(CheckDiskSpace, s.CheckDiskSpace);
  BindSwitch(KeepExistingParFiles, s.ReadExistingParFiles);
  connect(BitmapSizeEdit, &QLineEdit::textChanged, this, [this] { BitmapSizeEditChange(); });
  connect(GPSMapAPIKey, &QLineEdit::textChanged, this, [this] { GPSMapAPIKeyChange(); });
  connect(GPSMapAPIKeyOwn, &QCheckBox::toggled, this, [this] { GPSMapAPIKeyOwnClick(); });
  BindSwitch(Enable64BitProcessing, s.Use64BitProcessing);
  BindSwitch(DoubleCheckFileFilter, s.FileFilterCheck);
}

void TGlobalSettingsForm::ConnectGroupHandlers() {
  auto& s = Settings;
  connect(PickDisplayEdit, &QLineEdit::textChanged, this, [this] { PickDisplayEditChange(); });
  connect(PickCorrectTracesEdit, &QLineEdit::textChanged, this, [this] { PickCorrectTracesEditChange(); });
  connect(DecimalPointNumberEdit, &QLineEdit::textChanged, this, [this] { DecimalPointNumberEditChange(); });
  connect(PointNumberEdit, &QLineEdit::textChanged, this, [this] { PointNumberEditChange(); });
  connect(PickCorrXYCoordEdit, &QLineEdit::textChanged, this, [this] { PickCorrXYCoordEditChange(); });
  connect(PickColorPanel, &QPushButton::clicked, this, [this] { PickColorPanelClick(); });
  MirrorCheck(PlotPicksOnSecondLine, s.PlotPicksOnSecondLine);
  connect(BarSizeEdit, &QLineEdit::textChanged, this, [this] { BarSizeEditChange(); });
  BindSwitch(ShowCoreBorder, s.ShowBorder);
  BindSwitch(ShowCoreLabel, s.ShowLabel);
  connect(CoreUseXYTraceHeaderCoordinates, &QCheckBox::toggled, this,
          [this] { CoreUseXYTraceHeaderCoordinatesClick(); });
  connect(CMPVelModelDividorEdit, &QLineEdit::textChanged, this, [this] { CMPVelModelDividorEditChange(); });
  connect(CMPVelCurvesSizeEdit, &QLineEdit::textChanged, this, [this] { CMPVelCurvesSizeEditChange(); });
  connect(CMPVelCurvesColor, &QPushButton::clicked, this, [this] { CMPVelCurvesColorClick(); });
  connect(CMPVelCurvesPenSizeEdit, &QLineEdit::textChanged, this,
          [this] { CMPVelCurvesPenSizeEditChange(); });
  BindSwitch(CMPRepaint, s.CmpRepaintImages);
  connect(LayerShowColorEdit, &QSpinBox::valueChanged, this, [this] { LayerShowColorEditChange(); });
  connect(LayerShowColorA, &QPushButton::clicked, this, [this] { LayerShowColorAClick(); });
  connect(LayerShowThickA, &QCheckBox::toggled, this, [this] { LayerShowThickAClick(); });
  connect(LayerShowDashA, &QCheckBox::toggled, this, [this] { LayerShowDashAClick(); });
  // As in BindItem, the signal of the button going off is ignored, so a change selects the
  // dimension once.
  connect(ModDefDistDim, &QButtonGroup::idToggled, this, [this](int, bool on) {
    if (on) ModDefDistDimClick();
  });
  connect(ModMaxDistanceForLineCombination, &QLineEdit::textChanged, this,
          [this] { ModMaxDistanceForLineCombinationChange(); });
  connect(SCSIIDEdit, &QLineEdit::textChanged, this, [this] { SCSIIDEditChange(); });
  connect(SCSIWaitEdit, &QLineEdit::textChanged, this, [this] { SCSIWaitEditChange(); });
  connect(CommentMarkerEdit, &QLineEdit::textChanged, this, [this] { CommentMarkerEditChange(); });
  BindSwitch(CommentMarkerTransparent, s.CommentMarkerTextbox);
  BindSwitch(CommentMarkerUpdateGPSFile, s.CommentMarkerGpsFile);
}

// Controls without a handler of their own that other units read: they only
// keep Settings.Dialog current.
void TGlobalSettingsForm::ConnectLiveControls() {
  auto& d = Settings.Dialog;
  BindItem(PickSymbols, d.PickSymbols);
  MirrorCheck(ShowPickDifferences, d.ShowPickDifferences);
  MirrorCheck(UsePickDiffDistance, d.UsePickDiffDistance);
  MirrorCheck(SaveCoreFile, d.SaveCoreFile);
  MirrorCheck(SaveVLAFile, d.SaveVLAFile);
  MirrorCheck(CoreAutoLoad, d.CoreAutoLoad);
  BindItem(CoreQuality, d.CoreQuality);
  MirrorCheck(SaveVel2DMFiles, d.SaveVel2DMFiles);
  MirrorCheck(CMPUpdate, d.CMPUpdate);
  MirrorCheck(ModUseCodeForTravelTimeDiscrimation, d.ModUseCodeForTravelTimeDiscrimation);
  MirrorCheck(ModUseShotForTravelTimeDiscrimation, d.ModUseShotForTravelTimeDiscrimation);
  BindItem(MarkerType, d.MarkerType);
  MirrorEdit(ThickLineEdit, Settings.Dialog.ThickLineEdit);
  // The NMO and analysis scales share the model scale's handler.
  connect(CMPNMOEnsemblesFactor, &QLineEdit::textChanged, this, [this] {
    // The text is stored before the shared handler is called, so a replot started by that handler
    // finds the new factor in the settings.
    Settings.Dialog.CMPNMOEnsemblesFactor = EditText(CMPNMOEnsemblesFactor);
    CMPVelModelDividorEditChange();
  });
  connect(CMPAnalysisFactor, &QLineEdit::textChanged, this, [this] {
    Settings.Dialog.CMPAnalysisFactor = EditText(CMPAnalysisFactor);
    CMPVelModelDividorEditChange();
  });
}

// Loads the controls whose state is kept in Settings.Dialog, and the disk space switch. It runs
// with signals enabled: a control that changes runs its handler, which stores the value just
// shown. A control already at its value raises nothing.
void TGlobalSettingsForm::ShowLiveControls() {
  const auto& d = Settings.Dialog;
  CheckDiskSpace->setChecked(Settings.CheckDiskSpace);
  CheckItem(PickSymbols, d.PickSymbols);
  ShowPickDifferences->setChecked(d.ShowPickDifferences);
  UsePickDiffDistance->setChecked(d.UsePickDiffDistance);
  SaveCoreFile->setChecked(d.SaveCoreFile);
  SaveVLAFile->setChecked(d.SaveVLAFile);
  CoreAutoLoad->setChecked(d.CoreAutoLoad);
  CheckItem(CoreQuality, d.CoreQuality);
  SaveVel2DMFiles->setChecked(d.SaveVel2DMFiles);
  CMPUpdate->setChecked(d.CMPUpdate);
  ModUseCodeForTravelTimeDiscrimation->setChecked(d.ModUseCodeForTravelTimeDiscrimation);
  ModUseShotForTravelTimeDiscrimation->setChecked(d.ModUseShotForTravelTimeDiscrimation);
  CheckItem(ModDefDistDim, d.ModDefDistDim);
  CheckItem(MarkerType, d.MarkerType);
  // Brings a stored code into the table's range, so 0 becomes 1. If the spin box changes,
  // LayerShowColorEditChange stores the corrected code and shows that layer's color and line
  // flags.
  LayerShowColorEdit->setValue(std::clamp(d.LayerShowColorEdit, 1, kLayerCodeCount));
}

// ---------------------------------------------------------------------------
// Create, show, activate.

void TGlobalSettingsForm::FormCreate() {
  // A reference to the live settings, not a copy, so the handlers raised below write to the same
  // object that is being read.
  const auto& s = Settings;
  using TSwitch = std::pair<QCheckBox*, std::int32_t>;
  // The pairs hold copies of the values, taken before the first box is set, so a handler that
  // writes to a setting cannot alter what the later boxes show. Only the value 1 checks a box;
  // with 2, say, it stays unchecked.
  for (auto [box, value] :
       std::initializer_list<TSwitch>{{SynchronizeScroll, s.SynchronizeScrolling},
                                      {KeepExistingParFiles, s.ReadExistingParFiles},
                                      {CommentMarkerTransparent, s.CommentMarkerTextbox},
                                      {CommentMarkerUpdateGPSFile, s.CommentMarkerGpsFile},
                                      {ShowCoreBorder, s.ShowBorder},
                                      {ShowCoreLabel, s.ShowLabel},
                                      {CMPRepaint, s.CmpRepaintImages},
                                      {Enable64BitProcessing, s.Use64BitProcessing},
                                      {DoubleCheckFileFilter, s.FileFilterCheck},
                                      {CompletePlotScroll, s.ActualizeScreen}})
    box->setChecked(value == 1);
  InitGlobalSettingsControls();
  ShowLiveControls();
  // The compact layout only hides these controls. They still exist and keep their connections, so
  // loading values into them elsewhere needs no special case.
  if (s.CompactLayout) {
    for (QWidget* w : std::initializer_list<QWidget*>{
             LayerShowColors, Modelling_TravelTimeGroupBox, ScsiTapeGroup, CMPVelocityGroupBox,
             CommentMarkerLabel, CommentMarkerEdit, KeepExistingParFiles, SynchronizeScroll})
      w->setVisible(false);
  }
  PlotPicksOnSecondLine->setChecked(s.PlotPicksOnSecondLine);
  SetFontColor(PickColorPanel, s.PicksColor);
  SetFontColor(CMPVelCurvesColor, s.CmpCurvesColor);
  GPSMapAPIKey->setEnabled(true);
  GPSMapAPIKeyLabel->setEnabled(true);
  SetEditText(GPSMapAPIKey, s.GpsMapApiKey);
  // The dialog is no bigger than its controls with the close button at
  // its lower right.
  adjustSize();
}

// Called by showEvent at each showing, not by the constructor; it only colors the backgrounds of
// three groups.
void TGlobalSettingsForm::FormShow() {
  FillBackground(PickGroupBox, QColor(215, 228, 242));
  FillBackground(LayerShowColors, QColor(192, 220, 192));
  FillBackground(GroupBox1, QColor(192, 220, 192));
}

void TGlobalSettingsForm::FormActivate() {
  auto& s = Settings;
  // Limited before the fraction is shown: a stored 0 becomes 1 and 5000 becomes 1000. The combo
  // box handler checks only the lower end, so a typed 1/5000 is held as 5000 until the next
  // activation corrects it here.
  s.ScrollSize = std::clamp(s.ScrollSize, 1, 1000);
  // This stands before the blockers because the handlers of these controls may run; only the edits
  // below have to be filled in silence.
  ShowLiveControls();
  // Showing the values must not change them, so the edits are filled
  // without running their handlers.
  const QSignalBlocker blockers[] = {QSignalBlocker(HypEdit5),
                                     QSignalBlocker(PickDisplayEdit),
                                     QSignalBlocker(PickCorrectTracesEdit),
                                     QSignalBlocker(DecimalPointNumberEdit),
                                     QSignalBlocker(PointNumberEdit),
                                     QSignalBlocker(BarSizeEdit),
                                     QSignalBlocker(SCSIWaitEdit),
                                     QSignalBlocker(SCSIIDEdit),
                                     QSignalBlocker(ScrollSizeCombo),
                                     QSignalBlocker(DecimalSeparatorEdit),
                                     QSignalBlocker(CMPVelModelDividorEdit),
                                     QSignalBlocker(CMPVelCurvesSizeEdit),
                                     QSignalBlocker(CMPVelCurvesPenSizeEdit),
                                     QSignalBlocker(CommentMarkerEdit),
                                     QSignalBlocker(BitmapSizeEdit),
                                     QSignalBlocker(PickCorrXYCoordEdit),
                                     QSignalBlocker(ModMaxDistanceForLineCombination)};
  // From here to the end of the method the edits show what is really stored. A text that was out
  // of range or rejected is replaced by the value in force, for example a typed delay of 0 by 1.
  SetEditText(HypEdit5, std::to_string(s.PlotDelay));
  SetEditText(PickDisplayEdit, std::to_string(s.PickDisplayEvery));
  SetEditText(PickCorrectTracesEdit, platform::FormatGeneral(s.PickCorrectTraces));
  SetEditText(DecimalPointNumberEdit, std::to_string(s.PickDecimalPlaces));
  SetEditText(PointNumberEdit, std::to_string(s.PickPlaces));
  SetEditText(BarSizeEdit, std::to_string(s.CoreBarSize));
  SetEditText(SCSIWaitEdit, std::to_string(s.ScsiWait));
  SetEditText(SCSIIDEdit, std::to_string(s.ScsiId));
  // Puts the text into the edit part only, so a fraction missing from the list, such as "1/30",
  // can be shown too.
  ScrollSizeCombo->setEditText(QString::fromStdString("1/" + std::to_string(s.ScrollSize)));
  SetEditText(DecimalSeparatorEdit, std::string(1, platform::DecimalSeparator()));
  // The scale is stored as a fraction and shown as a whole percentage: 0.5 appears as 50. A stored
  // 0.333 appears as 33, and since the handler is blocked the setting keeps its finer value.
  SetEditText(CMPVelModelDividorEdit, std::to_string(platform::Round32(s.CmpDisplayScale * 100.0L)));
  SetEditText(CMPVelCurvesSizeEdit, std::to_string(s.CmpCurvesSize));
  SetEditText(CMPVelCurvesPenSizeEdit, std::to_string(s.CmpCurvesPenSize));
  SetEditText(CommentMarkerEdit, s.ConstructionChangeMarker);
  // Shown in whole units of 1024 bytes, the inverse of BitmapSizeEditChange. A limit of 4000000
  // appears as 3906, and the blocked handler leaves the stored byte count as it is.
  SetEditText(BitmapSizeEdit, std::to_string(s.BitmapSizeLimit / 1024));
  SetEditText(PickCorrXYCoordEdit, std::to_string(s.PickCorrXYCoordBin));
  SetEditText(ModMaxDistanceForLineCombination, platform::FloatToText(s.TravelTimeLineMaxDistance));
  // Called directly because the spin box raises no signal when its value stays the same, while the
  // table entry behind it may have changed since the dialog was last active.
  LayerShowColorEditChange();
}

// The base class handles the event first. FormActivate may run a second time when the shown window
// also becomes active; that repeats the loading from the same settings.
void TGlobalSettingsForm::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  FormShow();
  FormActivate();
}

void TGlobalSettingsForm::changeEvent(QEvent* event) {
  QDialog::changeEvent(event);
  // Change events have many causes, and only the one that makes this window active reloads the
  // values. Reloading at others could overwrite a text while it is being typed.
  if (platform::BecameActive(event, this)) FormActivate();
}

// ---------------------------------------------------------------------------
// GroupBox1.

void TGlobalSettingsForm::ScrollSizeComboChange() {
  std::string text = platform::QStringToAnsi(ScrollSizeCombo->currentText());
  // The prefix is optional: "1/20" and "20" both give 20. Searching backwards from position 0
  // matches at the very start only.
  if (text.rfind("1/", 0) == 0) text.erase(0, 2);
  std::int32_t n = 0;
  if (IsNoNumberText(text)) return;
  try {
    TextToInteger(text, n);
  } catch (const EConvertError& e) {
    ReportConversionError(e.what());
    return;
  }
  // The image scrolls by 1/n of its size: n must be a positive fraction.
  if (n >= 1) Settings.ScrollSize = n;
}

void TGlobalSettingsForm::HypEdit5Change() {
  std::int32_t v = 0;
  // Zero and negative delays are stored as 1. The edit keeps the typed text until the dialog is
  // next activated, so the correction does not interfere with typing.
  if (ReadRoundedEdit(HypEdit5, v) == TEditValue::Number) Settings.PlotDelay = v <= 0 ? 1 : v;
}

void TGlobalSettingsForm::DecimalSeparatorEditChange() {
  std::string text = EditText(DecimalSeparatorEdit);
  // Only the first character counts. An emptied edit changes nothing, so the old separator stays
  // in force while the user replaces it.
  if (!text.empty()) SetDecimalSeparatorSetting(text[0]);
}

void TGlobalSettingsForm::BitmapSizeEditChange() {
  std::int32_t kb = 0;
  // Runs at each typed digit: on the way to 5000 the texts 5, 50 and 500 all give the lower limit
  // of 4000000 bytes, and the last digit gives 5120000.
  if (ReadIntegerEdit(BitmapSizeEdit, kb) != TEditValue::Number) return;
  // Kept within the 32-bit size the bitmap code works with.
  long long bytes = std::clamp(static_cast<long long>(kb) * 1024, 4000000LL, static_cast<long long>(INT_MAX));
  // The clamp makes this narrowing exact. Working in 64 bits before it matters: 3000000 KB are
  // 3072000000 bytes, which do not fit into 32 bits and are lowered to 2147483647.
  Settings.BitmapSizeLimit = static_cast<std::int32_t>(bytes);
  // Has to follow the assignment, so that the update runs with the new limit already stored.
  UpdateMaxBitmapPixels();
}

void TGlobalSettingsForm::GPSMapAPIKeyChange() { Settings.GpsMapApiKey = EditText(GPSMapAPIKey); }

void TGlobalSettingsForm::GPSMapAPIKeyOwnClick() {
  bool own = GPSMapAPIKeyOwn->isChecked();
  Settings.GpsMapOwnKey = own ? 1 : 0;
  // The edit and its caption follow the switch, but the typed key is neither cleared nor changed
  // when the switch goes off.
  GPSMapAPIKey->setEnabled(own);
  GPSMapAPIKeyLabel->setEnabled(own);
}

// ---------------------------------------------------------------------------
// Picks and cores.

void TGlobalSettingsForm::PickDisplayEditChange() {
  std::int32_t v = 0;
  // An interval below 1 makes no sense for showing every n-th pick, so 0 and negative numbers are
  // stored as 1.
  if (ReadRoundedEdit(PickDisplayEdit, v) == TEditValue::Number) Settings.PickDisplayEvery = v <= 0 ? 1 : v;
}

void TGlobalSettingsForm::PickCorrectTracesEditChange() {
  std::int32_t v = 0;
  // The number is rounded to a whole one before it is stored, and a negative one becomes 0.
  if (ReadRoundedEdit(PickCorrectTracesEdit, v) == TEditValue::Number)
    Settings.PickCorrectTraces = std::max(v, 0);
}

// The places and decimals of the exported numbers stay within what a line of
// text can take: every export pads each number to the places (a typed
// 999999999 asked for gigabytes a number and held the program), and the
// formatter shows at most 18 decimals.
void TGlobalSettingsForm::DecimalPointNumberEditChange() {
  // The edit is read straight into the setting and the limit applied on the next line, whatever
  // the outcome of the reading. So 25 ends as 18, and an empty text leaves a value already in
  // range unchanged.
  ReadIntegerEdit(DecimalPointNumberEdit, Settings.PickDecimalPlaces);
  Settings.PickDecimalPlaces = std::clamp(Settings.PickDecimalPlaces, 0, 18);
}

void TGlobalSettingsForm::PointNumberEditChange() {
  ReadIntegerEdit(PointNumberEdit, Settings.PickPlaces);
  // The lower limit applies while typing as well: the "1" of "12" is stored as 2 for a moment, and
  // the second digit then gives 12.
  Settings.PickPlaces = std::clamp(Settings.PickPlaces, 2, 64);
}

void TGlobalSettingsForm::PickCorrXYCoordEditChange() {
  ReadIntegerEdit(PickCorrXYCoordEdit, Settings.PickCorrXYCoordBin);
}

bool TGlobalSettingsForm::RunColorDialog(std::uint32_t color) {
  // The member carries the color both ways: the dialog opens on it and leaves the choice in it.
  // Callers read it only after a true result and use it before the next call, because the pick,
  // curve and layer colors share it.
  ColorDialog1Color = color;
  return platform::RunColorDialog(this, ColorDialog1Color);
}

void TGlobalSettingsForm::PickColorPanelClick() {
  // Without a choice the method ends here, and both the button and the setting keep their color.
  if (!RunColorDialog(Settings.PicksColor)) return;
  SetFontColor(PickColorPanel, ColorDialog1Color);
  Settings.PicksColor = ColorDialog1Color;
  const auto& links = GlobalSettingsFormGlobals;
  // The new color is passed on only when picks take their color neither from the layer colors nor
  // from their codes; otherwise it is just stored. The link itself is tested too, as it may not be
  // set.
  if (!Settings.PickUseLayerShowColors && !Settings.PickUseCode && links.SetDataAnalysisPickColor)
    links.SetDataAnalysisPickColor(ColorDialog1Color);
}

void TGlobalSettingsForm::BarSizeEditChange() {
  std::int32_t v = 0;
  // The size is held between 0 and 500, so 700 is stored as 500 and -3 as 0.
  if (ReadRoundedEdit(BarSizeEdit, v) == TEditValue::Number) Settings.CoreBarSize = std::clamp(v, 0, 500);
}

void TGlobalSettingsForm::CoreUseXYTraceHeaderCoordinatesClick() {
  bool on = CoreUseXYTraceHeaderCoordinates->isChecked();
  // Stored before the link below is called, so the code behind it finds the switch already on.
  Settings.Dialog.CoreUseXYTraceHeaderCoordinates = on;
  const auto& links = GlobalSettingsFormGlobals;
  // Switching on assigns positions only when a core table is loaded. Each link is tested before
  // its call, which the order of the conditions ensures. Switching off only stores the flag and
  // leaves the positions alone.
  if (on && links.CoreTableLoaded && links.CoreTableLoaded() && links.AssignCorePositionsFromTraceHeaders)
    links.AssignCorePositionsFromTraceHeaders();
}

// ---------------------------------------------------------------------------
// CMP velocities.

void TGlobalSettingsForm::CMPVelModelDividorEditChange() {
  float percent = 0;
  // The three outcomes differ in what follows. An error ends the method without a replot, and a
  // number is stored first. An empty or unfinished text stores nothing but still goes on to the
  // replot, because the NMO and analysis scales also call this method and their change must show
  // even when the model scale is empty.
  switch (ReadSingleEdit(CMPVelModelDividorEdit, percent)) {
  case TEditValue::Error:
    return;
  case TEditValue::Number:
    // The edit holds a percentage: 50 is stored as 0.5, 150 is limited to 1.0 and a negative
    // number to 0.
    Settings.CmpDisplayScale = std::clamp(percent / 100.0f, 0.0f, 1.0f);
    break;
  case TEditValue::NoNumber:
    break;
  }
  const auto& links = GlobalSettingsFormGlobals;
  // A replot needs the update switch on and the velocity analysis visible. Both links are tested
  // for being set, the first one before it is called.
  if (CMPUpdate->isChecked() && links.VelocityAnalysisVisible && links.VelocityAnalysisVisible() &&
      links.ReplotVelocityAnalysis)
    links.ReplotVelocityAnalysis();
}

void TGlobalSettingsForm::CMPVelCurvesSizeEditChange() {
  ReadIntegerEdit(CMPVelCurvesSizeEdit, Settings.CmpCurvesSize);
}

void TGlobalSettingsForm::CMPVelCurvesColorClick() {
  // The stored color is offered as the starting one, and without a choice nothing changes.
  if (!RunColorDialog(Settings.CmpCurvesColor)) return;
  Settings.CmpCurvesColor = ColorDialog1Color;
  SetFontColor(CMPVelCurvesColor, ColorDialog1Color);
}

void TGlobalSettingsForm::CMPVelCurvesPenSizeEditChange() {
  std::int32_t v = 0;
  // Read into a local variable, so a number out of range never reaches the setting: 0 is stored as
  // 1 and 9 as 5.
  if (ReadIntegerEdit(CMPVelCurvesPenSizeEdit, v) == TEditValue::Number)
    Settings.CmpCurvesPenSize = std::clamp(v, 1, 5);
}

// ---------------------------------------------------------------------------
// Layer show.

void TGlobalSettingsForm::LayerShowColorEditChange() {
  // Shows the table entry of the code in the spin box and remembers the code. Besides being the
  // spin box's handler, it is called by FormActivate and after a new layer color is chosen.
  const int code = LayerShowColorEdit->value();
  Settings.Dialog.LayerShowColorEdit = code;
  // Codes start at 1 and table entries at 0, so code 1 uses entry 0.
  const auto i = static_cast<std::size_t>(code - 1);
  SetFontColor(LayerShowColorA, LayerCodeTable.LayerShowColors[i]);
  // Setting the two boxes can run their click handlers, which write to the entry of the code now
  // in the spin box. That is the entry just read, so switching codes does not carry one layer's
  // flags over to another.
  LayerShowThickA->setChecked(LayerCodeTable.LayerShowThickness[i] != 0);
  LayerShowDashA->setChecked(LayerCodeTable.LayerShowDash[i] != 0);
}

void TGlobalSettingsForm::LayerShowColorAClick() {
  const auto i = static_cast<std::size_t>(LayerShowColorEdit->value() - 1);
  if (!RunColorDialog(LayerCodeTable.LayerShowColors[i])) return;
  LayerCodeTable.LayerShowColors[i] = ColorDialog1Color;
  // Shows the entry again, so the button takes the new color from the table instead of being set
  // separately.
  LayerShowColorEditChange();
}

void TGlobalSettingsForm::LayerShowThickAClick() {
  // The target is worked out from the spin box at each click, so the flag goes to the layer shown
  // at that moment.
  LayerCodeTable.LayerShowThickness[static_cast<std::size_t>(LayerShowColorEdit->value() - 1)] =
      LayerShowThickA->isChecked() ? 1 : 0;
}

void TGlobalSettingsForm::LayerShowDashAClick() {
  LayerCodeTable.LayerShowDash[static_cast<std::size_t>(LayerShowColorEdit->value() - 1)] =
      LayerShowDashA->isChecked() ? 1 : 0;
}

// ---------------------------------------------------------------------------
// Modelling, SCSI tape, markers.

void TGlobalSettingsForm::ModDefDistDimClick() { SelectDefaultDistanceDimension(ModDefDistDim->checkedId()); }

void TGlobalSettingsForm::ModMaxDistanceForLineCombinationChange() {
  // The setting itself is passed to the reader and no range is applied; a wrong text is reported
  // there, so the outcome needs no handling here.
  ReadSingleEdit(ModMaxDistanceForLineCombination, Settings.TravelTimeLineMaxDistance);
}

void TGlobalSettingsForm::SCSIIDEditChange() { ReadIntegerEdit(SCSIIDEdit, Settings.ScsiId); }

void TGlobalSettingsForm::SCSIWaitEditChange() { ReadIntegerEdit(SCSIWaitEdit, Settings.ScsiWait); }

void TGlobalSettingsForm::CommentMarkerEditChange() {
  // The text is stored as it stands at each change, and an emptied edit stores an empty marker.
  Settings.ConstructionChangeMarker = EditText(CommentMarkerEdit);
}
