// The pick-save dialog `TPickSave` ("save picks", instance
// `Windows.PickSave`): the format group, the file name with its automatic
// form and file-exists label, the binary options, the automatic save on
// leaving pick mode and "close after save". The state and the save itself
// are interpretation/PickSaveDialog; the controls mirror them.
#pragma once
#include "windows/shell/WindowRegistry.h"

#include <array>

class QBoxLayout;
class QButtonGroup;
class QComboBox;
class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QScrollArea;
class QSpinBox;
class QTableWidget;

class TPickSave : public TShellForm {
  Q_OBJECT
public:
  explicit TPickSave(QWidget* parent = nullptr);
  ~TPickSave() override;
  // The controls follow the dialog's state again.
  void SyncControls();

  void FormShow();
  void FormatGroupClick(int index);
  void FileNameEditChange();
  void AutomaticNameClick();
  void SetOutputPathClick();
  // sender: the automatic save of a picking window.
  void SaveButtonClick(bool automatic = false);

  QButtonGroup* FormatGroup = nullptr;
  std::array<QRadioButton*, 11> FormatItems{};
  QLineEdit* FileNameEdit = nullptr;
  QLabel* FileNameLabel = nullptr;
  QCheckBox* AutomaticName = nullptr;
  QCheckBox* BackupFile = nullptr;
  QCheckBox* AutoSaveCheck = nullptr;
  QWidget* AutoSavePanel = nullptr;
  QCheckBox* AutoSaveKorvexWin = nullptr;
  QCheckBox* AutoSaveAsciiColumns = nullptr;
  QCheckBox* CloseAfterSaving = nullptr;
  QPushButton* SaveButton = nullptr;
  QPushButton* CancelButton = nullptr;
  // The output folder of "ASCII-pick difference" and its "path" button.
  QLabel* VmMigOutputPath = nullptr;
  QPushButton* SetOutputPath = nullptr;
  QGroupBox* KorvexGroupBox = nullptr;
  QScrollArea* FormatPanels = nullptr; // the groups of the chosen format
  QLineEdit* GlobalCodeEdit = nullptr;
  QLineEdit* LayerNumberEdit = nullptr;
  QLineEdit* MeanVelocityEdit = nullptr;
  QCheckBox* CheckForShotReceiversPositions = nullptr;
  QCheckBox* SaveOnlyPicksWithActualCode = nullptr;
  QCheckBox* OldFormat = nullptr;
  // "ASCII-colums": the velocity and every n-th pick, and the columns.
  QWidget* AsciiPanel = nullptr;
  QLineEdit* VelocityEdit = nullptr;
  QSpinBox* NThPickEdit = nullptr;
  QGroupBox* ColumsGroupBox = nullptr;
  QCheckBox* CheckTraceNumber = nullptr;
  QCheckBox* CheckDepths = nullptr;
  QCheckBox* CheckAmplitudes = nullptr;
  QCheckBox* CheckXYZReccoordinates = nullptr;
  QCheckBox* CheckXYZShotReccoordinates = nullptr;
  QCheckBox* CheckPickCodes = nullptr;
  QCheckBox* CheckDataFileName = nullptr;
  QCheckBox* CheckTimes = nullptr;
  QCheckBox* CheckAngles = nullptr;
  QCheckBox* ExchangeDirAndConst = nullptr;
  QCheckBox* UsePickVelocitiesAsciiColums = nullptr;
  QCheckBox* AddMeridianStripes = nullptr;
  QSpinBox* AddMeridianStripesValue = nullptr;
  // The merged exports: formats 1 and 3, the tomography formats, DXF.
  QCheckBox* ExportSeveralPickFiles = nullptr;
  QCheckBox* ExportSeveralPickFiles1 = nullptr;
  QCheckBox* DXFSeveralPickFiles = nullptr;
  // The tomography and GeoTomCG options.
  QGroupBox* TomographyGroupBox = nullptr;
  QButtonGroup* TomographyGroup = nullptr;
  QRadioButton* TomographyTravelTimes = nullptr;
  QRadioButton* TomographyAmplitudes = nullptr;
  QCheckBox* TomoUseYAsZCoord = nullptr;
  // "ASCII kml file".
  QGroupBox* KMLGroupBox = nullptr;
  QButtonGroup* KMLLatitudeCoordinate = nullptr;
  QCheckBox* KMLUtmToDegreeConversion = nullptr;
  QComboBox* KMLUtmToDegreeZoneCombo = nullptr;
  QSpinBox* KLMIconSize = nullptr;
  QLineEdit* KMLNthPick = nullptr;
  QCheckBox* KMLMinMaxMedValue = nullptr;
  QButtonGroup* KMLCoordinateWaypoints = nullptr;
  QButtonGroup* KMLCoordinateWaypointsStyle = nullptr;
  QCheckBox* KMLViewPicksWithCoordinates = nullptr;
  QSpinBox* KMLNthKMLPickEdit = nullptr;
  QSpinBox* KMLWaypointsDecimalPlaces = nullptr;
  QGroupBox* KMLDepthGroupBox = nullptr;
  QButtonGroup* KMLDepths = nullptr;
  QLineEdit* KMLVelocity = nullptr;
  QCheckBox* UsePickVelocitiesAsciiKml = nullptr;
  QLineEdit* KMLElevationReferenceEdit = nullptr;
  QCheckBox* KMLUseTraceHeaderElevations = nullptr;
  // "DXF".
  QGroupBox* DXFGroupBox = nullptr;
  QButtonGroup* DXFOutputType = nullptr;
  QCheckBox* DXFUsePickCode = nullptr;
  QCheckBox* DXFUtmConversion = nullptr;
  QButtonGroup* DXFLatitudeCoordinate = nullptr;
  QLineEdit* DXFNthPick = nullptr;
  QLineEdit* DXFRadius = nullptr;
  // "Velmor".
  QGroupBox* VelmorGroupBox = nullptr;
  QLineEdit* VM1ONREdit = nullptr;
  QLineEdit* VM1VelocityEdit = nullptr;
  QLineEdit* VM1RichtungEdit = nullptr;
  QLineEdit* AmplitudeClassEdit = nullptr;
  QLineEdit* ReferenceAmpEdit = nullptr;
  QCheckBox* LuftTriggerung = nullptr;
  // "Velmor Migration" (PickSaveMigrationGroup.cpp).
  QGroupBox* VMMigGroupBox = nullptr;
  QLineEdit* VM2VelocityEdit = nullptr;
  QTableWidget* VM2AngleStringGrid = nullptr;
  QPushButton *VM2LoadAngles = nullptr, *VM2SaveAngles = nullptr, *VM2ResetAngles = nullptr,
              *VM2ActualizeAngleColors = nullptr;
  QCheckBox *VMProjection = nullptr, *VMAllcode = nullptr, *VMSwitchAngles = nullptr,
            *VMUseRotationAroundZ = nullptr, *VM3DView = nullptr, *CheckBox1 = nullptr;
  QSpinBox *SpinEdit1 = nullptr, *SpinEdit2 = nullptr, *SpinEdit3 = nullptr, *SpinEdit4 = nullptr,
           *SpinEdit5 = nullptr, *SpinEdit6 = nullptr, *SpinEdit8 = nullptr;
  void VM2LoadAnglesClick();
  // "ASCII-free format" (PickSaveFreeFormatGroup.cpp): a box and a place
  // label per column, the separator, the depth and elevation options and
  // the buttons that reset, save and load the layout.
  QGroupBox* Ascii_FreeFormat_GroupBox = nullptr;
  std::array<QCheckBox*, 16> FreeColumnBoxes{};
  std::array<QLabel*, 16> FreeColumnPlaces{};
  QGroupBox* SeparatorGroupBox = nullptr;
  QButtonGroup* SeparatorGroup = nullptr;
  QCheckBox* UsePickVelocities = nullptr;
  QCheckBox* UseTraceHeaderElevations = nullptr;
  QLineEdit* ElevationReferenceEdit = nullptr;
  QPushButton *ResetFreeAsciiFormat = nullptr, *SaveAsciiFreeParameters = nullptr,
              *GetAsciiFreeParameters = nullptr;
  void TraceNumberClick(int column);
  void GetAsciiFreeParametersClick();

  // The crosshole layout's format choice and "view graph"
  // (PickSaveCrossholeGroup.cpp).
  QGroupBox* FormatGroupBox = nullptr;
  QGroupBox* Crosshole_FormatGroupBox = nullptr;
  QButtonGroup* Crosshole_FormatGroup = nullptr;
  std::array<QRadioButton*, 2> CrossholeFormatItems{};
  QCheckBox* ViewGraph = nullptr;
  void Crosshole_FormatGroupClick(int index);

  // Shown beside the modal 2D window, the dialog joins it so that it takes
  // input.
  void setVisible(bool visible) override;

protected:
  void showEvent(QShowEvent* event) override;

private:
  void BuildControls();
  void BuildCrossholeControls(QBoxLayout* main, QLayout* column);
  void ConnectCrossholeControls();
  void SyncCrossholeControls();
  void BuildAsciiControls(QLayout* column);
  void BuildKmlControls(QLayout* column);
  void BuildVelmorControls(QLayout* column);
  void BuildMigrationControls(QLayout* column);
  void ConnectMigrationControls();
  void BuildFreeFormatControls(QLayout* column);
  void ConnectFreeFormatControls();
  void SyncFreeFormatControls();
  void StoreMigrationControls();
  void SyncMigrationControls();
  void KMLDepthsClick();
  // Which column and merge choices the format and the merge allow.
  void EnablingRules();
  void ConnectControls();
  // Controls -> state, and state -> controls.
  void StoreControls();
  bool syncing_ = false;
};
