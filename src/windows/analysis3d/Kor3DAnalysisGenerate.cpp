// The 3D window's "&Generate 3D-file from 2D-lines" panel (GenerateGroupBox)
// with its commands "load 2D-files", "min/max.xy coord.", "show lines",
// "2D-lines statistics", "Start" and "Cancel", and "Generate single
// &Timeslices", which runs the time-slice dialog. The builds are
// volume3d/Generate3DFromLines; the raster values live in
// TimeSliceParameters and the project's PARM.TSL.
#include "windows/analysis3d/Kor3DAnalysisForm.h"

#include "analysis3d/View3DState.h"
#include "base/NumberText.h"
#include "datafile/FileHeader.h"
#include "datafile/ProjectTree.h"
#include "datafile/TraceRecord.h"
#include "geometry/LineMap.h"
#include "geometry/LineStatistics.h"
#include "geometry/TraceHeaderOperations.h"
#include "model/HeaderGlobals.h"
#include "model/ProcessingStatus.h"
#include "model/Settings.h"
#include "model/TimeSliceParameters.h"
#include "platform/Dialogs.h"
#include "platform/FloatText.h"
#include "platform/Paths.h"
#include "platform/QtValues.h"
#include "platform/widgets/ControlMaking.h"
#include "platform/widgets/FormHelpers.h"
#include "platform/widgets/OwnedModalRun.h"
#include "platform/widgets/WindowRunGuard.h"
#include "volume3d/Generate3DFromLines.h"
#include "volume3d/Read3DData.h"
#include "volume3d/TimeSliceFile.h"
#include "volume3d/Volume3DState.h"
#include "windows/analysis2d/DataAnalysisForm.h"
#include "windows/analysis2d/ListBoxForm.h"
#include "windows/geometry/IntChoiceForm.h"
#include "windows/geometry/LineStatisticsForm.h"
#include "windows/volume3d/TimeSlicesForm.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QFileDialog>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTimer>

#include <algorithm>
#include <functional>

using platform::AnsiToQString;
using platform::QStringToAnsi;

namespace {

// Bound for the check in StartGenerateClick: a start or end coordinate of 10000000 or more brings
// up a message, and the start then goes on with the values as they are.
constexpr double kRescaledCoordinate = 10000000;

// Runs its action after the watched widget is shown or hidden.
class TShownOrHiddenWatch : public QObject {
public:
  // The parent owns the watch, so the filter goes with the window that its action captures.
  TShownOrHiddenWatch(QObject* parent, std::function<void()> action)
      : QObject(parent), action_(std::move(action)) {}

protected:
  // The filter sees the event before the widget's own handler does, so an action that needs the
  // finished change has to put itself off, as the one in BuildGenerateControls does with a timer.
  // Returning false lets the event travel on to the widget.
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() == QEvent::Show || event->type() == QEvent::Hide) action_();
    return false;
  }

private:
  std::function<void()> action_;
};

std::string Text(const QLineEdit* e) { return QStringToAnsi(e->text()); }
void SetText(QLineEdit* e, const std::string& s) { e->setText(AnsiToQString(s)); }
// The digits follow the type of the value: ShowGenerate3DParameters asks for 10 for fields read
// back with TextToDouble and for 7 for those read back with TextToSingle.
std::string G(double x, int digits) { return platform::FormatGeneral(x, digits); }

// Takes two grid cells, the caption in the given column and the edit in the next one, so pairs in
// one row have to start at columns 0 and 2.
QLineEdit* LabelledEdit(QWidget* parent, QGridLayout* grid, int row, int column, const char* name,
                        const char* caption) {
  grid->addWidget(new QLabel(caption, parent), row, column);
  auto* e = Named(new QLineEdit(parent), name);
  grid->addWidget(e, row, column + 1);
  return e;
}

// The order of the items matters, since callers use the current index as the stored value. The
// first item added to the empty box becomes the current one, so a new box stands at index 0.
QComboBox* Combo(QWidget* parent, const char* name, const std::vector<const char*>& items) {
  auto* c = Named(new QComboBox(parent), name);
  for (const char* i : items) c->addItem(i);
  return c;
}

} // namespace

// Builds the panel hidden and connects the signals only after the start values are set. Thus
// filling the sorting and interpolation boxes does not write index 0 into TimeSliceParameters, and
// Construction3DTypeChange first runs from Load2Click.
void TKor3DAnalysis::BuildGenerateControls(QMenu* menu) {
  Load2 = Item(menu, "Load2", "&Generate 3D-file from 2D-lines");
  GenerateTimeslicesfrom2Dlines1 = Item(menu, "GenerateTimeslicesfrom2Dlines1", "Generate single &Timeslices");

  GenerateGroupBox = Named(new QGroupBox("Generate 3D-file from 2D-lines", this), "GenerateGroupBox");
  auto* grid = new QGridLayout(GenerateGroupBox);
  QWidget* g = GenerateGroupBox;
  // The index is the construction type handed to the build: 0 for equidistant lines, 1 and 2 for
  // the two interpolation schemes. A new entry in between would shift the comparisons in
  // Construction3DTypeChange and StartGenerateClick.
  Construction3DType = Combo(g, "Construction3DType",
                             {"equidistant parallel 2D-lines without interpolation",
                              "use interpolation scheme for freely distributed 2D-lines",
                              "use independent interpolation scheme for pure x- and y-2D-lines"});
  Construction3DType->setCurrentIndex(1);
  grid->addWidget(Construction3DType, 0, 0, 1, 4);
  GenerateFilepath = Combo(g, "Filepath", {"rawdata", "procdata"});
  GenerateFileFilterEdit = Named(new QLineEdit("*.??t", g), "FileFilterEdit");
  GenerateLoadDataButton = Named(new QPushButton("load 2D-files", g), "LoadDataButton");
  grid->addWidget(GenerateFilepath, 1, 0);
  grid->addWidget(GenerateFileFilterEdit, 1, 1);
  grid->addWidget(GenerateLoadDataButton, 1, 2, 1, 2);
  GenerateListBox1 = Named(new QListWidget(g), "ListBox1");
  grid->addWidget(GenerateListBox1, 2, 0, 1, 4);
  CreateSortByFilenames = Named(new QRadioButton("sort by filenames", g), "CreateSortByFilenames");
  CreateSortByCoordinates = Named(new QRadioButton("sort by coordinates", g), "CreateSortByCoordinates");
  CreateSortByFilenames->setChecked(true);
  grid->addWidget(CreateSortByFilenames, 3, 0, 1, 2);
  grid->addWidget(CreateSortByCoordinates, 3, 2, 1, 2);

  Generate3DCoordinates = Named(new QGroupBox("3D coordinates", g), "Generate3DCoordinates");
  auto* c = new QGridLayout(Generate3DCoordinates);
  QWidget* cw = Generate3DCoordinates;
  GenerateXStartEdit = LabelledEdit(cw, c, 0, 0, "GenerateXStartEdit", "XStart:");
  GenerateXEndEdit = LabelledEdit(cw, c, 0, 2, "GenerateXEndEdit", "XEnd:");
  GenerateYStartEdit = LabelledEdit(cw, c, 1, 0, "GenerateYStartEdit", "YStart:");
  GenerateYEndEdit = LabelledEdit(cw, c, 1, 2, "GenerateYEndEdit", "YEnd:");
  GenerateXRasterEdit = LabelledEdit(cw, c, 2, 0, "XRasterEdit", "x-raster:");
  GenerateYRasterEdit = LabelledEdit(cw, c, 2, 2, "YRasterEdit", "y-raster:");
  GenerateXInterpolEdit = LabelledEdit(cw, c, 3, 0, "XInterpolEdit", "x-interpol.:");
  GenerateYInterpolEdit = LabelledEdit(cw, c, 3, 2, "YInterpolEdit", "y-interpol.:");
  GenerateInterpolationBox = Combo(cw, "InterpolationBox", {"linear weight", "square weight"});
  c->addWidget(GenerateInterpolationBox, 4, 0, 1, 2);
  GenerateCreateXYCoordinates = Named(new QPushButton("min/max.xy coord.", cw), "CreateXYCoordinates");
  c->addWidget(GenerateCreateXYCoordinates, 4, 2, 1, 2);
  grid->addWidget(Generate3DCoordinates, 4, 0, 1, 4);

  Generate3DTimeRange = Named(new QGroupBox("timerange/sorting", g), "Generate3DTimeRange");
  auto* t = new QGridLayout(Generate3DTimeRange);
  QWidget* tw = Generate3DTimeRange;
  GenerateTimeEndEdit = LabelledEdit(tw, t, 0, 0, "TimeEndEdit", "time end:");
  InputScalingEdit = LabelledEdit(tw, t, 0, 2, "InputScalingEdit", "data scaling:");
  InputScalingEdit->setText("1");
  t->addWidget(new QLabel("sorting:", tw), 1, 0);
  // The index is stored as TimeSliceParameters.Sorting. Entry 0 has to stay the file header
  // choice, because StartGenerateClick and ShowLinesGenerateClick take the other entries as trace
  // header coordinates.
  GenerateSortingBox = Combo(tw, "SortingBox",
                             {"fileheader coordinates", "receiver coordinates", "midpoint coordinates", "CMP coordinates"});
  t->addWidget(GenerateSortingBox, 1, 1);
  t->addWidget(new QLabel("time incr. factor:", tw), 1, 2);
  TimeIncrementSpinEdit = Named(new QSpinBox(tw), "TimeIncrementSpinEdit");
  TimeIncrementSpinEdit->setRange(1, 100);
  t->addWidget(TimeIncrementSpinEdit, 1, 3);
  grid->addWidget(Generate3DTimeRange, 5, 0, 1, 4);

  EquidistantGroupBox = Named(new QGroupBox("equidistant lines", g), "EquidistantGroupBox");
  auto* e = new QGridLayout(EquidistantGroupBox);
  LineIncrementEdit = LabelledEdit(EquidistantGroupBox, e, 0, 0, "LineIncrementEdit", "line-increment:");
  grid->addWidget(EquidistantGroupBox, 6, 0, 1, 4);

  FileName3DEdit = LabelledEdit(g, grid, 7, 0, "FileName3DEdit", "3D-filename:");
  UpdateTraceheaderCoordinates =
      Named(new QCheckBox("update traceheader coordinates", g), "UpdateTraceheaderCoordinates");
  AddXYScansByXOR = Named(new QCheckBox("add x-y-scans by choosing the max. abs. value", g), "AddXYScansByXOR");
  AddXYScansApplyMeanFilter =
      Named(new QCheckBox("apply mean filter in time direction", g), "AddXYScansApplyMeanFilter");
  AddXYScansApplyMeanFilterSize = Named(new QSpinBox(g), "AddXYScansApplyMeanFilterSize");
  AddXYScansApplyMeanFilterSize->setRange(1, 100);
  grid->addWidget(UpdateTraceheaderCoordinates, 8, 0, 1, 4);
  grid->addWidget(AddXYScansByXOR, 9, 0, 1, 4);
  grid->addWidget(AddXYScansApplyMeanFilter, 10, 0, 1, 3);
  grid->addWidget(AddXYScansApplyMeanFilterSize, 10, 3);
  ShowLinesGenerate = Named(new QPushButton("show lines", g), "ShowLinesGenerate");
  ProjectStatistics = Named(new QPushButton("2D-lines statistics", g), "ProjectStatistics");
  StartGenerate = Named(new QPushButton("Start", g), "StartGenerate");
  CancelGenerate = Named(new QPushButton("Cancel", g), "CancelGenerate");
  grid->addWidget(ShowLinesGenerate, 11, 0);
  grid->addWidget(ProjectStatistics, 11, 1);
  grid->addWidget(StartGenerate, 11, 2);
  grid->addWidget(CancelGenerate, 11, 3);
  if (layout()) layout()->addWidget(GenerateGroupBox);
  // Hidden before the watch is installed, so this first hide does not set off a new layout of the
  // window.
  GenerateGroupBox->hide();
  // The panel takes its room from the view area. Whichever way it is left
  // (a start done or refused, Cancel) the area grows back without the
  // window changing size: once the panel's change is through, the window's
  // layout gives the area its room at once and the options panel and the
  // view are laid out and drawn for it again.
  GenerateGroupBox->installEventFilter(new TShownOrHiddenWatch(this, [this] {
    // Waits for the event loop to come round, when the show or hide is complete. With the window
    // as context object the call is dropped if the window is destroyed first.
    QTimer::singleShot(0, this, [this] {
      if (layout()) {
        layout()->invalidate();
        layout()->activate();
      }
      // A window that is hidden or still being set up is left alone; only its layout has been
      // activated by then.
      if (isVisible() && !View3D.Kor3DSetupPending) {
        // As after toggling the colour bars: laid out even when the area
        // has the size it had when last measured (a run in between may have
        // laid the boxes out for the shrunk area).
        FormResize(ShowColorBars);
        update();
      }
    });
  }));

  connect(Load2, &QAction::triggered, this, [this] { Load2Click(); });
  connect(GenerateTimeslicesfrom2Dlines1, &QAction::triggered, this, [this] { GenerateTimeslicesfrom2Dlines1Click(); });
  connect(Construction3DType, &QComboBox::currentIndexChanged, this, [this] { Construction3DTypeChange(); });
  // Both radio buttons lead to the same handler, which asks for the checked one itself. The
  // clicked signal comes once per user click, whereas toggled would come from both buttons at each
  // change.
  connect(CreateSortByFilenames, &QRadioButton::clicked, this, [this] { CreateSortByFilenamesClick(); });
  connect(CreateSortByCoordinates, &QRadioButton::clicked, this, [this] { CreateSortByFilenamesClick(); });
  connect(GenerateLoadDataButton, &QPushButton::clicked, this, [this] { GenerateLoadDataButtonClick(); });
  connect(GenerateCreateXYCoordinates, &QPushButton::clicked, this, [this] { GenerateCreateXYCoordinatesClick(); });
  connect(ShowLinesGenerate, &QPushButton::clicked, this, [this] { ShowLinesGenerateClick(); });
  connect(ProjectStatistics, &QPushButton::clicked, this, [this] { ProjectStatisticsClick(); });
  // The generation lets events through: a second start is refused, and
  // neither this window nor the 2D window it disables goes before it ends.
  connect(StartGenerate, &QPushButton::clicked, this, [this] {
    platform::RunOfWindow(this, [this] {
      // The guard is a local of the whole run, so it also spans the modal result list and the
      // reading of the new volume at the end of StartGenerateClick.
      const platform::TWindowRunGuard analysis(Windows.DataAnalysis);
      StartGenerateClick();
    });
  });
  connect(CancelGenerate, &QPushButton::clicked, this, [this] { CancelGenerateClick(); });
  // The filter edit serves the procdata choice only.
  connect(GenerateFilepath, &QComboBox::currentTextChanged, this, [this](const QString& text) {
    // Compares with the item text given to Combo above, so renaming that entry there alone would
    // make each choice count as procdata.
    GenerateSwitches.RawData = text == "rawdata";
    GenerateFileFilterEdit->setEnabled(!GenerateSwitches.RawData);
  });
  // Set by hand because the box already stands at "rawdata" and the connection above acts only on
  // a change.
  GenerateFileFilterEdit->setEnabled(false);
  // Qt reports index -1 when a box has no current item; such a value is not stored.
  connect(GenerateSortingBox, &QComboBox::currentIndexChanged, this, [](int item) {
    if (item >= 0) TimeSliceParameters.Sorting = item;
  });
  connect(GenerateInterpolationBox, &QComboBox::currentIndexChanged, this, [](int item) {
    if (item >= 0) TimeSliceParameters.InterpolationType = item;
  });
  connect(UpdateTraceheaderCoordinates, &QCheckBox::toggled, this, [this](bool on) { GenerateSwitches.UpdateTraceHeaders = on; });
  connect(AddXYScansByXOR, &QCheckBox::toggled, this, [this](bool on) { GenerateSwitches.AddByMaxAbs = on; });
  // The switch keeps the tick even while the check box is disabled, so StartGenerateClick also
  // asks whether the box is enabled.
  connect(AddXYScansApplyMeanFilter, &QCheckBox::toggled, this, [this](bool on) { GenerateSwitches.MeanFilter = on; });
}

// The parameter file has to be read before ShowGenerate3DParameters, which copies
// TimeSliceParameters into the fields; the other way round the panel would show the values from
// before the reading.
void TKor3DAnalysis::Load2Click() {
  GenerateGroupBox->show();
  Volume3DState.Volume3DInRam[0] = true;
  Construction3DTypeChange();
  ReadTimeSliceParameterFile("", true);
  ShowGenerate3DParameters();
}

// Fits the panel to the construction type. Type 0 swaps the coordinate and time groups for the
// line increment, while types 1 and 2 differ only in the mean filter, which is open to type 2
// alone.
void TKor3DAnalysis::Construction3DTypeChange() {
  const bool equidistant = Construction3DType->currentIndex() == 0;
  Generate3DCoordinates->setVisible(!equidistant);
  Generate3DTimeRange->setVisible(!equidistant);
  EquidistantGroupBox->setVisible(equidistant);
  GenerateCreateXYCoordinates->setEnabled(!equidistant);
  UpdateTraceheaderCoordinates->setEnabled(equidistant);
  // With interpolation the trace header update is not optional: the box is ticked and locked.
  // Ticking it fires toggled, which sets GenerateSwitches.UpdateTraceHeaders. On a return to type
  // 0 the tick stays, but the user may remove it.
  if (!equidistant) UpdateTraceheaderCoordinates->setChecked(true);
  AddXYScansByXOR->setEnabled(!equidistant);
  AddXYScansApplyMeanFilter->setEnabled(Construction3DType->currentIndex() == 2);
}

// The listed names in their order.
static std::vector<std::string> ListEntries(const QListWidget* list) {
  std::vector<std::string> names;
  // Takes the rows as they stand, so the order shown in the list is the order in which the lines
  // reach the build. The entries are bare file names; callers supply Generate3DFileDirectory.
  for (int i = 0; i < list->count(); ++i) names.push_back(platform::QStringToPath(list->item(i)->text()));
  return names;
}

// Reads the names out, has SortLineFileList order them and fills the list again. It serves both
// radio buttons and is also called by StartGenerateClick for equidistant lines.
void TKor3DAnalysis::CreateSortByFilenamesClick() {
  std::vector<std::string> names = ListEntries(GenerateListBox1);
  const bool byCoordinates = CreateSortByCoordinates->isChecked();
  SortLineFileList(names, Generate3DFileDirectory, byCoordinates);
  // Sorting has to be off before the refill, as the list would otherwise place each added name
  // alphabetically and undo an order by coordinates.
  GenerateListBox1->setSortingEnabled(false);
  GenerateListBox1->clear();
  for (const std::string& n : names) GenerateListBox1->addItem(platform::PathToQString(n));
  // Switched on again only for the order by names; in coordinate order it has to stay off to keep
  // the rows where they are.
  GenerateListBox1->setSortingEnabled(!byCoordinates);
}

void TKor3DAnalysis::GenerateLoadDataButtonClick() {
  const bool raw = GenerateSwitches.RawData;
  std::string folder, filter;
  if (!raw) {
    Settings.FileNameFilter = Text(GenerateFileFilterEdit);
    folder = ProjectSubdirectory(Settings.ProjectDirectory, "PROCDATA") + "/";
    filter = "procdata - filter |" + Settings.FileNameFilter;
  } else {
    folder = ProjectSubdirectory(Settings.ProjectDirectory, "ROHDATA") + "/";
    filter = "rohdata(*.dat)|*.dat";
  }
  // The dialog's lambda appends to this member, so it has to start empty, or files from an earlier
  // choice would be listed again.
  GenerateDialogFiles.clear();
  OpenDialogTitle = "multi file choice";
  OpenDialogFolder = folder;
  OpenDialogFilter = filter;
  const int result = platform::Dialogs::RunModal("OpenFileDialog1", [&] {
    QFileDialog dialog(this, "multi file choice", platform::PathToQString(folder));
    dialog.setNameFilters(platform::FileDialogNameFilters(filter));
    dialog.setFileMode(QFileDialog::ExistingFiles);
    if (dialog.exec() != QDialog::Accepted) return static_cast<int>(platform::mrCancel);
    for (const QString& f : dialog.selectedFiles()) GenerateDialogFiles.push_back(platform::QStringToPath(f));
    return static_cast<int>(platform::mrOk);
  });
  // On Cancel the former list and Generate3DFileDirectory stay as they were.
  if (result != platform::mrOk) return;
  ChosenFileCount = static_cast<std::int32_t>(GenerateDialogFiles.size());
  if (ChosenFileCount >= 1) {
    // One directory serves the whole list and is taken from the first file. Choosing a/l1.dat and
    // a/l2.dat stores the directory a and lists l1.dat and l2.dat. A new choice replaces the list
    // and does not add to it.
    Generate3DFileDirectory = platform::ExtractFileDir(GenerateDialogFiles.front());
    GenerateListBox1->clear();
    GenerateListBox1->setSortingEnabled(true);
    for (const std::string& f : GenerateDialogFiles) GenerateListBox1->addItem(platform::PathToQString(platform::ExtractFileName(f)));
  }
  GenerateDialogFiles.clear();
}

// Copies the fields into TimeSliceParameters one after another and stops at the first text that is
// not a number. The copy is not undone: with a bad x-raster the four coordinates before it are
// already new, while the y-raster and all that follows, both boxes included, keep their former
// values. Callers therefore have to look at conversionError before relying on the set.
void TKor3DAnalysis::GetGenerate3DParameters(bool& conversionError) {
  conversionError = false;
  TTimeSliceParameters& p = TimeSliceParameters;
  try {
    TextToSingle(Text(LineIncrementEdit), GenerateLineIncrement);
    TextToDouble(Text(GenerateXStartEdit), p.XStart);
    TextToDouble(Text(GenerateXEndEdit), p.XEnd);
    TextToDouble(Text(GenerateYStartEdit), p.YStart);
    TextToDouble(Text(GenerateYEndEdit), p.YEnd);
    TextToSingle(Text(GenerateXRasterEdit), p.XRaster);
    TextToSingle(Text(GenerateYRasterEdit), p.YRaster);
    TextToSingle(Text(GenerateXInterpolEdit), p.XInterpolation);
    TextToSingle(Text(GenerateYInterpolEdit), p.YInterpolation);
    TextToSingle(Text(GenerateTimeEndEdit), p.TimeEnd);
    TextToSingle(Text(InputScalingEdit), p.InputScaling);
  } catch (const EConvertError&) {
    conversionError = true;
    return;
  }
  if (GenerateSortingBox->currentIndex() >= 0) p.Sorting = GenerateSortingBox->currentIndex();
  if (GenerateInterpolationBox->currentIndex() >= 0) p.InterpolationType = GenerateInterpolationBox->currentIndex();
}

// The counterpart of GetGenerate3DParameters for the fields kept in TimeSliceParameters. The line
// increment is not among them and keeps the text it has.
void TKor3DAnalysis::ShowGenerate3DParameters() {
  TTimeSliceParameters& p = TimeSliceParameters;
  SetText(GenerateXStartEdit, G(p.XStart, 10));
  SetText(GenerateXEndEdit, G(p.XEnd, 10));
  SetText(GenerateYStartEdit, G(p.YStart, 10));
  SetText(GenerateYEndEdit, G(p.YEnd, 10));
  SetText(GenerateXRasterEdit, G(p.XRaster, 7));
  SetText(GenerateYRasterEdit, G(p.YRaster, 7));
  SetText(GenerateXInterpolEdit, G(p.XInterpolation, 7));
  SetText(GenerateYInterpolEdit, G(p.YInterpolation, 7));
  SetText(GenerateTimeEndEdit, G(p.TimeEnd, 7));
  SetText(InputScalingEdit, G(p.InputScaling, 7));
  if (p.Sorting < 0) p.Sorting = 0;
  // A stored index beyond the list is cut to the last entry: 7 becomes 3 with four entries. If
  // that moves the box, its change signal writes the 3 back into TimeSliceParameters.
  GenerateSortingBox->setCurrentIndex(std::min(p.Sorting, GenerateSortingBox->count() - 1));
  GenerateInterpolationBox->setCurrentIndex(std::clamp(p.InterpolationType, 0, GenerateInterpolationBox->count() - 1));
}

// Numbers typed into the fields are not taken over here, whereas a changed sorting or
// interpolation type was already stored by its box's signal.
void TKor3DAnalysis::CancelGenerateClick() { GenerateGroupBox->hide(); }

// Checks the input, copies the panel's choices into a TGenerate3DRun, has the build for the
// construction type write the file, updates its trace headers if wanted and loads the result as
// volume 1. Refusals before begin() can simply return; after begin() each way out has to pass
// finish(), or the windows would stay disabled. A failed build also clears the volume's file name,
// so that it does not point to a file that was not completed.
void TKor3DAnalysis::StartGenerateClick() {
  auto& status = ProcessingStatus;
  auto& s = Volume3DState;
  const TTimeSliceParameters& p = TimeSliceParameters;
  bool error = false;
  GetGenerate3DParameters(error);
  if (p.XStart >= kRescaledCoordinate || p.XEnd >= kRescaledCoordinate || p.YStart >= kRescaledCoordinate ||
      p.YEnd >= kRescaledCoordinate) {
    // Puts the values as read back into the fields, so that the user sees the numbers the message
    // is about.
    ShowGenerate3DParameters();
    platform::ShowInformation("3D-coordinates > 10000000 - the coordinates might have been rescaled - please check");
  }
  if (error) {
    platform::ShowInformation("wrong 3D-input parameters - please check");
    return;
  }
  const std::string name = platform::EditPath(FileName3DEdit);
  if (name.empty()) {
    platform::ShowError("no file name entered");
    return;
  }
  TDataAnalysis* analysis = Windows.DataAnalysis;
  // Remembered before begin() disables the 2D window, so that finish() puts back its former state
  // and does not enable a window that was disabled beforehand.
  const bool analysisEnabled = analysis && analysis->isEnabled();
  // A name such as block becomes block.DAT in the project's ROHDATA folder.
  s.Volume3DFileName[1] = platform::JoinPath(ProjectSubdirectory(Settings.ProjectDirectory, "ROHDATA"), name + ".DAT");
  TraceIo.OutputDataFileName = s.Volume3DFileName[1];

  TGenerate3DRun run;
  run.LineDirectory = Generate3DFileDirectory;
  run.OutputDataFile = s.Volume3DFileName[1];
  run.ConstructionType = Construction3DType->currentIndex();
  run.TimeFactor = std::max(1, TimeIncrementSpinEdit->value());
  run.InputScalingText = Text(InputScalingEdit);
  run.AddByMaxAbs = GenerateSwitches.AddByMaxAbs;
  // A tick set under type 2 survives the change to type 1, where the box is disabled; the second
  // condition keeps the filter out of such a run.
  run.MeanFilter = GenerateSwitches.MeanFilter && AddXYScansApplyMeanFilter->isEnabled();
  run.MeanFilterSize = AddXYScansApplyMeanFilterSize->value();
  // Index 0 means the file header coordinates, so the entries 1 to 3 give true.
  run.TraceHeaderSorting = GenerateSortingBox->currentIndex() > 0;

  const auto begin = [&] {
    status.Show();
    setEnabled(false);
    if (analysis) analysis->setEnabled(false);
    status.Memo1.Clear();
    status.Memo1.Add("generating 3D-file");
  };
  // Called after success and failure alike, so the panel's values reach the parameter file even
  // when the build failed. Hiding the panel at the end sets off the watch that gives the view its
  // room back.
  const auto finish = [&] {
    setEnabled(true);
    if (analysis) analysis->setEnabled(analysisEnabled);
    status.Close();
    bool ignored = false;
    GetGenerate3DParameters(ignored);
    WriteTimeSliceParameterFile("", true);
    GenerateGroupBox->hide();
  };
  // Has to run after the build, since it works on the finished output file, and before finish(),
  // while the windows are still disabled. The parameter file name is put into the shared Header
  // before the operation starts.
  const auto updateTraceHeaders = [&] {
    if (!GenerateSwitches.UpdateTraceHeaders) return;
    Header.FourthParameterFileName = ParameterFileNameOf(run.OutputDataFile);
    bool failed = false;
    ApplyTraceHeaderOperation(run.OutputDataFile, "fileheader 3D", failed);
  };
  std::vector<std::string> listLines;
  if (run.ConstructionType != 0) {
    run.Lines = ListEntries(GenerateListBox1);
    begin();
    bool failed = false;
    BuildInterpolated3DFile(run, failed);
    if (failed) {
      finish();
      s.Volume3DFileName[1].clear();
      return;
    }
    updateTraceHeaders();
    finish();
  } else {
    // Orders the list again by the radio button that is checked now, so the lines go to the build
    // in that order even if the button was not clicked after loading.
    CreateSortByFilenamesClick();
    run.Lines = ListEntries(GenerateListBox1);
    GetGenerate3DParameters(error);
    // Only equidistant lines use the increment, so zero is refused here alone. This comes before
    // begin(), hence there is nothing for finish() to restore.
    if (GenerateLineIncrement == 0) {
      platform::ShowError("line increment = 0");
      s.Volume3DFileName[1].clear();
      return;
    }
    run.LineIncrement = GenerateLineIncrement;
    begin();
    // The bar is scaled to one step per listed line: 12 lines give a maximum of 12.
    status.ProgressBar1.SetMax(static_cast<std::int32_t>(run.Lines.size()));
    status.ProgressBar1.SetPosition(0);
    status.ProgressBar1.SetStep(1);
    const TEquidistantResult result = BuildEquidistant3DFile(run);
    if (!result.Done) {
      finish();
      s.Volume3DFileName[1].clear();
      return;
    }
    updateTraceHeaders();
    finish();
    // The caption goes in first, as the heading above the lines the build returned.
    listLines.push_back(kEquidistantListCaption);
    listLines.insert(listLines.end(), result.ListLines.begin(), result.ListLines.end());
    // Run modally (not shown before), owned here and deleted once, however
    // it was closed.
    auto* list = new TListBoxForm(this);
    list->SetLines(listLines);
    platform::RunOwnedModal("ListBoxForm", list);
  }
  // The new file is the loaded one (unprocessed until the processing dialog exists).
  s.Volume3DInRam[0] = true;
  s.Volume3DProcessingMode[1] = 0;
  std::string file = s.Volume3DFileName[1];
  bool readError = false;
  Read3DDataIntoRam(file, readError, 1, s.Volume3D, 0, false);
  // Comes last because the view needs the volume that was just read into s.Volume3D.
  Set3DView(StartGenerate, true, 1, true, true);
}

// Writes the extent of the listed lines into the four coordinate fields only. TimeSliceParameters
// gets the new values when the fields are next read, at the latest by Start.
void TKor3DAnalysis::GenerateCreateXYCoordinatesClick() {
  bool error = false;
  GetGenerate3DParameters(error);
  QApplication::setOverrideCursor(Qt::WaitCursor);
  TLinesExtent e;
  const bool read = LinesXYExtent(ListEntries(GenerateListBox1), Generate3DFileDirectory, e);
  // Qt keeps override cursors on a stack, so this has to come before the return below, or the wait
  // cursor would remain.
  QApplication::restoreOverrideCursor();
  // If the lines cannot be read or no coordinates are found, the fields keep what the user
  // entered.
  if (!read || !e.Found) return;
  SetText(GenerateXStartEdit, G(e.XMin, 10));
  SetText(GenerateXEndEdit, G(e.XMax, 10));
  SetText(GenerateYStartEdit, G(e.YMin, 10));
  SetText(GenerateYEndEdit, G(e.YMax, 10));
}

// Hands the listed lines to the shared choice form, which is created on first use and then kept in
// Windows for later calls.
void TKor3DAnalysis::ShowLinesGenerateClick() {
  if (!Windows.IntChoiceForm) Windows.IntChoiceForm = new TIntChoiceForm();
  TIntChoiceForm* form = Windows.IntChoiceForm;
  // A form that is still open is closed before its list is refilled, so that it is opened afresh
  // in the mode needed here.
  if (form->isVisible()) form->close();
  form->InputListBox->clear();
  for (const std::string& n : ListEntries(GenerateListBox1)) form->InputListBox->addItem(AnsiToQString(n));
  // Generate3DFileDirectory carries no closing slash, so it is added here for the line map.
  LineMap.LineDirectory = Generate3DFileDirectory + "/";
  form->UseTraceHeaderCoordinates->setChecked(GenerateSortingBox->currentIndex() != 0);
  // FormShow is called by hand with the mode, after the list, the directory and the check box have
  // been set and before the form appears.
  form->FormShow(kShowLinesFor3DGenerationMode);
  form->show();
}

// Gives the statistics form the full paths to work on and lists the bare names for display, both
// in the order of the panel's list.
void TKor3DAnalysis::ProjectStatisticsClick() {
  TProjectStatisticsForm* form = ProjectStatisticsForm(this);
  if (form->isVisible()) form->close();
  std::vector<std::string> paths;
  for (const std::string& n : ListEntries(GenerateListBox1)) paths.push_back(platform::JoinPath(Generate3DFileDirectory, n));
  SetLineStatisticsFiles(form->Statistics, paths);
  form->ListBox1->clear();
  // Entries are numbered from 1 while the paths count from 0, so the first path appears as number
  // 1.
  for (std::size_t i = 0; i < paths.size(); ++i)
    form->ListBox1->addItem(platform::MessageTextToQString(LineStatisticsEntryText(static_cast<int>(i + 1), platform::ExtractFileName(paths[i]))));
  form->Filepath->setCurrentText(GenerateFilepath->currentText());
  form->FileFilterEdit->setText(GenerateFileFilterEdit->text());
  form->FormShow();
  form->show();
  // An empty list still opens the form, but nothing is computed; the plot is drawn only when the
  // computation reports success.
  if (!paths.empty() && form->ComputeProjectStatistics()) form->ReplotClick();
}

// The dialog is run through its own ShowModal, passed as the runner, whereas the result list in
// StartGenerateClick is run by its name.
void TKor3DAnalysis::GenerateTimeslicesfrom2Dlines1Click() {
  auto* dialog = new TGenerateTimeslices(this);
  platform::RunOwnedModal(dialog, [dialog] { return dialog->ShowModal(); });
}
