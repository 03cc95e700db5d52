// The rate of a serial line in baud, set and read through termios2, which
// takes any rate the driver can make (not only termios' fixed constants).
#pragma once

namespace platform {

// Sets the line rate of the open terminal fd; false when the driver refuses
// it or makes a rate more than 3 % off.
bool SetSerialLineRate(int fd, int baud);
// The line's output rate in baud; -1 when it cannot be read.
int SerialLineRate(int fd);

} // namespace platform
