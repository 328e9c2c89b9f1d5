/*
 * Sorts the entries of chosen classes, and numbers or deletes entries across the meeting. The sort
 * commands take race rows from the chooser; most hand them to ArrangeDrivers, while the results
 * sort goes through SortReplace. The numbering and deleting commands walk RaceData from row 1 and
 * change RaceEntries, or have the caller's function delete from it. A redraw of the setup screen
 * follows the changes, and RearrangeRacesChoice is the one value kept here between commands.
 */
#include "setup/EntrySorting.h"

#include "kit/tvCommaText.h"
#include "model/DataLinesAndTexts.h"
#include "kit/tvCustomDialogForm.h"
#include "kit/tvDialogs.h"
#include "kit/tvLog.h"
#include "kit/tvVariableBinding.h"
#include "model/DatabaseTables.h"
#include "model/GlobalData.h"
#include "model/InstallationFolders.h"
#include "model/Preferences.h"
#include "model/WorkingTables.h"
#include "setup/ArrangeDrivers.h"
#include "setup/MeetingSetupServices.h"
#include "setup/RaceRows.h"

#include <QPointer>
#include <algorithm>

int RearrangeRacesChoice = 1;

namespace {

// A fee this small counts as none.
constexpr double ZeroFee = 0.005;
constexpr int ChooserCancelled = 0;
constexpr int EntrySortingRoundCancelled = 255;

// The loops here run from row 1 while this holds, so rows after the first blank class name are not
// reached.
bool HasClassName(int Row) { return !RaceData->Name.GetValue(Row).trimmed().isEmpty(); }

// The highest slot of Row that holds a driver; 0 when none.
int LastUsedSlot(int Row)
{
    // Searched from the top, so gaps below the last driver stay inside the range; a name of blanks
    // counts as empty. Drivers in slots 1 and 4 give 4.
    for (int Slot = RaceEntries->Name.GetLength(Row); Slot >= 1; --Slot) {
        if (!RaceEntries->Name.GetValue(Row, Slot).trimmed().isEmpty())
            return Slot;
    }
    return 0;
}

// The chooser's rows, without the closing 0; empty when cancelled.
QList<int> ChooseRows(const QString& Options, int& Races)
{
    QList<int> Chosen = SetupServices().GetRaceNumber(Options, Races);
    QList<int> Rows;
    for (int Row : Chosen) {
        if (Row == ChooserCancelled)
            break;
        Rows << Row;
    }
    return Rows;
}

QList<int> ChooseRows(const QString& Options)
{
    int Races = 0;
    return ChooseRows(Options, Races);
}

// Runs ArrangeDrivers for each chosen row, no more often than there are race rows.
void ArrangeChosen(const QList<int>& Rows, QChar Mode, int Option, int OrderCode)
{
    const int Limit = RaceRowCount();
    for (int k = 0; k < Rows.size() && k < Limit; ++k)
        ArrangeDrivers(uint16_t(Rows[k]), Mode, Option, OrderCode, false);
}

// The two questions of the skill and ID#3 sorts: the order code, 0 when cancelled.
int AskOrderCode(const QString& Caption, const QString& Question, const QString& Answers)
{
    const int Best = PopupAskButtons(Caption, Question, Answers);
    // The answers count down from -1 at the first button. Anything but the first two ends the
    // questions with 0, which is not one of the order codes.
    if (Best != -1 && Best != -2)
        return 0;
    const int Group = PopupAskButtons(Caption, QStringLiteral("In which group are the best drivers to be placed?"),
                                      QStringLiteral("\"Top\" group,\"Bottom\" group,Cancel"));
    if (Group != -1 && Group != -2)
        return 0;
    // The units digit holds the first answer, the tens digit the second: the first button and
    // "Bottom" give 11, the second button and "Top" give 12 + 10 = 22.
    return (Best == -1 ? 11 : 12) + (Group == -1 ? 10 : 0);
}

// The sorts of several classes that ask for the order first; refreshed even when cancelled.
void SortSeveralByOrder(const QString& LogName, QChar Mode, const QString& Caption, const QString& Question,
                        const QString& Answers)
{
    LogEnter(LogName);
    const QList<int> Rows = ChooseRows(QStringLiteral("CL"));
    if (!Rows.isEmpty()) {
        const int OrderCode = AskOrderCode(Caption, Question, Answers);
        if (OrderCode != 0)
            ArrangeChosen(Rows, Mode, 0, OrderCode);
    }
    RefreshMeetingScreen(true);
    LogExit(LogName);
}

// The sorts of one class without questions; with the chooser's "N" the races choice is its answer.
void SortOneClass(const QString& LogName, const QString& Options, QChar Mode, int Option)
{
    LogEnter(LogName);
    int Races = RearrangeRacesChoice;
    const QList<int> Rows = ChooseRows(Options, Races);
    if (Rows.isEmpty())
        return;
    // Stored after the cancel check, so a cancelled chooser leaves the previous choice alone. With
    // an answer of 3, ArrangeDrivers gets Option 3 instead of the caller's 0.
    if (Options.contains(QLatin1Char('N'))) {
        RearrangeRacesChoice = Races;
        Option = Races;
    }
    ArrangeDrivers(uint16_t(Rows.first()), Mode, Option, 0, false);
    RefreshMeetingScreen(true);
    LogExit(LogName);
}

} // namespace

void SortDriversRandomly()
{
    SortOneClass(QStringLiteral("SortDriversRandomlyClick"), QStringLiteral("C"), QLatin1Char(ArrangeRandomly), 1);
}

void SortDriversRearrange()
{
    SortOneClass(QStringLiteral("SortDriversRearrangeClick"), QStringLiteral("CN"), QLatin1Char(ArrangeSpread), 0);
}

void SortDriversByPractice()
{
    SortOneClass(QStringLiteral("SortDriversByPracticeClick"), QStringLiteral("C"), QLatin1Char(ArrangeByPractice), 0);
}

void SortDriversFreqResolutionSpread()
{
    LogEnter(QStringLiteral("SortDriversFreqResolutionClick"));
    const QList<int> Rows = ChooseRows(QStringLiteral("CL"));
    for (int Row : Rows) {
        if (Rows.isEmpty() || TrimUpper(RaceData->Name.GetValue(Row)) != TrimUpper(RaceData->Name.GetValue(Rows.first())))
            continue;
        TResizeTempDriver List;
        TResizeMatchDriverInfo Match;
        SetupServices().GetDrivers(uint16_t(Row), 1, true, false, List, Match);
        if (Match.Drivers == 0) {
            SetupServices().CheckCommandRequirement(QLatin1Char('I'), 0);
            return;
        }
    }
    LogExit(QStringLiteral("SortDriversFreqResolutionClick"));
}

void SortDriversBySkill()
{
    SortSeveralByOrder(QStringLiteral("SortDriverBySkillClick"), QLatin1Char(ArrangeBySkill), QStringLiteral("Sort by Skill"),
                       QStringLiteral("Skill is a number from 1 to 10 - which is to be regarded as the highest skill level?"),
                       QStringLiteral("10 is best,1 is best,Cancel"));
}

void SortByID3()
{
    SortSeveralByOrder(QStringLiteral("SortByID3Click"), QLatin1Char(ArrangeByID3),
                       QStringLiteral("Sort by ") + LivePreferences->DescriptionID3,
                       QStringLiteral("Which is to be regarded as the highest level for sorting?"),
                       QStringLiteral("Large numbers are best,Small numbers are best,Cancel"));
}

void SortByID1()
{
    LogEnter(QStringLiteral("SortByID1MenuClick"));
    ArrangeChosen(ChooseRows(QStringLiteral("CL")), QLatin1Char(ArrangeByID1), 0, 0);
    RefreshMeetingScreen(true);
    LogExit(QStringLiteral("SortByID1MenuClick"));
}

// Asks for the round only when SortHeatsBeforeRoundNumbers has entries. Without them the sort uses
// the round after the last heat round, 5 when NumberOfHeatRounds is 4, and Variant falls back to
// 0.
void SortDriversByResults(int Variant)
{
    LogEnter(QStringLiteral("SortDriverByResultClick"));
    const QList<int> Rows = ChooseRows(QStringLiteral("C"));
    if (Rows.isEmpty())
        return;
    TMeetingSetupServices& Services = SetupServices();
    const int Row = Rows.first();
    // Opening comes last in this chain, so no job is opened unless FrequencyResolution is 'P' and
    // the BRCA option is off. If OpenFrequencyChangesJob answers false, the sort still runs,
    // without a job.
    const bool WithJob = LivePreferences->FrequencyResolution == QLatin1Char('P') && !LivePreferences->FrequencyResolutionBRCA &&
                         Services.OpenFrequencyChangesJob(Row);
    bool Sort = true;
    int Round = NumberOfHeatRounds + 1;
    if (LivePreferences->SortHeatsBeforeRoundNumbers.GetLength() > 0) {
        Round = Services.GetRound(OverallRaces->RoundNo.GetValue(OverallRaceNumber), QStringLiteral(" "));
        Sort = Round != EntrySortingRoundCancelled;
    } else {
        Variant = 0;
    }
    if (Sort)
        Services.SortReplace(Row, Variant, WithJob, Round);
    // Closed before the cancel check: the job was opened ahead of the round question and would
    // otherwise stay open after a cancel.
    if (WithJob)
        Services.CloseFrequencyChangesJob();
    if (!Sort)
        return;
    RefreshMeetingScreen(true);
    LogExit(QStringLiteral("SortDriverByResultClick"));
}

void SortToolButton()
{
    if (!MeetingDataLoaded) {
        PopupError(QStringLiteral("No meeting has been setup.\r\nUse \"New\" or \"Load\" to setup a meeting"));
        return;
    }
    SortDriversByResults(0);
}

// The counter also moves on for empty slots below the last driver, but not for rows left out. With
// Start 100 and drivers in slots 1 and 3, they get 100 and 102, and the next included row starts
// at 103.
void AllocateID1(uint32_t Start, TID1Range Range, int ChosenRow)
{
    const QString ChosenClass = TrimUpper(RaceData->Name.GetValue(ChosenRow));
    uint32_t Counter = Start;
    for (int Row = 1; HasClassName(Row); ++Row) {
        // AllRaces takes every row whatever ChosenRow is; AllocateDriversID1 passes 0 then.
        const bool Included = Range == TID1Range::AllRaces || (Range == TID1Range::OneRace && Row == ChosenRow) ||
                              (Range == TID1Range::Class && TrimUpper(RaceData->Name.GetValue(Row)) == ChosenClass);
        if (!Included)
            continue;
        const int Last = LastUsedSlot(Row);
        for (int Slot = 1; Slot <= Last; ++Slot, ++Counter) {
            if (!RaceEntries->Name.GetValue(Row, Slot).trimmed().isEmpty())
                RaceEntries->ID1.SetValue(Row, Slot, int32_t(Counter));
        }
    }
}

void AllocateDriversID1()
{
    LogEnter(QStringLiteral("AllocateDriversID1Click"));
    const int Which = PopupAskButtons(QStringLiteral("Fill ID values"), QStringLiteral("Fill ID values"),
                                      QStringLiteral("All races,all races in Class,one Race,Cancel"));
    if (Which != -1 && Which != -2 && Which != -3)
        return;
    // Signed, so that a negative answer can be refused before the cast to unsigned.
    int32_t Start = 0;
    if (!SetupServices().RequestData(QStringLiteral("Start filling ID's with:"), QStringLiteral("Enter ID"), QLatin1Char('I'),
                                     TtvBinding(Start)) ||
        Start < 0)
        return;
    TID1Range Range = TID1Range::AllRaces;
    int Chosen = 0;
    if (Which != -1) {
        Range = Which == -2 ? TID1Range::Class : TID1Range::OneRace;
        const QList<int> Rows = ChooseRows(Range == TID1Range::Class ? QStringLiteral("C") : QStringLiteral(" "));
        if (Rows.isEmpty())
            return;
        Chosen = Rows.first();
    }
    // QPointer turns null if the box is destroyed during the filling, so CloseLock is not called
    // on a dead object.
    QPointer<TCustomDialogForm> Lock = PopupLock(QStringLiteral("Filling IDs"), false);
    AllocateID1(uint32_t(Start), Range, Chosen);
    RefreshMeetingScreen(true);
    if (Lock)
        Lock->CloseLock();
    LogExit(QStringLiteral("AllocateDriversID1Click"));
}

// Slots are scanned up to MaximumCarsInRace without looking at names, so an ID1 left in a nameless
// slot counts as taken. With no ID anywhere the answer is 1.
uint32_t GetNextID()
{
    LogEnter(QStringLiteral("GetNextID"));
    // Held wide: numbers above 65535 must not wrap into ones already handed out.
    uint32_t Largest = 0;
    if (DatabaseLoaded && DriverDatabase != nullptr) {
        const TResizeDatabaseDriver& Drivers = DriverDatabase->DriverData;
        // Negative values are raised to 0 before the cast; -1 would otherwise become 4294967295
        // and the final + 1 would wrap to 0.
        for (int Record = 1; Record <= Drivers.Name.GetLength(); ++Record)
            Largest = std::max(Largest, uint32_t(std::max(Drivers.ID1.GetValue(Record), 0)));
    }
    for (int Row = 1; HasClassName(Row); ++Row) {
        for (int Slot = 1; Slot <= LivePreferences->MaximumCarsInRace; ++Slot)
            Largest = std::max(Largest, uint32_t(std::max(RaceEntries->ID1.GetValue(Row, Slot), 0)));
    }
    return Largest + 1;
}

void FollowingID(int Row, int Slot)
{
    LogEnter(QStringLiteral("FollowingIDClick"));
    if (!SetupServices().CheckCommandRequirement(QLatin1Char('V'), 0))
        return;
    RaceEntries->ID1.SetValue(Row, Slot, int32_t(GetNextID()));
    RefreshMeetingScreen(true);
}

int DeleteDriversWithZeroFees(const std::function<void(int Row, int Slot)>& DeleteADriver)
{
    LogEnter(QStringLiteral("DeleteDriverZeroFeeClick"));
    if (!PopupAskYesNo(QStringLiteral("Deleting zero entry fees"),
                       QStringLiteral("Delete ALL drivers in current entries with zero entry fees?")))
        return 0;
    int Deleted = 0;
    for (int Row = 1; HasClassName(Row); ++Row) {
        for (int Slot = LastUsedSlot(Row); Slot >= 1; --Slot) {
            // The limit itself and negative fees count as none: 0.00 goes, 0.01 stays. Empty slots
            // are passed over and not counted.
            if (RaceEntries->Name.GetValue(Row, Slot).trimmed().isEmpty() || RaceEntries->EntryFees.GetValue(Row, Slot) > ZeroFee)
                continue;
            DeleteADriver(Row, Slot);
            ++Deleted;
        }
    }
    RefreshMeetingScreen(Deleted > 0);
    LogExit(QStringLiteral("DeleteDriverZeroFeeClick"));
    return Deleted;
}
