// The derived profiles of the fixed-array viewer, written into the project's
// PROCDATA folder: time slices (per position along the lines and per line,
// the mean absolute amplitude in one time window; every line is one sample
// row, the vertical axis is the cross position) with the report that lets a
// set be taken up again, and the transverse section (the trace of every
// line at one distance). Lines are read trace by trace; every file is put in
// place with its parameter file only when complete.
#pragma once
#include <cstdint>
#include <string>

// "<project>/PROCDATA/timeslice<number>.00t", the number padded with "0" to
// four digits (five and more stay as they are).
std::string TimeSliceDataFileName(std::int32_t number);
std::string TimeSliceParameterFileName(std::int32_t number);
std::string TransverseDataFileName();
// "<project>/FIXED_ARRAY_TIMESLIC.REP".
std::string TimeSliceReportFileName();

// round((end - start) / (smoothing x timeIncrement)).
std::int32_t TimeSliceCount(double start, double end, std::int32_t smoothing, double timeIncrement);
// The 1-based sample window of [t1, t2] on lines of ns samples from t0 in
// steps of dt, clipped to 1..ns (no + 1: consecutive slices share a sample).
void TimeSliceSampleWindow(double t1, double t2, double t0, double dt, std::int32_t ns, std::int32_t& first,
                           std::int32_t& last);
// The record shift that aligns a line starting at lineStart to line 1
// starting at firstStart; 0 for a trace increment that is not positive.
std::int32_t LineTraceShift(double firstStart, double lineStart, double traceIncrement);

// One slice over [t1, t2] into Header.OutputParameterFileName and
// TraceIo.OutputDataFileName. Errors are reported (or are a cancel) and set
// error.
void GenerateOneTimeSlice(bool& error, std::int32_t sliceNumber, double t1, double t2, std::int32_t sliceCount);

// The whole set from the start and end time with smoothing samples per step:
// progress in the status channel, the report written after the last slice.
// A set that is stopped (error, Cancel) leaves no report; a count below 1
// writes nothing. Returns the number of slices made, 0 when no set exists.
std::int32_t GenerateTimeSlices(float start, float end, std::int32_t smoothing);

// What a report holds.
struct TTimeSliceReport {
  float StartTime = 0;
  float EndTime = 0;
  std::int32_t Smoothing = 1;
  std::int32_t SliceCount = 0;
};
// Takes up the set the report describes: true when it matches the loaded
// lines (count for line 1's time increment, number and names of the lines);
// otherwise the refusal is reported. The times and the smoothing read are
// returned in report also when the set is refused.
bool CheckTimeSliceReport(TTimeSliceReport& report);

// The transverse section at distance along the lines into
// TransverseFileName; error set (and reported) on failure.
void GenerateTransverseSection(double distance, bool& error);

// Followed by the lines' times ("0.00 to 51.20 ns").
inline constexpr const char* kSliceRangeOutsideLinesMessage =
    "start and end time must lie within the times of the lines, with end time > start time - the lines hold ";
inline constexpr const char* kSliceReportMissingMessage = "error during reading timeslice report file - not existing";
inline constexpr const char* kSliceCountMessage = "the number of timeslices do not coincide";
inline constexpr const char* kSliceLineCountMessage =
    "the number of actual 2D-lines is not identical to the number when generating the timeslices";
inline constexpr const char* kSliceLineNamesMessage =
    "at least one 2D-profile filename is not identical to the filename when generating the timeslices";
