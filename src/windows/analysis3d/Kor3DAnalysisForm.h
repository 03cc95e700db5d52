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
#include "analysis3d/View3DState.h"
#include "graphics/Canvas.h"
#include "graphics/DIBSurface.h"
#include "volume3d/Volume3DArray.h"
#include "windows/shell/WindowRegistry.h"

#include <QPointer>

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class QAbstractButton;
class QAction;
class QButtonGroup;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QMenu;
class QPlainTextEdit;
class QRadioButton;
class QScrollArea;
class QSlider;
class QSpinBox;
class QToolButton;
class TImageMouseView;
class TKor3DTools;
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
  void LoadDataClick(QAction* sender);
  void SpeedButton18Click();

  // View set-up, layout, replot.
  void Set3DView(QObject* sender, bool recompute, std::int32_t box, bool prepareWindows, bool relayout);
  void Show3DViewState();
  void Read3DViewRangeEdits();
  void Layout3DViewBoxes();
  void Layout3DXYZBoxes();
  void PlotButtonClick(QObject* sender = nullptr);
  void Replot3DView(std::int32_t cut, bool resetRanges, std::int32_t box, const T3DSmallIntArray& volume);
  void ReplotBoxes();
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
          *ManualZoom1 = nullptr, *minmaxvalues1 = nullptr, *Effects1 = nullptr, *exit1 = nullptr;
  // Panel1.
  QWidget* Panel1 = nullptr;
  QToolButton *SpeedButton1 = nullptr, *SpeedButton2 = nullptr, *SpeedButton3 = nullptr, *SpeedButton25 = nullptr,
              *SpeedButton4 = nullptr, *SpeedButton5 = nullptr, *SpeedButton19 = nullptr, *SpeedButton6 = nullptr,
              *SpeedButton18 = nullptr, *SpeedButton11 = nullptr, *SpeedButton12 = nullptr,
              *SpeedButton15 = nullptr, *SpeedButton16 = nullptr, *SpeedButton17 = nullptr;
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
  QToolButton *GenerateIndCut = nullptr, *CloseIndCut = nullptr;
  // False while an editor fills its controls from the selected entry.
  bool CutEditorReplotEnabled = true;
  // "overlaid second 3D-file" is checked (the overlay is loaded).
  bool Overlaid3DFileChecked = false;
  // The point edits are being filled from PARM.TSL.
  bool IndCutReadingParameters = false;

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
  bool RunOpenDialog(const std::string& title, const std::string& folder, const std::string& filter);
  void RecreatePalette();
  void ShowAmplitudeScale();
  void SetTrackBar(QSlider* bar, int minimum, int maximum, int position);
  void ShowScrollMemo(const std::string& text, std::int32_t k);
  void RunAutoscroll(QToolButton* button, int direction);
  bool Scroll() const;
  bool XYZActive() const;
  std::int32_t CutKindCount(T3DCutKind kind) const;
  TKor3DTools* tools_ = nullptr;
  bool closing_ = false;
  bool settingControls_ = false;
};
