// The Surfer ASCII grid ("DSAA") of the export: the header lines with the
// grid's size, extent and value range, then the samples row by row, sorted
// along the distance (one row per sample) or along the time (one row per
// trace). Written under a scratch name and put in place only when complete.
#pragma once
#include <string>

// firstSortingX: "x-(distance)-direction" (ns rows of N values); otherwise
// "y-(time)-direction" (N rows of ns values). Errors are shown and give false.
bool ExportSurferGrid(const std::string& input, const std::string& output, bool firstSortingX);
