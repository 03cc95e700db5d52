/*
 * Shows one picture file stretched over a window that stays on top, and drives the checkable menu
 * items that open it. ToggleCameraImages keeps the items in step, makes the viewer on demand and
 * runs its file dialog, which leaves the chosen paths in OpenFileDialog1Files; loading a picture
 * is a separate call to OpenImageInViewer. The window size passes through the global
 * ViewImageWindowSize: FormClose writes it and FormShow reads it back.
 */
#include "windows/geometry/ViewImageForm.h"

#include <QAction>

#include "datafile/FileNameRoutines.h"
#include "model/Settings.h"
#include "platform/Dialogs.h"
#include "platform/QtValues.h"

#include <QFile>
#include <QFileDialog>
#include <QGuiApplication>
#include <QImageReader>
#include <QPainter>
#include <QScreen>
#include <QVBoxLayout>

#include <algorithm>

void TViewImagePicture::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.fillRect(rect(), Qt::white);
  if (!Picture.isNull()) painter.drawImage(rect(), Picture);
}

TViewImageForm::TViewImageForm(QWidget* parent) : TShellForm("ViewImageForm", "view image", parent) {
  setWindowFlag(Qt::WindowStaysOnTopHint);
  setWindowFlag(Qt::Tool);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  Image1 = new TViewImagePicture(this);
  Image1->setObjectName("Image1");
  layout->addWidget(Image1);
  resize(321, 190);
}

bool TViewImageForm::OpenImageInViewer(const std::string& fileName) {
  // Opened once just to test access: the reader below gives the same null image for a missing file
  // as for one it cannot decode.
  QFile test(platform::AnsiToQString(fileName));
  if (fileName.empty() || !test.open(QIODevice::ReadOnly)) {
    platform::ShowError("error during opening file " + fileName);
    return false;
  }
  test.close();
  QImageReader reader(platform::AnsiToQString(fileName));
  Image1->Picture = reader.read();
  Image1->update();
  setWindowTitle(platform::MessageTextToQString("view image " + ExtractFileNameUpper(fileName)));
  return true;
}

TViewImageForm* TViewImageForm::ToggleCameraImages(QPointer<TViewImageForm>& viewer, QWidget* owner, QAction* item,
                                                   QAction* menu, QAction* marker, QAction* traceNumber,
                                                   std::function<void()> unchecked) {
  QAction* other = item == marker ? traceNumber : marker;
  if (item->isChecked()) other->setChecked(false);
  // Captures the actions and the callback by value, because the viewer keeps this closure in
  // OnClosed after the call has returned. The three actions must outlive it.
  const auto uncheckAll = [menu, marker, traceNumber, unchecked] {
    menu->setChecked(false);
    marker->setChecked(false);
    traceNumber->setChecked(false);
    if (unchecked) unchecked();
  };
  if (!item->isChecked()) {
    if (viewer) viewer->close();
    // Without a viewer there is no close that could run OnClosed, so the items are unchecked here
    // directly.
    uncheckAll();
    return nullptr;
  }
  menu->setChecked(true);
  if (!viewer) viewer = new TViewImageForm(owner);
  TViewImageForm* v = viewer;
  // Set at every opening, so a reused viewer reports to the items of the latest call.
  v->OnClosed = uncheckAll;
  if (!v->RunOpenDialog(item == traceNumber)) {
    v->close();
    uncheckAll();
    return nullptr;
  }
  v->FormShow();
  v->show();
  return v;
}

void TViewImageForm::FormShow() {
  int w = width(), h = height();
  // A stored 0 keeps the present size, 321 x 190 from the constructor. Both sides are then capped
  // at the primary screen: a stored width of 2500 on a screen 1920 wide gives 1920.
  if (ViewImageWindowSize.ViewImageWindowWidth > 0) w = ViewImageWindowSize.ViewImageWindowWidth;
  if (ViewImageWindowSize.ViewImageWindowHeight > 0) h = ViewImageWindowSize.ViewImageWindowHeight;
  if (const QScreen* screen = QGuiApplication::primaryScreen()) {
    w = std::min(w, screen->size().width());
    h = std::min(h, screen->size().height());
  }
  resize(w, h);
}

void TViewImageForm::FormClose() {
  ViewImageWindowSize.ViewImageWindowWidth = width();
  ViewImageWindowSize.ViewImageWindowHeight = height();
  if (OnClosed) OnClosed();
}

bool TViewImageForm::RunOpenDialog(bool several) {
  // Emptied first, so a cancelled dialog does not leave the previous choice behind.
  OpenFileDialog1Files.clear();
  const int result = platform::Dialogs::RunModal("ViewImageOpenDialog", [&] {
    QFileDialog dialog(this, "open", platform::PathToQString(Settings.ProjectDirectory));
    dialog.setFileMode(several ? QFileDialog::ExistingFiles : QFileDialog::ExistingFile);
    if (dialog.exec() != QDialog::Accepted) return static_cast<int>(platform::mrCancel);
    for (const QString& f : dialog.selectedFiles())
      OpenFileDialog1Files.push_back(platform::QStringToPath(f));
    return static_cast<int>(platform::mrOk);
  });
  return result == platform::mrOk && !OpenFileDialog1Files.empty();
}

void TViewImageForm::resizeEvent(QResizeEvent* event) {
  TShellForm::resizeEvent(event);
  // The picture is stretched at paint time; a new size only repaints it.
  Image1->update();
}
