#include "ProfileFixture.h"

#include "datafile/FileHeader.h"
#include "datafile/TraceHeaderArrays.h"
#include "geometry/HeaderState.h"
#include "geometry/ProfileRange.h"
#include "graphics/DisplayWindows.h"
#include "graphics/PlotSettings.h"
#include "platform/BinaryFile.h"
#include "platform/Dialogs.h"
#include "platform/DiskSpace.h"
#include "platform/Paths.h"
#include "processing/EditValues.h"
#include "processing/ProcessingStatus.h"
#include "shell/Settings.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace profiletest {

void ResetProfileGlobals() {
  Header = THeaderGlobals{};
  ResetTraceIoGlobals();
  Settings = TSettings{};
  PlotSettings = TPlotSettings{};
  HeaderState = THeaderState{};
  ProfileRange = TProfileRangeGlobals{};
  DisplayWindows = TDisplayWindows{};
  EditValueTable = TEditValueTable{};
  TraceHeaderArrays = TTraceHeaderArrayGlobals{};
  ProcessingStatus = TProcessingStatusChannel{};
  platform::Dialogs::Reset();
  platform::ClearFreeSpaceOverride();
}

std::string WriteSyntheticProfile(const std::string& folder, const std::string& name,
                                  const TProfileLayout& layout) {
  const std::string dataFile = platform::JoinPath(folder, name);
  ResetFileHeaderGlobals();
  Header.DataFormatCode = layout.FormatCode;
  Header.SamplesPerTrace = layout.Samples;
  Header.TraceCount = layout.Traces;
  Header.TraceIncrement = layout.TraceIncrement;
  Header.TimeIncrement = layout.TimeIncrement;
  Header.TimeRange = layout.Samples * layout.TimeIncrement;
  Header.StartTime = layout.StartTime;
  Header.ProfileDirection = "X";
  Header.XStart = 0;
  Header.XEnd = (layout.Traces - 1) * static_cast<double>(layout.TraceIncrement);
  Header.OutputParameterFileName = ParameterFileNameOf(dataFile);
  EXPECT_TRUE(WriteFileHeaderRecord(false));

  platform::TBinaryFile file(dataFile);
  EXPECT_TRUE(file.Create(TraceRecordLength()));
  for (int t = 1; t <= layout.Traces; ++t) {
    TTraceHeaderRecord& h = TraceIo.TraceHeader();
    h = TTraceHeaderRecord{};
    h.TraceNumber = t;
    h.SampleCount = layout.Samples;
    h.Distance = (t - 1) * static_cast<double>(layout.TraceIncrement);
    h.EnsembleNumber = 1;
    h.Gain = 1;
    if (layout.Trace) layout.Trace(t, h);
    auto& samples = TraceIo.TraceSamples;
    samples.fill(0.0f);
    for (int i = 1; i <= layout.Samples; ++i)
      samples[i] = layout.Sample ? layout.Sample(t, i) : static_cast<float>(t * 100 + i);
    bool failed = false;
    WriteTraceRecord(file, samples.data(), TraceIo.TraceHeaderRecord, layout.Samples, dataFile,
                     TraceRecordLength(), failed);
    EXPECT_FALSE(failed);
  }
  file.Close();
  EXPECT_EQ(file.IOResult(), 0);
  return dataFile;
}

std::vector<TTraceCopy> ReadProfileBack(const std::string& dataFile) {
  Header.ParameterFileName = ParameterFileNameOf(dataFile);
  ReadFileHeaderRecord(1, 1, 0);
  EXPECT_FALSE(Header.HeaderReadFailed);
  std::vector<TTraceCopy> traces;
  platform::TBinaryFile file(dataFile);
  if (!file.OpenRead(TraceRecordLength())) {
    ADD_FAILURE() << "cannot open " << dataFile;
    return traces;
  }
  for (int t = 1; t <= Header.TraceCount; ++t) {
    ReadTraceRecord(file, TraceIo.TraceSamples.data(), Header.SamplesPerTrace);
    EXPECT_FALSE(TraceIo.TraceReadShort) << "trace " << t;
    TTraceCopy copy;
    copy.Header = TraceIo.TraceHeader();
    copy.Samples.assign(TraceIo.TraceSamples.begin(),
                        TraceIo.TraceSamples.begin() + Header.SamplesPerTrace + 1);
    traces.push_back(copy);
  }
  return traces;
}

void TruncateFile(const std::string& file, long long bytes) {
  std::filesystem::resize_file(file, static_cast<std::uintmax_t>(bytes));
}

} // namespace profiletest
