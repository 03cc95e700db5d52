/*
 * Reads a three-component profile station by station and stores the polarisation angle and
 * linearity as two profiles of one trace per station. SaveThreeComponentPolarisation creates both
 * outputs under scratch names, fills and closes them, and has CommitOutputs put them in place with
 * their parameter files. A non-empty Scratch means that this code still has to delete that file,
 * which Discard does at the end. The header globals describe the input while traces are read and
 * written, and are changed to the output's geometry just before the parameter files are encoded.
 */
#include "analysis2d/ThreeComponentSave.h"

#include "base/NumberText.h"
#include "base/TextRoutines.h"
#include "datafile/File64.h"
#include "datafile/FileHeader.h"
#include "datafile/ProjectTree.h"
#include "datafile/SlotHeader.h"
#include "datafile/TraceRecord.h"
#include "model/PlotWindowState.h"
#include "model/Settings.h"
#include "platform/Dialogs.h"
#include "platform/FloatText.h"
#include "platform/Paths.h"
#include "platform/ProfileCommit.h"
#include "platform/SafeRewrite.h"
#include "signal/Polarization.h"

#include <vector>

namespace {

// The folder and extension of the primary file are dropped: "line1.dat" with suffix "_ang" becomes
// "LINE1_ang.dat" in the ROHDATA folder.
std::string OutputName(const std::string& primaryFile, const char* suffix) {
  const std::string base = UpperCaseAnsi(platform::ChangeFileExt(platform::ExtractFileName(primaryFile), ""));
  return platform::JoinPath(ProjectSubdirectory(Settings.ProjectDirectory, "ROHDATA"),
                            base + suffix + ".dat");
}

// One output under its scratch name until the commit.
struct TOutput {
  std::string Target, Scratch;
  platform::TBinaryFile File;
};

bool CreateOutput(TOutput& out) {
  out.Scratch = platform::UniqueScratchName(out.Target);
  out.File.Assign(out.Scratch);
  if (out.File.Create(TraceRecordLength())) return true;
  out.File.IOResult();
  platform::DeleteFile(out.Scratch);
  // Cleared so that Discard does not delete the same name again.
  out.Scratch.clear();
  platform::ShowError("error during opening outputdatafile " + out.Target);
  return false;
}

// Takes outputs in any state: one that was never created is not open and has no scratch name, so
// it is passed over.
void Discard(std::vector<TOutput*> outputs) {
  for (TOutput* out : outputs) {
    if (out->File.IsOpen()) {
      out->File.Close();
      out->File.IOResult();
    }
    if (!out->Scratch.empty()) platform::DeleteFile(out->Scratch);
  }
}

// The trace of each station that gives the output's header: the first, or
// the second for plane "yz".
std::int32_t HeaderTraceOfStation() { return PlotWindowState.ThreeCompPlanes == 2 ? 1 : 0; }

bool WritePolarisationTraces(platform::TBinaryFile& input, TOutput& angle, TOutput& linearity) {
  // Whole division leaves an incomplete last station out: 10 traces give 3 stations.
  const std::int32_t stations = Header.TraceCount / 3;
  const std::int32_t offset = HeaderTraceOfStation();
  const std::int32_t recordLength = TraceRecordLength();
  std::vector<float> angles(kMaxSamples + 1), linearities(kMaxSamples + 1);
  TTraceRecord16 header{};
  for (std::int32_t station = 0; station < stations; ++station) {
    // Station 4 of plane "yz" gives i = 13, the second trace of that station; the polarisation
    // gets it counted from 1, as trace 14 with component 2.
    const std::int32_t i = 3 * station + offset; // 0-based trace of the header
    // Header traces lie three records apart and the polarisation below works on the same open
    // file, so each round seeks its own position.
    Seek64(input, i);
    ReadTraceRecord(input, TraceIo.TraceSamples.data(), Header.SamplesPerTrace);
    if (TraceIo.TraceReadShort) {
      platform::ShowError("error during reading inputdatafile " + input.Name());
      return false;
    }
    // Copied before the polarisation call, so that the output's header does not depend on what
    // that call leaves in the shared trace buffer.
    header.Header = TraceIo.TraceHeader();
    // A fresh copy for each station: whatever the call does with it cannot reach the panel's value
    // or the next station.
    float window = PlotWindowState.ThreeCompAnalysisWindow;
    ComputeThreeComponentPolarization(input.Name(), input, true, window, i + 1, 0, 0, offset + 1, angles,
                                      linearities, PlotWindowState.ThreeCompColorTransfer);
    bool failed = false;
    WriteTraceRecord(angle.File, angles.data(), header, Header.SamplesPerTrace, angle.Target, recordLength,
                     failed);
    if (!failed)
      WriteTraceRecord(linearity.File, linearities.data(), header, Header.SamplesPerTrace, linearity.Target,
                       recordLength, failed);
    if (failed) return false;
  }
  return true;
}

bool CloseOutput(TOutput& out) {
  out.File.Close();
  // Buffered data may fail to reach the disk only at the close, so the status is taken after it.
  if (out.File.IOResult() == 0) return true;
  platform::ShowError("error during writing outputdatafile " + out.Target);
  return false;
}

// Both profiles go in place together, each with the header globals as its
// parameter file.
bool CommitOutputs(TOutput& angle, TOutput& linearity) {
  // Encoded once, as both profiles share the same header; the caller must have set the output's
  // trace count, increment and plot mode by now.
  TFileHeaderRecord record;
  EncodeFileHeaderRecord(record);
  const std::string_view bytes(reinterpret_cast<const char*>(record.Bytes.data()), record.Bytes.size());
  std::vector<platform::TCommitFile> files;
  for (TOutput* out : {&angle, &linearity}) {
    const std::string parameterTarget = ParameterFileNameOf(out->Target);
    const std::string scratch = platform::WriteScratchFile(parameterTarget, bytes);
    if (scratch.empty()) {
      // The parameter scratch of the first output is known to this list alone, so it has to be
      // deleted here.
      for (const auto& f : files)
        platform::DeleteFile(f.Scratch);
      platform::ShowError("error during writing parameterfile " + parameterTarget);
      return false;
    }
    files.push_back({out->Scratch, out->Target});
    files.push_back({scratch, parameterTarget});
  }
  // Cleared before the commit, so that Discard leaves these files alone whether it succeeds or
  // fails.
  angle.Scratch.clear(); // the commit owns the scratch files now
  linearity.Scratch.clear();
  if (platform::CommitFiles(files)) return true;
  platform::ShowError("error during writing outputdatafile " + angle.Target);
  return false;
}

} // namespace

void ThreeCompConvertTextToInput(const std::string& analysisLength) {
  TextToSingle(analysisLength, PlotWindowState.ThreeCompAnalysisWindow);
}

std::string ThreeCompEnableOrDisableOptions() {
  return platform::FormatGeneral(PlotWindowState.ThreeCompAnalysisWindow, 7);
}

std::string ThreeComponentAngleFileName(const std::string& primaryFile) {
  return OutputName(primaryFile, "_ang");
}

std::string ThreeComponentLinearityFileName(const std::string& primaryFile) {
  return OutputName(primaryFile, "_lin");
}

bool SaveThreeComponentPolarisation(const std::string& primaryFile) {
  if (primaryFile.empty() || PlotWindowState.ThreeCompPlanes == 3) return false;
  // The record length, sample count and trace count come from the header globals, so primaryFile
  // has to be the file of slot 1.
  LoadFileHeaderOfSlot(1);
  platform::TBinaryFile input(primaryFile);
  if (!input.OpenRead(TraceRecordLength())) {
    platform::ShowError("error " + std::to_string(input.IOResult()) + " during opening inputdatafile " +
                        primaryFile);
    return false;
  }
  TOutput angle{ThreeComponentAngleFileName(primaryFile), {}, {}};
  TOutput linearity{ThreeComponentLinearityFileName(primaryFile), {}, {}};
  // The chain stops at the first failure, whose message the failing step has already shown.
  bool ok =
      CreateOutput(angle) && CreateOutput(linearity) && WritePolarisationTraces(input, angle, linearity);
  input.Close();
  input.IOResult();
  ok = ok && CloseOutput(angle) && CloseOutput(linearity);
  if (ok) {
    // 300 traces with an increment of 0.1 become 100 traces with 0.3, so the profile keeps its
    // extent.
    Header.TraceCount /= 3;
    Header.TraceIncrement *= 3;
    Header.PlotMode = "Pointmode";
    ok = CommitOutputs(angle, linearity);
  }
  Discard({&angle, &linearity});
  LoadFileHeaderOfSlot(1);
  return ok;
}
