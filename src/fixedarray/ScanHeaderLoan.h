#pragma once

#include "datafile/ProfileRange.h"
#include "model/HeaderGlobals.h"
#include "model/HeaderState.h"

#include <string>

// The scan tool borrows the header globals for its own files. Another
// window may have left its file's header there (the fixed-array viewer
// leaves the shown slice's: constant direction "Z" at the slice's time),
// which an import would otherwise carry into the raw survey file and its
// report: the loan starts from no placement, and that window gets its
// header back on every way out. Only a finished run's result names stay,
// for the 3D window to load.
class TScanHeaderLoan {
public:
  TScanHeaderLoan() : header_(Header), range_(ProfileRange), state_(HeaderState) {
    THeaderGlobals& h = Header;
    const THeaderGlobals fresh;
    h.XStart = h.YStart = h.ZStart = 0;
    h.XEnd = h.YEnd = h.ZEnd = 0;
    h.ProfileDirection = fresh.ProfileDirection;
    h.ProfileConstantDirection = fresh.ProfileConstantDirection;
    ProfileRange.ProfileStart = ProfileRange.ProfileEnd = 0;
  }
  ~TScanHeaderLoan() {
    const std::string result = Header.DataFileNames[1], envelope = Header.DataFileNames[2];
    Header = header_;
    ProfileRange = range_;
    HeaderState = state_;
    if (!finished_) return;
    Header.DataFileNames[1] = result;
    Header.DataFileNames[2] = envelope;
  }
  TScanHeaderLoan(const TScanHeaderLoan&) = delete;
  TScanHeaderLoan& operator=(const TScanHeaderLoan&) = delete;
  void Finished() { finished_ = true; }

private:
  THeaderGlobals header_;
  TProfileRangeGlobals range_;
  THeaderState state_;
  bool finished_ = false;
};
