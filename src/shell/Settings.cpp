/*
 * Keeps the settings and platform separators equal; a null character means '.'.
 */
#include "shell/Settings.h"

#include "platform/FloatText.h"

void SetDecimalSeparatorSetting(char separator) {
  Settings.DecimalSeparator = separator ? separator : '.';
  platform::SetDecimalSeparator(Settings.DecimalSeparator);
}
