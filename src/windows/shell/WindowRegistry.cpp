#include "windows/shell/WindowRegistry.h"

#include "datafile/FileHeader.h"
#include "graphics/DIBSurface.h"
#include "interpretation/CoreTable.h"
#include "model/Settings.h"
#include "platform/widgets/FormHelpers.h"
#include "platform/widgets/WindowRunGuard.h"
#include "shell/SettingsFile.h"
#include "windows/analysis3d/Kor3DAnalysisForm.h"
#include "windows/graphics/DIBPaintBoxWidget.h"
#include "windows/graphics/DataZoomForm.h"
#include "windows/fixedarray/FixedArray3DForm.h"
#include "windows/graphics/PrintSetupForm.h"
#include "windows/geometry/TraceHeaderForm.h"
#include "windows/geometry/GPSMapForm.h"
#include "windows/geometry/IntChoiceForm.h"
#include "windows/graphics/ShowImageForm.h"
#include "windows/interpretation/LayerShowForm.h"
#include "windows/interpretation/PickSaveForm.h"
#include "windows/refraction/TravelTimeAnalysisForm.h"
#include "windows/velocity/KorNmoForm.h"
#include "windows/processing/ProcessingStatusForm.h"
#include "windows/shell/AboutBox.h"
#include "windows/shell/MainWindow.h"

#include <QApplication>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QShowEvent>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

void RaiseButton(QToolButton* TKorvexWin::*button) {
  if (Windows.KorvexWin) (Windows.KorvexWin->*button)->setChecked(false);
}

template <typename TForm> void Create(QPointer<TForm>& reference, const char* instanceName) {
  reference = new TForm();
  Windows.CreationOrder.emplace_back(instanceName);
}

// What the global settings dialog reaches of the other windows.
void ConnectGlobalSettingsHooks() {
  auto& g = GlobalSettingsFormGlobals;
  g.SetDataAnalysisPickColor = [](std::uint32_t color) {
    if (Windows.DataAnalysis) Windows.DataAnalysis->PickColorPanelColor = color;
  };
  g.VelocityAnalysisVisible = [] { return Windows.KorNmoForm && Windows.KorNmoForm->isVisible(); };
  g.ReplotVelocityAnalysis = [] {
    if (Windows.KorNmoForm) Windows.KorNmoForm->ReplotButtonClick();
  };
  g.CoreTableLoaded = [] { return CoreTableLoaded(); };
  g.AssignCorePositionsFromTraceHeaders = [] {
    AssignCorePositionsFromTraceHeaders(Header.DataFileNames[1]);
  };
}

void DisconnectGlobalSettingsHooks() {
  auto& g = GlobalSettingsFormGlobals;
  g.SetDataAnalysisPickColor = nullptr;
  g.VelocityAnalysisVisible = nullptr;
  g.ReplotVelocityAnalysis = nullptr;
  g.CoreTableLoaded = nullptr;
  g.AssignCorePositionsFromTraceHeaders = nullptr;
}

} // namespace

TShellForm::TShellForm(const std::string& instanceName, const std::string& caption, QWidget* parent)
    : QDialog(parent) {
  setObjectName(QString::fromStdString(instanceName));
  setWindowTitle(platform::AnsiToQString(caption));
  resize(420, 300);
}

void EndSignalsOfParts(QObject* window) {
  for (QObject* child : window->children()) {
    const auto* w = qobject_cast<const QWidget*>(child);
    if (w && w->isWindow()) continue;
    child->blockSignals(true);
    EndSignalsOfParts(child);
  }
}

TShellForm::~TShellForm() {
  // The base destructors hide the window and delete its parts: the edit
  // that has the focus reports its editing finished, lists and tabs report
  // their changes. Their handlers would reach a window whose own members
  // are gone, so the parts' signals (all but destroyed) end here. Windows
  // of their own inside it (one lent this window as parent while it runs
  // modally) go back to their own parent and keep theirs.
  EndSignalsOfParts(this);
}

void TShellForm::done(int result) {
  // Closed while its own run goes on (Escape, a button, the end of a modal
  // run asked for from elsewhere): the window goes once the run has
  // returned, not under it.
  QPointer<TShellForm> self(this);
  if (platform::DeferCloseWhileRunning(
          this,
          [self, result] {
            if (self) self->done(result);
          },
          false))
    return;
  FormClose();
  QDialog::done(result);
}

void TShellForm::showEvent(QShowEvent* event) {
  for (QPushButton* b : findChildren<QPushButton*>())
    if (!b->isDefault()) b->setAutoDefault(false);
  QDialog::showEvent(event);
  if (!event->spontaneous()) platform::KeepWindowOnScreen(this);
}

// Watches the modal window that lent a form its parent: its hide (the end
// of its modal run, its close, the start of its deletion) gives the form
// back to its own parent before the modal window's children are deleted.
class TModalWindowWatch : public QObject {
public:
  explicit TModalWindowWatch(TShellForm* form) : QObject(form), form_(form) {}
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (watched == form_->lentParent_ && event->type() == QEvent::Hide && !event->spontaneous())
      form_->LeaveModalWindow(form_->lentParent_);
    return false;
  }

private:
  TShellForm* form_;
};

void TShellForm::JoinActiveModalWindow(bool visible) {
  QWidget* modal = QApplication::activeModalWidget();
  if (!visible || !modal || modal == this || modal->isAncestorOf(this) || isAncestorOf(modal)) return;
  if (!lentParent_) ownParent_ = parentWidget();
  if (!watch_) watch_ = new TModalWindowWatch(this);
  if (lentParent_) {
    lentParent_->removeEventFilter(watch_);
    disconnect(lentParent_, nullptr, watch_, nullptr);
  }
  const QPoint at = pos();
  setParent(modal, windowFlags() | Qt::Window);
  move(at);
  lentParent_ = modal;
  modal->installEventFilter(watch_);
  // A modal window deleted while hidden sends no hide: its destruction
  // gives the form back as well (before its children go).
  connect(modal, &QObject::destroyed, watch_, [this, modal] { LeaveModalWindow(modal); });
}

void TShellForm::LeaveModalWindow(QWidget* lent) {
  lentParent_ = nullptr;
  if (!lent || parentWidget() != lent) return;
  lent->removeEventFilter(watch_);
  disconnect(lent, nullptr, watch_, nullptr);
  const bool wasVisible = isVisible();
  const QPoint at = pos();
  setParent(ownParent_, windowFlags() | Qt::Window);
  move(at);
  if (wasVisible) show();
}

TLanguageMenuForm::TLanguageMenuForm(const std::string& instanceName, const std::string& caption,
                                     TLanguageMenuKind kind, QWidget* parent)
    : TShellForm(instanceName, caption, parent), kind_(kind) {
  MainMenu = new QMenuBar(this);
  QMenu* language = MainMenu->addMenu("language");
  language->menuAction()->setObjectName("language1");
  english1 = language->addAction("english");
  english1->setObjectName("english1");
  german1 = language->addAction("german");
  german1->setObjectName("german1");
  english1->setCheckable(true);
  german1->setCheckable(true);
  connect(english1, &QAction::triggered, this, [this] { SetAxisLanguage(0); });
  connect(german1, &QAction::triggered, this, [this] { SetAxisLanguage(1); });
  auto* layout = new QVBoxLayout(this);
  layout->setMenuBar(MainMenu);
  languageMenu_ = std::make_unique<TLanguageMenuActions>(english1, german1);
  GlobalSettingsFormGlobals.LanguageMenus[static_cast<std::size_t>(kind_)] = languageMenu_.get();
  SyncLanguageMenus(kind_);
}

TLanguageMenuForm::~TLanguageMenuForm() {
  auto& target = GlobalSettingsFormGlobals.LanguageMenus[static_cast<std::size_t>(kind_)];
  if (target == languageMenu_.get()) target = nullptr;
}

void TLanguageMenuForm::SetAxisLanguage(std::int32_t language) {
  Settings.AxisLanguage = language;
  Settings.AxisLanguageEnglish = language == 0;
  SyncLanguageMenus(kind_);
}

TMultiChannelForm::TMultiChannelForm(QWidget* parent)
    : TShellForm("MultiChannelForm", "channel choice", parent) {}

void CreateStartupWindows() {
  Windows.CreationOrder.clear();
  Windows.Terminating = false;
  Windows.ExitCode = 0;
  ConnectGlobalSettingsHooks();
  Create(Windows.KorvexWin, "KorvexWin");
  Create(Windows.DataAnalysis, "DataAnalysis");
  Create(Windows.GlobalSettingsForm, "GlobalSettingsForm");
  Create(Windows.PlotOptions, "PlotOptions");
  Create(Windows.OneDProcessing, "OneDProcessing");
  Create(Windows.TraceInterpolationProcessing, "TraceInterpolationProcessing");
  Create(Windows.DataImport, "DataImport");
  Create(Windows.ProcessingStatus, "ProcessingStatus");
  ProcessingStatusFormGlobals.ProcessingStatusForm = Windows.ProcessingStatus;
  Create(Windows.Korvexw2DLiteGeometry_Processing, "Korvexw2DLiteGeometry_Processing");
  Create(Windows.SequenceProcessing, "SequenceProcessing");
  Create(Windows.DataZoomForm, "DataZoomForm");
  Create(Windows.KorvexPrint, "KorvexPrint");
  Create(Windows.ShowImageForm, "ShowImageForm");
  Create(Windows.AboutBox, "AboutBox");
  Create(Windows.IntChoiceForm, "IntChoiceForm");
  Create(Windows.LayerShowForm, "LayerShowForm");
  Create(Windows.TraceHeaderForm, "TraceHeaderForm");
  Create(Windows.PickSave, "PickSave");
  Create(Windows.MultiChannelForm, "MultiChannelForm");
  Create(Windows.FixedArray3D_Form, "FixedArray3D_Form");
  Create(Windows.GPSMapForm, "GPSMapForm");
  Create(Windows.WiggleWindowForm, "WiggleWindowForm");
}

namespace {

template <typename TForm> void Free(QPointer<TForm>& reference) {
  delete reference.data();
  reference = nullptr;
}

} // namespace

void DestroyStartupWindows() {
  Free(Windows.KorNmoForm);
  Free(Windows.Kor3DAnalysis);
  Free(Windows.ModellingForm);
  Free(Windows.TravelTimeAnalysisForm);
  Free(Windows.Kor3DScanForm);
  Free(Windows.WiggleWindowForm);
  Free(Windows.GPSMapForm);
  Free(Windows.FixedArray3D_Form);
  Free(Windows.MultiChannelForm);
  Free(Windows.PickSave);
  Free(Windows.TraceHeaderForm);
  Free(Windows.LayerShowForm);
  Free(Windows.IntChoiceForm);
  Free(Windows.AboutBox);
  Free(Windows.ShowImageForm);
  Free(Windows.KorvexPrint);
  Free(Windows.DataZoomForm);
  Free(Windows.SequenceProcessing);
  Free(Windows.Korvexw2DLiteGeometry_Processing);
  Free(Windows.ProcessingStatus);
  ProcessingStatusFormGlobals.ProcessingStatusForm = nullptr;
  Free(Windows.DataImport);
  Free(Windows.TraceInterpolationProcessing);
  Free(Windows.OneDProcessing);
  Free(Windows.PlotOptions);
  Free(Windows.GlobalSettingsForm);
  Free(Windows.DataAnalysis);
  Free(Windows.KorvexWin);
  DisconnectGlobalSettingsHooks();
}

void TerminateApplication(int exitCode) {
  if (Windows.Terminating) return;
  Windows.Terminating = true;
  Windows.ExitCode = exitCode;
  // A window's run still going on (the main window closed during it) ends
  // first: the program is not taken down under it.
  platform::AfterAllRuns([exitCode] {
    if (Windows.OnTerminate)
      Windows.OnTerminate(exitCode);
    else
      QCoreApplication::exit(exitCode);
  });
}
