// The 3D-Radar HDF5 import on well-formed files: the input chooses the
// layout (dimensions, sample type, domain, attributes, event tables), the
// file is written with HDF5 itself and then imported. Raw bytes would mostly
// test the system's HDF5 library; this target tests what the import makes of
// every layout a writer can produce.
#include "FuzzEntry.h"

#include "ImportProject.h"
#include "ThreeDRadarHdf5Fixture.h"

#include "exchange/ImportConversion.h"
#include "exchange/ThreeDRadarHdf5.h"
#include "platform/Dialogs.h"

#include <array>
#include <cstring>

namespace fuzzing {

namespace {

// Hands out the input's bytes; past the end it hands out zeros, so every
// input describes a whole layout.
class TLayoutBytes {
public:
  explicit TLayoutBytes(const std::string& bytes) : bytes_(bytes) {}
  unsigned char Byte() { return at_ < bytes_.size() ? static_cast<unsigned char>(bytes_[at_++]) : 0; }
  std::int32_t Int() {
    std::uint32_t v = 0;
    for (int i = 0; i < 4; ++i)
      v = (v << 8) | Byte();
    return static_cast<std::int32_t>(v);
  }
  double Real() {
    std::uint64_t bits = 0;
    for (int i = 0; i < 8; ++i)
      bits = (bits << 8) | Byte();
    double v = 0;
    std::memcpy(&v, &bits, sizeof v);
    return v;
  }
  std::string Text(std::size_t longest) {
    std::string s;
    for (std::size_t n = Byte() % (longest + 1); n > 0; --n)
      s += static_cast<char>(Byte());
    return s;
  }

private:
  const std::string& bytes_;
  std::size_t at_ = 0;
};

constexpr std::array<const char*, 6> kAttributeNames = {
    "deltaTime", "minFrequency", "frequencyStep", "samplingInterval", "antennaElementSpacing", "other"};
constexpr std::array<const char*, 4> kDomains = {"Time", "Frequency", "", "time"};

float gValueScale = 1;

// Small dimensions reach every path; a flag in the byte asks for a size near
// the limits the import checks (the 4096 samples, an empty dimension).
hsize_t Dimension(TLayoutBytes& in, hsize_t small, bool last) {
  const unsigned char b = in.Byte();
  if ((b & 0xC0) == 0xC0) return 0;
  if (last && (b & 0x80)) return 4090 + (b & 0x0F);
  return 1 + b % small;
}

std::map<std::string, double> Attributes(TLayoutBytes& in) {
  std::map<std::string, double> attributes;
  for (int n = in.Byte() % 5; n > 0; --n)
    attributes[kAttributeNames[in.Byte() % kAttributeNames.size()]] = in.Real();
  return attributes;
}

importtest::T3drFixture LayoutOf(const std::string& bytes) {
  TLayoutBytes in(bytes);
  importtest::T3drFixture f;
  f.samples = static_cast<importtest::T3drSamples>(in.Byte() % 3);
  f.domain = kDomains[in.Byte() % kDomains.size()];
  const unsigned char flags = in.Byte();
  f.writeValues = (flags & 1) == 0;
  f.setup = (flags & 2) == 0;
  f.dims = {Dimension(in, 2, false), Dimension(in, 2, false), Dimension(in, 8, false),
            Dimension(in, 4, false), Dimension(in, 64, true)};
  // A few large last dimensions with many scans would only make one input slow.
  if (f.dims[4] > 64) f.dims[2] = f.dims[3] = 1;
  f.dataAttributes = Attributes(in);
  f.setupAttributes = Attributes(in);
  for (int n = in.Byte() % 8; n > 0; --n) {
    const std::int32_t scan = in.Int();
    f.events.emplace_back(scan, static_cast<std::int32_t>(in.Byte() % 4));
  }
  for (int n = in.Byte() % 4; n > 0; --n) {
    const auto category = static_cast<std::int32_t>(in.Byte() % 4);
    f.categories.emplace_back(category, in.Text(12));
  }
  gValueScale = static_cast<float>(static_cast<signed char>(in.Byte())) / 16.0f;
  f.value = [](std::size_t i) { return gValueScale * static_cast<float>(i % 97) - 3.0f; };
  return f;
}

} // namespace

std::vector<std::string> FuzzSeeds() {
  // Writes bytes in the order LayoutOf reads them.
  struct TSeed {
    std::string bytes;
    TSeed& Byte(unsigned char b) { return bytes += static_cast<char>(b), *this; }
    TSeed& Int(std::uint32_t v) {
      for (int i = 3; i >= 0; --i)
        Byte(static_cast<unsigned char>(v >> (8 * i)));
      return *this;
    }
    TSeed& Real(double v) {
      std::uint64_t bits = 0;
      std::memcpy(&bits, &v, sizeof v);
      for (int i = 7; i >= 0; --i)
        Byte(static_cast<unsigned char>(bits >> (8 * i)));
      return *this;
    }
    TSeed& Text(const std::string& s) {
      Byte(static_cast<unsigned char>(s.size()));
      for (char c : s)
        Byte(static_cast<unsigned char>(c));
      return *this;
    }
  };
  // Dimension bytes give 1 + b % limit: 1, 1, 3 scans, 2 channels, 4 samples.
  auto dims = [](TSeed& s, unsigned char samples) { return s.Byte(0).Byte(0).Byte(2).Byte(1).Byte(samples); };
  TSeed time;
  time.Byte(1).Byte(0).Byte(0);
  dims(time, 3).Byte(1).Byte(0).Real(1e-10).Byte(0);
  time.Byte(2).Int(2).Byte(1).Int(3).Byte(2);
  time.Byte(2).Byte(1).Text("None").Byte(2).Text("Pipe").Byte(16);
  TSeed frequency;
  frequency.Byte(1).Byte(1).Byte(0);
  dims(frequency, 15).Byte(2).Byte(1).Real(1e8).Byte(2).Real(2e6).Byte(0).Byte(0).Byte(0).Byte(32);
  TSeed integers;
  integers.Byte(0).Byte(0).Byte(0);
  dims(integers, 3).Byte(0).Byte(0).Byte(0).Byte(0).Byte(16);
  return {time.bytes, frequency.bytes, integers.bytes};
}

void FuzzOne(const std::string& bytes) {
  importtest::ResetImportProject(Project());
  importtest::Write3drFixture((Project() / "ORIGINAL" / "GRID0001.3dr").string(), LayoutOf(bytes));
  ImportSettings.MultiFileList = {"GRID0001.3dr"};
  ImportSettings.MultiFileCount = 1;
  platform::Dialogs::Reset();
  platform::Dialogs::QueueInput(std::string("60"));
  bool failed = false;
  Import3DRadarHdf5(failed);
}

} // namespace fuzzing
