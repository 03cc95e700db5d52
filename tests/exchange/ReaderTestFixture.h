// The tests of one instrument reader: the units a reader reads or writes
// reset, a folder for the instrument files, and every trace of the open
// input read the way the engine's trace loop reads them.
#pragma once
#include "ImportBytes.h"

#include "datafile/FileHeader.h"
#include "datafile/TraceRecord.h"
#include "exchange/ImportReaderState.h"
#include "support/SyntheticProfile.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace importtest {

class ImportReaderTest : public ::testing::Test {
protected:
  void SetUp() override {
    ConversionRun = TConversionRun{};
    testsupport::ResetProfileGlobals();
  }
  void TearDown() override { ConversionRun.InputFile.Close(); }

  // Reads traces from the open input until its end or until read() fails;
  // take() copies what the test wants of each trace read.
  template <typename TRead, typename TTake> static auto ReadEveryTrace(TRead read, TTake take) {
    std::vector<decltype(take())> traces;
    auto& file = ConversionRun.InputFile;
    ConversionRun.TraceIndex = 0;
    while (file.PositionBytes() < file.SizeBytes()) {
      ++ConversionRun.TraceIndex;
      if (!read()) break;
      traces.push_back(take());
    }
    return traces;
  }
  // Samples 1..SamplesPerTrace of the current trace.
  static std::vector<float> CurrentSamples() {
    std::vector<float> samples;
    for (int i = 1; i <= Header.SamplesPerTrace; ++i)
      samples.push_back(TraceIo.TraceSamples[static_cast<std::size_t>(i)]);
    return samples;
  }

  // The samples of a real file's trace against its reference values: first
  // from sample 1 on, mid from the 0-based index midStart on.
  static void ExpectReferenceSamples(const std::vector<float>& samples, const std::vector<float>& first,
                                     int midStart, const std::vector<float>& mid, const std::string& file) {
    for (std::size_t i = 0; i < first.size(); ++i)
      EXPECT_FLOAT_EQ(samples[i], first[i]) << file << " sample " << i + 1;
    for (std::size_t i = 0; i < mid.size(); ++i)
      EXPECT_FLOAT_EQ(samples[midStart + i], mid[i]) << file << " sample " << midStart + i + 1;
  }

  testsupport::TempDir dir;
};

} // namespace importtest
