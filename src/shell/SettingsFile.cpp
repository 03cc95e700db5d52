/*
 * Carries the program settings between a text of sections and keys and global objects such as
 * Settings, Header and PlotSettings. TIniText keeps the file as lines and finds or replaces single
 * keys; TSectionReader and TSectionWriter convert typed values for one section. A key stored here
 * and read back here must agree in name, section and meaning on both sides. Loading takes the
 * decimal separator before any float is converted. Saving edits the lines of the existing file, so
 * foreign keys and comments survive, and it may ask the user a question and correct some settings
 * on the way.
 */
#include "shell/SettingsFile.h"

#include "datafile/FileHeader.h"
#include "graphics/Palettes.h"
#include "model/DisplayWindows.h"
#include "model/LayerCodeTable.h"
#include "model/PlotSettings.h"
#include "model/Settings.h"
#include "model/DeviceSettings.h"
#include "platform/Dialogs.h"
#include "platform/FloatText.h"
#include "platform/Paths.h"
#include "platform/ProfileCommit.h"
#include "platform/SafeRewrite.h"
#include "platform/TextFile.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <unistd.h>

// ---------------------------------------------------------------------------
// The initialisation text.

namespace {

// The result is a view into the caller's characters, so it is valid only as long as they are.
// Blanks and tabs are cut at both ends; a carriage return is not, and a text of blanks alone gives
// an empty view.
std::string_view Trim(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t'))
    s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t'))
    s.remove_suffix(1);
  return s;
}

// Folds only the letters A to Z, whatever the locale, so other letters must match byte for byte.
// The size test has to come first: std::equal is given no end for b and would otherwise read past
// it.
bool SameName(std::string_view a, std::string_view b) {
  auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
  return a.size() == b.size() &&
         std::equal(a.begin(), a.end(), b.begin(), [&](char x, char y) { return lower(x) == lower(y); });
}

// The section name of a header line ("[name]"), or false for other lines.
bool SectionHeaderName(std::string_view line, std::string_view& name) {
  line = Trim(line);
  if (line.empty() || line.front() != '[') return false;
  line.remove_prefix(1);
  std::size_t close = line.find(']');
  // A header without its closing bracket still counts, with the rest of the line as its name. Text
  // behind the bracket is ignored: "[ fonts ] x" gives "fonts".
  name = Trim(close == std::string_view::npos ? line : line.substr(0, close));
  return true;
}

// The key and value of a "key=value" line; false for comments and others.
bool KeyLine(std::string_view line, std::string_view& key, std::string_view& value) {
  std::string_view t = Trim(line);
  if (t.empty() || t.front() == ';') return false;
  // The first "=" divides the line, so a value may contain further ones: "a=b=c" gives the key "a"
  // and the value "b=c".
  std::size_t eq = t.find('=');
  if (eq == std::string_view::npos) return false;
  key = Trim(t.substr(0, eq));
  value = Trim(t.substr(eq + 1));
  return true;
}

// Drops line breaks from a value before it is stored. A break left inside would split the entry
// when the file is read again, and its remainder could pass for another key or a section header.
std::string OneLine(std::string_view value) {
  std::string s;
  for (char c : value)
    if (c != '\r' && c != '\n') s += c;
  return s;
}

} // namespace

// Index of the first header with this name, or -1. When a section occurs twice, both reading and
// writing use the first one and the second stays untouched.
long TIniText::FindSection(std::string_view section) const {
  std::string_view name;
  for (std::size_t i = 0; i < lines_.size(); ++i)
    if (SectionHeaderName(lines_[i], name) && SameName(name, section)) return static_cast<long>(i);
  return -1;
}

// Index one past the section that starts at header: the next header line of whatever name, or the
// number of lines for the last section. The name found on the way is not used.
std::size_t TIniText::SectionEnd(std::size_t header) const {
  std::string_view name;
  std::size_t i = header + 1;
  while (i < lines_.size() && !SectionHeaderName(lines_[i], name))
    ++i;
  return i;
}

// Takes the first line of the section with this key. A missing section, a missing key and a key
// without a value all give the empty string, so callers cannot tell them apart; the "leave
// unchanged" rule of TSectionReader builds on this.
std::string TIniText::ReadString(std::string_view section, std::string_view key) const {
  long header = FindSection(section);
  if (header < 0) return {};
  std::string_view k, v;
  for (std::size_t i = static_cast<std::size_t>(header) + 1, end = SectionEnd(header); i < end; ++i)
    if (KeyLine(lines_[i], k, v) && SameName(k, key)) return std::string(v);
  return {};
}

// Replaces the key's line in place or adds what is missing, leaving the other lines as they are. A
// replaced line takes the key spelling of the caller, while an existing section header keeps its
// own. Only the value is freed of line breaks; section and key must come without them.
void TIniText::WriteString(std::string_view section, std::string_view key, std::string_view value) {
  std::string line = std::string(key) + "=" + OneLine(value);
  long header = FindSection(section);
  if (header < 0) {
    // A new section is set off by one blank line, unless the text is empty or already ends with a
    // blank line.
    if (!lines_.empty() && !Trim(lines_.back()).empty()) lines_.emplace_back();
    lines_.push_back("[" + std::string(section) + "]");
    lines_.push_back(line);
    return;
  }
  std::size_t end = SectionEnd(static_cast<std::size_t>(header));
  // Remembers the last line of the section that is not blank, starting with the header itself for
  // a section without entries.
  std::size_t last = static_cast<std::size_t>(header);
  std::string_view k, v;
  for (std::size_t i = last + 1; i < end; ++i) {
    if (KeyLine(lines_[i], k, v) && SameName(k, key)) {
      lines_[i] = line;
      return;
    }
    if (!Trim(lines_[i]).empty()) last = i;
  }
  // A new key goes behind the last entry and before the blank lines that separate the next
  // section. With the header at 3, entries at 4 and 5, a blank line at 6 and the next header at 7,
  // last is 5 and the key is inserted at 6.
  lines_.insert(lines_.begin() + static_cast<long>(last) + 1, line);
}

// Each line, the last one included, is ended by carriage return and line feed; a text without
// lines gives an empty string.
std::string TIniText::Text() const {
  std::string text;
  for (const auto& l : lines_)
    text += l + "\r\n";
  return text;
}

// ---------------------------------------------------------------------------
// Value kinds.

namespace {

// Whole-number text as the system's integer conversion takes it: decimal
// with an optional sign, or hexadecimal after "$" or "0x".
bool ParseWholeNumber(std::string_view text, std::int32_t& value) {
  std::string_view t = text;
  // The sign is taken off only to recognise the hexadecimal forms, so "-$10" gives -16. Decimal
  // text goes to ParseInteger whole, with its sign.
  bool neg = !t.empty() && t.front() == '-';
  if (neg) t.remove_prefix(1);
  std::string_view hex;
  if (!t.empty() && t.front() == '$')
    hex = t.substr(1);
  else if (t.size() > 2 && t[0] == '0' && (t[1] == 'x' || t[1] == 'X'))
    hex = t.substr(2);
  else
    return platform::ParseInteger(text, value);
  // Eight digits are the most that fit into 32 bits, so the loop below cannot overflow. A lone "$"
  // has no digits and fails, and value is not touched on these failures.
  if (hex.empty() || hex.size() > 8) return false;
  std::uint32_t v = 0;
  for (char c : hex) {
    int d = c >= '0' && c <= '9'   ? c - '0'
            : c >= 'a' && c <= 'f' ? c - 'a' + 10
            : c >= 'A' && c <= 'F' ? c - 'A' + 10
                                   : -1;
    if (d < 0) return false;
    v = v * 16 + static_cast<std::uint32_t>(d);
  }
  // Negation is done unsigned, where it wraps instead of overflowing. The bit pattern is then
  // taken as signed, so "$FFFFFFFF" gives -1.
  value = static_cast<std::int32_t>(neg ? 0u - v : v);
  return true;
}

// Reads the keys of one section by their kinds. Unless a key is always
// assigned, an empty (or missing) value leaves its setting unchanged.
class TSectionReader {
public:
  // Keeps a reference to the text and the pointer to the section name, so both must outlive the
  // reader. Each call searches the text anew.
  TSectionReader(const TIniText& ini, const char* section) : ini_(ini), section_(section) {}

  std::string Value(const char* key) const { return ini_.ReadString(section_, key); }

  void Text(const char* key, std::string& v, std::size_t maxLength = std::string::npos) const {
    std::string s = Value(key);
    if (!s.empty()) v = s.substr(0, maxLength);
  }
  // Unlike Text, this also assigns an empty result, so a missing key clears the setting. Use it
  // where an old value must not survive the loading.
  void TextAlways(const char* key, std::string& v, std::size_t maxLength = std::string::npos) const {
    v = Value(key).substr(0, maxLength);
  }
  // The fallback is for text that is present but not a number. A missing key keeps the current
  // value, so the fallback is not a default in the usual sense.
  void Integer(const char* key, std::int32_t fallback, std::int32_t& v) const {
    std::string s = Value(key);
    if (s.empty()) return;
    if (!ParseWholeNumber(s, v)) v = fallback;
  }
  void Integer16(const char* key, std::int32_t fallback, std::int16_t& v) const {
    // Goes through a 32-bit copy that starts with the current value, so that a missing key writes
    // back what was there.
    std::int32_t wide = v;
    Integer(key, fallback, wide);
    v = static_cast<std::int16_t>(wide);
  }
  // 0 false, 1 true, other numbers unchanged, no number false.
  void Flag(const char* key, bool& v) const {
    std::string s = Value(key);
    if (s.empty()) return;
    std::int32_t n = 0;
    if (!ParseWholeNumber(s, n)) n = 0;
    // Only 0 and 1 are accepted; a stored 2, for example, leaves the flag as it was.
    if (n == 0 || n == 1) v = n == 1;
  }
  // No fallback: a text that does not convert leaves the value as it was.
  void Float(const char* key, float& v) const {
    std::string s = Value(key);
    long double x = 0;
    // The range is tested in long double before the cast, because converting a value beyond the
    // range of float is undefined. Infinity and not-a-number are refused as well, so the range
    // checks that callers apply later work on ordinary numbers.
    if (s.empty() || !platform::ParseFloat(s, x) || !std::isfinite(x) || std::fabs(x) > FLT_MAX) return;
    v = static_cast<float>(x);
  }
  void Color(const char* key, std::int32_t fallback, std::uint32_t& v) const {
    // Colours travel as signed numbers with the same 32 bits: 0xFF000000 is stored as -16777216
    // and comes back unchanged through the two casts.
    std::int32_t c = static_cast<std::int32_t>(v);
    Integer(key, fallback, c);
    v = static_cast<std::uint32_t>(c);
  }
  // No fallback: a text that does not convert leaves the value as it was.
  void StrictInteger(const char* key, std::int32_t& v) const {
    std::string s = Value(key);
    if (!s.empty()) ParseWholeNumber(s, v);
  }

private:
  const TIniText& ini_;
  const char* section_;
};

// Counterpart of TSectionReader that turns each value into text and puts it into the TIniText at
// once. Creating a writer changes nothing; the section is added with its first key. The text must
// outlive the writer.
class TSectionWriter {
public:
  TSectionWriter(TIniText& ini, const char* section) : ini_(ini), section_(section) {}
  void Text(const char* key, const std::string& v) { ini_.WriteString(section_, key, v); }
  void Integer(const char* key, std::int32_t v) { Text(key, std::to_string(v)); }
  void Flag(const char* key, bool v) { Text(key, v ? "1" : "0"); }
  void Float(const char* key, float v) { Text(key, platform::FormatGeneral(v, 7)); }
  // Colours are written as the signed value the system keeps them in.
  void Color(const char* key, std::uint32_t v) { Integer(key, static_cast<std::int32_t>(v)); }

private:
  TIniText& ini_;
  const char* section_;
};

// The value and both limits must have exactly the same type, as T is deduced from all three; a
// float setting therefore needs limits such as 0.1f. low must not exceed high, which std::clamp
// requires.
template <typename T> void Clamp(T& v, T low, T high) { v = std::clamp(v, low, high); }

// Taken when a stored width or height is not a number. Some other keys pass it as well; for "split
// screen" it lies outside the accepted values and so means "no change".
constexpr std::int32_t kWindowSizeFallback = 1000;

// A missing width or height leaves that one at its current value, independently of the other.
void ReadWindowSize(const TIniText& ini, const char* section, std::int32_t& width, std::int32_t& height) {
  TSectionReader r(ini, section);
  r.Integer("width", kWindowSizeFallback, width);
  r.Integer("height", kWindowSizeFallback, height);
}

// The section name has to match the one given to ReadWindowSize for the same window, apart from
// the case of its letters.
void WriteWindowSize(TIniText& ini, const char* section, std::int32_t width, std::int32_t height) {
  TSectionWriter w(ini, section);
  w.Integer("width", width);
  w.Integer("height", height);
}

// The fonts in their stored order; the report font has no style key.
struct TFontKeys {
  const char* Prefix;
  platform::TFontValue* Font;
  bool HasStyle;
};

// Built anew on each call, with pointers into the global Settings: what is written through Font
// changes the settings themselves. Reading and writing share this table, so a font added here is
// handled by both.
std::array<TFontKeys, 4> FontKeys() {
  return {{{"textfont", &Settings.TextFont, true},
           {"numberfont", &Settings.NumberFont, true},
           {"symbolfont", &Settings.SymbolFont, true},
           {"ReportFont", &Settings.ReportFont, false}}};
}

// Joins prefix and property with a blank, as in "textfont size". Callers pass c_str() of the
// temporary result straight into the reader or writer call, within which it stays alive.
std::string FontKey(const TFontKeys& f, const char* what) { return std::string(f.Prefix) + " " + what; }

} // namespace

// ---------------------------------------------------------------------------
// Reading.

namespace {

// The keys count from 1 and the list from 0, so "file 1" is RecentFiles[0]. A missing entry
// empties its place in the list instead of keeping an older name.
void ReadOldFiles(const TIniText& ini) {
  TSectionReader r(ini, "old files");
  for (int i = 0; i < 4; ++i)
    r.TextAlways(("file " + std::to_string(i + 1)).c_str(), Settings.DataAnalysis.RecentFiles[i]);
}

// Uses the first character alone, and leaves the separator in force when the key is missing. The
// setter is called rather than the field assigned, because the platform conversions must change
// with it.
void ReadDecimalSeparator(const TIniText& ini) {
  std::string s = TSectionReader(ini, "global settings").Value("decimal separator");
  if (!s.empty()) SetDecimalSeparatorSetting(s[0]);
}

void ReadDataAnalysisWindow(const TIniText& ini) {
  auto& w = Settings.DataAnalysis;
  ReadWindowSize(ini, "data-analysis window", w.DataAnalysisWindowWidth, w.DataAnalysisWindowHeight);
  // Starting from 0 makes a missing key mean "no split". The values are 1 for vertical and 2 for
  // horizontal; others leave both states as they are, while the compact layout forces 0.
  std::int32_t split = 0;
  TSectionReader(ini, "data-analysis window").Integer("split screen", kWindowSizeFallback, split);
  if (Settings.CompactLayout) split = 0;
  if (split >= 0 && split <= 2) {
    DisplayWindows.VerticalSplit = split == 1;
    DisplayWindows.HorizontalSplit = split == 2;
  }
  // The overlay split is not stored in the file, so each loading switches it off.
  DisplayWindows.OverlaySplit = false;
}

void ReadDataAnalysisView(const TIniText& ini) {
  auto& w = Settings.DataAnalysis;
  // The panels start hidden, so a key that is missing or holds a number other than 0 and 1 means
  // hidden here, not "unchanged".
  w.ShowColorBars = w.ShowAmplitudes = w.ShowPickPanel = w.ShowHypPanel = false;
  TSectionReader r(ini, "data-analysis view");
  r.Flag("color bars", w.ShowColorBars);
  r.Flag("amplitudes", w.ShowAmplitudes);
  r.Flag("pick panel", w.ShowPickPanel);
  r.Flag("hyp panel", w.ShowHypPanel);
}

void ReadThreeDInterpretationWindow(const TIniText& ini) {
  auto& w = Settings.ThreeDInterpretation;
  ReadWindowSize(ini, "3D-data-interpretation window", w.ThreeDInterpretationWindowWidth,
                 w.ThreeDInterpretationWindowHeight);
  TSectionReader r(ini, "3D-data-interpretation window");
  r.Integer("sorting", kWindowSizeFallback, w.ThreeDSorting);
  // Mode 1 sets the first flag and mode 0 the second, so exactly one is on afterwards. A missing
  // key counts as 0; a number other than 0 and 1 leaves both flags as they were.
  std::int32_t mode = 0;
  r.Integer("display mode", 0, mode);
  if (mode == 0 || mode == 1) {
    w.ThreeDDisplayMode1 = mode == 1;
    w.ThreeDDisplayMode2 = mode == 0;
  }
  r.Flag("show name", w.ThreeDShowName);
}

void ReadWindowSections(const TIniText& ini) {
  auto& s = Settings;
  ReadWindowSize(ini, "borehole window", s.Borehole.BoreholeWindowWidth, s.Borehole.BoreholeWindowHeight);
  ReadWindowSize(ini, "WiggleWindow window", s.WiggleWindow.WiggleWindowWidth,
                 s.WiggleWindow.WiggleWindowHeight);
  ReadThreeDInterpretationWindow(ini);
  auto& v = s.VelocityAnalysis;
  ReadWindowSize(ini, "velocity analysis window", v.VelocityAnalysisWindowWidth,
                 v.VelocityAnalysisWindowHeight);
  TSectionReader(ini, "velocity analysis window")
      .Integer("reflection type", kWindowSizeFallback, v.VelocityReflectionType);
  ReadWindowSize(ini, "modelling window", s.Modelling.ModellingWindowWidth,
                 s.Modelling.ModellingWindowHeight);
  ReadWindowSize(ini, "traveltime analysis window", s.TravelTime.TravelTimeWindowWidth,
                 s.TravelTime.TravelTimeWindowHeight);
  // The writer spells this section "IntChoice window"; the two meet because section names are
  // compared without regard to case.
  ReadWindowSize(ini, "intchoice window", s.IntChoice.IntChoiceWindowWidth,
                 s.IntChoice.IntChoiceWindowHeight);
}

// Name, size and colour keep their present values when the key is missing; 12 stands in only for a
// size or colour that is not a number. The style is compared exactly and can only switch to bold,
// so other texts leave the style as it is.
void ReadFonts(const TIniText& ini) {
  TSectionReader r(ini, "fonts");
  auto fonts = FontKeys();
  for (auto& f : fonts)
    r.Text(FontKey(f, "name").c_str(), f.Font->Name);
  for (auto& f : fonts)
    r.Integer(FontKey(f, "size").c_str(), 12, f.Font->Size);
  for (auto& f : fonts)
    r.Color(FontKey(f, "color").c_str(), 12, f.Font->Color);
  for (auto& f : fonts)
    if (f.HasStyle && r.Value(FontKey(f, "style").c_str()) == "fsBold") f.Font->Style = platform::fsBold;
}

// AxisLanguageEnglish is derived from AxisLanguage and has to be set again right after it. The
// axis titles go to Header, and a missing title is emptied.
void ReadLanguageAndAxisTitles(const TIniText& ini) {
  TSectionReader(ini, "language").Integer("axis", 0, Settings.AxisLanguage);
  Settings.AxisLanguageEnglish = Settings.AxisLanguage == 0;
  TSectionReader r(ini, "axis labelling");
  r.TextAlways("x-axis", Header.XAxisName);
  r.TextAlways("y-axis", Header.YAxisName);
  r.TextAlways("z-axis", Header.ZAxisName);
  r.TextAlways("depth-axis", Header.DepthAxisName);
}

// Format names are cut to 20 characters for import and 40 for export. The header sizes 1024 and
// 256 apply only to text that is not a number; a missing key keeps the current size.
void ReadImportAndExport(const TIniText& ini) {
  auto& s = Settings;
  TSectionReader r(ini, "import");
  r.TextAlways("inputformat", s.ImportFormatName, 20);
  r.Integer16("min.marker value", 0, s.MinMarkerValue);
  r.Integer16("max.marker value", 0, s.MaxMarkerValue);
  r.Integer("LatLongStoreCode", 0, s.LatLongStoreCode);
  r.Flag("read starttime", s.ImportReadStartTime);
  r.Flag("apply processingflow", s.ImportApplyProcessingFlow);
  r.Flag("swap bytes", s.ImportSwapBytes);
  r.Integer("free fileheader size", 1024, s.FreeFileHeaderSize);
  r.Integer("free traceheader size", 256, s.FreeTraceHeaderSize);
  r.Flag("directory", s.ImportUseDirectory);
  r.Flag("read coordinates", s.ImportReadCoordinates);
  r.Flag("ps/ns timeincrement", s.ImportTimeIncrementInPs);
  TSectionReader e(ini, "export");
  e.TextAlways("outputformat", s.ExportFormatName, 40);
  e.Integer("bitmap x-size", 0, s.ExportBitmapXSize);
  e.Integer("bitmap y-size", 0, s.ExportBitmapYSize);
}

// The order matters because the defaults build on each other: an empty project root becomes the
// program folder, and an empty import directory becomes the project root just settled.
// ProgramDirectory must therefore be set before the settings are read.
void ReadDirectories(const TIniText& ini) {
  auto& s = Settings;
  TSectionReader r(ini, "directories");
  r.TextAlways("project root", s.ProjectRootDirectory);
  if (s.ProjectRootDirectory.empty()) s.ProjectRootDirectory = s.ProgramDirectory;
  r.TextAlways("import directory", s.ImportDirectory);
  if (s.ImportDirectory.empty()) s.ImportDirectory = s.ProjectRootDirectory;
  r.Integer("working directory", 0, s.WorkingDirectoryMode);
}

// index is a reference into Palettes, so the correction below is kept and later saved. The palette
// names must be in place before this runs, since a slot without a name counts as unusable.
void ReadColorPalette(const TSectionReader& r) {
  std::int32_t& index = Palettes.ColorPaletteIndex;
  r.Integer("color palette", 1, index);
  // The limits are tested before the name so that the table is not indexed outside its range. An
  // index of 0, one above kMaxColorPalettes or an unnamed slot becomes 3.
  if (index < 1 || index > kMaxColorPalettes ||
      Palettes.ColorPalettes[static_cast<std::size_t>(index)].Name.empty())
    index = 3;
  SetActiveColorTablesFromSlot(index);
}

void ReadPlotOptions(const TIniText& ini) {
  auto& p = PlotSettings;
  TSectionReader r(ini, "plot options");
  r.Text("plotmode", Header.PlotMode, 20);
  // Tested after the mode has been read, so a mode kept because its key is missing counts too.
  // Other modes do not switch the flag off.
  if (Header.PlotMode == "Wigglemode") Header.ShowWiggleInPointMode = true;
  ReadColorPalette(r);
  r.Color("wiggle color", 1, p.WiggleColor);
  r.Color("sec.wiggle color", 1, p.SecWiggleColor);
  r.Color("wiggle fillcolor", 1, p.WiggleFillColor);
  r.Float("wiggle scale", Header.WiggleScale);
  r.Integer("wiggle scale norm", 1, Header.WiggleScaleNorm);
  r.Integer("wiggle clip", 1, Header.WiggleClip);
  r.Flag("XAxisName", Header.UserXAxisName);
  r.Flag("YAxisName", Header.UserYAxisName);
  r.Flag("ZAxisName", p.UserZAxisName);
  r.Flag("DepthAxisName", p.UserDepthAxisName);
  r.Flag("trace normalize", p.TraceNormalize);
  r.Flag("show marker", p.ShowMarker);
  r.Flag("depth axis", p.ShowDepthAxis);
  r.Flag("pixels per trace", p.PixelsPerTraceMode);
  r.Flag("pixels per sample", p.PixelsPerSampleMode);
  r.Float("velocity", Settings.PlotVelocity);
  // Key names are part of the file format and must be spelled as in WritePlotOptions; a changed
  // spelling on one side would lose the stored value.
  r.Flag("traceheader distancies", p.UseTraceHeaderDistances);
  r.Flag("flip y-axis", p.FlipYAxis);
  r.Float("dewow window", p.DewowWindow);
}

void ReadDisplayAndPickSettings(const TSectionReader& r) {
  auto& s = Settings;
  r.Integer("plot delay", 1, s.PlotDelay);
  // A delay below 1 becomes 2, while text that is not a number has already become 1 and passes.
  // The writer applies the same rule.
  if (s.PlotDelay < 1) s.PlotDelay = 2;
  r.Color("picks color", 1, s.PicksColor);
  r.Color("sec picks color", 1, s.SecPicksColor);
  r.Color("not active picks color", 1, s.InactivePicksColor);
  r.Color("background color", 1, PlotSettings.BackgroundColor);
  r.Color("total background color", 1, PlotSettings.TotalBackgroundColor);
  r.Integer("scroll size", 10, s.ScrollSize);
  Clamp(s.ScrollSize, 1, 10);
  // Copied after the limit to 1..10, so that the working value is within the range too.
  s.CurrentScrollSize = s.ScrollSize;
  r.Integer("synchronize scrolling", 0, s.SynchronizeScrolling);
  // The box is checked exactly for the value 1.
  std::int32_t checkDiskSpace = s.CheckDiskSpace ? 1 : 0;
  r.Integer("check disk space", 0, checkDiskSpace);
  s.CheckDiskSpace = checkDiskSpace == 1;
  r.Integer("actualize screen", 0, s.ActualizeScreen);
  // Ports 1 and 2 are the device entries "COM1"/"COM2" of the acquisition
  // section; ports 3 and 4 are kept here.
  for (std::size_t i = 2; i < s.SerialPortDevices.size(); ++i) {
    // Index 2 is "COM3" and index 3 "COM4". The writers here do not store these keys; lines for
    // them stay in the file because saving edits the existing text.
    const std::string device = r.Value(("COM" + std::to_string(i + 1)).c_str());
    if (!device.empty()) s.SerialPortDevices[i] = device;
  }
  r.Integer("read exist.par-files", 0, s.ReadExistingParFiles);
  r.Integer("Pickcorrect traces", 10, s.PickCorrectTraces);
  if (s.PickCorrectTraces < 0) s.PickCorrectTraces = 0;
  r.Integer("pick decimal places", 10, s.PickDecimalPlaces);
  // Negative places become 2, numbers above 18 become 18, and text that is not a number gives 10.
  if (s.PickDecimalPlaces < 0) s.PickDecimalPlaces = 2;
  // Beyond what a line of text can take (see the global settings dialog).
  if (s.PickDecimalPlaces > 18) s.PickDecimalPlaces = 18;
  r.Integer("pick places", 10, s.PickPlaces);
  // A width below 2 goes to 10, not to the nearest limit, whereas one above 64 is cut to 64: a
  // stored 1 gives 10 and a stored 80 gives 64.
  if (s.PickPlaces < 2) s.PickPlaces = 10;
  if (s.PickPlaces > 64) s.PickPlaces = 64;
  r.Flag("pick use code", s.PickUseCode);
  r.Flag("pick use layershow colors", s.PickUseLayerShowColors);
  r.Flag("plot picks on 2.line", s.PlotPicksOnSecondLine);
}

void ReadDeviceAndCmpSettings(const TSectionReader& r) {
  auto& s = Settings;
  r.Integer("SCSI wait", 10, s.ScsiWait);
  Clamp(s.ScsiWait, 0, 10000);
  // Follows the limit above, so the working wait is also within 0..10000.
  s.ScsiWaitCurrent = s.ScsiWait;
  // The stored id takes effect (earlier versions always ran with 8).
  r.Integer("SCSI ID", 10, s.ScsiId);
  if (s.ScsiId < 0) s.ScsiId = 0;
  r.Float("CMP display scale", s.CmpDisplayScale);
  // Runs even when the key is missing, so a value set earlier is also brought into 0.1..1.
  Clamp(s.CmpDisplayScale, 0.1f, 1.0f);
  r.Integer("CMP curves size", 10, s.CmpCurvesSize);
  Clamp(s.CmpCurvesSize, 1, 1024);
  r.Color("CMP curves color", 10, s.CmpCurvesColor);
  r.Integer("CMP curves pensize", 10, s.CmpCurvesPenSize);
  Clamp(s.CmpCurvesPenSize, 1, 5);
  r.Integer("CMP repaint images", 0, s.CmpRepaintImages);
}

void ReadMarkerCoreAndMapSettings(const TSectionReader& r) {
  auto& s = Settings;
  r.Text("construction change marker", s.ConstructionChangeMarker);
  r.Integer("marker type", 0, s.MarkerType);
  r.Integer("core bar size", 10, s.CoreBarSize);
  r.Integer("bitmap size", 1000, s.BitmapSizeLimit);
  // The limit can only be raised by the file: a stored 1000000, or the fallback 1000, ends up as
  // 4000000.
  if (s.BitmapSizeLimit < 4000000) s.BitmapSizeLimit = 4000000;
  r.Integer("pick corr.xy-coord bin", 1000, s.PickCorrXYCoordBin);
  r.Integer("comment marker textbox", 0, s.CommentMarkerTextbox);
  r.Integer("comment marker GPS-file", 0, s.CommentMarkerGpsFile);
  // A missing key empties the distance dimension instead of keeping it, and longer text is cut to
  // 20 characters.
  r.TextAlways("def. distance dimension", Header.DistanceDimension, 20);
  r.Integer("pick symbol", 0, s.PickSymbol);
  r.Integer("show border", 0, s.ShowBorder);
  r.Integer("show label", 0, s.ShowLabel);
  r.Text("GPS Map API key", s.GpsMapApiKey);
  r.Text("GPS Map tile source", s.GpsMapTileSource);
  r.Integer("GPS Map own key", 0, s.GpsMapOwnKey);
  r.Integer("64bit processing", 0, s.Use64BitProcessing);
  r.Integer("filefilter check", 0, s.FileFilterCheck);
}

// One reader serves the three parts because their keys lie in the same section. The section's
// "decimal separator" is not read here: ReadDecimalSeparator has done so earlier, before the first
// float.
void ReadGlobalSettings(const TIniText& ini) {
  TSectionReader r(ini, "global settings");
  ReadDisplayAndPickSettings(r);
  ReadDeviceAndCmpSettings(r);
  ReadMarkerCoreAndMapSettings(r);
}

void ReadAdConversion(const TIniText& ini) {
  auto& s = Settings;
  TSectionReader r(ini, "AD-conversion");
  r.TextAlways("apparature", s.AdApparatus, 20);
  r.TextAlways("AD-card", s.AdCard, 20);
  r.TextAlways("AD-input (V)", s.AdInputRange, 20);
  r.TextAlways("Scan Rate", s.AdScanRate, 20);
  r.Float("high trigger", s.AdHighTrigger);
  r.Float("low trigger", s.AdLowTrigger);
  // Unlike the integers of the other sections, these have no fallback: text that is not a number
  // keeps the current value. The limits that follow apply in either case, so the two delays end in
  // 1..10 and the warning delay is at least 1000.
  r.StrictInteger("device number", s.AdDeviceNumber);
  r.Text("LPT1", DeviceSettings.LPT1);
  r.Text("LPT2", DeviceSettings.LPT2);
  r.Text("COM1", DeviceSettings.COM1);
  r.Text("COM2", DeviceSettings.COM2);
  r.StrictInteger("trigger delay", s.AdTriggerDelay);
  Clamp(s.AdTriggerDelay, 1, 10);
  r.StrictInteger("appl. delay", s.AdApplicationDelay);
  Clamp(s.AdApplicationDelay, 1, 10);
  r.StrictInteger("warning delay", s.AdWarningDelay);
  if (s.AdWarningDelay < 1000) s.AdWarningDelay = 1000;
}

void ReadModellingAndLayerShow(const TIniText& ini) {
  TSectionReader m(ini, "modelling");
  // Stored inverted: only the exact text "1" switches the check off, so a missing key switches it
  // on. The writer inverts it in the same way.
  Settings.Modelling.DoFDRasterCheck = m.Value("DoFDRasterCheck") != "1";
  m.StrictInteger("Sec. Coord", Settings.Modelling.ModellingSecCoord);
  TSectionReader l(ini, "layer-show");
  for (int code = 1; code <= kLayerCodeCount; ++code) {
    // Codes and key names count from 1, the colour table from 0: "colors 1" is entry 0. The signed
    // copy starts with the present colour, which therefore remains when the key is missing or not
    // a number.
    auto& color = LayerCodeTable.LayerShowColors[static_cast<std::size_t>(code - 1)];
    std::int32_t c = static_cast<std::int32_t>(color);
    l.StrictInteger(("colors " + std::to_string(code)).c_str(), c);
    color = static_cast<std::uint32_t>(c);
  }
}

void ReadLastWindowSections(const TIniText& ini) {
  auto& s = Settings;
  ReadWindowSize(ini, "3D-cube display window", s.CubeDisplay.CubeDisplayWindowWidth,
                 s.CubeDisplay.CubeDisplayWindowHeight);
  TSectionReader(ini, "pick save").Integer("PickSaveClose", 0, s.PickSave.PickSaveClose);
  ReadWindowSize(ini, "fixed array window", s.FixedArray.FixedArrayWindowWidth,
                 s.FixedArray.FixedArrayWindowHeight);
}

} // namespace

// Depends on ProgramDataDirectory, which must be set before the settings are read or written.
std::string SettingsFilePath() {
  return platform::JoinPath(Settings.ProgramDataDirectory, kSettingsFileName);
}

// Applies one text to the global settings. Keys that are missing mostly keep what is there, but
// those read with TextAlways are cleared and some states are reset, so calling this twice with
// different texts is not a plain merge.
void ReadSettingsFromIni(const TIniText& ini) {
  ReadOldFiles(ini);
  // Every float below is converted with the separator the file names.
  ReadDecimalSeparator(ini);
  ReadDataAnalysisWindow(ini);
  ReadDataAnalysisView(ini);
  ReadWindowSections(ini);
  ReadFonts(ini);
  ReadLanguageAndAxisTitles(ini);
  ReadImportAndExport(ini);
  ReadDirectories(ini);
  ReadPlotOptions(ini);
  ReadGlobalSettings(ini);
  ReadAdConversion(ini);
  ReadModellingAndLayerShow(ini);
  ReadLastWindowSections(ini);
  ClearShortWindowHeights();
  UpdateMaxBitmapPixels();
}

bool ReadSettingsFile() {
  std::vector<std::string> lines;
  bool found = platform::ReadTextLines(SettingsFilePath(), lines);
  // Also runs when the file was not read, so that the cleared texts, folder defaults, limits and
  // active colour tables are set up on a first start as well. The return value only tells whether
  // a file was found.
  ReadSettingsFromIni(TIniText(std::move(lines)));
  return found;
}

// ---------------------------------------------------------------------------
// Writing.

namespace {

void WriteOldFilesAndDataAnalysis(TIniText& ini) {
  const auto& d = Settings.DataAnalysis;
  TSectionWriter o(ini, "old files");
  for (int i = 0; i < 4; ++i)
    o.Text(("file " + std::to_string(i + 1)).c_str(), d.RecentFiles[i]);
  WriteWindowSize(ini, "data-analysis window", d.DataAnalysisWindowWidth, d.DataAnalysisWindowHeight);
  TSectionWriter(ini, "data-analysis window")
      .Integer("split screen", DisplayWindows.VerticalSplit     ? 1
                               : DisplayWindows.HorizontalSplit ? 2
                                                                : 0);
  TSectionWriter v(ini, "data-analysis view");
  v.Flag("color bars", d.ShowColorBars);
  v.Flag("amplitudes", d.ShowAmplitudes);
  v.Flag("pick panel", d.ShowPickPanel);
  v.Flag("hyp panel", d.ShowHypPanel);
}

void WriteWindowSections(TIniText& ini) {
  const auto& s = Settings;
  WriteWindowSize(ini, "borehole window", s.Borehole.BoreholeWindowWidth, s.Borehole.BoreholeWindowHeight);
  WriteWindowSize(ini, "WiggleWindow window", s.WiggleWindow.WiggleWindowWidth,
                  s.WiggleWindow.WiggleWindowHeight);
  const auto& t = s.ThreeDInterpretation;
  WriteWindowSize(ini, "3D-data-interpretation window", t.ThreeDInterpretationWindowWidth,
                  t.ThreeDInterpretationWindowHeight);
  TSectionWriter w(ini, "3D-data-interpretation window");
  w.Integer("sorting", t.ThreeDSorting);
  // Only the second flag decides, matching the reader: "0" turns ThreeDDisplayMode2 on, "1" turns
  // ThreeDDisplayMode1 on.
  w.Text("display mode", t.ThreeDDisplayMode2 ? "0" : "1");
  w.Flag("show name", t.ThreeDShowName);
  const auto& v = s.VelocityAnalysis;
  WriteWindowSize(ini, "velocity analysis window", v.VelocityAnalysisWindowWidth,
                  v.VelocityAnalysisWindowHeight);
  TSectionWriter(ini, "velocity analysis window").Integer("reflection type", v.VelocityReflectionType);
  WriteWindowSize(ini, "modelling window", s.Modelling.ModellingWindowWidth,
                  s.Modelling.ModellingWindowHeight);
  WriteWindowSize(ini, "traveltime analysis window", s.TravelTime.TravelTimeWindowWidth,
                  s.TravelTime.TravelTimeWindowHeight);
  WriteWindowSize(ini, "IntChoice window", s.IntChoice.IntChoiceWindowWidth,
                  s.IntChoice.IntChoiceWindowHeight);
}

void WriteFonts(TIniText& ini) {
  TSectionWriter w(ini, "fonts");
  auto fonts = FontKeys();
  // A size the font menu accepted but no display can use is reset for good.
  for (auto& f : fonts)
    if (f.Font->Size > 100) f.Font->Size = 10;
  for (auto& f : fonts)
    w.Text(FontKey(f, "name").c_str(), f.Font->Name);
  for (auto& f : fonts)
    w.Integer(FontKey(f, "size").c_str(), f.Font->Size);
  for (auto& f : fonts)
    w.Color(FontKey(f, "color").c_str(), f.Font->Color);
  // Styles other than bold are stored as an empty value, which ReadFonts takes as "leave the style
  // as it is".
  for (auto& f : fonts)
    if (f.HasStyle) w.Text(FontKey(f, "style").c_str(), f.Font->Style == platform::fsBold ? "fsBold" : "");
}

void WriteLanguageAndAxisTitles(TIniText& ini) {
  TSectionWriter(ini, "language").Integer("axis", Settings.AxisLanguage);
  // The titles as the plot options' edit boxes hold them.
  TSectionWriter w(ini, "axis labelling");
  // Taken from PlotSettings although the reader fills Header. Whoever changes a title in Header
  // alone will not find it in the saved file.
  w.Text("x-axis", PlotSettings.UserXAxisText);
  w.Text("y-axis", PlotSettings.UserYAxisText);
  w.Text("z-axis", PlotSettings.UserZAxisText);
  w.Text("depth-axis", PlotSettings.DepthAxisEdit);
}

// Texts are written in full; the cut to 20 or 40 characters happens on reading. The folders are
// stored as they stand, including those ReadDirectories filled in because the file named none.
void WriteImportExportAndDirectories(TIniText& ini) {
  const auto& s = Settings;
  TSectionWriter i(ini, "import");
  i.Text("inputformat", s.ImportFormatName);
  i.Integer("min.marker value", s.MinMarkerValue);
  i.Integer("max.marker value", s.MaxMarkerValue);
  i.Integer("LatLongStoreCode", s.LatLongStoreCode);
  i.Flag("read starttime", s.ImportReadStartTime);
  i.Flag("apply processingflow", s.ImportApplyProcessingFlow);
  i.Flag("swap bytes", s.ImportSwapBytes);
  i.Integer("free fileheader size", s.FreeFileHeaderSize);
  i.Integer("free traceheader size", s.FreeTraceHeaderSize);
  i.Flag("directory", s.ImportUseDirectory);
  i.Flag("read coordinates", s.ImportReadCoordinates);
  i.Flag("ps/ns timeincrement", s.ImportTimeIncrementInPs);
  TSectionWriter e(ini, "export");
  e.Text("outputformat", s.ExportFormatName);
  e.Integer("bitmap x-size", s.ExportBitmapXSize);
  e.Integer("bitmap y-size", s.ExportBitmapYSize);
  TSectionWriter d(ini, "directories");
  d.Text("project root", s.ProjectRootDirectory);
  d.Text("import directory", s.ImportDirectory);
  d.Integer("working directory", s.WorkingDirectoryMode);
}

void WritePlotOptions(TIniText& ini) {
  const auto& p = PlotSettings;
  TSectionWriter w(ini, "plot options");
  w.Text("plotmode", Header.PlotMode);
  // Stores the index that ReadColorPalette may have corrected to 3, so an unusable number in the
  // file is replaced at the next saving.
  w.Integer("color palette", Palettes.ColorPaletteIndex);
  w.Color("wiggle color", p.WiggleColor);
  w.Color("sec.wiggle color", p.SecWiggleColor);
  w.Color("wiggle fillcolor", p.WiggleFillColor);
  w.Float("wiggle scale", Header.WiggleScale);
  w.Integer("wiggle scale norm", Header.WiggleScaleNorm);
  w.Integer("wiggle clip", Header.WiggleClip);
  w.Flag("XAxisName", Header.UserXAxisName);
  w.Flag("YAxisName", Header.UserYAxisName);
  w.Flag("ZAxisName", p.UserZAxisName);
  w.Flag("DepthAxisName", p.UserDepthAxisName);
  w.Flag("trace normalize", p.TraceNormalize);
  w.Flag("show marker", p.ShowMarker);
  w.Flag("depth axis", p.ShowDepthAxis);
  w.Flag("pixels per trace", p.PixelsPerTraceMode);
  w.Flag("pixels per sample", p.PixelsPerSampleMode);
  w.Float("velocity", Settings.PlotVelocity);
  // Trace-header distances are not kept for point mode.
  w.Flag("traceheader distancies", p.UseTraceHeaderDistances && Header.PlotMode != "Pointmode");
  w.Flag("flip y-axis", p.FlipYAxis);
  w.Float("dewow window", p.DewowWindow);
}

void WriteDisplayAndPickSettings(TSectionWriter& w) {
  // Not const, because a plot delay below 1 is corrected to 2 in the settings as well as in the
  // file.
  auto& s = Settings;
  if (s.PlotDelay < 1) s.PlotDelay = 2;
  w.Integer("plot delay", s.PlotDelay);
  w.Color("picks color", s.PicksColor);
  w.Color("sec picks color", s.SecPicksColor);
  w.Color("not active picks color", s.InactivePicksColor);
  w.Color("background color", PlotSettings.BackgroundColor);
  w.Color("total background color", PlotSettings.TotalBackgroundColor);
  w.Integer("scroll size", s.ScrollSize);
  w.Integer("synchronize scrolling", s.SynchronizeScrolling);
  w.Flag("check disk space", s.CheckDiskSpace);
  w.Integer("actualize screen", s.ActualizeScreen);
  w.Integer("read exist.par-files", s.ReadExistingParFiles);
  // Written from the platform's state, which is the separator the float conversions use. The next
  // loading needs exactly this character to read the floats of the file.
  w.Text("decimal separator", std::string(1, platform::DecimalSeparator()));
  w.Integer("Pickcorrect traces", s.PickCorrectTraces);
  w.Integer("pick decimal places", s.PickDecimalPlaces);
  w.Integer("pick places", s.PickPlaces);
  w.Flag("pick use code", s.PickUseCode);
  w.Flag("pick use layershow colors", s.PickUseLayerShowColors);
  w.Flag("plot picks on 2.line", s.PlotPicksOnSecondLine);
}

void WriteDeviceAndCmpSettings(TSectionWriter& w) {
  const auto& s = Settings;
  w.Integer("SCSI wait", s.ScsiWait);
  w.Integer("SCSI ID", s.ScsiId);
  w.Float("CMP display scale", s.CmpDisplayScale);
  w.Integer("CMP curves size", s.CmpCurvesSize);
  w.Color("CMP curves color", s.CmpCurvesColor);
  w.Integer("CMP curves pensize", s.CmpCurvesPenSize);
  w.Integer("CMP repaint images", s.CmpRepaintImages);
  w.Text("construction change marker", s.ConstructionChangeMarker);
  // The marker type comes from the dialog state, not from Settings.MarkerType, which the reader
  // fills.
  w.Integer("marker type", s.Dialog.MarkerType);
  w.Integer("core bar size", s.CoreBarSize);
  w.Integer("bitmap size", s.BitmapSizeLimit);
  w.Integer("pick corr.xy-coord bin", s.PickCorrXYCoordBin);
  w.Integer("comment marker textbox", s.CommentMarkerTextbox);
  w.Integer("comment marker GPS-file", s.CommentMarkerGpsFile);
}

// The modelling and travel-time menus take the default distance dimension;
// when it disagrees with the dimension in use, the user may align it.
void AlignDefaultDistanceDimension() {
  if (!Settings.ModellingModuleOn) return;
  // Any dimension other than "FOOT" is treated as metres, and group value 1 stands for foot. If
  // the user declines, nothing is changed here, so the question comes again at the next saving
  // while the two still differ.
  bool foot = Header.DistanceDimension == "FOOT";
  bool groupOnFoot = Settings.Dialog.ModDefDistDim == 1;
  if (foot && !groupOnFoot) {
    if (platform::MessageDlg(
            "actual distance dimension = FOOT - do you wish to set the global settings/default "
            "distance dimension to FOOT for the traveltime and modelling menu?",
            platform::TMsgDlgType::Information, platform::mbYesNo) == platform::mrYes)
      SelectDefaultDistanceDimension(1);
  } else if (!foot && groupOnFoot) {
    if (platform::MessageDlg(
            "actual distance dimension = METER - do you wish to set the global settings/default "
            "distance dimension to METER for the traveltime and modelling menu?",
            platform::TMsgDlgType::Information, platform::mbYesNo) == platform::mrYes)
      SelectDefaultDistanceDimension(0);
  }
}

void WriteDimensionAndMapSettings(TSectionWriter& w) {
  const auto& s = Settings;
  // Has to come before the next line, so that a choice the user accepts is already in the dialog
  // state when the dimension is stored.
  AlignDefaultDistanceDimension();
  // The comparison with 1 turns any other state into item 0, which keeps the index within the two
  // items used.
  w.Text("def. distance dimension", kDefaultDistanceDimensionItems[s.Dialog.ModDefDistDim == 1 ? 1 : 0]);
  w.Integer("pick symbol", s.Dialog.PickSymbols);
  w.Integer("show border", s.ShowBorder);
  w.Integer("show label", s.ShowLabel);
  w.Text("GPS Map API key", s.GpsMapApiKey);
  w.Text("GPS Map tile source", s.GpsMapTileSource);
  w.Integer("GPS Map own key", s.GpsMapOwnKey);
  w.Integer("64bit processing", s.Use64BitProcessing);
  w.Integer("filefilter check", s.FileFilterCheck);
}

void WriteAdConversion(TIniText& ini) {
  const auto& s = Settings;
  TSectionWriter w(ini, "AD-conversion");
  w.Text("apparature", s.AdApparatus);
  w.Text("AD-card", s.AdCard);
  w.Text("AD-input (V)", s.AdInputRange);
  w.Text("Scan Rate", s.AdScanRate);
  w.Float("high trigger", s.AdHighTrigger);
  w.Float("low trigger", s.AdLowTrigger);
  w.Integer("device number", s.AdDeviceNumber);
  // The first two serial ports are stored here from DeviceSettings, unlike "COM3" and "COM4",
  // which the reader looks up under the global settings.
  w.Text("LPT1", DeviceSettings.LPT1);
  w.Text("LPT2", DeviceSettings.LPT2);
  w.Text("COM1", DeviceSettings.COM1);
  w.Text("COM2", DeviceSettings.COM2);
  w.Integer("trigger delay", s.AdTriggerDelay);
  w.Integer("appl. delay", s.AdApplicationDelay);
  w.Integer("warning delay", s.AdWarningDelay);
}

void WriteModellingLayerShowAndLastWindows(TIniText& ini) {
  const auto& s = Settings;
  TSectionWriter m(ini, "modelling");
  // Inverted as in ReadModellingAndLayerShow: a check that is on is written as "0".
  m.Text("DoFDRasterCheck", s.Modelling.DoFDRasterCheck ? "0" : "1");
  m.Integer("Sec. Coord", s.Modelling.ModellingSecCoord);
  TSectionWriter l(ini, "layer-show");
  for (int code = 1; code <= kLayerCodeCount; ++code)
    l.Color(("colors " + std::to_string(code)).c_str(),
            LayerCodeTable.LayerShowColors[static_cast<std::size_t>(code - 1)]);
  WriteWindowSize(ini, "3D-cube display window", s.CubeDisplay.CubeDisplayWindowWidth,
                  s.CubeDisplay.CubeDisplayWindowHeight);
  TSectionWriter(ini, "pick save").Integer("PickSaveClose", s.PickSave.PickSaveClose);
  WriteWindowSize(ini, "fixed array window", s.FixedArray.FixedArrayWindowWidth,
                  s.FixedArray.FixedArrayWindowHeight);
}

// A read-only settings file, or a folder that takes no files, cannot be
// updated; this is found before anything is changed or asked.
bool SettingsFileWritable(const std::string& path) {
  std::string existing = platform::ResolveExisting(path);
  // A bare file name has no folder part; the current folder "." is tested instead.
  std::string dir = platform::ExtractFileDir(existing);
  if (dir.empty()) dir = ".";
  if (!platform::DirectoryExists(dir) || ::access(dir.c_str(), W_OK) != 0) return false;
  // A file that does not exist yet is acceptable once the folder takes files. The answer holds
  // only for this moment, so the write itself can still fail and its result has to be checked.
  return !platform::FileExists(existing) || ::access(existing.c_str(), W_OK) == 0;
}

// Read and write for the owner, nothing for group and others.
constexpr int kOwnerReadWrite = 0600;

} // namespace

// Not a pure conversion: it may show the question about the distance dimension, and it corrects
// oversized fonts and a plot delay below 1 in Settings. In an existing text each key keeps its
// place; the order of the calls shapes only sections and keys that are added.
void WriteSettingsToIni(TIniText& ini) {
  WriteOldFilesAndDataAnalysis(ini);
  WriteWindowSections(ini);
  WriteFonts(ini);
  WriteLanguageAndAxisTitles(ini);
  WriteImportExportAndDirectories(ini);
  WritePlotOptions(ini);
  TSectionWriter g(ini, "global settings");
  WriteDisplayAndPickSettings(g);
  WriteDeviceAndCmpSettings(g);
  WriteDimensionAndMapSettings(g);
  WriteAdConversion(ini);
  WriteModellingLayerShowAndLastWindows(ini);
}

bool WriteSettingsFile() {
  const std::string path = SettingsFilePath();
  // Tested first because WriteSettingsToIni can ask the user and change settings, which would be
  // pointless if the file cannot be updated.
  if (!SettingsFileWritable(path)) {
    platform::ShowInformation(kSettingsNotUpdatedMessage);
    return false;
  }
  std::vector<std::string> lines;
  // The present file is read again as the base, so sections, keys and comments not written here
  // are kept. The result is ignored on purpose: without a file the text is built up from nothing.
  platform::ReadTextLines(path, lines);
  TIniText ini(std::move(lines));
  WriteSettingsToIni(ini);
  // The file holds the web-map key: only its owner may read it.
  platform::RemoveStaleScratchFilesOf(path);
  // The text is complete in memory before the write begins. A failure here shows the same message
  // as the early test, but corrections already made to Settings remain.
  if (!platform::WriteFileSafely(path, ini.Text(), kOwnerReadWrite)) {
    platform::ShowInformation(kSettingsNotUpdatedMessage);
    return false;
  }
  return true;
}
