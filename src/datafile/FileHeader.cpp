/*
 * Moves the file header between the global `Header` and a fixed 3568-byte record, and between that
 * record and the parameter files on disk. Reading derives the parameter file name from the data
 * file name, loads the record, widens a legacy one if needed and decodes it into `Header`, from
 * which axis names and plot ranges are refreshed. Writing encodes `Header` into a cleared record
 * and stores it in one or two files, or commits it together with a data file. `Header` is shared
 * by nearly all steps, so their order matters. The rest sets defaults and works on profile
 * coordinates.
 */
#include "datafile/FileHeader.h"

#include "base/ShortString.h"
#include "datafile/ProfileRange.h"
#include "datafile/TraceRecord.h"
#include "datafile/UnitFactors.h"
#include "model/DisplayWindows.h"
#include "model/PlotSettings.h"
#include "model/Settings.h"
#include "platform/BinaryFile.h"
#include "platform/Dialogs.h"
#include "platform/DiskSpace.h"
#include "platform/Paths.h"
#include "platform/ProfileCommit.h"
#include "platform/SafeRewrite.h"
#include "platform/TextFile.h"

#include <algorithm>
#include <cctype>
#include <cfloat>
#include <cmath>
#include <cstring>
#include <initializer_list>
#include <string_view>
#include <vector>

namespace {

// Byte offsets of the 3568-byte record.
namespace off {
// Each text takes 21 bytes, so the slots lie at multiples of 21. Those at 147, 231 and 399 have no
// name here; the encoder leaves them zero.
constexpr std::size_t ManualFileName = 0, ProfileDirection = 21, ProfileConstantDirection = 42,
                      DataTypeName = 63, HeaderSpareText1 = 84, AcquisitionDate = 105, UtmZone = 126,
                      PlotMode = 168, ShowWiggleText = 189, FileNameSpecification = 210,
                      DistanceDimension = 252, TimeDimension = 273, HeaderSpareText2 = 294, XAxisName = 315,
                      YAxisName = 336, ValueDimension = 357, ProcessingAuxFileName = 378;
// Bounds of the text block, which has the same layout in both record forms and is copied in one
// piece.
constexpr std::size_t Texts = 0, TextsEnd = 420;
// Four-byte integers. The sixteen from 420 to 483 are 16 bits wide in the legacy record;
// HeaderTraceCount at 484 and the word after it have 32 bits in both forms.
constexpr std::size_t SamplesPerTrace = 420, TraceCount16 = 424, WiggleFillMode = 428, WiggleScaleNorm = 432,
                      HeaderSpareInt1 = 436, LineNumber = 444, WiggleClip = 448, DataFormatCode = 452,
                      HeaderSpareInt2 = 456, MarkerFlag = 460, GainPointCount = 464, DataType = 468,
                      ImportFormatCode = 472, HeaderTraceCount = 484;
constexpr std::size_t Integers = 420;
// Twenty consecutive 8-byte reals, 492 + 20 x 8 = 652, where the timeslice classes begin. The
// legacy conversion walks them by position, so a field moved here must move there as well.
constexpr std::size_t TraceIncrement = 492, TimeIncrement = 500, TimeRange = 508, StartTime = 516,
                      DistancePerTick = 524, WiggleScale = 532, InputScaling = 540, XStart = 548,
                      YStart = 556, ZStart = 564, XEnd = 572, YEnd = 580, ZEnd = 588, PlotScale = 596,
                      ShotPosition = 604, SRDistance = 612, NominalFrequency = 620, LineIncrement = 628,
                      CmpBinSize = 636, OffsetBinSize = 644;
constexpr std::size_t Reals = 492;
// Sixteen pairs of 16-bit values (64 bytes), twelve texts of 21 bytes (252), then two tables of
// eight floats (32 bytes each), ending at 1032.
constexpr std::size_t TimesliceClasses = 652, CommentLines = 716, GainPointTimes = 968,
                      GainPointValues = 1000;
constexpr std::size_t AmplitudeZeroLevel = 1032, ShotLateralOffset = 1040, ScansPerSecond = 1048,
                      ChannelNumber = 1056;
// Ten reals fill 1032 to 1111 and 16 bytes of integers follow; the processing flow takes the rest
// of the record from 1128.
constexpr std::size_t TailReals = 1032, TailInts = 1112, Flow = 1128;
} // namespace off

// Offsets of the 2196-byte legacy record.
namespace legacy {
// Same order of sections as the current record, but with 16-bit integers and 4-byte reals, so
// every offset after the texts differs: 420 + 16 x 2 = 452, 460 + 20 x 4 = 540, 920 + 10 x 4 =
// 960.
constexpr std::size_t Integers16 = 420, Integers32 = 452, Reals32 = 460, TimesliceClasses = 540,
                      CommentLines = 604, GainPointTimes = 856, GainPointValues = 888, TailReals = 920,
                      TailInts = 960, Flow = 976;
constexpr int LegacyFlowEntries = 20;
} // namespace legacy

// Stored texts are short strings: one length byte followed by room for 20 characters.
constexpr int kTextLength = 20;
constexpr int kTextBytes = kTextLength + 1;
// Above this size a file holds the current record; up to it (2197 and 2198
// bytes included) the legacy one.
constexpr std::int64_t kLegacySizeLimit = 2198;

// The micro sign as the single Latin-1 byte 0xB5, not as a two-byte UTF-8 sequence, so the unit
// occupies two characters of a stored text.
const std::string kMicroSeconds = std::string(1, '\xB5') + "s";

bool OneOf(const std::string& s, std::initializer_list<const char*> names) {
  for (const char* n : names)
    if (s == n) return true;
  return false;
}

// Gives '\0' for an empty text, which matches none of the letters the callers test for. The cast
// to unsigned char is needed because toupper is undefined for negative char values.
char UpperFirst(const std::string& s) {
  return s.empty() ? '\0' : static_cast<char>(std::toupper(static_cast<unsigned char>(s[0])));
}

// A 64-bit value as a 32-bit global; values beyond the float range become
// infinities rather than undefined conversions.
float ToSingle(double v) {
  // A NaN fails both comparisons and reaches the cast, so it stays a NaN; callers that can't use
  // one test for it themselves.
  if (v > FLT_MAX) return HUGE_VALF;
  if (v < -FLT_MAX) return -HUGE_VALF;
  return static_cast<float>(v);
}

std::string Text(const unsigned char* rec, std::size_t offset) {
  return LoadShortString(rec + offset, kTextLength);
}
void PutText(unsigned char* rec, std::size_t offset, const std::string& s) {
  StoreShortString(rec + offset, kTextLength, s);
}
std::int32_t Int(const unsigned char* rec, std::size_t offset) { return GetField<std::int32_t>(rec, offset); }
void PutInt(unsigned char* rec, std::size_t offset, std::int32_t v) {
  PutField<std::int32_t>(rec, offset, v);
}
double Real(const unsigned char* rec, std::size_t offset) { return GetField<double>(rec, offset); }
void PutReal(unsigned char* rec, std::size_t offset, double v) { PutField<double>(rec, offset, v); }

// NaN fails both comparisons and so counts as outside, just like an infinity or an absurdly large
// value.
bool InsideHugeRange(double v) { return v > -1e20 && v < 1e20; }

// Deletes every blank of a stored text in place (length byte adjusted).
void RemoveBlanksOfStoredText(unsigned char* rec, std::size_t offset) {
  std::string s = Text(rec, offset);
  s.erase(std::remove(s.begin(), s.end(), ' '), s.end());
  PutText(rec, offset, s);
}

// Classes 2 to 15 are 285 wide and join without gaps: class 2 is -1995..-1710, class 9 is 0..285,
// class 15 is 1710..1995. The first and last classes stay empty. The index counts from 1, unlike
// the table it fills.
TTimesliceClass DefaultTimesliceClass(int i) {
  if (i == 1 || i == 16) return {};
  return {static_cast<std::int16_t>(285 * i - 2565), static_cast<std::int16_t>(285 * i - 2280)};
}

// Joins six comment lines from index first on, each cut to the 20 characters a stored text can
// hold, so the joined comment shows what a file would keep.
std::string JoinCommentParts(int first) {
  std::string s;
  for (int i = first; i < first + 6; ++i)
    s += Header.HeaderCommentLines[static_cast<std::size_t>(i)].substr(0, kTextLength);
  return s;
}
void RebuildHeaderComments() {
  Header.HeaderComment1 = JoinCommentParts(0);
  Header.HeaderComment2 = JoinCommentParts(6);
}

bool IsLengthUnit(const std::string& unit) { return OneOf(unit, {"METER", "CM", "MM", "INCH", "FOOT"}); }

// ---------------------------------------------------------------- decoding

void DecodeTexts(const unsigned char* r, int mode) {
  // Expects a record whose unit and mode texts have already lost their blanks; the comparisons
  // below are exact. Modes other than 0 leave plot mode, wiggle text, file name specification and
  // value dimension in Header as they were.
  auto& h = Header;
  h.ManualFileName = Text(r, off::ManualFileName);
  h.ProfileDirection = Text(r, off::ProfileDirection);
  h.ProfileConstantDirection = Text(r, off::ProfileConstantDirection);
  h.DataTypeName = Text(r, off::DataTypeName);
  h.HeaderSpareText1 = Text(r, off::HeaderSpareText1);
  h.AcquisitionDate = Text(r, off::AcquisitionDate);
  h.UtmZone = Text(r, off::UtmZone);
  if (mode == 0) {
    const std::string plotMode = Text(r, off::PlotMode);
    // Both spellings of the wiggle mode are mapped to one; any other text, an empty one included,
    // gives point mode.
    h.PlotMode = (plotMode == "WIGGLE-MODUS" || plotMode == "Wigglemode") ? "Wigglemode" : "Pointmode";
    if (h.PlotMode == "Wigglemode") h.PlotEveryNthTrace = 1;
    h.PlotFirstTrace = 1;
    h.ShowWiggleText = Text(r, off::ShowWiggleText);
    // Needs PlotMode from just above. The text counts as set when it begins with L in either case,
    // as the default "LINIE" does.
    h.ShowWiggleInPointMode = UpperFirst(h.ShowWiggleText) == 'L' && h.PlotMode == "Wigglemode";
    h.FileNameSpecification = Text(r, off::FileNameSpecification);
    // The German answers NEIN and JA are replaced by the texts used in memory; other texts are
    // kept as read.
    if (h.FileNameSpecification == "NEIN")
      h.FileNameSpecification = "manual input";
    else if (h.FileNameSpecification == "JA")
      h.FileNameSpecification = "automatic name";
  }
  h.DistanceDimension = Text(r, off::DistanceDimension);
  h.DistanceUnitLabel = h.DistanceDimension == "METER" ? "m" : h.DistanceDimension;
  h.TimeDimension = Text(r, off::TimeDimension);
  // Only the first two characters are compared, so a longer text beginning with NS or MS also
  // becomes the short lower-case unit. Other units, such as a length unit, pass unchanged.
  if (h.TimeDimension.compare(0, 2, "NS") == 0)
    h.TimeDimension = "ns";
  else if (h.TimeDimension.compare(0, 2, "MS") == 0)
    h.TimeDimension = "ms";
  h.HeaderSpareText2 = Text(r, off::HeaderSpareText2);
  // An axis name of exactly twenty blanks means that none was given. The default is built from the
  // units, so these must be decoded first. A name set by the user is not touched by the file.
  const std::string twentyBlanks(kTextLength, ' ');
  if (!h.UserXAxisName) {
    h.XAxisName = Text(r, off::XAxisName);
    if (h.XAxisName == twentyBlanks) SetDefaultXAxisName();
  }
  if (!h.UserYAxisName) {
    h.YAxisName = Text(r, off::YAxisName);
    if (h.YAxisName == twentyBlanks) SetDefaultYAxisName();
  }
  if (mode == 0) h.ValueDimension = Text(r, off::ValueDimension);
  h.ProcessingAuxFileName = Text(r, off::ProcessingAuxFileName);
}

void DecodeCounts(const unsigned char* r) {
  auto& h = Header;
  // Read as an unsigned 16-bit value. A legacy count of 40000 is sign-extended to -25536 when
  // widened, but the low 16 bits are unchanged and give 40000 again here.
  h.SamplesPerTrace = GetField<std::uint16_t>(r, off::SamplesPerTrace);
  h.HeaderTraceCount = Int(r, off::HeaderTraceCount);
  // The 32-bit count wins when it is plausible; otherwise the 16-bit one is used and copied into
  // HeaderTraceCount, so both globals agree afterwards.
  if (h.HeaderTraceCount >= 1 && h.HeaderTraceCount <= 9999998) {
    h.TraceCount = h.HeaderTraceCount;
  } else {
    std::int32_t n = GetField<std::int16_t>(r, off::TraceCount16);
    // Undoes the sign of a 16-bit count above 32767: 40000 reads as -25536, and adding 65536 gives
    // 40000.
    if (n < 0) n += 65536;
    h.TraceCount = n;
    h.HeaderTraceCount = n;
  }
}

// Runs in mode 0 alone, so the other modes keep the display settings of the current session.
// Unusable values are replaced by neutral ones, or leave the current global alone.
void DecodeDisplaySettings(const unsigned char* r) {
  auto& h = Header;
  h.WiggleFillMode = Int(r, off::WiggleFillMode);
  h.WiggleScaleNorm = Int(r, off::WiggleScaleNorm);
  h.HeaderSpareInt1 = Int(r, off::HeaderSpareInt1);
  h.LineNumber = Int(r, off::LineNumber);
  h.WiggleClip = Int(r, off::WiggleClip);
  if (h.WiggleClip < 1 || h.WiggleClip > 100) h.WiggleClip = 100;
  h.HeaderSpareInt2 = Int(r, off::HeaderSpareInt2);
  h.InputScaling = ToSingle(Real(r, off::InputScaling));
  // Written as a negated comparison so that NaN is caught together with zero and negative values.
  // The same form is used for the other limits of this decoder.
  if (!(h.InputScaling > 0)) h.InputScaling = 1;
  h.PlotScale = ToSingle(Real(r, off::PlotScale));
  if (!(std::fabs(h.PlotScale) > 1e-20f)) h.PlotScale = 1;
  const float wiggleScale = ToSingle(Real(r, off::WiggleScale));
  // A stored zero means no wiggle scale was saved, and the current one stays in force.
  if (wiggleScale != 0) h.WiggleScale = wiggleScale;
  const double zeroLevel = Real(r, off::AmplitudeZeroLevel);
  if (InsideHugeRange(zeroLevel)) h.AmplitudeZeroLevel = ToSingle(zeroLevel);
}

void DecodeCodes(const unsigned char* r) {
  auto& h = Header;
  h.DataFormatCode = Int(r, off::DataFormatCode);
  h.MarkerFlag = Int(r, off::MarkerFlag);
  // Capped at 8, the length of the gain tables. DecodeGainPoints may raise the count afterwards,
  // so it has to run later.
  h.GainPointCount = std::min(Int(r, off::GainPointCount), 8);
  h.DataType = Int(r, off::DataType);
  h.ImportFormatCode = Int(r, off::ImportFormatCode);
}

void DecodeReals(const unsigned char* r) {
  auto& h = Header;
  h.TraceIncrement = ToSingle(Real(r, off::TraceIncrement));
  h.TimeIncrement = ToSingle(Real(r, off::TimeIncrement));
  h.TimeRange = ToSingle(Real(r, off::TimeRange));
  // Rebuilds a range stored as zero from the sampling, which needs SamplesPerTrace from
  // DecodeCounts: 512 samples at 0.5 give 511 x 0.5 = 255.5.
  if (h.TimeRange == 0) h.TimeRange = static_cast<float>(h.SamplesPerTrace - 1) * h.TimeIncrement;
  h.StartTime = Real(r, off::StartTime);
  h.DistancePerTick = ToSingle(Real(r, off::DistancePerTick));
  // The coordinates stay in double precision, while most other reals are narrowed to float; large
  // map coordinates would lose their decimals in a float.
  h.XStart = Real(r, off::XStart), h.YStart = Real(r, off::YStart), h.ZStart = Real(r, off::ZStart);
  h.XEnd = Real(r, off::XEnd), h.YEnd = Real(r, off::YEnd), h.ZEnd = Real(r, off::ZEnd);
  h.ShotPosition = ToSingle(Real(r, off::ShotPosition));
  h.SRDistance = ToSingle(Real(r, off::SRDistance));
  h.NominalFrequency = ToSingle(Real(r, off::NominalFrequency));
  h.LineIncrement = ToSingle(Real(r, off::LineIncrement));
  h.CmpBinSize = ToSingle(Real(r, off::CmpBinSize));
  h.OffsetBinSize = ToSingle(Real(r, off::OffsetBinSize));
  // Keeps the bin size above zero; NaN also ends up at the lower limit. ChannelNumber is bounded
  // the same way further down.
  if (!(h.OffsetBinSize >= 0.0001f)) h.OffsetBinSize = 0.0001f;
  const double lateral = Real(r, off::ShotLateralOffset);
  // Here an unusable value becomes 0, unlike AmplitudeZeroLevel, where the current global is kept.
  h.ShotLateralOffset = InsideHugeRange(lateral) ? ToSingle(lateral) : 0.0f;
  const double scans = Real(r, off::ScansPerSecond);
  h.ScansPerSecond = InsideHugeRange(scans) ? ToSingle(scans) : 0.0f;
  h.ChannelNumber = ToSingle(Real(r, off::ChannelNumber));
  if (!(h.ChannelNumber >= 1e-10f)) h.ChannelNumber = 1e-10f;
}

void DecodeTables(const unsigned char* r) {
  auto& h = Header;
  // Each class takes four bytes, the lower bound first and the upper bound two bytes after it.
  for (int i = 0; i < 16; ++i) {
    h.TimesliceClassTable[static_cast<std::size_t>(i)].Lower =
        GetField<std::int16_t>(r, off::TimesliceClasses + 4 * static_cast<std::size_t>(i));
    h.TimesliceClassTable[static_cast<std::size_t>(i)].Upper =
        GetField<std::int16_t>(r, off::TimesliceClasses + 4 * static_cast<std::size_t>(i) + 2);
  }
  // The flow is copied as raw bytes, so TProcessingFlow must keep exactly the layout it has in the
  // record; a changed member or padding would break existing files.
  std::memcpy(h.ProcessingFlow.data(), r + off::Flow, sizeof(TProcessingFlow));
  for (std::size_t i = 0; i < 12; ++i)
    h.HeaderCommentLines[i] = Text(r, off::CommentLines + kTextBytes * i);
  RebuildHeaderComments();
}

// Raises the count to the last point with a nonzero time or value, and never lowers it. With a
// stored count of 0 and the first three points filled, it ends at 3.
void DecodeGainPoints(const unsigned char* r) {
  auto& h = Header;
  for (int i = 1; i <= 8; ++i) {
    const std::size_t k = static_cast<std::size_t>(i - 1);
    h.GainPointTimes[k] = GetField<float>(r, off::GainPointTimes + 4 * k);
    h.GainPointValues[k] = GetField<float>(r, off::GainPointValues + 4 * k);
    if ((h.GainPointTimes[k] != 0 || h.GainPointValues[k] != 0) && h.GainPointCount < i) h.GainPointCount = i;
  }
}

// Does nothing when the slot is no display window. A manual plot range, or mode 2, keeps the
// limits of the window, but its spans are recomputed from them in either case.
void RefreshDisplaySlot(int slot, int mode) {
  if (!IsDisplayWindowNumber(slot)) return;
  auto& d = DisplayWindows;
  if (!Header.ManualPlotRange && mode != 2)
    SetFullPlotRangeOfWindow(slot, Header.DataFileNames[static_cast<std::size_t>(slot)]);
  d.PlotXRange[slot] = d.PlotXMax[slot] - d.PlotXMin[slot];
  d.PlotYRange[slot] = d.PlotYMax[slot] - d.PlotYMin[slot];
}

// ---------------------------------------------------------------- encoding

void EncodeTexts(unsigned char* r) {
  // Overwrites the direction defaults that ClearFileHeaderRecord put into the record. The unnamed
  // text slots are not written and stay zero, which reads as empty text.
  const auto& h = Header;
  PutText(r, off::ManualFileName, h.ManualFileName);
  PutText(r, off::ProfileDirection, h.ProfileDirection);
  PutText(r, off::ProfileConstantDirection, h.ProfileConstantDirection);
  PutText(r, off::DataTypeName, h.DataTypeName);
  PutText(r, off::HeaderSpareText1, h.HeaderSpareText1);
  PutText(r, off::AcquisitionDate, h.AcquisitionDate);
  PutText(r, off::UtmZone, h.UtmZone);
  PutText(r, off::PlotMode, h.PlotMode);
  PutText(r, off::ShowWiggleText, h.ShowWiggleText);
  PutText(r, off::FileNameSpecification, h.FileNameSpecification);
  PutText(r, off::DistanceDimension, h.DistanceDimension);
  PutText(r, off::TimeDimension, h.TimeDimension);
  PutText(r, off::HeaderSpareText2, h.HeaderSpareText2);
  PutText(r, off::XAxisName, h.XAxisName);
  PutText(r, off::YAxisName, h.YAxisName);
  PutText(r, off::ValueDimension, h.ValueDimension);
  PutText(r, off::ProcessingAuxFileName, h.ProcessingAuxFileName);
}

void EncodeIntegers(unsigned char* r) {
  auto& h = Header;
  // The limit is applied to the global itself, so after an encode Header shows the count that was
  // written.
  if (h.SamplesPerTrace > kMaxSamples) h.SamplesPerTrace = kMaxSamples;
  PutInt(r, off::SamplesPerTrace, h.SamplesPerTrace);
  // The 16-bit count stops at 64000, while HeaderTraceCount carries the full number. For 100000
  // traces the record holds 64000 and 100000, and DecodeCounts picks the latter.
  const auto traces16 = static_cast<std::uint16_t>(std::min<std::int32_t>(h.TraceCount, 64000));
  PutInt(r, off::TraceCount16, traces16);
  PutInt(r, off::WiggleFillMode, h.WiggleFillMode);
  PutInt(r, off::WiggleScaleNorm, h.WiggleScaleNorm);
  PutInt(r, off::HeaderSpareInt1, h.HeaderSpareInt1);
  PutInt(r, off::LineNumber, h.LineNumber);
  PutInt(r, off::WiggleClip, h.WiggleClip);
  PutInt(r, off::DataFormatCode, h.DataFormatCode);
  PutInt(r, off::HeaderSpareInt2, h.HeaderSpareInt2);
  PutInt(r, off::MarkerFlag, h.MarkerFlag);
  PutInt(r, off::GainPointCount, h.GainPointCount);
  PutInt(r, off::DataType, h.DataType);
  PutInt(r, off::ImportFormatCode, h.ImportFormatCode);
  PutInt(r, off::HeaderTraceCount, h.HeaderTraceCount);
}

void EncodeReals(unsigned char* r) {
  auto& h = Header;
  // Also corrects the global, so that neither memory nor file keeps a plot scale of practically
  // zero or NaN.
  if (!(std::fabs(h.PlotScale) > 1e-20f)) h.PlotScale = 1;
  // Stored without sign; a profile read back has a non-negative trace increment, whatever sign the
  // global had.
  PutReal(r, off::TraceIncrement, std::fabs(h.TraceIncrement));
  PutReal(r, off::TimeIncrement, h.TimeIncrement);
  PutReal(r, off::TimeRange, h.TimeRange);
  PutReal(r, off::StartTime, h.StartTime);
  PutReal(r, off::DistancePerTick, h.DistancePerTick);
  PutReal(r, off::WiggleScale, h.WiggleScale);
  PutReal(r, off::InputScaling, h.InputScaling);
  PutReal(r, off::XStart, h.XStart);
  PutReal(r, off::YStart, h.YStart);
  PutReal(r, off::ZStart, h.ZStart);
  PutReal(r, off::XEnd, h.XEnd);
  PutReal(r, off::YEnd, h.YEnd);
  PutReal(r, off::ZEnd, h.ZEnd);
  PutReal(r, off::PlotScale, h.PlotScale);
  PutReal(r, off::ShotPosition, h.ShotPosition);
  PutReal(r, off::SRDistance, h.SRDistance);
  PutReal(r, off::NominalFrequency, h.NominalFrequency);
  PutReal(r, off::LineIncrement, h.LineIncrement);
  PutReal(r, off::CmpBinSize, h.CmpBinSize);
  PutReal(r, off::OffsetBinSize, h.OffsetBinSize);
  PutReal(r, off::AmplitudeZeroLevel, h.AmplitudeZeroLevel);
  PutReal(r, off::ShotLateralOffset, h.ShotLateralOffset);
  PutReal(r, off::ScansPerSecond, h.ScansPerSecond);
  PutReal(r, off::ChannelNumber, h.ChannelNumber);
}

void EncodeTables(unsigned char* r) {
  auto& h = Header;
  for (std::size_t i = 0; i < 16; ++i) {
    PutField<std::int16_t>(r, off::TimesliceClasses + 4 * i, h.TimesliceClassTable[i].Lower);
    PutField<std::int16_t>(r, off::TimesliceClasses + 4 * i + 2, h.TimesliceClassTable[i].Upper);
  }
  for (std::size_t i = 0; i < 12; ++i)
    PutText(r, off::CommentLines + kTextBytes * i, h.HeaderCommentLines[i]);
  for (std::size_t i = 0; i < 8; ++i) {
    PutField<float>(r, off::GainPointTimes + 4 * i, h.GainPointTimes[i]);
    PutField<float>(r, off::GainPointValues + 4 * i, h.GainPointValues[i]);
  }
  std::memcpy(r + off::Flow, h.ProcessingFlow.data(), sizeof(TProcessingFlow));
  // Brings the two joined comments in line with the comment lines just written.
  RebuildHeaderComments();
}

// ---------------------------------------------------------------- writing

std::uint8_t DriveNumberOf(const std::string& name) {
  // Letters count from 1, A = 1 and C = 3 ('C' is 67, less 64); an empty name gives 0.
  if (name.empty()) return 0;
  return static_cast<std::uint8_t>(UpperFirst(name) - 64);
}

// A parameter file must never replace a profile's data: a data file chosen
// as its own parameter file (X.PAR, X.05R) would be overwritten by a header.
bool NamesDataFileInUse(const std::string& target) {
  // Compares the target with the names in the data slots and with the current output file.
  // SamePath also finds the same file under another spelling; empty names are skipped, as they
  // stand for no file.
  for (std::size_t s = 1; s < Header.DataFileNames.size(); ++s) {
    const std::string& data = Header.DataFileNames[s];
    if (!data.empty() && (data == target || platform::SamePath(data, target))) return true;
  }
  const std::string& output = TraceIo.OutputDataFileName;
  return !output.empty() && (output == target || platform::SamePath(output, target));
}

// When the check is switched on, free space that can't be determined counts as not enough, and the
// space must exceed the size, not just equal it.
bool EnoughSpaceFor(const std::string& target, std::uint64_t bytes) {
  if (!Settings.CheckDiskSpace) return true;
  const auto free = platform::FreeSpaceBytes(target);
  return free && *free > bytes;
}

// Writes one parameter file through a scratch file, so a failed write leaves
// the old file whole. Returns false (message shown) on failure.
bool ParameterTargetAccepted(const std::string& target, std::uint64_t size) {
  // The drive number is set before the checks, so it follows the target even when that is refused.
  Header.ProjectDriveNumber = DriveNumberOf(target);
  if (NamesDataFileInUse(target)) {
    platform::ShowError("parameterfile would overwrite a data file: " + target);
    return false;
  }
  if (!EnoughSpaceFor(target, size)) {
    platform::ShowError("not enough space on disk for parameter file ");
    return false;
  }
  return true;
}

// An empty target counts as success: the second parameter file is optional, and its absence must
// not mark the whole write as failed.
bool WriteParameterFile(const std::string& target, std::string_view bytes) {
  if (target.empty()) return true;
  if (!ParameterTargetAccepted(target, bytes.size())) return false;
  if (!platform::WriteFileSafely(target, bytes)) {
    platform::ShowError("error during writing parameterfile " + target);
    return false;
  }
  return true;
}

// With the flag the header goes to the first and second parameter file, without it to the output
// parameter file alone.
std::vector<std::string> WriteTargets(bool flag) {
  if (flag) return {Header.ParameterFileName, Header.SecondParameterFileName};
  return {Header.OutputParameterFileName};
}

// Serves both record forms, which need just a Bytes array. The write stands left of the && so that
// a failure of the first target doesn't stop the second from being tried; HeaderWriteFailed is set
// if either fails.
template <typename TRecord> bool WriteRecordToTargets(bool flag, const TRecord& record) {
  const std::string_view bytes(reinterpret_cast<const char*>(record.Bytes.data()), record.Bytes.size());
  bool ok = true;
  for (const std::string& target : WriteTargets(flag))
    ok = WriteParameterFile(target, bytes) && ok;
  Header.HeaderWriteFailed = !ok;
  return ok;
}

// ---------------------------------------------------------------- reading

const std::string* SlotFileName(int file) {
  switch (file) {
  case 0:
    return &Header.ParameterFileName;
  case 1:
    return &Header.SecondParameterFileName;
  case 2:
    return &Header.ThirdParameterFileName;
  case 3:
    return &Header.FourthParameterFileName;
  default:
    return nullptr;
  }
}

// Tells the two forms apart by file size alone. The caller must pass a cleared record: a legacy
// file holds 20 flow entries, and the conversion leaves the bytes behind them as they are.
void ReadRecordFromFile(platform::TBinaryFile& file, TFileHeaderRecord& record) {
  if (file.SizeBytes() > kLegacySizeLimit) {
    file.ReadBytes(record.Bytes.data(), kFileHeaderRecordSize);
  } else {
    TLegacyFileHeaderRecord legacyRecord;
    file.ReadBytes(legacyRecord.Bytes.data(), kLegacyFileHeaderRecordSize);
    ConvertLegacyFileHeader(record, legacyRecord);
  }
  // Fetches the pending result and drops it, so an error of this read isn't taken for one of a
  // later file operation.
  file.IOResult();
}

// A data file whose name derives to itself (X.PAR, X.05R) has no parameter
// file of its own; reading on would later let a header write replace it.
bool DerivesToItself(const std::string& dataName, const std::string& parameterName) {
  return parameterName == dataName || platform::SamePath(parameterName, dataName);
}

// A slot out of range or without a name is ignored, leaving the read flags as they were. Otherwise
// the derived name becomes both the first and the fourth parameter file name, and the header is
// read through the first.
void ReadHeaderOfDataFileWithMode(int slot, int mode) {
  if (slot < 0 || static_cast<std::size_t>(slot) >= Header.DataFileNames.size()) return;
  const std::string& data = Header.DataFileNames[static_cast<std::size_t>(slot)];
  if (data.empty()) return;
  const std::string parameterName = ParameterFileNameOf(data);
  // Checked before any name in Header changes, so a refused data file never becomes the current
  // parameter file.
  if (DerivesToItself(data, parameterName)) {
    Header.HeaderReadStarted = true;
    Header.HeaderReadFailed = true;
    if (Header.ShowHeaderReadErrors)
      platform::ShowError("data file has no parameterfile of its own: " + data);
    return;
  }
  Header.ParameterFileName = parameterName;
  Header.FourthParameterFileName = parameterName;
  ReadFileHeaderRecord(slot, mode, 0);
}

// ---------------------------------------------------------------- legacy form

void WidenLegacyIntegers(unsigned char* r, const unsigned char* l) {
  for (std::size_t i = 0; i < 16; ++i)
    PutInt(r, off::Integers + 4 * i, GetField<std::int16_t>(l, legacy::Integers16 + 2 * i));
  PutInt(r, off::HeaderTraceCount, GetField<std::int32_t>(l, legacy::Integers32));
  PutInt(r, off::HeaderTraceCount + 4, GetField<std::int32_t>(l, legacy::Integers32 + 4));
}

// Keeps the low 16 bits of each integer instead of clamping: 40000 becomes the bit pattern of
// -25536, which DecodeCounts turns back into 40000 after widening.
void NarrowToLegacyIntegers(const unsigned char* r, unsigned char* l) {
  for (std::size_t i = 0; i < 16; ++i)
    PutField<std::int16_t>(l, legacy::Integers16 + 2 * i,
                           static_cast<std::int16_t>(static_cast<std::uint16_t>(
                               static_cast<std::uint32_t>(Int(r, off::Integers + 4 * i)) & 0xFFFFu)));
  PutField<std::int32_t>(l, legacy::Integers32, Int(r, off::HeaderTraceCount));
  PutField<std::int32_t>(l, legacy::Integers32 + 4, Int(r, off::HeaderTraceCount + 4));
}

void WidenReals(unsigned char* r, std::size_t to, const unsigned char* l, std::size_t from, int count) {
  for (std::size_t i = 0; i < static_cast<std::size_t>(count); ++i)
    PutReal(r, to + 8 * i, GetField<float>(l, from + 4 * i));
}

// Doubles become floats, and values beyond the float range become infinities. Precision is lost as
// well: a coordinate of 5000000.3 is stored as 5000000.5, since floats of that size lie 0.5 apart.
void NarrowReals(const unsigned char* r, std::size_t from, unsigned char* l, std::size_t to, int count) {
  for (std::size_t i = 0; i < static_cast<std::size_t>(count); ++i)
    PutField<float>(l, to + 4 * i, ToSingle(Real(r, from + 8 * i)));
}

// Sections copied unchanged between the two forms: (new offset, legacy offset, size).
struct TSameSection {
  std::size_t Record, Legacy, Size;
};
// Integers and reals are missing from this table because their widths differ. The last row covers
// just the 20 steps a legacy record can hold, so later steps are dropped on the way to the legacy
// form.
constexpr TSameSection kSameSections[] = {
    {off::Texts, 0, off::TextsEnd},
    {off::TimesliceClasses, legacy::TimesliceClasses, 64},
    {off::CommentLines, legacy::CommentLines, 12 * kTextBytes},
    {off::GainPointTimes, legacy::GainPointTimes, 32},
    {off::GainPointValues, legacy::GainPointValues, 32},
    {off::TailInts, legacy::TailInts, 16},
    {off::Flow, legacy::Flow, legacy::LegacyFlowEntries * sizeof(TProcessingStepRecord)},
};

// Import formats of radar instruments, which record in nanoseconds, each
// between two "|".
const std::string kNanosecondFormats =
    "|RADAN|GEOTEL|ASCII-PULSEEKKO|ASCII-OYO8BIT|OYO8BIT|SEGY-DOS|TRS2000|BGREMR|BGREMRNEW|"
    "RAMAC|PULSEEKKO|RADAN_TAPE|RADAN_ANALOG|SEG2-RADAR|EMR|ASCII-MATRIX|UTSI|INFRASENSE|"
    "BGREMRHELI|DMTKR|BGRBHRU|IDS|HP-network|RADSYS|3D-Radar|OSU DZ2|MALA RD3|MALA RD6|"
    "MALA RD7|GEOSCAN32|UWB-MEODAT|GEOSCANNERS_GSF|SEGY-PRISM|IMPULSERADAR|DECOD|";

// The selected import format is one of names.
bool ImportFormatIs(std::initializer_list<const char*> names) {
  // The comparison is exact, including case.
  return OneOf(Settings.ImportFormatName, names);
}

} // namespace

// ================================================================ interface

std::string ParameterFileNameOf(const std::string& dataFileName) {
  // With an A in the second-last place the last three characters become PAR, so X.DAT gives X.PAR.
  // Otherwise just the last character becomes R, so X.05T gives X.05R. Names that already have
  // such a form come back unchanged, which readers detect with DerivesToItself.
  const std::size_t n = dataFileName.size();
  if (n == 0) return "";
  if (n >= 2 && std::toupper(static_cast<unsigned char>(dataFileName[n - 2])) == 'A')
    return dataFileName.substr(0, n >= 3 ? n - 3 : 0) + "PAR";
  return dataFileName.substr(0, n - 1) + "R";
}

// Starting point for both encoding and reading. Zero bytes read as empty texts and zero numbers;
// the directions and the timeslice classes get usable defaults on top.
void ClearFileHeaderRecord(TFileHeaderRecord& record) {
  if (!OneOf(std::string(1, UpperFirst(Header.ProfileConstantDirection)), {"X", "Y", "Z"}))
    Header.ProfileDirection = "X";
  record.Bytes.fill(0);
  unsigned char* r = record.Bytes.data();
  PutText(r, off::ProfileDirection, "X");
  PutText(r, off::ProfileConstantDirection, "Y");
  for (int i = 1; i <= 16; ++i) {
    const TTimesliceClass c = DefaultTimesliceClass(i);
    PutField<std::int16_t>(r, off::TimesliceClasses + 4 * static_cast<std::size_t>(i - 1), c.Lower);
    PutField<std::int16_t>(r, off::TimesliceClasses + 4 * static_cast<std::size_t>(i - 1) + 2, c.Upper);
  }
}

// Mode 0 decodes everything; 1 keeps the display settings; 2 also keeps the plot limits of the
// window; 3 stops after the header fields, without updating ranges, axis names or the display.
// Works on a copy because blanks are removed from the stored texts in place, and the caller's
// record must stay as it is.
void DecodeFileHeaderRecord(const TFileHeaderRecord& record, int slot, int decodeMode) {
  TFileHeaderRecord copy = record;
  // Slots that may contain blanks are left out: axis names such as "DISTANCE [m]" and the file
  // name specification, for example "manual input".
  unsigned char* r = copy.Bytes.data();
  for (std::size_t o : {0, 21, 42, 63, 84, 126, 147, 168, 189, 231, 252, 273})
    RemoveBlanksOfStoredText(r, o);
  DecodeTexts(r, decodeMode);
  // The counts come before the reals, which may need SamplesPerTrace for the time range, and the
  // codes come before the gain points, which may raise the count the codes set.
  DecodeCounts(r);
  if (decodeMode == 0) DecodeDisplaySettings(r);
  DecodeCodes(r);
  DecodeReals(r);
  DecodeTables(r);
  DecodeGainPoints(r);
  if (decodeMode == 3) return;
  UpdateProfileRangeFromCoordinates(true);
  RebuildDepthAxisName();
  RefreshDisplaySlot(slot, decodeMode);
  // A vertical axis in a length unit is a depth axis. The unit has lost its blanks by now, and the
  // comparison is case-sensitive.
  Header.TimeAxisIsTime = !IsLengthUnit(Header.TimeDimension);
}

// Not a pure read of Header: it sets HeaderTraceCount to TraceCount, so that the 32-bit field
// can't carry an old number, and the encoders may correct further globals.
void EncodeFileHeaderRecord(TFileHeaderRecord& record) {
  ClearFileHeaderRecord(record);
  Header.HeaderTraceCount = Header.TraceCount;
  unsigned char* r = record.Bytes.data();
  EncodeTexts(r);
  EncodeIntegers(r);
  EncodeReals(r);
  EncodeTables(r);
}

void ConvertLegacyFileHeader(TFileHeaderRecord& record, const TLegacyFileHeaderRecord& legacyRecord) {
  unsigned char* r = record.Bytes.data();
  const unsigned char* l = legacyRecord.Bytes.data();
  for (const auto& s : kSameSections)
    std::memcpy(r + s.Record, l + s.Legacy, s.Size);
  WidenLegacyIntegers(r, l);
  // Twenty reals from the main block and ten from the tail; these counts must match the gaps
  // between the offsets, 492 to 652 and 1032 to 1112.
  WidenReals(r, off::Reals, l, legacy::Reals32, 20);
  WidenReals(r, off::TailReals, l, legacy::TailReals, 10);
}

void ConvertToLegacyFileHeader(const TFileHeaderRecord& record, TLegacyFileHeaderRecord& legacyRecord) {
  const unsigned char* r = record.Bytes.data();
  unsigned char* l = legacyRecord.Bytes.data();
  // Clears the target first, so bytes that no section covers have a defined value in the file.
  legacyRecord.Bytes.fill(0);
  for (const auto& s : kSameSections)
    std::memcpy(l + s.Legacy, r + s.Record, s.Size);
  NarrowToLegacyIntegers(r, l);
  NarrowReals(r, off::Reals, l, legacy::Reals32, 20);
  NarrowReals(r, off::TailReals, l, legacy::TailReals, 10);
}

// Needs ParameterFileName to be set, even when another slot is read. An unknown or empty slot
// returns without marking a failure; a file that can't be opened marks one, and shows a message if
// these are switched on. In these cases the decoded header fields are not replaced.
void ReadFileHeaderRecord(int slot, int decodeMode, int file) {
  Header.HeaderReadFailed = false;
  Header.HeaderReadStarted = true;
  if (Header.ParameterFileName.empty()) {
    Header.HeaderReadFailed = true;
    return;
  }
  TFileHeaderRecord record;
  // Gives every byte that the file doesn't supply a defined value, among them the flow entries
  // beyond the 20 of a legacy file.
  ClearFileHeaderRecord(record);
  const std::string* name = SlotFileName(file);
  if (name == nullptr || name->empty()) return;
  platform::TBinaryFile f(*name);
  if (!f.OpenRead(1)) {
    if (Header.ShowHeaderReadErrors) platform::ShowError("error during reading parameterfile " + *name);
    f.Close();
    f.IOResult();
    Header.HeaderReadFailed = true;
    return;
  }
  ReadRecordFromFile(f, record);
  f.Close();
  f.IOResult();
  DecodeFileHeaderRecord(record, slot, decodeMode);
}

// The plain form decodes everything in mode 0; the other uses mode 1 and keeps the current display
// settings.
void ReadHeaderOfDataFile(int slot) { ReadHeaderOfDataFileWithMode(slot, 0); }
void ReadHeaderOfDataFileKeepDisplay(int slot) { ReadHeaderOfDataFileWithMode(slot, 1); }

bool WriteFileHeaderRecord(bool flag) {
  TFileHeaderRecord record;
  EncodeFileHeaderRecord(record);
  return WriteRecordToTargets(flag, record);
}

TPairCommit CommitDataWithParameterFile(const std::string& dataScratch, const std::string& dataTarget,
                                        const std::string& parameterTarget) {
  // Without a parameter file there is nothing to pair, and the data scratch file is committed
  // alone.
  if (parameterTarget.empty())
    return platform::CommitScratchFile(dataScratch, dataTarget) ? TPairCommit::Done : TPairCommit::DataFailed;
  TFileHeaderRecord record;
  EncodeFileHeaderRecord(record);
  const std::string_view bytes(reinterpret_cast<const char*>(record.Bytes.data()), record.Bytes.size());
  // Set in advance, so that every early return below leaves the failure marked; it is cleared only
  // once both files are in place.
  Header.HeaderWriteFailed = true;
  if (!ParameterTargetAccepted(parameterTarget, bytes.size())) {
    // The data scratch file is removed when the header can't be written, and the old data file
    // stays, so new data never stands beside an old header.
    platform::DeleteFile(dataScratch);
    return TPairCommit::ParameterFailed;
  }
  // The header is fully written to its own scratch file before either target is replaced; an empty
  // name signals that this failed.
  const std::string parameterScratch = platform::WriteScratchFile(parameterTarget, bytes);
  if (parameterScratch.empty()) {
    platform::DeleteFile(dataScratch);
    platform::ShowError("error during writing parameterfile " + parameterTarget);
    return TPairCommit::ParameterFailed;
  }
  if (!platform::CommitFiles({{dataScratch, dataTarget}, {parameterScratch, parameterTarget}}))
    return TPairCommit::DataFailed;
  Header.HeaderWriteFailed = false;
  return TPairCommit::Done;
}

bool WriteLegacyFileHeaderRecord(bool flag) {
  TFileHeaderRecord record;
  EncodeFileHeaderRecord(record);
  TLegacyFileHeaderRecord legacyRecord;
  ConvertToLegacyFileHeader(record, legacyRecord);
  return WriteRecordToTargets(flag, legacyRecord);
}

void SetTimeDimensionFromImportFormat() {
  const std::string& format = Settings.ImportFormatName;
  // The name is searched with its bars, so "SEGY" doesn't match "SEGY-DOS" and gets "ms". A name
  // that contains a bar itself is excluded, because "RADAN|GEOTEL" would otherwise match across
  // two entries.
  if (!format.empty() && format.find('|') == std::string::npos &&
      kNanosecondFormats.find("|" + format + "|") != std::string::npos)
    Header.TimeDimension = "ns";
  else if (ImportFormatIs({"NICOLET", "YOKOGAWA"}))
    Header.TimeDimension = kMicroSeconds;
  else
    Header.TimeDimension = "ms";
  // The default is set first, since it also renews the depth and Z axis names from the new unit;
  // the user's own text then replaces just the Y name.
  SetDefaultYAxisName();
  if (Header.UserYAxisName && !PlotSettings.UserYAxisText.empty())
    Header.YAxisName = PlotSettings.UserYAxisText;
}

// Resets the zero level for every format and scales those listed by 1/16; others keep a factor of
// 1.
void SetDefaultPlotScaleForImportFormat() {
  Header.PlotScale = 1;
  Header.AmplitudeZeroLevel = 0;
  if (ImportFormatIs({"RAMAC", "PULSEEKKO", "DECOD", "NWF", "ASCII-PULSEEKKO", "SEGY", "PS3-Sonne"}))
    Header.PlotScale = 0.0625f;
}

void SetDefaultXAxisName() {
  const bool english = Settings.AxisLanguage == 0;
  auto& h = Header;
  if (h.DistanceDimension == "TRACENR." || h.DistanceDimension == "SPURNR.")
    h.XAxisName = english ? "LOCATIONNUMBER" : "LOKATIONSNUMMER";
  else if (h.DataTypeName == "AKUSTIKLOG")
    h.XAxisName = (english ? "DEPTH [" : "TIEFE [") + h.DistanceDimension + "]";
  else
    h.XAxisName = (english ? "DISTANCE [" : "ENTFERNUNG [") + h.DistanceDimension + "]";
  // Data type 4 has two horizontal axes, told apart by a prefix, as in "X-DISTANCE [METER]".
  // SetDefaultYAxisName relies on this two-character prefix.
  if (h.DataType == 4) h.XAxisName = "X-" + h.XAxisName;
}

void SetDefaultYAxisName() {
  auto& h = Header;
  if (h.DataType == 4) {
    // Takes the X axis name without its first two characters, so "X-DISTANCE [METER]" gives
    // "Y-DISTANCE [METER]". The X name must therefore be set first. The depth and Z names are left
    // alone on this path.
    h.YAxisName = "Y-" + (h.XAxisName.size() > 2 ? h.XAxisName.substr(2) : std::string());
    return;
  }
  // Equal units on both axes mean that the vertical one is a length, so it is labelled Z rather
  // than time.
  if (h.TimeDimension == h.DistanceDimension)
    h.YAxisName = "Z [" + h.TimeDimension + "]";
  else
    h.YAxisName = (Settings.AxisLanguage == 1 ? "ZEIT [" : "TIME [") + h.TimeDimension + "]";
  RebuildDepthAxisName();
  h.ZAxisName = h.YAxisName;
}

// Languages other than 0 and 1 leave the axis name unchanged.
void SetFrequencyAxisName(bool xAxis) {
  std::string lead;
  if (Settings.AxisLanguage == 0)
    lead = "FREQUENCY [";
  else if (Settings.AxisLanguage == 1)
    lead = "FREQUENZ [";
  else
    return;
  if (xAxis)
    Header.XAxisName = lead + Header.DistanceDimension + "]";
  else
    Header.YAxisName = lead + Header.TimeDimension + "]";
}

// Some settings survive the reset: a plot mode already chosen, and FOOT as the distance unit; any
// other unit becomes METER.
void ResetFileHeaderGlobals() {
  auto& h = Header;
  h.ManualFileName.clear();
  h.ProfileDirection = "X";
  h.ProfileConstantDirection = "Y";
  h.DataTypeName = "ZERO-OFFSET";
  h.HeaderSpareText1.clear();
  h.AcquisitionDate.clear();
  h.UtmZone.clear();
  h.ShowWiggleText = "LINIE";
  h.FileNameSpecification = "original name";
  h.HeaderSpareText2.clear();
  h.ValueDimension = "AMPLITUDE";
  h.ProcessingAuxFileName.clear();
  if (h.PlotMode.empty()) h.PlotMode = "Pointmode";
  if (h.DistanceDimension != "FOOT" && h.DistanceDimension != "METER") h.DistanceDimension = "METER";
  h.DistanceUnitLabel = h.DistanceDimension == "FOOT" ? "ft" : "m";
  SetTimeDimensionFromImportFormat();
  SetDefaultXAxisName();

  h.DataFormatCode = 2;
  h.SamplesPerTrace = 0;
  h.TraceCount = 0;
  h.WiggleFillMode = 50;
  h.WiggleScaleNorm = 4;
  h.WiggleClip = 100;
  h.HeaderSpareInt1 = 1;
  h.HeaderSpareInt2 = 0;
  h.LineNumber = 0;
  h.DataType = 0;
  h.ImportFormatCode = 0;
  h.PlotScale = 1;
  SetDefaultPlotScaleForImportFormat();
  h.MarkerFlag = ImportFormatIs({"RADAN", "RADANTAPE", "PULSEEKKO", "SEG2"}) ? 1 : 0;
  h.TraceIncrement = h.TimeIncrement = h.TimeRange = 0;
  h.StartTime = 0;
  h.DistancePerTick = h.WiggleScale = 0;
  h.XStart = h.YStart = h.ZStart = h.XEnd = h.YEnd = h.ZEnd = 0;
  h.ShotPosition = h.SRDistance = h.NominalFrequency = h.LineIncrement = 0;
  h.ShotLateralOffset = h.ScansPerSecond = 0;
  h.ChannelNumber = 1;
  h.FileNameFactor = 1;
  h.InputScaling = 1;

  h.HeaderCommentLines.fill(std::string());
  RebuildHeaderComments();
  h.ProcessingFlow = EmptyProcessingFlow();
  h.GainPointTimes.fill(0);
  h.GainPointValues.fill(0);
  h.GainPointCount = 0;
  for (int i = 1; i <= 16; ++i)
    h.TimesliceClassTable[static_cast<std::size_t>(i - 1)] = DefaultTimesliceClass(i);
  h.TraceCount = 0;
}

namespace {
// Points straight into Header, so GetRange and SetRange share one choice of axis. Only the first
// letter counts, in either case; anything but X, Y and Z gives null.
double* ProfileCoordinate(const std::string& direction, bool end) {
  switch (UpperFirst(direction)) {
  case 'X':
    return end ? &Header.XEnd : &Header.XStart;
  case 'Y':
    return end ? &Header.YEnd : &Header.YStart;
  case 'Z':
    return end ? &Header.ZEnd : &Header.ZStart;
  default:
    return nullptr;
  }
}

// Leaves start and end untouched when the direction is invalid, so callers should initialise them.
// SetRange likewise does nothing then.
void GetRange(const std::string& direction, double& start, double& end) {
  if (double* s = ProfileCoordinate(direction, false)) start = *s, end = *ProfileCoordinate(direction, true);
}
void SetRange(const std::string& direction, double start, double end) {
  if (double* s = ProfileCoordinate(direction, false)) *s = start, *ProfileCoordinate(direction, true) = end;
}

// The span of a direction letter; a letter other than X and Y counts as Z.
float Span(char letter) {
  if (letter == 'X') return ToSingle(std::fabs(Header.XEnd - Header.XStart));
  if (letter == 'Y') return ToSingle(std::fabs(Header.YEnd - Header.YStart));
  return ToSingle(std::fabs(Header.ZEnd - Header.ZStart));
}
} // namespace

void GetProfileCoordinateRange(double& start, double& end) { GetRange(Header.ProfileDirection, start, end); }
void SetProfileCoordinateRange(double start, double end) { SetRange(Header.ProfileDirection, start, end); }
void GetConstantCoordinateRange(double& start, double& end) {
  GetRange(Header.ProfileConstantDirection, start, end);
}
void SetConstantCoordinateRange(double start, double end) {
  SetRange(Header.ProfileConstantDirection, start, end);
}

// Moves both ends by the same offset, which keeps the span; an invalid direction returns early.
void ShiftConstantCoordinateRange(float offset) {
  double start = 0, end = 0;
  if (ProfileCoordinate(Header.ProfileConstantDirection, false) == nullptr) return;
  GetConstantCoordinateRange(start, end);
  SetConstantCoordinateRange(start + offset, end + offset);
}

// Divides the length of the line by the gaps between traces, one fewer than the traces. Spans of
// 30 along and 40 across give a length of 50, and 101 traces give 50 / 100 = 0.5.
void ComputeTraceIncrementFromCoordinates(int traceCount) {
  char along = UpperFirst(Header.ProfileDirection);
  // A missing or unknown direction is treated as Z, the same rule Span follows.
  if (along != 'X' && along != 'Y') along = 'Z';
  const char acrossLetter = UpperFirst(Header.ProfileConstantDirection);
  // The second direction counts only if it is valid and differs from the first; otherwise the same
  // span would enter the length twice.
  const bool acrossValid =
      (acrossLetter == 'X' || acrossLetter == 'Y' || acrossLetter == 'Z') && acrossLetter != along;
  const float alongSpan = Span(along);
  const float acrossSpan = acrossValid ? Span(acrossLetter) : 0.0f;
  // Fewer than two traces have no gap between them, and dividing by traceCount - 1 would divide by
  // zero for a single trace.
  if (traceCount < 2) {
    Header.TraceIncrement = 0;
    return;
  }
  const double length =
      std::sqrt(static_cast<double>(alongSpan) * alongSpan + static_cast<double>(acrossSpan) * acrossSpan);
  Header.TraceIncrement = ToSingle(length / (traceCount - 1));
}

void ReadCommentMarkerText(std::string& text, int markerCode) {
  text.clear();
  // Codes up to 100 have no comment text. Higher ones select a line of COMMENT.FIL in the project
  // directory: 101 the first, 103 the third. If the file can't be read or has too few lines, the
  // text stays empty.
  if (markerCode <= 100) return;
  Header.ProjectDriveNumber = DriveNumberOf(Settings.ProjectDirectory);
  std::vector<std::string> lines;
  if (!platform::ReadTextLines(platform::JoinPath(Settings.ProjectDirectory, "COMMENT.FIL"), lines)) return;
  const std::size_t index = static_cast<std::size_t>(markerCode - 101);
  if (index >= lines.size()) return;
  text = lines[index];
  // Trailing blanks go, but one character always stays, so a line of blanks gives a single blank
  // rather than an empty text.
  while (text.size() > 1 && text.back() == ' ')
    text.pop_back();
}
