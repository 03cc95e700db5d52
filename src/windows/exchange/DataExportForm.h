// The export dialog `TDataExportForm` ("DataExport"): the user picks the
// output format and its options, presses "start", chooses the profiles and
// reads the log of the run in the list on the left. Each opening of the 2D
// window's "e&xport" item creates the dialog, shows it modally and frees it.
#pragma once
#include "exchange/BitmapExport.h"
#include "windows/shell/WindowRegistry.h"

#include <functional>
#include <string>
#include <vector>

class QCheckBox;
class QComboBox;
class QGridLayout;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QRadioButton;

class TDataExportForm : public TShellForm {
  Q_OBJECT
public:
  explicit TDataExportForm(QWidget* parent = nullptr);

  void StartButtonClick();
  void CloseButtonClick();
  void OutputFormatBoxChange();
  void UpdateFormatControls();

  // Re-reads the 2D window's header after the export loaded others.
  std::function<void()> OnClosed;
  // The files chosen by the last `OpenFileDialog1` (set by the dialog or,
  // in tests, by its queued handler).
  std::vector<std::string> ChosenFiles;
  std::string OpenDialogInitialDir, OpenDialogFilter;
  // The path chosen by the last `SaveDialog1` (compact layout).
  std::string SaveFileName;

  QListWidget* ListBox1 = nullptr;
  QGroupBox *ControlPanel = nullptr, *FormatPanel = nullptr, *SegyGroupBox = nullptr;
  QPushButton *StartButton = nullptr, *CloseButton = nullptr;
  QLabel *FileAdditionLabel = nullptr, *FilePathLabel = nullptr, *FileFilterLabel = nullptr,
         *OutputFormatLabel = nullptr, *ScalingFactorLabel = nullptr, *InputScaling = nullptr;
  QLineEdit *FileAdditionEdit = nullptr, *FileFilterEdit = nullptr, *ScalingFactorEdit = nullptr,
            *InputScalingEdit = nullptr;
  QComboBox *Filepath = nullptr, *OutputFormatBox = nullptr;
  QCheckBox *SEGY_Ibm_format = nullptr, *TimeIncrementInPs = nullptr, *StorePickValues = nullptr,
            *Segy_LoadOriginalHeader = nullptr;
  // "first sorting" of the ASCII grid: item 0 "y-(time)-direction", 1 "x-(distance)-direction".
  QGroupBox* ASCIIGrdSorting = nullptr;
  QRadioButton *ASCIIGrdSortingY = nullptr, *ASCIIGrdSortingX = nullptr;

  // The column, 3D and Geosoft layouts.
  QGroupBox *AsciiColums = nullptr, *AsciiOutput = nullptr, *DepthOutput = nullptr, *AsciiGeosoft = nullptr;
  QRadioButton *AsciiColumsFileHeader = nullptr, *AsciiColumsTraceHeader = nullptr;
  // "no", "depths", "altitudes".
  QRadioButton* DepthOutputItems[3] = {};
  QLabel *VelocityLabel = nullptr, *AltitudeReferenceLabel = nullptr, *ThresholdLabel = nullptr,
         *XScaleLabel = nullptr, *YScaleLabel = nullptr;
  QLineEdit *AltitudeReferenceEdit = nullptr, *ThresholdEdit = nullptr, *XScaleEdit = nullptr,
            *YScaleEdit = nullptr;

  // The picture of "BITMAP".
  QGroupBox *BitmapInput = nullptr, *BitmapFormatGroup = nullptr;
  QLabel *XSizeLabel = nullptr, *YSizeLabel = nullptr, *XSizeInCm = nullptr;
  QLineEdit *XSizeEdit = nullptr, *YSizeEdit = nullptr;
  QCheckBox *AutoSize = nullptr, *ShowFileName = nullptr, *ScaleRelationship = nullptr,
            *AutoInterpolation = nullptr, *TFWFile = nullptr, *ShowPicksBox = nullptr;
  // The pick files chosen by the last `OpenFileDialog2` ("ShowPicks").
  std::vector<std::string> ChosenPickFiles;
  // "bmp", "jpg", "tif", "pcx".
  QRadioButton* BitmapFormats[4] = {};
  QCheckBox *GenerateExportReport = nullptr, *ManualOutputName = nullptr;
  // The name the report query gave, as the last run used it.
  std::string ReportName;

private:
  bool creating_ = true;
  bool OriginalHeaders() const;
  bool RunOpenDialog(bool several);
  void BuildBitmapControls(QGridLayout* layout, int row);
  void UpdateBitmapControls(const std::string& format);
  void UpdateBitmapSizeInCm();
  TBitmapExportOptions BitmapOptions() const;
  double coordinateScaling_ = 1;
  float xScale_ = 1, yScale_ = 1, threshold_ = 0;
  void BuildAsciiControls(QGridLayout* layout, int row);
  void TakeDialogValues();
  bool ChooseInputFiles();
  bool ChooseOutputName();
  void ChoosePickFiles();
  static bool Compact();
};
