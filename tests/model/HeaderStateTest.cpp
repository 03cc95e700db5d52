/*
 * Checks that a save followed by a restore brings eight fields of the global Header back through
 * the global HeaderState and leaves XStart alone. Both globals are set to their start values
 * first, and then three rounds run on the same slot: a restore after a foreign header, a second
 * save that replaces the first, and a restore of counts written straight into the slot. The rounds
 * build on each other, so their order matters.
 */
#include "datafile/FileHeader.h"
#include "model/HeaderState.h"

#include <gtest/gtest.h>

namespace {

void SetHeader(float traceInc, float timeInc, int samples, int traces, double start, int format,
               const std::string& dir, const std::string& constDir) {
  Header.TraceIncrement = traceInc;
  Header.TimeIncrement = timeInc;
  Header.SamplesPerTrace = samples;
  Header.TraceCount = traces;
  Header.StartTime = start;
  Header.DataFormatCode = format;
  Header.ProfileDirection = dir;
  Header.ProfileConstantDirection = constDir;
}

} // namespace

TEST(HeaderState, RestoreBringsBackTheEightSavedValuesOnly) {
  Header = THeaderGlobals{};
  HeaderState = THeaderState{};
  SetHeader(0.05f, 0.1f, 512, 1200, -3.25, 3, "X", "Y");
  // Set before the save and changed to 99 after it, so a restore that touched it would show 10.
  Header.XStart = 10;
  SaveHeaderState();
  EXPECT_EQ(HeaderState.SavedSamples, 512);
  EXPECT_EQ(HeaderState.SavedTraces, 1200);

  // A temporary use of another profile's header.
  SetHeader(2.0f, 0.5f, 65000, 7, 12.5, 2, "Z", "X");
  Header.XStart = 99;
  RestoreHeaderState();
  EXPECT_EQ(Header.TraceIncrement, 0.05f);
  EXPECT_EQ(Header.TimeIncrement, 0.1f);
  EXPECT_EQ(Header.SamplesPerTrace, 512);
  EXPECT_EQ(Header.TraceCount, 1200);
  EXPECT_EQ(Header.StartTime, -3.25);
  EXPECT_EQ(Header.DataFormatCode, 3);
  EXPECT_EQ(Header.ProfileDirection, "X");
  EXPECT_EQ(Header.ProfileConstantDirection, "Y");
  EXPECT_EQ(Header.XStart, 99); // coordinates are not part of the state

  // A single slot: the second save overwrites the first.
  SetHeader(1, 1, 10, 20, 0, 2, "Y", "X");
  SaveHeaderState();
  // Blanks all eight fields, so the values checked next can only come from the slot.
  SetHeader(0, 0, 0, 0, 0, 0, "", "");
  RestoreHeaderState();
  EXPECT_EQ(Header.SamplesPerTrace, 10);
  EXPECT_EQ(Header.TraceCount, 20);
  EXPECT_EQ(Header.ProfileDirection, "Y");

  // Readers of whole profiles set the saved counts themselves.
  HeaderState.SavedSamples = 300;
  HeaderState.SavedTraces = 40;
  RestoreHeaderState();
  EXPECT_EQ(Header.SamplesPerTrace, 300);
  EXPECT_EQ(Header.TraceCount, 40);
  Header = THeaderGlobals{};
}
