/*
 * Writes the loaded 3D volume to a new processed file: refined by spectral interpolation, with its
 * traces in the other order, or scaled region by region. Each operation first makes sure that raw
 * data are in memory, brings the header globals into the state of the new file, and describes its
 * work in a TWriter. WriteVolumeFile then runs the common trace loop, calling back for the source
 * record and the samples, and commits the result. Because header and Volume3DState are shared,
 * values of the old file must be captured before they are changed, and the interpolation and the
 * flip reload the old file when writing fails.
 */
#include "volume3d/Volume3DOperations.h"

#include "base/NumericRoutines.h"
#include "datafile/FileHeader.h"
#include "datafile/FlowList.h"
#include "datafile/TraceRecord.h"
#include "model/HeaderGlobals.h"
#include "model/ProcessingStatus.h"
#include "model/StepGlobals.h"
#include "platform/BinaryFile.h"
#include "platform/Dialogs.h"
#include "platform/Rounding.h"
#include "platform/SafeRewrite.h"
#include "processing/Fk3DArray.h"
#include "processing/OutputNaming.h"
#include "volume3d/Read3DData.h"
#include "volume3d/Volume3DState.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>

namespace {

// A raw volume is written: display processing in memory is read away first.
void ReadRawVolumeAgain(T3DSmallIntArray& volume) {
  auto& s = Volume3DState;
  if (s.Volume3DProcessingState[1] != 1 && s.Volume3DProcessingState[1] != 2) return;
  // The state is cleared before the read, so the volume counts as unprocessed from here on.
  s.Volume3DProcessingState[1] = 0;
  bool error = false;
  std::string name = s.Volume3DFileName[1];
  Read3DDataIntoRam(name, error, 1, volume, s.Volume3DFileFormat[1], false);
}

// Every trace of a written file is taken from the volume in memory: a
// volume that does not hold the whole file (a read that failed after the
// sizes of the next file were known, a reduced or divided volume) is
// refused with the reader's message before anything is changed or written.
bool VolumeHoldsTheFile(const T3DSmallIntArray& volume, std::int32_t nx, std::int32_t ny) {
  // The volume may be larger than the file needs, never smaller; the product is taken in 64 bits
  // so that it cannot overflow.
  if (volume.N1() >= nx && volume.N2() >= ny && volume.Ns() >= Header.SamplesPerTrace &&
      Header.TraceCount <= static_cast<std::int64_t>(nx) * ny)
    return true;
  platform::ShowError(kNotCompletelyLoadedMessage);
  return false;
}

// What differs between the operations. The callbacks are run trace by trace inside
// WriteVolumeFile, so whatever they capture by reference must live until it returns.
struct TWriter {
  std::string StepName;
  std::array<std::int16_t, 3> Options{};
  // Source record of output trace (x, y), from 0; empty: no source read.
  std::function<std::int64_t(std::int32_t x, std::int32_t y)> SourceRecord;
  // In bytes, and taken while the header still describes the source: changed sample counts give
  // another record length.
  std::int64_t SourceRecordLength = 0;
  std::int32_t SourceSamples = 0;
  // Fills samples 1..SamplesPerTrace of trace (x, y); source: the source
  // trace's samples when one was read, else null.
  std::function<void(std::int32_t x, std::int32_t y, const float* source, float* samples)> Fill;
};

// The output names under the current label, for Volume3DFileName[index].
void MakeOutputNames(std::int32_t fileIndex) {
  // The header's name slot is only lent for the call. WriteVolumeFile picks up the names from
  // TraceIo.OutputDataFileName and Header.OutputParameterFileName.
  const std::string saved = Header.DataFileNames[1];
  Header.DataFileNames[1] = Volume3DState.Volume3DFileName[fileIndex];
  MakeProcessedFileName();
  Header.DataFileNames[1] = saved;
}

// Changes Header.ProcessingFlow, so it is called only after both files could be opened.
void AppendStep(const TWriter& w) {
  TProcessingStepRecord step{};
  SetStepRecordName(step, w.StepName);
  for (int i = 0; i < 3; ++i) step.Options[i] = w.Options[static_cast<std::size_t>(i)];
  step.DialogCode = 10;
  AppendProcessingFlowStep(step, Header.ProcessingFlow);
}

// The common frame of the writers. The header globals already describe the
// new file; the output is made under a scratch name and committed whole.
bool WriteVolumeFile(const TWriter& w, std::int32_t fileIndex, std::int32_t nx, std::int32_t ny) {
  auto& s = Volume3DState;
  const std::string source = s.Volume3DFileName[fileIndex];
  const std::string target = TraceIo.OutputDataFileName, parameterTarget = Header.OutputParameterFileName;
  platform::TBinaryFile in(source);
  if (w.SourceRecord && !in.OpenRead(w.SourceRecordLength)) {
    in.IOResult();
    platform::ShowError("error during reading file");
    return false;
  }
  const std::string scratch = platform::UniqueScratchName(target);
  // The length follows from the current header, which must therefore already hold the new sample
  // count.
  const std::int32_t recordLength = TraceRecordLength();
  platform::TBinaryFile out(scratch);
  // An empty target is refused before any file is created.
  if (target.empty() || !out.Create(recordLength)) {
    out.IOResult();
    platform::ShowError("error during assigning output file " + target);
    return false;
  }
  out.UseBlockBuffer(1 << 20);
  AppendStep(w);
  const bool alongX = TracesRunAlongX(Header.ProfileDirection, Header.ProfileConstantDirection);
  const std::int32_t ns = Header.SamplesPerTrace;
  // Samples count from 1, so the buffers are longer than the counts. The source buffer covers the
  // larger of both counts, as a refined trace is longer than its source.
  std::vector<float> sourceSamples(static_cast<std::size_t>(std::max(w.SourceSamples, ns)) + 2, 0.0f);
  std::vector<float> samples(static_cast<std::size_t>(ns) + 2, 0.0f);
  bool failed = false;
  for (std::int32_t t = 1; t <= Header.TraceCount && !failed; ++t) {
    // With nx = 4 and ny = 3, trace 6 is x = 2, y = 2 when traces run along x, and x = 2, y = 3
    // when they run along y.
    const std::int32_t x = alongX ? (t - 1) % nx + 1 : (t - 1) / ny + 1;
    const std::int32_t y = alongX ? (t - 1) / nx + 1 : (t - 1) % ny + 1;
    const float* sourceTrace = nullptr;
    if (w.SourceRecord) {
      // The header fields of the source trace carry over.
      const std::int32_t savedSamples = Header.SamplesPerTrace;
      // While a source record is read the header must show the source's sample count, which
      // differs from the output's after an interpolation along z.
      Header.SamplesPerTrace = w.SourceSamples;
      const std::int64_t record = w.SourceRecord(x, y);
      if (in.SeekBytes(record * w.SourceRecordLength)) ReadTraceRecord(in, sourceSamples.data(), w.SourceSamples);
      Header.SamplesPerTrace = savedSamples;
      // After a short read the pointer stays null, and Fill has to cope with that.
      if (!TraceIo.TraceReadShort) sourceTrace = sourceSamples.data();
    }
    w.Fill(x, y, sourceTrace, samples.data());
    // The header taken over from the source carries the source's numbering, so trace, line and
    // sample count are set anew.
    TraceIo.TraceHeader().TraceNumber = t;
    TraceIo.TraceHeader().EnsembleNumber = alongX ? y : x;
    TraceIo.TraceHeader().SampleCount = ns;
    WriteTraceRecord(out, samples.data(), TraceIo.TraceHeaderRecord, ns, scratch, recordLength, failed);
  }
  in.Close();
  // Errors left on the source are dropped here; only those of the output decide about the result.
  in.IOResult();
  out.Close();
  // Closing is checked as well, since buffered records may reach the disk only then.
  if (out.IOResult() != 0) failed = true;
  if (failed) {
    std::remove(scratch.c_str());
    return false;
  }
  if (CommitDataWithParameterFile(scratch, target, parameterTarget) != TPairCommit::Done) {
    platform::ShowError("error during assigning output file " + target);
    return false;
  }
  // The name moves on only after the commit, so that after a failure a caller can still reload the
  // old file by it.
  s.Volume3DFileName[fileIndex] = target;
  return true;
}

// Moves the upper half of an axis (the Nyquist element and the negative
// frequencies, FFT order) to the top of the enlarged axis.
template <typename At>
void PadAxis(std::int32_t p, std::int32_t f, At at) {
  // With p = 8 and f = 2, elements 5 to 8 go to 13 to 16 and 5 to 12 end up zero. f must be at
  // least 2: with 1, target and source are the same element and the upper half would be wiped out.
  for (std::int32_t index = p / 2 + 1; index <= p; ++index) {
    const std::int32_t to = (f - 1) * p + index;
    at(to) = at(index);
    at(index) = 0;
  }
}

} // namespace

std::int32_t ProcessingLabelFromText(const std::string& text) {
  char* end = nullptr;
  const long v = std::strtol(text.c_str(), &end, 10);
  // Text without a leading number gives 0.
  if (text.empty() || end == text.c_str()) return 0;
  while (*end == ' ') ++end;
  // Blanks may follow the number, anything else makes the label 0: "12 " is 12, "12a" is 0.
  if (*end != '\0') return 0;
  // Out of range is cut, not refused: "120" gives 99 and "-3" gives 0.
  return static_cast<std::int32_t>(std::clamp<long>(v, 0, 99));
}

void Interpolate3DFile(std::int32_t fx, std::int32_t fy, std::int32_t fz, T3DSmallIntArray& volume,
                       std::int32_t fileIndex) {
  // The volume goes through a forward transform, its spectrum is widened with zeros, and the
  // inverse transform on the larger sizes yields the finer grid. Memory, header and grid state are
  // switched to the result before the file is written. Refusals, failures and a user's stop are
  // all reported through CancelRequested.
  auto& s = Volume3DState;
  bool& cancel = ProcessingStatus.CancelRequested;
  ReadRawVolumeAgain(volume);
  const std::int32_t nx = s.Volume3DAxisCountX, ny = s.Volume3DAxisCountY, nz = s.Volume3DAxisCountZ;
  // The limit applies to the refined node counts, before they are padded to powers of two.
  if (static_cast<std::int64_t>(fx) * nx > kMax3DPointsPerAxis ||
      static_cast<std::int64_t>(fy) * ny > kMax3DPointsPerAxis ||
      static_cast<std::int64_t>(fz) * nz > kMax3DPointsPerAxis) {
    platform::ShowError(kInterpolationTooBigMessage);
    cancel = true;
    return;
  }
  // Three factors of 1 would only copy the file, so this ends as a cancel, like an empty volume.
  if ((fx == 1 && fy == 1 && fz == 1) || nx < 1 || ny < 1 || nz < 1 || volume.Empty()) {
    cancel = true;
    return;
  }
  // Both are taken before the header changes, as the source records are still read with the old
  // sizes.
  const std::int32_t savedSamples = Header.SamplesPerTrace;
  const std::int64_t savedRecordLength = TraceRecordLength();
  std::int32_t pz = NextPowerOfTwo(nz), px = NextPowerOfTwo(nx), py = NextPowerOfTwo(ny);
  // Eight bytes for each complex value of two floats, with one more element per axis. Padded sizes
  // 512, 128 and 64 for z, x and y, with factors 2, 2 and 1, give 8 * 1025 * 257 * 65 bytes, shown
  // as 130 Mbyte.
  const std::uint64_t need = 8ull * (static_cast<std::uint64_t>(fz) * pz + 1) *
                             (static_cast<std::uint64_t>(fx) * px + 1) * (static_cast<std::uint64_t>(fy) * py + 1);
  const std::string megabytes = std::to_string(need / 1048576);
  Read3DMemo.Clear();
  Read3DMemo.Add("needed memory: " + megabytes + " Mbyte");
  // The estimate only warns: after a yes the allocations below can still fail and are checked one
  // by one.
  if (Available3DMemory() < need &&
      !platform::AskYesNo("needed memory of " + megabytes +
                          " Mbyte exceeds available virutual memory - do you want to proceed nevertheless?")) {
    cancel = true;
    return;
  }
  const auto memoryFailed = [&] {
    Fk3D.FK3DArray.Release();
    platform::ShowError("needed memory of " + megabytes + " Mbyte exceeds available virutual memory");
    cancel = true;
  };
  // The mean is taken off before the transform and put back afterwards.
  double sum = 0;
  // Summed in double, since a float total over millions of samples would lose the small ones.
  for (std::int32_t x = 1; x <= nx; ++x)
    for (std::int32_t y = 1; y <= ny; ++y)
      for (std::int32_t z = 1; z <= nz; ++z) sum += volume[x][y][z];
  const float mean = static_cast<float>(sum / (static_cast<double>(nx) * ny * nz));
  s.Volume3DMeanValue[fileIndex] = mean;
  // The transform on the padded sizes, then the spectrum into the enlarged array.
  if (!Fk3D.FK3DArray.Create(pz, px, py)) return memoryFailed();
  {
    TFk3DArray& t = Fk3D.FK3DArray;
    for (std::int32_t x = 1; x <= nx; ++x)
      for (std::int32_t y = 1; y <= ny; ++y) {
        const std::int16_t* trace = volume[x][y];
        // Axis order is z, x, y; the third index holds pairs, the real part at 2y - 1 and the
        // imaginary part at 2y.
        for (std::int32_t z = 1; z <= nz; ++z) t(z, x, 2 * y - 1) = trace[z] - mean;
      }
  }
  float largest = 0;
  ProcessingStatus.StatusMemoLine = 0;
  // The whole spectrum: the filters' forward pass would take from every
  // trace its mean along time and from the volume its highest wavenumbers in
  // x and y, so that the interpolated volume missed them even at the nodes
  // it had.
  TransformFkArray3DForwardWhole(largest, pz, px, py, Read3DMemo, cancel, true);
  if (cancel) {
    Fk3D.FK3DArray.Release();
    return;
  }
  TFk3DArray big;
  if (!big.Create(fz * pz, fx * px, fy * py)) return memoryFailed();
  // The spectrum first keeps its old indices in the large array; the padding below then moves the
  // upper halves.
  for (std::int32_t z = 1; z <= pz; ++z)
    for (std::int32_t x = 1; x <= px; ++x)
      for (std::int32_t k = 1; k <= 2 * py; ++k) big(z, x, k) = Fk3D.FK3DArray(z, x, k);
  // The inverse transform works on the shared array, so the large one takes its place, and the
  // small one is freed before that transform starts.
  std::swap(Fk3D.FK3DArray, big);
  big.Release();
  TFk3DArray& a = Fk3D.FK3DArray;
  // Spectral zero padding, samples first, then x, then y.
  if (fz > 1)
    for (std::int32_t x = 1; x <= px; ++x)
      for (std::int32_t k = 1; k <= 2 * py; ++k) PadAxis(pz, fz, [&](std::int32_t i) -> float& { return a(i, x, k); });
  // Each size grows only after its own axis is padded: PadAxis needs the old length, while the
  // loops for the next axis must cover the new one.
  pz *= fz;
  if (fx > 1)
    for (std::int32_t z = 1; z <= pz; ++z)
      for (std::int32_t k = 1; k <= 2 * py; ++k) PadAxis(px, fx, [&](std::int32_t i) -> float& { return a(z, i, k); });
  px *= fx;
  if (fy > 1)
    for (std::int32_t z = 1; z <= pz; ++z)
      for (std::int32_t x = 1; x <= px; ++x)
        for (std::int32_t part = 0; part <= 1; ++part)
          PadAxis(py, fy, [&](std::int32_t i) -> float& { return a(z, x, 2 * i - 1 + part); });
  py *= fy;
  // All three sizes are the enlarged ones by now.
  TransformFkArray3DInverse(largest, pz, px, py, Read3DMemo, cancel, true);
  if (cancel) {
    a.Release();
    return;
  }
  // Only the refined nodes are taken over; what the padding to powers of two added is left behind.
  const std::int32_t mx = nx * fx, my = ny * fy, mz = nz * fz;
  T3DSmallIntArray fine;
  // The loaded volume has not been touched yet, so running out of memory here leaves it as it was.
  if (!fine.Allocate(mx, my, mz)) return memoryFailed();
  // Makes up for transforms that each scale by the root of their element count: the inverse runs
  // over fx * fy * fz times as many elements. Factors 2, 2 and 1 give a gain of 2.
  const float gain = std::sqrt(static_cast<float>(fx * fy * fz));
  for (std::int32_t x = 1; x <= mx; ++x)
    for (std::int32_t y = 1; y <= my; ++y) {
      std::int16_t* t = fine[x][y];
      for (std::int32_t z = 1; z <= mz; ++z) {
        float v = gain * a(z, x, 2 * y - 1) + mean;
        // Interpolated values can overshoot the original ones, and converting a float beyond the
        // 16-bit range is undefined, so it is limited first.
        if (std::fabs(v) > 32767) v = v < 0 ? -32767.0f : 32767.0f;
        t[z] = static_cast<std::int16_t>(std::nearbyint(v));
      }
    }
  a.Release();
  // The old volume is kept until the file is written, to be put back on failure; both are in
  // memory during that time.
  const T3DSmallIntArray original = std::move(volume);
  volume = std::move(fine);
  UpdateCubeVolumeState();

  const bool alongX = TracesRunAlongX(Header.ProfileDirection, Header.ProfileConstantDirection);
  const std::int32_t oldNx = nx, oldNy = ny;
  // The trace increment belongs to the axis along which the traces run, so with traces along y it
  // is divided by fy, and the two volume sizes change places.
  if (alongX) {
    Header.TraceIncrement /= static_cast<float>(fx);
    Header.LineIncrement /= static_cast<float>(fy);
    s.Volume3DSizeX = mx;
    s.Volume3DSizeY = my;
  } else {
    Header.TraceIncrement /= static_cast<float>(fy);
    Header.LineIncrement /= static_cast<float>(fx);
    s.Volume3DSizeX = my;
    s.Volume3DSizeY = mx;
  }
  Header.TimeIncrement /= static_cast<float>(fz);
  Header.SamplesPerTrace = mz;
  Header.TraceCount = Header.HeaderTraceCount = mx * my;
  Actualize3DAxisRanges();
  // The cube ranges are opened to the whole refined volume, as the old limits counted coarser
  // nodes.
  s.CubeSampleMinX = s.CubeSampleMinY = s.CubeSampleMinZ = 1;
  s.CubeSampleMaxX = mx;
  s.CubeSampleMaxY = my;
  s.CubeSampleMaxZ = mz;
  if (Read3DHooks.CubeRangesChanged) Read3DHooks.CubeRangesChanged();

  MakeOutputNames(fileIndex);
  TWriter w;
  w.StepName = "interpolate 3D-file";
  w.Options = {static_cast<std::int16_t>(fx), static_cast<std::int16_t>(fy), static_cast<std::int16_t>(fz)};
  // Only with this option is the source file read again, for its trace headers and to find its
  // empty traces.
  if (VolumeOperations.CheckZeroTracesAndGeometry) {
    w.SourceRecordLength = savedRecordLength;
    w.SourceSamples = savedSamples;
    w.SourceRecord = [=](std::int32_t x, std::int32_t y) -> std::int64_t {
      // Integer division maps each group of fx by fy output traces to one source trace. With
      // factors of 2 and ten old traces per line, x = 3, y = 3 gives 1 + 1 * 10, record 11 from 0.
      return alongX ? (x - 1) / fx + static_cast<std::int64_t>((y - 1) / fy) * oldNx
                    : (y - 1) / fy + static_cast<std::int64_t>((x - 1) / fx) * oldNy;
    };
  }
  const std::int32_t checkSamples = savedSamples;
  w.Fill = [&](std::int32_t x, std::int32_t y, const float* source, float* samples) {
    bool zero = false;
    if (w.SourceRecord) {
      // A source trace that is all zero, or could not be read, makes its output traces zero, so
      // that gaps in the survey are not filled with interpolated values.
      zero = true;
      for (std::int32_t k = 1; source && k <= checkSamples; ++k)
        if (source[k] != 0) {
          zero = false;
          break;
        }
    }
    const std::int16_t* t = volume[x][y];
    for (std::int32_t k = 1; k <= mz; ++k) samples[k] = zero ? 0.0f : t[k];
  };
  if (!WriteVolumeFile(w, fileIndex, mx, my)) {
    // Volume, grid and header go back to the file that is still loaded.
    volume = original;
    bool error = false;
    std::string name = s.Volume3DFileName[fileIndex];
    Read3DDataIntoRam(name, error, 1, volume, s.Volume3DFileFormat[fileIndex], false);
    cancel = true;
  }
}

bool WriteFlipXYSorted3DFile(T3DSmallIntArray& volume, std::int32_t fileIndex) {
  // The volume keeps its x and y indices; only the order of the traces in the file and the header
  // fields describing it change. False means that no new file was committed.
  auto& s = Volume3DState;
  ReadRawVolumeAgain(volume);
  const std::int32_t nx = s.Volume3DAxisCountX, ny = s.Volume3DAxisCountY;
  if (volume.Empty() || nx < 1 || ny < 1) return false;
  if (!VolumeHoldsTheFile(volume, nx, ny)) return false;
  // Must be read before the directions below are exchanged, as the source is still in the old
  // order.
  const bool wasAlongX = TracesRunAlongX(Header.ProfileDirection, Header.ProfileConstantDirection);
  const std::int64_t sourceRecordLength = TraceRecordLength();
  MakeOutputNames(fileIndex);
  // Traces now follow the other axis, so the spacing between traces and the spacing between lines
  // change roles.
  std::swap(Header.TraceIncrement, Header.LineIncrement);
  Header.ProfileDirection = wasAlongX ? "Y" : "X";
  Header.ProfileConstantDirection = wasAlongX ? "X" : "Y";
  std::swap(s.Volume3DSizeX, s.Volume3DSizeY);
  TWriter w;
  w.StepName = "flipXYSorting_3D";
  if (VolumeOperations.DialogOpen && VolumeOperations.CheckZeroTracesAndGeometry) {
    w.SourceRecordLength = sourceRecordLength;
    w.SourceSamples = Header.SamplesPerTrace;
    const bool newAlongX = !wasAlongX;
    w.SourceRecord = [=](std::int32_t x, std::int32_t y) -> std::int64_t {
      // Source records follow the old order: if the new traces run along x, the old ones ran along
      // y, and with ny = 3 the trace x = 2, y = 3 is record 5 from 0.
      return newAlongX ? static_cast<std::int64_t>(x - 1) * ny + y - 1 : static_cast<std::int64_t>(y - 1) * nx + x - 1;
    };
  }
  const std::int32_t ns = Header.SamplesPerTrace;
  w.Fill = [&](std::int32_t x, std::int32_t y, const float*, float* samples) {
    const std::int16_t* t = volume[x][y];
    for (std::int32_t k = 1; k <= ns; ++k) samples[k] = t[k];
  };
  const std::string loaded = s.Volume3DFileName[fileIndex];
  if (!WriteVolumeFile(w, fileIndex, nx, ny)) {
    // The loaded file stays: its header is read back.
    bool error = false;
    std::string name = loaded;
    Read3DDataIntoRam(name, error, 1, volume, s.Volume3DFileFormat[fileIndex], false);
    return false;
  }
  // Done only after success; on failure the reload above has already dealt with the state.
  Actualize3DAxisRanges();
  return true;
}

void WriteNormalized3DFile(T3DSmallIntArray& volume, std::int32_t fileIndex) {
  // The factors go only into the written samples; the volume in memory stays as it is. The source
  // is always read here, so that its trace headers carry over.
  auto& s = Volume3DState;
  ReadRawVolumeAgain(volume);
  const std::int32_t nx = s.Volume3DAxisCountX, ny = s.Volume3DAxisCountY;
  if (volume.Empty() || nx < 1 || ny < 1 || !VolumeHoldsTheFile(volume, nx, ny)) return;
  const bool alongX = TracesRunAlongX(Header.ProfileDirection, Header.ProfileConstantDirection);
  MakeOutputNames(fileIndex);
  TWriter w;
  w.StepName = "normalize_3D-cuts";
  w.SourceRecordLength = TraceRecordLength();
  w.SourceSamples = Header.SamplesPerTrace;
  w.SourceRecord = [=](std::int32_t x, std::int32_t y) -> std::int64_t {
    return alongX ? static_cast<std::int64_t>(y - 1) * nx + x - 1 : static_cast<std::int64_t>(x - 1) * ny + y - 1;
  };
  const std::int32_t ns = Header.SamplesPerTrace;
  const TNormalizeTable& table = NormalizeTable;
  w.Fill = [&](std::int32_t x, std::int32_t y, const float*, float* samples) {
    const TNormalizeRegion* region = nullptr;
    // Regions 1 to 10 are searched with both bounds included, and where they overlap the lowest
    // number wins. Region 0 is not searched, as it supplies the reference curve.
    for (std::size_t l = 1; l <= 10 && !region; ++l) {
      const TNormalizeRegion& r = table.Regions[l];
      if (r.XFrom <= x && x <= r.XTo && r.YFrom <= y && y <= r.YTo) region = &r;
    }
    const std::int16_t* t = volume[x][y];
    const auto& reference = table.Regions[0].Curve;
    for (std::int32_t k = 1; k <= ns; ++k) {
      float factor = 1;
      // Mode 0 uses one factor for the whole trace. Otherwise each sample is scaled by reference
      // over region curve: 200 over 50 turns 30 into 120. Outside all regions, past the end of a
      // curve or where the region's curve is not above 0, the factor stays 1.
      if (region && table.NormalizeMode == 0) {
        factor = region->Factor;
      } else if (region && reference && region->Curve && static_cast<std::size_t>(k) < reference->size() &&
                 static_cast<std::size_t>(k) < region->Curve->size() && (*region->Curve)[static_cast<std::size_t>(k)] > 0) {
        factor = (*reference)[static_cast<std::size_t>(k)] / (*region->Curve)[static_cast<std::size_t>(k)];
      }
      samples[k] = factor * t[k];
    }
  };
  WriteVolumeFile(w, fileIndex, nx, ny);
}
