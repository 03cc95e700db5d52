// The travel-time window `TTravelTimeAnalysisForm` (instance
// `Windows.TravelTimeAnalysisForm`, made by the main window's button on
// first use and freed when closed): the first-arrival picks of a refraction
// line as time over receiver distance, with layer assignment, editing, the
// two-point velocity line, zoom and the combined forward and reverse curves.
// Its state, drawing and gestures are refraction/.
#pragma once
#include "graphics/Canvas.h"
#include "windows/graphics/ImageMouseView.h"
#include "windows/shell/WindowRegistry.h"

#include <QWidget>

#include <functional>
#include <string>
#include <vector>

class QAction;
class QButtonGroup;
class QCheckBox;
class QGroupBox;
class QLineEdit;
class QListWidget;
class QPushButton;
class QRadioButton;
class QScrollBar;
class QSpinBox;
class QToolButton;

class TTravelTimeAnalysisForm : public TLanguageMenuForm {
  Q_OBJECT
public:
  explicit TTravelTimeAnalysisForm(QWidget* parent = nullptr);
  ~TTravelTimeAnalysisForm() override;

  void FormShow();
  void FormClose() override;

  // File commands (dialogs "TravelTimeOpenDialog", "TravelTimeAddDialog",
  // "SecondTravelTimeDialog", "CombineOpenDialog" fill DialogFiles and
  // DialogFilterIndex).
  void loadtraveltimes1Click();
  void addtraveltimes1Click();
  void loadsecondtraveltimes1Click();
  void savetraveltimes1Click();
  void ResetButtonClick();
  void Undo1Click();

  void Assign1Click(bool fromMenu);
  void Change1Click(bool fromMenu);
  void combine1Click(bool fromMenu);
  void Velocityadaptation1Click(bool fromMenu);
  void ResetToolModes();
  void ResetPlotButtonClick();
  void ManualZoomButtonClick();
  void ReadCombineEdits();
  void ShowCombineEdits();
  void LayerNumberEditChange();

  void SaveCombineButtonClick();
  void LoadCombineButtonClick();

  // Draws the picture anew from the state.
  void Replot();
  // The read-out list shows the state's lines.
  void ShowReadouts();

  std::vector<std::string> DialogFiles;
  std::int32_t DialogFilterIndex = 1;

  // Menu items.
  QAction* loadtraveltimes1 = nullptr;
  QAction* addtraveltimes1 = nullptr;
  QAction* loadsecondtraveltimes1 = nullptr;
  QAction* savetraveltimes1 = nullptr;
  QAction* resettraveltimes1 = nullptr;
  QAction* exit1 = nullptr;
  QAction* Undo1 = nullptr;
  QAction* Assign1 = nullptr;
  QAction* Change1 = nullptr;
  QAction* Velocityadaptation1 = nullptr;
  QAction* combine1 = nullptr;
  QAction* showtraveltimepoints1 = nullptr;
  QAction* showtraveltimelines1 = nullptr;
  QAction* shotnumber1 = nullptr;
  QAction* secondtraveltimes1 = nullptr;
  QAction* Textfont1 = nullptr;
  QAction* Numberfont1 = nullptr;
  QAction* SymbolFont1 = nullptr;
  QAction* GlobalSettings1 = nullptr;
  QAction* ProjectDir1 = nullptr;
  QAction* AboutItem = nullptr;

  // Panel 2.
  QToolButton* LoadButton = nullptr;
  QToolButton* AddButton = nullptr;
  QToolButton* SaveButton = nullptr;
  QToolButton* ResetButton = nullptr;
  QLineEdit* FileNameEdit = nullptr;
  QToolButton* SpeedAssign = nullptr;
  QToolButton* SpeedChange = nullptr;
  QToolButton* SpeedCombine = nullptr;
  QToolButton* Line2PointsAdaptation = nullptr;
  QToolButton* ResetPlotButton = nullptr;
  QToolButton* ManualZoomButton = nullptr;
  QSpinBox* LayerNumberEdit = nullptr;
  QSpinBox* ViewShotNumberInBold = nullptr;
  QToolButton* ViewShotNumberReset = nullptr;
  QCheckBox* PickUseLayerShowColorsBox = nullptr;
  QCheckBox* RemoveCompleteShot = nullptr;
  QButtonGroup* SetRemoveGroup = nullptr;
  QRadioButton* SetRemoveSet = nullptr;
  QRadioButton* SetRemoveRemove = nullptr;
  QListWidget* ShowCoordinates = nullptr;

  // Assign panel.
  QGroupBox* AssignPanel = nullptr;
  QCheckBox* ForwardTimes = nullptr;
  QCheckBox* ReverseTimes = nullptr;
  QCheckBox* KeepLastShotBox = nullptr;
  QCheckBox* KeepAssignedPickBox = nullptr;
  QCheckBox* AutoInterpolation = nullptr;
  QPushButton* AssignInterpolate = nullptr;
  QPushButton* AssignAllTheRest = nullptr;
  QPushButton* AssignChangeLayerNumber = nullptr;
  QPushButton* AssignReset = nullptr;
  QCheckBox* AssignResetAll = nullptr;

  // Combine panels.
  QGroupBox* CombinePanel = nullptr;
  QGroupBox* CombinePanelLayer1 = nullptr;
  QLineEdit* ForwardShotNoEdit = nullptr;
  QLineEdit* ReverseShotNoEdit = nullptr;
  QPushButton* GenerateCombinePicks = nullptr;
  QCheckBox* MedianFitCheck = nullptr;
  QButtonGroup* AutoManualCombine = nullptr;
  QRadioButton* AutoCombineItem = nullptr;
  QRadioButton* ManualCombineItem = nullptr;
  QPushButton* GetAllCombinePicks = nullptr;
  QCheckBox* ShowOriginalData = nullptr;
  QPushButton* BalanceCombinePicks = nullptr;
  QPushButton* SaveCombineButton = nullptr;
  QPushButton* LoadCombineButton = nullptr;

  TImageMouseView* Image1View = nullptr;
  QScrollBar* HorScrollBar1 = nullptr;
  QScrollBar* VerScrollBar1 = nullptr;

  // The picture and the copy of the last complete drawing.
  TImage Image1;
  TBitmap Image1Work;

private:
  bool RunOpenDialog(const char* name, const std::string& filter, bool several, std::int32_t& filterIndex);
  void SyncOptions();
  void ApplyScrollBars();
};
