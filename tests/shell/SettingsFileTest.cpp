/*
 * Checks how the program's settings travel between the ini file and the globals that hold them,
 * such as Settings, Header, PlotSettings, DisplayWindows and Palettes. Some tests go through a
 * real file in a temporary program folder, others hand lines to ReadSettingsFromIni or look up
 * what WriteSettingsToIni puts into a TIniText. Since this state belongs to the whole process, it
 * is put back before each test and before each case of a table. Messages are recorded by Dialogs,
 * and a question is answered by what was queued before the call.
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
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <filesystem>
#include <functional>
#include <sys/resource.h>
#include <sys/stat.h>

using platform::Dialogs;

namespace {

// Every global the settings file touches, back to its start-up state, with
// the six standard palettes in place.
void ResetSettingsGlobals(const std::string& programDir) {
  Settings = TSettings{};
  // The program's directories are members of Settings and have to be set after it is replaced.
  // Both point to the test's folder, where the ini file is looked for.
  Settings.ProgramDirectory = programDir;
  Settings.ProgramDataDirectory = programDir;
  Header = THeaderGlobals{};
  PlotSettings = TPlotSettings{};
  DisplayWindows = TDisplayWindows{};
  Palettes = TPaletteGlobals{};
  // Has to follow the line above, which replaces all palettes. The reader turns down a palette
  // index whose slot has no name, so without the standard palettes even valid numbers would be
  // refused.
  ResetStandardPalettes(false);
  InitCodeColorTable();
  // The separator also lives outside Settings, so replacing Settings does not bring back the point
  // after a case with a comma.
  SetDecimalSeparatorSetting('.');
  Dialogs::Reset();
}

std::string ReadFileText(const std::string& path) {
  // Read as bytes, so that CR LF and the byte B5 are compared exactly as stored.
  auto bytes = testsupport::ReadAllBytes(path);
  return std::string(bytes.begin(), bytes.end());
}

// Lines joined as the file stores them.
std::string Crlf(std::initializer_list<std::string> lines) {
  // The last line gets its CR LF too, and an empty string becomes a blank line, as between the
  // sections below.
  std::string s;
  for (const auto& l : lines)
    s += l + "\r\n";
  return s;
}

// A settings file in which every key holds a value other than its start-up
// value, in the order and form the program writes it.
std::string FullSettingsFile() {
  // The round trip compares this text byte by byte, so the order of sections and keys, the
  // spelling and the number forms all matter. A key added to the writer has to be added here at
  // the same place, with a value other than its start-up value; otherwise a reader that ignores
  // the key could pass unnoticed.
  std::string s = Crlf({
      "[old files]",
      "file 1=/data/line1.DAT",
      "file 2=/data/line2.03T",
      "file 3=/data/line3.DAT",
      "file 4=/data/\xB5"
      "s.DAT",
      "",
      "[data-analysis window]",
      "width=1200",
      "height=800",
      "split screen=2",
      "",
      "[data-analysis view]",
      "color bars=1",
      "amplitudes=0",
      "pick panel=1",
      "hyp panel=1",
      "",
      "[borehole window]",
      "width=640",
      "height=480",
      "",
      "[WiggleWindow window]",
      "width=300",
      "height=400",
      "",
      "[3D-data-interpretation window]",
      "width=1000",
      "height=700",
      "sorting=2",
      "display mode=1",
      "show name=1",
      "",
      "[velocity analysis window]",
      "width=900",
      "height=650",
      "reflection type=1",
      "",
      "[modelling window]",
      "width=850",
      "height=600",
      "",
      "[traveltime analysis window]",
      "width=950",
      "height=620",
      "",
      "[IntChoice window]",
      "width=500",
      "height=550",
      "",
      "[fonts]",
      "textfont name=Courier New",
      "numberfont name=Small Fonts",
      "symbolfont name=Symbol",
      "ReportFont name=Times New Roman",
      "textfont size=9",
      "numberfont size=6",
      "symbolfont size=11",
      "ReportFont size=10",
      "textfont color=255",
      "numberfont color=32768",
      "symbolfont color=-16777208",
      "ReportFont color=8388608",
      "textfont style=fsBold",
      "numberfont style=",
      "symbolfont style=fsBold",
      "",
      "[language]",
      "axis=1",
      "",
      "[axis labelling]",
      "x-axis=Profil [m]",
      "y-axis=Zeit [ns]",
      "z-axis=Breite [m]",
      "depth-axis=Tiefe [m]",
      "",
      "[import]",
      "inputformat=RAMAC",
      "min.marker value=-100",
      "max.marker value=200",
      "LatLongStoreCode=2",
      "read starttime=1",
      "apply processingflow=1",
      "swap bytes=1",
      "free fileheader size=512",
      "free traceheader size=128",
      "directory=1",
      "read coordinates=1",
      "ps/ns timeincrement=1",
      "",
      "[export]",
      "outputformat=SEGY",
      "bitmap x-size=1024",
      "bitmap y-size=768",
      "",
      "[directories]",
      "project root=/proj",
      "import directory=/proj/ORIGINAL",
      "working directory=1",
      "",
      "[plot options]",
      "plotmode=Wigglemode",
      "color palette=5",
      "wiggle color=128",
      "sec.wiggle color=65280",
      "wiggle fillcolor=16711680",
      "wiggle scale=0.025",
      "wiggle scale norm=6",
      "wiggle clip=80",
      "XAxisName=1",
      "YAxisName=1",
      "ZAxisName=1",
      "DepthAxisName=1",
      "trace normalize=1",
      "show marker=1",
      "depth axis=1",
      "pixels per trace=1",
      "pixels per sample=1",
      "velocity=0.12",
      "traceheader distancies=1",
      "flip y-axis=1",
      "dewow window=2.5",
      "",
      "[global settings]",
      "plot delay=3",
      "picks color=65535",
      "sec picks color=16776960",
      "not active picks color=8421504",
      "background color=12632256",
      "total background color=15790320",
      "scroll size=5",
      "synchronize scrolling=1",
      "check disk space=1",
      "actualize screen=1",
      "read exist.par-files=1",
      "decimal separator=.",
      "Pickcorrect traces=7",
      "pick decimal places=3",
      "pick places=12",
      "pick use code=1",
      "pick use layershow colors=1",
      "plot picks on 2.line=1",
      "SCSI wait=3000",
      "SCSI ID=4",
      "CMP display scale=0.5",
      "CMP curves size=200",
      "CMP curves color=16711935",
      "CMP curves pensize=3",
      "CMP repaint images=1",
      "construction change marker=bridge",
      "marker type=1",
      "core bar size=20",
      "bitmap size=8000000",
      "pick corr.xy-coord bin=50",
      "comment marker textbox=1",
      "comment marker GPS-file=1",
      "def. distance dimension=FOOT",
      "pick symbol=2",
      "show border=1",
      "show label=0",
      "GPS Map API key=AbC123-secret",
      "GPS Map tile source=/maps/tiles",
      "GPS Map own key=1",
      "64bit processing=0",
      "filefilter check=1",
      "",
      "[AD-conversion]",
      "apparature=SIR",
      "AD-card=PCI-6110",
      "AD-input (V)=10",
      "Scan Rate=100k",
      "high trigger=2.5",
      "low trigger=0.75",
      "device number=2",
      "LPT1=/dev/usb/lp0",
      "LPT2=/dev/lp1",
      "COM1=/dev/ttyUSB0",
      "COM2=/dev/ttyS1",
      "trigger delay=3",
      "appl. delay=5",
      "warning delay=20000",
      "",
      "[modelling]",
      "DoFDRasterCheck=1",
      "Sec. Coord=1",
      "",
      "[layer-show]",
  });
  // Each of the 100 colours has a value of its own, code times 1000, so a shift by one entry would
  // show. Code 1 is entry 0 of the table, code 100 entry 99.
  for (int code = 1; code <= 100; ++code)
    s += "colors " + std::to_string(code) + "=" + std::to_string(code * 1000) + "\r\n";
  s += Crlf({"", "[3D-cube display window]", "width=700", "height=500", "", "[pick save]", "PickSaveClose=1",
             "", "[fixed array window]", "width=1100", "height=900"});
  return s;
}

class SettingsFileTest : public ::testing::Test {
protected:
  void SetUp() override {
    ResetSettingsGlobals(dir_.str());
    // Not part of ResetSettingsGlobals, so the ports are put back here.
    DeviceSettings = TDeviceSettings{};
  }
  void TearDown() override {
    // The separator is shared by the whole process; a comma left behind would change how later
    // tests in the same program read and write floats.
    SetDecimalSeparatorSetting('.');
    Dialogs::Reset();
  }
  std::string IniPath() const { return dir_.file("Korvexw.Ini"); }

  testsupport::TempDir dir_;
};

// A key that is read but not written, or written but not read, breaks the equality at the end. The
// sample of globals in between catches what equality alone cannot, such as two keys that change
// places in both directions.
TEST_F(SettingsFileTest, FullFileIsReadIntoItsGlobalsAndWrittenBackInTheSameOrderAndForm) {
  const std::string full = FullSettingsFile();
  testsupport::WriteText(IniPath(), full);
  ASSERT_TRUE(ReadSettingsFile());

  // A sample of the globals, one or more per section.
  EXPECT_EQ(Settings.DataAnalysis.RecentFiles[3], "/data/\xB5s.DAT");
  EXPECT_TRUE(DisplayWindows.HorizontalSplit);
  EXPECT_FALSE(DisplayWindows.VerticalSplit);
  EXPECT_TRUE(Settings.ThreeDInterpretation.ThreeDDisplayMode1);
  EXPECT_FALSE(Settings.ThreeDInterpretation.ThreeDDisplayMode2);
  // The file holds the colour as a signed 32-bit number: 0xFF000008 is 4278190088, and less 2^32
  // that is the -16777208 of the text.
  EXPECT_EQ(Settings.SymbolFont.Color, 0xFF000008u);
  EXPECT_EQ(Settings.TextFont.Style, platform::fsBold);
  // axis=1 turns English off, so the key and this flag run opposite ways.
  EXPECT_FALSE(Settings.AxisLanguageEnglish);
  EXPECT_EQ(Header.ZAxisName, "Breite [m]");
  EXPECT_EQ(Settings.MinMarkerValue, -100);
  EXPECT_EQ(Settings.ImportDirectory, "/proj/ORIGINAL");
  EXPECT_TRUE(Header.ShowWiggleInPointMode);
  EXPECT_EQ(Palettes.ColorPaletteIndex, 5);
  EXPECT_FLOAT_EQ(Header.WiggleScale, 0.025f);
  EXPECT_TRUE(PlotSettings.PixelsPerSampleMode);
  EXPECT_FLOAT_EQ(Settings.PlotVelocity, 0.12f);
  EXPECT_EQ(PlotSettings.TotalBackgroundColor, 15790320u);
  EXPECT_TRUE(Settings.CheckDiskSpace);
  EXPECT_EQ(Settings.ScsiWaitCurrent, 3000);
  EXPECT_EQ(Settings.ScsiId, 4);
  EXPECT_EQ(Header.DistanceDimension, "FOOT");
  EXPECT_EQ(Settings.GpsMapApiKey, "AbC123-secret");
  EXPECT_EQ(Settings.GpsMapTileSource, "/maps/tiles");
  EXPECT_EQ(Settings.Use64BitProcessing, 0);
  EXPECT_FLOAT_EQ(Settings.AdLowTrigger, 0.75f);
  EXPECT_EQ(DeviceSettings.LPT1, "/dev/usb/lp0");
  EXPECT_EQ(DeviceSettings.COM1, "/dev/ttyUSB0");
  // Stored inverted: 1 in the file switches the check off.
  EXPECT_FALSE(Settings.Modelling.DoFDRasterCheck);
  EXPECT_EQ(LayerCodeTable.LayerShowColors[99], 100000u);
  EXPECT_EQ(Settings.FixedArray.FixedArrayWindowHeight, 900);

  // Start-up after reading: the dialog takes its stored choices, the plot
  // options fill their title edits from the titles.
  InitGlobalSettingsControls();
  // The writer prefers the text in the edits to the titles in Header, so the titles just read are
  // copied over before writing.
  PlotSettings.UserXAxisText = Header.XAxisName;
  PlotSettings.UserYAxisText = Header.YAxisName;
  PlotSettings.UserZAxisText = Header.ZAxisName;
  PlotSettings.DepthAxisEdit = Header.DepthAxisName;

  // An existing file is updated in place and keeps its own order. Only without one does the writer
  // have to bring the sections and keys into order by itself.
  std::filesystem::remove(IniPath());
  ASSERT_TRUE(WriteSettingsFile());
  EXPECT_EQ(ReadFileText(IniPath()), full);
  EXPECT_TRUE(Dialogs::Shown().empty());
}

TEST_F(SettingsFileTest, FileWithoutKeysGivesTheStartupValues) {
  // No ini file exists in the folder, so the call reports false. It sets globals all the same,
  // among them the two directories below, which fall back to the program's folder.
  ASSERT_FALSE(ReadSettingsFile());
  EXPECT_EQ(Settings.ProjectRootDirectory, dir_.str());
  EXPECT_EQ(Settings.ImportDirectory, dir_.str());
  EXPECT_EQ(Settings.PlotDelay, 2);
  EXPECT_EQ(Settings.ScrollSize, 10);
  EXPECT_EQ(Settings.BitmapSizeLimit, 16709980);
  EXPECT_EQ(Settings.PickPlaces, 14);
  EXPECT_EQ(Settings.MinMarkerValue, -8065);
  EXPECT_EQ(Settings.MaxMarkerValue, -4352);
  EXPECT_EQ(Settings.LatLongStoreCode, 1);
  EXPECT_FLOAT_EQ(Settings.CmpDisplayScale, 0.33f);
  EXPECT_EQ(Settings.ShowLabel, 1);
  EXPECT_EQ(Settings.Use64BitProcessing, 1);
  EXPECT_EQ(Settings.ConstructionChangeMarker, "construction change");
  EXPECT_EQ(Settings.TextFont, (platform::TFontValue{"Arial", 7, 0, 0}));
  EXPECT_EQ(Settings.NumberFont.Name, "Small");
  EXPECT_EQ(Palettes.ColorPaletteIndex, 3);
  EXPECT_TRUE(Settings.ThreeDInterpretation.ThreeDDisplayMode2);
  EXPECT_TRUE(Settings.Modelling.DoFDRasterCheck);
  EXPECT_EQ(Header.DistanceDimension, ""); // always assigned
  EXPECT_EQ(LayerCodeTable.LayerShowColors[0], 0x008000u);
  EXPECT_TRUE(Dialogs::Shown().empty());
}

// One row of the table below: the lines to read and the text expected from the globals afterwards.
// Actual is a function because the value must be fetched after the reading, not when the table is
// built. Before runs ahead of the reading and can set a starting value that shows whether the
// reading changes it or leaves it alone.
struct TKeyCase {
  const char* Lines; // one or more "[section]" / "key=value" lines separated by '|'
  std::function<std::string()> Actual;
  std::string Expected;
  std::function<void()> Before = [] {};
};

std::vector<std::string> SplitLines(const char* text) {
  std::vector<std::string> lines;
  std::string cur;
  for (const char* p = text; *p; ++p) {
    if (*p == '|') {
      lines.push_back(cur), cur.clear();
    } else {
      cur += *p;
    }
  }
  // The last piece has no '|' behind it and is added here; a text without any '|' gives one line.
  lines.push_back(cur);
  return lines;
}

// Flags go through here as well and become 0 or 1. The result is text, so Num(a) + Num(b) joins
// the digits, and 01 means that the first is off and the second on.
std::string Num(long long v) { return std::to_string(v); }
std::string Flt(float v) { return platform::FormatGeneral(v, 7); }

// A value out of range, an unreadable one and a missing key need not end alike. Pickcorrect
// traces=-3 gives 0, but x gives 10; pick places=1 gives 10, while the missing key gives 14. Each
// of these results therefore needs a case of its own.
TEST_F(SettingsFileTest, TypedValuesFallbacksAndChecks) {
  // Some limits move a value to the nearest end, as CMP display scale 5 to 1 and 0.01 to 0.1.
  // Others put in a fixed value: plot delay 0 becomes 2, although 1 would be allowed. A marker
  // value beyond 16 bits is not refused but wraps, 40000 - 65536 = -25536. Format names are cut,
  // to 20 characters for the import and 40 for the export.
  const std::vector<TKeyCase> cases = {
      {"[global settings]|scroll size=0",
       [] { return Num(Settings.ScrollSize) + "/" + Num(Settings.CurrentScrollSize); }, "1/1"},
      {"[global settings]|scroll size=25", [] { return Num(Settings.ScrollSize); }, "10"},
      {"[global settings]|scroll size=abc", [] { return Num(Settings.ScrollSize); }, "10"},
      {"[global settings]|bitmap size=1000", [] { return Num(Settings.BitmapSizeLimit); }, "4000000"},
      {"[global settings]|bitmap size=abc", [] { return Num(Settings.BitmapSizeLimit); }, "4000000"},
      {"[global settings]|bitmap size=8000000", [] { return Num(Settings.MaxBitmapPixels); }, "4000000",
       [] { Settings.ScreenBitsPerPixel = 16; }},
      {"[fixed array window]|height=199|[borehole window]|height=150",
       [] {
         // The least height differs by window: 199 is too small for the fixed array window and
         // becomes 0, while the borehole window keeps 150.
         return Num(Settings.FixedArray.FixedArrayWindowHeight) + "/" +
                Num(Settings.Borehole.BoreholeWindowHeight);
       },
       "0/150"},
      {"[global settings]|CMP curves pensize=9",
       [] { return Num(Settings.CmpCurvesPenSize) + "/" + Num(Settings.CmpCurvesSize); }, "5/100"},
      {"[global settings]|CMP curves size=0", [] { return Num(Settings.CmpCurvesSize); }, "1"},
      {"[global settings]|SCSI wait=-5",
       [] { return Num(Settings.ScsiWait) + "/" + Num(Settings.ScsiWaitCurrent); }, "0/0"},
      {"[global settings]|SCSI wait=20000",
       [] { return Num(Settings.ScsiWait) + "/" + Num(Settings.ScsiWaitCurrent); }, "10000/10000"},
      {"[global settings]|SCSI ID=-2", [] { return Num(Settings.ScsiId); }, "0"},
      {"[global settings]|CMP display scale=5", [] { return Flt(Settings.CmpDisplayScale); }, "1"},
      {"[global settings]|CMP display scale=0.01", [] { return Flt(Settings.CmpDisplayScale); }, "0.1"},
      {"[global settings]|CMP display scale=x", [] { return Flt(Settings.CmpDisplayScale); }, "0.33"},
      {"[global settings]|plot delay=0", [] { return Num(Settings.PlotDelay); }, "2"},
      {"[global settings]|plot delay=x", [] { return Num(Settings.PlotDelay); },
       "1"}, // the fallback passes the check
      {"[global settings]|Pickcorrect traces=-3", [] { return Num(Settings.PickCorrectTraces); }, "0"},
      {"[global settings]|Pickcorrect traces=x", [] { return Num(Settings.PickCorrectTraces); }, "10"},
      {"[global settings]|pick decimal places=-1", [] { return Num(Settings.PickDecimalPlaces); }, "2"},
      {"[global settings]|pick places=1", [] { return Num(Settings.PickPlaces); }, "10"},
      {"[global settings]|picks color=red", [] { return Num(Settings.PicksColor); }, "1"},
      {"[global settings]|CMP curves color=x", [] { return Num(Settings.CmpCurvesColor); }, "10"},
      {"[global settings]|check disk space=2", [] { return Num(Settings.CheckDiskSpace); }, "0"},
      {"[global settings]|pick use code=2", [] { return Num(Settings.PickUseCode); }, "1",
       [] { Settings.PickUseCode = true; }},
      {"[global settings]|pick use code=yes", [] { return Num(Settings.PickUseCode); }, "0",
       [] { Settings.PickUseCode = true; }},
      {"[global settings]|def. distance dimension=", [] { return Header.DistanceDimension; }, "",
       [] { Header.DistanceDimension = "METER"; }},
      {"[global settings]|construction change marker=", [] { return Settings.ConstructionChangeMarker; },
       "construction change"},
      {"[plot options]|color palette=51", [] { return Num(Palettes.ColorPaletteIndex); }, "3"},
      {"[plot options]|color palette=9", [] { return Num(Palettes.ColorPaletteIndex); },
       "3"}, // slot without a name
      {"[plot options]|color palette=0", [] { return Num(Palettes.ColorPaletteIndex); }, "3"},
      {"[plot options]|color palette=abc", [] { return Num(Palettes.ColorPaletteIndex); }, "1"},
      {"[plot options]|wiggle color=$FF", [] { return Num(PlotSettings.WiggleColor); }, "255"},
      {"[plot options]|wiggle scale=abc", [] { return Flt(Header.WiggleScale); }, "0.01",
       [] { Header.WiggleScale = 0.01f; }},
      {"[plot options]|plotmode=Pointmode", [] { return Num(Header.ShowWiggleInPointMode); }, "0"},
      {"[data-analysis window]|split screen=7",
       [] {
         // The vertical and the overlay split start on, so 100 shows that the unknown value 7
         // clears the overlay and ends with the vertical split on.
         return Num(DisplayWindows.VerticalSplit) + Num(DisplayWindows.HorizontalSplit) +
                Num(DisplayWindows.OverlaySplit);
       },
       "100", [] { DisplayWindows.VerticalSplit = DisplayWindows.OverlaySplit = true; }},
      {"[data-analysis window]|width=150|height=150",
       [] {
         // Width and height have limits of their own: the same 150 is kept as a width and becomes
         // 0 as a height.
         return Num(Settings.DataAnalysis.DataAnalysisWindowWidth) + "x" +
                Num(Settings.DataAnalysis.DataAnalysisWindowHeight);
       },
       "150x0"},
      {"[data-analysis window]|height=abc",
       [] { return Num(Settings.DataAnalysis.DataAnalysisWindowHeight); }, "1000"},
      {"[data-analysis window]|split screen=1",
       [] { return Num(DisplayWindows.VerticalSplit) + Num(DisplayWindows.HorizontalSplit); }, "00",
       [] { Settings.CompactLayout = true; }},
      {"[data-analysis window]|width=1",
       [] { return Num(DisplayWindows.VerticalSplit) + Num(DisplayWindows.HorizontalSplit); }, "00",
       [] {
         DisplayWindows.VerticalSplit = DisplayWindows.HorizontalSplit = true;
       }}, // no split key counts as 0
      {"[data-analysis view]|amplitudes=1",
       [] { return Num(Settings.DataAnalysis.ShowColorBars) + Num(Settings.DataAnalysis.ShowAmplitudes); },
       "01", [] { Settings.DataAnalysis.ShowColorBars = true; }},
      {"[3D-data-interpretation window]|display mode=5",
       [] { return Num(Settings.ThreeDInterpretation.ThreeDDisplayMode1); }, "1",
       [] { Settings.ThreeDInterpretation.ThreeDDisplayMode1 = true; }},
      {"[3D-data-interpretation window]|width=800",
       [] { return Num(Settings.ThreeDInterpretation.ThreeDDisplayMode2); }, "1",
       [] { Settings.ThreeDInterpretation.ThreeDDisplayMode2 = false; }},
      {"[fonts]|textfont style=bold", [] { return Num(Settings.TextFont.Style); }, "0"},
      {"[fonts]|numberfont style=fsBold", [] { return Num(Settings.NumberFont.Style); }, "1"},
      {"[fonts]|textfont size=big|textfont color=x",
       [] { return Num(Settings.TextFont.Size) + "/" + Num(Settings.TextFont.Color); }, "12/12"},
      {"[language]|axis=1", [] { return Num(Settings.AxisLanguage) + Num(Settings.AxisLanguageEnglish); },
       "10"},
      {"[directories]|project root=", [&] { return Settings.ProjectRootDirectory; }, dir_.str()},
      {"[directories]|project root=/p|import directory=",
       [] { return Settings.ImportDirectory + "|" + Settings.ProjectDirectory; }, "/p|/keep",
       [] { Settings.ProjectDirectory = "/keep"; }},
      {"[import]|min.marker value=40000", [] { return Num(Settings.MinMarkerValue); }, "-25536"},
      {"[import]|min.marker value=abc", [] { return Num(Settings.MinMarkerValue); }, "0"},
      {"[import]|inputformat=ABCDEFGHIJKLMNOPQRSTUVWXYZ", [] { return Settings.ImportFormatName; },
       "ABCDEFGHIJKLMNOPQRST"},
      {"[import]|free traceheader size=x", [] { return Num(Settings.FreeTraceHeaderSize); }, "256",
       [] { Settings.FreeTraceHeaderSize = 9; }},
      {"[export]|outputformat=0123456789012345678901234567890123456789XYZ",
       [] { return Settings.ExportFormatName; }, "0123456789012345678901234567890123456789"},
      {"[AD-conversion]|device number=abc", [] { return Num(Settings.AdDeviceNumber); }, "1"},
      {"[AD-conversion]|trigger delay=50|appl. delay=0",
       [] { return Num(Settings.AdTriggerDelay) + "/" + Num(Settings.AdApplicationDelay); }, "10/1"},
      {"[AD-conversion]|warning delay=5", [] { return Num(Settings.AdWarningDelay); }, "1000"},
      {"[AD-conversion]|high trigger=abc", [] { return Flt(Settings.AdHighTrigger); }, "2"},
      {"[modelling]|DoFDRasterCheck=1", [] { return Num(Settings.Modelling.DoFDRasterCheck); }, "0"},
      {"[modelling]|DoFDRasterCheck=0", [] { return Num(Settings.Modelling.DoFDRasterCheck); }, "1",
       [] { Settings.Modelling.DoFDRasterCheck = false; }},
      {"[modelling]|DoFDRasterCheck=yes", [] { return Num(Settings.Modelling.DoFDRasterCheck); }, "1",
       [] { Settings.Modelling.DoFDRasterCheck = false; }},
      {"[modelling]|Sec. Coord=x", [] { return Num(Settings.Modelling.ModellingSecCoord); }, "0"},
      {"[layer-show]|colors 12=255|colors 13=abc",
       [] { return Num(LayerCodeTable.LayerShowColors[11]) + "/" + Num(LayerCodeTable.LayerShowColors[12]); },
       "255/16711935"},
      {"[GLOBAL Settings]|Scroll SIZE = 3", [] { return Num(Settings.ScrollSize); },
       "3"}, // names are case-blind, blanks trimmed
      {"[global settings]|scroll size=4|scroll size=6", [] { return Num(Settings.ScrollSize); },
       "4"}, // the first key counts
      {"[old files]|file 2=/x.DAT",
       [] { return Settings.DataAnalysis.RecentFiles[0] + "|" + Settings.DataAnalysis.RecentFiles[1]; },
       "|/x.DAT", [] { Settings.DataAnalysis.RecentFiles[0] = "/old.DAT"; }},
  };
  for (const auto& c : cases) {
    // Reset first, then Before: in the other order the reset would wipe out what Before has set.
    // Each case starts afresh, so the result of one does not depend on its place in the table.
    ResetSettingsGlobals(dir_.str());
    c.Before();
    ReadSettingsFromIni(TIniText(SplitLines(c.Lines)));
    EXPECT_EQ(c.Actual(), c.Expected) << c.Lines;
  }
}

TEST_F(SettingsFileTest, CommaSeparatorAppliesToEveryLaterFloatAndToTheWrittenFile) {
  // The separator is read first wherever it stands in its section.
  TIniText ini({"[plot options]", "velocity=0,25", "wiggle scale=0.5", "[global settings]",
                "CMP display scale=0,5", "decimal separator=,;"});
  // A known value, so it can be seen that the text 0.5 is not taken over.
  Header.WiggleScale = 0.01f;
  ReadSettingsFromIni(ini);
  EXPECT_EQ(Settings.DecimalSeparator, ',');
  // The conversions of the platform layer must use the comma as well; Settings alone would not
  // change how floats are read.
  EXPECT_EQ(platform::DecimalSeparator(), ',');
  EXPECT_FLOAT_EQ(Settings.PlotVelocity, 0.25f);
  EXPECT_FLOAT_EQ(Header.WiggleScale, 0.01f); // "0.5" is no number now
  EXPECT_FLOAT_EQ(Settings.CmpDisplayScale, 0.5f);

  TIniText out;
  WriteSettingsToIni(out);
  // The writer follows the separator in force, so 0.25 goes out as 0,25. The trigger had no key in
  // the text, and its 0.5 is written with a comma too.
  EXPECT_EQ(out.ReadString("plot options", "velocity"), "0,25");
  EXPECT_EQ(out.ReadString("plot options", "wiggle scale"), "0,01");
  EXPECT_EQ(out.ReadString("AD-conversion", "low trigger"), "0,5");
  EXPECT_EQ(out.ReadString("global settings", "decimal separator"), ",");
}

TEST_F(SettingsFileTest, WrittenValuesFollowTheirRules) {
  // Both 120 here and 101 below are above what the writer accepts, and both go out as 10.
  Settings.TextFont.Size = 120;
  Settings.ReportFont.Size = 101;
  // Only exactly fsBold has a name in the file; together with italic it is written as an empty
  // style.
  Settings.NumberFont.Style = platform::fsBold | platform::fsItalic;
  Settings.PlotDelay = 0;
  // With this plot mode set, the trace header flag below goes into the file as 0 although it is
  // on.
  Header.PlotMode = "Pointmode";
  PlotSettings.UseTraceHeaderDistances = true;
  // The file has one number for the split, so with both flags on one has to win: the vertical
  // split is written as 1, not the horizontal one as 2.
  DisplayWindows.VerticalSplit = DisplayWindows.HorizontalSplit = true;
  Settings.ThreeDInterpretation.ThreeDDisplayMode2 = false;
  // False is written as 1, the counterpart of the inverted reading.
  Settings.Modelling.DoFDRasterCheck = false;
  // Where the dialog's choice and the setting in use differ, the file gets the choice of the
  // dialog: marker type 1 and pick symbol 2, not the two zeros. This is why the dialog's controls
  // have to be filled after reading and before a write.
  Settings.Dialog.MarkerType = 1;
  Settings.MarkerType = 0;
  Settings.Dialog.PickSymbols = 2;
  Settings.PickSymbol = 0;
  Settings.ModellingModuleOn = false;
  Header.DistanceDimension = "FOOT";
  Header.XAxisName = "global title";
  PlotSettings.UserXAxisText = "edit title";
  Settings.CheckDiskSpace = true;
  Settings.SymbolFont.Color = 0xFF000008u;

  TIniText out;
  WriteSettingsToIni(out);
  EXPECT_EQ(out.ReadString("fonts", "textfont size"), "10");
  EXPECT_EQ(Settings.TextFont.Size, 10); // the font itself is reset
  EXPECT_EQ(out.ReadString("fonts", "ReportFont size"), "10");
  EXPECT_EQ(out.ReadString("fonts", "numberfont style"), ""); // not exactly bold
  EXPECT_EQ(out.ReadString("fonts", "ReportFont style"), "");
  EXPECT_EQ(out.ReadString("fonts", "symbolfont color"), "-16777208");
  EXPECT_EQ(out.ReadString("global settings", "plot delay"), "2");
  // Like the font size above, the delay is corrected in the global itself: writing changes the
  // running settings, not just the file.
  EXPECT_EQ(Settings.PlotDelay, 2);
  EXPECT_EQ(out.ReadString("plot options", "traceheader distancies"), "0");
  EXPECT_EQ(out.ReadString("data-analysis window", "split screen"), "1");
  EXPECT_EQ(out.ReadString("3D-data-interpretation window", "display mode"), "1");
  EXPECT_EQ(out.ReadString("modelling", "DoFDRasterCheck"), "1");
  EXPECT_EQ(out.ReadString("global settings", "marker type"), "1");
  EXPECT_EQ(out.ReadString("global settings", "pick symbol"), "2");
  EXPECT_EQ(out.ReadString("global settings", "check disk space"), "1");
  // Without the modelling module nobody is asked; the group's item is written.
  EXPECT_EQ(out.ReadString("global settings", "def. distance dimension"), "METER");
  EXPECT_TRUE(Dialogs::Shown().empty());
  EXPECT_EQ(out.ReadString("axis labelling", "x-axis"), "edit title");
  // The only section whose written name differs from the read name.
  EXPECT_EQ(std::count(out.Lines().begin(), out.Lines().end(), "[IntChoice window]"), 1);
  // The decimal separator follows "read exist.par-files".
  const auto& l = out.Lines();
  auto at = std::find(l.begin(), l.end(), "read exist.par-files=0");
  // Must stop the test here, since the next check reads the entry behind at, which does not exist
  // if the key was not found.
  ASSERT_NE(at, l.end());
  EXPECT_EQ(*(at + 1), "decimal separator=.");
}

TEST_F(SettingsFileTest, DefaultDistanceDimensionIsAlignedWhenTheUserAgrees) {
  // Group is the entry chosen in the options, 0 for METER and 1 for FOOT. Asked is the start of
  // the expected question, or null when dimension and group agree and nobody is asked.
  struct TCase {
    const char* Dimension;
    std::int32_t Group;
    int Answer;
    const char* Written;
    const char* Asked;
  };
  // Yes writes the dimension in use and no that of the group: FOOT with group 0 gives FOOT after
  // yes and METER after no.
  const TCase cases[] = {
      {"FOOT", 0, platform::mrYes, "FOOT", "actual distance dimension = FOOT - do you wish"},
      {"FOOT", 0, platform::mrNo, "METER", "actual distance dimension = FOOT - do you wish"},
      {"METER", 1, platform::mrYes, "METER", "actual distance dimension = METER - do you wish"},
      {"METER", 1, platform::mrNo, "FOOT", "actual distance dimension = METER - do you wish"},
      {"FOOT", 1, platform::mrYes, "FOOT", nullptr},
  };
  for (const auto& c : cases) {
    ResetSettingsGlobals(dir_.str());
    Header.DistanceDimension = c.Dimension;
    SelectDefaultDistanceDimension(c.Group);
    // The answer has to be queued before the writer runs, since the question is asked and answered
    // inside that call. In the last case it stays unused.
    Dialogs::QueueAnswer(c.Answer);
    TIniText out;
    WriteSettingsToIni(out);
    EXPECT_EQ(out.ReadString("global settings", "def. distance dimension"), c.Written)
        << c.Dimension << c.Group;
    if (!c.Asked) {
      EXPECT_TRUE(Dialogs::Shown().empty());
      continue;
    }
    ASSERT_EQ(Dialogs::Shown().size(), 1u);
    const auto& m = Dialogs::Shown()[0];
    EXPECT_EQ(m.Text.rfind(c.Asked, 0), 0u) << m.Text;
    EXPECT_NE(m.Text.find("for the traveltime and modelling menu?"), std::string::npos);
    EXPECT_EQ(m.Type, platform::TMsgDlgType::Information);
    EXPECT_EQ(m.Buttons, platform::mbYesNo);
    // The velocity goes with the dimension that was written, 0.762 for FOOT and 0.3 for METER.
    EXPECT_FLOAT_EQ(Settings.LightVelocity, std::string(c.Written) == "FOOT" ? 0.762f : 0.3f);
  }
}

TEST_F(SettingsFileTest, AnExistingFileIsUpdatedInPlaceAndKeepsForeignLines) {
  testsupport::WriteText(IniPath(), Crlf({"; written by the full edition", "[intchoice window]", "width=10",
                                          "height=20", "", "[network]", "server=host", "",
                                          "[global settings]", "GPS Map API key=old", "legacy key=1"}));
  // The line breaks are taken out of the value on writing, which leaves new[injected]key on one
  // line. Kept, they would end the entry early, and the rest would be read back as a section and a
  // line of its own.
  Settings.GpsMapApiKey = "new\r\n[injected]\nkey";
  Settings.IntChoice.IntChoiceWindowWidth = 333;
  ASSERT_TRUE(WriteSettingsFile());
  std::string text = ReadFileText(IniPath());
  // The old spelling of the section name and the place of the key stay; only 10 turns into 333.
  // The comment line in front is still the first.
  EXPECT_EQ(text.rfind("; written by the full edition\r\n[intchoice window]\r\nwidth=333\r\n", 0), 0u);
  EXPECT_NE(text.find("[network]\r\nserver=host\r\n"), std::string::npos);
  EXPECT_NE(text.find("legacy key=1\r\n"), std::string::npos);
  EXPECT_NE(text.find("GPS Map API key=new[injected]key\r\n"), std::string::npos);
  EXPECT_EQ(text.find("\r\n[injected]"), std::string::npos);
  // Names are matched without regard to case, so no second section in the writer's own spelling
  // may appear.
  EXPECT_EQ(text.find("[IntChoice window]"), std::string::npos);
}

TEST_F(SettingsFileTest, FileHoldingTheMapKeyIsReadableByItsOwnerOnly) {
  testsupport::WriteText(IniPath(), "[global settings]\r\n");
  ::chmod(IniPath().c_str(), 0644);
  // The file starts out readable by others (0644), so the writer has to narrow the rights of a
  // file that is already there, not just those of a new one.
  Settings.GpsMapApiKey = "secret";
  ASSERT_TRUE(WriteSettingsFile());
  struct stat st {};
  ASSERT_EQ(::stat(IniPath().c_str(), &st), 0);
  // The mask leaves the permission bits, as st_mode also holds the file type.
  EXPECT_EQ(st.st_mode & 0777, 0600u);
}

TEST_F(SettingsFileTest, AFileFoundCaseBlindIsReadAndRewrittenUnderItsOwnName) {
  // Needs a file system that tells upper from lower case; there this is a file other than the one
  // IniPath names.
  const std::string upper = dir_.file("KORVEXW.INI");
  testsupport::WriteText(upper, "[global settings]\r\nscroll size=4\r\n");
  ASSERT_TRUE(ReadSettingsFile());
  EXPECT_EQ(Settings.ScrollSize, 4);
  ASSERT_TRUE(WriteSettingsFile());
  EXPECT_FALSE(std::filesystem::exists(IniPath()));
  // The old text did not have this section, so finding it shows that the writer worked on this
  // very file.
  EXPECT_NE(ReadFileText(upper).find("[fixed array window]"), std::string::npos);
}

TEST_F(SettingsFileTest, AFailedWriteShowsTheMessageAndLeavesTheOldFileWhole) {
  const std::string old = Crlf({"[old files]", "file 1=keep"});
  testsupport::WriteText(IniPath(), old);
  // The file system refuses to grow any file beyond 64 bytes: the new file
  // cannot be completed.
  auto previous = std::signal(SIGXFSZ, SIG_IGN);
  // Going over the limit raises SIGXFSZ, which ends the process by default; ignored, it lets the
  // write fail with an error instead. The limits in force are kept here to be put back.
  rlimit saved{};
  ::getrlimit(RLIMIT_FSIZE, &saved);
  rlimit small = saved;
  // Only the soft limit is lowered. A process may raise it again up to the hard limit, while a
  // lowered hard limit could not be raised without privileges.
  small.rlim_cur = 64;
  ::setrlimit(RLIMIT_FSIZE, &small);
  // Only this call runs under the limit, which holds for every file the process writes, a test
  // report included. The checks wait until it is lifted.
  bool written = WriteSettingsFile();
  ::setrlimit(RLIMIT_FSIZE, &saved);
  // Put back after the limit, so the default action cannot strike while the limit still holds.
  std::signal(SIGXFSZ, previous);

  EXPECT_FALSE(written);
  ASSERT_EQ(Dialogs::Shown().size(), 1u);
  EXPECT_EQ(Dialogs::Shown()[0].Text, "Korvexw ini-file could not be updated");
  EXPECT_EQ(Dialogs::Shown()[0].Type, platform::TMsgDlgType::Information);
  EXPECT_EQ(Dialogs::Shown()[0].Buttons, platform::mbOK);
  // The old text is complete, so the new one cannot have been written straight over it.
  EXPECT_EQ(ReadFileText(IniPath()), old);
  int files = 0;
  for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator(dir_.path()))
    ++files;
  EXPECT_EQ(files, 1); // no scratch file left behind
}

TEST_F(SettingsFileTest, AFolderThatTakesNoFileFailsBeforeAnythingIsAsked) {
  // The folder does not exist, so no file can be made in it.
  Settings.ProgramDataDirectory = dir_.file("missing");
  Header.DistanceDimension = "FOOT"; // would ask about the distance dimension
  EXPECT_FALSE(WriteSettingsFile());
  // One message in all, so the question about the dimension did not come up; its answer could not
  // have been stored anyway.
  ASSERT_EQ(Dialogs::Shown().size(), 1u);
  EXPECT_EQ(Dialogs::Shown()[0].Text, kSettingsNotUpdatedMessage);
}

} // namespace
