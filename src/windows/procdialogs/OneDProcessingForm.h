// The filter, migration and deconvolution dialog `TOneDProcessing`
// (instance `Windows.OneDProcessing`, "Korvexw - 1D filter processing"):
// the six step group boxes, the four parameter fields with their spin
// buttons, the shared radio group, the trace range, the option panes of the
// steps, the one-trace preview and the control panel. Created fifth at
// start-up; the 2D window's "&Processing" menu shows it in one of its six
// variants.
//
// The dialog's state lives in `FilterDialog.Controls` (procdialogs/
// FilterDialog.h): every widget here shows its value there and hands the
// user's action to the routine there; afterwards the widgets show the state
// again.
#pragma once
#include "windows/shell/WindowRegistry.h"

#include <array>
#include <map>
#include <string>
#include <vector>

class QAbstractButton;
class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QRadioButton;
class QSpinBox;
class QToolButton;
class QVBoxLayout;
class TPreviewImageLabel;

class TOneDProcessing : public TShellForm {
  Q_OBJECT
public:
  explicit TOneDProcessing(QWidget* parent = nullptr);
  ~TOneDProcessing() override;

  // Chooses the variant and refreshes fields and preview; a sender from the
  // 2D window's boxes hands over its clicked trace first.
  void FormActivate(TDataAnalysisSender sender = TDataAnalysisSender::None);
  // Shows the dialog's state on its widgets.
  void SyncFromState();
  // The step buttons by caption.
  QRadioButton* StepButton(const std::string& caption) const;

  std::array<QGroupBox*, 6> StepGroups{};
  QGroupBox* GroupBox1 = nullptr;
  std::array<QLabel*, 4> FilterLabels{};
  std::array<QLineEdit*, 4> FilterEdits{};
  std::array<QToolButton*, 4> SpinUp{};
  std::array<QToolButton*, 4> SpinDown{};
  QCheckBox* ApplyFilterParameterChange = nullptr;
  QGroupBox* RadioGroup1 = nullptr;
  QGroupBox* DistanceRangeGroupBox = nullptr;
  QSpinBox *DistanceRangeFirstTrace = nullptr, *DistanceRangeLastTrace = nullptr;
  QCheckBox* DistanceRangeComplete = nullptr;
  QGroupBox* ControlPanel = nullptr;
  QSpinBox* ProcessingLabelSpinEdit = nullptr;
  QListWidget* ProcLabelsMemo = nullptr;
  QPushButton *Start = nullptr, *Exit = nullptr, *BatchStart = nullptr, *LoadShapingWavelets = nullptr;
  QCheckBox *SequenceProcessingCheck = nullptr, *CloseAfterProcessing = nullptr;
  QGroupBox* TraceGroupBox = nullptr;
  std::array<TPreviewImageLabel*, 6> Images{};
  std::array<QLabel*, 6> ImageLabels{};
  QSpinBox* TraceNumberSpinEdit = nullptr;
  QListWidget* ShowCoordinates = nullptr;
  QSpinBox *UpDown1 = nullptr, *UpDown2 = nullptr, *UpDown4 = nullptr, *UpDown5 = nullptr;
  QToolButton* SaveReferenceTrace = nullptr;
  QLabel* KirchhoffMigrationAdaptMaxAngleTravelTime = nullptr;

protected:
  void showEvent(QShowEvent* event) override;
  void changeEvent(QEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

private:
  void FixControlPlaces(QWidget* parameterColumn);
  void BuildStepGroups(QVBoxLayout* column);
  void BuildParameterGroup(QVBoxLayout* column);
  void BuildOptionPanes(QVBoxLayout* column);
  void BuildControlPanel(QVBoxLayout* column);
  void BuildTraceGroup(QVBoxLayout* column);
  void ConnectHooks();
  void RebuildRadioGroup1();
  void ShowImage(int k);

  std::map<std::string, QRadioButton*> stepButtons_;
  std::map<std::string, QGroupBox*> panes_;
  // Option controls by name: radio groups (their buttons), check boxes,
  // spin edits.
  std::map<std::string, std::vector<QRadioButton*>> optionRadios_;
  std::map<std::string, QWidget*> optionWidgets_;
  std::vector<QRadioButton*> radioGroupButtons_;
  std::vector<std::string> radioGroupItems_;
  bool syncing_ = false;
};
