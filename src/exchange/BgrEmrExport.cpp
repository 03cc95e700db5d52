/*
 * Rebuilds one binary file per trace from a profile and the text headers kept in its companion
 * file. ExportBgrEmr reads the trace records one after another, looks up the companion block that
 * the trace's EnsembleNumber names, writes the current time values into it and appends the
 * samples. Finished files are gathered in memory under their target names, because those names
 * come out of the blocks. After the overwrite question they go to disk in two passes, first as
 * scratch files and then under their final names. The global Header must already describe the
 * input, since trace and sample counts are taken from it.
 */
#include "exchange/BgrEmrExport.h"

#include "datafile/FileHeader.h"
#include "exchange/ImportReport.h"
#include "exchange/SegyExport.h"
#include "platform/Dialogs.h"
#include "platform/SafeRewrite.h"

#include <algorithm>
#include <filesystem>
#include <map>

namespace {

constexpr std::size_t kBlockSize = 1024;

// text's first width characters at the 1-based position of the block.
void PutField(std::string& block, std::size_t position, std::size_t width, const std::string& text) {
  // Text shorter than the field is padded with blanks on the right and longer text is cut, so the
  // block keeps its length and the offsets of later fields stay valid.
  block.replace(position - 1, width,
                text.substr(0, width) + std::string(width - std::min(width, text.size()), ' '));
}

void Log(const TExportHooks& hooks, const std::string& line) {
  if (hooks.Log) hooks.Log(line);
}

void RemoveQuietly(const std::string& name) {
  // The error_code overload does not throw, so the clean-up loops run on past a file that is
  // missing or cannot be deleted.
  std::error_code ec;
  std::filesystem::remove(name, ec);
}

// Reads the companion's block of record r; false when it lies at or beyond
// the end of the file.
bool ReadBlock(platform::TBinaryFile& companion, std::int32_t r, std::string& block) {
  // Records count from 1, so record 3 starts at byte 2048. The widening comes before the
  // multiplication, which keeps large record numbers from overflowing 32 bits.
  const std::int64_t at = (static_cast<std::int64_t>(r) - 1) * static_cast<std::int64_t>(kBlockSize);
  if (r < 1 || at >= companion.SizeBytes() || !companion.SeekBytes(at)) return false;
  // Filling with zero bytes first leaves a defined tail when the file ends inside the block.
  block.assign(kBlockSize, '\0');
  companion.ReadBytes(block.data(), kBlockSize);
  return true;
}

std::string BinNameOf(const std::string& block) {
  std::string name = block.substr(0, 8);
  std::replace(name.begin(), name.end(), ' ', '_');
  std::replace(name.begin(), name.end(), '\0', '_');
  std::replace(name.begin(), name.end(), '/', '_');
  return name + ".BIN";
}

} // namespace

// The ten characters take in the path separator, an eight-character name and the dot:
// "/data/PROFIL01.00T" gives "<project>/ROHDATA/PROFIL01.BGE".
std::string BgrEmrCompanionName(const std::string& projectDirectory, const std::string& input) {
  if (input.size() < 13) return "";
  return projectDirectory + "/ROHDATA" + input.substr(input.size() - 13, 10) + "BGE";
}

bool ExportBgrEmr(const std::string& input, const std::string& projectDirectory,
                  const std::string& outputDirectory, const TExportHooks& hooks, int& written) {
  written = 0;
  const std::string companionName = BgrEmrCompanionName(projectDirectory, input);
  platform::TBinaryFile companion(companionName);
  if (companionName.empty() || !companion.OpenRead(1)) {
    Log(hooks, "companion file " + companionName + " not found - nothing written");
    return false;
  }
  platform::TBinaryFile in(input);
  if (!in.OpenRead(TraceRecordLength())) {
    platform::ShowError("error during opening inputfile " + input);
    return false;
  }
  const int ns = Header.SamplesPerTrace, n = Header.TraceCount;
  // name -> content; a later trace of the same name replaces an earlier one.
  std::map<std::string, std::string> files;
  for (int t = 1; t <= n; ++t) {
    ReadTraceRecord(in, TraceIo.TraceSamples.data(), ns);
    // Stopping here leaves the disk untouched, because the files exist only in memory so far.
    if (TraceIo.TraceReadShort) {
      platform::ShowError("error during reading inputfile " + input + " - trace " + std::to_string(t));
      return false;
    }
    const std::int32_t record = TraceIo.TraceHeader().EnsembleNumber;
    std::string block;
    if (!ReadBlock(companion, record, block)) {
      Log(hooks, "trace " + std::to_string(t) + ": record " + std::to_string(record) +
                     " is not in the companion file - not written");
      // A trace without a block is left out and the export goes on; it fails only if no trace at
      // all finds its block.
      continue;
    }
    // Positions count from 1 here and from 0 in ParseBgrHeader, so 206, 212, 632 and 639 are its
    // offsets 205, 211, 631 and 638. The increment is stored times 1000, since the reader
    // multiplies by 0.001: 0.8 is written as 800.
    PutField(block, 206, 5, FixedNumberText(Header.TimeRange, 5, 0));
    PutField(block, 212, 4, FixedNumberText(Header.TimeIncrement * 1000.0, 4, 0));
    PutField(block, 632, 6, FixedNumberText(Header.StartTime, 6, 0));
    PutField(block, 639, 6, IntegerText(ns, 6));
    for (int i = 1; i <= ns; ++i) {
      const auto u =
          static_cast<std::uint16_t>(ExportWord(TraceIo.TraceSamples[static_cast<std::size_t>(i)]));
      // Low byte first, whatever the byte order of the machine: the word 0x1234 is stored as 34
      // 12. The file ends up 1024 + 2 x ns bytes long.
      block.push_back(static_cast<char>(u & 0xFF));
      block.push_back(static_cast<char>(u >> 8));
    }
    // BinNameOf still sees the full block, because std::move is only a cast and the contents move
    // in the assignment itself.
    files[outputDirectory + "/" + BinNameOf(block)] = std::move(block);
  }
  if (files.empty()) {
    Log(hooks, "no trace has its record in the companion file - nothing written");
    return false;
  }
  const bool anyExists =
      std::any_of(files.begin(), files.end(), [](const auto& f) { return std::filesystem::exists(f.first); });
  if (anyExists && platform::MessageDlg(kBgrEmrOverwriteQuestion, platform::TMsgDlgType::Confirmation,
                                        platform::mbOKCancel) != platform::mrOk) {
    Log(hooks, "existing files kept - nothing written");
    return false;
  }
  // All scratch files first, so that a failure leaves no file of this run.
  std::vector<std::pair<std::string, std::string>> scratches;
  for (const auto& [name, bytes] : files) {
    const std::string scratch = platform::UniqueScratchName(name);
    platform::TBinaryFile out(scratch);
    const bool ok = out.Create(1) && out.WriteBytes(bytes.data(), static_cast<std::int64_t>(bytes.size()));
    out.Close();
    // The name is noted before the result is checked, so that the clean-up also removes the
    // scratch file that failed.
    scratches.emplace_back(scratch, name);
    if (!ok || out.IOResult() != 0) {
      for (const auto& s : scratches)
        RemoveQuietly(s.first);
      platform::ShowError(kExportWriteErrorMessage);
      return false;
    }
  }
  for (const auto& [scratch, name] : scratches) {
    if (!platform::CommitScratchFile(scratch, name)) {
      platform::ShowError(kExportWriteErrorMessage);
      for (const auto& s : scratches)
        RemoveQuietly(s.first);
      return false;
    }
    Log(hooks, name);
    // Counted per file put in place, so after a failed commit the count and the log still tell
    // which files were replaced.
    ++written;
  }
  return true;
}
