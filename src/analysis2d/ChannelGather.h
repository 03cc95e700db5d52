// The trace under the cursor gathered from every channel file of a
// crosshole set into a small profile that the trace window shows: channel
// files share the name up to their last "_" and the extension, and lie in
// one folder.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

// The gather profile of slot 1 or 2 in the project folder. Each slot (and
// each of the two program instances) has a name of its own, so the gather
// never meets the profile rewrites' DUMMY.DAT, the print copies'
// DUMMYDA1.DAT or a gather of the other instance, on a case-blind lookup
// neither.
std::string ChannelGatherFileName(int slot);

// The name part the channel files of a set share: the upper-case name
// without extension up to and including its last "_" that is followed by
// at least four characters; "" when there is none.
std::string ChannelNamePrefix(const std::string& upperName);

// The channel files of the set of dataFile, sorted by name: prefix + "*." +
// extension in the file's folder, names ending in "T" (either case).
std::vector<std::string> ChannelFilesOf(const std::string& dataFile);

// Writes trace k (1-based) of every channel file of slot s's set (s = 1 or
// 2) into ChannelGatherFileName(s) with its parameter file; TraceCount
// becomes the number of traces written. A channel file without trace k adds
// nothing. Channel files with a different number of samples end the gather
// with "number of samples not identical within different channels"; the
// unfinished gather is removed then. False when no whole gather was written.
bool GatherTraceFromChannelFiles(std::int32_t k, int s);
