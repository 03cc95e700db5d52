/*
 * Turns the second and third trace of each group of three against each other and passes the first
 * one through with its samples unchanged. RotateTwoComponents gathers the input in a three-slot
 * buffer, and each third trace sets off the rotation, the writing of the group and the progress
 * step.
 */
#include "processing/ComponentRotation.h"

#include "datafile/FileHeader.h"
#include "datafile/ProfileUtilities.h"
#include "datafile/TraceRecord.h"
#include "processing/TwoDStepFrame.h"

#include <array>
#include <cmath>
#include <numbers>
#include <vector>

namespace {

struct TComponent {
  std::vector<float> Samples = std::vector<float>(kMaxSamples + 1, 0.0f);
  TTraceHeaderRecord Header{};
};

// B and C turned by (360 - angle) degrees, as single-precision angles.
void RotateComponentPair(std::vector<float>& b, std::vector<float>& c, double angle, std::int32_t samples) {
  // An angle of 90 gives 270 degrees, with cosine 0 and sine -1, so b becomes -c and c becomes the
  // old b.
  const float phi =
      static_cast<float>((360.0f - static_cast<float>(angle)) * std::numbers::pi_v<float> / 180.0f);
  const float cs = std::cos(phi), sn = std::sin(phi);
  for (std::int32_t i = 1; i <= samples; ++i) {
    // Both old values are needed for both results, so they are read before either is overwritten.
    const float bi = b[static_cast<std::size_t>(i)], ci = c[static_cast<std::size_t>(i)];
    b[static_cast<std::size_t>(i)] = cs * bi + sn * ci;
    c[static_cast<std::size_t>(i)] = -sn * bi + cs * ci;
  }
}

void WriteTriple(TTwoDStepArgs& a, std::array<TComponent, 3>& triple, TTwoDStepFiles& files) {
  for (TComponent& c : triple) {
    // The angle was carried in CmpX and has been applied; left in place, it would turn the pair
    // again if the output were processed once more.
    c.Header.CmpX = 0;
    TraceIo.TraceHeader() = c.Header;
    WriteStepOutputTrace(files, c.Samples.data(), a.Cancel);
    if (a.Cancel) return;
  }
}

// Every triple: the counter line, a progress step and pending messages.
void TripleTick(TTwoDStepArgs& a, std::int32_t written, std::int32_t traces) {
  a.Memo.ReplaceLastLine("processing trace no: " + std::to_string(written) + " of " + std::to_string(traces) +
                         " traces");
  ProcessingStatus.ProgressBar1.StepIt();
  ProcessingStatus.ProcessMessages();
}

} // namespace

void RotateTwoComponents(TTwoDStepArgs& a) {
  bool& stop = a.Cancel;
  if (!(Header.TimeIncrement > 0)) return;
  if (RefuseOutputOverInput(stop)) return;
  SetOutputDriveNumber();
  TTwoDStepFiles files;
  if (!OpenStepFiles(files, stop)) return;
  std::array<TComponent, 3> triple;
  const std::int32_t traces = Header.TraceCount, ns = files.InputSamples;
  for (std::int32_t j = 1; j <= traces; ++j) {
    if (!ReadStepInputTrace(files, j)) {
      TraceReadCutShort(Header.DataFileNames[1], j);
      stop = true;
      break;
    }
    TComponent& c = triple[static_cast<std::size_t>((j - 1) % 3)];
    std::copy(TraceIo.TraceSamples.begin(), TraceIo.TraceSamples.begin() + ns + 1, c.Samples.begin());
    c.Header = TraceIo.TraceHeader();
    // Only full groups are written: of 8 traces, 7 and 8 are read but not put out.
    if (j % 3 != 0) continue;
    // Must come before WriteTriple, which zeroes the CmpX that holds the angle.
    RotateComponentPair(triple[1].Samples, triple[2].Samples, triple[2].Header.CmpX, Header.SamplesPerTrace);
    WriteTriple(a, triple, files);
    if (!stop) TripleTick(a, files.Written, traces);
    // Tested again because the tick handles pending messages, during which a cancel can arrive.
    if (stop) break;
  }
  RecordAppliedStep(a);
  CommitStepOutput(files);
}

void AddComponentRotationRoutines(TTwoDRoutineTable& table) {
  table.Routines["RotateTwoComponents"] = RotateTwoComponents;
}
