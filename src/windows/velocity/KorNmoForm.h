// The velocity-analysis window `TKorNmoForm` (instance `Windows.KorNmoForm`,
// made on first use by the main window's "&CMP(1D)-velocity analysis" or the
// 2D window's "velocity analysis", freed when closed): the 1D model image,
// the ensemble with the model's travel-time curves, the stack trace, the
// neighbours' stacks, the NMO-corrected ensemble, a second line, the model
// table, loading of ensembles, second lines and travel times. Its model,
// curves, corrections and drawing are velocity/.
#pragma once
#include "graphics/Canvas.h"
#include "model/PickSets.h"
#include "velocity/AnalysisImages.h"
#include "velocity/AnalysisPrint.h"
#include "windows/shell/WindowRegistry.h"

#include <QWidget>

#include <array>
#include <functional>
#include <string>
#include <vector>

class QAction;
class QButtonGroup;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QMenu;
class QRadioButton;
class QScrollBar;
class QSpinBox;
class QTabBar;
class QTableWidget;
class QToolButton;

// One image of the window with its mouse position read-out.
class TAnalysisImageView : public QWidget {
public:
  TAnalysisImageView(TImage* image, int window, QWidget* parent);
  TImage* Image() const { return image_; }
  std::function<void(int window, int x, int y)> OnMouseMove;
  std::function<void(int window, int x, int y, Qt::MouseButton button)> OnMousePress, OnMouseRelease;
  // The rubber rectangle (or line) drawn inverted over the image while the
  // mouse drags it; empty when none.
  void SetRubber(const QRect& rect, bool line);
  QRect Rubber() const { return rubber_; }

protected:
  void paintEvent(QPaintEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;

private:
  TImage* image_;
  int window_;
  QRect rubber_;
  bool rubberLine_ = false;
};

class TKorNmoForm : public TShellForm {
  Q_OBJECT
public:
  explicit TKorNmoForm(QWidget* parent = nullptr);
  ~TKorNmoForm() override;

  // fromDataAnalysis: the 2D window's "velocity analysis" opens the window
  // on the ensembles it extracted (CmpSorting.EnsembleFiles).
  void FormShow(bool fromDataAnalysis);
  void FormClose() override;
  // The replot the global settings ask for.
  void ReplotButtonClick() { Replot(); }

  // Loading by the item that was chosen (any data item, a recent-file
  // entry, "Load &traveltimes").
  void LoadDataClick(QAction* sender);
  void NextCMPClick(bool forward);
  void Reset1Click();
  void Replot();
  void ArrangeImages();
  void ReadAnalysisControls();
  void WriteAnalysisControls();
  void TabControl2Change(int tab);
  void ReflectionTypeGroupBoxClick();
  void SpeedButton21Click();
  void SpeedButton5Click();
  void FillModelSpreadsheet();
  // The VSP travel-time differences per layer into StringGrid1.
  void FillVspDifferences();
  void RedrawWithoutStackViews();
  // The geometry of the VSP curve just drawn in the VSP panel's labels and
  // the position boxes.
  void ShowVspGeometry();
  // The spectrum run of the "start" button for the current tab.
  void StartAnalysisClick();
  // "load": a profile chosen in ROHDATA shown as the spectrum of the current
  // tab.
  void LoadSemblanceRasterFileClick();
  // The mouse on the model image, the spectrum and the ensemble.
  void ModelImageMouseDown(int x, int y);
  void ModelImageMouseMove(int x, int y);
  void AnalysisImageMouseDown(int x, int y);
  void AnalysisImageMouseMove(int x, int y);
  // The ensemble (window 8) and the second line (window 9): the zoom
  // rectangle on both, the intercept lines on the ensemble.
  void DataImage2MouseDown(int window, int x, int y);
  void DataImage2MouseMove(int window, int x, int y);
  void DataImage2MouseUp(int window, int x, int y);
  // The read-out over the stack trace: its time, depth and amplitude.
  void StackTraceMouseMove(int x, int y);
  // The position boxes as the user types: the analysis shot position, and
  // in VSP mode the shot position and the cross-line start of the curve.
  void ShotPositionEditChange();
  void ModelPositionEditChange();
  void ManualZoom1Click();
  // The data images' scroll bars over a zoomed range; steps and thumb
  // releases move it, the thumb's tracking does not.
  void HorScrollBar2Scroll();
  void VerScrollBar2Scroll();
  void UndoModelClick();
  void ResetModelClick();
  // Model files.
  void loadmodel1Click();
  void savemodel1Click();
  void showsecondmodel1Click();
  void SaveModelStartClick();
  void TwoDModelSaveClick();
  void TwoDModelLoadClick();
  void TwoDModelShowClick();
  // "create interval vel.rasterfile" through the modelling window.
  void Create2DLayerRasterFileClick();
  // "&Print": model, ensemble and spectrum on one page.
  void print1Click();
  // The layout of the last print.
  TAnalysisPrintLayout LastPrintLayout;

  // The file dialogs ("VelocityAnalysisOpenDialog", "VelocityAnalysisPickDialog")
  // fill DialogFiles and DialogFilterIndex.
  std::vector<std::string> DialogFiles;
  std::int32_t DialogFilterIndex = 1;

  // File menu.
  QMenu* FileMenu = nullptr;
  QAction *ProjectDir1 = nullptr, *rohdata1 = nullptr, *procdata1 = nullptr, *procdatafilter1 = nullptr;
  QAction *rohdata3 = nullptr, *procdata3 = nullptr, *procdatafilter3 = nullptr;
  QAction *rohdata2 = nullptr, *procdata2 = nullptr, *procdatafilter2 = nullptr;
  QAction *loadtraveltimes1 = nullptr, *loadmodel1 = nullptr, *savemodel1 = nullptr,
          *savemodelastimevrms1 = nullptr, *showsecondmodel1 = nullptr;
  QAction *print1 = nullptr, *printer1 = nullptr, *FileHeader1 = nullptr, *copytoclipboard1 = nullptr,
          *exit3 = nullptr;
  std::vector<QAction*> RecentFileItems;
  // View menu.
  QAction *StackTrace = nullptr, *stacktracesAdjacentCMPS = nullptr, *NMOcorrectedfile1 = nullptr,
          *VSPtraveltimedifferences1 = nullptr, *modelspreadsheet1 = nullptr, *ShowAmplitudes = nullptr,
          *raybasedreflections1 = nullptr, *Reset1 = nullptr, *ManualZoom1 = nullptr;
  // Options and help.
  QAction *Options1 = nullptr, *Textfont1 = nullptr, *Numberfont1 = nullptr, *SymbolFont1 = nullptr,
          *GlobalSettings1 = nullptr, *english1 = nullptr, *german1 = nullptr, *content1 = nullptr,
          *info1 = nullptr, *About = nullptr;

  // Panel6.
  QToolButton *Options1SpeedButton = nullptr, *SpeedButton5 = nullptr, *SpeedButton10 = nullptr,
              *SpeedButton9 = nullptr, *SpeedButton21 = nullptr, *SpinButton1Up = nullptr,
              *SpinButton1Down = nullptr, *NextCMP = nullptr, *LastCMP = nullptr;
  QWidget* SpinButton1 = nullptr;
  QButtonGroup *VelocityGroupBox = nullptr, *ReflectionTypeGroupBox = nullptr;
  QRadioButton *VelocityVrms = nullptr, *VelocityMean = nullptr;
  QRadioButton *TypeReflection = nullptr, *TypeRefraction = nullptr, *TypeVsp = nullptr;
  // Panel2.
  QLineEdit *ShotPositionEdit = nullptr, *ModelPositionEdit = nullptr;
  QLabel *ShotPositionLabel = nullptr, *ModelPositionLabel = nullptr;
  QLabel *VSPShotStart = nullptr, *VSPShotRecOffset = nullptr;
  QToolButton *ResetModel = nullptr, *SaveModel = nullptr, *UndoModel = nullptr;
  // Panel3.
  QSpinBox* CVSEnsembles = nullptr;
  QCheckBox *StackConvertToDepth = nullptr, *ViewSemblance = nullptr, *SemblanceHeterCorr = nullptr,
            *SortTravelTimesByDistance = nullptr;
  QTabBar* TabControl2 = nullptr;
  // Adaptation panel.
  QWidget* AdaptationPanel = nullptr;
  QButtonGroup *ChangeGroupBox = nullptr, *UpperLowerGroupBox = nullptr, *BoundaryVelocity = nullptr;
  QLineEdit *MinVelocityEdit = nullptr, *MaxVelocityEdit = nullptr, *MinDepthEdit = nullptr,
            *MaxDepthEdit = nullptr, *DVVelocityEdit = nullptr, *DeltaDepthEdit = nullptr;
  QCheckBox *CalculateMultiples = nullptr, *ReadSecondShotPosition = nullptr;
  QWidget* ReflectionPanel = nullptr;
  QToolButton* DipCorrectButton = nullptr;
  // The dip of each layer, shown while "correct dip" is down.
  QWidget* DipAngles = nullptr;
  QSpinBox* DipAngleLayer = nullptr;
  QLineEdit* DipAngleText = nullptr;
  QToolButton* DipCorrectReset = nullptr;
  QCheckBox *SemblanceButton = nullptr, *CorrelationButton = nullptr, *CVMoveoutButton = nullptr,
            *CVStackButton = nullptr, *SemblanceBackShift = nullptr;
  QLineEdit* SemblanceBackShiftTime = nullptr;
  QWidget* VSPPanel = nullptr;
  QCheckBox *VSPDirectInversion = nullptr, *CorridorStackUpgoingFilter = nullptr;
  QLineEdit *VSPLocalVelWindowEdit = nullptr, *CorridorWidthEdit = nullptr, *CorridorTaperEdit = nullptr;
  // "color": the colour of the local VSP velocities (the button's font).
  QToolButton* VSPLocalVelColor = nullptr;
  TColor VSPLocalVelColorValue = clBlack;
  QWidget* RefractionPanel = nullptr;
  QToolButton* InterceptTimeButton = nullptr;
  // Spectrum and 2D-model panels.
  QWidget* SemblancePanel = nullptr;
  QLineEdit *MinVelocity1 = nullptr, *MaxVelocity1 = nullptr, *VelocityIncrement = nullptr,
            *FirstTraceEdit = nullptr, *LastTraceEdit = nullptr, *TraceIncrementEdit = nullptr,
            *TimeWindowEdit = nullptr;
  QToolButton* StartAnalysis = nullptr;
  QComboBox* SemblancePredefinedPalettes = nullptr;
  QWidget* TwoDModelPanel = nullptr;
  QLineEdit *TwoDMinDistEdit = nullptr, *TwoDMaxDistEdit = nullptr, *TwoDMinDepthEdit = nullptr,
            *TwoDMaxDepthEdit = nullptr, *RasterXPointsEdit = nullptr, *RasterYPointsEdit = nullptr;
  // Read-outs, tables and captions.
  QListWidget* ShowCoordinates = nullptr;
  QTableWidget *StringGrid1 = nullptr, *ModelSpreadsheet = nullptr;
  QLabel *WorkingInfo = nullptr, *ModelImageInfo = nullptr, *DataImage1Info = nullptr;
  QLabel* StackTracesAdjacentCMPSCaption = nullptr;

  // The image area and its images.
  QWidget* ImageArea = nullptr;
  TImage ModelImage, DataImage1, DataImage1Work, DataImage2, DataImage2Work, NMOCorrectImage1, StackTraceImage,
      StackTracesAdjacentCMPSImage, AnalysisImage, AnalysisImageWork;
  TAnalysisImageView *ModelImageView = nullptr, *DataImage1View = nullptr, *DataImage2View = nullptr,
                     *NMOCorrectView = nullptr, *StackTraceView = nullptr, *StackTracesAdjacentCMPSView = nullptr,
                     *AnalysisImageView = nullptr;
  // The box with the name of the spectrum raster ("" writes the project's
  // scratch profile).
  QLineEdit* SemblanceRasterFileName = nullptr;
  QToolButton* LoadSemblanceRasterFile = nullptr;
  // The 2D model and the ASCII export.
  QLineEdit* TwoDRasterFileEdit = nullptr;
  QToolButton *TwoDModelSave = nullptr, *TwoDModelLoad = nullptr, *TwoDModelShow = nullptr,
              *Create2DLayerRasterFile = nullptr;
  QCheckBox* GenerateCoreFile = nullptr;
  QLabel* TwoDModelName = nullptr;
  QWidget* SaveModelGroupBox = nullptr;
  QComboBox* SaveModelFormat = nullptr;
  QToolButton *SaveModelStart = nullptr, *SaveModelStop = nullptr;
  // Value range of the raster shown in the analysis image.
  std::array<float, 2> AnalysisValueRange{};
  TAnalysisLayout Layout;

  // Window state.
  std::int32_t LastTabIndex = -1;
  bool SecondLineLoaded = false;
  float DataTimeStart = 0, DataTimeEnd = 0;
  // The distance section an unzoomed replot shows, for the scroll bars.
  float DataDistanceStart = 0, DataDistanceEnd = 0;
  QScrollBar *HorScrollBar1 = nullptr, *HorScrollBar2 = nullptr, *VerScrollBar2 = nullptr;
  float HorScrollStep = 0, VerScrollStep = 0;
  // A travel-time line being drawn with "intercept time" on DataImage1.
  bool InterceptLineActive = false;
  float AdaptationLength = 0;
  // Last mouse position over a table dragged with the right button.
  QPoint TableDragPosition;
  std::int32_t SemblancePaletteIndex = 1;
  // Mouse state of the images.
  bool ManualZoomArmed = false, MouseDragActive = false;
  // The image (window 8 or 9) the zoom rectangle is drawn on.
  int ZoomWindow = 8;
  std::int32_t MouseMoveCounter = 0;
  int MouseDownX = 0, MouseDownY = 0;
  double MouseDataX = 0, MouseDataY = 0;
  // The window's travel-time picks, drawn over the ensemble.
  TotalLineGraphRecord AnalysisPicks;
  std::int32_t AnalysisPickCount = 0;

protected:
  void keyPressEvent(QKeyEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  bool event(QEvent* e) override;
  // Each activation starts without reduction velocity and flipped axes.
  void FormActivate();
  // Set while a replot draws the 2D model on show (which replots itself).
  bool replottingTwoDModel_ = false;

private:
  bool RunOpenDialog(const char* name, const std::string& folder, const std::string& filter, bool multiple = false);
  void RedrawModelAndViews();
  void ReloadModelFromFile();
  void ShowTwoDModelExtent();
  void BuildMenus();
  void BuildPanels(class QVBoxLayout* layout);
  void ConnectControls();
  void PrepareNewEnsemble();
  void CommonTail(bool dataItem);
  void PlotEnsemble();
  void LoadTravelTimesAlone();
  bool ReadTravelTimes(const std::string& file, std::int32_t kind);
  void PlotTravelTimesWithoutData();
  void UpdateRecentFileItems();
  void ToggleStackView(QAction* item);
  TAnalysisImageSet Images();
  TAnalysisViews Views() const;
  bool EnsembleLoaded() const;
  bool AnalysisChecked() const;
  void PlotSpectrum();
  void RedrawAfterModelEdit(bool withStackViews);
  void TakeEditControls();
  // "backshift" checked (and offered) with a positive shift time.
  bool BackShiftOn() const;
  // The time and velocity a click at (x, y) of the spectrum picks.
  TBackShiftedPick SpectrumPickAt(int x, int y) const;
  void ShowReadout(int window, int x, int y, bool stackTrace = false);
  TAnalysisImageView* DataImageView(int window) const {
    return window == 9 ? DataImage2View : DataImage1View;
  }
  // The data images' scroll bars and the intercept lines (KorNmoFormDataImage.cpp).
  void BuildDataScrollBars();
  void PlaceDataScrollBars();
  void SetDataScrollBarsToZoom();
  // Replots window 8's range as set (the spectrum taking its times when
  // asked and shown), not the ensemble's full range.
  void ReplotShownRange(bool spectrumTakesTimes);
  void BeginInterceptLine(int& x, int& y);
  void DragInterceptLine(int x, int y);
  void EndInterceptLine(int x, int y);
  void DrawInterceptItems();
  void InstallTableDrags();
  void SavePlotSettings();
  void RestorePlotSettings();
  // What the 2D-model rasters change and put back: the ensemble, its plot
  // mode and wiggle flags, the 1D model file (read again afterwards).
  struct TKeptForRaster {
    std::string Ensemble, PlotMode, Wiggle, Model;
    bool WiggleInPoint = false;
  };
  TKeptForRaster KeepForRaster();
  void RestoreAfterRaster(const TKeptForRaster& kept);
  // The profile of slot w (file; none without an ensemble) printed into
  // area with its axes and model curves; scales come back.
  bool PrintWindowImage(TCanvas& printer, const std::string& file, int w, const TPrintRect& area, bool fastPrint,
                        TPrintedImageScales& scales);
  struct TSavedPlotSettings {
    std::string PlotMode, ShowWiggleText;
    std::int32_t PlotEveryNthTrace = 1, HeaderSpareInt1 = 1, HeaderSpareInt2 = 0, WiggleClip = 100,
                 PlotFirstTrace = 1, WiggleFillMode = 50, WiggleScaleNorm = 4;
    float InputScaling = 1, PlotScale = 1, WiggleScale = 0, AmplitudeZeroLevel = 0;
    bool Saved = false;
  } savedPlot_;
};
