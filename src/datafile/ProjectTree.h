// The project tree (ROHDATA, PROCDATA, ASCII, LINEDATA, MODEL, ORIGINAL below
// the project directory), the processing labels of the current profile that
// are already in use, and the names of new profiles by the file-naming mode
// (FileNameSpecification of the header): a typed name, the instrument file's
// own name, or a name composed from the line's coordinates and line number.
#pragma once
#include <array>
#include <cstdint>
#include <string>

// Names set by the import dialog, the 2D window and the processing engine
// that the name builders and the label scan read. They live here until those
// units exist and take them over.
struct TProjectNameInputs {
  // The name typed in the import dialog for new profiles.
  std::string OutputNameInput;
  // The instrument file of the line being imported (a folder part is ignored).
  std::string ActualLineName;
  // A step's real input, saved while it works on temporary files (fk spectra).
  std::string SavedInputDataFileName;
  // The second profile of the two-profile trace-editing steps ("mix
  // profile", "insert profile", "replace") and its parameter file.
  std::string SecondDataFileName;
  std::string SecondDataParameterFileName;
  // The topography file loaded for the topography steps ("" when none).
  std::string TopographyFileName;
};

inline TProjectNameInputs ProjectNameInputs;

struct TProjectTreeGlobals {
  // <project>/ROHDATA, set by the import before it builds names.
  std::string RawDataDirectory;
  // <project>/ROHDATA/ with the trailing "/", set by CreateProjectSubdirectories.
  std::string RawDataPathPrefix;
  // Data file of an import; its parameter file goes to Header.SecondParameterFileName.
  std::string ImportDataFileName;
  // Parameter and data file of a profile generated from scratch (time slices).
  std::string GeneratedParameterFileName;
  std::string GeneratedDataFileName;
  // Upper-cased name of the current data file without folder and extension.
  std::string DataFileBaseName;
};

inline TProjectTreeGlobals ProjectTree;

inline constexpr int kProcessingLabelCount = 100;
// Flag n is set when label n (0..99) of the current profile exists.
using TUsedLabelFlags = std::array<bool, kProcessingLabelCount>;

// The fixed folders, in the order they are created.
inline constexpr std::array<const char*, 6> kProjectSubdirectories = {"ROHDATA",  "PROCDATA", "ASCII",
                                                                      "LINEDATA", "MODEL",    "ORIGINAL"};

// A fixed folder of a project: the existing spelling when one matches
// case-blind, else the folder as it is created.
std::string ProjectSubdirectory(const std::string& directory, const std::string& folder);

// Creates the missing folders of an existing project directory (errors are
// ignored); sets RawDataPathPrefix; leaves the program directory current.
void CreateProjectSubdirectories(const std::string& directory);
// missing := any of ROHDATA, PROCDATA, ASCII, LINEDATA, MODEL is absent
// (ORIGINAL is not required).
void CheckProjectSubdirectories(const std::string& directory, bool& missing);

// Which labels <project>/PROCDATA/<base>.nnT of the current profile
// (DataFileNames[1]) exist; sets DataFileBaseName.
void ScanUsedProcdataExtensions(TUsedLabelFlags& flags);

// The name of an imported profile by the naming mode: sets
// Header.SecondParameterFileName := <RawDataDirectory>/<name>.PAR and
// ImportDataFileName := <RawDataDirectory>/<name>.DAT.
void BuildImportFileNames(bool withLineNumber, float factor);
// The name of a generated profile: GeneratedParameterFileName :=
// <project>/PROCDATA/<name>.00R, GeneratedDataFileName := ... .00T.
void BuildProcdataFileNames(bool withLineNumber, float factor);

// A profile name from a base name with the coordinate code and/or the
// line-number code appended; 8 to 76 characters, upper case.
std::string ComposeProfileName(const std::string& name, bool withLineNumber, bool withCoordinate,
                               float factor);
// "YP012305": constant direction, sign, four digits of the coordinate, line.
std::string BuildAutomaticName();
// "YP0000123_4505": as above with seven digits and hundredths.
std::string BuildAutomaticLongName();
