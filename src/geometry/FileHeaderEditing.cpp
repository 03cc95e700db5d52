/*
 * Edits the global Header and the files it describes. The name and code functions turn list texts
 * into header codes and back, while the check, the comment split and the marker relocation work on
 * the loaded values. The format change and the update from trace headers need Header to be loaded
 * for the data file they are given, because trace count, sample count and data type come from it.
 */
#include "geometry/FileHeaderEditing.h"

#include "datafile/File64.h"
#include "datafile/FileHeader.h"
#include "datafile/ProfileRange.h"
#include "datafile/TraceRecord.h"
#include "model/EditValues.h"
#include "model/Settings.h"
#include "model/StepGlobals.h"
#include "platform/BinaryFile.h"
#include "platform/Dialogs.h"
#include "platform/Paths.h"
#include "platform/SafeRewrite.h"
#include "geometry/TraceHeaderImport.h"
#include "processing/TraceStatistics.h"

#include <vector>

#include <algorithm>
#include <cctype>

namespace {

// The position is the code stored in Header.DataType, so the entries must keep their order; codes
// outside 0..7 are shown as entry 0.
const char* const kDataTypes[] = {
    "const.offset", "single shot",          "several shots",   "3D-const.offset",
    "timeslice",    "single shot/borehole", "single shot/VSP", "single shot/borehole xyz"};

struct TFormatName {
  const char* Name;
  std::int32_t Code;
};
// The first entry doubles as the fallback of DataFormatName, and its code 2 matches the fallback
// of DataFormatCodeOfName, so keep the two in step.
constexpr TFormatName kFormats[] = {{"new 16 bit integer", 2},
                                    {"new 32 bit floating point", 3},
                                    {"old 16 bit integer", 0},
                                    {"old 32 bit floating point", 1}};

} // namespace

const char* DataTypeName(std::int32_t type) { return kDataTypes[type >= 0 && type <= 7 ? type : 0]; }

std::int32_t DataTypeOfName(const std::string& text) {
  for (std::int32_t t = 1; t <= 7; ++t)
    if (text == kDataTypes[t]) return t;
  return 0;
}

std::int32_t DataFormatCodeOfName(const std::string& text) {
  for (const TFormatName& f : kFormats)
    if (text == f.Name) return f.Code;
  return 2;
}

const char* DataFormatName(std::int32_t code) {
  for (const TFormatName& f : kFormats)
    if (code == f.Code) return f.Name;
  return kFormats[0].Name;
}

bool CheckFileHeaderValues() {
  if (Header.TraceIncrement <= 0) {
    platform::ShowError("traceincrement must not be <= 0");
    return false;
  }
  const std::int32_t t = Header.DataType;
  // Types 2, 3 and 7 skip the direction test, and so does a profile of one trace, which has no
  // extent.
  if ((t == 0 || t == 1 || t == 4 || t == 5 || t == 6) && Header.TraceCount > 1 &&
      !Header.ProfileDirection.empty()) {
    const char d = static_cast<char>(std::toupper(static_cast<unsigned char>(Header.ProfileDirection[0])));
    // Equal coordinates are refused too: with direction X, a start and end both at 5 fail, while Y
    // and Z are not looked at.
    const bool wrong = (d == 'X' && Header.XEnd <= Header.XStart) ||
                       (d == 'Y' && Header.YEnd <= Header.YStart) ||
                       (d == 'Z' && Header.ZEnd <= Header.ZStart);
    if (wrong) {
      platform::ShowError("endcoordinate in profile direction must not be smaller than startcoordinate");
      return false;
    }
  }
  return true;
}

void SetHeaderComment(const std::string& line1, const std::string& line2) {
  Header.HeaderComment1 = line1;
  Header.HeaderComment2 = line2;
  // Old parts are emptied first, as a shorter comment does not reach every slot below.
  for (std::string& part : Header.HeaderCommentLines)
    part.clear();
  // Parts 0 to 5 take line1 and 6 to 11 take line2: 45 characters fill two parts with 20 and a
  // third with 5. Anything past 120 characters stays only in HeaderComment1 or HeaderComment2.
  for (int p = 0; p < 6; ++p) {
    const std::size_t at = static_cast<std::size_t>(p) * 20;
    if (at < line1.size()) Header.HeaderCommentLines[static_cast<std::size_t>(p)] = line1.substr(at, 20);
    if (at < line2.size()) Header.HeaderCommentLines[static_cast<std::size_t>(p) + 6] = line2.substr(at, 20);
  }
}

bool RelocateByMarker(const std::string& dataFile, double position, std::int32_t n, bool commentMarkers) {
  const double timeRange = (Header.SamplesPerTrace - 1) * static_cast<double>(Header.TimeIncrement);
  // The search window is the first tenth of the trace: 501 samples at 0.2 from time 0 give the
  // window 0 to 10.
  StepGlobals.StepFilterValue3 = static_cast<float>(Header.StartTime);
  StepGlobals.StepFilterValue4 = static_cast<float>(Header.StartTime + 0.1 * timeRange);
  StepGlobals.StepOption1 = 4;
  EditValueTable.EditValueTraceNumbers[0] = 0;
  EditValueTable.EditValueCount = 0;
  CollectMarkerTraces(dataFile, 4, 0, commentMarkers, 0, StepGlobals.StepFilterValue3,
                      StepGlobals.StepFilterValue4);
  n = std::min(n, EditValueTable.EditValueCount);
  if (n <= 0) return false;
  const std::int32_t t = EditValueTable.EditValueTraceNumbers[static_cast<std::size_t>(n - 1)];
  // Trace t lies (t - 1) increments after the start, so the start is found backwards: marker trace
  // 11, increment 0.5 and position 100 give 95.
  ProfileRange.ProfileStart = position - (t - 1) * static_cast<double>(Header.TraceIncrement);
  ProfileRange.ProfileEnd =
      ProfileRange.ProfileStart + (Header.TraceCount - 1) * static_cast<double>(Header.TraceIncrement);
  SetProfileCoordinateRange(ProfileRange.ProfileStart, ProfileRange.ProfileEnd);
  return true;
}

bool ChangeDataFileFormat(const std::string& dataFile, std::int32_t targetFormat) {
  const std::int32_t source = Header.DataFormatCode;
  platform::TBinaryFile in;
  in.Assign(dataFile);
  if (!in.OpenRead(TraceRecordLength())) {
    in.IOResult();
    platform::ShowError("error during opening inputdatafile " + dataFile);
    return false;
  }
  // The input was opened with the record length of the source format; from here the length is
  // computed for the target.
  Header.DataFormatCode = targetFormat;
  const int outLength = TraceRecordLength();
  const std::string scratch = platform::UniqueScratchName(dataFile);
  platform::TBinaryFile out;
  out.Assign(scratch);
  bool failed = !out.Create(outLength);
  if (failed) platform::ShowError("error during opening outputdatafile " + scratch);
  for (std::int32_t i = 1; i <= Header.TraceCount && !failed; ++i) {
    // Reading and writing both go by the global format code, so it is switched around each read.
    Header.DataFormatCode = source;
    ReadTraceRecord(in, TraceIo.TraceSamples.data(), Header.SamplesPerTrace);
    Header.DataFormatCode = targetFormat;
    if (TraceIo.TraceReadShort) {
      platform::ShowError("error during reading inputdatafile " + dataFile);
      failed = true;
      break;
    }
    WriteTraceRecord(out, TraceIo.TraceSamples.data(), TraceIo.TraceHeaderRecord, Header.SamplesPerTrace,
                     scratch, outLength, failed);
  }
  in.Close();
  in.IOResult();
  out.Close();
  // An error that shows up only on closing still counts and stops the replacement.
  if (out.IOResult() != 0) failed = true;
  if (failed) {
    platform::DeleteFile(scratch);
    // Header has to describe the untouched source file again.
    Header.DataFormatCode = source;
    return false;
  }
  const std::string parameters = ParameterFileNameOf(dataFile);
  Header.ParameterFileName = Header.FourthParameterFileName = Header.OutputParameterFileName = parameters;
  if (CommitDataWithParameterFile(scratch, dataFile, parameters) != TPairCommit::Done) {
    Header.DataFormatCode = source;
    return false;
  }
  return true;
}

bool UpdateFileHeaderFromTraceHeaders(const std::string& dataFile) {
  if (dataFile.empty()) {
    platform::ShowError("no file loaded");
    return false;
  }
  std::vector<TTraceHeaderRecord> headers;
  if (!ReadAllTraceHeaders(dataFile, headers) || headers.empty()) {
    platform::ShowError("error during opening inputdatafile " + dataFile);
    return false;
  }
  const bool yAxis = Header.DataType == 5 || Header.DataType == 6;
  double lo = yAxis ? headers[0].ReceiverY : headers[0].ReceiverX, hi = lo;
  for (const TTraceHeaderRecord& h : headers) {
    const double v = yAxis ? h.ReceiverY : h.ReceiverX;
    lo = std::min(lo, v);
    hi = std::max(hi, v);
  }
  const TTraceHeaderRecord& first = headers[0];
  if (yAxis) {
    Header.YStart = lo;
    Header.YEnd = hi;
    Header.XStart = first.ReceiverX;
  } else {
    Header.XStart = lo;
    Header.XEnd = hi;
    Header.YStart = first.ReceiverY;
  }
  Header.ZStart = first.ShotX;
  Header.ZEnd = first.ShotY;
  Header.ShotPosition = static_cast<float>(first.ShotX);
  Header.ShotLateralOffset = static_cast<float>(first.ShotY);
  // Mean receiver spacing: 24 traces from 10 to 33 give 23 / 23 = 1; a single trace gets 0 instead
  // of a division by zero.
  Header.TraceIncrement =
      Header.TraceCount > 1 ? static_cast<float>((hi - lo) / (Header.TraceCount - 1)) : 0.0f;
  Header.OutputParameterFileName = Header.FourthParameterFileName;
  return WriteFileHeaderRecord(false);
}
