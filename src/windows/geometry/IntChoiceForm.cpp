/*
 * Draws the lines of a project folder as a map and lets the user choose them by list or by mouse.
 * The shared LineMap holds the state: handlers change it, then SyncLists rebuilds the lists and
 * RedrawLineMap the bitmap, while UpdateInteractiveChoice renews the lines before doing both.
 * TakeOptions carries the check boxes into LineMap beforehand. TLineMapImage shows the bitmap and
 * reports mouse positions, which choose a line or, once zoom is armed, drag a rectangle. In mode 1
 * HandBack passes the chosen lines to the data analysis and loads them.
 */
#include "windows/geometry/IntChoiceForm.h"

#include "analysis2d/PlotScaleZoom.h"
#include "analysis2d/SlotLoading.h"
#include "datafile/RectRoutines.h"
#include "geometry/LineMap.h"
#include "datafile/TraceRecord.h"
#include "graphics/PickDrawing.h"
#include "interpretation/PickReading.h"
#include "model/DisplayWindows.h"
#include "model/HeaderGlobals.h"
#include "model/PlotSettings.h"
#include "model/Settings.h"
#include "platform/Dialogs.h"
#include "platform/QtValues.h"
#include "platform/Rounding.h"
#include "platform/widgets/FormHelpers.h"
#include "windows/analysis2d/DataAnalysisForm.h"

#include <QAction>
#include <QApplication>
#include <QAbstractButton>
#include <QButtonGroup>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QFileDialog>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <cstdlib>

// The image is only pointed to and has to outlive the widget. Mouse tracking delivers moves
// without a pressed button, which the coordinate display under the lists depends on.
TLineMapImage::TLineMapImage(TImage* image, QWidget* parent) : QWidget(parent), image_(image) {
  setMouseTracking(true);
}

void TLineMapImage::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  // Drawn unscaled from the top left corner, so a position in the widget is also a pixel of the
  // bitmap and the mouse handlers need no conversion.
  painter.drawImage(0, 0, image_->Picture().Picture());
}

void TLineMapImage::mousePressEvent(QMouseEvent* event) {
  // Only the left button counts, and a callback that has not been set is skipped.
  if (event->button() == Qt::LeftButton && OnMouseDown)
    OnMouseDown(event->position().toPoint().x(), event->position().toPoint().y());
}

void TLineMapImage::mouseMoveEvent(QMouseEvent* event) {
  if (OnMouseMove) OnMouseMove(event->position().toPoint().x(), event->position().toPoint().y());
}

void TLineMapImage::mouseReleaseEvent(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton && OnMouseUp)
    OnMouseUp(event->position().toPoint().x(), event->position().toPoint().y());
}

namespace {

template <typename T> T* Named(T* w, const char* name) {
  w->setObjectName(name);
  return w;
}

QCheckBox* Check(QWidget* parent, QBoxLayout* row, const char* name, const char* caption) {
  auto* box = Named(new QCheckBox(caption, parent), name);
  row->addWidget(box);
  return box;
}

QPushButton* Button(QWidget* parent, QBoxLayout* row, const char* name, const char* caption) {
  auto* b = Named(new QPushButton(caption, parent), name);
  row->addWidget(b);
  return b;
}

QToolButton* Tool(QWidget* parent, QBoxLayout* row, const char* name, const char* caption, const char* hint) {
  auto* b = Named(new QToolButton(parent), name);
  b->setText(caption);
  b->setToolTip(hint);
  row->addWidget(b);
  return b;
}

// The button takes the row's parent widget as its own parent, so the row must already be a layout
// installed on a widget, as the one on Panel1 is.
QRadioButton* Radio(QButtonGroup* group, QBoxLayout* row, const char* name, const char* caption, int id) {
  auto* r = Named(new QRadioButton(caption, row->parentWidget()), name);
  group->addButton(r, id);
  row->addWidget(r);
  return r;
}

} // namespace

TIntChoiceForm::TIntChoiceForm(QWidget* parent)
    : TShellForm("IntChoiceForm", "interactive line choice", parent) {
  LineMap.ChosenLineCount = 0;
  BuildControls();
  ConnectControls();
  resize(900, 600);
}

TIntChoiceForm::~TIntChoiceForm() = default;

// The Build calls create group boxes that are added to the outer layout afterwards, so their order
// matters. Default states are set while nothing in ConnectControls is connected yet, so they start
// no listing or redraw.
void TIntChoiceForm::BuildControls() {
  auto* outer = new QVBoxLayout(this);
  Panel1 = Named(new QWidget(this), "Panel1");
  auto* choice = new QHBoxLayout(Panel1);
  choice->setContentsMargins(0, 0, 0, 0);
  SetRemoveGroup = new QButtonGroup(this);
  SetRemoveGroup->setObjectName("SetRemoveGroup");
  SetButton = Radio(SetRemoveGroup, choice, "SetButton", "set", 0);
  RemoveButton = Radio(SetRemoveGroup, choice, "RemoveButton", "remove", 1);
  // The button ids follow the order of creation from 0. FormActivate uses those of PlaneGroup as
  // an index into its table of axes.
  SetButton->setChecked(true);
  DirectionGroup = new QButtonGroup(this);
  DirectionGroup->setObjectName("DirectionGroup");
  Direction1 = Radio(DirectionGroup, choice, "Direction1", "X-direction", 0);
  Direction2 = Radio(DirectionGroup, choice, "Direction2", "Y-direction", 1);
  Direction1->setChecked(true);
  PlaneGroup = new QButtonGroup(this);
  PlaneGroup->setObjectName("PlaneGroup");
  PlaneXY = Radio(PlaneGroup, choice, "PlaneXY", "XY-plane", 0);
  PlaneXZ = Radio(PlaneGroup, choice, "PlaneXZ", "XZ-plane", 1);
  PlaneYZ = Radio(PlaneGroup, choice, "PlaneYZ", "YZ-plane", 2);
  PlaneXY->setChecked(true);
  outer->addWidget(Panel1);

  Panel3 = Named(new QWidget(this), "Panel3");
  auto* buttons = new QHBoxLayout(Panel3);
  buttons->setContentsMargins(0, 0, 0, 0);
  SpeedButton1 = Tool(this, buttons, "SpeedButton1", "dir", "enter a new project directory");
  SpeedButton5 = Tool(this, buttons, "SpeedButton5", "1:1",
                      "resets the x- and y-scale values (zoomvalues) to 1 and replots the actual map");
  SpeedButton6 = Tool(this, buttons, "SpeedButton6", "zoom", "enable manual zoom");
  CopyToClipboardButton = Tool(this, buttons, "CopyToClipboardButton", "copy", "copy to clipboard");
  SpeedButton3 = Tool(this, buttons, "SpeedButton3", "print", "print actual map");
  DistortionFree = Check(this, buttons, "DistortionFree", "free of distortion");
  BuildExportControls(buttons);
  BuildBackgroundControls(buttons);
  PlotProfiles = Button(this, buttons, "PlotProfiles", "plot chosen lines");
  CloseButton = Button(this, buttons, "CloseButton", "close");
  buttons->addStretch();
  outer->addWidget(Panel3);
  outer->addWidget(KMLExportGroupBox);
  outer->addWidget(DXFGroupBox);
  outer->addWidget(LoadBackgroundBitmapGroupBox);
  BuildLinePositionControls(outer);

  Panel5 = Named(new QWidget(this), "Panel5");
  auto* files = new QHBoxLayout(Panel5);
  files->setContentsMargins(0, 0, 0, 0);
  FileFilter = Named(new QLineEdit("*.??t", this), "FileFilter");
  // Room for a filter of a few names, however crowded the row.
  FileFilter->setMinimumWidth(FileFilter->fontMetrics().horizontalAdvance("*.??t;*.dat") + 12);
  files->addWidget(FileFilter);
  Filepath = Named(new QComboBox(this), "Filepath");
  Filepath->addItems({"rawdata", "procdata"});
  Filepath->setCurrentText("procdata");
  files->addWidget(Filepath);
  ShowOnlyProfile = Check(this, files, "ShowOnlyProfile", "show profile");
  ShowAllLines = Button(this, files, "ShowAllLines", "show all lines");
  ResetChoice = Button(this, files, "ResetChoice", "reset choice");
  ShowMarkersCheck = Check(this, files, "ShowMarkersCheck", "show markers");
  UseTraceHeaderCoordinates = Check(this, files, "UseTraceHeaderCoordinates", "use traceh.coord.");
  ShowFilenames = Check(this, files, "ShowFilenames", "show filenames");
  ShowPicks = Tool(this, files, "ShowPicks", "show picks", "show picks of pick files");
  ShowPicks->setCheckable(true);
  BuildOverlayControls(buttons, files);
  outer->addWidget(Panel5);
  outer->addWidget(CoordScalingGroupBox);

  auto* body = new QHBoxLayout;
  auto* lists = new QVBoxLayout;
  OutputListBox = Named(new QListWidget(this), "OutputListBox");
  InputListBox = Named(new QListWidget(this), "InputListBox");
  ShowCoordinates = Named(new QLabel("xc:\nyc:", this), "ShowCoordinates");
  lists->addWidget(OutputListBox, 1);
  lists->addWidget(InputListBox, 3);
  lists->addWidget(ShowCoordinates);
  auto* listPanel = Named(new QWidget(this), "Panel2");
  listPanel->setLayout(lists);
  listPanel->setFixedWidth(220);
  body->addWidget(listPanel);
  ScrollBox1 = Named(new QScrollArea(this), "ScrollBox1");
  Image1View = Named(new TLineMapImage(&Image1, ScrollBox1), "Image1");
  ScrollBox1->setWidget(Image1View);
  body->addWidget(ScrollBox1, 1);
  outer->addLayout(body, 1);
  // Made a child of the viewport and kept out of every layout, so the box floats over the map and
  // stays in place while the map scrolls.
  DoubleNameBox = Named(new QListWidget(ScrollBox1->viewport()), "DoubleNameBox");
  DoubleNameBox->setGeometry(10, 10, 200, 120);
  DoubleNameBox->hide();
  // Lets eventFilter see the Delete key pressed in the list of chosen lines.
  OutputListBox->installEventFilter(this);
}

void TIntChoiceForm::ConnectControls() {
  connect(PlaneGroup, &QButtonGroup::idClicked, this, [this](int) { PlaneGroupClick(); });
  // The two buttons list the folder in the same way; true also resets the choice, false keeps it.
  connect(ShowAllLines, &QPushButton::clicked, this, [this] { ShowAllLinesClick(false); });
  connect(ResetChoice, &QPushButton::clicked, this, [this] { ShowAllLinesClick(true); });
  connect(ShowPicks, &QToolButton::clicked, this, [this] { ShowPicksClick(); });
  connect(SpeedButton5, &QToolButton::clicked, this, [this] { SpeedButton5Click(); });
  // Only arms the zoom. The next press in the map starts the rectangle, and its release disarms
  // the zoom again.
  connect(SpeedButton6, &QToolButton::clicked, this, [this] { ManualZoomArmed = true; });
  connect(SpeedButton1, &QToolButton::clicked, this, [] { ProjectDir1Click(); });
  connect(CopyToClipboardButton, &QToolButton::clicked, this, [this] { CopyToClipboardButtonClick(); });
  connect(SpeedButton3, &QToolButton::clicked, this, [this] { SpeedButton3Click(); });
  connect(CloseButton, &QPushButton::clicked, this, [this] { CloseButtonClick(); });
  connect(PlotProfiles, &QPushButton::clicked, this, [this] { PlotProfilesClick(); });
  connect(DistortionFree, &QCheckBox::toggled, this, [this] { UpdateInteractiveChoice(false); });
  // toggled also answers setChecked, so clearing UseTraceHeaderCoordinates in FormClose renews the
  // map as well if the box was on.
  for (QCheckBox* box : {ShowMarkersCheck, UseTraceHeaderCoordinates, ShowFilenames})
    connect(box, &QCheckBox::toggled, this, [this] { UpdateInteractiveChoice(false); });
  // A box of coincident lines was opened for the mode and direction of its
  // click; another mode or direction asks for a new click.
  connect(SetRemoveGroup, &QButtonGroup::idClicked, this, [this] { DoubleNameBox->hide(); });
  connect(DirectionGroup, &QButtonGroup::idClicked, this, [this] { DoubleNameBox->hide(); });
  // "show profile" shows one line at a time: the last one chosen stays.
  connect(ShowOnlyProfile, &QCheckBox::toggled, this, [this](bool on) {
    if (!on) return;
    // Removes from the front until one is left: of A, B and C it is C that stays. The loop ends
    // only because RemoveChosenLine shortens ChosenLines.
    while (LineMap.ChosenLines.size() > 1)
      RemoveChosenLine(0);
    SyncLists();
    RedrawLineMap();
  });
  // Keeps the filter in the settings as it is typed; FormShow puts it back into the edit in mode
  // 1.
  connect(FileFilter, &QLineEdit::textChanged, this,
          [](const QString& text) { Settings.FileNameFilter = text.toStdString(); });
  connect(Filepath, &QComboBox::currentTextChanged, this, [this] { ShowAllLinesClick(false); });
  // itemChanged fires for changes made by the program too, which is why SyncLists and
  // ShowCoincidentLines raise syncing_ while they fill a list.
  connect(InputListBox, &QListWidget::itemChanged, this,
          [this](QListWidgetItem* i) { OnInputItemChanged(i); });
  connect(DoubleNameBox, &QListWidget::itemChanged, this,
          [this](QListWidgetItem* i) { OnDoubleNameItemChanged(i); });
  Image1View->OnMouseDown = [this](int x, int y) { Image1MouseDown(x, y); };
  Image1View->OnMouseMove = [this](int x, int y) { Image1MouseMove(x, y); };
  Image1View->OnMouseUp = [this](int x, int y) { Image1MouseUp(x, y); };
}

// Prepares the window for the given mode. Axes, margins and export buttons are reset for each
// mode; the part after the mode 1 test sets up the choice of lines for the 2D analysis.
void TIntChoiceForm::FormShow(std::int32_t mode) {
  auto& m = LineMap;
  const auto& s = Settings.IntChoice;
  if (s.IntChoiceWindowWidth > 0 && s.IntChoiceWindowHeight > 0) {
    int w = s.IntChoiceWindowWidth, h = s.IntChoiceWindowHeight;
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
      // The size stored by FormClose may stem from a larger screen: a width of 2500 is cut to 1920
      // on a screen that wide.
      w = std::min(w, screen->size().width());
      h = std::min(h, screen->size().height());
    }
    resize(w, h);
  }
  FormActivate();
  // The combos have the entries 0 and 1 only, so any other stored code is brought to the nearer
  // one.
  const int latitude = std::clamp(Settings.LatLongStoreCode, 0, 1);
  KMLLatitudeCoordinate->setCurrentIndex(latitude);
  DXFLatitudeCoordinate->setCurrentIndex(latitude);
  ExportToKml->setChecked(false);
  ExportToDXF1->setChecked(false);
  ExportToDXF->setChecked(false);
  m.LineChoiceMode = mode;
  ShowXYData->setChecked(false);
  XYDataFileName.clear();
  // The 3D window's line view hides the choice controls; the choice modes
  // show them again.
  const bool lines3D = mode == kShowLinesFor3DGenerationMode;
  for (QButtonGroup* g : {SetRemoveGroup, DirectionGroup, PlaneGroup})
    for (QAbstractButton* b : g->buttons()) b->setVisible(!lines3D);
  // For modes other than 1 and the 3D view this line leaves the button as it was.
  if (lines3D || mode == 1) PlotProfiles->setVisible(!lines3D);
  if (IsPickProjectionMode(mode)) ShowPickProjection(mode);
  if (lines3D) ShowLinesFor3DGeneration();
  if (mode != 1) return;
  for (QWidget* w : {Panel1, Panel3, Panel5})
    w->show();
  ProfileLinePanel->hide();
  LoadBackgroundBitmap1->setChecked(false);
  setWindowTitle("interactive 2D-line choice");
  // The limit is handed to ChooseLineAtPoint with each click and matches the four display slots
  // read below.
  m.LineChoiceMaxLines = 4;
  if (!Settings.FileNameFilter.empty()) FileFilter->setText(QString::fromStdString(Settings.FileNameFilter));
  m.ChosenLines.clear();
  const int shown = std::min(4, DisplayWindows.DisplayedLineCount);
  // Slots count from 1 and empty ones are passed over, so three displayed slots with the second
  // empty give two chosen lines.
  for (int slot = 1; slot <= shown; ++slot)
    if (!Header.DataFileNames[static_cast<std::size_t>(slot)].empty())
      m.ChosenLines.push_back(Header.DataFileNames[static_cast<std::size_t>(slot)]);
  m.ChosenLineCount = static_cast<std::int32_t>(m.ChosenLines.size());
  SyncLists();
}

// Takes its input lines from the entries already in InputListBox, so the list has to be filled
// before the call. InputChecked gets one entry per line, as SyncLists and ShowCoincidentLines
// index both together.
void TIntChoiceForm::ShowLinesFor3DGeneration() {
  auto& m = LineMap;
  Panel1->show();
  Panel3->show();
  Panel5->hide();
  ProfileLinePanel->hide();
  setWindowTitle("show lines for 3D-generation");
  m.InputLines.clear();
  for (int i = 0; i < InputListBox->count(); ++i) m.InputLines.push_back(InputListBox->item(i)->text().toStdString());
  m.InputChecked.assign(m.InputLines.size(), false);
  UpdateInteractiveChoice(true);
}

void TIntChoiceForm::FormActivate() {
  auto& m = LineMap;
  // Only the left and bottom margins are kept free, for the axis labels; the plot runs to the top
  // and right edges.
  m.MapMarginTop = m.MapMarginRight = 0;
  m.MapMarginLeft = PlotSettings.AxisLabelWidth;
  m.MapMarginBottom = PlotSettings.AxisLabelHeight;
  static const char* const kAxes[3][2] = {{"X", "Y"}, {"X", "Z"}, {"Y", "Z"}};
  // checkedId is -1 when no button is checked, which would fall outside the table, so the XY plane
  // is used instead.
  const int plane = std::max(0, PlaneGroup->checkedId());
  m.MapHorizontalAxis = kAxes[plane][0];
  m.MapVerticalAxis = kAxes[plane][1];
  // The first letter of these captions is more than display: DirectionLetter reads the axis from
  // it.
  Direction1->setText(QString::fromStdString(m.MapHorizontalAxis) + "-direction");
  Direction2->setText(QString::fromStdString(m.MapVerticalAxis) + "-direction");
  ManualZoomArmed = ZoomDragging = false;
}

void TIntChoiceForm::FormClose() {
  if (Windows.DataAnalysis && Windows.DataAnalysis->interactivechoice1)
    Windows.DataAnalysis->interactivechoice1->setChecked(false);
  if (Windows.DataAnalysis && Windows.DataAnalysis->profileline1)
    Windows.DataAnalysis->profileline1->setChecked(false);
  const std::int32_t mode = LineMap.LineChoiceMode;
  // The mode is read once, and the callbacks run only after the box is cleared.
  if (mode == 3 || mode == 5 || mode == 7) UseTraceHeaderCoordinates->setChecked(false);
  if ((mode == 5 || mode == 7) && OnGeometryViewClosed) OnGeometryViewClosed();
  if (IsPickProjectionMode(mode) && OnPickProjectionClosed) OnPickProjectionClosed();
  Settings.IntChoice.IntChoiceWindowWidth = width();
  Settings.IntChoice.IntChoiceWindowHeight = height();
}

// Copies the controls into LineMap.Options, so that the map code need not know the window. Mode 3
// takes the file name option from its own box.
void TIntChoiceForm::TakeOptions() {
  auto& o = LineMap.Options;
  o.UseTraceHeaderCoordinates = UseTraceHeaderCoordinates->isChecked();
  o.ShowMarkers = ShowMarkersCheck->isChecked();
  const bool positions = LineMap.LineChoiceMode == 3;
  o.ShowFilenames = positions ? ProfileLineShowFilenames->isChecked() : ShowFilenames->isChecked();
  o.DistortionFree = DistortionFree->isChecked();
  o.ShowPicks = ShowPicks->isChecked();
  o.PickInterpolation = PickInterpolation->isChecked();
  o.CrossholeMode = Settings.CrossholeLayout;
  // isHidden tells whether the panel itself was hidden, even while the window is not yet on
  // screen; isVisible would be false then and the options would be lost.
  o.ProfileLinePanelVisible = !ProfileLinePanel->isHidden();
  o.ShowAllCoordinates = ProfileLineShowAllCoordinates->isChecked();
  o.UseLineparts = ProfileLineUseLineparts->isChecked();
  o.ShowShotPositions = ShowShotPositions->isChecked();
  o.UseZCoordinates = UseZCoordinates->isChecked();
  o.ViewAsPoints = ProfileLineViewAsPoints->isChecked();
  o.ShowOtherLines = profileLineShowOtherLines->isChecked();
  o.UseLayerShowColors = !ProfileLinePanel2->isHidden() && UseLayerShowColors->isChecked();
  o.ContourLines.clear();
  // The contour lines are the first and the last input line, so the list must not be empty. With a
  // single line both entries are the same.
  if (positions && !Fixed3DContourLines->isHidden() && Fixed3DContourLines->isChecked() &&
      !LineMap.InputLines.empty())
    o.ContourLines = {LineMap.InputLines.front(), LineMap.InputLines.back()};
  TakeScalingOptions();
}

// Options come first, then the lines are renewed for the size of the plot, which is the bitmap
// without its margins, and last the lists and the map follow the result.
void TIntChoiceForm::UpdateInteractiveChoice(bool reset) {
  TakeOptions();
  const auto& m = LineMap;
  UpdateLineMapLines(reset, Image1.Width() - m.MapMarginLeft - m.MapMarginRight,
                     Image1.Height() - m.MapMarginTop - m.MapMarginBottom);
  SyncLists();
  RedrawLineMap();
  if (ShowCurrentPicks->isChecked() && !Panel5->isHidden() && PickRedrawReplotsMap) {
    // Cleared during the call, so that drawing the picks does not start another replot and lead
    // back into this method; raised again for later pick changes.
    PickRedrawReplotsMap = false;
    ActualizeCurrentPicks(false, PickDrawing.PickColorPanel, 2);
    PickRedrawReplotsMap = true;
  }
}

// Repaints the whole map from LineMap without renewing the lines. The layers go from back to
// front: white, background picture, lines, then the extra points.
void TIntChoiceForm::RedrawLineMap() {
  auto& m = LineMap;
  TakeOptions();
  ApplyManualCoordinateScaling();
  Image1.SetBounds(Image1.Width(), Image1.Height());
  Image1.Canvas().Brush = {clWhite, TBrushStyle::Solid};
  Image1.Canvas().FillRect({0, 0, Image1.Width(), Image1.Height()});
  const int plotWidth = Image1.Width() - m.MapMarginLeft - m.MapMarginRight;
  const int plotHeight = Image1.Height() - m.MapMarginTop - m.MapMarginBottom;
  if (BackgroundOn() && plotWidth > 0 && plotHeight > 0 && !MapRangeUnset(m)) {
    // The scale is needed before the lines are painted, because the background is placed with it.
    // A range of 0 to 100 over 500 pixels gives 0.2 units per pixel.
    m.MapXUnitsPerPixel = (m.MapXMax - m.MapXMin) / plotWidth;
    m.MapYUnitsPerPixel = (m.MapYMax - m.MapYMin) / plotHeight;
    ShowBackgroundBitmap();
  }
  // A pick projection is painted even when there are no lines to show.
  if (m.MapLineCount > 0 || IsPickProjectionMode(m.LineChoiceMode))
    PaintLineMap(Image1.Canvas(), m.MapMarginTop, m.MapMarginLeft, plotHeight, plotWidth);
  DrawXYDataPoints();
  // Keeps a second copy of the finished map, taken before any pick, position mark or zoom
  // rectangle is drawn on it by the callers.
  Image1Work.SetSize(Image1.Width(), Image1.Height());
  Image1Work.Canvas().CopyRect({0, 0, Image1.Width(), Image1.Height()}, Image1.Canvas(),
                               {0, 0, Image1.Width(), Image1.Height()});
  // The view takes the size of the bitmap, from which the scroll area derives its scroll bars.
  Image1View->resize(Image1.Width(), Image1.Height());
  Image1View->update();
}

// Fits the bitmap to the visible area and so undoes a zoom: a viewport 604 pixels wide gives a map
// of 600. At least one pixel is kept for a tiny viewport.
void TIntChoiceForm::SpeedButton5Click() {
  const QSize view = ScrollBox1->viewport()->size();
  Image1.SetBounds(std::max(1, view.width() - 4), std::max(1, view.height() - 4));
  UpdateInteractiveChoice(false);
  if (!ShowCurrentPicks->isChecked() && !ShowActualPicks->isChecked()) return;
  // The current trace and the picks, drawn once (not by a replot each).
  PickRedrawReplotsMap = false;
  const auto& h = TraceIo.TraceHeader();
  ActualizeActPosition(true, clRed, h.ReceiverX, h.ReceiverY, 3);
  ActualizeCurrentPicks(false, PickDrawing.PickColorPanel, 2);
  PickRedrawReplotsMap = true;
}

// Lists the chosen folder afresh with the file filter and unchecks all input lines. An open box of
// coincident lines is hidden, as its entries belong to the former list.
void TIntChoiceForm::ShowAllLinesClick(bool resetChoice) {
  auto& m = LineMap;
  const bool raw = Filepath->currentText() == "rawdata";
  m.LineDirectory = Settings.ProjectDirectory + (raw ? "/ROHDATA/" : "/PROCDATA/");
  m.InputLines = ListLinesOfFolder(m.LineDirectory, FileFilter->text().toStdString(), raw);
  m.InputChecked.assign(m.InputLines.size(), false);
  DoubleNameBox->hide();
  // The bitmap has no usable size yet, so it is fitted first. That update never resets the choice,
  // so a wanted reset needs a second one.
  if (Image1.Width() <= 1) {
    SpeedButton5Click();
    if (resetChoice) UpdateInteractiveChoice(true);
    return;
  }
  UpdateInteractiveChoice(resetChoice);
}

void TIntChoiceForm::PlaneGroupClick() {
  // The axes have to be changed before the lines are renewed, or the map would still show the
  // former plane.
  FormActivate();
  ShowAllLinesClick(false);
}

void TIntChoiceForm::SyncLists() {
  const auto& m = LineMap;
  // Filling the lists emits itemChanged for the check marks; the flag makes the handlers ignore
  // these, which would otherwise be taken for clicks by the user.
  syncing_ = true;
  OutputListBox->clear();
  for (const std::string& c : m.ChosenLines)
    OutputListBox->addItem(QString::fromStdString(c));
  InputListBox->clear();
  for (std::size_t i = 0; i < m.InputLines.size(); ++i) {
    auto* item = new QListWidgetItem(QString::fromStdString(m.InputLines[i]), InputListBox);
    item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
    item->setCheckState(i < m.InputChecked.size() && m.InputChecked[i] ? Qt::Checked : Qt::Unchecked);
  }
  syncing_ = false;
}

void TIntChoiceForm::OnInputItemChanged(QListWidgetItem* item) {
  if (syncing_) return;
  // The item is read before SyncLists, because clearing the list there deletes it.
  InputLineCheckChanged(InputListBox->row(item), item->checkState() == Qt::Checked, SetButton->isChecked(),
                        RemoveButton->isChecked());
  SyncLists();
  RedrawLineMap();
}

void TIntChoiceForm::ShowCoincidentLines(const std::vector<std::int32_t>& lines) {
  const auto& m = LineMap;
  syncing_ = true;
  DoubleNameBox->clear();
  for (std::int32_t n : lines) {
    auto* item = new QListWidgetItem(QString::fromStdString(m.InputLines[static_cast<std::size_t>(n - 1)]),
                                     DoubleNameBox);
    item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
    item->setCheckState(m.InputChecked[static_cast<std::size_t>(n - 1)] ? Qt::Checked : Qt::Unchecked);
  }
  syncing_ = false;
  DoubleNameBox->show();
  DoubleNameBox->raise();
}

void TIntChoiceForm::OnDoubleNameItemChanged(QListWidgetItem* item) {
  if (syncing_) return;
  // The name is kept because listing the folder again rebuilds InputLines, and a position from
  // before may no longer fit; the line is then looked up by name.
  const std::string text = item->text().toStdString();
  const bool checked = item->checkState() == Qt::Checked;
  if (ShowOnlyProfile->isChecked()) ShowAllLinesClick(true);
  const auto& m = LineMap;
  for (std::size_t i = 0; i < m.InputLines.size(); ++i)
    if (m.InputLines[i] == text)
      InputLineCheckChanged(static_cast<std::int32_t>(i), checked, SetButton->isChecked(),
                            RemoveButton->isChecked());
  DoubleNameBox->hide();
  SyncLists();
  RedrawLineMap();
}

// Follows the plane shown: in the XZ plane the second button reads "Z-direction" and gives 'Z'.
// With no button checked the answer is 'X'.
char TIntChoiceForm::DirectionLetter() const {
  const QString text = DirectionGroup->checkedButton() ? DirectionGroup->checkedButton()->text() : "X";
  return text.isEmpty() ? 'X' : text.at(0).toLatin1();
}

void TIntChoiceForm::Image1MouseDown(int x, int y) {
  ShowCursorCoordinates(x, y);
  // An armed zoom takes the press for itself, so dragging a rectangle chooses no line.
  if (ManualZoomArmed) {
    MouseDownX = MouseMoveX = x;
    MouseDownY = MouseMoveY = y;
    ZoomDragging = true;
    return;
  }
  if (LineMap.LineChoiceMode == 7) return;
  double mx = 0, my = 0;
  // Converted before a possible reset of the choice, which redraws the map and may change the
  // scale the pixel refers to.
  MapCoordinatesOfPixel(x, y, mx, my);
  if (ShowOnlyProfile->isChecked()) ShowAllLinesClick(true);
  const auto coincident = ChooseLineAtPoint(LineMap.LineChoiceMaxLines, mx, my, DirectionLetter(),
                                            SetButton->isChecked(), RemoveButton->isChecked());
  // Several lines lie at the point, so nothing is redrawn yet; the user decides in the box and
  // OnDoubleNameItemChanged completes the choice.
  if (!coincident.empty()) {
    ShowCoincidentLines(coincident);
    return;
  }
  DoubleNameBox->hide();
  SyncLists();
  RedrawLineMap();
}

void TIntChoiceForm::DrawZoomRectangle(int x, int y) {
  TCanvas& c = Image1.Canvas();
  c.Brush.Style = TBrushStyle::Clear;
  // The NotXor pen inverts what lies below, so drawing the same rectangle a second time restores
  // the map. Pen and brush are put back afterwards for the next painter.
  c.Pen = {clBlack, 2, TPenStyle::Solid, TPenMode::NotXor};
  c.Rectangle(MouseDownX, MouseDownY, x, y);
  c.Pen = TPen{};
  c.Brush.Style = TBrushStyle::Solid;
}

void TIntChoiceForm::Image1MouseMove(int x, int y) {
  ShowCursorCoordinates(x, y);
  if (ManualZoomArmed && ZoomDragging) {
    // The first call erases the rectangle at the last position and the second draws the new one,
    // so the last position may be updated only after both.
    DrawZoomRectangle(MouseMoveX, MouseMoveY);
    DrawZoomRectangle(x, y);
    Image1View->update();
  }
  MouseMoveX = x;
  MouseMoveY = y;
}

void TIntChoiceForm::Image1MouseUp(int x, int y) {
  ShowCursorCoordinates(x, y);
  if (!ManualZoomArmed || !ZoomDragging) return;
  // Erases the last rectangle. The zoom is disarmed before FinishZoom, so each press of the zoom
  // button serves for one drag.
  DrawZoomRectangle(MouseMoveX, MouseMoveY);
  ManualZoomArmed = ZoomDragging = false;
  FinishZoom(x, y);
}

void TIntChoiceForm::FinishZoom(int x, int y) {
  auto& m = LineMap;
  const int w = std::abs(x - MouseDownX), h = std::abs(y - MouseDownY);
  // A press without a real drag gives no range and would divide by zero below; only the erased
  // rectangle is shown.
  if (w < 1 || h < 1) {
    Image1View->update();
    return;
  }
  double x0 = 0, y0 = 0;
  // The upper left corner is converted while the old scale still holds; after the update the same
  // pixel would mean another place.
  MapCoordinatesOfPixel(std::min(x, MouseDownX), std::min(y, MouseDownY), x0, y0);
  const QSize view = ScrollBox1->viewport()->size();
  // The bitmap grows until the dragged part fills the view: with a viewport of 604, a map of 600
  // and a drag of 150 pixels, the width becomes 600 * 600 / 150 = 2400.
  std::int32_t width = platform::Round32(static_cast<double>(view.width() - 4) * Image1.Width() / w);
  std::int32_t height = platform::Round32(static_cast<double>(view.height() - 4) * Image1.Height() / h);
  if (LimitBitmapSize(width, height))
    platform::ShowInformation("choosen zoom range too small - range has been automatically enlarged");
  Image1.SetBounds(width, height);
  UpdateInteractiveChoice(false);
  // The margin is added as Round32Plus does: a map range of no width (units
  // per pixel of 0) saturates the position instead of wrapping it.
  ScrollBox1->horizontalScrollBar()->setValue(
      platform::Round32Plus((x0 - m.MapXMin) / m.MapXUnitsPerPixel, m.MapMarginLeft));
  ScrollBox1->verticalScrollBar()->setValue(
      platform::Round32Plus((m.MapYMax - y0) / m.MapYUnitsPerPixel, m.MapMarginTop));
}

void TIntChoiceForm::ShowCursorCoordinates(int px, int py) {
  double x = 0, y = 0;
  MapCoordinatesOfPixel(px, py, x, y);
  ShowCoordinates->setText(
      QString::fromStdString("xc: " + FormatCursorCoordinate(x) + "\nyc: " + FormatCursorCoordinate(y)));
}

void TIntChoiceForm::ShowPicksClick() {
  auto& m = LineMap;
  // Released, the button empties the pick set and redraws the map without opening the dialog.
  if (!ShowPicks->isChecked()) {
    ClearPickSet(m.MapPicks, m.MapPickCount);
    RedrawLineMap();
    return;
  }
  PickDialogFiles.clear();
  const std::string folder = Settings.ProjectDirectory + "/LINEDATA/";
  const int result = platform::Dialogs::RunModal("ShowPicksOpenDialog", [&] {
    QFileDialog dialog(this, "open", platform::PathToQString(folder));
    dialog.setNameFilters(platform::FileDialogNameFilters("pick data (*.PCK,*.TRV)|*.PCK;*.TRV"));
    dialog.setFileMode(QFileDialog::ExistingFiles);
    if (dialog.exec() != QDialog::Accepted) return static_cast<int>(platform::mrCancel);
    for (const QString& f : dialog.selectedFiles())
      PickDialogFiles.push_back(platform::QStringToPath(f));
    return static_cast<int>(platform::mrOk);
  });
  if (result == platform::mrOk) {
    std::vector<std::string> files = PickDialogFiles;
    // Files are read in the order of their names, whatever order the dialog returns; only the
    // first is read with the i == 0 argument true.
    std::sort(files.begin(), files.end());
    for (std::size_t i = 0; i < files.size(); ++i) {
      bool error = false;
      ReadPickFile(m.MapPickCount, m.MapPicks, error, files[i], i == 0, false, false, kPickKindBinary, false);
    }
  }
  // The button stays down only if there are picks to show. After a cancelled dialog, picks read
  // earlier are still there and keep it down.
  ShowPicks->setChecked(m.MapPickCount > 0);
  RedrawLineMap();
}

void TIntChoiceForm::CopyToClipboardButtonClick() {
  // Copies the bitmap in its full size, including parts scrolled out of view and whatever has been
  // drawn on it.
  QGuiApplication::clipboard()->setImage(Image1.Picture().Picture());
}

void TIntChoiceForm::HandBack() {
  // Only the line choice of mode 1 feeds the data analysis; the other modes return without
  // loading. The names are handed over before the load is started.
  if (LineMap.LineChoiceMode != 1) return;
  HandChosenLinesToDataAnalysis();
  LoadDataClick(TDataAnalysisSender::IntChoiceForm);
}

void TIntChoiceForm::PlotProfilesClick() { HandBack(); }

void TIntChoiceForm::CloseButtonClick() {
  ClearPickSet(LineMap.MapPicks, LineMap.MapPickCount);
  if (ShowPicks->isChecked()) {
    // setChecked emits no clicked signal, so ShowPicksClick does not run and the map is redrawn
    // here.
    ShowPicks->setChecked(false);
    RedrawLineMap();
  }
  ExportToDXF1->setChecked(false);
  ExportToDXF->setChecked(false);
  HandBack();
  close();
}

// Qt routes show() and hide() through this method, so both pass JoinActiveModalWindow before the
// base class acts.
void TIntChoiceForm::setVisible(bool visible) {
  JoinActiveModalWindow(visible);
  TShellForm::setVisible(visible);
}

void TIntChoiceForm::resizeEvent(QResizeEvent* event) {
  TShellForm::resizeEvent(event);
  // Each resize fits the map to the new view again, which also drops a manual zoom. Sizes set
  // before the window is shown, as in the constructor, are skipped.
  if (isVisible()) SpeedButton5Click();
}

bool TIntChoiceForm::eventFilter(QObject* watched, QEvent* event) {
  if (watched == OutputListBox && event->type() == QEvent::KeyPress &&
      static_cast<QKeyEvent*>(event)->key() == Qt::Key_Delete) {
    OutputListBoxKeyDown();
    // Returning true consumes the key, so the list box does not handle it as well.
    return true;
  }
  return TShellForm::eventFilter(watched, event);
}

void TIntChoiceForm::OutputListBoxKeyDown() {
  // currentRow is -1 when nothing is selected. The lists are then rebuilt, since the removal
  // changes LineMap and not the list box.
  if (OutputListBox->currentRow() < 0) return;
  RemoveChosenLine(OutputListBox->currentRow());
  SyncLists();
  RedrawLineMap();
}
