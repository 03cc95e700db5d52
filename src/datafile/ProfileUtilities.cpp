/*
 * Runs whole-profile jobs: copying with optional scaling, and gathering amplitude, frequency and
 * ensemble statistics. The pattern is to load the parameter file into the global `Header`, open
 * the data file with the record length that follows from it, then read trace by trace into the
 * shared `TraceIo` buffers, stopping at the first record cut short. Because `Header` and `TraceIo`
 * are global, each job replaces what an earlier one left there. Copies go to a scratch file first
 * and are committed over the target once complete. The copy routines don't read a parameter file
 * themselves, so the caller must have loaded the source's header.
 */
#include "datafile/ProfileUtilities.h"

#include "datafile/FileHeader.h"
#include "datafile/TraceRecord.h"
#include "datafile/UnitFactors.h"
#include "model/EditValues.h"
#include "model/PlotSettings.h"
#include "platform/BinaryFile.h"
#include "platform/Dialogs.h"
#include "platform/Paths.h"
#include "platform/Rounding.h"
#include "platform/SafeRewrite.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <vector>

namespace {

// Opens dataFile for reading with the current record length; I/O errors of
// a failed open are cleared, as every whole-profile reader ignores them.
bool OpenDataFile(platform::TBinaryFile& file, const std::string& dataFile) {
  file.Assign(dataFile);
  // The record length comes from the current header, so the header belonging to dataFile has to be
  // loaded before this call.
  const bool opened = file.OpenRead(TraceRecordLength());
  file.IOResult();
  return opened;
}

// A negative count in the header becomes 0, so loops over 1..ns do not run; a count above
// kMaxSamples is cut to it.
int SamplesToRead() { return std::clamp(Header.SamplesPerTrace, 0, kMaxSamples); }

void RemoveFile(const std::string& name) { std::remove(name.c_str()); }

// Returns true when the copy must not go on, with the message already shown.
bool SameFileRefused(const std::string& source, const std::string& target) {
  if (!platform::SamePath(source, target)) return false;
  platform::ShowError("input and output file are identical - " + target);
  return true;
}

// Subtracts the mean of samples first..last and collects the sign changes,
// the largest and the summed absolute values of the window.
struct TWindowStatistics {
  std::int64_t Changes = 0;
  double Maximum = 0;
  double Sum = 0;
};

// Zero counts as positive, so 1, 0, -1 and -1, 0, 1 each hold exactly one sign change.
int SignOfSample(double x) { return x >= 0 ? 1 : -1; }

// Works in two passes, since the mean must be known before signs are compared, and overwrites the
// window in samples with the de-meaned values. The results add to stats, so one structure collects
// all traces. Samples 1, 3, 1, 3 have mean 2 and become -1, 1, -1, 1: three changes, 4 added to
// Sum, and a Maximum of at least 1.
void AddWindowStatistics(float* samples, int first, int last, TWindowStatistics& stats) {
  // An empty window adds nothing and would otherwise divide the mean by zero or a negative count.
  if (last < first) return;
  double mean = 0;
  for (int i = first; i <= last; ++i)
    mean += samples[i];
  mean /= (last - first + 1);
  double prev = 0;
  for (int i = first; i <= last; ++i) {
    samples[i] = static_cast<float>(samples[i] - mean);
    const double x = samples[i];
    // The first sample has no predecessor in its window, so no change is counted across the
    // boundary between two traces.
    if (i > first && SignOfSample(x) != SignOfSample(prev)) ++stats.Changes;
    prev = x;
    stats.Maximum = std::max(stats.Maximum, std::fabs(x));
    stats.Sum += std::fabs(x);
  }
}

// Reads every trace of the profile and gathers the statistics over the
// window; false when the file cannot be read whole.
bool GatherFrequencyStatistics(const std::string& dataFile, int first, int last, TWindowStatistics& stats) {
  platform::TBinaryFile file;
  if (!OpenDataFile(file, dataFile)) return false;
  float* samples = TraceIo.TraceSamples.data();
  const int ns = SamplesToRead();
  for (std::int64_t t = 1; t <= Header.TraceCount; ++t) {
    ReadTraceRecord(file, samples, ns);
    if (TraceReadCutShort(dataFile, t)) return false;
    // The window end is held to the samples actually read, so leftovers in the shared buffer are
    // not used.
    AddWindowStatistics(samples, first, std::min(last, ns), stats);
  }
  return true;
}

// The period from the sign changes: every trace spans windowTime, and a
// period holds two changes.
void FrequencyFromStatistics(const TWindowStatistics& stats, double windowTime, int windowSamples,
                             float& frequency, float& maxAbs, float& meanAbs,
                             std::int32_t& samplesPerPeriod) {
  // frequency and meanAbs are written only under the conditions below, so the caller sets them to
  // 0 beforehand.
  maxAbs = static_cast<float>(stats.Maximum);
  samplesPerPeriod = 0;
  if (stats.Changes > 0) {
    // With 10 traces, a window time of 100 and 50 changes, the period is 10 * 100 * 2 / 50 = 40;
    // at a time increment of 0.5 that is 80 samples. The first factor is converted to double, so
    // nothing is cut off by integer division.
    const double period = static_cast<double>(Header.TraceCount) * windowTime * 2 / stats.Changes;
    if (Header.TimeIncrement > 0) samplesPerPeriod = platform::Round32(period / Header.TimeIncrement);
    if (period > 0) frequency = static_cast<float>(GetFrequencyScaleFactor() / period);
  }
  // Sum runs over all traces, so it is divided by the trace count as well as by the window length.
  if (Header.TraceCount > 0 && windowSamples > 0)
    meanAbs = static_cast<float>(stats.Sum / Header.TraceCount / windowSamples);
}

} // namespace

// Loads the global `Header` for dataFile, which the routines here that take just a data file do
// before opening it, because record length and trace count come from there.
bool ReadParameterFileOf(const std::string& dataFile) {
  const std::string parameterName = ParameterFileNameOf(dataFile);
  // A name that derives to itself (X.PAR) would read the data as a header.
  if (!dataFile.empty() && (parameterName == dataFile || platform::SamePath(parameterName, dataFile))) {
    // The failure flag is set by hand because the header reader is not called on this path; code
    // that tests the flag afterwards then sees the failure too.
    Header.HeaderReadFailed = true;
    if (Header.ShowHeaderReadErrors)
      platform::ShowError("data file has no parameterfile of its own: " + dataFile);
    return false;
  }
  Header.ParameterFileName = parameterName;
  Header.FourthParameterFileName = Header.ParameterFileName;
  ReadFileHeaderRecord(1, 1, 0);
  return !Header.HeaderReadFailed;
}

bool TraceReadCutShort(const std::string& dataFile, std::int64_t trace) {
  // Tests the state of the latest read, so another ReadTraceRecord in between would hide a short
  // record.
  if (!TraceIo.TraceReadShort) return false;
  platform::ShowError("error during reading datafile " + dataFile + " - trace " + std::to_string(trace) +
                      " missing or incomplete");
  return true;
}

void SetProjectDriveOf(const std::string& fileName) {
  if (fileName.empty()) return;
  // Letters map to their place in the alphabet: 'c' is raised to 'C', code 67, and gives 3.
  Header.ProjectDriveNumber = static_cast<std::uint8_t>(
      static_cast<unsigned char>(std::toupper(static_cast<unsigned char>(fileName[0]))) - 64);
}

bool CopyProfileWithHeader(const std::string& source, const std::string& targetData,
                           const std::string& targetParameter) {
  const std::string scratch = CopyProfileToScratch(source, targetData, false, 1, 1);
  if (scratch.empty()) return false;
  // Set once the scratch copy is whole, so a failed copy leaves the previous output name in the
  // header.
  Header.OutputParameterFileName = targetParameter;
  // Data and header go in together: a crash leaves the earlier pair or the
  // new one, never a mix.
  const TPairCommit result = CommitDataWithParameterFile(scratch, targetData, targetParameter);
  // DataFailed is the one result reported here; any other result than Done just returns false.
  if (result == TPairCommit::DataFailed) platform::ShowError("error during writing data " + targetData);
  return result == TPairCommit::Done;
}

std::string CopyProfileToScratch(const std::string& source, const std::string& target, bool scale, float a,
                                 float b) {
  // With a = 3 and b = 2 each sample is multiplied by 1.5; the test on b prevents a division by
  // zero.
  const float factor = (scale && b != 0) ? a / b : 1.0f;
  // Checked before the project drive is changed or a file is opened, so a refusal leaves the
  // header untouched.
  if (SameFileRefused(source, target)) return {};
  SetProjectDriveOf(target);
  platform::TBinaryFile in;
  if (!OpenDataFile(in, source)) {
    platform::ShowError("error during opening inputdatafile " + source);
    return {};
  }
  // The same length is used to create the output and to write each record, so the copy keeps the
  // record layout of the current header.
  const int length = TraceRecordLength();
  const std::string scratch = platform::UniqueScratchName(platform::ResolveExisting(target));
  platform::TBinaryFile out(scratch);
  if (!out.Create(length)) {
    out.IOResult();
    platform::ShowError("error during opening outputdatafile " + target);
    return {};
  }
  const int ns = SamplesToRead();
  float* samples = TraceIo.TraceSamples.data();
  bool complete = true;
  for (std::int64_t t = 1; t <= Header.TraceCount && complete; ++t) {
    ReadTraceRecord(in, samples, ns);
    if (TraceReadCutShort(source, t)) {
      complete = false;
      break;
    }
    // Samples are counted from 1 here, so element 0 of the buffer is not scaled.
    if (scale)
      for (int i = 1; i <= ns; ++i)
        samples[i] *= factor;
    // The trace header written is the one in `TraceIo`, filled by the read just above, so it
    // travels with its samples.
    WriteTraceRecord(out, samples, TraceIo.TraceHeaderRecord, ns, target, length, TraceIo.TraceWriteFailed);
    if (TraceIo.TraceWriteFailed) complete = false;
  }
  // The file is closed before its I/O result is asked for, so that an error in the last writes
  // also makes the copy incomplete. Closing also has to come before the scratch file is removed or
  // handed on for commit.
  out.Close();
  complete = complete && out.IOResult() == 0;
  if (!complete) {
    RemoveFile(scratch);
    return {};
  }
  return scratch;
}

bool CopyProfileFile(const std::string& source, const std::string& target, bool scale, float a, float b) {
  const std::string scratch = CopyProfileToScratch(source, target, scale, a, b);
  if (scratch.empty()) return false;
  // The target is replaced at this point; until then an existing file of that name has not been
  // written to.
  if (!platform::CommitScratchFile(scratch, target)) {
    platform::ShowError("error during writing data " + target);
    return false;
  }
  return true;
}

bool ReadHeaderAndFirstTrace(const std::string& dataFile) {
  if (!ReadParameterFileOf(dataFile)) return false;
  platform::TBinaryFile file;
  if (!OpenDataFile(file, dataFile)) return false;
  // The trace stays in the shared `TraceIo` buffers for the caller, until the next trace is read.
  ReadTraceRecord(file, TraceIo.TraceSamples.data(), SamplesToRead());
  return !TraceReadCutShort(dataFile, 1);
}

void ComputeFileAmplitudeScale(const std::string& dataFile, float& meanAbsAmplitude, bool timesTen) {
  // Cleared first, so every early return below reports 0.
  meanAbsAmplitude = 0;
  if (dataFile.empty()) return;
  if (!ReadParameterFileOf(dataFile)) return;
  platform::TBinaryFile file;
  if (!OpenDataFile(file, dataFile)) return;
  const int ns = SamplesToRead();
  float* samples = TraceIo.TraceSamples.data();
  double sum = 0, minimum = 0, maximum = 0;
  bool any = false;
  for (std::int64_t t = 1; t <= Header.TraceCount; ++t) {
    ReadTraceRecord(file, samples, ns);
    if (TraceReadCutShort(dataFile, t)) return;
    for (int i = 1; i <= ns; ++i) {
      const double x = samples[i];
      sum += std::fabs(x);
      // The first sample seeds both extremes. Starting from 0 instead would give wrong limits for
      // data lying wholly above or below zero.
      if (!any) minimum = maximum = x;
      minimum = std::min(minimum, x);
      maximum = std::max(maximum, x);
      any = true;
    }
  }
  if (Header.TraceCount > 0 && Header.SamplesPerTrace > 0) {
    double mean = sum / Header.TraceCount / Header.SamplesPerTrace;
    if (timesTen) mean *= 10;
    meanAbsAmplitude = static_cast<float>(mean);
  }
  // The mean is already stored by now; what follows touches the colour scale alone. Without any
  // sample there are no extremes to scale by.
  if (!PlotSettings.AutoScale || !any) return;
  // The smaller side is widened to match the larger: -3 and 5 become -5 and 5, which puts the zero
  // level at 0.
  if (PlotSettings.AutoScaleSymmetry) {
    if (std::fabs(maximum) > std::fabs(minimum)) minimum = -std::fabs(maximum);
    if (std::fabs(maximum) < std::fabs(minimum)) maximum = std::fabs(minimum);
  }
  Header.AmplitudeZeroLevel = static_cast<float>((minimum + maximum) / 2);
  // This is half the distance between the extremes. For -3 and 5 without symmetry the zero level
  // is 1, the span 4 and the scale 2048 / 4 = 512. Constant data has span 0 and keeps the plot
  // scale it had.
  const double span = Header.AmplitudeZeroLevel - minimum;
  if (span != 0) Header.PlotScale = static_cast<float>(2048 / span);
}

void EstimateFileDominantFrequency(const std::string& dataFile, float& frequency, float& maxAbsAmplitude,
                                   float& meanAbsAmplitude, std::int32_t& samplesPerPeriod) {
  frequency = 0;
  maxAbsAmplitude = 0;
  meanAbsAmplitude = 0;
  samplesPerPeriod = 0;
  if (!ReadParameterFileOf(dataFile)) return;
  TWindowStatistics stats;
  // If a trace is cut short the partial statistics are dropped and the zeros set above stand.
  if (!GatherFrequencyStatistics(dataFile, 1, Header.SamplesPerTrace, stats)) return;
  FrequencyFromStatistics(stats, Header.TimeRange, Header.SamplesPerTrace, frequency, maxAbsAmplitude,
                          meanAbsAmplitude, samplesPerPeriod);
}

void EstimateFileDominantFrequencyInWindow(const std::string& dataFile, float& frequency,
                                           float& maxAbsAmplitude, float& meanAbsAmplitude,
                                           std::int32_t& samplesPerPeriod, std::int32_t firstSample,
                                           std::int32_t lastSample) {
  frequency = 0;
  maxAbsAmplitude = 0;
  meanAbsAmplitude = 0;
  samplesPerPeriod = 0;
  if (!ReadParameterFileOf(dataFile)) return;
  // The limits need the trace length from the header just read, and their order matters: first is
  // compared with last after last has been cut. On a trace of 1000 samples, 0..5000 becomes
  // 1..1000 and 1200..1500 becomes 1000..1000.
  if (firstSample < 1) firstSample = 1;
  if (lastSample > Header.SamplesPerTrace) lastSample = Header.SamplesPerTrace;
  if (firstSample > lastSample) firstSample = lastSample;
  TWindowStatistics stats;
  if (!GatherFrequencyStatistics(dataFile, firstSample, lastSample, stats)) return;
  const int windowSamples = std::max(0, lastSample - firstSample + 1);
  FrequencyFromStatistics(stats, static_cast<double>(windowSamples) * Header.TimeIncrement, windowSamples,
                          frequency, maxAbsAmplitude, meanAbsAmplitude, samplesPerPeriod);
}

// Compares each trace's ensemble number with the one before, so a number that returns later starts
// a new group: 7, 7, 7, 8, 8, 7 gives three groups, the largest with 3 traces.
void CountTraceGroups(const std::string& dataFile, std::int32_t& groupCount, std::int32_t& largestGroup,
                      bool& failed) {
  groupCount = 1;
  largestGroup = 0;
  failed = false;
  platform::TBinaryFile file;
  if (!ReadParameterFileOf(dataFile) || !OpenDataFile(file, dataFile)) {
    failed = true;
    return;
  }
  const int ns = SamplesToRead();
  std::int32_t current = 0, run = 0;
  for (std::int64_t t = 1; t <= Header.TraceCount; ++t) {
    ReadTraceRecord(file, TraceIo.TraceSamples.data(), ns);
    if (TraceReadCutShort(dataFile, t)) {
      // The counts then cover just the traces read so far, so the caller has to test failed before
      // using them.
      failed = true;
      return;
    }
    const std::int32_t ensemble = TraceIo.TraceHeader().EnsembleNumber;
    // The first trace has no predecessor; its group is already in the starting count of 1.
    if (t > 1 && ensemble != current) {
      ++groupCount;
      run = 0;
    }
    current = ensemble;
    // run is raised before the comparison, so it includes the current trace and the last group
    // needs no extra step after the loop.
    largestGroup = std::max(largestGroup, ++run);
  }
}
