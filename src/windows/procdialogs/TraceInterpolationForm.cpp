/*
 * Builds the trace editing dialog over the global TraceEditDialog state: widgets are bound to
 * model controls, and user actions call the dialog logic's plain functions through Act, which
 * reads the typed grid cells first. SyncGrid, given to the bindings as a callback, carries the
 * grid and the pictures the other way. The constructor resets the state, builds the groups and
 * then installs the hooks through which the logic, the 2D window and the sequence window reach
 * this dialog; the destructor empties them. State and hooks are global, so the code serves one
 * dialog at a time.
 */
#include "windows/procdialogs/TraceInterpolationForm.h"
#include "windows/analysis3d/Kor3DAnalysisForm.h"

#include "analysis2d/SlotDrawing.h"
#include "analysis2d/SlotLoading.h"
#include "model/StepGlobals.h"
#include "platform/Dialogs.h"
#include "platform/widgets/FormHelpers.h"
#include "platform/widgets/WindowRunGuard.h"
#include "procdialogs/DialogVariants.h"
#include "procdialogs/TraceEditDialogLink.h"
#include "procdialogs/TraceEditGrid.h"
#include "procdialogs/TraceEditPreview.h"
#include "windows/analysis2d/DataAnalysisForm.h"
#include "windows/graphics/PlotOptionsForm.h"
#include "windows/velocity/KorNmoForm.h"

#include <QApplication>
#include <QCheckBox>
#include <QEvent>
#include <QFileDialog>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QScreen>
#include <QScrollArea>
#include <QShowEvent>
#include <QStyle>
#include <QHeaderView>
#include <QLineEdit>
#include <QListWidget>
#include <QMouseEvent>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {

using platform::AnsiToQString;
using platform::QStringToAnsi;

// Short name for the one global state object. Lambdas without captures can use it, and references
// taken from it do not depend on the form's lifetime.
TTraceEditDialogState& D() { return TraceEditDialog; }

// Runs a Qt file dialog from the model's settings and writes the chosen files back into the model.
// On cancel the model's Files and FileName keep their former values.
int ExecuteFileDialog(TTraceEditFileDialog& dialog) {
  QFileDialog fileDialog(nullptr,
                         AnsiToQString(dialog.Title.empty() ? (dialog.Save ? "save" : "open") : dialog.Title),
                         platform::PathToQString(dialog.InitialDir));
  fileDialog.setNameFilters(platform::FileDialogNameFilters(dialog.Filter));
  if (!dialog.DefaultExt.empty()) fileDialog.setDefaultSuffix(AnsiToQString(dialog.DefaultExt));
  // MultiSelect counts only when opening; a save dialog yields a single name, which need not exist
  // yet.
  if (dialog.Save)
    fileDialog.setAcceptMode(QFileDialog::AcceptSave);
  else
    fileDialog.setFileMode(dialog.MultiSelect ? QFileDialog::ExistingFiles : QFileDialog::ExistingFile);
  // The test for an empty selection also guarantees that front() below has an element.
  if (fileDialog.exec() != QDialog::Accepted || fileDialog.selectedFiles().isEmpty())
    return platform::mrCancel;
  dialog.Files.clear();
  for (const QString& f : fileDialog.selectedFiles())
    dialog.Files.push_back(platform::QStringToPath(f));
  // A caller that wants one file reads FileName; with several chosen it is the first of Files.
  dialog.FileName = dialog.Files.front();
  return platform::mrOk;
}

// Copies a picture of the model into a Qt image, pixel by pixel. A picture without width or height
// gives a null image, so the loops never run on one.
QImage ToQImage(const TTraceImage& image) {
  if (image.Width <= 0 || image.Height <= 0) return {};
  // In this format the top byte of a pixel is its alpha, and setPixel stores the value as it
  // stands. Pixel() therefore has to deliver alpha, red, green and blue in that order.
  QImage q(image.Width, image.Height, QImage::Format_ARGB32);
  for (int y = 0; y < image.Height; ++y)
    for (int x = 0; x < image.Width; ++x)
      q.setPixel(x, y, image.Pixel(x, y));
  return q;
}

} // namespace

// ------------------------------------------------------------ pictures

TTraceImageWidget::TTraceImageWidget(TTraceImage* image, int kind, QWidget* parent)
    : QLabel(parent), image_(image), kind_(kind) {
  // Without tracking, Qt reports moves only while a mouse button is held down, and the coordinate
  // display would not follow the pointer.
  setMouseTracking(true);
  setMinimumSize(80, 120);
  // The picture holds one change handler, so a second widget on the same picture would take the
  // redraws away from the first. The widget keeps only a pointer, so the picture has to outlive
  // its use here.
  image_->OnChange = [this] { Refresh(); };
}

// The label shows a converted copy, so drawing into the picture becomes visible only after a call
// of this. It converts the whole picture each time; an empty one clears the label.
void TTraceImageWidget::Refresh() { setPixmap(QPixmap::fromImage(ToQImage(*image_))); }

// Passes the pointer position on in the widget's own coordinates, rounded to whole pixels,
// together with the kind given at construction, which tells the receiver where the move came from.
void TTraceImageWidget::mouseMoveEvent(QMouseEvent* event) {
  if (OnMouseMove) OnMouseMove(kind_, event->position().toPoint().x(), event->position().toPoint().y());
  QLabel::mouseMoveEvent(event);
}

TYGainManual::TYGainManual(QWidget* parent) : TShellForm("YGainManual", "manual y-gain", parent) {
  auto* layout = new QHBoxLayout(this);
  Image1.SetSize(300, 340);
  Image2.SetSize(100, 340);
  Image3.SetSize(100, 340);
  // The views point at pictures that are members of the form. Drawing code works on the pictures
  // and needs no knowledge of the widgets.
  Image1View = new TTraceImageWidget(&Image1, 0, this);
  Image1View->setObjectName("Image1");
  Image2View = new TTraceImageWidget(&Image2, 1, this);
  Image2View->setObjectName("Image2");
  Image3View = new TTraceImageWidget(&Image3, 2, this);
  Image3View->setObjectName("Image3");
  ShowCoordinates1 = MakeNamed<QLabel>(this, "ShowCoordinates1");
  layout->addWidget(Image1View);
  auto* right = new QVBoxLayout;
  right->addWidget(ShowCoordinates1);
  auto* traces = new QHBoxLayout;
  traces->addWidget(Image2View);
  traces->addWidget(Image3View);
  right->addLayout(traces);
  layout->addLayout(right);
}

// Hands all three pictures to the gain curve drawing. ShowYGainManual calls it after every show,
// and the RedrawYGainManual hook calls it once the window exists.
void TYGainManual::Redraw() { RedrawGainCurve(Image1, Image2, Image3); }

// -------------------------------------------------------------- dialog

TTraceInterpolationProcessing::TTraceInterpolationProcessing(QWidget* parent)
    : TShellForm("TraceInterpolationProcessing", "trace editing and interpolation", parent),
      bindings_(this, [this] { SyncGrid(); }) {
  // The reset comes before any group is built, because the builders bind widgets to members and
  // named entries of this object. Assigning a new state later would replace entries that are
  // already bound.
  TraceEditDialog = TTraceEditDialogState{};
  // The dialog is taller than many screens: its controls scroll, so the
  // buttons at the bottom stay reachable.
  auto* scroll = new QScrollArea(this);
  scroll->setObjectName("TraceEditScrollBox");
  // The content widget grows with the viewport when the dialog is enlarged, and scroll bars appear
  // when the viewport is smaller than the content needs.
  scroll->setWidgetResizable(true);
  scroll->setFrameShape(QFrame::NoFrame);
  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(0, 0, 0, 0);
  outer->addWidget(scroll);
  auto* content = new QWidget;
  auto* top = new QHBoxLayout(content);
  auto* left = new QVBoxLayout;
  auto* middle = new QVBoxLayout;
  auto* right = new QVBoxLayout;
  // The order of the builders matters for the pictures: BuildEditGroup adds its two to images_
  // before BuildPreviewGroup connects the mouse moves of the whole list.
  BuildStepGroups(left);
  BuildGainOptions(left);
  BuildStepOptions(left);
  left->addStretch();
  BuildParameterGroup(middle);
  BuildEditGroup(middle);
  middle->addStretch();
  BuildPreviewGroup(right);
  BuildControlPanel(right);
  right->addStretch();
  // The group boxes were created as children of the dialog. Joining the columns to the layout of
  // the content widget makes them its children, and only so do they scroll with it.
  top->addLayout(left);
  top->addLayout(middle);
  top->addLayout(right);
  scroll->setWidget(content);
  // A first size from the hint of the full content; showEvent fits again once the variant has
  // settled which groups are visible.
  FitToScreen(content->sizeHint());
  bindings_.ConnectInput();
  // The hooks are in place before TraceEditFormCreate runs, so the logic can already reach the
  // dialog. The final SyncControls then brings the widgets to the values that call has left.
  ConnectHooks();
  TraceEditFormCreate();
  SyncControls();
}

// The whole dialog where the screen has room for it, else the screen's
// available area with scroll bars.
void TTraceInterpolationProcessing::FitToScreen(const QSize& content) {
  const int bar = style()->pixelMetric(QStyle::PM_ScrollBarExtent);
  // Room for one scroll bar in each direction, so that a bar on one side does not take space from
  // the other and force a second bar there.
  QSize size = content + QSize(bar + 4, bar + 4);
  // Width and height are limited separately. With a bar of 16, content of 900 x 1200 asks for 920
  // x 1220; an available area of 1920 x 1080 allows 1824 x 1026, which gives 920 x 1026.
  if (const QScreen* s = screen()) size = size.boundedTo(s->availableGeometry().size() * 0.95);
  resize(size);
}

// The installed hooks capture this object, so they have to be emptied before it is gone.
TTraceInterpolationProcessing::~TTraceInterpolationProcessing() { DisconnectHooks(); }

// The common way from a user action into the dialog logic. The typed cells are read first, so the
// action works on what the user sees in the table. The action is captured by reference and must
// have run by the time this returns.
bool TTraceInterpolationProcessing::Act(const std::function<void()>& action) {
  return bindings_.Act([this, &action] {
    ReadGrid();
    action();
  });
}

void TTraceInterpolationProcessing::SyncControls() { bindings_.Sync(); }

// Makes a push button bound to its model control. The handler is copied into the connection, since
// clicks come long after this call, and it runs inside Act like the other user actions.
QPushButton* TTraceInterpolationProcessing::Button(QWidget* parent, const char* name, TImportControl& model,
                                                   std::function<void()> handler) {
  auto* b = MakeNamed<QPushButton>(parent, name);
  // A control without a caption in the model shows its widget name.
  b->setText(AnsiToQString(model.Caption.empty() ? name : model.Caption));
  bindings_.Bind(model, b);
  connect(b, &QPushButton::clicked, this, [this, handler] { Act(handler); });
  return b;
}

// Makes a check box bound to its model control. The optional function is registered to run after a
// click; without one the binding alone deals with the check mark.
QCheckBox* TTraceInterpolationProcessing::Check(QWidget* parent, const char* name, TImportControl& model,
                                                std::function<void()> after) {
  auto* c = MakeNamed<QCheckBox>(parent, name);
  bindings_.Bind(model, c);
  if (after) bindings_.AfterClick(model, std::move(after));
  return c;
}

// Makes a text field bound to its model control. A handler, if given, receives the new text as its
// argument; a field without one has just its binding.
QLineEdit* TTraceInterpolationProcessing::Edit(QWidget* parent, const char* name, TImportControl& model,
                                               std::function<void(const std::string&)> handler) {
  auto* e = MakeNamed<QLineEdit>(parent, name);
  bindings_.Bind(model, e);
  if (handler) bindings_.OnText(model, std::move(handler));
  return e;
}

// Makes a spin box whose new value goes straight to the handler. Unlike the other helpers it makes
// no binding: the model supplies only the hint, read once here.
QSpinBox* TTraceInterpolationProcessing::UpDown(QWidget* parent, const char* name, TImportControl& model,
                                                std::function<void(int)> handler) {
  auto* s = MakeNamed<QSpinBox>(parent, name);
  // Qt holds the value within this range, so handlers receive numbers from -50 to 1000.
  s->setRange(-50, 1000);
  s->setToolTip(AnsiToQString(model.Hint));
  // The signal reports the new value rather than a direction, and it also fires when code changes
  // the value, not just the user.
  connect(s, &QSpinBox::valueChanged, this, [this, handler](int v) { Act([&] { handler(v); }); });
  return s;
}

void TTraceInterpolationProcessing::BuildStepGroups(QVBoxLayout* column) {
  // The position in this list is the group number: it selects the entry of StepGroups here and is
  // matched by the Group of each step button below. Reordering the names alone would put buttons
  // into the wrong boxes.
  static const char* const names[] = {"TraceInterpolationSpecification", "EditTracesSpecification",
                                      "GainSpecification", "CorrectionSpecification",
                                      "FKFilterSpecification"};
  std::array<QGridLayout*, 5> layouts{};
  std::array<int, 5> count{};
  for (std::size_t g = 0; g < 5; ++g) {
    auto* box = MakeNamed<QGroupBox>(this, names[g]);
    bindings_.Bind(D().StepGroups[g], box);
    layouts[g] = new QGridLayout(box);
    column->addWidget(box);
  }
  for (const TTraceEditStepButton& b : TraceEditStepButtons()) {
    auto* radio = MakeNamed<QRadioButton>(this, b.Name);
    // Qt's own exclusion works only among buttons of one parent and refuses to uncheck the last
    // checked one. The steps are spread over five boxes, and a reset has to leave none checked, so
    // the choice is left to the model.
    radio->setAutoExclusive(false);
    radio->setText(b.Caption);
    const int n = count[b.Group]++;
    // Two buttons per row, counted separately for each group: the fifth button of a group has n =
    // 4 and goes to row 2, column 0.
    layouts[b.Group]->addWidget(radio, n / 2, n % 2);
    StepButtons[b.Name] = radio;
    bindings_.Bind(D().StepButtons[b.Name], radio);
    const std::string name = b.Name;
    // The step is passed by name, held as a copied string because the click comes after the loop
    // has ended.
    connect(radio, &QRadioButton::clicked, this, [this, name] { Act([&] { SelectTraceEditStep(name); }); });
  }
  // A double click on "manual gain (y)" brings its window back.
  StepButtons["YGainInput"]->installEventFilter(this);
}

void TTraceInterpolationProcessing::BuildParameterGroup(QVBoxLayout* column) {
  auto& d = D();
  QGroupBox* group = nullptr;
  // BindGroup sets the group pointer, which is the parent for the widgets that follow, and returns
  // the grid layout with the next free row.
  TGroupGrid g = bindings_.BindGroup(group, this, "GroupBox1", d.GroupBox1);
  // Arrays count from 0, while widget names and the functions of the logic count from 1. For k = 0
  // the field is Filter1Edit and its changes reach Filter1EditChange with number 1.
  for (int k = 0; k < 4; ++k) {
    const std::string n = std::to_string(k + 1);
    auto* label = MakeNamed<QLabel>(group, ("Filter" + n + "Label").c_str());
    bindings_.Bind(d.FilterLabels[static_cast<std::size_t>(k)], label);
    FilterEdits[static_cast<std::size_t>(k)] =
        Edit(group, ("Filter" + n + "Edit").c_str(), d.FilterEdits[static_cast<std::size_t>(k)],
             [k](const std::string& text) { Filter1EditChange(k + 1, text); });
    auto* up = MakeNamed<QPushButton>(group, ("SpinButton" + n + "Up").c_str());
    auto* down = MakeNamed<QPushButton>(group, ("SpinButton" + n + "Down").c_str());
    up->setText("+");
    down->setText("-");
    connect(up, &QPushButton::clicked, this,
            [this, k] { Act([k] { TraceEditSpinButtonClick(k + 1, true); }); });
    connect(down, &QPushButton::clicked, this,
            [this, k] { Act([k] { TraceEditSpinButtonClick(k + 1, false); }); });
    g.Layout->addWidget(label, g.Row, 0);
    g.Layout->addWidget(FilterEdits[static_cast<std::size_t>(k)], g.Row, 1);
    g.Layout->addWidget(up, g.Row, 2);
    // Only the last of the four widgets advances the row, so label, field and both buttons share a
    // line.
    g.Layout->addWidget(down, g.Row++, 3);
  }
  // No handler here: the percentage just goes into the model through its binding.
  g.Layout->addWidget(Edit(group, "FilterChangePercent", d.FilterChangePercent), g.Row++, 1);
  g.Layout->addWidget(Check(group, "ApplyFilterParameterChange", d.ApplyFilterParameterChange), g.Row++, 0, 1,
                      4);
  g.Layout->addWidget(Check(group, "ApplyOnOriginalData", d.ApplyOnOriginalData, ApplyOnOriginalDataClick),
                      g.Row++, 0, 1, 4);
  column->addWidget(group);
}

void TTraceInterpolationProcessing::BuildEditGroup(QVBoxLayout* column) {
  auto& d = D();
  QGroupBox* group = nullptr;
  TGroupGrid g = bindings_.BindGroup(group, this, "EditTraceGroupBox", d.EditTraceGroupBox);
  // Adds a framed panel across the three columns of the group and returns its layout. Callers
  // fetch the frame back with parentWidget() as the parent for their buttons.
  auto panel = [&](const char* name, TImportControl& model) {
    auto* box = MakeNamed<QGroupBox>(group, name);
    bindings_.Bind(model, box);
    g.Layout->addWidget(box, g.Row++, 0, 1, 3);
    return new QHBoxLayout(box);
  };
  auto radio = [&](QWidget* parent, const char* name, TImportControl& model, std::function<void()> after) {
    auto* r = MakeNamed<QRadioButton>(parent, name);
    r->setAutoExclusive(false);
    bindings_.Bind(model, r);
    // With Qt's exclusion off, a click on a button that is already checked would uncheck it.
    // Setting the model back to true keeps the choice; the function passed in then clears the
    // alternatives.
    connect(r, &QRadioButton::clicked, this, [this, &model, after] {
      Act([&] {
        model.Checked = true;
        after();
      });
    });
    return r;
  };
  QHBoxLayout* loadSave = panel("LoadSavePanel", d.LoadSavePanel);
  QWidget* lsp = loadSave->parentWidget();
  loadSave->addWidget(Button(lsp, "ResetFKPolygon", d.ResetFKPolygon, ResetFKPolygonClick));
  // After the load the file name held by the model is also kept in the form's own member.
  loadSave->addWidget(Button(lsp, "LoadEditValues", d.LoadEditValues, [this] {
    LoadEditValuesClick();
    OpenFileDialog1FileName = D().OpenFileDialog1.FileName;
  }));
  loadSave->addWidget(Button(lsp, "SaveEditValues", d.SaveEditValues, SaveEditValuesClick));
  loadSave->addWidget(Button(lsp, "LoadPickData", d.LoadPickData, LoadPickDataClick));
  loadSave->addWidget(Check(lsp, "MarkerInterpolIgnoreTraceNumbers", d.MarkerInterpolIgnoreTraceNumbers));
  loadSave->addWidget(Check(lsp, "MarkerInterpolViewOnly", d.MarkerInterpolViewOnly));
  loadSave->addWidget(Button(lsp, "GetZeroTracesButton", d.GetZeroTracesButton, GetZeroTracesButtonClick));
  loadSave->addWidget(Button(lsp, "InterpolateGroups", d.InterpolateGroups, InterpolateGroupsClick));
  loadSave->addWidget(Button(lsp, "GetFactorsFor3DFile", d.GetFactorsFor3DFile, GetFactorsFor3DFileClick));

  QHBoxLayout* traces = panel("EditTracesButtonBox", d.EditTracesButtonBox);
  QWidget* tp = traces->parentWidget();
  // This button and the next form a pair: each clears the other's mark and refreshes the parameter
  // fields. The clicked one has already been set by the radio helper.
  traces->addWidget(radio(tp, "EditTracesButton", d.EditTracesButton, [] {
    D().EditTraceRangesButton.Checked = false;
    RefreshParameterFields();
  }));
  traces->addWidget(radio(tp, "EditTraceRangesButton", d.EditTraceRangesButton, [] {
    D().EditTracesButton.Checked = false;
    RefreshParameterFields();
  }));
  QHBoxLayout* second = panel("EditSecondProfileButtonBox", d.EditSecondProfileButtonBox);
  QWidget* sp = second->parentWidget();
  second->addWidget(radio(sp, "EditTraceButton", d.EditTraceButton, [] {
    D().AttachSecondProfile.Checked = false;
    RefreshParameterFields();
  }));
  second->addWidget(radio(sp, "AttachSecondProfile", d.AttachSecondProfile, [] {
    D().EditTraceButton.Checked = false;
    RefreshParameterFields();
  }));
  second->addWidget(Check(sp, "TrueDistanceSecondLine", d.TrueDistanceSecondLine));

  QHBoxLayout* skip = panel("SkipTracesPanel", d.SkipTracesPanel);
  QWidget* kp = skip->parentWidget();
  skip->addWidget(Button(kp, "ReadMarker", d.ReadMarker, ReadMarkerClick));
  auto* skipLabel = MakeNamed<QLabel>(kp, "SkipTracesLabel");
  bindings_.Bind(d.SkipTracesLabel, skipLabel);
  skip->addWidget(skipLabel);
  // In spite of its name this is a text field, so the handler receives text and not a number.
  skip->addWidget(Edit(kp, "SkipTracesSpinEdit", d.SkipTracesSpinEdit, SkipTracesSpinEditChange));
  skip->addWidget(Button(kp, "BatchSaveMarkerFile", d.BatchSaveMarkerFile, BatchSaveMarkerFileClick));
  skip->addWidget(Button(kp, "CalcMarkerInc", d.CalcMarkerInc, CalcMarkerIncClick));
  // The marker options share one handler and are told apart by the name passed to it, which
  // therefore has to stay equal to the name the logic knows.
  skip->addWidget(Check(kp, "CommentMarker", d.CommentMarker, [] { TraceEditOptionClick("CommentMarker"); }));
  skip->addWidget(
      Check(kp, "FirstTraceMarker", d.FirstTraceMarker, [] { TraceEditOptionClick("FirstTraceMarker"); }));
  skip->addWidget(
      Check(kp, "LastTraceMarker", d.LastTraceMarker, [] { TraceEditOptionClick("LastTraceMarker"); }));
  skip->addWidget(
      Check(kp, "FixEndCoordinate", d.FixEndCoordinate, [] { TraceEditOptionClick("FixEndCoordinate"); }));

  auto* spinBox = MakeNamed<QGroupBox>(group, "EditSpinTracesBox");
  bindings_.Bind(d.EditSpinTracesBox, spinBox);
  g.Layout->addWidget(spinBox, g.Row++, 0, 1, 3);
  // These three check boxes share a row; the last one advances it.
  g.Layout->addWidget(
      Check(group, "UseLineParts", d.UseLineParts, [] { TraceEditOptionClick("UseLineParts"); }), g.Row, 0);
  g.Layout->addWidget(Check(group, "ShiftProfileStartCoordinate", d.ShiftProfileStartCoordinate,
                            [] { TraceEditOptionClick("ShiftProfileStartCoordinate"); }),
                      g.Row, 1);
  g.Layout->addWidget(Check(group, "KeepMarkers", d.KeepMarkers, [] { TraceEditOptionClick("KeepMarkers"); }),
                      g.Row++, 2);

  QHBoxLayout* marks = panel("RemoveSetPanel", d.RemoveSetPanel);
  QWidget* mp = marks->parentWidget();
  // Leaves exactly one of the three marker modes checked by comparing addresses, so the argument
  // must be the model control itself and not a copy. With InsertMarker passed, the other two
  // become false. InsertMarkerClick then runs whichever mode was chosen.
  const auto only = [](TImportControl& on) {
    for (TImportControl* c : {&D().RemoveMarker, &D().InsertMarker, &D().ChangeMarker})
      c->Checked = c == &on;
    InsertMarkerClick();
  };
  marks->addWidget(radio(mp, "RemoveMarker", d.RemoveMarker, [only] { only(D().RemoveMarker); }));
  marks->addWidget(radio(mp, "InsertMarker", d.InsertMarker, [only] { only(D().InsertMarker); }));
  marks->addWidget(radio(mp, "ChangeMarker", d.ChangeMarker, [only] { only(D().ChangeMarker); }));

  StringGrid1 = MakeNamed<QTableWidget>(group, "StringGrid1");
  // Qt's headers are hidden because the headings and row numbers are ordinary cells in row 0 and
  // column 0.
  StringGrid1->horizontalHeader()->setVisible(false);
  StringGrid1->verticalHeader()->setVisible(false);
  StringGrid1->setMinimumSize(260, 220);
  // Qt reports row before column, the handler expects column before row.
  connect(StringGrid1, &QTableWidget::cellClicked, this,
          [this](int row, int col) { Act([&] { StringGrid1MouseDown(col, row); }); });
  connect(StringGrid1, &QTableWidget::cellChanged, this, [this](int, int) {
    // SyncGrid's own writes raise this signal too. Without the test, a half-filled table would be
    // read back into the state.
    if (syncingGrid_) return;
    // A typed cell reaches the state at once for whatever step is chosen; only marker
    // interpolation has logic that runs on each edit.
    ReadGrid();
    if (StepGlobals.StepName == "markerinterpol") Act([] { StringGrid1KeyUp(false); });
  });
  // The table takes four rows of the first two columns, and the pictures with their controls stand
  // beside it in the third over the same rows. The row counter is no longer advanced.
  g.Layout->addWidget(StringGrid1, g.Row, 0, 4, 2);
  auto* images = new QVBoxLayout;
  auto* image1 = new TTraceImageWidget(&d.Image1, 1, group);
  image1->setObjectName("Image1");
  auto* image3 = new TTraceImageWidget(&d.Image3, 3, group);
  image3->setObjectName("Image3");
  // Pictures in this list are refreshed by SyncGrid and receive the mouse handler in
  // BuildPreviewGroup; one that is not added gets neither.
  images_.push_back(image1);
  images_.push_back(image3);
  images->addWidget(image1);
  images->addWidget(image3);
  auto* coordinates = MakeNamed<QListWidget>(group, "ShowCoordinates");
  bindings_.Bind(d.ShowCoordinates, coordinates);
  coordinates->setMaximumHeight(48);
  images->addWidget(coordinates);
  images->addWidget(Edit(group, "TraceNumberSpinEdit", d.TraceNumberSpinEdit, TraceNumberSpinEditChange));
  images->addWidget(UpDown(group, "UpDown3", d.UpDown3, UpDown3Click));
  images->addWidget(UpDown(group, "UpDown4", d.UpDown4, UpDown4Click));
  images->addWidget(UpDown(group, "UpDown5", d.UpDown5, UpDown5Click));
  images->addWidget(Button(group, "ApplyOnAllShots", d.ApplyOnAllShots, ApplyOnAllShotsClick));
  images->addWidget(Button(group, "ActualizeProfile", d.ActualizeProfile, ActualizeProfileClick));
  g.Layout->addLayout(images, g.Row, 2, 4, 1);
  column->addWidget(group);
}

void TTraceInterpolationProcessing::BuildPreviewGroup(QVBoxLayout* column) {
  auto& d = D();
  QGroupBox* group = nullptr;
  TGroupGrid g = bindings_.BindGroup(group, this, "TraceGroupBox", d.TraceGroupBox);
  // The number is the kind that Image1MouseMove receives. The edit group's two pictures use 1 and
  // 3 as well, so the number alone does not tell them from Image5 and Image7.
  const std::pair<TTraceImage*, int> pictures[] = {
      {&d.Image5, 1}, {&d.Image6, 2}, {&d.Image7, 3}, {&d.Image8, 4}, {&d.Image9, 5}};
  static const char* const names[] = {"Image5", "Image6", "Image7", "Image8", "Image9"};
  static const char* const captions[] = {"original", "filtered", "original spectrum", "filtered spectrum",
                                         ""};
  for (int k = 0; k < 5; ++k) {
    auto* w = new TTraceImageWidget(pictures[k].first, pictures[k].second, group);
    w->setObjectName(names[k]);
    images_.push_back(w);
    // The fifth picture and its caption are bound to the model, so the logic can change them with
    // the step. The other four have fixed captions, and the last entry of the caption table only
    // fills its place.
    if (k == 4) {
      bindings_.Bind(d.Image9View, w);
      auto* caption = MakeNamed<QLabel>(group, "FilterTraceLabel");
      bindings_.Bind(d.FilterTraceLabel, caption);
      g.Layout->addWidget(caption, 0, k);
    } else {
      g.Layout->addWidget(new QLabel(captions[k], group), 0, k);
    }
    g.Layout->addWidget(w, 1, k);
  }
  auto* coordinates = MakeNamed<QListWidget>(group, "ShowCoordinates1");
  coordinates->setMaximumHeight(48);
  bindings_.Bind(d.ShowCoordinates1, coordinates);
  g.Layout->addWidget(coordinates, 2, 0, 1, 2);
  // The trace number field of the edit group uses the same handler, so typing in either one starts
  // the same logic.
  g.Layout->addWidget(Edit(group, "TraceNumberSpinEdit1", d.TraceNumberSpinEdit1, TraceNumberSpinEditChange),
                      2, 2);
  g.Layout->addWidget(UpDown(group, "UpDown2", d.UpDown2, UpDown2Click), 2, 3);
  g.Layout->addWidget(UpDown(group, "UpDown1", d.UpDown1, UpDown1Click), 2, 4);
  g.Layout->addWidget(
      Button(group, "SaveReferenceTrace", d.SaveReferenceTrace, TraceEditSaveReferenceTraceClick), 3, 0, 1,
      2);
  // The list also holds the edit group's pictures by now. A move goes through Act like a click, so
  // the grid is read before the coordinates are worked out.
  for (TTraceImageWidget* w : images_)
    w->OnMouseMove = [this](int kind, int x, int y) { Act([&] { Image1MouseMove(kind, x, y); }); };
  column->addWidget(group);
}

void TTraceInterpolationProcessing::BuildGainOptions(QVBoxLayout* column) {
  auto& d = D();
  QGroupBox* group = nullptr;
  TGroupGrid range = bindings_.BindGroup(group, this, "DistanceRangeGroupBox", d.DistanceRangeGroupBox);
  range.Layout->addWidget(
      Check(group, "DistanceRangeComplete", d.DistanceRangeComplete, TraceEditDistanceRangeCompleteClick), 0,
      0);
  // DistanceRangeTraceChange takes no argument, so the new text is stored in the model before the
  // call. The other paired from and to fields below follow the same pattern.
  range.Layout->addWidget(
      Edit(group, "DistanceRangeFirstTrace", d.DistanceRangeFirstTrace,
           [](const std::string& t) { D().DistanceRangeFirstTrace.Text = t, DistanceRangeTraceChange(); }),
      0, 1);
  range.Layout->addWidget(
      Edit(group, "DistanceRangeLastTrace", d.DistanceRangeLastTrace,
           [](const std::string& t) { D().DistanceRangeLastTrace.Text = t, DistanceRangeTraceChange(); }),
      0, 2);
  column->addWidget(group);

  // The group pointer is reused for each box, so the finished one has to be added to the column
  // before the next BindGroup overwrites it.
  TGroupGrid agc = bindings_.BindGroup(group, this, "AGCGainGroupBox", d.AGCGainGroupBox);
  agc.Layout->addWidget(Check(group, "AGCNormalize", d.AGCNormalize, AGCNormalizeClick), 0, 0);
  column->addWidget(group);

  TGroupGrid window =
      bindings_.BindGroup(group, this, "ScaledWindowGainGroupBox", d.ScaledWindowGainGroupBox);
  window.Layout->addWidget(Check(group, "FixWindowValue", d.FixWindowValue, FixWindowValueClick), 0, 0);
  column->addWidget(group);

  TGroupGrid norm =
      bindings_.BindGroup(group, this, "NormalizeProfilesGroupBox", d.NormalizeProfilesGroupBox);
  auto* radioBox = MakeNamed<TImportRadioGroup>(group, "NormalizeProfilesRadioBox");
  bindings_.Bind(d.NormalizeProfilesRadioBox, radioBox);
  bindings_.AfterClick(d.NormalizeProfilesRadioBox, NormalizeProfilesRadioGroupBoxClick);
  norm.Layout->addWidget(radioBox, 0, 0, 1, 3);
  norm.Layout->addWidget(Check(group, "NormalizeProfilesAllTraces", d.NormalizeProfilesAllTraces,
                               NormalizeProfilesAllTracesClick),
                         1, 0);
  norm.Layout->addWidget(
      Edit(group, "NormalizeStartTrace", d.NormalizeStartTrace,
           [](const std::string& t) { D().NormalizeStartTrace.Text = t, NormalizeTraceChange(); }),
      1, 1);
  norm.Layout->addWidget(
      Edit(group, "NormalizeEndTrace", d.NormalizeEndTrace,
           [](const std::string& t) { D().NormalizeEndTrace.Text = t, NormalizeTraceChange(); }),
      1, 2);
  column->addWidget(group);

  TGroupGrid deco = bindings_.BindGroup(group, this, "TimeDecoGroupBox", d.TimeDecoGroupBox);
  deco.Layout->addWidget(Edit(group, "TimeDecoNoiseEdit", d.TimeDecoNoiseEdit, TimeDecoNoiseEditChange), 0,
                         0);
  deco.Layout->addWidget(Check(group, "TimeDecoZeroPhase", d.TimeDecoZeroPhase), 0, 1);
  deco.Layout->addWidget(Check(group, "TimeDecoLimit", d.TimeDecoLimit), 0, 2);
  auto* decoWindow = MakeNamed<TImportRadioGroup>(group, "TimeDecoWindowGroup");
  bindings_.Bind(d.TimeDecoWindowGroup, decoWindow);
  bindings_.AfterClick(d.TimeDecoWindowGroup, TimeDecoWindowGroupClick);
  deco.Layout->addWidget(decoWindow, 1, 0, 1, 3);
  column->addWidget(group);

  // This radio group is its own box: it is created directly under the dialog, with no surrounding
  // group from BindGroup.
  auto* divergence = MakeNamed<TImportRadioGroup>(this, "DivergenceCompensationRadioGroup");
  bindings_.Bind(d.DivergenceCompensationRadioGroup, divergence);
  bindings_.AfterClick(d.DivergenceCompensationRadioGroup, DivergenceCompensationRadioGroupClick);
  column->addWidget(divergence);

  TGroupGrid stripes = bindings_.BindGroup(group, this, "RemoveStripesGroupBox", d.RemoveStripesGroupBox);
  auto* pattern = MakeNamed<TImportRadioGroup>(group, "RemoveStripesPattern");
  bindings_.Bind(d.RemoveStripesPattern, pattern);
  bindings_.AfterClick(d.RemoveStripesPattern, RemoveStripesPatternClick);
  auto* direction = MakeNamed<TImportRadioGroup>(group, "RemoveStripesDirection");
  bindings_.Bind(d.RemoveStripesDirection, direction);
  // Pattern and direction share a handler, as do the two sample fields below, so a change of
  // either has the same effect.
  bindings_.AfterClick(d.RemoveStripesDirection, RemoveStripesPatternClick);
  stripes.Layout->addWidget(pattern, 0, 0, 1, 2);
  stripes.Layout->addWidget(direction, 1, 0, 1, 2);
  stripes.Layout->addWidget(Edit(group, "RemoveStripesFirstSample", d.RemoveStripesFirstSample,
                                 [](const std::string& t) {
                                   D().RemoveStripesFirstSample.Text = t, RemoveStripesFirstSampleChange();
                                 }),
                            2, 0);
  stripes.Layout->addWidget(Edit(group, "RemoveStripesLastSample", d.RemoveStripesLastSample,
                                 [](const std::string& t) {
                                   D().RemoveStripesLastSample.Text = t, RemoveStripesFirstSampleChange();
                                 }),
                            2, 1);
  column->addWidget(group);
}

// Builds the option boxes of the remaining steps from a table, one widget for each entry and in
// the table's order. A box is created when its first entry comes up, so entries of the same box
// need not stand together.
void TTraceInterpolationProcessing::BuildStepOptions(QVBoxLayout* column) {
  auto& d = D();
  std::map<std::string, QGridLayout*> boxes;
  std::map<std::string, int> rows;
  for (const TStepOptionControl& c : TraceEditStepOptionControls()) {
    // A reference into the map: a box seen for the first time gives a null pointer, and the
    // assignment below fills the map entry for later entries.
    QGridLayout*& layout = boxes[c.Box];
    if (!layout) {
      // A radio group that is its own box gets a frame of another name.
      const std::string boxName = std::string(c.Box) == c.Name ? std::string(c.Box) + "Frame" : c.Box;
      auto* box = MakeNamed<QGroupBox>(this, boxName.c_str());
      // The model is looked up by the box name of the table, even where the widget carries the
      // longer name.
      bindings_.Bind(d.OtherOptionBoxes[c.Box], box);
      layout = new QGridLayout(box);
      column->addWidget(box);
    }
    QWidget* parent = layout->parentWidget();
    TImportControl& model = d.StepOptions[c.Name];
    const std::string name = c.Name;
    QWidget* w = nullptr;
    switch (c.Kind) {
    case TStepOptionKind::Check:
      w = Check(parent, c.Name, model, [name] { TraceEditOptionClick(name); });
      break;
    case TStepOptionKind::RadioGroup: {
      auto* group = MakeNamed<TImportRadioGroup>(parent, c.Name);
      bindings_.Bind(model, group);
      bindings_.AfterClick(model, [name] { TraceEditOptionClick(name); });
      w = group;
      break;
    }
    case TStepOptionKind::RadioButton: {
      auto* r = MakeNamed<QRadioButton>(parent, c.Name);
      // As with the step buttons, the model decides what is checked, so Qt's exclusion stays off.
      r->setAutoExclusive(false);
      bindings_.Bind(model, r);
      // One choice among the box's buttons: the handler checks the one clicked.
      connect(r, &QRadioButton::clicked, this, [this, name] { Act([&] { TraceEditOptionClick(name); }); });
      w = r;
      break;
    }
    case TStepOptionKind::Edit: {
      auto* label = MakeNamed<QLabel>(parent, (name + "Label").c_str());
      label->setText(AnsiToQString(c.Caption));
      // The label does not advance the row, the field after it does. With two rows used, the label
      // goes to row 2, column 0, the field to row 2, column 1, and the next option to row 3.
      layout->addWidget(label, rows[c.Box], 0);
      w = Edit(parent, c.Name, model, [name](const std::string& text) { TraceEditOptionChange(name, text); });
      layout->addWidget(w, rows[c.Box]++, 1);
      // Label and field have already been placed, so the common placement after the switch, which
      // spans both columns, must be skipped.
      continue;
    }
    }
    layout->addWidget(w, rows[c.Box]++, 0, 1, 2);
  }
}

void TTraceInterpolationProcessing::BuildControlPanel(QVBoxLayout* column) {
  auto& d = D();
  QGroupBox* group = nullptr;
  TGroupGrid second = bindings_.BindGroup(group, this, "SecondLineGroupBox", d.SecondLineGroupBox);
  second.Layout->addWidget(Button(group, "LoadSecondLine", d.LoadSecondLine, LoadSecondLineClick), 0, 0);
  auto* secondName = MakeNamed<QLabel>(group, "SecondFileNameLabel");
  bindings_.Bind(d.SecondFileNameLabel, secondName);
  second.Layout->addWidget(secondName, 0, 1);
  column->addWidget(group);

  TGroupGrid fk = bindings_.BindGroup(group, this, "FKFilterBox1", d.FKFilterBox1);
  fk.Layout->addWidget(Button(group, "GenerateSpectrum", d.GenerateSpectrum, [] { GenerateSpectrumClick(); }),
                       0, 0);
  // The Exit button in the control panel has the same handler, so both lead to the same logic.
  fk.Layout->addWidget(Button(group, "CancelStop", d.CancelStop, TraceEditExitClick), 0, 1);
  column->addWidget(group);

  TGroupGrid panel = bindings_.BindGroup(group, this, "ControlPanel", d.ControlPanel);
  auto* labelEdit =
      Edit(group, "ProcessingLabelSpinEdit", d.ProcessingLabelSpinEdit, ProcessingLabelSpinEditChange);
  // Lets eventFilter see the field gaining and losing the focus.
  labelEdit->installEventFilter(this);
  panel.Layout->addWidget(new QLabel("processing label", group), 0, 0);
  panel.Layout->addWidget(labelEdit, 0, 1);
  // A step's run lets events through: a second start is refused, and
  // neither this dialog nor the 2D window whose profile it processes goes
  // before the run has ended.
  const auto asRun = [this](std::function<void()> start) {
    // Wraps a start function, and the wrapper is what the button's click runs inside Act. Only
    // Start and BatchStart use it; Exit stays outside the run guard.
    return [this, start] {
      platform::RunOfWindow(this, [start] {
        // The guard lives as long as the call, so the 2D window is released when start() returns
        // and also when it throws.
        const platform::TWindowRunGuard analysis(Windows.DataAnalysis);
        start();
      });
    };
  };
  panel.Layout->addWidget(Button(group, "Start", d.Start, asRun([] { TraceEditStartClick(); })), 1, 0);
  panel.Layout->addWidget(Button(group, "Exit", d.Exit, TraceEditExitClick), 1, 1);
  panel.Layout->addWidget(Check(group, "SequenceProcessingCheck", d.SequenceProcessingCheck,
                                TraceEditSequenceProcessingCheckClick),
                          2, 0);
  panel.Layout->addWidget(Check(group, "CloseAfterProcessing", d.CloseAfterProcessing), 2, 1);
  panel.Layout->addWidget(Button(group, "BatchStart", d.BatchStart, asRun(TraceEditBatchStartClick)), 3, 0);
  auto* memo = MakeNamed<QListWidget>(group, "ProcLabelsMemo");
  bindings_.Bind(d.ProcLabelsMemo, memo);
  panel.Layout->addWidget(memo, 4, 0, 1, 2);
  column->addWidget(group);
}

// ----------------------------------------------------------- the grid

void TTraceInterpolationProcessing::SyncGrid() {
  // Brings the table to the size and content held in the state, then redraws the pictures. It is
  // the counterpart of ReadGrid and runs as the callback of the bindings.
  const TEditGrid& g = D().StringGrid1;
  // Setting texts and flags raises cellChanged. The flag makes that handler return, otherwise the
  // first written cell would have the old remaining cells read over the new state.
  syncingGrid_ = true;
  StringGrid1->setVisible(g.Visible);
  StringGrid1->setRowCount(g.RowCount);
  StringGrid1->setColumnCount(g.ColCount);
  StringGrid1->setColumnWidth(0, g.FirstColumnWidth);
  for (int r = 0; r < g.RowCount; ++r)
    for (int c = 0; c < g.ColCount; ++c) {
      const QString text = AnsiToQString(g.Cell(c, r));
      QTableWidgetItem* item = StringGrid1->item(r, c);
      // Cells that a larger row or column count has just added have no item yet. The table owns
      // the items it is given.
      if (!item) {
        item = new QTableWidgetItem;
        StringGrid1->setItem(r, c, item);
      }
      // Equal texts are not written again, which spares a change signal and a repaint for each
      // untouched cell.
      if (item->text() != text) item->setText(text);
      // Headings and row numbers are the grid's own.
      const Qt::ItemFlags flags = r == 0 || c == 0
                                      ? Qt::ItemIsEnabled
                                      : Qt::ItemIsEnabled | Qt::ItemIsEditable | Qt::ItemIsSelectable;
      // Row 0 and column 0 can be neither edited nor selected. That agrees with ReadGrid, which
      // starts at 1 in both directions and would lose anything typed there.
      if (item->flags() != flags) item->setFlags(flags);
    }
  syncingGrid_ = false;
  for (TTraceImageWidget* w : images_)
    w->Refresh();
  // The manual gain window appears only while the state asks for it and this dialog is visible. It
  // may not exist yet, since it is created on first use.
  if (yGain_) yGain_->setVisible(TraceEditGlobals.YGainManualVisible && isVisible());
}

// Cells typed by the user are the grid's content at the next transfer.
void TTraceInterpolationProcessing::ReadGrid() {
  TEditGrid& g = D().StringGrid1;
  // The state may have changed size since the last SyncGrid, so only cells present on both sides
  // are read. With 10 rows in the state and 6 in the table, rows 1 to 5 are taken.
  for (int r = 1; r < std::min(g.RowCount, StringGrid1->rowCount()); ++r)
    for (int c = 1; c < std::min(g.ColCount, StringGrid1->columnCount()); ++c)
      if (const QTableWidgetItem* item = StringGrid1->item(r, c))
        g.SetCell(c, r, QStringToAnsi(item->text()));
}

// ------------------------------------------------------------ life cycle

void TTraceInterpolationProcessing::FormActivate(TDataAnalysisSender sender) {
  // Translates the 2D window's sender into the logic's own: its Image1 is kept apart, and other
  // senders count as the window in general.
  Activate(sender == TDataAnalysisSender::Image1 ? TTraceEditSender::DataAnalysisImage
                                                 : TTraceEditSender::DataAnalysis);
}

void TTraceInterpolationProcessing::Activate(TTraceEditSender sender) {
  // Activation can show or raise windows and so bring on another activation event. The nested call
  // is dropped, otherwise the logic would start again in the middle of its own run.
  if (activating_) return;
  activating_ = true;
  Act([sender] { TraceEditFormActivate(sender); });
  activating_ = false;
}

// The step choice is cleared inside Act, so typed cells are read first. Replaying a stored step
// reaches this through the dialog link before it closes the window.
void TTraceInterpolationProcessing::ResetAllFilterChecked() {
  Act([] { ::ResetTraceEditStepsChecked(); });
}

void TTraceInterpolationProcessing::FormClose() { TraceEditFormClose(); }

// Qt's show() and hide() both come through this function, so a single override covers them. The
// join is called with the wanted visibility, before the base class changes it.
void TTraceInterpolationProcessing::setVisible(bool visible) {
  JoinActiveModalWindow(visible);
  TShellForm::setVisible(visible);
}

void TTraceInterpolationProcessing::showEvent(QShowEvent* event) {
  TShellForm::showEvent(event);
  // The order counts: the show logic comes first, then the activation, and the size last, since
  // hidden groups do not enter the size hint. A show event from the window system, such as
  // restoring a minimized window, skips the sizing and leaves the user's size alone.
  Act(TraceEditFormShow);
  Activate(TTraceEditSender::Dialog);
  // Sized to the groups of the variant just shown, not to all of them.
  if (!event->spontaneous())
    if (const auto* scroll = findChild<QScrollArea*>("TraceEditScrollBox"); scroll && scroll->widget())
      FitToScreen(scroll->widget()->sizeHint());
}

void TTraceInterpolationProcessing::changeEvent(QEvent* event) {
  TShellForm::changeEvent(event);
  // Returning to an open dialog repeats the activation logic. A hidden dialog is left out, since
  // showEvent does its own activation.
  if (platform::BecameActive(event, this) && isVisible()) Activate(TTraceEditSender::Dialog);
}

// Watches the "YGainInput" button for double clicks and the label field for focus changes. The
// events still go on to the base class, so the widgets react to them as usual.
bool TTraceInterpolationProcessing::eventFilter(QObject* watched, QEvent* event) {
  if (watched == StepButtons["YGainInput"] && event->type() == QEvent::MouseButtonDblClick)
    Act(YGainInputDblClick);
  // The field is recognised by its object name because the form keeps no pointer to it; renaming
  // the widget would silently end the focus handling.
  if (watched->objectName() == "ProcessingLabelSpinEdit") {
    if (event->type() == QEvent::FocusIn) Act(ProcessingLabelSpinEditEnter);
    if (event->type() == QEvent::FocusOut) Act(ProcessingLabelSpinEditExit);
  }
  return TShellForm::eventFilter(watched, event);
}

void TTraceInterpolationProcessing::ShowYGainManual(bool show) {
  // The window is created on the first show and then kept as a child of the dialog, so later calls
  // only show or hide it. Hiding before it was ever shown does nothing.
  if (show && !yGain_) yGain_ = new TYGainManual(this);
  if (!yGain_) return;
  if (show) {
    yGain_->show();
    yGain_->Redraw();
  } else {
    yGain_->hide();
  }
}

// Fills the global hook tables with functions that capture this dialog. Requests that change the
// dialog state go through Act, so calls from other windows take the same way as clicks.
void TTraceInterpolationProcessing::ConnectHooks() {
  // What the 2D window's Processing menu and the sequence window ask of
  // this dialog.
  TTraceEditDialogLink& link = TraceEditDialogLink;
  link.ResetAllFilterChecked = [this] { ResetAllFilterChecked(); };
  link.ChooseFkFilter = [this] { Act([] { ChooseTraceEditFkFilter(); }); };
  link.SetSequenceProcessingCheck = [this](bool checked) {
    Act([checked] { TraceEditDialog.SequenceProcessingCheck.Checked = checked; });
  };
  // The step is captured by reference, which suffices because it is used within this call and not
  // stored.
  link.ReplayStep = [this](const TProcessingStepRecord& entry) {
    Act([&entry] { ReplayStepIntoTraceEditDialog(entry); });
  };
  // A replot of the 2D window keeps the points of the open dialog on it.
  SlotDrawingHooks.DrawEditValues = [this] {
    // A closed dialog still exists and keeps its hooks, so without this test its points would be
    // drawn on every replot.
    if (isVisible()) DrawEditValuesOverBox1(true);
  };
  auto& h = TraceEditDialogHooks;
  h.ExecuteFileDialog = ExecuteFileDialog;
  h.ShowYGainManual = [this](bool show) { ShowYGainManual(show); };
  h.RedrawYGainManual = [this] {
    if (yGain_) yGain_->Redraw();
  };
  // Switches the module windows, this dialog included, on or off together. Windows that have not
  // been created are null and are passed over.
  h.EnableModuleWindows = [this](bool enabled) {
    for (QWidget* w :
         std::initializer_list<QWidget*>{Windows.DataAnalysis, Windows.Kor3DAnalysis, Windows.KorNmoForm,
                                         Windows.OneDProcessing, Windows.WiggleWindowForm, this})
      if (w) w->setEnabled(enabled);
  };
  h.RepaintDataAnalysis = [] {
    if (DataAnalysisState.Boxes[1].Image) DataAnalysisState.Boxes[1].Image->Repaint();
  };
  h.CloseDialog = [this] { close(); };
  h.UncheckTraceHeaderDistances = [] {
    if (!Windows.PlotOptions || !Windows.PlotOptions->TraceHeaderDist) return;
    // Blocking the signals clears the check mark without starting what the plot options do when
    // the user unchecks the box.
    const QSignalBlocker block(Windows.PlotOptions->TraceHeaderDist);
    Windows.PlotOptions->TraceHeaderDist->setChecked(false);
  };
  h.ShowSequenceWindow = [](bool show) {
    if (!Windows.SequenceProcessing) return;
    // Closing is asked only of a visible window, so a hidden one does not go through its close
    // handling again.
    if (show)
      Windows.SequenceProcessing->show();
    else if (Windows.SequenceProcessing->isVisible())
      Windows.SequenceProcessing->close();
  };
}

// Puts empty tables in place of the filled ones, so the tests made before a link is called find
// nothing. Of the slot drawing hooks only the one set by this dialog is cleared; the others are
// left as they are.
void TTraceInterpolationProcessing::DisconnectHooks() {
  TraceEditDialogLink = TTraceEditDialogLink{};
  TraceEditDialogHooks = TTraceEditDialogHooks{};
  SlotDrawingHooks.DrawEditValues = nullptr;
}
