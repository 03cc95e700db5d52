/*
 * Runs the dialog that makes time slices out of a list of 2D-files. The edits and the global
 * TimeSliceParameters mirror each other: ReadTimeSliceDialog stores the edits,
 * ShowTimeSliceParameters writes them anew, so edits must be read before they are shown again or
 * typed text is lost. The listed lines and their folder go with the parameters to
 * RunTimeSliceGeneration, which calls back to draw the tracks and the finished slices. A batch
 * loads one parameter file after another and starts the same run without reading the edits. The
 * set is read when the dialog opens and written when it closes.
 */
#include "windows/volume3d/TimeSlicesForm.h"

#include "base/NumberText.h"
#include "datafile/FileHeader.h"
#include "datafile/ProjectTree.h"
#include "datafile/TraceRecord.h"
#include "graphics/Canvas.h"
#include "graphics/OffscreenBitmaps.h"
#include "graphics/PlotChecks.h"
#include "model/HeaderGlobals.h"
#include "model/PlotSettings.h"
#include "model/ProcessingStatus.h"
#include "model/Settings.h"
#include "model/StartupGlobals.h"
#include "model/TimeSliceParameters.h"
#include "platform/Desktop.h"
#include "platform/Dialogs.h"
#include "platform/FloatText.h"
#include "platform/Paths.h"
#include "platform/QtValues.h"
#include "platform/TextFile.h"
#include "platform/widgets/ControlMaking.h"
#include "platform/widgets/FormHelpers.h"
#include "platform/widgets/WindowRunGuard.h"
#include "volume3d/Generate3DFromLines.h"
#include "volume3d/TimeSliceFile.h"
#include "volume3d/TimeSliceGeneration.h"
#include "windows/graphics/PlotOptionsForm.h"

#include <QApplication>
#include <QComboBox>
#include <QFileDialog>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

using platform::AnsiToQString;
using platform::QStringToAnsi;

namespace {

// Serves as the size of the track plan, of the slice picture and of the run's plan. DrawTracks
// doesn't scale, so the plan and the picture must stay equal.
constexpr int kPictureSize = 360;
// From this value on, a start or end coordinate brings up the message below; the run itself goes
// on.
constexpr double kRescaledCoordinate = 10000000;
constexpr const char* kRescaledMessage =
    "3D-coordinates > 10000000 - the coordinates might have been rescaled - please check";

std::string S(const QString& s) { return QStringToAnsi(s); }
std::string Text(const QLineEdit* e) { return QStringToAnsi(e->text()); }
void SetText(QLineEdit* e, const std::string& s) { e->setText(AnsiToQString(s)); }
std::string G(double x, int digits) { return platform::FormatGeneral(x, digits); }

QComboBox* Combo(QWidget* parent, const char* name, const std::vector<const char*>& items) {
  auto* c = Named(new QComboBox(parent), name);
  for (const char* i : items) c->addItem(i);
  return c;
}

QPushButton* Button(QWidget* parent, const char* name, const char* caption) {
  return Named(new QPushButton(caption, parent), name);
}

// Puts the caption in the given column and the edit in the next one. Pairs at columns 0 and 2
// therefore fill a grid of four columns.
QLineEdit* Edit(QWidget* parent, QGridLayout* grid, int row, int column, const char* name, const char* caption) {
  grid->addWidget(new QLabel(caption, parent), row, column);
  auto* e = Named(new QLineEdit(parent), name);
  grid->addWidget(e, row, column + 1);
  return e;
}

// In these modes the user gives the file name. "manual input" is not among the box's items, but
// the box is editable and the stored specification can hold it.
bool IsManualMode(const std::string& mode) {
  return mode == "manual input" || mode == "manual/automatic1" || mode == "manual/automatic2";
}

// A list-file line without blanks, tabs and NUL characters.
std::string Squeezed(const std::string& line) {
  std::string s;
  for (char c : line)
    if (c != ' ' && c != '\t' && c != '\0' && c != '\r') s += c;
  return s;
}

} // namespace

// Builds the controls first and connects their signals last. Filling a combo box already selects
// its first item; with the handlers connected, that would overwrite the choices in
// TimeSliceParameters.
TGenerateTimeslices::TGenerateTimeslices(QWidget* parent)
    : TShellForm("GenerateTimeslices", "GenerateTimeslices", parent) {
  auto* top = new QHBoxLayout(this);
  auto* left = new QVBoxLayout;
  top->addLayout(left);

  ControlPanel = Named(new QWidget(this), "ControlPanel");
  auto* panel = new QGridLayout(ControlPanel);
  FileNumberLabel = new QLabel("file number:", ControlPanel);
  FileNumberEdit = Named(new QLineEdit(ControlPanel), "FileNumberEdit");
  FileNumberEdit->setToolTip("enter the number for the automatic naming");
  Label2 = new QLabel("filename specif.:", ControlPanel);
  FileNameSpecBox = Combo(ControlPanel, "FileNameSpecBox", {"automatic name", "manual/automatic1", "manual/automatic2", ""});
  FileNameSpecBox->setEditable(true);
  FileNameLabel = new QLabel("filename:", ControlPanel);
  FileNameEdit = Named(new QLineEdit(ControlPanel), "FileNameEdit");
  CreateTimeSlices = Button(ControlPanel, "CreateTimeSlices", "create");
  ShowLines = Button(ControlPanel, "ShowLines", "show lines");
  SaveTimeSliceParameters = Button(ControlPanel, "SaveTimeSliceParameters", "save");
  SaveTimeSliceParameters->setToolTip("saves the actual timeslice parameters on an ASCII-file with the extension tsl");
  LoadTimeSliceParameters = Button(ControlPanel, "LoadTimeSliceParameters", "load");
  BatchCreateTimeSlices = Button(ControlPanel, "BatchCreateTimeSlices", "batch create");
  CloseButton = Button(ControlPanel, "CloseButton", "close");
  Options1SpeedButton = Tool(ControlPanel, nullptr, "Options1SpeedButton", "options");
  Options1SpeedButton->setToolTip("enter plot options");
  HelpButton = Tool(ControlPanel, nullptr, "HelpButton", "?");
  panel->addWidget(FileNumberLabel, 0, 0);
  panel->addWidget(FileNumberEdit, 0, 1);
  panel->addWidget(Label2, 0, 2);
  panel->addWidget(FileNameSpecBox, 0, 3);
  panel->addWidget(FileNameLabel, 0, 4);
  panel->addWidget(FileNameEdit, 0, 5);
  // The counter runs on past the loop: the six push buttons take columns 0 to 5, the two tool
  // buttons 6 and 7.
  int column = 0;
  for (QWidget* w : std::initializer_list<QWidget*>{CreateTimeSlices, ShowLines, SaveTimeSliceParameters,
                                                   LoadTimeSliceParameters, BatchCreateTimeSlices, CloseButton})
    panel->addWidget(w, 1, column++);
  panel->addWidget(Options1SpeedButton, 1, column++);
  panel->addWidget(HelpButton, 1, column);
  left->addWidget(ControlPanel);

  Coordinates = Named(new QGroupBox("timeslice coordinates", this), "Coordinates");
  auto* c = new QGridLayout(Coordinates);
  XStartEdit = Edit(Coordinates, c, 0, 0, "XStartEdit", "x-start:");
  XEndEdit = Edit(Coordinates, c, 0, 2, "XEndEdit", "x-end:");
  YStartEdit = Edit(Coordinates, c, 1, 0, "YStartEdit", "y-start:");
  YEndEdit = Edit(Coordinates, c, 1, 2, "YEndEdit", "y-end:");
  XRasterEdit = Edit(Coordinates, c, 2, 0, "XRasterEdit", "x-raster:");
  YRasterEdit = Edit(Coordinates, c, 2, 2, "YRasterEdit", "y-raster:");
  XInterpolEdit = Edit(Coordinates, c, 3, 0, "XInterpolEdit", "x-interpol.:");
  YInterpolEdit = Edit(Coordinates, c, 3, 2, "YInterpolEdit", "y-interpol.:");
  InterpolationBox = Combo(Coordinates, "InterpolationBox", {"linear weight", "square weight"});
  c->addWidget(InterpolationBox, 4, 0, 1, 4);
  left->addWidget(Coordinates);

  DataBox = Named(new QGroupBox("2D-files choice", this), "DataBox");
  auto* d = new QGridLayout(DataBox);
  Filepath = Combo(DataBox, "Filepath", {"rawdata", "procdata"});
  // "procdata" is chosen before the signal is connected, so this selection doesn't touch
  // LinesFromRawData.
  Filepath->setCurrentIndex(1);
  ListBox1 = Named(new QListWidget(DataBox), "ListBox1");
  LoadDataButton = Button(DataBox, "LoadDataButton", "load 2D-files");
  LoadFromAsciiFile = Button(DataBox, "LoadFromAsciiFile", "load from Ascii");
  CreateXYCoordinates = Button(DataBox, "CreateXYCoordinates", "min/max.xy coord.");
  CreateXYCoordinates->setToolTip("extracts the min./max. xy-coordinates from the file or traceheaders respectively");
  d->addWidget(Filepath, 0, 0);
  d->addWidget(LoadDataButton, 0, 1);
  d->addWidget(LoadFromAsciiFile, 0, 2);
  d->addWidget(CreateXYCoordinates, 0, 3);
  d->addWidget(ListBox1, 1, 0, 1, 4);
  left->addWidget(DataBox);

  TimesliceRange = Named(new QGroupBox("timeslice timerange/sorting", this), "TimesliceRange");
  auto* t = new QGridLayout(TimesliceRange);
  TimeBeginEdit = Edit(TimesliceRange, t, 0, 0, "TimeBeginEdit", "time begin:");
  TimeEndEdit = Edit(TimesliceRange, t, 0, 2, "TimeEndEdit", "time end:");
  SliceNumberEdit = Edit(TimesliceRange, t, 1, 0, "SliceNumberEdit", "nr. of slices:");
  // The position of an item is the number stored in TimeSliceParameters.Sorting. Reordering the
  // items would change the meaning of stored sets; the same holds for the summing and
  // interpolation boxes.
  SortingBox = Combo(TimesliceRange, "SortingBox",
                     {"fileheader coordinates", "receiver coordinates", "midpoint coordinates", "CMP coordinates"});
  SummingBox = Combo(TimesliceRange, "SummingBox",
                     {"sum abs. amplitude", "max. abs. amplitude", "sum amplitude", "no summing"});
  t->addWidget(SortingBox, 2, 0, 1, 2);
  t->addWidget(SummingBox, 2, 2, 1, 2);
  left->addWidget(TimesliceRange);

  auto* right = new QVBoxLayout;
  top->addLayout(right);
  // The tuples hold pointers to the members, so one loop creates both picture areas and assigns
  // them to the form's fields.
  for (auto [box, image, name, imageName] :
       {std::tuple{&ScrollBox1, &Image1, "ScrollBox1", "Image1"}, std::tuple{&ScrollBox2, &Image2, "ScrollBox2", "Image2"}}) {
    *box = Named(new QScrollArea(this), name);
    *image = Named(new QLabel(*box), imageName);
    (*box)->setWidget(*image);
    (*box)->setMinimumSize(kPictureSize + 8, kPictureSize / 2);
    right->addWidget(*box);
  }
  // The report list and its Exit button belong to no layout. They lie over the other controls,
  // PlaceReport gives them their position, and they stay hidden until there is a report.
  ListBox2 = Named(new QListWidget(this), "ListBox2");
  ExitListBox2 = Button(this, "ExitListBox2", "Exit");
  ListBox2->hide();
  ExitListBox2->hide();

  connect(CloseButton, &QPushButton::clicked, this, [this] { close(); });
  connect(HelpButton, &QToolButton::clicked, this, [this] { HelpButtonClick(); });
  connect(Options1SpeedButton, &QToolButton::clicked, this, [this] { Options1SpeedButtonClick(); });
  connect(FileNameSpecBox, &QComboBox::currentTextChanged, this, [this] { FileNameSpecBoxChange(); });
  // Both load buttons share one method, which tells them apart by the sender.
  connect(LoadDataButton, &QPushButton::clicked, this, [this] { LoadDataButtonClick(LoadDataButton); });
  connect(LoadFromAsciiFile, &QPushButton::clicked, this, [this] { LoadDataButtonClick(LoadFromAsciiFile); });
  connect(CreateXYCoordinates, &QPushButton::clicked, this, [this] { CreateXYCoordinatesClick(); });
  // The generation lets events through: a second start is refused and the
  // dialog stays until it has ended (a close meanwhile follows it).
  connect(CreateTimeSlices, &QPushButton::clicked, this,
          [this] { platform::RunOfWindow(this, [this] { CreateTimeSlicesClick(CreateTimeSlices); }); });
  connect(ShowLines, &QPushButton::clicked, this, [this] { CreateTimeSlicesClick(ShowLines); });
  connect(SaveTimeSliceParameters, &QPushButton::clicked, this, [this] { SaveTimeSliceParametersClick(); });
  connect(LoadTimeSliceParameters, &QPushButton::clicked, this, [this] { LoadTimeSliceParametersClick(); });
  connect(BatchCreateTimeSlices, &QPushButton::clicked, this,
          [this] { platform::RunOfWindow(this, [this] { BatchCreateTimeSlicesClick(); }); });
  connect(ExitListBox2, &QPushButton::clicked, this, [this] { ExitListBox2Click(); });
  // Only the flag changes here. The lines already listed keep their folder until files are loaded
  // again.
  connect(Filepath, &QComboBox::currentTextChanged, this,
          [this](const QString& text) { LinesFromRawData = text == "rawdata"; });
  // The boxes are the parameter set's choices as soon as they change.
  connect(SortingBox, &QComboBox::currentIndexChanged, this, [](int item) {
    // Qt reports -1 when no item is selected; the stored choice then stays.
    if (item >= 0) TimeSliceParameters.Sorting = item;
  });
  connect(SummingBox, &QComboBox::currentIndexChanged, this, [](int item) {
    if (item >= 0) TimeSliceParameters.Summing = item;
  });
  connect(InterpolationBox, &QComboBox::currentIndexChanged, this, [](int item) {
    if (item >= 0) TimeSliceParameters.InterpolationType = item;
  });
}

// Prepares the form itself before exec() and returns the dialog's result. In test mode the closing
// step is called here, so the parameters are stored there too.
int TGenerateTimeslices::ShowModal() {
  FormShow();
  FormActivate();
  // Set before exec(), whose show event would otherwise read the parameter file and fill the edits
  // a second time.
  shown_ = true;
  const int result = platform::Dialogs::RunModal("GenerateTimeslices", [this] { return exec(); });
  // In test mode the dialog was not run by exec(): its close still happens.
  if (platform::Dialogs::TestMode()) FormClose();
  return result;
}

// Covers a form that is shown without ShowModal: it is filled here as long as shown_ is not set.
void TGenerateTimeslices::showEvent(QShowEvent* event) {
  TShellForm::showEvent(event);
  if (!shown_) {
    FormShow();
    FormActivate();
  }
}

void TGenerateTimeslices::FormShow() {
  // Reads with the same arguments FormClose writes with, so the dialog opens with the set it was
  // last closed with. The read must come before the edits are filled.
  ReadTimeSliceParameterFile("", true);
  ShowTimeSliceParameters();
  platform::FillBackground(Coordinates, QColor(0xd7, 0xe4, 0xf2)); // clGradientInactiveCaption
  platform::FillBackground(ControlPanel, QColor(0x00, 0xff, 0xff)); // clAqua
  platform::FillBackground(DataBox, QColor(0xc0, 0xdc, 0xc0));      // clMoneyGreen
}

void TGenerateTimeslices::FormActivate() {
  ShowTimeSliceParameters();
  Image1->setVisible(true);
  Image2->setVisible(true);
  // Places the list now, while it may still be hidden, so that its position fits the form's
  // present size.
  PlaceReport();
}

void TGenerateTimeslices::PlaceReport() {
  // The report list over the form's upper half, its Exit button in its middle.
  const int w = std::max(width(), 400), h = std::max(height(), 300);
  // For a form of 800 by 640 the list starts at 50, 40 and is 700 wide and 320 high. The button
  // below is centred at 50 + 350 = 400 and 40 + 160 = 200, the middle of the list.
  ListBox2->setGeometry(w / 16, h / 16, w * 7 / 8, h / 2);
  ExitListBox2->adjustSize();
  ExitListBox2->move(w / 16 + w * 7 / 16 - ExitListBox2->width() / 2, h / 16 + h / 4 - ExitListBox2->height() / 2);
}

void TGenerateTimeslices::FormClose() {
  bool failed = false;
  // The result is not tested: even if an edit can't be read, the set is written with the values
  // taken over so far.
  ReadTimeSliceDialog(failed);
  WriteTimeSliceParameterFile("", true);
}

// Stores the edits field by field in the global parameter set. The first text that is no number
// sets failed and ends the reading.
void TGenerateTimeslices::ReadTimeSliceDialog(bool& failed) {
  failed = false;
  TTimeSliceParameters& p = TimeSliceParameters;
  try {
    TextToDouble(Text(XStartEdit), p.XStart);
    TextToDouble(Text(XEndEdit), p.XEnd);
    TextToDouble(Text(YStartEdit), p.YStart);
    TextToDouble(Text(YEndEdit), p.YEnd);
    TextToSingle(Text(XRasterEdit), p.XRaster);
    TextToSingle(Text(YRasterEdit), p.YRaster);
    TextToSingle(Text(XInterpolEdit), p.XInterpolation);
    TextToSingle(Text(YInterpolEdit), p.YInterpolation);
    TextToSingle(Text(TimeBeginEdit), p.TimeBegin);
    TextToSingle(Text(TimeEndEdit), p.TimeEnd);
    TextToInteger(Text(SliceNumberEdit), p.SliceCount);
    TextToInteger(Text(FileNumberEdit), p.FileNumber);
  } catch (const EConvertError&) {
    // Fields before the unreadable one are already stored, later ones keep their old values. With
    // a wrong y-start, x-start and x-end are new, while y-end, the box choices and the file name
    // stay as they were.
    failed = true;
    return;
  }
  // Without a selected item the index is -1, which must not get into the parameter set.
  if (SortingBox->currentIndex() >= 0) p.Sorting = SortingBox->currentIndex();
  if (SummingBox->currentIndex() >= 0) p.Summing = SummingBox->currentIndex();
  if (InterpolationBox->currentIndex() >= 0) p.InterpolationType = InterpolationBox->currentIndex();
  // At most 20 characters are kept. The longest of the offered names, "manual/automatic1", has 17
  // and fits.
  Header.FileNameSpecification = S(FileNameSpecBox->currentText()).substr(0, 20);
  // The typed name becomes the slices' file name (UTF-8 on disk).
  ProjectNameInputs.OutputNameInput = platform::QStringToPath(FileNameEdit->text());
}

void TGenerateTimeslices::ShowTimeSliceParameters() {
  const TTimeSliceParameters& p = TimeSliceParameters;
  // Coordinates are held in double precision and get ten digits, the single precision values
  // seven. 4512345.678 keeps its decimals this way; seven digits would cut it to whole units.
  SetText(XStartEdit, G(p.XStart, 10));
  SetText(XEndEdit, G(p.XEnd, 10));
  SetText(YStartEdit, G(p.YStart, 10));
  SetText(YEndEdit, G(p.YEnd, 10));
  SetText(XRasterEdit, G(p.XRaster, 7));
  SetText(YRasterEdit, G(p.YRaster, 7));
  SetText(XInterpolEdit, G(p.XInterpolation, 7));
  SetText(YInterpolEdit, G(p.YInterpolation, 7));
  SetText(TimeBeginEdit, G(p.TimeBegin, 7));
  SetText(TimeEndEdit, G(p.TimeEnd, 7));
  SetText(SliceNumberEdit, std::to_string(p.SliceCount));
  SetText(FileNumberEdit, std::to_string(p.FileNumber));
  // A number outside the list is moved to the nearest item: 7 selects item 3 of the four sorting
  // items. If that changes the selection, the connected handler stores the clamped number in the
  // parameter set.
  SortingBox->setCurrentIndex(std::clamp(p.Sorting, 0, SortingBox->count() - 1));
  SummingBox->setCurrentIndex(std::clamp(p.Summing, 0, SummingBox->count() - 1));
  InterpolationBox->setCurrentIndex(std::clamp(p.InterpolationType, 0, InterpolationBox->count() - 1));
  {
    // Without the blocker the new text would call FileNameSpecBoxChange. That reads the dialog
    // while FileNameEdit still holds the old name, would overwrite the stored name with it, and
    // then calls this method again.
    const QSignalBlocker quiet(FileNameSpecBox);
    FileNameSpecBox->setCurrentText(AnsiToQString(Header.FileNameSpecification));
  }
  FileNameEdit->setText(platform::PathToQString(ProjectNameInputs.OutputNameInput));
  // The naming rules.
  const std::string mode = Header.FileNameSpecification;
  // The number is open in every mode but "manual/automatic1", the name only in the manual modes.
  // "automatic name" thus leaves just the number open, while "manual input" and
  // "manual/automatic2" leave both.
  FileNumberEdit->setEnabled(true);
  FileNumberLabel->setEnabled(true);
  const bool manual = IsManualMode(mode);
  FileNameEdit->setEnabled(manual);
  FileNameLabel->setEnabled(manual);
  if (mode == "manual/automatic1") {
    FileNumberEdit->setEnabled(false);
    FileNumberLabel->setEnabled(false);
  }
}

// Lays the report of the last run over the form. Without a readable report file only the progress
// memo is cleared and the form stays as it is.
void TGenerateTimeslices::ShowTimeSliceReport() {
  std::vector<std::string> lines;
  const bool opened = platform::ReadTextLines(TimeSliceReportFile(), lines);
  ProcessingStatus.Memo1.Clear();
  if (!opened) return;
  PlaceReport();
  ListBox2->show();
  // Raised because list and button overlap the other controls; the button comes second so that it
  // lies on top of the list.
  ListBox2->raise();
  ExitListBox2->show();
  ExitListBox2->raise();
  // Lines are added to those already there, so the reports of a batch stand one after the other
  // until Exit empties the list.
  for (const std::string& l : lines) ListBox2->addItem(AnsiToQString(l));
}

void TGenerateTimeslices::ExitListBox2Click() {
  ListBox2->clear();
  ListBox2->hide();
  ExitListBox2->hide();
}

void TGenerateTimeslices::Options1SpeedButtonClick() {
  bool failed = false;
  // Takes over the edits first; an unreadable one doesn't keep the plot options from opening.
  ReadTimeSliceDialog(failed);
  if (Windows.PlotOptions && Windows.PlotOptions->isVisible()) {
    platform::ShowInformation("plot options menu already open - please close it");
    return;
  }
  if (Windows.PlotOptions) Windows.PlotOptions->show();
}

void TGenerateTimeslices::HelpButtonClick() {
  platform::OpenHelpPage(Settings.ProgramDirectory, StartupState.HelpFileName, 30400);
}

void TGenerateTimeslices::FileNameSpecBoxChange() {
  // The edits are stored before they are written anew, otherwise values typed since the last read
  // would be lost. Showing them again also enables the fields that the new naming mode uses.
  bool failed = false;
  ReadTimeSliceDialog(failed);
  ShowTimeSliceParameters();
}

// Runs the file choice for loading and leaves the paths in OpenDialogFiles, which each call
// empties first. Folder, filter and selection mode are also kept in members. Returns true only for
// an accepted dialog with at least one file.
bool TGenerateTimeslices::RunOpenDialog(const std::string& folder, const std::string& filter, bool multiSelect) {
  OpenDialogFiles.clear();
  DialogFolder = folder;
  DialogFilter = filter;
  DialogMultiSelect = multiSelect;
  const int result = platform::Dialogs::RunModal("OpenFileDialog1", [&] {
    QFileDialog dialog(this, "multi file choice", platform::PathToQString(folder));
    dialog.setNameFilters(platform::FileDialogNameFilters(filter));
    dialog.setFileMode(multiSelect ? QFileDialog::ExistingFiles : QFileDialog::ExistingFile);
    if (dialog.exec() != QDialog::Accepted) return static_cast<int>(platform::mrCancel);
    for (const QString& f : dialog.selectedFiles()) OpenDialogFiles.push_back(platform::QStringToPath(f));
    return static_cast<int>(platform::mrOk);
  });
  return result == platform::mrOk && !OpenDialogFiles.empty();
}

// Fills the list of lines either from a file choice or from a text file with one name per line. A
// cancelled dialog leaves list, count and folder as they were.
void TGenerateTimeslices::LoadDataButtonClick(QObject* sender) {
  const bool raw = LinesFromRawData;
  const std::string project = Settings.ProjectDirectory;
  if (sender == LoadDataButton) {
    const std::string folder = ProjectSubdirectory(project, raw ? "ROHDATA" : "PROCDATA");
    if (!RunOpenDialog(folder, raw ? "rohdata(*.dat)|*.dat" : "procdata - filter |*.??t", true)) return;
    TimeSliceLineCount = static_cast<std::int32_t>(OpenDialogFiles.size());
    // The list holds bare file names, so the folder of the first file stands for all of them.
    TimeSliceLineDirectory = platform::ExtractFileDir(OpenDialogFiles.front());
    ListBox1->clear();
    // The list sorts by text, whatever the order of selection: "L10" comes before "L2".
    // ListedLines passes this order on to the run.
    ListBox1->setSortingEnabled(true);
    for (const std::string& f : OpenDialogFiles) ListBox1->addItem(platform::PathToQString(platform::ExtractFileName(f)));
    return;
  }
  if (!RunOpenDialog(project, "", false)) return;
  std::vector<std::string> lines;
  // Read before the list is cleared, so a file that can't be opened leaves the present lines in
  // place.
  if (!platform::ReadTextLines(OpenDialogFiles.front(), lines)) {
    platform::ShowError("error during assigning file " + OpenDialogFiles.front());
    return;
  }
  // The text file gives names only; their folder follows from the raw or processed choice, not
  // from where the text file lies.
  TimeSliceLineDirectory = ProjectSubdirectory(project, raw ? "ROHDATA" : "PROCDATA");
  ListBox1->clear();
  ListBox1->setSortingEnabled(true);
  TimeSliceLineCount = 0;
  for (const std::string& line : lines) {
    const std::string name = Squeezed(line);
    if (name.empty()) continue;
    ListBox1->addItem(platform::PathToQString(name));
    // Counts only the lines that gave a name, so the count matches the rows of the list.
    ++TimeSliceLineCount;
  }
}

std::vector<std::string> TGenerateTimeslices::ListedLines() const {
  std::vector<std::string> names;
  // The names come in the order shown and without a folder; users combine them with
  // TimeSliceLineDirectory.
  for (int i = 0; i < ListBox1->count(); ++i) names.push_back(platform::QStringToPath(ListBox1->item(i)->text()));
  return names;
}

// Fills the four coordinate edits from the extent of the listed lines. The new values stand only
// in the edits and reach the parameter set with the next read of the dialog.
void TGenerateTimeslices::CreateXYCoordinatesClick() {
  bool failed = false;
  ReadTimeSliceDialog(failed);
  TLinesExtent e;
  // Without a usable extent the edits keep their text.
  if (!LinesXYExtent(ListedLines(), TimeSliceLineDirectory, e) || !e.Found) return;
  SetText(XStartEdit, G(e.XMin, 10));
  SetText(XEndEdit, G(e.XMax, 10));
  SetText(YStartEdit, G(e.YMin, 10));
  SetText(YEndEdit, G(e.YMax, 10));
}

// Called by the run to draw the lines' plan. The points are already picture pixels, matching the
// plan size that CreateTimeSlicesClick sets.
void TGenerateTimeslices::DrawTracks(const std::vector<TTimeSliceTrack>& tracks) {
  QImage picture(kPictureSize, kPictureSize, QImage::Format_RGB32);
  picture.fill(Qt::white);
  QPainter painter(&picture);
  painter.setPen(Qt::black);
  painter.drawRect(0, 0, picture.width() - 1, picture.height() - 1);
  for (const TTimeSliceTrack& track : tracks)
    for (std::size_t i = 1; i < track.size(); ++i)
      painter.drawLine(track[i - 1].X, track[i - 1].Y, track[i].X, track[i].Y);
  painter.end();
  Image1->setPixmap(QPixmap::fromImage(picture));
  Image1->adjustSize();
  ++TrackPictures;
  // The run keeps the event loop busy, so the new picture is let through to the screen here.
  QApplication::processEvents();
}

void TGenerateTimeslices::ShowSlice(const std::string& file) {
  // Checking and drawing the slice work on the header globals, which the run still needs for its
  // own output. The whole set is therefore copied and restored.
  const THeaderGlobals header = Header;
  Header.DataFileNames[1] = file;
  std::string name = file;
  // Starts as failed, so the slice is drawn only if the check clears the flag.
  bool failed = true;
  CheckPlotParameters(failed, name, 5);
  if (!failed) {
    TImage image;
    const TImageContainer container{kPictureSize, kPictureSize};
    RenderProfileBitmap(kRenderSequence, image, nullptr, container, false, false, false, name, 5, true);
    Image2->setPixmap(QPixmap::fromImage(image.Picture().Picture()));
    Image2->adjustSize();
    ++SlicePictures;
  }
  // The slice's header stays the one the run describes.
  Header = header;
}

// Starts a run for three callers: the create button, the button that only shows the lines, and the
// batch, which passes no sender. A batch takes the parameters from its file, so the edits are not
// read and the coordinate message is left out.
void TGenerateTimeslices::CreateTimeSlicesClick(QObject* sender) {
  bool failed = false;
  if (sender != nullptr) {
    ReadTimeSliceDialog(failed);
    const TTimeSliceParameters& p = TimeSliceParameters;
    if (p.XStart >= kRescaledCoordinate || p.XEnd >= kRescaledCoordinate || p.YStart >= kRescaledCoordinate ||
        p.YEnd >= kRescaledCoordinate) {
      ShowTimeSliceParameters();
      platform::ShowInformation(kRescaledMessage);
    }
    // Edits that can't be read stop the run before the status window opens.
    if (failed) return;
  }
  PlotSettings.ZoomX = PlotSettings.ZoomY = 1;
  ProcessingStatus.Show();
  // A cancel request left over from an earlier run would otherwise still be standing when this one
  // starts.
  ProcessingStatus.CancelRequested = false;
  TTimeSliceRun run;
  run.Lines = ListedLines();
  run.LineDirectory = TimeSliceLineDirectory;
  // Only the show button runs without storing. The batch's null sender differs from it too, so
  // batch runs store their slices.
  run.Store = sender != ShowLines;
  run.PlanWidth = run.PlanHeight = kPictureSize;
  // The callbacks use this form and are called from within RunTimeSliceGeneration, so the form
  // must live until that call returns.
  run.ShowTracks = [this](const std::vector<TTimeSliceTrack>& tracks) { DrawTracks(tracks); };
  run.ShowSlice = [this](const std::string& file) { ShowSlice(file); };
  std::int32_t count = static_cast<std::int32_t>(run.Lines.size());
  QApplication::setOverrideCursor(Qt::WaitCursor);
  RunTimeSliceGeneration(run, count, failed);
  QApplication::restoreOverrideCursor();
  ProcessingStatus.Close();
  // A run that only shows the lines stores nothing and brings up no report.
  if (run.Store) ShowTimeSliceReport();
}

// Asks for the file first and reads the edits only after a name was accepted, so a cancel changes
// no parameters.
void TGenerateTimeslices::SaveTimeSliceParametersClick() {
  SaveDialogFile.clear();
  DialogFolder = Settings.ProjectDirectory;
  DialogFilter = kTimeSliceFileFilter;
  const int result = platform::Dialogs::RunModal("SaveDialog1", [this] {
    QFileDialog dialog(this, QString(), platform::PathToQString(DialogFolder));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setNameFilters(platform::FileDialogNameFilters(DialogFilter));
    dialog.setDefaultSuffix("tsl");
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return static_cast<int>(platform::mrCancel);
    SaveDialogFile = platform::QStringToPath(dialog.selectedFiles().front());
    return static_cast<int>(platform::mrOk);
  });
  if (result != platform::mrOk || SaveDialogFile.empty()) return;
  bool failed = false;
  ReadTimeSliceDialog(failed);
  WriteTimeSliceParameterFile(SaveDialogFile, false);
}

// A cancelled choice leaves the parameters alone. Otherwise the set is read from the file and the
// edits follow it.
void TGenerateTimeslices::LoadTimeSliceParametersClick() {
  if (!RunOpenDialog(Settings.ProjectDirectory, kTimeSliceFileFilter, false)) return;
  ReadTimeSliceParameterFile(OpenDialogFiles.front(), false);
  ShowTimeSliceParameters();
}

// Runs the generation once for each chosen parameter file, with the 2D-files listed in the dialog.
void TGenerateTimeslices::BatchCreateTimeSlicesClick() {
  if (!RunOpenDialog(Settings.ProjectDirectory, kTimeSliceFileFilter, true)) return;
  // Works on a copy: the generation lets events through, and another file choice in the meantime
  // would empty OpenDialogFiles under the loop.
  const std::vector<std::string> files = OpenDialogFiles;
  for (const std::string& file : files) {
    ReadTimeSliceParameterFile(file, false);
    // The run itself doesn't read the edits, but closing the dialog does. Showing each set keeps
    // the edits in step with the parameters, so old values are not stored at the close.
    ShowTimeSliceParameters();
    CreateTimeSlicesClick(nullptr);
    // CreateTimeSlicesClick returns no result, so the run's state is taken from this flag. The
    // first failed run ends the batch and the remaining files are not started.
    if (TimeSliceRunFailed) break;
  }
}
