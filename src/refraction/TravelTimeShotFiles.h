// Editing commands that rebuild or export the working set shot by shot: a
// zero time at every shot position, the common-midpoint sort, one pick file
// per shot (named automatically or after the seismic shot file it was
// recorded in), and the search for that shot file.
#pragma once
#include "model/PickSets.h"

#include <cstdint>
#include <string>

// A zero-time pick at every shot (receiver at the shot, its z shifted by
// shotZShift), a pick already at its shot set to 0; then sorted with
// renumbering and the repeats removed. At most kMaxPicksPerSet picks.
void InsertShotZeroTimes(TotalLineGraphRecord& set, std::int32_t& count, double shotZShift);

// Every pick becomes a record of its midpoint (on a grid of bin when bin >
// 0): shot at the midpoint, receiver the shot-receiver vector reversed
// around it, distance its receiver coordinate along the line's axis.
void SortTravelTimesToCmp(TotalLineGraphRecord& set, std::int32_t& count, float bin);

// Where the seismic shot files are searched: "raw" (ROHDATA, parameter
// files *.par) or else PROCDATA with the filter's parameter-file pattern.
struct TShotFileSearch {
  bool Raw = true;
  std::string Filter = "*.??t";
};
// The search folder and the file pattern of a search.
std::string ShotFileFolder(const TShotFileSearch& search);
std::string ShotFilePattern(const TShotFileSearch& search);
// The open-dialog filter of the search's folder.
std::string ShotFileDialogFilter(const TShotFileSearch& search);
// Reads the parameter file `name` of the folder into the header globals
// (its data file must exist); true when its shot is the pick's shot and the
// pick's receiver lies on its receiver line.
bool MatchShotDataFile(const TShotFileSearch& search, const std::string& name, const TPickRecord& pick);
// The first parameter file of the folder that matches (full path), "" for none.
std::string FindShotDataFile(const TShotFileSearch& search, const TPickRecord& pick);

enum class TShotFileNaming { Automatic = 0, FromOriginalData = 1 };
// Automatic: prefix + round(scaling x shot coordinate), cut or left-padded
// with "0" to 4 characters (the coordinate is y when the receivers spread
// more in y). From original data: the matching parameter file's name in
// upper case ("" when none matches).
std::string MakeShotPickFileName(TShotFileNaming naming, const TPickRecord& pick, const std::string& prefix,
                                 float scaling, const TShotFileSearch& search);

// One pick file per shot group (a new group at a new shot position, or with
// the original-data naming at a receiver outside the shot file's x range),
// each written with WritePickFile; the scratch set is used and emptied.
// False when a file could not be written (the message was shown).
bool WriteSingleShotPickFiles(TotalLineGraphRecord& set, std::int32_t count, TShotFileNaming naming,
                              bool ignoreZeroTimes, float scaling, const std::string& setName,
                              const TShotFileSearch& search);
