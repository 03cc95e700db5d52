/*
 * Fuses two recordings by running short inner flows on scratch profiles: each recording is
 * prepared, then each is balanced and faded, then the two are mixed and the result is copied to
 * the step's output names. The flows take their input and parameters from globals such as Header
 * and StepGlobals, so these are set up anew before each flow from values saved at entry. Within
 * the arrays of scratch names index 0 is the low-frequency profile and index 1 the high-frequency
 * one. A guard object puts the caller's globals back on return.
 */
#include "processing/DataFusion.h"

#include "datafile/FileHeader.h"
#include "datafile/FileNameRoutines.h"
#include "datafile/ProfileUtilities.h"
#include "datafile/ProjectTree.h"
#include "datafile/TraceRecord.h"
#include "graphics/TraceDrawing.h"
#include "model/EditValues.h"
#include "model/Settings.h"
#include "model/StepGlobals.h"
#include "platform/Dialogs.h"
#include "platform/Paths.h"
#include "platform/Rounding.h"
#include "processing/EditValueFiles.h"
#include "processing/InnerFlows.h"
#include "processing/SequenceMeanReference.h"
#include "processing/SequenceStepPreparation.h"
#include "processing/TwoDStepFrame.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <vector>

namespace {

// The samples of the mean reference that "normalize profiles" reads.
constexpr std::size_t kReferenceSamples = 65001;

// What the fusion changes besides its output, put back on every exit.
class TFusionContext {
public:
  // The values are copied at construction, so the object must exist before the first global is
  // changed.
  TFusionContext()
      : step_(StepGlobals), edit_(EditValueTable), files_(SequenceRunFiles),
        import_(Settings.ImportDirectory), input_(Header.DataFileNames[1]),
        second_(ProjectNameInputs.SecondDataFileName),
        secondParameter_(ProjectNameInputs.SecondDataParameterFileName),
        reference_(TraceWorkBlock(2), TraceWorkBlock(2) + kReferenceSamples) {}
  // Of Header only the input file name is put back. The other fields keep what the last header
  // read and the recording of the step left there.
  ~TFusionContext() {
    StepGlobals = step_;
    EditValueTable = edit_;
    SequenceRunFiles = files_;
    Settings.ImportDirectory = import_;
    Header.DataFileNames[1] = input_;
    ProjectNameInputs.SecondDataFileName = second_;
    ProjectNameInputs.SecondDataParameterFileName = secondParameter_;
    // The balancing builds its own mean reference; a flow's own comes back.
    std::copy(reference_.begin(), reference_.end(), TraceWorkBlock(2));
  }
  // A copy would restore the globals a second time, when it is destroyed itself.
  TFusionContext(const TFusionContext&) = delete;
  TFusionContext& operator=(const TFusionContext&) = delete;

private:
  TStepGlobals step_;
  TEditValueTable edit_;
  TSequenceRunFiles files_;
  std::string import_, input_, second_, secondParameter_;
  std::vector<float> reference_;
};

// Makes dataFile the current input with its header.
void LoadAsInput(const std::string& dataFile) {
  // The names must be in Header before the read, which is given no file name. Whatever is still
  // needed from the previous input's header has to be saved before this call.
  Header.DataFileNames[1] = dataFile;
  Header.ParameterFileName = ParameterFileNameOf(dataFile);
  Header.FourthParameterFileName = Header.ParameterFileName;
  ReadFileHeaderRecord(1, 0, 3);
}

// What the fusion needs to know of one recording, kept here because loading the next file replaces
// the header it came from.
struct TFusionFile {
  std::string Data;
  float Frequency = 0, MaxAmplitude = 0, TimeIncrement = 0, TimeRange = 0;
  std::int32_t Traces = 0;
};

TFusionFile Describe(const std::string& data) {
  TFusionFile f;
  f.Data = data;
  float mean = 0;
  std::int32_t period = 0;
  EstimateFileDominantFrequency(data, f.Frequency, f.MaxAmplitude, mean, period);
  LoadAsInput(data);
  // A nominal frequency in the file's own header is taken as it stands.
  if (Header.NominalFrequency != 0) f.Frequency = Header.NominalFrequency;
  f.TimeIncrement = Header.TimeIncrement;
  f.TimeRange = Header.TimeRange;
  f.Traces = Header.TraceCount;
  return f;
}

std::string Scratch(const std::string& name) { return ProjectScratchFile(name); }
std::string ParameterOf(const std::string& data) { return platform::ChangeFileExt(data, ".PAR"); }

// The step files set by the caller are carried across LoadInnerFlow, so the flow runs with them
// whatever loading does to that list.
bool RunFlowOn(const std::string& input, const std::vector<TInnerFlowStep>& steps, const std::string& result,
               bool& stop) {
  LoadAsInput(input);
  const std::array<std::string, kMaxFlowSteps> files = StepGlobals.SequenceStepFiles;
  LoadInnerFlow(steps);
  StepGlobals.SequenceStepFiles = files;
  return RunInnerFlow(result, ParameterOf(result), stop);
}

// Stage 1: phase, dewow, the common sampling and the other's trace count.
std::vector<TInnerFlowStep> PreparationFlow(const TStepGlobals& s, const TFusionFile& f, float dt,
                                            std::int32_t expand) {
  std::vector<TInnerFlowStep> steps;
  // The limits follow the recording: a maximum amplitude of 10000 and a frequency of 400 give 2000
  // and 600. The time increment passed is the file's own, so this step has to come before the
  // resampling.
  if (s.StepOption5 == 1) {
    steps.push_back({.Name = "correct max. phase",
                     .Options = {0, 2, 1, 1},
                     .FilterValues = {0.2f * f.MaxAmplitude, 1.5f * f.Frequency, f.TimeIncrement}});
    steps.push_back({.Name = "move starttime"});
  }
  // The window shrinks with rising frequency: 100 gives 15, which is one and a half periods if
  // frequencies are in MHz and times in ns. A frequency of 0 gives 0 instead of a division by
  // zero.
  if (s.StepOption4 == 1)
    steps.push_back({.Name = "subtract-mean(dewow)",
                     .DialogCode = 0,
                     .FilterValues = {f.Frequency > 0 ? 1500.0f / f.Frequency : 0.0f}});
  steps.push_back({.Name = "resampling", .DialogCode = 0, .Options = {0}, .FilterValues = {dt}});
  // A factor of 0 or 1 means that this recording needs no further traces, so the step is left out.
  if (expand > 1) steps.push_back({.Name = "expand", .FilterValues = {static_cast<float>(expand), 1.0f}});
  return steps;
}

// The fade of stage 2 as the points of "manual gain (y)": (time, dB).
bool WriteFade(const std::vector<std::pair<float, float>>& points, float dt) {
  // Replaces the global edit table and the step name, so the caller has to load its flow again
  // afterwards. Each point also carries its sample number: time 50 at an increment of 0.5 is
  // sample 100.
  ClearEditValueTable();
  for (const auto& [time, db] : points)
    AppendEditValue(dt > 0 ? platform::Round32(time / dt) : 0, db, time);
  StepGlobals.StepName = "manual gain (y)";
  const bool written = WriteEditValueFile("manual gain (y)", "099");
  StepGlobals.SequenceStepFiles = {};
  // Slot 1 belongs to the second step of the flow, the gain that follows "normalize profiles" at
  // slot 0.
  StepGlobals.SequenceStepFiles[1] = Scratch("ygain.099");
  return written;
}

void RemoveProfile(const std::string& data) {
  platform::DeleteFile(data);
  platform::DeleteFile(ParameterOf(data));
}

} // namespace

std::string FusionPartnerFile(const std::string& input, std::int32_t importFormat) {
  const std::string dir = ExtractDirectoryPart(input, true);
  std::string name = ExtractFileNameUpper(input);
  const auto existing = [&](const std::string& candidate) {
    const std::string path = dir + candidate;
    return platform::FileExists(path) ? path : std::string();
  };
  if (importFormat == 19) {
    if (name.size() < 4) return "";
    name[3] = name[3] == '1' ? '2' : '1';
    return existing(name);
  }
  if (name.size() < 5) return "";
  // Five from the end is the character before a dot and a three-letter extension: "LINE03.DAT"
  // gives the 3, so LINE04.DAT is tried first and then LINE02.DAT.
  const std::size_t at = name.size() - 5;
  if (!std::isdigit(static_cast<unsigned char>(name[at]))) return "";
  const int d = name[at] - '0';
  name[at] = std::to_string(d + 1)[0];
  if (std::string up = existing(name); !up.empty()) return up;
  if (d == 0) return "";
  name[at] = static_cast<char>('0' + d - 1);
  return existing(name);
}

void DataFusion(TTwoDStepArgs& args) {
  bool& stop = args.Cancel;
  stop = false;
  if (RefuseOutputOverInput(stop)) return;
  SetOutputDriveNumber();
  const TFusionContext context;
  // Running a flow changes StepGlobals, so the user's options are read from this copy and each
  // stage starts from it again.
  const TStepGlobals entry = StepGlobals;
  // The names and the history are copied now because the header reads and flows below replace
  // them.
  const std::string input = Header.DataFileNames[1];
  const std::string finalData = TraceIo.OutputDataFileName;
  const std::string finalParameter = Header.OutputParameterFileName.empty() ? ParameterFileNameOf(finalData)
                                                                            : Header.OutputParameterFileName;
  const TProcessingFlow history = Header.ProcessingFlow;

  const std::string partner = FusionPartnerFile(input, Header.ImportFormatCode);
  if (partner.empty()) {
    platform::ShowError(kFusionPartnerMissingMessage);
    stop = true;
    return;
  }
  const TFusionFile a = Describe(input), b = Describe(partner);
  const float dt = std::min(a.TimeIncrement, b.TimeIncrement);
  // With equal frequencies the input counts as the high-frequency recording.
  const bool inputIsHigh = a.Frequency >= b.Frequency;
  const TFusionFile& high = inputIsHigh ? a : b;
  const TFusionFile& low = inputIsHigh ? b : a;
  const std::int32_t nH = high.Traces, nL = std::max(low.Traces, 1);
  const std::int32_t r = platform::Round32(static_cast<double>(nH) / nL);
  // r is the whole number of low-frequency traces wanted for each existing one. With nH = 1000 and
  // nL = 260 it is 4, and 1040 traces are 40 too many, so the pair is refused; nL = 252 gives
  // 1008, which passes.
  if (r * nL - nH >= 11) {
    platform::ShowError(kFusionTraceCountMessage);
    stop = true;
    return;
  }
  const float range = high.TimeRange;
  // At most one of the factors exceeds 1: 1000 high and 250 low traces give 4 for the low profile
  // and 0 for the high one, while 1000 and 4000 give 0 and 4.
  const std::int32_t lowExpand = r, highExpand = platform::Round32(static_cast<double>(nL) / std::max(nH, 1));
  const std::string prepared[2] = {Scratch("DUMMYDA1.DAT"), Scratch("DUMMYDA2.DAT")};
  const std::string balanced[2] = {Scratch("DUMMYDALF.DAT"), Scratch("DUMMYDAHF.DAT")};
  const std::string mixed = Scratch("DUMMYDAMIX.DAT");
  // Every exit below calls this, whichever stage was reached, so some of the profiles may not have
  // been written yet or may be gone already.
  const auto cleanUp = [&] {
    for (const std::string& f : {prepared[0], prepared[1], balanced[0], balanced[1], mixed})
      RemoveProfile(f);
    platform::DeleteFile(Scratch("ygain.099"));
  };
  TOuterFlowGuard flows;
  // Stage 1: both recordings to the common sampling and trace count.
  const TFusionFile* files[2] = {&low, &high};
  for (int k = 0; k < 2; ++k) {
    StepGlobals = entry;
    StepGlobals.SequenceStepFiles = {};
    const auto steps = PreparationFlow(entry, *files[k], dt, k == 0 ? lowExpand : highExpand);
    if (!RunFlowOn(files[k]->Data, steps, prepared[k], stop)) {
      cleanUp();
      return;
    }
  }
  // Stage 2: balanced on one mean reference of both, the low frequencies
  // faded in from the top, the high ones (when asked) out towards depth.
  SequenceRunFiles.FileNames = {ExtractFileNameUpper(prepared[0]), ExtractFileNameUpper(prepared[1])};
  Settings.ImportDirectory = ExtractDirectoryPart(prepared[0], false);
  // The meeting point is a share of the high-frequency time range: 40 percent of 100 gives 40.
  const float meet = entry.StepFilterValue2 * 0.01f * range, db = entry.StepFilterValue1;
  float level = 0;
  for (int k = 0; k < 2; ++k) {
    StepGlobals = entry;
    std::vector<TInnerFlowStep> steps = {{.Name = "normalize profiles", .Options = {1}}};
    const bool fade = k == 0 || entry.StepOption6 == 1;
    if (fade) steps.push_back({.Name = "manual gain (y)"});
    LoadAsInput(prepared[k]);
    LoadInnerFlow(steps);
    // The reference is built once, from both prepared profiles, and its level is read from the
    // first step of the loaded flow. The second pass reuses that level, so both profiles are
    // balanced alike.
    if (k == 0) {
      BuildMeanReferenceTrace(1, TMeanReferenceMode::PerSampleCount, stop);
      level = StepGlobals.SequenceProcessingFlow[0].FilterValues[3];
    }
    // With db = 40, meet = 40 and range = 100 the low profile rises from -40 dB at time 0 to 0 dB
    // at 40 and stays there; the high one stays at 0 dB up to 40 and falls to -40 dB at 100.
    const std::vector<std::pair<float, float>> points =
        k == 0 ? std::vector<std::pair<float, float>>{{0.0f, -db}, {meet, 0.0f}, {range, 0.0f}}
               : std::vector<std::pair<float, float>>{{0.0f, 0.0f}, {meet, 0.0f}, {range, -db}};
    StepGlobals.SequenceStepFiles = {};
    if (fade && !WriteFade(points, dt)) {
      stop = true;
      cleanUp();
      return;
    }
    const auto files = StepGlobals.SequenceStepFiles;
    // Input and flow are loaded again because building the reference and writing the fade work on
    // the same globals. The level and the step files go in after LoadInnerFlow, so that loading
    // cannot replace them.
    LoadAsInput(prepared[k]);
    LoadInnerFlow(steps);
    StepGlobals.SequenceProcessingFlow[0].FilterValues[3] = level;
    StepGlobals.SequenceStepFiles = files;
    if (!RunInnerFlow(balanced[k], ParameterOf(balanced[k]), stop)) {
      cleanUp();
      return;
    }
    // The reference already exists by the end of the first pass, so the second pass no longer
    // needs the low profile's prepared file.
    RemoveProfile(prepared[k]);
  }
  // Stage 3: the balanced low-frequency profile mixed with the high one.
  StepGlobals = entry;
  StepGlobals.SequenceStepFiles = {};
  // The high-frequency profile is the second file of the mix; the low-frequency one is its input.
  ProjectNameInputs.SecondDataFileName = balanced[1];
  ProjectNameInputs.SecondDataParameterFileName = ParameterOf(balanced[1]);
  std::vector<TInnerFlowStep> mix = {{.Name = "mix profile", .Options = {0}}};
  if (entry.StepOption7 == 1)
    mix.push_back({.Name = "bandpassfrequency",
                   .DialogCode = 0,
                   .Options = {2, 2},
                   .FilterValues = {0, entry.StepFilterValue3, entry.StepFilterValue4}});
  if (!RunFlowOn(balanced[0], mix, mixed, stop)) {
    cleanUp();
    return;
  }
  // The result under the step's own names, its history the input's and this
  // one step.
  Header.ParameterFileName = ParameterOf(mixed);
  ReadFileHeaderRecord(1, 0, 0);
  // The step is recorded with the user's own options, not with those the mixing flow left behind.
  StepGlobals = entry;
  StepGlobals.StepDialogCode = 10;
  Header.ProcessingFlow = history;
  RecordAppliedStep(args);
  // A failed header read skips the copy. The copy must come before the clean-up, which deletes the
  // mixed profile.
  if (Header.HeaderReadFailed || !CopyProfileWithHeader(mixed, finalData, finalParameter)) stop = true;
  cleanUp();
}

void AddDataFusionRoutines(TTwoDRoutineTable& table) { table.Routines["DataFusion"] = DataFusion; }
