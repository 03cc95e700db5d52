// The trace window "act trace": the trace under the 2D window's cursor as
// a wiggle, its spectra, a second line or the channel files, with its
// read-out under the mouse; it can fit its height to the 2D window's first
// box and dock beside the boxes. Its drawing is analysis2d/TraceWindow.
#pragma once
#include "graphics/Canvas.h"
#include "windows/shell/WindowRegistry.h"

#include <QWidget>

#include <array>
#include <functional>
#include <string>

class QButtonGroup;
class QCheckBox;
class QLabel;
class QListWidget;
class QPushButton;
class QRadioButton;
class QSpinBox;
class QToolButton;

// The drawing of the window: a bitmap of the widget's size, shown as it is.
class TWiggleImage : public QWidget {
  Q_OBJECT
public:
  explicit TWiggleImage(QWidget* parent = nullptr);
  TBitmap Bitmap;
  std::function<void(int x, int y)> OnMouseMove;

protected:
  void paintEvent(QPaintEvent*) override;
  void resizeEvent(QResizeEvent*) override;
  void mouseMoveEvent(QMouseEvent* e) override;
};

class TWiggleWindowForm : public TShellForm {
  Q_OBJECT
public:
  explicit TWiggleWindowForm(QWidget* parent = nullptr);

  // The cursor of the 2D window moved (range of the box, cursor time, window
  // number); draws the current choice.
  void ActualizeImage(float yStart, float yEnd, float cursorTime, int actWindow);
  void DoAutoSize();
  // showForFixedArray: shown by the fixed-array viewer.
  void FormShow(bool shownForFixedArray = false);
  void FormClose() override;
  // The two read-out lines.
  void SetReadout(const std::string& line1, const std::string& line2);
  // True while "dock" put the window over the 2D window (its colour aqua).
  bool DockedOver() const { return dockedOver_; }

  QWidget* Panel1 = nullptr;
  QButtonGroup* RadioGroup1 = nullptr;
  std::array<QRadioButton*, 5> Choices{};
  QPushButton* OpenSecondLine = nullptr;
  QCheckBox* TraceNormalize = nullptr;
  QCheckBox* AutoSize = nullptr;
  QCheckBox* AutoDock = nullptr;
  QCheckBox* ViewSecTrace = nullptr;
  QToolButton* SpinButton1Up = nullptr;
  QToolButton* SpinButton1Down = nullptr;
  QSpinBox* SpectrumScaleEdit = nullptr;
  QLabel* SpectrumScaleEditLabel = nullptr;
  QListWidget* ListBox1 = nullptr;
  TWiggleImage* Image1 = nullptr;

protected:
  void showEvent(QShowEvent* e) override;
  void changeEvent(QEvent* e) override;

private:
  void BuildControls();
  void RadioGroup1Click(int choice);
  void OpenSecondLineClick();
  void TraceNormalizeClick();
  void SpinClick(double factor);
  void AutoDockClick();
  void Image1MouseMove(int x, int y);
  void SetDockedOver(bool over);
  void SyncChoicesToState();

  bool dockedOver_ = false;
  bool inShow_ = false;
};
