#include "interpretation/PickFiles.h"

#include "base/ShortString.h"
#include "datafile/FileNameRoutines.h"
#include "datafile/ProfileRange.h"
#include "model/HeaderGlobals.h"
#include "model/PlotSettings.h"
#include "model/Settings.h"
#include "platform/BinaryFile.h"
#include "platform/Dialogs.h"
#include "platform/Paths.h"
#include "platform/Rounding.h"
#include "platform/SafeRewrite.h"

#include <cmath>
#include <cstring>
#include <filesystem>
#include <vector>

namespace {

constexpr std::int64_t kCurrentBytes = 84;
constexpr std::int64_t kOldBytes = 80;
constexpr std::int64_t kShortBytes = 52;
constexpr std::int64_t kPlaneBytes = 44;

using Bytes = std::vector<unsigned char>;

template <typename T> void Put(Bytes& out, T v) {
  unsigned char b[sizeof v];
  std::memcpy(b, &v, sizeof v);
  out.insert(out.end(), b, b + sizeof v);
}

void PutOldRecord(Bytes& out, const TPickRecord& p) {
  for (double v : {+p.ShotX, +p.ShotY, +p.ShotZ, +p.RecX, +p.RecY, +p.RecZ, +p.Distance})
    Put(out, v);
  Put(out, static_cast<float>(p.Time));
  Put(out, +p.Amplitude);
  Put(out, +p.Velocity);
  Put(out, +p.TraceNo);
  Put(out, +p.Code);
  Put(out, +p.ShotNo);
}

void PutShortRecord(Bytes& out, const TPickRecord& p) {
  for (double v : {+p.ShotX, +p.ShotY, +p.ShotZ, +p.RecX, +p.RecY, +p.RecZ, +p.Distance, +p.Time})
    Put(out, static_cast<float>(v));
  Put(out, +p.Amplitude);
  Put(out, +p.Velocity);
  Put(out, +p.TraceNo);
  Put(out, +p.Code);
  Put(out, +p.ShotNo);
}

enum class TForm { Current, Old, Short, Plane };

TPickRecord DecodeRecord(const unsigned char* r, TForm form) {
  TPickRecord p{};
  switch (form) {
  case TForm::Current:
    std::memcpy(&p, r, sizeof p);
    break;
  case TForm::Old:
    p.ShotX = GetField<double>(r, 0);
    p.ShotY = GetField<double>(r, 8);
    p.ShotZ = GetField<double>(r, 16);
    p.RecX = GetField<double>(r, 24);
    p.RecY = GetField<double>(r, 32);
    p.RecZ = GetField<double>(r, 40);
    p.Distance = GetField<double>(r, 48);
    p.Time = GetField<float>(r, 56);
    p.Amplitude = GetField<float>(r, 60);
    p.Velocity = GetField<float>(r, 64);
    p.TraceNo = GetField<std::int32_t>(r, 68);
    p.Code = GetField<std::int32_t>(r, 72);
    p.ShotNo = GetField<std::int32_t>(r, 76);
    break;
  case TForm::Short:
    p.ShotX = GetField<float>(r, 0);
    p.ShotY = GetField<float>(r, 4);
    p.ShotZ = GetField<float>(r, 8);
    p.RecX = GetField<float>(r, 12);
    p.RecY = GetField<float>(r, 16);
    p.RecZ = GetField<float>(r, 20);
    p.Distance = GetField<float>(r, 24);
    p.Time = GetField<float>(r, 28);
    p.Amplitude = GetField<float>(r, 32);
    p.Velocity = GetField<float>(r, 36);
    p.TraceNo = GetField<std::int32_t>(r, 40);
    p.Code = GetField<std::int32_t>(r, 44);
    p.ShotNo = GetField<std::int32_t>(r, 48);
    break;
  case TForm::Plane:
    p.ShotX = GetField<float>(r, 0);
    p.ShotY = GetField<float>(r, 4);
    p.RecX = GetField<float>(r, 8);
    p.RecY = GetField<float>(r, 12);
    p.Distance = GetField<float>(r, 16);
    p.Time = GetField<float>(r, 20);
    p.Amplitude = GetField<float>(r, 24);
    p.Velocity = GetField<float>(r, 28);
    p.TraceNo = GetField<std::int32_t>(r, 32);
    p.Code = GetField<std::int32_t>(r, 36);
    p.ShotNo = GetField<std::int32_t>(r, 40);
    break;
  }
  return p;
}

std::int64_t RecordBytes(TForm form) {
  switch (form) {
  case TForm::Old:
    return kOldBytes;
  case TForm::Short:
    return kShortBytes;
  case TForm::Plane:
    return kPlaneBytes;
  default:
    return kCurrentBytes;
  }
}

// A value a pick can hold: a finite number no larger than any survey
// measures, and 0 or no smaller than arithmetic on measured values leaves.
// The bytes of another kind of file read as floating-point numbers are
// mostly not-a-number, infinite, vanishingly small or astronomically large.
bool IsPickValue(double v) {
  const double a = std::fabs(v);
  return std::isfinite(v) && a <= 1e12 && (a == 0 || a >= 1e-20);
}

// Every coordinate, the distance and the time are pick values. Amplitude
// and velocity are taken as they stand: a trace's sample may be anything.
bool IsPickRecord(const TPickRecord& p) {
  for (double v : {+p.ShotX, +p.ShotY, +p.ShotZ, +p.RecX, +p.RecY, +p.RecZ, +p.Distance, +p.Time})
    if (!IsPickValue(v)) return false;
  return true;
}

// The header of a pick set as its writers leave it: each text within its
// length and a record count that is not negative.
bool IsPickHeader(const unsigned char* h) {
  return h[0] <= 40 && h[41] <= 20 && h[62] <= 20 && h[83] <= 20 && GetField<std::int32_t>(h, 105) >= 0;
}

bool AllRecordsArePicks(const unsigned char* records, std::int64_t count, std::int64_t bytes, TForm form) {
  for (std::int64_t k = 0; k < count; ++k)
    if (!IsPickRecord(DecodeRecord(records + k * bytes, form))) return false;
  return true;
}

// A pick read as it must be to tell a plane file from a cut file of a
// longer form that has the plane form's size: besides its values, its
// trace number, layer code and shot number are counts of a survey. The
// bytes of a double or float read where these integers lie give numbers of
// a thousand million (a value's high half) or, for values that are not
// short binary fractions, random ones (its low half).
bool IsPlausiblePick(const TPickRecord& p) {
  const auto within = [](std::int64_t v, std::int64_t limit) { return -limit <= v && v <= limit; };
  return IsPickRecord(p) && within(p.TraceNo, 1 << 24) && within(p.Code, 1000) && within(p.ShotNo, 10000);
}

bool AllRecordsArePlausiblePicks(const unsigned char* records, std::int64_t count, std::int64_t bytes,
                                 TForm form) {
  for (std::int64_t k = 0; k < count; ++k)
    if (!IsPlausiblePick(DecodeRecord(records + k * bytes, form))) return false;
  return true;
}

// The record form of a file of size bytes whose header announces n records:
// the form whose n records fill the file exactly (plane, short, old,
// current) and are picks. A file that matches none was cut or has a wrong
// count; of the forms that could have given it (in
// this order: those whose n records would be longer than the file, current,
// old, short, plane; the short form; those whose records fill it, current,
// old, plane) the first whose whole records are all picks is taken, and the
// short form when none is.
// A current, old or short file cut to the plane form's size for its count
// reads as n plane records of halves of its values, which pass as picks
// when they are small: there the plane form holds only when its integers
// are plausible or no longer form's whole records are plausible picks.
TForm FormBySize(std::int64_t size, std::int64_t n, const unsigned char* records) {
  const std::int64_t r = size - kPickHeaderBytes;
  const auto fits = [&](TForm form) {
    const std::int64_t rb = RecordBytes(form);
    return AllRecordsArePicks(records, r / rb, rb, form);
  };
  const TForm forms[] = {TForm::Current, TForm::Old, TForm::Short, TForm::Plane};
  if (r == kPlaneBytes * n && n > 0 && !AllRecordsArePlausiblePicks(records, n, kPlaneBytes, TForm::Plane))
    for (TForm form : {TForm::Current, TForm::Old, TForm::Short}) {
      const std::int64_t rb = RecordBytes(form);
      if (r / rb > 0 && AllRecordsArePlausiblePicks(records, r / rb, rb, form)) return form;
    }
  for (TForm form : {TForm::Plane, TForm::Short, TForm::Old, TForm::Current})
    if (r == RecordBytes(form) * n && fits(form)) return form;
  for (TForm form : forms)
    if (RecordBytes(form) * n > r && fits(form)) return form;
  if (fits(TForm::Short)) return TForm::Short;
  for (TForm form : forms)
    if (r % RecordBytes(form) == 0 && fits(form)) return form;
  return TForm::Short;
}

// Reads the whole file; false when it cannot be opened.
bool ReadAll(const std::string& name, Bytes& bytes) {
  platform::TBinaryFile f(name);
  if (!f.OpenRead(1)) return false;
  const std::int64_t size = f.SizeBytes();
  bytes.resize(static_cast<std::size_t>(std::max<std::int64_t>(size, 0)));
  const std::int64_t got = bytes.empty() ? 0 : f.ReadBytes(bytes.data(), size);
  bytes.resize(static_cast<std::size_t>(std::max<std::int64_t>(got, 0)));
  f.Close();
  return true;
}

std::int64_t FileSize(const std::string& name, bool& opened) {
  platform::TBinaryFile f(name);
  opened = f.OpenRead(1);
  if (!opened) return 0;
  const std::int64_t size = f.SizeBytes();
  f.Close();
  return size;
}

void ReportOpenFailure(const std::string& name, bool& error) {
  platform::ShowError("error during opening pick file " + name);
  error = true;
}

// A file of another kind read as a pick file: said once, the set untouched.
void ReportNoPickFile(const std::string& name, bool& error) {
  platform::ShowError(name + " is not a pick file - the actual picks are kept");
  error = true;
}

// The records of a compact file; false when one of them is no pick.
bool DecodeCompactRecords(const Bytes& bytes, std::vector<TPickRecord>& read) {
  const std::size_t records = bytes.size() / kCompactPickBytes;
  read.clear();
  read.reserve(records);
  for (std::size_t k = 0; k < records; ++k) {
    const unsigned char* r = bytes.data() + k * kCompactPickBytes;
    const float sx = GetField<float>(r, 0), sy = GetField<float>(r, 4);
    const float rx = GetField<float>(r, 8), ry = GetField<float>(r, 12);
    TPickRecord p{};
    p.ShotX = sx;
    p.ShotY = sy;
    p.RecX = rx;
    p.RecY = ry;
    p.Time = GetField<float>(r, 20);
    p.Code = GetField<std::int16_t>(r, 24);
    p.ShotNo = GetField<std::int16_t>(r, 26);
    const float d = std::sqrt(rx * rx + ry * ry);
    p.Distance = (rx + ry < 0) ? -d : d;
    // Without a header the records alone tell a compact file from a file
    // of another kind whose size is a multiple of theirs: besides its
    // values, a pick's code is a layer number and its shot number counts
    // the shots of a line (the bytes of a floating-point sample there read
    // as some ten thousand and more).
    if (!IsPickRecord(p) || std::abs(p.Code) > 1000 || std::abs(p.ShotNo) > 10000) return false;
    read.push_back(p);
  }
  return true;
}

void WritePicks(std::int32_t& count, TotalLineGraphRecord& picks, bool& error, const std::string& path,
                bool shortForm) {
  const std::int32_t n = UsablePickCount(picks, count);
  picks.LineGraphHeader.NoOfPoints = n;
  const bool oldForm = !shortForm && PickSaveLink.Exists && PickSaveLink.OldFormat;
  Bytes out;
  out.reserve(static_cast<std::size_t>(kPickHeaderBytes + kCurrentBytes * n));
  const auto* h = reinterpret_cast<const unsigned char*>(&picks.LineGraphHeader);
  out.insert(out.end(), h, h + kPickHeaderBytes);
  for (std::int32_t i = 1; i <= n; ++i) {
    const TPickRecord& p = PickAt(picks, i);
    if (shortForm) {
      PutShortRecord(out, p);
    } else if (oldForm) {
      PutOldRecord(out, p);
    } else {
      const auto* r = reinterpret_cast<const unsigned char*>(&p);
      out.insert(out.end(), r, r + kCurrentBytes);
    }
  }
  // A folder that is missing or closed to us cannot take the file at all;
  // anything failing after that is a failed write of a file we could create.
  const std::string dir = platform::ExtractFileDir(path);
  std::error_code ec;
  if (!std::filesystem::is_directory(dir, ec)) {
    ReportOpenFailure(path, error);
    return;
  }
  if (!platform::WriteFileSafely(path,
                                 std::string_view(reinterpret_cast<const char*>(out.data()), out.size()))) {
    platform::ShowError("error during writing pick file " + path);
    error = true;
    return;
  }
  error = false;
}

} // namespace

void StoreReadPick(TotalLineGraphRecord& picks, std::int32_t& count, const TPickRecord& pick) {
  const std::int32_t used = UsablePickCount(picks, count);
  if (used >= kMaxPicksPerSet) {
    PickAt(picks, used) = pick;
    count = used;
    return;
  }
  AppendPick(picks, count, pick);
}

void ClearPickRecord(TotalLineGraphRecord& picks, std::int32_t index) {
  if (index < 1 || index > static_cast<std::int32_t>(picks.LineGraphValues.size())) return;
  PickAt(picks, index) = TPickRecord{};
}

std::string PickFilePath(const std::string& name, bool followCrosshole) {
  std::string base = name;
  RemoveFileExtension(base);
  if (base.empty()) return "";
  const std::string file = base + ".PCK";
  if (followCrosshole && Settings.CrossholeLayout && !Settings.CrossholeFromModuleMenu)
    return platform::JoinPath(Settings.ProjectDirectory, file);
  return platform::JoinPath(platform::JoinPath(Settings.ProjectDirectory, "LINEDATA"), file);
}

void WritePickFile(std::int32_t& count, TotalLineGraphRecord& picks, bool& error, const std::string& name) {
  error = true;
  const std::string path = PickFilePath(name, true);
  if (path.empty()) {
    platform::ShowError("file name not specified");
    return;
  }
  PickFiles.LastPickFileName = path;
  WritePicks(count, picks, error, path, false);
}

void WritePickFileShort(std::int32_t& count, TotalLineGraphRecord& picks, bool& error,
                        const std::string& name) {
  error = true;
  const std::string path = PickFilePath(name, false);
  if (path.empty()) {
    platform::ShowError("file name not specified");
    return;
  }
  WritePicks(count, picks, error, path, true);
}

TBinaryPickRead ReadBinaryPickFile(std::int32_t& count, TotalLineGraphRecord& picks, bool& error,
                                   const std::string& name, bool replace, bool headerOnly) {
  bool opened = false;
  const std::int64_t size = FileSize(name, opened);
  // An empty file is no pick file of any form (its size is a multiple of
  // every record's): it would replace the set by nothing.
  if (opened && size == 0) {
    ReportNoPickFile(name, error);
    return TBinaryPickRead::Failed;
  }
  if (opened && size % kPickBlockBytes == 0) {
    ReadBlockPickFile(count, picks, error, replace, name);
    return TBinaryPickRead::BlockOrCompact;
  }
  Bytes bytes;
  if (opened && size % kCompactPickBytes == 0) {
    // A whole headed file has an odd size (145 bytes and even records), a
    // compact one an even size: one of that size with a header whose bytes
    // are no compact picks is a headed file cut, and is read as one.
    std::vector<TPickRecord> compact;
    if (!ReadAll(name, bytes) || DecodeCompactRecords(bytes, compact) ||
        bytes.size() < static_cast<std::size_t>(kPickHeaderBytes) || !IsPickHeader(bytes.data())) {
      ReadCompactPickFile(count, picks, error, replace, name);
      return TBinaryPickRead::BlockOrCompact;
    }
  } else if (!opened || !ReadAll(name, bytes)) {
    ReportOpenFailure(name, error);
    return TBinaryPickRead::Failed;
  }
  // A file of another kind is refused before the set or its header change:
  // it holds a whole header, the header reads as a pick set's and every
  // whole record as a pick.
  if (bytes.size() < static_cast<std::size_t>(kPickHeaderBytes) || !IsPickHeader(bytes.data())) {
    ReportNoPickFile(name, error);
    return TBinaryPickRead::Failed;
  }
  const std::int64_t total = static_cast<std::int64_t>(bytes.size());
  const unsigned char* first = bytes.data() + kPickHeaderBytes;
  const TForm form = FormBySize(total, GetField<std::int32_t>(bytes.data(), 105), first);
  const std::int64_t rb = RecordBytes(form);
  // Only whole records the file holds; a cut last record is left out.
  const std::int64_t records = (total - kPickHeaderBytes) / rb;
  if (!headerOnly && !AllRecordsArePicks(first, records, rb, form)) {
    ReportNoPickFile(name, error);
    return TBinaryPickRead::Failed;
  }
  // A file cut short (a copy or transfer broken off) holds fewer whole
  // records than its header counts: read as it is, a few picks would stand
  // in for the set without a word.
  const std::int32_t announced = GetField<std::int32_t>(bytes.data(), 105);
  if (!headerOnly && records < announced) {
    platform::ShowError(name + " holds " + std::to_string(records) + " whole picks of the " +
                        std::to_string(announced) + " its header counts - the actual picks are kept");
    error = true;
    return TBinaryPickRead::Failed;
  }
  std::memcpy(&picks.LineGraphHeader, bytes.data(), kPickHeaderBytes);
  if (headerOnly) return TBinaryPickRead::WithHeader;
  if (replace) ClearPickSet(picks, count);
  picks.LineGraphValues.reserve(picks.LineGraphValues.size() +
                                static_cast<std::size_t>(std::min<std::int64_t>(records, kMaxPicksPerSet)));
  for (std::int64_t k = 0; k < records; ++k)
    StoreReadPick(picks, count, DecodeRecord(bytes.data() + kPickHeaderBytes + k * rb, form));
  return TBinaryPickRead::WithHeader;
}

void ReadBlockPickFile(std::int32_t& count, TotalLineGraphRecord& picks, bool& error, bool replace,
                       const std::string& name) {
  Bytes blocks;
  if (!ReadAll(name, blocks)) {
    ReportOpenFailure(name, error);
    return;
  }
  const std::string ampName = name.size() >= 3 ? name.substr(0, name.size() - 3) + "AMP" : "AMP";
  Bytes amps;
  if (!ReadAll(ampName, amps)) {
    ReportOpenFailure(ampName, error);
    return;
  }
  const std::size_t blockCount = blocks.size() / kPickBlockBytes;
  // A file of another kind whose size happens to be whole blocks is refused
  // as the headed forms are: the first block's header, then every pick.
  if (blockCount > 0 && !IsPickHeader(blocks.data())) {
    ReportNoPickFile(name, error);
    return;
  }
  LineGraphHeaderRecord header = picks.LineGraphHeader;
  std::vector<TPickRecord> read;
  const std::int64_t room = kMaxPicksPerSet - (replace ? 0 : UsablePickCount(picks, count));
  std::int64_t wanted = 0;
  for (std::size_t b = 0; b < blockCount; ++b) {
    const unsigned char* block = blocks.data() + b * kPickBlockBytes;
    const bool haveAmps = amps.size() >= (b + 1) * kPickBlockBytes;
    const unsigned char* ampBlock = haveAmps ? amps.data() + b * kPickBlockBytes : nullptr;
    if (b == 0) {
      LineGraphHeaderRecord& h = header;
      std::memcpy(h.Code1, block, 41);
      std::memcpy(h.DistanceDimension, block + 41, 21);
      std::memcpy(h.TimeDimension, block + 62, 21);
      std::memcpy(h.CorrDataFileName, block + 83, 21);
      h.NoOfPoints = GetField<std::int32_t>(block, 105);
      h.LayerNumber = GetField<std::int16_t>(block, 109);
      h.LineGraphCode = GetField<std::int16_t>(block, 111);
      h.PickColor = GetField<std::int16_t>(block, 113);
      h.LayerVelocity = GetField<float>(block, 117);
      wanted = h.NoOfPoints;
    }
    for (std::int32_t e = 0; e < kPickBlockEntries && static_cast<std::int64_t>(read.size()) < wanted; ++e) {
      const unsigned char* entry = block + 137 + 16 * e;
      TPickRecord p{};
      p.Distance = GetField<float>(entry, 0);
      p.Time = GetField<float>(entry, 4);
      p.Velocity = GetField<float>(entry, 8);
      p.TraceNo = GetField<std::uint16_t>(entry, 12);
      p.Code = GetField<std::int16_t>(entry, 14);
      p.Amplitude = ampBlock ? GetField<float>(ampBlock + 137 + 16 * e, 4) : 0.0f;
      if (static_cast<std::int64_t>(read.size()) >= room) break;
      if (!IsPickRecord(p)) {
        ReportNoPickFile(name, error);
        return;
      }
      read.push_back(p);
    }
  }
  if (replace) ClearPickSet(picks, count);
  picks.LineGraphHeader = header;
  for (const TPickRecord& p : read)
    AppendPick(picks, count, p);
}

void ReadCompactPickFile(std::int32_t& count, TotalLineGraphRecord& picks, bool& error, bool replace,
                         const std::string& name) {
  Bytes bytes;
  if (!ReadAll(name, bytes)) {
    ReportOpenFailure(name, error);
    return;
  }
  std::vector<TPickRecord> read;
  if (!DecodeCompactRecords(bytes, read)) {
    ReportNoPickFile(name, error);
    return;
  }
  if (replace) ClearPickSet(picks, count);
  for (const TPickRecord& p : read)
    StoreReadPick(picks, count, p);
}

bool PickTraceNumbersMatch(std::int32_t count, const TotalLineGraphRecord& picks) {
  if (PlotSettings.UseTraceHeaderDistances) return true;
  const std::int32_t n = UsablePickCount(picks, count);
  const float inc = Header.TraceIncrement;
  for (std::int32_t i = 1; i <= n; ++i) {
    const TPickRecord& p = PickAt(picks, i);
    const std::int32_t expected =
        inc > 0
            ? platform::Round32Plus((p.Distance - ProfileRange.ProfileStart) / static_cast<long double>(inc), 1)
            : 0;
    if (p.TraceNo != expected) return false;
  }
  return true;
}
