// The input formats of the import dialog: the names its format box offers,
// the names a user may type besides them, the numeric format code each name
// runs in the conversion engine, the formats a direct import recognises,
// and the open-dialog filter of each format. Also the fixed item lists of
// the dialog's other boxes, which the settings transfer compares against.
// Plain data and routines; names compare exactly (case matters).
#pragma once
#include <array>
#include <cstdint>
#include <string>

inline constexpr int kImportFormatNameCount = 44;
// The items of the format box, in their order.
extern const std::array<const char*, kImportFormatNameCount> kImportFormatNames;

// Items of the "FREE XXBIT" sample-width group, in their order.
inline constexpr std::array<const char*, 5> kFreeBitItems = {"8 bit", "16 bit", "32 bit", "32 bit FP",
                                                             "64 bit FP"};

// How Start deals with a format name.
enum class TImportDispatch {
  Convert,       // ConvertInputFiles with Code
  Radar3D,       // the 3D-radar importers (".3dr" or ".vol" files)
  ScsiTape,      // the SCSI tape input window
  NotImplemented // "sorry format ... is not implemented until now"
};

struct TImportFormatChoice {
  TImportDispatch Dispatch = TImportDispatch::NotImplemented;
  std::int32_t Code = 0;
};

// The dispatch of a format name. freeBitItem is the chosen item of the
// "FREE XXBIT" width group ("" when none is chosen).
TImportFormatChoice ImportFormatChoiceOf(const std::string& name, const std::string& freeBitItem);

// The warning for a name no reader exists for.
std::string NotImplementedFormatMessage(const std::string& name);

// The codes that start a direct import (a file named on the command line
// or opened directly in the 2D window).
bool IsDirectImportFormatCode(std::int32_t code);
// The format name of a direct-import code; fileName tells the two MALA
// variants apart by its last character. "" for another code.
std::string DirectImportFormatName(std::int32_t code, const std::string& fileName);

// The open-dialog filter of a format ("label|pattern|label|pattern").
// radar3drFiles is the "3dr-format" box of "3D-Radar".
std::string GetImportFileFilter(const std::string& formatName, bool radar3drFiles);

// Fixed item lists of the dialog.
inline constexpr std::array<const char*, 6> kFileNameSpecItems = {"automatic name",    "manual input",
                                                                  "manual/automatic1", "manual/automatic2",
                                                                  "original name",     "automatic long name"};
inline constexpr std::array<const char*, 2> kOutputFormatItems = {"new 16 bit integer",
                                                                  "new 32 bit floating point"};
inline constexpr std::array<const char*, 6> kSegyDataFormatItems = {
    "4 byte ibm", "4 byte integer", "2 byte integer", "4 byte fixed", "4 byte IEEE", "1 byte integer"};
// "µs" is stored as the 8-bit text of the system (byte 181).
inline constexpr std::array<const char*, 5> kTimeDimItems = {"ps", "ns", "\xB5s", "ms", "distance-dim."};
inline constexpr std::array<const char*, 10> kConversionSequenceItems = {"no",
                                                                         "combine lines/shots",
                                                                         "parallel lines",
                                                                         "inline lines",
                                                                         "several lines",
                                                                         "geometry file",
                                                                         "geometry filelist",
                                                                         "3D-file equidistant",
                                                                         "multichannel",
                                                                         "multi components"};
inline constexpr std::array<const char*, 6> kDistDimItems = {"MM", "CM", "METER", "INCH", "FOOT", "TRACENR."};
inline constexpr std::array<const char*, 3> kDirectionItems = {"X", "Y", "Z"};
inline constexpr std::array<const char*, 7> kDataTypeItems = {
    "const.offset", "single shot",           "several shots",  "3D-const.offset",
    "timeslice",    "single shot/boreholes", "single shot/VSP"};
inline constexpr std::array<const char*, 18> kUpdateTraceHeaderItems = {
    "no",      "fileheader", "ASCII-file",    "ASCII-file/int.", "RAMAC-GPS", "WSKTRANS-GPS",
    "CSV-GPS", "IDS-GPS",    "PulseEkko-GPS", "UTSI-GPS",        "GPS-times", "GPS-times spatial interpol.",
    "NWI-GPS", "Geode-GPS",  "GSSI-GPS",      "Marker-GPS",      "IDS-GEOX",  "IDS-GEC"};
// The conversions of the design; the two CH1903+ items are appended when
// the dialog is created.
inline constexpr std::array<const char*, 5> kUtmConversionItems = {
    "no", "UTM-conversion", "UTM-DEGREE-conversion", "RD-conversion (netherlands)", "Swiss CH1903"};
inline constexpr std::array<const char*, 2> kAppendedUtmConversionItems = {"Swiss CH1903+_LV95",
                                                                           "Swiss CH1903+_LV03"};
inline constexpr std::array<const char*, 2> kLatitudeCoordinateItems = {"x-coord", "y-coord"};
inline constexpr std::array<const char*, 3> kSmoothDirectionItems = {"back", "middle", "forward"};
