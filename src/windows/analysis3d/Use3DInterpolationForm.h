// The small dialog of the 3D-file operations: factors per axis, the
// processing label of the new file with the labels in use, and "check zero
// traces and traceheader". Its caption, set by the 3D window before it is
// shown, chooses the operation run when it closes with "start".
#pragma once
#include <QDialog>

#include <string>
#include <vector>

class QButtonGroup;
class QCheckBox;
class QGroupBox;
class QLabel;
class QListWidget;
class QPushButton;
class QSpinBox;

inline constexpr const char* kInterpolateCaption = "interpolate 3D-data";
inline constexpr const char* kFlipCaption = "flipXY sorting 3D-data";
inline constexpr const char* kNormalizeCaption = "normalize_3D-cuts";
inline constexpr const char* kShiftCutsCaption = "shift_3D-cuts";
inline constexpr const char* kPicksCaption = "3D-picks";

class TUse3DInterpolationForm : public QDialog {
  Q_OBJECT
public:
  explicit TUse3DInterpolationForm(QWidget* parent = nullptr);
  ~TUse3DInterpolationForm() override;

  // FormActivate, the dialog modally (facade name "Use3DInterpolationForm"),
  // then FormClose with the operation.
  int ShowModal();
  void FormActivate();
  void FormClose();
  void CloseButtonClick();
  void CancelButtonClick();

  QGroupBox* XInterGroupBox = nullptr;
  QGroupBox* YInterGroupBox = nullptr;
  QGroupBox* ZInterGroupBox = nullptr;
  QButtonGroup* XInterGroup = nullptr;
  QButtonGroup* YInterGroup = nullptr;
  QButtonGroup* ZInterGroup = nullptr;
  QLabel* Label1 = nullptr;
  QSpinBox* SpinEdit1 = nullptr;
  QListWidget* ProcLabelsMemo = nullptr;
  QCheckBox* CheckZeroTracesAndGeometry = nullptr;
  QPushButton* CloseButton = nullptr;
  QPushButton* CancelButton = nullptr;

private:
  QGroupBox* Group(QButtonGroup*& group, const char* name, const char* title, int x);
  void SetItems(QGroupBox* box, QButtonGroup* group, const std::vector<std::string>& items, int selected);
  std::string Operation() const;
};
