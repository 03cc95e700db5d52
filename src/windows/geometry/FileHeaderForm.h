// The file-header editor `TFileHeader` ("fileheader"): the decoded
// parameter file of the primary profile in edits and lists, checked and
// saved by "SAVE", read again by "CANCEL"; the line moved by a marker; the
// data file rewritten in another sample format (one file or a batch). It
// works on the header globals directly.
#pragma once
#include "windows/shell/WindowRegistry.h"

#include <functional>
#include <string>
#include <vector>

class QCheckBox;
class QComboBox;
class QGridLayout;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QToolButton;

class TFileHeader : public TShellForm {
  Q_OBJECT
public:
  explicit TFileHeader(QWidget* parent = nullptr);

  void ShowFileHeaderFields();
  // The edit texts into the header globals; throws EConvertError.
  void ConvertTextToInput();
  void SaveFileHeaderClick();
  void CancelClick();
  void MarkerRelocateClick();
  void SaveDataWithNewFormatClick();
  void BatchSaveDataWithNewFormatClick();

  QLineEdit *XStartEdit = nullptr, *XEndEdit = nullptr, *YStartEdit = nullptr, *YEndEdit = nullptr,
            *ZStartEdit = nullptr, *ZEndEdit = nullptr;
  QLabel *XStart = nullptr, *XEnd = nullptr, *YStart = nullptr, *YEnd = nullptr, *ZStart = nullptr,
         *ZEnd = nullptr;
  QLineEdit *NumberEdit = nullptr, *TraceIncrementEdit = nullptr, *TraceNumberEdit = nullptr,
            *LineIncrementEdit = nullptr, *TimeIncrementEdit = nullptr, *SampleNumberEdit = nullptr,
            *StartTimeEdit = nullptr, *SRDistanceEdit = nullptr, *ShotPositionEdit = nullptr,
            *ShotOffsetEdit = nullptr, *NominalFrequencyEdit = nullptr, *ColorBarSign = nullptr;
  QLabel *ShotPositionLabel = nullptr, *ShotOffsetLabel = nullptr, *SRDistanceLabel = nullptr;
  // The time fields' captions, which a time-slice file (data type 4) shows
  // as its y axis, with the caption of their group and of the time unit.
  QLabel *TimeIncrementLabel = nullptr, *StartTimeLabel = nullptr, *HeaderInput1 = nullptr, *TimeDim = nullptr;
  QLabel *ScansPerSecondLabel = nullptr, *MultiChannelNumberLabel = nullptr, *AcquisitionDate = nullptr;
  QComboBox *ProfDirBox = nullptr, *ProfConstBox = nullptr, *DistDimBox = nullptr, *TimeDimBox = nullptr,
            *DataTypeBox = nullptr, *UtmZone = nullptr, *OutputFormatBox = nullptr;
  QPlainTextEdit* CommentMemo = nullptr;
  QLabel *ActFileNameLabel = nullptr, *ActDataFormat = nullptr, *TimeRangeLabel = nullptr;
  QLineEdit *MarkerRelocateEdit = nullptr, *MarkerRelocateNumber = nullptr;
  QCheckBox* CommentMarker = nullptr;
  QCheckBox* FixTraceIncrement = nullptr;
  QCheckBox* FixEndCoordinate = nullptr;
  // Leaving a coordinate edit or the trace increment refits the others, so
  // that start, end and increment never disagree when saved.
  void XStartEditExit();
  void TraceIncrementEditExit();
  QPushButton* GainValues = nullptr;
  QPushButton *MarkerRelocate = nullptr, *SaveDataWithNewFormat = nullptr,
              *BatchSaveDataWithNewFormat = nullptr, *SaveFileHeader = nullptr, *Cancel = nullptr,
              *ShowTraceHeader = nullptr, *UpdateFileHeaderFromTraceheader = nullptr,
              *GetNominalFrequency = nullptr;
  QToolButton* Options1SpeedButton = nullptr;

  std::vector<std::string> ChosenFiles;
  // Set by a successful save: the opener reloads its profile.
  bool FileHeaderSaved = false;

protected:
  void keyPressEvent(QKeyEvent* event) override;

private:
  void Guard(const std::function<void()>& action);
  QLineEdit* Edit(QGridLayout* g, int row, int column, const char* caption, const char* name,
                  QLabel** label = nullptr);
  bool timeDimensionChanged_ = false, distanceDimensionChanged_ = false;
};

// Opens the editor modally on the primary profile's parameter file; true
// when it was saved.
bool RunFileHeaderEditor(QWidget* owner);
