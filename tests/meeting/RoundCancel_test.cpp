/*
 * Exercises cancelling a heat round: the round's result files move to a set-aside extension, the
 * entries go back to the newest rollback copy written before the round started, and the next race
 * becomes the first one after the round. CancelCurrentRound is driven through its modal dialogs,
 * whose answers must be queued before the call. PlanRoundCancel followed by CarryOutRoundCancel
 * skips the round request and the question, and gives the tests the plan and the report to look
 * at. The fixture fills the global race and entry tables and writes matching result files to
 * SaveDirectory. File modification times, not copy numbers, decide which entries are restored, so
 * the helpers set them explicitly.
 */
#include "progression/RoundCancel.h"

#include "kit/tvDialogs.h"
#include "kit/tvUtilities.h"
#include "meeting/MeetingEntries.h"
#include "meeting/MeetingRoutines.h"
#include "support/ScopedMeetingRoutines.h"
#include "model/DataAreaTest.h"
#include "model/EntriesFile.h"
#include "model/EntriesTables.h"
#include "model/GlobalData.h"
#include "model/InstallationFolders.h"
#include "model/RaceClassTable.h"
#include "model/Rollback.h"
#include "progression/RaceResultFile.h"
#include "progression/RoundCancelForm.h"
#include "kit/tvSafeWrite.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QListWidget>
#include <QPushButton>
#include <QTextEdit>
#include <gtest/gtest.h>

namespace {

// Rows "Buggy" A, "Buggy" B and "Truggy" in three heat rounds: race n is row (n - 1) % 3 + 1 in
// round (n - 1) / 3 + 1. Round 1 started at 9:00 the day before the test clock, round 2 at 10:00, round 3 at 11:00.
class RoundCancelTest : public TDataAreaTest {
protected:
    // The meeting layer in place for the test, the recording bodies back after it.
    const TScopedMeetingRoutines MeetingRoutines;

    void SetUp() override
    {
        TDataAreaTest::SetUp();
        // NumberOfHeatRounds is a global that outlives the test, so its value is kept here for
        // TearDown to put back.
        FOldHeatRounds = NumberOfHeatRounds;
        NumberOfHeatRounds = 3;
        const char* Names[] = {"Buggy", "Buggy", "Truggy"};
        const char Groups[] = {'A', 'B', ' '};
        for (int Row = 1; Row <= 3; ++Row) {
            RaceData->Name.SetValue(Row, QString::fromLatin1(Names[Row - 1]));
            RaceData->Group.SetValue(Row, QLatin1Char(Groups[Row - 1]));
            RaceData->NumberHeats.SetValue(Row, 3);
            RaceEntries->Name.SetValue(Row, 1, QStringLiteral("Driver %1").arg(Row));
        }
        // Races 4 to 6 make up round 2: race 5 gets row (5 - 1) % 3 + 1 = 2 and round (5 - 1) / 3
        // + 1 = 2. WriteResult looks rows and rounds up in this table, so it has to be filled
        // before the result files are written.
        for (int n = 1; n <= 9; ++n) {
            OverallRaces->RacePointer.SetValue(n, int32_t((n - 1) % 3 + 1));
            OverallRaces->RoundNo.SetValue(n, int32_t((n - 1) / 3 + 1));
            OverallRaces->RaceTime.SetValue(n, 5);
        }
        MeetingDataLoaded = true;
        // Races 1 to 7 run, with files 1 to 7.
        for (int n = 1; n <= 7; ++n)
            WriteResult(n, n, Start((n - 1) / 3 + 1).addSecs(60 * 10 * ((n - 1) % 3)));
        // Race 5 lies inside round 2 and differs from the results the tests expect (7 after
        // cancelling round 2, 1 after round 3), so an unchanged number cannot pass for a correct
        // one.
        OverallRaceNumber = 5;
    }
    void TearDown() override
    {
        NumberOfHeatRounds = FOldHeatRounds;
        TDataAreaTest::TearDown();
    }

    static QDateTime Start(int Round) { return QDateTime(QDate(2018, 6, 8), QTime(8 + Round, 0)); }

    // The extension alone separates a live result from a set-aside one: number 4 gives "Race
    // Result04.dat" by default, and the same name with SetAsideResultExt once its race is
    // cancelled.
    static QString ResultFile(int Number, const QString& Ext = RaceResultsExt)
    {
        return JoinPath(SaveDirectory, RaceResultsMain + NumberToFileCode(Number) + Ext);
    }
    // Overall picks the race whose row and round go into the header, while Number only names the
    // file. The start time goes in as text on the third line, to the minute; race 5 gets 10:10,
    // ten minutes after its round began.
    static void WriteResult(int Overall, int Number, const QDateTime& Time)
    {
        // A row without a group is written as a quoted blank, so the header line of race 3 begins
        // Truggy," ",1 and keeps its field count.
        const int Row = OverallRaces->RacePointer.GetValue(Overall);
        const QString Group = RaceData->Group.GetValue(Row) == QLatin1Char(' ') ? QStringLiteral("\" \"")
                                                                                 : QString(RaceData->Group.GetValue(Row));
        WriteCrLfLines(ResultFile(Number),
                       {QStringLiteral("9.3.1.75"),
                        RaceData->Name.GetValue(Row) + QLatin1Char(',') + Group + QLatin1Char(',')
                            + QString::number(OverallRaces->RoundNo.GetValue(Overall))
                            + QStringLiteral(",\" \",1,1,15,5,5,T,G,0,0.0,\" \",,0,1,F,FALSE"),
                        Time.toString(QStringLiteral("hh:mm dd/MM/yyyy")), QStringLiteral("##_##"), QStringLiteral("0"), QString()});
    }
    // The entries as they stand with Driver as the first driver of row 1, as rollback copy Copy
    // written at Time.
    static QString WriteCopy(uint16_t Copy, const QString& Driver, const QDateTime& Time)
    {
        // The driver is swapped in only while the copy is saved and then put back, so the tables
        // in memory stay as the test left them.
        const QString Before = RaceEntries->Name.GetValue(1, 1);
        RaceEntries->Name.SetValue(1, 1, Driver);
        const QString Name = RollbackCopyFile(QChar(ROLLBACK_ENTRIES), 0, Copy);
        SaveEntriesFile(Name);
        RaceEntries->Name.SetValue(1, 1, Before);
        QFile File(Name);
        // Setting a file time needs an open file, and ReadWrite opens it without emptying it as
        // WriteOnly would. The time has to be set after the save, which would otherwise leave the
        // present time on the copy.
        EXPECT_TRUE(File.open(QIODevice::ReadWrite));
        EXPECT_TRUE(File.setFileTime(Time, QFileDevice::FileModificationTime));
        return Name;
    }

    // Chooses round Round in the round request, then OK (or Cancel) in the question, whose text
    // goes to Question.
    static void AnswerDialogs(int Round, bool Ok, QString* Question = nullptr)
    {
        // Only queues the answers, so it must run before the call that opens the dialogs. The
        // handler for the question is queued inside the first one, ahead of the OK click that
        // leads to it. Question is captured as a pointer and written later, so the caller's string
        // must still exist then.
        RunOnModalDialog([=](TCustomDialogForm* Dialog) {
            auto* List = Dialog->findChild<QListWidget*>(QStringLiteral("RoundList"));
            ASSERT_NE(List, nullptr);
            // List rows count from 0 and rounds from 1, so round 2 is row 1.
            List->setCurrentRow(Round - 1);
            RunOnModalDialog([=](TCustomDialogForm* Second) {
                auto* Form = qobject_cast<TRoundCancelForm*>(Second);
                ASSERT_NE(Form, nullptr);
                if (Question)
                    *Question = Form->HeaderRichEdit->toPlainText();
                // With the variable set, a picture of the form is saved to that path. It is taken
                // before the click, which closes the form.
                if (const QByteArray Shot = qgetenv("TARVEX_SCREENSHOT"); !Shot.isEmpty())
                    Form->grab().save(QString::fromLocal8Bit(Shot));
                (Ok ? Form->OKButton : Form->CancelButton)->click();
            });
            Dialog->OKButton->click();
        });
    }

private:
    int FOldHeatRounds = 0;
};

TEST_F(RoundCancelTest, CancellingRoundTwoRestoresTheEntriesFromBeforeItsStart)
{
    ASSERT_TRUE(SaveEntries(false));
    // The copies are stamped 8:50, 9:59 and 10:01 around the 10:00 start of round 2. Copy 2 is the
    // newest one before the start; copy 1 is older than needed and copy 3 already belongs to the
    // round.
    const QString Older = WriteCopy(1, QStringLiteral("Oldest"), Start(1).addSecs(-600));
    const QString Chosen = WriteCopy(2, QStringLiteral("Before round 2"), Start(2).addSecs(-60));
    WriteCopy(3, QStringLiteral("During round 2"), Start(2).addSecs(60));
    const QByteArray ChosenBytes = ReadFileBytes(Chosen);
    // Makes both the tables and the entries file differ from the chosen copy, so the later
    // comparison can hold only if the file was really replaced.
    RaceEntries->Name.SetValue(1, 1, QStringLiteral("Reseeded"));
    ASSERT_TRUE(SaveEntries(false));

    TScriptedDialogs Dialogs;
    QString Question;
    AnswerDialogs(2, true, &Question);
    CancelCurrentRound();

    EXPECT_TRUE(Question.contains(QStringLiteral("The following races will be deleted:"))) << qPrintable(Question);
    EXPECT_TRUE(Question.contains(QStringLiteral("(#4)")) && Question.contains(QStringLiteral("(#6)")));
    // Races 3 and 7 are the neighbours on either side of the round, so an error of one at either
    // end shows up here.
    EXPECT_FALSE(Question.contains(QStringLiteral("(#3)")) || Question.contains(QStringLiteral("(#7)")));
    EXPECT_TRUE(Question.contains(QStringLiteral("Entries will be rolled back to: ")));
    for (int Number : {4, 5, 6}) {
        EXPECT_FALSE(QFile::exists(ResultFile(Number))) << Number;
        EXPECT_TRUE(QFile::exists(ResultFile(Number, SetAsideResultExt))) << Number;
    }
    for (int Number : {1, 2, 3, 7})
        EXPECT_TRUE(QFile::exists(ResultFile(Number))) << Number;
    EXPECT_EQ(ReadFileBytes(EntriesFileName(SaveDirectory)), ChosenBytes);
    EXPECT_TRUE(QFile::exists(Older));
    // Race 7 opens round 3. It becomes the next race even though it already has a result, which
    // stays in place.
    EXPECT_EQ(OverallRaceNumber, 7);
    // The tables were read again: a save keeps the restored drivers.
    EXPECT_EQ(RaceEntries->Name.GetValue(1, 1), QStringLiteral("Before round 2"));
    // Saving writes the tables in memory over the restored file. Had they not been reloaded, this
    // save would bring "Reseeded" back.
    ASSERT_TRUE(SaveEntries(false));
    const QByteArray Saved = ReadFileBytes(EntriesFileName(SaveDirectory));
    EXPECT_TRUE(Saved.contains("Before round 2"));
    EXPECT_FALSE(Saved.contains("Reseeded"));

    // The wait box, then the report.
    ASSERT_EQ(Dialogs.Requests().size(), 2);
    EXPECT_EQ(Dialogs.Requests().first().Text, QStringLiteral("Gathering information..."));
    const QString Report = Dialogs.Requests().last().Text;
    EXPECT_TRUE(Report.startsWith(QStringLiteral("The following races were deleted:\r\n  Race Result04.dat\r\n"))) << qPrintable(Report);
    EXPECT_TRUE(Report.contains(QStringLiteral("Entries rolled back to :")));
    EXPECT_TRUE(Report.contains(QStringLiteral("\r\nNext race to be run set to: Buggy A "))) << qPrintable(Report);
}

// Only race 7 of round 3 has been run, so a round can be cancelled while part of it has no result
// files. No race follows race 9, so the next race wraps round to 1, as FirstRaceAfterRound(3) also
// shows.
TEST_F(RoundCancelTest, TheLastRoundGivesRaceOne)
{
    WriteCopy(1, QStringLiteral("Before round 3"), Start(3).addSecs(-60));
    TScriptedDialogs Dialogs;
    AnswerDialogs(3, true);
    CancelCurrentRound();
    EXPECT_EQ(OverallRaceNumber, 1) << qPrintable(Dialogs.Texts().join(QLatin1Char('|')));
    EXPECT_TRUE(QFile::exists(ResultFile(7, SetAsideResultExt)));
    EXPECT_EQ(FirstRaceAfterRound(1), 4);
    EXPECT_EQ(FirstRaceAfterRound(3), 1);
}

TEST_F(RoundCancelTest, WithEveryCopyNumberInUseTheChosenContentIsRestored)
{
    ASSERT_TRUE(SaveEntries(false));
    // Copy 1 is the only one older than round 2 and the one written longest ago, so the copy of
    // the current entries takes its number.
    const QString Chosen = WriteCopy(1, QStringLiteral("Chosen"), Start(2).addSecs(-60));
    // The bytes are read now because carrying out the plan reuses this copy's number, after which
    // the file holds something else.
    const QByteArray ChosenBytes = ReadFileBytes(Chosen);
    for (uint16_t Copy = 2; Copy <= RollbackCopyLimit; ++Copy) {
        WriteFileBytes(RollbackCopyFile(QChar(ROLLBACK_ENTRIES), 0, Copy), "later\r\n");
        QFile File(RollbackCopyFile(QChar(ROLLBACK_ENTRIES), 0, Copy));
        ASSERT_TRUE(File.open(QIODevice::ReadWrite));
        // The times run from 10:01:02 for copy 2 upwards, after the start of round 2 and so
        // unsuitable, and newer than copy 1, which leaves copy 1 as the oldest to be replaced.
        File.setFileTime(Start(2).addSecs(60 + Copy), QFileDevice::FileModificationTime);
    }
    const TRoundCancelPlan Plan = PlanRoundCancel(2);
    ASSERT_TRUE(Plan.Refusal.isEmpty()) << qPrintable(Plan.Refusal);
    EXPECT_EQ(Plan.RollbackCopy, Chosen);
    TScriptedDialogs Dialogs;
    // The plan holds the copy's file name, so its content has to be secured before the current
    // entries are saved under that same name. In the wrong order the current entries would be
    // restored over themselves.
    CarryOutRoundCancel(Plan);
    EXPECT_EQ(ReadFileBytes(EntriesFileName(SaveDirectory)), ChosenBytes);
    // The chosen number now holds the entries as they were before the cancel.
    EXPECT_TRUE(QFile::exists(Chosen));
    EXPECT_NE(ReadFileBytes(Chosen), ChosenBytes);
}

TEST_F(RoundCancelTest, RefusalsChangeNothing)
{
    struct TCase {
        const char* Title;
        std::function<void()> Prepare;
        const char* Refusal;
    };
    // The cases build on one another, as the fixture is not set up again between them: the late
    // copy of the second is still there in the third, where the missing results are nevertheless
    // the reason given. Reordering them changes what is tested.
    const TCase Cases[] = {
        {"no copies", [] {}, "No entry files found to roll back to"},
        {"only copies written after the start",
         [] { WriteCopy(1, QStringLiteral("late"), Start(2).addSecs(30)); },
         "No suitable entry files found to roll back to"},
        {"no result files",
         [] {
             for (int Number = 1; Number <= 7; ++Number)
                 QFile::remove(ResultFile(Number));
         },
         "No race results found in meeting!"},
    };
    for (const TCase& Case : Cases) {
        Case.Prepare();
        // New for each case, so the error count starts again from zero.
        TScriptedDialogs Dialogs;
        RunOnModalDialog([](TCustomDialogForm* Dialog) { Dialog->OKButton->click(); });
        CancelCurrentRound();
        ASSERT_EQ(Dialogs.Count(TDialogKind::Error), 1) << Case.Title;
        EXPECT_EQ(Dialogs.Requests().last().Text, QString::fromLatin1(Case.Refusal)) << Case.Title;
        EXPECT_EQ(OverallRaceNumber, 5) << Case.Title;
    }
    EXPECT_FALSE(QFile::exists(ResultFile(4, SetAsideResultExt)));
}

TEST_F(RoundCancelTest, AFailedMoveIsNamedNotReportedAsDeleted)
{
    ASSERT_TRUE(SaveEntries(false));
    WriteCopy(1, QStringLiteral("Before round 2"), Start(2).addSecs(-60));
    // Every set-aside name is taken (the first by a folder): none is written over.
    QDir().mkpath(JoinPath(ResultFile(5, SetAsideResultExt), QStringLiteral("inside")));
    // Together with the folder on the plain name, this uses up the names from the first to
    // MostKeptNames, so race 5 has nowhere to go.
    for (int Number = 2; Number <= MostKeptNames; ++Number)
        WriteFileBytes(NumberedFileName(ResultFile(5, SetAsideResultExt), Number), "kept");
    const TRoundCancelPlan Plan = PlanRoundCancel(2);
    TScriptedDialogs Dialogs;
    const QString Report = CarryOutRoundCancel(Plan);
    EXPECT_TRUE(QFile::exists(ResultFile(5)));
    // A race that could not be moved is left out of the report and named in an error instead,
    // while race 4 of the same round is still set aside.
    EXPECT_FALSE(Report.contains(QStringLiteral("Race Result05.dat")));
    EXPECT_TRUE(Report.contains(QStringLiteral("Race Result04.dat")));
    ASSERT_EQ(Dialogs.Count(TDialogKind::Error), 1);
    EXPECT_TRUE(Dialogs.Requests().first().Text.contains(QStringLiteral("Race Result05.dat")));
    EXPECT_TRUE(Dialogs.Requests().first().Text.contains(QStringLiteral("is taken"))) << Dialogs.Requests().first().Text.toStdString();
    EXPECT_TRUE(QFileInfo(JoinPath(ResultFile(5, SetAsideResultExt), QStringLiteral("inside"))).isDir());
}

// A round cancelled twice (its races run again between): the races set aside the first time
// stay, the second time's take the next free names.
TEST_F(RoundCancelTest, ARoundCancelledAgainKeepsTheRacesSetAsideBefore)
{
    ASSERT_TRUE(SaveEntries(false));
    WriteCopy(1, QStringLiteral("Before round 2"), Start(2).addSecs(-60));
    WriteFileBytes(ResultFile(5, SetAsideResultExt), "set aside before");
    // Read before the cancel, to show afterwards that race 5 arrived unchanged under the second
    // name.
    const QByteArray Fifth = ReadFileBytes(ResultFile(5));
    TScriptedDialogs Dialogs;
    const QString Report = CarryOutRoundCancel(PlanRoundCancel(2));
    EXPECT_TRUE(Report.contains(QStringLiteral("Race Result05.dat")));
    EXPECT_FALSE(QFile::exists(ResultFile(5)));
    EXPECT_EQ(ReadFileBytes(ResultFile(5, SetAsideResultExt)), "set aside before");
    EXPECT_EQ(ReadFileBytes(NumberedFileName(ResultFile(5, SetAsideResultExt), 2)), Fifth);
    EXPECT_EQ(Dialogs.Count(TDialogKind::Error), 0);
}

TEST_F(RoundCancelTest, AnUnreadableResultFileIsNamedAndLeft)
{
    WriteCopy(1, QStringLiteral("Before round 2"), Start(2).addSecs(-60));
    // Race 8 belongs to round 3, and its file stops after two lines. It is listed by bare file
    // name, and the plan for round 2 still finds its three results, races 4 to 6.
    WriteCrLfLines(ResultFile(8), {QStringLiteral("9.3.1.75"), QStringLiteral("broken")});
    QStringList Unreadable;
    const TRoundCancelPlan Plan = PlanRoundCancel(2, &Unreadable);
    EXPECT_EQ(Unreadable, QStringList({RaceResultsMain + QStringLiteral("08") + RaceResultsExt}));
    EXPECT_EQ(Plan.ResultFiles.size(), 3);
}

} // namespace
