// Global settings of the program: the values of the settings file and the
// live states of the global-settings dialog that other units read. One
// instance, `Settings`; a test resets it with `Settings = TSettings{}`.
// Every member starts with the value the program has before the settings
// file is read (the start-up state), so `TSettings{}` is that state.
//
// Values kept here for the settings file but owned by other units live in
// those units: the header globals (`Header`: plot mode, wiggle scales, axis
// titles and their user flags, the distance dimension), the plot settings
// (`PlotSettings`), the palette number (`Palettes`) and the layer-show
// colours (`LayerCodeTable`). The saved sizes and view states of windows
// that have no unit of their own yet are grouped below by window.
#pragma once
#include "platform/FontValue.h"

#include <array>
#include <cstdint>
#include <string>

// Saved state of the 2D data-analysis window.
struct TDataAnalysisWindowSettings {
  // 0 means no stored size.
  std::int32_t DataAnalysisWindowWidth = 0;
  std::int32_t DataAnalysisWindowHeight = 0;
  // The last opened files of the window's file menu, entries 1..4 at [0..3].
  std::array<std::string, 4> RecentFiles{};
  bool ShowColorBars = false;
  bool ShowAmplitudes = false;
  bool ShowPickPanel = false;
  bool ShowHypPanel = false;
};

struct TBoreholeWindowSettings {
  std::int32_t BoreholeWindowWidth = 0;
  std::int32_t BoreholeWindowHeight = 0;
};

struct TWiggleWindowSettings {
  std::int32_t WiggleWindowWidth = 0;
  std::int32_t WiggleWindowHeight = 0;
};

// Saved state of the 3D data-interpretation window.
struct TThreeDInterpretationWindowSettings {
  std::int32_t ThreeDInterpretationWindowWidth = 0;
  std::int32_t ThreeDInterpretationWindowHeight = 0;
  std::int32_t ThreeDSorting = 1;
  // Exactly one display mode is set after the settings file is read.
  bool ThreeDDisplayMode1 = false;
  bool ThreeDDisplayMode2 = true;
  bool ThreeDShowName = false;
};

struct TCubeDisplayWindowSettings {
  std::int32_t CubeDisplayWindowWidth = 0;
  std::int32_t CubeDisplayWindowHeight = 0;
};

struct TVelocityAnalysisWindowSettings {
  std::int32_t VelocityAnalysisWindowWidth = 0;
  std::int32_t VelocityAnalysisWindowHeight = 0;
  std::int32_t VelocityReflectionType = 0;
};

// Saved state of the modelling window.
struct TModellingWindowSettings {
  std::int32_t ModellingWindowWidth = 0;
  std::int32_t ModellingWindowHeight = 0;
  // The window's "raster" check box (on unless the file says "1").
  bool DoFDRasterCheck = true;
  std::int32_t ModellingSecCoord = 0;
};

struct TTravelTimeWindowSettings {
  std::int32_t TravelTimeWindowWidth = 0;
  std::int32_t TravelTimeWindowHeight = 0;
};

struct TIntChoiceWindowSettings {
  std::int32_t IntChoiceWindowWidth = 0;
  std::int32_t IntChoiceWindowHeight = 0;
};

struct TFixedArrayWindowSettings {
  std::int32_t FixedArrayWindowWidth = 0;
  std::int32_t FixedArrayWindowHeight = 0;
};

struct TPickSaveSettings {
  std::int32_t PickSaveClose = 0;
};

// Controls of the global settings dialog that other units read directly and
// that have no global of their own. The dialog keeps them up to date; code
// that runs without the dialog reads the values they were created with.
struct TGlobalSettingsControls {
  // "* sym", "- sym", "line" (item index); stored as "pick symbol".
  std::int32_t PickSymbols = 0;
  bool ShowPickDifferences = false;
  bool UsePickDiffDistance = false;
  bool SaveCoreFile = false;
  bool SaveVLAFile = false;
  bool CoreAutoLoad = false;
  // "ignore", "show", "use f.colors" (item index).
  std::int32_t CoreQuality = 0;
  bool SaveVel2DMFiles = false;
  bool CoreUseXYTraceHeaderCoordinates = false;
  // Texts of edits the layer show and the velocity window convert themselves.
  std::string ThickLineEdit = "2";
  std::string CMPNMOEnsemblesFactor = "100";
  std::string CMPAnalysisFactor = "100";
  bool CMPUpdate = false;
  bool ModUseCodeForTravelTimeDiscrimation = false;
  bool ModUseShotForTravelTimeDiscrimation = false;
  // Default distance dimension: 0 "METER", 1 "FOOT" (item index).
  std::int32_t ModDefDistDim = 0;
  // "rectangle", "dashed line" (item index); stored as "marker type".
  std::int32_t MarkerType = 0;
  // The layer-show code (1..100) whose colour and flags the dialog shows.
  std::int32_t LayerShowColorEdit = 1;
};

inline constexpr const char* kDefaultDistanceDimensionItems[2] = {"METER", "FOOT"};

struct TSettings {
  // Number format: the first character of the "decimal separator" key.
  // Kept in step with platform::SetDecimalSeparator by SetDecimalSeparatorSetting.
  char DecimalSeparator = '.';
  // Axis words: 0 English, 1 German.
  std::int32_t AxisLanguage = 0;
  bool AxisLanguageEnglish = true;
  // Name of the selected import format ("RADAN", "SEGY", ...).
  std::string ImportFormatName;
  // Velocity used for depth axes, in metres per nanosecond of the velocity unit.
  float PlotVelocity = 0.1f;
  std::string VelocityDimension = "m/ns";
  // Largest byte size of an off-screen bitmap, and the pixel count it
  // allows at the screen's depth (see UpdateMaxBitmapPixels).
  std::int32_t BitmapSizeLimit = 16709980;
  std::int32_t MaxBitmapPixels = 16709980 / 4;
  // "filefilter check" and the name filters of the file choices.
  std::int32_t FileFilterCheck = 0;
  std::string FileNameFilter;
  std::string SecondFileNameFilter;
  // The four shared fonts; a new font is the default sans at 8 points.
  platform::TFontValue TextFont{"Arial", 7, 0, 0};
  platform::TFontValue NumberFont{"Small", 8, 0, 0};
  platform::TFontValue ReportFont{"Arial", 8, 0, 0};
  platform::TFontValue SymbolFont{"Arial", 8, 0, 0};
  // The "check disk space" box of the global settings dialog: read directly
  // by every writer of parameter files, trace records and bitmaps.
  bool CheckDiskSpace = false;
  // Project and program folders (absolute, no trailing "/").
  std::string ProjectDirectory;
  std::string ProgramDirectory;
  std::string ProgramDataDirectory;
  // "64bit processing" of section "global settings": 1 lets the large
  // migrations run in the external 64-bit processing program.
  std::int32_t Use64BitProcessing = 1;
  // The device behind the serial port items "3" and "4" (keys "COM3" and
  // "COM4", read from the settings file); items "1" and "2" are the device
  // entries "COM1"/"COM2" (DeviceSettings). Entries 0 and 1 are not used.
  std::array<std::string, 4> SerialPortDevices{"/dev/ttyS0", "/dev/ttyS1", "/dev/ttyS2", "/dev/ttyS3"};

  // Layout and module flags of the run, set at start-up from the title.
  bool CompactLayout = false;
  bool CrossholeLayout = false;
  bool CrossholeFromModuleMenu = false;
  bool FirstActivation = true;
  bool DataAnalysisModuleOn = true;
  bool CmpProcessingModuleOn = true;
  bool ThreeDModulesOn = true;
  bool ModellingModuleOn = true;
  bool TravelTimeModuleOn = true;
  // Colour depth of the screen (read from the display at start-up).
  std::int32_t ScreenBitsPerPixel = 32;

  // Saved window states.
  TDataAnalysisWindowSettings DataAnalysis;
  TBoreholeWindowSettings Borehole;
  TWiggleWindowSettings WiggleWindow;
  TThreeDInterpretationWindowSettings ThreeDInterpretation;
  TCubeDisplayWindowSettings CubeDisplay;
  TVelocityAnalysisWindowSettings VelocityAnalysis;
  TModellingWindowSettings Modelling;
  TTravelTimeWindowSettings TravelTime;
  TIntChoiceWindowSettings IntChoice;
  TFixedArrayWindowSettings FixedArray;
  TPickSaveSettings PickSave;

  // Import settings.
  std::int16_t MinMarkerValue = -8065;
  std::int16_t MaxMarkerValue = -4352;
  std::int32_t LatLongStoreCode = 1;
  bool ImportReadStartTime = false;
  bool ImportApplyProcessingFlow = false;
  bool ImportSwapBytes = false;
  std::int32_t FreeFileHeaderSize = 1024;
  std::int32_t FreeTraceHeaderSize = 256;
  bool ImportUseDirectory = false;
  bool ImportReadCoordinates = false;
  bool ImportTimeIncrementInPs = false;

  // Export settings.
  std::string ExportFormatName;
  std::int32_t ExportBitmapXSize = 0;
  std::int32_t ExportBitmapYSize = 0;

  // Folders of the settings file.
  std::string ProjectRootDirectory;
  std::string ImportDirectory;
  std::int32_t WorkingDirectoryMode = 0;

  // Values of the global settings dialog. Colours are 0x00BBGGRR; the
  // integer switches mirror check boxes (1 checked).
  std::int32_t PlotDelay = 2;
  std::uint32_t PicksColor = 0x0000FF;
  std::uint32_t SecPicksColor = 0;
  std::uint32_t InactivePicksColor = 0;
  // The image scrolls by 1/ScrollSize of its size.
  std::int32_t ScrollSize = 10;
  std::int32_t CurrentScrollSize = 10;
  std::int32_t SynchronizeScrolling = 0;
  std::int32_t ActualizeScreen = 0;
  std::int32_t ReadExistingParFiles = 0;
  std::int32_t PickDisplayEvery = 1;
  std::int32_t PickCorrectTraces = 5;
  std::int32_t PickDecimalPlaces = 6;
  std::int32_t PickPlaces = 14;
  bool PickUseCode = false;
  bool PickUseLayerShowColors = false;
  bool PlotPicksOnSecondLine = false;
  // SCSI tape: wait in milliseconds and the target id.
  std::int32_t ScsiWait = 2000;
  std::int32_t ScsiWaitCurrent = 2000;
  std::int32_t ScsiId = 8;
  float CmpDisplayScale = 0.33f;
  std::int32_t CmpCurvesSize = 100;
  std::uint32_t CmpCurvesColor = 0x0000FF;
  std::int32_t CmpCurvesPenSize = 1;
  std::int32_t CmpRepaintImages = 0;
  std::string ConstructionChangeMarker = "construction change";
  std::int32_t MarkerType = 0;
  std::int32_t CoreBarSize = 10;
  std::int32_t PickCorrXYCoordBin = 100;
  std::int32_t CommentMarkerTextbox = 0;
  std::int32_t CommentMarkerGpsFile = 0;
  std::int32_t PickSymbol = 0;
  std::int32_t ShowBorder = 0;
  std::int32_t ShowLabel = 1;
  // Key of the web-map service; there is no built-in key. A secret: never
  // logged, shown masked, stored only in the owner-readable settings file.
  std::string GpsMapApiKey;
  std::int32_t GpsMapOwnKey = 0;
  // Where the web map takes its tiles: a URL template with {z}, {x}, {y}
  // (and {key} for GpsMapApiKey) or a folder of <z>/<x>/<y>.png tiles;
  // empty shows the map objects on a plain background.
  std::string GpsMapTileSource;

  // Set through the dialog's default distance dimension (METER / FOOT) and
  // read by the modelling and travel-time windows; not stored.
  std::string DefaultDistanceUnitText = "m";
  float LightVelocity = 0.3f;
  float TravelTimeLineMaxDistance = 1000;

  // A/D acquisition settings, only stored and restored.
  std::string AdApparatus;
  std::string AdCard;
  std::string AdInputRange;
  std::string AdScanRate;
  float AdHighTrigger = 2;
  float AdLowTrigger = 0.5f;
  std::int32_t AdDeviceNumber = 1;
  std::int32_t AdTriggerDelay = 2;
  std::int32_t AdApplicationDelay = 10;
  std::int32_t AdWarningDelay = 50000;

  // Live controls of the global settings dialog.
  TGlobalSettingsControls Dialog;
};

inline TSettings Settings;

// Sets the decimal separator of the settings and of every float conversion;
// a digit, sign, exponent letter or invisible character leaves it as it was.
void SetDecimalSeparatorSetting(char separator);

// Heights below 200 pixels of the data-analysis, 3D-interpretation,
// velocity-analysis, modelling, travel-time and fixed-array windows become
// 0 (no stored size); widths are kept.
void ClearShortWindowHeights();

// The absolute name of a settings or scratch file of the program-data
// folder. While that folder is not set (before start-up, in a test that
// sets no folders) the name lies in a folder of this process under the
// system's temporary folder, never in the working folder.
std::string ProgramDataFile(const std::string& name);

// MaxBitmapPixels := BitmapSizeLimit div bytes per pixel of the screen
// (1 below 8 bits per pixel).
void UpdateMaxBitmapPixels();

// Chooses the default distance dimension: item 0 METER gives the unit text
// "m" and the modelling wave speed 0.3, item 1 FOOT gives "ft" and 0.762.
void SelectDefaultDistanceDimension(std::int32_t item);

// Puts the stored choices into the dialog's controls (run when the dialog is
// created, after the settings file was read): FOOT when the distance
// dimension is "FOOT", the pick symbol when it is 0..2, the marker type when
// it is 0 or 1.
void InitGlobalSettingsControls();
