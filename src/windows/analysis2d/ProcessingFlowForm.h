// The processing-flow viewer (analysis2d/ProcessingFlowViewer.h): the
// primary line's processing history with its save, export and reset
// buttons. The 2D window's "Processing&Flow" creates it, runs it modally
// as "ProcFlow1Form" and frees it.
#pragma once
#include "windows/shell/WindowRegistry.h"

class QCheckBox;
class QGroupBox;
class QListWidget;
class QPushButton;

class TProcFlow1Form : public TShellForm {
  Q_OBJECT
public:
  explicit TProcFlow1Form(QWidget* parent = nullptr);
  void SyncFromState();

  QListWidget* ListBox1 = nullptr;
  QGroupBox* ControlPanel = nullptr;
  QPushButton *SaveButton = nullptr, *ResetButton = nullptr, *ExportToAscii = nullptr, *CloseButton = nullptr;
  QCheckBox* ExportToAsciiSeveralFiles = nullptr;

  // The open viewer while it runs (tests answer its modal through it).
  static TProcFlow1Form* Current;

protected:
  void showEvent(QShowEvent* event) override;
};

// "Processing&Flow": the primary line's parameter file read, the viewer run.
void RunProcessingFlowViewer(QWidget* parent);
