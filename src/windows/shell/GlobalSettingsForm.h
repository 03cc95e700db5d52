// The global settings dialog: scrolling, delays, the decimal separator,
// disk-space checking, bitmap size, pick, core, CMP-velocity, layer-show,
// marker, modelling and SCSI-tape parameters and the web-map key. Shown
// without being modal; every control applies its value as it changes (each
// keystroke of an edit), so closing the dialog cancels nothing and nothing
// is saved before shutdown. The controls that other units read live in
// Settings (Settings.CheckDiskSpace, Settings.Dialog); the dialog keeps them
// current. Also here: SyncLanguageMenus for the axis-language menus.
// Created once at start-up, after the settings file was read; never freed.
#pragma once
#include <QDialog>

#include <array>
#include <cstdint>
#include <functional>
#include <string>

class QAction;
class QButtonGroup;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QSpinBox;

// The "english" and "german" items of a window's language menu.
class TLanguageMenuTarget {
public:
  virtual ~TLanguageMenuTarget() = default;
  virtual void SetEnglishChecked(bool checked) = 0;
  virtual void SetGermanChecked(bool checked) = 0;
};

// A language menu made of two checkable actions.
class TLanguageMenuActions : public TLanguageMenuTarget {
public:
  TLanguageMenuActions(QAction* english1, QAction* german1) : english1_(english1), german1_(german1) {}
  void SetEnglishChecked(bool checked) override;
  void SetGermanChecked(bool checked) override;

private:
  QAction* english1_;
  QAction* german1_;
};

// Window kinds of SyncLanguageMenus.
enum TLanguageMenuKind : std::int32_t {
  lmDataAnalysis = 1,
  lm3DInterpretation = 2,
  lmModelling = 3,
  lmTravelTime = 4,
};

// Checks "english" when AxisLanguage is 0, "german" when it is 1, neither
// otherwise, in the language menu of the window of that kind. Nothing
// happens for a window that does not exist (no target registered).
void SyncLanguageMenus(std::int32_t windowKind);

class TGlobalSettingsForm;

// What the dialog reaches of other windows. Each window sets its entries
// while it exists and clears them when it goes.
struct TGlobalSettingsFormGlobals {
  TGlobalSettingsForm* GlobalSettingsForm = nullptr;
  // Language menus by window kind (1..4); null while the window is absent.
  std::array<TLanguageMenuTarget*, 5> LanguageMenus{};
  // The 2D window's pick colour panel takes a pick colour chosen here.
  std::function<void(std::uint32_t color)> SetDataAnalysisPickColor;
  // True while the velocity-analysis window exists and is visible; then
  // ReplotVelocityAnalysis clicks its replot button.
  std::function<bool()> VelocityAnalysisVisible;
  std::function<void()> ReplotVelocityAnalysis;
  // True while a core table is loaded; then the core positions can be taken
  // from the trace-header coordinates.
  std::function<bool()> CoreTableLoaded;
  std::function<void()> AssignCorePositionsFromTraceHeaders;
};

inline TGlobalSettingsFormGlobals GlobalSettingsFormGlobals;

class TGlobalSettingsForm : public QDialog {
  Q_OBJECT
public:
  explicit TGlobalSettingsForm(QWidget* parent = nullptr);
  ~TGlobalSettingsForm() override;

  // Once, from the constructor: fits the dialog, sets the check boxes and
  // choices from the settings, hides what the compact layout does not use.
  void FormCreate();
  // Every time the dialog becomes active: the edits show the globals.
  void FormActivate();
  void FormShow();

  // The colour a colour dialog returned (0x00BBGGRR); tests set it from
  // the modal handler of "ColorDialog1".
  std::uint32_t ColorDialog1Color = 0;

  QPushButton* CloseButton = nullptr;
  // GroupBox1.
  QGroupBox* GroupBox1 = nullptr;
  QComboBox* ScrollSizeCombo = nullptr;
  QLineEdit* HypEdit5 = nullptr;
  QLineEdit* DecimalSeparatorEdit = nullptr;
  QCheckBox* SynchronizeScroll = nullptr;
  QCheckBox* CompletePlotScroll = nullptr;
  QCheckBox* CheckDiskSpace = nullptr;
  QCheckBox* KeepExistingParFiles = nullptr;
  QLineEdit* BitmapSizeEdit = nullptr;
  QLabel* GPSMapAPIKeyLabel = nullptr;
  QLineEdit* GPSMapAPIKey = nullptr;
  QCheckBox* GPSMapAPIKeyOwn = nullptr;
  QCheckBox* Enable64BitProcessing = nullptr;
  QCheckBox* DoubleCheckFileFilter = nullptr;
  // PickGroupBox.
  QGroupBox* PickGroupBox = nullptr;
  QLineEdit* PickDisplayEdit = nullptr;
  QLineEdit* PickCorrectTracesEdit = nullptr;
  QLineEdit* DecimalPointNumberEdit = nullptr;
  QLineEdit* PointNumberEdit = nullptr;
  QLineEdit* PickCorrXYCoordEdit = nullptr;
  QPushButton* PickColorPanel = nullptr;
  QPushButton* PlotPicksOnSecondLine = nullptr;
  QButtonGroup* PickSymbols = nullptr;
  QCheckBox* ShowPickDifferences = nullptr;
  QCheckBox* UsePickDiffDistance = nullptr;
  // CoreGroupBox.
  QGroupBox* CoreGroupBox = nullptr;
  QLineEdit* BarSizeEdit = nullptr;
  QCheckBox* ShowCoreBorder = nullptr;
  QCheckBox* ShowCoreLabel = nullptr;
  QCheckBox* CoreUseXYTraceHeaderCoordinates = nullptr;
  QCheckBox* SaveCoreFile = nullptr;
  QCheckBox* SaveVLAFile = nullptr;
  QCheckBox* CoreAutoLoad = nullptr;
  QButtonGroup* CoreQuality = nullptr;
  QCheckBox* SaveVel2DMFiles = nullptr;
  // CMPVelocityGroupBox.
  QGroupBox* CMPVelocityGroupBox = nullptr;
  QLineEdit* CMPVelModelDividorEdit = nullptr;
  QLineEdit* CMPNMOEnsemblesFactor = nullptr;
  QLineEdit* CMPAnalysisFactor = nullptr;
  QCheckBox* CMPUpdate = nullptr;
  QLineEdit* CMPVelCurvesSizeEdit = nullptr;
  QPushButton* CMPVelCurvesColor = nullptr;
  QLineEdit* CMPVelCurvesPenSizeEdit = nullptr;
  QCheckBox* CMPRepaint = nullptr;
  // LayerShowColors.
  QGroupBox* LayerShowColors = nullptr;
  QSpinBox* LayerShowColorEdit = nullptr;
  QPushButton* LayerShowColorA = nullptr;
  QCheckBox* LayerShowThickA = nullptr;
  QCheckBox* LayerShowDashA = nullptr;
  QLineEdit* ThickLineEdit = nullptr;
  // Modelling_TravelTimeGroupBox.
  QGroupBox* Modelling_TravelTimeGroupBox = nullptr;
  QButtonGroup* ModDefDistDim = nullptr;
  QLineEdit* ModMaxDistanceForLineCombination = nullptr;
  QCheckBox* ModUseCodeForTravelTimeDiscrimation = nullptr;
  QCheckBox* ModUseShotForTravelTimeDiscrimation = nullptr;
  // ScsiTapeGroup.
  QGroupBox* ScsiTapeGroup = nullptr;
  QLineEdit* SCSIIDEdit = nullptr;
  QLineEdit* SCSIWaitEdit = nullptr;
  // MarkerGroupBox.
  QGroupBox* MarkerGroupBox = nullptr;
  QLabel* CommentMarkerLabel = nullptr;
  QLineEdit* CommentMarkerEdit = nullptr;
  QCheckBox* CommentMarkerTransparent = nullptr;
  QCheckBox* CommentMarkerUpdateGPSFile = nullptr;
  QButtonGroup* MarkerType = nullptr;

  // Change and click handlers, named after their controls.
  void ScrollSizeComboChange();
  void HypEdit5Change();
  void DecimalSeparatorEditChange();
  void BitmapSizeEditChange();
  void GPSMapAPIKeyChange();
  void GPSMapAPIKeyOwnClick();
  void PickDisplayEditChange();
  void PickCorrectTracesEditChange();
  void DecimalPointNumberEditChange();
  void PointNumberEditChange();
  void PickCorrXYCoordEditChange();
  void PickColorPanelClick();
  void BarSizeEditChange();
  void CoreUseXYTraceHeaderCoordinatesClick();
  void CMPVelModelDividorEditChange();
  void CMPVelCurvesSizeEditChange();
  void CMPVelCurvesColorClick();
  void CMPVelCurvesPenSizeEditChange();
  void LayerShowColorEditChange();
  void LayerShowColorAClick();
  void LayerShowThickAClick();
  void LayerShowDashAClick();
  void ModDefDistDimClick();
  void ModMaxDistanceForLineCombinationChange();
  void SCSIIDEditChange();
  void SCSIWaitEditChange();
  void CommentMarkerEditChange();

protected:
  void showEvent(QShowEvent* event) override;
  void changeEvent(QEvent* event) override;

private:
  void CreateControls();
  void CreateGeneralGroup();
  void CreatePickGroup();
  void CreateCoreGroup();
  void CreateCmpGroup();
  void CreateLayerShowGroup();
  void CreateModellingGroup();
  void CreateScsiGroup();
  void CreateMarkerGroup();
  void ConnectHandlers();
  void ConnectGeneralHandlers();
  void ConnectGroupHandlers();
  void ConnectLiveControls();
  // Shows the live control states of Settings.Dialog in the controls.
  void ShowLiveControls();
  // Runs the colour dialog starting at color; true when one was chosen
  // (then in ColorDialog1Color).
  bool RunColorDialog(std::uint32_t color);
};
