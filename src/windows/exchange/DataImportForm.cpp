#include "windows/exchange/DataImportForm.h"

#include "analysis2d/SlotLoading.h"
#include "base/NumberText.h"
#include "exchange/ImportConversion.h"
#include "exchange/ImportFormatTable.h"
#include "exchange/ImportOptions.h"
#include "exchange/ImportRun.h"
#include "model/Settings.h"
#include "platform/Desktop.h"
#include "platform/Dialogs.h"
#include "platform/widgets/FormHelpers.h"
#include "shell/StartupState.h"
#include "windows/analysis2d/DataAnalysisForm.h"
#include "windows/graphics/PlotOptionsForm.h"
#include "windows/shell/MainWindow.h"

#include <QButtonGroup>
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
#include <QStringList>
#include <QStyle>
#include <QStyleOptionButton>
#include <QStylePainter>
#include <QVBoxLayout>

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
    setSizePolicy(QSizePolicy::Preferred, sizePolicy().verticalPolicy());
  }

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
  void paintEvent(QPaintEvent*) override {
    QStylePainter painter(this);
    QStyleOptionButton option;
    initStyleOption(&option);
    const QRect textRect = style()->subElementRect(QStyle::SE_CheckBoxContents, &option, this);
    option.text = fontMetrics().elidedText(text(), Qt::ElideRight, textRect.width());
    painter.drawControl(QStyle::CE_CheckBox, option);
  }
};

template <typename T> T* Make(QWidget* parent, const char* name) {
  auto* w = new T(parent);
  w->setObjectName(name);
  return w;
}

int ExecuteImportSaveDialog() {
  auto& dialog = ImportRunState.SaveDialog1;
  QFileDialog fileDialog(nullptr, "save", AnsiToQString(dialog.InitialDir));
  fileDialog.setNameFilters(platform::FileDialogNameFilters(dialog.Filter));
  fileDialog.setAcceptMode(QFileDialog::AcceptSave);
  if (fileDialog.exec() != QDialog::Accepted || fileDialog.selectedFiles().isEmpty())
    return platform::mrCancel;
  dialog.Files = {QStringToAnsi(fileDialog.selectedFiles().front())};
  return platform::mrOk;
}

int ExecuteImportOpenDialog() {
  auto& dialog = ImportRunState.OpenDialog1;
  QFileDialog fileDialog(nullptr, "open", AnsiToQString(dialog.InitialDir));
  fileDialog.setNameFilters(platform::FileDialogNameFilters(dialog.Filter));
  fileDialog.setFileMode(dialog.AllowMultiSelect ? QFileDialog::ExistingFiles : QFileDialog::ExistingFile);
  if (fileDialog.exec() != QDialog::Accepted) return platform::mrCancel;
  dialog.Files.clear();
  for (const QString& f : fileDialog.selectedFiles())
    dialog.Files.push_back(QStringToAnsi(f));
  return dialog.Files.empty() ? int(platform::mrCancel) : int(platform::mrOk);
}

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
  try {
    action();
  } catch (const EConvertError& e) {
    platform::ShowErrorOk(e.what());
  }
}

std::vector<std::string> PlotOptionsAxisTexts() {
  if (!Windows.PlotOptions) return {};
  TPlotOptions* p = Windows.PlotOptions;
  auto text = [](QLineEdit* e) { return e ? platform::EditText(e) : std::string(); };
  return {text(p->XAxisEdit), text(p->YAxisEdit), text(p->DepthAxisEdit)};
}

} // namespace

// ---------------------------------------------------------------------------

TImportRadioGroup::TImportRadioGroup(QWidget* parent) : QGroupBox(parent), group_(new QButtonGroup(this)) {
  new QVBoxLayout(this);
  connect(group_, &QButtonGroup::idClicked, this, [this](int id) {
    if (OnClick) OnClick(id);
  });
}

void TImportRadioGroup::SetItems(const std::vector<std::string>& items) {
  if (items == items_) return;
  items_ = items;
  for (QAbstractButton* b : group_->buttons()) {
    group_->removeButton(b);
    delete b;
  }
  for (std::size_t i = 0; i < items.size(); ++i) {
    auto* button = new QRadioButton(AnsiToQString(items[i]), this);
    group_->addButton(button, static_cast<int>(i));
    layout()->addWidget(button);
  }
}

int TImportRadioGroup::ItemIndex() const { return group_->checkedId(); }

void TImportRadioGroup::SetItemIndex(int index) {
  if (QAbstractButton* b = group_->button(index)) {
    b->setChecked(true);
    return;
  }
  group_->setExclusive(false);
  for (QAbstractButton* b : group_->buttons())
    b->setChecked(false);
  group_->setExclusive(true);
}

// ---------------------------------------------------------------------------

TDataImport::TDataImport(QWidget* parent) : TShellForm("DataImport", "Korvexw dataimport", parent) {
  BuildControls();
  ConnectEvents();
  ConnectHooks();
  FormCreate();
}

TDataImport::~TDataImport() { DisconnectHooks(); }

void TDataImport::Bind(TImportControl& model, QWidget* widget) { bindings_.push_back({&model, widget}); }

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
  BuildReportArea();
  for (QGroupBox* g : findChildren<QGroupBox*>()) {
    g->setMouseTracking(true);
    g->installEventFilter(this);
  }
  setMouseTracking(true);
}

namespace {

struct TGrid {
  QGroupBox* Group;
  QGridLayout* Layout;
  int Row = 0;
};

TGrid MakeGroup(QWidget* parent, const char* name) {
  auto* g = Make<QGroupBox>(parent, name);
  return {g, new QGridLayout(g)};
}

} // namespace

void TDataImport::BuildControlPanel() {
  TGrid g = MakeGroup(this, "ControlPanel");
  ControlPanel = g.Group;
  Bind(DataImportControls.ControlPanel, ControlPanel);
  auto add = [&](QWidget* w, TImportControl& m, int col) {
    g.Layout->addWidget(w, 0, col);
    Bind(m, w);
  };
  auto& d = DataImportControls;
  add(StartConversion = Make<QPushButton>(ControlPanel, "StartConversion"), d.StartConversion, 0);
  StartConversion->setCheckable(true);
  add(EndButton = Make<QPushButton>(ControlPanel, "EndButton"), d.EndButton, 1);
  add(Help = Make<QPushButton>(ControlPanel, "Help"), d.Help, 2);
  add(Options1SpeedButton = Make<QPushButton>(ControlPanel, "Options1SpeedButton"), d.Options1SpeedButton, 3);
  Options1SpeedButton->setText("...");
  add(PrimaryFile = Make<QRadioButton>(ControlPanel, "PrimaryFile"), d.PrimaryFile, 4);
  add(SecondaryFile = Make<QRadioButton>(ControlPanel, "SecondaryFile"), d.SecondaryFile, 5);
  add(CheckExistingFilesButton = Make<QCheckBox>(ControlPanel, "CheckExistingFilesButton"),
      d.CheckExistingFilesButton, 6);
  add(CheckDataForNANValues = Make<QCheckBox>(ControlPanel, "CheckDataForNANValues"), d.CheckDataForNANValues,
      7);
  add(ApplyProcessingFlow = Make<QCheckBox>(ControlPanel, "ApplyProcessingFlow"), d.ApplyProcessingFlow, 8);
  add(HeaderInfo = Make<QPushButton>(ControlPanel, "HeaderInfo"), d.HeaderInfo, 9);
}

void TDataImport::BuildFileNameGroup() {
  auto& d = DataImportControls;
  TGrid g = MakeGroup(this, "FilenameSpec");
  FilenameSpec = g.Group;
  Bind(d.FilenameSpec, FilenameSpec);
  FileNameSpecBox = Make<QComboBox>(FilenameSpec, "FileNameSpecBox");
  FileNameSpecBox->setEditable(true);
  FileNameSpecBox->lineEdit()->installEventFilter(this);
  g.Layout->addWidget(FileNameSpecBox, 0, 0, 1, 2);
  Bind(d.FileNameSpecBox, FileNameSpecBox);
  g.Layout->addWidget(FileNameLabel = Make<QLabel>(FilenameSpec, "FileNameLabel"), 1, 0);
  g.Layout->addWidget(FileNameEdit = Make<QLineEdit>(FilenameSpec, "FileNameEdit"), 1, 1);
  g.Layout->addWidget(FileNameFactorLabel = Make<QLabel>(FilenameSpec, "FileNameFactorLabel"), 2, 0);
  g.Layout->addWidget(FileNameFactorEdit = Make<QLineEdit>(FilenameSpec, "FileNameFactorEdit"), 2, 1);
  Bind(d.FileNameLabel, FileNameLabel);
  Bind(d.FileNameEdit, FileNameEdit);
  Bind(d.FileNameFactorLabel, FileNameFactorLabel);
  Bind(d.FileNameFactorEdit, FileNameFactorEdit);
}

void TDataImport::BuildFormatGroup() {
  auto& d = DataImportControls;
  TGrid g = MakeGroup(this, "FormatSpec");
  FormatSpec = g.Group;
  Bind(d.FormatSpec, FormatSpec);
  InputFormatBox = Make<QComboBox>(FormatSpec, "InputFormatBox");
  InputFormatBox->setEditable(true);
  InputFormatBox->lineEdit()->installEventFilter(this);
  OutputFormatBox = Make<QComboBox>(FormatSpec, "OutputFormatBox");
  InputScalingEdit = Make<QLineEdit>(FormatSpec, "InputScalingEdit");
  g.Layout->addWidget(InputFormatBox, 0, 0, 1, 2);
  g.Layout->addWidget(OutputFormatBox, 1, 0, 1, 2);
  g.Layout->addWidget(new QLabel("scaling:", FormatSpec), 2, 0);
  g.Layout->addWidget(InputScalingEdit, 2, 1);
  Bind(d.InputFormatBox, InputFormatBox);
  Bind(d.OutputFormatBox, OutputFormatBox);
  Bind(d.InputScalingEdit, InputScalingEdit);
}

void TDataImport::BuildSpecialInput() {
  auto& d = DataImportControls;
  TGrid g = MakeGroup(this, "SpecialInput");
  SpecialInput = g.Group;
  Bind(d.SpecialInput, SpecialInput);
  auto check = [&](QCheckBox*& member, TImportControl& model, const char* name, QWidget* parent,
                   QGridLayout* grid, int row, int col) {
    member = Make<TImportCheckBox>(parent, name);
    grid->addWidget(member, row, col);
    Bind(model, member);
  };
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

  TGrid s = MakeGroup(SpecialInput, "SEGYCoordinates");
  SEGYCoordinates = s.Group;
  Bind(d.SEGYCoordinates, SEGYCoordinates);
  g.Layout->addWidget(SEGYCoordinates, r++, 0, 1, 2);
  check(CoordSecInDegree, d.CoordSecInDegree, "CoordSecInDegree", SEGYCoordinates, s.Layout, 0, 0);
  check(IgnoreCoordinateScaler, d.IgnoreCoordinateScaler, "IgnoreCoordinateScaler", SEGYCoordinates, s.Layout,
        0, 1);
  check(UnsignedCoordinates, d.UnsignedCoordinates, "UnsignedCoordinates", SEGYCoordinates, s.Layout, 1, 0);
  check(SEGYIgnoreGroupCoord, d.SEGYIgnoreGroupCoord, "SEGYIgnoreGroupCoord", SEGYCoordinates, s.Layout, 1,
        1);

  g.Layout->addWidget(SEGYDataFormatLabel = Make<QLabel>(SpecialInput, "SEGYDataFormatLabel"), r, 0);
  g.Layout->addWidget(SEGYDataFormat = Make<QComboBox>(SpecialInput, "SEGYDataFormat"), r++, 1);
  g.Layout->addWidget(MinMarkerLabel = Make<QLabel>(SpecialInput, "MinMarkerLabel"), r, 0);
  g.Layout->addWidget(MinMarkerEdit = Make<QLineEdit>(SpecialInput, "MinMarkerEdit"), r++, 1);
  g.Layout->addWidget(MaxMarkerLabel = Make<QLabel>(SpecialInput, "MaxMarkerLabel"), r, 0);
  g.Layout->addWidget(MaxMarkerEdit = Make<QLineEdit>(SpecialInput, "MaxMarkerEdit"), r++, 1);
  g.Layout->addWidget(FreeBitGroup = Make<TImportRadioGroup>(SpecialInput, "FreeBitGroup"), r++, 0, 1, 2);
  Bind(d.SEGYDataFormatLabel, SEGYDataFormatLabel);
  Bind(d.SEGYDataFormat, SEGYDataFormat);
  Bind(d.MinMarkerLabel, MinMarkerLabel);
  Bind(d.MinMarkerEdit, MinMarkerEdit);
  Bind(d.MaxMarkerLabel, MaxMarkerLabel);
  Bind(d.MaxMarkerEdit, MaxMarkerEdit);
  Bind(d.FreeBitGroup, FreeBitGroup);
}

void TDataImport::BuildHeaderInput() {
  auto& d = DataImportControls;
  TGrid g = MakeGroup(this, "HeaderInput");
  HeaderInput = g.Group;
  Bind(d.HeaderInput, HeaderInput);
  auto pair = [&](QLabel*& label, TImportControl& labelModel, const char* labelName, QWidget* edit,
                  TImportControl& editModel) {
    label = Make<QLabel>(HeaderInput, labelName);
    g.Layout->addWidget(label, g.Row, 0);
    g.Layout->addWidget(edit, g.Row++, 1);
    Bind(labelModel, label);
    Bind(editModel, edit);
  };
  pair(TimeIncrementLabel, d.TimeIncrementLabel, "TimeIncrementLabel",
       TimeIncrementEdit = Make<QLineEdit>(HeaderInput, "TimeIncrementEdit"), d.TimeIncrementEdit);
  pair(SampleNumberLabel, d.SampleNumberLabel, "SampleNumberLabel",
       SampleNumberEdit = Make<QLineEdit>(HeaderInput, "SampleNumberEdit"), d.SampleNumberEdit);
  pair(TimeDim, d.TimeDim, "TimeDim", TimeDimBox = Make<QComboBox>(HeaderInput, "TimeDimBox"), d.TimeDimBox);
  g.Layout->addWidget(TimeRangeLabel = Make<QLabel>(HeaderInput, "TimeRangeLabel"), g.Row++, 0, 1, 2);
  Bind(d.TimeRangeLabel, TimeRangeLabel);
  pair(FileHeaderLabel, d.FileHeaderLabel, "FileHeaderLabel",
       FileHeaderEdit = Make<QLineEdit>(HeaderInput, "FileHeaderEdit"), d.FileHeaderEdit);
  pair(TraceHeaderLabel, d.TraceHeaderLabel, "TraceHeaderLabel",
       TraceHeaderEdit = Make<QLineEdit>(HeaderInput, "TraceHeaderEdit"), d.TraceHeaderEdit);
  TimeResamplingEdit = Make<QSpinBox>(HeaderInput, "TimeResamplingEdit");
  TimeResamplingEdit->setRange(1, 10);
  pair(TimeResamplingLabel, d.TimeResamplingLabel, "TimeResamplingLabel", TimeResamplingEdit,
       d.TimeResamplingEdit);
  CommentMemo = Make<QPlainTextEdit>(HeaderInput, "CommentMemo");
  CommentMemo->setMaximumHeight(60);
  g.Layout->addWidget(CommentMemo, g.Row++, 0, 1, 2);
  Bind(d.CommentMemo, CommentMemo);
}

void TDataImport::BuildConversionMode() {
  auto& d = DataImportControls;
  TGrid g = MakeGroup(this, "ConversionMode");
  ConversionMode = g.Group;
  Bind(d.ConversionMode, ConversionMode);
  g.Layout->addWidget(ConvSequBox = Make<QComboBox>(ConversionMode, "ConvSequBox"), g.Row++, 0, 1, 2);
  Bind(d.ConvSequBox, ConvSequBox);
  auto pair = [&](QLabel*& label, TImportControl& lm, const char* ln, QLineEdit*& edit, TImportControl& em,
                  const char* en) {
    label = Make<QLabel>(ConversionMode, ln);
    edit = Make<QLineEdit>(ConversionMode, en);
    g.Layout->addWidget(label, g.Row, 0);
    g.Layout->addWidget(edit, g.Row++, 1);
    Bind(lm, label);
    Bind(em, edit);
  };
  pair(LineDistanceLabel, d.LineDistanceLabel, "LineDistanceLabel", LineDistanceEdit, d.LineDistanceEdit,
       "LineDistanceEdit");
  pair(MaxTracesLineLabel, d.MaxTracesLineLabel, "MaxTracesLineLabel", MaxTracesLineEdit, d.MaxTracesLineEdit,
       "MaxTracesLineEdit");
  pair(TraceIncrementLabel, d.TraceIncrementLabel, "TraceIncrementLabel", TraceIncrementEdit,
       d.TraceIncrementEdit, "TraceIncrementEdit");
  pair(TraceNrPer2DLineLabel, d.TraceNrPer2DLineLabel, "TraceNrPer2DLineLabel", TraceNrPer2DLineEdit,
       d.TraceNrPer2DLineEdit, "TraceNrPer2DLineEdit");
  auto check = [&](QCheckBox*& member, TImportControl& model, const char* name, int col) {
    member = Make<QCheckBox>(ConversionMode, name);
    g.Layout->addWidget(member, g.Row, col);
    Bind(model, member);
  };
  check(Meandering, d.Meandering, "Meandering", 0);
  check(CheckTraceLength, d.CheckTraceLength, "CheckTraceLength", 1);
  ++g.Row;
  check(MoveReceivers, d.MoveReceivers, "MoveReceivers", 0);
  check(MoveShots, d.MoveShots, "MoveShots", 1);
}

void TDataImport::BuildCoordinates() {
  auto& d = DataImportControls;
  TGrid g = MakeGroup(this, "Coordinates");
  Coordinates = g.Group;
  Bind(d.Coordinates, Coordinates);
  auto combo = [&](QComboBox*& member, TImportControl& model, const char* name, const char* label) {
    member = Make<QComboBox>(Coordinates, name);
    g.Layout->addWidget(new QLabel(label, Coordinates), g.Row, 0);
    g.Layout->addWidget(member, g.Row++, 1);
    Bind(model, member);
  };
  combo(DistDimBox, d.DistDimBox, "DistDimBox", "distance dim.:");
  combo(DataTypeBox, d.DataTypeBox, "DataTypeBox", "data type:");
  auto labelled = [&](QLabel*& label, TImportControl& lm, const char* ln, QWidget* w, TImportControl& wm) {
    label = Make<QLabel>(Coordinates, ln);
    g.Layout->addWidget(label, g.Row, 0);
    g.Layout->addWidget(w, g.Row++, 1);
    Bind(lm, label);
    Bind(wm, w);
  };
  labelled(ProfDir, d.ProfDir, "ProfDir", ProfDirBox = Make<QComboBox>(Coordinates, "ProfDirBox"),
           d.ProfDirBox);
  labelled(ProfConst, d.ProfConst, "ProfConst", ProfConstBox = Make<QComboBox>(Coordinates, "ProfConstBox"),
           d.ProfConstBox);
  labelled(XStart, d.XStart, "XStart", XStartEdit = Make<QLineEdit>(Coordinates, "XStartEdit"), d.XStartEdit);
  labelled(XEnd, d.XEnd, "XEnd", XEndEdit = Make<QLineEdit>(Coordinates, "XEndEdit"), d.XEndEdit);
  labelled(YStart, d.YStart, "YStart", YStartEdit = Make<QLineEdit>(Coordinates, "YStartEdit"), d.YStartEdit);
  labelled(YEnd, d.YEnd, "YEnd", YEndEdit = Make<QLineEdit>(Coordinates, "YEndEdit"), d.YEndEdit);
  labelled(ZStart, d.ZStart, "ZStart", ZStartEdit = Make<QLineEdit>(Coordinates, "ZStartEdit"), d.ZStartEdit);
  labelled(ZEnd, d.ZEnd, "ZEnd", ZEndEdit = Make<QLineEdit>(Coordinates, "ZEndEdit"), d.ZEndEdit);
  NumberEdit = Make<QLineEdit>(Coordinates, "NumberEdit");
  g.Layout->addWidget(new QLabel("number:", Coordinates), g.Row, 0);
  g.Layout->addWidget(NumberEdit, g.Row++, 1);
  Bind(d.NumberEdit, NumberEdit);
}

void TDataImport::BuildUpdateGroup() {
  auto& d = DataImportControls;
  TGrid g = MakeGroup(this, "UpdateTraceHeaderGroupBox");
  UpdateTraceHeaderGroupBox = g.Group;
  Bind(d.UpdateTraceHeaderGroupBox, UpdateTraceHeaderGroupBox);
  auto* parent = UpdateTraceHeaderGroupBox;
  g.Layout->addWidget(new QLabel("update traceheaders:", parent), g.Row++, 0);
  g.Layout->addWidget(UpdateTraceHeaders = Make<QComboBox>(parent, "UpdateTraceHeaders"), g.Row++, 0);
  g.Layout->addWidget(new QLabel("utm-conversion:", parent), g.Row++, 0);
  g.Layout->addWidget(UTMConversion = Make<QComboBox>(parent, "UTMConversion"), g.Row++, 0);
  Bind(d.UpdateTraceHeaders, UpdateTraceHeaders);
  Bind(d.UTMConversion, UTMConversion);
  auto check = [&](QCheckBox*& member, TImportControl& model, const char* name) {
    member = Make<QCheckBox>(parent, name);
    g.Layout->addWidget(member, g.Row++, 0);
    Bind(model, member);
  };
  check(CalculateDistancies, d.CalculateDistancies, "CalculateDistancies");
  check(OffsetOnXPostition, d.OffsetOnXPostition, "OffsetOnXPostition");
  g.Layout->addWidget(GPSLatitudeCoordinate = Make<TImportRadioGroup>(parent, "GPSLatitudeCoordinate"),
                      g.Row++, 0);
  g.Layout->addWidget(UTMLatitudeCoordinate = Make<TImportRadioGroup>(parent, "UTMLatitudeCoordinate"),
                      g.Row++, 0);
  Bind(d.GPSLatitudeCoordinate, GPSLatitudeCoordinate);
  Bind(d.UTMLatitudeCoordinate, UTMLatitudeCoordinate);
  check(UpdateTraceheadersImportDir, d.UpdateTraceheadersImportDir, "UpdateTraceheadersImportDir");
  check(NoDegreeConversion, d.NoDegreeConversion, "NoDegreeConversion");
  check(ConsiderBlankGPSLines, d.ConsiderBlankGPSLines, "ConsiderBlankGPSLines");
  check(CorrectForOffset, d.CorrectForOffset, "CorrectForOffset");
  check(GPSReadFromoneSingleFile, d.GPSReadFromoneSingleFile, "GPSReadFromoneSingleFile");
  check(UseCorrectOffsetFile, d.UseCorrectOffsetFile, "UseCorrectOffsetFile");
  g.Layout->addWidget(new QLabel("smooth:", parent), g.Row++, 0);
  UpdateCorrectOffsetSmooth = Make<QSpinBox>(parent, "UpdateCorrectOffsetSmooth");
  UpdateCorrectOffsetSmooth->setRange(1, 1000);
  g.Layout->addWidget(UpdateCorrectOffsetSmooth, g.Row++, 0);
  Bind(d.UpdateCorrectOffsetSmooth, UpdateCorrectOffsetSmooth);
  UpdateCorrectOffsetSmoothDirection = Make<TImportRadioGroup>(parent, "UpdateCorrectOffsetSmoothDirection");
  g.Layout->addWidget(UpdateCorrectOffsetSmoothDirection, g.Row++, 0);
  Bind(d.UpdateCorrectOffsetSmoothDirection, UpdateCorrectOffsetSmoothDirection);
}

void TDataImport::BuildReportArea() {
  auto& d = DataImportControls;
  Memo1 = Make<QPlainTextEdit>(this, "Memo1");
  ListBox1 = Make<QListWidget>(this, "ListBox1");
  ExitListBox1 = Make<QPushButton>(this, "ExitListBox1");
  SaveListBox1 = Make<QPushButton>(this, "SaveListBox1");
  Bind(d.Memo1, Memo1);
  Bind(d.ListBox1, ListBox1);
  Bind(d.ExitListBox1, ExitListBox1);
  Bind(d.SaveListBox1, SaveListBox1);
}

// The report list lies over the middle of the dialog.
void TDataImport::PlaceReportArea() {
  const int w = width(), h = height();
  Memo1->setGeometry(w / 16, h / 16, w * 7 / 8, h / 2);
  ListBox1->setGeometry(Memo1->geometry());
  const int top = Memo1->y() + Memo1->height() / 2;
  ExitListBox1->move(Memo1->x() + Memo1->width() / 2 - ExitListBox1->width() - 2, top);
  SaveListBox1->move(ExitListBox1->x() + ExitListBox1->width() + 5, top);
  for (QWidget* widget : {static_cast<QWidget*>(Memo1), static_cast<QWidget*>(ListBox1),
                          static_cast<QWidget*>(ExitListBox1), static_cast<QWidget*>(SaveListBox1)})
    widget->raise();
}

// ---------------------------------------------------------------------------
// Model -> widgets.

void TDataImport::SyncControl(const TBinding& b) {
  const TImportControl& m = *b.Model;
  QWidget* w = b.Widget;
  w->setVisible(m.Visible);
  w->setEnabled(m.Enabled);
  if (w->toolTip() != AnsiToQString(m.Hint)) w->setToolTip(AnsiToQString(m.Hint));
  if (auto* radioGroup = qobject_cast<TImportRadioGroup*>(w)) {
    radioGroup->setTitle(AnsiToQString(m.Caption));
    radioGroup->SetItems(m.Items);
    radioGroup->SetItemIndex(m.ItemIndex);
  } else if (auto* group = qobject_cast<QGroupBox*>(w)) {
    group->setTitle(AnsiToQString(m.Caption));
  } else if (auto* button = qobject_cast<QAbstractButton*>(w)) {
    if (!m.Caption.empty() || qobject_cast<QCheckBox*>(w)) button->setText(AnsiToQString(m.Caption));
    if (button->isCheckable() && w != StartConversion) button->setChecked(m.Checked);
  } else if (auto* label = qobject_cast<QLabel*>(w)) {
    label->setText(AnsiToQString(m.Caption));
  } else if (auto* combo = qobject_cast<QComboBox*>(w)) {
    QStringList items;
    for (const auto& i : m.Items)
      items << AnsiToQString(i);
    QStringList current;
    for (int i = 0; i < combo->count(); ++i)
      current << combo->itemText(i);
    if (current != items) {
      combo->clear();
      combo->addItems(items);
    }
    if (combo->isEditable()) {
      // The list opens on the item shown; a typed name that is no item
      // stays as typed.
      const int item = combo->findText(AnsiToQString(m.Text));
      if (item >= 0) combo->setCurrentIndex(item);
      combo->setEditText(AnsiToQString(m.Text));
    } else {
      combo->setCurrentIndex(combo->findText(AnsiToQString(m.Text)));
    }
  } else if (auto* edit = qobject_cast<QLineEdit*>(w)) {
    if (edit->text() != AnsiToQString(m.Text)) edit->setText(AnsiToQString(m.Text));
  } else if (auto* spin = qobject_cast<QSpinBox*>(w)) {
    std::int32_t value = spin->value();
    try {
      TextToInteger(m.Text, value);
    } catch (const EConvertError&) {
    }
    spin->setValue(value);
  } else if (auto* memo = qobject_cast<QPlainTextEdit*>(w)) {
    QStringList lines;
    for (const auto& l : m.Items)
      lines << AnsiToQString(l);
    if (memo->toPlainText() != lines.join('\n')) memo->setPlainText(lines.join('\n'));
  } else if (auto* list = qobject_cast<QListWidget*>(w)) {
    if (list->count() != static_cast<int>(m.Items.size())) {
      list->clear();
      for (const auto& l : m.Items)
        list->addItem(AnsiToQString(l));
    }
  }
}

void TDataImport::SyncControls() {
  syncing_ = true;
  for (const TBinding& b : bindings_) {
    const QSignalBlocker block(b.Widget);
    SyncControl(b);
  }
  StartConversion->setChecked(ImportRunState.StartConversionDown);
  syncing_ = false;
}

void TDataImport::Act(const std::function<void()>& action) {
  if (syncing_) return;
  ReportConversionErrors(action);
  SyncControls();
}

// ---------------------------------------------------------------------------
// Widgets -> model and handlers.

void TDataImport::ConnectEvents() {
  auto& d = DataImportControls;
  for (const TBinding& b : bindings_) {
    TImportControl* m = b.Model;
    if (auto* box = qobject_cast<QCheckBox*>(b.Widget)) {
      connect(box, &QCheckBox::clicked, this, [this, m, &d](bool on) {
        Act([m, on, &d] {
          m->Checked = on;
          if (m == &d.ReadTraceInc) ReadTraceIncClick();
          if (m == &d.ReadCoordinates) ReadCoordinatesClick();
          if (m == &d.SwapBytesBoolean) SwapBytesBooleanClick();
          if (m == &d.ReadFileHeader) ReadFileHeaderClick();
          if (m == &d.IgnoreCoordinateScaler) IgnoreCoordinateScalerClick();
          if (m == &d.CorrectForOffset) CorrectForOffsetClick();
          if (m == &d.ManualSampleNumber) ManualSampleNumberClick();
        });
      });
    } else if (auto* edit = qobject_cast<QLineEdit*>(b.Widget)) {
      connect(edit, &QLineEdit::textEdited, this, [this, m, &d](const QString& text) {
        Act([m, text, &d] {
          const std::string t = QStringToAnsi(text);
          if (m == &d.FileNameEdit)
            FileNameEditChange(t);
          else if (m == &d.SampleNumberEdit)
            SampleNumberEditChange(t);
          else if (m == &d.TimeIncrementEdit)
            TimeIncrementEditChange(t);
          else
            m->Text = t;
        });
      });
    } else if (auto* spin = qobject_cast<QSpinBox*>(b.Widget)) {
      connect(spin, &QSpinBox::valueChanged, this, [m](int value) { m->Text = std::to_string(value); });
    } else if (auto* radio = qobject_cast<TImportRadioGroup*>(b.Widget)) {
      radio->OnClick = [this, m, &d](int index) {
        Act([m, index, &d] {
          m->ItemIndex = index;
          if (index >= 0 && index < static_cast<int>(m->Items.size())) m->Text = m->Items[std::size_t(index)];
          if (m == &d.UTMLatitudeCoordinate) UTMLatitudeCoordinateClick();
        });
      };
    } else if (auto* memo = qobject_cast<QPlainTextEdit*>(b.Widget)) {
      connect(memo, &QPlainTextEdit::textChanged, this, [this, m, memo] {
        if (syncing_) return;
        m->Items.clear();
        for (const QString& line : memo->toPlainText().split('\n'))
          m->Items.push_back(QStringToAnsi(line));
      });
    }
  }
  auto combo = [this](QComboBox* box, void (*handler)(const std::string&)) {
    connect(box, &QComboBox::currentTextChanged, this,
            [this, handler](const QString& text) { Act([handler, text] { handler(QStringToAnsi(text)); }); });
  };
  combo(InputFormatBox, InputFormatBoxChange);
  combo(ConvSequBox, ConvSequBoxChange);
  combo(FileNameSpecBox, FileNameSpecBoxChange);
  combo(DistDimBox, DistDimBoxChange);
  combo(ProfDirBox, ProfDirBoxChange);
  combo(ProfConstBox, ProfConstBoxChange);
  combo(TimeDimBox, TimeDimBoxChange);
  combo(DataTypeBox, DataTypeBoxChange);
  combo(OutputFormatBox, [](const std::string& t) { DataImportControls.OutputFormatBox.Text = t; });
  combo(SEGYDataFormat, [](const std::string& t) {
    auto& c = DataImportControls.SEGYDataFormat;
    c.Text = t;
    c.ItemIndex = static_cast<int>(std::find(c.Items.begin(), c.Items.end(), t) - c.Items.begin());
  });
  combo(UpdateTraceHeaders, [](const std::string& t) {
    DataImportControls.UpdateTraceHeaders.Text = t;
    UpdateTraceHeadersChange();
  });
  combo(UTMConversion, [](const std::string& t) { DataImportControls.UTMConversion.Text = t; });
  connect(StartConversion, &QPushButton::clicked, this, [this] { StartConversionClick(); });
  connect(EndButton, &QPushButton::clicked, this, [this] { EndButtonClick(); });
  connect(Help, &QPushButton::clicked, this, [this] { HelpClick(); });
  connect(Options1SpeedButton, &QPushButton::clicked, this, [this] { Options1SpeedButtonClick(); });
  connect(PrimaryFile, &QRadioButton::clicked, this, [this] { Act([] { PrimaryFileClick(true); }); });
  connect(SecondaryFile, &QRadioButton::clicked, this, [this] { Act([] { PrimaryFileClick(false); }); });
  connect(ExitListBox1, &QPushButton::clicked, this, [this] { Act(ExitListBox1Click); });
  connect(SaveListBox1, &QPushButton::clicked, this, [this] { SaveListBox1Click(); });
}

void TDataImport::ConnectHooks() {
  ImportDialogHooks.DataAnalysisVisible = [] {
    return Windows.DataAnalysis && Windows.DataAnalysis->isVisible();
  };
  ImportRunHooks.ExecuteOpenDialog = ExecuteImportOpenDialog;
  ImportRunHooks.ExecuteSaveDialog = ExecuteImportSaveDialog;
  ImportRunHooks.EnableModuleWindows = EnableModuleWindows;
  ImportRunHooks.PlotOptionsAxisTexts = PlotOptionsAxisTexts;
  ImportEngineHooks.ShowImportedProfile = [](int) { LoadDataClick(TDataAnalysisSender::import1); };
}

void TDataImport::DisconnectHooks() {
  ImportDialogHooks.DataAnalysisVisible = nullptr;
  ImportRunHooks.ExecuteOpenDialog = nullptr;
  ImportRunHooks.ExecuteSaveDialog = nullptr;
  ImportRunHooks.EnableModuleWindows = nullptr;
  ImportRunHooks.PlotOptionsAxisTexts = nullptr;
  ImportEngineHooks.ShowImportedProfile = nullptr;
}

// ---------------------------------------------------------------------------
// Window events.

void TDataImport::FormCreate() {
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
  ImportRunState.OpenDialog1.Files.clear();
  // The main window and the 2D window's direct open leave the format of a
  // direct import in the main window's state.
  if (ImportSettings.DirectImportFormatCode == 0 &&
      IsDirectImportFormatCode(MainWindowState.SelectedImportFormatCode))
    ImportSettings.DirectImportFormatCode = MainWindowState.SelectedImportFormatCode;
  if (IsDirectImportFormatCode(ImportSettings.DirectImportFormatCode)) {
    Act(StartDirectImport);
    return;
  }
  Act(ImportDialogShowInteractive);
  FormActivate();
}

void TDataImport::FormActivate() { Act(ImportDialogActivate); }

void TDataImport::FormClose() {
  ReportConversionErrors(ImportDialogClose);
  EndDirectImport();
}

void TDataImport::EndDirectImport() {
  if (IsDirectImportFormatCode(ImportSettings.DirectImportFormatCode))
    ImportSettings.DirectImportFormatCode = 0;
  if (IsDirectImportFormatCode(MainWindowState.SelectedImportFormatCode))
    MainWindowState.SelectedImportFormatCode = 0;
}

void TDataImport::FormMouseMove() {
  if (!IsDirectImportFormatCode(ImportSettings.DirectImportFormatCode)) return;
  EndDirectImport();
  close();
}

void TDataImport::StartConversionClick() { Act(::StartConversionClick); }
void TDataImport::EndButtonClick() { close(); }
void TDataImport::HelpClick() {
  platform::OpenHelpPage(Settings.ProgramDirectory, StartupState.HelpFileName, 1000);
}

void TDataImport::Options1SpeedButtonClick() {
  Act(TakeImportSettings);
  if (Windows.PlotOptions) Windows.PlotOptions->ShowFor(TPlotOptionsSender::DataImport);
}

void TDataImport::SaveListBox1Click() {
  Act([] {
    SaveImportReportAs();
    ExitListBox1Click();
  });
}

void TDataImport::showEvent(QShowEvent* event) {
  TShellForm::showEvent(event);
  FormShow();
}

void TDataImport::changeEvent(QEvent* event) {
  TShellForm::changeEvent(event);
  if (platform::BecameActive(event, this)) FormActivate();
}

void TDataImport::mouseMoveEvent(QMouseEvent* event) {
  TShellForm::mouseMoveEvent(event);
  FormMouseMove();
}

bool TDataImport::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::MouseMove) FormMouseMove();
  // The format and file-name boxes take typed names, but a click on their
  // text opens their list as it does on a box without text entry.
  if (event->type() == QEvent::MouseButtonPress &&
      static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
    for (QComboBox* box : {InputFormatBox, FileNameSpecBox}) {
      if (watched == box->lineEdit() && box->isEnabled()) {
        box->showPopup();
        return true;
      }
    }
  }
  return TShellForm::eventFilter(watched, event);
}
