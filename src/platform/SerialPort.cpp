#include "platform/SerialPort.h"
#include "platform/SerialPortRate.h"

#include <fcntl.h>
#include <termios.h>
#include <unistd.h>

namespace platform {

namespace {

// termios' constant for the rate; 0 for a rate it has none for (14400),
// which is set afterwards through termios2: opened at the next standard
// rate, a receiver sending at 14400 baud gives nothing but garbage.
speed_t Speed(int baud) {
  switch (baud) {
  case 2400:
    return B2400;
  case 4800:
    return B4800;
  case 9600:
    return B9600;
  default:
    return 0;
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
  const speed_t speed = Speed(Baudrate);
  ::cfsetispeed(&t, speed != 0 ? speed : B9600);
  ::cfsetospeed(&t, speed != 0 ? speed : B9600);
  if (::tcsetattr(fd_, TCSANOW, &t) != 0) return false;
  return speed != 0 || (Baudrate > 0 && SetSerialLineRate(fd_, Baudrate));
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
