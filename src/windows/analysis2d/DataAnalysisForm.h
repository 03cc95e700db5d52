// The 2D data-analysis window `TDataAnalysis` (instance `Windows.DataAnalysis`):
// up to four profiles in boxes with their info labels, scroll bars and
// colour bars, the File, Plot and View menus that open and replot them, the
// zoom track bar and the palette box. Its routines keep their state in
// `DataAnalysisState` (analysis2d/DataAnalysisState.h); the controls here
// show that state and hand their events to the routines.
#pragma once
#include "analysis2d/DataAnalysisState.h"
#include "platform/FontValue.h"
#include "windows/shell/WindowRegistry.h"

#include <QCursor>
#include <QWidget>

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class QAction;
class QCheckBox;
class QButtonGroup;
class QListWidget;
class QSpinBox;
class QRadioButton;
class QBoxLayout;
class QComboBox;
class QKeyEvent;
class QImage;
class TCreateMPEGFile;
class QLabel;
class QLineEdit;
class QMenu;
class QScrollBar;
class QSlider;
class QTableWidget;
class QToolButton;
class QPlainTextEdit;
class TDIBPaintBox;
class TImage;
class TBitmap;
namespace platform {
class TLineChart;
}

// The control that shows one box picture (a TImage of the window state).
class TBoxImageWidget : public QWidget {
public:
  TBoxImageWidget(TImage* image, QWidget* parent);
  void SetImage(TImage* image) { image_ = image; }
  // A press on the picture at (x, y); left false for the right button.
  std::function<void(int x, int y, bool left)> OnMousePress;

protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;

private:
  TImage* image_;
};

class TBoreholeForm;
class THodogramForm;
class TDataAnalysis : public TLanguageMenuForm {
  Q_OBJECT
public:
  explicit TDataAnalysis(QWidget* parent = nullptr);
  ~TDataAnalysis() override;

  // Creation steps; may run again on an existing window (the crosshole
  // testing of the main window lays it out anew).
  void FormCreate();
  // Layout of the edition, reset, window size, recent files, start-up file.
  void FormShow();
  // Restores the window's display settings and palette, replots when asked.
  // sender is the control or window that caused the activation.
  void FormActivate(TDataAnalysisSender sender = TDataAnalysisSender::None);
  // Closes dependent windows, stores the window's size, and in the compact
  // layout (or a crosshole run not started from the module menu) writes the
  // settings file and ends the program.
  void FormClose() override;

  // Full reset of the window state: no slot holds a file, every box hidden.
  void SetInitialValues();
  // Height of the window chrome and the visible tool panels.
  void GetToolPanelsHeight(std::int32_t& height);
  // Gives each mode panel the height its wrapped rows take at the window's
  // width (never less than it was built with) and keeps the height of the
  // shown panels above the boxes in step.
  void FitModePanelsToWidth();
  void SetFirstStartSize();
  // Builds the application palette into DataAnalysisState.AppPalette and
  // puts it into the drawing surface of Dpb1.
  void CreateAppPalette();

  // Copies the window state onto the controls: box pictures, positions and
  // visibility, info labels, scroll bars, track bar, captions.
  void SyncControlsFromState();
  // The window size the layout works with, taken from the window.
  void StoreWindowSizeInState();

  // Handlers.
  void exit3Click();
  void exit1Click();
  void file1Click();
  void printer1Click();
  void info1Click();
  void Textfont1Click();
  void Numberfont1Click();
  void Symbolfont1Click();
  void ReportFont1Click();
  void ImageInfo1Click();
  void crossingpoints1Click();
  void PredefinedPalettesChange(int index);
  // Rebuilds the recent-file entries of the File menu from the settings.
  void RebuildRecentFileMenu();

  // The keys the window sees before its controls. FormKeyDown takes the
  // function keys by the bindings below; FormKeyPress the characters.
  // Both return true when the window used the key.
  bool FormKeyDown(int key, Qt::KeyboardModifiers modifiers);
  bool FormKeyPress(QKeyEvent* event);
  struct TKeyBinding {
    int Key;
    Qt::KeyboardModifiers Modifiers;
    const char* Name;
    // Unset: the feature behind the key is not part of the program yet.
    std::function<void()> Action;
  };
  std::vector<TKeyBinding> KeyBindings;

  // Open by the last way (`SpeedButton8`, `SpeedButton24`, `SpeedButton25`;
  // in the compact layout "load": an instrument file imported and set up).
  void SpeedButton8Click(TDataAnalysisSender sender);
  // "Edit File&Header" and `SpeedButton14`.
  void EditFileHeader1Click();
  void Image1ToClipBoard1Click();
  void Image2ToClipboardClick();
  void ShowAmplitudesClick();
  void ShowColorBarsClick();
  void TraceHeaderDistancies1Click();
  void globalsettings1Click();
  void content1Click();
  void CursorItemClick(QAction* item);
  void PlotscaleEditChange();
  void import1Click(bool fromMenu);

  // Menu items and buttons that choose a path of LoadDataClick.
  QMenu* File1 = nullptr;
  QAction* rohdata1 = nullptr;
  QAction* procdata1 = nullptr;
  QAction* procdatafilter1 = nullptr;
  QMenu* SecondProfile1 = nullptr;
  QAction* rohdata2 = nullptr;
  QAction* procdata2 = nullptr;
  QAction* procdatafilter2 = nullptr;
  QMenu* Open14Line1 = nullptr;
  QAction* rohdata14 = nullptr;
  QAction* procdata14 = nullptr;
  QAction* procdatafilter14 = nullptr;
  QAction* import1 = nullptr;
  QAction* EditFileHeader1 = nullptr;
  QAction* SecondToPrimary = nullptr;
  QAction* Image1ToClipBoard1 = nullptr;
  QAction* Image2ToClipboard = nullptr;
  QAction* ProjectFileHeaders1 = nullptr;
  QAction* export1 = nullptr;
  QAction* print1 = nullptr;
  QAction* printer1 = nullptr;
  QAction* info1 = nullptr;
  QAction* exit1 = nullptr;
  QAction* exit3 = nullptr;
  QAction* recentSeparator = nullptr;
  QMenu* Plot1Menu = nullptr;
  QAction* Reset1 = nullptr;
  QAction* Plot1 = nullptr;
  QAction* ManualZoom1 = nullptr;
  QAction* SmoothZoom1 = nullptr;
  QAction* crossingpoints1 = nullptr;
  QMenu* View1 = nullptr;
  QAction* ImageInfo1 = nullptr;
  QAction* ShowColorBars = nullptr;
  QAction* ShowAmplitudes = nullptr;
  QAction* TraceHeaderDistancies1 = nullptr;
  QAction* WiggleWindow1 = nullptr;
  QAction* Borehole1 = nullptr;
  QAction* interactivechoice1 = nullptr;
  QAction* ProcessingFlow1 = nullptr;
  QMenu* Cursor1 = nullptr;
  QAction* Arrow1 = nullptr;
  QAction* Blackarrow1 = nullptr;
  QAction* Cross11 = nullptr;
  QAction* LargeCross1 = nullptr;
  QMenu* Global1 = nullptr;
  QAction* globalsettings1 = nullptr;
  QAction* content1 = nullptr;
  QMenu* Fonts1 = nullptr;
  QAction* Textfont1 = nullptr;
  QAction* Numberfont1 = nullptr;
  QAction* Symbolfont1 = nullptr;
  QAction* ReportFont1 = nullptr;

  // Tool bar.
  QWidget* Panel1 = nullptr;
  QToolButton* SpeedButton6 = nullptr;  // replot with the current zoom
  QToolButton* SpeedButton8 = nullptr;  // reopen primary processed ("proc")
  QToolButton* SpeedButton10 = nullptr; // replot at full extent
  QToolButton* SpeedButton24 = nullptr; // reopen primary raw ("raw")
  QToolButton* SpeedButton25 = nullptr; // reopen secondary ("raw")
  QToolButton* SpeedButton4 = nullptr;  // "2.->1."
  QToolButton* SpeedButton15 = nullptr; // "2<->1"
  QToolButton* SpeedButton14 = nullptr; // edit file header / geometry and processing
  QToolButton* HorizontalSplit = nullptr;
  QToolButton* VerticalSplit = nullptr;
  QToolButton* OverlaySplit = nullptr;
  QToolButton* NoSplit = nullptr;
  QToolButton* FourSplit1 = nullptr;
  QToolButton* FourSplit2 = nullptr;
  QComboBox* PredefinedPalettes = nullptr;
  QLineEdit* PlotscaleEdit = nullptr;
  QSlider* TrackBar1 = nullptr;

  // Boxes 1..4 at [1..4].
  std::array<TBoxImageWidget*, 5> Images{};
  std::array<TBoxImageWidget*, 5> ColorBarsImages{};
  std::array<QLabel*, 5> ImageInfos{};
  std::array<QScrollBar*, 5> HorScrollBars{};
  std::array<QScrollBar*, 5> VerScrollBars{};
  // `ManScaling2`..4 at [2..4] over the info labels of boxes 2..4 while the
  // plot options' "individual scale" is checked, and `ManScalingFast`.
  std::array<QSpinBox*, 5> ManScalings{};
  QCheckBox* ManScalingFast = nullptr;
  QLabel* Image0 = nullptr;
  QLabel* WorkingInfo = nullptr;
  QPlainTextEdit* Memo1 = nullptr;

  // The mouse layer (DataAnalysisMouse.cpp): a box's press, move or release
  // (never eaten: the box still gets it).
  bool BoxMouseEvent(int box, QEvent* event);
  void StatGlassButtonClick();
  QToolButton* SpeedButton1 = nullptr; // autoscroll to the right
  QToolButton* SpeedButton2 = nullptr; // autoscroll to the left
  QToolButton* SpeedButton3 = nullptr; // stop autoscroll
  QButtonGroup* AutoscrollGroup = nullptr;
  QToolButton* AutoScrollNextFile = nullptr;
  QSpinBox* AutoScrollDelay = nullptr;
  QToolButton* SpeedButton9 = nullptr;  // enable manual zoom
  QToolButton* SpeedButton11 = nullptr; // decrease zoom
  QToolButton* SpeedButton12 = nullptr; // increase zoom
  QToolButton* SpeedButton16 = nullptr; // save zoom-values
  QToolButton* SpeedButton17 = nullptr; // get zoom-values
  QToolButton* SpeedButton20 = nullptr; // "keep"
  QToolButton* SpeedButton18 = nullptr; // "next" file
  QToolButton* SpeedButton19 = nullptr; // "prev." file
  QToolButton* SpeedButton22 = nullptr; // "1/2.": step both lines
  QToolButton* SpeedButton23 = nullptr; // "2.": step only the further lines
  QToolButton* SpeedButton21 = nullptr; // point / wiggle
  QToolButton* StatGlassButton = nullptr;
  QToolButton* SpeedDistance = nullptr;
  QListWidget* ShowCoordinates = nullptr;
  QListWidget* ShowDepthAmplitude = nullptr;
  QListWidget* ShowTraceHeaderXYZCoordinates = nullptr;
  QListWidget* TraceInformationsListBox = nullptr;
  QAction* AutoscrollRight1 = nullptr;
  QAction* AutoscrollLeft1 = nullptr;
  QAction* AutoscrollStop1 = nullptr;
  QAction* MagnifyingGlass1 = nullptr;
  QAction* savezoomvalues1 = nullptr;
  QAction* getzoomvalues1 = nullptr;
  QAction* traceinformations = nullptr;
  QAction* showxyztraceheadercoordinates1 = nullptr;
  QAction* ShowCursorInSecondWindow = nullptr;
  QMenu* traceheaderaxis1 = nullptr;
  QMenu* attop1 = nullptr;
  QAction* coordinates1 = nullptr;
  QAction* timecollect1 = nullptr;
  QAction* atthebottom1 = nullptr;
  QAction* atmindistance1 = nullptr;
  QMenu* ShowSecondAxis = nullptr;
  std::array<QAction*, 5> SecondAxisItems{};
  QAction* sum1 = nullptr;
  QMenu* Analysis1 = nullptr;
  QAction* adjusttracegain1 = nullptr;

  // The pick mode (DataAnalysisPicks.cpp): `SpeedPick` and "&Pick" switch
  // it, `PickPanel` holds its commands.
  QToolButton* SpeedPick = nullptr;
  QAction* Pick1 = nullptr;
  QWidget* PickPanel = nullptr;
  QToolButton* LoadPick = nullptr;
  QToolButton* SavePick = nullptr;
  QToolButton* ResetPick = nullptr;
  QToolButton* SortPicksButton = nullptr;
  QToolButton* RemoveDoublePicksButton = nullptr;
  QToolButton* LoadSecPicks = nullptr;
  QToolButton* XFlipPicks = nullptr;
  QToolButton* PickCodeApplyOnAll = nullptr;
  QToolButton* PickCodeApplyOnRange = nullptr;
  QLineEdit* MinRangeEdit = nullptr;
  QLineEdit* MaxRangeEdit = nullptr;
  QToolButton* RefreshPick = nullptr;
  QCheckBox* PickAutoLoadSecFiles = nullptr;
  QCheckBox* PickAutoLoad = nullptr;
  QLineEdit* PickAutoLoadPostPosition = nullptr;
  // What a press in a box does to a pick: the kind, the action, the code.
  QRadioButton* ManualPick = nullptr;
  QRadioButton* ContinuousPick = nullptr;
  QRadioButton* SetButton = nullptr;
  QRadioButton* ChangeButton = nullptr;
  QRadioButton* RemoveButton = nullptr;
  QCheckBox* IncreasePickCode = nullptr;
  QCheckBox* RemoveDoublePicksAuto = nullptr;
  QSpinBox* PickCodeEdit = nullptr;
  // The code's spin buttons (25 a click), the pick colours and the
  // further pick commands of "add. options" (`PickGroupBox`).
  QWidget* PickCodeEditKS = nullptr;
  QToolButton *PickCodeEditKSUp = nullptr, *PickCodeEditKSDown = nullptr;
  QToolButton *PickColorPanel = nullptr, *NotActivePickColorPanel = nullptr, *SecPicksColor = nullptr;
  QToolButton *ChangePickCode = nullptr, *PickRemoveNonDoublePicks = nullptr, *PickOptions = nullptr;
  QWidget* PickGroupBox = nullptr;
  // The pick tools' row (DataAnalysisPickTools.cpp).
  QRadioButton *DifferencePick = nullptr, *PhaseFollower = nullptr;
  QToolButton *PhaseFollowerActive = nullptr, *PickCorrectButton = nullptr, *CorrectForSecPicks = nullptr,
              *PickInterpolate = nullptr, *PickCreateMarker = nullptr, *SpeedPickUp = nullptr,
              *SpeedPickDown = nullptr, *SpeedPickLeft = nullptr, *SpeedPickRight = nullptr,
              *UndoPicksButton = nullptr, *LoadPerpendicularPicks = nullptr;
  QCheckBox *AutoStart = nullptr, *AutoStop = nullptr, *LastPickStop = nullptr, *PickAutoCorrect = nullptr,
            *AllUpDown = nullptr, *CheckUndoPicks = nullptr;
  QSpinBox *PhaseFollowerDelay = nullptr, *SpeedPickChangeValue = nullptr;
  QLineEdit *NthPickEdit = nullptr, *PickDiffEdit = nullptr;
  QComboBox* CorrectPicks = nullptr;

  // The layer-show mode (DataAnalysisLayerShow.cpp).
  QToolButton* SpeedLayerShow = nullptr;
  QAction* LayerShow1 = nullptr;
  QWidget* LayerShowPanel = nullptr;
  QToolButton* CreateButton = nullptr;
  QToolButton* CreateLayerVelocity = nullptr;
  QToolButton* CreateLayerReport = nullptr;
  QToolButton* LoadLayerShow = nullptr;
  QToolButton* ExportLayerShow = nullptr;
  QToolButton* XFlipLayerShow = nullptr;
  QLineEdit* VelocityEdit = nullptr;
  QCheckBox* LayerShowPicks = nullptr;
  QCheckBox* LayerShowUseColors = nullptr;
  QCheckBox* LayerShowFill = nullptr;
  QComboBox* LegendRadioGroup = nullptr;
  QLineEdit* LegendNameEdit = nullptr;
  QLineEdit* LegendSizeEdit = nullptr;
  QLineEdit* LegendScaleNumberEdit = nullptr;
  // Its views and colour table (DataAnalysisLayerShowViews.cpp).
  QToolButton* LayerShowColor = nullptr;
  QToolButton* Load1To4LayerShows = nullptr;
  QToolButton* LoadSecLineAndLayerShow = nullptr;
  QCheckBox* LayerShowDistAxis = nullptr;
  QCheckBox* LayerShowGrid = nullptr;
  QCheckBox* LayerShowFillWithVelocities = nullptr;
  QWidget* LayerShowColors = nullptr;
  QSpinBox* LayerShowColorEdit = nullptr;
  QPushButton* LayerShowColorA = nullptr;
  QCheckBox* LayerShowThickA = nullptr;
  QCheckBox* LayerShowDashA = nullptr;
  QPushButton* LayerShowColorSave = nullptr;
  QPushButton* LayerShowColorLoad = nullptr;
  // What the colour dialog starts on and returns.
  std::uint32_t ColorDialog1Color = 0;

  TDIBPaintBox* Dpb1 = nullptr;
  // The window cursor chosen in View > cursor.
  QCursor SavedCursor;
  // Font colour of the pick colour panel: the colour of the actual picks.
  std::uint32_t PickColorPanelColor = 0x0000FF;

protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void showEvent(QShowEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void changeEvent(QEvent* event) override;

private:
  void BuildMenus();
  void BuildToolBar();
  void BuildBoxes();
  void BuildCommandMenus();
  void BuildKeyBindings();
  void ConnectCommands();
  void InstallPlotOptionsHooks();
  void SyncSplitButtons();
  bool OpenInstrumentFile();
  void ImportWithPreset(std::int32_t filter, const std::string& file);
  void OpenKorvexProfile(const std::string& file);
  void ApplyCompactLayout();
  void ApplyCrossholeLayout();
  void ApplyStoredWindowSize();
  void OpenStartupFile();
  void TakeOverDisplayBlock();
  void SyncBox(int n);
  void InstallServices();
  void BuildMouseLayer();
  void BuildPickLayer();
  void BuildPickMouseControls(QBoxLayout* row);
  void SyncPickControls();
  void BuildPickToolCommands();
  void ConnectPickToolCommands();
  void ReadPickToolEdits();
  void PickKindClick(QRadioButton* kind);
  void SyncPickToolControls();
  // A close while the phase follower runs waits until it has returned.
  void done(int result) override;
  void ShowPickPanel(bool shown);
  void BuildMouseToolBar();
  void BuildMouseMenus();
  void ConnectMouseControls();
  void InstallMouseServices();
  void SyncMouseControls();
  // The image copies (DataAnalysisImageCopy.cpp): the shown boxes as one
  // picture to the clipboard or an image file.
  void BuildImageCopyCommands();
  // Analysis > "create mpeg file" and its movie window.
  void BuildMovieCommands();
  void creatempegfile1Click();
  void RecordMovieSlide();
  // The live GPS synchronisation (DataAnalysisGps.cpp).
  void BuildGpsCommands();
  void SpeedGPSComClick();
  void ActivatePortClick(bool down);
  void ApplyGpsPortSettings();
  bool OpenGpsPort();
  bool LoadGpsTraceCoordinates();
  void StopGpsPort();
  void PollGpsPort();
  void ShowGpsBurst(const std::string& burst);
  void ShowGpsPosition(const std::string& burst);
  QToolButton* SpeedGPSCom = nullptr;
  QAction* GpsComSynchronization = nullptr;
  QWidget* GPSSynchronizationPanel = nullptr;
  class TGpsLink* GpsLink = nullptr;
  // The trace the last position was matched to (0 before the first).
  std::int32_t GpsActualTrace = 0;
  QAction* creatempegfile1 = nullptr;
  TCreateMPEGFile* CreateMPEGFile = nullptr;
  void SpeedButton5Click(QObject* sender);
  QImage CaptureShownBoxes();
  // The print (DataAnalysisPrint.cpp): the print setup, then the profile as
  // the window shows it on the current printer.
  void BuildPrintCommands();
  void BuildLayerShowCommands();
  void ShowLayerShowPanel(bool shown);
  void SyncLayerShowControls();
  void BuildLayerShowViewCommands(QBoxLayout* row);
  void SyncLayerShowViewControls();
  void ExportLayerShowClick();
  // The exported model rastered by the modelling window into a velocity
  // profile of the saved size.
  void RasterExportedLayerShowModel(const std::string& modelFile, bool extrapolate);
  void Print1Click();
  void PrintShownLines();
  void PrintSeveralFiles();
  bool ChooseFilesToPrint();
  // The borehole window (DataAnalysisBorehole.cpp).
  void BuildBoreholeCommands();
  void Borehole1Click(bool checked);
  void ShowBoreholeWindow(std::int32_t mode);
  QPointer<TBoreholeForm> BoreholeForm;
  // The crosshole panel (DataAnalysisCrosshole.cpp).
  void BuildCrossholeCommands();
  void ShowCrossholePanel(bool crossholeLayout);
  void CrossholeSmallSizeClick();
  class TCrossholePanel* CrossholePanel = nullptr;
  // The trace-header windows (DataAnalysisTraceHeaders.cpp).
  void BuildTraceHeaderCommands();
  // "Edit se&veral FileHeaders": the project file-header table.
  void BuildProjectFileHeadersCommands();
  void ProjectFileHeaders1Click();
  void TraceHeaderMenu1Click();
  void TraceHeaderTabella1Click();

  // The velocity adaptation mode (DataAnalysisAdaptation.cpp).
  void BuildAdaptationCommands();
  void BuildAdaptationModeButtons(QBoxLayout* row);
  void BuildAdaptationEdits(QBoxLayout* row);
  void BuildAdaptationChecks(QBoxLayout* row);
  void InstallAdaptationHooks();
  void SyncAdaptationPanel();
  void ColourAdaptationEdits();
  void ShowInterceptTable();
  // The core display (DataAnalysisCores.cpp).
  void BuildCoreCommands();
  // The marker table (DataAnalysisMarkers.cpp).
  void BuildMarkerCommands();
  void BuildFileSteppingCommands();
  void StepFileClick(bool forward);
  void RefreshLineViewsOfSteppedLine();
  void SyncFileSteppingButtons();
  void ShowMarkerPanel(bool open);
  void ShowMarkerRows();
  void TakeMarkerComments();
  void CreateMarkersClick();
  void CreateMarkersKindChosen(int index);
  void SaveMarkersOnOtherProfiles();
  void MarkerGridPressed(int row, int column);
  // "batch" creation and moving (DataAnalysisMarkerBatch.cpp).
  void BuildMarkerBatchCommands();
  bool ChooseMarkerBatchFiles(std::vector<std::string>& files);
  void BatchCreateMarkers();
  void BatchMoveMarkers(float increment);

public:
  QToolButton* SpeedVelAdaptation = nullptr;
  QAction* Velocityadaptation1 = nullptr;
  QWidget* HyperbelPanel = nullptr;
  QToolButton *DiffractionAdaptation = nullptr, *ReflectionAdaptation = nullptr, *LineAdaptation = nullptr,
              *CoreAdaptation = nullptr, *InterceptAdaptation = nullptr, *Line2PointsAdaptation = nullptr,
              *VSPAdaptation = nullptr;
  QLineEdit *HypEdit1 = nullptr, *HypEdit2 = nullptr, *HypEdit3 = nullptr, *HypEdit4 = nullptr,
            *HypEdit6 = nullptr, *HypEdit7 = nullptr;
  QLabel *HypLabel1 = nullptr, *HypLabel2 = nullptr, *HypLabel3 = nullptr, *HypLabel4 = nullptr,
         *HypLabel6 = nullptr, *HypLabel7 = nullptr;
  QRadioButton *HypSetButton = nullptr, *HypRemoveButton = nullptr, *HypChangeButton = nullptr;
  QCheckBox *CoreAdaptationChangeAll = nullptr, *UseSRDistance = nullptr,
            *ShowAdaptationOnSecondLine = nullptr;
  QToolButton* VelocityAdaptationTrackBarActive = nullptr;
  QSlider* VelocityAdaptationTrackBar = nullptr;
  QToolButton *ResetAdaptation = nullptr, *LoadAdaptation = nullptr, *SaveAdaptation = nullptr,
              *SpeedButton7 = nullptr;
  QTableWidget* EditStringGrid1 = nullptr;
  QToolButton* SpeedCoreData = nullptr;
  QCheckBox* CoreDataAuto = nullptr;
  QAction* Coredata1 = nullptr;
  QAction* editcommentmarker1 = nullptr;
  QWidget* CommentMarkerPanel = nullptr;
  QToolButton *CloseMarkers = nullptr, *LoadCommentMarkers = nullptr, *LoadDistanceMarkers = nullptr,
              *CreateCommentMarkers = nullptr, *MoveCommentMarkers = nullptr, *SortMarkersButton = nullptr,
              *ResetMarkersButton = nullptr, *UpdateMarkers = nullptr, *SaveMarkerTableButton = nullptr,
              *SetCCComment = nullptr,
              *SaveMarkers = nullptr, *SaveMarkersOn2Profile = nullptr;
  QComboBox* CreateCommentMarkersRadioBox = nullptr;
  QLabel* CreateCommentMarkersLabel = nullptr;
  QRadioButton *MarkerSetButton = nullptr, *MarkerRemoveButton = nullptr;
  QCheckBox *CreateCommentMarkersKeepExisting = nullptr, *UpdateAllMarkers = nullptr,
            *SaveMarkersOn2ProfilebasedOnDistancies = nullptr;
  QLineEdit *CreateCommentMarkersEdit = nullptr, *ResetMarkersString = nullptr;
  QCheckBox* BatchCreateCommentMarkers = nullptr;

public:
  QAction* TraceHeaderMenu1 = nullptr;
  QAction* TraceHeaderTabella1 = nullptr;
  // "edit single traces": the trace-header window on the CMP geometry.
  QToolButton* ShowSingleTrace = nullptr;
  void ShowSingleTraceClick(bool down);
  // The trace window (DataAnalysisTraceWindow.cpp): View > "&WiggleWindow"
  // and its feed from the mouse read-out.
  void BuildTraceWindowCommands();
  void WiggleWindow1Click();
  // The sum spectrum and histogram (DataAnalysisHistogram.cpp).
  void BuildHistogramCommands();
  void ProfileInformationClick();

public:
  QAction* ProfileInformation = nullptr;
  // Analysis > "2D-lines statistics" (DataAnalysisLineStatistics.cpp).
  void BuildLineStatisticsCommands();
  void N2Dlinesstatistics1Click();
  QAction* N2Dlinesstatistics1 = nullptr;
  // The line views (DataAnalysisLineViews.cpp): the line map beside the
  // profile.
  void BuildLineViewCommands();
  void interactivechoice1Click();
  void profileline1Click();
  void viewcameraimages1Click(QAction* item);
  // View > "gps map": the web map beside the profile (DataAnalysisGpsMap.cpp).
  void BuildGpsMapCommands();
  void gpsmap1Click();
  QAction* gpsmap1 = nullptr;

public:
  // View > "profile line (trace header coord.)", "traceheader geometry
  // check", "profile line within second window".
  QAction* profileline1 = nullptr;
  QAction* ViewGeometryCheck = nullptr;
  QAction* profilelinewithinsecondwindow1 = nullptr;
  // View > "view camera images" > "marker" / "tracenumber".
  QMenu* viewcameraimages1 = nullptr;
  QAction* viewcameramarker1 = nullptr;
  QAction* viewcameratracenumber1 = nullptr;
  QToolButton* SpeedButton13 = nullptr;
  QAction* Print1 = nullptr;
  // The profiles chosen for a batch print (the dialog or a test).
  std::vector<std::string> PrintOpenDialogFiles;
  QToolButton* SpeedButton5 = nullptr;
  QMenu* CopyImage1 = nullptr;
  QAction* CopyToClipBoard1 = nullptr;
  QAction* CopyToFile1 = nullptr;
  // The image save dialog's choice: the file and the filter item (from 1).
  struct TImageSaveChoice {
    std::string FileName;
    int FilterIndex = 1;
  };
  TImageSaveChoice SaveImageEnDialog1;

  // Two-column data (DataAnalysisTwoColumn.cpp): View > "add. 2colum data",
  // its settings window and the strip `Add2ColumData`.
  void BuildTwoColumnCommands();
  void add2columdata1Click(bool fromMultiOffsetStart = false);
  void SyncTwoColumnStrip();
  QAction* add2columdata1 = nullptr;
  TBoxImageWidget* Add2ColumData = nullptr;
  class TAdditional2ColumDataForm* Additional2ColumDataForm = nullptr;
  // The open dialog's choice of the two-column file.
  std::string Add2ColumOpenDialogFileName;

  // The 3-component analysis (DataAnalysisThreeComponent.cpp).
  void BuildThreeComponentCommands();
  void Speed3CompClick(bool fromMenu);
  void ThreeCompPlanesChosen(int plane);
  void ThreeCompHodogramClick(bool down);
  void ThreeCompSaveClick();
  void FollowHodogram(int box, double time);
  void SyncThreeComponentPanel();
  QToolButton *Speed3Comp = nullptr, *ThreeCompHodogram = nullptr, *ThreeCompSave = nullptr;
  QAction* N3componentanalysis1 = nullptr;
  QWidget* ThreeCompPanel = nullptr;
  QComboBox *ThreeCompSortBox = nullptr, *ThreeCompView = nullptr, *ThreeCompPlanes = nullptr,
            *ThreeCompAnalysisStart = nullptr;
  QLineEdit* ThreeCompAnalysisLength = nullptr;
  QCheckBox *ThreeCompColorAssignment = nullptr, *ThreeCompColorTransfer = nullptr, *ThreeCompGPR = nullptr,
            *ThreeCompYCoord = nullptr;
  QPointer<THodogramForm> HodogramForm;
  // Pick velocities (DataAnalysisMultiOffset.cpp): the multi-offset
  // determination of panel `PickPanel7` and the interpolation in the strip.
  void BuildMultiOffsetCommands();
  void SyncMultiOffsetPanel();
  QCheckBox* PickMultiOffset = nullptr;
  QWidget* PickPanel7 = nullptr;
  QToolButton *PickMultiOffsetFiles = nullptr, *PickMultiOffsetStart = nullptr;
  QToolButton* InterpolatePickVelocities = nullptr;
  QListWidget* MultiOffsetFilesListBox = nullptr;
  QLineEdit *PickMultiOffsetMinVelocity = nullptr, *PickMultiOffsetMaxVelocity = nullptr;
  QLineEdit *PickMultiOffsetTShift = nullptr, *PickMultiOffsetAverage = nullptr, *PickVelEdit = nullptr;
  QCheckBox *PickMultiOffsetAverageMedian = nullptr, *SemblanceHeterCorr = nullptr;
  QCheckBox* PickVelocityLayer = nullptr;
  QSpinBox* SemblanceHeterCorrFactor = nullptr;
  QLabel* SemblanceHeterCorrLabel = nullptr;
  // Automatic picking (DataAnalysisAutoPick.cpp): "auto pick" of the pick
  // panel opens its dialog.
  void BuildAutoPickCommands();
  void ConnectAutoPickCorrections();
  void AutoPickClick(bool checked);
  QCheckBox* AutoPick = nullptr;
  class TAutoPickForm* AutoPickForm = nullptr;
  // "3D-picks" and its bin panel `PickPanel3D`.
  void Build3DPickControls();
  void PickUse3DPicksClick(bool checked);
  QCheckBox *PickUse3DPicks = nullptr, *PickUse3DResetPicks = nullptr;
  QWidget* PickPanel3D = nullptr;
  QComboBox* PickUse3DBinCalculation = nullptr;
  QSpinBox *PickUse3DPicksBin = nullptr, *PickUse3DPicksBinExact = nullptr;

public:
  // The CMP mode (DataAnalysisCmpPanel.cpp, DataAnalysisCmpGeometry.cpp,
  // DataAnalysisCmpEnsembleList.cpp): "CMP" and "&CMP-processing" switch
  // it; its panel has the tabs "CMP-sorting/stack" and "geometry".
  void BuildCmpCommands();
  void SpeedCMPProcessingClick(bool fromMenu);
  void SetCMPBoxes();
  void ResetCMPBoxes();
  void TabControl2Change();
  void CMPSortingGroupClick();
  void StackGroup1Click();
  void ShowCMPClick(bool fromEnsembleList = false);
  void CMPNextClick(int direction);
  void SaveCMPOnFileClick();
  void NMOStackLoad2dModelClick();
  void NMOStackStartClick(int button);
  void CMPVelocityAnalysisClick(bool down);
  // The panel's edits into the settings; false (message shown) when a text
  // is no number: the command that asked stops there.
  bool CMPConvertTextToInput();
  void CMPEnableOrDisableOptions();
  void SetInitialCMPValues() {}
  void CMPResetCompleteStringGrid();
  void ApplyStdGeometryClick();
  void StdGeometryBoxClick();
  void SaveGeometryClick();
  void ReloadGeometryClick();
  void ReadGeometryFromAsciiFileClick();
  void SaveOnAsciiFileClick();
  void SaveStdGeometryClick();
  void LoadStandardGeometryClick();
  void StdXOrYLineDirectionClick();
  void StdTraceEditChange(bool first);
  void StdRecordEditChange(bool first);
  void GetAllRecordsClick();
  void StdLoadNonEquidistantReceiversClick();
  void CMPVelocityUseEnsembleListClick();
  void GenerateCMPVelocityEnsembleList();
  void SyncEnsembleListTicks();
  void PlaceCmpOverlays();
  // The ensemble axes above box 1 showing the sorted file dataFile.
  void ShowCMPNewAxis(const std::string& dataFile);
  void SetCmpModePanelsHeight();
  QToolButton* SpeedCMPProcessing = nullptr;
  QAction* CMPprocessing1 = nullptr;
  QWidget* CMPProcessingPanel = nullptr;
  class QTabBar* TabControl2 = nullptr;
  QWidget *CMPSortingPanel = nullptr, *GeometryPanel = nullptr;
  QButtonGroup *CMPSortingGroup = nullptr, *CMPOffsetGroupBox = nullptr, *StackGroup1 = nullptr,
               *ShowCMPGeometry = nullptr, *StdGeometryBox = nullptr, *StdXOrYLineDirection = nullptr;
  QLabel *MinEnsembleLabel = nullptr, *MaxEnsembleLabel = nullptr, *CMPMeanIncrementLabel = nullptr,
         *CMPMeanTraceIncrementLabel = nullptr, *NMO2Dmodel = nullptr, *SlantMinVelLabel = nullptr,
         *SlantMaxVelLabel = nullptr, *SlantDeltaVelLabel = nullptr, *Label10 = nullptr;
  QLineEdit *MinEnsembleEdit = nullptr, *MaxEnsembleEdit = nullptr, *DeltaEnsembleEdit = nullptr,
            *SlantMinVelEdit = nullptr, *SlantMaxVelEdit = nullptr, *SlantDeltaVelEdit = nullptr,
            *NMOCorrResRangeEdit = nullptr, *CMPBinEdit = nullptr, *OffsetBinEdit = nullptr,
            *MaxOffsetLinearIncreaseMaxTime = nullptr;
  QToolButton *ShowCMP = nullptr, *CMPNext = nullptr, *CMPPrevious = nullptr, *SaveCMPOnFile = nullptr,
              *CMPVelocityAnalysis = nullptr, *NMOStackLoad2dModel = nullptr, *NMOStackStart = nullptr,
              *NMOCorrectStart = nullptr, *NMOMakeStaticResiduals = nullptr, *NMOInverseCorrectStart = nullptr,
              *SlantStackStart = nullptr;
  QCheckBox *CMPVelocityUseEnsembleList = nullptr, *NMOCorrectResiduals = nullptr,
            *MaxOffsetLinearIncrease = nullptr;
  QSpinBox *MinStackOffsetEdit = nullptr, *MaxStackOffsetEdit = nullptr, *MaxOffsetLinearIncreaseValue = nullptr;
  QWidget *NMOStackGroupBox = nullptr, *SlantStackPanel = nullptr;
  // The geometry tab.
  QToolButton *ApplyStdGeometry = nullptr, *SaveGeometry = nullptr, *ReloadGeometry = nullptr,
              *ReadGeometryFromAsciiFile = nullptr, *SaveOnAsciiFile = nullptr, *SaveStdGeometry = nullptr,
              *LoadStandardGeometry = nullptr, *GetAllRecords = nullptr,
              *StdLoadNonEquidistantReceivers = nullptr;
  QWidget* StandardGeometryBox = nullptr;
  QLineEdit *StdChannelNrEdit = nullptr, *StdFirstTraceEdit = nullptr, *StdLastTraceEdit = nullptr,
            *StdFirstRecordEdit = nullptr, *StdLastRecordEdit = nullptr, *StdShotStartEdit = nullptr,
            *StdShotIncEdit = nullptr, *StdShotOffsetEdit = nullptr, *StdRecIncEdit = nullptr,
            *StdRecOffsetEdit = nullptr, *StdFirstRecEdit = nullptr, *StdLeftRecEdit = nullptr,
            *StdRightRecEdit = nullptr, *StdLastRecEdit = nullptr;
  QLabel *StdFirstRecLabel = nullptr, *StdLeftRecLabel = nullptr, *StdRightRecLabel = nullptr,
         *StdLastRecLabel = nullptr;
  QCheckBox *StdNoEquidistantReceivers = nullptr, *StdMeandering = nullptr;
  QPlainTextEdit* StdNonEquidistantReceiverRichEdit = nullptr;
  // The ensemble list.
  QWidget* CMPVelocityEnsembleListGroupBox = nullptr;
  QListWidget* CMPVelocityEnsembleList = nullptr;
  QToolButton *CMPVelocityEnsembleListSave = nullptr, *CMPVelocityEnsembleListLoad = nullptr,
              *CMPVelocityEnsembleListView = nullptr, *CMPVelocityEnsembleListClear = nullptr,
              *CMPVelocityEnsembleListTakeOver = nullptr;
  // The save dialog of "save on AsciiFile" ("SaveDialog1"): the chosen name.
  std::string CmpSaveDialogFileName;
  // The geometry views (DataAnalysisCmpGeometryView.cpp): the sketch of the
  // standard geometry, the complete shot/receiver geometry in the line or
  // web map with its CMP coverage, and one shot of the table in that map.
  void ShowStandardGeometryClick();
  void DrawStandardGeometrySketch();
  void ViewCompleteGeometryClick(bool down);
  void ViewGeometryWithinGPSMapClick();
  void CMPCoverageClick();
  void DrawCmpCoverageChart();
  void EditStringGrid1SelectCell(int row, int column);
  void CloseCompleteGeometryView();
  QToolButton *ShowStandardGeometry = nullptr, *ViewCompleteGeometry = nullptr;
  QCheckBox* ViewGeometryWithinGPSMap = nullptr;
  QLabel* StandardGeometryImage = nullptr;
  std::unique_ptr<TBitmap> StandardGeometrySketch;
  platform::TLineChart* CMPCoverage = nullptr;
  // The shot the web map shows of the complete geometry (0: all shots).
  std::int32_t GeometryViewShot = 0;

private:
  void BuildCmpSortingPanel(QBoxLayout* rows);
  void BuildCmpStackPanel(QBoxLayout* rows);
  void BuildCmpGeometryPanel(QBoxLayout* rows);
  void BuildStandardGeometryBox();
  void BuildCmpEnsembleList();
  void BuildCmpGeometryViews();
  void RestoreUnsortedLine();
  bool ReadGeometryAndNumber(bool writeIndex);

private:
  QAction* AddAction(QMenu* menu, const char* name, const char* caption);
  void ChooseFont(platform::TFontValue& font, bool recomputeMargins);

  bool syncing_ = false;
};
