/*
 * Shows the page to be printed and lets the user place comment boxes on it, by mouse on the image
 * or by number in the edits. Both ways change one working page, HeaderBoxes.CurrentHeaderPage, and
 * DrawPreview then paints that page anew. StoreBoxControls carries the controls to the page and
 * ShowBoxControls carries the page to the controls, with controlsReady_ keeping the second from
 * setting off the first. The numbered entries of HeaderPages are copies, brought up to date when
 * the page changes, when the boxes are copied to all pages and when printing starts. Open has to
 * run before the pages are used, because it measures the print and sets up the page count and the
 * copies.
 */
#include "windows/graphics/PrintPreviewForm.h"

#include "base/NumberText.h"
#include "datafile/ProjectTree.h"
#include "datafile/RectRoutines.h"
#include "graphics/Canvas.h"
#include "graphics/printing/PrintSetupState.h"
#include "graphics/printing/PrinterMetrics.h"
#include "graphics/printing/ProfilePrint.h"
#include "model/HeaderGlobals.h"
#include "model/PrintSettings.h"
#include "model/Settings.h"
#include "platform/Dialogs.h"
#include "platform/FloatText.h"
#include "platform/widgets/FormHelpers.h"
#include "windows/graphics/DataZoomForm.h"
#include "windows/graphics/PrintSetupForm.h"

#include <QCheckBox>
#include <QClipboard>
#include <QGuiApplication>
#include <QPainter>
#include <QFileDialog>
#include <QGridLayout>
#include <QGroupBox>
#include <QImageReader>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMouseEvent>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QTimer>
#include <QToolButton>

#include <algorithm>
#include <cmath>

namespace {

constexpr const char* kHeaderFilter = "header-files(*.hea)|*.hea";
constexpr const char* kManyPages =
    "number of print pages > 1 - the profile itself is not shown but you only may define the print headers";
constexpr const char* kZoomEnlarged = "choosen zoom range too small - range has been automatically enlarged";
constexpr const char* kPictureNotRead = "picture could not be loaded - please check format";

// Unscoped on purpose of use: the values are handed to HeaderFileClick as a plain int.
enum THeaderFileKind { kLoad, kAdd, kSave };

QPushButton* Button(QWidget* parent, QGridLayout* grid, int row, int column, const char* name,
                    const char* caption, const char* hint = nullptr) {
  auto* b = new QPushButton(caption, parent);
  b->setObjectName(name);
  // In a dialog Qt makes push buttons auto-default, so Enter in an edit would press one of them.
  // Switched off, Enter cannot start the print or close the window while a number is typed.
  b->setAutoDefault(false);
  if (hint) b->setToolTip(hint);
  grid->addWidget(b, row, column);
  return b;
}

QToolButton* ToolButton(QWidget* parent, QGridLayout* grid, int row, int column, const char* name,
                        const char* caption, const char* hint) {
  auto* b = new QToolButton(parent);
  b->setObjectName(name);
  b->setText(caption);
  b->setToolTip(hint);
  grid->addWidget(b, row, column);
  return b;
}

// Takes two grid columns, the label in column and the edit in column + 1, so the next free one is
// column + 2. The line panels rely on this: X-Pos. starts at 3, its up/down pair sits at 5 and
// Y-Pos. starts at 6. Spin uses the columns the same way.
QLineEdit* Edit(QWidget* parent, QGridLayout* grid, int row, int column, const QString& name,
                const char* caption, const char* hint = nullptr) {
  auto* label = new QLabel(caption, parent);
  grid->addWidget(label, row, column);
  auto* e = new QLineEdit(parent);
  e->setObjectName(name);
  if (hint) e->setToolTip(hint);
  grid->addWidget(e, row, column + 1);
  return e;
}

QSpinBox* Spin(QWidget* parent, QGridLayout* grid, int row, int column, const char* name, const char* caption,
               int min, int max, const char* hint = nullptr) {
  grid->addWidget(new QLabel(caption, parent), row, column);
  auto* s = new QSpinBox(parent);
  s->setObjectName(name);
  s->setRange(min, max);
  if (hint) s->setToolTip(hint);
  grid->addWidget(s, row, column + 1);
  return s;
}

// An up/down pair: buttons "Up" and "Down" inside a widget of the name.
QWidget* UpDown(QWidget* parent, QGridLayout* grid, int row, int column, const QString& name) {
  auto* w = new QWidget(parent);
  w->setObjectName(name);
  auto* g = new QGridLayout(w);
  g->setContentsMargins(0, 0, 0, 0);
  g->setSpacing(0);
  for (const char* which : {"Up", "Down"}) {
    auto* b = new QToolButton(w);
    b->setObjectName(which);
    b->setArrowType(which[0] == 'U' ? Qt::UpArrow : Qt::DownArrow);
    g->addWidget(b, which[0] == 'U' ? 0 : 1, 0);
  }
  grid->addWidget(w, row, column);
  return w;
}

// Calls step with 1 for "Up" and -1 for "Down". Each connection holds its own copy of step, so
// whatever step captures must stay valid on its own; the callers capture this and plain indexes.
// The context object ends the connections when it is destroyed.
template <typename F> void OnUpDown(QWidget* upDown, QObject* context, F step) {
  QObject::connect(upDown->findChild<QToolButton*>("Up"), &QToolButton::clicked, context,
                   [step] { step(1); });
  QObject::connect(upDown->findChild<QToolButton*>("Down"), &QToolButton::clicked, context,
                   [step] { step(-1); });
}

// Seven significant digits hide the noise of single precision: 0.1 shows as 0.1 and not as
// 0.100000001. StoreBoxControls reads these texts back, so a value shown and stored again is
// rounded to seven digits.
std::string General(float v) { return platform::FormatGeneral(v, 7); }

// A number of an edit; a text that is no number (yet, while typing) keeps
// the value.
void ReadSingle(const QLineEdit* edit, float& value) {
  try {
    TextToSingle(platform::EditText(edit), value);
  } catch (const EConvertError&) {
  }
}

// Fills an edit without its textChanged signal. Otherwise every value shown would come back
// through ControlChanged as if the user had typed it.
void SetText(QLineEdit* edit, const std::string& text) {
  const QSignalBlocker quiet(edit);
  platform::SetEditText(edit, text);
}

// Cuts at the last slash of either kind, so "a/b\line.dat" gives "line.dat". A name without a
// slash is returned as it is, and one that ends in a slash gives an empty text.
std::string WithoutDirectory(const std::string& name) {
  const auto at = name.find_last_of("\\/");
  return at == std::string::npos ? name : name.substr(at + 1);
}

// The working page, which all box editing changes. It is separate from the entries of HeaderPages,
// so an edit does not reach the entry of its page until it is copied there.
TPrintHeaderPage& Page() { return HeaderBoxes.CurrentHeaderPage; }

} // namespace

TPrintPreviewForm::TPrintPreviewForm(TKorvexPrint* setup, QWidget* parent)
    : TShellForm("PrintPreviewForm", "print preview", parent), setup_(setup) {
  ResetAllHeaderBoxes();
  BuildLinePanels();
  BuildBoxPanel();
  BuildControlPanel();
  // Created without a parent because setWidget below hands the ownership to the scroll area. Mouse
  // tracking makes moves arrive with no button pressed, which the coordinate display needs; the
  // event filter turns the mouse events into the ImageMouse calls.
  Image1 = new TImageControl();
  Image1->setObjectName("Image1");
  Image1->setMouseTracking(true);
  Image1->installEventFilter(this);
  ScrollBox = new QScrollArea(this);
  ScrollBox->setObjectName("ScrollBox1");
  ScrollBox->setWidget(Image1);
  auto* grid = new QGridLayout(this);
  grid->addWidget(BoxParameters, 0, 0);
  grid->addWidget(BoxPanel, 1, 0);
  grid->addWidget(ControlPanel, 2, 0);
  grid->addWidget(ScrollBox, 0, 1, 3, 1);
  grid->setColumnStretch(1, 1);
  // Comes after the three Build calls, since it uses the controls they create.
  Connect();
  resize(1100, 760);
}

void TPrintPreviewForm::BuildLinePanels() {
  BoxParameters = new QGroupBox("box parameters/input", this);
  BoxParameters->setObjectName("BoxParameters");
  auto* g = new QGridLayout(BoxParameters);
  static const char* fontNames[] = {"TextFont1", "textFont2", "TextFont3",
                                    "TextFont4", "TextFont5", "TextFont6"};
  for (int i = 0; i < 6; ++i) {
    TLinePanel& l = Lines[static_cast<std::size_t>(i)];
    const QString n = QString::number(i + 1);
    g->addWidget(new QLabel(n + ".", BoxParameters), i, 0);
    l.Text = new QLineEdit(BoxParameters);
    l.Text->setObjectName("TextEdit" + n);
    g->addWidget(l.Text, i, 1);
    l.Font = Button(BoxParameters, g, i, 2, fontNames[i], "font");
    l.X = Edit(BoxParameters, g, i, 3, "XPosEdit" + n, "X-Pos.");
    l.XUpDown = UpDown(BoxParameters, g, i, 5, "XPosUpDown" + n);
    l.Y = Edit(BoxParameters, g, i, 6, "YPosEdit" + n, "Y-Pos.");
    l.YUpDown = UpDown(BoxParameters, g, i, 8, "YPosUpDown" + n);
  }
}

void TPrintPreviewForm::BuildBoxPanel() {
  BoxPanel = new QGroupBox(this);
  BoxPanel->setObjectName("BoxPanel");
  auto* g = new QGridLayout(BoxPanel);
  XposEdit = Edit(BoxPanel, g, 0, 0, "XposEdit", "X-Pos.");
  XPosUpDown = UpDown(BoxPanel, g, 0, 2, "XPosUpDown");
  YposEdit = Edit(BoxPanel, g, 0, 3, "YposEdit", "Y-Pos.");
  YPosUpDown = UpDown(BoxPanel, g, 0, 5, "YPosUpDown");
  WidthEdit = Edit(BoxPanel, g, 1, 0, "WidthEdit", "width");
  WidthUpDown = UpDown(BoxPanel, g, 1, 2, "WidthUpDown");
  HeightEdit = Edit(BoxPanel, g, 1, 3, "HeightEdit", "height");
  HeightUpDown = UpDown(BoxPanel, g, 1, 5, "HeightUpDown");
  BoxFrameStyle = Spin(BoxPanel, g, 2, 0, "BoxFrameStyle", "pen width", 0, 100);
  DegreeEdit = Spin(BoxPanel, g, 2, 3, "DegreeEdit", "degree\xC2\xB0", 0, 360);
  BoxFrameColor = Button(BoxPanel, g, 3, 0, "BoxFrameColor", "frame");
  BoxFillColor = Button(BoxPanel, g, 3, 1, "BoxFillColor", "fill");
  BoxTransparentBox = new QCheckBox("transparent", BoxPanel);
  BoxTransparentBox->setObjectName("BoxTransparentBox");
  BoxTransparentBox->setToolTip("if activated the box is transparent");
  g->addWidget(BoxTransparentBox, 3, 3);
  BoxPCXFileBox = new QCheckBox("bitmap-file", BoxPanel);
  BoxPCXFileBox->setObjectName("BoxPCXFileBox");
  BoxPCXFileBox->setToolTip("if activated a bitmapfile can be loaded into the box, e.g. a logo");
  g->addWidget(BoxPCXFileBox, 3, 4);
}

void TPrintPreviewForm::BuildControlPanel() {
  ControlPanel = new QGroupBox(this);
  ControlPanel->setObjectName("ControlPanel");
  auto* g = new QGridLayout(ControlPanel);
  ShowCoordinates = new QListWidget(ControlPanel);
  ShowCoordinates->setObjectName("ShowCoordinates");
  ShowCoordinates->addItems({"x:", "y:"});
  ShowCoordinates->setMaximumHeight(48);
  g->addWidget(ShowCoordinates, 0, 0, 1, 2);
  ResetPlotButton =
      ToolButton(ControlPanel, g, 1, 0, "ResetPlotButton", "reset",
                 "resets the x- and y-scale values (zoomvalues) to 1 and replots the actual map");
  ZoomButton = ToolButton(ControlPanel, g, 1, 1, "ZoomButton", "zoom", "enable manual zoom");
  ZoomButton->setCheckable(true);
  PlotButton = ToolButton(ControlPanel, g, 1, 2, "PlotButton", "plot", "replot the actual map");
  PrintButton = Button(ControlPanel, g, 1, 3, "PrintButton", "print");
  CloseButton = Button(ControlPanel, g, 1, 4, "CloseButton", "close");
  // The number 0 stands for no selected box. The handlers that work on the selected box therefore
  // check for at least 1 and then use box - 1 as the array index.
  BoxNumberEdit = Spin(ControlPanel, g, 2, 0, "BoxNumberEdit", "box nr.", 0, kHeaderBoxCount);
  ChangeSizeEdit =
      Edit(ControlPanel, g, 2, 2, "ChangeSizeEdit", "change size",
           "enter the size of the changes of the x-,y-positions when using the up- and down options");
  PrintPageLabel = new QLabel("page (max.", ControlPanel);
  PrintPageLabel->setObjectName("PrintPageLabel");
  g->addWidget(PrintPageLabel, 3, 0);
  PrintPageNumber = new QSpinBox(ControlPanel);
  PrintPageNumber->setObjectName("PrintPageNumber");
  PrintPageNumber->setToolTip("choose the wanted print page for defining the print headers");
  PrintPageNumber->setRange(1, 1);
  g->addWidget(PrintPageNumber, 3, 1);
  ResetActHeader =
      Button(ControlPanel, g, 4, 0, "ResetActHeader", "reset act", "reset all parameters of the actual box");
  resetAllHeaders = Button(ControlPanel, g, 4, 1, "resetAllHeaders", "reset all",
                           "reset the parameters of all comment boxes");
  LoadHeader = Button(ControlPanel, g, 4, 2, "LoadHeader", "load", "load the boxes from file");
  SaveHeader = Button(ControlPanel, g, 4, 3, "SaveHeader", "save", "save the boxes to file");
  AddHeader = Button(ControlPanel, g, 4, 4, "AddHeader", "add",
                     "add header boxes (one additional file) to the actual ones");
  TakeOver = Button(ControlPanel, g, 5, 0, "TakeOver", "copy to all pages");
}

void TPrintPreviewForm::Connect() {
  for (QLineEdit* e : {XposEdit, YposEdit, WidthEdit, HeightEdit})
    connect(e, &QLineEdit::textChanged, this, [this] { ControlChanged(); });
  connect(BoxFrameStyle, &QSpinBox::valueChanged, this, [this] { ControlChanged(); });
  connect(BoxTransparentBox, &QCheckBox::toggled, this, [this] { ControlChanged(); });
  // The angle is written here because StoreBoxControls leaves it out. The check of controlsReady_
  // keeps the value that ShowBoxControls sets from being stored as an edit.
  connect(DegreeEdit, &QSpinBox::valueChanged, this, [this](int v) {
    const int box = SelectedBox();
    if (box < 1 || box > kHeaderBoxCount || !controlsReady_) return;
    StoreBoxControls();
    Page().BoxDegree[static_cast<std::size_t>(box - 1)] = v;
    DrawPreview(false, false);
  });
  connect(ChangeSizeEdit, &QLineEdit::textChanged, this,
          [this] { ReadSingle(ChangeSizeEdit, PrintPreviewState.HeaderStep); });
  OnUpDown(XPosUpDown, this, [this](int sign) { StepBox(0, sign); });
  OnUpDown(YPosUpDown, this, [this](int sign) { StepBox(1, sign); });
  OnUpDown(WidthUpDown, this, [this](int sign) { StepBox(2, sign); });
  OnUpDown(HeightUpDown, this, [this](int sign) { StepBox(3, sign); });
  for (int i = 0; i < 6; ++i)
    ConnectLinePanel(i);
  connect(BoxFrameColor, &QPushButton::clicked, this, [this] { ColorClick(true); });
  connect(BoxFillColor, &QPushButton::clicked, this, [this] { ColorClick(false); });
  // Uses clicked and not toggled: Qt does not send clicked when the state is set from code, so
  // showing a box that has a picture opens no file dialog.
  connect(BoxPCXFileBox, &QCheckBox::clicked, this, [this] { BitmapBoxClick(); });
  connect(BoxNumberEdit, &QSpinBox::valueChanged, this, [this](int v) {
    // Only boxes that exist can be selected. With two boxes, entering 5 sets the value back to 2;
    // that change runs this handler again, and the inner call shows box 2 and draws, so the outer
    // one just returns. Code that adds a box must therefore raise BoxCount before it sets the
    // number.
    if (v > Page().BoxCount) {
      BoxNumberEdit->setValue(Page().BoxCount);
      return;
    }
    ShowBoxControls();
    DrawPreview(false, true);
  });
  connect(ResetPlotButton, &QToolButton::clicked, this, [this] {
    FitImage();
    DrawPreview(true, true);
  });
  connect(ZoomButton, &QToolButton::clicked, this, [this] { zoomMode_ = true; });
  connect(PlotButton, &QToolButton::clicked, this, [this] {
    StoreBoxControls();
    DrawPreview(true, true);
  });
  connect(PrintPageNumber, &QSpinBox::valueChanged, this, [this](int page) { PageChanged(page); });
  connect(TakeOver, &QPushButton::clicked, this, [this] {
    // Pages are counted from 1, and each one gets its own copy of the working page, so later edits
    // on one page do not show up on the others.
    for (int p = 1; p <= pageCount_; ++p)
      HeaderBoxes.HeaderPages[static_cast<std::size_t>(p)] = std::make_unique<TPrintHeaderPage>(Page());
  });
  connect(ResetActHeader, &QPushButton::clicked, this, [this] { ResetActHeaderClick(); });
  connect(resetAllHeaders, &QPushButton::clicked, this, [this] { ResetAllHeadersClick(); });
  connect(LoadHeader, &QPushButton::clicked, this, [this] { HeaderFileClick(kLoad); });
  connect(AddHeader, &QPushButton::clicked, this, [this] { HeaderFileClick(kAdd); });
  connect(SaveHeader, &QPushButton::clicked, this, [this] { HeaderFileClick(kSave); });
  connect(PrintButton, &QPushButton::clicked, this, [this] { PrintButtonClick(); });
  connect(CloseButton, &QPushButton::clicked, this, [this] { close(); });
}

void TPrintPreviewForm::ConnectLinePanel(int i) {
  const TLinePanel& l = Lines[static_cast<std::size_t>(i)];
  for (QLineEdit* e : {l.Text, l.X, l.Y})
    connect(e, &QLineEdit::textChanged, this, [this] { ControlChanged(); });
  OnUpDown(l.XUpDown, this, [this, i](int sign) { StepLine(i, false, sign); });
  OnUpDown(l.YUpDown, this, [this, i](int sign) { StepLine(i, true, sign); });
  connect(l.Font, &QPushButton::clicked, this, [this, i] { FontClick(i); });
}

int TPrintPreviewForm::SelectedBox() const { return BoxNumberEdit->value(); }

// Starts a preview session. The image is fitted first because its width goes into the trial print,
// and that print must be done before the page count is read. The working page is not cleared here,
// so boxes already on it stay and belong to page 1, while the stored pages begin empty.
void TPrintPreviewForm::Open() {
  mouseDown_ = resizing_ = zoomMode_ = false;
  controlsReady_ = true;
  SetText(ChangeSizeEdit, General(PrintPreviewState.HeaderStep));
  selectedBox_ = 0;
  FitImage();
  // Cleared first so that a failed measurement does not leave the layout of an earlier print
  // behind. A calling window that can measure its own print counts as one page; in the other cases
  // the profile is printed into a scratch image, which is dropped, and only the layout is used.
  PrintLayout = {};
  if (const TPrintCallerPicture* caller = Caller(); caller && caller->MeasurePrint) {
    float width = 0, height = 0;
    if (caller->MeasurePrint(width, height)) PrintLayout = {width, height, 1};
  } else {
    TImage scratch;
    PrintProfile(scratch, Settings.DataAnalysis.ShowColorBars, WithoutDirectory(Header.DataFileNames[1]),
                 false, true, 0, Image1->width(), WithoutDirectory(Header.DataFileNames[2]));
  }
  // Without a layout (a check of the print failed) the boxes of one page
  // can still be defined and saved.
  pageCount_ = std::clamp(PrintLayout.PrintPageCount, 1, kHeaderPageCount);
  HeaderBoxes.PrintPageCount = pageCount_;
  PrintPageLabel->setText("page (max." + QString::number(pageCount_) + ")");
  PrintPageNumber->setEnabled(pageCount_ >= 2);
  TakeOver->setEnabled(pageCount_ >= 2);
  for (auto& p : HeaderBoxes.HeaderPages)
    p.reset();
  for (int p = 1; p <= pageCount_; ++p)
    HeaderBoxes.HeaderPages[static_cast<std::size_t>(p)] = std::make_unique<TPrintHeaderPage>();
  {
    // Unblocked, going back from page 3 to 1 would run PageChanged. That would store the working
    // page under the old number and then replace it with the empty page 1 just created, losing the
    // boxes that are to be kept.
    const QSignalBlocker quiet(PrintPageNumber);
    PrintPageNumber->setRange(1, pageCount_);
    PrintPageNumber->setValue(1);
  }
  HeaderBoxes.CurrentHeaderPageNumber = 1;
  if (pageCount_ > 1) platform::ShowInformation(kManyPages);
  DrawPreview(true, true);
  platform::FillBackground(BoxPanel, QColor(192, 220, 192));
  platform::SetFontColor(BoxFrameColor, 0);
  platform::FillBackground(BoxFillColor, Qt::white);
}

// Makes the image 4 pixels smaller than the visible area in each direction, but at least 300 by
// 400. A view of 804 by 604 gives 800 by 600; a view of 200 by 200 gives 300 by 400, which has to
// be scrolled. This also drops a zoom.
void TPrintPreviewForm::FitImage() {
  const QSize view = ScrollBox->viewport()->size();
  Image1->SetImageSize(std::max(300, view.width() - 4), std::max(400, view.height() - 4));
}

// Null means that the calling window has no entry of its own; the preview then takes its size and
// picture from the profile print. The pointer refers to the entry in the table and is not owned by
// the caller of this method.
const TPrintCallerPicture* TPrintPreviewForm::Caller() const {
  const auto at = PrintCallerPictures.find(PrintSetupState.PrintCaller);
  return at == PrintCallerPictures.end() ? nullptr : &at->second;
}

// The calling window copies its picture to the clipboard, which the
// preview then shows; null when the clipboard holds no picture.
const TBitmap* TPrintPreviewForm::CallerPictureFromClipboard() {
  // Used without a null check: DrawPreview comes here only when Caller() found an entry. The
  // picture is copied into callerPicture_, so redraws that ask for no refresh can use it again
  // without touching the clipboard. The returned pointer is good until the next successful call
  // replaces the copy.
  const TPrintCallerPicture* caller = Caller();
  if (caller->CopyToClipboard) caller->CopyToClipboard();
  const QImage picture = QGuiApplication::clipboard()->image();
  if (picture.isNull()) return nullptr;
  callerPicture_ = std::make_unique<TBitmap>(picture.width(), picture.height());
  QPainter painter(&callerPicture_->Canvas().Picture());
  painter.drawImage(0, 0, picture);
  return callerPicture_.get();
}

// The first flag fetches the calling window's picture anew, the second decides whether a picture
// is drawn at all. Typing and dragging pass false for both and redraw the page and boxes without
// the picture. With more than one page no picture is set, whatever the flags say.
void TPrintPreviewForm::DrawPreview(bool refreshPicture, bool drawPicture) {
  TImage& image = Image1->Image();
  // Worked out again at every drawing, because the image may have a new size. The mouse handlers
  // convert pixels with this mapping, so it must match what is on the screen.
  mapping_ = PreviewMappingFor(image.Width(), image.Height());
  TPreviewDrawing d;
  // The 2D window's picture is its display as it renders it; another
  // calling window hands its picture over the clipboard.
  if (drawPicture && pageCount_ == 1 && Caller())
    d.PlotPicture = refreshPicture || !callerPicture_ ? CallerPictureFromClipboard() : callerPicture_.get();
  else if (drawPicture && pageCount_ == 1 && ProfilePrintHooks.DisplayedData)
    d.PlotPicture = ProfilePrintHooks.DisplayedData(1);
  d.SelectedBox = SelectedBox();
  d.PrinterDpi = std::max(1, PrinterMetrics.PrinterDpiY);
  d.PictureNotRead = [this](int box) { PictureNotRead(box); };
  redrawAfterPicture_ = false;
  DrawPrintPreview(image.Canvas(), mapping_, Page(), d);
  Image1->update();
  // A picture that fails is reported in the middle of DrawPrintPreview, so the second drawing
  // waits until the first one is complete. The repetition ends because PictureNotRead clears the
  // bitmap mark of each box it is called for.
  if (redrawAfterPicture_) DrawPreview(false, drawPicture);
}

// The box's picture is given up, as unchecking its bitmap-file box does;
// the preview is drawn once more without it.
void TPrintPreviewForm::PictureNotRead(int box) {
  platform::ShowErrorOk(kPictureNotRead);
  auto& p = Page();
  const auto i = static_cast<std::size_t>(box - 1);
  p.BoxBitmapFile[i] = 0;
  // The last text line of a bitmap box holds the file name, so it is cleared together with the
  // mark. If the box is the selected one its controls must follow, or the next StoreBoxControls
  // would write the old name and mark back to the page.
  p.Texts[i].Lines[kHeaderBoxLines - 1].clear();
  if (box == SelectedBox()) ShowBoxControls();
  redrawAfterPicture_ = true;
}

void TPrintPreviewForm::ControlChanged() {
  if (!controlsReady_) return;
  StoreBoxControls();
  DrawPreview(false, false);
}

// Copies the controls to the selected box of the working page and does nothing for box 0. A text
// that is no number leaves the stored value alone. Angle, colours and fonts are not handled here;
// their own handlers write them. Text lines are cut to 255 characters.
void TPrintPreviewForm::StoreBoxControls() {
  const int box = SelectedBox();
  if (box < 1 || box > kHeaderBoxCount) return;
  const auto i = static_cast<std::size_t>(box - 1);
  auto& p = Page();
  ReadSingle(XposEdit, p.BoxX[i]);
  ReadSingle(YposEdit, p.BoxY[i]);
  ReadSingle(WidthEdit, p.BoxWidth[i]);
  ReadSingle(HeightEdit, p.BoxHeight[i]);
  ReadSingle(ChangeSizeEdit, PrintPreviewState.HeaderStep);
  p.BoxPenWidth[i] = BoxFrameStyle->value();
  p.BoxTransparent[i] = BoxTransparentBox->isChecked();
  p.BoxBitmapFile[i] = BoxPCXFileBox->isChecked();
  auto& t = p.Texts[i];
  for (std::size_t l = 0; l < kHeaderBoxLines; ++l) {
    t.Lines[l] = platform::EditText(Lines[l].Text).substr(0, 255);
    ReadSingle(Lines[l].X, t.LineX[l]);
    ReadSingle(Lines[l].Y, t.LineY[l]);
  }
  // For a bitmap box the sixth line is the file name, which is set through the file dialog and not
  // by typing.
  Lines[5].Text->setReadOnly(BoxPCXFileBox->isChecked());
}

void TPrintPreviewForm::ShowBoxControls() {
  const int box = SelectedBox();
  if (box < 1 || box > kHeaderBoxCount) return;
  // SetText is silent, but the spin boxes and check boxes still send their signals. Going from box
  // 1 to box 2, a new pen width would otherwise call ControlChanged while the transparent mark
  // still shows box 1, and that mark would be stored in box 2. The flag is set again only after
  // the last control is filled.
  controlsReady_ = false;
  const auto i = static_cast<std::size_t>(box - 1);
  const auto& p = Page();
  SetText(XposEdit, General(p.BoxX[i]));
  SetText(YposEdit, General(p.BoxY[i]));
  SetText(WidthEdit, General(p.BoxWidth[i]));
  SetText(HeightEdit, General(p.BoxHeight[i]));
  SetText(ChangeSizeEdit, General(PrintPreviewState.HeaderStep));
  const auto& t = p.Texts[i];
  for (std::size_t l = 0; l < kHeaderBoxLines; ++l) {
    SetText(Lines[l].X, General(t.LineX[l]));
    SetText(Lines[l].Y, General(t.LineY[l]));
    SetText(Lines[l].Text, t.Lines[l]);
  }
  platform::FillBackground(BoxFillColor, platform::ToQColor(static_cast<std::uint32_t>(p.BoxFillColor[i])));
  platform::SetFontColor(BoxFrameColor, static_cast<std::uint32_t>(p.BoxFrameColor[i]));
  BoxFrameStyle->setValue(p.BoxPenWidth[i]);
  // The spin box starts at 0, so a negative angle is shown as 0. The page keeps its negative
  // value, since the handler stores nothing while controlsReady_ is false.
  DegreeEdit->setValue(std::max(0, p.BoxDegree[i]));
  BoxTransparentBox->setChecked(p.BoxTransparent[i] != 0);
  bitmapCheckArmed_ = false;
  BoxPCXFileBox->setChecked(p.BoxBitmapFile[i] != 0);
  bitmapCheckArmed_ = true;
  Lines[5].Text->setReadOnly(BoxPCXFileBox->isChecked());
  controlsReady_ = true;
}

// The field is 0 for x, 1 for y, 2 for width and 3 for height, in the order of the pointer array
// below. The page is changed first and the controls are filled from it: with a step of 0.5, an x
// of 2 becomes 2.5 for "Up" and 1.5 for "Down". No limit is applied to the result.
void TPrintPreviewForm::StepBox(int field, int sign) {
  const int box = SelectedBox();
  if (box < 1 || box > kHeaderBoxCount || !controlsReady_) return;
  const auto i = static_cast<std::size_t>(box - 1);
  auto& p = Page();
  float* values[] = {&p.BoxX[i], &p.BoxY[i], &p.BoxWidth[i], &p.BoxHeight[i]};
  *values[field] += static_cast<float>(sign) * PrintPreviewState.HeaderStep;
  ShowBoxControls();
  DrawPreview(false, true);
}

void TPrintPreviewForm::StepLine(int line, bool y, int sign) {
  const int box = SelectedBox();
  if (box < 1 || box > kHeaderBoxCount || !controlsReady_) return;
  // The box number counts from 1 but the line index from 0, so only the box is lowered by one.
  auto& t = Page().Texts[static_cast<std::size_t>(box - 1)];
  const auto l = static_cast<std::size_t>(line);
  (y ? t.LineY[l] : t.LineX[l]) += static_cast<float>(sign) * PrintPreviewState.HeaderStep;
  ShowBoxControls();
  DrawPreview(false, true);
}

void TPrintPreviewForm::ShowCoordinatesOf(int x, int y) {
  // Without a positive scale there has been no usable drawing yet, and pixels cannot be converted
  // to paper positions.
  if (mapping_.Scale <= 0) return;
  ShowCoordinates->item(0)->setText(QString::fromStdString(PreviewCoordinateText("x:", mapping_.PaperX(x))));
  ShowCoordinates->item(1)->setText(QString::fromStdString(PreviewCoordinateText("y:", mapping_.PaperY(y))));
}

// A press means one of three things, tested in this order: the start of a zoom frame when zoom is
// on, the grab of a box under the pointer, or a new box at that point. Zoom has to come first, or
// a frame could not be started on top of a box.
void TPrintPreviewForm::ImageMouseDown(int x, int y) {
  resizing_ = false;
  ShowCoordinatesOf(x, y);
  if (mapping_.Scale <= 0) return;
  if (zoomMode_) {
    // Both corners start at the press point, so the first erase in ImageMouseMove works on a frame
    // without any area.
    downX_ = moveX_ = x, downY_ = moveY_ = y;
    mouseDown_ = true;
    return;
  }
  auto& p = Page();
  if (const int hit = PreviewBoxAt(mapping_, p, x, y); hit > 0) {
    // The grabbed box is kept here and not yet in the number field. The controls stay with the box
    // selected before until the button is released, when ImageMouseUp puts this number into the
    // field.
    selectedBox_ = hit;
    lastX_ = x, lastY_ = y;
    mouseDown_ = true;
    return;
  }
  if (p.BoxCount >= kHeaderBoxCount) {
    platform::ShowError("max. number " + std::to_string(kHeaderBoxCount) + " of comment boxes reached");
    return;
  }
  // The count goes up first, or the handler of the number field would set the new number back.
  // That handler already shows the box before it is reset and placed, so ShowBoxControls is called
  // once more below. The press point is then kept as the fixed corner from which the size is
  // measured.
  ++p.BoxCount;
  BoxNumberEdit->setValue(p.BoxCount);
  ResetHeaderBox(p.BoxCount);
  const auto i = static_cast<std::size_t>(p.BoxCount - 1);
  p.BoxX[i] = static_cast<float>(mapping_.PaperX(x));
  p.BoxY[i] = static_cast<float>(mapping_.PaperY(y));
  ShowBoxControls();
  lastX_ = x, lastY_ = y;
  resizing_ = mouseDown_ = true;
}

void TPrintPreviewForm::ImageMouseMove(int x, int y) {
  // Moves outside the page are ignored and leave the last position as it is. When the pointer
  // comes back, a dragged box makes up the whole distance in one step.
  if (!PointInRect(PreviewPageRect(mapping_), x, y)) return;
  ShowCoordinatesOf(x, y);
  if (!mouseDown_) return;
  auto& p = Page();
  if (zoomMode_) {
    DrawRubberBand();
    moveX_ = x, moveY_ = y;
    DrawRubberBand();
    return;
  }
  if (resizing_) {
    const auto i = static_cast<std::size_t>(SelectedBox() - 1);
    // Measured from the press point, which does not move while a box is drawn up. At 20 pixels per
    // cm, 60 pixels to the right give a width of 3; the same distance to the left gives -3.
    p.BoxWidth[i] = static_cast<float>((x - lastX_) / mapping_.PixelsPerCmX());
    p.BoxHeight[i] = static_cast<float>((y - lastY_) / mapping_.PixelsPerCmY());
  } else if (selectedBox_ > 0) {
    const auto i = static_cast<std::size_t>(selectedBox_ - 1);
    // Adds only the distance since the last event and then moves the last position along. Without
    // that update each event would add the earlier distance again and the box would run ahead of
    // the pointer.
    p.BoxX[i] += static_cast<float>((x - lastX_) / mapping_.PixelsPerCmX());
    p.BoxY[i] += static_cast<float>((y - lastY_) / mapping_.PixelsPerCmY());
    lastX_ = x, lastY_ = y;
  }
  DrawPreview(false, false);
  ShowBoxControls();
}

void TPrintPreviewForm::ImageMouseUp(int x, int y) {
  ShowCoordinatesOf(x, y);
  if (!mouseDown_) return;
  if (zoomMode_) {
    // Takes the frame off the image with the same corners it was last drawn with. The zoom state
    // is cleared before ZoomTo, so one frame ends the zoom mode even if it turns out too small to
    // be used.
    DrawRubberBand();
    zoomMode_ = mouseDown_ = false;
    ZoomButton->setChecked(false);
    ZoomTo({std::min(downX_, moveX_), std::min(downY_, moveY_), std::max(downX_, moveX_),
            std::max(downY_, moveY_)});
    return;
  }
  // Runs while mouseDown_ is still set, so that the release point counts as the last step of the
  // drag.
  ImageMouseMove(x, y);
  mouseDown_ = false;
  if (resizing_) {
    auto& p = Page();
    const auto i = static_cast<std::size_t>(SelectedBox() - 1);
    // A click without a drag ends at the press point and gives a size of exactly 0 by 0. The new
    // box is always the last one, so lowering the count is enough to remove it.
    if (p.BoxWidth[i] == 0 && p.BoxHeight[i] == 0) {
      --p.BoxCount;
      BoxNumberEdit->setValue(p.BoxCount);
    }
    ShowBoxControls();
  } else if (selectedBox_ > 0) {
    BoxNumberEdit->setValue(selectedBox_);
  }
  resizing_ = false;
  selectedBox_ = 0;
  DrawPreview(false, true);
}

// Drawing the same frame twice with this pen mode restores the pixels, which is how the old frame
// is erased. The calls must come in pairs with unchanged corners and no DrawPreview in between.
// Pen and brush are put back because the canvas belongs to the preview image.
void TPrintPreviewForm::DrawRubberBand() {
  TCanvas& c = Image1->Image().Canvas();
  c.Pen = {clBlack, 2, TPenStyle::Solid, TPenMode::NotXor};
  c.Brush.Style = TBrushStyle::Clear;
  c.Rectangle(downX_, downY_, moveX_, moveY_);
  c.Pen = {clBlack, 1, TPenStyle::Solid, TPenMode::Copy};
  c.Brush = {clWhite, TBrushStyle::Solid};
  Image1->update();
}

// Enlarges the image until the framed part fills the view. With a view 804 wide, an image of 800
// and a frame of 200, the new width is 800 * 800 / 200 = 3200; the height is worked out
// separately. A frame without width or height changes nothing.
void TPrintPreviewForm::ZoomTo(const TRect& r) {
  const int w = r.Right - r.Left, h = r.Bottom - r.Top;
  if (w < 1 || h < 1) return;
  const TImage& image = Image1->Image();
  const QSize view = ScrollBox->viewport()->size();
  // Read before DrawPreview replaces the mapping. The scroll position uses the ratio of the two
  // real scales and not the wanted enlargement, since LimitBitmapSize may change the size. If the
  // scale goes from 10 to 40, a frame that began at pixel 150 is scrolled to 600.
  const float oldScale = mapping_.Scale;
  auto width = static_cast<std::int32_t>(std::lround((view.width() - 4.0) * image.Width() / w));
  auto height = static_cast<std::int32_t>(std::lround((view.height() - 4.0) * image.Height() / h));
  if (LimitBitmapSize(width, height)) platform::ShowInformation(kZoomEnlarged);
  Image1->SetImageSize(width, height);
  DrawPreview(true, true);
  const double ratio = oldScale > 0 ? mapping_.Scale / oldScale : 1;
  ScrollBox->horizontalScrollBar()->setValue(static_cast<int>(std::lround(r.Left * ratio)));
  ScrollBox->verticalScrollBar()->setValue(static_cast<int>(std::lround(r.Top * ratio)));
}

// The order matters: the working page is stored under the old number before the number changes and
// the new page is loaded over it. Turned round, the edits of the page being left would be lost or
// end up under the wrong number.
void TPrintPreviewForm::PageChanged(int page) {
  if (page < 1 || page > pageCount_) return;
  auto& h = HeaderBoxes;
  h.HeaderPages[static_cast<std::size_t>(h.CurrentHeaderPageNumber)] =
      std::make_unique<TPrintHeaderPage>(Page());
  h.CurrentHeaderPageNumber = page;
  if (const auto& held = h.HeaderPages[static_cast<std::size_t>(page)]) h.CurrentHeaderPage = *held;
  FitImage();
  DrawPreview(true, true);
}

void TPrintPreviewForm::ResetActHeaderClick() {
  auto& p = Page();
  const int box = SelectedBox();
  if (p.BoxCount <= 0 || box < 1 || box > p.BoxCount) return;
  // Closes the gap so that the boxes stay numbered without holes. With four boxes and box 2
  // removed, box 3 moves to 2 and box 4 to 3; slot 4 is then reset and the count becomes 3.
  for (int n = box; n < p.BoxCount; ++n)
    CopyHeaderBox(n, n + 1);
  ResetHeaderBox(p.BoxCount);
  --p.BoxCount;
  BoxNumberEdit->setValue(p.BoxCount);
  // Needed although setting the number usually shows the box as well: if the field already holds
  // that number, Qt sends no signal and the controls would keep the removed box's values.
  ShowBoxControls();
  DrawPreview(true, true);
}

void TPrintPreviewForm::ResetAllHeadersClick() {
  ResetAllHeaderBoxes();
  {
    // ShowBoxControls does nothing for box 0, so the number is set to 1 for a moment to fill the
    // controls from the first box after the reset, and then to 0 for no selection. Signals are
    // blocked because the handler would correct the 1 on a page without boxes.
    const QSignalBlocker quiet(BoxNumberEdit);
    BoxNumberEdit->setValue(1);
  }
  ShowBoxControls();
  {
    const QSignalBlocker quiet(BoxNumberEdit);
    BoxNumberEdit->setValue(0);
  }
  DrawPreview(true, true);
}

void TPrintPreviewForm::HeaderFileClick(int kind) {
  // Emptied first, so that a name from an earlier choice cannot be taken for the new one if the
  // dialog ends without giving a name.
  ChosenFileName.clear();
  const int chosen = platform::Dialogs::RunModal(
      kind == kSave ? "SaveHeaderFileDialog" : "OpenHeaderFileDialog", [this, kind] {
        QFileDialog dialog(
            this, QString(),
            platform::PathToQString(ProjectSubdirectory(Settings.ProjectDirectory, "ROHDATA")));
        dialog.setNameFilters(platform::FileDialogNameFilters(kHeaderFilter));
        dialog.setDefaultSuffix("HEA");
        dialog.setAcceptMode(kind == kSave ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
        dialog.setFileMode(kind == kSave ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
        if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
          return static_cast<int>(platform::mrCancel);
        ChosenFileName = platform::QStringToPath(dialog.selectedFiles().front());
        return static_cast<int>(platform::mrOk);
      });
  if (chosen != platform::mrOk || ChosenFileName.empty()) return;
  if (kind == kSave) {
    WriteHeaderFile(ChosenFileName);
    StoreBoxControls();
    DrawPreview(true, true);
    return;
  }
  // If the file cannot be taken, the method ends here without touching the controls or redrawing.
  if (!(kind == kLoad ? LoadHeaderFileIntoPages(ChosenFileName) : AddHeaderFile(ChosenFileName))) return;
  {
    // The field only follows the page number that is already current. Unblocked, a change would
    // run PageChanged, which fits the image again and so drops a zoom.
    const QSignalBlocker quiet(PrintPageNumber);
    PrintPageNumber->setValue(HeaderBoxes.CurrentHeaderPageNumber);
  }
  // The page may now hold fewer boxes than the number shown, and a number above the count must not
  // stay selected.
  if (SelectedBox() > Page().BoxCount) BoxNumberEdit->setValue(Page().BoxCount);
  ShowBoxControls();
  DrawPreview(true, true);
}

// The file name travels through the sixth text line, so the line has to be set before
// StoreBoxControls copies it to the page. Cancelling the dialog leaves the line as it was.
// Unchecking empties it, so the path does not stay behind as an ordinary text of the box.
void TPrintPreviewForm::BitmapBoxClick() {
  if (!bitmapCheckArmed_) return;
  if (BoxPCXFileBox->isChecked()) {
    ChosenFileName.clear();
    const int chosen = platform::Dialogs::RunModal("OpenPictureDialog", [this] {
      QStringList patterns;
      for (const QByteArray& f : QImageReader::supportedImageFormats())
        patterns << "*." + QString::fromLatin1(f);
      const QString file =
          QFileDialog::getOpenFileName(this, QString(), platform::PathToQString(Settings.ProjectDirectory),
                                       "pictures (" + patterns.join(' ') + ")");
      if (file.isEmpty()) return static_cast<int>(platform::mrCancel);
      ChosenFileName = platform::QStringToPath(file);
      return static_cast<int>(platform::mrOk);
    });
    if (chosen == platform::mrOk && !ChosenFileName.empty()) SetText(Lines[5].Text, ChosenFileName);
  } else {
    SetText(Lines[5].Text, "");
  }
  StoreBoxControls();
  DrawPreview(false, false);
}

void TPrintPreviewForm::ColorClick(bool frame) {
  const int box = SelectedBox();
  if (box < 1 || box > kHeaderBoxCount || !controlsReady_) return;
  auto& p = Page();
  const auto i = static_cast<std::size_t>(box - 1);
  auto color = static_cast<std::uint32_t>(frame ? p.BoxFrameColor[i] : p.BoxFillColor[i]);
  if (!platform::RunColorDialog(this, color)) return;
  if (frame)
    platform::SetFontColor(BoxFrameColor, color);
  else
    platform::FillBackground(BoxFillColor, platform::ToQColor(color));
  // Colours are not part of StoreBoxControls, so the chosen one is written to the page separately.
  // The buttons serve as samples: the frame colour is shown as the letter colour of one, the fill
  // colour as the background of the other.
  StoreBoxControls();
  (frame ? p.BoxFrameColor[i] : p.BoxFillColor[i]) = static_cast<std::int32_t>(color);
  DrawPreview(false, false);
}

// Writes the chosen font straight to the page, because no other control shows it and
// StoreBoxControls would not pick it up. Cancelling changes nothing. The font name is cut to 40
// characters.
void TPrintPreviewForm::FontClick(int line) {
  const int box = SelectedBox();
  if (box < 1 || box > kHeaderBoxCount || !controlsReady_) return;
  auto& t = Page().Texts[static_cast<std::size_t>(box - 1)];
  const auto l = static_cast<std::size_t>(line);
  platform::TFontValue font{t.FontName[l], t.FontSize[l], t.FontStyle[l],
                            static_cast<std::uint32_t>(t.FontColor[l])};
  if (!platform::RunFontDialog(this, font)) return;
  t.FontName[l] = font.Name.substr(0, 40);
  t.FontSize[l] = font.Size;
  t.FontStyle[l] = static_cast<std::uint8_t>(font.Style);
  t.FontColor[l] = static_cast<std::int32_t>(font.Color);
  DrawPreview(false, false);
}

void TPrintPreviewForm::PrintButtonClick() {
  auto& h = HeaderBoxes;
  // The latest edits exist only on the working page, so they are copied to its numbered entry
  // before the print starts. Without a setup form nothing is printed, but the boxes stay switched
  // on and the window closes all the same.
  h.HeaderPages[static_cast<std::size_t>(h.CurrentHeaderPageNumber)] =
      std::make_unique<TPrintHeaderPage>(Page());
  PrintSettings.PrintWithHeaderBoxes = true;
  if (setup_) setup_->PrintButtonClick(PrintButton);
  close();
}

bool TPrintPreviewForm::eventFilter(QObject* watched, QEvent* event) {
  if (watched == Image1) {
    // Only mouse events are taken as such: the image gets every other event too.
    const auto at = [event] { return static_cast<QMouseEvent*>(event)->position().toPoint(); };
    // The three handled events stop here and do not reach the image control. Qt sends the second
    // press of a double click as an event of its own, which is passed on; the release after it
    // finds mouseDown_ false and does no more than show the coordinates.
    switch (event->type()) {
    case QEvent::MouseButtonPress:
      ImageMouseDown(at().x(), at().y());
      return true;
    case QEvent::MouseMove:
      ImageMouseMove(at().x(), at().y());
      return true;
    case QEvent::MouseButtonRelease:
      ImageMouseUp(at().x(), at().y());
      return true;
    default:
      break;
    }
  }
  return TShellForm::eventFilter(watched, event);
}

void TPrintPreviewForm::resizeEvent(QResizeEvent* event) {
  TShellForm::resizeEvent(event);
  // Skips the drawing for a size set while the window is still hidden and nothing has been drawn,
  // as the constructor's resize does. Later a change of size fits the image again, which ends a
  // zoom.
  if (mapping_.Scale <= 0 && !isVisible()) return;
  FitImage();
  DrawPreview(true, true);
}

// The scroll box has its size only once the shown window is laid out.
void TPrintPreviewForm::showEvent(QShowEvent* event) {
  TShellForm::showEvent(event);
  // A delay of zero runs the drawing when control is back in the event loop. With this form as
  // context, Qt drops the call if the form is destroyed before then.
  QTimer::singleShot(0, this, [this] {
    FitImage();
    DrawPreview(true, true);
  });
}
