// "adapt reflector" of the ray panel: the actual layer, taken as a
// reflector, is moved iteration by iteration so that the reflection times
// computed through the model ("data traveltimes" with "reflections")
// approach the measured ones (traveltimes/ReflectorAdaptation), with the
// report MODEL/ADAPTATION.REP listed in the window at the end.
#include "windows/modelling/ModellingRayPanel.h"

#include "base/TextRoutines.h"
#include "model/ProcessingStatus.h"
#include "model/Settings.h"
#include "model/TomographyParameters.h"
#include "modelling/FDRasterFiles.h"
#include "modelling/ModelImage.h"
#include "modelling/ModelRecord.h"
#include "platform/Dialogs.h"
#include "platform/FloatText.h"
#include "platform/Paths.h"
#include "platform/SafeRewrite.h"
#include "platform/TextFile.h"
#include "platform/widgets/FormHelpers.h"
#include "traveltimes/RayRasterColumns.h"
#include "traveltimes/ReflectorAdaptation.h"
#include "traveltimes/TravelTimeComparison.h"
#include "windows/modelling/ModellingForm.h"
#include "windows/shell/ReportList.h"

#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QToolButton>

#include <cmath>
#include <optional>

namespace {

constexpr std::int32_t kReportWidth = 80;

std::string General7(double v) { return platform::FormatGeneral(v, 7); }

// Pads on the left up to the width and leaves a longer text uncut: "12" at width 4 gets two blanks
// in front, while "123456" stays six characters long and pushes the rest of its line to the right.
std::string RightAligned(std::string s, std::size_t width) {
  if (s.size() < width) s.insert(0, width - s.size(), ' ');
  return s;
}

} // namespace

// Each iteration measures the model as it stands, keeps it when it is no worse than the best so
// far, and then moves the layer for the next one. The model changed here is the window's own, so
// the following StartRayButtonClick traces the layer this loop has just rewritten.
void TModellingRayPanel::AdaptActualReflectorClick() {
  const auto release = [this] { AdaptActualReflector->setChecked(false); };
  if (!form_->TakeOverPanelValues()) return release();
  form_->ResetPlotButtonClick();
  if (!AdaptActualReflector->isChecked()) return;
  bool bad = false;
  // Faults are collected instead of returning at the first one, so a single click shows the box of
  // each failing test before the common exit below.
  const auto fault = [&bad](const char* text) {
    platform::ShowError(text);
    bad = true;
  };
  if (RayOutputType->currentIndex() != 2) fault("calculate must be set to data traveltimes");
  if (DataTravelTimeCount < 1) fault("no data traveltimes loaded");
  long double dxText = 0;
  // A text that does not parse counts as 0 and meets the same box as a negative increment; the
  // negated comparison also catches NaN.
  const double dx = platform::ParseFloat(platform::EditText(RayDXEdit), dxText, true) ? static_cast<double>(dxText) : 0;
  if (!(dx > 0)) fault("space increment <= 0");
  if (bad) return release();

  const std::int32_t layer = std::clamp(Modelling.ActualLayer, 1, kModelLayers);
  std::vector<std::string> report{"Report for the adaption of the reflections from layer number " +
                                  std::to_string(layer)};
  const std::string reportFile = platform::JoinPath(Settings.ProjectDirectory, "MODEL/ADAPTATION.REP");
  const auto writeReport = [&] {
    std::string bytes;
    for (std::string line : report) {
      bool tooLong = false;
      PadLineWithCrLf(line, kReportWidth, tooLong);
      bytes += line;
    }
    if (!platform::WriteFileSafely(reportFile, bytes)) platform::ShowError("error during writing file " + reportFile);
  };
  const std::optional<std::string> answer =
      platform::Dialogs::InputQuery("number of iteration steps", "enter the number of iterations", "5");
  long double number = 0;
  // Cancelling, an empty answer and a number below 1 end here, with a report that holds just its
  // heading. A fraction is cut off further down: 5.9 gives 5 iterations.
  if (!answer || answer->empty() || !platform::ParseFloat(*answer, number, true) || number < 1) {
    writeReport();
    return release();
  }
  const auto iterations = static_cast<std::int32_t>(number);
  const double bin = dx * 0.5;
  // State 1 asks for full steps, 2 for half steps; it is raised once and not lowered again. The
  // huge start value of best makes the first measurement count as an improvement.
  std::int32_t state = 1;
  double best = 1e20;
  ProcessingStatus.CancelRequested = false;
  ProcessingStatus.Show();
  ProcessingStatus.ProgressBar1.SetMax(iterations);
  ProcessingStatus.ProgressBar1.SetStep(1);
  ProcessingStatus.ProgressBar1.SetPosition(0);
  TModelRecord& model = EnsureModelData();
  auto bestModel = NewModelRecord();
  const auto memo = [](std::int32_t it) {
    ProcessingStatus.Memo1.Clear();
    ProcessingStatus.Memo1.Add("reflector adaptation started");
    ProcessingStatus.Memo1.Add("");
    ProcessingStatus.Memo1.Add("iteration: " + std::to_string(it));
  };
  // The rays of the model as it stands, the differences to the data.
  TTravelTimeDifferences differences;
  // Traces through the ray panel's own start, then pairs computed with measured picks that lie
  // within half a space increment: at a spacing of 1 the tolerance is 0.5. When the ray run failed
  // it returns false and differences still holds the former result.
  const auto raysAndDifferences = [&](std::int32_t it) -> bool {
    StartRayButtonClick();
    // The ray run shows its own progress: the iterations' comes back.
    ProcessingStatus.Show();
    ProcessingStatus.ProgressBar1.SetMax(iterations);
    ProcessingStatus.ProgressBar1.SetStep(1);
    ProcessingStatus.ProgressBar1.SetPosition(it);
    if (RayError) return false;
    TPairingOptions o;
    o.AllCoordinates = false, o.ProjectAxis = 0, o.Tolerance = static_cast<float>(bin);
    differences = TravelTimeDifferences(DataTravelTimes.LineGraphValues.data(),
                                        UsablePickCount(DataTravelTimes, DataTravelTimeCount),
                                        CalculatedTravelTimes.LineGraphValues.data(),
                                        UsablePickCount(CalculatedTravelTimes, CalculatedTravelTimeCount), o);
    return true;
  };
  TAdaptationStep step;
  // The coverage table is taken from step, which is filled after an iteration has been reported,
  // so it belongs to a step of an earlier pass. With a single iteration step is still empty and
  // the table has just its headings.
  const auto reportIteration = [&](std::int32_t it, bool table) {
    report.push_back("");
    report.push_back("iteration " + std::to_string(it));
    report.push_back("total absolute timedifference: " + General7(differences.MeanAbsoluteDifference) + " ");
    report.push_back("total timedifference: " + General7(differences.MeanDifference) + " ");
    report.push_back("nr. of identical positions: " + std::to_string(differences.Pairs) + " of max. " +
                     std::to_string(DataTravelTimeCount) + " ");
    if (!table) return;
    report.push_back("");
    report.push_back("position   coverage");
    for (std::size_t i = 2; i < step.X.size(); ++i)
      report.push_back(RightAligned(platform::FormatFixed(step.X[i], 15, Settings.PickDecimalPlaces),
                                    static_cast<std::size_t>(Settings.PickPlaces)) +
                       " " + RightAligned(std::to_string(step.Hits[i]), 4));
  };
  for (std::int32_t it = 1; it <= iterations; ++it) {
    memo(it);
    ProcessingStatus.ProgressBar1.StepIt();
    ProcessingStatus.ProcessMessages();
    if (ProcessingStatus.CancelRequested) break;
    if (!raysAndDifferences(it)) break;
    memo(it);
    const double m = differences.MeanAbsoluteDifference;
    // A last iteration that is worse than the best is not reported here: it is either repeated
    // with half steps or reported after the return to the best model.
    const bool last = it == iterations;
    if (!last) reportIteration(it, false);
    else if (best >= m) reportIteration(it, true);
    // Worse than the best model so far: back to that model; the first time
    // the iteration is repeated from it with half steps, the second time the
    // adaptation ends there. (Going back only to the model before this
    // iteration's step would measure the worse model again.)
    if (it >= 2 && m > best) {
      model = *bestModel;
      // Example: best is 4.0 and iteration 3 measures 4.6. The counter drops to 2, the loop raises
      // it to 3 again, the restored model measures 4.0, which is not worse, and the next step is
      // taken with state 2.
      if (state == 1) {
        state = 2;
        --it;
        continue;
      }
      raysAndDifferences(it);
      form_->RedrawModel(false);
      reportIteration(it, true);
      break;
    }
    best = m;
    *bestModel = model;
    // The step from the reflector's raster points and the model raster.
    const TRayParameterRecord& r = RayParameters;
    const TReflectorPoints points = ReadReflectorColumns(RasterName(), r, layer);
    // Stored column by column with Nz + 1 values each: with Nz = 100, column 2, row 5 lies at 2 *
    // 101 + 5 = 207. Cells start at -1, so columns after a failed read count as having no
    // velocity.
    std::vector<float> raster(static_cast<std::size_t>(r.Nx + 1) * static_cast<std::size_t>(r.Nz + 1), -1.0f);
    const std::string fdp = ModelRasterBase(RasterName()) + ".FDP";
    TRasterColumnReader reader;
    if (reader.Open(fdp, RasterWidthOfFile(fdp)))
      for (std::int32_t c = 0; c <= r.Nx; ++c)
        if (!reader.ReadColumn(raster.data() + static_cast<std::size_t>(c) * static_cast<std::size_t>(r.Nz + 1), r.Nz + 1))
          break;
    const bool radar = model.WaveCode < 10;
    // Gives -1 where there is no value. Otherwise 1500 m/s becomes 1.5 m/ms, and a permittivity of
    // 9 gives a third of the light velocity.
    const auto velocity = [&](std::int32_t c, std::int32_t row) -> double {
      if (c < 0 || c > r.Nx || row < 0 || row > r.Nz) return -1;
      const double v = raster[static_cast<std::size_t>(c) * static_cast<std::size_t>(r.Nz + 1) + static_cast<std::size_t>(row)];
      // The raster holds m/s (times in ms), or a radar model's permittivity.
      if (!(v > 0)) return -1;
      return radar ? Settings.LightVelocity / std::sqrt(v) : v * 0.001;
    };
    TAdaptationGeometry g;
    g.Columns = points.Columns, g.Rows = points.Rows, g.Count = points.Count;
    g.Dx = dx, g.XMin = model.XMin, g.ZMin = model.ZMin, g.ZMax = ModelImage.ZoomZMax;
    TAdaptationPicks p;
    p.Data = DataTravelTimes.LineGraphValues.data(), p.DataCount = UsablePickCount(DataTravelTimes, DataTravelTimeCount);
    p.Computed = CalculatedTravelTimes.LineGraphValues.data();
    p.ComputedCount = UsablePickCount(CalculatedTravelTimes, CalculatedTravelTimeCount);
    step = AdaptReflectorStep(g, p, velocity, state);
    TakeModelUndoCopy(model);
    TModelLayerRecord& l = model.Layers[layer];
    // Copied before the layer is cleared, because every new point takes its parameters from this
    // one. Points beyond kLayerPoints are dropped.
    const TModelPointRecord first = Pt(l, 1);
    for (int k = 1; k <= kLayerPoints; ++k) Pt(l, k) = TModelPointRecord{};
    l.Count = 0;
    for (std::size_t k = 0; k < step.LayerX.size() && l.Count < kLayerPoints; ++k) {
      TModelPointRecord q = first;
      q.X = static_cast<float>(step.LayerX[k]), q.Y = 0, q.Z = static_cast<float>(step.LayerZ[k]);
      Pt(l, ++l.Count) = q;
    }
    form_->RedrawModel(false);
  }
  // Lowered again so that later work testing the flag does not stop because of this run.
  ProcessingStatus.CancelRequested = false;
  ProcessingStatus.Close();
  writeReport();
  if (auto* list = form_->findChild<QListWidget*>("ListBox1"))
    ShowAsciiFileInList(reportFile, list, form_->findChild<QPushButton*>("ExitListBox1"));
  form_->RedrawModel(false);
  release();
}
