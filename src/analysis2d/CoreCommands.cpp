/*
 * Chooses the core file of the current line, draws its cores into the display boxes and finds the
 * core under a click. PlotWindowState.CoreData switches the display, CoreTables.CoreFileName names
 * the file, and AdaptationMode holds the core and layer last hit. Drawing and hit testing read the
 * global Header, so a slot's header is loaded before PlotCoresIntoImage runs. AutoLoadLineCores
 * only picks the file; DrawCoresAfterSlot reads it later.
 */
#include "analysis2d/CoreCommands.h"

#include "analysis2d/AdaptationMode.h"
#include "analysis2d/CoreDrawing.h"
#include "analysis2d/DataAnalysisState.h"
#include "analysis2d/PickCommands.h"
#include "analysis2d/SlotLoading.h"
#include "datafile/FileNameRoutines.h"
#include "datafile/ProjectTree.h"
#include "datafile/SlotHeader.h"
#include "interpretation/CoreFiles.h"
#include "model/DisplayWindows.h"
#include "model/HeaderGlobals.h"
#include "model/PlotWindowState.h"
#include "model/Settings.h"
#include "platform/Paths.h"

#include <algorithm>

namespace {

// Passes on CoreData as it stands, so it has to run after the flag has its final value. Hooks that
// are not set are skipped.
void Sync() {
  if (CoreCommandHooks.EnableCoreAdaptation) CoreCommandHooks.EnableCoreAdaptation(PlotWindowState.CoreData);
  if (CoreCommandHooks.SyncCoreControls) CoreCommandHooks.SyncCoreControls();
}

// Depends on the header loaded last; a unit other than METER or FOOT counts as time.
bool TimeAxis() { return Header.TimeDimension != "METER" && Header.TimeDimension != "FOOT"; }

} // namespace

void DrawCoresIntoBox(int n) {
  if (n < 1 || n > kDataAnalysisBoxCount || Header.DataFileNames[static_cast<std::size_t>(n)].empty()) return;
  LoadFileHeaderOfSlot(n);
  // PlotCoresIntoImage can write to both arguments; local copies keep a drawing pass from changing
  // the stored hit.
  std::int32_t core = AdaptationMode.HitCoreIndex, layer = AdaptationMode.HitCoreLayer;
  PlotCoresIntoImage(*DataAnalysisBox(n).Image, n, 0, 0, false, core, layer, TimeAxis());
  DataAnalysisBox(n).Image->Repaint();
}

void DrawCoresIntoShownBoxes() {
  if (!PlotWindowState.CoreData) return;
  const int last = std::clamp(DisplayWindows.DisplayedLineCount, 1, kDataAnalysisBoxCount);
  for (int n = 1; n <= last; ++n)
    DrawCoresIntoBox(n);
  // The loop leaves Header at the slot drawn last, so slot 1 is made current again.
  LoadFileHeaderOfSlot(1);
}

void AutoLoadLineCores() {
  if (!Settings.Dialog.CoreAutoLoad || Header.DataFileNames[1].empty()) return;
  std::string name = ExtractFileNameUpper(Header.DataFileNames[1]);
  RemoveFileExtension(name);
  name = platform::SafeFileNameComponent(name + PickPanelState.PickAutoLoadPostPosition);
  const std::string file =
      platform::JoinPath(ProjectSubdirectory(Settings.ProjectDirectory, "ASCII"), name + ".COR");
  // Without a matching file the display goes off, while CoreFileName keeps its old value.
  PlotWindowState.CoreData = FileExistsByReset(file);
  if (PlotWindowState.CoreData) {
    CoreTables.CoreFileName = file;
    AdaptationMode.HitCoreIndex = AdaptationMode.HitCoreLayer = 0;
  }
  Sync();
}

void DrawCoresAfterSlot(int n, const std::string& dataFile) {
  if (!PlotWindowState.CoreData || CoreTables.CoreFileName.empty()) return;
  // In the two speed modes the core tables stay as last read.
  if (!PlotWindowState.SpeedVelAdaptation && !PlotWindowState.SpeedLayerShow)
    ReadCoreFile(CoreTables.CoreFileName, dataFile);
  LoadFileHeaderOfSlot(1);
  // Boxes 3 and 4 get their own drawing; n = 2 goes to box 1.
  const int box = n == 3 || n == 4 ? n : 1;
  std::int32_t core = AdaptationMode.HitCoreIndex, layer = AdaptationMode.HitCoreLayer;
  PlotCoresIntoImage(*DataAnalysisBox(box).Image, box, 0, 0, false, core, layer, TimeAxis());
  if (PlotWindowState.SpeedLayerShow)
    PlotCoresIntoImage(*DataAnalysisBox(1).Image, 1, 0, 0, false, core, layer, false);
  DataAnalysisBox(box).Image->Repaint();
}

// Hit testing is the plot routine run with its hit flag on; core and layer stay 0 when there is no
// data file. The caller must pass a valid box number, and Header is left at slot n.
void HitCoreAt(int n, int x, int y, std::int32_t& core, std::int32_t& layer) {
  core = layer = 0;
  if (Header.DataFileNames[static_cast<std::size_t>(n)].empty()) return;
  LoadFileHeaderOfSlot(n);
  PlotCoresIntoImage(*DataAnalysisBox(n).Image, n, x, y, true, core, layer, TimeAxis());
  DataAnalysisBox(n).Image->Repaint();
}

void CoreDataClick(bool on) {
  PlotWindowState.CoreData = on;
  if (!on) {
    Sync();
    return;
  }
  std::vector<std::string> files;
  const std::string ascii = ProjectSubdirectory(Settings.ProjectDirectory, "ASCII") + "/";
  std::string chosen;
  if (RunOpenFileDialog(ascii, "core-files(*.cor)|*.cor", true, files, 1))
    chosen = files.size() == 1 ? files.front() : MergeSelectedCoreFiles(files);
  // A cancelled dialog ends here too, and switches the display off again.
  if (chosen.empty()) {
    PlotWindowState.CoreData = false;
    Sync();
    return;
  }
  CoreTables.CoreFileName = chosen;
  ReadCoreFile(chosen, Header.DataFileNames[1]);
  // The old hit numbers belong to the previous core file, so they are cleared before drawing uses
  // them.
  AdaptationMode.HitCoreIndex = AdaptationMode.HitCoreLayer = 0;
  DrawCoresIntoShownBoxes();
  Sync();
}
