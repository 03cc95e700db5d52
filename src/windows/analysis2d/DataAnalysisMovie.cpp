// Analysis > "create mpeg file": the item shows the movie window; while a
// recording plays, every new picture of the window (or the whole screen
// with "total screen") becomes a slide of the movie.
#include "windows/analysis2d/DataAnalysisForm.h"

#include "analysis2d/DataAnalysisState.h"
#include "windows/exchange/MovieRecordingForm.h"

#include <QAction>
#include <QImage>
#include <QMenu>

void TDataAnalysis::BuildMovieCommands() {
  creatempegfile1 = AddAction(Analysis1, "creatempegfile1", "create mpeg file");
  creatempegfile1->setCheckable(true);
  connect(creatempegfile1, &QAction::triggered, this, [this] { creatempegfile1Click(); });
  DataAnalysisHooks.MovieSlide = [this] { SpeedButton5Click(creatempegfile1); };
}

void TDataAnalysis::creatempegfile1Click() {
  DataAnalysisState.Controls.creatempegfile1 = creatempegfile1->isChecked();
  CreateMPEGFile = ToggleMovieRecording(
      CreateMPEGFile, this, creatempegfile1, [this] { SpeedButton5Click(creatempegfile1); },
      [] { DataAnalysisState.Controls.creatempegfile1 = false; });
}

void TDataAnalysis::RecordMovieSlide() {
  ::RecordMovieSlide(CreateMPEGFile, creatempegfile1, [this] { return CaptureShownBoxes(); });
}
