// The trace-header ASCII export window `TTraceHeaderAsciiSaveForm`: the
// fields ticked in column order or the DST layout, every n-th trace, one
// data file or a batch (each into its own file or all into one). The
// writing is geometry/TraceHeaderAsciiExport.
#pragma once
#include "geometry/TraceHeaderAsciiExport.h"
#include "windows/shell/WindowRegistry.h"

#include <array>
#include <string>
#include <vector>

class QButtonGroup;
class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;
class QToolButton;

class TTraceHeaderAsciiSaveForm : public TShellForm {
  Q_OBJECT
public:
  explicit TTraceHeaderAsciiSaveForm(QWidget* parent = nullptr);

  void FormShow();
  void startClick();
  // intoOneFile: "batch start into one file", else "batch start".
  void BatchStartClick(bool intoOneFile);
  void ResetButtonClick();
  void TraceNumberClick();
  void DSTFileFormatClick();
  void SaveAsciiFreeParametersClick();
  void GetAsciiFreeParametersClick();

  QLineEdit* FileName = nullptr;
  QSpinBox* NThTraceEdit = nullptr;
  QGroupBox* SeparatorGroupBox = nullptr;
  QButtonGroup* Separator = nullptr;
  QCheckBox* DSTFileFormat = nullptr;
  QPushButton *start = nullptr, *cancel = nullptr, *BatchStartIntoOneFile = nullptr, *BatchStart = nullptr,
              *ResetButton = nullptr;
  QToolButton *SaveAsciiFreeParameters = nullptr, *GetAsciiFreeParameters = nullptr;
  QGroupBox* HeaderParameters = nullptr;
  std::array<QCheckBox*, kAsciiFieldCount> Fields{};
  std::array<QLabel*, kAsciiFieldCount> Places{};

  // The files chosen by the last `OpenFileDialog1` (the dialog or a test).
  std::vector<std::string> ChosenFiles;

private:
  TTraceHeaderAsciiChoice Choice() const;
  void ShowChoice(const TTraceHeaderAsciiChoice& c);
  void Guard(const std::function<void()>& action);

  TTraceHeaderAsciiChoice choice_;
};

// The directory (with its trailing "/") of the last multi-file choice.
inline std::string MultiFileDirectory;
