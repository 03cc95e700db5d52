/*
 * Runs programs through QProcess, either blocking until the program ends or leaving it to run on
 * its own; an empty workingDir keeps the caller's folder.
 */
#include "platform/Process.h"

#include <QFile>
#include <QProcess>
#include <QStringList>

namespace platform {

TProcessResult RunProgramAndWait(const std::string& program, const std::vector<std::string>& args,
                                 const std::string& workingDir) {
  TProcessResult result;
  QProcess process;
  // File names are bytes of the file system; decode them as it does.
  QStringList arguments;
  for (const std::string& a : args)
    arguments << QFile::decodeName(QByteArray::fromStdString(a));
  if (!workingDir.empty())
    process.setWorkingDirectory(QFile::decodeName(QByteArray::fromStdString(workingDir)));
  // The program's output goes straight to our own stdout and stderr, so nothing has to be read
  // here.
  process.setProcessChannelMode(QProcess::ForwardedChannels);
  process.start(QFile::decodeName(QByteArray::fromStdString(program)), arguments, QIODevice::ReadOnly);
  // -1 waits without a time limit.
  if (!process.waitForStarted(-1)) return result;
  result.Started = true;
  process.waitForFinished(-1);
  // Exit code -1 also stands for a failed start; Started tells the two apart.
  result.ExitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
  return result;
}

bool StartProgramDetached(const std::string& program, const std::string& workingDir) {
  QProcess process;
  process.setProgram(QFile::decodeName(QByteArray::fromStdString(program)));
  process.setArguments({});
  if (!workingDir.empty())
    process.setWorkingDirectory(QFile::decodeName(QByteArray::fromStdString(workingDir)));
  // The detached program outlives the local QProcess.
  return process.startDetached();
}

} // namespace platform
