// A project for FD runs: a layered model rastered by the modelling
// rasteriser, its FD parameter file and FDEM.DAT written by their writers,
// the run, and the output profiles read back through the profile loader.
#pragma once
#include "datafile/FileHeader.h"
#include "datafile/ProfileRamLoaders.h"
#include "fdsim/FdSimRun.h"
#include "model/FDParameterFile.h"
#include "model/HeaderGlobals.h"
#include "model/Settings.h"
#include "modelling/FDRasterFiles.h"
#include "modelling/ModelRasterizer.h"
#include "platform/Dialogs.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

namespace fdtest {

using Trace = std::vector<double>;

class FdProject : public ::testing::Test {
public:
  void SetUp() override {
    Settings = TSettings{};
    Settings.ProjectDirectory = dir.str();
    Settings.ProgramDirectory = dir.str();
    for (const char* f : {"MODEL", "ROHDATA", "ASCII"}) std::filesystem::create_directories(dir.path() / f);
    platform::Dialogs::EnableTestMode();
    platform::Dialogs::Reset();
    model = NewModelRecord();
    InitFDParameterRecord(rec);
  }

  // Raster x0..x1, z0..z1 in steps of dx.
  void Raster(float x0, float x1, float z0, float z1, float dx) {
    rec.XMin = x0, rec.XMax = x1, rec.ZMin = z0, rec.ZMax = z1, rec.DeltaX = dx;
    rec.Nx = static_cast<std::int32_t>(std::lround((x1 - x0) / dx));
    rec.Nz = static_cast<std::int32_t>(std::lround((z1 - z0) / dx));
  }
  // A horizontal boundary of layer `layer` at depth z from x0 to x1.
  void Layer(int layer, float z, std::array<float, 3> p, float x0 = -1000, float x1 = 1000) {
    TModelLayerRecord& l = model->Layers[layer];
    l.Count = 2;
    for (int i = 1; i <= 2; ++i) {
      TModelPointRecord& pt = Pt(l, i);
      pt.X = i == 1 ? x0 : x1;
      pt.Z = z;
      for (int k = 0; k < 3; ++k) pt.Par[k] = p[static_cast<std::size_t>(k)], pt.Grad[k] = 0;
    }
  }
  void WaveCode(std::int32_t code) { rec.WaveCode = code, model->WaveCode = code; }
  // A receiver line from (xs, zs) to (xe, ze).
  void Line(float xs, float zs, float xe, float ze) {
    rec.OutputType = 3;
    rec.ReceiverStartX = xs, rec.ReceiverStartZ = zs, rec.ReceiverEndX = xe, rec.ReceiverEndZ = ze;
  }

  // The rasters, the parameter file and FDEM.DAT of model "m", output `out`.
  void Prepare(const std::string& out = "m", float frequency = 0) {
    TRasterizeOptions o;
    o.Frequency = frequency > 0 ? frequency : (rec.SignalPeriod > 0 ? 1000 / rec.SignalPeriod : 0);
    TRasterizeSession session;
    const TRasterizeResult r = RasterizeActualModel(*model, "m", rec, o, {}, session);
    ASSERT_FALSE(r.Failed) << platform::Dialogs::LastText();
    bool failed = false;
    WriteFDParameterFile(rec, "m", false, wavelet, failed);
    ASSERT_FALSE(failed);
    WriteFDCommunicationFile("m", out, rec, false, failed);
    ASSERT_FALSE(failed);
  }
  // A 3D raster: x0..x1, y0..y1, z0..z1 in steps of dx.
  void Raster3D(float x0, float x1, float y0, float y1, float z0, float z1, float dx) {
    Raster(x0, x1, z0, z1, dx);
    rec.YMin = y0, rec.YMax = y1;
    rec.Ny = static_cast<std::int32_t>(std::lround((y1 - y0) / dx));
  }
  // Every slice of the (y-invariant) model through the rasteriser, the
  // parameter file of a 3D run ("3D-FD") and FDEM.DAT.
  void Prepare3D(const std::string& out = "m") {
    TRasterizeOptions o;
    o.Frequency = rec.SignalPeriod > 0 ? 1000 / rec.SignalPeriod : 0;
    TRasterizeSession session;
    for (std::int32_t i = 0; i <= rec.Ny; ++i) {
      o.FirstCall = i == 0, o.LastCall = i == rec.Ny, o.SliceIndex = i;
      const TRasterizeResult r = RasterizeActualModel(*model, "m", rec, o, {}, session);
      ASSERT_FALSE(r.Failed) << platform::Dialogs::LastText();
    }
    bool failed = false;
    WriteFDParameterFile(rec, "m", true, wavelet, failed);
    ASSERT_FALSE(failed);
    ASSERT_EQ(rec.DimensionCode, 11);
    WriteFDCommunicationFile("m", out, rec, false, failed);
    ASSERT_FALSE(failed);
  }
  int Run(std::int32_t threads = 1) {
    TFdRunHooks hooks;
    hooks.Threads = threads;
    hooks.Progress = [this](std::int32_t n, std::int32_t m) { lastStep = n, steps = m; };
    return RunFdSimulation(dir.file("FDEM.DAT"), hooks, message);
  }
  // The traces of ROHDATA/<name>.DAT; the header globals describe it after.
  std::vector<Trace> Traces(const std::string& name) {
    bool loaded = false;
    TTraceBlockTable blocks;
    std::int32_t length = 0;
    ReadProfileIntoRamAsFloat(dir.file("ROHDATA/" + name + ".DAT"), loaded, blocks, length, nullptr, 0, false);
    EXPECT_TRUE(loaded) << name;
    std::vector<Trace> t;
    for (const auto& b : blocks) {
      Trace s(static_cast<std::size_t>(Header.SamplesPerTrace));
      for (int i = 1; i <= Header.SamplesPerTrace; ++i) s[static_cast<std::size_t>(i) - 1] = TraceBlockFloatSample(b.get(), i);
      t.push_back(s);
    }
    return t;
  }

  testsupport::TempDir dir;
  std::unique_ptr<TModelRecord> model;
  TFDParameterRecord rec;
  std::vector<float> wavelet;
  std::string message;
  std::int32_t lastStep = 0, steps = 0;
};

// A point source in a homogeneous medium and the component recorded
// along a line through it.
struct TDirectCase {
  const char* Name;
  std::int32_t WaveCode;
  std::array<float, 3> Medium;
  float Dx, Dt, Period; // m, ns or ms
  const char* Component;
  double Velocity; // m/ns or m/ms
  int Exact;       // 2D: 0 no exact trace, 1 of the source's derivative, 2 of the source itself
  double Shift = 0; // where the component lies beyond the node along x, in increments
};

// Index of the largest absolute value in [from, to), refined by a parabola
// through its neighbours (in samples).
inline double PeakTime(const Trace& t, std::size_t from = 0, std::size_t to = SIZE_MAX) {
  to = std::min(to, t.size());
  std::size_t best = from;
  for (std::size_t i = from; i < to; ++i)
    if (std::fabs(t[i]) > std::fabs(t[best])) best = i;
  if (best == 0 || best + 1 >= t.size()) return static_cast<double>(best);
  const double a = std::fabs(t[best - 1]), b = std::fabs(t[best]), c = std::fabs(t[best + 1]);
  const double d = a - 2 * b + c;
  return static_cast<double>(best) + (d != 0 ? 0.5 * (a - c) / d : 0.0);
}

// The largest magnitude of a trace with its sign, refined by a parabola
// through its neighbours.
inline double PeakValue(const Trace& t) {
  std::size_t best = 0;
  for (std::size_t i = 0; i < t.size(); ++i)
    if (std::fabs(t[i]) > std::fabs(t[best])) best = i;
  if (best == 0 || best + 1 >= t.size()) return t[best];
  const double a = t[best - 1], b = t[best], c = t[best + 1], d = a - 2 * b + c;
  return d != 0 ? b - (a - c) * (a - c) / (8 * d) : b;
}

inline double SignedPeak(const Trace& t, std::size_t from, std::size_t to) {
  double v = 0;
  for (std::size_t i = from; i < std::min(to, t.size()); ++i)
    if (std::fabs(t[i]) > std::fabs(v)) v = t[i];
  return v;
}

// Least-squares line y = a + b x.
inline void FitLine(const std::vector<double>& x, const std::vector<double>& y, double& a, double& b) {
  const double n = static_cast<double>(x.size());
  double sx = 0, sy = 0, sxx = 0, sxy = 0;
  for (std::size_t i = 0; i < x.size(); ++i) sx += x[i], sy += y[i], sxx += x[i] * x[i], sxy += x[i] * y[i];
  b = (n * sxy - sx * sy) / (n * sxx - sx * sx);
  a = (sy - b * sx) / n;
}

} // namespace fdtest
