// The project-directory dialog: chooses or creates the folder in which all
// profiles, picks and reports of the user's work live, with its standard
// subfolders, and sets the default import folder. Created for one modal
// run into `ProjectDirectoryState.Projectdirectory` and freed afterwards.
#pragma once
#include <QDialog>
#include <QListWidget>
#include <QPointer>

#include <string>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QPushButton;

inline constexpr const char* kInstallSubdirectoriesQuestion =
    "Korvexw subdirectories not present - do you want to install them?";
inline constexpr const char* kCreateProjectFailedMessage =
    "error during creating new project directory - please check";
inline constexpr const char* kDiskWrongMessage = "disk wrong - please check";

// A folder list: the folders from the root down to the current one, then
// the subfolders of the current one. A double click opens a folder.
class TDirectoryListBox : public QListWidget {
  Q_OBJECT
public:
  explicit TDirectoryListBox(QWidget* parent = nullptr);

  const std::string& Directory() const { return directory_; }
  // Makes dir (or its nearest existing parent) the current folder and lists it again.
  void SetDirectory(const std::string& dir);
  // The folder that item index stands for ("" for an index beyond the list).
  std::string GetItemPath(int index) const;
  // Runs when the current folder changed.
  std::function<void()> OnChange;

private:
  std::string directory_;
};

class TProjectdirectory : public QDialog {
  Q_OBJECT
public:
  explicit TProjectdirectory(QWidget* parent = nullptr);

  void FormShow();
  void FormActivate();
  void DriveComboBox1Change();
  void DirectoryListBox1Change();
  void DirectoryListBox1Click();
  void UseOriginalAsImportDirectoryClick();
  // Takes the chosen folder, sets the import folder and makes sure the
  // standard subfolders exist (asking before it creates them).
  void ConfirmProjectButtonClick();
  // A new project folder below the listed one, named in the input dialog;
  // the name must be one folder name.
  void CreateNewDirClick();
  void HelpButtonClick();

  // The project from the folder list (a selected item wins), the project
  // root from its parent, a warning when its disk cannot be read.
  void TakeSelectedDirectory();

  QLabel* Actdirectory = nullptr;
  TDirectoryListBox* DirectoryListBox1 = nullptr;
  QComboBox* DriveComboBox1 = nullptr;
  QGroupBox* ControlPanel = nullptr;
  QPushButton* CreateNewDir = nullptr;
  QPushButton* ConfirmProjectButton = nullptr;
  QPushButton* HelpButton = nullptr;
  QCheckBox* UseOriginalAsImportDirectory = nullptr;

protected:
  void showEvent(QShowEvent* event) override;
  void changeEvent(QEvent* event) override;

private:
  void CreateControls();
  void ConnectHandlers();
  void FillDriveList();
  void SelectDriveOf(const std::string& dir);
};

struct TProjectDirectoryGlobals {
  // The dialog while it runs; null otherwise.
  QPointer<TProjectdirectory> Projectdirectory;
};

inline TProjectDirectoryGlobals ProjectDirectoryState;

// True when name is one folder name: not empty, no "/" or "\", not "." or "..".
bool IsSingleFolderName(const std::string& name);
