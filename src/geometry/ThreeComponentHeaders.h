// Component numbers of three-component data: the traces of a station are
// three consecutive traces with the component (1, 2, 3) in the header's
// field-record number.
#pragma once
#include <string>

// Checks the first six traces of the data file (fewer when it holds fewer)
// for the components 1, 2, 3 in turn. When they differ, every trace is
// numbered anew (station ensembles, components 1..3) and the user is told;
// the profile is replaced only as a whole. Files that cannot be opened or
// hold fewer than three traces are left alone. true when the file was
// renumbered.
bool CheckThreeComponentHeaders(const std::string& fileName);
