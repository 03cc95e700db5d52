// The about box: the program's name, the keyboard shortcuts of the display
// windows and the machine's memory, disk and display figures, taken once
// when the box is created.
#pragma once
#include <QDialog>

#include <cstdint>
#include <string>

class QGroupBox;
class QLabel;
class QPushButton;

// n with the thousands separator of the number format ("," while the
// decimal separator is ".", else "."): 8388608 gives "8,388,608".
std::string FormatThousands(std::uint64_t n);
// "16" up to 7 bits per pixel, "256" up to 15, "True Color" above 23, else
// "High Color".
std::string ColorsAvailableText(std::int32_t bitsPerPixel);

class TAboutBox : public QDialog {
  Q_OBJECT
public:
  explicit TAboutBox(QWidget* parent = nullptr);

  // Fits the box around its control panel and fills in the figures.
  void FormCreate();
  void OKButtonClick();

  QLabel* ProgramIcon = nullptr;
  QLabel* Label1 = nullptr;
  QLabel* PhysMem = nullptr;
  QLabel* FreeRes = nullptr;
  QLabel* AvailMem = nullptr;
  QLabel* TotalVirt = nullptr;
  QLabel* AvailVirt = nullptr;
  QLabel* FreeDiskSpace = nullptr;
  QLabel* ColorsAvailable = nullptr;
  QLabel* TotalMemoryAllocated = nullptr;
  QGroupBox* ShortCutsBox = nullptr;
  QLabel* Label15 = nullptr;
  QGroupBox* ControlPanel = nullptr;
  QPushButton* OKButton = nullptr;

private:
  void CreateControls();
  QLabel* AddValueRow(const char* caption, int row);
  void CreateShortCuts();
};
