// The geometry views of the 2D window's CMP panel: "show stand.geometry"
// sketches the standard geometry in the box, "view geomety" shows the whole
// shot/receiver layout in the line map or, with "use GPS Map", in the web
// map beside a small CMP-coverage chart (a click enlarges it into the
// single chart window), a shot chosen in the table is drawn in the map
// that is open, and the right mouse button drags the table aside. The views read a copy of the line (DUMMYDAT.DAT) with the
// geometry in its trace headers; the line itself is not touched.
#include "windows/analysis2d/DataAnalysisForm.h"

#include "analysis2d/MouseReadouts.h"
#include "geometry/CmpGeometry.h"
#include "geometry/TraceHeaderUpdate.h"
#include "geometry/LineMap.h"
#include "geometry/WebMap.h"
#include "graphics/Canvas.h"
#include "model/HeaderGlobals.h"
#include "model/Settings.h"
#include "platform/Dialogs.h"
#include "platform/widgets/LineChart.h"
#include "velocity/CmpPanel.h"
#include "velocity/CmpSorting.h"
#include "windows/analysis2d/DataAnalysisCrosshole.h"
#include "windows/analysis2d/SingleChartForm.h"
#include "windows/geometry/GPSMapForm.h"
#include "windows/geometry/IntChoiceForm.h"
#include "windows/geometry/TraceHeaderForm.h"

#include <QCheckBox>
#include <QLabel>
#include <QMouseEvent>
#include <QPixmap>
#include <QTableWidget>
#include <QToolButton>

#include <algorithm>
#include <cmath>

namespace {

constexpr TColor kSketchGreen = 0x008000;
constexpr TColor kMapBlue = 0xFF0000;
constexpr std::int32_t kLineMapGeometryMode = 5;

struct TSketchScale {
  double XMin = 0, YMin = 0, Sx = 1, Sy = 1;
  TPoint Pixel(double x, double y) const {
    return {static_cast<int>(std::lround((x - XMin) * Sx)) + 5, static_cast<int>(std::lround((y - YMin) * Sy)) + 5};
  }
};

// Equal bounds are widened so that the scale stays finite.
void Widen(double& low, double& high) {
  if (low == high) low -= 1, high += 1;
}

void Symbol(TCanvas& c, const TPoint& p, bool circle, TColor outline, TColor fill) {
  c.Pen = {outline, 1, TPenStyle::Solid, TPenMode::Copy};
  c.Brush = {fill, TBrushStyle::Solid};
  if (circle)
    c.Ellipse(p.x - 3, p.y - 3, p.x + 3, p.y + 3);
  else
    c.Rectangle(p.x - 3, p.y - 3, p.x + 3, p.y + 3);
}

bool LineMapShowsGeometry() {
  return Windows.IntChoiceForm && LineMap.LineChoiceMode == kLineMapGeometryMode;
}

bool WebMapShowsGeometry() { return Windows.GPSMapForm && WebMap.WebMapMode == kWebMapModeGeometry; }

// A move over the table (or the crosshole file grid) counts as a mouse move
// of the window, so the slow read-outs keep their rhythm, and brings an
// open trace-header window forward on the primary line, whose traces the
// table lists. The right mouse button held over the table drags it across
// box 1 (it may hide what the user wants to see); the position is taken on
// screen, as the table moves under the cursor.
class TGridMoveFilter : public QObject {
public:
  TGridMoveFilter(QWidget* owner, QWidget* dragged) : QObject(owner), dragged_(dragged) {}
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() != QEvent::MouseMove && event->type() != QEvent::MouseButtonPress) return false;
    const auto* mouse = static_cast<QMouseEvent*>(event);
    const QPoint at = mouse->globalPosition().toPoint();
    if (event->type() == QEvent::MouseMove) {
      ++MouseReadouts.MouseMoveCount;
      if (Windows.TraceHeaderForm && Windows.TraceHeaderForm->isVisible()) {
        TraceHeaderWindow.InputDataFileName = Header.DataFileNames[1];
        Windows.TraceHeaderForm->raise();
      }
      if (dragged_ && (mouse->buttons() & Qt::RightButton) && at != last_)
        dragged_->move(dragged_->pos() + (at - last_));
    }
    last_ = at;
    return false;
  }

private:
  QWidget* dragged_;
  QPoint last_;
};

} // namespace

void TDataAnalysis::BuildCmpGeometryViews() {
  StandardGeometrySketch =
      std::make_unique<TBitmap>(StandardGeometryImage->width(), StandardGeometryImage->height());
  CMPCoverage = new platform::TLineChart(this);
  CMPCoverage->setObjectName("CMPCoverage");
  CMPCoverage->Caption = "CMP coverage";
  CMPCoverage->setToolTip("CMP coverage");
  CMPCoverage->hide();
  connect(ShowStandardGeometry, &QToolButton::clicked, this, [this] { ShowStandardGeometryClick(); });
  connect(ViewCompleteGeometry, &QToolButton::toggled, this, [this](bool down) { ViewCompleteGeometryClick(down); });
  connect(ViewGeometryWithinGPSMap, &QCheckBox::clicked, this, [this] { ViewGeometryWithinGPSMapClick(); });
  connect(CMPCoverage, &platform::TLineChart::Clicked, this, [this] { CMPCoverageClick(); });
  EditStringGrid1->viewport()->installEventFilter(new TGridMoveFilter(EditStringGrid1, EditStringGrid1));
  EditStringGrid1->viewport()->setMouseTracking(true);
  // The crosshole file grid shares the table's mouse handling (only the
  // table itself is dragged) and its cell choice, which reads the table.
  QTableWidget* crosshole = CrossholePanel->Crosshole_StringGrid1;
  crosshole->viewport()->installEventFilter(new TGridMoveFilter(crosshole, nullptr));
  crosshole->viewport()->setMouseTracking(true);
  for (QTableWidget* grid : {EditStringGrid1, crosshole})
    connect(grid, &QTableWidget::currentCellChanged, this,
            [this](int row, int column, int, int) { EditStringGrid1SelectCell(row, column); });
}

void TDataAnalysis::ShowStandardGeometryClick() { DrawStandardGeometrySketch(); }

void TDataAnalysis::DrawStandardGeometrySketch() {
  if (!CMPConvertTextToInput()) return;
  const TStandardGeometrySettings& s = CmpPanel.Std;
  const bool gps = s.LineDirection == 4;
  const double along = gps ? s.ShotStart : 0;
  const double first = s.FirstReceiver + along, left = s.LeftShotReceiver + along;
  const double right = s.RightShotReceiver + along, last = s.LastReceiver + along;
  double xmin = std::min({first, last, static_cast<double>(s.ShotStart)});
  double xmax = std::max({first, last, static_cast<double>(s.ShotStart)});
  double ymin = std::min(s.ReceiverOffset, s.ShotOffset), ymax = std::max(s.ReceiverOffset, s.ShotOffset);
  if (gps) {
    xmin = std::min(xmin, 0.0), xmax = std::max(xmax, 0.0);
    ymin = std::min(ymin, 0.0), ymax = std::max(ymax, 0.0);
  }
  Widen(xmin, xmax);
  Widen(ymin, ymax);
  TBitmap& image = *StandardGeometrySketch;
  TSketchScale scale{xmin, ymin, (image.Width() - 10) / (xmax - xmin), (image.Height() - 10) / (ymax - ymin)};
  TCanvas& c = image.Canvas();
  c.Brush = {clWhite, TBrushStyle::Solid};
  c.FillRect({0, 0, image.Width(), image.Height()});
  if (gps) Symbol(c, scale.Pixel(0, 0), true, clBlack, clWhite);
  Symbol(c, scale.Pixel(s.ShotStart, s.ShotOffset), true, clBlack, clBlack);
  if (left > first) Symbol(c, scale.Pixel(left, s.ReceiverOffset), false, clRed, clWhite);
  if (right < last) Symbol(c, scale.Pixel(right, s.ReceiverOffset), false, kSketchGreen, clWhite);
  Symbol(c, scale.Pixel(first, s.ReceiverOffset), false, clRed, clRed);
  Symbol(c, scale.Pixel(last, s.ReceiverOffset), false, kSketchGreen, kSketchGreen);
  StandardGeometryImage->setPixmap(QPixmap::fromImage(image.Picture()));
}

void TDataAnalysis::CloseCompleteGeometryView() {
  if (LineMapShowsGeometry()) {
    Windows.IntChoiceForm->OnGeometryViewClosed = nullptr;
    Windows.IntChoiceForm->close();
  }
  if (WebMapShowsGeometry()) {
    Windows.GPSMapForm->OnGeometryViewClosed = nullptr;
    Windows.GPSMapForm->close();
  }
}

void TDataAnalysis::ViewCompleteGeometryClick(bool down) {
  CMPCoverage->setFixedWidth(110);
  CMPCoverage->setVisible(down);
  if (!down) {
    CloseCompleteGeometryView();
    return;
  }
  PlaceCmpOverlays();
  CMPCoverage->raise();
  const auto release = [this] {
    const QSignalBlocker quiet(ViewCompleteGeometry);
    ViewCompleteGeometry->setChecked(false);
    CMPCoverage->hide();
  };
  // The maps read the geometry from the trace headers of a copy.
  const std::string line = Header.DataFileNames[1];
  if (!SaveGeometryToTraceHeaders(CmpGeometry, false)) {
    release();
    return;
  }
  Header.DataFileNames[1] = Settings.ProjectDirectory + "/DUMMYDAT.DAT";
  GeometryViewShot = 0;
  LineMap.ProfileLineCount = 1;
  bool zeros = false;
  if (ViewGeometryWithinGPSMap->isChecked()) {
    if (!Windows.GPSMapForm) Windows.GPSMapForm = new TGPSMapForm(this);
    TGPSMapForm* map = Windows.GPSMapForm;
    map->show();
    if (!Settings.GpsMapApiKey.empty() && map->FormShow(kWebMapModeGeometry)) {
      map->OnGeometryViewClosed = release;
      zeros = WebMap.ZeroTraceCoordinatesFound;
    } else {
      ViewGeometryWithinGPSMap->setChecked(false);
      map->close();
    }
  } else {
    if (!Windows.IntChoiceForm) Windows.IntChoiceForm = new TIntChoiceForm(this);
    TIntChoiceForm* map = Windows.IntChoiceForm;
    map->OnGeometryViewClosed = nullptr;
    map->show();
    map->ShowShotReceiverGeometry(kLineMapGeometryMode);
    map->OnGeometryViewClosed = release;
    map->raise();
    zeros = LineMap.ZeroTraceCoordinatesFound;
  }
  Header.DataFileNames[1] = line;
  if (zeros) platform::ShowWarning("0 values for traceheadercoordinates found");
  DrawCmpCoverageChart();
}

void TDataAnalysis::ViewGeometryWithinGPSMapClick() {
  if (!ViewCompleteGeometry->isChecked()) return;
  // The map used so far closes; the next "view geomety" opens the other.
  if (ViewGeometryWithinGPSMap->isChecked()) {
    if (LineMapShowsGeometry()) {
      Windows.IntChoiceForm->OnGeometryViewClosed = nullptr;
      Windows.IntChoiceForm->close();
    }
  } else if (WebMapShowsGeometry()) {
    Windows.GPSMapForm->OnGeometryViewClosed = nullptr;
    Windows.GPSMapForm->close();
  }
}

void TDataAnalysis::DrawCmpCoverageChart() {
  const TCmpGeometry& g = CmpGeometry;
  const std::vector<std::int32_t> coverage = CmpCoverage(g);
  const std::int32_t low = std::max(g.CmpRange.Lowest, 0), high = g.CmpRange.Highest;
  std::int32_t least = 0, most = 0;
  bool any = false;
  for (std::int32_t n = low; n <= high && static_cast<std::size_t>(n) < coverage.size(); ++n) {
    const std::int32_t v = coverage[static_cast<std::size_t>(n)];
    least = any ? std::min(least, v) : v, most = any ? std::max(most, v) : v, any = true;
  }
  platform::TLineChart* chart = CMPCoverage;
  chart->XRange = {static_cast<double>(low), static_cast<double>(std::max(high, low + 1))};
  chart->YRange = {static_cast<double>(least), static_cast<double>(std::max(most, least + 1))};
  chart->ClearGraf();
  chart->DataColor = Qt::black;
  chart->LineWidth = 1;
  chart->MoveTo(0, 0);
  for (std::int32_t n = low; n <= high && static_cast<std::size_t>(n) < coverage.size(); ++n)
    chart->DrawTo(n, coverage[static_cast<std::size_t>(n)]);
  chart->ShowGraf();
}

void TDataAnalysis::CMPCoverageClick() {
  const TCmpGeometry& g = CmpGeometry;
  const std::vector<std::int32_t> coverage = CmpCoverage(g);
  const std::int32_t low = std::max(g.CmpRange.Lowest, 0), high = g.CmpRange.Highest;
  // The chart takes the values by CMP number (entry 0 is CMP 0).
  const std::vector<float> values(coverage.begin(), coverage.end());
  if (high < low || values.empty()) return;
  TSingleChartForm* chart = SingleChartForm(this);
  chart->setWindowTitle("view graph traceheader coordinate");
  chart->FormShow(TSingleChartSender::CmpCoverage);
  chart->show();
  chart->ShowSingleChart01(low, high, 1, values, "CMP coverage");
  chart->raise();
}

void TDataAnalysis::EditStringGrid1SelectCell(int row, int column) {
  if (column != 0 || row < 0 || !ViewCompleteGeometry->isChecked() || !SpeedCMPProcessing->isChecked()) return;
  const QTableWidgetItem* item = EditStringGrid1->item(row, 0);
  if (!item) return;
  bool number = false;
  const std::int32_t shot = item->text().trimmed().toInt(&number);
  if (!number) return;
  const TCmpGeometry& g = CmpGeometry;
  if (ViewGeometryWithinGPSMap->isChecked()) {
    if (!WebMapShowsGeometry()) return;
    Windows.GPSMapForm->ViewCMPGeometry(false, shot);
    GeometryViewShot = shot;
    return;
  }
  if (!Windows.IntChoiceForm) return;
  TIntChoiceForm* map = Windows.IntChoiceForm;
  std::vector<TEnsembleEntry> list;
  SelectEnsembleTraces(shot, TEnsembleKind::Shot, g, list);
  SortEnsembleTraces(TEnsembleKind::Shot, list);
  map->ActualizeActPosition(true, clBlack, 0, 0, 1);
  std::int32_t first = 0;
  for (const TEnsembleEntry& e : list) {
    if (e.Trace < 1 || e.Trace > g.Count()) continue;
    const auto i = static_cast<std::size_t>(e.Trace - 1);
    map->ActualizeActPosition(false, clRed, g.ReceiverX[i], g.ReceiverY[i], 3);
    if (first == 0) first = e.Trace;
  }
  if (first > 0) {
    const auto i = static_cast<std::size_t>(first - 1);
    map->ActualizeActPosition(false, kMapBlue, g.ShotX[i], g.ShotY[i], 3);
  }
}
