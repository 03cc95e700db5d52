/*
 * Collects traces in reusable slots so that decoding and record building can run in parallel while
 * reading and writing keep the file's order. A batch goes through NextRaw and KeepTrace per trace,
 * then the conversion, then WriteTrace for ascending k, and lastly Finish, which empties it for
 * the next round. A work item changes its own slot and reads the shared Header, which therefore
 * has to stay unchanged until FinishConverting returns.
 */
#include "exchange/ImportTraceBatches.h"

#include "base/NumericRoutines.h"
#include "datafile/FileHeader.h"

#include <algorithm>
#include <span>

namespace {

// The records a batch holds between reading and writing, at most.
constexpr std::int64_t kBatchBytes = 1 << 20;
constexpr std::int32_t kMaxBatchTraces = 512;

} // namespace

TImportTraceBatch::TImportTraceBatch(std::int32_t recordLength, std::int32_t workers) {
  // A record of 4096 bytes gives 256 traces. Long records are raised to four traces per worker,
  // and std::clamp needs that lower limit to stay within kMaxBatchTraces.
  const std::int64_t perBatch = kBatchBytes / std::max<std::int64_t>(recordLength, 1);
  traces_.resize(static_cast<std::size_t>(
      std::clamp<std::int64_t>(perBatch, 4 * std::int64_t{std::max(workers, 1)}, kMaxBatchTraces)));
}

void TImportTraceBatch::KeepTrace(TImportChannelOutput& output) {
  // The batch must not be Full here. Header and first sample are copied because TraceIo is reused
  // by the next trace read.
  TTrace& t = traces_[static_cast<std::size_t>(count_++)];
  t.Header = TraceIo.TraceHeader();
  t.Sample0 = TraceIo.TraceSamples16()[0];
  t.Output = &output;
}

// As the one-thread loop: the decoded samples, zeros up to the profile's
// sample count, the NaN cleaning of the engine over the same elements, and
// the record the writer would build.
void TImportTraceBatch::ConvertTrace(TTrace& t, const TImportFormatReader& reader, bool replaceNan) const {
  const std::int32_t samples = std::clamp(Header.SamplesPerTrace, 0, kMaxSamples);
  const std::size_t size = static_cast<std::size_t>(std::max(t.Raw.Count, samples + 1)) + 1;
  if (t.Samples.size() < size) t.Samples.resize(size);
  reader.DecodeRawSamples(t.Raw, t.Samples.data());
  // Slots are reused, so a short trace would otherwise show the tail of an earlier one: with 500
  // of 512 samples decoded, elements 501 to 512 are zeroed.
  if (t.Raw.Count < samples)
    std::fill(t.Samples.begin() + t.Raw.Count + 1, t.Samples.begin() + samples + 1, 0.0f);
  if (replaceNan) ReplaceNanByZero(t.Samples, samples);
  t.Record.resize(static_cast<std::size_t>(TraceRecordLength()));
  BuildTraceRecord(t.Samples.data(), t.Header, t.Sample0, Header.SamplesPerTrace, t.Record.data());
}

void TImportTraceBatch::Convert(TTraceLoopWorkers& workers, const TImportFormatReader& reader, bool replaceNan) {
  StartConverting(workers, reader, replaceNan);
  FinishConverting(workers);
}

void TImportTraceBatch::StartConverting(TTraceLoopWorkers& workers, const TImportFormatReader& reader,
                                        bool replaceNan) {
  // Held in a member because this call returns while workers may still run it. The reader is
  // captured by reference and must outlive the conversion.
  converting_ = [this, &reader, replaceNan](std::int32_t k, std::int32_t) {
    ConvertTrace(traces_[static_cast<std::size_t>(k)], reader, replaceNan);
  };
  workers.Start(count_, converting_);
}

void TImportTraceBatch::FinishConverting(TTraceLoopWorkers& workers) { workers.Finish(); }

void TImportTraceBatch::WriteTrace(std::int32_t k, std::int32_t recordLength, bool& failed) const {
  const TTrace& t = traces_[static_cast<std::size_t>(k)];
  WriteBuiltTraceRecord(t.Output->File, t.Record.data(), t.Output->DataFileName, recordLength, failed);
}

void TImportTraceBatch::Finish() {
  if (count_ > 0) {
    const TTrace& last = traces_[static_cast<std::size_t>(count_ - 1)];
    const std::size_t n = std::min<std::size_t>(
        static_cast<std::size_t>(std::max(last.Raw.Count, std::clamp(Header.SamplesPerTrace, 0, kMaxSamples))),
        kMaxSamples);
    std::copy_n(last.Samples.begin() + 1, n, TraceIo.TraceSamples.begin() + 1);
  }
  count_ = 0;
}
