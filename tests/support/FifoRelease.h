#pragma once
// A FIFO made under a name the program must refuse, watched so that a test fails rather than
// hangs: a program that opened it and waited for the other end (a write open waits for a reader,
// a read open for a writer) would wait without end. After Grace the other end is opened here,
// which lets the opening return; Released() then tells the test that something was found waiting
// on the FIFO (a program merely slow to come by, on a busy machine, is not). What is written into
// it meanwhile is read and dropped, so a writer never blocks on it.

#include <QFile>
#include <QString>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <fcntl.h>
#include <mutex>
#include <poll.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

class TFifoRelease {
public:
    explicit TFifoRelease(const QString& Path, std::chrono::milliseconds Grace = std::chrono::seconds(20))
        : FPath(QFile::encodeName(Path))
    {
        FMade = ::mkfifo(FPath.constData(), 0600) == 0;
        if (FMade)
            FWatch = std::thread([this, Grace] { Watch(Grace); });
    }
    ~TFifoRelease()
    {
        {
            const std::lock_guard<std::mutex> Hold(FMutex);
            FStop = true;
        }
        FWake.notify_all();
        if (FWatch.joinable())
            FWatch.join();
    }
    TFifoRelease(const TFifoRelease&) = delete;
    TFifoRelease& operator=(const TFifoRelease&) = delete;

    bool Made() const { return FMade; }
    // The other end had to be opened: something opened the FIFO and waited on it.
    bool Released() const { return FReleased.load(); }

private:
    void Watch(std::chrono::milliseconds Grace)
    {
        std::unique_lock<std::mutex> Lock(FMutex);
        if (FWake.wait_for(Lock, Grace, [this] { return FStop; }))
            return;
        Lock.unlock();
        // Only what is found waiting counts, however long the program took to come this far: a
        // write end opens only while a reader holds the FIFO (which it then releases: it reads the
        // end of the file); a read end releases a waiting writer, which a read then finds there.
        const int Writer = ::open(FPath.constData(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
        const int Reader = ::open(FPath.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
        bool Waited = Writer >= 0;
        if (Writer >= 0)
            ::close(Writer);
        else if (Reader >= 0) {
            // A writer waiting in its open counts as one at once: nothing to read yet from it
            // (EAGAIN), where with no writer the read finds the end (0).
            char Probe;
            const ssize_t Got = ::read(Reader, &Probe, 1);
            Waited = Got > 0 || (Got < 0 && errno == EAGAIN);
        }
        FReleased = Waited;
        char Bytes[4096];
        while (Reader >= 0) {
            {
                const std::lock_guard<std::mutex> Hold(FMutex);
                if (FStop)
                    break;
            }
            pollfd Poll{Reader, POLLIN, 0};
            if (::poll(&Poll, 1, 50) <= 0)
                continue;
            const ssize_t Got = ::read(Reader, Bytes, sizeof Bytes);
            if (Got < 0 && errno != EAGAIN)
                break;
            // No writer left: the FIFO stays at its end until one comes.
            if (Got == 0)
                std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        if (Reader >= 0)
            ::close(Reader);
    }

    QByteArray FPath;
    bool FMade = false;
    std::atomic<bool> FReleased{false};
    std::mutex FMutex;
    std::condition_variable FWake;
    bool FStop = false;
    std::thread FWatch;
};
