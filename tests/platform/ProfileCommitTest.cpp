/*
 * Checks that replacing a data file and its parameter file together leaves either the whole old
 * pair or the whole new one, whatever step fails. A fault hook makes the n-th operation of one
 * kind fail, or ends a forked child there, and n grows until a commit gets through without
 * reaching it. The parent then looks at the folder, after running the recovery where the child
 * died. The hook is global to the process, so it has to be cleared before the flag it refers to
 * goes out of scope.
 */
#include "platform/FileFaults.h"
#include "platform/ProfileCommit.h"
#include "platform/SafeRewrite.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <set>
#include <fstream>
#include <sys/wait.h>
#include <unistd.h>

using namespace platform;
using testsupport::ReadText;
using testsupport::TempDir;

namespace {

// Old and new contents differ in both letters and length, so a mixed pair or a partly written file
// cannot pass for a whole one.
const std::string kOldData(5000, 'o');
const std::string kOldPar = "old parameters";
const std::string kNewData(9000, 'n');
const std::string kNewPar = "new parameters, longer";

// The temporary stream is closed at the end of the statement, so the bytes are handed to the
// system before the caller goes on. It is a plain stream, so these writes are not among the
// operations the hook counts.
void WriteFile(const std::string& file, const std::string& text) {
  std::ofstream(file, std::ios::binary) << text;
}

// Lists hidden names as well, so a leftover scratch file or commit record makes a comparison with
// the plain pair fail.
std::set<std::string> FolderContent(const TempDir& dir) {
  std::set<std::string> names;
  for (const auto& e : std::filesystem::directory_iterator(dir.path()))
    names.insert(e.path().filename().string());
  return names;
}

struct TPairCase {
  const char* Name;
  bool HasEarlierPair;
};

const TPairCase kPairCases[] = {{"existing pair", true}, {"new name", false}};

// A fresh folder for one attempt, with or without an earlier pair. Dir must stay declared before
// Data and Par, because their initializers use it.
struct TPairFolder {
  TempDir Dir;
  std::string Data = Dir.file("LINE1.DAT");
  std::string Par = Dir.file("LINE1.PAR");
  bool Earlier;

  explicit TPairFolder(bool earlier) : Earlier(earlier) {
    if (!earlier) return;
    WriteFile(Data, kOldData);
    WriteFile(Par, kOldPar);
  }

  // The data file written the way the callers write it, then both committed.
  bool Commit() const {
    // The scratch file is made beside the target. HoldsEarlier() and HoldsNew() accept no extra
    // names, so it must be gone after a failed commit as well as after a good one.
    const std::string scratch = UniqueScratchName(Data);
    WriteFile(scratch, kNewData);
    return CommitProfilePair(scratch, Data, kNewPar, Par);
  }

  bool HoldsEarlier() const {
    // With no earlier pair, the state to return to is an empty folder: a lone LINE1.DAT would be a
    // half-made pair.
    if (!Earlier) return FolderContent(Dir).empty();
    return FolderContent(Dir) == std::set<std::string>{"LINE1.DAT", "LINE1.PAR"} &&
           ReadText(Data) == kOldData && ReadText(Par) == kOldPar;
  }
  bool HoldsNew() const {
    return FolderContent(Dir) == std::set<std::string>{"LINE1.DAT", "LINE1.PAR"} &&
           ReadText(Data) == kNewData && ReadText(Par) == kNewPar;
  }
};

const faults::TFileOp kOps[] = {faults::TFileOp::Write, faults::TFileOp::Sync, faults::TFileOp::Link,
                                faults::TFileOp::Rename};

// A hook that acts at the n-th operation of one kind; fired tells whether it did.
faults::TFaultHook AtNth(faults::TFileOp op, int n, bool& fired, bool exitThere) {
  // The counter is shared because std::function may copy the hook, and the copies must go on
  // counting together. The flag is held by reference, so it must outlive the installed hook.
  auto count = std::make_shared<int>(0);
  return [=, &fired](faults::TFileOp o, const std::string&) {
    // Only operations of the wanted kind advance the counter. With Rename and n = 2, writes pass
    // uncounted, the first rename passes as 1, the second is hit, and a third passes again as 3.
    if (o != op || ++*count != n) return false;
    // _exit runs no destructors or exit handlers, so nothing tidies the folder, much as when a
    // process is killed. The parent recognizes status 7 as a death at the chosen step, apart from
    // 0 and 1 for the commit's own result.
    if (exitThere) ::_exit(7);
    fired = true;
    return true;
  };
}

// Clears the hook when a test is left, also by a failed ASSERT, so that it cannot act in later
// tests.
struct TFaultsOff {
  ~TFaultsOff() { faults::SetFaultHook({}); }
};

} // namespace

TEST(ProfileCommit, FailureAtAnyStepKeepsTheEarlierPairOrCompletesTheNewOne) {
  TFaultsOff off;
  for (const TPairCase& c : kPairCases) {
    for (faults::TFileOp op : kOps) {
      if (!c.HasEarlierPair && op == faults::TFileOp::Link) continue; // nothing to keep
      // Guards against an empty pass: if a kind of operation never occurred, the first round would
      // commit and end the loop with nothing tested.
      bool failedOnce = false;
      for (int n = 1;; ++n) {
        SCOPED_TRACE(std::string(c.Name) + ", operation " + std::to_string(static_cast<int>(op)) + ", n " +
                     std::to_string(n));
        TPairFolder folder(c.HasEarlierPair);
        bool fired = false;
        faults::SetFaultHook(AtNth(op, n, fired, false));
        const bool committed = folder.Commit();
        faults::SetFaultHook({});
        // A commit may succeed although an operation failed; then the new pair must be complete,
        // and the loop goes on to the next n.
        if (committed) {
          EXPECT_TRUE(folder.HoldsNew());
        } else {
          // A commit may fail only because of the injected fault, not by itself.
          EXPECT_TRUE(fired);
          EXPECT_TRUE(folder.HoldsEarlier());
          failedOnce = true;
        }
        // The n-th operation was never reached, so all earlier ones have had their turn.
        if (!fired) break;
      }
      EXPECT_TRUE(failedOnce) << c.Name;
    }
  }
}

TEST(ProfileCommit, ProcessKilledAtAnyStepLeavesAWholePairAfterRecovery) {
  for (const TPairCase& c : kPairCases) {
    for (faults::TFileOp op : kOps) {
      for (int n = 1;; ++n) {
        SCOPED_TRACE(std::string(c.Name) + ", operation " + std::to_string(static_cast<int>(op)) + ", n " +
                     std::to_string(n));
        TPairFolder folder(c.HasEarlierPair);
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        // The child works on the parent's folder and leaves through _exit, so the TempDir it
        // inherited is not destroyed there and the files remain for the parent to inspect.
        if (child == 0) {
          bool fired = false;
          faults::SetFaultHook(AtNth(op, n, fired, true));
          ::_exit(folder.Commit() ? 0 : 1);
        }
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFEXITED(status));
        const bool killed = WEXITSTATUS(status) == 7;
        // The child outlived its n-th operation, so n is past the last one. Link needs no skip for
        // a new name here: if no link is made, the first round ends the loop.
        if (!killed) {
          EXPECT_EQ(WEXITSTATUS(status), 0);
          EXPECT_TRUE(folder.HoldsNew());
          break;
        }
        EXPECT_TRUE(RecoverProfileFolder(folder.Dir.str()));
        // Both outcomes are right, as the death may come before or after the point where the
        // commit counts as done; a mixture or a leftover name is not.
        EXPECT_TRUE(folder.HoldsEarlier() || folder.HoldsNew());
      }
    }
  }
}

// Work files (rewritten on every redraw) skip the flushes, not the protocol:
// a process that dies at any step still leaves a whole pair.
TEST(ProfileCommit, WorkFileCommitsFlushNothingAndStayWholeWhenTheProcessDies) {
  TFaultsOff off;
  for (const TPairCase& c : kPairCases) {
    SCOPED_TRACE(c.Name);
    for (const bool workFile : {false, true}) {
      TPairFolder folder(c.HasEarlierPair);
      int syncs = 0;
      // Only counts; returning false lets the operations proceed.
      faults::SetFaultHook([&](faults::TFileOp op, const std::string&) {
        syncs += op == faults::TFileOp::Sync;
        return false;
      });
      bool committed = false;
      if (workFile) {
        // The work-file mode lasts as long as this object, so it has to be alive during the
        // commit.
        const TWorkFileCommits scope;
        committed = folder.Commit();
      } else {
        committed = folder.Commit();
      }
      faults::SetFaultHook({});
      EXPECT_TRUE(committed);
      EXPECT_TRUE(folder.HoldsNew());
      // The ordinary commit must show at least 4 flushes, which proves that the counter works and
      // gives the zero its meaning.
      if (workFile)
        EXPECT_EQ(syncs, 0);
      else
        EXPECT_GE(syncs, 4);
    }
    // Sync is left out: a work-file commit makes none, so a hook on it would never act.
    for (faults::TFileOp op : {faults::TFileOp::Write, faults::TFileOp::Link, faults::TFileOp::Rename}) {
      for (int n = 1;; ++n) {
        SCOPED_TRACE("operation " + std::to_string(static_cast<int>(op)) + ", n " + std::to_string(n));
        TPairFolder folder(c.HasEarlierPair);
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
          bool fired = false;
          faults::SetFaultHook(AtNth(op, n, fired, true));
          const TWorkFileCommits scope;
          ::_exit(folder.Commit() ? 0 : 1);
        }
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFEXITED(status));
        if (WEXITSTATUS(status) != 7) {
          EXPECT_EQ(WEXITSTATUS(status), 0);
          EXPECT_TRUE(folder.HoldsNew());
          break;
        }
        EXPECT_TRUE(RecoverProfileFolder(folder.Dir.str()));
        EXPECT_TRUE(folder.HoldsEarlier() || folder.HoldsNew());
      }
    }
  }
}

// Commits that leave the removal of the replaced files' second names to the
// background: the new pair is in place when they return; a process that
// ends normally removes every such name first; one that dies before leaves
// only scratch names of a process that no longer runs, which the next
// recovery removes. (The children come first: a child of a process that
// already runs the removal thread has none and removes them at once.)
TEST(ProfileCommit, ReplacedFilesRemovedInTheBackgroundLeaveNothingBehind) {
  TFaultsOff off;
  const std::set<std::string> pair = {"LINE1.DAT", "LINE1.PAR"};
  for (const bool dies : {false, true}) {
    SCOPED_TRACE(dies ? "process dies after its commits" : "process ends normally");
    TPairFolder folder(true);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      bool ok = true;
      {
        const TBackgroundBackupRemoval background;
        // Commit() stands before "&& ok" so that all 20 commits run even after one has failed.
        for (int i = 0; i < 20; ++i) ok = folder.Commit() && ok;
      }
      // _exit skips the exit handlers, so removals still pending are lost; std::exit runs the
      // handlers but does not destroy the local folder, which the parent still needs.
      if (dies) ::_exit(ok ? 0 : 1);
      std::exit(ok ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_EQ(ReadText(folder.Data), kNewData);
    EXPECT_EQ(ReadText(folder.Par), kNewPar);
    // Only a normal end promises a clean folder before recovery; after the early death scratch
    // names may still lie beside the pair.
    if (!dies) EXPECT_EQ(FolderContent(folder.Dir), pair);
    EXPECT_TRUE(RecoverProfileFolder(folder.Dir.str()));
    EXPECT_EQ(FolderContent(folder.Dir), pair);
    EXPECT_TRUE(folder.HoldsNew());
  }
  TPairFolder folder(true);
  for (int i = 0; i < 5; ++i) {
    const TBackgroundBackupRemoval background;
    ASSERT_TRUE(folder.Commit());
    EXPECT_EQ(ReadText(folder.Data), kNewData);
    EXPECT_EQ(ReadText(folder.Par), kNewPar);
  }
  // HoldsNew() accepts no extra names, so the pending removals must be finished before it looks.
  FinishBackgroundRemovals();
  EXPECT_TRUE(folder.HoldsNew());
}

TEST(ProfileCommit, RecordCutShortIsRolledBack) {
  TPairFolder folder(true);
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    bool fired = false;
    // Dies at the first rename, when the commit record is expected to be in the folder already;
    // the search below fails the test if it is not.
    faults::SetFaultHook(AtNth(faults::TFileOp::Rename, 1, fired, true));
    ::_exit(folder.Commit() ? 0 : 1);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ASSERT_EQ(WEXITSTATUS(status), 7);
  std::string record;
  for (const std::string& name : FolderContent(folder.Dir))
    if (name.rfind(".korvex-commit", 0) == 0) record = folder.Dir.file(name);
  ASSERT_FALSE(record.empty());
  const std::string text = ReadText(record);
  // Cuts off the last 3 bytes, as if the record had not been fully written. Recovery must then go
  // back to the old pair, not finish the new one.
  WriteFile(record, text.substr(0, text.size() - 3));
  EXPECT_TRUE(RecoverProfileFolder(folder.Dir.str()));
  EXPECT_TRUE(folder.HoldsEarlier());
}

TEST(ProfileCommit, ScratchFilesOfEndedProcessesAreRemovedOthersKept) {
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  // Gives a process number that was surely in use and is now free. The wait is needed, since an
  // ended child keeps its number until it is collected.
  if (child == 0) ::_exit(0);
  ASSERT_EQ(::waitpid(child, nullptr, 0), child);
  ASSERT_FALSE(IsProcessRunning(child));

  TempDir dir;
  const std::string dead = ".~" + std::to_string(child) + "-0";
  const std::string live = ".~" + std::to_string(::getpid()) + "-5";
  // The parent process is running too, so the rule must spare the files of other live processes,
  // not just the caller's own.
  const std::string parent = ".~" + std::to_string(::getppid()) + "-2";
  // Run intermediates "DUMMYDAT-<pid>-<n><letter>.<ext>" follow the same rule;
  // names that only look alike are the user's.
  const std::string liveRun = "DUMMYDAT-" + std::to_string(::getpid()) + "-4";
  const std::string deadRun = "DUMMYDAT-" + std::to_string(child) + "-1";
  // The look-alikes each break the pattern: "draft" and "12x" are not process numbers,
  // "DUMMYDAT-1-2.DAT" has no letter after its number, and the last name ends in the digits "17"
  // instead of a number and a letter.
  const std::set<std::string> kept = {"LINE1.DAT",          "LINE1.PAR",       "LINE1.DAT" + live,
                                      "LINE1.03T" + parent, "NOTES.~draft",    "A.~12x-3",
                                      liveRun + "A.DAT",    liveRun + "B.PAR", "DUMMYDAT-1-2.DAT",
                                      "DUMMYDAT.DAT",       deadRun + "7.DAT"};
  for (const std::string& name : kept)
    WriteFile(dir.file(name), "x");
  WriteFile(dir.file("LINE1.DAT" + dead), std::string(1000, 'x'));
  WriteFile(dir.file("LINE1.PAR" + dead), "x");
  WriteFile(dir.file(deadRun + "A.DAT"), "x");
  WriteFile(dir.file(deadRun + "B.PAR"), "x");
  EXPECT_TRUE(RecoverProfileFolder(dir.str()));
  EXPECT_EQ(FolderContent(dir), kept);
}

// The import's way: the data file is put in place on its own, the parameter
// file later. Until Keep() a failure or a crash brings the earlier pair back.
TEST(ProfileCommit, GuardBringsTheEarlierPairBackOnFailureAndAfterACrash) {
  for (const TPairCase& c : kPairCases) {
    for (const bool crash : {false, true}) {
      SCOPED_TRACE(std::string(c.Name) + (crash ? ", crash" : ", failure"));
      TPairFolder folder(c.HasEarlierPair);
      // Replaces only the data file, leaving a mixed pair under the guard, and then either dies
      // there or calls Restore().
      auto replaceData = [&] {
        TCommitGuard guard;
        if (!guard.Begin({folder.Data, folder.Par})) return false;
        const std::string scratch = UniqueScratchName(folder.Data);
        WriteFile(scratch, kNewData);
        if (!CommitScratchFile(scratch, folder.Data)) return false;
        if (crash) ::_exit(7);
        return guard.Restore();
      };
      if (crash) {
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) ::_exit(replaceData() ? 0 : 1);
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        ASSERT_EQ(WEXITSTATUS(status), 7);
        // Shows that the crash really left the folder changed, so the check after recovery proves
        // something.
        EXPECT_FALSE(folder.HoldsEarlier());
        EXPECT_TRUE(RecoverProfileFolder(folder.Dir.str()));
      } else {
        EXPECT_TRUE(replaceData());
      }
      EXPECT_TRUE(folder.HoldsEarlier());
    }
  }
  TPairFolder kept(true);
  {
    TCommitGuard guard;
    ASSERT_TRUE(guard.Begin({kept.Data, kept.Par}));
    WriteFile(kept.Data, kNewData);
    WriteFile(kept.Par, kNewPar);
    // Without this call the old pair would come back. HoldsNew() also requires that the guard
    // leaves no extra names behind.
    guard.Keep();
  }
  EXPECT_TRUE(kept.HoldsNew());
}
