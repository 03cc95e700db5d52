/*
 * Converts the FD record to its text lines and back. Both directions walk one list of pointers
 * into the record, built by Layout, so writer and reader share the same line order and number
 * kinds. Writing formats the lines in FDParameterFileLines, which also changes the record it is
 * given, and hands them to the platform layer. Reading resets the record first and then overwrites
 * fields until the lines run out or one fails to parse.
 */
#include "model/FDParameterFile.h"

#include "model/Settings.h"
#include "platform/Dialogs.h"
#include "platform/Paths.h"
#include "platform/TextFile.h"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <cstring>

namespace {

// A real right-aligned in width characters with decimals digits; a wider
// value widens its field.
std::string Real(double v, int width, int decimals) {
  if (v == 0) v = 0; // no "-0.0000"
  // The callers pass values held as float, at most 39 digits before the point, so sign and
  // decimals still fit in the buffer.
  char buf[128];
  std::snprintf(buf, sizeof buf, "%*.*f", width, decimals, v);
  return buf;
}

std::string Int10(std::int32_t v) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%10d", static_cast<int>(v));
  return buf;
}

enum class TKind { Real10, Real12, Int };

// The 49 fixed lines in file order: kind and the field.
struct TLine {
  TKind Kind;
  float* F;
  std::int32_t* I;
};

// The order of the calls below is the file format: moving one shifts every later value to a wrong
// line. The entries point into r, so the list must not outlive it.
std::vector<TLine> Layout(TFDParameterRecord& r) {
  std::vector<TLine> l;
  const auto f10 = [&](float& v) { l.push_back({TKind::Real10, &v, nullptr}); };
  const auto f12 = [&](float& v) { l.push_back({TKind::Real12, &v, nullptr}); };
  const auto i10 = [&](std::int32_t& v) { l.push_back({TKind::Int, nullptr, &v}); };
  for (float* v : {&r.XMin, &r.XMax, &r.ZMin, &r.ZMax, &r.YMin, &r.YMax}) f10(*v);
  f12(r.DeltaX);
  for (std::int32_t* v : {&r.Nx, &r.Nz, &r.Ny}) i10(*v);
  for (float* v : {&r.SourceX, &r.SourceZ, &r.CutY, &r.ReceiverStartX, &r.ReceiverStartZ, &r.Reserved15,
                   &r.ReceiverEndX, &r.ReceiverEndZ, &r.Reserved18})
    f10(*v);
  // Reserved19 takes the 12-wide form with six decimals, although Reserved18 just before it is 10
  // wide with four.
  for (float* v : {&r.Reserved19, &r.TMax, &r.DeltaT, &r.SignalPeriod}) f12(*v);
  for (std::int32_t* v : {&r.XZScaling, &r.TimeScaling, &r.SourceType, &r.SignalType, &r.BoundaryCondition,
                          &r.FreeSurface, &r.WaveCode, &r.DimensionCode, &r.Reserved31, &r.OutputType})
    i10(*v);
  for (std::int32_t& v : r.Excitation) i10(v);
  for (std::int32_t& v : r.Registration) i10(v);
  for (float* v : {&r.DeltaZ, &r.DeltaY, &r.MinFrequency, &r.MaxFrequency}) f12(*v);
  return l;
}

void ZeroReserved(TFDParameterRecord& r) {
  std::fill(std::begin(r.Reserved45), std::end(r.Reserved45), 0.0f);
  std::fill(std::begin(r.Reserved57), std::end(r.Reserved57), 0.0f);
}

// A blank line gives an empty token, which fails to parse and so ends the reading.
std::string FirstToken(const std::string& line) {
  const std::size_t a = line.find_first_not_of(" \t");
  if (a == std::string::npos) return {};
  const std::size_t b = line.find_first_of(" \t", a);
  return line.substr(a, b == std::string::npos ? std::string::npos : b - a);
}

} // namespace

void InitFDParameterRecord(TFDParameterRecord& rec) {
  rec = TFDParameterRecord{};
  rec.BoundaryCondition = 1;
  rec.DimensionCode = 1;
  rec.OutputType = 2;
  rec.Excitation[1] = 1;
  rec.Registration[1] = 1;
}

std::string FDParameterFileName(const std::string& name) {
  const std::string safe = platform::SafeFileNameComponent(name);
  if (safe.empty()) return {};
  return platform::JoinPath(platform::JoinPath(Settings.ProjectDirectory, "MODEL"), safe + ".FDR");
}

std::vector<std::string> FDParameterFileLines(TFDParameterRecord& rec, bool threeD,
                                              const std::vector<float>& wavelet) {
  rec.DimensionCode = threeD ? 11 : 1;
  ZeroReserved(rec);
  std::vector<std::string> lines;
  for (const TLine& l : Layout(rec)) {
    switch (l.Kind) {
    case TKind::Real10: lines.push_back(Real(*l.F, 10, 4)); break;
    case TKind::Real12: lines.push_back(Real(*l.F, 12, 6)); break;
    case TKind::Int: lines.push_back(Int10(*l.I)); break;
    }
  }
  if (rec.SignalType == 3) {
    const std::size_t n = std::min<std::size_t>(wavelet.size(), kMaxWaveletSamples);
    lines.push_back(std::to_string(n));
    for (std::size_t i = 0; i < n; ++i) lines.push_back(Real(wavelet[i], 12, 6));
  }
  return lines;
}

void WriteFDParameterFile(TFDParameterRecord& rec, const std::string& name, bool threeD,
                          const std::vector<float>& wavelet, bool& failed) {
  // The flag is only raised here, never lowered, so the caller clears it beforehand.
  if (name.empty()) return;
  const std::string file = FDParameterFileName(name);
  // Built before the file name is tested, so rec gets its dimension code and zeroed reserved
  // blocks even when the save fails.
  const std::vector<std::string> lines = FDParameterFileLines(rec, threeD, wavelet);
  if (file.empty() || !platform::WriteTextLines(file, lines)) {
    platform::ShowError("error during saving FD-parameter file " + (file.empty() ? name : file));
    failed = true;
  }
}

bool ReadFDParameterFile(TFDParameterRecord& rec, const std::string& path) {
  InitFDParameterRecord(rec);
  std::vector<std::string> lines;
  if (path.empty() || !platform::ReadTextLines(path, lines)) return false;
  std::size_t next = 0;
  for (const TLine& l : Layout(rec)) {
    if (next >= lines.size()) break;
    const std::string token = FirstToken(lines[next++]);
    if (l.Kind == TKind::Int) {
      std::int32_t v = 0;
      const auto r = std::from_chars(token.data(), token.data() + token.size(), v);
      // The whole token must be an integer: "12.5" stops at the point and ends the reading. This
      // field and all later ones then keep their defaults.
      if (r.ec != std::errc{} || r.ptr != token.data() + token.size()) break;
      *l.I = v;
    } else {
      // The file's decimal point, whatever separator the user interface uses.
      double v = 0;
      // from_chars accepts a minus but no plus sign, so a leading plus is stepped over; a lone "+"
      // stays and fails to parse.
      const char* begin = token.data() + (token.size() > 1 && token[0] == '+' ? 1 : 0);
      const auto r = std::from_chars(begin, token.data() + token.size(), v);
      if (r.ec != std::errc{} || r.ptr != token.data() + token.size()) break;
      *l.F = static_cast<float>(v);
    }
  }
  ZeroReserved(rec);
  // Also true after an early stop, so the caller cannot tell a damaged file from a complete one by
  // the result.
  return true;
}
