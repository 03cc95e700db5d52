/*
 * Lets the user edit the shared record `Header` of the current data file in a modal window.
 * ShowFileHeaderFields fills the widgets from `Header` and ConvertTextToInput takes them back, so
 * the handlers that compute with the values convert first, change `Header`, then show it again.
 * Edits therefore reach `Header` before SAVE; SAVE checks and writes them, while cancelling reads
 * the stored record back. Field text that is no number raises EConvertError, which Guard turns
 * into a message. Two flags remember unit changes until SAVE, which then resets the matching axis
 * names.
 */
#include "windows/geometry/FileHeaderForm.h"

#include "base/NumberText.h"
#include "datafile/FileHeader.h"
#include "datafile/ProfileRange.h"
#include "datafile/ProfileUtilities.h"
#include "exchange/ImportReport.h"
#include "geometry/FileHeaderEditing.h"
#include "geometry/TraceHeaderUpdate.h"
#include "model/Settings.h"
#include "platform/Dialogs.h"
#include "platform/FloatText.h"
#include "platform/Rounding.h"
#include "platform/widgets/FormHelpers.h"
#include "platform/widgets/OwnedModalRun.h"
#include "windows/geometry/GainValuesForm.h"
#include "windows/geometry/TraceHeaderForm.h"
#include "windows/graphics/PlotOptionsForm.h"
#include "windows/shell/ControlBinding.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFileDialog>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QToolButton>

#include <cstdio>

using platform::AnsiToQString;
using platform::EditText;
using platform::QStringToAnsi;
using platform::SetEditText;

namespace {

// Coordinates and the start time are shown with 10 digits; the other real fields with 7, about
// what a float can carry.
std::string G(double v, int digits) { return platform::FormatGeneral(v, digits); }

// Throws rather than falling back to a default, so ConvertTextToInput stops at the first bad field
// and the handler's remaining steps do not run.
double Number(const QLineEdit* e) {
  // Every field must hold a number when the edits are taken over.
  const std::string text = EditText(e);
  if (IsNoNumberText(text)) throw EConvertError("'" + text + "' is not a valid floating point value");
  return static_cast<double>(TextToExtended(text));
}

// The cut comes after the conversion to ANSI, so the limit of 20 counts bytes of the stored text.
// Shorter text passes unchanged.
std::string Text20(const QComboBox* box) { return QStringToAnsi(box->currentText()).substr(0, 20); }

// A text from the list selects its entry; other text goes into the edit line of an editable box. A
// box that is not editable has no such line, so there an unlisted text leaves the selection as it
// was.
void SetBoxText(QComboBox* box, const std::string& text) {
  const int at = box->findText(AnsiToQString(text));
  if (at >= 0)
    box->setCurrentIndex(at);
  else
    box->setEditText(AnsiToQString(text));
}

// Boxes are editable by default, so a header text outside the list can still be shown and kept.
// Pass false where the text must be one of the listed names, as for the data type or the data
// format.
QComboBox* Box(QWidget* parent, const char* name, const QStringList& items, bool editable = true) {
  auto* b = MakeNamed<QComboBox>(parent, name);
  b->setEditable(editable);
  b->addItems(items);
  return b;
}

} // namespace

// Puts the caption at `column` and the edit at `column + 1`, so the pairs of one row start at
// columns 0 and 2, and column 4 stays free for the side controls. Pass `label` only when the
// caption is changed, hidden or disabled later.
QLineEdit* TFileHeader::Edit(QGridLayout* g, int row, int column, const char* caption, const char* name,
                             QLabel** label) {
  auto* l = new QLabel(caption, this);
  auto* e = MakeNamed<QLineEdit>(this, name);
  g->addWidget(l, row, column);
  g->addWidget(e, row, column + 1);
  if (label) *label = l;
  return e;
}

TFileHeader::TFileHeader(QWidget* parent) : TShellForm("FileHeader", "fileheader", parent) {
  setWindowFlag(Qt::Tool);
  auto* g = new QGridLayout(this);
  XStartEdit = Edit(g, 0, 0, "XStart:", "XStartEdit", &XStart);
  XEndEdit = Edit(g, 0, 2, "XEnd:", "XEndEdit", &XEnd);
  YStartEdit = Edit(g, 1, 0, "YStart:", "YStartEdit", &YStart);
  YEndEdit = Edit(g, 1, 2, "YEnd:", "YEndEdit", &YEnd);
  ZStartEdit = Edit(g, 2, 0, "ZStart:", "ZStartEdit", &ZStart);
  ZEndEdit = Edit(g, 2, 2, "ZEnd:", "ZEndEdit", &ZEnd);
  NumberEdit = Edit(g, 3, 0, "number:", "NumberEdit");
  TraceIncrementEdit = Edit(g, 3, 2, "trace increment: ", "TraceIncrementEdit");
  TraceNumberEdit = Edit(g, 4, 0, "trace number: ", "TraceNumberEdit");
  LineIncrementEdit = Edit(g, 4, 2, "line increment: ", "LineIncrementEdit");
  LineIncrementEdit->setToolTip(
      "enter the increment between parallel lines (only necessary for 3D-data block)");
  TimeIncrementEdit = Edit(g, 5, 0, "time increment", "TimeIncrementEdit", &TimeIncrementLabel);
  SampleNumberEdit = Edit(g, 5, 2, "sample number:", "SampleNumberEdit");
  StartTimeEdit = Edit(g, 6, 0, "start time", "StartTimeEdit", &StartTimeLabel);
  TimeIncrementLabel->setObjectName("TimeIncrementLabel");
  StartTimeLabel->setObjectName("StartTimeLabel");
  SRDistanceEdit = Edit(g, 6, 2, "S/R-distance: ", "SRDistanceEdit", &SRDistanceLabel);
  ShotPositionEdit = Edit(g, 7, 0, "Shot(CMP)-position: ", "ShotPositionEdit", &ShotPositionLabel);
  ShotOffsetEdit = Edit(g, 7, 2, "shot lateral offset: ", "ShotOffsetEdit", &ShotOffsetLabel);
  NominalFrequencyEdit = Edit(g, 8, 0, "nominal frequency: ", "NominalFrequencyEdit");
  ColorBarSign = Edit(g, 8, 2, "value dimension:", "ColorBarSign");
  ColorBarSign->setToolTip(
      "enter the dimension for the data values, e.g. volt or amplitude, used for the color bar sign");
  ProfDirBox = Box(this, "ProfDirBox", {"X", "Y", "Z"});
  ProfConstBox = Box(this, "ProfConstBox", {"X", "Y", "Z"});
  DistDimBox = Box(this, "DistDimBox", {"MM", "CM", "METER", "INCH", "FOOT", "TRACENR."});
  // "distance-dim." is a choice, not a stored unit: ConvertTextToInput replaces it with the text
  // of the distance box.
  TimeDimBox = Box(this, "TimeDimBox", {"ps", "ns", QString::fromUtf8("\u00b5s"), "ms", "distance-dim.", ""});
  DataTypeBox = Box(this, "DataTypeBox", {}, false);
  // The entry index equals the type code, and ShowFileHeaderFields selects by that index, so the
  // entries must stay in the order 0 to 7.
  for (std::int32_t t = 0; t <= 7; ++t)
    DataTypeBox->addItem(DataTypeName(t));
  UtmZone = Box(this, "UtmZone", {}, false);
  // Gives two entries for each zone, for example "utm07n" and "utm07s" for zone 7. The text
  // without its letter needs six bytes with the terminating zero, so eight are enough.
  for (int zone = 1; zone <= 60; ++zone) {
    char text[8];
    std::snprintf(text, sizeof text, "utm%02d", zone);
    UtmZone->addItem(QString(text) + "n");
    UtmZone->addItem(QString(text) + "s");
  }
  // Filling a combo box selects its first entry. Clearing that keeps a header without a zone from
  // appearing as "utm01n", since ShowFileHeaderFields leaves the box alone when the zone is empty.
  UtmZone->setCurrentIndex(-1);
  OutputFormatBox = Box(this, "OutputFormatBox", {}, false);
  // The entries are not in code order (code 2 is at index 0), so this box must be read and set by
  // name, never by index.
  for (std::int32_t code : {2, 3, 0, 1})
    OutputFormatBox->addItem(DataFormatName(code));
  const std::pair<const char*, QWidget*> boxes[] = {
      {"ProfileDirection", ProfDirBox},     {"ProfileConstant", ProfConstBox}, {"DistanceDimen.", DistDimBox},
      {"TimeDimension", TimeDimBox},        {"data type", DataTypeBox},        {"utm zone: ", UtmZone},
      {"new data format:", OutputFormatBox}};
  // The edits fill rows 0 to 8. The seven boxes follow in rows 9 to 15, and `row` then carries on
  // for the comment and everything below it.
  int row = 9;
  for (const auto& [caption, box] : boxes) {
    auto* label = new QLabel(caption, this);
    if (box == TimeDimBox) TimeDim = label, label->setObjectName("TimeDim");
    g->addWidget(label, row, 0);
    g->addWidget(box, row++, 1, 1, 3);
  }
  // What the instrument recorded, shown beside the fields.
  HeaderInput1 = MakeNamed<QLabel>(this, "HeaderInput1");
  ScansPerSecondLabel = MakeNamed<QLabel>(this, "ScansPerSecondLabel");
  MultiChannelNumberLabel = MakeNamed<QLabel>(this, "MultiChannelNumberLabel");
  AcquisitionDate = MakeNamed<QLabel>(this, "AcquisitionDate");
  g->addWidget(HeaderInput1, 4, 4);
  g->addWidget(ScansPerSecondLabel, 5, 4);
  g->addWidget(MultiChannelNumberLabel, 6, 4);
  g->addWidget(AcquisitionDate, 7, 4);
  g->addWidget(new QLabel("comment:", this), row, 0);
  CommentMemo = MakeNamed<QPlainTextEdit>(this, "CommentMemo");
  CommentMemo->setMaximumHeight(60);
  g->addWidget(CommentMemo, row++, 1, 1, 3);
  ActFileNameLabel = MakeNamed<QLabel>(this, "ActFileNameLabel");
  ActDataFormat = MakeNamed<QLabel>(this, "ActDataFormat");
  TimeRangeLabel = MakeNamed<QLabel>(this, "TimeRangeLabel");
  g->addWidget(ActFileNameLabel, row++, 0, 1, 4);
  g->addWidget(ActDataFormat, row, 0, 1, 2);
  g->addWidget(TimeRangeLabel, row++, 2, 1, 2);
  MarkerRelocateEdit = Edit(g, row, 0, "position", "MarkerRelocateEdit");
  MarkerRelocateNumber = Edit(g, row++, 2, "number", "MarkerRelocateNumber");
  // The start values are the same as the fallbacks MarkerRelocateClick uses for text that is no
  // number.
  MarkerRelocateEdit->setText("0");
  MarkerRelocateNumber->setText("1");
  CommentMarker = MakeNamed<QCheckBox>(this, "CommentMarker");
  CommentMarker->setText("comment marker");
  g->addWidget(CommentMarker, row, 0, 1, 2);
  FixTraceIncrement = MakeNamed<QCheckBox>(this, "FixTraceIncrement");
  FixTraceIncrement->setText("FixTraceIncrement");
  FixTraceIncrement->setToolTip(
      "if activated the traceincrement will remain fixed when chaning the start/end coordinates");
  FixEndCoordinate = MakeNamed<QCheckBox>(this, "FixEndCoordinate");
  FixEndCoordinate->setText("fix endcoordinate");
  FixEndCoordinate->setToolTip(
      "if activated the entered endcoordinate in profiledirection is fixed and the startcoordinate is changed");
  // Can be ticked only while FixTraceIncrement is on; the toggle handler and ShowFileHeaderFields
  // both keep the two in step.
  FixEndCoordinate->setEnabled(false);
  g->addWidget(FixTraceIncrement, 0, 4);
  g->addWidget(FixEndCoordinate, 1, 4);
  const auto button = [this](const char* name, const char* caption) {
    auto* b = MakeNamed<QPushButton>(this, name);
    b->setText(caption);
    return b;
  };
  MarkerRelocate = button("MarkerRelocate", "relocate");
  g->addWidget(MarkerRelocate, row++, 2, 1, 2);
  SaveDataWithNewFormat = button("SaveDataWithNewFormat", "save data");
  BatchSaveDataWithNewFormat = button("BatchSaveDataWithNewFormat", "batch save data");
  g->addWidget(SaveDataWithNewFormat, row, 0, 1, 2);
  g->addWidget(BatchSaveDataWithNewFormat, row++, 2, 1, 2);
  auto* control = MakeNamed<QWidget>(this, "ControlPanel");
  auto* c = new QHBoxLayout(control);
  SaveFileHeader = button("SaveFileHeader", "SAVE");
  Cancel = button("Cancel", "CANCEL");
  ShowTraceHeader = button("ShowTraceHeader", "trace header");
  UpdateFileHeaderFromTraceheader = button("UpdateFileHeaderFromTraceheader", "update from traceheader");
  GetNominalFrequency = button("GetNominalFrequency", "get");
  GainValues = button("GainValues", "GainValues");
  g->addWidget(GainValues, 9, 4);
  // The typed values are taken over before the menu opens, because the refresh after it rewrites
  // the fields from `Header` and would otherwise drop them.
  connect(GainValues, &QPushButton::clicked, this, [this] {
    Guard([this] {
      ConvertTextToInput();
      ShowGainValuesMenu(this);
      ShowFileHeaderFields();
    });
  });
  g->addWidget(GetNominalFrequency, 8, 4);
  Options1SpeedButton = MakeNamed<QToolButton>(this, "Options1SpeedButton");
  Options1SpeedButton->setText("plot options");
  for (QWidget* w : std::initializer_list<QWidget*>{SaveFileHeader, Cancel, ShowTraceHeader,
                                                    UpdateFileHeaderFromTraceheader, Options1SpeedButton})
    c->addWidget(w);
  g->addWidget(control, row, 0, 1, 4);

  connect(SaveFileHeader, &QPushButton::clicked, this, [this] { Guard([this] { SaveFileHeaderClick(); }); });
  // Needs no Guard: cancelling reads none of the text fields, so it works even while one of them
  // holds no number.
  connect(Cancel, &QPushButton::clicked, this, [this] { CancelClick(); });
  connect(MarkerRelocate, &QPushButton::clicked, this, [this] { Guard([this] { MarkerRelocateClick(); }); });
  connect(SaveDataWithNewFormat, &QPushButton::clicked, this,
          [this] { Guard([this] { SaveDataWithNewFormatClick(); }); });
  connect(BatchSaveDataWithNewFormat, &QPushButton::clicked, this,
          [this] { Guard([this] { BatchSaveDataWithNewFormatClick(); }); });
  // `activated` comes only from a choice by the user. ShowFileHeaderFields can therefore select
  // the entry itself without starting this handler again.
  connect(DataTypeBox, &QComboBox::activated, this, [this] {
    Guard([this] {
      ConvertTextToInput();
      ShowFileHeaderFields();
    });
  });
  // `currentTextChanged` also comes when the program fills the box, which is why
  // ShowFileHeaderFields saves both flags and puts them back.
  connect(TimeDimBox, &QComboBox::currentTextChanged, this, [this] { timeDimensionChanged_ = true; });
  connect(DistDimBox, &QComboBox::currentTextChanged, this, [this] {
    distanceDimensionChanged_ = true;
    // For type 4 the time unit is a copy of the distance unit, so changing the one changes the
    // other and both axis names are due.
    if (Header.DataType == 4) timeDimensionChanged_ = true;
  });
  connect(ProfDirBox, &QComboBox::currentTextChanged, this, [] {});
  connect(ProfConstBox, &QComboBox::currentTextChanged, this, [] {});
  connect(OutputFormatBox, &QComboBox::activated, this, [] {});
  // The zone goes straight into `Header`, because ConvertTextToInput does not read this box.
  connect(UtmZone, &QComboBox::activated, this, [this] { Header.UtmZone = Text20(UtmZone); });
  // The trace header window is made on first use and kept in `Windows` for later calls. It is
  // constructed with DataAnalysis, not with this dialog, and stays open beside it until SAVE or
  // CANCEL closes it.
  connect(ShowTraceHeader, &QPushButton::clicked, this, [this] {
    Guard([this] {
      ConvertTextToInput();
      TraceHeaderWindow.InputDataFileName = Header.DataFileNames[1];
      if (!Windows.TraceHeaderForm) Windows.TraceHeaderForm = new TTraceHeaderForm(Windows.DataAnalysis);
      Windows.TraceHeaderForm->show();
      Windows.TraceHeaderForm->FormShow(true);
    });
  });
  connect(UpdateFileHeaderFromTraceheader, &QPushButton::clicked, this, [this] {
    if (platform::MessageDlg(
            "you want to update your fileheader coordinates using the traceheader coordinates",
            platform::TMsgDlgType::Confirmation, platform::mbOKCancel) != platform::mrOk)
      return;
    if (UpdateFileHeaderFromTraceHeaders(Header.DataFileNames[1])) ShowFileHeaderFields();
  });
  // Rewrites just the frequency edit instead of refreshing the whole window, so values typed
  // elsewhere and not yet taken over stay in their fields.
  connect(GetNominalFrequency, &QPushButton::clicked, this, [this] {
    float frequency = 0, maxAmplitude = 0, meanAmplitude = 0;
    std::int32_t samplesPerPeriod = 0;
    EstimateFileDominantFrequency(Header.DataFileNames[1], frequency, maxAmplitude, meanAmplitude,
                                  samplesPerPeriod);
    Header.NominalFrequency = frequency;
    SetEditText(NominalFrequencyEdit, G(frequency, 7));
  });
  // A field without a valid number stops the conversion, and then the plot options are not shown.
  connect(Options1SpeedButton, &QToolButton::clicked, this, [this] {
    if (Windows.PlotOptions && Windows.PlotOptions->isVisible()) {
      platform::ShowInformation("plot options menu already open - please close it");
      return;
    }
    Guard([this] {
      ConvertTextToInput();
      if (Windows.PlotOptions) Windows.PlotOptions->show();
    });
  });
  connect(FixTraceIncrement, &QCheckBox::toggled, this, [this](bool on) { FixEndCoordinate->setEnabled(on); });
  // `editingFinished` comes on Return or when the field loses the focus, not when the program sets
  // the text, so the refresh inside the handler does not call it again.
  for (QLineEdit* e : {XStartEdit, XEndEdit, YStartEdit, YEndEdit, ZStartEdit, ZEndEdit})
    connect(e, &QLineEdit::editingFinished, this, [this] { Guard([this] { XStartEditExit(); }); });
  connect(TraceIncrementEdit, &QLineEdit::editingFinished, this,
          [this] { Guard([this] { TraceIncrementEditExit(); }); });
  ShowFileHeaderFields();
  // The window opens with no unit change pending.
  timeDimensionChanged_ = distanceDimensionChanged_ = false;
}

// Serves all six coordinate edits. With FixTraceIncrement ticked the increment is kept and the
// coordinates are fitted to it; otherwise the increment is computed from the coordinates. Both
// work on `Header`, so the conversion has to come before and the refresh after.
void TFileHeader::XStartEditExit() {
  ConvertTextToInput();
  if (FixTraceIncrement->isChecked())
    FitProfileEndToLength(FixEndCoordinate->isChecked());
  else
    ComputeSlopedTraceIncrement();
  ShowFileHeaderFields();
}

// Here the increment is what the user entered, so the coordinates are fitted to it whether
// FixTraceIncrement is ticked or not.
void TFileHeader::TraceIncrementEditExit() {
  ConvertTextToInput();
  FitProfileEndToLength(FixEndCoordinate->isChecked());
  ShowFileHeaderFields();
}

// Runs a handler that may read the number fields. After a conversion error the rest of the action
// is skipped, the message is shown and the window stays open with the typed text. Other exceptions
// pass through.
void TFileHeader::Guard(const std::function<void()>& action) {
  try {
    action();
  } catch (const EConvertError& e) {
    platform::ShowErrorOk(e.what());
  }
}

// Sets every caption, tool tip and visibility to the general case first and then applies what the
// data type changes, so nothing is left over from the type shown before. It also writes to
// `Header`: types with a fixed profile direction get it here.
void TFileHeader::ShowFileHeaderFields() {
  // Filling the unit boxes is no change of the user's: the unit changes
  // made since the window opened stay pending for SAVE (a refresh after a
  // data-type or coordinate change used to forget them).
  const bool time = timeDimensionChanged_, distance = distanceDimensionChanged_;
  const auto& h = Header;
  const std::pair<QLineEdit*, double> coordinates[] = {{XStartEdit, +h.XStart}, {XEndEdit, +h.XEnd},
                                                       {YStartEdit, +h.YStart}, {YEndEdit, +h.YEnd},
                                                       {ZStartEdit, +h.ZStart}, {ZEndEdit, +h.ZEnd}};
  for (const auto& [e, v] : coordinates)
    SetEditText(e, G(v, 10));
  ShotPositionLabel->setText("Shot(CMP)-position: ");
  ShotOffsetLabel->setText("shot lateral offset: ");
  SRDistanceEdit->setEnabled(true);
  SRDistanceLabel->setEnabled(true);
  TimeIncrementLabel->setText("time increment");
  StartTimeLabel->setText("start time");
  HeaderInput1->setText("time specification");
  TimeDim->setVisible(true);
  TimeDimBox->setVisible(true);
  XStartEdit->setToolTip("enter the start coordinate in x-direction");
  YStartEdit->setToolTip("enter the start coordinate in y-direction");
  YEndEdit->setToolTip("enter the end coordinate in y-direction");
  ShotPositionEdit->setToolTip("enter the shot position along the line");
  ShotOffsetEdit->setToolTip("enter the offset of the shot");
  // The layout of one data type. Direction and Constant are given together or not at all, so
  // testing Direction is enough.
  struct TCaptions {
    const char *XS, *XE, *YS, *YE, *ZS, *ZE; // nullptr: hidden
    const char* Direction;                   // nullptr: unchanged
    const char* Constant;
  };
  TCaptions c{"XStart:", "XEnd:", "YStart:", "YEnd:", "ZStart:", "ZEnd:", nullptr, nullptr};
  // Type 5, for example, shows three of the six edits: XStart as the offset, YStart and YEnd as
  // the receiver range. Type 0 and codes outside 1 to 7 keep all six with their plain captions.
  switch (h.DataType) {
  case 1:
    c = {"rec.start", "rec.end", "lat.offset", nullptr, nullptr, nullptr, "X", "Y"};
    break;
  case 2:
    c = {nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, "X", "Y"};
    break;
  case 3:
    c = {"XStart:", nullptr, "YStart:", nullptr, "ZStart:", nullptr, nullptr, nullptr};
    break;
  case 4:
    c = {"XStart:", "XEnd:", nullptr, nullptr, "ZStart:", "ZEnd:", nullptr, nullptr};
    break;
  case 5:
  case 6:
    c = {"offset", nullptr, "rec.start", "rec.end", nullptr, nullptr, "Y", "X"};
    break;
  case 7:
    c = {"offset", nullptr, nullptr, nullptr, "rec.start", "rec.end", "Z", "X"};
    break;
  default:
    break;
  }
  const std::pair<QLabel*, const char*> labels[] = {{XStart, c.XS}, {XEnd, c.XE},   {YStart, c.YS},
                                                    {YEnd, c.YE},   {ZStart, c.ZS}, {ZEnd, c.ZE}};
  QLineEdit* const edits[] = {XStartEdit, XEndEdit, YStartEdit, YEndEdit, ZStartEdit, ZEndEdit};
  // `labels` and `edits` must list the coordinates in the same order. A hidden edit still keeps
  // its text, which ConvertTextToInput goes on reading, so the hidden ones have to be filled too.
  for (int i = 0; i < 6; ++i) {
    const auto& [label, caption] = labels[i];
    label->setVisible(caption != nullptr);
    edits[i]->setVisible(caption != nullptr);
    if (caption) label->setText(caption);
  }
  // `h` refers to the same record, so the direction boxes filled further down show these values.
  // Setting only the boxes would leave `Header` with the old direction until the next conversion.
  if (c.Direction) {
    Header.ProfileDirection = c.Direction;
    Header.ProfileConstantDirection = c.Constant;
  }
  const bool directions = c.Direction == nullptr;
  ProfDirBox->setVisible(directions);
  ProfConstBox->setVisible(directions);
  ProfDirBox->setItemText(2, directions ? "Z" : "");
  // For type 4 the second axis is a y coordinate, not time. Its unit box is hidden because the
  // distance unit applies to it.
  if (h.DataType == 4) {
    TimeIncrementLabel->setText("y-increment");
    StartTimeLabel->setText("y-start");
    HeaderInput1->setText("y-specification");
    TimeDim->setVisible(false);
    TimeDimBox->setVisible(false);
  }
  // For types 5 to 7 the two shot fields swap meaning: ShotPosition holds the shot's offset and
  // ShotLateralOffset its position.
  if (h.DataType >= 5 && h.DataType <= 7) {
    ShotPositionLabel->setText("shot offset: ");
    ShotOffsetLabel->setText("shot position: ");
  }
  if (h.DataType == 5 || h.DataType == 6) {
    SRDistanceEdit->setEnabled(false);
    SRDistanceLabel->setEnabled(false);
    XStartEdit->setToolTip("enter the offset of the receivers");
    YStartEdit->setToolTip("enter the coordinate within the borehole of the first receiver");
    YEndEdit->setToolTip("enter the coordinate of the last receiver");
    ShotPositionEdit->setToolTip("enter the offset of the shot");
    ShotOffsetEdit->setToolTip("enter the position of the shot within the borehole");
  }
  SetEditText(NumberEdit, std::to_string(h.LineNumber));
  SetEditText(TraceIncrementEdit, G(h.TraceIncrement, 7));
  SetEditText(TraceNumberEdit, std::to_string(h.TraceCount));
  SetEditText(LineIncrementEdit, G(h.LineIncrement, 7));
  SetEditText(TimeIncrementEdit, G(h.TimeIncrement, 7));
  SetEditText(SampleNumberEdit, std::to_string(h.SamplesPerTrace));
  SetEditText(StartTimeEdit, G(h.StartTime, 10));
  SetEditText(SRDistanceEdit, G(h.SRDistance, 7));
  SetEditText(ShotPositionEdit, G(h.ShotPosition, 7));
  SetEditText(ShotOffsetEdit, G(h.ShotLateralOffset, 7));
  SetEditText(NominalFrequencyEdit, G(h.NominalFrequency, 7));
  SetEditText(ColorBarSign, h.ValueDimension);
  SetBoxText(ProfDirBox, h.ProfileDirection);
  SetBoxText(ProfConstBox, h.ProfileConstantDirection);
  SetBoxText(DistDimBox, h.DistanceDimension);
  SetBoxText(TimeDimBox, h.TimeDimension);
  // A code outside 0 to 7 selects entry 0, and the next conversion takes the type from that entry.
  DataTypeBox->setCurrentIndex(h.DataType >= 0 && h.DataType <= 7 ? h.DataType : 0);
  // The two header comments become the first two lines of the memo, the same two lines that
  // ConvertTextToInput reads back.
  CommentMemo->setPlainText(AnsiToQString(h.HeaderComment1 + "\n" + h.HeaderComment2));
  // An unlisted format gives index -1, which clears the box and leaves the label below without a
  // format name.
  OutputFormatBox->setCurrentIndex(OutputFormatBox->findText(DataFormatName(h.DataFormatCode)));
  ActDataFormat->setText("actual dataformat: " + OutputFormatBox->currentText());
  ActFileNameLabel->setText(platform::MessageTextToQString(h.FourthParameterFileName));
  ScansPerSecondLabel->setText(AnsiToQString("scans/s: " + platform::FormatFixed(h.ScansPerSecond, 5, 0)));
  MultiChannelNumberLabel->setText(AnsiToQString("channel number: " + platform::FormatFixed(h.ChannelNumber, 2, 0)));
  AcquisitionDate->setText(AnsiToQString("acquisition date: " + h.AcquisitionDate));
  // The last sample lies SamplesPerTrace - 1 steps after the start: 512 samples of 0.5 from -10
  // end at 511 * 0.5 - 10 = 245.5. The cast keeps the product in double precision.
  TimeRangeLabel->setText(
      AnsiToQString("time range from " + G(h.StartTime, 7) + " to " +
                    G((h.SamplesPerTrace - 1) * static_cast<double>(h.TimeIncrement) + h.StartTime, 7)));
  if (!h.UtmZone.empty()) SetBoxText(UtmZone, h.UtmZone);
  UpdateFileHeaderFromTraceheader->setEnabled(h.DataType == 1 || h.DataType == 5 || h.DataType == 6);
  FixEndCoordinate->setEnabled(FixTraceIncrement->isChecked());
  timeDimensionChanged_ = time, distanceDimensionChanged_ = distance;
}

// Takes over all fields, hidden ones included. When a field fails, those read before it are
// already in `Header` and the later ones keep their old values. After success the text in the
// window and the record agree, except where the type forces a value.
void TFileHeader::ConvertTextToInput() {
  auto& h = Header;
  // The type from before this conversion. The fields were laid out for it, so the rules below must
  // follow it and not a type just chosen in the box, which is taken over only at the end.
  const std::int32_t type = h.DataType;
  h.XStart = Number(XStartEdit);
  h.XEnd = Number(XEndEdit);
  // These types show a single x value, the offset, and hide the XEnd edit. Copying the start keeps
  // an old XEnd from surviving; the lateral offset of type 1 is treated the same way in y.
  if (type == 5 || type == 6 || type == 7) h.XEnd = h.XStart;
  h.YStart = Number(YStartEdit);
  h.YEnd = Number(YEndEdit);
  if (type == 1) h.YEnd = h.YStart;
  h.ZStart = Number(ZStartEdit);
  h.ZEnd = Number(ZEndEdit);
  if (type == 6) h.ZEnd = 0;
  // Whole numbers also go through Number and are then rounded, so a text such as "12.0" is
  // accepted here.
  h.LineNumber = platform::Round32(Number(NumberEdit));
  h.LineIncrement = static_cast<float>(Number(LineIncrementEdit));
  h.TraceIncrement = static_cast<float>(Number(TraceIncrementEdit));
  h.TraceCount = platform::Round32(Number(TraceNumberEdit));
  h.TimeIncrement = static_cast<float>(Number(TimeIncrementEdit));
  h.SamplesPerTrace = platform::Round32(Number(SampleNumberEdit));
  h.StartTime = Number(StartTimeEdit);
  h.SRDistance = static_cast<float>(Number(SRDistanceEdit));
  h.ShotPosition = static_cast<float>(Number(ShotPositionEdit));
  h.ShotLateralOffset = static_cast<float>(Number(ShotOffsetEdit));
  h.NominalFrequency = static_cast<float>(Number(NominalFrequencyEdit));
  h.ProfileDirection = Text20(ProfDirBox);
  h.ProfileConstantDirection = Text20(ProfConstBox);
  h.DistanceDimension = Text20(DistDimBox);
  // Needs the distance unit set just before. With "METER" there, choosing "distance-dim." stores
  // "METER" as the time unit, and the next refresh shows that text in the edit line of the box.
  h.TimeDimension = TimeDimBox->currentText() == "distance-dim." ? h.DistanceDimension : Text20(TimeDimBox);
  h.ValueDimension = EditText(ColorBarSign).substr(0, 20);
  // Lines after the second are not stored, and a missing second line is passed on as empty text.
  const QStringList lines = CommentMemo->toPlainText().split('\n');
  SetHeaderComment(lines.size() > 0 ? QStringToAnsi(lines[0]) : std::string(),
                   lines.size() > 1 ? QStringToAnsi(lines[1]) : std::string());
  h.DataType = DataTypeOfName(QStringToAnsi(DataTypeBox->currentText()));
  // Must follow both the new type and the time unit read above: a change to type 4 replaces that
  // unit at once.
  if (h.DataType == 4) h.TimeDimension = h.DistanceDimension;
}

// Each step can end the save with the window still open: a refused question, a field without a
// number, a failed check or a failed write. The window closes and FileHeaderSaved is set only
// after the record has been written.
void TFileHeader::SaveFileHeaderClick() {
  if (platform::MessageDlg("you want to save the new fileheader - values",
                           platform::TMsgDlgType::Confirmation, platform::mbOKCancel) != platform::mrOk) {
    // Earlier handlers may already have put edits into `Header`, so a refusal reads the stored
    // record back. The window stays open and its fields keep the typed text.
    ReadFileHeaderRecord(1, 1, 0);
    return;
  }
  ConvertTextToInput();
  if (!CheckFileHeaderValues()) return;
  // Axis names are reset only when their unit was changed in this window, so names set elsewhere
  // survive an ordinary save.
  if (distanceDimensionChanged_) SetDefaultXAxisName();
  if (timeDimensionChanged_) SetDefaultYAxisName();
  Header.OutputParameterFileName = Header.FourthParameterFileName;
  Header.ParameterFileName = Header.OutputParameterFileName;
  // At most one of these two calls runs, as type 2 is outside the first condition. Both come
  // before the write so that the coordinates they set are stored too.
  if (Header.DataType == 1 || Header.DataType >= 5) SetShotProfileCoordinates(false);
  if (Header.DataType == 2) ResetSeveralShotsCoordinates(false);
  if (!WriteFileHeaderRecord(false)) return;
  UpdateProfileRangeFromCoordinates(true);
  FileHeaderSaved = true;
  if (Windows.TraceHeaderForm && Windows.TraceHeaderForm->isVisible()) Windows.TraceHeaderForm->close();
  accept();
}

// The record must be read back because handlers change `Header` while the window is open; without
// it the cancelled edits would stay in memory.
void TFileHeader::CancelClick() {
  ReadFileHeaderRecord(1, 1, 0);
  if (Windows.TraceHeaderForm && Windows.TraceHeaderForm->isVisible()) Windows.TraceHeaderForm->close();
  reject();
}

// Escape would otherwise reach the dialog's default handling, which rejects at once without
// reading the header back. Other keys go to the base class.
void TFileHeader::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_Escape) {
    CancelClick();
    return;
  }
  TShellForm::keyPressEvent(event);
}

// Unlike the header fields, text without a number is no error here: the position becomes 0 and the
// number 1. The fields are refreshed only when the relocation reports success.
void TFileHeader::MarkerRelocateClick() {
  const std::string p = EditText(MarkerRelocateEdit), n = EditText(MarkerRelocateNumber);
  const double position = IsNoNumberText(p) ? 0 : static_cast<double>(TextToExtended(p));
  std::int32_t number = 1;
  if (!IsNoNumberText(n)) TextToInteger(n, number);
  if (RelocateByMarker(Header.DataFileNames[1], position, number, CommentMarker->isChecked()))
    ShowFileHeaderFields();
}

void TFileHeader::SaveDataWithNewFormatClick() {
  if (platform::MessageDlg("you want to save the data using a new dataformat",
                           platform::TMsgDlgType::Confirmation, platform::mbOKCancel) != platform::mrOk)
    return;
  ChangeDataFileFormat(Header.DataFileNames[1],
                       DataFormatCodeOfName(QStringToAnsi(OutputFormatBox->currentText())));
  // The name comes from `Header` after the call, not from the box, so the label shows the format
  // the record now has. The other fields are not refreshed and keep what was typed.
  ActDataFormat->setText(
      AnsiToQString(std::string("actual dataformat: ") + DataFormatName(Header.DataFormatCode)));
}

void TFileHeader::BatchSaveDataWithNewFormatClick() {
  // The list is emptied first, so after a cancelled choice it does not still hold the files of an
  // earlier batch.
  ChosenFiles.clear();
  const std::string folder = Settings.ProjectDirectory + "/rohdata/";
  const int result = platform::Dialogs::RunModal("OpenDialog1", [this, folder] {
    QFileDialog dialog(this, "open", platform::PathToQString(folder));
    dialog.setNameFilters(platform::FileDialogNameFilters("procdata(*.??t)|*.??t"));
    dialog.setFileMode(QFileDialog::ExistingFiles);
    // Both returns are cast to int because a lambda without a declared return type must return the
    // same type everywhere.
    if (dialog.exec() != QDialog::Accepted) return static_cast<int>(platform::mrCancel);
    for (const QString& f : dialog.selectedFiles())
      ChosenFiles.push_back(platform::QStringToPath(f));
    return static_cast<int>(platform::mrOk);
  });
  if (result != platform::mrOk) return;
  const std::int32_t target = DataFormatCodeOfName(QStringToAnsi(OutputFormatBox->currentText()));
  // Each file from its own format; a file that fails keeps its pair and the
  // batch goes on.
  for (const std::string& file : ChosenFiles) {
    // Loads the parameters of this file into `Header`, in place of those of the file being edited.
    // The conversion needs them to know the format it starts from.
    ReadParameterFileOfDataFile(file);
    ChangeDataFileFormat(file, target);
  }
  // After the loop `Header` belongs to the last file of the batch. The parameter names are pointed
  // back at the edited file and its record is read again, so the refresh shows stored values and
  // drops edits that were not saved.
  Header.ParameterFileName = Header.FourthParameterFileName = ParameterFileNameOf(Header.DataFileNames[1]);
  ReadFileHeaderRecord(1, 1, 0);
  ShowFileHeaderFields();
}

// Returns true only when SAVE went through. The flag is copied inside the callback, and `editor`
// must not be used once RunOwnedModal has returned.
bool RunFileHeaderEditor(QWidget* owner) {
  auto* editor = new TFileHeader(owner);
  bool saved = false;
  platform::RunOwnedModal("FileHeader", editor, [editor, &saved] { saved = editor->FileHeaderSaved; });
  return saved;
}
