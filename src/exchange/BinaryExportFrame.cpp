/*
 * Streams a trace file into a foreign binary format whose layout is left to a TBinaryExportWriter.
 * RunBinaryExport has the writer put out its header, then reads trace after trace into the shared
 * TraceIo buffer, derives scaled floats and clipped words from it and hands both over. The PutLe
 * functions turn values into bytes for such writers. The end of a run has a fixed order: close,
 * check, side files, then the commit of the scratch file.
 */
#include "exchange/BinaryExportFrame.h"

#include "datafile/FileHeader.h"
#include "exchange/SegyExport.h"
#include "platform/Dialogs.h"
#include "platform/Rounding.h"
#include "platform/SafeRewrite.h"

#include <cmath>
#include <cstring>
#include <filesystem>

namespace {

void RemoveQuietly(const std::string& name) {
  std::error_code ec;
  std::filesystem::remove(name, ec);
}

void Report(const TExportHooks& hooks, const std::string& line, bool progress) {
  const auto& hook = progress ? hooks.Progress : hooks.Log;
  if (hook) hook(line);
}

} // namespace

std::int16_t ExportWord(float x) {
  // The range test comes first so that an infinity is clipped like any other large value. NaN
  // fails the comparison, reaches the next test and becomes 0. So 40000 gives 32000 and minus
  // infinity gives -32000.
  if (std::fabs(x) > 32000) return x < 0 ? -32000 : 32000;
  if (!std::isfinite(x)) return 0;
  return static_cast<std::int16_t>(platform::Round(x));
}

// Keeps the low 16 bits: -2 goes out as FE FF, and 65537 wraps to 01 00.
bool PutLe16(platform::TBinaryFile& out, std::int32_t v) {
  const auto u = static_cast<std::uint16_t>(v);
  const unsigned char b[2] = {static_cast<unsigned char>(u), static_cast<unsigned char>(u >> 8)};
  return out.WriteBytes(b, 2);
}

bool PutLe32(platform::TBinaryFile& out, std::int64_t v) {
  const auto u = static_cast<std::uint32_t>(v);
  unsigned char b[4];
  // Shifting the value, rather than copying its memory, gives the same byte order on any host.
  for (int k = 0; k < 4; ++k)
    b[k] = static_cast<unsigned char>(u >> (8 * k));
  return out.WriteBytes(b, 4);
}

bool PutLeFloat(platform::TBinaryFile& out, float v) {
  std::uint32_t u;
  // Takes the bit pattern of the float; a cast would convert the number and turn 1.5 into 1.
  std::memcpy(&u, &v, 4);
  return PutLe32(out, u);
}

bool PutLeFloats(platform::TBinaryFile& out, const float* values, int n) {
  // No values (a trace without samples): nothing to hand to the file.
  if (n <= 0) return true;
  // Value i fills bytes 4*i to 4*i+3. Counting starts at values[0], so an array that runs from 1
  // has to be passed from its element 1.
  std::vector<unsigned char> bytes(static_cast<std::size_t>(n) * 4);
  for (int i = 0; i < n; ++i) {
    std::uint32_t u;
    std::memcpy(&u, &values[i], 4);
    for (int k = 0; k < 4; ++k)
      bytes[static_cast<std::size_t>(4 * i + k)] = static_cast<unsigned char>(u >> (8 * k));
  }
  return out.WriteBytes(bytes.data(), static_cast<std::int64_t>(bytes.size()));
}

bool PutLe16s(platform::TBinaryFile& out, const std::int16_t* values, int n) {
  if (n <= 0) return true;
  std::vector<unsigned char> bytes(static_cast<std::size_t>(n) * 2);
  for (int i = 0; i < n; ++i) {
    const auto u = static_cast<std::uint16_t>(values[i]);
    bytes[static_cast<std::size_t>(2 * i)] = static_cast<unsigned char>(u);
    bytes[static_cast<std::size_t>(2 * i + 1)] = static_cast<unsigned char>(u >> 8);
  }
  return out.WriteBytes(bytes.data(), static_cast<std::int64_t>(bytes.size()));
}

bool RunBinaryExport(const std::string& input, const std::string& output, TBinaryExportWriter& writer,
                     float dataScaling, const TExportHooks& hooks) {
  platform::TBinaryFile in(input);
  if (!in.OpenRead(TraceRecordLength())) {
    platform::ShowError("error during opening inputfile " + input);
    return false;
  }
  in.UseBlockBuffer(1 << 20);
  const std::string scratch = platform::UniqueScratchName(output);
  platform::TBinaryFile out(scratch);
  if (!out.Create(1)) {
    platform::ShowError("error during opening outputfile " + output);
    return false;
  }
  out.UseBlockBuffer(1 << 20);
  const auto abandon = [&](const std::string& message) {
    // Closed before the removal, since Windows does not delete a file that is still open in the
    // usual way.
    out.Close();
    RemoveQuietly(scratch);
    platform::ShowError(message);
    return false;
  };
  if (!writer.WriteHeader(out)) return abandon(kExportWriteErrorMessage);

  const int ns = Header.SamplesPerTrace;
  // Taken after WriteHeader, which may have lowered the count; an earlier copy would send more
  // traces than the header announces.
  const int n = Header.TraceCount;
  // One element more than there are samples, because index 0 stays unused.
  std::vector<float> samples(static_cast<std::size_t>(ns) + 1, 0.0f);
  std::vector<std::int16_t> words(static_cast<std::size_t>(ns) + 1, 0);
  Report(hooks, "export trace no 0 from " + std::to_string(n), false);
  for (int t = 1; t <= n; ++t) {
    if (t % 10 == 0)
      Report(hooks, "export trace no " + std::to_string(t) + " from " + std::to_string(n), true);
    ReadTraceRecord(in, TraceIo.TraceSamples.data(), ns);
    if (TraceIo.TraceReadShort)
      return abandon("error during reading inputfile " + input + " - trace " + std::to_string(t));
    const float* read = TraceIo.TraceSamples.data();
    for (int i = 1; i <= ns; ++i) {
      samples[static_cast<std::size_t>(i)] = read[i] * dataScaling;
      // The word comes from the scaled sample: 4000 with a scaling of 10 is 40000 as a float but
      // 32000 as a word.
      words[static_cast<std::size_t>(i)] = ExportWord(samples[static_cast<std::size_t>(i)]);
    }
    const TTraceHeaderRecord header = TraceIo.TraceHeader();
    if (!writer.WriteTrace(out, {t, &header, samples.data(), words.data()}))
      return abandon(kExportWriteErrorMessage);
  }
  in.Close();
  out.Close();
  // Asked after Close, so that a write error that shows up only on closing still prevents the
  // commit.
  if (out.IOResult() != 0) {
    RemoveQuietly(scratch);
    platform::ShowError(kExportWriteErrorMessage);
    return false;
  }
  // The side files first: a data file never stands beside a missing header.
  for (const auto& [name, text] : writer.SideFiles())
    if (!platform::WriteFileSafely(name, text)) {
      RemoveQuietly(scratch);
      platform::ShowError(kExportWriteErrorMessage);
      return false;
    }
  if (!platform::CommitScratchFile(scratch, output)) {
    RemoveQuietly(scratch);
    platform::ShowError(kExportWriteErrorMessage);
    return false;
  }
  return true;
}
