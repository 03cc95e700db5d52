/*
 * Imports a five-dimensional radar dataset, either as time samples or as a frequency response
 * transformed into time traces. Run checks the layout, reads setup and events, loads the whole
 * dataset into memory and closes the file before writing output. The traces are then built channel
 * by channel from the arrays, given an ensemble number and an event marker, and written either to
 * one profile or to one profile per channel. The sizing step must precede the trace loop, since it
 * sets the sample count and the first frequency bin the loop uses. A failing step ends the run
 * with failed still set.
 */
#include "exchange/ThreeDRadarHdf5.h"

#include "base/NumberText.h"
#include "base/Transforms.h"
#include "datafile/FileNameRoutines.h"
#include "datafile/ProjectTree.h"
#include "datafile/TraceRecord.h"
#include "exchange/ImportConversion.h"
#include "exchange/ImportOptions.h"
#include "exchange/ImportReaderState.h"
#include "exchange/ImportReport.h"
#include "exchange/ThreeDRadarImportSteps.h"
#include "model/HeaderGlobals.h"
#include "model/ProcessingStatus.h"
#include "model/Settings.h"
#include "platform/Dialogs.h"
#include "platform/Hdf5File.h"
#include "platform/Paths.h"
#include "platform/SystemMemory.h"

#include <cmath>
#include <cstdio>
#include <numbers>

namespace {

constexpr const char* kDataset = "/radarData/data";
constexpr const char* kSetup = "/setup";
constexpr std::size_t kDomainBytes = 20;
constexpr std::size_t kEventTextBytes = 50;
constexpr double kDefaultMinFrequency = 50000000.0;

// A missing attribute and a stored 0 look the same to the callers, and several of them replace 0
// by a default or keep the present setting.
double AttributeOrZero(const platform::THdf5File& file, const std::string& object, const char* name) {
  double value = 0;
  return file.ReadDoubleAttribute(object, name, value) ? value : 0;
}

// Each pair of lists comes back with equal lengths, which lets Lookup3DRadarEventMarker use one
// index for both without a check.
T3DRadarEvents ReadEvents(const platform::THdf5File& file) {
  T3DRadarEvents e;
  // A table without one of its fields gives no records, as a missing one.
  if (!file.ReadTableInt32Field("/", "events", "xIndex", e.ScanIndex) ||
      !file.ReadTableInt32Field("/", "events", "category", e.Category) ||
      e.ScanIndex.size() != e.Category.size())
    e.ScanIndex.clear(), e.Category.clear();
  if (!file.ReadTableInt32Field(kSetup, "eventCategories", "category", e.CategoryNumber) ||
      !file.ReadTableTextField(kSetup, "eventCategories", "description", kEventTextBytes,
                               e.CategoryDescription) ||
      e.CategoryNumber.size() != e.CategoryDescription.size())
    e.CategoryNumber.clear(), e.CategoryDescription.clear();
  return e;
}

// The typed name numbers the channels in the modes that name profiles by it;
// with "original name" it is a prefix of the line name, which already ends
// in the channel's digits (they would otherwise appear twice).
bool TypedNameCarriesChannel() { return Header.FileNameSpecification != "original name"; }

// One import run over the first chosen file.
class T3DRadarHdf5Import {
public:
  void Run(bool& failed);

private:
  bool ReadLayout();
  bool ReadSetup();
  bool SizeTimeTraces();
  bool SizeFrequencyTraces();
  bool ReadSamples();
  void FillTrace(std::uint64_t m, std::uint64_t l);
  bool OpenChannelOutput(std::uint64_t l);
  bool ImportChannels();

  std::string entry_;
  platform::THdf5File file_;
  platform::THdf5TypeClass class_ = platform::THdf5TypeClass::Other;
  // Index 2 counts the scans, 3 the channels and 4 the samples or bins of a trace. After
  // ReadLayout there are five entries and none is 0.
  std::vector<std::uint64_t> dims_;
  bool time_ = false;
  // Transform bin of the first measured value; set and used only for frequency data.
  std::int64_t firstBin_ = 0;
  T3DRadarEvents events_;
  // Only one of the two arrays is filled, depending on class_; both are indexed in the same way.
  std::vector<std::int32_t> integers_;
  std::vector<platform::TComplex32> pairs_;
  T3DRadarOutput out_;
};

bool T3DRadarHdf5Import::ReadLayout() {
  ConversionRun.ImportFileName = platform::JoinPath(Settings.ImportDirectory, entry_);
  const std::string unusable = "error during assigning import file " + ConversionRun.ImportFileName;
  if (!file_.Open(ConversionRun.ImportFileName) || !file_.DatasetShape(kDataset, class_, dims_) ||
      class_ == platform::THdf5TypeClass::Other) {
    platform::ShowError(unusable);
    return false;
  }
  std::string domain;
  // A missing attribute or any text other than exactly "Time" selects the frequency path.
  time_ = file_.ReadShortTextAttribute(kDataset, "domain", kDomainBytes, domain) && domain == "Time";
  if (dims_.size() != 5) {
    platform::ShowError("Not five dimensions in dataset error!");
    return false;
  }
  // ReadSamples divides by each dimension, so a 0 has to be refused here.
  for (std::uint64_t d : dims_)
    if (d == 0) {
      platform::ShowError(unusable);
      return false;
    }
  return true;
}

bool T3DRadarHdf5Import::ReadSetup() {
  // Events and attributes must be read now, because ReadSamples closes the file.
  events_ = ReadEvents(file_);
  const bool readIncrement = DataImportControls.ReadTraceInc.Checked;
  const double spacing = AttributeOrZero(file_, kSetup, "antennaElementSpacing");
  if (spacing != 0 && readIncrement) Header.LineIncrement = static_cast<float>(spacing);
  // The sampling interval of the file wins if it is not 0 and reading increments is chosen;
  // otherwise the increment set for the import counts, and 1 if that is not positive.
  Header.TraceIncrement = ConversionRun.ImportTraceIncrement;
  if (Header.TraceIncrement <= 0) Header.TraceIncrement = 1;
  const double interval = AttributeOrZero(file_, kSetup, "samplingInterval");
  if (interval != 0 && readIncrement) {
    Header.TraceIncrement = static_cast<float>(interval);
    ConversionRun.ImportTraceIncrement = static_cast<float>(interval);
  }
  return time_ ? SizeTimeTraces() : SizeFrequencyTraces();
}

bool T3DRadarHdf5Import::SizeTimeTraces() {
  // Seconds become nanoseconds: a deltaTime of 1e-10 gives 0.1, and 512 samples then a time range
  // of 51.2.
  Header.TimeIncrement = static_cast<float>(AttributeOrZero(file_, kDataset, "deltaTime") * 1e9);
  Header.SamplesPerTrace = static_cast<std::int32_t>(std::min<std::uint64_t>(dims_[4], kMaxSamples));
  Header.TimeRange = static_cast<float>(dims_[4]) * Header.TimeIncrement;
  return true;
}

bool T3DRadarHdf5Import::SizeFrequencyTraces() {
  double minFrequency = AttributeOrZero(file_, kDataset, "minFrequency");
  if (minFrequency == 0) minFrequency = kDefaultMinFrequency;
  double step = AttributeOrZero(file_, kDataset, "frequencyStep");
  Header.TimeRange = 50;
  const std::optional<std::string> answer =
      platform::Dialogs::InputQuery("max. time", "enter the max.time", "50");
  if (answer && !answer->empty()) {
    try {
      Header.TimeRange = static_cast<float>(std::round(static_cast<double>(TextToExtended(*answer))));
    } catch (const EConvertError&) {
      // Not a number: the default stays, as for an empty answer.
    }
  }
  // From here on the step fits times in nanoseconds: 3e6 becomes 0.003. The negated test also
  // refuses a NaN.
  step *= 1e-9;
  if (!(step > 0)) {
    platform::ShowError("frequency step <= 0 - error!");
    return false;
  }
  // The first bin comes from the file: one far outside the transform (or no
  // number at all) stores no bin, which is what any bin beyond it does.
  const double firstBin = std::trunc(minFrequency * 1e-9 / step);
  constexpr double kFarOutside = 1e12; // beyond any bin index n of the file
  // Converting a non-finite or too large double to an integer is undefined, so the value is
  // limited first. The limit still leaves room to add n in FillTrace, where such bins fail the
  // range test. A minimum of 5e7 with a step of 3e6 gives 16.67, cut to bin 16.
  firstBin_ = std::isfinite(firstBin)
                  ? static_cast<std::int64_t>(std::clamp(firstBin, -kFarOutside, kFarOutside))
                  : static_cast<std::int64_t>(kFarOutside);
  // For a step of 0.003 this is 1 / (4096 * 0.003), about 0.0814 ns. A requested range of 50 ns
  // then needs 614.4 samples, rounded to 614.
  Header.TimeIncrement = static_cast<float>(1.0 / (k3DRadarTransformLength * step));
  const double samples = std::round(Header.TimeRange / Header.TimeIncrement);
  Header.SamplesPerTrace =
      static_cast<std::int32_t>(std::clamp(samples, 1.0, static_cast<double>(k3DRadarTransformLength)));
  // The range is recomputed from the rounded and limited sample count, so it agrees with the
  // traces written: 614 samples give about 49.97 ns, not 50.
  Header.TimeRange = static_cast<float>(Header.SamplesPerTrace) * Header.TimeIncrement;
  return true;
}

bool T3DRadarHdf5Import::ReadSamples() {
  const bool integers = class_ == platform::THdf5TypeClass::Integer;
  ProcessingStatus.Memo1.Clear();
  ProcessingStatus.Memo1.Add(integers ? " read in timedomain data" : " read in frequency-domain data");
  ProcessingStatus.Memo1.Add("please wait");
  ProcessingStatus.ProcessMessages();
  // The dimensions come from the file: they must fit in memory, and an
  // integer or time trace in a trace record, before anything is allocated.
  const std::uint64_t element = integers ? sizeof(std::int32_t) : sizeof(platform::TComplex32);
  std::uint64_t bytes = element;
  bool fits = true;
  for (std::uint64_t d : dims_) {
    // Dividing the limit tests for overflow before the product is formed; once fits is false it
    // stays false.
    fits = fits && bytes <= UINT64_MAX / d;
    if (fits) bytes *= d;
  }
  // The order matters: the product of scans and channels is formed only when the full product is
  // known to fit, so it cannot wrap around.
  if (!fits || !platform::FitsInPhysicalMemory(bytes) ||
      ((integers || time_) && dims_[4] > static_cast<std::uint64_t>(kMaxSamples)) ||
      dims_[2] * dims_[3] > static_cast<std::uint64_t>(kImportMaxTraces)) {
    platform::ShowError("out of memory");
    return false;
  }
  const bool read =
      integers ? file_.ReadInt32Dataset(kDataset, integers_) : file_.ReadComplexDataset(kDataset, pairs_);
  // The file is closed whether or not the read succeeded; the rest of the run works from memory.
  file_.Close();
  if (read) return true;
  platform::ShowError("error during assigning import file " + ConversionRun.ImportFileName);
  return false;
}

void T3DRadarHdf5Import::FillTrace(std::uint64_t m, std::uint64_t l) {
  auto& x = TraceIo.TraceSamples;
  const std::uint64_t d4 = dims_[4];
  // Channels lie side by side within a scan: with 8 channels of 512 values, scan 2 and channel 3
  // (both from 0) start at (2 * 8 + 3) * 512 = 9728. The first two dimensions are not indexed, so
  // their first entry is used.
  const std::uint64_t base = (m * dims_[3] + l) * d4;
  // The transform works in place and the last trace is still in the buffer, so bins not stored
  // below must be cleared first.
  if (!time_) std::fill(x.begin() + 1, x.begin() + 1 + k3DRadarTransformLength, 0.0f);
  for (std::uint64_t n = 0; n < d4; ++n) {
    const std::size_t i = static_cast<std::size_t>(base + n);
    if (class_ == platform::THdf5TypeClass::Integer) {
      if (n < kMaxSamples) x[n + 1] = static_cast<float>(integers_[i]);
    } else if (time_) {
      x[n + 1] = pairs_[i].re;
    } else {
      // Bins beyond the transform's half spectrum have no effect: not stored.
      const std::int64_t k = firstBin_ + static_cast<std::int64_t>(n);
      if (k < 0 || k >= k3DRadarTransformLength / 2) continue;
      const auto w = static_cast<float>(
          ThreeDRadarBinWeight(static_cast<std::int32_t>(n + 1), static_cast<std::int32_t>(d4)));
      // Bin k has the slots 2k + 1 and 2k + 2, imaginary part first: bin 16 goes to 33 and 34. The
      // highest bin, 2047, ends at slot 4096.
      x[static_cast<std::size_t>(2 * k + 1)] = pairs_[i].im * w;
      x[static_cast<std::size_t>(2 * k + 2)] = pairs_[i].re * w;
    }
  }
  if (time_) {
    for (std::int32_t s = 1; s <= Header.SamplesPerTrace; ++s)
      x[static_cast<std::size_t>(s)] *= Header.InputScaling;
    return;
  }
  // These two slots are the pair of bin 0, which is cleared whatever the file supplied.
  x[1] = 0;
  x[2] = 0;
  RealFFT(std::span<float>(x.data(), x.size()), k3DRadarTransformLength, -1);
  // 64 is the square root of the transform length 4096; a change of that length needs a new
  // divisor.
  const float scale = Header.InputScaling / 64.0f;
  for (std::int32_t s = 1; s <= k3DRadarTransformLength; ++s)
    x[static_cast<std::size_t>(s)] *= scale;
}

bool T3DRadarHdf5Import::OpenChannelOutput(std::uint64_t l) {
  char digits[24];
  std::snprintf(digits, sizeof digits, "%03llu", static_cast<unsigned long long>(l));
  std::string base = entry_;
  RemoveFileExtension(base);
  // The line name is rebuilt from the file name for each channel: "rec.3dr" and channel 1 give
  // "rec001".
  ProjectNameInputs.ActualLineName = base + digits;
  if (TypedNameCarriesChannel()) {
    std::string& output = ProjectNameInputs.OutputNameInput;
    // The typed name is changed in place: the three digits of the previous channel are cut off and
    // the new ones added. This relies on the "000" appended in Run.
    output = output.substr(0, output.size() >= 3 ? output.size() - 3 : 0) + digits;
  }
  BuildImportFileNames(false, Header.FileNameFactor);
  return Open3DRadarOutput(out_, static_cast<std::int64_t>(dims_[2]));
}

bool T3DRadarHdf5Import::ImportChannels() {
  const bool perChannel = ThreeDRadarParallelSequence();
  for (std::uint64_t l = 0; l < dims_[3]; ++l) {
    // The output and geometry of channel 0 are set up in Run, so only later channels advance the
    // line position and open a new profile.
    if (perChannel && l > 0) {
      AdvanceImportLineGeometry(Header.LineIncrement);
      if (!OpenChannelOutput(l)) return false;
    }
    for (std::uint64_t m = 0; m < dims_[2]; ++m) {
      FillTrace(m, l);
      TTraceHeaderRecord& th = TraceIo.TraceHeader();
      // In a single profile the channels follow one another, and this number, counted from 1,
      // tells them apart.
      th.EnsembleNumber = static_cast<std::int32_t>(l + 1);
      // Events refer to scans, not channels, so a marker appears at the same scan in every
      // channel.
      th.Marker =
          static_cast<std::int16_t>(Lookup3DRadarEventMarker(events_, static_cast<std::int32_t>(m + 1)));
      Write3DRadarTrace(out_, Header.SamplesPerTrace);
    }
    // Each profile is committed before the next one is opened; a single profile is committed once
    // after the last channel.
    if (perChannel && !Commit3DRadarOutput(out_)) return false;
  }
  return perChannel || Commit3DRadarOutput(out_);
}

void T3DRadarHdf5Import::Run(bool& failed) {
  // Set first and cleared only after all channels are imported, so each early return reports a
  // failure.
  failed = true;
  if (ImportSettings.MultiFileCount < 1 || ImportSettings.MultiFileList.empty() ||
      ImportSettings.MultiFileList[0].empty())
    return;
  entry_ = ImportSettings.MultiFileList[0];
  if (!ReadLayout() || !ReadSetup() || !ReadSamples()) return;
  Header.StartTime = 0;
  ConversionRun.TraceIncrementMissing = true;
  if (!Begin3DRadarRun()) return;
  ProjectNameInputs.ActualLineName = entry_;
  if (ThreeDRadarParallelSequence()) {
    RemoveFileExtension(ProjectNameInputs.ActualLineName);
    // Channel 0 gets its digits here; OpenChannelOutput handles the later ones.
    ProjectNameInputs.ActualLineName += "000";
    if (TypedNameCarriesChannel()) ProjectNameInputs.OutputNameInput += "000";
  }
  BuildImportFileNames(false, Header.FileNameFactor);
  Show3DRadarImportProgress(1);
  // With one profile per channel the first holds one trace per scan; otherwise it holds the scans
  // of all channels.
  const auto firstProfileTraces =
      static_cast<std::int64_t>(dims_[2] * (ThreeDRadarParallelSequence() ? 1 : dims_[3]));
  if (!Open3DRadarOutput(out_, firstProfileTraces)) return;
  const bool imported = ImportChannels();
  // Reached after success and failure alike, since ImportChannels can return with an output not
  // committed.
  Discard3DRadarOutput(out_);
  integers_ = {};
  pairs_ = {};
  if (!imported) return;
  failed = false;
  Show3DRadarResult();
  ProcessingStatus.Close();
  ProcessingStatus.ProcessMessages();
}

} // namespace

double ThreeDRadarBinWeight(std::int32_t i, std::int32_t count) {
  // x is the distance to the nearer end, so the weights are symmetric and the outer bins get 0.
  // With 8 bins, bins 4 and 5 both have x = 3 and a weight of about 0.854.
  const double x = i <= count / 2 ? i - 1 : count - i;
  return 0.5 - 0.5 * std::cos(2 * std::numbers::pi * x / count);
}

std::int32_t Lookup3DRadarEventMarker(const T3DRadarEvents& events, std::int32_t scan) {
  for (std::size_t e = 0; e < events.ScanIndex.size(); ++e) {
    // The first event listed for a scan decides; later ones for the same scan are ignored.
    if (events.ScanIndex[e] != scan) continue;
    // This value stays if the event's category is not in the table.
    std::int32_t marker = 1;
    for (std::size_t c = 0; c < events.CategoryNumber.size(); ++c) {
      if (events.CategoryNumber[c] != events.Category[e]) continue;
      std::string text = events.CategoryDescription[c];
      if (!text.empty() && text != "None") {
        marker = 101;
        LookupMarkerCommentCode(text, marker, "");
      }
      break;
    }
    return marker;
  }
  return 0;
}

void Import3DRadarHdf5(bool& failed) {
  // A new object for each call, so no dimensions, events or samples carry over from an earlier
  // import.
  T3DRadarHdf5Import run;
  run.Run(failed);
}
