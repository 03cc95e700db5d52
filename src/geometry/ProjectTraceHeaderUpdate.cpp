/*
 * Brings the trace headers of one profile up to date after its parameter file has been saved.
 * Prepare resets the offset tables and the remembered file choice once per run; UpdateFile then
 * works through one data file at a time. It first lets RunSource fetch coordinates or times from
 * the chosen source, then applies the optional conversion, offset correction, smoothing, distances
 * and markers in that fixed order, so each step works on what the earlier ones left. The steps
 * share the globals Header, ProfileRange and TraceHeaderOptions, so the file's header must already
 * be loaded. ProjectUpdatePanelsFor separately tells the window which controls fit a source.
 */
#include "geometry/ProjectTraceHeaderUpdate.h"

#include "datafile/FileHeader.h"
#include "datafile/FileNameRoutines.h"
#include "datafile/OffsetTable.h"
#include "datafile/ProfileRange.h"
#include "datafile/ProjectTree.h"
#include "datafile/TraceHeaderArrays.h"
#include "geometry/GeometryFileImport.h"
#include "geometry/GpsAsciiImport.h"
#include "geometry/GpsCoordinateTables.h"
#include "geometry/GpsTimeImport.h"
#include "geometry/HeaderInterpolation.h"
#include "geometry/TopographyImport.h"
#include "geometry/TraceHeaderOperations.h"
#include "geometry/TraceHeaderOptions.h"
#include "model/Settings.h"
#include "platform/Dialogs.h"
#include "platform/Paths.h"
#include "platform/Rounding.h"
#include "platform/TextFile.h"

#include <algorithm>
#include <locale>
#include <sstream>

namespace {

// These two texts serve both as entries of the source list and as operation names for
// ApplyTraceHeaderOperation, so a changed wording affects both uses.
const char* const kCorrectOffset = "correct for offset in profile direction";
const char* const kSubtract = "subtract constant value";

// A text that is not in the list gets 0, the same as "no", so an unknown source counts as none of
// the GPS sources in ProjectUpdatePanelsFor.
int SourceIndex(const std::string& source) {
  const auto& s = ProjectUpdateSources();
  const auto at = std::find(s.begin(), s.end(), source);
  return at == s.end() ? 0 : static_cast<int>(at - s.begin());
}

// Compares whole texts, case included; "GPS-times" does not match "GPS-times spatial interpol.".
bool In(const std::string& t, std::initializer_list<const char*> names) {
  return std::any_of(names.begin(), names.end(), [&](const char* n) { return t == n; });
}

// The trailing "/" is part of the result because the callers append the file name directly.
std::string AsciiFolder() { return ProjectSubdirectory(Settings.ProjectDirectory, "ASCII") + "/"; }

// The stem from which the per-file sources in the ASCII folder are looked up; each caller adds its
// own extension.
std::string BaseName(const std::string& dataFile) {
  std::string name = ExtractFileNameUpper(dataFile);
  RemoveFileExtension(name);
  return name;
}

// Drops the whole run of "_" at the end and keeps those inside: "LINE_1__" becomes "LINE_1". A
// name of nothing but "_" becomes empty.
std::string WithoutTrailingFill(std::string name) {
  while (!name.empty() && name.back() == '_')
    name.pop_back();
  return name;
}

// The position counts from 0. A name too short to have that position comes back unchanged, so
// short file names need no check by the caller.
std::string Replaced(std::string name, std::size_t at, char c) {
  if (at < name.size()) name[at] = c;
  return name;
}

// The GPS log of the IDS and time sources: the name itself, without its
// fill, with its fourth character "1", then also its third character "0".
std::string InstrumentLogName(const std::string& name, const std::string& ext, bool fillFirst) {
  const std::string folder = AsciiFolder();
  // The order is the priority: the first existing file wins. For "AB2C45__" the tries are
  // "AB2C45__", "AB2C45" and "AB2145__"; the variant with the replaced character keeps its fill
  // here.
  std::vector<std::string> candidates = {name};
  if (fillFirst) candidates.push_back(WithoutTrailingFill(name));
  const std::string second = Replaced(name, 3, '1');
  candidates.push_back(second);
  for (const std::string& c : candidates)
    if (platform::FileExists(folder + c + ext)) return folder + c + ext;
  // The last variant is returned without a look at the disk, "AB0145" in the example, so a
  // returned path does not prove that the file exists.
  return folder + WithoutTrailingFill(Replaced(second, 2, '0')) + ext;
}

// The channel offsets of CorrectOffset.txt, channel by channel up to the
// first line that does not read as numbers.
bool ReadCorrectOffsetFile(std::array<float, 129>& along, std::array<float, 129>& lateral) {
  // False means only that the file could not be read. A file whose first line is no number gives
  // true and leaves the arrays as they were, which is at 0 after Prepare.
  std::vector<std::string> lines;
  if (!platform::ReadTextLines(CorrectOffsetFileName(), lines)) return false;
  for (const std::string& line : lines) {
    std::istringstream in(line);
    // The classic locale fixes the point as decimal sign, whatever the regional settings of the
    // program are.
    in.imbue(std::locale::classic());
    long channel = 0;
    float a = 0, l = 0;
    // An empty line fails here too and ends the reading; text after the third number is ignored.
    if (!(in >> channel >> a >> l)) break;
    // The arrays have the entries 0 to 128. A channel outside is passed over and the reading goes
    // on, unlike with an unreadable line.
    if (channel < 0 || channel > 128) continue;
    along[static_cast<std::size_t>(channel)] = a;
    lateral[static_cast<std::size_t>(channel)] = l;
  }
  return true;
}

// A step that the trace-header window's options steer, those options set
// for it and restored afterwards.
template <typename F> void WithWindowOptions(F step) {
  const TTraceHeaderOptions kept = TraceHeaderOptions;
  // The offsets of this table are passed as values, never re-read.
  TraceHeaderOptions.TraceHeaderWindowActive = false;
  step(TraceHeaderOptions);
  const double last = TraceHeaderOptions.LastCalculatedDistance;
  const std::string zone = TraceHeaderOptions.UTMActZone;
  TraceHeaderOptions.IgnoreTimeCollect = kept.IgnoreTimeCollect;
  TraceHeaderOptions.TraceHeaderWindowActive = kept.TraceHeaderWindowActive;
  TraceHeaderOptions.LastCalculatedDistance = last;
  TraceHeaderOptions.UTMActZone = zone;
}

} // namespace

// The positions matter: ProjectUpdatePanelsFor tests the numbers 4 to 17, 5, 11 and 12. An entry
// inserted or moved shifts them, and RunSource compares the texts themselves, so both must be
// adapted with the list.
const std::vector<std::string>& ProjectUpdateSources() {
  static const std::vector<std::string> sources = {"no",
                                                   "fileheader",
                                                   "ASCII-file",
                                                   "ASCII-file/int.",
                                                   "RAMAC-GPS",
                                                   "WSKTRANS-GPS",
                                                   "CSV-GPS",
                                                   "IDS-GPS",
                                                   "IDS-Times",
                                                   "PulseEkko-GPS",
                                                   "UTSI-GPS",
                                                   "GPS-times",
                                                   "GPS-times spatial interpol.",
                                                   "NWI-GPS",
                                                   "Geode-GPS",
                                                   "GSSI-GPS",
                                                   "Marker-GPS",
                                                   "IDS-GEOX",
                                                   kCorrectOffset,
                                                   kSubtract,
                                                   "interpolation equal data",
                                                   "exchange xy-coordinates"};
  return sources;
}

const std::vector<std::string>& ProjectUpdateConversions() {
  static const std::vector<std::string> conversions = {
      "no",           "UTM-conversion",     "UTM-DEGREE-conversion", "RD-conversion (netherlands)",
      "Swiss CH1903", "Swiss CH1903+_LV95", "Swiss CH1903+_LV03"};
  return conversions;
}

TProjectUpdatePanels ProjectUpdatePanelsFor(const std::string& t, bool correctForOffset,
                                            bool allSingleShots) {
  TProjectUpdatePanels p;
  const int index = SourceIndex(t);
  // 4 is "RAMAC-GPS" and 17 "IDS-GEOX"; the sources between them are the instrument and GPS
  // imports.
  p.GpsLatitude = index >= 4 && index <= 17;
  // "WSKTRANS-GPS" and the two "GPS-times" sources, the ones for which RunSource can take one
  // chosen file for all profiles.
  p.OneFile = index == 5 || index == 11 || index == 12;
  p.NoDegree = In(t, {"IDS-GPS", "PulseEkko-GPS", "UTSI-GPS", "GPS-times", "CSV-GPS", "IDS-GEOX",
                      "GPS-times spatial interpol."});
  if (t == "IDS-GPS") {
    p.ConsiderBlank = true;
    p.ConsiderBlankHint = "if activated blank lines within the gps-file will be considered to be associated "
                          "with a GPS-mark within the radar datafile";
  }
  if (In(t, {"GPS-times", "GPS-times spatial interpol."})) {
    p.ConsiderBlank = true;
    p.ConsiderBlankCaption = "max.dev.time 1s";
    p.ConsiderBlankHint =
        "if activated acquisition times and GPS times are not synchronized if the deviation "
        "between them is more than 1 sec";
  }
  p.AsciiInterpol = t == "ASCII-file/int.";
  // The offset controls belong to the correction, whether it is the source itself or the extra
  // step after another source. When the extra step is on, "subtract constant value" also shows
  // them as offsets, since both uses share the same two edit values.
  if (t != kCorrectOffset && !correctForOffset) {
    if (t == kSubtract) {
      p.OffsetLabel = "x-value:";
      p.LatOffsetLabel = "y-value:";
      p.OffsetEdits = true;
    }
  } else if (!allSingleShots) {
    p.OffsetEdits = p.Smoothing = p.OffsetsFromFile = true;
  }
  // Comes last because it overrides the defaults for the latitude choice and the conversion.
  if (allSingleShots && t == "fileheader") {
    p.OffsetOnXPosition = true;
    p.UtmLatitude = false;
    p.ConversionEnabled = false;
  }
  return p;
}

// For "LINE12__" and ".dst" it tries LINE12__.dst, then LINE12.dst. When neither exists the
// untrimmed path is returned, so a caller with a further fallback has to test the result itself,
// as RunGpsTimes does.
std::string ProjectSourceFile(const std::string& dataFile, const std::string& ext) {
  const std::string name = BaseName(dataFile);
  const std::string first = AsciiFolder() + name + ext;
  if (platform::FileExists(first)) return first;
  const std::string trimmed = AsciiFolder() + WithoutTrailingFill(name) + ext;
  return platform::FileExists(trimmed) ? trimmed : first;
}

// Must run before the first UpdateFile of a save run; otherwise offsets, the table entry and the
// chosen file of the previous run would still be in use.
void TProjectTraceHeaderUpdate::Prepare(bool allSingleShots) {
  OffsetAlong.fill(0);
  OffsetLateral.fill(0);
  OffsetIndex = 1;
  allSingleShots_ = allSingleShots;
  fileChosen_ = false;
  chosenFile_.clear();
  if ((o_.Source == kCorrectOffset || o_.CorrectForOffset) && o_.OffsetsFromFile &&
      !ReadCorrectOffsetFile(OffsetAlong, OffsetLateral)) {
    platform::ShowErrorOk("error during reading Correct offset file CorrectOffset.txt");
    // o_ refers to the caller's options, so the change is visible there as well. CorrectOffsets
    // then falls back to the entered offsets, unless they come from the header.
    o_.OffsetsFromFile = false;
  }
}

// Asks at most once per run. The flag is set apart from the name so that a cancelled dialog, which
// gives "", is remembered too and does not come up again for each further profile. Without a
// ChooseFile handler the result is also "".
std::string TProjectTraceHeaderUpdate::OneFile(const std::string& filter) {
  if (!fileChosen_) {
    fileChosen_ = true;
    chosenFile_ = ChooseFile ? ChooseFile(filter, AsciiFolder()) : std::string();
  }
  return chosenFile_;
}

// Finds the track file and its format, then imports it. A single chosen file is taken as GPX or as
// ASCII by its extension; files per profile are tried as .gps, then .gpx, then under the
// instrument log names.
void TProjectTraceHeaderUpdate::RunGpsTimes(const std::string& data, bool firstFile, bool interpolateFirst,
                                            bool& failed) {
  TGpsTimesOptions g;
  std::string file;
  if (o_.ReadFromOneFile) {
    file = OneFile("gps-file|*.gps|gpx file|*.gpx");
    g.Format = ExtractUpperExtension(file) == "GPX" ? kTrackGpx : kTrackAscii1;
  } else {
    file = ProjectSourceFile(data, ".gps");
    // Also holds for the instrument log name below; only a .gpx file found changes it.
    g.Format = kTrackNmea;
    if (!platform::FileExists(file)) {
      const std::string gpx = AsciiFolder() + BaseName(data) + ".gpx";
      if (platform::FileExists(gpx)) {
        file = gpx;
        g.Format = kTrackGpx;
      } else {
        file = InstrumentLogName(BaseName(data), ".gps", true);
      }
    }
  }
  g.LatitudeAxis = o_.LatitudeIndex;
  g.NoDegreeConversion = o_.NoDegreeConversion;
  g.CheckDeviation = o_.ConsiderBlankGpsLines;
  // Only the first profile of the run is imported interactively.
  g.Interactive = firstFile;
  if (interpolateFirst)
    WithWindowOptions([&](TTraceHeaderOptions& w) {
      // Holds for this interpolation only; WithWindowOptions puts the earlier value back before
      // the import starts.
      w.IgnoreTimeCollect = false;
      InterpolateTraceHeaderCoordinates(data, false, true, false, failed, 2);
    });
  ImportGpsTimes(failed, data, file, g);
}

// Returns false only for a failed "fileheader"; the other sources report through failed and still
// return true, so the save goes on. "no" and unknown texts match no branch and leave the profile
// untouched.
bool TProjectTraceHeaderUpdate::RunSource(const std::string& data, bool firstFile, bool& failed) {
  const std::string& t = o_.Source;
  const int lat = o_.LatitudeIndex;
  const auto table = [&](const std::string& file, int type, bool noDegree, int latitude) {
    ImportGpsCoordinateTable(failed, data, file, 0, latitude, type, noDegree);
  };
  const auto log = [&](const std::string& file, int kind) {
    ImportGpsAscii(failed, data, file, 0, lat, kind, o_.ConsiderBlankGpsLines, o_.NoDegreeConversion);
  };
  if (t == "fileheader") {
    const std::string direction = Header.ProfileDirection;
    const bool alongY = allSingleShots_ && o_.OffsetOnXPosition;
    // The direction is switched in the global header just for this operation and put back before
    // the result is returned, after a failure as well.
    if (alongY) Header.ProfileDirection = "Y";
    ApplyTraceHeaderOperation(data, "fileheader", failed);
    if (alongY) Header.ProfileDirection = direction;
    return !failed;
  }
  if (t == "ASCII-file") {
    ImportGeometryFile(failed, data, ProjectSourceFile(data, ".dst"), false);
  } else if (t == "ASCII-file/int.") {
    if (o_.AsciiInterpolUseDistances)
      ImportGeometryFileByDistance(failed, data, ProjectSourceFile(data, ".dst"));
    else
      ImportGeometryFile(failed, data, ProjectSourceFile(data, ".dst"), true);
  } else if (t == "RAMAC-GPS") {
    table(ProjectSourceFile(data, ".cor"), kTableRamac, false, lat);
  } else if (t == "WSKTRANS-GPS") {
    table(o_.ReadFromOneFile ? OneFile("gps utm-file|*.utm|gps file|*.*") : ProjectSourceFile(data, ".utm"),
          kTableWsktrans, false, lat);
  } else if (t == "CSV-GPS") {
    table(ProjectSourceFile(data, ".csv"), kTableCsv, o_.NoDegreeConversion, lat);
  } else if (t == "IDS-GPS") {
    log(InstrumentLogName(BaseName(data), ".gps", true), kGpsIds);
  } else if (t == "IDS-Times") {
    const std::string name = BaseName(data);
    TColumnTable columns;
    columns.Channel = platform::Round32(Header.ChannelNumber);
    // The number is the fifth to eighth character of the name: "LINE0023" gives INFO0023.txt. The
    // min keeps substr from throwing on names shorter than four characters, which give INFO.txt.
    ImportTraceTimesFromColumns(
        failed, data, AsciiFolder() + "INFO" + name.substr(std::min<std::size_t>(4, name.size()), 4) + ".txt",
        columns);
  } else if (t == "PulseEkko-GPS") {
    const std::string gps = ProjectSourceFile(data, ".gps");
    // The two extensions hold different kinds of log, so the kind is chosen together with the
    // file; .gps goes before .gp2.
    if (platform::FileExists(gps))
      log(gps, kGpsPulseEkko);
    else
      log(ProjectSourceFile(data, ".gp2"), kGpsPulseEkko2);
  } else if (t == "UTSI-GPS") {
    log(ProjectSourceFile(data, ".gps"), kGpsUtsi);
  } else if (t == "GPS-times" || t == "GPS-times spatial interpol.") {
    RunGpsTimes(data, firstFile, t == "GPS-times", failed);
  } else if (t == "NWI-GPS") {
    // The latitude choice of the options is not used for this table; the argument is fixed at 0.
    table(ProjectSourceFile(data, ".nwi"), kTableNwi, false, 0);
  } else if (t == "Geode-GPS") {
    log(ProjectSourceFile(data, ".log"), kGpsGeode);
  } else if (t == "GSSI-GPS") {
    log(ProjectSourceFile(data, ".dzg"), kGpsGssi);
  } else if (t == "Marker-GPS") {
    log(ProjectSourceFile(data, ".gps"), kGpsMarker);
  } else if (t == "IDS-GEOX") {
    table(ProjectSourceFile(data, ".geox"), kTableGeox, o_.NoDegreeConversion, lat);
  } else if (t == kCorrectOffset) {
    // With CorrectForOffset on, UpdateFile runs the correction after the conversion; doing it here
    // too would shift the coordinates twice.
    if (!o_.CorrectForOffset) CorrectOffsets(data, true);
  } else if (t == kSubtract) {
    // Offset and LateralOffset hold either the values to subtract or the antenna offsets. With
    // CorrectForOffset on they are offsets, so nothing is subtracted.
    if (!o_.CorrectForOffset) {
      OffsetAlong[static_cast<std::size_t>(OffsetIndex)] = o_.Offset;
      OffsetLateral[static_cast<std::size_t>(OffsetIndex)] = o_.LateralOffset;
      ApplyTraceHeaderOperation(data, kSubtract, failed, 0, o_.Offset, o_.LateralOffset, 0);
    }
  } else if (t == "interpolation equal data") {
    InterpolateTraceHeaderCoordinates(data, false, false, true, failed, 0);
    InterpolateTraceHeaderCoordinates(data, false, false, true, failed, 1);
  } else if (t == "exchange xy-coordinates") {
    ApplyTraceHeaderOperation(data, "exchange xy-coordinates", failed);
  }
  return true;
}

// Picks the offsets by priority: header, then CorrectOffset.txt, then the entered values. The pair
// in use always sits in the tables at OffsetIndex, from where the operation takes it.
void TProjectTraceHeaderUpdate::CorrectOffsets(const std::string& data, bool sourceStep) {
  if (o_.OffsetsFromHeader) {
    OffsetAlong[static_cast<std::size_t>(OffsetIndex)] = static_cast<float>(ProfileRange.ProfileStart);
    OffsetLateral[static_cast<std::size_t>(OffsetIndex)] = static_cast<float>(ProfileRange.ProfileCrossStart);
  } else if (o_.OffsetsFromFile) {
    const std::int32_t channel = platform::Round32(Header.ChannelNumber);
    // The source step accepts channels 1 to 8, the later step 0 to 64; others use entry 1. Channel
    // 12 thus takes entry 1 as source step and entry 12 as later step.
    const bool inRange = sourceStep ? channel >= 1 && channel <= 8 : channel >= 0 && channel <= 64;
    OffsetIndex = inRange ? channel : 1;
  } else {
    OffsetAlong[static_cast<std::size_t>(OffsetIndex)] = o_.Offset;
    OffsetLateral[static_cast<std::size_t>(OffsetIndex)] = o_.LateralOffset;
  }
  const auto smooth = static_cast<float>(o_.OffsetSmooth);
  const auto direction = static_cast<float>(o_.OffsetSmoothDirection);
  std::int32_t recordLength = 0;
  LoadTraceDistancesOfFile(recordLength, data);
  // Data type 1 gets the lateral correction, but only in the later step; as a source the
  // correction is the one in profile direction.
  const bool lateral = Header.DataType == 1 && !sourceStep;
  // Local to this method: a failed correction does not reach UpdateFile and does not stop the
  // save.
  bool failed = false;
  WithWindowOptions([&](TTraceHeaderOptions&) {
    ApplyTraceHeaderOperation(data, lateral ? "correct lateral offset" : kCorrectOffset, failed, smooth,
                              OffsetAlong[static_cast<std::size_t>(OffsetIndex)],
                              OffsetLateral[static_cast<std::size_t>(OffsetIndex)], direction);
  });
}

// After the source step failed is no longer tested here, so a failure in a later step neither
// skips the following ones nor changes the result.
bool TProjectTraceHeaderUpdate::UpdateFile(const std::string& data, bool firstFile) {
  bool failed = false;
  if (!RunSource(data, firstFile, failed)) return false;
  if (o_.ConversionEnabled && o_.Conversion != "no") {
    auto& w = TraceHeaderOptions;
    // The conversion reads its settings from the global options, so they must be set before the
    // operation is called.
    w.UTMLatitudeCoordinate = o_.LatitudeIndex == 1 ? kLatitudeInY : kLatitudeInX;
    w.TypeEdit = o_.Conversion;
    w.UTMComboBox = o_.ConversionZone;
    // Only "UTM-conversion" finds its zone automatically; the other conversions are given the
    // distinct zone from ConversionZone.
    w.UTMConversionZone = o_.Conversion == "UTM-conversion" ? kZoneAutomatic : kZoneDistinct;
    ApplyTraceHeaderOperation(data, o_.Conversion, failed);
  }
  if (o_.CorrectForOffset) CorrectOffsets(data, false);
  const auto withWindow = [&](const char* operation, float p1, bool distances) {
    WithWindowOptions([&](TTraceHeaderOptions& w) {
      w.DistanceOffset = 0;
      if (distances) w.CalculateDistanciesUseZCoordinate = false;
      ApplyTraceHeaderOperation(data, operation, failed, p1);
    });
  };
  if (o_.SmoothXY) withWindow("smooth xy-receiver coordinates", o_.SmoothCoordinates, false);
  if (o_.SmoothZ) withWindow("smooth z-receiver coordinates", o_.SmoothCoordinates, false);
  // Runs after correction and smoothing so that the distances follow from the final coordinates.
  if (o_.CalculateDistancesEnabled && o_.CalculateDistances) withWindow("calculate distancies", 0, true);
  if (o_.InsertMarkers) ApplyTraceHeaderOperation(data, "insert markers", failed);
  return true;
}
