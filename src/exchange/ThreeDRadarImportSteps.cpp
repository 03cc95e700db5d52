/*
 * The steps a 3D-Radar import goes through around its own reading of traces. Begin3DRadarRun comes
 * first, then each output profile passes through Open3DRadarOutput, one Write3DRadarTrace per
 * trace and Commit3DRadarOutput or Discard3DRadarOutput. T3DRadarOutput carries the open file, the
 * trace count and the write failure from one of these steps to the next. Data goes to a scratch
 * file, so an existing profile of the same name stays untouched until the commit. The current
 * trace, the names and the geometry are passed through the globals TraceIo, ProjectTree and
 * Header, which the caller must have set beforehand.
 */
#include "exchange/ThreeDRadarImportSteps.h"

#include "base/NumberText.h"
#include "base/TextRoutines.h"
#include "datafile/FileHeader.h"
#include "datafile/ProjectTree.h"
#include "datafile/TraceRecord.h"
#include "exchange/ImportConversion.h"
#include "exchange/ImportReaderState.h"
#include "exchange/ImportReport.h"
#include "graphics/PlotComposition.h"
#include "model/HeaderGlobals.h"
#include "model/ProcessingStatus.h"
#include "model/Settings.h"
#include "platform/Dialogs.h"
#include "platform/Paths.h"
#include "platform/ProfileCommit.h"
#include "platform/SafeRewrite.h"
#include "model/StartupGlobals.h"

#include <algorithm>

#include <string_view>

namespace {

constexpr std::string_view kNumberCharacters = "+-.0123456789Ee";
constexpr int kReportLineLength = 80;

const std::string& Sequence() { return StartupState.ConversionSequence; }

// IMPORT.REP as this import starts it: its title and an empty line of 80
// characters each; a report that cannot be written is left out.
void StartReport() {
  const std::string target = platform::JoinPath(Settings.ProjectDirectory, kImportReportFileName);
  std::string bytes;
  bool tooLong = false;
  for (std::string line : {"Report for digital converion on file " + target, std::string("  ")}) {
    PadLineWithCrLf(line, kReportLineLength, tooLong);
    bytes += line;
  }
  // An empty scratch name is taken as a failed write, and the commit is then skipped.
  const std::string scratch = platform::WriteScratchFile(target, bytes);
  if (!scratch.empty()) platform::CommitScratchFile(scratch, target);
}

} // namespace

bool Read3DRadarKeyValue(const std::string& line, const std::string& key, double& value) {
  std::int32_t end = 0;
  if (!FindTextEnd(line, key + "=\"", end)) return false;
  std::string number;
  for (std::size_t i = static_cast<std::size_t>(end); i < line.size(); ++i) {
    // The comma is not among the accepted characters, so it has to become a point before the test:
    // DeltaZ="3,9E-10" yields 3.9E-10. The closing quote ends the run.
    const char c = line[i] == ',' ? '.' : line[i];
    if (kNumberCharacters.find(c) == std::string_view::npos) break;
    number += c;
  }
  if (number.empty()) return false;
  try {
    // A run such as "1-2" passes the character test and is still no number; the conversion error
    // then becomes a plain false.
    TextToDouble(number, value);
  } catch (const EConvertError&) {
    return false;
  }
  return true;
}

bool ThreeDRadarParallelSequence() { return Sequence() == kSequenceParallel; }

bool ThreeDRadarPerChannelSequence() {
  return Sequence() == kSequenceParallel || Sequence() == kSequenceMultichannel;
}

// Cancelling the warning returns before the report is started and the progress bar is set, but the
// work buffers, the current trace and the gain points are cleared by then.
bool Begin3DRadarRun() {
  for (std::vector<float>& list : ConversionRun.TraceWorkBuffer)
    list.assign(kImportMaxSamples, 0.0f);
  ClearCurrentTraceHeaderAndSamples();
  Header.GainPointTimes.fill(0);
  Header.GainPointValues.fill(0);
  double start = 0, end = 0;
  GetProfileCoordinateRange(start, end);
  // The question is asked only for parallel lines with meandering switched on and equal start and
  // end coordinates. OK continues the import.
  if (start == end && ImportSettings.Meandering && Sequence() == kSequenceParallel &&
      platform::MessageDlg("startcoordinate = endcoordinate, no meandering will be done - for performing "
                           "meandering the profiledirection for the 1.profile must be given (enter an "
                           "approximate endcoordinate which is not equal startcoordinate)",
                           platform::TMsgDlgType::Warning, platform::mbOKCancel) != platform::mrOk)
    return false;
  StartReport();
  ProcessingStatus.ProgressBar1.SetMax(ImportSettings.MultiFileCount);
  ProcessingStatus.ProgressBar1.SetPosition(0);
  ProcessingStatus.ProgressBar1.SetStep(1);
  ProcessingStatus.CancelRequested = false;
  Header.StartTime = 0;
  return true;
}

void Show3DRadarImportProgress(std::int32_t fileIndex) {
  TStatusMemo& memo = ProcessingStatus.Memo1;
  memo.Clear();
  memo.Add("data-import");
  memo.Add("file " + std::to_string(fileIndex) + " of " + std::to_string(ImportSettings.MultiFileCount) +
           " files");
  memo.Add("input file: " + ConversionRun.ImportFileName);
  memo.Add("output file: " + ProjectTree.ImportDataFileName);
  // Four lines were added above, so 4 is the 0-based index of the line after them.
  ProcessingStatus.StatusMemoLine = 4;
}

void AdvanceImportLineGeometry(float lineIncrement) {
  // Only the first letter counts, in either case. Start and end are picked by the same letter, so
  // the one null test covers both pointers, and an empty or other direction changes nothing. The
  // shifts add up: with an increment of 0.5 the third channel lies 1.0 from the first.
  const std::string c = UpperCaseAnsi(Header.ProfileConstantDirection.substr(0, 1));
  double* start = c == "X" ? &Header.XStart : c == "Y" ? &Header.YStart : c == "Z" ? &Header.ZStart : nullptr;
  double* end = c == "X" ? &Header.XEnd : c == "Y" ? &Header.YEnd : c == "Z" ? &Header.ZEnd : nullptr;
  if (!start) return;
  *start += lineIncrement;
  *end += lineIncrement;
}

bool Open3DRadarOutput(T3DRadarOutput& out, std::int64_t traces) {
  // The trace count and the failure flag of the previous profile must not carry over into this
  // one.
  out = T3DRadarOutput{};
  out.DataFileName = ProjectTree.ImportDataFileName;
  out.RecordLength = TraceRecordLength();
  if (ImportSettings.CheckExistingFiles && platform::FileExists(out.DataFileName) &&
      platform::MessageDlg(" outputfile already exists - overwrite", platform::TMsgDlgType::Confirmation,
                           platform::mbOKCancel) != platform::mrOk) {
    ProjectTree.ImportDataFileName.clear();
    return false;
  }
  out.ScratchFileName = platform::UniqueScratchName(out.DataFileName);
  out.File.Assign(out.ScratchFileName);
  if (!out.File.Create(out.RecordLength)) {
    // The error code is fetched before the file is closed, and the message still needs the file
    // for the system's reason.
    const std::string code = std::to_string(out.File.IOResult());
    platform::ShowError(
        platform::WithSystemReason("error " + code + " during opening outputdata file " + out.DataFileName, out.File));
    out.File.Close();
    return false;
  }
  constexpr std::int64_t kLargestBuffer = 1 << 20;
  // The buffer holds at least one record and at most 1 MiB: 100 traces of 1000 bytes get 100000
  // bytes, 5000 such traces get 1048576.
  out.File.UseBlockBuffer(
      std::clamp<std::int64_t>(traces * out.RecordLength, out.RecordLength, kLargestBuffer));
  TStatusMemo& memo = ProcessingStatus.Memo1;
  memo.Clear();
  memo.Add("data-import");
  memo.Add("file 1 of " + std::to_string(ImportSettings.MultiFileCount) + " files");
  memo.Add("input file: " + ConversionRun.ImportFileName);
  memo.Add("output file: " + out.DataFileName +
           (platform::FileExists(out.DataFileName) ? std::string(" file exists") : std::string()));
  ProcessingStatus.StatusMemoLine = 4;
  return true;
}

void Write3DRadarTrace(T3DRadarOutput& out, std::int32_t samples) {
  ++out.TraceCount;
  bool failed = false;
  WriteTraceRecord(out.File, TraceIo.TraceSamples.data(), TraceIo.TraceHeaderRecord, samples,
                   out.DataFileName, out.RecordLength, failed);
  TraceIo.TraceWriteFailed = failed;
  // TraceWriteFailed tells about the latest trace only. WriteFailed stays set until the next open,
  // so one failed trace is enough to make the commit refuse the profile.
  if (failed) out.WriteFailed = true;
}

void Discard3DRadarOutput(T3DRadarOutput& out) {
  out.File.Close();
  // After a commit the scratch name is empty, so a further call deletes nothing.
  if (!out.ScratchFileName.empty()) platform::DeleteFile(out.ScratchFileName);
  out.ScratchFileName.clear();
}

bool Commit3DRadarOutput(T3DRadarOutput& out) {
  // Closing comes before the IOResult test, so that an error reported at closing also stops the
  // commit.
  out.File.Close();
  Header.TraceCount = out.TraceCount;
  if (out.WriteFailed || out.File.IOResult() != 0) {
    Discard3DRadarOutput(out);
    platform::ShowErrorOk("error during writing data");
    return false;
  }
  // The names and the trace count are put into the globals before the data and parameter files are
  // committed together.
  ProjectTree.ImportDataFileName = out.DataFileName;
  Header.SecondParameterFileName = ParameterFileNameOf(out.DataFileName);
  Header.ParameterFileName = Header.SecondParameterFileName;
  Header.DataFileNames[1] = out.DataFileName;
  Header.FourthParameterFileName = Header.SecondParameterFileName;
  const TPairCommit done =
      CommitDataWithParameterFile(out.ScratchFileName, out.DataFileName, Header.SecondParameterFileName);
  // The scratch file has been handed over; with the name cleared, a later discard leaves it alone.
  out.ScratchFileName.clear();
  if (done == TPairCommit::DataFailed) platform::ShowErrorOk("error during writing data");
  return done == TPairCommit::Done;
}

void Show3DRadarResult() {
  ProcessingStatus.Memo1.Add("plotting data");
  // With a nonzero ImportCaller only the status line is added and no profile is displayed.
  if (StartupState.ImportCaller != 0) return;
  Header.DataFileNames[1] = ProjectTree.ImportDataFileName;
  if (ImportEngineHooks.ShowImportedProfile) ImportEngineHooks.ShowImportedProfile(1);
}

bool Report3DRadarProgress(std::int32_t traceCount) {
  if (traceCount % 10 != 0) return false;
  ProcessingStatus.WriteCounterLine("import trace no: " + std::to_string(traceCount));
  // Pending messages are handled before the flag is read, so a cancel waiting among them takes
  // effect at once. Between multiples of ten the flag is not looked at: a cancel during trace 23
  // is noticed at trace 30.
  ProcessingStatus.ProcessMessages();
  return ProcessingStatus.CancelRequested;
}
