/*
 * Shows profile lines, shot and receiver geometry, picks and the outline of a 3D volume on a tile
 * map, either live or as a frozen picture of the map that can be painted on. FormShow takes the
 * mode, resets the scene and fills it; later option changes mostly go through ReplotAllLines,
 * which rebuilds polylines and markers. The global WebMap carries mode, zone, bounds and object
 * counts between the methods. In bitmap mode Image1->Picture is what is seen, and Image1Work is
 * the copy used to wipe the moving position mark. The map bounds have to be taken before anything
 * is painted, because the pixel conversions depend on them.
 */
#include "windows/geometry/GPSMapForm.h"

#include "datafile/FileNameRoutines.h"
#include "geometry/CmpGeometry.h"
#include "graphics/PaletteColourEditing.h"
#include "velocity/CmpSorting.h"
#include "volume3d/Volume3DState.h"
#include "windows/shell/HelpContext.h"
#include "model/DisplayWindows.h"
#include "model/HeaderGlobals.h"
#include "model/LayerCodeTable.h"
#include "model/PlotSettings.h"
#include "model/PlotWindowState.h"
#include "model/Settings.h"
#include "platform/Dialogs.h"
#include "platform/QtValues.h"
#include "platform/widgets/FormHelpers.h"
#include "platform/widgets/TileMapWidget.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QColorDialog>
#include <QComboBox>
#include <QDesktopServices>
#include <QFileDialog>
#include <QFileInfo>
#include <QGroupBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QSlider>
#include <QSpinBox>
#include <QStackedWidget>
#include <QToolButton>
#include <QUrl>
#include <QVBoxLayout>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <vector>

namespace {

constexpr int kDefaultPolygons = 4;
// ViewCMPGeometry addresses these two slots directly, index 0 for the shots and index 1 for the
// receivers, so the number must not drop below two.
constexpr int kDefaultPolylines = 2;
constexpr int kDesignZoom = 15;
// The order of the filters matters: SaveScreenClick takes format and suffix from the 1-based
// position, 2 for JPG, 3 for BMP and anything else for PNG.
constexpr const char* kPictureFilter =
    "Portable Network Graphics (*.png)|*.png|JPEG Image File (*.jpg)|*.jpg|Bitmaps (*.bmp)|*.bmp";
constexpr const char* kOtherLinesFilter = "data (*.??T)|*.??T";
constexpr const char* kAskBackgroundForZeroValues = "do you wish to activate the plotoption background for 0 values?";
constexpr const char* kLatitudeForSlicesMessage =
    "for viewing the slices the latitude should be set to y-coordinate - otherwise the slices can only be viewed "
    "using the option exact view";
// The items of the mode box.
enum TCopyMode { kCopyTransparent = 0, kCopyAnd, kCopyCopy, kCopyXor, kCopyOr };

// A TColor holds red in its lowest byte and blue in its third, the reverse of a QRgb: 0x0000FF
// becomes QColor(255, 0, 0), pure red. The two must not be mixed without these converters.
QColor ToQColor(TColor c) { return QColor(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF); }
TColor FromQColor(const QColor& c) { return static_cast<TColor>(c.red() | c.green() << 8 | c.blue() << 16); }

void ShowColour(QToolButton* b, TColor c) {
  QPalette p = b->palette();
  p.setColor(QPalette::ButtonText, ToQColor(c));
  b->setPalette(p);
}

// Hands the widget back with its own type, so that creating, naming and assigning to a member fit
// in one statement.
template <typename T> T* Named(T* w, const char* name) {
  w->setObjectName(name);
  return w;
}

QCheckBox* Check(QWidget* parent, QBoxLayout* row, const char* name, const char* caption) {
  auto* box = Named(new QCheckBox(caption, parent), name);
  row->addWidget(box);
  return box;
}

QToolButton* Tool(QWidget* parent, QBoxLayout* row, const char* name, const char* caption, bool toggle) {
  auto* b = Named(new QToolButton(parent), name);
  b->setText(caption);
  b->setCheckable(toggle);
  row->addWidget(b);
  return b;
}

// The range has to be set before the value: a QSpinBox starts with 0 to 99 and clamps, so the 500
// of "max picks:" would otherwise end up as 99.
QSpinBox* Spin(QWidget* parent, QBoxLayout* row, const char* name, const char* caption, int low, int high,
               int value) {
  row->addWidget(new QLabel(caption, parent));
  auto* s = Named(new QSpinBox(parent), name);
  s->setRange(low, high);
  s->setValue(value);
  row->addWidget(s);
  return s;
}

// A null caption leaves out the label in front of the field.
QLineEdit* ReadOut(QWidget* parent, QBoxLayout* row, const char* name, const char* caption) {
  if (caption) row->addWidget(new QLabel(caption, parent));
  auto* e = Named(new QLineEdit(parent), name);
  e->setReadOnly(true);
  row->addWidget(e);
  return e;
}

std::string Fixed(double value, int width, int decimals) {
  char text[64];
  std::snprintf(text, sizeof text, "%*.*f", width, decimals, value);
  return text;
}

// The centre is left at its default here; ActualizeActPosition or ResetPosition moves the mark to
// its place later.
platform::TMapCircle DefaultPolygon(int n) {
  platform::TMapCircle c;
  c.RadiusMeters = 1;
  c.FillColor = Qt::blue, c.FillOpacity = 50;
  c.BorderColor = Qt::blue, c.BorderOpacity = 255, c.BorderWidth = 4;
  c.ZIndex = n + 1;
  return c;
}

platform::TMapPolyline DefaultPolyline(int n) {
  platform::TMapPolyline l;
  l.Color = Qt::blue, l.Opacity = 100, l.Width = 4, l.ZIndex = n + 1;
  return l;
}

} // namespace

// The picture is painted at the origin without stretching, because the mouse coordinates of this
// widget go straight into the pixel conversion of ShowPixelPosition.
void TGpsMapPicture::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.drawImage(0, 0, Picture);
}

void TGpsMapPicture::mouseMoveEvent(QMouseEvent* event) {
  if (OnMouseMove) OnMouseMove(event->position().toPoint().x(), event->position().toPoint().y());
}

void TGpsMapPicture::mousePressEvent(QMouseEvent*) {
  if (OnClick) OnClick();
}

// The widgets must exist before they are connected. Connecting after building also keeps the start
// values set in BuildControls from setting off the handlers, which would replot a scene that is
// not filled yet.
TGPSMapForm::TGPSMapForm(QWidget* parent) : TShellForm("GPSMapForm", "show line(s) position", parent) {
  BuildControls();
  ConnectControls();
  resize(1000, 700);
}

// Builds the side column and the stack with the live map and its picture. Panels that belong to a
// single mode are created here but hidden; FormShow decides on each opening what is seen.
void TGPSMapForm::BuildControls() {
  auto* outer = new QHBoxLayout(this);
  auto* side = new QVBoxLayout;
  outer->addLayout(side);

  auto* lineRow = new QHBoxLayout;
  LineColor = Tool(this, lineRow, "LineColor", "color", false);
  ShowColour(LineColor, LineColorValue);
  LineWidth = Spin(this, lineRow, "LineWidth", "width:", 0, 100, 2);
  side->addLayout(lineRow);
  auto* positionRow = new QHBoxLayout;
  ShowLinePosition = Check(this, positionRow, "ShowLinePosition", "show line position");
  ShowSecondLine = Check(this, positionRow, "ShowSecondLine", "show 2.line");
  side->addLayout(positionRow);
  auto* bitmapRow = new QHBoxLayout;
  UseBitmapImage = Check(this, bitmapRow, "UseBitmapImage", "use bitmap");
  // Becomes available once "show line position", "no polygons" or the picks button is switched on.
  UseBitmapImage->setEnabled(false);
  AddToClipboard = Check(this, bitmapRow, "AddToClipboard", "add to clipboard");
  AddToClipboard->hide();
  NoPolygons = Check(this, bitmapRow, "NoPolygons", "no polygons");
  side->addLayout(bitmapRow);
  // The 3D window's time slices on the map (mode 8).
  Panel3D = Named(new QWidget(this), "Panel3D");
  auto* panel3D = new QVBoxLayout(Panel3D);
  panel3D->setContentsMargins(0, 0, 0, 0);
  auto* sliceRow = new QHBoxLayout;
  ShowSlices = Check(Panel3D, sliceRow, "ShowSlices", "show slices");
  CopyModeBox = Named(new QComboBox(Panel3D), "CopyModeBox");
  CopyModeBox->addItems({"transparent", "and", "copy", "xor", "or"});
  sliceRow->addWidget(CopyModeBox);
  ViewSlice3D = Tool(Panel3D, sliceRow, "ViewSlice3D", "view", false);
  panel3D->addLayout(sliceRow);
  auto* exactRow = new QHBoxLayout;
  ViewOn3D = Check(Panel3D, exactRow, "ViewOn3D", "view in 3D-menu");
  ViewOn3D->setEnabled(false);
  ExactView = Check(Panel3D, exactRow, "ExactView", "exact view");
  ExactViewSliceSize = Spin(Panel3D, exactRow, "ExactViewSliceSize", "size:", 1, 100, 1);
  panel3D->addLayout(exactRow);
  side->addWidget(Panel3D);
  Panel3D->hide();
  FixedArrayPanel = Named(new QWidget(this), "FixedArrayPanel");
  auto* fixedRow = new QHBoxLayout(FixedArrayPanel);
  fixedRow->setContentsMargins(0, 0, 0, 0);
  ViewSliceFixedArray3D = Tool(FixedArrayPanel, fixedRow, "ViewSliceFixedArray3D", "view", false);
  FixedArrayTotalTime = Check(FixedArrayPanel, fixedRow, "FixedArrayTotalTime", "total time");
  FixedArraySliceSize = Spin(FixedArrayPanel, fixedRow, "FixedArraySliceSize", "size:", 1, 100, 1);
  ShowSlicesFixedArray3D = Check(FixedArrayPanel, fixedRow, "ShowSlicesFixedArray3D", "show slices");
  side->addWidget(FixedArrayPanel);
  FixedArrayPanel->hide();
  // Shared by the view button and the two check boxes below, so that all of them ask the viewer
  // for a slice in the same way.
  const auto viewFixedArraySlice = [this] {
    if (OnViewFixedArraySlice) OnViewFixedArraySlice();
  };
  connect(ViewSliceFixedArray3D, &QToolButton::clicked, this, viewFixedArraySlice);
  // A changed window or size shows at once where the slices follow the viewer.
  for (QCheckBox* box : {FixedArrayTotalTime, ShowSlicesFixedArray3D})
    connect(box, &QCheckBox::clicked, this, [this, viewFixedArraySlice] {
      // The click arrives after the box has changed, so switching "show slices" off asks for
      // nothing, and "total time" acts at once only while the slices are being followed.
      if (ShowSlicesFixedArray3D->isChecked()) viewFixedArraySlice();
    });
  auto* otherRow = new QHBoxLayout;
  ShowOtherLines = Tool(this, otherRow, "ShowOtherLines", "show other lines", true);
  LineColorAdditional = Tool(this, otherRow, "LineColorAdditional", "color", false);
  ShowColour(LineColorAdditional, LineColorAdditionalValue);
  side->addLayout(otherRow);
  auto* optionRow = new QVBoxLayout;
  ShowShotPositions = Check(this, optionRow, "ShowShotPositions", "show shot positions");
  UseLayershowColors = Check(this, optionRow, "UseLayershowColors", "use layershow colors");
  ShowFilenames = Check(this, optionRow, "ShowFilenames", "show filenames");
  side->addLayout(optionRow);
  InputListBox = Named(new QListWidget(this), "InputListBox");
  side->addWidget(InputListBox);

  auto* latitudeRow = new QHBoxLayout;
  latitudeRow->addWidget(new QLabel("latitude", this));
  LatitudeBox = Named(new QComboBox(this), "LatitudeBox");
  LatitudeBox->addItems({"x-coord", "y-coord"});
  latitudeRow->addWidget(LatitudeBox);
  side->addLayout(latitudeRow);
  auto* utmRow = new QHBoxLayout;
  UtmToDegree = Check(this, utmRow, "UtmToDegree", "UtmToDegree");
  UtmZoneBox = Named(new QComboBox(this), "UtmZoneBox");
  // Gives 120 entries, "utm01n", "utm01s" up to "utm60s". FormShow looks the header's zone up by
  // this exact text.
  for (int zone = 1; zone <= 60; ++zone)
    for (const char* half : {"n", "s"}) {
      char text[8];
      std::snprintf(text, sizeof text, "utm%02d%s", zone, half);
      UtmZoneBox->addItem(text);
    }
  // The box is not editable, so a zone text missing from the list leaves the first entry selected.
  UtmZoneBox->setCurrentText(QString::fromStdString(WebMap.UtmZone));
  utmRow->addWidget(UtmZoneBox);
  side->addLayout(utmRow);

  PicksGroup = Named(new QGroupBox("picks", this), "PicksGroup");
  auto* picks = new QHBoxLayout(PicksGroup);
  MaxPicks = Spin(PicksGroup, picks, "MaxPicks", "max picks:", 100, 1000, 500);
  PickWidth = Spin(PicksGroup, picks, "PickWidth", "width:", 0, 100, 2);
  ShowPicks = Tool(PicksGroup, picks, "ShowPicks", "show", true);
  side->addWidget(PicksGroup);

  auto* zoomRow = new QHBoxLayout;
  TrbZoom = Named(new QSlider(Qt::Horizontal, this), "TrbZoom");
  TrbZoom->setRange(platform::kMapMinZoom, platform::kMapMaxZoom);
  TrbZoom->setValue(11);
  zoomRow->addWidget(TrbZoom);
  ZoomLabel = Named(new QLabel("zoom: 11", this), "ZoomLabel");
  zoomRow->addWidget(ZoomLabel);
  side->addLayout(zoomRow);
  auto* positionOut = new QHBoxLayout;
  ELatitude = ReadOut(this, positionOut, "ELatitude", "lat.:");
  ELongitude = ReadOut(this, positionOut, "ELongitude", "long.:");
  side->addLayout(positionOut);
  auto* boundsOut = new QVBoxLayout;
  auto* latRow = new QHBoxLayout;
  MinMaxLatitude = ReadOut(this, latRow, "MinMaxLatitude", "top./bott lat.:");
  boundsOut->addLayout(latRow);
  auto* lonRow = new QHBoxLayout;
  MinMaxLongitude = ReadOut(this, lonRow, "MinMaxLongitude", "left/right long.:");
  boundsOut->addLayout(lonRow);
  side->addLayout(boundsOut);
  auto* buttons = new QHBoxLayout;
  ResetButton = Named(new QPushButton("reset", this), "ResetButton");
  SaveButton = Named(new QPushButton("copy screen to file", this), "SaveButton");
  buttons->addWidget(ResetButton);
  buttons->addWidget(SaveButton);
  side->addLayout(buttons);
  side->addStretch();

  MapStack = Named(new QStackedWidget(this), "MapStack");
  WebGMaps1 = Named(new platform::TTileMapWidget(MapStack), "WebGMaps1");
  // The slider still stands at 11 here; FormShow brings it and its label to the zoom of the scene.
  WebGMaps1->Scene.SetZoom(kDesignZoom);
  Image1 = Named(new TGpsMapPicture(MapStack), "Image1");
  // The page added first is the current one, so the form starts with the live map.
  MapStack->addWidget(WebGMaps1);
  MapStack->addWidget(Image1);
  outer->addWidget(MapStack, 1);
}

// Check boxes and tool buttons are connected through clicked, which setChecked does not emit. Code
// that switches them itself therefore has to call the handler as well, and can untick a box
// without starting one. The spin boxes and the slider use valueChanged, which also fires when the
// program sets the value.
void TGPSMapForm::ConnectControls() {
  connect(LineColor, &QToolButton::clicked, this, [this] { ChooseColor(LineColor, LineColorValue); });
  connect(LineColorAdditional, &QToolButton::clicked, this,
          [this] { ChooseColor(LineColorAdditional, LineColorAdditionalValue); });
  connect(LineWidth, &QSpinBox::valueChanged, this, [this] { ReplotAllLines(); });
  // Following the position goes together with bitmap mode: ticking this box freezes the map,
  // unticking returns to the live one. The user can still untick "use bitmap" afterwards and
  // follow the mark as a circle on the live map.
  connect(ShowLinePosition, &QCheckBox::clicked, this, [this](bool on) {
    UseBitmapImage->setEnabled(on);
    UseBitmapImage->setChecked(on);
    UseBitmapImageClick();
  });
  // The second line's mark stays on the map only while it is followed.
  connect(ShowSecondLine, &QCheckBox::clicked, this, [this](bool on) {
    // Index 1 is the mark of line number 2, see ActualizeActPosition. The slot exists once
    // ResetMapObjects has run.
    WebGMaps1->Scene.Circles[1].Visible = on;
    WebGMaps1->update();
  });
  connect(UseBitmapImage, &QCheckBox::clicked, this, [this] { UseBitmapImageClick(); });
  connect(NoPolygons, &QCheckBox::clicked, this, [this] { NoPolygonsClick(); });
  connect(ShowOtherLines, &QToolButton::clicked, this, [this] { ShowOtherLinesClick(); });
  for (QCheckBox* box : {ShowShotPositions, ShowFilenames})
    connect(box, &QCheckBox::clicked, this, [this] { ReplotAllLines(); });
  // The bitmap is left first because lines are painted over the existing picture: a replot there
  // would cover the old colours without removing them.
  connect(UseLayershowColors, &QCheckBox::clicked, this, [this] {
    LeaveBitmapMode();
    ReplotAllLines();
  });
  connect(LatitudeBox, &QComboBox::activated, this, [this](int index) {
    Settings.LatLongStoreCode = index == 1 ? 1 : 0;
    ReplotAllLines();
  });
  connect(UtmToDegree, &QCheckBox::clicked, this, [this](bool on) {
    // The zone and this switch change where the coordinates land, so a frozen picture with lines
    // at the former places is given up before the replot.
    WebMap.UtmToDegree = on;
    LeaveBitmapMode();
    ReplotAllLines();
  });
  connect(UtmZoneBox, &QComboBox::textActivated, this, [this](const QString& zone) {
    WebMap.UtmZone = zone.toStdString();
    ReplotAllLines();
  });
  connect(ShowPicks, &QToolButton::clicked, this, [this] { ShowPicksClick(); });
  connect(PickWidth, &QSpinBox::valueChanged, this, [this] {
    // On the live map a new width takes effect at the next display of the picks.
    if (ShowPicks->isChecked() && BitmapMode()) ViewPicks();
  });
  connect(TrbZoom, &QSlider::valueChanged, this, [this](int zoom) {
    // The label is set before the guard, so it follows a zoom made on the map as well as one made
    // with the slider.
    ZoomLabel->setText(QString("zoom: %1").arg(zoom));
    if (switching_) return;
    // A frozen picture shows the old zoom and its bounds would no longer fit the map.
    LeaveBitmapMode();
    WebGMaps1->SetZoom(zoom);
  });
  // The flag breaks the circle: without it the slider, moved to follow the map, would send the
  // zoom back to the map and drop bitmap mode.
  WebGMaps1->OnZoomChanged = [this](int zoom) {
    switching_ = true;
    TrbZoom->setValue(zoom);
    switching_ = false;
  };
  WebGMaps1->OnMouseMove = [this](double lat, double lon) {
    ELatitude->setText(QString::fromStdString(Fixed(lat, 0, 6)));
    ELongitude->setText(QString::fromStdString(Fixed(lon, 0, 6)));
  };
  WebGMaps1->OnError = [](const std::string& text) { platform::ShowError(text); };
  Image1->OnMouseMove = [this](int x, int y) { ShowPixelPosition(x, y); };
  Image1->OnClick = [this] { LeaveBitmapMode(); };
  connect(ShowSlices, &QCheckBox::clicked, this, [this] { ShowSlicesClick(); });
  connect(CopyModeBox, &QComboBox::activated, this, [this](int index) { CopyModeBoxChange(index); });
  connect(ViewSlice3D, &QToolButton::clicked, this, [this] { Replot3DWindow(); });
  connect(ExactView, &QCheckBox::clicked, this, [this] { Replot3DWindow(); });
  connect(ViewOn3D, &QCheckBox::clicked, this, [this](bool on) {
    if (OnViewOn3D) OnViewOn3D(on);
  });
  // In bitmap mode the map is not moved: ResetPosition would bring the live map to the front while
  // "use bitmap" stays ticked.
  connect(ResetButton, &QPushButton::clicked, this, [this] {
    if (!BitmapMode()) ResetPosition(false);
    ReplotAllLines();
  });
  connect(SaveButton, &QPushButton::clicked, this, [this] { SaveScreenClick(); });
}

// Prepares the form for one of its modes and draws the contents. The result is false, with nothing
// changed, when no map key is set. ShowPicksClick also calls it to rebuild the current mode, so it
// must stand being run on an open form.
bool TGPSMapForm::FormShow(std::int32_t mode) {
  if (Settings.GpsMapApiKey.empty()) {
    platform::ShowError(kWebMapNoKeyMessage);
    return false;
  }
  // Clears the scene before any drawing, since the drawing methods append to it.
  ResetMapObjects();
  WebGMaps1->SetTileSource(Settings.GpsMapTileSource, Settings.GpsMapApiKey);
  ResetPosition(false);
  WebGMaps1->Launch();
  switching_ = true;
  TrbZoom->setValue(WebGMaps1->Scene.Zoom());
  switching_ = false;
  // Set by hand because the slider emits no change when it already stood at this zoom.
  ZoomLabel->setText(QString("zoom: %1").arg(WebGMaps1->Scene.Zoom()));
  LatitudeBox->setCurrentIndex(Settings.LatLongStoreCode == 1 ? 1 : 0);
  InputListBox->clear();
  WebMap.WebMapLineCount = DisplayWindows.DisplayedLineCount;
  AddToClipboard->hide();
  Panel3D->hide();
  FixedArrayPanel->hide();
  NoPolygons->show();
  // Holds for the moment; ListAndDrawLines and the fixed-array mode switch sorting off again,
  // since there the order of the items carries meaning.
  InputListBox->setSortingEnabled(true);
  // A header zone that is not in the list is ignored, and the zone chosen last stays in force for
  // box and WebMap alike.
  if (!Header.UtmZone.empty() && UtmZoneBox->findText(QString::fromStdString(Header.UtmZone)) >= 0) {
    UtmZoneBox->setCurrentText(QString::fromStdString(Header.UtmZone));
    WebMap.UtmZone = Header.UtmZone;
  }
  // From here on the helpers that ask for the mode see the new one; the centring above still went
  // by the old.
  WebMap.WebMapMode = mode;
  // ViewProfileLine only raises this flag, so it has to be lowered once per opening.
  WebMap.ZeroTraceCoordinatesFound = false;
  // Callbacks of an opener whose mode is not being shown are dropped, so that closing the form
  // later does not report to a window from an earlier opening.
  if (mode != kWebMapModeTraceHeaderTable && mode != kWebMapModeGeometry) OnGeometryViewClosed = nullptr;
  if (mode != kWebMapMode3D) On3DMapClosed = nullptr;
  // The line options: the position of the line under the cursor, the
  // second line and the other lines of the project.
  const std::initializer_list<QWidget*> lineOptions{ShowLinePosition, ShowSecondLine, ShowOtherLines,
                                                    LineColorAdditional};
  if (mode == kWebMapModeLines || mode == kWebMapModeFixedArray) {
    setWindowTitle("show line(s) position");
    for (QWidget* w : lineOptions)
      w->show();
    PicksGroup->show();
    // Opens on the live map: the box and the stack page are set together, since BitmapMode reads
    // the box and the user sees the page.
    UseBitmapImage->setChecked(false);
    NoPolygons->setChecked(false);
    MapStack->setCurrentWidget(WebGMaps1);
    SetHelpContext(this, 80100);
  }
  if (mode == kWebMapModeFixedArray) {
    // The viewer's lines in their order; the map shows its slices.
    setWindowTitle("show line(s) position/3D map");
    // ReplotAllLines takes the first and the last item as the outer lines when picks are shown, so
    // the viewer's order has to be kept.
    InputListBox->setSortingEnabled(false);
    for (QWidget* w : std::initializer_list<QWidget*>{ShowOtherLines, LineColorAdditional, ShowSecondLine})
      w->hide();
    FixedArrayPanel->show();
    SetHelpContext(this, 80300);
    for (const std::string& file : FixedArrayLines)
      InputListBox->addItem(platform::PathToQString(file));
    // ListAndDrawLines is passed over on purpose of the list: it would replace the viewer's lines
    // with the files of the header. The lines appear with the next ReplotAllLines.
    return true;
  } else if (mode == kWebMapMode3D) {
    // The outline of the 3D window's volume and its time slices.
    setWindowTitle("show 3D-map");
    for (QWidget* w : std::initializer_list<QWidget*>{ShowOtherLines, LineColorAdditional, ShowSecondLine, NoPolygons})
      w->hide();
    Panel3D->show();
    ShowLinePosition->show();
    PicksGroup->show();
    ExactView->setChecked(false);
    // "view in 3D-menu" depends on the slices being shown, the same rule as in ShowSlicesClick.
    ViewOn3D->setEnabled(ShowSlices->isChecked());
    SetHelpContext(this, 80200);
    // The centring above went by the previous opening's mode: the volume
    // would not be in sight on the first opening from the 3D window.
    ResetPosition(false);
    View3DSurface();
    WebGMaps1->Launch();
    return true;
  } else if (mode == kWebMapModeGeometry) {
    setWindowTitle("show shot/receiver geometry");
    for (QWidget* w : lineOptions)
      w->hide();
    NoPolygons->hide();
    PicksGroup->hide();
    MapStack->setCurrentWidget(WebGMaps1);
  } else if (mode == kWebMapModeTraceHeaderTable) {
    setWindowTitle("show shot/receiver geometry");
    // Slot 1 holds the table's rows; a second slot (the unsmoothed profile
    // of a smoothing) is not drawn here.
    WebMap.WebMapLineCount = 1;
    for (QWidget* w : lineOptions)
      w->show();
    PicksGroup->hide();
    // The row markers go onto the live map the row's positions are drawn on.
    UseBitmapImage->setChecked(false);
    MapStack->setCurrentWidget(WebGMaps1);
  }
  // Reached by the line, geometry and trace header modes; the fixed-array and 3D modes have
  // returned above.
  ListAndDrawLines();
  return true;
}

// Unticks the two position boxes, so that the next opening does not start by following a cursor,
// then informs the general listener before the one of the mode.
void TGPSMapForm::FormClose() {
  ShowLinePosition->setChecked(false);
  ShowSecondLine->setChecked(false);
  if (OnClosed) OnClosed();
  if ((WebMap.WebMapMode == kWebMapModeTraceHeaderTable || WebMap.WebMapMode == kWebMapModeGeometry) &&
      OnGeometryViewClosed)
    OnGeometryViewClosed();
  if (WebMap.WebMapMode == kWebMapMode3D && On3DMapClosed) On3DMapClosed();
}

// Brings the scene back to the reserved circles and polylines. The counts in WebMap cover what is
// added on top of them, so they are 0 although four circles and two polylines exist.
void TGPSMapForm::ResetMapObjects() {
  auto& scene = WebGMaps1->Scene;
  scene.Circles.clear();
  scene.Polylines.clear();
  scene.Markers.clear();
  for (int n = 0; n < kDefaultPolygons; ++n)
    scene.Circles.push_back(DefaultPolygon(n));
  for (int n = 0; n < kDefaultPolylines; ++n)
    scene.Polylines.push_back(DefaultPolyline(n));
  WebMap.WebMapPolygonCount = WebMap.WebMapPolylineCount = WebMap.WebMapMarkerCount = 0;
}

// Slot 0 is not used; slots 1 to 12 are read at most, and empty ones are skipped. With three lines
// of which slot 2 is empty the result has two entries, so the position in it need not be the slot
// number.
std::vector<std::string> TGPSMapForm::DataAnalysisLines() const {
  std::vector<std::string> lines;
  for (std::int32_t slot = 1; slot <= std::min<std::int32_t>(WebMap.WebMapLineCount, 12); ++slot)
    if (!Header.DataFileNames[static_cast<std::size_t>(slot)].empty())
      lines.push_back(Header.DataFileNames[static_cast<std::size_t>(slot)]);
  return lines;
}

// Fills the list with the header's own files, followed by the other chosen ones, and appends a
// line to the scene for each. Sorting is off, so the number stored with an item equals its row
// plus one, which is what ReplotAllLines uses; sorted items would change colour on a replot.
void TGPSMapForm::ListAndDrawLines() {
  // The reduced count is stored globally, so ColorOfProfile treats number 2 as an additional line
  // from now on.
  if (WebMap.WebMapLineCount == 2 && !PlotSettings.ShowSecondLine) WebMap.WebMapLineCount = 1;
  InputListBox->setSortingEnabled(false);
  InputListBox->clear();
  std::int32_t number = 0;
  const std::vector<std::string> own = DataAnalysisLines();
  for (const std::string& file : own) {
    auto* item = new QListWidgetItem(platform::AnsiToQString(file), InputListBox);
    item->setData(Qt::UserRole, ++number);
  }
  // A chosen file that is already one of the own lines is left out, or it would be drawn a second
  // time in the additional colour. The comparison is by exact text.
  if (ShowOtherLines->isChecked())
    for (const std::string& file : OtherLinesFiles)
      if (std::find(own.begin(), own.end(), file) == own.end()) {
        auto* item = new QListWidgetItem(platform::AnsiToQString(file), InputListBox);
        item->setData(Qt::UserRole, ++number);
      }
  for (int i = 0; i < InputListBox->count(); ++i)
    ViewProfileLine(platform::QStringToPath(InputListBox->item(i)->text()),
                    InputListBox->item(i)->data(Qt::UserRole).toInt());
  WebGMaps1->Launch();
}

// With layershow colours the numbers run through the table and start again after kLayerCodeCount;
// a number below 1 counts as 1. Otherwise the count of own lines decides: with one own line,
// number 1 gets the line colour and number 2 the additional one.
TColor TGPSMapForm::ColorOfProfile(std::int32_t profileNumber) const {
  if (UseLayershowColors->isChecked())
    return LayerCodeTable
        .LayerShowColors[static_cast<std::size_t>((std::max(profileNumber, 1) - 1) % kLayerCodeCount)];
  return profileNumber > WebMap.WebMapLineCount ? LineColorAdditionalValue : LineColorValue;
}

// Paints into the frozen picture and relies on the bounds stored by
// GenerateMinMaxLatitudeAndLongitude. A width of 0 means that no line is wanted; it is caught here
// because a QPen of width 0 would still draw one pixel.
void TGPSMapForm::DrawBitmapPath(const std::vector<TLatLon>& path, TColor color) {
  if (LineWidth->value() <= 0 || path.empty()) return;
  QPainter painter(&Image1->Picture);
  painter.setPen(QPen(ToQColor(color), LineWidth->value()));
  QPolygon points;
  for (const TLatLon& p : path) {
    int x = 0, y = 0;
    WebMapPixelOf(p.Latitude, p.Longitude, x, y);
    points << QPoint(x, y);
  }
  // A polyline of one point draws nothing, so a single position is set as a point.
  if (points.size() == 1)
    painter.drawPoint(points.front());
  else
    painter.drawPolyline(points);
  Image1->update();
}

// Adds one profile to the scene and, in bitmap mode, to the picture too. The number only selects
// the colour. A file whose path cannot be read is passed over without stopping the others.
void TGPSMapForm::ViewProfileLine(const std::string& dataFile, std::int32_t profileNumber) {
  // In geometry mode the file does not matter: the list item merely triggers the drawing from the
  // CMP geometry, where shot 0 stands for all shots.
  if (WebMap.WebMapMode == kWebMapModeGeometry) {
    ViewCMPGeometry(WebMap.WebMapActualShot == 0, WebMap.WebMapActualShot);
    return;
  }
  TWebMapLinePath path;
  const bool bitmap = BitmapMode();
  if (!ReadWebMapLinePath(dataFile, bitmap, path)) return;
  if (path.ZeroCoordinatesFound) WebMap.ZeroTraceCoordinatesFound = true;
  auto& scene = WebGMaps1->Scene;
  if (ShowFilenames->isChecked() && !path.Points.empty()) {
    const std::string name = ExtractFileNameUpper(dataFile);
    // Two markers with the same name, green at the first point and red at the last, show the
    // direction of the line.
    for (bool start : {true, false}) {
      platform::TMapMarker m;
      const TLatLon& at = start ? path.Points.front() : path.Points.back();
      m.Position = {at.Latitude, at.Longitude};
      m.Title = m.LabelText = name;
      m.IconColor = start ? Qt::green : Qt::red;
      m.IconWidth = 10, m.IconHeight = 20, m.LabelFontSize = 10, m.LabelOffsetY = 20;
      scene.Markers.push_back(m);
      ++WebMap.WebMapMarkerCount;
    }
  }
  const TColor color = ColorOfProfile(profileNumber);
  platform::TMapPolyline line;
  line.Width = LineWidth->value();
  line.Color = ToQColor(color);
  line.ZIndex = static_cast<int>(scene.Polylines.size()) + 1;
  for (const TLatLon& p : path.Points)
    line.Path.push_back({p.Latitude, p.Longitude});
  scene.Polylines.push_back(line);
  ++WebMap.WebMapPolylineCount;
  // The picture hides the live map, so the line has to be painted there as well to be seen.
  if (bitmap) DrawBitmapPath(path.Points, color);
  WebGMaps1->update();
}

// Clears and redraws lines and name markers; circles are left alone, so position marks and picks
// survive outside geometry mode. It does not restore the picture: in bitmap mode the lines go over
// whatever is painted there.
void TGPSMapForm::ReplotAllLines() {
  auto& scene = WebGMaps1->Scene;
  scene.Polylines.clear();
  scene.Markers.clear();
  WebMap.WebMapPolylineCount = WebMap.WebMapMarkerCount = 0;
  if (WebMap.WebMapMode == kWebMapMode3D) {
    View3DSurface();
    return;
  }
  // The fixed-array viewer's picks lie on its first and last line only.
  const bool ends = WebMap.WebMapMode == kWebMapModeFixedArray && ShowPicks->isChecked();
  for (int i = 0; i < InputListBox->count(); ++i)
    if (!InputListBox->item(i)->text().isEmpty() && (!ends || i == 0 || i == InputListBox->count() - 1))
      ViewProfileLine(platform::QStringToPath(InputListBox->item(i)->text()), i + 1);
  WebGMaps1->update();
}

// Moves the position mark of one line. Line numbers 1 to 4 are accepted, matching the reserved
// circles; calls are ignored while "show line position" is off.
void TGPSMapForm::ActualizeActPosition(bool, TColor actColor, std::int32_t linenumber, std::int32_t isize,
                                       double actYCoord, double actXCoord) {
  if (!ShowLinePosition->isChecked() || linenumber < 1 || linenumber > kDefaultPolygons) return;
  TLatLon p;
  GenerateLatLonCoordinates(actXCoord, actYCoord, p.Longitude, p.Latitude);
  if (BitmapMode()) {
    if (linenumber == 1) Image1->Picture = Image1Work;
    int x = 0, y = 0;
    WebMapPixelOf(p.Latitude, p.Longitude, x, y);
    // A circle wholly off the picture is not drawn: its rectangle would not
    // fit the int range.
    const int r = std::clamp(isize, 0, 1 << 16);
    // The mark is drawn if its square touches the picture: with x = -3 and r = 4 the right edge is
    // at 1 and it counts, with x = -10 it ends at -6 and is dropped. The sums are in 64 bits
    // because x may lie near the int limits.
    const bool seen = std::int64_t{x} + r >= 0 && std::int64_t{x} - r <= Image1->Picture.width() &&
                      std::int64_t{y} + r >= 0 && std::int64_t{y} - r <= Image1->Picture.height();
    QPainter painter(&Image1->Picture);
    painter.setPen(ToQColor(actColor));
    if (seen) painter.drawEllipse(QPoint(x, y), r, r);
    Image1->update();
    return;
  }
  if (NoPolygons->isChecked()) return;
  // Line n owns circle n - 1.
  platform::TMapCircle& mark = WebGMaps1->Scene.Circles[static_cast<std::size_t>(linenumber - 1)];
  mark.Center = {p.Latitude, p.Longitude};
  mark.BorderColor = ToQColor(actColor);
  WebGMaps1->update();
}

// Centres the map according to the mode: on the point the viewer supplies, the middle of the
// volume, or the centre of the displayed line. Without such a point the map stays where it is.
void TGPSMapForm::ResetPosition(bool showCenterPosition) {
  if (BitmapMode()) MapStack->setCurrentWidget(WebGMaps1);
  double x = 0, y = 0;
  if (WebMap.WebMapMode == kWebMapModeFixedArray) {
    if (!FixedArrayCentre || !FixedArrayCentre(x, y)) return;
  } else if (WebMap.WebMapMode == kWebMapMode3D) {
    T3DHorizontalExtent e;
    if (!Volume3DHorizontalExtent(e)) return;
    x = (e.XMin + e.XMax) / 2, y = (e.YMin + e.YMax) / 2;
  } else if (!WebMapCenterOfDisplayedLine(x, y)) {
    return;
  }
  TLatLon centre;
  // The conversion takes x and y but returns longitude before latitude; the order of the arguments
  // is easily swapped.
  GenerateLatLonCoordinates(x, y, centre.Longitude, centre.Latitude);
  WebGMaps1->PanTo({centre.Latitude, centre.Longitude});
  if (showCenterPosition && !WebGMaps1->Scene.Circles.empty()) {
    WebGMaps1->Scene.Circles.front().Center = {centre.Latitude, centre.Longitude};
    WebGMaps1->Scene.Circles.front().BorderColor = Qt::red;
  }
}

// Reads the visible bounds, shows them and stores them with the widget size for the pixel
// conversions. It has to succeed before a snapshot is painted on; on false the former bounds stay
// in force.
bool TGPSMapForm::GenerateMinMaxLatitudeAndLongitude() {
  const platform::TMapBounds b = WebGMaps1->RetrieveBounds();
  // Written as negated comparisons so that NaN bounds are refused too, along with empty or
  // reversed ones.
  if (!(b.North > b.South) || !(b.East > b.West)) {
    platform::ShowError(kWebMapNoBoundsMessage);
    return false;
  }
  MinMaxLatitude->setText(QString::fromStdString(Fixed(b.North, 10, 6) + "/" + Fixed(b.South, 10, 6)));
  MinMaxLongitude->setText(QString::fromStdString(Fixed(b.West, 10, 6) + "/" + Fixed(b.East, 10, 6)));
  SetWebMapBounds(b.North, b.East, b.South, b.West, WebGMaps1->width(), WebGMaps1->height());
  return true;
}

// Picture and work copy start out equal. The image widget takes the size of the map, which is also
// the size stored with the bounds, so pixel positions agree. QImage shares its data until one of
// the two is painted on.
void TGPSMapForm::CopyGMapToImage() {
  Image1->resize(WebGMaps1->size());
  Image1->Picture = WebGMaps1->Screenshot();
  Image1Work = Image1->Picture;
  Image1->update();
}

bool TGPSMapForm::BitmapMode() const { return UseBitmapImage->isChecked(); }

// Carries out the state of the "use bitmap" box; callers that tick it themselves call this
// afterwards.
void TGPSMapForm::UseBitmapImageClick() {
  if (!UseBitmapImage->isChecked()) {
    MapStack->setCurrentWidget(WebGMaps1);
    ReplotAllLines();
    return;
  }
  if (WebMap.WebMapMode == kWebMapModeFixedArray) AddToClipboard->show();
  // Comes before the snapshot, so that a failure only unticks the box and leaves the live map in
  // front.
  if (!GenerateMinMaxLatitudeAndLongitude()) {
    UseBitmapImage->setChecked(false);
    return;
  }
  CopyGMapToImage();
  MapStack->setCurrentWidget(Image1);
  ReplotAllLines();
  // Saved after the replot, so that the work copy contains the lines; otherwise the first move of
  // the position mark would wipe them out.
  Image1Work = Image1->Picture;
}

// Also releases the picks button, even if the live map is already shown. Safe to repeat: without a
// ticked bitmap box it goes no further and does not replot.
void TGPSMapForm::LeaveBitmapMode() {
  ShowPicks->setChecked(false);
  if (!UseBitmapImage->isChecked()) return;
  UseBitmapImage->setChecked(false);
  MapStack->setCurrentWidget(WebGMaps1);
  ReplotAllLines();
}

void TGPSMapForm::NoPolygonsClick() {
  // Works on all circles of the scene, pick circles included: radius 0 takes them away, and
  // switching back gives 1 metre to each, whatever it had before.
  const double radius = NoPolygons->isChecked() ? 0 : 1;
  for (auto& c : WebGMaps1->Scene.Circles)
    c.RadiusMeters = radius;
  UseBitmapImage->setEnabled(NoPolygons->isChecked() || ShowLinePosition->isChecked());
  WebGMaps1->update();
}

void TGPSMapForm::ShowPixelPosition(int x, int y) {
  double lat = 0, lon = 0;
  WebMapPositionOfPixel(x, y, lat, lon);
  ELatitude->setText(QString::fromStdString(Fixed(lat, 0, 6)));
  ELongitude->setText(QString::fromStdString(Fixed(lon, 0, 6)));
}

// Picks are shown on a frozen map. Releasing the button drops the pick circles and runs FormShow
// in the current mode, which also centres the map anew.
void TGPSMapForm::ShowPicksClick() {
  if (ShowPicks->isChecked()) {
    UseBitmapImage->setEnabled(true);
    UseBitmapImage->setChecked(true);
    // May fail for lack of bounds and untick the box; ViewPicks therefore asks for the mode again
    // and then uses circles on the live map.
    UseBitmapImageClick();
    ViewPicks();
    return;
  }
  auto& circles = WebGMaps1->Scene.Circles;
  if (circles.size() > kDefaultPolygons) circles.resize(kDefaultPolygons);
  WebMap.WebMapPolygonCount = 0;
  FormShow(WebMap.WebMapMode);
}

// Draws the picks as dots in the picture or as circles on the live map, then the lines over them.
// Old picks are removed first, by a fresh snapshot or by cutting the circles back to the reserved
// four.
void TGPSMapForm::ViewPicks() {
  const bool bitmap = BitmapMode();
  const TWebMapPicks picks = CollectWebMapPicks(
      MaxPicks->value(), bitmap, PlotWindowState.PickUse3DPicks && WebMap.WebMapMode == kWebMapModeLines);
  if (picks.Picks.empty()) return;
  // One less than the width, but at least 1: widths 0, 1 and 2 give 1, width 5 gives 4. The number
  // is taken as pixels in the picture and as metres on the live map.
  const int radius = std::max(1, PickWidth->value() - 1);
  auto& circles = WebGMaps1->Scene.Circles;
  // The 3D window's slice stays under its picks.
  const bool keepSlice = ShowSlices->isChecked() && WebMap.WebMapMode == kWebMapMode3D;
  if (bitmap) {
    // A new snapshot would wipe the slice painted into the picture, so with slices on in 3D mode
    // the existing one is painted further.
    if (!keepSlice) {
      if (!GenerateMinMaxLatitudeAndLongitude()) return;
      CopyGMapToImage();
    }
  } else {
    if (circles.size() > kDefaultPolygons) circles.resize(kDefaultPolygons);
    WebMap.WebMapPolygonCount = 0;
    WebGMaps1->Launch();
  }
  for (const TWebMapPick& p : picks.Picks) {
    const QColor colour = ToQColor(p.Color);
    if (bitmap) {
      const auto& m = WebMap;
      // Picks beyond the visible bounds are skipped before their position is turned into pixels.
      if (p.Position.Latitude > m.WebMapNorthLatitude || p.Position.Latitude < m.WebMapSouthLatitude ||
          p.Position.Longitude < m.WebMapWestLongitude || p.Position.Longitude > m.WebMapEastLongitude)
        continue;
      int x = 0, y = 0;
      WebMapPixelOf(p.Position.Latitude, p.Position.Longitude, x, y);
      QPainter painter(&Image1->Picture);
      painter.setPen(colour);
      painter.setBrush(colour);
      painter.drawEllipse(QPoint(x, y), radius, radius);
      continue;
    }
    platform::TMapCircle c;
    c.Center = {p.Position.Latitude, p.Position.Longitude};
    c.RadiusMeters = NoPolygons->isChecked() ? 0 : radius;
    c.FillColor = c.BorderColor = colour;
    c.FillOpacity = c.BorderOpacity = 50;
    c.BorderWidth = 1;
    c.ZIndex = static_cast<int>(circles.size()) + 1;
    circles.push_back(c);
    ++WebMap.WebMapPolygonCount;
  }
  ReplotAllLines();
  if (bitmap) {
    // Painted after the lines, so that none of them crosses the scale, and before the work copy is
    // saved, so that scale and picks stay when the position mark moves.
    DrawPickColorScale(picks.MinimumTime, picks.MaximumTime);
    Image1Work = Image1->Picture;
  }
  Image1->update();
  WebGMaps1->update();
}

// Paints a box of 50 by 200 pixels in the lower left corner, with a title and 128 colour steps
// from the minimum at the top towards the maximum. The last step stands for the minimum plus
// 127/128 of the span.
void TGPSMapForm::DrawPickColorScale(double minimum, double maximum) {
  constexpr int kWidth = 50, kHeight = 200, kSteps = 128;
  QImage& picture = Image1->Picture;
  QPainter painter(&picture);
  const QRect box(0, picture.height() - kHeight, kWidth, kHeight);
  painter.fillRect(box, Qt::white);
  const int textHeight = painter.fontMetrics().height();
  const int band = 4 * textHeight + 10;
  painter.setPen(Qt::black);
  painter.drawText(QRect(box.left(), box.top() + band / 8, kWidth, textHeight), Qt::AlignHCenter, "pick-trv");
  // With a text height of 15, band is 70 and the steps share 200 - 35 = 165 pixels, about 1.29
  // each.
  const double stepHeight = static_cast<double>(kHeight - band / 2) / kSteps;
  const double span = maximum - minimum;
  // Fewer decimals for wider spans keep the labels inside the narrow box: a span of 0.5 gets
  // three, 5 gets two, 50 one and 500 none.
  const int decimals = span < 1 ? 3 : span < 10 ? 2 : span < 100 ? 1 : 0;
  // Labels must not overlap: at 1.29 pixels per step, 8 steps make about 10 pixels, less than a
  // text height of 15, so every 16th step is labelled.
  const int every = stepHeight * 8 < textHeight ? 16 : 8;
  for (int s = 0; s < kSteps; ++s) {
    const double value = minimum + s * span / kSteps;
    const int top = box.top() + band / 2 + static_cast<int>(s * stepHeight);
    // The height is rounded up, 1.29 to 2, so that no white gaps remain between steps whose tops
    // are cut to whole pixels.
    painter.fillRect(QRect(box.left(), top, kWidth / 3, std::max(1, static_cast<int>(stepHeight + 0.999))),
                     ToQColor(WebMapPickColor(value, minimum, maximum)));
    if (s % every == 0)
      painter.drawText(QPoint(box.left() + kWidth / 3 + 2, top + textHeight / 2),
                       QString::number(value, 'f', decimals));
  }
}

// Changes the referenced colour only when a valid one was chosen; a cancelled dialog keeps the old
// one, and button and lines are simply drawn again with it.
void TGPSMapForm::ChooseColor(QToolButton* button, TColor& color) {
  QColor chosen;
  const int result = platform::Dialogs::RunModal("ColorDialog1", [&] {
    chosen = QColorDialog::getColor(ToQColor(color), this);
    return chosen.isValid() ? static_cast<int>(platform::mrOk) : static_cast<int>(platform::mrCancel);
  });
  if (result == platform::mrOk && chosen.isValid()) color = FromQColor(chosen);
  ShowColour(button, color);
  ReplotAllLines();
}

void TGPSMapForm::ShowOtherLinesClick() {
  // Shot 0 selects all shots, should the geometry be drawn again.
  WebMap.WebMapActualShot = 0;
  if (!ShowOtherLines->isChecked()) {
    ListAndDrawLines();
    return;
  }
  // The scene is emptied because ListAndDrawLines appends; the own lines would otherwise be in it
  // twice.
  WebGMaps1->Scene.Polylines.clear();
  WebGMaps1->Scene.Markers.clear();
  OtherLinesFiles.clear();
  // The dialog starts in the folder of the primary profile, slot 1.
  const std::string folder =
      platform::QStringToAnsi(QFileInfo(platform::AnsiToQString(Header.DataFileNames[1])).absolutePath());
  platform::Dialogs::RunModal("ShowOtherLinesDialog", [&] {
    QFileDialog dialog(this, "open", platform::PathToQString(folder));
    dialog.setNameFilters(platform::FileDialogNameFilters(kOtherLinesFilter));
    dialog.setFileMode(QFileDialog::ExistingFiles);
    if (dialog.exec() != QDialog::Accepted) return static_cast<int>(platform::mrCancel);
    // After a cancel the list of other files stays empty, and only the own lines are drawn again.
    for (const QString& f : dialog.selectedFiles())
      OtherLinesFiles.push_back(platform::QStringToPath(f));
    return static_cast<int>(platform::mrOk);
  });
  ListAndDrawLines();
}

// In bitmap mode the picture, with everything painted on it, goes to the clipboard and no file is
// written; otherwise the live map is saved under a chosen name.
void TGPSMapForm::SaveScreenClick() {
  if (BitmapMode()) {
    QGuiApplication::clipboard()->setImage(Image1->Picture);
    return;
  }
  SavePictureFileName.clear();
  const std::string folder = Settings.ProjectDirectory + "/ASCII/";
  const int result = platform::Dialogs::RunModal("SavePictureDialog", [&] {
    QFileDialog dialog(this, "save", platform::PathToQString(folder));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    const QStringList filters = platform::FileDialogNameFilters(kPictureFilter);
    dialog.setNameFilters(filters);
    dialog.setDefaultSuffix("png");
    // The dialog adds the default suffix to a name typed without one, so the suffix has to follow
    // the chosen filter.
    connect(&dialog, &QFileDialog::filterSelected, &dialog, [&](const QString& filter) {
      const int index = static_cast<int>(filters.indexOf(filter));
      dialog.setDefaultSuffix(index == 1 ? "jpg" : index == 2 ? "bmp" : "png");
    });
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
      return static_cast<int>(platform::mrCancel);
    SavePictureFileName = platform::QStringToPath(dialog.selectedFiles().front());
    // Counted from 1. A filter that is not found gives 0, which falls through to PNG below.
    SavePictureFilterIndex = static_cast<int>(filters.indexOf(dialog.selectedNameFilter())) + 1;
    return static_cast<int>(platform::mrOk);
  });
  if (result != platform::mrOk || SavePictureFileName.empty()) return;
  const char* format = SavePictureFilterIndex == 2 ? "JPG" : SavePictureFilterIndex == 3 ? "BMP" : "PNG";
  const char* suffix = SavePictureFilterIndex == 2 ? ".jpg" : SavePictureFilterIndex == 3 ? ".bmp" : ".png";
  QString name = platform::AnsiToQString(SavePictureFileName);
  // Covers a name that still has no suffix. The file format goes by the filter, not by a suffix
  // the user typed.
  if (QFileInfo(name).suffix().isEmpty()) name += suffix;
  SavePictureFileName = platform::QStringToAnsi(name);
  if (!WebGMaps1->Screenshot().save(name, format)) {
    platform::ShowError("error during saving file " + SavePictureFileName);
    return;
  }
  // Opens the saved file with the program the desktop has set for it.
  platform::Dialogs::RunModal("OpenSavedPicture", [&] {
    return QDesktopServices::openUrl(QUrl::fromLocalFile(name)) ? static_cast<int>(platform::mrOk)
                                                                : static_cast<int>(platform::mrCancel);
  });
}

void TGPSMapForm::setVisible(bool visible) {
  // Called before the base class, so the form still has its former visibility at this point.
  JoinActiveModalWindow(visible);
  TShellForm::setVisible(visible);
}

void TGPSMapForm::resizeEvent(QResizeEvent* event) {
  TShellForm::resizeEvent(event);
  // A frozen picture fits just the size it was taken at, as do the stored bounds. The pointer is
  // tested because a resize can arrive before BuildControls has created the box.
  if (UseBitmapImage && UseBitmapImage->isChecked()) LeaveBitmapMode();
}

// Draws the positions from CmpGeometry: the other shots joined by one line, the actual shot as a
// circle with a red line through its receivers. With actual shot 0 no shot matches, since the
// count starts at 1, and all are joined.
void TGPSMapForm::ViewCMPGeometry(bool allShots, std::int32_t actualShot) {
  WebMap.WebMapActualShot = actualShot;
  // Also needed for the two polylines used below, which ReplotAllLines has cleared from the scene.
  ResetMapObjects();
  WebGMaps1->update();
  if (LineWidth->value() == 0) return;
  const bool bitmap = BitmapMode();
  // Goes back to the work copy, so that the shot drawn before does not remain in the picture.
  if (bitmap) Image1->Picture = Image1Work;
  // All shots together are drawn one thinner, but at least 1: a width of 2 becomes 1, and 1 stays
  // 1.
  const int w = allShots ? std::max(LineWidth->value() - 1, 1) : LineWidth->value();
  auto& scene = WebGMaps1->Scene;
  // Polyline 1 joins the other shots, polyline 2 the actual shot's receivers.
  platform::TMapPolyline& shots = scene.Polylines[0];
  // Both references stay valid because no polyline is added to the scene in the rest of the
  // method.
  platform::TMapPolyline& receivers = scene.Polylines[1];
  shots.Width = w, shots.Color = ToQColor(LineColorValue);
  receivers.Width = 2 * w, receivers.Color = Qt::red;
  const TCmpGeometry& g = CmpGeometry;
  const auto at = [](double x, double y) {
    TLatLon p;
    GenerateLatLonCoordinates(x, y, p.Longitude, p.Latitude);
    return p;
  };
  std::vector<TLatLon> shotPath, receiverPath;
  std::vector<TEnsembleEntry> list;
  for (std::int32_t e = 1; e <= g.ShotRange.Highest; ++e) {
    SelectEnsembleTraces(e, TEnsembleKind::Shot, g, list);
    SortEnsembleTraces(TEnsembleKind::Shot, list);
    std::vector<std::int32_t> traces;
    // Trace numbers count from 1, the coordinate arrays from 0; numbers outside the arrays are
    // dropped here so that the accesses below need no test.
    for (const TEnsembleEntry& t : list)
      if (t.Trace >= 1 && t.Trace <= g.Count()) traces.push_back(t.Trace - 1);
    if (traces.empty()) continue;
    const bool actual = e == actualShot;
    // The shot position is taken from the first trace after sorting; the traces of a shot are not
    // compared with each other.
    const auto first = static_cast<std::size_t>(traces.front());
    const TLatLon shot = at(g.ShotX[first], g.ShotY[first]);
    if (actual) {
      platform::TMapCircle c;
      c.Center = {shot.Latitude, shot.Longitude};
      c.RadiusMeters = w;
      c.FillColor = Qt::red, c.FillOpacity = 50;
      c.BorderColor = ToQColor(LineColorValue), c.BorderWidth = 1;
      c.ZIndex = static_cast<int>(scene.Circles.size()) + 1;
      scene.Circles.push_back(c);
      ++WebMap.WebMapPolygonCount;
      for (std::int32_t t : traces) {
        const TLatLon r = at(g.ReceiverX[static_cast<std::size_t>(t)], g.ReceiverY[static_cast<std::size_t>(t)]);
        receivers.Path.push_back({r.Latitude, r.Longitude});
        receiverPath.push_back(r);
      }
    } else {
      shots.Path.push_back({shot.Latitude, shot.Longitude});
      shotPath.push_back(shot);
    }
  }
  if (bitmap) {
    DrawBitmapPath(shotPath, LineColorValue);
    // Red as a TColor, matching the Qt::red of the receivers' polyline on the live map.
    DrawBitmapPath(receiverPath, 0x0000FF);
  }
  WebGMaps1->update();
}

std::int32_t TGPSMapForm::ViewSliceSize() const { return FixedArraySliceSize->value(); }

// Appends the outline of the volume; removing an earlier one is up to the caller, as
// ReplotAllLines and FormShow do. Without an extent nothing is drawn.
void TGPSMapForm::View3DSurface() {
  T3DHorizontalExtent e;
  if (!Volume3DHorizontalExtent(e)) return;
  const std::vector<TLatLon> outline = WebMapOutlineOf(e.XMin, e.XMax, e.YMin, e.YMax);
  auto& scene = WebGMaps1->Scene;
  platform::TMapPolyline line;
  line.Width = LineWidth->value();
  line.Color = ToQColor(LineColorValue);
  line.ZIndex = static_cast<int>(scene.Polylines.size()) + 1;
  for (const TLatLon& p : outline)
    line.Path.push_back({p.Latitude, p.Longitude});
  scene.Polylines.push_back(line);
  ++WebMap.WebMapPolylineCount;
  // The bitmap copy is what is seen while "use bitmap" is on; otherwise the
  // live map stays in front (the copy may show an earlier view).
  if (BitmapMode()) {
    DrawBitmapPath(outline, LineColorValue);
    MapStack->setCurrentWidget(Image1);
  }
  WebGMaps1->update();
}

// Lays a slice of the 3D window over a fresh snapshot of the map. The corners are given in profile
// coordinates and dataArea selects the part of the input that holds data. False means that the map
// had no bounds; true is also returned when there was nothing to lay on.
bool TGPSMapForm::CopyImageToGMapImage(const QImage& input, const QRect& dataArea, double xLeft, double yTop,
                                       double xRight, double yBottom) {
  if (!GenerateMinMaxLatitudeAndLongitude()) return false;
  CopyGMapToImage();
  MapStack->setCurrentWidget(Image1);
  // Set before the replot, so that the outline is painted into the new picture and the slice then
  // comes to lie over it.
  UseBitmapImage->setChecked(true);
  ReplotAllLines();
  TLatLon a, b;
  // Takes latitude from y whatever the latitude box says, which is why ShowSlicesClick asks for
  // the y-coordinate.
  GenerateLatLonCoordinatesLatitudeInY(xLeft, yTop, a.Longitude, a.Latitude);
  GenerateLatLonCoordinatesLatitudeInY(xRight, yBottom, b.Longitude, b.Latitude);
  int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
  WebMapPixelOf(a.Latitude, a.Longitude, x0, y0);
  WebMapPixelOf(b.Latitude, b.Longitude, x1, y1);
  // The slice's corners on the map, in 64 bits: far off the map their
  // distance need not fit an int.
  const long long left = std::min(x0, x1), top = std::min(y0, y1);
  // Both corner pixels belong to the slice, hence the 1: corners at 100 and 299 give a width of
  // 200.
  const long long width = std::int64_t{std::max(x0, x1)} - left + 1, height = std::int64_t{std::max(y0, y1)} - top + 1;
  const QRect source = dataArea.intersected(input.rect());
  // Without the plot option, "transparent" has nothing to lay over the map.
  const bool transparent = PlotSettings.UseBackgroundColorFor0Value;
  const int mode = CopyModeBox->currentIndex();
  QImage& picture = Image1->Picture;
  if (source.isEmpty() || (!transparent && mode == kCopyTransparent) || picture.isNull()) {
    Image1->update();
    return true;
  }
  // The loop below reads and writes whole 32-bit pixels through scanLine, which needs this format.
  if (picture.format() != QImage::Format_RGB32) picture = picture.convertToFormat(QImage::Format_RGB32);
  // Only the part of the stretched slice that lies on the map is taken,
  // each map pixel from its nearest slice pixel: a map zoomed far in puts
  // the slice's corners millions of pixels apart, a picture no memory holds.
  const int clipLeft = static_cast<int>(std::max(left, 0LL)), clipTop = static_cast<int>(std::max(top, 0LL));
  // The last pixel inside both: a slice with left = -50 and width = 200 on a map 800 wide covers 0
  // to 149.
  const int clipRight = static_cast<int>(std::min<long long>(left + width, picture.width()) - 1);
  const int clipBottom = static_cast<int>(std::min<long long>(top + height, picture.height()) - 1);
  if (clipRight < clipLeft || clipBottom < clipTop) {
    Image1->update();
    return true;
  }
  // Cut to the data area, so that pixel 0, 0 of the slice is the corner at left and top.
  const QImage slice = input.copy(source).convertToFormat(QImage::Format_RGB32);
  // Takes the source pixel under the centre of the target pixel, in whole numbers: stretching 2
  // pixels to 4 gives 2/8, 6/8, 10/8 and 14/8, cut to 0, 0, 1, 1.
  const auto nearest = [](long long along, long long targetSize, long long sourceSize) {
    const long long i = (2 * along + 1) * sourceSize / (2 * targetSize);
    return static_cast<int>(std::clamp<long long>(i, 0, sourceSize - 1));
  };
  // The source columns are the same in each row, so they are worked out once instead of per pixel.
  std::vector<int> columns(static_cast<std::size_t>(clipRight - clipLeft + 1));
  for (int x = clipLeft; x <= clipRight; ++x)
    columns[static_cast<std::size_t>(x - clipLeft)] = nearest(x - left, width, slice.width());
  // The alpha byte is masked off here and in the loop, so that the comparison goes by colour
  // alone.
  const QRgb background = ToQColor(PlotSettings.TotalBackgroundColor).rgb() & 0xFFFFFF;
  for (int y = clipTop; y <= clipBottom; ++y) {
    auto* out = reinterpret_cast<QRgb*>(picture.scanLine(y));
    const auto* in = reinterpret_cast<const QRgb*>(slice.constScanLine(nearest(y - top, height, slice.height())));
    for (int x = clipLeft; x <= clipRight; ++x) {
      const QRgb src = in[columns[static_cast<std::size_t>(x - clipLeft)]] & 0xFFFFFF, dst = out[x] & 0xFFFFFF;
      QRgb result = src;
      // The plot option takes precedence over the mode box: pixels in the background colour let
      // the map through and the others cover it. Without the option, "copy" leaves the slice pixel
      // as it is.
      if (transparent)
        result = src == background ? dst : src;
      else if (mode == kCopyAnd)
        result = src & dst;
      else if (mode == kCopyXor)
        result = src ^ dst;
      else if (mode == kCopyOr)
        result = src | dst;
      // Combining the colours ran on 24 bits; an RGB32 pixel needs its top byte at 0xFF.
      out[x] = 0xFF000000 | result;
    }
  }
  Image1->update();
  return true;
}

// The slices are drawn by the 3D window, so a changed option is only reported to it; without a
// listener nothing happens.
void TGPSMapForm::Replot3DWindow() {
  if (OnSliceOptionsChanged) OnSliceOptionsChanged();
}

// The option is changed before the listener is told, so that it already finds the new state.
void TGPSMapForm::SetBackgroundForZeroValues(bool on) {
  UseBackgroundColorFor0ValueClick(on);
  if (OnPaletteChanged) OnPaletteChanged();
}

// "transparent" and the plot option are kept in step: choosing it switches the option on, any
// other mode switches it off. Otherwise the option would override the mode in
// CopyImageToGMapImage.
void TGPSMapForm::CopyModeBoxChange(int index) {
  SetBackgroundForZeroValues(index == kCopyTransparent);
  Replot3DWindow();
}

void TGPSMapForm::ShowSlicesClick() {
  ViewOn3D->setEnabled(ShowSlices->isChecked());
  if (!ShowSlices->isChecked()) return;
  // With the option already on, or after the question was once answered with no, the slices are
  // asked for without a dialog.
  if (PlotSettings.UseBackgroundColorFor0Value || !WebMap.AskBackgroundForZeroValues) {
    Replot3DWindow();
    return;
  }
  if (platform::AskYesNo(kAskBackgroundForZeroValues)) {
    // Setting the index by program does not emit activated, so CopyModeBoxChange does not run and
    // the option has to be switched on separately.
    CopyModeBox->setCurrentIndex(kCopyTransparent);
    SetBackgroundForZeroValues(true);
  } else {
    // Moves to a mode that works without the option, as "transparent" would show no slice, and
    // remembers not to ask again.
    CopyModeBox->setCurrentIndex(kCopyAnd);
    WebMap.AskBackgroundForZeroValues = false;
  }
  // Code 1 is the "y-coord" entry of the latitude box. The user is told about the setting, but it
  // is not changed here.
  if (Settings.LatLongStoreCode != 1) {
    platform::ShowMessage(kLatitudeForSlicesMessage);
    if (On3DZoomReset) On3DZoomReset();
  }
}
