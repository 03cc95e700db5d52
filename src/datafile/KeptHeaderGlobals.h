// The header globals, the profile range and the saved header state kept as
// they are while a routine reads the header of another file (a velocity
// file, say) through them, and put back by Restore or, at the latest, when
// the keeper goes: the caller's profile stays described.
#pragma once
#include "datafile/ProfileRange.h"
#include "model/HeaderGlobals.h"
#include "model/HeaderState.h"

class TKeptHeaderGlobals {
public:
  TKeptHeaderGlobals() : header_(Header), range_(ProfileRange), state_(HeaderState) {}
  ~TKeptHeaderGlobals() { Restore(); }
  TKeptHeaderGlobals(const TKeptHeaderGlobals&) = delete;
  TKeptHeaderGlobals& operator=(const TKeptHeaderGlobals&) = delete;

  void Restore() {
    if (restored_) return;
    Header = header_;
    ProfileRange = range_;
    HeaderState = state_;
    restored_ = true;
  }

private:
  const THeaderGlobals header_;
  const TProfileRangeGlobals range_;
  const THeaderState state_;
  bool restored_ = false;
};
