/*
 * Puts the processing flow and its options on screen and starts runs over one or several lines.
 * The state lives outside the widgets, in SequenceWindow, SequenceExecutor, StepGlobals and
 * Settings: a button runs a free handler on that state, and SyncFromState then copies the result
 * back into the widgets. In the other direction, the processing code reaches the window through
 * three hook structs, which are filled at construction and emptied at destruction. The flag
 * syncing_ separates changes made by the program from those of the user, so that a refresh does
 * not start the label and check-mark handlers.
 */
#include "windows/processing/SequenceProcessingForm.h"
#include "windows/analysis3d/Kor3DAnalysisForm.h"

#include "analysis2d/SlotLoading.h"
#include "datafile/FileHeader.h"
#include "datafile/TraceRecord.h"
#include "model/HeaderState.h"
#include "model/Settings.h"
#include "model/StepGlobals.h"
#include "platform/Ansi.h"
#include "platform/Dialogs.h"
#include "platform/FloatText.h"
#include "platform/widgets/FormHelpers.h"
#include "procdialogs/FilterDialog.h"
#include "procdialogs/SequenceWindow.h"
#include "procdialogs/TraceEditDialogLink.h"
#include "processing/ProcessingFlowFiles.h"
#include "processing/SequenceExecutor.h"
#include "windows/analysis2d/DataAnalysisForm.h"
#include "windows/analysis2d/ProcessingMenu.h"
#include "windows/procdialogs/OneDProcessingForm.h"
#include "windows/procdialogs/StepReplay.h"
#include "windows/processing/ProcessingStatusForm.h"
#include "windows/velocity/KorNmoForm.h"

#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QFileDialog>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMouseEvent>
#include <QPixmap>
#include <QPushButton>
#include <QScrollArea>
#include <QSpinBox>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <vector>

using platform::AnsiToQString;
using platform::QStringToAnsi;

namespace {

// Runs a Qt file dialog from the fields of the flow-file dialog record and writes the choice back
// into it. On cancel the record is left as it was, and the caller sees only mrCancel.
int ExecuteFileDialog(TFlowFileDialog& dialog) {
  // The record has no explicit open or save mode here: the flow-file default extension together
  // with an empty title means save, and everything else means open.
  const bool save = dialog.DefaultExt == kFlowFileDefaultExt && dialog.Title.empty();
  QFileDialog fileDialog(nullptr,
                         AnsiToQString(dialog.Title.empty() ? (save ? "save" : "open") : dialog.Title),
                         platform::PathToQString(dialog.InitialDir));
  const QStringList filters = platform::FileDialogNameFilters(dialog.Filter);
  fileDialog.setNameFilters(filters);
  fileDialog.setDefaultSuffix(AnsiToQString(dialog.DefaultExt));
  if (save)
    fileDialog.setAcceptMode(QFileDialog::AcceptSave);
  else
    fileDialog.setFileMode(dialog.Multiple ? QFileDialog::ExistingFiles : QFileDialog::ExistingFile);
  if (fileDialog.exec() != QDialog::Accepted || fileDialog.selectedFiles().isEmpty())
    return platform::mrCancel;
  // FilterIndex counts from 1 while indexOf counts from 0: the first filter gives 0 + 1 = 1, and a
  // filter that is not found gives -1 + 1 = 0.
  dialog.FilterIndex = static_cast<int>(filters.indexOf(fileDialog.selectedNameFilter())) + 1;
  dialog.FileNames.clear();
  for (const QString& f : fileDialog.selectedFiles())
    dialog.FileNames.push_back(platform::QStringToPath(f));
  // front() needs a non-empty list, which the test after exec() has ensured.
  dialog.FileName = dialog.FileNames.front();
  return platform::mrOk;
}

// Locks or unlocks the other windows around a run. The status window is not in the list, so its
// Cancel button stays usable, and windows not yet created are skipped.
void EnableOtherWindows(bool enabled, bool withModelling) {
  if (!enabled && Windows.ProcessingStatus) KeepAboveDataAnalysis(Windows.ProcessingStatus);
  const std::initializer_list<QWidget*> windows = {
      Windows.DataAnalysis,   Windows.Kor3DAnalysis,
      Windows.KorNmoForm,     Windows.TraceInterpolationProcessing,
      Windows.OneDProcessing, Windows.WiggleWindowForm};
  for (QWidget* w : windows)
    if (w) w->setEnabled(enabled);
  // The modelling window changes only on request, so a caller must pass the same withModelling
  // when enabling as when disabling, or it stays locked.
  if (withModelling && Windows.ModellingForm) Windows.ModellingForm->setEnabled(enabled);
}

// A grey-scale picture of a profile, one column per trace (at most 600)
// and one row per sample (at most 400), scaled to its largest amplitude.
QImage ProfilePicture(const std::string& dataFile) {
  // Reading the profile's header overwrites the global Header, which other code shares. The copy
  // is put back before the single return, so a return added in between would leave the wrong
  // file's header in place.
  const THeaderGlobals saved = Header;
  Header.DataFileNames[1] = dataFile;
  Header.ParameterFileName = ParameterFileNameOf(dataFile);
  ReadHeaderOfDataFileKeepDisplay(1);
  QImage image;
  platform::TBinaryFile file(dataFile);
  const int traces = Header.TraceCount;
  const int samples = Header.SamplesPerTrace;
  // If the header is bad, the profile is empty or the file does not open, the image stays null,
  // and PlotProfile takes that as failure.
  if (!Header.HeaderReadFailed && traces > 0 && samples > 0 && file.OpenRead(TraceRecordLength())) {
    const int columns = std::min(traces, 600);
    const int rows = std::min(samples, 400);
    std::vector<float> trace(static_cast<std::size_t>(samples) + 1);
    std::vector<float> picture(static_cast<std::size_t>(columns) * rows, 0.0f);
    float peak = 0;
    for (int t = 0; t < traces; ++t) {
      ReadTraceRecord(file, trace.data(), samples); // fills [1..samples]
      // A short read ends the loop but keeps the picture: the columns not reached hold 0 and come
      // out mid-grey.
      if (TraceIo.TraceReadShort) break;
      // Spreads the traces evenly over the columns: with 1200 traces and 600 columns, traces 0 and
      // 1 go to column 0 and trace 1199 goes to 1199 * 600 / 1200 = 599. The product is formed in
      // 64 bits because a long profile could overflow an int.
      const int c = static_cast<int>(static_cast<long long>(t) * columns / traces);
      for (int s = 0; s < samples; ++s) {
        const int r = static_cast<int>(static_cast<long long>(s) * rows / samples);
        float& p = picture[static_cast<std::size_t>(r) * columns + c];
        // Where several samples fall on one cell the last one stays, yet peak takes in all of
        // them, so no cell can exceed it.
        p = trace[static_cast<std::size_t>(s) + 1];
        peak = std::max(peak, std::fabs(p));
      }
    }
    image = QImage(columns, rows, QImage::Format_Grayscale8);
    for (int r = 0; r < rows; ++r)
      for (int c = 0; c < columns; ++c) {
        // An all-zero profile has no peak to divide by and is drawn in uniform grey.
        const float v = peak > 0 ? picture[static_cast<std::size_t>(r) * columns + c] / peak : 0;
        // Maps -1, 0 and 1 to the grey values 1, 128 and 255, so zero amplitude is mid-grey and
        // the sign stays visible.
        image.scanLine(r)[c] = static_cast<uchar>(std::clamp(128 + v * 127, 0.0f, 255.0f));
      }
  }
  Header = saved;
  return image;
}

QPushButton* Button(QWidget* parent, const char* name, const char* caption, const char* hint = "") {
  auto* b = new QPushButton(caption, parent);
  b->setObjectName(name);
  b->setToolTip(hint);
  return b;
}

QCheckBox* Check(QWidget* parent, const char* name, const char* caption, const char* hint) {
  auto* b = new QCheckBox(caption, parent);
  b->setObjectName(name);
  b->setToolTip(hint);
  return b;
}

} // namespace

// The order matters: the widgets must exist before they are connected, and the step list is
// formatted before the first SyncFromState copies it to the screen.
TSequenceProcessing::TSequenceProcessing(QWidget* parent)
    : TShellForm("SequenceProcessing", "sequence processing", parent) {
  setWindowFlag(Qt::Tool);
  BuildControls();
  ConnectControls();
  ConnectHooks();
  FormatSequenceStepList(1);
  SyncFromState();
}

// Several hooks capture this window, so they must not outlive it. Assigning fresh structs clears
// every hook in them, including any that was set elsewhere.
TSequenceProcessing::~TSequenceProcessing() {
  ProcessingFlowFileHooks = TProcessingFlowFileHooks{};
  SequenceExecutorHooks = TSequenceExecutorHooks{};
  SequenceWindowHooks = TSequenceWindowHooks{};
}

// Nothing is connected to the state yet, so the initial values set here do not overwrite it.
void TSequenceProcessing::BuildControls() {
  auto* columns = new QHBoxLayout(this);
  SequenceGroupBox = new QGroupBox("sequence processing", this);
  SequenceGroupBox->setObjectName("SequenceGroupBox");
  columns->addWidget(SequenceGroupBox);
  auto* grid = new QGridLayout(SequenceGroupBox);
  QWidget* g = SequenceGroupBox;
  AddFilter = Button(g, "AddFilter", "AddCurrentProc.",
                     "click here if you want to add the actual filter step to the processing flow");
  LoadSequence = Button(g, "LoadSequence", "LoadSequence", "a processing flow is loaded from disk");
  SaveSequence = Button(g, "SaveSequence", "SaveSequence",
                        "save the actual sequence processing under the projectdirectory ");
  ResetProcessing =
      Button(g, "ResetProcessing", "ResetSequence", "the actual processing flow is set to zero");
  SingleProcessing =
      Check(g, "SingleProcessing", "SingleProcess",
            "if activated each processing step is independently applied on the original line - "
            "results in different output lines");
  StartActualLine = Button(g, "StartActualLine", "StartCurrentLine",
                           "click here if you want to apply the processing flow on the actual file");
  StartSeveralLines = Button(g, "StartSeveralLines", "StartSeveralLines",
                             "click here if you want to apply the processing flow to several lines");
  ProcessingLabelSpinEdit = new QSpinBox(g);
  ProcessingLabelSpinEdit->setObjectName("ProcessingLabelSpinEdit");
  ProcessingLabelSpinEdit->setRange(-999, 999);
  ProcessingLabelSpinEdit->setToolTip("enter processing label (extension number)");
  SequExit = Button(g, "SequExit", "Exit");
  PlotProcData =
      Check(g, "PlotProcData", "plot data", "if activated the original and filtered data are plotted");
  FileFilterEdit = new QLineEdit(g);
  FileFilterEdit->setObjectName("FileFilterEdit");
  FileFilterEdit->setToolTip("enter a filter for the multi file choice");
  Filepath = new QComboBox(g);
  Filepath->setObjectName("Filepath");
  Filepath->setEditable(true);
  Filepath->addItems({"rawdata", "procdata"});
  // Filling an empty combo box selects its first entry; this clears the edit field again so that
  // no path is preset.
  Filepath->setCurrentText("");
  Filepath->setToolTip("enter the path for loading the files to be processed");
  auto* labelLabel = new QLabel("ProcessingLabel", g);
  labelLabel->setObjectName("ProcessingLabel");
  auto* filterLabel = new QLabel("filefilter", g);
  filterLabel->setObjectName("FileFilterLabel");
  filterLabel->setToolTip(FileFilterEdit->toolTip());
  auto* pathLabel = new QLabel("filepath", g);
  pathLabel->setObjectName("FilePathLabel");
  pathLabel->setToolTip(Filepath->toolTip());
  SequenceListBox = new QListWidget(g);
  SequenceListBox->setObjectName("SequenceListBox");
  SequenceListBox->setToolTip("shows the actual processing flow - you can mark the individual steps ");
  // The rows are created once and never added or removed later. SyncFromState relies on that when
  // it fetches each item by index without a null test. Row 0 is the heading, and the steps begin
  // at row 1.
  for (int i = 0; i < kSequenceListItems; ++i) {
    auto* item = new QListWidgetItem(SequenceListBox);
    item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable | Qt::ItemIsSelectable);
    item->setCheckState(Qt::Unchecked);
  }
  // In an item view the mouse events arrive at the viewport, not at the list itself, so the filter
  // for dragging steps has to sit there.
  SequenceListBox->viewport()->installEventFilter(this);
  DeleteFilter = Button(g, "DeleteFilter", "delete proc.",
                        "click here if you want to delete the marked processing step");
  ReplaceFilter = Button(g, "ReplaceFilter", "replace proc.",
                         "click here if you want to replace the marked processing step");
  ProcLabelsMemo = new QListWidget(g);
  ProcLabelsMemo->setObjectName("ProcLabelsMemo");
  ProcLabelsMemo->setToolTip("list shows all processing labels already used for the actual inputfile");
  for (int p = 0; p < kProcessingLabelCount; ++p)
    ProcLabelsMemo->addItem("");
  ProcLabelsMemo->hide();
  // Lets eventFilter show and hide the list of used labels as the focus enters and leaves this
  // field.
  ProcessingLabelSpinEdit->installEventFilter(this);
  BatchGroupBox = new QGroupBox("BatchGroupBox", g);
  BatchGroupBox->setObjectName("BatchGroupBox");
  auto* batch = new QVBoxLayout(BatchGroupBox);
  StartBatchFile = Button(BatchGroupBox, "StartBatchFile", "start batchfile(s)");
  GenerateBatchFile =
      Button(BatchGroupBox, "GenerateBatchFile", "generate batchfile",
             "generate an ASCII-batchfile containing processingflow filename, processinglabel and "
             "the datafiles to be processed");
  EverySecondLine =
      Check(BatchGroupBox, "EverySecondLine", "only every 2. line",
            "if activated only every 2. line will be processed starting with the first chosen line");
  SeveralProcessingFlows =
      Check(BatchGroupBox, "SeveralProcessingFlows", "several processing flows",
            "if activated several processing flows may be applied  in addition to the actual "
            "one consecutively");
  for (QWidget* w : {static_cast<QWidget*>(StartBatchFile), static_cast<QWidget*>(GenerateBatchFile),
                     static_cast<QWidget*>(EverySecondLine), static_cast<QWidget*>(SeveralProcessingFlows)})
    batch->addWidget(w);
  ListBox1 = new QListWidget(g);
  ListBox1->setObjectName("ListBox1");
  ListBox1->hide();
  ExitListBox1 = Button(g, "ExitListBox1", "close");
  ExitListBox1->hide();

  // The last widget of each grid row carries the row++, so a widget inserted after it lands in the
  // next row.
  int row = 0;
  grid->addWidget(AddFilter, row, 0);
  grid->addWidget(ReplaceFilter, row, 1);
  grid->addWidget(DeleteFilter, row++, 2);
  grid->addWidget(LoadSequence, row, 0);
  grid->addWidget(SaveSequence, row, 1);
  grid->addWidget(ResetProcessing, row++, 2);
  grid->addWidget(SequenceListBox, row, 0, 1, 3);
  // Shares its cell with SequenceListBox; SyncFromState keeps just one of the two visible.
  grid->addWidget(ListBox1, row, 0, 1, 3);
  grid->addWidget(ExitListBox1, row++, 3);
  grid->addWidget(labelLabel, row, 0);
  grid->addWidget(ProcessingLabelSpinEdit, row, 1);
  grid->addWidget(ProcLabelsMemo, row++, 2, 3, 1);
  grid->addWidget(SingleProcessing, row, 0);
  grid->addWidget(PlotProcData, row++, 1);
  grid->addWidget(filterLabel, row, 0);
  grid->addWidget(FileFilterEdit, row++, 1);
  grid->addWidget(pathLabel, row, 0);
  grid->addWidget(Filepath, row++, 1);
  grid->addWidget(StartActualLine, row, 0);
  grid->addWidget(StartSeveralLines, row, 1);
  grid->addWidget(SequExit, row++, 2);
  grid->addWidget(BatchGroupBox, row++, 0, 1, 3);

  auto* plots = new QVBoxLayout;
  columns->addLayout(plots);
  // Each tuple carries the addresses of two members, so the loop body creates both plot areas and
  // stores them in the form.
  for (auto [box, image, name, imageName] : {std::tuple{&ScrollBox1, &Image1, "ScrollBox1", "Image1"},
                                             std::tuple{&ScrollBox2, &Image2, "ScrollBox2", "Image2"}}) {
    *box = new QScrollArea(this);
    (*box)->setObjectName(name);
    *image = new QLabel;
    (*image)->setObjectName(imageName);
    (*box)->setWidget(*image);
    (*box)->setWidgetResizable(true);
    (*box)->setMinimumSize(260, 180);
    plots->addWidget(*box);
  }
  resize(900, 640);
}

void TSequenceProcessing::ConnectControls() {
  // The handlers are free functions that know the state, not these widgets, so every click is
  // followed by a refresh. The parameter is a plain function pointer, which means a lambda passed
  // here cannot capture anything.
  const auto act = [this](QPushButton* b, void (*handler)()) {
    connect(b, &QPushButton::clicked, this, [this, handler] {
      handler();
      SyncFromState();
    });
  };
  act(AddFilter, AddFilterClick);
  act(ReplaceFilter, ReplaceFilterClick);
  act(DeleteFilter, DeleteFilterClick);
  act(ResetProcessing, ResetProcessingClick);
  // The list is formatted again only if a flow was really loaded; otherwise the present one stays.
  act(LoadSequence, [] {
    if (LoadSequenceClick()) FormatSequenceStepList(1);
  });
  act(SaveSequence, [] { SaveSequenceClick(); });
  act(StartActualLine, StartActualLineClick);
  act(StartSeveralLines, [] { StartSeveralLinesClick(false); });
  act(GenerateBatchFile, GenerateBatchFileClick);
  act(StartBatchFile, StartBatchFileClick);
  act(ExitListBox1, SequenceExitListBox1Click);
  connect(SequExit, &QPushButton::clicked, this, &QWidget::close);
  // The check boxes write to the state without testing syncing_. That does no harm, since a
  // refresh sets them from the same fields and the signal merely writes the same value back.
  connect(SingleProcessing, &QCheckBox::toggled, this,
          [](bool on) { SequenceExecutor.SingleProcessing = on; });
  connect(PlotProcData, &QCheckBox::toggled, this, [](bool on) { SequenceExecutor.PlotProcData = on; });
  connect(EverySecondLine, &QCheckBox::toggled, this, [](bool on) { SequenceWindow.EverySecondLine = on; });
  connect(SeveralProcessingFlows, &QCheckBox::toggled, this,
          [](bool on) { SequenceWindow.SeveralProcessingFlows = on; });
  // SyncFromState does not touch the file filter or the path. Both flow from widget to state here,
  // and only the filter is loaded back, in showEvent.
  connect(FileFilterEdit, &QLineEdit::textChanged, this,
          [](const QString& text) { Settings.FileNameFilter = QStringToAnsi(text); });
  connect(Filepath, &QComboBox::currentTextChanged, this,
          [](const QString& text) { SequenceWindow.FilepathText = QStringToAnsi(text); });
  // The label is taken as text, so a half-typed entry reaches the state too. The guard keeps the
  // setValue in SyncFromState from counting as user input.
  connect(ProcessingLabelSpinEdit, &QSpinBox::textChanged, this, [this](const QString& text) {
    if (syncing_) return;
    SequenceWindow.LabelText = QStringToAnsi(text);
    SequenceLabelSpinEditChange();
  });
  // This signal fires for text changes as well as check marks. Without the guard, SyncFromState
  // would call the check handler for rows it is just filling, and that would start another
  // refresh.
  connect(SequenceListBox, &QListWidget::itemChanged, this, [this](QListWidgetItem* item) {
    if (syncing_) return;
    SequenceListBoxClickCheck(SequenceListBox->row(item), item->checkState() == Qt::Checked);
    SyncFromState();
  });
  // Opens the double-clicked step in its processing dialog. The heading in row 0, rows beyond the
  // last possible step and unused steps do nothing.
  connect(SequenceListBox, &QListWidget::itemDoubleClicked, this, [this](QListWidgetItem* item) {
    const int row = SequenceListBox->row(item);
    if (row < 1 || row > kMaxFlowSteps) return;
    // Steps are stored from 0 but listed from row 1, so row 3 is element 2.
    const TProcessingStepRecord& entry =
        StepGlobals.SequenceProcessingFlow[static_cast<std::size_t>(row - 1)];
    if (StepRecordUsed(entry)) ReplayStepIntoProcessingDialog(entry);
  });
}

// Gives the processing code its way back to the user interface. Hooks that capture this window
// stay valid only until the destructor resets them.
void TSequenceProcessing::ConnectHooks() {
  ProcessingFlowFileHooks.ExecuteFileDialog = ExecuteFileDialog;
  ProcessingFlowFileHooks.RedisplayStepList = [this] {
    FormatSequenceStepList(1);
    SyncFromState();
  };
  // The reference to stop is passed straight through, so a profile that cannot be drawn is
  // reported to the executor.
  SequenceExecutorHooks.PlotSequenceProfile = [this](int slot, const std::string& file, bool& stop) {
    PlotProfile(slot, file, stop);
  };
  SequenceWindowHooks.EnableOtherWindows = EnableOtherWindows;
  SequenceWindowHooks.DropCachedPlot = [] {
    if (Windows.DataAnalysis) Windows.DataAnalysis->TrackBar1->hide();
  };
  SequenceWindowHooks.ReplotDataAnalysis = [] { Reset1Click(TDataAnalysisSender::None); };
  SequenceWindowHooks.Redisplay = [this] { SyncFromState(); };
}

// Slot 1 draws into the first plot area and any other slot into the second. On failure the earlier
// picture stays and stop is set; stop is never reset to false here, so the caller must initialise
// it.
void TSequenceProcessing::PlotProfile(int slot, const std::string& dataFile, bool& stop) {
  const QImage picture = ProfilePicture(dataFile);
  if (picture.isNull()) {
    stop = true;
    return;
  }
  (slot == 1 ? Image1 : Image2)->setPixmap(QPixmap::fromImage(picture));
}

// Copies the state into the widgets. syncing_ must stay set until the last widget is written,
// because the setters emit the same signals as user input.
void TSequenceProcessing::SyncFromState() {
  syncing_ = true;
  const TSequenceWindowState& w = SequenceWindow;
  for (int i = 0; i < kSequenceListItems; ++i) {
    QListWidgetItem* item = SequenceListBox->item(i);
    // Row 0 always shows the fixed heading; its entry in Items is not read, though its check mark
    // is.
    item->setText(AnsiToQString(i == 0 ? "actual processing flow" : w.Items[static_cast<std::size_t>(i)]));
    item->setCheckState(w.Checked[static_cast<std::size_t>(i)] ? Qt::Checked : Qt::Unchecked);
  }
  SingleProcessing->setChecked(SequenceExecutor.SingleProcessing);
  PlotProcData->setChecked(SequenceExecutor.PlotProcData);
  EverySecondLine->setChecked(w.EverySecondLine);
  SeveralProcessingFlows->setChecked(w.SeveralProcessingFlows);
  std::int32_t label = 0;
  // Text that is not a number leaves the spin box alone. A value that already matches is not set
  // again, so an entry in progress is not reformatted under the cursor.
  if (platform::ParseInteger(w.LabelText, label, true) && ProcessingLabelSpinEdit->value() != label)
    ProcessingLabelSpinEdit->setValue(label);
  for (int p = 0; p < kProcessingLabelCount; ++p)
    ProcLabelsMemo->item(p)->setText(AnsiToQString(w.ProcLabelsMemo[static_cast<std::size_t>(p)]));
  ProcLabelsMemo->setVisible(w.ProcLabelsMemoVisible);
  ListBox1->clear();
  for (const std::string& line : w.ListBox1)
    ListBox1->addItem(AnsiToQString(line));
  // ListBox1 and its close button take the place of the step list while the state asks for them;
  // the last line is the exact inverse, so one list is always chosen.
  ListBox1->setVisible(w.ListBox1Visible);
  ExitListBox1->setVisible(w.ListBox1Visible);
  SequenceListBox->setVisible(!w.ListBox1Visible);
  syncing_ = false;
}

// Returns the row under a viewport position, or -1 for the empty space below the items.
int TSequenceProcessing::ItemAt(const QPoint& viewportPos) const {
  QListWidgetItem* item = SequenceListBox->itemAt(viewportPos);
  return item ? SequenceListBox->row(item) : -1;
}

// Adds step dragging and the label list's visibility to the normal behaviour. It only observes:
// each event still goes to the base class, whose result decides whether the widget handles it.
bool TSequenceProcessing::eventFilter(QObject* watched, QEvent* event) {
  const bool pressOrRelease =
      event->type() == QEvent::MouseButtonPress || event->type() == QEvent::MouseButtonRelease;
  if (watched == SequenceListBox->viewport() && pressOrRelease) {
    auto* mouse = static_cast<QMouseEvent*>(event);
    // Remembers where a drag could begin. The row is kept in the shared state until the button is
    // released.
    if (event->type() == QEvent::MouseButtonPress)
      SequenceWindow.DragSourceItem = ItemAt(mouse->position().toPoint());
    if (event->type() == QEvent::MouseButtonRelease) {
      const int target = ItemAt(mouse->position().toPoint());
      // Press on row 2 and release on row 5 calls SequenceListDrag(2, 5), while equal rows are an
      // ordinary click. Either row can be -1 when the mouse was off the items, so that function
      // receives -1 too.
      if (SequenceWindow.DragSourceItem != target) {
        SequenceListDrag(SequenceWindow.DragSourceItem, target);
        SyncFromState();
      }
    }
  }
  if (watched == ProcessingLabelSpinEdit) {
    // Entering the field lets the handler update the state first; the refresh then brings it to
    // the screen.
    if (event->type() == QEvent::FocusIn) {
      SequenceLabelSpinEditEnter();
      SyncFromState();
    }
    // Leaving the field hides the list of used labels again.
    if (event->type() == QEvent::FocusOut) {
      SequenceWindow.ProcLabelsMemoVisible = false;
      SyncFromState();
    }
  }
  return TShellForm::eventFilter(watched, event);
}

// Loads the file filter on every show, since the setting may have changed while the window was
// hidden and SyncFromState does not carry it. The check states are remembered before the base
// class handles the event.
void TSequenceProcessing::showEvent(QShowEvent* event) {
  syncing_ = true;
  FileFilterEdit->setText(AnsiToQString(Settings.FileNameFilter));
  syncing_ = false;
  RememberCheckStates();
  TShellForm::showEvent(event);
}

// Clears the sequence-processing check in both dialogs that show it, so neither claims that this
// window is still open. The state is cleared before the 1D dialog refreshes, because that dialog
// reads it back; the trace-editing dialog is told through its link, if one is set.
void TSequenceProcessing::FormClose() {
  FilterDialog.Controls.SequenceProcessing = false;
  if (Windows.OneDProcessing) Windows.OneDProcessing->SyncFromState();
  if (TraceEditDialogLink.SetSequenceProcessingCheck) TraceEditDialogLink.SetSequenceProcessingCheck(false);
}
