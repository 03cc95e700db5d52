// "ListBoxForm": a plain report window of text lines. Each user clears it,
// adds its lines and shows it; closing empties it for the next user.
#pragma once
#include "windows/shell/WindowRegistry.h"

#include <string>
#include <vector>

class QListWidget;

class TListBoxForm : public TShellForm {
  Q_OBJECT
public:
  explicit TListBoxForm(QWidget* parent = nullptr);
  void FormClose() override;
  // Clears the list and fills it with lines (SetLines), and shows it; a
  // list run modally is filled only: its modal run shows it.
  void SetLines(const std::vector<std::string>& lines);
  void ShowLines(const std::vector<std::string>& lines);

  QListWidget* ListBox1 = nullptr;
};
