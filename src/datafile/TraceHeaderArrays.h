// One trace-header field for every trace of a profile (distances, markers,
// gains, field record numbers, coordinates), the searches for the trace
// nearest to a distance or a map point, the distance range, and reading the
// trace at a distance. One instance, `TraceHeaderArrays`; a test resets it
// with `TraceHeaderArrays = TTraceHeaderArrayGlobals{}`.
#pragma once
#include "platform/BinaryFile.h"

#include <cstdint>
#include <span>
#include <string>
#include <vector>

inline constexpr int kMaxTraceDistances = 1048576;

struct TTraceHeaderArrayGlobals {
  // `Distance` of traces 1..1048576 of the primary profile at [0..1048575].
  std::vector<float> PrimaryTraceDistances = std::vector<float>(kMaxTraceDistances);
  // `Gain` of every trace of the primary profile (trace t at [t - 1]): the
  // display gains that the trace drawing applies with the plot option
  // "tracegain". Empty until that option is first set.
  std::vector<float> PrimaryTraceGains;
  // `FieldRecordNumber` of every trace (trace t at [t - 1]).
  std::vector<std::int32_t> TraceHeaderIntegers;
};

inline TTraceHeaderArrayGlobals TraceHeaderArrays;

// The per-trace arrays hold traces up to 1048575: later traces are read but
// not stored, and entries beyond the array are never written.

// From the first record of the open file, distances[i - 1] := `Distance` of
// trace i for count traces read with `samples` samples; the file is left at
// its first record. False (with a message) when the file ends early.
bool ReadTraceDistances(platform::TBinaryFile& file, std::span<float> distances, std::int32_t count,
                        std::int32_t samples);
// The same, also markers[i - 1] := `Marker`.
bool ReadTraceDistancesAndMarkers(platform::TBinaryFile& file, std::span<float> distances,
                                  std::span<std::int16_t> markers, std::int32_t count, std::int32_t samples);

// Reads the parameter file of `DataFileNames`[1] (slot 1, mode 1) and fills
// `PrimaryTraceDistances` from that data file; recordLength := the record
// length of its header.
void LoadPrimaryTraceDistances(std::int32_t& recordLength);
// The same from dataFile with the current header (no parameter file read).
void LoadTraceDistancesOfFile(std::int32_t& recordLength, const std::string& dataFile);
// Receiver x and y of traces 1..TraceCount of the primary profile at
// [t - 1] (unreadable traces stay 0); false when its data file does not open.
bool ReadPrimaryReceiverCoordinates(std::vector<double>& x, std::vector<double>& y);
// `PrimaryTraceGains` (sized to `TraceCount` when smaller) from the traces of
// `DataFileNames`[1], read with `SavedSamples` samples and the current header.
void ReadTraceGainsOfPrimaryFile();
// `TraceHeaderIntegers` := `FieldRecordNumber` of the `TraceCount` traces of
// dataFile (current header).
void ReadTraceHeaderIntegerArray(const std::string& dataFile);

// Reads the parameter file of dataFile and returns the shot and receiver
// coordinates of every trace (read with `SavedSamples` samples). failed, with
// all arrays empty, when the file cannot be opened (silently), memory runs
// out or the file ends early (with a message).
void ReadTraceHeaderCoordinateArrays(const std::string& dataFile, std::vector<double>& shotX,
                                     std::vector<double>& shotY, std::vector<double>& shotZ,
                                     std::vector<double>& receiverX, std::vector<double>& receiverY,
                                     std::vector<double>& receiverZ, bool& failed);

// The time of collection (seconds) and the component number (field record
// number) of every trace of dataFile at [0..TraceCount-1]; failed when the
// file cannot be read whole (both then empty).
void ReadTraceHeaderCollectionTimes(const std::string& dataFile, std::vector<double>& times,
                                    std::vector<std::int32_t>& components, bool& failed);

// The trace whose distance is nearest x, from distances (useArray, traces
// 1..`TraceCount` at [0..]) or from the trace headers of dataFile (current
// header); the first of equally near traces wins. trace starts at 1 and
// distance is left as it was when nothing is found.
void FindTraceNearestDistance(std::int32_t& trace, std::span<const float> distances, bool useArray, float x,
                              double& distance, const std::string& dataFile);
// The trace whose receiver is nearest the map point, with its distance and
// receiver coordinates. receiverSource is always 0 (trace-header receivers).
void FindTraceNearestPoint(std::int32_t receiverSource, std::int32_t& trace, double& distance, double pointX,
                           double pointY, double& receiverX, double& receiverY, const std::string& dataFile);

// Smallest and largest `Distance` of the `SavedTraces` traces of dataFile
// (current header, `SavedSamples` samples). failed when the file cannot be
// read or holds no trace; when all distances are 0 the trace-header
// distances are switched off with the notice "all traceheader distancies 0 - reset".
void GetTraceDistanceRange(const std::string& dataFile, double& minimum, double& maximum, bool& failed);

// samples[1..sampleCount] := the trace of dataFile nearest the given
// distance on the regular grid (startDistance, distanceIncrement), read
// with `DataFormatCode` := formatCode for the time of the read; zeros when
// it cannot be read. An increment <= 0 is refused with "traceincrement <= 0"
// or "timeincrement <= 0" and nothing is read. False when no trace was read.
bool ReadTraceAtDistance(const std::string& dataFile, std::int32_t recordLength, std::int32_t formatCode,
                         std::int32_t traces, std::int32_t sampleCount, double distance, double time,
                         double startDistance, double startTime, double distanceIncrement,
                         double timeIncrement, float* samples);
