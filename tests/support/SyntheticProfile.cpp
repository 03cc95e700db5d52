/*
 * Writes a small profile to disk and reads it back, with the Header and TraceIo globals as the
 * channel to the record routines. Writing fills the header globals, writes the parameter file,
 * then builds each trace in the shared TraceIo buffers before its record goes out. Reading takes
 * the trace and sample counts from the parameter file, so that file has to be read first. Both
 * directions overwrite the globals, and failures are reported through gtest without stopping the
 * test.
 */
#include "SyntheticProfile.h"

#include "datafile/FileHeader.h"
#include "datafile/ProfileRange.h"
#include "model/DisplayWindows.h"
#include "model/PlotSettings.h"
#include "model/Settings.h"
#include "platform/BinaryFile.h"
#include "platform/Dialogs.h"
#include "platform/DiskSpace.h"
#include "platform/Paths.h"

#include <gtest/gtest.h>

namespace testsupport {

namespace {

void SetParameterGlobals(const TSyntheticProfile& p, const std::string& dataFile) {
  ResetFileHeaderGlobals();
  Header.DataFormatCode = p.FormatCode;
  Header.SamplesPerTrace = p.Samples;
  Header.TraceCount = p.Traces;
  Header.TraceIncrement = p.TraceIncrement;
  Header.TimeIncrement = p.TimeIncrement;
  Header.TimeRange = p.Samples * p.TimeIncrement;
  Header.StartTime = p.StartTime;
  Header.ProfileDirection = "X";
  Header.ProfileConstantDirection = "Y";
  Header.XStart = 0;
  // The first trace lies at 0, so 4 traces at 0.5 end at 1.5, not 2.
  Header.XEnd = (p.Traces - 1) * static_cast<double>(p.TraceIncrement);
  if (p.Parameters) p.Parameters();
  // Set after the Parameters hook, so the hook cannot redirect the parameter file away from the
  // data file's name.
  Header.OutputParameterFileName = ParameterFileNameOf(dataFile);
}

void SetTraceHeader(const TSyntheticProfile& p, int t, TTraceHeaderRecord& h) {
  // The record is shared by all traces; clearing it keeps one trace's hook changes out of the
  // next.
  h = TTraceHeaderRecord{};
  h.TraceNumber = t;
  h.SampleCount = p.Samples;
  h.Distance = (t - 1) * static_cast<double>(p.TraceIncrement);
  h.EnsembleNumber = p.EnsembleNumber;
  h.Gain = p.Gain;
  if (p.Receiver) {
    // The record is packed: the positions go through aligned copies.
    double x = 0, y = 0;
    p.Receiver(t, x, y);
    h.ReceiverX = x;
    h.ReceiverY = y;
  }
  if (p.Trace) p.Trace(t, h);
}

void SetTraceSamples(const TSyntheticProfile& p, int t) {
  auto& samples = TraceIo.TraceSamples;
  samples.fill(0.0f);
  // Samples count from 1, so element 0 and those past the last sample stay zero.
  for (int i = 1; i <= p.Samples; ++i)
    samples[static_cast<std::size_t>(i)] = p.Sample ? p.Sample(t, i) : DefaultSample(t, i);
}

} // namespace

// Trace 2, sample 3 gives 203. Values stay distinct between traces up to 100 samples; at 101,
// trace 1 repeats trace 2's first value.
float DefaultSample(int t, int i) { return static_cast<float>(t * 100 + i); }

std::string WriteSyntheticProfile(const TSyntheticProfile& profile) {
  const std::string dataFile = platform::JoinPath(profile.Folder, profile.Name);
  SetParameterGlobals(profile, dataFile);
  EXPECT_TRUE(WriteFileHeaderRecord(false)) << dataFile;

  platform::TBinaryFile file(dataFile);
  EXPECT_TRUE(file.Create(TraceRecordLength())) << dataFile;
  for (int t = 1; t <= profile.Traces; ++t) {
    SetTraceHeader(profile, t, TraceIo.TraceHeader());
    SetTraceSamples(profile, t);
    bool failed = false;
    WriteTraceRecord(file, TraceIo.TraceSamples.data(), TraceIo.TraceHeaderRecord, profile.Samples, dataFile,
                     TraceRecordLength(), failed);
    EXPECT_FALSE(failed) << dataFile << " trace " << t;
  }
  file.Close();
  EXPECT_EQ(file.IOResult(), 0) << dataFile;
  return dataFile;
}

std::vector<TTraceCopy> ReadSyntheticProfile(const std::string& dataFile, bool exactSize) {
  std::vector<TTraceCopy> traces;
  Header.ParameterFileName = ParameterFileNameOf(dataFile);
  ReadFileHeaderRecord(1, 1, 0);
  // The result is empty on this path, so callers should check its size before indexing.
  if (Header.HeaderReadFailed) {
    ADD_FAILURE() << "no parameter file for " << dataFile;
    return traces;
  }
  platform::TBinaryFile file(dataFile);
  if (!file.OpenRead(TraceRecordLength())) {
    ADD_FAILURE() << "cannot open " << dataFile;
    return traces;
  }
  if (exactSize)
    EXPECT_EQ(file.SizeBytes(), static_cast<std::int64_t>(Header.TraceCount) * TraceRecordLength())
        << dataFile;
  for (int t = 1; t <= Header.TraceCount; ++t) {
    ReadTraceRecord(file, TraceIo.TraceSamples.data(), Header.SamplesPerTrace);
    EXPECT_FALSE(TraceIo.TraceReadShort) << dataFile << " trace " << t;
    TTraceCopy copy;
    copy.Header = TraceIo.TraceHeader();
    // The extra element keeps the numbering from 1: 8 samples give 9 elements, and Samples[8] is
    // the last.
    copy.Samples.assign(TraceIo.TraceSamples.begin(),
                        TraceIo.TraceSamples.begin() + Header.SamplesPerTrace + 1);
    traces.push_back(copy);
  }
  return traces;
}

void ResetProfileGlobals() {
  Header = THeaderGlobals{};
  ResetTraceIoGlobals();
  Settings = TSettings{};
  PlotSettings = TPlotSettings{};
  DisplayWindows = TDisplayWindows{};
  ProfileRange = TProfileRangeGlobals{};
  platform::Dialogs::Reset();
  platform::ClearFreeSpaceOverride();
}

} // namespace testsupport
