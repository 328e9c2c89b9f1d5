/*
 * Treats the race rows that share a class name as one unit, working directly on the global tables:
 * RaceData holds the rows, RaceEntries their drivers and OverallRaces the running order, whose
 * entries point back to rows. Rows, slots and running-order entries count from 1, so 0 can stand
 * for "none". Lettering comes before ordering: SetupGroupsForRace first writes the group letters
 * and then sorts the finals by them. The naming functions only read, turning a stored letter into
 * what is shown or spoken for a given method and round.
 */
#include "progression/ClassGroups.h"

#include "kit/tvCommaText.h"
#include "kit/tvCommon.h"
#include "kit/tvLog.h"
#include "kit/tvMessageTable.h"
#include "model/GlobalData.h"
#include "model/InstallationFolders.h"
#include "model/DataLinesAndTexts.h"
#include "progression/DriverEntries.h"
#include "progression/Reseeding.h"
#include "setup/RaceRows.h"
#include "setup/RunningOrder.h"

#include <QStringList>
#include <algorithm>
#include <vector>

namespace {

// A blank sorts below the digits and the letters, so a row without a group cannot win the search
// for the highest group in GetNextGroup.
constexpr char16_t NoGroup = u' ';
// The group number of a race row in a gathering for the finals: row + this × its group letter.
constexpr int GroupLetterFactor = 256;
const QString SuperPoleName = QStringLiteral("Super Pole");
const QString TopChristmasTreeFinal = QStringLiteral("A Main");
const QString GroupSequenceNote =
    QStringLiteral("{r{bNote: }b If a race had been moved and/or inserted, drivers in that group had beeen moved and "
                   "this renumbering has just changed the numbers assigned to each group.}r");

bool DigitGroups() { return LivePreferences && LivePreferences->SwapGroups123ToABC; }
QChar FirstGroup() { return DigitGroups() ? QLatin1Char('1') : QLatin1Char('A'); }
// Without race data this is 0, so the loops over the rows simply do not run.
int ClassGroupsRaceRows() { return RaceData ? RaceData->Name.GetLength() : 0; }
// Heats take rounds 1 to NumberOfHeatRounds and finals follow on, so leg n of a final is stored as
// round NumberOfHeatRounds + n.
bool ClassGroupsIsFinalRound(int Round) { return Round > NumberOfHeatRounds; }

// Takes the word as a pointer to member so that missing preferences are dealt with once, here, and
// give an empty word.
QString SpeechTextOf(const TSpeechInfo TPreferences::*Word)
{
    return LivePreferences ? (LivePreferences->*Word).SpeechText : QString();
}

// The race rows of Row's class, in row order.
std::vector<int> ClassGroupsClassRows(int Row)
{
    std::vector<int> Rows;
    const QString Class = TrimUpper(RaceData->Name.GetValue(Row));
    for (int Other = 1; Other <= ClassGroupsRaceRows(); ++Other) {
        // Names go through TrimUpper on both sides, whereas GetDrivers compares them in upper case
        // without trimming.
        if (TrimUpper(RaceData->Name.GetValue(Other)) == Class)
            Rows.push_back(Other);
    }
    return Rows;
}

// Shared search behind GetCl and GetClass. The loop stops at the first hit, so with AnyGroup the
// lowest row of the class is the answer.
int FindClassRow(const QString& LogName, const QString& ClassName, QChar Group)
{
    LogText(LogName, LogName + u',' + ClassName + u',' + Group);
    int Found = 0;
    if (RaceData != nullptr) {
        const QString Class = TrimUpper(ClassName);
        const QChar Wanted = Group.toUpper();
        for (int Row = 1; Row <= ClassGroupsRaceRows() && Found == 0; ++Row) {
            if (TrimUpper(RaceData->Name.GetValue(Row)) == Class
                && (Group == AnyGroup || RaceData->Group.GetValue(Row).toUpper() == Wanted))
                Found = Row;
        }
    }
    LogText(LogName, LogName + u',' + QString::number(Found));
    return Found;
}

QString JoinLetters(const std::vector<QChar>& Letters)
{
    QStringList Texts;
    for (QChar Letter : Letters)
        Texts.append(QString(Letter));
    return Texts.join(u',');
}

// The running order's position of race row Row in round Round; 0 when it has none.
int PositionOfRun(int Row, int Round)
{
    // The first entry with race pointer 0 ends the running order, and nothing behind it is looked
    // at.
    for (int Race = 1; OverallRaces->RacePointer.GetValue(Race) != 0; ++Race)
        if (OverallRaces->RacePointer.GetValue(Race) == Row && OverallRaces->RoundNo.GetValue(Race) == Round)
            return Race;
    return 0;
}

// Orders the class's races of each final round by group letter, in place in the running order.
void OrderFinals(int Row, const std::vector<int>& Rows)
{
    // Row's method stands for the whole class; the other rows are not asked for theirs.
    const QChar Method = RaceData->Method.GetValue(Row);
    const bool TreesOrBumpUps = Method == RACE_METHOD_CHRISTMAS_TREES || Method == RACE_METHOD_BUMP_UPS;
    // Without preferences the order is 'R', which puts the lowest final first.
    const QChar Order = LivePreferences ? LivePreferences->GroupOrderForFinals : QChar(u'R');
    // With the order set by the user only Christmas trees and bump-ups keep theirs.
    if (Order == u'U' && !TreesOrBumpUps)
        return;
    // The lowest final runs first.
    const bool Descending = TreesOrBumpUps || Order == u'R';
    const int Races = OverallRaces->RacePointer.GetLength();
    for (int Round = NumberOfHeatRounds + 1; Round <= NumberOfHeatRounds + NumberOfFinalRounds; ++Round) {
        // Only the places the class already holds in this round are reshuffled, so races of other
        // classes stay where they are. Places 10, 12 and 15 holding groups A, B and C hold C, B
        // and A after a descending sort. The round numbers need no change, since all these places
        // belong to the same round.
        std::vector<int> Positions;
        std::vector<int> Pointers;
        for (int Race = 1; Race <= Races; ++Race) {
            const int Pointer = OverallRaces->RacePointer.GetValue(Race);
            if (OverallRaces->RoundNo.GetValue(Race) == Round && std::find(Rows.begin(), Rows.end(), Pointer) != Rows.end()) {
                Positions.push_back(Race);
                Pointers.push_back(Pointer);
                LogText(QStringLiteral("SetupGroupsForRace"), QStringLiteral("%1=%2").arg(Race).arg(RaceData->Group.GetValue(Pointer)));
            }
        }
        // The sort is stable, so rows with the same letter keep the order they ran in before.
        std::stable_sort(Pointers.begin(), Pointers.end(), [Descending](int First, int Second) {
            const QChar A = RaceData->Group.GetValue(First).toUpper();
            const QChar B = RaceData->Group.GetValue(Second).toUpper();
            return Descending ? A > B : A < B;
        });
        for (size_t i = 0; i < Positions.size(); ++i) {
            OverallRaces->RacePointer.SetValue(Positions[i], int32_t(Pointers[i]));
            LogText(QStringLiteral("SetupGroupsForRace"),
                    QStringLiteral("%1=%2").arg(Positions[i]).arg(RaceData->Group.GetValue(Pointers[i])));
        }
    }
    // A leg never runs before the leg it follows. Grouped finals spread a row's legs out, so the
    // order of the groups may have put its first leg behind its second: the later leg then runs
    // right after the earlier one.
    for (int Race : Rows)
        for (int Leg = 2; Leg <= NumberOfFinalRounds; ++Leg) {
            // Both positions are looked up again for each leg because a move shifts entries. Legs
            // are taken upwards, so leg 3 is compared with the place leg 2 has just been given.
            const int Earlier = PositionOfRun(Race, NumberOfHeatRounds + Leg - 1);
            const int Later = PositionOfRun(Race, NumberOfHeatRounds + Leg);
            // Position 0 means that the row does not run that leg, and then there is nothing to
            // put in order.
            if (Earlier > 0 && Later > 0 && Later < Earlier)
                MoveOverallEntry(Later, Earlier);
        }
}

}  // namespace

// Works in two passes: the first marks the rows wanted in Match, the second walks the rows and
// collects the drivers of the marked ones. If the race tables do not exist, both results stay
// empty apart from Match.Race.
void GetDrivers(uint16_t Row, uint16_t Mode, bool ExcludeSuperPole, bool IncludePromoted, bool IncludePromoted2,
                TResizeTempDriver& List, TResizeMatchDriverInfo& Match)
{
    LogText(QStringLiteral("GetDrivers"), QStringLiteral("GetDrivers, %1, ").arg(Row) + BooleanToText(ExcludeSuperPole));
    List.Clear();
    Match.Clear();
    Match.Race = Row;
    if (RaceData == nullptr || RaceEntries == nullptr)
        return;
    const bool WholeClass = Mode == 1 || Mode == 3 || Mode == 4;
    // Mode 5 takes Row alone, as the other modes outside 1, 3 and 4 do, but still counts its
    // drivers in InEachGroup.
    const bool CountsGroups = WholeClass || Mode == 5;
    if (WholeClass) {
        // The class by its name as written, only without regard to case.
        const QString Class = RaceData->Name.GetValue(Row).toUpper();
        for (int Other = 1; Other <= ClassGroupsRaceRows(); ++Other) {
            if (RaceData->Name.GetValue(Other).toUpper() != Class || (ExcludeSuperPole && RaceData->SuperPole.GetValue(Other)))
                continue;
            // Matches is indexed by race row, Groups and DataNos by a running count. A class on
            // rows 2 and 5 sets Matches at 2 and 5, while DataNos 1 is 2 and DataNos 2 is 5.
            Match.Matches.SetValue(Other, true);
            ++Match.Races;
            Match.Groups.SetValue(Match.Races, RaceData->Group.GetValue(Other));
            Match.DataNos.SetValue(Match.Races, int32_t(Other));
        }
    } else {
        Match.Matches.SetValue(Row, true);
        Match.Races = 1;
        Match.Groups.SetValue(1, RaceData->Group.GetValue(Row));
        Match.DataNos.SetValue(1, int32_t(Row));
    }
    const bool Promoted = IncludePromoted || IncludePromoted2;
    // Taking Row into the maximum makes sure the walk reaches it even when it lies beyond the
    // length of the name table.
    const int Rows = std::max(ClassGroupsRaceRows(), int(Row));
    for (int n = 1; n <= Rows; ++n) {
        // With 8 rows, mode 4 visits 8, 7 and so on down to 1.
        const int Other = Mode == 4 ? Rows - n + 1 : n;
        if (!Match.Matches.GetValue(Other))
            continue;
        for (int Slot = 1; Slot <= RaceEntries->Name.GetLength(Other); ++Slot) {
            if (RaceEntries->Name.GetValue(Other, Slot).isEmpty())
                continue;
            if (RaceEntries->Promoted.GetValue(Other, Slot) != 0 && !Promoted)
                continue;
            // Counted before the move, because list places start at 1 and the new count is the
            // place this driver goes to.
            ++Match.Drivers;
            // The count is kept under the race row, not under the running number used for Groups
            // and DataNos.
            if (CountsGroups)
                Match.InEachGroup.SetValue(Other, Match.InEachGroup.GetValue(Other) + 1);
            MoveDrs(Match.Drivers, uint16_t(Other), uint16_t(Slot), QLatin1Char('T'), &List);
            // Packs row and group letter into one number: row 3 in group 'B' (code 66) gives 3 +
            // 256 × 66 = 16899. The row can be read back as the remainder by 256 as long as it is
            // below 256.
            if (Mode == 3)
                List.DriverData.Prevrace.SetValue(Match.Drivers, 1,
                                                  Other + GroupLetterFactor * RaceData->Group.GetValue(Other).unicode());
            // The row he is entered in now: an entry put back by a sort or a promotion still
            // carries the row it was gathered from then.
            List.DriverData.InRace.SetValue(Match.Drivers, 1, Other);
        }
    }
    List.NoDrivers = Match.Drivers;
    LogText(QStringLiteral("GetDrivers"), QStringLiteral("GetDrivers%1").arg(Match.Drivers));
}

int GetCl(const QString& ClassName, QChar Group) { return FindClassRow(QStringLiteral("GetCl"), ClassName, Group); }

int GetClass(const QString& ClassName, QChar Group)
{
    return FindClassRow(QStringLiteral("GetClass"), ClassName, Group);
}

// Calls GetDrivers only for the rows it finds in Match; the gathered drivers are not used. It may
// also write to RaceData, since a blank group of Row is filled in on the way.
QChar GetNextGroup(uint16_t Row)
{
    LogText(QStringLiteral("GetNextGroup"), QStringLiteral("GetNextGroup,%1").arg(Row));
    TResizeTempDriver List;
    TResizeMatchDriverInfo Match;
    GetDrivers(Row, 1, false, false, false, List, Match);
    if (RaceData->Group.GetValue(Row) == NoGroup)
        RaceData->Group.SetValue(Row, FirstGroup());
    QChar Result = RaceData->Group.GetValue(Row);
    if (Match.Races > 1) {
        QChar Highest = QChar(NoGroup);
        // Reads the letters from RaceData again instead of Match.Groups, which was filled before a
        // blank group of Row was replaced.
        for (int i = 1; i <= Match.Races; ++i)
            Highest = std::max(Highest, RaceData->Group.GetValue(Match.DataNos.GetValue(i)).toUpper());
        // A class whose highest group is 'B' gets 'C', even if a lower letter is free.
        Result = QChar(char16_t(Highest.unicode() + 1));
    }
    LogText(QStringLiteral("GetNextGroup"), QStringLiteral("GetNextGroup,") + Result);
    return Result;
}

// The letters must be written before OrderFinals is called, because it sorts by what RaceData
// holds at that moment.
void SetupGroupsForRace(uint16_t Row, bool Refresh)
{
    LogEnter(QStringLiteral("SetupGroupsForRace"));
    if (RaceData == nullptr || OverallRaces == nullptr)
        return;
    if (RaceData->Method.GetValue(Row) == RACE_METHOD_ENDURO || RaceData->ControlPractice.GetValue(Row))
        return;
    const QString LogName = QStringLiteral("SetupGroupsForRace");
    const std::vector<int> Rows = ClassGroupsClassRows(Row);
    // The old letters are kept aside both to find out what changed and to show them in the message
    // after RaceData has been overwritten.
    std::vector<QChar> OldLetters;
    for (size_t i = 0; i < Rows.size(); ++i) {
        OldLetters.push_back(RaceData->Group.GetValue(Rows[i]));
        LogText(LogName, QStringLiteral("%1=%2").arg(i + 1).arg(OldLetters.back()));
    }
    // Everything starts blank, so a class down to a single row loses its letter.
    std::vector<QChar> NewLetters(Rows.size(), QChar(NoGroup));
    if (Rows.size() > 1) {
        const bool Descending = LivePreferences && LivePreferences->CreateGroupsDescending;
        for (size_t i = 0; i < Rows.size(); ++i) {
            // With three rows and descending groups the places are 2, 1 and 0, which letters the
            // rows C, B, A.
            const size_t Place = Descending ? Rows.size() - 1 - i : i;
            NewLetters[i] = QChar(char16_t(FirstGroup().unicode() + Place));
            LogText(LogName, QStringLiteral("%1=%2").arg(i + 1).arg(NewLetters[i]));
        }
    }
    bool Changed = false;
    for (size_t i = 0; i < Rows.size(); ++i) {
        if (NewLetters[i] != OldLetters[i]) {
            RaceData->Group.SetValue(Rows[i], NewLetters[i]);
            Changed = true;
        }
    }
    if (Changed && Refresh)
        RefreshMeetingScreen(false);

    // Runs even when no letter changed, since the running order can be out of step with letters
    // that are right.
    OrderFinals(Row, Rows);

    // A blank first letter means the class had not been grouped before, for example when a second
    // race has just been added. That is a first lettering and not a changed sequence, so no
    // message appears.
    if (Changed && Rows.size() > 1 && OldLetters.front() != NoGroup) {
        const QString Lines = QStringLiteral("\r\n\r\n");
        DisplayDialog(56, DialogMessages[56] + RaceData->Name.GetValue(Row) + Lines
                              + QStringLiteral("The group sequence was changed to ") + JoinLetters(OldLetters) + Lines
                              + QStringLiteral("The group sequence is now returned to: ") + JoinLetters(NewLetters)
                              + Lines + GroupSequenceNote);
    }
}

// The order of the tests matters: enduro comes first, Christmas trees are kept out of the digit
// rule so that their finals get names, and Super Pole goes before the final rounds. Whatever
// matches none of them keeps its stored letter.
QString ConvertGroup(const QString& ClassName, QChar Group, QChar Method, int Round, bool SuperPole, bool ForSpeech)
{
    const QString LogName = QStringLiteral("ConvertGroup");
    LogText(LogName, LogName + u',' + ClassName + u',' + Group + u',' + QString::number(Round));
    QString Text = Group;
    const bool ChristmasTrees = Method == RACE_METHOD_CHRISTMAS_TREES;
    if (Method == RACE_METHOD_ENDURO) {
        // GetHigherRaces gives the distance from 'A': 0 reads as A, 2 as C. A blank group fails
        // the test for '1' to '9' and stays blank.
        Text.clear();
    } else if (!ChristmasTrees && DigitGroups() && ClassGroupsIsFinalRound(Round) && Group >= u'1' && Group <= u'9') {
        // Finals read as letters even where the groups are numbered.
        return QChar(char16_t(u'A' + GetHigherRaces(ClassName, Group)));
    } else if (ChristmasTrees && SuperPole) {
        Text = SuperPoleName;
    } else if (ChristmasTrees && ClassGroupsIsFinalRound(Round)) {
        // Level 1 is the top final. Below it two levels share a fraction, as Level / 2 is a whole
        // number: 2 and 3 give 1/2, 4 and 5 give 1/4. The suffix follows the character code, so
        // level 2 with group 'B' (code 66) reads "1/2 Odd " and level 3 with 'C' (67) reads "1/2
        // Even".
        const int Level = GetHigherRaces(ClassName, Group) + 1;
        if (ForSpeech)
            Text = LivePreferences ? LivePreferences->WavChristmasTreeFinals.SpeechText.GetValue(Level) : QString();
        else if (Level == 1)
            Text = TopChristmasTreeFinal;
        else
            Text = QStringLiteral("1/") + QString::number(1 << (Level / 2))
                   + (Group.unicode() % 2 != 0 ? QStringLiteral(" Even") : QStringLiteral(" Odd "));
    }
    LogText(LogName, QStringLiteral("ConvertGroup, ") + Text);
    return Text;
}

QString ConvertOverallGroup(int OverallRace, bool ForSpeech)
{
    if (RaceData == nullptr || OverallRaces == nullptr)
        return QString();
    const int Row = OverallRaces->RacePointer.GetValue(OverallRace);
    return ConvertGroup(RaceData->Name.GetValue(Row), RaceData->Group.GetValue(Row), RaceData->Method.GetValue(Row),
                        OverallRaces->RoundNo.GetValue(OverallRace), RaceData->SuperPole.GetValue(Row), ForSpeech);
}

// Builds the title from left to right, joining the user's spoken words from the preferences with
// the numbers of this entry. Text is cleared first, so it is empty when there is no race data.
void GetSpokenRaceName(int OverallRace, QString& Text)
{
    Text.clear();
    if (OverallRaces == nullptr || RaceData == nullptr)
        return;
    const int Row = OverallRaces->RacePointer.GetValue(OverallRace);
    const int Round = OverallRaces->RoundNo.GetValue(OverallRace);
    const QString Phonetic = RaceData->Phonetic.GetValue(Row);
    // A phonetic form of blanks alone counts as not given.
    Text = TrimText(Phonetic).isEmpty() ? RaceData->Name.GetValue(Row) : Phonetic;
    const QChar Group = RaceData->Group.GetValue(Row);
    if (RaceData->Method.GetValue(Row) != RACE_METHOD_ENDURO && Group != NoGroup)
        Text += u' ' + SpeechTextOf(&TPreferences::WavGroup) + u' ' + ConvertOverallGroup(OverallRace, true);
    if (!ClassGroupsIsFinalRound(Round)) {
        Text += QStringLiteral(", ") + SpeechTextOf(&TPreferences::WavRoundNumber) + u' ' + QString::number(Round);
    } else {
        Text += u' ' + SpeechTextOf(&TPreferences::WavFinal);
        // The first leg is not spoken as a leg: round NumberOfHeatRounds + 1 ends in the word for
        // the final, and the next round adds the word for a leg and 2.
        const int Leg = Round - NumberOfHeatRounds;
        if (Leg > 1)
            Text += u' ' + SpeechTextOf(&TPreferences::WavLeg) + u' ' + QString::number(Leg);
    }
    Text += QStringLiteral(", ") + SpeechTextOf(&TPreferences::WavRaceNumber) + u' '
            + QString::number(OverallToRaceNumberInRound(OverallRace, false));
}

int GetNextRoundOfClass(int OverallRace)
{
    // Answered before the tables are looked at, so it holds without a meeting too.
    if (OverallRace == 0)
        return 1;
    if (OverallRaces == nullptr || RaceData == nullptr)
        return 0;
    const int Races = OverallRaces->RacePointer.GetLength();
    if (OverallRace > Races)
        return OverallRaces->RoundNo.GetValue(Races);
    // The class name is compared exactly as written here, case and blanks included.
    const QString Class = RaceData->Name.GetValue(OverallRaces->RacePointer.GetValue(OverallRace));
    const int Round = OverallRaces->RoundNo.GetValue(OverallRace);
    // Further groups of the class in the same round are passed over: with the class at entries 3
    // and 4 in round 1 and at 9 in round 2, entry 3 gives 2.
    for (int Race = OverallRace + 1; Race <= Races; ++Race) {
        if (RaceData->Name.GetValue(OverallRaces->RacePointer.GetValue(Race)) == Class
            && OverallRaces->RoundNo.GetValue(Race) != Round)
            return OverallRaces->RoundNo.GetValue(Race);
    }
    return Round;
}

void DeleteEmptyMatchedRaces(const TResizeMatchDriverInfo& Match)
{
    // Going downwards keeps the row numbers in Match valid for the rows still to be visited,
    // should a deletion move later rows up.
    for (int Row = ClassGroupsRaceRows(); Row >= 1; --Row) {
        if (Match.Matches.GetValue(Row) && CountDriversInRace(Row) == 0)
            DeleteRace(Row, false);
    }
}

// Answers 0 when there is no race data or no row.
int GetMaxNumberHeats()
{
    int Most = 0;
    for (int Row = 1; Row <= ClassGroupsRaceRows(); ++Row)
        Most = std::max(Most, RaceData->NumberHeats.GetValue(Row));
    return Most;
}
