/*
 * Builds a dialog at fixed pixel positions and fills its value labels from the settings and from
 * the platform's memory and disk queries. The constructor creates the widgets, then wires the OK
 * button, then calls FormCreate, which needs every label and the control panel to exist already.
 * Byte counts pass through Kilobytes and FormatThousands on their way into a label. The two text
 * functions outside the class use no dialog state, so they can be called without a box.
 */
#include "windows/shell/AboutBox.h"

#include "model/Settings.h"
#include "platform/DiskSpace.h"
#include "platform/FloatText.h"
#include "platform/Paths.h"
#include "platform/SystemMemory.h"
#include "platform/widgets/FormHelpers.h"

#include <QGroupBox>
#include <QLabel>
#include <QPushButton>

namespace {

using platform::AnsiToQString;

constexpr int kRowHeight = 20;
constexpr int kValuesTop = 60;

// The division drops the remainder, so 1023 bytes give "0 KB" and 8589934592 bytes give 8388608,
// shown with separators before the unit.
std::string Kilobytes(std::uint64_t bytes) { return FormatThousands(bytes / 1024) + " KB"; }

} // namespace

std::string FormatThousands(std::uint64_t n) {
  const char separator = platform::DecimalSeparator() == ',' ? '.' : ',';
  std::string digits = std::to_string(n);
  std::string out;
  for (std::size_t i = 0; i < digits.size(); ++i) {
    // A separator goes in front of a digit when the number of digits still to come, this one
    // included, is a multiple of three. With "1234567" that holds at i = 1 (6 left) and i = 4 (3
    // left). The test i > 0 keeps "123456" from starting with a separator.
    if (i > 0 && (digits.size() - i) % 3 == 0) out += separator;
    out += digits[i];
  }
  return out;
}

std::string ColorsAvailableText(std::int32_t bitsPerPixel) {
  if (bitsPerPixel <= 7) return "16";
  if (bitsPerPixel <= 15) return "256";
  if (bitsPerPixel > 23) return "True Color";
  return "High Color";
}

TAboutBox::TAboutBox(QWidget* parent) : QDialog(parent) {
  setObjectName("AboutBox");
  CreateControls();
  connect(OKButton, &QPushButton::clicked, this, [this] { OKButtonClick(); });
  FormCreate();
}

QLabel* TAboutBox::AddValueRow(const char* caption, int row) {
  auto* label = new QLabel(AnsiToQString(caption), this);
  label->setGeometry(12, kValuesTop + row * kRowHeight, 250, kRowHeight);
  auto* value = new QLabel(this);
  value->setGeometry(270, kValuesTop + row * kRowHeight, 160, kRowHeight);
  return value;
}

void TAboutBox::CreateControls() {
  resize(640, 560);
  ProgramIcon = new QLabel(this);
  ProgramIcon->setGeometry(12, 12, 32, 32);
  Label1 = new QLabel(this);
  Label1->setGeometry(56, 12, 380, 32);
  PhysMem = AddValueRow("Physical Memory Available to Windows:", 0);
  FreeRes = AddValueRow("Memory in Use:", 1);
  AvailMem = AddValueRow("available memory:", 2);
  TotalVirt = AddValueRow("total virtual memory", 3);
  AvailVirt = AddValueRow("available virtual memory", 4);
  FreeDiskSpace = AddValueRow("free disk space (kbyte):", 5);
  ColorsAvailable = AddValueRow("colors available", 6);
  TotalMemoryAllocated = AddValueRow("total dynamic memory allocated: ", 7);
  CreateShortCuts();
  ControlPanel = new QGroupBox(this);
  ControlPanel->setGeometry(12, 440, 430, 44);
  OKButton = new QPushButton("OK", ControlPanel);
  OKButton->setGeometry(340, 10, 80, 26);
}

void TAboutBox::CreateShortCuts() {
  ShortCutsBox = new QGroupBox("shortcuts", this);
  // The box starts at 60 + 8 * 20 + 6 = 226, just below the eight value rows, and ends at 430, ten
  // pixels above the control panel. A further value row or shortcut line needs these numbers
  // changed together.
  ShortCutsBox->setGeometry(12, kValuesTop + 8 * kRowHeight + 6, 430, 204);
  const char* lines[] = {"F2 - opens the plotoptions menu",
                         "F3 - dataanalysis - resets show second line and screen split",
                         "< and > - the plotscale value can be changed",
                         "F4 - increases the pick code by 1",
                         "F5 - decreases the pick code by 1",
                         "F6 - copy to clipboard",
                         "F7 - save actual zoom settings",
                         "F8 - get actual zoom settings",
                         "F11 - next line",
                         "F12 - previous line"};
  int top = 18;
  for (const char* line : lines) {
    auto* label = new QLabel(AnsiToQString(line), ShortCutsBox);
    label->setGeometry(10, top, 410, 18);
    // True on the second pass only, so Label15 is the F3 line. FormCreate hides it without moving
    // the lines below, and relies on this pointer being set.
    if (top == 18 + 18) Label15 = label;
    top += 18;
  }
}

void TAboutBox::FormCreate() {
  const QRect panel = ControlPanel->geometry();
  // QRect::right() and bottom() name the last pixel inside, hence the + 1; the + 2 is a margin.
  // The panel at 12, 440 with size 430 by 44 gives a box of 444 by 486, which replaces the size
  // set in CreateControls.
  resize(panel.right() + 1 + 2, panel.bottom() + 1 + 2);
  const std::string folder =
      Settings.ProjectDirectory.empty() ? platform::CurrentDirectory() : Settings.ProjectDirectory;
  const auto free = platform::FreeSpaceBytes(folder);
  FreeDiskSpace->setText(AnsiToQString(free ? Kilobytes(*free) : std::string("-")));
  setWindowTitle("About Korvex2DLite");
  Label1->setText("Korvex2DLite");
  Label15->hide();
  const platform::TMemoryStatus memory = platform::MemoryStatus();
  PhysMem->setText(AnsiToQString(Kilobytes(memory.TotalPhysical)));
  AvailMem->setText(AnsiToQString(Kilobytes(memory.AvailablePhysical)));
  TotalVirt->setText(AnsiToQString(Kilobytes(memory.TotalVirtual)));
  AvailVirt->setText(AnsiToQString(Kilobytes(memory.AvailableVirtual)));
  FreeRes->setText(AnsiToQString(std::to_string(memory.MemoryLoad) + " %"));
  TotalMemoryAllocated->setText(AnsiToQString(Kilobytes(platform::HeapBytesAllocated())));
  ColorsAvailable->setText(AnsiToQString(ColorsAvailableText(Settings.ScreenBitsPerPixel)));
  Label1->setText(Label1->text() + " themes");
}

void TAboutBox::OKButtonClick() { close(); }
