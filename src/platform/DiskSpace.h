// Free space of the filesystem that holds a path (its nearest existing
// parent), in bytes. Empty when it cannot be determined.
#pragma once
#include <cstdint>
#include <optional>
#include <string>

namespace platform {

std::optional<std::uint64_t> FreeSpaceBytes(const std::string& path);

// Test hook: while set, FreeSpaceBytes answers with this value for every path
// (std::nullopt inside means "cannot be determined"). Reset with ClearFreeSpaceOverride.
void SetFreeSpaceOverride(std::optional<std::uint64_t> bytes);
void ClearFreeSpaceOverride();

} // namespace platform
