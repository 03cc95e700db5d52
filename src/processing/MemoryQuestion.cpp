/*
 * Weighs a byte estimate against the available virtual memory and opens a dialog only when it is
 * larger.
 */
#include "processing/MemoryQuestion.h"

#include "platform/Dialogs.h"
#include "platform/SystemMemory.h"

#include <string>

bool ConfirmMemoryNeed(std::uint64_t bytes, bool& stop) {
  const platform::TMemoryStatus memory = platform::MemoryStatus();
  // A reading of 0 skips the question; an exact fit passes too.
  if (memory.AvailableVirtual == 0 || bytes <= memory.AvailableVirtual) return true;
  const std::string text = "needed memory of " + std::to_string(bytes / 1024) +
                           " kybte exceeds virtual availabe memory - do you want to proceed nevertheless?";
  if (platform::Dialogs::MessageDlg(text, platform::TMsgDlgType::Confirmation, platform::mbYesNo) ==
      platform::mrYes)
    return true;
  // Written only on refusal, so a stop already set by the caller survives a Yes.
  stop = true;
  return false;
}
