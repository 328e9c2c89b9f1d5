/*
 * Sorts File into an address, a missing path, a document or folder, or a program, in that order,
 * and answers with an errno value.
 */
#include "kit/tvExecuteFile.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QFileInfo>
#include <QProcess>
#include <QUrl>

#include <cerrno>

namespace {

// How often a waited-for program is asked whether it has ended.
constexpr int WaitPollMilliseconds = 50;

bool LooksLikeAddress(const QString& File)
{
    const QUrl Url(File);
    // A one-letter scheme is a drive letter: "C:/a.txt" parses with the scheme "c" and must count
    // as a path.
    return Url.isValid() && Url.scheme().size() > 1 && !Url.isLocalFile();
}

} // namespace

int ExecuteFile(const QString& File, const QString& Parameters, bool Wait, bool StartInFolder)
{
    if (LooksLikeAddress(File))
        return QDesktopServices::openUrl(QUrl(File)) ? 0 : EINVAL;

    const QFileInfo Info(File);
    if (!Info.exists())
        return ENOENT;
    const QString WorkingFolder = StartInFolder ? Info.absolutePath() : QString();

    // Folders carry the execute permission too, hence the question whether it is a file.
    if (!Info.isFile() || !Info.isExecutable())
        return QDesktopServices::openUrl(QUrl::fromLocalFile(Info.absoluteFilePath())) ? 0 : EINVAL;

    const QStringList Arguments = QProcess::splitCommand(Parameters);
    const QString Program = Info.absoluteFilePath();
    if (!Wait)
        return QProcess::startDetached(Program, Arguments, WorkingFolder) ? 0 : EACCES;

    QProcess Process;
    if (!WorkingFolder.isEmpty())
        Process.setWorkingDirectory(WorkingFolder);
    Process.start(Program, Arguments);
    if (!Process.waitForStarted())
        return EACCES;
    // Each turn waits at most 50 ms and then serves events; the state is asked as well, because
    // the program may end while they run.
    while (Process.state() != QProcess::NotRunning && !Process.waitForFinished(WaitPollMilliseconds))
        QCoreApplication::processEvents();
    return 0;
}
