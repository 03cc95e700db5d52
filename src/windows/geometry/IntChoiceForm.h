// The line-choice window `TIntChoiceForm` (instance `Windows.IntChoiceForm`):
// a plan view of the project's lines in the XY-, XZ- or YZ-plane, drawn
// from their parameter files or as the paths of their receivers, in which
// the user chooses lines for the 2D window by clicking them or checking
// them in the list, zooms with a rubber rectangle and reads the cursor
// position. Its state and drawing are geometry/LineMap.
#pragma once
#include "graphics/Canvas.h"
#include "windows/shell/WindowRegistry.h"

#include <QWidget>

#include <functional>
#include <memory>

class QBoxLayout;
class QButtonGroup;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QListWidgetItem;
class QPushButton;
class QRadioButton;
class QGroupBox;
class QScrollArea;
class QSpinBox;
class QToolButton;

// The map picture with its mouse events (pixel positions in the picture).
class TLineMapImage : public QWidget {
public:
  TLineMapImage(TImage* image, QWidget* parent);
  std::function<void(int x, int y)> OnMouseDown, OnMouseMove, OnMouseUp;

protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;

private:
  TImage* image_;
};

// The mode of the 3D window's "show lines": its listed 2D lines, put into
// InputListBox by the 3D window, drawn without the choice controls.
inline constexpr std::int32_t kShowLinesFor3DGenerationMode = 8;

class TIntChoiceForm : public TShellForm {
  Q_OBJECT
public:
  explicit TIntChoiceForm(QWidget* parent = nullptr);
  ~TIntChoiceForm() override;

  // Sets the window up for a caller's mode (1: the 2D window's choice of
  // up to four lines) and draws the map.
  void FormShow(std::int32_t mode);
  // Mode kShowLinesFor3DGenerationMode: "show lines for 3D-generation".
  void ShowLinesFor3DGeneration();
  void FormActivate();
  void FormClose() override;
  // Opened from a running modal window (the 2D window of the lite layout,
  // the trace-header table's geometry view), the map joins it so that it
  // takes the mouse and keys.
  void setVisible(bool visible) override;

  // Reads the listed lines again and redraws (with reset the chosen list
  // is emptied first).
  void UpdateInteractiveChoice(bool reset);
  // Redraws without reading the lines again.
  void RedrawLineMap();
  // The map at window size again.
  void SpeedButton5Click();
  void ShowAllLinesClick(bool resetChoice);
  void PlaneGroupClick();
  void CloseButtonClick();
  void PlotProfilesClick();
  void CopyToClipboardButtonClick();
  // The chosen lines go to the 2D window, which loads them.
  void HandBack();

  void Image1MouseDown(int x, int y);
  void Image1MouseMove(int x, int y);
  void Image1MouseUp(int x, int y);
  void ShowCursorCoordinates(int px, int py);
  // Delete in the chosen list removes the selected line.
  void OutputListBoxKeyDown();

  // The lists show the state of LineMap again.
  void SyncLists();

  // Choice controls.
  QWidget* Panel1 = nullptr;
  QWidget* Panel3 = nullptr; // the button row
  QWidget* Panel5 = nullptr; // the list and pick options
  QButtonGroup* SetRemoveGroup = nullptr;
  QRadioButton* SetButton = nullptr;
  QRadioButton* RemoveButton = nullptr;
  QButtonGroup* DirectionGroup = nullptr;
  QRadioButton* Direction1 = nullptr;
  QRadioButton* Direction2 = nullptr;
  QButtonGroup* PlaneGroup = nullptr;
  QRadioButton* PlaneXY = nullptr;
  QRadioButton* PlaneXZ = nullptr;
  QRadioButton* PlaneYZ = nullptr;
  QToolButton* SpeedButton1 = nullptr; // the project directory
  QToolButton* SpeedButton5 = nullptr; // reset zoom
  QToolButton* SpeedButton6 = nullptr; // manual zoom
  QToolButton* CopyToClipboardButton = nullptr;
  QPushButton* CloseButton = nullptr;
  QPushButton* PlotProfiles = nullptr;
  QCheckBox* DistortionFree = nullptr;
  QLineEdit* FileFilter = nullptr;
  QComboBox* Filepath = nullptr;
  QCheckBox* ShowOnlyProfile = nullptr;
  QPushButton* ShowAllLines = nullptr;
  QPushButton* ResetChoice = nullptr;
  QCheckBox* ShowMarkersCheck = nullptr;
  QCheckBox* UseTraceHeaderCoordinates = nullptr;
  QCheckBox* ShowFilenames = nullptr;
  // "show picks": picks of pick files drawn on the map (and written as
  // circles by the DXF export).
  QToolButton* ShowPicks = nullptr;
  void ShowPicksClick();
  std::vector<std::string> PickDialogFiles;

  QListWidget* OutputListBox = nullptr;
  QListWidget* InputListBox = nullptr;
  QListWidget* DoubleNameBox = nullptr;
  QLabel* ShowCoordinates = nullptr;
  QScrollArea* ScrollBox1 = nullptr;
  TLineMapImage* Image1View = nullptr;

  // The map as shown and the copy of the last complete drawing.
  TImage Image1;
  TBitmap Image1Work;

  // KML and DXF export of the listed lines (IntChoiceExports.cpp).
  void KMLExportClick();
  void DXFExportClick();
  // The save dialog in the project's ASCII folder; false when cancelled.
  bool RunSaveDialog(const std::string& extension);
  std::string SaveDialog1FileName;
  QToolButton* ExportToKml = nullptr;
  QGroupBox* KMLExportGroupBox = nullptr;
  QSpinBox* KMLNThTraceEdit = nullptr;
  QToolButton* KMLColor = nullptr;
  QComboBox* KMLLatitudeCoordinate = nullptr;
  QCheckBox* KMLUtmToDegreeConversion = nullptr;
  QComboBox* KMLUtmToDegreeZoneCombo = nullptr;
  QPushButton* KMLExport = nullptr;
  QToolButton* ExportToDXF1 = nullptr;
  QToolButton* ExportToDXF = nullptr; // the line-position panel's
  void ShowDxfOptions();
  QGroupBox* DXFGroupBox = nullptr;
  QButtonGroup* DXFOutputType = nullptr;
  QRadioButton* DXFPoint = nullptr;
  QRadioButton* DXFLine = nullptr;
  QCheckBox* DXFUtmConversion = nullptr;
  QComboBox* DXFLatitudeCoordinate = nullptr;
  QCheckBox* DXFDifferentColors = nullptr;
  QLineEdit* DXFRadius = nullptr;
  QPushButton* DXFExport = nullptr;

  // The background picture placed by coordinates (IntChoiceBackground.cpp).
  // Either "Btm" button (the choice panel's or the line-position panel's).
  void LoadBackgroundBitmapClick(QToolButton* sender);
  void ShowBackgroundBitmap();
  bool BackgroundOn() const;
  QToolButton* LoadBackgroundBitmap = nullptr;
  QToolButton* LoadBackgroundBitmap1 = nullptr;
  QGroupBox* LoadBackgroundBitmapGroupBox = nullptr;
  QLineEdit* XMinEdit = nullptr;
  QLineEdit* YMinEdit = nullptr;
  QLineEdit* XMaxEdit = nullptr;
  QLineEdit* YMaxEdit = nullptr;
  QCheckBox* FlipYAxis = nullptr;
  QPushButton* CloseBackgroundCoordinates = nullptr;
  std::string OpenImageEnDialog1FileName;

  // The manual range, the xy data, the current picks, the marks other
  // windows set and the pasted background (IntChoiceOverlays.cpp).
  void ShowCoordinateScalingsClick();
  void ShowCoordinateScaling();
  void ShowXYDataClick();
  void DrawXYDataPoints();
  void ShowCurrentPicksClick();
  void PasteBackground();
  void ActualizeActPosition(bool resetImage, TColor color, double x, double y, int size);
  void ActualizeCurrentPicks(bool resetImage, TColor color, int size);
  QToolButton* ShowCoordinateScalings = nullptr;
  QGroupBox* CoordScalingGroupBox = nullptr;
  QLineEdit* XCoordMinEdit = nullptr;
  QLineEdit* YCoordMinEdit = nullptr;
  QLineEdit* XCoordMaxEdit = nullptr;
  QLineEdit* YCoordMaxEdit = nullptr;
  QLineEdit* XCoordDXEdit = nullptr;
  QLineEdit* YCoordDYEdit = nullptr;
  QCheckBox* CoordManualScaling = nullptr;
  QPushButton* CloseCoordScalingsButton = nullptr;
  QToolButton* ShowXYData = nullptr;
  std::string XYDataFileName;
  QCheckBox* PickInterpolation = nullptr;
  QCheckBox* ShowCurrentPicks = nullptr;
  bool PickRedrawReplotsMap = true;

  // The options of the line-position view (IntChoiceLinePosition.cpp):
  // the 2D window's View > "profile line (trace header coord.)".
  void ShowLinePositions();
  // The same for the fixed-array viewer: its lines (full names) listed,
  // "contour lines" offered (the first and the last drawn whole), "show
  // other lines" and "show filenames" hidden.
  void ShowFixedArrayLinePositions(const std::vector<std::string>& lines);
  QCheckBox* Fixed3DContourLines = nullptr;
  void ShowLinePositionsOf(const std::vector<std::string>& lines, const std::string& folder, bool fixedArray);
  // "show shot/receiver geometry" (mode 5 or 7): the lines of the 2D
  // window's slots 1 .. ProfileLineCount that lie in the folder of slot 1,
  // drawn from their trace headers.
  void ShowShotReceiverGeometry(std::int32_t mode);
  void ResetLineViewControls();
  // "show pick xy-projection" (mode 4 the 3D window's, mode 6 the
  // travel-time window's): the receivers (and in mode 6 the shots) of
  // ActualPicks, without lines; told when the window closes.
  void ShowPickProjection(std::int32_t mode);
  // The line map (made when missing) shown in pick-projection mode 4 or 6;
  // a map shown in another mode is closed first without telling its
  // caller; closed runs when this one closes.
  static void OpenPickProjection(std::int32_t mode, std::function<void()> closed);
  std::function<void()> OnPickProjectionClosed;
  // Told when the window of mode 5 or 7 closes (the caller releases its
  // view button).
  std::function<void()> OnGeometryViewClosed;
  void profileLineShowOtherLinesClick();
  void profileLineResetOtherLinesClick();
  QWidget* ProfileLinePanel = nullptr;
  QWidget* ProfileLinePanel2 = nullptr;
  QToolButton* SpeedButton4 = nullptr; // reset zoom
  QToolButton* SpeedButton7 = nullptr; // clipboard
  QToolButton* SpeedButton2 = nullptr; // manual zoom
  QCheckBox* ProfileLineDistortionFree = nullptr;
  QCheckBox* ProfileLineUseLineparts = nullptr;
  QCheckBox* ProfileLineShowAllCoordinates = nullptr;
  QCheckBox* ShowShotPositions = nullptr;
  QCheckBox* UseZCoordinates = nullptr;
  QCheckBox* ProfileLineViewAsPoints = nullptr;
  QToolButton* profileLineShowOtherLines = nullptr;
  QPushButton* profileLineResetOtherLines = nullptr;
  QCheckBox* ShowActualPicks = nullptr;
  QCheckBox* ProfileLineShowFilenames = nullptr;
  QCheckBox* ShowSecondLinePosition = nullptr;
  QCheckBox* UseLayerShowColors = nullptr;
  std::vector<std::string> OtherLinesDialogFiles;
  // The trace under the 2D window's cursor: its receiver red, its shot
  // green with "show shot positions"; with "show 2.line position" the
  // trace of the second line at the same place, receiver black, shot blue.
  struct TTracePosition {
    double ReceiverX = 0, ReceiverY = 0, ReceiverZ = 0, ShotX = 0, ShotY = 0, ShotZ = 0;
  };
  void MarkCursorTraces(const TTracePosition& first, const TTracePosition* second);

  // "print actual map" (IntChoicePrint.cpp).
  void SpeedButton3Click();
  QToolButton* SpeedButton3 = nullptr;

  // Manual zoom.
  bool ManualZoomArmed = false;
  bool ZoomDragging = false;
  int MouseDownX = 0, MouseDownY = 0, MouseMoveX = 0, MouseMoveY = 0;

protected:
  void resizeEvent(QResizeEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;

private:
  void BuildControls();
  void BuildExportControls(QBoxLayout* buttons);
  void BuildBackgroundControls(QBoxLayout* buttons);
  void BuildOverlayControls(QBoxLayout* buttons, QBoxLayout* files);
  void BuildLinePositionControls(QBoxLayout* outer);
  void TakeScalingOptions();
  void TakeExportOptions();
  void ConnectControls();
  void TakeOptions();
  void OnInputItemChanged(QListWidgetItem* item);
  void OnDoubleNameItemChanged(QListWidgetItem* item);
  void ShowCoincidentLines(const std::vector<std::int32_t>& lines);
  void FinishZoom(int x, int y);
  void DrawZoomRectangle(int x, int y);
  char DirectionLetter() const;
  bool syncing_ = false;
};
