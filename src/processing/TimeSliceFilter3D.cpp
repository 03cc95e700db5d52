/*
 * Filters a 3D data file slice by slice: the whole file is loaded into one array ordered
 * [slice][x][y], each slice goes out as a small temporary profile, runs through the
 * two-dimensional filter and comes back into its place in the array. The filters take their input
 * and output from the header and trace globals, so the code points those at the temporary files
 * and must put them back before the real output is opened. The same loading path also extracts a
 * single slice, which can then serve as the input for a spectrum.
 */
#include "processing/TimeSliceFilter3D.h"

#include "datafile/FileHeader.h"
#include "datafile/KeptHeaderGlobals.h"
#include "datafile/ProfileRange.h"
#include "datafile/ProfileUtilities.h"
#include "datafile/TraceRecord.h"
#include "model/HeaderGlobals.h"
#include "model/HeaderState.h"
#include "model/ProcessingStatus.h"
#include "model/Settings.h"
#include "model/StepGlobals.h"
#include "platform/BinaryFile.h"
#include "platform/Dialogs.h"
#include "processing/Fk3DArray.h"
#include "processing/SectionWork.h"
#include "processing/SpeckleFilter.h"
#include "processing/TwoDStepFrame.h"
#include "processing/Volume3DLines.h"
#include "processing/WalshFilterStep.h"

#include <algorithm>
#include <filesystem>
#include <new>
#include <string>
#include <vector>

namespace {

std::size_t U(std::int64_t i) { return static_cast<std::size_t>(i); }

std::string ProjectFile(const char* name) { return Settings.ProjectDirectory + "/" + name; }

// The global names the slice loop points at the temporary profiles, put
// back on every way out of the step.
class TKeptStepNames {
public:
  // Takes the names at construction, so it has to exist before the first of them is changed.
  TKeptStepNames()
      : input_(Header.DataFileNames[1]), fourth_(Header.FourthParameterFileName),
        output_(TraceIo.OutputDataFileName), outputParameters_(Header.OutputParameterFileName) {}
  ~TKeptStepNames() { Restore(); }
  void Restore() {
    Header.DataFileNames[1] = input_;
    Header.FourthParameterFileName = fourth_;
    TraceIo.OutputDataFileName = output_;
    Header.OutputParameterFileName = outputParameters_;
  }
  TKeptStepNames(const TKeptStepNames&) = delete;
  TKeptStepNames& operator=(const TKeptStepNames&) = delete;

private:
  std::string input_, fourth_, output_, outputParameters_;
};

// Slice t of the volume filtered by the step on its profile; false when the
// step stopped or left no readable output.
bool FilterSlice(TTwoDStepArgs& args, std::vector<float>& v, const TTimeSliceVolume& volume, std::int32_t t,
                 float dx, float dy, float x0, float y0) {
  bool& stop = args.Cancel;
  Write3DCutToDummyDataFile(volume, t, dx, dy, x0, y0);
  // Set after the slice is written, because Write3DCutToDummyDataFile works under its own output
  // names and puts the earlier ones back.
  Header.DataFileNames[1] = ProjectFile("DUMMYDAT.DAT");
  Header.FourthParameterFileName = ProjectFile("DUMMYDAT.PAR");
  Header.ParameterFileName = Header.FourthParameterFileName;
  ReadFileHeaderRecord(1, 0, 3);
  // The slice's records are read as the slice describes them.
  HeaderState.SavedSamples = 0;
  TraceIo.OutputDataFileName = ProjectFile("DUMMYDA1.DAT");
  Header.OutputParameterFileName = ProjectFile("DUMMYDA1.PAR");
  // Each slice gets its own copy of the arguments, so plain values the filter changes in it do not
  // carry over to the next slice.
  TTwoDStepArgs slice = args;
  if (args.StepName == "speckle filter") {
    SpeckleFilter(slice, true);
  } else if (args.StepName == "2D-Walsh filter") {
    double start = Header.StartTime;
    float increment = Header.TimeIncrement;
    WalshFilter2D(slice, true, volume.Ny, 1, volume.Nx, 1, volume.Nx, volume.Ny, start, increment);
  } else {
    // Under another step name the slice stays in the array as it was loaded and counts as done.
    return true;
  }
  if (stop) return false;
  platform::TBinaryFile in(TraceIo.OutputDataFileName);
  Header.DataFileNames[1] = TraceIo.OutputDataFileName;
  if (!in.OpenRead(TraceRecordLength())) {
    in.IOResult();
    platform::ShowErrorOk("error during assigning inputfile " + TraceIo.OutputDataFileName);
    stop = true;
    return false;
  }
  const std::size_t nx = U(volume.Nx), ny = U(volume.Ny);
  // Slice t starts (t - 1) x Nx x Ny values into the array. With Nx 4 and Ny 3, slice 2 starts at
  // 12 and its trace 2 at 15; each trace read back holds the Ny lines at one position.
  float* plane = v.data() + U(t - 1) * nx * ny;
  for (std::int32_t x = 1; x <= volume.Nx; ++x) {
    ReadTraceRecord(in, TraceIo.TraceSamples.data(), volume.Ny);
    if (TraceIo.TraceReadShort) {
      in.Close();
      in.IOResult();
      TraceReadCutShort(TraceIo.OutputDataFileName, x);
      stop = true;
      return false;
    }
    std::copy_n(TraceIo.TraceSamples.begin() + 1, ny, plane + U(x - 1) * ny);
  }
  in.Close();
  in.IOResult();
  return true;
}

} // namespace

void Write3DCutToDummyDataFile(const TTimeSliceVolume& volume, std::int32_t slice, float dx, float dy, float x0,
                               float y0) {
  // The header globals come back when this object goes out of scope; the output data file name
  // belongs to TraceIo and is put back by hand at the end.
  const TKeptHeaderGlobals kept;
  const std::string keptOutput = TraceIo.OutputDataFileName;
  Header.TraceCount = volume.Nx;
  Header.SamplesPerTrace = volume.Ny;
  Header.TraceIncrement = dx;
  Header.TimeIncrement = dy;
  Header.ProfileDirection = "X";
  Header.ProfileConstantDirection = "Y";
  Header.XStart = x0;
  Header.StartTime = y0;
  TraceIo.OutputDataFileName = ProjectFile("DUMMYDAT.DAT");
  Header.OutputParameterFileName = ProjectFile("DUMMYDAT.PAR");
  WriteFileHeaderRecord(false);
  // Has to follow the new SamplesPerTrace, from which the record length is worked out.
  const std::int32_t length = TraceRecordLength();
  platform::TBinaryFile out(TraceIo.OutputDataFileName);
  if (out.Create(length)) {
    std::vector<float> samples(U(std::max(volume.Ny, 0)) + 1, 0.0f);
    // This is the shared trace header record, so what it held before is overwritten; fields not
    // set below go out with their old contents.
    TTraceHeaderRecord& h = TraceIo.TraceHeader();
    for (std::int32_t l = 1; l <= volume.Nx; ++l) {
      h.TraceNumber = l;
      h.SampleCount = volume.Ny;
      h.FieldRecordNumber = 0;
      h.EnsembleNumber = l;
      h.CmpSortNumbers[0] = h.CmpSortNumbers[1] = h.CmpSortNumbers[2] = 0;
      h.TimeDelay = 0;
      h.ShotX = h.ReceiverX = h.CmpX = h.Distance = (l - 1) * static_cast<double>(dx);
      h.ShotY = h.ReceiverY = h.CmpY = h.ShotZ = h.ReceiverZ = 0;
      for (std::int32_t j = 1; j <= volume.Ny; ++j) samples[U(j)] = volume.At(slice, l, j);
      WriteTraceRecord(out, samples.data(), TraceIo.TraceHeaderRecord, volume.Ny, TraceIo.OutputDataFileName,
                       length, TraceIo.TraceWriteFailed);
      if (TraceIo.TraceWriteFailed) break;
    }
    out.Close();
  }
  out.IOResult();
  TraceIo.OutputDataFileName = keptOutput;
}

void FilterTimeSlices3D(TTwoDStepArgs& args, bool extract, std::int32_t cutNumber) {
  if (!(Header.TimeIncrement > 0)) return;
  bool& stop = args.Cancel;
  if (!extract && RefuseOutputOverInput(stop)) return;
  TKeptStepNames names;
  TTwoDStepFiles files;
  // The input alone: the output is made once the slices are filtered.
  if (!OpenStepFiles(files, stop)) return;
  // OpenStepFiles also makes the output, which is dropped again at once; the input is then
  // reopened by itself for loading.
  files.Output.Close();
  files.Output.IOResult();
  DiscardStepOutput(files);
  if (!files.Input.OpenRead(files.InputRecordLength)) {
    files.Input.IOResult();
    platform::ShowErrorOk("error during assigning inputfile " + Header.DataFileNames[1]);
    stop = true;
    return;
  }
  const std::int32_t traces = std::max(Header.TraceCount, 0), ns = std::max(files.InputSamples, 0);
  TVolume3DLines lines;
  if (!ReadVolume3DLines(files, traces, lines, stop)) {
    files.Input.Close();
    files.Input.IOResult();
    return;
  }
  TTimeSliceVolume volume;
  // The longest line sets the width. Shorter lines leave cells that no trace fills, and these stay
  // 0 from the assign below.
  volume.Nx = lines.MaxLength();
  volume.Ny = lines.Lines();
  volume.Ns = ns;
  // Counted in 64 bits, as the product can pass 32. 500 samples, 200 positions and 100 lines need
  // 40000000 bytes, shown as 39062.
  const std::uint64_t bytes = static_cast<std::uint64_t>(ns) * U(volume.Nx) * U(volume.Ny) * 4;
  args.Memo.Add("needed memory: " + std::to_string(bytes / 1024) + " kybte");
  ++ProcessingStatus.StatusMemoLine;
  std::vector<float> v;
  const auto release = [&] {
    files.Input.Close();
    files.Input.IOResult();
  };
  if (!ConfirmFkArrayMemory(bytes / 1024)) {
    release();
    stop = true;
    return;
  }
  try {
    v.assign(U(ns) * U(volume.Nx) * U(volume.Ny), 0.0f);
  } catch (const std::bad_alloc&) {
    release();
    platform::ShowErrorOk("out of memory");
    stop = true;
    return;
  }
  // Points into v, so v must not be resized from here on; FilterSlice writes through v and the
  // next slice cut reads through this pointer.
  volume.Values = v.data();
  const std::size_t nx = U(volume.Nx), ny = U(volume.Ny);
  for (std::int32_t k = 1; k <= traces; ++k) {
    if (!ReadStepInputTrace(files, k)) {
      TraceReadCutShort(Header.DataFileNames[1], k);
      release();
      stop = true;
      return;
    }
    const std::size_t cell = U(lines.PositionOf[U(k - 1)] - 1) * ny + U(lines.LineOf[U(k - 1)] - 1);
    for (std::int32_t i = 1; i <= ns; ++i) v[U(i - 1) * nx * ny + cell] = TraceIo.TraceSamples[U(i)];
    if (k % 50 == 0) {
      args.Memo.Delete(ProcessingStatus.StatusMemoLine);
      args.Memo.Add("read trace no: " + std::to_string(k) + " of " + std::to_string(traces) + " traces");
    }
  }
  release();
  // Read before the slice loop, in which the header globals describe the temporary profiles.
  const float dx = Header.TraceIncrement, dy = Header.LineIncrement;
  const float x0 = static_cast<float>(ProfileRange.ProfileStart);
  const float y0 = static_cast<float>(ProfileRange.ProfileCrossStart);
  if (extract) {
    Write3DCutToDummyDataFile(volume, std::clamp(cutNumber, 1, std::max(ns, 1)), dx, dy, x0, y0);
    return;
  }
  {
    // The header globals describe each slice in turn and the 3D file after.
    const TKeptHeaderGlobals kept;
    ProcessingStatus.ProgressBar1.SetMax(ns);
    ProcessingStatus.ProgressBar1.SetPosition(0);
    ProcessingStatus.ProgressBar1.SetStep(1);
    for (std::int32_t t = 1; t <= ns; ++t) {
      args.Memo.ReplaceLastLine("processing timeslice no: " + std::to_string(t) + " of " + std::to_string(ns) +
                                " slices");
      ProcessingStatus.ProgressBar1.StepIt();
      ProcessingStatus.ProcessMessages();
      if (ProcessingStatus.CancelRequested) stop = true;
      if (stop || !FilterSlice(args, v, volume, t, dx, dy, x0, y0)) {
        stop = true;
        // Leaving here lets kept and names put the globals back; the filtered volume has not been
        // written yet.
        return;
      }
    }
  }
  // The destructor would come too late: DataFileNames[1] still names the filtered slice, and
  // OpenStepFiles needs the 3D file.
  names.Restore();
  SetOutputDriveNumber();
  if (!OpenStepFiles(files, stop)) return;
  WriteVolume3DTraces(args, files, lines, ns, [&](std::int32_t x, std::int32_t y, float* out) {
    const std::size_t cell = U(x - 1) * ny + U(y - 1);
    for (std::int32_t i = 1; i <= ns; ++i) out[i] = v[U(i - 1) * nx * ny + cell];
  });
}

bool UseFirstTimeSliceAsSpectrumInput(bool& cancel) {
  const std::string slice = ProjectFile("DUMMYDAT.DAT"), sliceParameters = ProjectFile("DUMMYDAT.PAR");
  std::error_code ignored;
  // A slice of an earlier run is no result of this one.
  std::filesystem::remove(slice, ignored);
  TTwoDStepArgs args = CurrentStepArgs(cancel);
  FilterTimeSlices3D(args, true, 1);
  // The extraction returns no result, so the presence of the files tells whether it worked.
  if (cancel || !std::filesystem::exists(slice) || !std::filesystem::exists(sliceParameters)) {
    cancel = true;
    return false;
  }
  // FilterTimeSlices3D has put the names back by now, so these are the 3D file's own, needed if
  // the slice's header cannot be read.
  const std::string input = Header.DataFileNames[1], parameters = Header.ParameterFileName,
                    fourth = Header.FourthParameterFileName;
  Header.DataFileNames[1] = slice;
  Header.FourthParameterFileName = Header.ParameterFileName = sliceParameters;
  ReadFileHeaderRecord(1, 2, 3);
  if (Header.HeaderReadFailed) {
    Header.DataFileNames[1] = input;
    Header.ParameterFileName = parameters;
    Header.FourthParameterFileName = fourth;
    cancel = true;
    return false;
  }
  StepGlobals.StepFilterValue1 = 1;
  StepGlobals.StepFilterValue2 = static_cast<float>(Header.TraceCount);
  StepGlobals.StepFilterValue3 = 1;
  StepGlobals.StepFilterValue4 = static_cast<float>(Header.SamplesPerTrace);
  return true;
}

void AddTimeSliceFilter3DRoutines(TTwoDRoutineTable& table) {
  // The lambda supplies the default arguments, which a function assigned directly would not carry
  // along.
  table.Routines["FilterTimeSlices3D"] = [](TTwoDStepArgs& a) { FilterTimeSlices3D(a); };
}
