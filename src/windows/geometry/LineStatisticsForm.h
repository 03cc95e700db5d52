// The project statistics window `TProjectStatisticsForm` (instance
// `ProjectStatisticsForm`): many lines of a project loaded at once, their
// largest and mean absolute amplitude and dominant frequency shown as three
// bar charts over the file number, files marked by a right click, the
// charts zoomed and panned in step, and the table saved as CSV.
#pragma once
#include "geometry/LineStatistics.h"
#include "windows/shell/WindowRegistry.h"

#include <string>
#include <vector>

class QCheckBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QRadioButton;
class QButtonGroup;
class QComboBox;
class QToolButton;
class QPushButton;

namespace platform {
class TLineChart;
}

class TProjectStatisticsForm : public TShellForm {
  Q_OBJECT
public:
  explicit TProjectStatisticsForm(QWidget* parent = nullptr);

  TLineStatistics Statistics;

  QComboBox* Filepath = nullptr;
  QLineEdit* FileFilterEdit = nullptr;
  QPushButton* LoadDataButton = nullptr;
  QLabel* FilesLoaded = nullptr;
  QCheckBox* restrictTimeRange = nullptr;
  QLineEdit* TimeStartEdit = nullptr;
  QLineEdit* TimeEndEdit = nullptr;
  QCheckBox* StartAtZero = nullptr;
  QCheckBox* LogScaleHistogram = nullptr;
  QCheckBox* ShowGrid = nullptr;
  QPushButton* Replot = nullptr;
  // "no", "zoom", "pan horizontal", "zoom window"
  QRadioButton* ZoomModes[4] = {};
  QButtonGroup* ZoomRadioGroup = nullptr;
  // "max.", "mean", "frequ"
  QRadioButton* WindowChoices[3] = {};
  QButtonGroup* WindowsRadioGroup = nullptr;
  QPushButton* CopyToClipboard = nullptr;
  QPushButton* SynchronizeScrolling = nullptr;
  QCheckBox* SynchronizeScroll = nullptr;
  QPushButton* AsciiOutput = nullptr;
  QCheckBox* AsciiOutOnlyMarked = nullptr;
  QPushButton* reset = nullptr;
  QListWidget* ListBox1 = nullptr;
  platform::TLineChart* MaxHistogram = nullptr;
  platform::TLineChart* MeanHistogram = nullptr;
  platform::TLineChart* FrequencyHistogram = nullptr;
  QLabel* MouseCoordinates = nullptr;

  // What the open and save dialogs chose (the dialog facade's answers fill
  // them in tests).
  std::vector<std::string> OpenDialog1Files;
  std::string SaveDialog1FileName;

  void FormShow();
  void LoadDataButtonClick();
  // False when a parameter file could not be read.
  bool ComputeProjectStatistics();
  // keepZoom: as if from `MaxHistogram`, the x range of the charts stays.
  void ReplotClick(bool keepZoom = false);
  void WriteProjectStatisticsCsv();

private:
  void BuildControls();
  void ConnectControls();
  platform::TLineChart* Chart(int which) const;
  void PlotChart(int which);
  void ChartMouseMove(int which, double x);
  void ChartPress(Qt::MouseButton button, double x);
  void ChartReleased(int which);
  void SetMouseAction();
  void CopyXRangeFrom(int which);
  void ToggleMark(int file);
  void SyncListChecks();
  bool filling_ = false;
  // The y range each chart was plotted with (panning is horizontal only).
  double plottedLow_[3] = {}, plottedHigh_[3] = {};
};

TProjectStatisticsForm* ProjectStatisticsForm(QWidget* owner = nullptr);
