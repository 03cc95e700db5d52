/*
 * Reads the parameter file, tests the field-record numbers of the first traces against 1, 2, 3 in
 * turn, and has the ensembles numbered anew only when a readable file fails that test.
 */
#include "geometry/ThreeComponentHeaders.h"

#include "datafile/FileHeader.h"
#include "datafile/TraceRecord.h"
#include "geometry/EnsemblesAndPlanes.h"
#include "geometry/TraceHeaderUpdate.h"
#include "platform/BinaryFile.h"
#include "platform/Dialogs.h"

#include <algorithm>

namespace {

// Whether the first (at most six) traces carry 1, 2, 3, 1, 2, 3; nullopt-like
// false in `readable` when the file cannot be opened or holds fewer than
// three traces.
bool ComponentsInTurn(const std::string& fileName, bool& readable) {
  readable = false;
  platform::TBinaryFile file(fileName);
  if (!file.OpenRead(TraceRecordLength())) {
    file.IOResult();
    return true;
  }
  if (Header.TraceCount < 3) {
    file.Close();
    file.IOResult();
    return true;
  }
  readable = true;
  bool ok = true;
  const std::int32_t checked = std::min(Header.TraceCount, 6);
  for (std::int32_t t = 1; t <= checked; ++t) {
    ReadTraceRecord(file, TraceIo.TraceSamples.data(), Header.SamplesPerTrace);
    // The expected number repeats every three traces: t = 4 gives (4 - 1) % 3 + 1 = 1. A short
    // read counts as a mismatch.
    ok = ok && !TraceIo.TraceReadShort && TraceIo.TraceHeader().FieldRecordNumber == (t - 1) % 3 + 1;
  }
  file.Close();
  if (file.IOResult() != 0) readable = false;
  return ok;
}

} // namespace

bool CheckThreeComponentHeaders(const std::string& fileName) {
  if (fileName.empty()) return false;
  ReadParameterFileOfDataFile(fileName);
  bool readable = false;
  // The call fills readable before the second operand looks at it, so the two must stay in this
  // order.
  if (ComponentsInTurn(fileName, readable) || !readable) return false;
  if (!NumberEnsembles(fileName, TEnsembleRule::ThreeComponents, 1)) return false;
  platform::ShowInformation(
      "3component traceheader values (ensembleno and component) have been automatically set");
  return true;
}
