/*
 * Fits travel-time curves and core velocities to the data of the 2D window and passes the results
 * on to adaptation, velocity and model files. The parameters exist twice, as numbers and as the
 * panel's edit texts: commands read the texts into the numbers, so code that sets a number has to
 * write the texts before the next read. A mouse press or a released line is turned into a shape
 * and then into an item edit. Drawing copies a box's work image over its shown image and puts
 * curve, cores and items on top. In core mode the items are derived from the core table.
 */
#include "analysis2d/AdaptationMode.h"

#include "analysis2d/AdaptationCurves.h"
#include "analysis2d/CoreCommands.h"
#include "analysis2d/CursorCoordinates.h"
#include "analysis2d/DataAnalysisState.h"
#include "analysis2d/InteractionModes.h"
#include "analysis2d/MouseGestures.h"
#include "analysis2d/MouseReadouts.h"
#include "analysis2d/PickGestures.h"
#include "analysis2d/SlotLoading.h"
#include "base/NumberText.h"
#include "datafile/FileNameRoutines.h"
#include "datafile/ProjectTree.h"
#include "datafile/SlotHeader.h"
#include "datafile/UnitFactors.h"
#include "graphics/ImageCopy.h"
#include "graphics/PlotOptionsState.h"
#include "interpretation/CoreAdaptations.h"
#include "interpretation/CoreFiles.h"
#include "interpretation/CoreTable.h"
#include "model/DisplayWindows.h"
#include "model/HeaderGlobals.h"
#include "model/PlotWindowState.h"
#include "model/ProcessingStatus.h"
#include "model/Settings.h"
#include "platform/Dialogs.h"
#include "platform/FloatText.h"
#include "platform/Paths.h"
#include "platform/Rounding.h"
#include "processing/VelocityFile2D.h"
#include "signal/VelocityFile1D.h"

#include <algorithm>
#include <cmath>

namespace {

using M = TAdaptationMode;
using P = TAdaptationParameter;

TAdaptationModeGlobals& Mode() { return AdaptationMode; }
// The velocity is kept with the plot options and not in Adaptation like the other parameters, so a
// change here is seen by whatever else reads the plot options.
float& Velocity() { return PlotOptionsGlobals.AdaptationVelocity; }

template <class F> void Call(const F& f) {
  if (f) f();
}

void Sync() { Call(AdaptationModeHooks.SyncPanel); }

bool LineKinds() {
  const M m = Mode().Mode;
  return m == M::Line2Points || m == M::Intercept || m == M::Vsp;
}

bool InterceptOrVsp() { return Mode().Mode == M::Intercept || Mode().Mode == M::Vsp; }

// A text the edit holds while the user types, or one that is no number:
// the value stays.
template <class T> void KeepOnBadText(const std::string& text, T& value, bool round) {
  // Texts such as a lone "-" are sorted out before the conversion; what still fails there throws
  // and ends in the empty handler, so value is assigned only after a successful conversion.
  if (IsNoNumberText(text)) return;
  try {
    const long double v = TextToExtended(text);
    if (round)
      value = static_cast<T>(platform::Round32(v));
    else
      value = static_cast<T>(v);
  } catch (const EConvertError&) {
  }
}

// The last window may be one of the fixed-array viewer's (10, 11), which
// shares the adaptation state: only the 2D window's boxes are restored.
void RestoreBox(int w) {
  if (w < 1 || w > 4) return;
  // Work holds the box without the adaptation drawing, so copying it over Image erases curves,
  // cores and items in one go. Whatever should stay visible has to be drawn again afterwards.
  TDataAnalysisBox& b = DataAnalysisBox(w);
  CopyImageToImage(*b.Work, *b.Image, SRCCOPY);
}

} // namespace

TAdaptationShape CurrentAdaptationShape(float x, float t) {
  const TAdaptationGlobals& a = Adaptation;
  TAdaptationShape s;
  s.Kind = AdaptationItemKind();
  s.X = x;
  s.T = t;
  s.Width = a.AdaptationWidth;
  s.Velocity = Velocity();
  s.Radius = a.AdaptationRadius;
  s.Angle = a.AdaptationAngle;
  s.TraceSpacing = Header.TraceIncrement;
  s.UseSRDistance = Mode().UseSRDistance;
  s.SRDistance = Header.SRDistance;
  s.OverburdenVelocity = a.AdaptationValue5;
  s.OverburdenThickness = a.AdaptationValue6;
  // The line kinds need a second point instead of a radius and an angle, so the first point
  // travels in these two fields. A line from distance 12, time 30 to distance 20, time 50 gives X
  // 20, T 50, Radius 12 and Angle 30.
  if (LineKinds()) {
    s.Radius = Mode().FirstPointX;
    s.Angle = Mode().FirstPointTime;
  }
  return s;
}

namespace {

void DrawItems() { PlotAdaptationItems(Mode().ShowAdaptationOnSecondLine); }

// The curve at the current point over the clean box, then the items.
void DrawCurveAndItems() {
  // A window number other than 2 falls back to box 1, so the box index is valid whatever the state
  // holds.
  const int w = Mode().AdaptationWindowNumber == 2 ? 2 : 1;
  RestoreBox(w);
  // Cores and lines have no curve that follows the mouse; for them just the stored items are
  // drawn.
  if (Mode().Mode != M::Core && !LineKinds())
    PlotAdaptationShape(CurrentAdaptationShape(Mode().AdaptationPointX, Mode().AdaptationPointTime),
                        *DataAnalysisBox(w).Image, w, 0);
  DrawItems();
}

void RestoreBoxesAndDrawItems() {
  RestoreBox(1);
  RestoreBox(2);
  DrawItems();
  DataAnalysisBox(2).Image->Repaint();
}

// The layer a press on a core bar selected; none when nothing is selected.
float* HitLayerValue(bool thickness) {
  // Hit indexes count from 1 and 0 means no selection, hence the shift by one for the arrays. The
  // result points into the core table itself: writing through it changes the layer, and callers
  // have to test for null first.
  const TAdaptationModeGlobals& m = Mode();
  if (m.HitCoreIndex < 1 || m.HitCoreIndex > kMaxCores || m.HitCoreLayer < 1 ||
      m.HitCoreLayer > kMaxCoreLayers)
    return nullptr;
  TCoreRecord& core = CoreTables.CoreTable[static_cast<std::size_t>(m.HitCoreIndex - 1)];
  const auto j = static_cast<std::size_t>(m.HitCoreLayer - 1);
  return thickness ? &core.LayerThickness[j] : &core.LayerVelocity[j];
}

// The adaptation box without curves, its cores drawn again.
void RedrawCores() {
  // The work image goes in first, since cores drawn over older ones would leave the old bars
  // visible. Slot 1's header is loaded last so that Header describes the primary line again, also
  // after drawing into box 2.
  const int w = Mode().AdaptationWindowNumber == 2 ? 2 : 1;
  RestoreBox(w);
  DrawCoresIntoBox(w);
  LoadFileHeaderOfSlot(1);
}

void CoresToItems() { CoresToAdaptationItems(Adaptation.AdaptationValue7, Adaptation.AdaptationRadius); }

// Runs a panel conversion the way the window's error handler would: a
// velocity that is no number is reported and the command stops.
bool ReadEdits() {
  // Of the edits only the velocity can throw, and it is read first, so on false none of the other
  // parameters has been touched. Callers have to stop then, as the message has already been shown.
  try {
    HypConvertTextToInput();
    return true;
  } catch (const EConvertError& e) {
    platform::ShowError(e.what());
    return false;
  }
}

int PressWindow(int box) { return box == 2 ? 2 : 1; }

bool PressData(int box, int x, int y, double& distance, double& time) {
  // The conversion delivers more readouts than an adaptation needs; just distance and time go back
  // to the caller, the rest ends in locals.
  double xValue = 0, yValue = 0, depth = 0, second = 0;
  float amplitude = 0;
  PixelToDataAndAmplitude(x, y, PressWindow(box), xValue, yValue, distance, time, depth, amplitude, second);
  return true;
}

// Translates the pick gesture's action, which the adaptations share with the picks, into the item
// edit: "set" becomes Add, and a value outside the three cases gives None.
TAdaptationEditAction MouseAction() {
  switch (PickGestures.Action) {
  case TPickEditAction::Set:
    return TAdaptationEditAction::Add;
  case TPickEditAction::Change:
    return TAdaptationEditAction::Change;
  case TPickEditAction::Remove:
    return TAdaptationEditAction::Remove;
  }
  return TAdaptationEditAction::None;
}

void EditAtPoint(int w, float x, float t) {
  // The shape is taken from the current parameters, so edits and, for lines, the first point must
  // be stored before this call. Radius and Angle of the edit then carry that first point on to the
  // item.
  const TAdaptationShape s = CurrentAdaptationShape(x, t);
  TAdaptationEdit e;
  e.Action = MouseAction();
  e.Kind = s.Kind;
  e.Window = w;
  e.Width = s.Width;
  e.Velocity = s.Velocity;
  e.X = x;
  e.T = t;
  e.Radius = s.Radius;
  e.Angle = s.Angle;
  EditAdaptationItem(e);
}

std::string RohdataFolder() { return ProjectSubdirectory(Settings.ProjectDirectory, "ROHDATA"); }

std::string WithExtension(const std::string& name, const std::string& extension) {
  // A dot counts as the start of an extension only behind the last slash. "run.1/line" with "VEL"
  // therefore becomes "run.1/line.VEL" and not "run.VEL", while "run.1/line.hyp" has its extension
  // replaced.
  const std::size_t slash = name.find_last_of('/');
  const std::size_t dot = name.find_last_of('.');
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return name + "." + extension;
  return name.substr(0, dot + 1) + extension;
}

TAdaptationColumns SaveColumns() {
  // Intercept and VSP lines share one item kind, so the column layout has to be chosen from the
  // mode and cannot be told from the items.
  if (Mode().Mode == M::Intercept) return TAdaptationColumns::Intercept;
  if (Mode().Mode == M::Vsp) return TAdaptationColumns::Vsp;
  return TAdaptationColumns::Standard;
}

// The core files the settings ask for, written before the save dialog.
void SaveCores() {
  // The items are rebuilt from the core table first, so the files written here and the adaptation
  // file saved later start from the same layers.
  CoresToItems();
  const TGlobalSettingsControls& g = Settings.Dialog;
  if (g.SaveCoreFile && !CoreTables.CoreFileName.empty()) WriteCoreFile(CoreTables.CoreFileName);
  // The velocity files are named after the primary profile without folder and extension, in
  // capitals: "ROHDATA/line1.dat" gives "LINE1".
  std::string name = platform::ExtractFileName(Header.DataFileNames[1]);
  RemoveFileExtension(name);
  for (char& c : name)
    c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  if (g.SaveVLAFile) WriteCoreVelocityFileVla(name);
  if (g.SaveVel2DMFiles) WriteCoreVelocityModel2D(name);
}

} // namespace

void HypConvertTextToInput() {
  TAdaptationModeGlobals& m = Mode();
  TAdaptationGlobals& a = Adaptation;
  // The velocity comes first because it is the one conversion that may throw: a bad text then
  // leaves the whole parameter set as it was. No limits are applied here; they belong to
  // ClampAdaptationParameters.
  TextToSingle(m.EditTexts[1], Velocity());
  KeepOnBadText(m.EditTexts[2], a.AdaptationWidth, true);
  KeepOnBadText(m.EditTexts[3], a.AdaptationRadius, false);
  KeepOnBadText(m.EditTexts[4], a.AdaptationAngle, false);
  KeepOnBadText(m.EditTexts[6], a.AdaptationChangePercent, false);
  KeepOnBadText(m.EditTexts[7], a.AdaptationValue7, false);
}

void HypEnableOrDisablePlotOptions() {
  TAdaptationModeGlobals& m = Mode();
  const TAdaptationGlobals& a = Adaptation;
  // Has to follow a change of a parameter in code. The next HypConvertTextToInput would otherwise
  // read the old text and undo the change.
  m.EditTexts[1] = platform::FormatGeneral(Velocity(), 7);
  m.EditTexts[2] = std::to_string(a.AdaptationWidth);
  m.EditTexts[3] = platform::FormatGeneral(a.AdaptationRadius, 7);
  m.EditTexts[4] = platform::FormatGeneral(a.AdaptationAngle, 7);
  m.EditTexts[6] = platform::FormatGeneral(a.AdaptationChangePercent, 7);
  m.EditTexts[7] = platform::FormatGeneral(a.AdaptationValue7, 7);
}

void ClampAdaptationParameters() {
  TAdaptationGlobals& a = Adaptation;
  // Line mode is the exception that may keep a negative velocity; in the other modes it stops at
  // 0. An angle of 94.5 comes back as 90, a radius of -1 as 0.
  if (Velocity() < 0 && Mode().Mode != M::Line) Velocity() = 0;
  a.AdaptationRadius = std::max(a.AdaptationRadius, 0.0f);
  a.AdaptationWidth = std::max(a.AdaptationWidth, 0);
  a.AdaptationAngle = std::clamp(a.AdaptationAngle, 0.0f, 90.0f);
}

// Seven modes map to six item kinds: Intercept and Vsp both give kInterceptItem, and a mode
// without a case of its own falls through to the diffraction.
std::int32_t AdaptationItemKind() {
  switch (Mode().Mode) {
  case M::Reflection:
    return kReflectionItem;
  case M::Line:
    return kLineItem;
  case M::Line2Points:
    return kTwoPointItem;
  case M::Core:
    return kCoreItem;
  case M::Intercept:
  case M::Vsp:
    return kInterceptItem;
  case M::Diffraction:
    break;
  }
  return kDiffractionItem;
}

void SpeedVelAdaptationClick(bool down) {
  TAdaptationModeGlobals& m = Mode();
  // The flag is set before anything else because the edit, track bar and mouse handlers test it.
  // Leaving the mode hides the panel and keeps the items.
  Adaptation.AdaptationActive = down;
  PlotWindowState.SpeedVelAdaptation = down;
  if (!down) {
    if (AdaptationModeHooks.ShowPanel) AdaptationModeHooks.ShowPanel(false);
    Sync();
    return;
  }
  // The x-distance line and the adaptations share the mouse.
  MouseGestures.SpeedDistance = false;
  // The centre is stored before the control is moved. If the control answers with a change event,
  // VelocityAdaptationTrackBarChange finds the same position and takes no step.
  m.TrackBarPosition = m.TrackBarMaximum / 2;
  if (AdaptationModeHooks.SetTrackBarPosition) AdaptationModeHooks.SetTrackBarPosition(m.TrackBarPosition);
  if (!PlotWindowState.ThreeComponentMode) DisplayWindows.DisplayedLineCount = 2;
  // The header is loaded before the unit test and the velocity label below, which depend on the
  // profile's dimensions.
  if (!Header.DataFileNames[1].empty()) LoadFileHeaderOfSlot(1);
  // Radar profiles count in metres per nanosecond.
  if (Header.TimeDimension == "ns" && Velocity() > 1) Velocity() = 0.1f;
  float factor = 1, perBase = 1;
  std::string unit;
  GetVelocityUnitFactor(factor, perBase, unit, true);
  m.VelocityLabel = "v [" + unit + "]";
  // The texts are written after the radar correction of the velocity, so the panel shows the
  // corrected number. The mode click that follows then sets the angle and its text for
  // diffractions.
  HypEnableOrDisablePlotOptions();
  DiffractionAdaptationClick(M::Diffraction);
  DataAnalysisState.Controls.WorkingInfo =
      "velocity-adaptation - use key \"<\" or \">\" for changing the actual (aqua) parameter - fix the "
      "adaptation or choose the watned core-layer by mouse click";
  // Entering the mode starts with an empty item list; items from an earlier session have to be
  // saved before and loaded again.
  VelocityFunctions.AdaptationItems.clear();
  if (AdaptationModeHooks.ShowPanel) AdaptationModeHooks.ShowPanel(true);
  Sync();
}

void DiffractionAdaptationClick(TAdaptationMode mode) {
  TAdaptationModeGlobals& m = Mode();
  m.Mode = mode;
  // A core layer chosen earlier is dropped with each mode change, so later velocity edits cannot
  // reach it until a bar is pressed again.
  m.HitCoreIndex = m.HitCoreLayer = 0;
  m.AngleLabel = "angle(0-90)";
  m.AngleHint = "enter the angle in degrees of the target";
  // Number and text are set together; with the number alone, the next read of the edits would
  // bring back the previous angle.
  Adaptation.AdaptationAngle = 90;
  m.EditTexts[4] = "90";
  // Everything is switched on first and the cases below switch off what their mode does not use,
  // so nothing stays disabled from the mode before.
  m.Edit2Enabled = m.Edit3Enabled = m.Edit4Enabled = m.Label3Enabled = m.Label4Enabled = true;
  switch (mode) {
  case M::Line:
  case M::Line2Points:
    m.Edit3Enabled = m.Edit4Enabled = false;
    break;
  case M::Intercept:
  case M::Vsp:
    m.Edit3Enabled = m.Edit4Enabled = m.Label3Enabled = m.Label4Enabled = false;
    if (mode == M::Intercept) SetButtonClick();
    // The table belongs to the new choice of mode, so both intercept and VSP begin with an empty
    // one.
    Call(AdaptationModeHooks.ResetInterceptTable);
    break;
  case M::Core:
    m.Edit2Enabled = m.Edit3Enabled = m.Label3Enabled = false;
    // In core mode the angle parameter and its edit carry the thickness of the selected layer, and
    // start at 0 as no layer is selected yet.
    Adaptation.AdaptationAngle = 0;
    m.EditTexts[4] = "0";
    m.AngleLabel = "thickness";
    m.AngleHint = "enter the thicknesses of the core layer";
    if (PlotWindowState.CoreData) {
      RestoreBox(1);
      DrawCoresIntoBox(1);
      if (DisplayWindows.DisplayedLineCount > 1) {
        RestoreBox(2);
        DrawCoresIntoBox(2);
      }
      // Loaded after the second box has been drawn, so that Header stands for the primary line
      // when the items are built from the cores.
      LoadFileHeaderOfSlot(1);
      CoresToItems();
    }
    break;
  case M::Diffraction:
  case M::Reflection:
    break;
  }
  m.ChangeAllEnabled = mode == M::Core;
  m.UseSRDistanceEnabled = mode == M::Diffraction;
  Sync();
}

void HypEdit1Enter(TAdaptationParameter parameter) {
  TAdaptationModeGlobals& m = Mode();
  m.Active = parameter;
  // The percent edit sets the size of a step and is not stepped itself, so the track bar keeps its
  // place when that edit gets the focus.
  if (parameter != P::ChangePercent) {
    m.TrackBarPosition = m.TrackBarMaximum / 2;
    if (AdaptationModeHooks.SetTrackBarPosition) AdaptationModeHooks.SetTrackBarPosition(m.TrackBarPosition);
  }
}

bool StepAdaptationParameter(float step) {
  TAdaptationGlobals& a = Adaptation;
  // Steps are relative to the present value: velocity 0.1 with step 0.05 becomes 0.105, and a
  // value of 0 stays 0. The width is rounded to whole numbers, so a width of 10 with step 0.02
  // gives 10.2 and remains 10.
  const double s = static_cast<double>(step);
  switch (Mode().Active) {
  case P::Velocity:
    Velocity() = static_cast<float>(Velocity() + s * Velocity());
    break;
  case P::Width:
    a.AdaptationWidth = platform::Round32(s * a.AdaptationWidth + a.AdaptationWidth);
    break;
  case P::Radius:
    a.AdaptationRadius = static_cast<float>(a.AdaptationRadius + s * a.AdaptationRadius);
    break;
  case P::Angle:
    a.AdaptationAngle = static_cast<float>(a.AdaptationAngle + s * a.AdaptationAngle);
    break;
  case P::None:
  case P::ChangePercent:
    return false;
  }
  ClampAdaptationParameters();
  return true;
}

void ChangeAdaptationParameter(float step) {
  TAdaptationModeGlobals& m = Mode();
  // The order is step, write the texts, read them back. Reading without writing first would
  // replace the stepped number by the old text; with no active parameter nothing is read or drawn.
  if (!StepAdaptationParameter(step)) return;
  HypEnableOrDisablePlotOptions();
  if (!ReadEdits()) return;
  if (m.Mode == M::Core) {
    // In core mode a step reaches the table only for the velocity and only with a layer selected.
    // Other parameters change in the panel alone, without a redraw.
    if (float* v = m.Active == P::Velocity ? HitLayerValue(false) : nullptr) {
      *v = Velocity();
      RedrawCores();
      CoresToItems();
    }
  } else {
    DrawCurveAndItems();
  }
  Sync();
}

void VelocityAdaptationTrackBarChange(std::int32_t position) {
  TAdaptationModeGlobals& m = Mode();
  if (!Adaptation.AdaptationActive || position == m.TrackBarPosition) return;
  // Only the direction of the move counts, not its length: with a change of 5 percent, going from
  // 10 to 13 is a single step of 0.05, and going from 10 to 7 one of -0.05.
  const float step = Adaptation.AdaptationChangePercent / 100;
  ChangeAdaptationParameter(position < m.TrackBarPosition ? -step : step);
  m.TrackBarPosition = position;
}

void HypEdit1Change() {
  // The line kinds get their velocity from the dragged slope, which also writes this edit;
  // reacting to the text would draw in the middle of the gesture.
  if (!Adaptation.AdaptationActive || LineKinds() || MouseGestures.SpeedDistance) return;
  // Written as a negated comparison so that a velocity that is not a number is turned away as well
  // as 0 and negative ones.
  if (!ReadEdits() || !(Velocity() > 0)) return;
  TAdaptationModeGlobals& m = Mode();
  if (m.Mode == M::Core) {
    auto& cores = CoreTables.CoreTable;
    // "Change all" gives the velocity to the used layers of the whole table; the second bound
    // keeps a layer count above kMaxCoreLayers inside the array. Without it, the selected layer
    // alone is changed.
    if (m.CoreAdaptationChangeAll) {
      for (TCoreRecord& core : cores)
        for (std::int32_t j = 0; j < core.CoreLayerCount && j < kMaxCoreLayers; ++j)
          core.LayerVelocity[static_cast<std::size_t>(j)] = Velocity();
    } else if (float* v = HitLayerValue(false)) {
      *v = Velocity();
    }
    RedrawCores();
    CoresToItems();
    return;
  }
  DrawCurveAndItems();
}

void HypEdit4Change() {
  TAdaptationModeGlobals& m = Mode();
  if (!Adaptation.AdaptationActive || m.Mode != M::Core) return;
  // The edit changes with each key typed, so a velocity text that cannot be read is passed over
  // without the message ReadEdits would show.
  try {
    HypConvertTextToInput();
  } catch (const EConvertError&) {
  }
  // Thickness belongs to a single layer, so with "change all" the edit leaves the table alone.
  // Otherwise the selected layer takes velocity and thickness together, both as last read.
  if (!m.CoreAdaptationChangeAll) {
    if (float* v = HitLayerValue(false)) {
      *v = Velocity();
      *HitLayerValue(true) = Adaptation.AdaptationAngle;
    }
    RedrawCores();
  }
  CoresToItems();
}

void SetButtonClick() {
  PickGestures.Action = TPickEditAction::Set;
  Sync();
}

void ResetAdaptationClick() {
  // The list is emptied before the boxes are drawn, or the old items would appear again. In core
  // mode the items then come back from the core table, which this function does not clear itself.
  ResetAdaptationItems();
  RestoreBoxesAndDrawItems();
  if (Mode().Mode == M::Core) {
    DrawCoresIntoShownBoxes();
    CoresToItems();
  }
  if (InterceptOrVsp()) Call(AdaptationModeHooks.ResetInterceptTable);
}

void LoadAdaptationClick() {
  std::vector<std::string> files;
  if (!RunOpenFileDialog(RohdataFolder() + "/", "adaptations(*.hyp)|*.hyp|ASCII-file(*.txt)|*.txt", false,
                         files, 1))
    return;
  bool failed = false;
  // The weight passes through a local variable into AdaptationValue7, and the texts are written
  // afterwards so the edit agrees with it at the next read.
  float xWeight = Adaptation.AdaptationValue7;
  // Filter 2 is the "*.txt" entry of the dialog's filter above; with the other one the file is
  // read as an adaptation file.
  if (DataAnalysisState.OpenFileDialog1.FilterIndex == 2)
    ReadAdaptationAsciiFile(files.front(), failed, xWeight, Adaptation.AdaptationWidth, false);
  else
    ReadAdaptationFile(files.front(), failed, xWeight, false);
  Adaptation.AdaptationValue7 = xWeight;
  HypEnableOrDisablePlotOptions();
  RestoreBoxesAndDrawItems();
  if (InterceptOrVsp()) Call(AdaptationModeHooks.UpdateInterceptTable);
  Sync();
}

void SaveAdaptationClick() {
  TAdaptationModeGlobals& m = Mode();
  // The core files are written at this point already, so cancelling the dialog below does not take
  // them back.
  if (m.Mode == M::Core) SaveCores();
  auto& d = m.SaveDialog1;
  d.InitialDir = RohdataFolder() + "/";
  d.Filter = "adaptations(*.hyp)|*.hyp|ASCII-Colums (*.asc)|*.asc";
  d.DefaultExt = "HYP";
  d.FileName.clear();
  d.FilterIndex = 1;
  // Without a hook the dialog counts as cancelled and nothing more is saved.
  const int result = platform::Dialogs::RunModal("SaveDialog1", [] {
    return AdaptationModeHooks.ExecuteSaveDialog ? AdaptationModeHooks.ExecuteSaveDialog()
                                                 : static_cast<int>(platform::mrCancel);
  });
  if (result != platform::mrOk || d.FileName.empty()) return;
  // The edits are read after the dialog, as the weight from edit 7 goes into the file.
  if (!ReadEdits()) return;
  const std::string name = AdaptationSaveName(d.FileName, d.FilterIndex);
  bool failed = false;
  SaveAdaptationFile(failed, name, d.FilterIndex, SaveColumns(), Adaptation.AdaptationValue7);
  // Only intercept and VSP lines describe a layered 1D velocity function. It is written beside the
  // adaptation file under the same name, "line.hyp" giving "line.VEL", provided that at least one
  // node results.
  if (failed || !InterceptOrVsp()) return;
  TVelocityNodes depths{}, velocities{};
  std::int32_t count = 0;
  InterceptVelocityNodes(VelocityFunctions.AdaptationItems, depths, velocities, count);
  if (count < 1) return;
  WriteVelocityFile1D(WithExtension(name, "VEL"), "", velocities, depths, "METER", count, Header.ShotPosition,
                      0, true);
}

void SpeedButton7Click() {
  // Cores go into the 2D model by way of the model files that saving them produces, so with none
  // counted there is nothing to build from.
  if (Mode().Mode == M::Core && VelocityFunctions.TwoDModelFileCount <= 0) {
    platform::ShowError("the core adaptation must be saved first before creating a 2D-file");
    return;
  }
  if (!ReadEdits()) return;
  VelocityFunctions.AdaptationTimeScale = Adaptation.AdaptationValue7;
  TProcessingStatusChannel& status = ProcessingStatus;
  status.Show();
  status.Memo1.Clear();
  status.Memo1.Add("generate 2D-velocity file");
  status.StatusMemoLine = 1;
  if (AdaptationModeHooks.EnableWindow) AdaptationModeHooks.EnableWindow(false);
  // Source 0 takes the model list of saved cores and needs both core mode and the setting that
  // writes those files; in the other cases the model is built from the items with source 1.
  const std::int32_t source = Mode().Mode == M::Core && Settings.Dialog.SaveVel2DMFiles ? 0 : 1;
  GenerateVelocityFile2D(DefaultVelocityFile2DName(), source, status.Memo1, true, 1, true, true, true);
  if (AdaptationModeHooks.EnableWindow) AdaptationModeHooks.EnableWindow(true);
  status.Close();
}

bool AdaptationMouseDown(int box, bool right, int x, int y) {
  if (!Adaptation.AdaptationActive) return false;
  // A right press, or one outside boxes 1 and 2, counts as taken although nothing is done, so it
  // triggers no other action while the mode is on.
  if (right || box < 1 || box > 2) return true;
  TAdaptationModeGlobals& m = Mode();
  double distance = 0, time = 0;
  PressData(box, x, y, distance, time);
  if (!ReadEdits()) return true;
  m.AdaptationWindowNumber = PressWindow(box);
  if (m.Mode == M::Core) {
    RestoreBox(m.AdaptationWindowNumber);
    // A press on a core selects a layer and changes no item. The two indexes stored here are what
    // later edits, steps and HitLayerValue go by.
    HitCoreAt(m.AdaptationWindowNumber, x, y, m.HitCoreIndex, m.HitCoreLayer);
    LoadFileHeaderOfSlot(1);
    const float* v = HitLayerValue(false);
    // Velocity and thickness of the layer move into the panel, where they can be changed. With no
    // layer hit, or one without a positive velocity, the panel keeps its values.
    if (v && *v > 0) {
      Velocity() = *v;
      Adaptation.AdaptationAngle = *HitLayerValue(true);
      HypEnableOrDisablePlotOptions();
      ReadEdits();
    }
    Sync();
    return true;
  }
  m.AdaptationPointX = static_cast<float>(distance);
  m.AdaptationPointTime = static_cast<float>(time);
  // Wiping the box first removes the curve that followed the mouse; the item is then edited before
  // the drawing, so the picture already shows the new list.
  RestoreBox(m.AdaptationWindowNumber);
  EditAtPoint(m.AdaptationWindowNumber, m.AdaptationPointX, m.AdaptationPointTime);
  DrawItems();
  return true;
}

bool AdaptationMouseMove(int box, int x, int y) {
  if (!Adaptation.AdaptationActive || box < 1 || box > 2) return false;
  TAdaptationModeGlobals& m = Mode();
  if (m.Mode == M::Core || LineKinds()) return false;
  // Redraws are thinned out by the plot delay: with 3, moves 0, 3 and 6 draw and those between are
  // just taken. The lower bound of 1 prevents a division by zero.
  if (MouseReadouts.MouseMoveCount % std::max(1, Settings.PlotDelay) != 0) return true;
  // Fails silently, because a message box on each mouse move would make it impossible to reach the
  // edit and correct it.
  try {
    HypConvertTextToInput();
  } catch (const EConvertError&) {
    return true;
  }
  double distance = 0, time = 0;
  PressData(box, x, y, distance, time);
  const int w = LineKinds() ? m.AdaptationWindowNumber : PressWindow(box);
  // When the mouse changes boxes, the curve left in the former one must be wiped there, as
  // DrawCurveAndItems restores just the current box. LastAdaptationWindow is therefore updated
  // after the drawing.
  if (w != m.LastAdaptationWindow) RestoreBox(m.LastAdaptationWindow);
  m.AdaptationPointX = static_cast<float>(distance);
  m.AdaptationPointTime = static_cast<float>(time);
  m.AdaptationWindowNumber = w;
  DrawCurveAndItems();
  m.LastAdaptationWindow = w;
  return true;
}

bool AdaptationMouseUp(int, int, int) {
  // The curves are set at the press; the lines end in the line gesture.
  return false;
}

bool AdaptationLineGestureActive() { return Adaptation.AdaptationActive && LineKinds(); }

bool AdaptationLineBegin(int& w, double& distance, double& time) {
  if (!ReadEdits()) return false;
  TAdaptationModeGlobals& m = Mode();
  if (InterceptOrVsp()) {
    // The travel-time branches join: each starts where the last one ended.
    const auto& items = VelocityFunctions.AdaptationItems;
    // An item keeps its end point in X and T, so that point is the start of the next branch. With
    // a last end at distance 24, time 18, a press at distance 30 still begins at 24 and 18.
    if (!items.empty()) {
      distance = items.back().X;
      time = items.back().T;
    } else {
      // The first branch starts at time 0 at the shot; VSP data of type 6 take the lateral offset
      // of the shot instead of its position.
      distance = m.Mode == M::Vsp && Header.DataType == 6 ? Header.ShotLateralOffset : Header.ShotPosition;
      time = 0;
    }
    w = 1;
  }
  m.AdaptationWindowNumber = w;
  return true;
}

void AdaptationLineDrag(double distance1, double time1, double distance2, double time2) {
  float length = 0, slope = 0;
  ComputeDistanceAndSlope(length, slope, static_cast<float>(distance1), static_cast<float>(time1),
                          static_cast<float>(distance2), static_cast<float>(time2));
  Mode().AdaptationLength = length;
  // Only a line being set tells its velocity; change and remove keep it.
  if (PickGestures.Action == TPickEditAction::Set && slope != 0) {
    // The sign of the slope is dropped, so lines dipping either way give a positive velocity: -2
    // becomes 2. Writing the texts keeps it through the next read.
    Velocity() = std::fabs(slope);
    HypEnableOrDisablePlotOptions();
    Sync();
  }
}

void AdaptationLineEnd(int w, double distance1, double time1, double distance2, double time2) {
  TAdaptationModeGlobals& m = Mode();
  m.AdaptationWindowNumber = w;
  // Both points are stored before EditAtPoint runs, because CurrentAdaptationShape takes the
  // line's start from this state and not from an argument.
  m.FirstPointX = static_cast<float>(distance1);
  m.FirstPointTime = static_cast<float>(time1);
  m.AdaptationPointX = static_cast<float>(distance2);
  m.AdaptationPointTime = static_cast<float>(time2);
  float length = 0, slope = 0;
  ComputeDistanceAndSlope(length, slope, m.FirstPointX, m.FirstPointTime, m.AdaptationPointX,
                          m.AdaptationPointTime);
  m.AdaptationLength = length;
  const bool isSet = PickGestures.Action == TPickEditAction::Set;
  // A click without a drag sets no line; remove and change need only the point.
  if (isSet && slope == 0) {
    // Wiping the box also removes the traces of the gesture; the stored items are drawn again and
    // the velocity stays unchanged.
    RestoreBox(w);
    DrawItems();
    return;
  }
  if (isSet) Velocity() = std::fabs(slope);
  HypEnableOrDisablePlotOptions();
  RestoreBox(w);
  EditAtPoint(w, m.AdaptationPointX, m.AdaptationPointTime);
  DrawItems();
  // Comes after the item edit, since the table is filled from the items and would otherwise lag
  // one line behind.
  if (InterceptOrVsp()) Call(AdaptationModeHooks.UpdateInterceptTable);
  Sync();
}
