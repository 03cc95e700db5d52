// The window "auto pick": the object type and the parameters of the
// automatic picking, their parameter files (*.api), and the starts on the
// displayed line or on several profiles. Not modal; the 2D window makes it
// when its "auto pick" box is checked and lets the user drag the search
// window on box 1 meanwhile.
#pragma once
#include "windows/shell/WindowRegistry.h"

#include <functional>
#include <string>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QWidget;

class TAutoPickForm : public TShellForm {
  Q_OBJECT
public:
  explicit TAutoPickForm(QWidget* parent = nullptr);

  // The record into the controls; inputOption 1 (after a drag of the
  // search window) only the window's times, distances and slope.
  void AutoPickEnableOrDisableOptions(int inputOption);
  // The controls into `AutoPickParameters`.
  // Reads every edit; a text that is no number keeps its field, is reported
  // and makes the read false.
  bool ReadAutoPickControls();
  void FormClose() override;
  // sender: the fixed-array viewer shows the dialog for itself.
  void FormShow(bool servesFixedArray = false);

  bool AutoPickServesFixedArray = false;
  // The nominal frequency of the primary line (0 unknown); "start" on the
  // 2D window's line; the dialog was closed.
  std::function<float()> NominalFrequency;
  std::function<void()> StartOnLine;
  std::function<void()> Closed;
  // The file the save and open dialogs ("SaveDialog1", "OpenDialog1") chose.
  std::string DialogFileName;

  QWidget* AutoPickPanel1 = nullptr;
  QWidget* AutoPickPanel2 = nullptr;
  QWidget* ControlPanel = nullptr;
  QComboBox* AutoPickTypeBox = nullptr;
  QLineEdit* FirstTimeEdit = nullptr;
  QLineEdit* EndTimeEdit = nullptr;
  QLabel* FirstDistanceLabel = nullptr;
  QLineEdit* FirstDistanceEdit = nullptr;
  QLabel* EndDistanceLabel = nullptr;
  QLineEdit* EndDistanceEdit = nullptr;
  QLineEdit* SlopeEdit = nullptr;
  QWidget* PolarityRadioGroup = nullptr;
  QRadioButton* PositivePolarity = nullptr;
  QRadioButton* NegativePolarity = nullptr;
  QComboBox* CorrectBox = nullptr;
  QCheckBox* TotalDistanceCheckBox = nullptr;
  QCheckBox* InterpolationCheckBox = nullptr;
  QLabel* AmpScaleLabel = nullptr;
  QLineEdit* AmpScaleEdit = nullptr;
  QLabel* AmpDiffScaleLabel = nullptr;
  QLineEdit* AmpDiffScaleEdit = nullptr;
  QLabel* XSizeLabel = nullptr;
  QLineEdit* XSizeEdit = nullptr;
  QLabel* YsizeLabel = nullptr;
  QLineEdit* YsizeEdit = nullptr;
  QLabel* XRestrictionLabel = nullptr;
  QLineEdit* XRestrictionEdit = nullptr;
  QCheckBox* ControlPreviousPick = nullptr;
  QCheckBox* ControlPhase = nullptr;
  QCheckBox* CheckForUpDownTendency = nullptr;
  QCheckBox* UseOveralMaxValue = nullptr;
  QPushButton* DefaultValues = nullptr;
  QPushButton* StartButton = nullptr;
  QPushButton* StartSeveralLinesButton = nullptr;
  QPushButton* SaveButton = nullptr;
  QPushButton* loadbutton = nullptr;
  QPushButton* Closebutton = nullptr;

private:
  void BuildFirstPanel();
  void BuildSecondPanel();
  void BuildControlPanel();
  void Connect();
  void ShowValues(bool all);
  void LayoutForType();
  void DefaultValuesClick();
  void TypeChange();
  void ControlPhaseClick();
  void TotalDistanceClick();
  void SaveClick();
  void LoadClick();
  bool RunFileDialog(const char* name, bool save);
  float OnePeriod() const;
};
