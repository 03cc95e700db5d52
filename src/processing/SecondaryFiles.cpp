/*
 * Gives access to the traces of many further profiles while the header globals keep describing the
 * input. Each parameter file is first read into the globals, condensed into a probe, and the
 * globals are put back. The reader class is built from these probes and opens a file on first use,
 * closing the least recently used one when the limit is reached. Probes and open files share one
 * index, and a null entry means the file is closed.
 */
#include "processing/SecondaryFiles.h"

#include "datafile/File64.h"
#include "datafile/FileHeader.h"
#include "datafile/ProfileRange.h"
#include "datafile/ProjectTree.h"
#include "model/HeaderGlobals.h"
#include "platform/Dialogs.h"

#include <algorithm>

namespace {

// Far below the usual limit of 1024 open files of a process.
constexpr std::size_t kMaxOpenSecondaryFiles = 64;

} // namespace

TProfileProbe ProbeOfCurrentHeader(const std::string& dataFile) {
  TProfileProbe p;
  p.DataFile = dataFile;
  p.Samples = Header.SamplesPerTrace;
  p.Traces = Header.TraceCount;
  p.Format = Header.DataFormatCode;
  p.DataType = Header.DataType;
  p.TimeIncrement = Header.TimeIncrement;
  p.TraceIncrement = Header.TraceIncrement;
  p.LineIncrement = Header.LineIncrement;
  p.SRDistance = Header.SRDistance;
  p.ProfileStart = ProfileRange.ProfileStart;
  p.StartTime = Header.StartTime;
  return p;
}

bool ProbeSecondaryFile(const std::string& dataFile, TProfileProbe& probe) {
  // Reading a parameter file overwrites both global records, so full copies are kept and restored
  // on success and failure alike.
  const THeaderGlobals keep = Header;
  const TProfileRangeGlobals keepRange = ProfileRange;
  const std::string parameter = ParameterFileNameOf(dataFile);
  ProjectNameInputs.SecondDataFileName = dataFile;
  ProjectNameInputs.SecondDataParameterFileName = parameter;
  Header.FourthParameterFileName = parameter;
  ReadFileHeaderRecord(1, 2, 3);
  // The failure flag is part of Header and must be fetched before the restore.
  const bool ok = !Header.HeaderReadFailed;
  probe = ProbeOfCurrentHeader(dataFile);
  Header = keep;
  ProfileRange = keepRange;
  return ok;
}

bool RefuseTooManySecondaryFiles(bool& stop) {
  if (SecondaryFileList.size() <= static_cast<std::size_t>(kMaxSecondaryFiles)) return false;
  platform::ShowError("number of chosen lines exceeds max. number of " + std::to_string(kMaxSecondaryFiles));
  stop = true;
  return true;
}

struct TSecondaryProfiles::TOpenFile {
  platform::TBinaryFile File;
  std::uint64_t LastUse = 0;
};

// files_ is sized from probes_, so probes_ must stay declared before it in the class.
TSecondaryProfiles::TSecondaryProfiles(std::vector<TProfileProbe> probes)
    : probes_(std::move(probes)), files_(probes_.size()) {}

TSecondaryProfiles::~TSecondaryProfiles() {
  for (auto& f : files_)
    if (f) {
      f->File.Close();
      f->File.IOResult();
    }
}

bool TSecondaryProfiles::Ensure(std::size_t i) {
  if (files_[i]) {
    files_[i]->LastUse = ++clock_;
    return true;
  }
  if (open_ >= kMaxOpenSecondaryFiles) {
    // Closed entries sort behind open ones, so the minimum is an open file: for last uses 7,
    // closed and 3 it picks the third.
    auto oldest = std::min_element(files_.begin(), files_.end(), [](const auto& a, const auto& b) {
      if (!a || !b) return static_cast<bool>(a);
      return a->LastUse < b->LastUse;
    });
    (*oldest)->File.Close();
    (*oldest)->File.IOResult();
    oldest->reset();
    --open_;
  }
  auto f = std::make_unique<TOpenFile>();
  const TProfileProbe& p = probes_[i];
  std::int32_t length = 0;
  // The record length depends on the header globals, which are switched to this file's layout for
  // the call only.
  WithRecordLayout(p.Format, p.Samples, [&] { length = TraceRecordLength(); });
  f->File.Assign(p.DataFile);
  // After a failed open the entry stays null and open_ unchanged, so a later call tries again.
  if (!f->File.OpenRead(length)) {
    f->File.IOResult();
    return false;
  }
  f->LastUse = ++clock_;
  files_[i] = std::move(f);
  ++open_;
  return true;
}

bool TSecondaryProfiles::TestOpen(std::size_t i) { return Ensure(i); }

bool TSecondaryProfiles::Read(std::size_t i, std::int32_t trace, float* samples) {
  const TProfileProbe& p = probes_[i];
  // The trace number is checked first, so a missing trace opens no file and evicts none.
  if (trace < 1 || trace > p.Traces || !Ensure(i)) return false;
  platform::TBinaryFile& file = files_[i]->File;
  // Records count from 0, so trace 1 is at position 0.
  Seek64(file, static_cast<std::int64_t>(trace) - 1);
  WithRecordLayout(p.Format, p.Samples, [&] { ReadTraceRecord(file, samples, p.Samples); });
  return !TraceIo.TraceReadShort;
}
