/*
 * Builds the export dialog, turns its controls into a column choice and drives the export
 * functions that read trace headers and write text. Ticks and column places live in choice_, which
 * each field click brings up to date and ShowChoice mirrors back to the controls; separator, DST
 * switch and trace step are read from the controls when an action needs them. An export takes one
 * snapshot through Choice, gathers lines per data file and writes them under the name in FileName.
 * Start and both batch buttons run inside Guard, so a failed number conversion becomes a message
 * and leaves the window open.
 */
#include "windows/geometry/TraceHeaderAsciiSaveForm.h"

#include "base/NumberText.h"
#include "datafile/FileHeader.h"
#include "model/Settings.h"
#include "platform/Dialogs.h"
#include "platform/FloatText.h"
#include "platform/widgets/FormHelpers.h"
#include "windows/shell/ControlBinding.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QFileDialog>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QToolButton>

#include <algorithm>

using platform::AnsiToQString;
using platform::EditText;
using platform::QStringToAnsi;

namespace {

// One row of the field list: object name of the check box, its visible caption, and object name of
// the label that shows the column place.
struct TFieldCaption {
  const char* Box;
  const char* Caption;
  const char* Place;
};

// The row number is the field index used for Fields, Places and the Checked and Places arrays of
// the choice, so the row order must match the export's field order. Too many rows fail to compile,
// but too few compile and leave null names at the end.
constexpr TFieldCaption kFields[kAsciiFieldCount] = {{"TraceNumber", "trace number", "PlaceTraceNumber"},
                                                     {"Distance", "Distance", "PlaceDistance"},
                                                     {"ShotX", "shot x-pos", "PlaceShotX"},
                                                     {"ShotY", "shot y-pos", "PlaceShotY"},
                                                     {"ShotZ", "shot z-pos", "PlaceShotZ"},
                                                     {"RecX", "rec. x-pos", "PlaceRecX"},
                                                     {"RecY", "rec. y-pos", "PlaceRecY"},
                                                     {"RecZ", "rec. z-pos", "PlaceRecZ"},
                                                     {"CMPX", "CMP x-pos", "PlaceCMPX"},
                                                     {"CMPY", "CMP y-pos", "PlaceCMPY"},
                                                     {"EnsembleNr", "Ensemble-nr", "PlaceEnsembleNr"},
                                                     {"FieldRecord", "field record nr", "PlaceFieldRecord"},
                                                     {"marker", "marker", "PlaceMarker"},
                                                     {"TimeCollect", "TimeCollect", "PlaceTimeCollect"},
                                                     {"ProfileName", "profile name", "PlaceProfileName"}};

// Orders names without regard to case, so "b.01t" comes before "C.01t"; plain byte order would put
// the capital first (67 against 98).
bool LessIgnoringCase(const std::string& a, const std::string& b) {
  return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
    // toupper is undefined for negative values, which accented ANSI characters have where char is
    // signed, hence the cast.
    return std::toupper(static_cast<unsigned char>(x)) < std::toupper(static_cast<unsigned char>(y));
  });
}

std::string Upper(std::string s) {
  for (char& ch : s)
    ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
  return s;
}

} // namespace

// Creates the controls first and connects them last. Every widget gets a parent in the form, so Qt
// frees them with it.
TTraceHeaderAsciiSaveForm::TTraceHeaderAsciiSaveForm(QWidget* parent)
    : TShellForm("TraceHeaderAsciiSaveForm", "TraceHeaderAsciiSaveForm", parent) {
  setWindowFlag(Qt::Tool);
  auto* grid = new QGridLayout(this);
  grid->addWidget(new QLabel("filename", this), 0, 0);
  FileName = MakeNamed<QLineEdit>(this, "FileName");
  FileName->setText("FileName");
  grid->addWidget(FileName, 0, 1, 1, 2);
  grid->addWidget(new QLabel("n. trace:", this), 1, 0);
  NThTraceEdit = MakeNamed<QSpinBox>(this, "NThTraceEdit");
  // The minimum of 1 also lifts the spin box's initial 0, so the trace step can never be zero.
  NThTraceEdit->setRange(1, 999);
  grid->addWidget(NThTraceEdit, 1, 1);
  SeparatorGroupBox = MakeNamed<QGroupBox>(this, "SeparatorGroupBox");
  SeparatorGroupBox->setTitle("Separator");
  Separator = new QButtonGroup(this);
  Separator->setObjectName("Separator");
  auto* sep = new QGridLayout(SeparatorGroupBox);
  const char* separators[] = {"Tab", "Blank", "Comma"};
  for (int i = 0; i < 3; ++i) {
    auto* b = new QRadioButton(separators[i], SeparatorGroupBox);
    b->setObjectName(QString("Separator") + separators[i]);
    // The button id equals the separator number kept in the choice: 0 tab, 1 blank, 2 comma.
    Separator->addButton(b, i);
    sep->addWidget(b, i / 2, i % 2);
  }
  // One button has to be checked from the start, otherwise checkedId would give -1 as the
  // separator.
  Separator->button(0)->setChecked(true);
  grid->addWidget(SeparatorGroupBox, 2, 0, 1, 3);
  DSTFileFormat = MakeNamed<QCheckBox>(this, "DSTFileFormat");
  DSTFileFormat->setText("dst fileformat");
  DSTFileFormat->setToolTip("if activated the dst fileformat is used for saving the traceheader parameters");
  grid->addWidget(DSTFileFormat, 3, 0, 1, 3);

  HeaderParameters = MakeNamed<QGroupBox>(this, "HeaderParameters");
  HeaderParameters->setTitle("HeaderParameters");
  auto* fields = new QGridLayout(HeaderParameters);
  for (int f = 0; f < kAsciiFieldCount; ++f) {
    Fields[f] = MakeNamed<QCheckBox>(HeaderParameters, kFields[f].Box);
    Fields[f]->setText(kFields[f].Caption);
    Places[f] = MakeNamed<QLabel>(HeaderParameters, kFields[f].Place);
    Places[f]->setText("0");
    Places[f]->hide();
    fields->addWidget(Fields[f], f, 0);
    fields->addWidget(new QLabel("place", HeaderParameters), f, 1);
    fields->addWidget(Places[f], f, 2);
    // Bound to clicked, not toggled: setChecked in ShowChoice emits no clicked signal, so
    // refreshing the boxes does not re-enter TraceNumberClick.
    connect(Fields[f], &QCheckBox::clicked, this, [this] { TraceNumberClick(); });
  }
  grid->addWidget(HeaderParameters, 4, 0, 1, 3);

  const auto button = [this](const char* name, const char* caption) {
    auto* b = MakeNamed<QPushButton>(this, name);
    b->setText(caption);
    return b;
  };
  auto* control = MakeNamed<QWidget>(this, "ControlPanel");
  auto* buttons = new QGridLayout(control);
  start = button("start", "start");
  cancel = button("cancel", "cancel");
  BatchStartIntoOneFile = button("BatchStartIntoOneFile", "batch start into one file");
  BatchStart = button("BatchStart", "batch start");
  ResetButton = button("ResetButton", "reset");
  SaveAsciiFreeParameters = MakeNamed<QToolButton>(this, "SaveAsciiFreeParameters");
  SaveAsciiFreeParameters->setText("save");
  SaveAsciiFreeParameters->setAutoRaise(true);
  SaveAsciiFreeParameters->setToolTip("save actual free_Ascii settings");
  GetAsciiFreeParameters = MakeNamed<QToolButton>(this, "GetAsciiFreeParameters");
  GetAsciiFreeParameters->setText("get");
  GetAsciiFreeParameters->setAutoRaise(true);
  GetAsciiFreeParameters->setToolTip("get actual free_Ascii settings");
  buttons->addWidget(start, 0, 0);
  buttons->addWidget(cancel, 0, 1);
  buttons->addWidget(BatchStartIntoOneFile, 1, 0);
  buttons->addWidget(BatchStart, 1, 1);
  buttons->addWidget(ResetButton, 2, 0);
  buttons->addWidget(SaveAsciiFreeParameters, 2, 1);
  buttons->addWidget(GetAsciiFreeParameters, 2, 2);
  grid->addWidget(control, 5, 0, 1, 3);

  connect(start, &QPushButton::clicked, this, [this] { Guard([this] { startClick(); }); });
  connect(cancel, &QPushButton::clicked, this, [this] { close(); });
  connect(BatchStartIntoOneFile, &QPushButton::clicked, this,
          [this] { Guard([this] { BatchStartClick(true); }); });
  connect(BatchStart, &QPushButton::clicked, this, [this] { Guard([this] { BatchStartClick(false); }); });
  connect(ResetButton, &QPushButton::clicked, this, [this] { ResetButtonClick(); });
  connect(DSTFileFormat, &QCheckBox::clicked, this, [this] { DSTFileFormatClick(); });
  connect(SaveAsciiFreeParameters, &QToolButton::clicked, this, [this] { SaveAsciiFreeParametersClick(); });
  connect(GetAsciiFreeParameters, &QToolButton::clicked, this, [this] { GetAsciiFreeParametersClick(); });
  // Keeps choice_ in step with the radio buttons. Without it the next field click would call
  // ShowChoice with the old separator and switch the buttons back.
  connect(Separator, &QButtonGroup::idClicked, this, [this](int id) { choice_.Separator = id; });
}

// Handles only EConvertError; other exceptions pass through. The throw skips the rest of the
// action including its close(), and files a batch has already written remain.
void TTraceHeaderAsciiSaveForm::Guard(const std::function<void()>& action) {
  try {
    action();
  } catch (const EConvertError& e) {
    platform::ShowErrorOk(e.what());
  }
}

// Copies choice_ and overlays the settings read straight from their controls. Ticks and places
// come from choice_ alone, so they are current only if TraceNumberClick ran after the last tick.
TTraceHeaderAsciiChoice TTraceHeaderAsciiSaveForm::Choice() const {
  TTraceHeaderAsciiChoice c = choice_;
  c.Separator = Separator->checkedId();
  c.Dst = DSTFileFormat->isChecked();
  c.NthTrace = NThTraceEdit->value();
  return c;
}

void TTraceHeaderAsciiSaveForm::ShowChoice(const TTraceHeaderAsciiChoice& c) {
  for (int f = 0; f < kAsciiFieldCount; ++f) {
    Fields[f]->setChecked(c.Checked[f]);
    Places[f]->setText(AnsiToQString(platform::FormatGeneral(c.Places[f], 15)));
    // A place is shown only beside a ticked field; an unticked one keeps its label text but hides
    // it.
    Places[f]->setVisible(c.Checked[f]);
  }
  // button() returns null for an unknown id, so a separator outside 0 to 2 leaves the present
  // selection alone.
  if (c.Separator >= 0 && c.Separator <= 2) Separator->button(c.Separator)->setChecked(true);
}

void TTraceHeaderAsciiSaveForm::FormShow() { TraceNumberClick(); }

// Ticks go from the boxes into choice_ first, then the places are worked out from them, then both
// are shown. Showing earlier would display the places of the previous selection.
void TTraceHeaderAsciiSaveForm::TraceNumberClick() {
  for (int f = 0; f < kAsciiFieldCount; ++f)
    choice_.Checked[f] = Fields[f]->isChecked();
  UpdateColumnPlaces(choice_);
  ShowChoice(choice_);
}

void TTraceHeaderAsciiSaveForm::ResetButtonClick() {
  ResetColumnChoice(choice_);
  // The boxes must follow at once, because the next field click reads them back into choice_ and
  // would undo the reset.
  ShowChoice(choice_);
}

// Hides the column and separator groups while DST is on. Their settings stay as they are and
// reappear when it is switched off.
void TTraceHeaderAsciiSaveForm::DSTFileFormatClick() {
  HeaderParameters->setVisible(!DSTFileFormat->isChecked());
  SeparatorGroupBox->setVisible(!DSTFileFormat->isChecked());
}

void TTraceHeaderAsciiSaveForm::SaveAsciiFreeParametersClick() { SaveAsciiFormatFile(Choice()); }

void TTraceHeaderAsciiSaveForm::GetAsciiFreeParametersClick() {
  LoadAsciiFormatFile(choice_);
  // Carries the loaded ticks and separator into the controls, from which Choice and the next field
  // click take them.
  ShowChoice(choice_);
}

void TTraceHeaderAsciiSaveForm::startClick() {
  std::vector<std::string> lines;
  // Nothing is written when no lines could be obtained, but the window closes either way.
  if (AppendTraceHeaderLines(Choice(), Header.DataFileNames[1], lines))
    WriteAsciiOutput(EditText(FileName), lines);
  close();
}

void TTraceHeaderAsciiSaveForm::BatchStartClick(bool intoOneFile) {
  // The dialog code appends, so names from an earlier batch would otherwise be exported again.
  ChosenFiles.clear();
  const std::string folder = Settings.ProjectDirectory;
  const int result = platform::Dialogs::RunModal("OpenFileDialog1", [this, folder] {
    QFileDialog dialog(this, "open", platform::PathToQString(folder));
    dialog.setNameFilters(platform::FileDialogNameFilters("all data|*.??t"));
    dialog.setFileMode(QFileDialog::ExistingFiles);
    // Both returns are cast to int because a lambda with a deduced return type needs the same type
    // in each.
    if (dialog.exec() != QDialog::Accepted) return static_cast<int>(platform::mrCancel);
    for (const QString& f : dialog.selectedFiles())
      ChosenFiles.push_back(platform::QStringToPath(f));
    return static_cast<int>(platform::mrOk);
  });
  if (result != platform::mrOk || ChosenFiles.empty()) {
    close();
    return;
  }
  // Works on a copy, so cutting and sorting leave ChosenFiles as selected.
  std::vector<std::string> files = ChosenFiles;
  if (files.size() > static_cast<std::size_t>(kMaxBatchDataFiles)) {
    platform::ShowError("max.number of datafiles of " + std::to_string(kMaxBatchDataFiles) + " reached");
    // The cut comes before the sort, so the files kept are the first in selection order, not the
    // first by name.
    files.resize(kMaxBatchDataFiles);
  }
  std::sort(files.begin(), files.end(), LessIgnoringCase);
  const std::string& first = ChosenFiles.front();
  const std::size_t slash = first.find_last_of('/');
  // Keeps the slash: "/data/p1/a.01t" has its last one at 8, and the first 9 characters give
  // "/data/p1/". A bare name gives an empty directory.
  MultiFileDirectory = slash == std::string::npos ? std::string() : first.substr(0, slash + 1);
  // Taken once before the loop, so every file of the batch is exported with the same settings.
  const TTraceHeaderAsciiChoice c = Choice();
  std::vector<std::string> all;
  bool anyRead = false;
  for (const std::string& path : files) {
    const std::size_t at = path.find_last_of('/');
    // The upper-case name only serves to form the output name; the path used for reading keeps its
    // case, which matters on case-sensitive file systems.
    const std::string listName = Upper(at == std::string::npos ? path : path.substr(at + 1));
    const std::string dataFile = MultiFileDirectory + (at == std::string::npos ? path : path.substr(at + 1));
    std::vector<std::string> lines;
    // A file that yields no lines is skipped and the batch goes on with the next.
    if (!AppendTraceHeaderLines(c, dataFile, lines)) continue;
    anyRead = true;
    if (intoOneFile) {
      all.insert(all.end(), lines.begin(), lines.end());
    } else {
      // Replaces the name in the edit field for each file, so the last output name is left there.
      // The one-file batch keeps the name the user entered.
      FileName->setText(AnsiToQString(BatchOutputName(listName, c.Dst)));
      WriteAsciiOutput(EditText(FileName), lines);
    }
  }
  // Written once after the loop, in sorted file order, and not at all if every file was skipped. A
  // conversion error on the way therefore leaves no partial joint file.
  if (intoOneFile && anyRead) WriteAsciiOutput(EditText(FileName), all);
  close();
}
