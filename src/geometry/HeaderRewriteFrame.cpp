/*
 * Rewrites a profile by way of a second file that takes its place only when complete. The order is
 * Open, then Read and Write for each trace, then Commit; Read and Write share the global TraceIo,
 * where the caller changes the header in between. A non-empty scratch_ means that the frame still
 * owns an unfinished file, which Abandon, also called by the destructor, deletes.
 */
#include "geometry/HeaderRewriteFrame.h"

#include "datafile/File64.h"
#include "datafile/FileHeader.h"
#include "datafile/FileNameRoutines.h"
#include "model/Settings.h"
#include "platform/Dialogs.h"
#include "platform/Paths.h"
#include "platform/SafeRewrite.h"

#include <cstdio>
#include <filesystem>
#include <limits>
#include <system_error>
#include <unistd.h>

namespace {

void CloseQuietly(platform::TBinaryFile& f) {
  if (f.IsOpen()) f.Close();
  f.IOResult();
}

// DUMMY.DAT gets the finished content: a second name of the same file where
// the folders allow it, a copy otherwise. Nothing here can harm the profile.
void LeaveScratchProfile(const std::string& finished) {
  const std::string dummy = ScratchProfileName();
  if (Settings.ProjectDirectory.empty()) return;
  std::error_code ec;
  // A hard link cannot replace an existing name, so the old file has to go first. The error code
  // is ignored, as there may be none.
  std::filesystem::remove(dummy, ec);
  if (::link(finished.c_str(), dummy.c_str()) == 0) return;
  std::filesystem::copy_file(finished, dummy, std::filesystem::copy_options::overwrite_existing, ec);
}

} // namespace

std::string ScratchProfileName() { return platform::JoinPath(Settings.ProjectDirectory, "DUMMY.DAT"); }

THeaderRewriteFrame::~THeaderRewriteFrame() { Abandon(); }

bool THeaderRewriteFrame::Open(const std::string& profile) {
  if (profile.empty()) {
    platform::ShowError("no file loaded");
    return false;
  }
  profile_ = profile;
  recordLength_ = TraceRecordLength();
  in_.Assign(profile);
  if (!in_.OpenRead(recordLength_)) {
    CloseQuietly(in_);
    platform::ShowError("error during opening inputdatafile " + profile);
    return false;
  }
  const std::int64_t bytes = in_.SizeBytes();
  // The size is capped instead of wrapping to a negative number: a 3 GB profile asks for
  // 2147483647 bytes.
  const std::int32_t asked =
      static_cast<std::int32_t>(std::min<std::int64_t>(bytes, std::numeric_limits<std::int32_t>::max()));
  if (!CheckDiskSpaceForFile(profile, asked, Settings.CheckDiskSpace)) {
    CloseQuietly(in_);
    return false;
  }
  scratch_ = platform::UniqueScratchName(platform::ResolveExisting(profile));
  out_.Assign(scratch_);
  if (!out_.Create(recordLength_)) {
    CloseQuietly(out_);
    CloseQuietly(in_);
    platform::DeleteFile(scratch_);
    scratch_.clear();
    platform::ShowError("error during opening outputdatafile " + ScratchProfileName());
    return false;
  }
  return true;
}

bool THeaderRewriteFrame::Read(std::int32_t i) {
  // Records count from 0, traces from 1. Seeking each time allows a second pass after
  // ReadAllHeaders.
  Seek64(in_, static_cast<std::int64_t>(i) - 1);
  ReadTraceRecord(in_, TraceIo.TraceSamples.data(), Header.SamplesPerTrace);
  if (!TraceIo.TraceReadShort) return true;
  platform::ShowError("error during reading inputdatafile " + profile_ + " at trace " + std::to_string(i));
  return false;
}

bool THeaderRewriteFrame::Write() {
  bool failed = false;
  WriteTraceRecord(out_, TraceIo.TraceSamples.data(), TraceIo.TraceHeaderRecord, Header.SamplesPerTrace,
                   ScratchProfileName(), recordLength_, failed);
  return !failed;
}

bool THeaderRewriteFrame::ReadAllHeaders(std::vector<TTraceHeaderRecord>& headers) {
  // A negative trace count gives an empty list.
  headers.assign(static_cast<std::size_t>(std::max(Header.TraceCount, 0)), TTraceHeaderRecord{});
  for (std::int32_t i = 1; i <= Header.TraceCount; ++i) {
    if (!Read(i)) return false;
    headers[static_cast<std::size_t>(i - 1)] = TraceIo.TraceHeader();
  }
  return true;
}

bool THeaderRewriteFrame::Commit(bool withParameterFile) {
  CloseQuietly(in_);
  // The result is checked before and after closing, so that a late write error ends here with the
  // profile untouched.
  const bool written = out_.IsOpen() && out_.IOResult() == 0;
  out_.Close();
  if (out_.IOResult() != 0 || !written) {
    Abandon();
    platform::ShowError("error during opening outputdatafile " + ScratchProfileName());
    return false;
  }
  // Done while the finished file still has its scratch name.
  LeaveScratchProfile(scratch_);
  const std::string target = platform::ResolveExisting(profile_);
  const TPairCommit result =
      CommitDataWithParameterFile(scratch_, target, withParameterFile ? Header.FourthParameterFileName : "");
  // Whatever the result, the frame gives up the file here, so the destructor will not delete it.
  scratch_.clear();
  if (result == TPairCommit::DataFailed)
    platform::ShowError("error during opening inputdatafile " + profile_);
  return result == TPairCommit::Done;
}

// May be called repeatedly or after Commit, when it finds nothing left to close or delete.
void THeaderRewriteFrame::Abandon() {
  CloseQuietly(in_);
  CloseQuietly(out_);
  if (!scratch_.empty()) platform::DeleteFile(scratch_);
  scratch_.clear();
}
