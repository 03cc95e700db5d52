#include "datafile/File64.h"

#include <cerrno>
#include <cstdint>
#include <limits>

namespace {

// The value the position and size queries give for a file that is not open:
// the low 32 bits all ones, as the 32-bit primitives return it.
constexpr std::int64_t kNotOpenValue = 4294967295LL;

bool IsOpenForRecords(const platform::TBinaryFile& file) {
  return file.IsOpen() && file.OpenMode() != platform::TBinaryFile::Mode::Closed;
}

std::int64_t WholeRecords(std::int64_t bytes, std::int64_t recordSize) {
  return static_cast<std::int64_t>(static_cast<std::uint64_t>(bytes) /
                                   static_cast<std::uint64_t>(recordSize));
}

} // namespace

void Seek64(platform::TBinaryFile& file, std::int64_t recordIndex) { File64Seek(file, recordIndex); }

void File64Seek(platform::TBinaryFile& file, std::int64_t recordIndex) {
  if (!IsOpenForRecords(file)) {
    file.SetIOResult(platform::TBinaryFile::kNotOpen);
    return;
  }
  // TBinaryFile writes through, so there is no buffer to flush here.
  const std::int64_t recordSize = file.RecordSize();
  if (recordIndex < 0 || recordIndex > std::numeric_limits<std::int64_t>::max() / recordSize) {
    file.SetIOResult(EINVAL);
    return;
  }
  file.SeekBytes(recordIndex * recordSize);
}

std::int64_t FilePos64(platform::TBinaryFile& file) { return File64Pos(file); }

std::int64_t File64Pos(platform::TBinaryFile& file) {
  if (!IsOpenForRecords(file)) {
    file.SetIOResult(platform::TBinaryFile::kNotOpen);
    return kNotOpenValue;
  }
  const std::int64_t bytes = file.PositionBytes();
  if (bytes < 0) return kNotOpenValue;
  return WholeRecords(bytes, file.RecordSize());
}

std::int64_t FileSize64(platform::TBinaryFile& file) { return File64Size(file); }

std::int64_t File64Size(platform::TBinaryFile& file) {
  if (!IsOpenForRecords(file)) {
    file.SetIOResult(platform::TBinaryFile::kNotOpen);
    return kNotOpenValue;
  }
  const std::int64_t bytes = file.SizeBytes();
  if (bytes < 0) return kNotOpenValue;
  return WholeRecords(bytes, file.RecordSize());
}
