#include "kit/tvClock.h"

#include <random>
#include <atomic>
#include <cmath>
#include <chrono>
#include <limits>
#include <mutex>

namespace {

// The stopped clock is kept as milliseconds since the epoch, so that readers on other threads
// need no lock; setting it is rare and serialised by its own mutex.
std::atomic<bool> ClockStopped{false};
std::atomic<qint64> StoppedMSecs{0};
std::atomic<qint64> StoppedTick{0};
std::mutex SetterLock;

qint64 RealTick()
{
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

} // namespace

QDateTime NowDateTime()
{
    if (ClockStopped.load(std::memory_order_acquire))
        return QDateTime::fromMSecsSinceEpoch(StoppedMSecs.load(std::memory_order_acquire));
    return QDateTime::currentDateTime();
}

QDate TodayDate() { return NowDateTime().date(); }

QTime NowTime()
{
    // The log asks for the time with every record, and a conversion to local time is slow:
    // each thread converts once per second and adds the milliseconds. Offsets of the local
    // time change only on whole seconds.
    thread_local qint64 CachedSecond = std::numeric_limits<qint64>::min();
    thread_local int CachedSecondStart = 0;
    const qint64 MSecs = ClockStopped.load(std::memory_order_acquire) ? StoppedMSecs.load(std::memory_order_acquire)
                                                                      : QDateTime::currentMSecsSinceEpoch();
    const qint64 Second = MSecs >= 0 ? MSecs / 1000 : (MSecs - 999) / 1000;
    if (Second != CachedSecond) {
        CachedSecondStart = QDateTime::fromMSecsSinceEpoch(Second * 1000).time().msecsSinceStartOfDay();
        CachedSecond = Second;
    }
    return QTime::fromMSecsSinceStartOfDay(CachedSecondStart + int(MSecs - Second * 1000));
}

qint64 TickCount()
{
    if (ClockStopped.load(std::memory_order_acquire))
        return StoppedTick.load(std::memory_order_acquire);
    return RealTick();
}

void SetClockForTest(const QDateTime& Now)
{
    std::lock_guard<std::mutex> Guard(SetterLock);
    if (!ClockStopped.load())
        StoppedTick.store(RealTick());
    StoppedMSecs.store(Now.toMSecsSinceEpoch());
    ClockStopped.store(true, std::memory_order_release);
}

void AdvanceClockForTest(qint64 Milliseconds)
{
    std::lock_guard<std::mutex> Guard(SetterLock);
    if (!ClockStopped.load()) {
        StoppedTick.store(RealTick());
        StoppedMSecs.store(QDateTime::currentMSecsSinceEpoch());
    }
    StoppedMSecs.fetch_add(Milliseconds);
    StoppedTick.fetch_add(Milliseconds);
    ClockStopped.store(true, std::memory_order_release);
}

TScopedTestClock::TScopedTestClock(const QDateTime& Now)
{
    {
        std::lock_guard<std::mutex> Guard(SetterLock);
        FWasStopped = ClockStopped.load();
        FMSecs = StoppedMSecs.load();
        FTick = StoppedTick.load();
    }
    SetClockForTest(Now);
}

TScopedTestClock::~TScopedTestClock()
{
    std::lock_guard<std::mutex> Guard(SetterLock);
    if (FWasStopped) {
        StoppedMSecs.store(FMSecs);
        StoppedTick.store(FTick);
    }
    ClockStopped.store(FWasStopped, std::memory_order_release);
}

namespace {

std::mt19937& RandomGenerator()
{
    static std::mt19937 Generator(uint32_t(NowDateTime().toMSecsSinceEpoch()));
    return Generator;
}

}  // namespace

uint16_t GetClockRandom(uint16_t N)
{
    std::uniform_int_distribution<int> Draw(1, N > 0 ? N : 1);
    return uint16_t(Draw(RandomGenerator()));
}

void SeedClockRandom(uint32_t Seed) { RandomGenerator().seed(Seed); }
