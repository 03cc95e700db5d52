/*
 * Writes the text report of a conversion run, turns marker comments into numeric codes, and
 * settles the header coordinates of shot data. Report lines go to a scratch file that opening
 * creates and closing moves over the final report, so text written outside that span is dropped.
 * The per-conversion entry is put together from the current header globals, the import settings
 * and the flags of `ConversionRun`, which must therefore still describe the profile just written.
 * Marker codes are positions in a text file of the project directory and grow with it.
 */
#include "exchange/ImportReport.h"

#include "datafile/FileHeader.h"
#include "datafile/ProjectTree.h"
#include "datafile/TraceRecord.h"
#include "exchange/ImportConversion.h"
#include "model/Settings.h"
#include "model/StartupGlobals.h"
#include "platform/Dialogs.h"
#include "platform/DiskSpace.h"
#include "platform/Paths.h"
#include "platform/SafeRewrite.h"
#include "platform/TextFile.h"

#include <algorithm>
#include <cstdio>

namespace {

// With 3 decimals, 1e17 formats to 22 characters, so the cut drops its last two decimals; ordinary
// values stay at the padded width of 10.
constexpr std::size_t kNumberTextLimit = 20;

std::string Cut(std::string text) {
  if (text.size() > kNumberTextLimit) text.resize(kNumberTextLimit);
  return text;
}

std::string Coordinate(double v) { return Cut(FixedNumberText(v, 10, 3)); }
std::string Increment(double v) { return Cut(FixedNumberText(v, 10, 4)); }

bool CombinedSequence() {
  const std::string& s = StartupState.ConversionSequence;
  return s == kSequenceCombine || s == kSequenceMultiComponents;
}

// A combined run lists files 1 to fileNumber, stopping at the end of the list. Otherwise only the
// file of that number is named: 0 or less counts as 1, and a number past the list gives an empty
// name.
void WriteInputLines(int fileNumber, bool combined) {
  const auto& list = ImportSettings.MultiFileList;
  const std::string& dir = Settings.ImportDirectory;
  if (!combined) {
    const std::size_t i = static_cast<std::size_t>(std::max(fileNumber, 1) - 1);
    const std::string name = i < list.size() ? list[i] : std::string();
    WriteImportReportLine("  inputfile: " + platform::JoinPath(dir, name));
    return;
  }
  for (int i = 1; i <= fileNumber && i <= static_cast<int>(list.size()); ++i)
    WriteImportReportLine(std::to_string(i) +
                          ". inputfile: " + platform::JoinPath(dir, list[static_cast<std::size_t>(i - 1)]));
}

// The same six header fields mean different things per data type, so the labels change with it.
// Each branch writes exactly three lines, type 2 blank ones, which keeps the entries equally long.
void WriteCoordinateLines() {
  const THeaderGlobals& h = Header;
  switch (h.DataType) {
  case 1:
    WriteImportReportLine("  rec.start: " + Coordinate(h.XStart) + " / rec.end: " + Coordinate(h.XEnd));
    WriteImportReportLine("  rec. lat.offset: " + Coordinate(h.YStart));
    WriteImportReportLine("  shot pos.: " + Coordinate(h.ZStart) +
                          " / shot lat.offset: " + Coordinate(h.ZEnd));
    break;
  case 5:
  case 6:
    WriteImportReportLine("  rec. offset: " + Coordinate(h.XStart));
    WriteImportReportLine("  rec.start: " + Coordinate(h.YStart) + " / rec.end: " + Coordinate(h.YEnd));
    if (h.DataType == 5)
      WriteImportReportLine("  shot offset: " + Coordinate(h.ZStart) +
                            " / shot position: " + Coordinate(h.ZEnd));
    else
      WriteImportReportLine("  shot offset: " + Coordinate(h.ZStart));
    break;
  case 2:
    WriteImportReportLine("  ");
    WriteImportReportLine("   ");
    WriteImportReportLine("   ");
    break;
  default:
    WriteImportReportLine("  XcoordBegin: " + Coordinate(h.XStart) + " / XCoordEnd: " + Coordinate(h.XEnd));
    WriteImportReportLine("  YcoordBegin: " + Coordinate(h.YStart) + " / YCoordEnd: " + Coordinate(h.YEnd));
    WriteImportReportLine("  ZcoordBegin: " + Coordinate(h.ZStart) + " / ZCoordEnd: " + Coordinate(h.ZEnd));
    break;
  }
}

std::string CommentFilePath() { return platform::JoinPath(Settings.ProjectDirectory, kCommentFileName); }

// Text of one character is left alone, so a single blank stays as it is, while two or more blanks
// shrink to empty text.
void TrimTrailingBlanks(std::string& text) {
  if (text.size() <= 1) return;
  while (!text.empty() && text.back() == ' ')
    text.pop_back();
}

// True for text that needs no entry in the comment file: empty, starting with "f" and a digit such
// as "f1", or a repeat of the previous marker's text.
bool OrdinaryMarkerText(const std::string& text, const std::string& previousText) {
  if (text.empty()) return true;
  if (text.size() >= 2 && text[0] == 'f' && text[1] >= '0' && text[1] <= '9') return true;
  return !previousText.empty() && text == previousText;
}

bool RoomForComment(const std::string& path) {
  if (!Settings.CheckDiskSpace) return true;
  // Free space that cannot be determined counts as no room.
  const auto free = platform::FreeSpaceBytes(path);
  return free && *free > 100;
}

} // namespace

std::string FixedNumberText(double value, int width, int decimals) {
  char buffer[512];
  std::snprintf(buffer, sizeof buffer, "%*.*f", width, decimals, value);
  return buffer;
}

std::string IntegerText(std::int64_t value, int width) {
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, "%*lld", width, static_cast<long long>(value));
  return buffer;
}

bool OpenImportReport(const std::string& projectDirectory) {
  // The one report handle is reused, so a report still open is finished first.
  CloseImportReport();
  const std::string target = platform::JoinPath(projectDirectory, kImportReportFileName);
  ImportReport.LineTooLong = false;
  // The new report replaces the last one only once it is complete.
  ImportReport.ReportFile.Assign(platform::UniqueScratchName(target));
  if (!ImportReport.ReportFile.Create(1)) return false;
  WriteImportReportLine("Report for digital converion on file " + target);
  WriteImportReportLine("");
  return true;
}

// Longer text is cut and noted in LineTooLong, shorter text is padded with blanks. With a
// lineLength of 80 each line thus takes 82 bytes, line end included.
void WriteImportReportLine(const std::string& text, int lineLength) {
  if (!ImportReport.ReportFile.IsOpen()) return;
  std::string line = text;
  if (static_cast<int>(line.size()) > lineLength) {
    line.resize(static_cast<std::size_t>(lineLength));
    ImportReport.LineTooLong = true;
  }
  line.resize(static_cast<std::size_t>(lineLength), ' ');
  line += "\r\n";
  ImportReport.ReportFile.WriteBytes(line.data(), static_cast<std::int64_t>(line.size()));
}

void CloseImportReport(bool keep) {
  platform::TBinaryFile& file = ImportReport.ReportFile;
  if (!file.IsOpen()) return;
  // The name and the I/O result are taken while the file is still open. The target is rebuilt from
  // the scratch file's folder, which relies on the scratch file lying beside the report.
  const std::string scratch = file.Name();
  const bool written = keep && file.IOResult() == 0;
  file.Close();
  const std::string folder = platform::ExtractFileDir(scratch);
  const std::string target = platform::JoinPath(folder, kImportReportFileName);
  // A dropped or badly written report never reaches the commit, so the last report stays
  // untouched.
  if (!written || !platform::CommitScratchFile(scratch, target)) platform::DeleteFile(scratch);
}

void WriteConversionReport(int fileNumber, int lineLength) {
  (void)lineLength;
  // Data type 3 is reported file by file even in a combining sequence.
  const bool combined = CombinedSequence() && Header.DataType != 3;
  if (combined)
    WriteImportReportLine("1.-" + std::to_string(fileNumber) + ".conversion:");
  else
    WriteImportReportLine(std::to_string(fileNumber) + ".conversion:");
  WriteInputLines(fileNumber, combined);
  WriteImportReportLine("  outputfile: " + ProjectTree.ImportDataFileName);
  WriteCoordinateLines();
  WriteImportReportLine("  traces: " + std::to_string(Header.TraceCount) +
                        " -  traceincrement: " + Increment(Header.TraceIncrement));
  WriteImportReportLine("  samples: " + std::to_string(Header.SamplesPerTrace) +
                        " -  timeincrement: " + Increment(Header.TimeIncrement));
  if (ConversionRun.InputTruncated)
    WriteImportReportLine("  inputfile truncated - the incomplete last trace has not been imported");
  if (ConversionRun.ImportFileFlipped) {
    // In a meandering combination only every second file is turned, and the direction of the
    // profile range tells which file came first.
    if (StartupState.ConversionSequence == kSequenceCombine && ImportSettings.Meandering) {
      double start = 0, end = 0;
      GetProfileCoordinateRange(start, end);
      WriteImportReportLine(start > end ? "  XFlip3D - every 2. file has been flipped starting at 1. file"
                                        : "  XFlip3D - every 2. file has been flipped starting at 2. file");
    } else {
      WriteImportReportLine("  file has been flipped");
    }
  }
  if (ConversionRun.ImportFlowApplied)
    WriteImportReportLine("  file has been processed based on importprocessingflow.pfl");
  WriteImportReportLine("  ");
}

// The code is 100 plus the 1-based line of the text in the comment file, or 1 for an ordinary
// marker. With three lines stored, a match on the second gives 102 and a new text is appended as
// 104. Reordering or deleting lines would make codes already given point to other comments. The
// caller's text is trimmed in place.
void LookupMarkerCommentCode(std::string& text, std::int32_t& code, const std::string& previousText) {
  TrimTrailingBlanks(text);
  if (OrdinaryMarkerText(text, previousText)) {
    code = 1;
    return;
  }
  const std::string path = CommentFilePath();
  std::vector<std::string> lines;
  if (!platform::ReadTextLines(path, lines)) {
    platform::AppendTextLines(path, {text});
    code = 101;
    return;
  }
  for (std::size_t k = 0; k < lines.size(); ++k)
    if (lines[k] == text) {
      code = 100 + static_cast<std::int32_t>(k) + 1;
      return;
    }
  const std::int32_t k = static_cast<std::int32_t>(lines.size());
  code = 100 + k;
  if (100 + k >= kMaxCommentMarkerCode) {
    // Clearing the flag keeps the message from appearing again for each further marker.
    if (Header.HeaderReadStarted) {
      platform::ShowErrorOk(kCommentTableFullMessage);
      Header.HeaderReadStarted = false;
    }
    return;
  }
  if (RoomForComment(path) && platform::AppendTextLines(path, {text})) code = 100 + k + 1;
}

// Until this runs, LookupImportMarkerCode returns 1 for every comment. Resetting `ConversionRun`
// drops the connection, so it has to be made again afterwards.
void ConnectMarkerCommentLookup() {
  ConversionRun.LookupMarkerCommentCode = [](std::string& text, const std::string& previousText) {
    std::int32_t code = 1;
    LookupMarkerCommentCode(text, code, previousText);
    return code;
  };
}

// Types 5 and 6 run along Y at constant X, the others along X at constant Y, so the end of the
// constant axis is set to its start.
void SetShotProfileCoordinates(bool setShot) {
  THeaderGlobals& h = Header;
  if (h.DataType == 5 || h.DataType == 6) {
    h.ProfileDirection = "Y";
    h.ProfileConstantDirection = "X";
    h.XEnd = h.XStart;
    // Must precede the copy below, so that type 6 gets a lateral shot offset of 0.
    if (h.DataType == 6) h.ZEnd = 0;
  } else {
    h.ProfileDirection = "X";
    h.ProfileConstantDirection = "Y";
    h.YEnd = h.YStart;
  }
  if (setShot) {
    h.ShotPosition = static_cast<float>(h.ZStart);
    h.ShotLateralOffset = static_cast<float>(h.ZEnd);
  }
  // Fewer than two traces have no spacing, and the division below would be by zero. Receivers from
  // 10 to 56 with 24 traces give 46 / 23 = 2; without an end beyond the start the increment is
  // kept.
  if (StartupState.ConversionSequence != kSequenceSeveral || h.TraceCount < 2) return;
  if (h.DataType == 1 && h.XEnd > h.XStart)
    h.TraceIncrement = static_cast<float>((h.XEnd - h.XStart) / (h.TraceCount - 1));
  if ((h.DataType == 5 || h.DataType == 6) && h.YEnd > h.YStart)
    h.TraceIncrement = static_cast<float>((h.YEnd - h.YStart) / (h.TraceCount - 1));
}

void ResetSeveralShotsCoordinates(bool keepIncrement) {
  THeaderGlobals& h = Header;
  h.ProfileDirection = "X";
  h.ProfileConstantDirection = "Y";
  // XStart supplies the increment here and has to be read before it is overwritten with 1.
  if (keepIncrement) h.TraceIncrement = static_cast<float>(h.XStart);
  h.XStart = 1;
  h.XEnd = 2;
  h.YStart = h.YEnd = h.ZStart = h.ZEnd = 0;
  if (keepIncrement) {
    h.ShotPosition = 0;
    h.ShotLateralOffset = 0;
  }
}

// Has to see trace 1 first, since that trace sets the shot and starts the receiver range; later
// traces only widen the range. Receivers at X 5, 3 and 8 give XStart 3 and XEnd 8, whatever their
// order.
void TrackShotLineCoordinates(std::int32_t traceIndex) {
  THeaderGlobals& h = Header;
  const TTraceHeaderRecord& th = TraceIo.TraceHeader();
  if (traceIndex == 1) {
    h.ZStart = th.ShotX;
    h.ZEnd = th.ShotY;
    h.ShotPosition = static_cast<float>(h.ZStart);
    h.ShotLateralOffset = static_cast<float>(h.ZEnd);
    h.XStart = h.XEnd = th.ReceiverX;
    h.YStart = h.YEnd = th.ReceiverY;
    return;
  }
  const double x = th.ReceiverX;
  const double y = th.ReceiverY;
  h.XStart = std::min(h.XStart, x);
  h.XEnd = std::max(h.XEnd, x);
  h.YStart = std::min(h.YStart, y);
  h.YEnd = std::max(h.YEnd, y);
}
