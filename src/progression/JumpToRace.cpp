#include "progression/JumpToRace.h"

#include "decoder/DecoderState.h"
#include "decoder/TransponderEmulation.h"
#include "decoder/TransponderTest.h"
#include "kit/tvAutoArrays.h"
#include "kit/tvCustomDialogForm.h"
#include "kit/tvDialogs.h"
#include "kit/tvLog.h"
#include "kit/tvSafeWrite.h"
#include "kit/tvUtilities.h"
#include "model/BackupDataArea.h"
#include "model/GlobalData.h"
#include "model/InstallationFolders.h"
#include "model/MainScreenView.h"
#include "model/Preferences.h"
#include "model/RaceClassTable.h"
#include "model/RunRaceTables.h"
#include "model/ShellServices.h"
#include "progression/ClassGroups.h"
#include "progression/DataFileDescriptions.h"
#include "progression/JumpToRaceForm.h"
#include "progression/NextRaceChoice.h"
#include "progression/RaceResultFile.h"
#include "progression/RaceTexts.h"
#include "results/ResultLists.h"
#include "setup/MeetingSetupServices.h"
#include "setup/RunningOrder.h"

#include <QDir>
#include <QFileInfo>
#include <memory>

uint16_t JumpToRaceRePrompt = JUMP_REPROMPT_OFF;

namespace {

const QString JumpToRaceUnit = QStringLiteral("SelectJumpToRace");


// Marks every item Matches takes as run by stored file FileName.
template <typename TMatch>
void MarkRun(QList<TJumpRaceItem>& Items, const QString& FileName, TMatch Matches)
{
    for (int i = 0; i < Items.size(); ++i) {
        if (!Matches(Items[i]))
            continue;
        Items[i].Run = true;
        Items[i].FileNumber = FileCodeToNumber(FileName);
        LogText(JumpToRaceUnit, QStringLiteral("Run %1").arg(i + 1));
    }
}

QStringList StoredFiles(const QString& Folder, const QString& Main, const QString& Ext)
{
    return QDir(Folder).entryList({Main + QLatin1Char('*') + Ext}, QDir::Files, QDir::Name | QDir::IgnoreCase);
}

// Sets the stored file of a run item aside under its ".BRS" name; false after telling why.
bool SetStoredFileAside(const TJumpRaceItem& Item)
{
    const QString FullName = JumpItemFile(Item);
    const QString FileName = QFileInfo(FullName).fileName();
    // The whole race, not its header only: its cars' results are what the lists may hold.
    std::unique_ptr<TResizeRunRace> Race;
    if (!Item.Practice)
        LoadRaceResult(Race, FullName, false, true);
    if (!PopupAskYesNo(QStringLiteral("Deleting file"), QStringLiteral("This race/practice has already been run!\r\n")
                                                            + QStringLiteral("Delete previous results - ") + FileName))
        return false;
    // An older set-aside copy of this name stays: the file takes the next free name. The move
    // is one step, so a failure leaves the file as it was.
    QString Error;
    if (SetResultFileAside(FullName, &Error).isEmpty()) {
        PopupError(QStringLiteral("Error renaming results file to backup: ") + Error);
        return false;
    }
    // The race's marks drop out: with its results cleared, the lists it held are offered for a
    // rebuild, which reads the race files left now that this one is set aside.
    if (Race && !Race->Drivers.empty())
        CheckResListsWithoutRace(*Race);
    // A race set aside is no longer one of the meeting's completed races: it is to be run again.
    if (MeetingRaces > 0)
        --MeetingRaces;
    return true;
}

} // namespace

QList<TJumpRaceItem> JumpToRaceItems()
{
    QList<TJumpRaceItem> Items;
    for (int i = 1; OverallRaces->RacePointer.GetValue(i) != 0; ++i) {
        const int Row = OverallRaces->RacePointer.GetValue(i);
        TJumpRaceItem Item;
        Item.ClassName = RaceData->Name.GetValue(Row).trimmed();
        Item.Group = RaceData->Group.GetValue(Row);
        Item.Round = OverallRaces->RoundNo.GetValue(i);
        Item.Practice = RaceData->ControlPractice.GetValue(Row);
        const QChar Method = RaceData->Method.GetValue(Row);
        Item.Text = QStringLiteral("%1: ").arg(Row, 2) + Item.ClassName + QLatin1Char(' ')
                    + ConvertGroup(Item.ClassName, Item.Group, Method, Item.Round, RaceData->SuperPole.GetValue(Row), false)
                    + QLatin1Char(' ') + GetRoundDescription(Item.Round, Method);
        LogText(JumpToRaceUnit, Item.Text);
        Items << Item;
    }
    for (const QString& Name : StoredFiles(SaveDirectory, RaceResultsMain, RaceResultsExt)) {
        std::unique_ptr<TResizeRunRace> Race;
        LoadRaceResult(Race, JoinPath(SaveDirectory, Name), true, true);
        if (!Race)
            continue;
        const QString ClassName = Race->Name.trimmed();
        MarkRun(Items, Name, [&](const TJumpRaceItem& Item) {
            return !Item.Practice && Item.ClassName == ClassName && Item.Group == Race->Group && Item.Round == Race->RndNo;
        });
    }
    const QString PracticeFolder = MeetingPracticeFolder();
    for (const QString& Name : StoredFiles(PracticeFolder, PracticeSessionsMain, PracticeSessionsExt)) {
        const QStringList Heading = PracticeFileHeading(JoinPath(PracticeFolder, Name));
        if (Heading.isEmpty())
            continue;
        const QString ClassName = Heading.value(0).trimmed();
        const int Round = Heading.value(1).trimmed().toInt();
        MarkRun(Items, Name, [&](const TJumpRaceItem& Item) {
            return Item.Practice && Item.ClassName == ClassName && Item.Round == Round;
        });
    }
    return Items;
}

int JumpToRacePreselect(const QList<TJumpRaceItem>& Items, int Next)
{
    if (Next <= 0 || Next > Items.size())
        return 1;
    if (!Items[Next - 1].Run)
        return Next;
    if (Next < Items.size() && !Items[Next].Run)
        return Next + 1;
    return 1;
}

QString JumpItemFile(const TJumpRaceItem& Item)
{
    if (Item.Practice)
        return JoinPath(MeetingPracticeFolder(), PracticeSessionsMain + NumberToFileCode(Item.FileNumber) + PracticeSessionsExt);
    return RaceResultFileName(SaveDirectory, Item.FileNumber);
}

bool JumpToRaceItem(const QList<TJumpRaceItem>& Items, int Position)
{
    if (Position < 1 || Position > Items.size())
        return false;
    const bool RunAgain = Items[Position - 1].Run;
    if (RunAgain && !SetStoredFileAside(Items[Position - 1]))
        return false;
    OverallRaceNumber = uint16_t(Position);
    LogTextNumber(JumpToRaceUnit, QStringLiteral("OverallRaceNumber="), Position);
    // A race to be run again has no result left to point a reload of the meeting (after a fault,
    // or from the setup screen) at it: the choice is kept for the reload. Any other choice is
    // found from the results as before, so a choice kept earlier goes.
    if (RunAgain)
        RecordNextRaceChoice(OverallRaceNumber);
    else
        ForgetNextRaceChoice();
    RefreshAfterChangeNextRace();
    if (LivePreferences != nullptr && LivePreferences->MasterSlaveOption == MASTER_SLAVE_MASTER)
        if (const auto Tell = SlaveRaceChange.Get())
            Tell(OverallRaceNumber);
    return true;
}

bool NextRaceClearedToRun()
{
    if (!MeetingDataLoaded || OverallRaces == nullptr || RaceData == nullptr || OverallRaceNumber < 1)
        return true;
    const QList<TJumpRaceItem> Items = JumpToRaceItems();
    if (OverallRaceNumber > Items.size() || !Items[OverallRaceNumber - 1].Run)
        return true;
    LogTextNumber(JumpToRaceUnit, QStringLiteral("Next race already run: "), OverallRaceNumber);
    if (!SetStoredFileAside(Items[OverallRaceNumber - 1]))
        return false;
    // As a run race chosen in the dialog: a reload finds the race to run again from the choice.
    RecordNextRaceChoice(OverallRaceNumber);
    return true;
}

void SelectJumpToRace()
{
    LogEnter(JumpToRaceUnit);
    if (!CheckMeetingDataSetUp())
        return;
    const QList<TJumpRaceItem> Items = JumpToRaceItems();
    // Freed here once its answers are read.
    const auto Form = std::make_unique<TJumpToRaceForm>(Items, JumpToRacePreselect(Items, OverallRaceNumber));
    Form->SetFreeOnClose(false);
    JumpToRaceRePrompt = JUMP_REPROMPT_OPEN;
    if (Form->ShowModal() != mrOk) {
        LogText(JumpToRaceUnit, QStringLiteral("Cancel selected"));
        JumpToRaceRePrompt = JUMP_REPROMPT_OFF;
        return;
    }
    LogText(JumpToRaceUnit, QStringLiteral("Ok selected"));
    JumpToRaceRePrompt = Form->RePromptChecked() ? JUMP_REPROMPT_AFTER_RACE : JUMP_REPROMPT_OFF;
    LogTextNumber(JumpToRaceUnit, QStringLiteral("Re-prompt: "), JumpToRaceRePrompt);
    const int Chosen = Form->ChosenItem();
    if (Chosen == 0) {
        PopupError(QStringLiteral("No race selected."));
        return;
    }
    JumpToRaceItem(Items, Chosen);
}

void RefreshAfterChangeNextRace()
{
    LogEnter(QStringLiteral("RefreshAfterChangeNextRace"));
    RaceDirectorCalled = false;
    const TTransponderTestSession* Test = OpenTransponderTest();
    if (Test != nullptr && Test->Option == QChar(TRANSPONDER_TEST_QUICK)) {
        AddStatusBarMessage(QStringLiteral("Updating quick transponder test..."), QString());
        FillTransponderTestGrid();
        AddStatusBarMessage(QStringLiteral("Updated quick transponder test"), QString());
    }
    if (TransponderEmulationActive)
        UpdateTransponderEmulation(false);
    RearmMainScreenChecks();
    ClockTickCounter = -1;
    SetupServices().UpdateCurrentResults(false);
    UpdateMainScreen();
}

TSeam<std::function<void(uint16_t OverallRace)>> SlaveRaceChange;
