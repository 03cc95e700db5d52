// The search for traces that differ much from their predecessor.
#pragma once
#include <string>

// Lists in the edit-value table every trace whose smoothed samples differ
// from those of its predecessor by more than factor x the median difference.
void ListTracesWithLargeChange(const std::string& dataFile, bool& failed, float factor);
