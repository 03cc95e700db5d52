// The 3D scan tool `TKor3DScanForm` (instance `Windows.Kor3DScanForm`,
// declared with the registry), made on first use by the main window's
// "Scan 3D" entry; its controls are the panel `TKor3DScanPanel` that fills
// it. Their state lives in `Kor3DScanControls` (fixedarray/Scan3DSettings.h):
// every widget mirrors its control there, every user action goes to the
// engine's handler and the widgets show the state again. Every show of the
// window reloads the settings file Kor3DScan.fil, every close writes it.
#pragma once
#include "windows/shell/ControlBinding.h"
#include "windows/shell/WindowRegistry.h"

#include <string>
#include <vector>

class QCheckBox;
class QFrame;
class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;
class QVBoxLayout;
class TListBoxForm;

class TKor3DScanPanel : public QWidget {
  Q_OBJECT
public:
  explicit TKor3DScanPanel(TKor3DScanForm* form);
  ~TKor3DScanPanel() override;
  void FormShow();
  void FormClose();
  // The widgets show Kor3DScanControls again (after the RD6 import wrote
  // into them).
  void SyncControls();
  // The "original 3D" analysis: the continuous file with its found scan
  // starts in the image window.
  void ShowScanStarts(const std::string& dataFile);

  // The files the file choice "Kor3DScanOpenDialog" chose (full paths).
  std::vector<std::string> DialogFiles;

  QGroupBox *ScansAndTracesBox = nullptr, *ProcessingBox = nullptr, *ControlBox = nullptr;
  TImportRadioGroup *DataFormatRadioGroup = nullptr, *DataAcquisitionType = nullptr,
                    *DistanceDimensionGroupBox = nullptr, *StaticCorrectionGroup = nullptr,
                    *BackgroundGroup = nullptr, *MigrationRadioGroup = nullptr, *WorkingDirectory = nullptr;
  QSpinBox *TracesXScanEdit = nullptr, *NumberXScanEdit = nullptr, *TracesYScanEdit = nullptr,
           *NumberYScanEdit = nullptr;
  QLabel *TracesXScanLabel = nullptr, *NumberXScanLabel = nullptr, *TracesYScanLabel = nullptr,
         *NumberYScanLabel = nullptr, *LineIncrementLabel = nullptr, *VelocityLabel = nullptr,
         *FileNameExistLabel = nullptr;
  QLineEdit *LineIncrementEdit = nullptr, *MalaReadBaselineValue = nullptr, *VelocityEdit = nullptr,
            *FrequencyEdit = nullptr, *InputScalingEdit = nullptr, *FlipEverySecondScanEdit = nullptr,
            *CompressInTimeDirectionEdit = nullptr, *CompressInScanDirectionEdit = nullptr, *TimeCutEdit = nullptr,
            *BandpassbutterworthEdit1 = nullptr, *BandpassbutterworthEdit2 = nullptr, *SubAverageEdit1 = nullptr,
            *GainFunctionEdit1 = nullptr, *GainFunctionEdit2 = nullptr, *GainDampingEdit = nullptr,
            *GainFunctionEdit4 = nullptr, *FileNameEdit = nullptr;
  QCheckBox *DifferentLineIncrement = nullptr, *Do3DTraceInterpolation = nullptr, *AnalyseXCuts3DFile = nullptr,
            *AnalyseYCuts3DFile = nullptr, *FlipSortingXScans = nullptr, *FlipSortingYScans = nullptr,
            *MalaReadBaseline = nullptr, *IDSOldFormat = nullptr, *ProcessXYScansIndependently = nullptr,
            *AddXYScansByXOR = nullptr, *AddXYScansByEnvelope = nullptr, *FlipEverySecondScan = nullptr,
            *CompressInTimeDirection = nullptr, *CompressInScanDirection = nullptr, *SubtractDCShift = nullptr,
            *StaticCorrection = nullptr, *StaticCorrectionUseMean = nullptr, *Dewow = nullptr, *TimeCut = nullptr,
            *BackgroundRemoval = nullptr, *Bandpassbutterworth = nullptr, *SubAverage = nullptr,
            *Migration = nullptr, *Gain = nullptr;
  QPushButton *AnalyseXScans = nullptr, *AnalyseYScans = nullptr, *SpeedCorrectionDown = nullptr,
              *SpeedCorrectionUp = nullptr, *SpeedPickDown = nullptr, *SpeedPickUp = nullptr,
              *Start3DScan = nullptr, *Exit3DScan = nullptr, *BitBtn1 = nullptr, *AboutButton = nullptr,
              *Load3DFile = nullptr;
  // The panels of the processing box, stacked by their tops.
  QFrame *Panel1 = nullptr, *StaticCorrectionBox = nullptr, *DewowBox = nullptr, *TimeCutBox = nullptr,
         *BackgroundBox = nullptr, *bandpassgroupbox = nullptr, *SubAverageBox = nullptr, *MigrationGroup = nullptr,
         *GainBox = nullptr;
  // The import report, owned by the tool; null until the first report.
  TListBoxForm* ImportReport = nullptr;

protected:
  // The window's show and hide: the settings file is read and written.
  bool eventFilter(QObject* watched, QEvent* event) override;

private:
  void BuildScansAndTraces();
  void BuildProcessing();
  void BuildControlBox();
  void ConnectEvents();
  void PlaceProcessingPanels();
  bool Act(const std::function<void()>& action) { return bindings_.Act(action); }

  TKor3DScanForm* form_;
  TControlBinding bindings_;
  QVBoxLayout* panels_ = nullptr;
};

// The controls of a scan window.
TKor3DScanPanel* Kor3DScanPanelOf(TKor3DScanForm* form);
