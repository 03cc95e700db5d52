/*
 * Runs the export of a list of profiles: it works out each output name, asks before replacing a
 * file, reads the profile's parameters into the global Header and hands over to the writer of the
 * format. Header has to be filled before the writer runs, and the log and report lines take their
 * figures from it afterwards. Format names are compared as plain text in several functions here,
 * which have to agree on a format for it to be named, accepted and written. Bitmaps take their own
 * path inside the loop, while the other formats go through one dispatcher.
 */
#include "exchange/ExportBatch.h"

#include "base/TextRoutines.h"
#include "exchange/AsciiExport.h"
#include "exchange/AsciiGridExport.h"
#include "exchange/BgrEmrExport.h"
#include "exchange/RadarExport.h"
#include "exchange/Seg2Export.h"
#include "datafile/FileHeader.h"
#include "datafile/FileNameRoutines.h"
#include "datafile/ProfileRange.h"
#include "exchange/ImportReport.h"
#include "interpretation/PickReading.h"
#include "model/PickSets.h"
#include "model/PlotSettings.h"
#include "platform/Dialogs.h"
#include "platform/SafeRewrite.h"

#include <filesystem>

namespace {

void Emit(const TExportBatchHooks& hooks, const std::string& line) {
  // The hook is optional, and calling an empty std::function would throw.
  if (hooks.Log) hooks.Log(line);
}

bool IsSegy(const std::string& name) { return name == "SEGY" || name == "SEGY-DOS"; }

bool ReadParametersOf(const std::string& input) {
  Header.ParameterFileName = ParameterFileNameOf(input);
  Header.FourthParameterFileName = Header.ParameterFileName;
  // Cleared first because the flag is global; a failure left from the previous input would
  // otherwise make this one look unreadable.
  Header.HeaderReadFailed = false;
  ReadFileHeaderRecord(1, 1, 0);
  return !Header.HeaderReadFailed;
}

} // namespace

// The strict comparisons let exact powers of ten pass unchanged. 25 becomes 10 in the second test,
// and 10 then matches none of the later ones. Values above 10000 are cut to 10000, and everything
// below 0.001, zero and negative values included, becomes 0.0001.
double SnapCoordinateScaling(double a) {
  if (1 < a && a < 10) a = 1;
  if (10 < a && a < 100) a = 10;
  if (100 < a && a < 1000) a = 100;
  if (1000 < a && a < 10000) a = 1000;
  if (a > 10000) a = 10000;
  if (0.1 < a && a < 1)
    a = 0.1;
  else if (0.01 < a && a < 0.1)
    a = 0.01;
  else if (0.001 < a && a < 0.01)
    a = 0.001;
  else if (a < 0.001)
    a = 0.0001;
  return a;
}

// Formats may share an extension: RADAN 16Bit and 32Bit give the same output name for the same
// input and settings, so the second export meets the question about the existing file.
std::string ExportExtension(const std::string& f) {
  if (IsSegy(f)) return ".SGY";
  if (f == "SEG2") return ".SG2";
  if (f == "RADAN 16Bit" || f == "RADAN 32Bit") return ".DZT";
  if (f == "PULSEEKKO") return ".DT1";
  if (f == "MALA RD3" || f == "RAMAC-BOREHOLE") return ".RD3";
  if (f == "ASCII-GRD") return ".GRD";
  if (IsAsciiExportFormat(f)) return AsciiExportExtension(f);
  if (f == "OYO8BIT" || f == "OYO16BIT") return ".DAT";
  if (f == "DISCO") return ".DSK";
  return "";
}

std::string ExportSecondExtension(const std::string& f) {
  if (f == "PULSEEKKO") return ".HD";
  if (f == "MALA RD3" || f == "RAMAC-BOREHOLE") return ".RAD";
  return "";
}

// A format added here also needs its branch in RunWriter, whose last line treats whatever is left
// as a grid. BITMAP is the exception, since RunExportBatch handles it before RunWriter is reached.
bool ExportFormatWritable(const std::string& f) {
  return f == "BITMAP" || IsSegy(f) || f == "SEG2" || f == "BGREMR" || IsRadarExportFormat(f) ||
         f == "ASCII-GRD" || IsAsciiExportFormat(f);
}

namespace {

std::string OutputStem(const TExportBatchRequest& request, const std::string& input) {
  if (!request.ExactBaseName.empty()) return request.OutputDirectory + "/" + request.ExactBaseName;
  std::string base = ExtractFileNameUpper(request.FixedBaseName.empty() ? input : request.FixedBaseName);
  RemoveFileExtension(base);
  return request.OutputDirectory + "/" + base + request.FileAddition;
}

bool RunWriter(const TExportBatchRequest& request, const std::string& input, const std::string& output,
               const TExportBatchHooks& hooks) {
  const std::string& f = request.FormatName;
  const TExportHooks frame{hooks.Log, hooks.Progress};
  if (IsSegy(f)) {
    // A copy, because the format and the chosen original alter the options for this one profile
    // while the request stays as it was.
    TSegyExportOptions segy = request.Segy;
    segy.SwapBytes = f == "SEGY";
    if (request.ChooseOriginalSegy) {
      segy.OriginalRequired = true;
      // Asked once per profile. OriginalRequired is set whatever the answer, so the writer can
      // tell an empty choice from an export that needs no original.
      segy.OriginalFile = request.ChooseOriginalSegy();
    }
    return ExportSegy(input, output, segy, {hooks.Log, hooks.Progress});
  }
  if (f == "SEG2") return ExportSeg2(input, output, frame);
  if (f == "BGREMR") {
    int written = 0;
    // Gets the folder instead of output, which is empty for this format.
    return ExportBgrEmr(input, request.ProjectDirectory, request.OutputDirectory, frame, written);
  }
  if (IsRadarExportFormat(f))
    return ExportRadarFormat(f, input, output, OutputStem(request, input) + ExportSecondExtension(f),
                             request.DataScaling, frame);
  if (IsAsciiExportFormat(f)) {
    TAsciiExportOptions ascii = request.Ascii;
    ascii.CoordinateScaling = static_cast<float>(request.Segy.CoordinateScaling);
    return ExportAsciiFormat(f, input, output, ascii);
  }
  return ExportSurferGrid(input, output, request.GridFirstSortingX);
}

} // namespace

std::string ExportOutputName(const TExportBatchRequest& request, const std::string& input) {
  // One file per trace, named by the writer.
  if (request.FormatName == "BGREMR") return "";
  if (request.FormatName == "BITMAP")
    return OutputStem(request, input) + BitmapExtension(request.Bitmap.Format);
  return OutputStem(request, input) + ExportExtension(request.FormatName);
}

namespace {

// The seven report lines of one written file.
std::string ReportLines(const std::string& output, std::int64_t a, std::int64_t b) {
  const std::string crlf = "\r\n";
  // The time of the last sample: n samples span n - 1 increments, so 512 samples at 0.5 from 0 end
  // at 255.5.
  const double end =
      Header.StartTime + (Header.SamplesPerTrace - 1) * static_cast<double>(Header.TimeIncrement);
  return output + crlf + FixedNumberText(ProfileRange.ProfileStart, 20, 8) + crlf +
         FixedNumberText(ProfileRange.ProfileEnd, 20, 8) + crlf + FixedNumberText(Header.StartTime, 20, 8) +
         crlf + FixedNumberText(end, 20, 8) + crlf + IntegerText(a, 20) + crlf + IntegerText(b, 20) + crlf;
}

// The picks of input's pick file as (trace, time) for the SEG-Y headers.
std::vector<std::pair<std::int32_t, double>> StoredPicks(const TExportBatchRequest& request,
                                                         const std::string& input) {
  std::string base = ExtractFileNameUpper(input);
  RemoveFileExtension(base);
  TPickSetGlobals& p = PickSets;
  bool error = false;
  // Reads into the global pick set, so the picks held there before are replaced for the rest of
  // the program as well. If the read reports an error, the list stays empty and the export goes on
  // without picks.
  ReadPickFile(p.ActualPickCount, p.ActualPicks, error,
               request.ProjectDirectory + "/LINEDATA/" + base + ".PCK", true, false, false, kPickKindBinary,
               false);
  std::vector<std::pair<std::int32_t, double>> picks;
  if (error) return picks;
  for (std::int32_t i = 1; i <= p.ActualPickCount; ++i) {
    const TPickRecord& pick = PickAt(p.ActualPicks, i);
    picks.emplace_back(+pick.TraceNo, +pick.Time); // by value: the record is packed
  }
  return picks;
}

// The plot options the bitmap export changes, put back after the whole run.
struct TPlotOptionsKept {
  // The initialisers take the values when the object is built and the destructor puts them back on
  // every way out, so it has to be created before the first bitmap export.
  bool Flip = PlotSettings.FlipYAxis, Axis = PlotSettings.ShowAxis, Depth = PlotSettings.ShowDepthAxis;
  ~TPlotOptionsKept() {
    PlotSettings.FlipYAxis = Flip;
    PlotSettings.ShowAxis = Axis;
    PlotSettings.ShowDepthAxis = Depth;
  }
};

} // namespace

int RunExportBatch(const TExportBatchRequest& request, const TExportBatchHooks& hooks) {
  const TPlotOptionsKept kept;
  Emit(hooks, std::to_string(request.Inputs.size()) + " data export to " + request.FormatName);
  // The report is created up front, so that a report that cannot be
  // written stops the export before any file is.
  std::string report;
  // Also empties a report of an earlier run. The text is collected in memory and replaces this
  // empty file after the loop.
  if (!request.ReportFile.empty() && !platform::WriteFileSafely(request.ReportFile, "")) {
    platform::ShowError("error during opening output file " + request.ReportFile);
    return 0;
  }
  int written = 0;
  for (const std::string& input : request.Inputs) {
    if (input.empty()) {
      // The compact layout exports the window's profile; none is loaded.
      Emit(hooks, "no profile loaded - nothing written");
      continue;
    }
    // A fresh copy for each input, so that picks and a manual name do not carry over to the next.
    // The output name and RunWriter both have to use this copy, or a side file would get a
    // different base name from its data file.
    TExportBatchRequest named = request;
    if (request.StorePickValues) named.Segy.Picks = StoredPicks(request, input);
    if (request.ManualName) {
      std::string base = ExtractFileNameUpper(input);
      const std::string shown = base;
      RemoveFileExtension(base);
      base += request.FileAddition;
      const auto answer = request.ManualName(shown, base);
      // The exact name is set even when the user gives no answer or an empty one; it then holds
      // the proposed base, addition included.
      named.ExactBaseName = answer && !answer->empty() ? *answer : base;
    }
    const std::string output = ExportOutputName(named, input);
    // An empty output name means the writer names its files itself, so there is nothing to ask
    // about here. The question comes before the parameters are read, so declining it leaves Header
    // as it was.
    if (!output.empty() && std::filesystem::exists(output) &&
        platform::MessageDlg("outputdatafile " + output + " already exists",
                             platform::TMsgDlgType::Confirmation, platform::mbOKCancel) != platform::mrOk)
      continue;
    if (!ReadParametersOf(input)) {
      Emit(hooks, "");
      Emit(hooks, input);
      Emit(hooks, "parameter file " + Header.ParameterFileName + " could not be read - nothing written");
      continue;
    }
    Emit(hooks, "");
    Emit(hooks, input);
    Emit(hooks, output);
    if (!ExportFormatWritable(request.FormatName)) {
      Emit(hooks, "no export writer for the format " + request.FormatName + " - nothing written");
      continue;
    }
    if (request.FormatName == "BITMAP") {
      std::int32_t x = 0, y = 0;
      const TBitmapExportResult r = ExportBitmap(input, output, request.Bitmap, x, y);
      if (r == TBitmapExportResult::StopExport) {
        Emit(hooks, "export stopped - nothing written");
        // Ends the whole run, unlike a failed file, which only moves on to the next. The report
        // below is still written for the files finished before.
        break;
      }
      if (r == TBitmapExportResult::Failed) {
        Emit(hooks, kExportWriteErrorMessage);
        continue;
      }
      Emit(hooks, "finished - x-pixels:" + std::to_string(x) + "  y-pixels:" + std::to_string(y));
      // For a bitmap the last two report lines hold its pixel sizes, where the other formats have
      // traces and samples.
      report += ReportLines(output, x, y);
      ++written;
      continue;
    }
    if (!RunWriter(named, input, output, hooks)) {
      Emit(hooks, kExportWriteErrorMessage);
      continue;
    }
    Emit(hooks, "conversion finished - traces: " + std::to_string(Header.TraceCount) +
                    "  samples: " + std::to_string(Header.SamplesPerTrace));
    report += ReportLines(output, Header.TraceCount, Header.SamplesPerTrace);
    ++written;
  }
  // A failure here is only shown; the exported files remain and are still counted in the result.
  if (!request.ReportFile.empty() && !platform::WriteFileSafely(request.ReportFile, report))
    platform::ShowError("error during writing " + request.ReportFile);
  return written;
}
