// The rule that at most two instances of the program run at once: the first
// holds the lock "Korvex2DLite", a second one the lock "Korvex2DLite_", and
// a third start finds both held. The locks are lock files in the user's
// runtime folder; a lock left behind by an instance that died is noticed
// (its process is gone) and taken over. Held from start to exit.
#pragma once
#include <memory>
#include <string>

namespace platform {

inline constexpr const char* kInstanceLockName = "Korvex2DLite";
inline constexpr const char* kSecondInstanceLockName = "Korvex2DLite_";

// Folder of the instance locks: $KORVEX_RUNTIME_DIR when set (tests give each
// run a private one), else the user's runtime folder, else the temp folder.
std::string InstanceLockDirectory();

// File of a named lock in InstanceLockDirectory().
std::string InstanceLockFile(const std::string& lockName);

class TInstanceLock {
public:
  TInstanceLock();
  ~TInstanceLock();
  TInstanceLock(const TInstanceLock&) = delete;
  TInstanceLock& operator=(const TInstanceLock&) = delete;

  // Takes the first free lock of the pair. Returns 1 for the first
  // instance, 2 for the second, 0 when both are held by running instances.
  int Acquire();
  // Gives the lock back (also done by the destructor).
  void Release();
  // 0 while no lock is held.
  int InstanceNumber() const { return number_; }

private:
  struct TImpl;
  std::unique_ptr<TImpl> impl_;
  int number_ = 0;
};

} // namespace platform
