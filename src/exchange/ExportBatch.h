// The batch export behind the export dialog: each chosen profile gets its
// output name (upper-case base name, the user's addition, the format's
// extension), an existing file is replaced only when the user agrees, the
// profile's parameter file is read into the header globals and the writer of
// the format runs. The log lines go to the dialog's list.
#pragma once
#include "exchange/AsciiExport.h"
#include "exchange/BitmapExport.h"
#include "exchange/SegyExport.h"

#include <functional>
#include <optional>
#include <string>
#include <vector>

struct TExportBatchRequest {
  std::string FormatName;
  std::vector<std::string> Inputs;
  // The project folder ("BGREMR" takes its companion files from ROHDATA).
  std::string ProjectDirectory;
  // Folder of the outputs, without a trailing separator.
  std::string OutputDirectory;
  // Appended to the upper-cased base name in its own case.
  std::string FileAddition;
  // The compact layout names the output in a save dialog: its file name
  // (upper-cased, extension dropped) replaces the input's.
  std::string FixedBaseName;
  // A base name taken as it is, addition included (the manual name).
  std::string ExactBaseName;
  TSegyExportOptions Segy;
  // Factor of the samples of "RADAN 16Bit", "PULSEEKKO", "MALA RD3" and
  // "RAMAC-BOREHOLE".
  float DataScaling = 1;
  // The column, Geosoft and 3D layouts (the value factor of Geosoft is the
  // coordinate scaling of Segy).
  TAsciiExportOptions Ascii;
  // "load and save pick values": <project>/LINEDATA/<BASE>.PCK becomes the
  // current pick set, whose times go into the SEG-Y trace headers.
  bool StorePickValues = false;
  // "load header(s) from original SEGY-file": asks for each profile's
  // original ("" when none was chosen).
  std::function<std::string()> ChooseOriginalSegy;
  TBitmapExportOptions Bitmap;
  // "<project>/<name>.export.txt" when a report is asked for.
  std::string ReportFile;
  // "manual outputfilename": asked with the upper-case input name and the
  // base name the export would take; nullopt keeps that base name.
  std::function<std::optional<std::string>(const std::string& input, const std::string& base)> ManualName;
  // "ASCII-GRD": rows along the distance ("x-(distance)-direction").
  bool GridFirstSortingX = true;
};

struct TExportBatchHooks {
  std::function<void(const std::string&)> Log;
  // Replaces the last log line (the trace counter).
  std::function<void(const std::string&)> Progress;
};

// The value a scaling text is taken as: rounded down to a power of ten from
// 0.0001 to 10000 (25 -> 10, 0 and below -> 0.0001).
double SnapCoordinateScaling(double a);
// The extension of a format of the export table ("" for those without one
// and for any other name).
std::string ExportExtension(const std::string& formatName);
// ".HD" or ".RAD" for the formats with a text side file, else empty.
std::string ExportSecondExtension(const std::string& formatName);
// True for the formats a writer exists for.
bool ExportFormatWritable(const std::string& formatName);
// The output file of input for the request.
std::string ExportOutputName(const TExportBatchRequest& request, const std::string& input);

// Exports every input in order; a failed or skipped file does not stop the
// next one. Returns the number of files written.
int RunExportBatch(const TExportBatchRequest& request, const TExportBatchHooks& hooks);
