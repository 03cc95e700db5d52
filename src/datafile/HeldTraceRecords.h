// Trace records that their writer still holds in memory, read as a file's
// records are read: the views a step has just written are shown from the
// bytes it wrote instead of being read back.
#pragma once
#include <cstddef>

// ReadTraceRecord of a record held in memory (the bytes of a record as a
// file holds them, `available` of them there): the same samples, header and
// record buffers, TraceReadShort when fewer than a whole record are there.
void ReadTraceRecordFrom(const unsigned char* record, std::size_t available, float* samples, int sampleCount);
