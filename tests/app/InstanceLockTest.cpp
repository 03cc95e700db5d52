#include "platform/InstanceLock.h"

#include "app/ProgramEntry.h"
#include "platform/Paths.h"
#include "platform/TextFile.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <QProcess>
#include <QProcessEnvironment>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <thread>

namespace {

using testsupport::TempDir;

// Points the instance locks at a private folder for the test's lifetime.
class PrivateLockFolder {
public:
  PrivateLockFolder() {
    const char* old = std::getenv("KORVEX_RUNTIME_DIR");
    had_ = old != nullptr;
    if (old) saved_ = old;
    setenv("KORVEX_RUNTIME_DIR", dir.str().c_str(), 1);
  }
  ~PrivateLockFolder() {
    if (had_)
      setenv("KORVEX_RUNTIME_DIR", saved_.c_str(), 1);
    else
      unsetenv("KORVEX_RUNTIME_DIR");
  }
  TempDir dir;

private:
  bool had_ = false;
  std::string saved_;
};

// The process id written in a lock file, 0 when there is none.
long LockHolderOf(const std::string& lockFile) {
  std::ifstream in(lockFile);
  long pid = 0;
  in >> pid;
  return pid;
}

// A process id that belonged to a process that has ended.
long DeadProcessId() {
  QProcess p;
  p.start("/bin/true", {});
  p.waitForFinished();
  return static_cast<long>(p.processId() ? p.processId() : 999999);
}

TEST(InstanceLock, AtMostTwoInstancesAndTheFirstSlotIsTakenAgainWhenFree) {
  PrivateLockFolder folder;
  platform::TInstanceLock first, second, third, fourth;
  EXPECT_EQ(first.Acquire(), 1);
  EXPECT_EQ(second.Acquire(), 2);
  EXPECT_EQ(third.Acquire(), 0);
  EXPECT_EQ(third.InstanceNumber(), 0);
  first.Release();
  // The second instance still runs; a new start takes the plain lock.
  EXPECT_EQ(fourth.Acquire(), 1);
  EXPECT_EQ(third.Acquire(), 0);
  second.Release();
  EXPECT_EQ(third.Acquire(), 2);
}

TEST(InstanceLock, ALockLeftByAnEndedProcessIsTakenOver) {
  PrivateLockFolder folder;
  const long dead = DeadProcessId();
  {
    std::ofstream out(platform::InstanceLockFile(platform::kInstanceLockName));
    out << dead << "\nkorvex2dlite\n\n";
  }
  platform::TInstanceLock lock;
  EXPECT_EQ(lock.Acquire(), 1);
  EXPECT_NE(LockHolderOf(platform::InstanceLockFile(platform::kInstanceLockName)), dead);
}

// The real program, copied into a folder of its own so that its settings,
// palette and project folders stay there.
class ProgramRuns : public ::testing::Test {
protected:
  void SetUp() override {
    const std::string built = std::string(KORVEX_BINARY_DIR) + "/korvex2dlite";
    ASSERT_TRUE(std::filesystem::exists(built)) << built;
    std::filesystem::create_directories(programDir.file("bin"));
    program = programDir.file("bin/korvex2dlite");
    std::filesystem::copy_file(built, program);
    const std::string builtFull = std::string(KORVEX_BINARY_DIR) + "/korvexw";
    ASSERT_TRUE(std::filesystem::exists(builtFull)) << builtFull;
    fullProgram = programDir.file("bin/korvexw");
    std::filesystem::copy_file(builtFull, fullProgram);
  }
  void TearDown() override {
    for (QProcess* p : running) {
      p->kill();
      p->waitForFinished(5000);
      delete p;
    }
  }

  QProcess* Start(int autoQuitMs, const std::string& title = "", const std::string& which = "") {
    auto* p = new QProcess();
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("QT_QPA_PLATFORM", "offscreen");
    env.insert("KORVEX_RUNTIME_DIR", QString::fromStdString(locks.str()));
    env.insert("KORVEX_AUTOQUIT_MS", QString::number(autoQuitMs));
    env.insert("ASAN_OPTIONS", "detect_leaks=0");
    env.insert("XDG_DATA_HOME", QString::fromStdString(programDir.file("xdg")));
    if (!title.empty())
      env.insert("KORVEX_TITLE", QString::fromStdString(title));
    else
      env.remove("KORVEX_TITLE");
    p->setProcessEnvironment(env);
    p->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    p->start(QString::fromStdString(which.empty() ? program : which), {});
    EXPECT_TRUE(p->waitForStarted(10000));
    running.push_back(p);
    return p;
  }

  long LockHolder(const char* lockName) const {
    return LockHolderOf(locks.file(std::string(lockName) + ".lock"));
  }

  // Waits until the lock file names the process (the instance is up).
  bool WaitForLock(const char* lockName, QProcess* p) {
    for (int i = 0; i < 300; ++i) {
      if (LockHolder(lockName) == static_cast<long>(p->processId())) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return false;
  }

  std::string Data(const std::string& name) const { return programDir.file("bin/" + name); }

  TempDir programDir;
  TempDir locks;
  std::string program, fullProgram;
  std::vector<QProcess*> running;
};

TEST_F(ProgramRuns, CompactStartCreatesTheProjectFoldersAndEndsWhenTheWindowCloses) {
  QProcess* p = Start(300);
  ASSERT_TRUE(p->waitForFinished(60000));
  EXPECT_EQ(p->exitStatus(), QProcess::NormalExit);
  EXPECT_EQ(p->exitCode(), 0);
  EXPECT_TRUE(platform::DirectoryExists(Data("PROCDATA")));
  EXPECT_TRUE(platform::DirectoryExists(Data("ROHDATA")));
  std::vector<std::string> lines;
  ASSERT_TRUE(platform::ReadTextLines(Data("PALETTE.FIL"), lines));
  EXPECT_EQ(lines.size(), 6u * 131u);
  EXPECT_TRUE(platform::FileExists(Data("Korvexw.Ini")));
  // Its lock is given back.
  EXPECT_FALSE(std::filesystem::exists(locks.file(std::string(platform::kInstanceLockName) + ".lock")));
}

TEST_F(ProgramRuns, TheThirdStartIsRefusedAndWritesNothing) {
  QProcess* first = Start(30000);
  ASSERT_TRUE(WaitForLock(platform::kInstanceLockName, first));
  QProcess* second = Start(30000);
  ASSERT_TRUE(WaitForLock(platform::kSecondInstanceLockName, second));
  QProcess* third = Start(200);
  ASSERT_TRUE(third->waitForFinished(60000));
  EXPECT_EQ(third->exitCode(), kExitThirdStartRefused);
  // Both running instances write their settings only when they end.
  EXPECT_FALSE(platform::FileExists(Data("Korvexw.Ini")));

  // With the first instance gone, a new start takes the plain lock again
  // while the second one still runs.
  first->terminate();
  ASSERT_TRUE(first->waitForFinished(30000));
  QProcess* again = Start(30000);
  EXPECT_TRUE(WaitForLock(platform::kInstanceLockName, again));
  EXPECT_EQ(LockHolder(platform::kSecondInstanceLockName), static_cast<long>(second->processId()));
}

TEST_F(ProgramRuns, TheFullLayoutEndsWhenItsWindowsAreClosed) {
  QProcess* p = Start(300, "Korvexw");
  ASSERT_TRUE(p->waitForFinished(60000));
  EXPECT_EQ(p->exitCode(), 0);
  EXPECT_TRUE(platform::FileExists(Data("Korvexw.Ini")));
  // The full layout does not make the program folder a project.
  EXPECT_FALSE(platform::DirectoryExists(Data("PROCDATA")));
}

// korvexw starts the full layout by itself; KORVEX_TITLE still chooses
// another for tests. The full layout makes no project of the program folder,
// the compact one does.
TEST_F(ProgramRuns, KorvexwStartsTheFullLayoutAndTheTitleStillOverridesIt) {
  QProcess* p = Start(300, "", fullProgram);
  ASSERT_TRUE(p->waitForFinished(60000));
  EXPECT_EQ(p->exitCode(), 0);
  EXPECT_TRUE(platform::FileExists(Data("Korvexw.Ini")));
  EXPECT_FALSE(platform::DirectoryExists(Data("PROCDATA")));
  QProcess* compact = Start(300, "Korvex2DLite", fullProgram);
  ASSERT_TRUE(compact->waitForFinished(60000));
  EXPECT_EQ(compact->exitCode(), 0);
  EXPECT_TRUE(platform::DirectoryExists(Data("PROCDATA")));
  EXPECT_TRUE(platform::DirectoryExists(Data("ROHDATA")));
}

// Both programs share the rule of at most two instances.
TEST_F(ProgramRuns, TheTwoProgramsCountAsInstancesOfOne) {
  QProcess* first = Start(30000);
  ASSERT_TRUE(WaitForLock(platform::kInstanceLockName, first));
  QProcess* second = Start(30000, "", fullProgram);
  ASSERT_TRUE(WaitForLock(platform::kSecondInstanceLockName, second));
  QProcess* third = Start(200, "", fullProgram);
  ASSERT_TRUE(third->waitForFinished(60000));
  EXPECT_EQ(third->exitCode(), kExitThirdStartRefused);
}

} // namespace
