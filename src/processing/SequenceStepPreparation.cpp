/*
 * Turns a loaded flow step into one that can be dispatched, by filling the global tables and
 * parameters the step will read. The step file comes first, as edit values or as a velocity
 * source; then the step's name decides what is taken from the input profile, and last the input of
 * an fk part filter is noted. Data passes almost wholly through globals: the current step's
 * options and filter values, the edit value table, the header and the shaping wavelets. Some
 * branches rename the step or overwrite its parameters, so the order of the stages matters.
 */
#include "processing/SequenceStepPreparation.h"

#include "processing/EditValueFiles.h"

#include "base/TextRoutines.h"
#include "datafile/FileHeader.h"
#include "datafile/FileNameRoutines.h"
#include "datafile/ProfileRange.h"
#include "datafile/ProjectTree.h"
#include "datafile/TraceHeaderArrays.h"
#include "datafile/TraceRecord.h"
#include "interpretation/AdaptationFiles.h"
#include "model/EditValues.h"
#include "model/HeaderState.h"
#include "model/Settings.h"
#include "model/StepGlobals.h"
#include "platform/Dialogs.h"
#include "platform/FloatText.h"
#include "platform/Paths.h"
#include "platform/Rounding.h"
#include "platform/TextFile.h"
#include "processing/DeconvolutionOperators.h"
#include "processing/SequenceExecutor.h"
#include "processing/SpectraFilters.h"
#include "processing/TraceStatistics.h"
#include "processing/VelocityFile2D.h"
#include "signal/VelocityFile1D.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <vector>

namespace {

// Stage 3: the step file as edit values or as the step's velocity source.
void PrepareStepFile(std::int32_t i, bool& stop) {
  TStepGlobals& g = StepGlobals;
  const std::string& file = g.SequenceStepFiles[static_cast<std::size_t>(i - 1)];
  if (g.StepName == "VSP corridor stack") {
    VelocityFunctions.ModelFileName = file;
    return;
  }
  if (!StepNeedsVelocityFile()) {
    // The marker interpolation reads its step file as its marker file; the
    // other steps take their edit values from theirs.
    if (!file.empty() && g.StepName != "markerinterpol") ReadEditValueFile(file);
    return;
  }
  // The source decides how the step file is read: 2 and 3 hand it on as a finished 2D file, 0
  // reads it as a list of models, other values as adaptations. "3D-Kirchh. 2D-vel." differs, since
  // its source 2 is a model list too.
  const std::int32_t source = g.StepOption2;
  if ((source == 2 || source == 3) && g.StepName != "3D-Kirchh. 2D-vel.") {
    ProjectNameInputs.SecondDataFileName = file;
    if (g.StepName == "FD-migration") {
      // The converter leaves the globals describing the file it wrote.
      const THeaderGlobals input = Header;
      const TProfileRangeGlobals range = ProfileRange;
      if (!ConvertVelocityModel2DToDataGrid(
              file, DefaultVelocityFile2DName(), Header.TraceCount, ProfileRange.ProfileStart, 0,
              Header.TraceIncrement, Header.TimeIncrement, Header.SamplesPerTrace, Header.TimeDimension))
        stop = true;
      // Restored after a failed conversion as well, so the stages that follow still see the
      // input's trace count and sampling.
      Header = input;
      ProfileRange = range;
    }
    return;
  }
  auto& models = VelocityFunctions;
  bool failed = false;
  if (source == 0 || (source == 2 && g.StepName == "3D-Kirchh. 2D-vel.")) {
    ReadModelListFile2D(models.TwoDModelFileNames, models.TwoDModelFileCount, file, failed);
  } else {
    // The step file's adaptations are the velocities, as picked by hand.
    float xWeight = 0;
    ReadAdaptationFile(file, failed, xWeight, true);
  }
  if (failed) {
    stop = true;
    return;
  }
  TStatusMemo& memo = ProcessingStatus.Memo1;
  memo.Clear();
  ProcessingStatus.StatusMemoLine = 0;
  const std::string velocityFile = DefaultVelocityFile2DName();
  memo.Add("generate 2D-velocity file");
  memo.Add("from input file: " + Header.DataFileNames[1]);
  memo.Add("velocity file: " + velocityFile);
  ProcessingStatus.StatusMemoLine += 3;
  GenerateVelocityFile2D(velocityFile, source, memo, false, 0, true, true, g.StepName != "FD-migration");
  // The step itself clears the cancel flag when it starts: a Cancel pressed
  // while the velocities were made must stop the step here.
  if (ProcessingStatus.CancelRequested) stop = true;
}

// Saves the input's trace and sample counts and puts the smallest and largest trace distance into
// filter values 2 and 3. When the distances cannot be determined, the filter values stay as loaded
// and stop is set.
void PrepareEquidistantTraces(const std::string& input, bool& stop) {
  HeaderState.SavedTraces = Header.TraceCount;
  HeaderState.SavedSamples = Header.SamplesPerTrace;
  double minimum = 0, maximum = 0;
  bool failed = false;
  GetTraceDistanceRange(input, minimum, maximum, failed);
  if (failed) {
    stop = true;
    return;
  }
  StepGlobals.StepFilterValue2 = static_cast<float>(minimum);
  StepGlobals.StepFilterValue3 = static_cast<float>(maximum);
}

// "background removal" counts as a shaping step just with option 1 = 4; its other variants use no
// wavelet here.
bool IsShapingStep(const TStepGlobals& g) {
  return g.StepName == "shaping" || g.StepName == "deconvolution/shap." ||
         (g.StepName == "background removal" && g.StepOption1 == 4);
}

// Stage 4, by the current step name.
void PrepareByName(std::int32_t i, const TSequenceStepContext& context, bool& stop, bool& endRun) {
  TStepGlobals& g = StepGlobals;
  const std::string input = Header.DataFileNames[1];
  const std::string name = g.StepName;
  if (name == "interpolate") {
    // Filter value 2 above filter value 1 selects periodic groups, so 1 and 5 generate them, while
    // 5 and 5 fall back to the zero traces found in the input.
    if (g.StepFilterValue2 > g.StepFilterValue1)
      GeneratePeriodicEditGroups(true, g.StepFilterValue1, g.StepFilterValue2, g.StepFilterValue3,
                                 g.StepFilterValue4);
    else
      CollectZeroTraceRanges(input);
  } else if (name == "remove zero traces") {
    CollectZeroTraceRanges(input);
  } else if (name == "remove idle traces") {
    CollectIdleTraceRanges(input);
  } else if (name == "make equidist.traces") {
    PrepareEquidistantTraces(input, stop);
  } else if (name == "markerinterpol") {
    PrepareMarkerTable(i, context);
  } else if (name == "fk filter") {
    // The fk filter of a flow runs over the whole line as one part.
    g.StepName = "fk filter-sequence";
    g.StepOption1 = 1;
    g.StepOption2 = Header.TraceCount;
  } else if (name == "extract") {
    CollectTraceRangesInRectangle(input, g.StepFilterValue1, g.StepFilterValue2, g.StepFilterValue3,
                                  g.StepFilterValue4);
  } else if (name == "extract_2D") {
    // No ranges are collected here: the edit values that PrepareStepFile read from the step file,
    // if one is named, remain in force under the new name.
    g.StepName = "extract";
  } else if (name == "move starttime") {
    // Option 1 = 0 replaces the loaded value by the input's own start time.
    if (g.StepOption1 == 0) g.StepFilterValue1 = static_cast<float>(Header.StartTime);
  } else if (IsShapingStep(g)) {
    ResampleShapingWavelets(stop, endRun);
  }
}

// Stage 5: the fk part filters return to their input.
void RememberFkInput() {
  // Must run after PrepareByName, which renames "fk filter" to "fk filter-sequence"; tested
  // earlier, the plain name would not match and the input would not be remembered.
  const std::string& name = StepGlobals.StepName;
  if (name != "fk filter-lineparts" && name != "fk filter-sequence") return;
  ProjectNameInputs.SavedInputDataFileName = Header.DataFileNames[1];
  SequenceExecutor.SavedInputHeaderFileName = Header.FourthParameterFileName;
}

// ---- marker table -----------------------------------------------------------

std::string RunInputName() {
  // Within a run DataFileNames[1] can be an intermediate profile, whose name has no marker file of
  // its own, so the name comes from the run's input.
  const TSequenceExecutorGlobals& s = SequenceExecutor;
  return s.SequenceRunActive ? s.InputDataFileName : Header.DataFileNames[1];
}

// "trace value" of a marker-file line.
bool ParseMarkerLine(const std::string& line, std::int32_t& trace, float& value) {
  // Needs two words and ignores the rest: "12 0.5 note" gives trace 12 and value 0.5. The value is
  // written only when both words parse.
  std::istringstream in(line);
  std::string first, second;
  if (!(in >> first >> second)) return false;
  long double v = 0;
  if (!platform::ParseInteger(first, trace) || !platform::ParseFloat(second, v)) return false;
  value = static_cast<float>(v);
  return true;
}

// Takes 1-based, inclusive bounds and cuts them to the table's capacity; from above to changes
// nothing.
void ZeroMarkerValues(std::int32_t from, std::int32_t to) {
  for (std::int32_t k = std::max(from, 1); k <= std::min(to, kEditValueCapacity); ++k)
    EditValueTable.EditValueTimes[static_cast<std::size_t>(k - 1)] = 0;
}

// In mode 2 the file supplies both the traces and the number of markers. In other modes the
// collected markers stand and the lines supply increments in order, their trace numbers being
// ignored: three markers and two lines leave the third marker at 0.
void ReadMarkerFile(const std::string& file, std::int32_t mode) {
  TEditValueTable& t = EditValueTable;
  platform::TTextReader reader;
  if (!reader.Open(file)) {
    platform::ShowErrorOk("error during reading markerfile " + file);
    ZeroMarkerValues(1, t.EditValueCount);
    return;
  }
  for (std::int32_t k = 1; k <= kEditValueCapacity; ++k) {
    if (k > t.EditValueCount && mode != 2) break;
    const auto at = static_cast<std::size_t>(k - 1);
    std::int32_t trace = 0;
    float value = 0;
    if (reader.Eof()) {
      // Markers beyond the end of the file get no increment of their own.
      ZeroMarkerValues(k, mode == 2 ? k : t.EditValueCount);
      // Line k was not there, so k - 1 markers were read; an empty file gives 0.
      if (mode == 2) t.EditValueCount = k - 1;
      break;
    }
    // An unreadable line still uses up its marker, with increment 0, so that the following lines
    // stay with their own markers.
    if (!ParseMarkerLine(reader.ReadLine(), trace, value)) value = 0;
    t.EditValueTimes[at] = value;
    if (mode == 2) t.EditValueTraceNumbers[at] = trace;
  }
}

// Dereferences ReportFile without a test, so callers must make sure it is set, as
// PrepareMarkerTable does. The line is taken by value because the padding changes it.
void WriteReportLine(const TSequenceStepContext& context, std::string line) {
  bool tooLong = false;
  PadLineWithCrLf(line, context.LineWidth, tooLong);
  context.ReportFile->WriteBytes(line.data(), static_cast<std::int64_t>(line.size()));
}

void WriteMarkerReportLines(const TSequenceStepContext& context) {
  const auto& list = SequenceRunFiles.FileNames;
  const std::int32_t index = context.FileIndex;
  const std::string line = index >= 1 && index <= static_cast<std::int32_t>(list.size())
                               ? list[static_cast<std::size_t>(index - 1)]
                               : std::string();
  WriteReportLine(context, "markers for " + line + " found:" + std::to_string(EditValueTable.EditValueCount));
  const float increment = StepGlobals.StepFilterValue2;
  const double start = ProfileRange.ProfileStart, end = ProfileRange.ProfileEnd;
  // Counts both ends: 0 to 10 with increment 0.5 gives 21 positions. An increment of 0 or less
  // reports 0 and avoids the division.
  const std::int64_t n = increment > 0 ? platform::Round((end - start) / increment) + 1 : 0;
  WriteReportLine(context, "-calc.:" + std::to_string(n) + "-from:" + FormatMarkerReportPosition(start) +
                               "-to:" + FormatMarkerReportPosition(end));
}

// ---- wavelets ----------------------------------------------------------------

void ResampleWavelet(std::vector<double>& samples, std::int32_t& length, float& interval) {
  // Puts a wavelet onto the input's sample interval and keeps its duration: 100 samples at 0.5
  // become 200 at dt 0.25. Samples start at index 1.
  const float dt = Header.TimeIncrement;
  // A wavelet without a known interval cannot be put onto another one.
  if (interval == dt || !(interval > 0) || !(dt > 0)) return;
  // The stored length may exceed the samples present, so the copy is bounded by the vector as
  // well; what is missing stays 0 in the buffer.
  const std::int32_t have = std::clamp<std::int32_t>(
      std::min<std::int32_t>(length, static_cast<std::int32_t>(samples.size()) - 1), 0, kMaxSamples);
  const std::int32_t newLength = static_cast<std::int32_t>(std::clamp<std::int64_t>(
      platform::Round(static_cast<long double>(length) * interval / dt), 0, kMaxSamples));
  std::vector<float> first(static_cast<std::size_t>(kMaxSamples) + 1, 0.0f);
  std::vector<float> second(static_cast<std::size_t>(kMaxSamples) + 1, 0.0f);
  for (std::int32_t k = 1; k <= have; ++k)
    first[static_cast<std::size_t>(k)] = static_cast<float>(samples[static_cast<std::size_t>(k)]);
  ResampleTraceLinear(first, second, newLength, dt, interval);
  samples.assign(static_cast<std::size_t>(newLength) + 1, 0.0);
  for (std::int32_t k = 1; k <= newLength; ++k)
    samples[static_cast<std::size_t>(k)] = second[static_cast<std::size_t>(k)];
  length = newLength;
  // Recording the new interval makes a later call at the same dt return at once instead of
  // stretching the wavelet a second time.
  interval = dt;
}

} // namespace

// Depends on the current step's name and options, so the entry must be loaded first. "timedepth
// conversion" with option 3 = 1 and "prestack migration" with option 1 = 0 do without the file.
bool StepNeedsVelocityFile() {
  const TStepGlobals& g = StepGlobals;
  const std::string& n = g.StepName;
  return (n == "timedepth conversion" && g.StepOption3 != 1) || n == "Kirchhoff 2D-veloc" ||
         n == "diffraction 2D-veloc" || n == "FD-migration" || n == "3D-Kirchh. 2D-vel." ||
         (n == "prestack migration" && g.StepOption1 != 0);
}

// The stages run on even when an earlier one has set stop, so the caller must test stop before it
// dispatches the step.
void PrepareSequenceStep(std::int32_t i, const TSequenceStepContext& context, bool& stop, bool& endRun) {
  PrepareStepFile(i, stop);
  PrepareByName(i, context, stop, endRun);
  RememberFkInput();
}

// The markers must be collected first: their number decides how many increments are read from the
// file or filled with filter value 2.
void PrepareMarkerTable(std::int32_t i, const TSequenceStepContext& context) {
  TStepGlobals& g = StepGlobals;
  CollectMarkerTraces(Header.DataFileNames[1], g.StepOption1, g.StepOption3, g.StepOption2 == 1,
                      static_cast<float>(g.StepOption4), g.StepFilterValue3, g.StepFilterValue4);
  const std::int32_t mode = SequenceExecutor.MarkerIncrementMode;
  // A reference into the flow: in mode 2 the name built from the run's input replaces the step
  // file stored in the entry.
  std::string& file = g.SequenceStepFiles[static_cast<std::size_t>(i - 1)];
  if (mode == 2) {
    std::string name = ExtractFileNameUpper(RunInputName());
    RemoveFileExtension(name);
    file = platform::JoinPath(Settings.ProjectDirectory, name + ".mar");
  }
  if (!file.empty()) {
    ReadMarkerFile(file, mode);
  } else {
    for (std::int32_t k = 1; k <= EditValueTable.EditValueCount; ++k)
      EditValueTable.EditValueTimes[static_cast<std::size_t>(k - 1)] = g.StepFilterValue2;
  }
  if (context.WriteMarkerReport && context.ReportFile) WriteMarkerReportLines(context);
}

std::string FormatMarkerReportPosition(double value) {
  char text[32];
  std::snprintf(text, sizeof text, "%.1E", std::fabs(value));
  const std::string s(text);
  const std::size_t e = s.find('E');
  if (e == std::string::npos) return s;
  const long exponent = std::strtol(s.c_str() + e + 1, nullptr, 10);
  char digits[24];
  std::snprintf(digits, sizeof digits, "%04ld", std::labs(exponent));
  return std::string(value < 0 ? "-" : " ") + s.substr(0, e) + "E" + (exponent < 0 ? "-" : "+") + digits;
}

// Shaping steps under another name need just the desired wavelet and skip the length check.
void ResampleShapingWavelets(bool& stop, bool& endRun) {
  TShapingGlobals& s = Shaping;
  TSequenceExecutorGlobals& q = SequenceExecutor;
  ResampleWavelet(s.DesiredWaveletSamples, s.DesiredWaveletLength, q.DesiredWaveletInterval);
  if (StepGlobals.StepName != "shaping") return;
  ResampleWavelet(s.InputWaveletSamples, s.InputWaveletLength, q.InputWaveletInterval);
  // Checked after the resampling, which can lengthen the wavelet. The sum must stay below
  // kMaxSamples; reaching it exactly is already refused.
  if (s.DesiredWaveletLength + Header.SamplesPerTrace >= kMaxSamples) {
    platform::ShowErrorOk("max. number of " + std::to_string(kMaxSamples) +
                          " reached - please reduce sample number");
    // No output is made, so the caller must not take the run for a success.
    stop = true;
    endRun = true;
  }
}
