// State that the conversion engine shares with the instrument-file readers
// for one conversion: the open instrument file, the counters of the trace
// loop, the sample layout the file gives, the conversion flags and the
// import-dialog controls the readers consult while they read. One instance,
// `ConversionRun`; the engine fills the flags and controls from the import
// dialog before a run, and a test resets it with `ConversionRun = TConversionRun{}`.
#pragma once
#include "platform/BinaryFile.h"
#include "platform/TextFile.h"

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

inline constexpr int kMaxImportChannels = 32;
// One list of the marker work buffer: entries 1..65536 (entry 0 unused).
inline constexpr int kImportMarkerListSize = 65537;

// The check boxes, lists and edits of the import dialog as the readers read
// them (checked = true). Several controls carry a different caption per
// format; the comments give the caption each reader knows them by.
struct TImportDialogControls {
  // SEGY "read fileheader"; RADAN "ignore 2.traceincr.".
  bool ReadFileHeader = true;
  // SEGY "read traceheader"; PULSEEKKO "16 bit data".
  bool ReadTraceHeader = false;
  // SEGY "calculate tracincr." (receiver path length as distance).
  bool ReadCoordinates = false;
  // SEGY and SEGY-PRISM "read marker"; RADAN "marker autodetect".
  bool ReadMarkerEvent = false;
  // "ps/ns timeincr.".
  bool TimeIncrementInPs = false;
  // "use sweeplength".
  bool UseSweepLengthInsteadSampleNumber = false;
  // "man. samplenr.": the sample count typed in the dialog (already in
  // `Header.SamplesPerTrace`) replaces the file's.
  bool ManualSampleNumber = false;
  // "IBM": byte-swapped 4-byte floating-point samples are IBM floats.
  bool IEEEBoolean = true;
  // SEG-Y sample format when the file header is not read: item index of
  // "4 byte ibm", "4 byte integer", "2 byte integer", "4 byte fixed",
  // "4 byte IEEE", "1 byte integer".
  std::int32_t SEGYDataFormat = 0;
  // "unsigned": 16-bit SEG-Y samples are offset binary.
  bool UnsignedBoolean = false;
  // Group "SEGYCoordinates".
  bool UnsignedCoordinates = false;
  bool CoordSecInDegree = false;
  bool IgnoreCoordinateScaler = false;
  bool SEGYIgnoreGroupCoord = false;
  // With "ignore scaler": the coordinate and the elevation factor as typed.
  std::string MinMarkerEdit = "1";
  std::string MaxMarkerEdit = "1";
  // RADAN "single header": one channel header serves all channels.
  bool SwapBytesBoolean = false;
  // RADAN "no 32bit-systemmarker".
  bool Ignore32BitWheelMarker = false;
  // RADAN: markers of the companion .DZX file are in `DzxMarkerScans`.
  bool UseDZXMarkers = false;
};

// How the sample bytes of a trace become floats: the SEG-Y style sample
// format code and the run's options, as the reader chose them for the trace.
struct TSampleDecoding {
  std::int32_t FormatCode = 1;
  // The trace's sample count fits the 65000 kept samples.
  bool FileSampleCountFits = true;
  bool Swap = false;          // "swap bytes"
  bool UnsignedWords = false; // "unsigned"
  bool Ibm = false;           // the 4-byte codes other than 2 and 5 are IBM floats
  bool FastFloat = false;     // little-endian IEEE floats taken as they are
  float Scaling = 1.0f;       // Header.InputScaling
};

// The sample bytes of one trace as read, not yet decoded: the trace loop on
// worker threads decodes them apart from the reading, on any thread.
struct TRawTraceSamples {
  std::vector<unsigned char> Bytes;
  std::int32_t Count = 0; // samples in Bytes
  TSampleDecoding Decoding;
};

// Turns a marker comment into a comment-marker code (the engine connects
// the project's comment table here). text may be tidied by the call.
using TMarkerCommentLookup = std::function<std::int32_t(std::string& text, const std::string& previousText)>;

struct TConversionRun {
  // The instrument file being read (record size 1).
  platform::TBinaryFile InputFile;
  std::string ImportFileName;

  // Trace loop: 1-based number of the trace being read (all channels) and
  // of the trace within the current file.
  std::int32_t TraceIndex = 0;
  std::int32_t TraceCounter = 0;
  std::int32_t ChannelCount = 1;
  // Scans of the file estimated from its size (RADAN without trace increment).
  std::int32_t ScanCount = 0;
  // Samples per trace as the file gives them (may exceed the 65000 kept).
  std::int32_t SampleCount = 0;
  // Sample format code of the file (SEG-Y format code).
  std::int32_t SampleBits = 0;
  // MALA RD3/RD6: the zero level subtracted from every 16-bit sample.
  std::int32_t RawOffset = 0;
  // Sample width of the file (RADAN: 8, 16 or 32 bits).
  std::int32_t BitsPerSample = 0;
  // Per channel (0-based): samples per scan and bits per sample.
  std::array<std::int32_t, kMaxImportChannels> ChannelSamples{};
  std::array<std::int16_t, kMaxImportChannels> ChannelBits{};
  // Per channel (0-based): the time increment of its profile when the
  // channels are sampled differently (0: the header's).
  std::array<float, kMaxImportChannels> ChannelTimeIncrements{};

  // SEG-Y: last marker value seen, receiver path along the profile, and
  // whether the text header gave a trace interval.
  std::int32_t LastMarkerValue = 0;
  double PreviousReceiverX = 0;
  double PreviousReceiverY = 0;
  double PathLength = 0;
  bool TextHeaderTraceInterval = false;
  // The sample counts of the trace headers do not fit the file: every trace
  // is read with the binary header's count.
  bool SegyBinarySampleCountKept = false;

  // RADAN: size of the channel header, data starting at byte 131072,
  // markers of the .DZX file, and the marker state of one input file.
  std::uint16_t RadanDataOffset = 0;
  bool RadanLargeHeader = false;
  std::int32_t DzxMarkerCount = 0;
  std::vector<std::int32_t> DzxMarkerScans;
  bool RadanMarkerPending = false;
  std::int32_t RadanMarkerSign = 1;
  std::int16_t RadanChannelOneMarker = 0;

  // Raw bytes of the trace being decoded.
  std::vector<unsigned char> RawTrace;

  // Conversion flags copied from the dialog before the run.
  bool SwapBytesFlag = false;     // "swap bytes": samples are big-endian
  bool SwapHeaderFlag = false;    // "swap header": header values are big-endian
  bool ControlFormatFlag = false; // "control format": check the binary header
  bool ReadTraceIncFlag = false;  // "read traceincr."
  bool ReadStartTimeFlag = false; // "read starttime"
  // No trace increment in the file: the engine works with the scan count.
  bool TraceIncrementMissing = true;
  // The file gave its own sampling interval (SEG-2 radar data): the
  // imported time increment is then in ns whatever unit is shown.
  bool SampleIntervalFromFile = false;

  // The text input of the text formats (the binary InputFile stays closed).
  platform::TTextReader TextInput;

  // The marker work buffer (`TraceWorkBuffer`): list 0 distance-marker trace
  // numbers, list 1 side-file marker traces (RADAN .DZX scans, comment
  // markers), list 2 their codes, list 3 a further component; and the next
  // entry of lists 0 and 1 for the current input file (from 1).
  std::array<std::vector<float>, 4> TraceWorkBuffer;
  std::int32_t MarkerListIndex = 1;
  std::int32_t CommentMarkerIndex = 1;

  // Per input file: its 1-based index, the input traces before the current
  // output (a continuation of a split file), and whether it was split.
  std::int32_t ImportFileIndex = 0;
  std::int32_t ImportTraceOffset = 0;
  bool ContinuationFile = false;
  // The last trace of the file was cut short by its end.
  bool InputTruncated = false;
  // Sample count of the previous file of a combined run.
  std::int32_t SavedSamples = 0;
  // Set by the post-processing of the profile just written.
  bool ImportFileFlipped = false;
  bool ImportFlowApplied = false;
  // A fixed import step of the run failed or was refused.
  bool FixedImportStepFailed = false;
  // The line number the sequence has reached, and the dialog's trace
  // increment of the 3D-file sequence.
  std::int32_t SequenceLineNumber = 0;
  float ImportTraceIncrement = 0;

  TImportDialogControls Dialog;
  // Unset: every marker comment is an ordinary marker (code 1).
  TMarkerCommentLookup LookupMarkerCommentCode;
};

inline TConversionRun ConversionRun;

// The comment-marker code of text through the connected lookup (1 when none).
inline std::int32_t LookupImportMarkerCode(std::string& text, const std::string& previousText) {
  if (!ConversionRun.LookupMarkerCommentCode) return 1;
  return ConversionRun.LookupMarkerCommentCode(text, previousText);
}
