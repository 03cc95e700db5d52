/*
 * Computes first-arrival times from each source position to the points of a square grid and stores
 * them for lookup by source and grid column. BuildCurvedRayTables sizes the tables, picks memory
 * or a scratch file, and lets TBuild run one or more computations per source; Column then hands
 * back one grid column at a time. The velocity file must be on disk before the build, already
 * moved by ShiftVelocityFileByTopography where there is topography. A time of 0 means that no time
 * is known. Release deletes the scratch file and empties the tables.
 */
#include "processing/PrestackCurvedRays.h"

#include "datafile/KeptHeaderGlobals.h"
#include "datafile/FileHeader.h"
#include "datafile/ProfileRange.h"
#include "datafile/TraceRecord.h"
#include "model/HeaderState.h"
#include "model/Settings.h"
#include "model/TomographyParameters.h"
#include "platform/BinaryFile.h"
#include "platform/Dialogs.h"
#include "platform/Paths.h"
#include "platform/SafeRewrite.h"
#include "traveltimes/FDTraveltimes.h"

#include <algorithm>
#include <cmath>
#include <new>

namespace {

std::size_t U(std::int64_t i) { return static_cast<std::size_t>(i); }

std::string ProjectFile(const std::string& name) {
  return platform::JoinPath(Settings.ProjectDirectory, name);
}

std::int32_t GridRows(const TCurvedRayGrid& g) { return g.Nz + g.ExtraRows; }

// The grid row of table row 1 (the surface) in column c.
std::int32_t SurfaceRow(const TCurvedRayGrid& g, std::int32_t c) {
  if (c < 1 || c >= static_cast<std::int32_t>(g.SurfaceRows.size())) return 1;
  return std::clamp(g.SurfaceRows[U(c)], 1, GridRows(g));
}

// The grid column at or left of x, held within the grid: with X0 10 and Dx 0.5, x = 11.3 gives
// 2.6, cut to 2, so column 3.
std::int32_t LineColumn(const TCurvedRayGrid& g, double x) {
  return std::clamp(static_cast<std::int32_t>(std::trunc((x - g.X0) / g.Dx)) + 1, 1, g.Nx);
}

// One first-arrival computation on the grid cut at `rows` from the source
// at (column, row).
bool RunFirstArrivals(const TCurvedRayGrid& g, std::int32_t rows, std::int32_t column, std::int32_t row,
                      TFDRaster& times) {
  TRayParameterRecord rec;
  InitRayParameterRecord(rec);
  rec.XMin = g.X0;
  rec.XMax = g.X0 + (g.Nx - 1) * g.Dx;
  rec.ZMin = 0;
  rec.ZMax = (rows - 1) * g.Dx;
  rec.RasterIncrement = g.Dx;
  rec.Nx = g.Nx - 1;
  rec.Nz = rows - 1;
  rec.WaveCode = g.UnitCode;
  rec.OutputStep = 1;
  rec.Iterations = 1;
  rec.CalculateRays = 0;
  rec.ExactRays = 0;
  TFDTraveltimeCall call;
  call.Parameters = &rec;
  call.Mode = 5;
  call.Times = &times;
  call.PointCount = 1;
  call.PointColumns = {0, column};
  call.PointRows = {0, row};
  bool failed = false;
  ComputeFDTraveltimes(call, failed);
  return !failed;
}

// A progress line; true when the run is to stop.
bool Progress(TStatusMemo& memo, const std::string& text, bool& stop) {
  memo.ReplaceLastLine(text);
  ProcessingStatus.ProgressBar1.StepIt();
  ProcessingStatus.ProcessMessages();
  if (ProcessingStatus.CancelRequested) stop = true;
  return stop;
}

} // namespace

std::string CurvedRayTimeFileName() { return ProjectFile("DUMMYFILE.TIM"); }

TCurvedRayTables::~TCurvedRayTables() { Release(); }

// The file is closed before it is removed; the zeroed source counts make Column answer with zeros
// from then on.
void TCurvedRayTables::Release() {
  if (file_) {
    std::fclose(file_);
    file_ = nullptr;
    std::remove(fileName_.c_str());
  }
  shot_ = {};
  receiver_ = {};
  shotSources_ = receiverSources_ = 0;
}

// Index of entry 0 of a column; table row r stands r entries further on. Sources and columns count
// from 1, so the slots for 0 stay unused: with Nx = 3 and Nz = 4, source 1, column 2 starts at (1
// * 4 + 2) * 5 = 30.
std::size_t TCurvedRayTables::Slot(std::int32_t s, std::int32_t c) const {
  return (U(s) * U(g_.Nx + 1) + U(c)) * U(g_.Nz + 1);
}

void TCurvedRayTables::Column(bool receiver, std::int32_t s, std::int32_t c, std::vector<float>& column) {
  column.assign(U(g_.Nz) + 1, 0.0f);
  // When the receivers do not lie along depth there is no receiver table, and the shot table
  // answers for them: for two surface lines a time is the same in both directions.
  receiver = receiver && g_.ReceiversAlongDepth;
  const std::int32_t sources = receiver ? receiverSources_ : shotSources_;
  if (s < 1 || s > sources || c < 1 || c > g_.Nx) return;
  if (!file_) {
    const std::vector<float>& table = receiver ? receiver_ : shot_;
    if (table.size() < Slot(s, c) + U(g_.Nz) + 1) return;
    std::copy_n(table.begin() + static_cast<std::ptrdiff_t>(Slot(s, c)) + 1, g_.Nz, column.begin() + 1);
    return;
  }
  // File records are packed without the unused slots, shot sources first and receiver sources
  // after them. With Nx = 3 and Nz = 4, shot source 2, column 1 is record 3, at byte 3 * 4 * 4 =
  // 48.
  const std::int64_t record =
      (receiver ? std::int64_t{shotSources_} * g_.Nx : 0) + std::int64_t{s - 1} * g_.Nx + (c - 1);
  if (std::fseek(file_, static_cast<long>(record * g_.Nz * 4), SEEK_SET) != 0 ||
      std::fread(column.data() + 1, 4, U(g_.Nz), file_) != U(g_.Nz))
    std::fill(column.begin(), column.end(), 0.0f);
}

namespace {

// The building of one run: the tables and where each computation stores.
struct TBuild {
  const TCurvedRayGrid& g;
  TCurvedRayTables& t;
  std::vector<float>& shot;
  std::vector<float>& receiver;
  std::FILE* file;
  const std::string& fileName;
  TFDRaster times;
  std::vector<float> record;

  std::size_t Slot(std::int32_t s, std::int32_t c) const { return (U(s) * U(g.Nx + 1) + U(c)) * U(g.Nz + 1); }
  // Table row r of column c from the grid of the last computation.
  float Time(std::int32_t c, std::int32_t r) const {
    // Table rows count from the surface of the column, grid rows from the top of the grid: with
    // the surface in grid row 3, table row 3 is grid row 5.
    const std::int32_t k = SurfaceRow(g, c) + r - 1;
    if (k < 1 || k > times.NZ) return 0.0f;
    const float v = times.At(c, k);
    return v < kUnreachedTime ? v : 0.0f;
  }
  // Whole columns of source s (fast mode, or a computation that serves
  // every row).
  bool StoreColumns(bool toReceiver, std::int32_t s) {
    std::vector<float>& table = toReceiver ? receiver : shot;
    for (std::int32_t c = 1; c <= g.Nx; ++c) {
      if (file) {
        for (std::int32_t r = 1; r <= g.Nz; ++r)
          record[U(r - 1)] = Time(c, r);
        // Records go out one after another with no seek, so sources have to be stored in rising
        // order, shots before receivers, to match the positions Column works out.
        if (std::fwrite(record.data(), 4, U(g.Nz), file) != U(g.Nz)) {
          platform::ShowErrorOk("error during writing file " + fileName);
          return false;
        }
        continue;
      }
      for (std::int32_t r = 1; r <= g.Nz; ++r)
        table[Slot(s, c) + U(r)] = Time(c, r);
    }
    return true;
  }
  // Slow mode: the grid was cut at grid row `cut`; only the points in that
  // row take their time from it.
  void StoreCutRow(bool toReceiver, std::int32_t s, std::int32_t cut) {
    std::vector<float>& table = toReceiver ? receiver : shot;
    for (std::int32_t c = 1; c <= g.Nx; ++c) {
      // The inverse of the row sum in Time: cut 5 and surface row 3 give table row 3. Columns
      // whose surface lies below the cut get r < 1 and are passed over.
      const std::int32_t r = cut - SurfaceRow(g, c) + 1;
      if (r >= 1 && r <= g.Nz) table[Slot(s, c) + U(r)] = Time(c, r);
    }
  }
  // The times from one source at (column, row) into source slot s.
  bool Source(bool toReceiver, std::int32_t s, std::int32_t column, std::int32_t row, bool wholeGrid) {
    const std::int32_t rows = GridRows(g);
    // A computation on the uncut grid serves a whole source. The cut runs begin at the source's
    // own row, so points above that row keep the 0 the table was filled with.
    if (!g.Slow || wholeGrid) {
      if (!RunFirstArrivals(g, rows, column, row, times)) return false;
      return StoreColumns(toReceiver, s);
    }
    for (std::int32_t cut = row; cut <= rows; ++cut) {
      if (!RunFirstArrivals(g, cut, column, row, times)) return false;
      StoreCutRow(toReceiver, s, cut);
    }
    return true;
  }
};

} // namespace

bool BuildCurvedRayTables(const TCurvedRayGrid& g, std::uint64_t availableBytes, TCurvedRayTables& tables,
                          TStatusMemo& memo, bool& stop) {
  tables.Release();
  tables.g_ = g;
  if (g.Nx < 1 || g.Nz < 1 || !(g.Dx > 0)) {
    stop = true;
    return false;
  }
  tables.shotSources_ = g.ShotsAlongDepth ? g.Nz : g.Nx;
  tables.receiverSources_ = g.ReceiversAlongDepth ? g.Nz : 0;
  // Bytes for one source with the unused slots included: Nx = 99 and Nz = 49 take 4 * 100 * 50 =
  // 20000, and 99 surface sources plus the unused one come to 2000000 bytes.
  const std::uint64_t perSource = 4ull * U(g.Nx + 1) * U(g.Nz + 1);
  const std::uint64_t needed =
      perSource * (U(tables.shotSources_) + 1 + (g.ReceiversAlongDepth ? U(tables.receiverSources_) + 1 : 0));
  const bool short_ = availableBytes != 0 && availableBytes < needed;
  // The file suits fast mode because that writes full columns in sequence; slow mode fills one row
  // of points per cut, scattered over the columns, and therefore stays in memory.
  if (short_ && !g.Slow) {
    tables.fileName_ = CurvedRayTimeFileName();
    tables.file_ = std::fopen(tables.fileName_.c_str(), "w+b");
    if (!tables.file_) {
      platform::ShowErrorOk("error during writing file " + tables.fileName_);
      stop = true;
      return false;
    }
  } else if (short_) {
    const std::string text = "needed memory of " + std::to_string(needed / 1048576) +
                             " Mbyte exceeds virtual available memory - do you want to proceed nevertheless?";
    if (platform::Dialogs::MessageDlg(text, platform::TMsgDlgType::Confirmation, platform::mbYesNo) !=
        platform::mrYes) {
      stop = true;
      return false;
    }
  }
  try {
    if (!tables.file_) {
      tables.shot_.assign(perSource / 4 * (U(tables.shotSources_) + 1), 0.0f);
      if (g.ReceiversAlongDepth)
        tables.receiver_.assign(perSource / 4 * (U(tables.receiverSources_) + 1), 0.0f);
    }
  } catch (const std::bad_alloc&) {
    tables.Release();
    platform::ShowErrorOk("not enough RAM");
    stop = true;
    return false;
  }
  TBuild b{g, tables, tables.shot_, tables.receiver_, tables.file_, tables.fileName_, {}, {}};
  b.record.assign(U(g.Nz), 0.0f);
  const auto fail = [&] {
    tables.Release();
    stop = true;
    return false;
  };
  const bool crosshole = g.ShotsAlongDepth && g.ReceiversAlongDepth;
  if (g.ShotsAlongDepth) {
    const std::int32_t column = LineColumn(g, g.FirstShotX);
    for (std::int32_t k = 1; k <= g.Nz; ++k) {
      if (!b.Source(false, k, column, SurfaceRow(g, column) + k - 1, crosshole)) return fail();
      if (Progress(memo,
                   "performing shot raytracing for trace no: " + std::to_string(k) + " of " +
                       std::to_string(g.Nz) + " traces",
                   stop))
        return fail();
    }
  } else {
    for (std::int32_t i = 1; i <= g.Nx; ++i) {
      if (!b.Source(false, i, i, SurfaceRow(g, i), false)) return fail();
      if ((g.Slow || i % 2 == 0 || i == g.Nx) &&
          Progress(memo,
                   "performing raytracing for trace no: " + std::to_string(i) + " of " +
                       std::to_string(g.Nx) + " traces",
                   stop))
        return fail();
    }
  }
  if (g.ReceiversAlongDepth) {
    const std::int32_t column = LineColumn(g, g.FirstReceiverX);
    for (std::int32_t k = 1; k <= g.Nz; ++k) {
      if (!b.Source(true, k, column, SurfaceRow(g, column) + k - 1, crosshole)) return fail();
      if (Progress(memo,
                   "performing receiver raytracing for trace no: " + std::to_string(k) + " of " +
                       std::to_string(g.Nz) + " traces",
                   stop))
        return fail();
    }
  }
  // Pushes out buffered records so that a full disk shows up here and not as missing times during
  // the lookups.
  if (tables.file_ && std::fflush(tables.file_) != 0) {
    platform::ShowErrorOk("error during writing file " + tables.fileName_);
    return fail();
  }
  return true;
}

bool ShiftVelocityFileByTopography(const std::string& velocityFile,
                                   const std::vector<std::int32_t>& surfaceRows) {
  // Reading the velocity file's header overwrites the shared Header globals; Restore puts them
  // back on the failing path as well.
  TKeptHeaderGlobals kept;
  Header.ParameterFileName = ParameterFileNameOf(velocityFile);
  ReadFileHeaderRecord(1, 0, 0);
  const std::int32_t traces = Header.TraceCount, samples = Header.SamplesPerTrace;
  const std::int32_t length = TraceRecordLength();
  bool ok = !Header.HeaderReadFailed && traces > 0 && samples > 0 && samples <= kMaxSamples;
  std::string bytes;
  platform::TBinaryFile in;
  if (ok) {
    in.Assign(velocityFile);
    ok = in.OpenRead(length);
    in.IOResult();
  }
  std::vector<float> shifted(U(samples > 0 ? samples : 0) + 1, 0.0f);
  for (std::int32_t i = 1; ok && i <= traces; ++i) {
    ReadTraceRecord(in, TraceIo.TraceSamples.data(), samples);
    ok = !TraceIo.TraceReadShort && in.IOResult() == 0;
    if (!ok) break;
    // The surface of the column moves to its surface row.
    const std::int32_t row = i < static_cast<std::int32_t>(surfaceRows.size()) ? surfaceRows[U(i)] : 1;
    // e is the number of samples the trace moves down: surface row 4 gives e = 3, so samples 1 to
    // 4 take old sample 1 and sample 5 takes old sample 2. The deepest e samples drop out.
    const std::int32_t e = std::clamp(row - 1, 0, samples - 1);
    for (std::int32_t j = 1; j <= samples; ++j)
      shifted[U(j)] = TraceIo.TraceSamples[U(j > e ? j - e : 1)];
    std::string record(U(length), '\0');
    BuildTraceRecord(shifted.data(), TraceIo.TraceHeader(), TraceIo.TraceSamples16()[0], samples,
                     reinterpret_cast<unsigned char*>(record.data()));
    // The shifted records are gathered in memory and written after the last trace was read and the
    // input closed, so a reading error leaves the file as it was.
    bytes += record;
  }
  in.Close();
  in.IOResult();
  kept.Restore();
  if (!ok) {
    platform::ShowErrorOk("error during reading file " + velocityFile);
    return false;
  }
  if (!platform::WriteFileSafely(velocityFile, bytes)) {
    platform::ShowErrorOk("error during writing file " + velocityFile);
    return false;
  }
  return true;
}
