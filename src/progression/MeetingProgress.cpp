#include "progression/MeetingProgress.h"

#include "kit/tvBoundaryRecorder.h"
#include "kit/tvLog.h"
#include "model/GlobalData.h"
#include "progression/Marshals.h"
#include "model/MeetingStateHelpers.h"
#include "progression/NextRaceGrid.h"
#include "model/InstallationFolders.h"

#include <QFile>

bool JumpToRaceRePrompt = false;

namespace {
constexpr qint64 MemoryRedBytes = 250LL * 1024 * 1024;
constexpr qint64 MemoryWarningBytes = 350LL * 1024 * 1024;
} // namespace

int CheckMeetingOver(int Tag)
{
    const QString Name = QStringLiteral("CheckMeetingOver, ") + QString::number(Tag);
    LogEnter(Name);
    int Result = 0;
    const int Races = OverallRaces != nullptr ? OverallRaces->RacePointer.GetLength() : 0;
    if (MeetingDataLoaded && Races > 0 && OverallRaceNumber != 0) {
        // Reads past the running order give 0.
        const bool NoRaceHere = OverallRaces->RacePointer.GetValue(OverallRaceNumber) == 0;
        if (OverallRaceNumber > Races || NoRaceHere)
            Result = 2;
        // The race at OverallRaceNumber has just been run: was it the last one?
        if ((RaceRunningState == RUNNING_RACE_FINISHED || RaceRunningState == RUNNING_RESULTS_CLOSED)
            && (OverallRaceNumber == Races || NoRaceHere))
            Result = 3;
    }
    LogExit(Name + QLatin1Char(',') + QString::number(Result));
    return Result;
}

void CheckClassCompleted()
{
    if (!RecordBoundaryCall(QStringLiteral("CheckClassCompleted")))
        LogEnter(QStringLiteral("CheckClassCompleted"));
}

void CheckForMessages(QChar Event, int Value1, int Value2)
{
    if (!RecordBoundaryCall(QStringLiteral("CheckForMessages"), Event, Value1, Value2))
        LogText(QStringLiteral("CheckForMessages"), QStringLiteral("%1,%2,%3").arg(Event).arg(Value1).arg(Value2));
}

QChar GetStartMethod(const TResizeRunRace*, int OverallRace)
{
    if (OverallRace == 0)
        OverallRace = OverallRaceNumber;
    if (OverallRaces == nullptr || RaceData == nullptr)
        return QChar(START_HEADS_UP);
    QChar Method = OverallRaces->StartMethod.GetValue(OverallRace);
    if (Method == QChar(START_DEFAULT))
        Method = RaceData->Start.GetValue(OverallRaces->RacePointer.GetValue(OverallRace));
    if (OverallRaces->RoundNo.GetValue(OverallRace) > NumberOfHeatRounds
        && QStringLiteral("IQSUi").contains(Method))
        Method = QChar(START_HEADS_UP);
    return Method;
}

QString GetRoundDescription(int Round, QChar RaceMethod)
{
    if (LivePreferences == nullptr)
        return QString::number(Round);
    if (Round > NumberOfHeatRounds) {
        const int Leg = Round - NumberOfHeatRounds;
        return LivePreferences->DescriptionMeetingFinal + (Leg > 1 ? QStringLiteral(", Leg ") + QString::number(Leg) : QString());
    }
    return (RaceMethod == QLatin1Char('R') ? LivePreferences->DescriptionMeetingRound : LivePreferences->DescriptionMeetingHeat)
           + QLatin1Char(' ') + QString::number(Round);
}

void GetSpokenRaceName(int OverallRace, QString& Text)
{
    Text.clear();
    if (OverallRaces == nullptr || RaceData == nullptr)
        return;
    const int Row = OverallRaces->RacePointer.GetValue(OverallRace);
    if (Row == 0)
        return;
    Text = RaceData->Name.GetValue(Row).trimmed();
    const QChar Group = RaceData->Group.GetValue(Row);
    if (Group != QLatin1Char(' '))
        Text += QStringLiteral(" group ") + Group;
    Text += QLatin1Char(' ') + GetRoundDescription(OverallRaces->RoundNo.GetValue(OverallRace), RaceData->Method.GetValue(Row));
}

void SelectJumpToRace()
{
    if (!RecordBoundaryCall(QStringLiteral("SelectJumpToRace")))
        LogEnter(QStringLiteral("SelectJumpToRace"));
    JumpToRaceRePrompt = false;
}

void RefreshAfterChangeNextRace()
{
    LogEnter(QStringLiteral("RefreshAfterChangeNextRace"));
    DisplayNextRace(QLatin1Char('M'), CurrentRunRace);
    DisplayNextRaceGrid();
    DisplayMarshals(0, false);
    RearmMainScreenChecks();
}

QString FormatTimeOfDay(bool WithSeconds, bool TwelveHour, bool Wrap, int32_t Seconds)
{
    if (Seconds < 0)
        return QStringLiteral("???");
    int Hours = Seconds / 3600;
    if (Wrap && Hours > 23)
        Hours -= 24;
    QString Suffix;
    if (TwelveHour) {
        Suffix = Hours < 12 ? QStringLiteral(" am") : QStringLiteral(" pm");
        if (Hours == 0)
            Hours = 12;
        else if (Hours > 12)
            Hours -= 12;
    }
    QString Text = QStringLiteral("%1:%2").arg(Hours).arg((Seconds / 60) % 60, 2, 10, QLatin1Char('0'));
    if (WithSeconds)
        Text += QStringLiteral(":%1").arg(Seconds % 60, 2, 10, QLatin1Char('0'));
    return Text + Suffix;
}

qint64 ProgramMemoryUse()
{
    QFile Status(QStringLiteral("/proc/self/status"));
    if (!Status.open(QIODevice::ReadOnly))
        return 0;
    const QList<QByteArray> Lines = Status.readAll().split('\n');
    for (const QByteArray& Line : Lines) {
        if (Line.startsWith("VmRSS:")) {
            const QList<QByteArray> Parts = Line.simplified().split(' ');
            return Parts.size() >= 2 ? Parts[1].toLongLong() * 1024 : 0;
        }
    }
    return 0;
}

TMemoryDisplay MemoryUsageDisplay(qint64 Bytes)
{
    return {QStringLiteral("Mem: %1 MB").arg(Bytes / (1024 * 1024)), Bytes > MemoryRedBytes, Bytes > MemoryWarningBytes};
}

void DisplayMemoryUsage()
{
    if (TMainScreenView* View = MainScreenView.Get())
        View->ShowMemoryUsage(MemoryUsageDisplay(ProgramMemoryUse()));
}
