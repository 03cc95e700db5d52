/*
 * Renders a profile into the window's picture through one method, FormResize. The spin buttons
 * step the scale and write it into the edit, the edit's change stores it through
 * SetShownPlotScale, and both typing and window resizing end in FormResize. The last sizes and the
 * ImageResizeEnabled flag in ShowImage decide whether a call renders or returns at once, which
 * keeps the window's own resizing during a rotation from starting further renders. The free
 * functions after the form work on the bitmaps, canvases and files handed to them and need no
 * window.
 */
#include "windows/graphics/ShowImageForm.h"

#include "base/NumberText.h"
#include "datafile/FileHeader.h"
#include "datafile/SlotHeader.h"
#include "graphics/OffscreenBitmaps.h"
#include "graphics/PlotChecks.h"
#include "model/PlotSettings.h"
#include "model/Settings.h"
#include "platform/Dialogs.h"
#include "platform/FloatText.h"
#include "platform/FontValue.h"
#include "platform/TextFile.h"
#include "platform/widgets/FormHelpers.h"
#include "processing/VelocityFile2D.h"
#include "windows/graphics/DIBPaintBoxWidget.h"
#include "windows/graphics/DataZoomForm.h"

#include <QApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QScreen>
#include <QScrollArea>
#include <QToolButton>
#include <QTransform>
#include <QVBoxLayout>

#include <algorithm>
#include <charconv>

namespace {

// Panel1 is fixed to this height, and FormResize takes the panel's height off the window height to
// get the room for the picture.
constexpr int kPanelHeight = 30;
const char* const kScaleHint = "enter multiplication factor for the color-amplitude assignment ";

bool WiggleMode() { return Header.PlotMode == "Wigglemode"; }

bool RunsAlongY() {
  return !Header.ProfileDirection.empty() &&
         (Header.ProfileDirection[0] == 'Y' || Header.ProfileDirection[0] == 'y');
}

// The number at the start of a world-file line ("." as separator whatever
// the program's setting; blanks around it allowed); 0 when there is none.
double WorldFileNumber(const std::string& line) {
  // from_chars accepts neither leading blanks nor a plus sign, so both are skipped first. It stops
  // at the first character outside the number: " +0.5 " gives 0.5, and "0,5" gives 0.
  std::size_t a = 0;
  while (a < line.size() && (line[a] == ' ' || line[a] == '\t'))
    ++a;
  if (a < line.size() && line[a] == '+') ++a;
  double value = 0;
  const char* first = line.data() + a;
  const auto result = std::from_chars(first, line.data() + line.size(), value);
  return result.ec == std::errc() ? value : 0;
}

} // namespace

std::string ShownPlotScaleText() {
  const bool normalised = PlotSettings.TraceNormalize;
  if (WiggleMode())
    return normalised ? std::to_string(Header.WiggleScaleNorm) : platform::FloatToText(Header.WiggleScale);
  return platform::FloatToText(normalised ? PlotSettings.PlotScaleNorm : Header.PlotScale);
}

void SetShownPlotScale(const std::string& text) {
  const bool normalised = PlotSettings.TraceNormalize;
  if (WiggleMode() && normalised) {
    // Text without a number is held back from the integer conversion, so an emptied field keeps
    // the last scale.
    if (!IsNoNumberText(text)) TextToInteger(text, Header.WiggleScaleNorm);
  } else if (WiggleMode()) {
    TextToSingle(text, Header.WiggleScale);
  } else {
    TextToSingle(text, normalised ? PlotSettings.PlotScaleNorm : Header.PlotScale);
  }
}

TShowImageForm::TShowImageForm(QWidget* parent) : TShellForm("ShowImageForm", "image", parent) {
  // The hook holds a pointer to this form, so the destructor clears it; otherwise a later call
  // would reach a destroyed window.
  VelocityFile2DHooks.ShowInImageWindow = [this](std::int32_t mode, const std::string& file) {
    ShowVelocityFile(mode, file);
  };
  DIBPaintBox1 = new TDIBPaintBox(this);
  DIBPaintBox1->setObjectName("DIBPaintBox1");
  DIBPaintBox1->hide();
  Panel1 = new QWidget(this);
  Panel1->setObjectName("Panel1");
  Panel1->setFixedHeight(kPanelHeight);
  auto* row = new QHBoxLayout(Panel1);
  row->setContentsMargins(4, 0, 4, 0);
  auto* caption = new QLabel("plotscale:", Panel1);
  caption->setToolTip(kScaleHint);
  PlotscaleEdit = new QLineEdit(Panel1);
  PlotscaleEdit->setObjectName("PlotscaleEdit");
  PlotscaleEdit->setToolTip("enter multiplication factor for the color-amplitude assignment or enter "
                            "multiplication factor for the wiggle size");
  PlotscaleEdit->setMaximumWidth(90);
  SpinButton1 = new QWidget(Panel1);
  SpinButton1->setObjectName("SpinButton1");
  auto* spin = new QVBoxLayout(SpinButton1);
  spin->setContentsMargins(0, 0, 0, 0);
  spin->setSpacing(0);
  SpinButton1Up = new QToolButton(SpinButton1);
  SpinButton1Up->setArrowType(Qt::UpArrow);
  SpinButton1Down = new QToolButton(SpinButton1);
  SpinButton1Down->setArrowType(Qt::DownArrow);
  spin->addWidget(SpinButton1Up);
  spin->addWidget(SpinButton1Down);
  Label1 = new QLabel(Panel1);
  Label1->setObjectName("Label1");
  row->addWidget(caption);
  row->addWidget(PlotscaleEdit);
  row->addWidget(SpinButton1);
  row->addWidget(Label1, 1);

  Image1 = new TImageControl();
  Image1->setObjectName("Image1");
  ScrollBox1 = platform::PlacePanelOverScrollBox(this, Panel1, Image1, "ScrollBox1");

  connect(PlotscaleEdit, &QLineEdit::textChanged, this, [this] { PlotscaleEditChange(); });
  connect(SpinButton1Up, &QToolButton::clicked, this, [this] { SpinButton1UpClick(); });
  connect(SpinButton1Down, &QToolButton::clicked, this, [this] { SpinButton1DownClick(); });
}

TShowImageForm::~TShowImageForm() { VelocityFile2DHooks.ShowInImageWindow = nullptr; }

void TShowImageForm::ShowVelocityFile(std::int32_t showMode, const std::string& fileName) {
  // Rendering works through the shared Header, so these five display settings are copied here and
  // put back by restore() once the modal run has ended or the direct render is done. The file name
  // in the window's slot is not put back.
  const std::string plotMode = Header.PlotMode;
  const bool wiggle = Header.ShowWiggleInPointMode;
  const float plotScale = Header.PlotScale, zeroLevel = Header.AmplitudeZeroLevel;
  const auto format = Header.DataFormatCode;
  Header.DataFileNames[kShowImageWindow] = fileName;
  setWindowTitle("2D-velocity file");
  ShowImage.ShowImageKind = 4;
  // Mode 0 with the window already open takes the branch without exec(), as mode 1 does; mode 2
  // hides an open window first, so that exec() shows it anew.
  const bool modal = showMode == 2 || (showMode == 0 && !isVisible());
  if (showMode == 2) hide();
  const auto restore = [&] {
    Header.PlotMode = plotMode;
    Header.ShowWiggleInPointMode = wiggle;
    Header.PlotScale = plotScale;
    Header.AmplitudeZeroLevel = zeroLevel;
    Header.DataFormatCode = format;
  };
  if (modal) {
    platform::Dialogs::RunModal("ShowImageForm", [this] {
      // FormResize returns at once while the window is invisible, and exec() blocks until the
      // window closes, so the render is queued and runs in the event loop of exec().
      QMetaObject::invokeMethod(
          this, [this] { FormResize(PlotscaleEdit); }, Qt::QueuedConnection);
      return exec();
    });
  } else {
    show();
    raise();
    // With PlotscaleEdit as sender the new file is rendered even when the window size is
    // unchanged.
    FormResize(PlotscaleEdit);
  }
  restore();
}

void TShowImageForm::FormShow() {
  // Writing a different text into the edit renders through its change.
  const QString text = platform::AnsiToQString(ShownPlotScaleText());
  // The new text runs through PlotscaleEditChange, which reads it back into the scale and renders;
  // an equal text starts no render here.
  if (PlotscaleEdit->text() != text) PlotscaleEdit->setText(text);
}

// After activation the current size counts as rendered, so a resize event that ends at the same
// size brings no new render.
void TShowImageForm::FormActivate() {
  ShowImage.ImageWindowLastHeight = height();
  ShowImage.ImageWindowLastWidth = width();
}

void TShowImageForm::PlotscaleEditChange() {
  try {
    SetShownPlotScale(platform::EditText(PlotscaleEdit));
  } catch (const EConvertError&) {
    // A half-typed number: the scale stays until the text is one.
    return;
  }
  FormResize(PlotscaleEdit);
}

// The stepped scale reaches the screen through the edit: FormShow finds its text out of date, and
// the change of text renders.
void TShowImageForm::SpinButton1UpClick() {
  StepPlotScale(0.2f);
  FormShow();
}

void TShowImageForm::SpinButton1DownClick() {
  StepPlotScale(-0.2f);
  FormShow();
}

void TShowImageForm::FormResize(QObject* Sender) {
  auto& s = ShowImage;
  std::string& file = Header.DataFileNames[kShowImageWindow];
  if (!s.ImageResizeEnabled || file.empty() || !isVisible()) return;
  if (height() == s.ImageWindowLastHeight && width() == s.ImageWindowLastWidth && Sender != PlotscaleEdit)
    return;
  // The fk section is drawn without a depth axis. The setting is global, so its old value goes
  // back both when the check fails and at the end.
  const bool depthAxis = PlotSettings.ShowDepthAxis;
  if (windowTitle() == kFkSectionCaption) PlotSettings.ShowDepthAxis = false;
  s.ImageWindowLastHeight = height();
  s.ImageWindowLastWidth = width();
  bool failed = true;
  CheckPlotParameters(failed, file, kShowImageWindow);
  if (failed) {
    PlotSettings.ShowDepthAxis = depthAxis;
    return;
  }
  const bool rotate = s.ShowImageKind == 8 && RunsAlongY();
  if (rotate) {
    s.ImageResizeEnabled = false;
    s.RotatedWidth = width();
    s.RotatedHeight = height();
    // The profile is rendered upright and turned afterwards, so the window takes the swapped shape
    // first. With a window of 800 x 600 and a panel of 30 the shift is 800 + 30 - 600 = 230, the
    // window becomes 570 x 830 and the container 570 x 800. Turned, the picture fits the 800 x 570
    // under the panel of the restored window.
    s.RotatedSizeShift = width() + Panel1->height() - height();
    resize(width() - s.RotatedSizeShift, height() + s.RotatedSizeShift);
    s.ImageResizeEnabled = true;
  }
  const TImageContainer container{width(), height() - Panel1->height()};
  RenderProfileBitmap(s.ShowImageKind, Image1->Image(), nullptr, container, false, false, false, file,
                      kShowImageWindow, false);
  Image1->FitToPicture();
  if (rotate) RotateImage(this, s.RotatedWidth, s.RotatedSizeShift, s.RotatedHeight);
  // The label takes its counts from Header before the header of slot 1 is asked for below.
  Label1->setText(platform::MessageTextToQString(file + " / traces: " + std::to_string(Header.TraceCount) +
                                          " / samples: " + std::to_string(Header.SamplesPerTrace)));
  PlotSettings.ShowDepthAxis = depthAxis;
  LoadFileHeaderOfSlot(1);
}

// Turns the picture counter-clockwise, so that 570 x 800 becomes 800 x 570. ImageEnView1 holds the
// turned copy while Image1 gets its new bounds.
void TShowImageForm::RotateImage(QObject* Sender, int RotatedWidthValue, int Shift, int RotatedHeightValue) {
  auto& s = ShowImage;
  if (!RunsAlongY()) return;
  const QImage turned = Image1->Image().Picture().Picture().transformed(QTransform().rotate(-90));
  ImageEnView1.SetSize(turned.width(), turned.height());
  ImageEnView1.Canvas().Picture() = turned.convertToFormat(QImage::Format_RGB32);
  // With the flag on, this resize would reach FormResize through resizeEvent and render over the
  // turned picture.
  s.ImageResizeEnabled = false;
  resize(RotatedWidthValue, RotatedHeightValue);
  TImage& image = Image1->Image();
  image.SetBounds(ImageEnView1.Width(), ImageEnView1.Height());
  image.Canvas().CopyMode = SRCCOPY;
  const TRect whole{0, 0, ImageEnView1.Width(), ImageEnView1.Height()};
  image.Canvas().CopyRect(whole, ImageEnView1.Canvas(), whole);
  Image1->FitToPicture();
  s.RotatedWidth = RotatedWidthValue;
  s.RotatedHeight = RotatedHeightValue;
  s.RotatedSizeShift = Shift;
  ImageEnView1.SetSize(2, 2);
  s.ImageResizeEnabled = true;
  // FormResize passes the form itself as sender, and this test keeps the two methods from calling
  // each other without end. The flag has to be on again by now, or FormResize would return without
  // rendering.
  if (Sender != this) FormResize(PlotscaleEdit);
}

void TShowImageForm::showEvent(QShowEvent* event) {
  TShellForm::showEvent(event);
  FormShow();
}

void TShowImageForm::resizeEvent(QResizeEvent* event) {
  TShellForm::resizeEvent(event);
  FormResize(this);
}

void TShowImageForm::changeEvent(QEvent* event) {
  TShellForm::changeEvent(event);
  if (platform::BecameActive(event, this)) FormActivate();
}

// The target is not resized, unlike in the flips below, so the caller gives it its size
// beforehand.
void InvertBitmap(const TBitmap& Source, TBitmap& Target, bool) {
  Target.Canvas().BitBlt(0, 0, Source.Width(), Source.Height(), Source.Canvas(), 0, 0, NOTSRCCOPY);
}

// Row y comes from source row h - 1 - y: with 3 rows, row 0 comes from row 2. Source and target
// have to be two bitmaps, because within one the later rows would be read after they were
// overwritten.
void FlipBitmapVertically(const TBitmap& Source, TBitmap& Target) {
  const int w = Source.Width(), h = Source.Height();
  Target.SetSize(w, h);
  TCanvas& c = Target.Canvas();
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      c.SetPixel(x, y, Source.Canvas().Pixel(x, h - 1 - y));
}

// With a width of 4, column 0 comes from column 3; here too the target has to be a bitmap of its
// own.
void FlipBitmapHorizontally(const TBitmap& Source, TBitmap& Target) {
  const int w = Source.Width(), h = Source.Height();
  Target.SetSize(w, h);
  TCanvas& c = Target.Canvas();
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      c.SetPixel(x, y, Source.Canvas().Pixel(w - 1 - x, y));
}

void StretchBitmapToDevice(TCanvas& Device, std::uint16_t X, std::uint16_t Y, std::uint16_t Width,
                           std::uint16_t Height, const TBitmap& Bitmap, TCopyMode RasterOperation) {
  // The copy mode belongs to the device and outlasts the call, so the caller's mode is put back at
  // the end.
  const TCopyMode saved = Device.CopyMode;
  Device.CopyMode = RasterOperation;
  Device.CopyRect(TRect{X, Y, X + Width, Y + Height}, Bitmap.Canvas(),
                  TRect{0, 0, Bitmap.Width(), Bitmap.Height()});
  Device.CopyMode = saved;
}

// Integer division: a text height of 20 gives an arm of 3, and a height below 6 gives 0.
int CrossMarkerArm(int textHeight) { return textHeight / 6; }

void DrawCrossMarker(TCanvas& Canvas, int X, int Y) {
  const platform::TFontValue& font = Settings.SymbolFont;
  const int width = font.Style == platform::fsBold ? 2 : 1;
  // The font has to be on the canvas before TextHeight measures the "x", since the arm follows
  // from that height.
  Canvas.Font = font;
  Canvas.FontAngle = 0;
  const int a = CrossMarkerArm(Canvas.TextHeight("x"));
  Canvas.Pen = {font.Color, width, TPenStyle::Solid, TPenMode::Copy};
  // A thin line is drawn one pixel further: with X = 10 and an arm of 3 it goes from 7 to 14, a
  // bold one from 7 to 13.
  const int e = width == 1 ? 1 : 0;
  Canvas.MoveTo(X - a, Y - a);
  Canvas.LineTo(X + a + e, Y + a + e);
  Canvas.MoveTo(X - a, Y + a);
  Canvas.LineTo(X + a + e, Y - a - e);
  Canvas.Pen = {clBlack, 1, TPenStyle::Solid, TPenMode::Copy};
}

void CaptureDesktopBitmap(TBitmap& Bitmap) {
  QScreen* screen = QGuiApplication::primaryScreen();
  if (!screen) return;
  // Window id 0 stands for the whole screen in Qt.
  const QImage shot = screen->grabWindow(0).toImage();
  if (shot.isNull()) return;
  Bitmap.SetSize(shot.width(), shot.height());
  Bitmap.Canvas().Picture() = shot.convertToFormat(QImage::Format_RGB32);
}

void ReadWorldFile(const std::string& FileName, double& OriginX, double& OriginY, double& EndX, double& EndY,
                   int ColumnCount, int RowCount, bool& Failed) {
  Failed = false;
  std::vector<std::string> lines;
  if (!platform::ReadTextLines(FileName, lines)) {
    Failed = true;
    return;
  }
  // Lines the file does not have stay 0. The two rotation terms, v[1] and v[2], have no part in
  // the result.
  double v[6] = {};
  for (std::size_t i = 0; i < 6 && i < lines.size(); ++i)
    v[i] = WorldFileNumber(lines[i]);
  const double a = v[0], e = v[3], c = v[4], f = v[5];
  OriginX = c;
  OriginY = f;
  // With 100 columns of 0.5 from 1000, EndX is 1050. The y size is usually negative: 200 rows of
  // -0.5 from 500 end at 400, below the origin.
  EndX = ColumnCount * a + c;
  EndY = RowCount * e + f;
}
