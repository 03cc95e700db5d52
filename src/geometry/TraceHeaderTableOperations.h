// The coordinate operations of the trace-header table that change only the
// rows: the breakout check of the receiver positions with its repair,
// running-mean smoothing, exchanges and copies of coordinate columns, the
// lateral offset correction and the plane projective transformation by
// four point pairs. Rows 1 .. the last row holding a trace are worked on;
// the filler rows of a short profile stay blank.
#pragma once
#include "geometry/TraceHeaderTable.h"

#include <array>
#include <string>
#include <vector>

inline constexpr const char* kProjectiveTransformFailed =
    "plane projective transformation could not be performed - please check the 4 reference points";

// The last row that holds a trace (0 when none does).
int LastTraceRow(const TTraceHeaderTable& t);

struct TBreakoutCheck {
  std::vector<int> Rows;    // recorded rows, at most 64999
  bool SeveralRows = false; // some breakout spans more than one row
};

// Receiver steps larger than factor times the mean step start a breakout,
// smaller ones continue it, a large one ends it (the jump back).
TBreakoutCheck CheckReceiverBreakouts(const TTraceHeaderTable& t, double factor);
// Each row's shot and receiver x and y := the mean of its neighbours (the
// last row takes the row above); z stays.
void RepairSingleBreakouts(TTraceHeaderTable& t, const std::vector<int>& rows);
// Shot and receiver x, y, z of the rows on the straight line between the
// nearest rows that are not listed (the nearest one's values at the ends).
void InterpolateListedRows(TTraceHeaderTable& t, const std::vector<int>& rows);

// Running mean over 2 * (factor / 2) + 1 rows, in place from the top, with
// linear tapers at both ends when the half window exceeds 1.
void SmoothTableColumns(TTraceHeaderTable& t, const std::vector<int>& columns, int factor);

// "source <-> rec.", "x <-> y", "y <-> z", "rec. -> source ",
// "correct lat.offset".
void ExchangeShotAndReceiver(TTraceHeaderTable& t);
void ExchangeXAndY(TTraceHeaderTable& t);
void ExchangeYAndZ(TTraceHeaderTable& t);
void CopyReceiverToShot(TTraceHeaderTable& t);
void CorrectLateralOffset(TTraceHeaderTable& t);

// The receivers of row 1 lie beyond those of the last row, so "project on
// x" flips the profile first.
bool TableRunsBackwards(const TTraceHeaderTable& t);

struct TPointPair {
  double XIn = 0, YIn = 0, XOut = 0, YOut = 0;
};
using TFourPointPairs = std::array<TPointPair, 4>;

// Shot and receiver x, y of every row through the transform that takes the
// four in-points onto the out-points; false with the message when the
// points fix no transform (the rows stay).
bool ProjectiveTransformTable(TTraceHeaderTable& t, const TFourPointPairs& pairs);
// Up to four lines of "x-in y-in x-out y-out"; false when the file cannot
// be read. count: the lines taken.
bool ReadPointPairs(const std::string& path, TFourPointPairs& pairs, int& count);

// "read from file": pairs of trace number and value, one a line; the rows
// between, before and after the listed traces take the straight line of
// their neighbours. False (nothing changed) when the file cannot be read
// or lists no trace of the table.
bool ReadTableColumnFromFile(TTraceHeaderTable& t, int column, const std::string& path);

// "1-12" or "1,2,3,4" (mixed, blanks allowed) as the listed numbers in
// order, at most 5000; false for a text that is no such list.
bool ParseRowList(const std::string& text, std::vector<int>& rows);
// "reverse order": the cells of the listed rows in the column in reverse
// order; a pair with a row outside the table stays. A swapped cell that is
// no number (an empty one included) throws EConvertError and nothing
// changes.
void ReverseTableRows(TTraceHeaderTable& t, int column, const std::vector<int>& rows);
