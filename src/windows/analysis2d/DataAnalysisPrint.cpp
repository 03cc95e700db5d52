// The 2D window's print: "&Print" and SpeedButton13 open the print setup;
// when the user confirms, the shown lines are printed as the window shows
// them (a point-mode line with interpolation through a denser scratch copy
// of its own), or, with "print several files", each chosen profile in turn
// with Cancel heard between files. The window replots at full extent
// afterwards.
#include "windows/analysis2d/DataAnalysisForm.h"

#include "analysis2d/AdaptationMode.h"
#include "analysis2d/DataAnalysisState.h"
#include "analysis2d/LayerShowViews.h"
#include "analysis2d/PickCommands.h"
#include "analysis2d/PlotScaleZoom.h"
#include "analysis2d/SlotLoading.h"
#include "graphics/printing/ProfilePrint.h"
#include "model/DisplayWindows.h"
#include "model/HeaderGlobals.h"
#include "model/PrintSettings.h"
#include "model/Settings.h"
#include "windows/graphics/PrintSetupForm.h"

#include "datafile/ProjectTree.h"
#include "geometry/ProfileExpansion.h"
#include "graphics/printing/PrintSetupState.h"
#include "graphics/printing/PrintedLayerShow.h"
#include "graphics/printing/PrintedOverlays.h"
#include "model/PlotSettings.h"
#include "model/PlotWindowState.h"
#include "model/ProcessingStatus.h"
#include "platform/Dialogs.h"
#include "platform/Paths.h"
#include "platform/QtValues.h"
#include "platform/widgets/FormHelpers.h"

#include <QAction>
#include <QCheckBox>
#include <QGroupBox>
#include <QCoreApplication>
#include <QFileDialog>

#include <algorithm>
#include <cstdio>
#include <optional>
#include <QBoxLayout>
#include <QMenu>
#include <QToolButton>

namespace {

// Adds the print button and menu item, gives the printing code its callbacks into the window, and
// runs the print once the setup dialog is confirmed. Print1Click then takes one of two paths:
// PrintShownLines for what the window shows, or PrintSeveralFiles, which loads the chosen files
// one by one into slot 1 and calls PrintShownLines after each. Both paths share
// Header.DataFileNames: TExpandedSlot redirects a slot to its scratch copy there, and
// PrintShownLines puts the former names back.
std::string WithoutDirectory(const std::string& name) {
  const auto at = name.find_last_of("\\/");
  return at == std::string::npos ? name : name.substr(at + 1);
}

// A denser copy of slot w's profile for a point-mode print with
// interpolation: a scratch name of this run's own in the project folder,
// removed after the print.
class TExpandedSlot {
public:
  // Changes the slot's file name only after a successful expansion. Factors of 1 and 1 need no
  // copy and return at once, while 1 and 4 make one.
  explicit TExpandedSlot(int w) {
    const auto i = static_cast<std::size_t>(w);
    auto& d = DisplayWindows;
    std::int32_t traces = d.WindowTraceInterpolation[i], samples = d.WindowSampleInterpolation[i];
    if (traces <= 1 && samples <= 1) return;
    static int run = 0;
    // Slot, process id and a running counter keep the names apart: slot 2 in process 4711 at the
    // third expansion gives DUMMYDA2-4711-3.
    const std::string stem = Settings.ProjectDirectory + "/DUMMYDA" + std::to_string(w) + "-" +
                             std::to_string(QCoreApplication::applicationPid()) + "-" + std::to_string(++run);
    const std::string input = Header.DataFileNames[i];
    Header.OutputParameterFileName = stem + ".PAR";
    if (!ExpandProfileByInterpolation(input, stem + ".DAT", traces, w, samples)) {
      // Stem is still empty here, so the destructor would not clear up a partly written copy; it
      // has to be done now.
      Remove(stem);
      return;
    }
    // A filled Stem marks that this object owns the two files and must delete them.
    Stem = stem;
    Header.DataFileNames[i] = stem + ".DAT";
  }
  // Deletes the files but does not restore the slot's name, which is left to PrintShownLines.
  ~TExpandedSlot() {
    if (!Stem.empty()) Remove(Stem);
  }
  // A copied object would delete the same files a second time, while the other one still needs
  // them.
  TExpandedSlot(const TExpandedSlot&) = delete;
  TExpandedSlot& operator=(const TExpandedSlot&) = delete;

private:
  static void Remove(const std::string& stem) {
    std::remove((stem + ".DAT").c_str());
    std::remove((stem + ".PAR").c_str());
  }
  std::string Stem;
};

// Label and pattern alternate between the bars. The first pattern takes any two characters before
// the t, so it covers the five that follow.
const char* const kBatchFilter =
    "data(*.??t)|*.??t|00-Ext.|*.00t|01-Ext.|*.01t|02-Ext.|*.02t|03-Ext.|*.03t|04-Ext.|*.04t";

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
  // The pointer is only lent: the bitmap stays owned by DataAnalysisState. Line numbers start at
  // 1, and one outside the boxes gives null.
  ProfilePrintHooks.DisplayedData = [](int line) -> const TBitmap* {
    if (line < 1 || line > kDataAnalysisBoxCount) return nullptr;
    return DataAnalysisState.BoxBitmaps[static_cast<std::size_t>(line)].get();
  };
  ProfilePrintHooks.ReplotFullExtent = [] { Reset1Click(TDataAnalysisSender::Reset1); };
  ProfilePrintHooks.RefreshPaletteAndPlotScale = [] {
    ActualizePredefinedPalettesAndPlotScale(TDataAnalysisSender::None);
  };
  PrintedOverlayHooks.HitCoreLayer = [](std::int32_t& core, std::int32_t& layer) {
    core = AdaptationMode.HitCoreIndex, layer = AdaptationMode.HitCoreLayer;
  };
  PrintedOverlayHooks.AdaptationOnSecondLine = [] { return AdaptationMode.ShowAdaptationOnSecondLine; };
  PrintedOverlayHooks.LinePickFile = [](int line) {
    return PickPanelState.PickAutoLoadSecFiles ? AutoLoadPickFileOfSlot(line) : std::string();
  };
  // File and options are filled in either case; the return value tells whether a layer show is to
  // be printed, which needs the mode on and a file name.
  PrintedLayerShowHooks.Shown = [](std::string& file, TLayerShowDrawOptions& options) {
    file = DataAnalysisState.LayerShowFileName;
    options = LayerShowPanelOptions();
    return PlotWindowState.SpeedLayerShow && !file.empty();
  };
}

void TDataAnalysis::Print1Click() {
  if (!Windows.KorvexPrint) return;
  // Cleared before the dialog, so that an earlier confirmation cannot count after a cancel.
  PrintSettings.PrintAccepted = false;
  // A layer show prints with its interpretation panel, never as a batch.
  TKorvexPrint& setup = *Windows.KorvexPrint;
  if (PlotWindowState.SpeedLayerShow) {
    setup.PrintSeveralFiles->setChecked(false);
    setup.PrintSeveralFiles->setEnabled(false);
    setup.LayerShowGroupBox->show();
  }
  // The window has a zoom to give: "use current zoom" may count.
  setup.PrintUseActualScroll->setEnabled(true);
  PrintSetupState.PrintUseActualScrollEnabled = true;
  setup.RunFor(1, platform::ExtractFileName(Header.DataFileNames[1]));
  // Undoes the layer-show changes before the answer is looked at, so both a confirmed and a
  // cancelled dialog leave the controls ready for the next call.
  setup.PrintSeveralFiles->setEnabled(true);
  setup.LayerShowGroupBox->hide();
  if (!PrintSettings.PrintAccepted) {
    setup.PrintUseActualScroll->setEnabled(false);
    PrintSetupState.PrintUseActualScrollEnabled = false;
    return;
  }
  // In the compact and crosshole layouts the several-files choice is ignored and the shown lines
  // are printed.
  if (PrintSetupState.PrintSeveralFiles && !Settings.CompactLayout && !Settings.CrossholeLayout)
    PrintSeveralFiles();
  else
    PrintShownLines();
}

void TDataAnalysis::PrintShownLines() {
  // Real copies are needed, because the expansion overwrites the entries in Header.
  const std::string first = Header.DataFileNames[1], second = Header.DataFileNames[2];
  {
    // The inner block sets the lifetime: the scratch copies exist until PrintProfile has returned
    // and are deleted at its closing brace. They stay empty outside point mode.
    std::optional<TExpandedSlot> dense1, dense2;
    if (Header.PlotMode == "Pointmode") {
      dense1.emplace(1);
      if (PlotSettings.ShowSecondLine) dense2.emplace(2);
    }
    setEnabled(false);
    TImage& image = *DataAnalysisBox(1).Image;
    // The title comes from the saved name, so a print through a scratch copy still carries the
    // profile's own name.
    const std::string title =
        Settings.CompactLayout ? ProjectNameInputs.ActualLineName : WithoutDirectory(first);
    // The width is that of the plot without its axis margins: an image of 1000 with margins of 60
    // and 20 gives 920.
    PrintProfile(image, Settings.DataAnalysis.ShowColorBars, title, PrintSettings.PrintWithHeaderBoxes, false,
                 0, image.Width() - DisplayWindows.AxisMarginLeft - DisplayWindows.AxisMarginRight,
                 WithoutDirectory(second));
    setEnabled(true);
  }
  Header.DataFileNames[1] = first, Header.DataFileNames[2] = second;
}

// The list is emptied first, so after a cancel it holds no files from an earlier choice.
bool TDataAnalysis::ChooseFilesToPrint() {
  PrintOpenDialogFiles.clear();
  const int result = platform::Dialogs::RunModal("PrintOpenDialog", [this] {
    QFileDialog dialog(this, "open", platform::PathToQString(Settings.ProjectDirectory));
    dialog.setNameFilters(platform::FileDialogNameFilters(kBatchFilter));
    dialog.setFileMode(QFileDialog::ExistingFiles);
    if (dialog.exec() != QDialog::Accepted) return static_cast<int>(platform::mrCancel);
    for (const QString& f : dialog.selectedFiles())
      PrintOpenDialogFiles.push_back(platform::QStringToPath(f));
    return static_cast<int>(platform::mrOk);
  });
  return result == platform::mrOk && !PrintOpenDialogFiles.empty();
}

void TDataAnalysis::PrintSeveralFiles() {
  if (!ChooseFilesToPrint()) return;
  std::vector<std::string> files = PrintOpenDialogFiles;
  // Sorts by text and not by number, so L10 is printed before L2.
  std::sort(files.begin(), files.end());
  auto& status = ProcessingStatus;
  status.ProgressBar1.SetMax(static_cast<std::int32_t>(files.size()));
  status.ProgressBar1.SetStep(1);
  status.ProgressBar1.SetPosition(0);
  status.CancelRequested = false;
  status.Show();
  const std::string n = std::to_string(files.size());
  for (std::size_t c = 0; c < files.size(); ++c) {
    status.Memo1.Clear();
    status.Memo1.Add("print several files");
    status.Memo1.Add("file " + std::to_string(c + 1) + " of " + n + " files");
    status.Memo1.Add("actual file: " + files[c]);
    status.Memo1.Add("");
    status.Memo1.Add(
        "comment: if the printing is cancelled printing will continue until the actual printing is finished");
    status.ProcessMessages();
    // LoadDataClick is given no file name, so slot 1 must name the file before the call. After the
    // batch the last loaded file stays in the slot.
    Header.DataFileNames[1] = files[c];
    const std::string name = WithoutDirectory(files[c]);
    // Cuts at the first dot: LINE.A.00t becomes LINE. A name without a dot is kept whole.
    ProjectTree.DataFileBaseName = name.substr(0, name.find('.'));
    LoadDataClick(TDataAnalysisSender::print1);
    PrintShownLines();
    status.Show();
    status.ProcessMessages();
    // Asked only after the print, so the current file is completed and a cancel takes effect
    // before the next one is loaded.
    if (status.CancelRequested) {
      status.Memo1.Add("batch printing cancelled - actual printing is still completed");
      break;
    }
    status.ProgressBar1.StepIt();
  }
  status.Close();
  status.CancelRequested = false;
}
