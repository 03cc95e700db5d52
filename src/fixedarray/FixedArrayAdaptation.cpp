/*
 * Connects the shared adaptation parameters, stored items and core table with the images of the
 * two line windows. Plotting depends on the globally loaded file header, so the plot functions
 * load the header of the line they draw on and go back to the current line's header after the
 * second line. Edit texts flow into the parameters that shape the curve, and a core hit found
 * while drawing is kept in AdaptationMode, from where the velocity access picks it up. Saving
 * turns the cores into items before any file is written.
 */
#include "fixedarray/FixedArrayAdaptation.h"

#include "analysis2d/AdaptationCurves.h"
#include "analysis2d/AdaptationMode.h"
#include "analysis2d/CoreDrawing.h"
#include "analysis2d/InteractionModes.h"
#include "base/NumberText.h"
#include "datafile/FileNameRoutines.h"
#include "datafile/SlotHeader.h"
#include "fixedarray/FixedArrayState.h"
#include "graphics/ImageCopy.h"
#include "graphics/PlotOptionsState.h"
#include "interpretation/CoreAdaptations.h"
#include "interpretation/CoreFiles.h"
#include "interpretation/CoreTable.h"
#include "model/DisplayWindows.h"
#include "model/HeaderGlobals.h"
#include "model/Settings.h"
#include "platform/Paths.h"
#include "platform/Rounding.h"
#include "signal/VelocityFile1D.h"

#include <cctype>

namespace {

using M = TAdaptationMode;

float& Velocity() { return PlotOptionsGlobals.AdaptationVelocity; }

// Any item window other than 2 falls to the current line.
int LineWindow(int itemWindow) { return itemWindow == 2 ? kSecondLineWindow : kCurrentLineWindow; }

// The assignment follows the conversion, so a text that throws leaves value untouched. With round
// set the number is rounded first, where a plain cast to an integer type would cut off the
// fraction.
template <class T> void KeepOnBadText(const std::string& text, T& value, bool round) {
  if (IsNoNumberText(text)) return;
  try {
    const long double v = TextToExtended(text);
    value = round ? static_cast<T>(platform::Round32(v)) : static_cast<T>(v);
  } catch (const EConvertError&) {
  }
}

} // namespace

TImage& FixedArrayLineImage(TFixedArrayImages& images, int w) {
  return w == kSecondLineWindow ? images.ProfileImage2 : images.ProfileImage1;
}

TImage& FixedArrayLineWork(TFixedArrayImages& images, int w) {
  return w == kSecondLineWindow ? images.ProfileImage2Work : images.ProfileImage1Work;
}

void PlotFixedArrayAdaptationItems(TFixedArrayImages& images, bool secondToo, bool intoWork) {
  const auto& items = VelocityFunctions.AdaptationItems;
  // 0 stands for no header loaded yet, so the first item in use loads one. After that only a
  // change of window does: items in windows 1, 1, 2, 1 cause three loads.
  int loaded = 0;
  for (std::size_t k = 0; k < items.size(); ++k) {
    const TAdaptationItemRecord& item = items[k];
    if (!AdaptationItemInUse(item)) continue;
    const int w = LineWindow(item.WindowNumber);
    if (w == kSecondLineWindow && !secondToo) continue;
    // Each line's trace spacing and units shape its curves.
    if (w != loaded) {
      LoadFileHeaderOfSlot(w);
      loaded = w;
    }
    const TAdaptationShape shape = AdaptationItemShape(item);
    // The number is the place in the whole list, unused items included: with the first item
    // unused, the second is still drawn as 2.
    const auto number = static_cast<std::int32_t>(k + 1);
    PlotAdaptationShape(shape, FixedArrayLineImage(images, w), w, number);
    if (intoWork) PlotAdaptationShape(shape, FixedArrayLineWork(images, w), w, number);
  }
  // Code that runs after this relies on the current line's header, so it is put back if the second
  // line came last.
  if (loaded == kSecondLineWindow) LoadFileHeaderOfSlot(kCurrentLineWindow);
}

void PlotFixedArrayAdaptationCurve(TFixedArrayImages& images, int w, float x, float t) {
  LoadFileHeaderOfSlot(w);
  // Number 0 sets the curve being fitted apart from stored items, which count from 1. The work
  // image is left without it.
  PlotAdaptationShape(CurrentAdaptationShape(x, t), FixedArrayLineImage(images, w), w, 0);
  if (w != kCurrentLineWindow) LoadFileHeaderOfSlot(kCurrentLineWindow);
}

// Each text is taken on its own, so a bad one does not hold back the others. Texts 0 and 5 are not
// read here.
void ReadFixedArrayAdaptationTexts() {
  const auto& t = AdaptationMode.EditTexts;
  TAdaptationGlobals& a = Adaptation;
  KeepOnBadText(t[1], Velocity(), false);
  KeepOnBadText(t[2], a.AdaptationWidth, true);
  KeepOnBadText(t[3], a.AdaptationRadius, false);
  KeepOnBadText(t[4], a.AdaptationAngle, false);
  KeepOnBadText(t[6], a.AdaptationChangePercent, false);
  KeepOnBadText(t[7], a.AdaptationValue7, false);
}

void DrawFixedArrayCores(TFixedArrayImages& images, int w, bool timeAxis, std::int32_t topMargin, bool hitTest, int x,
                         int y) {
  TDisplayWindows& d = DisplayWindows;
  // The top margin is shared with the pixel conversions, so it is changed for this drawing only.
  const std::int32_t keptTop = d.AxisMarginTop;
  d.AxisMarginTop = topMargin;
  TAdaptationModeGlobals& m = AdaptationMode;
  // The plot call works on copies, so a plain redraw without a hit test keeps the core and layer
  // picked earlier.
  std::int32_t core = m.HitCoreIndex, layer = m.HitCoreLayer;
  PlotCoresIntoImage(FixedArrayLineImage(images, w), w, x, y, hitTest, core, layer, timeAxis);
  if (hitTest) {
    m.HitCoreIndex = core;
    m.HitCoreLayer = layer;
  }
  d.AxisMarginTop = keptTop;
}

// Both hit numbers count from 1: core 3, layer 2 is CoreTable[2].LayerVelocity[1]. The pointer
// leads into the shared table, so writing through it changes the core itself.
float* FixedArrayHitCoreVelocity() {
  const TAdaptationModeGlobals& m = AdaptationMode;
  if (m.HitCoreIndex < 1 || m.HitCoreIndex > kMaxCores || m.HitCoreLayer < 1 || m.HitCoreLayer > kMaxCoreLayers)
    return nullptr;
  TCoreRecord& core = CoreTables.CoreTable[static_cast<std::size_t>(m.HitCoreIndex - 1)];
  return &core.LayerVelocity[static_cast<std::size_t>(m.HitCoreLayer - 1)];
}

std::string FixedArrayCoreFilesBaseName() {
  std::string name = platform::ExtractFileName(Header.DataFileNames[static_cast<std::size_t>(kCurrentLineWindow)]);
  RemoveFileExtension(name);
  // The cast to unsigned char is needed because toupper is undefined for negative values other
  // than EOF, which letters beyond ASCII can be.
  for (char& c : name) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return name;
}

// The conversion to items happens even when the settings ask for no file. The core file goes under
// its own name and is skipped while that is empty; the other files take the line's name.
void SaveFixedArrayCoreFiles() {
  CoresToAdaptationItems(Adaptation.AdaptationValue7, Adaptation.AdaptationRadius);
  const TGlobalSettingsControls& g = Settings.Dialog;
  if (g.SaveCoreFile && !CoreTables.CoreFileName.empty()) WriteCoreFile(CoreTables.CoreFileName);
  const std::string name = FixedArrayCoreFilesBaseName();
  if (g.SaveVLAFile) WriteCoreVelocityFileVla(name);
  if (g.SaveVel2DMFiles) WriteCoreVelocityModel2D(name);
}
