// The side files of the trace-header imports: the first byte chooses the
// import (geometry table by trace or by distance, each GPS log kind, each
// coordinate table layout, each timed-track format, topography, column
// times), the rest is the file, read onto a small profile.
#include "FuzzEntry.h"

#include "SyntheticProfile.h"

#include "geometry/GeometryFileImport.h"
#include "geometry/GpsAsciiImport.h"
#include "geometry/GpsCoordinateTables.h"
#include "geometry/GpsTimeImport.h"
#include "geometry/TopographyImport.h"
#include "model/Settings.h"

namespace fuzzing {

namespace {

// The position in this table and the next is part of the input encoding: reordering them changes
// what existing inputs and the seeds below select.
const int kLogKinds[] = {kGpsIds, kGpsPulseEkko, kGpsGeode, kGpsGssi, kGpsUtsi, kGpsMarker, kGpsPulseEkko2};
const int kTableTypes[] = {kTableRamac, kTableWsktrans, kTableCsv, kTableMMaster,
                           kTableNwi,   kTableGeox,     kTableGec, kTableDb};
// The sum is 23: two geometry imports, seven log kinds, eight table types, four track formats,
// then topography and column times. It must follow the sizes of the two tables above.
constexpr int kImports = 2 + 7 + 8 + 4 + 2;

} // namespace

// The leading escapes are octal: \11 is choice 9, the first coordinate table, \24 is 20, the last
// track format, and \25 is 21, topography.
std::vector<std::string> FuzzSeeds() {
  return {std::string(1, '\0') + "1 10 1 2 3 4 5 6\n3 30 7 8\n",
          std::string(1, '\1') + "0 0.25 10 0\n0 1.25 20 0\n",
          std::string(1, '\5') + "$GSSIS,2,-1\n$GPGGA,000320,4739.2552,N,12218.5815,W,0,00,,,M,,M,,*46\n",
          std::string(1, '\11') + "7\t2019-07-26\t16:58:43\t75.632\tN\t35.98\tW\t2663.650\tM\n",
          std::string(1, '\24') +
              "<trkpt lat=\"1\" lon=\"2\"><ele>9</ele><time>2020-01-01T10:00:00Z</time></trkpt>\n",
          std::string(1, '\25') + "0 10\n10 20\n"};
}

void FuzzOne(const std::string& bytes) {
  if (bytes.empty()) return;
  testsupport::ResetProfileGlobals();
  Settings.ProjectDirectory = Project().string();
  testsupport::TSyntheticProfile p;
  p.Folder = Project().string();
  p.Traces = 6;
  // Every second trace carries a marker and the times rise by 1 per trace, so imports that match
  // on either find something.
  p.Trace = [](int t, TTraceHeaderRecord& h) {
    h.Marker = t % 2 ? 101 : 0;
    h.TimeCollect = 36000 + t;
  };
  std::string data = testsupport::WriteSyntheticProfile(p);
  const std::string side = (Project() / "SIDE.GPS").string();
  WriteFile(side, bytes.substr(1));
  // The cast keeps bytes above 127 from giving a negative remainder. Byte 255 gives 255 % 23 = 2,
  // the first log kind.
  const int choice = static_cast<unsigned char>(bytes[0]) % kImports;
  bool failed = false;
  if (choice == 0) {
    ImportGeometryFile(failed, data, side, true);
  } else if (choice == 1) {
    ImportGeometryFileByDistance(failed, data, side);
  } else if (choice < 2 + 7) {
    // The flags come from the choice as well, so each log kind runs with one fixed combination:
    // choice 5 is kGpsGssi with all three remainder tests giving 1, false, false.
    ImportGpsAscii(failed, data, side, 1, choice % 2, kLogKinds[choice - 2], choice % 3 == 0,
                   choice % 4 == 0);
  } else if (choice < 2 + 7 + 8) {
    // Choices 9 to 16 map to table entries 0 to 7.
    ImportGpsCoordinateTable(failed, data, side, 1, choice % 2, kTableTypes[choice - 9], choice % 3 == 0);
  } else if (choice < 2 + 7 + 8 + 4) {
    TGpsTimesOptions o;
    // Choices 17 to 20 become formats 0 to 3.
    o.Format = choice - 17;
    o.CheckDeviation = o.UseLineParts = choice % 2 == 0;
    o.PureLinear = choice % 3 != 0;
    o.CheckAccelerations = true;
    ImportGpsTimes(failed, data, side, o);
  } else if (choice == kImports - 2) {
    TTopographyOptions o;
    o.UpdateShotZ = o.UpdateReceiverZ = o.ApplyXZTopography = o.DistanceAlongTopography = true;
    ImportTopography(failed, data, side, o);
  } else {
    ImportTraceTimesFromColumns(failed, data, side, TColumnTable{});
  }
}

} // namespace fuzzing
