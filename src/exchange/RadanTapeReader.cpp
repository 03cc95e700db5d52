/*
 * Reads RADAN radar files from tape block by block and writes one data file with its parameter
 * file per channel. ReadTapeFile drives the work: the leading blocks go to ParseTapeHeader, which
 * fills the global Header and keeps a copy per channel, and later blocks are cut into scans by
 * DecodeTapeScan, which deals them to the channels in turn. Scans collect in scratch files until
 * FinishChannelFiles commits them, or DiscardChannelFiles removes them after a refusal. Header
 * copies and sample counts are indexed by channel from 1, files_ and targets_ from 0. The free
 * functions at the end parse a typed file list and format directory entries.
 */
#include "exchange/RadanTapeReader.h"

#include "datafile/FileHeader.h"
#include "datafile/ProjectTree.h"
#include "datafile/TraceRecord.h"
#include "exchange/ImportConversion.h"
#include "model/HeaderGlobals.h"
#include "model/Settings.h"
#include "platform/Dialogs.h"
#include "platform/SafeRewrite.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cctype>
#include <cstring>
#include <filesystem>

namespace {

// A header with more samples than kMaxTapeSamples counts as damaged; one between the two limits is
// accepted and cut to kMaxKeptSamples.
constexpr int kMaxTapeSamples = 16000;
constexpr int kMaxKeptSamples = 8192;
constexpr int kCommentLineLength = 20;
constexpr int kCommentLines = 10;

// Low byte first, whatever the host: the bytes 0, 2 give 512.
std::uint16_t Word(const unsigned char* b, int at) {
  return static_cast<std::uint16_t>(b[at] | b[at + 1] << 8);
}
// The copy avoids a misaligned read, since header floats lie at offsets such as 14 and 18. The
// bytes are taken in the host's order.
float Float(const unsigned char* b, int at) {
  float f;
  std::memcpy(&f, b + at, 4);
  return f;
}

// The format must hold exactly one int conversion; text beyond 63 characters is cut off.
std::string Formatted(const char* format, int value) {
  char text[64];
  std::snprintf(text, sizeof text, format, value);
  return text;
}

std::string GeneralText(double value) {
  char text[64];
  std::snprintf(text, sizeof text, "%.7g", value);
  return text;
}

// A negative setting wraps before the comparison, so -7936 acts as 57600. When the lower bound
// then exceeds the upper one, no value matches.
bool InMarkerWindow(std::uint32_t m) {
  const auto lo = static_cast<std::uint16_t>(Settings.MinMarkerValue);
  const auto hi = static_cast<std::uint16_t>(Settings.MaxMarkerValue);
  return m >= lo && m <= hi;
}

// Swaps the last three characters, so the name must end in a three-letter extension.
std::string ParameterNameOf(const std::string& data) { return data.substr(0, data.size() - 3) + "PAR"; }

} // namespace

TRadanTapeReader::TRadanTapeReader(platform::TTapeTransport& tape, TRadanTapeHooks hooks,
                                   TRadanTapeOptions options)
    : tape_(tape), hooks_(std::move(hooks)), options_(options) {}

// The block is cleared first and the length read is not passed on: callers treat each block as
// full, and bytes the transport does not write stay zero.
int TRadanTapeReader::ReadBlockOf(unsigned char* block) {
  int length = 0;
  std::memset(block, 0, kTapeBlockBytes);
  return tape_.ReadBlock(block, kTapeBlockBytes, length);
}

// Reads just one block, for the directory. The result only tells whether a block came; a damaged
// header also returns true and shows in status_.
bool TRadanTapeReader::ReadTapeHeader(int filePosition) {
  fileName_.clear();
  Header.SamplesPerTrace = 0;
  channels_ = 1;
  Header.LineNumber = 0;
  Header.TimeDimension = "ns";
  SetDefaultYAxisName();
  TTapeDirectoryEntry& entry =
      TapeDirectory.Entries[static_cast<std::size_t>(std::clamp(filePosition, 0, 255))];
  // Cleared and numbered before the read, so an unreadable file still leaves an entry with its
  // number but without name or date.
  entry.fill(0);
  entry[0] = entry[15] = static_cast<unsigned char>(filePosition);
  unsigned char block[kTapeBlockBytes];
  if (ReadBlockOf(block) != platform::kTapeDone) return false;
  ParseTapeHeader(block, 1, true, true, filePosition);
  if (channels_ == 0) channels_ = 1;
  return true;
}

// Decodes one header block into Header and the reader's own fields. The checks run between the
// assignments, so after a false result Header is partly filled and no channel copy has been kept.
bool TRadanTapeReader::ParseTapeHeader(const unsigned char* b, int headerNumber, bool takeName,
                                       bool fillDirectory, int filePosition) {
  status_.clear();
  auto& h = Header;
  for (std::string& line : h.HeaderCommentLines)
    line.clear();
  const auto damaged = [this] {
    status_ = kTapeHeaderDamagedMessage;
    return false;
  };
  dataOffset_ = Word(b, 2);
  const int samples = Word(b, 4);
  if (samples == 0 || samples > kMaxTapeSamples) return damaged();
  h.SamplesPerTrace = samples;
  bits_ = Word(b, 6);
  if (bits_ > 32) return damaged();
  scanBytes_ = samples * (bits_ / 8);
  // Scans per metre become metres per scan: 50 gives 0.02. Zero, a negative value or NaN sets
  // incrementMissing_ with a stand-by of 1, and FinishChannelFiles then works the increment out
  // from the profile coordinates.
  const float perMetre = Float(b, 14);
  incrementMissing_ = !(perMetre > 0);
  h.TraceIncrement = incrementMissing_ ? 1.0f : 1.0f / perMetre;
  h.DistancePerTick = Float(b, 18);
  h.StartTime = Settings.ImportReadStartTime ? Float(b, 22) : 0;
  const float range = Float(b, 26);
  // Written as a negated range test so that NaN is refused too.
  if (!(range >= 0 && range <= 32000)) return damaged();
  h.TimeRange = range;
  // Uses the full sample count, before the cut to kMaxKeptSamples below, so the sampling step
  // stays that of the recording.
  h.TimeIncrement = range / static_cast<float>(samples);
  const int rangeGainOffset = Word(b, 40), textOffset = Word(b, 44), textSize = Word(b, 46);
  const int channels = Word(b, 52);
  channels_ = channels == 0 || channels > kTapeMaxChannels ? 1 : channels;
  if (takeName) {
    fileName_.clear();
    // Zero bytes are skipped wherever they stand and do not end the name.
    for (int k = 114; k < 126; ++k)
      if (b[k] != 0) fileName_ += static_cast<char>(b[k]);
  }
  if (fillDirectory) {
    TTapeDirectoryEntry& entry =
        TapeDirectory.Entries[static_cast<std::size_t>(std::clamp(filePosition, 0, 255))];
    // Entry layout: 0 and 15 hold the file number, 1 to 8 the name, 11 to 14 the packed date that
    // TapeDirectoryLine formats.
    std::copy(b + 114, b + 122, entry.begin() + 1);
    std::copy(b + 32, b + 36, entry.begin() + 11);
    entry[0] = entry[15] = static_cast<unsigned char>(filePosition);
  }
  // The text block fills comment lines of 20 characters; line 10 takes
  // whatever is left, refilled by every further 20.
  const int end = std::min(dataOffset_, kTapeBlockBytes);
  if (textOffset >= 128 && textOffset < end) {
    int line = 0, column = 0;
    for (int at = textOffset; at < end && at < textOffset + textSize; ++at) {
      if (column == kCommentLineLength) {
        column = 0;
        line = std::min(line + 1, kCommentLines - 1);
        h.HeaderCommentLines[static_cast<std::size_t>(line)].clear();
      }
      h.HeaderCommentLines[static_cast<std::size_t>(line)] += b[at] <= 33 ? ' ' : static_cast<char>(b[at]);
      ++column;
    }
  }
  // The range gains are not stored: tape scans are kept as recorded. The
  // text is read wherever it lies, also behind the range-gain block.
  (void)rangeGainOffset;
  // With InputScaling 1, 8-bit samples decode to at most 128 * 16 = 2048 in size, and 16-bit ones
  // to 32768, which times 0.0625 is 2048 as well, so both widths share one plot range.
  h.PlotScale = bits_ == 16 ? 0.0625f : 1.0f;
  if (h.SamplesPerTrace > kMaxKeptSamples) h.SamplesPerTrace = kMaxKeptSamples;
  // Follows the cut: 16000 samples over 1000 ns have a step of 0.0625 ns, so the 8192 kept samples
  // span 512 ns.
  h.TimeRange = static_cast<float>(h.SamplesPerTrace) * h.TimeIncrement;
  // A mark still pending from an earlier file must not be drawn into this one.
  markerPending_ = false;
  channelSamples_[static_cast<std::size_t>(std::clamp(headerNumber, 1, kTapeMaxChannels))] =
      h.SamplesPerTrace;
  KeepChannelHeader(headerNumber);
  return true;
}

namespace {
// The header values one channel header sets, between the header globals and
// a channel's kept copy (the fields have the same names in both).
template <class To, class From> void CopyChannelHeaderFields(To& to, const From& from) {
  // The sample count is not copied here; it is kept per channel in channelSamples_.
  to.TraceIncrement = from.TraceIncrement;
  to.DistancePerTick = from.DistancePerTick;
  to.TimeRange = from.TimeRange;
  to.TimeIncrement = from.TimeIncrement;
  to.PlotScale = from.PlotScale;
  to.StartTime = from.StartTime;
  to.HeaderCommentLines = from.HeaderCommentLines;
}
} // namespace

void TRadanTapeReader::KeepChannelHeader(int headerNumber) {
  TChannelHeader& k =
      channelHeaders_[static_cast<std::size_t>(std::clamp(headerNumber, 1, kTapeMaxChannels))];
  CopyChannelHeaderFields(k, Header);
  k.IncrementMissing = incrementMissing_;
}

// Needed before a channel's parameter file is written, because Header otherwise still holds the
// values of the header parsed last.
void TRadanTapeReader::RestoreChannelHeader(int channel) {
  const TChannelHeader& k =
      channelHeaders_[static_cast<std::size_t>(std::clamp(channel, 1, kTapeMaxChannels))];
  CopyChannelHeaderFields(Header, k);
  incrementMissing_ = k.IncrementMissing;
}

std::vector<std::string> TRadanTapeReader::HeaderListing(int filePosition) const {
  std::vector<std::string> lines = {Formatted("Header of File %d;", filePosition),
                                    "",
                                    "Filename:      " + fileName_,
                                    "# of Channels: " + std::to_string(channels_),
                                    "# of Sampels:  " + std::to_string(Header.SamplesPerTrace),
                                    "Time Measured: " + GeneralText(Header.TimeRange),
                                    "Comment:"};
  // The number printed below a comment is its place among the header lines, so skipped empty lines
  // leave gaps in the numbering.
  for (std::size_t i = 0; i < Header.HeaderCommentLines.size(); ++i)
    if (!Header.HeaderCommentLines[i].empty()) {
      lines.push_back(Header.HeaderCommentLines[i]);
      lines.push_back(Formatted("Comment #: %d;", static_cast<int>(i + 1)));
    }
  return lines;
}

// Works in two passes: all names are built and all overwrite questions asked before the first
// scratch file is created, so a refusal leaves nothing on disk. Header.LineNumber is raised per
// channel to give each its own name and is put back on both ways out.
bool TRadanTapeReader::CreateChannelFiles() {
  Header.FileNameSpecification = "original name";
  ProjectNameInputs.ActualLineName = fileName_;
  recordLength_ = TraceRecordLength();
  const std::int32_t line = Header.LineNumber;
  targets_.clear();
  for (int c = 1; c <= channels_; ++c) {
    if (c > 1 && Header.LineNumber < 99) ++Header.LineNumber;
    // The header's name bytes reach the file name only through the name
    // reduction of the import: one component inside the raw-data folder.
    BuildImportFileNames(channels_ >= 2, 1.0f);
    const std::string target = ProjectTree.ImportDataFileName;
    if (ImportSettings.CheckExistingFiles && std::filesystem::exists(target) &&
        platform::MessageDlg(" outputfile already exists - overwrite", platform::TMsgDlgType::Confirmation,
                             platform::mbOK | platform::mbCancel) != platform::mrOk) {
      Header.LineNumber = line;
      targets_.clear();
      return false;
    }
    targets_.push_back(target);
  }
  Header.LineNumber = line;
  for (const std::string& target : targets_) {
    scratch_.push_back(platform::UniqueScratchName(target));
    files_.push_back(std::make_unique<platform::TBinaryFile>(scratch_.back()));
    if (!files_.back()->Create(recordLength_)) {
      platform::ShowError("error during opening outputdata file " + target);
      DiscardChannelFiles();
      return false;
    }
  }
  return true;
}

// Closes before removing, since some platforms refuse to delete an open file. Removal errors are
// ignored, so calling it with nothing open is harmless; ReadTapeFile does so at its start.
void TRadanTapeReader::DiscardChannelFiles() {
  for (auto& f : files_)
    f->Close();
  std::error_code ec;
  for (const std::string& s : scratch_)
    std::filesystem::remove(s, ec);
  files_.clear();
  scratch_.clear();
  targets_.clear();
}

// Adds a square wave to the first tenth of the raw scan, flipping at every tenth sample. With 512
// samples it covers 51: samples 1 to 9 carry the given sign, 10 to 19 the opposite one, and so on.
// Sums are clamped to the raw range, so 200 + 128 becomes 255 in 8-bit data.
void TRadanTapeReader::DrawMarker(std::vector<std::uint32_t>& raw, int sign, bool words) const {
  if (Header.MarkerFlag == 1) return;
  const int count = std::min<int>(static_cast<int>(raw.size()) / 10, static_cast<int>(raw.size()));
  const int step = words ? 32768 : 128, top = words ? 65535 : 255;
  for (int i = 1; i <= count; ++i) {
    if (i % 10 == 0) sign = -sign;
    const int v = static_cast<int>(raw[static_cast<std::size_t>(i - 1)]) + sign * step;
    raw[static_cast<std::size_t>(i - 1)] = static_cast<std::uint32_t>(std::clamp(v, 0, top));
  }
}

// Decodes the scan at blockPosition_ and moves that position behind it. The channel follows from
// the running count alone: with two channels and scans_ at 4, this is scan 5, channel 1, trace 3.
void TRadanTapeReader::DecodeTapeScan(const unsigned char* block, bool save, bool& writeFailed) {
  const int t = scans_ + 1;
  const int c = (t - 1) % channels_ + 1;
  const int n = channelSamples_[static_cast<std::size_t>(c)];
  const bool words = bits_ > 8;
  const int width = words ? 2 : 1;
  std::vector<std::uint32_t> raw(static_cast<std::size_t>(n));
  for (int i = 0; i < n; ++i) {
    const int at = blockPosition_ + i * width;
    // Samples that would reach beyond the block are read as 0.
    raw[static_cast<std::size_t>(i)] =
        at + width <= kTapeBlockBytes ? (words ? Word(block, at) : block[at]) : 0;
  }
  blockPosition_ += n * width;
  TTraceHeaderRecord& th = TraceIo.TraceHeader();
  th.Marker = 0;
  // Taken before any drawing, because the square wave overwrites this sample.
  const std::uint32_t m = n >= 2 ? raw[1] : 0;
  const auto mark = [&](int sign, std::int16_t code) {
    DrawMarker(raw, sign, words);
    th.Marker = code;
    markerPending_ = true;
    markerUp_ = sign > 0;
  };
  // A mark is drawn into its own scan and, through markerPending_, into the next decoded scan if
  // that has no mark itself. The second drawing keeps the direction but sets no marker code.
  if (words ? InMarkerWindow(m) || m == 57600 : m >= 220 && m <= 239)
    mark(+1, 1);
  else if (words ? m == 58624 || m == 55552 : m == 217)
    mark(-1, 2);
  else if (markerPending_) {
    DrawMarker(raw, markerUp_ ? 1 : -1, words);
    markerPending_ = false;
  }
  std::vector<float> samples(static_cast<std::size_t>(n));
  for (int i = 0; i < n; ++i) {
    const double r = raw[static_cast<std::size_t>(i)];
    // Raw values are unsigned around a midpoint. 16-bit data only has 32768 taken off; 8-bit data
    // is also scaled, so 200 becomes 72 * 16 = 1152 at InputScaling 1, and is limited to 32765
    // either way.
    if (words) {
      samples[static_cast<std::size_t>(i)] = static_cast<float>(r - 32768);
    } else {
      const double v = (r - 128) * 16 * Header.InputScaling;
      samples[static_cast<std::size_t>(i)] =
          std::fabs(v) < 32765 ? static_cast<float>(std::round(v)) : (v > 0 ? 32765.0f : -32765.0f);
    }
  }
  // Channel 1 decides the mark for its whole group, so traces of the same number carry the same
  // code in every channel.
  if (c == 1)
    groupMarker_ = th.Marker;
  else
    th.Marker = groupMarker_;
  // A scan of one value throughout is a gap in the recording.
  if (std::all_of(samples.begin(), samples.end(), [&](float v) { return v == samples.front(); })) return;
  // These two samples carry the mark, not signal.
  if (n >= 1) samples[0] = 0;
  if (n >= 2) samples[1] = 0;
  th.TraceNumber = (t - 1) / channels_ + 1;
  th.SampleCount = n;
  th.FieldRecordNumber = 0;
  th.EnsembleNumber = th.TraceNumber;
  th.CmpSortNumbers[0] = th.CmpSortNumbers[1] = th.CmpSortNumbers[2] = 0;
  th.TimeDelay = static_cast<float>(Header.StartTime);
  th.ShotX = th.ShotY = th.ShotZ = th.ReceiverX = th.ReceiverY = th.ReceiverZ = th.CmpX = th.CmpY = 0;
  th.Distance = 0;
  scans_ = t;
  // group_ strings the channels' samples together into one display column, handed over once the
  // last channel has been added.
  if (c == 1) group_.clear();
  group_.insert(group_.end(), samples.begin(), samples.end());
  if (c == channels_ && hooks_.DrawColumn) hooks_.DrawColumn(t / channels_, group_);
  if (save && c <= static_cast<int>(files_.size())) {
    // TraceSamples counts from 1, hence the offset.
    std::copy(samples.begin(), samples.end(), TraceIo.TraceSamples.begin() + 1);
    bool failed = false;
    WriteTraceRecord(*files_[static_cast<std::size_t>(c - 1)], TraceIo.TraceSamples.data(),
                     TraceIo.TraceHeaderRecord, n, targets_[static_cast<std::size_t>(c - 1)], recordLength_,
                     failed);
    writeFailed = failed;
  }
  // Only complete groups count: five scans of two channels make two traces.
  Header.TraceCount = scans_ / channels_;
}

// Closes each channel's scratch file, rebuilds its header and commits data and parameter file as a
// pair. A channel that fails makes the result false, but the others are still saved.
bool TRadanTapeReader::FinishChannelFiles() {
  const std::int32_t line = Header.LineNumber;
  const std::string messroh = ProjectTree.RawDataDirectory + "/MESSROH.PAR";
  bool ok = true;
  for (std::size_t c = 0; c < files_.size(); ++c) {
    files_[c]->Close();
    // With "single header" every channel carries the first one's header.
    RestoreChannelHeader(options_.SingleHeader ? 1 : static_cast<int>(c) + 1);
    Header.SamplesPerTrace = channelSamples_[options_.SingleHeader ? 1 : c + 1];
    Header.TraceCount = scans_ / channels_;
    // The profile length is spread over the gaps between traces: 10 m with 101 traces gives 0.1.
    // Fewer than two traces or equal end points give 0, which the next check turns into 1.
    if (incrementMissing_) {
      double start = 0, end = 0;
      GetProfileCoordinateRange(start, end);
      Header.TraceIncrement =
          Header.TraceCount >= 2 ? static_cast<float>(std::fabs(end - start) / (Header.TraceCount - 1)) : 0;
    }
    if (!(Header.TraceIncrement > 0)) Header.TraceIncrement = 1.0f;
    // Repeats the numbering CreateChannelFiles used, where the first channel keeps the base
    // number.
    Header.LineNumber = line + static_cast<std::int32_t>(c);
    ProjectTree.ImportDataFileName = targets_[c];
    if (CommitDataWithParameterFile(scratch_[c], targets_[c], ParameterNameOf(targets_[c])) !=
        TPairCommit::Done) {
      ok = false;
      continue;
    }
    saved_.push_back(targets_[c]);
    // MESSROH.PAR holds the header of the last channel.
    Header.SecondParameterFileName = messroh;
    Header.ParameterFileName.clear();
    WriteFileHeaderRecord(true);
  }
  Header.LineNumber = line;
  files_.clear();
  scratch_.clear();
  return ok;
}

// headerRead turns true with the first block, even if its header is then refused, so the caller
// can tell an empty position from a damaged file.
void TRadanTapeReader::ReadTapeFile(int filePosition, bool save, bool& headerRead, bool& failed) {
  blockSize_ = kTapeBlockBytes;
  scans_ = 0;
  fileName_.clear();
  Header.SamplesPerTrace = 0;
  channels_ = 1;
  Header.LineNumber = 0;
  Header.TimeDimension = "ns";
  headerRead = failed = false;
  saved_.clear();
  DiscardChannelFiles();
  int headers = 0, blocks = 0;
  bool listed = false;
  // Only the first read uses the caller's wait; later ones use FastScsiWait. The loop is left by
  // break, not return, so that the old value is always put back.
  const int keptWait = tape_.WaitMilliseconds;
  unsigned char block[kTapeBlockBytes];
  const auto refuse = [&] {
    status_ = kTapeHeaderDamagedMessage;
    failed = true;
  };
  while (!failed) {
    if (ReadBlockOf(block) != platform::kTapeDone) break;
    headerRead = true;
    ++blocks;
    // The first header supplies the channel count. With three channels, blocks 2 and 3 are headers
    // as well and scans begin in block 4; with a single header they begin in block 2.
    const bool moreHeaders = headers < channels_ && !options_.SingleHeader;
    if (blocks == 1 || moreHeaders) {
      tape_.WaitMilliseconds = options_.FastScsiWait;
      ++headers;
      if (!ParseTapeHeader(block, headers, headers == 1, false, filePosition)) {
        failed = true;
        break;
      }
      // Scans are decoded within their block: a scan that does not divide
      // the block, and 32-bit scans, have no rule here.
      if ((bits_ != 8 && bits_ != 16) || scanBytes_ <= 0 || kTapeBlockBytes % scanBytes_ != 0) {
        refuse();
        break;
      }
      // Output files can be named only once the first header has delivered the file name and
      // channel count, and must exist before the first scan is decoded.
      if (headers == 1 && save && !CreateChannelFiles()) {
        failed = true;
        break;
      }
      if (headers >= channels_ || options_.SingleHeader) {
        // DecodeTapeScan looks up the scan length by channel, and no header of their own sets it
        // for channels 2 and up here.
        if (options_.SingleHeader)
          for (int c = 2; c <= channels_; ++c)
            channelSamples_[static_cast<std::size_t>(c)] = channelSamples_[1];
        // Height of a display column, matching what group_ holds when DrawColumn is called.
        int total = 0;
        for (int c = 1; c <= channels_; ++c)
          total += channelSamples_[static_cast<std::size_t>(c)];
        if (hooks_.PrepareDisplay) hooks_.PrepareDisplay(total);
      }
      // A one-channel file of short scans starts them in the second half
      // of its header block.
      if (dataOffset_ == 512 && scanBytes_ <= 512 && channels_ == 1 && Header.SamplesPerTrace != 0) {
        bool writeFailed = false;
        for (blockPosition_ = 512; blockPosition_ < blockSize_ && !writeFailed;)
          DecodeTapeScan(block, save, writeFailed);
        if (writeFailed) break;
      }
    } else {
      // Waits for the first block after the headers, so the listing appears once and after all
      // headers have been parsed.
      if (!listed && hooks_.ShowLines) hooks_.ShowLines(HeaderListing(filePosition));
      listed = true;
      bool writeFailed = false;
      if (Header.SamplesPerTrace != 0)
        for (blockPosition_ = 0; blockPosition_ < blockSize_ && !writeFailed;)
          DecodeTapeScan(block, save, writeFailed);
      if (writeFailed) break;
    }
    if (scans_ % 10 == 0) {
      if (hooks_.ProcessMessages) hooks_.ProcessMessages();
      if (hooks_.Progress)
        hooks_.Progress("read trace no " + std::to_string(scans_ / std::max(channels_, 1)));
    }
  }
  tape_.WaitMilliseconds = keptWait;
  if (failed) {
    // Covers every refusal above, including a bad second header after the scratch files were
    // created.
    DiscardChannelFiles();
    return;
  }
  if (save && headerRead && !FinishChannelFiles()) failed = true;
}

// Turns text such as "3,7-9" into 3, 7, 8, 9. Order and duplicates are kept, and characters before
// a number are skipped.
std::vector<int> ParseTapeFileList(const std::string& text) {
  std::vector<int> list;
  const std::size_t n = text.size();
  // Moves the caller's position past the digits. Only the low 16 bits count, read as signed: 70000
  // becomes 4464.
  const auto digits = [&](std::size_t& at) {
    long v = 0;
    while (at < n && std::isdigit(static_cast<unsigned char>(text[at])))
      v = v * 10 + (text[at++] - '0');
    return static_cast<int>(static_cast<std::int16_t>(v & 0xFFFF));
  };
  const auto add = [&](int v) {
    // Entries beyond 5000 are dropped without notice.
    if (list.size() < 5000) list.push_back(v);
  };
  for (std::size_t at = 0; at < n;) {
    if (!std::isdigit(static_cast<unsigned char>(text[at]))) {
      ++at;
      continue;
    }
    const int a = digits(at);
    if (at + 2 > n) {
      // The run ends the text or stands one character before its end.
      add(a);
      at = n;
      continue;
    }
    const char next = text[at++];
    if (next == ',') {
      add(a);
    } else if (next == '-') {
      const int b = digits(at);
      // A range needs a rising pair; "9-7" and "5-5" add nothing.
      for (int v = a; a < b && v <= b; ++v)
        add(v);
    }
  }
  return list;
}

// Unpacks date and time from bit fields, low byte first, with seconds in steps of two. The bytes
// C5 53 6F 1E (hex) give 1995-03-15 10:30:10. It also stores the text in Header.AcquisitionDate,
// so formatting a directory line changes the header.
std::string FormatTapeDate(unsigned char b0, unsigned char b1, unsigned char b2, unsigned char b3) {
  const int year = (b3 >> 1) + 1980, month = (b3 & 1) * 8 + (b2 >> 5), day = b2 & 31;
  const int hour = b1 >> 3, minute = (b1 & 7) * 8 + (b0 >> 5), second = (b0 & 31) * 2;
  char text[40];
  std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d:%02d", year, month, day, hour, minute, second);
  Header.AcquisitionDate = text;
  return text;
}

std::string TapeDirectoryLine(const TTapeDirectoryEntry& e) {
  char numbers[32];
  std::snprintf(numbers, sizeof numbers, "%10d%10d", e[0], e[15]);
  std::string name;
  for (int k = 1; k <= 8; ++k)
    if (e[static_cast<std::size_t>(k)] != 0) name += static_cast<char>(e[static_cast<std::size_t>(k)]);
  return numbers + std::string("  ") + name + "  " + FormatTapeDate(e[11], e[12], e[13], e[14]);
}
