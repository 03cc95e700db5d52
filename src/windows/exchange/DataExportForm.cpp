/*
 * Builds the export dialog, keeps its controls in step with the chosen format and turns the
 * entries into one batch request. The constructor creates the controls first and connects the
 * format box afterwards, because UpdateFormatControls touches nearly all of them. Values flow both
 * ways: TakeDialogValues reads the edits into Settings, members and a file-level sample factor,
 * and UpdateFormatControls writes these back as text. A start takes the values, asks for files,
 * fills the request, runs RunExportBatch with hooks that write to the list box, and refreshes the
 * dialog.
 */
#include "windows/exchange/DataExportForm.h"

#include "exchange/ExportBatch.h"
#include "datafile/FileHeader.h"
#include "model/Settings.h"
#include "platform/QtValues.h"
#include "platform/Dialogs.h"
#include "platform/Paths.h"
#include "platform/widgets/FormHelpers.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFileDialog>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include <filesystem>

namespace {

using platform::AnsiToQString;
using platform::QStringToAnsi;

// The export table in its order; the box offers those a writer exists for.
const char* const kExportFormats[] = {"BITMAP",
                                      "SEGY",
                                      "SEGY-DOS",
                                      "SEG2",
                                      "RADAN 16Bit",
                                      "RADAN 32Bit",
                                      "PULSEEKKO",
                                      "MALA RD3",
                                      "RAMAC-BOREHOLE",
                                      "BGREMR",
                                      "NWF",
                                      "GEOTEL",
                                      "ASCIISYNTH",
                                      "ASCII-3COLUMS",
                                      "ASCII-4COLUMS",
                                      "ASCII-5COLUMS",
                                      "ASCII-MATRIX(TRACE/ROW)",
                                      "ASCII-MATRIX(TRACE/COL)",
                                      "ASCII-GEOSOFT_XYZ",
                                      "ASCII-GRD",
                                      "ASCII-3D_DATA",
                                      "FREE 32BIT"};

// The sample factor of the radar formats keeps its value while the program runs.
float ExportDataScaling = 1;

// Seven significant digits hide the rounding noise of the float factors: 0.1 kept as a float is
// 0.10000000149 as a double, yet shows as "0.1".
std::string NumberText(double v) { return QStringToAnsi(QString::number(v, 'g', 7)); }

// An empty edit or a lone minus sign is an entry not yet finished. Callers then keep the earlier
// value, or use 0 for the altitude reference.
bool HasValueText(const std::string& t) { return !t.empty() && t != "-"; }

template <class W> W* Named(W* w, const char* name) {
  w->setObjectName(name);
  return w;
}

} // namespace

// The order matters here: create the controls, connect them, then call UpdateFormatControls once
// to fill the texts and show the groups that fit the stored format.
TDataExportForm::TDataExportForm(QWidget* parent) : TShellForm("DataExportForm", "DataExport", parent) {
  auto* layout = new QHBoxLayout(this);
  ListBox1 = Named(new QListWidget(this), "ListBox1");
  ListBox1->setMinimumWidth(360);
  layout->addWidget(ListBox1, 1);
  auto* right = new QVBoxLayout;
  layout->addLayout(right);

  ControlPanel = Named(new QGroupBox("ControlPanel", this), "ControlPanel");
  auto* cp = new QGridLayout(ControlPanel);
  StartButton = Named(new QPushButton("start", ControlPanel), "StartButton");
  CloseButton = Named(new QPushButton("close", ControlPanel), "CloseButton");
  FileAdditionLabel = Named(new QLabel("addtion for output filename", ControlPanel), "FileAdditionLabel");
  FileAdditionEdit = Named(new QLineEdit(ControlPanel), "FileAdditionEdit");
  FileAdditionEdit->setToolTip("enter an additional specification for the outputfilename");
  FilePathLabel = Named(new QLabel("filepath", ControlPanel), "FilePathLabel");
  Filepath = Named(new QComboBox(ControlPanel), "Filepath");
  Filepath->addItems({"rawdata", "procdata"});
  Filepath->setToolTip("enter the path for loading the files to be processed");
  FileFilterLabel = Named(new QLabel("filefilter", ControlPanel), "FileFilterLabel");
  FileFilterEdit =
      Named(new QLineEdit(AnsiToQString(Settings.FileNameFilter), ControlPanel), "FileFilterEdit");
  FileFilterEdit->setToolTip("enter a filter for the multi file choice");
  cp->addWidget(StartButton, 0, 0);
  cp->addWidget(CloseButton, 0, 1);
  cp->addWidget(FileAdditionLabel, 1, 0);
  cp->addWidget(FileAdditionEdit, 1, 1);
  cp->addWidget(FilePathLabel, 2, 0);
  cp->addWidget(Filepath, 2, 1);
  cp->addWidget(FileFilterLabel, 3, 0);
  cp->addWidget(FileFilterEdit, 3, 1);
  GenerateExportReport = Named(new QCheckBox("generate ASCII report", ControlPanel), "GenerateExportReport");
  ManualOutputName = Named(new QCheckBox("manual outputfilename", ControlPanel), "ManualOutputName");
  cp->addWidget(GenerateExportReport, 4, 0);
  cp->addWidget(ManualOutputName, 4, 1);
  // A manually given name replaces the built one, so the addition is locked while the box is
  // ticked.
  connect(ManualOutputName, &QCheckBox::clicked, this, [this] {
    FileAdditionLabel->setEnabled(!ManualOutputName->isChecked());
    FileAdditionEdit->setEnabled(!ManualOutputName->isChecked());
  });

  FormatPanel = Named(new QGroupBox("FormatPanel", this), "FormatPanel");
  auto* fp = new QGridLayout(FormatPanel);
  OutputFormatLabel = Named(new QLabel("export format", FormatPanel), "OutputFormatLabel");
  OutputFormatBox = Named(new QComboBox(FormatPanel), "OutputFormatBox");
  // The user can type any text here, not just pick an entry. Text that matches no known format
  // name hides the groups and fields tied to particular formats.
  OutputFormatBox->setEditable(true);
  // The table order is the order in the box; names that ExportFormatWritable refuses are left out.
  for (const char* f : kExportFormats)
    if (ExportFormatWritable(f)) OutputFormatBox->addItem(f);
  // Filling the box and setting its text change the current text while the format signal is still
  // unconnected. Connected earlier, OutputFormatBoxChange would run while the ASCII and bitmap
  // controls do not exist yet.
  OutputFormatBox->setEditText(
      AnsiToQString(Settings.ExportFormatName.empty() ? "SEGY" : Settings.ExportFormatName));
  ScalingFactorLabel =
      Named(new QLabel("scaling factor for coordinates: ", FormatPanel), "ScalingFactorLabel");
  ScalingFactorEdit = Named(new QLineEdit(FormatPanel), "ScalingFactorEdit");
  ScalingFactorEdit->setToolTip("enter a scaling factor for the distancies before export to SEGY");
  InputScaling = Named(new QLabel("scaling:", FormatPanel), "InputScaling");
  InputScalingEdit = Named(new QLineEdit(FormatPanel), "InputScalingEdit");
  InputScalingEdit->setToolTip("enter a scaling value for the data");
  SegyGroupBox = Named(new QGroupBox("SEGY-Output", FormatPanel), "SegyGroupBox");
  auto* sg = new QVBoxLayout(SegyGroupBox);
  SEGY_Ibm_format = Named(new QCheckBox("segy_ibm_format", SegyGroupBox), "SEGY_Ibm_format");
  SEGY_Ibm_format->setToolTip("if activated the IBM format will be used for 32 bit floating point data");
  SEGY_Ibm_format->setChecked(true);
  TimeIncrementInPs = Named(new QCheckBox("ps timeincr.", SegyGroupBox), "TimeIncrementInPs");
  TimeIncrementInPs->setToolTip(
      "if activated the segy-timeincrement is assumend to be in picosec if the original "
      "timeincrement is in ns");
  StorePickValues = Named(new QCheckBox("load and save pick values", SegyGroupBox), "StorePickValues");
  StorePickValues->setToolTip(
      "if activated the picks stored under the same filename will be saved within the "
      "SEGY traceheader bytes 237-240 in microsec or ps");
  sg->addWidget(SEGY_Ibm_format);
  sg->addWidget(TimeIncrementInPs);
  sg->addWidget(StorePickValues);
  Segy_LoadOriginalHeader =
      Named(new QCheckBox("load header(s) from original SEGY-file", SegyGroupBox), "Segy_LoadOriginalHeader");
  Segy_LoadOriginalHeader->setToolTip(
      "if activated the original SEGY-file will be queried from which the file- "
      "and traceheader will be taken over");
  sg->addWidget(Segy_LoadOriginalHeader);
  fp->addWidget(OutputFormatLabel, 0, 0);
  fp->addWidget(OutputFormatBox, 0, 1);
  fp->addWidget(ScalingFactorLabel, 1, 0);
  fp->addWidget(ScalingFactorEdit, 1, 1);
  fp->addWidget(InputScaling, 2, 0);
  fp->addWidget(InputScalingEdit, 2, 1);
  fp->addWidget(SegyGroupBox, 3, 0, 1, 2);
  ASCIIGrdSorting = Named(new QGroupBox("first sorting", FormatPanel), "ASCIIGrdSorting");
  ASCIIGrdSorting->setToolTip(
      "enter the direction for the first sorting - th display orientation within surfer "
      "depends on this settings");
  auto* gs = new QVBoxLayout(ASCIIGrdSorting);
  ASCIIGrdSortingY = Named(new QRadioButton("y-(time)-direction", ASCIIGrdSorting), "ASCIIGrdSortingY");
  ASCIIGrdSortingX = Named(new QRadioButton("x-(distance)-direction", ASCIIGrdSorting), "ASCIIGrdSortingX");
  ASCIIGrdSortingX->setChecked(true);
  gs->addWidget(ASCIIGrdSortingY);
  gs->addWidget(ASCIIGrdSortingX);
  fp->addWidget(ASCIIGrdSorting, 4, 0, 1, 2);
  // The ASCII groups take rows 5, 6 and 7 of the grid, which is why the bitmap group starts at row
  // 8. Another ASCII row would have to move it.
  BuildAsciiControls(fp, 5);
  BuildBitmapControls(fp, 8);
  right->addWidget(FormatPanel);
  right->addWidget(ControlPanel);
  right->addStretch();

  connect(StartButton, &QPushButton::clicked, this, [this] { StartButtonClick(); });
  connect(CloseButton, &QPushButton::clicked, this, [this] { CloseButtonClick(); });
  connect(OutputFormatBox, &QComboBox::currentTextChanged, this, [this] { OutputFormatBoxChange(); });
  // Each edit goes straight to Settings, so ChooseInputFiles reads the filter from there and
  // TakeDialogValues does not handle it.
  connect(FileFilterEdit, &QLineEdit::textChanged, this,
          [this] { Settings.FileNameFilter = QStringToAnsi(FileFilterEdit->text()); });
  // In the compact layouts StartButtonClick exports the window's own profile and asks for the
  // output name itself, so path, filter and manual naming have no use.
  for (QWidget* w : std::initializer_list<QWidget*>{FileFilterLabel, FileFilterEdit, FilePathLabel, Filepath,
                                                    ManualOutputName})
    w->setVisible(!Compact());
  UpdateFormatControls();
  creating_ = false;
}

// Either layout flag is enough. The result decides in StartButtonClick where the input comes from
// and how the output is named.
bool TDataExportForm::Compact() { return Settings.CompactLayout || Settings.CrossholeLayout; }

// Rewrites the factor texts from the stored values and sets the groups for the current format.
// Entries not yet taken over by TakeDialogValues are replaced by the stored values. It runs at
// construction, on each format change, on clicks on the two bitmap size boxes and after a batch.
void TDataExportForm::UpdateFormatControls() {
  ScalingFactorEdit->setText(AnsiToQString(NumberText(coordinateScaling_)));
  InputScalingEdit->setText(AnsiToQString(NumberText(ExportDataScaling)));
  const std::string format = QStringToAnsi(OutputFormatBox->currentText());
  const bool segy = format == "SEGY" || format == "SEGY-DOS";
  SegyGroupBox->setVisible(segy);
  ASCIIGrdSorting->setVisible(format == "ASCII-GRD");
  if (format != "ASCII-GRD") {
    ScalingFactorEdit->setEnabled(segy);
    ScalingFactorLabel->setEnabled(segy);
  }
  XScaleEdit->setText(AnsiToQString(NumberText(xScale_)));
  YScaleEdit->setText(AnsiToQString(NumberText(yScale_)));
  ThresholdEdit->setText(AnsiToQString(NumberText(threshold_)));
  AsciiOutput->setVisible(format == "ASCII-3D_DATA");
  AsciiColums->setVisible(format == "ASCII-3COLUMS" || format == "ASCII-4COLUMS" ||
                          format == "ASCII-GEOSOFT_XYZ");
  AsciiGeosoft->setVisible(format == "ASCII-GEOSOFT_XYZ");
  // Has to follow the SEGY rule above, which has just disabled the coordinate factor for this
  // format.
  if (format == "ASCII-GEOSOFT_XYZ") {
    ScalingFactorEdit->setEnabled(true);
    ScalingFactorLabel->setEnabled(true);
  }
  VelocityLabel->setText(
      AnsiToQString("with v[" + Settings.VelocityDimension + "]: " + NumberText(Settings.PlotVelocity)));
  UpdateBitmapControls(format);
  // Only the entry of the sample factor depends on these three formats. StartButtonClick puts
  // ExportDataScaling into the request whatever the format is.
  const bool scaled = format == "RADAN 16Bit" || format == "PULSEEKKO" || format == "MALA RD3";
  InputScaling->setVisible(scaled);
  InputScalingEdit->setVisible(scaled);
  // ChooseInputFiles may have replaced the filter, and this shows the new one. The textChanged
  // slot then stores the same text in Settings again, which changes nothing further.
  FileFilterEdit->setText(AnsiToQString(Settings.FileNameFilter));
}

// Builds three groups in the rows row to row + 2. Their visibility is left to
// UpdateFormatControls, which also fills the velocity label and the threshold and scale edits, so
// these start without text.
void TDataExportForm::BuildAsciiControls(QGridLayout* fp, int row) {
  QWidget* panel = FormatPanel;
  AsciiColums = Named(new QGroupBox("AsciiColums", panel), "AsciiColums");
  auto* ac = new QVBoxLayout(AsciiColums);
  AsciiColumsFileHeader =
      Named(new QRadioButton("fileheader coordinates", AsciiColums), "AsciiColumsFileHeader");
  AsciiColumsTraceHeader =
      Named(new QRadioButton("traceheader coordinates", AsciiColums), "AsciiColumsTraceHeader");
  AsciiColumsFileHeader->setChecked(true);
  ac->addWidget(AsciiColumsFileHeader);
  ac->addWidget(AsciiColumsTraceHeader);
  fp->addWidget(AsciiColums, row, 0, 1, 2);

  AsciiOutput = Named(new QGroupBox("AsciiOutput", panel), "AsciiOutput");
  auto* ao = new QGridLayout(AsciiOutput);
  VelocityLabel = Named(new QLabel(AsciiOutput), "VelocityLabel");
  DepthOutput = Named(new QGroupBox("depths", AsciiOutput), "DepthOutput");
  auto* dl = new QVBoxLayout(DepthOutput);
  // The order gives the number used in the request: "no" is 0, "depths" 1 and "altitudes" 2.
  // StartButtonClick tests the buttons by these positions.
  const char* depthItems[] = {"no", "depths", "altitudes"};
  for (int i = 0; i < 3; ++i) {
    DepthOutputItems[i] = new QRadioButton(depthItems[i], DepthOutput);
    DepthOutputItems[i]->setObjectName(QString("DepthOutput") + depthItems[i]);
    dl->addWidget(DepthOutputItems[i]);
  }
  DepthOutputItems[0]->setChecked(true);
  AltitudeReferenceLabel = Named(new QLabel("ref.level", AsciiOutput), "AltitudeReferenceLabel");
  AltitudeReferenceEdit = Named(new QLineEdit("0", AsciiOutput), "AltitudeReferenceEdit");
  AltitudeReferenceEdit->setToolTip("enter the reference level for the altitude axis");
  ao->addWidget(VelocityLabel, 0, 0, 1, 2);
  ao->addWidget(DepthOutput, 1, 0, 1, 2);
  ao->addWidget(AltitudeReferenceLabel, 2, 0);
  ao->addWidget(AltitudeReferenceEdit, 2, 1);
  fp->addWidget(AsciiOutput, row + 1, 0, 1, 2);

  AsciiGeosoft = Named(new QGroupBox("ASCII-Geosoft", panel), "AsciiGeosoft");
  auto* ag = new QGridLayout(AsciiGeosoft);
  // Takes the label and edit pointers by reference, so the call assigns the form's members as well
  // as placing the widgets in the grid row at.
  const auto edit = [&](QLabel*& label, QLineEdit*& e, const char* caption, const char* labelName,
                        const char* editName, const char* hint, int at) {
    label = Named(new QLabel(caption, AsciiGeosoft), labelName);
    e = Named(new QLineEdit(AsciiGeosoft), editName);
    e->setToolTip(hint);
    ag->addWidget(label, at, 0);
    ag->addWidget(e, at, 1);
  };
  edit(ThresholdLabel, ThresholdEdit, "threshold:", "ThresholdLabel", "ThresholdEdit",
       "datavalues below this threshold are not written out", 0);
  edit(XScaleLabel, XScaleEdit, "xscale:", "XScaleLabel", "XScaleEdit",
       "a scaling factor for the values in x-direction", 1);
  edit(YScaleLabel, YScaleEdit, "yscale:", "YScaleLabel", "YScaleEdit",
       "a scaling factor for the values in x-direction", 2);
  fp->addWidget(AsciiGeosoft, row + 2, 0, 1, 2);
}

// Runs for typed characters as well as for a picked entry. The name is stored with at most 40
// bytes; substr accepts shorter text unchanged.
void TDataExportForm::OutputFormatBoxChange() {
  UpdateFormatControls();
  Settings.ExportFormatName = QStringToAnsi(OutputFormatBox->currentText()).substr(0, 40);
}

// Moves the typed values into Settings, the members and ExportDataScaling. An entry that is
// unfinished or no number leaves the earlier value standing. StartButtonClick calls this first
// because the request and BitmapOptions read the stored values, not these edits.
void TDataExportForm::TakeDialogValues() {
  bool sized = false;
  const int xs = XSizeEdit->text().toInt(&sized);
  if (HasValueText(QStringToAnsi(XSizeEdit->text())) && sized) Settings.ExportBitmapXSize = xs;
  const int ys = YSizeEdit->text().toInt(&sized);
  if (HasValueText(QStringToAnsi(YSizeEdit->text())) && sized) Settings.ExportBitmapYSize = ys;
  const std::string data = QStringToAnsi(InputScalingEdit->text());
  if (HasValueText(data)) {
    bool ok = false;
    const double v = QString::fromStdString(data).replace(',', '.').toDouble(&ok);
    if (ok) ExportDataScaling = static_cast<float>(v);
    // A factor that would flatten or invert the samples is taken as none.
    if (ok && !(v > 0)) {
      // Zero, negative numbers and NaN all end here, as the test asks for not greater than zero.
      // An entry of -2 is first stored above and then replaced by 1, and the edit is corrected to
      // match.
      ExportDataScaling = 1;
      InputScalingEdit->setText("1");
    }
  }
  const std::string scaling = QStringToAnsi(ScalingFactorEdit->text());
  if (HasValueText(scaling)) {
    bool ok = false;
    const double v = QString::fromStdString(scaling).replace(',', '.').toDouble(&ok);
    // A text that is no number keeps the previous factor.
    if (ok) coordinateScaling_ = SnapCoordinateScaling(v);
  }
  Settings.ExportFormatName = QStringToAnsi(OutputFormatBox->currentText()).substr(0, 40);
  // Pairs each edit with the address of its member, so one loop parses all three and writes the
  // result through the pointer. Unlike the sample factor, zero and negative values are accepted
  // here.
  for (auto [edit, value] :
       {std::pair{XScaleEdit, &xScale_}, {YScaleEdit, &yScale_}, {ThresholdEdit, &threshold_}}) {
    const std::string text = QStringToAnsi(edit->text());
    bool ok = false;
    const double v = QString::fromStdString(text).replace(',', '.').toDouble(&ok);
    if (HasValueText(text) && ok) *value = static_cast<float>(v);
  }
}

// Sets the folder and filter that RunOpenDialog reads, then opens it. False means nothing was
// chosen, and StartButtonClick stops without exporting.
bool TDataExportForm::ChooseInputFiles() {
  std::string dir = Settings.ProjectDirectory;
  if (Filepath->currentText() != "rawdata") {
    std::string& filter = Settings.FileNameFilter;
    if (filter.empty() || filter.back() != 't') filter = "*.??t";
    OpenDialogInitialDir = dir + "/procdata/";
    OpenDialogFilter = "procdata - filter |" + filter;
  } else {
    OpenDialogInitialDir = dir + "/rohdata/";
    OpenDialogFilter = "rohdata(*.dat)|*.dat";
  }
  // With an original SEG-Y each export asks for its own: one file a run.
  return RunOpenDialog(!OriginalHeaders());
}

// The format is tested along with the box, because the box keeps its tick while the SEGY group is
// hidden for another format.
bool TDataExportForm::OriginalHeaders() const {
  const std::string format = QStringToAnsi(OutputFormatBox->currentText());
  return (format == "SEGY" || format == "SEGY-DOS") && Segy_LoadOriginalHeader->isChecked();
}

// The caller sets OpenDialogInitialDir and OpenDialogFilter beforehand. ChosenFiles is emptied
// first and holds only this dialog's result, so a caller that needs the list later has to copy it
// before the next call.
bool TDataExportForm::RunOpenDialog(bool several) {
  ChosenFiles.clear();
  const int result = platform::Dialogs::RunModal("OpenFileDialog1", [this, several] {
    QFileDialog dialog(this, "open", platform::PathToQString(OpenDialogInitialDir));
    dialog.setNameFilters(platform::FileDialogNameFilters(OpenDialogFilter));
    dialog.setFileMode(several ? QFileDialog::ExistingFiles : QFileDialog::ExistingFile);
    if (dialog.exec() != QDialog::Accepted) return static_cast<int>(platform::mrCancel);
    for (const QString& f : dialog.selectedFiles())
      ChosenFiles.push_back(platform::QStringToPath(f));
    return static_cast<int>(platform::mrOk);
  });
  return result == platform::mrOk && !ChosenFiles.empty();
}

// Leaves the full path in SaveFileName. The name is cleared first, so after a cancel it is empty
// and the result is false.
bool TDataExportForm::ChooseOutputName() {
  SaveFileName.clear();
  const int result = platform::Dialogs::RunModal("SaveDialog1", [this] {
    QFileDialog dialog(this, "save");
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
      return static_cast<int>(platform::mrCancel);
    SaveFileName = platform::QStringToPath(dialog.selectedFiles().front());
    return static_cast<int>(platform::mrOk);
  });
  return result == platform::mrOk && !SaveFileName.empty();
}

// Runs one export from start to end. Cancelling the choice of input files or of the compact
// layout's output name ends it before anything is exported; values already taken from the dialog
// stay.
void TDataExportForm::StartButtonClick() {
  ListBox1->clear();
  TakeDialogValues();
  TExportBatchRequest request;
  // Asked before the input files, since BitmapOptions below copies the chosen picks into the
  // request.
  if (Settings.ExportFormatName == "BITMAP" && ShowPicksBox->isChecked()) ChoosePickFiles();
  if (Compact()) {
    // Only the window's own profile, under the name the user gives it.
    if (!ChooseOutputName()) return;
    // Splits the chosen path into folder and name: "D:/out/line1.sgy" gives "D:/out" and
    // "line1.sgy". The extension stays in FixedBaseName.
    const std::filesystem::path chosen(SaveFileName);
    request.OutputDirectory = chosen.parent_path().string();
    request.FixedBaseName = chosen.filename().string();
    request.Inputs = {Header.DataFileNames[1]};
  } else {
    if (!ChooseInputFiles()) return;
    // The request takes the list now because the original SEGY query below reuses ChosenFiles
    // while the batch runs.
    request.Inputs = ChosenFiles;
    request.OutputDirectory = Settings.ProjectDirectory + "/ASCII";
  }
  request.FormatName = Settings.ExportFormatName;
  request.ProjectDirectory = Settings.ProjectDirectory;
  // The addition becomes part of each output's file name (UTF-8 on disk).
  request.FileAddition = platform::QStringToPath(FileAdditionEdit->text());
  request.Segy.IbmFormat = SEGY_Ibm_format->isChecked();
  request.Segy.TimeIncrementInPs = TimeIncrementInPs->isChecked();
  request.Segy.CoordinateScaling = coordinateScaling_;
  request.GridFirstSortingX = ASCIIGrdSortingX->isChecked();
  request.DataScaling = ExportDataScaling;
  request.Ascii.TraceHeaderCoordinates = AsciiColumsTraceHeader->isChecked();
  request.Ascii.DepthOutput = DepthOutputItems[2]->isChecked() ? 2 : DepthOutputItems[1]->isChecked() ? 1 : 0;
  const QString reference = AltitudeReferenceEdit->text();
  request.Ascii.AltitudeReference = HasValueText(QStringToAnsi(reference)) && reference != "+"
                                        ? QString(reference).replace(',', '.').toDouble()
                                        : 0;
  request.Bitmap = BitmapOptions();
  request.StorePickValues = StorePickValues->isChecked();
  if (OriginalHeaders())
    request.ChooseOriginalSegy = [this] {
      // Called by the batch when it needs an original file. It overwrites the dialog folder,
      // filter and ChosenFiles, and a cancelled dialog is reported as an empty path.
      OpenDialogInitialDir = Settings.ProjectDirectory + "/ASCII/";
      OpenDialogFilter = "original SEGY-data|*.*";
      return RunOpenDialog(false) && !ChosenFiles.empty() ? ChosenFiles.front() : std::string();
    };
  if (GenerateExportReport->isChecked()) {
    const auto name = platform::Dialogs::InputQuery("enter filename for ASCII report", "", "");
    ReportName = platform::AnsiTextToPath(name.value_or(""));
    request.ReportFile = Settings.ProjectDirectory + "/" + ReportName + ".export.txt";
  }
  // The compact layout already has its name in FixedBaseName, so no further query is set up there.
  if (ManualOutputName->isChecked() && !Compact())
    request.ManualName = [](const std::string& input, const std::string& base) -> std::optional<std::string> {
      // The query shows and takes the system's Windows-1252 text; the names
      // it offers and the one it gives back are file names.
      const auto name = platform::Dialogs::InputQuery("enter filename (without path and extension)",
                                                      "for " + platform::PathToAnsiText(input),
                                                      platform::PathToAnsiText(base));
      // A cancelled query is passed on as no value, which keeps it distinct from a name that was
      // left empty.
      if (!name) return std::nullopt;
      // One name component: "../x" must not lead the output out of its folder.
      return platform::SafeFileNameComponent(platform::AnsiTextToPath(*name));
    };
  request.Ascii.XScale = xScale_;
  request.Ascii.YScale = yScale_;
  request.Ascii.Threshold = threshold_;
  TExportBatchHooks hooks;
  hooks.Log = [this](const std::string& line) {
    // Adds a line and paints it at once, because the click handler is still running and the event
    // loop has no turn to repaint the list.
    ListBox1->addItem(platform::MessageTextToQString(line)); // the lines name input and output files
    ListBox1->repaint();
  };
  hooks.Progress = [this](const std::string& line) {
    // Overwrites the last line instead of adding one, so running progress takes a single row.
    // While the list is empty there is no row to change and the text is dropped.
    if (ListBox1->count() > 0) ListBox1->item(ListBox1->count() - 1)->setText(platform::MessageTextToQString(line));
    ListBox1->repaint();
  };
  RunExportBatch(request, hooks);
  // The picks belong to this run only; the next bitmap export with picks asks again.
  ChosenPickFiles.clear();
  // Shows what was really used: a coordinate factor changed by SnapCoordinateScaling, a replaced
  // file filter, or the earlier value where an entry was not accepted.
  UpdateFormatControls();
}

void TDataExportForm::CloseButtonClick() {
  accept();
  // Called after accept, so the dialog has already been ended when the owner hears of it. The
  // callback may be unset, hence the test.
  if (OnClosed) OnClosed();
}
