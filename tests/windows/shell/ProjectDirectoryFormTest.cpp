#include "windows/shell/ProjectDirectoryForm.h"

#include "support/ShellTestSupport.h"

#include "platform/DiskSpace.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QListWidget>

#include <filesystem>

namespace {

using platform::Dialogs;
using testsupport::ShellEnvironment;

bool Shown(const std::string& text) {
  for (const auto& m : Dialogs::Shown())
    if (m.Text == text) return true;
  return false;
}

class ProjectDirectoryFormTest : public ::testing::Test {
protected:
  void SetUp() override {
    Settings.ProgramDirectory = env.Program();
    Settings.ProjectRootDirectory = env.File("work");
    std::filesystem::create_directories(env.File("work/line7old"));
    dialog = new TProjectdirectory();
    ProjectDirectoryState.Projectdirectory = dialog;
    dialog->show(); // offscreen; shown so that "the dialog stays open" can be seen
    dialog->FormActivate();
  }
  void TearDown() override {
    delete dialog;
    platform::ClearFreeSpaceOverride();
  }

  std::vector<std::string> Entries(const std::string& dir) {
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(dir))
      names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
  }

  ShellEnvironment env{"Korvexw"};
  TProjectdirectory* dialog = nullptr;
};

TEST_F(ProjectDirectoryFormTest, ListStartsAtTheProjectRoot) {
  EXPECT_EQ(dialog->DirectoryListBox1->Directory(), env.File("work"));
  // The root folder first, the listed folder's subfolders last.
  EXPECT_EQ(dialog->DirectoryListBox1->GetItemPath(0), "/");
  EXPECT_EQ(dialog->DirectoryListBox1->GetItemPath(dialog->DirectoryListBox1->count() - 1),
            env.File("work/line7old"));
  EXPECT_EQ(dialog->width(), dialog->ControlPanel->geometry().right() + 1 + 2);
  // An empty root starts at the program folder.
  Settings.ProjectRootDirectory.clear();
  dialog->FormActivate();
  EXPECT_EQ(Settings.ProjectRootDirectory, env.Program());
  EXPECT_EQ(dialog->DirectoryListBox1->Directory(), env.Program());
}

TEST_F(ProjectDirectoryFormTest, ConfirmingAFolderWithoutSubfoldersAsksFirst) {
  Settings.ImportUseDirectory = true;
  Dialogs::QueueAnswer(platform::mrNo);
  dialog->ConfirmProjectButtonClick();
  EXPECT_TRUE(Shown(kInstallSubdirectoriesQuestion));
  EXPECT_TRUE(dialog->isVisible()); // No: the dialog stays open
  EXPECT_EQ(Entries(env.File("work")), std::vector<std::string>{"line7old"});
  EXPECT_EQ(Settings.ProjectDirectory, env.File("work"));
  EXPECT_EQ(Settings.ImportDirectory, env.File("work/ORIGINAL/")); // already changed

  Dialogs::QueueAnswer(platform::mrYes);
  dialog->ConfirmProjectButtonClick();
  EXPECT_FALSE(dialog->isVisible());
  EXPECT_EQ(Entries(env.File("work")), (std::vector<std::string>{"ASCII", "LINEDATA", "MODEL", "ORIGINAL",
                                                                 "PROCDATA", "ROHDATA", "line7old"}));
}

TEST_F(ProjectDirectoryFormTest, SelectingAListItemTakesItsFolder) {
  Windows.TraceInterpolationProcessing = new TTraceInterpolationProcessing();
  Windows.TraceInterpolationProcessing->OpenFileDialog1FileName = "old.05T";
  QListWidget* list = dialog->DirectoryListBox1;
  list->item(list->count() - 1)->setSelected(true);
  dialog->DirectoryListBox1Click();
  EXPECT_EQ(Settings.ProjectDirectory, env.File("work/line7old"));
  EXPECT_EQ(Settings.ProjectRootDirectory, env.File("work"));
  EXPECT_EQ(dialog->Actdirectory->text().toStdString(), env.File("work/line7old"));
  EXPECT_TRUE(Windows.TraceInterpolationProcessing->OpenFileDialog1FileName.empty());
  EXPECT_FALSE(Shown(kDiskWrongMessage));
  // A disk whose size cannot be read is reported; the project is taken anyway.
  platform::SetFreeSpaceOverride(std::nullopt);
  dialog->TakeSelectedDirectory();
  EXPECT_TRUE(Shown(kDiskWrongMessage));
  EXPECT_EQ(Settings.ProjectDirectory, env.File("work/line7old"));
}

TEST_F(ProjectDirectoryFormTest, NewProjectIsCreatedBelowTheListedFolder) {
  Settings.ImportUseDirectory = true; // the new project imports from ASCII all the same
  Dialogs::QueueInput(std::string("line7"));
  dialog->CreateNewDirClick();
  EXPECT_EQ(Settings.ProjectDirectory, env.File("work/line7"));
  EXPECT_EQ(Settings.ImportDirectory, env.File("work/line7/ASCII/"));
  EXPECT_EQ(Settings.ProjectRootDirectory, env.File("work"));
  EXPECT_EQ(Entries(env.File("work/line7")),
            (std::vector<std::string>{"ASCII", "LINEDATA", "MODEL", "ORIGINAL", "PROCDATA", "ROHDATA"}));
  EXPECT_FALSE(dialog->isVisible());
}

TEST_F(ProjectDirectoryFormTest, ANewProjectNameIsOneFolderName) {
  for (const char* name : {"../evil", "a/b", "..", ".", "sub\\dir", "/abs", "line7old", "LINE7OLD"}) {
    SCOPED_TRACE(name);
    Dialogs::Reset();
    Settings.ProjectDirectory = "unchanged";
    Dialogs::QueueInput(std::string(name));
    dialog->CreateNewDirClick();
    EXPECT_TRUE(Shown(kCreateProjectFailedMessage));
    EXPECT_EQ(Dialogs::Shown().back().Type, platform::TMsgDlgType::Error);
    EXPECT_EQ(Settings.ProjectDirectory, "unchanged");
    EXPECT_TRUE(dialog->isVisible());
  }
  EXPECT_EQ(Entries(env.File("work")), std::vector<std::string>{"line7old"});
  EXPECT_EQ(Entries(env.Program()), std::vector<std::string>{"work"});
  // Cancel or an empty name: nothing at all.
  Dialogs::Reset();
  Dialogs::QueueInput(std::nullopt);
  dialog->CreateNewDirClick();
  Dialogs::QueueInput(std::string());
  dialog->CreateNewDirClick();
  EXPECT_TRUE(Dialogs::Shown().empty());
  EXPECT_TRUE(dialog->isVisible());
  EXPECT_TRUE(IsSingleFolderName("line 7"));
}

TEST_F(ProjectDirectoryFormTest, ImportFromOriginalFollowsTheCheckBox) {
  Settings.ImportUseDirectory = true;
  dialog->FormShow();
  EXPECT_TRUE(dialog->UseOriginalAsImportDirectory->isChecked());
  dialog->UseOriginalAsImportDirectory->click();
  EXPECT_FALSE(Settings.ImportUseDirectory);
}

} // namespace
