// What the print routines read of the print setup beyond the print
// settings: the window that opened it, and the states of its check boxes and
// the general comment, which have no setting of their own and persist as
// the dialog's control states (the dialog mirrors them here).
#pragma once
#include <string>

struct TPrintSetupState {
  // The window that opened the print setup (the 2D window is 1).
  int PrintCaller = 0;
  bool FastPrint = false;
  bool PrintSeveralFiles = false;
  bool ControlFontsize = false;
  bool PrintHeaderBoxes = false;
  bool UseFileNameForPrinterTitle = false;
  bool PrintUseActualScroll = false;
  // "use current zoom" counts only while the 2D window enables it (it has a
  // zoom to give); the other callers print their full range.
  bool PrintUseActualScrollEnabled = false;
  bool PrintLine = false;
  bool PrintLayerShow = false;
  std::string GeneralComment = "general comment";
  // What is printed (the line, the cut, the model), named by the window
  // that opened the print setup; empty when it names nothing.
  std::string PrintedName;
};

inline TPrintSetupState PrintSetupState;

// The file a print to a PDF file starts with: the name of what is printed
// (one name component) with ".pdf" in the project folder, the project folder
// alone when nothing is named, nothing without a project folder.
std::string PdfFileSuggestion(const std::string& printedName);
