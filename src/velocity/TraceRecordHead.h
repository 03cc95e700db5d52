// The part of the current trace record that a trace written later needs
// again: its header and the first 16-bit sample of the record (which a
// code-2 record carries in its header area). Runs that read an ensemble
// whole and write it after the workers have corrected it keep one per
// trace and make it current again before the write.
#pragma once
#include "datafile/TraceRecord.h"

#include <cstdint>

struct TRecordHead {
  TTraceHeaderRecord Header{};
  std::int16_t Sample0 = 0;
  static TRecordHead Current() { return {TraceIo.TraceHeader(), TraceIo.TraceSamples16()[0]}; }
  void MakeCurrent() const {
    TraceIo.TraceHeader() = Header;
    TraceIo.TraceSamples16()[0] = Sample0;
  }
};
