// The 2D window's in-memory CMP geometry: shot, receiver and midpoint
// coordinates, distance, offset and nominal position of every trace of the
// primary profile, the shot, receiver, CMP and offset numbers derived from
// them, the map from the traces of the last sorted ensemble file back to the
// data file, and the working list of one ensemble. The trace-header window
// edits the coordinates trace by trace ("edit single traces") and renumbers
// from them; the CMP panel's routines (velocity/) sort, save and stack with
// them. Nothing here writes the profile.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

struct TTraceHeaderRecord;

struct TSortNumberRange {
  std::int32_t Lowest = 1;
  std::int32_t Highest = 0;
};

// One trace of an ensemble: its trace number in the data file and its four
// numbers.
struct TEnsembleEntry {
  std::int32_t Trace = 0, Shot = 0, Receiver = 0, Cmp = 0, Offset = 0;
};

struct TCmpGeometry {
  // The data file the arrays were read from; element i - 1 is trace i.
  std::string DataFile;
  std::vector<double> ShotX, ShotY, ReceiverX, ReceiverY, CmpX, CmpY, Distances, Offsets;
  // Nominal position ProfileStart + (i - 1) x TraceIncrement of trace i.
  std::vector<double> Positions;
  std::vector<std::int32_t> ShotNumbers, ReceiverNumbers, CmpNumbers, OffsetNumbers;
  // The field-record number of each trace header.
  std::vector<std::int32_t> TraceHeaderIntegers;
  // For trace k of the last sorted ensemble file, the data-file trace it
  // came from. "show" hands it to the pick routines (CmpSortedPicks), which
  // place the picks of the sorted display on data-file traces with it.
  std::vector<std::int32_t> SortedTraceMap;
  // The traces of one ensemble, as the sorting lists them.
  std::vector<TEnsembleEntry> EnsembleList;
  TSortNumberRange ShotRange, ReceiverRange, CmpRange, OffsetRange;
  // The arrays differ from the trace headers of DataFile.
  bool GeometryChanged = false;
  std::int32_t Count() const { return static_cast<std::int32_t>(ShotX.size()); }
  bool Allocated() const { return !ShotX.empty(); }
};

inline TCmpGeometry CmpGeometry;

// Every array for `traces` traces, all zero (the geometry of the data file
// is still to be read). Arrays that do not fit the memory are "out of
// memory" (shown) and false, the geometry left empty.
bool AllocGeometryArrays(TCmpGeometry& g, std::int32_t traces);
void FreeGeometryArrays(TCmpGeometry& g);

// The arrays of every trace of dataFile (its parameter file read first);
// midpoints from shots and receivers when the file holds none. The reading
// shows its progress in the status window, whose Cancel stops it. False
// (arrays emptied) when the file cannot be read, holds fewer traces than its
// header counts, the arrays do not fit the memory or on Cancel; *handled is
// set for the last three (their message has been shown).
bool ReadGeometryFromTraceHeaders(const std::string& dataFile, TCmpGeometry& g, bool* handled = nullptr);

// Source-receiver distance of every trace from the coordinates as they
// stand.
void ComputeGeometryOffsets(TCmpGeometry& g);

// Numbers every trace by shot (equal source), receiver (equal receiver),
// CMP (midpoint within cmpBin of the bin's first midpoint) and offset
// (within offsetBin of the bin's smallest offset), each growing along the
// main axis of its coordinates (the axis of the larger spread of the
// sources, for receivers of the receivers). The numbers are those of the
// rounds in which, among the traces still lacking a number, the one with
// the smallest main coordinate (the later of equal ones) opens the next bin
// and every lacking trace within reach of it joins; here they come from one
// pass over the traces in that order. withProgress shows the numbering in
// the progress channel and lets its Cancel end it: false then, with the
// numbers given so far.
bool CreateCmpSortNumbers(TCmpGeometry& g, double cmpBin, double offsetBin, bool withProgress = false);

// Trace n (1 .. Count) of the arrays into the header's shot, receiver and
// CMP positions and distance, and back; other traces change nothing.
void LoadCmpGeometryTrace(const TCmpGeometry& g, std::int32_t n, TTraceHeaderRecord& h);
void StoreCmpGeometryTrace(TCmpGeometry& g, std::int32_t n, const TTraceHeaderRecord& h);
