// The compact geometry and processing panel `TKorvexw2DLiteGeometry_Processing`
// ("Korvex2DLite_Geometry_Processing"): the one-window set-up of a newly
// opened line in the compact 2D edition. Created ninth at start-up and kept
// for the whole run; the 2D window shows it modally (ShowCompactPanelModal)
// after it has set CompactPanel.NewLineLoaded.
//
// The panel's state lives in `CompactPanelControls` (procdialogs/
// CompactPanel.h): every widget here mirrors its control there, every user
// action goes to the handler there, and afterwards the widgets show the
// state again. This class adds the widgets, the window events, the file
// dialogs and the replot of the 2D window.
#pragma once
#include "windows/shell/ControlBinding.h"
#include "windows/shell/WindowRegistry.h"

#include <functional>

class QCheckBox;
class QComboBox;
class QFrame;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;
class QVBoxLayout;

class TKorvexw2DLiteGeometry_Processing : public TShellForm {
  Q_OBJECT
public:
  explicit TKorvexw2DLiteGeometry_Processing(QWidget* parent = nullptr);
  ~TKorvexw2DLiteGeometry_Processing() override;

  void FormCreate();
  void FormShow();
  void FormActivate();
  // "apply" (close false) and "apply/close" (close true).
  void CloseButtonClick(bool close);
  void ResetProcClick();
  void ResetGeomClick();
  void ProjectProcessingClick();
  void SaveProcClick();
  void ShowTraceHeaderTabellaClick();
  void WorkingDirectoryClick(int item);
  void Options1SpeedButtonClick();
  void SpinButton1UpClick();
  void SpinButton1DownClick();
  void SpeedPickDownClick();
  void SpeedPickUpClick();
  void StaticCorrectionGroupClick(int item);
  void ExtractDataPartClick();
  void ShowWarningMessageClick();
  // Shows the state of CompactPanelControls in the widgets.
  void SyncControls();

  // Groups.
  QGroupBox *Geometry = nullptr, *FileInformation = nullptr, *ControlPanel = nullptr,
            *FilterSpecification = nullptr;
  // "Geometry/Plotoptions".
  QLineEdit *StartEdit = nullptr, *EndEdit = nullptr, *TraceIncEdit = nullptr, *ShotPosEdit = nullptr,
            *LatOffsetEdit = nullptr, *StartTimeEdit = nullptr, *PlotscaleEdit = nullptr;
  QComboBox* TimeDimBox = nullptr;
  QPushButton *ResetGeom = nullptr, *ShowTraceHeaderTabella = nullptr, *Options1SpeedButton = nullptr;
  // The spin button: its two halves inside one widget.
  QWidget* SpinButton1 = nullptr;
  QPushButton *SpinButton1Up = nullptr, *SpinButton1Down = nullptr;
  // "file information".
  QLabel *FileName = nullptr, *TraceNumber = nullptr, *SampleNumber = nullptr;
  QLineEdit* NominalFrequencyEdit = nullptr;
  QCheckBox *GeometryFileCheck = nullptr, *ShowWarningMessage = nullptr;
  // The control panel.
  QPushButton *ApplyButton = nullptr, *CloseButton = nullptr, *ResetProc = nullptr, *SaveProc = nullptr;
  QCheckBox* ProjectProcessing = nullptr;
  QLabel* ProjectProcessingLabel = nullptr;
  TImportRadioGroup* WorkingDirectory = nullptr;
  // "filter specification": the step boxes, their edits and options.
  QCheckBox *XFlipProfile = nullptr, *SubtractDCShift = nullptr, *StackTraces = nullptr,
            *StaticCorrection = nullptr, *SubtractMean = nullptr, *TimeCut = nullptr, *Compress = nullptr,
            *GainFunction = nullptr, *Bandpassbutterworth = nullptr, *BackgroundRemoval = nullptr,
            *RunAverage = nullptr, *SubAverage = nullptr, *FKMigration = nullptr,
            *CorrectTopography = nullptr, *ExtractDataPart = nullptr, *StaticCorrectionUseMean = nullptr,
            *ExtractDataUpdateCoordinates = nullptr;
  QLineEdit *SubtractDCShiftEdit1 = nullptr, *StackTracesEdit1 = nullptr,
            *StaticCorrectionStartTimeEdit = nullptr, *StaticCorrectionEndTimeEdit = nullptr,
            *SubtractMeanEdit1 = nullptr, *TimeCutEdit = nullptr, *CompressEdit1 = nullptr,
            *CompressEdit2 = nullptr, *GainFunctionEdit1 = nullptr, *GainFunctionEdit2 = nullptr,
            *GainFunctionEdit3 = nullptr, *GainFunctionEdit4 = nullptr, *BandpassbutterworthEdit1 = nullptr,
            *BandpassbutterworthEdit2 = nullptr, *RunAverageEdit1 = nullptr, *SubAverageEdit1 = nullptr,
            *FKMigrationEdit1 = nullptr, *CorrectTopographyEdit1 = nullptr;
  QSpinBox *ExtractDataPartEdit1 = nullptr, *ExtractDataPartEdit2 = nullptr;
  TImportRadioGroup *StaticCorrectionGroup = nullptr, *StaticCorrectionPolarity = nullptr;
  QWidget* MaxPhasePanel = nullptr;
  QPushButton *SpeedPickDown = nullptr, *SpeedPickUp = nullptr;
  // The panels of the static correction and of the dewow: the first moves
  // below the second and back.
  QFrame *StaticCorrectionPanel = nullptr, *SubtractMeanPanel = nullptr;

protected:
  void showEvent(QShowEvent* event) override;
  void changeEvent(QEvent* event) override;

private:
  void BuildGeometryGroup();
  void BuildFileInformation();
  void BuildControlPanel();
  void BuildFilterSpecification();
  void BuildStaticCorrectionPanel();
  void ConnectEvents();
  void ConnectHooks();
  void DisconnectHooks();
  // Runs a user action, shows a conversion error of an edit, and shows the
  // state again; false when the action ended with the error.
  bool Act(const std::function<void()>& action) { return bindings_.Act(action); }
  void PlaceStaticCorrectionPanel();

  TControlBinding bindings_;
  QVBoxLayout* stepLayout_ = nullptr;
};

// The 2D window's entry: shows the panel modally through the dialog facade
// as the modal "Korvexw2DLiteGeometry_Processing" (tests answer it with
// Dialogs::QueueModal); answered with mrCancel when the panel does not exist.
void ShowCompactPanelModal();
