/*
 * Words rounds and races for display from the descriptions in LivePreferences, tests laps against
 * the suspect-lap percentages and looks for a free preference set number. In both naming functions
 * a round number above NumberOfHeatRounds means a final. Nothing is kept between calls, and where
 * LivePreferences is read a null pointer leads to a plainer answer.
 */
#include "progression/RaceTexts.h"

#include "kit/tvCommaText.h"
#include "kit/tvDateTime.h"
#include "kit/tvLog.h"
#include "model/GlobalData.h"
#include "model/InstallationFolders.h"
#include "model/PreferenceFile.h"
#include "model/ShellServices.h"
#include "progression/ClassGroups.h"

#include <QFileInfo>

namespace {
// The highest preference set number that a new set may take.
constexpr uint16_t LastFreePreferenceSet = 98;
}  // namespace

QString GetRoundDescription(int Round, QChar RaceMethod)
{
    if (LivePreferences == nullptr)
        return QString::number(Round);
    if (Round > NumberOfHeatRounds) {
        // Final legs are numbered on from the heat rounds, so NumberOfHeatRounds + 2 gives ", Leg
        // 2" and the first leg goes unnamed.
        const int Leg = Round - NumberOfHeatRounds;
        return LivePreferences->DescriptionMeetingFinal + (Leg > 1 ? QStringLiteral(", Leg ") + QString::number(Leg) : QString());
    }
    return (RaceMethod == RACE_METHOD_ROUNDS ? LivePreferences->DescriptionMeetingRound : LivePreferences->DescriptionMeetingHeat)
           + u' ' + QString::number(Round);
}

QString GetRaceDescription(const TResizeRunRace& Race)
{
    LogEnter(QStringLiteral("GetRaceDescription"));
    QString Text = TrimText(Race.Name);
    if (Race.Method != RACE_METHOD_ENDURO && LivePreferences != nullptr) {
        const TPreferences& P = *LivePreferences;
        if (Race.Group != u' ')
            Text += u' ' + ConvertGroup(Race.Name, Race.Group, Race.Method, Race.RndNo, Race.SuperPole, false);
        if (Race.RndNo > NumberOfHeatRounds) {
            Text += u' ' + P.DescriptionMeetingFinal;
            // The leg comes from the race's own LegNo here, not from its round number as in
            // GetRoundDescription.
            if (Race.LegNo > 1)
                Text += QStringLiteral(" Leg ") + QString::number(Race.LegNo);
        } else {
            Text += u' ' + P.DescriptionMeetingRound + u' ' + QString::number(Race.RndNo);
        }
        Text += u' ' + P.DescriptionMeetingRace + u' ' + QString::number(Race.RaceRnd);
    }
    LogExit(QStringLiteral("GetRaceDescription, ") + Text);
    return Text;
}

bool IsSuspectLap(int32_t Reference, int32_t Lap)
{
    if (LivePreferences == nullptr || LivePreferences->SuspectLapsIgnore)
        return false;
    // Both bounds are percentages above Reference: with 20 and 50 and a Reference of 20000, a lap
    // of 25000 is suspect, while 31000 is not.
    const double Lower = Reference * (1.0 + LivePreferences->SuspectLapsVarn1 / 100.0);
    if (!(Lap > Lower))
        return false;
    // An upper percentage of 0 means no upper bound, so every lap above the lower one counts.
    if (LivePreferences->SuspectLapsVarn2 == 0)
        return true;
    return Lap < Reference * (1.0 + LivePreferences->SuspectLapsVarn2 / 100.0);
}


uint16_t GetNextPreferenceFileNumber(QChar Kind)
{
    if (Kind != u'P')
        return 0;
    // Counting from 1 means a number freed by a removed file is given out again before higher
    // ones.
    for (uint16_t Number = 1; Number <= LastFreePreferenceSet; ++Number) {
        if (!QFileInfo::exists(PreferenceFileName(Number)))
            return Number;
    }
    return LastFreePreferenceSet + 1;
}

void PrtRst(const TResizeRunRace& Race, QString& StatusMessage1)
{
    LogEnter(QStringLiteral("PrtRst"));
    QString When;
    ParseDateTimeText(QLatin1Char('D'), Race.Time, When);
    StatusMessage1 = QStringLiteral("Restored-run at ") + When;
    LogExit(QStringLiteral("PrtRst"));
}
