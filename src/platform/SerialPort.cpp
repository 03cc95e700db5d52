#include "platform/SerialPort.h"

#include <fcntl.h>
#include <termios.h>
#include <unistd.h>

namespace platform {

namespace {

speed_t Speed(int baud) {
  switch (baud) {
  case 2400:
    return B2400;
  case 9600:
    return B9600;
  case 14400:
    // termios has no 14400; the next standard rate above it is the one the
    // line can be set to.
    return B19200;
  default:
    return B4800;
  }
}

} // namespace

bool TSerialPort::Open() {
  Close();
  // The device name comes from the settings: it is opened as a file, never
  // handed to a shell.
  fd_ = ::open(DeviceName.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  if (fd_ < 0) return false;
  if (!Apply()) {
    Close();
    return false;
  }
  return true;
}

bool TSerialPort::Apply() {
  if (fd_ < 0) return true;
  termios t{};
  if (::tcgetattr(fd_, &t) != 0) return false;
  ::cfmakeraw(&t);
  t.c_cflag &= ~static_cast<tcflag_t>(CSIZE | PARENB | PARODD | CSTOPB | CRTSCTS);
  t.c_cflag |= (DataBits == 7 ? CS7 : CS8) | CLOCAL | CREAD;
  if (Parity == TSerialParity::Odd) t.c_cflag |= PARENB | PARODD;
  t.c_iflag &= ~static_cast<tcflag_t>(IXON | IXOFF | IXANY);
  t.c_cc[VMIN] = 0;
  t.c_cc[VTIME] = 0;
  ::cfsetispeed(&t, Speed(Baudrate));
  ::cfsetospeed(&t, Speed(Baudrate));
  return ::tcsetattr(fd_, TCSANOW, &t) == 0;
}

void TSerialPort::Close() {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
}

bool TSerialPort::ReadChar(char& c) {
  if (fd_ < 0) return false;
  return ::read(fd_, &c, 1) == 1;
}

} // namespace platform
