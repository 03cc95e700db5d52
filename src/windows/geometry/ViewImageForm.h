// The image viewer `TViewImageForm` (caption "view image"): one picture
// file stretched to the window, always on top; the 2D window opens the
// camera images of a profile in it. Created on demand (`ViewImageForm`).
#pragma once
#include "windows/shell/WindowRegistry.h"

#include <QImage>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <string>
#include <vector>

class QAction;
class QLabel;

// The picture area: the picture drawn stretched over the whole area.
class TViewImagePicture : public QWidget {
public:
  explicit TViewImagePicture(QWidget* parent) : QWidget(parent) {}
  QImage Picture;

protected:
  void paintEvent(QPaintEvent* event) override;
};

class TViewImageForm : public TShellForm {
  Q_OBJECT
public:
  explicit TViewImageForm(QWidget* parent = nullptr);

  // Loads and shows a picture file; false (the message shown, picture and
  // caption kept) when it cannot be opened. A picture that cannot be
  // decoded leaves the area blank.
  bool OpenImageInViewer(const std::string& fileName);
  void FormShow();
  void FormClose() override;
  // The open dialog of the callers; false when cancelled.
  // The "view camera images" items of a window (the submenu's own item
  // shows either): checking marker or traceNumber unchecks the other and
  // opens the viewer (made with owner when missing) with its file dialog
  // (several files for trace numbers), shown; unchecking it, a cancelled
  // dialog and the viewer's close uncheck all three and run unchecked.
  // Returns the shown viewer, or nullptr when the item ends there.
  static TViewImageForm* ToggleCameraImages(QPointer<TViewImageForm>& viewer, QWidget* owner, QAction* item,
                                            QAction* menu, QAction* marker, QAction* traceNumber,
                                            std::function<void()> unchecked);
  bool RunOpenDialog(bool several);

  TViewImagePicture* Image1 = nullptr;
  // The picture shown (the callers set it), drawn again at every resize.
  std::string AuxiliaryFileName;
  std::vector<std::string> OpenFileDialog1Files;
  // Run after the window has closed (the 2D window unchecks its items).
  std::function<void()> OnClosed;

protected:
  void resizeEvent(QResizeEvent* event) override;
};

// The size the window had when it was last closed (0: none yet).
struct TViewImageWindowSize {
  int ViewImageWindowWidth = 0;
  int ViewImageWindowHeight = 0;
};
inline TViewImageWindowSize ViewImageWindowSize;
inline QPointer<TViewImageForm> ViewImageForm;
