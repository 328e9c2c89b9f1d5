#pragma once
// The local-network page of the running race or practice: the page writers (page data in, page
// text out, no widgets) and the thread that writes the page in the working folder and copies it
// into the local-network folder, off the main thread, one page at a time.
//
// The hand-over: the tick fills the page data (race/RacePage) only while no page is asked for,
// then asks for one; the thread writes and copies the page and only then clears the request. So
// the two never touch the page data at the same time and the data need no lock of their own.

#include "kit/tvSeam.h"
#include "kit/tvTextFile.h"
#include "platform/Graphics.h"
#include "race/RacePage.h"

#include <QMutex>
#include <QString>
#include <QThread>
#include <QWaitCondition>
#include <atomic>
#include <cstdint>
#include <functional>

// What the pages take from the settings, copied when the session starts: the thread reads
// nothing the main thread may change meanwhile.
struct TRacePageSettings {
    bool Practice = false;
    // The page file in the working folder.
    QString FileName;
    // The page's heading line.
    QString Title;
    uint16_t RefreshSeconds = 0;
    bool ShadeRows = false;
    TColor ShadeColour = 0;
    // Names the drivers' lap pages of a practice.
    QString PracticeStamp;
};

// The session's settings for its page; FileName as HTMLviaLANRaceFileName names it.
TRacePageSettings MakeRacePageSettings(const TPreferences& P, bool Practice);
// The page file of a race, or of the practice of Stamp, in the working folder.
QString LocalNetworkRacePageFileName(bool Practice, const QString& Stamp);

// The whole page of a race, or of a practice, into File; every text from data is escaped.
void WriteRacePage(PTextFile File, const TRacePageSettings& Settings, const THTMLRacePassedData& Data);
void WritePracticePage(PTextFile File, const TRacePageSettings& Settings, const THTMLPracticePassedData& Data);

// The copy of a written page into the local-network folder; tests slow it down.
using TRacePageCopyRoutine = std::function<bool(const QString& FileName)>;
extern TSeam<TRacePageCopyRoutine> RacePageCopy;

// A page thread's side of the hand-over and of the stop. The close asks it to stop; one that
// does not stop in time is left to finish alone and frees itself when it ends.
class TRacePageThread : public QThread {
public:
    // The stop request; the thread clears it again as it ends, which the stopper waits for.
    std::atomic<bool> FDoStop{false};
    // Writing or copying a page failed; the tick then switches the page off.
    std::atomic<bool> FatalError{false};
    // A page is asked for: set by the tick once the page data are filled, cleared by the
    // thread when it has finished with them.
    std::atomic<bool> PageRequested{false};

    // Asks for a page and wakes the thread.
    void RequestPage();
    // Asks the thread to write the page once more and end.
    void RequestStop();

protected:
    // Blocks until a page is asked for.
    void WaitForPageRequest();
    // The page data are free again.
    void PageDone();

private:
    QMutex FHandOver;
    QWaitCondition FAsked;
};

// Writes the page whenever the tick asks, at the lowest priority, until it is stopped.
class THTMLviaLANRaceThread : public TRacePageThread {
public:
    explicit THTMLviaLANRaceThread(TRacePageSettings Settings);

protected:
    void run() override;

private:
    void WritePage();

    const TRacePageSettings FSettings;
    // Held for the whole write and copy of one page.
    QMutex FPageLock;
};

// The running session's page thread, if one was made; the close lets go of it.
extern TRacePageThread* HTMLviaLANRaceThread;

// Starts the local-network page of the race or practice starting now: names its file, empties
// the page data and starts the thread.
void StartLocalNetworkRacePage(bool Practice);
