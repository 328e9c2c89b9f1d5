/*
 * Lists the stored race results of the meeting and prints the chosen ones again. The list
 * functions give the dialog its race files, classes and rounds; the operator's pick comes back as
 * a TReprintChoice, which ReprintPossible is there to check before PrintStoredRaces runs over the
 * files. The folder's list for both the dialog and the print run comes from ReprintRaceFiles, so
 * they agree on which files count and in what order. The print run loads one race at a time and
 * frees it before the next.
 */
#include "printouts/RaceResultsReprint.h"

#include "kit/tvLog.h"
#include "kit/tvUtilities.h"
#include "model/GlobalData.h"
#include "model/InstallationFolders.h"
#include "model/DataLinesAndTexts.h"
#include "model/RaceClassTable.h"
#include "model/RunRaceTables.h"
#include "progression/ClassGroups.h"
#include "printouts/RaceAnalysisPrint.h"
#include "progression/RaceResultFile.h"
#include "printouts/RaceResultsPrint.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <memory>

namespace {
const QString RaceResultsReprintLogName = QStringLiteral("PrintRaceResults");
}

QStringList ReprintRaceFiles()
{
    QStringList Files;
    const int Length = RaceResultsMain.size() + 2 + RaceResultsExt.size();
    for (const QString& File : RaceResultFilesIn(SaveDirectory)) {
        const QString Name = QFileInfo(File).fileName();
        // The exact length leaves room for a two-character code and nothing more between stem and
        // extension; FileCodeToNumber then rejects a code that is no number.
        if (Name.size() == Length && FileCodeToNumber(Name) != NoFileCode)
            Files << File;
    }
    return Files;
}

QString FormatRaceListEntry(const QString& FileName, const TResizeRunRace& Race)
{
    const QString Name = QFileInfo(FileName).completeBaseName();
    QString Entry = Name.right(2) + QLatin1Char(':') + Race.Name.trimmed() + QLatin1Char(' ')
                    + ConvertGroup(Race.Name, Race.Group, Race.Method, Race.RndNo, Race.SuperPole, false)
                    + QStringLiteral(" Rnd: ");
    // If there were 10 heat rounds, round 3 would end the entry as "3", round 11 would give the
    // final's name alone and round 12 would add " Leg: 2".
    if (Race.RndNo <= NumberOfHeatRounds)
        return Entry + QString::number(Race.RndNo);
    Entry += LivePreferences->DescriptionMeetingFinal;
    if (Race.RndNo > NumberOfHeatRounds + 1)
        Entry += QStringLiteral(" Leg: ") + QString::number(Race.RndNo - NumberOfHeatRounds);
    return Entry;
}

QStringList ReprintRaceEntries(const QStringList& Files)
{
    QStringList Entries;
    for (const QString& File : Files) {
        std::unique_ptr<TResizeRunRace> Race;
        LoadRaceResult(Race, File, true, false);
        Entries << FormatRaceListEntry(File, *Race);
        // A long meeting takes a while; the windows keep drawing meanwhile.
        QCoreApplication::processEvents();
    }
    return Entries;
}

QStringList ReprintClassNames()
{
    QStringList Names;
    for (int Row = 1; !RaceData->Name.GetValue(Row).trimmed().isEmpty(); ++Row) {
        const QString Name = RaceData->Name.GetValue(Row).trimmed();
        if (!Names.contains(Name))
            Names << Name;
    }
    return Names;
}

QStringList ReprintRoundNames()
{
    QStringList Names;
    for (int Round = 1; Round <= NumberOfHeatRounds; ++Round)
        Names << QStringLiteral("Round: ") + QString::number(Round);
    // Legs follow the heat rounds without a gap: after 10 heat rounds, leg 1 is item 10 and so
    // round 11, the number PrintStoredRaces compares with RndNo.
    for (int Leg = 1; Leg <= NumberOfFinalRounds; ++Leg)
        Names << LivePreferences->DescriptionMeetingFinal + QStringLiteral(" Leg: ") + QString::number(Leg);
    return Names;
}

bool ReprintPossible(const TReprintChoice& Choice) { return Choice.SomethingChosen() && Choice.ReportChosen(); }

int PrintStoredRaces(const TReprintChoice& Choice, const std::function<bool()>& Cancelled)
{
    LogEnter(QStringLiteral("WhatPrintResultsForm.PrintButtonClick"));
    // A race file counts only when nothing else is chosen; with a class, a round or the whole
    // meeting set as well, the folder is searched and RaceFile is ignored.
    const bool OneRace = !Choice.RaceFile.isEmpty() && Choice.ClassName.isEmpty() && Choice.Round == 0 && !Choice.AllMeeting;
    const QStringList Files = OneRace ? QStringList{Choice.RaceFile} : ReprintRaceFiles();
    int Printed = 0;
    for (const QString& File : Files) {
        if (Cancelled && Cancelled())
            break;
        std::unique_ptr<TResizeRunRace> Race;
        if (!LoadRaceResult(Race, File, false, false)) {
            // A damaged file is left out; the others still print.
            LogText(RaceResultsReprintLogName, QStringLiteral("not printed, unreadable: ") + File);
            continue;
        }
        // Class and round add up rather than narrow: class A together with round 3 prints the
        // races of A and also those of round 3 in other classes.
        const bool Wanted = OneRace || Choice.AllMeeting
                            || (!Choice.ClassName.isEmpty() && Race->Name.trimmed() == Choice.ClassName)
                            || (Choice.Round > 0 && Race->RndNo == Choice.Round);
        if (!Wanted)
            continue;
        if (Choice.Info.Analysis)
            PrintAnalysis(*Race, Choice.Info, nullptr, QLatin1Char(' '));
        else
            PrintResults(*Race, nullptr, nullptr, QLatin1Char(' '));
        ++Printed;
    }
    LogExit(QStringLiteral("WhatPrintResultsForm.PrintButtonClick"));
    return Printed;
}
