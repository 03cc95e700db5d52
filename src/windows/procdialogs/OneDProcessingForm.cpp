/*
 * Builds the 1D processing dialog and keeps its widgets a plain view of the state in
 * FilterDialog.Controls. A user action runs through a Qt signal into a free routine that changes
 * this state, and SyncFromState then writes the state back to the widgets. While it does so,
 * syncing_ is set, so that signals raised by the setters are not taken for user input. The
 * constructor builds the columns first, measures them, connects the hooks and creates the dialog
 * state last, because a hook may call SyncFromState, which touches the widgets of each build step.
 * Preview pictures come in separately, through the OnChange callback of each trace image.
 */
#include "windows/procdialogs/OneDProcessingForm.h"
#include "windows/analysis3d/Kor3DAnalysisForm.h"

#include "analysis2d/SlotLoading.h"
#include "windows/analysis2d/ProcessingMenu.h"
#include "model/StepGlobals.h"
#include "platform/Dialogs.h"
#include "platform/widgets/FormHelpers.h"
#include "platform/widgets/WindowRunGuard.h"
#include "procdialogs/FilterDialog.h"
#include "windows/processing/ProcessingStatusForm.h"
#include "windows/velocity/KorNmoForm.h"

#include <QCheckBox>
#include <QEvent>
#include <QFileDialog>
#include <QFontMetrics>
#include <QFrame>
#include <QScrollArea>
#include <QSizePolicy>
#include <QStyle>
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
#include <QRadioButton>
#include <QShowEvent>
#include <QSpinBox>
#include <QToolButton>
#include <QVBoxLayout>

using platform::AnsiToQString;
using platform::QStringToAnsi;

// One preview image: shows its TTraceImage and reports the mouse in pixels
// of that image.
class TPreviewImageLabel : public QLabel {
public:
  // The number is 1-based and tells the preview routines which image the mouse is on;
  // BuildTraceGroup passes k + 1.
  TPreviewImageLabel(int number, QWidget* parent) : QLabel(parent), number_(number) {
    // Without tracking, Qt sends move events only while a mouse button is held down, and the
    // coordinates would not follow a free cursor.
    setMouseTracking(true);
    // The pixmap starts in the top left corner, so a position in the label is also a position in
    // the picture. ShowImage supports this by giving the label exactly the picture's size.
    setAlignment(Qt::AlignLeft | Qt::AlignTop);
  }
  int Number() const { return number_; }

protected:
  void mouseMoveEvent(QMouseEvent* event) override {
    const QPoint p = event->position().toPoint();
    PreviewMouseMove(number_, p.x(), p.y());
    QLabel::mouseMoveEvent(event);
  }
  void mousePressEvent(QMouseEvent* event) override {
    // Image 3 is the original spectrum. A left click there counts by its horizontal position
    // alone; clicks on the other images go just to QLabel.
    if (number_ == 3 && event->button() == Qt::LeftButton)
      InputSpectrumClick(event->position().toPoint().x());
    QLabel::mousePressEvent(event);
  }

private:
  int number_;
};

namespace {

// Serves the ExecuteFileDialog hook: runs a Qt file dialog from the settings in the structure and
// writes the choice back into it. On cancel the structure keeps its former file names, since they
// are cleared only after the dialog was accepted.
int ExecuteFileDialog(TFilterFileDialog& dialog) {
  QFileDialog fileDialog(nullptr,
                         AnsiToQString(dialog.Title.empty() ? (dialog.Save ? "save" : "open") : dialog.Title),
                         platform::PathToQString(dialog.InitialDir));
  fileDialog.setNameFilters(platform::FileDialogNameFilters(dialog.Filter));
  fileDialog.setDefaultSuffix(AnsiToQString(dialog.DefaultExt));
  // Multiple matters just for opening. A save dialog keeps Qt's default file mode, which accepts a
  // name that does not exist yet.
  if (dialog.Save) {
    fileDialog.setAcceptMode(QFileDialog::AcceptSave);
  } else {
    fileDialog.setFileMode(dialog.Multiple ? QFileDialog::ExistingFiles : QFileDialog::ExistingFile);
  }
  // An accepted dialog without a file counts as cancelled too, so front() below has an element to
  // return.
  if (fileDialog.exec() != QDialog::Accepted || fileDialog.selectedFiles().isEmpty())
    return platform::mrCancel;
  dialog.FileNames.clear();
  for (const QString& f : fileDialog.selectedFiles())
    dialog.FileNames.push_back(platform::QStringToPath(f));
  dialog.FileName = dialog.FileNames.front();
  return platform::mrOk;
}

// Hides and disables together, so the two states of a group cannot drift apart. The pointer must
// not be null.
template <typename W> void SetEnabledVisible(W* w, bool on) {
  w->setVisible(on);
  w->setEnabled(on);
}

// Serves the EnableWindows hook, which locks the processing windows with false and frees them with
// true. The status window is not in the list, so its own enabled state is left alone.
void EnableProcessingWindows(bool enabled) {
  // The status window with its Cancel button must take input while the
  // modal 2D window is disabled.
  if (!enabled && Windows.ProcessingStatus) KeepAboveDataAnalysis(Windows.ProcessingStatus);
  const std::initializer_list<QWidget*> windows = {
      Windows.DataAnalysis,   Windows.Kor3DAnalysis,
      Windows.KorNmoForm,     Windows.TraceInterpolationProcessing,
      Windows.OneDProcessing, Windows.WiggleWindowForm};
  // An entry is null while its window does not exist, and such entries are passed over.
  for (QWidget* w : windows)
    if (w) w->setEnabled(enabled);
}

} // namespace

// The order of the steps matters. The state is reset before anything reads it, FixControlPlaces
// needs the finished groups, labels and panes to measure, and the hooks are set before
// FilterDialogCreate so that it can already reach the form. The closing SyncFromState gives the
// widgets their first values.
TOneDProcessing::TOneDProcessing(QWidget* parent)
    : TShellForm("OneDProcessing", "Korvexw - 1D filter processing", parent) {
  setWindowFlag(Qt::Tool);
  ResetFilterDialog();
  auto* columns = new QHBoxLayout(this);
  auto* left = new QVBoxLayout;
  auto* middleHost = new QWidget(this);
  middleHost->setObjectName("ParameterColumn");
  auto* middle = new QVBoxLayout(middleHost);
  middle->setContentsMargins(0, 0, 0, 0);
  auto* right = new QVBoxLayout;
  columns->addLayout(left);
  columns->addWidget(middleHost);
  columns->addLayout(right);
  columns->addStretch();
  BuildStepGroups(left);
  BuildParameterGroup(middle);
  auto* panes = new QScrollArea(middleHost);
  panes->setObjectName("OptionPanes");
  panes->setFrameShape(QFrame::NoFrame);
  panes->setWidgetResizable(true);
  panes->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  // With the vertical policy Ignored, the layout does not count the height of the panes as a wish
  // of the column. The stretch factor 1 below then gives the scroll area whatever height GroupBox1
  // and its neighbours leave over.
  panes->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Ignored);
  auto* paneHost = new QWidget(panes);
  auto* paneColumn = new QVBoxLayout(paneHost);
  paneColumn->setContentsMargins(0, 0, 0, 0);
  panes->setWidget(paneHost);
  middle->addWidget(panes, 1);
  BuildOptionPanes(paneColumn);
  BuildControlPanel(left);
  left->addStretch();
  BuildTraceGroup(right);
  // Must follow the build steps: it reads the size hints of the step groups and panes, and the
  // pane boxes become children of middleHost only when they are put into its layouts.
  FixControlPlaces(middleHost);
  ConnectHooks();
  // Return in a parameter field takes the value; it must not press Start.
  for (QPushButton* b : findChildren<QPushButton*>())
    b->setAutoDefault(false);
  FilterDialogCreate();
  SyncFromState();
}

// The hooks and image callbacks capture this form, while FilterDialog lives on outside it. They
// are emptied here so that a later call cannot reach the destroyed form.
TOneDProcessing::~TOneDProcessing() {
  FilterDialog.Hooks = TFilterDialogHooks{};
  for (TTraceImage& image : FilterDialog.Images)
    image.OnChange = nullptr;
}

// The places of the controls a user returns to do not depend on the step:
// the step groups share one height, so the control panel below them stays
// put; the value labels are as wide as the widest label of any step, and
// the parameter column as wide as its widest pane, so neither the value
// fields nor the columns beside them move, and the dialog does not grow,
// when a step shows other labels or panes; the option panes scroll in the
// height the other columns give, so a tall one does not stretch the dialog.
void TOneDProcessing::FixControlPlaces(QWidget* parameterColumn) {
  // The tallest size hint of the step groups becomes the fixed height of them all: with hints of
  // 180, 240 and 210 pixels each group gets 240.
  int groups = 0;
  for (QGroupBox* g : StepGroups)
    if (g) groups = std::max(groups, g->sizeHint().height());
  for (QGroupBox* g : StepGroups)
    if (g) g->setFixedHeight(groups);
  const QFontMetrics metrics(FilterLabels[0]->font());
  int label = 0;
  const auto widen = [&](std::string text) {
    // Labels hold placeholders for units, and the width is measured with the unit text put in.
    // Each placeholder is three characters long, which is the 3 in replace; a label "cut {f}"
    // would be measured as "cut MHZ". The inner loop ends because no unit text contains a
    // placeholder.
    for (const auto& [from, to] : {std::pair{"{f}", "MHZ"}, std::pair{"{t}", "ns"}, std::pair{"{v}", "m/ns"},
                                   std::pair{"{d}", "METER"}})
      for (std::size_t at; (at = text.find(from)) != std::string::npos;) text.replace(at, 3, to);
    label = std::max(label, metrics.horizontalAdvance(AnsiToQString(text)));
  };
  // Goes through the steps of each group, not just those on screen, since any of their labels may
  // later stand in the same four fields. Unused label slots are null and skipped.
  for (int g = 0; g < kFilterGroupCount; ++g)
    for (const TFilterStepRow* row : FilterStepsOfGroup(static_cast<TFilterDialogVariantIndex>(g)))
      for (const char* text : row->Labels)
        if (text) widen(text);
  // Two blanks are added so that the widest label does not touch the edit beside it.
  for (QLabel* l : FilterLabels) l->setFixedWidth(label + metrics.horizontalAdvance("  "));
  int width = 0;
  // findChildren searches at each depth, so it finds the parameter boxes as well as the option
  // panes inside the scroll area. The wavelet button is no group box and is therefore measured
  // separately afterwards.
  for (QWidget* w : parameterColumn->findChildren<QGroupBox*>())
    width = std::max(width, w->sizeHint().width());
  width = std::max(width, LoadShapingWavelets->sizeHint().width());
  // Room for a vertical scroll bar is kept free from the start. The horizontal bar is switched
  // off, so without this reserve a bar that appears would cover part of the widest pane.
  parameterColumn->setFixedWidth(width + parameterColumn->style()->pixelMetric(QStyle::PM_ScrollBarExtent));
}

// Creates one box for each group and one radio button for each row of the step table. The caption
// is the key that links a button with SelectFilterStep, the stepButtons_ map and CheckedStep in
// the state.
void TOneDProcessing::BuildStepGroups(QVBoxLayout* column) {
  for (int g = 0; g < kFilterGroupCount; ++g) {
    auto* box = new QGroupBox(kFilterGroupBoxCaptions[g], this);
    box->setObjectName(kFilterGroupBoxNames[g]);
    auto* grid = new QGridLayout(box);
    int i = 0;
    for (const TFilterStepRow* row : FilterStepsOfGroup(static_cast<TFilterDialogVariantIndex>(g))) {
      auto* b = new QRadioButton(AnsiToQString(row->Caption), box);
      b->setObjectName(row->Button);
      // Which button is checked is decided by SyncFromState. In an auto-exclusive set Qt refuses
      // to uncheck the checked button, so a group would keep its mark after a step of another
      // group was chosen.
      b->setAutoExclusive(false);
      if (const TFilterStepHints* hints = FindFilterStepHints(row->Caption); hints && hints->Button)
        b->setToolTip(AnsiToQString(hints->Button));
      // Fills columns of eight from top to bottom: i = 7 goes to row 7 of column 0, i = 8 to row 0
      // of column 1 and i = 9 to row 1 of column 1.
      grid->addWidget(b, i % 8, i / 8);
      ++i;
      stepButtons_[row->Caption] = b;
      const std::string caption = row->Caption;
      // A click on a button that is already checked unchecks it, since the buttons are not
      // exclusive. The sync at the end restores the mark from CheckedStep.
      connect(b, &QRadioButton::clicked, this, [this, caption] {
        if (syncing_) return;
        SelectFilterStep(caption, TFilterSender::User);
        SyncFromState();
      });
    }
    column->addWidget(box);
    StepGroups[g] = box;
  }
}

void TOneDProcessing::BuildParameterGroup(QVBoxLayout* column) {
  RadioGroup1 = new QGroupBox(this);
  RadioGroup1->setObjectName("RadioGroup1");
  // The group box owns this layout, and RebuildRadioGroup1 gets it back through layout() when it
  // adds the buttons of a step.
  new QVBoxLayout(RadioGroup1);
  GroupBox1 = new QGroupBox("Filter parameter", this);
  GroupBox1->setObjectName("GroupBox1");
  auto* grid = new QGridLayout(GroupBox1);
  for (int i = 0; i < 4; ++i) {
    const std::string n = std::to_string(i + 1);
    FilterLabels[i] = new QLabel(GroupBox1);
    FilterLabels[i]->setObjectName(AnsiToQString("Filter" + n + "Label"));
    FilterEdits[i] = new QLineEdit(GroupBox1);
    FilterEdits[i]->setObjectName(AnsiToQString("Filter" + n + "Edit"));
    // The filter lets eventFilter see the focus arrive, which it reports as FilterEditEnter.
    FilterEdits[i]->installEventFilter(this);
    FilterEdits[i]->setMinimumWidth(90);
    SpinUp[i] = new QToolButton(GroupBox1);
    SpinUp[i]->setObjectName(AnsiToQString("SpinButton" + n + "Up"));
    SpinUp[i]->setArrowType(Qt::UpArrow);
    SpinDown[i] = new QToolButton(GroupBox1);
    SpinDown[i]->setObjectName(AnsiToQString("SpinButton" + n + "Down"));
    SpinDown[i]->setArrowType(Qt::DownArrow);
    grid->addWidget(FilterLabels[i], i, 0);
    grid->addWidget(FilterEdits[i], i, 1);
    grid->addWidget(SpinUp[i], i, 2);
    grid->addWidget(SpinDown[i], i, 3);
    // The routines count the fields from 1 and the arrays from 0, so FilterEdits[0] is field 1.
    // The handlers take a copy of the number, as i is gone when they run.
    const int field = i + 1;
    // textEdited comes from typing and not from setText. The sync that follows leaves the text of
    // the focused field alone, so the user can go on typing.
    connect(FilterEdits[i], &QLineEdit::textEdited, this, [this, field](const QString& text) {
      if (syncing_) return;
      FilterEditChange(field, QStringToAnsi(text));
      SyncFromState();
    });
    connect(SpinUp[i], &QToolButton::clicked, this, [this, field] {
      SpinButtonClick(field, true);
      SyncFromState();
    });
    connect(SpinDown[i], &QToolButton::clicked, this, [this, field] {
      SpinButtonClick(field, false);
      SyncFromState();
    });
  }
  ApplyFilterParameterChange = new QCheckBox("Apply on example trace", GroupBox1);
  ApplyFilterParameterChange->setObjectName("ApplyFilterParameterChange");
  // As wide as its text: the click that ticks it lands on its label.
  grid->addWidget(ApplyFilterParameterChange, 4, 0, 1, 4, Qt::AlignLeft);
  // toggled is also sent when SyncFromState sets the box, so the test of syncing_ is what
  // separates a user's click from a refresh here.
  connect(ApplyFilterParameterChange, &QCheckBox::toggled, this, [this](bool on) {
    if (!syncing_) ApplyFilterParameterChangeClick(on);
  });
  column->addWidget(GroupBox1);
  // Below the values, which stay in place whether a step shows it or not.
  column->addWidget(RadioGroup1);

  DistanceRangeGroupBox = new QGroupBox("distance range", this);
  DistanceRangeGroupBox->setObjectName("DistanceRangeGroupBox");
  auto* range = new QGridLayout(DistanceRangeGroupBox);
  DistanceRangeFirstTrace = new QSpinBox(DistanceRangeGroupBox);
  DistanceRangeFirstTrace->setObjectName("DistanceRangeFirstTrace");
  DistanceRangeLastTrace = new QSpinBox(DistanceRangeGroupBox);
  DistanceRangeLastTrace->setObjectName("DistanceRangeLastTrace");
  for (QSpinBox* s : {DistanceRangeFirstTrace, DistanceRangeLastTrace})
    s->setRange(0, 9999999);
  DistanceRangeComplete = new QCheckBox("all traces", DistanceRangeGroupBox);
  DistanceRangeComplete->setObjectName("DistanceRangeComplete");
  range->addWidget(new QLabel("1. trace", DistanceRangeGroupBox), 0, 0);
  range->addWidget(DistanceRangeFirstTrace, 0, 1);
  range->addWidget(new QLabel("last trace", DistanceRangeGroupBox), 1, 0);
  range->addWidget(DistanceRangeLastTrace, 1, 1);
  range->addWidget(DistanceRangeComplete, 2, 0, 1, 2);
  // valueChanged fires for setValue as well as for user input. Without the test, showing the range
  // from the state would be handed back as a new entry.
  connect(DistanceRangeFirstTrace, &QSpinBox::valueChanged, this, [this](int v) {
    if (!syncing_) DistanceRangeFirstTraceChange(v);
  });
  connect(DistanceRangeLastTrace, &QSpinBox::valueChanged, this, [this](int v) {
    if (!syncing_) DistanceRangeLastTraceChange(v);
  });
  // clicked is not sent by setChecked, so no test of syncing_ is needed. The sync afterwards also
  // brings the two trace fields in line with RangeSpinsEnabled.
  connect(DistanceRangeComplete, &QCheckBox::clicked, this, [this](bool on) {
    DistanceRangeCompleteClick(on);
    SyncFromState();
  });
  column->addWidget(DistanceRangeGroupBox);
}

// Builds the panes from the table FilterOptionPanes(). The control's name is the object name, the
// key in the maps here and the key in the state's Options, so a new table entry of an existing
// kind needs no further code in this form.
void TOneDProcessing::BuildOptionPanes(QVBoxLayout* column) {
  for (const TOptionPane& pane : FilterOptionPanes()) {
    auto* box = new QGroupBox(AnsiToQString(pane.Caption), this);
    box->setObjectName(AnsiToQString(pane.Name));
    auto* layout = new QVBoxLayout(box);
    for (const TOptionControl& control : pane.Controls) {
      const std::string name = control.Name;
      const QString hint = AnsiToQString(control.Hint);
      if (control.Kind == TOptionKind::Radio) {
        auto* group = new QGroupBox(AnsiToQString(control.Caption), box);
        group->setObjectName(AnsiToQString(name));
        group->setToolTip(hint);
        auto* inner = new QVBoxLayout(group);
        for (std::size_t i = 0; i < control.Items.size(); ++i) {
          auto* b = new QRadioButton(AnsiToQString(control.Items[i]), group);
          b->setObjectName(AnsiToQString(name + "Item" + std::to_string(i)));
          // As with the step buttons, SyncFromState sets the marks, and the state's value is the
          // index of the chosen item.
          b->setAutoExclusive(false);
          inner->addWidget(b);
          optionRadios_[name].push_back(b);
          const int index = static_cast<int>(i);
          connect(b, &QRadioButton::clicked, this, [this, name, index] {
            if (syncing_) return;
            OptionControlChange(name, index);
            SyncFromState();
          });
        }
        layout->addWidget(group);
        // The whole group box is registered too, so that SyncFromState can disable all its buttons
        // in one call when the name is in DisabledOptions.
        optionWidgets_[name] = group;
      } else if (control.Kind == TOptionKind::Check) {
        auto* c = new QCheckBox(AnsiToQString(control.Caption), box);
        c->setObjectName(AnsiToQString(name));
        c->setToolTip(hint);
        connect(c, &QCheckBox::clicked, this, [this, name](bool on) {
          if (syncing_) return;
          OptionControlChange(name, on ? 1 : 0);
          SyncFromState();
        });
        layout->addWidget(c);
        optionWidgets_[name] = c;
      } else {
        auto* row = new QHBoxLayout;
        row->addWidget(new QLabel(AnsiToQString(control.Caption), box));
        auto* s = new QSpinBox(box);
        s->setObjectName(AnsiToQString(name));
        s->setToolTip(hint);
        // The range is set before the signal is connected. With Min = 1 the box moves from 0 to 1
        // here, and a handler already connected would report that as an input by the user.
        s->setRange(control.Min, control.Max);
        connect(s, &QSpinBox::valueChanged, this, [this, name](int v) {
          if (syncing_) return;
          OptionControlChange(name, v);
          SyncFromState();
        });
        row->addWidget(s);
        layout->addLayout(row);
        optionWidgets_[name] = s;
      }
    }
    // This pane gets an extra label for a computed value that the user cannot edit. The pointer
    // stays null if the table has no pane of this name, which is why SyncFromState tests it.
    if (pane.Name == "KirchhoffmigrationBox") {
      KirchhoffMigrationAdaptMaxAngleTravelTime = new QLabel("0", box);
      KirchhoffMigrationAdaptMaxAngleTravelTime->setObjectName("KirchhoffMigrationAdaptMaxAngleTravelTime");
      layout->addWidget(KirchhoffMigrationAdaptMaxAngleTravelTime);
    }
    column->addWidget(box);
    panes_[pane.Name] = box;
  }
  // The button stands below the panes in the same scrolled column but belongs to none of them; its
  // visibility follows LoadWaveletsVisible and not the set of panes.
  LoadShapingWavelets = new QPushButton("load wavelets", this);
  LoadShapingWavelets->setObjectName("LoadShapingWavelets");
  connect(LoadShapingWavelets, &QPushButton::clicked, this, [this] {
    LoadShapingWaveletsClick();
    SyncFromState();
  });
  column->addWidget(LoadShapingWavelets);
  column->addStretch();
}

void TOneDProcessing::BuildControlPanel(QVBoxLayout* column) {
  ControlPanel = new QGroupBox(this);
  ControlPanel->setObjectName("ControlPanel");
  auto* grid = new QGridLayout(ControlPanel);
  auto* label = new QLabel("ProcessingLabel", ControlPanel);
  label->setObjectName("Label5");
  ProcessingLabelSpinEdit = new QSpinBox(ControlPanel);
  ProcessingLabelSpinEdit->setObjectName("ProcessingLabelSpinEdit");
  ProcessingLabelSpinEdit->setRange(-999, 999);
  // Focus entering and leaving this field matters: eventFilter turns it into ProcessingLabelEnter
  // and ProcessingLabelExit.
  ProcessingLabelSpinEdit->installEventFilter(this);
  Start = new QPushButton("Start", ControlPanel);
  Start->setObjectName("Start");
  Exit = new QPushButton("Close", ControlPanel);
  Exit->setObjectName("Exit");
  BatchStart = new QPushButton("batch start", ControlPanel);
  BatchStart->setObjectName("BatchStart");
  SequenceProcessingCheck = new QCheckBox("SequenceProc.", ControlPanel);
  SequenceProcessingCheck->setObjectName("SequenceProcessingCheck");
  CloseAfterProcessing = new QCheckBox("close after processing", ControlPanel);
  CloseAfterProcessing->setObjectName("CloseAfterProcessing");
  ProcLabelsMemo = new QListWidget(ControlPanel);
  ProcLabelsMemo->setObjectName("ProcLabelsMemo");
  ProcLabelsMemo->setFixedHeight(11 * 16);
  // Hidden until the state sets LabelListVisible; SyncFromState fills the list then and empties it
  // when it is hidden again.
  ProcLabelsMemo->hide();
  grid->addWidget(label, 0, 0);
  grid->addWidget(ProcessingLabelSpinEdit, 0, 1);
  grid->addWidget(Start, 1, 0);
  grid->addWidget(Exit, 1, 1);
  grid->addWidget(BatchStart, 2, 0);
  grid->addWidget(SequenceProcessingCheck, 2, 1);
  grid->addWidget(CloseAfterProcessing, 3, 0, 1, 2);
  grid->addWidget(ProcLabelsMemo, 4, 0, 1, 2);
  connect(ProcessingLabelSpinEdit, &QSpinBox::textChanged, this, [this](const QString& text) {
    if (syncing_) return;
    ProcessingLabelChange(QStringToAnsi(text));
    SyncFromState();
  });
  // A run lets events through: a second start is refused, and neither this
  // dialog nor the 2D or 3D window whose data it processes goes before the
  // run has ended (a close meanwhile follows it).
  const auto asRun = [this](void (*start)()) {
    platform::RunOfWindow(this, [start] {
      // The guards are local objects, so they last exactly as long as start() and are released on
      // the way out, also when it throws.
      const platform::TWindowRunGuard analysis(Windows.DataAnalysis), analysis3D(Windows.Kor3DAnalysis);
      start();
    });
  };
  connect(Start, &QPushButton::clicked, this, [this, asRun] {
    asRun(StartClick);
    // Closing can follow a run, so the registry entry is looked at first. SyncFromState touches
    // the widgets of this form and must not run once the entry is null.
    if (Windows.OneDProcessing) SyncFromState();
  });
  connect(BatchStart, &QPushButton::clicked, this, [this, asRun] {
    asRun(BatchStartClick);
    SyncFromState();
  });
  connect(Exit, &QPushButton::clicked, this, [] { ExitClick(); });
  connect(SequenceProcessingCheck, &QCheckBox::clicked, this,
          [](bool on) { SequenceProcessingCheckClick(on); });
  connect(CloseAfterProcessing, &QCheckBox::clicked, this, [](bool on) { CloseAfterProcessingClick(on); });
  column->addWidget(ControlPanel);
  column->addStretch();
}

void TOneDProcessing::BuildTraceGroup(QVBoxLayout* column) {
  TraceGroupBox = new QGroupBox(this);
  TraceGroupBox->setObjectName("TraceGroupBox");
  auto* grid = new QGridLayout(TraceGroupBox);
  static constexpr std::array<const char*, 6> captions = {
      "original", "filtered", "original spectrum", "filtered spectrum", "reference trace", "desired"};
  static constexpr std::array<const char*, 6> labelNames = {"Label1", "Label2",           "Label3",
                                                            "Label4", "FilterTraceLabel", "Label6"};
  // Pairs of row and column. Each row stands for two grid rows, the caption at row * 2 and the
  // picture below it: the original spectrum at {2, 0} has its caption in grid row 4 and its
  // picture in grid row 5. Grid rows 2 and 3 stay free for the controls, which are placed there in
  // columns 2 and 3.
  static constexpr std::array<std::pair<int, int>, 6> places = {
      std::pair{0, 0}, std::pair{0, 1}, std::pair{2, 0}, std::pair{2, 1}, std::pair{0, 2}, std::pair{0, 3}};
  for (int k = 0; k < 6; ++k) {
    ImageLabels[k] = new QLabel(captions[k], TraceGroupBox);
    ImageLabels[k]->setObjectName(labelNames[k]);
    Images[k] = new TPreviewImageLabel(k + 1, TraceGroupBox);
    Images[k]->setObjectName(AnsiToQString("Image" + std::to_string(k + 1)));
    grid->addWidget(ImageLabels[k], places[k].first * 2, places[k].second);
    grid->addWidget(Images[k], places[k].first * 2 + 1, places[k].second);
  }
  auto* controls = new QGridLayout;
  auto* traceLabel = new QLabel("trace number", TraceGroupBox);
  traceLabel->setObjectName("TraceNumberLabel");
  TraceNumberSpinEdit = new QSpinBox(TraceGroupBox);
  TraceNumberSpinEdit->setObjectName("TraceNumberSpinEdit");
  // The range is wide and includes negative numbers, since a QSpinBox would otherwise clamp to its
  // default of 0 to 99.
  TraceNumberSpinEdit->setRange(-9999999, 9999999);
  TraceNumberSpinEdit->setToolTip("enter trace number or click in original file");
  traceLabel->setToolTip(TraceNumberSpinEdit->toolTip());
  ShowCoordinates = new QListWidget(TraceGroupBox);
  ShowCoordinates->setObjectName("ShowCoordinates");
  // These two rows must exist before the first sync, because SyncFromState writes the coordinates
  // into item 0 and item 1 without a test.
  ShowCoordinates->addItems({"x:", "y:"});
  ShowCoordinates->setFixedHeight(44);
  auto upDown = [this](const char* name, const char* hint, int min, int max, int step) {
    auto* s = new QSpinBox(TraceGroupBox);
    s->setObjectName(name);
    s->setToolTip(hint);
    s->setRange(min, max);
    s->setSingleStep(step);
    return s;
  };
  UpDown1 = upDown("UpDown1", "zoom frequency axis of the spectrum", -100, 100, 1);
  UpDown2 = upDown("UpDown2", "zoom time axis of the traces", -100, 100, 1);
  UpDown4 = upDown("UpDown4", "move trace up and downwards", 0, 10000, 5);
  UpDown5 = upDown("UpDown5", "move start position of frequency spectrum", 0, 10000, 5);
  SaveReferenceTrace = new QToolButton(TraceGroupBox);
  SaveReferenceTrace->setObjectName("SaveReferenceTrace");
  SaveReferenceTrace->setText("save");
  SaveReferenceTrace->setToolTip("saves actual reference trace");
  controls->addWidget(traceLabel, 0, 0);
  controls->addWidget(TraceNumberSpinEdit, 0, 1);
  controls->addWidget(ShowCoordinates, 1, 0, 1, 2);
  controls->addWidget(UpDown1, 2, 0);
  controls->addWidget(UpDown2, 2, 1);
  controls->addWidget(UpDown4, 3, 0);
  controls->addWidget(UpDown5, 3, 1);
  controls->addWidget(SaveReferenceTrace, 4, 0);
  grid->addLayout(controls, 2, 2, 2, 2);
  connect(TraceNumberSpinEdit, &QSpinBox::textChanged, this, [this](const QString& text) {
    if (syncing_) return;
    TraceNumberChange(QStringToAnsi(text));
    SyncFromState();
  });
  // The number goes to UpDownClick and follows the widget names, which leave out 3, so it cannot
  // be taken from the position in the array.
  const std::pair<QSpinBox*, int> upDowns[] = {{UpDown1, 1}, {UpDown2, 2}, {UpDown4, 4}, {UpDown5, 5}};
  for (const auto& [spin, number] : upDowns)
    connect(spin, &QSpinBox::valueChanged, this, [this, number = number](int position) {
      if (syncing_) return;
      UpDownClick(number, position);
      SyncFromState();
    });
  connect(SaveReferenceTrace, &QToolButton::clicked, this, [this] {
    SaveReferenceTraceClick();
    SyncFromState();
  });
  column->addWidget(TraceGroupBox);
}

// Gives the dialog routines their way back to the windows: they call these hooks and need no
// access to the form itself. The destructor undoes everything that is set here.
void TOneDProcessing::ConnectHooks() {
  TFilterDialogHooks& h = FilterDialog.Hooks;
  // A routine may report a change while a sync is still writing the widgets. The test keeps
  // SyncFromState from starting again inside itself and clearing syncing_ too early.
  h.ControlsChanged = [this] {
    if (!syncing_) SyncFromState();
  };
  h.ExecuteFileDialog = ExecuteFileDialog;
  h.EnableWindows = EnableProcessingWindows;
  h.Replot = [] { Reset1Click(TDataAnalysisSender::N1DFilter1); };
  // Does nothing while the sequence window does not exist; otherwise the window is placed above
  // the 2D window before it is shown or closed.
  h.ShowSequenceWindow = [](bool visible) {
    if (!Windows.SequenceProcessing) return;
    KeepAboveDataAnalysis(Windows.SequenceProcessing);
    if (visible)
      Windows.SequenceProcessing->show();
    else
      Windows.SequenceProcessing->close();
  };
  h.SequenceWindowVisible = [] {
    return Windows.SequenceProcessing && Windows.SequenceProcessing->isVisible();
  };
  h.Close = [this] { close(); };
  // Each callback holds its own copy of k, so a changed image redraws its one label without a full
  // sync.
  for (int k = 0; k < 6; ++k)
    FilterDialog.Images[k].OnChange = [this, k] { ShowImage(k); };
}

// Copies trace image k, from 0 to 5, onto its label. An image without a size is skipped, and the
// label keeps what it showed before.
void TOneDProcessing::ShowImage(int k) {
  const TTraceImage& image = FilterDialog.Images[k];
  if (image.Width <= 0 || image.Height <= 0) return;
  // This QImage only wraps the pixel memory of the trace image. The line length is given in bytes,
  // four for each pixel, so a width of 200 makes 800. copy() makes a picture of its own, which
  // stays valid when the trace image is drawn again or resized.
  QImage picture(reinterpret_cast<const uchar*>(image.Pixels.data()), image.Width, image.Height,
                 image.Width * 4, QImage::Format_ARGB32);
  Images[k]->setPixmap(QPixmap::fromImage(picture.copy()));
  Images[k]->setFixedSize(image.Width, image.Height);
}

// Returns null for a caption that no step has, so the caller must test the result.
QRadioButton* TOneDProcessing::StepButton(const std::string& caption) const {
  auto it = stepButtons_.find(caption);
  return it == stepButtons_.end() ? nullptr : it->second;
}

void TOneDProcessing::RebuildRadioGroup1() {
  const TFilterDialogControls& c = FilterDialog.Controls;
  // Each sync comes through here, so the buttons are replaced only when the list of items differs
  // from the one they were built from. With an unchanged list the existing buttons stay.
  if (c.RadioGroupItems == radioGroupItems_) return;
  // Deleting a button also takes it out of the layout and the group box. The vector must be
  // cleared right after, as it still holds the old pointers.
  for (QRadioButton* b : radioGroupButtons_)
    delete b;
  radioGroupButtons_.clear();
  radioGroupItems_ = c.RadioGroupItems;
  for (std::size_t i = 0; i < radioGroupItems_.size(); ++i) {
    auto* b = new QRadioButton(AnsiToQString(radioGroupItems_[i]), RadioGroup1);
    b->setObjectName(AnsiToQString("RadioGroup1Item" + std::to_string(i)));
    b->setAutoExclusive(false);
    RadioGroup1->layout()->addWidget(b);
    // A child added to a group box already on screen stays hidden unless shown.
    b->show();
    radioGroupButtons_.push_back(b);
    const int index = static_cast<int>(i);
    connect(b, &QRadioButton::clicked, this, [this, index] {
      if (syncing_) return;
      RadioGroup1Click(index);
      SyncFromState();
    });
  }
}

// Works in one direction, from the state to the widgets, and can be called at any time after the
// widgets are built. The flag stays set from the first setter to the last, because spin boxes and
// toggled check boxes signal programmatic changes too.
void TOneDProcessing::SyncFromState() {
  syncing_ = true;
  const TFilterDialogControls& c = FilterDialog.Controls;
  setWindowTitle(AnsiToQString(c.Caption));
  for (int g = 0; g < kFilterGroupCount; ++g)
    SetEnabledVisible(StepGroups[g], c.GroupVisible[g]);
  for (const auto& [caption, button] : stepButtons_)
    button->setChecked(caption == c.CheckedStep);
  for (int i = 0; i < 4; ++i) {
    FilterLabels[i]->setText(AnsiToQString(c.Labels[i]));
    FilterLabels[i]->setToolTip(AnsiToQString(c.Hints[i]));
    FilterEdits[i]->setToolTip(AnsiToQString(c.Hints[i]));
    FilterLabels[i]->setEnabled(c.FieldEnabled[i]);
    FilterEdits[i]->setEnabled(c.FieldEnabled[i]);
    // A field with the focus is not overwritten, so a number that is half typed, such as "1.", is
    // not replaced under the cursor. It takes the state's text at a sync after it has lost the
    // focus.
    if (QStringToAnsi(FilterEdits[i]->text()) != c.Edits[i] && !FilterEdits[i]->hasFocus())
      FilterEdits[i]->setText(AnsiToQString(c.Edits[i]));
  }
  ApplyFilterParameterChange->setChecked(c.ApplyOnExample);
  // Comes before the loop that sets the marks, which must run over the buttons of the current
  // step. An index outside the list leaves them all unchecked.
  RebuildRadioGroup1();
  RadioGroup1->setTitle(AnsiToQString(c.RadioGroupCaption));
  RadioGroup1->setVisible(c.RadioGroupVisible);
  for (std::size_t i = 0; i < radioGroupButtons_.size(); ++i)
    radioGroupButtons_[i]->setChecked(static_cast<int>(i) == c.RadioGroupIndex);
  DistanceRangeGroupBox->setVisible(c.RangeVisible);
  // A value outside 0 to 9999999 is shown clamped to the range. As syncing_ is set, the clamped
  // number is not written back to the state.
  DistanceRangeFirstTrace->setValue(c.RangeFirst);
  DistanceRangeLastTrace->setValue(c.RangeLast);
  DistanceRangeFirstTrace->setEnabled(c.RangeSpinsEnabled);
  DistanceRangeLastTrace->setEnabled(c.RangeSpinsEnabled);
  DistanceRangeComplete->setChecked(c.RangeAll);
  for (const auto& [name, box] : panes_)
    box->setVisible(c.Panes.count(name) > 0);
  for (const auto& [name, buttons] : optionRadios_) {
    auto it = c.Options.find(name);
    // An option missing from the state counts as 0, which selects the first radio item.
    const int value = it == c.Options.end() ? 0 : it->second;
    for (std::size_t i = 0; i < buttons.size(); ++i)
      buttons[i]->setChecked(static_cast<int>(i) == value);
  }
  for (const auto& [name, widget] : optionWidgets_) {
    auto it = c.Options.find(name);
    const int value = it == c.Options.end() ? 0 : it->second;
    // The casts find the kind of control: check boxes take any value but 0 as checked, spin boxes
    // take the number. Radio group boxes match neither, as their buttons were set above, and get
    // just their enabled state here.
    if (auto* check = qobject_cast<QCheckBox*>(widget)) check->setChecked(value != 0);
    if (auto* spin = qobject_cast<QSpinBox*>(widget)) spin->setValue(value);
    widget->setEnabled(c.DisabledOptions.count(name) == 0);
  }
  if (KirchhoffMigrationAdaptMaxAngleTravelTime)
    KirchhoffMigrationAdaptMaxAngleTravelTime->setText(AnsiToQString(c.MaxAngleTravelTime));
  LoadShapingWavelets->setVisible(c.LoadWaveletsVisible);
  // In the order of the images: the original trace and its spectrum are shown in each case, the
  // other four depend on the state.
  const std::array<bool, 6> shown = {
      true, c.FilteredTraceVisible, true, c.FilteredSpectrumVisible, c.ReferenceVisible, c.DesiredVisible};
  for (int k = 0; k < 6; ++k) {
    Images[k]->setVisible(shown[k]);
    ImageLabels[k]->setVisible(shown[k]);
  }
  SaveReferenceTrace->setVisible(c.ReferenceVisible);
  SequenceProcessingCheck->setChecked(c.SequenceProcessing);
  CloseAfterProcessing->setChecked(c.CloseAfterProcessing);
  // The field is left untouched when it has the focus and already shows the state's text, so that
  // typing is not disturbed. If the text differs, the state wins even over a focused field. atoi
  // makes 0 of an empty text.
  if (!TraceNumberSpinEdit->hasFocus() || TraceNumberSpinEdit->text() != AnsiToQString(c.TraceNumber))
    TraceNumberSpinEdit->setValue(std::atoi(c.TraceNumber.c_str()));
  ProcessingLabelSpinEdit->setValue(std::atoi(c.ProcessingLabel.c_str()));
  ProcLabelsMemo->setVisible(c.LabelListVisible);
  // The list is filled once, when it becomes visible, and keeps its lines over later syncs.
  // Clearing it while hidden makes the next showing read LabelList afresh.
  if (c.LabelListVisible && ProcLabelsMemo->count() == 0)
    for (const std::string& line : c.LabelList)
      ProcLabelsMemo->addItem(AnsiToQString(line));
  if (!c.LabelListVisible) ProcLabelsMemo->clear();
  ShowCoordinates->item(0)->setText(AnsiToQString(c.Coordinates[0]));
  ShowCoordinates->item(1)->setText(AnsiToQString(c.Coordinates[1]));
  for (int k = 0; k < 6; ++k)
    ShowImage(k);
  syncing_ = false;
}

void TOneDProcessing::FormActivate(TDataAnalysisSender sender) {
  // The clicked trace must be taken over before FilterDialogActivate, so that the refresh already
  // works with it. Without a sender, as on plain activation of the window, the reference trace
  // number stays as it was.
  if (sender != TDataAnalysisSender::None)
    FilterDialog.ReferenceTraceNumber = DataAnalysisState.MoveTraceNumber;
  FilterDialogActivate();
  SyncFromState();
}

void TOneDProcessing::showEvent(QShowEvent* event) {
  TShellForm::showEvent(event);
  // A spontaneous event comes from the window system, for example when a minimised window is
  // restored. The user's zoom and positions are kept in that case; only a show from within the
  // program resets them.
  if (event->spontaneous()) return;
  KeepAboveDataAnalysis(this);
  ResetPreviewView();
  // ResetPreviewView has already reset the view, so the spin boxes merely follow it to 0. The flag
  // keeps their signals from reaching UpDownClick as four user actions.
  syncing_ = true;
  for (QSpinBox* upDown : {UpDown1, UpDown2, UpDown4, UpDown5})
    upDown->setValue(0);
  syncing_ = false;
  platform::FillBackground(GroupBox1, QColor(215, 228, 242));    // the inactive caption gradient
  platform::FillBackground(ControlPanel, QColor(192, 220, 192)); // money green
  FormActivate();
}

// Returning to the dialog from another window refreshes it as well, since data or settings may
// have changed there meanwhile.
void TOneDProcessing::changeEvent(QEvent* event) {
  TShellForm::changeEvent(event);
  if (platform::BecameActive(event, this)) FormActivate();
}

// Watches the focus of the four parameter fields and the processing label. The events are only
// observed: they are passed on to the base class, so the fields still handle them as usual.
bool TOneDProcessing::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::FocusIn) {
    for (int i = 0; i < 4; ++i)
      if (watched == FilterEdits[i]) FilterEditEnter(i + 1);
    if (watched == ProcessingLabelSpinEdit) {
      ProcessingLabelEnter();
      SyncFromState();
    }
  }
  // Leaving the label field may change what the panel has to show, so the state is written to the
  // widgets straight away rather than at the next action.
  if (event->type() == QEvent::FocusOut && watched == ProcessingLabelSpinEdit) {
    ProcessingLabelExit();
    SyncFromState();
  }
  return TShellForm::eventFilter(watched, event);
}
