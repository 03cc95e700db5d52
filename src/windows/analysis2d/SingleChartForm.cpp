/*
 * Draws one curve at a time in a tool window and lets the user edit a trace-header column by mouse
 * in the chart itself. FormShow turns the sender into Mode, and one of the three plot routines
 * then fills the chart between BeginPlot and EndPlot. In column mode the data is the shared
 * SingleChartTable: MouseDown and SmoothClick run a calculation on its values, hand the resulting
 * span to WriteColumnToTable and plot again. The velocity-depth curve has no such table, so the
 * form keeps its own copy for replotting. FormShow has to come before plotting, because replot,
 * mouse handling and closing all branch on Mode.
 */
#include "windows/analysis2d/SingleChartForm.h"

#include "base/NumberText.h"
#include "model/HeaderGlobals.h"
#include "platform/Dialogs.h"
#include "platform/QtValues.h"
#include "platform/widgets/FormHelpers.h"
#include "platform/widgets/LineChart.h"

#include <QBoxLayout>
#include <QButtonGroup>
#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QToolButton>

#include <algorithm>

using platform::TChartGrid;
using platform::TChartMouseAction;

namespace {

QToolButton* ToolButton(QWidget* parent, const char* name, const char* text, const char* hint,
                        bool checkable) {
  auto* b = new QToolButton(parent);
  b->setObjectName(name);
  b->setText(text);
  b->setToolTip(hint);
  b->setCheckable(checkable);
  return b;
}

QRadioButton* Radio(QWidget* parent, QLayout* layout, const char* name, const char* text) {
  auto* r = new QRadioButton(text, parent);
  r->setObjectName(name);
  layout->addWidget(r);
  return r;
}

// The trace increment the chart positions traces with.
double Increment() { return Header.TraceIncrement; }

} // namespace

// As a Qt::Tool window the form stays above its parent.
TSingleChartForm::TSingleChartForm(QWidget* parent)
    : TShellForm("SingleChartForm", "view graph traceheader coordinate", parent) {
  setWindowFlag(Qt::Tool);
  setSizeGripEnabled(true);
  resize(560, 420);
  BuildControls();
}

// Runs once, from the constructor. The other methods use the control pointers without testing
// them, so each control they touch must be created here.
void TSingleChartForm::BuildControls() {
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  ActualChart = new platform::TLineChart(this);
  ActualChart->setObjectName("ActualChart");
  column->addWidget(ActualChart, 1);

  ControlPanel = new QWidget(this);
  ControlPanel->setObjectName("ControlPanel");
  auto* row = new QHBoxLayout(ControlPanel);
  Replot = ToolButton(ControlPanel, "Replot", "replot", "replot histograms with actual parameters", false);
  SpeedButton7 = ToolButton(ControlPanel, "SpeedButton7", "copy", "copy sum spectrum to clipboard", false);
  row->addWidget(Replot);
  row->addWidget(SpeedButton7);

  CoordinatePanel = new QWidget(ControlPanel);
  CoordinatePanel->setObjectName("CoordinatePanel");
  auto* coords = new QHBoxLayout(CoordinatePanel);
  coords->setContentsMargins(0, 0, 0, 0);
  Interpolate = ToolButton(CoordinatePanel, "Interpolate", "interpolate",
                           "activate this option for an interpolation between two points", true);
  coords->addWidget(Interpolate);
  InterpolateGroupBox = new QGroupBox("interpolate choice", CoordinatePanel);
  InterpolateGroupBox->setObjectName("InterpolateGroupBox");
  auto* choice = new QVBoxLayout(InterpolateGroupBox);
  FirstValue = Radio(InterpolateGroupBox, choice, "FirstValue", "first value");
  SecondValue = Radio(InterpolateGroupBox, choice, "SecondValue", "sec. value");
  // Radio buttons with the same parent exclude each other, so checking one clears the other.
  // MouseDown relies on this: it tests FirstValue alone to tell the first click from the second.
  FirstValue->setChecked(true);
  coords->addWidget(InterpolateGroupBox);
  BlockShift = new QCheckBox("shift", CoordinatePanel);
  BlockShift->setObjectName("BlockShift");
  BlockShift->setToolTip("if activated a shift will be done instead of an interpolation");
  BlockShiftValue = new QLineEdit(CoordinatePanel);
  BlockShiftValue->setObjectName("BlockShiftValue");
  BlockShiftValue->setToolTip("enter the shift value");
  SmoothFactor = new QLabel("factor f.smooth:", CoordinatePanel);
  SmoothFactor->setObjectName("SmoothFactor");
  SmoothFactorValue = new QSpinBox(CoordinatePanel);
  SmoothFactorValue->setObjectName("SmoothFactorValue");
  SmoothFactorValue->setRange(0, 1000);
  SmoothFactorValue->setValue(4);
  SmoothFactorValue->setToolTip("enter the factor for the rec.coordinates check");
  Smooth = new QPushButton("smooth", CoordinatePanel);
  Smooth->setObjectName("Smooth");
  for (QWidget* w :
       std::initializer_list<QWidget*>{BlockShift, BlockShiftValue, SmoothFactor, SmoothFactorValue, Smooth})
    coords->addWidget(w);
  row->addWidget(CoordinatePanel);

  MouseCoordinates = new QLineEdit(ControlPanel);
  MouseCoordinates->setObjectName("MouseCoordinates");
  MouseCoordinates->setReadOnly(true);
  MouseCoordinates->setMinimumWidth(180);
  row->addWidget(MouseCoordinates);
  Grid = new QCheckBox("grid", ControlPanel);
  Grid->setObjectName("Grid");
  row->addWidget(Grid);
  ZoomGroupBox = new QGroupBox("zoom/move", ControlPanel);
  ZoomGroupBox->setObjectName("ZoomGroupBox");
  ZoomGroupBox->setToolTip("the options allow to zoom/pan the data range ");
  auto* zoom = new QGridLayout(ZoomGroupBox);
  // The button ids are the choices that ZoomGroupBoxClick switches on, so the order of the texts
  // matters. The grid has two columns: id 2 ("pan") goes to row 2 / 2 = 1, column 2 % 2 = 0.
  ZoomChoice = new QButtonGroup(this);
  const char* zoomItems[] = {"no", "zoom", "pan", "window"};
  for (int i = 0; i < 4; ++i) {
    auto* r = new QRadioButton(zoomItems[i], ZoomGroupBox);
    r->setObjectName(QString("ZoomChoice%1").arg(i));
    zoom->addWidget(r, i / 2, i % 2);
    ZoomChoice->addButton(r, i);
  }
  ZoomChoice->button(0)->setChecked(true);
  row->addWidget(ZoomGroupBox);
  row->addStretch(1);
  column->addWidget(ControlPanel);

  // False asks for the full data range, so in column mode this button also undoes a zoom.
  connect(Replot, &QToolButton::clicked, this, [this] { ReplotClick(false); });
  connect(SpeedButton7, &QToolButton::clicked, this, [this] {
    SpeedButton7->setDown(true);
    ActualChart->CopyToClipboard(true);
    SpeedButton7->setDown(false);
  });
  connect(ActualChart, &platform::TLineChart::Clicked, this, [this] { ActualChart->CopyToClipboard(false); });
  connect(ActualChart, &platform::TLineChart::MousePressInChart, this, &TSingleChartForm::MouseDown);
  connect(ActualChart, &platform::TLineChart::MouseMoveInChart, this, &TSingleChartForm::MouseMoveInChart);
  connect(Smooth, &QPushButton::clicked, this, [this] { SmoothClick(); });
  // idClicked reports only clicks by the user; checking a button from code causes no replot.
  connect(ZoomChoice, &QButtonGroup::idClicked, this, [this](int id) { ZoomGroupBoxClick(id); });
  // The grid follows the check box at once, not only at the next plot.
  connect(Grid, &QCheckBox::toggled, this, [this](bool on) {
    ActualChart->Grid = on ? TChartGrid::DotLines : TChartGrid::None;
    ActualChart->ShowGraf();
  });
  // The choice and the interpolate button are read at the click; these
  // keep the choice in step when the user picks it by hand.
  connect(Interpolate, &QToolButton::toggled, this, [this](bool on) {
    // Releasing the button, by hand or at the end of MouseDown, drops a half-finished pair, so the
    // next interpolation starts with its first point again.
    if (!on) FirstValue->setChecked(true);
  });
  connect(BlockShift, &QCheckBox::toggled, BlockShiftValue, &QLineEdit::setEnabled);
  // The box starts unchecked and toggled has not fired yet, so the field's initial state must be
  // set by hand.
  BlockShiftValue->setEnabled(false);
}

// Coverage and pick save have modes of their own, and every other sender gets the column mode. The
// editing controls are shown in that mode only, which is also what keeps SmoothClick, which does
// not test Mode, from being reached in the others.
void TSingleChartForm::FormShow(TSingleChartSender sender) {
  Mode = sender == TSingleChartSender::CmpCoverage ? TSingleChartMode::CmpCoverage
         : sender == TSingleChartSender::SavePick  ? TSingleChartMode::VelocityDepth
                                                   : TSingleChartMode::TraceHeaderColumn;
  const bool column = Mode == TSingleChartMode::TraceHeaderColumn;
  CoordinatePanel->setVisible(column);
  setWindowTitle(column ? "view graph traceheader coordinate" : "view graph");
}

// Common start of the plot routines. It sets neither ranges nor axis captions itself; a routine
// that needs them sets them after this call and before EndPlot.
void TSingleChartForm::BeginPlot(const std::string& caption) {
  ActualChart->Caption = platform::AnsiToQString(caption);
  ActualChart->Grid = Grid->isChecked() ? TChartGrid::DotLines : TChartGrid::None;
  ActualChart->ClearGraf();
  ActualChart->DataColor = Qt::black;
  ActualChart->LineWidth = 1;
  ActualChart->MoveTo(0, 0);
}

// The readout is emptied because its text belongs to a mouse position in the previous picture.
void TSingleChartForm::EndPlot() {
  ActualChart->ShowGraf();
  MouseCoordinates->clear();
}

// Plots the column with x = index * trace increment. With resetScale false both ranges stay as
// they are, so a zoomed section survives an edit.
void TSingleChartForm::ShowSingleChart(bool resetScale) {
  const TSingleChartTable& t = SingleChartTable;
  BeginPlot(t.ColumnTitle);
  ActualChart->XCaption.clear();
  ActualChart->YCaption.clear();
  const double inc = Increment();
  if (resetScale) {
    // The last value lies at (count - 1) * increment: 101 values with an increment of 0.5 end at
    // 50. An empty column gives 0 rather than a negative end.
    const double last = t.Values.empty() ? 0 : (static_cast<double>(t.Values.size()) - 1) * inc;
    ActualChart->XRange = {0, last};
    const TValueRange r = ColumnRange(t.Values);
    ActualChart->YRange = {r.Low, r.High};
  }
  for (std::size_t i = 0; i < t.Values.size(); ++i)
    ActualChart->DrawTo(static_cast<double>(i) * inc, t.Values[i]);
  EndPlot();
}

// Plots the values from minX to maxX, both inclusive, at x = index * deltaX. The value range is
// taken from this section only, not from the whole vector.
void TSingleChartForm::ShowSingleChart01(int minX, int maxX, double deltaX, const std::vector<float>& values,
                                         const std::string& caption) {
  BeginPlot(caption);
  // The bounds are cut to the data: with 10 values, -3 to 20 becomes 0 to 9. An empty vector gives
  // maxX = -1, so nothing is drawn.
  maxX = std::min(maxX, static_cast<int>(values.size()) - 1);
  minX = std::max(minX, 0);
  ActualChart->XRange = {minX * deltaX, maxX * deltaX};
  // On an empty section minmax_element returns the end iterator, which must not be dereferenced.
  // The + 1 is needed because maxX is inclusive while the iterator end is not.
  if (minX <= maxX) {
    const auto [lo, hi] = std::minmax_element(values.begin() + minX, values.begin() + maxX + 1);
    ActualChart->YRange = {*lo, *hi};
  }
  for (int i = minX; i <= maxX; ++i)
    ActualChart->DrawTo(i * deltaX, values[static_cast<std::size_t>(i)]);
  EndPlot();
}

void TSingleChartForm::ShowSingleChart02(int minX, int maxX, const std::vector<float>& xs,
                                         const std::vector<float>& values, const std::string& caption,
                                         bool /*exchangeXY: accepted, the curve is always velocity across*/) {
  // The arguments are stored before they are cut, so a replot starts from the caller's bounds.
  // ReplotClick passes these members back in by reference; the assignments are then
  // self-assignments, which leave vectors and string unchanged.
  minX_ = minX;
  maxX_ = maxX;
  xs_ = xs;
  values_ = values;
  caption_ = caption;
  BeginPlot(caption);
  // One index runs through both vectors, so the shorter one sets the limit.
  maxX = std::min({maxX, static_cast<int>(xs.size()) - 1, static_cast<int>(values.size()) - 1});
  minX = std::max(minX, 0);
  if (minX <= maxX) {
    const auto [xlo, xhi] = std::minmax_element(xs.begin() + minX, xs.begin() + maxX + 1);
    const auto [ylo, yhi] = std::minmax_element(values.begin() + minX, values.begin() + maxX + 1);
    // A tenth of the velocity span is left free on each side: 1500 to 2500 gives 100 and an axis
    // from 1400 to 2600.
    const double widen = (*xhi - *xlo) * 0.1;
    ActualChart->XRange = {*xlo - widen, *xhi + widen};
    // Depth grows downwards.
    ActualChart->YRange = {*yhi, *ylo};
  }
  ActualChart->XCaption = "velocity [m/s]";
  ActualChart->YCaption = "depth [m]";
  for (int i = minX; i <= maxX; ++i)
    ActualChart->DrawTo(xs[static_cast<std::size_t>(i)], values[static_cast<std::size_t>(i)]);
  EndPlot();
}

// After an edit (fromInterpolate true) the column keeps its current ranges, otherwise it goes back
// to the full range. The velocity-depth curve always gets its full range. The coverage mode
// matches neither branch, so its chart stays as it is.
void TSingleChartForm::ReplotClick(bool fromInterpolate) {
  Replot->setDown(true);
  if (Mode == TSingleChartMode::TraceHeaderColumn)
    ShowSingleChart(!fromInterpolate);
  else if (Mode == TSingleChartMode::VelocityDepth)
    ShowSingleChart02(minX_, maxX_, xs_, values_, caption_, false);
  Replot->setDown(false);
}

void TSingleChartForm::MouseMoveInChart(double x, double y) {
  MouseCoordinates->setText(platform::AnsiToQString(SingleChartReadout(Mode, x, y, Increment())));
}

// Takes two clicks. The first stores first_, marks it and moves the choice to SecondValue; the
// second changes the column between both points, by interpolation or by a shift, and brings the
// controls back to their start.
void TSingleChartForm::MouseDown(Qt::MouseButton button, double x, double y) {
  if (Mode != TSingleChartMode::TraceHeaderColumn || !Interpolate->isChecked()) return;
  // While a zoom or pan choice is active the left button belongs to it, and points are set with
  // the right button.
  if (ZoomChoice->checkedId() != 0 && button != Qt::RightButton) return;
  if (FirstValue->isChecked()) {
    first_ = {x, y};
    ActualChart->DataColor = Qt::black;
    ActualChart->MarkAt(x, y, 8);
    ActualChart->ShowGraf();
    SecondValue->setChecked(true);
    return;
  }
  double shift = 0;
  if (BlockShift->isChecked()) {
    const std::string text = platform::EditText(BlockShiftValue);
    // An empty field counts as a shift of 0, without a message.
    if (!text.empty()) {
      try {
        shift = static_cast<double>(TextToExtended(text));
      } catch (const EConvertError&) {
        platform::ShowError("'" + text + "' is not a valid floating point value");
        // The first point and the SecondValue choice are kept, so after correcting the text only
        // the second click has to be repeated.
        return;
      }
    }
  }
  ActualChart->MarkAt(x, y, 4);
  const TTraceSpan span =
      InterpolateColumn(SingleChartTable.Values, Increment(), first_, {x, y}, BlockShift->isChecked(), shift);
  if (!span.Empty()) WriteColumnToTable(SingleChartTable, span);
  FirstValue->setChecked(true);
  Interpolate->setChecked(false);
  // True keeps the zoom. The replot also runs when the span was empty and nothing was written.
  ReplotClick(true);
}

// Smooths only what the x axis currently shows: zoomed to 10 to 20, the values outside are not
// part of the request. The ends are sorted because a chart range may run from high to low, as the
// depth axis does. An empty span means there is nothing to write or redraw.
void TSingleChartForm::SmoothClick() {
  const platform::TChartRange x = ActualChart->XRange;
  const TTraceSpan span = SmoothColumn(SingleChartTable.Values, SmoothFactorValue->value(),
                                       std::min(x.Low, x.High), std::max(x.Low, x.High), Increment());
  if (span.Empty()) return;
  WriteColumnToTable(SingleChartTable, span);
  ReplotClick(true);
}

void TSingleChartForm::ZoomGroupBoxClick(int choice) {
  switch (choice) {
  case 1:
    ActualChart->MouseAction = TChartMouseAction::ZoomDrag;
    break;
  case 2:
    ActualChart->MouseAction = TChartMouseAction::Pan;
    break;
  case 3:
    ActualChart->MouseAction = TChartMouseAction::ZoomWindow;
    break;
  default:
    // Choosing "no" also restores the full column range, which makes it the way out of a zoom.
    ReplotClick(false);
    ActualChart->MouseAction = TChartMouseAction::None;
  }
}

// The release callback belongs to the column mode and may be unset, hence the test before the
// call.
void TSingleChartForm::FormClose() {
  if (Mode == TSingleChartMode::TraceHeaderColumn && SingleChartTable.ReleaseViewColumn)
    SingleChartTable.ReleaseViewColumn();
}

// The QPointer turns null when the form is destroyed, for example together with its owner, and the
// next call then makes a new one. The owner counts only at creation; later calls return the
// existing form whatever they pass.
TSingleChartForm* SingleChartForm(QWidget* owner) {
  static QPointer<TSingleChartForm> form;
  if (!form) form = new TSingleChartForm(owner);
  return form;
}
