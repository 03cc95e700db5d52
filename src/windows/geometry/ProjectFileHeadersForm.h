// The project file-header table `TProjectFileHeadersForm`
// ("ProjectFileHeadersForm"): the parameter files of many profiles as rows
// of one grid, edited, interpolated down a column, kept as a .TAB table,
// relocated by a marker, printed, and saved back, each save optionally
// followed by the update of the file's trace headers. The table itself is
// geometry/ProjectFileHeaders, the update geometry/ProjectTraceHeaderUpdate.
#pragma once
#include "geometry/ProjectFileHeaders.h"
#include "geometry/ProjectTraceHeaderUpdate.h"
#include "windows/shell/WindowRegistry.h"

#include <functional>
#include <string>
#include <vector>

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QGridLayout;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QRadioButton;
class QSpinBox;
class QTableWidget;
class QToolButton;

class TProjectFileHeadersForm : public TShellForm {
  Q_OBJECT
public:
  explicit TProjectFileHeadersForm(QWidget* parent = nullptr);

  void FormShow();
  void LoadDataClick();
  void LoadASCIIButtonClick();
  void SaveASCIITableClick();
  void UpdateButtonClick();
  void SaveButtonClick();
  void MarkerRelocateClick();
  void PrintButtonClick();
  void UpdateTraceHeadersChange();
  void CorrectForOffsetClick();

  QTableWidget* StringGrid1 = nullptr;
  QLineEdit* FileFilterEdit = nullptr;
  QComboBox* Filepath = nullptr;
  QPushButton *LoadData = nullptr, *LoadASCIIButton = nullptr, *SaveASCIITable = nullptr;
  QToolButton *Options1SpeedButton = nullptr, *SaveButton = nullptr, *Interpolate = nullptr;
  QPushButton *CloseButton = nullptr, *UpdateButton = nullptr, *PrintButton = nullptr;
  QCheckBox* ParameterFileOldFormat = nullptr;
  QCheckBox *UpdatePlotSettings = nullptr, *UpdateAxisNames = nullptr, *FixTraceIncrement = nullptr,
            *FixEndCoordinate = nullptr, *UpdateDistanceDimension = nullptr, *UpdateTimeDimension = nullptr,
            *UpdateDataType = nullptr, *UpdateValueDimension = nullptr, *UpdateUtmZone = nullptr,
            *InsertMarkers = nullptr;
  QLineEdit *MarkerRelocateEdit = nullptr, *MarkerRelocateNumber = nullptr, *ColorBarSign = nullptr;
  QCheckBox* CommentMarker = nullptr;
  QPushButton* MarkerRelocate = nullptr;
  QComboBox *DistDimBox = nullptr, *TimeDimBox = nullptr, *DataTypeBox = nullptr;
  QLabel* TimeDim = nullptr;
  QListWidget* ListBox1 = nullptr;
  QPushButton* ExitListBox1 = nullptr;

  // The trace-header update group.
  QComboBox *UpdateTraceHeaders = nullptr, *UTMConversion = nullptr, *UtmToDegreeZoneCombo = nullptr,
            *UpdateCorrectOffsetSmoothDirection = nullptr;
  QGroupBox *UTMLatitudeCoordinate = nullptr, *GPSLatitudeCoordinate = nullptr;
  QButtonGroup *UTMLatitudeGroup = nullptr, *GPSLatitudeGroup = nullptr;
  QCheckBox *GPSReadFromoneSingleFile = nullptr, *NoDegreeConversion = nullptr,
            *ConsiderBlankGPSLines = nullptr, *AsciiInterpolUseDistancies = nullptr,
            *OffsetOnXPostition = nullptr, *UpdateCorrectReadFromAsciiFile = nullptr,
            *UpdateCorrectReadFromFileHeader = nullptr, *CorrectForOffset = nullptr,
            *SmoothXYCoordinates = nullptr, *SmoothZCoordinates = nullptr, *CalculateDistancies = nullptr;
  QLineEdit *UpdateCorrectOffsetEdit = nullptr, *UpdateCorrectLatOffsetEdit = nullptr;
  QLabel *UpdateCorrectOffsetLabel = nullptr, *UpdateCorrectLatOffsetLabel = nullptr,
         *UpdateCorrectOffsetSmoothLabel = nullptr, *UtmToDegreeZoneLabel = nullptr,
         *UpdateCorrectOffsetSmoothDirectionLabel = nullptr;
  QSpinBox *UpdateCorrectOffsetSmooth = nullptr, *SmoothCoordinatesEdit = nullptr;

  // The files of the last open dialog (the dialog or a test fills them).
  std::vector<std::string> ChosenFiles;
  TProjectHeaderGrid Grid;

protected:
  void FormClose() override;

private:
  void ShowGrid();
  void Guard(const std::function<void()>& action);
  void CellSelected(int row, int column);
  void CellTyped(int row, int column);
  bool ChooseFiles(const char* name, const QString& folder, const std::string& filter, bool several);
  THeaderTableSaveOptions SaveOptions() const;
  TProjectUpdateOptions UpdateOptions() const;
  void BuildUpdateGroup(QGridLayout* layout);
  bool AllSingleShots() const;

  bool syncing_ = false;
};

// The one table window while it is shown (created, shown modally and freed
// by its opener).
inline TProjectFileHeadersForm* ProjectFileHeadersForm = nullptr;

// Creates, shows modally and frees the table; the opener's profile header is
// read again afterwards.
void RunProjectFileHeaders(QWidget* owner);
