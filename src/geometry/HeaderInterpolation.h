// Trace-header values between support traces by linear interpolation (and
// beyond the first and last support by extrapolation), and the grouping of
// three-component triplets. Both rewrite the profile whole or not at all.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

struct TTraceHeaderRecord;

// Supports: with imported marks (g), zero data (z) or equal data (e) the
// traces classified with TraceNumber 1, without them the traces with Marker
// 10. mode 0, 1, 2, 10 (times only) or 11. Without a usable support the
// profile stays as it was (no message, not failed).
void InterpolateTraceHeaderCoordinates(const std::string& fileName, bool g, bool z, bool e, bool& failed,
                                       std::int32_t mode);

// The same on headers held in memory; false (headers unchanged apart from
// the support classification) when there is no support to interpolate from.
bool InterpolateHeaderArray(std::vector<TTraceHeaderRecord>& headers, bool g, bool z, bool e,
                            std::int32_t mode);

// Triplets of components 1, 2, 3: their angle (CmpX) becomes the mean of the
// values that are not near a multiple of 90 degrees, and each triplet one
// ensemble. "sorting not correct" when a trace's component is not its place.
void ProcessBgrEmrTriplets(const std::string& fileName, bool& failed);
