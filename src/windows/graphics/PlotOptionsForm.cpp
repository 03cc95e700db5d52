/*
 * Runs the plot options dialog, whose controls stand for values kept in shared globals:
 * PlotSettings, Header, DisplayWindows, Palettes and PlotOptionsGlobals. ShowPlotOptionControls
 * carries those values into the controls and ReadPlotOptionControls carries them back, stopping at
 * the first number that cannot be converted. In between, a change of a control stores its option
 * or just raises a change flag, and ApplyPlotOptions reads the fields, has the calling window
 * redrawn and clears the flags. Setting a box by code runs its handler too, so handlers cascade
 * and the order of their steps matters, while showing_ keeps edits filled by code from counting as
 * user changes. Who opened the dialog decides which groups are visible and which window a redraw
 * goes to.
 */
#include "windows/graphics/PlotOptionsForm.h"

#include "base/NumberText.h"
#include "datafile/FileHeader.h"
#include "datafile/TraceHeaderArrays.h"
#include "datafile/UnitFactors.h"
#include "graphics/PaletteColourEditing.h"
#include "graphics/Palettes.h"
#include "graphics/TracePass.h"
#include "model/DisplayWindows.h"
#include "model/PlotSettings.h"
#include "model/PlotWindowState.h"
#include "model/Settings.h"
#include "platform/Desktop.h"
#include "platform/Dialogs.h"
#include "platform/FloatText.h"
#include "platform/Paths.h"
#include "platform/Rounding.h"
#include "platform/widgets/FormHelpers.h"
#include "shell/StartupState.h"
#include "windows/graphics/PaletteEditorForm.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QSlider>
#include <QVBoxLayout>

#include <algorithm>

// ---------------------------------------------------------------------------
// Radio groups.

TPlotOptionsRadioGroup::TPlotOptionsRadioGroup(const char* name, const char* caption,
                                               const std::vector<const char*>& items, QWidget* parent)
    : QGroupBox(QString::fromUtf8(caption), parent) {
  setObjectName(name);
  group_ = new QButtonGroup(this);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(4, 2, 4, 2);
  layout->setSpacing(0);
  // Ids count up from 0 in the order of the items, so an id is the item index that ItemIndex and
  // SetItemIndex work with.
  int id = 0;
  for (const char* item : items) {
    auto* button = new QRadioButton(QString::fromUtf8(item), this);
    group_->addButton(button, id++);
    layout->addWidget(button);
  }
  // A change of the item, by the user or by code, runs the handler once.
  connect(group_, &QButtonGroup::idToggled, this, [this](int, bool checked) {
    // One change of item toggles two buttons, the old one off and the new one on; testing checked
    // leaves a single call. OnClick is empty until the dialog assigns it, hence the second test.
    if (checked && OnClick) OnClick();
  });
}

// Gives -1 while no button has been checked yet, as in a newly built group.
int TPlotOptionsRadioGroup::ItemIndex() const { return group_->checkedId(); }

// An index without a button is ignored, so -1 does not clear the choice. Setting the item that is
// already checked toggles nothing and OnClick stays quiet; that is what ends the loops between the
// handlers and ShowPlotOptionControls.
void TPlotOptionsRadioGroup::SetItemIndex(int index) {
  QAbstractButton* button = group_->button(index);
  if (button) button->setChecked(true);
}

// An index without a button gives an empty text.
std::string TPlotOptionsRadioGroup::ItemText(int i) const {
  QAbstractButton* button = group_->button(i);
  return button ? platform::QStringToAnsi(button->text()) : std::string();
}

// Changes the caption alone: the id and the checked state stay, and OnClick does not run.
void TPlotOptionsRadioGroup::SetItemText(int i, const std::string& text) {
  if (QAbstractButton* button = group_->button(i)) button->setText(platform::AnsiToQString(text));
}

// ---------------------------------------------------------------------------
// Control helpers.

namespace {

using platform::EditText;
using platform::FillBackground;
using platform::FontColor;
using platform::MirrorCheck;
using platform::MirrorEdit;
using platform::SetFontColor;

// A number edit that cannot be converted is reported as the user interface
// reports any conversion error; the caller stops its transfer there.
bool ReadSingle(const QLineEdit* edit, float& value) {
  // The target goes in by reference, so a caller can name the setting itself. Callers that must
  // not store half a set of numbers pass local copies and hand them on after the last field has
  // converted.
  try {
    TextToSingle(EditText(edit), value);
  } catch (const EConvertError& e) {
    platform::ShowErrorOk(e.what());
    return false;
  }
  return true;
}

// Rounded values are read as numbers and rounded halves to even.
bool ReadRounded(const QLineEdit* edit, std::int32_t& value) {
  const std::string text = EditText(edit);
  // A text that counts as no number is not an error here: the setting keeps its old value and the
  // transfer goes on, where ReadSingle would try to convert the text.
  if (IsNoNumberText(text)) return true;
  try {
    // By the rule above 2.5 becomes 2 and 3.5 becomes 4. Conversion errors take the same way as in
    // ReadSingle, with a message and false.
    value = platform::Round32(TextToExtended(text));
  } catch (const EConvertError& e) {
    platform::ShowErrorOk(e.what());
    return false;
  }
  return true;
}

QCheckBox* AddCheck(QGridLayout* grid, int row, int column, const char* name, const char* caption) {
  auto* box = new QCheckBox(QString::fromUtf8(caption));
  box->setObjectName(name);
  // The box is created without a parent; adding it to the grid makes it a child of the group the
  // grid belongs to, which then owns it. The other helpers rely on the same.
  grid->addWidget(box, row, column);
  return box;
}

// Takes two cells, the label in the given column and the edit in the next. A second edit in the
// same row must start two columns further on, as Xmin at 0 and Xmax at 2 do. The label pointer is
// handed out for callers that later grey it or change its text.
QLineEdit* AddEdit(QGridLayout* grid, int row, int column, const char* name, const char* caption,
                   QLabel** label = nullptr) {
  auto* l = new QLabel(QString::fromUtf8(caption));
  auto* edit = new QLineEdit;
  edit->setObjectName(name);
  grid->addWidget(l, row, column);
  grid->addWidget(edit, row, column + 1);
  if (label) *label = l;
  return edit;
}

QPushButton* AddButton(QGridLayout* grid, int row, int column, const char* name, const char* caption,
                       const char* hint = nullptr) {
  auto* button = new QPushButton(QString::fromUtf8(caption));
  button->setObjectName(name);
  // Without a hint the button gets no tool tip at all.
  if (hint) button->setToolTip(QString::fromUtf8(hint));
  grid->addWidget(button, row, column);
  return button;
}

// Takes two cells like AddEdit. The order of the items is part of the contract, because other code
// works with their indexes.
QComboBox* AddCombo(QGridLayout* grid, int row, int column, const char* name, const char* caption,
                    const std::vector<const char*>& items, QLabel** label = nullptr) {
  auto* l = new QLabel(QString::fromUtf8(caption));
  auto* box = new QComboBox;
  box->setObjectName(name);
  for (const char* item : items)
    box->addItem(QString::fromUtf8(item));
  grid->addWidget(l, row, column);
  grid->addWidget(box, row, column + 1);
  if (label) *label = l;
  return box;
}

// Hands the new grid back through the reference. The group has no parent yet; it gets one when
// BuildControls or an enclosing group adds it to a layout.
QGroupBox* NewGroup(const char* name, const char* caption, QGridLayout*& grid) {
  auto* group = new QGroupBox(QString::fromUtf8(caption));
  group->setObjectName(name);
  grid = new QGridLayout(group);
  grid->setContentsMargins(4, 2, 4, 2);
  grid->setVerticalSpacing(1);
  return group;
}

// The background colours of "background:" as 0x00BBGGRR.
constexpr std::uint32_t kBackgroundColors[4] = {0x00FFFFFF, 0x00C0DCC0, 0x00FADCCD, 0x00C0C0C0};

} // namespace

// ---------------------------------------------------------------------------
// Construction.

TPlotOptions::TPlotOptions(QWidget* parent) : TShellForm("PlotOptions", "Korvexw  - Plot-Options", parent) {
  setSizeGripEnabled(true);
  BuildControls();
  // The mirrors first, so that every handler sees the settings of the boxes
  // it cascades through.
  ConnectMirrors();
  ConnectHandlers();
  BindPlotHandlers();
  // Comes last because it sets boxes whose handlers must already be connected: options with
  // dependent controls then bring these along by the same path as a user's click.
  FormCreate();
}

TPlotOptions::~TPlotOptions() {
  // The base destructors take the focus from the edit that has it, which
  // then reports its editing finished: its handlers must not reach this
  // window, which is no plot-options window any more by then.
  for (QObject* child : findChildren<QObject*>()) QObject::disconnect(child, nullptr, this, nullptr);
  // The hooks are global functions that captured this window. Left in place they would be called
  // on a destroyed object at the next palette edit.
  DisconnectColorEditing();
  // These three handlers captured the window as well, so they go with it.
  PlotOptionHandlers.FlipXAxisClick = nullptr;
  PlotOptionHandlers.Rotate90DegreeClick = nullptr;
  PlotOptionHandlers.ElevationReferenceEditChange = nullptr;
}

void TPlotOptions::BuildControls() {
  auto* columns = new QHBoxLayout(this);
  columns->setContentsMargins(2, 2, 2, 2);
  auto* left = new QVBoxLayout;
  auto* middle = new QVBoxLayout;
  auto* right = new QVBoxLayout;
  columns->addLayout(left);
  columns->addLayout(middle);
  columns->addLayout(right);
  // The group pointers are set by these calls, so all of them must run before the addWidget calls
  // below, which also make the dialog the parent of the groups.
  BuildPlotsettings();
  BuildWiggleGroup();
  BuildScaleGroup();
  BuildManualRange();
  BuildChooseColors();
  BuildGain();
  BuildPlotsuboptions();
  BuildIsolines();
  BuildControlPanel();
  left->addWidget(Plotsettings);
  left->addWidget(WiggleGroupBox);
  left->addStretch();
  middle->addWidget(ScaleGroupBox);
  middle->addWidget(ManXYMinMaxPanel);
  middle->addWidget(Gain);
  middle->addWidget(Isolines);
  middle->addStretch();
  right->addWidget(ChooseColors);
  right->addWidget(Plotsuboptions);
  right->addWidget(ControlPanel);
  right->addStretch();
}

void TPlotOptions::BuildPlotsettings() {
  QGridLayout* g = nullptr;
  Plotsettings = NewGroup("Plotsettings", "Plotsettings", g);
  // The item texts are values, not just captions: Header.PlotMode is compared with them and is
  // filled from the chosen one. Changing a text here also changes what is stored and what tests
  // such as the one in ShowIsolinesClick look for.
  PlotmodeBox = AddCombo(g, 0, 0, "PlotmodeBox", "", {"Pointmode", "Wigglemode"});
  ShowWiggle = AddCheck(g, 1, 0, "ShowWiggle", "ShowWiggle");
  Tracenormalize = AddCheck(g, 1, 1, "Tracenormalize", "Tracenormalize");
  ProfileNormalize = AddCheck(g, 2, 0, "ProfileNormalize", "Profilenormalize");
  IndividualScale = AddCheck(g, 2, 1, "IndividualScale", "individual scale");
  Showaxis = AddCheck(g, 3, 0, "Showaxis", "ShowAxis");
  NoAxisSpace = AddCheck(g, 3, 1, "NoAxisSpace", "no axis space");
  AxisWithExponent = AddCheck(g, 4, 0, "AxisWithExponent", "AxisWithExponent");
  Grid = AddCheck(g, 4, 1, "Grid", "Grid");
  // The colour buttons keep their choice as the font colour of their caption. ReadColorsAndTitles
  // reads it from there, so any code that recolours such a button changes the setting at the next
  // transfer.
  GridColorPanel = AddButton(g, 5, 1, "GridColorPanel", "grid color");
  ShowHeadermarker = AddCheck(g, 5, 0, "ShowHeadermarker", "ShowMarker");
  ShowCommentMarker = AddCheck(g, 6, 0, "ShowCommentMarker", "commentmarker");
  Rotate90Degree = AddCheck(g, 6, 1, "Rotate90Degree", "Rotate90Degree");
  FlipYAxis = AddCheck(g, 7, 0, "FlipYAxis", "FlipYAxis");
  FlipXAxis = AddCheck(g, 7, 1, "FlipXAxis", "FlipXAxis");
  FlipYAxisOnlyTimeSlices = AddCheck(g, 8, 0, "FlipYAxisOnlyTimeSlices", "FlipYAxis only slices");
  TraceHeaderDist = AddCheck(g, 8, 1, "TraceHeaderDist", "TraceHeaderDist.");
  Depthaxis = AddCheck(g, 9, 0, "Depthaxis", "DepthAxis");
  UseDepthAxis3D = AddCheck(g, 9, 1, "UseDepthAxis3D", "time/depth conv.");
  NonLinearDepthAxis = AddCheck(g, 10, 0, "NonLinearDepthAxis", "non linear depth axis");
  ElevationAxis = AddCheck(g, 10, 1, "ElevationAxis", "elevation");
  ElevationReferenceEdit = AddEdit(g, 11, 0, "ElevationReferenceEdit", "ref.level");
  UseTraceHeaderEvalationLevel =
      AddCheck(g, 12, 0, "UseTraceHeaderEvalationLevel", "use traceheder ref.level");
  UseTraceHeaderElevations = AddCheck(g, 12, 1, "UseTraceHeaderElevations", "correct header elevations");
  // The label is kept because ShowVelocityLabel replaces this caption with one that carries the
  // unit in use.
  VelocityEdit = AddEdit(g, 13, 0, "VelocityEdit", "v[m/ns]:", &VelocityLabel);
  UseReductionVelocity = AddCheck(g, 14, 0, "UseReductionVelocity", "reduction velocity");
  XAxisName = AddCheck(g, 15, 0, "XAxisName", "XAxisName");
  // The axis name edits have a check box in place of a label and are visible only while that box
  // is on, so they are made by hand rather than through AddEdit.
  XAxisEdit = new QLineEdit;
  XAxisEdit->setObjectName("XAxisEdit");
  g->addWidget(XAxisEdit, 15, 1);
  YAxisName = AddCheck(g, 16, 0, "YAxisName", "YAxisName");
  YAxisEdit = new QLineEdit;
  YAxisEdit->setObjectName("YAxisEdit");
  g->addWidget(YAxisEdit, 16, 1);
  ZAxisName = AddCheck(g, 17, 0, "ZAxisName", "ZAxisName");
  ZAxisEdit = new QLineEdit;
  ZAxisEdit->setObjectName("ZAxisEdit");
  g->addWidget(ZAxisEdit, 17, 1);
  DepthAxisNameBox = AddCheck(g, 18, 0, "DepthAxisNameBox", "depthaxisname");
  DepthAxisEdit = new QLineEdit;
  DepthAxisEdit->setObjectName("DepthAxisEdit");
  g->addWidget(DepthAxisEdit, 18, 1);
  DepthAxisShowVelocity = AddCheck(g, 19, 0, "DepthAxisShowVelocity", "show velocity");
  ShowSecondLine = AddCheck(g, 19, 1, "ShowSecondLine", "ShowSecondLine");
  SecondaryZoomBox = AddCombo(g, 20, 0, "SecondaryZoomBox", "zoom sec.files", {"yes", "no", "x", "y"});
}

void TPlotOptions::BuildWiggleGroup() {
  QGridLayout* g = nullptr;
  WiggleGroupBox = NewGroup("WiggleGroupBox", "Wiggleattributes", g);
  WiggleScaleEdit = AddEdit(g, 0, 0, "WiggleScaleEdit", "Scale:");
  WiggleClipEdit = AddEdit(g, 1, 0, "WiggleClipEdit", "Clip:");
  // The item order must match FillModeOfFillBoxItem and FillBoxItemOfMode, which translate between
  // the index and Header.WiggleFillMode.
  FillBox = AddCombo(g, 2, 0, "FillBox", "Fill:", {"no", "positive", "negative", "colors", "pos./neg."});
  NthTraceEdit = AddEdit(g, 3, 0, "NthTraceEdit", "n.trace:");
  FirstTraceEdit = AddEdit(g, 4, 0, "FirstTraceEdit", "1.trace");
  WiggleColorPanel = AddButton(g, 5, 0, "WiggleColorPanel", "color");
  SecWiggleColorPanel = AddButton(g, 5, 1, "SecWiggleColorPanel", "sec.color");
  WiggleFillPanel = AddButton(g, 6, 0, "WiggleFillPanel", "fill color");
  BackgroundColorPanel = AddButton(g, 6, 1, "BackgroundColorPanel", "back color");
}

void TPlotOptions::BuildScaleGroup() {
  QGridLayout* g = nullptr;
  ScaleGroupBox = NewGroup("ScaleGroupBox", "Scale", g);
  // Items 1 and 2 set both scales to 1 when picked, and item 2 also greys the y scale; see
  // PointmodeScaleClick and ShowScalesAndRanges before changing the order.
  PointmodeScale =
      new TPlotOptionsRadioGroup("PointmodeScale", "", {"XYScaledPlot", "PixelPerSample", "PixelsPerTrace"});
  g->addWidget(PointmodeScale, 0, 0, 1, 2);
  XScaleEdit = AddEdit(g, 1, 0, "XScaleEdit", "XScale:", &XScaleLabel);
  YScaleEdit = AddEdit(g, 2, 0, "YScaleEdit", "YScale:", &YScaleLabel);
  ManualScaling = AddCheck(g, 3, 0, "ManualScaling", "ManualScaling");
  // Besides being an option of its own, this box decides whether the dx, dy and dz edits can be
  // used and whether ReadVelocity takes them.
  ManualAxisIncrements = AddCheck(g, 3, 1, "ManualAxisIncrements", "man.");
  DxEdit = AddEdit(g, 4, 0, "DxEdit", "dx:");
  dyEdit = AddEdit(g, 5, 0, "dyEdit", "dy:");
  DzEdit = AddEdit(g, 6, 0, "DzEdit", "dz:");
  TickNumberEdit = AddEdit(g, 7, 0, "TickNumberEdit", "TickNumber:");
}

void TPlotOptions::BuildManualRange() {
  QGridLayout* panel = nullptr;
  // Two nested groups, because two rules hide them: the outer one goes when the calling window has
  // no manual range, the inner one while Header.ManualPlotRange is off.
  ManXYMinMaxPanel = NewGroup("ManXYMinMaxPanel", "", panel);
  QGridLayout* g = nullptr;
  GroupBox2 = NewGroup("GroupBox2", "manual scaling", g);
  panel->addWidget(GroupBox2, 0, 0);
  XminEdit = AddEdit(g, 0, 0, "XminEdit", "Xmin:");
  XmaxEdit = AddEdit(g, 0, 2, "XmaxEdit", "Xmax:");
  YMinEdit = AddEdit(g, 1, 0, "YMinEdit", "Ymin:");
  YMaxEdit = AddEdit(g, 1, 2, "YMaxEdit", "Ymax:");
}

void TPlotOptions::BuildChooseColors() {
  QGridLayout* g = nullptr;
  ChooseColors = NewGroup("ChooseColors", "Pointmode attributes", g);
  PlotscaleEdit = AddEdit(g, 0, 0, "PlotscaleEdit", "Plotscale:", &PlotscaleLabel);
  AmplitudeZeroLevelEdit =
      AddEdit(g, 1, 0, "AmplitudeZeroLevelEdit", "zero level:", &AmplitudeZeroLevelLabel);
  PointMinValueEdit = AddEdit(g, 2, 0, "PointMinValueEdit", "min.: ", &PointMinValueLabel);
  PointMaxValueEdit = AddEdit(g, 3, 0, "PointMaxValueEdit", "max.: ", &PointMaxValueLabel);
  AutoScale = AddCheck(g, 4, 0, "AutoScale", "autom.scale");
  AutoScaleSymmetry = AddCheck(g, 4, 1, "AutoScaleSymmetry", "auto 0-symmetry");
  AutoInterpolation = AddCheck(g, 5, 0, "AutoInterpolation", "AutoInterpolation");
  IgnoreMinColorForAutointerpolation =
      AddCheck(g, 5, 1, "IgnoreMinColorForAutointerpolation", "no interp.f.min.color");
  ShowAllDataPoints = AddCheck(g, 6, 0, "ShowAllDataPoints", "ShowAllDataPoints");
  ShowSinglePoints = AddCheck(g, 6, 1, "ShowSinglePoints", "ShowSinglePoints");
  UseLayerShowColors = AddCheck(g, 7, 0, "UseLayerShowColors", "use layershow col.");
  UseSecColorForIkomp2 = AddCheck(g, 7, 1, "UseSecColorForIkomp2", "ikomp");
  ManualColorBarSign = AddCheck(g, 8, 0, "ManualColorBarSign", "ManualColorBarSign");
  ManualColorBarSignEdit = new QLineEdit;
  ManualColorBarSignEdit->setObjectName("ManualColorBarSignEdit");
  g->addWidget(ManualColorBarSignEdit, 8, 1);
  // These names are only a first filling. FillPaletteChoices clears the box and lists the palettes
  // of the table, and from then on item n stands for palette n + 1.
  PredefinedPalettes = AddCombo(g, 9, 0, "PredefinedPalettes", "act.Palette",
                                {"Rainbow1", "Rainbow2", "Gray1", "Gray2", "Gray3", "BlueGrayRed"});
  OverlayPredefinedPalettes =
      AddCombo(g, 10, 0, "OverlayPredefinedPalettes", "overlay Pal.", {}, &OverlayPaletteLabel);
  // The column spans rows 11 to 16 so that the four mode buttons fit beside it; the drag group
  // therefore starts at row 17.
  ColorsImage = new TPaletteImageWidget(60, 262);
  ColorsImage->setObjectName("ColorsImage");
  g->addWidget(ColorsImage, 11, 0, 6, 1);
  // The four mode buttons end up with the same parent, and Qt then keeps one of them checked at
  // most. Unchecking the last one by code has no effect unless that exclusiveness is lifted, as
  // ClosePlotOptionsClick does.
  RemoveColor = new QRadioButton("remove");
  RemoveColor->setObjectName("RemoveColor");
  RemoveColor->setToolTip("click on one color for remove");
  ChangeColor = new QRadioButton("change");
  ChangeColor->setObjectName("ChangeColor");
  ChangeColor->setToolTip("click on one color for change");
  InterpolateColors = new QRadioButton("interpolate");
  InterpolateColors->setObjectName("InterpolateColors");
  InterpolateColors->setToolTip("choose two colors for interpolation");
  DragColors = new QRadioButton("drag");
  DragColors->setObjectName("DragColors");
  DragColors->setToolTip("choose 2 colors for changing the range");
  g->addWidget(RemoveColor, 11, 1);
  g->addWidget(ChangeColor, 12, 1);
  g->addWidget(InterpolateColors, 13, 1);
  g->addWidget(DragColors, 14, 1);
  QGridLayout* dg = nullptr;
  DragColorsGroupBox = NewGroup("DragColorsGroupBox", "drag colors", dg);
  DragColorsTrackBar = new QSlider(Qt::Horizontal);
  DragColorsTrackBar->setObjectName("DragColorsTrackBar");
  DragColorsTrackBar->setRange(0, 10);
  DragColorsTrackBar->setTickInterval(1);
  // The slider starts in the middle of its range of 0 to 10. Its handler is connected later, so
  // this changes no colour.
  DragColorsTrackBar->setValue(5);
  DragColorImage = new TPaletteImageWidget(120, 80);
  DragColorImage->setObjectName("DragColorImage");
  dg->addWidget(DragColorsTrackBar, 0, 0);
  dg->addWidget(DragColorImage, 1, 0);
  g->addWidget(DragColorsGroupBox, 17, 0, 1, 2);
  NewPalette =
      AddButton(g, 18, 0, "NewPalette", "NewPalette", "create new color palette (16 different colors)");
  SavePalette = AddButton(g, 18, 1, "SavePalette", "save act.palettes", "save actual color palette");
  ResetAllPalettes = AddButton(g, 19, 0, "ResetAllPalettes", "ResetAllPalettes",
                               "remove all palettes and load standard palettes all ");
  EditPalette = AddButton(g, 19, 1, "EditPalette", "edit act.palettes", "enter color palettes editor menu");
  SaveAllPalettesOnFile = AddButton(g, 20, 0, "SaveAllPalettesOnFile", "SaveAllPalettesOnFile",
                                    "saves the actual palettes on disk using a free filename");
  LoadAllPalettesFromFile = AddButton(g, 20, 1, "LoadAllPalettesFromFile", "LoadAllPalettesFromFile",
                                      "load a new palette file from disk");
  BackgroundColorBox = AddCombo(g, 21, 0, "BackgroundColorBox",
                                "background:", {"white", "green", "blue", "grey"}, &BackgroundColorLabel);
  SetToBackgroundColor = AddButton(g, 22, 0, "SetToBackgroundColor", "set background color",
                                   "sets the wiggle background color to the overall background color");
  UseBackgroundColorFor0Value = AddCheck(g, 22, 1, "UseBackgroundColorFor0Value", "background for 0 values");
}

void TPlotOptions::BuildGain() {
  QGridLayout* g = nullptr;
  Gain = NewGroup("Gain", "Gain", g);
  AGCGain = AddCheck(g, 0, 0, "AGCGain", "AGCGain");
  // The labels of the gain edits are kept so that ShowGainStates can grey each label together with
  // its edit.
  AGCWindowEdit = AddEdit(g, 0, 1, "AGCWindowEdit", "Window:", &AGCWindowLabel);
  EnergyDecay = AddCheck(g, 1, 0, "EnergyDecay", "EnergyDecay");
  DataScaleEdit = AddEdit(g, 1, 1, "DataScaleEdit", "Scale: ", &DataScaleLabel);
  Dewow = AddCheck(g, 2, 0, "Dewow", "Dewow");
  DewowEdit = AddEdit(g, 2, 1, "DewowEdit", "timerange: ", &DewowLabel);
  TraceGain = AddCheck(g, 3, 0, "TraceGain", "tracegain");
}

void TPlotOptions::BuildPlotsuboptions() {
  QGridLayout* g = nullptr;
  Plotsuboptions = NewGroup("Plotsuboptions", "Plotsuboptions", g);
  // The captions of items 2 and 3 depend on the number of displayed lines and are rewritten by
  // ShowSplitTexts; the indexes keep their places.
  DisplaySplitBox = new TPlotOptionsRadioGroup("DisplaySplitBox", "display split",
                                               {"vertical split", "horizontal split", "overlay", "no"});
  g->addWidget(DisplaySplitBox, 0, 0);
  // LoadFromFileHeaderClick turns item 1 into the flag for the primary file and item 2 into the
  // flag for each file; item 0 leaves both off.
  LoadFromFileHeader = new TPlotOptionsRadioGroup("LoadFromFileHeader", "load from fileheader",
                                                  {"no", "each primary file", "always each file"});
  g->addWidget(LoadFromFileHeader, 0, 1);
}

void TPlotOptions::BuildIsolines() {
  QGridLayout* g = nullptr;
  Isolines = NewGroup("Isolines", "Isolines", g);
  ShowIsolines = AddCheck(g, 0, 0, "ShowIsolines", "show");
  ShowIsolineValues = AddCheck(g, 0, 1, "ShowIsolineValues", "show labels");
  // The four isoline edits are not part of ReadPlotOptionControls. Their texts reach the settings
  // through the mirrors, so a bad number there does not stop a transfer.
  IsolinesIncrementEdit = AddEdit(g, 1, 0, "IsolinesIncrementEdit", "increment:");
  IsolinesStartEdit = AddEdit(g, 2, 0, "IsolinesStartEdit", "start value:");
  IsolinesEndEdit = AddEdit(g, 3, 0, "IsolinesEndEdit", "end value:");
  IsolineValuesIncrementEdit = AddEdit(g, 4, 0, "IsolineValuesIncrementEdit", "incr.:");
}

void TPlotOptions::BuildControlPanel() {
  QGridLayout* g = nullptr;
  ControlPanel = NewGroup("ControlPanel", "", g);
  ClosePlotOptions = AddButton(g, 0, 0, "ClosePlotOptions", "Close");
  Update = AddButton(g, 0, 1, "Update", "update");
  HelpButton = AddButton(g, 1, 0, "HelpButton", "Help");
  SaveWithinFileheader = AddButton(g, 1, 1, "SaveWithinFileheader", "save in fileheader");
  PlotButton = AddButton(g, 2, 0, "PlotButton", "PLOT");
  // It has no function and is hidden whenever the dialog shows.
  PlotButton->hide();
  // A button would take Return and Escape as a default button does; the
  // dialog handles Escape itself.
  for (QPushButton* b : {ClosePlotOptions, Update, HelpButton, SaveWithinFileheader, PlotButton}) {
    b->setAutoDefault(false);
    b->setDefault(false);
  }
}

// ---------------------------------------------------------------------------
// Wiring.

void TPlotOptions::ConnectMirrors() {
  auto& p = PlotSettings;
  // FlipXAxisClick does not store its own box; this mirror does. Removing a mirror would cut its
  // option off from the settings even though the handler still marks a change.
  MirrorCheck(FlipXAxis, p.FlipXAxis);
  MirrorCheck(AxisWithExponent, p.AxisWithExponent);
  MirrorCheck(IgnoreMinColorForAutointerpolation, p.IgnoreMinColorForAutointerpolation);
  MirrorCheck(ProfileNormalize, p.ProfileNormalize);
  MirrorCheck(ShowAllDataPoints, p.ShowAllDataPoints);
  MirrorCheck(ShowSinglePoints, p.ShowSinglePoints);
  MirrorCheck(UseLayerShowColors, p.UseLayerShowColors);
  MirrorCheck(UseSecColorForIkomp2, p.UseSecColorForIkomp2);
  MirrorCheck(ElevationAxis, p.ElevationAxis);
  MirrorCheck(UseTraceHeaderEvalationLevel, p.UseTraceHeaderEvalationLevel);
  MirrorCheck(DepthAxisShowVelocity, p.DepthAxisShowVelocity);
  MirrorCheck(UseTraceHeaderElevations, p.UseTraceHeaderElevations);
  MirrorCheck(ManualAxisIncrements, p.ManualAxisIncrements);
  MirrorCheck(ManualColorBarSign, p.ManualColorBarSign);
  MirrorCheck(AutoScale, p.AutoScale);
  MirrorCheck(AutoScaleSymmetry, p.AutoScaleSymmetry);
  MirrorCheck(ShowIsolines, p.ShowIsolines);
  MirrorCheck(ShowIsolineValues, p.ShowIsolineValues);
  MirrorCheck(NonLinearDepthAxis, p.NonLinearDepthAxis);
  MirrorCheck(ShowHeadermarker, p.ShowHeadermarker);
  MirrorCheck(ShowCommentMarker, p.ShowCommentMarker);
  // These two options live in PlotOptionsGlobals rather than in PlotSettings.
  MirrorCheck(IndividualScale, PlotOptionsGlobals.IndividualScale);
  MirrorCheck(FlipYAxisOnlyTimeSlices, PlotOptionsGlobals.FlipYAxisOnlyTimeSlices);
  MirrorEdit(ElevationReferenceEdit, p.ElevationReferenceEdit);
  MirrorEdit(ManualColorBarSignEdit, p.ManualColorBarSignEdit);
  MirrorEdit(IsolinesIncrementEdit, p.IsolinesIncrementEdit);
  MirrorEdit(IsolinesStartEdit, p.IsolinesStartEdit);
  MirrorEdit(IsolinesEndEdit, p.IsolinesEndEdit);
  MirrorEdit(IsolineValuesIncrementEdit, p.IsolineValuesIncrementEdit);
  MirrorEdit(XAxisEdit, p.UserXAxisText);
  MirrorEdit(YAxisEdit, p.UserYAxisText);
  MirrorEdit(ZAxisEdit, p.UserZAxisText);
  MirrorEdit(DepthAxisEdit, p.DepthAxisEdit);
  // This signal also comes when code sets the index, so the stored choice follows either way.
  // Marking the change hangs on the activated signal in ConnectHandlers, which comes for a user's
  // pick alone.
  connect(SecondaryZoomBox, &QComboBox::currentIndexChanged, this,
          [](int index) { PlotOptionsGlobals.SecondaryZoomBox = index; });
}

void TPlotOptions::ConnectHandlers() {
  // Qt makes push buttons of a dialog automatic default buttons, and Return in an edit would then
  // press one of them. This covers the buttons of all groups, not just those of the control panel.
  for (QPushButton* b : findChildren<QPushButton*>()) {
    b->setAutoDefault(false);
    b->setDefault(false);
  }
  // The toggled signal also comes for setChecked by code, so a handler that switches off another
  // box runs that box's handler before its own next line. A box that already has the wanted state
  // sends nothing, which ends such chains.
  auto onToggle = [this](QCheckBox* box, void (TPlotOptions::*handler)()) {
    connect(box, &QCheckBox::toggled, this, [this, handler] { (this->*handler)(); });
  };
  auto onEdit = [this](QLineEdit* edit, void (TPlotOptions::*handler)()) {
    connect(edit, &QLineEdit::textChanged, this, [this, handler] {
      // The textChanged signal also comes when the program fills an edit. While showing_ is set
      // the handler is skipped; otherwise merely showing the settings would mark them as changed.
      if (!showing_) (this->*handler)();
    });
  };
  auto onExit = [this](QLineEdit* edit, void (TPlotOptions::*handler)()) {
    // This signal comes on Return or when the edit loses the focus, not for texts set by code, so
    // it needs no showing_ test.
    connect(edit, &QLineEdit::editingFinished, this, [this, handler] { (this->*handler)(); });
  };
  auto onButton = [this](QPushButton* button, void (TPlotOptions::*handler)()) {
    connect(button, &QPushButton::clicked, this, [this, handler] { (this->*handler)(); });
  };
  // Picking the mode already in use is no change: the trace step and the
  // wiggle flags keep what the user set for it.
  connect(PlotmodeBox, &QComboBox::activated, this, [this](int index) {
    if (platform::QStringToAnsi(PlotmodeBox->itemText(index)) != Header.PlotMode) PlotmodeBoxChange();
  });
  // The activated signal comes for a user's pick alone. FillPaletteChoices and ShowScalesAndRanges
  // can therefore refill these boxes or move their index without starting a change.
  connect(FillBox, &QComboBox::activated, this, [this] { FillBoxChange(); });
  connect(PredefinedPalettes, &QComboBox::activated, this, [this] { PredefinedPalettesChange(); });
  connect(OverlayPredefinedPalettes, &QComboBox::activated, this,
          [this] { OverlayPredefinedPalettesChange(); });
  connect(SecondaryZoomBox, &QComboBox::activated, this, [this] { FlagOnlyChange(); });
  connect(BackgroundColorBox, &QComboBox::activated, this, [this](int index) {
    BackgroundColorBoxChange(index);
    SetFontColor(BackgroundColorLabel, PlotSettings.TotalBackgroundColor);
    PlotOptionsGlobals.PlotOptionsChanged = true;
  });

  onEdit(PlotscaleEdit, &TPlotOptions::FlagOnlyChange);
  onEdit(WiggleScaleEdit, &TPlotOptions::FlagOnlyChange);
  onExit(PlotscaleEdit, &TPlotOptions::PlotscaleEditExit);
  onExit(WiggleScaleEdit, &TPlotOptions::PlotscaleEditExit);
  onToggle(Tracenormalize, &TPlotOptions::TracenormalizeClick);
  // The mirror has already stored the individual scale when this runs. The shared handler then
  // writes TraceNormalize back unchanged and shows the controls again.
  onToggle(IndividualScale, &TPlotOptions::TracenormalizeClick);
  onToggle(ShowWiggle, &TPlotOptions::ShowWiggleClick);
  onToggle(ShowHeadermarker, &TPlotOptions::ShowMarkerClick);
  onToggle(ShowCommentMarker, &TPlotOptions::ShowMarkerClick);
  onToggle(Grid, &TPlotOptions::GridClick);
  onToggle(Showaxis, &TPlotOptions::ShowaxisClick);
  onToggle(Depthaxis, &TPlotOptions::DepthaxisClick);
  // "time/depth conv." stands for the depth axis where that box is hidden.
  connect(UseDepthAxis3D, &QCheckBox::toggled, this,
          [this](bool checked) { Depthaxis->setChecked(checked); });
  onToggle(NonLinearDepthAxis, &TPlotOptions::NonLinearDepthAxisClick);
  onToggle(DepthAxisNameBox, &TPlotOptions::DepthAxisNameBoxClick);
  onToggle(XAxisName, &TPlotOptions::AxisNameClick);
  onToggle(YAxisName, &TPlotOptions::AxisNameClick);
  onToggle(ZAxisName, &TPlotOptions::AxisNameClick);
  onToggle(AutoInterpolation, &TPlotOptions::AutoInterpolationClick);
  onToggle(Rotate90Degree, &TPlotOptions::Rotate90DegreeClick);
  onToggle(FlipYAxis, &TPlotOptions::FlipYAxisClick);
  onToggle(FlipXAxis, &TPlotOptions::FlipXAxisClick);
  onToggle(FlipYAxisOnlyTimeSlices, &TPlotOptions::FlipYAxisOnlyTimeSlicesClick);
  onToggle(UseReductionVelocity, &TPlotOptions::UseReductionVelocityClick);
  onEdit(VelocityEdit, &TPlotOptions::VelocityEditChange);
  // Typing here only raises the geometry flag. The numbers are taken in ReadScales and
  // ReadVelocity, so half-typed values reach no setting.
  for (QLineEdit* e :
       {XScaleEdit, YScaleEdit, XminEdit, YMinEdit, XmaxEdit, YMaxEdit, DxEdit, dyEdit, DzEdit})
    onEdit(e, &TPlotOptions::GeometryEditChange);
  PointmodeScale->OnClick = [this] { PointmodeScaleClick(); };
  onToggle(ManualScaling, &TPlotOptions::ManualScalingClick);
  onToggle(ManualAxisIncrements, &TPlotOptions::ManualScalingClick);
  onEdit(TickNumberEdit, &TPlotOptions::TickNumberEditChange);
  onToggle(TraceHeaderDist, &TPlotOptions::TraceHeaderDistClick);
  onToggle(ShowSecondLine, &TPlotOptions::ShowSecondLineClick);
  DisplaySplitBox->OnClick = [this] { DisplaySplitBoxClick(); };
  onToggle(AGCGain, &TPlotOptions::AGCGainClick);
  onToggle(EnergyDecay, &TPlotOptions::EnergyDecayClick);
  onToggle(Dewow, &TPlotOptions::DewowClick);
  onToggle(TraceGain, &TPlotOptions::TraceGainClick);
  LoadFromFileHeader->OnClick = [this] { LoadFromFileHeaderClick(); };
  onToggle(AutoScale, &TPlotOptions::AutoScaleClick);
  // These boxes need no more than the change flag, since a mirror stores each of them. A box added
  // here without a mirror would mark a change and store nothing.
  for (QCheckBox* b : {AutoScaleSymmetry, ElevationAxis, UseTraceHeaderElevations, AxisWithExponent,
                       IgnoreMinColorForAutointerpolation, ProfileNormalize, ShowAllDataPoints,
                       ShowSinglePoints, UseLayerShowColors, UseSecColorForIkomp2,
                       UseTraceHeaderEvalationLevel, DepthAxisShowVelocity, ShowIsolineValues})
    onToggle(b, &TPlotOptions::FlagOnlyChange);
  // A mixed group: the axis names, isoline, reference level and colour bar texts come through
  // mirrors, the others are read at the next transfer. Either way typing just marks a change.
  for (QLineEdit* e : {ElevationReferenceEdit, AmplitudeZeroLevelEdit, ManualColorBarSignEdit, XAxisEdit,
                       YAxisEdit, ZAxisEdit, DepthAxisEdit, IsolinesIncrementEdit, IsolinesStartEdit,
                       IsolinesEndEdit, IsolineValuesIncrementEdit, WiggleClipEdit, NthTraceEdit,
                       FirstTraceEdit, AGCWindowEdit, DewowEdit, DataScaleEdit})
    onEdit(e, &TPlotOptions::FlagOnlyChange);
  onExit(AmplitudeZeroLevelEdit, &TPlotOptions::AmplitudeZeroLevelEditExit);
  connect(PointMinValueEdit, &QLineEdit::editingFinished, this, [this] { PointValueEditExit(true, false); });
  connect(PointMaxValueEdit, &QLineEdit::editingFinished, this, [this] { PointValueEditExit(false, true); });
  // Leaving an isoline edit takes both clip limits again and refreshes the controls; the isoline
  // texts themselves are already stored by their mirrors.
  for (QLineEdit* e : {IsolinesIncrementEdit, IsolinesStartEdit, IsolinesEndEdit, IsolineValuesIncrementEdit})
    connect(e, &QLineEdit::editingFinished, this, [this] { PointValueEditExit(true, true); });
  onToggle(ShowIsolines, &TPlotOptions::ShowIsolinesClick);
  onToggle(ManualColorBarSign, &TPlotOptions::ManualColorBarSignClick);
  onToggle(NoAxisSpace, &TPlotOptions::NoAxisSpaceClick);
  // The background button is left out because it has a handler of its own in ConnectColorEditing.
  for (QPushButton* b : {WiggleColorPanel, SecWiggleColorPanel, WiggleFillPanel, GridColorPanel})
    connect(b, &QPushButton::clicked, this, [this, b] { ColorPanelClick(b); });

  onButton(ClosePlotOptions, &TPlotOptions::ClosePlotOptionsClick);
  onButton(Update, &TPlotOptions::UpdateClick);
  onButton(HelpButton, &TPlotOptions::HelpButtonClick);
  onButton(SaveWithinFileheader, &TPlotOptions::SaveWithinFileheaderClick);
  ConnectColorEditing();
}

void TPlotOptions::ConnectColorEditing() {
  InstallPaletteDialogs(this);
  auto& hooks = PaletteColourEditingHooks;
  // These hooks are global and call into this window, so there is one set of them for one dialog.
  // DisconnectColorEditing has to clear each hook that is set here.
  hooks.RefreshDisplayWindow = [this] { RefreshDisplayWindow(); };
  hooks.RedrawPlotOptionsColors = [this] { RedrawColorColumn(); };
  hooks.RefillPaletteChoices = [this] { FillPaletteChoices(); };
  hooks.ColorEditModeChanged = [this] { ShowColorEditMode(); };
  hooks.DragControlsChanged = [this] { ShowDragControls(); };
  // The called function edits the colours and draws into the image in memory; update then asks Qt
  // to repaint the widget. Without it the column would keep its old look until the next repaint.
  ColorsImage->OnMouseDown = [this](int x, int y, bool) {
    ColorsImageMouseDown(ColorsImage->Image(), x, y);
    ColorsImage->update();
  };
  DragColorImage->OnMouseMove = [this](int x, int y, bool left) {
    const TImage& pad = DragColorImage->Image();
    // The mouse position is in coordinates of the pad, so the size of the pad goes along with it,
    // while the image being changed is the colour column.
    DragColorImageMouseMove(ColorsImage->Image(), x, y, pad.Width(), pad.Height(), left);
    ColorsImage->update();
  };
  const std::pair<QRadioButton*, TColorEditMode> modes[] = {{RemoveColor, TColorEditMode::Remove},
                                                            {ChangeColor, TColorEditMode::Change},
                                                            {InterpolateColors, TColorEditMode::Interpolate},
                                                            {DragColors, TColorEditMode::Drag}};
  // The mode is copied into the lambda by name because a structured binding cannot be captured
  // directly in every C++ standard. The clicked signal is used so that ShowColorEditMode can set
  // the buttons without running the mode change again.
  for (const auto& [button, mode] : modes)
    connect(button, &QRadioButton::clicked, this, [mode = mode] { RemoveColorClick(mode); });
  connect(DragColorsTrackBar, &QSlider::valueChanged, this, [this](int position) {
    // A slider moved while settings are being shown must not recolour the palette.
    if (showing_) return;
    DragColorsTrackBarChange(ColorsImage->Image(), position);
    ColorsImage->update();
  });
  connect(NewPalette, &QPushButton::clicked, this, [this] {
    NewPaletteButtonClick(ColorsImage->Image(), true);
    ColorsImage->update();
  });
  connect(SavePalette, &QPushButton::clicked, this, [this] {
    SavePaletteClick(ColorsImage->Image(), true);
    ColorsImage->update();
  });
  connect(ResetAllPalettes, &QPushButton::clicked, this, [] { ResetAllPalettesClick(); });
  connect(SaveAllPalettesOnFile, &QPushButton::clicked, this, [] { SaveAllPalettesOnFileClick(); });
  connect(LoadAllPalettesFromFile, &QPushButton::clicked, this, [] { LoadAllPalettesFromFileClick(); });
  connect(EditPalette, &QPushButton::clicked, this, [this] { ShowColorPalettesEditForm(this); });
  connect(BackgroundColorPanel, &QPushButton::clicked, this, [this] {
    // A false return leaves the button and the change flag as they were.
    if (!BackgroundColorPanelClick()) return;
    SetFontColor(BackgroundColorPanel, PlotSettings.BackgroundColor);
    PlotOptionsGlobals.PlotOptionsChanged = true;
  });
  connect(SetToBackgroundColor, &QPushButton::clicked, this, [this] {
    SetToBackgroundColorClick();
    SetFontColor(BackgroundColorPanel, PlotSettings.BackgroundColor);
  });
  connect(UseBackgroundColorFor0Value, &QCheckBox::toggled, this, [](bool checked) {
    UseBackgroundColorFor0ValueClick(checked);
    PlotOptionsGlobals.PlotOptionsChanged = true;
  });
}

void TPlotOptions::DisconnectColorEditing() {
  auto& hooks = PaletteColourEditingHooks;
  // Clears the same five hooks that ConnectColorEditing sets. The dialogs installed by
  // InstallPaletteDialogs are not touched here.
  hooks.RefreshDisplayWindow = nullptr;
  hooks.RedrawPlotOptionsColors = nullptr;
  hooks.RefillPaletteChoices = nullptr;
  hooks.ColorEditModeChanged = nullptr;
  hooks.DragControlsChanged = nullptr;
}

void TPlotOptions::RedrawColorColumn() {
  // Also reached through the RedrawPlotOptionsColors hook, so palette code outside the dialog can
  // have the column drawn anew.
  ShowOrChangeColors(ColorsImage->Image(), true, false, 0, 0);
  ColorsImage->update();
}

void TPlotOptions::ShowColorEditMode() {
  const auto& p = PlotSettings;
  // Qt ignores the unchecking of the one checked button in an exclusive set, so the old mark moves
  // when the button of the active mode is checked. With all four flags off the last mark would
  // stay.
  RemoveColor->setChecked(p.ColorEditRemove);
  ChangeColor->setChecked(p.ColorEditChange);
  InterpolateColors->setChecked(p.ColorEditInterpolate);
  DragColors->setChecked(p.ColorEditDrag);
}

void TPlotOptions::ShowDragControls() {
  const auto& e = PaletteColourEditing;
  DragColorsGroupBox->setVisible(e.DragColorsGroupBoxVisible);
  DragColorsGroupBox->setEnabled(e.DragColorsGroupBoxVisible);
  DragColorsTrackBar->setVisible(e.DragColorsTrackBarVisible);
  DragColorsTrackBar->setEnabled(e.DragColorsTrackBarVisible);
  {
    // The position comes from the editing state. Without the blocker the slider would report it as
    // a user's move and change the colours again.
    const QSignalBlocker block(DragColorsTrackBar);
    DragColorsTrackBar->setValue(e.DragColorsTrackBarPosition);
  }
  // The pad is drawn only while its group is shown; whenever the group is made visible this method
  // runs again and draws it.
  if (e.DragColorsGroupBoxVisible) {
    DrawDragColorPad(DragColorImage->Image());
    DragColorImage->update();
  }
}

void TPlotOptions::RefreshDisplayWindow() {
  auto& g = PlotOptionsGlobals;
  const std::int32_t code = g.ActiveLayerShowWindow;
  // Only the 2D window and the 3D interpretation are redrawn directly while colours are edited.
  // For other callers new colours wait for the next redraw.
  if (code != kPlotCallerDataAnalysis && code != kPlotCaller3DInterpretation) return;
  TPlotOptionsCallerHooks& hooks = PlotOptionsCallerHooks(code);
  // The palette is renewed before the early return below, because on an 8-bit screen this step
  // alone makes the new colours visible.
  if (hooks.RecreateAppPalette) hooks.RecreateAppPalette();
  // An 8-bit screen shows the new colours through the palette alone; other
  // screens need the images drawn again, without moving the view.
  if (Settings.ScreenBitsPerPixel == 8 || !hooks.Replot) return;
  const bool geometryChanged = g.PlotGeometryChanged;
  // The flag is taken away for this one redraw so that the view stays where it is, and put back
  // afterwards. A geometry change still waiting for "update" would otherwise be lost through a
  // mere change of colour.
  g.PlotGeometryChanged = false;
  hooks.Replot();
  g.PlotGeometryChanged = geometryChanged;
}

void TPlotOptions::BindPlotHandlers() {
  // Serves code outside the dialog that has changed the setting: the box follows the setting. If
  // the box really changes, its normal handler runs and adjusts the dependent options.
  PlotOptionHandlers.FlipXAxisClick = [this] { FlipXAxis->setChecked(PlotSettings.FlipXAxis); };
  PlotOptionHandlers.Rotate90DegreeClick = [this] {
    Rotate90Degree->setChecked(PlotSettings.Rotate90Degree);
  };
  PlotOptionHandlers.ElevationReferenceEditChange = [this] {
    platform::SetEditText(ElevationReferenceEdit, PlotSettings.ElevationReferenceEdit);
  };
}

// ---------------------------------------------------------------------------
// Creation, show, activation.

void TPlotOptions::SetElevationAxisEnabled(bool enabled) {
  // The control and the flag in PlotSettings must change together, so code here should not enable
  // the box directly.
  ElevationAxis->setEnabled(enabled);
  PlotSettings.ElevationAxisEnabled = enabled;
}

// The rule of the 2D window: the elevation axis needs the rotation, or the
// linear depth axis on an unflipped y axis.
void TPlotOptions::UpdateElevationAxisByRule() {
  // With rotation off, the depth axis on, a linear axis and no y flip, the box is enabled; setting
  // the y flip then disables it unless the plot is rotated. The click handlers apply shorter
  // conditions of their own to the option just changed.
  SetElevationAxisEnabled(
      Rotate90Degree->isChecked() ||
      (Depthaxis->isChecked() && !NonLinearDepthAxis->isChecked() && !FlipYAxis->isChecked()));
}

// A mode that matches no item leaves the box as it is. Setting the text this way does not run
// PlotmodeBoxChange.
void TPlotOptions::ShowPlotMode() { PlotmodeBox->setCurrentText(platform::AnsiToQString(Header.PlotMode)); }

void TPlotOptions::ShowVelocityLabel() {
  float factor = 1, timeUnitsPerBase = 1;
  std::string unit;
  // Only the unit text is used here; the two factors are there because the call returns all three.
  GetVelocityUnitFactor(factor, timeUnitsPerBase, unit, true);
  VelocityLabel->setText(platform::AnsiToQString("v[" + unit + "]:"));
}

void TPlotOptions::ShowFromSettingsOnCreate() {
  const auto& p = PlotSettings;
  const auto& h = Header;
  ShowWiggle->setChecked(h.ShowWiggleInPointMode);
  Tracenormalize->setChecked(p.TraceNormalize);
  // Both marker boxes start from ShowMarker, which keeps no more than whether either of them is
  // on. Their separate states are held by the mirrored settings.
  ShowHeadermarker->setChecked(p.ShowMarker);
  ShowCommentMarker->setChecked(p.ShowMarker);
  Grid->setChecked(p.ShowGrid);
  Showaxis->setChecked(p.ShowAxis);
  Depthaxis->setChecked(p.ShowDepthAxis);
  AutoInterpolation->setChecked(p.AutoInterpolation);
  Rotate90Degree->setChecked(p.Rotate90Degree);
  FlipYAxis->setChecked(p.FlipYAxis);
  FlipXAxis->setChecked(p.FlipXAxis);
  TraceHeaderDist->setChecked(p.UseTraceHeaderDistances);
  UseReductionVelocity->setChecked(p.UseReductionVelocity);
  ShowSecondLine->setChecked(p.ShowSecondLine);
  AGCGain->setChecked(p.AGCGain);
  EnergyDecay->setChecked(p.EnergyDecay);
  Dewow->setChecked(p.Dewow);
  TraceGain->setChecked(p.TraceGain);
  ManualScaling->setChecked(h.ManualPlotRange);
  XAxisName->setChecked(h.UserXAxisName);
  YAxisName->setChecked(h.UserYAxisName);
  ZAxisName->setChecked(p.UserZAxisName);
  DepthAxisNameBox->setChecked(p.UserDepthAxisName);
  // The box shows just whether the space is 0. A space of, say, 3 shows as unchecked and stays 3
  // until the box is clicked, when NoAxisSpaceClick writes 0 or 5.
  NoAxisSpace->setChecked(p.AxisSpace == 0);
  // The options kept only in the dialog start as the dialog always did.
  for (QCheckBox* b :
       {AxisWithExponent, IgnoreMinColorForAutointerpolation, ProfileNormalize, IndividualScale,
        ShowAllDataPoints, ShowSinglePoints, UseLayerShowColors, UseSecColorForIkomp2, ElevationAxis,
        UseTraceHeaderEvalationLevel, UseTraceHeaderElevations, FlipYAxisOnlyTimeSlices, ManualAxisIncrements,
        ManualColorBarSign, AutoScale, AutoScaleSymmetry, ShowIsolines, ShowIsolineValues,
        NonLinearDepthAxis})
    b->setChecked(false);
  // Unlike the options above, this one starts switched on.
  DepthAxisShowVelocity->setChecked(true);
  SecondaryZoomBox->setCurrentIndex(0);
  ElevationReferenceEdit->setText("0");
  for (QLineEdit* e : {IsolinesIncrementEdit, IsolinesStartEdit, IsolinesEndEdit, IsolineValuesIncrementEdit,
                       ManualColorBarSignEdit})
    e->clear();
  UseBackgroundColorFor0Value->setChecked(p.UseBackgroundColorFor0Value);
}

void TPlotOptions::FormCreate() {
  ClearPlotOptionChanges();
  ShowPlotOptionControls();
  ShowPlotMode();
  FillPaletteChoices();
  {
    // The item shows the flags it is derived from; its handler would only
    // set them again and take every field before the boxes are set up.
    const auto onClick = std::move(PointmodeScale->OnClick);
    // Moving a std::function out leaves its old state unspecified, so it is emptied explicitly;
    // the group tests OnClick before calling it.
    PointmodeScale->OnClick = nullptr;
    PointmodeScale->SetItemIndex(PointmodeScaleItemOfFlags());
    PointmodeScale->OnClick = onClick;
  }
  ShowFromSettingsOnCreate();
  // The enabled states are derived after the boxes have been set, because handlers run by setting
  // the boxes change some of them on the way.
  NonLinearDepthAxis->setEnabled(Depthaxis->isChecked());
  SetElevationAxisEnabled(Rotate90Degree->isChecked() || Depthaxis->isChecked());
  IgnoreMinColorForAutointerpolation->setEnabled(AutoInterpolation->isChecked());
  DisplaySplitBox->SetItemIndex(DisplaySplitItemOfFlags());
  ShowColorEditMode();
  {
    // The blockers hold back the mirrors as well as the change flag, which is why the four
    // mirrored texts are written by hand right after this block.
    const QSignalBlocker bx(XAxisEdit), by(YAxisEdit), bz(ZAxisEdit), bd(DepthAxisEdit);
    platform::SetEditText(XAxisEdit, Header.XAxisName);
    platform::SetEditText(YAxisEdit, Header.YAxisName);
    platform::SetEditText(ZAxisEdit, Header.ZAxisName);
    platform::SetEditText(DepthAxisEdit, Header.DepthAxisName);
  }
  PlotSettings.UserXAxisText = Header.XAxisName;
  PlotSettings.UserYAxisText = Header.YAxisName;
  PlotSettings.UserZAxisText = Header.ZAxisName;
  PlotSettings.DepthAxisEdit = Header.DepthAxisName;
  // Nothing is toggled for a box that is off from the start, so its handler has not hidden the
  // edit; the visibility has to be set once here.
  XAxisEdit->setVisible(XAxisName->isChecked());
  YAxisEdit->setVisible(YAxisName->isChecked());
  ZAxisEdit->setVisible(ZAxisName->isChecked());
  DepthAxisEdit->setVisible(DepthAxisNameBox->isChecked());
  DepthAxisShowVelocity->setEnabled(DepthAxisNameBox->isChecked());
  ManualColorBarSignEdit->setVisible(ManualColorBarSign->isChecked());
  ClearColorEditPicks();
  ShowDragControls();
  ShowVelocityLabel();
  // Measured after the optional edits and the drag controls have been shown or hidden, since
  // hidden widgets take no room in the layout.
  adjustSize();
  RedrawColorColumn();
  const auto& g = PlotOptionsGlobals;
  // If both flags are set, "always each file" wins. Setting the item runs LoadFromFileHeaderClick,
  // which writes the flags back and sets which fields can be used.
  LoadFromFileHeader->SetItemIndex(g.PlotOptionsFromEachFileHeader      ? 2
                                   : g.PlotOptionsFromPrimaryFileHeader ? 1
                                                                        : 0);
  BackgroundColorBox->setCurrentIndex(BackgroundColorBoxIndexOf(PlotSettings.TotalBackgroundColor));
  SetFontColor(BackgroundColorLabel, PlotSettings.TotalBackgroundColor);
  SetFontColor(BackgroundColorPanel, PlotSettings.BackgroundColor);
  // Putting the settings into the controls is no change of an option.
  ClearPlotOptionChanges();
}

void TPlotOptions::FormActivate() {
  // Other windows can change the settings while this one is in the background, so the values are
  // shown afresh each time it becomes active.
  ShowPlotOptionControls();
  ShowPlotMode();
  TraceHeaderDist->setChecked(PlotSettings.UseTraceHeaderDistances);
  FillPaletteChoices();
  ShowVelocityLabel();
  RedrawColorColumn();
}

// Leaving the window stores the typed fields without a redraw, so that the window now in use works
// with the current values. A field that cannot be converted brings its message and ends the
// transfer there.
void TPlotOptions::FormDeactivate() { ReadPlotOptionControls(); }

void TPlotOptions::ShowFor(TPlotOptionsSender Sender) {
  // If the dialog was hidden, show runs FormShow for the sender PlotOptions through showEvent, and
  // the next line then replaces that with the layout of the real sender. If it was already visible
  // no show event comes, so the direct call is needed in both cases.
  show();
  FormShow(Sender);
}

void TPlotOptions::showEvent(QShowEvent* event) {
  TShellForm::showEvent(event);
  // Spontaneous show events come from the window system, for example after the window was
  // minimised. The layout made for the sender must survive them.
  if (!event->spontaneous()) FormShow(TPlotOptionsSender::PlotOptions);
}

void TPlotOptions::changeEvent(QEvent* event) {
  TShellForm::changeEvent(event);
  // A change of activation while the dialog is hidden must neither refresh the controls nor read
  // them into the settings.
  if (event->type() != QEvent::ActivationChange || !isVisible()) return;
  if (isActiveWindow())
    FormActivate();
  else
    FormDeactivate();
}

void TPlotOptions::ShowFormShowDefaults() {
  // The base state for every sender: what an earlier caller hid or disabled comes back, so the
  // later steps need to name only their differences. A control changed for one sender must
  // therefore be reset here or set by the others too.
  PointmodeScale->setEnabled(true);
  for (QWidget* w :
       std::initializer_list<QWidget*>{WiggleGroupBox, ScaleGroupBox, ChooseColors, Gain, Plotsuboptions,
                                       Isolines, ManXYMinMaxPanel, LoadFromFileHeader, Depthaxis, FlipXAxis})
    w->setVisible(true);
  for (QWidget* w : std::initializer_list<QWidget*>{FlipYAxis, FlipXAxis, ManualScaling, AutoScale})
    w->setEnabled(true);
  TraceGain->setEnabled(false);
  SetElevationAxisEnabled(false);
  for (QWidget* w : std::initializer_list<QWidget*>{PlotButton, ZAxisName, ZAxisEdit, UseDepthAxis3D,
                                                    FlipYAxisOnlyTimeSlices})
    w->setVisible(false);
  // Holds until a later step recognises the sender and names its window.
  PlotOptionsGlobals.ActiveLayerShowWindow = kPlotCallerOther;
}

void TPlotOptions::ShowForFullLayoutSender(TPlotOptionsSender Sender) {
  auto& g = PlotOptionsGlobals;
  using S = TPlotOptionsSender;
  if (Sender == S::DataAnalysis) {
    AutoInterpolation->setEnabled(true);
    UseReductionVelocity->setEnabled(true);
    // Trace gains are offered for data formats 2 and 3 alone; TraceGainClick makes the same test
    // before it accepts the box.
    TraceGain->setEnabled(Header.DataFormatCode == 2 || Header.DataFormatCode == 3);
    g.ActiveLayerShowWindow = kPlotCallerDataAnalysis;
    UpdateElevationAxisByRule();
  }
  const bool fileHeaderVisible = g.FileHeaderEditorVisible && g.FileHeaderEditorVisible();
  // Overrides the 2D window set just above when the file header editor is visible. With this code
  // ReadVelocity leaves plot ranges and manual axis increments alone.
  if (fileHeaderVisible || Sender == S::DataImport || Sender == S::TimeSlices)
    g.ActiveLayerShowWindow = kPlotCallerNoDisplay;
  if (Sender == S::ModellingForm || Sender == S::TravelTimeAnalysisForm) {
    const bool modelling = Sender == S::ModellingForm;
    g.ActiveLayerShowWindow = modelling ? kPlotCallerModelling : kPlotCallerTravelTime;
    if (modelling) WiggleGroupBox->setVisible(false);
    ScaleGroupBox->setVisible(false);
    ChooseColors->setVisible(true);
    ManXYMinMaxPanel->setVisible(false);
    ManualScaling->setEnabled(false);
    // If the box was on, this runs AutoScaleClick, which enables the scale fields again and moves
    // "load from fileheader" to item 1. The box is disabled only after that.
    AutoScale->setChecked(false);
    AutoScale->setEnabled(false);
  } else if (Sender == S::KorNmoForm) {
    AutoScale->setChecked(false);
    AutoScale->setEnabled(false);
    AutoInterpolation->setEnabled(true);
    DisplaySplitBox->setVisible(false);
    UseReductionVelocity->setEnabled(false);
    g.ActiveLayerShowWindow = kPlotCallerVelocityAnalysis;
    ManualScaling->setEnabled(false);
    FlipYAxis->setEnabled(false);
    FlipXAxis->setEnabled(false);
    Isolines->setVisible(false);
  } else {
    // The 2D window comes through this branch as well, in addition to its own block at the top.
    if (Sender == S::FixedArray3D_Form) {
      FlipYAxisOnlyTimeSlices->setVisible(true);
      FlipXAxis->setVisible(false);
    }
    AutoInterpolation->setEnabled(true);
    DisplaySplitBox->setVisible(true);
    PointmodeScale->setEnabled(true);
    ManualScaling->setEnabled(true);
    XScaleEdit->setEnabled(true);
    ShowPlotOptionControls();
  }
  // Runs last so that its choices for an open 3D window override those made above.
  ShowFor3DWindow(Sender);
}

void TPlotOptions::ShowFor3DWindow(TPlotOptionsSender Sender) {
  auto& g = PlotOptionsGlobals;
  const bool exists = g.ThreeDWindowExists && g.ThreeDWindowExists();
  // A 3D window must exist, and the dialog must have been opened by it or be marked as belonging
  // to it. Otherwise the layout stays as the earlier steps left it.
  if (!exists || (Sender != TPlotOptionsSender::Kor3DAnalysis && !g.PlotOptionsFrom3DWindow)) return;
  FlipYAxisOnlyTimeSlices->setVisible(true);
  FlipXAxis->setVisible(false);
  PlotButton->setEnabled(false);
  AutoInterpolation->setEnabled(true);
  UseReductionVelocity->setEnabled(false);
  ZAxisName->setVisible(true);
  ZAxisEdit->setVisible(ZAxisName->isChecked());
  g.ActiveLayerShowWindow = kPlotCaller3DInterpretation;
  if (g.ThreeDCubeDisplay && g.ThreeDCubeDisplay()) {
    Plotsuboptions->setVisible(true);
    // Takes the place of the depth axis box, which the loop below hides; ConnectHandlers passes
    // its state on to that box.
    UseDepthAxis3D->setVisible(true);
    for (QWidget* w : std::initializer_list<QWidget*>{Depthaxis, ManXYMinMaxPanel, Gain, WiggleGroupBox,
                                                      ScaleGroupBox, LoadFromFileHeader})
      w->setVisible(false);
    ManualScaling->setEnabled(false);
  } else if (g.Volume3DInRam) {
    // With the volume in memory just the manual range and the loading from file headers are taken
    // away; the cube display above hides much more.
    ManXYMinMaxPanel->setVisible(false);
    LoadFromFileHeader->setVisible(false);
    ManualScaling->setEnabled(false);
  }
}

void TPlotOptions::FormShow(TPlotOptionsSender Sender) {
  ShowPlotOptionControls();
  // The mode may have changed while the dialog was closed or in the
  // background (a loaded profile, the 2D window's wiggle switch), and so
  // may the palette (the 2D window's palette box); a window shown or raised
  // again is not always activated, so showing does it too.
  ShowPlotMode();
  FillPaletteChoices();
  // The values are shown first, then the layout returns to its base state, and only then do the
  // compact edition or the sender make their changes. Swapping the last two steps would undo the
  // sender's layout.
  ShowFormShowDefaults();
  if (Settings.CompactLayout) {
    for (QWidget* w :
         std::initializer_list<QWidget*>{TraceGain, Dewow, DewowLabel, DewowEdit, ShowSecondLine,
                                         DisplaySplitBox, LoadFromFileHeader, SecWiggleColorPanel})
      w->setVisible(false);
    // The group is hidden in this layout, so a choice left in it could not be undone by the user;
    // item 0 also makes the fields usable that "always each file" disables.
    LoadFromFileHeader->SetItemIndex(0);
    // The compact edition has one display window: whoever opens the
    // dialog, the 2D window is redrawn.
    PlotOptionsGlobals.ActiveLayerShowWindow = kPlotCallerDataAnalysis;
    // Needed here because ShowFormShowDefaults has just disabled the elevation axis.
    UpdateElevationAxisByRule();
  } else {
    ShowForFullLayoutSender(Sender);
  }
  FillBackground(Plotsettings, palette().color(QPalette::Inactive, QPalette::Highlight).lighter(170));
  FillBackground(WiggleGroupBox, palette().color(QPalette::Active, QPalette::Highlight).lighter(150));
  FillBackground(Plotsuboptions, QColor(192, 220, 192));
  FillBackground(ControlPanel, QColor(0, 255, 255));
}

// ---------------------------------------------------------------------------
// Settings to controls.

namespace {

// Callers set showing_ around this, since setting the text would otherwise mark an option as
// changed.
void ShowNumber(QLineEdit* edit, float value) { platform::SetEditText(edit, platform::FloatToText(value)); }

void ShowInteger(QLineEdit* edit, std::int32_t value) { edit->setText(QString::number(value)); }

} // namespace

void TPlotOptions::ShowScalesAndRanges() {
  const auto& p = PlotSettings;
  const auto& h = Header;
  const auto& d = DisplayWindows;
  // Trace normalising has its own pair of scales. The choice made here must match the one in
  // ReadScales, or a shown number would be stored in the other setting.
  ShowNumber(PlotscaleEdit, p.TraceNormalize ? p.PlotScaleNorm : h.PlotScale);
  ShowNumber(AmplitudeZeroLevelEdit, h.AmplitudeZeroLevel);
  // The normalised wiggle scale is a whole number, the other one a float, so each is shown and
  // read by its own helper.
  if (p.TraceNormalize)
    ShowInteger(WiggleScaleEdit, h.WiggleScaleNorm);
  else
    ShowNumber(WiggleScaleEdit, h.WiggleScale);
  ShowNumber(VelocityEdit, Settings.PlotVelocity);
  const int item = PointmodeScaleItemOfFlags();
  // The pixels-per-trace mode keeps its scales apart from the zoom factors, so switching the mode
  // does not overwrite the other pair.
  ShowNumber(XScaleEdit, p.PixelsPerTraceMode ? p.WindowScaleX3D : p.ZoomX);
  ShowNumber(YScaleEdit, p.PixelsPerTraceMode ? p.WindowScaleY3D : p.ZoomY);
  XScaleEdit->setEnabled(true);
  YScaleEdit->setEnabled(item != 2);
  YScaleLabel->setEnabled(item != 2);
  // Ranges and increments are those of display window 1; values of other windows do not appear in
  // the dialog.
  ShowNumber(YMinEdit, d.PlotYMin[1]);
  ShowNumber(YMaxEdit, d.PlotYMax[1]);
  ShowNumber(XminEdit, d.PlotXMin[1]);
  ShowNumber(XmaxEdit, d.PlotXMax[1]);
  ShowNumber(dyEdit, d.WindowAxisIncrementY[1]);
  ShowNumber(DxEdit, d.WindowAxisIncrementX[1]);
  ShowNumber(DzEdit, d.WindowAxisIncrementZ[1]);
  for (QLineEdit* e : {dyEdit, DxEdit, DzEdit})
    e->setEnabled(ManualAxisIncrements->isChecked());
  ShowInteger(WiggleClipEdit, h.WiggleClip);
  FillBox->setCurrentIndex(FillBoxItemOfMode(h.WiggleFillMode));
  ShowInteger(NthTraceEdit, h.PlotEveryNthTrace);
  ShowInteger(FirstTraceEdit, h.PlotFirstTrace);
  ShowInteger(TickNumberEdit, p.TickNumber);
  SetFontColor(WiggleColorPanel, p.WiggleColor);
  SetFontColor(SecWiggleColorPanel, p.SecWiggleColor);
  SetFontColor(WiggleFillPanel, p.WiggleFillColor);
  SetFontColor(GridColorPanel, p.GridColor);
  // Follows the stored setting, not the check box, so the caller must store ManualPlotRange before
  // showing the controls.
  GroupBox2->setVisible(h.ManualPlotRange);
  ShowNumber(AGCWindowEdit, p.AGCWindow);
  ShowNumber(DewowEdit, p.DewowWindow);
  ShowNumber(DataScaleEdit, p.DataScale);
}

void TPlotOptions::ShowCheckBoxes() {
  const auto& p = PlotSettings;
  // These boxes are set with their handlers live. With rotation and y flip both stored, checking
  // the first box clears the flip setting outside a layer show, and the next box, reading the same
  // setting, comes out unchecked: rotation wins.
  Rotate90Degree->setChecked(p.Rotate90Degree);
  Rotate90Degree->setEnabled(p.Rotate90DegreeEnabled);
  FlipYAxis->setChecked(p.FlipYAxis);
  UseReductionVelocity->setChecked(p.UseReductionVelocity);
  AGCGain->setChecked(p.AGCGain);
  Dewow->setChecked(p.Dewow);
  TraceGain->setChecked(p.TraceGain);
  TraceHeaderDist->setChecked(p.UseTraceHeaderDistances);
  ShowWiggle->setChecked(Header.ShowWiggleInPointMode);
  ShowSecondLine->setChecked(p.ShowSecondLine);
  EnergyDecay->setChecked(p.EnergyDecay);
  ManualScaling->setChecked(Header.ManualPlotRange);
  DisplaySplitBox->SetItemIndex(DisplaySplitItemOfFlags());
}

void TPlotOptions::ShowGainStates() {
  const auto& p = PlotSettings;
  EnergyDecay->setEnabled(!PlotWindowState.ThreeComponentMode);
  AGCWindowLabel->setEnabled(p.AGCGain);
  AGCWindowEdit->setEnabled(p.AGCGain);
  // The scale edit serves both gains, so either one enables it.
  DataScaleLabel->setEnabled(p.AGCGain || p.EnergyDecay);
  DataScaleEdit->setEnabled(p.AGCGain || p.EnergyDecay);
  DewowLabel->setEnabled(p.Dewow);
  DewowEdit->setEnabled(p.Dewow);
  // The tool tips name the time unit of the current header, so they are built anew whenever the
  // controls are shown.
  AGCWindowEdit->setToolTip(
      platform::AnsiToQString("enter window length for AGC in " + Header.TimeDimension));
  DataScaleEdit->setToolTip("enter a multiplication factor after applying the energy decay");
  DewowEdit->setToolTip(
      platform::AnsiToQString("enter window length for the dewow in " + Header.TimeDimension));
}

void TPlotOptions::ShowSplitTexts() {
  // With one or two lines the items read "overlay" and "no"; from three lines on the same items
  // stand for the two mixed splits. DisplaySplitBoxClick uses the same limit of 2.
  const bool many = DisplayWindows.DisplayedLineCount > 2;
  DisplaySplitBox->SetItemText(2, many ? "ver./hor.split" : "overlay");
  DisplaySplitBox->SetItemText(3, many ? "hor./ver.split" : "no");
}

void TPlotOptions::ShowPlotOptionControls() {
  const auto& p = PlotSettings;
  Showaxis->setChecked(p.ShowAxis);
  Depthaxis->setChecked(p.ShowDepthAxis);
  {
    // The old value is put back rather than false, so that a call nested inside another showing
    // does not lift the guard too early.
    const bool wasShowing = showing_;
    showing_ = true;
    ShowScalesAndRanges();
    showing_ = wasShowing;
  }
  // From here on boxes are set outside the showing_ guard. A box that changes runs its handler,
  // which may call this method again; the inner call finds the boxes in agreement and the nesting
  // ends.
  Tracenormalize->setChecked(p.TraceNormalize);
  ProfileNormalize->setEnabled(p.TraceNormalize);
  ShowCheckBoxes();
  ShowGainStates();
  ShowSplitTexts();
  if (Header.PlotScale != 0) {
    // With false the clip limits follow from the plot scale, and they are shown just below;
    // PointValueEditExit passes true for the opposite direction. With a plot scale of 0 this is
    // skipped and the two edits keep their text.
    SyncPlotScaleAndClipRange(false);
    const bool wasShowing = showing_;
    showing_ = true;
    ShowNumber(PointMinValueEdit, p.ClipMinValue);
    ShowNumber(PointMaxValueEdit, p.ClipMaxValue);
    showing_ = wasShowing;
  }
  // An overlay palette has a use only when a second line is drawn and neither split separates it
  // from the first.
  const bool overlay = p.ShowSecondLine && !DisplayWindows.VerticalSplit && !DisplayWindows.HorizontalSplit;
  OverlayPaletteLabel->setEnabled(overlay);
  OverlayPredefinedPalettes->setEnabled(overlay);
}

void TPlotOptions::FillPaletteChoices() {
  const auto& t = Palettes;
  PredefinedPalettes->clear();
  // The palette table counts from 1 and the box from 0, so palette 3 is item 2. Every conversion
  // between the two has to add or subtract that 1.
  for (int i = 1; i <= t.PaletteCount; ++i)
    PredefinedPalettes->addItem(platform::AnsiToQString(t.ColorPalettes[static_cast<std::size_t>(i)].Name));
  if (t.ColorPaletteIndex >= 1 && t.ColorPaletteIndex <= kMaxColorPalettes)
    PredefinedPalettes->setCurrentIndex(t.ColorPaletteIndex - 1);
  FillOverlayPaletteChoices();
}

void TPlotOptions::FillOverlayPaletteChoices() {
  const auto& t = Palettes;
  OverlayPredefinedPalettes->clear();
  for (int i = 1; i <= t.PaletteCount; ++i)
    OverlayPredefinedPalettes->addItem(
        platform::AnsiToQString(t.ColorPalettes[static_cast<std::size_t>(i)].Name));
  const std::int32_t index = PlotOptionsGlobals.OverlayPaletteIndex;
  // An index outside the table, such as 0, selects nothing here.
  if (index >= 1 && index <= kMaxColorPalettes) OverlayPredefinedPalettes->setCurrentIndex(index - 1);
}

// ---------------------------------------------------------------------------
// Controls to settings.

bool TPlotOptions::ReadScales() {
  auto& p = PlotSettings;
  auto& h = Header;
  if (p.PixelsPerTraceMode) {
    // On false the fields read before the bad one are already stored; nothing is rolled back. The
    // same holds for the other read methods unless they use local copies.
    if (!ReadSingle(XScaleEdit, p.WindowScaleX3D) || !ReadSingle(YScaleEdit, p.WindowScaleY3D)) return false;
  } else if (!ReadSingle(XScaleEdit, p.ZoomX) || !ReadSingle(YScaleEdit, p.ZoomY)) {
    return false;
  }
  // The conditional yields a reference to one of the two settings, so the number goes straight
  // into the one that ShowScalesAndRanges displayed.
  if (!ReadSingle(PlotscaleEdit, p.TraceNormalize ? p.PlotScaleNorm : h.PlotScale)) return false;
  if (!ReadSingle(AmplitudeZeroLevelEdit, h.AmplitudeZeroLevel)) return false;
  if (p.TraceNormalize) return ReadRounded(WiggleScaleEdit, h.WiggleScaleNorm);
  return ReadSingle(WiggleScaleEdit, h.WiggleScale);
}

bool TPlotOptions::ReadVelocity() {
  auto& g = PlotOptionsGlobals;
  if (!ReadSingle(VelocityEdit, Settings.PlotVelocity)) return false;
  // The adaptation velocity follows only after the user has edited the velocity; merely showing
  // and reading the field must not overwrite it.
  if (g.PlotVelocityChanged) {
    g.AdaptationVelocity = Settings.PlotVelocity;
    if (g.SetAdaptationVelocityText)
      g.SetAdaptationVelocityText(platform::FormatGeneral(Settings.PlotVelocity, 7));
  }
  const std::int32_t code = g.ActiveLayerShowWindow;
  if (ManualAxisIncrements->isChecked() && code != kPlotCallerNoDisplay) {
    // The locals start from the present increments and are handed on after all three fields have
    // converted, so a bad dz leaves dx and dy as they were too.
    float dy = DisplayWindows.WindowAxisIncrementY[1], dx = DisplayWindows.WindowAxisIncrementX[1],
          dz = DisplayWindows.WindowAxisIncrementZ[1];
    if (!ReadSingle(dyEdit, dy) || !ReadSingle(DxEdit, dx) || !ReadSingle(DzEdit, dz)) return false;
    TakeManualAxisIncrements(dx, dy, dz);
  }
  if (Header.ManualPlotRange && code != kPlotCallerNoDisplay) {
    const auto& d = DisplayWindows;
    // The four limits are collected in locals first for the same reason: the range is taken as a
    // whole or not at all.
    float yMin = d.PlotYMin[1], yMax = d.PlotYMax[1], xMin = d.PlotXMin[1], xMax = d.PlotXMax[1];
    if (!ReadSingle(YMinEdit, yMin) || !ReadSingle(YMaxEdit, yMax) || !ReadSingle(XminEdit, xMin) ||
        !ReadSingle(XmaxEdit, xMax))
      return false;
    TakeManualPlotRange(yMin, yMax, xMin, xMax);
  } else if (code != kPlotCallerNoDisplay && code != kPlotCaller3DInterpretation) {
    ResetPlotRangesToFullExtent(code);
  }
  return true;
}

bool TPlotOptions::ReadWiggleAndGains() {
  auto& p = PlotSettings;
  auto& h = Header;
  h.WiggleFillMode = FillModeOfFillBoxItem(FillBox->currentIndex());
  // The chain stops at the first bad field, so the user gets one message at a time; the fields
  // before it are already stored.
  return ReadRounded(WiggleClipEdit, h.WiggleClip) && ReadRounded(NthTraceEdit, h.PlotEveryNthTrace) &&
         ReadRounded(FirstTraceEdit, h.PlotFirstTrace) && ReadRounded(TickNumberEdit, p.TickNumber) &&
         ReadSingle(AGCWindowEdit, p.AGCWindow) && ReadSingle(DewowEdit, p.DewowWindow) &&
         ReadSingle(DataScaleEdit, p.DataScale);
}

void TPlotOptions::ReadColorsAndTitles() {
  auto& p = PlotSettings;
  auto& h = Header;
  p.WiggleColor = FontColor(WiggleColorPanel);
  p.SecWiggleColor = FontColor(SecWiggleColorPanel);
  p.WiggleFillColor = FontColor(WiggleFillPanel);
  p.GridColor = FontColor(GridColorPanel);
  // A name is taken only while its box is on. Otherwise the header keeps its own axis name,
  // whatever text the hidden edit holds.
  if (h.UserXAxisName) h.XAxisName = EditText(XAxisEdit);
  if (h.UserYAxisName) h.YAxisName = EditText(YAxisEdit);
  if (p.UserDepthAxisName) h.DepthAxisName = EditText(DepthAxisEdit);
  // The choice becomes the active tables only when it names another palette:
  // re-activating the current one would throw away colours edited in the
  // column before they are stored.
  const int item = PredefinedPalettes->currentIndex();
  if (item > 0 && item < Palettes.PaletteCount && item + 1 != Palettes.ColorPaletteIndex) {
    // Item 3 chosen while palette 2 is active makes palette 4 active and loads its colours into
    // the active tables.
    Palettes.ColorPaletteIndex = item + 1;
    SetActiveColorTablesFromSlot(Palettes.ColorPaletteIndex);
  }
}

bool TPlotOptions::ReadPlotOptionControls() {
  // Colours, titles and the palette choice come last because they cannot fail; they are left alone
  // when a number before them was refused.
  if (!ReadScales() || !ReadVelocity() || !ReadWiggleAndGains()) return false;
  ReadColorsAndTitles();
  return true;
}

// ---------------------------------------------------------------------------
// Close, update, save.

bool TPlotOptions::ApplyPlotOptions() {
  auto& g = PlotOptionsGlobals;
  // On false the change flags stay set and nothing is redrawn, so the next try still knows what
  // has changed.
  if (!ReadPlotOptionControls()) return false;
  // The velocity moves the traces of a reduced plot and the scale of a
  // depth axis.
  if (g.PlotVelocityChanged && (PlotSettings.UseReductionVelocity || PlotSettings.ShowDepthAxis))
    g.PlotOptionsChanged = true;
  if (PaletteColourEditing.PaletteColorsChanged) {
    // Colours edited in the column are stored in their palette before the redraw.
    SavePaletteClick(ColorsImage->Image(), false);
    g.PlotOptionsChanged = true;
  }
  RedrawPlotOptionsCaller();
  // The flags are dropped only after the redraw they were raised for. Clearing PlotVelocityChanged
  // here also stops later transfers from touching the adaptation velocity.
  ClearPlotOptionChanges();
  return true;
}

void TPlotOptions::FormClose() { ApplyPlotOptions(); }

void TPlotOptions::ClosePlotOptionsClick() {
  // A field that cannot be converted keeps the dialog open, with its message already shown.
  if (!ReadPlotOptionControls()) return;
  ClearColorEditPicks();
  // A radio button of an exclusive set is unchecked only outside the set.
  DragColors->setAutoExclusive(false);
  DragColors->setChecked(false);
  DragColors->setAutoExclusive(true);
  if (PlotSettings.ColorEditInterpolate) InterpolateColors->setChecked(true);
  ShowDragControls();
  // Written as a negated comparison so that a window that is not a number is reported as well. It
  // is only a warning; the dialog still closes.
  if (PlotSettings.Dewow && !(PlotSettings.DewowWindow > 0))
    platform::ShowWarning("dewow activated but timerange has been set to 0 - please change");
  done(QDialog::Rejected);
}

void TPlotOptions::UpdateClick() { ApplyPlotOptions(); }

void TPlotOptions::HelpButtonClick() {
  platform::OpenHelpPage(Settings.ProgramDirectory, StartupState.HelpFileName, 2000);
}

void TPlotOptions::SaveWithinFileheaderClick() {
  auto& h = Header;
  // Without a parameter file there is nowhere to write, and the button then does nothing, not even
  // close the dialog.
  if (h.FourthParameterFileName.empty()) return;
  // The fields must be in the header before it is written, and a bad one must not lead to a record
  // with half the changes.
  if (!ReadPlotOptionControls()) return;
  // The controls were taken from the header of the profile read last; its
  // own parameter file takes the plot fields.
  h.OutputParameterFileName = h.FourthParameterFileName;
  WriteFileHeaderRecord(false);
  ClosePlotOptionsClick();
}

void TPlotOptions::keyPressEvent(QKeyEvent* event) {
  // Escape goes the way of the Close button, with its field check and warning, instead of the
  // plain reject that QDialog performs.
  if (event->key() == Qt::Key_Escape) {
    ClosePlotOptionsClick();
    return;
  }
  TShellForm::keyPressEvent(event);
}

void TPlotOptions::closeEvent(QCloseEvent* event) {
  // A field that cannot be converted keeps the dialog open, as "Close" does.
  if (isVisible() && !ReadPlotOptionControls()) {
    event->ignore();
    return;
  }
  TShellForm::closeEvent(event);
}

// ---------------------------------------------------------------------------
// Option handlers.

void TPlotOptions::SetFlags(bool geometry, bool layout) {
  // Flags are only ever raised here; ApplyPlotOptions clears them. Geometry and layout come on top
  // of the general flag, never without it.
  auto& g = PlotOptionsGlobals;
  g.PlotOptionsChanged = true;
  if (geometry) g.PlotGeometryChanged = true;
  if (layout) g.PlotLayoutChanged = true;
}

void TPlotOptions::FlagOnlyChange() { PlotOptionsGlobals.PlotOptionsChanged = true; }

void TPlotOptions::PlotmodeBoxChange() {
  // The other fields are read first, because showing the controls at the end would replace
  // whatever had been typed and not yet stored.
  if (!ReadPlotOptionControls()) return;
  auto& h = Header;
  h.PlotMode = platform::QStringToAnsi(PlotmodeBox->currentText()).substr(0, 20);
  // Wiggle mode, or a plot by trace header distances, starts with the wiggles on and every trace
  // from the first. Otherwise the wiggles go off and the step becomes 10, while the first trace
  // stays as it was.
  if (h.PlotMode == "Wigglemode" || PlotSettings.UseTraceHeaderDistances) {
    h.ShowWiggleInPointMode = true;
    h.PlotEveryNthTrace = 1;
    h.PlotFirstTrace = 1;
  } else {
    h.ShowWiggleInPointMode = false;
    h.PlotEveryNthTrace = 10;
  }
  ShowPlotOptionControls();
  FlagOnlyChange();
}

void TPlotOptions::PlotscaleEditExit() {
  // Both scales are stored on leaving either edit, so that a handler which shows the settings
  // again, such as TracenormalizeClick, does not bring back the old numbers.
  auto& p = PlotSettings;
  auto& h = Header;
  if (!ReadSingle(PlotscaleEdit, p.TraceNormalize ? p.PlotScaleNorm : h.PlotScale)) return;
  if (p.TraceNormalize)
    ReadRounded(WiggleScaleEdit, h.WiggleScaleNorm);
  else
    ReadSingle(WiggleScaleEdit, h.WiggleScale);
}

void TPlotOptions::TracenormalizeClick() {
  PlotSettings.TraceNormalize = Tracenormalize->isChecked();
  // Shows the other pair of scales at once, since the normalised and the plain ones are separate
  // settings.
  ShowPlotOptionControls();
  FlagOnlyChange();
}

void TPlotOptions::ShowWiggleClick() {
  Header.ShowWiggleInPointMode = ShowWiggle->isChecked();
  // The text form must stay in step with the flag above it.
  Header.ShowWiggleText = ShowWiggle->isChecked() ? "LINIE" : "NOLINIE";
  FlagOnlyChange();
}

void TPlotOptions::ShowMarkerClick() {
  // One setting serves both boxes, so it goes off only when both are off.
  PlotSettings.ShowMarker = ShowHeadermarker->isChecked() || ShowCommentMarker->isChecked();
  FlagOnlyChange();
}

void TPlotOptions::GridClick() {
  PlotSettings.ShowGrid = Grid->isChecked();
  FlagOnlyChange();
}

void TPlotOptions::ShowaxisClick() {
  PlotSettings.ShowAxis = Showaxis->isChecked();
  // Unlike the grid, showing or hiding the axis also raises the layout flag.
  SetFlags(false, true);
}

void TPlotOptions::DepthaxisClick() {
  const bool checked = Depthaxis->isChecked();
  PlotSettings.ShowDepthAxis = checked;
  {
    // The two depth boxes drive each other. The blocker stops this assignment from being sent back
    // to the box being handled.
    const QSignalBlocker block(UseDepthAxis3D);
    UseDepthAxis3D->setChecked(checked);
  }
  NonLinearDepthAxis->setEnabled(checked);
  SetElevationAxisEnabled(PlotSettings.Rotate90Degree || checked);
  SetFlags(false, true);
}

void TPlotOptions::NonLinearDepthAxisClick() {
  auto& p = PlotSettings;
  if (NonLinearDepthAxis->isChecked()) {
    std::string fileName;
    const auto& open = PlotWindowState.OpenVelocityFileDialog;
    const std::string folder = platform::JoinPath(Settings.ProjectDirectory, "ROHDATA");
    // All three must hold: the dialog hook is set, the user confirmed, and a name came back.
    // Anything else counts as having no velocity model.
    if (open && open(fileName, folder, "1D-models(*.vel)|*.vel") && !fileName.empty()) {
      p.DepthAxisVelocityFile = fileName;
    } else {
      // A non-linear axis needs its velocity model: without one the box
      // goes off again rather than drawing from no model.
      p.DepthAxisVelocityFile.clear();
      // This toggles the box and runs the handler a second time for the unchecked state, which
      // enables the elevation axis and marks the change. The outer call must therefore return
      // without doing more.
      NonLinearDepthAxis->setChecked(false);
      return;
    }
  }
  SetElevationAxisEnabled(!NonLinearDepthAxis->isChecked());
  FlagOnlyChange();
}

void TPlotOptions::DepthAxisNameBoxClick() {
  const bool checked = DepthAxisNameBox->isChecked();
  PlotSettings.UserDepthAxisName = checked;
  DepthAxisEdit->setVisible(checked);
  DepthAxisShowVelocity->setEnabled(checked);
  FlagOnlyChange();
}

void TPlotOptions::AxisNameClick() {
  // All three boxes share this handler, and each click stores all three states; the two not
  // clicked are simply written back unchanged.
  Header.UserXAxisName = XAxisName->isChecked();
  Header.UserYAxisName = YAxisName->isChecked();
  PlotSettings.UserZAxisName = ZAxisName->isChecked();
  XAxisEdit->setVisible(XAxisName->isChecked());
  YAxisEdit->setVisible(YAxisName->isChecked());
  // The z box is hidden for callers without a third axis, and its edit must not appear alone.
  // isHidden tells whether the box itself was hidden, even while the whole dialog is not visible.
  ZAxisEdit->setVisible(ZAxisName->isChecked() && !ZAxisName->isHidden());
  FlagOnlyChange();
}

void TPlotOptions::AutoInterpolationClick() {
  PlotSettings.AutoInterpolation = AutoInterpolation->isChecked();
  IgnoreMinColorForAutointerpolation->setEnabled(AutoInterpolation->isChecked());
  FlagOnlyChange();
}

namespace {

// A box whose change is refused goes back to its setting without a handler.
void RevertBox(QCheckBox* box, bool setting) {
  // The blocker holds back the mirror too, so the setting passed in has to be the one that already
  // applies.
  const QSignalBlocker block(box);
  box->setChecked(setting);
}

// A layer show keeps the orientation it was drawn in: there an orientation
// box is refused. Otherwise the setting takes the box; true then.
bool TakeOrientationBox(QCheckBox* box, bool& setting) {
  // On refusal the setting is untouched and the box is put back to it, so the caller must return
  // before it clears any other option.
  if (PlotWindowState.SpeedLayerShow) {
    RevertBox(box, setting);
    return false;
  }
  setting = box->isChecked();
  return true;
}

} // namespace

void TPlotOptions::Rotate90DegreeClick() {
  auto& p = PlotSettings;
  if (!TakeOrientationBox(Rotate90Degree, p.Rotate90Degree)) return;
  // Rotation excludes both flips, the reduction velocity and the non-linear depth axis. Switching
  // those off runs their handlers, but their unchecked branches do not touch the rotation, so
  // nothing comes back here.
  if (p.Rotate90Degree) {
    p.FlipYAxis = false;
    FlipYAxis->setChecked(false);
    FlipXAxis->setChecked(false);
    UseReductionVelocity->setChecked(false);
    p.UseReductionVelocity = false;
    NonLinearDepthAxis->setChecked(false);
  }
  SetFlags(true, true);
  // Must follow the unchecking above: FlipYAxisClick sets the same two enabled states for its own
  // case. After a rotation the final result is elevation on offer and the non-linear axis not.
  SetElevationAxisEnabled(p.Rotate90Degree || Depthaxis->isChecked());
  NonLinearDepthAxis->setEnabled(!p.Rotate90Degree);
}

void TPlotOptions::FlipYAxisClick() {
  auto& p = PlotSettings;
  if (!TakeOrientationBox(FlipYAxis, p.FlipYAxis)) return;
  if (p.FlipYAxis) {
    // Storing the setting before clearing the box lets the handler of the rotation box find both
    // in agreement.
    p.Rotate90Degree = false;
    Rotate90Degree->setChecked(false);
    FlipXAxis->setChecked(false);
    NonLinearDepthAxis->setChecked(false);
    FlipYAxisOnlyTimeSlices->setChecked(false);
  }
  SetFlags(true, false);
  // Comes after the cascade for the same reason as in Rotate90DegreeClick, whose handler may just
  // have enabled both boxes. With the y flip on, both end up disabled.
  SetElevationAxisEnabled(!p.FlipYAxis);
  NonLinearDepthAxis->setEnabled(!p.FlipYAxis);
}

void TPlotOptions::FlipXAxisClick() {
  if (FlipXAxis->isChecked()) {
    // The settings are cleared before their boxes. During a layer show the box handlers return a
    // box to its setting, so with the order reversed the rotation box would switch itself on
    // again.
    PlotSettings.Rotate90Degree = false;
    PlotSettings.FlipYAxis = false;
    Rotate90Degree->setChecked(false);
    FlipYAxis->setChecked(false);
  }
  FlagOnlyChange();
}

void TPlotOptions::FlipYAxisOnlyTimeSlicesClick() {
  if (FlipYAxisOnlyTimeSlices->isChecked()) {
    FlipYAxis->setChecked(false);
    // Reads the box back instead of writing false: during a layer show FlipYAxisClick refuses the
    // change and checks the box again, and the setting must then agree with it.
    PlotSettings.FlipYAxis = FlipYAxis->isChecked();
    PlotSettings.Rotate90Degree = false;
    Rotate90Degree->setChecked(false);
    FlipXAxis->setChecked(false);
    NonLinearDepthAxis->setChecked(false);
  }
  SetFlags(true, false);
}

void TPlotOptions::UseReductionVelocityClick() {
  auto& p = PlotSettings;
  p.UseReductionVelocity = UseReductionVelocity->isChecked();
  // The reduced plot and the rotation exclude each other from both sides; Rotate90DegreeClick
  // clears this option in turn.
  if (p.UseReductionVelocity) {
    p.Rotate90Degree = false;
    Rotate90Degree->setChecked(false);
  }
  SetFlags(true, false);
}

void TPlotOptions::VelocityEditChange() {
  const std::string text = EditText(VelocityEdit);
  // An empty text or a lone minus sign is a number still being typed and is not passed to the 2D
  // window. The change flag is raised all the same.
  if (!text.empty() && text != "-") {
    auto& g = PlotOptionsGlobals;
    if (g.SetDataAnalysisVelocityText) g.SetDataAnalysisVelocityText(text);
  }
  PlotOptionsGlobals.PlotVelocityChanged = true;
}

void TPlotOptions::GeometryEditChange() { SetFlags(true, false); }

void TPlotOptions::PointmodeScaleClick() {
  const int item = PointmodeScale->ItemIndex();
  // The flags come first because ReadScales picks the settings it fills by the pixels-per-trace
  // mode. Picking item 2 thus puts 1 and 1 into the window scales and leaves the zoom factors
  // alone.
  SetPointmodeScaleFlags(item);
  if (item == 1 || item == 2) {
    XScaleEdit->setText("1");
    YScaleEdit->setText("1");
  }
  ReadPlotOptionControls();
  ShowPlotOptionControls();
  SetFlags(true, true);
}

void TPlotOptions::ManualScalingClick() {
  // Read before the setting changes. When manual scaling is switched on for a 2D plot, this
  // transfer still resets the range to the full extent, and the edits then start from it; when it
  // is switched off, the typed range is taken one last time.
  ReadPlotOptionControls();
  Header.ManualPlotRange = ManualScaling->isChecked();
  ShowPlotOptionControls();
  SetFlags(true, false);
}

void TPlotOptions::TickNumberEditChange() {
  const std::string text = EditText(TickNumberEdit);
  if (text.empty()) return;
  // While the user types, a text that is no number yet is left for the
  // transfer of the controls to report.
  long double value = 0;
  // A text that does not parse leaves the tick number as it was.
  if (platform::ParseFloat(text, value)) PlotSettings.TickNumber = platform::Round32(value);
  FlagOnlyChange();
}

void TPlotOptions::FillBoxChange() {
  // The transfer is what stores the new fill mode; showing the controls then sets the box from the
  // stored mode.
  ReadPlotOptionControls();
  ShowPlotOptionControls();
  FlagOnlyChange();
}

void TPlotOptions::TraceHeaderDistClick() {
  // In the 3D interpretation with the volume in memory this option is refused. Unchecking runs the
  // handler again, which stores false and marks the change, so the outer call just returns.
  if (PlotOptionsGlobals.Volume3DInRam &&
      PlotOptionsGlobals.ActiveLayerShowWindow == kPlotCaller3DInterpretation &&
      TraceHeaderDist->isChecked()) {
    TraceHeaderDist->setChecked(false);
    return;
  }
  PlotSettings.UseTraceHeaderDistances = TraceHeaderDist->isChecked();
  FlagOnlyChange();
}

void TPlotOptions::ShowSecondLineClick() {
  PlotSettings.ShowSecondLine = ShowSecondLine->isChecked();
  // Needed because the overlay palette box is enabled or greyed according to this setting.
  ShowPlotOptionControls();
  FlagOnlyChange();
}

void TPlotOptions::DisplaySplitBoxClick() {
  // Taken before the flags change. ShowCheckBoxes also sets this item from the flags, and the
  // comparison below keeps that from counting as a change of geometry and layout.
  const int before = DisplaySplitItemOfFlags();
  const int item = DisplaySplitBox->ItemIndex();
  SetDisplaySplitFlags(item);
  ShowPlotOptionControls();
  if (item != before) SetFlags(true, true);
  // Item 3 means "no" only up to two displayed lines, and then the second line goes off too. From
  // three lines on it is a mixed split, and the line stays.
  if (item == 3 && PlotOptionsGlobals.ActiveLayerShowWindow == kPlotCallerDataAnalysis &&
      DisplayWindows.DisplayedLineCount <= 2)
    ShowSecondLine->setChecked(false);
}

void TPlotOptions::AGCGainClick() {
  PlotSettings.AGCGain = AGCGain->isChecked();
  // AGC and energy decay exclude each other. The nested handler runs with its box off and leaves
  // this one alone, so the chain stops after one step.
  if (PlotSettings.AGCGain) EnergyDecay->setChecked(false);
  ShowPlotOptionControls();
  FlagOnlyChange();
}

void TPlotOptions::EnergyDecayClick() {
  PlotSettings.EnergyDecay = EnergyDecay->isChecked();
  if (PlotSettings.EnergyDecay) AGCGain->setChecked(false);
  // Set when the option goes on and when it goes off, so a decay found earlier is not used again
  // after either.
  TracePass.EnergyDecayRecompute = true;
  ShowPlotOptionControls();
  FlagOnlyChange();
}

void TPlotOptions::DewowClick() {
  PlotSettings.Dewow = Dewow->isChecked();
  // The window becomes 1000 divided by the nominal frequency: 100 gives 10, 500 gives 2. Each
  // click of the box replaces a typed window; without a positive frequency the old window stays.
  if (Header.NominalFrequency > 0) PlotSettings.DewowWindow = 1000.0f / Header.NominalFrequency;
  ShowPlotOptionControls();
  FlagOnlyChange();
}

void TPlotOptions::TraceGainClick() {
  auto& p = PlotSettings;
  if (PlotOptionsGlobals.ActiveLayerShowWindow != kPlotCallerDataAnalysis ||
      (Header.DataFormatCode != 2 && Header.DataFormatCode != 3)) {
    // Put back with signals blocked, so a refusal neither runs this handler again nor marks a
    // change.
    RevertBox(TraceGain, p.TraceGain);
    return;
  }
  p.TraceGain = TraceGain->isChecked();
  ShowPlotOptionControls();
  ReadHeaderOfDataFileKeepDisplay(1);
  if (p.TraceGain) {
    // The list is sized from the header just read and filled with zeros before the gains are read
    // into it. The max matters because a negative trace count would turn into a huge size in the
    // conversion.
    TraceHeaderArrays.PrimaryTraceGains.assign(static_cast<std::size_t>(std::max(Header.TraceCount, 0)),
                                               0.0f);
    ReadTraceGainsOfPrimaryFile();
  }
  FlagOnlyChange();
}

void TPlotOptions::LoadFromFileHeaderClick() {
  auto& g = PlotOptionsGlobals;
  const int item = LoadFromFileHeader->ItemIndex();
  g.PlotOptionsFromPrimaryFileHeader = item == 1;
  g.PlotOptionsFromEachFileHeader = item == 2;
  const bool each = item == 2;
  // With "always each file" these plot fields come from the file headers, so editing them here is
  // switched off.
  for (QWidget* w :
       std::initializer_list<QWidget*>{WiggleScaleEdit, WiggleClipEdit, NthTraceEdit, FirstTraceEdit,
                                       ShowWiggle, PlotmodeBox, AmplitudeZeroLevelEdit, PlotscaleEdit})
    w->setEnabled(!each);
  // With an overlay split the fill mode can still be chosen even when each file brings its own
  // plot fields.
  FillBox->setEnabled(!each || DisplayWindows.OverlaySplit);
}

void TPlotOptions::AutoScaleClick() {
  const bool checked = AutoScale->isChecked();
  // This runs LoadFromFileHeaderClick if the item changes, and that enables the zero level and
  // plot scale edits. It must come before the loop below, which disables them again while
  // automatic scaling is on.
  LoadFromFileHeader->SetItemIndex(checked ? 0 : 1);
  AutoScaleSymmetry->setEnabled(checked);
  for (QWidget* w : std::initializer_list<QWidget*>{AmplitudeZeroLevelEdit, PlotscaleEdit, PointMinValueEdit,
                                                    PointMaxValueEdit, AmplitudeZeroLevelLabel,
                                                    PlotscaleLabel, PointMinValueLabel, PointMaxValueLabel})
    w->setEnabled(!checked);
  FlagOnlyChange();
}

void TPlotOptions::AmplitudeZeroLevelEditExit() {
  ReadSingle(AmplitudeZeroLevelEdit, Header.AmplitudeZeroLevel);
}

void TPlotOptions::PointValueEditExit(bool readMin, bool readMax) {
  auto& p = PlotSettings;
  // The two switches let each limit edit report its own bad text without the other field being
  // read.
  if (readMin && !ReadSingle(PointMinValueEdit, p.ClipMinValue)) return;
  if (readMax && !ReadSingle(PointMaxValueEdit, p.ClipMaxValue)) return;
  // With true the limits just read are the source and the plot scale follows from them; showing
  // the controls then brings the new scale into its edit.
  SyncPlotScaleAndClipRange(true);
  ShowPlotOptionControls();
}

void TPlotOptions::ShowIsolinesClick() {
  if (ShowIsolines->isChecked() && Header.PlotMode != "Pointmode") {
    // Isolines are accepted in point mode alone. Unchecking runs this handler again for the
    // unchecked state, which marks the change.
    ShowIsolines->setChecked(false);
    return;
  }
  FlagOnlyChange();
}

void TPlotOptions::ManualColorBarSignClick() {
  ManualColorBarSignEdit->setVisible(ManualColorBarSign->isChecked());
  FlagOnlyChange();
}

void TPlotOptions::NoAxisSpaceClick() {
  const bool none = NoAxisSpace->isChecked();
  // Screen and print spacing are separate settings and are switched together, to nothing or to
  // their fixed defaults.
  PlotSettings.AxisSpace = none ? 0 : 5;
  PlotOptionsGlobals.PrintAxisSpace = none ? 0.0f : 0.1f;
  FlagOnlyChange();
}

bool TPlotOptions::RunColorDialog(std::uint32_t color) {
  // The member serves as both start colour and result: it holds the present colour when the dialog
  // opens and the chosen one when true comes back.
  ColorDialog1Color = color;
  return platform::RunColorDialog(this, ColorDialog1Color);
}

void TPlotOptions::ColorPanelClick(QPushButton* panel) {
  // When the colour dialog is not confirmed, the button, the setting and the change flag all stay
  // as they are.
  if (!RunColorDialog(FontColor(panel))) return;
  SetFontColor(panel, ColorDialog1Color);
  // Taken at once as well: the buttons show the settings again whenever the
  // dialog shows its settings, which must not lose the choice.
  auto& p = PlotSettings;
  if (panel == WiggleColorPanel) p.WiggleColor = ColorDialog1Color;
  if (panel == SecWiggleColorPanel) p.SecWiggleColor = ColorDialog1Color;
  if (panel == WiggleFillPanel) p.WiggleFillColor = ColorDialog1Color;
  if (panel == GridColorPanel) p.GridColor = ColorDialog1Color;
  FlagOnlyChange();
}

void TPlotOptions::OverlayPredefinedPalettesChange() {
  // Item 0 is palette 1; FillOverlayPaletteChoices takes the 1 off again.
  PlotOptionsGlobals.OverlayPaletteIndex = OverlayPredefinedPalettes->currentIndex() + 1;
  FlagOnlyChange();
}

void TPlotOptions::PredefinedPalettesChange() {
  const int item = PredefinedPalettes->currentIndex();
  if (item < 0) return;
  // Set before the fields are read, so that ReadColorsAndTitles finds the choice already active
  // and does not load its tables itself. The call with the leading colons then does that work;
  // without them this method, which has the same name, would be found instead.
  Palettes.ColorPaletteIndex = item + 1;
  if (!ReadPlotOptionControls()) return;
  ::PredefinedPalettesChange(ColorsImage->Image(), item);
  ShowDragControls();
  ColorsImage->update();
  FlagOnlyChange();
}
