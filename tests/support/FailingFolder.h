#pragma once
// A folder whose writes fail as they do on a track-side laptop, each in a way the system has:
// a full disk (a small tmpfs mounted on the folder, then filled), a read-only file system (that
// tmpfs remounted read-only), an immutable folder (chattr +i) and files that may not grow (the
// process's file size limit, RLIMIT_FSIZE, as a quota does). The first three need root (or the
// capability) and a file system that allows them: where the machine does not, Unavailable()
// says why and the test skips. The file size limit works for any user on any folder, so at least
// one real failing write runs everywhere. While it lives nothing else of the process may need to
// write a file larger than the limit.

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QString>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <string>
#include <unistd.h>

enum class TWriteFault { FullDisk, ReadOnlyDisk, ImmutableFolder, FileSizeLimit };

inline const char* WriteFaultName(TWriteFault Fault)
{
    switch (Fault) {
    case TWriteFault::FullDisk: return "FullDisk";
    case TWriteFault::ReadOnlyDisk: return "ReadOnlyDisk";
    case TWriteFault::ImmutableFolder: return "ImmutableFolder";
    case TWriteFault::FileSizeLimit: return "FileSizeLimit";
    }
    return "?";
}

// The parameters of a test run once for each way (or some ways) a disk fails, named by it.
inline const auto EveryWriteFault = ::testing::Values(TWriteFault::FullDisk, TWriteFault::ReadOnlyDisk,
                                                      TWriteFault::ImmutableFolder, TWriteFault::FileSizeLimit);
struct TWriteFaultTestName {
    std::string operator()(const ::testing::TestParamInfo<TWriteFault>& Info) const { return WriteFaultName(Info.param); }
};

class TFailingFolder {
public:
    // Folder (made when missing) is where the fault strikes; with FileSizeLimit every file of the
    // process past LargestFile bytes fails.
    TFailingFolder(const QString& Folder, TWriteFault Fault, rlim_t LargestFile = 0)
        : FFolder(QDir(Folder).absolutePath()), FFault(Fault), FLargestFile(LargestFile)
    {
        QDir().mkpath(FFolder);
        if (Fault == TWriteFault::FullDisk || Fault == TWriteFault::ReadOnlyDisk) {
            if (::mount("tmpfs", Encoded(), "tmpfs", MS_NOSUID | MS_NODEV, "size=1m,mode=0755") != 0)
                FUnavailable = QStringLiteral("a tmpfs cannot be mounted here (%1): root with CAP_SYS_ADMIN is needed")
                                   .arg(QString::fromLocal8Bit(std::strerror(errno)));
            else
                FMounted = true;
        } else if (Fault == TWriteFault::ImmutableFolder) {
            // Set and cleared at once: the file system and the capability allow it, or say why not.
            if (!SetImmutable(true) || !SetImmutable(false))
                FUnavailable = QStringLiteral("the folder cannot be made immutable (%1): CAP_LINUX_IMMUTABLE and a file "
                                              "system with the flag are needed")
                                   .arg(QString::fromLocal8Bit(std::strerror(errno)));
        }
    }
    ~TFailingFolder()
    {
        Heal();
        if (FMounted)
            ::umount2(Encoded(), MNT_DETACH);
    }
    TFailingFolder(const TFailingFolder&) = delete;
    TFailingFolder& operator=(const TFailingFolder&) = delete;

    const QString& Unavailable() const { return FUnavailable; }
    const QString& Folder() const { return FFolder; }
    // The system's words a write then fails with.
    QString Reason() const { return QString::fromLocal8Bit(std::strerror(Errno())); }
    int Errno() const
    {
        switch (FFault) {
        case TWriteFault::FullDisk: return ENOSPC;
        case TWriteFault::ReadOnlyDisk: return EROFS;
        case TWriteFault::ImmutableFolder: return EPERM;
        case TWriteFault::FileSizeLimit: return EFBIG;
        }
        return 0;
    }

    // The writes fail from now on.
    void Fail()
    {
        if (FFailing || !FUnavailable.isEmpty())
            return;
        FFailing = true;
        switch (FFault) {
        case TWriteFault::FullDisk: Fill(); break;
        case TWriteFault::ReadOnlyDisk:
            ::mount(nullptr, Encoded(), nullptr, MS_REMOUNT | MS_RDONLY | MS_NOSUID | MS_NODEV, nullptr);
            break;
        case TWriteFault::ImmutableFolder: SetImmutable(true); break;
        case TWriteFault::FileSizeLimit: {
            FOldSignal = std::signal(SIGXFSZ, SIG_IGN);
            ::getrlimit(RLIMIT_FSIZE, &FOldLimit);
            rlimit Lower = FOldLimit;
            Lower.rlim_cur = FLargestFile;
            ::setrlimit(RLIMIT_FSIZE, &Lower);
            break;
        }
        }
    }
    // The space freed, the folder writable again.
    void Heal()
    {
        if (!FFailing)
            return;
        FFailing = false;
        switch (FFault) {
        case TWriteFault::FullDisk: QFile::remove(FillerName()); break;
        case TWriteFault::ReadOnlyDisk: ::mount(nullptr, Encoded(), nullptr, MS_REMOUNT | MS_NOSUID | MS_NODEV, nullptr); break;
        case TWriteFault::ImmutableFolder: SetImmutable(false); break;
        case TWriteFault::FileSizeLimit:
            ::setrlimit(RLIMIT_FSIZE, &FOldLimit);
            std::signal(SIGXFSZ, FOldSignal);
            break;
        }
    }

private:
    QByteArray Encoded() const { return QFile::encodeName(FFolder); }
    QString FillerName() const { return FFolder + QStringLiteral("/.filler"); }
    // Every free block taken, the last pages a byte at a time.
    void Fill()
    {
        const int Fd = ::open(QFile::encodeName(FillerName()).constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        if (Fd < 0)
            return;
        static const char Block[64 * 1024] = {};
        for (size_t Size = sizeof Block; Size >= 1; Size /= 2)
            while (::write(Fd, Block, Size) == ssize_t(Size)) {
            }
        ::close(Fd);
    }
    bool SetImmutable(bool On)
    {
        const int Fd = ::open(Encoded().constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (Fd < 0)
            return false;
        int Flags = 0;
        bool Done = ::ioctl(Fd, FS_IOC_GETFLAGS, &Flags) == 0;
        if (Done) {
            Flags = On ? Flags | FS_IMMUTABLE_FL : Flags & ~FS_IMMUTABLE_FL;
            Done = ::ioctl(Fd, FS_IOC_SETFLAGS, &Flags) == 0;
        }
        const int Saved = errno;
        ::close(Fd);
        errno = Saved;
        return Done;
    }

    QString FFolder;
    TWriteFault FFault;
    rlim_t FLargestFile;
    QString FUnavailable;
    bool FMounted = false;
    bool FFailing = false;
    rlimit FOldLimit{};
    void (*FOldSignal)(int) = nullptr;
};

#include "kit/tvDialogs.h"
#include "kit/tvSeam.h"

#include <QList>
#include <QStringList>
#include <functional>

// Answers while it lives the questions a failed save asks: each question with answer buttons
// under Caption is recorded and answered by Answer, given its text and its number from 1 (the
// test may free the disk there, as the operator does while the question waits). Every other
// request is recorded and answered Yes.
class TFailedSaveAnswers {
public:
    using TAnswer = std::function<TDialogAnswer(const QString& Text, int Number)>;
    TFailedSaveAnswers(const QString& Caption, TAnswer Answer)
        : FInstalled(DialogResponder, [this, Caption, Answer](const TDialogRequest& Request) {
              if (Request.Kind == TDialogKind::AskButtons && Request.Caption == Caption) {
                  Questions.append(Request.Text);
                  Buttons = Request.Items;
                  return Answer(Request.Text, int(Questions.size()));
              }
              Others.append(Request);
              return TDialogAnswer::Yes();
          })
    {
    }
    QStringList Questions;
    QStringList Buttons;  // of the last question
    QList<TDialogRequest> Others;
    // The texts of the other requests of Kind.
    QStringList OthersOf(TDialogKind Kind) const
    {
        QStringList Texts;
        for (const TDialogRequest& Request : Others)
            if (Request.Kind == Kind)
                Texts.append(Request.Text);
        return Texts;
    }

private:
    TScopedSeam<TDialogResponder> FInstalled;
};
