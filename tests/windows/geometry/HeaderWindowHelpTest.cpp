// F1 in the trace-header window and in the project file-header table opens
// each window's own page of the help book, both reached from the 2D window.
#include "windows/geometry/ProjectFileHeadersForm.h"
#include "windows/geometry/TraceHeaderForm.h"

#include "WindowTestFixture.h"

#include "datafile/ProjectTree.h"
#include "model/Settings.h"
#include "model/StartupGlobals.h"
#include "platform/Desktop.h"
#include "platform/Dialogs.h"
#include "support/ShellTestSupport.h"
#include "windows/analysis2d/DataAnalysisForm.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QDesktopServices>
#include <QObject>
#include <QSpinBox>
#include <QTableWidget>
#include <QTest>
#include <QUrl>

#include <filesystem>
#include <fstream>
#include <memory>

// Presses F1 in two windows and checks which local file the program asks the desktop to open. The
// fixture registers a catcher as the handler for file URLs, so the request ends in a stored URL
// instead of an external viewer. The tests write a small page for a context number, send the key
// and compare the caught path with that page.
class THelpPageCatcher : public QObject {
  Q_OBJECT
public:
  QUrl Opened;
public slots:
  void Open(const QUrl& url) { Opened = url; }
};

namespace {

using platform::Dialogs;

class HeaderWindowHelpTest : public ::testing::Test {
protected:
  void SetUp() override {
    window2dtest::ResetWindowGlobals();
    env = std::make_unique<testsupport::ShellEnvironment>("Korvexw");
    CreateStartupWindows();
    Settings.ProjectDirectory = project.dir.str();
    Windows.DataAnalysis->show();
    // Qt finds the handler by the name "Open" through the meta-object, so that method must stay a
    // slot taking a QUrl.
    QDesktopServices::setUrlHandler("file", &catcher, "Open");
  }
  void TearDown() override {
    // The registration is global to the process and points at a fixture member, so it must go
    // before the fixture is destroyed.
    QDesktopServices::unsetUrlHandler("file");
    env.reset();
    window2dtest::ResetWindowGlobals();
  }
  // The page of the context, present beside the program.
  std::string Page(int context) {
    const std::string page =
        platform::HelpPagePath(Settings.ProgramDirectory, StartupState.HelpFileName, context);
    // An ofstream creates no directories, so without this the page would silently not be written.
    std::filesystem::create_directories(std::filesystem::path(page).parent_path());
    std::ofstream(page) << "<html></html>";
    return page;
  }
  // Empty until a URL is caught, because a default QUrl has no local file.
  std::string OpenedFile() const { return catcher.Opened.toLocalFile().toStdString(); }

  window2dtest::TProject project;
  std::unique_ptr<testsupport::ShellEnvironment> env;
  THelpPageCatcher catcher;
};

TEST_F(HeaderWindowHelpTest, F1InTheTraceHeaderWindowOpensContext5100) {
  window2dtest::TLine line;
  window2dtest::WriteLine(ProjectSubdirectory(Settings.ProjectDirectory, "ROHDATA"), "LINE1.DAT", line);
  window2dtest::ChooseFiles({project.Raw("LINE1.DAT")});
  Windows.DataAnalysis->rohdata1->trigger();
  Windows.DataAnalysis->TraceHeaderMenu1->trigger();
  TTraceHeaderForm& form = *Windows.TraceHeaderForm;
  ASSERT_TRUE(form.isVisible());
  // Without its page nothing opens.
  QTest::keyClick(form.TraceNumberSpinEdit, Qt::Key_F1);
  EXPECT_TRUE(OpenedFile().empty());
  // From here the page exists, the only difference between the two key presses.
  const std::string page = Page(5100);
  QTest::keyClick(form.TraceNumberSpinEdit, Qt::Key_F1);
  EXPECT_EQ(OpenedFile(), page);
}

TEST_F(HeaderWindowHelpTest, F1InTheProjectFileHeaderTableOpensContext5200) {
  const std::string page = Page(5200);
  bool ran = false;
  // Queued before the menu item is triggered, because the callback runs while that trigger is
  // being handled.
  Dialogs::QueueModal("ProjectFileHeadersForm", [&] {
    ProjectFileHeadersForm->show();
    QTest::keyClick(ProjectFileHeadersForm->StringGrid1, Qt::Key_F1);
    ran = true;
    return static_cast<int>(platform::mrOk);
  });
  Windows.DataAnalysis->ProjectFileHeaders1->trigger();
  // Shows that the callback, and so the key press, really happened.
  ASSERT_TRUE(ran);
  EXPECT_EQ(OpenedFile(), page);
}

} // namespace

#include "HeaderWindowHelpTest.moc"
