// Trace-header values of data files as text columns in the project's ASCII
// folder: the fields in the column order the user ticked them (free
// columns) or the fixed shot-geometry layout that the geometry-file import
// reads back (DST), with the column choice kept in a format file.
#pragma once
#include <array>
#include <cstdint>
#include <string>
#include <vector>

struct TTraceHeaderRecord;

inline constexpr int kAsciiFieldCount = 15;
inline constexpr int kMaxBatchDataFiles = 5000;
inline constexpr const char* kTraceHeaderAsciiFormatFile = "TraceHeaderAsciiFormat.txt";

// The fields in their fixed order: trace number, distance, shot x/y/z,
// receiver x/y/z, CMP x/y, ensemble, field record, marker, time collect,
// profile name.
struct TTraceHeaderAsciiChoice {
  std::array<bool, kAsciiFieldCount> Checked{};
  std::array<double, kAsciiFieldCount> Places{};
  std::int32_t ColumnCount = 0;
  int Separator = 0; // 0 tab, 1 blank, 2 comma
  bool Dst = false;
  std::int32_t NthTrace = 1;
};

// Gives a newly ticked field the next column and closes the gap an
// unticked one leaves, so the places run 1 .. ColumnCount in ticking order.
void UpdateColumnPlaces(TTraceHeaderAsciiChoice& c);
void ResetColumnChoice(TTraceHeaderAsciiChoice& c);

// The DST line of trace i and the free-format line.
std::string DstLine(std::int32_t i, const TTraceHeaderRecord& h);
std::string FreeLine(const TTraceHeaderAsciiChoice& c, std::int32_t i, const TTraceHeaderRecord& h,
                     const std::string& profileName);

// The format file in the program's data folder; saving and loading say
// nothing when the file cannot be written or read (loading then leaves the
// reset choice).
void SaveAsciiFormatFile(const TTraceHeaderAsciiChoice& c);
void LoadAsciiFormatFile(TTraceHeaderAsciiChoice& c);

// Appends the lines of every n-th trace of the data file; false with
// "error during opening inputdatafile " when it cannot be read.
bool AppendTraceHeaderLines(const TTraceHeaderAsciiChoice& c, const std::string& dataFile,
                            std::vector<std::string>& lines);

// Writes the lines as ASCII/<name> of the project; false with "error during
// opening outputdatafile " when it cannot be written.
bool WriteAsciiOutput(const std::string& name, const std::vector<std::string>& lines);

// The output name of a batch file: LINE1.05T -> LINE1.dst or LINE1.txt.
std::string BatchOutputName(const std::string& listName, bool dst);
