/*
 * Keeps the controls of the import dialog in step with the stored import settings.
 * ShowImportSettings writes Header, Settings, ImportSettings and StartupState into
 * DataImportControls and derives which controls are visible, enabled and how they are captioned;
 * TakeImportSettings reads the boxes back. Handlers for choices that reshape the dialog take the
 * boxes first and then show again, so typed values survive the change. CheckImportSettings tests
 * the stored result and CopyImportControlsForEngine hands it to the conversion run. The state is
 * shared and global, so the order of take, change and show decides which value wins.
 */
#include "exchange/ImportOptions.h"

#include "base/NumberText.h"
#include "datafile/FileHeader.h"
#include "datafile/FlowList.h"
#include "datafile/ProjectTree.h"
#include "exchange/ImportConversion.h"
#include "exchange/ImportFormatTable.h"
#include "model/Settings.h"
#include "model/StartupGlobals.h"
#include "platform/Dialogs.h"
#include "platform/FloatText.h"
#include "platform/Paths.h"
#include "platform/Rounding.h"

#include <algorithm>
#include <cctype>
#include <initializer_list>

std::vector<std::string> ImportItemList(const char* const* items, std::size_t count) {
  return std::vector<std::string>(items, items + count);
}

namespace {

template <std::size_t N> std::vector<std::string> Items(const std::array<const char*, N>& list) {
  return ImportItemList(list.data(), N);
}

// Labels, group boxes, buttons and check boxes share the one type TImportControl. The defaults
// give a visible, enabled and unticked control, which is why Label can be a plain Box with a
// caption.
TImportControl Box(const char* caption, const char* hint = "", bool checked = false, bool visible = true,
                   bool enabled = true) {
  TImportControl c;
  c.Caption = caption;
  c.Hint = hint;
  c.Checked = checked;
  c.Visible = visible;
  c.Enabled = enabled;
  return c;
}

TImportControl Label(const char* caption) { return Box(caption); }

// With index -1 nothing is selected and Text keeps its default. An index of 0 or more must be
// below the number of items, because the text is looked up with it directly.
TImportControl Combo(std::vector<std::string> items, int index) {
  TImportControl c;
  c.Items = std::move(items);
  c.ItemIndex = index;
  if (index >= 0) c.Text = c.Items[static_cast<std::size_t>(index)];
  return c;
}

TImportControl Edit(const char* text) {
  TImportControl c;
  c.Text = text;
  return c;
}

// Compares the whole format name, with case. The rules below are written as lists of names, so a
// new format gets an option by being added to the list of that option.
bool FormatIs(std::initializer_list<const char*> names) {
  for (const char* n : names)
    if (Settings.ImportFormatName == n) return true;
  return false;
}

bool SequenceIs(std::initializer_list<const char*> names) {
  for (const char* n : names)
    if (StartupState.ConversionSequence == n) return true;
  return false;
}

// The type codes are indexes into kDataTypeItems, see TakeDataTypeAndFormat. Types 1, 5 and 6 are
// those whose coordinate layout has separate fields for shot and receivers.
bool IsShotType(std::int32_t type) { return type == 1 || type == 5 || type == 6; }
bool CompactOrCrosshole() { return Settings.CompactLayout || Settings.CrossholeLayout; }

// A text shorter than length comes back whole, so callers need not test the size first.
std::string Cut(const std::string& text, std::size_t length) { return text.substr(0, length); }

// Makes a box that ResetFormatOptions has hidden or disabled available under a meaning of the
// current format. Checked is left alone, so the tick a box had under its former meaning stays
// until the user or a default changes it.
void ShownAs(TImportControl& c, const char* caption, const char* hint) {
  c.Visible = c.Enabled = true;
  c.Caption = caption;
  c.Hint = hint;
}

} // namespace

// Sets the captions, hints and ticks that hold before a format is known; the steps of
// ShowImportSettings later replace many of them. The ticks are assigned directly, so no click
// handler runs while the controls are still being built.
TDataImportControls::TDataImportControls() {
  ControlPanel = Label("");
  FilenameSpec = Label("filename specification");
  FormatSpec = Label("format specification");
  SpecialInput = Label("ControlOptions");
  HeaderInput = Label("Time and comment specification");
  ConversionMode = Label("");
  Coordinates = Label("Fileheader-coordinates");
  UpdateTraceHeaderGroupBox = Label("update traceheaders/gps coordinates");
  SEGYCoordinates = Box("", "", false, false);

  StartConversion = Label("Convert to Korvex");
  EndButton = Label("Exit");
  Help = Label("Help");
  Options1SpeedButton = Box("", "enter plot options");
  PrimaryFile = Box("primary", "the imported file is shown as the primary file", true);
  SecondaryFile = Box("secondary", "the imported file is shown as the secondary file");
  CheckExistingFilesButton =
      Box("CheckExistingFiles", "activate this option if you want to check for existing files", true);
  CheckDataForNANValues = Box("check data for NAN");
  ApplyProcessingFlow =
      Box("apply processing flow",
          "if activated the processing flow named importprocessingflow will be automatically applied");
  HeaderInfo = Box("Header Info", "", false, false, false);

  FileNameSpecBox = Combo(Items(kFileNameSpecItems), 4);
  FileNameLabel = Label("filename:");
  FileNameEdit = Edit("");
  FileNameFactorLabel = Label("filename factor:");
  FileNameFactorEdit = Edit("1");

  // No format is selected at the start, hence -1. ShowValues later writes the text from
  // Settings.ImportFormatName and leaves ItemIndex alone, so the current format is to be read from
  // the settings and not from the index.
  InputFormatBox = Combo(ImportItemList(kImportFormatNames.data(), kImportFormatNames.size()), -1);
  OutputFormatBox = Combo(Items(kOutputFormatItems), 0);
  InputScalingEdit = Edit("1");

  ReadTraceInc = Box("read traceincr.");
  ReadStartTimeBoolean = Box("read starttime");
  ReadCoordinates = Box("read coordinates");
  SwapBytesBoolean =
      Box("swap bytes", "if activated the SEGY data are assumed to be swapped (big endian)", true);
  SwapHeader = Box("swap header", "if activated the SEGY-header values will be swapped", true);
  ControlFormatBoolean = Box("control format");
  ReadFileHeader = Box("read fileheader", "", true, false, false);
  ReadTraceHeader = Box("read traceheader", "", true);
  ReadMarkerEvent = Box("read marker", "", false, false);
  UseSweepLengthInsteadSampleNumber = Box("use sweeplength",
                                          "if activated the sweeplength stored within the SEGY-fileheader is "
                                          "used instead of the sample number in "
                                          "order to determine the length of the output trace",
                                          false, false);
  ManualSampleNumber =
      Box("man. samplenr.",
          "if activated the samplenumber within the SEGY-fileheader is ignored and the manually "
          "entered value is used instead");
  IEEEBoolean =
      Box("IBM", "if activated 32 bit SEGY floating point data are assumed to be in IBM format", true, false);
  UnsignedBoolean = Box("unsigned", "if activated 16 bit SEGY data are assumed to be unsigned");
  TimeIncrementInPs = Box("ps/ns timeincr.",
                          "if activated the segy-timeincrement is assumend to be in picosec or nsec if the "
                          "timedimension is set to ns or ms/\xB5s",
                          false, false);
  FixEndCoordinate =
      Box("fix endcoord.", "if activated the entered endcoordinate in profiledirection is fixed and "
                           "the startcoordinate is changed");
  Ignore32BitWheelMarker =
      Box("no 32bit-systemmarker", "if activated the systemmarker for 32Bit Radandata will be ignored", true);
  UseDZXMarkers =
      Box("UseDZXMarkers",
          "if activated the markers are read from the dzx-file, if deactivated from the dzt-file", true);
  CoordSecInDegree = Box("coord. in degree",
                         "if activated the traceheadercoordinates given in arc secs within the SEGY-file are "
                         "transformed into degree values",
                         false, false);
  IgnoreCoordinateScaler =
      Box("ignore scaler",
          "if activated the scaler for the coordinates within the SEGY-traceheader will be ignored");
  UnsignedCoordinates =
      Box("unsigned", "if activated the SEGY traceheader coordinates are assumed to be 32 unsigned");
  SEGYIgnoreGroupCoord =
      Box("ignore group", "if activated the source coordinates are also used for the receivers "
                          "- the original group coordinates will be ignored");
  SEGYDataFormat = Combo(Items(kSegyDataFormatItems), 0);
  SEGYDataFormatLabel = Label("segy-format:");
  MinMarkerLabel = Label("min.marker");
  MinMarkerEdit = Edit("1");
  MaxMarkerLabel = Label("max.marker");
  MaxMarkerEdit = Edit("1");
  FreeBitGroup = Combo(Items(kFreeBitItems), 1);

  TimeIncrementLabel = Label("time increment");
  TimeIncrementEdit = Edit("0");
  SampleNumberLabel = Label("sample number:");
  SampleNumberEdit = Edit("0");
  TimeDim = Label("timedim.:");
  TimeDimBox = Combo(Items(kTimeDimItems), 1);
  TimeRangeLabel = Label("timerange: ");
  FileHeaderLabel = Label("fileheader:");
  FileHeaderEdit = Edit("0");
  TraceHeaderLabel = Label("traceheader:");
  TraceHeaderEdit = Edit("0");
  TimeResamplingLabel = Label("resampling:");
  TimeResamplingEdit = Edit("1");
  CommentMemo = Label("");

  ConvSequBox = Combo(Items(kConversionSequenceItems), 0);
  LineDistanceLabel = Label("line distance:");
  LineDistanceEdit = Edit("0");
  MaxTracesLineLabel = Label("max.traces/file:");
  MaxTracesLineEdit = Edit("1048576");
  TraceIncrementLabel = Label("trace incr.:");
  TraceIncrementEdit = Edit("0");
  TraceNrPer2DLineLabel = Label("tracenr./2D-line:");
  TraceNrPer2DLineEdit = Edit("1");
  Meandering =
      Box("meandering", "activate this option if the profiles are acquired meandering - start and end "
                        "coordinates are flipped for each 2. line");
  CheckTraceLength = Box("check tracelength");
  MoveReceivers = Box("move receivers", "", true);
  MoveShots = Box("move shots", "", true);

  DistDimBox = Combo(Items(kDistDimItems), 2);
  ProfDir = Label("profile dir.:");
  ProfDirBox = Combo(Items(kDirectionItems), 0);
  ProfConst = Label("profile const.:");
  ProfConstBox = Combo(Items(kDirectionItems), 1);
  XStart = Label("XStart:");
  XEnd = Label("XEnd:");
  YStart = Label("YStart:");
  YEnd = Label("YEnd:");
  ZStart = Label("ZStart:");
  ZEnd = Label("ZEnd:");
  XStartEdit = XEndEdit = YStartEdit = YEndEdit = ZStartEdit = ZEndEdit = Edit("0");
  NumberEdit = Edit("0");
  DataTypeBox = Combo(Items(kDataTypeItems), 0);

  UpdateTraceHeaders = Combo(Items(kUpdateTraceHeaderItems), 0);
  UTMConversion = Combo(Items(kUtmConversionItems), 0);
  CalculateDistancies =
      Box("calculate distancies",
          "if activated the traceheader distancies will be calculated based on the xy-traceheader "
          "coordinates");
  OffsetOnXPostition = Box("offset -> x", "if activated the shot and receivers offsets are written to the "
                                          "corresponding x-traceheadercoordinates");
  GPSLatitudeCoordinate = Combo(Items(kLatitudeCoordinateItems), 0);
  GPSLatitudeCoordinate.Caption = "1.original coord.";
  GPSLatitudeCoordinate.Hint = "specifies where the original 1.coordinate shall be stored (x or y-position)";
  UTMLatitudeCoordinate = Combo(Items(kLatitudeCoordinateItems), 0);
  UTMLatitudeCoordinate.Caption = "latitude";
  UTMLatitudeCoordinate.Hint =
      "specifies where the latitude has been stored during importing gps coordinates";
  UpdateTraceheadersImportDir =
      Box("use data folder", "if activated the gps-files will be searched under the original data folder");
  NoDegreeConversion =
      Box("NMEA-string no degree", "if activated the $GP Strings do not contain degree values but "
                                   "the string will be interpreteted as it is");
  ConsiderBlankGPSLines =
      Box("consider blank lines", "if activated blank lines within the gps file will be used "
                                  "for the synchronization with the gps markers");
  CorrectForOffset = Box("correct for offset ");
  GPSReadFromoneSingleFile =
      Box("read from one file", "if activated one single gps-file  will be queried and used "
                                "for all chosen original datafiles");
  UseCorrectOffsetFile =
      Box("use correctoffset.txt", "if activated the correctoffset.txt is used in any case for the "
                                   "correction of the antenna array instead of the orignal data");
  UpdateCorrectOffsetSmooth = Edit("10");
  UpdateCorrectOffsetSmoothDirection = Combo(Items(kSmoothDirectionItems), 1);
  UpdateCorrectOffsetSmoothDirection.Caption = "smooth dir.";

  ListBox1 = Box("", "", false, false);
  ExitListBox1 = Box("close", "", false, false);
  SaveListBox1 = Box("save as", "", false, false);
  Memo1 = Box("", "", false, false);
}

// ---------------------------------------------------------------------------
// Check boxes set by code run their click handlers, as the window's do.

void SetImportCheckBox(TImportControl& box, bool checked) {
  // A box that already has the wanted state runs no handler. A caller that depends on a side
  // effect of the handler has to settle it itself in that case, as ImportDialogCreate does for
  // FixEndCoordinate.
  if (box.Checked == checked) return;
  // Stored before the handler is called, because the handlers read Checked to decide what follows.
  box.Checked = checked;
  auto& d = DataImportControls;
  // The box is recognized by its address, so the argument must be the member of DataImportControls
  // itself and not a copy. Boxes missing from this chain, such as SwapHeader, are set without
  // further effect.
  if (&box == &d.ReadTraceInc)
    ReadTraceIncClick();
  else if (&box == &d.ReadCoordinates)
    ReadCoordinatesClick();
  else if (&box == &d.SwapBytesBoolean)
    SwapBytesBooleanClick();
  else if (&box == &d.ReadFileHeader)
    ReadFileHeaderClick();
  else if (&box == &d.IgnoreCoordinateScaler)
    IgnoreCoordinateScalerClick();
  else if (&box == &d.CorrectForOffset)
    CorrectForOffsetClick();
}

// Reading the trace increment and reading coordinates exclude each other: each handler clears the
// other box when its own is ticked. Clearing one does not tick the other, so both may be off and
// the calls between the two handlers end after one step.
void ReadTraceIncClick() {
  auto& d = DataImportControls;
  if (d.ReadTraceInc.Checked) {
    SetImportCheckBox(d.ReadCoordinates, false);
    d.FixEndCoordinate.Enabled = true;
  } else {
    d.FixEndCoordinate.Enabled = false;
  }
}

void ReadCoordinatesClick() {
  auto& d = DataImportControls;
  if (d.ReadCoordinates.Checked) SetImportCheckBox(d.ReadTraceInc, false);
  // For IDS the boxes form a chain: reading coordinates enables the "old IDS-system" box, and that
  // box, ticked and enabled, enables the antenna array box. ReadFileHeader.Enabled has to be set
  // first because the next line reads it.
  if (Settings.ImportFormatName == "IDS") {
    d.ReadFileHeader.Enabled = d.ReadCoordinates.Checked;
    d.SwapBytesBoolean.Enabled = d.ReadFileHeader.Checked && d.ReadFileHeader.Enabled;
  }
}

// The IBM choice can be changed only with swapped bytes. SwapHeader follows the data bytes at each
// change of this box and may then be set apart again; it has no handler, so a direct assignment is
// enough.
void SwapBytesBooleanClick() {
  auto& d = DataImportControls;
  d.IEEEBoolean.Enabled = d.SwapBytesBoolean.Checked;
  d.SwapHeader.Checked = d.SwapBytesBoolean.Checked;
  // For IDS this box stands for the antenna array coordinates, so ticking it also switches on the
  // reading of coordinates. That call goes on to ReadCoordinatesClick, which clears ReadTraceInc.
  if (Settings.ImportFormatName == "IDS" && d.SwapBytesBoolean.Checked)
    SetImportCheckBox(d.ReadCoordinates, true);
}

// For SEGY, unticking the box brings up the list of data formats, since the file header is no
// longer read. The trace headers are then forced on and their box is hidden, so the user cannot
// switch them off as well.
void ReadFileHeaderClick() {
  auto& d = DataImportControls;
  if (Settings.ImportFormatName == "SEGY") {
    d.SEGYDataFormat.Visible = d.SEGYDataFormatLabel.Visible = !d.ReadFileHeader.Checked;
    if (!d.ReadFileHeader.Checked) d.ReadTraceHeader.Checked = true;
    d.ReadTraceHeader.Visible = d.ReadFileHeader.Checked;
  } else if (Settings.ImportFormatName == "IDS") {
    d.SwapBytesBoolean.Enabled = d.ReadFileHeader.Checked && d.ReadFileHeader.Enabled;
  }
}

// For SEGY the two marker boxes serve as scaler fields, captioned in ShowSegyOptions. Both texts
// go back to 1 at each change, so a scaler typed earlier does not return when the option is
// unticked and ticked again.
void IgnoreCoordinateScalerClick() {
  auto& d = DataImportControls;
  const bool on = d.IgnoreCoordinateScaler.Checked;
  d.MinMarkerEdit.Visible = d.MinMarkerLabel.Visible = d.MaxMarkerEdit.Visible = d.MaxMarkerLabel.Visible =
      on;
  d.MinMarkerEdit.Text = d.MaxMarkerEdit.Text = "1";
}

// The position in the list is itself the stored code. ImportDialogShowInteractive puts the code
// back as the index of both latitude boxes, so reordering the items would change what a stored
// code means.
void UTMLatitudeCoordinateClick() {
  Settings.LatLongStoreCode = DataImportControls.UTMLatitudeCoordinate.ItemIndex;
}

void CorrectForOffsetClick() {
  auto& d = DataImportControls;
  if (d.CorrectForOffset.Checked && StartupState.ConversionSequence == kSequence3DEquidistant) {
    platform::ShowErrorOk(
        "correct for offset not supported for conversion sequence 3D-file equidistant - please "
        "change to e.g. multichannel");
    // Assigned directly and not through SetImportCheckBox, so that taking the tick back does not
    // run this handler a second time.
    d.CorrectForOffset.Checked = false;
  }
}

// ---------------------------------------------------------------------------
// ShowImportSettings, in the order the rules build on each other.

namespace {

// Coordinates are formatted with precision 10 and float fields with 7. The take functions parse
// these texts again, so the precision also bounds what is left of a value after a show followed by
// a take.
std::string Coordinate(double value) { return platform::FormatGeneral(value, 10); }
std::string Real(double value) { return platform::FormatGeneral(value, 7); }

// The product is formed in long double, so rounding is left to the formatting. With 512 samples
// and an increment of 0.5 the label reads "timerange: 256".
std::string TimeRangeText() {
  return "timerange: " +
         platform::FormatGeneral(static_cast<long double>(Header.SamplesPerTrace) * Header.TimeIncrement, 7);
}

// Fills the boxes from the stored values, whatever the format; captions and visibility are left to
// the steps after it. Apart from the data format code it changes no stored value.
void ShowValues() {
  auto& d = DataImportControls;
  auto& h = Header;
  // For type 2 the first coordinate box is the "increment" field, so it shows the trace increment
  // in place of XStart. TakeCoordinates makes the same distinction when it reads the box back.
  d.XStartEdit.Text = Coordinate(h.DataType == 2 ? h.TraceIncrement : h.XStart);
  d.XEndEdit.Text = Coordinate(h.XEnd);
  d.YStartEdit.Text = Coordinate(h.YStart);
  d.YEndEdit.Text = Coordinate(h.YEnd);
  d.ZStartEdit.Text = Coordinate(h.ZStart);
  d.ZEndEdit.Text = Coordinate(h.ZEnd);
  d.NumberEdit.Text = std::to_string(h.LineNumber);

  // The flag holds back the change handlers while the two boxes are filled. Without it a handler
  // run after the first text would read the old text of the sample box into
  // Header.SamplesPerTrace, and the next line would then show that old count.
  d.TimeRangeUpdateEnabled = false;
  d.TimeIncrementEdit.Text = Real(h.TimeIncrement);
  d.SampleNumberEdit.Text = std::to_string(h.SamplesPerTrace);
  d.TimeRangeLabel.Caption = TimeRangeText();
  d.TimeRangeUpdateEnabled = true;

  d.FileHeaderEdit.Text = std::to_string(Settings.FreeFileHeaderSize);
  d.TraceHeaderEdit.Text = std::to_string(Settings.FreeTraceHeaderSize);
  d.LineDistanceEdit.Text = Real(h.LineIncrement);
  d.TraceIncrementEdit.Text = Real(ImportSettings.TraceIncrementPer2DLine);
  d.TraceNrPer2DLineEdit.Text = std::to_string(ImportSettings.TracesPer2DLine);
  d.InputScalingEdit.Text = Real(h.InputScaling);
  d.FileNameFactorEdit.Text = Real(h.FileNameFactor);
  d.MaxTracesLineEdit.Text = std::to_string(ImportSettings.MaxTracesPerFile);

  d.ProfDirBox.Text = h.ProfileDirection;
  d.ProfConstBox.Text = h.ProfileConstantDirection;
  d.DistDimBox.Text = h.DistanceDimension;
  d.TimeDimBox.Text = h.TimeDimension;
  d.FileNameEdit.Text = ProjectNameInputs.OutputNameInput;
  d.FileNameSpecBox.Text = h.FileNameSpecification;
  d.InputFormatBox.Text = Settings.ImportFormatName;
  d.ConvSequBox.Text = StartupState.ConversionSequence;

  // Codes 0 and 1 are turned into 2 and 3 in the header itself. The box then shows its second item
  // for code 3 and its first for any other code, and TakeDataTypeAndFormat reverses this.
  if (h.DataFormatCode == 0) h.DataFormatCode = 2;
  if (h.DataFormatCode == 1) h.DataFormatCode = 3;
  d.OutputFormatBox.Text = kOutputFormatItems[h.DataFormatCode == 3 ? 1 : 0];

  d.CommentMemo.Items = {h.HeaderComment1, h.HeaderComment2};
  d.StartConversion.Caption =
      Settings.ImportFormatName == "RADAN_TAPE" ? "open SCSI-menu" : "Convert to Korvex";
}

// One text for each of the six coordinate labels; the same struct carries captions and hints. A
// null entry means "keep the text that is set", so the defaults have to be applied before the
// texts of a data type.
struct TCoordinateCaptions {
  const char* XStart;
  const char* XEnd;
  const char* YStart;
  const char* YEnd;
  const char* ZStart;
  const char* ZEnd;
};

constexpr TCoordinateCaptions kDefaultCaptions = {"XStart:", "XEnd:", "YStart:", "YEnd:", "ZStart:", "ZEnd:"};
constexpr TCoordinateCaptions kDefaultHints = {
    "enter the start coordinate in x-direction", "enter the end coordinate in x-direction",
    "enter the start coordinate in y-direction", "enter the end coordinate in y-direction",
    "enter the start coordinate in z-direction", "enter the end coordinate in z-direction"};

void SetCoordinateTexts(const TCoordinateCaptions& captions, const TCoordinateCaptions& hints) {
  auto& d = DataImportControls;
  // The three arrays must list the fields in the same order, as the loop pairs label, caption and
  // hint by index.
  TImportControl* labels[] = {&d.XStart, &d.XEnd, &d.YStart, &d.YEnd, &d.ZStart, &d.ZEnd};
  const char* c[] = {captions.XStart, captions.XEnd,   captions.YStart,
                     captions.YEnd,   captions.ZStart, captions.ZEnd};
  const char* t[] = {hints.XStart, hints.XEnd, hints.YStart, hints.YEnd, hints.ZStart, hints.ZEnd};
  for (int i = 0; i < 6; ++i) {
    if (c[i]) labels[i]->Caption = c[i];
    if (t[i]) labels[i]->Hint = t[i];
  }
}

// Visible coordinate fields: profile and constant directions, XEnd, YStart,
// YEnd, ZStart, ZEnd, and the two reading options.
void SetCoordinateVisibility(bool directions, bool xEnd, bool yStart, bool yEnd, bool zStart, bool zEnd,
                             bool readOptions) {
  auto& d = DataImportControls;
  d.ProfDir.Visible = d.ProfDirBox.Visible = d.ProfConst.Visible = d.ProfConstBox.Visible = directions;
  d.XEnd.Visible = d.XEndEdit.Visible = xEnd;
  d.YStart.Visible = d.YStartEdit.Visible = yStart;
  d.YEnd.Visible = d.YEndEdit.Visible = yEnd;
  d.ZStart.Visible = d.ZStartEdit.Visible = zStart;
  d.ZEnd.Visible = d.ZEndEdit.Visible = zEnd;
  // XStart is shown for each data type, because its field also serves as the offset of types 5 and
  // 6 and as the increment of type 2.
  d.XStart.Visible = d.XStartEdit.Visible = true;
  d.ReadTraceInc.Visible = d.ReadCoordinates.Visible = readOptions;
}

void CopyLabelHints() {
  auto& d = DataImportControls;
  d.XStartEdit.Hint = d.XStart.Hint;
  d.XEndEdit.Hint = d.XEnd.Hint;
  d.YStartEdit.Hint = d.YStart.Hint;
  d.YEndEdit.Hint = d.YEnd.Hint;
  d.ZStartEdit.Hint = d.ZStart.Hint;
  d.ZEndEdit.Hint = d.ZEnd.Hint;
}

// Begins with the default texts and then applies the layout of Header.DataType. It writes to the
// header as well: types 1 and 2 fix the profile direction to X with constant Y, and types 5 and 6
// fix it to Y with constant X. The direction boxes are hidden for these four types, so the user
// cannot contradict that.
void ShowCoordinatesByDataType() {
  auto& d = DataImportControls;
  auto& h = Header;
  SetCoordinateTexts(kDefaultCaptions, kDefaultHints);
  d.TimeIncrementLabel.Caption = "time increment";
  d.HeaderInput.Caption = "Time and comment specification";
  d.TimeDim.Visible = d.TimeDimBox.Visible = true;
  d.ReadCoordinates.Caption = "read coordinates";
  const std::int32_t type = h.DataType;
  // A type code outside the item list leaves the text of the box as it is instead of indexing past
  // the list.
  if (type >= 0 && type < static_cast<std::int32_t>(kDataTypeItems.size()))
    d.DataTypeBox.Text = kDataTypeItems[static_cast<std::size_t>(type)];
  if (type == 1) {
    SetCoordinateTexts({"rec.start", "rec.end", "lat.offset", nullptr, "shot-pos.", "shot lat.offset"},
                       {"enter the coordinate of the first receiver",
                        "enter the coordinate of the last receiver", "enter the offset of the receivers",
                        nullptr, "enter the coordinate of the shot", "enter the offset of the shot"});
    h.ProfileDirection = "X";
    h.ProfileConstantDirection = "Y";
    // The Z entry is blanked rather than removed, so the list keeps its length and the indexes of
    // X and Y. The layouts that allow Z write it back.
    d.ProfDirBox.Items[2] = "";
    SetCoordinateVisibility(false, true, true, false, true, true, true);
  } else if (type == 5 || type == 6) {
    SetCoordinateTexts({"offset", nullptr, "rec.start", "rec.end", "shot-offset", "shot-position"},
                       {"enter the offset of the receivers", nullptr,
                        "enter the coordinate within the borehole of the first receiver",
                        "enter the coordinate of the last receiver", "enter the offset of the shot",
                        "enter the position of the shot within the borehole"});
    h.ProfileDirection = "Y";
    h.ProfileConstantDirection = "X";
    d.ProfDirBox.Items[2] = "";
    SetCoordinateVisibility(false, false, true, true, true, true, true);
  } else if (type == 2) {
    SetCoordinateTexts({"increment", nullptr, nullptr, nullptr, nullptr, nullptr},
                       {"enter the trace increment", nullptr, nullptr, nullptr, nullptr, nullptr});
    h.ProfileDirection = "X";
    h.ProfileConstantDirection = "Y";
    d.ProfDirBox.Items[2] = "";
    SetCoordinateVisibility(false, false, false, false, false, false, false);
  } else if (type == 4) {
    // Type 4 has a y-axis in place of a time axis: the increment is relabelled and the time
    // dimension hidden. CheckImportSettings accordingly accepts whatever time dimension the header
    // holds for this type.
    d.TimeIncrementLabel.Caption = "y-increment";
    d.HeaderInput.Caption = "y- and comment specification";
    d.TimeDim.Visible = d.TimeDimBox.Visible = false;
    d.ProfDirBox.Items[2] = "Z";
    SetCoordinateVisibility(true, true, false, false, true, true, true);
  } else if (type == 3 && SequenceIs({kSequence3DEquidistant, kSequenceNo})) {
    // For type 3 under these two sequences only start coordinates are entered, so the three end
    // fields are hidden. With another sequence type 3 falls to the full layout below.
    d.ProfDirBox.Items[2] = "Z";
    SetCoordinateVisibility(true, false, true, false, true, false, true);
  } else {
    d.ProfDirBox.Items[2] = "Z";
    SetCoordinateVisibility(true, true, true, true, true, true, true);
  }
  // Must follow the branches above, which may have replaced the label hints. The same holds for
  // the two direction texts below, since the branches may have changed the directions in the
  // header.
  CopyLabelHints();
  d.ProfDirBox.Text = h.ProfileDirection;
  d.ProfConstBox.Text = h.ProfileConstantDirection;
}

// Decides from the naming mode what the name box means: a prefix for "original name", the name
// itself for the manual modes, unused for the rest. Enabled is more than looks here, because
// TakeImportSettings stores the text of this box only while it is enabled.
void ShowFileNameFields() {
  auto& d = DataImportControls;
  const std::string& naming = Header.FileNameSpecification;
  d.FileNameLabel.Caption = "filename:";
  d.FileNameEdit.Hint = "enter the file name if manual input was selected for filename specification";
  d.FileNameFactorEdit.Enabled = d.FileNameFactorLabel.Enabled =
      naming != "original name" && naming != "manual input";
  bool nameEnabled =
      naming == "manual input" || naming == "manual/automatic1" || naming == "manual/automatic2";
  if (naming == "original name") {
    d.FileNameLabel.Caption = "prefix:";
    d.FileNameEdit.Hint = "enter a prefix which will be placed in front of the original file name";
    nameEnabled = true;
  }
  d.FileNameEdit.Enabled = d.FileNameLabel.Enabled = nameEnabled;
}

// Brings the options that formats change back to a common state, so that the format shown before
// leaves no captions or enabled boxes behind. The later steps switch on what the current format
// needs. An option that a new format is to show or enable should therefore be listed here too.
// Ticks are not touched.
void ResetFormatOptions() {
  auto& d = DataImportControls;
  for (TImportControl* c :
       {&d.TimeIncrementLabel, &d.TimeIncrementEdit, &d.SampleNumberLabel, &d.SampleNumberEdit,
        &d.FileHeaderLabel, &d.FileHeaderEdit, &d.TraceHeaderLabel, &d.TraceHeaderEdit, &d.SwapBytesBoolean,
        &d.ReadCoordinates, &d.ReadStartTimeBoolean, &d.ReadTraceInc, &d.ReadFileHeader, &d.ReadTraceHeader,
        &d.TimeResamplingEdit, &d.TimeResamplingLabel, &d.MoveReceivers, &d.MoveShots})
    c->Enabled = false;
  // The output format box is locked only while the tape input is chosen.
  for (TImportControl* c :
       {&d.ControlFormatBoolean, &d.ConvSequBox, &d.UpdateTraceHeaders, &d.OutputFormatBox})
    c->Enabled = true;
  // Some controls, such as ReadFileHeader and ReadTraceHeader, have been disabled above, and
  // ReadFileHeader is hidden here as well. A format has to restore both properties for such a box,
  // which is what ShownAs does in one call.
  for (TImportControl* c : {&d.FreeBitGroup,
                            &d.MinMarkerLabel,
                            &d.MaxMarkerLabel,
                            &d.MinMarkerEdit,
                            &d.MaxMarkerEdit,
                            &d.Ignore32BitWheelMarker,
                            &d.UseDZXMarkers,
                            &d.ReadFileHeader,
                            &d.TimeIncrementInPs,
                            &d.CoordSecInDegree,
                            &d.UnsignedCoordinates,
                            &d.SEGYCoordinates,
                            &d.UseSweepLengthInsteadSampleNumber,
                            &d.IgnoreCoordinateScaler,
                            &d.ManualSampleNumber,
                            &d.ReadMarkerEvent,
                            &d.IEEEBoolean,
                            &d.UnsignedBoolean,
                            &d.SwapHeader,
                            &d.UseCorrectOffsetFile})
    c->Visible = false;
  for (TImportControl* c : {&d.ConversionMode, &d.FilenameSpec, &d.HeaderInput})
    c->Visible = true;
  // The same box has different meanings by format, for example "single header" for RADAN and
  // "3dr-format" for 3D-Radar. The general captions are restored here, before the current format
  // may set its own.
  d.SwapBytesBoolean.Caption = "swap bytes";
  d.SwapBytesBoolean.Hint = "if activated the bytes are swapped (necessary e.g. for Unix-based data)";
  d.ReadFileHeader.Caption = "read fileheader";
  d.ReadFileHeader.Hint = "";
  d.ReadMarkerEvent.Caption = "read marker";
  d.ReadMarkerEvent.Hint =
      "if activated marker events stored within the SEGY_traceheaders are used as comment markers";
  d.TraceIncrementLabel.Caption = "trace incr.";
  d.TraceIncrementEdit.Hint = "enter the trace increment for each 2D-line within the 3D-file";
  d.LineDistanceLabel.Caption = "line distance:";
  d.LineDistanceEdit.Hint = "enter the distance between parallel lines";
}

void EnableTimeIncrement() {
  DataImportControls.TimeIncrementLabel.Enabled = DataImportControls.TimeIncrementEdit.Enabled = true;
}
void EnableSampleNumber() {
  DataImportControls.SampleNumberLabel.Enabled = DataImportControls.SampleNumberEdit.Enabled = true;
}
void EnableFreeHeaders() {
  auto& d = DataImportControls;
  d.FileHeaderLabel.Enabled = d.FileHeaderEdit.Enabled = d.TraceHeaderLabel.Enabled =
      d.TraceHeaderEdit.Enabled = true;
}

// Enables the values the user enters by hand for the formats named here. For other names the
// fields stay disabled, as ResetFormatOptions left them, unless a later step enables one, as
// ShowSegyOptions does for the sample number.
void ShowHeaderFieldsByFormat() {
  auto& d = DataImportControls;
  if (FormatIs({"FREE XXBIT"})) {
    EnableTimeIncrement();
    EnableSampleNumber();
    EnableFreeHeaders();
    d.FreeBitGroup.Visible = true;
    d.SwapBytesBoolean.Enabled = true;
    d.IEEEBoolean.Visible = true;
  } else if (FormatIs({"BITMAP"})) {
    EnableTimeIncrement();
  } else if (FormatIs({"GEOTEL", "OYO8BIT", "ASCII-OYO8BIT", "ASCII-1COLUM"})) {
    EnableTimeIncrement();
    EnableSampleNumber();
  } else if (FormatIs({"ASCII-MATRIX"})) {
    EnableTimeIncrement();
    EnableFreeHeaders();
    // For this format the two header fields count comment lines. SetImportFormatDefaults starts
    // both at 0, so sizes entered for another format are not taken for line counts.
    d.FileHeaderEdit.Hint = "enter the number of comment lines at the beginning of the file";
    d.TraceHeaderEdit.Hint = "enter the number of comment lines at the beginning of each trace line";
  } else if (FormatIs({"TRS2000"})) {
    EnableTimeIncrement();
    // Replaces the caption that ShowCoordinatesByDataType has just set. That step runs earlier in
    // each show, so the general caption comes back by itself once another format is chosen.
    d.TimeIncrementLabel.Caption = "trace length[ns]";
  }
}

// Holds the options that groups of formats share, one list for each option, so a format may be in
// several. PULSEEKKO, for example, gets coordinates, start time, trace increment and the trace
// limit, while its comment memo is disabled.
void ShowOptionSets() {
  auto& d = DataImportControls;
  d.CommentMemo.Enabled =
      !FormatIs({"PULSEEKKO", "RAMAC", "RADAN", "RADAN_TAPE", "GEOSCAN32", "UWB-MEODAT", "UTSI", "RADSYS",
                 "MALA RD3", "MALA RD6", "MALA RD7", "IMPULSERADAR", "GEOSCANNERS_GSF", "VIY"});
  if (FormatIs({"PULSEEKKO", "RAMAC", "IDS", "RADSYS", "MALA RD3", "MALA RD6", "MALA RD7", "IMPULSERADAR"}))
    d.ReadCoordinates.Enabled = true;
  if (FormatIs({"PULSEEKKO", "RADAN", "RADAN_ANALOG", "RADAN_TAPE", "UTSI", "SEG2", "RADSYS", "KGS",
                "GEOSCANNERS_GSF", "VIY"}))
    d.ReadStartTimeBoolean.Enabled = true;
  if (FormatIs({"RADAN", "RADAN_ANALOG", "PULSEEKKO", "RAMAC", "SEG2", "SEG2-RADAR", "IDS", "UTSI",
                "3D-Radar", "MALA RD3", "MALA RD6", "MALA RD7", "GEOSCAN32", "GEOSCANNERS_GSF", "VIY",
                "IMPULSERADAR", "DECOD", "SEGY"}))
    d.ReadTraceInc.Enabled = true;
  d.MaxTracesLineEdit.Enabled = d.MaxTracesLineLabel.Enabled =
      FormatIs({"PULSEEKKO", "RAMAC", "RADAN", "RADAN_ANALOG", "IDS", "SEGY", "SEGY-PRISM", "MALA RD3",
                "MALA RD6", "MALA RD7", "GEOSCANNERS_GSF", "VIY", "IMPULSERADAR", "DECOD"});
}

// SEG-Y: with the binary header read and checked the samples are taken as
// big-endian; otherwise the box keeps the last choice.
void ShowSegySwapAndIbm() {
  auto& d = DataImportControls;
  const bool fromHeader = d.ReadFileHeader.Checked && d.ControlFormatBoolean.Checked;
  // Going through SetImportCheckBox lets SwapHeader follow a change. When the box already has the
  // wanted state the handler does not run, and a SwapHeader set apart by the user is kept.
  SetImportCheckBox(d.SwapBytesBoolean, fromHeader || ImportSettings.SwapDataBytes);
  // Set after the swap box, whose state it follows. The click handler sets Enabled alone, and
  // ResetFormatOptions has hidden the IBM box before, so Visible has to be restored here.
  d.IEEEBoolean.Visible = d.IEEEBoolean.Enabled = d.SwapBytesBoolean.Checked;
}

void ShowSegyOptions() {
  auto& d = DataImportControls;
  d.ReadFileHeader.Visible = d.ReadFileHeader.Enabled = true;
  d.ReadTraceHeader.Enabled = true;
  d.ReadTraceHeader.Caption = "read traceheader";
  d.ReadTraceHeader.Hint = "";
  d.ReadStartTimeBoolean.Enabled = d.SwapBytesBoolean.Enabled = d.ReadTraceInc.Enabled = true;
  ShowSegySwapAndIbm();
  // TakeFlags has stored this tick in Settings, so a show after a take leaves the box unchanged,
  // while a new dialog starts with the last choice.
  d.TimeIncrementInPs.Checked = Settings.ImportTimeIncrementInPs;
  for (TImportControl* c :
       {&d.UnsignedBoolean, &d.SwapHeader, &d.TimeIncrementInPs, &d.CoordSecInDegree, &d.UnsignedCoordinates,
        &d.SEGYCoordinates, &d.ManualSampleNumber, &d.IgnoreCoordinateScaler, &d.ReadMarkerEvent,
        &d.UseSweepLengthInsteadSampleNumber})
    c->Visible = true;
  d.UseSweepLengthInsteadSampleNumber.Caption = "use sweeplength";
  d.UseSweepLengthInsteadSampleNumber.Hint = "if activated the sweeplength stored within the SEGY-fileheader "
                                             "is used instead of the sample number in order "
                                             "to determine the length of the output trace";
  d.ReadMarkerEvent.Enabled = true;
  // The sample number can be typed only while the manual count is ticked. ManualSampleNumberClick
  // runs a take and a show just to have this line evaluated again.
  d.SampleNumberLabel.Enabled = d.SampleNumberEdit.Enabled = d.ManualSampleNumber.Checked;
  d.ReadCoordinates.Enabled = true;
  d.ReadCoordinates.Caption = "calculate tracincr.";
  // The marker boxes are reused as coordinate and elevation scalers, and they appear only while
  // the scaler of the file is ignored. IgnoreCoordinateScalerClick applies the same rule when the
  // box is clicked.
  const bool scalers = d.IgnoreCoordinateScaler.Checked;
  d.MinMarkerLabel.Visible = d.MinMarkerEdit.Visible = d.MaxMarkerLabel.Visible = d.MaxMarkerEdit.Visible =
      scalers;
  d.MinMarkerLabel.Caption = "coord.scaler";
  d.MinMarkerEdit.Hint = "enter the coordinate scaling factor";
  d.MaxMarkerLabel.Caption = "elevat.scaler";
  d.MaxMarkerEdit.Hint = "enter the elevation scaling factor";
  // ImportDialogCreate switches format control off for these layouts, but its first show runs
  // before it sets the boxes. For SEGY this line therefore wins, and the "control format" box ends
  // up ticked.
  if (CompactOrCrosshole()) ImportSettings.ControlFormat = true;
}

// Shares the swap and IBM rules with SEGY, but ReadTraceHeader and ReadMarkerEvent get meanings of
// their own. SetImportFormatDefaults ticks ReadMarkerEvent for this format, so the receiver group
// coordinate is stored on the distance unless the user unticks it.
void ShowSegyPrismOptions() {
  auto& d = DataImportControls;
  ShownAs(d.ReadTraceHeader, "read 64-bit coordinates",
          "if activated the 64-bit coordinates will be used instead of the 32 bit values");
  d.ReadStartTimeBoolean.Enabled = d.SwapBytesBoolean.Enabled = true;
  ShowSegySwapAndIbm();
  for (TImportControl* c :
       {&d.UnsignedBoolean, &d.SwapHeader, &d.TimeIncrementInPs, &d.CoordSecInDegree, &d.UnsignedCoordinates})
    c->Visible = true;
  ShownAs(d.ReadMarkerEvent, "store X-rec.group on distance",
          "if activated the X receiver group coordinate will be stored on the traceheader distancies from "
          "which a "
          "mean traceincrement will also be calculated");
}

void ShowIdsOptions() {
  auto& d = DataImportControls;
  d.ReadFileHeader.Visible = true;
  d.ReadFileHeader.Caption = "old IDS-system";
  d.ReadFileHeader.Hint = "if activated the ids data and coordinates are assumed to be from an older version";
  // The same dependence as in ReadCoordinatesClick, repeated because a show does not run that
  // handler. The antenna array box below reads this Enabled value, so the order of the two must
  // stay.
  d.ReadFileHeader.Enabled = d.ReadCoordinates.Checked;
  d.SwapBytesBoolean.Caption = "anten.array-coord.";
  d.SwapBytesBoolean.Hint = "";
  d.SwapBytesBoolean.Enabled = d.ReadFileHeader.Checked && d.ReadFileHeader.Enabled;
  ShownAs(d.ReadMarkerEvent, "read marker from file",
          "if activated the marker are read from the file mark????.txt");
  d.UseSweepLengthInsteadSampleNumber.Visible = true;
  d.UseSweepLengthInsteadSampleNumber.Caption = "read times from file";
  d.UseSweepLengthInsteadSampleNumber.Hint =
      "if activated the gps synchronized times are read from the file info????.txt";
  ShownAs(d.ReadTraceHeader, "16 bit data",
          "if activated the original IDS data are assumed to be saved as 16 bit integer values, if "
          "deactivated as 32 "
          "bit values");
}

void ShowRadanOptions() {
  auto& d = DataImportControls;
  d.ReadCoordinates.Enabled = true;
  d.MinMarkerLabel.Visible = d.MaxMarkerLabel.Visible = d.MinMarkerEdit.Visible = d.MaxMarkerEdit.Visible =
      true;
  d.MinMarkerLabel.Caption = "min.marker";
  d.MaxMarkerLabel.Caption = "max.marker";
  // The stored 16-bit value is shown without sign, so -1 appears as 65535 and the user can enter
  // the whole range from 0 to 65535. MarkerValue makes the reverse conversion.
  d.MinMarkerEdit.Text = std::to_string(static_cast<std::uint16_t>(Settings.MinMarkerValue));
  d.MaxMarkerEdit.Text = std::to_string(static_cast<std::uint16_t>(Settings.MaxMarkerValue));
  d.MinMarkerEdit.Hint = "enter the 16 bit or 8 bit min.value for the marker detection";
  d.MaxMarkerEdit.Hint = "enter the 16 bit or 8 bit max.value for the marker detection";
  d.Ignore32BitWheelMarker.Visible = d.UseDZXMarkers.Visible = true;
  ShownAs(d.ReadMarkerEvent, "marker autodetect",
          "if activated the min./max. marker values are automatically determined");
  d.SwapBytesBoolean.Enabled = true;
  d.SwapBytesBoolean.Caption = "single header";
  d.SwapBytesBoolean.Hint =
      "if activated it is assumed that only one single header exists for multichannel data";
  d.ReadTraceHeader.Enabled = true;
  d.ReadTraceHeader.Caption = "GPS mark/times";
  d.ReadTraceHeader.Hint = "if activated the GPS time markers within the TMF-file will be used";
  ShownAs(d.ReadFileHeader, "ignore 2.traceincr.",
          "if activated traceincrement of the first channel will be used for all channels for a multichannel "
          "dataset");
}

// Lends the swap box to a switch of the current format. The hint is emptied because the general
// text about swapped bytes would contradict the new caption.
void ShowSwapAs(const char* caption) {
  auto& d = DataImportControls;
  d.SwapBytesBoolean.Enabled = true;
  d.SwapBytesBoolean.Caption = caption;
  d.SwapBytesBoolean.Hint = "";
}

// Gives the reused boxes their meaning for the current format. It runs after ResetFormatOptions,
// whose general captions it overrides, and before ShowSequenceFields, because two formats change
// the conversion sequence here. It also writes stored values, such as the time dimension for
// ASCII-GEOTOMCG, so it is more than a display step.
void ShowFormatSpecificOptions() {
  auto& d = DataImportControls;
  const std::string& f = Settings.ImportFormatName;
  if (f == "GEOSCANNERS_GSF") {
    ShownAs(d.ReadMarkerEvent, "flip channels",
            "if activated the channels for a dual channel acquisition will be flipped");
  } else if (f == "PULSEEKKO") {
    ShownAs(d.ReadTraceHeader, "16 bit data",
            "if activated the original PulseEkko data are assumed to be saved as 16 bit integer values, if "
            "deactivated as 32 bit floating point values");
  } else if (f == "SEG2" || f == "SEG2-RADAR") {
    ShownAs(d.ReadFileHeader, "correct ampl.", "");
    ShownAs(
        d.ReadTraceHeader, "ignore blocksize",
        "if activated the datablocksize within the SEG2-traceheader will not be used for discriminating the "
        "individual traces");
    d.SwapBytesBoolean.Enabled = true;
    ShownAs(d.ReadMarkerEvent, "ignore stringlengths",
            "if activated the trace strings will be interpreted even if the stringlenghts are set to 0");
    d.TimeResamplingEdit.Enabled = d.TimeResamplingLabel.Enabled = true;
    // The opposite of the SEGY rule: in the compact and crosshole layouts format control is kept
    // off for SEG2.
    if (CompactOrCrosshole()) ImportSettings.ControlFormat = false;
  } else if (f == "SEGY") {
    ShowSegyOptions();
  } else if (f == "SEGY-PRISM") {
    ShowSegyPrismOptions();
  } else if (f == "JSF" || f == "PS3-Sonne") {
    d.CoordSecInDegree.Visible = d.SEGYCoordinates.Visible = d.TimeIncrementInPs.Visible = true;
    if (f == "PS3-Sonne") {
      d.ReadStartTimeBoolean.Enabled = true;
      ShownAs(d.ReadMarkerEvent, "ignore 0-delay traces",
              "if activated traces with a timedelay of 0 will not be imported");
    }
  } else if (f == "KGS") {
    d.TimeIncrementInPs.Visible = true;
  } else if (f == "IDS") {
    ShowIdsOptions();
  } else if (f == "BGREMR") {
    ShowSwapAs("read stackrate");
    ShownAs(d.ReadFileHeader, "multitrace", "");
  } else if (f == "UTSI") {
    d.MinMarkerEdit.Visible = d.MinMarkerLabel.Visible = true;
    // For UTSI the first marker box holds text to be matched and no number. TakeMarkerRange
    // therefore leaves this format out.
    d.MinMarkerLabel.Caption = "dist.marker";
    d.MinMarkerEdit.Hint = "enter the character or AnsiString which is interpreted as a distance marker";
  } else if (f == "MALA RD3" || f == "MALA RD7") {
    ShownAs(d.ReadMarkerEvent, "correct for baseline",
            "if activated the profilestart coordinates will be updated based on the entered baseline");
  } else if (f == "MALA RD6") {
    ShownAs(d.ReadMarkerEvent, "flip sorting",
            "if activated the original sorting is assumed to be 1.trace for all cuts, 2. trace for all cuts, "
            "...");
  } else if (f == "YOKOGAWA") {
    ShownAs(d.ReadFileHeader, "correct ampl.", "");
    d.SwapBytesBoolean.Enabled = true;
  } else if (f == "BGREMRNEW" || f == "BGREMRHELI" || f == "DMTKR" || f == "BGRBHRU") {
    d.SwapBytesBoolean.Enabled = true;
    ShownAs(d.ReadFileHeader, "correct gain", "");
    ShownAs(d.ReadTraceHeader, "correct offset", "");
  } else if (f == "TRS2000") {
    ShowSwapAs("auto mode");
  } else if (f == "INFRASENSE") {
    ShowSwapAs("read 2.channel");
    d.ReadCoordinates.Enabled = true;
  } else if (f == "ABEM" || f == "SARA DRM") {
    d.ReadCoordinates.Enabled = true;
  } else if (f == "OSU DZ2") {
    ShowSwapAs("read voltscale");
  } else if (f == "NICOLET") {
    d.TimeIncrementInPs.Visible = true;
  } else if (f == "RADAN" || f == "RADAN_TAPE") {
    ShowRadanOptions();
  } else if (f == "GEOSCAN32") {
    d.SwapBytesBoolean.Enabled = true;
    d.SwapBytesBoolean.Caption = "read start coord.";
    d.SwapBytesBoolean.Hint = "if activated the start coordinates will be read in";
  } else if (f == "ASCII-GEOTOMCG") {
    // The box shows the entry "distance-dim." while the header gets the distance dimension itself,
    // the same translation as in TimeDimBoxChange. CheckImportSettings accepts a time dimension
    // that equals the distance dimension.
    d.TimeDimBox.Text = "distance-dim.";
    Header.TimeDimension = Header.DistanceDimension;
    SetDefaultYAxisName();
  } else if (f == "FD-total wavefield") {
    // This format is converted with a single sequence, so the choice is set and the box locked.
    // ResetFormatOptions unlocks it at the next show, but the sequence stays as set here until the
    // user picks another.
    StartupState.ConversionSequence = kSequenceNo;
    d.ConvSequBox.Text = kSequenceNo;
    d.ConvSequBox.Enabled = false;
  } else if (f == "3D-Radar") {
    // Three sequences are possible for 3D-Radar; another one is replaced by multichannel. The box
    // stays enabled, so an unsuitable choice is corrected during the show that ConvSequBoxChange
    // runs.
    if (!SequenceIs({kSequenceParallel, kSequence3DEquidistant}))
      StartupState.ConversionSequence = kSequenceMultichannel;
    d.ConvSequBox.Text = StartupState.ConversionSequence;
    d.FixEndCoordinate.Enabled = false;
    ShowSwapAs("3dr-format");
    d.UpdateTraceHeaders.Enabled = false;
  }
  // The groups hidden and the boxes locked for the tape input are restored by ResetFormatOptions,
  // so nothing has to be undone here for the other formats.
  if (f == "RADAN_TAPE") {
    d.ConversionMode.Visible = d.FilenameSpec.Visible = d.HeaderInput.Visible = false;
    d.ControlFormatBoolean.Enabled = d.OutputFormatBox.Enabled = false;
  }
}

void ShowSequenceFields() {
  auto& d = DataImportControls;
  // The fields are first decided as flags and then set in both directions below. A sequence that
  // matches no branch thus disables all three, even if the sequence shown before had enabled them.
  bool lineDistance = false, traceIncrement = false, tracesPerLine = false;
  if (SequenceIs({kSequenceParallel, kSequenceInline, kSequenceCombine})) {
    lineDistance = true;
    if (StartupState.ConversionSequence == kSequenceInline) {
      // ResetFormatOptions has disabled both moves, so they are available for the inline sequence
      // alone. Moving shots also needs a data type that has shot coordinates.
      d.MoveReceivers.Enabled = true;
      d.MoveShots.Enabled = IsShotType(Header.DataType);
    }
  } else if (SequenceIs({kSequenceMultichannel})) {
    lineDistance = traceIncrement = true;
    // Under multichannel the two distance boxes stand for the swath offset and the antenna offset.
    // The values still go to Header.LineIncrement and ImportSettings.TraceIncrementPer2DLine, so a
    // number typed for another sequence appears here under the new caption.
    d.LineDistanceLabel.Caption = "swath offset:";
    d.LineDistanceEdit.Hint = "enter the offset between two swaths";
    d.TraceIncrementLabel.Caption = "antenna offset";
    d.TraceIncrementEdit.Hint = "enter the offset for each channel within the 3D-swath";
  } else if (SequenceIs({kSequence3DEquidistant})) {
    lineDistance = traceIncrement = true;
    tracesPerLine = Settings.ImportFormatName != "3D-Radar";
  }
  d.LineDistanceEdit.Enabled = d.LineDistanceLabel.Enabled = lineDistance;
  d.TraceIncrementEdit.Enabled = d.TraceIncrementLabel.Enabled = traceIncrement;
  d.TraceNrPer2DLineEdit.Enabled = d.TraceNrPer2DLineLabel.Enabled = tracesPerLine;
  d.Meandering.Enabled = SequenceIs({kSequenceParallel, kSequenceCombine, kSequenceMultichannel});
  d.CheckTraceLength.Enabled =
      StartupState.ConversionSequence == kSequenceCombine && FormatIs({"SEG2", "NICOLET"});
  d.UseCorrectOffsetFile.Visible = FormatIs({"MALA RD3", "IMPULSERADAR", "IDS", "3D-Radar"}) &&
                                   StartupState.ConversionSequence == kSequenceMultichannel;
}

} // namespace

// The order of the steps is binding: the reset clears what the last format left, the format steps
// switch on what they need, and the sequence step comes last because a format may have replaced
// the sequence. ShowValues overwrites the box texts, so a caller that wants to keep typed values
// must run TakeImportSettings first.
void ShowImportSettings() {
  ShowValues();
  ShowCoordinatesByDataType();
  ShowFileNameFields();
  ResetFormatOptions();
  ShowHeaderFieldsByFormat();
  ShowOptionSets();
  ShowFormatSpecificOptions();
  ShowSequenceFields();
}

// ---------------------------------------------------------------------------
// TakeImportSettings and the checks.

namespace {

// The value of a number box; an empty text or a lone "-", "." or "," keeps
// the current value.
double EditValue(const TImportControl& edit, double current) {
  double value = current;
  TextToDouble(edit.Text, value);
  return value;
}

// Integer fields are parsed as real numbers and then rounded, so 12.7 is accepted and stored as
// 13. A text without a number gives back current.
std::int32_t RoundedEditValue(const TImportControl& edit, std::int32_t current) {
  return platform::Round32(EditValue(edit, current));
}

// Start values are taken before end values because some ends are derived. Types 5 and 6 have one x
// offset for both ends, and type 1 has one lateral offset for both ends of y; their end fields are
// hidden, so the start value is copied over whatever the hidden box holds.
void TakeCoordinates() {
  auto& d = DataImportControls;
  auto& h = Header;
  h.XStart = EditValue(d.XStartEdit, h.XStart);
  // Type 2 uses the first box for its increment, so the number just read into XStart is also the
  // trace increment. ShowValues displays it from TraceIncrement again.
  if (h.DataType == 2) h.TraceIncrement = static_cast<float>(h.XStart);
  h.XEnd = EditValue(d.XEndEdit, h.XEnd);
  if (h.DataType == 5 || h.DataType == 6) h.XEnd = h.XStart;
  h.YStart = EditValue(d.YStartEdit, h.YStart);
  h.YEnd = EditValue(d.YEndEdit, h.YEnd);
  if (h.DataType == 1) h.YEnd = h.YStart;
  h.ZStart = EditValue(d.ZStartEdit, h.ZStart);
  h.ZEnd = EditValue(d.ZEndEdit, h.ZEnd);
  if (h.DataType == 6) h.ZEnd = 0;
  h.LineNumber = RoundedEditValue(d.NumberEdit, h.LineNumber);
  h.LineIncrement = static_cast<float>(EditValue(d.LineDistanceEdit, h.LineIncrement));
}

void TakeSequenceValues() {
  auto& d = DataImportControls;
  auto& s = ImportSettings;
  s.TraceIncrementPer2DLine = static_cast<float>(EditValue(d.TraceIncrementEdit, s.TraceIncrementPer2DLine));
  s.TracesPer2DLine = RoundedEditValue(d.TraceNrPer2DLineEdit, s.TracesPer2DLine);
  Header.InputScaling = static_cast<float>(EditValue(d.InputScalingEdit, Header.InputScaling));
  Header.FileNameFactor = static_cast<float>(EditValue(d.FileNameFactorEdit, Header.FileNameFactor));
  s.MaxTracesPerFile = RoundedEditValue(d.MaxTracesLineEdit, s.MaxTracesPerFile);
  // A limit above the maximum is reported and lowered, and the dialog is shown again so that the
  // box has the number in force. ShowImportSettings takes nothing back from the boxes, so this
  // cannot start a loop.
  if (s.MaxTracesPerFile > kImportMaxTraces) {
    platform::ShowInformation("max.scans/file is restricted to " + std::to_string(kImportMaxTraces));
    s.MaxTracesPerFile = kImportMaxTraces;
    ShowImportSettings();
  }
}

void TakeDataTypeAndFormat() {
  auto& d = DataImportControls;
  auto& h = Header;
  // The code is the index of the box text in the item list. The search starts at 1 with 0 preset,
  // so a text that is not in the list counts as type 0.
  h.DataType = 0;
  for (std::size_t i = 1; i < kDataTypeItems.size(); ++i)
    if (d.DataTypeBox.Text == kDataTypeItems[i]) h.DataType = static_cast<std::int32_t>(i);
  h.DataTypeName = Cut(d.DataTypeBox.Text, 20);
  h.DataFormatCode = d.OutputFormatBox.Text == kOutputFormatItems[1] ? 3 : 2;
}

// Several ticks are stored twice: in ImportSettings for the conversion, and in Settings, from
// which ImportDialogCreate and ShowSegyOptions fetch them as the start values of the next dialog.
void TakeFlags() {
  auto& d = DataImportControls;
  auto& s = ImportSettings;
  s.ReadTraceIncrement = d.ReadTraceInc.Checked;
  s.ReadStartTime = d.ReadStartTimeBoolean.Checked;
  Settings.ImportReadCoordinates = d.ReadCoordinates.Checked;
  s.SwapDataBytes = d.SwapBytesBoolean.Checked;
  s.SwapHeaderBytes = d.SwapHeader.Checked;
  s.ControlFormat = d.ControlFormatBoolean.Checked;
  // Many formats use the swap box for a switch of their own, such as "read stackrate" for BGREMR.
  // Its tick is therefore copied to both format options as well as to the byte swap, whatever
  // caption it has at the moment.
  s.FormatOptionB = s.FormatOptionA = d.SwapBytesBoolean.Checked;
  s.CheckExistingFiles = d.CheckExistingFilesButton.Checked;
  Settings.ImportSwapBytes = s.SwapDataBytes;
  Settings.ImportReadStartTime = s.ReadStartTime;
  Settings.ImportApplyProcessingFlow = d.ApplyProcessingFlow.Checked;
  Settings.ImportTimeIncrementInPs = d.TimeIncrementInPs.Checked;
}

// Reverses the display in ShowRadanOptions: 65535 is cut to 16 bits and stored as -1, and 65536
// would wrap to 0. The current value goes in without sign too, so a text that holds no number
// returns it unchanged.
std::int16_t MarkerValue(const TImportControl& edit, std::int16_t current) {
  if (edit.Text.empty()) return current;
  const std::int32_t value = RoundedEditValue(edit, static_cast<std::uint16_t>(current));
  return static_cast<std::int16_t>(static_cast<std::uint16_t>(value));
}

void TakeMarkerRange() {
  auto& d = DataImportControls;
  if (FormatIs({"UTSI", "MALA RD3", "MALA RD7"})) return;
  // A hidden box may still hold another format's text (the distance-marker
  // character of UTSI); only the values the boxes show are taken.
  if (!d.MinMarkerEdit.Visible) return;
  Settings.MinMarkerValue = MarkerValue(d.MinMarkerEdit, Settings.MinMarkerValue);
  Settings.MaxMarkerValue = MarkerValue(d.MaxMarkerEdit, Settings.MaxMarkerValue);
}

void TakeComments() {
  auto& d = DataImportControls;
  auto& h = Header;
  const auto& lines = d.CommentMemo.Items;
  h.HeaderComment1 = lines.size() > 0 ? lines[0] : "";
  h.HeaderComment2 = lines.size() > 1 ? lines[1] : "";
  // The parts are cleared first; otherwise a comment shorter than the last one would leave the
  // tail of the old text in the later entries.
  h.HeaderCommentLines.fill("");
  const std::string* texts[] = {&h.HeaderComment1, &h.HeaderComment2};
  for (int line = 0; line < 2; ++line) {
    const std::string& text = *texts[line];
    // Each comment fills up to six parts of 20 characters, the first comment in entries 0 to 5 and
    // the second in 6 to 11. A comment of 45 characters gives parts of 20, 20 and 5. Text beyond
    // 120 characters is kept only in the unsplit comment.
    for (std::size_t part = 0; part < 6 && part * 20 < text.size(); ++part)
      h.HeaderCommentLines[static_cast<std::size_t>(line) * 6 + part] = text.substr(part * 20, 20);
  }
}

} // namespace

// Takes the time increment and the sample number into the header, then renews the label. It serves
// the two change handlers while the user types as well as TakeImportSettings, so a half-typed
// value must not harm the header: an empty box, a lone minus sign or a lone comma leaves the
// stored number in place.
void UpdateTimeRangeLabel() {
  auto& d = DataImportControls;
  auto& h = Header;
  auto hasValue = [](const std::string& t) { return !t.empty() && t != "-" && t != ","; };
  if (hasValue(d.TimeIncrementEdit.Text))
    h.TimeIncrement = static_cast<float>(EditValue(d.TimeIncrementEdit, h.TimeIncrement));
  if (hasValue(d.SampleNumberEdit.Text))
    h.SamplesPerTrace = RoundedEditValue(d.SampleNumberEdit, h.SamplesPerTrace);
  d.TimeRangeLabel.Caption = TimeRangeText();
}

// Reads the boxes back under the rules they were shown with. TakeCoordinates runs before
// TakeDataTypeAndFormat, so after a change of data type the coordinate fields are still
// interpreted by the old type. The directions, dimensions, naming mode, input format and sequence
// are not taken here; their own change handlers store them.
void TakeImportSettings() {
  auto& d = DataImportControls;
  TakeCoordinates();
  TextToInteger(d.FileHeaderEdit.Text, Settings.FreeFileHeaderSize);
  TextToInteger(d.TraceHeaderEdit.Text, Settings.FreeTraceHeaderSize);
  UpdateTimeRangeLabel();
  TakeSequenceValues();
  TakeDataTypeAndFormat();
  TakeFlags();
  TakeMarkerRange();
  TakeComments();
  if (d.FileNameEdit.Enabled) ProjectNameInputs.OutputNameInput = d.FileNameEdit.Text;
}

// The tests do not stop at the first problem, so several messages may follow each other. failed is
// set to true on a problem but not cleared otherwise, so the caller has to pass it in as false.
void CheckImportSettings(bool& failed) {
  const auto& h = Header;
  auto fail = [&failed](const char* text) {
    platform::ShowErrorOk(text);
    failed = true;
  };
  // Directions are compared by their first letter in upper case, so "x" and "X" are the same. An
  // empty text yields a zero character, and two empty directions therefore count as equal and are
  // reported.
  auto first = [](const std::string& t) {
    return t.empty() ? '\0' : static_cast<char>(std::toupper(static_cast<unsigned char>(t[0])));
  };
  if ((h.DataType == 0 || h.DataType == 4) && first(h.ProfileDirection) == first(h.ProfileConstantDirection))
    fail("profile direction = profile constant - please change");
  if ((IsShotType(h.DataType) || h.DataType == 2) && first(h.ProfileDirection) != 'X' &&
      first(h.ProfileDirection) != 'Y')
    fail("profile direction must be x or y - please change");
  // "several shots" takes its trace increment from the "increment" field
  // alone; a line converted with none could not be opened afterwards.
  if (h.DataType == 2 && !(h.TraceIncrement > 0))
    fail("traceincrement <= 0 - please enter the increment");
  // The lists hold C strings. With a std::string on the left, == compares the characters and not
  // the pointers.
  const auto inList = [](const std::string& t, const auto& list) {
    return std::find_if(list.begin(), list.end(), [&t](const char* item) { return t == item; }) != list.end();
  };
  if (!inList(h.DistanceDimension, kDistDimItems)) fail("distance dimension not specified - please change");
  // Besides the listed units the distance dimension is accepted, because choosing "distance-dim."
  // stores that unit as the time dimension. Type 4 is exempt, as its time dimension box is hidden.
  if (!inList(h.TimeDimension, kTimeDimItems) && h.TimeDimension != h.DistanceDimension && h.DataType != 4)
    fail("time dimension not specified - please change");
}

// ---------------------------------------------------------------------------
// Defaults and the trace-header update sources.

void SetImportFormatDefaults() {
  // Changes stored values and two ticks but not the box texts, so a show has to follow. It must
  // not be followed directly by a take, which would read the old sample number from its box over
  // the default set here.
  auto& d = DataImportControls;
  if (FormatIs({"ASCII-MATRIX", "ASCII-MATRIX-FREQ"}))
    Settings.FreeFileHeaderSize = Settings.FreeTraceHeaderSize = 0;
  if (FormatIs({"UTSI"})) Header.SamplesPerTrace = 256;
  if (FormatIs({"INFRASENSE"})) Header.SamplesPerTrace = 254;
  if (FormatIs({"ASCII-OYO8BIT", "OYO8BIT"})) Header.SamplesPerTrace = 1024;
  // Comes after the format name has been stored, since the function gets no argument and works
  // from the current import format.
  SetTimeDimensionFromImportFormat();
  Header.MarkerFlag = 1;
  if (FormatIs({"SEGY-PRISM"})) d.TimeIncrementInPs.Checked = d.ReadMarkerEvent.Checked = true;
}

void UpdateTraceHeadersChange() {
  auto& d = DataImportControls;
  // Both options are hidden first and come back only for the sources named below, so nothing stays
  // from the source chosen before.
  d.NoDegreeConversion.Visible = d.ConsiderBlankGPSLines.Visible = false;
  // For 3D-Radar the source is fixed: the text is forced and the lists below are passed over.
  // ShowFormatSpecificOptions disables the source box for this format, so the user cannot choose
  // another.
  if (Settings.ImportFormatName == "3D-Radar") {
    d.UTMLatitudeCoordinate.Visible = true;
    d.UTMConversion.Enabled = true;
    d.UpdateTraceHeaders.Text = "3D-Radar-GPS";
    d.OffsetOnXPostition.Visible = false;
    return;
  }
  const std::string& source = d.UpdateTraceHeaders.Text;
  auto is = [&source](std::initializer_list<const char*> names) {
    for (const char* n : names)
      if (source == n) return true;
    return false;
  };
  // The upper-case "GEODE-GPS" is what this test has always compared with,
  // so the list entry "Geode-GPS" shows no NMEA option.
  if (is({"IDS-GPS", "PulseEkko-GPS", "UTSI-GPS", "GEODE-GPS", "GSSI-GPS", "GPS-times", "CSV-GPS", "IDS-GEOX",
          "IDS-GEC", "GPS-times spatial interpol.", "Marker-GPS"})) {
    d.NoDegreeConversion.Visible = true;
    if (source == "IDS-GPS") {
      d.ConsiderBlankGPSLines.Visible = true;
      d.ConsiderBlankGPSLines.Caption = "consider blank lines";
      d.ConsiderBlankGPSLines.Hint = "if activated blank lines within the gps-file will be considered to be "
                                     "associated with a GPS-mark within the radar datafile";
    } else if (is({"GPS-times", "GPS-times spatial interpol."})) {
      // The same box serves two purposes: blank lines for IDS-GPS, and a limit on the time
      // deviation for the GPS-times sources. Caption and hint are therefore set each time it is
      // shown.
      d.ConsiderBlankGPSLines.Visible = true;
      d.ConsiderBlankGPSLines.Caption = "max.dev.time 1s";
      d.ConsiderBlankGPSLines.Hint =
          "if activated acquisition times and GPS times are not synchronized if the "
          "deviation between them is more than 1 sec";
    }
  }
  const bool gps = is({"RAMAC-GPS", "WSKTRANS-GPS", "CSV-GPS", "IDS-GEOX", "IDS-GEC", "IDS-GPS", "UTSI-GPS",
                       "PulseEkko-GPS", "GPS-times", "GPS-times spatial interpol.", "NWI-GPS", "Geode-GPS",
                       "GSSI-GPS", "3D-Radar", "Marker-GPS"});
  d.GPSLatitudeCoordinate.Visible = d.UTMLatitudeCoordinate.Visible = gps;
  d.GPSReadFromoneSingleFile.Visible = gps && source == "WSKTRANS-GPS";
  d.UTMConversion.Enabled = true;
  // The option writes shot and receiver offsets into the trace headers, so it needs a data type
  // that has both and the file header as the source.
  d.OffsetOnXPostition.Visible = IsShotType(Header.DataType) && source == "fileheader";
}

// Returns an empty text when nothing is chosen or the index lies outside the item list, so a
// caller has to expect an empty result.
std::string ChosenFreeBitItem() {
  const auto& g = DataImportControls.FreeBitGroup;
  if (g.ItemIndex < 0 || g.ItemIndex >= static_cast<int>(g.Items.size())) return "";
  return g.Items[static_cast<std::size_t>(g.ItemIndex)];
}

// Copies the ticks and texts the conversion needs, so that it can work from ImportSettings and
// ConversionRun. The flags at the end come from ImportSettings and not from the boxes, so
// TakeImportSettings has to run before this function or they would be those of an earlier state.
void CopyImportControlsForEngine() {
  const auto& d = DataImportControls;
  auto& s = ImportSettings;
  s.Meandering = d.Meandering.Checked;
  s.CheckTraceLength = d.CheckTraceLength.Checked;
  s.MoveReceivers = d.MoveReceivers.Checked;
  s.MoveShots = d.MoveShots.Checked;
  s.CheckDataForNANValues = d.CheckDataForNANValues.Checked;
  s.CorrectForOffset = d.CorrectForOffset.Checked;
  s.FixEndCoordinate = d.FixEndCoordinate.Checked;
  s.ApplyProcessingFlow = d.ApplyProcessingFlow.Checked;
  // The list entry "no" is turned into an empty text, so "no update" can be tested with empty().
  s.UpdateTraceHeaders = d.UpdateTraceHeaders.Text == "no" ? "" : d.UpdateTraceHeaders.Text;
  s.TimeResamplingEdit = d.TimeResamplingEdit.Text;
  s.KeepExistingParFiles = Settings.ReadExistingParFiles != 0;

  // The ticks are passed on under the names of their boxes, because what they mean depends on the
  // format: ReadTraceHeader stands for "16 bit data" with IDS and for "ignore blocksize" with
  // SEG2.
  auto& c = ConversionRun.Dialog;
  c.ReadFileHeader = d.ReadFileHeader.Checked;
  c.ReadTraceHeader = d.ReadTraceHeader.Checked;
  c.ReadCoordinates = d.ReadCoordinates.Checked;
  c.ReadMarkerEvent = d.ReadMarkerEvent.Checked;
  c.TimeIncrementInPs = d.TimeIncrementInPs.Checked;
  c.UseSweepLengthInsteadSampleNumber = d.UseSweepLengthInsteadSampleNumber.Checked;
  c.ManualSampleNumber = d.ManualSampleNumber.Checked;
  c.IEEEBoolean = d.IEEEBoolean.Checked;
  // An index of -1, nothing selected, becomes 0 and so means the first data format in the list.
  c.SEGYDataFormat = std::max(0, d.SEGYDataFormat.ItemIndex);
  c.UnsignedBoolean = d.UnsignedBoolean.Checked;
  c.UnsignedCoordinates = d.UnsignedCoordinates.Checked;
  c.CoordSecInDegree = d.CoordSecInDegree.Checked;
  c.IgnoreCoordinateScaler = d.IgnoreCoordinateScaler.Checked;
  c.SEGYIgnoreGroupCoord = d.SEGYIgnoreGroupCoord.Checked;
  // Both marker boxes are passed as text, because depending on the format they hold a marker
  // value, a coordinate scaler or the distance marker characters of UTSI.
  c.MinMarkerEdit = d.MinMarkerEdit.Text;
  c.MaxMarkerEdit = d.MaxMarkerEdit.Text;
  c.SwapBytesBoolean = d.SwapBytesBoolean.Checked;
  c.Ignore32BitWheelMarker = d.Ignore32BitWheelMarker.Checked;
  c.UseDZXMarkers = d.UseDZXMarkers.Checked;
  ConversionRun.SwapBytesFlag = s.SwapDataBytes;
  ConversionRun.SwapHeaderFlag = s.SwapHeaderBytes;
  ConversionRun.ControlFormatFlag = s.ControlFormat;
  ConversionRun.ReadTraceIncFlag = s.ReadTraceIncrement;
  ConversionRun.ReadStartTimeFlag = s.ReadStartTime;
}

// ---------------------------------------------------------------------------
// Life cycle.

void ImportDialogCreate() {
  // Builds the start state in stages: default flags go to ImportSettings, a first show settles
  // which options the format enables, the flags are then put into the boxes, and the format
  // defaults follow with a second show. The boxes are set after the first show because that show
  // may still change a flag.
  auto& d = DataImportControls;
  auto& s = ImportSettings;
  s.ImportedFileSlot = 1;
  s.ReadStartTime = Settings.ImportReadStartTime;
  s.ReadTraceIncrement = true;
  s.FormatOptionB = true;
  s.FormatOptionA = false;
  s.CheckExistingFiles = true;
  s.SwapDataBytes = Settings.ImportSwapBytes;
  s.SwapHeaderBytes = false;
  s.ControlFormat = true;
  if (CompactOrCrosshole()) {
    s.CheckExistingFiles = false;
    d.ReadMarkerEvent.Checked = true;
    s.ControlFormat = false;
  }
  if (FormatIs({"SEG2"})) {
    s.ControlFormat = false;
    d.ReadTraceHeader.Checked = false;
    d.ReadMarkerEvent.Checked = true;
  } else if (FormatIs({"PS3-Sonne"})) {
    d.ReadMarkerEvent.Checked = true;
    s.ReadStartTime = true;
  }
  ShowImportSettings();
  // Ticks are set through their handlers, and the order counts. ReadCoordinates follows
  // ReadTraceInc, so when the stored settings ask for coordinates, its handler clears the trace
  // increment box again and coordinates win.
  SetImportCheckBox(d.ReadTraceInc, s.ReadTraceIncrement);
  SetImportCheckBox(d.ReadStartTimeBoolean, s.ReadStartTime);
  SetImportCheckBox(d.ReadCoordinates, Settings.ImportReadCoordinates);
  SetImportCheckBox(d.SwapBytesBoolean, s.SwapDataBytes);
  SetImportCheckBox(d.ControlFormatBoolean, s.ControlFormat);
  SetImportCheckBox(d.CheckExistingFilesButton, s.CheckExistingFiles);
  SetImportCheckBox(d.ApplyProcessingFlow, Settings.ImportApplyProcessingFlow);
  // The handler of ReadTraceInc sets this only when the box changes, and it does not look at
  // whether the format enables the box. Both cases are settled here.
  d.FixEndCoordinate.Enabled = s.ReadTraceIncrement && d.ReadTraceInc.Enabled;
  // For BGREMR the swap box means "read stackrate", so it starts from FormatOptionB, which is true
  // at this point, and not from the stored byte swap.
  if (FormatIs({"BGREMR"})) SetImportCheckBox(d.SwapBytesBoolean, s.FormatOptionB);
  if (FormatIs({"ABEM"})) SetImportCheckBox(d.ReadCoordinates, true);
  d.PrimaryFile.Checked = s.ImportedFileSlot == 1;
  d.SecondaryFile.Checked = !d.PrimaryFile.Checked;
  SetImportFormatDefaults();
  ShowImportSettings();
  d.SEGYDataFormat.ItemIndex = 0;
  // ItemIndex and Text are separate fields and have to be changed together. The conversion gets
  // the index, the text is what the box displays.
  d.SEGYDataFormat.Text = d.SEGYDataFormat.Items[0];
  // An item is added only when the list does not have it yet, so creating the dialog again does
  // not double the entries.
  for (const char* item : kAppendedUtmConversionItems)
    if (std::find(d.UTMConversion.Items.begin(), d.UTMConversion.Items.end(), item) ==
        d.UTMConversion.Items.end())
      d.UTMConversion.Items.emplace_back(item);
  UpdateTraceHeadersChange();
}

// Uses the MESSROH.PAR of the project as start values when it exists, then drops what belongs to
// the profile it was written for: the comments and the processing flow. The boxes are not refilled
// here; ImportDialogActivate does that with its show.
void ImportDialogShowInteractive() {
  auto& d = DataImportControls;
  ProjectTree.RawDataDirectory = ProjectSubdirectory(Settings.ProjectDirectory, "ROHDATA");
  // The name is put into Header before ReadFileHeaderRecord is called, which gets no file name as
  // an argument. ImportDialogClose keeps the same order.
  Header.ParameterFileName = platform::JoinPath(ProjectTree.RawDataDirectory, "MESSROH.PAR");
  SetDefaultPlotScaleForImportFormat();
  if (platform::FileExists(Header.ParameterFileName)) {
    ReadFileHeaderRecord(1, 0, 0);
    Header.HeaderComment1.clear();
    Header.HeaderComment2.clear();
    ClearProcessingFlow(Header.ProcessingFlow);
    SetDefaultXAxisName();
    SetDefaultYAxisName();
    Header.MarkerFlag = 1;
  }
  d.GPSLatitudeCoordinate.ItemIndex = d.UTMLatitudeCoordinate.ItemIndex = Settings.LatLongStoreCode;
}

// Shows without a take before it, so the stored values win over the box texts. This is what brings
// the header read by ImportDialogShowInteractive into the boxes.
void ImportDialogActivate() {
  ClearProcessingFlow(Header.ProcessingFlow);
  ShowImportSettings();
}

void ImportDialogClose() {
  // The boxes are taken before the header of a profile is read below. In the reverse order the
  // values of the dialog would overwrite the header just read.
  TakeImportSettings();
  // The hook may be unset, so it is tested before the call. With the data analysis open, the
  // shared Header is read again from the parameter file of data file 1, because the dialog has
  // used the same record for its own values.
  if (ImportDialogHooks.DataAnalysisVisible && ImportDialogHooks.DataAnalysisVisible() &&
      !Header.DataFileNames[1].empty()) {
    Header.ParameterFileName = ParameterFileNameOf(Header.DataFileNames[1]);
    Header.FourthParameterFileName = Header.ParameterFileName;
    ReadFileHeaderRecord(1, 0, 0);
  }
  // A direct import code is dropped at closing, so it does not carry over to the next use of the
  // dialog; other codes stay.
  if (IsDirectImportFormatCode(ImportSettings.DirectImportFormatCode))
    ImportSettings.DirectImportFormatCode = 0;
}

// ---------------------------------------------------------------------------
// Change handlers.

void InputFormatBoxChange(const std::string& text) {
  // The boxes still hold the values of the format shown so far (the marker
  // boxes may hold UTSI's marker character), so they are taken under that
  // format's rules before the new one applies.
  DataImportControls.InputFormatBox.Text = Cut(text, 20);
  TakeImportSettings();
  Settings.ImportFormatName = Cut(text, 20);
  SetDefaultPlotScaleForImportFormat();
  SetImportFormatDefaults();
  ShowImportSettings();
}

// The new sequence is stored first, because TakeImportSettings does not read this box. The show
// then rearranges the distance fields and may replace the sequence for formats that allow only
// certain ones.
void ConvSequBoxChange(const std::string& text) {
  StartupState.ConversionSequence = text;
  DataImportControls.ConvSequBox.Text = text;
  TakeImportSettings();
  ShowImportSettings();
  // Only a yes clears the trace increment option. With no, the geometry file sequence stays chosen
  // and the option stays as it was.
  if (text == kSequenceGeometryFile || text == kSequenceGeometryFileList) {
    const int answer = platform::MessageDlg("option read trace increment will be deactivated - ok?",
                                            platform::TMsgDlgType::Confirmation, platform::mbYesNo);
    if (answer == platform::mrYes) SetImportCheckBox(DataImportControls.ReadTraceInc, false);
  }
}

// A text from the list is a naming mode. Another text is taken as the file name itself: typing
// line7 sets the mode to "manual input" and puts line7 into the name box and the stored output
// name.
void FileNameSpecBoxChange(const std::string& text) {
  auto& d = DataImportControls;
  d.FileNameSpecBox.Text = text;
  if (std::any_of(kFileNameSpecItems.begin(), kFileNameSpecItems.end(),
                  [&text](const char* i) { return text == i; })) {
    Header.FileNameSpecification = text;
    TakeImportSettings();
    ShowImportSettings();
    return;
  }
  Header.FileNameSpecification = "manual input";
  d.FileNameEdit.Text = text;
  FileNameEditChange(text);
}

// The name is stored at once, so the next ShowValues, which fills the box from the stored name,
// writes the same text back.
void FileNameEditChange(const std::string& text) {
  DataImportControls.FileNameEdit.Text = text;
  ProjectNameInputs.OutputNameInput = text;
}

void DistDimBoxChange(const std::string& text) {
  DataImportControls.DistDimBox.Text = text;
  Header.DistanceDimension = Cut(text, 20);
  SetDefaultXAxisName();
}

void ProfDirBoxChange(const std::string& text) {
  DataImportControls.ProfDirBox.Text = text;
  Header.ProfileDirection = text;
}

void ProfConstBoxChange(const std::string& text) {
  DataImportControls.ProfConstBox.Text = text;
  Header.ProfileConstantDirection = text;
}

void TimeDimBoxChange(const std::string& text) {
  DataImportControls.TimeDimBox.Text = text;
  // The entry "distance-dim." is not itself a unit, so the header receives the current distance
  // dimension in its place. The axis name is renewed afterwards, once the new unit is in the
  // header.
  Header.TimeDimension = text == "distance-dim." ? Header.DistanceDimension : text;
  SetDefaultYAxisName();
}

void DataTypeBoxChange(const std::string& text) {
  // The text must be in the box before the take, because TakeDataTypeAndFormat derives the type
  // code from it. The show then builds the coordinate layout of the new type.
  DataImportControls.DataTypeBox.Text = text;
  TakeImportSettings();
  ShowImportSettings();
}

void ManualSampleNumberClick() {
  TakeImportSettings();
  ShowImportSettings();
}

void SampleNumberEditChange(const std::string& text) {
  DataImportControls.SampleNumberEdit.Text = text;
  if (DataImportControls.TimeRangeUpdateEnabled) UpdateTimeRangeLabel();
}

void TimeIncrementEditChange(const std::string& text) {
  DataImportControls.TimeIncrementEdit.Text = text;
  if (DataImportControls.TimeRangeUpdateEnabled) UpdateTimeRangeLabel();
}

// The two boxes act as one choice of two. The argument tells which one was clicked, and that box
// ends up ticked even if the click had just unticked it, so exactly one slot is always selected.
void PrimaryFileClick(bool primarySender) {
  ImportSettings.ImportedFileSlot = primarySender ? 1 : 2;
  DataImportControls.PrimaryFile.Checked = primarySender;
  DataImportControls.SecondaryFile.Checked = !primarySender;
}

void ExitListBox1Click() {
  auto& d = DataImportControls;
  // The items are dropped as well as hidden, so the entries shown last do not appear again the
  // next time the list is filled.
  d.ListBox1.Items.clear();
  d.ListBox1.Visible = d.ExitListBox1.Visible = d.SaveListBox1.Visible = false;
}
