// The auto-pick dialog's two starts: on the 2D window's primary line (box 1)
// and the batch over several profiles, each of which gets its own pick file
// of the profile's name.
#pragma once
#include "analysis2d/AutoPicking.h"

#include <string>
#include <vector>

// "start": the picker over the primary line into `ActualPicks`, drawn in box 1.
void AutoPickStartOnPrimaryLine(const TAutoPickParameterRecord& p);

// "batch start": asks for the profiles (the open dialog "OpenFileDialog1" in
// the project folder); fewer than two do nothing. After the question
// "all already picksfiles with the profile filename will be deleted - okay?"
// each profile in turn becomes the primary line (shown as on reset unless
// the dialog serves the fixed-array viewer), is picked and its picks are
// written as LINEDATA/<NAME>.PCK in place of an earlier file of that name.
void AutoPickSeveralLines(const TAutoPickParameterRecord& p, bool servesFixedArray);

// The same over files already chosen (the dialog's answer).
void AutoPickFiles(const std::vector<std::string>& files, const TAutoPickParameterRecord& p,
                   bool servesFixedArray);

// The pick file base name of a profile: its file name in upper case without
// folder and extension.
std::string AutoPickBaseName(const std::string& dataFile);
