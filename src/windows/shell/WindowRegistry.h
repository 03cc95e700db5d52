// The windows of the program and the references through which they reach
// each other. The 22 windows of the start-up table are created in its order
// (the main window first, so that every window can rely on those above it
// and on the settings the main window has read) and live for the whole run;
// the module windows of the full layout are created on first use, owned by
// the main window.
//
// Windows whose own unit has not been written yet are present here as empty
// forms of their class: they carry only what the start-up, the main window
// and the shared dialogs rely on (their instance, caption, close handling
// and language menus). A window's own unit replaces its form here.
#pragma once
#include "analysis2d/DataAnalysisState.h"
#include "windows/shell/GlobalSettingsForm.h"

#include <QDialog>
#include <QPointer>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class QAction;
class QMenuBar;
class TAboutBox;
class TDIBPaintBox;
class TKorvexWin;
class TPalette;
class TPickSave;
class TProcessingStatusForm;

// The signals of a window's parts (its children and theirs, not into the
// windows of their own it holds) blocked, all but destroyed: called as the
// window is destroyed, so that no part's signal reaches it after its own
// members have gone.
void EndSignalsOfParts(QObject* window);

// A window of the program: its close, in whatever way it happens (the
// close box, Escape, a button, the end of a modal run), runs FormClose.
class TShellForm : public QDialog {
  Q_OBJECT
public:
  TShellForm(const std::string& instanceName, const std::string& caption, QWidget* parent = nullptr);
  ~TShellForm() override;
  void done(int result) override;
  virtual void FormClose() {}

protected:
  // Return typed into an edit finishes the edit and presses no button: a
  // dialog would otherwise press the first push button it holds (in the
  // file-header editor that is a relocation of the line). Only a button made
  // the default on purpose answers Return.
  void showEvent(QShowEvent* event) override;
  // A window shown beside a running modal window gets no input unless it
  // belongs to it: before it is shown it becomes a top-level child of the
  // active modal window (its place on the screen stays). That parent is
  // only lent while the modal window runs: when it is hidden, closed or
  // deleted, this window goes back to its own parent (the registry's
  // windows are never deleted with a modal window that lent them one).
  void JoinActiveModalWindow(bool visible);

private:
  friend class TModalWindowWatch;
  void LeaveModalWindow(QWidget* lent);
  QPointer<QWidget> lentParent_;
  QPointer<QWidget> ownParent_;
  class TModalWindowWatch* watch_ = nullptr;
};

// The "english" and "german" items of a window's language menu, which
// SyncLanguageMenus keeps in step with the axis language while the window
// exists.
class TLanguageMenuForm : public TShellForm {
  Q_OBJECT
public:
  TLanguageMenuForm(const std::string& instanceName, const std::string& caption, TLanguageMenuKind kind,
                    QWidget* parent = nullptr);
  ~TLanguageMenuForm() override;

  QMenuBar* MainMenu = nullptr;
  QAction* english1 = nullptr;
  QAction* german1 = nullptr;

private:
  void SetAxisLanguage(std::int32_t language);

  TLanguageMenuKind kind_;
  std::unique_ptr<TLanguageMenuActions> languageMenu_;
};

// The 2D data-analysis window (windows/analysis2d/DataAnalysisForm.h).
class TDataAnalysis;

// The trace window, built on TShellForm above; the windows that enable and
// disable it with the others need its whole class.
class TWiggleWindowForm;
#include "windows/analysis2d/WiggleWindowForm.h"

// The plot options dialog (windows/graphics/PlotOptionsForm.h).
class TPlotOptions;
// The filter, migration and deconvolution dialog
// (windows/procdialogs/OneDProcessingForm.h).
class TOneDProcessing;
// The trace-editing dialog (windows/procdialogs/TraceInterpolationForm.h).
class TTraceInterpolationProcessing;
// The import dialog (windows/exchange/DataImportForm.h).
class TDataImport;
// The compact geometry and processing panel
// (windows/procdialogs/Korvexw2DLiteGeometryForm.h).
class TKorvexw2DLiteGeometry_Processing;
// The sequence window (windows/processing/SequenceProcessingForm.h).
class TSequenceProcessing;
// The zoom window (windows/graphics/DataZoomForm.h).
class TDataZoomForm;
// The print setup (windows/graphics/PrintSetupForm.h).
class TKorvexPrint;
// The image window (windows/graphics/ShowImageForm.h).
class TShowImageForm;
// The trace-header window (windows/geometry/TraceHeaderForm.h).
class TTraceHeaderForm;
// The line-choice window (windows/geometry/IntChoiceForm.h).
class TIntChoiceForm;
// The layer-show dialog (windows/interpretation/LayerShowForm.h).
class TLayerShowForm;
// The web map window (windows/geometry/GPSMapForm.h).
class TGPSMapForm;
class TMultiChannelForm : public TShellForm {
  Q_OBJECT
public:
  explicit TMultiChannelForm(QWidget* parent = nullptr);
};
// The fixed-array viewer (windows/fixedarray/FixedArray3DForm.h).
class TFixedArray3D_Form;

// Module windows of the full layout, created on first use.
// The velocity-analysis window (windows/velocity/KorNmoForm.h).
class TKorNmoForm;
// The 3D data-interpretation window (windows/analysis3d/Kor3DAnalysisForm.h).
class TKor3DAnalysis;
// The modelling window (windows/modelling/ModellingForm.h).
class TModellingForm;
// The travel-time window (windows/refraction/TravelTimeAnalysisForm.h).
class TTravelTimeAnalysisForm;
class TKor3DScanForm : public TShellForm {
  Q_OBJECT
public:
  explicit TKor3DScanForm(QWidget* parent = nullptr);
};

struct TWindowRegistry {
  // The 22 windows of the start-up table.
  QPointer<TKorvexWin> KorvexWin;
  QPointer<TDataAnalysis> DataAnalysis;
  QPointer<TGlobalSettingsForm> GlobalSettingsForm;
  QPointer<TPlotOptions> PlotOptions;
  QPointer<TOneDProcessing> OneDProcessing;
  QPointer<TTraceInterpolationProcessing> TraceInterpolationProcessing;
  QPointer<TDataImport> DataImport;
  QPointer<TProcessingStatusForm> ProcessingStatus;
  QPointer<TKorvexw2DLiteGeometry_Processing> Korvexw2DLiteGeometry_Processing;
  QPointer<TSequenceProcessing> SequenceProcessing;
  QPointer<TDataZoomForm> DataZoomForm;
  QPointer<TKorvexPrint> KorvexPrint;
  QPointer<TShowImageForm> ShowImageForm;
  QPointer<TAboutBox> AboutBox;
  QPointer<TIntChoiceForm> IntChoiceForm;
  QPointer<TLayerShowForm> LayerShowForm;
  QPointer<TTraceHeaderForm> TraceHeaderForm;
  QPointer<TPickSave> PickSave;
  QPointer<TMultiChannelForm> MultiChannelForm;
  QPointer<TFixedArray3D_Form> FixedArray3D_Form;
  QPointer<TGPSMapForm> GPSMapForm;
  QPointer<TWiggleWindowForm> WiggleWindowForm;

  // Module windows: null until first opened.
  QPointer<TKorNmoForm> KorNmoForm;
  QPointer<TKor3DAnalysis> Kor3DAnalysis;
  QPointer<TModellingForm> ModellingForm;
  QPointer<TTravelTimeAnalysisForm> TravelTimeAnalysisForm;
  QPointer<TKor3DScanForm> Kor3DScanForm;

  // Instance names in the order the start-up created them.
  std::vector<std::string> CreationOrder;

  // Set once the program has been told to end, with its exit code.
  bool Terminating = false;
  int ExitCode = 0;
  // How the program ends; null ends the message loop. Tests record instead.
  std::function<void(int exitCode)> OnTerminate;
};

inline TWindowRegistry Windows;

// Creates the 22 windows in the order of the start-up table.
void CreateStartupWindows();
// Frees every window, the module windows first, then the table in reverse order.
void DestroyStartupWindows();
// Ends the program with exitCode (once; later calls are ignored).
void TerminateApplication(int exitCode);

// The windows that have their own unit.
#include "windows/analysis2d/DataAnalysisForm.h"
#include "windows/exchange/DataImportForm.h"
#include "windows/graphics/PlotOptionsForm.h"
#include "windows/procdialogs/Korvexw2DLiteGeometryForm.h"
#include "windows/procdialogs/OneDProcessingForm.h"
#include "windows/processing/SequenceProcessingForm.h"
#include "windows/procdialogs/TraceInterpolationForm.h"
#include "windows/modelling/ModellingForm.h"
