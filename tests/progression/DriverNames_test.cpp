/*
 * Checks the renaming of a driver in a meeting's result files, its entries, the loaded database
 * and the point score files, and the question by which a driver name is asked for. The fixture
 * writes real files and keeps their starting bytes in Before, so a test can tell which of them
 * ChangeName rewrote. Two scripts must be ready before that call, since it returns only when its
 * dialogs are over: Dialogs answers the button and yes/no questions, while RunModalSteps works the
 * real typing and list windows from timers. Notices, StatusLines and the recorded requests then
 * show what the user was told.
 */
#include "progression/DriverNames.h"

#include "kit/tvBoundaryRecorder.h"
#include "kit/tvCustomDialogForm.h"
#include "kit/tvEdit.h"
#include "kit/tvMessageTable.h"
#include "model/DatabaseTables.h"
#include "model/EntriesFile.h"
#include "model/GlobalData.h"
#include "model/InstallationFolders.h"
#include "model/Preferences.h"
#include "output/ReportHeading.h"
#include "progression/DriverResultFiles.h"
#include "setup/DriverDatabaseFile.h"
#include "setup/MeetingSetupServices.h"
#include "setup/SetupTest.h"
#include "progression/RequestData.h"

#include <QApplication>
#include <QScreen>
#include <QFile>
#include <QListWidget>
#include <QPushButton>
#include <QTextEdit>
#include <QTest>
#include <QTimer>
#include <functional>
#include <map>
#include <memory>
#include <gtest/gtest.h>

namespace {

// One modal request dialog the test answers: the caption it must have, and what is done in it.
struct TModalStep {
    // Must equal the window title exactly, as RunModalSteps finds its dialog by it.
    QString Caption;
    std::function<void(TCustomDialogForm*)> Act;
};

// Answers the request dialogs (a typed name or a list) that come, in order; each step waits for a
// shown dialog with its caption and an edit or list, so the wait box behind them is passed over.
void RunModalSteps(QList<TModalStep> Steps, int Tries = 400)
{
    // Ends the chain after the last step, and makes an empty script valid for cases that open no
    // typing or list window.
    if (Steps.isEmpty())
        return;
    // The zero timer lets this call return at once; the lambda runs later, in the event loop of
    // whatever modal dialog is then open. It holds copies because the arguments are gone by that
    // time, and it is mutable so that its copy of Steps can be shortened.
    QTimer::singleShot(0, [Steps, Tries]() mutable {
        auto* Dialog = qobject_cast<TCustomDialogForm*>(QApplication::activeModalWidget());
        const bool Ready = Dialog != nullptr && Dialog->isVisible() && Dialog->windowTitle() == Steps.first().Caption &&
                           (Dialog->findChild<TtvEdit*>() != nullptr || Dialog->findChild<QListWidget*>() != nullptr);
        // Each look that finds no fitting dialog queues another with one try less. From 400 that
        // makes 401 looks, after which the test fails and the steps still left are dropped.
        if (!Ready) {
            if (Tries > 0)
                RunModalSteps(Steps, Tries - 1);
            else
                ADD_FAILURE() << "no request dialog \"" << qPrintable(Steps.first().Caption) << "\" came";
            return;
        }
        const TModalStep Step = Steps.takeFirst();
        // The rest is queued before Act runs, with a fresh 400 tries: Act closes this dialog and
        // the next may open straight after it. Until that one is up, the queued look just tries
        // again.
        RunModalSteps(Steps);
        Step.Act(Dialog);
    });
}

// Types Name under Prompt and presses OK (Cancel with Cancelled).
TModalStep Typed(const QString& Caption, const QString& Prompt, const QString& Name, bool Cancelled = false)
{
    return {Caption, [Prompt, Name, Cancelled](TCustomDialogForm* Dialog) {
                // The old-name and new-name dialogs share one caption, so this prompt is what
                // tells them apart; steps scripted in the wrong order fail here.
                EXPECT_EQ(Dialog->HeaderRichEdit->toPlainText(), Prompt);
                auto* Edit = Dialog->findChild<TtvEdit*>();
                EXPECT_TRUE(Edit->text().isEmpty()) << "a typed name starts from an empty text";
                // With everything selected the typed text replaces what the edit holds. An empty
                // Name sends no keys at all.
                Edit->selectAll();
                QTest::keyClicks(Edit, Name);
                (Cancelled ? Dialog->CancelButton : Dialog->OKButton)->click();
            }};
}

// Picks the list item Name (none when empty) and presses OK.
TModalStep Picked(const QString& Name)
{
    return {QStringLiteral("Requesting Driver Name"), [Name](TCustomDialogForm* Dialog) {
                auto* List = Dialog->findChild<QListWidget*>();
                // Matches the whole item text with its case and blanks, so " AL SMITH" does not
                // find "Al Smith". A name listed twice fails the check below, as the pick would be
                // ambiguous.
                const QList<QListWidgetItem*> Items = List->findItems(Name, Qt::MatchExactly);
                EXPECT_TRUE(Name.isEmpty() || Items.size() == 1) << qPrintable(Name);
                // An empty Name leaves the list as the dialog set it up, so OK is pressed with
                // nothing picked by the test.
                if (!Name.isEmpty() && !Items.isEmpty())
                    List->setCurrentItem(Items.first());
                Dialog->OKButton->click();
            }};
}

const QString ChangingName = QStringLiteral("Changing Name");
const QString FromPrompt = QStringLiteral("Name to be changed FROM:");
const QString ToPrompt = QStringLiteral("Name to be changed To:");

TModalStep TypedOld(const QString& Name, bool Cancelled = false) { return Typed(ChangingName, FromPrompt, Name, Cancelled); }
TModalStep TypedNew(const QString& Name, bool Cancelled = false) { return Typed(ChangingName, ToPrompt, Name, Cancelled); }

// A meeting of two classes whose driver "Al Smith" is in both, in result files 3 and 7 (file 7
// holding him as " al smith "), in the loaded database and in point scores 1 and 2.
class DriverNamesTest : public TSetupTest {
protected:
    void SetUp() override
    {
        TSetupTest::SetUp();
        QDir().mkpath(SaveDirectory);
        RaceRow(1, QStringLiteral("Buggy"), QLatin1Char('A'), 1, 0);
        RaceRow(2, QStringLiteral("Truggy"), QLatin1Char('A'), 1, 0);
        // Names go in by race row, then slot: the driver stands in slot 2 of the Buggy row and in
        // slot 1 of the Truggy row, there in lower case with blanks around him.
        RaceEntries->Name.SetValue(1, 1, QStringLiteral("Bob Jones"));
        RaceEntries->Name.SetValue(1, 2, QStringLiteral("Al Smith"));
        RaceEntries->Name.SetValue(2, 1, QStringLiteral(" al smith "));
        RaceEntries->Name.SetValue(2, 2, QStringLiteral("Dee Ray"));
        MeetingDataLoaded = true;
        ASSERT_TRUE(SetupServices().SaveEntries());

        Race3 = WriteDriverRace(3, QStringLiteral("Buggy"), {QStringLiteral("Bob Jones"), QStringLiteral("Al Smith")});
        // This file does not hold the driver, so a rename must leave its bytes alone.
        Race5 = WriteDriverRace(5, QStringLiteral("Buggy"), {QStringLiteral("Cy Dunn")});
        Race7 = WriteDriverRace(7, QStringLiteral("Truggy"), {QStringLiteral("Dee Ray"), QStringLiteral("al smith")});
        // The padding is put in after the save, so the file is found only by a search that ignores
        // both case and outer blanks.
        PadNameInFile(Race7, QStringLiteral("al smith"));

        LivePreferences->SelectedDataBase = 1;
        InitialiseDatabase();
        // Rows 1 and 3 are the same driver in two forms, so a full rename changes two of the three
        // rows counted by DbDriverCount.
        DriverDatabase->DriverData.Name.SetValue(1, QStringLiteral("Al Smith"));
        DriverDatabase->DriverData.Name.SetValue(2, QStringLiteral("Dee Ray"));
        DriverDatabase->DriverData.Name.SetValue(3, QStringLiteral(" AL SMITH"));
        DbDriverCount = 3;
        DatabaseLoaded = true;
        ASSERT_TRUE(SaveDatabase());

        // Point score 1 holds the driver, point score 2 does not; both as the program writes them.
        const QStringList Heading = {ProgramVersionLine(), "Written by Tarvex", "", "SEASON RESULTS SUMMARY", "Winter", "",
                                     "Meetings included : 1    Total meetings: 6    Dropped meetings: 2    Method: Normal",
                                     "1,01-May-2026,Round", ""};
        WriteCrLfLines(DriverPointScoreFileName(1),
                       Heading + QStringList{"Buggy", "1,\"Al Smith\",,5,5", "2,\"Bob Jones\",,3,3", "##_##"});
        WriteCrLfLines(DriverPointScoreFileName(2), Heading + QStringList{"Truggy", "1,\"Dee Ray\",,4,4", "##_##"});
        // Point score 3 is known to the settings but has no file.
        LivePreferences->SelectedDriverPScore.SetValue(3, false);

        // Cleared after the saves above, so that EntrySaves counts what the test itself causes.
        // The snapshot below also waits until every file has its starting form.
        StatusLines.clear();
        for (const QString& File : AllFiles())
            Before[File] = ReadFileBytes(File);
    }

    void TearDown() override
    {
        // The wait box has gone whichever way the rename ended.
        for (QWidget* Window : QApplication::topLevelWidgets())
            EXPECT_FALSE(qobject_cast<TCustomDialogForm*>(Window) != nullptr && Window->isVisible())
                << qPrintable(Window->windowTitle());
        TSetupTest::TearDown();
    }

    // The order here is the order in which ChangedFiles reports, so expected lists must name
    // result files first, then entries, database and point scores.
    QStringList AllFiles() const
    {
        return {Race3, Race5, Race7, EntriesFileName(SaveDirectory), DatabaseFileName(), DriverPointScoreFileName(1),
                DriverPointScoreFileName(2)};
    }
    // The files whose bytes changed since the set-up.
    QStringList ChangedFiles() const
    {
        QStringList Changed;
        // Compares contents, not times, so a file rewritten with the same bytes counts as
        // unchanged. A path without a snapshot makes Before.at throw.
        for (const QString& File : AllFiles())
            if (ReadFileBytes(File) != Before.at(File))
                Changed << QFileInfo(File).fileName();
        return Changed;
    }


    // Keeps the order of the recorded requests, so comparing the list also checks the sequence in
    // which the questions came.
    QStringList Captions(TDialogKind Kind) const
    {
        QStringList Texts;
        for (const TDialogRequest& Request : Dialogs.Requests())
            if (Request.Kind == Kind)
                Texts << Request.Caption;
        return Texts;
    }

    // The entries as the entries file gives them back.
    static QStringList EntryNamesRead()
    {
        // Loading overwrites the names in the tables, so what is returned was really saved and is
        // not just left over in memory. The result runs row 1 slots 1 and 2, then row 2 slots 1
        // and 2.
        EXPECT_TRUE(SetupServices().LoadEntries(false, QString()));
        return {RaceEntries->Name.GetValue(1, 1), RaceEntries->Name.GetValue(1, 2), RaceEntries->Name.GetValue(2, 1),
                RaceEntries->Name.GetValue(2, 2)};
    }

    // Counts the status text shown for a save, which makes two classes saved together count as
    // one.
    int EntrySaves() const { return int(StatusLines.count(QStringLiteral("Saving entries..."))); }

    // Scripts one rename from typed names, confirmed, and the Close that ends the routine.
    void ScriptRename(const QString& OldName, const QString& NewName)
    {
        // The first two answers choose typing for the old and the new name, Yes confirms, and the
        // last button is needed because the routine asks for another old name after each rename.
        Dialogs.Answer(TDialogAnswer::Button(1), QStringLiteral("Entry of driver name"));
        Dialogs.Answer(TDialogAnswer::Button(1), QStringLiteral("Entry of driver name"));
        Dialogs.Answer(TDialogAnswer::Yes());
        Dialogs.Answer(TDialogAnswer::Button(4));
        // Only queues the typing; nothing happens until ChangeName opens a dialog and its event
        // loop runs the timer.
        RunModalSteps({TypedOld(OldName), TypedNew(NewName)});
    }

    QString Race3, Race5, Race7;
    // Starting bytes by full path. A test that alters a file itself stores the new bytes here, so
    // that its own change is not taken for one made by the rename.
    std::map<QString, QByteArray> Before;
    TRecordedCalls Recorded;
};

// The old name is typed as "Al Smith", but " al smith " and " AL SMITH" are caught as well. Each
// is replaced whole by the new name, so the blanks around the old forms go too.
TEST_F(DriverNamesTest, ADriverIsRenamedInResultsEntriesDatabaseAndPointScores)
{
    ScriptRename(QStringLiteral("Al Smith"), QStringLiteral("Alan Smith"));
    ChangeName();

    EXPECT_EQ(DriverRaceNames(Race3), (QStringList{"Bob Jones", "Alan Smith"}));
    EXPECT_EQ(DriverRaceNames(Race7), (QStringList{"Dee Ray", "Alan Smith"}));
    EXPECT_EQ(AdjustResultFile, Race7);
    // Both classes in one save.
    EXPECT_EQ(EntrySaves(), 1);
    EXPECT_EQ(EntryNamesRead(), (QStringList{"Bob Jones", "Alan Smith", "Alan Smith", "Dee Ray"}));
    const QByteArray Database = ReadFileBytes(DatabaseFileName());
    // The quotes are part of the search, so a row that kept blanks around the new name would not
    // be counted.
    EXPECT_EQ(Database.count("\"Alan Smith\""), 2);
    EXPECT_FALSE(Database.contains("Al Smith"));
    EXPECT_FALSE(Database.contains("AL SMITH"));
    EXPECT_TRUE(Database.contains("\"Dee Ray\""));
    // Only the files holding the driver changed.
    EXPECT_EQ(ChangedFiles(), (QStringList{"Race Result03.dat", "Race Result07.dat", EntriesFileName(SaveDirectory).section('/', -1),
                                           DatabaseFileName().section('/', -1), "Driver Point Score01.dat"}));
    EXPECT_EQ(ReadCrLfLines(DriverPointScoreFileName(1)).mid(10),
              (QStringList{"1,\"Alan Smith\",,5,5", "2,\"Bob Jones\",,3,3", "##_##"}));
    // Notice 8 with an empty text is the only one: files that do not hold the driver are passed
    // over without a word.
    EXPECT_EQ(NoticeTexts(Notices), QStringList{"8:"});
    EXPECT_EQ(DialogMessages[8], QStringLiteral("Finished changing names"));

    // The questions, then again from the old name.
    EXPECT_EQ(Captions(TDialogKind::AskButtons),
              (QStringList{"Enter driver's name to be changed", "Enter driver's new name", "Enter driver's name to be changed"}));
    // The items stand in button order, counted from 1: in the scripts Button(1) is typing,
    // Button(2) the entries, Button(3) the database and Button(4) Close.
    for (const TDialogRequest& Request : Dialogs.Requests()) {
        if (Request.Kind == TDialogKind::AskButtons) {
            EXPECT_EQ(Request.Items, (QStringList{"Enter manually", "Choose from entries", "Choose from Database", "Close"}));
        }
    }
    // One wait box serves the whole run, even though the old name is asked for twice.
    EXPECT_EQ(DialogTexts(TDialogKind::Lock), QStringList{"Changing Name..."});
    EXPECT_EQ(Captions(TDialogKind::AskYesNo), QStringList{"Change Driver's Name"});
    EXPECT_EQ(DialogTexts(TDialogKind::AskYesNo),
              QStringList{"Change Driver: Al Smith to: Alan Smith\r\n"
                          "This will search and attempt to change the driver's name:\r\n"
                          "in race results in the current meeting (will fail if the new name already exists), \r\n"
                          "in current entries (will fail if the new name already exists), \r\n"
                          "in the loaded Database (will create a duplicate entry if the new name already exists),\r\n"
                          "and in any Season Results (will create a duplicate entry if the new name already exists)"});
}

// The new name differs from the old only in case and a trailing blank. Result files and entries
// ignore both when they compare, so they find the new name already present, on the driver himself,
// and refuse it.
TEST_F(DriverNamesTest, TheSameNameInAnotherFormIsRefusedInRacesAndEntriesOnly)
{
    ScriptRename(QStringLiteral("Al Smith"), QStringLiteral("AL SMITH "));
    ChangeName();

    // Two refusals come from the result files and two from the entries, where he has a slot in
    // each class. The race notices give the name trimmed, the entry notices as typed, hence the
    // blank at their end. Notice 8 closes the run all the same.
    EXPECT_EQ(NoticeTexts(Notices), (QStringList{"50:AL SMITH, Race Result03.dat", "50:AL SMITH, Race Result07.dat",
                                          "51: Driver AL SMITH ", "51: Driver AL SMITH ", "8:"}));
    EXPECT_EQ(DialogMessages[50], QStringLiteral("Driver name not changed! - Driver is already in race: "));
    EXPECT_EQ(DialogMessages[51], QStringLiteral("Driver name not changed! - Driver is already in entries."));
    // With every slot refused there is nothing new to write, so no save is made.
    EXPECT_EQ(EntrySaves(), 0);
    // The database takes the name as given, without a check; so do the point scores.
    EXPECT_EQ(ChangedFiles(), (QStringList{DatabaseFileName().section('/', -1), "Driver Point Score01.dat"}));
    // Rows 1 and 3 both take the new name with its trailing blank, which is why the blank stands
    // inside the quotes.
    EXPECT_EQ(ReadFileBytes(DatabaseFileName()).count("\"AL SMITH \""), 2);
    EXPECT_EQ(ReadCrLfLines(DriverPointScoreFileName(1)).value(10), QStringLiteral("1,\"AL SMITH \",,5,5"));
}

TEST_F(DriverNamesTest, WithoutResultFilesOrDatabaseTheRestIsStillRenamed)
{
    for (const QString& File : {Race3, Race5, Race7})
        ASSERT_TRUE(QFile::remove(File));
    Before.erase(Race3);
    // An unloaded database is passed over in the tables as well as on disk: row 1 still reads "Al
    // Smith" at the end, though the typed "al smith" would match it.
    DatabaseLoaded = false;
    ScriptRename(QStringLiteral("al smith"), QStringLiteral("Alan Smith"));
    ChangeName();

    // One notice covers the whole set of result files, and the run goes on to the entries and
    // point scores.
    EXPECT_EQ(NoticeTexts(Notices), (QStringList{"49:", "8:"}));
    EXPECT_EQ(DialogMessages[49], QStringLiteral("No race results found"));
    EXPECT_EQ(EntrySaves(), 1);
    EXPECT_EQ(EntryNamesRead(), (QStringList{"Bob Jones", "Alan Smith", "Alan Smith", "Dee Ray"}));
    // The database file is not touched while none is loaded.
    EXPECT_EQ(ReadFileBytes(DatabaseFileName()), Before.at(DatabaseFileName()));
    EXPECT_EQ(DriverDatabase->DriverData.Name.GetValue(1), QStringLiteral("Al Smith"));
    EXPECT_EQ(ReadCrLfLines(DriverPointScoreFileName(1)).value(10), QStringLiteral("1,\"Alan Smith\",,5,5"));
}

// Each case leaves the routine at another point. Cancelling, an empty or blank name and an
// unanswered question end it at once, so those cases script no Close after them; No leads back to
// the first question and does need one.
TEST_F(DriverNamesTest, EndingAtEitherQuestionChangesNothing)
{
    struct TCase {
        const char* Title;
        // Answers to the button and yes/no questions, in the order asked. Requests holds the steps
        // for the real windows that open in between.
        QList<TDialogAnswer> Buttons;
        QList<TModalStep> Requests;
    };
    const TDialogAnswer Type = TDialogAnswer::Button(1);
    const TDialogAnswer Close = TDialogAnswer::Button(4);
    const TDialogAnswer Pick = TDialogAnswer::Button(2);
    const TCase Cases[] = {
        {"Close on the old name", {Close}, {}},
        {"old-name question closed without a button", {TDialogAnswer::Abort()}, {}},
        {"typing the old name cancelled", {Type}, {TypedOld(QStringLiteral("Al"), true)}},
        {"empty old name typed", {Type}, {TypedOld(QString())}},
        {"nothing picked for the old name", {Pick}, {Picked(QString())}},
        {"Close on the new name", {Type, Close}, {TypedOld(QStringLiteral("Al Smith"))}},
        {"new-name question closed without a button", {Type, TDialogAnswer::Abort()}, {TypedOld(QStringLiteral("Al Smith"))}},
        {"blank new name typed", {Type, Type}, {TypedOld(QStringLiteral("Al Smith")), TypedNew(QStringLiteral("   "))}},
        {"typing the new name cancelled", {Type, Type}, {TypedOld(QStringLiteral("Al Smith")), TypedNew(QStringLiteral("X"), true)}},
        {"No, then Close", {Type, Type, TDialogAnswer::No(), Close},
         {TypedOld(QStringLiteral("Al Smith")), TypedNew(QStringLiteral("Alan Smith"))}},
    };
    for (const TCase& Case : Cases) {
        for (const TDialogAnswer& Answer : Case.Buttons)
            Dialogs.Answer(Answer);
        // Must come before ChangeName, which would otherwise wait at its first window with nothing
        // to answer it.
        RunModalSteps(Case.Requests);
        ChangeName();
        // No answer left over shows that the routine got as far as the case says: "No, then Close"
        // has to use all four of its answers.
        EXPECT_EQ(Dialogs.PendingAnswers(), 0) << Case.Title;
        EXPECT_TRUE(ChangedFiles().isEmpty()) << Case.Title;
        EXPECT_TRUE(Notices.empty()) << Case.Title;
        EXPECT_EQ(RaceEntries->Name.GetValue(1, 2), QStringLiteral("Al Smith")) << Case.Title;
        EXPECT_EQ(DriverDatabase->DriverData.Name.GetValue(1), QStringLiteral("Al Smith")) << Case.Title;
        // Qt carries out deleteLater only when a suitable event loop runs, and there is none
        // between cases. Forcing it here clears one case's dialogs away before the next opens its
        // own.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

TEST_F(DriverNamesTest, ACutResultFileHoldingTheOldNameIsLeftAsItWas)
{
    QByteArray Cut = Before.at(Race7);
    // Keeps 40 bytes from the start of the name, so 32 beyond its 8 letters: the old name can
    // still be found in the bytes, but what follows in the race is lost.
    Cut.truncate(Cut.indexOf("al smith") + 40);
    WriteFileBytes(Race7, Cut);
    Before[Race7] = Cut;
    ScriptRename(QStringLiteral("Al Smith"), QStringLiteral("Alan Smith"));
    ChangeName();

    const QStringList Errors = DialogTexts(TDialogKind::Error);
    ASSERT_EQ(Errors.size(), 1);
    EXPECT_TRUE(Errors[0].startsWith("Unable to read from race result file: " + Race7 + "\r\n")) << Errors[0].toStdString();
    // A race read only in part could only be saved in part, so the file must keep exactly its cut
    // bytes.
    EXPECT_EQ(ReadFileBytes(Race7), Cut);
    // The error stays with that one file; result file 3, the entries and the closing notice are
    // dealt with as usual.
    EXPECT_EQ(DriverRaceNames(Race3), (QStringList{"Bob Jones", "Alan Smith"}));
    EXPECT_EQ(EntrySaves(), 1);
    EXPECT_EQ(NoticeTexts(Notices), QStringList{"8:"});
}

TEST_F(DriverNamesTest, EachEntrySlotIsJudgedByItsOwnClass)
{
    // "Alan Smith" already drives in the Truggy class; the Buggy class has the driver in two of
    // its rows (a heat and the final he was promoted to).
    RaceRow(3, QStringLiteral("Buggy"), QLatin1Char('B'), 0, 1);
    RaceEntries->Name.SetValue(3, 1, QStringLiteral("Al Smith"));
    RaceEntries->Promoted.SetValue(3, 1, 1);
    RaceEntries->Name.SetValue(2, 3, QStringLiteral("Alan Smith"));
    ScriptRename(QStringLiteral("Al Smith"), QStringLiteral("Alan Smith"));
    ChangeName();

    EXPECT_EQ(NoticeTexts(Notices), (QStringList{"51: Driver Alan Smith", "8:"}));
    // Rows 1 and 3 are both Buggy. Renaming one puts "Alan Smith" into the class, and the other
    // must still follow, so the driver's own new name may not count as a clash.
    EXPECT_EQ(RaceEntries->Name.GetValue(1, 2), QStringLiteral("Alan Smith"));
    EXPECT_EQ(RaceEntries->Name.GetValue(3, 1), QStringLiteral("Alan Smith"));
    // Slot 3 of this row already holds "Alan Smith", so slot 1 is refused and keeps even its
    // blanks.
    EXPECT_EQ(RaceEntries->Name.GetValue(2, 1), QStringLiteral(" al smith "));
    // A refusal in one class does not hold back the save of the names changed in the other.
    EXPECT_EQ(EntrySaves(), 1);
}

TEST_F(DriverNamesTest, ANameIsTypedOrPickedFromTheEntriesOrTheDatabase)
{
    const QString Caption = QStringLiteral("Enter corrected name for driver");
    const QString Typing = QStringLiteral("Enter Driver Name");
    struct TCase {
        const char* Title;
        TDialogAnswer Button;
        QList<TModalStep> Requests;
        // The expected return value: the text just as typed or listed, with its case and blanks;
        // an empty text for OK with nothing picked; NoTextGiven when typing is cancelled, on
        // Close, and when no button is used.
        QString Name;
    };
    const TCase Cases[] = {
        {"typed, case kept", TDialogAnswer::Button(1), {Typed(Typing, Caption, QStringLiteral(" McDonald "))}, " McDonald "},
        {"typing cancelled", TDialogAnswer::Button(1), {Typed(Typing, Caption, QStringLiteral("X"), true)}, NoTextGiven},
        {"picked from the entries", TDialogAnswer::Button(2), {Picked(QStringLiteral("Dee Ray"))}, "Dee Ray"},
        {"nothing picked", TDialogAnswer::Button(2), {Picked(QString())}, ""},
        {"picked from the database", TDialogAnswer::Button(3), {Picked(QStringLiteral(" AL SMITH"))}, " AL SMITH"},
        {"Close", TDialogAnswer::Button(4), {}, NoTextGiven},
        {"closed without a button", TDialogAnswer::Abort(), {}, NoTextGiven},
    };
    for (const TCase& Case : Cases) {
        Dialogs.Answer(Case.Button, QStringLiteral("Entry of driver name"));
        RunModalSteps(Case.Requests);
        // As the online-entries import asks it.
        EXPECT_EQ(SetupServices().EnterDriverName(Caption), Case.Name) << Case.Title;
        // The caller's caption heads the button question; when the name is typed, the same text is
        // also the prompt over the edit.
        EXPECT_EQ(Dialogs.Requests().last().Caption, Caption) << Case.Title;
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    EXPECT_TRUE(ChangedFiles().isEmpty());
}

}  // namespace

namespace {

// A picture of the name question over the wait box, as the program shows them (no scripted
// answers), when TARVEX_GRAB_DRIVER_NAME names a file; the question is then closed.
TEST_F(DriverNamesTest, PictureOfTheNameQuestionOverTheWaitBox)
{
    // Without the variable the test skips itself, so ordinary runs neither wait for the timer nor
    // write a picture.
    const QString GrabFile = qEnvironmentVariable("TARVEX_GRAB_DRIVER_NAME");
    if (GrabFile.isEmpty())
        GTEST_SKIP() << "no picture asked for";
    const TScopedSeam<TDialogResponder> RealDialogs(DialogResponder, TDialogResponder());
    bool Saved = false;
    // Set before ChangeName because that call blocks; after 800 ms the lambda runs in the event
    // loop of the open question. It can capture by reference, as this function's locals outlive
    // the call.
    QTimer::singleShot(800, [&] {
        auto* Question = qobject_cast<TCustomDialogForm*>(QApplication::activeModalWidget());
        ASSERT_NE(Question, nullptr);
        Saved = QApplication::primaryScreen()->grabWindow(0).save(GrabFile);
        // The wait box stays up behind the question.
        QStringList Shown;
        for (QWidget* Window : QApplication::topLevelWidgets())
            if (qobject_cast<TCustomDialogForm*>(Window) != nullptr && Window->isVisible())
                Shown << Window->windowTitle();
        // Exactly two dialogs may be visible, the question and the wait box; the titles are joined
        // into the failure text to show what else was up.
        EXPECT_EQ(Shown.size(), 2) << qPrintable(Shown.join(QLatin1Char('|')));
        EXPECT_TRUE(Shown.filter(QStringLiteral("Changing Name...")).size() == 1) << qPrintable(Shown.join(QLatin1Char('|')));
        // Button texts may carry an & for the shortcut key, so it is removed first: "&Close"
        // compares as "Close".
        for (QPushButton* Button : Question->findChildren<QPushButton*>())
            if (Button->text().remove(QLatin1Char('&')) == QStringLiteral("Close"))
                Button->click();
    });
    ChangeName();
    // Still false if the timer did not fire during the call or the picture could not be written.
    EXPECT_TRUE(Saved);
    EXPECT_TRUE(ChangedFiles().isEmpty());
}

}  // namespace
