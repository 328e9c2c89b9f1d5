/*
 * Checks how the current meeting folder is set, written to Meeting.ini and read back, and two jobs
 * next to it: clearing copied entries and asking for the entry date. SaveDirectory is the shared
 * state, and MeetingReportsDirectory follows it as its Reports subfolder. Writing stores the
 * folder relative to the data area where it can, and reading turns it back into a full path or
 * falls back to SaveResultsRoot with a warning. The tests compare the file byte for byte, since
 * other runs depend on its exact form.
 */
#include "setup/MeetingFolder.h"

#include "kit/tvBoundaryRecorder.h"
#include "kit/tvClock.h"
#include "kit/tvCustomDialogForm.h"
#include "kit/tvUtilities.h"
#include "model/EntriesFile.h"
#include "model/GlobalData.h"
#include "model/Preferences.h"

#include "SetupTest.h"
#include "../support/TestSupport.h"

#include <QDateTimeEdit>
#include <QFileInfo>
#include <QPushButton>
#include <QTextEdit>

#include <gtest/gtest.h>

namespace {

class MeetingFolderTest : public TSetupTest {
protected:
    QString IniFile() const { return JoinPath(VersionDataArea, MeetingIniName); }
};

TEST_F(MeetingFolderTest, TheMeetingFolderIsKeptRelativeOnlyInsideTheDataArea)
{
    struct TCase {
        const char* Why;
        QString Folder;
        QString Stored;
    };
    const QString Inside = VersionDataArea + QStringLiteral("/Meeting Results/June");
    QString OtherCase = Inside;
    // Flips the letter case of the second character, the first one after the leading slash of an
    // absolute path. The prefix then no longer matches the data area exactly, and the path has to
    // be stored whole.
    OtherCase[1] = OtherCase[1].isUpper() ? OtherCase[1].toLower() : OtherCase[1].toUpper();
    const TCase Cases[] = {
        {"inside: the rest after the data area", Inside, QStringLiteral("Meeting Results/June")},
        {"outside: whole", Path(QStringLiteral("club/June")), Path(QStringLiteral("club/June"))},
        {"the prefix differs in letter case: whole", OtherCase, OtherCase},
    };
    // Only the first two folders are made; the one in other letter case is left to the file
    // system.
    QDir().mkpath(Inside);
    QDir().mkpath(Path(QStringLiteral("club/June")));
    for (const TCase& Case : Cases) {
        SCOPED_TRACE(Case.Why);
        SaveDirectory = Case.Folder;
        ASSERT_TRUE(WriteMeetingIni());
        EXPECT_EQ(ReadFileBytes(IniFile()), (QStringLiteral("[Meeting]\r\nSaveDirectory=") + Case.Stored + "\r\n").toUtf8());
        // Emptied so that the value checked below can only have come from reading the file.
        SaveDirectory.clear();
        // Read back, a folder that is not there (the one whose letter case differs) is told.
        TScriptedDialogs Told;
        // Asked of the disk and not fixed in the table, because a file system that ignores letter
        // case does find the third folder.
        const bool There = QFileInfo(Case.Folder).isDir();
        EXPECT_EQ(ReadMeetingIni(), There);
        EXPECT_EQ(SaveDirectory, There ? Case.Folder : SaveResultsRoot);
        EXPECT_EQ(MeetingReportsDirectory, SaveDirectory + QStringLiteral("/Reports"));
        EXPECT_EQ(Told.Count(TDialogKind::Warning), There ? 0 : 1);
    }
}

TEST_F(MeetingFolderTest, AReportsFolderThatIsTheLocalNetworkFolderTakesHtmlOutOfTheLetters)
{
    LivePreferences->PrinterDestinationAll = QStringLiteral("PH");
    LivePreferences->HTMLviaLANUse = true;
    // This equals the Reports subfolder of club/June, so the conflict arises only once that
    // meeting is chosen and not with club/May.
    LivePreferences->HTMLviaLANDirectory = Path(QStringLiteral("club/June/Reports"));
    // Another folder: nothing to say.
    SetMeetingFolder(Path(QStringLiteral("club/May")));
    EXPECT_EQ(LivePreferences->PrinterDestinationAll, QStringLiteral("PH"));
    EXPECT_TRUE(DialogTexts(TDialogKind::Error).isEmpty());
    SetMeetingFolder(Path(QStringLiteral("club/June")));
    // Only the H is taken out; the other destination stays.
    EXPECT_EQ(LivePreferences->PrinterDestinationAll, QStringLiteral("P"));
    const QStringList Errors = DialogTexts(TDialogKind::Error);
    ASSERT_EQ(Errors.size(), 1);
    EXPECT_TRUE(Errors[0].endsWith(QStringLiteral("HTML removed from printer destination")));
}

TEST_F(MeetingFolderTest, ReadingTakesEitherDelimiterAndFallsBackToTheResultsRoot)
{
    QDir().mkpath(VersionDataArea + QStringLiteral("/Meeting Results/June"));
    QDir().mkpath(Path(QStringLiteral("club/June")));
    struct TCase {
        const char* Why;
        QByteArray Text;  // of Meeting.ini; empty: no file
        QString Folder;
        bool Told;        // a Meeting.ini that names no meeting folder there is is told
    };
    // A missing file is the one quiet fallback. A file that exists but names no usable folder
    // gives the same root with a warning. A relative value is joined to the data area, with
    // backslashes turned into slashes and the last delimiter dropped: "Meeting Results\June\" ends
    // as Meeting Results/June.
    const TCase Cases[] = {
        {"no file", QByteArray(), SaveResultsRoot, false},
        {"no key", "[Meeting]\r\nOther=1\r\n", SaveResultsRoot, true},
        {"a blank value", "[Meeting]\r\nSaveDirectory=\r\n", SaveResultsRoot, true},
        {"a delimiter alone names no folder", "[Meeting]\r\nSaveDirectory=\\\r\n", SaveResultsRoot, true},
        {"delimiters alone name no folder", "[Meeting]\r\nSaveDirectory= \\/ \r\n", SaveResultsRoot, true},
        {"nor do slashes alone", "[Meeting]\r\nSaveDirectory=//\r\n", SaveResultsRoot, true},
        {"written on Windows", "[Meeting]\r\nSaveDirectory=Meeting Results\\June\\\r\n",
         VersionDataArea + QStringLiteral("/Meeting Results/June"), false},
        {"cut short in its key", "[Meeting]\r\nSaveDirecto", SaveResultsRoot, true},
        {"cut short in its value", "[Meeting]\r\nSaveDirectory=Meeting Re", SaveResultsRoot, true},
        {"a missing folder", "[meeting]\nsavedirectory=Not There\n", SaveResultsRoot, true},
        {"whole", "[Meeting]\r\nSaveDirectory=" + Path(QStringLiteral("club/June")).toUtf8() + "\r\n",
         Path(QStringLiteral("club/June")), false},
    };
    for (const TCase& Case : Cases) {
        SCOPED_TRACE(Case.Why);
        // Each case starts without a file, otherwise "no file" could read one left by an earlier
        // run of the loop.
        QFile::remove(IniFile());
        if (!Case.Text.isEmpty())
            WriteFileBytes(IniFile(), Case.Text);
        TScriptedDialogs Told;
        QString Named = QStringLiteral("unset");
        // The result says whether a warning was given, not whether a folder was found: without a
        // file it is true although the root is used.
        EXPECT_EQ(ReadMeetingIni(&Named), !Case.Told);
        EXPECT_EQ(SaveDirectory, Case.Folder);
        EXPECT_EQ(MeetingReportsDirectory, Case.Folder + QStringLiteral("/Reports"));
        ASSERT_EQ(Told.Count(TDialogKind::Warning), Case.Told ? 1 : 0);
        if (Case.Told) {
            // The warning has to name the file and tell the user the way out, as the meeting is
            // not opened by itself.
            EXPECT_TRUE(Told.Texts().value(0).contains(IniFile())) << Told.Texts().value(0).toStdString();
            EXPECT_TRUE(Told.Texts().value(0).contains(QStringLiteral("use Load"))) << Told.Texts().value(0).toStdString();
            // It is left as it is: its folder may come back, and the next meeting opened writes it.
            EXPECT_EQ(ReadFileBytes(IniFile()), Case.Text);
            EXPECT_FALSE(QFileInfo::exists(IniFile() + QStringLiteral(".damaged")));
        }
    }
    // Reading must not create the folder it failed to find, or a value cut short would leave a
    // stray folder behind.
    EXPECT_FALSE(QFileInfo::exists(VersionDataArea + QStringLiteral("/Not There")));
    EXPECT_FALSE(QFileInfo::exists(VersionDataArea + QStringLiteral("/Meeting Re")));
}

// Saved entries of a meeting whose Meeting.ini names only the top folder go into the meeting
// results root of the data area, never to the top of the file system.
TEST_F(MeetingFolderTest, AMeetingNamedByADelimiterAloneIsSavedInTheResultsRoot)
{
    const QString AtTheTop = EntriesFileName(QStringLiteral("/"));
    // The machine may already have such a file, so its presence is noted first and compared
    // afterwards instead of being required to be absent.
    const bool WasAtTheTop = QFileInfo::exists(AtTheTop);
    WriteFileBytes(IniFile(), "[Meeting]\r\nSaveDirectory=\\\r\n");
    // The lone delimiter sends SaveDirectory to the results root, and that is where SaveEntries
    // below has to write.
    ReadMeetingIni();
    RaceData->Name.SetValue(1, QStringLiteral("Stock"));
    RaceEntries->Name.SetValue(1, 1, QStringLiteral("Alice Brown"));
    MeetingDataLoaded = true;
    ASSERT_TRUE(SetupServices().SaveEntries());
    EXPECT_TRUE(ReadFileBytes(EntriesFileName(SaveResultsRoot)).contains("Alice Brown"));
    EXPECT_EQ(QFileInfo::exists(AtTheTop), WasAtTheTop);
}

TEST_F(MeetingFolderTest, ChangingTheMeetingFolderWritesMeetingIni)
{
    // The trailing slash is dropped before the Reports folder is derived and before the value is
    // stored, so neither gets a doubled delimiter. The call writes Meeting.ini itself, with no
    // separate save.
    SetMeetingFolder(SaveResultsRoot + QStringLiteral("/20180609/"));
    EXPECT_EQ(SaveDirectory, SaveResultsRoot + QStringLiteral("/20180609"));
    EXPECT_EQ(MeetingReportsDirectory, SaveDirectory + QStringLiteral("/Reports"));
    EXPECT_EQ(ReadFileBytes(IniFile()), QByteArray("[Meeting]\r\nSaveDirectory=Meeting Results/20180609\r\n"));
}

TEST_F(MeetingFolderTest, CopiedEntriesLeaveFeesDebtsPromotionsAndRacingBehind)
{
    RaceData->Name.SetValue(1, QStringLiteral("Stock"));
    RaceData->Name.SetValue(2, QStringLiteral("Buggy"));
    // Row 3 has no name, so the rows in use end at 2 and this one lies outside them.
    RaceData->Name.SetValue(4, QStringLiteral("Beyond a gap"));
    for (int Row : {1, 2, 4}) {
        for (int Slot = 1; Slot <= 2; ++Slot) {
            RaceEntries->Name.SetValue(Row, Slot, QStringLiteral("Driver %1").arg(Slot));
            RaceEntries->EntryFees.SetValue(Row, Slot, 12.5);
            RaceEntries->EntryFeeOwed.SetValue(Row, Slot, true);
            RaceEntries->Promoted.SetValue(Row, Slot, 1);
            RaceEntries->HasRaced.SetValue(Row, Slot, 1);
            // Given the same amount as EntryFees, so that a clearing of the wrong field would
            // show.
            RaceEntries->EntryFeeCash.SetValue(Row, Slot, 12.5);
        }
    }
    ClearCopiedEntryFees();
    for (int Row : {1, 2}) {
        for (int Slot = 1; Slot <= 2; ++Slot) {
            EXPECT_EQ(RaceEntries->EntryFees.GetValue(Row, Slot), 0.0);
            EXPECT_FALSE(RaceEntries->EntryFeeOwed.GetValue(Row, Slot));
            EXPECT_EQ(RaceEntries->Promoted.GetValue(Row, Slot), 0);
            EXPECT_EQ(RaceEntries->HasRaced.GetValue(Row, Slot), 0);
            // The other fee fields stay.
            EXPECT_EQ(RaceEntries->EntryFeeCash.GetValue(Row, Slot), 12.5);
            EXPECT_EQ(RaceEntries->Name.GetValue(Row, Slot), QStringLiteral("Driver %1").arg(Slot));
        }
    }
    // Rows after the first unnamed one are not walked.
    EXPECT_EQ(RaceEntries->EntryFees.GetValue(4, 1), 12.5);
}

TEST_F(MeetingFolderTest, TheEntryDateIsAskedFromTheMeetingDate)
{
    // The clock is fixed at 10:00, a time other than the meeting's 09:15, so the result shows
    // where its time came from.
    const TScopedTestClock Clock{QDateTime(QDate(2026, 5, 2), QTime(10, 0))};
    MeetingDateText = QStringLiteral("09:15 02/06/2018");
    struct TCase {
        bool Ok;
        // Cancel goes first because it must leave the text alone, and the OK case then starts from
        // the same text. After OK the time is the clock's 10:00 while the day stays the meeting's.
        QString After;
    } const Cases[] = {{false, QStringLiteral("09:15 02/06/2018")}, {true, QStringLiteral("10:00 02/06/2018")}};
    for (const TCase& Case : Cases) {
        SCOPED_TRACE(Case.Ok ? "OK" : "Cancel");
        // The date dialog starts at the meeting's date and keeps the time at which it was asked.
        QDate Shown;
        // Set up before ChangeEntryTime, which returns only when its dialog is closed; the
        // function then runs on that dialog and presses the button. If no date picker is found,
        // Shown stays invalid and the check below fails.
        RunOnShownDialog([&Shown, &Case](TCustomDialogForm* Dialog) {
            EXPECT_TRUE(Dialog->HeaderRichEdit->toPlainText().contains(
                QStringLiteral("Enter time and date to be used for entry creation")));
            if (auto* Picker = Dialog->findChild<QDateTimeEdit*>(QStringLiteral("DatePicker")))
                Shown = Picker->date();
            (Case.Ok ? Dialog->OKButton : Dialog->CancelButton)->click();
        });
        EXPECT_EQ(ChangeEntryTime(), Case.Ok);
        EXPECT_EQ(Shown, QDate(2018, 6, 2));
        EXPECT_EQ(MeetingDateText, Case.After);
    }
}

}  // namespace
