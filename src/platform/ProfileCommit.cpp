#include "platform/ProfileCommit.h"

#include "platform/FileFaults.h"
#include "platform/Paths.h"
#include "platform/SafeRewrite.h"

#include <atomic>
#include <cctype>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <condition_variable>
#include <cstdlib>
#include <deque>
#include <dirent.h>
#include <fcntl.h>
#include <set>
#include <signal.h>
#include <sstream>
#include <memory>
#include <mutex>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace platform {

namespace {

constexpr std::string_view kRecordPrefix = ".korvex-commit";
constexpr std::string_view kRunPrefix = "DUMMYDAT-";
constexpr std::string_view kRecordMagic = "korvex commit 1";

struct TEntry {
  bool HadOld = false;
  std::string Scratch;
  std::string Target;
  std::string Backup;
};

struct TRecord {
  std::string State; // "commit" or "rollback"
  std::vector<TEntry> Entries;
};

bool Exists(const std::string& path) {
  struct stat st {};
  return ::lstat(path.c_str(), &st) == 0;
}

void Remove(const std::string& path) {
  if (!path.empty()) ::unlink(path.c_str());
}

std::string FolderOf(const std::string& path) {
  std::string dir = ExtractFileDir(path);
  return dir.empty() ? std::string(".") : dir;
}

std::uint64_t Checksum(std::string_view text) {
  std::uint64_t h = 1469598103934665603ull;
  for (unsigned char c : text) {
    h ^= c;
    h *= 1099511628211ull;
  }
  return h;
}

std::string EncodeRecord(const TRecord& record) {
  std::string text =
      std::string(kRecordMagic) + "\n" + record.State + "\n" + std::to_string(record.Entries.size()) + "\n";
  for (const TEntry& e : record.Entries)
    text += std::string(e.HadOld ? "1" : "0") + "\n" + e.Scratch + "\n" + e.Target + "\n" + e.Backup + "\n";
  return text + "end " + std::to_string(Checksum(text)) + "\n";
}

// False for a record cut short or damaged.
bool DecodeRecord(const std::string& text, TRecord& record) {
  const std::size_t endLine = text.rfind("end ");
  if (endLine == std::string::npos || text.empty() || text.back() != '\n') return false;
  const std::string body = text.substr(0, endLine);
  if (text.substr(endLine) != "end " + std::to_string(Checksum(body)) + "\n") return false;
  std::istringstream in(body);
  std::string line, count;
  if (!std::getline(in, line) || line != kRecordMagic) return false;
  if (!std::getline(in, record.State) || (record.State != "commit" && record.State != "rollback"))
    return false;
  if (!std::getline(in, count)) return false;
  const long n = std::strtol(count.c_str(), nullptr, 10);
  for (long i = 0; i < n; ++i) {
    TEntry e;
    if (!std::getline(in, line) || !std::getline(in, e.Scratch) || !std::getline(in, e.Target) ||
        !std::getline(in, e.Backup))
      return false;
    e.HadOld = line == "1";
    record.Entries.push_back(e);
  }
  return true;
}

bool ReadWhole(const std::string& path, std::string& text) {
  std::FILE* f = std::fopen(path.c_str(), "rb");
  if (!f) return false;
  char buffer[4096];
  std::size_t n;
  while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0)
    text.append(buffer, n);
  std::fclose(f);
  return true;
}

// The depth of TWorkFileCommits on this thread: its commits flush nothing.
thread_local int gWorkFileCommits = 0;

bool Flush(int fd, const std::string& path) { return gWorkFileCommits > 0 || faults::Sync(fd, path); }
bool FlushPath(const std::string& path) { return gWorkFileCommits > 0 || faults::SyncPath(path); }

// A new file with exactly bytes, fsynced; false (and nothing left) on failure.
bool WriteNewFile(const std::string& path, std::string_view bytes) {
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
  if (fd < 0) return false;
  bool ok = faults::WriteAll(fd, bytes.data(), bytes.size(), path) && Flush(fd, path);
  ok = ::close(fd) == 0 && ok;
  if (!ok) Remove(path);
  return ok;
}

// A second name of target's earlier content, the way back. Where the file
// system has no hard links the content is copied instead.
bool SecureEarlier(const std::string& target, const std::string& backup) {
  if (faults::Link(target, backup)) return true;
  if (errno != EPERM && errno != ENOTSUP && errno != EOPNOTSUPP && errno != EMLINK && errno != EXDEV)
    return false;
  const int in = ::open(target.c_str(), O_RDONLY | O_CLOEXEC);
  if (in < 0) return false;
  const int out = ::open(backup.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
  if (out < 0) {
    ::close(in);
    return false;
  }
  std::vector<char> buffer(1 << 20);
  bool ok = true;
  for (;;) {
    const ssize_t n = ::read(in, buffer.data(), buffer.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      ok = n == 0;
      break;
    }
    if (!(ok = faults::WriteAll(out, buffer.data(), static_cast<std::size_t>(n), backup))) break;
  }
  ok = ok && Flush(out, backup);
  ok = ::close(out) == 0 && ok;
  ::close(in);
  if (!ok) Remove(backup);
  return ok;
}

bool SyncFolders(const std::set<std::string>& folders) {
  bool ok = true;
  for (const std::string& folder : folders)
    ok = FlushPath(folder) && ok;
  return ok;
}

std::set<std::string> FoldersOf(const std::vector<TEntry>& entries) {
  std::set<std::string> folders;
  for (const TEntry& e : entries)
    folders.insert(FolderOf(e.Target));
  return folders;
}

// Puts every earlier file back and takes away the new ones of files that had
// none. False when a step failed (the record must then stay).
bool RollBack(const std::vector<TEntry>& entries) {
  bool ok = true;
  for (const TEntry& e : entries) {
    if (e.HadOld) {
      // A target not yet replaced is the same file as its backup; rename
      // then does nothing and the backup name is removed below.
      if (Exists(e.Backup)) ok = faults::Rename(e.Backup, e.Target) && ok;
    } else if (!Exists(e.Scratch)) {
      Remove(e.Target);
    }
  }
  ok = SyncFolders(FoldersOf(entries)) && ok;
  if (!ok) return false;
  for (const TEntry& e : entries) {
    Remove(e.Scratch);
    Remove(e.Backup);
  }
  return true;
}

bool RollForward(const std::vector<TEntry>& entries) {
  bool ok = true;
  for (const TEntry& e : entries)
    if (Exists(e.Scratch)) ok = faults::Rename(e.Scratch, e.Target) && ok;
  ok = SyncFolders(FoldersOf(entries)) && ok;
  if (!ok) return false;
  for (const TEntry& e : entries)
    Remove(e.Backup);
  return true;
}

// The pid of "<pid>-<n>", or 0 when tail is not of that form.
long PidOfCounterTail(const std::string& tail) {
  const std::size_t dash = tail.find('-');
  if (dash == std::string::npos || dash == 0 || dash + 1 == tail.size()) return 0;
  for (std::size_t i = 0; i < tail.size(); ++i)
    if (i != dash && (tail[i] < '0' || tail[i] > '9')) return 0;
  return std::strtol(tail.c_str(), nullptr, 10);
}

// The pid of a run file "DUMMYDAT-<pid>-<n><letter>.<ext>", or 0.
long RunFilePid(const std::string& name) {
  if (name.rfind(kRunPrefix, 0) != 0) return 0;
  const std::size_t dot = name.find('.', kRunPrefix.size());
  if (dot == std::string::npos || dot < kRunPrefix.size() + 4) return 0;
  const char letter = name[dot - 1];
  if (!std::isalpha(static_cast<unsigned char>(letter))) return 0;
  return PidOfCounterTail(name.substr(kRunPrefix.size(), dot - 1 - kRunPrefix.size()));
}

// The pid in "<name>.~<pid>-<n>" or of a run file, or 0 when name is
// neither.
long ScratchPid(const std::string& name) {
  const std::size_t mark = name.rfind(".~");
  if (mark == std::string::npos) return RunFilePid(name);
  return PidOfCounterTail(name.substr(mark + 2));
}

bool IsRecordName(const std::string& name) { return name.rfind(kRecordPrefix, 0) == 0; }

std::vector<std::string> FolderNames(const std::string& folder) {
  std::vector<std::string> names;
  DIR* dir = ::opendir(folder.c_str());
  if (!dir) return names;
  while (const dirent* d = ::readdir(dir))
    names.emplace_back(d->d_name);
  ::closedir(dir);
  return names;
}

bool StaleScratch(const std::string& name) {
  const long pid = ScratchPid(name);
  return pid > 0 && pid != ::getpid() && !IsProcessRunning(pid);
}

// Scratch names a kept record of a dead process still needs.
std::set<std::string> NamesOfKeptRecords(const std::string& folder) {
  std::set<std::string> kept;
  for (const std::string& name : FolderNames(folder)) {
    if (!IsRecordName(name) || !StaleScratch(name)) continue;
    std::string text;
    TRecord record;
    if (!ReadWhole(JoinPath(folder, name), text) || !DecodeRecord(text, record)) continue;
    for (const TEntry& e : record.Entries) {
      kept.insert(e.Scratch);
      kept.insert(e.Backup);
    }
  }
  return kept;
}

bool HasLineBreak(const std::string& s) { return s.find('\n') != std::string::npos; }

// The depth of TBackgroundBackupRemoval on this thread.
thread_local int gBackgroundBackupRemoval = 0;

// The thread that removes handed-over names, in the order given; started on
// first use, and done with every name before the process ends normally. A
// child made by fork does not have it: there the names are removed at once
// (its lock may have been held when the process was copied, so the child
// never touches it).
class TBackupRemover {
public:
  static TBackupRemover& Instance() {
    static TBackupRemover remover;
    return remover;
  }
  bool Owned() const { return owner_ == ::getpid(); }

  void Add(std::vector<std::string> names) {
    const auto removeHere = [&] {
      for (const std::string& n : names) Remove(n);
    };
    if (!Owned()) return removeHere();
    std::unique_lock lock(mutex_);
    // A disk slower than the commits: they wait for it again.
    if (queue_.size() >= kMaxQueued) {
      lock.unlock();
      return removeHere();
    }
    for (std::string& n : names) queue_.push_back(std::move(n));
    if (!thread_) thread_ = std::make_unique<std::thread>([this] { Serve(); });
    wake_.notify_one();
  }
  void Finish() {
    if (!Owned()) return;
    std::unique_lock lock(mutex_);
    idle_.wait(lock, [this] { return queue_.empty() && !busy_; });
  }
  ~TBackupRemover() {
    // A copy made by fork has no such thread to join.
    if (!Owned()) {
      (void)thread_.release();
      return;
    }
    {
      std::lock_guard lock(mutex_);
      stop_ = true;
      wake_.notify_one();
    }
    if (thread_) thread_->join();
  }

private:
  void Serve() {
    std::unique_lock lock(mutex_);
    for (;;) {
      wake_.wait(lock, [this] { return stop_ || !queue_.empty(); });
      if (queue_.empty()) return;
      const std::string name = std::move(queue_.front());
      queue_.pop_front();
      busy_ = true;
      lock.unlock();
      Remove(name);
      lock.lock();
      busy_ = false;
      if (queue_.empty()) idle_.notify_all();
    }
  }

  static constexpr std::size_t kMaxQueued = 256;
  const pid_t owner_ = ::getpid();
  std::mutex mutex_;
  std::condition_variable wake_, idle_;
  std::deque<std::string> queue_;
  bool busy_ = false, stop_ = false;
  std::unique_ptr<std::thread> thread_;
};

} // namespace

bool IsProcessRunning(long pid) {
  if (pid <= 0) return false;
  return ::kill(static_cast<pid_t>(pid), 0) == 0 || errno == EPERM;
}

void RemoveStaleScratchFiles(const std::string& folder) {
  const std::set<std::string> kept = NamesOfKeptRecords(folder);
  for (const std::string& name : FolderNames(folder)) {
    if (IsRecordName(name) || !StaleScratch(name)) continue;
    const std::string path = JoinPath(folder, name);
    if (kept.count(path) == 0) Remove(path);
  }
}

void RemoveStaleScratchFilesOf(const std::string& target) {
  const std::string folder = FolderOf(target);
  const std::string prefix = target.substr(target.find_last_of('/') + 1) + ".~";
  std::set<std::string> kept;
  bool keptRead = false;
  for (const std::string& name : FolderNames(folder)) {
    if (name.rfind(prefix, 0) != 0 || !StaleScratch(name)) continue;
    // Read the records only when there is something to remove.
    if (!keptRead) kept = NamesOfKeptRecords(folder), keptRead = true;
    const std::string path = JoinPath(folder, name);
    if (kept.count(path) == 0) Remove(path);
  }
}

bool RecoverProfileFolder(const std::string& folder) {
  bool ok = true;
  for (const std::string& name : FolderNames(folder)) {
    if (!IsRecordName(name) || !StaleScratch(name)) continue;
    const std::string path = JoinPath(folder, name);
    std::string text;
    TRecord record;
    if (!ReadWhole(path, text)) {
      ok = false;
      continue;
    }
    // A record cut short was being written when the process ended: no
    // target had been touched yet, its scratch files go with the others.
    bool done = true;
    if (DecodeRecord(text, record))
      done = record.State == "commit" ? RollForward(record.Entries) : RollBack(record.Entries);
    if (done) {
      Remove(path);
      faults::SyncPath(folder);
    }
    ok = ok && done;
  }
  RemoveStaleScratchFiles(folder);
  return ok;
}

std::string UniqueRunStem(const std::string& folder) {
  static std::atomic<unsigned> counter{0};
  const std::string stem = JoinPath(folder, std::string(kRunPrefix)) + std::to_string(::getpid()) + "-";
  for (;;) {
    const std::string name = stem + std::to_string(counter++);
    if (::access((name + "A.DAT").c_str(), F_OK) != 0 && ::access((name + "B.DAT").c_str(), F_OK) != 0)
      return name;
  }
}

std::string WriteScratchFile(const std::string& target, std::string_view bytes) {
  const std::string scratch = UniqueScratchName(ResolveExisting(target));
  return WriteNewFile(scratch, bytes) ? scratch : std::string();
}

TWorkFileCommits::TWorkFileCommits() { ++gWorkFileCommits; }
TWorkFileCommits::~TWorkFileCommits() { --gWorkFileCommits; }
bool CommitsFlushToDisk() { return gWorkFileCommits == 0; }

TBackgroundBackupRemoval::TBackgroundBackupRemoval() { ++gBackgroundBackupRemoval; }
TBackgroundBackupRemoval::~TBackgroundBackupRemoval() { --gBackgroundBackupRemoval; }

void FinishBackgroundRemovals() { TBackupRemover::Instance().Finish(); }

bool CommitFiles(const std::vector<TCommitFile>& files) {
  if (files.empty()) return true;
  std::vector<TEntry> entries;
  bool ok = true;
  for (const TCommitFile& f : files) {
    TEntry e;
    e.Scratch = f.Scratch;
    // Keep the existing spelling of a target found case-blind.
    e.Target = ResolveExisting(f.Target);
    ok = ok && !HasLineBreak(e.Scratch) && !HasLineBreak(e.Target);
    entries.push_back(e);
  }
  const std::set<std::string> folders = FoldersOf(entries);
  for (const std::string& folder : folders)
    RecoverProfileFolder(folder);

  std::string recordFile;
  auto abandon = [&] {
    for (const TEntry& e : entries) {
      Remove(e.Scratch);
      Remove(e.Backup);
    }
    Remove(recordFile);
    return false;
  };
  if (!ok) return abandon();
  for (const TEntry& e : entries)
    if (!FlushPath(e.Scratch)) return abandon();
  for (TEntry& e : entries) {
    if (!Exists(e.Target)) continue;
    e.HadOld = true;
    e.Backup = UniqueScratchName(e.Target);
    if (!SecureEarlier(e.Target, e.Backup)) {
      e.Backup.clear();
      return abandon();
    }
  }
  TRecord record{"commit", entries};
  recordFile = UniqueScratchName(JoinPath(FolderOf(entries.front().Target), std::string(kRecordPrefix)));
  if (!WriteNewFile(recordFile, EncodeRecord(record)) || !SyncFolders(folders)) return abandon();

  bool placed = true;
  for (const TEntry& e : entries)
    if (!(placed = faults::Rename(e.Scratch, e.Target))) break;
  placed = placed && SyncFolders(folders);
  if (!placed) {
    // Mark the record first, so that a crash during the way back is also
    // rolled back by the recovery and not carried through.
    record.State = "rollback";
    const std::string marked = WriteScratchFile(recordFile, EncodeRecord(record));
    if (!marked.empty() && !faults::Rename(marked, recordFile)) Remove(marked);
    if (RollBack(entries)) Remove(recordFile);
    return false;
  }
  // The new files are in place; what follows only tidies up, and a record
  // left behind is carried through (to nothing more) by the next recovery.
  Remove(recordFile);
  if (gBackgroundBackupRemoval > 0) {
    std::vector<std::string> backups;
    for (const TEntry& e : entries)
      if (!e.Backup.empty()) backups.push_back(e.Backup);
    TBackupRemover::Instance().Add(std::move(backups));
  } else {
    for (const TEntry& e : entries)
      Remove(e.Backup);
  }
  SyncFolders(folders);
  return true;
}

namespace {

std::vector<TEntry> GuardEntries(const std::vector<std::string>& targets,
                                 const std::vector<std::string>& backups, const std::vector<bool>& hadOld) {
  std::vector<TEntry> entries;
  for (std::size_t i = 0; i < targets.size(); ++i)
    entries.push_back({hadOld[i], std::string(), targets[i], backups[i]});
  return entries;
}

} // namespace

bool TCommitGuard::Begin(const std::vector<std::string>& targets) {
  Restore();
  if (targets.empty()) return true;
  std::vector<std::string> names, backups;
  std::vector<bool> hadOld;
  for (const std::string& t : targets) {
    const std::string target = ResolveExisting(t);
    if (HasLineBreak(target)) return false;
    names.push_back(target);
    hadOld.push_back(Exists(target));
    backups.push_back(hadOld.back() ? UniqueScratchName(target) : std::string());
  }
  std::vector<TEntry> entries = GuardEntries(names, backups, hadOld);
  const std::set<std::string> folders = FoldersOf(entries);
  for (const std::string& folder : folders)
    RecoverProfileFolder(folder);
  auto abandon = [&] {
    for (const TEntry& e : entries)
      Remove(e.Backup);
    Remove(record_);
    record_.clear();
    return false;
  };
  for (TEntry& e : entries) {
    if (e.HadOld && !SecureEarlier(e.Target, e.Backup)) {
      e.Backup.clear();
      return abandon();
    }
  }
  // A record in the state of the way back: whatever happens until Keep(),
  // the recovery restores the earlier files.
  record_ = UniqueScratchName(JoinPath(FolderOf(entries.front().Target), std::string(kRecordPrefix)));
  if (!WriteNewFile(record_, EncodeRecord({"rollback", entries})) || !SyncFolders(folders)) return abandon();
  for (const TEntry& e : entries)
    entries_.push_back({e.HadOld, e.Target, e.Backup});
  return true;
}

void TCommitGuard::Keep() {
  if (record_.empty()) return;
  std::set<std::string> folders;
  for (const TEntryNames& e : entries_)
    folders.insert(FolderOf(e.Target));
  // The new files must be on disk before the way back is given up.
  for (const TEntryNames& e : entries_)
    if (Exists(e.Target)) faults::SyncPath(e.Target);
  SyncFolders(folders);
  Remove(record_);
  for (const TEntryNames& e : entries_)
    Remove(e.Backup);
  SyncFolders(folders);
  entries_.clear();
  record_.clear();
}

bool TCommitGuard::Restore() {
  if (record_.empty()) return true;
  std::vector<TEntry> entries;
  for (const TEntryNames& e : entries_)
    entries.push_back({e.HadOld, std::string(), e.Target, e.Backup});
  if (!RollBack(entries)) return false; // the record stays for the recovery
  Remove(record_);
  entries_.clear();
  record_.clear();
  return true;
}

TCommitGuard::~TCommitGuard() { Restore(); }

bool CommitProfilePair(const std::string& dataScratch, const std::string& dataTarget,
                       std::string_view parameterBytes, const std::string& parameterTarget) {
  const std::string parameterScratch = WriteScratchFile(parameterTarget, parameterBytes);
  if (parameterScratch.empty()) {
    Remove(dataScratch);
    return false;
  }
  return CommitFiles({{dataScratch, dataTarget}, {parameterScratch, parameterTarget}});
}

} // namespace platform
