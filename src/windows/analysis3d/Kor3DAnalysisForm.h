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
#include "volume3d/CubeRender.h"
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
class QScrollBar;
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

  // The 3D-cube presentation: its controls, their handlers and the cube render.
  void BuildCubeControls();
  void ShowCubeControls();
  void SpeedButton19Click();
  void SBAngXChange();
  void CubeCutSizeXChange(QSpinBox* changed);
  void Save3DCubeParametersClick();
  void Get3DCubeParametersClick();
  void PlotCubeView(bool outlineOnly);
  TCubeControls CubeControlsOfWindow() const;
  QScrollArea* Cube3DOptionsArea = nullptr;
  QGroupBox* Cube3DOptions = nullptr;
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
  QSpinBox *CubeCutSizeX = nullptr, *CubeCutSizeY = nullptr, *CubeCutSizeZ = nullptr;
  QLineEdit *Cube3DXcutsEdit = nullptr, *Cube3DycutsEdit = nullptr, *Cube3DZCutsEdit = nullptr,
            *Cube3DStepEdit = nullptr, *Cube3DMinValueEdit = nullptr, *Cube3DMaxValueEdit = nullptr;
  std::array<QSpinBox*, 9> IndCutEdits{}; // IndCutX1, IndCutY1, IndCutZ1, ... IndCutZ3
  QSpinBox* IndCutTolerance = nullptr;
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
