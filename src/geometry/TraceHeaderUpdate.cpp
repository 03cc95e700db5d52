/*
 * Updates the trace headers of a data file from one source, chosen by its type text. The same text
 * decides which panels are shown, whether the profile must lie in the xy-plane, which file or
 * confirmation is asked for, and finally which import, interpolation or header operation
 * RunTraceHeaderUpdate calls. Types are matched as exact texts, so a renamed type has to change in
 * every one of these places. The global Header supplies directions and trace sizes and has to
 * belong to the data file being worked on.
 */
#include "geometry/TraceHeaderUpdate.h"

#include "datafile/FileHeader.h"
#include "datafile/File64.h"
#include "datafile/FileNameRoutines.h"
#include "datafile/ProjectTree.h"
#include "geometry/BoreholeGeometry.h"
#include "geometry/GeometryFileImport.h"
#include "geometry/GpsAsciiImport.h"
#include "geometry/GpsCoordinateTables.h"
#include "geometry/GpsTimeImport.h"
#include "geometry/HeaderInterpolation.h"
#include "geometry/TopographyImport.h"
#include "geometry/TraceHeaderImport.h"
#include "geometry/TraceHeaderOperations.h"
#include "model/Settings.h"
#include "platform/BinaryFile.h"
#include "platform/Dialogs.h"
#include "platform/FloatText.h"
#include "platform/Rounding.h"

#include <algorithm>
#include <cmath>
#include <set>

namespace {

bool In(const std::string& type, std::initializer_list<const char*> names) {
  return std::any_of(names.begin(), names.end(), [&](const char* n) { return type == n; });
}

const char* const kLatitudeWhereStored =
    "specifies where the latitude coordinate has been stored (x or y-position)";
const char* const kLatitudeWhereToStore =
    "specifies where the original latitude (or 1.coordinate) shall be stored (x or y-position)";

std::string AsciiFolder() { return Settings.ProjectDirectory + "/ASCII/"; }

} // namespace

// These texts are keys as well as names: the functions below compare them letter by letter, and
// RunTraceHeaderUpdate passes some on as the operation name. The spelling "calculate distancies"
// therefore has to stay the same here and in PanelsForUpdateType.
const std::vector<std::string>& TraceHeaderUpdateTypes() {
  static const std::vector<std::string> types = {"fileheader",
                                                 "fileheader 3D",
                                                 "circle",
                                                 "ASCII-file",
                                                 "ASCII-file/interpol.",
                                                 "interpolation",
                                                 "interpolation 0-data",
                                                 "interpolation equal data",
                                                 "RAMAC-borehole",
                                                 "RAMAC-borehole/dev.",
                                                 "RAMAC-GPS",
                                                 "WSKTRANS-GPS",
                                                 "CSV-GPS",
                                                 "IDS-GPS",
                                                 "IDS-Times",
                                                 "IDS-GEOX",
                                                 "IDS-GEC",
                                                 "PulseEkko-GPS",
                                                 "UTSI-GPS",
                                                 "GSSI-GPS",
                                                 "Marker-GPS",
                                                 "NWI-GPS",
                                                 "Geode-GPS",
                                                 "DB-GPS",
                                                 "tabella",
                                                 "GPS-times",
                                                 "GPS-times spatial interpol.",
                                                 "UTM-conversion",
                                                 "UTM-DEGREE-conversion",
                                                 "national conversion",
                                                 "calculate distancies",
                                                 "exchange rec. -> distance",
                                                 "subtract constant value",
                                                 "multiply by constant value",
                                                 "project on x-coord.",
                                                 "topography (x,z values)",
                                                 "correct for offset in profile direction",
                                                 "second profile marker positions",
                                                 "CopyCMPCoordToShotRecCoord",
                                                 "get ensemble/scandir.from coord."};
  return types;
}

// Splits seconds into hours, minutes and the rest, without leading zeros: 3725.5 gives 1, 2 and
// 5.5, shown as "1:2:5.5". Only the last part keeps a fraction.
std::string TimeCollectHoursText(double t) {
  const double h = std::trunc(t / 3600);
  const double m = std::trunc((t - 3600 * h) / 60);
  const double s = t - 3600 * h - 60 * m;
  return platform::FormatGeneral(h, 15) + ":" + platform::FormatGeneral(m, 15) + ":" +
         platform::FormatGeneral(s, 7);
}

// The upper limit comes first and the lower one last, so an empty profile with count 0 still gives
// 1.
std::int32_t ClampTraceNumber(std::int32_t n, std::int32_t traceCount) {
  if (n > traceCount) n = traceCount;
  return n < 1 ? 1 : n;
}

// The read call takes no path, so both names go into Header first. Header then describes this data
// file until another one is loaded.
void ReadParameterFileOfDataFile(const std::string& dataFile) {
  Header.ParameterFileName = ParameterFileNameOf(dataFile);
  Header.FourthParameterFileName = Header.ParameterFileName;
  ReadFileHeaderRecord(1, 1, 0);
}

// The parameter file is read before the data file is opened, because the range test and the sample
// count of the read come from Header. An empty name counts as nothing to show and gives true.
bool LoadTraceHeaderForDisplay(const std::string& dataFile, std::int32_t n) {
  if (dataFile.empty()) return true;
  ReadParameterFileOfDataFile(dataFile);
  platform::TBinaryFile in;
  in.Assign(dataFile);
  if (!in.OpenRead(TraceRecordLength())) {
    in.IOResult();
    platform::ShowError("error during opening input file " + dataFile);
    return false;
  }
  // A number outside the profile is no error: nothing is read, the trace buffer keeps its content
  // and the result is still true. Records count from 0, so trace 1 is sought at position 0.
  if (n >= 1 && n <= Header.TraceCount) {
    Seek64(in, static_cast<std::int64_t>(n) - 1);
    ReadTraceRecord(in, TraceIo.TraceSamples.data(), Header.SamplesPerTrace);
  }
  in.Close();
  in.IOResult();
  return true;
}

TTraceHeaderPanels PanelsForUpdateType(const std::string& t, bool considerBlank, int gpsTimesFormat) {
  TTraceHeaderPanels p;
  // For Marker-GPS the consider-blank switch selects the file format instead: on means M-Master,
  // off means NMEA. Only the NMEA form gets the degree and latitude choices here, and
  // RunFileSource makes the same distinction when it picks the import.
  const bool markerNmea = t == "Marker-GPS" && !considerBlank;
  p.NoDegree = In(t, {"IDS-GPS", "PulseEkko-GPS", "UTSI-GPS", "Geode-GPS", "GSSI-GPS", "GPS-times",
                      "GPS-times spatial interpol.", "CSV-GPS"}) ||
               markerNmea;
  p.ConsiderBlank = In(t, {"IDS-GPS", "Marker-GPS"});
  if (t == "Marker-GPS") {
    p.ConsiderBlankCaption = "M-Master-Format";
    p.ConsiderBlankHint =
        "if activated the M-Marker-Format will be used - otherwise the standard NMEA-format";
  }
  if (t == "circle" || t == "RAMAC-borehole") p.Circle = true;
  // The midpoint edits of the circle serve here as the positions of the two boreholes, hence the
  // changed labels and hints.
  if (t == "RAMAC-borehole") {
    p.XMidLabel = "pos-borehole 1:";
    p.YMidLabel = "pos-borehole 2:";
    p.XMidHint = "enter the x-position of the 1. borehole";
    p.YMidHint = "enter the x-position of the 2. borehole";
  }
  if (In(t, {"UTM-conversion", "UTM-DEGREE-conversion", "national conversion"})) {
    p.Utm = t != "national conversion";
    p.NationalConversion = t == "national conversion";
    // Conversions read coordinates already in the headers, so the hint asks where the latitude is
    // stored. The imports below share the same control but ask where it shall be stored.
    p.Latitude = true;
    p.LatitudeHint = kLatitudeWhereStored;
    p.ForceDistinctZone = t == "UTM-DEGREE-conversion";
  }
  if (In(t, {"RAMAC-GPS", "WSKTRANS-GPS", "CSV-GPS", "IDS-GEOX", "IDS-GEC", "IDS-GPS", "UTSI-GPS",
             "PulseEkko-GPS", "Geode-GPS", "GSSI-GPS", "DB-GPS"}) ||
      markerNmea) {
    p.Latitude = true;
    p.LatitudeHint = kLatitudeWhereToStore;
    p.TraceDelay = In(t, {"RAMAC-GPS", "WSKTRANS-GPS", "CSV-GPS"});
  }
  p.AsciiInterpolUseDistances = t == "ASCII-file/interpol.";
  p.CalculateDistances = t == "calculate distancies";
  p.Topography = t == "topography (x,z values)";
  if (In(t, {"GPS-times", "GPS-times spatial interpol."})) {
    p.GpsTimes = true;
    // The latitude choice depends on the track format here, not on the type alone, so the panels
    // have to be worked out again when the format changes.
    p.Latitude = gpsTimesFormat == kTrackNmea || gpsTimesFormat == kTrackGpx;
  }
  if (t == "correct for offset in profile direction") p.CorrectOffset = true;
  // Borrows the panel of the offset correction for two plain values, so its labels are replaced
  // and the smoothing choice is switched off.
  if (t == "subtract constant value") {
    p.CorrectOffset = true;
    p.OffsetLabel = "x-value:";
    p.LatOffsetLabel = "y-value:";
    p.SmoothTraces = false;
  }
  p.Interpolation0Data = t == "interpolation 0-data";
  p.RadiusEnabled = t == "circle";
  p.MidEnabled = t == "circle" || t == "RAMAC-borehole";
  return p;
}

bool UpdateNeedsXYPlane(const std::string& t) {
  // Lists the types that are exempt from the plane check. A type missing here is checked, so a new
  // source that can handle z directions has to be added.
  static const std::set<std::string> free = {"ASCII-file",
                                             "ASCII-file/interpol.",
                                             "topography (x,z values)",
                                             "RAMAC-GPS",
                                             "WSKTRANS-GPS",
                                             "CSV-GPS",
                                             "IDS-GPS",
                                             "IDS-Times",
                                             "IDS-GEOX",
                                             "IDS-GEC",
                                             "PulseEkko-GPS",
                                             "UTSI-GPS",
                                             "GSSI-GPS",
                                             "Marker-GPS",
                                             "NWI-GPS",
                                             "Geode-GPS",
                                             "DB-GPS",
                                             "GPS-times",
                                             "GPS-times spatial interpol.",
                                             "RAMAC-borehole",
                                             "RAMAC-borehole/dev.",
                                             "tabella"};
  return !free.count(t);
}

bool RefuseOutsideXYPlane(const std::string& t) {
  if (!UpdateNeedsXYPlane(t)) return false;
  const auto isZ = [](const std::string& d) { return !d.empty() && (d[0] == 'Z' || d[0] == 'z'); };
  // Only the first letter of a direction counts, in either case. The circle is refused for a z
  // profile direction but accepted for a z constant direction. The answer rests on Header, so the
  // parameter file of the profile must be loaded before.
  if (isZ(Header.ProfileDirection) || (isZ(Header.ProfileConstantDirection) && t != "circle")) {
    platform::ShowError("actualizing trace header only possible for lines lying within the xy-plane");
    return true;
  }
  return false;
}

// The answer takes one of three forms: a filter when a file has to be chosen, a confirmation text
// when the headers are changed without one, and neither for "tabella", which only opens the table.
TTraceHeaderUpdateQuestion QuestionOfUpdateType(const std::string& t, int gpsTimesFormat) {
  TTraceHeaderUpdateQuestion q;
  q.Folder = AsciiFolder();
  static const std::vector<std::pair<std::string, std::string>> filters = {
      {"ASCII-file", "shot geometry files (*.DST)|*.DST"},
      {"ASCII-file/interpol.", "shot geometry files (*.DST)|*.DST"},
      {"topography (x,z values)", "Topography-data(*.TOP)|*.TOP|all files|*.*"},
      {"RAMAC-GPS", "GPS data (*.COR)|*.COR"},
      {"WSKTRANS-GPS", "GPS data (*.ut?)|*.ut;*.utm"},
      {"CSV-GPS", "GPS data (*.csv)|*.csv"},
      {"IDS-GPS", "GPS data (*.gps)|*.gps"},
      {"IDS-Times", "Times data (*.txt)|*.txt"},
      {"IDS-GEOX", "GPS data (*.geox)|*.geox"},
      {"IDS-GEC", "GPS data (*.gec)|*.gec"},
      {"PulseEkko-GPS", "GPS data (*.gps,*.gp2)|*.gps;*.gp2"},
      {"UTSI-GPS", "GPS data (*.gps)|*.gps"},
      {"GSSI-GPS", "GPS data (*.dzg)|*.dzg"},
      {"Marker-GPS", "GPS data (*.txt,*.gps)|*.txt;*.gps"},
      {"NWI-GPS", "GPS data (*.nwi)|*.nwi"},
      {"Geode-GPS", "GPS data (*.log)|*.log"},
      {"DB-GPS", "GPS data (*.txt)|*.txt"},
      {"RAMAC-borehole", "RAMAC-borehole files (*.tlf)|*.tlf"},
      {"RAMAC-borehole/dev.", "RAMAC-borehole files (*.tlf)|*.tlf"},
  };
  for (const auto& [name, filter] : filters)
    if (t == name) q.Filter = filter;
  if (In(t, {"GPS-times", "GPS-times spatial interpol."}))
    q.Filter = gpsTimesFormat == kTrackGpx ? "gpx files (*.gpx)|*.gpx" : "gps files (*.*)|*.*";
  // These files come from the raw data folder, so the ASCII folder set at the top is replaced.
  if (t == "second profile marker positions") {
    q.Filter = "korvexw files (*.??T)|*.??T";
    q.Folder = Settings.ProjectDirectory + "/rohdata/";
  }
  if (!q.Filter.empty() || t == "tabella") return q;
  if (In(t, {"interpolation", "interpolation 0-data", "interpolation equal data"}))
    q.Confirmation = "you want to interpolate the traceheaders";
  else if (In(t, {"UTM-conversion", "UTM-DEGREE-conversion", "national conversion"}))
    q.Confirmation = "you want to perform a " + t;
  else
    q.Confirmation = "you want to actualize the trace header based on the " + t + " coordinates";
  return q;
}

namespace {

void ImportTable(bool& failed, const std::string& data, const TTraceHeaderUpdateOptions& o, int kind,
                 bool noDegree, std::int32_t delay, int latitude) {
  ImportGpsCoordinateTable(failed, data, o.File, delay, latitude, kind, noDegree);
}

void ImportLog(bool& failed, const std::string& data, const TTraceHeaderUpdateOptions& o, int kind) {
  ImportGpsAscii(failed, data, o.File, 0, o.LatitudeIndex, kind, o.ConsiderBlankGpsLines,
                 o.NoDegreeConversion);
}

void ImportTimes(bool& failed, const std::string& data, const TTraceHeaderUpdateOptions& o) {
  TGpsTimesOptions g;
  g.LatitudeAxis = o.LatitudeIndex;
  // The import is always started as interactive from here; the other settings come from the
  // caller's options.
  g.Interactive = true;
  g.CheckDeviation = o.GpsTimesCheckDeviation;
  g.UseLineParts = o.GpsTimesUseLineParts;
  g.CheckAccelerations = o.GpsTimesCheckAccelerations;
  g.PureLinear = o.GpsTimesLinear;
  g.Format = o.GpsTimesFormat;
  g.NoDegreeConversion = o.NoDegreeConversion;
  ImportGpsTimes(failed, data, o.File, g);
}

// The sources that read a file; false when the type is none of them.
bool RunFileSource(const std::string& data, const TTraceHeaderUpdateOptions& o, bool& failed) {
  // The return value only says whether the type was recognised. An import that went wrong still
  // returns true and reports through failed, which keeps RunTraceHeaderUpdate from trying the type
  // as a header operation.
  const std::string& t = o.Type;
  const int lat = o.LatitudeIndex;
  if (t == "ASCII-file") {
    ImportGeometryFile(failed, data, o.File, false);
  } else if (t == "ASCII-file/interpol.") {
    if (o.AsciiInterpolUseDistances)
      ImportGeometryFileByDistance(failed, data, o.File);
    else
      ImportGeometryFile(failed, data, o.File, true);
  } else if (t == "topography (x,z values)") {
    TTopographyOptions top;
    top.UpdateShotZ = o.TopographyShot;
    top.UpdateReceiverZ = o.TopographyReceiver;
    top.UseHeaderX = o.TopographyUseX;
    top.ApplyXZTopography = o.ApplyXZTopography;
    ImportTopography(failed, data, o.File, top);
  } else if (t == "RAMAC-GPS") {
    ImportTable(failed, data, o, kTableRamac, false, o.GpsTraceDelay, lat);
  } else if (t == "WSKTRANS-GPS") {
    ImportTable(failed, data, o, kTableWsktrans, false, o.GpsTraceDelay, lat);
  } else if (t == "CSV-GPS") {
    ImportTable(failed, data, o, kTableCsv, o.NoDegreeConversion, o.GpsTraceDelay, lat);
  } else if (t == "IDS-GEOX") {
    ImportTable(failed, data, o, kTableGeox, o.NoDegreeConversion, o.GpsTraceDelay, lat);
  } else if (t == "IDS-GEC") {
    ImportTable(failed, data, o, kTableGec, o.NoDegreeConversion, o.GpsTraceDelay, lat);
  } else if (t == "NWI-GPS") {
    // Delay and latitude are fixed at 0 for this source, in line with PanelsForUpdateType, which
    // offers neither for it.
    ImportTable(failed, data, o, kTableNwi, false, 0, 0);
  } else if (t == "DB-GPS") {
    ImportTable(failed, data, o, kTableDb, false, o.GpsTraceDelay, lat);
  } else if (t == "Marker-GPS" && o.ConsiderBlankGpsLines) {
    ImportTable(failed, data, o, kTableMMaster, false, 0, lat);
  } else if (t == "Marker-GPS") {
    // Reached only with the switch off, because the M-Master branch above tests the same type
    // first. The order of the two branches matters.
    ImportLog(failed, data, o, kGpsMarker);
  } else if (t == "IDS-GPS") {
    ImportLog(failed, data, o, kGpsIds);
  } else if (t == "PulseEkko-GPS") {
    // The file chosen decides between the two formats: an extension of GP2 in either case takes
    // the second one, and anything else, gps included, the first.
    ImportLog(failed, data, o, ExtractUpperExtension(o.File) == "GP2" ? kGpsPulseEkko2 : kGpsPulseEkko);
  } else if (t == "UTSI-GPS") {
    ImportLog(failed, data, o, kGpsUtsi);
  } else if (t == "GSSI-GPS") {
    ImportLog(failed, data, o, kGpsGssi);
  } else if (t == "Geode-GPS") {
    ImportLog(failed, data, o, kGpsGeode);
  } else if (t == "IDS-Times") {
    TColumnTable table;
    table.Channel = platform::Round32(Header.ChannelNumber);
    ImportTraceTimesFromColumns(failed, data, o.File, table);
  } else if (t == "GPS-times") {
    // Runs the step of "interpolation 0-data", but with 10 as the last argument, before the times
    // are imported. The spatial variant below differs only in leaving this step out.
    InterpolateTraceHeaderCoordinates(data, true, false, false, failed, 10);
    ImportTimes(failed, data, o);
  } else if (t == "GPS-times spatial interpol.") {
    ImportTimes(failed, data, o);
  } else {
    return false;
  }
  return true;
}

} // namespace

// Tries the groups of types in turn, and whatever no earlier branch claims ends up in
// ApplyTraceHeaderOperation under its own name. Done means only that the type was carried out;
// whether it succeeded is in failed, which is cleared at the start. Operation values come from the
// global TraceHeaderWindow, not from the options, so they must be set there before the call.
TTraceHeaderUpdateResult RunTraceHeaderUpdate(const std::string& data, const TTraceHeaderUpdateOptions& o,
                                              bool& failed) {
  failed = false;
  const std::string& t = o.Type;
  auto& w = TraceHeaderWindow;
  if (t == "tabella") return TTraceHeaderUpdateResult::OpenTable;
  if (t == "RAMAC-borehole" || t == "RAMAC-borehole/dev.") {
    // The two x positions are those of the "pos-borehole" edits.
    ImportRamacBorehole(failed, data, o.File, w.TraceHeaderOperationValue2, w.TraceHeaderOperationValue3,
                        t == "RAMAC-borehole/dev.");
    return TTraceHeaderUpdateResult::Done;
  }
  if (RunFileSource(data, o, failed)) return TTraceHeaderUpdateResult::Done;
  if (t == "second profile marker positions") {
    ApplySecondProfileMarkerPositions(data, o.File, failed);
    return TTraceHeaderUpdateResult::DoneWithoutReload;
  }
  if (t == "interpolation") {
    InterpolateTraceHeaderCoordinates(data, false, false, false, failed, 0);
  } else if (t == "interpolation 0-data") {
    InterpolateTraceHeaderCoordinates(data, true, false, false, failed, 0);
  } else if (t == "interpolation equal data") {
    // Two passes, alike except for the last argument, which is 0 in the first and 1 in the second.
    InterpolateTraceHeaderCoordinates(data, false, true, false, failed, 0);
    InterpolateTraceHeaderCoordinates(data, false, true, false, failed, 1);
  } else if (t == "UTM-DEGREE-conversion" && o.UtmZoneChoice == "zone") {
    // The choice still reads "zone", so no zone has been picked. The headers are not touched and
    // failed stays false, which leaves Refused as the only sign for the caller.
    platform::ShowError("no valid UTM-zone chosen");
    return TTraceHeaderUpdateResult::Refused;
  } else {
    // The national conversion stands for a group of operations, so the one chosen in the options
    // replaces the type text.
    const std::string operation = t == "national conversion" ? o.NationalConversion : t;
    ApplyTraceHeaderOperation(data, operation, failed, w.TraceHeaderOperationValue1,
                              w.TraceHeaderOperationValue2, w.TraceHeaderOperationValue3,
                              w.TraceHeaderOperationValue4);
  }
  return TTraceHeaderUpdateResult::Done;
}

// Gives the n-th marked trace of the data file the header of the n-th marked trace of the second
// profile. With markers at 10, 40 and 70 here and at 5 and 25 there, trace 10 takes the header of
// 5, trace 40 that of 25, and trace 70 loses its marker.
void ApplySecondProfileMarkerPositions(const std::string& data, const std::string& second, bool& failed) {
  failed = false;
  LoadProfileParameters(second);
  std::vector<TTraceHeaderRecord> partners;
  if (!ReadAllTraceHeaders(second, partners)) {
    platform::ShowError("error during opening input file " + second);
    failed = true;
    // Header was switched to the second profile for reading, so the data file's parameters come
    // back on this path too.
    LoadProfileParameters(data);
    return;
  }
  std::erase_if(partners, [](const TTraceHeaderRecord& h) { return h.Marker == 0; });
  // Must come before the rewrite, since Change takes the sample count from Header and needs the
  // one of the data file.
  LoadProfileParameters(data);
  std::size_t next = 0;
  TTraceHeaderRewrite r;
  r.Change = [&](std::int32_t i, TTraceHeaderRecord& h) {
    // Unmarked traces keep their header and use up no partner. The pairing counts calls through
    // next, so it depends on the traces being visited in ascending order.
    if (h.Marker == 0) return;
    if (next >= partners.size()) {
      h.Marker = 0;
      return;
    }
    TTraceHeaderRecord p = partners[next++];
    // The partner's header replaces the whole record, marker value included. Trace number, sample
    // count, time delay and gain belong to the samples of this file and are put back first.
    p.TraceNumber = i;
    p.SampleCount = Header.SamplesPerTrace;
    p.TimeDelay = h.TimeDelay;
    p.Gain = h.Gain;
    h = p;
  };
  failed = !RewriteTraceHeaders(data, r);
}
