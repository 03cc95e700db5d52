// The travel-time window's travel times from a 3D table and its output: the
// print, the picture on the clipboard, the ASCII export and the shot record
// of a double-clicked pick.
#include "windows/refraction/TravelTimeAnalysisForm.h"

#include "base/NumberText.h"
#include "datafile/FileNameRoutines.h"
#include "graphics/PlotChecks.h"
#include "graphics/WindowRoutines.h"
#include "graphics/printing/HeaderBoxes.h"
#include "graphics/printing/PrinterMetrics.h"
#include "graphics/printing/PrintSetupState.h"
#include "graphics/printing/ProfilePrint.h"
#include "interpretation/PickExportsAscii.h"
#include "model/HeaderGlobals.h"
#include "model/PlotSettings.h"
#include "model/PrintSettings.h"
#include "model/Settings.h"
#include "platform/Dialogs.h"
#include "platform/FloatText.h"
#include "platform/Paths.h"
#include "platform/PrintDevice.h"
#include "platform/QtValues.h"
#include "platform/Rounding.h"
#include "platform/widgets/FormHelpers.h"
#include "refraction/TravelTimeEditing.h"
#include "refraction/TravelTimeExtract3D.h"
#include "refraction/TravelTimePlotting.h"
#include "refraction/TravelTimeSets.h"
#include "refraction/TravelTimeShotFiles.h"
#include "windows/graphics/PrintSetupForm.h"
#include "windows/graphics/ShowImageForm.h"
#include "windows/shell/ReportList.h"

#include <QAction>
#include <QButtonGroup>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QGroupBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include <cmath>

namespace {

// Gives the object its Qt name and hands it back, so that creation and assignment stay in one
// expression.
template <typename T> T* Named(T* w, const char* name) {
  w->setObjectName(name);
  return w;
}

// The column order of the grid. SetExtractGridRow and GetExtractGridRow address the columns by
// number, so a change of order here has to be made in both as well.
const char* const kExtractTitles[8] = {"time", "code", "shot-x", "shot-y", "shot-z", "rec.-x", "rec.-y", "rec.-z"};

// Compares the object name of the menu's action, not its caption or the name of the QMenu itself.
// Returns null when no action matches.
QMenu* MenuNamed(QMenuBar* bar, const char* name) {
  for (QAction* a : bar->actions())
    if (a->objectName() == name) return a->menu();
  return nullptr;
}

} // namespace

// MainMenu must already hold an action named File1 and EditMenu must exist, as both are used
// without a test. Print and clipboard each have a menu entry and a button leading to the same
// handler. The group box for the 3D extraction is built along with the rest but stays hidden until
// its menu entry is chosen.
void TTravelTimeAnalysisForm::BuildOutputControls(QVBoxLayout* layout) {
  QMenu* file = MenuNamed(MainMenu, "File1");
  file->addSeparator();
  extractfrom3Ddata1 = Named(file->addAction("extract from 3D-data"), "extractfrom3Ddata1");
  exporttoASCII1 = Named(file->addAction("export to &ASCII"), "exporttoASCII1");
  print1 = Named(file->addAction("&print traveltimes"), "print1");
  copytoclipboard1 = Named(EditMenu->addAction("copy to clipboard"), "copytoclipboard1");

  auto* row = new QHBoxLayout;
  CopyToClipboardButton = Named(new QToolButton(this), "CopyToClipboardButton");
  CopyToClipboardButton->setText("clipboard");
  CopyToClipboardButton->setToolTip("copy actual traveltime picture to the clipboard");
  PrintButton = Named(new QToolButton(this), "PrintButton");
  PrintButton->setText("print");
  PrintButton->setToolTip("print traveltimes");
  row->addWidget(CopyToClipboardButton);
  row->addWidget(PrintButton);
  row->addStretch();
  layout->addLayout(row);

  ExtractFrom3DDataBox = Named(new QGroupBox(this), "ExtractFrom3DDataBox");
  auto* box = new QHBoxLayout(ExtractFrom3DDataBox);
  // Row 0 of the grid carries the titles, which is why both of Qt's own headers are hidden.
  StringGrid1 = Named(new QTableWidget(8, 8, ExtractFrom3DDataBox), "StringGrid1");
  StringGrid1->verticalHeader()->hide();
  StringGrid1->horizontalHeader()->hide();
  for (int c = 0; c < 8; ++c) StringGrid1->setColumnWidth(c, 40);
  box->addWidget(StringGrid1, 1);
  auto* side = new QVBoxLayout;
  ExtractFrom3DDataLoad = Named(new QPushButton("load 3D-data", ExtractFrom3DDataBox), "ExtractFrom3DDataLoad");
  side->addWidget(ExtractFrom3DDataLoad);
  auto* orientation = Named(new QGroupBox("2D-line orientation", ExtractFrom3DDataBox), "ExtractFrom3DDataOrientationBox");
  auto* ol = new QVBoxLayout(orientation);
  ExtractFrom3DDataProfileOrientation = new QButtonGroup(orientation);
  int id = 0;
  for (const char* caption : {"x-direction", "y-direction"}) {
    auto* b = Named(new QRadioButton(caption, orientation), id == 0 ? "ExtractFrom3DDataX" : "ExtractFrom3DDataY");
    // The ids follow the order of the captions: 0 is the x-direction, 1 the y-direction.
    // ExtractFrom3DDataGenerateClick tests for id 1.
    ExtractFrom3DDataProfileOrientation->addButton(b, id++);
    ol->addWidget(b);
  }
  ExtractFrom3DDataProfileOrientation->button(0)->setChecked(true);
  side->addWidget(orientation);
  // Adds a label with its edit below it to the side column, so the order of the calls is the order
  // on screen.
  const auto edit = [&](const char* label, const char* name, const char* text) {
    side->addWidget(new QLabel(label, ExtractFrom3DDataBox));
    auto* e = Named(new QLineEdit(text, ExtractFrom3DDataBox), name);
    side->addWidget(e);
    return e;
  };
  ExtractFrom3DDataLatPos = edit("lateral position", "ExtractFrom3DDataLatPos", "0");
  ExtractFrom3DDataLatDev = edit("max. deviation", "ExtractFrom3DDataLatDev", "0");
  ExtractFrom3DDataFileName = edit("2D-filename", "ExtractFrom3DDataFileName", "");
  ExtractFrom3DDataGenerate =
      Named(new QPushButton("generate 2D-file", ExtractFrom3DDataBox), "ExtractFrom3DDataGenerate");
  ExtractFrom3DDataClose = Named(new QPushButton("close", ExtractFrom3DDataBox), "ExtractFrom3DDataClose");
  side->addWidget(ExtractFrom3DDataGenerate);
  side->addWidget(ExtractFrom3DDataClose);
  box->addLayout(side);
  layout->addWidget(ExtractFrom3DDataBox);
  ExtractFrom3DDataBox->hide();
  ClearExtractGrid();

  connect(extractfrom3Ddata1, &QAction::triggered, this, [this] { extractfrom3Ddata1Click(); });
  connect(ExtractFrom3DDataClose, &QPushButton::clicked, this, [this] { ExtractFrom3DDataCloseClick(); });
  connect(ExtractFrom3DDataLoad, &QPushButton::clicked, this, [this] { ExtractFrom3DDataLoadClick(); });
  connect(ExtractFrom3DDataGenerate, &QPushButton::clicked, this, [this] { ExtractFrom3DDataGenerateClick(); });
  connect(exporttoASCII1, &QAction::triggered, this, [this] { exporttoASCII1Click(); });
  connect(print1, &QAction::triggered, this, [this] { print1Click(); });
  connect(PrintButton, &QToolButton::clicked, this, [this] { print1Click(); });
  connect(copytoclipboard1, &QAction::triggered, this, [this] { CopyToClipboardButtonClick(); });
  connect(CopyToClipboardButton, &QToolButton::clicked, this, [this] { CopyToClipboardButtonClick(); });
}

void TTravelTimeAnalysisForm::extractfrom3Ddata1Click() { ExtractFrom3DDataBox->show(); }

void TTravelTimeAnalysisForm::ExtractFrom3DDataCloseClick() { ExtractFrom3DDataBox->hide(); }

// Brings the grid back to one title row and seven blank ones, dropping further rows left by a
// longer file. The blank cells hold a single space, which ExtractFrom3DDataGenerateClick trims
// away and so takes as empty.
void TTravelTimeAnalysisForm::ClearExtractGrid() {
  StringGrid1->clearContents();
  StringGrid1->setRowCount(8);
  for (int c = 0; c < 8; ++c) StringGrid1->setItem(0, c, new QTableWidgetItem(kExtractTitles[c]));
  for (int r = 1; r < 8; ++r)
    for (int c = 0; c < 8; ++c) StringGrid1->setItem(r, c, new QTableWidgetItem(" "));
}

// values holds the time and then the six coordinates, without the code. The code sits in column 1,
// so column c takes values[c - 1]: column 2, shot-x, gets values[1]. A row of 0 or less is moved
// to 1 to spare the titles, and a row past the end makes the grid grow, so row 8 of an 8-row grid
// gives 9 rows.
void TTravelTimeAnalysisForm::SetExtractGridRow(int row, std::int32_t code, const double values[7]) {
  if (row <= 0) row = 1;
  if (row >= StringGrid1->rowCount()) StringGrid1->setRowCount(row + 1);
  StringGrid1->setItem(row, 0, new QTableWidgetItem(platform::AnsiToQString(platform::FormatGeneral(values[0], 12))));
  StringGrid1->setItem(row, 1, new QTableWidgetItem(QString::number(code)));
  for (int c = 2; c < 8; ++c)
    StringGrid1->setItem(row, c,
                         new QTableWidgetItem(platform::AnsiToQString(platform::FormatGeneral(values[c - 1], 12))));
}

// The reverse of SetExtractGridRow, but time and code have their own outputs here, so values
// starts with shot-x and column c goes to values[c - 2]. On a cell that is no number it shows the
// error and returns false; outputs read before that cell are already overwritten, so the caller
// must drop the row.
bool TTravelTimeAnalysisForm::GetExtractGridRow(int row, double& time, std::int32_t& code, double values[6]) {
  try {
    // A cell without an item is read as empty text, which avoids using a null pointer.
    const auto cell = [&](int c) {
      const QTableWidgetItem* item = StringGrid1->item(row, c);
      return item ? platform::QStringToAnsi(item->text()) : std::string();
    };
    time = static_cast<double>(TextToExtended(cell(0)));
    // A code typed beyond the int range saturates instead of overflowing.
    code = platform::Round32(static_cast<double>(TextToExtended(cell(1))));
    for (int c = 2; c < 8; ++c) values[c - 2] = static_cast<double>(TextToExtended(cell(c)));
    return true;
  } catch (const EConvertError& e) {
    platform::ShowError(e.what());
    return false;
  }
}

void TTravelTimeAnalysisForm::ExtractFrom3DDataLoadClick() {
  Header.TimeDimension = "ms";
  Header.DistanceDimension = DefaultDistanceDimensionText();
  std::int32_t index = 1;
  const std::string folder = platform::JoinPath(Settings.ProjectDirectory, "ASCII") + "/";
  if (!RunOpenDialog("Extract3DDataDialog", "Tomo-3D-coordinates (*.*)|*.*", false, index, "open", folder)) return;
  std::vector<T3DTravelTime> rows;
  std::string error;
  // The file is read completely before the grid is cleared, so a cancelled dialog or a file that
  // fails to read leaves the earlier rows in place.
  if (!Read3DTravelTimeFile(DialogFiles[0], rows, error)) {
    platform::ShowError(error);
    return;
  }
  ClearExtractGrid();
  StringGrid1->hide();
  // Counts the rows written and is raised before each use, so the first record lands in row 1.
  // Three records end with a row count of 4, no records with 1, the titles alone.
  int row = 0;
  for (const T3DTravelTime& r : rows) {
    const double values[7] = {r.Time, r.ShotX, r.ShotY, r.ShotZ, r.RecX, r.RecY, r.RecZ};
    SetExtractGridRow(++row, r.Code, values);
  }
  // Only the rows of the records loaded stay below the titles.
  StringGrid1->setRowCount(row + 1);
  StringGrid1->show();
}

// Works from the grid and not from the file, so values typed or corrected by hand are used as
// well. All input is converted before the working set is cleared; a bad number anywhere therefore
// leaves the present picks untouched.
void TTravelTimeAnalysisForm::ExtractFrom3DDataGenerateClick() {
  std::vector<T3DTravelTime> rows;
  for (int r = 1; r < StringGrid1->rowCount(); ++r) {
    bool blank = true;
    // Stops at the first cell with text. A row that is only partly filled is thus not blank and
    // has to pass GetExtractGridRow.
    for (int c = 0; c < 8 && blank; ++c)
      blank = !StringGrid1->item(r, c) || StringGrid1->item(r, c)->text().trimmed().isEmpty();
    if (blank) continue;
    T3DTravelTime t;
    double v[6];
    if (!GetExtractGridRow(r, t.Time, t.Code, v)) return;
    t.ShotX = v[0], t.ShotY = v[1], t.ShotZ = v[2], t.RecX = v[3], t.RecY = v[4], t.RecZ = v[5];
    rows.push_back(t);
  }
  float lateral = 0, deviation = 0;
  try {
    TextToSingle(platform::QStringToAnsi(ExtractFrom3DDataLatPos->text()), lateral);
    TextToSingle(platform::QStringToAnsi(ExtractFrom3DDataLatDev->text()), deviation);
  } catch (const EConvertError& e) {
    platform::ShowError(e.what());
    return;
  }
  TotalLineGraphRecord& set = WorkingSet();
  // From here on the working set is replaced. If no record is selected for the line, it stays
  // empty and nothing is saved.
  ClearPickSet(set, WorkingCount());
  DefaultTravelTimeDimensions(set.LineGraphHeader);
  const std::vector<TPickRecord> picks =
      Select3DTravelTimes(rows, ExtractFrom3DDataProfileOrientation->checkedId() == 1, lateral, deviation);
  for (const TPickRecord& p : picks) AppendPick(set, WorkingCount(), p);
  if (WorkingCount() == 0) return;
  ResetTravelTimePlotRange(set, WorkingCount(), true);
  // The 2D name replaces the one in the window before saving, and the export and print commands
  // then start from it too.
  FileNameEdit->setText(ExtractFrom3DDataFileName->text());
  savetraveltimes1Click();
}

void TTravelTimeAnalysisForm::CopyToClipboardButtonClick() {
  // Shows the button pressed during the copy, also when the command came from the menu.
  CopyToClipboardButton->setDown(true);
  QGuiApplication::clipboard()->setImage(Image1.Picture().Picture());
  CopyToClipboardButton->setDown(false);
}

void TTravelTimeAnalysisForm::exporttoASCII1Click() {
  std::string name = platform::QStringToAnsi(FileNameEdit->text());
  // Offers the window's current name. Cancelling or an empty name ends the export with nothing
  // written.
  if (!InputQueryAnsi("ASCII filename", "enter ASCII-filename", name) || name.empty()) return;
  // A typed name stays inside the ASCII folder.
  name = platform::SafeFileNameComponent(name);
  bool error = false;
  ExportPicksAscii(UsablePickCount(WorkingSet(), WorkingCount()), WorkingSet(), error, name, "",
                   TAsciiColumnOptions{}, 0);
  // The list is opened under the bare name plus PCK: a typed line1.txt is looked up as line1.PCK
  // in the ASCII folder.
  RemoveFileExtension(name);
  const std::string written = platform::JoinPath(platform::JoinPath(Settings.ProjectDirectory, "ASCII"), name + ".PCK");
  if (!error) ShowAsciiFileInList(written, ListBox1, ExitListBox1);
}

// Prints the whole travel-time plot on one page. The screen's own Plot state is switched to
// printer pixels for the drawing, then frame, comment and header boxes are added, and at the end
// the screen plot is reset. Code added between these steps sees printer values in Plot.
void TTravelTimeAnalysisForm::print1Click() {
  TKorvexPrint* setup = Windows.KorvexPrint;
  if (!setup) return;
  // These choices are greyed out only while the set-up dialog runs for this window and are enabled
  // again whether or not printing was accepted, since the same dialog object is used again.
  const std::vector<QCheckBox*> profileOnly = {setup->FastPrint, setup->PageBlocking, setup->PrintSeveralFiles,
                                               setup->PrintFileName, setup->PrintComment};
  for (QCheckBox* b : profileOnly)
    if (b) b->setEnabled(false);
  setup->RunFor(5, platform::EditText(FileNameEdit));
  for (QCheckBox* b : profileOnly)
    if (b) b->setEnabled(true);
  if (!PrintSettings.PrintAccepted) return;
  TravelTimePrintAxisLengths();
  bool landscape = false;
  if (!BeginWindowPrintJob(PrintJobTitle("", false), landscape)) return;
  platform::TPrintDevice& printer = platform::CurrentPrinter();
  bool failed = false;
  TPrintMargins box;
  ComputePrintMargins(nullptr, box, false, false, failed);
  if (failed) return;
  const auto& m = PrinterMetrics;
  const auto& s = PrintSettings;
  const float px = m.PrinterPixelsPerCmX, py = m.PrinterPixelsPerCmY;
  // Turns centimetres into device pixels: 10 cm at 100 pixels per cm asks PrinterPixels for 1000.
  const auto pixels = [](float cm, float perCm) { return PrinterPixels(cm * perCm, 1); };
  auto& p = TravelTimeAnalysis.Plot;
  // Positions are measured from the paper's edge but drawn from the printer's own origin, so its
  // offset is taken off. A border of 2 cm plus a box margin of 1 cm at 100 pixels per cm is 300,
  // and with an offset of 50 the plot starts at 250. A border smaller than the offset gives 0
  // rather than a negative start.
  const int left = std::max(0, pixels(s.PrintLeftBorder + box.Left, px) - m.PrinterOffsetX);
  const int top =
      std::max(0, pixels(s.PrintUpperBorder + (PlotSettings.FlipYAxis ? 0.0f : box.Top), py) - m.PrinterOffsetY);
  const int width = pixels(s.PrintXAxisLength, px), height = pixels(s.PrintYAxisLength, py);
  // The full range is printed, whatever part is zoomed on the screen.
  p.XMin = p.FullXMin, p.XMax = p.FullXMax, p.TMin = p.FullTMin, p.TMax = p.FullTMax;
  p.RightMargin = 0;
  p.AxisMarginLeft = left;
  p.AxisMarginTop = top;
  // With the y-axis flipped, box.Top is left out above the plot and reserved below it instead,
  // provided the axis is shown.
  p.AxisMarginBottom = PlotSettings.ShowAxis && PlotSettings.FlipYAxis ? pixels(box.Top, py) : 0;
  // Guards the divisions against an axis length of zero. A distance range of 200 over 2000 pixels
  // gives 0.1 per pixel.
  if (width > 0 && height > 0) {
    p.DistancePerPixel = (p.XMax - p.XMin) / width;
    p.TimePerPixel = (p.TMax - p.TMin) / height;
  }
  TCanvas canvas(printer.Page());
  canvas.IsPrinter = true;
  canvas.PixelsPerInch = std::max(1, m.PrinterDpiY);
  // The last two arguments are the lower and right edges counted from the page origin, not the
  // size of the plot, hence the added margins.
  DrawTravelTimes(canvas, WorkingSet(), WorkingCount(), top + height + p.AxisMarginBottom, left + width);
  if (s.PrintFrame) {
    canvas.Pen = {clBlack, std::max(1, m.PrinterPenWidthFactor), TPenStyle::Solid, TPenMode::Copy};
    // The clear brush keeps the rectangle from painting over the plot already drawn inside it.
    canvas.Brush = {clWhite, TBrushStyle::Clear};
    canvas.Rectangle(box.LeftPixels, box.TopPixels, box.LeftPixels + box.WidthPixels, box.TopPixels + box.HeightPixels);
  }
  if (s.PrintGeneralComment) {
    // Set before the text is placed, because TextHeight measures with the current font. The
    // comment starts two line heights below the frame.
    canvas.Font = Settings.TextFont;
    canvas.TextOut(box.LeftPixels, box.TopPixels + box.HeightPixels + 2 * canvas.TextHeight("H"),
                   PrintSetupState.GeneralComment);
  }
  if (s.PrintWithHeaderBoxes)
    if (const auto& held = HeaderBoxes.HeaderPages[1]) {
      HeaderBoxes.CurrentHeaderPage = *held;
      PrintHeaderBoxes();
    }
  const bool written = printer.EndDoc();
  printer.SetLandscape(landscape);
  if (!written) platform::ShowError("print output could not be written: " + printer.Error());
  // The margins were meant for the paper. Without this and the reset, the screen would go on with
  // the printer's margins and scales.
  p.AxisMarginTop = p.AxisMarginLeft = 0;
  ResetPlotButtonClick();
}

// Opens the shot record belonging to the pick nearest to the mouse position kept in Gesture, and
// works only while seismic data are switched on. If no file is found for the pick, the user is
// asked for one; cancelling that dialog leaves all plot settings as they were.
void TTravelTimeAnalysisForm::Image1DblClick() {
  if (!ShowSeismicData->isChecked()) return;
  const TShotFileSearch search{SeisFilepath->currentText() == "raw",
                               platform::QStringToAnsi(SeisFileFilter->text())};
  const auto& g = TravelTimeAnalysis.Gesture;
  std::int32_t index = 0;
  FindNearestTravelTime(g.MouseDistance, g.MouseTime, false, false, true, index, WorkingSet(), WorkingCount());
  std::string parameterFile;
  // index stays 0 when no pick is found. parameterFile is then empty, just as when the pick has no
  // file, and both cases lead to the dialog.
  if (index > 0) parameterFile = FindShotDataFile(search, PickAt(WorkingSet(), index));
  std::string dataFile;
  if (!parameterFile.empty()) {
    dataFile = parameterFile;
    // The data file has the name of the parameter file with another ending. For raw data the last
    // three characters are replaced, so line.abc becomes line.DAT; otherwise only the last one is,
    // giving line.abT.
    if (search.Raw)
      dataFile.replace(dataFile.size() - 3, 3, "DAT");
    else
      dataFile.back() = 'T';
  } else {
    std::int32_t filter = 1;
    if (!RunOpenDialog("ShotRecordDialog", ShotFileDialogFilter(search), false, filter, "open",
                       ShotFileFolder(search) + "/"))
      return;
    dataFile = DialogFiles[0];
  }
  // These settings are shared by the program, not private to the shot window. They are put in
  // place before CheckPlotParameters runs, so that the record appears unzoomed, as wiggles and
  // with every trace from the first on.
  PlotSettings.ZoomX = PlotSettings.ZoomY = 1;
  Header.PlotMode = "Wigglemode";
  Header.ShowWiggleInPointMode = true;
  Header.PlotEveryNthTrace = 1;
  Header.PlotFirstTrace = 1;
  PlotSettings.TraceNormalize = true;
  PlotSettings.PixelsPerTraceMode = false;
  if (!Windows.ShowImageForm) Windows.ShowImageForm = new TShowImageForm(this);
  TShowImageForm* form = Windows.ShowImageForm;
  Header.DataFileNames[kShowImageWindow] = dataFile;
  bool failed = false;
  CheckPlotParameters(failed, Header.DataFileNames[kShowImageWindow], kShowImageWindow);
  ShowImage.ShowImageKind = 2;
  // The picks of the shown shot are drawn with it.
  auto& actual = PickSets.ActualPicks;
  // ActualPicks is a shared set; without emptying it, picks of a shot shown earlier would be drawn
  // over this one.
  ClearPickSet(actual, PickSets.ActualPickCount);
  actual.LineGraphHeader = WorkingSet().LineGraphHeader;
  for (std::int32_t i = 1; i <= UsablePickCount(WorkingSet(), WorkingCount()); ++i) {
    const TPickRecord& p = PickAt(WorkingSet(), i);
    // Both shot coordinates must agree with the header to within 1e-10, practically exactly: a
    // pick at 12.5001 is left out for a shot at 12.5.
    if (std::fabs(Header.ShotPosition - p.ShotX) < 1e-10 && std::fabs(Header.ShotLateralOffset - p.ShotY) < 1e-10)
      AppendPick(actual, PickSets.ActualPickCount, p);
  }
  form->setWindowTitle("shot data");
  form->show();
  form->raise();
  // Called by hand because a window that is already open keeps its size, and then neither show()
  // nor raise() brings a resize event.
  form->FormResize(form->PlotscaleEdit);
  form->Label1->setText(platform::AnsiToQString(dataFile));
}
