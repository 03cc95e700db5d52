/*
 * Draws the borehole view into a bitmap of the label's size and shows it as the label's pixmap.
 * Showing and resizing both lead to Draw, which gathers file names, view mode and distance range
 * afresh from shared state. FormClose stores the size that the next FormShow takes up.
 */
#include "windows/interpretation/BoreholeForm.h"

#include "graphics/BoreholeDrawing.h"
#include "interpretation/BoreholeTrajectory.h"
#include "interpretation/PickSaveMigration.h"
#include "model/DisplayWindows.h"
#include "model/Settings.h"

#include <QGuiApplication>
#include <QImage>
#include <QLabel>
#include <QPixmap>
#include <QScreen>
#include <QVBoxLayout>

TBoreholeForm::TBoreholeForm(QWidget* parent) : TShellForm("BoreholeForm", "borehole", parent) {
  setWindowFlag(Qt::Tool);
  setSizeGripEnabled(true);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  Image1 = new QLabel(this);
  Image1->setObjectName("Image1");
  Image1->setMinimumSize(1, 1);
  // The label ignores the size of its pixmap; otherwise the last picture would keep the window
  // from being made smaller.
  Image1->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Ignored);
  layout->addWidget(Image1);
  resize(665, 153);
}

void TBoreholeForm::FormShow() {
  const TBoreholeWindowSettings& s = Settings.Borehole;
  // A stored size of 0 means that none was kept yet, and the current size stays.
  int w = s.BoreholeWindowWidth > 0 ? s.BoreholeWindowWidth : width();
  int h = s.BoreholeWindowHeight > 0 ? s.BoreholeWindowHeight : height();
  if (const QScreen* screen = QGuiApplication::primaryScreen()) {
    w = std::min(w, screen->geometry().width());
    h = std::min(h, screen->geometry().height());
  }
  if (w != width() || h != height()) resize(w, h);
  Draw();
}

void TBoreholeForm::FormResize() { Draw(); }

void TBoreholeForm::Draw() {
  // A label without extent still gives a bitmap of 1 x 1.
  Picture.SetSize(std::max(Image1->width(), 1), std::max(Image1->height(), 1));
  TBoreholeView v;
  v.Mode = BoreholeViewMode;
  v.TrajectoryFile = BoreholeFileName;
  v.ReflectorFile = MigrationOutputFile();
  v.DistanceStart = DisplayWindows.WindowDistanceStart[1];
  v.DistanceEnd = DisplayWindows.WindowDistanceEnd[1];
  DrawBoreholeView(Picture.Canvas(), v);
  Image1->setPixmap(QPixmap::fromImage(Picture.Picture()));
}

void TBoreholeForm::FormClose() {
  // A second close call must not run OnClosed or the deletion again.
  if (closing_) return;
  closing_ = true;
  Settings.Borehole.BoreholeWindowWidth = width();
  Settings.Borehole.BoreholeWindowHeight = height();
  if (OnClosed) OnClosed();
  // Destroyed once the close handling has finished.
  deleteLater();
}

void TBoreholeForm::resizeEvent(QResizeEvent* event) {
  TShellForm::resizeEvent(event);
  // Before the window is visible no drawing is needed, as FormShow draws.
  if (isVisible()) FormResize();
}

void TBoreholeForm::showEvent(QShowEvent* event) {
  TShellForm::showEvent(event);
  FormShow();
}
