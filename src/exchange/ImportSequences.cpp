/*
 * Moves the header coordinates on from file to file according to the conversion sequence, and
 * takes profiles from an opened scratch file to a committed data and parameter file.
 * OpenSingleOutput or OpenChannelOutputs create the scratch files, OutputOfTrace deals the traces
 * out to them, and FinishOutputs puts them in place or AbandonOutputs deletes them; SplitOutputs
 * finishes and reopens in the middle of an input file. The functions share Header, ImportEngine
 * and ProjectTree.ImportDataFileName. ImportEngine.OpenOutputs holds how many outputs are live and
 * has to agree with the files really open.
 */
#include "exchange/ImportSequences.h"

#include "base/TextRoutines.h"
#include "datafile/ProjectTree.h"
#include "datafile/TraceRecord.h"
#include "exchange/ImportHeaderCompletion.h"
#include "exchange/ImportReport.h"
#include "graphics/PlotChecks.h"
#include "model/ProcessingStatus.h"
#include "model/Settings.h"
#include "model/StartupGlobals.h"
#include "platform/Dialogs.h"
#include "platform/Paths.h"
#include "platform/ProfileCommit.h"
#include "platform/SafeRewrite.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

// Bounds the search in PlaceFromGeometryFile; lines that cannot be parsed count towards it too.
constexpr int kMaxGeometryLines = 5000;

const std::string& Sequence() { return StartupState.ConversionSequence; }

bool IsOriginalNameMode() { return Header.FileNameSpecification == "original name"; }

// The profile-direction range of a split line: X also for the shot types
// 1 and 2, Y also for 5 and 6.
char SplitAxis() {
  // The tests run in order, so a shot type can outweigh the letter: direction Y with data type 1
  // gives X, because the first test already holds. Direction X with type 5 gives X as well.
  const std::string dir = UpperCaseAnsi(Header.ProfileDirection);
  if (dir == "X" || Header.DataType == 1 || Header.DataType == 2) return 'X';
  if (dir == "Y" || Header.DataType == 5 || Header.DataType == 6) return 'Y';
  return 'Z';
}

// Any axis letter other than X and Y writes the Z range.
void SetAxisRange(char axis, double start, double end) {
  THeaderGlobals& h = Header;
  double& s = axis == 'X' ? h.XStart : axis == 'Y' ? h.YStart : h.ZStart;
  double& e = axis == 'X' ? h.XEnd : axis == 'Y' ? h.YEnd : h.ZEnd;
  s = start;
  e = end;
}

void ApplyGeometryLine(const TGeometryLine& entry) {
  THeaderGlobals& h = Header;
  // The range setters below are given no axis, so the direction letters have to be in the header
  // before they are called.
  h.ProfileDirection = UpperCaseAnsi(entry.ProfileLetter);
  h.ProfileConstantDirection = UpperCaseAnsi(entry.ConstantLetter);
  SetProfileCoordinateRange(entry.ProfileStart, entry.ProfileEnd);
  SetConstantCoordinateRange(entry.ConstantStart, entry.ConstantEnd);
  // The comment is cut into six header lines of 20 characters. One of 45 characters fills two
  // lines, puts 5 characters in the third and empties the rest; text beyond 120 is dropped.
  // Without a comment the header lines stay as they are. The size test also keeps substr from
  // throwing on a start beyond the end.
  if (!entry.Comment.empty())
    for (std::size_t k = 0; k < 6; ++k)
      h.HeaderCommentLines[k] =
          k * 20 < entry.Comment.size() ? entry.Comment.substr(k * 20, 20) : std::string();
  // Only a manually named profile takes the output name from the geometry line. The header keeps
  // 20 characters of it, the name input the whole text.
  if (h.FileNameSpecification == "manual input" && !entry.OutputName.empty()) {
    h.ManualFileName = entry.OutputName.substr(0, 20);
    ProjectNameInputs.OutputNameInput = entry.OutputName;
  }
}

void MoveInlineLine(float lineDistance) {
  THeaderGlobals& h = Header;
  // Both ends move by the same distance, so the length stays: 0 to 10 with a distance of 5 becomes
  // 5 to 15.
  if (ImportSettings.MoveReceivers) {
    double start = 0, end = 0;
    GetProfileCoordinateRange(start, end);
    SetProfileCoordinateRange(start + lineDistance, end + lineDistance);
  }
  // The shot position moves in ZEnd for type 5 and in ZStart for types 1 and 6. For a profile
  // along Z these two fields are the profile's own range, so the step is left out.
  if (ImportSettings.MoveShots && UpperCaseAnsi(h.ProfileDirection) != "Z") {
    if (h.DataType == 5) h.ZEnd += lineDistance;
    if (h.DataType == 1 || h.DataType == 6) h.ZStart += lineDistance;
  }
  if (h.LineNumber <= 99 && !IsOriginalNameMode()) ++h.LineNumber;
  ConversionRun.SequenceLineNumber = h.LineNumber;
  ImportEngine.SavedLineNumber = h.LineNumber;
}

// The first line whose file name matches exactly, case included, places the profile. When no line
// matches, the header keeps its coordinates and failed stays as it was; just a file that cannot be
// opened sets it.
void PlaceFromGeometryFile(const std::string& geometryFileName, const std::string& currentFileName,
                           bool& failed) {
  platform::TTextReader file;
  if (!file.Open(geometryFileName)) {
    platform::ShowError("error during opening geometry file" + geometryFileName);
    failed = true;
    return;
  }
  for (int n = 0; n < kMaxGeometryLines && !file.Eof(); ++n) {
    TGeometryLine entry;
    bool bad = true;
    ParseGeometryLine(file.ReadLine(), entry, bad);
    if (!bad && entry.FileName == currentFileName) {
      ApplyGeometryLine(entry);
      return;
    }
  }
}

// Traces are written in blocks of this size.
constexpr std::int64_t kImportBlockBytes = 1 << 20;

// Traces go to a scratch file, so an existing profile of the same name stays untouched until
// CommitOutput. ImportEngine.RecordLength must be set before the call, as the file is created with
// it.
bool CreateOutput(TImportChannelOutput& out, const std::string& dataFileName, bool& importFailed) {
  out.DataFileName = dataFileName;
  out.ScratchFileName = platform::UniqueScratchName(dataFileName);
  // The output slots are used again for later files and continuations, so whatever is still open
  // in this one is closed before a new name is assigned.
  out.File.Close();
  out.File.Assign(out.ScratchFileName);
  if (!out.File.Create(ImportEngine.RecordLength)) {
    // The system's reason follows the code: a read-only project says why.
    const std::string code = std::to_string(out.File.IOResult());
    platform::ShowError(
        platform::WithSystemReason("error " + code + " during opening outputdata file " + dataFileName, out.File));
    importFailed = true;
    return false;
  }
  out.File.UseBlockBuffer(kImportBlockBytes);
  return true;
}

bool ConfirmOverwrite(const std::string& text) {
  return platform::MessageDlg(text, platform::TMsgDlgType::Confirmation, platform::mbOKCancel) ==
         platform::mrOk;
}

// The empty name is a signal to the callers further up: together with the failure flag it makes
// StartConversionClick put the shown header back, and it keeps RunDirectImport from filling a
// window slot.
void RefuseOverwrite(bool& importFailed) {
  importFailed = true;
  ProjectTree.ImportDataFileName.clear();
}

// The header of a channel's profile as it was opened, with what the run
// has learnt since (trace count) and the file names of the moment.
void RestoreChannelHeader(const TImportChannelOutput& out) {
  // Must be a copy: the next line replaces the whole header, and the four run-dependent fields are
  // then put back from here.
  const THeaderGlobals now = Header;
  Header = out.Header;
  Header.TraceCount = now.TraceCount;
  Header.DataFileNames = now.DataFileNames;
  Header.ParameterFileName = now.ParameterFileName;
  Header.ProcessingFlow = now.ProcessingFlow;
}

bool CommitOutput(TImportChannelOutput& out) {
  out.File.Close();
  // The last block goes out at Close: a profile it could not complete stays
  // out of place.
  if (out.File.IOResult() != 0) {
    platform::DeleteFile(out.ScratchFileName);
    platform::ShowErrorOk("error during writing data");
    return false;
  }
  if (platform::CommitScratchFile(out.ScratchFileName, out.DataFileName)) return true;
  platform::ShowErrorOk("error during writing data");
  return false;
}

// A profile whose samples have no time increment (a header the reader
// found no time range in, as in a file of another kind) is of no use to
// any window and is not put in place.
bool ProfileHasTimeAxis() {
  const THeaderGlobals& h = Header;
  // Tested first so that the division below never has a zero divisor.
  if (h.SamplesPerTrace <= 0) return false;
  // Works from the time range and not from the stored increment: a range of 100 over 500 samples
  // gives 0.2 and passes, a range of 0 gives 0 and is refused. The finite test also rejects a
  // range that is infinite or not a number.
  const float increment = h.TimeRange / static_cast<float>(h.SamplesPerTrace);
  return std::isfinite(increment) && increment > 0;
}

// Finishes one written profile in ProjectTree.ImportDataFileName.
bool FinishProfile(TImportChannelOutput& out, int channel, std::int32_t reportNumber) {
  // Checked before the commit guard begins and before any name is set, so a refused profile costs
  // no more than its scratch file.
  if (!ProfileHasTimeAxis()) {
    out.File.Close();
    platform::DeleteFile(out.ScratchFileName);
    platform::ShowError("timeincrement <= 0 in " + ImportEngine.InputFileName + " - file not imported");
    return false;
  }
  ProjectTree.ImportDataFileName = out.DataFileName;
  Header.SecondParameterFileName = ParameterFileNameOf(out.DataFileName);
  // The data file goes in place before the steps that run on it and the
  // parameter file made from it; until both are there the earlier pair
  // (or none) is what a failure or a crash leaves. The first channel's
  // header also goes to MESSROH.PAR, which presets the next import.
  std::vector<std::string> targets{out.DataFileName, Header.SecondParameterFileName};
  if (channel == 0) targets.push_back(platform::JoinPath(ProjectTree.RawDataDirectory, kMessrohFileName));
  platform::TCommitGuard guard;
  if (!guard.Begin(targets)) {
    out.File.Close();
    platform::DeleteFile(out.ScratchFileName);
    platform::ShowErrorOk("error during writing data");
    return false;
  }
  if (!CommitOutput(out)) return false;
  // The post-processing comes before the header completion because the latter is told whether the
  // data was flipped. The kept range stays in the output slot, where SplitOutputs reads it to
  // place the continuation.
  bool flipped = false;
  ApplyImportPostProcessing(true, flipped, out.KeptStart, out.KeptEnd);
  // A data file without its complete parameter file is of no use to any
  // window: the guard puts the earlier files back.
  if (!CompleteImportHeader(ImportEngine.WriteOutput, false, flipped, channel)) return false;
  // Every return above this line leaves the guard to restore the earlier files. The report block
  // comes after it, so a profile that failed gets none.
  guard.Keep();
  WriteConversionReport(reportNumber, kImportReportLineLength);
  ImportEngine.DataWritten = true;
  return true;
}

} // namespace

// The other sequences, combine and 3D-equidistant among them, give false.
bool OneProfilePerFile(const std::string& sequence) {
  return sequence == kSequenceParallel || sequence == kSequenceMultichannel || sequence == kSequenceInline ||
         sequence == kSequenceSeveral || sequence == kSequenceGeometryFile ||
         sequence == kSequenceGeometryFileList;
}

// Turns the direction of the saved ranges from the second file on. The swap works on the values
// the last call left: file 1 runs 0 to 10, file 2 from 10 to 0, file 3 from 0 to 10 again. It
// therefore has to be called exactly once per file.
void AdjustForMeandering(std::int32_t fileIndex) {
  TImportEngineState& e = ImportEngine;
  const std::string& s = Sequence();
  if (fileIndex < 2 || !e.MeanderingActive || (s != kSequenceParallel && s != kSequenceMultichannel)) return;
  std::swap(e.SavedProfileStart, e.SavedProfileEnd);
  std::swap(e.SavedConstantStart, e.SavedConstantEnd);
  if (s != kSequenceMultichannel) return;
  // The step to the next line depends on the direction of travel. With a trace increment of 0.5, 4
  // previous channels and a saved line increment of 2, MeanderSign 1 gives 0.5 * 3 + 2 = 3.5, and
  // the next file with -1 gives 0.5. The absolute value is needed because the trace increment
  // changes its own sign below.
  Header.LineIncrement = std::fabs(ImportSettings.TraceIncrementPer2DLine) *
                             static_cast<float>(e.MeanderSign) * static_cast<float>(e.PreviousChannels - 1) +
                         e.SavedLineIncrement;
  e.MeanderSign = -e.MeanderSign;
  // OpenChannelOutputs shifts its channels by this value, so the changed sign lays the channels of
  // the next file out in the opposite direction.
  ImportSettings.TraceIncrementPer2DLine = -ImportSettings.TraceIncrementPer2DLine;
}

// Each sequence uses its own part of the arguments: lineDistance serves parallel, multichannel and
// inline, line the geometry file list, and the two file names the geometry file. A list line that
// cannot be parsed leaves the header unchanged without setting failed. Sequences not named here
// move nothing.
void ReadImportGeometryFile(const std::string& sequence, const std::string& geometryFileName,
                            const std::string& currentFileName, std::string& line, bool& failed,
                            float lineDistance) {
  failed = false;
  if (sequence == kSequenceParallel || sequence == kSequenceMultichannel) {
    ShiftConstantCoordinateRange(lineDistance);
  } else if (sequence == kSequenceInline) {
    MoveInlineLine(lineDistance);
  } else if (sequence == kSequenceGeometryFileList) {
    TGeometryLine entry;
    bool bad = true;
    ParseGeometryLine(line, entry, bad);
    if (!bad) ApplyGeometryLine(entry);
  } else if (sequence == kSequenceGeometryFile) {
    PlaceFromGeometryFile(geometryFileName, currentFileName, failed);
  }
}

void ShowImportProgress(std::int32_t fileIndex, const std::string& inputFileName) {
  TStatusMemo& memo = ProcessingStatus.Memo1;
  memo.Clear();
  memo.Add("data-import");
  memo.Add("file " + std::to_string(fileIndex) + " of " + std::to_string(ImportSettings.MultiFileCount) +
           " files");
  memo.Add("input file: " + inputFileName);
  memo.Add("output file: " + ProjectTree.ImportDataFileName);
  // Matches the four lines added above; OpenChannelOutputs asks the memo for its count instead, as
  // its lines vary with the channels.
  ProcessingStatus.StatusMemoLine = 4;
}

// ProjectTree.ImportDataFileName must already hold the output name. OpenOutputs is raised only
// after the file exists, so AbandonOutputs does not reach for one that was never created.
bool OpenSingleOutput(bool& importFailed) {
  TImportEngineState& e = ImportEngine;
  ShowImportProgress(e.FileIndex, e.InputFileName);
  const std::string name = ProjectTree.ImportDataFileName;
  if (ImportSettings.CheckExistingFiles && platform::FileExists(name) &&
      !ConfirmOverwrite(" outputfile already exists - overwrite")) {
    RefuseOverwrite(importFailed);
    return false;
  }
  e.RecordLength = TraceRecordLength();
  if (!CreateOutput(e.Outputs[0], name, importFailed)) return false;
  e.Outputs[0].Header = Header;
  e.OpenOutputs = 1;
  return true;
}

// Works in two passes. The first builds the channels' names and notes which files exist, so that
// one question covers them all; the second creates the files and stores a header for each channel.
// Line number and constant coordinates are wound back after both passes, so each starts at the
// first channel.
bool OpenChannelOutputs(bool& importFailed) {
  TImportEngineState& e = ImportEngine;
  THeaderGlobals& h = Header;
  const int channels = e.Channels;
  const bool multichannel = Sequence() == kSequenceMultichannel;
  const float across = ImportSettings.TraceIncrementPer2DLine;
  TStatusMemo& memo = ProcessingStatus.Memo1;
  memo.Clear();
  memo.Add("data-import");
  memo.Add("file " + std::to_string(e.FileIndex) + " of " + std::to_string(ImportSettings.MultiFileCount) +
           " files");
  memo.Add("input file: " + e.InputFileName);
  const std::int32_t line = h.LineNumber;
  if (multichannel && IsOriginalNameMode() && ProjectNameInputs.ActualLineName.size() > 74)
    ProjectNameInputs.ActualLineName.resize(74);
  bool anyExists = false;
  for (int c = 0; c < channels; ++c) {
    if (c >= 1 && h.LineNumber < 99) ++h.LineNumber;
    if (c >= 1 && multichannel) ShiftConstantCoordinateRange(across);
    BuildImportFileNames(true, h.FileNameFactor);
    // Copied at once, because the next channel's names are built into the same project-tree field.
    e.Outputs[static_cast<std::size_t>(c)].DataFileName = ProjectTree.ImportDataFileName;
    const bool exists = platform::FileExists(ProjectTree.ImportDataFileName);
    anyExists = anyExists || exists;
    memo.Add("output file: " + ProjectTree.ImportDataFileName + (exists ? " file exists" : ""));
  }
  // Undoes the shifts of the loop in one step: 4 channels 0.5 apart were moved three times, so the
  // range goes back by 1.5.
  if (multichannel) ShiftConstantCoordinateRange(-across * static_cast<float>(channels - 1));
  h.LineNumber = line;
  ProcessingStatus.StatusMemoLine = memo.Count();
  // Asked before the first file is created, so a refusal leaves nothing to clean up.
  if (ImportSettings.CheckExistingFiles && anyExists &&
      !ConfirmOverwrite(" outputfile(s) already exist(s) - overwrite")) {
    RefuseOverwrite(importFailed);
    return false;
  }
  const TConversionRun& run = ConversionRun;
  const std::int32_t firstSamples = h.SamplesPerTrace;
  const float firstTimeIncrement = h.TimeIncrement, firstTimeRange = h.TimeRange;
  // One record length serves all channels; it is taken before the loop sets their own sample
  // counts.
  e.RecordLength = TraceRecordLength();
  for (int c = 0; c < channels; ++c) {
    TImportChannelOutput& out = e.Outputs[static_cast<std::size_t>(c)];
    if (c >= 1 && h.LineNumber < 99) ++h.LineNumber;
    if (c >= 1 && multichannel) ShiftConstantCoordinateRange(across);
    const std::int32_t samples = run.ChannelSamples[static_cast<std::size_t>(c)];
    if (samples > 0) h.SamplesPerTrace = std::min(samples, kImportMaxSamples);
    const float timeIncrement = run.ChannelTimeIncrements[static_cast<std::size_t>(c)];
    // The range follows from the sample count already limited above: 500 samples at 0.2 give 100.
    // A channel without an increment of its own leaves both time values alone.
    if (timeIncrement > 0) {
      h.TimeIncrement = timeIncrement;
      h.TimeRange = static_cast<float>(h.SamplesPerTrace) * timeIncrement;
    }
    ProjectTree.ImportDataFileName = out.DataFileName;
    h.SecondParameterFileName = ParameterFileNameOf(out.DataFileName);
    const std::int32_t code = ImportSettings.DirectImportFormatCode;
    if (Settings.ReadExistingParFiles != 0 && (code == 1 || code == 5 || code == 8 || code == 19) &&
        platform::FileExists(h.SecondParameterFileName))
      ReadFileHeaderRecord(1, 0, 1);
    if (!CreateOutput(out, out.DataFileName, importFailed)) {
      // Takes back the channels created so far. With the count at 0 afterwards, AbandonOutputs
      // does not try to delete the same scratch files again.
      for (int k = 0; k < c; ++k) {
        e.Outputs[static_cast<std::size_t>(k)].File.Close();
        platform::DeleteFile(e.Outputs[static_cast<std::size_t>(k)].ScratchFileName);
      }
      e.OpenOutputs = 0;
      return false;
    }
    e.OpenOutputs = c + 1;
    if (h.DataType == 1 || h.DataType == 5 || h.DataType == 6) SetShotProfileCoordinates(true);
    if (h.DataType == 2) ResetSeveralShotsCoordinates(true);
    // The running increment may be the one AdjustForMeandering worked out. The stored channel
    // header gets the saved increment instead, except for format code 33, and the running value
    // returns right after the copy.
    const float lineIncrement = h.LineIncrement;
    if (e.FormatCode != 33) h.LineIncrement = e.SavedLineIncrement;
    h.ChannelNumber = static_cast<float>(c + 1);
    // RestoreChannelHeader brings this copy back at the end, so it has to follow all the
    // per-channel changes above.
    out.Header = h;
    h.LineIncrement = lineIncrement;
  }
  h.SamplesPerTrace = firstSamples;
  h.TimeIncrement = firstTimeIncrement;
  h.TimeRange = firstTimeRange;
  h.LineNumber = line;
  if (multichannel) ShiftConstantCoordinateRange(-across * static_cast<float>(channels - 1));
  return true;
}

void FillSequenceTraceHeader() {
  const TImportEngineState& e = ImportEngine;
  TTraceHeaderRecord& th = TraceIo.TraceHeader();
  const std::string& s = Sequence();
  if (s == kSequenceCombine) th.EnsembleNumber = e.FileIndex;
  // The trace count starts at 1 and runs over all channels. With 100 traces per line and 2
  // channels, traces 1 to 200 give (200 - 1) / 200 + 1 = 1 and trace 201 gives 2. The lower limit
  // of 1 keeps an unset traces-per-line value of 0 from dividing by zero.
  if (s == kSequence3DEquidistant && e.FormatCode != 33)
    th.EnsembleNumber = (e.Traces - 1) / (std::max(ImportSettings.TracesPer2DLine, 1) * e.Channels) + 1;
  if (s == kSequenceSeveral && (Header.DataType == 1 || Header.DataType == 5 || Header.DataType == 6))
    TrackShotLineCoordinates(e.Traces);
}

// Traces arrive with the channels taking turns, and t counts from 1: with 3 outputs, traces 1, 2,
// 3 and 4 go to slots 0, 1, 2 and 0. With one output or none, slot 0 is returned and the remainder
// by zero is avoided.
TImportChannelOutput& OutputOfTrace(std::int32_t t) {
  TImportEngineState& e = ImportEngine;
  if (e.OpenOutputs <= 1) return e.Outputs[0];
  return e.Outputs[static_cast<std::size_t>((t - 1) % e.OpenOutputs)];
}

// Deletes scratch files only, so profiles already in place stay. A second call finds OpenOutputs
// at 0 and does nothing.
void AbandonOutputs() {
  TImportEngineState& e = ImportEngine;
  for (int c = 0; c < e.OpenOutputs; ++c) {
    TImportChannelOutput& out = e.Outputs[static_cast<std::size_t>(c)];
    out.File.Close();
    platform::DeleteFile(out.ScratchFileName);
  }
  e.OpenOutputs = 0;
}

bool FinishOutputs(std::int32_t reportNumber) {
  TImportEngineState& e = ImportEngine;
  THeaderGlobals& h = Header;
  e.LastProfileShowable = false;
  // Nothing open counts as success, for instance after the outputs were abandoned.
  if (e.OpenOutputs <= 0) return true;
  if (e.OpenOutputs == 1) {
    // Set to 0 before finishing, because FinishProfile closes the file and moves or deletes it; a
    // later AbandonOutputs must not touch it again.
    e.OpenOutputs = 0;
    if (!FinishProfile(e.Outputs[0], 0, reportNumber)) return false;
    bool failed = true;
    std::string name = ProjectTree.ImportDataFileName;
    // The result decides only whether the profile can be shown. The profile is already in place,
    // so the function returns true either way.
    CheckPlotParameters(failed, name, ImportSettings.ImportedFileSlot);
    e.LastProfileShowable = !failed;
    return true;
  }
  const int channels = e.OpenOutputs;
  e.OpenOutputs = 0;
  const std::int32_t line = h.LineNumber;
  // Kept outside the loop so that each channel starts from the same count, whatever finishing the
  // one before did to the header.
  const std::int32_t traceCount = h.TraceCount;
  bool ok = true;
  for (int c = 0; c < channels; ++c) {
    TImportChannelOutput& out = e.Outputs[static_cast<std::size_t>(c)];
    // After the first failure the remaining channels are dropped unfinished; those finished before
    // it stay in place.
    if (!ok) {
      out.File.Close();
      platform::DeleteFile(out.ScratchFileName);
      continue;
    }
    // Read before RestoreChannelHeader replaces it. Format code 51 keeps this running value; other
    // codes take the size, without sign, of the increment the channel was opened with.
    const float increment = h.TraceIncrement;
    RestoreChannelHeader(out);
    h.TraceCount = traceCount;
    h.TraceIncrement = e.FormatCode == 51 ? increment : std::fabs(h.TraceIncrement);
    h.ChannelNumber = static_cast<float>(c + 1);
    ok = FinishProfile(out, c, reportNumber);
  }
  const std::string& s = Sequence();
  if (s == kSequenceMultichannel)
    ShiftConstantCoordinateRange(static_cast<float>(1 - channels) * ImportSettings.TraceIncrementPer2DLine);
  // The header now carries the last channel's line number. In the three sequences named here it
  // stays, in the others the number from before the loop returns.
  if (s != kSequenceInline && s != kSequenceGeometryFile && s != kSequenceGeometryFileList)
    h.LineNumber = line;
  // The chosen channel is limited to the channels written: a choice of 5 with 4 channels gives
  // index 3.
  ProjectTree.ImportDataFileName =
      e.Outputs[static_cast<std::size_t>(std::clamp(e.ChosenChannel, 0, channels - 1))].DataFileName;
  h.SecondParameterFileName = ParameterFileNameOf(ProjectTree.ImportDataFileName);
  if (ok) {
    bool failed = true;
    std::string name = ProjectTree.ImportDataFileName;
    CheckPlotParameters(failed, name, ImportSettings.ImportedFileSlot);
    e.LastProfileShowable = !failed;
  }
  return ok;
}

bool SplitOutputs(bool& importFailed) {
  TImportEngineState& e = ImportEngine;
  TConversionRun& run = ConversionRun;
  THeaderGlobals& h = Header;
  run.ContinuationFile = true;
  // Traces counts over all channels: 2000 traces on 4 channels are 500 scans, the trace count of
  // each profile.
  const std::int32_t scans = e.Traces / e.Channels;
  // The estimate must come before FinishOutputs, which writes the increment out with the header.
  // Clearing the flag keeps a later continuation from estimating again.
  if (run.TraceIncrementMissing) {
    EstimateTraceIncrement(scans);
    run.TraceIncrementMissing = false;
  }
  h.TraceCount = scans;
  // Remembered here because FinishOutputs sets OpenOutputs to 0, while the choice at the end still
  // needs it.
  const bool severalChannels = e.OpenOutputs > 1;
  if (e.WriteOutput) {
    if (!FinishOutputs(e.FileIndex)) {
      importFailed = true;
      return false;
    }
    if (e.LastProfileShowable && ImportEngineHooks.ShowImportedProfile && !severalChannels)
      ImportEngineHooks.ShowImportedProfile(ImportSettings.ImportedFileSlot);
  }
  const TImportChannelOutput& first = e.Outputs[0];
  // The continuation goes on in the direction of the part just finished. A kept range of 0 to 99
  // with 100 traces 1 apart shifts by 100 to 100 to 199; a falling range of 99 to 0 shifts by -100
  // to -1 to -100.
  const double d = first.KeptStart > first.KeptEnd ? -1.0 : 1.0;
  const double shift = static_cast<double>(h.TraceCount) * d * static_cast<double>(h.TraceIncrement);
  SetAxisRange(SplitAxis(), first.KeptStart + shift, first.KeptEnd + shift);
  if (h.LineNumber >= 90) {
    importFailed = true;
    CloseImportReport();
    return false;
  }
  h.LineNumber += 10;
  // The continuation begins at trace 1 again, so OutputOfTrace starts with the first channel.
  e.Traces = e.FileTraces = e.WrittenCount = 0;
  if (!e.WriteOutput) return true;
  if (severalChannels) return OpenChannelOutputs(importFailed);
  // OpenSingleOutput expects a ready name, built here from the raised line number;
  // OpenChannelOutputs builds its own.
  BuildImportFileNames(true, h.FileNameFactor);
  return OpenSingleOutput(importFailed);
}
