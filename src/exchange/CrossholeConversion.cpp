/*
 * Prepares and runs the import that joins crosshole instrument files into one profile, then
 * filters that profile on request. SetCrossholeImportFormat puts the chosen format into the import
 * globals, ConvertCrossholeOriginals fills the rest and starts the engine, and
 * FilterCrossholeProfile works on the file the engine named. Settings and results pass through
 * shared globals such as Header, ImportSettings and ProjectTree, so the stages have to run one
 * after another.
 */
#include "exchange/CrossholeConversion.h"

#include "datafile/FileHeader.h"
#include "datafile/FileNameRoutines.h"
#include "datafile/ProfileUtilities.h"
#include "datafile/ProjectTree.h"
#include "exchange/ImportConversion.h"
#include "exchange/ImportOptions.h"
#include "exchange/ImportRun.h"
#include "model/HeaderGlobals.h"
#include "model/PlotSettings.h"
#include "model/Settings.h"
#include "model/StartupGlobals.h"
#include "platform/Paths.h"
#include "platform/SafeRewrite.h"
#include "processing/InnerFlows.h"

#include <array>

namespace {

// The order has to match the entries of kCrossholeOriginalsFilter, because the filter index
// selects the element: index 2 is SEGY with code 20.
constexpr std::array<TCrossholeFormat, 7> kFormats = {
    {{21, "SEG2"}, {20, "SEGY"}, {8, "RAMAC"}, {1, "RADAN"}, {5, "PULSEEKKO"}, {14, "UTSI"}, {19, "IDS"}}};

// The axis titles the user fixed in the plot options stay as typed.
void TakeAxisTitles() {
  // The defaults go in first, so a title stays valid when the hook is unset, the user fixed none
  // or the text is empty.
  SetDefaultXAxisName();
  SetDefaultYAxisName();
  if (!ImportRunHooks.PlotOptionsAxisTexts) return;
  const std::vector<std::string> texts = ImportRunHooks.PlotOptionsAxisTexts();
  if (Header.UserXAxisName && texts.size() > 0 && !texts[0].empty()) Header.XAxisName = texts[0];
  if (Header.UserYAxisName && texts.size() > 1 && !texts[1].empty()) Header.YAxisName = texts[1];
}

void PrepareImport(const TCrossholeConversion& c) {
  ImportSettings.MultiFileList.clear();
  for (const TCrossholeEntry& e : c.Files)
    ImportSettings.MultiFileList.push_back(e.Name);
  ImportSettings.MultiFileCount = static_cast<std::int32_t>(c.Files.size());
  Header.FileNameSpecification = "manual input";
  ProjectNameInputs.OutputNameInput = c.OutputName;
  ProjectTree.RawDataDirectory = c.RawDataFolder;
  Header.SecondParameterFileName = platform::JoinPath(c.RawDataFolder, "dummy1.par");
  StartupState.ConversionSequence = kSequenceCombine;
  StartupState.ImportCaller = 2;
  Header.DistanceDimension = "METER";
  Header.TimeDimension = "ms";
  Header.DataType = 2;
  Header.TraceIncrement = 1;
  Header.InputScaling = 1;
  Header.DataFormatCode = 3;
  // The profile runs from the last file's depth to the first's.
  Header.XStart = c.Files.empty() ? 0 : c.Files.back().Position;
  Header.XEnd = c.Files.empty() ? 0 : c.Files.front().Position;
  Header.YStart = Header.YEnd = Header.ZStart = Header.ZEnd = 0;
  Header.ProfileDirection = "Z";
  Header.ProfileConstantDirection = "X";
  TakeAxisTitles();
}

} // namespace

TCrossholeFormat CrossholeFormatOf(std::int32_t filterIndex) {
  // Indices 0 and 8 both fall back to SEG2. The check also keeps the subtraction below from
  // leaving the array.
  if (filterIndex < 1 || filterIndex > static_cast<std::int32_t>(kFormats.size())) return kFormats[0];
  return kFormats[static_cast<std::size_t>(filterIndex - 1)];
}

void SetCrossholeImportFormat(std::int32_t filterIndex) {
  const TCrossholeFormat f = CrossholeFormatOf(filterIndex);
  MainWindowState.SelectedImportFormatCode = f.Code;
  Settings.ImportFormatName = f.Name;
  auto& d = DataImportControls;
  // Byte swapping is turned off in the check box, the settings and the running conversion alike,
  // so the three agree. Formats without a branch here leave the check boxes as they are.
  if (f.Code == 21) {
    d.SwapBytesBoolean.Checked = false;
    ImportSettings.SwapDataBytes = false;
    ConversionRun.SwapBytesFlag = false;
  } else if (f.Code == 20) {
    d.IEEEBoolean.Checked = true;
  } else if (f.Code == 1) {
    d.ReadMarkerEvent.Checked = true;
  }
}

bool ConvertCrossholeOriginals(const TCrossholeConversion& c) {
  PrepareImport(c);
  CopyImportControlsForEngine();
  // Follows the copy of the dialog controls, so that SEG2 runs without swapping whatever the check
  // box held.
  if (c.FormatCode == 21) ConversionRun.SwapBytesFlag = false;
  // Cleared so that a name left by an earlier import cannot pass for the result of this one.
  // Success needs all three: no failure reported, a name set and the file present.
  ProjectTree.ImportDataFileName.clear();
  bool failed = false;
  ConvertInputFiles(true, kImportMaxTraces, failed, c.FormatCode);
  return !failed && !ProjectTree.ImportDataFileName.empty() &&
         platform::FileExists(ProjectTree.ImportDataFileName);
}

bool FilterCrossholeProfile(const TCrossholeFilters& f, const std::string& combinedProfile) {
  std::vector<TInnerFlowStep> steps;
  // The dewow step is put in before the band-pass, so with both chosen the band-pass gets data
  // whose running mean is already removed.
  if (f.Dewow)
    steps.push_back({.Name = "subtract-mean(dewow)", .DialogCode = 0, .FilterValues = {f.DewowWindow}});
  if (f.Bandpass)
    steps.push_back({.Name = "bandpassfrequency",
                     .DialogCode = 0,
                     .Options = {2, 2},
                     .FilterValues = {0, f.LowerCutoff, f.UpperCutoff}});
  LoadInnerFlow(steps);
  // Set before the early return, so the combined profile becomes the primary data file even when
  // no filter is chosen.
  Header.DataFileNames[1] = combinedProfile;
  if (steps.empty()) return true;
  Header.ParameterFileName = ParameterFileNameOf(combinedProfile);
  Header.FourthParameterFileName = Header.ParameterFileName;
  ReadFileHeaderRecord(1, 0, 3);
  // Unique beside the profile, in the profile's own naming of the pair.
  const std::string resultData = platform::UniqueScratchName(combinedProfile) + ".DAT";
  const std::string resultParameter = ParameterFileNameOf(resultData);
  bool stop = false;
  // A failed or cancelled flow leaves nothing under the result names, and
  // the converted profile is not touched.
  if (!RunInnerFlow(resultData, resultParameter, stop)) return false;
  // Loads the result's header into the globals before the copy, which writes data and header over
  // the combined profile. If this read fails the copy is not tried and the profile stays as it
  // was.
  bool copied = ReadParameterFileOf(resultData);
  if (copied)
    copied = CopyProfileWithHeader(resultData, combinedProfile, ParameterFileNameOf(combinedProfile));
  // The temporary pair is deleted whether or not the copy succeeded.
  platform::DeleteFile(resultData);
  platform::DeleteFile(resultParameter);
  return copied;
}
