// The fixed-array viewer's movie ("create mpeg file": every replot while
// the movie window plays becomes a slide), the plot options for this
// window (menu, button, F2), the sample information that follows the
// cursor ("act sample informations"), the cursor cross in the second line
// ("show cursor in 2. window"), the trace window ("&WiggleWindow") and the
// camera images of the cursor trace ("view camera images") and the
// magnifier ("glass").
#include "windows/fixedarray/FixedArray3DForm.h"

#include "analysis2d/MouseReadouts.h"
#include "analysis2d/TraceWindow.h"
#include "fixedarray/FixedArrayCamera.h"
#include "fixedarray/FixedArrayPicks.h"
#include "fixedarray/FixedArrayState.h"
#include "graphics/ImageCopy.h"
#include "graphics/OffscreenBitmaps.h"
#include "graphics/PickDrawing.h"
#include "graphics/PlotOptionsState.h"
#include "graphics/TraceMarkers.h"
#include "geometry/CameraImages.h"
#include "datafile/SlotHeader.h"
#include "datafile/ProfileRange.h"
#include "model/DisplayWindows.h"
#include "model/PickSets.h"
#include "model/HeaderGlobals.h"
#include "model/PlotSettings.h"
#include "model/Settings.h"
#include "model/StartupGlobals.h"
#include "platform/Dialogs.h"
#include "platform/FloatText.h"
#include "platform/Paths.h"
#include "platform/Rounding.h"
#include "platform/QtValues.h"
#include "platform/widgets/ControlMaking.h"
#include "windows/analysis2d/WiggleWindowForm.h"
#include "windows/exchange/MovieRecordingForm.h"
#include "windows/geometry/ViewImageForm.h"
#include "windows/graphics/DataZoomForm.h"
#include "windows/graphics/PlotOptionsForm.h"
#include "windows/graphics/ShowImageForm.h"

#include <QAction>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QImage>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QPixmap>
#include <QScrollArea>
#include <QToolButton>

#include <algorithm>
#include <array>
#include <cmath>

namespace {

// Finds a menu by the object name of its menu bar entry, not by its caption. No match gives null,
// and BuildViewCommands uses the result untested, so the names it passes must be those of menus
// already built.
QMenu* MenuNamed(QWidget* form, const char* name) {
  for (QAction* a : form->findChild<QMenuBar*>("MainMenu")->actions())
    if (a->objectName() == name) return a->menu();
  return nullptr;
}

// Three decimals for every value in the sample list, whole numbers included: trace 12 ends in
// "12.000".
std::string Fixed103(double v) { return platform::FormatFixed(v, 10, 3); }

} // namespace

// Adds this file's items to menus and a tool row that already stand. The menus, Panel1 with its
// layout, ProjectFileHeaders1 and SpeedButton10 must therefore exist before the call.
void TFixedArray3D_Form::BuildViewCommands() {
  QMenu* file = MenuNamed(this, "File1");
  QMenu* plot = MenuNamed(this, "Plot1");
  QMenu* view = MenuNamed(this, "View1");
  creatempegfile1 = Item(file, "creatempegfile1", "create mpeg file", true);
  // Puts the movie item ahead of the project file headers. Qt moves an action the menu already
  // holds, so it is not listed twice.
  file->insertAction(ProjectFileHeaders1, creatempegfile1);
  Options1 = Item(plot, "Options1", "&Options");
  traceinformations = Item(view, "traceinformations", "act sample informations", true);
  ShowCursorInSecondWindow = Item(view, "ShowCursorInSecondWindow", "show cursor in 2. window", true);
  WiggleWindow1 = Item(view, "WiggleWindow1", "&WiggleWindow", true);
  profileline1 = Item(view, "profileline1", "profile line (trace header coord.)", true);
  gpsmap1 = Item(view, "gpsmap1", "gps map", true);
  viewcameraimages1 = view->addMenu("view camera images");
  viewcameraimages1->menuAction()->setObjectName("viewcameraimages1");
  viewcameraimages1->menuAction()->setCheckable(true);
  viewcameramarker1 = Item(viewcameraimages1, "viewcameramarker1", "marker", true);
  viewcameratracenumber1 = Item(viewcameraimages1, "viewcameratracenumber1", "tracenumber", true);

  // The cast is unchecked: Panel1 must keep a horizontal box layout.
  auto* row = static_cast<QHBoxLayout*>(findChild<QWidget*>("Panel1")->layout());
  Options1SpeedButton = Tool(row->parentWidget(), nullptr, "Options1SpeedButton", "options");
  Options1SpeedButton->setToolTip("enter plot options");
  // The place is counted from SpeedButton10, so buttons added further left do not matter. Were
  // that button not in the row, indexOf would give -1 and the new button would land at index 0,
  // the front.
  row->insertWidget(row->indexOf(SpeedButton10) + 1, Options1SpeedButton);
  StatGlassButton = Tool(row->parentWidget(), nullptr, "StatGlassButton", "glass", true);
  StatGlassButton->setToolTip("enable magnifying glass function");
  row->insertWidget(row->indexOf(Options1SpeedButton) + 1, StatGlassButton);

  // The list lies over the images, beside the cursor.
  TraceInformationsListBox = Named(new QListWidget(this), "TraceInformationsListBox");
  TraceInformationsListBox->setFixedSize(190, 96);
  TraceInformationsListBox->setFocusPolicy(Qt::NoFocus);
  // The list lies right beside the cursor. Without this it would catch the mouse as soon as the
  // pointer ran over it, and the image below would get no more moves.
  TraceInformationsListBox->setAttribute(Qt::WA_TransparentForMouseEvents);
  TraceInformationsListBox->hide();

  // Qt toggles a checkable action before it sends triggered, so the handlers below read the new
  // state from isChecked. A setChecked from code sends no triggered and runs none of them.
  connect(creatempegfile1, &QAction::triggered, this, [this] { creatempegfile1Click(); });
  connect(Options1, &QAction::triggered, this, [this] { Options1SpeedButtonClick(); });
  connect(Options1SpeedButton, &QToolButton::clicked, this, [this] { Options1SpeedButtonClick(); });
  connect(traceinformations, &QAction::triggered, this, [this] { traceinformationsClick(); });
  connect(ShowCursorInSecondWindow, &QAction::triggered, this, [this] { ShowCursorInSecondWindowClick(); });
  connect(WiggleWindow1, &QAction::triggered, this, [this] { WiggleWindow1Click(); });
  connect(StatGlassButton, &QToolButton::clicked, this, [this] { StatGlassButtonClick(); });
  connect(profileline1, &QAction::triggered, this, [this] { profileline1Click(); });
  connect(gpsmap1, &QAction::triggered, this, [this] { gpsmap1Click(); });
  for (QAction* item : {viewcameramarker1, viewcameratracenumber1})
    connect(item, &QAction::triggered, this, [this, item] { viewcameraimages1Click(item); });
}

// ---------------------------------------------------------------- camera images

void TFixedArray3D_Form::viewcameraimages1Click(QAction* item) {
  // A null viewer ends the click early and leaves the two camera lists as they were;
  // ShowCameraImageOfCursorTrace tests the viewer and the check marks for itself.
  TViewImageForm* viewer =
      TViewImageForm::ToggleCameraImages(ViewImageForm, this, item, viewcameraimages1->menuAction(), viewcameramarker1,
                                         viewcameratracenumber1, [this] { SyncReadoutOptions(); });
  SyncReadoutOptions();
  if (!viewer) return;
  const bool marker = item == viewcameramarker1;
  // The two lists run in parallel: entry i of the files belongs to entry i of the traces. They
  // must be cleared and filled together.
  CameraImageFiles.clear();
  CameraImageTraces.clear();
  // An empty name differs from that of each listed picture, so the next cursor move loads its
  // picture even if the same one was shown before.
  viewer->AuxiliaryFileName.clear();
  if (!marker) {
    // The pictures whose names carry no trace number take no part.
    for (const std::string& f : viewer->OpenFileDialog1Files) {
      std::int32_t number = 0;
      if (!CameraImageTraceNumber(f, number)) continue;
      CameraImageFiles.push_back(f);
      CameraImageTraces.push_back(number);
    }
    // The first chosen file is shown at once, even when its name gave no trace number and it is
    // not in the list. The choice must hold at least one file, as front() needs one.
    viewer->AuxiliaryFileName = viewer->OpenFileDialog1Files.front();
    if (!viewer->OpenImageInViewer(viewer->AuxiliaryFileName)) viewer->close();
    return;
  }
  // The marker pictures of the current line, in the folder of the chosen
  // file.
  if (FixedArray.FixedArrayLineCount > 0) LoadFileHeaderOfSlot(kCurrentLineWindow);
  const std::string folder = platform::ExtractFileDir(viewer->OpenFileDialog1Files.front());
  for (const TCameraMarker& m : CollectCameraMarkers(Header.DataFileNames[kCurrentLineWindow])) {
    // Image names are cut to their first 80 characters before the search; shorter ones pass
    // unchanged. A marker without a picture in the folder is skipped in both lists.
    const std::string file = CameraMarkerImageFile(folder, m.ImageName.substr(0, 80));
    if (file.empty()) continue;
    CameraImageFiles.push_back(file);
    CameraImageTraces.push_back(m.Trace);
  }
}

// Looks up the listed trace nearest to the cursor, shows its picture and boxes that trace in the
// first line's image. ShowMoveCompanions calls it for costly moves only.
void TFixedArray3D_Form::ShowCameraImageOfCursorTrace() {
  TViewImageForm* viewer = ViewImageForm;
  if (!viewer || !(viewcameramarker1->isChecked() || viewcameratracenumber1->isChecked())) return;
  const int i = NearestCameraTrace(CameraImageTraces, FixedArray.CursorTraceNumber);
  // A negative index means that no picture fits; it must be caught before the cast below turns it
  // into a huge unsigned one.
  if (i < 0) return;
  const std::string& file = CameraImageFiles[static_cast<std::size_t>(i)];
  // The file is opened only when the nearest picture changes. Moves that stay near the same trace
  // just redraw the box.
  if (file != viewer->AuxiliaryFileName) {
    viewer->AuxiliaryFileName = file;
    if (!viewer->OpenImageInViewer(file)) {
      viewer->close();
      return;
    }
  }
  // The box above the trace the picture belongs to.
  CopyImageToImage(Images.ProfileImage1Work, Images.ProfileImage1, SRCCOPY);
  // The copy from the work image has wiped the box of the previous move, so one box stands at a
  // time. It has wiped the picks as well, which is why they are drawn again next.
  DrawMarkerBoxAtTrace(Images.ProfileImage1, CameraImageTraces[static_cast<std::size_t>(i)], kCurrentLineWindow, true);
  if (PickModeOn() && PickSets.ActualPickCount > 0) RedrawPicks();
  Images.ProfileImage1.Repaint();
}

// ---------------------------------------------------------------- movie

void TFixedArray3D_Form::creatempegfile1Click() {
  // The toggle returns the recording state, which is kept here because RecordMovieSlide hands it
  // on with each slide. The callback gives the recorder a way to start a plot.
  CreateMPEGFile =
      ToggleMovieRecording(CreateMPEGFile, this, creatempegfile1, [this] { SpeedButton5Click(creatempegfile1); });
}

// The leading :: picks the free function of the same name; without it the name would mean this
// method. The image band is passed as a callback, so it is captured only when the recorder asks
// for it.
void TFixedArray3D_Form::RecordMovieSlide() {
  ::RecordMovieSlide(CreateMPEGFile, creatempegfile1, [this] { return CaptureDisplayBand(); });
}

// ---------------------------------------------------------------- plot options

void TFixedArray3D_Form::Options1SpeedButtonClick() {
  if (Windows.PlotOptions) Windows.PlotOptions->ShowFor(TPlotOptionsSender::FixedArray3D_Form);
}

// ---------------------------------------------------------------- read-outs

void TFixedArray3D_Form::traceinformationsClick() {
  // The item's check has toggled; the sample list needs the amplitudes.
  if (traceinformations->isChecked() && !ShowAmplitudes->isChecked()) {
    // Qt sends no click signal for setChecked, so the handler is called by hand. Switching the
    // sample list off later leaves the amplitudes on.
    ShowAmplitudes->setChecked(true);
    ShowAmplitudesClick();
  }
  TraceInformationsListBox->setVisible(traceinformations->isChecked());
  SyncReadoutOptions();
}

void TFixedArray3D_Form::ShowCursorInSecondWindowClick() {
  // The item toggles; the mouse reads it.
}

void TFixedArray3D_Form::WiggleWindow1Click() {
  SyncReadoutOptions();
  // Made at the first click and kept in the shared Windows table. This comes before the check is
  // read, so w is valid for closing too.
  if (!Windows.WiggleWindowForm) Windows.WiggleWindowForm = new TWiggleWindowForm(this);
  TWiggleWindowForm* w = Windows.WiggleWindowForm;
  // Written as "not greater than zero" so that zero and NaN are caught along with negative scales:
  // -2 becomes 0.01. With trace normalisation on, or when the window is being closed, the scale is
  // left alone.
  if (WiggleWindow1->isChecked() && !(Header.WiggleScale > 0) && !PlotSettings.TraceNormalize) {
    Header.WiggleScale = 0.01f;
    platform::ShowInformation("wigglescale < 0 - set to 0.01");
  }
  if (!WiggleWindow1->isChecked()) {
    w->close();
    return;
  }
  w->show();
  w->FormShow(true);
}

// Updates all that follows the mouse. The cursor values in FixedArray must already belong to this
// position. With costly false the camera picture and the trace window are left out, while the
// list, the second cursor and the magnifier still follow if switched on.
void TFixedArray3D_Form::ShowMoveCompanions(int window, int x, int y, const TFixedArrayPixelData& data,
                                            bool costly) {
  const auto& f = FixedArray;
  const double time = f.CursorTime;
  // The time as text: fewer decimals for larger values.
  const double m = std::fabs(time);
  // The magnitude decides, with strict limits: 1500 gets one decimal, 25 gets three, and 10 still
  // gets five, as does 0.5.
  const std::string timeText = platform::FormatFixed(time, 8, m > 1000 ? 1 : m > 10 ? 3 : 5);
  if (traceinformations->isChecked()) {
    QListWidget* list = TraceInformationsListBox;
    list->clear();
    // Any window other than the second line or the time slice counts as the first line's view.
    const QWidget* view = window == kSecondLineWindow  ? static_cast<QWidget*>(ProfileImage2View)
                          : window == kTimeSliceWindow ? static_cast<QWidget*>(TimeSliceImageView)
                                                       : static_cast<QWidget*>(ProfileImage1View);
    // x and y belong to the view, while the list is a child of the form, so the point goes through
    // screen coordinates. The 5 pixels keep the list off the cursor itself.
    list->move(mapFromGlobal(view->mapToGlobal(QPoint(x + 5, y + 5))));
    list->addItem(platform::AnsiToQString("trace no: " + Fixed103(f.CursorTraceNumber)));
    list->addItem(platform::AnsiToQString("sample no: " + Fixed103(f.CursorSampleNumber)));
    const std::string distance = "dist.: " + Fixed103(f.CursorDistance);
    const std::string timeLine = "time: " + Fixed103(time);
    // In a plot rotated by 90 degrees the time line comes before the distance; the values stay the
    // same.
    for (const std::string& line : PlotSettings.Rotate90Degree ? std::array{timeLine, distance}
                                                               : std::array{distance, timeLine})
      list->addItem(platform::AnsiToQString(line));
    list->addItem(platform::AnsiToQString("amplitude: " + Fixed103(data.Amplitude)));
    list->setVisible(true);
    list->raise();
  }
  if (ShowCursorInSecondWindow->isChecked() && window == kCurrentLineWindow && !ViewCrossLines->isChecked() &&
      ShowSecondProfile->isChecked()) {
    TImage& second = Images.ProfileImage2;
    // A fresh copy of the work image removes the "x" of the previous move. Picks drawn on the
    // shown image go with it and are plotted again below.
    CopyImageToImage(Images.ProfileImage2Work, second, SRCCOPY);
    if (Settings.PlotPicksOnSecondLine && PickSets.ActualPickCount > 0 && PickModeOn())
      PlotPicksIntoImage(second, Images.ProfileImage2Work, kSecondLineWindow, PickSets.ActualPickCount,
                         PickSets.ActualPicks, 1, PickSets.ActualPickCount, TPickDrawOptions{});
    TCanvas& c = second.Canvas();
    c.Font = Settings.SymbolFont;
    c.Brush.Style = TBrushStyle::Clear;
    // Centres the letter on the cursor. With a letter 6 wide and 13 high, the point 100, 50 gives
    // a text corner at 97, 43.
    c.TextOut(x - c.TextWidth("x") / 2, y - c.TextHeight("x") / 2 - 1, "x");
    second.Repaint();
  }
  if (costly) ShowCameraImageOfCursorTrace();
  UpdateMagnifier(window, x, y);
  if (costly && WiggleWindow1->isChecked() && Windows.WiggleWindowForm) {
    const double end = Header.StartTime + Header.TimeRange;
    const bool inTime = time >= Header.StartTime && time <= end;
    const TProfileRangeGlobals& r = ProfileRange;
    // Equal ends mean that no distance range is set, so every distance passes.
    const bool anyDistance = r.ProfileStart == r.ProfileEnd;
    // The profile may run backwards, hence min and max: from 20 to 5, a distance of 12 is inside.
    const bool inDistance = anyDistance || (f.CursorDistance >= std::min(r.ProfileStart, r.ProfileEnd) &&
                                            f.CursorDistance <= std::max(r.ProfileStart, r.ProfileEnd));
    // Outside the time or distance range the trace window keeps its last picture.
    if (inTime && inDistance) {
      TWiggleWindowForm* w = Windows.WiggleWindowForm;
      const TDisplayWindows& d = DisplayWindows;
      const auto i = static_cast<std::size_t>(window);
      w->ActualizeImage(static_cast<float>(d.WindowTimeStart[i]), static_cast<float>(d.WindowTimeEnd[i]),
                        static_cast<float>(time), window);
      if (w->RadioGroup1->checkedId() == 1)
        w->SetReadout("A: ", "f: ");
      else
        w->SetReadout(Readouts.ShowDepthAmplitude[0], "t: " + timeText);
    }
  }
}

// ---------------------------------------------------------------- magnifier

void TFixedArray3D_Form::StatGlassButtonClick() {
  TDataZoomForm* zoom = Windows.DataZoomForm;
  if (!zoom) return;
  if (!StatGlassButton->isChecked()) {
    zoom->close();
    return;
  }
  // A repeated click does no harm: Qt moves a filter that is already installed instead of adding a
  // second.
  zoom->installEventFilter(this);
  zoom->show();
  DataZoom.ZoomFormHost = 2;
  // The image fills the zoom window's scroll box.
  TImageControl* image = zoom->Image1;
  const QSize area = zoom->ScrollBox1 ? zoom->ScrollBox1->viewport()->size() : image->size();
  // The image grows to the visible area but never shrinks, and stays at least one pixel each way:
  // an area 300 wide with an image of 420 keeps 420.
  image->SetImageSize(std::max(area.width(), std::max(image->width(), 1)),
                      std::max(area.height(), std::max(image->height(), 1)));
  image->setVisible(true);
}

void TFixedArray3D_Form::UpdateMagnifier(int window, int x, int y) {
  TDataZoomForm* zoom = Windows.DataZoomForm;
  if (!StatGlassButton->isChecked() || !zoom || !zoom->isVisible()) return;
  TImage& target = zoom->Image1->Image();
  if (target.Width() <= 0 || target.Height() <= 0) return;
  if (PlotSettings.Rotate90Degree || PlotSettings.FlipYAxis) {
    // Rotated or flipped: the line's own picture stretched.
    StretchMagnifierNeighbourhood(target, Images.ProfileImage1, x, y);
  } else {
    // The neighbourhood rendered from the cursor window's file; the corners'
    // conversions must not move the cursor read-outs.
    auto& f = FixedArray;
    const double distance = f.CursorDistance, time = f.CursorTime;
    const std::int32_t trace = f.CursorTraceNumber, sample = f.CursorSampleNumber;
    int a = 0, b = 0;
    MagnifierHalfSize(target, a, b);
    double t0 = 0, t1 = 0;
    // The two corners lie a half size from the cursor: with a = 40 and b = 30, the point 200, 150
    // gives 160, 120 and 240, 180.
    const double x0 = FixedArrayPixelToData(x - a, y - b, window, t0, readoutOptions_).Distance;
    const double x1 = FixedArrayPixelToData(x + a, y + b, window, t1, readoutOptions_).Distance;
    // Put back before the rendering, since a failed one returns early.
    f.CursorDistance = distance;
    f.CursorTime = time;
    f.CursorTraceNumber = trace;
    f.CursorSampleNumber = sample;
    TMagnifierTarget range;
    range.Image = &target;
    // Index 0 and -1, Qt's value for no choice, both mean the full range.
    range.FullDistance = zoom->ComboBox1->currentIndex() <= 0;
    range.FullTime = zoom->ComboBox2->currentIndex() <= 0;
    if (!RenderMagnifierRange(range, x0, x1, t0, t1, Header.DataFileNames[static_cast<std::size_t>(window)])) return;
    // The cursor window's header is loaded again after the rendering, because ShowMoveCompanions
    // goes on to read the start time and time range from the shared Header.
    LoadFileHeaderOfSlot(window);
  }
  // The cursor's place: the centre of the data area.
  int cx = 0, cy = 0;
  MagnifierCentre(target, cx, cy);
  DrawCrossMarker(target.Canvas(), cx, cy);
  target.Repaint();
  zoom->Image1->update();
}
