/*
 * Shows one trace or its spectrum in a small window that can follow the height of the 2D window's
 * image and dock over it. The controls hold the user's choices: SyncChoicesToState copies them
 * into the shared WiggleWindow before a drawing, and a choice changed by the drawing is put back
 * on the radio buttons. Drawing goes into the bitmap of Image1, which the widget merely copies to
 * the screen after update(). DoAutoSize collects the geometry, WiggleDockPlacement decides, and
 * SetDockedOver records the result in BoxLayout. Showing, closing and the dock box replot the 2D
 * window when the docking concerns it.
 */
#include "windows/analysis2d/WiggleWindowForm.h"

#include "analysis2d/BoxLayout.h"
#include "analysis2d/SlotLoading.h"
#include "analysis2d/TraceWindow.h"
#include "datafile/FileNameRoutines.h"
#include "datafile/TraceRecord.h"
#include "model/DisplayWindows.h"
#include "model/HeaderGlobals.h"
#include "model/Settings.h"
#include "model/StartupGlobals.h"
#include "platform/Dialogs.h"
#include "platform/QtValues.h"
#include "platform/widgets/FormHelpers.h"
#include "shell/SystemRoutines.h"
#include "windows/analysis2d/DataAnalysisForm.h"

#include <QBoxLayout>
#include <QButtonGroup>
#include <QCheckBox>
#include <QFileDialog>
#include <QGridLayout>
#include <QLabel>
#include <QListWidget>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QSpinBox>
#include <QToolButton>

#include <algorithm>

namespace {

// A null hint leaves the box without a tooltip.
QCheckBox* Check(QWidget* parent, const char* name, const char* text, const char* hint) {
  auto* c = new QCheckBox(text, parent);
  c->setObjectName(name);
  if (hint) c->setToolTip(hint);
  return c;
}

QToolButton* Arrow(QWidget* parent, const char* name, Qt::ArrowType arrow) {
  auto* b = new QToolButton(parent);
  b->setObjectName(name);
  b->setArrowType(arrow);
  b->setToolTip("increase or decrase the plotscale with deactivated option normalize");
  return b;
}

const char* const kFullChoices[] = {"current trace", "ampl. spectrum", "phase spectr.", "2. line",
                                    "other channels"};

void Replot2D() { Reset1Click(TDataAnalysisSender::Reset1); }

} // namespace

// Without mouse tracking Qt would send move events only while a button is held, and the readout
// would not follow the cursor.
TWiggleImage::TWiggleImage(QWidget* parent) : QWidget(parent) {
  setMouseTracking(true);
  setMinimumSize(60, 60);
}

// Only copies the bitmap. Whoever draws must draw into Bitmap and then call update(), otherwise
// the screen keeps the old picture.
void TWiggleImage::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.fillRect(rect(), Qt::white);
  p.drawImage(0, 0, Bitmap.Picture());
}

// A resize gives a blank picture; the next drawing fills it.
void TWiggleImage::resizeEvent(QResizeEvent*) {
  // A widget can be 0 pixels wide or high; the bitmap keeps at least one pixel each way.
  Bitmap.SetSize(std::max(1, width()), std::max(1, height()));
  Bitmap.Canvas().Brush.Color = clWhite;
  Bitmap.Canvas().FillRect({0, 0, Bitmap.Width(), Bitmap.Height()});
}

void TWiggleImage::mouseMoveEvent(QMouseEvent* e) {
  // The picture is painted at 0, 0, so the widget position is also the pixel position in the
  // bitmap.
  if (OnMouseMove) OnMouseMove(e->position().toPoint().x(), e->position().toPoint().y());
}

TWiggleWindowForm::TWiggleWindowForm(QWidget* parent) : TShellForm("WiggleWindowForm", "act trace", parent) {
  setWindowFlag(Qt::Tool);
  setWindowFlag(Qt::WindowStaysOnTopHint);
  setSizeGripEnabled(true);
  resize(262, 473);
  BuildControls();
}

void TWiggleWindowForm::BuildControls() {
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  Panel1 = new QWidget(this);
  Panel1->setObjectName("Panel1");
  auto* grid = new QGridLayout(Panel1);
  grid->setContentsMargins(2, 2, 2, 2);
  grid->setSpacing(1);
  RadioGroup1 = new QButtonGroup(this);
  for (int i = 0; i < 5; ++i) {
    auto* r = new QRadioButton(kFullChoices[i], Panel1);
    r->setObjectName(QString("RadioGroup1Item%1").arg(i));
    // The ids are cast to TWiggleChoice in SyncChoicesToState and also index Choices, so the order
    // of the buttons must match that enumeration.
    RadioGroup1->addButton(r, i);
    grid->addWidget(r, i, 0);
    Choices[static_cast<std::size_t>(i)] = r;
  }
  Choices[1]->setText("ampl.spectrum");
  Choices[0]->setChecked(true);
  // "other channels" appears only when FormShow finds the crosshole layout.
  Choices[4]->setVisible(false);
  OpenSecondLine = new QPushButton("open", Panel1);
  OpenSecondLine->setObjectName("OpenSecondLine");
  OpenSecondLine->setVisible(false);
  grid->addWidget(OpenSecondLine, 3, 1);
  TraceNormalize =
      Check(Panel1, "TraceNormalize", "normalize", "the trace is normalized to its maximum value");
  TraceNormalize->setChecked(true);
  AutoSize =
      Check(Panel1, "AutoSize", "AutoSize",
            "if activated the height of the wiggle image is automatically adapted to the image height of "
            "the primary line");
  AutoDock = Check(Panel1, "AutoDock", "dock", nullptr);
  ViewSecTrace =
      Check(Panel1, "ViewSecTrace", "view sec.trace",
            "if activated the corresponding trace from the secondary profile will be plotted in addition");
  grid->addWidget(TraceNormalize, 0, 1);
  grid->addWidget(AutoSize, 1, 1);
  grid->addWidget(AutoDock, 2, 1);
  grid->addWidget(ViewSecTrace, 4, 1);
  auto* spin = new QWidget(Panel1);
  auto* spinRow = new QHBoxLayout(spin);
  spinRow->setContentsMargins(0, 0, 0, 0);
  SpinButton1Up = Arrow(spin, "SpinButton1Up", Qt::UpArrow);
  SpinButton1Down = Arrow(spin, "SpinButton1Down", Qt::DownArrow);
  spinRow->addWidget(SpinButton1Up);
  spinRow->addWidget(SpinButton1Down);
  SpectrumScaleEditLabel = new QLabel("frequ.scale", spin);
  SpectrumScaleEditLabel->setObjectName("SpectrumScaleEditLabel");
  SpectrumScaleEdit = new QSpinBox(spin);
  SpectrumScaleEdit->setObjectName("SpectrumScaleEdit");
  SpectrumScaleEdit->setRange(1, 10);
  SpectrumScaleEdit->setValue(1);
  spinRow->addWidget(SpectrumScaleEditLabel);
  spinRow->addWidget(SpectrumScaleEdit);
  // All four start hidden. The arrows appear when normalizing is switched off, the frequency scale
  // when the amplitude spectrum is chosen.
  for (QWidget* w : std::initializer_list<QWidget*>{SpinButton1Up, SpinButton1Down, SpectrumScaleEditLabel,
                                                    SpectrumScaleEdit})
    w->setVisible(false);
  grid->addWidget(spin, 5, 0, 1, 2);
  ListBox1 = new QListWidget(Panel1);
  ListBox1->setObjectName("ListBox1");
  // SetReadout writes into items 0 and 1 without testing them, so both must exist from the start.
  ListBox1->addItems({"x", "y"});
  ListBox1->setFixedHeight(38);
  grid->addWidget(ListBox1, 6, 0, 1, 2);
  column->addWidget(Panel1);
  Image1 = new TWiggleImage(this);
  Image1->setObjectName("Image1");
  column->addWidget(Image1, 1);

  connect(RadioGroup1, &QButtonGroup::idClicked, this, [this](int id) { RadioGroup1Click(id); });
  connect(OpenSecondLine, &QPushButton::clicked, this, [this] { OpenSecondLineClick(); });
  connect(TraceNormalize, &QCheckBox::clicked, this, [this] { TraceNormalizeClick(); });
  connect(SpinButton1Down, &QToolButton::clicked, this, [this] { SpinClick(-0.2); });
  connect(SpinButton1Up, &QToolButton::clicked, this, [this] { SpinClick(0.2); });
  connect(AutoSize, &QCheckBox::clicked, this, [this] {
    if (AutoSize->isChecked()) DoAutoSize();
  });
  connect(AutoDock, &QCheckBox::clicked, this, [this] { AutoDockClick(); });
  // toggled, unlike clicked, also reports changes made by code, so the shared flag follows the box
  // in either case.
  connect(ViewSecTrace, &QCheckBox::toggled, this, [](bool on) { WiggleWindow.ViewSecTrace = on; });
  connect(SpectrumScaleEdit, &QSpinBox::valueChanged, this, [](int v) { WiggleWindow.SpectrumScale = v; });
  Image1->OnMouseMove = [this](int x, int y) { Image1MouseMove(x, y); };
}

void TWiggleWindowForm::SyncChoicesToState() {
  // checkedId is -1 when no button is checked; that counts as choice 0, the current trace.
  WiggleWindow.Choice = static_cast<TWiggleChoice>(std::max(0, RadioGroup1->checkedId()));
  WiggleWindow.TraceNormalize = TraceNormalize->isChecked();
  WiggleWindow.ViewSecTrace = ViewSecTrace->isChecked();
  WiggleWindow.SpectrumScale = SpectrumScaleEdit->value();
}

// The controls are copied first, so that the drawing works with what the window shows now. The
// position comes from the caller: the visible time range, the cursor time and the active window.
void TWiggleWindowForm::ActualizeImage(float yStart, float yEnd, float cursorTime, int actWindow) {
  SyncChoicesToState();
  ActualizeWiggleImage(Image1->Bitmap.Canvas(), {yStart, yEnd, cursorTime, actWindow});
  // The drawing may fall back to the current trace ("window too small").
  Choices[static_cast<std::size_t>(WiggleWindow.Choice)]->setChecked(true);
  // Only schedules the repaint; paintEvent then copies the new bitmap.
  Image1->update();
}

void TWiggleWindowForm::SetReadout(const std::string& line1, const std::string& line2) {
  ListBox1->item(0)->setText(platform::AnsiToQString(line1));
  ListBox1->item(1)->setText(platform::AnsiToQString(line2));
}

// Sets everything that depends on whether the window lies over the 2D window: the flag, the cyan
// mark on the dock box, and the width and docking state in BoxLayout. It does not replot; that is
// left to the callers.
void TWiggleWindowForm::SetDockedOver(bool over) {
  dockedOver_ = over;
  platform::FillBackground(AutoDock, over ? QColor(Qt::cyan) : palette().color(QPalette::Button));
  AutoDock->setAutoFillBackground(over);
  BoxLayout.WiggleWindowWidth = width();
  TDataAnalysis* da = Windows.DataAnalysis;
  // Lying over the 2D window is not enough. The dock box must be checked, this window visible, and
  // the 2D window present with its menu item for this window still checked.
  BoxLayout.WiggleWindowDocked =
      over && AutoDock->isChecked() && isVisible() && da && da->WiggleWindow1->isChecked();
}

void TWiggleWindowForm::DoAutoSize() {
  // Starting undocked means that each early return below leaves a consistent undocked state.
  SetDockedOver(false);
  if (!AutoSize->isChecked()) {
    Panel1->setFixedHeight(100);
    return;
  }
  TDataAnalysis* da = Windows.DataAnalysis;
  if (!da || !da->Images[1]) return;
  TWiggleDockInput in;
  in.AutoSize = true;
  in.AutoDock = AutoDock->isChecked();
  in.Width = width();
  in.Height = height();
  in.ImageHeight = Image1->height();
  const QRect g = da->frameGeometry();
  in.AnalysisLeft = g.left();
  in.AnalysisTop = g.top();
  in.AnalysisWidth = g.width();
  in.AnalysisImageTop = da->Images[1]->mapTo(da, QPoint(0, 0)).y();
  in.AnalysisImageHeight = da->Images[1]->height();
  // The second argument tells whether the second image is visible and stands to the right of the
  // first, not below it. If the chosen box has no widget, BoxLeft and BoxWidth keep their
  // defaults.
  const int box = DockBox(DisplayWindows.DisplayedLineCount, da->Images[2] && da->Images[2]->isVisible() &&
                                                                 da->Images[2]->x() > da->Images[1]->x());
  if (QWidget* b = da->Images[static_cast<std::size_t>(box)]) {
    in.BoxLeft = b->mapTo(da, QPoint(0, 0)).x();
    in.BoxWidth = b->width();
  }
  in.ScrollBarWidth = da->VerScrollBars[1] ? da->VerScrollBars[1]->width() : 0;
  in.ChromeHeight = MainWindowState.MainWindowChromeHeight;
  // An unknown screen width is replaced by 1048576 pixels, which in practice means no limit.
  in.ScreenWidth = SystemRoutines.ScreenWidthPixels > 0 ? SystemRoutines.ScreenWidthPixels : 1 << 20;
  const TWiggleDockResult r = WiggleDockPlacement(in);
  // The panel is not made smaller than its controls need, even if the placement asks for less; the
  // window height is held at 120 or more in the same way.
  Panel1->setFixedHeight(std::max(r.PanelHeight, Panel1->minimumSizeHint().height()));
  if (r.Resize) {
    resize(width(), std::max(r.Height, 120));
    move(x(), r.Top);
  }
  // The vertical and the horizontal placement are separate results. Each move keeps the other
  // coordinate, so either can apply alone.
  if (r.Move) move(r.Left, y());
  // Comes last because SetDockedOver stores the window's current width.
  SetDockedOver(r.Over);
}

void TWiggleWindowForm::showEvent(QShowEvent* e) {
  TShellForm::showEvent(e);
  // inShow_ keeps a show event that arrives while FormShow is running from starting it again. The
  // fixed-array mode is carried over from its last setting.
  if (!inShow_) FormShow(WiggleWindow.WiggleForFixedArray);
}

void TWiggleWindowForm::changeEvent(QEvent* e) {
  TShellForm::changeEvent(e);
  // The 2D window may have been moved or resized while this one was inactive, so the placement is
  // worked out again on activation.
  if (e->type() == QEvent::ActivationChange && isActiveWindow() && AutoSize->isChecked()) DoAutoSize();
}

// Prepares the window for each showing: size, docking, the choices the layout allows and the
// starting scale. The controls are copied to the shared state near the end, after the layout may
// have changed them.
void TWiggleWindowForm::FormShow(bool shownForFixedArray) {
  inShow_ = true;
  TWiggleWindowGlobals& g = WiggleWindow;
  g.WiggleFrameHeight = height() - Image1->height() - Panel1->height();
  g.WiggleForFixedArray = shownForFixedArray;
  AutoSize->setVisible(!shownForFixedArray);
  const TWiggleWindowSettings& size = Settings.WiggleWindow;
  // A stored size of 0 or less means none is known and the current size stays. The screen is the
  // upper limit if its size is known: a stored width of 3000 becomes 1920 on a screen of that
  // width.
  int w = size.WiggleWindowWidth > 0 ? size.WiggleWindowWidth : width();
  int h = size.WiggleWindowHeight > 0 ? size.WiggleWindowHeight : height();
  if (SystemRoutines.ScreenWidthPixels > 0) w = std::min(w, SystemRoutines.ScreenWidthPixels);
  if (SystemRoutines.ScreenHeightPixels > 0) h = std::min(h, SystemRoutines.ScreenHeightPixels);
  resize(w, h);
  if (AutoSize->isChecked()) {
    DoAutoSize();
    // The 2D plot is drawn again only if the window came to lie over it, because that changes the
    // layout it was drawn with.
    if (dockedOver_) Replot2D();
  }
  OpenSecondLine->setVisible(RadioGroup1->checkedId() == 3);
  if (Settings.CompactLayout) {
    for (int i = 3; i < 5; ++i)
      Choices[static_cast<std::size_t>(i)]->setVisible(false);
    Choices[1]->setText("ampl. spectrum");
    // One of the buttons just hidden may still be checked from before, so the choice goes back to
    // the current trace.
    Choices[0]->setChecked(true);
    ViewSecTrace->setVisible(false);
  } else if (Settings.CrossholeLayout) {
    // Undoes what the compact layout or BuildControls hid and renamed, so all five choices are
    // offered with their full texts.
    for (int i = 0; i < 5; ++i) {
      Choices[static_cast<std::size_t>(i)]->setText(kFullChoices[i]);
      Choices[static_cast<std::size_t>(i)]->setVisible(true);
    }
  }
  // Manual scaling starts from the header's scale at each showing; steps made earlier with the
  // arrows are not carried over.
  g.WiggleManualScale = Header.WiggleScale;
  SyncChoicesToState();
  inShow_ = false;
}

// The size is stored before the test for the 2D window, so it is kept even when that window no
// longer exists.
void TWiggleWindowForm::FormClose() {
  Settings.WiggleWindow.WiggleWindowWidth = width();
  Settings.WiggleWindow.WiggleWindowHeight = height();
  TDataAnalysis* da = Windows.DataAnalysis;
  if (!da) return;
  da->WiggleWindow1->setChecked(false);
  const bool wasOver = AutoDock->isChecked() && dockedOver_;
  // Must be cleared before the replot, which would otherwise still be laid out for a docked
  // window.
  BoxLayout.WiggleWindowDocked = false;
  if (wasOver) Replot2D();
}

// Shows the extra controls of the chosen item and stores the choice. Nothing is drawn here; the
// new choice takes effect with the next drawing.
void TWiggleWindowForm::RadioGroup1Click(int choice) {
  ViewSecTrace->setVisible(!Settings.CompactLayout);
  SpectrumScaleEdit->setVisible(false);
  SpectrumScaleEditLabel->setVisible(false);
  if (choice == 3) {
    // A fixed array offers no second line, so the selection falls back to the current trace.
    // setChecked does not emit idClicked, so this handler is not entered again.
    if (WiggleWindow.WiggleForFixedArray)
      Choices[0]->setChecked(true);
    else
      OpenSecondLine->setVisible(true);
  } else {
    OpenSecondLine->setVisible(false);
  }
  if (choice == 1) {
    SpectrumScaleEdit->setVisible(true);
    SpectrumScaleEditLabel->setVisible(true);
    ViewSecTrace->setVisible(false);
  }
  // Reads the buttons, not the argument: choice 3 with a fixed array is stored as 0.
  SyncChoicesToState();
}

void TWiggleWindowForm::OpenSecondLineClick() {
  TWiggleWindowGlobals& g = WiggleWindow;
  // Cleared first, so that after a cancelled dialog the name is empty and not the one from the
  // last time.
  g.OpenFileName.clear();
  const int result = platform::Dialogs::RunModal("OpenFileDialog1", [this, &g] {
    QFileDialog dialog(this, "open", platform::PathToQString(Settings.ProjectDirectory));
    dialog.setNameFilters(platform::FileDialogNameFilters("all data|*.??t"));
    // The pattern accepts extensions of three characters that end in t.
    dialog.setFileMode(QFileDialog::ExistingFile);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
      return int(platform::mrCancel);
    g.OpenFileName = platform::QStringToPath(dialog.selectedFiles().front());
    return int(platform::mrOk);
  });
  if (result != platform::mrOk || g.OpenFileName.empty()) return;
  SyncChoicesToState();
  const std::string chosen = g.OpenFileName;
  TWiggleDrawing d;
  d.Samples = std::span<float>(TraceIo.TraceSamples);
  d.YStart = g.WiggleYStart;
  d.YEnd = g.WiggleYEnd;
  // The title is cut to 20 characters; substr leaves shorter names whole.
  d.Title = ExtractFileNameUpper(chosen).substr(0, 20);
  PlotWiggleTrace(Image1->Bitmap.Canvas(), d);
  Choices[static_cast<std::size_t>(g.Choice)]->setChecked(true);
  Image1->update();
}

// Also called by SpinClick, so a new manual scale is drawn the same way. The flag must be copied
// to the shared state before the redraw, which gets only the canvas.
void TWiggleWindowForm::TraceNormalizeClick() {
  const bool manual = !TraceNormalize->isChecked();
  SpinButton1Up->setVisible(manual);
  SpinButton1Down->setVisible(manual);
  SyncChoicesToState();
  RedrawWiggleTrace(Image1->Bitmap.Canvas());
  Image1->update();
}

// Changes the scale by a fraction of itself: from 1.0 one step up gives 1.2, and one step down
// from there gives 0.96, not 1.0. The sign never changes, and a scale of 0 stays 0.
void TWiggleWindowForm::SpinClick(double factor) {
  float& s = WiggleWindow.WiggleManualScale;
  s = static_cast<float>(s + factor * s);
  TraceNormalizeClick();
}

// Leaves the old docking first, with a replot of its own, and docks anew only if the box is
// checked. Unchecking it therefore ends at the return with the 2D window already restored.
void TWiggleWindowForm::AutoDockClick() {
  if (dockedOver_) {
    SetDockedOver(false);
    Replot2D();
  }
  if (!AutoDock->isChecked()) return;
  // Docking needs the automatic size. setChecked does not emit clicked, so DoAutoSize runs only
  // once, by the call below.
  if (!AutoSize->isChecked()) AutoSize->setChecked(true);
  DoAutoSize();
  if (dockedOver_) Replot2D();
}

void TWiggleWindowForm::Image1MouseMove(int x, int y) {
  SyncChoicesToState();
  const std::vector<std::string> lines = WiggleReadout(x, y);
  // For a position without two lines of readout, the last text stays.
  if (lines.size() == 2) SetReadout(lines[0], lines[1]);
}
