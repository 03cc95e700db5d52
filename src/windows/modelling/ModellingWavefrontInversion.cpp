// The ray method "wavefront-inversion" of the ray panel: a combined forward
// and reverse first-arrival curve (from the travel-time window, or a pick
// file) is turned into the next layer of the model. Every receiver of both
// curves sends a wavefront through the current model, started with the time
// still missing to its curve's largest time; where the forward and the
// reverse wavefronts add up to the reciprocal time lies the refractor
// (traveltimes/WavefrontInversion). The refractor's velocities come from
// straight-line fits of the points' times, shown in the regression window.
#include "windows/modelling/ModellingRayPanel.h"

#include "interpretation/PickReading.h"
#include "model/EditValues.h"
#include "model/FDParameterFile.h"
#include "model/ModelParameters.h"
#include "model/ProcessingStatus.h"
#include "model/Settings.h"
#include "model/StartupGlobals.h"
#include "model/TomographyParameters.h"
#include "modelling/FDRasterFiles.h"
#include "modelling/LayerGeometry.h"
#include "modelling/ModelImage.h"
#include "modelling/ModelRecord.h"
#include "modelling/ModelTable.h"
#include "platform/Ansi.h"
#include "platform/Dialogs.h"
#include "platform/FloatText.h"
#include "platform/Paths.h"
#include "platform/Rounding.h"
#include "platform/widgets/FormHelpers.h"
#include "refraction/TravelTimeSets.h"
#include "traveltimes/FDTraveltimes.h"
#include "traveltimes/RayRasterColumns.h"
#include "traveltimes/WavefrontInversion.h"
#include "windows/modelling/LinearRegressionForm.h"
#include "windows/modelling/LinearRegressionSegments.h"
#include "windows/modelling/ModellingEditor.h"
#include "windows/modelling/ModellingForm.h"
#include "windows/modelling/ModellingTravelTimeImage.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QFileDialog>
#include <QLineEdit>

#include <algorithm>
#include <cmath>

namespace {

// The set-point and choose-layer modes of the window's edit box.
constexpr int kSetPointMode = 0, kChooseLayerMode = 3;

// setChecked does not emit clicked, so the editor's handler is called directly to make the mode
// take effect.
void SetChangeMode(TModellingForm* form, int mode) {
  TModellingEditor* e = ModellingEditor(form);
  if (QAbstractButton* b = e->SetChangeGroup->button(mode)) b->setChecked(true);
  e->SetChangeBoxClick();
}

// The text is read as a floating-point number and then rounded, so "2.7" gives 3; text that is no
// number gives the fallback.
std::int32_t EditInt(const QLineEdit* e, std::int32_t fallback) {
  long double v = 0;
  return platform::ParseFloat(platform::EditText(e), v, true) ? platform::Round32(static_cast<double>(v)) : fallback;
}

} // namespace

// The picks to invert into CalculatedTravelTimes: the travel-time window's
// combined curve when it opened this window for the inversion, else a pick
// file. False without picks.
bool TModellingRayPanel::WavefrontPicks() {
  if (StartupState.ModellingCaller == 1 && TravelTimeAnalysis.TravelTimePickCount >= 1) {
    // A copy, so the resampling and clearing done later leave the travel-time window's picks
    // alone.
    CalculatedTravelTimes = TravelTimeAnalysis.TravelTimePicks;
    CalculatedTravelTimeCount = TravelTimeAnalysis.TravelTimePickCount;
    // The handed-over curve is used once; the next inversion asks for a file.
    StartupState.ModellingCaller = 0;
    return true;
  }
  DialogFile.clear();
  DialogFilterIndex = 1;
  const std::string folder = platform::JoinPath(Settings.ProjectDirectory, "LINEDATA");
  const int result = platform::Dialogs::RunModal("ModellingWavefrontPickDialog", [&] {
    QFileDialog dialog(nullptr, "open", platform::PathToQString(folder));
    const QStringList filters = platform::FileDialogNameFilters("pick data (*.PCK,*.TTC)|*.PCK;*.TTC");
    dialog.setNameFilters(filters);
    dialog.setFileMode(QFileDialog::ExistingFile);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return static_cast<int>(platform::mrCancel);
    DialogFile = platform::QStringToPath(dialog.selectedFiles().front());
    DialogFilterIndex = static_cast<int>(filters.indexOf(dialog.selectedNameFilter())) + 1;
    return static_cast<int>(platform::mrOk);
  });
  if (result != platform::mrOk || DialogFile.empty()) return false;
  bool error = false;
  // A filter name missing from the list gives index 0, which is raised to the first format here.
  ReadPickFile(CalculatedTravelTimeCount, CalculatedTravelTimes, error, DialogFile, true, false, false,
               std::max(1, DialogFilterIndex), false);
  // A file read without error but holding no usable pick also counts as no picks.
  return !error && UsablePickCount(CalculatedTravelTimes, CalculatedTravelTimeCount) >= 1;
}

// Uses CalculatedTravelTimes as its working set, so calculated times loaded before are replaced,
// and each way out empties the set. The model is changed only after the wavefronts of all
// receivers were computed; a failure or Cancel before that leaves its layers as they were.
void TModellingRayPanel::WavefrontInversion(TRasterColumnRows& rows) {
  const auto dropPicks = [this] {
    CalculatedTravelTimes.LineGraphValues.clear();
    CalculatedTravelTimeCount = 0;
  };
  if (!WavefrontPicks()) return dropPicks();
  CheckForwardReverseTravelTimes(CalculatedTravelTimes, CalculatedTravelTimeCount);
  float maxForward = 0, maxReverse = 0;
  std::int32_t reverseShot = 0, forwardShot = 0, reverseIndex = 0, forwardIndex = 0;
  FindMaxForwardReverseTimes(CalculatedTravelTimes, CalculatedTravelTimeCount, maxForward, reverseShot, forwardShot,
                             reverseIndex, forwardIndex, maxReverse);
  // Both directions should have the same total time, but picked values differ a little, so the
  // mean is used: 41.0 and 41.6 give 41.3.
  const float reciprocal = (maxForward + maxReverse) / 2;

  // A reference to the shared ray parameters, not a copy. The loop overwrites them for each
  // receiver, so the checked state is kept in geometry and put back afterwards.
  TRayParameterRecord& r = RayParameters;
  if (!CheckRayParameters()) return dropPicks();
  const TRayParameterRecord geometry = r;
  TFDRaster forward, reverse;
  // One node more than cells in each direction, starting at zero.
  forward.Resize(r.Nx + 1, r.Nz + 1, 0.0f);
  reverse.Resize(r.Nx + 1, r.Nz + 1, 0.0f);
  TotalLineGraphRecord scratch;
  std::int32_t count = CalculatedTravelTimeCount;
  // The curves are brought to the raster's spacing, which can change the number of picks. The new
  // count holds from here on, while the largest times are still those of the picks as read.
  if (!ResampleForwardReverseTravelTimes(CalculatedTravelTimes, scratch, count, r.RasterIncrement)) return dropPicks();
  CalculatedTravelTimeCount = count;
  float x0 = 0, start = 0, y0 = 0;
  GetReceiverLineStart(CalculatedTravelTimes, count, x0, start, y0);
  // Position along the profile, measured from the line's first point: with x0 = 10, y0 = 20 and
  // start = 5, a receiver at (13, 24) lies 5 away and gets 10.
  const auto distance = [&](const TPickRecord& p) {
    const double dx = p.RecX - x0, dy = p.RecY - y0;
    return std::sqrt(dx * dx + dy * dy) + start;
  };

  // The wavefronts, one record after the other, with progress and Cancel.
  if (RayCheckRaster->isChecked())
    rows = ScanRasterColumns(RasterName(), r, RaySourceZType->currentIndex(), RayRecZType->currentIndex(), false);
  // Cleared first, or a Cancel left from an earlier run would end this one after its first
  // receiver.
  ProcessingStatus.CancelRequested = false;
  ProcessingStatus.Show();
  ProcessingStatus.ProgressBar1.SetMax(count);
  ProcessingStatus.ProgressBar1.SetStep(1);
  ProcessingStatus.ProgressBar1.SetPosition(0);
  bool cancelled = false;
  for (std::int32_t i = 1; i <= count && !cancelled; ++i) {
    const TPickRecord& p = PickAt(CalculatedTravelTimes, i);
    ProcessingStatus.Memo1.Clear();
    ProcessingStatus.Memo1.Add("traveltime inversion started");
    ProcessingStatus.Memo1.Add("");
    ProcessingStatus.Memo1.Add(std::to_string(i) + " of " + std::to_string(count) + " finished");
    // The computation below gets a pointer to r, so each receiver starts again from the checked
    // values.
    r = geometry;
    const double d = distance(p);
    // The receiver becomes the source: source and receiver line shrink to one point at depth 0.
    // Rays are switched off because only the times are needed.
    r.SourceX = d, r.ReceiverXStart = r.ReceiverXEnd = d;
    r.SourceZ = r.ReceiverZStart = r.ReceiverZEnd = 0;
    r.CalculateRays = false, r.ExactRays = true, r.SmoothRays = false, r.Podvin = true;
    bool failed = false;
    InitFDParameterRecord(ModelParameters);
    CopyRayParametersToFDRecord(r, ModelParameters, EnsureModelData().WaveCode);
    WriteFDParameterFile(ModelParameters, platform::EditPath(form_->FileNameEdit), false, {}, failed);
    TFDTraveltimeCall c;
    c.Parameters = &r;
    c.ShotNumber = i;
    c.SurfaceRows = rows.Topography;
    c.SourceInterfaceRows = rows.Source;
    c.ReceiverInterfaceRows = rows.Receiver;
    c.DepthIntoZ = SecCoordBox->currentIndex();
    // The sign of ShotX tells the curves apart: zero or more is forward, negative is reverse.
    c.FirstWavefront = p.ShotX >= 0;
    // The time still missing to the curve's end: with a largest time of 40, a pick at 25 starts
    // its wavefront at 15, and the pick with the largest time starts at 0.
    c.WavefrontOffset = static_cast<float>((c.FirstWavefront ? maxForward : maxReverse) - p.Time);
    // The same two rasters go into each call, so they carry the results from receiver to receiver
    // until the boundary is scanned.
    c.WavefrontRaster1 = &forward;
    c.WavefrontRaster2 = &reverse;
    ComputeFDTraveltimes(c, failed);
    if (failed) {
      // A failed computation takes the path of a Cancel, as incomplete rasters give no usable
      // boundary.
      cancelled = true;
      break;
    }
    ProcessingStatus.ProgressBar1.StepIt();
    // A Cancel recorded since the last report (the window is pumped between
    // the reports too) counts as well.
    ProcessingStatus.ProcessMessages();
    cancelled = ProcessingStatus.CancelRequested;
  }
  // Needed before the scan below, which takes its origin and increment from r.
  r = geometry;
  ProcessingStatus.CancelRequested = false;

  if (!cancelled) {
    TModelRecord& model = EnsureModelData();
    if (ModellingHooks.TakeTableBack) ModellingHooks.TakeTableBack();
    FindLastUsedLayer(model);
    // The result goes into the layer after the last used one. When the table is full, it goes into
    // the last layer, behind the points already there.
    Modelling.ActualLayer = std::min(Modelling.ActualLayer + 1, kModelLayers);
    TModelLayerRecord& layer = model.Layers[Modelling.ActualLayer];
    const std::int32_t scale = WavefrontOutputScale(count, EditInt(OutputScaleEdit, 1));
    SetChangeMode(form_, kSetPointMode);
    std::vector<double> positions;
    // The first half of the picks supplies the positions; the second half is taken to repeat the
    // same receivers for the other direction. 48 picks give 24 positions.
    for (std::int32_t i = 1; i <= count / 2; ++i) positions.push_back(distance(PickAt(CalculatedTravelTimes, i)));
    const std::vector<TWavefrontPoint> points =
        ScanWavefrontBoundary(forward, reverse, positions, reciprocal, r.XMin, r.ZMin, r.RasterIncrement, scale);
    // Taken before points are added, so that the velocity loops below leave older points of the
    // layer alone.
    const std::int32_t firstNew = layer.Count + 1;
    for (const TWavefrontPoint& p : points)
      EditLayerPoint(model, TLayerEditMode::SetPoint, static_cast<float>(p.X), static_cast<float>(p.Z), false, false,
                     false);
    std::vector<float> x, tf, tr;
    for (const TWavefrontPoint& p : points) x.push_back(static_cast<float>(p.X)), tf.push_back(p.Forward), tr.push_back(p.Reverse);
    // With topography the fits need distances along the surface instead of x. Only the
    // regression's x values change; the layer points keep their own. The coordinates are copied
    // into doubles because emplace_back would otherwise bind references to fields of a packed
    // record.
    if (form_->TopographyBox->isChecked()) {
      std::vector<std::pair<double, double>> surface;
      for (std::int32_t k = 1; k <= model.Layers[1].Count; ++k) surface.emplace_back(double{Pt(model.Layers[1], k).X}, double{Pt(model.Layers[1], k).Z});
      std::vector<double> along(x.begin(), x.end());
      ProfileDistancesAlongTopography(surface, along);
      std::transform(along.begin(), along.end(), x.begin(), [](double v) { return static_cast<float>(v); });
    }
    const auto p = static_cast<std::int32_t>(points.size());
    // Without points there are no segments to take the front of; the display is still brought up
    // to date below.
    if (p >= 1) {
      SetLinearRegressionPoints(x, tf, tr, static_cast<float>(r.XMin));
      const auto segments = WavefrontSegments(p, std::max(1, EditInt(WavefrontVelocityNumber, 1)));
      // The first start and then each end: segments 1 to 10 and 11 to 20 give 1, 10, 20.
      std::vector<std::int32_t> boundaries{segments.front().first};
      for (const auto& s : segments) boundaries.push_back(s.second);
      SetRegressionSegments(boundaries);
      const float factor = RegressionVelocityScale(model.WaveCode);
      const bool radar = model.WaveCode < 5;
      // By value: the model's point records are packed, so their fields
      // cannot be bound to references.
      const auto permittivity = [&](float value) {
        // In m/ns no radar velocity exceeds about 0.3, while a permittivity is at least 1, so the
        // size of the value tells which one it is. With a light velocity of 0.3, 0.1 becomes 9,
        // and a second pass leaves the 9 alone.
        return radar && value <= 0.3f ? static_cast<float>(EpsilonFromVelocity(value, Settings.LightVelocity)) : value;
      };
      for (std::int32_t j = 1; j <= RegressionSegmentCount(); ++j) {
        const float v = SegmentMeanVelocity(j, factor);
        const auto& [first, last] = segments[static_cast<std::size_t>(j - 1)];
        // Segment numbers count from the first new point: with firstNew 4, points 3 to 5 of a
        // segment are layer points 6 to 8. The upper limit guards against the layer having taken
        // fewer points than were found.
        for (std::int32_t k = firstNew + first - 1; k <= std::min<std::int32_t>(firstNew + last - 1, layer.Count); ++k) {
          TModelPointRecord& point = Pt(layer, k);
          point.Par[0] = v, point.Grad[0] = 0;
          point.Par[0] = permittivity(point.Par[0]);
        }
      }
      // Opened after the fitted velocities are in the layer, so leaving the window without taking
      // anything over still leaves usable values.
      RunLinearRegressionWindow(form_);
      // "take over" writes the segments' velocities: a radar layer holds
      // permittivities, so those become permittivities too.
      for (std::int32_t k = firstNew; k <= layer.Count; ++k) Pt(layer, k).Par[0] = permittivity(Pt(layer, k).Par[0]);
    }
    SetChangeMode(form_, kChooseLayerMode);
    form_->ShowParametersInPanel();
    if (ModellingHooks.RefreshTable) ModellingHooks.RefreshTable(true);
    form_->TravelTimes->ComputeTravelTimeViewRange();
    form_->RedrawModel(false);
  }
  ProcessingStatus.Close();
  dropPicks();
}
