// One import format read whole by the import engine without writing a
// profile: header phase, every trace, and the side file (.DZX, .CSV or the
// PulseEkko .HD) when the input carries one. The format's code comes from the
// environment (KORVEX_FUZZ_FORMAT), so that one program serves every format;
// scripts/fuzz.sh runs it once per code of fuzz/CMakeLists.txt.
#include "FuzzEntry.h"

#include "HpNetworkBytes.h"
#include "ImportBytes.h"
#include "ImportProject.h"
#include "InfrasenseUwbNicoletBytes.h"
#include "MalaBytes.h"
#include "OsuDecodSaraBytes.h"
#include "PulseEkkoBytes.h"
#include "Seg2Bytes.h"
#include "SegyBytes.h"
#include "SeismographBytes.h"
#include "SonarBytes.h"

#include "exchange/ImportConversion.h"
#include "exchange/ImportReaderState.h"
#include "model/Settings.h"

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace fuzzing {

namespace {

// atoi gives 0 for text that is not a number, so an unset variable, a word, 0 and a negative code
// all stop the program here. Otherwise a misspelt code would quietly run the default branches of
// the switches below.
std::int32_t FormatOfEnvironment() {
  const char* text = std::getenv("KORVEX_FUZZ_FORMAT");
  const int code = text ? std::atoi(text) : 0;
  if (code <= 0) {
    std::fprintf(stderr, "KORVEX_FUZZ_FORMAT must name the import format code\n");
    std::abort();
  }
  return code;
}

// Set once at static initialisation, so a missing code ends the program before a seed or an input
// is handled. All switches on the format read this one value.
const std::int32_t kFormat = FormatOfEnvironment();

// Both pointers refer to string literals, so nothing is owned. Side must be an empty string and
// not null, because FuzzOne dereferences it to test for a side file.
struct TFileNames {
  const char* Main;
  const char* Side; // "" when the format has none
};

// The pair need not share a stem: format 33 goes with G_2.RD6 and G.RAD. Formats without a case,
// such as 30 or 51, get LINE.DAT and no side file; FuzzOne then ignores the side part of the
// input.
TFileNames NamesOfFormat() {
  switch (kFormat) {
  case 1:
    return {"LINE.DZT", "LINE.DZX"};
  case 5:
    return {"LINE.DT1", "LINE.HD"};
  case 20:
  case 47:
    return {"LINE.SGY", "LINE.CSV"};
  case 8:
    return {"L1.RD3", "L1.RAD"};
  case 48:
    return {"I_0001.iprb", "I_0001.iprh"};
  case 33:
    return {"G_2.RD6", "G.RAD"};
  case 14:
    return {"LINE.DAT", "LINE.HDR"};
  case 6:
    return {"AA.IXC", ""};
  case 21:
    return {"SHOT.SG2", ""};
  case 22:
    return {"W.WVF", "W.HDR"};
  case 19:
    return {"LINE__001.dt", ""};
  case 27:
    return {"SHOT.KGS", ""};
  case 28:
    return {"LINE.JSF", ""};
  case 29:
    return {"PROFIL.PS3", ""};
  case 50:
    return {"SCAN.BMP", ""};
  case 7:
  case 12:
  case 15:
  case 17:
  case 18:
    return {"A.BGR", ""};
  default:
    return {"LINE.DAT", ""};
  }
}

// Every line gets CR LF, the last one included.
std::string TextLines(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& l : lines)
    text += l + "\r\n";
  return text;
}

// Builds three traces numbered 1 to 3. The 16 data bytes of a trace make four samples of 4 bytes,
// as in formats 1 and 5, and agree with the 4 given in the binary and trace headers.
std::string SegySeed(bool big, int format) {
  segytest::SegyFile f(big);
  f.Text({"C 1 fuzz seed"});
  f.Binary(1000, 4, format);
  for (int t = 0; t < 3; ++t)
    f.Trace({{115, 4}, {117, 1000}}, {{1, t + 1}}, segytest::Bytes(16, static_cast<unsigned char>(t)));
  return FromBytes(f.bytes);
}

// The number of scans grows with the channels, four for each: two channels give 8 scans.
std::string DztSeed(unsigned channels) {
  importtest::Bytes b = importtest::DztHeader(8, 16, channels);
  importtest::Append(b, importtest::DztScans16(4 * static_cast<int>(channels), 8));
  return FromBytes(b);
}

// The point count must agree with the four samples listed, and with the "4" that FuzzSeeds passes
// to ClassicHd for the side file.
std::string Dt1Seed() {
  importtest::Bytes b;
  for (int t = 1; t <= 3; ++t) {
    importtest::Dt1Trace trace;
    trace.number = static_cast<float>(t);
    trace.points = 4;
    trace.samples = {1, -2, 3, -4};
    importtest::Append(b, trace.Build());
  }
  return FromBytes(b);
}

// The same trace is stored twice; only the byte order and the sample format differ between the
// seeds.
std::string Seg2Seed(bool big, unsigned format) {
  importtest::TSeg2Trace trace{
      {"SAMPLE_INTERVAL 0.00025", "RECEIVER_LOCATION 1.5 2", "STACK 2"}, {1, -2, 3, -4, 5, 6, 7, 8}, format};
  return FromBytes(importtest::TSeg2Builder(big).Build({"SPR_SAMPLING_INTERVAL 0.1"}, {trace, trace}, 2));
}

// Each seed holds two traces, and variant switches the header field on which the two seeds of a
// format differ: 118 for format 27, 34 for format 28, 192 for format 29.
std::string SonarSeed(int code, bool variant) {
  using importtest::THeaderFields;
  importtest::Bytes b;
  for (int t = 0; t < 2; ++t) {
    switch (code) {
    case 27:
      importtest::Append(
          b, importtest::KgsTrace({{{114, 3}, {116, 250}, {118, variant ? 21930 : 0}, {148, t}}, {}},
                                  importtest::Bytes(12, static_cast<unsigned char>(t + 1))));
      break;
    case 28:
      // A message of type 2002 stands before each trace, so the reader does not find a trace at
      // the very start of the file.
      importtest::Append(b, importtest::JsfMessage(2002, importtest::Bytes(5, 1)));
      // The variant doubles the data while field 114 stays 3: 12 bytes are 4 for each of the
      // three, against 2 with 6 bytes.
      importtest::Append(b, importtest::JsfTrace({{{34, variant ? 1 : 0}, {114, 3}, {168, 2}, {88, 2}},
                                                  {{116, 20000}, {80, 600000}}},
                                                 importtest::Bytes(variant ? 12 : 6, 3)));
      break;
    default:
      importtest::Append(b, importtest::Ps3Trace({{{114, 3}, {116, 500}, {192, variant ? 0 : 75}, {70, -10}},
                                                  {{72, 10}, {76, 20}}},
                                                 importtest::Bytes{0x3F, 0xFF, 0x12, 0x34, 0x60, 0x01}));
      break;
    }
  }
  return FromBytes(b);
}

} // namespace

// The seismograph helper is asked first, and the switch counts only when it has nothing for the
// format. A case added below for a format it already serves would never be reached.
std::vector<std::string> FuzzSeeds() {
  std::vector<std::string> seismograph;
  for (const importtest::Bytes& b : importtest::SeismographSeeds(kFormat))
    seismograph.push_back(FromBytes(b));
  if (!seismograph.empty()) return seismograph;
  switch (kFormat) {
  case 1:
    return {DztSeed(1), DztSeed(2),
            JoinSide(DztSeed(1),
                     "<DZX>\n<scan>2</scan>\n<mark>User</mark>\n<scanSampChanProp>40</scanSampChanProp>\n"
                     "</DZX>\n")};
  case 5:
    return {JoinSide(Dt1Seed(), importtest::ClassicHd("4", "0.1"))};
  case 20:
  case 47:
    return {SegySeed(true, 1), SegySeed(true, 5), SegySeed(false, 3),
            JoinSide(SegySeed(true, 5), "RepetitionRate[scans/cm]\t2\r\nAntenna Spacing[cm] 50\r\n")};
  case 30:
  // FuzzOne sets FreeFileHeaderSize to 1 for format 30 and to 0 for format 34, so the same text
  // with its leading word is read under both settings.
  case 34:
    return {TextLines({"comment", "1,5;2e3 x -4", "7 8"})};
  case 31:
    return {TextLines({"1.5", "", "3", "4", "5", "6", "7", "8"})};
  case 32:
    return {TextLines({"ALPS", "T20", "N4", "1", "2", "3", "4", "end"})};
  case 35:
    return {TextLines({"100 10 0", "3.5 0 1.0 0 0 0 0.2", "20000 7.5 0 2",
                       "       1.0       2.0       3.0       4.0       5.0       6.0       7.0      -8.0",
                       "       9.0      10.0"})};
  // Two positions, 0 and 0.5, each with values at times 0, 1 and 2. The second one mixes
  // semicolons, tabs and spaces as separators.
  case 37:
    return {TextLines({"pos time value", "0 0 1", "0 1 2", "0 2 3", "0.5;0;4", "0.5\t1\t5", "0.5 2 6"})};
  case 39:
    return {TextLines({"1", "2", "3", "4", "5", "6", "x x x 3 x x 2", "header end", "2 0 1", "3 0 2", "4 0 3",
                       "2 0.5 4", "3 0.5 5", "4 0.5 6"})};
  case 21:
    return {Seg2Seed(false, 2), Seg2Seed(false, 3), Seg2Seed(true, 4), Seg2Seed(false, 5)};
  case 26:
    return {FromBytes(
        importtest::OsuFile("0,1,0.5,2.5E-9;", 2, [](int t, int i) { return unsigned(t * 7 + i); }))};
  case 51: {
    importtest::Bytes one = importtest::DecodHeader({1, 500, 1, 20, 7, 57.3f});
    importtest::Bytes two = importtest::DecodHeader({360, 500, 2, 20, 7, 57.3f});
    // The first file gets the numbers 0, 1, 2, 3; in the second c / 2 drops the remainder and
    // gives 0, 0, 1, 1.
    for (std::uint32_t c = 0; c < 4; ++c) {
      importtest::Append(one, importtest::DecodTrace(c, {1, 2, 3}));
      importtest::Append(two, importtest::DecodTrace(c / 2, {4, 5, 6}));
    }
    return {FromBytes(one), FromBytes(two)};
  }
  case 52:
    return {FromBytes(
        importtest::SaraFile({"sps = 5000", "NumeroCampioni=3", "shotx=1", "coordinatax=0", "coordinatax=1"},
                             {{1, 2, 3}, {4, 5, 6}}))};
  case 16: {
    importtest::Bytes b = importtest::InfrasenseHeader(1000, 100, "24.0", "12.0");
    // The zero between 1000 and 1020 breaks the rising sequence on purpose of variety, so the seed
    // is not just the regular case.
    for (std::int32_t d : {990, 1000, 0, 1020})
      importtest::Append(b, importtest::InfrasenseScan({{0x34, 0x5F, 0x80}}, d));
    return {FromBytes(b)};
  }
  case 38: {
    importtest::Bytes b;
    // Number 5 leaves a gap after 1 and occurs once, while 0 and 1 occur twice, so the records do
    // not divide evenly.
    for (unsigned c : {0u, 1u, 5u, 0u, 1u})
      importtest::Append(b, importtest::UwbRecord(c, {1.0f, 2.0f, 3.0f}));
    return {FromBytes(b)};
  }
  case 13: {
    importtest::Bytes b =
        importtest::NicoletHeader(importtest::NicoletFields("1084", "2048", "0.5", "3", "1e-4"));
    importtest::Append(b, importtest::Int16Trace({2048, 4096, 0, 1, 2, 3}));
    return {FromBytes(b)};
  }
  // The header text has to fit the data: three traces, with one column per trace in VResolution
  // and VOffset.
  case 22:
    return {JoinSide(FromBytes(importtest::FreeInt32Traces(3, 4)),
                     "TraceTotalNumber  3\r\nDataOffset        0\r\nEndian            Big\r\n"
                     "BlockSize         8\r\nHResolution       1.0E-03\r\nTraceNumber       3\r\n"
                     "VResolution       2.0            3.0            4.0\r\n"
                     "VOffset           1              2              3\r\n")};
  case 27:
  case 28:
  case 29:
    return {SonarSeed(kFormat, false), SonarSeed(kFormat, true)};
  case 50:
    return {FromBytes(importtest::Bitmap24(3, 2, [](int c, int r) { return 0x102030u * (c + 1) + r; }))};
  case 40:
    return {FromBytes(importtest::HpFile("0.1", "2.0", "4", {{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}}))};
  case 49:
    return {TextLines({"0 1000 2000 3000", "0 0", "0 0", "0 0", "0 0", "0 0", "500 0", "0 0", "0 0"})};
  case 8:
  case 33:
  // SAMPLES:4 in the side text matches the four samples of each of the three traces.
  case 48:
    return {
        JoinSide(FromBytes(importtest::Traces16(3, 4)), importtest::RadText({{1, "SAMPLES:4"},
                                                                             {2, "FREQUENCY:1000"},
                                                                             {11, "DISTANCE INTERVAL:0.02"},
                                                                             {15, "ANTENNAS:500 MHz"}}))};
  // Four samples per trace, the same number FuzzOne puts into Header.SamplesPerTrace.
  default:
    return {FromBytes(importtest::FreeInt32Traces(3, 4))};
  }
}

// The order matters: the project is reset, then the settings are made, then the files are written,
// and only then does the conversion run on them.
void FuzzOne(const std::string& bytes) {
  importtest::ResetImportProject(Project());
  // Set after the reset, so that the reset cannot overwrite it.
  Header.SamplesPerTrace = 4;
  Settings.FreeFileHeaderSize = kFormat == 30 ? 1 : 0;
  const TFileNames names = NamesOfFormat();
  const auto [main, side] = SplitSide(bytes);
  const std::filesystem::path folder = Project() / "ORIGINAL";
  WriteFile(folder / names.Main, main);
  // Taking the error code keeps a failed removal from throwing.
  std::error_code ignored;
  if (*names.Side) {
    // All inputs use the same folder and names. Without the removal, an input that has no side
    // part could be read together with the side file of an earlier one.
    if (side.empty())
      std::filesystem::remove(folder / names.Side, ignored);
    else
      WriteFile(folder / names.Side, side);
  }
  // The list and its count are separate fields and must be kept in step.
  ImportSettings.MultiFileList = {names.Main};
  ImportSettings.MultiFileCount = 1;
  // The result is not looked at, since a refused input is an ordinary outcome here.
  bool failed = false;
  ConvertInputFiles(false, 4000, failed, kFormat);
  // ConversionRun outlives this call. A file still open after a conversion that ended early would
  // be carried into the next input, which writes to the same path.
  ConversionRun.InputFile.Close();
  ConversionRun.TextInput.Close();
}

} // namespace fuzzing
