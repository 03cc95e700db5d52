// Where the device names "LPT1", "LPT2", "COM1", "COM2" (any case) lead on
// this system. Only these settings name a device path; typed text never
// does. Kept in the settings file beside the acquisition settings.
#pragma once
#include <string>

struct TDeviceSettings {
  std::string LPT1 = "/dev/lp0";
  std::string LPT2 = "/dev/lp1";
  std::string COM1 = "/dev/ttyS0";
  std::string COM2 = "/dev/ttyS1";
};
inline TDeviceSettings DeviceSettings;
