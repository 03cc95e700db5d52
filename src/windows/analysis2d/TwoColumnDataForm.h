// The window "additional 2ColumnData": how the two-column curve of the 2D
// window is shown (over the primary section or in its strip, the strip's
// height, manual value range, direction of the value axis) and which
// columns of the file hold distance and value. The drawing reads the column
// controls, so the window is kept once made.
#pragma once
#include "windows/shell/WindowRegistry.h"

#include <functional>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;

class TAdditional2ColumDataForm : public TShellForm {
  Q_OBJECT
public:
  explicit TAdditional2ColumDataForm(QWidget* parent = nullptr);

  // Takes the file's value range and the settings onto the controls.
  void FormShow();
  // Stores the controls back into the settings.
  void FormClose() override;
  void Add2ColumDataShoweClick();
  void Add2ColumManualScalingClick();
  void MultiColumnBoxClick();

  // The strip's height and the width it takes from box 1.
  std::function<int()> StripHeight;
  std::function<void(int)> SetStripHeight;
  std::function<int()> Image1Width;

  QCheckBox* Add2ColumOverlayBool = nullptr;
  QCheckBox* Add2ColumFlipYAxisCheck = nullptr;
  QCheckBox* MultiColumnBox = nullptr;
  QLabel* FirstColumnLabel = nullptr;
  QSpinBox* FirstColumn = nullptr;
  QLabel* MultiColumnText = nullptr;
  QSpinBox* SecondColumn = nullptr;
  QLabel* Add2ColumVerticalSizeLabel = nullptr;
  QSpinBox* Add2ColumVerticalSizeSpinEdit = nullptr;
  QCheckBox* Add2ColumManualScaling = nullptr;
  QLabel* Add2ColumMinValueLabel = nullptr;
  QLineEdit* Add2ColumMinValueEdit = nullptr;
  QLabel* Add2ColumMaxValueLabel = nullptr;
  QLineEdit* Add2ColumMaxValueEdit = nullptr;
  QPushButton* Add2ColumDataShowe = nullptr;
};
