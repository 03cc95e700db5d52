/*
 * Turns the chosen instrument files of a survey into one raw profile and proposes scan counts from
 * it. ImportScanFiles drives the run: it presets the import controls, asks for the files, puts
 * them in order and calls the conversion engine once to combine them. On the fixed-array and
 * baseline path each file is first converted alone, and CountScanFiles derives counts, line
 * increment and order from the results. The steps pass their data through shared globals (Header,
 * Scan3D, ImportSettings, ProjectTree), which every conversion may overwrite, so values have to be
 * picked up before the next conversion starts. AnalyseXScansClick runs the same import and offers
 * the counts to the user.
 */
#include "fixedarray/Scan3DImport.h"

#include "base/NumberText.h"
#include "base/TextRoutines.h"
#include "datafile/FileHeader.h"
#include "datafile/FlowList.h"
#include "datafile/ProfileRange.h"
#include "datafile/ProfileUtilities.h"
#include "datafile/ProjectTree.h"
#include "exchange/IdsReader.h"
#include "exchange/ImportConversion.h"
#include "exchange/ImportOptions.h"
#include "exchange/ImportReport.h"
#include "exchange/ObmBaseline.h"
#include "fixedarray/Scan3DParts.h"
#include "fixedarray/Scan3DSettings.h"
#include "fixedarray/ScanHeaderLoan.h"
#include "model/EditValues.h"
#include "model/HeaderGlobals.h"
#include "model/Settings.h"
#include "model/StartupGlobals.h"
#include "platform/Dialogs.h"
#include "platform/FloatText.h"
#include "platform/Paths.h"
#include "platform/Rounding.h"
#include "platform/TextFile.h"
#include "signal/LargeTraceChanges.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <map>
#include <utility>

namespace {

std::string UpperName(const std::string& path) { return UpperCaseAnsi(platform::ExtractFileName(path)); }

// Sets just the controls that a format needs; a format without a case keeps what the user or an
// earlier import left there. It has to run before Convert, which copies the controls for the
// engine.
void SetFormatPresets(int f) {
  TDataImportControls& d = DataImportControls;
  switch (f) {
  case kScanFormatIds:
    d.ReadCoordinates.Checked = false;
    d.SwapBytesBoolean.Checked = false;
    Settings.ImportReadCoordinates = false;
    break;
  case 5:
    d.SwapBytesBoolean.Checked = false;
    ImportSettings.SwapDataBytes = false;
    break;
  case kScanFormatSegy:
    d.ReadFileHeader.Checked = true;
    d.TimeIncrementInPs.Checked = true;
    break;
  case kScanFormatIdsFixedArray:
    d.ReadCoordinates.Checked = true;
    d.SwapBytesBoolean.Checked = Kor3DScanControls.IDSOldFormat.Checked;
    Header.ProfileDirection.clear();
    break;
  case 9:
    d.SwapBytesBoolean.Checked = true;
    break;
  default:
    break;
  }
}

// List and count are replaced together, so that the count always fits the list set here.
void SetFileList(const std::vector<std::string>& names) {
  ImportSettings.MultiFileList = names;
  ImportSettings.MultiFileCount = static_cast<std::int32_t>(names.size());
}

// error is set on failure but never cleared, so an earlier failure survives a later good
// conversion. The controls are copied on every call because the presets and the baseline step
// change them in between.
void Convert(bool write, bool& error, std::int32_t code) {
  CopyImportControlsForEngine();
  bool failed = false;
  ConvertInputFiles(write, kImportMaxTraces, failed, code);
  if (failed) error = true;
}

// The fixed-array and baseline path: each file converted alone (nothing is
// written) to learn its placement, then the counts and the order.
bool CountFilesOneByOne(const std::vector<std::string>& chosen, int a, int f, std::int32_t code, bool& error) {
  TKor3DScanControls& c = Kor3DScanControls;
  TScan3DGlobals& g = Scan3D;
  // Each file has to stay a profile of its own here; ImportScanFiles chooses the combining
  // sequence again before the final conversion.
  StartupState.ConversionSequence = kSequenceNo;
  std::vector<std::string> files = chosen;
  const bool twoPolarizations = a == 3 || a == 4;
  // The polarization is told from the position in the list alone: the first half is the first
  // polarization, the rest the second. The sort by name therefore has to come before the split.
  if (twoPolarizations)
    std::sort(files.begin(), files.end(), [](const std::string& l, const std::string& r) {
      return UpperName(l) < UpperName(r);
    });
  bool baseline = c.MalaReadBaseline.Checked;
  double b = 0;
  if (baseline) {
    std::vector<std::string> names;
    for (const std::string& file : files)
      names.push_back(UpperName(file));
    SetFileList(names);
    Header.XStart = Header.XEnd = 0;
    // Without a readable baseline file the import goes on with the coordinates that the
    // conversions deliver. Clearing the box does not leave this path, because ImportScanFiles
    // decided on it beforehand.
    if (!ReadObmBaselineFile(platform::ExtractFileExt(files.front()))) {
      c.MalaReadBaseline.Checked = false;
      baseline = false;
    } else {
      if (!c.MalaReadBaselineValue.Text.empty()) TextToDouble(c.MalaReadBaselineValue.Text, b);
      g.ScanAutoFlip = c.FlipEverySecondScan.Checked;
    }
  }
  std::vector<TScanFileInfo> infos;
  // With four files h is 2: files 1 and 2 belong to the first polarization, files 3 and 4 to the
  // second.
  const std::size_t h = files.size() / 2;
  for (std::size_t i = 0; i < files.size(); ++i) {
    const std::size_t n = i + 1;
    SetFileList({UpperName(files[i])});
    // Leaves the placement of this one file in the header globals. Everything needed is copied
    // into info before the next pass overwrites it.
    Convert(false, error, code);
    if (error) return false;
    TScanFileInfo info;
    info.Name = UpperName(files[i]);
    double start = 0, end = 0, cross = 0, crossEnd = 0;
    GetProfileCoordinateRange(start, end);
    GetConstantCoordinateRange(cross, crossEnd);
    info.Direction = Header.ProfileDirection;
    // With a baseline the placement is computed instead of taken from the header. The third file
    // at a line increment of 0.5 gets cross position 2 x 0.5 = 1.0; with an entered value of 2.0
    // and a file offset of 0.5 it starts at 0 + 2.0 - 0.5 = 1.5. A file beyond the end of the
    // baseline table gets offset 0.
    if (baseline) {
      cross = static_cast<double>(n - 1) * Header.LineIncrement;
      start = 0;
      info.Direction = a == 0 ? "X" : "Y";
      const double s = i < ObmBaseline.Files.size() ? ObmBaseline.Files[i].B : 0;
      start = start + b - s;
    }
    // One reversed file is enough to turn flipping on for the whole import; nothing in this loop
    // turns it off again.
    if (IdsReader.ReverseDirection) g.ScanAutoFlip = true;
    info.Start = start;
    info.Cross = cross;
    info.Traces = Header.TraceCount;
    info.SecondPolarization = twoPolarizations && n > h;
    std::array<double, 4>& range = info.SecondPolarization ? g.ScanPolarization2Range : g.ScanPolarization1Range;
    // Every file overwrites the range of its polarization, so after the loop it describes the last
    // file of that half. The end is the position of the last trace: 101 traces in steps of 0.05
    // from 2.0 end at 2.0 + 100 x 0.05 = 7.0.
    range = {start, start + (Header.TraceCount - 1) * static_cast<double>(Header.TraceIncrement), cross, crossEnd};
    if (twoPolarizations && n == h + 1)
      g.ScanPolarizationOffset = std::fabs(g.ScanPolarization2Range[0] - g.ScanPolarization1Range[0]);
    infos.push_back(info);
  }
  // These tables follow the order in which the files were converted, which can differ from the
  // combined order set at the end.
  g.FileStarts.clear();
  g.FileCrossPositions.clear();
  g.FileTraceCounts.clear();
  for (const TScanFileInfo& info : infos) {
    g.FileStarts.push_back(info.Start);
    g.FileCrossPositions.push_back(info.Cross);
    g.FileTraceCounts.push_back(info.Traces);
  }
  const TScanFileCount counted = CountScanFiles(infos, a, Header.TraceIncrement);
  if (f != kScanFormatIds) {
    ShowScanCounts({counted.NX, counted.TX, counted.NY, counted.TY});
    // With a baseline the cross positions were themselves computed from Header.LineIncrement, so
    // the entered value stays.
    if (!baseline && counted.HaveLineIncrement) {
      Header.LineIncrement = static_cast<float>(counted.LineIncrement);
      c.LineIncrementEdit.Text = platform::FormatGeneral(Header.LineIncrement, 7);
    }
  }
  g.SmallestStartOfFiles = counted.SmallestStart;
  // Decides later whether the x or the y cross range goes into the header of the raw file.
  g.LastDirectionX = !infos.empty() && UpperCaseAnsi(infos.back().Direction).rfind('X', 0) == 0;
  g.CrossRangeX = {counted.XMin, counted.XMax};
  g.CrossRangeY = {counted.YMin, counted.YMax};
  // Replaces the one-file list left by the loop; the combined conversion takes the files in this
  // order.
  SetFileList(counted.Order);
  return true;
}

// After the combined conversion of the fixed-array and baseline path: the
// profile range of the raw file starts at the smallest start.
void FinishFixedArrayHeader(int a) {
  const TScan3DGlobals& g = Scan3D;
  const std::string raw = ProjectTree.ImportDataFileName;
  // Loads the raw file's own header into the globals. This must come first: the trace count below
  // has to be that of the combined file, and the whole record is written back at the end.
  if (raw.empty() || !ReadParameterFileOf(raw)) return;
  double start = g.SmallestStartOfFiles, end = 0;
  // With two polarizations the profile range is that of the polarization starting at the smaller
  // position; otherwise it runs from the smallest start over all traces of the raw file.
  if (a == 3 || a == 4) {
    const bool first = g.ScanPolarization1Range[0] < g.ScanPolarization2Range[0];
    const auto& r = first ? g.ScanPolarization1Range : g.ScanPolarization2Range;
    start = r[0];
    end = r[1];
  } else {
    end = start + (Header.TraceCount - 1) * static_cast<double>(Header.TraceIncrement);
  }
  SetProfileCoordinateRange(start, end);
  const auto& cross = g.LastDirectionX ? g.CrossRangeX : g.CrossRangeY;
  SetConstantCoordinateRange(cross[0], cross[1]);
  Header.OutputParameterFileName = ParameterFileNameOf(raw);
  WriteFileHeaderRecord(false);
}

std::string ReportCoordinate(double v) { return FixedNumberText(v, 10, 3).substr(0, 20); }

// The conversion writes a file's block of the report while the survey is
// still being converted: the header globals then hold what the converted
// file's header is not yet (the fixed-array path places the raw file only
// afterwards). Every block of the raw file gets the coordinates its
// parameter file now holds (the header globals on entry).
void ReportRawFileCoordinates(const std::string& raw) {
  const std::string path = platform::JoinPath(Settings.ProjectDirectory, kImportReportFileName);
  std::vector<std::string> lines;
  if (raw.empty() || !platform::ReadTextLines(path, lines)) return;
  const THeaderGlobals& h = Header;
  const std::array<std::pair<std::string, std::string>, 3> coordinates{{
      {"  XcoordBegin: ", " / XCoordEnd: " + ReportCoordinate(h.XEnd)},
      {"  YcoordBegin: ", " / YCoordEnd: " + ReportCoordinate(h.YEnd)},
      {"  ZcoordBegin: ", " / ZCoordEnd: " + ReportCoordinate(h.ZEnd)},
  }};
  const std::array<double, 3> starts{h.XStart, h.YStart, h.ZStart};
  const std::string output = "  outputfile: " + raw;
  bool changed = false;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    std::string line = lines[i];
    // Report lines are padded with blanks, so the comparison uses a trimmed copy; the line itself
    // stays as it is.
    while (!line.empty() && line.back() == ' ')
      line.pop_back();
    if (line != output) continue;
    // The coordinate lines must directly follow the output line, in this order. The first one with
    // another label ends the block, so foreign text is not overwritten, and a report that breaks
    // off early is not read past its end.
    for (std::size_t k = 0; k < coordinates.size() && i + 1 + k < lines.size(); ++k) {
      std::string& l = lines[i + 1 + k];
      if (l.rfind(coordinates[k].first, 0) != 0) break;
      std::string text = coordinates[k].first + ReportCoordinate(starts[k]) + coordinates[k].second;
      // Pads to the report's line length but never cuts: a longer text keeps its full length.
      text.resize(std::max(text.size(), static_cast<std::size_t>(kImportReportLineLength)), ' ');
      changed = changed || text != l;
      l = text;
    }
  }
  // A report that already holds these coordinates is not written again.
  if (changed) platform::WriteTextLines(path, lines);
}

} // namespace

// Cross position 1.5 becomes "1.500000", padded with seven "_" to 15 characters. A file A.DT of
// direction X with one polarization thus gets "X_", the padded number and "_A.DT". Longer numbers
// are not cut to 15, and an empty direction counts as "_".
std::string ScanSortKey(const TScanFileInfo& file, bool twoPolarizations) {
  char number[64];
  std::snprintf(number, sizeof number, "%.6f", file.Cross);
  std::string text = number;
  while (text.size() < 15)
    text.insert(text.begin(), '_');
  const std::string direction = file.Direction.empty() ? "_" : file.Direction.substr(0, 1);
  const char pol = twoPolarizations ? (file.SecondPolarization ? '2' : '1') : '_';
  return direction + pol + text + "_" + file.Name;
}

// Works on the file infos alone and touches no globals. Every direction that does not begin with
// X, an empty one included, counts as y. An empty list returns zero counts and an empty order.
TScanFileCount CountScanFiles(const std::vector<TScanFileInfo>& files, int a, double dx) {
  TScanFileCount r;
  const bool two = a == 3 || a == 4;
  std::vector<std::string> keys;
  // The first file of a direction has to set both limits: starting from the zeros of the result,
  // lines at 5 to 8 would give a minimum of 0.
  bool firstX = true, firstY = true;
  for (const TScanFileInfo& f : files) {
    keys.push_back(ScanSortKey(f, two));
    const bool x = UpperCaseAnsi(f.Direction).rfind('X', 0) == 0;
    if (x) {
      ++r.NX;
      r.TX = std::max(r.TX, f.Traces);
      r.XMin = firstX ? f.Cross : std::min(r.XMin, f.Cross);
      r.XMax = firstX ? f.Cross : std::max(r.XMax, f.Cross);
      firstX = false;
    } else {
      ++r.NY;
      r.TY = std::max(r.TY, f.Traces);
      r.YMin = firstY ? f.Cross : std::min(r.YMin, f.Cross);
      r.YMax = firstY ? f.Cross : std::max(r.YMax, f.Cross);
      firstY = false;
    }
  }
  if (!files.empty()) {
    const bool lastX = UpperCaseAnsi(files.back().Direction).rfind('X', 0) == 0;
    // Every line occurs once per polarization, so eight files are four lines. The count is halved
    // before the line increment is derived from it, and just for the direction of the last file.
    if (two) {
      if (lastX)
        r.NX /= 2;
      else
        r.NY /= 2;
    }
    r.SmallestStart = files.front().Start;
    for (const TScanFileInfo& f : files)
      r.SmallestStart = std::min(r.SmallestStart, f.Start);
    // Lines that start later need room up to their end: 100 traces starting 2.0 after the smallest
    // start, in steps of 0.1, need 100 + 20 = 120 traces. The result goes to the direction of the
    // last file; a trace increment that is not positive would make the division meaningless.
    if ((a == 0 || a == 1) && dx > 0) {
      std::int32_t& t = lastX ? r.TX : r.TY;
      for (const TScanFileInfo& f : files)
        if (f.Start > r.SmallestStart)
          t = std::max(t, f.Traces + platform::Round32((f.Start - r.SmallestStart) / dx));
    }
  }
  // The increment is the cross range over the gaps between lines: five lines from 0 to 2 give 2 /
  // 4 = 0.5. The x lines take precedence when both directions have at least two; a single line
  // gives no increment.
  if (r.NX >= 2) {
    r.HaveLineIncrement = true;
    r.LineIncrement = (r.XMax - r.XMin) / (r.NX - 1);
  } else if (r.NY >= 2) {
    r.HaveLineIncrement = true;
    r.LineIncrement = (r.YMax - r.YMin) / (r.NY - 1);
  }
  // Indices are sorted instead of the files, so that files and keys keep matching by index.
  std::vector<std::size_t> order(files.size());
  for (std::size_t i = 0; i < order.size(); ++i)
    order[i] = i;
  std::stable_sort(order.begin(), order.end(), [&](std::size_t l, std::size_t m) {
    const TScanFileInfo& p = files[l];
    const TScanFileInfo& q = files[m];
    // By direction and polarization, then the cross position as a number,
    // then the name: the same order as the keys wherever the padded
    // numbers compare as numbers.
    const std::string pk = keys[l].substr(0, 2), qk = keys[m].substr(0, 2);
    if (pk != qk) return pk < qk;
    // Comparing the key texts would go wrong here: "_" sorts after the digits, so the padded 10.5
    // would come before 1.5, and -1 before -2.
    if (p.Cross != q.Cross) return p.Cross < q.Cross;
    return p.Name < q.Name;
  });
  for (std::size_t i : order)
    r.Order.push_back(files[i].Name);
  return r;
}

std::vector<std::string> SimpleScanFileOrder(const std::vector<std::string>& chosen, int format) {
  std::vector<std::string> names;
  for (const std::string& file : chosen)
    names.push_back(UpperName(file));
  // The order is by character, not by number: SCAN10 comes before SCAN2, and after the reversal
  // for rd6 SCAN2 comes first.
  std::sort(names.begin(), names.end());
  if (format == kScanFormatRd6) std::reverse(names.begin(), names.end());
  return names;
}

// Runs in a fixed order: presets, directories, file choice, counting on the fixed path, combined
// conversion, placement, report. Each early return has error set, and settings changed up to that
// point stay changed.
void ImportScanFiles(bool& error) {
  error = false;
  TKor3DScanControls& c = Kor3DScanControls;
  TScan3DGlobals& g = Scan3D;
  const int f = c.DataFormatRadioGroup.ItemIndex;
  const int a = c.DataAcquisitionType.ItemIndex;
  StartupState.ImportCaller = 3;
  ImportSettings.CheckExistingFiles = false;
  // Reset for every import, because the counting step may turn it on and would otherwise leave it
  // on for the next survey.
  g.ScanAutoFlip = false;
  const TScanFormat& format = ScanFormat(f);
  Settings.ImportFormatName = format.ImportName;
  SetFormatPresets(f);
  if (!platform::DirectoryExists(Settings.ProjectDirectory)) {
    platform::ShowError("actual working directory does not exist - please change it within the working directory box");
    error = true;
    return;
  }
  ProjectTree.RawDataDirectory = Settings.ProjectDirectory;
  Settings.ImportDirectory = Settings.ProjectDirectory;
  Header.ParameterFileName = platform::JoinPath(Settings.ProjectDirectory, "MESSROH.PAR");
  // An unset hook gives an empty list and so counts as a cancel, which sets error without a
  // message.
  const std::vector<std::string> chosen =
      Scan3DHooks.ChooseFiles ? Scan3DHooks.ChooseFiles(Settings.ProjectDirectory, format.Filter)
                              : std::vector<std::string>{};
  if (chosen.empty()) {
    error = true;
    return;
  }
  // Kept for AnalyseXScansClick, which proposes this number as the scan count.
  g.LastFileChoiceCount = static_cast<std::int32_t>(chosen.size());
  // The file lists hold names without folders, so the folder of the first chosen file stands for
  // all of them.
  Settings.ImportDirectory = platform::ExtractFileDir(chosen.front());
  Header.FileNameSpecification = "manual input";
  g.ManualFileName = ScanManualFileName(c.FileNameEdit.Text);
  Header.ManualFileName = g.ManualFileName;
  ProjectNameInputs.OutputNameInput = g.ManualFileName;
  ProjectTree.RawDataDirectory = platform::JoinPath(Settings.ProjectDirectory, "ROHDATA");
  platform::CreateDirectories(ProjectTree.RawDataDirectory);
  g.ScanPolarizationOffset = 0;
  // Cleared before the conversion, so that a failed import does not leave the raw file name of an
  // earlier one.
  g.RawFileName.clear();
  // Fixed here because the counting step may clear the baseline box; the header still has to be
  // finished afterwards.
  const bool fixedPath = f == kScanFormatIdsFixedArray || c.MalaReadBaseline.Checked;
  if (fixedPath) {
    // The per-file table holds 3000 files: more are refused before
    // anything is converted.
    if (chosen.size() > static_cast<std::size_t>(kMaxScanTableFiles)) {
      platform::ShowError("too many files for this survey: " + std::to_string(chosen.size()) + " (at most " +
                          std::to_string(kMaxScanTableFiles) + ")");
      error = true;
      return;
    }
    if (!CountFilesOneByOne(chosen, a, f, format.ImportCode, error)) {
      error = true;
      return;
    }
  } else {
    SetFileList(SimpleScanFileOrder(chosen, f));
  }
  // Has to follow the counting step, which switched combining off.
  StartupState.ConversionSequence = f == kScanFormatRd6 ? kSequence3DEquidistant : kSequenceCombine;
  Header.DataType = 3;
  // Emptied so that a name found after the conversion must come from this run; a conversion that
  // reports success but names no file is treated as an error.
  ProjectTree.ImportDataFileName.clear();
  Convert(true, error, format.ImportCode);
  if (!error && ProjectTree.ImportDataFileName.empty()) error = true;
  if (error) return;
  g.RawFileName = ProjectTree.ImportDataFileName;
  // The placement is written to the parameter file first and then read back, because the report
  // takes its coordinates from the header globals.
  if (fixedPath) FinishFixedArrayHeader(a);
  if (ReadParameterFileOf(g.RawFileName)) ReportRawFileCoordinates(g.RawFileName);
  ShowImportReport();
}

void ShowImportReport() {
  std::vector<std::string> lines;
  // A missing report is passed over silently; the import itself has already succeeded.
  if (!platform::ReadTextLines(platform::JoinPath(Settings.ProjectDirectory, "IMPORT.REP"), lines)) return;
  for (std::string& l : lines)
    while (!l.empty() && (l.back() == ' ' || l.back() == '\r'))
      l.pop_back();
  if (Scan3DHooks.ShowImportReport) Scan3DHooks.ShowImportReport(lines);
}

// The average is a whole number: 1003 traces in 4 files give 250. A count of 0 gives 0 instead of
// a division by zero.
std::string ScanCountProposalText(std::int32_t n, std::int32_t traceCount) {
  return "nr.of 2D-files: " + std::to_string(n) + "- average nr.of traces per file: " +
         std::to_string(n > 0 ? traceCount / n : 0) + " - do you want to take over these values?";
}

void AnalyseXScansClick(TScanAnalyseSender sender) {
  TKor3DScanControls& c = Kor3DScanControls;
  // The import reads the acquisition type from the control, so the buttons switch it for the run;
  // the user's choice is put back on failure as well as on success.
  const int remembered = c.DataAcquisitionType.ItemIndex;
  // The analysis imports and reads the scans as the run does, under the
  // same loan of the header.
  const TScanHeaderLoan loan;
  bool yAnalysis = sender == TScanAnalyseSender::YButton;
  bool originalCase = true;
  // The group imports nothing: it works with the last file choice and the existing raw file, and
  // takes the direction from the type, 1 and 4 meaning y. For types other than 0, 1 and 4 the scan
  // starts are not searched.
  if (sender == TScanAnalyseSender::AcquisitionTypeGroup) {
    yAnalysis = remembered == 1 || remembered == 4;
    originalCase = remembered == 0 || remembered == 1 || remembered == 4;
  } else {
    ScanAcquisitionTypeClick(yAnalysis ? 1 : 0);
    bool error = false;
    ImportScanFiles(error);
    if (error) {
      ScanAcquisitionTypeClick(remembered);
      return;
    }
  }
  std::int32_t n = Scan3D.LastFileChoiceCount;
  const bool original = originalCase && (yAnalysis ? c.AnalyseYCuts3DFile.Checked : c.AnalyseXCuts3DFile.Checked);
  if (original) {
    const std::string file = ScanRawFileName();
    bool failed = false;
    ListTracesWithLargeChange(file, failed, 2.0f);
    if (!failed && Scan3DHooks.ShowScanStarts) Scan3DHooks.ShowScanStarts(file);
    // Read after the window has closed, since the user may have added or removed scan starts
    // there.
    n = EditValueTable.EditValueCount;
  }
  if (sender != TScanAnalyseSender::AcquisitionTypeGroup) ScanAcquisitionTypeClick(remembered);
  else c.DataAcquisitionType.ItemIndex = remembered;
  // Also protects the divisions by n below.
  if (n <= 0) return;
  const std::int32_t traces = Header.TraceCount;
  if (platform::MessageDlg(ScanCountProposalText(n, traces), platform::TMsgDlgType::Information,
                           platform::mbYes | platform::mbNo) != platform::mrYes)
    return;
  // Starts from the counts on display, so the direction that was not analysed keeps its values.
  TScanCounts counts = ScanCountsFromControls();
  if (yAnalysis) {
    counts.NY = n;
    counts.TY = traces / n;
  } else {
    counts.NX = n;
    counts.TX = traces / n;
  }
  ShowScanCounts(counts);
}

// Each call replaces the traces and the count of its direction, with the number of the current
// line serving as the count. The counts of the other direction stay.
void UpdateScanToolFromRd6(int direction, std::int32_t tracesPerLine, std::int32_t lineNumber, bool firstTrace,
                           float lineIncrement) {
  TKor3DScanControls& c = Kor3DScanControls;
  TScanCounts counts = ScanCountsFromControls();
  if (direction == 1) {
    counts.TY = tracesPerLine;
    counts.NY = lineNumber;
    // Only types 0 and 1 are switched to the direction of the line; a type of 2 or more is the
    // user's choice and stays.
    if (c.DataAcquisitionType.ItemIndex < 2) c.DataAcquisitionType.ItemIndex = 1;
  } else {
    counts.TX = tracesPerLine;
    counts.NX = lineNumber;
    if (c.DataAcquisitionType.ItemIndex < 2) c.DataAcquisitionType.ItemIndex = 0;
  }
  ShowScanCounts(counts);
  if (firstTrace) c.LineIncrementEdit.Text = platform::FormatGeneral(lineIncrement, 7);
}
