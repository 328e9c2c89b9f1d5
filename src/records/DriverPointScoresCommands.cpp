/*
 * Carries out the operator's commands on numbered driver point scores: create, update from the
 * meeting's results, add a zero round, merge two drivers, delete and roll back. Deleting, updating
 * and zeroing first check the command's requirement, then ask for a yes, and change the score only
 * after both. The file work itself is left to DpsCreate, DpsUpdate and RollBackData. A score's
 * settings sit in LivePreferences under the same number as its file, so creating and deleting have
 * to touch both.
 */
#include "records/DriverPointScoresCommands.h"

#include "kit/tvAutoArrays.h"
#include "kit/tvClock.h"
#include "kit/tvDateTime.h"
#include "kit/tvDialogs.h"
#include "kit/tvMessageTable.h"
#include "kit/tvUtilities.h"
#include "model/GlobalData.h"
#include "model/InstallationFolders.h"
#include "model/Preferences.h"
#include "model/Rollback.h"
#include "output/RecordListings.h"
#include "progression/CommandGuard.h"
#include "progression/DataFileDescriptions.h"
#include "progression/RequestDialogs.h"
#include "records/TrackRecordsCommands.h"
#include "results/DriverPointScores.h"
#include "results/MeetingSummary.h"
#include "results/RenumberList.h"

#include <QFile>
#include <QFileInfo>

// The commands below don't read these two; each works on the number passed to it.
uint16_t CurrentDpsNumber = 1;
uint16_t CurrentPointsFinalNumber = 1;

namespace {

constexpr QChar KindD = QLatin1Char('D');
const QString DriverPointScoresCommandsCrLf = QStringLiteral("\r\n");

QString Description(uint16_t Number) { return GetDataFileDescription(KindD, Number); }

// Called after DpsUpdate, so that the printout has the new round in it.
void PrintWhenSet(uint16_t Number)
{
    if (LivePreferences->AutoPrintDriverPScore.GetValue(Number))
        PrintDriverPScore(Number);
}

} // namespace

// Number 0 stands for no score and is refused before a file name is made from it.
bool DpsFileExists(uint16_t Number) { return Number > 0 && QFileInfo(RenumberFileName(KindD, Number)).isFile(); }

QString DpsPanelText(uint16_t Number)
{
    if (!DpsFileExists(Number))
        return QStringLiteral("Point score #") + QString::number(Number) + QStringLiteral(" not in use");
    return Description(Number);
}

QString DisqualifyID1Caption()
{
    return QStringLiteral("Disqualify drivers if their ") + LivePreferences->DescriptionID1 + QStringLiteral(" is zero");
}

QString DisqualifyID2Caption()
{
    return QStringLiteral("Disqualify drivers if their ") + LivePreferences->DescriptionID2 + QStringLiteral(" value:");
}

// Points fall by one a place down to 1: with Top 20, first place gets 20 and twentieth gets 1. A
// Top of 0 leaves the list cleared.
void SetSequentialPoints(TResizeIntegerX2& List, uint16_t Number, int Top)
{
    List.Clear(Number);
    for (int Place = 1; Place <= Top; ++Place)
        List.SetValue(Number, Place, Top + 1 - Place);
}

void SetWinstonPoints(TResizeIntegerX2& List, uint16_t Number)
{
    List.Clear(Number);
    for (int Place = 1; Place <= 54; ++Place) {
        // The step between places shrinks from 5 to 4 to 3 points: place 1 gets 175, place 6 gets
        // 150, place 7 gets 146, place 11 gets 130, place 12 gets 127 and place 54 gets 1. A
        // longer loop would give place 55 a negative value.
        const int Points = Place <= 6 ? 180 - 5 * Place : Place <= 11 ? 174 - 4 * Place : 163 - 3 * Place;
        List.SetValue(Number, Place, Points);
    }
}

uint16_t NewDriverPointScore()
{
    const uint16_t n = FirstFreeDataFileNumber(KindD);
    // Zero means that no number is free, and it is passed on to the caller as the sign that
    // nothing was created.
    if (n == 0) {
        PopupError(QStringLiteral("All 99 numbers are in use - delete one first"));
        return 0;
    }
    TPreferences& P = *LivePreferences;
    P.SelectedDriverPScore.SetValue(n, true);
    DpsDescriptions->SetValue(n, QStringLiteral("New Driver Point Score: ") + FormatDateTimeCode(QLatin1Char('D'), NowDateTime()));
    P.DPSMeetWth.SetValue(n, 1);
    P.PointsAwardMethod.SetValue(n, QLatin1Char('1'));
    DpsCreate(n);
    // A new score starts with the points lists of the number before it; number 1 has none before
    // it and skips this. Each list is cleared first so that no older entries of n remain among the
    // copied ones.
    if (n > 1) {
        P.DPSPointsForQualifying.Clear(n);
        P.DPSPointsForQualifying.CopyTo(n - 1, n, &P.DPSPointsForQualifying);
        P.DPSPointsForFinals.Clear(n);
        P.DPSPointsForFinals.CopyTo(n - 1, n, &P.DPSPointsForFinals);
        P.DPSPointsByFinal.Clear(n);
        // Points by final are held as one list per final, so they are copied one at a time, from
        // index 0 up to and including GetLength.
        for (int Final = 0; Final <= P.DPSPointsByFinal.GetLength(n - 1); ++Final)
            P.DPSPointsByFinal.CopyTo(n - 1, Final, n, Final, &P.DPSPointsByFinal);
    }
    DisplayDialog(3, QStringLiteral("New Driver Point Score#") + QString::number(n) + QStringLiteral(" setup."));
    return n;
}

bool DeleteDriverPointScore(uint16_t Number)
{
    if (!CheckCommandRequirement(KindD, Number))
        return false;
    if (!PopupAskYesNo(QStringLiteral("Delete Driver Point Score"),
                       QStringLiteral("Permanently delete Driver Point Score # ") + QString::number(Number)
                           + QLatin1Char('-') + Description(Number)))
        return false;
    const QString FileName = RenumberFileName(KindD, Number);
    // The selection is cleared only after the file is gone, so a failed removal leaves the score
    // selected as it was.
    if (!QFile::remove(FileName)) {
        PopupError(QStringLiteral("Unable to delete ") + FileName);
        return false;
    }
    LivePreferences->SelectedDriverPScore.SetValue(Number, false);
    return true;
}

bool UpdateDriverPointScore(uint16_t Number)
{
    if (!CheckCommandRequirement(QLatin1Char('E')) || !CheckCommandRequirement(KindD, Number))
        return false;
    const QString Text = Description(Number);
    if (!PopupAskYesNo(QStringLiteral("Update Driver Point Score ") + Text,
                       QStringLiteral("Update the ") + Text + QStringLiteral(": ") + DriverPointScoresCommandsCrLf + NumberToFileCode(Number)
                           + QLatin1Char('-') + Text + DriverPointScoresCommandsCrLf + QStringLiteral("using race and entry data in folder:")
                           + SaveDirectory))
        return false;
    // The summary comes first because a failure here must end the command before DpsUpdate changes
    // the score.
    if (!WriteSummary(QLatin1Char('F'), Number, LivePreferences->OtherClassesUseInDPS))
        return false;
    DpsUpdate(QLatin1Char(' '), Number, 0, QString(), QString());
    PrintWhenSet(Number);
    return true;
}

bool ZeroRoundDriverPointScore(uint16_t Number)
{
    if (!CheckCommandRequirement(KindD, Number))
        return false;
    const QString Text = Description(Number);
    if (!PopupAskYesNo(QStringLiteral("\"Zero\" round in Driver Point Score ") + Text,
                       QStringLiteral("Create a \"zero\" round in the ") + Text + QStringLiteral(": ") + DriverPointScoresCommandsCrLf
                           + NumberToFileCode(Number) + QLatin1Char('-') + Text))
        return false;
    // The first argument picks the kind of update: 'Z' here, a blank for a normal round and 'M'
    // for a merge.
    DpsUpdate(QLatin1Char('Z'), Number, 0, QString(), QString());
    PrintWhenSet(Number);
    return true;
}

bool MergeDriverPointScore(uint16_t Number)
{
    PopupOk(QStringLiteral("This will merge two records in the Driver Point Score. The first driver selected is assumed "
                           "to be the \"correct\" driver, the second, \"delete\" is assumed to be misspelt, etc. Any "
                           "zero points for the \"correct\" driver will be replaced with corresponding points from the "
                           "\"delete\" driver. At conclusion, the \"delete\" driver entry is removed"));
    const QString Keep = WhatDriverName(NamesFromPointScore, Number);
    if (Keep.isEmpty())
        return false;
    // An empty name from either choice ends the merge with the score unchanged.
    const QString Remove = WhatDriverName(NamesFromPointScore, Number);
    if (Remove.isEmpty())
        return false;
    // The driver to remove goes before the one to keep, the reverse of the order in which they
    // were chosen; swapping them would drop the correct driver.
    DpsUpdate(QLatin1Char('M'), Number, 0, Remove, Keep);
    return true;
}

void RollbackDriverPointScore(uint16_t Number)
{
    if (CheckCommandRequirement(KindD, Number))
        RollBackData(QChar(ROLLBACK_POINT_SCORE), Number);
}
