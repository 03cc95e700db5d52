// The regression window `TLinearRegressionForm` ("velocity determination
// using linear regression"): the points of two travel-time series with the
// fitted line of every segment and its velocity; dragging a boundary
// between segments fits the lines again at once, "take over" writes the
// segment velocities into the actual layer. Made by its caller for one
// modal run and freed after it (RunLinearRegressionWindow); the engine is
// LinearRegressionSegments.
#pragma once
#include "graphics/Canvas.h"
#include "windows/shell/WindowRegistry.h"

class QListWidget;
class QPushButton;
class TImageMouseView;

class TLinearRegressionForm : public TShellForm {
  Q_OBJECT
public:
  explicit TLinearRegressionForm(QWidget* parent = nullptr);

  void FormResize();
  void Image1MouseDown(int x, int y);
  void Image1MouseMove(int x, int y);
  void Image1MouseUp(int x, int y);
  void TakeOverButtonClick();
  void CloseButtonClick();

  TImage Image1;
  TImageMouseView* Image1View = nullptr;
  QListWidget* ShowCoordinates1 = nullptr;
  QPushButton* TakeOverButton = nullptr;
  QPushButton* CloseButton = nullptr;

private:
  float VelocityScale() const;
  std::string TimeUnit() const;
};

// The window made, run modally (dialog name "LinearRegressionForm") and
// freed; the points and segments are LinearRegression and the edit-value
// table as the caller filled them. Returns the modal result.
int RunLinearRegressionWindow(QWidget* parent);
// The window while it runs, else null.
TLinearRegressionForm* LinearRegressionForm();
