/*
 * Turns the choices of two magnification lists into factors in StartupState, keeps a picture the
 * size of the scroll area, and lines the window up with the 2D window while AutoSize is on.
 * FormShow measures the window's own chrome and finds out which window is served before it calls
 * AutoSizeClick, which needs both values. A resize gives Image1 a new white picture, and closing
 * releases the magnifying-glass buttons through a hook in DataZoom.
 */
#include "windows/graphics/DataZoomForm.h"
#include "windows/analysis3d/Kor3DAnalysisForm.h"

#include "platform/FloatText.h"
#include "platform/widgets/FormHelpers.h"
#include "shell/StartupState.h"
#include "windows/fixedarray/FixedArray3DForm.h"
#include "windows/shell/MainWindow.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QResizeEvent>
#include <QScrollArea>
#include <QShowEvent>

#include <algorithm>

namespace {

constexpr int kPanelHeight = 27;
const char* const kMagnifications[] = {"full", "* 1",  "* 2",  "* 3",  "* 5",
                                       "* 7",  "* 10", "* 15", "* 20", "* 40"};

QComboBox* MagnificationBox(QWidget* parent, const char* name, const char* hint) {
  auto* box = new QComboBox(parent);
  box->setObjectName(name);
  box->setToolTip(hint);
  for (const char* item : kMagnifications)
    box->addItem(item);
  return box;
}

bool Visible(const QWidget* window) { return window && window->isVisible(); }

} // namespace

TImageControl::TImageControl(QWidget* parent) : QWidget(parent) {
  image_.OnRepaint = [this] { update(); };
}

// The handler captures this control, so it is taken out before the members and the QWidget base
// are destroyed.
TImageControl::~TImageControl() { image_.OnRepaint = nullptr; }

void TImageControl::SetImageSize(int width, int height) {
  width = std::max(0, width), height = std::max(0, height);
  image_.SetBounds(width, height);
  TCanvas& c = image_.Canvas();
  c.Brush = {clWhite, TBrushStyle::Solid};
  c.FillRect(TRect{0, 0, width, height});
  resize(width, height);
  update();
}

void TImageControl::FitToPicture() {
  resize(image_.Width(), image_.Height());
  update();
}

void TImageControl::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.drawImage(0, 0, image_.Picture().Picture());
}

// Drops the leading star and parses the rest: "* 5" gives 1 / 5 = 0.2. Text that is no number
// gives 1, and so does a value that is not above zero, which keeps the division defined; written
// as !(n > 0), the test catches NaN too.
float ZoomFactorOfItem(int itemIndex, const std::string& itemText) {
  if (itemIndex <= 0 || itemText.size() < 2) return 1;
  long double n = 0;
  if (!platform::ParseFloat(itemText.substr(1), n, true) || !(n > 0)) return 1;
  return static_cast<float>(1.0L / n);
}

TDataZoomForm::TDataZoomForm(QWidget* parent) : TShellForm("DataZoomForm", "DataZoom", parent) {
  Panel1 = new QWidget(this);
  Panel1->setObjectName("Panel1");
  Panel1->setFixedHeight(kPanelHeight);
  auto* row = new QHBoxLayout(Panel1);
  row->setContentsMargins(4, 0, 4, 0);
  ComboBox1 = MagnificationBox(
      Panel1, "ComboBox1",
      "enter the magnification factor in x- direction - within 3D-datainterpretation also for y-direction");
  ComboBox2 = MagnificationBox(Panel1, "ComboBox2",
                               "enter the magnification factor in y- (time) direction - only valid within "
                               "the 2D-dataanalysis");
  AutoSize = new QCheckBox("AutoSize", Panel1);
  AutoSize->setObjectName("AutoSize");
  AutoSize->setToolTip("if activated the height of the zoom image is automatically adapted to the image "
                       "height of the primary line");
  row->addWidget(new QLabel("x", Panel1));
  row->addWidget(ComboBox1);
  row->addWidget(new QLabel("y", Panel1));
  row->addWidget(ComboBox2);
  row->addWidget(AutoSize);
  row->addStretch();

  Image1 = new TImageControl();
  Image1->setObjectName("Image1");
  ScrollBox1 = platform::PlacePanelOverScrollBox(this, Panel1, Image1, "ScrollBox1");

  // Starts with "* 2" for x and "full" for y. The signal activated comes only from a user's
  // choice, so setting the indexes does not write the factors in StartupState.
  ComboBox1->setCurrentIndex(2);
  ComboBox2->setCurrentIndex(0);
  connect(ComboBox1, &QComboBox::activated, this, [this] { ComboBox1Change(); });
  connect(ComboBox2, &QComboBox::activated, this, [this] { ComboBox2Change(); });
  connect(AutoSize, &QCheckBox::clicked, this, [this] { AutoSizeClick(); });
}

TDataZoomForm::~TDataZoomForm() = default;

void TDataZoomForm::FormShow() {
  // What is neither image nor panel: a window of 400 with an image of 340 and a panel of 27 gives
  // 33.
  DataZoom.ZoomFormChromeHeight = height() - Image1->height() - Panel1->height();
  DataZoom.ZoomFormHost = 0;
  AutoSize->setEnabled(true);
  if (Visible(Windows.Kor3DAnalysis.data())) {
    DataZoom.ZoomFormHost = 1;
    AutoSize->setEnabled(false);
  }
  // Tested last, so host 2 wins when both windows are visible.
  if (Visible(Windows.FixedArray3D_Form.data())) {
    DataZoom.ZoomFormHost = 2;
    AutoSize->setEnabled(false);
  }
  if (AutoSize->isChecked()) AutoSizeClick();
}

void TDataZoomForm::ComboBox1Change() {
  const float f =
      ZoomFactorOfItem(ComboBox1->currentIndex(), platform::QStringToAnsi(ComboBox1->currentText()));
  StartupState.ZoomWindowFactorX = f;
  StartupState.ZoomWindowSize = f;
}

void TDataZoomForm::ComboBox2Change() {
  StartupState.ZoomWindowFactorY =
      ZoomFactorOfItem(ComboBox2->currentIndex(), platform::QStringToAnsi(ComboBox2->currentText()));
}

void TDataZoomForm::AutoSizeClick() {
  TZoomHostGeometry host;
  // The order matters: the hook is tested before it is called, and host is filled only when
  // AutoSize is on and the 2D window is served.
  const bool matches = AutoSize->isChecked() && DataZoom.ZoomFormHost == 0 && DataZoom.DataAnalysisGeometry &&
                       DataZoom.DataAnalysisGeometry(host);
  if (!matches) {
    Panel1->setFixedHeight(kPanelHeight);
    return;
  }
  // The panel takes up the difference between the two windows above their images: ImageTop 60,
  // main chrome 30 and own chrome 33 give 57. A negative result becomes 0.
  const int panel = host.ImageTop + MainWindowState.MainWindowChromeHeight - DataZoom.ZoomFormChromeHeight;
  Panel1->setFixedHeight(std::max(0, panel));
  // Grows or shrinks the window by what the scroll area lacks: height 400, scroll area 340 and
  // host image 300 give 360.
  resize(width(), height() + host.ImageHeight - ScrollBox1->height());
  move(x(), host.WindowTop);
}

void TDataZoomForm::FormResize() {
  // The viewport leaves out frame and scroll bars, so the picture just fills the visible area.
  // What was drawn before is replaced by white.
  const QSize area = ScrollBox1->viewport()->size();
  Image1->SetImageSize(area.width(), area.height());
}

void TDataZoomForm::FormClose() {
  // Calling an empty std::function would throw. Host 0 is released without a test, the other two
  // only when their windows exist.
  if (!DataZoom.ReleaseMagnifyingGlass) return;
  DataZoom.ReleaseMagnifyingGlass(0);
  if (Windows.Kor3DAnalysis) DataZoom.ReleaseMagnifyingGlass(1);
  if (Windows.FixedArray3D_Form) DataZoom.ReleaseMagnifyingGlass(2);
}

void TDataZoomForm::showEvent(QShowEvent* event) {
  TShellForm::showEvent(event);
  FormShow();
}

void TDataZoomForm::resizeEvent(QResizeEvent* event) {
  TShellForm::resizeEvent(event);
  FormResize();
}
