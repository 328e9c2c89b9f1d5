#pragma once
// A FIFO made under a name the program must refuse, watched so that a test fails rather than
// hangs: a program that opened it and waited for the other end (a write open waits for a reader,
// a read open for a writer) would wait without end. After Grace the other end is opened here,
// which lets the opening return; Released() then tells the test that something waited on the
// FIFO. What is written into it meanwhile is read and dropped, so a writer never blocks on it.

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
        // A reader releases a waiting writer; a writer (possible only once a reader waits)
        // releases a waiting reader, which then reads the end of the file.
        const int Reader = ::open(FPath.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
        const int Writer = ::open(FPath.constData(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
        FReleased = true;
        if (Writer >= 0)
            ::close(Writer);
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
