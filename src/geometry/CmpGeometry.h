// The 2D window's in-memory CMP geometry: shot, receiver and midpoint
// coordinates, distance and offset of every trace of the primary profile,
// and the shot, receiver, CMP and offset numbers derived from them. The
// trace-header window edits the coordinates trace by trace ("edit single
// traces") and renumbers from them; nothing here writes the profile.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

struct TTraceHeaderRecord;

struct TSortNumberRange {
  std::int32_t Lowest = 1;
  std::int32_t Highest = 0;
};

struct TCmpGeometry {
  // The data file the arrays were read from; element i - 1 is trace i.
  std::string DataFile;
  std::vector<double> ShotX, ShotY, ReceiverX, ReceiverY, CmpX, CmpY, Distances, Offsets;
  std::vector<std::int32_t> ShotNumbers, ReceiverNumbers, CmpNumbers, OffsetNumbers;
  TSortNumberRange ShotRange, ReceiverRange, CmpRange, OffsetRange;
  // The arrays differ from the trace headers of DataFile.
  bool GeometryChanged = false;
  std::int32_t Count() const { return static_cast<std::int32_t>(ShotX.size()); }
};

inline TCmpGeometry CmpGeometry;

// The arrays of every trace of dataFile (its parameter file read first);
// midpoints from shots and receivers when the file holds none. False
// (arrays emptied) when the file cannot be read.
bool ReadGeometryFromTraceHeaders(const std::string& dataFile, TCmpGeometry& g);

// Source-receiver distance of every trace from the coordinates as they
// stand.
void ComputeGeometryOffsets(TCmpGeometry& g);

// Numbers every trace by shot (equal source), receiver (equal receiver),
// CMP (midpoint within cmpBin of the bin's first midpoint) and offset
// (within offsetBin of the bin's smallest offset), each growing along the
// main axis of its coordinates (the axis of the larger spread).
void CreateCmpSortNumbers(TCmpGeometry& g, double cmpBin, double offsetBin);

// Trace n (1 .. Count) of the arrays into the header's shot, receiver and
// CMP positions and distance, and back; other traces change nothing.
void LoadCmpGeometryTrace(const TCmpGeometry& g, std::int32_t n, TTraceHeaderRecord& h);
void StoreCmpGeometryTrace(TCmpGeometry& g, std::int32_t n, const TTraceHeaderRecord& h);
