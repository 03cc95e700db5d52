/*
 * Offers a folder list and turns the folder picked there into the project kept in the shared
 * Settings. Activation loads the project root into the list box, and the list reports folder
 * changes back through OnChange to the label. A click and the confirm button both go through
 * TakeSelectedDirectory, so Settings change on the click already, before anything is confirmed.
 * Confirming or creating a project also sets the import folder, creates the subfolders and closes
 * the dialog.
 */
#include "windows/shell/ProjectDirectoryForm.h"

#include "datafile/ProjectTree.h"
#include "graphics/WindowRoutines.h"
#include "model/Settings.h"
#include "platform/Desktop.h"
#include "platform/Dialogs.h"
#include "platform/DiskSpace.h"
#include "platform/Paths.h"
#include "platform/widgets/FormHelpers.h"
#include "shell/StartupState.h"
#include "windows/shell/WindowRegistry.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QStorageInfo>

#include <algorithm>
#include <filesystem>

namespace {

using platform::PathToQString;
using platform::QStringToPath;

// The length test keeps the root: "/data/p1//" becomes "/data/p1", while "/" stays "/" instead of
// turning empty.
std::string WithoutTrailingSlash(std::string dir) {
  while (dir.size() > 1 && dir.back() == '/')
    dir.pop_back();
  return dir;
}

// The folder itself when it exists, else its nearest existing parent.
std::string NearestExistingFolder(std::string dir) {
  dir = WithoutTrailingSlash(dir);
  while (!dir.empty() && !platform::DirectoryExists(dir)) {
    const std::string parent = platform::ExtractFileDir(dir);
    // A path that is its own parent cannot be shortened further; without this test the loop would
    // never end.
    if (parent == dir) break;
    dir = parent;
  }
  return dir.empty() ? "/" : platform::ResolveExisting(dir);
}

// Names only, in byte order, so "Zeta" comes before "alpha". The error-code overloads keep a
// folder that cannot be read from throwing: the listing just ends there, possibly empty.
std::vector<std::string> Subfolders(const std::string& dir) {
  std::vector<std::string> names;
  std::error_code ec;
  for (std::filesystem::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec))
    if (it->is_directory(ec)) names.push_back(it->path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

} // namespace

// A name passes only if the file-name cleaning leaves it unchanged. "." and ".." are tested by
// themselves because they name existing folders, not a new one.
bool IsSingleFolderName(const std::string& name) {
  return !name.empty() && platform::SafeFileNameComponent(name) == name && name != "." && name != "..";
}

TDirectoryListBox::TDirectoryListBox(QWidget* parent) : QListWidget(parent) {
  connect(this, &QListWidget::itemDoubleClicked, this, [this](QListWidgetItem* item) {
    // The path is copied out of the item first, as SetDirectory clears the list and deletes the
    // clicked item.
    SetDirectory(item->data(Qt::UserRole).toByteArray().toStdString());
  });
}

void TDirectoryListBox::SetDirectory(const std::string& dir) {
  const std::string folder = NearestExistingFolder(dir);
  // Compared before directory_ is overwritten; it decides whether OnChange runs at the end.
  const bool changed = folder != directory_;
  directory_ = folder;
  clear();
  std::vector<std::string> chain;
  // Walks upwards and inserts at the front, so "/data/p1" gives "/", "/data", "/data/p1". Row 0 is
  // "/" in every case, which TakeSelectedDirectory relies on.
  for (std::string d = folder; !d.empty();) {
    chain.insert(chain.begin(), d);
    const std::string parent = platform::ExtractFileDir(d);
    if (parent == d || parent.empty()) break;
    d = parent;
  }
  if (chain.empty() || chain.front() != "/") chain.insert(chain.begin(), "/");
  int depth = 0;
  auto add = [this](const std::string& path, const std::string& caption, int indent) {
    // The folder's own bytes stay with the item: a name that is no UTF-8
    // is still opened as it is.
    auto* item = new QListWidgetItem(QString(indent * 2, ' ') + PathToQString(caption), this);
    item->setData(Qt::UserRole, QByteArray::fromStdString(path));
  };
  // Depth grows by one for each folder of the chain and then stays for the subfolders. With
  // "/data/p1" the captions are indented by 0, 2 and 4 spaces, and the subfolders of p1 by 6.
  for (const std::string& d : chain)
    add(d, d == "/" ? d : platform::ExtractFileName(d), depth++);
  for (const std::string& name : Subfolders(folder))
    add(platform::JoinPath(folder, name), name, depth);
  // Runs last, when the rows and directory_ already agree. Setting the same folder again refreshes
  // the rows without a call.
  if (changed && OnChange) OnChange();
}

std::string TDirectoryListBox::GetItemPath(int index) const {
  const QListWidgetItem* it = item(index);
  return it ? it->data(Qt::UserRole).toByteArray().toStdString() : std::string();
}

TProjectdirectory::TProjectdirectory(QWidget* parent) : QDialog(parent) {
  setObjectName("Projectdirectory");
  setWindowTitle("Projectdirectory");
  CreateControls();
  ConnectHandlers();
}

void TProjectdirectory::CreateControls() {
  resize(560, 420);
  Actdirectory = new QLabel(this);
  Actdirectory->setGeometry(8, 8, 520, 20);
  DirectoryListBox1 = new TDirectoryListBox(this);
  DirectoryListBox1->setGeometry(8, 32, 300, 300);
  ControlPanel = new QGroupBox(this);
  ControlPanel->setGeometry(316, 32, 200, 200);
  CreateNewDir = new QPushButton("&new project", ControlPanel);
  CreateNewDir->setGeometry(10, 12, 180, 26);
  ConfirmProjectButton = new QPushButton("&confirm project", ControlPanel);
  ConfirmProjectButton->setGeometry(10, 44, 180, 26);
  HelpButton = new QPushButton("&help", ControlPanel);
  HelpButton->setGeometry(10, 76, 180, 26);
  DriveComboBox1 = new QComboBox(ControlPanel);
  DriveComboBox1->setGeometry(10, 110, 180, 24);
  UseOriginalAsImportDirectory = new QCheckBox("import from ORIGINAL", ControlPanel);
  UseOriginalAsImportDirectory->setToolTip(
      "if activated the default import directory is ORIGINAL instead of ASCII");
  UseOriginalAsImportDirectory->setGeometry(10, 142, 180, 24);
  FillDriveList();
}

void TProjectdirectory::ConnectHandlers() {
  connect(CreateNewDir, &QPushButton::clicked, this, [this] { CreateNewDirClick(); });
  connect(ConfirmProjectButton, &QPushButton::clicked, this, [this] { ConfirmProjectButtonClick(); });
  connect(HelpButton, &QPushButton::clicked, this, [this] { HelpButtonClick(); });
  // Reacts to clicked, which setChecked does not emit, so FormShow can load the box without
  // writing back to Settings.
  connect(UseOriginalAsImportDirectory, &QCheckBox::clicked, this,
          [this] { UseOriginalAsImportDirectoryClick(); });
  // activated comes only from a choice by the user. The setCurrentIndex in SelectDriveOf therefore
  // does not throw the list back to the root of the volume.
  connect(DriveComboBox1, &QComboBox::activated, this, [this] { DriveComboBox1Change(); });
  connect(DirectoryListBox1, &QListWidget::itemClicked, this, [this] { DirectoryListBox1Click(); });
  DirectoryListBox1->OnChange = [this] { DirectoryListBox1Change(); };
}

void TProjectdirectory::FillDriveList() {
  QStringList roots;
  for (const QStorageInfo& volume : QStorageInfo::mountedVolumes())
    if (volume.isValid() && volume.isReady()) roots << volume.rootPath();
  roots.removeDuplicates();
  roots.sort();
  DriveComboBox1->addItems(roots);
}

void TProjectdirectory::SelectDriveOf(const std::string& dir) {
  // The volume is looked up from a folder that exists, as dir itself may be gone.
  const QString root = QStorageInfo(PathToQString(NearestExistingFolder(dir))).rootPath();
  int index = DriveComboBox1->findText(root);
  // A volume that was not in the list when the dialog was built is added now. With an empty root
  // the index stays -1 and the combo box shows no selection.
  if (index < 0 && !root.isEmpty()) DriveComboBox1->addItem(root), index = DriveComboBox1->count() - 1;
  DriveComboBox1->setCurrentIndex(index);
}

void TProjectdirectory::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  FormShow();
}

void TProjectdirectory::changeEvent(QEvent* event) {
  QDialog::changeEvent(event);
  if (platform::BecameActive(event, this)) FormActivate();
}

void TProjectdirectory::FormShow() { UseOriginalAsImportDirectory->setChecked(Settings.ImportUseDirectory); }

// Fits the dialog to its panel and lists the project root again on each activation, but only for
// the instance registered in ProjectDirectoryState.
void TProjectdirectory::FormActivate() {
  if (ProjectDirectoryState.Projectdirectory != this) return;
  const QRect panel = ControlPanel->geometry();
  // QRect::right() is x + width - 1, hence the + 1; the 2 is a margin. A panel at x 316 with width
  // 200 gives 515 + 3 = 518. The height only grows, never shrinks.
  resize(panel.right() + 1 + 2, std::max(height(), panel.bottom() + 1 + 2));
  DirectoryListBox1->resize(DirectoryListBox1->width(), height() - DirectoryListBox1->y() - 5);
  if (Settings.ProjectRootDirectory.empty()) Settings.ProjectRootDirectory = Settings.ProgramDirectory;
  DirectoryListBox1->SetDirectory(Settings.ProjectRootDirectory);
  SelectDriveOf(Settings.ProjectRootDirectory);
}

void TProjectdirectory::DriveComboBox1Change() {
  const std::string root = QStringToPath(DriveComboBox1->currentText());
  if (!root.empty()) DirectoryListBox1->SetDirectory(root);
}

void TProjectdirectory::DirectoryListBox1Change() {
  Actdirectory->setText(PathToQString("act.project: " + DirectoryListBox1->Directory()));
}

void TProjectdirectory::DirectoryListBox1Click() {
  TakeSelectedDirectory();
  Actdirectory->setText(PathToQString(Settings.ProjectDirectory));
}

void TProjectdirectory::UseOriginalAsImportDirectoryClick() {
  Settings.ImportUseDirectory = UseOriginalAsImportDirectory->isChecked();
}

// Leaves its result in Settings, for the click and for the confirm button alike.
void TProjectdirectory::TakeSelectedDirectory() {
  Settings.ProjectDirectory = DirectoryListBox1->Directory();
  // Starts at 1 to pass over the "/" row, so selecting that row leaves the listed folder as the
  // project.
  for (int i = 1; i < DirectoryListBox1->count(); ++i) {
    if (DirectoryListBox1->item(i)->isSelected()) {
      Settings.ProjectDirectory = DirectoryListBox1->GetItemPath(i);
      break;
    }
  }
  // Choosing "/data/p1" makes "/data" the root that the next activation lists. If the project is
  // the root folder itself, the root stays and does not climb one level per call.
  if (Settings.ProjectDirectory != Settings.ProjectRootDirectory)
    Settings.ProjectRootDirectory = WithoutTrailingSlash(platform::ExtractFileDir(Settings.ProjectDirectory));
  // Only a warning: the folder remains the project.
  if (!Settings.ProjectDirectory.empty() && !platform::FreeSpaceBytes(Settings.ProjectDirectory))
    platform::ShowWarning(kDiskWrongMessage);
  if (Windows.TraceInterpolationProcessing)
    Windows.TraceInterpolationProcessing->OpenFileDialog1FileName.clear();
}

void TProjectdirectory::ConfirmProjectButtonClick() {
  TakeSelectedDirectory();
  Settings.ImportDirectory =
      platform::JoinPath(Settings.ProjectDirectory, Settings.ImportUseDirectory ? "ORIGINAL/" : "ASCII/");
  bool missing = false;
  CheckProjectSubdirectories(Settings.ProjectDirectory, missing);
  // Answering no keeps the dialog open and creates nothing, but the project and import folder set
  // above stay in Settings.
  if (missing && platform::MessageDlg(kInstallSubdirectoriesQuestion, platform::TMsgDlgType::Information,
                                      platform::mbYesNo) != platform::mrYes)
    return;
  CreateProjectSubdirectories(Settings.ProjectDirectory);
  close();
}

void TProjectdirectory::CreateNewDirClick() {
  // The parent is the folder being listed, not a row selected in it.
  const std::string base = WithoutTrailingSlash(DirectoryListBox1->Directory());
  std::string name;
  if (!InputQueryAnsi("new project", "enter name of the new project", name) || name.empty()) return;
  // The typed name is the dialogs' text; the folder gets the file system's.
  name = platform::AnsiTextToPath(name);
  const std::string folder = platform::JoinPath(base, name);
  // Only a folder of its own directly below the listed one is a new
  // project: a typed path or ".." would reach elsewhere.
  if (!IsSingleFolderName(name) || !platform::DirectoryExists(base) || platform::FileExists(folder) ||
      platform::DirectoryExists(folder) || !platform::CreateDirectories(folder)) {
    platform::ShowErrorOk(kCreateProjectFailedMessage);
    return;
  }
  DirectoryListBox1->SetDirectory(base);
  Settings.ProjectDirectory = folder;
  Settings.ImportDirectory = platform::JoinPath(Settings.ProjectDirectory, "ASCII/");
  CreateProjectSubdirectories(Settings.ProjectDirectory);
  close();
}

void TProjectdirectory::HelpButtonClick() {
  platform::OpenHelpPage(Settings.ProgramDirectory, StartupState.HelpFileName, 300);
}
