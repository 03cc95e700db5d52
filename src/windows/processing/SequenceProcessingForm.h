// The sequence window: the processing flow as a check list with its edit
// buttons, the flow files, the processing label, the run options, the runs
// on the current line, on several lines and from batch files, the report
// list and the plots of a run's input and result. What the controls do is
// procdialogs/SequenceWindow.h; this form shows that state and forwards its
// controls. Created at start-up; closing only hides it.
#pragma once
#include "windows/shell/WindowRegistry.h"

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QListWidgetItem;
class QPushButton;
class QScrollArea;
class QSpinBox;

class TSequenceProcessing : public TShellForm {
  Q_OBJECT
public:
  explicit TSequenceProcessing(QWidget* parent = nullptr);
  ~TSequenceProcessing() override;

  // Shows the state of procdialogs/SequenceWindow.h again.
  void SyncFromState();
  void FormClose() override;

  QGroupBox* SequenceGroupBox = nullptr;
  QPushButton *AddFilter = nullptr, *LoadSequence = nullptr, *SaveSequence = nullptr,
              *ResetProcessing = nullptr;
  QCheckBox* SingleProcessing = nullptr;
  QPushButton *StartActualLine = nullptr, *StartSeveralLines = nullptr, *SequExit = nullptr;
  QSpinBox* ProcessingLabelSpinEdit = nullptr;
  QCheckBox* PlotProcData = nullptr;
  QLineEdit* FileFilterEdit = nullptr;
  QComboBox* Filepath = nullptr;
  QListWidget* SequenceListBox = nullptr;
  QPushButton *DeleteFilter = nullptr, *ReplaceFilter = nullptr;
  QListWidget* ProcLabelsMemo = nullptr;
  QGroupBox* BatchGroupBox = nullptr;
  QPushButton *StartBatchFile = nullptr, *GenerateBatchFile = nullptr;
  QCheckBox *EverySecondLine = nullptr, *SeveralProcessingFlows = nullptr;
  QListWidget* ListBox1 = nullptr;
  QPushButton* ExitListBox1 = nullptr;
  QScrollArea *ScrollBox1 = nullptr, *ScrollBox2 = nullptr;
  QLabel *Image1 = nullptr, *Image2 = nullptr;

protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void showEvent(QShowEvent* event) override;

private:
  void BuildControls();
  void ConnectControls();
  void ConnectHooks();
  void PlotProfile(int slot, const std::string& dataFile, bool& stop);
  int ItemAt(const QPoint& viewportPos) const;

  bool syncing_ = false;
};
