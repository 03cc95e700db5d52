// A serial port as the live GPS synchronisation polls it: opened raw at
// 2400, 4800, 9600 or 14400 baud with 7 or 8 data bits, odd or no parity
// and no flow control of any kind; ReadChar never waits.
#pragma once
#include <string>

namespace platform {

enum class TSerialParity { None, Odd };

class TSerialPort {
public:
  TSerialPort() = default;
  TSerialPort(const TSerialPort&) = delete;
  TSerialPort& operator=(const TSerialPort&) = delete;
  ~TSerialPort() { Close(); }

  std::string DeviceName;
  int Baudrate = 4800;
  int DataBits = 8;
  TSerialParity Parity = TSerialParity::None;

  // False when the device does not open or takes none of the settings.
  bool Open();
  void Close();
  bool Active() const { return fd_ >= 0; }
  // Applies the settings to an open port (they may change while it is).
  bool Apply();
  // One waiting character; false at once when none is waiting.
  bool ReadChar(char& c);

private:
  int fd_ = -1;
};

} // namespace platform
