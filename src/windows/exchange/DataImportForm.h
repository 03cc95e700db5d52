// The import dialog `TDataImport` ("Korvexw dataimport"): where the user
// names the instrument format, the naming of the output files, the time and
// coordinate values of the raw profile's header, the conversion sequence
// and the trace-header update from GPS logs, and starts the conversion.
// Created once at start-up and kept for the whole run.
//
// The dialog's state lives in `DataImportControls` (exchange/ImportOptions.h):
// every widget here mirrors its control there, every user action goes to
// the handler there, and afterwards the widgets show the state again. So
// the behaviour is that of the routines in ImportOptions and ImportRun; this
// class adds the widgets, the window events and the connections to the
// other windows.
#pragma once
#include "windows/shell/ControlBinding.h"
#include "windows/shell/WindowRegistry.h"

#include <functional>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class QSpinBox;

class TDataImport : public TShellForm {
  Q_OBJECT
public:
  explicit TDataImport(QWidget* parent = nullptr);
  ~TDataImport() override;

  void FormCreate();
  void FormShow();
  void FormActivate();
  void FormClose() override;
  // A mouse movement over the dialog ends a direct import's stay.
  void FormMouseMove();
  void StartConversionClick();
  void EndButtonClick();
  void HelpClick();
  void Options1SpeedButtonClick();
  void SaveListBox1Click();
  // Shows the state of DataImportControls in the widgets.
  void SyncControls();

  // Groups.
  QGroupBox *ControlPanel = nullptr, *FilenameSpec = nullptr, *FormatSpec = nullptr, *SpecialInput = nullptr,
            *HeaderInput = nullptr, *ConversionMode = nullptr, *Coordinates = nullptr,
            *UpdateTraceHeaderGroupBox = nullptr, *SEGYCoordinates = nullptr;
  // Buttons.
  QPushButton *StartConversion = nullptr, *EndButton = nullptr, *Help = nullptr,
              *Options1SpeedButton = nullptr, *HeaderInfo = nullptr, *ExitListBox1 = nullptr,
              *SaveListBox1 = nullptr;
  QRadioButton *PrimaryFile = nullptr, *SecondaryFile = nullptr;
  // Check boxes.
  QCheckBox *CheckExistingFilesButton = nullptr, *CheckDataForNANValues = nullptr,
            *ApplyProcessingFlow = nullptr, *ReadTraceInc = nullptr, *ReadStartTimeBoolean = nullptr,
            *ReadCoordinates = nullptr, *SwapBytesBoolean = nullptr, *SwapHeader = nullptr,
            *ControlFormatBoolean = nullptr, *ReadFileHeader = nullptr, *ReadTraceHeader = nullptr,
            *ReadMarkerEvent = nullptr, *UseSweepLengthInsteadSampleNumber = nullptr,
            *ManualSampleNumber = nullptr, *IEEEBoolean = nullptr, *UnsignedBoolean = nullptr,
            *TimeIncrementInPs = nullptr, *FixEndCoordinate = nullptr, *Ignore32BitWheelMarker = nullptr,
            *UseDZXMarkers = nullptr, *CoordSecInDegree = nullptr, *IgnoreCoordinateScaler = nullptr,
            *UnsignedCoordinates = nullptr, *SEGYIgnoreGroupCoord = nullptr, *Meandering = nullptr,
            *CheckTraceLength = nullptr, *MoveReceivers = nullptr, *MoveShots = nullptr,
            *CalculateDistancies = nullptr, *OffsetOnXPostition = nullptr,
            *UpdateTraceheadersImportDir = nullptr, *NoDegreeConversion = nullptr,
            *ConsiderBlankGPSLines = nullptr, *CorrectForOffset = nullptr,
            *GPSReadFromoneSingleFile = nullptr, *UseCorrectOffsetFile = nullptr;
  // Combo boxes (the format and file-name boxes are editable).
  QComboBox *FileNameSpecBox = nullptr, *InputFormatBox = nullptr, *OutputFormatBox = nullptr,
            *SEGYDataFormat = nullptr, *TimeDimBox = nullptr, *ConvSequBox = nullptr, *DistDimBox = nullptr,
            *ProfDirBox = nullptr, *ProfConstBox = nullptr, *DataTypeBox = nullptr,
            *UpdateTraceHeaders = nullptr, *UTMConversion = nullptr;
  // Edits.
  QLineEdit *FileNameEdit = nullptr, *FileNameFactorEdit = nullptr, *InputScalingEdit = nullptr,
            *MinMarkerEdit = nullptr, *MaxMarkerEdit = nullptr, *TimeIncrementEdit = nullptr,
            *SampleNumberEdit = nullptr, *FileHeaderEdit = nullptr, *TraceHeaderEdit = nullptr,
            *LineDistanceEdit = nullptr, *MaxTracesLineEdit = nullptr, *TraceIncrementEdit = nullptr,
            *TraceNrPer2DLineEdit = nullptr, *XStartEdit = nullptr, *XEndEdit = nullptr,
            *YStartEdit = nullptr, *YEndEdit = nullptr, *ZStartEdit = nullptr, *ZEndEdit = nullptr,
            *NumberEdit = nullptr;
  QSpinBox *TimeResamplingEdit = nullptr, *UpdateCorrectOffsetSmooth = nullptr;
  // Labels that change with the format, data type and sequence.
  QLabel *FileNameLabel = nullptr, *FileNameFactorLabel = nullptr, *SEGYDataFormatLabel = nullptr,
         *MinMarkerLabel = nullptr, *MaxMarkerLabel = nullptr, *TimeIncrementLabel = nullptr,
         *SampleNumberLabel = nullptr, *TimeDim = nullptr, *TimeRangeLabel = nullptr,
         *FileHeaderLabel = nullptr, *TraceHeaderLabel = nullptr, *TimeResamplingLabel = nullptr,
         *LineDistanceLabel = nullptr, *MaxTracesLineLabel = nullptr, *TraceIncrementLabel = nullptr,
         *TraceNrPer2DLineLabel = nullptr, *ProfDir = nullptr, *ProfConst = nullptr, *XStart = nullptr,
         *XEnd = nullptr, *YStart = nullptr, *YEnd = nullptr, *ZStart = nullptr, *ZEnd = nullptr;
  QPlainTextEdit *CommentMemo = nullptr, *Memo1 = nullptr;
  QListWidget* ListBox1 = nullptr;
  TImportRadioGroup *FreeBitGroup = nullptr, *GPSLatitudeCoordinate = nullptr,
                    *UTMLatitudeCoordinate = nullptr, *UpdateCorrectOffsetSmoothDirection = nullptr;

protected:
  void showEvent(QShowEvent* event) override;
  void changeEvent(QEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

private:
  void BuildControls();
  void BuildControlPanel();
  void BuildFileNameGroup();
  void BuildFormatGroup();
  void BuildSpecialInput();
  void BuildHeaderInput();
  void BuildConversionMode();
  void BuildCoordinates();
  void BuildUpdateGroup();
  void BuildReportArea();
  void PlaceReportArea();
  void ConnectEvents();
  void ConnectHooks();
  void DisconnectHooks();
  // A direct import's format code is used once.
  void EndDirectImport();
  // Runs a user action, shows a conversion error of a number box, and
  // shows the state again.
  void Act(const std::function<void()>& action) { bindings_.Act(action); }

  TControlBinding bindings_;
};
