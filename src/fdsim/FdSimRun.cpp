/*
 * Carries one finite-difference run from the communication file to finished output files. The
 * communication file gives a plan of paths, the plan gives a parameter record and rasters, and
 * these pass size, memory, stability and geometry checks before the simulation is set up. A
 * recording closure then samples the fields at regular steps, straight into scratch files or, for
 * a receiver line, into memory until the last step. Finally the scratch files are closed, joined
 * by encoded header files and handed over in a single commit. The global Header and TraceIo
 * records are working storage along the way, so they are refilled before the calls that write from
 * them.
 */
#include "fdsim/FdSimRun.h"

#include "datafile/FileHeader.h"
#include "datafile/TraceRecord.h"
#include "fdsim/FdSimulation.h"
#include "fdsim/FdSimulation3D.h"
#include "fdsim/SourceWavelet.h"
#include "model/FDParameterFile.h"
#include "model/HeaderGlobals.h"
#include "modelling/FDRasterFiles.h"
#include "platform/BinaryFile.h"
#include "platform/Paths.h"
#include "platform/ProfileCommit.h"
#include "platform/SafeRewrite.h"
#include "platform/SystemMemory.h"
#include "platform/TextFile.h"
#include "processing/TraceLoopWorkers.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>

namespace {

// Upper bound on receivers of a line and on traces of a wavefield profile. In the second case 1001
// frames of 1001 columns make 1002001 traces and pass, 1100 by 1000 are refused; the bound also
// lets the product fit the 32-bit trace count of the header.
constexpr std::int64_t kMaxProfileTraces = 1048576;

enum TExit { Done = 0, Foreign = 1, Parameters = 2, Rasters = 3, Refused = 4, WriteFailed = 5, Cancelled = 6 };

// The cast to unsigned char matters: toupper is undefined for the negative values a plain char can
// take with accented letters.
std::string Upper(std::string s) {
  for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return s;
}

// The size test has to come first, because for a string shorter than the tail the subtraction
// would wrap and substr would throw.
bool EndsWithCaseBlind(const std::string& s, const std::string& tail) {
  return s.size() >= tail.size() && Upper(s.substr(s.size() - tail.size())) == Upper(tail);
}

// Six significant digits, so 0.0123456789 reads 0.0123457. The text form of the wavefield header
// uses it as well as the messages.
std::string Number(double v) {
  char b[64];
  std::snprintf(b, sizeof b, "%.6g", v);
  return b;
}

// The folder of a file and the file's own name; false for a name that
// climbs out of its folder or has none.
bool SplitName(const std::string& path, std::string& folder, std::string& file) {
  const std::filesystem::path p(path);
  file = p.filename().string();
  folder = p.parent_path().string();
  // A bare name such as A.FDR has an empty parent path and fails here, so a path that passes names
  // a folder.
  if (file.empty() || file == "." || file == ".." || folder.empty()) return false;
  // The file name shows just the last part; a ".." in the middle, as in P/MODEL/../A.FDR, is found
  // by walking the parts.
  for (const auto& part : p)
    if (part == "..") return false;
  return true;
}

// The raster index is the File number of the table in RunFdSimulation, and the output index is
// what OutputLine returns. Reordering either array means changing those too.
struct TPlan {
  std::string Project;
  std::string ParameterFile;
  std::string Rasters[5]; // FDP FDS FDD FDQ FDI
  std::string Outputs[6];
};

// Lines 1-6 name the parameter file and rasters of one model in a MODEL
// folder; lines 7-12 the outputs, inside the project.
bool ReadCommunicationFile(const std::string& path, TPlan& plan, std::string& message) {
  std::vector<std::string> lines;
  if (!platform::ReadTextLines(path, lines)) {
    message = "FD communication file " + path + " not found";
    return false;
  }
  // Trailing blanks would defeat the extension test and end up in the file names.
  for (std::string& l : lines)
    while (!l.empty() && (l.back() == ' ' || l.back() == '\t')) l.pop_back();
  static const char* const ext[6] = {".FDR", ".FDP", ".FDS", ".FDD", ".FDQ", ".FDI"};
  // Lines after the twelfth are ignored. From here on ok guards the indexing, since the loop and
  // the folder test run only while it holds.
  bool ok = lines.size() >= 12;
  std::string base;
  for (int i = 0; ok && i < 6; ++i) {
    const std::string& l = lines[static_cast<std::size_t>(i)];
    ok = EndsWithCaseBlind(l, ext[i]);
    // The first line sets the base that the five rasters must repeat. The extension may differ in
    // case but the base may not: beside P/MODEL/A.FDR, P/MODEL/A.fdp passes and P/MODEL/a.FDP does
    // not.
    const std::string b = ok ? l.substr(0, l.size() - 4) : "";
    if (i == 0) base = b;
    ok = ok && b == base;
  }
  std::string folder, file;
  ok = ok && SplitName(lines[0], folder, file) && Upper(std::filesystem::path(folder).filename().string()) == "MODEL";
  if (!ok) {
    message = "foreign FD communication file " + path;
    return false;
  }
  plan.Project = std::filesystem::path(folder).parent_path().string();
  plan.ParameterFile = lines[0];
  for (int i = 0; i < 5; ++i) plan.Rasters[i] = lines[static_cast<std::size_t>(i) + 1];
  for (int i = 0; i < 6; ++i) {
    const std::string& out = lines[static_cast<std::size_t>(i) + 6];
    std::string f, n;
    bool inside = SplitName(out, f, n) && n.find('~') == std::string::npos;
    if (inside) {
      const std::string sub = Upper(std::filesystem::path(f).filename().string());
      // The file must sit directly in one of the three folders. With project P, P/ROHDATA/X.DAT
      // passes, while P/ROHDATA/SUB/X.DAT fails because its folder is SUB.
      inside = (sub == "ROHDATA" || sub == "ASCII" || sub == "MODEL") &&
               platform::SamePath(std::filesystem::path(f).parent_path().string(), plan.Project);
    }
    if (!inside) {
      message = "output file " + out + " lies outside the project " + plan.Project;
      return false;
    }
    plan.Outputs[i] = out;
  }
  return true;
}

// The wavelet lines after the 49 values of a parameter file.
std::vector<float> ReadWavelet(const std::string& path) {
  std::vector<std::string> lines;
  std::vector<float> w;
  // Index 49 holds the sample count and the samples start at index 50, so a file of fewer than 50
  // lines has no wavelet and gives an empty result.
  if (!platform::ReadTextLines(path, lines) || lines.size() < 50) return w;
  const long n = std::strtol(lines[49].c_str(), nullptr, 10);
  // Reading ends at the stated count, the sample limit or the end of the file, whichever comes
  // first. A count that is negative or not a number yields no samples.
  for (long i = 0; i < n && i < kMaxWaveletSamples && 50 + static_cast<std::size_t>(i) < lines.size(); ++i)
    w.push_back(std::strtof(lines[50 + static_cast<std::size_t>(i)].c_str(), nullptr));
  return w;
}

// The file size is compared before anything is allocated or parsed, so a raster of another model
// is reported with both sizes. The record holds intervals, hence the + 1 for the point counts in
// the message and the buffer.
bool ReadRaster(const std::string& path, const TFDParameterRecord& rec, std::int32_t slices, std::vector<float>& values,
                std::int32_t threads, std::string& message) {
  const std::string resolved = platform::ResolveExisting(path);
  std::error_code ec;
  const auto size = std::filesystem::file_size(resolved, ec);
  if (ec) {
    message = "rasterfile " + path + " not found";
    return false;
  }
  const std::int64_t expected = ExpectedRasterFileSize(rec.Nx, rec.Nz, slices, 12);
  if (static_cast<std::int64_t>(size) != expected) {
    message = "size of rasterfile " + path + " not correct: " + std::to_string(size) + " bytes, " +
              std::to_string(expected) + " expected for Nx " + std::to_string(rec.Nx + 1) + ", Nz " +
              std::to_string(rec.Nz + 1) + (slices > 1 ? ", Ny " + std::to_string(slices) : std::string());
    return false;
  }
  TRasterColumnReader reader;
  const std::int32_t rows = rec.Nz + 1;
  const std::int64_t columns = static_cast<std::int64_t>(rec.Nx + 1) * slices;
  // Values lie column by column with depth running fastest, and slices follow one another: point
  // (column, row) of slice s is at (s * (Nx + 1) + column) * rows + row.
  values.assign(static_cast<std::size_t>(columns) * static_cast<std::size_t>(rows), 0.0f);
  bool ok = reader.Open(resolved, 12) && reader.ReadColumns(values.data(), rows, columns, threads);
  // A single NaN or infinity would spread through the whole field as the steps go on, so it counts
  // as an unreadable raster.
  ok = ok && std::all_of(values.begin(), values.end(), [](float v) { return std::isfinite(v); });
  if (!ok) message = "rasterfile " + path + " not readable";
  return ok;
}

// Index of the output line (0..5) of a component.
int OutputLine(const std::string& c) {
  static const char* const em[6] = {"EX", "EY", "EZ", "HX", "HY", "HZ"};
  if (c == "WZ" || c == "PT" || c == "SH") return 0;
  if (c == "UX") return 1;
  for (int i = 0; i < 6; ++i)
    if (c == em[i]) return i;
  return -1;
}

// A field value in a fixed field of ten characters, as the wavefield
// import cuts it.
void AppendWavefieldField(std::string& line, float v) {
  char b[32];
  // The negated comparison turns NaN into 0 along with tiny values. A number such as -1.234e-05
  // fills the ten characters exactly, so neighbours may touch without a blank between them.
  if (!(std::fabs(v) >= 1e-30f)) v = 0;
  std::snprintf(b, sizeof b, "%10.3e", static_cast<double>(v));
  line += b;
}

// One output under its scratch name: a data file of trace records, or text.
struct TOutput {
  // Either Data or Text is open, never both. A non-empty Scratch means the output still owns that
  // file on disk and Drop must delete it; the destructor closes the text file but deletes nothing.
  // Failed stays set once a write has gone wrong.
  std::string Component, Target, Scratch;
  std::unique_ptr<platform::TBinaryFile> Data;
  std::FILE* Text = nullptr;
  bool Failed = false;
  ~TOutput() {
    if (Text) std::fclose(Text);
  }
  bool Write(const std::string& s) {
    // For a data output Text is null, so nothing is written and the call just returns the state so
    // far.
    if (Text && std::fwrite(s.data(), 1, s.size(), Text) != s.size()) Failed = true;
    return !Failed;
  }
};

// Files are closed before they are deleted, since Windows refuses to delete an open one. Setting
// Text to null keeps the destructor from closing it a second time.
void Drop(std::vector<std::unique_ptr<TOutput>>& outs) {
  for (auto& o : outs) {
    if (o->Text) std::fclose(o->Text), o->Text = nullptr;
    if (o->Data) o->Data->Close();
    if (!o->Scratch.empty()) platform::DeleteFile(o->Scratch);
  }
}

} // namespace

int RunFdSimulation(const std::string& communicationFile, const TFdRunHooks& hooks, std::string& message) {
  TPlan plan;
  if (!ReadCommunicationFile(communicationFile, plan, message)) return Foreign;
  TFDParameterRecord rec;
  if (!platform::FileExists(plan.ParameterFile) || !ReadFDParameterFile(rec, platform::ResolveExisting(plan.ParameterFile))) {
    message = "FD-parameter file " + plan.ParameterFile + " not found";
    return Parameters;
  }
  // A record without a z increment takes the one of x, which then passes the test for equal
  // increments.
  if (rec.DeltaZ <= 0) rec.DeltaZ = rec.DeltaX;
  // Written as !(x > 0) the tests also turn down NaN. The increments may differ by one part in a
  // million, which leaves room for float rounding.
  if (!(rec.DeltaX > 0) || rec.Nx < 1 || rec.Nz < 1 || !(rec.DeltaT > 0) || !(rec.TMax > 0) ||
      std::fabs(rec.DeltaZ - rec.DeltaX) > 1e-6f * rec.DeltaX) {
    message = "FD-parameter file " + plan.ParameterFile +
              " not valid: raster increment, raster size, time increment and time range must be positive, "
              "the increments in x and z equal";
    return Parameters;
  }
  const bool em = rec.WaveCode < 10;
  const bool exploding = rec.SourceType == 2;
  // Rounded to the nearest whole step: a range of 100 with an increment of 0.3 gives 333 steps.
  const std::int64_t steps = std::llround(rec.TMax / rec.DeltaT);
  // A scaling of 0 or below counts as 1; both values are used as divisors further down.
  const std::int32_t xzs = std::max(rec.XZScaling, 1), ts = std::max(rec.TimeScaling, 1);
  const std::int64_t columns = static_cast<std::int64_t>(rec.Nx) + 1, rows = static_cast<std::int64_t>(rec.Nz) + 1;
  const bool threeD = rec.DimensionCode == 11;
  // The upper bound keeps Ny + 1 and the sums built on it inside 32 bits.
  if (threeD && (rec.Ny < 0 || rec.Ny >= INT32_MAX / 2)) {
    message = "FD-parameter file " + plan.ParameterFile + " not valid: raster size in y";
    return Parameters;
  }
  const std::int32_t slices = threeD ? rec.Ny + 1 : 1;
  if (steps > INT32_MAX || steps < 1) {
    message = "time range " + Number(rec.TMax) + " and time increment " + Number(rec.DeltaT) + " give no usable number of steps";
    return Parameters;
  }
  // Rasters.
  TFdRasterValues rasters;
  rasters.Columns = static_cast<std::int32_t>(columns), rasters.Rows = static_cast<std::int32_t>(rows);
  rasters.Slices = slices;
  // Which rasters a wave code needs: P1 is not read for code 12, P2 not for code 11, the strength
  // just for an exploding reflector and the phase when that is also electromagnetic. A raster not
  // read stays empty, and the simulation takes a fallback value for it.
  struct TNeed {
    int File;
    std::vector<float>* Values;
    bool Needed;
  } const needs[5] = {{0, &rasters.P1, rec.WaveCode != 12},
                      {1, &rasters.P2, rec.WaveCode != 11},
                      {2, &rasters.P3, true},
                      {3, &rasters.Strength, exploding},
                      {4, &rasters.Phase, exploding && em}};
  // The rasters (five values a point) and the grid with its strips (at
  // most two schemes of fields, coefficients and strip memories a node).
  const double needed = double(columns) * double(rows) * double(slices) * 5 * sizeof(float) +
                        (threeD ? TFdSimulation3D::NeededBytes(rec)
                                : double(columns + 2 * 33) * double(rows + 2 * 33) * 64);
  // The estimate is made in double because integer products could overflow, and the bound keeps
  // the cast within 64 bits. For a 2D raster of 1001 x 501 it is 1001 * 501 * 20 + 1067 * 567 * 64
  // = 48749316 bytes, about 46.5 MB.
  if (!(needed < 1.8e19) || !platform::FitsInPhysicalMemory(static_cast<std::uint64_t>(needed))) {
    message = "the FD run of " + std::to_string(columns) + " x " + std::to_string(rows) +
              (threeD ? " x " + std::to_string(slices) : std::string()) + " points would need " +
              Number(needed / 1048576.0) + " MB, more than the memory allows";
    return Refused;
  }
  const std::int32_t rasterThreads = hooks.Threads > 0 ? hooks.Threads : TraceLoopWorkerCount();
  for (const TNeed& n : needs)
    if (n.Needed && !ReadRaster(plan.Rasters[n.File], rec, slices, *n.Values, rasterThreads, message)) return Rasters;
  // Stability: the time increment against the critical one of the fastest
  // medium (half the velocities for an exploding reflector).
  double vMin = 0, vMax = 0;
  FdVelocityRange(rec, rasters, vMin, vMax);
  if (exploding) vMax /= 2;
  if (!(vMax > 0)) {
    message = "the rasters hold no velocity above 0";
    return Rasters;
  }
  // FdVelocityRange has divided seismic velocities by 1000, and the factor brings them back to the
  // raster's unit: 3000 became 3 and is 3000 again here. Electromagnetic ones go in as they are.
  const float dtCrit = ComputeDeltaTCrit(rec.DeltaX, static_cast<float>(em ? vMax : vMax * 1000), rec);
  // The small margin accepts an increment that equals the limit but for float rounding.
  if (rec.DeltaT > dtCrit * (1 + 1e-6f)) {
    message = "time increment " + Number(rec.DeltaT) + " above the stability limit " + Number(dtCrit) +
              " for dx " + Number(rec.DeltaX) + " - FD run refused";
    return Refused;
  }
  // Wavelet.
  TWaveletRequest wr;
  wr.SignalType = rec.SignalType, wr.Period = rec.SignalPeriod, wr.MinFrequency = rec.MinFrequency;
  // One sample more than there are steps: the 2D scheme looks up the wavelet by its step number
  // after counting up, so the last step reads index steps.
  wr.MaxFrequency = rec.MaxFrequency, wr.DeltaT = rec.DeltaT, wr.Steps = static_cast<std::int32_t>(steps) + 1;
  if (rec.SignalType == 3) wr.Digitized = ReadWavelet(platform::ResolveExisting(plan.ParameterFile));
  const std::vector<float> wavelet = SourceWavelet(wr, message);
  if (wavelet.empty()) return Parameters;
  // Outputs.
  const std::vector<std::string> components = FdOutputComponents(rec);
  if (components.empty()) {
    message = "no output component chosen in the FD-parameter file";
    return Parameters;
  }
  const std::int32_t mode = rec.OutputType;
  // The state before the first step is a frame too. With 1000 steps and a time scaling of 3 there
  // are 334 frames, the last at step 999.
  const std::int64_t frames = steps / ts + 1;
  // Snapshot rasters keep the raster of the .FDR; the other wavefield
  // outputs take every XZScaling-th node.
  const std::int32_t frameStep = mode == 1 ? 1 : xzs;
  // Integer division drops the columns that do not fill a whole stride: Nx 10 with stride 3 gives
  // 4 columns, at nodes 0, 3, 6 and 9.
  const std::int32_t frameColumns = static_cast<std::int32_t>(rec.Nx / frameStep + 1);
  const std::int32_t frameRows = static_cast<std::int32_t>(rec.Nz / frameStep + 1);
  // Receivers of a single line.
  struct TReceiver {
    std::int32_t Column, Row;
    double X, Z;
  };
  std::vector<TReceiver> receivers;
  const double lineLength = std::hypot(rec.ReceiverEndX - rec.ReceiverStartX, rec.ReceiverEndZ - rec.ReceiverStartZ);
  const double spacing = rec.DeltaX * xzs;
  if (mode == 3) {
    // The count is rounded and the receivers are then spread evenly from end to end. A line of 100
    // with a spacing of 3 gets 34 receivers, 100 / 33 = 3.03 apart.
    const std::int64_t count = std::llround(lineLength / spacing) + 1;
    if (count > kMaxProfileTraces) {
      message = "receiver line of " + std::to_string(count) + " receivers too long";
      return Refused;
    }
    for (std::int64_t j = 0; j < count; ++j) {
      const double f = count > 1 ? double(j) / double(count - 1) : 0;
      const double x = rec.ReceiverStartX + f * (rec.ReceiverEndX - rec.ReceiverStartX);
      const double z = rec.ReceiverStartZ + f * (rec.ReceiverEndZ - rec.ReceiverStartZ);
      // The field is read at the nearest node, while X and Z keep the exact position for the trace
      // header.
      const long c = std::lround((x - rec.XMin) / rec.DeltaX), r = std::lround((z - rec.ZMin) / rec.DeltaZ);
      if (c < 0 || c > rec.Nx || r < 0 || r > rec.Nz) {
        message = "receiver line outside model";
        return Refused;
      }
      receivers.push_back({static_cast<std::int32_t>(c), static_cast<std::int32_t>(r), x, z});
    }
    if (frames > kMaxSamples) {
      message = "a trace of " + std::to_string(frames) + " samples exceeds " + std::to_string(kMaxSamples) +
                " - enter a higher value for timescaling";
      return Refused;
    }
  } else if (mode == 2) {
    // Here a trace is one raster column of a snapshot, so its samples are the rows and the sample
    // limit applies to depth instead of time.
    if (frameRows > kMaxSamples || frames * frameColumns > kMaxProfileTraces) {
      message = "total number of traces " + std::to_string(frames * frameColumns) + " exceeds " +
                std::to_string(kMaxProfileTraces) + " - enter a higher value for xzscaling and/or timescaling";
      return Refused;
    }
  }
  // The simulation.
  TFdSimulation sim;
  // Watch has to follow Setup, which empties the list of watched nodes in 2D.
  if (!sim.Setup(rec, rasters, wavelet, message)) return Refused;
  for (const TReceiver& r : receivers) sim.Watch(r.Column, r.Row);
  std::vector<std::unique_ptr<TOutput>> outs;
  ResetFileHeaderGlobals();
  // Format and sample count go into the global header before the data files are created, because
  // TraceRecordLength takes no arguments.
  Header.DataFormatCode = 1;
  Header.SamplesPerTrace = mode == 3 ? static_cast<std::int32_t>(frames) : frameRows;
  for (const std::string& c : components) {
    auto o = std::make_unique<TOutput>();
    o->Component = c;
    o->Target = plan.Outputs[OutputLine(c)];
    o->Scratch = platform::UniqueScratchName(o->Target);
    bool ok;
    if (mode == 2 || mode == 3) {
      o->Data = std::make_unique<platform::TBinaryFile>(o->Scratch);
      ok = o->Data->Create(TraceRecordLength());
    } else {
      o->Text = std::fopen(o->Scratch.c_str(), "wb");
      ok = o->Text != nullptr;
    }
    outs.push_back(std::move(o));
    // The output is already in the list, so Drop also deals with the earlier ones. Its own scratch
    // name is cleared first, as no file was created under it for Drop to delete.
    if (!ok) {
      message = "output file " + outs.back()->Target + " cannot be written";
      outs.back()->Scratch.clear();
      Drop(outs);
      return WriteFailed;
    }
  }
  if (mode != 1 && mode != 2 && mode != 3) {
    // The "FD-total wavefield" header: traces per snapshot and samples; x,
    // start depth and increment; snapshots, y and their interval.
    const std::string head = std::to_string(frameColumns) + " " + std::to_string(frameRows) + " 0\r\n" +
                             Number(rec.XMin) + " 0 " + Number(rec.ZMin) + " 0 0 0 " + Number(spacing) + "\r\n" +
                             std::to_string(frames) + " " + Number(rec.CutY) + " 0 " + Number(rec.DeltaT * ts) + "\r\n";
    for (auto& o : outs) o->Write(head);
  }
  std::unique_ptr<TTraceLoopWorkers> workers;
  const std::int32_t threads = hooks.Threads > 0 ? hooks.Threads : TraceLoopWorkerCount();
  // With one thread no pool is made and Step receives a null pointer.
  if (threads > 1) workers = std::make_unique<TTraceLoopWorkers>(threads);
  // Line traces kept until the end: [component][receiver][sample].
  std::vector<float> traces(mode == 3 ? components.size() * receivers.size() * static_cast<std::size_t>(frames) : 0);
  // Samples start at index 1: the trace writer is given the start of the buffer, the raster writer
  // the address after it.
  std::vector<float> column(static_cast<std::size_t>(frameRows) + 1);
  std::int32_t frame = 0;
  // Takes one frame and moves the counter on. It must run exactly frames times, once before the
  // loop and once per multiple of ts; a further call would write into the next receiver's trace.
  auto record = [&]() {
    if (mode == 3) {
      // Samples arrive time by time but are written receiver by receiver, hence the buffer. With
      // 101 receivers and 1001 frames, component 1, receiver 2, frame 5 lands at (101 + 2) * 1001
      // + 5 = 103108.
      for (std::size_t c = 0; c < components.size(); ++c)
        for (std::size_t j = 0; j < receivers.size(); ++j)
          traces[(c * receivers.size() + j) * static_cast<std::size_t>(frames) + static_cast<std::size_t>(frame)] =
              sim.Value(components[c], receivers[j].Column, receivers[j].Row);
      ++frame;
      return;
    }
    for (auto& o : outs) {
      std::string text;
      // Snapshot rasters of a 3D run hold every slice, as the model rasters.
      const std::int32_t frameSlices = mode == 1 ? slices : 1;
      for (std::int32_t j = 0; j < frameColumns * frameSlices; ++j) {
        // j runs through the slices one after another: with 101 columns, j = 205 is column 3 of
        // slice 2. With a single slice jc equals j.
        const std::int32_t jc = j % frameColumns;
        for (std::int32_t r = 0; r < frameRows; ++r)
          column[static_cast<std::size_t>(r) + 1] =
              mode == 1 && threeD ? sim.Value(o->Component, jc, r, j / frameColumns)
                                  : sim.Value(o->Component, jc * frameStep, r * frameStep);
        if (mode == 2) {
          TTraceHeaderRecord& h = TraceIo.TraceHeader();
          std::memset(&h, 0, sizeof h);
          // Trace numbers run on across the snapshots: with 101 columns the first trace of the
          // third snapshot is 2 * 101 + 1 = 203.
          h.TraceNumber = frame * frameColumns + j + 1;
          h.SampleCount = frameRows;
          h.EnsembleNumber = frame + 1;
          h.TimeDelay = static_cast<float>(double(frame) * ts * rec.DeltaT);
          h.Distance = h.ShotX = h.ReceiverX = h.CmpX = rec.XMin + double(j) * spacing;
          h.Gain = 1;
          WriteTraceRecord(*o->Data, column.data(), TraceIo.TraceHeaderRecord, frameRows, o->Target,
                           TraceRecordLength(), o->Failed);
        } else if (mode == 1) {
          AppendRasterColumn(text, column.data() + 1, frameRows, 12, 5);
        } else {
          std::string line;
          for (std::int32_t r = 0; r < frameRows; ++r) {
            AppendWavefieldField(line, column[static_cast<std::size_t>(r) + 1]);
            // Eight fields make a line of 80 characters and the last line of a column may be
            // shorter, so 20 rows give lines of 8, 8 and 4 values.
            if ((r + 1) % 8 == 0 || r + 1 == frameRows) text += line + "\r\n", line.clear();
          }
        }
      }
      o->Write(text);
    }
    ++frame;
  };
  record();
  std::int32_t lastPercent = -1;
  for (std::int64_t n = 1; n <= steps; ++n) {
    // Asked before the step is computed, so a cancelled run ends without another step and its
    // scratch files are deleted.
    if (hooks.Cancelled && hooks.Cancelled()) {
      Drop(outs);
      message = "FD run cancelled";
      return Cancelled;
    }
    sim.Step(workers.get());
    if (n % ts == 0) record();
    // n is 64 bits wide, so n * 100 does not overflow for long runs. With 250 steps the percentage
    // is 0 at steps 1 and 2 and 1 at step 3; the start value -1 makes the first step report.
    const std::int32_t percent = static_cast<std::int32_t>(n * 100 / steps);
    if (hooks.Progress && (percent != lastPercent || n == steps)) {
      lastPercent = percent;
      hooks.Progress(static_cast<std::int32_t>(n), static_cast<std::int32_t>(steps));
    }
    for (auto& o : outs)
      if (o->Failed || (o->Data && o->Data->IOResult() != 0)) {
        message = "error during writing output file " + o->Target;
        Drop(outs);
        return WriteFailed;
      }
  }
  // Line profiles: the traces, then the header of each.
  const bool vertical = mode == 3 && (rec.ReceiverEndZ - rec.ReceiverStartZ) > (rec.ReceiverEndX - rec.ReceiverStartX);
  if (mode == 3) {
    for (std::size_t c = 0; c < components.size(); ++c)
      for (std::size_t j = 0; j < receivers.size(); ++j) {
        // Index 0 stays unused, as in the column buffer.
        std::vector<float> t(static_cast<std::size_t>(frames) + 1);
        std::copy_n(traces.data() + (c * receivers.size() + j) * static_cast<std::size_t>(frames), frames, t.begin() + 1);
        TTraceHeaderRecord& h = TraceIo.TraceHeader();
        std::memset(&h, 0, sizeof h);
        h.TraceNumber = static_cast<std::int32_t>(j) + 1;
        h.SampleCount = static_cast<std::int32_t>(frames);
        h.EnsembleNumber = 1;
        h.ShotX = rec.SourceX, h.ShotZ = rec.SourceZ;
        h.ReceiverX = receivers[j].X, h.ReceiverZ = receivers[j].Z;
        h.CmpX = (h.ShotX + h.ReceiverX) / 2;
        // A signed offset along the main direction of the line: with the source at 100, receivers
        // at 150 and 50 get 50 and -50.
        h.Distance = vertical ? receivers[j].Z - rec.SourceZ : receivers[j].X - rec.SourceX;
        h.Gain = 1;
        WriteTraceRecord(*outs[c]->Data, t.data(), TraceIo.TraceHeaderRecord, static_cast<std::int32_t>(frames),
                         outs[c]->Target, TraceRecordLength(), outs[c]->Failed);
      }
  }
  for (auto& o : outs) {
    bool failed = o->Failed;
    // The flush brings out errors of data still in the buffer. It stands first in the expression
    // so that it runs even if an earlier write has failed.
    if (o->Text) failed = std::fflush(o->Text) != 0 || failed, std::fclose(o->Text), o->Text = nullptr;
    if (o->Data) failed = failed || o->Data->IOResult() != 0, o->Data->Close();
    if (failed) {
      message = "error during writing output file " + o->Target;
      Drop(outs);
      return WriteFailed;
    }
  }
  // Every output and its parameter file go in place together: a fault in
  // any leaves each earlier file of the run's names as it was.
  std::vector<platform::TCommitFile> commit;
  // Once a scratch name has moved to the commit list Drop no longer knows it, so an early exit
  // needs both clean-ups.
  const auto dropCommit = [&] {
    for (const platform::TCommitFile& f : commit) platform::DeleteFile(f.Scratch);
  };
  for (std::size_t c = 0; c < outs.size(); ++c) {
    TOutput& o = *outs[c];
    bool ok = true;
    if (o.Data) {
      // Reset for each data output, so that nothing set for the previous component carries over.
      ResetFileHeaderGlobals();
      Header.DataFormatCode = 1;
      Header.TimeDimension = ModelTimeUnitText(rec.WaveCode);
      Header.DistanceDimension = "METER";
      // A period of 20 gives 50: milliseconds turn into hertz, nanoseconds into megahertz.
      Header.NominalFrequency = rec.SignalPeriod > 0 ? 1000 / rec.SignalPeriod : 0;
      Header.ValueDimension = o.Component;
      if (mode == 3) {
        Header.SamplesPerTrace = static_cast<std::int32_t>(frames);
        Header.TraceCount = static_cast<std::int32_t>(receivers.size());
        Header.TimeIncrement = rec.DeltaT * ts;
        Header.StartTime = 0;
        Header.TraceIncrement = receivers.size() > 1 ? static_cast<float>(lineLength / (receivers.size() - 1)) : static_cast<float>(spacing);
        Header.DataType = 1;
        Header.ShotPosition = vertical ? rec.SourceZ : rec.SourceX;
        Header.ProfileDirection = vertical ? "Z" : "X";
        Header.XStart = rec.ReceiverStartX, Header.XEnd = rec.ReceiverEndX;
        Header.ZStart = rec.ReceiverStartZ, Header.ZEnd = rec.ReceiverEndZ;
      } else {
        Header.SamplesPerTrace = frameRows;
        Header.TraceCount = static_cast<std::int32_t>(frames * frameColumns);
        // In a snapshot profile the sample axis is depth, so the time increment holds a distance,
        // the start time the top z and the dimension metres. The real time step between snapshots
        // goes into the line increment.
        Header.TimeIncrement = Header.TraceIncrement = static_cast<float>(spacing);
        Header.StartTime = rec.ZMin;
        Header.TimeDimension = "METER";
        Header.LineIncrement = rec.DeltaT * ts;
        Header.DataTypeName = "FD-Snapshots";
        Header.XStart = rec.XMin, Header.XEnd = rec.XMin + (frameColumns - 1) * spacing;
      }
      // The time axis is captioned in the unit of the wave code ("ns" for
      // electromagnetic, "ms" for seismic codes), as the import of
      // synthetics takes it, not in the one the reset header had.
      SetDefaultYAxisName();
      Header.TimeRange = static_cast<float>(Header.SamplesPerTrace) * Header.TimeIncrement;
      const std::string parameterTarget = ParameterFileNameOf(o.Target);
      TFileHeaderRecord record;
      // Encodes the global header as it stands, so the fields above have to be set by now.
      EncodeFileHeaderRecord(record);
      const std::string parameterScratch = platform::WriteScratchFile(
          parameterTarget, std::string_view(reinterpret_cast<const char*>(record.Bytes.data()), record.Bytes.size()));
      ok = !parameterScratch.empty();
      if (ok) commit.push_back({parameterScratch, parameterTarget});
    }
    // The data file joins the list even if its parameter file failed, because dropCommit then has
    // to delete it.
    commit.push_back({o.Scratch, o.Target});
    o.Scratch.clear();
    if (!ok) {
      message = "error during writing output file " + ParameterFileNameOf(o.Target);
      dropCommit();
      Drop(outs);
      return WriteFailed;
    }
  }
  if (!platform::CommitFiles(commit)) {
    message = "error during writing output file " + commit.back().Target;
    Drop(outs);
    return WriteFailed;
  }
  return Done;
}
