/*
 * Builds and runs the import dialog as a thin layer over a global model. The constructor creates
 * the groups, binds their controls to entries of `DataImportControls`, registers the handlers,
 * fills the hooks and then lets `FormCreate` set up the model and copy it to the widgets. User
 * input goes through `bindings_` to free functions that work on the model, and the conversion code
 * reaches file dialogs and other windows through the hooks. Showing the dialog either starts a
 * direct import, when a direct format code is set, or opens it for interactive use. The hooks and
 * the import state are global, so they are shared beyond this dialog and the destructor has to
 * empty the hooks again.
 */
#include "windows/exchange/DataImportForm.h"
#include "windows/analysis3d/Kor3DAnalysisForm.h"
#include "windows/exchange/ScsiTapeInputForm.h"

#include "analysis2d/DataAnalysisState.h"
#include "analysis2d/SlotLoading.h"
#include "base/NumberText.h"
#include "exchange/ImportConversion.h"
#include "exchange/ImportFormatTable.h"
#include "exchange/ImportOptions.h"
#include "exchange/ImportRun.h"
#include "exchange/ImportTraceHeaderUpdate.h"
#include "exchange/ThreeDRadarVolume.h"
#include "model/Settings.h"
#include "platform/Desktop.h"
#include "platform/Dialogs.h"
#include "platform/widgets/FormHelpers.h"
#include "shell/StartupState.h"
#include "windows/analysis2d/DataAnalysisForm.h"
#include "windows/exchange/ViewArrayGeometryForm.h"
#include "windows/graphics/PlotOptionsForm.h"
#include "windows/shell/MainWindow.h"
#include "windows/velocity/KorNmoForm.h"

#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QFileDialog>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QStyle>
#include <QStyleOptionButton>
#include <QStylePainter>

#include <algorithm>

namespace {

using platform::AnsiToQString;
using platform::QStringToAnsi;

// A check box of "ControlOptions" carries another caption for each format
// ("single header", "store X-rec.group on distance", ...). Its caption is
// drawn shortened with "..." where its column is too narrow, and it asks for
// no more than a few characters of width, so that choosing a format never
// widens the dialog; text() keeps the whole caption.
class TImportCheckBox : public QCheckBox {
public:
  explicit TImportCheckBox(QWidget* parent) : QCheckBox(parent) {
    // A `QCheckBox` normally has the horizontal policy Minimum, which makes its size hint the
    // lower limit. Preferred lets the layout go below that, down to `minimumSizeHint`; without
    // this line the override below would have no effect on the column width.
    setSizePolicy(QSizePolicy::Preferred, sizePolicy().verticalPolicy());
  }

  // Caps the minimum width at the indicator, the gap and six letters "x", but never raises it.
  // With an indicator of 13, a gap of 6 and an "x" of 7 pixels the cap is 13 + 6 + 42 = 61: a
  // caption that needs 180 pixels reports 61, one that needs 50 still reports 50. The height stays
  // that of the base class.
  QSize minimumSizeHint() const override {
    QSize size = QCheckBox::minimumSizeHint();
    QStyleOptionButton option;
    initStyleOption(&option);
    const int box = style()->pixelMetric(QStyle::PM_IndicatorWidth, &option, this) +
                    style()->pixelMetric(QStyle::PM_CheckBoxLabelSpacing, &option, this);
    size.setWidth(std::min(size.width(), box + fontMetrics().horizontalAdvance(QStringLiteral("xxxxxx"))));
    return size;
  }

protected:
  // Draws the box through the style as usual and exchanges only the caption in the local option.
  // The shortening is worked out again at each paint from the current width, so a wider column
  // shows more of the caption at once and `text()` is never changed.
  void paintEvent(QPaintEvent*) override {
    QStylePainter painter(this);
    QStyleOptionButton option;
    initStyleOption(&option);
    const QRect textRect = style()->subElementRect(QStyle::SE_CheckBoxContents, &option, this);
    option.text = fontMetrics().elidedText(text(), Qt::ElideRight, textRect.width());
    painter.drawControl(QStyle::CE_CheckBox, option);
  }
};

// Shows the save dialog with the folder and filter held in `ImportRunState.SaveDialog1` and leaves
// the answer there. `Files` is replaced by the one chosen path only after acceptance; on cancel it
// keeps its former content, so a caller has to go by the returned code and not by `Files`.
int ExecuteImportSaveDialog() {
  auto& dialog = ImportRunState.SaveDialog1;
  QFileDialog fileDialog(nullptr, "save", platform::PathToQString(dialog.InitialDir));
  fileDialog.setNameFilters(platform::FileDialogNameFilters(dialog.Filter));
  fileDialog.setAcceptMode(QFileDialog::AcceptSave);
  if (fileDialog.exec() != QDialog::Accepted || fileDialog.selectedFiles().isEmpty())
    return platform::mrCancel;
  dialog.Files = {platform::QStringToPath(fileDialog.selectedFiles().front())};
  return platform::mrOk;
}

// Shared body of the two open dialogs; folder, filter and multiple selection come from the state
// object, which also receives the chosen paths. The old list is cleared only after acceptance, so
// a cancelled dialog leaves the former choice in place.
int ExecuteOpenDialogOn(TImportOpenDialog& dialog) {
  QFileDialog fileDialog(nullptr, "open", platform::PathToQString(dialog.InitialDir));
  fileDialog.setNameFilters(platform::FileDialogNameFilters(dialog.Filter));
  fileDialog.setFileMode(dialog.AllowMultiSelect ? QFileDialog::ExistingFiles : QFileDialog::ExistingFile);
  if (fileDialog.exec() != QDialog::Accepted) return platform::mrCancel;
  dialog.Files.clear();
  for (const QString& f : fileDialog.selectedFiles())
    dialog.Files.push_back(platform::QStringToPath(f));
  // An accepted dialog without a file counts as cancelled, so `mrOk` guarantees at least one entry
  // in `Files`.
  return dialog.Files.empty() ? int(platform::mrCancel) : int(platform::mrOk);
}

// The hooks call a function without arguments, so this one and the next fix the state object that
// `ExecuteOpenDialogOn` works on: the data files here, the GPS files below.
int ExecuteImportOpenDialog() { return ExecuteOpenDialogOn(ImportRunState.OpenDialog1); }
int ExecuteOpenGpsDialog() { return ExecuteOpenDialogOn(ImportTraceHeaderUpdate.OpenGPSDialog1); }

// Switches the listed windows on or off together. The pointers are read anew at each call and a
// null one is skipped, so a window may be created or closed between the disabling and the enabling
// call.
void EnableModuleWindows(bool enabled) {
  QWidget* windows[] = {Windows.DataAnalysis,   Windows.Kor3DAnalysis,
                        Windows.KorNmoForm,     Windows.TraceInterpolationProcessing,
                        Windows.OneDProcessing, Windows.WiggleWindowForm};
  for (QWidget* w : windows)
    if (w) w->setEnabled(enabled);
}

// A number that cannot be converted ends the handler with the error box,
// as the window system reports any error in a handler; the dialog stays.
void ReportConversionErrors(const std::function<void()>& action) {
  // Only `EConvertError` is turned into a message box; another exception passes on to the caller.
  // Whatever `action` did before the throw stays done, since nothing is rolled back here.
  try {
    action();
  } catch (const EConvertError& e) {
    platform::ShowErrorOk(e.what());
  }
}

// Gives the axis texts in the fixed order x, y, depth. Without a plot options window the list is
// empty, while a missing edit only gives an empty string in its place, so the result has either no
// entries or three and a caller must check before indexing.
std::vector<std::string> PlotOptionsAxisTexts() {
  if (!Windows.PlotOptions) return {};
  TPlotOptions* p = Windows.PlotOptions;
  auto text = [](QLineEdit* e) { return e ? platform::EditText(e) : std::string(); };
  return {text(p->XAxisEdit), text(p->YAxisEdit), text(p->DepthAxisEdit)};
}

} // namespace

// ---------------------------------------------------------------------------

// The start button stays down while a conversion runs; the run's state says so.
TDataImport::TDataImport(QWidget* parent)
    : TShellForm("DataImport", "Korvexw dataimport", parent),
      bindings_(this, [this] { StartConversion->setChecked(ImportRunState.StartConversionDown); }) {
  // The order matters: `ConnectEvents` and the callback given to `bindings_` use widget pointers
  // that `BuildControls` sets, and `FormCreate` comes last because it places and fills the
  // finished widgets. The hooks are in place before `ImportDialogCreate` runs.
  BuildControls();
  ConnectEvents();
  ConnectHooks();
  FormCreate();
}

// The hook objects outlive the dialog, so its functions are taken out here. As the hooks are
// shared, a second dialog must not be created before the first is destroyed, or this destructor
// would also empty the hooks the new one has set.
TDataImport::~TDataImport() { DisconnectHooks(); }

// The groups are created first and then placed in a grid of four columns. `SpecialInput` and the
// update group span rows 0 to 2, `Coordinates` spans rows 1 and 2 under `ConversionMode`, and the
// control panel fills row 3 across the whole width.
void TDataImport::BuildControls() {
  auto* top = new QGridLayout(this);
  BuildControlPanel();
  BuildFileNameGroup();
  BuildFormatGroup();
  BuildSpecialInput();
  BuildHeaderInput();
  BuildConversionMode();
  BuildCoordinates();
  BuildUpdateGroup();
  top->addWidget(FilenameSpec, 0, 0);
  top->addWidget(FormatSpec, 1, 0);
  top->addWidget(HeaderInput, 2, 0);
  top->addWidget(SpecialInput, 0, 1, 3, 1);
  top->addWidget(ConversionMode, 0, 2);
  top->addWidget(Coordinates, 1, 2, 2, 1);
  top->addWidget(UpdateTraceHeaderGroupBox, 0, 3, 3, 1);
  top->addWidget(ControlPanel, 3, 0, 1, 4);
  // The report widgets are left out of the grid on purpose: they overlap the groups, and a layout
  // would give them cells of their own. `PlaceReportArea` sets their geometry instead.
  BuildReportArea();
  // Qt reports mouse moves without a pressed button only to widgets with tracking on, and the
  // group boxes cover most of the dialog. Tracking and the filter let `eventFilter` see moves over
  // them. `findChildren` searches nested children too, so this must come after the groups are
  // built, and `SEGYCoordinates` inside `SpecialInput` is included.
  for (QGroupBox* g : findChildren<QGroupBox*>()) {
    g->setMouseTracking(true);
    g->installEventFilter(this);
  }
  setMouseTracking(true);
}

void TDataImport::BuildControlPanel() {
  TGroupGrid g = bindings_.BindGroup(ControlPanel, this, "ControlPanel", DataImportControls.ControlPanel);
  // Puts a control into the single row of the panel and ties it to its model entry in one step.
  // The calls assign the member inside the argument, so the pointer is set before the control is
  // bound.
  auto add = [&](QWidget* w, TImportControl& m, int col) {
    g.Layout->addWidget(w, 0, col);
    bindings_.Bind(m, w);
  };
  auto& d = DataImportControls;
  add(StartConversion = MakeNamed<QPushButton>(ControlPanel, "StartConversion"), d.StartConversion, 0);
  // Qt flips a checkable button at each click, but the state that counts is
  // `ImportRunState.StartConversionDown`. The callback given to `bindings_` in the constructor
  // writes that state back to the button.
  StartConversion->setCheckable(true);
  bindings_.KeepChecked(StartConversion);
  add(EndButton = MakeNamed<QPushButton>(ControlPanel, "EndButton"), d.EndButton, 1);
  add(Help = MakeNamed<QPushButton>(ControlPanel, "Help"), d.Help, 2);
  add(Options1SpeedButton = MakeNamed<QPushButton>(ControlPanel, "Options1SpeedButton"),
      d.Options1SpeedButton, 3);
  Options1SpeedButton->setText("...");
  add(PrimaryFile = MakeNamed<QRadioButton>(ControlPanel, "PrimaryFile"), d.PrimaryFile, 4);
  add(SecondaryFile = MakeNamed<QRadioButton>(ControlPanel, "SecondaryFile"), d.SecondaryFile, 5);
  add(CheckExistingFilesButton = MakeNamed<QCheckBox>(ControlPanel, "CheckExistingFilesButton"),
      d.CheckExistingFilesButton, 6);
  add(CheckDataForNANValues = MakeNamed<QCheckBox>(ControlPanel, "CheckDataForNANValues"),
      d.CheckDataForNANValues, 7);
  add(ApplyProcessingFlow = MakeNamed<QCheckBox>(ControlPanel, "ApplyProcessingFlow"), d.ApplyProcessingFlow,
      8);
  add(HeaderInfo = MakeNamed<QPushButton>(ControlPanel, "HeaderInfo"), d.HeaderInfo, 9);
}

void TDataImport::BuildFileNameGroup() {
  auto& d = DataImportControls;
  TGroupGrid g = bindings_.BindGroup(FilenameSpec, this, "FilenameSpec", d.FilenameSpec);
  FileNameSpecBox = MakeNamed<QComboBox>(FilenameSpec, "FileNameSpecBox");
  // An editable combo box owns a line edit; before this call `lineEdit()` returns null, so the
  // filter can be installed only afterwards. The press on the text goes to that line edit and not
  // to the box, which is why the filter sits there.
  FileNameSpecBox->setEditable(true);
  FileNameSpecBox->lineEdit()->installEventFilter(this);
  g.Layout->addWidget(FileNameSpecBox, 0, 0, 1, 2);
  bindings_.Bind(d.FileNameSpecBox, FileNameSpecBox);
  g.Layout->addWidget(FileNameLabel = MakeNamed<QLabel>(FilenameSpec, "FileNameLabel"), 1, 0);
  g.Layout->addWidget(FileNameEdit = MakeNamed<QLineEdit>(FilenameSpec, "FileNameEdit"), 1, 1);
  g.Layout->addWidget(FileNameFactorLabel = MakeNamed<QLabel>(FilenameSpec, "FileNameFactorLabel"), 2, 0);
  g.Layout->addWidget(FileNameFactorEdit = MakeNamed<QLineEdit>(FilenameSpec, "FileNameFactorEdit"), 2, 1);
  bindings_.Bind(d.FileNameLabel, FileNameLabel);
  bindings_.Bind(d.FileNameEdit, FileNameEdit);
  // The typed name becomes the new profile's file name; a name typed into
  // the specification box is taken as the manual name as well.
  bindings_.HoldsFileName(d.FileNameEdit);
  bindings_.HoldsFileName(d.FileNameSpecBox);
  bindings_.Bind(d.FileNameFactorLabel, FileNameFactorLabel);
  bindings_.Bind(d.FileNameFactorEdit, FileNameFactorEdit);
}

void TDataImport::BuildFormatGroup() {
  auto& d = DataImportControls;
  TGroupGrid g = bindings_.BindGroup(FormatSpec, this, "FormatSpec", d.FormatSpec);
  InputFormatBox = MakeNamed<QComboBox>(FormatSpec, "InputFormatBox");
  InputFormatBox->setEditable(true);
  // The input format box is editable like the file name box, so it needs the same filter to open
  // its list on a click. The output format box below has no text entry and opens by itself.
  InputFormatBox->lineEdit()->installEventFilter(this);
  OutputFormatBox = MakeNamed<QComboBox>(FormatSpec, "OutputFormatBox");
  InputScalingEdit = MakeNamed<QLineEdit>(FormatSpec, "InputScalingEdit");
  g.Layout->addWidget(InputFormatBox, 0, 0, 1, 2);
  g.Layout->addWidget(OutputFormatBox, 1, 0, 1, 2);
  g.Layout->addWidget(new QLabel("scaling:", FormatSpec), 2, 0);
  g.Layout->addWidget(InputScalingEdit, 2, 1);
  bindings_.Bind(d.InputFormatBox, InputFormatBox);
  bindings_.Bind(d.OutputFormatBox, OutputFormatBox);
  bindings_.Bind(d.InputScalingEdit, InputScalingEdit);
}

void TDataImport::BuildSpecialInput() {
  auto& d = DataImportControls;
  TGroupGrid g = bindings_.BindGroup(SpecialInput, this, "SpecialInput", d.SpecialInput);
  // Creates `TImportCheckBox` objects, though the members are plain `QCheckBox` pointers; the
  // sizing and painting overrides are virtual and work all the same. Parent and grid are
  // parameters because the nested coordinates group uses this helper as well.
  auto check = [&](QCheckBox*& member, TImportControl& model, const char* name, QWidget* parent,
                   QGridLayout* grid, int row, int col) {
    member = MakeNamed<TImportCheckBox>(parent, name);
    grid->addWidget(member, row, col);
    bindings_.Bind(model, member);
  };
  // `r` is the next free row. A check in column 0 leaves it as it is and its neighbour in column 1
  // advances it, so the first eight pairs fill rows 0 to 7. `UseDZXMarkers` stands alone in row 8,
  // the coordinates group follows in row 9, and the labelled fields start in row 10. A new check
  // must keep this pattern, or two controls share a cell.
  int r = 0;
  check(ReadTraceInc, d.ReadTraceInc, "ReadTraceInc", SpecialInput, g.Layout, r, 0);
  check(ReadStartTimeBoolean, d.ReadStartTimeBoolean, "ReadStartTimeBoolean", SpecialInput, g.Layout, r++, 1);
  check(ReadCoordinates, d.ReadCoordinates, "ReadCoordinates", SpecialInput, g.Layout, r, 0);
  check(SwapBytesBoolean, d.SwapBytesBoolean, "SwapBytesBoolean", SpecialInput, g.Layout, r++, 1);
  check(SwapHeader, d.SwapHeader, "SwapHeader", SpecialInput, g.Layout, r, 0);
  check(ControlFormatBoolean, d.ControlFormatBoolean, "ControlFormatBoolean", SpecialInput, g.Layout, r++, 1);
  check(ReadFileHeader, d.ReadFileHeader, "ReadFileHeader", SpecialInput, g.Layout, r, 0);
  check(ReadTraceHeader, d.ReadTraceHeader, "ReadTraceHeader", SpecialInput, g.Layout, r++, 1);
  check(ReadMarkerEvent, d.ReadMarkerEvent, "ReadMarkerEvent", SpecialInput, g.Layout, r, 0);
  check(UseSweepLengthInsteadSampleNumber, d.UseSweepLengthInsteadSampleNumber,
        "UseSweepLengthInsteadSampleNumber", SpecialInput, g.Layout, r++, 1);
  check(ManualSampleNumber, d.ManualSampleNumber, "ManualSampleNumber", SpecialInput, g.Layout, r, 0);
  check(IEEEBoolean, d.IEEEBoolean, "IEEEBoolean", SpecialInput, g.Layout, r++, 1);
  check(UnsignedBoolean, d.UnsignedBoolean, "UnsignedBoolean", SpecialInput, g.Layout, r, 0);
  check(TimeIncrementInPs, d.TimeIncrementInPs, "TimeIncrementInPs", SpecialInput, g.Layout, r++, 1);
  check(FixEndCoordinate, d.FixEndCoordinate, "FixEndCoordinate", SpecialInput, g.Layout, r, 0);
  check(Ignore32BitWheelMarker, d.Ignore32BitWheelMarker, "Ignore32BitWheelMarker", SpecialInput, g.Layout,
        r++, 1);
  check(UseDZXMarkers, d.UseDZXMarkers, "UseDZXMarkers", SpecialInput, g.Layout, r++, 0);

  // This group lies inside `SpecialInput` and takes one row there over both columns. Its four
  // checks are placed in its own grid `s`, so their rows start again at 0 and do not touch `r`.
  TGroupGrid s = bindings_.BindGroup(SEGYCoordinates, SpecialInput, "SEGYCoordinates", d.SEGYCoordinates);
  g.Layout->addWidget(SEGYCoordinates, r++, 0, 1, 2);
  check(CoordSecInDegree, d.CoordSecInDegree, "CoordSecInDegree", SEGYCoordinates, s.Layout, 0, 0);
  check(IgnoreCoordinateScaler, d.IgnoreCoordinateScaler, "IgnoreCoordinateScaler", SEGYCoordinates, s.Layout,
        0, 1);
  check(UnsignedCoordinates, d.UnsignedCoordinates, "UnsignedCoordinates", SEGYCoordinates, s.Layout, 1, 0);
  check(SEGYIgnoreGroupCoord, d.SEGYIgnoreGroupCoord, "SEGYIgnoreGroupCoord", SEGYCoordinates, s.Layout, 1,
        1);

  g.Layout->addWidget(SEGYDataFormatLabel = MakeNamed<QLabel>(SpecialInput, "SEGYDataFormatLabel"), r, 0);
  g.Layout->addWidget(SEGYDataFormat = MakeNamed<QComboBox>(SpecialInput, "SEGYDataFormat"), r++, 1);
  g.Layout->addWidget(MinMarkerLabel = MakeNamed<QLabel>(SpecialInput, "MinMarkerLabel"), r, 0);
  g.Layout->addWidget(MinMarkerEdit = MakeNamed<QLineEdit>(SpecialInput, "MinMarkerEdit"), r++, 1);
  g.Layout->addWidget(MaxMarkerLabel = MakeNamed<QLabel>(SpecialInput, "MaxMarkerLabel"), r, 0);
  g.Layout->addWidget(MaxMarkerEdit = MakeNamed<QLineEdit>(SpecialInput, "MaxMarkerEdit"), r++, 1);
  g.Layout->addWidget(FreeBitGroup = MakeNamed<TImportRadioGroup>(SpecialInput, "FreeBitGroup"), r++, 0, 1,
                      2);
  bindings_.Bind(d.SEGYDataFormatLabel, SEGYDataFormatLabel);
  bindings_.Bind(d.SEGYDataFormat, SEGYDataFormat);
  bindings_.Bind(d.MinMarkerLabel, MinMarkerLabel);
  bindings_.Bind(d.MinMarkerEdit, MinMarkerEdit);
  bindings_.Bind(d.MaxMarkerLabel, MaxMarkerLabel);
  bindings_.Bind(d.MaxMarkerEdit, MaxMarkerEdit);
  bindings_.Bind(d.FreeBitGroup, FreeBitGroup);
}

void TDataImport::BuildHeaderInput() {
  auto& d = DataImportControls;
  TGroupGrid g = bindings_.BindGroup(HeaderInput, this, "HeaderInput", d.HeaderInput);
  // Lays out a label and its field in one row and binds both. The row advances only with the
  // second `addWidget`, so the label and the field stay side by side.
  auto pair = [&](QLabel*& label, TImportControl& labelModel, const char* labelName, QWidget* edit,
                  TImportControl& editModel) {
    label = MakeNamed<QLabel>(HeaderInput, labelName);
    g.Layout->addWidget(label, g.Row, 0);
    g.Layout->addWidget(edit, g.Row++, 1);
    bindings_.Bind(labelModel, label);
    bindings_.Bind(editModel, edit);
  };
  pair(TimeIncrementLabel, d.TimeIncrementLabel, "TimeIncrementLabel",
       TimeIncrementEdit = MakeNamed<QLineEdit>(HeaderInput, "TimeIncrementEdit"), d.TimeIncrementEdit);
  pair(SampleNumberLabel, d.SampleNumberLabel, "SampleNumberLabel",
       SampleNumberEdit = MakeNamed<QLineEdit>(HeaderInput, "SampleNumberEdit"), d.SampleNumberEdit);
  pair(TimeDim, d.TimeDim, "TimeDim", TimeDimBox = MakeNamed<QComboBox>(HeaderInput, "TimeDimBox"),
       d.TimeDimBox);
  // This label has no field beside it, so it spans both columns and advances the row itself
  // instead of going through `pair`.
  g.Layout->addWidget(TimeRangeLabel = MakeNamed<QLabel>(HeaderInput, "TimeRangeLabel"), g.Row++, 0, 1, 2);
  bindings_.Bind(d.TimeRangeLabel, TimeRangeLabel);
  pair(FileHeaderLabel, d.FileHeaderLabel, "FileHeaderLabel",
       FileHeaderEdit = MakeNamed<QLineEdit>(HeaderInput, "FileHeaderEdit"), d.FileHeaderEdit);
  pair(TraceHeaderLabel, d.TraceHeaderLabel, "TraceHeaderLabel",
       TraceHeaderEdit = MakeNamed<QLineEdit>(HeaderInput, "TraceHeaderEdit"), d.TraceHeaderEdit);
  // Created ahead of the `pair` call so that its limits are set before it is bound. A spin box
  // cuts values to its range: 0 would become 1, and 15 would become 10.
  TimeResamplingEdit = MakeNamed<QSpinBox>(HeaderInput, "TimeResamplingEdit");
  TimeResamplingEdit->setRange(1, 10);
  pair(TimeResamplingLabel, d.TimeResamplingLabel, "TimeResamplingLabel", TimeResamplingEdit,
       d.TimeResamplingEdit);
  CommentMemo = MakeNamed<QPlainTextEdit>(HeaderInput, "CommentMemo");
  // A text edit takes whatever height a layout offers; the limit keeps the memo from pushing the
  // fields above it apart.
  CommentMemo->setMaximumHeight(60);
  g.Layout->addWidget(CommentMemo, g.Row++, 0, 1, 2);
  bindings_.Bind(d.CommentMemo, CommentMemo);
}

void TDataImport::BuildConversionMode() {
  auto& d = DataImportControls;
  TGroupGrid g = bindings_.BindGroup(ConversionMode, this, "ConversionMode", d.ConversionMode);
  g.Layout->addWidget(ConvSequBox = MakeNamed<QComboBox>(ConversionMode, "ConvSequBox"), g.Row++, 0, 1, 2);
  bindings_.Bind(d.ConvSequBox, ConvSequBox);
  // Unlike the helper in `BuildHeaderInput`, this one creates the edit as well, since the fields
  // of this group that need a label are line edits throughout. It advances the row after the edit.
  auto pair = [&](QLabel*& label, TImportControl& lm, const char* ln, QLineEdit*& edit, TImportControl& em,
                  const char* en) {
    label = MakeNamed<QLabel>(ConversionMode, ln);
    edit = MakeNamed<QLineEdit>(ConversionMode, en);
    g.Layout->addWidget(label, g.Row, 0);
    g.Layout->addWidget(edit, g.Row++, 1);
    bindings_.Bind(lm, label);
    bindings_.Bind(em, edit);
  };
  pair(LineDistanceLabel, d.LineDistanceLabel, "LineDistanceLabel", LineDistanceEdit, d.LineDistanceEdit,
       "LineDistanceEdit");
  pair(MaxTracesLineLabel, d.MaxTracesLineLabel, "MaxTracesLineLabel", MaxTracesLineEdit, d.MaxTracesLineEdit,
       "MaxTracesLineEdit");
  pair(TraceIncrementLabel, d.TraceIncrementLabel, "TraceIncrementLabel", TraceIncrementEdit,
       d.TraceIncrementEdit, "TraceIncrementEdit");
  pair(TraceNrPer2DLineLabel, d.TraceNrPer2DLineLabel, "TraceNrPer2DLineLabel", TraceNrPer2DLineEdit,
       d.TraceNrPer2DLineEdit, "TraceNrPer2DLineEdit");
  // Leaves the row alone, because two checks share it. The caller moves on by hand with `++g.Row`;
  // without that the next pair would land in the same cells.
  auto check = [&](QCheckBox*& member, TImportControl& model, const char* name, int col) {
    member = MakeNamed<QCheckBox>(ConversionMode, name);
    g.Layout->addWidget(member, g.Row, col);
    bindings_.Bind(model, member);
  };
  check(Meandering, d.Meandering, "Meandering", 0);
  check(CheckTraceLength, d.CheckTraceLength, "CheckTraceLength", 1);
  ++g.Row;
  check(MoveReceivers, d.MoveReceivers, "MoveReceivers", 0);
  check(MoveShots, d.MoveShots, "MoveShots", 1);
}

void TDataImport::BuildCoordinates() {
  auto& d = DataImportControls;
  TGroupGrid g = bindings_.BindGroup(Coordinates, this, "Coordinates", d.Coordinates);
  // The captions of these two boxes are fixed, so their labels are neither kept in a member nor
  // bound to the model.
  auto combo = [&](QComboBox*& member, TImportControl& model, const char* name, const char* label) {
    member = MakeNamed<QComboBox>(Coordinates, name);
    g.Layout->addWidget(new QLabel(label, Coordinates), g.Row, 0);
    g.Layout->addWidget(member, g.Row++, 1);
    bindings_.Bind(model, member);
  };
  combo(DistDimBox, d.DistDimBox, "DistDimBox", "distance dim.:");
  combo(DataTypeBox, d.DataTypeBox, "DataTypeBox", "data type:");
  // For fields whose caption is part of the model: the label is bound along with the field, so the
  // model can change both, as the meaning of a coordinate field depends on other choices.
  auto labelled = [&](QLabel*& label, TImportControl& lm, const char* ln, QWidget* w, TImportControl& wm) {
    label = MakeNamed<QLabel>(Coordinates, ln);
    g.Layout->addWidget(label, g.Row, 0);
    g.Layout->addWidget(w, g.Row++, 1);
    bindings_.Bind(lm, label);
    bindings_.Bind(wm, w);
  };
  labelled(ProfDir, d.ProfDir, "ProfDir", ProfDirBox = MakeNamed<QComboBox>(Coordinates, "ProfDirBox"),
           d.ProfDirBox);
  labelled(ProfConst, d.ProfConst, "ProfConst",
           ProfConstBox = MakeNamed<QComboBox>(Coordinates, "ProfConstBox"), d.ProfConstBox);
  labelled(XStart, d.XStart, "XStart", XStartEdit = MakeNamed<QLineEdit>(Coordinates, "XStartEdit"),
           d.XStartEdit);
  labelled(XEnd, d.XEnd, "XEnd", XEndEdit = MakeNamed<QLineEdit>(Coordinates, "XEndEdit"), d.XEndEdit);
  labelled(YStart, d.YStart, "YStart", YStartEdit = MakeNamed<QLineEdit>(Coordinates, "YStartEdit"),
           d.YStartEdit);
  labelled(YEnd, d.YEnd, "YEnd", YEndEdit = MakeNamed<QLineEdit>(Coordinates, "YEndEdit"), d.YEndEdit);
  labelled(ZStart, d.ZStart, "ZStart", ZStartEdit = MakeNamed<QLineEdit>(Coordinates, "ZStartEdit"),
           d.ZStartEdit);
  labelled(ZEnd, d.ZEnd, "ZEnd", ZEndEdit = MakeNamed<QLineEdit>(Coordinates, "ZEndEdit"), d.ZEndEdit);
  NumberEdit = MakeNamed<QLineEdit>(Coordinates, "NumberEdit");
  g.Layout->addWidget(new QLabel("number:", Coordinates), g.Row, 0);
  g.Layout->addWidget(NumberEdit, g.Row++, 1);
  bindings_.Bind(d.NumberEdit, NumberEdit);
}

void TDataImport::BuildUpdateGroup() {
  auto& d = DataImportControls;
  TGroupGrid g = bindings_.BindGroup(UpdateTraceHeaderGroupBox, this, "UpdateTraceHeaderGroupBox",
                                     d.UpdateTraceHeaderGroupBox);
  auto* parent = UpdateTraceHeaderGroupBox;
  g.Layout->addWidget(new QLabel("update traceheaders:", parent), g.Row++, 0);
  g.Layout->addWidget(UpdateTraceHeaders = MakeNamed<QComboBox>(parent, "UpdateTraceHeaders"), g.Row++, 0);
  g.Layout->addWidget(new QLabel("utm-conversion:", parent), g.Row++, 0);
  g.Layout->addWidget(UTMConversion = MakeNamed<QComboBox>(parent, "UTMConversion"), g.Row++, 0);
  bindings_.Bind(d.UpdateTraceHeaders, UpdateTraceHeaders);
  bindings_.Bind(d.UTMConversion, UTMConversion);
  // This group is a single column, so the row advances with each check, and the order of the calls
  // is the order from top to bottom.
  auto check = [&](QCheckBox*& member, TImportControl& model, const char* name) {
    member = MakeNamed<QCheckBox>(parent, name);
    g.Layout->addWidget(member, g.Row++, 0);
    bindings_.Bind(model, member);
  };
  check(CalculateDistancies, d.CalculateDistancies, "CalculateDistancies");
  check(OffsetOnXPostition, d.OffsetOnXPostition, "OffsetOnXPostition");
  g.Layout->addWidget(GPSLatitudeCoordinate = MakeNamed<TImportRadioGroup>(parent, "GPSLatitudeCoordinate"),
                      g.Row++, 0);
  g.Layout->addWidget(UTMLatitudeCoordinate = MakeNamed<TImportRadioGroup>(parent, "UTMLatitudeCoordinate"),
                      g.Row++, 0);
  bindings_.Bind(d.GPSLatitudeCoordinate, GPSLatitudeCoordinate);
  bindings_.Bind(d.UTMLatitudeCoordinate, UTMLatitudeCoordinate);
  check(UpdateTraceheadersImportDir, d.UpdateTraceheadersImportDir, "UpdateTraceheadersImportDir");
  check(NoDegreeConversion, d.NoDegreeConversion, "NoDegreeConversion");
  check(ConsiderBlankGPSLines, d.ConsiderBlankGPSLines, "ConsiderBlankGPSLines");
  check(CorrectForOffset, d.CorrectForOffset, "CorrectForOffset");
  check(GPSReadFromoneSingleFile, d.GPSReadFromoneSingleFile, "GPSReadFromoneSingleFile");
  check(UseCorrectOffsetFile, d.UseCorrectOffsetFile, "UseCorrectOffsetFile");
  g.Layout->addWidget(new QLabel("smooth:", parent), g.Row++, 0);
  UpdateCorrectOffsetSmooth = MakeNamed<QSpinBox>(parent, "UpdateCorrectOffsetSmooth");
  // A spin box ends at 99 by default, so without this line larger smoothing values would be cut.
  // The lower limit of 1 keeps out zero and negative values.
  UpdateCorrectOffsetSmooth->setRange(1, 1000);
  g.Layout->addWidget(UpdateCorrectOffsetSmooth, g.Row++, 0);
  bindings_.Bind(d.UpdateCorrectOffsetSmooth, UpdateCorrectOffsetSmooth);
  UpdateCorrectOffsetSmoothDirection =
      MakeNamed<TImportRadioGroup>(parent, "UpdateCorrectOffsetSmoothDirection");
  g.Layout->addWidget(UpdateCorrectOffsetSmoothDirection, g.Row++, 0);
  bindings_.Bind(d.UpdateCorrectOffsetSmoothDirection, UpdateCorrectOffsetSmoothDirection);
}

// The four widgets are direct children of the dialog without a layout, so they have no useful
// position until `PlaceReportArea` has run.
void TDataImport::BuildReportArea() {
  auto& d = DataImportControls;
  Memo1 = MakeNamed<QPlainTextEdit>(this, "Memo1");
  ListBox1 = MakeNamed<QListWidget>(this, "ListBox1");
  ExitListBox1 = MakeNamed<QPushButton>(this, "ExitListBox1");
  SaveListBox1 = MakeNamed<QPushButton>(this, "SaveListBox1");
  bindings_.Bind(d.Memo1, Memo1);
  bindings_.Bind(d.ListBox1, ListBox1);
  bindings_.Bind(d.ExitListBox1, ExitListBox1);
  bindings_.Bind(d.SaveListBox1, SaveListBox1);
}

// The report list lies over the middle of the dialog.
void TDataImport::PlaceReportArea() {
  // The list takes the middle 7/8 of the width and half the height. At 1200 x 640 it lies at (75,
  // 40) and measures 1050 x 320; the memo and the list box share this rectangle.
  const int w = width(), h = height();
  Memo1->setGeometry(w / 16, h / 16, w * 7 / 8, h / 2);
  ListBox1->setGeometry(Memo1->geometry());
  // The buttons sit at half the height of the list, on either side of its centre. In the 1200 x
  // 640 example `top` is 40 + 160 = 200 and the centre is 600; an exit button 75 wide goes to 600
  // - 75 - 2 = 523, and the save button to 523 + 75 + 5 = 603.
  const int top = Memo1->y() + Memo1->height() / 2;
  ExitListBox1->move(Memo1->x() + Memo1->width() / 2 - ExitListBox1->width() - 2, top);
  SaveListBox1->move(ExitListBox1->x() + ExitListBox1->width() + 5, top);
  // Each `raise` puts a widget above its siblings, so the last ones end on top: the list box over
  // the memo, and the two buttons over both. With the buttons first in this list, the list box
  // would cover them.
  for (QWidget* widget : {static_cast<QWidget*>(Memo1), static_cast<QWidget*>(ListBox1),
                          static_cast<QWidget*>(ExitListBox1), static_cast<QWidget*>(SaveListBox1)})
    widget->raise();
}

// ---------------------------------------------------------------------------
// Model -> widgets.

void TDataImport::SyncControls() { bindings_.Sync(); }

// ---------------------------------------------------------------------------
// Widgets -> model and handlers.

void TDataImport::ConnectEvents() {
  auto& d = DataImportControls;
  // The handlers named here are free functions that work on the model, not methods of this class,
  // so they hold no reference to the dialog.
  bindings_.AfterClick(d.ReadTraceInc, ReadTraceIncClick);
  bindings_.AfterClick(d.ReadCoordinates, ReadCoordinatesClick);
  bindings_.AfterClick(d.SwapBytesBoolean, SwapBytesBooleanClick);
  bindings_.AfterClick(d.ReadFileHeader, ReadFileHeaderClick);
  bindings_.AfterClick(d.IgnoreCoordinateScaler, IgnoreCoordinateScalerClick);
  bindings_.AfterClick(d.CorrectForOffset, CorrectForOffsetClick);
  bindings_.AfterClick(d.ManualSampleNumber, ManualSampleNumberClick);
  bindings_.AfterClick(d.UTMLatitudeCoordinate, UTMLatitudeCoordinateClick);
  bindings_.OnText(d.FileNameEdit, FileNameEditChange);
  bindings_.OnText(d.SampleNumberEdit, SampleNumberEditChange);
  bindings_.OnText(d.TimeIncrementEdit, TimeIncrementEditChange);
  bindings_.OnText(d.InputFormatBox, InputFormatBoxChange);
  bindings_.OnText(d.ConvSequBox, ConvSequBoxChange);
  bindings_.OnText(d.FileNameSpecBox, FileNameSpecBoxChange);
  bindings_.OnText(d.DistDimBox, DistDimBoxChange);
  bindings_.OnText(d.ProfDirBox, ProfDirBoxChange);
  bindings_.OnText(d.ProfConstBox, ProfConstBoxChange);
  bindings_.OnText(d.TimeDimBox, TimeDimBoxChange);
  bindings_.OnText(d.DataTypeBox, DataTypeBoxChange);
  // The data format's number is its place in the list.
  bindings_.OnText(d.SEGYDataFormat, [](const std::string& t) {
    // The text is stored along with its index, counted from 0: the second entry gives 1. A text
    // that is not in the list gives the number of items, for example 3 with three items, and not
    // -1.
    auto& c = DataImportControls.SEGYDataFormat;
    c.Text = t;
    c.ItemIndex = static_cast<int>(std::find(c.Items.begin(), c.Items.end(), t) - c.Items.begin());
  });
  bindings_.OnText(d.UpdateTraceHeaders, [](const std::string& t) {
    // `UpdateTraceHeadersChange` takes no text, so the new one has to be in the model before it is
    // called.
    DataImportControls.UpdateTraceHeaders.Text = t;
    UpdateTraceHeadersChange();
  });
  bindings_.ConnectInput();
  // `clicked` is sent for clicks and not when code calls `setChecked`, so copying the model to the
  // buttons does not start these handlers again.
  connect(StartConversion, &QPushButton::clicked, this, [this] { StartConversionClick(); });
  connect(EndButton, &QPushButton::clicked, this, [this] { EndButtonClick(); });
  connect(Help, &QPushButton::clicked, this, [this] { HelpClick(); });
  connect(Options1SpeedButton, &QPushButton::clicked, this, [this] { Options1SpeedButtonClick(); });
  // The two radio buttons share one handler; its argument says whether the primary file was
  // chosen.
  connect(PrimaryFile, &QRadioButton::clicked, this, [this] { Act([] { PrimaryFileClick(true); }); });
  connect(SecondaryFile, &QRadioButton::clicked, this, [this] { Act([] { PrimaryFileClick(false); }); });
  connect(ExitListBox1, &QPushButton::clicked, this, [this] { Act(ExitListBox1Click); });
  connect(SaveListBox1, &QPushButton::clicked, this, [this] { SaveListBox1Click(); });
}

// Gives the import code its way to the user interface, so that it can ask for files or show a
// profile without knowing the window classes. Each hook set here by assignment has to be emptied
// in `DisconnectHooks`.
void TDataImport::ConnectHooks() {
  // The 2D window is looked up at the time of the call, so it may be created or closed while this
  // dialog exists; a null pointer counts as not visible.
  ImportDialogHooks.DataAnalysisVisible = [] {
    return Windows.DataAnalysis && Windows.DataAnalysis->isVisible();
  };
  ImportRunHooks.ExecuteOpenDialog = ExecuteImportOpenDialog;
  ImportRunHooks.ExecuteSaveDialog = ExecuteImportSaveDialog;
  ImportRunHooks.EnableModuleWindows = EnableModuleWindows;
  ImportRunHooks.PlotOptionsAxisTexts = PlotOptionsAxisTexts;
  ImportRunHooks.LoadDialogFiles = [] { return DataAnalysisState.OpenFileDialog1.Files; };
  // The hook's number is ignored. The profile is shown by running the 2D window's load handler
  // with the sender `import1`, which tells it where the call comes from.
  ImportEngineHooks.ShowImportedProfile = [](int) { LoadDataClick(TDataAnalysisSender::import1); };
  ImportTraceHeaderUpdateHooks.ExecuteOpenGpsDialog = ExecuteOpenGpsDialog;
  ConnectImportTraceHeaderUpdate();
  ConnectThreeDRadarImport();
  ConnectImportChannelWindows();
  ConnectScsiTapeInput();
}

void TDataImport::DisconnectHooks() {
  ImportDialogHooks.DataAnalysisVisible = nullptr;
  ImportRunHooks.ExecuteOpenDialog = nullptr;
  ImportRunHooks.ExecuteSaveDialog = nullptr;
  ImportRunHooks.EnableModuleWindows = nullptr;
  ImportRunHooks.PlotOptionsAxisTexts = nullptr;
  ImportRunHooks.LoadDialogFiles = nullptr;
  // `ConnectHooks` does not assign this hook itself, yet it is emptied here with the others of
  // `ImportRunHooks`.
  ImportRunHooks.ShowScsiTapeInput = nullptr;
  ImportEngineHooks.ShowImportedProfile = nullptr;
  ImportTraceHeaderUpdateHooks.ExecuteOpenGpsDialog = nullptr;
}

// ---------------------------------------------------------------------------
// Window events.

void TDataImport::FormCreate() {
  // The model is prepared first and copied to the widgets last by `SyncControls`. The resize has
  // to come before `PlaceReportArea`, which computes its rectangles from the current width and
  // height.
  ImportDialogCreate();
  // Wide enough for the captions of most formats; the longest ones are
  // shortened rather than widening the dialog.
  resize(1200, 640);
  PlaceReportArea();
  SyncControls();
}

void TDataImport::FormShow() {
  const QColor inactiveCaptionGradient(0xD7, 0xE4, 0xF2), aqua(0x00, 0xFF, 0xFF),
      moneyGreen(0xC0, 0xDC, 0xC0);
  platform::FillBackground(Coordinates, inactiveCaptionGradient);
  platform::FillBackground(SpecialInput, inactiveCaptionGradient);
  platform::FillBackground(ControlPanel, aqua);
  platform::FillBackground(HeaderInput, moneyGreen);
  platform::FillBackground(UpdateTraceHeaderGroupBox, moneyGreen);
  // Files chosen while the dialog was shown before must not count as a choice for this opening.
  ImportRunState.OpenDialog1.Files.clear();
  // The main window and the 2D window's direct open leave the format of a
  // direct import in the main window's state.
  if (ImportSettings.DirectImportFormatCode == 0 &&
      IsDirectImportFormatCode(MainWindowState.SelectedImportFormatCode))
    ImportSettings.DirectImportFormatCode = MainWindowState.SelectedImportFormatCode;
  // For a direct import the conversion starts at once and the interactive preparation below is
  // skipped. A code already in `ImportSettings` wins over the one in the main window's state,
  // which is taken only when the former is 0.
  if (IsDirectImportFormatCode(ImportSettings.DirectImportFormatCode)) {
    Act(StartDirectImport);
    return;
  }
  Act(ImportDialogShowInteractive);
  FormActivate();
}

void TDataImport::FormActivate() { Act(ImportDialogActivate); }

// A number that cannot be converted is reported inside the wrapper, so `EndDirectImport` still
// runs and the next opening does not begin as a direct import by mistake.
void TDataImport::FormClose() {
  ReportConversionErrors(ImportDialogClose);
  EndDirectImport();
}

// Both places that can hold the code are reset, because `FormShow` would fetch it again from the
// main window's state if only the settings were cleared. A code that is not a direct import format
// stays untouched, and a second call changes nothing.
void TDataImport::EndDirectImport() {
  if (IsDirectImportFormatCode(ImportSettings.DirectImportFormatCode))
    ImportSettings.DirectImportFormatCode = 0;
  if (IsDirectImportFormatCode(MainWindowState.SelectedImportFormatCode))
    MainWindowState.SelectedImportFormatCode = 0;
}

// After a direct import the dialog stays open with its report until the mouse moves over it. The
// codes are cleared before `close()`, so further moves that arrive during closing return at the
// first line. In interactive use a move has no effect.
void TDataImport::FormMouseMove() {
  if (!IsDirectImportFormatCode(ImportSettings.DirectImportFormatCode)) return;
  EndDirectImport();
  close();
}

// The leading `::` picks the free function that runs the conversion; without it the name would
// mean this method.
void TDataImport::StartConversionClick() { Act(::StartConversionClick); }
void TDataImport::EndButtonClick() { close(); }
void TDataImport::HelpClick() {
  platform::OpenHelpPage(Settings.ProgramDirectory, StartupState.HelpFileName, 1000);
}

void TDataImport::Options1SpeedButtonClick() {
  // The values on the dialog are taken over first, so the plot options window opens with the
  // current settings. This happens even when that window does not exist.
  Act(TakeImportSettings);
  if (Windows.PlotOptions) Windows.PlotOptions->ShowFor(TPlotOptionsSender::DataImport);
}

void TDataImport::SaveListBox1Click() {
  // Saving and closing the list form one action. If saving throws, the second call is not reached.
  Act([] {
    SaveImportReportAs();
    ExitListBox1Click();
  });
}

// The base class handles the event first; `FormShow` may start a whole conversion, so it comes
// after that.
void TDataImport::showEvent(QShowEvent* event) {
  TShellForm::showEvent(event);
  FormShow();
}

void TDataImport::changeEvent(QEvent* event) {
  TShellForm::changeEvent(event);
  if (platform::BecameActive(event, this)) FormActivate();
}

// Receives moves over the bare surface of the dialog; those over the group boxes arrive through
// `eventFilter`. Both end in `FormMouseMove`.
void TDataImport::mouseMoveEvent(QMouseEvent* event) {
  TShellForm::mouseMoveEvent(event);
  FormMouseMove();
}

bool TDataImport::eventFilter(QObject* watched, QEvent* event) {
  // The move is only noted and not consumed, so the watched widget still receives it through the
  // normal path below.
  if (event->type() == QEvent::MouseMove) FormMouseMove();
  // The format and file-name boxes take typed names, but a click on their
  // text opens their list as it does on a box without text entry.
  if (event->type() == QEvent::MouseButtonPress &&
      static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
    for (QComboBox* box : {InputFormatBox, FileNameSpecBox}) {
      // A press on the text of an enabled box opens its list and is consumed by returning true, so
      // the line edit does not also place its cursor. Other mouse buttons, a disabled box and
      // presses on the group boxes fall through to the base class.
      if (watched == box->lineEdit() && box->isEnabled()) {
        box->showPopup();
        return true;
      }
    }
  }
  return TShellForm::eventFilter(watched, event);
}
