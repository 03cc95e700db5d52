#include "exchange/ExportBatch.h"

#include "base/TextRoutines.h"
#include "exchange/AsciiGridExport.h"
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

std::string ExportExtension(const std::string& formatName) {
  if (IsSegy(formatName)) return ".SGY";
  if (formatName == "ASCII-GRD") return ".GRD";
  return "";
}

bool ExportFormatWritable(const std::string& formatName) {
  return IsSegy(formatName) || formatName == "ASCII-GRD";
}

std::string ExportOutputName(const TExportBatchRequest& request, const std::string& input) {
  std::string base = ExtractFileNameUpper(request.FixedBaseName.empty() ? input : request.FixedBaseName);
  RemoveFileExtension(base);
  return request.OutputDirectory + "/" + base + request.FileAddition + ExportExtension(request.FormatName);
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
    if (std::filesystem::exists(output) &&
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
    TSegyExportOptions segy = request.Segy;
    segy.SwapBytes = request.FormatName == "SEGY";
    const bool ok = IsSegy(request.FormatName) ? ExportSegy(input, output, segy, {hooks.Log, hooks.Progress})
                                               : ExportSurferGrid(input, output, request.GridFirstSortingX);
    if (!ok) {
      Emit(hooks, kExportWriteErrorMessage);
      continue;
    }
    Emit(hooks, "conversion finished - traces: " + std::to_string(Header.TraceCount) +
                    "  samples: " + std::to_string(Header.SamplesPerTrace));
    ++written;
  }
  return written;
}
