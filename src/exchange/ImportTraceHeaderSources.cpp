/*
 * Finds the coordinate or time file that belongs to the instrument file being imported and passes
 * it to the matching geometry import. UpdateFromSource turns the chosen list item into candidate
 * names, takes the first that exists and dispatches on the item; the two GPS-time items branch off
 * earlier to RunGpsTimes, which also picks the track format. The candidate names depend on
 * ConversionRun, Settings and the import dialog's controls, so these must be set for the current
 * file before the call. Failure comes back through the flag each import fills and is returned as
 * false.
 */
#include "exchange/ImportTraceHeaderSources.h"

#include "base/TextRoutines.h"
#include "datafile/FileHeader.h"
#include "datafile/FileNameRoutines.h"
#include "exchange/ImportOptions.h"
#include "exchange/ImportReaderState.h"
#include "exchange/ImportTraceHeaderUpdate.h"
#include "geometry/GeometryFileImport.h"
#include "geometry/GpsAsciiImport.h"
#include "geometry/GpsCoordinateTables.h"
#include "geometry/GpsTimeImport.h"
#include "geometry/HeaderInterpolation.h"
#include "geometry/TopographyImport.h"
#include "geometry/TraceHeaderOptions.h"
#include "model/Settings.h"
#include "platform/Dialogs.h"
#include "platform/Paths.h"

#include <cmath>

namespace {

// The values are positions in the dialog's source list, so an entry inserted or moved there must
// be matched here, or another import would run.
enum TSourceItem : int {
  kAsciiFile = 2,
  kAsciiFileInterpolated = 3,
  kRamacGps = 4,
  kWsktransGps = 5,
  kCsvGps = 6,
  kIdsGps = 7,
  kPulseEkkoGps = 8,
  kUtsiGps = 9,
  kGpsTimes = 10,
  kGpsTimesSpatial = 11,
  kNwiGps = 12,
  kGeodeGps = 13,
  kGssiGps = 14,
  kMarkerGps = 15,
  kIdsGeox = 16,
  kIdsGec = 17,
};

std::string TrimUnderscores(std::string s) {
  TrimTrailingUnderscores(s);
  return s;
}

// N with its character at (1-based) position set to c; N when shorter.
std::string WithCharacter(std::string n, std::size_t position, char c) {
  // position must be at least 1, because 0 would pass the size test and index before the string.
  if (n.size() >= position) n[position - 1] = c;
  return n;
}

std::string DropLast(const std::string& s, std::size_t count) {
  // A string no longer than count becomes empty, which keeps the subtraction from wrapping round.
  return s.size() > count ? s.substr(0, s.size() - count) : std::string();
}

struct TNames {
  std::string F, N, Np; // upper-case file name, without extension, without trailing "_"
};

TNames NamesOf(const std::string& importFile, const std::string& format) {
  TNames names;
  names.F = ExtractFileNameUpper(importFile);
  names.N = names.F;
  if (format == "IMPULSERADAR")
    RemoveFileExtensionAnyLength(names.N);
  else
    RemoveFileExtension(names.N);
  names.Np = TrimUnderscores(names.N);
  return names;
}

// The IDS names: N, its fourth character "1", then also its third "0"
// without trailing "_".
std::vector<std::string> IdsNames(const std::string& folder, const std::string& n, const std::string& ext) {
  // For n "LINE02_" the names are "LINE02_", "LIN102_" and "LI0102". With fewer than four
  // characters the first two are equal, which only costs a second existence test.
  const std::string fourth = WithCharacter(n, 4, '1');
  return {folder + n + ext, folder + fourth + ext,
          folder + TrimUnderscores(WithCharacter(fourth, 3, '0')) + ext};
}

// An item index of -1, nothing selected, counts as the first item.
int LatitudeItem() { return std::max(DataImportControls.GPSLatitudeCoordinate.ItemIndex, 0); }

// The file chosen once per run in the single-file GPS dialog.
std::string SingleGpsFile() {
  TImportOpenDialog& dialog = ImportTraceHeaderUpdate.OpenGPSDialog1;
  // From the second file of a run on, the dialog stays closed and the first choice is reused. It
  // lives in the dialog's own Files list, so a cancelled dialog leaves the later files of the run
  // without a name too.
  if (ConversionRun.ImportFileIndex > 1) return dialog.Files.empty() ? std::string() : dialog.Files[0];
  dialog.InitialDir = platform::JoinPath(Settings.ProjectDirectory, "ASCII");
  dialog.Filter = "gps utm-file|*.utm|gps file|*.*";
  dialog.AllowMultiSelect = false;
  dialog.Files.clear();
  const int result = platform::Dialogs::RunModal("OpenGPSDialog1", [] {
    // Without a connected hook the dialog counts as cancelled.
    return ImportTraceHeaderUpdateHooks.ExecuteOpenGpsDialog
               ? ImportTraceHeaderUpdateHooks.ExecuteOpenGpsDialog()
               : int(platform::mrCancel);
  });
  if (result != platform::mrOk) dialog.Files.clear();
  return dialog.Files.empty() ? std::string() : dialog.Files[0];
}

// An empty folder stays empty, since adding a slash would turn a relative name into one at the
// root.
std::string WithSlash(const std::string& folder) {
  return folder.empty() || folder.back() == '/' ? folder : folder + "/";
}

std::string AsciiFolder() { return WithSlash(platform::JoinPath(Settings.ProjectDirectory, "ASCII")); }

// The instrument's folder with "use data folder", else the project's ASCII folder.
std::string GpsFolder() {
  return DataImportControls.UpdateTraceheadersImportDir.Checked ? WithSlash(Settings.ImportDirectory)
                                                                : AsciiFolder();
}

TGpsTimesOptions ImportGpsTimesOptions(int format) {
  TGpsTimesOptions o;
  o.LatitudeAxis = LatitudeItem();
  o.Interactive = true;
  o.PureLinear = true;
  o.Format = format;
  // The dialog's "consider blank lines" box reads "max.dev.time 1s" for these sources.
  o.CheckDeviation = DataImportControls.ConsiderBlankGPSLines.Checked;
  o.NoDegreeConversion = DataImportControls.NoDegreeConversion.Checked;
  return o;
}

// Imports positions by time. The format must follow the file: only a .gpx found here switches it
// to kTrackGpx, everything else is read as kTrackNmea.
bool RunGpsTimes(int item, const std::string& dataFile) {
  const TNames names = NamesOf(ConversionRun.ImportFileName, Settings.ImportFormatName);
  const std::string g = GpsFolder();
  std::string file;
  int format = kTrackNmea;
  if (FileExistsByReset(g + names.N + ".gps")) {
    file = g + names.N + ".gps";
  } else if (FileExistsByReset(g + names.N + ".gpx")) {
    file = g + names.N + ".gpx";
    format = kTrackGpx;
  } else {
    // The .gps and .gpx names of N lead this list too but have just been ruled out, so in effect
    // the names built by IdsNames are tried.
    file = ChooseSourceFile(
        SourceCandidates(item, ConversionRun.ImportFileName, Settings.ImportFormatName, g, AsciiFolder()));
  }
  bool failed = false;
  if (item == kGpsTimes) {
    const bool keep = TraceHeaderOptions.IgnoreTimeCollect;
    // The interpolation has to run with collection times considered. The user's setting is put
    // back before the failure test, so the early return cannot leave it changed.
    TraceHeaderOptions.IgnoreTimeCollect = false;
    InterpolateTraceHeaderCoordinates(dataFile, false, true, false, failed, 2);
    TraceHeaderOptions.IgnoreTimeCollect = keep;
    if (failed) return false;
  }
  ImportGpsTimes(failed, dataFile, file, ImportGpsTimesOptions(format));
  return !failed;
}

} // namespace

// Builds names only and touches no disk. Order matters twice: ChooseSourceFile prefers earlier
// names and falls back to the last, and UpdateFromSource addresses the kPulseEkkoGps names by
// index. Without trailing underscores, N and Np give the same name twice.
std::vector<std::string> SourceCandidates(int item, const std::string& importFile, const std::string& format,
                                          const std::string& g, const std::string& p) {
  const TNames s = NamesOf(importFile, format);
  const std::string &n = s.N, &np = s.Np;
  switch (item) {
  case kAsciiFile:
  case kAsciiFileInterpolated:
    return {g + n + ".dst", g + np + ".dst"};
  case kRamacGps: {
    // For "SITE01_A2" the names tried are SITE01_A2.cor twice, SITE01_.cor, SITE0.cor and
    // SITE01_A1.cor. The third is cut from the finished path, first its ".cor" and then two
    // characters.
    const std::string second = g + np + ".cor";
    return {g + n + ".cor", second, DropLast(DropLast(second, 4), 2) + ".cor", g + DropLast(np, 4) + ".cor",
            g + DropLast(n, 1) + "1.cor"};
  }
  case kWsktransGps: {
    // The two cuts of nine differ: F still has its extension, while pos ends in ".pos".
    // LINE_0001.RD3 gives LINE.utm from the first and LINE_G01.pos from the second.
    const std::string pos = g + n + ".pos";
    return {g + n + ".utm",
            g + n + ".ut",
            g + np + ".utm",
            g + DropLast(s.F, 9) + ".utm",
            pos,
            DropLast(pos, 9) + "_G01.pos",
            g + n + "_G01.pos"};
  }
  case kCsvGps:
    return {g + n + ".csv", g + np + ".csv"};
  case kIdsGps:
    return IdsNames(g, n, ".gps");
  case kPulseEkkoGps:
    // UpdateFromSource relies on the two .gps names coming first and .gp2 being third.
    return {g + n + ".gps", g + np + ".gps", g + np + ".gp2"};
  case kUtsiGps:
  case kMarkerGps:
    return {g + n + ".gps", g + np + ".gps"};
  case kGpsTimes:
  case kGpsTimesSpatial: {
    std::vector<std::string> c = {g + n + ".gps", g + n + ".gpx"};
    for (const std::string& name : IdsNames(g, np, ".gps"))
      c.push_back(name);
    return c;
  }
  case kNwiGps:
    return {g + n + ".nwi", g + np + ".nwi"};
  case kGeodeGps:
    return {g + n + ".log", g + np + ".log"};
  case kGssiGps:
    return {g + n + ".dzg", g + np + ".dzg"};
  case kIdsGeox:
    return {p + n + ".geox", p + np + ".geox"};
  case kIdsGec: {
    std::vector<std::string> c = IdsNames(g, n, ".gec");
    // Only the unchanged name is looked for in the ASCII folder; the two altered names stay in the
    // folder chosen by GpsFolder.
    c[0] = p + n + ".gec";
    return c;
  }
  default:
    return {};
  }
}

std::string ChooseSourceFile(const std::vector<std::string>& candidates) {
  for (const std::string& c : candidates)
    if (FileExistsByReset(c)) return c;
  // When nothing exists the last name is still returned, so the import is called with a definite
  // file name; an empty list gives an empty one.
  return candidates.empty() ? std::string() : candidates.back();
}

bool UpdateFromSource(int item, const std::string& dataFile) {
  const TDataImportControls& d = DataImportControls;
  const std::int32_t offset = ConversionRun.ImportTraceOffset;
  const bool plain = d.NoDegreeConversion.Checked;
  const bool blank = d.ConsiderBlankGPSLines.Checked;
  if (item == kGpsTimes || item == kGpsTimesSpatial) return RunGpsTimes(item, dataFile);
  const std::vector<std::string> candidates = SourceCandidates(
      item, ConversionRun.ImportFileName, Settings.ImportFormatName, GpsFolder(), AsciiFolder());
  std::string file = ChooseSourceFile(candidates);
  bool failed = false;
  // Both helpers capture file by reference, so a case that replaces file before calling them
  // imports the replacement.
  auto table = [&](int type, bool noDegree) {
    ImportGpsCoordinateTable(failed, dataFile, file, offset, LatitudeItem(), type, noDegree);
  };
  auto log = [&](int kind) {
    ImportGpsAscii(failed, dataFile, file, offset, LatitudeItem(), kind, blank, plain);
  };
  switch (item) {
  case kAsciiFile:
  case kAsciiFileInterpolated:
    ImportGeometryFile(failed, dataFile, file, item == kAsciiFileInterpolated);
    break;
  case kRamacGps:
    table(kTableRamac, false);
    break;
  case kWsktransGps:
    if (d.GPSReadFromoneSingleFile.Checked) file = SingleGpsFile();
    table(kTableWsktrans, false);
    break;
  case kCsvGps:
    table(kTableCsv, plain);
    break;
  case kIdsGps:
    log(kGpsIds);
    break;
  case kPulseEkkoGps: {
    // Either .gps file wins over .gp2, and the log kind has to change together with the file. With
    // no .gps present the .gp2 name is used without testing it.
    const bool gps = FileExistsByReset(candidates[0]) || FileExistsByReset(candidates[1]);
    file = gps ? ChooseSourceFile({candidates[0], candidates[1]}) : candidates[2];
    log(gps ? kGpsPulseEkko : kGpsPulseEkko2);
    break;
  }
  case kUtsiGps:
    log(kGpsUtsi);
    break;
  case kNwiGps:
    table(kTableNwi, false);
    break;
  case kGeodeGps:
    log(kGpsGeode);
    break;
  case kGssiGps:
    log(kGpsGssi);
    break;
  case kMarkerGps:
    // With blank lines considered the log is the M-Master table of marker numbers.
    if (blank)
      table(kTableMMaster, plain);
    else
      log(kGpsMarker);
    break;
  case kIdsGeox:
    table(kTableGeox, plain);
    break;
  case kIdsGec:
    table(kTableGec, plain);
    break;
  default:
    // An item without a source of its own counts as success, not as a failed import.
    return true;
  }
  return !failed;
}

bool UpdateIdsAcquisitionTimes(const std::string& dataFile) {
  const std::string f = ExtractFileNameUpper(ConversionRun.ImportFileName);
  // Characters 5 to 8 are taken from the name, so LID10001.DT leads to INFO0001.txt. The length
  // test keeps substr from throwing on names shorter than that; they lead to INFO.txt.
  const std::string file = AsciiFolder() + "INFO" + (f.size() > 4 ? f.substr(4, 4) : std::string()) + ".txt";
  TColumnTable table;
  table.Channel = std::lround(Header.ChannelNumber);
  bool failed = false;
  ImportTraceTimesFromColumns(failed, dataFile, file, table);
  return !failed;
}
