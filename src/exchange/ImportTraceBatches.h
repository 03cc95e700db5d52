// The traces of the import's trace loop between reading and writing when
// the loop runs on worker threads: the run's thread reads a batch in order
// (each header decoded as the one-thread loop decodes it, the sample bytes
// kept raw), the workers decode the samples and build the records, and the
// run's thread writes them in order, so that the profile is byte for byte
// that of the one-thread loop.
#pragma once
#include "datafile/TraceRecord.h"
#include "exchange/ImportConversion.h"
#include "exchange/ImportSequences.h"
#include "processing/TraceLoopWorkers.h"

#include <cstdint>
#include <vector>

class TImportTraceBatch {
public:
  // Batches of about a few megabytes of records, and a few traces per worker.
  TImportTraceBatch(std::int32_t recordLength, std::int32_t workers);

  std::int32_t Count() const { return count_; }
  bool Full() const { return count_ == static_cast<std::int32_t>(traces_.size()); }
  // The raw samples of the next trace, for the reader to fill.
  TRawTraceSamples& NextRaw() { return traces_[static_cast<std::size_t>(count_)].Raw; }
  // The trace just read is complete: its header (TraceIo's, as the writer
  // would take it) and its output are kept.
  void KeepTrace(TImportChannelOutput& output);
  // Decodes the samples and builds the record of every kept trace, on the
  // workers; reads Header and the reader only.
  void Convert(TTraceLoopWorkers& workers, const TImportFormatReader& reader, bool replaceNan);
  // Convert in two halves: Start hands the traces to the pool and returns at
  // once, so that the run's thread can write the batch before meanwhile;
  // Finish converts what is left and returns when all traces are done.
  // Every Start is followed by its Finish before the batch or the reader
  // changes.
  void StartConverting(TTraceLoopWorkers& workers, const TImportFormatReader& reader, bool replaceNan);
  void FinishConverting(TTraceLoopWorkers& workers);
  // Writes kept trace k to its output (message shown on failure).
  void WriteTrace(std::int32_t k, std::int32_t recordLength, bool& failed) const;
  // After the writing: the samples of the last trace in TraceIo, as the
  // one-thread loop leaves them, and the batch empty.
  void Finish();

private:
  struct TTrace {
    TRawTraceSamples Raw;
    TTraceHeaderRecord Header{};
    std::int16_t Sample0 = 0;
    TImportChannelOutput* Output = nullptr;
    std::vector<float> Samples;
    std::vector<unsigned char> Record;
  };
  void ConvertTrace(TTrace& t, const TImportFormatReader& reader, bool replaceNan) const;

  std::vector<TTrace> traces_;
  std::int32_t count_ = 0;
  TTraceLoopWorkers::TItem converting_;
};
