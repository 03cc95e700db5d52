// The single chart window: one line chart for a trace-header column (with
// interpolation, block shift and smoothing by mouse, written back into the
// table), the CMP coverage, or the velocity-depth curve of the pick save.
// Callers create it through SingleChartForm(owner), call FormShow with
// their sender, show it and call the plot routine of their data.
#pragma once
#include "analysis2d/SingleChart.h"
#include "windows/shell/WindowRegistry.h"

#include <QPointer>

#include <string>
#include <vector>

class QButtonGroup;
class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QSpinBox;
class QToolButton;
class QWidget;
namespace platform {
class TLineChart;
}

// Who opened the window; it decides the mode.
enum class TSingleChartSender { Other, CmpCoverage, SavePick };

class TSingleChartForm : public TShellForm {
  Q_OBJECT
public:
  explicit TSingleChartForm(QWidget* parent = nullptr);

  void FormShow(TSingleChartSender sender);
  void ShowSingleChart(bool resetScale);
  void ShowSingleChart01(int minX, int maxX, double deltaX, const std::vector<float>& values,
                         const std::string& caption);
  void ShowSingleChart02(int minX, int maxX, const std::vector<float>& xs, const std::vector<float>& values,
                         const std::string& caption, bool exchangeXY);
  void FormClose() override;

  TSingleChartMode Mode = TSingleChartMode::TraceHeaderColumn;

  platform::TLineChart* ActualChart = nullptr;
  QWidget* ControlPanel = nullptr;
  QToolButton* Replot = nullptr;
  QToolButton* SpeedButton7 = nullptr;
  QWidget* CoordinatePanel = nullptr;
  QToolButton* Interpolate = nullptr;
  QGroupBox* InterpolateGroupBox = nullptr;
  QRadioButton* FirstValue = nullptr;
  QRadioButton* SecondValue = nullptr;
  QCheckBox* BlockShift = nullptr;
  QLineEdit* BlockShiftValue = nullptr;
  QLabel* SmoothFactor = nullptr;
  QSpinBox* SmoothFactorValue = nullptr;
  QPushButton* Smooth = nullptr;
  QLineEdit* MouseCoordinates = nullptr;
  QCheckBox* Grid = nullptr;
  QGroupBox* ZoomGroupBox = nullptr;
  QButtonGroup* ZoomChoice = nullptr;

private:
  void BuildControls();
  void BeginPlot(const std::string& caption);
  void EndPlot();
  void ReplotClick(bool fromInterpolate);
  void MouseDown(Qt::MouseButton button, double x, double y);
  void MouseMoveInChart(double x, double y);
  void SmoothClick();
  void ZoomGroupBoxClick(int choice);

  TChartPoint first_;
  // The velocity-depth curve as the pick save passed it, for "replot".
  int minX_ = 0, maxX_ = -1;
  std::vector<float> xs_, values_;
  std::string caption_;
};

// The one instance, created on first use with the owner as parent.
TSingleChartForm* SingleChartForm(QWidget* owner = nullptr);
