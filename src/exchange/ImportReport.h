// The import report IMPORT.REP (fixed lines of 160 characters and CR LF in
// the project directory), the per-profile report block, the marker
// comment-code table COMMENT.FIL, and the rules that keep the header
// coordinates of shot data consistent.
#pragma once
#include "platform/BinaryFile.h"

#include <cstdint>
#include <string>

inline constexpr const char* kImportReportFileName = "IMPORT.REP";
inline constexpr const char* kCommentFileName = "COMMENT.FIL";
inline constexpr std::int32_t kMaxCommentMarkerCode = 32000;
inline constexpr const char* kCommentTableFullMessage =
    "max.number of marker codes of 32000 within comment.fil reached - please create a new project "
    "directory or edit comment.fil file";

// Number texts of the report: a real right-aligned in width with decimals
// after ".", an integer right-aligned in width (longer texts take the room
// they need).
std::string FixedNumberText(double value, int width, int decimals);
std::string IntegerText(std::int64_t value, int width);

// The open report of a run.
struct TImportReportState {
  platform::TBinaryFile ReportFile;
  bool LineTooLong = false;
};

inline TImportReportState ImportReport;

// Creates <project>/IMPORT.REP anew with its first line and an empty line;
// false when it cannot be created (the run goes on without a report).
bool OpenImportReport(const std::string& projectDirectory);
// Appends one line (cut or padded to lineLength, then CR LF).
void WriteImportReportLine(const std::string& text, int lineLength = 160);
// Puts the report in place of the last one; keep false drops it.
void CloseImportReport(bool keep = true);

// The report block of the profile just written (ProjectTree.ImportDataFileName
// and the header globals). fileNumber: index of the file in the run; for the
// combined sequences the number of combined files.
void WriteConversionReport(int fileNumber, int lineLength);

// The comment-marker code of a marker text: 1 for an ordinary marker, else
// 100 + its line in <project>/COMMENT.FIL (appended when new). text loses its
// trailing blanks.
void LookupMarkerCommentCode(std::string& text, std::int32_t& code, const std::string& previousText);
// Connects the lookup to ConversionRun.LookupMarkerCommentCode.
void ConnectMarkerCommentLookup();

// Shot data: directions and coordinates by data type.
void SetShotProfileCoordinates(bool setShot);
void ResetSeveralShotsCoordinates(bool keepIncrement);
// "several lines" with data types 1, 5, 6: the line's extent follows the
// receiver positions of its traces (trace 1 starts it).
void TrackShotLineCoordinates(std::int32_t traceIndex);
