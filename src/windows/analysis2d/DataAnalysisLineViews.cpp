// The line views of the 2D window: View > "interactive choice" shows the
// project's lines on the line map, where the user chooses the lines the
// window then loads; View > "profile line (trace header coord.)" shows
// where the loaded lines lie on it; "traceheader geometry check" and
// "profile line within second window" switch marks of the profile plot; View > "view camera images" opens the
// photos taken along the line (named by comment markers or by trace numbers) in the image viewer.
#include "windows/analysis2d/DataAnalysisForm.h"

#include "analysis2d/CursorCoordinates.h"
#include "analysis2d/InteractionModes.h"
#include "analysis2d/LineCrossings.h"
#include "analysis2d/MouseReadouts.h"
#include "analysis2d/SlotLoading.h"
#include "datafile/SlotHeader.h"
#include "datafile/TraceRecord.h"
#include "geometry/CameraImages.h"
#include "model/DisplayWindows.h"
#include "model/HeaderGlobals.h"
#include "model/PlotSettings.h"
#include "windows/geometry/IntChoiceForm.h"
#include "windows/geometry/ViewImageForm.h"

#include <QAction>
#include <QCheckBox>
#include <QMenu>

namespace {

TIntChoiceForm::TTracePosition CurrentTracePosition() {
  const TTraceHeaderRecord& h = TraceIo.TraceHeader();
  return {h.ReceiverX, h.ReceiverY, h.ReceiverZ, h.ShotX, h.ShotY, h.ShotZ};
}

void ConvertCursor(int box, int x, int y) {
  double xValue = 0, yValue = 0, distance = 0, time = 0, depth = 0, second = 0;
  float amplitude = 0;
  PixelToDataAndAmplitude(x, y, box, xValue, yValue, distance, time, depth, amplitude, second);
}

// The cursor's trace on the line map of "profile line (trace header
// coord.)", and the second line's trace at the same place; the live GPS
// position has the map while the port is read.
void MarkLinePositions(const QAction* profileline, int box, int x, int y) {
  TIntChoiceForm* map = Windows.IntChoiceForm;
  if (!profileline || !profileline->isChecked() || !map || !map->isVisible() ||
      GpsSynchronization.ActivatePortDown)
    return;
  const TIntChoiceForm::TTracePosition first = CurrentTracePosition();
  const bool secondShown = PlotSettings.ShowSecondLine && DisplayWindows.DisplayedLineCount >= 2 &&
                           !Header.DataFileNames[2].empty();
  if (!secondShown || !map->ShowSecondLinePosition->isChecked()) {
    map->MarkCursorTraces(first, nullptr);
    return;
  }
  ConvertCursor(2, x, y);
  const TIntChoiceForm::TTracePosition second = CurrentTracePosition();
  // The header globals and the current trace are those of the cursor's box
  // again.
  ConvertCursor(box, x, y);
  map->MarkCursorTraces(first, &second);
}

} // namespace

void TDataAnalysis::BuildLineViewCommands() {
  connect(interactivechoice1, &QAction::triggered, this, [this] { interactivechoice1Click(); });
  profileline1 = AddAction(View1, "profileline1", "profile line (trace header coord.)");
  ViewGeometryCheck = AddAction(View1, "ViewGeometryCheck", "traceheader geometry check");
  profilelinewithinsecondwindow1 =
      AddAction(View1, "profilelinewithinsecondwindow1", "profile line within second window");
  // A new window starts with both marks off, as its items are.
  LineMarkOptions = TLineMarkOptions{};
  for (QAction* a : {profileline1, ViewGeometryCheck, profilelinewithinsecondwindow1}) {
    a->setCheckable(true);
    View1->insertAction(ProcessingFlow1, a);
  }
  connect(profileline1, &QAction::triggered, this, [this] { profileline1Click(); });
  // The cursor's trace is read while the map follows it.
  connect(profileline1, &QAction::toggled, this, [](bool on) { CursorCoordinates.profileline1 = on; });
  MouseReadoutServices.UpdatePositionWindows = [this](int box, int x, int y) {
    MarkLinePositions(profileline1, box, x, y);
  };
  // Each replots the profile the way its item asks.
  connect(ViewGeometryCheck, &QAction::triggered, this, [this] {
    LineMarkOptions.ViewGeometryCheck = ViewGeometryCheck->isChecked();
    ::SpeedButton6Click();
  });
  connect(profilelinewithinsecondwindow1, &QAction::triggered, this, [this] {
    LineMarkOptions.profilelinewithinsecondwindow1 = profilelinewithinsecondwindow1->isChecked();
    Reset1Click(TDataAnalysisSender::Reset1);
  });
  viewcameraimages1 = new QMenu("view camera images", View1);
  viewcameraimages1->menuAction()->setObjectName("viewcameraimages1");
  viewcameraimages1->menuAction()->setCheckable(true);
  View1->insertMenu(ProcessingFlow1, viewcameraimages1);
  viewcameramarker1 = AddAction(viewcameraimages1, "viewcameramarker1", "marker");
  viewcameratracenumber1 = AddAction(viewcameraimages1, "viewcameratracenumber1", "tracenumber");
  for (QAction* item : {viewcameramarker1, viewcameratracenumber1}) {
    item->setCheckable(true);
    connect(item, &QAction::triggered, this, [this, item] { viewcameraimages1Click(item); });
  }
}

void TDataAnalysis::interactivechoice1Click() {
  if (!interactivechoice1->isChecked()) {
    if (Windows.IntChoiceForm) Windows.IntChoiceForm->close();
    return;
  }
  if (!Windows.IntChoiceForm) Windows.IntChoiceForm = new TIntChoiceForm();
  TIntChoiceForm* form = Windows.IntChoiceForm;
  if (form->isVisible()) form->hide();
  form->FormShow(1);
  form->show();
  form->ShowAllLinesClick(false);
  // The window's close unchecks the item; showing it again must not.
  interactivechoice1->setChecked(true);
}

void TDataAnalysis::profileline1Click() {
  if (!profileline1->isChecked()) {
    if (Windows.IntChoiceForm) Windows.IntChoiceForm->close();
    return;
  }
  if (Header.DataFileNames[1].empty()) {
    profileline1->setChecked(false);
    return;
  }
  if (!Windows.IntChoiceForm) Windows.IntChoiceForm = new TIntChoiceForm();
  TIntChoiceForm* form = Windows.IntChoiceForm;
  form->show();
  form->ShowLinePositions();
  profileline1->setChecked(true);
}

void TDataAnalysis::viewcameraimages1Click(QAction* item) {
  TViewImageForm* viewer = TViewImageForm::ToggleCameraImages(ViewImageForm, this, item, viewcameraimages1->menuAction(),
                                                              viewcameramarker1, viewcameratracenumber1, nullptr);
  if (!viewer) return;
  const bool marker = item == viewcameramarker1;
  CameraImages.Files = viewer->OpenFileDialog1Files;
  if (!marker) {
    viewer->AuxiliaryFileName = CameraImages.Files.front();
    if (!viewer->OpenImageInViewer(viewer->AuxiliaryFileName)) {
      viewer->close();
      viewcameratracenumber1->setChecked(false);
    }
    return;
  }
  LoadFileHeaderOfSlot(1);
  CameraImages.Markers = CollectCameraMarkers(Header.DataFileNames[1]);
}
