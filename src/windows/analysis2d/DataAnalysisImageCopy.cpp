// The 2D window's image copies: the shown boxes, without their scroll bars,
// on a white window, as one picture to the clipboard (SpeedButton5, the
// "ClipBoard" item, F6) or to an image file of a format of the image save
// dialog ("File").
#include "windows/analysis2d/DataAnalysisForm.h"

#include "model/Settings.h"
#include "platform/Dialogs.h"
#include "platform/ImageFiles.h"
#include "platform/QtValues.h"
#include "platform/widgets/FormHelpers.h"
#include "platform/widgets/ImageSaveDialog.h"

#include <QAction>
#include <QBoxLayout>
#include <QClipboard>
#include <QGuiApplication>
#include <QImage>
#include <QMenu>
#include <QPalette>
#include <QScrollBar>
#include <QToolButton>

// The tool button, both menu items and F6 all end in SpeedButton5Click, which tells them apart by
// the sender it is given. Panel1 needs its layout, and File1, printer1 and the key table must
// exist, before this runs.
void TDataAnalysis::BuildImageCopyCommands() {
  SpeedButton5 = new QToolButton(Panel1);
  SpeedButton5->setObjectName("SpeedButton5");
  SpeedButton5->setText("copy");
  SpeedButton5->setToolTip("copy file  to clipboard");
  auto* row = static_cast<QBoxLayout*>(Panel1->layout());
  // Inserting at count - 1 puts the button before the row's last item, so that item stays at the
  // end: in a row of five it gets index 4.
  row->insertWidget(row->count() - 1, SpeedButton5);
  CopyImage1 = new QMenu("c&opy image", File1);
  CopyImage1->menuAction()->setObjectName("CopyImage1");
  File1->insertMenu(printer1, CopyImage1);
  CopyToClipBoard1 = AddAction(CopyImage1, "CopyToClipBoard1", "ClipBoard");
  CopyToFile1 = AddAction(CopyImage1, "CopyToFile1", "File");
  connect(SpeedButton5, &QToolButton::clicked, this, [this] { SpeedButton5Click(SpeedButton5); });
  connect(CopyToClipBoard1, &QAction::triggered, this, [this] { SpeedButton5Click(CopyToClipBoard1); });
  connect(CopyToFile1, &QAction::triggered, this, [this] { SpeedButton5Click(CopyToFile1); });
  // No binding is added here: the F6 entry must already be in the table, otherwise the key does
  // nothing. It passes the tool button as sender, so F6 copies to the clipboard.
  for (TKeyBinding& b : KeyBindings)
    if (b.Key == Qt::Key_F6 && b.Modifiers == Qt::NoModifier)
      b.Action = [this] { SpeedButton5Click(SpeedButton5); };
}

// Grabs the window's own widgets instead of replotting, so the picture has the size and content
// seen on screen. Without a child named "PlotArea" it returns a null image, which the caller has
// to check for.
QImage TDataAnalysis::CaptureShownBoxes() {
  QWidget* area = findChild<QWidget*>("PlotArea");
  if (!area) return {};
  std::vector<QWidget*> hidden;
  // Boxes count from 1. Just the bars that are visible now are hidden and remembered, so a bar
  // that was already hidden does not appear when they are shown again.
  for (int n = 1; n <= kDataAnalysisBoxCount; ++n)
    for (QWidget* bar : {static_cast<QWidget*>(HorScrollBars[n]), static_cast<QWidget*>(VerScrollBars[n])})
      if (bar && bar->isVisible()) bar->hide(), hidden.push_back(bar);
  const QPalette saved = palette();
  QPalette white = saved;
  white.setColor(QPalette::Window, Qt::white);
  setPalette(white);
  // The grab has to happen between the two palette changes and while the bars are hidden. The
  // rectangle is in the coordinates of the plot area's parent, so the area must be a direct child
  // of this window. RGB32 drops the alpha channel.
  const QImage picture = grab(area->geometry()).toImage().convertToFormat(QImage::Format_RGB32);
  setPalette(saved);
  for (QWidget* bar : hidden)
    bar->show();
  return picture;
}

// The movie item is handled first because it records a slide and needs no picture from here. A
// sender other than that item or CopyToFile1, null included, falls through to the clipboard.
void TDataAnalysis::SpeedButton5Click(QObject* sender) {
  if (sender && sender == creatempegfile1) {
    RecordMovieSlide();
    return;
  }
  const QImage picture = CaptureShownBoxes();
  if (picture.isNull()) return;
  if (sender == CopyToFile1) {
    // An answer other than OK ends the command: no file is written and the clipboard keeps its
    // content.
    if (platform::RunImageSaveDialog(this, Settings.ProjectDirectory, SaveImageEnDialog1.FileName,
                                     SaveImageEnDialog1.FilterIndex) != platform::mrOk)
      return;
    const auto format =
        platform::ImageFileFormatFor(SaveImageEnDialog1.FileName, SaveImageEnDialog1.FilterIndex);
    if (!platform::SaveImageFile(picture, SaveImageEnDialog1.FileName, format))
      platform::ShowError("error during writing image file " + SaveImageEnDialog1.FileName);
    return;
  }
  QGuiApplication::clipboard()->setImage(picture);
}
