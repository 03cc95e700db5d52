// The 3D data-interpretation window `TKor3DAnalysis` (instance
// `Windows.Kor3DAnalysis`, caption "Korvexw - 3D-datainterpretation"), made
// by the main window on first use and released when closed: a 3D file of
// ROHDATA or PROCDATA is read into memory and shown as x-cuts, y-cuts or
// time slices, one cut scrolled with the track bar (or autoscrolled), up to
// 25 cuts in windows, or the three cuts of the xyz view in five groupings;
// with smoothing, step, scroll range, zoom, amplitude scale, palette, colour
// bars and distortion-free display. The view state, layout and cut building
// are analysis3d/; the reader and the renderer volume3d/.
#pragma once
#include "analysis3d/Cursor3D.h"
#include "analysis3d/View3DState.h"
#include "graphics/Canvas.h"
#include "graphics/DIBSurface.h"
#include "volume3d/CubeRender.h"
#include "volume3d/CutCores.h"
#include "volume3d/CutExportNames.h"
#include "volume3d/Volume3DArray.h"
#include "windows/shell/WindowRegistry.h"

#include <QPoint>
#include <QSize>
#include <QPointer>

#include <array>
#include <functional>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

struct TSliceRenderResult;
struct T3DWindowRectInput;

class QAbstractButton;
class QAction;
class QButtonGroup;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QMenu;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class QScrollBar;
class QScrollArea;
class QSlider;
class QSpinBox;
class QToolButton;
class TImageMouseView;
class TKor3DTools;
class TClickLabel;
class TCreateMPEGFile;
class QImage;
class TPalette;

class TKor3DAnalysis : public TLanguageMenuForm {
  Q_OBJECT
public:
  explicit TKor3DAnalysis(QWidget* parent = nullptr);
  ~TKor3DAnalysis() override;

  // Life cycle.
  void FormShow();
  void FormActivate(QObject* sender = nullptr);
  void FormResize(QObject* sender = nullptr);
  void FormClose() override;
  void SetInitialValues();

  // Open commands.
  void LoadDataClick(QObject* sender);
  void SpeedButton18Click();

  // View set-up, layout, replot.
  void Set3DView(QObject* sender, bool recompute, std::int32_t box, bool prepareWindows, bool relayout);
  void Show3DViewState();
  void Read3DViewRangeEdits();
  void Layout3DViewBoxes();
  // Width of the options panel: its design width, or what its edits need.
  int SideWidth() const;
  void Layout3DXYZBoxes();
  void PlotButtonClick(QObject* sender = nullptr);
  void Replot3DView(std::int32_t cut, bool resetRanges, std::int32_t box, const T3DSmallIntArray& volume);
  void ReplotBoxes();
  // The axis titles of the shown cut kind (header globals) and whether its
  // axes are distances or time.
  void Actualize3DAxisNames();
  // Replot3DView without a volume: the 2D line of the scroll bar or of
  // window `cut`, read from its file.
  void Replot2DLine(std::int32_t cut, bool resetRanges, std::int32_t box);
  bool DrawBoxImage(std::int32_t box, bool xyzBox, std::size_t range, T3DCutKind kind, const std::string& lineFile,
                    TRect& rect, TSliceRenderResult& result);
  void Reset1Click();

  // Controls.
  void CutKindClick(T3DCutKind kind);
  void SpeedButton4Click();
  void SpeedButton5Click();
  void SpeedButton25Click();
  void SpeedButton6Click();
  void TrackBar2Change();
  void SpeedButton10Click();
  void SpeedButton8Click();
  void SpeedButton9Click();
  void SmoothingEditChange();
  void StepEditChange();
  void ScrollStartEditChange();
  void ScrollEndEditChange();
  void ZoomClick(bool increase);
  void SpeedButton11Click();
  void AmplScaleSpinClick(bool up);
  void AmplScaleEditChange();
  void PredefinedPalettesChange(int item);
  void ShowColorBarsClick();
  void EffectsClick(QObject* sender);
  void WindowCombinationsChange();
  void SortGroup1Click();
  // The loaded 2D lines in the order of SortGroup2, then shown again.
  void SortChosenLineFiles();
  void SortGroup2Click();
  void ShowWindowNamesClick();
  void XYZCutsGroupingClick(QObject* sender);
  void DepthAxisSizeXYZClick();
  void DistortionFreeClick();
  void XYZTrackBarChange(QSlider* bar, QSpinBox* edit);
  void XYZTrackEditChange(QSlider* bar, QSpinBox* edit);

  // The volume replots read (the secondary for box 2 and envelope slices).
  const T3DSmallIntArray& VolumeOfBox(std::int32_t box) const;

  // Menus.
  QAction *rohdata1 = nullptr, *procdata1 = nullptr, *procdatafilter1 = nullptr, *N3Dfile1 = nullptr;
  QAction *Plot2 = nullptr, *Reset1 = nullptr, *ShowColorBars = nullptr, *ShowAmplitudes = nullptr,
          *ManualZoom1 = nullptr, *minmaxvalues1 = nullptr, *Effects1 = nullptr, *exit1 = nullptr,
          *printer1 = nullptr;
  // Panel1.
  QWidget* Panel1 = nullptr;
  QToolButton *SpeedButton1 = nullptr, *SpeedButton2 = nullptr, *SpeedButton3 = nullptr, *SpeedButton25 = nullptr,
              *SpeedButton4 = nullptr, *SpeedButton5 = nullptr, *SpeedButton19 = nullptr, *SpeedButton6 = nullptr,
              *SpeedButton18 = nullptr, *SpeedButton11 = nullptr, *SpeedButton12 = nullptr,
              *SpeedButton15 = nullptr, *SpeedButton16 = nullptr, *SpeedButton17 = nullptr;
  // The captions beside the x-cuts and y-cuts buttons; a click on one acts
  // as its button.
  TClickLabel *yscansLabel = nullptr, *XScansLabel = nullptr;
  QToolButton* PlotButton = nullptr;
  QToolButton* Effects = nullptr;
  QLineEdit* AmplScaleEdit = nullptr;
  QSpinBox* AmplScaleSpin = nullptr;
  QComboBox* PredefinedPalettes = nullptr;
  // Options column.
  QGroupBox* ScrollGroupBox = nullptr;
  QGroupBox* ScrollGroupBox1 = nullptr;
  QLabel *XStartLabel = nullptr, *XEndLabel = nullptr, *YStartLabel = nullptr, *YEndLabel = nullptr,
         *ScrollStartLabel = nullptr, *ScrollEndLabel = nullptr;
  QLineEdit *XStartEdit = nullptr, *XEndEdit = nullptr, *YStartEdit = nullptr, *YEndEdit = nullptr,
            *ScrollStartEdit = nullptr, *ScrollEndEdit = nullptr;
  QLineEdit *SmoothingEdit = nullptr, *StepEdit = nullptr;
  QLabel *SmoothingText = nullptr, *StepEditText = nullptr, *WindowCombinationLabel = nullptr;
  QComboBox* WindowCombinations = nullptr;
  QGroupBox* SortGroup1 = nullptr;
  QButtonGroup* SortGroup1Buttons = nullptr;
  QGroupBox* SortGroup2 = nullptr;
  QButtonGroup* SortGroup2Buttons = nullptr;
  QCheckBox *ShowWindowNames = nullptr, *DistortionFree = nullptr;
  // The xyz view's group.
  QGroupBox* XYZCutsGroupBox = nullptr;
  QButtonGroup* XYZCutsGrouping = nullptr;
  QCheckBox *DistortionFreeXYZ = nullptr, *DepthAxisSizeXYZ = nullptr, *XYZCutsMouseWheel = nullptr;
  QSlider *XTrackBar = nullptr, *YTrackBar = nullptr, *ZTrackBar = nullptr;
  QSpinBox *XTrackEdit = nullptr, *YTrackEdit = nullptr, *ZTrackEdit = nullptr, *XYZStepRangeEdit = nullptr,
           *XYZSmoothingEdit = nullptr;
  // The view.
  QLabel* Image1Info = nullptr;
  std::array<QScrollArea*, 4> ScrollBoxes{};
  std::array<TImageMouseView*, 4> ImageViews{};
  QSlider* TrackBar2 = nullptr;
  QWidget* Panel5 = nullptr;
  QToolButton *SpeedButton8 = nullptr, *SpeedButton9 = nullptr, *SpeedButton10 = nullptr;
  QPlainTextEdit* ScrollMemo = nullptr;
  QLabel* ColorBarsImage = nullptr;
  // The small cube sketches of where the shown cuts lie: CubeImage beside
  // the windows and the scrolled cut, CubeImageXYZ in the xyz view's group.
  QLabel *CubeImage = nullptr, *CubeImageXYZ = nullptr;
  TImage CubeSketch{80, 80}, CubeSketchXYZ{80, 80};
  // Marks `cut` of the current cut kind in the sketch, cleared first when `clear`.
  void DrawCutSketch(bool xyz, std::int32_t cut, bool clear);
  // Set while the window's picture is drawn elsewhere: the activation then
  // hides Image1 instead of repainting it.
  bool Kor3DDisplayFlag = false;
  // The colour bar of the cuts, shown in ColorBarsImage with "&ColorBars".
  TImage ColorBarsPicture{1, 1};

  // Images 1..3 and their clean copies.
  std::array<TImage, 4> Images, WorkImages;
  TDIBSurface Surface{1, 1};
  std::unique_ptr<TPalette> AppPalette;

  // What "OpenFileDialog1" returned; its title, folder and filter of the last run.
  std::vector<std::string> OpenDialogFiles;
  std::string OpenDialogTitle, OpenDialogFolder, OpenDialogFilter;
  // Replots of box 1 so far (a track bar move to the same cut adds none).
  std::int32_t ReplotCount = 0;
  // The cut of the last replot of each box.
  std::array<std::int32_t, 4> LastCutNumber{};

  // Picking on cuts: the pick panel, its handlers, the mouse side of
  // picking (Kor3DAnalysisPicking.cpp).
  void BuildPickControls();
  bool PickingActive() const;
  void HandlePickMouseDown(std::int32_t image, int x, int y, Qt::MouseButton button);
  void HandlePickMouseMove(std::int32_t image, int x, int y);
  void HandlePickMouseUp();
  void AfterCutDrawn(std::int32_t box, bool xyzBox, const TRect& rect, float unitsPerPixelX, float unitsPerPixelY);
  void ReadPickPanel();
  void SpeedPickClick();
  void ManualPickClick(QObject* sender);
  void ResetPickClick();
  void ResetActCutPickClick(QObject* sender);
  void PickShow3DCubeClick();
  void TakeOverPickClick();
  void SpeedButton20Click(QObject* sender);
  void TakeOverPicks(std::int32_t w);
  // After a step forward of the autoscroll or an xyz track bar.
  void TakeOverAfterStep(std::int32_t w);
  void RemoveAllDoublePicksButtonClick(QObject* sender);
  void PickShowXYProjectionClick();
  // The line map's pick xy-projection drawn again when it is shown.
  void RefreshPickProjection();
  void PickCorrectAllButtonClick(QObject* sender);
  void CorrectPicksChange();
  void PickCodeEditChange();
  void UsePickCodeClick();
  void PickCodeColorClick();
  void PickCodesShowClick();
  void PickCorrectApplyToAllCodesClick();
  void SavePickClick();
  void LoadPickClick();
  void Picksfor3Dfile1Click();
  // View "&Picks": pick files drawn over the 2D lines they belong to. The
  // chosen files are listed by name in the generate panel's list box
  // (ListBox1), their folder apart.
  void Picks1Click();
  void DrawPickOverlayFiles(TImage& image, const std::string& lineFile, const TRect& rect, double viewXStart,
                            double viewYStart, double viewYEnd, float xUnitsPerPixel, float yUnitsPerPixel);
  QAction* Picks1 = nullptr;
  std::int32_t PickOverlayFileCount = 0;
  std::string PickOverlayDirectory;
  QToolButton *SpeedPick = nullptr, *ManualPick = nullptr, *ContinuousPick = nullptr, *SetButton = nullptr,
              *ChangeButton = nullptr, *RemoveButton = nullptr, *TakeOverPick = nullptr, *ResetPick = nullptr,
              *ResetActCutPick = nullptr, *RemoveAllDoublePicksButton = nullptr,
              *RemoveActDoublePicksButton = nullptr, *SpeedPickUp = nullptr, *SpeedPickDown = nullptr,
              *PickCorrectActButton = nullptr, *PickCorrectAllButton = nullptr, *PickCodeColor = nullptr,
              *PickCodesShow = nullptr, *PickCorrectApplyToAllCodes = nullptr, *SavePick = nullptr,
              *LoadPick = nullptr, *SpeedButton20 = nullptr, *SpeedButton21 = nullptr;
  QWidget* PickPanel = nullptr;
  QSpinBox *NthTraceEdit = nullptr, *PickCodeEdit = nullptr;
  QCheckBox *PickAutoCorrect = nullptr, *ResetTakeOverOnlyActCode = nullptr, *PickShow3DCube = nullptr,
            *PickShowXYProjection = nullptr, *AutoPick = nullptr, *UsePickCode = nullptr;
  QComboBox* CorrectPicks = nullptr;
  QLabel* ActPickCode = nullptr;
  QPlainTextEdit* PickCodeList = nullptr;
  QAction* Picksfor3Dfile1 = nullptr;
  // The filter item (1..) the pick-file dialogs returned.
  std::int32_t OpenDialogFilterIndex = 1;
  std::int32_t PickMoveCount = 0;
  // Load commands, cursor read-outs, mouse and keys, overlays, menu commands and tool entries
  void BuildCommandControls();
  void InstallMouseHandlers();
  void SpeedButton22Click(QObject* sender);
  void Second3DFileClick();
  void overlaid3Dfile1Click();
  void ShowTimeSliceInAdditionClick();
  void interactivechoice1Click();
  void ShowSubdivisionButtons(std::int32_t part, std::int32_t count);
  void NoteCutGeometry(std::int32_t box, const TRect& dataRect, double unitsPerPixelX, double unitsPerPixelY);
  T3DCursorResult CursorToCutCoordinates(std::int32_t& x, std::int32_t& y, bool nthColumn, std::int32_t box);
  void Image1MouseDown(std::int32_t box, std::int32_t x, std::int32_t y, int button);
  void Image1MouseMove(std::int32_t box, std::int32_t x, std::int32_t y, int buttons);
  void Image1MouseUp(std::int32_t box, std::int32_t x, std::int32_t y, int button);
  bool FormKeyDown(int key);
  bool FormKeyPress(int key);
  void ScrollBox1Click();
  void Autoscroll1Click();
  void Options1Click();
  void StatGlassButtonClick(QObject* sender);
  void StatGlassWinButtonClick();
  void Arrow1Click(QAction* item);
  void FontClick(QAction* item);
  void N3Dcube1Click(QObject* sender);
  void symbols1Click();
  // "model contours": the model of a file over the cuts of the primary
  // (ModelData) and of the secondary file (SecondModelData), as the bytes of
  // the model record.
  void modelcontoursprimaryfile1Click();
  void modelcontourssecondaryfile1Click();
  bool ChooseModelFile(std::vector<std::uint8_t>& model);
  std::vector<std::uint8_t> ModelData, SecondModelData;
  std::string ModelFileName;
  QAction *modelsurfaces1 = nullptr, *modelcontoursprimaryfile1 = nullptr, *modelcontourssecondaryfile1 = nullptr;
  // Where the cores lay in the cut of window 1 at its last replot: a press
  // hit-tests them there.
  TCoreCutPlacement CoreHitPlacement;
  bool CoreHitPlacementValid = false;
  // With "&Core data/1D models": the core layer under a press of Image1
  // chosen for the velocity adaptation.
  void HitTestCores(std::int32_t x, std::int32_t y);
  void Coredata1Click();
  void HypEdit1Change();
  void SaveCoreAdaptationClick();
  void VelocityEditChange();
  void FileHeader1Click();
  void gpsmap3DClick();
  // The time slice of box 1 (its data area dataRect) on the web map.
  void ShowGpsMapTimeSlice(const TRect& dataRect);
  // The web map's "view in 3D-menu": the map shown in box 2, or taken away.
  void GpsMapViewOn3DClick(bool shown);
  // Box 2 shows the web map ("view in 3D-menu"): no cut is drawn there.
  bool GpsMapInBox2() const;
  // The second box given back when the map took it for itself.
  void ReleaseGpsMapBox2();
  bool GpsMapHoldsBox2 = false;
  // "show timeslice in add." beside a scrolled x- or y-cut: box 2 shows the
  // time slice at the sample under the cursor, the cursor marked by a cross.
  bool CompanionCutShown() const;
  void ShowCompanionCut();
  // Beside slices (beside y-cuts of FD snapshots) the companion is the pair
  // of cuts through the cursor across box 1's cut, in two windows of box 2.
  void RenderCrossCutCompanion(bool fdSnapshots);
  bool CompanionCutPerpendicular = false;
  bool CompanionFromTrackBar = false;
  std::int32_t CompanionCutCount = 0;
  QPoint CompanionCrossPixel;
  // The cursor's marks in the two windows of the pair across box 1's cut.
  std::array<QPoint, 2> CompanionCrossPixels{};
  // Points of the last slice painted onto the exact map view.
  std::int32_t GpsSlicePointsPainted = 0;
  void Import3DFileClick();
  void Import2DLinesClick();
  void EnterScan3DClick();
  // After the scan tool: its 3D file shown, time slices from its envelope.
  void TakeOverScanToolFile();
  void enter3DFixedArrayClick();
  // The processing dialog of the load commands (primary group, secondary
  // group); unset: the load-time processing stays as it is.
  std::function<void(bool primaryGroup, bool secondaryGroup)> Show3DProcessingDialog;

  QAction *vaveDov3U1 = nullptr, *rohdata2 = nullptr, *procdata2 = nullptr, *procdatafilter2 = nullptr,
          *VaveDov3U2 = nullptr, *rohdata3 = nullptr, *procdata3 = nullptr, *procdatafilter3 = nullptr,
          *interactivechoice1 = nullptr, *Second3DFile = nullptr, *overlaid3Dfile1 = nullptr;
  QCheckBox* ShowTimeSliceInAddition = nullptr;
  QToolButton *SpeedButton22 = nullptr, *SpeedButton23 = nullptr;
  QPlainTextEdit *ShowCoordinates = nullptr, *ShowCuts = nullptr;
  QAction *ProjectDir1 = nullptr, *FileHeader1 = nullptr, *Import3DFile = nullptr, *Import2DLines = nullptr,
          *EnterScan3D = nullptr, *enter3DFixedArray = nullptr, *Autoscroll1 = nullptr;
  QAction *Options1 = nullptr, *MagnifyingGlass1 = nullptr, *N3Dcube1 = nullptr, *symbols1 = nullptr,
          *Coredata1 = nullptr, *gpsmap3D = nullptr;
  // The replot the plot options ask for when they apply (in no menu): the
  // cube then redraws only with "update" ticked.
  QAction* plot1 = nullptr;
  // What the plot options reach of this window: its replot, reset,
  // palette, cube display and distortion-free option.
  void InstallPlotOptionsHooks();
  void RemovePlotOptionsHooks();
  // "english"/"german" are the language menu's of the base form.
  QAction *Textfont1 = nullptr, *Numberfont1 = nullptr, *Symbolfont1 = nullptr, *globalsettings1 = nullptr,
          *info1 = nullptr, *Arrow1 = nullptr, *Cross1 = nullptr, *LargeCross = nullptr, *About1 = nullptr,
          *Content1 = nullptr;
  QToolButton *SpeedButton7 = nullptr, *SpeedButton14 = nullptr, *Options1SpeedButton = nullptr,
              *StatGlassButton = nullptr, *StatGlassWinButton = nullptr;
  QLineEdit* VelocityEdit = nullptr;
  QGroupBox* CoreAdaptations = nullptr;
  QLineEdit* HypEdit1 = nullptr;
  QCheckBox* CoreAdaptationChangeAll = nullptr;
  QPushButton* SaveCoreAdaptation = nullptr;
  // The load kind's 2D files, the interaction state of the mouse.
  std::vector<std::string> ChosenLineFileNames;
  std::int32_t Chosen2DFileCount = 0;
  std::string DataFileBaseName, SymbolFileName;
  bool Zoom3DRectangleStarted = false;
  double Zoom3DStartX = 0, Zoom3DStartY = 0;
  std::int32_t Zoom3DAnchorPixelX = 0, Zoom3DAnchorPixelY = 0, Cursor3DLastPixelX = 0, Cursor3DLastPixelY = 0;
  std::int32_t Zoom3DStartWindow = 0, Image3DMouseMoveCount = 0;
  bool MagnifierActive = false;
  float WindowMagnifierZoom = 0;
  // The plot options before the web map was opened from here.
  bool SavedFlipYAxis = false, SavedShowAxis = true;
  // Presses handed to picking and the large cross's redraws (tests read them).
  std::int32_t PickPressCount = 0, LargeCrossDrawCount = 0, SubdivisionReads = 0;
  // The core (HitCoreLayer) and its layer (HitCoreIndex) last hit on a cut.
  std::int32_t HitCoreLayer = 0, HitCoreIndex = 0;
  // The generate-3D panel, the time-slice dialog and their panel commands
  // (Kor3DAnalysisGenerate.cpp).
  void BuildGenerateControls(QMenu* menu);
  void Load2Click();
  void Construction3DTypeChange();
  void CreateSortByFilenamesClick();
  void GenerateLoadDataButtonClick();
  void GetGenerate3DParameters(bool& conversionError);
  void ShowGenerate3DParameters();
  void StartGenerateClick();
  void CancelGenerateClick();
  void GenerateCreateXYCoordinatesClick();
  void ShowLinesGenerateClick();
  void ProjectStatisticsClick();
  void GenerateTimeslicesfrom2Dlines1Click();
  QAction *Load2 = nullptr, *GenerateTimeslicesfrom2Dlines1 = nullptr;
  QGroupBox *GenerateGroupBox = nullptr, *Generate3DCoordinates = nullptr, *Generate3DTimeRange = nullptr,
            *EquidistantGroupBox = nullptr;
  QComboBox *Construction3DType = nullptr, *GenerateFilepath = nullptr, *GenerateSortingBox = nullptr,
            *GenerateInterpolationBox = nullptr;
  QLineEdit *GenerateFileFilterEdit = nullptr, *FileName3DEdit = nullptr, *LineIncrementEdit = nullptr,
            *GenerateXStartEdit = nullptr, *GenerateXEndEdit = nullptr, *GenerateYStartEdit = nullptr,
            *GenerateYEndEdit = nullptr, *GenerateXRasterEdit = nullptr, *GenerateYRasterEdit = nullptr,
            *GenerateXInterpolEdit = nullptr, *GenerateYInterpolEdit = nullptr, *GenerateTimeEndEdit = nullptr,
            *InputScalingEdit = nullptr;
  QSpinBox *TimeIncrementSpinEdit = nullptr, *AddXYScansApplyMeanFilterSize = nullptr;
  QListWidget* GenerateListBox1 = nullptr;
  QRadioButton *CreateSortByFilenames = nullptr, *CreateSortByCoordinates = nullptr;
  QCheckBox *UpdateTraceheaderCoordinates = nullptr, *AddXYScansByXOR = nullptr,
            *AddXYScansApplyMeanFilter = nullptr;
  QPushButton *GenerateLoadDataButton = nullptr, *GenerateCreateXYCoordinates = nullptr,
              *ShowLinesGenerate = nullptr, *ProjectStatistics = nullptr, *StartGenerate = nullptr,
              *CancelGenerate = nullptr;
  // The folder of the listed 2D files and their number; the line increment
  // of the equidistant build.
  std::string Generate3DFileDirectory;
  std::int32_t ChosenFileCount = 0;
  float GenerateLineIncrement = 0;
  // What the generate panel's "load 2D-files" dialog returned.
  std::vector<std::string> GenerateDialogFiles;
  // The panel's switches as their last change left them; "Start" runs with them.
  struct TGenerateSwitches {
    bool RawData = true, UpdateTraceHeaders = false, AddByMaxAbs = false, MeanFilter = false;
  } GenerateSwitches;
  // Display processing, shift and normalize tables, the individual cut
  void BuildProcessingControls();
  void Apply3DProcessingClick(QObject* sender = nullptr);
  void HistogramEqualizationClick();
  void ContrastStretchingClick();
  void SharpenEdgesClick();
  void ApplyCutProcessing(std::int32_t box, T3DCutKind kind, std::int32_t cut);
  void SetCutRenderFilters(struct TSliceRenderRequest& request) const;
  void Shift3DCutActiveClick();
  void Shift3DCutNumberChange();
  void Shift3DCutFieldChange(QObject* sender);
  void Shift3DCutSpinClick(bool up);
  void SaveShift3DCutsClick();
  void LoadShift3DCutsClick();
  void Normalize3DCutActiveClick();
  void Normalize3DCutNumberChange();
  void Normalize3DCutFieldChange(QObject* sender);
  void Normalize3DCutNormalizeModeClick();
  void Normalize3DCutSpinClick(bool up);
  void Normalize3DCutGenerateClick();
  void Normalize3DCutResetClick();
  void Normalize3DSetMaxClick();
  void SaveNormalize3DCutsClick();
  void LoadNormalize3DCutsClick();
  void Shift3Dcuts1Click();
  void Normalize3Dcuts1Click();
  void SpeedButton24Click();
  void IndCutX1Change();
  void GenerateIndCutClick(QObject* sender);
  void IndCutToleranceChange();
  void CloseIndCutClick();
  void DrawIndividualCutSketch(bool newPicture, bool drawCutPoints);

  class TKor3DProcessingForm* Kor3DProcessingForm = nullptr;
  QWidget* ProcessingPanel = nullptr;
  QToolButton *Apply3DProcessing = nullptr, *SpeedButton24 = nullptr;
  QCheckBox *Shift3DCutActive = nullptr, *Normalize3DCutActive = nullptr;
  QWidget* Panel6 = nullptr;
  QCheckBox *HistogramEqualization = nullptr, *ContrastStretching = nullptr, *SharpenEdges = nullptr,
            *MedianFilter = nullptr, *DilationErosionFilter = nullptr, *SquareAmplitudes = nullptr,
            *SquareAmplitudesUseMean = nullptr;
  QComboBox *FilterSize = nullptr, *SharpenEdgesStrength = nullptr;
  QAction *Shift3Dcuts1 = nullptr, *Normalize3Dcuts1 = nullptr;
  QGroupBox *ScrollProcessingBox = nullptr, *Shift3DCutBox1 = nullptr, *Normalize3DCutBox1 = nullptr;
  QSpinBox *Shift3DCutNumber = nullptr, *Shift3DCutStartCut = nullptr, *Shift3DCutEndCut = nullptr;
  QLabel *Shift3DCutStartLabel = nullptr, *Shift3DCutEndLabel = nullptr;
  QLineEdit* Shift3DCutShiftRange = nullptr;
  QToolButton *SpinButton1Up = nullptr, *SpinButton1Down = nullptr, *SpinButton2Up = nullptr,
              *SpinButton2Down = nullptr;
  QButtonGroup *Shift3DCutShiftMode = nullptr, *Normalize3DCutNormalizeMode = nullptr;
  QToolButton *SaveShift3DCuts = nullptr, *LoadShift3DCuts = nullptr, *SaveNormalize3DCuts = nullptr,
              *LoadNormalize3DCuts = nullptr, *Normalize3DCutGenerate = nullptr, *Normalize3DCutReset = nullptr,
              *Normalize3DSetMax = nullptr;
  QSpinBox *Normalize3DCutNumber = nullptr, *Normalize3DXCutStartEdit = nullptr, *Normalize3DXCutEndEdit = nullptr,
           *Normalize3DYCutStartEdit = nullptr, *Normalize3DYCutEndEdit = nullptr,
           *Normalize3DZCutStartEdit = nullptr, *Normalize3DZCutEndEdit = nullptr;
  QLabel *Label7 = nullptr, *NormalizeFactorLabel = nullptr, *NormalizeSmoothLabel = nullptr;
  QLineEdit *Normalize3DCutNormalizeFactorEdit = nullptr, *Normalize3DCutSmoothRangeEdit = nullptr;
  QGroupBox* IndCutGroupBox = nullptr;
  std::array<QSpinBox*, 9> IndCutPoints{}; // IndCutX1, IndCutY1, IndCutZ1, IndCutX2, ... IndCutZ3
  std::array<QLabel*, 3> IndCutPointTexts{}; // IndCutPoint1..3
  QLabel *IndCutAzimuth = nullptr, *IndCutDip = nullptr, *IndCutImage = nullptr, *Image15 = nullptr,
         *Image16 = nullptr;
  QSpinBox* IndCutTolerance = nullptr;
  QCheckBox* AutoGenerateIndCut = nullptr;
  QToolButton *GenerateIndCut = nullptr, *CloseIndCut = nullptr, *Cube3DCutSetToZero = nullptr,
              *Cube3DCutSetToMax = nullptr;
  // False while an editor fills its controls from the selected entry.
  bool CutEditorReplotEnabled = true;
  // "overlaid second 3D-file" is checked (the overlay is loaded).
  bool Overlaid3DFileChecked = false;
  // The point edits are being filled from PARM.TSL.
  bool IndCutReadingParameters = false;
  // The 3D-cube presentation: its controls, their handlers and the cube render.
  void BuildCubeControls();
  void ShowCubeControls();
  void SpeedButton19Click();
  // The first cube of a volume that does not fit its scroll box is shown
  // smaller, so that the whole cube is in view; later entries keep the
  // magnification the user set.
  void FitCubeToWindowOnce();
  std::string cubeFittedVolume_;
  void SBAngXChange();
  void CubeCutSizeXChange(QSpinBox* changed);
  void Save3DCubeParametersClick();
  void Get3DCubeParametersClick();
  void PlotCubeView(bool outlineOnly);
  TCubeControls CubeControlsOfWindow() const;
  // The picks and cores of the window in the geometry of the cube.
  TCubePickInput CubePickInputOfWindow() const;
  TCubeCoreInput CubeCoreInputOfWindow() const;
  // A left-button drag in the cube mode turns the cube.
  void CubeRotationDrag(std::int32_t x, std::int32_t y);
  // A press in the cube mode with "remove": the visible pick nearest the
  // mouse is removed; false when the press is not the cube's.
  bool CubePickMouseDown(std::int32_t x, std::int32_t y);
  bool CubeRotationDragActive = false;
  // The scroll planes of the cube: their step, and "switch", which keeps
  // the cut left behind in the cuts edit of its kind when the kind changes.
  void BuildCubeScrollControls();
  // The track bar inside the cube range of the cut kind.
  void ClampTrackBarToCube();
  QLabel* Cube3DScrollLabel = nullptr;
  QLineEdit* Cube3DScrollEdit = nullptr;
  QCheckBox* Cube3DScrollSwitchMode = nullptr;
  // Cube3DXCutsMax, Cube3DYCutsMax, Cube3DZCutsMax: "(" count ")" of the cuts of each kind.
  std::array<QLabel*, 3> CubeCutsMaxLabels{};
  // Copies, movie frames and cut exports of the view (and their panel).
  void BuildExportControls();
  void SpeedButton0Click(QObject* sender);
  void createMPEGfile1Click();
  void ExportToGeotiffClick();
  void ExportManualClick();
  void ExportAutoClick();
  void ExportToASCIIClick(QObject* sender);
  void ExportToKorvexClick();
  void ExportToKMLStartClick(QObject* sender);
  void KMLCreateBoxClick();
  void export1Click();
  void ExportToKorvexIndCutClick();
  // After a scrolled cut is drawn: the automatic export and the movie frame.
  void AfterScrolledCut();
  // The view re-drawn factor times larger; false when cancelled.
  bool EnlargeViewForCopy(QObject* sender, float& factor, bool askFactor, const char* tooBigMessage);
  // The shown cut as the profile DUMMYDAT.DAT of the project, at the
  // display's interpolation factors.
  bool WriteShownCutToDummyFile();
  QImage ComposeViewCopy();
  // A movie frame in the size the recording started with.
  QImage FitToMovieFrame(const QImage& picture);
  QSize MovieFrameSize;
  float CopyScaleFactor = 1;
  QToolButton* SpeedButton0 = nullptr;
  QAction *CopyToClipboard1 = nullptr, *CopyToFile1 = nullptr, *Image1ToClipboard1 = nullptr,
          *createMPEGfile1 = nullptr, *export1 = nullptr;
  TCreateMPEGFile* CreateMPEGFile = nullptr;
  std::string SaveImageFileName;
  int SaveImageFilterIndex = 5;
  QGroupBox *ExportGroupBox = nullptr, *KMLGroupBox = nullptr, *KMLCreateIcons = nullptr;
  QButtonGroup* ExportItems = nullptr;
  std::array<QRadioButton*, 4> ExportItemButtons{};
  QToolButton *ExportManual = nullptr, *ExportToKMLStart = nullptr, *ExportToKMLClose = nullptr,
              *ExportToKorvexIndCut = nullptr;
  QCheckBox *ExportAuto = nullptr, *KMLIgnoreZeroValues = nullptr, *KMLUseTraceHeaderCoordinates = nullptr,
            *KMLUtmToDegreeConversion = nullptr;
  QComboBox *KMLCreateBox = nullptr, *KMLLatitudeCoordinate = nullptr, *KMLUtmToDegreeZoneCombo = nullptr;
  QSpinBox* KLMIconSize = nullptr;
  bool ExportRunning = false;
  // The print of the windows and cube presentations.
  struct TPrintSizeCm {
    double X = 0, Y = 0;
  };
  void BuildPrintControls();
  void print1Click();
  TPrintSizeCm PrintSizeOfView(std::int32_t columns, std::int32_t rows) const;
  void ScaleCubeForPrint(bool enlarge);
  // Road of one cut or one 2D line: the 2D window's profile print.
  void PrintCutsThroughProfilePrint();
  std::string WritePrintCutDataFile();
  // Text, number and symbol font sizes, the rotation-axis symbol and the
  // axis margins at factor times their saved sizes (1: the saved sizes).
  struct TPrintFontSizes {
    int Text = 0, Number = 0, Symbol = 0, AxisSymbol = 0, AxisLabelWidth = 0, AxisLabelHeight = 0;
  };
  TPrintFontSizes SavedPrintFontSizes() const;
  void ApplyPrintFontFactor(const TPrintFontSizes& saved, double factor);
  QAction* print1 = nullptr;
  QToolButton* SpeedButton13 = nullptr;
  std::array<int, 4> PrintSavedCubeScales{};
  TPrintBands LastPrintBands;
  TRect LastPrintRect;
  QScrollArea* Cube3DOptionsArea = nullptr;
  QGroupBox* Cube3DOptions = nullptr;
  // The parts of the cube group shown by the plane mode: the cube cutting
  // (front, back), the cuts edits (single, scroll), the full display (also
  // for pick surfaces) and the fill scale (neither of those).
  QGroupBox* Cube3DCutBox = nullptr;
  QGroupBox* Cube3DSingleBox = nullptr;
  QGroupBox* Cube3DFullBox = nullptr;
  QWidget* Cube3DFillScalePanel = nullptr;
  QScrollBar *SBAngX = nullptr, *SBAngY = nullptr, *SBAngZ = nullptr;
  QLabel *NLabAlpha = nullptr, *NLabBeta = nullptr, *NLabGamma = nullptr;
  QSpinBox *Cube3DScaleXEdit = nullptr, *Cube3DScaleYEdit = nullptr, *Cube3DScaleZEdit = nullptr,
           *Cube3DMagn = nullptr, *Cube3DScale = nullptr;
  QSpinBox *Cube3DXMin = nullptr, *Cube3DYMin = nullptr, *Cube3DZmin = nullptr, *Cube3DXmax = nullptr,
           *Cube3DYmax = nullptr, *Cube3DZmax = nullptr;
  QCheckBox *FlipZAxis = nullptr, *BlackBackground = nullptr, *DisplayRotationAxisBox = nullptr,
            *Cube3DShowBorder = nullptr, *Cube3DHide = nullptr, *Cube3DShading = nullptr,
            *Cube3DActualize = nullptr, *CubeCutSynchronize = nullptr, *Cube3DCutActive = nullptr,
            *CubeCutKeepCornerPoint = nullptr, *Cube3DContour = nullptr, *Cube3DContourCut = nullptr,
            *Cube3DFullShowBox = nullptr, *UseEnvelopeData = nullptr;
  QToolButton *Cube3DFrontPlanes = nullptr, *Cube3DBackPlanes = nullptr, *Cube3DScrollPlanes = nullptr,
              *Cube3DSinglePlanes = nullptr, *Cube3DFullPlanes = nullptr;
  QComboBox *Cube3DFullShadingBox = nullptr, *Cube3DFullColorBox = nullptr, *Cube3DFullInterpolBox = nullptr,
            *Cube3DValueRangeBox = nullptr;
  QSpinBox* Cube3DFullIntensityChange = nullptr;
  QLabel* Cube3DFullIntensityChangeLabel = nullptr;
  QSpinBox *CubeCutSizeX = nullptr, *CubeCutSizeY = nullptr, *CubeCutSizeZ = nullptr;
  QLineEdit *Cube3DXcutsEdit = nullptr, *Cube3DycutsEdit = nullptr, *Cube3DZCutsEdit = nullptr,
            *Cube3DStepEdit = nullptr, *Cube3DMinValueEdit = nullptr, *Cube3DMaxValueEdit = nullptr;
  QToolButton *Save3DCubeParameters = nullptr, *Get3DCubeParameters = nullptr, *Cube3DPlotButton = nullptr;
  // The cutting-size handler acts only while armed (set by Show3DViewState).
  bool CubeCutEditsArmed = false;
  TCubeRenderResult LastCubeRender;
  std::int32_t CubeRenderCount = 0;

protected:
  void showEvent(QShowEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

private:
  void BuildMenus();
  void BuildPanels();
  void BuildOptions();
  void BuildView();
  void ConnectControls();
  void InstallReaderHooks();
  // The view switches, the axis titles and the renderer reset the reader uses.
  void InstallReaderViewHooks();
  // The windows mode's margins for box 1 or 2 set; the input of its window rectangles.
  T3DWindowRectInput PrepareWindowRects(std::int32_t box);
  bool RunOpenDialog(const std::string& title, const std::string& folder, const std::string& filter,
                     bool multiple = false);
  void RecreatePalette();
  void ShowAmplitudeScale();
  void SetTrackBar(QSlider* bar, int minimum, int maximum, int position);
  void Show3DScrollMemo(const std::string& text, std::int32_t k);
  void RunAutoscroll(QToolButton* button, int direction);
  // Coordinates of the shown x-cut, y-cut and slice of the xyz view.
  std::array<double, 3> XYZCutCoordinates{};
  bool Scroll() const;
  bool XYZActive() const;
  std::int32_t CutKindCount(T3DCutKind kind) const;
  TKor3DTools* tools_ = nullptr;
  bool closing_ = false;
  bool settingControls_ = false;
};
