// The one-trace preview of the filter dialog: the input trace read by
// seeking to its record, the current step applied to it with the same
// per-trace routine the run uses, both spectra, and the reference trace or
// wavelets; the view arithmetic of the images, and the saving of the
// reference trace as a profile of its own.
#include "procdialogs/FilterDialog.h"

#include "base/NumericRoutines.h"
#include "datafile/FileHeader.h"
#include "datafile/TraceRecord.h"
#include "model/HeaderGlobals.h"
#include "model/HeaderState.h"
#include "model/Settings.h"
#include "model/StepGlobals.h"
#include "platform/BinaryFile.h"
#include "platform/Dialogs.h"
#include "platform/Paths.h"
#include "platform/SafeRewrite.h"
#include "processing/BackgroundRemoval.h"
#include "processing/DeconvolutionOperators.h"
#include "processing/NamedTraceFilter.h"
#include "processing/SpectraFilters.h"
#include "processing/TraceStatistics.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>

namespace {

// Samples sit at index 1 and up throughout, so an array of kFilterArraySize elements holds at most
// kFilterArraySize - 1 samples and element 0 stays unused.
struct TPreviewBuffers {
  TFilterArray Input{};
  TFilterArray Output{};
  TFilterArray Spectrum{};
  TFilterArray Work{};
  TFilterArray Resampled{};
  // The reference trace of the last preview (crosscorrelation, background
  // removal, extract wavelet), saved by "saves actual reference trace".
  TFilterArray Reference{};
};

// The buffers live on the heap, are made on the first call and are kept until the program ends.
// The pointer PreviewFilteredTrace hands out therefore stays valid, but its samples change with
// the next preview.
TPreviewBuffers& Buffers() {
  static auto buffers = std::make_unique<TPreviewBuffers>();
  return *buffers;
}

// Images and views are numbered 1 to 6 as in the form, while the arrays start at 0; neither
// accessor checks the number.
TTraceImage& Image(int k) { return FilterDialog.Images[static_cast<std::size_t>(k - 1)]; }
TTraceImageScale& View(int k) { return TracePreview.TraceImageScales[static_cast<std::size_t>(k - 1)]; }

bool OneOf(const std::string& s, std::initializer_list<const char*> names) {
  for (const char* n : names)
    if (s == n) return true;
  return false;
}

// Copies the whole array, so trace must point to at least kFilterArraySize floats, as the Input
// and Output buffers do. The copy in Work keeps the caller's trace unchanged by the transform.
void DrawSpectrum(const float* trace, int image, std::int32_t samples) {
  auto& b = Buffers();
  const std::int32_t n = NextPowerOfTwo(samples);
  // Indexing from 1 needs n + 1 elements: n = 1024 takes 1025. When that does not fit, or the
  // transform fails, the image keeps its earlier picture.
  if (n + 1 > kFilterArraySize) return;
  std::copy(trace, trace + kFilterArraySize, b.Work.begin());
  std::fill(b.Spectrum.begin(), b.Spectrum.end(), 0.0f);
  float df = 0;
  if (!AmplitudeSpectrum(b.Work, b.Spectrum, n, df, Header.TimeIncrement)) return;
  float maximum = 0;
  // Half of the n points are drawn, 512 for n = 1024, with df as the step of the frequency axis.
  DrawProcessingTrace(b.Spectrum.data(), Image(image), n / 2, maximum, true, true, image, true, df, 0);
}

// Prepares the reference of the steps that build one from the file.
void PrepareReference(platform::TBinaryFile& file) {
  auto& b = Buffers();
  const std::string& step = StepGlobals.StepName;
  float meanAbs = 0;
  std::int32_t length = 0;
  if (OneOf(step, {"crosscorrelation", "extract wavelet"}))
    BuildAverageTraceOfRange(b.Reference.data(), file, length, true, &Image(5), meanAbs);
  else if (step == "background removal")
    BuildAverageTraceOfRange(b.Reference.data(), file, length, false, &Image(5), meanAbs);
  else if (step == "shaping")
    DesignShapingFilterForStep();
  else
    return;
  // The extracted wavelet has its own length, which becomes the header's sample count so that the
  // output is drawn with it. PreviewFilterOnTrace puts the header back at its end.
  FilterDialog.ShapingWaveletLength = step == "extract wavelet" ? length : FilterDialog.ShapingWaveletLength;
  if (step == "extract wavelet") Header.SamplesPerTrace = std::max(0, length);
}

// Without a hook the dialog counts as cancelled, so callers leave before they touch a file.
int RunFilterFileDialog(TFilterFileDialog& d) {
  return platform::Dialogs::RunModal(d.Name, [&d] {
    return FilterDialog.Hooks.ExecuteFileDialog ? FilterDialog.Hooks.ExecuteFileDialog(d)
                                                : static_cast<int>(platform::mrCancel);
  });
}

} // namespace

// Replaces the whole preview state, so zooms and first samples go back to their defaults; the
// images are redrawn only by the next preview.
void ResetPreviewView() { TracePreview = TTracePreviewGlobals{}; }

// Runs in a fixed order: read the header, read the trace, draw it, build the reference, apply the
// step, draw the result. The file stays open until the end because the reference and the amplitude
// scan read from it too.
void PreviewFilterOnTrace(bool& error) {
  error = false;
  auto& b = Buffers();
  auto& g = StepGlobals;
  if (Header.DataFileNames[1].empty()) {
    error = true;
    return;
  }
  SaveHeaderState();
  // The trace number is held within 1 to TraceCount, and at 1 for a count of zero. The check is
  // repeated after the header is read, since the file may hold another number of traces.
  if (FilterDialog.ReferenceTraceNumber <= 0) FilterDialog.ReferenceTraceNumber = 1;
  if (FilterDialog.ReferenceTraceNumber > Header.TraceCount)
    FilterDialog.ReferenceTraceNumber = std::max(1, Header.TraceCount);
  Header.ParameterFileName = ParameterFileNameOf(Header.DataFileNames[1]);
  ReadFileHeaderRecord(1, 1, 0);
  // The trace read below is described by the file just read.
  SaveHeaderState();
  if (FilterDialog.ReferenceTraceNumber > Header.TraceCount)
    FilterDialog.ReferenceTraceNumber = std::max(1, Header.TraceCount);
  platform::TBinaryFile file;
  file.Assign(Header.DataFileNames[1]);
  const int recordLength = TraceRecordLength();
  if (Header.HeaderReadFailed || !file.OpenRead(1)) {
    platform::ShowError("error during reading file " + Header.DataFileNames[1]);
    error = true;
    return;
  }
  // Trace numbers start at 1, so trace 3 begins after two records. The 64-bit product keeps the
  // offset right in files beyond 2 GB.
  file.SeekBytes(std::int64_t(FilterDialog.ReferenceTraceNumber - 1) * recordLength);
  // Cleared buffers leave zeros behind the last sample, so nothing of a longer earlier trace
  // reaches the spectrum or the filter.
  std::fill(b.Input.begin(), b.Input.end(), 0.0f);
  std::fill(b.Output.begin(), b.Output.end(), 0.0f);
  std::fill(b.Reference.begin(), b.Reference.end(), 0.0f);
  const std::int32_t samples = std::min(HeaderState.SavedSamples, kFilterArraySize - 1);
  ReadTraceRecord(file, b.Input.data(), samples);
  float traceMax = 0;
  DrawProcessingTrace(b.Input.data(), Image(1), samples, traceMax, true, false, 1, false,
                      HeaderState.SavedTimeIncrement, Header.StartTime);
  DrawSpectrum(b.Input.data(), 3, Header.SamplesPerTrace);
  if (!g.StepName.empty()) {
    PrepareReference(file);
    // These steps turn the trace into a spectrum with half as many values: 1024 samples give 512.
    if (OneOf(g.StepName, {"trace-spectrum", "trace phase-spectrum"})) Header.SamplesPerTrace = samples / 2;
    if (g.StepName == "medianfilter") {
      // The second value is a percentage, capped at 100, and the third becomes the absolute
      // threshold derived from the scanned maximum. With a maximum of 5000 and 20 percent it is
      // 0.01 * 5000 * 20 = 1000; a percentage of zero or less gives 0.
      if (g.StepFilterValue2 > 0) {
        g.StepFilterValue3 = 0;
        g.StepFilterValue2 = std::min(g.StepFilterValue2, 100.0f);
        ScanFileMaxAmplitude(file, g.StepFilterValue3, 1);
        g.StepFilterValue3 = 0.01f * g.StepFilterValue3 * g.StepFilterValue2;
      } else {
        g.StepFilterValue3 = 0;
      }
    }
    std::fill(b.Output.begin() + 1, b.Output.end(), 0.0f);
    // PrepareReference has already built the wavelet, so it is the result itself and no filter
    // runs.
    if (g.StepName == "extract wavelet") {
      b.Output = b.Reference;
    } else {
      bool known = true, ownScale = false;
      float referenceNorm = 0;
      std::int32_t window = 0;
      // The filter works on a copy, so the input trace in the buffers stays as it was read.
      auto input = b.Input;
      ApplyNamedTraceFilter(input.data(), b.Output.data(), b.Reference.data(),
                            FilterDialog.ReferenceTraceNumber, known, ownScale, true, referenceNorm, window);
      FilterDialog.NormaliseFilteredTrace = ownScale;
    }
    if (Header.SamplesPerTrace > 0) {
      // The step may have changed the sample count, so it is taken from the header again and
      // limited to the array.
      const std::int32_t n = std::min(Header.SamplesPerTrace, kFilterArraySize - 1);
      float maximum = traceMax;
      DrawProcessingTrace(b.Output.data(), Image(2), n, maximum, FilterDialog.NormaliseFilteredTrace, false,
                          2, false, Header.TimeIncrement, Header.StartTime);
      // These results are spectra or instantaneous attributes already; image 4 is not redrawn for
      // them.
      if (!OneOf(g.StepName, {"trace-spectrum", "trace phase-spectrum", "instant.frequency",
                              "instant.phase/2Pi", "instant.phase/cont."}))
        DrawSpectrum(b.Output.data(), 4, n);
    }
  }
  file.Close();
  // Undoes the sample counts set for the spectra and the wavelet; without it the next user of
  // Header would see the preview's length.
  RestoreHeaderState();
}

const float* PreviewFilteredTrace() { return Buffers().Output.data(); }

void UpDownClick(int upDown, int position) {
  // Position 0 gives factor 1 and every 5 positions add 1, so 5 gives 2 and 10 gives 3. For the
  // spectra -5 gives 0.5; the traces use the reciprocal, so there 5 gives 0.5 and -5 gives 2.
  const float x = std::abs(position) / 5.0f + 1;
  auto zoomOf = [](float z) { return z > 0 ? z : 1.0f; };
  switch (upDown) {
  case 1: {
    const float z = zoomOf(position < 0 ? 1 / x : x);
    View(3).TimeZoom = View(4).TimeZoom = z;
    break;
  }
  case 2: {
    const float z = zoomOf(position < 0 ? x : 1 / x);
    View(1).TimeZoom = View(2).TimeZoom = View(5).TimeZoom = z;
    break;
  }
  case 4:
    View(1).FirstSample = View(2).FirstSample = View(5).FirstSample = std::max(1, position);
    break;
  case 5:
    View(3).FirstSample = View(4).FirstSample = std::max(1, position);
    break;
  default:
    return;
  }
  bool error = false;
  PreviewFilterOnTrace(error);
}

// Inverts the linear scale of the image: with origin pixel 40, origin value 0 and 0.5 units per
// pixel, x = 140 reads 50. Images 3 and 4 carry the frequency unit on x, the others the time unit
// on y.
void PreviewMouseMove(int image, int x, int y) {
  if (image < 1 || image > 6) return;
  const TTraceImageScale& v = View(image);
  const double vx = (x - v.XOriginPixel) * v.XUnitsPerPixel + v.XOriginValue;
  const double vy = (y - v.YOriginPixel) * v.YUnitsPerPixel + v.YOriginValue;
  const bool spectrum = image == 3 || image == 4;
  auto format = [](double value, bool isX) {
    const double a = std::abs(value);
    // Larger values get fewer decimals: 1500 shows one, 250 shows two on x but three on y, 50
    // shows three and 5 shows five.
    int decimals = 5;
    if (a > 1000)
      decimals = 1;
    else if (isX && a > 100)
      decimals = 2;
    else if (a > 10)
      decimals = 3;
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.*f", decimals, value);
    return std::string(buf);
  };
  FilterDialog.Controls.Coordinates[0] = format(vx, true) + (spectrum ? " " + Header.FrequencyDimension : "");
  FilterDialog.Controls.Coordinates[1] = format(vy, false) + (spectrum ? "" : " " + Header.TimeDimension);
  if (FilterDialog.Hooks.ControlsChanged) FilterDialog.Hooks.ControlsChanged();
}

void InputSpectrumClick(int x) {
  const std::string& step = FilterDialog.Controls.CheckedStep;
  if (!OneOf(step, {"bandpassfrequency", "bandpassbutterworth", "notchfilter/frequ.", "filter/timedependent",
                    "spectral whitening"}))
    return;
  const TTraceImageScale& v = View(3);
  const float f = static_cast<float>((x - v.XOriginPixel) * v.XUnitsPerPixel + v.XOriginValue);
  for (int i = 0; i < 4; ++i) {
    // The first focused field takes the clicked frequency, and the loop ends there. With no field
    // focused the click does nothing.
    if (!FilterDialog.FilterEditFocused[i]) continue;
    StepGlobals.StepFilterValue(i + 1) = f;
    ShowProcessingParameters();
    bool error = false;
    PreviewFilterOnTrace(error);
    if (FilterDialog.Hooks.ControlsChanged) FilterDialog.Hooks.ControlsChanged();
    return;
  }
}

void ReadExternalTraceFile(int image, int flag) {
  auto& b = Buffers();
  TFilterFileDialog& d = FilterDialog.OpenFileDialog1;
  d.InitialDir = Settings.ProjectDirectory;
  d.Filter = "data(*.??t)|*.??t";
  d.FileName.clear();
  d.Save = d.Multiple = false;
  d.DefaultExt.clear();
  d.Title = flag == 1                                                   ? "input wavelet file"
            : FilterDialog.Controls.CheckedStep == "background removal" ? "external trace"
                                                                        : "desired wavelet file";
  if (image == 6) FilterDialog.Controls.DesiredVisible = true;
  const int result = RunFilterFileDialog(d);
  if (result != platform::mrOk || d.FileName.empty()) {
    d.Title.clear();
    return;
  }
  const std::string chosen = d.FileName;
  // Kept before the header read below replaces Header with the description of the chosen file.
  const float primaryIncrement = HeaderState.SavedTimeIncrement;
  Header.ParameterFileName = ParameterFileNameOf(chosen);
  ReadFileHeaderRecord(1, 1, 0);
  platform::TBinaryFile file;
  file.Assign(chosen);
  if (Header.HeaderReadFailed || !file.OpenRead(1)) {
    platform::ShowError("error during reading file " + chosen);
    // The primary line's header must be loaded again on this path as well, or the dialog would go
    // on with the values of the file that failed.
    Header.ParameterFileName = ParameterFileNameOf(Header.DataFileNames[1]);
    ReadFileHeaderRecord(1, 1, 0);
    d.Title.clear();
    return;
  }
  std::fill(b.Work.begin(), b.Work.end(), 0.0f);
  std::int32_t length = std::min(Header.SamplesPerTrace, kMaxWaveletSamples);
  ReadTraceRecord(file, b.Work.data(), length);
  file.Close();
  float increment = Header.TimeIncrement;
  // A wavelet with another time increment is brought to that of the primary line. 1000 samples at
  // 0.1 become 1000 * 0.1 / 0.2 = 500 samples at 0.2.
  if (primaryIncrement > 0 && increment != primaryIncrement) {
    length = std::min<std::int32_t>(
        static_cast<std::int32_t>(std::lround(Header.SamplesPerTrace * increment / primaryIncrement)),
        kMaxWaveletSamples);
    std::fill(b.Resampled.begin(), b.Resampled.end(), 0.0f);
    ResampleTraceLinear(b.Work, b.Resampled, length, primaryIncrement, increment);
    b.Work = b.Resampled;
    increment = primaryIncrement;
  }
  auto& buffer = FilterDialog.WaveletBuffers[flag == 1 ? 2 : 1];
  // Assigning the full size clears the tail, so a short wavelet leaves nothing of a longer one
  // loaded before. Samples start at index 1.
  buffer.assign(kMaxWaveletSamples + 1, 0.0);
  for (std::int32_t i = 1; i <= length; ++i)
    buffer[static_cast<std::size_t>(i)] = b.Work[static_cast<std::size_t>(i)];
  // The run reads the wavelets (and the external background trace) where
  // the processing engine keeps them.
  if (flag == 1) {
    FilterDialog.InputWaveletLength = length;
    FilterDialog.InputWaveletIncrement = increment;
    Shaping.InputWaveletSamples = buffer;
    Shaping.InputWaveletLength = length;
  } else if (FilterDialog.Controls.CheckedStep == "background removal") {
    FilterDialog.DesiredWaveletLength = length;
    FilterDialog.DesiredWaveletIncrement = increment;
    BackgroundRemoval.ExternalBackgroundSamples = buffer;
    BackgroundRemoval.ExternalBackgroundLength = length;
  } else {
    FilterDialog.DesiredWaveletLength = length;
    FilterDialog.DesiredWaveletIncrement = increment;
    Shaping.DesiredWaveletSamples = buffer;
    Shaping.DesiredWaveletLength = length;
  }
  float maximum = 0;
  DrawProcessingTrace(b.Work.data(), Image(image), length, maximum, true, false, image, false, increment,
                      Header.StartTime);
  Header.ParameterFileName = ParameterFileNameOf(Header.DataFileNames[1]);
  ReadFileHeaderRecord(1, 1, 0);
  d.Title.clear();
}

void LoadShapingWaveletsClick() {
  if (FilterDialog.Controls.CheckedStep == "background removal") {
    ReadExternalTraceFile(5, 0);
  } else {
    // The desired wavelet is asked for first, then the input wavelet. Cancelling the first dialog
    // does not skip the second.
    ReadExternalTraceFile(6, 0);
    ReadExternalTraceFile(5, 1);
  }
  if (FilterDialog.Hooks.ControlsChanged) FilterDialog.Hooks.ControlsChanged();
}

void SaveReferenceTraceClick() {
  TFilterFileDialog& d = FilterDialog.SaveDialog1;
  d.InitialDir = platform::JoinPath(Settings.ProjectDirectory, "procdata") + "/";
  d.Filter = "reference trace(*.00t)|*.00t";
  d.FileName.clear();
  d.DefaultExt = "DAT";
  d.Save = true;
  d.Multiple = false;
  const int result = RunFilterFileDialog(d);
  if (result != platform::mrOk || d.FileName.empty()) return;
  bool error = false;
  // Runs the preview again so that the reference buffer belongs to the current step, its values
  // and the chosen trace.
  PreviewFilterOnTrace(error);
  const std::string target = d.FileName;
  // The parameter file takes the target's name with the last character replaced: ref.00t goes with
  // ref.00R.
  Header.OutputParameterFileName = target.substr(0, target.size() - 1) + "R";
  // The trace goes to a scratch file first; only a whole trace is put in
  // place together with its parameter file.
  const std::string scratch = platform::UniqueScratchName(target);
  platform::TBinaryFile file;
  file.Assign(scratch);
  const int recordLength = TraceRecordLength();
  bool failed = !file.Create(1);
  if (!failed)
    WriteTraceRecord(file, Buffers().Reference.data(), TraceIo.TraceHeaderRecord, Header.SamplesPerTrace,
                     scratch, recordLength, failed);
  file.Close();
  if (failed) {
    platform::DeleteFile(scratch);
    platform::ShowError("error during writing the reference trace " + target);
    return;
  }
  const std::int32_t traces = Header.TraceCount;
  // The parameter file must describe a profile of one trace. The real count returns right after
  // the commit, whatever its result.
  Header.TraceCount = 1;
  const TPairCommit commit = CommitDataWithParameterFile(scratch, target, Header.OutputParameterFileName);
  Header.TraceCount = traces;
  if (commit == TPairCommit::DataFailed)
    platform::ShowError("error during writing the reference trace " + target);
}
