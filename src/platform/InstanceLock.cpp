#include "platform/InstanceLock.h"

#include <QDir>
#include <QLockFile>
#include <QStandardPaths>

#include <cstdlib>

namespace platform {

struct TInstanceLock::TImpl {
  std::unique_ptr<QLockFile> lock;
};

std::string InstanceLockDirectory() {
  if (const char* dir = std::getenv("KORVEX_RUNTIME_DIR"); dir && *dir) return dir;
  QString dir = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
  if (dir.isEmpty()) dir = QDir::tempPath();
  return QFile::encodeName(dir).toStdString();
}

std::string InstanceLockFile(const std::string& lockName) {
  std::string dir = InstanceLockDirectory();
  if (!dir.empty() && dir.back() != '/') dir += '/';
  return dir + lockName + ".lock";
}

TInstanceLock::TInstanceLock() : impl_(std::make_unique<TImpl>()) {}

TInstanceLock::~TInstanceLock() { Release(); }

namespace {

std::unique_ptr<QLockFile> TryLock(const std::string& lockName) {
  QDir().mkpath(QFile::decodeName(QByteArray::fromStdString(InstanceLockDirectory())));
  auto lock =
      std::make_unique<QLockFile>(QFile::decodeName(QByteArray::fromStdString(InstanceLockFile(lockName))));
  // An instance may run for days: a lock is stale only when the process
  // named in it is gone, never because of its age. tryLock removes such a
  // lock and takes it.
  lock->setStaleLockTime(0);
  if (lock->tryLock(0)) return lock;
  return nullptr;
}

} // namespace

int TInstanceLock::Acquire() {
  if (number_ != 0) return number_;
  if ((impl_->lock = TryLock(kInstanceLockName))) return number_ = 1;
  if ((impl_->lock = TryLock(kSecondInstanceLockName))) return number_ = 2;
  return 0;
}

void TInstanceLock::Release() {
  if (impl_ && impl_->lock) impl_->lock->unlock();
  if (impl_) impl_->lock.reset();
  number_ = 0;
}

} // namespace platform
