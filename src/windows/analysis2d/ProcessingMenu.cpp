/*
 * Builds the processing menu and carries out its items. A click hands the item's name to
 * ProcessingMenuItemClick, and most items then open one of two shared dialogs, the filter dialog
 * or the trace edit dialog. Which variant the dialog shows is decided by global flags, so flags,
 * step name and caption are set before it is shown, and opening one dialog closes the other. Some
 * items first switch off plot options they cannot work with and reload the line. The sequence
 * window, when open, is shown along with the dialog.
 */
#include "windows/analysis2d/ProcessingMenu.h"

#include "analysis2d/SlotLoading.h"
#include "model/PlotSettings.h"
#include "model/StepGlobals.h"
#include "platform/Dialogs.h"
#include "platform/Paths.h"
#include "platform/Process.h"
#include "platform/QtValues.h"
#include "platform/widgets/ModelessWindows.h"
#include "procdialogs/DialogVariants.h"
#include "procdialogs/FilterDialog.h"
#include "procdialogs/TraceEditDialogLink.h"
#include "windows/analysis2d/DataAnalysisForm.h"
#include "windows/graphics/PlotOptionsForm.h"
#include "windows/procdialogs/OneDProcessingForm.h"

#include <QAction>
#include <QCheckBox>
#include <QFileInfo>
#include <QMenu>
#include <QMenuBar>

#include <array>

namespace {

enum class TOpens { FilterDialog, TraceEditDialog };

struct TMenuItem {
  // Serves both as the action's object name and as the key that ProcessingMenuItemClick compares,
  // so a change here needs the same change there.
  const char* Name;
  const char* Caption;
};

// In the order of the menu.
constexpr std::array<TMenuItem, 13> kItems = {{
    {"N1DFilter1", "&1D-Filter"},
    {"Gain1", "&Gain"},
    {"StaticCorrectionmuting1", "&StaticCorrection/muting"},
    {"DeclippingArithmetic", "&Declipping/arithmetic functions"},
    {"Deconvolution1", "Deconvolution/shaping"},
    {"HilbertSpectralAnalysis", "&Complex traceanalysis/spectral analysis"},
    {"traceinterpolation1", "&Trace Interpolation/Resorting"},
    {"EditTraces", "&Edit traces/traceranges"},
    {"N2DFilter1", "&2D-Filter"},
    {"Migration1", "&Migration/time-depth conversion"},
    {"FKfilter1", "&FK-analysis/data-fusion"},
    {"SequenceProcessing1", "Sequence &Processing"},
    {"RunNet", "RunNet"},
}};

// The caller names the box by a pointer to member, which allows one function for several options.
// Nothing happens while the options window or the box does not exist.
void UncheckPlotOption(QCheckBox* TPlotOptions::*box) {
  if (!Windows.PlotOptions) return;
  QCheckBox* b = Windows.PlotOptions->*box;
  if (!b) return;
  // Signals are blocked so that unchecking does not run the box's own handlers; the caller changes
  // the setting and reloads itself. The earlier blocking state is put back, not simply switched
  // off.
  const bool blocked = b->blockSignals(true);
  b->setChecked(false);
  b->blockSignals(blocked);
}

// Trace-header distances are switched off (and the line reloaded) for the
// steps that work on trace numbers.
void SwitchOffTraceHeaderDistances(const char* message) {
  if (!PlotSettings.UseTraceHeaderDistances) return;
  platform::ShowInformation(message);
  // The setting is changed before the reload, so that the line is loaded with the distances
  // already off.
  PlotSettings.UseTraceHeaderDistances = false;
  UncheckPlotOption(&TPlotOptions::TraceHeaderDist);
  LoadDataClick(TDataAnalysisSender::Reset1);
}

// Tells whether the display was rotated, that is whether a message was shown and the line
// reloaded.
bool SwitchOffRotation(const char* message) {
  if (!PlotSettings.Rotate90Degree) return false;
  platform::ShowInformation(message);
  PlotSettings.Rotate90Degree = false;
  UncheckPlotOption(&TPlotOptions::Rotate90Degree);
  LoadDataClick(TDataAnalysisSender::Reset1);
  return true;
}

// Cuts the first character whatever it is, so the caption must begin with its ampersand: "&Gain"
// becomes "Gain". An empty caption would make substr throw.
std::string WithoutAccelerator(const char* caption) { return std::string(caption).substr(1); }

bool SequenceWindowVisible() { return Windows.SequenceProcessing && Windows.SequenceProcessing->isVisible(); }

// Does not open a hidden sequence window; that is left to ShowSequenceWindow.
void ShowSequenceWindowAgain() {
  if (SequenceWindowVisible()) Windows.SequenceProcessing->show();
}

void ShowSequenceWindow() {
  if (!Windows.SequenceProcessing) return;
  KeepAboveDataAnalysis(Windows.SequenceProcessing);
  Windows.SequenceProcessing->show();
}

void ShowDialog(QWidget* dialog) {
  if (!dialog) return;
  KeepAboveDataAnalysis(dialog);
  // Qt sends no new show event to a window that is already visible, so the filter dialog is
  // activated by hand to take up the new variant. The trace edit dialog fails the cast and is only
  // shown and raised.
  if (dialog->isVisible()) {
    if (auto* filter = qobject_cast<TOneDProcessing*>(dialog)) filter->FormActivate();
  }
  dialog->show();
  dialog->raise();
}

void OpenFilterDialog(TFilterDialogVariantIndex variant, const char* caption, bool sequenceFirst) {
  if (Windows.TraceInterpolationProcessing) Windows.TraceInterpolationProcessing->close();
  StepGlobals.StepName.clear();
  // All flags are cleared first, so exactly one variant is set when the dialog is shown.
  FilterDialogVariant.fill(false);
  FilterDialogVariant[variant] = true;
  FilterDialog.Controls.Caption = caption;
  if (Windows.OneDProcessing) Windows.OneDProcessing->setWindowTitle(platform::AnsiToQString(caption));
  // sequenceFirst only chooses which of the two windows is shown last.
  if (sequenceFirst) ShowSequenceWindowAgain();
  ShowDialog(Windows.OneDProcessing);
  if (!sequenceFirst) ShowSequenceWindowAgain();
}

// variant < 0 leaves the flags as they are (the two interpolation items set
// theirs themselves).
void OpenTraceEditDialog(int variant, const char* caption) {
  if (Windows.OneDProcessing) Windows.OneDProcessing->close();
  StepGlobals.StepName.clear();
  if (variant >= 0) {
    TraceEditDialogVariant.fill(false);
    TraceEditDialogVariant[static_cast<std::size_t>(variant)] = true;
  }
  // The order matters: the filters are reset first, then the step name cleared above is set, and
  // only then is the fk filter chosen. The link's functions may be unset, so each is tested before
  // its call.
  if (variant == kVariantFkAnalysisFusion) {
    if (TraceEditDialogLink.ResetAllFilterChecked) TraceEditDialogLink.ResetAllFilterChecked();
    StepGlobals.StepName = "fk filter";
    if (TraceEditDialogLink.ChooseFkFilter) TraceEditDialogLink.ChooseFkFilter();
  }
  if (Windows.TraceInterpolationProcessing)
    Windows.TraceInterpolationProcessing->setWindowTitle(
        platform::AnsiToQString(WithoutAccelerator(caption)));
  ShowDialog(Windows.TraceInterpolationProcessing);
  ShowSequenceWindowAgain();
}

// With a dialog open, the sequence window joins it and the dialog's sequence check is switched on;
// the filter dialog is looked at first. With neither visible, the variant flags and the step name
// are cleared and the sequence window is opened alone.
void SequenceProcessingClick() {
  if (Windows.OneDProcessing && Windows.OneDProcessing->isVisible()) {
    ShowSequenceWindow();
    SequenceProcessingCheckClick(true);
    // The check was set in the dialog's state, so the window has to be brought into line with it.
    Windows.OneDProcessing->SyncFromState();
    Windows.OneDProcessing->raise();
    return;
  }
  if (Windows.TraceInterpolationProcessing && Windows.TraceInterpolationProcessing->isVisible()) {
    ShowSequenceWindow();
    if (TraceEditDialogLink.SetSequenceProcessingCheck) TraceEditDialogLink.SetSequenceProcessingCheck(true);
    Windows.TraceInterpolationProcessing->raise();
    return;
  }
  FilterDialogVariant.fill(false);
  StepGlobals.StepName.clear();
  if (Windows.OneDProcessing) Windows.OneDProcessing->close();
  if (Windows.TraceInterpolationProcessing) Windows.TraceInterpolationProcessing->close();
  ShowSequenceWindow();
}

// The wave-simulation program is started as it is, in its own folder, and
// left to itself.
void RunNetClick() {
  const std::string& program = ProcessingMenuSettings.RunNetProgram;
  const QFileInfo info(QString::fromLocal8Bit(program.c_str()));
  // An empty setting, a folder and a file that may not be executed all end in the same message,
  // which names the program.
  if (program.empty() || !info.isFile() || !info.isExecutable()) {
    platform::ShowInformation(kRunNetMissingMessage + program);
    return;
  }
  // The working folder is the program's own: "/opt/net/run" is started in "/opt/net". A failed
  // start gives the same message as a missing program.
  if (!platform::StartProgramDetached(program, info.absolutePath().toLocal8Bit().toStdString()))
    platform::ShowInformation(kRunNetMissingMessage + program);
}

} // namespace

void KeepAboveDataAnalysis(QWidget* window) {
  if (!window || !Windows.DataAnalysis) return;
  platform::KeepAbove(window, Windows.DataAnalysis);
}

// A name that matches no item falls through to the end and does nothing.
void ProcessingMenuItemClick(const std::string& item) {
  using V = TFilterDialogVariantIndex;
  if (item == "N1DFilter1") return OpenFilterDialog(V::kVariant1DFilter, "1D-Filter", true);
  if (item == "Deconvolution1") return OpenFilterDialog(V::kVariantDeconvolutionShaping, "1D-Filter", true);
  if (item == "DeclippingArithmetic")
    return OpenFilterDialog(V::kVariantDeclippingArithmetic, "Declipping/arithmetic functions", false);
  if (item == "HilbertSpectralAnalysis")
    return OpenFilterDialog(V::kVariantComplexTraceSpectral, "Complex traceanalysis/spectral analysis",
                            false);
  if (item == "N2DFilter1") return OpenFilterDialog(V::kVariant2DFilter, "2D-Filter", false);
  if (item == "Migration1")
    return OpenFilterDialog(V::kVariantMigrationTimeDepth, "Migration/time-depth conversion", false);
  if (item == "Gain1") return OpenTraceEditDialog(kVariantGain, "&Gain");
  if (item == "StaticCorrectionmuting1") {
    // Comes before the dialog is opened, so the dialog meets the reloaded line.
    SwitchOffTraceHeaderDistances(
        "static correction filters only available with plotoption TraceHeaderDistancies deactivated");
    return OpenTraceEditDialog(kVariantStaticCorrectionMuting, "&StaticCorrection/muting");
  }
  if (item == "traceinterpolation1" || item == "EditTraces") {
    // Here the rotation is not switched off for the user: the click ends with the message, before
    // any flag or setting is touched.
    if (PlotSettings.Rotate90Degree) {
      platform::ShowInformation("edit possibilities at present not supported with Rotate90Degree display");
      return;
    }
    const bool interpolation = item == "traceinterpolation1";
    SwitchOffTraceHeaderDistances(
        interpolation
            ? "traceinterpolation filters only available with plotoption TraceHeaderDistancies deactivated"
            : "edit traces filters only available with plotoption TraceHeaderDistancies deactivated");
    // Exactly one of these two flags is set. The -1 below then keeps OpenTraceEditDialog from
    // clearing them again.
    TraceEditDialogVariant[kVariantTraceInterpolation] = interpolation;
    TraceEditDialogVariant[kVariantEditTraces] = !interpolation;
    return OpenTraceEditDialog(-1,
                               interpolation ? "&Trace Interpolation/Resorting" : "&Edit traces/traceranges");
  }
  if (item == "FKfilter1") {
    // Remembered because the next call clears the setting; the rotation is looked at only if the
    // distances were already off.
    const bool distances = PlotSettings.UseTraceHeaderDistances;
    SwitchOffTraceHeaderDistances(
        "fk filter only available with plotoption TraceHeaderDistancies deactivated");
    if (!distances) SwitchOffRotation("fk filter only available with plotoption Rotate90Degree deactivated");
    return OpenTraceEditDialog(kVariantFkAnalysisFusion, "&FK-analysis/data-fusion");
  }
  if (item == "SequenceProcessing1") return SequenceProcessingClick();
  if (item == "RunNet") return RunNetClick();
}

QMenu* BuildProcessingMenu(TDataAnalysis* window, QMenuBar* bar, QAction* before) {
  auto* menu = new QMenu("&Processing", bar);
  menu->setObjectName("Processing1");
  // Qt appends the menu at the end of the bar when before is null.
  bar->insertMenu(before, menu);
  for (const TMenuItem& item : kItems) {
    QAction* a = menu->addAction(item.Caption);
    a->setObjectName(item.Name);
    const std::string name = item.Name;
    // The lambda holds its own copy of the name, and with window as the context the connection
    // ends when that window is destroyed.
    QObject::connect(a, &QAction::triggered, window, [name] { ProcessingMenuItemClick(name); });
  }
  return menu;
}
