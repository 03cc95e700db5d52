// Messages both processing dialogs show on Start.
#pragma once

inline constexpr const char* kNoStepChosenMessage = "no processing step choosen";
inline constexpr const char* kNoPrimaryFileMessage = "no primary file loaded";
