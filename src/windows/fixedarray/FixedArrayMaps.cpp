// The fixed-array viewer's two maps: the line map ("profile line (trace
// header coord.)") shows where its lines lie, the web map ("gps map") lays
// them and the viewer's time slice onto the map; on every n-th mouse move
// both mark the receiver (and shot) of the trace under the cursor. Closing
// the viewer closes both.
#include "windows/fixedarray/FixedArray3DForm.h"

#include "datafile/ProfileRange.h"
#include "datafile/SlotHeader.h"
#include "fixedarray/FixedArrayDisplay.h"
#include "fixedarray/FixedArrayMapSlice.h"
#include "fixedarray/FixedArrayPicks.h"
#include "fixedarray/FixedArrayState.h"
#include "geometry/LineMap.h"
#include "geometry/TraceHeaderImport.h"
#include "geometry/WebMap.h"
#include "graphics/TraceDrawing.h"
#include "model/HeaderGlobals.h"
#include "model/PlotSettings.h"
#include "model/ProcessingStatus.h"
#include "model/Settings.h"
#include "platform/Dialogs.h"
#include "platform/Rounding.h"
#include "windows/geometry/GPSMapForm.h"
#include "windows/geometry/IntChoiceForm.h"

#include <QAction>
#include <QCheckBox>
#include <QClipboard>
#include <QGuiApplication>
#include <QListWidget>
#include <QPainter>
#include <QRadioButton>
#include <QSlider>
#include <QSpinBox>
#include <QStackedWidget>
#include <QToolButton>

#include <algorithm>

namespace {

// Shows the viewer's lines on a line map and a web map and follows the cursor on both.
// profileline1Click and gpsmap1Click open and close the map windows, which are reached through
// Windows and may serve other windows too. MarkCursorOnMaps marks the trace last read into
// TraceIo, so both click handlers switch the amplitude read-out on first.
// ViewSliceFixedArray3DClick paints the time slice on the web map's still picture, which
// AppendWebMapToBand can join to an image band. Line files count from 1, so ViewerLines leaves out
// entry 0.
std::vector<std::string> ViewerLines() {
  const auto& f = FixedArray;
  return {f.FixedArrayLineFiles.begin() + 1, f.FixedArrayLineFiles.begin() + 1 + f.FixedArrayLineCount};
}

// Reflects the trace header read last. A position still needed later has to be taken before
// another trace is read.
TIntChoiceForm::TTracePosition PositionOfCurrentTrace() {
  const TTraceHeaderRecord& h = TraceIo.TraceHeader();
  return {h.ReceiverX, h.ReceiverY, h.ReceiverZ, h.ShotX, h.ShotY, h.ShotZ};
}

} // namespace

// Asks both the item and the window: the item can be ticked while the form is hidden, and the form
// can be open on behalf of another window.
bool TFixedArray3D_Form::LineMapShown() const {
  return profileline1->isChecked() && Windows.IntChoiceForm && Windows.IntChoiceForm->isVisible();
}

// A true answer proves that GPSMapForm exists; UpdateMapSlice and RecentreWebMap rely on that when
// they use it.
bool TFixedArray3D_Form::WebMapShown() const {
  return gpsmap1->isChecked() && Windows.GPSMapForm && Windows.GPSMapForm->isVisible();
}

void TFixedArray3D_Form::profileline1Click() {
  // The item has toggled itself; the marks need the trace under the cursor.
  const bool on = profileline1->isChecked();
  if (!ShowAmplitudes->isChecked() && on) {
    ShowAmplitudes->setChecked(true);
    // setChecked emits no clicked signal, so the handler is called directly.
    ShowAmplitudesClick();
  }
  SyncReadoutOptions();
  if (!on) {
    if (Windows.IntChoiceForm) Windows.IntChoiceForm->close();
    return;
  }
  if (Windows.IntChoiceForm) {
    Windows.IntChoiceForm->close();
    // Closing the map can release the item. It is ticked again here, as LineMapShown would
    // otherwise answer false.
    profileline1->setChecked(true);
  } else {
    Windows.IntChoiceForm = new TIntChoiceForm();
  }
  TIntChoiceForm* map = Windows.IntChoiceForm;
  map->InputListBox->setMinimumWidth(2 * map->InputListBox->sizeHint().width());
  map->show();
  // Cleared just before the lines are shown, so that the warning below speaks of this run and not
  // of an earlier one.
  LineMap.ZeroTraceCoordinatesFound = false;
  map->ShowFixedArrayLinePositions(ViewerLines());
  if (LineMap.ZeroTraceCoordinatesFound) platform::ShowWarning("0 values for traceheadercoordinates found");
}

// The callbacks and the list of lines are set before the window is shown, then FormShow starts the
// fixed-array mode and ResetPosition places the map. An empty map key skips FormShow; that or a
// failed FormShow closes the window and releases the item.
void TFixedArray3D_Form::gpsmap1Click() {
  TGPSMapForm* map = Windows.GPSMapForm;
  if (map) map->UseBitmapImage->setChecked(false);
  // The item has toggled itself.
  if (!ShowAmplitudes->isChecked() && gpsmap1->isChecked()) {
    ShowAmplitudes->setChecked(true);
    ShowAmplitudesClick();
  }
  SyncReadoutOptions();
  if (!gpsmap1->isChecked()) {
    if (map) map->close();
    return;
  }
  if (!map) Windows.GPSMapForm = map = new TGPSMapForm(this);
  // Only the map opened from here releases the item when it closes.
  // The map may be another window's and outlive this one.
  const QPointer<TFixedArray3D_Form> self(this);
  map->OnClosed = [self] {
    if (self && WebMap.WebMapMode == kWebMapModeFixedArray) self->gpsmap1->setChecked(false);
  };
  map->FixedArrayLines = ViewerLines();
  // Gives the middle of the shown line, so a line from x 100 to 300 gives 200. It reads the shared
  // state when it is called; without a line it answers false and leaves x and y alone.
  map->FixedArrayCentre = [](double& x, double& y) {
    const auto& f = FixedArray;
    if (f.FixedArrayLineCount < 1) return false;
    x = 0.5 * (f.ShownLineStartX + f.ShownLineEndX);
    y = 0.5 * (f.ShownLineStartY + f.ShownLineEndY);
    return true;
  };
  map->OnViewFixedArraySlice = [self] {
    if (self) self->ViewSliceFixedArray3DClick();
  };
  map->show();
  if (Settings.GpsMapApiKey.empty() || !map->FormShow(kWebMapModeFixedArray)) {
    map->close();
    gpsmap1->setChecked(false);
    return;
  }
  map->ResetPosition(false);
}

// The line map is closed in any case. The web map is closed only while this viewer's item is
// ticked, since otherwise it may belong to another window.
void TFixedArray3D_Form::CloseMaps() {
  if (Windows.IntChoiceForm) Windows.IntChoiceForm->close();
  profileline1->setChecked(false);
  if (gpsmap1->isChecked()) {
    gpsmap1->setChecked(false);
    if (Windows.GPSMapForm) Windows.GPSMapForm->close();
  }
}

// WebMapShown has to be asked first, because the last test reaches into the map window.
void TFixedArray3D_Form::UpdateMapSlice() {
  if (WebMapShown() && FixedArray.TimeSlicesAvailable && Windows.GPSMapForm->ShowSlicesFixedArray3D->isChecked())
    ViewSliceFixedArray3DClick();
}

void TFixedArray3D_Form::RecentreWebMap() {
  if (!WebMapShown()) return;
  Windows.GPSMapForm->UseBitmapImage->setChecked(false);
  Windows.GPSMapForm->ResetPosition(true);
}

// Returns at once on moves the caller does not mark as costly. On the others it may read up to
// several traces, so the order of reads and position copies matters.
void TFixedArray3D_Form::MarkCursorOnMaps(int window, int x, int y, const TFixedArrayPixelData& data, bool costly) {
  if (!costly) return;
  TIntChoiceForm* lineMap = Windows.IntChoiceForm;
  // In pick mode the line map with its current picks shows the position.
  if (PickModeOn() && lineMap && lineMap->isVisible() && lineMap->ShowCurrentPicks->isChecked()) {
    const TTraceHeaderRecord& h = TraceIo.TraceHeader();
    lineMap->ActualizeActPosition(true, clRed, h.ReceiverX, h.ReceiverY, 3);
    // During a continuous pick drag the pick set changes under the cursor, so the picks on the map
    // are brought up to date as well.
    if (ContinuousPick->isChecked() && FixedArrayPicks.PickDragActive)
      lineMap->ActualizeCurrentPicks(false, PickColorPanelColor, 2);
  }
  const bool onLineMap = LineMapShown(), onWebMap = WebMapShown();
  if (!onLineMap && !onWebMap) return;
  const auto& f = FixedArray;
  if (window == kTimeSliceWindow) {
    // The slice's vertical axis is the line position: its header holds the
    // slice file.
    const double row = PlotSettings.Rotate90Degree ? data.ScreenX : data.ScreenY;
    const double ti = Header.TraceIncrement, dt = Header.TimeIncrement;
    // The distance from the profile start divided by the trace spacing, counted from 1: start 10,
    // spacing 0.5 and cursor 12 give (12 - 10) / 0.5 = 4, so trace 5. A spacing of 0 gives trace
    // 1.
    const std::int32_t trace =
        ti != 0 ? platform::Round32Plus((f.CursorDistance - ProfileRange.ProfileStart) / ti, 1) : 1;
    // Held between 1 and the line count, as the result is used as an index into the line files.
    const std::int32_t line = std::clamp(
        dt != 0 ? platform::Round32Plus((row - Header.StartTime) / dt, 1) : 1, 1, f.FixedArrayLineCount);
    ReadOneTraceOfFile(f.FixedArrayLineFiles[static_cast<std::size_t>(line)], std::max(trace, 1));
    LoadFileHeaderOfSlot(kTimeSliceWindow);
  }
  // Copied before the lookup below reads another trace.
  const TIntChoiceForm::TTracePosition first = PositionOfCurrentTrace();
  const bool secondOnLineMap = onLineMap && lineMap->ShowSecondLinePosition->isChecked();
  const bool secondOnWebMap = onWebMap && Windows.GPSMapForm->ShowSecondLine->isChecked();
  // The second line costs a further trace read, so it is looked up only when its profile is shown,
  // there are two lines and a map asks for it.
  const bool second = ShowSecondProfile->isChecked() && f.FixedArrayLineCount > 1 && (secondOnLineMap || secondOnWebMap);
  TIntChoiceForm::TTracePosition next;
  if (second) {
    // The second line's trace at the same place; the cursor read-outs and
    // the header come back from the current line afterwards.
    TFixedArrayReadoutOptions lookup = readoutOptions_;
    lookup.TraceLookup = true;
    double time = 0;
    FixedArrayPixelToData(x, y, kSecondLineWindow, time, lookup);
    next = PositionOfCurrentTrace();
    // Repeats the lookup for the current line, so that the cursor state no longer describes the
    // second one.
    if (window == kCurrentLineWindow) FixedArrayPixelToData(x, y, kCurrentLineWindow, time, lookup);
  }
  if (onLineMap) lineMap->MarkCursorTraces(first, secondOnLineMap && second ? &next : nullptr);
  if (onWebMap) {
    TGPSMapForm* map = Windows.GPSMapForm;
    // The web map takes Y before X, the reverse of the line map call above. The first argument is
    // true for the first mark and false for the marks added to it.
    map->ActualizeActPosition(true, 255, 1, 5, first.ReceiverY, first.ReceiverX);
    if (map->ShowShotPositions->isChecked()) map->ActualizeActPosition(false, 32768, 2, 5, first.ShotY, first.ShotX);
    if (secondOnWebMap && second) {
      map->ActualizeActPosition(false, 0, 3, 5, next.ReceiverY, next.ReceiverX);
      map->ActualizeActPosition(false, 16711680, 4, 5, next.ShotY, next.ShotX);
    }
  }
}

// Turns the live map into a still picture, computes the slice samples between the lines and paints
// each as a coloured square. Missing map bounds, fewer than two lines or a failed computation end
// it before anything is painted.
void TFixedArray3D_Form::ViewSliceFixedArray3DClick() {
  TGPSMapForm* map = Windows.GPSMapForm;
  if (!map) return;
  map->UseBitmapImage->setChecked(true);
  if (WebMap.WebMapMode == kWebMapModeFixedArray) map->AddToClipboard->show();
  if (!map->GenerateMinMaxLatitudeAndLongitude()) return;
  map->CopyGMapToImage();
  map->MapStack->setCurrentWidget(map->Image1);
  MapSliceSamples.clear();
  if (FixedArray.FixedArrayLineCount < 2) return;
  LoadFileHeaderOfSlot(kCurrentLineWindow);
  std::int32_t firstScan = 1, lastScan = 1;
  // Without a shown range the whole line is taken, and at least one trace even if the header
  // counts none.
  if (!ShownTraceRange(firstScan, lastScan)) lastScan = std::max(Header.TraceCount, 1);
  // The values are plain means: no trace normalisation while they are made.
  const bool normalize = PlotSettings.TraceNormalize;
  PlotSettings.TraceNormalize = false;
  // The progress memo tells the scan every 100 scans.
  TProcessingStatusChannel& status = ProcessingStatus;
  status.Show();
  status.Memo1.Clear();
  const auto progress = [map, &status](std::int32_t scan, std::int32_t last) {
    // repaint draws at once and does not wait for the event loop, which stands still while the
    // samples are computed.
    map->Image1->repaint();
    status.Memo1.Clear();
    status.Memo1.Add("generate timeslice ");
    status.Memo1.Add("scan " + std::to_string(scan) + " of " + std::to_string(last));
  };
  const bool made = ComputeFixedArrayMapSlice(map->FixedArrayTotalTime->isChecked(), TimeSliceTrackBar->value(),
                                              TimeSliceSmoothing->value(), firstScan, lastScan, MapSliceSamples,
                                              progress);
  status.Close();
  // Put back before the result is tested, so the user's setting also returns after a failure.
  PlotSettings.TraceNormalize = normalize;
  if (!made) return;
  RealizeFixedArrayPalette(FixedArray.TimeSlicePaletteIndex);
  QImage& picture = map->Image1->Picture;
  // Half the size centres the square on the receiver: size 5 gives shift 2, so a receiver at pixel
  // 100 is covered from 98 to 102.
  const int size = map->FixedArraySliceSize->value(), shift = size / 2;
  {
    // The painter has a block of its own so that painting has ended when the picture is copied
    // into Image1Work.
    QPainter painter(&picture);
    for (const TFixedArrayMapSample& s : MapSliceSamples) {
      std::int32_t index = 0;
      AmplitudeToColorIndex(index, false, s.Value, 0, 0);
      // A TColor holds red in its lowest byte, then green, then blue; the fill below takes it
      // apart in that order.
      const TColor c = PaletteEntryColor(index);
      double lat = 0, lon = 0;
      GenerateLatLonCoordinates(s.ReceiverX, s.ReceiverY, lon, lat);
      int px = 0, py = 0;
      WebMapPixelOf(lat, lon, px, py);
      px -= shift, py -= shift;
      // Tests the upper left corner after the shift. A square that starts at or beyond the left or
      // top edge is dropped whole, while one crossing the right or lower edge is cut off by the
      // painter.
      if (px > 0 && px < picture.width() && py > 0 && py < picture.height())
        painter.fillRect(px, py, size, size, QColor(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF));
    }
    // The colour scale of the values at the lower left.
    TImage scale(50, 200);
    DrawColorBar(scale.Canvas(), clWhite, 0, 0, 50, 200, "value");
    // The bar is 200 pixels high: in a picture 600 high it starts at 400, in one lower than 200 it
    // starts at the top.
    painter.drawImage(0, std::max(0, picture.height() - 200), scale.Picture().Picture());
  }
  map->Image1Work = picture;
  map->Image1->update();
}

// Gives the band back unchanged unless the item, the map's clipboard box and its bitmap mode are
// all on and there is a picture.
QImage TFixedArray3D_Form::AppendWebMapToBand(const QImage& band) {
  TGPSMapForm* map = Windows.GPSMapForm;
  if (!gpsmap1->isChecked() || !map || !map->AddToClipboard->isChecked() || !map->UseBitmapImage->isChecked())
    return band;
  const QImage& m = map->Image1->Picture;
  if (m.isNull()) return band;
  // The map alone goes to the clipboard here, while the joined picture is returned to the caller.
  QGuiApplication::clipboard()->setImage(m);
  // Beside the band when the map is higher than wide, else below it.
  const bool right = m.height() > m.width();
  // With a band of 800 by 600, a map of 400 by 500 goes beside it and gives 1200 by 600; a map of
  // 500 by 400 goes below and gives 800 by 1000. The rest is filled white.
  QImage joined(right ? band.width() + m.width() : std::max(band.width(), m.width()),
                right ? std::max(band.height(), m.height()) : band.height() + m.height(), QImage::Format_RGB32);
  joined.fill(Qt::white);
  QPainter painter(&joined);
  painter.drawImage(0, 0, band);
  painter.drawImage(right ? band.width() : 0, right ? 0 : band.height(), m);
  return joined;
}
