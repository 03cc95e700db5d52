// One computation: checks and names, source and receiver placement,
// slowness, the passes of a reflection or exploding reflector, and the
// outputs of the rays.
#include "traveltimes/FDTraveltimes.h"

#include "datafile/KeptHeaderGlobals.h"
#include "datafile/FileHeader.h"
#include "datafile/ProfileRange.h"
#include "datafile/TraceRecord.h"
#include "model/HeaderState.h"
#include "model/ModelParameters.h"
#include "model/Settings.h"
#include "modelling/FDRasterFiles.h"
#include "platform/BinaryFile.h"
#include "platform/Dialogs.h"
#include "platform/Paths.h"
#include "platform/Rounding.h"
#include "platform/TextFile.h"
#include "traveltimes/FDRayTracing.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <new>

namespace {

// Raster indices come from this rounding, so a coordinate lands on the closest raster point and
// may lie up to half an increment away from it.
std::int32_t Nearest(double v) { return platform::Round32(v); }

// A missing table entry reads as 0. For an interface row that means no interface in this column,
// and for a surface row it means the first raster row is the upper limit.
std::int32_t Entry(const std::vector<std::int32_t>& table, std::int32_t i) {
  return i >= 0 && i < static_cast<std::int32_t>(table.size()) ? table[static_cast<std::size_t>(i)] : 0;
}

std::string ProjectPath(const std::string& relative) {
  return platform::JoinPath(Settings.ProjectDirectory, relative);
}

void Fail(bool& failed, const std::string& text) {
  platform::ShowError(text);
  failed = true;
}

// Reads the FD raster text file into S (column after column, fields of
// RasterFieldWidth). A missing file, a short one or a field that is no
// number fails with the system's message.
bool ReadSlownessFromRasterFile(const std::string& name, const TRayParameterRecord& rec, TFDRaster& s,
                                bool& failed) {
  std::vector<std::string> lines;
  if (!platform::ReadTextLines(name, lines)) {
    Fail(failed, "rasterfile " + name + " not found");
    return false;
  }
  // Fields are cut by position and not by blanks, so neighbouring numbers may touch. A width that
  // is not positive falls back to 12.
  const std::size_t width = static_cast<std::size_t>(RasterFieldWidth > 0 ? RasterFieldWidth : 12);
  // Rounded up, because each column starts on a new line. With 5 values per line and NZ = 12, a
  // column would take 3 lines, and count below would be 5, 5 and 2.
  const std::int32_t linesPerColumn = (s.NZ + kRasterValuesPerLine - 1) / kRasterValuesPerLine;
  std::size_t line = 0;
  const double light = Settings.LightVelocity;
  for (std::int32_t x = 1; x <= s.NX; ++x)
    for (std::int32_t l = 0; l < linesPerColumn; ++l, ++line) {
      if (line >= lines.size()) {
        Fail(failed, "error during reading file " + name);
        return false;
      }
      const std::string& text = lines[line];
      const std::int32_t count = std::min(kRasterValuesPerLine, s.NZ - kRasterValuesPerLine * l);
      for (std::int32_t j = 0; j < count; ++j) {
        const std::size_t at = static_cast<std::size_t>(j) * width;
        // Both ends are clamped to the line length, so a line that is too short gives an empty
        // field, which fails below, instead of a read past the text.
        const char* b = text.data() + std::min(at, text.size());
        const char* e = text.data() + std::min(at + width, text.size());
        // from_chars accepts no leading blanks, so right-aligned fields have them skipped first.
        while (b < e && *b == ' ')
          ++b;
        double v = 0;
        const auto r = std::from_chars(b, e, v);
        // The number must fill the field or be followed by a blank. "12.5" and "12.5 " pass, while
        // "12.5x" and a field of blanks fail.
        if (b == e || r.ec != std::errc{} || (r.ptr != e && *r.ptr != ' ')) {
          Fail(failed, "error during reading file " + name);
          return false;
        }
        s.At(x, kRasterValuesPerLine * l + j + 1) = SlownessOfRasterValue(v, rec.WaveCode, light);
      }
    }
  CopyRasterBorder(s);
  return true;
}

// Reads the velocity profile (one trace per raster column, one sample per
// raster row) into S. A file with fewer than NX traces or NZ samples fails
// before a trace is read; the header globals are left as they were.
bool ReadSlownessFromVelocityFile(const std::string& name, const TRayParameterRecord& rec, TFDRaster& s,
                                  bool& failed) {
  TKeptHeaderGlobals kept;
  Header.ParameterFileName = ParameterFileNameOf(name);
  ReadFileHeaderRecord(1, 0, 0);
  const std::int32_t traces = Header.TraceCount, samples = Header.SamplesPerTrace;
  // All sizes are checked before the first read: the file must cover the raster, and a trace must
  // not exceed kMaxSamples, as it is read into the shared TraceSamples buffer.
  bool ok = !Header.HeaderReadFailed && traces >= s.NX && samples >= s.NZ && samples <= kMaxSamples;
  platform::TBinaryFile file;
  if (ok) {
    file.Assign(name);
    ok = file.OpenRead(TraceRecordLength());
    file.IOResult();
  }
  const double light = Settings.LightVelocity;
  for (std::int32_t x = 1; ok && x <= s.NX; ++x) {
    // Each read replaces the same global buffer, so a trace is converted to its raster column
    // before the next one is read. Samples count from 1, like the rows.
    ReadTraceRecord(file, TraceIo.TraceSamples.data(), samples);
    ok = !TraceIo.TraceReadShort && file.IOResult() == 0;
    for (std::int32_t k = 1; ok && k <= s.NZ; ++k)
      s.At(x, k) =
          SlownessOfRasterValue(TraceIo.TraceSamples[static_cast<std::size_t>(k)], rec.WaveCode, light);
  }
  file.Close();
  file.IOResult();
  // Restored before the result is looked at, so success and failure both give the caller its
  // header globals back.
  kept.Restore();
  if (!ok) {
    Fail(failed, "error during reading file " + name);
    return false;
  }
  CopyRasterBorder(s);
  return true;
}

// The state of one call.
struct TRun {
  // S is bound once, for the whole run. A work raster that is the same object as Times is not
  // used, since slowness and times must exist side by side during the expansion.
  TRun(TFDTraveltimeCall& c, TRayParameterRecord& r, bool& f)
      : call(c), rec(r), failed(f), S(c.Slowness && c.Slowness != c.Times ? *c.Slowness : ownS) {}
  TFDTraveltimeCall& call;
  TRayParameterRecord& rec;
  bool& failed;
  std::int32_t NX = 0, NZ = 0, npoints = 0;
  double dx = 1;
  std::vector<std::int32_t> IX, IZ;
  // The slowness: the caller's work raster where given, else our own.
  TFDRaster ownS, ownT;
  TFDRaster& S;
  TFDRaster* T = nullptr;
  TRayPaths ownRays;
  TRayPaths* rays = nullptr;
  std::string slownessName, pickName, rayName;
  bool reflection = false, reflectorAbove = false;

  // Turns the source position into raster indices: with XMin = 0 and dx = 0.5, x = 10 gives column
  // 21. With Topography a positive interface row r replaces the row by r + 1. The surface then
  // sets a lower bound: a surface row of 4 lifts row 3 to 5. The column is checked first because
  // the tables are indexed by it.
  bool PlaceSource() {
    IX[1] = Nearest((rec.SourceX - rec.XMin) / dx) + 1;
    IZ[1] = Nearest((rec.SourceZ - rec.ZMin) / dx) + 1;
    if (IX[1] >= 1 && IX[1] <= NX) {
      if (rec.Topography) {
        const std::int32_t r = Entry(call.SourceInterfaceRows, IX[1]);
        if (r > 0) IZ[1] = r + 1;
      }
      IZ[1] = std::max(IZ[1], Entry(call.SurfaceRows, IX[1]) + 1);
    }
    if (IX[1] < 1 || IX[1] > NX || IZ[1] < 1 || IZ[1] > NZ) {
      Fail(failed, "source outside model - please check");
      return false;
    }
    return true;
  }

  // Fills entries 2..npoints of IX and IZ and sets npoints, overwriting reflector points that
  // stood there. The receivers come either from the picks FirstPick..LastPick or from the receiver
  // line. Entry 1, the source, is not touched.
  bool PlaceReceivers() {
    if (call.FromDataTimes == 1) {
      // Both ends are included and the source takes one entry: picks 5 to 9 give n = 6, that is
      // receivers 2..6. The 64-bit sum keeps extreme pick numbers from overflowing before the
      // limit is tested.
      const std::int64_t n = static_cast<std::int64_t>(call.LastPick) - call.FirstPick + 2;
      if (n > kMaxRasterPointList) {
        Fail(failed, std::string("max. number of ") + "50000" +
                         " receivers reached - please decrease number of picks per shot");
        return false;
      }
      // An empty pick range leaves the source alone in the list.
      npoints = static_cast<std::int32_t>(std::max<std::int64_t>(n, 1));
      // Without a pick set no pick is usable, so the first receiver asked for fails as outside the
      // model.
      const std::int32_t usable =
          call.DataTimes ? UsablePickCount(*call.DataTimes,
                                           static_cast<std::int32_t>(call.DataTimes->LineGraphValues.size()))
                         : 0;
      for (std::int32_t i = 2; i <= npoints; ++i) {
        const std::int32_t pick = call.FirstPick + i - 2;
        // The pick number is tested before PickAt is called. Unlike receivers of a line, picks are
        // not moved to the surface or an interface; one outside the raster stops the run.
        bool inside = pick >= 1 && pick <= usable;
        if (inside) {
          const TPickRecord& p = PickAt(*call.DataTimes, pick);
          IX[i] = Nearest((p.RecX - rec.XMin) / dx) + 1;
          IZ[i] = Nearest(((call.DataDepthInZ == 1 ? p.RecZ : p.RecY) - rec.ZMin) / dx) + 1;
          inside = IX[i] >= 1 && IX[i] <= NX && IZ[i] >= 1 && IZ[i] <= NZ;
        }
        if (!inside) {
          Fail(failed, "xz-location of a data traveltime(s) outside model range");
          return false;
        }
      }
      return true;
    }
    // A line given right to left, or upwards when vertical, is turned round
    // as a whole, so that it gives the same receivers.
    if (rec.ReceiverXStart > rec.ReceiverXEnd ||
        (rec.ReceiverXStart == rec.ReceiverXEnd && rec.ReceiverZStart > rec.ReceiverZEnd)) {
      // The swap is made in the caller's parameter record, so the line ends handed to the pick
      // file later are the turned ones too.
      std::swap(rec.ReceiverXStart, rec.ReceiverXEnd);
      std::swap(rec.ReceiverZStart, rec.ReceiverZEnd);
    }
    const double ddx = rec.ReceiverXEnd - rec.ReceiverXStart, ddz = rec.ReceiverZEnd - rec.ReceiverZStart;
    double stepX = 0, stepZ = 0;
    long double n = 0;
    if (ddz > ddx) {
      n = std::nearbyint(std::fabs(ddz) / dx) + 2.0L;
      stepZ = dx, stepX = ddz > 0 ? dx * (ddx / ddz) : 0;
    } else {
      n = std::nearbyint(std::fabs(ddx) / dx) + 2.0L;
      stepX = dx, stepZ = ddx > 0 ? dx * (ddz / ddx) : 0;
    }
    // Written as a negated comparison so that a NaN from bad coordinates fails here too, before n
    // is converted to an integer.
    if (!(n <= kMaxRasterPointList)) {
      Fail(failed, std::string("max. number of ") + "50000" +
                       " receivers reached - please decrease increment or receiver line");
      return false;
    }
    npoints = static_cast<std::int32_t>(n);
    for (std::int32_t i = 2; i <= npoints; ++i) {
      IX[i] = Nearest(((i - 2) * stepX + rec.ReceiverXStart - rec.XMin) / dx) + 1;
      IZ[i] = Nearest(((i - 2) * stepZ + rec.ReceiverZStart - rec.ZMin) / dx) + 1;
      // Receivers follow the same rule as the source: interface row first, then not above the
      // surface.
      if (IX[i] >= 1 && IX[i] <= NX) {
        if (rec.Topography) {
          const std::int32_t r = Entry(call.ReceiverInterfaceRows, IX[i]);
          if (r > 0) IZ[i] = r + 1;
        }
        IZ[i] = std::max(IZ[i], Entry(call.SurfaceRows, IX[i]) + 1);
      }
      if (IX[i] < 1 || IX[i] > NX || IZ[i] < 1 || IZ[i] > NZ) {
        Fail(failed, "receiver outside model - please check");
        return false;
      }
    }
    return true;
  }

  // Sizes the ray arrays for the present npoints, so it has to run again whenever PlaceReceivers
  // has changed the count. Nothing is needed when no rays are asked for or RayTracingKind is 2.
  bool AllocateRays() {
    if (!rec.CalculateRays || rec.RayTracingKind == 2) return true;
    if (rays->Allocate(npoints, NX, NZ, call.Mode == 1 || call.Mode == 2)) return true;
    Fail(failed, "out of memory");
    return false;
  }

  bool ReadSlowness() {
    if (call.Mode == 0) return ReadSlownessFromRasterFile(slownessName, rec, S, failed);
    if (call.Mode == 1 || call.Mode == 2) {
      // S is the copy of T made with the allocation.
      CopyRasterBorder(S);
      return true;
    }
    return ReadSlownessFromVelocityFile(slownessName, rec, S, failed);
  }

  // The half-space beyond the reflector takes the slowness just above (or
  // below) each reflector point.
  void ReplaceBeyondReflector() {
    // One decision for the whole reflector, taken from its first point compared with the start of
    // the receiver line. It needs the reflector points still in IX and IZ, so it must run before
    // PlaceReceivers.
    reflectorAbove = IZ[2] < Nearest((rec.ReceiverZStart - rec.ZMin) / dx);
    for (std::int32_t k = 2; k <= npoints; ++k) {
      const std::int32_t c = IX[k], r = IZ[k];
      if (c < 0 || c > NX + 1 || r < 1 || r > NZ + 1) continue;
      // Both cases spread the value of row r - 1. For r = 20 a reflector above fills rows 0..18,
      // otherwise rows 19..NZ + 1 are filled. For r = 1 the value comes from border row 0, so the
      // border must be filled beforehand. Columns without a reflector point keep their slowness.
      const float v = S.At(c, r - 1);
      if (reflectorAbove)
        for (std::int32_t z = 0; z <= r - 2; ++z)
          S.At(c, z) = v;
      else
        for (std::int32_t z = r - 1; z <= NZ + 1; ++z)
          S.At(c, z) = v;
    }
  }

  // Starts from the values already in T and does not reset them, which lets the start times on a
  // reflector survive. ResetTimes or PrepareSecondPass must have run before.
  void Expand() {
    ExpandTravelTimesFrom(S, *T, IX[1], IZ[1], dx, rec.Podvin != 0, rec.Iterations, rec.SourceFitLimit);
  }

  void ResetTimes() { std::fill(T->Values.begin(), T->Values.end(), static_cast<float>(kUnreachedTime)); }

  // The start of the second pass from the reflector points; the new source
  // goes to IX[1], IZ[1]; returns tmin.
  double PrepareSecondPass(std::int32_t passKind) {
    const bool exploding = passKind == 3 || passKind == 4;
    if (!exploding) S.Values = T->Values;
    double tmin = 0;
    std::int32_t sx = IX[1], sz = IZ[1];
    for (std::int32_t k = 2; k <= npoints; ++k) {
      const double t = T->At(IX[k], IZ[k]);
      // Finds the earliest reflector point; on a tie the later one in the list wins. Times 30, 25,
      // 25, 40 give tmin = 25, the third point as new source and start times 5, 0, 0, 15.
      if (k == 2 || t <= tmin) {
        if (!exploding) sx = IX[k], sz = IZ[k];
        tmin = k == 2 ? t : std::min(tmin, t);
      }
      // The two exploding passes start from opposite ends of the reflector: kind 4 from its
      // rightmost column, kind 3 from its leftmost.
      if (passKind == 4) sx = k == 2 ? IX[k] : std::max(sx, IX[k]);
      if (passKind == 3) sx = k == 2 ? IX[k] : std::min(sx, IX[k]);
      if (exploding) sz = IZ[k];
    }
    ResetTimes();
    for (std::int32_t k = 2; k <= npoints; ++k)
      T->At(IX[k], IZ[k]) = exploding ? 0.0f : static_cast<float>(S.At(IX[k], IZ[k]) - tmin);
    IX[1] = sx, IZ[1] = sz;
    return exploding ? 0.0 : tmin;
  }

  // The context points at this run's own lists and time raster, so it must not outlive the run. It
  // is built anew for each use because npoints changes between passes.
  TRayTraceContext Context() const {
    TRayTraceContext ctx;
    ctx.Times = T;
    ctx.Columns = &IX;
    ctx.Rows = &IZ;
    ctx.PointCount = npoints;
    ctx.XMin = rec.XMin, ctx.ZMin = rec.ZMin, ctx.Dx = dx;
    ctx.Lengths = call.Mode == 1 || call.Mode == 2;
    return ctx;
  }

  void TraceRays(bool smooth) {
    const TRayTraceContext ctx = Context();
    if (rec.ExactRays)
      TraceExactRays(ctx, *rays);
    else
      TraceGridRays(ctx, *rays);
    if (smooth) SmoothRayPaths(ctx, *rays);
  }

  bool WriteRays() {
    if (WriteRayFile(rayName, RayFileLines(Context(), *rays, rec.OutputStep, rec.RayDiscretisation)))
      return true;
    failed = true;
    return false;
  }

  // Modes 1 and 5 write no pick or ray files; their results go back through the caller's rasters
  // and ray arrays.
  bool WritesFiles() const { return call.Mode != 1 && call.Mode != 5; }
};

} // namespace

std::string FDVelocityFileName() { return ProjectPath("VELOC0001.DAT"); }

// Runs in a fixed order: checks, names, points, memory, slowness, expansion, outputs. A reflection
// expands twice, from the source to the reflector points and from these to the receivers. An
// exploding reflector expands once from the reflector and doubles the times. Each step relies on
// the ones before, and an error returns at once with failed set. The caller's parameter record is
// changed on the way.
void ComputeFDTraveltimes(TFDTraveltimeCall& call, bool& failed) {
  failed = false;
  if (!call.Parameters) {
    failed = true;
    return;
  }
  TRayParameterRecord& rec = *call.Parameters;
  TRun run(call, rec, failed);
  const std::int32_t savedStep = rec.OutputStep;
  // Widened to 64 bits before adding 1, so the largest possible Nx or Nz reaches the limit tests
  // without overflowing.
  const std::int64_t nx = static_cast<std::int64_t>(rec.Nx) + 1, nz = static_cast<std::int64_t>(rec.Nz) + 1;
  if (rec.OutputStep <= 0) rec.OutputStep = 1;
  if (nx > 99998) {
    Fail(failed, "max. number of " + std::to_string(nx) +
                     " points in x-direction reached - please decrease increment or modelsize");
    return;
  }
  if (nz > 100000) {
    Fail(failed, "max. number of " + std::to_string(nz) +
                     " points in z-direction reached - please decrease increment or modelsize");
    return;
  }
  // The negated test also refuses a NaN increment. Placement divides by the increment, so this
  // must come first.
  if (nx < 1 || nz < 1 || !(rec.RasterIncrement > 0)) {
    Fail(failed, "raster increment or number of raster points <= 0 - please check");
    return;
  }
  // The point lists are given room for kMaxRasterPointList entries below, and the loops index them
  // up to this count.
  if (call.PointCount > kMaxRasterPointList) {
    Fail(failed, std::string("max. number of ") + "50000" +
                     " receivers reached - please decrease increment or receiver line");
    return;
  }
  run.NX = static_cast<std::int32_t>(nx), run.NZ = static_cast<std::int32_t>(nz);
  run.dx = rec.RasterIncrement;
  run.reflection = call.PassShot >= 1;
  const bool exploding = call.PassKind == 3 || call.PassKind == 4;

  // Names.
  const std::string out = platform::SafeFileNameComponent(rec.OutputName);
  run.slownessName = call.Mode == 5
                         ? FDVelocityFileName()
                         : ProjectPath("MODEL/" + platform::SafeFileNameComponent(rec.ModelName) + ".FDP");
  if (!run.reflection) {
    run.pickName = ProjectPath("LINEDATA/" + out + ".PCK");
    run.rayName = ProjectPath("ASCII/" + out + ".NRA");
  } else {
    run.pickName = ProjectPath("LINEDATA/" + out + "R" + std::to_string(call.PassShot) + ".PCK");
    // dummy01.nra and dummy02.nra are joined at the end of the call. An ordinary reflection writes
    // both itself, one per leg. The exploding reflector writes 02 in its kind 3 pass and 01 in its
    // kind 4 pass, so kind 3 has to run first.
    run.rayName = ProjectPath("ASCII/dummy01.nra");
    if (call.PassKind == 3) {
      run.rayName = ProjectPath("ASCII/dummy02.nra");
    } else {
      // A reflection's ray points are written more densely: a step of 5 becomes 2, a step of 1
      // stays 1, and smoothing asks for every point.
      rec.OutputStep = rec.SmoothRays ? 1 : std::max(rec.OutputStep / 2, 1);
      // The kind 4 picks go to a file of their own, so they do not overwrite those the kind 3 pass
      // wrote for the same shot.
      if (call.PassKind == 4) run.pickName = ProjectPath("LINEDATA/dummy01.PCK");
    }
  }

  // Points: copies of the caller's lists.
  run.IX.assign(kMaxRasterPointList + 1, 0);
  run.IZ.assign(kMaxRasterPointList + 1, 0);
  for (std::size_t i = 1; i < run.IX.size(); ++i) {
    if (i < call.PointColumns.size()) run.IX[i] = call.PointColumns[i];
    if (i < call.PointRows.size()) run.IZ[i] = call.PointRows[i];
  }
  // In mode 0 the source comes from its coordinates, and entries 2 onwards from the caller are
  // kept just for a reflection, as reflector points. The other modes take the caller's raster
  // points as they are.
  if (call.Mode == 0) {
    if (!run.PlaceSource()) return;
    if (run.reflection)
      run.npoints = call.PointCount;
    else if (!run.PlaceReceivers())
      return;
  } else {
    run.npoints = call.PointCount;
  }
  // Caller-given points must lie in the raster with its border.
  for (std::int32_t k = 1; k <= run.npoints; ++k)
    if (run.IX[k] < 1 || run.IX[k] > run.NX || run.IZ[k] < 1 || run.IZ[k] > run.NZ) {
      Fail(failed, k == 1 ? "source outside model - please check" : "receiver outside model - please check");
      return;
    }
  // PrepareSecondPass overwrites entry 1 with a reflector point, so the real source is kept for
  // the outputs.
  const std::int32_t firstSourceX = run.IX[1], firstSourceZ = run.IZ[1];

  // Allocation, measured before it is made.
  try {
    // Given times carry the slowness: the copy is the slowness raster, in
    // one pass instead of clearing it first.
    const bool slownessInTimes = (call.Mode == 1 || call.Mode == 2) && call.Times &&
                                 call.Times->NX == run.NX && call.Times->NZ == run.NZ;
    if (slownessInTimes) {
      // The slowness moves over without a copy; the time raster takes the
      // work raster's memory, which a caller computing shot after shot
      // keeps, instead of new pages.
      run.S.Values.swap(call.Times->Values);
      run.S.NX = run.NX, run.S.NZ = run.NZ;
      try {
        ReserveRasterValues(call.Times->Values, run.S.Values.size());
        call.Times->Values.resize(run.S.Values.size());
      } catch (const std::bad_alloc&) {
        // Gives the slowness back to the caller's time raster when memory runs out, then lets the
        // outer handler report it.
        run.S.Values.swap(call.Times->Values);
        throw;
      }
    } else {
      run.S.Resize(run.NX, run.NZ, 0.0f);
    }
    if (call.Mode == 0 && !call.Times) {
      run.ownT.Resize(run.NX, run.NZ, 0.0f);
      run.T = &run.ownT;
    } else {
      run.T = call.Times;
      if (!run.T) {
        failed = true;
        return;
      }
      if (run.T->NX != run.NX || run.T->NZ != run.NZ) {
        // In modes 1 and 2 the raster carries the input, so a wrong size is an error. In the other
        // modes it merely receives times and can be resized.
        if (call.Mode == 1 || call.Mode == 2) {
          Fail(failed, "error during reading file " + run.slownessName);
          return;
        }
        run.T->Resize(run.NX, run.NZ, 0.0f);
      }
    }
  } catch (const std::bad_alloc&) {
    Fail(failed, "out of memory");
    return;
  }
  run.rays = call.Rays ? call.Rays : &run.ownRays;
  if (!run.AllocateRays()) return;

  if (!run.ReadSlowness()) return;
  if (run.reflection && (call.Mode == 0 || call.Mode == 5)) run.ReplaceBeyondReflector();
  run.ResetTimes();

  if (exploding) {
    // Uses the reflector points in entries 2 onwards, so it must come before PlaceReceivers
    // replaces them. Clearing reflection then skips the two-leg branch below.
    run.PrepareSecondPass(call.PassKind);
    run.reflection = false;
    if (!run.PlaceReceivers() || !run.AllocateRays()) return;
  }
  run.Expand();

  if (exploding) {
    // The expansion gives the one-way time from the reflector; the way there and back is twice
    // that, so 35 becomes 70.
    for (float& t : run.T->Values)
      t = 2 * t;
  } else if (run.reflection) {
    if (rec.CalculateRays && rec.RayTracingKind != 2) {
      // The first leg's rays need the times from the source, which PrepareSecondPass is about to
      // clear, so they are traced and written now.
      run.TraceRays(false);
      if (run.WritesFiles() && !run.WriteRays()) return;
    }
    run.rayName = ProjectPath("ASCII/dummy02.nra");
    const double tmin = run.PrepareSecondPass(call.PassKind);
    rec.OutputStep = savedStep <= 0 ? 1 : savedStep;
    // S holds the first pass's times at this point. The slowness must be read and the far side
    // replaced again while the reflector points are still listed; after that the receivers may
    // take their place.
    if (!run.ReadSlowness()) return;
    run.ReplaceBeyondReflector();
    if (!run.PlaceReceivers() || !run.AllocateRays()) return;
    run.Expand();
    // Puts back what was subtracted from the start times: with tmin = 25, a receiver reached 18
    // after the restart gets 43.
    for (float& t : run.T->Values)
      t = static_cast<float>(t + tmin);
    run.IX[1] = firstSourceX, run.IZ[1] = firstSourceZ;
  }

  if (rec.RayTracingKind != 2) {
    if (run.WritesFiles()) {
      TComputedPickOptions o;
      o.OutputStep = rec.OutputStep;
      o.DepthIntoZ = call.DepthIntoZ;
      o.PassShot = call.PassShot;
      o.ShotNumber = call.ShotNumber;
      o.ReceiverXStart = rec.ReceiverXStart, o.ReceiverZStart = rec.ReceiverZStart;
      o.ReceiverXEnd = rec.ReceiverXEnd, o.ReceiverZEnd = rec.ReceiverZEnd;
      o.DistanceDimension = kDefaultDistanceDimensionItems[Settings.Dialog.ModDefDistDim == 1 ? 1 : 0];
      o.TimeDimension = ModelParameters.WaveCode > 9 ? "ms" : "ns";
      if (!WriteComputedPickFile(run.pickName, run.Context(), o)) failed = true;
    }
    if (rec.CalculateRays) {
      run.TraceRays(rec.SmoothRays && call.PassShot == 0);
      if (run.WritesFiles()) {
        if (!run.WriteRays()) return;
        // The kind 3 pass stops short of joining, since its partner file is written by the kind 4
        // pass. A failed join sets failed just when dummy02.nra exists.
        if (call.PassShot >= 1 && call.PassKind != 3) {
          const std::string result =
              ProjectPath("ASCII/" + out + "R" + std::to_string(call.PassShot) + ".NRA");
          if (!MergeReflectionRayFiles(ProjectPath("ASCII/dummy01.nra"), ProjectPath("ASCII/dummy02.nra"),
                                       result, call.PassKind) &&
              platform::FileExists(ProjectPath("ASCII/dummy02.nra")))
            failed = true;
        }
      }
    }
  } else {
    // RayTracingKind 2 gives neither picks nor rays; the times are handed on to one of the two
    // wavefront rasters, and a missing raster is passed over without an error.
    TFDRaster* w = call.FirstWavefront ? call.WavefrontRaster1 : call.WavefrontRaster2;
    if (w) AccumulateWavefrontTimes(*run.T, call.WavefrontOffset, *w);
  }
  // An exploding pass gets here with the reduced step still set, so the caller's step is put back,
  // or 1 if it was not positive.
  if (call.PassShot >= 1) rec.OutputStep = savedStep <= 0 ? 1 : savedStep;
}

bool KeepEarlierTravelTimes(TotalLineGraphRecord& first, std::int32_t firstCount,
                            const TotalLineGraphRecord& second, std::int32_t secondCount) {
  const std::int32_t n = UsablePickCount(first, firstCount);
  // Both sets must have equal counts with every pick usable: 40 picks of which 38 are usable are
  // refused. All tests come before the first write, so a refusal changes nothing.
  if (firstCount != secondCount || n != firstCount || UsablePickCount(second, secondCount) != n) return false;
  for (std::int32_t i = 1; i <= n; ++i) PickAt(first, i).Time = std::min(PickAt(first, i).Time, PickAt(second, i).Time);
  return true;
}
