/*
 * Numbers the traces of a seismic line by CMP, shot, receiver and offset, keeps those numbers in
 * an index file, and regroups the line's traces into ensembles. TCmpGeometry carries the per-trace
 * numbers; selecting by number and then sorting by a key turns them into the trace list that
 * sorting and extraction both walk. Reading goes through the shared TraceIo buffer, and the Header
 * globals describe both the input and the output in turn, so the order of reads and header changes
 * matters. Profiles are written to a scratch file first and replace their target on commit.
 */
#include "velocity/CmpSorting.h"

#include "base/NumericRoutines.h"
#include "datafile/FileHeader.h"
#include "datafile/ProfileRange.h"
#include "datafile/TraceHeaderArrays.h"
#include "datafile/TraceRecord.h"
#include "model/ProcessingStatus.h"
#include "model/Settings.h"
#include "platform/BinaryFile.h"
#include "platform/Dialogs.h"
#include "platform/DiskSpace.h"
#include "platform/FloatText.h"
#include "platform/SafeRewrite.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>

namespace {

// Emits the lowest byte first by shifting, so the file layout does not depend on the machine's
// byte order. The unsigned copy keeps the shifts well defined for negative numbers.
void PutInt32(std::string& bytes, std::int32_t v) {
  const auto u = static_cast<std::uint32_t>(v);
  for (int b = 0; b < 4; ++b)
    bytes.push_back(static_cast<char>((u >> (8 * b)) & 0xFF));
}

// Counterpart of PutInt32. There is no bounds check: the caller must know that four bytes exist
// from at onwards. The cast to unsigned char keeps bytes of 128 and more from being sign-extended
// into the higher ones.
std::int32_t GetInt32(const std::string& bytes, std::size_t at) {
  std::uint32_t u = 0;
  for (int b = 0; b < 4; ++b)
    u |= static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[at + static_cast<std::size_t>(b)])) << (8 * b);
  return static_cast<std::int32_t>(u);
}

// i counts from 0, while trace numbers count from 1. The caller keeps i inside the array belonging
// to the kind.
std::int32_t NumberOf(const TCmpGeometry& g, TEnsembleKind kind, std::size_t i) {
  switch (kind) {
  case TEnsembleKind::Cmp: return g.CmpNumbers[i];
  case TEnsembleKind::Shot: return g.ShotNumbers[i];
  case TEnsembleKind::Receiver: return g.ReceiverNumbers[i];
  case TEnsembleKind::Offset: return g.OffsetNumbers[i];
  }
  return 0;
}

// The key that orders traces inside one ensemble: shot and CMP gathers run by receiver number,
// receiver gathers by shot number, and offset gathers by CMP number.
std::int32_t KeyOf(TEnsembleKind kind, const TEnsembleEntry& e) {
  switch (kind) {
  case TEnsembleKind::Cmp:
  case TEnsembleKind::Shot: return e.Receiver;
  case TEnsembleKind::Receiver: return e.Shot;
  case TEnsembleKind::Offset: return e.Cmp;
  }
  return 0;
}

// Clears a cancel request left from an earlier run, which could otherwise stop the new one. The
// four memo lines added here match StatusMemoLine = 4, and the maximum is held at 1 or more for a
// line without traces.
void ShowProgress(const std::string& title, std::int32_t n, std::int32_t step) {
  ProcessingStatus.CancelRequested = false;
  ProcessingStatus.Memo1.Clear();
  ProcessingStatus.Memo1.Add(title);
  ProcessingStatus.Memo1.Add("from nr. 1 to " + std::to_string(n) + " - please wait");
  ProcessingStatus.Memo1.Add("");
  ProcessingStatus.Memo1.Add("");
  ProcessingStatus.StatusMemoLine = 4;
  ProcessingStatus.ProgressBar1.SetMax(std::max(n, 1));
  ProcessingStatus.ProgressBar1.SetStep(step);
  ProcessingStatus.Show();
}

// The error_code overload reports a failed removal through ec instead of throwing, so cleanup can
// run on paths that are already failing.
void RemoveQuietly(const std::string& name) {
  std::error_code ec;
  std::filesystem::remove(name, ec);
}

// A profile written under a scratch name and put in place with its
// parameter file (the header globals) only when complete.
class TScratchProfile {
public:
  // Must succeed before Write. The traces then go to the scratch name, and an existing target
  // stays as it is until Commit.
  bool Create(const std::string& target, const std::string& failText) {
    target_ = target;
    scratch_ = platform::UniqueScratchName(target);
    file_.Assign(scratch_);
    if (!file_.Create(TraceRecordLength())) {
      file_.IOResult();
      platform::ShowError(failText);
      return false;
    }
    return true;
  }
  // The sample count is taken from the Header global at each call, so Header must still describe
  // these samples while traces are being written. Failed writes are not counted in Written.
  bool Write(const TTraceRecord16& header, const float* samples) {
    bool failed = false;
    WriteTraceRecord(file_, samples, header, Header.SamplesPerTrace, target_, TraceRecordLength(), failed);
    if (!failed) ++written_;
    return !failed;
  }
  std::int32_t Written() const { return written_; }
  // Closes the file and commits it (keep: a shortened file is still put in
  // place); false when nothing was put in place.
  bool Commit() {
    // Closing comes before the check so that an error that shows up at the close is also seen; in
    // that case the scratch file goes and the target keeps its old content.
    file_.Close();
    if (file_.IOResult() != 0) {
      RemoveQuietly(scratch_);
      return false;
    }
    return CommitDataWithParameterFile(scratch_, target_, ParameterFileNameOf(target_)) == TPairCommit::Done;
  }
  void Abandon() {
    file_.Close();
    file_.IOResult();
    RemoveQuietly(scratch_);
  }
  // Covers early returns between Create and Commit: a file still open is dropped together with its
  // scratch name. After Commit or Abandon it is closed and nothing happens here.
  ~TScratchProfile() {
    if (file_.IsOpen()) Abandon();
  }

private:
  std::string target_, scratch_;
  platform::TBinaryFile file_;
  std::int32_t written_ = 0;
};

// Reads trace i (from 1) of an open data file into TraceIo.
bool ReadTraceNumber(platform::TBinaryFile& file, std::int32_t i) {
  // Widened to 64 bits before multiplying, since the byte position in a large file can exceed 32
  // bits. Trace 1 starts at byte 0, trace 3 at two record lengths.
  if (!file.SeekBytes(static_cast<std::int64_t>(i - 1) * TraceRecordLength())) return false;
  ReadTraceRecord(file, TraceIo.TraceSamples.data(), Header.SamplesPerTrace);
  return !TraceIo.TraceReadShort;
}

// Each prefix has four characters, so with the number padded to four digits the ensemble names
// come out equally long up to number 9999.
const char* KindPrefix(TEnsembleKind kind) {
  switch (kind) {
  case TEnsembleKind::Cmp: return "CMP_";
  case TEnsembleKind::Receiver: return "REC_";
  case TEnsembleKind::Shot: return "SHOT";
  case TEnsembleKind::Offset: return "OFFS";
  }
  return "";
}

// The header globals from the line's parameter file and its data file
// opened for reading; false after the message.
bool OpenLine(const TCmpGeometry& g, platform::TBinaryFile& in) {
  // The parameter file is read first; the data file is not even opened if that fails, because of
  // the short-circuit in the condition below. On success Header describes this line, replacing
  // whatever it described before.
  Header.ParameterFileName = ParameterFileNameOf(g.DataFile);
  ReadFileHeaderRecord(1, 1, 0);
  in.Assign(g.DataFile);
  if (Header.HeaderReadFailed || !in.OpenRead(TraceRecordLength())) {
    in.IOResult();
    platform::ShowError("error during opening inputfile");
    return false;
  }
  return true;
}

// The coordinate a gap trace is moved along: receiver x, or source x in a
// receiver gather.
double GapCoordinate(TEnsembleKind kind, const TTraceHeaderRecord& h) {
  return kind == TEnsembleKind::Receiver ? h.ShotX : h.ReceiverX;
}
void SetGapCoordinate(TEnsembleKind kind, TTraceHeaderRecord& h, double v) {
  if (kind == TEnsembleKind::Receiver)
    h.ShotX = v;
  else
    h.ReceiverX = v;
}

// Selection yields the traces in file order and the sort then applies the key of the kind.
// RepeatsPrevious relies on this order.
std::vector<TEnsembleEntry> SortedEnsemble(std::int32_t e, TEnsembleKind kind, const TCmpGeometry& g) {
  std::vector<TEnsembleEntry> list;
  SelectEnsembleTraces(e, kind, g, list);
  SortEnsembleTraces(kind, list);
  return list;
}

// Compares direct neighbours only, so it has to be given a sorted list. Two entries with the same
// shot and receiver count as one trace recorded twice, and the first of them is the one kept.
bool RepeatsPrevious(const std::vector<TEnsembleEntry>& list, std::size_t k) {
  return k > 0 && list[k].Receiver == list[k - 1].Receiver && list[k].Shot == list[k - 1].Shot;
}

} // namespace

// In a CMP gather the receiver lies half the offset away from the midpoint, hence the factor 2:
// receiver at 30 and CMP at 20 give an offset of 20. The sign follows dx, or dy under LargerAxis
// when that is the longer one: for dx -3 and dy 4 the length is 5 and the sign is that of 4.
// Offset gathers return the plain distance and ignore the sign rule.
double SignedEnsembleOffset(TEnsembleKind kind, const TTraceHeaderRecord& h, TOffsetSign sign) {
  double dx = 0, dy = 0, factor = 1;
  switch (kind) {
  case TEnsembleKind::Cmp:
    dx = h.ReceiverX - h.CmpX;
    dy = h.ReceiverY - h.CmpY;
    factor = 2;
    break;
  case TEnsembleKind::Shot:
    dx = h.ReceiverX - h.ShotX;
    dy = h.ReceiverY - h.ShotY;
    break;
  case TEnsembleKind::Receiver:
    dx = h.ShotX - h.ReceiverX;
    dy = h.ShotY - h.ReceiverY;
    break;
  case TEnsembleKind::Offset: return std::hypot(h.ReceiverX - h.ShotX, h.ReceiverY - h.ShotY);
  }
  const double by = sign == TOffsetSign::LargerAxis && std::fabs(dy) > std::fabs(dx) ? dy : dx;
  return factor * SignOf(static_cast<float>(by)) * std::hypot(dx, dy);
}

// Swaps the last three characters, whatever they are, so it expects a three-letter extension:
// LINE.DAT becomes LINE.IN1. Names too short for that get the ending appended.
std::string CmpIndexFileNameOf(const std::string& dataFile) {
  if (dataFile.size() < 3) return dataFile + "IN1";
  return dataFile.substr(0, dataFile.size() - 3) + "IN1";
}

// Layout: the trace count, then per trace five 32-bit integers, 20 bytes in all. Three traces make
// 4 + 3 * 20 = 64 bytes. LoadCmpIndexFile depends on these sizes and on the field order.
bool WriteCmpIndexFile(const std::string& fileName, const TCmpGeometry& g) {
  const std::int32_t n = g.Count();
  if (Settings.CheckDiskSpace) {
    const auto free = platform::FreeSpaceBytes(fileName);
    // Free space that cannot be determined is treated like too little. The product is formed in 64
    // bits so that it cannot overflow for long lines.
    if (!free || *free < static_cast<std::uint64_t>(n) * 20 + 1000) {
      platform::ShowError("not enough space on disk for saving index file ");
      return false;
    }
  }
  std::string bytes;
  bytes.reserve(4 + 20 * static_cast<std::size_t>(n));
  PutInt32(bytes, n);
  for (std::int32_t i = 1; i <= n; ++i) {
    const auto k = static_cast<std::size_t>(i - 1);
    // The trace number leads each record; shot, receiver, CMP and offset follow in the order in
    // which the loader lists its arrays.
    PutInt32(bytes, i);
    PutInt32(bytes, g.ShotNumbers[k]);
    PutInt32(bytes, g.ReceiverNumbers[k]);
    PutInt32(bytes, g.CmpNumbers[k]);
    PutInt32(bytes, g.OffsetNumbers[k]);
  }
  if (!platform::WriteFileSafely(fileName, bytes)) {
    platform::ShowError("error during writing index file " + fileName);
    return false;
  }
  CmpSorting.SortNumberCount = n;
  return true;
}

// The numbers are already in g when the index is written, so a false from the write still leaves g
// numbered. Without writeIndex the stored index file name is left alone.
bool CreateCmpSortNumbersAndIndex(TCmpGeometry& g, bool writeIndex) {
  if (!CreateCmpSortNumbers(g, Header.CmpBinSize, Header.OffsetBinSize, true)) return false;
  CmpSorting.SortNumberCount = g.Count();
  if (!writeIndex) return true;
  CmpSorting.CmpIndexFileName = CmpIndexFileNameOf(g.DataFile);
  return WriteCmpIndexFile(CmpSorting.CmpIndexFileName, g);
}

// Expects Header to describe dataFile already, because its TraceCount decides whether the index
// fits. An unfit index, or force, leads to numbering from the trace headers and a new index file.
bool LoadCmpIndexFile(const std::string& dataFile, TCmpGeometry& g, bool force) {
  CmpSorting.CmpIndexFileName = CmpIndexFileNameOf(dataFile);
  std::string bytes;
  {
    std::ifstream in(CmpSorting.CmpIndexFileName, std::ios::binary);
    if (in) bytes.assign(std::istreambuf_iterator<char>(in), {});
  }
  const std::int32_t traces = Header.TraceCount;
  // A missing file or one shorter than its count field gives -1 and so fails the test below. A
  // count of 100 needs at least 4 + 20 * 100 = 2004 bytes. A count below the line's trace count is
  // accepted.
  std::int64_t n = bytes.size() >= 4 ? GetInt32(bytes, 0) : -1;
  // A count the file cannot hold is a damaged file: rebuilt like a missing one.
  const bool usable = !force && n >= 0 && n <= traces &&
                      static_cast<std::int64_t>(bytes.size()) >= 4 + 20 * n;
  if (!usable) {
    if (!ReadGeometryFromTraceHeaders(dataFile, g)) return false;
    if (!CreateCmpSortNumbersAndIndex(g, true)) return false;
    platform::ShowInformation("index file has been automatically defined");
    return true;
  }
  // Geometry already held for this file with the right trace count is kept, which saves another
  // pass over the trace headers.
  if (g.DataFile != dataFile || g.Count() != traces) {
    // A file shorter than its header (or a Cancel, or no memory) has been
    // answered with its message: nothing is loaded.
    bool handled = false;
    if (!ReadGeometryFromTraceHeaders(dataFile, g, &handled)) {
      if (handled) return false;
      // Reached when the headers gave no geometry but no message was shown either: arrays of the
      // header's trace count are set up so that the index numbers still have a place.
      if (!AllocGeometryArrays(g, traces)) return false;
    }
    g.DataFile = dataFile;
  }
  // Both tables must stay in the field order of the index record, since k selects the array, its
  // range and the byte position together.
  TSortNumberRange* ranges[] = {&g.ShotRange, &g.ReceiverRange, &g.CmpRange, &g.OffsetRange};
  std::vector<std::int32_t>* numbers[] = {&g.ShotNumbers, &g.ReceiverNumbers, &g.CmpNumbers, &g.OffsetNumbers};
  for (int k = 0; k < 4; ++k) {
    // Traces the index does not reach keep the number 0, and the old ranges are dropped so that
    // Highest is built from this file alone.
    numbers[k]->assign(static_cast<std::size_t>(g.Count()), 0);
    *ranges[k] = TSortNumberRange{};
  }
  // The records fill the arrays of the geometry as it stands, never past them.
  n = std::min<std::int64_t>(n, g.Count());
  for (std::int64_t i = 0; i < n; ++i)
    for (int k = 0; k < 4; ++k) {
      // The k + 1 steps over the trace number that leads the record: for the second record (i = 1)
      // and the CMP number (k = 2) the position is 4 + 20 + 12 = 36.
      const std::int32_t v = GetInt32(bytes, 4 + 20 * static_cast<std::size_t>(i) + 4 * static_cast<std::size_t>(k + 1));
      (*numbers[k])[static_cast<std::size_t>(i)] = v;
      ranges[k]->Highest = std::max(ranges[k]->Highest, v);
    }
  // Counts the index records taken over, which can be fewer than the traces in g.
  CmpSorting.SortNumberCount = static_cast<std::int32_t>(n);
  return true;
}

void SelectEnsembleTraces(std::int32_t ensemble, TEnsembleKind kind, const TCmpGeometry& g,
                          std::vector<TEnsembleEntry>& list) {
  list.clear();
  // The shortest of the four arrays sets the limit, because each entry copies from all of them. A
  // number that no trace carries leaves the list empty.
  const std::size_t n = std::min({g.ShotNumbers.size(), g.ReceiverNumbers.size(), g.CmpNumbers.size(),
                                  g.OffsetNumbers.size()});
  for (std::size_t i = 0; i < n; ++i)
    if (NumberOf(g, kind, i) == ensemble)
      list.push_back({static_cast<std::int32_t>(i + 1), g.ShotNumbers[i], g.ReceiverNumbers[i], g.CmpNumbers[i],
                      g.OffsetNumbers[i]});
}

// A Shell sort in place. Only a strictly smaller key causes a swap, but the long gaps can still
// change the order of entries with equal keys.
void SortEnsembleTraces(TEnsembleKind kind, std::vector<TEnsembleEntry>& list) {
  const auto count = static_cast<std::int32_t>(list.size());
  if (count <= 1) return;
  // The factor is 1 / ln 2, so this is the whole part of log2(count), the number of halvings until
  // the gap is 1. The small addend keeps powers of two from being rounded down: 8 entries give 3
  // passes with gaps 4, 2 and 1. A pass fewer would leave out gap 1 and the list unsorted.
  const auto passes = static_cast<std::int32_t>(std::trunc(std::log(count) * 1.442695022 + 0.00001));
  std::int32_t gap = count;
  for (std::int32_t p = 0; p < passes; ++p) {
    gap /= 2;
    if (gap < 1) break;
    // i and j count from 1: entry j is compared with entry j + gap, and a swap carries on
    // downwards in steps of the gap until the pair is in order.
    for (std::int32_t i = 1; i <= count - gap; ++i)
      for (std::int32_t j = i; j >= 1 && KeyOf(kind, list[static_cast<std::size_t>(j + gap - 1)]) <
                                             KeyOf(kind, list[static_cast<std::size_t>(j - 1)]);
           j -= gap)
        std::swap(list[static_cast<std::size_t>(j + gap - 1)], list[static_cast<std::size_t>(j - 1)]);
  }
}

// Ticks map position to number, the first tick standing for ensemble 1. A range of 1 to 10 with
// step 4 gives 1, 5 and 9; a last number below the first gives nothing.
std::vector<std::int32_t> ChosenEnsembles(const TEnsembleChoice& choice) {
  std::vector<std::int32_t> out;
  if (choice.FromList) {
    for (std::size_t e = 0; e < choice.Checked.size(); ++e)
      if (choice.Checked[e]) out.push_back(static_cast<std::int32_t>(e + 1));
    return out;
  }
  const std::int32_t step = choice.Step <= 0 ? 1 : choice.Step;
  // The 64-bit counter lets the loop pass a last number near the 32-bit limit without overflowing.
  for (std::int64_t e = choice.First; e <= choice.Last; e += step)
    out.push_back(static_cast<std::int32_t>(e));
  return out;
}

// Copies the line trace by trace, leaving the samples as read and renewing the geometry in the
// headers. The result replaces the line itself or becomes DUMMYDAT.DAT in the project directory.
bool SaveGeometryToTraceHeaders(TCmpGeometry& g, bool replace) {
  const std::string& line = g.DataFile;
  const std::string target = replace ? line : Settings.ProjectDirectory + "/DUMMYDAT.DAT";
  Header.ParameterFileName = ParameterFileNameOf(line);
  ReadFileHeaderRecord(1, 1, 0);
  if (Header.HeaderReadFailed) return false;
  const std::int32_t n = std::min(Header.TraceCount, g.Count());
  platform::TBinaryFile in(line);
  if (!in.OpenRead(TraceRecordLength())) {
    in.IOResult();
    platform::ShowError("error during opening inputfile");
    return false;
  }
  TScratchProfile out;
  if (!out.Create(target, "error during opening dummy outputfile")) return false;
  ShowProgress("save geometry", n, 1000);
  bool whole = true;
  for (std::int32_t i = 1; i <= n && whole; ++i) {
    // Reads on from the current position without seeking, so the loop must take one record per
    // pass for trace i to meet entry i - 1 of the geometry.
    ReadTraceRecord(in, TraceIo.TraceSamples.data(), Header.SamplesPerTrace);
    if (TraceIo.TraceReadShort) {
      platform::ShowError("error during reading trace " + std::to_string(i));
      whole = false;
      break;
    }
    TTraceHeaderRecord& h = TraceIo.TraceHeader();
    const auto k = static_cast<std::size_t>(i - 1);
    LoadCmpGeometryTrace(g, i, h);
    // The header's distance carries the offset here.
    h.Distance = g.Offsets[k];
    h.CmpSortNumbers[0] = g.CmpNumbers[k];
    h.CmpSortNumbers[1] = g.ShotNumbers[k];
    h.CmpSortNumbers[2] = g.ReceiverNumbers[k];
    h.TraceNumber = i;
    if (!out.Write(TraceIo.TraceHeaderRecord, TraceIo.TraceSamples.data())) whole = false;
    // Progress is reported, and a cancel noticed, once per 1000 traces. A cancel is handled like a
    // failed write.
    if (whole && i % 1000 == 0 &&
        ProcessingStatus.ReportProgress("reading trace no: " + std::to_string(i) + " of " + std::to_string(n) +
                                        " ensembles"))
      whole = false;
  }
  // The input has to be closed before the commit: with replace it is the very file that gets
  // replaced.
  in.Close();
  ProcessingStatus.Close();
  ProcessingStatus.CancelRequested = false;
  // Only the whole rewrite replaces anything: the line keeps its traces
  // after a Cancel or a failed write.
  if (!whole) {
    out.Abandon();
    return false;
  }
  if (!out.Commit()) return false;
  if (replace) {
    // Cleared only when the line's own headers now hold the geometry; a copy in DUMMYDAT.DAT
    // leaves the line unsaved.
    g.GeometryChanged = false;
    std::int32_t length = 0;
    // The rewrite put offsets into the distance field, so distances held for the primary line
    // would be out of date.
    if (Header.DataFileNames[1] == line) LoadPrimaryTraceDistances(length);
  }
  return true;
}

// Writes the chosen ensembles one after another as a single profile, DUMMYDAT.DAT, and notes for
// each output trace which input trace it came from. Offset sign 1 keeps the non-negative side, 2
// the non-positive side, and other values keep both.
bool SortDataIntoEnsembles(const TEnsembleChoice& choice, TEnsembleKind kind, std::int32_t offsetSign,
                           TCmpGeometry& g) {
  if (!choice.FromList && choice.Last < choice.First) {
    platform::ShowError("last ensemble smaller first ensemble");
    return false;
  }
  platform::TBinaryFile in;
  if (!OpenLine(g, in)) return false;
  const std::string target = Settings.ProjectDirectory + "/DUMMYDAT.DAT";
  TScratchProfile out;
  if (!out.Create(target, "error during opening dummy outputfile")) return false;
  TraceIo.OutputDataFileName = target;
  Header.OutputParameterFileName = ParameterFileNameOf(target);
  // Matches the distances given below, which rise by 1 per written trace.
  Header.TraceIncrement = 1;
  // Output position k is entry k - 1 and holds the input trace number. Entries behind the last
  // written trace stay 0.
  g.SortedTraceMap.assign(static_cast<std::size_t>(g.Count()), 0);
  double incrementSum = 0, traceIncrementSum = 0;
  std::int32_t incrementCount = 0, traceIncrementCount = 0;
  double previousX = 0, previousY = 0;
  std::int32_t k = 0;
  const std::vector<std::int32_t> ensembles = ChosenEnsembles(choice);
  const std::int32_t first = ensembles.empty() ? choice.First : ensembles.front();
  for (std::int32_t e : ensembles) {
    g.EnsembleList = SortedEnsemble(e, kind, g);
    const std::vector<TEnsembleEntry>& list = g.EnsembleList;
    double previousU = 0;
    for (std::size_t t = 0; t < list.size(); ++t) {
      // Skipped before the statistics and before the counter, so a repeat affects neither the
      // means nor the output numbering.
      if (RepeatsPrevious(list, t)) continue;
      if (!ReadTraceNumber(in, list[t].Trace)) {
        platform::ShowError("error during reading trace " + std::to_string(list[t].Trace));
        out.Abandon();
        return false;
      }
      TTraceHeaderRecord& h = TraceIo.TraceHeader();
      // Mean increments, over every trace that is not a repeat.
      if (kind != TEnsembleKind::Offset) {
        const double dx = h.ShotX - h.ReceiverX, dy = h.ShotY - h.ReceiverY;
        const double u = SignOf(static_cast<float>(dx)) * std::hypot(dx, dy);
        // The first entry of a list cannot be a repeat, so this branch runs for each ensemble that
        // has traces. It takes the position of the gather itself: midpoint, shot or receiver.
        if (t == 0) {
          const double x = kind == TEnsembleKind::Cmp ? h.CmpX : kind == TEnsembleKind::Shot ? h.ShotX : h.ReceiverX;
          const double y = kind == TEnsembleKind::Cmp ? h.CmpY : kind == TEnsembleKind::Shot ? h.ShotY : h.ReceiverY;
          // The front ensemble only sets the starting position. Gathers at 0, 5 and 10 thus give
          // two distances and a mean of 5.
          if (e > first) {
            incrementSum += std::hypot(x - previousX, y - previousY);
            ++incrementCount;
          }
          previousX = x;
          previousY = y;
        } else if (u != previousU) {
          // Traces with an unchanged offset are left out, as steps of zero would pull the mean
          // down.
          traceIncrementSum += std::fabs(u - previousU);
          ++traceIncrementCount;
        }
        previousU = u;
      }
      // The sum of both axis differences decides the side: x by -10 and y by +4 give -6, which
      // sign 1 drops. Zero passes under either sign. Dropped traces have already entered the mean
      // increments above.
      const double side = (h.ReceiverX - h.ShotX) + (h.ReceiverY - h.ShotY);
      if ((offsetSign == 1 && side < 0) || (offsetSign == 2 && side > 0)) continue;
      // Counts written traces across all ensembles, and so drives both the map and the running
      // distance.
      ++k;
      if (static_cast<std::size_t>(k) <= g.SortedTraceMap.size())
        g.SortedTraceMap[static_cast<std::size_t>(k - 1)] = list[t].Trace;
      else
        g.SortedTraceMap.push_back(list[t].Trace);
      h.EnsembleNumber = e;
      h.CmpSortNumbers[0] = list[t].Cmp;
      h.CmpSortNumbers[1] = list[t].Shot;
      h.CmpSortNumbers[2] = list[t].Receiver;
      h.Distance = ProfileRange.ProfileStart + (k - 1);
      if (!out.Write(TraceIo.TraceHeaderRecord, TraceIo.TraceSamples.data())) {
        out.Abandon();
        return false;
      }
    }
  }
  in.Close();
  // With a single ensemble there is no distance to average and the mean is reported as 0.
  CmpSorting.EnsembleMeanIncrement = incrementCount > 0 ? incrementSum / incrementCount : 0;
  CmpSorting.EnsembleMeanTraceIncrement = traceIncrementCount > 0 ? traceIncrementSum / traceIncrementCount : 0;
  Header.XAxisName = kind == TEnsembleKind::Shot       ? "SHOT"
                     : kind == TEnsembleKind::Cmp      ? "CMP"
                     : kind == TEnsembleKind::Receiver ? "RECEIVER"
                                                       : "OFFSET";
  // The count must be in Header before Commit, which stores the header globals as the parameter
  // file of the new profile.
  Header.TraceCount = k;
  return out.Commit();
}

namespace {

struct TExtractRun {
  TEnsembleKind Kind;
  // The offset spacing of the gather, not the movement of a receiver; for CMP gathers the two
  // differ by a factor of 2.
  double Increment;
  bool FillGaps;
};

// Zero traces from the previous listed trace's coordinate towards the
// current one's in steps of the gap step, each one written (or only counted
// when out is null). h is the previous offset on entry and the last gap
// trace's on return.
std::int32_t InsertGapTraces(const TExtractRun& run, platform::TBinaryFile& in, std::int32_t previousTrace,
                             double currentCoordinate, double& h, TScratchProfile* out, double& minH,
                             bool& failed) {
  // With the midpoint fixed, moving the receiver by 5 changes the offset by 10, so a CMP gather
  // steps its coordinate by half the increment.
  const double l = run.Kind == TEnsembleKind::Cmp ? run.Increment / 2 : run.Increment;
  // Written as a negated comparison so that NaN is refused too; a step of 0 would keep the loop
  // below from ending.
  if (!(l > 0)) return 0;
  // The previous trace serves as the header template. This overwrites TraceIo, so the caller has
  // to read its current trace again afterwards.
  if (!ReadTraceNumber(in, previousTrace)) return 0;
  std::fill(TraceIo.TraceSamples.begin(), TraceIo.TraceSamples.end(), 0.0f);
  TTraceHeaderRecord& head = TraceIo.TraceHeader();
  double r = GapCoordinate(run.Kind, head);
  std::int32_t written = 0;
  // Stops one step short of the live trace. From 0 to 20 in steps of 5 the gap traces lie at 5, 10
  // and 15. A current coordinate below the previous one gets none.
  while (r < currentCoordinate - l) {
    r += l;
    SetGapCoordinate(run.Kind, head, r);
    h = SignedEnsembleOffset(run.Kind, head, TOffsetSign::LargerAxis);
    minH = std::min(minH, h);
    if (out && !out->Write(TraceIo.TraceHeaderRecord, TraceIo.TraceSamples.data())) {
      failed = true;
      return written;
    }
    ++written;
  }
  return written;
}

// A trace of an ensemble as the extraction meets it: its signed offset, the
// coordinate gap traces are stepped along, and whether it repeats the one
// before (then it is not written).
struct TGatherTrace {
  double H, Coordinate;
  bool Repeat;
};

// The traces the extraction would write for one ensemble with this run's
// increment and gap filling: the live traces plus the zero traces the gaps
// get, counted as InsertGapTraces steps them, without writing anything.
double GatherSize(const TExtractRun& run, const std::vector<TGatherTrace>& traces) {
  // Must be the same step as in InsertGapTraces, or the forecast would differ from what is
  // written.
  const double l = run.Kind == TEnsembleKind::Cmp ? run.Increment / 2 : run.Increment;
  double size = 0, previous = 0;
  const TGatherTrace* before = nullptr;
  for (const TGatherTrace& t : traces) {
    if (t.Repeat) continue;
    if (before && run.FillGaps && l > 0 && std::fabs(t.H - previous) > 1.2 * run.Increment) {
      // Solves that loop in one expression: from 0 to 20 with step 5 the span is 15, and 15 / 5
      // gives the same 3 traces.
      const double span = t.Coordinate - l - before->Coordinate;
      if (span > 0) size += std::ceil(span / l);
    }
    size += 1;
    previous = t.H;
    before = &t;
  }
  return size;
}

} // namespace

// Writes each chosen ensemble to its own file under ROHDATA. A first pass only measures offsets to
// suggest a trace increment; after the user has confirmed or changed it, a second pass writes the
// gathers and fills gaps with zero traces.
bool ExtractEnsembleForVelocityAnalysis(const TEnsembleChoice& choice, TEnsembleKind kind, TCmpGeometry& g) {
  platform::TBinaryFile in;
  if (!OpenLine(g, in)) return false;
  // The line's header as read, kept because the second pass changes Header for each ensemble and
  // needs a fresh start every time.
  const THeaderGlobals line = Header;
  // Neighbouring traces of a CMP gather differ in offset by twice the trace increment: 5 becomes
  // 10.
  TExtractRun run{kind, Header.TraceIncrement * (kind == TEnsembleKind::Cmp ? 2.0 : 1.0), false};
  run.FillGaps = run.Increment / 2 > Header.CmpBinSize;
  const std::vector<std::int32_t> ensembles = ChosenEnsembles(choice);
  // First pass: the offset steps of the chosen ensembles, the range and the
  // steps of the last one.
  std::vector<double> offsetSteps;
  double minH = 0, maxH = 0, finest = 0;
  std::int32_t lastSteps = 0;
  std::vector<std::vector<TGatherTrace>> gathers;
  for (std::int32_t e : ensembles) {
    const std::vector<TEnsembleEntry> list = SortedEnsemble(e, kind, g);
    double previous = 0;
    // Reset for each ensemble, so after the loop the range and the step count belong to the last
    // one, while offsetSteps collects the steps of them all.
    minH = 1e30;
    maxH = -1e30;
    lastSteps = 0;
    gathers.emplace_back();
    for (std::size_t t = 0; t < list.size(); ++t) {
      if (!ReadTraceNumber(in, list[t].Trace)) continue;
      const double h = SignedEnsembleOffset(kind, TraceIo.TraceHeader(), TOffsetSign::LargerAxis);
      gathers.back().push_back({h, GapCoordinate(kind, TraceIo.TraceHeader()), RepeatsPrevious(list, t)});
      minH = std::min(minH, h);
      maxH = std::max(maxH, h);
      if (t > 0 && h != previous) {
        const double step = std::fabs(h - previous);
        offsetSteps.push_back(step);
        // 0 stands for no step found yet, which is why the first step is taken without a
        // comparison.
        finest = finest > 0 ? std::min(finest, step) : step;
        ++lastSteps;
      }
      previous = h;
    }
  }
  // The mean step with the traces missing in gaps counted as steps. A gap is
  // a step of more than 1.2 times the increment; where the line's increment
  // (its trace numbering, often not its geometry) is finer than every offset
  // step of the data, the data's finest step is the increment gaps are
  // measured in, or every regular step would count as a gap and the mean
  // would come out as the line's increment instead of the offset step.
  const double gapUnit = std::max(run.Increment, finest);
  double sum = 0;
  std::int32_t gapTraces = 0;
  for (double step : offsetSteps) {
    // With a unit of 50, a step of 150 exceeds 60 and counts as 150 / 50 - 1 = 2 missing traces.
    if (step > 1.2 * gapUnit && run.FillGaps) gapTraces += static_cast<std::int32_t>(step / gapUnit) - 1;
    sum += step;
  }
  const auto steps = static_cast<std::int32_t>(offsetSteps.size());
  double suggested = run.Increment;
  if (run.Increment / 2 > Header.CmpBinSize) {
    // Missing traces count only if they number at least half the steps. For 10 steps, 4 missing
    // ones leave the divisor at 10, while 5 raise it to 15.
    const std::int32_t counted = gapTraces * 2 >= steps ? steps + gapTraces : steps;
    if (counted > 0) suggested = sum / counted;
  } else if (lastSteps > 0 && maxH > minH) {
    // The last ensemble's offset range over its own steps.
    suggested = (maxH - minH) / lastSteps;
    // In this branch gap filling was off so far; it is switched on if the measured spacing is at
    // least the line's increment.
    run.FillGaps = suggested >= run.Increment;
  }
  // The line's increment is often its trace numbering, not its geometry: a
  // gather filled in its steps would be mostly zero traces (a semblance
  // diluted to nothing). Where it would hold more than twice its fold, or
  // more traces than the line, the calculated increment is offered instead.
  double offered = run.Increment;
  for (const std::vector<TGatherTrace>& traces : gathers) {
    double fold = 0;
    for (const TGatherTrace& t : traces) fold += t.Repeat ? 0 : 1;
    const double size = GatherSize(run, traces);
    // A fold of 24 allows up to 48 traces. One ensemble beyond a limit is enough to change the
    // offer for all, so the search ends there.
    if (size > 2 * fold || size > line.TraceCount) {
      if (suggested > 0) offered = suggested;
      break;
    }
  }
  const auto answer = platform::Dialogs::InputQuery(
      "trace increment (calculated: " + platform::FormatGeneral(suggested) + ")",
      "enter the traceincrement of the individual ensembles for the velocity adaptation",
      platform::FormatGeneral(offered));
  long double typed = 0;
  // An increment of 0 or below would fill a gap with zero traces without end.
  if (!answer || answer->empty() || !platform::ParseFloat(*answer, typed, true) || !(typed > 0)) return false;
  // The entered value now sets both the gap threshold and the filling step. Whether gaps are
  // filled at all stays as decided in the first pass.
  run.Increment = static_cast<double>(typed);
  for (std::int32_t e : ensembles) {
    std::string number = std::to_string(e);
    // Pads to four digits, so CMP 7 becomes CMP_0007; longer numbers are kept whole.
    if (number.size() < 4) number.insert(0, 4 - number.size(), '0');
    const std::string name = KindPrefix(kind) + number;
    const std::string target = Settings.ProjectDirectory + "/ROHDATA/" + name + ".DAT";
    // The list of names stops growing at 5000; files for further ensembles are still written.
    if (CmpSorting.EnsembleFiles.size() < 5000) CmpSorting.EnsembleFiles.push_back(name);
    // Undoes the trace count, positions and names the previous ensemble left in Header, before
    // this one's values go in.
    Header = line;
    Header.ManualFileName = name.substr(0, 5);
    Header.TraceIncrement = static_cast<float>(run.Increment);
    TScratchProfile out;
    if (!out.Create(target, "error during opening outputfile " + target)) return false;
    g.EnsembleList = SortedEnsemble(e, kind, g);
    const std::vector<TEnsembleEntry>& list = g.EnsembleList;
    double previous = 0, lowest = 1e30, shotPosition = 0;
    bool failed = false;
    // 0 means no trace written yet, so nothing is filled in before the first one.
    std::int32_t previousTrace = 0;
    for (std::size_t t = 0; t < list.size() && !failed; ++t) {
      if (RepeatsPrevious(list, t)) continue;
      if (!ReadTraceNumber(in, list[t].Trace)) continue;
      double h = SignedEnsembleOffset(kind, TraceIo.TraceHeader(), TOffsetSign::LargerAxis);
      if (previousTrace > 0 && run.FillGaps && std::fabs(h - previous) > 1.2 * run.Increment) {
        const double current = GapCoordinate(kind, TraceIo.TraceHeader());
        InsertGapTraces(run, in, previousTrace, current, previous, &out, lowest, failed);
        // InsertGapTraces leaves the previous trace's header and zeroed samples in TraceIo.
        // Without this second read a gap trace would be written in place of the live one.
        if (failed || !ReadTraceNumber(in, list[t].Trace)) break;
        h = SignedEnsembleOffset(kind, TraceIo.TraceHeader(), TOffsetSign::LargerAxis);
      }
      const TTraceHeaderRecord& head = TraceIo.TraceHeader();
      // Overwritten with each trace, so the last one written supplies the gather's position for
      // the header.
      shotPosition = kind == TEnsembleKind::Cmp ? head.CmpX : kind == TEnsembleKind::Receiver ? head.ReceiverX : head.ShotX;
      lowest = std::min(lowest, h);
      if (!out.Write(TraceIo.TraceHeaderRecord, TraceIo.TraceSamples.data())) failed = true;
      previous = h;
      previousTrace = list[t].Trace;
    }
    // Gives up this ensemble's scratch file only; files committed for earlier ensembles remain.
    if (failed) {
      out.Abandon();
      in.Close();
      return false;
    }
    // Taken from the writer because it includes the gap traces, which the list does not know of.
    Header.TraceCount = out.Written();
    Header.ShotPosition = static_cast<float>(shotPosition);
    Header.ProfileDirection = "X";
    Header.ProfileConstantDirection = "Y";
    Header.XAxisName = "distance [" + Header.DistanceDimension + "]";
    if (kind != TEnsembleKind::Offset) {
      // The axis starts at the lowest signed offset, moved to the gather's position: -200 at
      // position 1000 gives 800. If no trace was read, lowest still has its starting value and
      // counts as 0.
      Header.XStart = (lowest < 1e30 ? lowest : 0) + shotPosition;
      Header.DataTypeName = kind == TEnsembleKind::Cmp ? "CMP" : kind == TEnsembleKind::Shot ? "COMMON-SHOT" : "COMMON-RECEIVER";
    }
    Header.FileNameSpecification = "no";
    TraceIo.OutputDataFileName = target;
    Header.OutputParameterFileName = ParameterFileNameOf(target);
    if (!out.Commit()) {
      in.Close();
      return false;
    }
  }
  in.Close();
  return true;
}
