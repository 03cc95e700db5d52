// The cube view window `Cube3DForm`: a small stay-on-top window with the
// rotatable 3D view (platform/widgets/Rot3DView) that the tools of the
// program open to show 3D point sets. What it shows is `Cube3DDataType`
// (cube3d/CubeViewState.h), which the opening tool sets; the plots
// themselves are plain C++ (cube3d/CubePlots, cube3d/CubeVolume).
#pragma once
#include "cube3d/CubeScene.h"
#include "model/PickSets.h"
#include "windows/shell/WindowRegistry.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

class QAbstractButton;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QScrollBar;
class QSpinBox;
class QToolButton;
class TImportRadioGroup;
namespace platform {
class TRot3DView;
}

class TCube3DForm : public TShellForm {
  Q_OBJECT
public:
  explicit TCube3DForm(QWidget* parent = nullptr);
  // A window freed with its owner still gives the callers' buttons back.
  ~TCube3DForm() override;

  // Creates the window when there is none (owned by owner), sets the content
  // and shows it. release runs when the window closes: the opening tool
  // raises its button there.
  static TCube3DForm* Open(std::int32_t dataType, QWidget* owner, std::function<void()> release = {});
  // Closes the window when there is one.
  static void CloseIfOpen();
  // A "3D-view of boreholes" toggle: pressed, the window shows the source
  // and receiver positions of the primary line; released, it closes. Closing
  // the window raises the button.
  static void BoreholeViewToggled(QAbstractButton* button, bool down, QWidget* owner);
  // The picks of the primary line into an open window (the line map's
  // "3D-pick-cube").
  static void PlotLineMapPicks();
  // The window, null until a tool makes it and again once it closed.
  static TCube3DForm* Instance();

  void PlotXYZCoordinatesOfSourceAndReceiverInto3DCube(const std::string& inputDataFile);
  void PlotXYZCoordinatesOfBoreholeANDKSMigData(const std::string& boreholeDataFile,
                                                const std::string& ksMigDataFile);
  void PlotTomographyRaysInto3DCube(const std::string& inputDataFile, bool showRayColors);
  void PlotHodogramAndTracesInto3DCube(const std::string& inputDataFile, std::int32_t& actTraceNumber,
                                       std::int32_t actComp, std::int32_t actWindow, std::int32_t actPlane,
                                       double actTime, double hodogramWindow);
  void PlotAct3DPicksInto3DCube(std::int32_t& pickNumber, const TotalLineGraphRecord& actPick);

  void FormShow();
  void FormResize();
  void FormClose() override;
  void LoadDataClick();
  void ClearDataClick();
  void PrintButtonClick();
  void SpeedButton0Click();
  void NoXYDistortionClick();
  void Rot3D1MouseMove();

  platform::TRot3DView* Rot3D1 = nullptr;
  QWidget *Panel1 = nullptr, *Panel2 = nullptr, *Panel4 = nullptr, *BoreholePanel = nullptr;
  QLineEdit *MaxNumberOfPointsEdit = nullptr, *PrintScaleEdit = nullptr;
  QLabel *NrOfPointsFound = nullptr, *NLabAlpha = nullptr, *NLabBeta = nullptr, *NLabGamma = nullptr;
  QLabel *SourceBorehole = nullptr, *ReceiverBorehole = nullptr;
  QComboBox *MarkSizeBox = nullptr, *PolarityBox = nullptr;
  QSpinBox *SpinEdit1 = nullptr, *SpinEdit2 = nullptr;
  TImportRadioGroup *ColorRadioGroup = nullptr, *DataRadioGroup = nullptr, *NoXYDistortion = nullptr;
  QScrollBar *SBAngX = nullptr, *SBAngY = nullptr, *SBAngZ = nullptr;
  QToolButton* SpeedButton0 = nullptr;
  QPushButton *LoadData = nullptr, *PrintButton = nullptr, *ClearData = nullptr;
  // The ray plot's colour scale, made by the first coloured ray plot.
  QWidget* CubeRayColorScale = nullptr;

protected:
  void showEvent(QShowEvent* event) override;
  bool event(QEvent* event) override;

private:
  void BuildControls();
  // Hands a plot's scene to the view: scale factors and origins, cleared,
  // marks and lines, shown, the count in "nr.found".
  void ShowScene(const TCubeScene& scene);
  int MarkStyle() const;
  void SyncAnglesFromView();
  void ReleaseCallers();
  void ShowRayColorScale(double minimum, double maximum);
  bool ReadMaxPoints();

  std::vector<std::function<void()>> releases_;
  bool closed_ = false;
};
