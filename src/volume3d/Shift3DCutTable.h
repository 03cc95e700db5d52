// The 3D window's table of line shifts (TraceResampling.Shift3DCutTable,
// which the "shift_3D-cuts" step reads) and its project file
// "shift3DCuts.fil": 100 records of 20 bytes, little-endian, no header:
// first cut (int32), last cut (int32), shift in distance units (float64),
// mode (int32, 1 every cut, 0 every second one from the first).
#pragma once
#include <cstdint>
#include <string>

inline constexpr const char* kShift3DCutFileName = "shift3DCuts.fil";
inline constexpr std::int32_t kShift3DCutRecordBytes = 20;

// <project>/shift3DCuts.fil.
std::string Shift3DCutFilePath();

// The whole table clears to zeros (the window's set-up).
void ClearShift3DCutTable();

// Writes the 100 rows through a scratch file: false, the old file as it
// was, when anything failed.
bool WriteShift3DCutFile(const std::string& path);

// Reads the records the file holds into rows 1.. (a short file fills the
// rows it covers, the rest stay); false when it cannot be opened.
bool ReadShift3DCutFile(const std::string& path);
