/*
 * Keeps the one window that draws a volume, picks, source and receiver positions, rays or a
 * hodogram as a scene that can be turned. CubeView.Cube3DDataType is the mode: it decides which
 * controls FormShow leaves visible, what LoadDataClick plots and whether a resize plots again, so
 * it is set before the window is shown. A plot function builds a TCubeScene from files or global
 * data, and ShowScene puts it into Rot3D1. The angles go both ways between scroll bars and view,
 * with a global flag that breaks the loop. Closing runs the callers' release callbacks and stores
 * the size.
 */
#include "windows/cube3d/Cube3DForm.h"

#include "graphics/printing/PrintSetupState.h"
#include "analysis2d/DataAnalysisState.h"
#include "base/NumberText.h"
#include "cube3d/CubePlots.h"
#include "cube3d/CubeViewState.h"
#include "cube3d/CubeVolume.h"
#include "datafile/FileHeader.h"
#include "geometry/LineMap.h"
#include "model/HeaderGlobals.h"
#include "model/PickSets.h"
#include "model/PlotSettings.h"
#include "model/PlotWindowState.h"
#include "model/Settings.h"
#include "platform/Dialogs.h"
#include "platform/Paths.h"
#include "platform/PrintDevice.h"
#include "platform/QtValues.h"
#include "platform/widgets/FormHelpers.h"
#include "platform/widgets/Rot3DView.h"
#include "platform/widgets/SystemPrinter.h"
#include "refraction/TravelTimeSets.h"
#include "volume3d/Volume3DState.h"
#include "windows/analysis3d/Kor3DAnalysisForm.h"
#include "windows/shell/ControlBinding.h"
#include "windows/shell/HelpContext.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLinearGradient>
#include <QPainter>
#include <QPointer>
#include <QScopeGuard>
#include <QPushButton>
#include <QScreen>
#include <QSignalBlocker>
#include <QScrollBar>
#include <QSpinBox>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <iterator>

using platform::AnsiToQString;
using platform::QStringToAnsi;

namespace {

constexpr int kHelpContext = 30500;

QLabel* Caption(QWidget* parent, const char* text) { return new QLabel(text, parent); }

QScrollBar* AngleBar(QWidget* parent, const char* name) {
  auto* bar = MakeNamed<QScrollBar>(parent, name);
  bar->setOrientation(Qt::Horizontal);
  // 360 is included because an angle just below it is rounded up when the view is copied to the
  // bars.
  bar->setRange(0, 360);
  return bar;
}

// The colours of the ray colour scale, low to high velocity.
const QColor kRayScaleColors[] = {Qt::white, Qt::black,  Qt::blue,    Qt::cyan, Qt::green,
                                  Qt::green, Qt::yellow, Qt::magenta, Qt::red,  Qt::white};

// Legend for the ray colours: an upright gradient with the lowest value printed at its foot and
// the highest at its top.
class TRayColorScale : public QWidget {
public:
  TRayColorScale(QWidget* parent, double minimum, double maximum)
      : QWidget(parent), minimum_(minimum), maximum_(maximum) {}
  void SetRange(double minimum, double maximum) {
    minimum_ = minimum;
    maximum_ = maximum;
    update();
  }

protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    // Leaves 4 pixels on the left and 40 on the right for the numbers: a widget 200 wide gets a
    // bar 156 wide. The lower limit of 1 keeps the rectangle valid in a very narrow widget.
    const QRect bar(4, 0, std::max(1, width() - 44), height());
    // Runs from bottom to top, so the first colour of the table belongs to the minimum.
    QLinearGradient g(bar.bottomLeft(), bar.topLeft());
    const int n = static_cast<int>(std::size(kRayScaleColors));
    // Ten colours give stops at i / 9, from 0 to exactly 1. The two equal greens in the middle
    // form a band of one colour.
    for (int i = 0; i < n; ++i)
      g.setColorAt(static_cast<double>(i) / (n - 1), kRayScaleColors[i]);
    p.fillRect(bar, g);
    p.drawText(QPoint(bar.right() + 2, height() - 2), QString::number(minimum_, 'g', 4));
    p.drawText(QPoint(bar.right() + 2, 12), QString::number(maximum_, 'g', 4));
  }

private:
  double minimum_, maximum_;
};

// A QPointer, since the owner may delete the window. It then turns null by itself, and the next
// Open makes a new window.
QPointer<TCube3DForm> Cube3DForm;

} // namespace

TCube3DForm* TCube3DForm::Instance() { return Cube3DForm; }

TCube3DForm::TCube3DForm(QWidget* parent) : TShellForm("Cube3DForm", "Cube3DForm", parent) {
  setWindowFlag(Qt::Tool);
  setWindowFlag(Qt::WindowStaysOnTopHint);
  setSizeGripEnabled(true);
  BuildControls();
  SetHelpContext(this, kHelpContext);
  resize(640, 520);
}

void TCube3DForm::BuildControls() {
  auto* outer = new QHBoxLayout(this);
  outer->setContentsMargins(0, 0, 0, 0);
  auto* side = new QWidget(this);
  auto* column = new QVBoxLayout(side);
  column->setContentsMargins(2, 2, 2, 2);
  outer->addWidget(side);
  Rot3D1 = MakeNamed<platform::TRot3DView>(this, "Rot3D1");
  outer->addWidget(Rot3D1, 1);
  // The view's own X axis carries the name Z and its Z axis the name X. The scroll bars are
  // crossed in the same way further down.
  Rot3D1->SetAxisNames("Z", "Y", "X");
  Rot3D1->SetViewAngleX(120);
  Rot3D1->SetViewAngleY(350);
  Rot3D1->SetViewAngleZ(90);
  Rot3D1->SetMagnification(0.8);
  // Starting values only: FormResize replaces both sizes with ones that follow the width of the
  // view.
  Rot3D1->SetBoundBoxSize(1000);
  Rot3D1->SetAxSize(900);

  Panel1 = MakeNamed<QWidget>(side, "Panel1");
  auto* g = new QGridLayout(Panel1);
  g->setContentsMargins(2, 2, 2, 2);
  int row = 0;
  LoadData = MakeNamed<QPushButton>(Panel1, "LoadData");
  LoadData->setText("load");
  ClearData = MakeNamed<QPushButton>(Panel1, "ClearData");
  ClearData->setText("clear");
  g->addWidget(LoadData, row, 0);
  g->addWidget(ClearData, row++, 1);
  PrintButton = MakeNamed<QPushButton>(Panel1, "PrintButton");
  PrintButton->setText("&print");
  SpeedButton0 = MakeNamed<QToolButton>(Panel1, "SpeedButton0");
  SpeedButton0->setText("copy");
  SpeedButton0->setToolTip("copy file  to clipboard");
  SpeedButton0->setCheckable(true);
  g->addWidget(PrintButton, row, 0);
  g->addWidget(SpeedButton0, row++, 1);
  g->addWidget(Caption(Panel1, "print scale: "), row, 0);
  PrintScaleEdit = MakeNamed<QLineEdit>(Panel1, "PrintScaleEdit");
  PrintScaleEdit->setText("1");
  g->addWidget(PrintScaleEdit, row++, 1);
  g->addWidget(Caption(Panel1, "max.nr. of points: "), row, 0);
  MaxNumberOfPointsEdit = MakeNamed<QLineEdit>(Panel1, "MaxNumberOfPointsEdit");
  MaxNumberOfPointsEdit->setText("25000");
  g->addWidget(MaxNumberOfPointsEdit, row++, 1);
  g->addWidget(Caption(Panel1, "nr.found"), row, 0);
  NrOfPointsFound = MakeNamed<QLabel>(Panel1, "NrOfPointsFound");
  NrOfPointsFound->setText("0");
  g->addWidget(NrOfPointsFound, row++, 1);
  g->addWidget(Caption(Panel1, "mark size: "), row, 0);
  MarkSizeBox = MakeNamed<QComboBox>(Panel1, "MarkSizeBox");
  MarkSizeBox->addItems({"very small", "small", "medium", "big"});
  g->addWidget(MarkSizeBox, row++, 1);
  g->addWidget(Caption(Panel1, "mag.(%)"), row, 0);
  SpinEdit2 = MakeNamed<QSpinBox>(Panel1, "SpinEdit2");
  SpinEdit2->setRange(0, 200);
  // Matches the magnification of 0.8 set above. The signal is connected later, so this does not
  // reach the view.
  SpinEdit2->setValue(80);
  g->addWidget(SpinEdit2, row++, 1);
  // Each angle takes two grid rows: caption and value in the first, the bar across both columns in
  // the second. The label and bar members are filled through the references.
  const auto angle = [&](const char* caption, const char* labelName, const char* barName, QLabel*& label,
                         QScrollBar*& bar) {
    g->addWidget(Caption(Panel1, caption), row, 0);
    label = MakeNamed<QLabel>(Panel1, labelName);
    g->addWidget(label, row++, 1);
    bar = AngleBar(Panel1, barName);
    g->addWidget(bar, row++, 0, 1, 2);
  };
  angle("X:", "NLabAlpha", "SBAngX", NLabAlpha, SBAngX);
  angle("Y:", "NLabBeta", "SBAngY", NLabBeta, SBAngY);
  angle("Z:", "NLabGamma", "SBAngZ", NLabGamma, SBAngZ);
  DataRadioGroup = MakeNamed<TImportRadioGroup>(Panel1, "DataRadioGroup");
  DataRadioGroup->setTitle("data type");
  DataRadioGroup->SetItems({"origin.", "picks"});
  DataRadioGroup->SetItemIndex(0);
  g->addWidget(DataRadioGroup, row++, 0, 1, 2);
  NoXYDistortion = MakeNamed<TImportRadioGroup>(Panel1, "NoXYDistortion");
  NoXYDistortion->setTitle("no distortion");
  NoXYDistortion->SetItems({"no", "XY", "XYZ"});
  NoXYDistortion->SetItemIndex(0);
  g->addWidget(NoXYDistortion, row++, 0, 1, 2);
  BoreholePanel = MakeNamed<QWidget>(Panel1, "BoreholePanel");
  auto* legend = new QHBoxLayout(BoreholePanel);
  SourceBorehole = MakeNamed<QLabel>(BoreholePanel, "SourceBorehole");
  SourceBorehole->setText("source");
  SourceBorehole->setStyleSheet("color: blue");
  ReceiverBorehole = MakeNamed<QLabel>(BoreholePanel, "ReceiverBorehole");
  ReceiverBorehole->setText("receiv.");
  ReceiverBorehole->setStyleSheet("color: red");
  legend->addWidget(SourceBorehole);
  legend->addWidget(ReceiverBorehole);
  g->addWidget(BoreholePanel, row++, 0, 1, 2);
  // The rows keep their height in a tall window.
  g->setRowStretch(row, 1);
  column->addWidget(Panel1);

  Panel2 = MakeNamed<QWidget>(side, "Panel2");
  auto* p2 = new QVBoxLayout(Panel2);
  p2->setContentsMargins(2, 2, 2, 2);
  Panel4 = MakeNamed<QWidget>(Panel2, "Panel4");
  auto* g4 = new QGridLayout(Panel4);
  g4->setContentsMargins(0, 0, 0, 0);
  g4->addWidget(Caption(Panel4, "amp. threshold"), 0, 0);
  SpinEdit1 = MakeNamed<QSpinBox>(Panel4, "SpinEdit1");
  SpinEdit1->setRange(-2147483647, 2147483647);
  SpinEdit1->setValue(1000);
  g4->addWidget(SpinEdit1, 0, 1);
  PolarityBox = MakeNamed<QComboBox>(Panel4, "PolarityBox");
  // The index of the item is cast straight to TCubePolarity when a plot runs, so the order here
  // has to stay that of the enum.
  PolarityBox->addItems({"positive", "negative", "pos./neg."});
  PolarityBox->setCurrentIndex(2);
  g4->addWidget(PolarityBox, 1, 0, 1, 2);
  ColorRadioGroup = MakeNamed<TImportRadioGroup>(Panel4, "ColorRadioGroup");
  ColorRadioGroup->setTitle("Colors");
  ColorRadioGroup->SetItems({"blue", "act palette"});
  ColorRadioGroup->SetItemIndex(0);
  g4->addWidget(ColorRadioGroup, 2, 0, 1, 2);
  p2->addWidget(Panel4);
  p2->addStretch(1);
  column->addWidget(Panel2, 1);

  connect(LoadData, &QPushButton::clicked, this, [this] { LoadDataClick(); });
  connect(ClearData, &QPushButton::clicked, this, [this] { ClearDataClick(); });
  connect(PrintButton, &QPushButton::clicked, this, [this] { PrintButtonClick(); });
  connect(SpeedButton0, &QToolButton::clicked, this, [this] { SpeedButton0Click(); });
  connect(SpinEdit2, QOverload<int>::of(&QSpinBox::valueChanged), this,
          [this](int percent) { Rot3D1->SetMagnification(percent / 100.0); });
  // The bars hold the view itself, not the window: the connection needs
  // nothing of the window but the view.
  platform::TRot3DView* view = Rot3D1;
  const auto follow = [this, view](QScrollBar* bar, QLabel* label,
                                   void (platform::TRot3DView::*set)(double)) {
    connect(bar, &QScrollBar::valueChanged, this, [view, label, set](int position) {
      // While the view is being copied to the bars, their whole degrees must not go back to it, or
      // an angle of 33.4 would snap to 33. The label follows in both cases.
      if (!CubeView.CubeAngleSyncActive) (view->*set)(position);
      label->setText(QString::number(position));
    });
  };
  // The X bar turns the view's Z angle and the Z bar its X angle. SyncAnglesFromView reads them
  // back crossed in the same way, so the two must be changed together.
  follow(SBAngX, NLabAlpha, &platform::TRot3DView::SetViewAngleZ);
  follow(SBAngY, NLabBeta, &platform::TRot3DView::SetViewAngleY);
  follow(SBAngZ, NLabGamma, &platform::TRot3DView::SetViewAngleX);
  // The item index becomes the mode itself: "origin." is 0 and loads the point cloud, "picks" is 1
  // and loads the picks. Nothing is drawn until "load" or a resize.
  DataRadioGroup->OnClick = [](int index) { CubeView.Cube3DDataType = index; };
  NoXYDistortion->OnClick = [this](int) { NoXYDistortionClick(); };
  // The choices are read when a plot runs.
  ColorRadioGroup->OnClick = [](int) {};
  connect(PolarityBox, QOverload<int>::of(&QComboBox::activated), this, [](int) {});
  connect(MarkSizeBox, QOverload<int>::of(&QComboBox::activated), this, [](int) {});
  Rot3D1->OnMouseMove = [this] { Rot3D1MouseMove(); };
  Rot3D1->OnResize = [this] { FormResize(); };
}

TCube3DForm* TCube3DForm::Open(std::int32_t dataType, QWidget* owner, std::function<void()> release) {
  TCube3DForm* form = Cube3DForm;
  if (!form) {
    // The owner matters only for the call that makes the window. Later callers share that window
    // and its first parent.
    form = new TCube3DForm(owner);
    Cube3DForm = form;
  }
  // Each opener may leave a callback. They collect here and all run once when the window goes.
  if (release) form->releases_.push_back(std::move(release));
  // Set before the window is shown, because FormShow arranges the controls by the mode.
  CubeView.Cube3DDataType = dataType;
  // A window that is already visible gets no show event, so FormShow is called by hand to switch
  // it to the new mode. Otherwise show() leads there through showEvent.
  if (form->isVisible()) {
    form->FormShow();
  } else {
    form->JoinActiveModalWindow(true);
    form->show();
  }
  return form;
}

void TCube3DForm::CloseIfOpen() {
  if (TCube3DForm* form = Cube3DForm) form->close();
}

void TCube3DForm::BoreholeViewToggled(QAbstractButton* button, bool down, QWidget* owner) {
  if (!down) {
    CloseIfOpen();
    return;
  }
  // The button may be deleted before the cube window is, so the release callback checks a guarded
  // pointer.
  const QPointer<QAbstractButton> caller(button);
  TCube3DForm* form = Open(4, owner, [caller] {
    if (!caller) return;
    // With its signals on, unchecking the button could start this handler again and ask for a
    // second close.
    const QSignalBlocker block(caller.data());
    caller->setChecked(false);
  });
  // Plotted here directly, since LoadDataClick does nothing in mode 4.
  form->PlotXYZCoordinatesOfSourceAndReceiverInto3DCube(Header.DataFileNames[1]);
}

void TCube3DForm::PlotLineMapPicks() {
  if (!Cube3DForm) return;
  // The plot takes the count by reference. The local copy keeps PickSets.ActualPickCount out of
  // its reach.
  std::int32_t count = PickSets.ActualPickCount;
  Cube3DForm->PlotAct3DPicksInto3DCube(count, PickSets.ActualPicks);
}

// Qt also sends this event when a minimised window comes back, so FormShow has to stand being
// repeated.
void TCube3DForm::showEvent(QShowEvent* event) {
  TShellForm::showEvent(event);
  FormShow();
}

bool TCube3DForm::event(QEvent* e) {
  // Only takes note of the activation. The event still goes on to the base class.
  if (platform::BecameActive(e, this)) DataAnalysisState.LastActivatedWindow = 42;
  return TShellForm::event(e);
}

void TCube3DForm::FormShow() {
  const std::int32_t mode = CubeView.Cube3DDataType;
  LoadData->setEnabled(true);
  const auto& s = Settings.CubeDisplay;
  // Without a stored size the present one stays. A stored size is cut to the screen: 3000 wide
  // becomes 1920 on a screen with that much room.
  if (s.CubeDisplayWindowWidth > 0 && s.CubeDisplayWindowHeight > 0) {
    const QRect screen = this->screen() ? this->screen()->availableGeometry() : QRect(0, 0, 4096, 4096);
    resize(std::min(s.CubeDisplayWindowWidth, screen.width()),
           std::min(s.CubeDisplayWindowHeight, screen.height()));
  }
  Rot3D1->MouseRot3Axes = true;
  // The window is reused for all modes, so both are hidden first and only the modes that need them
  // show them again.
  NoXYDistortion->hide();
  BoreholePanel->hide();
  if (mode >= 1 && mode <= 4) {
    Panel2->hide();
    Panel1->show();
    DataRadioGroup->hide();
    ClearData->hide();
    // LoadDataClick returns without a plot in these two modes, so the button is disabled to match.
    if (mode == 2 || mode == 4) LoadData->setEnabled(false);
    if (mode == 4) {
      NoXYDistortion->show();
      BoreholePanel->show();
      // Moving the bars is what turns the view, through their valueChanged handlers. This works
      // only while CubeAngleSyncActive is off.
      SBAngX->setValue(90);
      SBAngY->setValue(164);
      SBAngZ->setValue(63);
    }
  } else {
    // Everything is shown first and modes 5 and 6 then take away what they do not use. Panel2
    // itself stays, as it is the parent of the ray colour scale.
    for (QWidget* w :
         {Panel2, Panel1, Panel4, static_cast<QWidget*>(DataRadioGroup), static_cast<QWidget*>(ClearData)})
      w->show();
    DataRadioGroup->SetItemIndex(0);
    if (mode == 5) {
      NoXYDistortion->show();
      Panel4->hide();
      DataRadioGroup->hide();
    }
    if (mode == 6) {
      Panel4->hide();
      DataRadioGroup->hide();
    }
  }
  // Has to follow the mode's own angles, so that bars and labels end up showing what the view
  // really has.
  SyncAnglesFromView();
  PolarityBox->setEnabled(true);
  MarkSizeBox->setCurrentIndex(1);
  platform::FillBackground(Panel1, QColor(0xC0, 0xDC, 0xC0));
}

void TCube3DForm::SyncAnglesFromView() {
  // Keeps the bars' handlers from writing the rounded values back to the view. It must be off
  // again at the end, or the bars would no longer turn anything.
  CubeView.CubeAngleSyncActive = true;
  const double x = CubeAngleIn360(Rot3D1->ViewAngleZ()), y = CubeAngleIn360(Rot3D1->ViewAngleY()),
               z = CubeAngleIn360(Rot3D1->ViewAngleX());
  // The labels are written directly as well, because setValue sends no signal when the bar already
  // stands at that value.
  NLabAlpha->setText(QString::number(std::lround(x)));
  NLabBeta->setText(QString::number(std::lround(y)));
  NLabGamma->setText(QString::number(std::lround(z)));
  SBAngX->setValue(static_cast<int>(std::lround(x)));
  SBAngY->setValue(static_cast<int>(std::lround(y)));
  SBAngZ->setValue(static_cast<int>(std::lround(z)));
  CubeView.CubeAngleSyncActive = false;
}

void TCube3DForm::Rot3D1MouseMove() { SyncAnglesFromView(); }

void TCube3DForm::FormResize() {
  // Centre and sizes come first, since the plots below scale their scenes to BoundBoxSize. A view
  // 500 wide gets axes and a box of 1000.
  Rot3D1->SetCentX(Rot3D1->width() / 2.0);
  Rot3D1->SetCentY(Rot3D1->height() / 2.0);
  Rot3D1->SetAxSize(2.0 * Rot3D1->width());
  Rot3D1->SetBoundBoxSize(Rot3D1->AxSize());
  // Resizes also arrive before the first show and during closing. Nothing is plotted then.
  if (closed_ || !isVisible()) return;
  // The box has a new size, so these modes build their scene again. The point cloud of mode 0 is
  // not rebuilt and waits for "load".
  switch (CubeView.Cube3DDataType) {
  case 1:
  case 3:
  case 5:
  case 6:
    LoadDataClick();
    break;
  case 4:
    PlotXYZCoordinatesOfSourceAndReceiverInto3DCube(Header.DataFileNames[1]);
    break;
  default:
    break;
  }
}

// Covers a window deleted by its owner without FormClose. After FormClose this does nothing,
// because closed_ is set.
TCube3DForm::~TCube3DForm() { ReleaseCallers(); }

void TCube3DForm::ReleaseCallers() {
  if (closed_) return;
  // Set before the callbacks run, so that one which leads back to closing this window finds the
  // work already done.
  closed_ = true;
  // The list is moved into a local first, so a callback cannot change the one being walked.
  const auto releases = std::move(releases_);
  releases_.clear();
  for (const auto& release : releases)
    release();
  // FormShow of the next window starts from this size.
  Settings.CubeDisplay.CubeDisplayWindowWidth = width();
  Settings.CubeDisplay.CubeDisplayWindowHeight = height();
}

void TCube3DForm::FormClose() {
  if (closed_) return;
  ReleaseCallers();
  delete CubeRayColorScale;
  CubeRayColorScale = nullptr;
  // deleteLater destroys the window only later. Clearing the pointer now makes an Open in between
  // build a new window and not return this closing one.
  if (Cube3DForm == this) Cube3DForm = nullptr;
  // Not a plain delete, as the call may come from one of the window's own event handlers, which
  // still has to return.
  deleteLater();
}

// Maps the items to the view's mark styles: item 0, or no selection, gives 1, and items 1, 2 and 3
// give 7, 8 and 9.
int TCube3DForm::MarkStyle() const {
  const int item = MarkSizeBox->currentIndex();
  return item <= 0 ? 1 : item + 6;
}

void TCube3DForm::ShowScene(const TCubeScene& scene) {
  const int style = MarkStyle();
  // A scene may rename the second and third axis. A name it leaves out keeps its present value,
  // and the first axis is never renamed.
  if (scene.AxisNameY || scene.AxisNameZ)
    Rot3D1->SetAxisNames(Rot3D1->AxisName(0), scene.AxisNameY.value_or(Rot3D1->AxisName(1)),
                         scene.AxisNameZ.value_or(Rot3D1->AxisName(2)));
  Rot3D1->SetScaleFact(scene.ScaleFactX, scene.ScaleFactY, scene.ScaleFactZ);
  Rot3D1->SetOrigin(scene.OriginX, scene.OriginY, scene.OriginZ);
  // Removes the former scene. Without it the new lines and marks would be added to the old ones.
  Rot3D1->Clear();
  for (const TCubeLine& l : scene.Lines) {
    // The colour is a state of the view, so it is set again before each line, and likewise before
    // each mark.
    Rot3D1->SetColorData(l.Color);
    Rot3D1->Line(l.X1, l.Y1, l.Z1, l.X2, l.Y2, l.Z2);
  }
  for (const TCubeMark& m : scene.Marks) {
    Rot3D1->SetColorData(m.Color);
    Rot3D1->MarkAt(m.X, m.Y, m.Z, style);
  }
  Rot3D1->MakeVisible();
  NrOfPointsFound->setText(QString::number(scene.Count));
}

// Takes the point limit from its edit into CubeView. A text that is no number brings up the
// message, returns false and leaves the former limit.
bool TCube3DForm::ReadMaxPoints() {
  try {
    const long double n = TextToExtended(QStringToAnsi(MaxNumberOfPointsEdit->text()));
    // Rounded and limited before the cast, so that a huge entry cannot overflow: 0 or -5 gives 1,
    // and 1e12 gives 2147483647.
    CubeView.CubeMaxPoints =
        static_cast<std::int32_t>(std::clamp<long double>(std::nearbyintl(n), 1, 2147483647));
    return true;
  } catch (const EConvertError& e) {
    platform::ShowError(e.what());
    return false;
  }
}

void TCube3DForm::LoadDataClick() {
  const std::int32_t mode = CubeView.Cube3DDataType;
  const double box = Rot3D1->BoundBoxSize();
  // Modes 5 and 6 read files of their own and need no volume grid, so they leave before the grid
  // is asked for.
  if (mode == 5) {
    PlotXYZCoordinatesOfBoreholeANDKSMigData(
        platform::JoinPath(platform::JoinPath(Settings.ProjectDirectory, "ASCII"), "emrbohr.txt"),
        CubeView.AuxiliaryFileName);
    return;
  }
  if (mode == 6) {
    PlotTomographyRaysInto3DCube(CubeView.ModellingRayFileName, CubeView.ShowColorRays);
    return;
  }
  // Nothing to load in these modes: their scenes come from calls made by others, such as
  // BoreholeViewToggled for mode 4.
  if (mode == 2 || mode == 4) return;
  // The volume block may have been replaced since the last read.
  if (mode == 0) UpdateCubeVolumeState();
  const std::optional<TCubeGrid> grid = CubeGridOf(CubeGridHeaderFromGlobals(), CubeVolume);
  // Without a usable grid the picture stays as it is.
  if (!grid) return;
  if (!ReadMaxPoints()) return;
  // Set only after the last early return, so that each wait cursor meets its restore at the end.
  QApplication::setOverrideCursor(Qt::WaitCursor);
  const TCubeStretch stretch = StretchOf(*grid);
  if (mode == 1 || mode == 3) {
    TCubeScene scene = StretchedScene(stretch, box);
    // Mode 3: the time terms of the refraction analysis, on the grid it set up.
    const auto& set = mode == 1 ? PickSets.ActualPicks : TravelTimeAnalysis.TravelTimePicks;
    const std::int32_t count = mode == 1 ? PickSets.ActualPickCount : TravelTimeAnalysis.TravelTimePickCount;
    // The picks take their code's colour while the 3D window picks with codes.
    const bool codeColors = Windows.Kor3DAnalysis && Windows.Kor3DAnalysis->UsePickCode->isChecked();
    // Picks are placed only when all three increments are positive. Otherwise the stretched scene
    // is shown without them.
    if (grid->Increment3 > 0 && grid->Increment1 > 0 && grid->Increment2 > 0)
      MarkVolumePickIntoCube(scene, set, count, *grid, stretch, CubeVolume, CubeView.CubeMaxPoints, codeColors);
    ShowScene(scene);
  } else if (CubeVolume.Value) {
    // Needs a volume block in memory. Without one the former picture stays.
    TPointCloudOptions o;
    o.Threshold = static_cast<float>(SpinEdit1->value());
    o.Polarity = static_cast<TCubePolarity>(PolarityBox->currentIndex());
    o.PaletteColors = ColorRadioGroup->ItemIndex() == 1;
    o.MaxPoints = CubeView.CubeMaxPoints;
    ShowScene(PointCloud(CubeVolume, *grid, stretch, o, box));
  }
  QApplication::restoreOverrideCursor();
}

void TCube3DForm::ClearDataClick() {
  Rot3D1->Clear();
  Rot3D1->MakeVisible();
  // Sets centre and sizes again. In mode 0 the view stays empty, since FormResize does not plot
  // the volume.
  FormResize();
}

void TCube3DForm::SpeedButton0Click() {
  // The button is checkable, so a click would leave it pressed. It is held down only while the
  // picture is copied.
  SpeedButton0->setChecked(true);
  Rot3D1->CopyToClipboard();
  SpeedButton0->setChecked(false);
}

void TCube3DForm::PrintButtonClick() {
  // The scale is read before anything else: a text that is no number gets
  // the system's message and prints nothing.
  float scale = 1;
  const std::string text = QStringToAnsi(PrintScaleEdit->text());
  try {
    TextToSingle(text, scale);
  } catch (const EConvertError&) {
    platform::ShowError("'" + text + "' is not a valid floating point value");
    return;
  }
  // The 2D window is disabled while the print dialog and the print run,
  // and enabled again however they end (even when this window goes).
  const QPointer<QWidget> analysis = Windows.DataAnalysis.data();
  if (analysis) analysis->setEnabled(false);
  const auto enableAgain = qScopeGuard([analysis] {
    if (analysis) analysis->setEnabled(true);
  });
  // If the print dialog is not accepted nothing is printed, and the guard above still enables the
  // 2D window.
  if (platform::ShowPrintDialog(PdfFileSuggestion("Cube3D"))) {
    std::string error;
    if (!Rot3D1->PrintIt(platform::CurrentPrinter(), 0, 0, scale, error))
      platform::ShowError("error during printing: " + error);
  }
}

void TCube3DForm::NoXYDistortionClick() {
  // Mode 5 can go through LoadDataClick, which knows its files. Mode 4 cannot, as LoadDataClick
  // returns at once there, and so it is plotted directly. In other modes the choice draws nothing.
  if (CubeView.Cube3DDataType == 5) LoadDataClick();
  if (CubeView.Cube3DDataType == 4) PlotXYZCoordinatesOfSourceAndReceiverInto3DCube(Header.DataFileNames[1]);
}

namespace {

// No selection, like item 0, means that distortion is allowed.
TCubeNoDistortion DistortionChoice(const TImportRadioGroup* group) {
  const int item = group->ItemIndex();
  return item == 1 ? TCubeNoDistortion::XY : item == 2 ? TCubeNoDistortion::XYZ : TCubeNoDistortion::No;
}

} // namespace

void TCube3DForm::PlotXYZCoordinatesOfSourceAndReceiverInto3DCube(const std::string& inputDataFile) {
  // If no scene comes back, the view keeps its former picture. The other plot methods below do the
  // same.
  if (const auto scene =
          PlotSourceAndReceiver(inputDataFile, DistortionChoice(NoXYDistortion), Rot3D1->BoundBoxSize()))
    ShowScene(*scene);
}

void TCube3DForm::PlotXYZCoordinatesOfBoreholeANDKSMigData(const std::string& boreholeDataFile,
                                                           const std::string& ksMigDataFile) {
  if (const auto scene = PlotBoreholeAndMigration(boreholeDataFile, ksMigDataFile,
                                                  DistortionChoice(NoXYDistortion), Rot3D1->BoundBoxSize()))
    ShowScene(*scene);
}

void TCube3DForm::PlotTomographyRaysInto3DCube(const std::string& inputDataFile, bool showRayColors) {
  // Without a modelling window there is no velocity range: every ray takes
  // the lowest colour.
  TRayColouring c;
  c.ShowRayColors = showRayColors;
  c.ColorIndexBase = PlotSettings.ColorIndexBase;
  const auto scene =
      PlotTomographyRays(inputDataFile, c, DistortionChoice(NoXYDistortion), Rot3D1->BoundBoxSize());
  // Leaves before the colour scale too, so picture and legend change together.
  if (!scene) return;
  ShowScene(*scene);
  // The limits are read from c after the plot, because it was handed to the plot function along
  // with the ray file.
  ShowRayColorScale(c.ColorMin, c.ColorMax);
}

void TCube3DForm::ShowRayColorScale(double minimum, double maximum) {
  // Widens the scale by a sixteenth of the range at each end: 1000 to 2600 is shown as 900 to
  // 2700.
  const double margin = (maximum - minimum) / 16;
  // The member is declared with a more general type. The cast holds because this method puts a
  // TRayColorScale there.
  auto* scale = static_cast<TRayColorScale*>(CubeRayColorScale);
  if (!scale) {
    scale = new TRayColorScale(Panel2, minimum - margin, maximum + margin);
    scale->setObjectName("CubeRayColorScale");
    CubeRayColorScale = scale;
  }
  // A scale from an earlier plot is used again with new limits, so repeated plots do not stack
  // widgets in Panel2.
  scale->SetRange(minimum - margin, maximum + margin);
  // The scale is in no layout, so it is placed by hand, and the panel's present width is taken at
  // each plot.
  scale->setGeometry(8, Panel4->y() + 10, std::max(1, Panel2->width() - 16), 200);
  scale->show();
}

void TCube3DForm::PlotHodogramAndTracesInto3DCube(const std::string& inputDataFile,
                                                  std::int32_t& actTraceNumber, std::int32_t actComp,
                                                  std::int32_t, std::int32_t, double actTime,
                                                  double hodogramWindow) {
  THodogramRequest q;
  q.DataFile = inputDataFile;
  q.TraceNumber = actTraceNumber;
  q.Component = actComp;
  q.Time = actTime;
  q.Window = hodogramWindow;
  q.AnalysisStart = PlotWindowState.ThreeCompAnalysisStart;
  q.MaxPoints = CubeView.CubeHodogramMaxPoints;
  const auto scene = PlotHodogram(q, Rot3D1->BoundBoxSize());
  // The trace number goes in and out: what the plot leaves in the request is handed back, even
  // when there is no scene to show.
  actTraceNumber = q.TraceNumber;
  if (scene) ShowScene(*scene);
}

void TCube3DForm::PlotAct3DPicksInto3DCube(std::int32_t& pickNumber, const TotalLineGraphRecord& actPick) {
  const TLineMapState& m = LineMap;
  // The picks' plan limits come from the line map and their time window from the current header,
  // so both have to be set before this call.
  TLinePickRange r;
  r.XMin = m.MapXMin;
  r.XMax = m.MapXMax;
  r.YMin = m.MapYMin;
  r.YMax = m.MapYMax;
  r.StartTime = Header.StartTime;
  r.TimeRange = Header.TimeRange;
  if (const auto scene = PlotLinePicks(pickNumber, actPick, r, Settings.PickUseCode, Rot3D1->BoundBoxSize()))
    ShowScene(*scene);
}
