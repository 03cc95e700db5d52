/*
 * Keeps the controls for the cut's image effects and the position of its light in step with
 * ImageEffectsSettings, the one state they share. A change of a box or number runs through
 * TakeControls into the settings and then to OnEffectsChanged; ShowSettings goes the other way and
 * mutes TakeControls while it fills the controls. A click on the light picture arrives through
 * OnPick, which stores the offsets, refreshes the display and reports the change.
 * SetImageEffectsWindowShown looks for an existing window among the 3D window's direct children
 * before it makes one, and fills it from the settings each time it is shown.
 */
#include "windows/analysis3d/ImageEffectsForm.h"

#include "volume3d/CutImageEffects.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

TLightPositionImage::TLightPositionImage(QWidget* parent) : QWidget(parent) {
  setObjectName("LightPositionImage");
  setFixedSize(96, 64);
  setToolTip("click: position of the light over the cut");
}

// Turns a left click into offsets from the middle: x = 72 of the 96 pixels gives 72 / 96 - 0.5 =
// 0.25, a quarter of the width to the right. The size test keeps the divisions away from zero.
void TLightPositionImage::mousePressEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton || width() < 1 || height() < 1) return;
  const QPointF p = event->position();
  const float ox = static_cast<float>(p.x() / width() - 0.5), oy = static_cast<float>(p.y() / height() - 0.5);
  if (OnPick) OnPick(std::clamp(ox, -0.5f, 0.5f), std::clamp(oy, -0.5f, 0.5f));
  // The cross is drawn from ImageEffectsSettings and not from the click, so OnPick has to store
  // the offsets first; Qt runs the repaint later from the event loop.
  update();
}

void TLightPositionImage::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.fillRect(rect(), QColor(40, 40, 40));
  p.setPen(Qt::gray);
  // A one pixel pen draws the right and bottom edges one pixel outside the rectangle, so it is
  // made smaller by one to keep the frame inside the widget.
  p.drawRect(rect().adjusted(0, 0, -1, -1));
  const TImageEffects& e = ImageEffectsSettings;
  // The reverse of the click's sum: an offset of 0.25 lands at (0.5 + 0.25) * 96 = 72.
  const int x = static_cast<int>(std::lround((0.5 + e.LightOffsetX) * width()));
  const int y = static_cast<int>(std::lround((0.5 + e.LightOffsetY) * height()));
  p.setPen(QPen(Qt::yellow, 2));
  p.drawLine(x - 5, y, x + 5, y);
  p.drawLine(x, y - 5, x, y + 5);
}

namespace {

QCheckBox* Box(QWidget* parent, QLayout* layout, const char* name, const char* caption) {
  auto* b = new QCheckBox(caption, parent);
  b->setObjectName(name);
  layout->addWidget(b);
  return b;
}

// Unlike Box it adds nothing to a layout, because its callers place the field beside a label.
QSpinBox* Spin(QWidget* parent, const char* name, int low, int high) {
  auto* s = new QSpinBox(parent);
  s->setObjectName(name);
  s->setRange(low, high);
  return s;
}

} // namespace

TKor3dEffectsForm::TKor3dEffectsForm(QWidget* parent) : TShellForm("Kor3dEffectsForm", "Image Effects", parent) {
  // Qt keeps a tool window above its parent, so the form floats over the 3D window while that one
  // stays usable.
  setWindowFlag(Qt::Tool);
  setModal(false);
  auto* root = new QVBoxLayout(this);

  MorphologicalGroupBox = new QGroupBox("morphological operations", this);
  MorphologicalGroupBox->setObjectName("MorphologicalGroupBox");
  auto* m = new QVBoxLayout(MorphologicalGroupBox);
  Erosion = Box(MorphologicalGroupBox, m, "Erosion", "erosion");
  Dilation = Box(MorphologicalGroupBox, m, "Dilation", "dilation");
  Dilation_Erosion = Box(MorphologicalGroupBox, m, "Dilation_Erosion", "dilation/erosion");
  Erosion_Dilation = Box(MorphologicalGroupBox, m, "Erosion_Dilation", "erosion/dilation");
  Median = Box(MorphologicalGroupBox, m, "Median", "Median");
  Blur = Box(MorphologicalGroupBox, m, "Blur", "Blur");
  WallisFilter = Box(MorphologicalGroupBox, m, "WallisFilter", "WallisFilter");
  auto* windowRow = new QHBoxLayout;
  windowRow->addWidget(new QLabel("window size", MorphologicalGroupBox));
  ErosionDilationWindow = Spin(MorphologicalGroupBox, "ErosionDilationWindow", 1, 25);
  ErosionDilationWindow->setToolTip("window of erosion and dilation, radius of the blur");
  windowRow->addWidget(ErosionDilationWindow);
  m->addLayout(windowRow);
  root->addWidget(MorphologicalGroupBox);

  LightingGroupBox = new QGroupBox("lighting operations", this);
  LightingGroupBox->setObjectName("LightingGroupBox");
  auto* l = new QGridLayout(LightingGroupBox);
  Bumpmapping = new QCheckBox("bumpmapping", LightingGroupBox);
  Bumpmapping->setObjectName("Bumpmapping");
  l->addWidget(Bumpmapping, 0, 0, 1, 2);
  l->addWidget(new QLabel("intensity (%): ", LightingGroupBox), 1, 0);
  BumpmappingStrength = Spin(LightingGroupBox, "BumpmappingStrength", 0, 100);
  l->addWidget(BumpmappingStrength, 1, 1);
  LightPositionImage = new TLightPositionImage(LightingGroupBox);
  l->addWidget(LightPositionImage, 2, 0);
  SetToMiddle = new QPushButton("set to middle", LightingGroupBox);
  SetToMiddle->setObjectName("SetToMiddle");
  l->addWidget(SetToMiddle, 2, 1);
  LightPositionLabel = new QLabel(LightingGroupBox);
  LightPositionLabel->setObjectName("LightPositionLabel");
  l->addWidget(LightPositionLabel, 3, 0, 1, 2);
  root->addWidget(LightingGroupBox);

  ReliefGroupBox = new QGroupBox("relief operations", this);
  ReliefGroupBox->setObjectName("ReliefGroupBox");
  auto* r = new QVBoxLayout(ReliefGroupBox);
  Embossing = Box(ReliefGroupBox, r, "Embossing", "embossing");
  root->addWidget(ReliefGroupBox);

  // toggled also reports changes made by setChecked, not just the user's clicks; syncing_ tells
  // the two apart.
  for (QCheckBox* b : {Erosion, Dilation, Dilation_Erosion, Erosion_Dilation, Median, Blur, WallisFilter, Bumpmapping,
                       Embossing})
    connect(b, &QCheckBox::toggled, this, [this] { TakeControls(); });
  for (QSpinBox* s : {ErosionDilationWindow, BumpmappingStrength})
    connect(s, &QSpinBox::valueChanged, this, [this] { TakeControls(); });
  connect(SetToMiddle, &QPushButton::clicked, this, [this] { SetToMiddleClick(); });
  // The offsets have no control that TakeControls could read, so they are written straight into
  // the settings here.
  LightPositionImage->OnPick = [this](float x, float y) {
    ImageEffectsSettings.LightOffsetX = x;
    ImageEffectsSettings.LightOffsetY = y;
    ShowSettings();
    if (OnEffectsChanged) OnEffectsChanged();
  };
  ShowSettings();
  adjustSize();
}

// The flag must be up before the first setter. Otherwise its signal would run TakeControls, which
// would write the other controls, still old, over the settings that the next lines read.
void TKor3dEffectsForm::ShowSettings() {
  syncing_ = true;
  const TImageEffects& e = ImageEffectsSettings;
  Erosion->setChecked(e.Erosion);
  Dilation->setChecked(e.Dilation);
  Dilation_Erosion->setChecked(e.Dilation_Erosion);
  Erosion_Dilation->setChecked(e.Erosion_Dilation);
  Median->setChecked(e.Median);
  Blur->setChecked(e.Blur);
  WallisFilter->setChecked(e.WallisFilter);
  Bumpmapping->setChecked(e.Bumpmapping);
  Embossing->setChecked(e.Embossing);
  // A spin box clamps to its range: a stored 30 is shown as 25, while the setting stays 30 until
  // the next TakeControls writes the shown 25 back.
  ErosionDilationWindow->setValue(e.ErosionDilationWindow);
  BumpmappingStrength->setValue(e.BumpmappingStrength);
  LightPositionLabel->setText(QString("light: %1 %, %2 % off the middle")
                                  .arg(std::lround(e.LightOffsetX * 100))
                                  .arg(std::lround(e.LightOffsetY * 100)));
  LightPositionImage->update();
  syncing_ = false;
}

// Copies all the controls whichever one changed, so each of them must show its setting before the
// user can touch one.
void TKor3dEffectsForm::TakeControls() {
  if (syncing_) return;
  TImageEffects& e = ImageEffectsSettings;
  e.Erosion = Erosion->isChecked();
  e.Dilation = Dilation->isChecked();
  e.Dilation_Erosion = Dilation_Erosion->isChecked();
  e.Erosion_Dilation = Erosion_Dilation->isChecked();
  e.Median = Median->isChecked();
  e.Blur = Blur->isChecked();
  e.WallisFilter = WallisFilter->isChecked();
  e.Bumpmapping = Bumpmapping->isChecked();
  e.Embossing = Embossing->isChecked();
  e.ErosionDilationWindow = ErosionDilationWindow->value();
  e.BumpmappingStrength = BumpmappingStrength->value();
  if (OnEffectsChanged) OnEffectsChanged();
}

void TKor3dEffectsForm::SetToMiddleClick() {
  ImageEffectsSettings.LightOffsetX = 0;
  ImageEffectsSettings.LightOffsetY = 0;
  ShowSettings();
  // ShowSettings is muted by syncing_ and reports nothing, so the change is told here, once.
  if (OnEffectsChanged) OnEffectsChanged();
}

TKor3dEffectsForm* ImageEffectsWindowOf(QWidget* window3D) {
  return window3D ? window3D->findChild<TKor3dEffectsForm*>("Kor3dEffectsForm", Qt::FindDirectChildrenOnly) : nullptr;
}

TKor3dEffectsForm* SetImageEffectsWindowShown(QWidget* window3D, bool down, std::function<void()> onChange) {
  TKor3dEffectsForm* form = ImageEffectsWindowOf(window3D);
  if (!down) {
    if (form) form->close();
    return form;
  }
  if (!form) form = new TKor3dEffectsForm(window3D);
  // An empty onChange keeps the receiver that an earlier call set.
  if (onChange) form->OnEffectsChanged = std::move(onChange);
  form->ShowSettings();
  form->show();
  form->raise();
  return form;
}
