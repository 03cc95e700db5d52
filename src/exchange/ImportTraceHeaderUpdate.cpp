/*
 * Brings the trace headers of a freshly imported data file up to date. UpdateTraceHeadersFromGps,
 * reached through an engine hook, takes positions from the chosen source, converts them to a grid,
 * corrects them for the antenna offset, then calculates distances and scan directions. The order
 * matters because later steps work on what earlier ones left in the trace headers. A TUpdateRun
 * carries the data file name and the collected failure through the steps, while options pass
 * through the shared Header, OffsetTable and TraceHeaderOptions.
 */
#include "exchange/ImportTraceHeaderUpdate.h"

#include "datafile/FileHeader.h"
#include "datafile/FileNameRoutines.h"
#include "datafile/OffsetTable.h"
#include "datafile/ProjectTree.h"
#include "datafile/TraceHeaderArrays.h"
#include "exchange/ImportConversion.h"
#include "exchange/ImportOptions.h"
#include "exchange/ImportReaderState.h"
#include "exchange/ImportReport.h"
#include "exchange/ImportTraceHeaderSources.h"
#include "geometry/TraceHeaderImport.h"
#include "geometry/TraceHeaderOperations.h"
#include "geometry/TraceHeaderOptions.h"
#include "model/Settings.h"
#include "model/StartupGlobals.h"
#include "platform/Dialogs.h"
#include "platform/FloatText.h"
#include "platform/Paths.h"
#include "platform/Rounding.h"
#include "platform/TextFile.h"

#include <algorithm>
#include <cmath>
#include <sstream>

namespace {

// Item 1 reads the file header, items 2 to 17 go to UpdateFromSource, and any other item leaves
// the positions as they are.
constexpr int kFileHeaderSource = 1;
constexpr int kLastFileSource = 17;
constexpr int kMaxOffsetChannelIndex = 64;

bool FormatIs(const char* name) { return Settings.ImportFormatName == name; }

// The chosen item: the dialog's combo boxes carry their text, the index
// only where the text is none of the items.
int ChosenItem(const TImportControl& box) {
  const auto at = std::find(box.Items.begin(), box.Items.end(), box.Text);
  return at != box.Items.end() ? static_cast<int>(at - box.Items.begin()) : box.ItemIndex;
}

struct TUpdateRun {
  std::string DataFile;
  bool Failed = false;

  void Apply(const std::string& operation, float p1 = 0, float p2 = 0, float p3 = 0, float p4 = 0) {
    // A flag per operation keeps a later success from clearing an earlier failure.
    bool failed = false;
    ApplyTraceHeaderOperation(DataFile, operation, failed, p1, p2, p3, p4);
    Failed = Failed || failed;
  }
};

void PositionsFromFileHeader(TUpdateRun& run) {
  const TDataImportControls& d = DataImportControls;
  const std::string keep = Header.ProfileDirection;
  // The direction is changed only for the duration of this operation; Header is shared, so the old
  // value is restored right after it.
  if (Header.DataType == 1 && d.UpdateTraceHeaders.Text == "fileheader" && d.OffsetOnXPostition.Checked)
    Header.ProfileDirection = "Y";
  run.Apply(Header.DataType == 3 ? "fileheader 3D" : "fileheader");
  Header.ProfileDirection = keep;
}

// False when the whole update ends here.
bool UpdateFromSources(TUpdateRun& run) {
  TDataImportControls& d = DataImportControls;
  // Returning true skips the sources only; grid conversion, offsets and distances still follow.
  if (FormatIs("3D-Radar")) return true;
  if (d.UseSweepLengthInsteadSampleNumber.Checked && FormatIs("IDS") &&
      !UpdateIdsAcquisitionTimes(run.DataFile))
    run.Failed = true;
  const int source = ChosenItem(d.UpdateTraceHeaders);
  if (source == kFileHeaderSource) {
    PositionsFromFileHeader(run);
  } else if (source > kFileHeaderSource && source <= kLastFileSource) {
    if (ConversionRun.ImportFileFlipped) {
      platform::ShowWarning("file has been flipped - update traceheaders not allowed any more");
      // ChosenItem goes by the text first, so resetting the index alone would leave the refused
      // source selected.
      d.UpdateTraceHeaders.ItemIndex = 0;
      if (!d.UpdateTraceHeaders.Items.empty()) d.UpdateTraceHeaders.Text = d.UpdateTraceHeaders.Items[0];
      return false;
    }
    if (!UpdateFromSource(source, run.DataFile)) run.Failed = true;
  }
  return true;
}

void ConvertToGrid(TUpdateRun& run) {
  const TDataImportControls& d = DataImportControls;
  // Item 0 means no conversion. For the others the text of the item is itself the operation name,
  // so renaming an item in the dialog changes which operation is requested.
  if (!d.UTMConversion.Enabled || ChosenItem(d.UTMConversion) <= 0) return;
  TraceHeaderOptions.UTMLatitudeCoordinate =
      d.UTMLatitudeCoordinate.ItemIndex == 1 ? kLatitudeInY : kLatitudeInX;
  TraceHeaderOptions.UTMConversionZone = kZoneAutomatic;
  run.Apply(d.UTMConversion.Text);
}

// CorrectOffset.txt into the channel table: lines "index inline cross",
// indices outside 0..128 skipped, reading ends at the first line that is no
// such line. False when the file cannot be opened.
bool ReadCorrectOffsetTable() {
  std::vector<std::string> lines;
  if (!platform::ReadTextLines(CorrectOffsetFileName(), lines)) return false;
  for (const std::string& line : lines) {
    std::istringstream in(line);
    long index = 0;
    double inline_ = 0, cross = 0;
    // An empty line also fails to parse and therefore ends the reading. A line "3 0.5 -0.2" puts
    // 0.5 in column 2 and -0.2 in column 3 of index 3; indices not listed keep their previous
    // values, and a repeated index takes the last.
    if (!(in >> index >> inline_ >> cross)) break;
    if (index < 0 || index > kMaxOffsetChannel) continue;
    OffsetTable.CorrectOffsetColumn2[static_cast<std::size_t>(index)] = static_cast<float>(inline_);
    OffsetTable.CorrectOffsetColumn3[static_cast<std::size_t>(index)] = static_cast<float>(cross);
  }
  return true;
}

// The instrument's own offset file beside its data, "" when it has none.
std::string InstrumentOffsetFile(bool& textForm) {
  const std::string& input = ConversionRun.ImportFileName;
  textForm = true;
  if (FormatIs("IMPULSERADAR")) {
    textForm = false;
    const std::string stem = platform::ChangeFileExt(input, "");
    // The extension and four more characters go, so LINE_A01 with its extension leads to LINE.ord.
    return stem.size() > 4 ? stem.substr(0, stem.size() - 4) + ".ord" : "";
  }
  if (FormatIs("MALA RD3") && input.size() > 9) {
    // LINE_0001.rd3 tries LINE_0001.cfb first, then LINE.cfb. The second name is returned
    // untested, so the caller must check that it exists.
    const std::string first = input.substr(0, input.size() - 4) + ".cfb";
    if (FileExistsByReset(first)) return first;
    return input.substr(0, input.size() - 9) + ".cfb";
  }
  return "";
}

// The IDS system's GPS antenna offsets: second line of GPS_config.txt, "x,y".
void AddIdsGpsOffsets(std::size_t channel) {
  std::vector<std::string> lines;
  if (!platform::ReadTextLines(platform::JoinPath(Settings.ImportDirectory, "GPS_config.txt"), lines) ||
      lines.size() < 2)
    return;
  std::istringstream in(lines[1]);
  double x = 0, y = 0;
  char comma = 0;
  if (!(in >> x >> comma >> y) || comma != ',') return;
  // The columns are crossed on purpose of the layout: y is added to the inline column and x to the
  // cross column.
  OffsetTable.CorrectOffsetColumn2[channel] += static_cast<float>(y);
  OffsetTable.CorrectOffsetColumn3[channel] += static_cast<float>(x);
}

void CorrectForOffset(TUpdateRun& run) {
  TDataImportControls& d = DataImportControls;
  if (!d.CorrectForOffset.Checked) return;
  long c = std::lround(Header.ChannelNumber);
  // A channel outside 0 to 64 falls back to 1, so the index stays within the offset columns.
  if (c < 0 || c > kMaxOffsetChannelIndex) c = 1;
  const auto channel = static_cast<std::size_t>(c);
  const bool multichannel = StartupState.ConversionSequence == kSequenceMultichannel;
  bool textForm = true;
  const std::string offsetFile = InstrumentOffsetFile(textForm);
  if (!offsetFile.empty() && FileExistsByReset(offsetFile) && multichannel &&
      !d.UseCorrectOffsetFile.Checked) {
    bool failed = false;
    ConvertOffsetFileToCorrectOffset(offsetFile, textForm, failed);
    if (failed) {
      // Clearing both the dialog box and the stored setting keeps the correction off for following
      // files as well.
      d.CorrectForOffset.Checked = false;
      ImportSettings.CorrectForOffset = false;
      platform::ShowError(std::string("error during reading offset file *.") + (textForm ? "cfb" : "ord") +
                          ", correct for offset deactivated");
      run.Failed = true;
      return;
    }
  }
  if (FormatIs("IDS")) AddIdsGpsOffsets(channel);
  if (FormatIs("IDS") && !d.UseCorrectOffsetFile.Checked && multichannel) {
    bool failed = false;
    WriteCorrectOffsetFile(failed, static_cast<std::int32_t>(c));
  } else if (!ReadCorrectOffsetTable()) {
    platform::ShowErrorOk("error during reading Correct offset file CorrectOffset.txt");
  }
  std::int32_t recordLength = 0;
  LoadTraceDistancesOfFile(recordLength, run.DataFile);
  long double smooth = 10;
  // The default is assigned again because a failed parse may have altered smooth.
  if (!platform::ParseFloat(d.UpdateCorrectOffsetSmooth.Text, smooth, true)) smooth = 10;
  TraceHeaderOptions.TraceHeaderWindowActive = false;
  // The values are the smoothing, the inline offset, the cross offset and the smoothing direction,
  // where no selection counts as 0.
  run.Apply("correct for offset in profile direction", static_cast<float>(smooth),
            OffsetTable.CorrectOffsetColumn2[channel], OffsetTable.CorrectOffsetColumn3[channel],
            static_cast<float>(std::max(ChosenItem(d.UpdateCorrectOffsetSmoothDirection), 0)));
}

void CalculateDistances(TUpdateRun& run) {
  const TDataImportControls& d = DataImportControls;
  if (!d.CalculateDistancies.Enabled || !d.CalculateDistancies.Checked) return;
  // These options are shared with other callers, so both are set here instead of relying on what
  // was left in them.
  TraceHeaderOptions.DistanceOffset = 0;
  TraceHeaderOptions.CalculateDistanciesUseZCoordinate = false;
  run.Apply("calculate distancies");
}

void GenerateScanDirections(TUpdateRun& run) {
  const std::string& s = StartupState.ConversionSequence;
  if (Header.DataType == 3 && (s == kSequenceNo || s == kSequence3DEquidistant) && FormatIs("GEOSCAN32"))
    run.Apply("generate scandirection");
}

} // namespace

void UpdateTraceHeadersFromGps(bool& failed) {
  TUpdateRun run;
  run.DataFile = ProjectTree.ImportDataFileName;
  const std::string keepFourth = Header.FourthParameterFileName;
  // The steps run with the parameter file name of the imported data file in Header; the previous
  // name returns afterwards, also when the sources ended the update early.
  Header.FourthParameterFileName = ParameterFileNameOf(run.DataFile);
  if (UpdateFromSources(run)) {
    ConvertToGrid(run);
    CorrectForOffset(run);
    CalculateDistances(run);
    GenerateScanDirections(run);
  }
  Header.FourthParameterFileName = keepFourth;
  failed = run.Failed;
  // The shared flag is only raised here, so a later file that succeeds does not hide an earlier
  // failure.
  if (failed) ImportTraceHeaderUpdate.Failed = true;
}

void ConnectImportTraceHeaderUpdate() {
  ImportEngineHooks.UpdateTraceHeadersFromGps = UpdateTraceHeadersFromGps;
  GeometryImportHooks.MarkerCommentCode = [](const std::string& text) {
    std::string t = text;
    // 102 is the result whenever the lookup leaves code unchanged.
    std::int32_t code = 102;
    LookupMarkerCommentCode(t, code, "");
    return code;
  };
}
