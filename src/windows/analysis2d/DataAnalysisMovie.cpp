// Analysis > "create mpeg file": the item shows the movie window; while a
// recording plays, every new picture of the window (or the whole screen
// with "total screen") becomes a slide of the movie.
#include "windows/analysis2d/DataAnalysisForm.h"

#include "analysis2d/DataAnalysisState.h"
#include "windows/exchange/MovieRecordingForm.h"

#include <QAction>
#include <QCheckBox>
#include <QGuiApplication>
#include <QImage>
#include <QMenu>
#include <QPixmap>
#include <QPointer>
#include <QScreen>
#include <QToolButton>

void TDataAnalysis::BuildMovieCommands() {
  creatempegfile1 = AddAction(Analysis1, "creatempegfile1", "create mpeg file");
  creatempegfile1->setCheckable(true);
  connect(creatempegfile1, &QAction::triggered, this, [this] { creatempegfile1Click(); });
  DataAnalysisHooks.MovieSlide = [this] { SpeedButton5Click(creatempegfile1); };
}

void TDataAnalysis::creatempegfile1Click() {
  DataAnalysisState.Controls.creatempegfile1 = creatempegfile1->isChecked();
  if (creatempegfile1->isChecked()) {
    if (!CreateMPEGFile) {
      CreateMPEGFile = new TCreateMPEGFile(this);
      CreateMPEGFile->WatchedSlide = [this] { SpeedButton5Click(creatempegfile1); };
      QPointer<QAction> item = creatempegfile1;
      CreateMPEGFile->WholeScreenOffered = [item] { return item && item->isChecked(); };
      CreateMPEGFile->OnStopped = [item] {
        if (!item) return;
        item->setChecked(false);
        DataAnalysisState.Controls.creatempegfile1 = false;
      };
    }
    CreateMPEGFile->show();
    CreateMPEGFile->FormActivate();
    return;
  }
  if (!CreateMPEGFile) return;
  if (CreateMPEGFile->MPEGRecord->isChecked())
    CreateMPEGFile->MPEGStopClick();
  else
    CreateMPEGFile->close();
}

void TDataAnalysis::RecordMovieSlide() {
  if (!CreateMPEGFile || !creatempegfile1->isChecked() || !CreateMPEGFile->Recording()) return;
  QImage picture;
  if (CreateMPEGFile->MPEGTotalScreen->isChecked()) {
    // Nothing where the platform gives no picture of the screen.
    if (QScreen* screen = QGuiApplication::primaryScreen()) picture = screen->grabWindow(0).toImage();
  } else {
    picture = CaptureShownBoxes();
  }
  if (picture.isNull()) return;
  CreateMPEGFile->AddSlide(picture.convertToFormat(QImage::Format_RGB32));
}
