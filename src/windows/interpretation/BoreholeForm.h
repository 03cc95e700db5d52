// The borehole window `TBoreholeForm` ("borehole"): a small tool window
// beside the 2D window that draws the current trajectory, and after a
// migration its reflectors, on the horizontal scale of the 2D window's
// first box. Every show and every resize reads the files again.
#pragma once
#include "graphics/Canvas.h"
#include "windows/shell/WindowRegistry.h"

#include <functional>

class QLabel;

class TBoreholeForm : public TShellForm {
  Q_OBJECT
public:
  explicit TBoreholeForm(QWidget* parent = nullptr);

  // Size from the settings (never beyond the screen), then the drawing.
  void FormShow();
  void FormResize();
  // Keeps the size for the next window, tells the owner, and goes.
  void FormClose() override;
  void Draw();

  QLabel* Image1 = nullptr;
  // The picture as last drawn.
  TBitmap Picture;
  // Runs when the window closes (the 2D window unchecks "&Borehole").
  std::function<void()> OnClosed;

protected:
  void resizeEvent(QResizeEvent* event) override;
  void showEvent(QShowEvent* event) override;

private:
  bool closing_ = false;
};
