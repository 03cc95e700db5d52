// The layer-show dialog `TLayerShowForm` (instance `Windows.LayerShowForm`,
// caption "layer show"): behind "create" of the 2D window's layer-show
// panel it names the layer show, takes the positions, the velocity choice
// and the pick files, builds the layer show and has the window draw it.
#pragma once
#include "interpretation/LayerShowReportSettings.h"
#include "windows/shell/WindowRegistry.h"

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
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class QSpinBox;
class QToolButton;
struct TLayerShowReportOptions;
struct TLayerVelocityControls;

class TLayerShowForm : public TShellForm {
  Q_OBJECT
public:
  explicit TLayerShowForm(QWidget* parent = nullptr);

  // Lays the dialog out for the task whose button is down and fills the
  // positions from the primary profile.
  void FormActivate();
  // Runs the dialog modally through the dialog facade ("LayerShowForm").
  void ShowModal();

  void StartButtonClick();
  void PickFileChoiceClick();
  void VelocityFileChoiceClick();
  void AutomaticNameClick();
  void FileNameEditChange();
  void InterpolateLayerClick();
  // Positions typed in: each edit neither empty nor "-" is taken.
  void ReadDistanceParameters();
  void ShowDistanceParameters();

  QGroupBox* ControlPanel = nullptr;
  QLineEdit* FileNameEdit = nullptr;
  QLabel* FileNameExistLabel = nullptr;
  QCheckBox* AutomaticName = nullptr;
  QPushButton* StartButton = nullptr;
  QPushButton* CloseButton = nullptr;
  QGroupBox* DistanceGroupBox = nullptr;
  QLineEdit* StartPosEdit = nullptr;
  QLineEdit* EndPosEdit = nullptr;
  QLineEdit* IncrementEdit = nullptr;
  QGroupBox* CreateGroupBox1 = nullptr;
  QButtonGroup* VelocityChoice = nullptr;
  std::vector<QRadioButton*> VelocityChoiceItems;
  QCheckBox* InterpolateLayer = nullptr;
  QCheckBox* InterpolateLayerBetweenComments = nullptr;
  QPushButton* PickFileChoice = nullptr;
  QListWidget* PickFilesListBox = nullptr;
  QPushButton* VelocityFileChoice = nullptr;
  QLabel* VelocityFileLabel = nullptr;
  // The velocity task: per layer number its determination and velocity,
  // the velocity type, the reference amplitude and the pick files.
  QGroupBox* LayerVelocityGroupBox = nullptr;
  QSpinBox* LayerShowColorEdit = nullptr;
  QButtonGroup* LayerVelocity = nullptr;
  std::vector<QRadioButton*> LayerVelocityItems;
  QLineEdit* LayerVelocityEdit = nullptr;
  QButtonGroup* VelocityType = nullptr;
  std::vector<QRadioButton*> VelocityTypeItems;
  QLineEdit* ReferenceAmplitudeEdit = nullptr;
  // The reference amplitude typed in ("manual") or the mean amplitude of a
  // reference pick file ("reference picks").
  QButtonGroup* ReferenceChoice = nullptr;
  std::vector<QRadioButton*> ReferenceChoiceItems;
  QPushButton* ReferenceFileChoice = nullptr;
  QLabel* ReferenceFileLabel = nullptr;
  // "set all layer velocities" (the typed velocity for every layer number)
  // and "apply on all layers" (the determination for every layer number).
  QPushButton* LayerVelocitySetAll = nullptr;
  QPushButton* LayerVelocityTakeOverAll = nullptr;
  QCheckBox* UseConstructionChanges = nullptr;
  void ReferenceFileChoiceClick();
  QGroupBox* VelGroupBox2 = nullptr;
  QCheckBox* PickCorrectDip = nullptr;
  QSpinBox* PickCorrectDipCalculateSize = nullptr;
  QCheckBox* PickCorrectDipUseMaxVelocity = nullptr;
  QPushButton* PickfileChoice1 = nullptr;
  QListWidget* PickFilesListBox1 = nullptr;
  void LayerShowColorEditChange();
  void LayerVelocityClick();
  // "correction for amplitude calibration", with the report and the
  // velocity task.
  QGroupBox* CorrectGroupBox = nullptr;
  QCheckBox* CorrectGainCurve = nullptr;
  QCheckBox* CorrectTransmissionLoss = nullptr;
  QCheckBox* CorrectSpreading = nullptr;

  // The report task: layers, cells and separator of the report, and the
  // list that shows the report written.
  QGroupBox* ReportGroupBox = nullptr;
  QLineEdit* ReportLayerEdit = nullptr;
  QLineEdit* ReportCodeEdit = nullptr;
  QLineEdit* AverageEdit = nullptr;
  QSpinBox* ReportDigitsEdit = nullptr;
  QSpinBox* ReportDecimalsEdit = nullptr;
  QButtonGroup* SeparatorGroupBox = nullptr;
  std::vector<QRadioButton*> SeparatorItems;
  QCheckBox* ReportThickness = nullptr;
  QCheckBox* ReportVelocity = nullptr;
  QCheckBox* ReportAmplitudes = nullptr;
  QComboBox* AmplitudeOutput = nullptr;
  // "unnorm.", the last of "low", "mean", "high", "unnorm.".
  static constexpr int kUnnormalisedAmplitudes = 3;
  QCheckBox* CheckForAmplitudes = nullptr;
  QCheckBox* ReportTravelTimes = nullptr;
  QCheckBox* DepthThicknessInMM = nullptr;
  QCheckBox* ReverseChainage = nullptr;
  QCheckBox* SummaryConstructionData = nullptr;
  QCheckBox* XYZCoordinates = nullptr;
  QCheckBox* ReportCoreData = nullptr;
  QCheckBox* ReportMarkerComments = nullptr;
  QCheckBox* ReportConstructionData = nullptr;
  QCheckBox* SummaryConstructionRezero = nullptr;
  QCheckBox* SummaryConstructionCheckForSingleValues = nullptr;
  // "statistic summary", "comments" with its memo (kept in the project's
  // "ReportComment.Txt"), "calculate thicknesses from average depths" (with
  // the summary only), "layer codes" and the hidden "quality control".
  QCheckBox* ReportStatisticSummary = nullptr;
  QCheckBox* ReportComments = nullptr;
  QPlainTextEdit* ReportComment = nullptr;
  QCheckBox* SummaryConstructionCalculateThicknesses = nullptr;
  QCheckBox* ReportLayerCodes = nullptr;
  QCheckBox* QualityControl = nullptr;
  void ReportCommentsClick();
  void LoadReportComment();
  void SaveReportComment();
  // The report over many layer shows, or over many lines with the layer
  // show of each line's name.
  // "summary over": "aver", "med", "mode" of each stretch.
  QButtonGroup* SummaryAverageBox = nullptr;
  std::vector<QRadioButton*> SummaryAverageItems;
  void SummaryConstructionDataClick();
  QPushButton* BatchStart = nullptr;
  QCheckBox* BatchStartSeveralLines = nullptr;
  void BatchStartClick();
  QListWidget* ListBox1 = nullptr;
  QPushButton* ExitListBox1 = nullptr;
  // The report options saved to / read from the program's report settings
  // file; each button comes back up when done.
  QToolButton* SaveLayerShowReportSettings = nullptr;
  QToolButton* GetLayerShowReportSettings = nullptr;
  void SaveLayerShowReportSettingsClick();
  void GetLayerShowReportSettingsClick();

private:
  void BuildReportSettingsButtons(QGridLayout* grid);
  void BuildReportExtraBoxes(QGridLayout* grid);
  // The report boxes as the layout and the summary have them.
  void ActivateReportExtraBoxes();
  // The report options the layout offers (fewer in the compact layout).
  void ActivateCompactReportLayout();
  std::string OutputNameOfCreate() const;
  std::string OutputNameOfVelocity() const;
  void BuildVelocityGroups();
  void BuildCorrectGroup();
  void TakeCorrections(TLayerShowReportOptions& o) const;
  void TakeCorrections(TLayerVelocityControls& c) const;
  void ChoosePickFiles(QListWidget* list);
  void StartVelocity();
  void BuildReportGroup();
  void StartReport();
  // The report options of the controls; false (with the message) when a
  // number cannot be read.
  bool CollectReportOptions(TLayerShowReportOptions& o);
  // Checked and offered by the layout.
  bool Offered(const QCheckBox* box) const;
  // The report of o written and the dialog's edits and list updated.
  void RunReport(TLayerShowReportOptions& o);
  std::string OutputNameOfReport() const;
  float layerShowAverage_ = 0;
  int summaryAverage_ = 0;
  bool distanceEditsReady_ = true;
};
