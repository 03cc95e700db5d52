/*
 * Copies the profile's dimensions, start time, format code and directions between Header and the
 * single slot HeaderState. A restore without an earlier save puts the slot's initial zeros and
 * empty texts into Header.
 */
#include "model/HeaderState.h"

#include "model/HeaderGlobals.h"

namespace {

// The direction texts are kept in 20-character slots, as stored.
std::string Short20(const std::string& text) { return text.substr(0, 20); }

} // namespace

void SaveHeaderState() {
  THeaderState& s = HeaderState;
  s.SavedTraceIncrement = Header.TraceIncrement;
  s.SavedTimeIncrement = Header.TimeIncrement;
  s.SavedSamples = Header.SamplesPerTrace;
  s.SavedTraces = Header.TraceCount;
  s.SavedStartTime = Header.StartTime;
  s.SavedDataFormatCode = Header.DataFormatCode;
  // A direction text longer than 20 characters comes back shortened.
  s.SavedProfileDirection = Short20(Header.ProfileDirection);
  s.SavedProfileConstantDirection = Short20(Header.ProfileConstantDirection);
}

// The slot stays filled, so one save can serve several restores.
void RestoreHeaderState() {
  const THeaderState& s = HeaderState;
  Header.TraceIncrement = s.SavedTraceIncrement;
  Header.TimeIncrement = s.SavedTimeIncrement;
  Header.SamplesPerTrace = s.SavedSamples;
  Header.TraceCount = s.SavedTraces;
  Header.StartTime = s.SavedStartTime;
  Header.DataFormatCode = s.SavedDataFormatCode;
  Header.ProfileDirection = s.SavedProfileDirection;
  Header.ProfileConstantDirection = s.SavedProfileConstantDirection;
}
