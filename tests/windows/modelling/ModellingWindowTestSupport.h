// Steps the modelling window's tests take through the real widgets: a model
// file opened with "load" (its dialog answered), text typed into an edit, a
// check box ticked, a combo box chosen as a user does.
#pragma once
#include "interpretation/PickFiles.h"
#include "model/PlotSettings.h"
#include "model/ProcessingStatus.h"
#include "model/Settings.h"
#include "modelling/ModelImage.h"
#include "modelling/ModelRecord.h"
#include "modelling/ModelTable.h"
#include "modelling/ModelFiles.h"
#include "platform/Rounding.h"
#include "platform/Dialogs.h"
#include "platform/Paths.h"
#include "windows/modelling/ModellingForm.h"
#include "windows/modelling/ModellingRayPanel.h"
#include "windows/processing/ProcessingStatusForm.h"
#include "windows/shell/MainWindow.h"
#include "windows/shell/WindowRegistry.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QImage>
#include <QPushButton>
#include <QLineEdit>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <string>
#include <vector>

namespace modellingtest {

inline void Type(QLineEdit* e, const QString& text) {
  e->clear();
  QTest::keyClicks(e, text);
}

inline void Tick(QCheckBox* b, bool on) {
  if (b->isChecked() != on) QTest::mouseClick(b, Qt::LeftButton, {}, QPoint(6, b->height() / 2));
  ASSERT_EQ(b->isChecked(), on);
}

inline void Choose(QComboBox* c, int index) {
  c->setCurrentIndex(index);
  emit c->activated(index);
}

// Where an image of the window puts a value: the range [Lo, Hi] spread over
// the bitmap's pixels between the axis margins, counted from the margin. The
// scale is worked out from the bitmap's own size and the range the test
// knows (the model's extent, 1.05 x the latest time), never read from the
// window, so that a pixel found there checks the drawing.
struct TImageAxis {
  float Lo = 0, Hi = 0;
  int Margin = 0, Pixels = 1;
  int operator()(double value) const {
    const float perPixel = (Hi - Lo) / static_cast<float>(Pixels);
    return platform::Round32((value - Lo) / perPixel) + Margin;
  }
};

// The distance axis across a bitmap of the window (the model and the travel
// times share it); an altitude axis takes a second margin on the right.
inline TImageAxis AcrossImage(const QImage& bitmap, float lo, float hi, bool altitudeAxis = false) {
  const int left = PlotSettings.ShowAxis ? PlotSettings.AxisLabelWidth : 0;
  const int right = altitudeAxis ? left : 0;
  return {lo, hi, left, bitmap.width() - left - right};
}

// The depth or time axis down a bitmap of the window.
inline TImageAxis DownImage(const QImage& bitmap, float lo, float hi) {
  const int top = PlotSettings.ShowAxis ? PlotSettings.AxisLabelHeight : 0;
  return {lo, hi, top, bitmap.height() - top};
}

// The modelling window made anew by the main window's button, 1100 x 760,
// over the model globals reset and the project folder given.
inline TModellingForm* OpenModellingWindow(const std::string& project) {
  CreateStartupWindows();
  Settings.ProjectDirectory = project;
  Modelling = TModellingGlobals{};
  ModelTable = TModelTableGlobals{};
  ModelImage = TModelImageGlobals{};
  QTest::mouseClick(Windows.KorvexWin->ButtonModelling, Qt::LeftButton);
  TModellingForm* form = Windows.ModellingForm;
  if (form) form->resize(1100, 760);
  QApplication::processEvents();
  return form;
}

// Opens file through "load" and names the model name (the file name edit).
inline void LoadModelFile(TModellingForm* form, const std::string& file, const QString& name) {
  platform::Dialogs::QueueModal("ModelOpenDialog", [form, file] {
    form->DialogFile = file;
    return static_cast<int>(platform::mrOk);
  });
  QTest::mouseClick(form->LoadButton, Qt::LeftButton);
  Type(form->FileNameEdit, name);
}

// Picks written as LINEDATA/<name>.PCK of the project and loaded through
// the travel-time menu as measured (data) or computed times.
inline void LoadPicksThroughMenu(TModellingRayPanel* ray, bool data, const std::vector<TPickRecord>& picks,
                                 const std::string& name) {
  TotalLineGraphRecord set;
  set.LineGraphValues = picks;
  std::int32_t count = static_cast<std::int32_t>(picks.size());
  bool error = false;
  WritePickFile(count, set, error, name);
  ASSERT_FALSE(error);
  const std::string file = platform::JoinPath(Settings.ProjectDirectory, "LINEDATA/" + name + ".PCK");
  platform::Dialogs::QueueModal("ModellingTravelTimeDialog", [ray, file] {
    ray->DialogFiles = {file};
    ray->DialogFilterIndex = 1;
    return static_cast<int>(platform::mrOk);
  });
  (data ? ray->loadtraveltimes1 : ray->loadcalctraveltimes1)->trigger();
  QApplication::processEvents();
}

// Presses Cancel of the status window once, as soon as a running operation
// has moved its progress bar (polled every `interval` ms while it runs); the
// raster of the model that may come first has its own progress and is let
// be.
class TCancelOnProgress {
public:
  explicit TCancelOnProgress(int interval) {
    QObject::connect(&poll_, &QTimer::timeout, [this] {
      TProcessingStatusForm* status = ProcessingStatusFormGlobals.ProcessingStatusForm;
      if (clicked_ || !status || ProcessingStatus.ProgressBar1.Position() < 1 ||
          ProcessingStatus.Memo1.Strings(0) == "raster actual model file")
        return;
      clicked_ = true;
      QTest::mouseClick(status->CancelButton, Qt::LeftButton);
    });
    poll_.start(interval);
  }
  // Stops polling; true when Cancel was pressed.
  bool Stop() {
    poll_.stop();
    return clicked_;
  }

private:
  QTimer poll_;
  bool clicked_ = false;
};

} // namespace modellingtest
