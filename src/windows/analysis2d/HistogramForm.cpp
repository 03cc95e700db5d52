/*
 * Shows the sum spectrum of the displayed profiles and, below it, either an amplitude histogram or
 * a sum trace of the primary profile. The controls are gathered into an options record,
 * ComputeSumSpectrum does the calculation, and the result goes to the range table, the charts and,
 * on request, a CSV file. ReplotAll draws the primary profile first, because that pass clears the
 * spectrum chart, and then lays the secondary profiles over it. The analysis range is shared with
 * the 2D window through DisplayWindows and MouseGestures, so editing or stepping it here changes
 * that shared state.
 */
#include "windows/analysis2d/HistogramForm.h"

#include "analysis2d/MouseGestures.h"
#include "model/DisplayWindows.h"
#include "model/HeaderGlobals.h"
#include "model/Settings.h"
#include "platform/Dialogs.h"
#include "platform/FloatText.h"
#include "platform/QtValues.h"
#include "platform/TextFile.h"
#include "platform/widgets/FormHelpers.h"
#include "platform/widgets/LineChart.h"

#include <QApplication>
#include <QBoxLayout>
#include <QCheckBox>
#include <QFileDialog>
#include <QGridLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QSlider>
#include <QSpinBox>
#include <QTableWidget>
#include <QToolButton>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>

using platform::TChartGrid;

namespace {

QToolButton* Button(QWidget* parent, const char* name, const char* text, const char* hint,
                    bool checkable = false) {
  auto* b = new QToolButton(parent);
  b->setObjectName(name);
  b->setText(text);
  if (hint) b->setToolTip(hint);
  b->setCheckable(checkable);
  return b;
}

QCheckBox* Check(QWidget* parent, const char* name, const char* text, const char* hint = nullptr) {
  auto* c = new QCheckBox(text, parent);
  c->setObjectName(name);
  if (hint) c->setToolTip(hint);
  return c;
}

QSpinBox* Spin(QWidget* parent, const char* name, int lo, int hi, int value, const char* hint = nullptr) {
  auto* s = new QSpinBox(parent);
  s->setObjectName(name);
  s->setRange(lo, hi);
  s->setValue(value);
  if (hint) s->setToolTip(hint);
  return s;
}

// Holds a button down while its command runs.
template <typename F> void HeldDown(QToolButton* b, F&& f) {
  b->setDown(true);
  f();
  b->setDown(false);
}

std::string G7(double v) { return platform::FormatGeneral(v, 7); }

// Indexed by the input code clamped to 0 to 4: codes -1, 0 and 1 give red for the primary profile,
// while 2, 3 and 4 give blue, green and yellow.
const QColor kLineColours[] = {Qt::red, Qt::red, Qt::blue, Qt::green, Qt::yellow};

} // namespace

THistogramForm::THistogramForm(QWidget* parent)
    : TShellForm("HistogramForm", "sum spectrum / trace / histogram", parent) {
  setWindowFlag(Qt::Tool);
  setSizeGripEnabled(true);
  resize(720, 620);
  BuildControls();
}

// Creates the controls and sets their starting values before any signal is connected, so that none
// of these settings starts a replot while the form is still being built.
void THistogramForm::BuildControls() {
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  SpectrumChart = new platform::TLineChart(this);
  SpectrumChart->setObjectName("SpectrumChart");
  SpectrumChart->Caption = "sum spectrum";
  HistogramChart = new platform::TLineChart(this);
  HistogramChart->setObjectName("HistogramChart");
  HistogramChart->Caption = "amplitude histogram";
  HistogramChart->setVisible(false);
  column->addWidget(SpectrumChart, 1);
  column->addWidget(HistogramChart, 1);

  auto* panel = new QWidget(this);
  panel->setObjectName("ControlPanel");
  auto* grid = new QGridLayout(panel);
  grid->setContentsMargins(4, 2, 4, 2);
  Replot = Button(panel, "Replot", "replot", "replot histograms with actual parameters");
  SelectRange = Button(panel, "SelectRange", "range", "enable manual zoom", true);
  UseActualZoom =
      Check(panel, "UseActualZoom", "use actual zoom",
            "use actual zoom settings withn the 2D-dataanalysis for the spectrum and histogram calculation");
  ShowGrid = Check(panel, "ShowGrid", "show grid");
  ShowSecondLine = Check(panel, "ShowSecondLine", "sec.profile",
                         "if activated the spectra of the secondary profiles will be shown in addition");
  NormalizeSecSpectra = Check(panel, "NormalizeSecSpectra", "normalize");
  NormalizeSecSpectra->setChecked(true);
  // Stays disabled until ShowSecondLine is switched on; the toggled connection below keeps the two
  // in step.
  NormalizeSecSpectra->setEnabled(false);
  SpeedButton7 = Button(panel, "SpeedButton7", "copy", "copy sum spectrum to clipboard");
  SpeedButton8 = Button(panel, "SpeedButton8", "ascii", "copy sum spectrum to an ASCII-file (csv extension)");
  ShowSingleSpectra = Check(panel, "ShowSingleSpectra", "ShowSingleSpectra",
                            "plots the spectra of the single traces in addition to the sum spectrum");
  DBScaleFrequency = Check(panel, "DBScaleFrequency", "db scale");
  MinDBScaleFrequency = Spin(panel, "MinDBScaleFrequency", -100, -10, -40);
  NormalizeFrequency = Check(panel, "NormalizeFrequency", "normalize",
                             "if activated the sum spectrum will be normalized to 1");
  NormalizeFrequency->setChecked(true);
  SpeedButton1 = Button(panel, "SpeedButton1", "copy", "copy sum trace/histogram to clipboard");
  SpeedButton2 =
      Button(panel, "SpeedButton2", "ascii", "copy sum trace/histogram to an ASCII-file (csv extension)");
  ShowSumTrace = Check(panel, "ShowSumTrace", "show sum trace");
  ShowHistogram = Check(panel, "ShowHistogram", "show histogram");
  HistogramNumber = Spin(panel, "HistogramNumber", 1, 1000, 50,
                         "enter the number of subdivisons of the amplitude histogram");
  LogScaleHistogram = Check(panel, "LogScaleHistogram", "log. scale");
  MouseCoordinates = new QLineEdit(panel);
  MouseCoordinates->setObjectName("MouseCoordinates");
  MouseCoordinates->setReadOnly(true);
  StringGrid1 = new QTableWidget(2, 2, panel);
  StringGrid1->setObjectName("StringGrid1");
  StringGrid1->setHorizontalHeaderLabels({"min.", "max."});
  StringGrid1->setVerticalHeaderLabels({"trace", "sample"});
  StringGrid1->setFixedSize(200, 84);
  UpDownTracesUp =
      Button(panel, "UpDownTracesUp", "+", "increase or decrease the tracerange for the analysis");
  UpDownTracesDown =
      Button(panel, "UpDownTracesDown", "-", "increase or decrease the tracerange for the analysis");
  UpDownSamplesUp =
      Button(panel, "UpDownSamplesUp", "+", "increase or decrease the samplerange for the analysis");
  UpDownSamplesDown =
      Button(panel, "UpDownSamplesDown", "-", "increase or decrease the samplerange for the analysis");
  TrackBar1 = new QSlider(Qt::Horizontal, panel);
  TrackBar1->setObjectName("TrackBar1");
  TrackBar1->setRange(1, 10);
  TrackBar1->setValue(1);
  TrackBar1->setToolTip("decrease the max. frequency of the sum spectrum");
  auto* zoomLabel = new QLabel("frequency zoom,", panel);

  // Counts the grid columns within a row. The first row fills columns 0 to 7, so the range table
  // starts at column 8 and the arrow buttons at 9; another widget in that row would collide with
  // the table.
  int c = 0;
  for (QWidget* w :
       std::initializer_list<QWidget*>{Replot, SelectRange, UseActualZoom, ShowGrid, ShowSecondLine,
                                       NormalizeSecSpectra, SpeedButton7, SpeedButton8})
    grid->addWidget(w, 0, c++);
  c = 0;
  for (QWidget* w : std::initializer_list<QWidget*>{ShowSingleSpectra, DBScaleFrequency, MinDBScaleFrequency,
                                                    NormalizeFrequency, zoomLabel, TrackBar1})
    grid->addWidget(w, 1, c++);
  c = 0;
  for (QWidget* w : std::initializer_list<QWidget*>{ShowSumTrace, ShowHistogram, HistogramNumber,
                                                    LogScaleHistogram, SpeedButton1, SpeedButton2})
    grid->addWidget(w, 2, c++);
  grid->addWidget(MouseCoordinates, 3, 0, 1, 4);
  grid->addWidget(StringGrid1, 0, 8, 4, 1);
  auto* arrows = new QGridLayout;
  arrows->addWidget(UpDownTracesUp, 0, 0);
  arrows->addWidget(UpDownTracesDown, 0, 1);
  arrows->addWidget(UpDownSamplesUp, 1, 0);
  arrows->addWidget(UpDownSamplesDown, 1, 1);
  grid->addLayout(arrows, 0, 9, 2, 1);
  column->addWidget(panel);

  const auto replot = [this] { ReplotAll(); };
  connect(Replot, &QToolButton::clicked, this, [this] { HeldDown(Replot, [this] { ReplotAll(); }); });
  // The boxes are connected through clicked, which setChecked does not emit.
  // ShowSpectrumandHistogram can therefore clear some of them in code without starting a second
  // replot.
  for (QCheckBox* b : {ShowSingleSpectra, LogScaleHistogram, DBScaleFrequency, NormalizeFrequency})
    connect(b, &QCheckBox::clicked, this, replot);
  connect(TrackBar1, &QSlider::valueChanged, this, replot);
  connect(ShowHistogram, &QCheckBox::clicked, this, [this] { ShowHistogramClick(ShowHistogram); });
  connect(ShowSumTrace, &QCheckBox::clicked, this, [this] { ShowHistogramClick(ShowSumTrace); });
  for (platform::TLineChart* chart : {SpectrumChart, HistogramChart})
    connect(chart, &platform::TLineChart::MouseMoveInChart, this, [this](double x, double y) {
      MouseCoordinates->setText(platform::AnsiToQString("x: " + G7(x) + "   y: " + G7(y)));
    });
  connect(SpectrumChart, &platform::TLineChart::Clicked, this,
          [this] { SpectrumChart->CopyToClipboard(false); });
  connect(SpeedButton7, &QToolButton::clicked, this,
          [this] { HeldDown(SpeedButton7, [this] { SpectrumChart->CopyToClipboard(false); }); });
  connect(HistogramChart, &platform::TLineChart::Clicked, this,
          [this] { HistogramChart->CopyToClipboard(false); });
  connect(SpeedButton1, &QToolButton::clicked, this, [this] { HistogramChart->CopyToClipboard(false); });
  connect(SpeedButton8, &QToolButton::clicked, this,
          [this] { HeldDown(SpeedButton8, [this] { ShowSpectrumandHistogram(1); }); });
  connect(SpeedButton2, &QToolButton::clicked, this,
          [this] { HeldDown(SpeedButton2, [this] { ShowSpectrumandHistogram(-1); }); });
  connect(ShowSecondLine, &QCheckBox::toggled, NormalizeSecSpectra, &QCheckBox::setEnabled);
  // The grid is only a drawing matter, so the charts are shown again without a new calculation.
  connect(ShowGrid, &QCheckBox::toggled, this, [this](bool on) {
    for (platform::TLineChart* chart : {SpectrumChart, HistogramChart}) {
      chart->Grid = on ? TChartGrid::DotLines : TChartGrid::None;
      chart->ShowGraf();
    }
  });
  // Manual range selection works on the actual zoom, so turning the zoom off ends the selection as
  // well. Turning it on does not start one.
  connect(UseActualZoom, &QCheckBox::clicked, this, [this] {
    if (!UseActualZoom->isChecked()) {
      SelectRange->setChecked(false);
      MouseGestures.HistogramSelectRange = false;
    }
    ReplotAll();
  });
  // Switches the actual zoom together with the selection mode, in both directions, before the
  // replot reads the options.
  connect(SelectRange, &QToolButton::clicked, this, [this] {
    MouseGestures.HistogramSelectRange = SelectRange->isChecked();
    UseActualZoom->setChecked(SelectRange->isChecked());
    ReplotAll();
  });
  connect(StringGrid1, &QTableWidget::cellChanged, this, [this](int, int) { RangeCellEdited(); });
  connect(UpDownTracesUp, &QToolButton::clicked, this, [this] { StepRange(true, 1); });
  connect(UpDownTracesDown, &QToolButton::clicked, this, [this] { StepRange(true, -1); });
  connect(UpDownSamplesUp, &QToolButton::clicked, this, [this] { StepRange(false, 1); });
  connect(UpDownSamplesDown, &QToolButton::clicked, this, [this] { StepRange(false, -1); });
}

// Takes one snapshot of the controls for the calculation and the drawing. Corrections to the check
// boxes must be made before this call, or the snapshot carries the old values.
TSumSpectrumOptions THistogramForm::Options() const {
  TSumSpectrumOptions o;
  o.UseActualZoom = UseActualZoom->isChecked();
  o.NormalizeFrequency = NormalizeFrequency->isChecked();
  o.DbScale = DBScaleFrequency->isChecked();
  o.MinDbScale = MinDBScaleFrequency->value();
  o.ShowSingleSpectra = ShowSingleSpectra->isChecked();
  o.NormalizeSecSpectra = NormalizeSecSpectra->isChecked();
  o.FrequencyZoom = TrackBar1->value();
  o.ShowHistogram = ShowHistogram->isChecked();
  o.ShowSumTrace = ShowSumTrace->isChecked();
  o.HistogramNumber = HistogramNumber->value();
  return o;
}

void THistogramForm::FormShow() {
  platform::FillBackground(this, QColor(0xC0, 0xDC, 0xC0));
  ReplotAll();
}

// Runs the primary profile as code 0 and then the secondary ones as codes 2 to 4, skipping 1
// because that code means export. With three displayed lines the codes are 0, 2 and 3; with six
// they still end at 4.
void THistogramForm::ReplotAll() {
  ShowSpectrumandHistogram(0);
  if (ShowSecondLine->isChecked() && DisplayWindows.DisplayedLineCount > 1)
    for (int k = 2; k <= std::min(DisplayWindows.DisplayedLineCount, 4); ++k)
      ShowSpectrumandHistogram(k);
}

void THistogramForm::Resize() {
  HistogramChart->setVisible(ShowHistogram->isChecked() || ShowSumTrace->isChecked());
}

// Keeps the histogram and the sum trace mutually exclusive, since both use the lower chart. Both
// may be off, and then Resize hides that chart. The other box is cleared before the replot so that
// the options never hold both choices from this click.
void THistogramForm::ShowHistogramClick(QCheckBox* clicked) {
  QCheckBox* other = clicked == ShowHistogram ? ShowSumTrace : ShowHistogram;
  if (clicked->isChecked()) other->setChecked(false);
  HistogramChart->Caption = ShowHistogram->isChecked() ? "amplitude histogram" : "sum trace";
  Resize();
  ReplotAll();
}

// Calculates and draws one profile. Codes below 2 stand for the primary profile: 0 only draws, 1
// also exports the spectrum and -1 also exports the lower chart. Codes from 2 up add a secondary
// profile's curve to the existing spectrum chart and leave the lower chart alone.
void THistogramForm::ShowSpectrumandHistogram(int inputCode) {
  // The dB scale and the single spectra are offered only with a normalised spectrum. They are
  // cleared before Options is read, so the calculation and the boxes agree.
  if (!NormalizeFrequency->isChecked()) {
    DBScaleFrequency->setChecked(false);
    ShowSingleSpectra->setChecked(false);
  }
  Resize();
  if (Header.DataFileNames[1].empty()) return;
  const TSumSpectrumOptions o = Options();
  // The callback puts progress text into the read-out field. Processing events lets the field
  // repaint while the calculation still holds the GUI thread.
  const TSumSpectrumResult r = ComputeSumSpectrum(inputCode, o, [this](const std::string& text) {
    MouseCoordinates->setText(platform::AnsiToQString(text));
    QApplication::processEvents();
  });
  // The table is filled even when nothing was analysed, so it shows the range the result reports
  // in that case too.
  FillRangeTable(r);
  if (!r.Analysed) return;
  const bool primary = inputCode < 2;
  if (primary) Primary = r;
  DrawSpectrum(r, inputCode);
  if (primary && r.BinWidth > 0 && (o.ShowHistogram || o.ShowSumTrace)) DrawLowerChart(r);
  MouseCoordinates->clear();
  // Without a positive bin width nothing is exported, although the spectrum has already been
  // drawn.
  if (r.BinWidth <= 0) return;
  if (inputCode == 1) ExportCsv(SumSpectrumCsvLines(r));
  if (inputCode == -1) ExportCsv(LowerChartCsvLines(r, o.ShowHistogram));
}

// Draws the sum curve, and for the primary profile first clears the chart, sets its axes and draws
// the thin single-trace spectra beneath. A secondary profile relies on the axes left by the
// primary pass, which is why it must come later.
void THistogramForm::DrawSpectrum(const TSumSpectrumResult& r, int inputCode) {
  platform::TLineChart& c = *SpectrumChart;
  const TSumSpectrumOptions o = Options();
  if (inputCode < 2) {
    c.ClearGraf();
    // On the linear scale the axis ends at 1.05, which leaves a little room above a spectrum
    // normalised to 1.
    c.YRange = o.DbScale ? platform::TChartRange{static_cast<double>(o.MinDbScale), 1}
                         : platform::TChartRange{0, 1.05};
    // The first of the M values lies at frequency 0, so the last lies at (M - 1) * Df: five values
    // 10 apart span 0 to 40. The loops below place value i at (i - 1) * Df to match.
    c.XRange = {0, (r.M - 1) * static_cast<double>(r.Df)};
    for (const std::vector<float>& s : r.SingleSpectra) {
      c.DataColor = Qt::black;
      c.LineWidth = 1;
      c.MoveTo(0, 0);
      for (int i = 1; i <= r.M; ++i)
        c.DrawTo((i - 1) * static_cast<double>(r.Df), s[static_cast<std::size_t>(i - 1)]);
    }
  }
  // Replaces the fixed range when amplitudes are not normalised. This also runs for secondary
  // profiles, so the range is set again on each pass; a maximum of zero leaves the range as it
  // was.
  if (!o.NormalizeFrequency && SumSpectrumMax > 0) c.YRange = {0, SumSpectrumMax};
  c.XCaption = platform::AnsiToQString("frequency [" + Header.FrequencyDimension + "]");
  c.YCaption = o.DbScale ? "db decay" : o.NormalizeFrequency ? "normalized amplitude" : "amplitude";
  c.DataColor = kLineColours[std::clamp(inputCode, 0, 4)];
  c.LineWidth = 2;
  c.MoveTo(0, 0);
  for (int i = 1; i <= r.M; ++i)
    c.DrawTo((i - 1) * static_cast<double>(r.Df), r.Sum[static_cast<std::size_t>(i - 1)]);
  c.ShowGraf();
}

// Draws bars for the histogram, or else a line for the sum trace. The caller makes sure that one
// of the two is switched on and that the bin width is positive.
void THistogramForm::DrawLowerChart(const TSumSpectrumResult& r) {
  platform::TLineChart& c = *HistogramChart;
  c.ClearGraf();
  c.DataColor = Qt::black;
  c.LineWidth = 1;
  if (ShowHistogram->isChecked()) {
    c.XRange = {r.Min, r.Max};
    c.YRange = {LogScaleHistogram->isChecked() ? 1.0 : 0.0,
                static_cast<double>(std::max<std::int64_t>(r.LargestCount, 1))};
    c.XCaption = "amplitude";
    c.YCaption = "abundance";
    for (std::size_t i = 0; i < r.Histogram.size(); ++i) {
      // Bin i is centred half a width above its lower edge. With Min -10 and a width of 4, bin 2
      // is centred at 2 * 4 - 10 + 2 = 0, and its bar runs from -1.6 to 1.6; the factor 0.4 leaves
      // a fifth of the width free between neighbouring bars.
      const double centre = static_cast<double>(i) * r.BinWidth + r.Min + r.BinWidth / 2;
      c.Rectangle(centre - 0.4 * r.BinWidth, 0, centre + 0.4 * r.BinWidth,
                  static_cast<double>(r.Histogram[i]));
    }
  } else {
    const double dt = r.TimeIncrement;
    c.XRange = {(r.FirstSample - 1) * dt, (r.LastSample - 1) * dt};
    // Adds 5 percent of the span at both ends: a trace from -2 to 8 has a margin of 0.5 and is
    // shown from -2.5 to 8.5.
    const double margin = (r.SumTraceHigh - r.SumTraceLow) * 0.05;
    c.YRange = {r.SumTraceLow - margin, r.SumTraceHigh + margin};
    c.XCaption = platform::AnsiToQString("time [" + Header.TimeDimension + "}");
    c.YCaption = "amplitude";
    for (std::size_t k = 0; k < r.SumTrace.size(); ++k) {
      const double x = (r.FirstSample + static_cast<double>(k)) * dt;
      if (k == 0)
        c.MoveTo(x, r.SumTrace[k]);
      else
        c.DrawTo(x, r.SumTrace[k]);
    }
  }
  c.ShowGraf();
}

// Asks for a file name and writes the lines to it. The name is emptied first, so a cancelled
// dialog cannot reuse the one from an earlier export.
void THistogramForm::ExportCsv(const std::vector<std::string>& lines) {
  SaveDialog1FileName.clear();
  const int result = platform::Dialogs::RunModal("SaveDialog1", [this] {
    QFileDialog dialog(this, "save", platform::PathToQString(Settings.ProjectDirectory + "/ASCII/"));
    dialog.setNameFilters(platform::FileDialogNameFilters("csv file(*.csv)|*.csv"));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setDefaultSuffix("CSV");
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
      return int(platform::mrCancel);
    SaveDialog1FileName = platform::QStringToPath(dialog.selectedFiles().front());
    return int(platform::mrOk);
  });
  if (result != platform::mrOk || SaveDialog1FileName.empty()) return;
  std::string name = SaveDialog1FileName;
  const auto dot = name.find_last_of('.');
  const auto slash = name.find_last_of("\\/");
  // A dot counts as the start of an extension only if it comes after the last slash: "/run.1/spec"
  // has none and becomes "/run.1/spec.csv". Any ending other than .csv or .CSV is kept and
  // extended, so "spec.txt" becomes "spec.txt.csv".
  const std::string ext =
      dot == std::string::npos || (slash != std::string::npos && dot < slash) ? "" : name.substr(dot);
  if (ext != ".csv" && ext != ".CSV") name += ".csv";
  // A file that cannot be written is said so, not passed over.
  if (!platform::WriteTextLines(name, lines)) platform::ShowError("error during writing file " + name);
}

void THistogramForm::FillRangeTable(const TSumSpectrumResult& r) {
  // Setting an item emits cellChanged. The flag makes RangeCellEdited ignore these changes, which
  // would otherwise be stored as a range typed by the user and switch on manual selection.
  fillingTable_ = true;
  const int values[2][2] = {{r.FirstTrace, r.LastTrace}, {r.FirstSample, r.LastSample}};
  for (int row = 0; row < 2; ++row)
    for (int col = 0; col < 2; ++col)
      StringGrid1->setItem(row, col, new QTableWidgetItem(QString::number(values[row][col])));
  fillingTable_ = false;
}

// Takes over a range typed into the table. All four cells must hold whole numbers before anything
// is stored, so an empty or unreadable cell leaves the shared range untouched.
void THistogramForm::RangeCellEdited() {
  if (fillingTable_) return;
  int v[4] = {};
  for (int i = 0; i < 4; ++i) {
    // The index runs row by row: 0 and 1 are the first and last trace, 2 and 3 the first and last
    // sample.
    const QTableWidgetItem* item = StringGrid1->item(i / 2, i % 2);
    if (!item || item->text().trimmed().isEmpty()) return;
    bool ok = false;
    v[i] = item->text().trimmed().toInt(&ok);
    if (!ok) return;
  }
  TDisplayWindows& d = DisplayWindows;
  d.WindowFirstTrace[1] = v[0];
  d.WindowLastTrace[1] = v[1];
  d.WindowFirstSample[1] = v[2];
  d.WindowLastSample[1] = v[3];
  // Checking these controls in code emits no clicked signal, so nothing is replotted here; the
  // next replot reads the new settings.
  SelectRange->setChecked(true);
  UseActualZoom->setChecked(true);
  MouseGestures.HistogramSelectRange = true;
}

// Moves both ends of the trace or sample range by the same step, so its length stays the same: 100
// to 200 becomes 101 to 201. The references write straight into DisplayWindows.
void THistogramForm::StepRange(bool traces, int step) {
  TDisplayWindows& d = DisplayWindows;
  auto& first = traces ? d.WindowFirstTrace[1] : d.WindowFirstSample[1];
  auto& last = traces ? d.WindowLastTrace[1] : d.WindowLastSample[1];
  // A range typed up to the end of the int range moves no further there.
  const auto inRange = [](std::int64_t v) {
    return v >= std::numeric_limits<std::int32_t>::min() && v <= std::numeric_limits<std::int32_t>::max();
  };
  // The sums are formed in 64 bits, so the test itself cannot overflow. If either end would leave
  // the 32-bit range, neither moves and no replot follows.
  if (!inRange(std::int64_t{first} + step) || !inRange(std::int64_t{last} + step)) return;
  first += step;
  last += step;
  ReplotAll();
}

// Ends the manual selection in the shared mouse state too, so that it does not outlast the window.
// UseActualZoom keeps its setting.
void THistogramForm::FormClose() {
  SelectRange->setChecked(false);
  MouseGestures.HistogramSelectRange = false;
}

// Returns the one shared form and creates it on first use. The QPointer turns null when the form
// is destroyed, for example along with its owner, and the next call then builds a new one. The
// owner argument has no effect while a form exists.
THistogramForm* HistogramForm(QWidget* owner) {
  static QPointer<THistogramForm> form;
  if (!form) form = new THistogramForm(owner);
  return form;
}
