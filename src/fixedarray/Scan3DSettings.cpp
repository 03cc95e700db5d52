/*
 * Keeps the state of the scan tool: the default controls, the exchange between edit texts and
 * globals, the settings file and the rules for which controls are enabled. Typed text reaches
 * Scan3D, Header and Settings through ReadScanParameters and returns through ShowScanParameters.
 * SaveScanSettings and LoadScanSettings share a file without keys, in which the position of a line
 * alone tells its meaning, so both must change together. The click handlers store the new choice
 * in Kor3DScanControls first and then let the rules or the panel placement work from it.
 */
#include "fixedarray/Scan3DSettings.h"

#include "base/NumberText.h"
#include "base/TextRoutines.h"
#include "graphics/Palettes.h"
#include "graphics/PlotOptionsState.h"
#include "model/HeaderGlobals.h"
#include "model/Settings.h"
#include "platform/Dialogs.h"
#include "platform/FloatText.h"
#include "platform/Paths.h"
#include "platform/TextFile.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>

namespace {

// The row number is the format index that the radio group shows, the settings file stores and the
// kScanFormat constants are compared with. Reordering rows changes the meaning of saved files and
// of those comparisons.
const TScanFormat kFormats[kScanFormatCount] = {
    {"rd3 (Mala)", "MALA RD3", 8, "original data (*.rd3)|*.rd3"},
    {"hdr (Utsi)", "UTSI", 14, "original data (*.hdr)|*.hdr"},
    {"dt1 (PulseEkko)", "PULSEEKKO", 5, "original data (*.dt1)|*.dt1"},
    {"dzt (GSSI)", "RADAN", 1, "original data (*.dzt)|*.dzt"},
    {"dt (IDS)", "IDS", 19, "original data (*.dt)|*.dt"},
    {"seg2 (SG2)", "SEG2", 21, "original data (*.sg2)|*.sg2"},
    {"segy (SGY, SEG)", "SEGY", 20, "original data (*.sgy;*.seg)|*.sgy;*.seg"},
    {"rd6 (Mala)", "MALA RD6", 33, "original data (*.rd6)|*.rd6"},
    {"dt (IDS fixed array)", "IDS", 19, "original data (*.dt)|*.dt"},
    {"GEOSCAN32", "GEOSCAN32", 10, "original data (*.gpr)|*.gpr?"},
    {"iprb (Impulse Radar)", "IMPULSERADAR", 48, "original data (*.iprb)|*.iprb"},
};

TImportControl Check(const char* caption, bool checked = false) {
  TImportControl c;
  c.Caption = caption;
  c.Checked = checked;
  return c;
}
TImportControl Edit(const char* text, const char* caption = "") {
  TImportControl c;
  c.Caption = caption;
  c.Text = text;
  return c;
}
// The position of an item is its code in the rest of the program, so new items belong at the end.
TImportControl Group(const char* caption, std::vector<std::string> items, int index) {
  TImportControl c;
  c.Caption = caption;
  c.Items = std::move(items);
  c.ItemIndex = index;
  return c;
}

// Reads a real edit into its global; no number leaves it.
void ReadReal(const TImportControl& edit, float& value) { TextToSingle(edit.Text, value); }
void ReadInt(const TImportControl& edit, std::int32_t& value) { TextToInteger(edit.Text, value); }
// Seven digits are about the precision of a float; more would show rounding noise in the edits.
std::string General(float v) { return platform::FormatGeneral(v, 7); }

// The flow panels: a move swaps the tops of a pair of stacked panels, the
// moving one (static correction, migration) below or above the other one.
void PlacePanelPair(int& movingTop, int movingHeight, int& otherTop, int otherHeight, bool below,
                    TImportControl& downButton, TImportControl& upButton) {
  // The pair keeps its common upper edge, so repeating a move changes nothing. With top 100, a
  // moving height of 40 and another height of 30, below gives other 100 and moving 130; above
  // gives moving 100 and other 140.
  const int top = std::min(movingTop, otherTop);
  if (below) {
    otherTop = top;
    movingTop = top + otherHeight;
  } else {
    movingTop = top;
    otherTop = top + movingHeight;
  }
  // Only the button for the move that is still possible stays visible.
  downButton.Visible = !below;
  upButton.Visible = below;
}
// The tops are more than layout: BuildScanPartFlow compares them to decide whether dewow runs
// before the static correction.
void PlaceStaticBelowDewow(bool below) {
  TKor3DScanControls& c = Kor3DScanControls;
  PlacePanelPair(c.StaticCorrectionTop, kStaticCorrectionBoxHeight, c.DewowTop, kDewowBoxHeight, below,
                 c.SpeedCorrectionDown, c.SpeedCorrectionUp);
}
// In the same way the order of these two tops decides whether the gain runs before the migration.
void PlaceMigrationBelowGain(bool below) {
  TKor3DScanControls& c = Kor3DScanControls;
  PlacePanelPair(c.MigrationTop, kMigrationGroupHeight, c.GainTop, kGainBoxHeight, below, c.SpeedPickDown,
                 c.SpeedPickUp);
}

void SetWorkingDirectoryCaption() {
  const std::string& p = Settings.ProjectDirectory;
  // A path of up to 35 characters gets the prefix; a longer one stands alone so that it has more
  // room.
  Kor3DScanControls.WorkingDirectory.Caption = p.size() < 36 ? "working directory:" + p : p;
}

} // namespace

// The clamp turns an unset index of -1 into the first row and an index that is too large into the
// last, so the reference stays valid.
const TScanFormat& ScanFormat(int f) { return kFormats[std::clamp(f, 0, kScanFormatCount - 1)]; }

// Sets captions and starting texts only. The globals get their own defaults from
// SetScanParameterDefaults, and the enabled states come from ApplyScanEnablingRules.
TKor3DScanControls::TKor3DScanControls() {
  std::vector<std::string> formats;
  for (const TScanFormat& f : kFormats)
    formats.emplace_back(f.Item);
  DataFormatRadioGroup = Group("data format", formats, 0);
  // The items stand in the order of the type codes 0 to 4 that the import run and the enabling
  // rules test.
  DataAcquisitionType = Group("acquisition type",
                              {"only parallel x-scans", "only parallel y-scans", "parallel x-and parallel y-scans",
                               "parallel x-scans with 2 diff. polarizations",
                               "parallel y-scans with 2 diff. polarizations"},
                              0);
  TracesXScanLabel.Caption = "traces per x-scan:";
  TracesXScanEdit = Edit("35");
  NumberXScanLabel.Caption = "number of x-scans:";
  NumberXScanEdit = Edit("88");
  TracesYScanLabel.Caption = "traces per y-scan:";
  TracesYScanEdit = Edit("88");
  NumberYScanLabel.Caption = "number of y-scans:";
  NumberYScanEdit = Edit("35");
  LineIncrementLabel.Caption = "scan increment:";
  // Left empty, so reading the edits before a value is shown here does not overwrite the line
  // increment in Header.
  LineIncrementEdit = Edit("");
  DifferentLineIncrement = Check("interpolate scan to trace increment");
  Do3DTraceInterpolation = Check("do interpolation if traces per scan differs", true);
  AnalyseXCuts3DFile = Check("original 3D");
  AnalyseYCuts3DFile = Check("original 3D");
  AnalyseXScans.Caption = "analyse x-scans";
  AnalyseYScans.Caption = "analyse y-scans";
  FlipSortingXScans = Check("flip sorting x-scans (y-cuts)");
  FlipSortingYScans = Check("flip sorting y-scans (x-cuts)");
  MalaReadBaseline = Check("read baseline");
  MalaReadBaselineValue = Edit("0");
  IDSOldFormat = Check("old IDS-format");
  VelocityLabel.Caption = "velocity [m/ns]:";
  VelocityEdit = Edit("");
  FrequencyEdit = Edit("", "frequency [MHz]:");
  DistanceDimensionGroupBox = Group("distance dimension", {"METER", "FOOT"}, 0);
  InputScalingEdit = Edit("1", "input scaling:");

  ProcessXYScansIndependently = Check("process x- and y-scans independently", true);
  AddXYScansByXOR = Check("add x-y-scans by choosing the max. abs. value");
  AddXYScansByEnvelope = Check("build c-scans from the x-y-scans choosing the envelope", true);
  FlipEverySecondScan = Check("flip every 2. scan");
  FlipEverySecondScanEdit = Edit("1");
  CompressInTimeDirection = Check("compress in time direction");
  CompressInTimeDirectionEdit = Edit("1");
  CompressInScanDirection = Check("compress in scan direction");
  CompressInScanDirectionEdit = Edit("1");
  SubtractDCShift = Check("subtract-DC-shift");
  StaticCorrection = Check("static correction");
  StaticCorrectionGroup = Group("", {"read starttime", "automatic"}, 0);
  StaticCorrectionUseMean = Check("use mean", true);
  Dewow = Check("subtract-mean(dewow)");
  TimeCut = Check("time cut");
  TimeCutEdit = Edit("0", "max range [ns]:");
  BackgroundRemoval = Check("background removal");
  BackgroundGroup = Group("", {"all", "scanparts"}, 0);
  Bandpassbutterworth = Check("bandpassbutterworth");
  BandpassbutterworthEdit1 = Edit("0", "lower cutoff [MHZ]");
  BandpassbutterworthEdit2 = Edit("4000", "upper cutoff [MHZ]");
  SubAverage = Check("subtracting average");
  SubAverageEdit1 = Edit("0", "average traces");
  Migration = Check("migration");
  // Starts at 3D. The flow tests index 0 for 2D and 2 for Kirchhoff, so the item order must stay.
  MigrationRadioGroup = Group("", {"2D", "3D", "Kirchhoff"}, 1);
  Gain = Check("gain function");
  GainFunctionEdit1 = Edit("0", "start time");
  GainFunctionEdit2 = Edit("0", "linear gain [1/pulsewidth]");
  GainDampingEdit = Edit("0", "exp.damping [db/m]");
  GainFunctionEdit4 = Edit("10000", "max. gain");
  SpeedCorrectionDown.Caption = "v";
  SpeedCorrectionUp.Caption = "^";
  // The upward moves are hidden at the start because the static correction and the migration
  // already stand above their partners.
  SpeedCorrectionUp.Visible = false;
  SpeedPickDown.Caption = "v";
  SpeedPickUp.Caption = "^";
  SpeedPickUp.Visible = false;

  FileNameEdit = Edit("", "filename:");
  Start3DScan.Caption = "start the 3D-Scan viewer";
  Exit3DScan.Caption = "exit";
  BitBtn1.Caption = "help";
  WorkingDirectory = Group("working directory:", {"program directory", "manual directory"}, 0);
  AboutButton.Caption = "about";
  AboutButton.Visible = false;
  Load3DFile.Caption = "load 3D-file";
  Load3DFile.Visible = false;
}

// Changes globals only; the edits show the values after ShowScanParameters. Line increment and
// input scaling are not reset. A compress factor of 1 leaves the data as they are, and the
// bandpass and maximum gain values match the starting texts of their edits.
void SetScanParameterDefaults() {
  Settings.PlotVelocity = 0.1f;
  Header.NominalFrequency = 1000;
  TScan3DGlobals& g = Scan3D;
  g.ScanGainDamping = 0;
  g.ScanGainLinear = 0;
  g.ScanBandpassLow = 0;
  g.ScanBandpassHigh = 4000;
  g.ScanAverageTraces = 0;
  g.ScanTimeCutRange = 0;
  g.ScanGainStartTime = 0;
  g.ScanGainMax = 10000;
  g.ScanCompressFactor = 1;
  g.ScanTimeCompressFactor = 1;
}

// The counterpart of ShowScanParameters, over the same 14 edits; an edit added to one belongs in
// the other. A text that is no number keeps the last value of its global. The numbers in the names
// give no order: GainFunctionEdit1 is the start time and GainFunctionEdit2 the linear gain. The
// scan counts are not read here.
void ReadScanParameters() {
  const TKor3DScanControls& c = Kor3DScanControls;
  TScan3DGlobals& g = Scan3D;
  ReadReal(c.VelocityEdit, Settings.PlotVelocity);
  ReadReal(c.FrequencyEdit, Header.NominalFrequency);
  ReadReal(c.GainDampingEdit, g.ScanGainDamping);
  ReadReal(c.GainFunctionEdit2, g.ScanGainLinear);
  ReadReal(c.GainFunctionEdit1, g.ScanGainStartTime);
  ReadReal(c.GainFunctionEdit4, g.ScanGainMax);
  ReadReal(c.BandpassbutterworthEdit1, g.ScanBandpassLow);
  ReadReal(c.BandpassbutterworthEdit2, g.ScanBandpassHigh);
  ReadReal(c.TimeCutEdit, g.ScanTimeCutRange);
  ReadReal(c.LineIncrementEdit, Header.LineIncrement);
  ReadInt(c.SubAverageEdit1, g.ScanAverageTraces);
  ReadInt(c.CompressInScanDirectionEdit, g.ScanCompressFactor);
  ReadInt(c.CompressInTimeDirectionEdit, g.ScanTimeCompressFactor);
  ReadReal(c.InputScalingEdit, Header.InputScaling);
}

// Overwrites what is typed, so edits that should survive have to go through ReadScanParameters
// first.
void ShowScanParameters() {
  TKor3DScanControls& c = Kor3DScanControls;
  const TScan3DGlobals& g = Scan3D;
  c.VelocityEdit.Text = General(Settings.PlotVelocity);
  c.FrequencyEdit.Text = General(Header.NominalFrequency);
  c.GainDampingEdit.Text = General(g.ScanGainDamping);
  c.GainFunctionEdit2.Text = General(g.ScanGainLinear);
  c.GainFunctionEdit1.Text = General(g.ScanGainStartTime);
  c.GainFunctionEdit4.Text = General(g.ScanGainMax);
  c.BandpassbutterworthEdit1.Text = General(g.ScanBandpassLow);
  c.BandpassbutterworthEdit2.Text = General(g.ScanBandpassHigh);
  c.TimeCutEdit.Text = General(g.ScanTimeCutRange);
  c.LineIncrementEdit.Text = General(Header.LineIncrement);
  c.SubAverageEdit1.Text = std::to_string(g.ScanAverageTraces);
  c.CompressInScanDirectionEdit.Text = std::to_string(g.ScanCompressFactor);
  c.CompressInTimeDirectionEdit.Text = std::to_string(g.ScanTimeCompressFactor);
  c.InputScalingEdit.Text = General(Header.InputScaling);
}

// ---------------------------------------------------------------------------
// The settings file.

std::string ScanSettingsFileName() { return platform::JoinPath(Settings.ProgramDataDirectory, "Kor3DScan.fil"); }

// Writes a fixed width of sign or blank, 14 decimals and a four-digit exponent: 1000 becomes "
// 1.00000000000000E+0003" and -0.25 becomes "-2.50000000000000E-0001".
std::string ScanSettingsReal(double value) {
  // Infinity and NaN print without an E, which the split below relies on; the loader would also
  // stop at such a line.
  if (!std::isfinite(value)) value = 0;
  char digits[40];
  // The sign is left out here because it is put in front separately, with a blank for zero and
  // positive values.
  std::snprintf(digits, sizeof digits, "%.14E", std::fabs(value));
  // digits: d.ddddddddddddddE+xx; the exponent gets four digits.
  std::string text = digits;
  const std::size_t e = text.find('E');
  // atoi accepts the sign that follows the E, so "+03" gives 3 and "-01" gives -1.
  const int exponent = std::atoi(text.c_str() + e + 1);
  char tail[12];
  std::snprintf(tail, sizeof tail, "E%c%04d", exponent < 0 ? '-' : '+', std::abs(exponent));
  return std::string(value < 0 ? "-" : " ") + text.substr(0, e) + tail;
}

namespace {

// SetFlag takes exactly 1 as ticked, so both sides depend on this text.
std::string Flag(const TImportControl& c) { return c.Checked ? "1" : "0"; }
std::string Index(const TImportControl& c) { return std::to_string(c.ItemIndex); }
std::string Real(double v) { return ScanSettingsReal(v); }

} // namespace

// Writes one value per line in the order that LoadScanSettings reads. A line added, dropped or
// moved here shifts all later values unless the loader changes as well. Returns whether the file
// could be written.
bool SaveScanSettings() {
  TKor3DScanControls& c = Kor3DScanControls;
  std::vector<std::string> l;
  l.push_back(Index(c.DataFormatRadioGroup));
  l.push_back(Index(c.DataAcquisitionType));
  l.push_back(c.TracesXScanEdit.Text);
  l.push_back(c.TracesYScanEdit.Text);
  l.push_back(c.NumberXScanEdit.Text);
  l.push_back(c.NumberYScanEdit.Text);
  // Has to come before the first global is written, otherwise the file would hold the values from
  // before the last typing.
  ReadScanParameters();
  const TScan3DGlobals& g = Scan3D;
  l.push_back(Real(Header.LineIncrement));
  l.push_back(Real(Settings.PlotVelocity));
  l.push_back(Real(Header.NominalFrequency));
  l.push_back(Real(g.ScanGainDamping));
  // The loader walks through the same eight boxes in the same order.
  for (const TImportControl* f : {&c.ProcessXYScansIndependently, &c.AddXYScansByXOR, &c.AddXYScansByEnvelope,
                                  &c.Dewow, &c.StaticCorrection, &c.BackgroundRemoval, &c.Migration, &c.Gain})
    l.push_back(Flag(*f));
  l.push_back(Index(c.BackgroundGroup));
  l.push_back(Index(c.MigrationRadioGroup));
  l.push_back(Index(c.StaticCorrectionGroup));
  // Each font takes three lines: name, size and colour.
  for (const platform::TFontValue* font : {&Settings.TextFont, &Settings.NumberFont, &Settings.SymbolFont}) {
    l.push_back(font->Name);
    l.push_back(std::to_string(font->Size));
    l.push_back(std::to_string(font->Color));
  }
  l.push_back(std::to_string(PlotOptionsGlobals.Scan3DPaletteIndex));
  l.push_back(Real(g.ScanGainLinear));
  l.push_back(Real(g.ScanBandpassLow));
  l.push_back(Real(g.ScanBandpassHigh));
  l.push_back(std::to_string(g.ScanAverageTraces));
  l.push_back(Flag(c.SubAverage));
  l.push_back(Flag(c.Bandpassbutterworth));
  // The loader steps over this line and does not restore the directory from it.
  l.push_back(Settings.ProjectDirectory);
  l.push_back(Flag(c.SubtractDCShift));
  l.push_back(Flag(c.FlipSortingXScans));
  l.push_back(Flag(c.FlipSortingYScans));
  // The tops are stored for their order only; the loader compares them and places the panels anew.
  l.push_back(std::to_string(c.StaticCorrectionTop));
  // Holds the place between the two tops; the loader reads a whole number here and drops it.
  l.push_back(Flag(c.FlipSortingYScans));
  l.push_back(std::to_string(c.DewowTop));
  l.push_back(Index(c.DistanceDimensionGroupBox));
  l.push_back(Flag(c.TimeCut));
  l.push_back(Real(g.ScanTimeCutRange));
  l.push_back(Real(g.ScanGainStartTime));
  l.push_back(Real(g.ScanGainMax));
  l.push_back(Flag(c.CompressInScanDirection));
  l.push_back(std::to_string(g.ScanCompressFactor));
  l.push_back(Flag(c.CompressInTimeDirection));
  l.push_back(std::to_string(g.ScanTimeCompressFactor));
  l.push_back(Flag(c.DifferentLineIncrement));
  l.push_back(Flag(c.Do3DTraceInterpolation));
  l.push_back(std::to_string(c.MigrationTop));
  l.push_back(std::to_string(c.GainTop));
  l.push_back(Real(Header.InputScaling));
  l.push_back(Flag(c.FlipEverySecondScan));
  l.push_back(c.FlipEverySecondScanEdit.Text);
  l.push_back(Flag(c.IDSOldFormat));
  return platform::WriteTextLines(ScanSettingsFileName(), l);
}

namespace {

// The lines of the settings file in order; a line that is no number (where
// a number stands) ends the reading: every later line counts as missing.
class TSettingsLines {
public:
  explicit TSettingsLines(std::vector<std::string> lines) : lines_(std::move(lines)) {}
  // Hands out the next line unchanged, even an empty one. At the end, or after a bad number, it
  // returns false and leaves text as it was.
  bool Text(std::string& text) {
    if (ended_ || next_ >= lines_.size()) return false;
    text = lines_[next_++];
    return true;
  }
  // Uses up one line even when it fails, and sets value only on success, so callers keep their old
  // setting.
  bool Number(double& value) {
    std::string t;
    if (!Text(t)) return false;
    std::string trimmed = t;
    // For a line of blanks the search finds nothing and the erase clears the whole text, which the
    // empty test below then rejects.
    trimmed.erase(0, trimmed.find_first_not_of(' '));
    // A carriage return left over from a Windows line end would otherwise count as a trailing
    // character and end the reading.
    while (!trimmed.empty() && (trimmed.back() == ' ' || trimmed.back() == '\r'))
      trimmed.pop_back();
    // Accepts a decimal comma, since strtod as used here expects a point.
    CommaToPoint(trimmed);
    char* end = nullptr;
    const double v = std::strtod(trimmed.c_str(), &end);
    // The test of *end rejects text after the number, as in "12abc". The finite test is needed
    // because strtod also accepts "inf" and "nan" and overflows to infinity.
    if (trimmed.empty() || end == nullptr || *end != 0 || !std::isfinite(v)) {
      ended_ = true;
      return false;
    }
    value = v;
    return true;
  }
  // Goes through Number, so "3.0" passes as 3 while 2.5 ends the reading. The limit keeps the cast
  // to int in range.
  bool Integer(int& value) {
    double v = 0;
    if (!Number(v)) return false;
    if (v != std::trunc(v) || std::fabs(v) > 2147483647.0) {
      ended_ = true;
      return false;
    }
    value = static_cast<int>(v);
    return true;
  }

private:
  std::vector<std::string> lines_;
  std::size_t next_ = 0;
  // Stays set once a line does not fit. From there on the positions can no longer be relied on,
  // and later values might land in the wrong settings.
  bool ended_ = false;
};

// An index outside the group keeps the item.
void SetIndex(TSettingsLines& in, TImportControl& group) {
  int v = 0;
  if (in.Integer(v) && v >= 0 && v < static_cast<int>(group.Items.size())) group.ItemIndex = v;
}
// Limits a stored count to 0 to 2048, so 5000 is shown as 2048; a missing line keeps the text.
void SetCount(TSettingsLines& in, TImportControl& spin) {
  int v = 0;
  if (in.Integer(v)) spin.Text = std::to_string(std::clamp(v, 0, 2048));
}
// Any number other than 1 clears the box, while a missing line leaves it as it is.
void SetFlag(TSettingsLines& in, TImportControl& box) {
  int v = 0;
  if (in.Integer(v)) box.Checked = v == 1;
}
template <typename T> void SetReal(TSettingsLines& in, T& value) {
  double v = 0;
  if (in.Number(v)) value = static_cast<T>(v);
}
void SetInt(TSettingsLines& in, std::int32_t& value) {
  int v = 0;
  if (in.Integer(v)) value = v;
}
void SetFont(TSettingsLines& in, platform::TFontValue& font) {
  std::string name;
  // A font name may be any text, so this line cannot end the reading; size and colour can.
  if (in.Text(name)) font.Name = name;
  int size = 0;
  if (in.Integer(size)) font.Size = size;
  // Read as a real because a 32-bit colour above 2147483647 would fail in Integer. The step
  // through a signed 64-bit value also gives negative numbers a defined result: -1 becomes
  // 4294967295.
  double colour = 0;
  if (in.Number(colour)) font.Color = static_cast<std::uint32_t>(static_cast<std::int64_t>(colour));
}

} // namespace

// Returns false with nothing changed if the file cannot be read. A file that ends early or has a
// bad line still gives true, and the settings from there on keep their values. The enabled states
// are not updated here; that takes a call of ApplyScanEnablingRules.
bool LoadScanSettings() {
  std::vector<std::string> lines;
  if (!platform::ReadTextLines(ScanSettingsFileName(), lines)) return false;
  TKor3DScanControls& c = Kor3DScanControls;
  TScan3DGlobals& g = Scan3D;
  // While this is set WorkingDirectoryClick does nothing, so loading cannot change the project
  // directory through it. There is no return before the flag is cleared.
  g.ScanSettingsLoading = true;
  TSettingsLines in(std::move(lines));
  SetIndex(in, c.DataFormatRadioGroup);
  SetIndex(in, c.DataAcquisitionType);
  SetCount(in, c.TracesXScanEdit);
  SetCount(in, c.TracesYScanEdit);
  SetCount(in, c.NumberXScanEdit);
  SetCount(in, c.NumberYScanEdit);
  SetReal(in, Header.LineIncrement);
  SetReal(in, Settings.PlotVelocity);
  SetReal(in, Header.NominalFrequency);
  SetReal(in, g.ScanGainDamping);
  for (TImportControl* f : {&c.ProcessXYScansIndependently, &c.AddXYScansByXOR, &c.AddXYScansByEnvelope, &c.Dewow,
                            &c.StaticCorrection, &c.BackgroundRemoval, &c.Migration, &c.Gain})
    SetFlag(in, *f);
  SetIndex(in, c.BackgroundGroup);
  SetIndex(in, c.MigrationRadioGroup);
  SetIndex(in, c.StaticCorrectionGroup);
  SetFont(in, Settings.TextFont);
  SetFont(in, Settings.NumberFont);
  SetFont(in, Settings.SymbolFont);
  int palette = 0;
  if (in.Integer(palette)) {
    // Slots count from 1. The range is tested first so that the name is looked up only for a valid
    // slot; a stored 0 or an unnamed slot ends at 6.
    if (palette < 1 || palette > kMaxColorPalettes || Palettes.ColorPalettes[palette].Name.empty()) palette = 6;
    PlotOptionsGlobals.Scan3DPaletteIndex = palette;
    SetActiveColorTablesFromSlot(palette);
  }
  SetReal(in, g.ScanGainLinear);
  SetReal(in, g.ScanBandpassLow);
  SetReal(in, g.ScanBandpassHigh);
  SetInt(in, g.ScanAverageTraces);
  SetFlag(in, c.SubAverage);
  SetFlag(in, c.Bandpassbutterworth);
  std::string unused;
  // Steps over the stored project directory to keep the following lines in place.
  in.Text(unused);
  SetFlag(in, c.SubtractDCShift);
  SetFlag(in, c.FlipSortingXScans);
  SetFlag(in, c.FlipSortingYScans);
  int staticTop = 0, dewowTop = 0, skipped = 0;
  const bool haveStatic = in.Integer(staticTop);
  in.Integer(skipped);
  // A smaller dewow top means that dewow stood above. Only that case needs a move; otherwise the
  // panels stay where they are. The stored numbers are not used as positions.
  if (in.Integer(dewowTop) && haveStatic && dewowTop < staticTop) PlaceStaticBelowDewow(true);
  SetIndex(in, c.DistanceDimensionGroupBox);
  SetFlag(in, c.TimeCut);
  SetReal(in, g.ScanTimeCutRange);
  SetReal(in, g.ScanGainStartTime);
  SetReal(in, g.ScanGainMax);
  SetFlag(in, c.CompressInScanDirection);
  SetInt(in, g.ScanCompressFactor);
  SetFlag(in, c.CompressInTimeDirection);
  SetInt(in, g.ScanTimeCompressFactor);
  SetFlag(in, c.DifferentLineIncrement);
  SetFlag(in, c.Do3DTraceInterpolation);
  // With the large starting value a missing gain line can hardly look like a gain panel above the
  // migration, so no move follows.
  int migrationTop = 0, gainTop = 32000;
  if (in.Integer(migrationTop)) {
    if (!in.Integer(gainTop)) gainTop = 32000;
    if (gainTop < migrationTop) PlaceMigrationBelowGain(true);
  }
  SetReal(in, Header.InputScaling);
  SetFlag(in, c.FlipEverySecondScan);
  int mode = 0;
  if (in.Integer(mode)) c.FlipEverySecondScanEdit.Text = std::to_string(mode);
  SetFlag(in, c.IDSOldFormat);
  c.WorkingDirectory.Visible = false;
  // The reals and factors went into the globals only; this brings them into the edits, together
  // with those the file did not hold.
  ShowScanParameters();
  g.ScanSettingsLoading = false;
  return true;
}

// ---------------------------------------------------------------------------
// Enabling rules and handlers.

void ApplyScanEnablingRules() {
  TKor3DScanControls& c = Kor3DScanControls;
  // A forced change of the acquisition type starts the pass again, since everything below depends
  // on it. The replacement, 2 for rd6 and 0 for the IDS fixed array, is allowed for its format, so
  // the second pass runs to the return.
  for (;;) {
    const int f = c.DataFormatRadioGroup.ItemIndex;
    const int a = c.DataAcquisitionType.ItemIndex;
    if (a == 2 && c.MalaReadBaseline.Checked) {
      platform::ShowInformation("baseline correction not allowed for parallel x and y-scans");
      c.MalaReadBaseline.Checked = false;
    }
    if (f == kScanFormatRd6 && (a == 3 || a == 4)) {
      platform::ShowInformation("this acquisition type not allowed for Mala rd6 data");
      c.DataAcquisitionType.ItemIndex = 2;
      continue;
    }
    if (f == kScanFormatIdsFixedArray && a == 2) {
      platform::ShowInformation("this acquisition type not allowed for IDS fixed array data");
      c.DataAcquisitionType.ItemIndex = 0;
      continue;
    }
    // Types 3 and 4 have two parts but one set of count fields, because both polarizations share
    // the same scans.
    bool xFields = a == 0 || a == 2 || a == 3;
    bool yFields = a == 1 || a == 2 || a == 4;
    const bool bothParts = a == 2 || a == 3 || a == 4;
    // For the two array formats the counts are not open for input.
    if (f == kScanFormatRd6 || f == kScanFormatIdsFixedArray) xFields = yFields = false;
    for (TImportControl* x : {&c.NumberXScanEdit, &c.TracesXScanEdit, &c.NumberXScanLabel, &c.TracesXScanLabel})
      x->Enabled = xFields;
    for (TImportControl* y : {&c.NumberYScanEdit, &c.TracesYScanEdit, &c.NumberYScanLabel, &c.TracesYScanLabel})
      y->Enabled = yFields;
    c.ProcessXYScansIndependently.Enabled = bothParts;
    c.AddXYScansByXOR.Enabled = bothParts;
    // The envelope needs separately processed parts, so it also depends on the box for independent
    // processing.
    c.AddXYScansByEnvelope.Enabled = bothParts && c.ProcessXYScansIndependently.Checked;
    // Locks the scan increment for types 2 and 4, unless the format is an array format. The block
    // for the interpolation below can open it again.
    c.LineIncrementLabel.Enabled = c.LineIncrementEdit.Enabled = !(yFields && bothParts);
    // With types 0 to 4 at least one pair of fields is open, except for the array formats, so only
    // those can flip the sorting.
    c.FlipSortingXScans.Enabled = c.FlipSortingYScans.Enabled = !xFields && !yFields;
    if (f == kScanFormatRd6) {
      c.DifferentLineIncrement.Enabled = false;
      // rd6 is bound to the interpolation: the box is ticked and locked, and the user cannot clear
      // it.
      c.DifferentLineIncrement.Checked = true;
    } else {
      c.DifferentLineIncrement.Enabled = true;
    }
    if (c.DifferentLineIncrement.Checked) {
      // The interpolation needs a scan increment, so the edit opens even for types 2 and 4. The
      // array formats are then locked again, which makes the order of these lines matter.
      c.LineIncrementLabel.Enabled = c.LineIncrementEdit.Enabled = true;
      if (f == kScanFormatRd6 || f == kScanFormatIdsFixedArray)
        c.LineIncrementLabel.Enabled = c.LineIncrementEdit.Enabled = false;
      if (f == kScanFormatIdsFixedArray) c.FlipSortingXScans.Enabled = c.FlipSortingYScans.Enabled = false;
    }
    if (c.FlipEverySecondScan.Checked) c.ProcessXYScansIndependently.Checked = true;
    if (f == kScanFormatRd3) {
      c.MalaReadBaseline.Enabled = c.MalaReadBaselineValue.Enabled = true;
    } else {
      // Cleared as well as locked, so a tick made under rd3 has no effect after a change of
      // format.
      c.MalaReadBaseline.Checked = false;
      c.MalaReadBaseline.Enabled = c.MalaReadBaselineValue.Enabled = false;
    }
    return;
  }
}

// Stores the index before the rules run, because they read it from the controls and may also
// replace the acquisition type.
void ScanFormatClick(int index) {
  Kor3DScanControls.DataFormatRadioGroup.ItemIndex = index;
  ApplyScanEnablingRules();
}

void ScanAcquisitionTypeClick(int index) {
  Kor3DScanControls.DataAcquisitionType.ItemIndex = index;
  ApplyScanEnablingRules();
}

// Repeats the one rule that this box can break; no enabled state depends on it, so the full rules
// are not run.
void MalaReadBaselineClick() {
  TKor3DScanControls& c = Kor3DScanControls;
  if (c.DataAcquisitionType.ItemIndex == 2 && c.MalaReadBaseline.Checked) {
    platform::ShowInformation("baseline correction not allowed for parallel x and y-scans");
    c.MalaReadBaseline.Checked = false;
  }
}

void FlipEverySecondScanClick() {
  TKor3DScanControls& c = Kor3DScanControls;
  // Set before the rules run, because they look at this box for the envelope option before they
  // reach their own line that ticks it.
  if (c.FlipEverySecondScan.Checked) c.ProcessXYScansIndependently.Checked = true;
  ApplyScanEnablingRules();
}

// Changes the unit in the caption only; the velocity in the edit is not converted.
void DistanceDimensionClick(int index) {
  TKor3DScanControls& c = Kor3DScanControls;
  c.DistanceDimensionGroupBox.ItemIndex = index;
  c.VelocityLabel.Caption = index == 1 ? "velocity [ft/ns]:" : "velocity [m/ns]:";
}

// Puts the name without blanks back into the edit, then looks for the cleaned name with .dat in
// ROHDATA. It only shows a note and does not refuse the name; an empty name skips the search.
void ScanFileNameChange(const std::string& text) {
  TKor3DScanControls& c = Kor3DScanControls;
  std::string name = text;
  RemoveBlanks(name);
  c.FileNameEdit.Text = name;
  const std::string safe = platform::SafeFileNameComponent(name);
  const bool exists =
      !safe.empty() &&
      platform::FileExists(platform::JoinPath(platform::JoinPath(Settings.ProjectDirectory, "ROHDATA"), safe + ".dat"));
  c.FileNameExistLabel.Caption = exists ? "file already exists" : "";
}

void SpeedCorrectionDownClick() { PlaceStaticBelowDewow(true); }
void SpeedCorrectionUpClick() { PlaceStaticBelowDewow(false); }
void SpeedPickDownClick() { PlaceMigrationBelowGain(true); }
void SpeedPickUpClick() { PlaceMigrationBelowGain(false); }

// Item 0 returns to the program data directory. Item 1 takes the chosen directory, and an empty
// choice keeps the present one while the caption is still refreshed.
void WorkingDirectoryClick(int index, const std::string& chosenDirectory) {
  if (Scan3D.ScanSettingsLoading) return;
  Kor3DScanControls.WorkingDirectory.ItemIndex = index;
  if (index == 1) {
    if (!chosenDirectory.empty()) Settings.ProjectDirectory = chosenDirectory;
  } else {
    Settings.ProjectDirectory = Settings.ProgramDataDirectory;
  }
  SetWorkingDirectoryCaption();
}

// Gives a name of 8 to 20 bytes. The cut comes first, then the default for an empty name, then the
// padding: "line1" becomes "line1___", a name of 25 letters keeps its first 20, and the default is
// long enough to need no padding.
std::string ScanManualFileName(const std::string& typed) {
  std::string name = platform::SafeFileNameComponent(typed);
  if (name.size() > 20) name.resize(20);
  if (name.empty()) name = "Scan3DFile";
  while (name.size() < 8)
    name += '_';
  return name;
}
