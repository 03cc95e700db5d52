#include "datafile/ProjectTree.h"

#include "datafile/FileHeader.h"
#include "model/Settings.h"
#include "platform/Paths.h"
#include "platform/Rounding.h"

#include <cmath>
#include <limits>
#include <optional>

namespace {

// Upper-casing of names changes only the letters a..z.
std::string UpperAscii(std::string s) {
  for (char& ch : s)
    if (ch >= 'a' && ch <= 'z') ch = static_cast<char>(ch - 32);
  return s;
}

void PadWithUnderscore(std::string& s, std::size_t length) {
  if (s.size() < length) s.append(length - s.size(), '_');
}

void CutTo(std::string& s, std::size_t length) {
  if (s.size() > length) s.resize(length);
}

// Every profile name is 8 to 76 characters: a longer one is cut, a shorter
// one padded with "_".
std::string ApplyLengthRule(std::string s) {
  if (s.size() > 7)
    CutTo(s, 76);
  else
    PadWithUnderscore(s, 8);
  return s;
}

std::string UpToFirstDot(const std::string& s) { return s.substr(0, s.find('.')); }

// A name taken from the user or from an instrument file is reduced to one
// name component, so that "../x" or a full instrument path cannot lead the
// new profile out of its folder.
std::string NameComponent(const std::string& s) { return platform::SafeFileNameComponent(s); }

// Last guard for characters that would split the name into folders; they can
// only come from a foreign header's direction text.
std::string KeepInFolder(std::string s) {
  for (char& ch : s)
    if (ch == '/' || ch == '\\' || ch == '\0') ch = '_';
  return s;
}

char FirstLetterUpper(const std::string& s) {
  if (s.empty()) return '\0';
  char ch = s[0];
  return ch >= 'a' && ch <= 'z' ? static_cast<char>(ch - 32) : ch;
}

std::optional<double> StartCoordinateOf(const std::string& direction) {
  switch (FirstLetterUpper(direction)) {
  case 'X':
    return Header.XStart;
  case 'Y':
    return Header.YStart;
  case 'Z':
    return Header.ZStart;
  default:
    return std::nullopt;
  }
}

double ConstantDirectionStart() { return StartCoordinateOf(Header.ProfileConstantDirection).value_or(0.0); }

std::string DirectionLetter() {
  char ch = FirstLetterUpper(Header.ProfileConstantDirection);
  return ch ? std::string(1, ch) : std::string();
}

// A coordinate that is not finite, or beyond single precision where a
// single is asked for (a damaged header), would never leave the scaling loops
// below; it counts as 0.
double FiniteOrZero(double c) { return std::isfinite(c) ? c : 0.0; }
float SingleOrZero(double c) {
  return std::isfinite(c) && std::fabs(c) <= std::numeric_limits<float>::max() ? static_cast<float>(c) : 0.0f;
}

// Zero-offset data take the start of the line as their shot position; shot
// data keep the position of their shot.
void SetShotPositionFromProfileStart() {
  int t = Header.DataType;
  if (t == 1 || t == 2 || t == 5 || t == 6) return;
  if (auto start = StartCoordinateOf(Header.ProfileDirection)) Header.ShotPosition = SingleOrZero(*start);
}

std::string DigitsPadded(std::int64_t n, std::size_t width) {
  std::string text = std::to_string(n < 0 ? -n : n);
  if (text.size() < width) text.insert(0, width - text.size(), '0');
  return text;
}

// Six characters from the constant-direction coordinate: scaled into
// 1 <= |c| < 1000000, rounded, padded with "0", and a negative value
// carries "-" in the sixth place when the digits leave room for it.
std::string CoordinateCode(float factor) {
  SetShotPositionFromProfileStart();
  float c = SingleOrZero(ConstantDirectionStart() * factor);
  bool negative = !(c >= 0);
  while (std::fabs(c) >= 1000000.0f)
    c = static_cast<float>(c * 0.1);
  while (std::fabs(c) > 0 && std::fabs(c) < 1)
    c = static_cast<float>(c * 10.0);
  std::int64_t n = platform::Round(c);
  std::string text = std::to_string(n < 0 ? -n : n);
  while (text.size() < 6)
    text.insert(0, text.size() == 5 && negative ? "-" : "0");
  return text;
}

std::string LineNumberCode() {
  std::string text = std::to_string(Header.LineNumber);
  if (text.size() == 1) text.insert(0, "0");
  return text;
}

std::string SignLetter(bool negative) { return negative ? "N" : "P"; }

std::string ProcdataDirectory() { return ProjectSubdirectory(Settings.ProjectDirectory, "PROCDATA"); }

std::string RawDataFolderForImport() {
  if (!ProjectTree.RawDataDirectory.empty()) return ProjectTree.RawDataDirectory;
  return ProjectSubdirectory(Settings.ProjectDirectory, "ROHDATA");
}

// The folder test and creation never change the working folder; the
// program directory is made current afterwards, as the dialogs expect.
void EnterProgramDirectory() {
  if (!Settings.ProgramDirectory.empty()) platform::SetCurrentDirectory(Settings.ProgramDirectory);
}

std::string UpperBaseNameOf(const std::string& dataFile) {
  return UpperAscii(UpToFirstDot(platform::ExtractFileName(dataFile)));
}

bool IsDigit(char ch) { return ch >= '0' && ch <= '9'; }

// The label of "<base>.nnT" when name is exactly that file of base.
std::optional<int> LabelOfProcessedFile(const std::string& name, const std::string& base) {
  if (name.size() != base.size() + 4) return std::nullopt;
  std::string upper = UpperAscii(name);
  if (upper.compare(0, base.size(), base) != 0 || upper[base.size()] != '.' || upper.back() != 'T')
    return std::nullopt;
  char d1 = upper[base.size() + 1], d2 = upper[base.size() + 2];
  if (!IsDigit(d1) || !IsDigit(d2)) return std::nullopt;
  return (d1 - '0') * 10 + (d2 - '0');
}

} // namespace

std::string ProjectSubdirectory(const std::string& directory, const std::string& folder) {
  return platform::ResolveExisting(platform::JoinPath(directory, folder));
}

void CreateProjectSubdirectories(const std::string& directory) {
  // Only the folders are made: a project directory that does not exist is
  // not created behind the user's back.
  if (platform::DirectoryExists(directory)) {
    for (const char* folder : kProjectSubdirectories) {
      std::string path = ProjectSubdirectory(directory, folder);
      if (!platform::DirectoryExists(path)) platform::CreateDirectories(path);
    }
  }
  ProjectTree.RawDataPathPrefix = ProjectSubdirectory(directory, "ROHDATA") + "/";
  EnterProgramDirectory();
}

void CheckProjectSubdirectories(const std::string& directory, bool& missing) {
  missing = false;
  for (std::size_t i = 0; i < 5; ++i)
    if (!platform::DirectoryExists(ProjectSubdirectory(directory, kProjectSubdirectories[i]))) missing = true;
  EnterProgramDirectory();
}

void ScanUsedProcdataExtensions(TUsedLabelFlags& flags) {
  flags.fill(false);
  const std::string& primary = Header.DataFileNames[1];
  if (primary.empty()) return;
  std::string base = UpperBaseNameOf(primary);
  // An fk spectrum shown as the primary line stands for the real input.
  if (base == "DUMMYFK" && !ProjectNameInputs.SavedInputDataFileName.empty())
    base = UpperBaseNameOf(ProjectNameInputs.SavedInputDataFileName);
  ProjectTree.DataFileBaseName = base;

  // The files are compared with the base literally, so that a name holding
  // "*" or "?" cannot match the labels of other profiles.
  for (const std::string& name : platform::FindFiles(ProcdataDirectory(), "*.??T"))
    if (auto label = LabelOfProcessedFile(name, base)) flags[static_cast<std::size_t>(*label)] = true;
}

std::string ComposeProfileName(const std::string& name, bool withLineNumber, bool withCoordinate,
                               float factor) {
  std::string s = name;
  if (!withLineNumber && !withCoordinate) {
    s = UpperAscii(ApplyLengthRule(s));
  } else if (withLineNumber && withCoordinate) {
    if (s.size() < 2)
      PadWithUnderscore(s, 2);
    else
      CutTo(s, 68);
    s = UpperAscii(s);
    s += CoordinateCode(factor);
    s += LineNumberCode();
    s = ApplyLengthRule(s);
  } else if (withLineNumber) {
    if (s.size() < 6)
      PadWithUnderscore(s, 6);
    else if (s.size() <= 73)
      s += "_";
    else
      CutTo(s, 74);
    s = UpperAscii(s);
    s += LineNumberCode().substr(0, 2);
  } else {
    if (s.size() < 2)
      PadWithUnderscore(s, 2);
    else
      CutTo(s, 70);
    s = UpperAscii(s);
    s += CoordinateCode(factor);
    s = ApplyLengthRule(s);
  }
  return ApplyLengthRule(s);
}

std::string BuildAutomaticName() {
  SetShotPositionFromProfileStart();
  float c = SingleOrZero(ConstantDirectionStart() * Header.FileNameFactor);
  bool negative = !(c >= 0);
  while (std::fabs(c) >= 10000.0f)
    c = static_cast<float>(c * 0.1);
  while (std::fabs(c) > 0 && std::fabs(c) < 1)
    c = static_cast<float>(c * 10.0);
  if (std::fabs(c) > 9999.0f) c = std::copysign(9999.0f, c);
  std::string name = DirectionLetter() + SignLetter(negative) + DigitsPadded(platform::Round(c), 4);
  return ApplyLengthRule(name + LineNumberCode());
}

std::string BuildAutomaticLongName() {
  SetShotPositionFromProfileStart();
  double c = FiniteOrZero(ConstantDirectionStart() * static_cast<double>(Header.FileNameFactor));
  bool negative = !(c >= 0);
  while (std::fabs(c) >= 10000000.0)
    c *= 0.1;
  c *= 100;
  if (std::fabs(c) > 999999999.0) c = std::copysign(999999999.0, c);
  std::string digits = DigitsPadded(platform::Round(c), 9);
  digits.insert(7, "_"); // the last two digits are hundredths
  return ApplyLengthRule(DirectionLetter() + SignLetter(negative) + digits + LineNumberCode());
}

void BuildImportFileNames(bool withLineNumber, float factor) {
  const std::string& mode = Header.FileNameSpecification;
  std::string typed = NameComponent(ProjectNameInputs.OutputNameInput);
  std::string name;
  if (mode == "manual input") {
    name = ComposeProfileName(typed, withLineNumber, false, factor);
  } else if (mode == "manual/automatic1") {
    name = ComposeProfileName(typed, withLineNumber, true, factor);
  } else if (mode == "manual/automatic2") {
    name = ComposeProfileName(typed, true, true, factor);
  } else if (mode == "original name") {
    std::string line = UpToFirstDot(NameComponent(ProjectNameInputs.ActualLineName));
    name = ComposeProfileName(line, withLineNumber, false, factor);
    if (!typed.empty()) name = typed + name;
  } else if (mode == "automatic long name") {
    name = BuildAutomaticLongName();
  } else {
    name = BuildAutomaticName();
  }
  name = KeepInFolder(ApplyLengthRule(name));

  std::string folder = RawDataFolderForImport();
  Header.SecondParameterFileName = platform::JoinPath(folder, name + ".PAR");
  ProjectTree.ImportDataFileName = platform::JoinPath(folder, name + ".DAT");
}

void BuildProcdataFileNames(bool withLineNumber, float factor) {
  const std::string& mode = Header.FileNameSpecification;
  std::string typed = NameComponent(ProjectNameInputs.OutputNameInput);
  std::string name;
  if (mode == "manual input") {
    name = ComposeProfileName(typed, withLineNumber, false, factor);
  } else if (mode == "manual/automatic1") {
    name = ComposeProfileName(typed, false, true, factor);
  } else if (mode == "manual/automatic2") {
    name = ComposeProfileName(typed, true, true, factor);
  } else {
    name = BuildAutomaticName();
    name[0] = 'T'; // generated data are marked as time slices
  }
  name = KeepInFolder(ApplyLengthRule(name));

  std::string folder = ProcdataDirectory();
  ProjectTree.GeneratedParameterFileName = platform::JoinPath(folder, name + ".00R");
  ProjectTree.GeneratedDataFileName = platform::JoinPath(folder, name + ".00T");
}
