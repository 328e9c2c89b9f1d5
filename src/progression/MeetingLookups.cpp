/*
 * Answers small questions by reading the shared running order, race rows and preferences, or by
 * asking the operator. The race chooser depends on its line list being built in running order
 * without gaps: an entry's place in the list, counted from 0, is the overall race number less one.
 * The other routines stand alone and keep no state between calls, so their answers follow the
 * tables as they are at that moment.
 */
#include "progression/MeetingLookups.h"

#include "kit/tvCommaText.h"
#include "kit/tvCommon.h"
#include "kit/tvDialogs.h"
#include "kit/tvLog.h"
#include "model/GlobalData.h"
#include "model/ShellServices.h"
#include "progression/ClassGroups.h"
#include "progression/DriverEntries.h"
#include "progression/RaceTexts.h"
#include "setup/RunningOrder.h"

#include <QFile>

namespace {

// The most classes that have a colour of their own on printed reports.
constexpr int CLASS_COLOURS = 12;

// The race chooser's size.
constexpr int RACE_LIST_CLIENT_WIDTH = 520;
constexpr int RACE_LIST_WIDTH = 500;
constexpr int RACE_LIST_HEIGHT = 260;

} // namespace

QStringList OverallRaceLines()
{
    QStringList Lines;
    if (OverallRaces == nullptr || RaceData == nullptr)
        return Lines;
    // The loop ends at the first position whose row is 0, which is also what reads past the
    // running order give. The lines therefore run without gaps from race 1.
    for (int Race = 1;; ++Race) {
        const int Row = OverallRaces->RacePointer.GetValue(Race);
        if (Row == 0)
            break;
        const int Round = OverallRaces->RoundNo.GetValue(Race);
        // The number shown is that of the race row, not the position. A row run in several rounds
        // shows the same number each time, and the round description tells the lines apart.
        const QString Line = QStringLiteral("%1: ").arg(Row, 2) + TrimText(RaceData->Name.GetValue(Row)) +
                             QLatin1Char(' ') + ConvertOverallGroup(Race, false) + QLatin1Char(' ') +
                             GetRoundDescription(Round, RaceData->Method.GetValue(Row));
        LogText(QStringLiteral("GetOverallRaceNum"), Line);
        Lines << Line;
    }
    return Lines;
}

int GetOverallRaceNum(const QString& Caption, const QString& Text)
{
    LogEnter(QStringLiteral("GetOverallRaceNum"));
    if (!CheckMeetingDataSetUp())
        return -1;
    const QStringList Lines = OverallRaceLines();
    // A next race of 0 or past the list falls back to the first line. The chooser counts from 0,
    // hence Chosen - 1 below.
    const int Chosen = (OverallRaceNumber != 0 && OverallRaceNumber <= Lines.size()) ? OverallRaceNumber : 1;
    const int Answer = PopupAskList(Caption, Text, Lines, RACE_LIST_CLIENT_WIDTH, RACE_LIST_WIDTH, RACE_LIST_HEIGHT,
                                    true, Chosen - 1);
    // Back from the chooser's count to race numbers: answer 0 is race 1, and a negative answer
    // means cancelled.
    const int Result = Answer < 0 ? -1 : Answer + 1;
    LogTextNumber(QStringLiteral("GetOverallRaceNum"), QStringLiteral("Exit"), Result);
    return Result;
}

uint16_t GetLastRegradeRound(uint16_t Round)
{
    // Counting down makes the first hit the highest round. Round 0 skips the loop, and the test at
    // 0 ends it before the unsigned counter could wrap.
    for (uint16_t Candidate = Round; Candidate >= 1; --Candidate) {
        if (CheckIfRegraded(Candidate) != 0)
            return Candidate;
    }
    return 0;
}

int GetClassNumberInEntries(const QString& ClassName)
{
    LogText(QStringLiteral("GetClassNumberInEntries"), QStringLiteral("GetClassNumberInEntries, ") + ClassName);
    int Result = 0;
    if (LivePreferences != nullptr && RaceData != nullptr && LivePreferences->PrinterUseClassBackground) {
        QStringList Classes;
        for (int Row = 1; Row <= RaceData->Name.GetLength(); ++Row) {
            const QString Name = RaceData->Name.GetValue(Row).toUpper();
            // Classes are numbered in order of first appearance: rows Buggy, Truck, BUGGY give
            // Buggy 1 and Truck 2. Reordering the race rows can thus change the colours.
            if (!TrimText(Name).isEmpty() && !Classes.contains(Name))
                Classes << Name;
        }
        // An absent class has index -1 and so place 0, which passes the limit below and is
        // returned as it is; a 13th class is turned into 0.
        const int Place = int(Classes.indexOf(ClassName.toUpper())) + 1;
        Result = Place <= CLASS_COLOURS ? Place : 0;
    }
    LogTextNumber(QStringLiteral("GetClassNumberInEntries"), QStringLiteral("Exit"), Result);
    return Result;
}

bool CheckEntryChangingEvent(const QString& Step, const QString& Question)
{
    LogText(QStringLiteral("CheckEntryChangingEvent"),
            QStringLiteral("CheckEntryChangingEvent, ") + Step + QStringLiteral("  ") + Question);
    bool Result = false;
    // Without preferences a blank is used, which lands in the default case and refuses the step
    // without a message.
    switch (LivePreferences != nullptr ? LivePreferences->MessagesOptionEntryChanging.unicode() : u' ') {
    case u'A':
        Result = PopupAskYesNo(Step, Question);
        break;
    case u'D':
        Result = true;
        break;
    case u'L':
        AddStatusBarMessage(Step + QStringLiteral(" not done, option is off"), QString());
        break;
    default:
        break;
    }
    LogText(QStringLiteral("CheckEntryChangingEvent"), QStringLiteral("Exit ") + BooleanToText(Result));
    return Result;
}

void DeleteFileIfExists(const QString& FileName)
{
    if (QFile::exists(FileName))
        QFile::remove(FileName);
}
