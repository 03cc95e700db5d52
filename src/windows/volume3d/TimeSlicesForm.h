// The time-slice dialog `TGenerateTimeslices` (form "GenerateTimeslices"):
// the user chooses 2D lines, sets raster, time range, summing and naming of
// a series of time slices, looks at the line tracks ("show lines"), creates
// the series, saves and loads parameter files (*.tsl) and runs batches of
// them. Made by the 3D window for one modal run; the computation is
// volume3d/TimeSliceGeneration, the parameter file volume3d/TimeSliceFile.
#pragma once
#include "volume3d/TimeSliceGeneration.h"
#include "windows/shell/WindowRegistry.h"

#include <cstdint>
#include <string>
#include <vector>

class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QScrollArea;
class QToolButton;


class TGenerateTimeslices : public TShellForm {
  Q_OBJECT
public:
  explicit TGenerateTimeslices(QWidget* parent = nullptr);

  // FormShow and FormActivate, then the dialog modally (facade name
  // "GenerateTimeslices"); FormClose runs at its end.
  int ShowModal();
  void FormShow();
  void FormActivate();
  void FormClose() override;

  void ReadTimeSliceDialog(bool& failed);
  void ShowTimeSliceParameters();
  void ShowTimeSliceReport();

  void Options1SpeedButtonClick();
  void HelpButtonClick();
  void FileNameSpecBoxChange();
  void LoadDataButtonClick(QObject* sender);
  void CreateXYCoordinatesClick();
  // sender: CreateTimeSlices, ShowLines, or nullptr for a run of the batch.
  void CreateTimeSlicesClick(QObject* sender);
  void SaveTimeSliceParametersClick();
  void LoadTimeSliceParametersClick();
  void BatchCreateTimeSlicesClick();
  void ExitListBox2Click();

  // The chosen lines: file names in TimeSliceLineDirectory.
  std::string TimeSliceLineDirectory;
  std::int32_t TimeSliceLineCount = 0;
  // The "rawdata"/"procdata" choice of Filepath.
  bool LinesFromRawData = false;

  QWidget* ControlPanel = nullptr;
  QLabel *FileNumberLabel = nullptr, *Label2 = nullptr, *FileNameLabel = nullptr;
  QLineEdit *FileNumberEdit = nullptr, *FileNameEdit = nullptr;
  QComboBox* FileNameSpecBox = nullptr;
  QPushButton *CreateTimeSlices = nullptr, *ShowLines = nullptr, *SaveTimeSliceParameters = nullptr,
              *LoadTimeSliceParameters = nullptr, *BatchCreateTimeSlices = nullptr, *CloseButton = nullptr;
  QToolButton *Options1SpeedButton = nullptr, *HelpButton = nullptr;
  QGroupBox* Coordinates = nullptr;
  QLineEdit *XStartEdit = nullptr, *XEndEdit = nullptr, *YStartEdit = nullptr, *YEndEdit = nullptr,
            *XRasterEdit = nullptr, *YRasterEdit = nullptr, *XInterpolEdit = nullptr, *YInterpolEdit = nullptr;
  QComboBox* InterpolationBox = nullptr;
  QGroupBox* DataBox = nullptr;
  QComboBox* Filepath = nullptr;
  QListWidget* ListBox1 = nullptr;
  QPushButton *LoadDataButton = nullptr, *LoadFromAsciiFile = nullptr, *CreateXYCoordinates = nullptr;
  QGroupBox* TimesliceRange = nullptr;
  QLineEdit *TimeBeginEdit = nullptr, *TimeEndEdit = nullptr, *SliceNumberEdit = nullptr;
  QComboBox *SortingBox = nullptr, *SummingBox = nullptr;
  QScrollArea *ScrollBox1 = nullptr, *ScrollBox2 = nullptr;
  QLabel *Image1 = nullptr, *Image2 = nullptr;
  QListWidget* ListBox2 = nullptr;
  QPushButton* ExitListBox2 = nullptr;

  // What "OpenFileDialog1" and "SaveDialog1" returned, and how the last
  // one was set up.
  std::vector<std::string> OpenDialogFiles;
  std::string SaveDialogFile;
  std::string DialogFolder, DialogFilter;
  bool DialogMultiSelect = false;
  // Tracks drawn into Image1 by the last run and slices shown in Image2.
  std::int32_t TrackPictures = 0, SlicePictures = 0;

protected:
  void showEvent(QShowEvent* event) override;

private:
  void PlaceReport();
  bool RunOpenDialog(const std::string& folder, const std::string& filter, bool multiSelect);
  void DrawTracks(const std::vector<TTimeSliceTrack>& tracks);
  void ShowSlice(const std::string& file);
  std::vector<std::string> ListedLines() const;
  bool shown_ = false;
};
