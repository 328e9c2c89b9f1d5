#pragma once
// What the local-network page of the running session shows. The race tick copies the race
// screen into these records while the page thread is idle; the thread writes the page from
// them. The two take turns through the thread's PageRequested flag, so no lock is needed.

#include "model/Preferences.h"

#include <QList>
#include <QString>
#include <QStringList>

class TRaceView;

// The columns of the race page.
inline constexpr int RacePageColumns = 10;

struct THTMLRacePassedData {
    QString RaceHeading1;
    QString RaceHeading2;
    QStringList HeaderRow;
    // [column][car row]
    QList<QStringList> CellData;
    QString RemainingLabel;
    QString RemainingTime;
    QString ElapsedLabel;
    QString ElapsedTime;
};

struct THTMLPracticePassedData {
    // Heading of each practice-by-class window.
    QStringList ClassName;
    QStringList HeaderRow;
    // [window][column][row below the heading row]
    QList<QList<QStringList>> CellData;
};

extern THTMLRacePassedData HTMLviaLANRaceData;
extern THTMLPracticePassedData HTMLviaLANPracticeData;
// The page file in the working folder; the race start names it.
extern QString HTMLviaLANRaceFileName;

// Whether the local-network page of a race (or, with Practice, of a practice) is made while it
// runs: the page is in use and set to "A".
bool LocalNetworkPageWanted(const TPreferences& P, bool Practice);
// Copies what Form shows into the page data of a race or, with Practice, of a practice.
void FillLocalNetworkPageData(const TRaceView& View, bool Practice);
