/*
 * Drives the project directory dialog by its handlers and by mouse clicks, then checks the global
 * Settings, the folders on disk and the recorded messages. Each test starts with a temporary root
 * "work" that holds one folder, line7old, already listed in the shown dialog. Answers and names
 * are queued before the call that asks for them, so no query waits for a user. Messages pile up in
 * a shared record, which a test resets where an earlier message could satisfy a later check.
 */
#include "windows/shell/ProjectDirectoryForm.h"

#include "support/ShellTestSupport.h"

#include "platform/DiskSpace.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QTest>

#include <filesystem>

namespace {

using platform::Dialogs;
using testsupport::ShellEnvironment;

// Compares the whole text with every message recorded since the last reset, so a message from an
// earlier step of the same test counts too.
bool Shown(const std::string& text) {
  for (const auto& m : Dialogs::Shown())
    if (m.Text == text) return true;
  return false;
}

class ProjectDirectoryFormTest : public ::testing::Test {
protected:
  // The root setting and the folder on disk must exist before FormActivate, which fills the list
  // from them.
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
    // The dialog goes while env still exists, as fixture members are destroyed only after
    // TearDown. The free-space override outlives a test, so it is cleared here even when an
    // assertion has ended the test early.
    delete dialog;
    platform::ClearFreeSpaceOverride();
  }

  // Names directly in dir, not deeper. Directory iteration has no fixed order, hence the sort; it
  // goes by bytes, so capitals come first: "ROHDATA" before "line7old".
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
  // QRect::right() is the last pixel inside: a panel at 0 that is 100 wide gives 99, plus 1 is its
  // edge, plus a margin of 2 makes a dialog 102 wide.
  EXPECT_EQ(dialog->width(), dialog->ControlPanel->geometry().right() + 1 + 2);
  // An empty root starts at the program folder.
  Settings.ProjectRootDirectory.clear();
  dialog->FormActivate();
  EXPECT_EQ(Settings.ProjectRootDirectory, env.Program());
  EXPECT_EQ(dialog->DirectoryListBox1->Directory(), env.Program());
}

TEST_F(ProjectDirectoryFormTest, ConfirmingAFolderWithoutSubfoldersAsksFirst) {
  // With this set, the import folder is the project's ORIGINAL subfolder; the new-project test
  // shows ASCII instead.
  Settings.ImportUseDirectory = true;
  Dialogs::QueueAnswer(platform::mrNo);
  dialog->ConfirmProjectButtonClick();
  EXPECT_TRUE(Shown(kInstallSubdirectoriesQuestion));
  EXPECT_TRUE(dialog->isVisible()); // No: the dialog stays open
  // After No, none of the project subfolders has been made, although the settings below have
  // already moved to this folder.
  EXPECT_EQ(Entries(env.File("work")), std::vector<std::string>{"line7old"});
  EXPECT_EQ(Settings.ProjectDirectory, env.File("work"));
  EXPECT_EQ(Settings.ImportDirectory, env.File("work/ORIGINAL/")); // already changed

  // The subfolders are still missing, so the question comes again and needs an answer of its own.
  Dialogs::QueueAnswer(platform::mrYes);
  dialog->ConfirmProjectButtonClick();
  EXPECT_FALSE(dialog->isVisible());
  EXPECT_EQ(Entries(env.File("work")), (std::vector<std::string>{"ASCII", "LINEDATA", "MODEL", "ORIGINAL",
                                                                 "PROCDATA", "ROHDATA", "line7old"}));
}

TEST_F(ProjectDirectoryFormTest, SelectingAListItemTakesItsFolder) {
  Windows.TraceInterpolationProcessing = new TTraceInterpolationProcessing();
  // A leftover file name from the previous project, there to show that choosing another project
  // clears it.
  Windows.TraceInterpolationProcessing->OpenFileDialog1FileName = "old.05T";
  QListWidget* list = dialog->DirectoryListBox1;
  // The last item is line7old, since the listed folder's subfolders close the list.
  list->item(list->count() - 1)->setSelected(true);
  dialog->DirectoryListBox1Click();
  EXPECT_EQ(Settings.ProjectDirectory, env.File("work/line7old"));
  // Selecting changes the project only; the root stays where it was.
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
  // Covers parent and current folder, both separators, an absolute path and an existing folder.
  // LINE7OLD must fail as well, even where the file system tells case apart.
  for (const char* name : {"../evil", "a/b", "..", ".", "sub\\dir", "/abs", "line7old", "LINE7OLD"}) {
    SCOPED_TRACE(name);
    Dialogs::Reset();
    // A marker value: any write to the setting by a refused name would show.
    Settings.ProjectDirectory = "unchanged";
    Dialogs::QueueInput(std::string(name));
    dialog->CreateNewDirClick();
    EXPECT_TRUE(Shown(kCreateProjectFailedMessage));
    EXPECT_EQ(Dialogs::Shown().back().Type, platform::TMsgDlgType::Error);
    EXPECT_EQ(Settings.ProjectDirectory, "unchanged");
    EXPECT_TRUE(dialog->isVisible());
  }
  EXPECT_EQ(Entries(env.File("work")), std::vector<std::string>{"line7old"});
  // "../evil" would have landed here, beside "work".
  EXPECT_EQ(Entries(env.Program()), std::vector<std::string>{"work"});
  // Cancel or an empty name: nothing at all.
  Dialogs::Reset();
  Dialogs::QueueInput(std::nullopt);
  dialog->CreateNewDirClick();
  Dialogs::QueueInput(std::string());
  dialog->CreateNewDirClick();
  EXPECT_TRUE(Dialogs::Shown().empty());
  EXPECT_TRUE(dialog->isVisible());
  // A blank inside a name is allowed.
  EXPECT_TRUE(IsSingleFolderName("line 7"));
}

// A project named beyond ASCII, made and chosen through the dialog's own
// controls: the folder gets the name as typed (UTF-8 on disk), and the tree
// and the "act.project:" line show it as named.
TEST_F(ProjectDirectoryFormTest, AProjectNamedBeyondAsciiIsMadeAndShownAsNamed) {
  const QString name = QString::fromUtf8("Mein Projekt \xC3\xA4\xC3\xB6\xC3\xBC \xC3\x9F");
  // The answer of the name query is the dialogs' Windows-1252 text.
  Dialogs::QueueInput(std::string("Mein Projekt \xE4\xF6\xFC \xDF"));
  QTest::mouseClick(dialog->CreateNewDir, Qt::LeftButton);
  // The same name in UTF-8: the a-umlaut queued as the single byte E4 is C3 A4 on disk.
  const std::string folder = env.File("work/Mein Projekt \xC3\xA4\xC3\xB6\xC3\xBC \xC3\x9F");
  ASSERT_TRUE(std::filesystem::is_directory(folder)) << Dialogs::LastText();
  EXPECT_EQ(Settings.ProjectDirectory, folder);

  // Creating the project closed the dialog and may have moved the list, so it is shown again and
  // filled from the root.
  dialog->show();
  Settings.ProjectRootDirectory = env.File("work");
  dialog->FormActivate();
  QListWidget* tree = dialog->DirectoryListBox1;
  QListWidgetItem* item = nullptr;
  for (int i = 0; i < tree->count(); ++i)
    if (tree->item(i)->text().trimmed() == name) item = tree->item(i);
  ASSERT_NE(item, nullptr) << "no item shows the name as it is";
  // Item views take mouse events on their viewport, and visualItemRect is in viewport coordinates.
  QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, tree->visualItemRect(item).center());
  EXPECT_EQ(Settings.ProjectDirectory, folder);
  EXPECT_EQ(dialog->Actdirectory->text(), QString::fromUtf8(folder));
  // A single click only chose the project; the double click also makes it the listed folder and
  // puts the prefix before the path.
  QTest::mouseDClick(tree->viewport(), Qt::LeftButton, {}, tree->visualItemRect(item).center());
  EXPECT_EQ(dialog->DirectoryListBox1->Directory(), folder);
  EXPECT_EQ(dialog->Actdirectory->text(), "act.project: " + QString::fromUtf8(folder));
}

TEST_F(ProjectDirectoryFormTest, ImportFromOriginalFollowsTheCheckBox) {
  Settings.ImportUseDirectory = true;
  dialog->FormShow();
  EXPECT_TRUE(dialog->UseOriginalAsImportDirectory->isChecked());
  // FormShow carried the setting into the box; this click carries the change back.
  dialog->UseOriginalAsImportDirectory->click();
  EXPECT_FALSE(Settings.ImportUseDirectory);
}

} // namespace
