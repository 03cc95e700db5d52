// The "Image Effects" window of the 3D window: which effects the cut
// renderer applies to the shown cut while the window's Effects button is
// down (morphological, lighting and relief operations), with the position
// of the light picked on a small image. Each change is stored in
// ImageEffectsSettings at once and told to the 3D window, which replots.
#pragma once
#include "windows/shell/WindowRegistry.h"

#include <functional>

class QCheckBox;
class QGroupBox;
class QLabel;
class QPushButton;
class QSpinBox;

// The light-position picture: a click sets the light's offsets from the
// middle, as fractions of the picture's width and height; a cross marks it.
class TLightPositionImage : public QWidget {
  Q_OBJECT
public:
  explicit TLightPositionImage(QWidget* parent);
  std::function<void(float, float)> OnPick;

protected:
  void mousePressEvent(QMouseEvent* event) override;
  void paintEvent(QPaintEvent* event) override;
};

class TKor3dEffectsForm : public TShellForm {
  Q_OBJECT
public:
  explicit TKor3dEffectsForm(QWidget* parent = nullptr);

  // The controls from ImageEffectsSettings, and a control's change into it.
  void ShowSettings();
  void TakeControls();
  void SetToMiddleClick();

  // Called after every change (the 3D window replots the shown cut).
  std::function<void()> OnEffectsChanged;

  QGroupBox* MorphologicalGroupBox = nullptr;
  QCheckBox* Erosion = nullptr;
  QCheckBox* Dilation = nullptr;
  QCheckBox* Dilation_Erosion = nullptr;
  QCheckBox* Erosion_Dilation = nullptr;
  QCheckBox* Median = nullptr;
  QCheckBox* Blur = nullptr;
  QCheckBox* WallisFilter = nullptr;
  QSpinBox* ErosionDilationWindow = nullptr;
  QGroupBox* LightingGroupBox = nullptr;
  QCheckBox* Bumpmapping = nullptr;
  QSpinBox* BumpmappingStrength = nullptr;
  TLightPositionImage* LightPositionImage = nullptr;
  QPushButton* SetToMiddle = nullptr;
  QLabel* LightPositionLabel = nullptr;
  QGroupBox* ReliefGroupBox = nullptr;
  QCheckBox* Embossing = nullptr;

private:
  bool syncing_ = false;
};

// What the 3D window's Effects button does: down shows the window (made on
// first use as a child of window3D, onChange called after every change),
// up closes it. Returns the window (nullptr when none was made).
TKor3dEffectsForm* SetImageEffectsWindowShown(QWidget* window3D, bool down, std::function<void()> onChange = {});
// The window of that 3D window, nullptr before the first use.
TKor3dEffectsForm* ImageEffectsWindowOf(QWidget* window3D);
