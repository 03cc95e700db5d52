/*
 * Collects one trace from the channel files of a set and writes them as a small profile.
 * GatherTraceFromChannelFiles lists the files, reads their headers one after another into the
 * global Header, lets AppendTrace copy the trace through the shared TraceIo buffers, and writes
 * the parameter file last, once the trace count is known. Header must describe the slot on entry,
 * because the sample count and format of the gather come from it. The run overwrites Header, so a
 * caller that still needs the slot's header has to load it again.
 */
#include "analysis2d/ChannelGather.h"

#include "datafile/File64.h"
#include "datafile/FileHeader.h"
#include "datafile/TraceRecord.h"
#include "model/Settings.h"
#include "model/StartupGlobals.h"
#include "platform/BinaryFile.h"
#include "platform/Dialogs.h"
#include "platform/Paths.h"

#include <algorithm>
#include <cctype>

namespace {

inline constexpr const char* kSamplesDifferMessage =
    "number of samples not identical within different channels";

std::string Upper(std::string s) {
  std::transform(s.begin(), s.end(), s.begin(),
                 [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
  return s;
}

// Tests the last character of the full name, extension included: LINE_0001.DAT passes,
// LINE_0001.RAD does not.
bool EndsInT(const std::string& name) { return !name.empty() && (name.back() == 'T' || name.back() == 't'); }

// Name without extension and extension (upper case, without the point; ""
// when longer than four characters).
void SplitName(const std::string& fileName, std::string& base, std::string& extension) {
  const std::string name = Upper(fileName);
  const std::size_t dot = name.rfind('.');
  base = dot == std::string::npos ? name : name.substr(0, dot);
  extension = dot == std::string::npos ? "" : name.substr(dot + 1);
  if (extension.size() > 4) extension.clear();
}

// Appends trace k of channel file `file` (its header is current) to out.
void AppendTrace(const std::string& file, std::int32_t k, std::int32_t outFormat, platform::TBinaryFile& out,
                 const std::string& outName, std::int32_t& written, bool& failed) {
  platform::TBinaryFile in(file);
  const int length = TraceRecordLength();
  // A file that cannot be opened, has fewer than k traces or reads short leaves failed untouched,
  // so the gather goes on without this channel.
  if (length <= 0 || !in.OpenRead(length) || k > FileSize64(in)) return;
  // Trace numbers count from 1, file records from 0.
  Seek64(in, k - 1);
  if (in.IOResult() != 0) return;
  ReadTraceRecord(in, TraceIo.TraceSamples.data(), Header.SamplesPerTrace);
  if (TraceIo.TraceReadShort) return;
  // The gather keeps the sample format it was created with.
  const std::int32_t inFormat = Header.DataFormatCode;
  Header.DataFormatCode = outFormat;
  WriteTraceRecord(out, TraceIo.TraceSamples.data(), TraceIo.TraceHeaderRecord, Header.SamplesPerTrace,
                   outName, TraceRecordLength(), failed);
  Header.DataFormatCode = inFormat;
  if (!failed) ++written;
}

void RemoveGather(const std::string& outName) {
  platform::DeleteFile(outName);
  platform::DeleteFile(ParameterFileNameOf(outName));
}

} // namespace

std::string ChannelGatherFileName(int slot) {
  const std::string& title = StartupState.ApplicationTitle;
  // A title ending in "_" marks the second program instance; slot 2 then gives
  // CHANNELGATHER2B.DAT.
  const bool secondInstance = !title.empty() && title.back() == '_';
  std::string name = std::string("CHANNELGATHER") + (slot == 1 ? "1" : "2");
  if (secondInstance) name += "B";
  return platform::JoinPath(Settings.ProjectDirectory, name + ".DAT");
}

std::string ChannelNamePrefix(const std::string& upperName) {
  const std::size_t at = upperName.rfind('_');
  if (at == std::string::npos) return "";
  // The channel number after the "_" takes at least four characters; a
  // "_" closer to the end belongs to the channel name itself.
  for (std::size_t i = at + 1; i-- > 0;) {
    // In LINE_0001_T the last "_" has one character after it, so the search steps back to the
    // earlier one, which has six, and returns "LINE_".
    if (upperName[i] == '_' && upperName.size() - i - 1 >= 4) return upperName.substr(0, i + 1);
  }
  return "";
}

std::vector<std::string> ChannelFilesOf(const std::string& dataFile) {
  std::string base, extension;
  SplitName(platform::ExtractFileName(dataFile), base, extension);
  const std::string dir = platform::ExtractFileDir(dataFile);
  const std::string pattern = ChannelNamePrefix(base) + "*." + extension;
  std::vector<std::string> files;
  // A gather written into the same folder is no channel of the set.
  const std::string gathers[] = {ChannelGatherFileName(1), ChannelGatherFileName(2)};
  for (const std::string& name : platform::FindFiles(dir, pattern)) {
    const std::string file = platform::JoinPath(dir, name);
    if (!EndsInT(name) || platform::SamePath(file, gathers[0]) || platform::SamePath(file, gathers[1]))
      continue;
    files.push_back(file);
  }
  // Plain character order fixes the trace order of the gather, so channel numbers without leading
  // zeros would put 10 before 2.
  std::sort(files.begin(), files.end());
  return files;
}

bool GatherTraceFromChannelFiles(std::int32_t k, int s) {
  if (s < 1 || s > 2 || k < 1) return false;
  const std::string dataFile = Header.DataFileNames[static_cast<std::size_t>(s)];
  if (dataFile.empty()) return false;
  const std::vector<std::string> files = ChannelFilesOf(dataFile);
  const std::string outName = ChannelGatherFileName(s);
  platform::TBinaryFile out(outName);
  if (!out.Create(TraceRecordLength())) return false;
  const std::int32_t samples = Header.SamplesPerTrace;
  const std::int32_t outFormat = Header.DataFormatCode;
  std::int32_t written = 0;
  bool failed = false;
  for (const std::string& file : files) {
    Header.ParameterFileName = ParameterFileNameOf(file);
    ReadFileHeaderRecord(1, 2, 0);
    // An unreadable header drops only its own channel. A different sample count ends the whole
    // run, since the gather is created with one record length.
    if (Header.HeaderReadFailed) continue;
    if (Header.SamplesPerTrace != samples) {
      platform::ShowError(kSamplesDifferMessage);
      failed = true;
      break;
    }
    AppendTrace(file, k, outFormat, out, outName, written, failed);
    if (failed) break;
  }
  // Closed first, so that neither the deletion nor the header write below meets an open file.
  out.Close();
  // Header may still carry the format of the last channel read, but the traces were written in
  // outFormat and the parameter file has to match them.
  Header.DataFormatCode = outFormat;
  if (failed) {
    RemoveGather(outName);
    return false;
  }
  // This is 0 when no channel holds trace k; the gather still counts as written.
  Header.TraceCount = written;
  Header.OutputParameterFileName = ParameterFileNameOf(outName);
  if (!WriteFileHeaderRecord(false)) {
    RemoveGather(outName);
    return false;
  }
  return true;
}
