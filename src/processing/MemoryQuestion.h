// The question before a step allocates whole data sets: when the estimate
// exceeds the available virtual memory the user decides whether to go on.
#pragma once
#include <cstdint>

// True to go on: the estimate fits, or the user answered Yes to "needed
// memory of <kB> kybte exceeds virtual availabe memory - do you want to
// proceed nevertheless?". No sets stop.
bool ConfirmMemoryNeed(std::uint64_t bytes, bool& stop);
