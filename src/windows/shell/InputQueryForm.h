// The small modal query dialog with seven independent panels. A caller
// creates it, makes exactly the panel it needs visible, runs ShowModal,
// reads the panel's controls or the result flags afterwards and frees it.
// The dialog itself only closes, enables controls within a panel, fills the
// labels of the 3D-size panel and, for the pick-check panel, repairs the
// current pick set.
#pragma once
#include <QDialog>
#include <QPointer>

#include <cstdint>
#include <string>

class QButtonGroup;
class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;

class TInputQueryForm;

// The 3D reader subdivides or rescales only up to this many points in a dimension.
inline constexpr std::int32_t kMax3DPoints = 2048;

struct TInputQueryGlobals {
  QPointer<TInputQueryForm> InputQueryForm;
  // Result flags; the callers reset them after use.
  bool Max3DRescaleChosen = false;
  bool Max3DSubdivideChosen = false;
  bool ExportLayerShowStarted = false;
  // Size of the 3D volume being read (traces in line direction and across);
  // held here until the 3D window's unit takes them.
  std::int32_t Volume3DSizeX = 0;
  std::int32_t Volume3DSizeY = 0;
};

inline TInputQueryGlobals InputQuery;

// The selected item of a radio group (-1 when none).
int RadioItemIndex(const QButtonGroup* group);
void SetRadioItemIndex(QButtonGroup* group, int index);

class TInputQueryForm : public QDialog {
  Q_OBJECT
public:
  // The new dialog is the instance `InputQuery.InputQueryForm` until it is freed.
  explicit TInputQueryForm(QWidget* parent = nullptr);
  ~TInputQueryForm() override;

  // FormShow and FormActivate, then the dialog modally through the dialog
  // facade (name "InputQueryForm").
  int ShowModal();
  // 3D-size panel: labels of the dimensions beyond 2048 points; "subdivide"
  // only when the line direction alone is too large.
  void FormShow();
  // Fits the dialog to the panels' common place; enables the raster
  // controls of the layer-show export by its rasterfile box.
  void FormActivate();

  // Button handlers.
  void PickTraceCheckUpdateTraceNoClick();
  void PickTraceCheckUpdateDistanceClick();
  void Max3DRescaleClick();
  void Max3DSubdivideClick();
  void ExportLayerShowStartClick();
  void ExportLayerShowCancelClick();
  void CancelGeneratePickfileClick();
  void ExportLayerShowKorvexwFileClick();
  void PickFileNamesClick();

  QGroupBox* PickTraceCheck = nullptr;
  QPushButton* PickTraceCheckUpdateTraceNo = nullptr;
  QPushButton* PickTraceCheckUpdateDistance = nullptr;
  QPushButton* PickTraceCheckCancel = nullptr;

  QGroupBox* CreateMarkerCommentsFileType = nullptr;
  QButtonGroup* CreateMarkerCommentsFileTypeBox = nullptr;
  QPushButton* CreateMarkerCommentsFileTypeClose = nullptr;

  QGroupBox* Max3DDataPointsGroupBox = nullptr;
  QLabel* Max3DXLabel = nullptr;
  QLabel* Max3DYLabel = nullptr;
  QLabel* Max3DZLabel = nullptr;
  QPushButton* Max3DRescale = nullptr;
  QPushButton* Max3DSubdivide = nullptr;
  QPushButton* Max3DCancel = nullptr;

  QGroupBox* markerinterpolation = nullptr;
  QButtonGroup* Markerincrements = nullptr;
  QPushButton* ClosetMarkerinterpolation = nullptr;

  QGroupBox* ModellingDataPicksTimeDimension = nullptr;
  QButtonGroup* RadioModellingDataPicksTimeDimension = nullptr;
  QPushButton* CloseModellingDataPicksTimeDimension = nullptr;

  QGroupBox* ExportLayerShow = nullptr;
  QLineEdit* ExportLayerShowFileNameEdit = nullptr;
  QCheckBox* ExportLayerShowKorvexwFile = nullptr;
  QLabel* ExportLayerShowXRasterLabel = nullptr;
  QLabel* ExportLayerShowYRasterLabel = nullptr;
  QSpinBox* ExportLayerShowXRasterEdit = nullptr;
  QSpinBox* ExportLayerShowYRasterEdit = nullptr;
  QCheckBox* ExportLayerShowHorizontalExtrapolation = nullptr;
  QCheckBox* ExportLayerShowPinchedOutLayers = nullptr;
  QCheckBox* ExportLayerUseDefaultVelocity = nullptr;
  QPushButton* ExportLayerShowStart = nullptr;
  QPushButton* ExportLayerShowCancel = nullptr;

  QGroupBox* GenerateSinglePickFiles = nullptr;
  QButtonGroup* PickFileNames = nullptr;
  QLabel* PickFileNameScalingLabel = nullptr;
  QLineEdit* PickFileNameScaling = nullptr;
  QCheckBox* PickFileIgnoreZeroTraveltimes = nullptr;
  QPushButton* StartGeneratePickfile = nullptr;
  QPushButton* CancelGeneratePickfile = nullptr;

protected:
  void changeEvent(QEvent* event) override;

private:
  QGroupBox* Panel(const char* name, const char* caption);
  QPushButton* Button(QGroupBox* panel, const char* name, const char* caption, int x, int y);
  QButtonGroup* RadioGroup(QGroupBox* panel, const char* name, std::initializer_list<const char*> items,
                           int y);
  void CreatePickTraceCheck();
  void CreateMarkerPanels();
  void CreateMax3DPanel();
  void CreateExportLayerShow();
  void CreateGenerateSinglePickFiles();
  void ConnectHandlers();
};
