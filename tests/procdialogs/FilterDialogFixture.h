// The filter dialog's tests: a project with ROHDATA and PROCDATA, a small
// raw line in ROHDATA opened as the primary line of the 2D window, the
// dialog created, and the hooks recording what the dialog asks of the other
// windows. Header-only, so that the window tests use it too.
#pragma once
#include "CompactPanelFixture.h"

#include "analysis2d/DataAnalysisState.h"
#include "graphics/PlotOptionsState.h"
#include "model/DisplayWindows.h"
#include "procdialogs/DialogVariants.h"
#include "procdialogs/FilterDialog.h"
#include "processing/BackgroundRemoval.h"
#include "processing/DeconvolutionOperators.h"

#include <string>
#include <vector>

namespace filterdialogtest {

class FilterDialogProject : public compactpaneltest::CompactPanelProject {
protected:
  void SetUp() override {
    CompactPanelProject::SetUp();
    ResetFilterDialogGlobals();
  }
  void TearDown() override {
    ResetFilterDialogGlobals();
    CompactPanelProject::TearDown();
  }

  void ResetFilterDialogGlobals() {
    FilterDialog = TFilterDialogGlobals{};
    FilterDialogVariant.fill(false);
    DisplayWindows = TDisplayWindows{};
    PlotOptionsGlobals = TPlotOptionsGlobals{};
    TracePreview = TTracePreviewGlobals{};
    Shaping = TShapingGlobals{};
    BackgroundRemoval = TBackgroundRemovalGlobals{};
  }

  // The dialog without its window: hooks that record, then created.
  void CreateDialog() {
    TFilterDialogHooks& h = FilterDialog.Hooks;
    h.EnableWindows = [this](bool enabled) { enableCalls.push_back(enabled); };
    h.Replot = [this] { ++replots; };
    h.Close = [this] { ++closes; };
    FilterDialogCreate();
  }

  // The next file dialog of that name ("OpenFileDialog1", "SaveDialog1")
  // is answered with these files; its filter is recorded.
  void AnswerFiles(const std::string& dialogName, std::vector<std::string> files) {
    platform::Dialogs::QueueModal(dialogName, [this, dialogName, files] {
      TFilterFileDialog& d =
          dialogName == "SaveDialog1" ? FilterDialog.SaveDialog1 : FilterDialog.OpenFileDialog1;
      fileDialogs.push_back(d.Filter);
      d.FileNames = files;
      d.FileName = files.empty() ? std::string() : files.front();
      return static_cast<int>(platform::mrOk);
    });
  }

  // The raw line LINE1.DAT (8 traces of 64 samples) as the primary line.
  void OpenLine(const compactpaneltest::TLine& line = {}) {
    OpenNewLine(line);
    CompactPanel.NewLineLoaded = false;
  }

  // Opens the dialog as the menu does, for one variant.
  void OpenVariant(TFilterDialogVariantIndex v) {
    StepGlobals.StepName.clear();
    FilterDialogVariant.fill(false);
    FilterDialogVariant[v] = true;
    FilterDialogActivate();
  }

  std::vector<bool> enableCalls;
  int replots = 0;
  int closes = 0;
  std::vector<std::string> fileDialogs;
};

} // namespace filterdialogtest
