// The trace-editing dialog's state on a small project: a synthetic primary
// profile in ROHDATA, the dialog reset and created as at start-up, and the
// variant chosen as the 2D window's menu does.
#pragma once
#include "procdialogs/DialogVariants.h"
#include "procdialogs/TraceEditDialog.h"
#include "procdialogs/TraceEditGrid.h"
#include "procdialogs/TraceEditPreview.h"
#include "processing/TraceEditFixture.h"

namespace traceeditdialogtest {

using namespace traceedittest;

class TraceEditDialogTest : public TraceEditProject {
protected:
  void SetUp() override {
    TraceEditProject::SetUp();
    ResetDialog();
  }
  void TearDown() override {
    ResetDialog();
    TraceEditProject::TearDown();
  }
  static void ResetDialog() {
    TraceEditDialog = TTraceEditDialogState{};
    TraceEditGlobals = TTraceEditDialogGlobals{};
    TraceEditDialogHooks = TTraceEditDialogHooks{};
    TraceEditDialogVariant = {};
    DataAnalysisState.Boxes[1].Image = std::make_unique<TImage>();
    DataAnalysisState.Boxes[1].Work = std::make_unique<TImage>();
    TracePreview = TTracePreviewGlobals{};
    TraceEditFormCreate();
    TraceEditFormShow();
  }
  // Opens the dialog as the menu item of the variant does.
  static void Open(std::size_t variant) {
    TraceEditDialogVariant = {};
    TraceEditDialogVariant[variant] = true;
    StepGlobals.StepName.clear();
    TraceEditFormActivate(TTraceEditSender::Dialog);
  }
  // The 2D window's left click at trace t, position x and time y.
  static void Click(std::int32_t trace, float position, float time) {
    TraceEditGlobals.ReferenceTraceNumber = trace;
    TraceEditGlobals.ClickedTraceNumber = trace;
    TraceEditGlobals.ClickedPosition = position;
    TraceEditGlobals.ClickedTime = time;
    TraceEditFormActivate(TTraceEditSender::DataAnalysis);
  }
  static std::string Cell(int col, int row) { return TraceEditDialog.StringGrid1.Cell(col, row); }
};

} // namespace traceeditdialogtest
