// The plot options dialog: the one place where a user sets how profiles are
// drawn (mode, scales and clip range, wiggle attributes, window scaling,
// manual ranges and axis increments, axes and titles, flips and rotation,
// depth axis, display gains, isolines, background colours and palette).
// Its controls edit the plot settings of PlotSettings, Header, Settings,
// DisplayWindows and Palettes; the options that have no variable of their
// own are mirrored into PlotSettings as the boxes change, since the plot,
// axis, print and contour code read them there. On "Close", "update",
// Escape or the window's close the calling window is redrawn, but only when
// an option changed. Created once at start-up (instance PlotOptions of the
// window table), shown non-modally, never freed before the program ends.
//
// A check box set by code runs the same handler as a click (Qt's toggled),
// so the rotation, flip and gain rules cascade through each other as they
// do for a user; a radio group set by code runs its handler as well. Edits
// that the dialog fills to show a value do not count as changes.
#pragma once
#include "graphics/PlotOptionsState.h"
#include "windows/shell/WindowRegistry.h"

#include <QGroupBox>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QSlider;
class TPaletteImageWidget;

// A group of radio buttons with one item index, like the radio groups of
// the dialog: setting the index from code runs OnClick as a click does.
class TPlotOptionsRadioGroup : public QGroupBox {
public:
  TPlotOptionsRadioGroup(const char* name, const char* caption, const std::vector<const char*>& items,
                         QWidget* parent = nullptr);
  int ItemIndex() const;
  void SetItemIndex(int index);
  // The text of item i ("" for an index out of range).
  std::string ItemText(int i) const;
  void SetItemText(int i, const std::string& text);
  std::function<void()> OnClick;

private:
  QButtonGroup* group_ = nullptr;
};

class TPlotOptions : public TShellForm {
  Q_OBJECT
public:
  explicit TPlotOptions(QWidget* parent = nullptr);
  ~TPlotOptions() override;

  // What a calling window does: Show (which runs FormShow with the dialog as
  // Sender), then FormShow with itself as Sender.
  void ShowFor(TPlotOptionsSender Sender);

  void FormCreate();
  void FormShow(TPlotOptionsSender Sender);
  void FormActivate();
  void FormDeactivate();
  // The close of the form: the apply step.
  void FormClose() override;

  // Controls to settings; false when a number could not be converted (the
  // error was shown; the settings taken before that field keep their new
  // values, the rest their old ones).
  bool ReadPlotOptionControls();
  // Settings to controls.
  void ShowPlotOptionControls();
  // The close and update step; false when the controls could not be read
  // (nothing is redrawn then and the flags stay).
  bool ApplyPlotOptions();
  void FillPaletteChoices();
  void FillOverlayPaletteChoices();

  // Buttons of the control panel.
  void ClosePlotOptionsClick();
  void UpdateClick();
  void HelpButtonClick();
  void SaveWithinFileheaderClick();

  // Option handlers, named after their controls.
  void PlotmodeBoxChange();
  void PlotscaleEditExit();
  void TracenormalizeClick();
  void ShowWiggleClick();
  void ShowMarkerClick();
  void GridClick();
  void ShowaxisClick();
  void DepthaxisClick();
  void NonLinearDepthAxisClick();
  void DepthAxisNameBoxClick();
  void AxisNameClick();
  void AutoInterpolationClick();
  void Rotate90DegreeClick();
  void FlipYAxisClick();
  void FlipXAxisClick();
  void FlipYAxisOnlyTimeSlicesClick();
  void UseReductionVelocityClick();
  void VelocityEditChange();
  void GeometryEditChange();
  void PointmodeScaleClick();
  void ManualScalingClick();
  void TickNumberEditChange();
  void FillBoxChange();
  void TraceHeaderDistClick();
  void ShowSecondLineClick();
  void DisplaySplitBoxClick();
  void AGCGainClick();
  void EnergyDecayClick();
  void DewowClick();
  void TraceGainClick();
  void LoadFromFileHeaderClick();
  void AutoScaleClick();
  void FlagOnlyChange();
  void AmplitudeZeroLevelEditExit();
  // The min and max edits (and the isoline edits) left: the clip range
  // taken and the colour scale made to match it.
  void PointValueEditExit(bool readMin, bool readMax);
  void ShowIsolinesClick();
  void ManualColorBarSignClick();
  void NoAxisSpaceClick();
  void ColorPanelClick(QPushButton* panel);
  void OverlayPredefinedPalettesChange();
  void PredefinedPalettesChange();

  // The colour a colour dialog returned (0x00BBGGRR); tests set it from the
  // modal handler of "ColorDialog1".
  std::uint32_t ColorDialog1Color = 0;

  // Groups.
  QGroupBox* Plotsettings = nullptr;
  QGroupBox* WiggleGroupBox = nullptr;
  QGroupBox* ScaleGroupBox = nullptr;
  QGroupBox* ChooseColors = nullptr;
  QGroupBox* Gain = nullptr;
  QGroupBox* Plotsuboptions = nullptr;
  QGroupBox* Isolines = nullptr;
  QGroupBox* ManXYMinMaxPanel = nullptr;
  QGroupBox* GroupBox2 = nullptr;
  QGroupBox* ControlPanel = nullptr;

  // Plot mode and point-mode scales.
  QComboBox* PlotmodeBox = nullptr;
  QCheckBox* ShowWiggle = nullptr;
  QLabel* PlotscaleLabel = nullptr;
  QLineEdit* PlotscaleEdit = nullptr;
  QLabel* AmplitudeZeroLevelLabel = nullptr;
  QLineEdit* AmplitudeZeroLevelEdit = nullptr;
  QLabel* PointMinValueLabel = nullptr;
  QLineEdit* PointMinValueEdit = nullptr;
  QLabel* PointMaxValueLabel = nullptr;
  QLineEdit* PointMaxValueEdit = nullptr;
  QCheckBox* Tracenormalize = nullptr;
  QCheckBox* ProfileNormalize = nullptr;
  QCheckBox* IndividualScale = nullptr;
  QCheckBox* AutoScale = nullptr;
  QCheckBox* AutoScaleSymmetry = nullptr;
  QCheckBox* AutoInterpolation = nullptr;
  QCheckBox* IgnoreMinColorForAutointerpolation = nullptr;
  QCheckBox* ShowAllDataPoints = nullptr;
  QCheckBox* ShowSinglePoints = nullptr;
  QCheckBox* UseLayerShowColors = nullptr;
  QCheckBox* UseSecColorForIkomp2 = nullptr;
  QCheckBox* ManualColorBarSign = nullptr;
  QLineEdit* ManualColorBarSignEdit = nullptr;

  // Wiggle attributes.
  QLineEdit* WiggleScaleEdit = nullptr;
  QLineEdit* WiggleClipEdit = nullptr;
  QComboBox* FillBox = nullptr;
  QLineEdit* NthTraceEdit = nullptr;
  QLineEdit* FirstTraceEdit = nullptr;
  QPushButton* WiggleColorPanel = nullptr;
  QPushButton* SecWiggleColorPanel = nullptr;
  QPushButton* WiggleFillPanel = nullptr;

  // Window scaling, ranges and increments.
  TPlotOptionsRadioGroup* PointmodeScale = nullptr;
  QLabel* XScaleLabel = nullptr;
  QLineEdit* XScaleEdit = nullptr;
  QLabel* YScaleLabel = nullptr;
  QLineEdit* YScaleEdit = nullptr;
  QCheckBox* ManualScaling = nullptr;
  QLineEdit* XminEdit = nullptr;
  QLineEdit* XmaxEdit = nullptr;
  QLineEdit* YMinEdit = nullptr;
  QLineEdit* YMaxEdit = nullptr;
  QCheckBox* ManualAxisIncrements = nullptr;
  QLineEdit* DxEdit = nullptr;
  QLineEdit* dyEdit = nullptr;
  QLineEdit* DzEdit = nullptr;
  QLineEdit* TickNumberEdit = nullptr;

  // Axes, titles, flips and the depth axis.
  QCheckBox* Showaxis = nullptr;
  QCheckBox* NoAxisSpace = nullptr;
  QCheckBox* AxisWithExponent = nullptr;
  QCheckBox* Grid = nullptr;
  QPushButton* GridColorPanel = nullptr;
  QCheckBox* ShowHeadermarker = nullptr;
  QCheckBox* ShowCommentMarker = nullptr;
  QCheckBox* XAxisName = nullptr;
  QLineEdit* XAxisEdit = nullptr;
  QCheckBox* YAxisName = nullptr;
  QLineEdit* YAxisEdit = nullptr;
  QCheckBox* ZAxisName = nullptr;
  QLineEdit* ZAxisEdit = nullptr;
  QCheckBox* DepthAxisNameBox = nullptr;
  QLineEdit* DepthAxisEdit = nullptr;
  QCheckBox* DepthAxisShowVelocity = nullptr;
  QCheckBox* Rotate90Degree = nullptr;
  QCheckBox* FlipYAxis = nullptr;
  QCheckBox* FlipXAxis = nullptr;
  QCheckBox* FlipYAxisOnlyTimeSlices = nullptr;
  QCheckBox* Depthaxis = nullptr;
  QCheckBox* UseDepthAxis3D = nullptr;
  QCheckBox* NonLinearDepthAxis = nullptr;
  QCheckBox* ElevationAxis = nullptr;
  QLineEdit* ElevationReferenceEdit = nullptr;
  QCheckBox* UseTraceHeaderEvalationLevel = nullptr;
  QCheckBox* UseTraceHeaderElevations = nullptr;
  QLabel* VelocityLabel = nullptr;
  QLineEdit* VelocityEdit = nullptr;
  QCheckBox* UseReductionVelocity = nullptr;
  QCheckBox* TraceHeaderDist = nullptr;

  // Display gains.
  QCheckBox* AGCGain = nullptr;
  QLabel* AGCWindowLabel = nullptr;
  QLineEdit* AGCWindowEdit = nullptr;
  QCheckBox* EnergyDecay = nullptr;
  QLabel* DataScaleLabel = nullptr;
  QLineEdit* DataScaleEdit = nullptr;
  QCheckBox* Dewow = nullptr;
  QLabel* DewowLabel = nullptr;
  QLineEdit* DewowEdit = nullptr;
  QCheckBox* TraceGain = nullptr;

  // Several lines.
  QCheckBox* ShowSecondLine = nullptr;
  TPlotOptionsRadioGroup* DisplaySplitBox = nullptr;
  QComboBox* SecondaryZoomBox = nullptr;
  TPlotOptionsRadioGroup* LoadFromFileHeader = nullptr;

  // Isolines.
  QCheckBox* ShowIsolines = nullptr;
  QLineEdit* IsolinesIncrementEdit = nullptr;
  QLineEdit* IsolinesStartEdit = nullptr;
  QLineEdit* IsolinesEndEdit = nullptr;
  QCheckBox* ShowIsolineValues = nullptr;
  QLineEdit* IsolineValuesIncrementEdit = nullptr;

  // Pointmode attributes: palette choice, colour column and its editing,
  // background colours.
  QComboBox* PredefinedPalettes = nullptr;
  QLabel* OverlayPaletteLabel = nullptr;
  QComboBox* OverlayPredefinedPalettes = nullptr;
  TPaletteImageWidget* ColorsImage = nullptr;
  QRadioButton* RemoveColor = nullptr;
  QRadioButton* ChangeColor = nullptr;
  QRadioButton* InterpolateColors = nullptr;
  QRadioButton* DragColors = nullptr;
  QGroupBox* DragColorsGroupBox = nullptr;
  QSlider* DragColorsTrackBar = nullptr;
  TPaletteImageWidget* DragColorImage = nullptr;
  QPushButton* NewPalette = nullptr;
  QPushButton* SavePalette = nullptr;
  QPushButton* ResetAllPalettes = nullptr;
  QPushButton* SaveAllPalettesOnFile = nullptr;
  QPushButton* LoadAllPalettesFromFile = nullptr;
  QPushButton* EditPalette = nullptr;
  QPushButton* BackgroundColorPanel = nullptr;
  QLabel* BackgroundColorLabel = nullptr;
  QComboBox* BackgroundColorBox = nullptr;
  QPushButton* SetToBackgroundColor = nullptr;
  QCheckBox* UseBackgroundColorFor0Value = nullptr;

  // Control panel.
  QPushButton* ClosePlotOptions = nullptr;
  QPushButton* Update = nullptr;
  QPushButton* HelpButton = nullptr;
  QPushButton* SaveWithinFileheader = nullptr;
  QPushButton* PlotButton = nullptr;

protected:
  void keyPressEvent(QKeyEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
  void showEvent(QShowEvent* event) override;
  void changeEvent(QEvent* event) override;

private:
  void BuildControls();
  void BuildPlotsettings();
  void BuildWiggleGroup();
  void BuildScaleGroup();
  void BuildChooseColors();
  void BuildGain();
  void BuildPlotsuboptions();
  void BuildIsolines();
  void BuildManualRange();
  void BuildControlPanel();
  void ConnectHandlers();
  void ConnectColorEditing();
  void DisconnectColorEditing();
  // The colour column drawn from the active tables (no refresh).
  void RedrawColorColumn();
  void ShowColorEditMode();
  void ShowDragControls();
  // The display window of the caller code redrawn after a colour change.
  void RefreshDisplayWindow();
  void ConnectMirrors();
  void BindPlotHandlers();

  bool ReadScales();
  bool ReadVelocity();
  bool ReadWiggleAndGains();
  void ReadColorsAndTitles();
  void ShowScalesAndRanges();
  void ShowCheckBoxes();
  void ShowGainStates();
  void ShowSplitTexts();
  void ShowFromSettingsOnCreate();
  void SetElevationAxisEnabled(bool enabled);
  void UpdateElevationAxisByRule();
  // PlotmodeBox shows Header.PlotMode (setting the item runs no handler).
  void ShowPlotMode();
  void ShowVelocityLabel();
  bool RunColorDialog(std::uint32_t color);
  void ShowFormShowDefaults();
  void ShowForFullLayoutSender(TPlotOptionsSender Sender);
  void ShowFor3DWindow(TPlotOptionsSender Sender);
  void SetFlags(bool geometry, bool layout);

  // Set while the dialog fills edits to show values: their change handlers
  // then record no change.
  bool showing_ = false;
};
