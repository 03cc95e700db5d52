/*
 * Carries an import run from the pressed Start button to the reopened dialog. StartConversionClick
 * takes and checks the dialog values, lets the user choose, stores the names in
 * ImportSettings.MultiFileList and dispatches on the format name to the conversion engine or an
 * importer hook. StartDirectImport presets format and header and then goes through the same click
 * routine, which branches to RunDirectImport before input files are asked for. The steps pass
 * state through ImportRunState, Settings, ImportSettings, Header and
 * StartupState.ConversionSequence, so their order matters: the import directory, for one, must be
 * set before names are made relative to it.
 */
#include "exchange/ImportRun.h"

#include "base/NumberText.h"
#include "base/TextRoutines.h"
#include "base/ValueAndTimeRoutines.h"
#include "datafile/FileHeader.h"
#include "datafile/FileNameRoutines.h"
#include "datafile/FlowList.h"
#include "datafile/ProjectTree.h"
#include "exchange/ImportConversion.h"
#include "exchange/ImportFormatTable.h"
#include "exchange/ImportOptions.h"
#include "graphics/Palettes.h"
#include "model/PlotSettings.h"
#include "model/ProcessingStatus.h"
#include "model/Settings.h"
#include "model/StartupGlobals.h"
#include "platform/Dialogs.h"
#include "platform/Paths.h"
#include "platform/TextFile.h"

#include <algorithm>
#include <cctype>
#include <ctime>

namespace {

// In these two layouts a direct import takes its file from the LoadDialogFiles hook and leaves the
// project directory alone; otherwise the command line names the file and the project follows it.
bool CompactOrCrosshole() { return Settings.CompactLayout || Settings.CrossholeLayout; }
// Reads the sequence anew at each call, so the steps after ChangeEquidistantToMultichannel see the
// changed value.
bool SequenceIs(const char* name) { return StartupState.ConversionSequence == name; }
bool IsShotType(std::int32_t type) { return type == 1 || type == 5 || type == 6; }

std::string AsciiFolder() { return ProjectSubdirectory(Settings.ProjectDirectory, "ASCII"); }

// Both paths derive from Settings.ProjectDirectory and do not follow it by themselves, so call
// this again after the project directory changes, as RunDirectImport does.
void PointToMessRohPar() {
  ProjectTree.RawDataDirectory = ProjectSubdirectory(Settings.ProjectDirectory, "ROHDATA");
  Header.ParameterFileName = platform::JoinPath(ProjectTree.RawDataDirectory, "MESSROH.PAR");
}

void EnableModuleWindows(bool enabled) {
  if (ImportRunHooks.EnableModuleWindows) ImportRunHooks.EnableModuleWindows(enabled);
}

// Runs the open dialog as set up; the chosen files, or none when cancelled.
// A single choice keeps the first of the names the dialog hands back;
// handedBack, when given, takes how many it handed back.
std::vector<std::string> RunOpenDialog(const std::string& initialDir, const std::string& filter,
                                       bool multiple, std::size_t* handedBack = nullptr) {
  auto& dialog = ImportRunState.OpenDialog1;
  dialog.InitialDir = initialDir;
  dialog.Filter = filter;
  dialog.AllowMultiSelect = multiple;
  // The dialog object is global and keeps its last answer. Without the clearing, a handler that
  // fills in nothing would hand back the files of the previous choice.
  dialog.Files.clear();
  // With no hook connected the answer is cancel, so the caller sees an empty list, just as when
  // the user closes the dialog.
  const int result = platform::Dialogs::RunModal("OpenDialog1", [] {
    return ImportRunHooks.ExecuteOpenDialog ? ImportRunHooks.ExecuteOpenDialog() : int(platform::mrCancel);
  });
  if (result != platform::mrOk) return {};
  // Counted before the list is cut to one name, so that ChooseInputFiles can tell the user how
  // many files were chosen.
  if (handedBack) *handedBack = dialog.Files.size();
  if (!multiple && dialog.Files.size() > 1) dialog.Files.resize(1);
  return dialog.Files;
}

// The axis titles the user fixed in the plot options stay as typed.
void TakeUserAxisNames() {
  // The defaults go in first and the user's titles replace them below; a missing hook or an empty
  // title text therefore leaves the default standing.
  SetDefaultXAxisName();
  SetDefaultYAxisName();
  if (!ImportRunHooks.PlotOptionsAxisTexts) return;
  const std::vector<std::string> texts = ImportRunHooks.PlotOptionsAxisTexts();
  const bool user[3] = {Header.UserXAxisName, Header.UserYAxisName, PlotSettings.UserDepthAxisName};
  std::string* names[3] = {&Header.XAxisName, &Header.YAxisName, &Header.DepthAxisName};
  // The hook may return fewer than three texts: with one text, just the x title can be replaced
  // and the other two keep their defaults.
  for (std::size_t i = 0; i < 3 && i < texts.size(); ++i)
    if (user[i] && !texts[i].empty()) *names[i] = texts[i];
}

// The values of the dialog; false (message shown) when a box holds no
// number or a header check fails.
bool TakeAndCheckSettings() {
  // TakeImportSettings throws EConvertError for a box without a number. The header checks are then
  // skipped, since they would work on values taken only in part.
  try {
    TakeImportSettings();
  } catch (const EConvertError& e) {
    platform::ShowErrorOk(e.what());
    return false;
  }
  bool failed = false;
  CheckImportSettings(failed);
  if (failed) ImportRunState.ImportFailed = true;
  return !failed;
}

// The flag full belongs to the caller and lasts over its loop: the first name beyond
// kMaxImportFiles brings the warning and sets it, and the caller stops reading. The names taken so
// far stay in the list, and a list of exactly kMaxImportFiles names gives no warning.
void AppendName(std::vector<std::string>& list, const std::string& name, bool& full) {
  if (static_cast<int>(list.size()) >= kMaxImportFiles) {
    if (!full)
      platform::ShowWarning("max number of " + std::to_string(kMaxImportFiles) + " datasets reached");
    full = true;
    return;
  }
  list.push_back(name);
}

// Expects one file name per line and does not test here whether the files exist. A file of blank
// lines returns true with no names; BuildImportFileList then ends the run because its list is
// empty.
bool ReadListFile(const std::string& file, std::vector<std::string>& names) {
  std::vector<std::string> lines;
  if (!platform::ReadTextLines(file, lines)) {
    platform::ShowError("error during assigning list file " + file);
    return false;
  }
  bool full = false;
  // A copy of each line, because RemoveBlanks changes its argument in place.
  for (std::string line : lines) {
    RemoveBlanks(line);
    if (!line.empty()) AppendName(names, line, full);
    if (full) break;
  }
  return true;
}

// Keeps just the data file name of each line and drops the parsed coordinates;
// ReadImportGeometryFile parses a line again when its file's turn comes. A line that yields no
// name is passed over without a message.
bool ReadGeometryFileList(const std::string& file, std::vector<std::string>& names) {
  std::vector<std::string> lines;
  if (!platform::ReadTextLines(file, lines)) {
    platform::ShowError("error during assigning geometry filelist " + file);
    return false;
  }
  bool full = false;
  for (const std::string& line : lines) {
    if (line.find_first_not_of(" \t") == std::string::npos) continue;
    TGeometryLine entry;
    const std::string name = ParseGeometryListLine(line, entry);
    if (!name.empty()) AppendName(names, name, full);
    if (full) break;
  }
  return true;
}

// An unreadable line ends the reading at once, but a missing data file does not: the loop goes on,
// so the message comes once for each missing file, and the run is refused at the end.
bool ReadMultiComponentFile(const std::string& file, std::vector<std::string>& names) {
  ImportSettings.ImportGeometryFileName = file;
  std::vector<std::string> lines;
  if (!platform::ReadTextLines(file, lines)) {
    platform::ShowError("error during assigning multicomponent file " + file);
    return false;
  }
  bool full = false;
  bool missing = false;
  for (const std::string& line : lines) {
    if (line.empty()) continue;
    TMultiComponentLine entry;
    bool failed = false;
    ParseMultiComponentLine(line, entry, failed);
    if (failed) {
      platform::ShowError("error during reading multicomponent file " + file);
      return false;
    }
    AppendName(names, entry.FileName, full);
    // The names in the file are relative to Settings.ImportDirectory, so TakeChosenFolder must
    // have set that directory to the folder of the chosen file before this check.
    if (!FileExistsByReset(platform::JoinPath(Settings.ImportDirectory, entry.FileName))) {
      platform::ShowError("at least one datafile does not exist - please check");
      missing = true;
    }
    if (full) break;
  }
  if (missing) ImportRunState.ImportFailed = true;
  return !missing;
}

// The casts to unsigned char are needed because std::tolower is undefined for negative values,
// which a plain char can hold for letters beyond ASCII. Names that differ only in case rank equal,
// and the stable sort leaves them in the order they came.
bool CaseBlindLess(const std::string& a, const std::string& b) {
  return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
    return std::tolower(static_cast<unsigned char>(x)) < std::tolower(static_cast<unsigned char>(y));
  });
}

// The chosen files in name order, regrouped by length when the user asks.
std::vector<std::string> SortChosenFiles(std::vector<std::string> files) {
  std::stable_sort(files.begin(), files.end(), CaseBlindLess);
  // Name order puts L10 before L2: L1, L10, L2. Sorting by length afterwards gives L1, L2, L10,
  // because the stable sort keeps the name order among names of equal length. An empty list never
  // reaches files[0], as std::any_of then calls nothing.
  const bool lengthsDiffer = std::any_of(
      files.begin(), files.end(), [&files](const std::string& f) { return f.size() != files[0].size(); });
  if (lengthsDiffer &&
      platform::MessageDlg("filenames have different lengths - sorting may be incorrect - resort based on "
                           "filenamelengths?",
                           platform::TMsgDlgType::Warning, platform::mbYesNo) == platform::mrYes)
    std::stable_sort(files.begin(), files.end(),
                     [](const std::string& a, const std::string& b) { return a.size() < b.size(); });
  return files;
}

std::string RelativeToImportDirectory(const std::string& path) {
  // The closing slash keeps a sibling folder from matching. With the import directory /data/imp,
  // the path /data/imp/sub/a.dat becomes sub/a.dat, while /data/imp2/a.dat does not match and is
  // reduced to a.dat.
  const std::string prefix = Settings.ImportDirectory + "/";
  if (path.compare(0, prefix.size(), prefix) == 0) return path.substr(prefix.size());
  return platform::ExtractFileName(path);
}

// List and count are stored together because other code reads the count by itself, as
// ShowImportProgress does for "file n of m".
void StoreFileList(const std::vector<std::string>& names) {
  ImportSettings.MultiFileList = names;
  ImportSettings.MultiFileCount = static_cast<std::int32_t>(names.size());
}

// The special importers, or the not-implemented warning when absent.
void RunRadar3DImport() {
  // For this format the swap-bytes box selects the importer: checked takes the HDF5 one, unchecked
  // the one for scan files. The chosen importer reports failure through the run's flag.
  auto& importer = DataImportControls.SwapBytesBoolean.Checked ? ImportRunHooks.Import3DRadarHdf5
                                                               : ImportRunHooks.Import3DRadarScanFiles;
  if (importer) {
    importer(ImportRunState.ImportFailed);
    return;
  }
  platform::ShowWarning(NotImplementedFormatMessage(Settings.ImportFormatName));
  ImportRunState.ImportFailed = true;
}

void DispatchByFormatName() {
  const std::string& name = Settings.ImportFormatName;
  const TImportFormatChoice choice = ImportFormatChoiceOf(name, ChosenFreeBitItem());
  // Whatever the dialog values taken before said, JSF goes into the copy step below with byte
  // swapping off.
  if (name == "JSF") ImportSettings.SwapDataBytes = false;
  CopyImportControlsForEngine();
  switch (choice.Dispatch) {
  case TImportDispatch::Convert:
    // The engine finds its input names in ImportSettings.MultiFileList, so BuildImportFileList
    // must have run. The code comes from the format table here, whereas RunDirectImport passes the
    // direct-import code.
    ConvertInputFiles(true, kImportMaxTraces, ImportRunState.ImportFailed, choice.Code);
    break;
  case TImportDispatch::Radar3D:
    RunRadar3DImport();
    break;
  default:
    // Nothing was converted: the run must not count as a success.
    platform::ShowWarning(NotImplementedFormatMessage(name));
    ImportRunState.ImportFailed = true;
    break;
  }
}

// Steps 17 and 18: the defaults of the next import, the trace-header table
// after shot data, the dialog and the module windows again.
void FinishRun() {
  // In the parallel sequence ReadImportGeometryFile shifts the constant coordinates from file to
  // file, so the header no longer holds what the user typed. The dialog values are taken again
  // before the write so that MESSROH.PAR presets the next import with them.
  if (SequenceIs(kSequenceParallel)) {
    try {
      TakeImportSettings();
    } catch (const EConvertError&) {
      // The values were taken once already at the start of the run.
    }
    PointToMessRohPar();
    Header.SecondParameterFileName = Header.ParameterFileName;
    WriteFileHeaderRecord(true);
  }
  ProcessingStatus.Close();
  // The table is modal, so the status window is closed before it opens. The sequence "several"
  // also knows shot types but gets no table here.
  if (!ImportRunState.ImportFailed && (SequenceIs(kSequenceNo) || SequenceIs(kSequenceCombine)) &&
      IsShotType(Header.DataType) && ImportRunHooks.ShowTraceHeaderTable)
    ImportRunHooks.ShowTraceHeaderTable();
}

// The shared way out once input files have been asked for. It also serves exits taken before the
// module windows were disabled, where enabling them again changes nothing for the run.
void EndRun() {
  ShowImportSettings();
  EnableModuleWindows(true);
}

// An empty result means that no file was named. StartConversionClick calls this at every start but
// uses the answer only when a direct-import code is set.
std::string DirectImportFile() {
  if (CompactOrCrosshole()) {
    const auto files = ImportRunHooks.LoadDialogFiles ? ImportRunHooks.LoadDialogFiles()
                                                      : std::vector<std::string>{};
    return files.empty() ? "" : files.front();
  }
  return StartupState.CommandLineArguments.empty() ? "" : StartupState.CommandLineArguments.front();
}

void RunDirectImport(const std::string& file) {
  // Without a file there is nothing to convert, and no folder may become
  // the project.
  if (file.empty()) {
    ImportRunState.ImportFailed = true;
    return EndRun();
  }
  std::string base, folder;
  SplitParentDirectory(file, base, folder);
  // A file inside a folder named exactly ASCII belongs to the project above it:
  // /p/survey/ASCII/a.dat makes /p/survey the project and /p/survey/ASCII the import directory.
  // For /p/new/a.dat both are /p/new.
  if (folder == "ASCII") {
    Settings.ImportDirectory = platform::JoinPath(base, "ASCII");
    if (!CompactOrCrosshole()) Settings.ProjectDirectory = base;
  } else {
    Settings.ImportDirectory = platform::ExtractFileDir(file);
    if (!CompactOrCrosshole()) Settings.ProjectDirectory = Settings.ImportDirectory;
  }
  CreateProjectSubdirectories(Settings.ProjectDirectory);
  PointToMessRohPar();
  // This path returns to StartConversionClick before its length check of the chosen names, so the
  // stored name is cut to the limit here.
  StoreFileList({UpperCaseAnsi(platform::ExtractFileName(file)).substr(0, kMaxImportFileNameLength)});
  ImportRunState.ImportFailed = false;
  ProcessingStatus.Show();
  CopyImportControlsForEngine();
  ConvertInputFiles(true, kImportMaxTraces, ImportRunState.ImportFailed,
                    ImportSettings.DirectImportFormatCode);
  ProcessingStatus.Close();
  // RefuseOverwrite empties this name, so after a declined overwrite the window slot keeps the
  // file it had.
  if (!ProjectTree.ImportDataFileName.empty()) {
    // Any slot value other than 2 counts as slot 1, so the index stays valid for DataFileNames.
    const std::int32_t slot = ImportSettings.ImportedFileSlot == 2 ? 2 : 1;
    Header.DataFileNames[static_cast<std::size_t>(slot)] = ProjectTree.ImportDataFileName;
    if (slot == 2) PlotSettings.ShowSecondLine = true;
  }
  EndRun();
}

// Steps 6 to 9: the geometry file, the filter and the kind of choice.
bool ChooseGeometryFile() {
  if (!SequenceIs(kSequenceGeometryFile)) return true;
  const auto files = RunOpenDialog(AsciiFolder() + "/", "geometry files|geometry.*", false);
  if (files.empty()) return false;
  ImportSettings.ImportGeometryFileName = files.front();
  return true;
}

// Writes the sequence into StartupState itself, so it must run before ChooseInputFiles and
// BuildImportFileList, which decide by it. Nothing here sets it back: the change outlasts the run.
void ChangeEquidistantToMultichannel() {
  const std::string& f = Settings.ImportFormatName;
  if (SequenceIs(kSequence3DEquidistant) &&
      (f == "IDS" || f == "MALA RD3" || f == "UTSI" || f == "IMPULSERADAR")) {
    platform::ShowInformation(
        "conversion sequence has been automatically changed from 3D-file equidistant to multichannel");
    StartupState.ConversionSequence = kSequenceMultichannel;
  }
}

// For the two geometry sequences the answer is the geometry file, not a data file;
// BuildImportFileList reads the data file names out of it.
std::vector<std::string> ChooseInputFiles(const std::string& filter) {
  if (SequenceIs(kSequenceMultiComponents))
    return RunOpenDialog(Settings.ImportDirectory, "multi components geometry files|multicomponents.*",
                         false);
  if (SequenceIs(kSequenceGeometryFileList))
    return RunOpenDialog(AsciiFolder() + "/", "geometry files|geometry.*", false);
  if (SequenceIs(kSequenceNo) || Settings.ImportFormatName == "3D-Radar") {
    // One file is converted here; a dialog that hands back several must
    // not leave the user thinking they all were.
    std::size_t handedBack = 0;
    std::vector<std::string> files = RunOpenDialog(Settings.ImportDirectory, filter, false, &handedBack);
    if (handedBack > 1 && !files.empty())
      platform::ShowWarning(std::string(Settings.ImportFormatName == "3D-Radar" && !SequenceIs(kSequenceNo)
                                            ? "the format \"3D-Radar\" allows one file only"
                                            : "sequence \"no\" allows one file only") +
                            " - of the " + std::to_string(handedBack) + " files chosen only " +
                            platform::ExtractFileName(files.front()) + " is converted");
    return files;
  }
  // The list-file filter is added only where several files are allowed; BuildImportFileList
  // recognises such a choice by its extension LST.
  return RunOpenDialog(Settings.ImportDirectory, filter + "|file list|*.lst", true);
}

// Needs at least one file, since it reads front(). It must run before BuildImportFileList, whose
// relative names and existence checks depend on the import directory set here. For a geometry file
// list that is the project's ASCII folder, wherever the list itself was picked.
void TakeChosenFolder(const std::vector<std::string>& files) {
  if (SequenceIs(kSequenceGeometryFileList)) {
    ImportSettings.ImportGeometryFileName = files.front();
    Settings.ImportDirectory = AsciiFolder();
  } else {
    Settings.ImportDirectory = platform::ExtractFileDir(files.front());
  }
  PointToMessRohPar();
  const int palette = Palettes.ColorPaletteIndex;
  // Palette slots count from 1; an index outside 1 to PaletteCount leaves the active colour tables
  // as they are.
  if (palette >= 1 && palette <= Palettes.PaletteCount) SetActiveColorTablesFromSlot(palette);
}

} // namespace

bool BuildImportFileList(const std::vector<std::string>& chosenFiles) {
  if (chosenFiles.empty()) return false;
  std::vector<std::string> names;
  const std::string& first = chosenFiles.front();
  bool ok = true;
  // Tested before the sequences, so a list file works with each of them except "no", where an LST
  // file is treated like any other data file.
  if (ExtractUpperExtension(platform::ExtractFileName(first)) == "LST" && !SequenceIs(kSequenceNo)) {
    ok = ReadListFile(first, names);
  } else if (SequenceIs(kSequenceGeometryFileList)) {
    ok = ReadGeometryFileList(first, names);
  } else if (SequenceIs(kSequenceMultiComponents)) {
    ok = ReadMultiComponentFile(first, names);
  } else {
    ClearProcessingFlow(Header.ProcessingFlow);
    for (const std::string& file : SortChosenFiles(chosenFiles))
      names.push_back(RelativeToImportDirectory(file));
  }
  // The names were gathered in a local list, so after a failed read ImportSettings still holds the
  // previous list and count.
  if (!ok) return false;
  StoreFileList(names);
  return !names.empty();
}

// Counts the last part of the path only: sub/a.dat has 5 characters. A name of exactly
// kMaxImportFileNameLength characters still passes.
bool ImportFileNamesTooLong() {
  const auto& list = ImportSettings.MultiFileList;
  return std::any_of(list.begin(), list.end(), [](const std::string& name) {
    return static_cast<int>(platform::ExtractFileName(name).size()) > kMaxImportFileNameLength;
  });
}

// The returns before the file choice leave without EndRun, as no window has been disabled yet;
// from the file choice on, and in the direct import, each way out goes through EndRun.
void StartConversionClick() {
  auto& run = ImportRunState;
  run.StartConversionDown = true;
  const std::string directFile = DirectImportFile();
  if (Settings.ImportFormatName.empty()) {
    platform::ShowErrorOk("no input format specified - please enter wanted input format");
    run.StartConversionDown = false;
    return;
  }
  if (Settings.ImportFormatName == "RADAN_TAPE") {
    TakeAndCheckSettings();
    // The window runs itself through the dialog facade.
    if (ImportRunHooks.ShowScsiTapeInput)
      ImportRunHooks.ShowScsiTapeInput();
    else
      platform::ShowWarning(NotImplementedFormatMessage(Settings.ImportFormatName));
    run.StartConversionDown = false;
    return;
  }
  run.StartConversionDown = false;
  TakeUserAxisNames();
  if (!TakeAndCheckSettings()) return;
  if (!ChooseGeometryFile()) return;
  const std::string filter =
      GetImportFileFilter(Settings.ImportFormatName, DataImportControls.SwapBytesBoolean.Checked);
  ChangeEquidistantToMultichannel();
  if (IsDirectImportFormatCode(ImportSettings.DirectImportFormatCode)) {
    RunDirectImport(directFile);
    return;
  }
  const std::vector<std::string> chosen = ChooseInputFiles(filter);
  if (chosen.empty()) return EndRun();
  TakeChosenFolder(chosen);
  if (!BuildImportFileList(chosen)) return EndRun();
  if (ImportFileNamesTooLong()) {
    platform::ShowErrorOk("length of original filename (without path) must not exceed " +
                          std::to_string(kMaxImportFileNameLength) + " characters - please check");
    return EndRun();
  }
  // Clears what an earlier run may have left. It has to stand before the geometry check and the
  // conversion, which both report failure through this flag.
  run.ImportFailed = false;
  if (SequenceIs(kSequenceGeometryFile))
    CheckGeometryFile(run.ImportFailed, ImportSettings.ImportGeometryFileName);
  EnableModuleWindows(false);
  // A run that completes no profile leaves the header as the dialog showed
  // it, not as a file it could not convert left it.
  const THeaderGlobals shown = Header;
  // After a failed geometry check nothing is converted, but FinishRun and EndRun still follow, so
  // the disabled windows come back.
  if (!run.ImportFailed) {
    ProcessingStatus.Show();
    DispatchByFormatName();
  }
  // Both conditions count: when a failed run leaves a profile name in the project tree, the header
  // stays as the conversion left it. This comes before FinishRun, which reads and may write the
  // header.
  if (run.ImportFailed && ProjectTree.ImportDataFileName.empty()) Header = shown;
  FinishRun();
  EndRun();
}

void StartDirectImport() {
  const std::string file = DirectImportFile();
  if (!StartupState.CommandLineArguments.empty())
    ProjectNameInputs.ActualLineName = StartupState.CommandLineArguments.front();
  // Set before the defaults below are chosen and before the click routine, which refuses to start
  // without a format name.
  Settings.ImportFormatName = DirectImportFormatName(ImportSettings.DirectImportFormatCode, file);
  auto& h = Header;
  if (CompactOrCrosshole()) {
    h.DataFormatCode = 3;
    h.FileNameSpecification = "manual input";
    h.DistanceDimension = "METER";
    h.YStart = h.YEnd = 0;
    h.ProfileDirection = "X";
    h.ProfileConstantDirection = "Y";
    h.NominalFrequency = 0;
    FileNameEditChange(StartupState.ApplicationTitle);
  } else {
    h.FileNameSpecification = "original name";
  }
  SetDefaultPlotScaleForImportFormat();
  SetImportFormatDefaults();
  // The presets must be shown before the click: StartConversionClick reads the values back from
  // the dialog through TakeImportSettings, and boxes still holding older entries would overwrite
  // them.
  ShowImportSettings();
  StartConversionClick();
}

void SaveImportReportAs() {
  if (CompactOrCrosshole()) return;
  std::vector<std::string> lines;
  if (!platform::ReadTextLines(platform::JoinPath(Settings.ProjectDirectory, "IMPORT.REP"), lines)) return;
  auto& dialog = ImportRunState.SaveDialog1;
  dialog.InitialDir = AsciiFolder() + "/";
  dialog.Filter = "text file(*.txt)|*.txt";
  dialog.AllowMultiSelect = false;
  dialog.Files.clear();
  const int result = platform::Dialogs::RunModal("SaveDialog1", [] {
    return ImportRunHooks.ExecuteSaveDialog ? ImportRunHooks.ExecuteSaveDialog() : int(platform::mrCancel);
  });
  if (result != platform::mrOk || dialog.Files.empty()) return;
  // Taken after the dialog has closed, so the line names the moment of the copy and not that of
  // the opening.
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  // The struct counts years from 1900 and months from 0, so tm_year 124 with tm_mon 0 is written
  // as 2024 and 1.
  std::string first = "Report for digital converion from " +
                      FormatDateText(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday) + " " +
                      FormatTimeOfDay(local.tm_hour, local.tm_min, local.tm_sec);
  // Pads to the report's line length but never cuts, since the larger of the two sizes is used.
  // Only the copy gets the new first line; IMPORT.REP is not written here.
  first.resize(std::max<std::size_t>(first.size(), kImportReportLineLength), ' ');
  if (lines.empty())
    lines.push_back(first);
  else
    lines[0] = first;
  if (!platform::WriteTextLines(dialog.Files.front(), lines))
    platform::ShowError("error during writing file " + dialog.Files.front());
}
