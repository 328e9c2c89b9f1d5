#include "progression/DriverNames.h"

#include "kit/tvCommaText.h"
#include "kit/tvDialogs.h"
#include "kit/tvLog.h"
#include "kit/tvUtilities.h"
#include "kit/tvVariableBinding.h"
#include "kit/tvWaitBox.h"
#include "model/DatabaseTables.h"
#include "model/GlobalData.h"
#include "model/InstallationFolders.h"
#include "model/DataLinesAndTexts.h"
#include "model/Preferences.h"
#include "model/RunRaceTables.h"
#include "model/ShellServices.h"
#include "model/WorkingTables.h"
#include "progression/ClassGroups.h"
#include "progression/FinishingPositions.h"
#include "progression/RaceResultFile.h"
#include "progression/RequestData.h"
#include "progression/RequestDialogs.h"
#include "results/DriverPointScores.h"
#include "setup/DriverDatabaseFile.h"
#include "setup/MeetingSetupServices.h"

#include <QFile>
#include <QFileInfo>
#include <QList>
#include <memory>

namespace {

const QString EntryQuestion = QStringLiteral("Entry of driver name");
const QString EntryButtons = QStringLiteral("Enter manually,Choose from entries,Choose from Database,Close");
const QString DriverNamesCrLf = QStringLiteral("\r\n");

// Numbered messages of the rename.
constexpr int MessageNamesChanged = 8;
constexpr int MessageNoRaceResults = 49;
constexpr int MessageAlreadyInRace = 50;
constexpr int MessageAlreadyInEntries = 51;

// The answer buttons of the entry question, by their position.
enum TEntryButton { EnterManually = -1, ChooseFromEntries = -2, ChooseFromDatabase = -3 };

// The entry question: TypedPrompt and TypedCaption are the typed name's request. A question
// closed without a button counts as Close.
QString AskDriverName(const QString& Caption, const QString& TypedPrompt, const QString& TypedCaption)
{
    switch (PopupAskButtons(Caption, EntryQuestion, EntryButtons)) {
    case EnterManually: {
        QString Name;
        RequestData(TypedPrompt, TypedCaption, QLatin1Char('T'), Name);
        return Name;
    }
    case ChooseFromEntries:
        return WhatDriverName(NamesFromEntries, 0);
    case ChooseFromDatabase:
        return WhatDriverName(NamesFromDatabase, 0);
    default:
        return NoTextGiven;
    }
}

// A name that may be searched for and written: given, and not blank (a blank one would match
// every empty slot and record).
bool IsDriverName(const QString& Name) { return Name != NoTextGiven && !TrimText(Name).isEmpty(); }

QString ConfirmationText(const QString& OldName, const QString& NewName)
{
    return QStringLiteral("Change Driver: ") + TrimText(OldName) + QStringLiteral(" to: ") + NewName + DriverNamesCrLf +
           QStringLiteral("This will search and attempt to change the driver's name:") + DriverNamesCrLf +
           QStringLiteral("in race results in the current meeting (will fail if the new name already exists), ") + DriverNamesCrLf +
           QStringLiteral("in current entries (will fail if the new name already exists), ") + DriverNamesCrLf +
           QStringLiteral("in the loaded Database (will create a duplicate entry if the new name already exists),") + DriverNamesCrLf +
           QStringLiteral("and in any ") + LivePreferences->DescriptionDriverPScore +
           QStringLiteral(" (will create a duplicate entry if the new name already exists)");
}

// One rename: the names as given, and their normal forms.
struct TRename {
    QString OldName, NewName;
    QString OldKey, NewKey;
};

void RenameInRaceResults(TWaitBox& Wait, const TRename& Rename)
{
    Wait.SetText(QStringLiteral("Checking race results..."));
    const QStringList Files = RaceResultFilesIn(SaveDirectory);
    if (Files.isEmpty()) {
        ShowMeetingNotice(MessageNoRaceResults, QString());
        return;
    }
    const int Cars = LivePreferences->MaximumCarsInRace;
    // Every race of the driver is saved again: the standings follow once, after the last.
    const TStoredResultsBatch OneRefresh;
    for (const QString& File : Files) {
        const QString Name = QFileInfo(File).fileName();
        Wait.SetText(QStringLiteral("Checking race results: ") + Name);
        std::unique_ptr<TResizeRunRace> Race;
        // A file that did not read whole is left as it is: written back, it would lose what the
        // read missed. Its own message has told the user.
        if (!LoadRaceResult(Race, File, false, true))
            continue;
        GetPos(0, false, false, Race.get());
        AdjustResultFile = JoinPath(SaveDirectory, Name);
        TResizeString& Names = Race->Drivers[0]->Name;
        int Refusals = 0;
        for (int Car = 1; Car <= Cars; ++Car)
            if (TrimUpper(Names.GetValue(Car)) == Rename.NewKey) {
                ShowMeetingNotice(MessageAlreadyInRace, TrimText(Rename.NewName) + QStringLiteral(", ") + Name);
                ++Refusals;
            }
        if (Refusals > 0)
            continue;
        bool Renamed = false;
        for (int Car = 1; Car <= Cars; ++Car)
            if (TrimUpper(Names.GetValue(Car)) == Rename.OldKey) {
                Names.SetValue(Car, Rename.NewName);
                Renamed = true;
            }
        if (Renamed) {
            QString Saved;
            ResaveStoredRace(*Race, Saved);
        }
    }
}

// True when a driver of Row's class (every row of it) has the normal name Key.
bool ClassHasDriver(int Row, const QString& Key)
{
    TResizeTempDriver List;
    TResizeMatchDriverInfo Match;
    GetDrivers(uint16_t(Row), 1, false, true, true, List, Match);
    for (int Driver = 1; Driver <= List.NoDrivers; ++Driver)
        if (TrimUpper(List.DriverData.Name.GetValue(Driver, 1)) == Key)
            return true;
    return false;
}

void RenameInEntries(TWaitBox& Wait, const TRename& Rename)
{
    Wait.SetText(QStringLiteral("Checking entries..."));
    const int Cars = LivePreferences->MaximumCarsInRace;
    // Every slot is judged on the entries as they were before this rename, so that a driver
    // held in two rows of one class (promoted) is not refused in the second row because the
    // first already took the new name.
    QList<QPair<int, int>> ToRename;
    for (int Row = 1; Row <= RaceData->Name.GetLength() && !TrimText(RaceData->Name.GetValue(Row)).isEmpty(); ++Row)
        for (int Slot = 1; Slot <= Cars; ++Slot) {
            if (TrimUpper(RaceEntries->Name.GetValue(Row, Slot)) != Rename.OldKey)
                continue;
            if (ClassHasDriver(Row, Rename.NewKey))
                ShowMeetingNotice(MessageAlreadyInEntries, QStringLiteral(" Driver ") + Rename.NewName);
            else
                ToRename.append({Row, Slot});
        }
    for (const auto& [Row, Slot] : ToRename)
        RaceEntries->Name.SetValue(Row, Slot, Rename.NewName);
    if (ToRename.isEmpty())
        return;
    SetupServices().SaveEntries();
    // The main window names the next race's drivers (its grid, marshals and details): they follow
    // the rename at once.
    UpdateMainScreen();
}

void RenameInDatabase(TWaitBox& Wait, const TRename& Rename)
{
    if (!DatabaseLoaded)
        return;
    Wait.SetText(QStringLiteral("Checking Database..."));
    TResizeString& Names = DriverDatabase->DriverData.Name;
    bool Renamed = false;
    for (int Driver = 1; Driver <= DbDriverCount; ++Driver)
        if (TrimUpper(Names.GetValue(Driver)) == Rename.OldKey) {
            Names.SetValue(Driver, Rename.NewName);
            Renamed = true;
        }
    if (Renamed)
        SaveDatabase();
}

void RenameInPointScores(TWaitBox& Wait, const TRename& Rename)
{
    const QString Description = LivePreferences->DescriptionDriverPScore;
    for (int Score = 1; Score <= LivePreferences->SelectedDriverPScore.GetLength(); ++Score) {
        Wait.SetText(QStringLiteral("Checking ") + Description + QStringLiteral(": ") + NumberToFileCode(uint16_t(Score)));
        if (QFile::exists(DriverPointScoreFileName(uint16_t(Score))))
            DpsUpdate(QLatin1Char('R'), uint16_t(Score), 0, Rename.NewName, Rename.OldName);
    }
}

}  // namespace

QString EnterDriverName(const QString& Caption)
{
    return AskDriverName(Caption, Caption, QStringLiteral("Enter Driver Name"));
}

void ChangeName()
{
    const QString LogName = QStringLiteral("ChangeName");
    LogEnter(LogName);
    TWaitBox Wait(QStringLiteral("Changing Name..."));
    const QString TypedCaption = QStringLiteral("Changing Name");
    for (;;) {
        TRename Rename;
        Rename.OldName = AskDriverName(QStringLiteral("Enter driver's name to be changed"),
                                       QStringLiteral("Name to be changed FROM:"), TypedCaption);
        if (!IsDriverName(Rename.OldName))
            break;
        Rename.NewName = AskDriverName(QStringLiteral("Enter driver's new name"), QStringLiteral("Name to be changed To:"),
                                       TypedCaption);
        if (!IsDriverName(Rename.NewName))
            break;
        if (!PopupAskYesNo(QStringLiteral("Change Driver's Name"), ConfirmationText(Rename.OldName, Rename.NewName)))
            continue;
        Rename.OldKey = TrimUpper(Rename.OldName);
        Rename.NewKey = TrimUpper(Rename.NewName);
        RenameInRaceResults(Wait, Rename);
        RenameInEntries(Wait, Rename);
        RenameInDatabase(Wait, Rename);
        RenameInPointScores(Wait, Rename);
        ShowMeetingNotice(MessageNamesChanged, QString());
    }
    LogExit(LogName);
}
