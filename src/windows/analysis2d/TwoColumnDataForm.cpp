/*
 * Carries the display settings of the two-column curve between the shared TwoColumnData and a
 * dialog. FormShow reads the file's value range and fills the controls, and FormClose stores them
 * back, parsing the two limits from text. The strip's size lives outside the form and is reached
 * through three callbacks, which may be unset and are tested before each call. The methods for the
 * two check boxes only enable or disable dependent controls; code that sets the boxes must call
 * them itself, since clicked is emitted for user clicks only.
 */
#include "windows/analysis2d/TwoColumnDataForm.h"

#include "analysis2d/TwoColumnData.h"
#include "base/NumberText.h"
#include "platform/QtValues.h"
#include "platform/Dialogs.h"
#include "platform/widgets/FormHelpers.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>

#include <cstdio>

namespace {

// The range has to come before the value: a QSpinBox clamps to its current range, which is 0 to 99
// by default.
QSpinBox* SpinEdit(QWidget* parent, const char* name, int lo, int hi, int value) {
  auto* edit = new QSpinBox(parent);
  edit->setObjectName(name);
  edit->setRange(lo, hi);
  edit->setValue(value);
  return edit;
}

// Returns the control in its own type, so that creating, naming and assigning it fit into one
// expression.
template <class T> T* Named(T* control, const char* name) {
  control->setObjectName(name);
  return control;
}

// General number format with 7 significant digits.
std::string General7(float value) {
  // 32 characters are ample, as the longest results have 13: 12345678 becomes 1.234568E+07, and a
  // minus sign adds one.
  char text[32];
  std::snprintf(text, sizeof text, "%.7G", static_cast<double>(value));
  return text;
}

} // namespace

TAdditional2ColumDataForm::TAdditional2ColumDataForm(QWidget* parent)
    : TShellForm("Additional2ColumDataForm", "additional 2ColumnData", parent) {
  auto* grid = new QGridLayout(this);
  Add2ColumOverlayBool = Named(new QCheckBox("overlay primary section", this), "Add2ColumOverlayBool");
  Add2ColumFlipYAxisCheck = Named(new QCheckBox("flip y-axis", this), "Add2ColumFlipYAxisCheck");
  MultiColumnBox = Named(new QCheckBox("multi columns", this), "MultiColumnBox");
  MultiColumnBox->setToolTip("if activated you select where the 2. column data have been stored");
  FirstColumnLabel = Named(new QLabel("1. column", this), "FirstColumnLabel");
  FirstColumn = SpinEdit(this, "FirstColumn", 1, 100, 1);
  MultiColumnText = Named(new QLabel("2. column", this), "MultiColumnText");
  // The lower limit of 2 keeps column 1 from being chosen as the second column.
  SecondColumn = SpinEdit(this, "SecondColumn", 2, 100, 2);
  Add2ColumVerticalSizeLabel =
      Named(new QLabel("vertical size (pixels): ", this), "Add2ColumVerticalSizeLabel");
  Add2ColumVerticalSizeSpinEdit = SpinEdit(this, "Add2ColumVerticalSizeSpinEdit", 0, 1000, 0);
  Add2ColumManualScaling = Named(new QCheckBox("manual scaling", this), "Add2ColumManualScaling");
  Add2ColumMinValueLabel = Named(new QLabel("min. value", this), "Add2ColumMinValueLabel");
  Add2ColumMinValueEdit = Named(new QLineEdit(this), "Add2ColumMinValueEdit");
  Add2ColumMaxValueLabel = Named(new QLabel("max. value", this), "Add2ColumMaxValueLabel");
  Add2ColumMaxValueEdit = Named(new QLineEdit(this), "Add2ColumMaxValueEdit");
  Add2ColumDataShowe = Named(new QPushButton("show", this), "Add2ColumDataShowe");

  grid->addWidget(Add2ColumOverlayBool, 0, 0, 1, 2);
  grid->addWidget(Add2ColumFlipYAxisCheck, 1, 0, 1, 2);
  grid->addWidget(MultiColumnBox, 2, 0, 1, 2);
  grid->addWidget(FirstColumnLabel, 3, 0);
  grid->addWidget(FirstColumn, 3, 1);
  grid->addWidget(MultiColumnText, 4, 0);
  grid->addWidget(SecondColumn, 4, 1);
  grid->addWidget(Add2ColumVerticalSizeLabel, 5, 0);
  grid->addWidget(Add2ColumVerticalSizeSpinEdit, 5, 1);
  grid->addWidget(Add2ColumManualScaling, 6, 0, 1, 2);
  grid->addWidget(Add2ColumMinValueLabel, 7, 0);
  grid->addWidget(Add2ColumMinValueEdit, 7, 1);
  grid->addWidget(Add2ColumMaxValueLabel, 8, 0);
  grid->addWidget(Add2ColumMaxValueEdit, 8, 1);
  grid->addWidget(Add2ColumDataShowe, 9, 0, 1, 2);

  connect(Add2ColumManualScaling, &QCheckBox::clicked, this, [this] { Add2ColumManualScalingClick(); });
  connect(MultiColumnBox, &QCheckBox::clicked, this, [this] { MultiColumnBoxClick(); });
  // valueChanged also fires when code sets a new value, so the setValue in FormShow can pass the
  // height it has just fetched back to SetStripHeight.
  connect(Add2ColumVerticalSizeSpinEdit, &QSpinBox::valueChanged, this, [this](int value) {
    if (SetStripHeight) SetStripHeight(value);
  });
  connect(Add2ColumDataShowe, &QPushButton::clicked, this, [this] { Add2ColumDataShoweClick(); });
  // Both boxes start unchecked, so these calls disable the column and limit controls from the
  // beginning.
  MultiColumnBoxClick();
  Add2ColumManualScalingClick();
}

void TAdditional2ColumDataForm::FormShow() {
  auto& t = TwoColumnData;
  bool failed = false;
  // The file is read with the column choice that the controls still hold from the last use, and
  // before the limits are put into the edit fields below.
  ReadTwoColumnDataFile(t.TwoColumnMinValue, t.TwoColumnMaxValue, failed, MultiColumnBox->isChecked(),
                        SecondColumn->value());
  platform::SetEditText(Add2ColumMinValueEdit, General7(t.TwoColumnMinValue));
  platform::SetEditText(Add2ColumMaxValueEdit, General7(t.TwoColumnMaxValue));
  Add2ColumVerticalSizeSpinEdit->setValue(StripHeight ? StripHeight() : 0);
  Add2ColumOverlayBool->setChecked(t.TwoColumnOverlay);
  Add2ColumManualScaling->setChecked(t.TwoColumnManualScaling);
  Add2ColumFlipYAxisCheck->setChecked(t.TwoColumnFlipYAxis);
  // setChecked does not emit clicked, so the enabled states have to be brought in line by hand.
  Add2ColumManualScalingClick();
  MultiColumnBoxClick();
}

// The three check boxes are stored first and are therefore kept even when one of the limits cannot
// be read.
void TAdditional2ColumDataForm::FormClose() {
  auto& t = TwoColumnData;
  t.TwoColumnOverlay = Add2ColumOverlayBool->isChecked();
  t.TwoColumnManualScaling = Add2ColumManualScaling->isChecked();
  t.TwoColumnFlipYAxis = Add2ColumFlipYAxisCheck->isChecked();
  // A text that is no number keeps its old value and says so; what was read
  // before it is already stored.
  try {
    // The order counts on a bad text: "0.5" and "abc" store the new minimum and keep the old
    // maximum, while a bad minimum means the maximum is not read at all.
    TextToSingle(platform::EditText(Add2ColumMinValueEdit), t.TwoColumnMinValue);
    TextToSingle(platform::EditText(Add2ColumMaxValueEdit), t.TwoColumnMaxValue);
  } catch (const EConvertError& e) {
    platform::ShowErrorOk(e.what());
  }
}

// Gives the strip its height, sizes its image to match and ends the dialog with mrOk. Without a
// width callback the image gets width 0.
void TAdditional2ColumDataForm::Add2ColumDataShoweClick() {
  const int height = Add2ColumVerticalSizeSpinEdit->value();
  if (SetStripHeight) SetStripHeight(height);
  TwoColumnStripImage().SetBounds(Image1Width ? Image1Width() : 0, height);
  done(platform::mrOk);
}

void TAdditional2ColumDataForm::Add2ColumManualScalingClick() {
  const bool on = Add2ColumManualScaling->isChecked();
  // The casts give the braced list a single element type; with mixed pointer types it could not be
  // deduced.
  for (QWidget* w :
       {static_cast<QWidget*>(Add2ColumMinValueLabel), static_cast<QWidget*>(Add2ColumMinValueEdit),
        static_cast<QWidget*>(Add2ColumMaxValueLabel), static_cast<QWidget*>(Add2ColumMaxValueEdit)})
    w->setEnabled(on);
}

// Only the enabled state changes. The column numbers stay in the spin boxes, and FormShow passes
// the box's state along with the second column to the file reader.
void TAdditional2ColumDataForm::MultiColumnBoxClick() {
  const bool on = MultiColumnBox->isChecked();
  for (QWidget* w : {static_cast<QWidget*>(FirstColumnLabel), static_cast<QWidget*>(MultiColumnText),
                     static_cast<QWidget*>(FirstColumn), static_cast<QWidget*>(SecondColumn)})
    w->setEnabled(on);
}
