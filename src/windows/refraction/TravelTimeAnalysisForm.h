// The travel-time window `TTravelTimeAnalysisForm` (instance
// `Windows.TravelTimeAnalysisForm`, made by the main window's button on
// first use and freed when closed): the first-arrival picks of a refraction
// line as time over receiver distance, with layer assignment, editing, the
// two-point velocity line, zoom and the combined forward and reverse curves.
// Its state, drawing and gestures are refraction/.
#pragma once
#include "graphics/Canvas.h"
#include "windows/graphics/ImageMouseView.h"
#include "windows/shell/WindowRegistry.h"

#include <QWidget>

#include <functional>
#include <string>
#include <vector>

class QAction;
class QButtonGroup;
class QBoxLayout;
class QCheckBox;
class QComboBox;
class QLabel;
class QMenu;
class QVBoxLayout;
class QGroupBox;
class QLineEdit;
class QListWidget;
class QPushButton;
class QRadioButton;
class QScrollBar;
class QSpinBox;
class QTableWidget;
class QToolButton;

class TTravelTimeAnalysisForm : public TLanguageMenuForm {
  Q_OBJECT
public:
  explicit TTravelTimeAnalysisForm(QWidget* parent = nullptr);
  ~TTravelTimeAnalysisForm() override;

  void FormShow();
  void FormClose() override;

  // File commands (dialogs "TravelTimeOpenDialog", "TravelTimeAddDialog",
  // "SecondTravelTimeDialog", "CombineOpenDialog" fill DialogFiles and
  // DialogFilterIndex).
  void loadtraveltimes1Click();
  void addtraveltimes1Click();
  void loadsecondtraveltimes1Click();
  void savetraveltimes1Click();
  void ResetButtonClick();
  void Undo1Click();

  void Assign1Click(bool fromMenu);
  void Change1Click(bool fromMenu);
  void combine1Click(bool fromMenu);
  void Velocityadaptation1Click(bool fromMenu);
  void ResetToolModes();
  void ResetPlotButtonClick();
  void ManualZoomButtonClick();
  void ReadCombineEdits();
  void ShowCombineEdits();
  void LayerNumberEditChange();

  void SaveCombineButtonClick();
  void LoadCombineButtonClick();

  // Quality checks (TravelTimeAnalysisChecks.cpp).
  void calculatereciprocaltimes1Click();
  void ReciprocalTypesClick();
  void StartReciprocalTimesClick();
  void ReciprocalCancelClick();
  void calculatetraveltimedifferences1Click();
  void ExitListBox1Click();
  // Time terms (TravelTimeAnalysisChecks.cpp).
  void N3Dtimeterminterpretation1Click();
  void TimeTermAutoVelocityAnalyseClick();
  void TimeTermCancelClick();
  void TimeTermStartClick();
  // Shot files and geometry (TravelTimeAnalysisGeometry.cpp).
  void InsertZero1Click();
  void CMPsort1Click();
  void generatesingleshottraveltimes1Click();
  void applytopography1Click();
  void ApplyXZ_ConvertAltitudesToDepthsClick();
  void ApplyXZ_StartClick();
  void projectonx1Click();
  void projectonx_startClick();
  void correctlateraloffset1Click();
  void MoveShotsClick();
  void exchangesourcereceiver1Click();
  // The picks' receivers and shots in the line map ("show pick xy-projection").
  void PickShowXYProjectionClick();
  // Wavefront inversion (TravelTimeAnalysisInversion.cpp).
  void SpeedWavefrontInversionClick();
  void TopographyBoxClick();
  // 3D extraction and output (TravelTimeAnalysisOutput.cpp).
  void extractfrom3Ddata1Click();
  void ExtractFrom3DDataCloseClick();
  void ExtractFrom3DDataLoadClick();
  void ExtractFrom3DDataGenerateClick();
  void ClearExtractGrid();
  void SetExtractGridRow(int row, std::int32_t code, const double values[7]);
  // False (the conversion message shown) when a cell is not a number.
  bool GetExtractGridRow(int row, double& time, std::int32_t& code, double values[6]);
  void CopyToClipboardButtonClick();
  void print1Click();
  void exporttoASCII1Click();
  void Image1DblClick();

  // Draws the picture anew from the state.
  void Replot();
  // The read-out list shows the state's lines.
  void ShowReadouts();

  std::vector<std::string> DialogFiles;
  std::int32_t DialogFilterIndex = 1;

  // Menu items.
  QAction* loadtraveltimes1 = nullptr;
  QAction* addtraveltimes1 = nullptr;
  QAction* loadsecondtraveltimes1 = nullptr;
  QAction* savetraveltimes1 = nullptr;
  QAction* resettraveltimes1 = nullptr;
  QAction* exit1 = nullptr;
  QAction* Undo1 = nullptr;
  QAction* Assign1 = nullptr;
  QAction* Change1 = nullptr;
  QAction* Velocityadaptation1 = nullptr;
  QAction* combine1 = nullptr;
  QAction* showtraveltimepoints1 = nullptr;
  QAction* showtraveltimelines1 = nullptr;
  QAction* shotnumber1 = nullptr;
  QAction* secondtraveltimes1 = nullptr;
  QAction* Textfont1 = nullptr;
  QAction* Numberfont1 = nullptr;
  QAction* SymbolFont1 = nullptr;
  QAction* GlobalSettings1 = nullptr;
  QAction* ProjectDir1 = nullptr;
  QAction* AboutItem = nullptr;
  QAction* Options1 = nullptr;
  QAction* printer1 = nullptr;
  QAction* content1 = nullptr;

  // Panel 2.
  QToolButton* LoadButton = nullptr;
  QToolButton* AddButton = nullptr;
  QToolButton* SaveButton = nullptr;
  QToolButton* ResetButton = nullptr;
  QLineEdit* FileNameEdit = nullptr;
  QToolButton* SpeedAssign = nullptr;
  QToolButton* SpeedChange = nullptr;
  QToolButton* SpeedCombine = nullptr;
  QToolButton* Line2PointsAdaptation = nullptr;
  QToolButton* ResetPlotButton = nullptr;
  QToolButton* ManualZoomButton = nullptr;
  QSpinBox* LayerNumberEdit = nullptr;
  QSpinBox* ViewShotNumberInBold = nullptr;
  QToolButton* ViewShotNumberReset = nullptr;
  QCheckBox* PickUseLayerShowColorsBox = nullptr;
  QCheckBox* RemoveCompleteShot = nullptr;
  QButtonGroup* SetRemoveGroup = nullptr;
  QRadioButton* SetRemoveSet = nullptr;
  QRadioButton* SetRemoveRemove = nullptr;
  QListWidget* ShowCoordinates = nullptr;

  // Assign panel.
  QGroupBox* AssignPanel = nullptr;
  QCheckBox* ForwardTimes = nullptr;
  QCheckBox* ReverseTimes = nullptr;
  QCheckBox* KeepLastShotBox = nullptr;
  QCheckBox* KeepAssignedPickBox = nullptr;
  QCheckBox* AutoInterpolation = nullptr;
  QPushButton* AssignInterpolate = nullptr;
  QPushButton* AssignAllTheRest = nullptr;
  QPushButton* AssignChangeLayerNumber = nullptr;
  QPushButton* AssignReset = nullptr;
  QCheckBox* AssignResetAll = nullptr;

  // Combine panels.
  QGroupBox* CombinePanel = nullptr;
  QGroupBox* CombinePanelLayer1 = nullptr;
  QLineEdit* ForwardShotNoEdit = nullptr;
  QLineEdit* ReverseShotNoEdit = nullptr;
  QPushButton* GenerateCombinePicks = nullptr;
  QCheckBox* MedianFitCheck = nullptr;
  QButtonGroup* AutoManualCombine = nullptr;
  QRadioButton* AutoCombineItem = nullptr;
  QRadioButton* ManualCombineItem = nullptr;
  QPushButton* GetAllCombinePicks = nullptr;
  QCheckBox* ShowOriginalData = nullptr;
  QPushButton* BalanceCombinePicks = nullptr;
  QPushButton* SaveCombineButton = nullptr;
  QPushButton* LoadCombineButton = nullptr;

  // Quality checks and time terms.
  QMenu* EditMenu = nullptr;
  QMenu* ViewMenu = nullptr;
  QMenu* InterpretationMenu = nullptr;
  QAction* calculatereciprocaltimes1 = nullptr;
  QAction* calculatetraveltimedifferences1 = nullptr;
  QAction* N3Dtimeterminterpretation1 = nullptr;
  QGroupBox* ShowReciprocalTimesBox = nullptr;
  QGroupBox* ReciprocalOutput = nullptr;
  QRadioButton* ReciprocalOutputFile = nullptr;
  QRadioButton* ReciprocalOutputScreen = nullptr;
  QGroupBox* ReciprocalTypes = nullptr;
  QRadioButton* ReciprocalTypesAll = nullptr;
  QRadioButton* ReciprocalTypesShot = nullptr;
  QRadioButton* ReciprocalTypesLayer = nullptr;
  QSpinBox* ReciprocalShot = nullptr;
  QSpinBox* ReciprocalLayer = nullptr;
  QPushButton* StartReciprocalTimes = nullptr;
  QPushButton* ReciprocalCancel = nullptr;
  QGroupBox* TimeTermBox = nullptr;
  QLineEdit* TimeTermMinTravelTime = nullptr;
  QGroupBox* TimeTermRecsShots = nullptr;
  QRadioButton* TimeTermRecsShotsReceiver = nullptr;
  QRadioButton* TimeTermRecsShotsShots = nullptr;
  QCheckBox* TimeTermConvertToDepths = nullptr;
  QCheckBox* TimeTermAutoVelocityAnalyse = nullptr;
  QLabel* TimeTermFirstLayerVelocityLabel = nullptr;
  QLineEdit* TimeTermFirstLayerVelocity = nullptr;
  QLabel* TimeTermMaxTimeForFirstVelLabel = nullptr;
  QLineEdit* TimeTermMaxTimeForFirstVel = nullptr;
  QPushButton* TimeTermStart = nullptr;
  QPushButton* TimeTermCancel = nullptr;
  QListWidget* ListBox1 = nullptr;
  QPushButton* ExitListBox1 = nullptr;

  // Shot files and geometry.
  QAction* InsertZero1 = nullptr;
  QAction* CMPsort1 = nullptr;
  QAction* generatesingleshottraveltimes1 = nullptr;
  QAction* applytopography1 = nullptr;
  QAction* projectonx1 = nullptr;
  QAction* correctlateraloffset1 = nullptr;
  QAction* exchangesourcereceiver1 = nullptr;
  QAction* PickShowXYProjection = nullptr;
  QCheckBox* ShiftShotTopography = nullptr;
  QLineEdit* ShiftShotTopographyEdit = nullptr;
  QCheckBox* ShowSeismicData = nullptr;
  QComboBox* SeisFilepath = nullptr;
  QLineEdit* SeisFileFilter = nullptr;
  QGroupBox* MovePanel = nullptr;
  QLineEdit* MoveEdit = nullptr;
  QSpinBox* MoveStartShot = nullptr;
  QSpinBox* MoveEndShot = nullptr;
  QPushButton* MoveShots = nullptr;
  QGroupBox* ApplyXZTopographyGroupBox = nullptr;
  QCheckBox* ApplyXZ_ConvertAltitudesToDepths = nullptr;
  QLabel* ApplyXZ_Reflevel_label = nullptr;
  QLineEdit* ApplyXZ_Reflevel_Edit = nullptr;
  QPushButton* ApplyXZ_Start = nullptr;
  QPushButton* ApplyXZ_Cancel = nullptr;
  QGroupBox* ProjectOnXGroupBox = nullptr;
  QButtonGroup* ProjectOnXOriginal = nullptr;
  QLineEdit* ProjectOnXStartDistanceEdit = nullptr;
  QCheckBox* ProjectOnXCreateDSTFile = nullptr;
  QLineEdit* ProjectOnXCreateDSTFileName = nullptr;
  QCheckBox* ProjectOnXReloadPicksWithoutSorting = nullptr;
  QPushButton* projectonx_start = nullptr;
  QPushButton* projectonx_cancel = nullptr;

  // Wavefront inversion and the options of layer 1.
  QAction* wavefrontinversion1 = nullptr;
  QToolButton* SpeedWavefrontInversion = nullptr;
  QCheckBox* TopographyBox = nullptr;
  QCheckBox* AltitudeBox = nullptr;
  QLineEdit* AltitudeReferenceEdit = nullptr;
  QCheckBox* MeanTopographyBox = nullptr;
  QSpinBox* MeanTopographyValue = nullptr;
  QCheckBox* SmoothInversion = nullptr;
  QCheckBox* OneVelocityPerShot = nullptr;

  // 3D extraction and output.
  QAction* extractfrom3Ddata1 = nullptr;
  QGroupBox* ExtractFrom3DDataBox = nullptr;
  QTableWidget* StringGrid1 = nullptr;
  QPushButton* ExtractFrom3DDataLoad = nullptr;
  QButtonGroup* ExtractFrom3DDataProfileOrientation = nullptr;
  QLineEdit* ExtractFrom3DDataLatPos = nullptr;
  QLineEdit* ExtractFrom3DDataLatDev = nullptr;
  QLineEdit* ExtractFrom3DDataFileName = nullptr;
  QPushButton* ExtractFrom3DDataGenerate = nullptr;
  QPushButton* ExtractFrom3DDataClose = nullptr;
  QAction* copytoclipboard1 = nullptr;
  QAction* print1 = nullptr;
  QAction* exporttoASCII1 = nullptr;
  QToolButton* CopyToClipboardButton = nullptr;
  QToolButton* PrintButton = nullptr;

  TImageMouseView* Image1View = nullptr;
  QScrollBar* HorScrollBar1 = nullptr;
  QScrollBar* VerScrollBar1 = nullptr;

  // The picture and the copy of the last complete drawing.
  TImage Image1;
  TBitmap Image1Work;

private:
  // An open dialog (title, initial folder: by default that of the filter).
  bool RunOpenDialog(const char* name, const std::string& filter, bool several, std::int32_t& filterIndex,
                     const std::string& title = "open", const std::string& initialFolder = "");
  void SyncOptions();
  void ApplyScrollBars();
  // The controls of the quality checks and the time terms.
  void BuildCheckControls(QVBoxLayout* layout);
  // The controls of the shot files and the geometry corrections.
  void BuildGeometryControls(QVBoxLayout* layout);
  // The wavefront-inversion controls (menu item, button, layer-1 options).
  void BuildInversionControls(QBoxLayout* row);
  // The 3D extraction box and the output commands.
  void BuildOutputControls(QVBoxLayout* layout);
};
