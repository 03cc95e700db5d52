// The fixed-array viewer `TFixedArray3D_Form` (instance
// `Windows.FixedArray3D_Form`, made with the start-up windows, shown by the
// main window's "3D-fixed array" and modally by the 3D window): the lines of
// a multichannel-array survey listed by cross position, the current and the
// next line, the transverse section across all lines at the cursor, time
// slices over all lines with their generation, take-up and autoscroll, and
// the read-outs under the mouse. Its line set, slices, mapping and drawing
// are fixedarray/.
#pragma once
#include "fixedarray/FixedArrayCursor.h"
#include "fixedarray/FixedArrayDisplay.h"
#include "fixedarray/FixedArrayLines.h"
#include "fixedarray/FixedArrayMapSlice.h"
#include "fixedarray/FixedArrayPicks.h"
#include "graphics/LayerShowDrawing.h"
#include "analysis2d/PhaseFollower.h"
#include "windows/graphics/ImageMouseView.h"
#include "windows/shell/WindowRegistry.h"

#include <QPointer>
#include <QWidget>

#include <cstdint>
#include <string>
#include <vector>

struct TPickAtMouse;
class QAction;
class QCheckBox;
class QImage;
class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QMenu;
class QPushButton;
class QRadioButton;
class TAutoPickForm;
class TCreateMPEGFile;
class TViewImageForm;
class QScrollBar;
class QSlider;
class QSpinBox;
class QSplitter;
class QToolButton;

class TFixedArray3D_Form : public TShellForm {
  Q_OBJECT
public:
  explicit TFixedArray3D_Form(QWidget* parent = nullptr);
  ~TFixedArray3D_Form() override;

  void FormClose() override;
  void FormShow();
  void FormActivate();
  // sender: ShowColorBars or Splitter1 always lay out anew.
  void FormResize(QObject* sender);

  // Line set.
  void rohdata1Click(TFixedArrayLineKind kind);
  void SpeedButton24Click();
  void SpeedButton8Click();
  void NumberOfProfilesChange();
  void ProfileTrackBarChange();
  // Palettes and display.
  void ShowDisplayControls();
  void PredefinedPalettesChange(int item);
  void TimeSlicesPalettesChange(int item);
  void ShowSecondProfileClick();
  void ShowColorBarsClick();
  void SpeedButton21Click();
  void ArrangeFixedArrayImages(bool createBitmaps);
  // Zoom and scroll of the line window, then every view replotted (see
  // PrepareFixedArrayView); the loading and the resize keep the position.
  void ResetFixedArrayView(bool keepPosition, double verPosition, double horPosition, float yFactor, float xFactor);
  void ResetFixedArrayView();
  void ReplotFixedArrayViews(bool redraw, bool slice, bool transverse, bool line);
  // Time slices.
  void TimeSliceSmoothingChange();
  void TimeSliceGenerateClick();
  void TimeSliceLoadClick();
  void TimeSliceTrackBarChange();
  void TimeScrollRightClick();
  void TimeScrollLeftClick();
  void TimeScrollStopClick();
  void TimeOneScrollRightClick();
  void TimeOneScrollLeftClick();
  // Zoom steps, the zoom reset, the replot, the scroll bars, one-cut steps
  // and the autoscroll along the lines.
  void XZoomPlusClick();
  void XZoomMinusClick();
  void YZoomPlusClick();
  void YZoomMinusClick();
  void SpeedButton10Click();
  void SpeedButton6Click();
  void HorScrollBar1Scroll();
  void VerScrollBar1Scroll();
  // direction +1: SpeedButton11 (one cut forward), -1: SpeedButton4.
  void SpeedButton11Click(int direction);
  // direction +1: SpeedButton1 (autoscroll right), -1: SpeedButton2.
  void SpeedButton1Click(int direction);
  void SpeedButton3Click();
  // View menu: the amplitude read-out (kept on while the receiver
  // coordinates are shown), the receiver coordinates and the trace-header
  // distance read-out. File menu: the table of the project's file headers.
  void ShowAmplitudesClick();
  void showxyztraceheadercoordinates1Click();
  void ProjectFileHeaders1Click();
  // Copies of the display: SpeedButton5 and "ClipBoard" to the clipboard,
  // "File" to an image file (the band from the slice panel down over the
  // line panel, without the scroll bar); one view's picture to the clipboard.
  void SpeedButton5Click(QObject* sender);
  QImage CaptureDisplayBand();
  // The file and format of the last "File" copy.
  std::string CopyFileName;
  int CopyFilterIndex = 1;
  // The plot-scale edit and its step buttons (-0.2 / +0.2).
  void PlotscaleEditChange();
  void SpinButton1Click(float step);
  // The keys the window sees before its controls: F3, F11, F12, and
  // Escape, "<" and ">" (FormKeyPress); true when one acted.
  bool FormKeyDown(int key);
  bool FormKeyPress(int key, const std::string& text);
  // "enable manual zoom": arms the rectangle zoom (a second click disarms).
  void SpeedButton9Click();
  // The mouse over the line, second-line and slice images. A press starts
  // the zoom drag or, with the right button, jumps to the slice of the
  // clicked time (over a line) or the line of the clicked row (over the
  // slice); a right-button drag does the same; the release over a line ends
  // the zoom drag.
  void ProfileImage1MouseMove(int window, int x, int y);
  void StartDragAt(int window, int x, int y);
  void ProfileImage1MouseDown(int window, Qt::MouseButton button, int x, int y);
  void ProfileImage1MouseUp(int window, Qt::MouseButtons held, int x, int y);

  // The multi-file dialog "FixedArrayOpenDialog" fills DialogFiles; its
  // start folder and filter of the last run.
  std::vector<std::string> DialogFiles;
  std::string DialogFolder, DialogFilter;

  QAction *rohdata1 = nullptr, *procdata1 = nullptr, *procdatafilter1 = nullptr;
  QAction *ShowColorBars = nullptr, *ShowAmplitudes = nullptr;
  QAction *exit1 = nullptr, *Plot2 = nullptr, *Reset1 = nullptr;
  QAction *ProjectDir1 = nullptr, *printer1 = nullptr, *ProjectFileHeaders1 = nullptr, *About = nullptr,
          *content1 = nullptr;
  QAction *TraceHeaderDistancies1 = nullptr, *showxyztraceheadercoordinates1 = nullptr;
  QAction *CopyToClipBoard1 = nullptr, *CopyToFile1 = nullptr, *Image1ToClipBoard1 = nullptr,
          *Image2ToClipboard = nullptr;
  // Panel1.
  QLineEdit *PlotscaleEdit = nullptr, *VelocityEdit = nullptr;
  QToolButton *SpeedButton24 = nullptr, *SpeedButton8 = nullptr, *SpeedButton21 = nullptr;
  QCheckBox* WiggleOnlyTransverse = nullptr;
  QToolButton *XZoomPlus = nullptr, *XZoomMinus = nullptr, *YZoomPlus = nullptr, *YZoomMinus = nullptr,
              *SpeedButton10 = nullptr, *SpeedButton6 = nullptr, *SpeedButton4 = nullptr, *SpeedButton11 = nullptr,
              *SpeedButton2 = nullptr, *SpeedButton3 = nullptr, *SpeedButton1 = nullptr;
  QSpinBox* AutoScrollDelay = nullptr;
  QToolButton *SpeedButton5 = nullptr, *SpeedButton9 = nullptr;
  QToolButton *SpinButton1Down = nullptr, *SpinButton1Up = nullptr;
  // Time-slice panel.
  QWidget* TimeSlicePanel = nullptr;
  QLineEdit *TimeSliceStartTime = nullptr, *TimeSliceEndTime = nullptr;
  QSpinBox *TimeSliceSmoothing = nullptr, *TimeScrollDelay = nullptr;
  QLabel *TimeSliceTimeRange = nullptr, *TimeSliceActTime = nullptr;
  QPushButton *TimeSliceGenerate = nullptr, *TimeSliceLoad = nullptr;
  QSlider* TimeSliceTrackBar = nullptr;
  QToolButton *TimeScrollLeft = nullptr, *TimeScrollStop = nullptr, *TimeScrollRight = nullptr,
              *TimeOneScrollLeft = nullptr, *TimeOneScrollRight = nullptr;
  QComboBox* TimeSlicesPalettes = nullptr;
  QWidget* TimeSliceViewPanel = nullptr;
  QSplitter* Splitter1 = nullptr;
  // Profile panel.
  QSpinBox* NumberOfProfiles = nullptr;
  QListWidget* ProfilesListBox = nullptr;
  QSlider* ProfileTrackBar = nullptr;
  QCheckBox *ShowSecondProfile = nullptr, *ShowTransverseProfile = nullptr, *ViewCrossLines = nullptr;
  QComboBox* PredefinedPalettes = nullptr;
  QLabel* ProfileActTransverse = nullptr;
  QWidget *ProfileViewControlPanel = nullptr, *ProfileViewPanel = nullptr;
  QScrollBar *HorScrollBar1 = nullptr, *VerScrollBar1 = nullptr;
  // The transverse section's own bars, along its lower and right edge while
  // it is shown: the plot of the section sets them, and the horizontal one
  // scrolls the lines as HorScrollBar1 does.
  QScrollBar *TransverseHorScrollbar = nullptr, *TransverseVerScrollbar = nullptr;
  // Read-outs.
  QListWidget *ShowCoordinates = nullptr, *ShowDepthAmplitude = nullptr, *ShowTraceHeaderXYZCoordinates = nullptr;
  QLabel* WorkingInfo = nullptr;

  TFixedArrayImages Images;
  TImageMouseView *ProfileImage1View = nullptr, *ProfileImage2View = nullptr, *TransverseImageView = nullptr,
                       *TimeSliceImageView = nullptr, *ProfileOverviewView = nullptr,
                       *ProfileViewColorBarsView = nullptr;
  TFixedArrayReadouts Readouts;

  // Window state.
  std::int32_t MouseMoveCounter = 0;
  int FixedArrayLastMouseX = -1, FixedArrayLastMouseY = -1;
  int LastPlotAreaWidth = -1, LastPlotAreaHeight = -1;
  // Replots run so far (a resize that changes nothing adds none).
  std::int32_t ReplotCount = 0;

  // Picking on the lines and 3D picks in the slice (FixedArrayPicking.cpp).
  void BuildPickControls();
  void ConnectPickControls();
  // SpeedPick and "&Pick" (the item toggles the button first).
  void SpeedPickClick();
  // The four pick kinds; sender is the one clicked.
  void ManualPickClick(QRadioButton* sender);
  void ResetPickClick();
  // set/remove/change: the clicked one becomes the only checked one.
  void SetButtonClick(QRadioButton* sender);
  void LoadPickClick();
  void SavePickClick();
  void PickUseCodeBoxClick();
  void PickCodeEditChange();
  void PickUseLayerShowColorsBoxClick();
  void PickColorPanelClick();
  void AutoPickClick();
  void PickOptionsClick();
  void PhaseFollowerActiveClick();
  void CheckUndoPicksClick();
  void UndoPicksButtonClick();
  void SortPicksButtonClick();
  void LoadSecPicksClick();
  void XFlipPicksClick();
  void PickVelEditChange();
  void PickCorrectButtonClick();
  void RemoveDoublePicksButtonClick();
  void SpeedPickUpClick(QToolButton* sender);
  void PickCodeTransparentClick();
  void PickInterpolateClick();
  void PickUse3DPicksClick();
  void ChangePickPositionClick();
  void PickViewAllClick();
  // The pick edits into their globals and back (the undo button follows
  // "undo").
  void ReadPickControls();
  void ShowPickControls();
  bool PickModeOn() const;
  TFixedArrayPickView PickView() const;
  // The picks drawn again (3D or plain, see RedrawFixedArrayPicks).
  void RedrawPicks();
  // The picks after a replot and the cross lines over them.
  void DrawPickOverlaysAfterReplot();
  // "autom.load" for the line about to be shown.
  void AutoLoadPicksOfLine(std::int32_t line);
  // The mouse in pick mode: true when picking took the event.
  bool PickMouseDown(int window, Qt::MouseButton button, int x, int y);
  void PickMouseMove(int window);
  void EditPickOnCurrentLine(const TPickAtMouse& pick, const std::string& file, bool continuous, bool dragging);
  bool PickMouseUp();
  // The search region of "auto pick" dragged over the current line: the
  // press starts it (true when it took the press), the release hands it to
  // the auto-pick dialog and draws its four corners.
  bool AutoPickRegionStart(int window, int x, int y);
  void TiltAutoPickRegion(int window, int x, int y);
  void AutoPickRegionEnd(int x, int y);
  // The phase follower from a click, and on after each autoscroll step;
  // true while its autoscroll may carry it on.
  void StartPhaseFollower(double distance, double time, std::int32_t trace, std::int32_t sample);
  bool ContinuePhaseFollowerAfterScroll();
  // The pick open dialog "FixedArrayPickOpenDialog" fills PickDialogFiles
  // and PickDialogFilterIndex (kept for the next run).
  bool RunPickOpenDialog();
  std::vector<std::string> PickDialogFiles;
  std::string PickDialogFolder;
  std::int32_t PickDialogFilterIndex = 1;
  TPhaseFollowerRun LastFollowerRun;

  QToolButton* SpeedPick = nullptr;
  QAction* Pick1 = nullptr;
  QWidget *PickPanel = nullptr, *PickGroupBox = nullptr;
  QRadioButton *ManualPick = nullptr, *ContinuousPick = nullptr, *PhaseFollower = nullptr, *DifferencePick = nullptr;
  QRadioButton *SetButton = nullptr, *RemoveButton = nullptr, *ChangeButton = nullptr;
  QToolButton *ResetPick = nullptr, *LoadPick = nullptr, *SavePick = nullptr, *PickOptions = nullptr,
              *PhaseFollowerActive = nullptr, *UndoPicksButton = nullptr, *SortPicksButton = nullptr,
              *LoadSecPicks = nullptr, *XFlipPicks = nullptr, *PickCorrectButton = nullptr,
              *RemoveDoublePicksButton = nullptr, *SpeedPickUp = nullptr, *SpeedPickDown = nullptr,
              *SpeedPickLeft = nullptr, *SpeedPickRight = nullptr, *PickInterpolate = nullptr,
              *PickColorPanel = nullptr, *NotActivePickColorPanel = nullptr, *ChangePickCode = nullptr;
  QCheckBox *PickUseCodeBox = nullptr, *PickUseLayerShowColorsBox = nullptr, *AutoPick = nullptr,
            *CheckUndoPicks = nullptr, *PickCodeTransparent = nullptr, *PickUse3DPicks = nullptr,
            *ChangePickPosition = nullptr, *AllUpDown = nullptr, *PickAutoLoad = nullptr, *AutoStop = nullptr,
            *AutoStart = nullptr, *LastPickStop = nullptr, *IncreasePickCode = nullptr;
  QSpinBox *PickCodeEdit = nullptr, *SpeedPickChangeValue = nullptr;
  QLineEdit *NthPickEdit = nullptr, *PickDiffEdit = nullptr, *PickVelEdit = nullptr,
            *PickAutoLoadPostPosition = nullptr;
  QComboBox *CorrectPicks = nullptr, *PickViewAll = nullptr;
  TAutoPickForm* AutoPickForm = nullptr;
  // The colour of PickColorPanel (its font colour).
  TColor PickColorPanelColor = 0x0000FF;
  // True while a phase follower session (click to its end) runs.
  bool FollowerSession = false;
  // While false the reset asks nothing (difference picking resets).
  bool ConfirmPickReset = true;
  // The pick kind checked before the last kind click.
  QRadioButton* PickKindBefore = nullptr;
  void done(int result) override;

  // The movie, the plot options, the sample information, the cursor in the
  // second window and the trace window (FixedArrayViewCommands.cpp).
  void BuildViewCommands();
  void creatempegfile1Click();
  // One movie slide of the display band (or the whole screen with "total
  // screen") while the movie window records.
  void RecordMovieSlide();
  void Options1SpeedButtonClick();
  void traceinformationsClick();
  void ShowCursorInSecondWindowClick();
  void WiggleWindow1Click();
  // Steps 5 to 7 of a mouse move over window w at (x, y); costly: this is
  // an n-th move.
  void ShowMoveCompanions(int window, int x, int y, const TFixedArrayPixelData& data, bool costly);
  // The magnifier: "glass" shows the zoom window, which the mouse feeds;
  // closing the zoom window releases the button.
  void StatGlassButtonClick();
  void UpdateMagnifier(int window, int x, int y);
  QToolButton* StatGlassButton = nullptr;
  // "view camera images": by marker or by trace number (they exclude each
  // other); the mouse shows the image of the cursor trace.
  void viewcameraimages1Click(QAction* item);
  void ShowCameraImageOfCursorTrace();
  QMenu* viewcameraimages1 = nullptr;
  QAction *viewcameramarker1 = nullptr, *viewcameratracenumber1 = nullptr;
  QPointer<TViewImageForm> ViewImageForm;
  // The pictures with their traces: the chosen files by their numbers, or
  // the marker pictures of the current line.
  std::vector<std::string> CameraImageFiles;
  std::vector<std::int32_t> CameraImageTraces;
  // The line map and the web map of the viewer's lines (FixedArrayMaps.cpp).
  void profileline1Click();
  void gpsmap1Click();
  bool LineMapShown() const;
  bool WebMapShown() const;
  // Steps 4, 9 and 10 of a mouse move: the cursor's trace marked on the maps.
  void MarkCursorOnMaps(int window, int x, int y, const TFixedArrayPixelData& data, bool costly);
  // The viewer's time slice laid onto the web map's bitmap ("view").
  void ViewSliceFixedArray3DClick();
  // The slice on the map again where it follows the viewer ("show slices").
  void UpdateMapSlice();
  // The web map centred on the shown receivers again (after a scroll).
  void RecentreWebMap();
  void CloseMaps();
  // The copy band with the map's bitmap beside or below it ("add to
  // clipboard" with "use bitmap"); the map alone goes to the clipboard.
  QImage AppendWebMapToBand(const QImage& band);
  std::vector<TFixedArrayMapSample> MapSliceSamples;
  QAction *profileline1 = nullptr, *gpsmap1 = nullptr;
  QAction *creatempegfile1 = nullptr, *Options1 = nullptr, *traceinformations = nullptr,
          *ShowCursorInSecondWindow = nullptr, *WiggleWindow1 = nullptr;
  QToolButton* Options1SpeedButton = nullptr;
  QListWidget* TraceInformationsListBox = nullptr;
  QPointer<TCreateMPEGFile> CreateMPEGFile;

  // Velocity adaptation and core data (FixedArrayAdaptation.cpp).
  void BuildAdaptationControls();
  bool AdaptationModeOn() const;
  // SpeedVelAdaptation and "&Velocity adaptation" (the item toggles the
  // button first).
  void SpeedVelAdaptationClick();
  // The mode leaves without the layout pass of the button (another mode
  // comes on).
  void SwitchAdaptationOff();
  // One of the four kind buttons.
  void AdaptationKindClick(QToolButton* sender);
  // An edit of the panel got the focus: it becomes the aqua (active) one.
  void HypEdit1Enter(QLineEdit* edit);
  void VelocityAdaptationTrackBarChange();
  // The active parameter changed by step (a fraction), then the curve, the
  // items or the chosen core layer drawn again.
  void ChangeActiveAdaptationParameter(float step);
  void ResetAdaptationClick();
  void LoadAdaptationClick();
  void SaveAdaptationClick();
  // "2D": the 2D velocity file of the adaptations.
  void SpeedButton7Click();
  void Coredata1Click();
  void FontMenuClick(QAction* item);
  void ReadAdaptationControls();
  void ShowAdaptationControls();
  // Both lines restored and the items drawn again.
  void RedrawAdaptations();
  // The cores over the current line (and the second image), restored first
  // when asked.
  void DrawCoresOverLines(bool restore);
  // Replot steps of the modes: the items and the cores.
  void DrawAdaptationOverlaysAfterReplot(bool lineReplotted);
  // The mouse in adaptation mode: true when the mode took the event.
  bool AdaptationMouseDown(int window, Qt::MouseButton button, int x, int y);
  void AdaptationMouseMove(int window, int x, int y, bool costly);
  bool AdaptationMouseUp(int window, int x, int y);
  void DrawTwoPointRubberLine(int x, int y);
  // The set/remove/change buttons go to the adaptation panel or back.
  void MoveEditModeButtons(bool toAdaptation);
  // The open and save dialogs of the adaptation and layer-show files
  // ("FixedArrayAdaptationOpenDialog", "SaveDialog1"): the file and the
  // filter index chosen.
  bool RunAdaptationFileDialog(bool save, const std::string& folder, const std::string& filter,
                               const std::string& defaultExtension);
  std::string AdaptationDialogFile, AdaptationDialogFolder, AdaptationDialogFilter;
  std::int32_t AdaptationDialogFilterIndex = 1;

  QToolButton* SpeedVelAdaptation = nullptr;
  QAction *Velocityadaptation1 = nullptr, *Coredata1 = nullptr, *Textfont1 = nullptr, *Numberfont1 = nullptr,
          *Symbolfont1 = nullptr, *ReportFont1 = nullptr, *globalsettings1 = nullptr;
  QWidget *HyperbelPanel = nullptr, *EditModeSlot = nullptr, *PickEditModeSlot = nullptr;
  QLabel *HypLabel1 = nullptr, *HypLabel3 = nullptr, *HypLabel4 = nullptr;
  QLineEdit *HypEdit1 = nullptr, *HypEdit2 = nullptr, *HypEdit3 = nullptr, *HypEdit4 = nullptr, *HypEdit6 = nullptr,
            *HypEdit7 = nullptr;
  QToolButton *DiffractionAdaptation = nullptr, *LineAdaptation = nullptr, *CoreAdaptation = nullptr,
              *Line2PointsAdaptation = nullptr, *VelocityAdaptationTrackBarActive = nullptr,
              *ResetAdaptation = nullptr, *LoadAdaptation = nullptr, *SaveAdaptation = nullptr,
              *SpeedButton7 = nullptr;
  QCheckBox *UseSRDistance = nullptr, *ShowAdaptationOnSecondLine = nullptr, *CoreAdaptationChangeAll = nullptr;
  QSlider* VelocityAdaptationTrackBar = nullptr;

  // The layer show (FixedArrayLayerShow.cpp).
  void BuildLayerShowControls();
  bool LayerShowModeOn() const;
  // SpeedLayerShow and "&Layer-Show" (the item toggles the button first).
  void SpeedLayerShowClick();
  void SwitchLayerShowOff();
  // "create", "create report", "create velocity": the dialog while down.
  void CreateButtonClick(QToolButton* sender);
  void LoadLayerShowClick();
  void ExportLayerShowClick();
  void VelocityEditChange();
  TLayerShowDrawOptions LayerShowOptions() const;
  // Replot step of the mode: the layer show under the current line.
  void DrawLayerShowAfterReplot(bool lineReplotted);
  // The exported model rastered by the modelling window into a velocity
  // profile over what the layer image shows.
  void RasterLayerShowModel(const std::string& modelFile, bool extrapolate);
  std::string LayerShowFileName;
  QToolButton* SpeedLayerShow = nullptr;
  QAction* LayerShow1 = nullptr;
  QWidget *LayerShowPanel = nullptr, *LayerShowColors = nullptr;
  QToolButton *CreateButton = nullptr, *CreateLayerReport = nullptr, *CreateLayerVelocity = nullptr,
              *LoadLayerShow = nullptr, *ExportLayerShow = nullptr, *LayerShowColor = nullptr,
              *LayerShowColorA = nullptr;
  QLineEdit *LegendNameEdit = nullptr, *LegendSizeEdit = nullptr, *LegendScaleNumberEdit = nullptr;
  QComboBox* LegendRadioGroup = nullptr;
  QCheckBox *LayerShowDistAxis = nullptr, *ShowPicks = nullptr, *LayerShowGrid = nullptr,
            *LayerShowUseColors = nullptr, *LayerShowFill = nullptr, *LayerShowFillWithVelocities = nullptr;
  QSpinBox* LayerShowColorEdit = nullptr;

protected:
  void showEvent(QShowEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;
  // The user has placed the splitter between slices and lines.
  bool splitterMoved_ = false;

private:
  void BuildMenus();
  void BuildPanels();
  void ConnectControls();
  bool RunOpenDialog(const std::string& folder, const std::string& filter);
  TFixedArrayViewControls Controls() const;
  // The read-out items of the View menu, taken when one changes.
  void SyncReadoutOptions();
  TFixedArrayReadoutOptions readoutOptions_;
  void ShowReadouts();
  void MoveTrackBar(QSlider* bar, int position);
  void TakeUpSliceSet(std::int32_t count);
  void RunTimeScroll(QToolButton* button, int step);
  void ZoomStep(float dx, float dy);
  // The scroll bars show the engine's ranges and positions.
  void ShowScrollBars();
  // The new horizontal position taken into the offsets and every view
  // replotted (the one-cut steps and the autoscroll).
  void ScrollLineTo(int position);
  // The window number of an image view (10 for any other).
  int WindowOfView(const QObject* view) const;
  // The slice of a time and the line of a slice row moved to, when the
  // value lies in the track bar's range and differs from its position.
  void JumpToSliceOfTime(double time);
  void JumpToLineOfRow(double crossPosition);
  // The rubber rectangle of the zoom drag drawn in not-xor mode: drawn
  // twice it is gone.
  void DrawZoomRectangle(int x, int y);
  bool closing_ = false;
  // The buttons held at the last mouse event over an image.
  Qt::MouseButtons heldButtons_ = Qt::NoButton;
};
