// The 3D window's picking: the "pick" button and its panel, manual and
// continuous picks on the cuts, take-over to the next cut, resets and the
// removal of doubles, the correction of picks and the pick codes, pick
// files and the pick surfaces of the cube. The logic is analysis3d/CutPicks
// and analysis3d/PickSurfaceVolume; here the controls are read, the
// dialogs asked and the picks drawn.
#include "analysis3d/CutPicks.h"
#include "analysis3d/PickSurfaceVolume.h"
#include "cube3d/CubeViewState.h"
#include "exchange/BitmapExport.h"
#include "graphics/PickDrawing.h"
#include "model/DisplayWindows.h"
#include "platform/Paths.h"
#include "base/ShortString.h"
#include "geometry/LineMap.h"
#include "graphics/ImageCopy.h"
#include "graphics/PickEditing.h"
#include "interpretation/PickOperations.h"
#include "interpretation/PickReading.h"
#include "interpretation/PickSaveDialog.h"
#include "model/HeaderGlobals.h"
#include "model/LayerCodeTable.h"
#include "model/PlotSettings.h"
#include "model/Settings.h"
#include "platform/Dialogs.h"
#include "platform/QtValues.h"
#include "platform/widgets/ControlMaking.h"
#include "platform/widgets/FormHelpers.h"
#include "platform/widgets/OwnedModalRun.h"
#include "processing/Fk3DArray.h"
#include "volume3d/CutOverlays.h"
#include "volume3d/Volume3DOperations.h"
#include "volume3d/Volume3DState.h"
#include "windows/analysis3d/Kor3DAnalysisForm.h"
#include "windows/analysis3d/Use3DInterpolationForm.h"
#include "windows/cube3d/Cube3DForm.h"
#include "windows/geometry/IntChoiceForm.h"
#include "windows/graphics/ImageMouseView.h"
#include "windows/interpretation/PickSaveForm.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QEventLoop>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPointer>
#include <QSignalBlocker>
#include <QSlider>
#include <QSpinBox>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace {

constexpr const char* kNo3DFileMessage = "no 3D-file loaded";
constexpr const char* kUnequalTracesMessage =
    "3D-file must have equal traces in all directions - please use option traceinterpol 3D-file";
constexpr const char* kTakeOverQuestion = "picks for actual cut already exist - continue take over for this cut?";
constexpr const char* kResetQuestion = "you want to reset all picks ?";
constexpr const char* kCodeZeroWarning = "picks with code 0 found - these will not be displayed - please change code";
constexpr const char* kPickFilter = "pick data (*.PCK,*.TRV)|*.PCK;*.TRV";
// Colours in this code are packed with red in the lowest byte, so 0x800000 means red 0, green 0
// and blue 128.
constexpr std::uint32_t kNavy = 0x800000;

// Both the flag and the storage have to agree: a set flag over an empty volume counts as no
// volume, and so does a filled volume whose flag is off.
bool VolumeInMemory() { return Volume3DState.Volume3DInRam[0] && !Volume3DState.Volume3D.Empty(); }

QString Q(const std::string& s) { return platform::AnsiToQString(s); }


// The colour is kept twice: as a style sheet for display and as a dynamic property that FontColour
// reads back, so the button itself is the store of the current pick colour. A button that has not
// been coloured yet has no such property and reads as 0, which is black.
void SetFontColour(QToolButton* button, std::uint32_t colour) {
  const QColor c(static_cast<int>(colour & 0xFF), static_cast<int>((colour >> 8) & 0xFF),
                 static_cast<int>((colour >> 16) & 0xFF));
  button->setStyleSheet(QString("color: %1").arg(c.name()));
  button->setProperty("fontColour", static_cast<uint>(colour));
}
std::uint32_t FontColour(const QToolButton* button) { return button->property("fontColour").toUInt(); }

// The pick editor appends the pick of the 3D cursor point: its trace, its
// distance in the 3D file, the point's x and y as shot and receiver.
bool SetPickAtCursor(bool continuous, bool dragging) {
  // The cursor fields have to be set for the current mouse position before this call, which the
  // mouse handlers do through SetCursorFromPixel. Otherwise the pick would land on the previous
  // cursor point.
  const auto& c = CutPicks;
  TPickAtMouse at;
  at.Distance = c.Cursor3DDistance;
  at.Time = c.Cursor3DTime;
  at.Amplitude = c.CursorAmplitude;
  at.Trace = c.Current3DTraceNumber;
  at.TraceHeader.ShotX = at.TraceHeader.ReceiverX = c.Cursor3DX;
  at.TraceHeader.ShotY = at.TraceHeader.ReceiverY = c.Cursor3DY;
  at.TraceHeader.Distance = c.Cursor3DDistance;
  TPickEditRequest q;
  // The action is Set in change mode as well: a change is done by the mouse handlers as a removal
  // of the nearest pick followed by this call.
  q.Action = TPickEditAction::Set;
  q.ContinuousMode = continuous;
  q.Dragging = dragging;
  q.Code = PickSets.PickCode;
  // On success the callers take the new pick to be the last one, at the 1-based index
  // ActualPickCount, and correct, draw or drop it under that index.
  return EditPickAtMouse(at, q, PickSets.ActualPickCount, PickSets.ActualPicks);
}

// Whether codes are used and which plain colour applies comes from CutPicks as last filled by
// ReadPickPanel, so a changed control shows here after the panel has been read again.
void DrawPickSymbol(TImage& image, std::int32_t x, std::int32_t y, bool erase, std::int32_t code) {
  Draw3DPickSymbol(image.Canvas(), x, y, erase, code, CutPicks.UsePickCode, CutPicks.PickColor);
}

} // namespace

// ---------------------------------------------------------------- building

void TKor3DAnalysis::BuildPickControls() {
  // The new button goes in before the last item of the row, so whatever closes the row stays at
  // its right end.
  auto* row1 = static_cast<QHBoxLayout*>(Panel1->layout());
  SpeedPick = Named(new QToolButton(Panel1), "SpeedPick");
  SpeedPick->setText("pick");
  SpeedPick->setCheckable(true);
  row1->insertWidget(row1->count() - 1, SpeedPick);

  PickPanel = Named(new QWidget(this), "PickPanel");
  // With the ignored horizontal policy the long rows of controls do not force a minimum width on
  // the whole window.
  PickPanel->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
  auto* rows = new QVBoxLayout(PickPanel);
  rows->setContentsMargins(4, 0, 4, 2);
  auto* a = new QHBoxLayout;
  auto* b = new QHBoxLayout;
  rows->addLayout(a);
  rows->addLayout(b);
  ManualPick = Tool(PickPanel, a, "ManualPick", "manual pick", true);
  ContinuousPick = Tool(PickPanel, a, "ContinuousPick", "continuous pick", true);
  a->addSpacing(6);
  SetButton = Tool(PickPanel, a, "SetButton", "set", true);
  ChangeButton = Tool(PickPanel, a, "ChangeButton", "change", true);
  RemoveButton = Tool(PickPanel, a, "RemoveButton", "remove", true);
  // Set, change and remove exclude one another through Qt's auto-exclusive grouping of siblings,
  // with set pressed at the start. The manual and continuous buttons are not part of that group;
  // ManualPickClick keeps those two apart.
  SetButton->setChecked(true);
  for (QToolButton* t : {SetButton, ChangeButton, RemoveButton}) t->setAutoExclusive(true);
  a->addWidget(new QLabel("n.trace:", PickPanel));
  NthTraceEdit = Named(new QSpinBox(PickPanel), "NthTraceEdit");
  NthTraceEdit->setRange(0, 10000);
  NthTraceEdit->setValue(1);
  a->addWidget(NthTraceEdit);
  PickAutoCorrect = Named(new QCheckBox("auto cor.", PickPanel), "PickAutoCorrect");
  a->addWidget(PickAutoCorrect);
  CorrectPicks = Named(new QComboBox(PickPanel), "CorrectPicks");
  // The position of an item in this list is the correction type itself: ReadPickPanel stores the
  // index as CorrectType, so the order of the items must match the types Correct3DPicks expects.
  for (const char* item : k3DPickCorrectionItems) CorrectPicks->addItem(item);
  a->addWidget(CorrectPicks);
  SpeedPickUp = Tool(PickPanel, a, "SpeedPickUp", "up", false);
  SpeedPickUp->setToolTip("move the picks of the actual cut up by one sample increment");
  SpeedPickDown = Tool(PickPanel, a, "SpeedPickDown", "down", false);
  SpeedPickDown->setToolTip("move the picks of the actual cut down by one sample increment");
  PickCorrectActButton = Tool(PickPanel, a, "PickCorrectActButton", "corr.act cut", false);
  PickCorrectAllButton = Tool(PickPanel, a, "PickCorrectAllButton", "correct all", false);
  a->addSpacing(6);
  TakeOverPick = Tool(PickPanel, a, "TakeOverPick", "take over", true);
  a->addStretch(1);

  ResetPick = Tool(PickPanel, b, "ResetPick", "reset", false);
  ResetActCutPick = Tool(PickPanel, b, "ResetActCutPick", "reset act cut", false);
  ResetTakeOverOnlyActCode = Named(new QCheckBox("only act code", PickPanel), "ResetTakeOverOnlyActCode");
  // Restricting to the actual code makes sense only while codes are in use, so the box stays
  // disabled until UsePickCodeClick enables it.
  ResetTakeOverOnlyActCode->setEnabled(false);
  b->addWidget(ResetTakeOverOnlyActCode);
  RemoveAllDoublePicksButton = Tool(PickPanel, b, "RemoveAllDoublePicksButton", "control all", false);
  RemoveActDoublePicksButton = Tool(PickPanel, b, "RemoveActDoublePicksButton", "control act cut", false);
  b->addSpacing(6);
  UsePickCode = Named(new QCheckBox("use code", PickPanel), "UsePickCode");
  b->addWidget(UsePickCode);
  PickCodeEdit = Named(new QSpinBox(PickPanel), "PickCodeEdit");
  // This wide range holds while codes are not used; UsePickCodeClick narrows it to 99 and widens
  // it again.
  PickCodeEdit->setRange(0, 100000);
  PickCodeEdit->setValue(1);
  b->addWidget(PickCodeEdit);
  PickCodeColor = Tool(PickPanel, b, "PickCodeColor", "color", true);
  PickCodesShow = Tool(PickPanel, b, "PickCodesShow", "show", true);
  PickCorrectApplyToAllCodes = Tool(PickPanel, b, "PickCorrectApplyToAllCodes", "apply to all codes", false);
  ActPickCode = Named(new QLabel(PickPanel), "ActPickCode");
  b->addWidget(ActPickCode);
  b->addSpacing(6);
  PickShow3DCube = Named(new QCheckBox("3D-pick-cube", PickPanel), "PickShow3DCube");
  PickShowXYProjection = Named(new QCheckBox("show xy-proj.", PickPanel), "PickShowXYProjection");
  AutoPick = Named(new QCheckBox("auto pick", PickPanel), "AutoPick");
  for (QCheckBox* c : {PickShow3DCube, PickShowXYProjection, AutoPick}) b->addWidget(c);
  SavePick = Tool(PickPanel, b, "SavePick", "save", false);
  SavePick->setToolTip("save picks on file");
  LoadPick = Tool(PickPanel, b, "LoadPick", "load", false);
  LoadPick->setToolTip("load picks from file");
  b->addStretch(1);
  // The panel sits directly below Panel1 and starts hidden. SpeedPickClick shows it and then has
  // to count its height into the space above the view.
  auto* top = static_cast<QVBoxLayout*>(layout());
  top->insertWidget(top->indexOf(Panel1) + 1, PickPanel);
  PickPanel->hide();

  auto* scroll = static_cast<QHBoxLayout*>(Panel5->layout());
  SpeedButton20 = Named(new QToolButton(Panel5), "SpeedButton20");
  SpeedButton20->setText("<");
  SpeedButton20->setToolTip("scroll one cut backwards");
  SpeedButton21 = Named(new QToolButton(Panel5), "SpeedButton21");
  SpeedButton21->setText(">");
  SpeedButton21->setToolTip("scroll one cut forwards");
  scroll->insertWidget(0, SpeedButton20);
  scroll->addWidget(SpeedButton21);
  Panel5->adjustSize();

  // The list is a child of the view area placed by fixed coordinates, not by a layout, so it
  // floats over the picture and takes no room from the cuts.
  PickCodeList = Named(new QPlainTextEdit(findChild<QWidget*>("ViewArea")), "PickCodeList");
  PickCodeList->setReadOnly(true);
  PickCodeList->setGeometry(4, 4, 180, 300);
  PickCodeList->hide();

  QAction* view = findChild<QAction*>("View1");
  Picksfor3Dfile1 = Item(view->menu(), "Picksfor3Dfile1", "pick surfaces for 3D-cube", true);
  Picks1 = Item(view->menu(), "Picks1", "&Picks", true);

  // The buttons and check boxes are connected through clicked, and the actions through triggered,
  // which setChecked does not emit, so handlers can reset them freely without calling themselves
  // again. CorrectPicks and PickCodeEdit are connected through change signals that also fire when
  // code sets a value; where that is unwanted a QSignalBlocker is needed.
  connect(SpeedPick, &QToolButton::clicked, this, [this] { SpeedPickClick(); });
  connect(ManualPick, &QToolButton::clicked, this, [this] { ManualPickClick(ManualPick); });
  connect(ContinuousPick, &QToolButton::clicked, this, [this] { ManualPickClick(ContinuousPick); });
  connect(ResetPick, &QToolButton::clicked, this, [this] { ResetPickClick(); });
  connect(ResetActCutPick, &QToolButton::clicked, this, [this] { ResetActCutPickClick(ResetActCutPick); });
  connect(PickShow3DCube, &QCheckBox::clicked, this, [this] { PickShow3DCubeClick(); });
  connect(TakeOverPick, &QToolButton::clicked, this, [this] { TakeOverPickClick(); });
  connect(SpeedButton20, &QToolButton::clicked, this, [this] { SpeedButton20Click(SpeedButton20); });
  connect(SpeedButton21, &QToolButton::clicked, this, [this] { SpeedButton20Click(SpeedButton21); });
  connect(RemoveAllDoublePicksButton, &QToolButton::clicked, this,
          [this] { RemoveAllDoublePicksButtonClick(RemoveAllDoublePicksButton); });
  connect(RemoveActDoublePicksButton, &QToolButton::clicked, this,
          [this] { RemoveAllDoublePicksButtonClick(RemoveActDoublePicksButton); });
  connect(PickShowXYProjection, &QCheckBox::clicked, this, [this] { PickShowXYProjectionClick(); });
  for (QToolButton* t : {SpeedPickUp, SpeedPickDown, PickCorrectActButton, PickCorrectAllButton})
    connect(t, &QToolButton::clicked, this, [this, t] { PickCorrectAllButtonClick(t); });
  connect(CorrectPicks, &QComboBox::currentIndexChanged, this, [this] { CorrectPicksChange(); });
  connect(PickCodeEdit, &QSpinBox::valueChanged, this, [this] { PickCodeEditChange(); });
  connect(UsePickCode, &QCheckBox::clicked, this, [this] { UsePickCodeClick(); });
  connect(ResetTakeOverOnlyActCode, &QCheckBox::clicked, this, [this] { UsePickCodeClick(); });
  connect(PickCodeColor, &QToolButton::clicked, this, [this] { PickCodeColorClick(); });
  connect(PickCodesShow, &QToolButton::clicked, this, [this] { PickCodesShowClick(); });
  connect(PickCorrectApplyToAllCodes, &QToolButton::clicked, this, [this] { PickCorrectApplyToAllCodesClick(); });
  connect(SavePick, &QToolButton::clicked, this, [this] { SavePickClick(); });
  connect(LoadPick, &QToolButton::clicked, this, [this] { LoadPickClick(); });
  connect(Picksfor3Dfile1, &QAction::triggered, this, [this] { Picksfor3Dfile1Click(); });
  connect(Picks1, &QAction::triggered, this, [this] { Picks1Click(); });
  SetFontColour(PickCodeColor, static_cast<std::uint32_t>(PickSets.ActualPicks.LineGraphHeader.PickColor));
  // The picking state and the pick surfaces live outside the window, so they are put back to their
  // initial state when the controls are built. The picks in PickSets are left alone, and the
  // colour button has just taken its colour from their header.
  CutPicks = TCutPickGlobals{};
  DropPickSurfaceVolume(PickSurfaceVolume);
}

// Copies the controls into CutPicks and PickSets, where the picking functions look for them. A
// handler that depends on modes, code or correction type has to call this first, or it works with
// the state of an earlier action.
void TKor3DAnalysis::ReadPickPanel() {
  auto& c = CutPicks;
  c.ManualPick = ManualPick->isChecked();
  c.ContinuousPick = ContinuousPick->isChecked();
  c.SetMode = SetButton->isChecked();
  c.ChangeMode = ChangeButton->isChecked();
  c.RemoveMode = RemoveButton->isChecked();
  c.AutoCorrect = PickAutoCorrect->isChecked();
  c.UsePickCode = UsePickCode->isChecked();
  c.OnlyActCode = ResetTakeOverOnlyActCode->isChecked();
  // A count below 1 picks every trace.
  c.NthTrace = std::max(1, NthTraceEdit->value());
  // A combo box without a selection has index -1, which is read as type 0.
  c.CorrectType = std::max(0, CorrectPicks->currentIndex());
  c.PickColor = FontColour(PickCodeColor);
  PickSets.PickCode = PickCodeEdit->value();
}

// The pointer test lets drawing and stepping ask this before BuildPickControls has made the
// button.
bool TKor3DAnalysis::PickingActive() const { return SpeedPick && SpeedPick->isChecked(); }

// ---------------------------------------------------------------- drawing

void TKor3DAnalysis::AfterCutDrawn(std::int32_t box, bool xyzBox, const TRect& rect, float unitsPerPixelX,
                                   float unitsPerPixelY) {
  const auto& v = View3D;
  // In the first display mode, outside the xyz boxes, the record is chosen by the current window
  // and not by the box, because several windows can be drawn through the same box. Window 2 drawn
  // in box 1 fills record 2 with image 1; an index of 0 is raised to 1.
  const std::int32_t w = v.ThreeDDisplayMode1 && !xyzBox ? std::clamp(v.CurrentWindowIndex, 1, kMax3DWindows) : box;
  TCutWindowMapping& m = CutPicks.Windows[static_cast<std::size_t>(w)];
  const std::size_t b = static_cast<std::size_t>(std::clamp(box, 1, 3));
  m.Valid = true;
  m.Kind = Current3DCutKind();
  m.Image = static_cast<std::int32_t>(b);
  m.CutCoordinate = v.WindowCutCoordinate[static_cast<std::size_t>(std::clamp(v.CurrentWindowIndex, 1, kMax3DWindows))];
  m.CutSmoothing = v.CutSmoothing;
  m.DataRect = rect;
  m.ViewXStart = v.BoxXStart[b], m.ViewXEnd = v.BoxXEnd[b];
  m.ViewYStart = v.BoxYStart[b], m.ViewYEnd = v.BoxYEnd[b];
  m.UnitsPerPixelX = unitsPerPixelX, m.UnitsPerPixelY = unitsPerPixelY;
  m.Flipped = PlotSettings.FlipYAxis;
  m.Rotated = PlotSettings.Rotate90Degree;
  m.ColumnOrigin = v.BoxXOrigin[b];
  m.ColumnIncrement = v.CutHorizontalIncrement;
  // The mapping above is stored before this exit, so it is up to date even if there was nothing to
  // draw at the time. Existing picks are drawn also while the pick button is up.
  if (!PickingActive() && PickSets.ActualPickCount <= 0) return;
  ReadPickPanel();
  const std::int32_t n = UsablePickCount(PickSets.ActualPicks, PickSets.ActualPickCount);
  for (std::int32_t i = 1; i <= n; ++i) {
    const TPickRecord& p = PickAt(PickSets.ActualPicks, i);
    TCutAxesPoint at;
    if (!PickLiesOnCut(p, w, &at)) continue;
    std::int32_t x = 0, y = 0;
    // With file format 1 the vertical axis of a cut counts down from the start value, so a start
    // of 100 and a pick at 30 are drawn at 70. Slices have no such axis in the picture and use the
    // value unchanged.
    const double vertical = Volume3DState.Volume3DFileFormat[1] == 1 && m.Kind != T3DCutKind::Slices
                                ? Volume3DState.Volume3DZStart[1] - at.Vertical
                                : at.Vertical;
    CutAxesToPixel(w, at.Horizontal, vertical, x, y);
    DrawPickSymbol(Images[b], x, y, false, p.Code);
  }
}

// ---------------------------------------------------------------- picking on and off

void TKor3DAnalysis::SpeedPickClick() {
  // Turns picking on or off. When a requirement is missing, the message for the missing volume
  // takes precedence, and the button and panel end up off.
  const bool down = SpeedPick->isChecked();
  if ((down && !VolumeInMemory()) || !Volume3DState.Volume3DInRam[1]) {
    platform::ShowError(!VolumeInMemory() ? kNo3DFileMessage : kUnequalTracesMessage);
    SpeedPick->setChecked(false);
    PickPanel->hide();
    return;
  }
  // Runs after the button has its new state, because it asks PickingActive: a ticked cube box
  // opens the cube when picking starts, and the cube showing picks is closed when picking ends.
  PickShow3DCubeClick();
  PickPanel->setVisible(down);
  if (down)
    ShowAmplitudes->setChecked(true);
  else
    TakeOverPick->setChecked(false);
  // Forces the layout to run now. The panel has just been shown or hidden, and without this the
  // heights read below could still be those of the old arrangement.
  layout()->activate();
  auto& v = View3D;
  // The pick panel counts only while visible: heights of 40 and 50 give 90 with the panel shown
  // and 40 without it. The value is set before the resize and the redraw that follow.
  v.ViewChromeHeight = Panel1->height() + (PickPanel->isVisible() ? PickPanel->height() : 0);
  FormResize(nullptr);
  Reset1Click();
}

// Serves both pick buttons. Each is set from a comparison with the sender, so pressing one
// releases the other, and clicking the one already down leaves it down instead of switching both
// off.
void TKor3DAnalysis::ManualPickClick(QObject* sender) {
  for (QToolButton* t : {RemoveAllDoublePicksButton, RemoveActDoublePicksButton, ChangeButton, RemoveButton})
    t->setEnabled(true);
  ManualPick->setChecked(sender == ManualPick);
  ContinuousPick->setChecked(sender == ContinuousPick);
  // Comes after the loop that enables all four buttons, since the change mode is withheld in cube
  // mode.
  ChangeButton->setEnabled(!View3D.ThreeDCubeMode);
  ReadPickPanel();
}

void TKor3DAnalysis::PickShow3DCubeClick() {
  if (PickShow3DCube->isChecked() && PickingActive()) {
    // The callback can run after this window has been destroyed, so it holds a guarded pointer and
    // does nothing once the window is gone.
    const QPointer<TKor3DAnalysis> self(this);
    TCube3DForm::Open(1, this, [self] {
      if (self && self->PickShow3DCube) self->PickShow3DCube->setChecked(false);
    });
  } else if (TCube3DForm::Instance() && CubeView.Cube3DDataType == 1) {
    TCube3DForm::CloseIfOpen();
  }
}

// ---------------------------------------------------------------- the mouse

void TKor3DAnalysis::HandlePickMouseDown(std::int32_t image, int x, int y, Qt::MouseButton button) {
  // Handles a press in a fixed order: find the cut, move the 3D cursor, remove the nearest pick if
  // asked, set and correct the new one, then repaint. The later steps work from the cursor fields,
  // so SetCursorFromPixel has to stay ahead of them.
  auto& v = View3D;
  auto& c = CutPicks;
  if (!VolumeInMemory()) return;
  // In the xyz view and in cube mode picks are made with the right button, otherwise with the left
  // one; a press of another button is ignored.
  const bool rightOnly = XYZActive() || v.ThreeDCubeMode;
  if (button != (rightOnly ? Qt::RightButton : Qt::LeftButton)) return;
  // Outside the xyz view and the first display mode, image 1 is the one image that accepts picks.
  if (image != 1 && !XYZActive() && !v.ThreeDDisplayMode1) return;
  ReadPickPanel();
  if (!c.ManualPick && !c.ContinuousPick) return;
  // A press that the cube handles itself ends here, before the point is looked up among the flat
  // cut windows.
  if (CubePickMouseDown(x, y)) return;
  const std::int32_t w = CutWindowAtPixel(image, x, y);
  if (w < 1) return;
  v.CurrentWindowIndex = w;
  const std::size_t b = static_cast<std::size_t>(c.Windows[static_cast<std::size_t>(w)].Image);
  SetCursorFromPixel(w, x, y, false);
  // Remove mode runs this block alone, set mode runs the next one alone, and change mode runs
  // both, so the old pick is gone before its replacement is added.
  if (c.RemoveMode || c.ChangeMode) {
    const TNearestPick r = FindNearestPickOnCut(w, x, y, c.Current3DTraceNumber, c.ContinuousPick, true);
    if (r.Removed) {
      // The code field shows the code of the removed pick. Its signal is blocked so that
      // PickCodeEditChange does not also switch the colour and the correction type in the middle
      // of the action.
      const QSignalBlocker quiet(PickCodeEdit);
      PickCodeEdit->setValue(r.Code);
      DrawPickSymbol(Images[b], r.X, r.Y, true, r.Code);
    }
  }
  if (c.ChangeMode || c.SetMode) {
    if (SetPickAtCursor(c.ContinuousPick, false)) {
      // The new pick is the last in the set, so passing n as both first and last index limits the
      // correction to this pick and leaves earlier ones untouched.
      const std::int32_t n = PickSets.ActualPickCount;
      if (c.AutoCorrect || c.ContinuousPick)
        Correct3DPicks(n, n, w, true, c.CorrectType, k3DPickSearchHalfWidth, c.AutoCorrect);
      // The correction may have moved the pick away from the click, so x and y are taken again
      // from the stored pick before the symbol is drawn.
      PickToCursorPosition(n, w, x, y);
      c.LastPickTraceNumber = PickAt(PickSets.ActualPicks, n).TraceNo;
      DrawPickSymbol(Images[b], x, y, false, PickAt(PickSets.ActualPicks, n).Code);
    }
  }
  Images[b].Repaint();
  if (TCube3DForm* cube = TCube3DForm::Instance(); cube && CubeView.Cube3DDataType == 1) cube->LoadDataClick();
  // Starts a drag, which makes HandlePickMouseMove add further picks until the button is released.
  // Manual picking leaves the flag off and gives one pick per press.
  if (c.ContinuousPick) c.PickDragActive = true;
  c.LastPick3DX = c.Cursor3DX, c.LastPick3DY = c.Cursor3DY, c.LastPick3DTime = c.Cursor3DTime;
  // The windows use the cut coordinates from index 1 upwards; entry 0 takes the distance of the 3D
  // cursor.
  v.WindowCutCoordinate[0] = c.Cursor3DDistance;
  RefreshPickProjection();
}

// Without a drag this shows the code of the pick under the cursor and changes no picks. During a
// drag in continuous mode it removes or sets picks column by column with the same steps as the
// press.
void TKor3DAnalysis::HandlePickMouseMove(std::int32_t image, int x, int y) {
  auto& c = CutPicks;
  if (!VolumeInMemory()) return;
  // The pick-code read-out of the pick under the cursor.
  const std::int32_t w = CutWindowAtPixel(image, x, y);
  if (w < 1) return;
  ReadPickPanel();
  if (!c.PickDragActive) {
    SetCursorFromPixel(w, x, y, false);
    const TNearestPick r = FindNearestPickOnCut(w, x, y, c.Current3DTraceNumber, false, false);
    if (r.Index > 0) {
      ActPickCode->setText(QString("act %1").arg(r.Code));
      // In change and remove mode the code field follows the pick under the mouse, except when
      // work is restricted to the actual code, since hovering would then change the restriction.
      // The signal is not blocked here, so colour and correction type follow too.
      if (c.UsePickCode && !c.OnlyActCode && (c.ChangeMode || c.RemoveMode)) PickCodeEdit->setValue(r.Code);
    }
    return;
  }
  // The mode is read from the panel on each move, so a drag stops adding picks as soon as
  // continuous picking is no longer set.
  if (!c.ContinuousPick) return;
  // Costly work runs on every n-th move only.
  if (++PickMoveCount % std::max(1, Settings.PlotDelay) != 0) return;
  SetCursorFromPixel(w, x, y, true);
  const std::size_t b = static_cast<std::size_t>(c.Windows[static_cast<std::size_t>(w)].Image);
  // Nothing is picked while the mouse stays on the trace of the last pick or on a column that the
  // n.trace setting leaves out, so slow movement does not pile up picks on one trace.
  if (c.Current3DTraceNumber != c.LastPickTraceNumber && ContinuousPickColumnDue(c.CursorColumnIndex, c.NthTrace)) {
    if (c.RemoveMode || c.ChangeMode) {
      const TNearestPick r = FindNearestPickOnCut(w, x, y, c.Current3DTraceNumber, true, true);
      if (r.Removed) DrawPickSymbol(Images[b], r.X, r.Y, true, r.Code);
    }
    if (c.ChangeMode || c.SetMode) {
      if (SetPickAtCursor(true, true)) {
        const std::int32_t n = PickSets.ActualPickCount;
        Correct3DPicks(n, n, w, true, c.CorrectType, k3DPickSearchHalfWidth, c.AutoCorrect);
        // The position is worked out in copies, because the corrected pick may lie at another
        // pixel than the mouse.
        int cx = x, cy = y;
        PickToCursorPosition(n, w, cx, cy);
        const TPickRecord& p = PickAt(PickSets.ActualPicks, n);
        // Tested again after the correction, which can bring the pick back to the trace that
        // already has the last one. Such a pick is not drawn but taken out again.
        if (p.TraceNo != c.LastPickTraceNumber && c.PickDragActive) {
          DrawPickSymbol(Images[b], cx, cy, false, p.Code);
        } else {
          // The pick to drop is the last one, so shortening the set is enough. Count and storage
          // must stay in step: with 13 picks the count goes to 12 and the records are then cut to
          // 12.
          --PickSets.ActualPickCount;
          PickSets.ActualPicks.LineGraphValues.resize(static_cast<std::size_t>(PickSets.ActualPickCount));
        }
      }
      // Read from the set and not from the cursor: if the new pick was dropped, the last record is
      // the one before it and the trace number stays right. An empty set leaves the old number in
      // place.
      if (PickSets.ActualPickCount > 0)
        c.LastPickTraceNumber = PickAt(PickSets.ActualPicks, PickSets.ActualPickCount).TraceNo;
    }
    Images[b].Repaint();
  }
  // The pick cube is reloaded on each move that gets this far, also when no pick was added, so
  // PlotDelay governs how often that cost arises.
  if (TCube3DForm* cube = TCube3DForm::Instance(); cube && CubeView.Cube3DDataType == 1) cube->LoadDataClick();
  c.LastPick3DX = c.Cursor3DX, c.LastPick3DY = c.Cursor3DY, c.LastPick3DTime = c.Cursor3DTime;
  View3D.WindowCutCoordinate[0] = c.Cursor3DDistance;
  RefreshPickProjection();
}

// The picks were stored while dragging, so releasing the button has nothing left to do but end the
// drag.
void TKor3DAnalysis::HandlePickMouseUp() { CutPicks.PickDragActive = false; }

// ---------------------------------------------------------------- take-over, resets, doubles

void TKor3DAnalysis::TakeOverPicks(std::int32_t w) {
  // Copies the picks of the preceding cut onto cut w and redraws. It goes on with a volume in
  // memory or, failing that, when Scroll() holds.
  if (!VolumeInMemory() && !Scroll()) return;
  ReadPickPanel();
  if (CutHasPicks(w)) {
    // Change mode replaces the picks of the cut without a question. In the other modes the user is
    // asked, and a yes keeps the existing picks and adds the copies to them; any other answer
    // leaves everything as it was.
    if (CutPicks.ChangeMode) {
      RemovePicksOfCut(w, false);
    } else if (platform::MessageDlg(kTakeOverQuestion, platform::TMsgDlgType::Information, platform::mbYesNo) !=
               platform::mrYes) {
      return;
    }
  } else if (CutPicks.ChangeMode) {
    RemovePicksOfCut(w, false);
  }
  // The result is the index of the first copied pick, and nothing was copied if it is not
  // positive. The copies run from there to the end of the set, so the automatic correction touches
  // them and not the picks of other cuts.
  const std::int32_t first = CopyPicksOfPrecedingCut(w, View3D.CutStep);
  if (first > 0 && CutPicks.AutoCorrect)
    Correct3DPicks(first, PickSets.ActualPickCount, w, true, CutPicks.CorrectType, k3DPickSearchHalfWidth, true);
  PlotButtonClick();
}

namespace {
// The window of the focused track bar of the xyz view (x 3, y 1, z 2), 0
// with none focused; 1 outside that view.
std::int32_t XYZTrackWindow(const TKor3DAnalysis& w, bool xyz) {
  if (!xyz) return 1;
  const QWidget* focus = w.focusWidget();
  if (focus == w.XTrackBar) return 3;
  if (focus == w.YTrackBar) return 1;
  if (focus == w.ZTrackBar) return 2;
  return 0;
}
} // namespace

void TKor3DAnalysis::TakeOverPickClick() {
  if (!TakeOverPick->isChecked()) return;
  // In the xyz view the focused track bar decides which cut is meant. By default a QToolButton
  // does not take the focus when clicked, so the bar used last still has it; with no bar focused
  // nothing is copied.
  const std::int32_t w = XYZTrackWindow(*this, XYZActive());
  if (w > 0) TakeOverPicks(w);
}

void TKor3DAnalysis::SpeedButton20Click(QObject* sender) {
  const bool forward = sender == SpeedButton21;
  const int before = TrackBar2->value();
  TrackBar2->setValue(before + (forward ? 1 : -1));
  // At the end of its range the track bar keeps its value. Stopping here prevents a take-over onto
  // a cut that has not changed.
  if (TrackBar2->value() == before) return;
  if (TakeOverPick->isChecked() && PickingActive()) {
    // Take-over works from the preceding cut in the forward direction, so a step backwards
    // switches it off instead of copying.
    if (forward)
      TakeOverPicks(1);
    else
      TakeOverPick->setChecked(false);
  }
}

void TKor3DAnalysis::TakeOverAfterStep(std::int32_t w) {
  if (TakeOverPick && TakeOverPick->isChecked() && PickingActive()) TakeOverPicks(w);
}

void TKor3DAnalysis::ResetPickClick() {
  if (!platform::AskYesNo(kResetQuestion)) return;
  ReadPickPanel();
  // If work is restricted to the actual code, a reset goes through RemovePicksOfCut; otherwise the
  // whole set is emptied. The panel has to be read before this test so that the boxes count as
  // they stand now.
  if (PickRestrictedToActualCode())
    RemovePicksOfCut(View3D.CurrentWindowIndex, true);
  else
    ClearPickSet(PickSets.ActualPicks, PickSets.ActualPickCount);
  Reset1Click();
}

void TKor3DAnalysis::ResetActCutPickClick(QObject* sender) {
  ReadPickPanel();
  // In other display modes nothing is removed and the call amounts to a redraw.
  if (View3D.ThreeDDisplayMode1 || View3D.ThreeDDisplayMode2)
    RemovePicksOfCut(View3D.CurrentWindowIndex, sender == ResetPick);
  Reset1Click();
}

void TKor3DAnalysis::RemoveAllDoublePicksButtonClick(QObject* sender) {
  ReadPickPanel();
  // Both control buttons end here; the flag is true for the one that is limited to the actual cut.
  RemoveDoublePicksOfCut(View3D.CurrentWindowIndex, sender == RemoveActDoublePicksButton);
  Reset1Click();
}

void TKor3DAnalysis::RefreshPickProjection() {
  // Runs after each pick action, so it returns at once unless the box is ticked and the projection
  // window exists and is visible.
  if (!PickShowXYProjection->isChecked() || !Windows.IntChoiceForm || !Windows.IntChoiceForm->isVisible()) return;
  // The range has to be set first, because the update that follows draws with it.
  SetPickProjectionRange();
  Windows.IntChoiceForm->UpdateInteractiveChoice(false);
}

void TKor3DAnalysis::PickShowXYProjectionClick() {
  if (!PickShowXYProjection->isChecked()) {
    if (Windows.IntChoiceForm) Windows.IntChoiceForm->close();
    return;
  }
  const QPointer<TKor3DAnalysis> self(this);
  TIntChoiceForm::OpenPickProjection(4, [self] {
    if (self) self->PickShowXYProjection->setChecked(false);
  });
  // Set after the opening, so the box ends up ticked even if a callback cleared it in the
  // meantime.
  PickShowXYProjection->setChecked(true);
}

// ---------------------------------------------------------------- correction and codes

void TKor3DAnalysis::PickCorrectAllButtonClick(QObject* sender) {
  ReadPickPanel();
  // Up and down carry their own fixed types, whatever the combo box shows; the two correction
  // buttons take the type chosen there.
  const std::int32_t type = sender == SpeedPickUp     ? k3DCorrectUp
                            : sender == SpeedPickDown ? k3DCorrectDown
                                                      : CutPicks.CorrectType;
  const std::int32_t w = XYZTrackWindow(*this, XYZActive());
  if (w < 1) return;
  QApplication::setOverrideCursor(Qt::WaitCursor);
  // Runs over all picks; the flag limits the work to the cut for every button except "correct
  // all". The final true asks for the correction even when the automatic one is switched off.
  Correct3DPicks(1, PickSets.ActualPickCount, w, sender != PickCorrectAllButton, type, k3DPickSearchHalfWidth, true);
  QApplication::restoreOverrideCursor();
  PlotButtonClick();
}

void TKor3DAnalysis::CorrectPicksChange() {
  // The type is remembered per code, under the slot of the code now in the field, and
  // PickCodeEditChange brings it back when that code is chosen again.
  CutPicks.PickCodeCorrectionTypes[static_cast<std::size_t>(PickCodeSlot(PickCodeEdit->value()))] =
      std::max(0, CorrectPicks->currentIndex());
  if (PickCodesShow->isChecked()) PickCodesShowClick();
}

void TKor3DAnalysis::PickCodeEditChange() {
  if (!UsePickCode->isChecked()) return;
  const std::int32_t code = PickCodeEdit->value();
  SetFontColour(PickCodeColor, PickCodeColour(code));
  // Without the block, setting the index would call CorrectPicksChange, which would write the
  // table again and refill a visible code list.
  const QSignalBlocker quiet(CorrectPicks);
  CorrectPicks->setCurrentIndex(CutPicks.PickCodeCorrectionTypes[static_cast<std::size_t>(PickCodeSlot(code))]);
}

void TKor3DAnalysis::UsePickCodeClick() {
  if (UsePickCode->isChecked()) {
    // Lowering the maximum pulls a larger value down, so 250 becomes 99. That fires
    // PickCodeEditChange, which already sees the box ticked and updates the colour and the
    // correction type.
    PickCodeEdit->setMaximum(99);
    SetFontColour(PickCodeColor, PickCodeColour(PickCodeEdit->value()));
    ResetTakeOverOnlyActCode->setEnabled(true);
  } else {
    PickCodeEdit->setMaximum(100000);
    // Without codes there is one colour for all picks, the one held in the header of the pick set.
    SetFontColour(PickCodeColor, static_cast<std::uint32_t>(PickSets.ActualPicks.LineGraphHeader.PickColor));
    PickCodesShow->setChecked(false);
    ResetTakeOverOnlyActCode->setEnabled(false);
    PickCodeList->hide();
  }
  // Comes last so that the stored state includes a code that was just pulled down to the new
  // maximum.
  ReadPickPanel();
}

void TKor3DAnalysis::PickCodeColorClick() {
  std::uint32_t colour = FontColour(PickCodeColor);
  if (platform::RunColorDialog(this, colour)) {
    if (UsePickCode->isChecked()) {
      // Slots count from 1 and the colour table from 0, so slot 3 is entry 2. Without codes the
      // table is left alone and the button alone holds the colour until SavePickClick puts it into
      // the header.
      LayerCodeTable.LayerShowColors[static_cast<std::size_t>(PickCodeSlot(PickCodeEdit->value()) - 1)] = colour;
      if (PickCodesShow->isChecked()) PickCodesShowClick();
    }
    SetFontColour(PickCodeColor, colour);
  }
  // The button is checkable and stays down while the dialog is open; it is released whether or not
  // a colour was chosen.
  PickCodeColor->setChecked(false);
}

// Also called by the other handlers to refresh a visible list after a type or colour has changed,
// which is why it clears the list and fills it from the start.
void TKor3DAnalysis::PickCodesShowClick() {
  if (!PickCodesShow->isChecked()) {
    PickCodeList->hide();
    return;
  }
  PickCodeList->show();
  PickCodeList->raise();
  PickCodeList->clear();
  const std::vector<std::string> lines = PickCodeListLines();
  for (std::size_t c = 0; c < lines.size(); ++c) {
    // The position of a line is its pick code, starting with code 0, so the lines must come in the
    // order of the codes.
    const std::uint32_t colour = PickCodeColour(static_cast<std::int32_t>(c));
    const QColor q(static_cast<int>(colour & 0xFF), static_cast<int>((colour >> 8) & 0xFF),
                   static_cast<int>((colour >> 16) & 0xFF));
    // The line goes in as HTML for its colour, so its text is escaped; a "<" in it would otherwise
    // be read as a tag.
    PickCodeList->appendHtml(QString("<b><span style=\"color:%1\">%2</span></b>")
                                 .arg(q.name(), Q(lines[c]).toHtmlEscaped()));
  }
}

void TKor3DAnalysis::PickCorrectApplyToAllCodesClick() {
  const std::int32_t type = std::max(0, CorrectPicks->currentIndex());
  // Slots run from 1 up to and including k3DPickCodeCount; slot 0 is not a code slot and keeps its
  // value.
  for (std::size_t i = 1; i <= k3DPickCodeCount; ++i) CutPicks.PickCodeCorrectionTypes[i] = type;
  if (PickCodesShow->isChecked()) PickCodesShowClick();
}

// ---------------------------------------------------------------- pick files

namespace {
// The open dialog of pick files: several files, the filter item chosen.
bool RunPickFileDialog(TKor3DAnalysis* w, const std::string& title, const std::string& filter) {
  // Request and answer both go through fields of the window. The old file list is cleared first,
  // so a cancelled dialog cannot leave the files of an earlier choice behind.
  w->OpenDialogFiles.clear();
  w->OpenDialogTitle = title;
  w->OpenDialogFolder = Settings.ProjectDirectory + "/LINEDATA/";
  w->OpenDialogFilter = filter;
  w->OpenDialogFilterIndex = 1;
  const int result = platform::Dialogs::RunModal("OpenFileDialog1", [&] {
    QFileDialog dialog(w, Q(title), platform::PathToQString(w->OpenDialogFolder));
    const QStringList filters = platform::FileDialogNameFilters(filter);
    dialog.setNameFilters(filters);
    dialog.setFileMode(QFileDialog::ExistingFiles);
    if (dialog.exec() != QDialog::Accepted) return static_cast<int>(platform::mrCancel);
    for (const QString& f : dialog.selectedFiles()) w->OpenDialogFiles.push_back(platform::QStringToPath(f));
    // Filter numbers count from 1, so the second item gives 2. A filter that is not found gives -1
    // and so 0, which LoadPickClick raises to 1.
    w->OpenDialogFilterIndex = static_cast<std::int32_t>(filters.indexOf(dialog.selectedNameFilter())) + 1;
    return static_cast<int>(platform::mrOk);
  });
  // An accepted dialog without a file counts as cancelled, so the callers can use the first file
  // without a further test.
  return result == platform::mrOk && !w->OpenDialogFiles.empty();
}
} // namespace

void TKor3DAnalysis::SavePickClick() {
  std::string& slot1 = Header.DataFileNames[1];
  const std::string saved = slot1;
  // While the dialog runs, slot 1 holds the name of the 3D file. The former name is put back on
  // the last line, so a return added in between would leave the wrong name there.
  slot1 = Volume3DState.Volume3DFileName[1];
  // The colour is kept in the header of the set, from which LoadPickClick sets the button after
  // reading a file.
  PickSets.ActualPicks.LineGraphHeader.PickColor = static_cast<std::int32_t>(FontColour(PickCodeColor));
  PickSaveControls.PickSaveMode = 1;
  if (!Windows.PickSave) Windows.PickSave = new TPickSave();
  TPickSave* dialog = Windows.PickSave;
  platform::Dialogs::RunModal("PickSave", [dialog] {
    // Qt applies a change of modality when the window is shown, so this has to come before show().
    dialog->setWindowModality(Qt::ApplicationModal);
    dialog->show();
    dialog->FormShow();
    QEventLoop loop;
    QTimer poll;
    // The dialog is shown and not executed, so a local event loop waits for it and looks every 50
    // ms whether it is still visible. This catches every way of closing it, as long as closing
    // hides the dialog and does not delete it, since the pointer is used again after the loop.
    QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
      if (!dialog->isVisible()) loop.quit();
    });
    poll.start(50);
    loop.exec();
    dialog->setWindowModality(Qt::NonModal);
    return static_cast<int>(platform::mrOk);
  });
  if (Windows.PickSave) Windows.PickSave->FormShow();
  slot1 = saved;
}

void TKor3DAnalysis::LoadPickClick() {
  ReadPickPanel();
  if (RunPickFileDialog(this, "multi file choice",
                        std::string(kPickFilter) + "|ASCII-2Colums (*.*)|*.*|ASCII-3D-coordinates (*.*)|*.*")) {
    // The three items of the filter stand in the order of the file kinds, so the chosen filter
    // number is the kind passed to ReadPickFile.
    const std::int32_t kind = std::clamp(OpenDialogFilterIndex, 1, 3);
    bool first = true;
    for (const std::string& file : OpenDialogFiles) {
      bool error = false;
      ReadPickFile(PickSets.ActualPickCount, PickSets.ActualPicks, error, file, first, false, false, kind, false);
      // Cleared before the error test, so a first file that fails still uses up its turn and the
      // next one is read as a following file.
      first = false;
      SetFontColour(PickCodeColor, static_cast<std::uint32_t>(PickSets.ActualPicks.LineGraphHeader.PickColor));
      if (error) continue;
      QApplication::setOverrideCursor(Qt::WaitCursor);
      SortPicksByTraceNumber(true, PickSets.ActualPickCount, PickSets.ActualPicks);
      QApplication::restoreOverrideCursor();
    }
    if (kind == kPickKindTwoColumns) {
      // Distance and time on the actual cut, with the actual code.
      const TCutWindowMapping& m = CutPicks.Windows[1];
      const std::int32_t n = UsablePickCount(PickSets.ActualPicks, PickSets.ActualPickCount);
      for (std::int32_t i = 1; i <= n; ++i) {
        TPickRecord& p = PickAt(PickSets.ActualPicks, i);
        double x = 0, y = 0, z = 0, increment = 0;
        // Distance and time are the input here, and the time is overwritten by z below, so the
        // conversion must run once per pick and before the assignments. It uses the mapping of
        // window 1, which a drawn cut has filled.
        MapCutAxesToVolumeAxes(CutViewOfKind(m.Kind), x, y, z, p.Distance, p.Time, m.CutCoordinate, increment,
                               Volume3DPickGrid());
        p.ShotX = p.RecX = x;
        p.ShotY = p.RecY = y;
        p.Time = z;
        p.Code = PickCodeEdit->value();
      }
    }
  }
  // Released before the redraw, so the loaded picks are not followed by a take-over onto the next
  // cut.
  TakeOverPick->setChecked(false);
  Reset1Click();
}

void TKor3DAnalysis::Picksfor3Dfile1Click() {
  auto& s = Volume3DState;
  if (!VolumeInMemory()) {
    Picksfor3Dfile1->setChecked(false);
    return;
  }
  PickOverlayFileCount = 0;
  // Shared way out: if the item ended up unticked, the surface volume is released, and the view is
  // brought up to date in either case. An early exit therefore unticks the item first.
  const auto finish = [&] {
    if (!Picksfor3Dfile1->isChecked()) DropPickSurfaceVolume(PickSurfaceVolume);
    Show3DViewState();
  };
  if (!Picksfor3Dfile1->isChecked()) return finish();
  if (!RunPickFileDialog(this, "multi pickfile choice", kPickFilter)) {
    Picksfor3Dfile1->setChecked(false);
    return finish();
  }
  TPickSurfaceRequest q;
  q.UseCode = UsePickCode->isChecked();
  if (q.UseCode) {
    const auto answer = platform::Dialogs::InputQuery("codes to be displayed", "enter the numbers - e.g 1-4 or 1,2,4", "");
    if (answer) q.Codes = ParsePickSurfaceCodes(*answer);
    for (std::int32_t code : q.Codes) {
      if (code == 0) platform::ShowWarning(kCodeZeroWarning);
      auto& colour = LayerCodeTable.LayerShowColors;
      // A colour of 0 marks a code without a colour of its own, so it is set to navy to be
      // visible. Code 3 is entry 2, and codes outside the table are passed over.
      if (code >= 1 && code <= k3DPickCodeCount && colour[static_cast<std::size_t>(code - 1)] == 0)
        colour[static_cast<std::size_t>(code - 1)] = kNavy;
    }
    if (q.Codes.empty()) return;
  }
  {
    auto* dialog = new TUse3DInterpolationForm(this);
    dialog->setWindowTitle(kPicksCaption);
    platform::RunOwnedModal(dialog, [dialog] { return dialog->ShowModal(); });
  }
  // Read after the dialog has closed, because the interpolation factors are taken from the shared
  // operation settings and not from the dialog.
  const auto& o = VolumeOperations;
  q.FactorX = o.PickInterpolationX, q.FactorY = o.PickInterpolationY, q.FactorZ = o.PickInterpolationZ;
  q.OriginX = s.CubeOriginX, q.OriginY = s.CubeOriginY, q.OriginZ = s.CubeOriginZ;
  q.IncrementX = s.Volume3DAxisIncrementX, q.IncrementY = s.Volume3DAxisIncrementY;
  q.IncrementZ = s.Volume3DAxisIncrementZ;
  q.DownwardTimes = s.Volume3DFileFormat[1] == 1;
  q.ZStart = s.Volume3DZStart[1];
  // The surfaces double the memory of the volume.
  const std::uint64_t cells = (s.Volume3DAxisCountX + 1ull) * (s.Volume3DAxisCountY + 1ull) * (s.Volume3DAxisCountZ + 1ull);
  // The axis counts are widened to 64 bits by the 1ull before they are multiplied. Three axes of
  // 999 give 1000 x 1000 x 1000 cells of two bytes, which is 1953125 kilobytes.
  if (!ConfirmFkArrayMemory(cells * sizeof(std::int16_t) / 1024)) {
    Picksfor3Dfile1->setChecked(false);
    return finish();
  }
  if (!AllocatePickSurfaceVolume(PickSurfaceVolume, s.Volume3DAxisCountX, s.Volume3DAxisCountY, s.Volume3DAxisCountZ)) {
    platform::ShowError("out of memory");
    Picksfor3Dfile1->setChecked(false);
    return finish();
  }
  for (const std::string& file : OpenDialogFiles) {
    bool error = false;
    // The files are read into the auxiliary set, so the picks being edited stay untouched. Each
    // file is marked into the same surface volume, and one that cannot be read is skipped without
    // stopping the rest.
    ReadPickFile(AuxiliaryPickCount, AuxiliaryPicks, error, file, true, false, false, kPickKindBinary, false);
    if (!error) MarkPickSurfaceCells(AuxiliaryPicks, AuxiliaryPickCount, q, PickSurfaceVolume);
  }
  finish();
}

void TKor3DAnalysis::Picks1Click() {
  // The pick files belong to the 2D lines: over a volume the item stays off.
  if (Volume3DState.Volume3DInRam[0]) {
    Picks1->setChecked(false);
    return;
  }
  // Set to zero before the dialog, so unticking the item or cancelling leaves no files to be
  // drawn.
  PickOverlayFileCount = 0;
  if (Picks1->isChecked() && RunPickFileDialog(this, "multi file choice", kPickFilter)) {
    PickOverlayFileCount = static_cast<std::int32_t>(OpenDialogFiles.size());
    // Files chosen in one dialog share a folder, so the folder is kept once and the list holds
    // bare names, which DrawPickOverlayFiles joins again.
    PickOverlayDirectory = platform::ExtractFileDir(OpenDialogFiles.front());
    GenerateListBox1->clear();
    for (const std::string& f : OpenDialogFiles) GenerateListBox1->addItem(Q(platform::ExtractFileName(f)));
  }
  // The lines are drawn again with (or without) their picks.
  if (Chosen2DFileCount > 0) PlotButtonClick(Picks1);
}

void TKor3DAnalysis::DrawPickOverlayFiles(TImage& image, const std::string& lineFile, const TRect& rect,
                                          double viewXStart, double viewYStart, double viewYEnd,
                                          float xUnitsPerPixel, float yUnitsPerPixel) {
  // The list box may hold fewer entries than the stored count, and the smaller of the two keeps
  // the index inside the list.
  const std::int32_t listed = std::min<std::int32_t>(PickOverlayFileCount, GenerateListBox1->count());
  for (std::int32_t n = 0; n < listed; ++n) {
    const std::string file =
        platform::JoinPath(PickOverlayDirectory, platform::QStringToAnsi(GenerateListBox1->item(n)->text()));
    // Declared inside the loop so that each file starts with an empty set. The files are read
    // again on every drawing, which picks up changes made to them since.
    TotalLineGraphRecord picks;
    std::int32_t count = 0;
    bool error = false;
    ReadPickFile(count, picks, error, file, true, false, false, kPickKindBinary, false);
    if (error || count < 1) continue;
    // The header of a pick set names the data file it was picked on. Sets of other lines are
    // skipped, so several chosen pick files spread over the lines they belong to.
    if (!PickSetBelongsTo(LoadShortString(picks.LineGraphHeader.CorrDataFileName, 20), lineFile)) continue;
    // The polyline keeps inside the window's data rectangle.
    DrawPickPolyline(image.Canvas(), count, picks, rect.Bottom, rect.Right + DisplayWindows.AxisMarginRight,
                     rect.Left, rect.Top, viewXStart, viewYStart, viewYEnd, xUnitsPerPixel, yUnitsPerPixel, 1);
  }
}
