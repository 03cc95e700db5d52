/*
 * Imports an array-radar volume and its navigation text as project profiles, either one for all
 * channels or one per channel. T3DRadarVolumeImport::Run drives it: it opens both inputs, checks
 * the header, starts the run, opens the first output, takes spacing and offsets from a first pass
 * over the navigation and then loops over channels and their scans. The header reader leaves the
 * volume at its first sample and the traces are read on from there without seeking, so they must
 * be taken in file order. The navigation is held in memory as lines and walked again from the top
 * for each channel. Sizes, increments and file names reach the shared import steps through globals
 * such as Header and ProjectTree.
 */
#include "exchange/ThreeDRadarVolume.h"

#include "base/TextRoutines.h"
#include "datafile/FileNameRoutines.h"
#include "datafile/OffsetTable.h"
#include "datafile/ProjectTree.h"
#include "datafile/TraceRecord.h"
#include "exchange/ImportConversion.h"
#include "exchange/ImportOptions.h"
#include "exchange/ImportReaderState.h"
#include "exchange/ImportRun.h"
#include "exchange/ThreeDRadarHdf5.h"
#include "exchange/ThreeDRadarImportSteps.h"
#include "model/HeaderGlobals.h"
#include "model/ProcessingStatus.h"
#include "model/Settings.h"
#include "model/StartupGlobals.h"
#include "platform/Dialogs.h"
#include "platform/Paths.h"
#include "platform/TextFile.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstring>

namespace {

constexpr std::int32_t kFixedHeaderBytes = 60;
constexpr std::int32_t kLongHeaderBytes = 68;

// The highest byte comes first: 00 00 02 00 gives 512. The bytes are widened to unsigned before
// shifting, so a set top bit does not overflow a signed int.
std::int32_t BigEndianLong(const unsigned char* p) {
  return static_cast<std::int32_t>((std::uint32_t{p[0]} << 24) | (std::uint32_t{p[1]} << 16) |
                                   (std::uint32_t{p[2]} << 8) | std::uint32_t{p[3]});
}

std::string DamagedHeaderMessage(const std::string& name) {
  return "3D-Radar volume file header damaged or file truncated: " + name;
}

void TakeTextHeaderLine(const std::string& line, T3DRadarVolumeHeader& header) {
  double value = 0;
  // Lines without a convertible DeltaZ are ignored; if several have one, the last counts.
  if (!Read3DRadarKeyValue(line, "DeltaZ", value)) return;
  header.HasDeltaZ = true;
  header.DeltaZ = value;
}

// The text header between the integers and the first sample, read in blocks:
// its length comes from the file and may be anything up to the file's size.
void ReadTextHeader(platform::TBinaryFile& file, std::int32_t start, T3DRadarVolumeHeader& header) {
  constexpr std::size_t kBlock = 65536;
  // Characters beyond this length are dropped up to the next line feed, so a header without line
  // feeds cannot make the line grow with the file.
  constexpr std::size_t kLongestLine = 65536;
  file.SeekBytes(start);
  std::string line;
  std::vector<char> block(kBlock);
  for (std::int64_t left = header.HeaderLength - start; left > 0;) {
    const auto want = static_cast<std::int64_t>(std::min<std::int64_t>(left, kBlock));
    const std::int64_t got = file.ReadBytes(block.data(), want);
    // A read that delivers nothing ends the loop; otherwise left would never reach 0.
    if (got <= 0) break;
    left -= got;
    for (std::int64_t i = 0; i < got; ++i) {
      const char c = block[static_cast<std::size_t>(i)];
      if (c == '\n') {
        TakeTextHeaderLine(line, header);
        line.clear();
      } else if (line.size() < kLongestLine) {
        line += c;
      }
    }
  }
  // The last line need not end in a line feed.
  if (!line.empty()) TakeTextHeaderLine(line, header);
}

bool ReadWholeFile(const std::string& name, std::string& text) {
  platform::TBinaryFile file;
  file.Assign(name);
  if (!file.OpenRead(1)) return false;
  const std::int64_t size = file.SizeBytes();
  text.assign(static_cast<std::size_t>(std::max<std::int64_t>(size, 0)), '\0');
  // A short read counts as failure, so the zero-filled rest of the text is not used as navigation.
  const bool whole = file.ReadBytes(text.data(), size) == size;
  file.Close();
  return whole;
}

void WriteCorrectOffsetFile(const T3DRadarNavigation& navigation) {
  // The offsets are a help for the later correction: a folder that takes no
  // file leaves the import as it is.
  platform::WriteTextLines(CorrectOffsetFileName(), CorrectOffsetLines(navigation));
}

// One import run over the first chosen file.
class T3DRadarVolumeImport {
public:
  void Run(bool& failed);

private:
  bool OpenInputs();
  bool PrepareHeader();
  void ReadTrace();
  bool OpenChannelOutput(std::int32_t channel);
  bool FinishProfile(bool perChannel, std::int32_t channel);
  bool ImportChannels();

  std::string entry_;
  platform::TBinaryFile volume_;
  // Without navigation the traces get no positions from here and no offset file is written.
  bool hasNavigation_ = false;
  std::vector<std::string> navigation_;
  // Index of the next navigation line to look at, set back to 0 for each channel.
  std::size_t cursor_ = 0;
  T3DRadarVolumeHeader header_;
  T3DRadarOutput out_;
  // Holds Samples times ValuesPerSample elements; ReadTrace derives the number of bytes of one
  // trace from this size.
  std::vector<float> raw_;
};

bool T3DRadarVolumeImport::OpenInputs() {
  ConversionRun.ImportFileName = platform::JoinPath(Settings.ImportDirectory, entry_);
  std::string text;
  // A missing or unreadable navigation file is no error, the import just runs without positions.
  // Only the volume itself is required.
  hasNavigation_ = ReadWholeFile(NavigationFileNameOf(ConversionRun.ImportFileName), text);
  if (hasNavigation_) navigation_ = SplitNavigationLines(text);
  volume_.Assign(ConversionRun.ImportFileName);
  if (volume_.OpenRead(1)) return true;
  platform::ShowError("error during assigning import file " + ConversionRun.ImportFileName);
  return false;
}

bool T3DRadarVolumeImport::PrepareHeader() {
  Header.DataFormatCode = 3;
  std::string error;
  if (!Read3DRadarVolumeHeader(volume_, header_, error)) {
    platform::ShowError(error + ConversionRun.ImportFileName);
    return false;
  }
  ConversionRun.ImportTraceIncrement = 1.0f;
  Header.SamplesPerTrace = header_.Samples;
  // DeltaZ is in seconds and the increment in nanoseconds: 3.90625E-10 becomes 0.390625. Without
  // DeltaZ the increment is 1.
  Header.TimeIncrement = header_.HasDeltaZ ? static_cast<float>(header_.DeltaZ * 1e9) : 1.0f;
  Header.TraceIncrement = ConversionRun.ImportTraceIncrement;
  if (Header.TraceIncrement <= 0) Header.TraceIncrement = 1;
  // Needs the time increment set just above: 512 samples of 0.390625 ns make a range of 200 ns.
  Header.TimeRange = static_cast<float>(header_.Samples) * Header.TimeIncrement;
  ProcessingStatus.Memo1.Clear();
  ProcessingStatus.Memo1.Add(" read in timedomain data");
  ProcessingStatus.Memo1.Add("please wait");
  ProcessingStatus.ProcessMessages();
  ConversionRun.TraceIncrementMissing = true;
  raw_.assign(static_cast<std::size_t>(header_.Samples) * static_cast<std::size_t>(header_.ValuesPerSample()),
              0.0f);
  return true;
}

void T3DRadarVolumeImport::ReadTrace() {
  // Samples are stored little-endian whatever the header's order.
  std::vector<unsigned char> bytes(raw_.size() * 4);
  volume_.ReadBytes(bytes.data(), static_cast<std::int64_t>(bytes.size()));
  const std::size_t step = static_cast<std::size_t>(header_.ValuesPerSample());
  for (std::int32_t i = 1; i <= header_.Samples; ++i) {
    // With two values per sample only the first of each pair is used. Sample 3 then starts at byte
    // (3-1)*2*4 = 16, with one value per sample at byte 8.
    const unsigned char* p = bytes.data() + static_cast<std::size_t>(i - 1) * step * 4;
    const std::uint32_t bits = std::uint32_t{p[0]} | (std::uint32_t{p[1]} << 8) |
                               (std::uint32_t{p[2]} << 16) | (std::uint32_t{p[3]} << 24);
    float value = 0;
    // Copying the bits turns them into a float without reading an integer through a float pointer.
    std::memcpy(&value, &bits, 4);
    // TraceSamples is filled from element 1 on, so sample i of the loop goes to element i.
    TraceIo.TraceSamples[static_cast<std::size_t>(i)] = value * Header.InputScaling;
  }
  double lat = 0, lon = 0;
  if (!hasNavigation_) return;
  // When the navigation has fewer positions than the volume has scans, the remaining traces get
  // 0/0. The call also moves the cursor on and may change Header.TraceIncrement.
  if (!NextNavigationPosition(navigation_, cursor_, lat, lon)) lat = lon = 0;
  TTraceHeaderRecord& th = TraceIo.TraceHeader();
  // The first entry of the selection puts the latitude into X, any other the longitude.
  const bool latIsX = DataImportControls.UTMLatitudeCoordinate.ItemIndex == 0;
  th.ShotX = latIsX ? lat : lon;
  th.ShotY = latIsX ? lon : lat;
  // One position per scan is all there is, so shot and receiver share it.
  th.ReceiverX = th.ShotX;
  th.ReceiverY = th.ShotY;
}

bool T3DRadarVolumeImport::OpenChannelOutput(std::int32_t channel) {
  std::string base = entry_;
  RemoveFileExtension(base);
  char digits[16];
  std::snprintf(digits, sizeof digits, "%03d", static_cast<int>(channel));
  // Channel 1 of SCAN001.vol becomes line SCAN001001. The number is 0-based, as Run has already
  // used 000 for the first channel. The line name must be set before the file names are built, and
  // those before the output is opened.
  ProjectNameInputs.ActualLineName = base + digits;
  BuildImportFileNames(false, Header.FileNameFactor);
  return Open3DRadarOutput(out_, header_.Scans);
}

bool T3DRadarVolumeImport::FinishProfile(bool perChannel, std::int32_t channel) {
  // The stored channel number is 1-based, so the profile with suffix 000 carries channel 1. It is
  // set before the commit like the other header values.
  if (perChannel) Header.ChannelNumber = static_cast<float>(channel + 1);
  // The GPS update follows only after a successful commit, when the profile stands under its final
  // name.
  if (!Commit3DRadarOutput(out_)) return false;
  if (ImportEngineHooks.UpdateTraceHeadersFromGps) {
    // As after every other import: a source that fails has told the user
    // and the profile stays as imported.
    bool updateFailed = false;
    ImportEngineHooks.UpdateTraceHeadersFromGps(updateFailed);
  }
  return true;
}

bool T3DRadarVolumeImport::ImportChannels() {
  const bool perChannel = ThreeDRadarPerChannelSequence();
  for (std::int32_t c = 0; c < header_.Channels; ++c) {
    // All channels share the same scans, so each starts again at the first position.
    cursor_ = 0;
    // Channel 0 uses the output Run has opened and the unshifted geometry. A single profile for
    // all channels stays in that one output and its line is not shifted.
    if (perChannel && c > 0) {
      AdvanceImportLineGeometry(Header.LineIncrement);
      if (!OpenChannelOutput(c)) return false;
    }
    // The ensemble number is the 1-based channel in both modes, which keeps the channels
    // distinguishable within a common profile.
    TraceIo.TraceHeader().EnsembleNumber = c + 1;
    bool cancelled = false;
    for (std::int32_t s = 0; s < header_.Scans && !cancelled; ++s) {
      std::fill(TraceIo.TraceSamples.begin() + 1, TraceIo.TraceSamples.begin() + 1 + header_.Samples, 0.0f);
      ReadTrace();
      TraceIo.TraceHeader().Marker = 0;
      Write3DRadarTrace(out_, header_.Samples);
      cancelled = Report3DRadarProgress(out_.TraceCount);
    }
    // A cancel keeps what was read: the current channel is committed with the traces it has and
    // the channels after it are left out. This counts as a successful import.
    if (perChannel && !FinishProfile(true, c)) return false;
    if (cancelled) {
      if (!perChannel) break;
      return true;
    }
  }
  // Per-channel profiles are already committed inside the loop. The common profile is committed
  // here, also after a cancel.
  return perChannel || FinishProfile(false, 0);
}

void T3DRadarVolumeImport::Run(bool& failed) {
  // Set first, so that every early return below reports failure; it is cleared only after the
  // import has succeeded.
  failed = true;
  if (ImportSettings.MultiFileCount < 1 || ImportSettings.MultiFileList.empty() ||
      ImportSettings.MultiFileList[0].empty())
    return;
  entry_ = ImportSettings.MultiFileList[0];
  // The order matters: a volume that cannot be opened or has an impossible header ends the run
  // before the report is started and the user is asked about meandering.
  if (!OpenInputs() || !PrepareHeader() || !Begin3DRadarRun()) return;
  ProjectNameInputs.ActualLineName = entry_;
  if (ThreeDRadarPerChannelSequence()) {
    RemoveFileExtension(ProjectNameInputs.ActualLineName);
    ProjectNameInputs.ActualLineName += "000";
  }
  BuildImportFileNames(false, Header.FileNameFactor);
  Show3DRadarImportProgress(1);
  // Only sizes the write buffer. With 8 channels of 1000 scans the common profile takes 8000
  // traces, a channel profile 1000. The count is widened before the product, which could exceed 32
  // bits.
  const std::int64_t firstProfileTraces =
      std::int64_t{header_.Scans} * (ThreeDRadarPerChannelSequence() ? 1 : header_.Channels);
  if (!Open3DRadarOutput(out_, firstProfileTraces)) return;
  if (hasNavigation_) {
    const T3DRadarNavigation nav = Scan3DRadarNavigation(navigation_);
    if (nav.HasSampleSpacing) Header.TraceIncrement = static_cast<float>(nav.SampleSpacing);
    const std::size_t n = nav.TransverseOffset.size();
    // The line increment is the mean channel spacing, taken from the outermost entries: five
    // offsets from -0.5 to 0.5 give 0.25. With a single entry the increment stays as it was.
    if (n > 1)
      Header.LineIncrement = static_cast<float>(
          std::fabs((nav.TransverseOffset[0] - nav.TransverseOffset[n - 1]) / static_cast<double>(n - 1)));
    // A multichannel import that is set to use the offset file must not overwrite it.
    if (!(StartupState.ConversionSequence == kSequenceMultichannel &&
          DataImportControls.UseCorrectOffsetFile.Checked))
      WriteCorrectOffsetFile(nav);
  }
  const bool imported = ImportChannels();
  // After a success the commit has emptied the scratch name and this removes nothing; after a
  // failure it deletes the unfinished profile.
  Discard3DRadarOutput(out_);
  volume_.Close();
  if (!imported) return;
  failed = false;
  Show3DRadarResult();
  ProcessingStatus.Close();
  ProcessingStatus.ProcessMessages();
  if (DataImportControls.CorrectForOffset.Checked && ThreeDRadarImportHooks.ShowArrayGeometry)
    ThreeDRadarImportHooks.ShowArrayGeometry();
}

} // namespace

std::string NavigationFileNameOf(const std::string& volumeFileName) {
  // A name too short to lose five characters just gets the extension added: "abc" becomes
  // "abc.nav".
  if (volumeFileName.size() < 5) return volumeFileName + ".nav";
  return volumeFileName.substr(0, volumeFileName.size() - 5) + ".nav";
}

bool Read3DRadarVolumeHeader(platform::TBinaryFile& file, T3DRadarVolumeHeader& header, std::string& error) {
  header = T3DRadarVolumeHeader{};
  // Preset for all the refusals below and cleared at the end. The name is left empty because the
  // caller appends the file name.
  error = DamagedHeaderMessage("");
  std::array<unsigned char, kFixedHeaderBytes> bytes{};
  file.SeekBytes(0);
  if (file.ReadBytes(bytes.data(), kFixedHeaderBytes) != kFixedHeaderBytes) return false;
  header.HeaderLength = BigEndianLong(&bytes[4]);
  header.Samples = BigEndianLong(&bytes[8]);
  header.Channels = BigEndianLong(&bytes[12]);
  header.Scans = BigEndianLong(&bytes[16]);
  header.LayoutCode = BigEndianLong(&bytes[20]);
  const std::int64_t size = file.SizeBytes();
  // Every count sizes what follows: a header that promises more than the
  // file holds, or more samples than a trace can take, is not this format.
  if (header.HeaderLength < kFixedHeaderBytes || header.HeaderLength > size) return false;
  // A volume without scans holds no trace, and no antenna array has more
  // channels than the navigation file can place.
  if (header.Samples < 1 || header.Samples > kMaxSamples || header.Channels < 1 ||
      header.Channels > kMax3DRadarNavigationChannels || header.Scans < 1)
    return false;
  // With 512 samples of two values a trace takes 4096 bytes, so 8 channels of 1000 scans need
  // 32768000 bytes behind the header.
  const std::int64_t traceBytes = std::int64_t{header.Samples} * header.ValuesPerSample() * 4;
  const std::int64_t traces = std::int64_t{header.Channels} * header.Scans;
  // The trace limit is tested first, so the product with the trace size is formed only for a
  // bounded count.
  if (traces > kImportMaxTraces || header.HeaderLength + traces * traceBytes > size) return false;
  // A header of exactly 60 bytes has no text. A longer one has its text from byte 68 on, and
  // lengths of 61 to 68 leave no text to read.
  const std::int32_t textStart =
      header.HeaderLength > kFixedHeaderBytes ? kLongHeaderBytes : kFixedHeaderBytes;
  if (textStart < header.HeaderLength) ReadTextHeader(file, textStart, header);
  // The text reader moves the file position, and the traces are read from wherever the file
  // stands.
  file.SeekBytes(header.HeaderLength);
  error.clear();
  return true;
}

std::vector<std::string> SplitNavigationLines(const std::string& text) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  while (start < text.size()) {
    const std::size_t end = text.find('\n', start);
    // A last line without a line feed is kept, while a closing line feed adds no empty line:
    // "a\nb" gives two lines, "a\n" one.
    if (end == std::string::npos) {
      lines.push_back(text.substr(start));
      break;
    }
    lines.push_back(text.substr(start, end - start));
    start = end + 1;
  }
  return lines;
}

T3DRadarNavigation Scan3DRadarNavigation(const std::vector<std::string>& lines) {
  T3DRadarNavigation nav;
  double velocitySum = 0;
  std::int64_t positions = 0;
  for (const std::string& line : lines) {
    // Reaching the limit ends the whole pass, so positions behind that entry do not enter the mean
    // velocity either.
    if (nav.TransverseOffset.size() >= static_cast<std::size_t>(kMax3DRadarNavigationChannels)) break;
    double value = 0;
    if (Read3DRadarKeyValue(line, "SampleSpacingX", value)) {
      nav.HasSampleSpacing = true;
      nav.SampleSpacing = value;
    } else if (Read3DRadarKeyValue(line, "TransverseOffset", value)) {
      // A missing scan time is stored as 0, which keeps both lists equally long;
      // CorrectOffsetLines reads them with the same index.
      double lag = 0;
      Read3DRadarKeyValue(line, "RelativeScanTime", lag);
      nav.TransverseOffset.push_back(value);
      nav.RelativeScanTime.push_back(lag);
    } else if (Read3DRadarKeyValue(line, "Lat", value)) {
      // A position without a velocity counts as 0 and still enters the mean: 2, none and 4 give 2.
      double velocity = 0;
      Read3DRadarKeyValue(line, "Velocity", velocity);
      velocitySum += velocity;
      ++positions;
    }
  }
  if (positions > 0) nav.MeanVelocity = velocitySum / static_cast<double>(positions);
  return nav;
}

std::vector<std::string> CorrectOffsetLines(const T3DRadarNavigation& navigation) {
  std::vector<std::string> lines;
  for (std::size_t i = 0; i < navigation.TransverseOffset.size(); ++i) {
    // A channel that scans 0.01 later at a velocity of 2 lies at -0.02 along the line.
    const double inline_ = -navigation.RelativeScanTime[i] * navigation.MeanVelocity;
    lines.push_back(std::to_string(i + 1) + " " + DefaultRealText(inline_) + " " +
                    DefaultRealText(navigation.TransverseOffset[i]));
  }
  return lines;
}

bool NextNavigationPosition(const std::vector<std::string>& lines, std::size_t& cursor, double& lat,
                            double& lon) {
  lat = lon = 0;
  while (cursor < lines.size()) {
    // The cursor moves on before the line is tested, so the next call starts behind the position
    // returned here.
    const std::string& line = lines[cursor++];
    double value = 0;
    if (Read3DRadarKeyValue(line, "SampleSpacingX", value)) {
      Header.TraceIncrement = static_cast<float>(value);
      continue;
    }
    if (Read3DRadarKeyValue(line, "Lat", lat)) {
      // The result is not needed: a line with a latitude alone is still a position, and without a
      // longitude entry lon stays 0.
      Read3DRadarKeyValue(line, "Lon", lon);
      return true;
    }
  }
  return false;
}

void Import3DRadarScanFiles(bool& failed) {
  // A new object for each call, so no header, cursor or output state survives from an earlier
  // import.
  T3DRadarVolumeImport run;
  run.Run(failed);
}

void ConnectThreeDRadarImport() {
  ImportRunHooks.Import3DRadarScanFiles = Import3DRadarScanFiles;
  ImportRunHooks.Import3DRadarHdf5 = Import3DRadarHdf5;
}
