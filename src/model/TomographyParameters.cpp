/*
 * Fills, names, saves and loads the parameter records of tomography and ray tracing. The
 * tomography record goes to disk as its raw packed bytes, so its layout in memory is the file
 * format. Writing and reading both take their path from TomographyParameterFileName, which keeps
 * them on the same file, and the model names inside the record are reached through the
 * length-prefixed string helpers.
 */
#include "model/TomographyParameters.h"

#include "base/ShortString.h"
#include "model/Settings.h"
#include "platform/BinaryFile.h"
#include "platform/Dialogs.h"
#include "platform/Paths.h"
#include "platform/SafeRewrite.h"

#include <cstring>

void InitTomographyParameters(TTomographyParameterRecord& rec) {
  // Clearing the whole record first also zeroes the spare bytes and both model names, so nothing
  // of an earlier model reaches the file.
  rec = TTomographyParameterRecord{};
  // The panel opens with a raster of 1 distance unit, so that a first run
  // with the panel's values has a raster at all.
  rec.SpaceIncrement = 1;
  rec.MaxIterations = 10;
  rec.ConvergenceSearch = 5;
  rec.StartCurvedRay = 1;
  rec.DefaultModelChange = 50;
  rec.ModelChangeA = 1;
  rec.ModelChangeB = 0.1f;
  rec.MaxTime = 1000;
  rec.Threshold = 0.001f;
  rec.DefaultDataVariance = 0.01f;
  rec.MaxBeamWidth = 10;
  rec.StatCriterium = 1;
  rec.CheckNoRayArea = 1;
  rec.CurvedRay = 1;
}

void InitRayParameterRecord(TRayParameterRecord& rec) { rec = TRayParameterRecord{}; }

std::string TomographyStartModelName(const TTomographyParameterRecord& rec) {
  return LoadShortString(rec.StartModelName, kTomographyNameLength);
}
std::string TomographyFinalModelName(const TTomographyParameterRecord& rec) {
  return LoadShortString(rec.FinalModelName, kTomographyNameLength);
}
void SetTomographyModelNames(TTomographyParameterRecord& rec, const std::string& start, const std::string& final) {
  StoreShortString(rec.StartModelName, kTomographyNameLength, start);
  StoreShortString(rec.FinalModelName, kTomographyNameLength, final);
}

std::string TomographyParameterFileName(const std::string& name) {
  const std::string safe = platform::SafeFileNameComponent(name);
  // An empty result tells both callers that the name cannot be used; without this test the path
  // would be just ".TOR" in the MODEL folder.
  if (safe.empty()) return {};
  return platform::JoinPath(platform::JoinPath(Settings.ProjectDirectory, "MODEL"), safe + ".TOR");
}

bool WriteTomographyParameterFile(const TTomographyParameterRecord& rec, const std::string& name) {
  if (name.empty()) return true;
  const std::string file = TomographyParameterFileName(name);
  if (file.empty() ||
      !platform::WriteFileSafely(file, std::string_view(reinterpret_cast<const char*>(&rec), sizeof rec))) {
    // With no usable path the message falls back to the name as given.
    platform::ShowError("error during writing file " + (file.empty() ? name : file));
    return false;
  }
  return true;
}

// Unlike writing, an empty name counts as failure here, and no failure shows a message; the caller
// has to act on the result.
bool ReadTomographyParameterFile(TTomographyParameterRecord& rec, const std::string& name) {
  if (name.empty()) return false;
  const std::string file = TomographyParameterFileName(name);
  if (file.empty()) return false;
  platform::TBinaryFile f(file);
  if (!f.OpenRead(1)) return false;
  TTomographyParameterRecord read;
  const std::int64_t got = f.ReadBytes(&read, sizeof read);
  f.Close();
  if (got != static_cast<std::int64_t>(sizeof read)) return false;
  // The length byte comes from the file and may be up to 255, but only 20 characters follow it in
  // the field. Cutting it here keeps later name reads inside the field.
  for (std::uint8_t* text : {read.StartModelName, read.FinalModelName})
    if (text[0] > kTomographyNameLength) text[0] = kTomographyNameLength;
  rec = read;
  return true;
}
