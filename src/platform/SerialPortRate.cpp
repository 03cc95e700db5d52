// The line rates that termios has no constant for (14400 baud of older GPS
// receivers) go through the kernel's termios2 with BOTHER. Its header
// defines its own struct termios, which clashes with <termios.h>, so this
// lives in a file of its own.
#include "platform/SerialPortRate.h"

#include <asm/termbits.h>
#include <sys/ioctl.h>

namespace platform {

bool SetSerialLineRate(int fd, int baud) {
  struct termios2 t {};
  if (::ioctl(fd, TCGETS2, &t) != 0) return false;
  t.c_cflag &= ~static_cast<tcflag_t>(CBAUD | (CBAUD << IBSHIFT));
  t.c_cflag |= BOTHER | (BOTHER << IBSHIFT);
  t.c_ispeed = static_cast<speed_t>(baud);
  t.c_ospeed = static_cast<speed_t>(baud);
  if (::ioctl(fd, TCSETS2, &t) != 0) return false;
  // The driver may round to what its clock can make; a rate it cannot come
  // near is not the one asked for.
  struct termios2 back {};
  if (::ioctl(fd, TCGETS2, &back) != 0) return false;
  const long got = static_cast<long>(back.c_ospeed);
  return got * 100 >= baud * 97L && got * 100 <= baud * 103L;
}

int SerialLineRate(int fd) {
  struct termios2 t {};
  if (::ioctl(fd, TCGETS2, &t) != 0) return -1;
  return static_cast<int>(t.c_ospeed);
}

} // namespace platform
