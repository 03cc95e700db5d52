/*
 * Writes, reads and checks raster files, which hold fixed-width text numbers, ten a line, with
 * each column starting on a new line. The append routines build the text, TRasterFileWriter
 * collects it in a scratch file that takes the target's place on commit, and TRasterColumnReader
 * turns it back into numbers. Because the layout is fixed, the byte count follows from the raster
 * counts: the file check compares sizes, and the parallel reader computes where a column begins.
 * Further routines derive velocity ranges and critical increments and carry ray and tomography
 * rasters into the FD record.
 */
#include "modelling/FDRasterFiles.h"

#include "base/TraceLoopWorkers.h"
#include "model/FDParameterFile.h"
#include "model/Settings.h"
#include "platform/Dialogs.h"
#include "platform/FloatText.h"
#include "platform/Paths.h"
#include "platform/Rounding.h"
#include "platform/SafeRewrite.h"
#include "platform/TextFile.h"

#include <algorithm>
#include <atomic>
#include <charconv>
#include <cmath>
#include <cstring>
#include <cstdint>
#include <filesystem>

// Fixed-point form where it fits, otherwise the exponent form with the most decimals that fit. In
// width 8, 123456789 without decimals needs 9 characters, so the loop starts at one decimal and
// gives 1.2E+08 with one blank before it. If even no decimals are too wide, the text comes out
// longer than the field.
std::string RasterField(double value, int width, int decimals) {
  // Turns a negative zero into a plain one, so that no minus sign is printed before zeros.
  if (value == 0) value = 0;
  char buf[400];
  int n = std::snprintf(buf, sizeof buf, "%*.*f", width, decimals, value);
  if (n > width || !std::isfinite(value)) {
    // Exponent form with as many digits as the field holds.
    for (int p = std::max(0, width - 7); p >= 0; --p) {
      n = std::snprintf(buf, sizeof buf, "%*.*E", width, p, value);
      if (n <= width) break;
    }
  }
  return buf;
}

std::string RasterIntegerField(double value, int width) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "%*lld", width, static_cast<long long>(platform::Round(value)));
  std::string s = buf;
  // The unrounded value is handed on, so an integer too wide for its field becomes an exponent
  // form instead of losing digits.
  return s.size() > static_cast<std::size_t>(width) ? RasterField(value, width, 0) : s;
}

namespace {

constexpr double kPowersOfTen[] = {1e0, 1e1, 1e2, 1e3, 1e4, 1e5, 1e6, 1e7, 1e8};

// The field of a single value with at most 8 decimals, as the C library
// prints it: a single times a power of ten up to 1e8 is exact in double
// (24 + 27 bits of mantissa at most), so rounding that product to an
// integer, halves to even, rounds the value exactly as the library does;
// the digits of that integer are the text. nullptr where the product is
// too large for the integer or the field.
char* PutSingleField(char* at, float single, int width, int decimals) {
  double value = single;
  if (value == 0) value = 0;
  if (decimals < 0 || decimals > 8) return nullptr;
  // Halves go to the even neighbour: 0.125 with 2 decimals scales to 12.5, becomes 12 and prints
  // as 0.12. This relies on the default rounding mode of the floating-point environment.
  const double scaled = std::nearbyint(std::fabs(value) * kPowersOfTen[decimals]);
  // Negated so that NaN leaves here too, along with infinity; the cast to an integer below would
  // be undefined for both.
  if (!(scaled < 1e17)) return nullptr;
  std::uint64_t q = static_cast<std::uint64_t>(scaled);
  char digits[32];
  char* end = digits + sizeof digits;
  char* p = end;
  // Digits are laid down from the right, decimals first, so leading zeros of the fraction are
  // kept: 5 with 2 decimals gives 05, then the point, then 0 from the loop below, which runs at
  // least once.
  for (int d = 0; d < decimals; ++d) *--p = static_cast<char>('0' + q % 10), q /= 10;
  if (decimals > 0) *--p = '.';
  do {
    *--p = static_cast<char>('0' + q % 10);
    q /= 10;
  } while (q > 0);
  // The sign comes from the value, not from the rounded integer, so -0.001 with 2 decimals prints
  // as -0.00, just as the C library does.
  if (std::signbit(value)) *--p = '-';
  const std::ptrdiff_t length = end - p;
  // Nothing has been written to `at` yet, so the caller can try another form at the same place.
  if (length > width) return nullptr;
  std::fill_n(at, width - length, ' ');
  return std::copy(p, end, at + (width - length));
}

// Writes the field of RasterField(value, width, decimals) at `at` and
// returns its end: the fixed-point digits formatted in place, as the C
// library prints them (the conversion is exact either way); a value too
// wide for the field or not finite takes RasterField's own road.
char* PutRasterField(char* at, float single, int width, int decimals) {
  if (char* end = PutSingleField(at, single, width, decimals)) return end;
  double value = single;
  if (value == 0) value = 0;
  char digits[64];
  // A number longer than the local buffer reports an error here, as a non-finite one does by hand,
  // and both end in RasterField below.
  const auto [end, error] = std::isfinite(value)
                                ? std::to_chars(digits, digits + sizeof digits, value, std::chars_format::fixed,
                                                decimals)
                                : std::to_chars_result{digits, std::errc::value_too_large};
  const std::ptrdiff_t length = end - digits;
  if (error == std::errc() && length <= width) {
    std::fill_n(at, width - length, ' ');
    return std::copy(digits, end, at + (width - length));
  }
  const std::string field = RasterField(value, width, decimals);
  return std::copy(field.begin(), field.end(), at);
}

char* PutRasterIntegerField(char* at, double value, int width) {
  const long long rounded = static_cast<long long>(platform::Round(value));
  char digits[32];
  const auto [end, error] = std::to_chars(digits, digits + sizeof digits, rounded);
  const std::ptrdiff_t length = end - digits;
  if (error == std::errc() && length <= width) {
    std::fill_n(at, width - length, ' ');
    return std::copy(digits, end, at + (width - length));
  }
  const std::string field = RasterIntegerField(value, width);
  return std::copy(field.begin(), field.end(), at);
}

// The n fields of a column, ten a line, each line ended by CR LF, appended
// to text in one piece: room for fields of width characters is made at
// once, and a field that comes out wider (exponent forms of RasterField
// never do, but the room is not relied on) grows it.
template <typename F> void AppendLines(std::string& text, int n, int width, F put) {
  // An empty column adds nothing, not even a line end.
  if (n <= 0) return;
  const std::size_t lines = static_cast<std::size_t>((n + kRasterValuesPerLine - 1) / kRasterValuesPerLine);
  const std::size_t field = static_cast<std::size_t>(std::max(width, 1));
  // A field of RasterField is at most 400 characters.
  const std::size_t room = std::max<std::size_t>(field, 400);
  std::size_t used = text.size();
  // For 25 fields of width 12 this makes 300 + 6 + 400 bytes of room; the last resize cuts the
  // text back to the 306 in use.
  text.resize(used + static_cast<std::size_t>(n) * field + 2 * lines + room);
  for (int i = 0; i < n; ++i) {
    // `put` writes through a bare pointer without a bound, so room for the longest field and its
    // line end must exist before each call.
    if (text.size() - used < room + 2) text.resize(text.size() + static_cast<std::size_t>(n - i) * field + room + 2);
    // Taken anew for each field, because the resize above may have moved the buffer.
    char* at = text.data() + used;
    char* end = put(at, i);
    // The last field closes its line even when the line is not full, so that the next column
    // begins on a line of its own.
    if ((i + 1) % kRasterValuesPerLine == 0 || i + 1 == n) *end++ = '\r', *end++ = '\n';
    used += static_cast<std::size_t>(end - at);
  }
  text.resize(used);
}

} // namespace

void AppendRasterColumn(std::string& text, const float* values, int n, int width, int decimals) {
  AppendLines(text, n, width, [&](char* at, int i) { return PutRasterField(at, values[i], width, decimals); });
}

void AppendRasterIntegerColumn(std::string& text, const float* values, int n, int width) {
  AppendLines(text, n, width, [&](char* at, int i) { return PutRasterIntegerField(at, values[i], width); });
}

// The counts are intervals, hence the + 1 for both. With nx 100, nz 24, one slice and width 12, a
// column has 25 values on 3 lines, 300 + 6 = 306 bytes, and 101 columns give 30906.
std::int64_t ExpectedRasterFileSize(std::int32_t nx, std::int32_t nz, std::int64_t slices, int width) {
  const std::int64_t n = static_cast<std::int64_t>(nz) + 1;
  const std::int64_t lines = (n + kRasterValuesPerLine - 1) / kRasterValuesPerLine;
  return (static_cast<std::int64_t>(nx) + 1) * (width * n + 2 * lines) * slices;
}

// A writer that goes away without Commit closes and deletes its scratch file and leaves the target
// untouched.
TRasterFileWriter::~TRasterFileWriter() { Abandon(); }

bool TRasterFileWriter::Create(const std::string& target) {
  // A file still open from an earlier Create is given up first, since its handle and scratch name
  // are about to be overwritten.
  Abandon();
  target_ = target;
  scratch_ = platform::UniqueScratchName(target);
  // Binary mode keeps the CR LF pairs as they were built; in text mode Windows would add another
  // CR and the file size would no longer match.
  file_ = std::fopen(scratch_.c_str(), "wb");
  failed_ = file_ == nullptr;
  // The buffer has to be set before the first write to the stream.
  if (file_) std::setvbuf(file_, nullptr, _IOFBF, 1 << 20);
  return file_ != nullptr;
}

bool TRasterFileWriter::Write(const std::string& text) {
  if (!file_) return false;
  // The flag is only set, not cleared, so one short write makes Commit refuse the file even if
  // later writes succeed.
  if (std::fwrite(text.data(), 1, text.size(), file_) != text.size()) failed_ = true;
  return !failed_;
}

bool TRasterFileWriter::Commit() {
  if (!file_) return false;
  // Closing flushes what is still buffered, so a full disk may show up only here; the result
  // therefore counts as much as the writes did.
  const bool closed = std::fclose(file_) == 0;
  // From here on Abandon and the destructor have nothing to do, which keeps the stream from being
  // closed twice.
  file_ = nullptr;
  if (failed_ || !closed) {
    platform::DeleteFile(scratch_);
    return false;
  }
  return platform::CommitScratchFile(scratch_, target_);
}

void TRasterFileWriter::Abandon() {
  if (!file_) return;
  std::fclose(file_);
  file_ = nullptr;
  platform::DeleteFile(scratch_);
}

namespace {

// The number at the start of [from, to) as std::from_chars reads it (0
// where it reads none). A plain decimal that fills the rest of the field,
// [-]digits[.digits] with at most 15 digits, is its integer divided by a
// power of ten: both exact in double, so the one rounding of the division
// gives the nearest double, as from_chars does; anything else goes to
// from_chars itself.
double FieldValue(const char* from, const char* to) {
  static constexpr double kTens[] = {1e0, 1e1, 1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                     1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15};
  const char* p = from;
  const bool negative = p < to && *p == '-';
  if (negative) ++p;
  std::uint64_t q = 0;
  int digits = 0, decimals = 0;
  bool point = false;
  for (; p < to; ++p) {
    const char c = *p;
    if (c >= '0' && c <= '9') {
      // With very many digits this may wrap around, which is defined for unsigned numbers and
      // harmless, as more than 15 digits go to from_chars.
      q = q * 10 + static_cast<std::uint64_t>(c - '0');
      ++digits;
      decimals += point ? 1 : 0;
    } else if (c == '.' && !point) {
      point = true;
    } else {
      break;
    }
  }
  // -12.50 arrives as 1250 with 2 decimals and gives -(1250 / 100) = -12.5. Up to 15 digits stay
  // below 2^53, so the conversion to double is exact. An exponent or trailing blank stops the loop
  // before `to` and takes the other road.
  if (p == to && digits > 0 && digits <= 15) {
    const double v = static_cast<double>(q) / kTens[decimals];
    return negative ? -v : v;
  }
  double v = 0;
  // Leading blanks must be gone already, because from_chars does not skip them. When it fails it
  // leaves v alone, so the result is 0.
  if (from < to) std::from_chars(from, to, v);
  return v;
}

} // namespace

// Resets the reader before trying the file, so a failed Open does not leave columns of an earlier
// file readable. A width that is not positive counts as 12.
bool TRasterColumnReader::Open(const std::string& path, int width) {
  text_.clear();
  next_ = 0;
  width_ = width > 0 ? width : 12;
  open_ = false;
  std::FILE* file = std::fopen(platform::ResolveExisting(path).c_str(), "rb");
  if (file == nullptr) return false;
  // The whole file in one buffer, read in large pieces.
  char block[1 << 16];
  for (std::size_t got; (got = std::fread(block, 1, sizeof block, file)) > 0;)
    text_.append(block, got);
  open_ = std::ferror(file) == 0;
  std::fclose(file);
  // After a read error the part already loaded is dropped, so a truncated raster is not mistaken
  // for a short one.
  if (!open_) text_.clear();
  return open_;
}

// Takes whole lines until n values are found: 25 values use lines of 10, 10 and 5. Fields left
// over on the last line are lost, because the next column starts on the next line. If the text
// ends first, the rest of the column is set to 0 and the result is false.
bool TRasterColumnReader::ReadColumn(float* values, int n) {
  int i = 0;
  const std::size_t width = static_cast<std::size_t>(width_);
  while (i < n) {
    // Lines end at LF, a CR before it dropped; a last line without LF counts.
    if (next_ >= text_.size()) {
      std::fill(values + i, values + n, 0.0f);
      return false;
    }
    const std::size_t lf = text_.find('\n', next_);
    std::size_t end = lf == std::string::npos ? text_.size() : lf;
    const char* line = text_.data() + next_;
    // Moved past the line before its fields are parsed, which is what makes the column end with
    // its line.
    next_ = lf == std::string::npos ? text_.size() : lf + 1;
    std::size_t length = end - (line - text_.data());
    if (length > 0 && line[length - 1] == '\r') --length;
    for (std::size_t at = 0; at < length && i < n; at += width) {
      // A field: its leading blanks skipped, the number at its start read.
      const char* from = line + at;
      // The last field of a line may be shorter than the width; it ends with the line.
      const char* to = line + std::min(length, at + width);
      while (from < to && *from == ' ') ++from;
      values[i++] = static_cast<float>(FieldValue(from, to));
    }
  }
  return true;
}

// Reads many columns, in parallel when the remaining text is large enough and laid out exactly as
// the append routines write it, otherwise one after the other through ReadColumn.
bool TRasterColumnReader::ReadColumns(float* values, int n, std::int64_t columns, std::int32_t workers) {
  if (n <= 0 || columns <= 0) return true;
  const std::size_t width = static_cast<std::size_t>(width_);
  const std::size_t lines = static_cast<std::size_t>((n + kRasterValuesPerLine - 1) / kRasterValuesPerLine);
  const std::size_t columnBytes = width * static_cast<std::size_t>(n) + 2 * lines;
  const std::size_t rows = static_cast<std::size_t>(n);
  // Comparing positions first keeps the unsigned subtraction from wrapping, and dividing instead
  // of multiplying by the number of columns avoids an overflow. Once this holds, the workers'
  // offsets stay inside the text.
  const bool room = next_ <= text_.size() && (text_.size() - next_) / columnBytes >= static_cast<std::uint64_t>(columns);
  if (room && workers > 1 && columns >= 2 * workers) {
    // Column c starts at c column sizes; each line holds its fields and
    // ends in CR LF with no line end inside, or the file is read line by
    // line after all.
    std::atomic<bool> regular{true};
    const char* base = text_.data() + next_;
    constexpr std::int64_t kColumnsPerItem = 16;
    const std::int64_t items = (columns + kColumnsPerItem - 1) / kColumnsPerItem;
    TTraceLoopWorkers pool(workers);
    const TTraceLoopWorkers::TItem item = [&](std::int32_t index, std::int32_t) {
      const std::int64_t first = index * kColumnsPerItem, last = std::min(columns, first + kColumnsPerItem);
      // Relaxed order is enough in the loop, as the flag only saves further work there. Each
      // column writes its own stretch of `values`, so the workers need no lock.
      for (std::int64_t c = first; c < last && regular.load(std::memory_order_relaxed); ++c) {
        const char* line = base + static_cast<std::size_t>(c) * columnBytes;
        float* out = values + static_cast<std::size_t>(c) * rows;
        for (std::size_t i = 0; i < rows;) {
          const std::size_t fields = std::min<std::size_t>(kRasterValuesPerLine, rows - i);
          const std::size_t length = fields * width;
          // Checks the line end where the width puts it and that no earlier one hides among the
          // fields. A file with bare LF ends or another width fails here and is read line by line.
          if (line[length] != '\r' || line[length + 1] != '\n' || std::memchr(line, '\n', length) != nullptr) {
            regular = false;
            return;
          }
          for (std::size_t f = 0; f < fields; ++f) {
            const char* from = line + f * width;
            const char* to = from + width;
            while (from < to && *from == ' ') ++from;
            out[i++] = static_cast<float>(FieldValue(from, to));
          }
          line += length + 2;
        }
      }
    };
    { const TTraceLoopWorkers::TStarted running(pool, static_cast<std::int32_t>(items), item); }
    // The position moves only after complete success, so the loop below starts from the same place
    // and overwrites whatever the workers had stored.
    if (regular) {
      next_ += static_cast<std::size_t>(columns) * columnBytes;
      return true;
    }
  }
  for (std::int64_t c = 0; c < columns; ++c)
    if (!ReadColumn(values + static_cast<std::size_t>(c) * rows, n)) {
      // ReadColumn has already zeroed the rest of its own column; this clears the columns after
      // it, so that no old values remain.
      std::fill(values + static_cast<std::size_t>(c + 1) * rows, values + static_cast<std::size_t>(columns) * rows, 0.0f);
      return false;
    }
  return true;
}

// Judges the width by the first line: ten fields make 120 characters at width 12 and 80 at width
// 8, and 80 is no multiple of 12. A file that cannot be opened or is empty gives 12.
int RasterWidthOfFile(const std::string& path) {
  platform::TTextReader r;
  if (!r.Open(path) || r.Eof()) return 12;
  return r.ReadLine().size() % 12 == 0 ? 12 : 8;
}

std::string ModelRasterBase(const std::string& name) {
  return platform::JoinPath(platform::JoinPath(Settings.ProjectDirectory, "MODEL"),
                            platform::SafeFileNameComponent(name));
}

// Six raster files of the model, six output files and, with furtherRasters, four more: 12 or 16
// lines. The lines carry no labels, so their position is all that tells them apart and must not
// change.
std::vector<std::string> FDCommunicationLines(const std::string& name, const std::string& out,
                                              const TFDParameterRecord& rec, bool furtherRasters) {
  const std::string& p = Settings.ProjectDirectory;
  const std::string base = ModelRasterBase(name);
  const std::string safeOut = platform::SafeFileNameComponent(out);
  std::vector<std::string> lines;
  for (const char* ext : {".FDR", ".FDP", ".FDS", ".FDD", ".FDQ", ".FDI"}) lines.push_back(base + ext);
  const char* pair[2];
  // Only the first two component names depend on the wave code; the other four are the same for
  // all codes.
  switch (rec.WaveCode) {
  case 10: pair[0] = "WZ", pair[1] = "UX"; break;
  case 11: pair[0] = "PT", pair[1] = "EY"; break;
  case 12: pair[0] = "SH", pair[1] = "EY"; break;
  default: pair[0] = "EX", pair[1] = "EY"; break;
  }
  std::vector<std::string> six{pair[0], pair[1], "EZ", "HX", "HY", "HZ"};
  for (const std::string& s : six) {
    // Output type 1 gets a text file with P before the component, types 2 and 3 a .DAT file whose
    // name is cut to 74 characters plus the two of the component, and other types a plain text
    // file.
    if (rec.OutputType == 1)
      lines.push_back(platform::JoinPath(p, "ASCII/" + safeOut) + ".P" + s);
    else if (rec.OutputType == 2 || rec.OutputType == 3)
      lines.push_back(platform::JoinPath(p, "ROHDATA/" + safeOut.substr(0, 74)) + s + ".DAT");
    else
      lines.push_back(platform::JoinPath(p, "ASCII/" + safeOut) + "." + s);
  }
  if (furtherRasters) {
    const std::string outBase = ModelRasterBase(out);
    for (const char* ext : {".FA1", ".FB1", ".FL1", ".FO1"}) lines.push_back(outBase + ext);
  }
  return lines;
}

void WriteFDCommunicationFile(const std::string& name, const std::string& out, const TFDParameterRecord& rec,
                              bool furtherRasters, bool& failed) {
  // Cleared here, unlike in CheckFDRasterFiles, which only ever sets its flag and so needs the
  // caller to clear it.
  failed = false;
  const std::string file = platform::JoinPath(Settings.ProgramDirectory, "FDEM.DAT");
  if (!platform::WriteTextLines(file, FDCommunicationLines(name, out, rec, furtherRasters))) {
    platform::ShowWarning("error during saving fd-communication file " + file);
    failed = true;
  }
}

void CheckFDRasterFiles(const std::string& name, const TFDParameterRecord& rec, const TRasterCheckContext& ctx,
                        bool& failed) {
  const std::string base = ModelRasterBase(name);
  const std::string fdp = base + ".FDP";
  if (!platform::FileExists(fdp)) {
    platform::ShowError("rasterfile " + fdp + " not found");
    failed = true;
    return;
  }
  // Sets the shared field width from the file itself; the size check below uses it and it stays in
  // force afterwards.
  RasterFieldWidth = RasterWidthOfFile(fdp);
  std::int64_t slices = 1;
  // The y counts are intervals too, so Ny 10 means 11 slices. The ray setting goes before the FD
  // one.
  if (ctx.Ray3D)
    slices = static_cast<std::int64_t>(ctx.RayNy) + 1;
  else if (ctx.FD3D)
    slices = static_cast<std::int64_t>(rec.Ny) + 1;
  std::vector<std::string> files;
  // Chooses the files to be measured. Code 12 leaves out the .FDP raster, although it had to exist
  // above, and code 11 the .FDS one. Source type -1, set by the two copy routines at the end,
  // needs no .FDS or .FDD.
  if (rec.WaveCode != 12) files.push_back(fdp);
  if (rec.SourceType != -1) {
    if (rec.WaveCode != 11) files.push_back(base + ".FDS");
    files.push_back(base + ".FDD");
  }
  if (rec.SourceType == 2) {
    files.push_back(base + ".FDQ");
    if (rec.WaveCode < 10) files.push_back(base + ".FDI");
  }
  bool layerIndex = false;
  if (rec.SourceType == -1 && ctx.NetworkRayTracing) {
    // Must stay the last entry, since the loop below recognises the layer index by its position at
    // the end.
    files.push_back(ModelRasterBase(ctx.LayerIndexName.empty() ? name : ctx.LayerIndexName) + ".FDI");
    layerIndex = true;
  }
  for (std::size_t k = 0; k < files.size(); ++k) {
    const std::string& f = files[k];
    const std::string resolved = platform::ResolveExisting(f);
    std::error_code ec;
    // The form with an error code does not throw, so a missing file ends in the error box below.
    const auto size = std::filesystem::file_size(resolved, ec);
    if (ec) {
      platform::ShowError("rasterfile " + f + " not found");
      failed = true;
      return;
    }
    // The layer index of a network raster is written in 12 characters
    // beside an 8-character velocity raster.
    const int width = layerIndex && k + 1 == files.size() ? 12 : RasterFieldWidth;
    if (static_cast<std::int64_t>(size) != ExpectedRasterFileSize(rec.Nx, rec.Nz, slices, width)) {
      TFDParameterRecord fileRec;
      // Read only for the message, to show the file's own counts beside the current ones; the last
      // four characters of the name are exchanged for .FDR.
      ReadFDParameterFile(fileRec, f.substr(0, f.size() - 4) + ".FDR");
      const auto fix = [](float v) { return platform::FormatFixed(v, 15, 4); };
      platform::ShowError("size of rasterfile " + f + " not correct - please check raster increment; act Nx: " +
                          std::to_string(rec.Nx + 1) + "; act Nz: " + std::to_string(rec.Nz + 1) +
                          "; act dx: " + fix(rec.DeltaX) + "; file Nx: " + std::to_string(fileRec.Nx + 1) +
                          "; file Nz: " + std::to_string(fileRec.Nz + 1) + "; file dx: " + fix(fileRec.DeltaX));
      failed = true;
      return;
    }
  }
}

TModelParameterRange GetModelParameterRange(const TModelRecord& model, std::int32_t waveCode) {
  TModelParameterRange r;
  const float c = Settings.LightVelocity;
  for (int l = 1; l <= kModelLayers; ++l) {
    for (int i = 1; i <= 20; ++i) {
      const TModelPointRecord& p = Pt(model.Layers[l], i);
      const float p1 = p.Par[0], p2 = p.Par[1];
      std::vector<float> vs;
      if (waveCode < 5) {
        // With parameters 9 and 1 the velocity is c / 3. A product that is not positive gives 0,
        // which the loop below takes as no velocity.
        vs.push_back(p1 * p2 > 0 ? c / std::sqrt(p1 * p2) : 0.0f);
      } else {
        vs.push_back(p1);
        if (p2 != 0) vs.push_back(p2);
      }
      for (float v : vs)
        if (v != 0) r.VMin = std::min(r.VMin, v), r.VMax = std::max(r.VMax, v);
      // Points without a velocity are left out, otherwise their zeros would pull the minimum of
      // the parameters down.
      if (vs[0] != 0 || (waveCode > 4 && p2 != 0))
        for (int k = 0; k < 3; ++k) r.PMin[k] = std::min(r.PMin[k], p.Par[k]), r.PMax[k] = std::max(r.PMax[k], p.Par[k]);
    }
  }
  // With topography the maximum is at least c whatever the layers hold; a higher maximum makes the
  // time increment of ComputeDeltaTCrit smaller.
  if (waveCode < 5 && model.Topography) r.VMax = std::max(r.VMax, c);
  return r;
}

// Half the time the fastest wave needs for one increment: dx 0.1 and vMax 0.1 give 0.5. Codes
// above 9 are scaled by 1000, so dx 1 and vMax 2000 give 0.25. Without a positive velocity the
// result is 0.
float ComputeDeltaTCrit(float dx, float vMax, const TFDParameterRecord& rec) {
  float dt = vMax > 0 ? dx / (2 * vMax) : 0.0f;
  if (rec.WaveCode > 9) dt *= 1000;
  return dt;
}

void ComputeDeltaXCrit(float& dxCrit, float& dtCrit, float vMin, float vMax, float fMax, float& waveLengthMax,
                       const TFDParameterRecord& rec) {
  // Returns before the division; waveLengthMax keeps the caller's value in this case.
  if (!(fMax > 0)) {
    dxCrit = dtCrit = 0;
    return;
  }
  const float k = rec.WaveCode < 10 ? 1000.0f : 1.0f;
  // Below code 10, vMin 0.1 and fMax 100 give 0.1 * 1000 / 100 = 1. That allows an increment of
  // 0.125 with the divisor 8 and about 0.083 with 12; source type 2 halves the wavelength and so
  // the increment.
  float lambdaMin = vMin * k / fMax;
  waveLengthMax = vMax * k / fMax;
  if (rec.SourceType == 2) lambdaMin /= 2, waveLengthMax /= 2;
  const int d = rec.DimensionCode;
  dxCrit = (d == 1 || d == 3 || d == 4) ? lambdaMin / 8 : lambdaMin / 12;
  // Derived from the critical space increment just found, not from the DeltaX in the record.
  dtCrit = ComputeDeltaTCrit(dxCrit, vMax, rec);
}

void CopyRayParametersToFDRecord(const TRayParameterRecord& ray, TFDParameterRecord& rec, std::int32_t waveCode) {
  rec.XMin = static_cast<float>(ray.XMin), rec.XMax = static_cast<float>(ray.XMax);
  rec.ZMin = static_cast<float>(ray.ZMin), rec.ZMax = static_cast<float>(ray.ZMax);
  rec.YMin = static_cast<float>(ray.YMin), rec.YMax = static_cast<float>(ray.YMax);
  rec.DeltaX = static_cast<float>(ray.RasterIncrement);
  // The counts are copied, not recomputed from the range, so they stay those of the ray raster.
  rec.Nx = ray.Nx, rec.Nz = ray.Nz, rec.Ny = ray.Ny;
  rec.SourceType = -1;
  rec.WaveCode = waveCode;
}

void CopyTomographyParametersToFDRecord(const TTomographyParameterRecord& tor, TFDParameterRecord& rec,
                                        std::int32_t waveCode) {
  // The y range and Ny of the record are not touched, unlike in the ray version.
  rec.XMin = tor.XMin, rec.XMax = tor.XMax, rec.ZMin = tor.ZMin, rec.ZMax = tor.ZMax;
  rec.DeltaX = tor.SpaceIncrement;
  rec.Nx = tor.IntervalsX, rec.Nz = tor.IntervalsZ;
  rec.SourceType = -1;
  rec.WaveCode = waveCode;
}
