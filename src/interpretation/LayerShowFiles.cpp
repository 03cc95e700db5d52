/*
 * Reads, converts, mirrors and writes the packed layer-show, code and colour files.
 * TLayerShowReader settles the record form once from the header and hands out records in the
 * 100-layer form, so the extent scan and the mirror work on one layout; only the mirror turns
 * records back, for an old input. Code tables are converted in the same way, with the form told by
 * file size. Output goes through scratch files or a safe rewrite rather than straight onto the
 * target. The extent scan also leaves the header and I/O status in LayerShows and the distance
 * unit in Header.
 */
#include "interpretation/LayerShowFiles.h"

#include "base/ShortString.h"
#include "datafile/FileHeader.h"
#include "model/HeaderGlobals.h"
#include "model/LayerCodeTable.h"
#include "platform/Dialogs.h"
#include "platform/Paths.h"
#include "platform/Rounding.h"
#include "platform/SafeRewrite.h"

#include <algorithm>
#include <cstring>

// From lies above To, so no position falls inside the range, and a minimum or maximum taken
// against these values yields the first real distance.
TLayerCodeEntry EmptyLayerCodeEntry() {
  TLayerCodeEntry e{};
  e.From = 1.0e10f;
  e.To = -1.0e10f;
  return e;
}

void ClearLayerCodeTable(TLayerCodeTableFile& table) { table.Entries.fill(EmptyLayerCodeEntry()); }

// The record is cleared first, so layers 11 to 100 and the reserved fields are zero, and a zero
// time means no boundary.
void ConvertLayerShowRecordOld(const TLayerShowRecordOld& old, TLayerShowRecord& record) {
  record = TLayerShowRecord{};
  record.Position = old.Position;
  record.Spare = old.Spare;
  for (int i = 0; i < kLayerShowOldLayers; ++i) {
    record.Items[i].Time = old.Items[i].Time;
    record.Items[i].Depth = old.Items[i].Depth;
    record.Items[i].Velocity = old.Items[i].Velocity;
    record.Items[i].Amplitude = old.Items[i].Amplitude;
  }
}

void ConvertLayerCodesOld(const TLayerCodeTableOld& old, TLayerCodeTableFile& table) {
  // The whole table is emptied first because the loops fill only layers 1 to 10 of each variant.
  // The index differs between the forms: variant 2, layer 3 is entry 12 in the old table and entry
  // 102 in the new one.
  ClearLayerCodeTable(table);
  for (int v = 1; v <= kLayerCodeVariants; ++v)
    for (int n = 1; n <= kLayerShowOldLayers; ++n)
      table.At(v, n) = old.Entries[static_cast<std::size_t>((v - 1) * kLayerShowOldLayers + n - 1)];
}

// Layers 11 to 100 have no place in the old form and are dropped, so use this for tables that came
// from an old file.
void ConvertLayerCodesToOld(const TLayerCodeTableFile& table, TLayerCodeTableOld& old) {
  for (int v = 1; v <= kLayerCodeVariants; ++v)
    for (int n = 1; n <= kLayerShowOldLayers; ++n)
      old.At(v, n) = table.At(v, n);
}

void LayerCodeTextAt(int n, std::string& text, const TLayerCodeTableFile& table, float position) {
  if (n < 1 || n > kLayerShowLayers) return;
  for (int v = 1; v <= kLayerCodeVariants; ++v) {
    const TLayerCodeEntry& e = table.At(v, n);
    // A zero length byte marks an entry without a name, which is passed over whatever its range
    // says. Both ends of a range count as inside, and where ranges overlap the lowest variant
    // number wins.
    if (e.Text[0] != 0 && e.From <= position && position <= e.To) {
      text = LoadShortString(e.Text, 40);
      return;
    }
  }
}

void ClearLayerShowPoint(TLayerShowRecordOld& record, int index) {
  if (index >= 1 && index <= kLayerShowOldLayers) record.Items[index - 1] = TLayerShowItemOld{};
}

// The caller must guarantee an index of at least 1 and a buffer of at least index * 16 bytes;
// index 3 clears bytes 32 to 47.
void ClearLayerShowEntry(unsigned char* buffer, int index) {
  std::memset(buffer + static_cast<std::ptrdiff_t>(index - 1) * 16, 0, 16);
}

// The dot stays because only three characters go: line.LAY becomes line.COD. A name shorter than
// three characters gets COD appended.
std::string LayerCodeFileName(const std::string& layerShowFile) {
  if (layerShowFile.size() < 3) return layerShowFile + "COD";
  return layerShowFile.substr(0, layerShowFile.size() - 3) + "COD";
}

bool TLayerShowReader::Open(const std::string& name) {
  file_.Close();
  file_.Assign(name);
  // Zeroed before anything can fail, so after a failed Open every Read is refused.
  count_ = 0;
  reads_ = 0;
  if (name.empty() || !file_.OpenRead(1)) return false;
  header_ = TLayerShowFileHeader{};
  if (file_.ReadBytes(&header_, kLayerShowHeaderBytes) != kLayerShowHeaderBytes) {
    file_.Close();
    return false;
  }
  // Any nonzero flag means the current form; from here on recordBytes_ alone tells Read which
  // layout to use.
  recordBytes_ = header_.FormatFlag != 0 ? kLayerShowRecordBytes : kLayerShowOldRecordBytes;
  // With 2808-byte records, a body of 6000 bytes gives 6000 / 2808 = 2 records.
  const std::int64_t body = std::max<std::int64_t>(0, file_.SizeBytes() - kLayerShowHeaderBytes);
  // Whole records only: a torn last record is not a position.
  count_ = body / recordBytes_;
  return true;
}

bool TLayerShowReader::Read(std::int64_t k, TLayerShowRecord& record) {
  if (k < 0 || k >= count_ || !file_.IsOpen()) return false;
  if (!file_.SeekBytes(kLayerShowHeaderBytes + k * recordBytes_)) return false;
  // Counted before the bytes arrive, so a read that then fails is included.
  ++reads_;
  if (recordBytes_ == kLayerShowRecordBytes)
    return file_.ReadBytes(&record, kLayerShowRecordBytes) == kLayerShowRecordBytes;
  TLayerShowRecordOld old{};
  if (file_.ReadBytes(&old, kLayerShowOldRecordBytes) != kLayerShowOldRecordBytes) return false;
  ConvertLayerShowRecordOld(old, record);
  return true;
}

bool ReadLayerCodeFile(const std::string& name, TLayerCodeTableFile& table, bool* oldForm) {
  platform::TBinaryFile file(name);
  if (name.empty() || !file.OpenRead(1)) return false;
  const bool old = file.SizeBytes() == kLayerCodeOldFileBytes;
  // Set only once the file is open; after a failed open the caller's flag is unchanged.
  if (oldForm) *oldForm = old;
  if (old) {
    TLayerCodeTableOld o{};
    file.ReadBytes(&o, kLayerCodeOldFileBytes);
    ConvertLayerCodesOld(o, table);
    return true;
  }
  ClearLayerCodeTable(table);
  file.ReadBytes(&table, kLayerCodeFileBytes);
  return true;
}

void GetLayerShowFileExtent(const std::string& name, float& minPosition, float& maxPosition, float& minValue,
                            float& maxValue) {
  minPosition = maxPosition = minValue = maxValue = 0;
  LayerShows.IOStatus = 0;
  TLayerShowReader reader;
  if (!reader.Open(name)) {
    LayerShows.IOStatus = platform::TBinaryFile::kFileNotFound;
    return;
  }
  LayerShows.LayerShowFileHeader = reader.Header();
  Header.DistanceDimension = LoadShortString(reader.Header().DistanceDimension, 20);
  SetDefaultXAxisName();
  TLayerShowRecord r{};
  for (std::int64_t k = 0; k < reader.RecordCount(); ++k) {
    // A failed read ends the scan without setting a status; the extent then covers the records
    // before it.
    if (!reader.Read(k, r)) break;
    const float p = r.Position + reader.Header().Start;
    // The first record seeds all four limits, because the zeros set above would otherwise count as
    // real positions and depths.
    if (k == 0) {
      minPosition = maxPosition = p;
      minValue = maxValue = r.Items[0].Depth;
    }
    minPosition = std::min(minPosition, p);
    maxPosition = std::max(maxPosition, p);
    for (const TLayerShowItem& it : r.Items) {
      minValue = std::min(minValue, +it.Depth); // by value: the record is packed
      maxValue = std::max(maxValue, +it.Depth);
    }
  }
  // Added after the loop because it needs the final span: depths 0 to 200 end as 0 to 220.
  maxValue += 0.1f * (maxValue - minValue);
}

namespace {

// The mirrored code table: every range start + (x - (value - start)),
// from and to exchanged when the mirror turned them round.
void MirrorCodeRanges(TLayerCodeTableFile& table, float start, float x) {
  for (TLayerCodeEntry& e : table.Entries) {
    // Records keep positions relative to the header's start while these ranges are absolute
    // distances, so start is taken off before the mirror and put back after it. With start 100 and
    // x 50, the range 110 to 120 becomes 140 to 130, and the exchange below makes it 130 to 140.
    e.From = start + (x - (e.From - start));
    e.To = start + (x - (e.To - start));
    if (e.To < e.From) {
      // Field by field: the entry is packed, so its fields cannot be swapped by reference.
      const float from = e.From;
      e.From = e.To;
      e.To = from;
    }
  }
}

bool WriteWhole(const std::string& path, const void* data, std::int64_t size) {
  platform::TBinaryFile out(path);
  if (!out.Create(1)) return false;
  const bool ok = out.WriteBytes(data, size);
  out.Close();
  // The result is asked for after Close, so an error raised while closing also counts as a
  // failure.
  return ok && out.IOResult() == 0;
}

} // namespace

void RewriteLayerShowFile(const std::string& input, const std::string& output, bool& error, float x) {
  // Empty names return before error is touched, so the caller's value stays.
  if (input.empty() || output.empty()) return;
  error = false;
  TLayerShowReader reader;
  if (!reader.Open(input)) {
    platform::ShowError("error during opening layershow-file " + input);
    error = true;
    return;
  }
  // The mirror goes to scratch files and replaces the output pair only when
  // both are whole, so a mirror onto its own input cannot eat the input.
  const std::string outScratch = platform::UniqueScratchName(output);
  platform::TBinaryFile out(outScratch);
  if (!out.Create(1)) {
    platform::ShowError("error during opening output-file " + output);
    error = true;
    return;
  }
  out.UseBlockBuffer(1 << 20);
  bool ok = out.WriteBytes(&reader.Header(), kLayerShowHeaderBytes);
  TLayerShowRecord r{};
  // Runs from the last record to the first, since x - p turns the order round: positions 0, 10, 30
  // at x = 30 are written as 0, 20, 30.
  for (std::int64_t k = reader.RecordCount() - 1; ok && k >= 0; --k) {
    if (!reader.Read(k, r)) {
      platform::ShowError("error during reading from file " + input);
      out.Close();
      platform::DeleteFile(outScratch);
      error = true;
      return;
    }
    r.Position = x - r.Position;
    // The header was copied unchanged, so its format flag still announces the input's record size
    // and the records must go out in that size.
    if (reader.RecordBytes() == kLayerShowRecordBytes) {
      ok = out.WriteBytes(&r, kLayerShowRecordBytes);
    } else {
      // Nothing is lost here, as the reader filled only the first ten layers from the old record.
      TLayerShowRecordOld old{};
      old.Position = r.Position;
      old.Spare = r.Spare;
      for (int i = 0; i < kLayerShowOldLayers; ++i)
        old.Items[i] = {r.Items[i].Time, r.Items[i].Depth, r.Items[i].Velocity, r.Items[i].Amplitude};
      ok = out.WriteBytes(&old, kLayerShowOldRecordBytes);
    }
  }
  out.Close();
  if (!ok || out.IOResult() != 0) {
    platform::DeleteFile(outScratch);
    platform::ShowError("error during opening output-file " + output);
    error = true;
    return;
  }
  const std::string inCode = LayerCodeFileName(input);
  const std::string outCode = LayerCodeFileName(output);
  TLayerCodeTableFile table{};
  bool oldForm = false;
  if (!ReadLayerCodeFile(inCode, table, &oldForm)) {
    // Without a readable code file the mirrored records are still put in place, and error is set
    // all the same.
    platform::CommitScratchFile(outScratch, output);
    platform::ShowError("error during opening CODE-file " + inCode);
    error = true;
    return;
  }
  MirrorCodeRanges(table, reader.Header().Start, x);
  const std::string codeScratch = platform::UniqueScratchName(outCode);
  bool codeOk;
  // The table in memory has the current form either way, so oldForm decides the size written, and
  // that size is what ReadLayerCodeFile later tells the form by.
  if (oldForm) {
    TLayerCodeTableOld o{};
    ConvertLayerCodesToOld(table, o);
    codeOk = WriteWhole(codeScratch, &o, kLayerCodeOldFileBytes);
  } else {
    codeOk = WriteWhole(codeScratch, &table, kLayerCodeFileBytes);
  }
  platform::CommitScratchFile(outScratch, output);
  if (!codeOk || !platform::CommitScratchFile(codeScratch, outCode)) {
    platform::DeleteFile(codeScratch);
    platform::ShowError("error during opening output CODE-file " + outCode);
    error = true;
  }
}

bool SaveLayerColorFile(const std::string& name) {
  std::string bytes;
  bytes.reserve(kLayerColorFileBytes);
  for (int n = 0; n < kLayerShowLayers; ++n) {
    // Each entry is packed by hand as four colour bytes, thickness and dash. Its six bytes times
    // 100 layers make the 600 by which ReadLayerColorFile recognises the form.
    const std::uint32_t c = LayerCodeTable.LayerShowColors[static_cast<std::size_t>(n)];
    char entry[6];
    std::memcpy(entry, &c, 4);
    entry[4] = static_cast<char>(LayerCodeTable.LayerShowThickness[static_cast<std::size_t>(n)]);
    entry[5] = static_cast<char>(LayerCodeTable.LayerShowDash[static_cast<std::size_t>(n)]);
    bytes.append(entry, 6);
  }
  return platform::WriteFileSafely(name, bytes);
}

void ReadLayerColorFile(const std::string& name) {
  platform::TBinaryFile file(name);
  if (name.empty() || !file.OpenRead(1)) {
    platform::ShowErrorOk("error during reading file");
    return;
  }
  const std::int64_t size = file.SizeBytes();
  if (size != kLayerColorFileBytes && size != kLayerColorOldFileBytes) {
    platform::ShowErrorOk("wrong fileformat");
    return;
  }
  std::vector<unsigned char> bytes(static_cast<std::size_t>(size));
  // The bytes are all in memory before the first setting changes, so a short read leaves the
  // arrays as they were.
  if (file.ReadBytes(bytes.data(), size) != size) {
    platform::ShowErrorOk("error during reading file");
    return;
  }
  // Layer number 3 (n = 2) starts at byte 12 with six-byte entries and at byte 10 with five-byte
  // ones.
  const std::size_t step = size == kLayerColorFileBytes ? 6 : 5;
  for (std::size_t n = 0; n < kLayerShowLayers; ++n) {
    const unsigned char* e = bytes.data() + n * step;
    LayerCodeTable.LayerShowColors[n] = GetField<std::uint32_t>(e, 0);
    LayerCodeTable.LayerShowThickness[n] = e[4];
    // The older form has no dash byte, so the dash flags already set remain.
    if (step == 6) LayerCodeTable.LayerShowDash[n] = e[5];
  }
}
