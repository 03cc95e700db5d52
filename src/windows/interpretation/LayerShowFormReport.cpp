// The report task of the layer-show dialog: behind "create report" of the
// 2D window's layer-show panel, the start button writes the report of the
// layer show loaded or built last and shows it in the dialog's list.
#include "windows/interpretation/LayerShowForm.h"

#include "analysis2d/DataAnalysisState.h"
#include "analysis2d/LayerShowMode.h"
#include "analysis2d/LayerShowViews.h"
#include "analysis2d/MarkerTable.h"
#include "analysis2d/SlotLoading.h"
#include "base/NumberText.h"
#include "base/ShortString.h"
#include "datafile/ProfileRange.h"
#include "datafile/SlotHeader.h"
#include "datafile/UnitFactors.h"
#include "geometry/EditValueFillers.h"
#include "interpretation/LayerShowBuild.h"
#include "interpretation/LayerShowFiles.h"
#include "interpretation/LayerShowReport.h"
#include "model/EditValues.h"
#include "model/HeaderGlobals.h"
#include "model/Settings.h"
#include "platform/Dialogs.h"
#include "platform/FloatText.h"
#include "platform/Paths.h"
#include "platform/QtValues.h"
#include "windows/shell/ReportList.h"

#include <QApplication>
#include <cctype>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>

#include <functional>
#include <utility>

namespace {

using platform::AnsiToQString;
using platform::QStringToAnsi;

// A click into an edit runs an action; the edit takes the click as well.
class TClickAction : public QObject {
public:
  // The parent owns the filter, so it lives exactly as long as the edit it is made for; the caller
  // still has to install it.
  TClickAction(QObject* parent, std::function<void()> action) : QObject(parent), action_(std::move(action)) {}

protected:
  // Returning false lets the press travel on to the edit after the action has run. Only a mouse
  // press counts: reaching the edit with the Tab key runs nothing.
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() == QEvent::MouseButtonPress) action_();
    return false;
  }

private:
  std::function<void()> action_;
};

QCheckBox* ReportCheck(QWidget* parent, QGridLayout* grid, int row, int column, const char* name,
                       const char* caption, bool checked = false) {
  auto* b = new QCheckBox(caption, parent);
  b->setObjectName(name);
  b->setChecked(checked);
  grid->addWidget(b, row, column);
  return b;
}

// Label and spin box fill columns 0 and 1 of the row. The range is set before the value because
// QSpinBox clamps a value to the range in force, which is 0 to 99 until it is changed.
QSpinBox* ReportSpin(QWidget* parent, QGridLayout* grid, int row, const char* name, const char* caption,
                     int low, int high, int value) {
  grid->addWidget(new QLabel(caption, parent), row, 0);
  auto* s = new QSpinBox(parent);
  s->setObjectName(name);
  s->setRange(low, high);
  s->setValue(value);
  grid->addWidget(s, row, 1);
  return s;
}

} // namespace

// Builds the report controls into one grid whose rows are shared with two helpers: rows 0 to 15
// are filled here, row 16 by BuildReportSettingsButtons and rows 17 to 20 by
// BuildReportExtraBoxes. The rows are not filled in ascending order, so check all three places
// before giving a new control a row.
void TLayerShowForm::BuildReportGroup() {
  ReportGroupBox = new QGroupBox("report", this);
  ReportGroupBox->setObjectName("ReportGroupBox");
  auto* g = new QGridLayout(ReportGroupBox);
  g->addWidget(new QLabel("layers", ReportGroupBox), 0, 0);
  ReportLayerEdit = new QLineEdit("1-10", ReportGroupBox);
  ReportLayerEdit->setObjectName("ReportLayerEdit");
  ReportLayerEdit->setToolTip("layer numbers to report, e.g. 1-3,5");
  g->addWidget(ReportLayerEdit, 0, 1);
  g->addWidget(new QLabel("code", ReportGroupBox), 1, 0);
  ReportCodeEdit = new QLineEdit(ReportGroupBox);
  ReportCodeEdit->setObjectName("ReportCodeEdit");
  g->addWidget(ReportCodeEdit, 1, 1);
  g->addWidget(new QLabel("average over", ReportGroupBox), 2, 0);
  AverageEdit = new QLineEdit("0", ReportGroupBox);
  AverageEdit->setObjectName("AverageEdit");
  g->addWidget(AverageEdit, 2, 1);
  ReportDigitsEdit = ReportSpin(ReportGroupBox, g, 3, "ReportDigitsEdit", "digits", 1, 40, 9);
  ReportDecimalsEdit = ReportSpin(ReportGroupBox, g, 4, "ReportDecimalsEdit", "decimals", 0, 20, 3);
  // The button ids 0, 1 and 2 are the separator values handed to the report and saved with the
  // settings, and OutputNameOfReport tests for 2, the comma. The order of the captions must
  // therefore stay as it is.
  SeparatorGroupBox = new QButtonGroup(this);
  static const char* const kSeparators[] = {"Tab", "Blank", "Comma"};
  for (int i = 0; i < 3; ++i) {
    auto* r = new QRadioButton(kSeparators[i], ReportGroupBox);
    r->setObjectName(QString("Separator%1").arg(i));
    SeparatorGroupBox->addButton(r, i);
    SeparatorItems.push_back(r);
    g->addWidget(r, 5 + i, 0);
  }
  // An exclusive group starts with no button checked, and checkedId() would then give -1.
  SeparatorItems[0]->setChecked(true);
  ReportThickness = ReportCheck(ReportGroupBox, g, 5, 1, "ReportThickness", "thickness");
  ReportVelocity = ReportCheck(ReportGroupBox, g, 6, 1, "ReportVelocity", "velocity");
  ReportTravelTimes = ReportCheck(ReportGroupBox, g, 7, 1, "ReportTravelTimes", "travel times");
  ReportAmplitudes = ReportCheck(ReportGroupBox, g, 8, 0, "ReportAmplitudes", "amplitudes");
  AmplitudeOutput = new QComboBox(ReportGroupBox);
  AmplitudeOutput->setObjectName("AmplitudeOutput");
  AmplitudeOutput->addItems({"low", "mean", "high", "unnorm."});
  // The index goes to the report as it stands, so the order of the four captions carries meaning.
  // CollectReportOptions uses the same constant when the combo is hidden.
  AmplitudeOutput->setCurrentIndex(kUnnormalisedAmplitudes);
  g->addWidget(AmplitudeOutput, 8, 1);
  CheckForAmplitudes = ReportCheck(ReportGroupBox, g, 9, 0, "CheckForAmplitudes", "check for amplitudes");
  DepthThicknessInMM = ReportCheck(ReportGroupBox, g, 9, 1, "DepthThicknessInMM", "depth/thickness in mm");
  ReverseChainage = ReportCheck(ReportGroupBox, g, 10, 0, "ReverseChainage", "reverse chainage");
  SummaryConstructionData =
      ReportCheck(ReportGroupBox, g, 10, 1, "SummaryConstructionData", "summary comment data");
  XYZCoordinates = ReportCheck(ReportGroupBox, g, 11, 0, "XYZCoordinates", "xyz-coordinates");
  ReportCoreData = ReportCheck(ReportGroupBox, g, 11, 1, "ReportCoreData", "core data");
  ReportMarkerComments = ReportCheck(ReportGroupBox, g, 12, 0, "ReportMarkerComments", "marker comments");
  ReportConstructionData =
      ReportCheck(ReportGroupBox, g, 12, 1, "ReportConstructionData", "only construction data");
  // Both belong to the summary over comment stretches: enabled with it.
  SummaryConstructionRezero =
      ReportCheck(ReportGroupBox, g, 15, 0, "SummaryConstructionRezero", "rezero at comment");
  SummaryConstructionCheckForSingleValues = ReportCheck(
      ReportGroupBox, g, 15, 1, "SummaryConstructionCheckForSingleValues", "check single values", true);
  SummaryConstructionRezero->setEnabled(false);
  SummaryConstructionCheckForSingleValues->setEnabled(false);
  SummaryAverageBox = new QButtonGroup(ReportGroupBox);
  static const char* const kSummaries[] = {"aver", "med", "mode"};
  for (int i = 0; i < 3; ++i) {
    auto* b = new QRadioButton(kSummaries[i], ReportGroupBox);
    b->setObjectName(QString("SummaryAverageBox%1").arg(i));
    SummaryAverageBox->addButton(b, i);
    SummaryAverageItems.push_back(b);
    g->addWidget(b, 14, i);
    // Hidden until SummaryConstructionDataClick shows them together with the summary.
    b->setVisible(false);
  }
  SummaryAverageItems[0]->setChecked(true);
  BatchStart = new QPushButton("batch create", ReportGroupBox);
  BatchStart->setObjectName("BatchStart");
  g->addWidget(BatchStart, 13, 0);
  BatchStartSeveralLines =
      ReportCheck(ReportGroupBox, g, 13, 1, "BatchStartSeveralLines", "for several lines");
  BatchStartSeveralLines->setToolTip("if activated the batch create is done for several profile lines using "
                                     "the layershow with the same filename like the profile");
  // Both helpers parent their widgets to ReportGroupBox, so they can run only once it exists.
  BuildReportSettingsButtons(g);
  BuildReportExtraBoxes(g);
  ReportGroupBox->setVisible(false);

  // The list and its close button belong to the dialog and not to the report group, so hiding the
  // group does not take them away.
  ListBox1 = new QListWidget(this);
  ListBox1->setObjectName("ListBox1");
  ListBox1->setVisible(false);
  ExitListBox1 = new QPushButton("close list", this);
  ExitListBox1->setObjectName("ExitListBox1");
  ExitListBox1->setVisible(false);
  connect(ExitListBox1, &QPushButton::clicked, this, [this] {
    ListBox1->setVisible(false);
    ExitListBox1->setVisible(false);
  });
  // The thickness box is looked at on each click, so the warning follows its present state.
  ReportLayerEdit->installEventFilter(new TClickAction(ReportLayerEdit, [this] {
    if (ReportThickness->isChecked())
      platform::ShowWarning("the thicknesses are calculated until the next upper layer boundary specified "
                            "within this field");
  }));
  connect(BatchStart, &QPushButton::clicked, this, [this] { BatchStartClick(); });
  // The clicked signal comes from the user only. Code that checks this box with setChecked has to
  // call SummaryConstructionDataClick itself, as reading the saved settings does.
  connect(SummaryConstructionData, &QCheckBox::clicked, this, [this] { SummaryConstructionDataClick(); });
  // summaryAverage_ mirrors the checked id and is what the report gets. idClicked stays silent
  // when code checks a button, so such code must set the field too.
  connect(SummaryAverageBox, &QButtonGroup::idClicked, this, [this](int i) { summaryAverage_ = i; });
  // The report reaches the comment markers of the line through this hook.
  LayerShowReportHooks.CollectCommentMarkerPositions = [](const std::string& dataFile,
                                                          bool onlyConstruction) {
    // The positions arrive in the shared EditValueTable, where only the first EditValueCount
    // entries count; they are copied out at once. A failed collection gives an empty list, the
    // same as a line without comments.
    if (!CollectCommentMarkerPositions(dataFile, onlyConstruction)) return std::vector<double>{};
    const TEditValueTable& t = EditValueTable;
    return std::vector<double>(t.EditValueTimes.begin(), t.EditValueTimes.begin() + t.EditValueCount);
  };
  // ... and the build of "< comments >" those of the primary line.
  LayerShowBuildHooks.CommentMarkerPositions = [] {
    // The name in slot 1 is read when the hook is called, so it follows a change of the primary
    // line. Neither hook captures the dialog.
    if (!CollectCommentMarkerPositions(Header.DataFileNames[1], false)) return std::vector<float>{};
    const TEditValueTable& t = EditValueTable;
    return std::vector<float>(t.EditValueTimes.begin(), t.EditValueTimes.begin() + t.EditValueCount);
  };
  // The separator decides the extension of the report name, so choosing one is handled like an
  // edit of the name.
  connect(SeparatorGroupBox, &QButtonGroup::idClicked, this, [this](int) { FileNameEditChange(); });
  // Picking a kind of amplitude asks for amplitudes as well. The activated signal comes from the
  // user only, so an index set by code leaves the box alone.
  connect(AmplitudeOutput, &QComboBox::activated, this, [this](int) { ReportAmplitudes->setChecked(true); });
}

// Turns the typed name into the name to write to, or "" when nothing usable is left, which
// StartReport reports. A typed extension is dropped: "line1.txt" becomes line1.CSV in the
// project's ASCII directory with the comma, and line1.REP with tab or blank.
std::string TLayerShowForm::OutputNameOfReport() const {
  const std::string typed = platform::ChangeFileExt(QStringToAnsi(FileNameEdit->text()), "");
  // A device is named, never given as a path: its path is the settings'.
  if (!ReportDevicePath(typed).empty()) return typed;
  const std::string base = platform::SafeFileNameComponent(typed);
  if (base.empty()) return "";
  const bool csv = SeparatorGroupBox && SeparatorGroupBox->checkedId() == 2;
  return platform::JoinPath(platform::JoinPath(Settings.ProjectDirectory, "ASCII"),
                            base + (csv ? ".CSV" : ".REP"));
}

namespace {

// The cast matters for ANSI letters above 127: where char is signed they are negative, and
// std::toupper is undefined for such values.
std::string Upper(std::string s) {
  for (char& c : s)
    c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return s;
}

std::string WithoutExtension(const std::string& name) { return platform::ChangeFileExt(name, ""); }

// The comment markers of the primary line, as the marker table lists them.
std::vector<TLayerShowReportOptions::TCommentMarker> CommentMarkersOfPrimaryLine() {
  // Replaces the contents of the shared marker table with the comment markers of slot 1. An empty
  // line name leaves the table untouched; both that and a failed load give an empty list.
  std::vector<TLayerShowReportOptions::TCommentMarker> markers;
  const std::string line = Header.DataFileNames[1];
  if (line.empty()) return markers;
  ClearMarkerTable();
  if (!LoadMarkers(line, TMarkerLoad::Comments)) return markers;
  // Rows count from 1, and the comment column may be shorter than the table. With a column of size
  // 3, rows 1 and 2 have a text, while row 3 keeps its distance and gets an empty one.
  for (std::int32_t row = 1; row <= MarkerRowCount(); ++row) {
    const std::string text =
        static_cast<std::size_t>(row) < MarkerTable.Comments.size() ? MarkerTable.Comments[row] : "";
    markers.push_back({MarkerDistance(row), text});
  }
  return markers;
}

} // namespace

// isVisibleTo asks whether the box would show if the dialog did, so the answer does not depend on
// the dialog being open. A disabled box still counts as offered; callers that care test isEnabled
// as well.
bool TLayerShowForm::Offered(const QCheckBox* box) const {
  // A box the layout keeps out of reach (loaded from the report settings,
  // say) must not change a report whose options the user cannot see.
  return box->isChecked() && box->isVisibleTo(this);
}

// Fills the options from the dialog, the settings and the header of slot 1; the layer show and
// output names are the caller's to set. Returns false, with the message already shown and the
// options untouched, when the average is not a number. Comment lines and layer codes are appended,
// so each call needs a fresh options object.
bool TLayerShowForm::CollectReportOptions(TLayerShowReportOptions& o) {
  TLayerShowBuildInputs& in = LayerShowInputs;
  const std::string average = QStringToAnsi(AverageEdit->text());
  try {
    // An empty field or "-" keeps the average used last.
    if (!average.empty() && average != "-") TextToSingle(average, layerShowAverage_);
  } catch (const EConvertError& e) {
    platform::ShowErrorOk(e.what());
    return false;
  }
  o.LayerShowStart = in.LayerShowStart;
  o.LayerShowEnd = in.LayerShowEnd;
  o.LayerShowIncrement = in.LayerShowIncrement;
  o.LayerShowAverage = layerShowAverage_;
  o.ReportDigits = ReportDigitsEdit->value();
  o.ReportDecimals = ReportDecimalsEdit->value();
  // checkedId() is -1 when no button is checked; that falls back to 0, the tab.
  o.Separator = std::max(0, SeparatorGroupBox->checkedId());
  o.ReportLayerText = QStringToAnsi(ReportLayerEdit->text());
  o.ReportCodeText = QStringToAnsi(ReportCodeEdit->text());
  o.ReportThickness = ReportThickness->isChecked();
  o.ReportVelocity = ReportVelocity->isChecked();
  o.ReportAmplitudes = ReportAmplitudes->isChecked();
  // A choice left in a hidden combo is ignored, just as Offered ignores hidden boxes.
  o.AmplitudeOutput =
      AmplitudeOutput->isVisibleTo(this) ? AmplitudeOutput->currentIndex() : kUnnormalisedAmplitudes;
  o.CheckForAmplitudes = CheckForAmplitudes->isChecked();
  o.ReportTravelTimes = ReportTravelTimes->isChecked();
  o.DepthThicknessInMM = Offered(DepthThicknessInMM);
  o.ReverseChainage = Offered(ReverseChainage);
  TakeCorrections(o);
  o.SummaryConstructionData = Offered(SummaryConstructionData);
  o.XYZCoordinates = XYZCoordinates->isChecked();
  o.ReportCoreData = ReportCoreData->isChecked() && ReportCoreData->isEnabled();
  o.ReportMarkerComments = Offered(ReportMarkerComments);
  o.ReportConstructionData = Offered(ReportConstructionData);
  o.SummaryAverage = summaryAverage_;
  // Switching the summary off disables this box but leaves its check mark, so the mark alone does
  // not mean the option applies. The two options after it are guarded for the same reason.
  o.SummaryConstructionRezero = Offered(SummaryConstructionRezero) && SummaryConstructionRezero->isEnabled();
  o.SummaryConstructionCheckForSingleValues = Offered(SummaryConstructionCheckForSingleValues) &&
                                              SummaryConstructionCheckForSingleValues->isEnabled();
  o.SummaryConstructionCalculateThicknesses = SummaryConstructionCalculateThicknesses->isChecked() &&
                                              SummaryConstructionCalculateThicknesses->isEnabled();
  o.ReportStatisticSummary = ReportStatisticSummary->isChecked() && ReportStatisticSummary->isEnabled();
  o.ReportComments = ReportComments->isChecked() && ReportComments->isVisibleTo(this);
  // Splitting keeps empty parts: an empty memo gives one empty line, and a trailing line break
  // gives an empty last one.
  if (o.ReportComments)
    for (const QString& line : ReportComment->toPlainText().split('\n'))
      o.CommentLines.push_back(QStringToAnsi(line));
  o.ReportLayerCodes = ReportLayerCodes->isChecked();
  // Layers count from 1 and the list from 0, so the text of layer 1 is entry 0.
  if (o.ReportLayerCodes)
    for (int layer = 1; layer <= kLayerShowLayers; ++layer)
      o.LayerCodeTexts.push_back(LoadShortString(LayerShows.LayerNames.At(1, layer).Text, 40));
  o.ConstructionChangeMarker = Settings.ConstructionChangeMarker;
  o.CoreUseXYTraceHeaderCoordinates = Settings.Dialog.CoreUseXYTraceHeaderCoordinates;
  // Name, increment and dimensions belong to the line in slot 1, so its header must be loaded
  // before the options are collected; the batch does that for each line.
  o.DataFileName = Header.DataFileNames[1];
  o.ProfileStart = ProfileRange.ProfileStart;
  o.TraceIncrement = Header.TraceIncrement;
  // Loading the markers replaces the shared marker table, so it is done only for a report that
  // uses them. The test reads the options and not the boxes, so a hidden box does not trigger it.
  if (o.ReportMarkerComments || o.ReportConstructionData || o.SummaryConstructionData)
    o.CommentMarkers = CommentMarkersOfPrimaryLine();
  o.AxisLanguage = Settings.AxisLanguage;
  o.DistanceDimension = Header.DistanceDimension;
  o.VelocityDimension = Settings.VelocityDimension;
  o.TimeDimension = Header.TimeDimension;
  o.DistanceUnitsPerMeter = GetDistanceUnitsPerMeter();
  return true;
}

// Writes one report for both the start button and the batch, then carries the distances the writer
// settled on back into the shared inputs and the fields. The next CollectReportOptions starts from
// these.
void TLayerShowForm::RunReport(TLayerShowReportOptions& o) {
  TLayerShowBuildInputs& in = LayerShowInputs;
  in.LayerShowOutputName = o.OutputName;
  // Override cursors stack, so this one needs exactly one restore; it comes before the list is
  // filled.
  QApplication::setOverrideCursor(Qt::WaitCursor);
  bool error = false;
  const TLayerShowReportResult r = WriteLayerShowReport(o, error);
  QApplication::restoreOverrideCursor();
  // Without a positive increment in the result, the inputs, the average and the fields keep what
  // they had. The end is not taken back in either case.
  if (r.LayerShowIncrement > 0) {
    in.LayerShowStart = r.LayerShowStart;
    in.LayerShowIncrement = r.LayerShowIncrement;
    layerShowAverage_ = r.LayerShowAverage;
    ShowDistanceParameters();
    AverageEdit->setText(AnsiToQString(platform::FormatGeneral(layerShowAverage_, 7)));
  }
  // A report sent to a device leaves no file to list.
  if (r.Written && !r.ToDevice) ShowAsciiFileInList(o.OutputName, ListBox1, ExitListBox1);
  FileNameEditChange();
}

// Brings the controls that depend on the comment summary into line with its box. It is safe to
// repeat, as it works from the present state; a box that is checked but hidden counts as off.
void TLayerShowForm::SummaryConstructionDataClick() {
  const bool on = Offered(SummaryConstructionData);
  DistanceGroupBox->setVisible(!on);
  // Marker comments and the summary exclude each other. Switching the summary off enables the box
  // again but does not bring back its check mark.
  if (on) ReportMarkerComments->setChecked(false);
  ReportMarkerComments->setEnabled(!on);
  SummaryConstructionRezero->setEnabled(on);
  SummaryConstructionCheckForSingleValues->setEnabled(on);
  SummaryConstructionCalculateThicknesses->setEnabled(on);
  for (QRadioButton* b : SummaryAverageItems)
    b->setVisible(on);
}

// Checks the layer show, then the name, then the options; each failure shows its message and ends
// the start before anything is written.
void TLayerShowForm::StartReport() {
  TLayerShowReportOptions o;
  o.LayerShowFileName = DataAnalysisState.LayerShowFileName;
  if (o.LayerShowFileName.empty()) {
    platform::ShowErrorOk("please load or create a layer show first");
    return;
  }
  o.OutputName = OutputNameOfReport();
  if (o.OutputName.empty()) {
    platform::ShowErrorOk("please enter a file name for the report");
    return;
  }
  if (!CollectReportOptions(o)) return;
  RunReport(o);
  // The option is set only if the comments box was checked and visible, so a memo the user did not
  // see never overwrites the stored comment.
  if (o.ReportComments) SaveReportComment();
}

// Writes one report per chosen file. Without "for several lines" the files are layer shows and
// slot 1 keeps its line. With it they are profile files, each loaded into slot 1 and paired with
// the layer show of the same name: line7.01T leads to LINE7.LAY in LINEDATA.
void TLayerShowForm::BatchStartClick() {
  const bool lines = BatchStartSeveralLines->isChecked();
  std::vector<std::string> files;
  const std::string folder = platform::JoinPath(Settings.ProjectDirectory, lines ? "PROCDATA" : "LINEDATA");
  if (!RunOpenFileDialog(folder, lines ? "proc data (*.??T)|*.??T" : "layer show (*.LAY)|*.LAY", true, files))
    return;
  // The loop overwrites both names; they are put back after it, so leave the loop with break and
  // not with return.
  const std::string savedLayerShow = DataAnalysisState.LayerShowFileName;
  const std::string savedLine = Header.DataFileNames[1];
  for (const std::string& file : files) {
    std::string layerShow = file;
    if (lines) {
      // The name has to be in the slot before its header is loaded from it.
      Header.DataFileNames[1] = file;
      LoadFileHeaderOfSlot(1);
      layerShow = platform::JoinPath(platform::JoinPath(Settings.ProjectDirectory, "LINEDATA"),
                                     Upper(WithoutExtension(platform::ExtractFileName(file))) + ".LAY");
    }
    DataAnalysisState.LayerShowFileName = layerShow;
    DrawLayerShowIntoBoxes(layerShow, 1, 2, Header.DataFileNames[1]);
    const std::string base = Upper(WithoutExtension(platform::ExtractFileName(layerShow)));
    FileNameEdit->setText(AnsiToQString(base));
    ReadDistanceParameters();
    // A new object for each file, or the comment lines and layer codes of the earlier files would
    // be repeated.
    TLayerShowReportOptions o;
    o.LayerShowFileName = layerShow;
    // The batch writes .REP whatever the separator.
    o.OutputName = !ReportDevicePath(base).empty()
                       ? base
                       : platform::JoinPath(platform::JoinPath(Settings.ProjectDirectory, "ASCII"),
                                            platform::SafeFileNameComponent(base) + ".REP");
    // An unreadable average would fail for every file, so the batch ends here and still restores
    // the state below.
    if (!CollectReportOptions(o)) break;
    RunReport(o);
  }
  DataAnalysisState.LayerShowFileName = savedLayerShow;
  Header.DataFileNames[1] = savedLine;
  // Only the several-lines mode loads other headers into slot 1, and without an earlier line there
  // is nothing to load back.
  if (lines && !savedLine.empty()) LoadFileHeaderOfSlot(1);
  Reset1Click(TDataAnalysisSender::Reset1);
}
