/*
 * Cuts a scan survey's raw data file into an x part and a y part, and supplies the counts, file
 * names and trace reader used for that. Analyse3DScanFiles checks the planned trace count against
 * the raw header, asks the user on a mismatch, may rebuild the raw file through EqualiseScans, and
 * then cuts and commits one part after the other. The steps share the header globals and TraceIo:
 * parameter file reads replace the header, the reader swaps its layout in for one read, and the
 * writers take the current trace. The order of these steps therefore matters, and two traces
 * cannot be read at the same time.
 */
#include "fixedarray/Scan3DParts.h"

#include "base/NumberText.h"
#include "datafile/FileHeader.h"
#include "datafile/FlowList.h"
#include "datafile/ProfileRange.h"
#include "datafile/ProfileUtilities.h"
#include "datafile/ProjectTree.h"
#include "datafile/TraceRecord.h"
#include "exchange/ImportReaderState.h"
#include "fixedarray/Scan3DImport.h"
#include "fixedarray/Scan3DSettings.h"
#include "fixedarray/Scan3DWriter.h"
#include "model/HeaderGlobals.h"
#include "model/ProcessingStatus.h"
#include "model/Settings.h"
#include "model/StepGlobals.h"
#include "platform/Dialogs.h"
#include "platform/FloatText.h"
#include "platform/Paths.h"
#include "platform/Rounding.h"
#include "processing/InnerFlows.h"

#include <algorithm>
#include <cmath>

namespace {

std::int32_t CountOf(const TImportControl& edit) {
  std::int32_t v = 0;
  try {
    TextToInteger(edit.Text, v);
  } catch (const EConvertError&) {
    v = 0;
  }
  return v;
}

} // namespace

TScanCounts ScanCountsFromControls() {
  const TKor3DScanControls& c = Kor3DScanControls;
  // The values fill TScanCounts by position, so their order must stay NX, TX, NY, TY.
  return {CountOf(c.NumberXScanEdit), CountOf(c.TracesXScanEdit), CountOf(c.NumberYScanEdit),
          CountOf(c.TracesYScanEdit)};
}

void ShowScanCounts(const TScanCounts& n) {
  TKor3DScanControls& c = Kor3DScanControls;
  c.NumberXScanEdit.Text = std::to_string(n.NX);
  c.TracesXScanEdit.Text = std::to_string(n.TX);
  c.NumberYScanEdit.Text = std::to_string(n.NY);
  c.TracesYScanEdit.Text = std::to_string(n.TY);
}

// The raw file holds the x traces first and the y traces behind them. For a = 2 with 4 x-scans of
// 100 traces and 3 y-scans of 50, x covers 1..400 and y starts at 401 with 150 traces. For a = 1
// the x count is 0, so y starts at 1.
TScanTraceRanges ComputeScanTraceRanges(int a, const TScanCounts& n) {
  TScanTraceRanges r;
  r.XCount = a == 1 ? 0 : static_cast<std::int64_t>(n.TX) * n.NX;
  r.YFirst = r.XCount + 1;
  r.YCount = a == 0 ? 0 : static_cast<std::int64_t>(n.TY) * n.NY;
  return r;
}

std::string ScanCountMismatchText(int f, std::int64_t expected, std::int64_t raw) {
  if (f == kScanFormatIdsFixedArray) {
    // An expected 1005 against 1000 raw traces gives 0.005 and the word "slightly"; 1020 gives
    // 0.02 and does not. The test for 0 avoids dividing by an empty file's count.
    const bool slightly =
        raw != 0 && static_cast<double>(expected - raw) / static_cast<double>(raw) < 0.01;
    return std::string("the number of traces ") + (slightly ? "slightly " : "") +
           "differ for the different scan arrays";
  }
  return "total number of traces for x-scans and y-scans " + std::to_string(expected) +
         " not equal number of traces of original data " + std::to_string(raw);
}

// Written trace k is place r of scan q, and the raw part stores place after place with one trace
// of each scan. With 3 traces, 2 scans and offset 0, k = 0..5 reads raw traces 0, 2, 4, 1, 3, 5.
std::int64_t FlipSortedTrace(std::int64_t k, std::int32_t traces, std::int32_t scans, std::int64_t offset,
                             std::int64_t partCount) {
  if (traces <= 0) return -1;
  const std::int64_t r = k % traces;
  const std::int64_t q = k / traces + offset;
  const std::int64_t p = static_cast<std::int64_t>(scans) * r + q;
  return p >= 0 && p < offset + partCount ? p : -1;
}

std::string ScanPartFileName(int part) {
  return platform::JoinPath(Settings.ProjectDirectory, part == 1 ? "Scan3DFileX.dat" : "Scan3DFileY.dat");
}

std::string ScanRawFileName() {
  // A raw file name that is already set wins over the one built from the manual name.
  if (!Scan3D.RawFileName.empty()) return Scan3D.RawFileName;
  return platform::JoinPath(ProjectTree.RawDataDirectory, Scan3D.ManualFileName + ".dat");
}

int ScanRecordLength(std::int32_t formatCode, std::int32_t samples) {
  // TraceRecordLength takes its layout from the header globals, so they are set for the call and
  // put back afterwards.
  const std::int32_t f = Header.DataFormatCode, s = Header.SamplesPerTrace;
  Header.DataFormatCode = formatCode;
  Header.SamplesPerTrace = samples;
  const int length = TraceRecordLength();
  Header.DataFormatCode = f;
  Header.SamplesPerTrace = s;
  return length;
}

bool TProfileTraceReader::Open(const std::string& dataFile, std::int32_t formatCode, std::int32_t samples) {
  format_ = formatCode;
  // Bounds the number of samples a read may put into the trace buffer, whatever the caller passes.
  samples_ = std::clamp(samples, 0, kMaxSamples);
  length_ = ScanRecordLength(format_, samples_);
  file_.Assign(dataFile);
  const bool opened = file_.OpenRead(length_);
  file_.IOResult();
  // Records start at byte 0 and whole ones alone count: 2500 bytes with a record length of 1000
  // make 2 traces. A failed open leaves 0, so each later Read returns false.
  traces_ = opened && length_ > 0 ? file_.SizeBytes() / length_ : 0;
  next_ = 1;
  return opened;
}

bool TProfileTraceReader::Read(std::int64_t n) {
  // Returns before the file or TraceIo is touched, so the samples of an earlier trace are still
  // there; callers must check the result.
  if (n < 1 || n > traces_) return false;
  // Reading in order needs no seek, since the file already stands at next_.
  if (n != next_) file_.SeekBytes((n - 1) * length_);
  // ReadTraceRecord works with the layout in the header globals. The file's own layout is swapped
  // in just for this call, so a header being built for output is left unchanged.
  const std::int32_t f = Header.DataFormatCode, s = Header.SamplesPerTrace;
  Header.DataFormatCode = format_;
  Header.SamplesPerTrace = samples_;
  ReadTraceRecord(file_, TraceIo.TraceSamples.data(), samples_);
  Header.DataFormatCode = f;
  Header.SamplesPerTrace = s;
  next_ = n + 1;
  return !TraceIo.TraceReadShort;
}

bool TProfileTraceReader::ReadNext() { return Read(next_); }

namespace {

// The state of one analysis run, handed from step to step. A recount replaces N and R,
// EqualiseScans changes Format and Samples to those of the rebuilt raw file, and an increment
// typed in by the user replaces Dx.
struct TAnalysis {
  int A = 0, F = 0;
  TScanCounts N;
  TScanTraceRanges R;
  std::string Raw;
  std::int32_t Format = 3, Samples = 0;
  double Dx = 0;
};

// The spacing of the traces along the first scan of the survey as the raw
// file's trace distances give it, (last - first) / (T - 1); 0 when they give
// none. Without an increment of their own the conversion spreads the
// survey's whole extent, its diagonal, over the traces of every scan
// together, no spacing of any scan.
double FirstScanTraceSpacing(const TAnalysis& an) {
  const TKor3DScanControls& c = Kor3DScanControls;
  const bool y = an.A == 1;
  const std::int64_t first = y ? an.R.YFirst : an.R.XFirst;
  const std::int32_t T = y ? an.N.TY : an.N.TX;
  const TImportControl& flipBox = y ? c.FlipSortingYScans : c.FlipSortingXScans;
  // A flip-sorted part holds one trace of every scan in turn.
  const std::int64_t step = flipBox.Checked && flipBox.Enabled ? std::max(y ? an.N.NY : an.N.NX, 1) : 1;
  // One trace has no spacing, and T - 1 is the divisor below.
  if (T < 2) return 0;
  TProfileTraceReader in;
  if (!in.Open(an.Raw, an.Format, an.Samples)) return 0;
  double start = 0, end = 0;
  bool read = in.Read(first);
  if (read) start = TraceIo.TraceHeader().Distance;
  // With T = 5, 3 flip-sorted scans and first = 1, the scan's last trace is 1 + 4 * 3 = 13.
  // Distances of 0 and 2 there give a spacing of 0.5.
  read = read && in.Read(first + (T - 1) * step);
  if (read) end = TraceIo.TraceHeader().Distance;
  in.Close();
  const double dx = read ? std::fabs(end - start) / (T - 1) : 0;
  // Damaged distances can give infinity or NaN; these become 0, which the caller takes as no
  // spacing found.
  return std::isfinite(dx) ? dx : 0;
}

// Zero samples 1..n of the current trace.
void ZeroSamples(std::int32_t n) { std::fill(TraceIo.TraceSamples.begin() + 1, TraceIo.TraceSamples.begin() + 1 + n, 0.0f); }

// Cuts one part (1 x, 2 y) from the raw file into its scratch file.
bool CutPart(const TAnalysis& an, int part, TScanPartWriter& out) {
  const TKor3DScanControls& c = Kor3DScanControls;
  const std::int64_t first = part == 1 ? an.R.XFirst : an.R.YFirst;
  const std::int64_t count = part == 1 ? an.R.XCount : an.R.YCount;
  const std::int32_t T = part == 1 ? an.N.TX : an.N.TY;
  const std::int32_t NS = part == 1 ? an.N.NX : an.N.NY;
  const TImportControl& flipBox = part == 1 ? c.FlipSortingXScans : c.FlipSortingYScans;
  const bool flip = flipBox.Checked && flipBox.Enabled;
  // Lining up the scan starts is limited to types 0 and 1, which have a single scan direction.
  const bool align = (an.F == kScanFormatIdsFixedArray || c.MalaReadBaseline.Checked) && an.A < 2;
  TProfileTraceReader in;
  if (!in.Open(an.Raw, an.Format, an.Samples)) {
    platform::ShowError("error during opening inputdatafile " + an.Raw);
    return false;
  }
  // Flip sorting reads a trace of every cut in turn, far apart in the file.
  if (!flip) in.ReadAhead();
  // s is the number of the current scan, w the traces written for it so far, zero traces in front
  // included.
  std::int32_t s = 0, w = 0;
  std::int64_t position = first; // the next raw trace (from 1) when not repositioned
  TTraceHeaderRecord last{};
  for (std::int64_t k = 0; k < count; ++k) {
    std::int64_t n = position;
    if (flip) {
      // The function counts from 0 and the reader from 1, hence the + 1. On -1, n stays at the
      // trace after the one read last.
      const std::int64_t p = FlipSortedTrace(k, T, NS, first - 1, count);
      if (p >= 0) n = p + 1;
    }
    position = n + 1;
    // A raw file with fewer traces than planned: the missing traces are zero
    // traces, so every part keeps its T x N traces.
    if (in.Read(n)) {
      last = TraceIo.TraceHeader();
    } else {
      // A missing trace carries the header of the last trace that was read, or an empty one if
      // there was none yet. The failed read may have left other values in TraceIo.
      TraceIo.TraceHeader() = last;
      ZeroSamples(an.Samples);
    }
    // A new scan begins after each T planned traces, counted by k and not by what was written.
    if (T > 0 && k % T == 0) {
      ++s;
      w = 0;
    }
    // Set on zero traces too, so the scan number does not depend on the raw file's own numbering.
    TraceIo.TraceHeader().EnsembleNumber = s;
    if (align && T > 0 && k % T == 0) {
      // A scan without an entry in FileStarts takes the profile start, which gives no traces in
      // front.
      const std::size_t idx = static_cast<std::size_t>(s - 1);
      const double start = idx < Scan3D.FileStarts.size() ? Scan3D.FileStarts[idx] : ProfileRange.ProfileStart;
      if (ProfileRange.ProfileStart < start && an.Dx > 0) {
        // A scan that starts later than the profile gets zero traces in front. With start 2,
        // profile start 0.5 and Dx 0.25, m is 6.
        const std::int32_t m = platform::Round32((start - ProfileRange.ProfileStart) / an.Dx);
        if (m > 0) {
          // The zero traces go out through the same buffer that holds the scan's first trace, so
          // that trace is saved and put back before it is written itself.
          std::vector<float> kept(TraceIo.TraceSamples.begin(), TraceIo.TraceSamples.begin() + 1 + an.Samples);
          ZeroSamples(an.Samples);
          for (std::int32_t z = 0; z < m && w < T; ++z, ++w)
            if (!out.Write(false)) return false;
          std::copy(kept.begin(), kept.end(), TraceIo.TraceSamples.begin());
        }
      }
    }
    // Zero traces in front use up places of the scan: with T = 100 and 6 of them, the scan's last
    // 6 raw traces are read but dropped, which keeps the part at T traces per scan.
    if (w < T) {
      if (!out.Write(true)) return false;
      ++w;
    }
    if (out.Count() % 100 == 0 && out.Count() > 0)
      ProcessingStatus.WriteCounterLine("analyse trace no: " + std::to_string(out.Count()));
  }
  in.Close();
  return true;
}

// For type 3 the second part is left alone and keeps the direction that part 1 put into the header
// globals, so part 1 must come first. For type 4 both parts run along Y.
void SetPartDirections(int a, int part) {
  if (part == 1) {
    const bool y = a == 4;
    Header.ProfileDirection = y ? "Y" : "X";
    Header.ProfileConstantDirection = y ? "X" : "Y";
  } else if (a != 3) {
    Header.ProfileDirection = "Y";
    Header.ProfileConstantDirection = "X";
  }
}

// The equalising path: split by file number, bring every scan to its
// planned length by the interpolation step, and rejoin the raw file.
bool EqualiseScans(TAnalysis& an) {
  const TKor3DScanControls& c = Kor3DScanControls;
  // Scan numbers up to NX belong to the x part: with NX = 4, scans 1 to 4 go to x and 5 onwards to
  // y. For type 1 the bound is 0, which sends scans numbered from 1 to y.
  const std::int32_t bound = an.A == 1 ? 0 : an.N.NX;
  TProfileTraceReader in;
  if (!in.Open(an.Raw, an.Format, an.Samples)) {
    platform::ShowError("error during opening inputdatafile " + an.Raw);
    return false;
  }
  in.ReadAhead();
  std::array<std::string, 3> parts{"", ScanPartFileName(1), ScanPartFileName(2)};
  {
    TScanPartWriter x, y;
    if (!x.Create(parts[1]) || !y.Create(parts[2])) return false;
    for (std::int64_t n = 1; n <= in.Traces(); ++n) {
      if (!in.Read(n)) break;
      TScanPartWriter& target = TraceIo.TraceHeader().EnsembleNumber <= bound ? x : y;
      if (!target.Write(false)) return false;
    }
    in.Close();
    // One header serves both writers, so the x part is committed before the count is replaced by
    // that of y.
    Header.TraceCount = static_cast<std::int32_t>(x.Count());
    if (!x.Commit()) return false;
    Header.TraceCount = static_cast<std::int32_t>(y.Count());
    if (!y.Commit()) return false;
  }
  std::array<std::string, 3> processed{};
  for (int part = 1; part <= 2; ++part) {
    Scan3D.ScanPartFileNames[static_cast<std::size_t>(part)] = parts[static_cast<std::size_t>(part)];
    Header.DataFileNames[1] = parts[static_cast<std::size_t>(part)];
    // The flow for this part starts from its own parameter file, not from what the flow before
    // left in the header globals.
    if (!ReadParameterFileOf(parts[static_cast<std::size_t>(part)])) return false;
    StepGlobals.ProcessingLabel = 0;
    std::vector<TInnerFlowStep> steps;
    // The flip step is added first, so it stands ahead of the interpolation in the flow.
    if (c.FlipEverySecondScan.Checked && c.MalaReadBaseline.Checked) {
      float mode = 1;
      TextToSingle(c.FlipEverySecondScanEdit.Text, mode);
      steps.push_back({.Name = "XFlip-3DFile", .DialogCode = 10, .FilterValues = {mode}});
    }
    const std::int32_t T = part == 1 ? an.N.TX : an.N.TY;
    // The second value is the planned scan length as a distance: T = 200 and Dx = 0.05 give 10.
    TInnerFlowStep interpolate{.Name = "Traceinterpol-3DFile", .DialogCode = 10,
                               .FilterValues = {static_cast<float>(an.Dx), static_cast<float>(T * an.Dx)}};
    interpolate.Options[0] = c.Do3DTraceInterpolation.Checked ? 0 : 1;
    steps.push_back(interpolate);
    Header.DataType = 3;
    const TOuterFlowGuard guard;
    LoadInnerFlow(steps);
    const std::string result = platform::JoinPath(Settings.ProjectDirectory, "Scan3DFile" + std::to_string(part) + "I.DAT");
    bool stop = false;
    if (!RunInnerFlow(result, ParameterFileNameOf(result), stop)) return false;
    processed[static_cast<std::size_t>(part)] = result;
    Scan3D.ScanPartFileNames[static_cast<std::size_t>(part)] = result;
  }
  // Rejoin: the raw file anew from the two processed parts, put in place
  // only when whole.
  TScanPartWriter raw;
  if (!raw.Create(an.Raw)) return false;
  std::int32_t format = an.Format, samples = an.Samples;
  for (int part = 1; part <= 2; ++part) {
    const std::string& name = processed[static_cast<std::size_t>(part)];
    if (!ReadParameterFileOf(name)) return false;
    // Processing may have changed the layout, so each part is read and written with what its own
    // parameter file says. After the loop, format and samples are those of part 2.
    format = Header.DataFormatCode;
    samples = Header.SamplesPerTrace;
    TProfileTraceReader p;
    if (!p.Open(name, format, samples)) {
      platform::ShowError("error during opening inputdatafile " + name);
      return false;
    }
    p.ReadAhead();
    raw.SetLayout(format, samples);
    for (std::int64_t n = 1; n <= p.Traces(); ++n)
      if (!p.Read(n) || !raw.Write(false)) return false;
    p.Close();
  }
  Header.TraceCount = static_cast<std::int32_t>(raw.Count());
  if (!raw.Commit()) return false;
  // Element 0 is unused and empty, hence the test. The processed files go once the new raw file is
  // committed, so a failure before that leaves them in place.
  for (const std::string& name : processed) {
    if (name.empty()) continue;
    platform::DeleteFile(name);
    platform::DeleteFile(ParameterFileNameOf(name));
  }
  // The cut that follows opens the raw file with these values, which must match the rebuilt file.
  an.Format = format;
  an.Samples = samples;
  return true;
}

} // namespace

void Analyse3DScanFiles(bool& error) {
  error = false;
  const TKor3DScanControls& c = Kor3DScanControls;
  ProcessingStatus.Memo1.Clear();
  ProcessingStatus.Memo1.Add("analyse 3D-file");
  ProcessingStatus.StatusMemoLine = 1;
  TAnalysis an;
  an.A = c.DataAcquisitionType.ItemIndex;
  an.F = c.DataFormatRadioGroup.ItemIndex;
  an.N = ScanCountsFromControls();
  an.R = ComputeScanTraceRanges(an.A, an.N);
  an.Raw = ScanRawFileName();
  // This read also fills the header globals, from which the layout, the increment and the trace
  // count are taken below.
  if (!ReadParameterFileOf(an.Raw) || !platform::FileExists(an.Raw)) {
    platform::ShowError("error during opening inputdatafile " + an.Raw);
    error = true;
    return;
  }
  an.Format = Header.DataFormatCode;
  an.Samples = Header.SamplesPerTrace;
  an.Dx = Header.TraceIncrement;
  const std::int64_t expected = an.R.XCount + an.R.YCount;
  if (expected != Header.TraceCount) {
    const int answer =
        platform::MessageDlg(ScanCountMismatchText(an.F, expected, Header.TraceCount) + " - OK, cancel, analyse ?",
                             platform::TMsgDlgType::Confirmation, platform::mbOK | platform::mbCancel | platform::mbRetry);
    // OK goes on with the counts as entered; Retry, except for type 2, runs the scan analysis and
    // then reads the counts again from the controls. Another answer ends the run as an error.
    if (answer != platform::mrOk && answer != platform::mrRetry) {
      error = true;
      return;
    }
    if (answer == platform::mrRetry && an.A != 2) {
      AnalyseXScansClick(TScanAnalyseSender::AcquisitionTypeGroup);
      an.N = ScanCountsFromControls();
      an.R = ComputeScanTraceRanges(an.A, an.N);
    }
    // Reached on a count mismatch alone, after OK as well as after Retry.
    if (Scan3D.LastFileChoiceCount > 2) {
      if (!EqualiseScans(an)) {
        error = true;
        return;
      }
      // EqualiseScans leaves the header globals changed by its parts and flows, so the rebuilt raw
      // file's header is loaded afresh.
      if (!ReadParameterFileOf(an.Raw)) {
        error = true;
        return;
      }
    }
  }
  // The header globals are the raw file's from here on; each part changes
  // what its parameter file says.
  Scan3D.Scan3DMaxValue = 0;
  Scan3D.SavedTraces = Header.TraceCount;
  // Part 1 has to come first: it sets the dimensions and axis names, and settles the trace
  // increment, in the header globals that part 2 then carries on with.
  for (int part = 1; part <= 2; ++part) {
    TScanPartWriter out;
    out.SetLayout(an.Format, an.Samples);
    out.TrackMaximum(&Scan3D.Scan3DMaxValue);
    // Create comes before the cut, and a failure in either returns without Commit for this part.
    if (!out.Create(ScanPartFileName(part)) || !CutPart(an, part, out)) {
      error = true;
      return;
    }
    // The count written, not the planned one, goes into the header.
    Header.TraceCount = static_cast<std::int32_t>(out.Count());
    SetPartDirections(an.A, part);
    if (part == 1) {
      Header.TimeDimension = "ns";
      const TImportControl& d = c.DistanceDimensionGroupBox;
      Header.DistanceDimension = d.ItemIndex == 1 ? "FOOT" : "METER";
      SetDefaultXAxisName();
      SetDefaultYAxisName();
      Header.DataType = 3;
      if (ConversionRun.TraceIncrementMissing) {
        const double spacing = FirstScanTraceSpacing(an);
        // The measured spacing is offered as the default when there is one, otherwise the header's
        // increment. The user's entry is what counts.
        const float dx = spacing > 0 ? static_cast<float>(spacing) : Header.TraceIncrement;
        const auto text = platform::Dialogs::InputQuery("traceincrement not given", "enter traceincrement",
                                                        platform::FormatGeneral(dx, 7));
        bool taken = false;
        // Cancel, an empty entry and a text that is no number all leave taken false, and there is
        // no second question.
        if (text && !text->empty()) {
          try {
            TextToSingle(*text, Header.TraceIncrement);
            taken = true;
          } catch (const EConvertError& e) {
            platform::ShowErrorOk(e.what());
          }
        }
        if (!taken) {
          // The x part is still put in place although the run ends as an error; the y part is then
          // not cut.
          out.Commit();
          error = true;
          return;
        }
        an.Dx = Header.TraceIncrement;
      }
    }
    // Comes after the question, so for part 1 an increment just typed in is the one copied. It
    // applies when crossing scans share one spacing for lines and traces.
    if (an.A == 2 && an.F != kScanFormatRd6 && !c.DifferentLineIncrement.Checked)
      Header.LineIncrement = Header.TraceIncrement;
    // Each part is committed in its own turn, so a failure in part 2 leaves the new part 1 in
    // place.
    if (!out.Commit()) {
      error = true;
      return;
    }
  }
}
