/*
 * Streams the traces of one processing stage into a scratch file and later swaps it into place
 * together with a newly encoded parameter file. The record layout lives in the shared Header
 * globals, so each length calculation, write and encode borrows them for this writer's format and
 * sample count and then gives them back. The order is Create, a run of Write calls, then Commit; a
 * failed write or an early destruction ends in Abandon, which deletes the scratch file.
 */
#include "fixedarray/Scan3DWriter.h"

#include "datafile/FileHeader.h"
#include "datafile/TraceRecord.h"
#include "model/HeaderGlobals.h"
#include "platform/Dialogs.h"
#include "platform/Paths.h"
#include "platform/ProfileCommit.h"
#include "platform/SafeRewrite.h"

#include <algorithm>
#include <cmath>
#include <string_view>
#include <vector>

namespace {

// The header globals' layout set for one write or encode.
class TLayoutScope {
public:
  // Both old values are saved before they are replaced, and the destructor restores them on every
  // way out, early returns included.
  TLayoutScope(std::int32_t format, std::int32_t samples)
      : format_(Header.DataFormatCode), samples_(Header.SamplesPerTrace) {
    Header.DataFormatCode = format;
    Header.SamplesPerTrace = samples;
  }
  ~TLayoutScope() {
    Header.DataFormatCode = format_;
    Header.SamplesPerTrace = samples_;
  }

private:
  std::int32_t format_, samples_;
};

std::string ParameterBytes() {
  TFileHeaderRecord record;
  EncodeFileHeaderRecord(record);
  return std::string(reinterpret_cast<const char*>(record.Bytes.data()), record.Bytes.size());
}

} // namespace

TScanPartWriter::~TScanPartWriter() { Abandon(); }

void TScanPartWriter::SetLayout(std::int32_t formatCode, std::int32_t samples) {
  format_ = formatCode;
  samples_ = std::clamp(samples, 0, kMaxSamples);
  // TraceRecordLength takes its layout from the header globals, so it must run inside the scope;
  // Write reuses the stored length for each trace.
  const TLayoutScope scope(format_, samples_);
  length_ = TraceRecordLength();
}

bool TScanPartWriter::Create(const std::string& target) {
  Abandon();
  // A negative format means that no layout has been set yet.
  if (format_ < 0) SetLayout(Header.DataFormatCode, Header.SamplesPerTrace);
  target_ = target;
  scratch_ = platform::UniqueScratchName(target);
  file_.Assign(scratch_);
  open_ = file_.Create(1);
  file_.IOResult();
  // A stage writes every trace in order: out in blocks, not a call per trace.
  if (open_) file_.UseBlockBuffer(std::int64_t{1} << 20);
  count_ = 0;
  if (!open_) {
    platform::ShowError("error during opening outputdatafile " + target);
    platform::DeleteFile(scratch_);
    scratch_.clear();
  }
  return open_;
}

bool TScanPartWriter::Write(bool track) {
  if (!open_) return false;
  const TLayoutScope scope(format_, samples_);
  bool failed = false;
  WriteTraceRecord(file_, TraceIo.TraceSamples.data(), TraceIo.TraceHeaderRecord, samples_, target_, length_, failed);
  // Abandon clears open_, so further Write calls return false at once and a later Commit fails at
  // Close.
  if (failed || TraceIo.TraceWriteFailed) {
    Abandon();
    return false;
  }
  if (track && maximum_) {
    float& m = *maximum_;
    // Samples count from 1, so element 0 is left out of the maximum.
    for (std::int32_t i = 1; i <= samples_; ++i)
      m = std::max(m, std::fabs(TraceIo.TraceSamples[static_cast<std::size_t>(i)]));
  }
  ++count_;
  return true;
}

bool TScanPartWriter::Close() {
  if (!open_) return false;
  file_.Close();
  open_ = false;
  return file_.IOResult() == 0;
}

void TScanPartWriter::Abandon() {
  if (open_) {
    file_.Close();
    file_.IOResult();
    open_ = false;
  }
  // The file is closed before it is deleted, and the emptied name makes a repeated call do
  // nothing.
  if (!scratch_.empty()) platform::DeleteFile(scratch_);
  scratch_.clear();
}

bool TScanPartWriter::Commit(TScanPartWriter* second) {
  std::vector<platform::TCommitFile> files;
  std::vector<TScanPartWriter*> writers{this};
  if (second) writers.push_back(second);
  bool whole = true;
  for (TScanPartWriter* w : writers) {
    if (!w->Close()) whole = false;
    // After a failure the remaining writer is still closed, but no parameter file is prepared for
    // it.
    if (!whole) continue;
    const std::string parameterTarget = ParameterFileNameOf(w->target_);
    std::string bytes;
    {
      const TLayoutScope scope(w->format_, w->samples_);
      // TLayoutScope does not restore this field, so the new count stays in Header after the
      // commit.
      Header.HeaderTraceCount = Header.TraceCount;
      bytes = ParameterBytes();
    }
    const std::string parameterScratch = platform::WriteScratchFile(parameterTarget, bytes);
    if (parameterScratch.empty()) {
      platform::ShowError("error during writing parameterfile " + parameterTarget);
      whole = false;
      continue;
    }
    // With a second writer the list holds four entries, data and parameter file of each, handed to
    // one CommitFiles call.
    files.push_back({w->scratch_, w->target_});
    files.push_back({parameterScratch, parameterTarget});
  }
  if (!whole) {
    for (const platform::TCommitFile& f : files)
      platform::DeleteFile(f.Scratch);
    for (TScanPartWriter* w : writers)
      w->Abandon();
    return false;
  }
  const bool done = platform::CommitFiles(files);
  // The names are dropped whatever the result, so the destructors do not delete anything under
  // them afterwards.
  for (TScanPartWriter* w : writers)
    w->scratch_.clear();
  if (!done) platform::ShowError("error during writing data " + target_);
  return done;
}
