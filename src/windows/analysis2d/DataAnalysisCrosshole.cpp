// The crosshole panel of the 2D window and its commands: load the instrument
// files of a survey, give them depths, and turn them into one depth file per
// receiver channel (conversion, optional dewow and band-pass, split by
// channel, optional positions along two measured boreholes).
#include "windows/analysis2d/DataAnalysisCrosshole.h"

#include "analysis2d/BoxLayout.h"
#include "analysis2d/SlotLoading.h"
#include "base/NumberText.h"
#include "datafile/ProjectTree.h"
#include "datafile/SlotHeader.h"
#include "exchange/CrossholeConversion.h"
#include "exchange/ImportConversion.h"
#include "geometry/BoreholeGeometry.h"
#include "model/HeaderGlobals.h"
#include "model/ProcessingStatus.h"
#include "model/Settings.h"
#include "platform/Dialogs.h"
#include "platform/Paths.h"
#include "platform/QtValues.h"
#include "windows/analysis2d/DataAnalysisForm.h"
#include "windows/cube3d/Cube3DForm.h"
#include "windows/geometry/TraceHeaderTabellaForm.h"

#include <QBoxLayout>
#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QGridLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QTableWidget>

#include <algorithm>
#include <filesystem>

namespace {

using platform::AnsiToQString;
using platform::QStringToAnsi;

// Builds a foldable panel for crosshole surveys and runs the steps behind its buttons. Loading
// fills the file list and the grid; the depth and sort buttons read the grid into entries, change
// them and write them back. Generating depth files reads grid and edits, converts the originals
// into one combined profile, filters it and splits it by channel. The panel keeps list, positions
// and choices between clicks, while folders live in the global Settings. Originals must be loaded
// first, as an empty list stops the generation. Showing or folding the panel also moves the left
// edge of the plot boxes.
constexpr int kPanelWidth = 280;
constexpr int kSmallPanelWidth = 20;
// The row count of an emptied grid, not a limit: SetCrossholeGridRow adds rows for a longer list.
constexpr int kGridRows = 9;

// Hands back the pointer with its own type, so that a widget can be created, named and assigned in
// one expression.
template <class T> T* Named(T* w, const char* name) {
  w->setObjectName(name);
  return w;
}

QPushButton* Button(QWidget* parent, const char* name, const char* caption) {
  return Named(new QPushButton(caption, parent), name);
}

QLineEdit* Edit(QWidget* parent, const char* name, const char* text = "") {
  auto* e = Named(new QLineEdit(text, parent), name);
  e->setFixedWidth(70);
  return e;
}

// A label and its edit in the next row of a grid.
QLineEdit* LabelledEdit(QGridLayout* g, int row, int column, const char* name, const char* label,
                        const char* text = "") {
  // The grid layout must already be installed on a widget, because label and edit take that widget
  // as their parent.
  QWidget* parent = g->parentWidget();
  g->addWidget(new QLabel(label, parent), row, column);
  QLineEdit* e = Edit(parent, name, text);
  g->addWidget(e, row, column + 1);
  return e;
}

// The number of an edit into value (an empty edit leaves it); throws
// EConvertError for a text that is no number.
void EditNumber(const QLineEdit* edit, float& value) { TextToSingle(QStringToAnsi(edit->text()), value); }

// Keeps the panel beside the boxes, from the top of the plot area down.
class TPlotAreaFollower : public QObject {
public:
  // The panel is the follower's QObject parent and so deletes it; Qt drops the event filter of a
  // deleted object by itself, so no removal is needed.
  TPlotAreaFollower(QWidget* area, QWidget* panel) : QObject(panel), area_(area), panel_(panel) {
    area->installEventFilter(this);
  }
  // Keeps the panel's current width, so a new fixed width has to be set before this call. The
  // height follows the area but stays at 100 or more: an area 40 high still gives a panel of 100.
  void Place() { panel_->setGeometry(0, area_->y(), panel_->width(), std::max(area_->height(), 100)); }

protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (watched == area_ && (event->type() == QEvent::Resize || event->type() == QEvent::Move)) Place();
    // False passes the event on; true would keep the plot area from handling its own resize.
    return false;
  }

private:
  QWidget* area_;
  QWidget* panel_;
};

// Asks for one file with the dialog's title set for the question; the
// dialog gets its own title back afterwards.
std::string AskFile(const std::string& title, const std::string& folder) {
  // The dialog state is shared with the other open commands, hence the title is cleared whether or
  // not a file was chosen. An empty result means that the user cancelled.
  auto& d = DataAnalysisState.OpenFileDialog1;
  d.Title = title;
  std::vector<std::string> files;
  const bool chosen = RunOpenFileDialog(folder, "borehole deviation files (*.*)|*.*", false, files);
  d.Title.clear();
  return chosen && !files.empty() ? files.front() : "";
}

// A trajectory that does not open or holds no point cannot place a trace.
bool TrajectoryUsable(const std::string& file) {
  std::vector<TBoreholePoint> points;
  if (!ReadBoreholeTrajectory(file, points)) return false;
  if (points.empty()) {
    platform::ShowError("error during reading from borehole file " + file);
    return false;
  }
  return true;
}

// Row i of the grid for entry i of the loaded list, with the positions the
// list held (an empty cell keeps its entry's position). False when a cell
// holds no number (the standard conversion message has been shown).
bool ReadCrossholeGrid(TCrossholePanel& p, std::vector<TCrossholeEntry>& entries) {
  // The number of loaded files decides how many rows are read, so text typed in rows below the
  // list is ignored. Names come from the grid, which may be sorted differently from Files.
  entries.resize(p.Files.size());
  try {
    for (std::size_t i = 0; i < entries.size(); ++i) {
      // Preset before the cell is read, since an empty cell leaves the value alone. With stored
      // positions 1 and 2 and the second cell emptied, entry 2 keeps 2.
      entries[i].Position = i < p.Positions.size() ? p.Positions[i] : 0;
      p.GetCrossholeGridRow(static_cast<int>(i) + 1, entries[i].Name, entries[i].Position);
    }
  } catch (const EConvertError& e) {
    platform::ShowError(e.what());
    return false;
  }
  // Reached only when every row converted; after a bad cell the stored positions stay as they
  // were.
  p.Positions.clear();
  for (const TCrossholeEntry& e : entries)
    p.Positions.push_back(e.Position);
  return true;
}

// Writes rows 1 to n and leaves the rows below untouched, so a caller with a possibly shorter list
// has to call InitCrossholeGrid first. Positions is rebuilt alongside, in the same order as the
// rows, because ReadCrossholeGrid falls back on it by index.
void WriteCrossholeGrid(TCrossholePanel& p, const std::vector<TCrossholeEntry>& entries) {
  p.Positions.clear();
  for (std::size_t i = 0; i < entries.size(); ++i) {
    p.SetCrossholeGridRow(static_cast<int>(i) + 1, entries[i].Name, entries[i].Position);
    p.Positions.push_back(entries[i].Position);
  }
}

// "program directory" works in the program's own data folder (the program
// folder itself may not be written); "data directory" in the folder of the
// instrument files, with its project folders.
void ApplyCrossholeWorkingDirectory(int item) {
  // The mode is stored even if the data directory is chosen before any import folder is known; the
  // project directory then stays unchanged until files are loaded.
  Settings.WorkingDirectoryMode = item;
  if (item == 0) {
    Settings.ProjectDirectory = Settings.ProgramDataDirectory;
  } else if (!Settings.ImportDirectory.empty()) {
    Settings.ProjectDirectory = Settings.ImportDirectory;
    CreateProjectSubdirectories(Settings.ProjectDirectory);
  }
}

// True when the panel was opened from the module menu. The working directory choice is then hidden
// and not applied on loading, and the files go to subfolders of the project directory.
bool TestMode() { return Settings.CrossholeFromModuleMenu; }

void LoadOriginalFiles(TCrossholePanel& p) {
  const std::string start =
      TestMode() ? platform::JoinPath(Settings.ProjectDirectory, "ASCII") + "/" : Settings.ProjectDirectory;
  std::vector<std::string> chosen;
  const bool confirmed = RunOpenFileDialog(start, kCrossholeOriginalsFilter, true, chosen);
  if (confirmed && !chosen.empty()) {
    // The filter picked in the dialog selects the instrument format. It is kept in the panel
    // because the generation looks up the format code from it later, when the shared dialog may
    // have been used for something else.
    p.FilterIndex = DataAnalysisState.OpenFileDialog1.FilterIndex;
    SetCrossholeImportFormat(p.FilterIndex);
    // Too many files do not cancel the loading: after the message the list goes on with the first
    // kMaxCrossholeFiles of them.
    if (chosen.size() > static_cast<std::size_t>(kMaxCrossholeFiles)) {
      platform::ShowError("max.number of datafiles of " + std::to_string(kMaxCrossholeFiles) + " reached");
      chosen.resize(static_cast<std::size_t>(kMaxCrossholeFiles));
    }
    const std::vector<TCrossholeEntry> entries = CrossholeEntriesOf(chosen);
    // Clears the rows of the previous list, which a shorter new one would not overwrite.
    p.InitCrossholeGrid();
    p.Files.clear();
    for (const TCrossholeEntry& e : entries)
      p.Files.push_back(e.Name);
    WriteCrossholeGrid(p, entries);
    // Has to precede the working directory step below, which takes the project directory from this
    // folder when "data directory" is selected.
    Settings.ImportDirectory = platform::ExtractFileDir(chosen.front());
  }
  // Also runs after a cancelled dialog, so the selected mode is applied again with the import
  // folder known so far.
  if (!TestMode()) ApplyCrossholeWorkingDirectory(p.WorkingDirectory->currentIndex());
}

// Every value of the generation from the panel, before anything is written.
struct TGenerationInput {
  // Grid rows in their displayed order; the same order gives the file list of the conversion and
  // the depths of the split, so entry i keeps its file and its depth together.
  std::vector<TCrossholeEntry> Entries;
  TCrossholeFilters Filters;
  float Offset = 0;
  float StartTime = 0;
  // Either both are filled or both are empty; empty means that the split gets no borehole
  // trajectories.
  std::string SourceTrajectory, ReceiverTrajectory;
};

// Collects and checks all input, and returns false after an invalid number, a missing receiver
// file or an unusable trajectory. The caller then stops before the conversion. An empty edit is
// valid and leaves the default of its field, for example 0 for the offset.
bool ReadGenerationInput(TCrossholePanel& p, TGenerationInput& in) {
  if (!ReadCrossholeGrid(p, in.Entries)) return false;
  in.Filters.Dewow = p.Crosshole_dewow->isChecked();
  in.Filters.Bandpass = p.crosshole_Bandpassbutterworth->isChecked();
  try {
    EditNumber(p.Crosshole_HoleOffset_edit, in.Offset);
    EditNumber(p.StartTimeEdit, in.StartTime);
    // The filter edits are read only while their box is checked, so leftover text in a disabled
    // edit cannot stop the generation.
    if (in.Filters.Dewow) EditNumber(p.crosshole_dewow_edit1, in.Filters.DewowWindow);
    if (in.Filters.Bandpass) {
      EditNumber(p.crosshole_BandpassbutterworthEdit1, in.Filters.LowerCutoff);
      EditNumber(p.crosshole_BandpassbutterworthEdit2, in.Filters.UpperCutoff);
    }
  } catch (const EConvertError& e) {
    platform::ShowError(e.what());
    return false;
  }
  if (!p.ApplyDeviations) return true;
  // Both holes are asked for before any file is written: depth files
  // without their parameter files would be left otherwise.
  const std::string source = AskFile("choose source borehole file", Settings.ProjectDirectory);
  // Cancelling the first question is no error: the generation goes on without trajectories.
  // Cancelling the second one ends it, because one hole alone is not enough.
  if (source.empty()) return true;
  const std::string receiver = AskFile("choose receiver borehole file", platform::ExtractFileDir(source));
  if (receiver.empty()) {
    platform::ShowError("2 borehole deviation files must be loaded");
    return false;
  }
  // The || stops at the first unusable file, so the receiver file is not read after a source file
  // that failed.
  if (!TrajectoryUsable(source) || !TrajectoryUsable(receiver)) return false;
  in.SourceTrajectory = source;
  in.ReceiverTrajectory = receiver;
  return true;
}

// Folder for the conversion's raw data. Outside the module menu mode it is the program's data
// folder, with ROHDATA of the project as fallback if none is set; the split files get their own
// folder in GenerateDepthFiles.
std::string RawDataFolder() {
  if (TestMode() || Settings.ProgramDataDirectory.empty())
    return ProjectSubdirectory(Settings.ProjectDirectory, "ROHDATA");
  return Settings.ProgramDataDirectory;
}

// Runs input, conversion, filters and split in this order, each stage only if the one before
// succeeded. The memo is replaced only at the end, so a run that stops early leaves the previous
// report standing.
void GenerateDepthFiles(TCrossholePanel& p, QPlainTextEdit& memo) {
  if (p.Files.empty()) {
    platform::ShowError("no original datasets loaded");
    return;
  }
  TGenerationInput in;
  if (!ReadGenerationInput(p, in)) return;
  TCrossholeConversion c;
  c.Files = in.Entries;
  c.FormatCode = CrossholeFormatOf(p.FilterIndex).Code;
  c.OutputName = platform::QStringToPath(p.CrossHole_KorvexFilenanme_Edit->text()); // the profiles' file name
  c.RawDataFolder = RawDataFolder();
  std::error_code ignored;
  // The error_code overload keeps a file system error from being thrown out of the button handler;
  // a folder that already exists is no error.
  std::filesystem::create_directories(c.RawDataFolder, ignored);
  ProcessingStatus.Show();
  bool ok = ConvertCrossholeOriginals(c);
  // Read after the conversion and held in a local, so that filter and split are given the same
  // profile name.
  const std::string combined = ProjectTree.ImportDataFileName;
  if (ok) ok = FilterCrossholeProfile(in.Filters, combined);
  // Closed before the result is tested, so the status display also goes away after a failure.
  ProcessingStatus.Close();
  if (!ok) return;
  Header.StartTime = in.StartTime;
  TCrossholeSplit s;
  s.ConvertedProfile = combined;
  for (const TCrossholeEntry& e : in.Entries)
    s.Depths.push_back(e.Position);
  s.Excitation = p.Excitation;
  s.ReceiverOffset = in.Offset;
  // Outside the module menu mode the depth files go directly into the project directory, which the
  // working directory box sets.
  s.Folder =
      TestMode() ? ProjectSubdirectory(Settings.ProjectDirectory, "ROHDATA") : Settings.ProjectDirectory;
  s.Name = c.OutputName;
  s.SourceTrajectory = in.SourceTrajectory;
  s.ReceiverTrajectory = in.ReceiverTrajectory;
  s.StartTime = in.StartTime;
  const TCrossholeSplitResult r = SplitCrossholeChannels(s);
  // Cleared first because appendPlainText adds to what is there; each report line becomes a
  // paragraph of its own.
  memo.clear();
  for (const std::string& line : r.Memo)
    memo.appendPlainText(AnsiToQString(line));
}

} // namespace

// Creates the widgets and their start state; the signals are connected in BuildCrossholeCommands.
// In the grid, row++ ends a row, while a plain row leaves it open for a second widget in the next
// column.
TCrossholePanel::TCrossholePanel(QWidget* parent) : QWidget(parent) {
  setObjectName("Crosshole_filehandling");
  setAutoFillBackground(true);
  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(2, 2, 2, 2);
  auto* top = new QHBoxLayout;
  Crosshole_smallSize = Named(new QCheckBox(this), "Crosshole_smallSize");
  Crosshole_smallSize->setChecked(true);
  Crosshole_smallSize->setToolTip("if deactivated the crosshole_filehandling menu will be invisible");
  top->addWidget(Crosshole_smallSize);
  Caption = new QLabel("      Crosshole_filehandling", this);
  top->addWidget(Caption, 1);
  outer->addLayout(top);

  auto* scroll = new QScrollArea(this);
  scroll->setWidgetResizable(true);
  scroll->setFrameShape(QFrame::NoFrame);
  // Created without a parent because the scroll area takes ownership in setWidget.
  Crosshole_Sorting = Named(new QWidget, "Crosshole_Sorting");
  scroll->setWidget(Crosshole_Sorting);
  outer->addWidget(scroll, 1);
  // Keeps the check box at the top while the panel is folded.
  outer->addStretch(0);
  auto* g = new QGridLayout(Crosshole_Sorting);
  g->setContentsMargins(0, 0, 0, 0);
  int row = 0;
  Crosshole_LoadOriginalFiles =
      Button(Crosshole_Sorting, "Crosshole_LoadOriginalFiles", "load original files");
  g->addWidget(Crosshole_LoadOriginalFiles, row++, 0, 1, 2);
  Crosshole_ShotPos_edit = LabelledEdit(g, row++, 0, "Crosshole_ShotPos_edit", "start z-pos.:");
  Crosshole_ShotIncrement_edit = LabelledEdit(g, row++, 0, "Crosshole_ShotIncrement_edit", "increment:");
  Crosshole_HoleOffset_edit = LabelledEdit(g, row++, 0, "Crosshole_HoleOffset_edit", "offset:");
  CrossHole_GenerateDepths = Button(Crosshole_Sorting, "CrossHole_GenerateDepths", "generate depths");
  CrossHole_SortByDepths = Button(Crosshole_Sorting, "CrossHole_SortByDepths", "sort by depths");
  g->addWidget(CrossHole_GenerateDepths, row, 0);
  g->addWidget(CrossHole_SortByDepths, row++, 1);
  Crosshole_StringGrid1 = Named(new QTableWidget(kGridRows, 2, Crosshole_Sorting), "Crosshole_StringGrid1");
  Crosshole_StringGrid1->setHorizontalHeaderLabels({"filename", "pos."});
  Crosshole_StringGrid1->setColumnWidth(0, 83 + 60);
  Crosshole_StringGrid1->setColumnWidth(1, 42 + 20);
  Crosshole_StringGrid1->setMinimumHeight(160);
  g->addWidget(Crosshole_StringGrid1, row++, 0, 1, 2);
  g->addWidget(new QLabel("source excitation", Crosshole_Sorting), row, 0);
  Crosshole_Excitation = Named(new QComboBox(Crosshole_Sorting), "Crosshole_Excitation");
  Crosshole_Excitation->addItems({"plus", "minus", "p-wave"});
  g->addWidget(Crosshole_Excitation, row++, 1);
  Crosshole_dewow = Named(new QCheckBox("subtract-mean", Crosshole_Sorting), "Crosshole_dewow");
  g->addWidget(Crosshole_dewow, row++, 0, 1, 2);
  crosshole_dewow_edit1 = LabelledEdit(g, row++, 0, "crosshole_dewow_edit1", "time window");
  crosshole_Bandpassbutterworth =
      Named(new QCheckBox("bandpass", Crosshole_Sorting), "crosshole_Bandpassbutterworth");
  g->addWidget(crosshole_Bandpassbutterworth, row++, 0, 1, 2);
  crosshole_BandpassbutterworthEdit1 =
      LabelledEdit(g, row++, 0, "crosshole_BandpassbutterworthEdit1", "lower cutoff");
  crosshole_BandpassbutterworthEdit2 =
      LabelledEdit(g, row++, 0, "crosshole_BandpassbutterworthEdit2", "upper cutoff");
  Crosshole_muting = Named(new QCheckBox("muting first samples", Crosshole_Sorting), "Crosshole_muting");
  g->addWidget(Crosshole_muting, row++, 0, 1, 2);
  crosshole_muting_edit1 = LabelledEdit(g, row++, 0, "crosshole_muting_edit1", "time window");
  StartTimeEdit = LabelledEdit(g, row++, 0, "StartTimeEdit", "start time:", "0");
  CrossHole_KorvexFilenanme_Edit = LabelledEdit(g, row++, 0, "CrossHole_KorvexFilenanme_Edit", "filename:");
  CrossHole_KorvexFilenanme_Edit->setFixedWidth(120);
  CrossHole_ApplyBoreholeDeviations = Named(new QCheckBox("apply borehole deviations", Crosshole_Sorting),
                                            "CrossHole_ApplyBoreholeDeviations");
  g->addWidget(CrossHole_ApplyBoreholeDeviations, row++, 0, 1, 2);
  CrossHole_GenerateKorvexwFiles =
      Button(Crosshole_Sorting, "CrossHole_GenerateKorvexwFiles", "generate depth files");
  g->addWidget(CrossHole_GenerateKorvexwFiles, row++, 0, 1, 2);
  WorkingDirectoryLabel = new QLabel("working directory", Crosshole_Sorting);
  g->addWidget(WorkingDirectoryLabel, row, 0);
  WorkingDirectory = Named(new QComboBox(Crosshole_Sorting), "WorkingDirectory");
  WorkingDirectory->addItems({"program directory", "data directory"});
  // Selects "data directory" without applying it: the handler listens to activated, which only a
  // user's choice emits.
  WorkingDirectory->setCurrentIndex(1);
  g->addWidget(WorkingDirectory, row++, 1);
  CrossHole_LoadKorvexwFiles = Button(Crosshole_Sorting, "CrossHole_LoadKorvexwFiles", "load depth files");
  CrossHole_ViewTraceHeader = Button(Crosshole_Sorting, "CrossHole_ViewTraceHeader", "edit geometry");
  g->addWidget(CrossHole_LoadKorvexwFiles, row, 0);
  g->addWidget(CrossHole_ViewTraceHeader, row++, 1);
  Crosshole_3DView = Button(Crosshole_Sorting, "Crosshole_3DView", "3D-view of boreholes");
  Crosshole_3DView->setCheckable(true);
  g->addWidget(Crosshole_3DView, row++, 0, 1, 2);
  // Matches the unchecked boxes above; the toggled handlers enable the edits later.
  for (QLineEdit* e : {crosshole_dewow_edit1, crosshole_BandpassbutterworthEdit1,
                       crosshole_BandpassbutterworthEdit2, crosshole_muting_edit1})
    e->setEnabled(false);
  setFixedWidth(kPanelWidth);
}

// Drops the cell items but keeps the column headers, and brings a grown grid back to its normal
// length. After 12 files and then 3, the grid has 9 rows again, 6 of them empty.
void TCrossholePanel::InitCrossholeGrid() {
  Crosshole_StringGrid1->clearContents();
  Crosshole_StringGrid1->setRowCount(kGridRows);
}

void TCrossholePanel::SetCrossholeGridRow(int row, const std::string& name, float position) {
  QTableWidget* grid = Crosshole_StringGrid1;
  // Rows count from 1 here and from 0 in the table widget. Row 10 in a grid of 9 makes it 10 rows
  // long before the items are set.
  if (row > grid->rowCount()) grid->setRowCount(row);
  grid->setItem(row - 1, 0, new QTableWidgetItem(AnsiToQString(name)));
  // Ten significant digits are enough to tell any two float values apart, so reading the cell back
  // does not shift the position. The price is that 0.1 shows as 0.1000000015, while 2.5 stays 2.5.
  grid->setItem(row - 1, 1, new QTableWidgetItem(QString::number(static_cast<double>(position), 'g', 10)));
}

void TCrossholePanel::GetCrossholeGridRow(int row, std::string& name, float& position) const {
  const auto text = [this, row](int column) {
    const QTableWidgetItem* item = Crosshole_StringGrid1->item(row - 1, column);
    // A cell that was never filled has no item at all and counts as empty text.
    return item ? QStringToAnsi(item->text().trimmed()) : std::string();
  };
  // Names are cut to 80 bytes. Position is changed only if its cell holds text, so the caller has
  // to preset it; text that is no number throws EConvertError.
  name = text(0).substr(0, 80);
  TextToSingle(text(1), position);
}

void TDataAnalysis::BuildCrossholeCommands() {
  auto* p = new TCrossholePanel(this);
  CrossholePanel = p;
  Memo1->setParent(p->Crosshole_Sorting);
  // Row 100 lies far below the rows used by the constructor, so the memo comes last; empty grid
  // rows take up no height.
  static_cast<QGridLayout*>(p->Crosshole_Sorting->layout())->addWidget(Memo1, 100, 0, 1, 2);
  Memo1->setReadOnly(true);
  Memo1->setMinimumHeight(90);
  // Needed because setParent hides a widget; the memo becomes visible together with the panel.
  Memo1->show();
  // Without a plot area PlaceBesideBoxes stays empty, which ShowCrossholePanel checks before
  // calling it.
  if (QWidget* area = findChild<QWidget*>("PlotArea")) {
    auto* follower = new TPlotAreaFollower(area, p);
    p->PlaceBesideBoxes = [follower] { follower->Place(); };
  }
  p->hide();

  connect(p->Crosshole_LoadOriginalFiles, &QPushButton::clicked, this, [p] { LoadOriginalFiles(*p); });
  connect(p->CrossHole_GenerateDepths, &QPushButton::clicked, this, [p] {
    std::vector<TCrossholeEntry> entries;
    // An empty edit counts as 0. Grid and both edits are read before anything is written, so a bad
    // number leaves the cells as they are.
    float start = 0, increment = 0;
    if (!ReadCrossholeGrid(*p, entries)) return;
    try {
      EditNumber(p->Crosshole_ShotPos_edit, start);
      EditNumber(p->Crosshole_ShotIncrement_edit, increment);
    } catch (const EConvertError& e) {
      platform::ShowError(e.what());
      return;
    }
    GenerateCrossholeDepths(entries, start, increment);
    WriteCrossholeGrid(*p, entries);
  });
  connect(p->CrossHole_SortByDepths, &QPushButton::clicked, this, [p] {
    std::vector<TCrossholeEntry> entries;
    if (!ReadCrossholeGrid(*p, entries)) return;
    SortCrossholeByDepths(entries);
    WriteCrossholeGrid(*p, entries);
  });
  connect(p->CrossHole_GenerateKorvexwFiles, &QPushButton::clicked, this,
          [this, p] { GenerateDepthFiles(*p, *Memo1); });
  // activated also fires when the current item is picked again, which applies the directory anew.
  connect(p->WorkingDirectory, QOverload<int>::of(&QComboBox::activated), this,
          [](int item) { ApplyCrossholeWorkingDirectory(item); });
  // The item order of the combo box matters here: 1 is minus, 2 is p-wave, and every other index
  // falls back to plus.
  connect(p->Crosshole_Excitation, QOverload<int>::of(&QComboBox::currentIndexChanged), this, [p](int item) {
    p->Excitation = item == 1   ? TCrossholeExcitation::Minus
                    : item == 2 ? TCrossholeExcitation::PWave
                                : TCrossholeExcitation::Plus;
  });
  connect(p->CrossHole_ApplyBoreholeDeviations, &QCheckBox::toggled, this,
          [p](bool on) { p->ApplyDeviations = on; });
  // The edits are captured by value, because the vector passed in is gone by the time the box is
  // toggled.
  const auto enables = [this](QCheckBox* box, std::vector<QLineEdit*> edits) {
    connect(box, &QCheckBox::toggled, this, [edits](bool on) {
      for (QLineEdit* e : edits)
        e->setEnabled(on);
    });
  };
  enables(p->Crosshole_dewow, {p->crosshole_dewow_edit1});
  enables(p->crosshole_Bandpassbutterworth,
          {p->crosshole_BandpassbutterworthEdit1, p->crosshole_BandpassbutterworthEdit2});
  // No stage mutes yet; the box only opens its window edit.
  enables(p->Crosshole_muting, {p->crosshole_muting_edit1});
  connect(p->CrossHole_LoadKorvexwFiles, &QPushButton::clicked, this,
          [this] { SpeedButton8Click(TDataAnalysisSender::None); });
  connect(p->CrossHole_ViewTraceHeader, &QPushButton::clicked, this, [this] {
    // The header of slot 1 is loaded first, because the next line takes the parameter file name
    // from Header.
    LoadFileHeaderOfSlot(1);
    Header.OutputParameterFileName = Header.FourthParameterFileName;
    OpenTraceHeaderTable(this, 2, true, false);
  });
  // Uses clicked rather than toggled, so that only the user's own click rebuilds the plot layout.
  connect(p->Crosshole_smallSize, &QCheckBox::clicked, this, [this] { CrossholeSmallSizeClick(); });
  connect(p->Crosshole_3DView, &QPushButton::clicked, this,
          [this, p](bool down) { TCube3DForm::BoreholeViewToggled(p->Crosshole_3DView, down, this); });
}

// The panel stands in the crosshole layout only; the boxes start right of it.
void TDataAnalysis::ShowCrossholePanel(bool crossholeLayout) {
  // Sets visibility, folding, width and position of the panel and then the left edge of the boxes.
  // It does not redraw; CrossholeSmallSizeClick shows the steps that follow a change of width.
  TCrossholePanel* p = CrossholePanel;
  if (!p) return;
  p->setVisible(crossholeLayout);
  const bool open = p->Crosshole_smallSize->isChecked();
  // The two parents lead from the content widget over the viewport to the scroll area. Hiding the
  // scroll area folds the panel while its check box stays reachable.
  p->Crosshole_Sorting->parentWidget()->parentWidget()->setVisible(open);
  p->Caption->setVisible(open);
  p->setFixedWidth(open ? kPanelWidth : kSmallPanelWidth);
  p->WorkingDirectory->setVisible(!TestMode());
  p->WorkingDirectoryLabel->setVisible(!TestMode());
  if (p->PlaceBesideBoxes) p->PlaceBesideBoxes();
  // Taken after the width was set: an open panel gives 280 + 6 = 286, a folded one 20 + 6 = 26,
  // and without the crosshole layout the boxes start at 1.
  BoxLayout.ImageBoxLeft = crossholeLayout ? p->width() + 6 : 1;
}

// The order matters: ShowCrossholePanel updates ImageBoxLeft, the plot width is computed from it,
// and only then are the boxes sized and the view reset. Folding moves the left edge from 286 to
// 26, so the plot area gains 260 at the same window width.
void TDataAnalysis::CrossholeSmallSizeClick() {
  ShowCrossholePanel(true);
  DataAnalysisBox(1).Info.Caption.clear();
  DataAnalysisState.LastPlotAreaWidth =
      DataAnalysisState.WindowWidth - BoxLayout.ImageBoxLeft - BoxLayout.FormBorderAllowance;
  GenerateBoxSizes(true);
  Reset1Click(TDataAnalysisSender::Reset1);
}
