// The trace-header table window `TTraceHeaderTabellaForm` ("edit trace
// header coordinates"): every trace header of the primary profile as a row
// of a grid, edited cell by cell or a column at a time, saved into the
// profile, kept as DST files, and the file header's geometry derived from
// it. The table itself is geometry/TraceHeaderTable.
#pragma once
#include "geometry/TraceHeaderTable.h"
#include "windows/shell/WindowRegistry.h"

#include <functional>
#include <string>
#include <vector>

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QSpinBox;
class QTableWidget;
class QToolButton;

class TTraceHeaderTabellaForm : public TShellForm {
  Q_OBJECT
public:
  explicit TTraceHeaderTabellaForm(QWidget* parent = nullptr);

  void FormShow();
  void SaveButtonClick();
  void ReloadButtonClick();
  void LoadFromAsciiFileClick();
  void SaveOnAsciiFileClick();
  void ActualizeFileHeaderClick();
  void ActualizeFromFileheaderClick();

  QTableWidget* StringGrid1 = nullptr;
  QPushButton *SaveButton = nullptr, *CloseButton = nullptr, *ReloadButton = nullptr,
              *LoadFromAsciiFile = nullptr, *SaveOnAsciiFile = nullptr;
  QPushButton *ActualizeFileHeader = nullptr, *ActualizeFromFileheader = nullptr;
  QToolButton* Interpolate = nullptr;
  QCheckBox* InterpolateAll = nullptr;
  QCheckBox* UpdateOnlyShotCoordinates = nullptr;
  QCheckBox* SmoothShotCoordinates = nullptr;
  // "edit single column", shown by a right click into the grid.
  QGroupBox* Edit2Colums = nullptr;
  QPushButton *AddConstantValue = nullptr, *MultiplyByValue = nullptr, *TakeOverForAll = nullptr,
              *Close2Colums = nullptr;
  QToolButton* ViewColumn = nullptr;
  QPushButton *ReadFromFile2Colums = nullptr, *ReverseOrder = nullptr;

  // "fileheader coordinates" of single shots, boreholes and VSP
  // (TraceHeaderTabellaFileHeader.cpp).
  QGroupBox* FileHeaderCoordinates = nullptr;
  QLineEdit *ShotPosEdit = nullptr, *ShotOffsEdit = nullptr, *RecStartEdit = nullptr, *RecEndEdit = nullptr,
            *RecOffsetEdit = nullptr;
  QLabel* DataTypeLabel = nullptr;
  QCheckBox* NonEquidistantSpread = nullptr;
  void ShowFileHeaderCoordinates();
  void TakeFileHeaderCoordinates();

  // The crosshole layout's panel (TraceHeaderTabellaCrosshole.cpp).
  QGroupBox* CrossholeGroup = nullptr;
  QLineEdit *NominalFrequencyEdit = nullptr, *StartTimeEdit = nullptr, *TimeIncrementEdit = nullptr,
            *TraceIncEdit = nullptr;
  QComboBox* TimeDimBox = nullptr;
  QPushButton *GetNominalFrequency = nullptr, *Crosshole_ApplyBoreholeDeviations = nullptr;
  QLabel *TraceCountLabel = nullptr, *SampleCountLabel = nullptr;

  // The operations on the rows (TraceHeaderTabellaOperations.cpp).
  QGroupBox* CheckGroup = nullptr;
  QPushButton* CheckRecCoordinates = nullptr;
  QSpinBox* CheckRecCoordinatesFactor = nullptr;
  QListWidget* ListBox1 = nullptr;
  QPushButton* ExitListBox1 = nullptr;
  QGroupBox* EditGroup = nullptr;
  QPushButton *SmoothReceiverCoordinates = nullptr, *SmoothReceiverZCoordinates = nullptr;
  QSpinBox* SmoothReceiverCoordinatesEdit = nullptr;
  QPushButton *ExchangeSourceReceiver = nullptr, *ExchangeXandYCoordinates = nullptr,
              *ExchangeYandZCoordinates = nullptr, *CopyReceiverToSource = nullptr,
              *CorrectForLateralOffset = nullptr, *ProjectOnXCoord = nullptr, *UpdateDistancies = nullptr;
  QCheckBox* CalculateDistanciesUseZCoordinate = nullptr;
  QGroupBox* TopographyGroup = nullptr;
  QPushButton* TopographyXZValues = nullptr;
  QCheckBox *TopographyShot = nullptr, *TopographyReceiver = nullptr,
            *TopographyUseXReceiverCoordinates = nullptr, *ApplyXZTopography = nullptr,
            *GetDistanceAlongTopography = nullptr;
  QToolButton* CoordinateTransformation = nullptr;
  QGroupBox* CoordinateTransformationGroup = nullptr;
  QButtonGroup *TransformationRadioGroup1 = nullptr, *UTMConversionZone = nullptr,
               *UTMLatitudeCoordinate = nullptr;
  QWidget* UTMPanel = nullptr;
  QComboBox* UTMComboBox = nullptr;
  QLabel* UTMActZone = nullptr;
  QGroupBox* ProjectiveTransformationGroup = nullptr;
  QTableWidget* ProjectiveTransformationStringGrid = nullptr;
  QPushButton *ProjectiveTransformationLoadPoints = nullptr, *StartCoordinateTransformation = nullptr;

  // "view rec. geometry " with "use GPS Map" (TraceHeaderTabellaGeometryView.cpp).
  QToolButton* ViewGeometry = nullptr;
  QCheckBox* ViewGeometryWithinGPSMap = nullptr;
  void ViewGeometryClick(bool down, bool afterSmoothing);

  // The file chosen by the last open or save dialog (the dialog or a test).
  std::vector<std::string> ChosenFiles;
  TTraceHeaderTable Table;
  int EditColumnIndex = 0, EditColumnRow = 0;

protected:
  void FormClose() override;
  bool eventFilter(QObject* watched, QEvent* event) override;

private:
  void BuildOperationControls();
  void BuildFileHeaderGroup();
  void BuildCrossholeGroup();
  void BuildGeometryView();
  void ReleaseGeometryView();
  void CloseGeometryView();
  void ViewGeometryWithinGPSMapClick();
  // False, with the web map closed and "use GPS Map" unchecked, without the
  // key of the map service.
  bool ShowGeometryInWebMap();
  void ShowGeometryInLineMap();
  // The current-position markers of the shown maps go to the row's
  // receiver and shot.
  void ShowRowInMaps(int row);
  void ShowCrossholeGroup();
  void ApplyBoreholeDeviationsClick();
  void NonEquidistantSpreadClick();
  void CheckRecCoordinatesClick();
  void SmoothColumns(const std::vector<int>& receiverColumns, const std::vector<int>& shotColumns);
  // The operation on a copy of the rows, taken over only when it completes.
  void RunOnRows(const std::function<void(TTraceHeaderTable&)>& operation);
  // Saves the rows into the primary profile, rewrites it and reloads them.
  void SaveRewriteReload(const std::function<void(const std::string& dataFile)>& rewrite);
  void ProjectOnXCoordClick();
  void UpdateDistanciesClick();
  void TopographyXZValuesClick();
  void TransformationRadioGroup1Click();
  void ProjectiveTransformationLoadPointsClick();
  void StartCoordinateTransformationClick();
  void ViewColumnClick(bool down);
  void ReadFromFile2ColumsClick();
  void ReverseOrderClick();
  void ShowTable();
  void Guard(const std::function<void()>& action);
  void CellTyped(int row, int column);
  void CellSelected(int row, int column);
  void InterpolationCellSelected(int row, int column);
  bool ChooseFile(const char* name, bool save, const char* filter = "shot geometry files (*.DST)|*.DST",
                  const std::string& folder = {});
  void ColumnByValue(const char* prompt, bool multiply);
  void SyncFileHeaderOnClose();

  bool syncing_ = false;
  // The "fileheader coordinates" boxes hold the user's values, not just
  // the header's.
  bool headerEditsLive_ = false;
  bool interpolationStartPending_ = false;
  int interpolationColumn_ = 0, interpolationRow_ = 0;
};

// Shows the table modally for the primary profile in the mode, with or
// without its two update buttons.
void OpenTraceHeaderTable(QWidget* owner, std::int32_t mode, bool updateFileHeader,
                          bool updateFromFileHeader);
