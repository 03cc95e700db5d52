// The point table `TModelTableForm` ("input of model parameters"), owned
// by the modelling window: the points of the actual layer, the parameter
// grid, the random-medium and transition-zone settings, the geometric
// objects and the ASCII import and export of one layer. Its state is
// modelling/ModelTable; the widgets mirror it.
#pragma once
#include "windows/shell/WindowRegistry.h"

#include <string>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableWidget;
struct TGridCells;

class TModelTableForm : public TShellForm {
  Q_OBJECT
public:
  explicit TModelTableForm(QWidget* parent = nullptr);

  void FormShow();
  void FormActivate();

  // The table and the layer controls from the actual layer.
  void ActualizeStringGrid1(bool resetTakeOver);
  void ActualizeStringGrid2();
  // The widgets into the state, and the table back into its layer.
  void ReadControls();
  bool GetParametersFromStringGrid1(bool showModel);
  // The state into the widgets.
  void ShowControls();

  // What the dialogs "ModelTableOpenDialog" and "ModelTableSaveDialog" chose.
  std::string DialogFile;
  int DialogFilterIndex = 1;

  QTableWidget* StringGrid1 = nullptr;
  QTableWidget* StringGrid2 = nullptr;
  QGroupBox* ControlBox = nullptr;
  QPushButton* TakeOverButton = nullptr;
  QPushButton* UpdateButton = nullptr;
  QPushButton* LoadFromAscii = nullptr;
  QPushButton* StoreToAscii = nullptr;
  QCheckBox* EditGradients = nullptr;
  QCheckBox* TakeOverAll = nullptr;
  QCheckBox* RandomLayer = nullptr;
  QCheckBox* TransitionZoneBoolean = nullptr;
  QLineEdit* LengthEdit = nullptr;
  QLineEdit* WidthEdit = nullptr;
  QLineEdit* SlopeEdit = nullptr;
  QLineEdit* CenterXEdit = nullptr;
  QLineEdit* CenterZEdit = nullptr;
  QLabel* LengthLabel = nullptr;
  QLabel* SlopeLabel = nullptr;
  QPushButton* PlaceObject = nullptr;
  QLineEdit* TransitionZoneEdit = nullptr;
  QGroupBox* RandomGroupBox = nullptr;
  QComboBox* RandomType = nullptr;
  QComboBox* RandomSpatial = nullptr;
  QComboBox* RandomVelocity = nullptr;
  QLineEdit* RandomCorrX = nullptr;
  QLineEdit* RandomCorrZ = nullptr;
  QLineEdit* RandomCorrY = nullptr;
  QLabel* RandomCorrYLabel = nullptr;
  QLineEdit* RandomPar1 = nullptr;
  QLineEdit* RandomPar2 = nullptr;
  QLineEdit* RandomPar3 = nullptr;
  QLineEdit* RandomDensity = nullptr;
  QLineEdit* RandomAverage = nullptr;
  QCheckBox* RandomStart = nullptr;

private:
  void ShowGrid(QTableWidget* table, const TGridCells& grid);
  void ReadGrid(const QTableWidget* table, TGridCells& grid);
  bool RunFileDialog(const char* name, bool save, const char* caption, const std::string& filter);
  void RandomControlChange();
  bool syncing_ = false;
};
