#pragma once
// The local-network page of the further monitors' normal main screen: the next race, its grid
// and the countdown, rewritten every HTMLviaLANRaceResend milliseconds by a thread of its own.
//
// The thread never reads a widget: after each change of the screen the main thread hands over
// a copy of what the page shows (HandMultipleMonitorPage) under HTMLviaLANMultipleLock, and the
// thread writes from its own copy. The page replaces the old one in a single rename, so a
// browser never reads half a page.

#include "kit/tvTextFile.h"
#include "output/PrintSettings.h"
#include "platform/Graphics.h"

#include <QMutex>
#include <QString>
#include <QStringList>
#include <QThread>
#include <QWaitCondition>
#include <atomic>
#include <cstdint>

// What the page shows, as the normal main screen shows it.
struct TMultipleMonitorPageData {
    // The normal main screen is open; without it no page is written.
    bool ScreenOpen = false;
    QStringList NextRaceLabels;  // the three labels
    QString GridCaption;
    // The next race grid, row 0 the headings, five cells a row.
    QList<QStringList> GridRows;
    QString CountdownText;
    TColor CountdownColour = clBlack;
};

// The page's file name in the local-network folder.
inline const QString MultipleMonitorPageFileName = QStringLiteral("Print_Multiple_Monitor_MainScreen.html");
// The number of columns of the next race grid on the page.
inline constexpr int MultipleMonitorPageGridColumns = 5;

// The whole page into File; every text from the screen is escaped.
void WriteMultipleMonitorPage(PTextFile File, uint16_t RefreshSeconds, const TPrintSettings& Settings,
                              const TMultipleMonitorPageData& Data);

// What the thread takes from the settings when it starts.
struct TMultipleMonitorPageSettings {
    QString Folder;
    uint16_t RefreshSeconds = 0;
    int ResendMs = 500;
    TPrintSettings Print;
};

class THTMLviaLANMultipleThread : public QThread {
public:
    explicit THTMLviaLANMultipleThread(TMultipleMonitorPageSettings Settings);
    // Ends the current wait at once; the thread ends within its turn.
    void RequestStop();
    // The pages written so far.
    int PagesWritten() const { return FPagesWritten; }
    // The tries whose page could not be written (the next turn tries again).
    int PagesFailed() const { return FPagesFailed; }

protected:
    void run() override;

private:
    bool WritePage(const TMultipleMonitorPageData& Data);

    const TMultipleMonitorPageSettings FSettings;
    std::atomic<bool> FStop{false};
    std::atomic<int> FPagesWritten{0};
    std::atomic<int> FPagesFailed{0};
};

// Guards the copy handed to the thread (and the thread's wait between pages).
extern QMutex HTMLviaLANMultipleLock;
extern bool HTMLviaLANMultipleRunning;
extern THTMLviaLANMultipleThread* HTMLviaLANMultipleThreadObject;

// The main thread hands over what the screen shows now.
void HandMultipleMonitorPage(const TMultipleMonitorPageData& Data);

// Start and stop the page thread (LivePreferences decide whether it is wanted).
void StartHTMLviaLANMultiple();
void ShutdownHTMLviaLANMultiple();
