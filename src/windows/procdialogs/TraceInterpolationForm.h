// The trace-editing dialog `TTraceInterpolationProcessing` (instance
// `Windows.TraceInterpolationProcessing`), created sixth at start-up and
// kept for the whole run, and its manual y-gain window `TYGainManual`.
//
// The dialog's state lives in `TraceEditDialog` (procdialogs/TraceEditDialog.h):
// every widget here mirrors its control there, every user action goes to
// the handler there, and afterwards the widgets show the state again. The
// 2D window's processing menu sets `TraceEditDialogVariant`, the caption and
// shows the dialog; its mouse layer calls FormActivate with the clicked
// point in `TraceEditGlobals`.
#pragma once
#include "procdialogs/TraceEditDialog.h"
#include "windows/shell/ControlBinding.h"
#include "windows/shell/WindowRegistry.h"

#include <QLabel>

#include <functional>
#include <map>

class QLineEdit;
class QListWidget;
class QPushButton;
class QRadioButton;
class QCheckBox;
class QSpinBox;
class QTableWidget;
class QSize;
class QVBoxLayout;

// A preview picture (a TTraceImage of the dialog state) on screen; reports
// the mouse position for the read-out.
class TTraceImageWidget : public QLabel {
  Q_OBJECT
public:
  TTraceImageWidget(TTraceImage* image, int kind, QWidget* parent);
  void Refresh();
  std::function<void(int kind, int x, int y)> OnMouseMove;

protected:
  void mouseMoveEvent(QMouseEvent* event) override;

private:
  TTraceImage* image_;
  int kind_;
};

// The manual y-gain window: the gain curve, the trace and the gained trace.
class TYGainManual : public TShellForm {
  Q_OBJECT
public:
  explicit TYGainManual(QWidget* parent = nullptr);
  void Redraw();
  TTraceImage Image1, Image2, Image3;
  TTraceImageWidget *Image1View = nullptr, *Image2View = nullptr, *Image3View = nullptr;
  QLabel* ShowCoordinates1 = nullptr;
};

class TTraceInterpolationProcessing : public TShellForm {
  Q_OBJECT
public:
  explicit TTraceInterpolationProcessing(QWidget* parent = nullptr);
  ~TTraceInterpolationProcessing() override;

  // The 2D window hands over the trace, distance and time of its last click
  // (in TraceEditGlobals, see SetTraceEditClickFromPixel): any sender but
  // Image1 takes the point, Image1 (a right click) only refreshes.
  void FormActivate(TDataAnalysisSender sender);
  // The dialog's own activation (shown, brought to the front).
  void Activate(TTraceEditSender sender);
  // Unchecks every step button while no step is chosen (the menu calls it
  // before it shows the dialog).
  void ResetAllFilterChecked();
  void FormClose() override;
  // Shown over a window that runs modally (the 2D window of the compact
  // layout), the dialog becomes its child window so that it takes input.
  void setVisible(bool visible) override;
  // Shows the state of TraceEditDialog in the widgets.
  void SyncControls();
  // The y-gain window; null until "manual gain (y)" first shows it.
  TYGainManual* YGainManual() const { return yGain_; }

  // File name of its open-file dialog; cleared when another project is taken.
  std::string OpenFileDialog1FileName;

  std::map<std::string, QRadioButton*> StepButtons;
  QTableWidget* StringGrid1 = nullptr;
  std::array<QLineEdit*, 4> FilterEdits{};

protected:
  void showEvent(QShowEvent* event) override;
  void changeEvent(QEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

private:
  void BuildStepGroups(QVBoxLayout* column);
  void BuildParameterGroup(QVBoxLayout* column);
  void BuildEditGroup(QVBoxLayout* column);
  void BuildPreviewGroup(QVBoxLayout* column);
  void BuildGainOptions(QVBoxLayout* column);
  void BuildStepOptions(QVBoxLayout* column);
  void BuildControlPanel(QVBoxLayout* column);
  void ConnectHooks();
  void DisconnectHooks();
  void FitToScreen(const QSize& content);
  bool Act(const std::function<void()>& action);
  void SyncGrid();
  void ReadGrid();
  void ShowYGainManual(bool show);
  // A button bound to its control, acting through the handler.
  QPushButton* Button(QWidget* parent, const char* name, TImportControl& model,
                      std::function<void()> handler);
  QCheckBox* Check(QWidget* parent, const char* name, TImportControl& model,
                   std::function<void()> after = {});
  QLineEdit* Edit(QWidget* parent, const char* name, TImportControl& model,
                  std::function<void(const std::string&)> handler = {});
  QSpinBox* UpDown(QWidget* parent, const char* name, TImportControl& model,
                   std::function<void(int)> handler);

  TControlBinding bindings_;
  std::vector<TTraceImageWidget*> images_;
  TYGainManual* yGain_ = nullptr;
  bool syncingGrid_ = false;
  bool activating_ = false;
};
