#include "processing/Volume3DLines.h"

#include "datafile/ProfileUtilities.h"
#include "model/HeaderGlobals.h"

#include <algorithm>

std::int32_t TVolume3DLines::MaxLength() const {
  std::int32_t m = 0;
  for (std::int32_t l = 1; l <= Lines(); ++l) m = std::max(m, Length(l));
  return m;
}

bool ReadVolume3DLines(TTwoDStepFiles& files, std::int32_t traces, TVolume3DLines& lines, bool& stop) {
  lines.Start.clear();
  std::int32_t last = 0;
  for (std::int32_t k = 1; k <= traces; ++k) {
    if (!ReadStepInputTrace(files, k)) {
      TraceReadCutShort(Header.DataFileNames[1], k);
      stop = true;
      return false;
    }
    const std::int32_t number = TraceIo.TraceHeader().EnsembleNumber;
    if (k == 1 || number != last) lines.Start.push_back(k);
    last = number;
  }
  lines.Start.push_back(traces + 1);
  return true;
}
