// The 2D window's print: "&Print" and SpeedButton13 open the print setup;
// when the user confirms, the profile of line 1 is printed as the window
// shows it, and the window replots at full extent afterwards.
#include "windows/analysis2d/DataAnalysisForm.h"

#include "analysis2d/DataAnalysisState.h"
#include "analysis2d/SlotLoading.h"
#include "graphics/printing/ProfilePrint.h"
#include "model/DisplayWindows.h"
#include "model/HeaderGlobals.h"
#include "model/PrintSettings.h"
#include "model/Settings.h"
#include "windows/graphics/PrintSetupForm.h"

#include <QAction>
#include <QBoxLayout>
#include <QMenu>
#include <QToolButton>

namespace {

std::string WithoutDirectory(const std::string& name) {
  const auto at = name.find_last_of("\\/");
  return at == std::string::npos ? name : name.substr(at + 1);
}

} // namespace

void TDataAnalysis::BuildPrintCommands() {
  SpeedButton13 = new QToolButton(Panel1);
  SpeedButton13->setObjectName("SpeedButton13");
  SpeedButton13->setText("print");
  SpeedButton13->setToolTip("print data");
  auto* row = static_cast<QBoxLayout*>(Panel1->layout());
  row->insertWidget(row->count() - 1, SpeedButton13);
  Print1 = new QAction("&Print", File1);
  Print1->setObjectName("Print1");
  File1->insertAction(printer1, Print1);
  connect(SpeedButton13, &QToolButton::clicked, this, [this] { Print1Click(); });
  connect(Print1, &QAction::triggered, this, [this] { Print1Click(); });
  ProfilePrintHooks.DisplayedData = [](int line) -> const TBitmap* {
    if (line < 1 || line > kDataAnalysisBoxCount) return nullptr;
    return DataAnalysisState.BoxBitmaps[static_cast<std::size_t>(line)].get();
  };
  ProfilePrintHooks.ReplotFullExtent = [] { Reset1Click(TDataAnalysisSender::Reset1); };
}

void TDataAnalysis::Print1Click() {
  if (!Windows.KorvexPrint) return;
  Windows.KorvexPrint->RunFor(1);
  if (!PrintSettings.PrintAccepted) return;
  setEnabled(false);
  TImage& image = *DataAnalysisBox(1).Image;
  PrintProfile(image, Settings.DataAnalysis.ShowColorBars, WithoutDirectory(Header.DataFileNames[1]),
               PrintSettings.PrintWithHeaderBoxes, false, 0,
               image.Width() - DisplayWindows.AxisMarginLeft - DisplayWindows.AxisMarginRight,
               WithoutDirectory(Header.DataFileNames[2]));
  setEnabled(true);
}
