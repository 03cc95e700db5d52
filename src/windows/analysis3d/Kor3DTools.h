// The 3D tool entries of the 3D window: the menu items "Interpolate current
// 3D-file", "flipXYSorting 3D-file" and "adjust 2 3D-files", the panel that
// adjusts two 3D files, and what the 3D reader asks of the window (the size
// dialog, the automatic adjustment). Installed on the window when it is
// made; the window owns it.
#pragma once
#include <QObject>

#include <string>
#include <vector>

class QAction;
class QCheckBox;
class QGroupBox;
class QLineEdit;
class QMenu;
class QPlainTextEdit;
class QPushButton;
class QSpinBox;
class QWidget;
class TUse3DInterpolationForm;

class TKor3DTools : public QObject {
  Q_OBJECT
public:
  // window: the 3D window; menu: its menu bar's "Analyse" menu.
  TKor3DTools(QWidget* window, QMenu* menu);
  ~TKor3DTools() override;

  void Interpolate3Dfile1Click();
  void flipXYSorting1Click();
  void adjust23Dfiles1Click();
  void AdjustCancelClick();
  void AdjustSelect3DFilesClick();
  void AdjustStartClick();

  // The panel's controls from the engine's panel state, and back.
  void ShowAdjustPanel();
  void TakeAdjustEdits();

  QAction* Interpolate3Dfile1 = nullptr;
  QAction* flipXYSorting1 = nullptr;
  QAction* adjust23Dfiles1 = nullptr;

  QGroupBox* Adjust3DFilesGroupBox = nullptr;
  QPushButton* AdjustSelect3DFiles = nullptr;
  QPlainTextEdit* AdjustPrimaryFileInfo = nullptr;
  QPlainTextEdit* AdjustSecondaryFileInfo = nullptr;
  QLineEdit* AdjustXStartEdit = nullptr;
  QLineEdit* AdjustXEndEdit = nullptr;
  QLineEdit* AdjustYStartEdit = nullptr;
  QLineEdit* AdjustYEndEdit = nullptr;
  QLineEdit* AdjustRasterIncrementEdit = nullptr;
  QSpinBox* AdjustProcessingSpinEdit = nullptr;
  QCheckBox* AdjustUpdateTraceheaderCoordinates = nullptr;
  QPlainTextEdit* AdjustStatusMemo = nullptr;
  QPushButton* AdjustStart = nullptr;
  QPushButton* AdjustCancel = nullptr;

  // The files the open dialog "single 3D-file choice" returned.
  std::vector<std::string> OpenDialogFiles;
  // The operations dialog while it is shown.
  TUse3DInterpolationForm* Use3DInterpolationForm = nullptr;

private:
  void RunOperationsDialog(const char* caption);
  void CreateAdjustPanel();
  QWidget* window_;
  bool syncing_ = false;
};

// The tools of a 3D window (made on the first call).
TKor3DTools* Install3DTools(QWidget* window, QMenu* menu);
TKor3DTools* Kor3DToolsOf(QWidget* window);
