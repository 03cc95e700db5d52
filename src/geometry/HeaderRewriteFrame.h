// The frame of every rewrite of a profile's trace headers: the profile is
// read trace by trace, the changed traces go to a file beside it, and only
// that complete file replaces the profile (with its parameter file when the
// rewrite changed the header, as one pair). The samples are copied as read.
// The finished content is also left as the project's scratch profile
// DUMMY.DAT, which the rewrites always left behind. Messages are those of
// the trace-header operations; a failure at any point leaves the profile
// as it was.
#pragma once
#include "datafile/TraceRecord.h"

#include <cstdint>
#include <string>
#include <vector>

class THeaderRewriteFrame {
public:
  THeaderRewriteFrame() = default;
  THeaderRewriteFrame(const THeaderRewriteFrame&) = delete;
  THeaderRewriteFrame& operator=(const THeaderRewriteFrame&) = delete;
  ~THeaderRewriteFrame();

  // Empty name, disk space, opening the profile and creating the new file;
  // false with the message shown.
  bool Open(const std::string& profile);
  // Trace i (from 1) into TraceIo; false (message shown) when it is missing.
  bool Read(std::int32_t i);
  // The current TraceIo trace to the new file; false when the write failed.
  bool Write();
  // Every trace header of the profile (for operations that look at
  // neighbours); false when the profile ends early (message shown).
  bool ReadAllHeaders(std::vector<TTraceHeaderRecord>& headers);
  // Puts the new file in place; with withParameterFile the header globals
  // go to FourthParameterFileName in the same commit. False when the
  // profile was kept.
  bool Commit(bool withParameterFile);
  // Drops the new file; the profile stays as it was.
  void Abandon();

private:
  std::string profile_, scratch_;
  platform::TBinaryFile in_, out_;
  std::int32_t recordLength_ = 0;
};

// "<ProjectDirectory>/DUMMY.DAT".
std::string ScratchProfileName();
