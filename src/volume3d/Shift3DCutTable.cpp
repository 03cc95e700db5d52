/*
 * Moves the shared table of cut shifts to and from its project file, packing each row field by
 * field at fixed offsets so that the file does not depend on the padding of the row structure.
 */
#include "volume3d/Shift3DCutTable.h"

#include "model/Settings.h"
#include "platform/SafeRewrite.h"
#include "processing/TraceResamplingSteps.h"
#include "volume3d/PackedBytes.h"

#include <cstring>
#include <fstream>
#include <iterator>

std::string Shift3DCutFilePath() { return Settings.ProjectDirectory + "/" + kShift3DCutFileName; }

void ClearShift3DCutTable() { TraceResampling.Shift3DCutTable.fill(TShift3DCutRow{}); }

bool WriteShift3DCutFile(const std::string& path) {
  std::string bytes;
  bytes.reserve(static_cast<std::size_t>(kShift3DCutRows) * kShift3DCutRecordBytes);
  // The order and widths here (4, 4, 8 and 4 bytes) must match the offsets 0, 4, 8 and 16 that
  // ReadShift3DCutFile takes them from.
  for (const TShift3DCutRow& row : TraceResampling.Shift3DCutTable) {
    AppendPacked<std::int32_t>(bytes, row.First);
    AppendPacked<std::int32_t>(bytes, row.Last);
    AppendPacked<double>(bytes, row.Shift);
    AppendPacked<std::int32_t>(bytes, row.Flag);
  }
  return platform::WriteFileSafely(path, bytes);
}

bool ReadShift3DCutFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // Complete records alone count, up to the table's size: a 50-byte file fills 2 rows and its last
  // 10 bytes are ignored.
  const std::size_t whole = std::min<std::size_t>(bytes.size() / kShift3DCutRecordBytes, kShift3DCutRows);
  for (std::size_t i = 0; i < whole; ++i) {
    const char* p = bytes.data() + i * kShift3DCutRecordBytes;
    TShift3DCutRow& row = TraceResampling.Shift3DCutTable[i];
    row.First = TakePacked<std::int32_t>(p);
    row.Last = TakePacked<std::int32_t>(p + 4);
    row.Shift = static_cast<float>(TakePacked<double>(p + 8));
    row.Flag = TakePacked<std::int32_t>(p + 16);
  }
  return true;
}
