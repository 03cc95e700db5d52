/*
 * Asks for everything the steps of a flow need before a run starts, so that the run itself need
 * not stop for it. CollectSequenceStepInputs walks the window's item texts, and AskForItem picks
 * the question from the beginning of the text and the options in the matching flow record. Chosen
 * file names mostly go into SequenceStepFiles at the step's own index, while wavelets are read at
 * once into Shaping. Two flags steer the walk: abort forbids the run but lets the questions go on,
 * and endWalk stops them immediately.
 */
#include "base/TextRoutines.h"
#include "datafile/FileHeader.h"
#include "datafile/ProjectTree.h"
#include "datafile/TraceRecord.h"
#include "model/HeaderState.h"
#include "model/ProcessingStatus.h"
#include "model/Settings.h"
#include "model/StepGlobals.h"
#include "platform/Dialogs.h"
#include "procdialogs/SequenceWindow.h"
#include "processing/DeconvolutionOperators.h"
#include "processing/ProcessingFlowFiles.h"
#include "processing/SequenceExecutor.h"
#include "processing/SequenceMeanReference.h"

#include <cstring>
#include <vector>

namespace {

// Samples are stored from index 1, so 65001 places hold at most 65000 samples.
constexpr std::size_t kWaveletArraySize = 65001;

// Takes the item number, counted from 1, so the same i fits both the item text and the flow entry.
const TProcessingStepRecord& Entry(int i) {
  return StepGlobals.SequenceProcessingFlow[static_cast<std::size_t>(i - 1)];
}

// The item text begins with the step name.
bool Is(const std::string& item, const char* name) { return TextStartsWith(item, name); }

bool EndsWith(const std::string& text, const std::string& tail) {
  return text.size() >= tail.size() && text.compare(text.size() - tail.size(), tail.size(), tail) == 0;
}

// Shows OpenDialog1 with the filter; the chosen file, or "" after a cancel.
std::string AskFile(const std::string& filter, const std::string& initialDir = Settings.ProjectDirectory,
                    const std::string& defaultExt = "") {
  // The dialog is shared with the batch and flow choices, so each field used is set anew; Multiple
  // in particular may still be true from there.
  TFlowFileDialog& d = ProcessingFlowFiles.OpenDialog1;
  d.Title = "filechoice";
  d.Filter = filter;
  d.InitialDir = initialDir;
  d.DefaultExt = defaultExt;
  d.Multiple = false;
  return RunSequenceFileDialog("OpenDialog1", d) ? d.FileName : "";
}

void AskStepFile(int i, const std::string& filter, bool& abort) {
  const std::string file = AskFile(filter);
  StepGlobals.SequenceStepFiles[static_cast<std::size_t>(i - 1)] = file;
  // A cancel sets abort and nothing here sets it back, so one missing file prevents the run
  // although later steps are still asked about.
  if (file.empty()) abort = true;
}

// Source 0 asks for a model file, 1 for an adaptation file and any other value for a velocity
// file; the answer goes into the step's slot in each case.
void AskVelocitySource(int i, std::int32_t source, bool& abort) {
  const std::string rohdata = ProjectSubdirectory(Settings.ProjectDirectory, "ROHDATA") + "/";
  std::string file;
  if (source == 0)
    file = AskFile("2D-models(*.2DM)|*.2DM", rohdata, "2DM");
  else if (source == 1)
    file = AskFile("adaptations(*.hyp)|*.hyp", rohdata, "HYP");
  else
    file = AskFile("Korvex velocity file(*.??t)|*.??t", rohdata, "??t");
  StepGlobals.SequenceStepFiles[static_cast<std::size_t>(i - 1)] = file;
  if (file.empty()) abort = true;
}

void AskMarkerIncrements(int i) {
  SequenceWindow.MarkerIncrementChoice = 0;
  platform::Dialogs::RunModal("MarkerIncrements", [] { return static_cast<int>(platform::mrOk); });
  // A reference, so the assignments below set the executor's mode directly. Only choice 1 needs a
  // file, and cancelling that question falls back to mode 0 instead of aborting the sequence.
  std::int32_t& mode = SequenceExecutor.MarkerIncrementMode;
  mode = SequenceWindow.MarkerIncrementChoice;
  if (mode != 1) return;
  const std::string file = AskFile("marker(*.mar)|*.mar");
  StepGlobals.SequenceStepFiles[static_cast<std::size_t>(i - 1)] = file;
  if (file.empty()) mode = 0;
}

// Reads the first trace of a wavelet file chosen in OpenFileDialog1; false
// when the file cannot be read (error box shown). Cancel leaves the wavelet.
bool ReadWavelet(const char* title, std::vector<double>& samples, std::int32_t& length, float& interval) {
  TFlowFileDialog& d = ProcessingFlowFiles.OpenFileDialog1;
  d.Title = title;
  d.Filter = "data(*.??t)|*.??t";
  d.InitialDir = Settings.ProjectDirectory;
  d.DefaultExt.clear();
  d.Multiple = false;
  if (!RunSequenceFileDialog("OpenFileDialog1", d)) return true;
  // This replaces the input profile's parameter name and header, so callers have to load the input
  // again before they process it.
  Header.ParameterFileName = ParameterFileNameOf(d.FileName);
  ReadFileHeaderRecord(1, 1, 0);
  platform::TBinaryFile file(d.FileName);
  if (Header.HeaderReadFailed || !file.OpenRead(TraceRecordLength())) {
    platform::ShowError("error during reading file " + d.FileName);
    return false;
  }
  std::vector<float> trace(kWaveletArraySize, 0.0f);
  // Limited to one less than the array size, because the samples fill places 1 to n and the last
  // valid index is 65000.
  const std::int32_t n = std::min<std::int32_t>(Header.SamplesPerTrace, kWaveletArraySize - 1);
  ReadTraceRecord(file, trace.data(), n); // fills [1..n]
  if (TraceIo.TraceReadShort) {
    platform::ShowError("error during reading file " + d.FileName);
    return false;
  }
  // Touched only after a complete read, so an unreadable file leaves the earlier wavelet as it
  // was. The array keeps its full size, and length tells how much of it counts.
  if (samples.size() < kWaveletArraySize) samples.assign(kWaveletArraySize, 0.0);
  length = n;
  for (std::int32_t k = 1; k <= n; ++k)
    samples[static_cast<std::size_t>(k)] = trace[static_cast<std::size_t>(k)];
  interval = Header.TimeIncrement;
  return true;
}

// The wavelet questions; endWalk when the desired wavelet is unreadable.
void AskWavelets(bool shaping, bool externalTrace, bool& abort, bool& endWalk) {
  TShapingGlobals& s = Shaping;
  // An unreadable desired wavelet ends the walk, while an unreadable input wavelet just sets
  // abort. Cancelling either dialog counts as success and keeps the wavelet already loaded.
  if (!ReadWavelet(externalTrace ? "external trace" : "desired wavelet file", s.DesiredWaveletSamples,
                   s.DesiredWaveletLength, SequenceExecutor.DesiredWaveletInterval)) {
    abort = true;
    endWalk = true;
    return;
  }
  if (shaping && !ReadWavelet("input wavelet file", s.InputWaveletSamples, s.InputWaveletLength,
                              SequenceExecutor.InputWaveletInterval))
    abort = true;
}

// Case 17: the reference level of "normalize profiles".
void PrepareNormalizeReference(bool& abort) {
  const THeaderGlobals input = Header;
  BuildMeanReferenceTrace(1, TMeanReferenceMode::PerProfileCount, abort);
  // The runs decode the input's header again; the names must be the input's.
  Header = input;
}

// One item; endWalk ends the walk at once.
void AskForItem(int i, bool& abort, bool& endWalk) {
  // The first matching test decides, and each one compares only the beginning of the text. Longer
  // names therefore match shorter ones, which is why "remove" and "move" exclude the steps that
  // need no file.
  const std::string& item = SequenceWindow.Items[static_cast<std::size_t>(i)];
  if (item.empty()) return;
  const TProcessingStepRecord& e = Entry(i);
  std::int16_t o[9]; // copied out of the packed record before use
  std::memcpy(o, e.Options, sizeof o);
  if (Is(item, "manual gain (y)")) return AskStepFile(i, "ygain(ygain.*)|ygain.*", abort);
  if (Is(item, "manual gain (x)")) return AskStepFile(i, "xgain(xgain.*)|xgain.*", abort);
  // The ending "auto" comes from OptionWords, which adds it when the second option is 1.
  if ((Is(item, "static correction") && !EndsWith(item, "auto")) || Is(item, "correct for 2 layers"))
    return AskStepFile(i, "correct(correct.*)|correct.*", abort);
  if (Is(item, "muting")) return AskStepFile(i, "correct(muting.*)|muting.*", abort);
  if (Is(item, "reverse polarity")) return AskStepFile(i, "reverse polarity(reverse.*)|reverse.*", abort);
  if (Is(item, "swap 2 timeblocks"))
    return AskStepFile(i, "swap 2 timeblocks(swap2blocks.*)|swap2blocks.*", abort);
  if (Is(item, "remove") && !Is(item, "remove zero traces") && !Is(item, "remove header gain") &&
      !Is(item, "remove idle traces"))
    return AskStepFile(i, "remove(remove.*)|remove.*", abort);
  if (Is(item, "move") && !Is(item, "move starttime")) return AskStepFile(i, "move(move.*)|move.*", abort);
  if (Is(item, "insert zero traces")) return AskStepFile(i, "insert zero traces(insert0.*)|insert0.*", abort);
  if (Is(item, "set to zero")) return AskStepFile(i, "set to zero(setzero.*)|setzero.*", abort);
  // Also matches "fk filter-lineparts" and "fk filter-sequence". With a fifth option from 2 to 5
  // no filter file is asked for.
  if (Is(item, "fk filter") && !(o[4] >= 2 && o[4] <= 5))
    return AskStepFile(i, "fkfilter(fkfilt.*)|fkfilt.*", abort);
  if (Is(item, "2D-Walsh filter")) return AskStepFile(i, "2D-Walshfilter(Walsh2D.*)|Walsh2D.*", abort);
  if (Is(item, "correct 3Dtopography") && o[1] != 1) {
    // This name goes into ProjectNameInputs and not into the step's slot.
    ProjectNameInputs.TopographyFileName = AskFile("3D-topography(top*.*)|top*.*");
    if (ProjectNameInputs.TopographyFileName.empty()) abort = true;
    return;
  }
  if (Is(item, "markerinterpol")) return AskMarkerIncrements(i);
  if (Is(item, "VSP corridor stack")) return AskStepFile(i, "1D-velocity file(*.vel)|*.vel", abort);
  if ((Is(item, "timedepth conversion") && o[2] != 1) || Is(item, "Kirchhoff 2D-veloc") ||
      Is(item, "diffraction 2D-veloc") || Is(item, "FD-migration") ||
      (Is(item, "prestack migration") && o[0] != 0))
    return AskVelocitySource(i, o[1], abort);
  if (Is(item, "3D-Kirchh. 2D-vel.")) {
    // Folds the option into the three sources of AskVelocitySource: 0 and 2 give 0, 1 and 3 give
    // 1, anything else gives 2.
    const std::int32_t source = o[1] == 0 || o[1] == 2 ? 0 : o[1] == 1 || o[1] == 3 ? 1 : 2;
    return AskVelocitySource(i, source, abort);
  }
  if (Is(item, "normalize profiles")) {
    // The reference is built from the profiles in the run's list, so the step is accepted only as
    // the first item; elsewhere the walk ends with abort set.
    if (i == 1) return PrepareNormalizeReference(abort);
    platform::ShowError(kNormalizeFirstMessage);
    abort = true;
    endWalk = true;
    return;
  }
  if (Is(item, "shaping")) return AskWavelets(true, false, abort, endWalk);
  // Here only the desired wavelet is read, titled as an external trace for "background removal";
  // the input wavelet belongs to "shaping" alone.
  if ((Is(item, "deconvolution/shap.") && o[0] == 3) || (Is(item, "background removal") && o[0] == 4))
    AskWavelets(false, Is(item, "background removal"), abort, endWalk);
}

} // namespace

// Sets abort when a file is missing or a step is not allowed. The caller must have the first
// profile loaded and the file list filled, and should load the input again afterwards.
void CollectSequenceStepInputs(bool& abort) {
  // Emptied first so that a step cannot pick up a file chosen for an earlier flow.
  for (auto& f : StepGlobals.SequenceStepFiles)
    f.clear();
  abort = false;
  // The questions go by the item texts, so these have to be rebuilt from the current flow first.
  FormatSequenceStepList(1);
  bool endWalk = false;
  for (int i = 1; i <= kMaxFlowSteps && !endWalk; ++i)
    AskForItem(i, abort, endWalk);
  if (endWalk) return;
  // Checks the whole flow without stopping at the first hit, so every step that is not allowed
  // gets its own message. "data fusion" is accepted only as item 1.
  for (int i = 1; i <= kMaxFlowSteps; ++i) {
    const std::string& item = SequenceWindow.Items[static_cast<std::size_t>(i)];
    if (item.empty()) continue;
    bool excluded = false;
    IsStepExcludedFromSequence(StepRecordName(Entry(i)), excluded, true);
    if (excluded) {
      abort = true;
      platform::ShowErrorOk("processing step " + item + " not availabe for sequence processing");
    }
    if (i > 1 && Is(item, "data fusion")) {
      platform::ShowErrorOk(std::string("processing step ") + "data fusion" +
                            " must be at the first place within the sequence processing");
      abort = true;
    }
  }
}
