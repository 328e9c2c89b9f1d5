#include "setup/TestMeeting.h"
#include "setup/TurnDialFrequency.h"

#include "kit/tvCustomDialogForm.h"
#include "kit/tvDialogs.h"
#include "kit/tvModalResult.h"
#include "kit/tvLayoutFile.h"
#include "kit/tvLog.h"
#include "kit/tvTranslation.h"
#include "kit/tvWindowUtilities.h"
#include "model/DatabaseTables.h"
#include "model/EntriesFile.h"
#include "model/EntriesTables.h"
#include "model/GlobalData.h"
#include "model/InstallationFolders.h"
#include "model/PreferenceSets.h"
#include "model/Preferences.h"
#include "model/ShellServices.h"
#include "setup/ScreenWords.h"
#include "model/RaceClassTable.h"
#include "setup/MeetingFolder.h"
#include "setup/MeetingSetupServices.h"
#include "setup/MeetingsScreen.h"
#include "setup/RaceRows.h"

#include <QDir>
#include <algorithm>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPoint>
#include <QPointer>
#include <QPushButton>
#include <QSpinBox>
#include <QFile>

namespace {

const QString TestMeetingLogName = QStringLiteral("TestMeeting");

constexpr int TestRows = 5;
constexpr int TestDriversPerRow = 8;
constexpr int TestRaceMinutes = 2;
constexpr int TestClubSetNumbers = 5;
// Where the note on the test meeting opens: the screen's top left corner.
constexpr QPoint TestMeetingNoteCorner(1, 1);

// The frequencies of the sample drivers, row by row, slot by slot.
const char* const TestFrequencies[TestRows][TestDriversPerRow] = {
    {"10", "12", "14", "16", "18", "20", "22", "24"},
    {"26", "28", "30", "32", "34", "36", "40A", "40C"},
    {"40E", "40G", "40I", "40K", "40M", "40O", "40Q", "40S"},
    {"40U", "40W", "40Z", "61", "62", "63", "64", "65"},
    {"66", "67", "68", "69", "70", "71", "72", "73"}};

// Names the setup screen's tabs as they read in the preference set's words.
QString TestMeetingText(const TPreferences& P)
{
    return QStringLiteral(
    "A small test meeting has been set up for you.\r\n\r\nThe current screen shows the race data for each race, "
    "e.g. race name, the race duration, etc..\r\n\r\nTwo classes have been setup, with one having 4 groups. As an "
    "example, the first line shows a class of \"My First Class\", group A, using Heads Up/Grid start (all drivers "
    "starting on the race start sound), the first lap will count as lap 1, Finals method in use (a meeting with say 3 "
    "heats/qualifiers) and one main/final), 2 minutes duration, with a minimum lap time 3 seconds, with 3 "
    "heats/qualifiers and one main/final.\r\n\r\nIf you click on \"") + MeetingSetupTabCaption(P) + QStringLiteral("\" you will see the \"overall\" "
    "picture of the meeting - normally all that is required to do on this screen is to just check the meeting is as "
    "required, but it allows a meeting to be configured so as to not run races in various rounds, to run races in a "
    "different order, etc. etc..\r\n\r\nClicking on \"") + DriversSetupTabCaption(P) + QStringLiteral("\" will display drivers that have been setup for "
    "you - for example, the first line shows a driver, \"My Driver 1\", with 3 frequencies of 10,12, and 14, and using "
    "10.\r\n\r\nClicking on \"OK\" will close the screen and you can then start a race.");
}

// The sample's driver number of a row and slot: the numbers run on, except that the fifth of
// row 4 is 39 and the last row starts at 41.
int TestDriverNumber(int Row, int Slot)
{
    if (Row == 4 && Slot == 5)
        return 39;
    if (Row == 5)
        return 40 + Slot;
    return (Row - 1) * TestDriversPerRow + Slot;
}

// The note on the test meeting: left open for reading while the meeting is set up, in the
// screen's top left corner, where it leaves the race data beside it to be seen.
void ShowTestMeetingNote(const QString& Text)
{
    LogText(TestMeetingLogName, QStringLiteral("ShowTestMeetingNote"));
    PopupDisplayAt(QStringLiteral("Setup Test Meeting"), Text, TestMeetingNoteCorner);
}

bool MeetingHasUnsavedChanges()
{
    return MeetingDataLoaded && SetupMeetingsForm && SetupMeetingsForm->GetFormHasChanged();
}

bool FolderHoldsMeeting(const QString& Folder)
{
    return QDir(Folder).exists() && !QDir(Folder).entryList(QDir::Files | QDir::NoDotAndDotDot).isEmpty();
}

void SetMeetingFolders(const QString& Folder)
{
    SaveDirectory = Folder;
    MeetingReportsDirectory = Folder + QLatin1Char('/') + FileOutput;
}

} // namespace

bool SetupTestMeeting(bool DeveloperMode)
{
    LogText(TestMeetingLogName, QStringLiteral("SetupTestMeeting"));
    if (MeetingHasUnsavedChanges()
        && !PopupAskYesNo(QStringLiteral("Discard changes"), QStringLiteral("Discard changes to Races Entries?")))
        return false;
    const QString Folder = SaveResultsRoot + QLatin1Char('/') + TestMeetingFolderName;
    // The folder may hold a meeting the operator has raced since: it would be overwritten on save.
    if (FolderHoldsMeeting(Folder)
        && !PopupAskYesNo(QStringLiteral("Setup Test Meeting"),
                          QStringLiteral("The folder already holds a meeting, replace it with the test meeting?\r\n")
                              + Folder))
        return false;
    // The meeting replaced takes its races with it: left in the folder they would be read back as
    // races of the test meeting, and its standings and next race with them.
    if (const QStringList NotSetAside = SetupServices().SetResultsAside(Folder); !NotSetAside.isEmpty()) {
        PopupError(QStringLiteral("The race results of the meeting in the folder could not be set aside, the test "
                                  "meeting is not set up:\r\n")
                   + NotSetAside.join(QStringLiteral("\r\n")));
        return false;
    }
    SetMeetingFolders(Folder);
    SetupServices().InitEnt(false);

    for (int Row = 1; Row <= TestRows; ++Row) {
        RaceData->Name.SetValue(Row, Row < TestRows ? QStringLiteral("My First Class") : QStringLiteral("My Second Class"));
        RaceData->Group.SetValue(Row, Row < TestRows ? QChar(u'A' + (Row - 1)) : QChar(u'A'));
        RaceData->DefaultHeatTime.SetValue(Row, TestRaceMinutes);
        RaceData->DefaultFinalTime.SetValue(Row, TestRaceMinutes);
        RaceData->MinLap.SetValue(Row, TestRaceMinutes);
        for (int Slot = 1; Slot <= TestDriversPerRow; ++Slot) {
            RaceEntries->Name.SetValue(Row, Slot, QStringLiteral("My Driver %1").arg(TestDriverNumber(Row, Slot)));
            RaceEntries->Frequencies.SetValue(Row, Slot, 1, QString::fromLatin1(TestFrequencies[Row - 1][Slot - 1]));
            RaceEntries->FreqUsed.SetValue(Row, Slot, 1);
            // Listed frequencies, as the welcome text describes them, so clashes are checked.
            RaceEntries->FreqBand1.SetValue(Row, Slot, FixedFrequenciesBand);
            RaceEntries->FreqBand2.SetValue(Row, Slot, 0);
        }
    }
    RaceEntries->Frequencies.SetValue(1, 1, 2, QStringLiteral("12"));
    RaceEntries->Frequencies.SetValue(1, 1, 3, QStringLiteral("14"));
    if (DeveloperMode) {
        for (int Row = 1; Row <= 2; ++Row) {
            for (int Slot = 1; Slot <= TestDriversPerRow; ++Slot)
                RaceEntries->AMBrc.SetValue(Row, Slot, Row * 1000000 + Slot);
            for (int n = 1; n <= TestClubSetNumbers; ++n)
                LivePreferences->AMBrcNumbers.SetValue(Row, n, Row * 1000000 + n);
        }
    }

    MeetingDataLoaded = true;
    ShowMeetingsScreen(false, false);
    SetupRaceByRaceData();
    // Shown once the screen it tells about is there, in front of it; the keys stay with the screen.
    ShowTestMeetingNote(TestMeetingText(*LivePreferences));
    // The sample goes to its folder at once: until the operator changes it there is nothing to
    // discard (New, Load and Cancel ask nothing) and the folder reloads it. Unsaved, it counts
    // as a change as any other.
    QDir().mkpath(Folder);
    const bool Saved = SetupServices().SaveEntriesInFolder(Folder);
    RefreshMeetingScreen(!Saved);
    if (Saved && SetupMeetingsForm)
        SetupMeetingsForm->SetChangesMade(0);
    SavePreferences();
    WriteMeetingIni();
    // The main window shows the new meeting's figures and date at once, not the old one's.
    UpdateMainScreen();
    return true;
}

bool ApplyWizardAnswers(const TWizardAnswers& Answers)
{
    LogText(TestMeetingLogName, QStringLiteral("ApplyWizardAnswers"));
    const QString Name = Answers.Folder.trimmed();
    // The name becomes a path: it must name one folder right below the results root.
    if (Name.isEmpty() || Name.contains(QLatin1Char('\\')) || Name.contains(QLatin1Char('/'))
        || Name.contains(QLatin1Char(':')) || Name.contains(QStringLiteral(".."))) {
        PopupError(QStringLiteral("No folder setup to save results"));
        return false;
    }
    const QString Folder = SaveResultsRoot + QLatin1Char('/') + Name;
    if (QFile::exists(EntriesFileName(Folder))) {
        PopupError(EntriesExistInFolderText(Folder));
        return false;
    }
    if (!QDir().mkpath(Folder) || !QDir::setCurrent(Folder)) {
        PopupError(QStringLiteral("Unable to use directory: ") + Folder);
        return false;
    }
    SetMeetingFolders(Folder);
    WriteMeetingIni();
    LivePreferences->SortHeatsBeforeRoundNumbers.Clear();
    LivePreferences->SortHeatsBeforeRoundNumbers.SetValue(1, Answers.ResortBeforeRound);
    SavePreferences();

    SetupServices().InitEnt(false);
    int Row = 0;
    for (int Class : Answers.Classes) {
        ++Row;
        DriverDatabase->RaceClass.CopyTo(uint16_t(Class), uint16_t(Row), RaceData);
        RaceData->Group.SetValue(Row, QChar(u' '));
        RaceData->DefaultHeatTime.SetValue(Row, Answers.Duration);
        RaceData->NumberHeats.SetValue(Row, Answers.Heats);
        RaceData->NumberFinals.SetValue(Row, Answers.Finals);
    }
    MeetingDataLoaded = true;
    // An open setup screen was showing no meeting: it is set up afresh on this one.
    if (SetupMeetingsForm)
        ShowMeetingsScreen(false, false);
    RefreshMeetingScreen(true);
    SetupRaceByRaceData();
    return true;
}

bool AskWizardAnswers(TWizardAnswers& Answers)
{
    constexpr int Left = 10;
    constexpr int EditLeft = 265;
    constexpr int ClientWidth = 420;
    constexpr int RowHeight = 26;
    // A question wraps before its edit, so that its end can be read.
    constexpr int QuestionWidth = EditLeft - Left - 8;
    QPointer<TCustomDialogForm> Dialog = new TCustomDialogForm();
    Dialog->setWindowTitle(QStringLiteral("Setup Meeting Wizard"));
    Dialog->SetClientWidth(ClientWidth);
    Dialog->SetText(QStringLiteral("Enter the following details to have the Setup Meetings Wizard set the meeting and "
                                   "preferences for you."));
    Dialog->SetTopOfUserArea();
    int Top = Dialog->TopOfUserArea;
    // A label of Width at the current line, wrapped; the line's height (at least a row's).
    const auto AddLabel = [&](const QString& Text, int Width) {
        auto* Label = new QLabel(Text, Dialog);
        Label->setWordWrap(true);
        Label->setGeometry(Left, Top + 3, Width, Label->heightForWidth(Width));
        Label->show();
        return std::max(RowHeight, Label->height() + 6);
    };
    const int FolderLine = AddLabel(QStringLiteral("Name of folder in which to store entries, results?"), QuestionWidth);
    auto* FolderEdit = new QLineEdit(Answers.Folder, Dialog);
    FolderEdit->setGeometry(EditLeft, Top, 120, RowHeight - 4);
    FolderEdit->show();
    Top += FolderLine;
    // The folder is a path without blanks to wrap at: it may break after any delimiter.
    QString Root = SaveResultsRoot;
    Root.replace(QLatin1Char('/'), QStringLiteral("/\u200B"));
    Top += AddLabel(QStringLiteral("(will be created below ") + Root + QLatin1Char(')'), ClientWidth - 2 * Left);
    const auto AddNumber = [&](const QString& Text, int Value) {
        const int Line = AddLabel(Text, QuestionWidth);
        auto* Spin = new QSpinBox(Dialog);
        Spin->setRange(0, 65535);
        Spin->setValue(Value);
        Spin->setGeometry(EditLeft, Top, 60, RowHeight - 4);
        Spin->show();
        Top += Line;
        return Spin;
    };
    QSpinBox* Heats = AddNumber(QStringLiteral("Number of qualifying heats for each class?"), Answers.Heats);
    QSpinBox* Finals = AddNumber(QStringLiteral("Number of finals (mains) for each class?"), Answers.Finals);
    QSpinBox* Duration = AddNumber(QStringLiteral("Race duration (minutes)?"), Answers.Duration);
    QSpinBox* Resort = AddNumber(QStringLiteral("Resort drivers before round number? (0 for none)"), Answers.ResortBeforeRound);
    Top += 30 - RowHeight;
    Top += AddLabel(QStringLiteral("Select classes from the database:"), ClientWidth - 2 * Left) - 6;
    auto* ClassList = new QListWidget(Dialog);
    ClassList->setGeometry(Left, Top, 400, 110);
    for (int k = 1; DriverDatabase != nullptr && !DriverDatabase->RaceClass.Name.GetValue(k).isEmpty(); ++k) {
        auto* Item = new QListWidgetItem(DriverDatabase->RaceClass.Name.GetValue(k), ClassList);
        Item->setFlags(Item->flags() | Qt::ItemIsUserCheckable);
        Item->setCheckState(Answers.Classes.contains(k) ? Qt::Checked : Qt::Unchecked);
    }
    ClassList->show();
    Dialog->TopOfUserArea = uint16_t(Top + 110 + 10);
    Dialog->OKButton->show();
    Dialog->CancelButton->show();
    Dialog->PositionButtonsAndSize();
    const int Result = Dialog->ShowModal();
    if (!Dialog || Result != mrOk) {
        delete Dialog;
        return false;
    }
    Answers.Folder = FolderEdit->text();
    Answers.Heats = Heats->value();
    Answers.Finals = Finals->value();
    Answers.Duration = Duration->value();
    Answers.ResortBeforeRound = Resort->value();
    Answers.Classes.clear();
    for (int i = 0; i < ClassList->count(); ++i) {
        if (ClassList->item(i)->checkState() == Qt::Checked)
            Answers.Classes << i + 1;
    }
    delete Dialog;
    return true;
}

void WizardButtonClick()
{
    LogText(TestMeetingLogName, QStringLiteral("SetupMeetingsForm.WizardButtonClick"));
    if (!SetupServices().CheckCommandRequirement(QLatin1Char('B'), 0))
        return;
    // What is being typed on the screen belongs to the meeting now shown: it counts as one of
    // its changes, asked about before the wizard replaces it, as New and Load do.
    if (SetupMeetingsForm)
        SetupMeetingsForm->CloseActiveControl(false);
    if (MeetingHasUnsavedChanges()
        && !PopupAskYesNo(QStringLiteral("Discard changes"), QStringLiteral("Discard changes to Races Entries?")))
        return;
    TWizardAnswers Answers;
    if (!AskWizardAnswers(Answers))
        return;
    ApplyWizardAnswers(Answers);
}
