/*
 * Inverts travel times for a slowness raster by iterative back-projection: rays are traced through
 * the current model, their residuals are spread over the cells they cross, and the sums become a
 * bounded slowness change. Two entry points build one run object for 2D or 3D, which prepares,
 * validates, optionally sorts the data for curved rays, iterates and makes a final pass. Tracing
 * may be spread over workers, but the shared sums are added on the run's own thread in data order.
 * Preparation must come first, because it scales the parameters in place and the later steps read
 * them scaled.
 */
#include "traveltimes/TomographyRun.h"

#include "model/ProcessingStatus.h"
#include "model/Settings.h"
#include "platform/Dialogs.h"
#include "platform/Paths.h"
#include "platform/Rounding.h"
#include "traveltimes/FDTraveltimes.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <new>
#include <unistd.h>

namespace {

std::int32_t Nearest(double v) { return platform::Round32(v); }

// The per-iteration arrays are sized from this number and limit_ is cut to it, so an iteration
// number stays a valid index.
constexpr std::int32_t kMaxTomographyIterations = 1000;
constexpr std::int32_t kMaxCurvedRays = 50000;

} // namespace

// The steady clock keeps elapsed times right when the system time is changed during a run.
std::int64_t TomographyClockTicks() {
  return std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

double TomographyElapsedSeconds(std::int64_t startTicks) { return (TomographyClockTicks() - startTicks) / 1e6; }

// When the system gives no page count or size the result is the largest number, so the memory
// checks of a run then let it pass.
std::uint64_t TomographyPhysicalMemory() {
  const long pages = sysconf(_SC_PHYS_PAGES), size = sysconf(_SC_PAGE_SIZE);
  return pages > 0 && size > 0 ? static_cast<std::uint64_t>(pages) * static_cast<std::uint64_t>(size) : UINT64_MAX;
}

// Walks from source (parameter 0) to receiver (parameter 1) in raster coordinates and gives each
// cell its share of the length, times dx. From x = 1 to x = 3 on one row with dx = 2 the full
// length is 4; the boundaries at 1.5 and 2.5 are met at 0.25 and 0.75, so the three cells get 1, 2
// and 1. In 2D the y axis is held at cell 1.
void TraceStraightRay(double sx, double sy, double sz, double rx, double ry, double rz, double dx, std::int32_t nx,
                      std::int32_t ny, std::int32_t nz, bool threeD, std::vector<TRayCell>& cells) {
  cells.clear();
  const double p[3] = {sx, threeD ? sy : 0.0, sz};
  const double d[3] = {rx - sx, threeD ? ry - sy : 0.0, rz - sz};
  const double full = std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]) * dx;
  std::int32_t cell[3] = {Nearest(sx), threeD ? Nearest(sy) : 1, Nearest(sz)};
  const std::int32_t target[3] = {Nearest(rx), threeD ? Nearest(ry) : 1, Nearest(rz)};
  std::int32_t step[3];
  for (int k = 0; k < 3; ++k) step[k] = d[k] >= 0 ? 1 : -1;
  const auto add = [&](double from, double to) {
    TRayCell c;
    // Cells past the far edge are booked on the last cell. Indices below 1 stay as they are, and
    // the users of the list must test for them.
    c.ix = std::min(cell[0], nx), c.iy = std::min(cell[1], ny), c.iz = std::min(cell[2], nz);
    c.length = static_cast<float>((to - from) * full);
    cells.push_back(c);
  };
  // The walk leaves a cell where the ray crosses the nearer cell boundary
  // (half a raster step beside the cell's centre); it ends in the receiver's
  // cell, or where the parameter passes the receiver.
  double last = 0;
  // Bounds the list if the walk should miss the receiver's cell. RayBlock reckons the memory of
  // one ray with the same number.
  const std::size_t limit = 4 * static_cast<std::size_t>(nx + ny + nz + 4);
  while (cells.size() < limit) {
    if (cell[0] == target[0] && cell[1] == target[1] && cell[2] == target[2]) {
      add(last, 1.0);
      return;
    }
    double t[3];
    // An axis along which the ray does not move gets 2.0, which lies beyond the receiver at 1.0,
    // so it is not chosen as the next crossing.
    for (int k = 0; k < 3; ++k) t[k] = d[k] != 0 ? (cell[k] + 0.5 * step[k] - p[k]) / d[k] : 2.0;
    const double tm = std::min({t[0], t[1], t[2]});
    if (tm >= 1.0) {
      add(last, 1.0);
      return;
    }
    // The parameter may not fall behind the previous crossing, so rounding cannot produce a
    // negative length.
    add(last, std::max(tm, last));
    last = std::max(tm, last);
    // Axes that tie are stepped together: a ray through a cell corner goes on diagonally. The
    // exact comparison works because tm is a copy of one of the three values.
    for (int k = 0; k < 3; ++k)
      if (t[k] == tm) cell[k] += step[k];
  }
}

// The change limit p is a percentage of velocity, so the slowness bounds are not symmetric: with
// reference 0.01 and p = 20 they are 0.01 / 0.8 = 0.0125 and 0.01 / 1.2 = 0.00833, and a trial of
// 0.02 comes back as 0.0125. From p = 100 on there is no upper bound, as the divisor would be zero
// or negative.
double LimitSlowness(double s, double reference, double p, const TSlownessLimits& g) {
  if (p < 100 && reference / (1 - p / 100) <= s)
    s = reference / (1 - p / 100);
  else if (reference / (1 + p / 100) >= s)
    s = reference / (1 + p / 100);
  // The limits of the whole model come last and so override the percentage. An SMax not above 1e-6
  // counts as not set.
  if (s > g.SMax && g.SMax > 1e-6)
    s = g.SMax;
  else if (s < g.SMin)
    s = g.SMin;
  return s;
}

namespace {

// One run's state.
class TTomography {
public:
  // Context, parameters and error flag are held by reference: the run changes the caller's
  // parameter record, and the context must outlive the object. Parameters must not be null; both
  // entry points test it first.
  TTomography(TTomographyRunContext& c, bool& error, bool threeD) : c_(c), p_(*c.Parameters), error_(error), threeD_(threeD) {}
  void Run();

private:
  // --- raster access ---
  std::size_t At(std::int32_t ix, std::int32_t iz, std::int32_t iy = 1) const {
    // The factors are widened before multiplying, so large rasters do not overflow 32 bits. With
    // Nz = 10, cell (2, 3) of the first y layer is at 1 * 10 + 2 = 12. There is no range check;
    // callers clamp or test Inside first.
    return (static_cast<std::size_t>(iy - 1) * static_cast<std::size_t>(nx_) + static_cast<std::size_t>(ix - 1)) *
               static_cast<std::size_t>(nz_) +
           static_cast<std::size_t>(iz - 1);
  }
  bool Inside(const TRayCell& r) const {
    return r.ix >= 1 && r.ix <= nx_ && r.iz >= 1 && r.iz <= nz_ && r.iy >= 1 && r.iy <= ny_;
  }
  // Last row above the surface in column ix: Fill and Smooth skip rows up to and including it. It
  // is 0, meaning nothing is skipped, in 3D and for columns without an entry.
  std::int32_t Top(std::int32_t ix) const {
    return !threeD_ && ix >= 0 && ix < static_cast<std::int32_t>(c_.SurfaceRows.size())
               ? c_.SurfaceRows[static_cast<std::size_t>(ix)]
               : 0;
  }

  bool Prepare();
  bool Validate();
  bool PrepareCurvedRays();
  void Iterate();
  // One straight ray traced (and timed) ahead of its sums.
  struct TTracedRay {
    std::vector<TRayCell> cells;
    // Per cell its raster index, kNoCell outside the raster.
    std::vector<std::size_t> index;
    // L is the length of the whole walk, while computed sums only the cells inside the raster.
    double L = 0, computed = 0;
    // False once a cell without positive slowness was met; the ray then adds nothing to the sums
    // of the iteration.
    bool usable = true;
  };
  // One shot's first-arrival computation with its own rasters.
  struct TShotWork {
    std::vector<TTomographyDataLine> lines;
    // The grid goes into the computation holding slowness and comes back holding times, so it must
    // be refilled before each shot.
    TFDRaster grid, slowness;
    TRayPaths paths;
    TFDTraveltimeCall call;
    // A copy of the record for each work set, so that shots computed at the same time do not share
    // one.
    TRayParameterRecord rec;
    bool failed = false;
  };
  void RunItems(std::int32_t items, const std::function<void(std::int32_t)>& item);
  std::int32_t RayBlock() const;
  void TraceRay(const TTomographyDataLine& d, TTracedRay& t, bool integrate) const;
  void StraightRays(std::int32_t i, bool finalPass);
  void ComputeShot(TShotWork& w, std::int32_t mode) const;
  void EvaluateShot(const TShotWork& w, std::int32_t i, bool finalPass);
  bool CurvedRays(std::int32_t i, bool finalPass);
  static constexpr std::size_t kNoCell = SIZE_MAX;
  void Misfit(const std::vector<TRayCell>& cells, double t, double var, double r, double L, bool residual,
              bool coverage, std::int32_t i, const std::vector<std::size_t>* index = nullptr);
  void BeamSpread(const std::vector<TRayCell>& cells, double t, double var, double L, std::vector<float>& target,
                  const std::vector<double>& g);
  void EndOfIteration(std::int32_t i);
  void FindBestIteration(std::int32_t i);
  void FillGrid(TFDRaster& grid) const;
  void Update(bool accepted);
  void CheckStopCriteria(std::int32_t i);
  void BreakOff(std::int32_t& i, bool failure);
  void Fill();
  void Smooth();
  void FinalPass(std::int32_t i);
  bool Progress(std::int32_t count, bool last);
  void ShowModel(const std::vector<float>& slowness);
  void Memo(const std::string& s) {
    if (c_.AddMemoLine) c_.AddMemoLine(s);
  }
  TTomographyGeometry Geometry() const;

  TTomographyRunContext& c_;
  TTomographyParameterRecord& p_;
  bool& error_;
  bool threeD_;

  std::int32_t nx_ = 1, ny_ = 1, nz_ = 1;
  // dx_ is the scaled increment used for all lengths; dx0_ keeps the caller's value for output.
  double dx_ = 1, dx0_ = 1;
  // curvedFrom_ is the first iteration with curved rays, 0 for a run with straight rays only.
  std::int32_t limit_ = 1, curvedFrom_ = 0;
  // endedInside_ marks an iteration that was cut short and must not go through EndOfIteration.
  // aborted_ also suppresses the final pass. curvedFailed_ makes that pass fall back to straight
  // rays.
  bool curved_ = false, stop_ = false, endedInside_ = false, aborted_ = false, curvedFailed_ = false;
  std::int64_t start_ = 0;
  TSlownessLimits limits_;
  double meanVariance_ = 1;
  std::int32_t lines_ = 0;
  TTomographyFileNames names_;
  TTomographyClassTables tables_;
  TTomographyDataReader data_;
  TTomographyShotTable shots_;
  // The data lines as read by the validation pass (sorted for curved rays).
  std::vector<TTomographyDataLine> cache_;

  // These share one cell order. limit_p_ is the change limit in percent, negative for a cell that
  // Update must keep. cur_ is the trial model, best_ the last accepted one and last_ the latest
  // change of each cell. cov_ sums length / variance and res_ the weighted residuals; Fill borrows
  // res_ as its working coverage.
  std::vector<float> start_s_, limit_p_, cur_, cov_, best_, last_, res_;
  // Indexed by iteration number from 1. savedChi_ keeps the straight-ray values while chi_ is
  // overwritten at the change to curved rays.
  std::vector<double> chi_, sumR_, sumAbs_, sumR2_, savedChi_;
  // bestOf_[i] is the iteration with the lowest chi-square up to i, and count_[i] the number of
  // rays that entered its sums.
  std::vector<std::int32_t> bestOf_, count_;
  double desiredMin_ = 0, desiredMax_ = 0;
  std::int32_t raysRead_ = 0;
  // Scratch lists reused from ray to ray. They belong to the run's thread, so EvaluateShot and
  // Misfit must not be called from workers.
  std::vector<TRayCell> cells_;
  std::vector<double> g_;

  std::vector<TTracedRay> traced_;
  // Curved rays: one work set per shot computed at once.
  std::vector<TShotWork> shotWork_;
};

// Valid only after Prepare, which sets the node counts and scales the origin and increment taken
// here.
TTomographyGeometry TTomography::Geometry() const {
  TTomographyGeometry g;
  g.XMin = p_.XMin, g.YMin = p_.YMin, g.ZMin = p_.ZMin, g.Dx = dx_;
  g.Nx = nx_, g.Ny = ny_, g.Nz = nz_;
  g.ModelXOrigin = c_.ModelXOrigin;
  g.DepthFromY = c_.DepthIntoZ == 0;
  g.Topography = c_.Topography;
  g.SurfaceRows = &c_.SurfaceRows;
  g.ThreeD = threeD_;
  return g;
}

// Sets up sizes, limits and names and refuses impossible input before allocating; then it reads
// the class tables, the start model and the data file. A false return makes Run set the error
// flag.
bool TTomography::Prepare() {
  start_ = TomographyClockTicks();
  dx0_ = p_.SpaceIncrement;
  if (!threeD_) {
    // Each run sets its own scale: an earlier run's must not carry over.
    TomographyCoordinateScale = 1.0f;
    // An increment of 20 becomes 0.02 and one of 0.005 becomes 5; values from 0.01 to 10 stay as
    // they are. The scale is global because the data reader applies it to coordinates and times
    // alike, which leaves slowness unchanged.
    if (p_.SpaceIncrement > 10) TomographyCoordinateScale = 0.001f;
    if (p_.SpaceIncrement < 0.01) TomographyCoordinateScale = 1000.0f;
    const float f = TomographyCoordinateScale;
    if (c_.RayParameters) {
      TRayParameterRecord& r = *c_.RayParameters;
      r.XMin *= f, r.XMax *= f, r.ZMin *= f, r.ZMax *= f, r.YMin *= f, r.YMax *= f;
      r.RasterIncrement *= f;
      r.SourceX *= f, r.SourceZ *= f, r.SourceY *= f;
      r.ReceiverXStart *= f, r.ReceiverZStart *= f, r.ReceiverYStart *= f;
      r.ReceiverXEnd *= f, r.ReceiverZEnd *= f, r.ReceiverYEnd *= f;
      r.RayTracingKind = 1;
    }
    // Changed in the caller's own record. XMax and ZMax are left alone here, so later uses must
    // apply the factor themselves.
    p_.XMin *= f, p_.ZMin *= f, p_.YMin *= f, p_.SpaceIncrement *= f;
  }
  dx_ = p_.SpaceIncrement;
  // The record counts intervals and the rasters hold nodes: 100 intervals make 101 nodes.
  nx_ = p_.IntervalsX + 1, nz_ = p_.IntervalsZ + 1, ny_ = threeD_ ? p_.IntervalsY + 1 : 1;
  limit_ = std::min(p_.MaxIterations, kMaxTomographyIterations);
  const double f = p_.WaveCode >= 10 ? 0.001 : 1.0;
  const double vmin = p_.MinVelocity * f, vmax = p_.MaxVelocity * f;
  // The bounds swap sides: the lowest velocity gives the highest slowness. With a wave code of 10
  // or more, 2000 m/s becomes 2 m/ms and so 0.5 ms/m. A bound of 0 passes through as 0, which
  // LimitSlowness takes as no limit for positive slowness.
  limits_.SMax = vmin > 0 ? 1 / vmin : vmin;
  limits_.SMin = vmax > 0 ? 1 / vmax : vmax;
  names_ = TomographyFileNames(TomographyStartModelName(p_), TomographyFinalModelName(p_));
  // Written as a negation so that an increment that is not a number is refused too. The counts
  // must be known to be non-negative before they size anything.
  if (!(dx_ > 0) || p_.IntervalsX < 0 || p_.IntervalsZ < 0 || (threeD_ && p_.IntervalsY < 0)) {
    platform::ShowError("space increment <= 0");
    return false;
  }
  // Checked before Run empties the result files, since an equal name would wipe the start raster
  // at that moment.
  if (platform::SafeFileNameComponent(TomographyFinalModelName(p_)).empty() ||
      names_.FinalRaster == names_.StartRaster) {
    platform::ShowError("the final model must have a name of its own - the start model would be overwritten");
    return false;
  }
  // What the run holds, reckoned before anything is allocated or touched.
  const long double cells = static_cast<long double>(nx_) * ny_ * nz_;
  // 28 bytes a cell are the seven float rasters of the run; in 2D the time and slowness grids of
  // one shot are added. A raster of 1000 x 500 needs 14 MB and about 4 MB more. Floating point
  // avoids overflow for absurd sizes.
  const long double need = cells * 28 + (static_cast<long double>(nx_) + 2) * (nz_ + 2) * 8 * (threeD_ ? 0 : 1);
  const std::uint64_t available = c_.MemoryLimit ? c_.MemoryLimit : TomographyPhysicalMemory();
  if (threeD_) {
    const long double mb = std::nearbyint((cells * 28 + (static_cast<long double>(nx_) + ny_ + nz_) * 50) / 1e6L);
    if (mb > 2048 && platform::MessageDlg("program needs more than 2 Bbyte memory - go on?",
                                          platform::TMsgDlgType::Warning, platform::mbYesNo) != platform::mrYes)
      return false;
  }
  if (need > static_cast<long double>(available)) {
    platform::ShowError("out of memory");
    return false;
  }
  try {
    const std::size_t n = static_cast<std::size_t>(cells);
    cov_.assign(n, 0.0f), best_.assign(n, 0.0f), last_.assign(n, 0.0f), res_.assign(n, 0.0f);
    // Two entries more than the highest iteration, since index 0 is not an iteration and counting
    // starts at 1.
    chi_.assign(kMaxTomographyIterations + 2, 0.0);
    sumR_ = sumAbs_ = sumR2_ = chi_;
    bestOf_.assign(kMaxTomographyIterations + 2, 0);
    count_.assign(kMaxTomographyIterations + 2, 0);
    // With this preset an iteration stays its own best, and is accepted, when no chi-square so far
    // lies below that of the first one. Without it the entry stays 0 and the trial is rejected.
    if (p_.ForceIteration && !threeD_)
      for (std::int32_t i = 0; i < static_cast<std::int32_t>(bestOf_.size()); ++i) bestOf_[static_cast<std::size_t>(i)] = i;
  } catch (const std::bad_alloc&) {
    platform::ShowError("out of memory");
    return false;
  }
  tables_ = ReadTomographyClassTables(names_, p_.DefaultModelChange, p_.DefaultDataVariance);
  TTomographyStartModel m;
  if (!ReadTomographyStartModel(names_, nx_ * ny_, nz_, p_.WaveCode, p_.FixFirstLayer != 0, tables_, m)) return false;
  start_s_ = std::move(m.Slowness);
  limit_p_ = std::move(m.ChangeLimit);
  // start_s_ stays untouched from here on, because the change limits may refer to the start model
  // in every iteration.
  cur_ = start_s_;
  if (!data_.Open(c_.DataFileName)) {
    platform::ShowError("error during assigning datafile " + c_.DataFileName);
    return false;
  }
  return true;
}

// The whole data file is read once: a bad line ends the run before any
// iteration.
bool TTomography::Validate() {
  const TTomographyGeometry g = Geometry();
  TTomographyDataLine d;
  std::string text;
  double sum = 0;
  lines_ = 0;
  data_.Rewind();
  while (true) {
    if (!data_.Read(g, tables_, d, text)) {
      // The end of the data is told only by this text; any other failure is a bad line and stops
      // the run.
      if (text == "End of File") break;
      platform::ShowError(text.empty() ? "error found in traveltime data - tomography will be cancelled"
                                       : text + " - tomography will be cancelled");
      return false;
    }
    // The back-projection divides by the variance of the line, so zero, negative and undefined
    // values are stopped here once for all iterations.
    if (!(d.Variance > 0)) {
      platform::ShowError("data variance <= 0 (F1.DCL or default) - tomography will be cancelled");
      error_ = true;
      return false;
    }
    if (threeD_ && lines_ >= 1000000) {
      platform::ShowErrorOk(std::string("max. number ") + "1000000" + " of rays reached");
      return false;
    }
    ++lines_;
    sum += d.Variance;
    // Straight rays are served from this list in file order; curved rays refill it after sorting.
    cache_.push_back(d);
  }
  // Used to turn coverage sums back into ray crossings. Without lines it becomes 1, which avoids a
  // division by zero.
  meanVariance_ = lines_ > 0 ? sum / lines_ : 1.0;
  return true;
}

// Sorts the data into shots, reserves the work sets and fills the ray record. For straight rays it
// returns at once, leaving the data file as it is.
bool TTomography::PrepareCurvedRays() {
  curved_ = !threeD_ && p_.CurvedRay != 0;
  if (!curved_) {
    curvedFrom_ = 0;
    return true;
  }
  if (lines_ > kMaxCurvedRays) {
    platform::ShowError("max ray number restricted to " + std::to_string(kMaxCurvedRays));
    return false;
  }
  const std::uint64_t available = c_.MemoryLimit ? c_.MemoryLimit : TomographyPhysicalMemory();
  bool memoryShort = false;
  std::int32_t slots = 1;
  // Path lists are held for the largest shot only: every shot reuses them.
  // Each shot computed at once holds them, its time grid and the
  // computation's own slowness grid and point lists; the shots computed
  // at once are as many as the memory holds, one at least.
  const auto check = [&](const TTomographyShotTable& shots) {
    const long double entries = 2.0L * (static_cast<long double>(nx_) + nz_) + 1;
    // Point lists at 12 bytes an entry, two grids with a margin, and the point buffers. For 100 x
    // 100 nodes and 48 receivers in the largest shot: 50 * 401 * 12 + 83232 + 400008 = 723840
    // bytes. With 100 MB available and 280000 bytes of rasters, 137 such sets would fit.
    const long double perShot = static_cast<long double>(shots.LargestShot + 2) * entries * 12 +
                                2.0L * (static_cast<long double>(nx_) + 2) * (nz_ + 2) * 4 + 2.0L * 50001 * 4;
    const long double fixed = static_cast<long double>(cov_.size()) * 28;
    // Not even one shot fits. memoryShort lets the code after the sort tell this refusal, which
    // sets the error flag, from a failure of the sorting itself.
    if (fixed + perShot > static_cast<long double>(available)) {
      platform::ShowError("out of memory");
      memoryShort = true;
      return false;
    }
    const long double fit = std::floor((static_cast<long double>(available) - fixed) / perShot);
    // More sets than workers or shots would lie idle: 8 workers and 30 shots give at most 8.
    const std::int32_t wanted =
        std::min<std::int32_t>(std::max(c_.Workers, 1), static_cast<std::int32_t>(shots.FirstLine.size()));
    slots = static_cast<std::int32_t>(std::clamp<long double>(fit, 1, std::max(wanted, 1)));
    return true;
  };
  // The memory check is handed in so that it runs once the largest shot is known but before the
  // data file is rewritten.
  if (!SortTomographyDataFile(c_.DataFileName, Geometry(), lines_, shots_, check)) {
    if (memoryShort) error_ = true;
    return false;
  }
  // The reader still holds the lines in their old order, so the file is opened again after
  // sorting.
  if (!data_.Open(c_.DataFileName)) {
    platform::ShowError("error during reading tomography datafile - please check");
    return false;
  }
  // The sorted lines, read once: every iteration takes them from memory.
  cache_.clear();
  const TTomographyGeometry g = Geometry();
  TTomographyDataLine d;
  std::string text;
  while (static_cast<std::int32_t>(cache_.size()) < lines_ && data_.Read(g, tables_, d, text)) cache_.push_back(d);
  TRayParameterRecord& r = *c_.RayParameters;
  // Prepare has already scaled XMin and ZMin but not XMax and ZMax, hence the factor on these two
  // only.
  r.XMin = p_.XMin, r.XMax = p_.XMax * TomographyCoordinateScale, r.ZMin = p_.ZMin,
  r.ZMax = p_.ZMax * TomographyCoordinateScale;
  r.RasterIncrement = p_.SpaceIncrement;
  r.Nx = p_.IntervalsX, r.Nz = p_.IntervalsZ;
  r.OutputName = "dummy_tomo";
  r.ModelName = TomographyStartModelName(p_);
  r.CalculateRays = 1, r.ExactRays = 1, r.Podvin = 1, r.RayTracingKind = 1;
  curvedFrom_ = p_.StartCurvedRay;
  // A start outside 1..limit_ would never be reached, or not be an iteration at all; it means
  // curved rays from the beginning.
  if (curvedFrom_ < 1 || curvedFrom_ > limit_) curvedFrom_ = 1;
  try {
    shotWork_.resize(static_cast<std::size_t>(slots));
    for (TShotWork& w : shotWork_) {
      w.grid.Resize(nx_, nz_, 0.0f);
      // One more than the largest shot, because the source takes point 1 and the receivers follow.
      // A refused allocation is thrown so that both ways of running short end in the same handler.
      if (!w.paths.Allocate(shots_.LargestShot + 1, nx_, nz_, true)) throw std::bad_alloc();
    }
  } catch (const std::bad_alloc&) {
    platform::ShowError("out of memory");
    error_ = true;
    return false;
  }
  return true;
}

// Returns true when the user has cancelled. It looks only at every hundredth ray and the last one:
// with 250 rays at 100, 200 and 250. The bar's step of 100 set in Iterate fits this.
bool TTomography::Progress(std::int32_t count, bool last) {
  if (count % 100 != 0 && !last) return false;
  ProcessingStatus.Memo1.RewriteCounterLine(3, "ray: " + std::to_string(count));
  ProcessingStatus.ProgressBar1.StepIt();
  ProcessingStatus.ProcessMessages();
  return ProcessingStatus.CancelRequested;
}

void TTomography::ShowModel(const std::vector<float>& slowness) {
  TTomographyProfileContext pc;
  pc.DataFile = platform::JoinPath(Settings.ProjectDirectory,
                                   "ROHDATA/" + platform::SafeFileNameComponent(c_.FinalModelField) + ".DAT");
  // Undoes the scaling of the origin, since the profile is written in the caller's units. 3D runs
  // are not scaled, so their factor is 1.
  const double f = threeD_ ? 1.0 : TomographyCoordinateScale;
  pc.XMin = p_.XMin / f, pc.ZMin = p_.ZMin / f, pc.Dx = dx0_, pc.YMin = p_.YMin;
  pc.ModelXOrigin = c_.ModelXOrigin;
  pc.DistanceUnit = c_.DistanceUnit, pc.ModelDistanceUnit = c_.ModelDistanceUnit;
  pc.SurfaceRows = &c_.SurfaceRows;
  pc.ThreeD = threeD_, pc.Ny = ny_;
  // Without a usable name there is nowhere to write, and the display is skipped without a message.
  if (platform::SafeFileNameComponent(c_.FinalModelField).empty()) return;
  if (WriteTomographyVelocityProfile(pc, p_, slowness, nx_, nz_) && c_.ShowProfile) c_.ShowProfile(pc.DataFile);
}

void TTomography::BeamSpread(const std::vector<TRayCell>& cells, double t, double var, double L,
                             std::vector<float>& target, const std::vector<double>& g) {
  // Widens a ray to a beam by adding shares to the cells beside it; the cells on the ray have
  // already received theirs from Misfit.
  const std::int32_t m = static_cast<std::int32_t>(cells.size());
  if (m < 1) return;
  const double sigma = std::sqrt(var);
  // Beam width in raster steps: the time uncertainty sets the width, and L / (t * dx) turns time
  // into steps. With t = 100, variance 1, L = 50 and dx = 1 it is sqrt(101) * 50 / 100, about 5
  // cells, before the cut to MaxBeamWidth.
  double W = t * dx_ > 0 ? std::sqrt(t * sigma + var) * L / (t * dx_) : 0.0;
  W = std::min(W, static_cast<double>(p_.MaxBeamWidth));
  const TRayCell &first = cells.front(), &lastCell = cells.back();
  // With both ends in one cell there is no direction, and the division by un below would be by
  // zero.
  if (first.ix == lastCell.ix && first.iz == lastCell.iz) W = 0;
  if (!(W > 0.5)) return;
  const double ux0 = lastCell.ix - first.ix, uz0 = lastCell.iz - first.iz, un = std::hypot(ux0, uz0);
  const double ux = ux0 / un, uz = uz0 / un;
  // One normal serves the whole path, taken from the straight line between its ends, also when the
  // ray itself is curved.
  const double nx = -uz, nz = ux;
  const std::int32_t mid = std::max(Nearest((m + 1) / 2.0), 1);
  const auto give = [&](std::int32_t cx, std::int32_t cz, double v) {
    if (cx >= 1 && cx <= nx_ && cz >= 1 && cz <= nz_) {
      target[At(cx, cz)] += static_cast<float>(v);
      return true;
    }
    return false;
  };
  for (std::int32_t k = 1; k <= m; ++k) {
    const TRayCell& r = cells[static_cast<std::size_t>(k - 1)];
    if (!Inside(r)) continue;
    // The share is averaged with the neighbours along the ray, two values at the ends and three
    // elsewhere, which evens out the short lengths where the ray only clips a cell.
    double sum = 0;
    int a = 0;
    for (std::int32_t q = k - 1; q <= k + 1; ++q)
      if (q >= 1 && q <= m) sum += g[static_cast<std::size_t>(q - 1)], ++a;
    const double v = sum / a;
    if (!p_.BeamWeight) {
      // The beam is a spindle, closed at both ends and widest near the middle. With m = 5, mid = 3
      // and W = 3 the half-widths are 0, 1, 2, 1, 0.
      const std::int32_t h = k <= mid ? Nearest((k - 1) * W / mid) : Nearest((m - k) * W / mid);
      for (std::int32_t j = 1; j <= h; ++j)
        for (int side : {1, -1}) give(Nearest(r.ix + j * side * nx), Nearest(r.iz + j * side * nz), v);
    } else {
      const std::int32_t jmax = Nearest(W);
      for (std::int32_t j = 1; j <= jmax; ++j) {
        bool any = false;
        for (int side : {1, -1}) {
          const std::int32_t cx = Nearest(r.ix + j * side * nx), cz = Nearest(r.iz + j * side * nz);
          // Extra time of the detour from the first cell through this one to the last, at the
          // ray's mean slowness. Cells later than two standard deviations get nothing; the rest
          // are weighted by a Gaussian, so a delay of one deviation gives about 0.61.
          const double e = ((std::hypot(cx - first.ix, cz - first.iz) + std::hypot(cx - lastCell.ix, cz - lastCell.iz)) * dx_ - L) * t / L;
          if (e <= 2 * sigma && cx >= 1 && cx <= nx_ && cz >= 1 && cz <= nz_) {
            give(cx, cz, v * std::exp(-e * e / (2 * var)));
            any = true;
          }
        }
        // When neither side took a share, the cells farther out would be later still or outside
        // the raster.
        if (!any) break;
      }
    }
  }
}

void TTomography::Misfit(const std::vector<TRayCell>& cells, double t, double var, double r, double L, bool residual,
                         bool coverage, std::int32_t i, const std::vector<std::size_t>* index) {
  // The caller passes L > 0 and a validated variance. For one ray with L = 10, r = 2 and variance
  // 1, a cell crossed over length 1 gets 0.2 in res_ and 1 in cov_. Their quotient in Update is r
  // / L = 0.2, which over the ten units removes the residual exactly.
  if (residual && var != 0) chi_[static_cast<std::size_t>(i)] += r * r / var;
  const double denominator = L * var;
  if (!(p_.Beam && !threeD_)) {
    // The cells' raster indexes come with the ray when it was traced ahead.
    for (std::size_t k = 0; k < cells.size(); ++k) {
      // Without indexes from TraceRay they are worked out here; cells outside the raster are
      // skipped either way.
      const std::size_t q = index ? (*index)[k] : Inside(cells[k]) ? At(cells[k].ix, cells[k].iz, cells[k].iy) : kNoCell;
      if (q == kNoCell) continue;
      if (residual) res_[q] += static_cast<float>(cells[k].length * r / denominator);
      if (coverage) cov_[q] += static_cast<float>(cells[k].length / var);
    }
    return;
  }
  // The shares are kept per cell of the ray, because BeamSpread averages them along the path
  // before giving them to the sides.
  std::vector<double>& g = g_;
  g.resize(cells.size());
  if (residual) {
    for (std::size_t k = 0; k < cells.size(); ++k) {
      g[k] = cells[k].length * r / denominator;
      if (Inside(cells[k])) res_[At(cells[k].ix, cells[k].iz, cells[k].iy)] += static_cast<float>(g[k]);
    }
    BeamSpread(cells, t, var, L, res_, g);
  }
  if (coverage) {
    for (std::size_t k = 0; k < cells.size(); ++k) {
      g[k] = cells[k].length / var;
      if (Inside(cells[k])) cov_[At(cells[k].ix, cells[k].iz, cells[k].iy)] += static_cast<float>(g[k]);
    }
    BeamSpread(cells, t, var, L, cov_, g);
  }
}

void TTomography::RunItems(std::int32_t items, const std::function<void(std::int32_t)>& item) {
  // Callers read the results straight after this returns, so ForEach must have finished all items
  // by then. Items may run at the same time, and each must write only to its own slot.
  if (c_.ForEach && c_.Workers > 1 && items > 1) {
    c_.ForEach(items, item);
    return;
  }
  for (std::int32_t k = 0; k < items; ++k) item(k);
}

// Rays traced together before their contributions are added: enough to
// keep the workers busy, within about 256 MB of cell lists.
std::int32_t TTomography::RayBlock() const {
  // Without workers a ray is traced just before it is summed, so one slot is enough.
  if (!c_.ForEach || c_.Workers <= 1) return 1;
  // The largest list the walk can build. If a cell takes 16 bytes, a raster of 500 x 500 needs
  // about 64 kB a ray, so nearly 4000 rays would fit; with 8 workers the cap of 64 each makes it
  // 512.
  const double slot = 4.0 * (nx_ + ny_ + nz_ + 4) * sizeof(TRayCell) + 64;
  const double fit = 256e6 / slot;
  return static_cast<std::int32_t>(std::clamp<double>(fit, c_.Workers, 64.0 * c_.Workers));
}

// The walk and the time through the current model; nothing here writes
// what another ray reads.
void TTomography::TraceRay(const TTomographyDataLine& d, TTracedRay& t, bool integrate) const {
  TraceStraightRay(d.SourceX, d.SourceY, d.SourceZ, d.ReceiverX, d.ReceiverY, d.ReceiverZ, dx_, nx_, ny_, nz_, threeD_,
                   t.cells);
  t.L = 0;
  for (const TRayCell& r : t.cells) t.L += r.length;
  t.computed = 0;
  t.usable = true;
  t.index.resize(t.cells.size());
  for (std::size_t k = 0; k < t.cells.size(); ++k) {
    const TRayCell& r = t.cells[k];
    t.index[k] = Inside(r) ? At(r.ix, r.iz, r.iy) : kNoCell;
  }
  // The final pass wants only the lengths for the coverage and skips the time.
  if (!integrate) return;
  for (std::size_t k = 0; k < t.cells.size(); ++k) {
    if (t.index[k] == kNoCell) continue;
    const float s = cur_[t.index[k]];
    // The negated test also catches a slowness that is not a number.
    if (!(s > 0)) {
      t.usable = false;
      return;
    }
    t.computed += s * static_cast<double>(t.cells[k].length);
  }
}

void TTomography::StraightRays(std::int32_t i, bool finalPass) {
  std::int32_t read = 0;
  const std::int32_t n = std::min(lines_, static_cast<std::int32_t>(cache_.size()));
  const std::int32_t block = RayBlock();
  // The slots only grow and are kept between iterations, so their cell lists are not allocated
  // anew for each block.
  if (static_cast<std::int32_t>(traced_.size()) < block) traced_.resize(static_cast<std::size_t>(block));
  for (std::int32_t b = 0; b < n; b += block) {
    const std::int32_t e = std::min(n, b + block);
    RunItems(e - b, [&](std::int32_t k) {
      TraceRay(cache_[static_cast<std::size_t>(b + k)], traced_[static_cast<std::size_t>(k)], !finalPass);
    });
    // The sums in data order: the same bytes for any block.
    for (std::int32_t k = b; k < e; ++k) {
      const TTomographyDataLine& d = cache_[static_cast<std::size_t>(k)];
      const TTracedRay& t = traced_[static_cast<std::size_t>(k - b)];
      // Unusable rays are counted too, so that the count reaches lines_ and the last progress call
      // happens.
      ++read;
      if (finalPass) {
        // The zero residual is not used: with the residual flag off, only the coverage grows.
        if (t.L > 0) Misfit(t.cells, d.Time, d.Variance, 0, t.L, false, true, i, &t.index);
      } else if (t.usable) {
        const double res = d.Time - t.computed;
        const std::size_t u = static_cast<std::size_t>(i);
        sumR_[u] += res, sumAbs_[u] += std::fabs(res), sumR2_[u] += res * res, ++count_[u];
        // In 3D the coverage is built once, with the first iteration.
        if (t.L > 0) Misfit(t.cells, d.Time, d.Variance, res, t.L, true, !threeD_ || i == 1, i, &t.index);
      }
      raysRead_ = read;
      // The final pass shows no progress and cannot be cancelled here.
      if (finalPass) continue;
      if (Progress(read, read == lines_)) {
        BreakOff(i, false);
        endedInside_ = true;
        return;
      }
    }
  }
}

// First arrivals of one shot from the current model and the rays traced
// back from its receivers, into the shot's own rasters.
void TTomography::ComputeShot(TShotWork& w, std::int32_t mode) const {
  // Runs on a worker: it may read the model and the context but writes only to its own work set.
  // The grid is refilled because the previous shot left times in it.
  FillGrid(w.grid);
  TFDTraveltimeCall& call = w.call;
  call.Parameters = &w.rec;
  call.ShotNumber = c_.ShotNumber;
  call.SurfaceRows = call.SourceInterfaceRows = call.ReceiverInterfaceRows = c_.SurfaceRows;
  call.WavefrontOffset = c_.WavefrontOffset;
  call.FirstWavefront = c_.FirstWavefront;
  call.DepthIntoZ = c_.DepthIntoZ;
  call.Times = &w.grid;
  call.Slowness = &w.slowness;
  call.Rays = &w.paths;
  call.Mode = mode;
  const std::int32_t n = static_cast<std::int32_t>(w.lines.size());
  // Point lists count from 1, with the source at 1 and receiver j at j + 1; entry 0 is unused.
  // Three receivers give lists of 5 entries and a point count of 4.
  call.PointColumns.assign(static_cast<std::size_t>(n) + 2, 0);
  call.PointRows.assign(static_cast<std::size_t>(n) + 2, 0);
  // The source is taken from the last line of the shot, as in EvaluateShot, so the list must not
  // be empty.
  call.PointColumns[1] = Nearest(w.lines.back().SourceX), call.PointRows[1] = Nearest(w.lines.back().SourceZ);
  for (std::int32_t j = 1; j <= n; ++j) {
    call.PointColumns[static_cast<std::size_t>(j + 1)] = Nearest(w.lines[static_cast<std::size_t>(j - 1)].ReceiverX);
    call.PointRows[static_cast<std::size_t>(j + 1)] = Nearest(w.lines[static_cast<std::size_t>(j - 1)].ReceiverZ);
  }
  call.PointCount = n + 1;
  w.failed = false;
  ComputeFDTraveltimes(call, w.failed);
}

// The receivers of one computed shot: residual, cell list with the end
// corrections, back-projection.
void TTomography::EvaluateShot(const TShotWork& w, std::int32_t i, bool finalPass) {
  const TFDTraveltimeCall& call = w.call;
  const std::int32_t n = static_cast<std::int32_t>(w.lines.size());
  const double sx = w.lines.back().SourceX, sz = w.lines.back().SourceZ;
  const std::int32_t isx = call.PointColumns[1], isz = call.PointRows[1];
  for (std::int32_t j = 1; j <= n; ++j) {
    const TTomographyDataLine& rj = w.lines[static_cast<std::size_t>(j - 1)];
    const std::size_t pnt = static_cast<std::size_t>(j + 1);
    const std::int32_t irx = call.PointColumns[pnt], irz = call.PointRows[pnt];
    // By now the grid holds arrival times, read at the node nearest to the receiver; the end
    // corrections below refine the residual.
    double r = rj.Time - w.grid.At(irx, irz);
    // These sums take the residual at the nodes, while chi-square is formed in Misfit from the
    // corrected one.
    if (!finalPass) {
      const std::size_t u = static_cast<std::size_t>(i);
      sumR_[u] += r, sumAbs_[u] += std::fabs(r), sumR2_[u] += r * r, ++count_[u];
    }
    // The path from the receiver back to the source; lengths in raster
    // steps become length units.
    cells_.clear();
    const auto& cols = w.paths.Columns[pnt];
    const auto& rows = w.paths.Rows[pnt];
    const auto& lens = w.paths.PointLengths[pnt];
    // Entries count from 1 and the list ends at the first length that is not positive.
    const std::size_t maxEntries = std::min(static_cast<std::size_t>(nx_ + nz_), cols.size() - 1);
    for (std::size_t e = 1; e <= maxEntries && lens[e] > 0; ++e) {
      TRayCell cell;
      cell.ix = cols[e], cell.iz = rows[e], cell.length = static_cast<float>(lens[e] * dx_);
      cells_.push_back(cell);
    }
    // The end corrections address the first two and the last two entries, so shorter paths are
    // filled up to two.
    while (cells_.size() < 2) {
      TRayCell cell;
      const std::size_t e = cells_.size() + 1;
      cell.ix = cols[e], cell.iz = rows[e], cell.length = static_cast<float>(lens[e] * dx_);
      cells_.push_back(cell);
    }
    double L = w.paths.Lengths[pnt] * dx_;
    // Ends off the raster points: the path is lengthened (or shortened)
    // to the real position, and its time with it.
    const auto correct = [&](double realX, double realZ, std::int32_t nodeX, std::int32_t nodeZ, std::size_t ref,
                             std::size_t a, std::size_t b) {
      if (!(std::fabs(nodeX - realX) > 0.001 * dx_ || std::fabs(nodeZ - realZ) > 0.001 * dx_)) return;
      const TRayCell& rc = cells_[ref];
      // Distances from a nearby path cell to the node and to the real position. With that cell at
      // 5, the node at 7, the position at 7.3 on the same row and dx = 1, delta is 0.3; at
      // slowness 2 the computed time grows by 0.6 and the residual falls by as much.
      const double dn = std::hypot(rc.ix - nodeX, rc.iz - nodeZ), dr = std::hypot(rc.ix - realX, rc.iz - realZ);
      if (!(dn > 0 && dr > 0 && rc.ix >= 1 && rc.iz >= 1)) return;
      const double delta = (dr - dn) * dx_;
      const std::int32_t ex = std::clamp(Nearest(realX), 1, nx_), ez = std::clamp(Nearest(realZ), 1, nz_);
      const double sa = rc.ix <= nx_ && rc.iz <= nz_ ? cur_[At(rc.ix, rc.iz)] : cur_[At(ex, ez)];
      const double correction = 0.5 * (sa + cur_[At(ex, ez)]) * delta;
      // The change is split over two cells, so that the cell lengths and L grow by the same
      // amount.
      cells_[a].length += static_cast<float>(delta / 2);
      cells_[b].length += static_cast<float>(delta / 2);
      r -= correction;
      L += delta;
    };
    const std::size_t m = cells_.size();
    // The list runs from receiver to source: the source end is corrected through the last two
    // entries and the receiver end through the first two.
    correct(sx, sz, isx, isz, m - 2, m - 2, m - 1);
    correct(rj.ReceiverX, rj.ReceiverZ, irx, irz, 1, 0, 1);
    if (L > 0) Misfit(cells_, rj.Time, rj.Variance, r, L, !finalPass, true, i);
  }
}

// Shots are computed in blocks, one shot a worker, and evaluated in shot
// order; false when a computation failed (its message shown).
bool TTomography::CurvedRays(std::int32_t i, bool finalPass) {
  // Returns true because false is kept for a failed computation; aborted_ makes Iterate leave
  // without a final pass.
  if (shots_.FirstLine.size() <= 1) {
    ProcessingStatus.Close();
    platform::ShowError("error - curved ray not allowed if only one shot is present");
    stop_ = aborted_ = true;
    endedInside_ = true;
    return true;
  }
  std::int32_t read = 0;
  const std::int32_t shots = static_cast<std::int32_t>(shots_.FirstLine.size());
  // The final pass writes the ray file of every shot: one at a time.
  const std::int32_t slots = finalPass ? 1 : static_cast<std::int32_t>(shotWork_.size());
  for (TShotWork& w : shotWork_) w.rec = *c_.RayParameters;
  for (std::int32_t k = 1; k <= shots;) {
    // The first shot goes alone, so that a fault of the computation that
    // every shot would meet is reported once, from the run's thread.
    const std::int32_t count = k == 1 ? 1 : std::min(slots, shots - k + 1);
    // Equal to count while all shots are complete; otherwise the position of the first shot whose
    // lines ran out.
    std::int32_t badShot = count;
    for (std::int32_t j = 0; j < count; ++j) {
      TShotWork& w = shotWork_[static_cast<std::size_t>(j)];
      const std::int32_t shot = k + j;
      const std::int32_t first = shots_.FirstLine[static_cast<std::size_t>(shot - 1)];
      const std::int32_t next = shot < shots ? shots_.FirstLine[static_cast<std::size_t>(shot)] : lines_ + 1;
      w.lines.clear();
      for (std::int32_t l = first; l < next; ++l) {
        if (l > static_cast<std::int32_t>(cache_.size())) {
          badShot = std::min(badShot, j);
          break;
        }
        w.lines.push_back(cache_[static_cast<std::size_t>(l - 1)]);
      }
    }
    const std::int32_t mode = finalPass ? 2 : 1;
    RunItems(count, [&](std::int32_t j) {
      TShotWork& w = shotWork_[static_cast<std::size_t>(j)];
      if (j <= badShot && !w.lines.empty()) ComputeShot(w, mode);
    });
    // The outer loop has no step of its own; k advances here with each evaluated shot. Evaluating
    // in shot order on this thread makes the sums independent of the number of workers.
    for (std::int32_t j = 0; j < count && j <= badShot; ++j, ++k) {
      const TShotWork& w = shotWork_[static_cast<std::size_t>(j)];
      read += static_cast<std::int32_t>(w.lines.size());
      if (!w.lines.empty()) {
        if (w.failed) return false;
        EvaluateShot(w, i, finalPass);
      }
      raysRead_ = read;
      if (finalPass) {
        if (k % 10 == 0) {
          ProcessingStatus.Memo1.RewriteCounterLine(3, "shot: " + std::to_string(k));
          ProcessingStatus.ProcessMessages();
        }
      } else if (read / 100 != (read - static_cast<std::int32_t>(w.lines.size())) / 100 || k == shots) {
        // Updated when the shot carried the count over a multiple of 100, for instance from 95 to
        // 107.
        ProcessingStatus.Memo1.RewriteCounterLine(3, "ray: " + std::to_string(read));
        ProcessingStatus.ProgressBar1.StepIt();
        ProcessingStatus.ProcessMessages();
      }
      if (j == badShot) return true;
    }
  }
  return true;
}

// The cell-slowness scheme reads a value as the slowness of the square
// between nodes (i, k) and (i + 1, k + 1), which overlaps four of the
// tomography's cells (centred on the nodes) by a quarter each.
void TTomography::FillGrid(TFDRaster& grid) const {
  const bool cells = c_.RayParameters->Podvin != 0;
  for (std::int32_t ix = 1; ix <= nx_; ++ix)
    for (std::int32_t iz = 1; iz <= nz_; ++iz) {
      if (!cells) {
        grid.At(ix, iz) = cur_[At(ix, iz)];
        continue;
      }
      // In the last column and row the missing neighbours are replaced by the edge cells
      // themselves, so the far corner keeps its own value.
      const std::int32_t x2 = std::min(ix + 1, nx_), z2 = std::min(iz + 1, nz_);
      grid.At(ix, iz) = 0.25f * (cur_[At(ix, iz)] + cur_[At(x2, iz)] + cur_[At(ix, z2)] + cur_[At(x2, z2)]);
    }
}

void TTomography::FindBestIteration(std::int32_t i) {
  // Chi-square values of 50, 40 and 45 give bestOf_[3] = 2. The comparison is strict, so the
  // earliest of equal values wins, and without any value below the first the entry keeps what
  // Prepare set.
  double lowest = chi_[1];
  for (std::int32_t j = 1; j <= i; ++j)
    if (chi_[static_cast<std::size_t>(j)] < lowest) lowest = chi_[static_cast<std::size_t>(j)], bestOf_[static_cast<std::size_t>(i)] = j;
}

// An accepted trial becomes the best model and a new step is taken from it; a rejected one is
// replaced by the best model plus a smaller step.
void TTomography::Update(bool accepted) {
  const bool fromBest = p_.MaxChangeForNewBestModel != 0;
  for (std::size_t k = 0; k < cur_.size(); ++k) {
    const double p = limit_p_[k];
    if (accepted) {
      best_[k] = cur_[k];
      if (p < 0) continue;
      const double s = cur_[k];
      // Variance-weighted mean of residual per length over the rays through the cell, damped by
      // ModelChangeA. A cell without coverage is left unchanged.
      const double delta = cov_[k] > 0 ? p_.ModelChangeA * res_[k] / cov_[k] : 0.0;
      // The percentage limit counts either from the newest accepted model, so that changes can add
      // up over iterations, or from the start model.
      const double ref = fromBest ? s : start_s_[k];
      cur_[k] = static_cast<float>(LimitSlowness(s + delta, ref, p, limits_));
      last_[k] = static_cast<float>(delta);
    } else {
      // Every change below 1e-20 (zero and negative ones too) is replaced
      // by 1e-20: after a rejection only a growing slowness is retried,
      // shrunk by ModelChangeB; elsewhere the trial is the best model.
      double delta = last_[k];
      if (delta < 1e-20) delta = 1e-20;
      // Repeated rejections shrink the step geometrically: with ModelChangeB = 0.5 a change of 0.4
      // is retried as 0.2, then as 0.1.
      last_[k] = static_cast<float>(delta * p_.ModelChangeB);
      if (p < 0) continue;
      const double ref = fromBest ? best_[k] : start_s_[k];
      cur_[k] = static_cast<float>(LimitSlowness(best_[k] + delta * p_.ModelChangeB, ref, p, limits_));
    }
  }
}

void TTomography::CheckStopCriteria(std::int32_t i) {
  const std::size_t u = static_cast<std::size_t>(i);
  // Several criteria may hold at once; each then adds its own memo line in 2D.
  const auto hold = [&](const std::string& text) {
    stop_ = true;
    if (!threeD_) Memo(text);
  };
  if (i >= limit_) hold("max.iteration number reached");
  if (ProcessingStatus.CancelRequested && !threeD_) hold("iteration has been manually broken off");
  if (TomographyElapsedSeconds(start_) > p_.MaxTime) hold("max.time reached");
  if (i - bestOf_[u] >= p_.ConvergenceSearch) hold("no convergence");
  // Applies when both of the last two iterations brought a new best. With Threshold = 0.2 and
  // chi-square 100, 90, 89 the gains are 10 and 1, and 0.2 * 10 > 1 ends the run.
  if (i > 4 && bestOf_[u] > bestOf_[u - 1] && bestOf_[u - 1] > bestOf_[u - 2] &&
      p_.Threshold * std::fabs(chi_[u - 1] - chi_[u - 2]) > std::fabs(chi_[u] - chi_[u - 1]))
    hold("no significant changes anymore");
  const double n = count_[u];
  // A chi-square sum over n rays is expected near n with standard deviation sqrt(2 n): for 200
  // rays the range is 180 to 220. Only the upper end stops the run; both go into the report.
  desiredMin_ = n - std::sqrt(2 * n), desiredMax_ = n + std::sqrt(2 * n);
  if (p_.StatCriterium && chi_[u] < desiredMax_) hold("stat. criterium fulfilled");
}

void TTomography::EndOfIteration(std::int32_t i) {
  const std::size_t u = static_cast<std::size_t>(i);
  // The first iteration has nothing to be compared with, so it is accepted and no stop criterion
  // is tested.
  if (i == 1) {
    bestOf_[1] = 1;
    Update(true);
    return;
  }
  // Misfits of straight and curved rays are not comparable. The earlier values are lifted above
  // the new one so that this iteration becomes the best; FinalPass puts the saved ones back for
  // the report.
  if (curved_ && i == curvedFrom_) {
    savedChi_.assign(chi_.begin(), chi_.begin() + i + 1);
    for (std::int32_t j = 1; j < i; ++j) chi_[static_cast<std::size_t>(j)] = chi_[u] + 1;
  }
  FindBestIteration(i);
  Update(bestOf_[u] == i);
  CheckStopCriteria(i);
}

void TTomography::BreakOff(std::int32_t& i, bool failure) {
  // From the third iteration on there is a model worth keeping, and the run closes with it. Before
  // that the run counts as failed.
  if (i > 2) {
    FindBestIteration(i);
    Update(bestOf_[static_cast<std::size_t>(i)] == i);
    CheckStopCriteria(i);
  } else {
    // After a failed computation its own message has already been shown.
    if (!failure) platform::ShowWarning("tomography broken off before 2. iteration was finished - no new model found");
    error_ = true;
  }
  stop_ = true;
  // The iteration that was broken off is not counted as finished.
  --i;
}

void TTomography::Fill() {
  // Works on a copy, so that cov_ still holds the coverage by rays when FinalPass writes it.
  res_ = cov_;
  // Coverage of a tenth of a full crossing and of one full crossing. With dx = 2 and mean variance
  // 0.5, one ray straight through a cell gives 2 / 0.5 = 4, so enough is 4 and low is 0.4.
  const double low = dx_ / (10 * meanVariance_), enough = dx_ / meanVariance_;
  if (!threeD_ && std::all_of(res_.begin(), res_.end(), [&](float v) { return v <= low; })) {
    platform::ShowErrorOk("all values are zero");
    return;
  }
  const bool fromBest = p_.MaxChangeForNewBestModel != 0;
  const double a = p_.AverageX < 1 ? 1.0 : static_cast<double>(p_.AverageZ) / p_.AverageX;
  const std::int32_t span = std::max({nx_, ny_, nz_});
  // x outer, z, then y: a filled cell counts as covered for the later ones.
  for (std::int32_t ix = 1; ix <= nx_; ++ix)
    for (std::int32_t iz = 1; iz <= nz_; ++iz)
      for (std::int32_t iy = 1; iy <= ny_; ++iy) {
        const std::size_t k = At(ix, iz, iy);
        if (!(res_[k] <= low) || Top(ix) >= iz) continue;
        // Cells with a fixed value are not filled; in 3D they still count as covered for their
        // neighbours.
        if (limit_p_[k] < 0) {
          if (threeD_) res_[k] = static_cast<float>(enough);
          continue;
        }
        double C = 0, S = 0;
        // The window stops growing once it covers the raster.
        for (std::int32_t r = 1; r <= (threeD_ ? span : 250); ++r) {
          // The window starts flat and becomes square with depth. With AverageX = 10, AverageZ = 5
          // and nz = 100, row 50 has the factor 0.75, so r = 8 gives h = 6; in the last row h
          // equals r.
          const std::int32_t h =
              !threeD_ && p_.AverageX > p_.AverageZ ? Nearest(r * (a + (double(iz) / nz_) * (1 - a))) : r;
          const std::int32_t hy = threeD_ ? r : 0;
          C = 0, S = 0;
          for (std::int32_t y = std::max(iy - hy, 1); y <= std::min(iy + hy, ny_); ++y)
            for (std::int32_t x = std::max(ix - r, 1); x <= std::min(ix + r, nx_); ++x)
              for (std::int32_t z = std::max(iz - h, 1); z <= std::min(iz + h, nz_); ++z) {
                if (Top(x) >= z) continue;
                const std::size_t q = At(x, z, y);
                // Cells are weighted by their coverage, so well-covered neighbours decide the
                // value.
                C += res_[q], S += static_cast<double>(res_[q]) * cur_[q];
              }
          if (C > enough) break;
          if (!threeD_ && r >= 250) break;
        }
        // A window without any coverage gives 0, which LimitSlowness raises to the lowest slowness
        // allowed for the cell.
        const double s = C > 0 ? S / C : 0.0;
        const double ref = fromBest ? best_[k] : start_s_[k];
        cur_[k] = static_cast<float>(LimitSlowness(s, ref, limit_p_[k], limits_));
        // In 2D res_ is not raised, so a filled value enters later windows only with the small
        // coverage the cell already had.
        if (threeD_) res_[k] = static_cast<float>(enough);
      }
}

void TTomography::Smooth() {
  if (p_.AverageX <= 0 && p_.AverageZ <= 0) return;
  // The means are taken from a copy, so that cells already smoothed do not feed into the next
  // ones.
  const std::vector<float> copy = cur_;
  // Half-widths by whole division: averages over 4 and over 5 both reach 2 cells to each side, and
  // 1 leaves the cell alone. In 3D the y extent follows x.
  const std::int32_t ax = p_.AverageX / 2, az = p_.AverageZ / 2, ay = threeD_ ? ax : 0;
  for (std::int32_t iy = 1; iy <= ny_; ++iy)
    for (std::int32_t ix = 1; ix <= nx_; ++ix)
      for (std::int32_t iz = 1; iz <= nz_; ++iz) {
        if (Top(ix) >= iz) continue;
        double sum = 0;
        std::int32_t n = 0;
        for (std::int32_t y = std::max(iy - ay, 1); y <= std::min(iy + ay, ny_); ++y)
          for (std::int32_t x = std::max(ix - ax, 1); x <= std::min(ix + ax, nx_); ++x)
            for (std::int32_t z = std::max(iz - az, 1); z <= std::min(iz + az, nz_); ++z) {
              // Cells above the surface are kept out of the mean, so their values do not leak into
              // the ground.
              if (Top(x) >= z) continue;
              sum += copy[At(x, z, y)], ++n;
            }
        if (n > 0) cur_[At(ix, iz, iy)] = static_cast<float>(sum / n);
      }
}

void TTomography::FinalPass(std::int32_t i) {
  TTomographyReport rep;
  rep.Stopped = stop_;
  rep.Iterations = i;
  rep.Seconds = TomographyElapsedSeconds(start_);
  rep.Rays = raysRead_;
  rep.BestIteration = bestOf_[static_cast<std::size_t>(std::max(i, 0))];
  // A 3D run writes a model only after an improvement on the first iteration; otherwise just the
  // report is written.
  const bool writeModel = !threeD_ || (!error_ && rep.BestIteration > 1);
  if (writeModel) {
    cur_ = best_;
    if (threeD_) {
      res_ = cov_;
    } else {
      // The coverage is built again from the best model, as the sums still belong to the last
      // trial. In 3D the sums of the first iteration are used as they stand.
      std::fill(cov_.begin(), cov_.end(), 0.0f);
      // After a failed computation of first arrivals the best model's
      // coverage comes from its straight rays: the failure would repeat.
      if (curved_ && !curvedFailed_) {
        // Returns before anything is written, so the result files stay as Run left them.
        if (!CurvedRays(i, true)) {
          error_ = true;
          return;
        }
      } else {
        StraightRays(i, true);
      }
    }
    if (p_.CheckNoRayArea) Fill();
    if (!threeD_) Smooth();
    std::vector<float> coverage(cov_.size());
    for (std::size_t k = 0; k < cov_.size(); ++k) {
      // Turns the sum into full ray crossings of the cell. In 2D it is stated per 100 units of
      // unscaled distance: one crossing with an increment of 0.5 gives 200.
      const double C = cov_[k] * meanVariance_ / dx_;
      coverage[k] = static_cast<float>(threeD_ ? C : 100 * C / dx0_);
    }
    WriteTomographyTextFile(names_.FinalRaster, TomographyModelRasterText(cur_, nx_ * ny_, nz_, p_.WaveCode));
    WriteTomographyTextFile(names_.Coverage, TomographyCoverageRasterText(coverage, nx_ * ny_, nz_));
    ShowModel(cur_);
  }
  // Only the entries before the first curved iteration were lifted, so the last saved one is left
  // out.
  if (curved_ && !savedChi_.empty())
    for (std::size_t j = 1; j + 1 < savedChi_.size(); ++j) chi_[j] = savedChi_[j];
  rep.Minimum = desiredMin_, rep.Maximum = desiredMax_;
  for (std::int32_t j = 1; j <= i; ++j) {
    const std::size_t u = static_cast<std::size_t>(j);
    rep.ChiSquare.push_back(chi_[u]), rep.SumR.push_back(sumR_[u]), rep.SumAbsR.push_back(sumAbs_[u]),
        rep.SumR2.push_back(sumR2_[u]), rep.Count.push_back(count_[u]);
  }
  WriteTomographyTextFile(names_.Report, TomographyReportText(rep));
}

void TTomography::Iterate() {
  // Clears a cancel left over from an earlier run, which would otherwise stop this one at once.
  ProcessingStatus.CancelRequested = false;
  ProcessingStatus.ProgressBar1.SetMax(std::max(lines_, 1));
  ProcessingStatus.ProgressBar1.SetPosition(0);
  ProcessingStatus.ProgressBar1.SetStep(100);
  ProcessingStatus.Show();
  std::int32_t i = 0;
  while (!stop_) {
    ++i;
    ProcessingStatus.Memo1.Clear();
    ProcessingStatus.Memo1.Add("tomography started");
    ProcessingStatus.Memo1.Add("");
    ProcessingStatus.Memo1.Add("iteration: " + std::to_string(i));
    const std::size_t u = static_cast<std::size_t>(i);
    chi_[u] = 0;
    std::fill(res_.begin(), res_.end(), 0.0f);
    // In 3D the coverage of the first iteration serves all later ones, since straight rays do not
    // change with the model.
    if (!threeD_ || i == 1) std::fill(cov_.begin(), cov_.end(), 0.0f);
    endedInside_ = false;
    const std::int64_t iterationStart = TomographyClockTicks();
    if (curved_ && i >= curvedFrom_) {
      if (!CurvedRays(i, false)) {
        // The computation's message stands; the run ends as after Cancel.
        curvedFailed_ = true;
        BreakOff(i, true);
        endedInside_ = true;
      }
    } else {
      StraightRays(i, false);
    }
    // BreakOff has already updated the model or set the error flag for a cut iteration, so
    // EndOfIteration must not run on it.
    if (endedInside_) break;
    EndOfIteration(i);
    if (c_.IterationSeconds) c_.IterationSeconds->push_back(TomographyElapsedSeconds(iterationStart));
    // After a stop the trial model is not smoothed or shown, because FinalPass works from the best
    // model.
    if (!stop_) {
      // Starts one iteration ahead of the curved rays, so that the first of them already run
      // through a model with its gaps filled.
      if (p_.CheckNoRayArea && curved_ && i >= curvedFrom_ - 1) Fill();
      Smooth();
      ShowModel(cur_);
    }
  }
  ProcessingStatus.Close();
  if (aborted_) return;
  // A 3D run writes its report even after an error; a 2D run with an error leaves the results
  // empty.
  if (threeD_ || !error_) FinalPass(i);
  if (!error_ && !threeD_) {
    Memo("tomography finished after");
    Memo(std::to_string(i) + " iterations");
    Memo("final model has been stored under " + Settings.ProjectDirectory + "/rohdata/" + c_.FinalModelField + ".DAT");
  }
}

// The order is binding: Validate needs the scaled geometry from Prepare, and the curved-ray setup
// needs the line count from Validate.
void TTomography::Run() {
  error_ = false;
  if (!Prepare()) {
    error_ = true;
    return;
  }
  if (!Validate()) return;
  if (!PrepareCurvedRays()) return;
  // The outputs of a former run go before the first iteration: a run that
  // ends early leaves them empty, never stale.
  for (const std::string& f : {names_.FinalRaster, names_.Coverage, names_.Report}) WriteTomographyTextFile(f, "");
  ShowModel(cur_);
  Iterate();
}

} // namespace

void RunTomography(TTomographyRunContext& c, bool& error) {
  error = false;
  // The 2D run scales and reads the ray record even for straight rays, so both records are
  // required.
  if (!c.Parameters || !c.RayParameters) {
    error = true;
    return;
  }
  TTomography run(c, error, false);
  run.Run();
}

// Needs no ray record, as curved rays and the scaling of that record belong to 2D runs only.
void RunTomography3D(TTomographyRunContext& c, bool& error) {
  error = false;
  if (!c.Parameters) {
    error = true;
    return;
  }
  TTomography run(c, error, true);
  run.Run();
}
