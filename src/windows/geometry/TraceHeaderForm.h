// The trace-header window `TTraceHeaderForm` ("trace header", instance
// `Windows.TraceHeaderForm`): the header of one trace of a data file, the
// steps through the traces, and the "Update" group that rewrites the trace
// headers of the whole file from a chosen source. The computation is
// geometry/TraceHeaderUpdate; its option controls feed TraceHeaderOptions.
#pragma once
#include "windows/shell/WindowRegistry.h"

#include <string>
#include <vector>

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;
class QWidget;
struct TTraceHeaderUpdateOptions;

class TTraceHeaderForm : public TShellForm {
  Q_OBJECT
public:
  explicit TTraceHeaderForm(QWidget* parent = nullptr);
  ~TTraceHeaderForm() override;

  // fromFileHeaderEditor: opened by the file-header editor's button;
  // editSingleTraces: by the 2D window's "edit single traces", the edits
  // then show and change its CMP geometry.
  void FormShow(bool fromFileHeaderEditor = false, bool editSingleTraces = false);
  void DistanceEditKeyUp();
  void ApplyButtonClick();
  void TraceNumberSpinEditChange();
  void TypeEditChange();
  void ActualizeButtonClick();
  void CloseButtonClick();
  void SaveOnAsciiClick();
  void ReadEditsIntoTraceHeader();
  void ShowTraceHeaderAndOptions();

  QGroupBox* Coordinates = nullptr;
  QSpinBox* TraceNumberSpinEdit = nullptr;
  QLineEdit *DistanceEdit = nullptr, *ShotXEdit = nullptr, *ShotYEdit = nullptr, *RecXEdit = nullptr,
            *RecYEdit = nullptr, *CMPXEdit = nullptr, *CMPYEdit = nullptr, *RecZEdit = nullptr,
            *ShotZEdit = nullptr, *EnsembleNoEdit = nullptr, *RecordNoEdit = nullptr,
            *TimeCollectEdit = nullptr, *TimeDelayEdit = nullptr, *ScanDirectionEdit = nullptr;
  QLabel* TimeCollectHours = nullptr;
  QPushButton *SaveOnAscii = nullptr, *ApplyButton = nullptr, *CloseButton = nullptr;
  QGroupBox* Actualize = nullptr;
  QComboBox* TypeEdit = nullptr;
  QPushButton *ActualizeButton = nullptr, *ProjectYToXZ = nullptr, *ProjectZToXY = nullptr;
  QGroupBox* Create3DEnsembles = nullptr;
  QSpinBox* Create3DTraces = nullptr;
  QLabel* Create3DTracesLabel = nullptr;
  QButtonGroup* Create3DEnsemblesRadioGroup = nullptr;
  QPushButton* Create3DButton = nullptr;
  QWidget* CirclePanel = nullptr;
  QLineEdit *RadiusEdit = nullptr, *XMidEdit = nullptr, *YMidEdit = nullptr;
  QLabel *RadiusLabel = nullptr, *XMidLabel = nullptr, *YMidLabel = nullptr;
  QWidget* CalculateDistanciesPanel = nullptr;
  QLineEdit* StartDistanceEdit = nullptr;
  QCheckBox* CalculateDistanciesUseZCoordinate = nullptr;
  QWidget* CorrectOffsetPanel = nullptr;
  QLineEdit *CorrectOffsetEdit = nullptr, *CorrectLatOffsetEdit = nullptr;
  QLabel *CorrectOffsetLabel = nullptr, *CorrectLatOffsetLabel = nullptr, *CorrectOffsetSmoothLabel = nullptr;
  QSpinBox* CorrectOffsetSmoothTraces = nullptr;
  QComboBox* CorrectOffsetSmoothDirection = nullptr;
  QCheckBox* CorrectOffsetReadFromFile = nullptr;
  QCheckBox* AsciiInterpolUseDistancies = nullptr;
  QGroupBox* NationalConversionBox = nullptr;
  QButtonGroup* NationalConversion = nullptr;
  QWidget* Interpolation0DataPanel = nullptr;
  QCheckBox* IgnoreTimeCollect = nullptr;
  QGroupBox* UTMLatitudeCoordinateBox = nullptr;
  QButtonGroup* UTMLatitudeCoordinate = nullptr;
  QWidget* TopographyPanel = nullptr;
  QCheckBox *TopographyShot = nullptr, *TopographyReceiver = nullptr,
            *TopographyUseXReceiverCoordinates = nullptr, *ApplyXZTopography = nullptr;
  QGroupBox* GPSTraceDelayBox = nullptr;
  QSpinBox* GPSTraceDelay = nullptr;
  QWidget* UTMPanel = nullptr;
  QLabel* UTMActZone = nullptr;
  QButtonGroup *UTMConversionZone = nullptr, *UTMConversionDegree = nullptr;
  QComboBox* UTMComboBox = nullptr;
  QCheckBox *NoDegreeConversion = nullptr, *ConsiderBlankGPSLines = nullptr;
  QWidget* GPSTimesPanel = nullptr;
  QButtonGroup* GPSTimesFormat = nullptr;
  QCheckBox *GPSTimesLinearInterpolation = nullptr, *GPSTimesCheckAccelerations = nullptr,
            *GPSTimesCheckUseLineParts = nullptr, *CheckDeviation = nullptr;

  // The file chosen by the last `OpenFileDialog1` (the dialog or a test
  // fills it in).
  std::vector<std::string> ChosenFiles;

  // Opened beside the modal 2D window (or another running modal window),
  // the window joins it so that it takes keys and clicks.
  void setVisible(bool visible) override;

protected:
  void keyPressEvent(QKeyEvent* event) override;
  void FormClose() override;

private:
  void BuildHeaderFields();
  void BuildUpdateGroup();
  QWidget* BuildOptionPanels();
  void ConnectControls();
  void Guard(const std::function<void()>& action);
  void LoadShownTrace();
  void ShowOptionPanels();
  void TakeOptions();
  TTraceHeaderUpdateOptions UpdateOptions() const;
  bool ChooseFile(const std::string& filter, const std::string& folder);
  void UTMConversionZoneClick();
  void RefreshAfterUpdate(bool reloadDistances);
  std::string ZoneChoice() const;
};
