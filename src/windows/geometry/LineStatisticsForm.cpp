/*
 * Draws three bar charts, maximum, mean and dominant frequency, with one bar for each chosen 2D
 * file, and writes these values as CSV. LoadDataButtonClick passes the chosen names to the
 * Statistics record, ComputeProjectStatistics fills it, and ReplotClick draws the charts from it.
 * The user's marks live in the Marked flag of a file's entry; SyncListChecks copies them to the
 * list and PlotChart colours the bars by them. A change of the time range merely sets
 * Statistics.Stale, and the next ReplotClick computes again before it draws.
 */
#include "windows/geometry/LineStatisticsForm.h"

#include "datafile/ProjectTree.h"
#include "model/HeaderGlobals.h"
#include "model/Settings.h"
#include "platform/Dialogs.h"
#include "platform/QtValues.h"
#include "platform/TextFile.h"
#include "platform/widgets/FormHelpers.h"
#include "platform/widgets/LineChart.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QFileDialog>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

using platform::AnsiToQString;
using platform::QStringToAnsi;
using platform::TChartMouseAction;

namespace {

// Returns the widget it was given, so creation and naming fit in one expression. The test is made
// at compile time: text passed for a type that is neither button nor label is ignored.
template <class T> T* Named(T* w, const char* name, const QString& text = {}) {
  w->setObjectName(name);
  if constexpr (std::is_base_of_v<QAbstractButton, T> || std::is_same_v<T, QLabel>)
    if (!text.isEmpty()) w->setText(text);
  return w;
}

// A number typed into a time box; the number routine's conversion error
// when it is none.
bool TimeBoxValue(QLineEdit* box, float& value) {
  bool ok = false;
  const double v = box->text().trimmed().toDouble(&ok);
  if (!ok || !std::isfinite(v)) {
    platform::ShowError("'" + QStringToAnsi(box->text()) + "' is not a valid floating point value");
    return false;
  }
  value = static_cast<float>(v);
  return true;
}

double LogValue(double v, double floor) { return std::log10(std::max(v, floor)); }

} // namespace

// Controls come before connections, since ConnectControls uses the pointers BuildControls sets.
// States set while building therefore start no replot.
TProjectStatisticsForm::TProjectStatisticsForm(QWidget* parent)
    : TShellForm("ProjectStatisticsForm", "2D-lines statistics", parent) {
  setWindowFlag(Qt::Tool);
  setSizeGripEnabled(true);
  resize(900, 700);
  BuildControls();
  ConnectControls();
}

// Builds the column of controls on the left and the charts on the right. The ids given to the two
// radio groups are used as indexes elsewhere, so the order of the names here has to match those
// tables.
void TProjectStatisticsForm::BuildControls() {
  auto* top = new QHBoxLayout(this);
  auto* controls = new QVBoxLayout;
  top->addLayout(controls);
  Filepath = Named(new QComboBox(this), "Filepath");
  Filepath->addItems({"rawdata", "procdata"});
  Filepath->setCurrentIndex(1);
  FileFilterEdit = Named(new QLineEdit("*.??t", this), "FileFilterEdit");
  LoadDataButton = Named(new QPushButton(this), "LoadDataButton", "load 2D-files");
  FilesLoaded = Named(new QLabel(this), "FilesLoaded", "files: 0");
  restrictTimeRange = Named(new QCheckBox(this), "restrictTimeRange", "restrict time range");
  TimeStartEdit = Named(new QLineEdit("0", this), "TimeStartEdit");
  TimeEndEdit = Named(new QLineEdit("0", this), "TimeEndEdit");
  TimeStartEdit->setEnabled(false);
  TimeEndEdit->setEnabled(false);
  StartAtZero = Named(new QCheckBox(this), "StartAtZero", "start at 0");
  StartAtZero->setChecked(true);
  LogScaleHistogram = Named(new QCheckBox(this), "LogScaleHistogram", "log. scale");
  ShowGrid = Named(new QCheckBox(this), "ShowGrid", "show grid");
  Replot = Named(new QPushButton(this), "Replot", "replot");
  for (QWidget* w : std::initializer_list<QWidget*>{Filepath, FileFilterEdit, LoadDataButton, FilesLoaded,
                                                    restrictTimeRange, TimeStartEdit, TimeEndEdit,
                                                    StartAtZero, LogScaleHistogram, ShowGrid, Replot})
    controls->addWidget(w);
  controls->addWidget(new QLabel("zoom/pan graphs", this));
  ZoomRadioGroup = new QButtonGroup(this);
  const char* zoomNames[4] = {"ZoomNo", "ZoomDrag", "ZoomPan", "ZoomWindow"};
  const char* zoomTexts[4] = {"no", "zoom", "pan horizontal", "zoom window"};
  for (int i = 0; i < 4; ++i) {
    ZoomModes[i] = Named(new QRadioButton(this), zoomNames[i], zoomTexts[i]);
    // The id indexes the actions in SetMouseAction: 0 none, 1 drag zoom, 2 pan, 3 zoom window.
    // ChartReleased also compares with 1 and 2.
    ZoomRadioGroup->addButton(ZoomModes[i], i);
    controls->addWidget(ZoomModes[i]);
  }
  ZoomModes[0]->setChecked(true);
  WindowsRadioGroup = new QButtonGroup(this);
  const char* chartNames[3] = {"WindowMax", "WindowMean", "WindowFrequ"};
  const char* chartTexts[3] = {"max.", "mean", "frequ"};
  auto* choices = new QHBoxLayout;
  for (int i = 0; i < 3; ++i) {
    WindowChoices[i] = Named(new QRadioButton(this), chartNames[i], chartTexts[i]);
    // The id is the number Chart() takes: 0 maximum, 1 mean, 2 frequency.
    WindowsRadioGroup->addButton(WindowChoices[i], i);
    choices->addWidget(WindowChoices[i]);
  }
  WindowChoices[0]->setChecked(true);
  controls->addLayout(choices);
  CopyToClipboard = Named(new QPushButton(this), "CopyToClipboard", "copy to clipboard");
  SynchronizeScrolling = Named(new QPushButton(this), "SynchronizeScrolling", "synchronize zoom");
  SynchronizeScroll = Named(new QCheckBox(this), "SynchronizeScroll", "auto synchronize");
  AsciiOutput = Named(new QPushButton(this), "AsciiOutput", "ascii output");
  AsciiOutOnlyMarked = Named(new QCheckBox(this), "AsciiOutOnlyMarked", "only marked");
  reset = Named(new QPushButton(this), "reset", "reset choice");
  ListBox1 = Named(new QListWidget(this), "ListBox1");
  ListBox1->setFont(QFont("Monospace"));
  for (QWidget* w : std::initializer_list<QWidget*>{CopyToClipboard, SynchronizeScrolling, SynchronizeScroll,
                                                    AsciiOutput, AsciiOutOnlyMarked, reset, ListBox1})
    controls->addWidget(w);

  auto* charts = new QVBoxLayout;
  top->addLayout(charts, 1);
  const char* names[3] = {"MaxHistogram", "MeanHistogram", "FrequencyHistogram"};
  const char* captions[3] = {"max.values for the chosen files", "mean.values for the chosen files",
                             "dominant frequencies for the chosen files"};
  // Addresses of the members, so the loop can set each pointer while it creates the charts.
  platform::TLineChart** targets[3] = {&MaxHistogram, &MeanHistogram, &FrequencyHistogram};
  for (int i = 0; i < 3; ++i) {
    auto* chart = Named(new platform::TLineChart(this), names[i]);
    chart->Caption = captions[i];
    chart->XCaption = "files";
    // Without tracking, Qt reports moves only while a button is held, and the value under the
    // cursor would not follow the mouse.
    chart->setMouseTracking(true);
    // Equal stretch gives each chart a third of the height on every resize.
    charts->addWidget(chart, 1);
    *targets[i] = chart;
  }
  MouseCoordinates = Named(new QLabel(this), "MouseCoordinates");
  charts->addWidget(MouseCoordinates);
}

// Handlers that change a mark or the x range call ReplotClick(true) to keep the zoom; a plain
// ReplotClick() goes back to the full range of files.
void TProjectStatisticsForm::ConnectControls() {
  connect(LoadDataButton, &QPushButton::clicked, this, [this] { LoadDataButtonClick(); });
  connect(Replot, &QPushButton::clicked, this, [this] { ReplotClick(); });
  connect(StartAtZero, &QCheckBox::toggled, this, [this] { ReplotClick(); });
  connect(LogScaleHistogram, &QCheckBox::toggled, this, [this] { ReplotClick(); });
  connect(ShowGrid, &QCheckBox::toggled, this, [this](bool on) {
    for (int i = 0; i < 3; ++i) {
      // The grid needs a repaint alone, so the zoom of the charts is kept.
      Chart(i)->Grid = on ? platform::TChartGrid::DotLines : platform::TChartGrid::None;
      Chart(i)->update();
    }
  });
  connect(restrictTimeRange, &QCheckBox::toggled, this, [this](bool on) {
    TimeStartEdit->setEnabled(on);
    TimeEndEdit->setEnabled(on);
    Statistics.Stale = true;
  });
  // textEdited reports typing but not setText. With textChanged, ComputeProjectStatistics would
  // mark its own result stale when it writes the range back.
  for (QLineEdit* box : {TimeStartEdit, TimeEndEdit})
    connect(box, &QLineEdit::textEdited, this, [this] { Statistics.Stale = true; });
  connect(ZoomRadioGroup, &QButtonGroup::idClicked, this, [this](int id) {
    // "no" also undoes a zoom, because a replot without keepZoom returns to the full range.
    if (id == 0) ReplotClick();
    SetMouseAction();
  });
  connect(SynchronizeScrolling, &QPushButton::clicked, this, [this] {
    // Must come before the replot, which takes the range to keep from MaxHistogram.
    CopyXRangeFrom(WindowsRadioGroup->checkedId());
    ReplotClick(true);
  });
  connect(CopyToClipboard, &QPushButton::clicked, this,
          [this] { Chart(WindowsRadioGroup->checkedId())->CopyToClipboard(false); });
  connect(AsciiOutput, &QPushButton::clicked, this, [this] { WriteProjectStatisticsCsv(); });
  connect(reset, &QPushButton::clicked, this, [this] {
    for (TLineStatisticsFile& f : Statistics.Files)
      f.Marked = false;
    SyncListChecks();
    ReplotClick(true);
  });
  connect(ListBox1, &QListWidget::itemChanged, this, [this](QListWidgetItem* item) {
    // SyncListChecks sets the check states in code and itemChanged fires for those too; without
    // this test each of them would cause a replot.
    if (filling_) return;
    const int row = ListBox1->row(item);
    if (row < 0 || row >= static_cast<int>(Statistics.Files.size())) return;
    Statistics.Files[static_cast<std::size_t>(row)].Marked = item->checkState() == Qt::Checked;
    ReplotClick(true);
  });
  for (int i = 0; i < 3; ++i) {
    platform::TLineChart* chart = Chart(i);
    connect(chart, &platform::TLineChart::MouseMoveInChart, this,
            [this, i](double x, double) { ChartMouseMove(i, x); });
    connect(chart, &platform::TLineChart::MousePressInChart, this,
            [this](Qt::MouseButton button, double x, double) { ChartPress(button, x); });
    connect(chart, &platform::TLineChart::Clicked, this, [this, i] { ChartReleased(i); });
  }
}

// An index other than 1 or 2 gives the maximum chart, so the -1 of a group with no checked button
// still yields a valid one.
platform::TLineChart* TProjectStatisticsForm::Chart(int which) const {
  return which == 1 ? MeanHistogram : which == 2 ? FrequencyHistogram : MaxHistogram;
}

// With Stale off, a replot right after opening draws what Statistics holds and starts no
// computation.
void TProjectStatisticsForm::FormShow() {
  // The 2D window only opens the window; the user loads the files.
  Statistics.Stale = false;
}

void TProjectStatisticsForm::LoadDataButtonClick() {
  const bool raw = Filepath->currentText() == "rawdata";
  const std::string folder =
      ProjectSubdirectory(Settings.ProjectDirectory, raw ? "ROHDATA" : "PROCDATA") + "/";
  std::string filter = "rohdata(*.dat)|*.dat";
  if (!raw) {
    // The typed filter is kept in Settings for processed data; raw data has a fixed pattern and
    // leaves it alone.
    Settings.FileNameFilter = QStringToAnsi(FileFilterEdit->text());
    filter = "procdata - filter |" + Settings.FileNameFilter;
  }
  // Emptied before the dialog, so a cancelled choice leaves no names of the former one behind.
  OpenDialog1Files.clear();
  const int result = platform::Dialogs::RunModal("OpenDialog1", [this, folder, filter] {
    QFileDialog dialog(this, "multi file choice", platform::PathToQString(folder));
    dialog.setNameFilters(platform::FileDialogNameFilters(filter));
    dialog.setFileMode(QFileDialog::ExistingFiles);
    if (dialog.exec() != QDialog::Accepted) return int(platform::mrCancel);
    for (const QString& f : dialog.selectedFiles())
      OpenDialog1Files.push_back(platform::QStringToPath(f));
    return int(platform::mrOk);
  });
  if (result != platform::mrOk || OpenDialog1Files.empty()) return;
  SetLineStatisticsFiles(Statistics, OpenDialog1Files);
  // The list shows the new files before the computation, which may take a while; the counter below
  // then starts from 0.
  SyncListChecks();
  FilesLoaded->setText("files: 0");
  ComputeProjectStatistics();
  ReplotClick();
}

// Brings the check marks of the list in line with the Marked flags. filling_ is set throughout, so
// the itemChanged handler ignores what happens here.
void TProjectStatisticsForm::SyncListChecks() {
  filling_ = true;
  if (ListBox1->count() != static_cast<int>(Statistics.Files.size())) {
    ListBox1->clear();
    for (std::size_t k = 0; k < Statistics.Files.size(); ++k) {
      auto* item = new QListWidgetItem(
          AnsiToQString(LineStatisticsEntryText(static_cast<int>(k + 1), Statistics.Files[k].Name)),
          ListBox1);
      item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
    }
  }
  for (int row = 0; row < ListBox1->count(); ++row)
    ListBox1->item(row)->setCheckState(
        Statistics.Files[static_cast<std::size_t>(row)].Marked ? Qt::Checked : Qt::Unchecked);
  filling_ = false;
}

// Returns false when a time box holds no number or the computation did not run to its end; the
// boxes then keep their text.
bool TProjectStatisticsForm::ComputeProjectStatistics() {
  TLineStatisticsWindow window;
  window.Restricted = restrictTimeRange->isChecked();
  // The boxes are read only for a restricted range. A bad start value ends the test, so the user
  // gets one message and not two.
  if (window.Restricted &&
      (!TimeBoxValue(TimeStartEdit, window.Start) || !TimeBoxValue(TimeEndEdit, window.End)))
    return false;
  const bool whole = ComputeLineStatistics(Statistics, window, [this](int done) {
    FilesLoaded->setText(QString("files: %1").arg(done));
    // Lets the label repaint during the computation; otherwise the count would appear only at the
    // end.
    QApplication::processEvents();
  });
  if (!whole) return false;
  // The boxes then show the range that Statistics holds after the run, also when none was typed
  // in.
  TimeStartEdit->setText(AnsiToQString(LineStatisticsGeneral(Statistics.TimeStart, 9)));
  TimeEndEdit->setText(AnsiToQString(LineStatisticsGeneral(Statistics.TimeEnd, 9)));
  return true;
}

// Recomputes if the time range has changed, then redraws the three charts. With keepZoom they take
// the x range the maximum chart had before.
void TProjectStatisticsForm::ReplotClick(bool keepZoom) {
  // After a failed computation Stale stays set, so the next replot tries again; the charts are
  // still drawn from what is there.
  if (Statistics.Stale && !ComputeProjectStatistics()) Statistics.Stale = true;
  // Read before the loop, because PlotChart sets the range back to the full number of files.
  const platform::TChartRange kept = MaxHistogram->XRange;
  for (int i = 0; i < 3; ++i) {
    PlotChart(i);
    if (keepZoom) Chart(i)->XRange = kept;
    Chart(i)->ShowGraf();
  }
}

void TProjectStatisticsForm::PlotChart(int which) {
  platform::TLineChart* c = Chart(which);
  c->ClearGraf();
  const int count = static_cast<int>(Statistics.Files.size());
  // Half a unit of room at both ends: three files give 0.5 to 3.5, with bars at 1, 2 and 3.
  c->XRange = {0.5, count + 0.5};
  // The cast ties the chart index to the order of TLineStatistic; Values is indexed by the same
  // number.
  const TLineStatisticsRange y =
      LineStatisticsYRange(Statistics, static_cast<TLineStatistic>(which), StartAtZero->isChecked());
  const bool log = LogScaleHistogram->isChecked();
  // A logarithmic axis cannot reach 0: its floor is a millionth of the top.
  const double floor = std::max(static_cast<double>(y.High) * 1e-6, 1e-30);
  // With a top of 2000 the floor is 0.002, so a low of 0 becomes about -2.7 and the high about
  // 3.3. The 1e-30 takes over when the top itself is 0.
  const double low = log ? LogValue(y.Low, floor) : y.Low;
  const double high = log ? LogValue(y.High, floor) : y.High;
  c->YRange = {low, high};
  // Kept for ChartReleased, which restores this y range after a pan.
  plottedLow_[which] = low;
  plottedHigh_[which] = high;
  const std::string unit = which == 2 ? Header.FrequencyDimension : std::string("amplitude");
  c->YCaption = AnsiToQString(log ? "log10 " + unit : unit);
  for (int i = 0; i < count; ++i) {
    const TLineStatisticsFile& f = Statistics.Files[static_cast<std::size_t>(i)];
    const double v = f.Values[which];
    c->DataColor = f.Marked ? Qt::red : Qt::black;
    // On the logarithmic axis 0 stands for the value 1, not for nothing, so bars start from the
    // lower edge there.
    c->MoveTo(i + 1, log ? low : 0.0);
    c->DrawTo(i + 1, log ? LogValue(v, floor) : v);
  }
  c->DataColor = Qt::black;
}

// File numbers start at 1 and 0 means no file at this x; the label then keeps its last text.
void TProjectStatisticsForm::ChartMouseMove(int which, double x) {
  const int n = LineStatisticsFileAt(Statistics, x);
  if (n == 0) return;
  const double v = Statistics.Files[static_cast<std::size_t>(n - 1)].Values[which];
  MouseCoordinates->setText(
      AnsiToQString("file: " + std::to_string(n) + "   value: " + LineStatisticsGeneral(v, 7)));
}

// The right button marks a file in any of the charts; other buttons are left to the chart's zoom
// and pan.
void TProjectStatisticsForm::ChartPress(Qt::MouseButton button, double x) {
  if (button != Qt::RightButton) return;
  ToggleMark(LineStatisticsFileAt(Statistics, x));
  ReplotClick(true);
}

void TProjectStatisticsForm::ToggleMark(int file) {
  // No file under the cursor, so nothing to mark.
  if (file < 1) return;
  TLineStatisticsFile& f = Statistics.Files[static_cast<std::size_t>(file - 1)];
  f.Marked = !f.Marked;
  SyncListChecks();
}

void TProjectStatisticsForm::ChartReleased(int which) {
  const int mode = ZoomRadioGroup->checkedId();
  platform::TLineChart* c = Chart(which);
  if (mode == 2) {
    // A pan may have moved the chart vertically too; setting the plotted y range again keeps it a
    // horizontal one.
    c->YRange = {plottedLow_[which], plottedHigh_[which]};
    c->update();
  }
  // Automatic synchronizing follows a drag zoom or a pan; for a zoom window the user has the
  // "synchronize zoom" button.
  if (SynchronizeScroll->isChecked() && (mode == 1 || mode == 2)) CopyXRangeFrom(which);
}

void TProjectStatisticsForm::SetMouseAction() {
  const TChartMouseAction actions[4] = {TChartMouseAction::None, TChartMouseAction::ZoomDrag,
                                        TChartMouseAction::Pan, TChartMouseAction::ZoomWindow};
  // checkedId is -1 when no button is checked; the clamp makes that 0, no action.
  const int id = std::clamp(ZoomRadioGroup->checkedId(), 0, 3);
  for (int i = 0; i < 3; ++i)
    Chart(i)->MouseAction = actions[id];
}

void TProjectStatisticsForm::CopyXRangeFrom(int which) {
  // A copy, because the loop also writes to the source chart. MaxHistogram receives the range as
  // well, which is what a later ReplotClick(true) keeps.
  const platform::TChartRange x = Chart(which)->XRange;
  for (int i = 0; i < 3; ++i) {
    Chart(i)->XRange = x;
    Chart(i)->update();
  }
  if (which != 0) MaxHistogram->XRange = x;
}

void TProjectStatisticsForm::WriteProjectStatisticsCsv() {
  SaveDialog1FileName.clear();
  const int result = platform::Dialogs::RunModal("SaveDialog1", [this] {
    QFileDialog dialog(this, "save",
                       platform::PathToQString(ProjectSubdirectory(Settings.ProjectDirectory, "ASCII") + "/"));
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
  // A dot counts as the start of an extension only after the last slash: in "a.b/list" it belongs
  // to the folder, and the file becomes "a.b/list.csv".
  const bool hasExt = dot != std::string::npos && (slash == std::string::npos || dot > slash);
  const std::string ext = hasExt ? name.substr(dot + 1) : "";
  // Another extension is kept and extended: "out.txt" becomes "out.txt.csv".
  if (ext != "CSV" && ext != "csv") name += ".csv";
  const auto lines = LineStatisticsCsv(Statistics, AsciiOutOnlyMarked->isChecked(), Settings.PickPlaces,
                                       Settings.PickDecimalPlaces);
  if (!platform::WriteTextLines(name, lines)) platform::ShowError("error during writing file " + name);
}

// Returns one shared window. The QPointer turns null when Qt deletes the form with its owner, and
// the next call then makes a new one; while the form exists, owner has no effect.
TProjectStatisticsForm* ProjectStatisticsForm(QWidget* owner) {
  static QPointer<TProjectStatisticsForm> form;
  if (!form) form = new TProjectStatisticsForm(owner);
  return form;
}
