/*
 * Keeps the operator's chosen next race in a small ini file in the meeting folder and finds it
 * again later. The position alone would not survive a change of the running order, so class, group
 * and round are written with it and decide whether a race is the same one. Reading and writing
 * need the meeting's tables to be loaded first; dropping the choice needs only the folder.
 */
#include "progression/NextRaceChoice.h"

#include "kit/tvExceptions.h"
#include "kit/tvIniFile.h"
#include "kit/tvLog.h"
#include "kit/tvUtilities.h"
#include "model/GlobalData.h"
#include "model/EntriesTables.h"
#include "model/RaceClassTable.h"
#include "model/DataLinesAndTexts.h"

#include <QFile>

namespace {

const QString ChoiceLog = QStringLiteral("NextRaceChoice");
const QString ChoiceFile = QStringLiteral("Next Race Chosen.ini");
const QString ChoiceSection = QStringLiteral("NextRace");

bool RunsRace(int Position, const QString& ClassName, QChar Group, int Round)
{
    // The callers have checked both tables for null. Row 0 is ruled out first, so that no race
    // data are read for an empty position. Case does not count in the class or group, nor do
    // blanks around the class name.
    const int Row = OverallRaces->RacePointer.GetValue(Position);
    return Row != 0 && TrimUpper(RaceData->Name.GetValue(Row)) == TrimUpper(ClassName)
           && RaceData->Group.GetValue(Row).toUpper() == Group.toUpper() && OverallRaces->RoundNo.GetValue(Position) == Round;
}

} // namespace

QString NextRaceChoiceFileName(const QString& Folder) { return JoinPath(Folder, ChoiceFile); }

void RecordNextRaceChoice(uint16_t OverallRace)
{
    if (SaveDirectory.isEmpty() || OverallRaces == nullptr || RaceData == nullptr)
        return;
    const int Row = OverallRaces->RacePointer.GetValue(OverallRace);
    // A position without a race writes nothing, and a choice kept earlier stays in the file.
    if (Row == 0)
        return;
    try {
        // Written anew whole: what stood under the name (a refused file too) is neither read nor
        // kept.
        TIniFile Ini = TIniFile::Anew(NextRaceChoiceFileName(SaveDirectory));
        Ini.WriteInteger(ChoiceSection, QStringLiteral("OverallRace"), OverallRace);
        Ini.WriteString(ChoiceSection, QStringLiteral("Class"), RaceData->Name.GetValue(Row).trimmed());
        Ini.WriteString(ChoiceSection, QStringLiteral("Group"), QString(RaceData->Group.GetValue(Row)));
        Ini.WriteInteger(ChoiceSection, QStringLiteral("Round"), OverallRaces->RoundNo.GetValue(OverallRace));
        Ini.UpdateFile();
        LogText(ChoiceLog, QStringLiteral("kept: OverallRaceNumber=%1").arg(OverallRace));
    } catch (const EInOutError& Error) {
        LogText(ChoiceLog, QStringLiteral("not kept: ") + Error.Message());
    }
}

uint16_t RecordedNextRaceChoice()
{
    const QString FileName = NextRaceChoiceFileName(SaveDirectory);
    if (SaveDirectory.isEmpty() || OverallRaces == nullptr || RaceData == nullptr)
        return 0;
    const TIniFile Ini(FileName, TFileKind::KeptChoice);
    if (Ini.ReadFailed()) {
        LogText(ChoiceLog, ChoiceFile + QStringLiteral(" refused: ") + Ini.ReadRefused());
        return 0;
    }
    const int Kept = Ini.ReadInteger(ChoiceSection, QStringLiteral("OverallRace"), 0);
    const QString ClassName = Ini.ReadString(ChoiceSection, QStringLiteral("Class"), QString());
    const QString GroupText = Ini.ReadString(ChoiceSection, QStringLiteral("Group"), QString());
    // Empty group text stands for the blank group, so a race without a group letter can still be
    // matched.
    const QChar Group = GroupText.isEmpty() ? QChar(u' ') : GroupText.at(0);
    const int Round = Ini.ReadInteger(ChoiceSection, QStringLiteral("Round"), 0);
    // Absent keys give the defaults above and end here, without a log line.
    if (ClassName.isEmpty() || Round <= 0)
        return 0;
    // The kept position is tried first because the same class, group and round may stand at
    // several positions. If the race was kept at 14 and has since moved to 12, this test fails and
    // the scan below returns 12.
    if (Kept > 0 && RunsRace(Kept, ClassName, Group, Round))
        return uint16_t(Kept);
    for (int p = 1; OverallRaces->RacePointer.GetValue(p) != 0; ++p)
        if (RunsRace(p, ClassName, Group, Round))
            return uint16_t(p);
    LogText(ChoiceLog, QStringLiteral("kept race no longer in the running order: ") + LogQuoted(ClassName));
    return 0;
}

void ForgetNextRaceChoice(const QString& Folder)
{
    const QString Where = Folder.isEmpty() ? SaveDirectory : Folder;
    // With no folder at all nothing is touched, as the bare file name would refer to the current
    // directory. The log line is written only when the file was really removed.
    if (!Where.isEmpty() && QFile::exists(NextRaceChoiceFileName(Where)) && QFile::remove(NextRaceChoiceFileName(Where)))
        LogText(ChoiceLog, QStringLiteral("dropped"));
}
