// A profile is a pair of files (data and parameter file) that only make sense
// together. Committing a pair puts both new files in place so that after a
// crash at any moment the folder holds either the whole earlier pair or the
// whole new one, never a mix:
//   1. both new files are complete under scratch names and fsynced;
//   2. the earlier files get a second name (a hard link, or a copy where the
//      file system has none) as the way back;
//   3. a commit record naming scratch, target and way back of each file is
//      written and fsynced in the folder (it ends with a checksum, so a
//      record cut short is recognised);
//   4. the scratch files are renamed over the targets and the folder fsynced;
//   5. the record and the earlier files' second names are removed.
// Whoever next writes into the folder (or the start-up) finds the records of
// processes that no longer run: a whole record is carried through, anything
// else is rolled back. A failure within the running commit rolls back at
// once, so false always means the earlier pair is there as it was.
#pragma once
#include <string>
#include <string_view>
#include <vector>

namespace platform {

struct TCommitFile {
  std::string Scratch; // complete new content, named by UniqueScratchName(Target)
  std::string Target;
};

// Work files a window makes anew on every redraw or drag step (its NMO view,
// its spectrum, the section under the mouse) are worth nothing after a crash
// of the whole system, and flushing them to disk on every step costs the user
// the step's latency. While one of these lives on a thread, that thread's
// commits and scratch writes skip the fsyncs but keep every other step above:
// whole files, the way back, the record and the renames, so a process that
// dies at any moment still leaves the earlier or the new set whole.
class TWorkFileCommits {
public:
  TWorkFileCommits();
  TWorkFileCommits(const TWorkFileCommits&) = delete;
  TWorkFileCommits& operator=(const TWorkFileCommits&) = delete;
  ~TWorkFileCommits();
};
// False while a TWorkFileCommits lives on this thread.
bool CommitsFlushToDisk();

// While one of these lives on a thread, that thread's commits hand the
// removal of the earlier files' second names (step 5, once the new files are
// in place) to a thread of their own: removing the last name of a replaced
// file frees its blocks, which on a disk that discards them costs the step
// that replaced it more than the rest of its commit. The names are scratch
// names that no command reads; one not yet removed when the process ends is
// a scratch file of a process that no longer runs, which the next recovery
// of its folder removes.
class TBackgroundBackupRemoval {
public:
  TBackgroundBackupRemoval();
  TBackgroundBackupRemoval(const TBackgroundBackupRemoval&) = delete;
  TBackgroundBackupRemoval& operator=(const TBackgroundBackupRemoval&) = delete;
  ~TBackgroundBackupRemoval();
};
// Returns when every name handed to that thread so far is removed.
void FinishBackgroundRemovals();

// Puts all files in place together (see above). The scratch files are gone
// afterwards either way; false when the earlier files are kept.
bool CommitFiles(const std::vector<TCommitFile>& files);

// The usual profile case: the data file written under dataScratch, the
// parameter file given as its bytes.
bool CommitProfilePair(const std::string& dataScratch, const std::string& dataTarget,
                       std::string_view parameterBytes, const std::string& parameterTarget);

// Keeps the earlier files of a pair recoverable while a caller puts the new
// ones in place by steps of its own (the import renames its data file, runs
// steps on it and derives the parameter file from it). Until Keep(), a
// failure (Restore(), or the destructor) or a crash (the next recovery)
// brings back exactly the earlier files and removes new ones of files that
// had none.
class TCommitGuard {
public:
  TCommitGuard() = default;
  TCommitGuard(const TCommitGuard&) = delete;
  TCommitGuard& operator=(const TCommitGuard&) = delete;
  ~TCommitGuard();

  // False (nothing changed) when the earlier files could not be secured.
  bool Begin(const std::vector<std::string>& targets);
  void Keep();
  bool Restore();

private:
  struct TEntryNames {
    bool HadOld = false;
    std::string Target, Backup;
  };
  std::vector<TEntryNames> entries_;
  std::string record_;
};

// Writes bytes to a new scratch file beside target (fsynced); "" on failure.
std::string WriteScratchFile(const std::string& target, std::string_view bytes);

// Completes or rolls back the commits that processes no longer running left
// in folder, then removes their scratch files. False when a record could not
// be dealt with (it is kept, and so are the files it names).
bool RecoverProfileFolder(const std::string& folder);

// Removes the scratch files ("<name>.~<pid>-<n>", and the run files of
// UniqueRunStem) of processes that no longer run, except those a kept commit
// record still names.
void RemoveStaleScratchFiles(const std::string& folder);

// The same for the scratch files of one target ("<target>.~<pid>-<n>"): a
// file rewritten again and again (the palette table, the settings file) has
// the scratch file of an earlier killed write taken away before its next
// write makes one, so that kills never pile them up beside it.
void RemoveStaleScratchFilesOf(const std::string& target);

// "<folder>/DUMMYDAT-<pid>-<n>": the stem of a run's own intermediate
// profiles, which append one letter and an extension ("A.DAT", "A.PAR") so
// that their names keep the profile naming rule. A run killed before it
// removed them leaves files that RemoveStaleScratchFiles recognises.
std::string UniqueRunStem(const std::string& folder);

// True while a process of that id runs (also when it is another user's).
bool IsProcessRunning(long pid);

} // namespace platform
