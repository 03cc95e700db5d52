// 64-bit record positioning of open data files. Errors are left in the
// file's pending I/O result (103 when the file is not open).
#pragma once
#include "platform/BinaryFile.h"

#include <cstdint>

void Seek64(platform::TBinaryFile& file, std::int64_t recordIndex);
void File64Seek(platform::TBinaryFile& file, std::int64_t recordIndex);
std::int64_t FilePos64(platform::TBinaryFile& file);
std::int64_t File64Pos(platform::TBinaryFile& file);
std::int64_t FileSize64(platform::TBinaryFile& file);
std::int64_t File64Size(platform::TBinaryFile& file);
