// The serial port on a pseudo-terminal pair: settings taken, characters
// read without waiting, a device that does not open.
#include "platform/SerialPort.h"
#include "platform/SerialPortRate.h"

#include <gtest/gtest.h>

#include <pty.h>
#include <termios.h>
#include <unistd.h>

namespace {

TEST(SerialPort, ReadsWhatTheOtherEndWritesAndNeverWaits) {
  int master = -1, slave = -1;
  char name[256] = {};
  ASSERT_EQ(openpty(&master, &slave, name, nullptr, nullptr), 0);
  platform::TSerialPort port;
  port.DeviceName = name;
  port.Baudrate = 9600;
  // A pseudo-terminal always keeps 8 data bits; 7 are for real lines.
  port.DataBits = 8;
  port.Parity = platform::TSerialParity::Odd;
  ASSERT_TRUE(port.Open());
  EXPECT_TRUE(port.Active());
  termios t{};
  ASSERT_EQ(tcgetattr(slave, &t), 0);
  EXPECT_EQ(cfgetispeed(&t), B9600);
  EXPECT_EQ(t.c_cflag & CSIZE, static_cast<tcflag_t>(CS8));
  EXPECT_TRUE(t.c_cflag & PARODD);
  EXPECT_FALSE(t.c_cflag & CRTSCTS);
  EXPECT_FALSE(t.c_iflag & IXON);
  char c = 0;
  EXPECT_FALSE(port.ReadChar(c)); // nothing waiting: at once
  ASSERT_EQ(write(master, "$G", 2), 2);
  tcdrain(master);
  for (int tries = 0; tries < 100 && !port.ReadChar(c); ++tries)
    usleep(1000);
  EXPECT_EQ(c, '$');
  EXPECT_TRUE(port.ReadChar(c));
  EXPECT_EQ(c, 'G');
  port.Close();
  EXPECT_FALSE(port.Active());
  close(slave);
  close(master);

  port.DeviceName = "/nonexistent/ttyS9";
  EXPECT_FALSE(port.Open());
  EXPECT_FALSE(port.Active());
}

// Every rate of the GPS panel is the line's rate, 14400 too, which termios
// has no constant for (it used to open at 19200); switched while the port
// is open, the new rate is taken at once.
TEST(SerialPort, EveryRateOfThePanelIsTheLinesRate) {
  int master = -1, slave = -1;
  char name[256] = {};
  ASSERT_EQ(openpty(&master, &slave, name, nullptr, nullptr), 0);
  platform::TSerialPort port;
  port.DeviceName = name;
  for (int baud : {2400, 4800, 9600, 14400}) {
    SCOPED_TRACE(baud);
    port.Baudrate = baud;
    ASSERT_TRUE(port.Open());
    EXPECT_EQ(platform::SerialLineRate(slave), baud);
    port.Close();
  }
  port.Baudrate = 9600;
  ASSERT_TRUE(port.Open());
  port.Baudrate = 14400;
  ASSERT_TRUE(port.Apply());
  EXPECT_EQ(platform::SerialLineRate(slave), 14400);
  port.Baudrate = 4800;
  ASSERT_TRUE(port.Apply());
  EXPECT_EQ(platform::SerialLineRate(slave), 4800);
  port.Close();
  close(slave);
  close(master);
}

} // namespace
