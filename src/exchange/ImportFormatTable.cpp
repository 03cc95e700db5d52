/*
 * Maps import format names to what the program does with them. A name, plus a width item for the
 * free binary format, resolves to a dispatch kind and a numeric format code. In the other
 * direction, a direct-import code and a file name give back a format name. A format name also
 * selects the filter string for choosing files. The functions only read constant tables and their
 * arguments, so they share no changing state and can be called in any order. The tables are linked
 * by exact spelling alone: a name changed in one of them must be changed in the others and in the
 * literals the functions compare with.
 */
#include "exchange/ImportFormatTable.h"

// Apart from "FREE XXBIT" and "3D-Radar", which ImportFormatChoiceOf handles itself, each name
// here needs a row in kFixedCodes, or choosing it finds no format. The length is fixed by
// kImportFormatNameCount: an entry too many does not compile, while one too few leaves a null
// pointer at the end, so change the count together with the list.
const std::array<const char*, kImportFormatNameCount> kImportFormatNames = {"SEGY",
                                                                            "SEG2",
                                                                            "SEG2-RADAR",
                                                                            "RADAN",
                                                                            "VIY",
                                                                            "GEOSCANNERS_GSF",
                                                                            "PULSEEKKO",
                                                                            "MALA RD3",
                                                                            "MALA RD6",
                                                                            "MALA RD7",
                                                                            "IDS",
                                                                            "UTSI",
                                                                            "INFRASENSE",
                                                                            "SEGY-PRISM",
                                                                            "GEOSCAN32",
                                                                            "IMPULSERADAR",
                                                                            "BGREMRNEW",
                                                                            "BGREMRHELI",
                                                                            "DMTKR",
                                                                            "BGRBHRU",
                                                                            "SES",
                                                                            "ABEM",
                                                                            "DECOD",
                                                                            "SARA DRM",
                                                                            "NWF",
                                                                            "NICOLET",
                                                                            "YOKOGAWA",
                                                                            "FREE XXBIT",
                                                                            "HP-network",
                                                                            "ASCII-MATRIX-FREQ",
                                                                            "UWB-MEODAT",
                                                                            "ASCII-1COLUM",
                                                                            "ASCII-1COLUM-ALPS",
                                                                            "ASCII-3COLUMS",
                                                                            "ASCII-GEOTOMCG",
                                                                            "ASCII-MATRIX",
                                                                            "ASCII-3D-QUARVEN",
                                                                            "BITMAP",
                                                                            "FD-total wavefield",
                                                                            "3D-Radar",
                                                                            "OSU DZ2",
                                                                            "KGS",
                                                                            "JSF",
                                                                            "PS3-Sonne"};

namespace {

// Row type of both code tables below. Names are unique within a table but codes are not: "MALA
// RD3", "MALA RD7" and "RAMAC" all give 8, so a code alone cannot be turned back into the name
// that was chosen.
struct TNamedCode {
  // Compared as a whole and with case, so "segy" does not match "SEGY".
  const char* Name;
  std::int32_t Code;
};

// The names that run the engine with a fixed code: the box's items and the
// older names that are still accepted when typed or read from the settings.
constexpr TNamedCode kFixedCodes[] = {{"SEGY", 20},
                                      {"SEG2", 21},
                                      {"SEG2-RADAR", 21},
                                      {"RADAN", 1},
                                      {"VIY", 46},
                                      {"GEOSCANNERS_GSF", 45},
                                      {"PULSEEKKO", 5},
                                      {"MALA RD3", 8},
                                      {"MALA RD6", 33},
                                      {"MALA RD7", 8},
                                      {"IDS", 19},
                                      {"UTSI", 14},
                                      {"INFRASENSE", 16},
                                      {"SEGY-PRISM", 47},
                                      {"GEOSCAN32", 10},
                                      {"IMPULSERADAR", 48},
                                      {"BGREMRNEW", 12},
                                      {"BGREMRHELI", 15},
                                      {"DMTKR", 17},
                                      {"BGRBHRU", 18},
                                      {"SES", 36},
                                      {"ABEM", 9},
                                      {"DECOD", 51},
                                      {"SARA DRM", 52},
                                      {"NWF", 11},
                                      {"NICOLET", 13},
                                      {"YOKOGAWA", 22},
                                      {"HP-network", 40},
                                      {"ASCII-MATRIX-FREQ", 49},
                                      {"UWB-MEODAT", 38},
                                      {"ASCII-1COLUM", 31},
                                      {"ASCII-1COLUM-ALPS", 32},
                                      {"ASCII-3COLUMS", 37},
                                      {"ASCII-GEOTOMCG", 39},
                                      {"ASCII-MATRIX", 30},
                                      {"ASCII-3D-QUARVEN", 34},
                                      {"BITMAP", 50},
                                      {"FD-total wavefield", 35},
                                      {"OSU DZ2", 26},
                                      {"KGS", 27},
                                      {"JSF", 28},
                                      {"PS3-Sonne", 29},
                                      {"RADAN_ANALOG", 1},
                                      {"CSP", 3},
                                      {"BISON-2", 4},
                                      {"TRS2000", 6},
                                      {"BGREMR", 7},
                                      {"RAMAC", 8},
                                      {"RADSYS", 24}};

// "FREE XXBIT" by its width item; the two floating-point widths are not in
// item order.
constexpr TNamedCode kFreeBitCodes[] = {
    {"8 bit", 2}, {"16 bit", 23}, {"32 bit", 25}, {"32 bit FP", 42}, {"64 bit FP", 41}};

// Ties a format name to its file filter. The rows are separate from the code tables because
// several names with one code need different filters, as "MALA RD3" and "MALA RD7" do.
struct TNamedFilter {
  const char* Name;
  // Pairs of description and pattern separated by "|", with ";" between the patterns of one pair.
  // An odd number of parts would shift each later description into a pattern's place.
  const char* Filter;
};

// Holds only the formats with a filter of their own; a format without a row, such as "UTSI", still
// works and gets the general filter. Each row ends with the "*.*" pair so that files with unusual
// extensions can still be picked.
constexpr TNamedFilter kFilters[] = {{"RADAN", "GSSI dzt-files|*.dzt|original data|*.*"},
                                     {"RADAN_ANALOG", "GSSI dzt-files|*.dzt|original data|*.*"},
                                     {"PULSEEKKO", "Pulseekko dt1-files|*.dt1|original data|*.*"},
                                     {"RAMAC", "Mala rd3-files|*.rd3|original data|*.*"},
                                     {"MALA RD3", "Mala rd3-files|*.rd3|original data|*.*"},
                                     {"MALA RD7", "Mala rd7-files|*.rd7|original data|*.*"},
                                     {"MALA RD6", "Mala rd6-files|*.rd6|original data|*.*"},
                                     {"IMPULSERADAR", "IMPULSERADAR iprb-files|*.iprb|original data|*.*"},
                                     {"DECOD", "Decod files|*.*|original data|*.*"},
                                     {"GEOSCAN32", "Geoscan32 files|*.gpr*;*.prd|original data|*.*"},
                                     {"IDS", "IDS dt-files|*.dt|original data|*.*"},
                                     {"SEGY", "SEGY-files|*.sgy;*.seg;*.segy|original data|*.*"},
                                     {"SEGY-PRISM", "SEGY-files|*.sgy|original data|*.*"},
                                     {"SEG2", "SEG2-files|*.sg2;*.dat;*.rad;*.seg2|original data|*.*"},
                                     {"SEG2-RADAR", "SEG2-files|*.sg2;*.dat;*.rad;*.seg2|original data|*.*"},
                                     {"GEOSCANNERS_GSF", "Geoscanners gsf-files|*.gsf|original data|*.*"},
                                     {"VIY", "VIY sgpr-files|*.sgpr|original data|*.*"}};

} // namespace

// Resolves a format name in three stages: the names with their own dispatch kind, then the free
// binary format by its width, then the fixed codes. freeBitItem matters only for "FREE XXBIT" and
// is ignored otherwise.
TImportFormatChoice ImportFormatChoiceOf(const std::string& name, const std::string& freeBitItem) {
  // This name and the next have no row in kFixedCodes, so without these two tests they would end
  // as unknown. Their 0 is a filler, as no row of the code tables uses that code.
  if (name == "3D-Radar") return {TImportDispatch::Radar3D, 0};
  if (name == "RADAN_TAPE") return {TImportDispatch::ScsiTape, 0};
  if (name == "FREE XXBIT") {
    // The item's text is matched, not its position: "32 bit FP" gives 42 and "64 bit FP" gives 41.
    for (const auto& entry : kFreeBitCodes)
      if (freeBitItem == entry.Name) return {TImportDispatch::Convert, entry.Code};
    // An unknown or empty width ends here with a value-initialised choice instead of a guessed
    // width, since a wrong sample size would misread the file.
    return {};
  }
  // As the names are unique, the order of the rows does not affect the result.
  for (const auto& entry : kFixedCodes)
    if (name == entry.Name) return {TImportDispatch::Convert, entry.Code};
  // Reached by names in none of the tables, including the empty one; the caller gets the same
  // value-initialised choice as for an unknown width.
  return {};
}

// Puts the name into the text unchanged and does not check whether the format really is unknown;
// that is up to the caller.
std::string NotImplementedFormatMessage(const std::string& name) {
  return "sorry format " + name + " is not implemented until now";
}

// Accepts the same codes for which DirectImportFormatName has a name, so a new direct import needs
// a case in both switches. Having a reader code is not enough: 33, "MALA RD6", gives false.
bool IsDirectImportFormatCode(std::int32_t code) {
  switch (code) {
  case 1:
  case 5:
  case 8:
  case 10:
  case 14:
  case 19:
  case 20:
  case 21:
  case 48:
    return true;
  default:
    return false;
  }
}

// Each name returned for a known code leads back to that same code through ImportFormatChoiceOf.
// Where several names share a code one is picked: 21 gives "SEG2", not "SEG2-RADAR". Only code 8
// looks at fileName.
std::string DirectImportFormatName(std::int32_t code, const std::string& fileName) {
  switch (code) {
  case 1:
    return "RADAN";
  case 5:
    return "PULSEEKKO";
  case 8:
    // The last character decides: "line.rd7" gives "MALA RD7", "line.rd3" or an empty name "MALA
    // RD3". The empty test must come first because back() on an empty string is undefined. Both
    // names convert with code 8, but their file filters differ.
    return !fileName.empty() && fileName.back() == '7' ? "MALA RD7" : "MALA RD3";
  case 10:
    return "GEOSCAN32";
  case 14:
    return "UTSI";
  case 19:
    return "IDS";
  case 20:
    return "SEGY";
  case 21:
    return "SEG2";
  case 48:
    return "IMPULSERADAR";
  default:
    // The empty name matches no table row, so passing it on yields the general filter or an
    // unresolved choice.
    return "";
  }
}

// radar3drFiles chooses between the two file kinds of "3D-Radar" and has no effect on other
// formats.
std::string GetImportFileFilter(const std::string& formatName, bool radar3drFiles) {
  if (formatName == "3D-Radar")
    return radar3drFiles ? "3D-Radar 3dr files|*.3dr|original data|*.*"
                         : "3D-Radar volume files|*.vol|original data|*.*";
  for (const auto& entry : kFilters)
    if (formatName == entry.Name) return entry.Filter;
  // A missing row is no error: unknown names and formats without a filter of their own show all
  // files.
  return "original data|*.*";
}
