/*
 * Turns the state of the pick-save dialog into files. PickSaveRun rereads the profile header,
 * completes the header of the actual picks from the edits, and hands over to the routine for the
 * chosen format or to the crosshole branch. The save routines parse their own edits, work on
 * copies of the dialog's options and return a bool that helps decide whether the dialog closes.
 * The target name, the label and the automatic name come from the same controls. Everything runs
 * on the shared PickSaveControls, PickSets and Header, so the order of the steps matters.
 */
#include "interpretation/PickSaveDialog.h"

#include "base/NumberText.h"
#include "base/ShortString.h"
#include "datafile/FileHeader.h"
#include "datafile/FileNameRoutines.h"
#include "datafile/ProjectTree.h"
#include "datafile/TraceHeaderArrays.h"
#include "datafile/UnitFactors.h"
#include "interpretation/PickFiles.h"
#include "interpretation/PickSaveMigration.h"
#include "model/HeaderGlobals.h"
#include "model/PickSets.h"
#include "model/PlotSettings.h"
#include "model/PlotWindowState.h"
#include "interpretation/PickFreeFormat.h"
#include "model/Settings.h"
#include "platform/Dialogs.h"
#include "platform/FloatText.h"
#include "platform/Paths.h"
#include "platform/Rounding.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <vector>

namespace {

// Mode 10 works on the data file in slot 10, the other modes on the primary one in slot 1.
// PickSaveRun picks the slot whose header it rereads by the same test.
std::string SourceDataFile() {
  return PickSaveControls.PickSaveMode == 10 ? Header.DataFileNames[10] : Header.DataFileNames[1];
}

// A typed name is a single name inside its folder, without extension.
std::string TypedName() {
  std::string name = platform::SafeFileNameComponent(PickSaveLink.FileName);
  RemoveFileExtension(name);
  return name;
}

// Keeps three outcomes apart: a number, an empty edit (valid but not given, so the caller uses its
// default) and bad text (not valid, so the caller gives up).
struct TEditValue {
  bool Given = false;
  bool Valid = true;
  long double Value = 0;
};

// An edit's number: "" and "-" give nothing; any other text that is no
// number is the standard conversion error.
TEditValue EditNumber(const std::string& text) {
  if (IsNoNumberText(text)) return {};
  try {
    return {true, true, TextToExtended(text)};
  } catch (const EConvertError&) {
    // The message is shown here, so callers just return when Valid is false and need not report
    // again.
    platform::ShowError("'" + text + "' is not a valid floating point value");
    return {false, false, 0};
  }
}

// Step 2 of the save: the header from the edits and the profile; false on
// an edit that is no number (the fields set so far stay).
bool CompleteHeader() {
  LineGraphHeaderRecord& h = PickSets.ActualPicks.LineGraphHeader;
  const TEditValue layer = EditNumber(PickSaveControls.LayerNumberEdit);
  if (!layer.Valid) return false;
  // An empty edit leaves the layer number already in the header; the velocity below is treated the
  // same way.
  if (layer.Given) h.LayerNumber = platform::Round32(layer.Value);
  const TEditValue velocity = EditNumber(PickSaveControls.MeanVelocityEdit);
  if (!velocity.Valid) return false;
  if (velocity.Given) h.LayerVelocity = static_cast<float>(velocity.Value);
  h.SRDistance = Header.SRDistance;
  // Code1 holds 40 characters and the dimension and file-name fields 20, hence the cuts to the
  // field's size. substr(0, n) is fine on shorter or empty text.
  StoreShortString(h.Code1, 40, PickSaveControls.GlobalCodeEdit.substr(0, 40));
  StoreShortString(h.DistanceDimension, 20, Header.DistanceDimension);
  StoreShortString(h.TimeDimension, 20, Header.TimeDimension);
  StoreShortString(h.CorrDataFileName, 20, ExtractFileNameUpper(SourceDataFile()).substr(0, 20));
  h.NoOfPoints = PickSets.ActualPickCount;
  h.LineGraphCode = 0;
  return true;
}

bool ShotDataType() {
  const std::int32_t t = Header.DataType;
  return t == 1 || t == 2 || t == 3 || t == 5 || t == 6;
}

// Format 0: the binary pick file (and its backup twin). The crosshole
// "Korvex Win" refreshes the positions from the primary line whenever asked
// and writes the short form while the format list holds another format.
bool SaveBinary(bool crosshole = false) {
  const LineGraphHeaderRecord& h = PickSets.ActualPicks.LineGraphHeader;
  if (!ShotDataType() && (h.LayerVelocity <= 0 || h.LayerNumber < 1))
    platform::ShowWarning("no layer velocity or layer number entered - saving will be done nevertheless");
  // Refreshing writes into the actual picks themselves, so the new positions stay in the set after
  // the save. The result is not tested: if the trace headers can't be read, the picks are saved
  // with the positions they have.
  if (crosshole && PickSaveControls.CheckForShotReceiversPositions)
    RefreshPickPositions(PickSets.ActualPickCount, PickSets.ActualPicks, Header.DataFileNames[1]);
  else if (!crosshole && PickSaveControls.CheckForShotReceiversPositions &&
           !PickSaveControls.PickUse3DPicks && PickSaveControls.PickSaveMode != 1)
    RefreshPickPositions(PickSets.ActualPickCount, PickSets.ActualPicks, SourceDataFile());
  TotalLineGraphRecord codeOnly;
  std::int32_t codeCount = 0;
  TotalLineGraphRecord* set = &PickSets.ActualPicks;
  std::int32_t* count = &PickSets.ActualPickCount;
  // The filter builds a second set with the same header, so the picks left out of the file remain
  // in the actual set.
  if (PickSaveControls.SaveOnlyPicksWithActualCode) {
    codeOnly.LineGraphHeader = h;
    const std::int32_t n = UsablePickCount(PickSets.ActualPicks, PickSets.ActualPickCount);
    for (std::int32_t i = 1; i <= n; ++i)
      if (PickAt(PickSets.ActualPicks, i).Code == PickSets.PickCode)
        AppendPick(codeOnly, codeCount, PickAt(PickSets.ActualPicks, i));
    set = &codeOnly;
    count = &codeCount;
  }
  bool error = false;
  const std::string name = TypedName();
  const auto write = crosshole && PickSaveControls.FormatIndex != 0 ? WritePickFileShort : WritePickFile;
  write(*count, *set, error, name);
  // The backup is written only after the main file succeeded, from the same set and in the same
  // form; for a name "LINE1" it is "LINE1_backup".
  if (!error && PickSaveControls.BackupFile) write(*count, *set, error, name + "_backup");
  return !error;
}

// The crosshole "ASCII-3D tomography": positions from the line's trace
// headers, every pick, then the velocity-depth view when asked.
bool SaveCrossholeTomography() {
  RefreshPickPositions(PickSets.ActualPickCount, PickSets.ActualPicks, SourceDataFile());
  // The options are copied, so forcing velocity 0, no thinning and a single file leaves the
  // dialog's own settings as they were.
  TAsciiColumnOptions options = PickSaveControls.Columns;
  options.Velocity = 0;
  options.EveryNth = 0;
  options.SeveralFiles = false;
  bool error = false;
  ExportPicksAscii(PickSets.ActualPickCount, PickSets.ActualPicks, error, TypedName(), SourceDataFile(),
                   options, kTomography3DFormat);
  if (PickSaveControls.ViewGraph && PickSaveHooks.ShowVelocityDepth) {
    const TVelocityDepthCurve curve = CrossholeVelocityDepth(PickSets.ActualPickCount, PickSets.ActualPicks);
    PickSaveHooks.ShowVelocityDepth(curve.Velocities, curve.Depths);
  }
  return !error;
}

// The save in the crosshole layout; true when the dialog closes after it.
bool SaveCrosshole() {
  // The tomography export keeps the dialog open whatever its result; only the binary save can
  // close it.
  if (PickSaveControls.CrossholeFormatIndex != 1) {
    SaveCrossholeTomography();
    return false;
  }
  return SaveBinary(true) && PickSaveControls.CloseAfterSaving;
}

// Formats 1 and 3 to 7: the ASCII exports.
bool SaveAscii() {
  const std::int32_t format = PickSaveControls.FormatIndex;
  if ((format == kTomography2DFormat || format == kTomography3DFormat) &&
      Header.DistanceDimension != "METER" && Header.DistanceDimension != "FOOT")
    platform::ShowWarning("distance dimension must be METER OR FOOT for a subsequent tomography");
  const bool several = PickSaveExportsSeveralFiles();
  // The column is switched off in the shared layout, so the change outlasts this export. When the
  // user answers no, the export goes on with the column still checked.
  if (several && format == kFreeAsciiFormatExport && FreeAsciiFormat.Checked[kFreeProfileConstant] &&
      platform::AskYesNo("ProfileConstant is not supported for exporting several pickfiles (use shot/rec xy "
                         "coord.instead) - do you want to deactivate the output parameter?"))
    FreeAsciiColumnClick(FreeAsciiFormat, kFreeProfileConstant, false);
  std::vector<std::string> files;
  if (several) {
    files = ChooseSeveralPickFiles("open several pick files for export to ASCII");
    // An empty list means the choice was cancelled or gave no file; nothing is written then.
    if (files.empty()) return false;
  }
  const TEditValue velocity = EditNumber(PickSaveControls.VelocityEdit);
  if (!velocity.Valid) return false;
  TAsciiColumnOptions options = PickSaveControls.Columns;
  // An empty velocity edit is passed on as 0. The value goes into the copy, not into the dialog's
  // column options.
  options.Velocity = velocity.Given ? static_cast<float>(velocity.Value) : 0.0f;
  // The angles count only where the dialog offers them.
  options.CheckAngles = options.CheckAngles && PickSaveAnglesEnabled();
  bool error = false;
  if (several)
    ExportSeveralPickFilesAscii(files, error, TypedName(), options, format);
  else
    ExportPicksAscii(PickSets.ActualPickCount, PickSets.ActualPicks, error, TypedName(), SourceDataFile(),
                     options, format);
  return !error;
}

// Format 2: the KML file (a UTM conversion needs a zone).
bool SaveKml() {
  TKmlOptions options = PickSaveControls.Kml;
  // All edits are converted before any result is tested, so the user sees a message for each wrong
  // one in a single attempt.
  const TEditValue nth = EditNumber(PickSaveControls.KMLNthPick);
  const TEditValue velocity = EditNumber(PickSaveControls.KMLVelocity);
  const TEditValue level = EditNumber(PickSaveControls.KMLElevationReferenceEdit);
  if (!nth.Valid || !velocity.Valid || !level.Valid) return false;
  if (options.UtmToDegree && (options.Zone.empty() || options.Zone == "zone")) {
    platform::ShowError("no valid UTM-zone chosen");
    return true;
  }
  options.Velocity = velocity.Given ? static_cast<float>(velocity.Value) : 0.0f;
  options.ElevationReference = level.Given ? static_cast<double>(level.Value) : 0.0;
  bool error = false;
  ExportPicksKml(PickSets.ActualPickCount, PickSets.ActualPicks, error, TypedName(),
                 nth.Given ? platform::Round32(nth.Value) : 0, options);
  return !error;
}

// Format 8: the DXF file; the zone check is the KML group's.
bool SaveDxf() {
  std::vector<std::string> files;
  if (PickSaveControls.DXFSeveralPickFiles) {
    files = ChooseSeveralPickFiles("open several pick files for export to DXF");
    if (files.empty()) return false;
  }
  TDxfOptions options = PickSaveControls.Dxf;
  const TEditValue nth = EditNumber(PickSaveControls.DXFNthPick);
  const TEditValue radius = EditNumber(PickSaveControls.DXFRadius);
  // Velocity and reference level have no edits of their own here: they come from the KML group, as
  // do the options copied into Values below.
  const TEditValue velocity = EditNumber(PickSaveControls.KMLVelocity);
  const TEditValue level = EditNumber(PickSaveControls.KMLElevationReferenceEdit);
  if (!nth.Valid || !radius.Valid || !velocity.Valid || !level.Valid) return false;
  const TKmlOptions& kml = PickSaveControls.Kml;
  if (kml.UtmToDegree && (kml.Zone.empty() || kml.Zone == "zone")) {
    platform::ShowError("no valid UTM-zone chosen");
    return true;
  }
  options.Values = kml;
  options.Values.Velocity = velocity.Given ? static_cast<float>(velocity.Value) : 0.0f;
  options.Values.ElevationReference = level.Given ? static_cast<double>(level.Value) : 0.0;
  options.Radius = radius.Given ? static_cast<double>(radius.Value) : 0.0;
  bool error = false;
  const std::int32_t every = nth.Given ? platform::Round32(nth.Value) : 0;
  // In the several-files mode an empty list has already returned above, so empty here means the
  // actual picks are to be exported.
  if (files.empty())
    ExportPicksDxf(PickSets.ActualPickCount, PickSets.ActualPicks, error, TypedName(), every, options);
  else
    ExportSeveralPickFilesDxf(files, error, TypedName(), every, options);
  return !error;
}

// Format 9: the Velmor file of a borehole profile.
bool SaveVelmor() {
  const TEditValue velocity = EditNumber(PickSaveControls.VM1VelocityEdit);
  const TEditValue classes = EditNumber(PickSaveControls.AmplitudeClassEdit);
  const TEditValue reference = EditNumber(PickSaveControls.ReferenceAmpEdit);
  if (!velocity.Valid || !classes.Valid || !reference.Valid) return false;
  TVelmorOptions options;
  options.ObjectNumber = PickSaveControls.VM1ONREdit;
  options.DirectionPosition = PickSaveControls.VM1RichtungEdit;
  // An empty edit gives 9 classes, and a typed number is raised to at least 1: "0" becomes 1 and
  // "12" stays 12.
  options.AmplitudeClassCount = classes.Given ? std::max(platform::Round32(classes.Value), 1) : 9;
  options.ReferenceAmplitude = reference.Given ? static_cast<float>(reference.Value) : 0.0f;
  options.AirTrigger = PickSaveControls.LuftTriggerung;
  options.UseTraceHeaderDistances = PlotSettings.UseTraceHeaderDistances;
  float v = velocity.Given ? static_cast<float>(velocity.Value) : 0.0f;
  bool error = false;
  ExportPicksVmp(PickSets.ActualPickCount, PickSets.ActualPicks, TypedName(), SourceDataFile(), error, v,
                 options);
  return !error;
}

} // namespace

// Two different check boxes stand behind this: one for formats 1 and 3, another for 4 to 6. The
// remaining formats return false; DXF has its own switch, which SaveDxf reads directly.
bool PickSaveExportsSeveralFiles() {
  switch (PickSaveControls.FormatIndex) {
  case 1:
  case 3:
    return PickSaveControls.ExportSeveralPickFiles;
  case 4:
  case 5:
  case 6:
    return PickSaveControls.ExportSeveralPickFiles1;
  default:
    return false;
  }
}

// SaveAscii uses this again at save time, so an angle option left checked from an earlier state of
// the dialog has no effect.
bool PickSaveAnglesEnabled() {
  return PickSaveControls.FormatIndex == 3 && PlotWindowState.ThreeComponentMode &&
         !PickSaveControls.ExportSeveralPickFiles;
}

std::vector<std::string> ChooseSeveralPickFiles(const std::string& title) {
  // The hook leaves its choice in ChosenPickFiles. Clearing it first keeps the files of an earlier
  // call out of this one.
  PickSaveControls.ChosenPickFiles.clear();
  const std::string folder = platform::JoinPath(Settings.ProjectDirectory, "LINEDATA") + "/";
  if (!PickSaveHooks.ChoosePickFiles || !PickSaveHooks.ChoosePickFiles(title, folder)) return {};
  std::vector<std::string> names;
  for (const std::string& path : PickSaveControls.ChosenPickFiles)
    names.push_back(ExtractFileNameUpper(path).substr(0, 80));
  if (names.size() > kMaxMergedPickFiles) {
    platform::ShowError("max.number of datafiles of " + std::to_string(kMaxMergedPickFiles) + " reached");
    // The surplus is cut before sorting, so the files kept are the first ones in the order the
    // dialog returned them, not the first by name.
    names.resize(kMaxMergedPickFiles);
  }
  std::sort(names.begin(), names.end());
  return names;
}

bool PickSaveFormatAvailable(int format) { return format >= 0 && format <= 10; }

std::string PickSaveAutomaticName() {
  // The compact layout names the file after the project's actual line, the other layouts after the
  // data file the picks belong to.
  const std::string source = Settings.CompactLayout ? ProjectNameInputs.ActualLineName : SourceDataFile();
  std::string name = ExtractFileNameUpper(source);
  RemoveFileExtension(name);
  return name;
}

// Gives the path used for the label's existence test. Binary picks go to LINEDATA, most exports to
// ASCII with an extension by format; an empty name gives an empty path, also for format 10, which
// has a file name of its own.
std::string PickSaveTargetFile() {
  const std::string name = TypedName();
  if (name.empty()) return "";
  const std::string ascii = platform::JoinPath(Settings.ProjectDirectory, "ASCII");
  switch (PickSaveControls.FormatIndex) {
  case 0:
    return platform::JoinPath(platform::JoinPath(Settings.ProjectDirectory, "LINEDATA"), name + ".PCK");
  case 1:
  case 3:
    return platform::JoinPath(ascii, name + ".PCK");
  case 2:
    return platform::JoinPath(ascii, name + ".KML");
  case 4:
  case 5:
    return platform::JoinPath(ascii, name + ".TOM");
  case 6:
    return platform::JoinPath(ascii, name + ".3DD");
  case 7:
    return platform::JoinPath(
        PickSaveControls.Columns.OutputPath.empty() ? ascii : PickSaveControls.Columns.OutputPath,
        name + ".PCK");
  case 8:
    return platform::JoinPath(ascii, name + ".DXF");
  case 9:
    return platform::JoinPath(ascii, name + ".VMP");
  case 10:
    return MigrationOutputFile();
  default:
    return "";
  }
}

void UpdatePickSaveFileLabel() {
  const std::string target = PickSaveTargetFile();
  // The && binds before the conditional, so an empty target skips the file test and gets the plain
  // label.
  PickSaveControls.FileNameLabel =
      !target.empty() && FileExistsByReset(target) ? "filename: - file already exists" : "filename:";
}

void FillPickSaveEditsFromPicks() {
  const LineGraphHeaderRecord& h = PickSets.ActualPicks.LineGraphHeader;
  PickSaveControls.LayerNumberEdit = platform::FormatGeneral(h.LayerNumber, 7);
  PickSaveControls.MeanVelocityEdit = platform::FormatGeneral(h.LayerVelocity, 7);
  PickSaveControls.GlobalCodeEdit = LoadShortString(h.Code1, 40);
  // Layer, mean velocity and code follow the loaded picks on every call, but the two export
  // velocities are filled only while empty, so a value typed by the user survives.
  if (PickSaveControls.KMLVelocity.empty())
    PickSaveControls.KMLVelocity = platform::FormatGeneral(Settings.PlotVelocity, 7);
  if (PickSaveControls.VelocityEdit.empty())
    PickSaveControls.VelocityEdit = platform::FormatGeneral(Settings.PlotVelocity, 7);
  if (PickSaveControls.AutomaticName) PickSaveLink.FileName = PickSaveAutomaticName();
}

bool PickSaveRun(bool automatic) {
  // This comes before CompleteHeader, which copies the source-receiver distance and both units
  // from the global Header into the picks.
  if (!SourceDataFile().empty())
    ReadHeaderOfDataFileKeepDisplay(PickSaveControls.PickSaveMode == 10 ? 10 : 1);
  if (!CompleteHeader()) return false;
  if (automatic) {
    LineGraphHeaderRecord& h = PickSets.ActualPicks.LineGraphHeader;
    // The defaults have to follow CompleteHeader, because values from the edits would overwrite
    // them. They apply to zero or negative entries and so also avoid the missing-layer warning of
    // SaveBinary when PlotVelocity is positive.
    if (h.LayerVelocity <= 0) h.LayerVelocity = Settings.PlotVelocity;
    if (h.LayerNumber <= 0) h.LayerNumber = 1;
    PickSaveLink.FileName = PickSaveAutomaticName();
  }
  // The crosshole layout has its own format list, so FormatIndex does not choose the routine here.
  if (Settings.CrossholeLayout) {
    const bool close = SaveCrosshole();
    UpdatePickSaveFileLabel();
    return close;
  }
  if (!PickSaveFormatAvailable(PickSaveControls.FormatIndex)) return false;
  const std::int32_t format = PickSaveControls.FormatIndex;
  const bool written = format == 0    ? SaveBinary()
                       : format == 2  ? SaveKml()
                       : format == 8  ? SaveDxf()
                       : format == 9  ? SaveVelmor()
                       : format == 10 ? SaveVelmorMigration()
                                      : SaveAscii();
  UpdatePickSaveFileLabel();
  // Even after a successful save the dialog closes only for formats 0 to 2; with the other formats
  // it stays open.
  return written && PickSaveControls.CloseAfterSaving && PickSaveControls.FormatIndex <= 2;
}

bool RefreshPickPositions(std::int32_t count, TotalLineGraphRecord& picks, const std::string& dataFile) {
  std::vector<double> sx, sy, sz, rx, ry, rz;
  bool failed = false;
  ReadTraceHeaderCoordinateArrays(dataFile, sx, sy, sz, rx, ry, rz, failed);
  if (failed) return false;
  const std::int32_t n = UsablePickCount(picks, count);
  for (std::int32_t i = 1; i <= n; ++i) {
    TPickRecord& p = PickAt(picks, i);
    // Trace numbers count from 1 and the arrays from 0, so trace 1 reads index 0. The subtraction
    // is done in 64 bits, where the smallest 32-bit trace number can't overflow.
    const std::int64_t t = static_cast<std::int64_t>(p.TraceNo) - 1;
    // Picks on a trace the data file doesn't have, such as trace 0, keep their positions; the rest
    // are still refreshed.
    if (t < 0 || t >= static_cast<std::int64_t>(sx.size())) continue;
    const auto k = static_cast<std::size_t>(t);
    p.ShotX = sx[k];
    p.ShotY = sy[k];
    p.ShotZ = sz[k];
    p.RecX = rx[k];
    p.RecY = ry[k];
    p.RecZ = rz[k];
  }
  return true;
}

TVelocityDepthCurve CrossholeVelocityDepth(std::int32_t count, const TotalLineGraphRecord& picks) {
  float factor = 1, timeUnitsPerBase = 1;
  std::string unit;
  GetVelocityUnitFactor(factor, timeUnitsPerBase, unit, true);
  // Written as a negation so that NaN is caught too; the factor is a divisor below.
  if (!(factor > 0)) factor = 1;
  TVelocityDepthCurve curve;
  const std::int32_t n = UsablePickCount(picks, count);
  for (std::int32_t i = 1; i <= n; ++i) {
    const TPickRecord& p = PickAt(picks, i);
    // Picks with zero, negative or NaN time are left out, because the time divides the ray length.
    // The curve can thus have fewer points than there are picks.
    if (!(p.Time > 0)) continue;
    const double ray = std::hypot(p.RecX - p.ShotX, p.RecY - p.ShotY, p.RecZ - p.ShotZ);
    // A straight ray is assumed, and the depth is the middle between its ends. Shot (0, 0, 5) and
    // receiver (3, 0, 9) give a length of 5; with time 2 and factor 1 the velocity is 2.5 at depth
    // 7. Both lists grow together, so equal indexes belong to the same pick.
    curve.Velocities.push_back(static_cast<float>(ray / p.Time / factor));
    curve.Depths.push_back(static_cast<float>((p.ShotZ + p.RecZ) * 0.5));
  }
  return curve;
}
