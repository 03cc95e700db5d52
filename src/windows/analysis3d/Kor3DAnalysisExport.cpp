// The 3D window's copies and cut exports: the view to the clipboard or an
// image file at a scale factor (with the second file's box and the colour
// bar), the movie frame of a recording, the cut as a TIFF with its world
// file, as an ASCII grid, as a KML overlay, as a profile in the raw-data
// folder, automatically for every scrolled cut, and the general export
// dialog.
#include "windows/analysis3d/Kor3DAnalysisForm.h"

#include "datafile/FileHeader.h"
#include "datafile/ProjectTree.h"
#include "datafile/RectRoutines.h"
#include "datafile/TraceRecord.h"
#include "exchange/AsciiGridExport.h"
#include "exchange/KmlOverlayExport.h"
#include "graphics/TraceDrawing.h"
#include "model/DisplayWindows.h"
#include "model/HeaderGlobals.h"
#include "model/PlotSettings.h"
#include "model/Settings.h"
#include "platform/Dialogs.h"
#include "platform/FloatText.h"
#include "platform/ImageFiles.h"
#include "platform/QtValues.h"
#include "platform/Rounding.h"
#include "platform/SafeRewrite.h"
#include "platform/widgets/ControlMaking.h"
#include "platform/widgets/ImageSaveDialog.h"
#include "platform/widgets/OwnedModalRun.h"
#include "volume3d/CutBufferFilters.h"
#include "volume3d/CutExportNames.h"
#include "volume3d/CutFileWriter.h"
#include "volume3d/CutPngExport.h"
#include "volume3d/IndCutProfileExport.h"
#include "volume3d/Volume3DState.h"
#include "datafile/FlowList.h"
#include "model/ProcessingStep.h"
#include "model/StepGlobals.h"
#include "processing/TraceHeaderRewrites.h"
#include "model/ProcessingStatus.h"
#include "windows/exchange/DataExportForm.h"
#include "windows/exchange/MovieRecordingForm.h"

#include <QAction>
#include <QApplication>
#include <QBoxLayout>
#include <QButtonGroup>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QGuiApplication>
#include <QImage>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPainter>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QScrollArea>
#include <QSpinBox>
#include <QToolButton>

#include <algorithm>
#include <cmath>
#include <filesystem>

namespace {

// Width of the colour bar in a copied picture. EnlargeViewForCopy reserves this width plus 20 in
// its size test and ComposeViewCopy leaves the same 20 as the gap beside the bar, so the two
// places have to be changed together.
constexpr int kCopyColorBarWidth = 60;
constexpr int kSplitGap = 5;
constexpr const char* kScaleTooBigMessage = "choosen scale factor too big - factor has been automatically decreased";
constexpr const char* kKmlScaleTooBigMessage = "chosen scale factor too big - factor has been automatically decreased";

// Looks a top-level menu up by its object name, not by its caption. Null comes back when no entry
// matches, and BuildExportControls then leaves out the items of that menu.
QMenu* MenuNamed(QMenuBar* bar, const char* name) {
  for (QAction* a : bar->actions())
    if (a->objectName() == name) return a->menu();
  return nullptr;
}

// A null `before` puts the item at the end of the menu, as Qt's insertAction does. The menu is the
// parent of the new action and frees it.
QAction* ItemBefore(QMenu* menu, QAction* before, const char* name, const char* caption, bool checkable = false) {
  auto* a = new QAction(caption, menu);
  a->setObjectName(name);
  a->setCheckable(checkable);
  menu->insertAction(before, a);
  return a;
}

// The colour bar of the active palette in an image of the copy's bar size.
QImage ColorBarPicture(int height) {
  // Held to at least 20 pixels high, so that a very low picture still gets a bar that can be
  // drawn.
  TImage bar(kCopyColorBarWidth, std::max(20, height));
  DrawColorBar(bar.Canvas(), clWhite, 0, 0, bar.Width(), bar.Height(), "AMPLITUDE");
  return bar.Canvas().Picture().convertToFormat(QImage::Format_RGB32);
}

// Gives the path of a file in a project folder and creates the folder on the way. An error in
// creating it is swallowed here; the caller meets it when the file itself cannot be written.
std::string ProjectFile(const std::string& folder, const std::string& name) {
  const std::string dir = ProjectSubdirectory(Settings.ProjectDirectory, folder);
  std::error_code ec;
  std::filesystem::create_directories(dir, ec);
  return dir + "/" + name;
}

// The busy cursor for the duration of an export.
class TBusyCursor {
public:
  // Qt stacks override cursors, so every set needs exactly one restore. The destructor does that
  // on early returns too, and copying is forbidden because a second destructor would take one
  // cursor too many off the stack.
  TBusyCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
  ~TBusyCursor() { QApplication::restoreOverrideCursor(); }
  TBusyCursor(const TBusyCursor&) = delete;
  TBusyCursor& operator=(const TBusyCursor&) = delete;
};

} // namespace

// Has to run after the menus, the panels and the individual-cut group exist: it looks up the File
// and Analyse menus, inserts its items before `printer1`, and adds to the layouts of Panel1,
// ScrollGroupBox and IndCutGroupBox.
void TKor3DAnalysis::BuildExportControls() {
  // The copy button sits after the presentation buttons.
  SpeedButton0 = Named(new QToolButton(Panel1), "SpeedButton0");
  SpeedButton0->setText("copy");
  SpeedButton0->setToolTip("copy file  to clipboard");
  SpeedButton0->setCheckable(true);
  auto* row = static_cast<QBoxLayout*>(Panel1->layout());
  // The last item of the row is the stretch added by BuildPanels. Inserting at count - 1 keeps the
  // button in front of it, and the maximum covers an empty row.
  row->insertWidget(std::max(0, row->count() - 1), SpeedButton0);
  connect(SpeedButton0, &QToolButton::clicked, this, [this] { SpeedButton0Click(SpeedButton0); });

  if (QMenu* file = MenuNamed(MainMenu, "File1")) {
    QAction* before = printer1;
    auto* copy = new QMenu("&CopyToClipboard/File", file);
    copy->menuAction()->setObjectName("CopyToClipboardFile1");
    file->insertMenu(before, copy);
    CopyToClipboard1 = ItemBefore(copy, nullptr, "CopyToClipboard1", "ClipBoard");
    CopyToFile1 = ItemBefore(copy, nullptr, "CopyToFile1", "File");
    Image1ToClipboard1 = ItemBefore(file, before, "Image1ToClipboard1", "Image&1ToClipboard");
    export1 = ItemBefore(file, before, "export1", "e&xport");
    connect(CopyToClipboard1, &QAction::triggered, this, [this] { SpeedButton0Click(CopyToClipboard1); });
    connect(CopyToFile1, &QAction::triggered, this, [this] { SpeedButton0Click(CopyToFile1); });
    connect(Image1ToClipboard1, &QAction::triggered, this, [this] { SpeedButton0Click(Image1ToClipboard1); });
    connect(export1, &QAction::triggered, this, [this] { export1Click(); });
  }
  if (QMenu* analyse = MenuNamed(MainMenu, "Analyse1")) {
    createMPEGfile1 = ItemBefore(analyse, nullptr, "createMPEGfile1", "&create MPEG-file", true);
    connect(createMPEGfile1, &QAction::triggered, this, [this] { createMPEGfile1Click(); });
  }

  // "export single cuts" in the options column, above its stretch.
  auto* column = static_cast<QBoxLayout*>(ScrollGroupBox->layout());
  ExportGroupBox = Named(new QGroupBox("export single cuts", ScrollGroupBox), "ExportGroupBox");
  auto* eg = new QGridLayout(ExportGroupBox);
  eg->addWidget(new QLabel("format", ExportGroupBox), 0, 0, 1, 2);
  ExportItems = new QButtonGroup(ExportGroupBox);
  const char* formats[] = {"ASCII", "Korvexw", "GeoTiff", "KML"};
  // The button id is the format number that AfterScrolledCut, ExportManualClick and
  // ExportToASCIIClick test, so the order of the captions is fixed by them. In the grid, item 3
  // (KML) lands in row 1 + 3 / 2 = 2, column 3 % 2 = 1.
  for (int i = 0; i < 4; ++i) {
    auto* r = new QRadioButton(formats[i], ExportGroupBox);
    r->setObjectName(QString("ExportItems_%1").arg(i));
    ExportItems->addButton(r, i);
    ExportItemButtons[static_cast<std::size_t>(i)] = r;
    eg->addWidget(r, 1 + i / 2, i % 2);
  }
  ExportItemButtons[0]->setChecked(true);
  ExportManual = Tool(ExportGroupBox, nullptr, "ExportManual", "export");
  ExportAuto = Named(new QCheckBox("automatic", ExportGroupBox), "ExportAuto");
  eg->addWidget(ExportManual, 3, 0);
  eg->addWidget(ExportAuto, 3, 1);
  column->insertWidget(std::max(0, column->count() - 1), ExportGroupBox);
  connect(ExportManual, &QToolButton::clicked, this, [this] { ExportManualClick(); });
  connect(ExportAuto, &QCheckBox::clicked, this, [this] { ExportAutoClick(); });
  // The KML options belong to the KML format alone.
  connect(ExportItems, &QButtonGroup::idClicked, this, [this](int id) {
    // Choosing KML does not open its options; that is left to ExportManualClick, which first
    // checks that slices are shown.
    if (id != 3) KMLGroupBox->hide();
  });

  KMLGroupBox = Named(new QGroupBox("KML", ScrollGroupBox), "KMLGroupBox");
  auto* kg = new QGridLayout(KMLGroupBox);
  kg->addWidget(new QLabel("creation type", KMLGroupBox), 0, 0);
  KMLCreateBox = Named(new QComboBox(KMLGroupBox), "KMLCreateBox");
  KMLCreateBox->addItems({"image overlay", "create single icons"});
  kg->addWidget(KMLCreateBox, 0, 1);
  KMLCreateIcons = Named(new QGroupBox("create single icons", KMLGroupBox), "KMLCreateIcons");
  auto* ig = new QGridLayout(KMLCreateIcons);
  ig->addWidget(new QLabel("latitude", KMLCreateIcons), 0, 0);
  KMLLatitudeCoordinate = Named(new QComboBox(KMLCreateIcons), "KMLLatitudeCoordinate");
  KMLLatitudeCoordinate->addItems({"x-coord", "y-coord"});
  ig->addWidget(KMLLatitudeCoordinate, 0, 1);
  ig->addWidget(new QLabel("icon size", KMLCreateIcons), 1, 0);
  KLMIconSize = Named(new QSpinBox(KMLCreateIcons), "KLMIconSize");
  KLMIconSize->setRange(1, 1000);
  KLMIconSize->setValue(20);
  ig->addWidget(KLMIconSize, 1, 1);
  KMLIgnoreZeroValues = Named(new QCheckBox("ignore zero values", KMLCreateIcons), "KMLIgnoreZeroValues");
  ig->addWidget(KMLIgnoreZeroValues, 2, 0, 1, 2);
  KMLCreateIcons->hide();
  kg->addWidget(KMLCreateIcons, 1, 0, 1, 2);
  KMLUseTraceHeaderCoordinates =
      Named(new QCheckBox("use traceheader coord.", KMLGroupBox), "KMLUseTraceHeaderCoordinates");
  kg->addWidget(KMLUseTraceHeaderCoordinates, 2, 0, 1, 2);
  KMLUtmToDegreeConversion = Named(new QCheckBox("UtmToDegree", KMLGroupBox), "KMLUtmToDegreeConversion");
  kg->addWidget(KMLUtmToDegreeConversion, 3, 0);
  KMLUtmToDegreeZoneCombo = Named(new QComboBox(KMLGroupBox), "KMLUtmToDegreeZoneCombo");
  for (int zone = 1; zone <= 60; ++zone)
    for (const char* half : {"n", "s"}) KMLUtmToDegreeZoneCombo->addItem(QString("utm%1%2").arg(zone, 2, 10, QChar('0')).arg(half));
  // The text has to equal one of the 120 entries just added. The zone number is padded to two
  // digits, so zone 1 reads "utm01n" and this default is found as it is written.
  KMLUtmToDegreeZoneCombo->setCurrentText("utm32n");
  kg->addWidget(KMLUtmToDegreeZoneCombo, 3, 1);
  ExportToKMLStart = Tool(KMLGroupBox, nullptr, "ExportToKMLStart", "start");
  ExportToKMLClose = Tool(KMLGroupBox, nullptr, "ExportToKMLClose", "close");
  kg->addWidget(ExportToKMLStart, 4, 0);
  kg->addWidget(ExportToKMLClose, 4, 1);
  KMLGroupBox->hide();
  column->insertWidget(std::max(0, column->count() - 1), KMLGroupBox);
  // `activated` fires when the user picks an item and not when the program sets the index.
  connect(KMLCreateBox, &QComboBox::activated, this, [this] { KMLCreateBoxClick(); });
  connect(ExportToKMLStart, &QToolButton::clicked, this, [this] { ExportToKMLStartClick(ExportToKMLStart); });
  connect(ExportToKMLClose, &QToolButton::clicked, this, [this] { KMLGroupBox->hide(); });

  // "Korvex 2D-file" of the individual-cut group.
  ExportToKorvexIndCut = Tool(IndCutGroupBox, nullptr, "ExportToKorvexIndCut", "Korvex 2D-file");
  if (auto* grid = qobject_cast<QGridLayout*>(IndCutGroupBox->layout()))
    grid->addWidget(ExportToKorvexIndCut, grid->rowCount(), 0, 1, 2);
  connect(ExportToKorvexIndCut, &QToolButton::clicked, this, [this] { ExportToKorvexIndCutClick(); });
}

// ---------------------------------------------------------------- copies

bool TKor3DAnalysis::EnlargeViewForCopy(QObject* sender, float& factor, bool askFactor, const char* tooBigMessage) {
  factor = std::max(1.0f, CopyScaleFactor);
  if (askFactor) {
    const auto answer = platform::Dialogs::InputQuery("clipboard scale factor", "enter clipboard scale factor",
                                                      platform::FloatToText(factor));
    if (!answer) return false;
    long double x = 0;
    // A text that is no number leaves the suggested factor in place, and a number below 1 is
    // raised to 1 after that.
    if (platform::ParseFloat(*answer, x, true)) factor = static_cast<float>(x);
    factor = std::max(1.0f, factor);
  }
  // The cube's scales are whole numbers in spin boxes, so its factor is cut to a whole one: 2.7
  // becomes 2.
  if (View3D.ThreeDCubeMode && factor > 1) factor = std::trunc(factor);
  CopyScaleFactor = factor;
  (void)sender;
  if (factor == 1) return true;
  QScrollArea* box = ScrollBoxes[1];
  const std::int32_t allowance = ShowColorBars->isChecked() ? kCopyColorBarWidth + 20 : 0;
  // A huge factor saturates the sizes; the colour bars' allowance is added
  // with saturation as well.
  std::int32_t h = platform::Round32Plus(box->height() * static_cast<long double>(factor), allowance);
  std::int32_t w = platform::Round32(box->width() * double(factor));
  // The size is tested with the colour bar's allowance in it, which comes off again before the box
  // is resized. A box 500 high at factor 2 with the bars on is tested as 1000 + 80 = 1080 and then
  // laid out 1000 high, unless the limit steps in.
  if (LimitBitmapSize(h, w)) platform::ShowInformation(tooBigMessage);
  h = std::max(10, h - allowance);
  box->resize(w, h);
  if (View3D.ThreeDCubeMode) {
    // The flag goes back to what it was, not simply to false, so that a call made during another
    // update of the cube controls does not end that update early.
    const bool updating = Volume3DState.CubeControlsUpdating;
    Volume3DState.CubeControlsUpdating = true;
    for (QSpinBox* s : {Cube3DScaleXEdit, Cube3DScaleYEdit, Cube3DScaleZEdit})
      s->setValue(platform::Round32(factor * s->value()));
    Volume3DState.CubeControlsUpdating = updating;
    // The cube is drawn at the image's size.
    Images[1].SetBounds(std::max(1, w - 4), std::max(1, h - 4));
  }
  // The replot ends in AfterScrolledCut, which may ask for a movie frame. During a copy
  // SpeedButton0 is down and turns that request away; during an export ExportRunning does.
  PlotButtonClick(SpeedButton0);
  return true;
}

QImage TKor3DAnalysis::ComposeViewCopy() {
  const QImage first = Images[1].Canvas().Picture().convertToFormat(QImage::Format_RGB32);
  const auto& dw = DisplayWindows;
  // Three things are needed for a joined picture: a second file, a picture already drawn in box 2,
  // and one of the two split modes. If one is missing, box 1 goes out alone.
  const bool second = Volume3DState.Second3DFile && !Images[2].Canvas().Picture().isNull() &&
                      (dw.VerticalSplit || dw.HorizontalSplit);
  QImage picture;
  if (second) {
    const QImage other = Images[2].Canvas().Picture().convertToFormat(QImage::Format_RGB32);
    const bool vertical = dw.VerticalSplit;
    // The canvas is the sum along the split plus the gap. Two pictures of 600 x 400 give 600 x 805
    // when stacked and 1205 x 400 side by side; the size across the split is that of the first
    // picture.
    picture = vertical ? QImage(first.width(), first.height() + other.height() + kSplitGap, QImage::Format_RGB32)
                       : QImage(first.width() + other.width() + kSplitGap, first.height(), QImage::Format_RGB32);
    picture.fill(Qt::white);
    QPainter p(&picture);
    p.drawImage(0, 0, first);
    p.drawImage(vertical ? 0 : first.width() + kSplitGap, vertical ? first.height() + kSplitGap : 0, other);
  } else {
    // Without a split the primary box alone: it is what the window shows first.
    picture = first;
  }
  if (ShowColorBars->isChecked()) {
    const QImage bar = ColorBarPicture(std::min(300, picture.height()));
    // Room for the gap of 20 and the bar: a picture 800 wide becomes 880, with the bar drawn from
    // x = 820. It is centred in the height, so a bar of 300 in a picture 500 high starts at y =
    // 100.
    QImage wide(picture.width() + bar.width() + 20, picture.height(), QImage::Format_RGB32);
    wide.fill(Qt::white);
    QPainter p(&wide);
    p.drawImage(0, 0, picture);
    p.drawImage(wide.width() - bar.width(), (wide.height() - bar.height()) / 2, bar);
    p.end();
    picture = wide;
  }
  return picture;
}

// One handler for the button, the three menu items and the movie recorder. The sender decides
// where the picture goes: CopyToFile1 to a file, createMPEGfile1 to the recording, the others to
// the clipboard. Unknown senders are ignored.
void TKor3DAnalysis::SpeedButton0Click(QObject* sender) {
  const bool movie = sender != nullptr && sender == createMPEGfile1;
  if (sender == nullptr || (sender != SpeedButton0 && sender != CopyToClipboard1 && sender != CopyToFile1 &&
                            sender != Image1ToClipboard1 && !movie))
    return;
  // A movie frame asked for by the redraw of a copy in progress is that copy.
  if (movie && SpeedButton0->isChecked()) return;
  // The pressed button doubles as the mark of a copy in progress, which the movie test above reads
  // when the enlarged redraw calls back here. Every way out from here on therefore has to release
  // it.
  SpeedButton0->setChecked(true);
  const bool cube = View3D.ThreeDCubeMode;
  // Read before EnlargeViewForCopy multiplies the three scales; the cube gets them back at the
  // end.
  const std::array<int, 3> savedScales{Cube3DScaleXEdit->value(), Cube3DScaleYEdit->value(), Cube3DScaleZEdit->value()};
  const auto release = [this] { SpeedButton0->setChecked(false); };
  // This item copies the image of box 1 as it stands, without scale question, second box or colour
  // bar. In the xyz view it falls through to the copy of the whole area below.
  if (sender == Image1ToClipboard1 && !XYZActive()) {
    QGuiApplication::clipboard()->setImage(Images[1].Canvas().Picture());
    release();
    return;
  }
  QImage picture;
  float factor = 1;
  const QPalette kept = palette();
  // The xyz view has three boxes at free positions, so the widget area is grabbed from the screen
  // layout instead of composing the images. The window is white for the grab and gets its own
  // palette back straight after.
  if (XYZActive()) {
    QPalette white = kept;
    white.setColor(QPalette::Window, Qt::white);
    setPalette(white);
    QWidget* area = findChild<QWidget*>("ViewArea");
    const int top = std::min(ScrollBoxes[1]->y(), std::min(ScrollBoxes[2]->y(), ScrollBoxes[3]->y()));
    const int left = ScrollGroupBox->isVisible() ? ScrollGroupBox->width() : 0;
    // The rectangle starts right of the options panel and at the highest box. With an area of 1000
    // x 700, a panel of 200 and the highest box at 20, it is 800 x 680 from (200, 20).
    if (area) picture = area->grab(QRect(left, top, area->width() - left, area->height() - top)).toImage();
    setPalette(kept);
  } else {
    // A movie frame takes the remembered factor without asking, as a question per frame would stop
    // the recording. On Cancel nothing is copied.
    if (!EnlargeViewForCopy(sender, factor, !movie, kScaleTooBigMessage)) {
      release();
      return;
    }
    picture = ComposeViewCopy();
  }
  picture = picture.convertToFormat(QImage::Format_RGB32);
  if (sender == CopyToFile1) {
    // Cancelling this dialog skips the writing alone: the cube scales and the layout are still put
    // back below.
    if (platform::RunImageSaveDialog(this, Settings.ProjectDirectory, SaveImageFileName, SaveImageFilterIndex) ==
        platform::mrOk) {
      const auto format = platform::ImageFileFormatFor(SaveImageFileName, SaveImageFilterIndex);
      if (!platform::SaveImageFile(picture, SaveImageFileName, format))
        platform::ShowError("error during writing image file " + SaveImageFileName);
    }
  } else if (movie) {
    if (CreateMPEGFile) CreateMPEGFile->AddSlide(FitToMovieFrame(picture));
  } else {
    QGuiApplication::clipboard()->setImage(picture);
  }
  if (cube) {
    const bool updating = Volume3DState.CubeControlsUpdating;
    Volume3DState.CubeControlsUpdating = true;
    Cube3DScaleXEdit->setValue(savedScales[0]);
    Cube3DScaleYEdit->setValue(savedScales[1]);
    Cube3DScaleZEdit->setValue(savedScales[2]);
    Volume3DState.CubeControlsUpdating = updating;
  }
  // Lays the boxes out at window size again and replots, which also sets the zoom back to the full
  // view. At factor 1 nothing was enlarged and the step is skipped.
  if (!movie && factor != 1) Reset1Click();
  release();
}

QImage TKor3DAnalysis::FitToMovieFrame(const QImage& picture) {
  // The first picture of a recording opens the movie with its size.
  if (!CreateMPEGFile || !CreateMPEGFile->Playing() || MovieFrameSize.isEmpty()) {
    MovieFrameSize = picture.size();
    return picture;
  }
  // A movie keeps one size: after a zoom the view is cut to it (or padded
  // white), from the top left as the scroll box shows it, and the recording
  // goes on.
  if (picture.size() == MovieFrameSize) return picture;
  // With a movie of 800 x 600, a picture of 1000 x 500 loses its right 200 columns and gets 100
  // white rows below.
  QImage fitted(MovieFrameSize, QImage::Format_RGB32);
  fitted.fill(Qt::white);
  QPainter p(&fitted);
  p.drawImage(0, 0, picture);
  return fitted;
}

// The recorder calls back with createMPEGfile1 as sender, which is how SpeedButton0Click knows a
// movie frame. The returned pointer is kept because FormClose stops the recording through it and
// deletes the window.
void TKor3DAnalysis::createMPEGfile1Click() {
  CreateMPEGFile =
      ToggleMovieRecording(CreateMPEGFile, this, createMPEGfile1, [this] { SpeedButton0Click(createMPEGfile1); });
}

// Called at the end of a finished replot, in scroll mode for 2D lines and outside the windows mode
// for cuts. It adds the movie frame first and then runs the automatic export, which needs the
// scroll mode and a volume in memory.
void TKor3DAnalysis::AfterScrolledCut() {
  // The exports redraw through Reset1Click, and that replot ends here again. Without this test an
  // automatic export would start itself over and over.
  if (ExportRunning) return;
  if (createMPEGfile1 && createMPEGfile1->isChecked() && CreateMPEGFile && CreateMPEGFile->Recording() &&
      CreateMPEGFile->Playing())
    SpeedButton0Click(createMPEGfile1);
  if (!ExportAuto->isChecked() || !Scroll() || !Volume3DState.Volume3DInRam[0]) return;
  switch (ExportItems->checkedId()) {
  case 3:
    // ExportAuto as sender tells the KML export to take the remembered scale factor without
    // asking.
    ExportToKMLStartClick(ExportAuto);
    break;
  // Automatic mode writes a PNG under the id that means GeoTiff in manual mode; ExportAutoClick
  // changes the caption of the button to match.
  case 2: {
    TCutPngExport e;
    TImage bar(kCopyColorBarWidth, std::min(300, std::max(20, Images[1].Height())));
    e.Image = &Images[1];
    e.ShowColorBars = ShowColorBars->isChecked();
    // The request holds plain pointers to the image and to this local bar, so both have to live
    // until ExportActualCutToPng returns.
    e.ColorBarImage = &bar;
    e.Volume3DFileName = Volume3DState.Volume3DFileName[1];
    e.ActualCutName = View3D.CutPositionText;
    e.ProjectDirectory = Settings.ProjectDirectory;
    ExportActualCutToPng(e);
    break;
  }
  case 1:
    ExportToKorvexClick();
    break;
  default:
    ExportToASCIIClick(ExportAuto);
    break;
  }
}

// ---------------------------------------------------------------- the TIFF

void TKor3DAnalysis::ExportToGeotiffClick() {
  auto& ps = PlotSettings;
  const bool flip = ps.FlipYAxis, axis = ps.ShowAxis;
  // The picture is the cut alone, north up.
  ps.FlipYAxis = true, ps.ShowAxis = false;
  // Stays set through the four redraws of this method, so that none of them adds a movie frame or
  // starts an automatic export.
  ExportRunning = true;
  Reset1Click();
  // Reset1Click lays out first and draws afterwards. The second call therefore lays out with the
  // view state that the first drawing left behind.
  Reset1Click();
  const QImage picture = Images[1].Canvas().Picture().convertToFormat(QImage::Format_RGB32);
  const auto& v = View3D;
  const std::string name = CutExportName(Volume3DState.Volume3DFileName[1], v.CutPositionText, false);
  const std::string tif = ProjectFile("ASCII", name + ".tif"), tfw = ProjectFile("ASCII", name + ".tfw");
  TCutWorldFile w;
  w.CutWidthPoints = v.CutWidthPoints, w.CutHeightPoints = v.CutHeightPoints;
  w.HorizontalIncrement = v.CutHorizontalIncrement, w.VerticalIncrement = v.CutVerticalIncrement;
  w.XOrigin = v.BoxXOrigin[1], w.YOrigin = v.BoxYOrigin[1];
  // The world file ties the cut's points and increments to the pixels of this very bitmap, so its
  // size is taken from the picture grabbed after the redraws.
  w.BitmapWidth = picture.width(), w.BitmapHeight = picture.height();
  // Both files are finished under scratch names first, so that neither
  // stands without the other.
  const std::string tifScratch = platform::UniqueScratchName(tif), tfwScratch = platform::UniqueScratchName(tfw);
  bool ok = platform::SaveImageFile(picture, tifScratch, platform::TImageFileFormat::Tiff);
  // Names the final file, not the scratch one, because it goes into the message to the user.
  std::string failed = ok ? "" : tif;
  if (ok && !platform::WriteFileSafely(tfwScratch, CutWorldFileText(w))) ok = false, failed = tfw;
  // The world file is put in place before the TIFF. If the TIFF then cannot follow, the world file
  // is removed again, so one undo is enough to keep the pair together.
  if (ok && !platform::CommitScratchFile(tfwScratch, tfw)) ok = false, failed = tfw;
  if (ok && !platform::CommitScratchFile(tifScratch, tif)) {
    ok = false, failed = tif;
    std::error_code ec;
    std::filesystem::remove(tfw, ec);
  }
  if (!ok) {
    std::error_code ec;
    // On failure one scratch file may already have been renamed or may not exist yet. The error
    // code takes up that case, and no exception leaves the handler.
    std::filesystem::remove(tifScratch, ec);
    std::filesystem::remove(tfwScratch, ec);
    platform::ShowError("error during writing image file " + failed);
  }
  ps.FlipYAxis = flip, ps.ShowAxis = axis;
  // The window gets its own axes and orientation back while ExportRunning is still set; the flag
  // goes down after the last redraw.
  Reset1Click();
  Reset1Click();
  ExportRunning = false;
}

// ---------------------------------------------------------------- the panel

void TKor3DAnalysis::ExportManualClick() {
  switch (ExportItems->checkedId()) {
  case 0:
    ExportToASCIIClick(ExportManual);
    break;
  case 1:
    ExportToKorvexClick();
    break;
  case 2:
    ExportToGeotiffClick();
    break;
  case 3:
    // KML needs its options first, so the button opens their panel and the export itself begins
    // with that panel's start button.
    if (View3D.ThreeDSlicesMode)
      KMLGroupBox->show();
    else
      platform::ShowError("KML-export only possible for Slices");
    break;
  default:
    break;
  }
}

// The ids stay the same and one caption changes, because format 2 writes a PNG for scrolled cuts
// and a GeoTiff on demand. The manual button is locked while the automatic export is on.
void TKor3DAnalysis::ExportAutoClick() {
  const bool on = ExportAuto->isChecked();
  ExportItemButtons[2]->setText(on ? "PNG" : "GeoTiff");
  ExportItemButtons[3]->setText("KML");
  ExportManual->setEnabled(!on);
}

void TKor3DAnalysis::KMLCreateBoxClick() { KMLCreateIcons->setVisible(KMLCreateBox->currentIndex() == 1); }

namespace {

// The shown cut as a profile, at its own points.
TCutFileSource CutSourceOfView(TCutBufferGlobals& cut, const TView3DState& v, T3DCutKind kind, const QPlainTextEdit* memo) {
  TCutFileSource s;
  // Points into the cut buffer and copies nothing: the buffer must not be rebuilt before the
  // profile has been written.
  s.CutValues = &cut.At(1, 1);
  // The distance between the first values of rows 1 and 2 is the stride, so the writer need not
  // know how long a buffer row is. It can be longer than the shown cut's ColumnCount.
  s.RowStride = static_cast<std::int32_t>(&cut.At(2, 1) - &cut.At(1, 1));
  s.ColumnCount = v.CutWidthPoints, s.RowCount = v.CutHeightPoints;
  s.InterpolationX = std::max(1, v.CutInterpolationX), s.InterpolationY = std::max(1, v.CutInterpolationY);
  s.HorizontalStart = v.BoxXOrigin[1], s.HorizontalIncrement = v.CutHorizontalIncrement;
  s.VerticalStart = v.BoxYOrigin[1], s.VerticalIncrement = v.CutVerticalIncrement;
  s.ConstantCoordinate = v.WindowCutCoordinate[1];
  s.View = kind == T3DCutKind::XCuts ? TCutView::XCut : kind == T3DCutKind::YCuts ? TCutView::YCut : TCutView::Slice;
  s.MemoFirstLine = platform::QStringToAnsi(memo->toPlainText().section('\n', 0, 0));
  return s;
}

} // namespace

// Writes the shown cut as a dummy profile in the project directory, reads that profile's header
// and converts it. The checked format decides between grid and KML, not the sender.
void TKor3DAnalysis::ExportToASCIIClick(QObject* sender) {
  TBusyCursor busy;
  const bool kml = ExportItems->checkedId() == 3;
  // Before the KML export calls this method it leaves the name of its PNG here. It has to be
  // fetched now, as WriteShownCutToDummyFile replaces it with the dummy's name.
  const std::string image = TraceIo.OutputDataFileName;
  // The export reads the cut's header into the header globals; the 3D
  // file's header comes back whole afterwards.
  const THeaderGlobals savedHeader = Header;
  const std::string savedOutput = TraceIo.OutputDataFileName;
  (void)sender;
  auto& v = View3D;
  // Set before the source is built, which passes these values on, so the profile has the cut's own
  // points and no added ones.
  v.CutInterpolationX = v.CutInterpolationY = 1;
  const std::string dummy = Settings.ProjectDirectory + "/DUMMYDAT.DAT";
  if (WriteShownCutToDummyFile()) {
    const std::string name = CutExportName(Volume3DState.Volume3DFileName[1], v.CutPositionText, false);
    const std::string output = ProjectFile("ASCII", name + (kml ? ".KML" : ".GRD"));
    Header.ParameterFileName = Header.FourthParameterFileName = Settings.ProjectDirectory + "/DUMMYDAT.PAR";
    ReadFileHeaderRecord(1, 1, 3);
    if (kml) {
      TKmlOverlayOptions o;
      o.SingleIcons = KMLCreateBox->currentIndex() == 1;
      o.LatitudeIsX = KMLLatitudeCoordinate->currentIndex() == 0;
      o.UseTraceHeaderCoordinates = KMLUseTraceHeaderCoordinates->isChecked();
      o.UtmToDegree = KMLUtmToDegreeConversion->isChecked();
      o.Zone = platform::QStringToAnsi(KMLUtmToDegreeZoneCombo->currentText());
      o.IconSize = KLMIconSize->value();
      o.IgnoreZeroValues = KMLIgnoreZeroValues->isChecked();
      ExportKmlOverlay(dummy, image, output, o);
    } else {
      // Rows along the distance, as the grid sorting's second item.
      ExportSurferGrid(dummy, output, true);
    }
  }
  // Done whether or not the dummy profile could be written, as the output names have changed by
  // then in both cases.
  Header = savedHeader;
  TraceIo.OutputDataFileName = savedOutput;
}

// Leaves the dummy names in TraceIo and Header. Saving and restoring both is the caller's task, as
// ExportToASCIIClick does.
bool TKor3DAnalysis::WriteShownCutToDummyFile() {
  TraceIo.OutputDataFileName = Settings.ProjectDirectory + "/DUMMYDAT.DAT";
  Header.OutputParameterFileName = Settings.ProjectDirectory + "/DUMMYDAT.PAR";
  return WriteActualCutToDataFile(CutSourceOfView(CutBuffer, View3D, Current3DCutKind(), ScrollMemo));
}

// Writes the shown cut straight to a profile in ROHDATA. The writer takes its file names from
// TraceIo and Header, which is why both are saved first and restored at the end.
void TKor3DAnalysis::ExportToKorvexClick() {
  TBusyCursor busy;
  const THeaderGlobals savedHeader = Header;
  const std::string savedOutput = TraceIo.OutputDataFileName;
  auto& v = View3D;
  v.CutInterpolationX = v.CutInterpolationY = 1;
  const std::string name = CutExportName(Volume3DState.Volume3DFileName[1], v.CutPositionText, true);
  TraceIo.OutputDataFileName = ProjectFile("ROHDATA", name + ".DAT");
  Header.OutputParameterFileName = ProjectFile("ROHDATA", name + ".PAR");
  WriteActualCutToDataFile(CutSourceOfView(CutBuffer, v, Current3DCutKind(), ScrollMemo));
  Header = savedHeader;
  TraceIo.OutputDataFileName = savedOutput;
}

// The image overlay makes the picture first and the KML afterwards; single icons need no picture
// and go straight to the second part. When called for a scrolled cut it asks no scale question.
void TKor3DAnalysis::ExportToKMLStartClick(QObject* sender) {
  const bool automatic = sender == ExportAuto;
  if (KMLCreateBox->currentIndex() == 0) {
    auto& ps = PlotSettings;
    const bool flip = ps.FlipYAxis, axis = ps.ShowAxis;
    ps.FlipYAxis = true, ps.ShowAxis = false;
    // An answer replaces the factor; Cancel keeps it and the export goes on.
    float factor = 1;
    ExportRunning = true;
    if (!EnlargeViewForCopy(sender, factor, !automatic, kKmlScaleTooBigMessage)) {
      // Cancel left without enlarging. The second call does not ask and applies the remembered
      // factor.
      EnlargeViewForCopy(sender, factor, false, kKmlScaleTooBigMessage);
    }
    const QSignalBlocker quiet(ExportAuto);
    // Unchecked around each redraw and then set according to the caller, with its signals blocked,
    // so the automatic export is off while the picture is made.
    ExportAuto->setChecked(false);
    Reset1Click();
    ExportAuto->setChecked(automatic);
    const QImage picture = Images[1].Canvas().Picture().convertToFormat(QImage::Format_RGB32);
    const std::string name = CutExportName(Volume3DState.Volume3DFileName[1], View3D.CutPositionText, false);
    const std::string png = ProjectFile("ASCII", name + ".png");
    // Hands the picture's name to ExportToASCIIClick, which reads it from here before it writes
    // its own output name.
    TraceIo.OutputDataFileName = png;
    if (!platform::SaveImageFile(picture, png, platform::TImageFileFormat::Png))
      platform::ShowError("error during writing image file " + png);
    ps.FlipYAxis = flip, ps.ShowAxis = axis;
    ExportAuto->setChecked(false);
    Reset1Click();
    ExportAuto->setChecked(automatic);
    ExportRunning = false;
  }
  // ExportToASCIIClick goes by the checked format. Both ways into this method, the KML panel and
  // the automatic export of format 3, have KML checked.
  ExportToASCIIClick(ExportItems->button(3));
  KMLGroupBox->hide();
}

void TKor3DAnalysis::export1Click() {
  // The dialog works on the same header globals as this window, so whatever it reads into them is
  // undone when it closes.
  const THeaderGlobals savedHeader = Header;
  platform::RunOwnedModal("DataExportForm", new TDataExportForm(this));
  Header = savedHeader;
}

// Cuts the volume along the user's free plane and writes a profile to ROHDATA. The name is made of
// dip and azimuth, and a profile that came out reversed is flipped in its file afterwards.
void TKor3DAnalysis::ExportToKorvexIndCutClick() {
  TBusyCursor busy;
  auto& v = View3D;
  const auto& s = Volume3DState;
  v.CutInterpolationX = v.CutInterpolationY = 1;
  // "dip: 90 °" and "azimuth: 45 °": the values without their unit.
  const auto value = [](const QLabel* label, std::size_t from) {
    // The position is counted from 1, and the last two bytes, blank and degree sign, are dropped.
    // A text too short for that gives an empty value instead of an exception.
    std::string t = platform::QStringToAnsi(label->text());
    t = t.size() >= from ? t.substr(from - 1) : std::string();
    return t.size() >= 2 ? t.substr(0, t.size() - 2) : std::string();
  };
  v.CutPositionText = value(IndCutDip, 5) + "_" + value(IndCutAzimuth, 8);
  const std::string name = CutExportName(s.Volume3DFileName[1], v.CutPositionText, true);
  TIndCutProfileExport e;
  // The export reads the live volume through this pointer, without a copy.
  e.Volume = &s.Volume3D;
  // The nine spin boxes lie in one row of x, y, z per point: the second point (p = 1) takes boxes
  // 3, 4 and 5.
  for (std::size_t p = 0; p < 3; ++p)
    e.Points[p] = TIndCutPoint{IndCutPoints[p * 3]->value(), IndCutPoints[p * 3 + 1]->value(), IndCutPoints[p * 3 + 2]->value()};
  e.Plane = IndividualCutPlane;
  e.OriginX = s.CubeOriginX, e.OriginY = s.CubeOriginY;
  e.IncrementX = s.Volume3DAxisIncrementX, e.IncrementY = s.Volume3DAxisIncrementY;
  e.StartTime = v.BoxYOrigin[1];
  e.MemoFirstLine = platform::QStringToAnsi(ScrollMemo->toPlainText().section('\n', 0, 0));
  e.DataFile = ProjectFile("ROHDATA", name + ".DAT");
  e.ParameterFile = ProjectFile("ROHDATA", name + ".PAR");
  const THeaderGlobals savedHeader = Header;
  const std::string savedOutput = TraceIo.OutputDataFileName;
  const TIndCutProfileResult r = WriteIndividualCutDataFile(e);
  if (r.Written && r.Reversed) {
    // The profile is turned to run along its axis, in place; the step goes
    // into its processing flow.
    Header.DataFileNames[1] = e.DataFile;
    Header.ParameterFileName = Header.FourthParameterFileName = e.ParameterFile;
    // Comes before the step is appended, so that the step extends the flow of the profile just
    // written and not that of the 3D file.
    ReadFileHeaderRecord(1, 0, 3);
    TProcessingStepRecord& step = StepGlobals.AppliedProcessingStep;
    ClearProcessingFlowEntry(step);
    SetStepRecordName(step, "XFlipProfile");
    AppendProcessingFlowStep(step, Header.ProcessingFlow);
    // Output and input names are the same two files, which makes the rewrite one in place.
    TraceIo.OutputDataFileName = e.DataFile;
    Header.OutputParameterFileName = e.ParameterFile;
    ProcessingStatus.Memo1.Clear();
    bool failed = false;
    std::int32_t o1 = 0, o2 = 0, o3 = 0, o4 = 0;
    float v1 = 0, v2 = 0, v3 = 0, v4 = 0;
    RewriteWithTraceHeaders(failed, "XFlipProfile", o1, o2, o3, o4, v1, v2, v3, v4, false, ProcessingStatus.Memo1);
  }
  Header = savedHeader;
  TraceIo.OutputDataFileName = savedOutput;
}
