/*
 * Carries the shared work of the header imports: loading a profile's parameters, holding per-trace
 * values and rewriting the headers. An import typically calls LoadProfileParameters, sizes its
 * columns by Header.TraceCount, and passes RewriteTraceHeaders a callback for the changes. The
 * rewrite streams trace by trace, unless an option needs all headers together; then it collects
 * and changes them first and writes in a second pass. Header and TraceIo are shared globals, so
 * the reading routines here overwrite the current trace.
 */
#include "geometry/TraceHeaderImport.h"

#include "datafile/File64.h"
#include "datafile/FileHeader.h"
#include "datafile/SlotHeader.h"
#include "geometry/HeaderInterpolation.h"
#include "geometry/HeaderRewriteFrame.h"
#include "model/Settings.h"

#include <cmath>

// The tolerance is far below the mark itself, so a real 0 differs from it by 1e-10 and counts as
// given.
bool IsUnsetValue(double v) { return std::fabs(v - kUnsetValue) <= 1e-15; }

TTraceColumns::TTraceColumns(std::int32_t traces) {
  const auto n = static_cast<std::size_t>(std::max(traces, 0));
  for (auto* c : {&Distance, &ShotX, &ShotY, &ShotZ, &ReceiverX, &ReceiverY, &ReceiverZ, &Time})
    c->assign(n, kUnsetValue);
  Read.assign(n, 0);
  // Looked up once per import, and only when wanted, because the lookup may add the text to the
  // comment file.
  MarkerCode = GpsMarkerWanted() ? GpsMarkerCode() : 0;
}

void TTraceColumns::WriteInto(std::int32_t i, TTraceHeaderRecord& h, bool markSupports) const {
  const auto k = static_cast<std::size_t>(i - 1);
  // Cleared first, so that marks left in the file do not act as supports.
  if (markSupports) h.TraceNumber = 0;
  auto set = [k](const std::vector<double>& column, auto setter) {
    if (!IsUnsetValue(column[k])) setter(column[k]);
  };
  set(Distance, [&](double v) {
    h.Distance = v;
    if (markSupports) h.TraceNumber = 1;
  });
  set(ShotX, [&](double v) { h.ShotX = v; });
  set(ShotY, [&](double v) { h.ShotY = v; });
  set(ReceiverX, [&](double v) { h.ReceiverX = v; });
  set(ReceiverY, [&](double v) {
    // The midpoints need the new shot x, shot y and receiver x, so this column has to come after
    // those three. Where receiver y is unset, the old CMP stays.
    h.ReceiverY = v;
    h.CmpX = (h.ShotX + h.ReceiverX) / 2;
    h.CmpY = (h.ShotY + h.ReceiverY) / 2;
  });
  set(ShotZ, [&](double v) { h.ShotZ = v; });
  set(ReceiverZ, [&](double v) { h.ReceiverZ = v; });
  set(Time, [&](double v) { h.TimeCollect = v; });
  if (Read[k] && MarkerCode != 0) h.Marker = MarkerCode;
}

void LoadProfileParameters(const std::string& dataFile) {
  // The name has to be in Header before the read, which is not given one.
  Header.ParameterFileName = ParameterFileNameOf(dataFile);
  Header.FourthParameterFileName = Header.ParameterFileName;
  ReadFileHeaderRecord(1, 1, 0);
}

namespace {

bool StreamTraces(THeaderRewriteFrame& frame, const TTraceHeaderRewrite& r) {
  for (std::int32_t i = 1; i <= Header.TraceCount; ++i) {
    if (!frame.Read(i)) return false;
    // The header is changed as a copy and put back into TraceIo, from where Write takes it;
    // without a callback the trace passes through unchanged.
    TTraceHeaderRecord h = TraceIo.TraceHeader();
    if (r.Change) r.Change(i, h);
    TraceIo.TraceHeader() = h;
    if (!frame.Write()) return false;
  }
  return true;
}

bool RewriteWithInterpolation(THeaderRewriteFrame& frame, const TTraceHeaderRewrite& r) {
  std::vector<TTraceHeaderRecord> headers;
  if (!frame.ReadAllHeaders(headers)) return false;
  if (r.Change)
    for (std::int32_t i = 1; i <= static_cast<std::int32_t>(headers.size()); ++i)
      r.Change(i, headers[static_cast<std::size_t>(i - 1)]);
  // Runs after Change when both are set, and before the interpolation, which therefore sees the
  // results of both.
  if (r.AllHeaders) r.AllHeaders(headers);
  if (r.InterpolateMarked || r.InterpolateZeroData)
    InterpolateHeaderArray(headers, r.InterpolateMarked, r.InterpolateZeroData, false, r.InterpolationMode);
  for (std::int32_t i = 1; i <= static_cast<std::int32_t>(headers.size()); ++i) {
    // The second read brings the samples of trace i back into TraceIo; only its header is then
    // replaced by the prepared one.
    if (!frame.Read(i)) return false;
    TraceIo.TraceHeader() = headers[static_cast<std::size_t>(i - 1)];
    if (!frame.Write()) return false;
  }
  return true;
}

} // namespace

bool RewriteTraceHeaders(const std::string& dataFile, const TTraceHeaderRewrite& rewrite) {
  if (rewrite.RecordOutputName) TraceIo.OutputDataFileName = ScratchProfileName();
  THeaderRewriteFrame frame;
  if (!frame.Open(dataFile)) return false;
  const bool interpolate = rewrite.InterpolateMarked || rewrite.InterpolateZeroData || rewrite.AllHeaders;
  const bool written = interpolate ? RewriteWithInterpolation(frame, rewrite) : StreamTraces(frame, rewrite);
  // Commit is reached only when every trace was written; otherwise the rewrite ends without it.
  return written && frame.Commit(rewrite.WithParameterFile);
}

std::int16_t GpsMarkerCode() {
  std::int32_t code = 102;
  if (GeometryImportHooks.MarkerCommentCode) code = GeometryImportHooks.MarkerCommentCode("gps");
  return static_cast<std::int16_t>(code);
}

bool GpsMarkerWanted() { return Settings.CommentMarkerGpsFile != 0; }

void ReadTraceSampleAndDistanceSingle(const std::string& dataFile, std::int32_t trace, std::int32_t sample,
                                      float& distance, float& value) {
  // Set before the range check, so value is 0 on every early return.
  value = 0;
  if (trace < 1 || trace > Header.TraceCount || sample < 1 || sample > Header.SamplesPerTrace) return;
  // Read into locals, so that a failed read leaves the caller's distance as passed.
  double d = distance;
  float v = 0;
  if (!ReadTraceSampleAndDistance(dataFile, trace, sample, d, v)) return;
  distance = static_cast<float>(d);
  value = v;
}

void ReadOneTraceOfFile(const std::string& dataFile, std::int32_t trace) {
  LoadProfileParameters(dataFile);
  // Can be checked only now, since TraceCount comes from the parameter file just read.
  if (trace < 1 || trace > Header.TraceCount) return;
  platform::TBinaryFile in;
  in.Assign(dataFile);
  if (!in.OpenRead(TraceRecordLength())) {
    in.IOResult();
    return;
  }
  // Records count from 0, traces from 1.
  Seek64(in, static_cast<std::int64_t>(trace) - 1);
  ReadTraceRecord(in, TraceIo.TraceSamples.data(), Header.SamplesPerTrace);
  in.Close();
  in.IOResult();
}

bool ReadAllTraceHeaders(const std::string& dataFile, std::vector<TTraceHeaderRecord>& headers) {
  headers.clear();
  platform::TBinaryFile in;
  in.Assign(dataFile);
  if (!in.OpenRead(TraceRecordLength())) {
    in.IOResult();
    return false;
  }
  for (std::int32_t i = 1; i <= Header.TraceCount; ++i) {
    // The samples are read along with each header and overwritten by the next trace; only the
    // headers are kept.
    ReadTraceRecord(in, TraceIo.TraceSamples.data(), Header.SamplesPerTrace);
    if (TraceIo.TraceReadShort) break;
    headers.push_back(TraceIo.TraceHeader());
  }
  in.Close();
  in.IOResult();
  return true;
}
