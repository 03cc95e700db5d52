#include "exchange/ExportBatch.h"

#include "base/TextRoutines.h"
#include "exchange/AsciiExport.h"
#include "exchange/AsciiGridExport.h"
#include "exchange/BgrEmrExport.h"
#include "exchange/RadarExport.h"
#include "exchange/Seg2Export.h"
#include "datafile/FileHeader.h"
#include "datafile/FileNameRoutines.h"
#include "platform/Dialogs.h"

#include <filesystem>

namespace {

void Emit(const TExportBatchHooks& hooks, const std::string& line) {
  if (hooks.Log) hooks.Log(line);
}

bool IsSegy(const std::string& name) { return name == "SEGY" || name == "SEGY-DOS"; }

bool ReadParametersOf(const std::string& input) {
  Header.ParameterFileName = ParameterFileNameOf(input);
  Header.FourthParameterFileName = Header.ParameterFileName;
  Header.HeaderReadFailed = false;
  ReadFileHeaderRecord(1, 1, 0);
  return !Header.HeaderReadFailed;
}

} // namespace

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

bool ExportFormatWritable(const std::string& f) {
  return IsSegy(f) || f == "SEG2" || f == "BGREMR" || IsRadarExportFormat(f) || f == "ASCII-GRD" ||
         IsAsciiExportFormat(f);
}

namespace {

std::string OutputStem(const TExportBatchRequest& request, const std::string& input) {
  std::string base = ExtractFileNameUpper(request.FixedBaseName.empty() ? input : request.FixedBaseName);
  RemoveFileExtension(base);
  return request.OutputDirectory + "/" + base + request.FileAddition;
}

bool RunWriter(const TExportBatchRequest& request, const std::string& input, const std::string& output,
               const TExportBatchHooks& hooks) {
  const std::string& f = request.FormatName;
  const TExportHooks frame{hooks.Log, hooks.Progress};
  if (IsSegy(f)) {
    TSegyExportOptions segy = request.Segy;
    segy.SwapBytes = f == "SEGY";
    return ExportSegy(input, output, segy, {hooks.Log, hooks.Progress});
  }
  if (f == "SEG2") return ExportSeg2(input, output, frame);
  if (f == "BGREMR") {
    int written = 0;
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
  return OutputStem(request, input) + ExportExtension(request.FormatName);
}

int RunExportBatch(const TExportBatchRequest& request, const TExportBatchHooks& hooks) {
  Emit(hooks, std::to_string(request.Inputs.size()) + " data export to " + request.FormatName);
  int written = 0;
  for (const std::string& input : request.Inputs) {
    if (input.empty()) {
      // The compact layout exports the window's profile; none is loaded.
      Emit(hooks, "no profile loaded - nothing written");
      continue;
    }
    const std::string output = ExportOutputName(request, input);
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
    if (!RunWriter(request, input, output, hooks)) {
      Emit(hooks, kExportWriteErrorMessage);
      continue;
    }
    Emit(hooks, "conversion finished - traces: " + std::to_string(Header.TraceCount) +
                    "  samples: " + std::to_string(Header.SamplesPerTrace));
    ++written;
  }
  return written;
}
