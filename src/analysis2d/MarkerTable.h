// The comment and distance markers of the primary profile in the marker
// table (rows of the shared edit-value table: trace, kind +1 comment / -1
// distance, distance; with a comment per row): loaded from the trace
// headers, set and removed with the mouse, sorted, shifted, reset, created
// from a marker text file or at start and end, saved as a text table and
// written back into the trace headers of a profile.
#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

inline constexpr std::int32_t kMaxMarkerRows = 32000;

// Comments: every comment marker; Distances: every distance marker;
// ConstructionChanges: the comment markers whose text is the
// construction-change text ("set CC comment" of the layer-show report).
enum class TMarkerLoad { Comments, Distances, ConstructionChanges };

struct TMarkerTableGlobals {
  // Comment of row i at [i] (1-based, [0] unused).
  std::vector<std::string> Comments = std::vector<std::string>(1);
  bool CommentMarkersChanged = false;
  // "distance based" and "replace all exist." of the save.
  bool DistanceBased = false;
  bool ReplaceAllExisting = false;
  // "keep exist." of the creation; "batch" of the creation and the move.
  bool KeepExisting = false;
  bool Batch = false;
  // The marker panel is open (Analysis > "&edit comment markers").
  bool PanelOpen = false;
};
inline TMarkerTableGlobals MarkerTable;

// Turns a comment into its marker code (100 + its line of COMMENT.FIL, the
// text appended when new; 1 for an empty comment); set by the window.
struct TMarkerTableHooks {
  std::function<std::int32_t(const std::string& comment)> CommentCode;
  // The grid shows the table again.
  std::function<void()> ShowRows;
};
inline TMarkerTableHooks MarkerTableHooks;

std::int32_t MarkerRowCount();
std::int32_t MarkerTrace(std::int32_t row);
std::int32_t MarkerKind(std::int32_t row);
float MarkerDistance(std::int32_t row);

// Distance of trace n, and the trace of a distance (0 without a spacing).
double MarkerPositionOfTrace(std::int32_t trace);
std::int32_t MarkerTraceOfDistance(double distance);

void ClearMarkerTable();
// Appends the markers of the data file (read with the current header); a
// file that cannot be opened: "error during opening inputdatafile <name>",
// the table unchanged.
bool LoadMarkers(const std::string& dataFile, TMarkerLoad which);
// "set CC comment": every comment marker without a comment gets the
// construction-change text. True when a row changed.
bool SetConstructionChangeComments();
// "set" appends a comment marker at the trace; otherwise the row nearest
// in distance is removed. True when the table changed.
bool EditMarkerAtMouse(bool set, std::int32_t trace, double position);
// The row whose distance lies nearest (the first of equal ones), 0 for none.
std::int32_t FindNearestMarkerByDistance(double position);
// Rows by trace number (rows without a positive trace stay in place).
void SortMarkers();
// Every row moved by increment (whole traces by the trace spacing) and
// made a comment marker.
void ShiftMarkers(double increment);
// Rows with exactly this comment removed; an empty filter empties the table.
void ResetMarkers(const std::string& filter);
// Comment markers at the first and the last trace.
void CreateStartEndMarkers(std::int32_t traceCount);
// Rows from a marker text file: *.TAB (titles, trace, distance, unused,
// comment), *.MAR (trace, increment to the next, comment; the first at the
// profile start), else distance and comment. False with "error during
// opening Ascii-file <name>".
bool CreateMarkersFromAsciiFile(const std::string& file);
// "ASCII XY": each line two numbers and the comment; the trace whose
// receiver lies nearest the point (x, y) of XY files, or of Hypack files
// (read as y, x in degrees-minutes, converted) carries the marker.
enum class TMarkerPointFile { XY = 1, Hypack = 2 };
bool CreateMarkersFromXYFile(const std::string& file, TMarkerPointFile type, const std::string& dataFile);
// A construction-change marker at every distance marker of dataFile and
// between two of them every increment.
bool CreateEquidistantMarkers(const std::string& dataFile, double increment);
// The increment typed for "equidistant": false, with "\"<text>\" is no
// increment" for a text that is no number, or silently for one not above 0.
bool ReadEquidistantMarkerIncrement(const std::string& edit, float& increment);
// A marker at every current pick, numbered from startNumber.
void CreateMarkersFromPicks(std::int32_t startNumber);
// A marker per file at the trace written in the eight digits before its
// extension, the upper-case name as comment. A name without them:
// a message naming the file, nothing created.
bool CreateMarkersFromFileNames(const std::vector<std::string>& files);
// True (after "double markers at the same position found - please check
// within the table") when two rows carry the same trace.
bool CheckDuplicateMarkers();

// The grid texts of row i (0: titles): trace (" x" for comments),
// distance, increment, comment.
std::vector<std::string> MarkerRowTexts(std::int32_t row);
// The table as a text table (*.TAB) that CreateMarkersFromAsciiFile reads
// back; false with "error during assignment of file <name>".
bool SaveMarkerTable(const std::string& file);

// A press in box 1 while the panel is open sets ("set") or removes the
// marker under it and redraws the marker boxes; true when it was taken.
bool MarkerMouseDown(int box, int x, int y);
// Box 1 restored from its work copy with a box above every row's trace.
void DrawMarkerBoxes();

// The markers into the trace headers of dataFile (its header read first):
// a trace keeps a distance marker unless "replace all exist.", takes the
// code of its row, or loses its marker. The profile is rewritten through a
// scratch file: on any failure it stays as it was and the failure is shown.
bool WriteMarkersIntoProfile(const std::string& dataFile);
