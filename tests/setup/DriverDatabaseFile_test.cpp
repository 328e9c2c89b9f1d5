/*
 * Loads and saves the driver database file and checks the global tables, the flags and the bytes
 * on disk. A test puts a fixture, whole or with one line changed, under the name that the selected
 * database number gives, calls LoadDatabase and reads the tables through D, S and C. The fixtures
 * cover two older layouts and the current one. DatabaseLoaded and SelectedDataBase carry the
 * outcome: a failed load clears both, and SaveDatabase then refuses, so a partly read database
 * cannot replace the file.
 */
#include "kit/tvCommaText.h"
#include "kit/tvLog.h"
#include "model/BackupOffer.h"
#include "model/DatabaseTables.h"
#include "model/GlobalData.h"
#include "model/Preferences.h"
#include "setup/DriverDatabaseFile.h"
#include "setup/DriverDatabaseRecords.h"
#include "setup/SetupTest.h"

#include <gtest/gtest.h>

#include <QFile>

namespace {

// The macro must expand to a string literal, as it is joined to the folder name at compile time.
const QString Fixtures = QStringLiteral(TARVEX_TEST_FIXTURES "/database/");

// A file that cannot be opened reads as empty, so this result alone does not tell a missing file
// from an empty one.
QByteArray FileBytes(const QString& Name)
{
    QFile File(Name);
    return File.open(QIODevice::ReadOnly) ? File.readAll() : QByteArray();
}

class DriverDatabaseFileTest : public TSetupTest {
protected:
    void SetUp() override
    {
        TSetupTest::SetUp();
        // Set before any file is put in place, because DatabaseFileName builds the name from this
        // number.
        LivePreferences->SelectedDataBase = 1;
        // The ID2 letters of the fixtures have descriptions, so reading them asks nothing.
        LivePreferences->DescriptionID2Codes[1] = QStringLiteral("Junior");
        LivePreferences->DescriptionID2Codes[2] = QStringLiteral("Senior");
        LivePreferences->DescriptionID2Codes[27] = QStringLiteral("Open");
        // Starts as false, so that true afterwards is the work of the load under test.
        DatabaseLoaded = false;
    }

    // Puts the fixture in place as database 1.
    void UseFixture(const QString& Name)
    {
        // QFile::copy does not overwrite, so a file left in place would make it fail.
        QFile::remove(DatabaseFileName());
        ASSERT_TRUE(QFile::copy(Fixtures + Name, DatabaseFileName()));
    }

    // The file text with one line replaced (lines counted from 1); a null Text cuts the file
    // before that line.
    void UseChangedFixture(const QString& Name, int Line, const QString& Text)
    {
        // Splitting at the line feed leaves the carriage return on each line, which is why a
        // replacement gets its own.
        QList<QByteArray> Lines = FileBytes(Fixtures + Name).split('\n');
        if (Text.isNull())
            Lines = Lines.mid(0, Line - 1) << QByteArray();
        else
            Lines[Line - 1] = Text.toLatin1() + '\r';
        QFile File(DatabaseFileName());
        // Opening for writing also truncates, so nothing of a longer earlier file stays behind. A
        // failed assertion leaves this helper but not the test that called it.
        ASSERT_TRUE(File.open(QIODevice::WriteOnly));
        File.write(Lines.join('\n'));
    }

    // The tables exist only once the fixture has made the global data.
    static const TResizeDatabaseDriver& D() { return DriverDatabase->DriverData; }
    static const TResizeDataBaseDriverSub& S() { return DriverDatabase->DriverSubRecords; }
    static const TResizeRaceClass& C() { return DriverDatabase->RaceClass; }
    QStringList Restores;
    // Stands in for the routine that restores a backup: it notes the request and answers false, so
    // no test restores anything. It is declared after Restores and so destroyed before it, which
    // keeps the list alive as long as the recorder.
    const TScopedSeam<TRollBackDataRoutine> RestoreRecorder{RollBackDataRoutine, [this](QChar Kind, uint16_t Number) {
        Restores << QStringLiteral("%1 %2").arg(Kind).arg(Number);
        return false;
    }};
};

TEST_F(DriverDatabaseFileTest, FileOfTheSelectedDatabase)
{
    // A one digit number is padded to two digits in the name.
    LivePreferences->SelectedDataBase = 7;
    EXPECT_EQ(QFileInfo(DatabaseFileName()).fileName(), QStringLiteral("Database07.dat"));
}

TEST_F(DriverDatabaseFileTest, FileBeforeClassLinesDAndE)
{
    UseFixture(QStringLiteral("Before8.1.10.1.dat"));
    LoadDatabase(true, false);
    // The checks below would only repeat the same failure if the load had gone wrong, so the test
    // stops here.
    ASSERT_TRUE(DatabaseLoaded);
    EXPECT_EQ(DatabaseDescription, QStringLiteral("Club drivers"));
    EXPECT_EQ(C().Name.GetValue(1), QStringLiteral("Buggy"));
    EXPECT_EQ(C().DurnMth.GetValue(1), 1);
    EXPECT_EQ(C().DefaultHeatTime.GetValue(1), 300);
    EXPECT_EQ(C().MinLap.GetValue(1), 10);
    EXPECT_EQ(C().Gap.GetValue(1), 5);
    EXPECT_EQ(C().Start.GetValue(1), QLatin1Char('G'));
    EXPECT_DOUBLE_EQ(C().LapDis.GetValue(1), 12.5);
    EXPECT_TRUE(C().UseRaceSiren.GetValue(1));
    EXPECT_TRUE(C().Valid.GetValue(1));
    EXPECT_EQ(C().NumberHeats.GetValue(1), 3);  // absent: a fresh record's
    EXPECT_EQ(C().GapMinsSecs.GetValue(1), QLatin1Char('M'));

    EXPECT_EQ(C().Name.GetValue(2), QStringLiteral("Truggy"));
    EXPECT_EQ(C().Method.GetValue(2), QLatin1Char('R'));
    EXPECT_EQ(C().DurnMth.GetValue(2), 0);
    EXPECT_EQ(C().FinalsStart.GetValue(2), 0);
    EXPECT_EQ(C().Gap.GetValue(2), 4);  // a negative gap made positive
    EXPECT_EQ(C().Start.GetValue(2), QLatin1Char('R'));
    EXPECT_FALSE(C().UseRandomStart.GetValue(2));
    EXPECT_FALSE(C().UseRaceSiren.GetValue(2));
    EXPECT_EQ(C().RefuelDelay.GetValue(2), 1);
    EXPECT_EQ(C().RefuelFreq.GetValue(2), 2);
    EXPECT_FALSE(C().Valid.GetValue(2));
    EXPECT_EQ(C().Phonetic.GetValue(2), QStringLiteral("Truggy Phonetic"));
    EXPECT_EQ(C().NumberHeats.GetValue(2), 4);
    EXPECT_EQ(C().NumberFinals.GetValue(2), 2);
    // The item after the finals is the fourth group size; the middle positions take defaults.
    EXPECT_EQ(C().InEachGroupAfterSorting.GetValue(2, 4), 7);
    EXPECT_EQ(C().InEachGroupAfterSorting.GetValue(2, 1), 0);
    EXPECT_TRUE(C().ShowInPractice.GetValue(2));
    EXPECT_EQ(C().DropHeatsQualifyingMethod.GetValue(2), 1);
    EXPECT_TRUE(C().Name.GetValue(3).isEmpty());

    // The count is asserted before the records are read by index.
    ASSERT_EQ(DbDriverCount, 2);
    EXPECT_EQ(D().Name.GetValue(1), QStringLiteral("Alice Brown"));
    EXPECT_EQ(D().ID1.GetValue(1), 12);
    EXPECT_EQ(D().ID2.GetValue(1), QLatin1Char('A'));
    EXPECT_EQ(D().Club.GetValue(1), QStringLiteral("ORC"));
    EXPECT_EQ(D().Address1.GetValue(1), QStringLiteral("1 High St"));
    EXPECT_EQ(D().EmailAddress.GetValue(1), QStringLiteral("alice@example.org"));
    EXPECT_TRUE(D().UserField2.GetValue(1).isEmpty());  // not in files of this age
    EXPECT_EQ(D().NumMeetings.GetValue(1), 5);
    EXPECT_EQ(D().UserField1.GetValue(1), 77);
    EXPECT_EQ(D().NumMeetingsEver.GetValue(1), 9);
    EXPECT_EQ(D().Skill.GetValue(1), 5);
    EXPECT_EQ(D().NumMeetings.GetValue(2), 0);  // "reserved"
    EXPECT_EQ(D().ID1.GetValue(2), 0);          // empty
    EXPECT_EQ(D().ID2.GetValue(2), QLatin1Char(' '));
    EXPECT_EQ(D().NumMeetingsEver.GetValue(2), 3);

    // Sub-records point to their owner through DrsPtr and to their class through ClassPtr, both
    // counted from 1.
    ASSERT_EQ(DbSubRecordCount, 2);
    EXPECT_EQ(S().DrsPtr.GetValue(1), 1);
    EXPECT_EQ(S().Flag.GetValue(1), QStringLiteral("Red"));
    EXPECT_EQ(S().Freq.GetValue(1, 2), QStringLiteral("27.195"));
    EXPECT_EQ(S().FreqBand1.GetValue(1), 0);
    EXPECT_DOUBLE_EQ(S().Fees.GetValue(1), 12.5);
    EXPECT_EQ(S().LastRun.GetValue(1), QStringLiteral("05/06/2006"));
    EXPECT_EQ(S().Specs.GetValue(1), QStringLiteral("TC3 blue"));
    EXPECT_EQ(S().AMBrc.GetValue(1), 1234567);
    EXPECT_FALSE(S().DisqFromDPS.GetValue(1));
    EXPECT_EQ(S().AMBrcCarId.GetValue(1), 0);
    EXPECT_EQ(S().DrsPtr.GetValue(2), 2);
    EXPECT_EQ(S().ClassPtr.GetValue(2), 2);
    EXPECT_TRUE(S().Flag.GetValue(2).isEmpty());
    // A good file must not lead to a request for a backup.
    EXPECT_EQ(Restores.size(), 0);
}

TEST_F(DriverDatabaseFileTest, FileBeforeTheMiddleOfLineE)
{
    UseFixture(QStringLiteral("Before9.3.1.18.dat"));
    LoadDatabase(true, false);
    ASSERT_TRUE(DatabaseLoaded);
    EXPECT_EQ(C().Method.GetValue(1), QLatin1Char('C'));
    EXPECT_EQ(C().RaceTimesByRnd.GetValue(1), QStringLiteral("0,1,300"));
    // Length 0 means that no group times were read at all, which is not the same as a list of
    // zeros. The current layout fills this list.
    EXPECT_EQ(C().FinalTimeByGroup.GetLength(1), 0);
    EXPECT_EQ(C().Start.GetValue(1), QLatin1Char('I'));
    EXPECT_EQ(C().Phonetic.GetValue(1), QStringLiteral("Buggy"));
    EXPECT_EQ(C().NumberHeats.GetValue(1), 4);
    EXPECT_EQ(C().NumberFinals.GetValue(1), 2);
    // Positions 4 and 6 come from the file, while position 2 keeps the default of 0.
    EXPECT_EQ(C().InEachGroupAfterSorting.GetValue(1, 4), 6);
    EXPECT_EQ(C().InEachGroupAfterSorting.GetValue(1, 6), 6);
    EXPECT_EQ(C().InEachGroupAfterSorting.GetValue(1, 2), 0);
    EXPECT_EQ(C().SortFinalsMethod.GetValue(1), QLatin1Char('B'));
    EXPECT_EQ(C().StaggeredSpread.GetValue(1), 10);
    EXPECT_DOUBLE_EQ(C().StaggeredGap.GetValue(1), 0.5);
    EXPECT_FALSE(C().StaggeredUseSpread.GetValue(1));

    ASSERT_EQ(DbDriverCount, 1);
    // The text spans two lines in memory and must come back as one field.
    EXPECT_EQ(D().UserField2.GetValue(1), QStringLiteral("line one\nline two"));
    EXPECT_EQ(D().Phonetic.GetValue(1), QStringLiteral("Carl"));
    EXPECT_EQ(D().Skill.GetValue(1), 7);
    EXPECT_EQ(D().ID3.GetValue(1), 9);
    EXPECT_EQ(D().AMBrcHistory.GetValue(1, 1), QStringLiteral("1234-0"));
    EXPECT_TRUE(D().SendHTMLviaEmail.GetValue(1));
    EXPECT_EQ(S().Freq.GetValue(1, 1), QStringLiteral("2.4"));
    EXPECT_TRUE(S().DisqFromDPS.GetValue(1));
    EXPECT_EQ(DbSubRecordCount, 1);
}

TEST_F(DriverDatabaseFileTest, CurrentFileLoadsAndSavesUnchanged)
{
    UseFixture(QStringLiteral("Current.dat"));
    MeetingDateText = QStringLiteral("09/06/2018");
    LoadDatabase(true, false);
    ASSERT_TRUE(DatabaseLoaded);
    EXPECT_EQ(C().FinalTimeByGroup.GetValue(1, 2), 240);
    EXPECT_EQ(C().FinalsNumberByGroup.GetValue(1, 1), 2);
    EXPECT_EQ(C().GapMinsSecs.GetValue(1), QLatin1Char('S'));
    EXPECT_TRUE(C().ControlPractice.GetValue(1));
    EXPECT_FALSE(C().IncludeInDPS.GetValue(1));
    EXPECT_TRUE(C().IncludeInTR.GetValue(1));
    EXPECT_EQ(C().MarshalGroup.GetValue(1), 1);
    EXPECT_DOUBLE_EQ(C().AutoCalcRaceFee.GetValue(1), 5.0);
    EXPECT_EQ(D().Name.GetValue(2), QStringLiteral("Zed, \"Zee\" Ward"));
    // A club made of two blanks is kept as it is; trimming it would change the saved file.
    EXPECT_EQ(D().Club.GetValue(2), QStringLiteral("  "));
    EXPECT_EQ(D().NumWarnings.GetValue(1, 2), 1);
    EXPECT_TRUE(D().ExcludeMeetingWarnings.GetValue(2));
    EXPECT_EQ(S().FreqBand2.GetValue(1), 3);
    EXPECT_EQ(S().FreqBand1.GetValue(1), 2);
    // With a first band above 0 the record holds bands and no list of single frequencies.
    EXPECT_EQ(S().Freq.GetLength(1), 0);
    EXPECT_EQ(S().InAnotherClass.GetValue(2), 1);

    // The bytes are taken after the load, so the first comparison judges the save alone. The
    // comparison with the fixture then shows that the load did not rewrite the file either.
    const QByteArray Before = FileBytes(DatabaseFileName());
    ASSERT_TRUE(SaveDatabase());
    EXPECT_EQ(FileBytes(DatabaseFileName()), Before);
    EXPECT_EQ(FileBytes(DatabaseFileName()), FileBytes(Fixtures + QStringLiteral("Current.dat")));
    EXPECT_TRUE(StatusLines.contains(QStringLiteral("Saved database.")));
}

TEST_F(DriverDatabaseFileTest, LineVariantsOfSubRecordsAndDrivers)
{
    struct TCase {
        int Line;
        QString Text;
        int Band1, Band2, CarId;
    };
    const TCase Cases[] = {
        {23, QStringLiteral("\"##_##3\""), 1, 3, 0},
        {24, QStringLiteral("1,12.50,09/06/2018,\"TC3 blue\",0,1234,0,FALSE,0,255"), 2, 3, 0},
        {24, QStringLiteral("1,12.50,09/06/2018,\"TC3 blue\",0,1234,0,FALSE,0,6"), 2, 3, 6},
    };
    for (const TCase& Case : Cases) {
        // Starts from the fixture again in each round, so the changes do not add up.
        UseChangedFixture(QStringLiteral("Current.dat"), Case.Line, Case.Text);
        LoadDatabase(true, false);
        ASSERT_TRUE(DatabaseLoaded) << Case.Line;
        EXPECT_EQ(S().FreqBand1.GetValue(1), Case.Band1) << qPrintable(Case.Text);
        EXPECT_EQ(S().FreqBand2.GetValue(1), Case.Band2) << qPrintable(Case.Text);
        EXPECT_EQ(S().AMBrcCarId.GetValue(1), Case.CarId) << qPrintable(Case.Text);
    }
}

TEST_F(DriverDatabaseFileTest, RoundTripOfAwkwardTexts)
{
    DBNewDatabase();
    TResizeDatabaseDriver& Drivers = DriverDatabase->DriverData;
    TResizeDataBaseDriverSub& Subs = DriverDatabase->DriverSubRecords;
    Drivers.Name.SetValue(1, QStringLiteral("Ann \"Speedy\" O'Neil, Jr"));
    Drivers.UserField2.SetValue(1, QStringLiteral("two\r\nlines, with \\ and <tags>"));
    Drivers.AMBrcHistory.SetValue(1, 1, QStringLiteral("1234-0"));
    Drivers.AMBrcHistory.SetValue(1, 2, QStringLiteral("99-3"));
    // Positions 1 and 3 are set and 2 is left out, so a gap in the list goes through the file too.
    Drivers.NumWarnings.SetValue(1, 1, 4);
    Drivers.NumWarnings.SetValue(1, 3, 2);
    Drivers.ExcludeMeetingWarnings.SetValue(1, true);
    Subs.FreqBand1.SetValue(1, 2);
    Subs.FreqBand2.SetValue(1, 3);
    Subs.LastRun.SetValue(1, QStringLiteral("3/4/2018"));
    Subs.Fees.SetValue(1, 7.255);
    DbInsertRecord(2);
    DbInsertSubRecord(2);
    Subs.FreqBand1.SetValue(2, -1);  // 2.4 GHz
    InsertNewClass(QStringLiteral("Class, with comma"));
    // These lines are built before the save and compared with those built after the load, which
    // covers the fields not checked one by one below.
    const QStringList Written = DatabaseFileLines(false);
    ASSERT_TRUE(SaveDatabase());
    // The second band, 3, is written before the first band, 2.
    EXPECT_TRUE(FileBytes(DatabaseFileName()).contains("\"##_##3,2\"\r\n"));

    LoadDatabase(true, false);
    ASSERT_TRUE(DatabaseLoaded);
    EXPECT_EQ(DatabaseFileLines(false), Written);
    EXPECT_EQ(D().Name.GetValue(1), QStringLiteral("Ann \"Speedy\" O'Neil, Jr"));
    EXPECT_EQ(D().UserField2.GetValue(1), QStringLiteral("two\r\nlines, with \\ and <tags>"));
    EXPECT_EQ(S().FreqBand1.GetValue(2), -1);
    // Fees are written with two decimals, so 7.255 comes back as 7.26. The comparison of lines
    // still holds, because both sides were rounded when written.
    EXPECT_DOUBLE_EQ(S().Fees.GetValue(1), 7.26);
    // Day and month are padded to two digits on the way through the file.
    EXPECT_EQ(S().LastRun.GetValue(1), QStringLiteral("03/04/2018"));
}

TEST_F(DriverDatabaseFileTest, TheLogHoldsNoPersonalData)
{
    // The log is opened before the load, so that both the load and the save are traced in it.
    LoggingInitialise(Path(QStringLiteral("trace.log")));
    UseFixture(QStringLiteral("Current.dat"));
    LoadDatabase(true, false);
    ASSERT_TRUE(SaveDatabase());
    // Closed before it is read, so that the whole log is on disk.
    LoggingClose(QStringLiteral("test over"));
    const QString Log = QString::fromLatin1(FileBytes(GetLogFileName()));
    // Shows that the replacement text did reach the log; without it an empty log would pass the
    // checks for personal data.
    EXPECT_TRUE(Log.contains(QStringLiteral("Data wiped")));
    for (const char* Personal : {"Alice", "alice@example.org", "High St", "Zee", "1234-0", "Note"})
        EXPECT_FALSE(Log.contains(QLatin1String(Personal))) << Personal;
    EXPECT_TRUE(Log.contains(QStringLiteral("ORC")));  // the club is no personal field
}

// A big database must load quickly: the log gets its heading and a count, not every line.
TEST_F(DriverDatabaseFileTest, TheLoadLogsTheHeadingAndACountNotEachLine)
{
    LoggingInitialise(Path(QStringLiteral("trace.log")));
    UseFixture(QStringLiteral("Current.dat"));
    LoadDatabase(true, false);
    ASSERT_TRUE(DatabaseLoaded);
    LoggingClose(QStringLiteral("test over"));
    const QByteArray File = FileBytes(DatabaseFileName());
    // The fixture ends each line with a line feed, so counting these gives the number of lines.
    const int Lines = int(File.count('\n'));
    QStringList Records;
    // Keeps the records of LoadDatabase and cuts off what stands before the text; the 3 is the
    // length of the separator.
    for (const QString& Line : QString::fromLatin1(FileBytes(GetLogFileName())).split(QStringLiteral("\r\n")))
        if (Line.contains(QStringLiteral("--LoadDatabase ")))
            Records << Line.mid(Line.indexOf(QStringLiteral(" : ")) + 3);
    // The whole list is compared, so one extra record for a driver or a line would fail the test.
    EXPECT_EQ(Records, QStringList({QStringLiteral("Read: ") + QString::fromLatin1(File.left(File.indexOf('\r'))),
                                    QStringLiteral("Read: ") + DatabaseDescription,
                                    QStringLiteral("Read %1 lines, %2 drivers, %3 sub-records of ")
                                            .arg(Lines).arg(DbDriverCount).arg(DbSubRecordCount) + DatabaseFileName()}));
    // With a single driver, a record for each driver would be harder to tell from the heading.
    EXPECT_GT(DbDriverCount, 1);
}

TEST_F(DriverDatabaseFileTest, DamagedFileAnsweredNoDeselectsTheDatabase)
{
    struct TCase {
        int Line;
        QString Text;
    };
    // The cases break the load in different places: in a class line, in a sub-record line and at
    // the missing end of the drivers.
    const TCase Cases[] = {
        {5, QStringLiteral("x300")},                 // a malformed number
        {24, QStringLiteral("1,12.50")},            // missing items
        {21, QString()},                            // the file ends without the drivers' end line
    };
    for (const TCase& Case : Cases) {
        // The failed load of the round before has set this to 0, and the file name depends on it.
        LivePreferences->SelectedDataBase = 1;
        UseChangedFixture(QStringLiteral("Current.dat"), Case.Line, Case.Text);
        const QByteArray Before = FileBytes(DatabaseFileName());
        // Set to true beforehand, so that false afterwards shows that the failed load cleared it.
        DatabaseLoaded = true;
        // The answer is tied to the question by a part of its text, and No turns down the backup.
        Dialogs.Answer(TDialogAnswer::No(), QStringLiteral("Loading Database: an error occurred loading data from disk"));
        LoadDatabase(false, false);
        EXPECT_FALSE(DatabaseLoaded) << Case.Line;
        EXPECT_EQ(LivePreferences->SelectedDataBase, 0) << Case.Line;
        EXPECT_FALSE(SaveDatabase());
        // Selecting the database again is not enough to make it savable, because DatabaseLoaded is
        // still false.
        LivePreferences->SelectedDataBase = 1;
        EXPECT_FALSE(SaveDatabase()) << "a partial database must not be saved";
        EXPECT_EQ(FileBytes(DatabaseFileName()), Before);
    }
}

TEST_F(DriverDatabaseFileTest, MissingFileRequiredBeforehandClosesDatabaseSupport)
{
    QFile::remove(DatabaseFileName());
    LoadDatabase(true, false);
    EXPECT_FALSE(DatabaseLoaded);
    EXPECT_EQ(LivePreferences->SelectedDataBase, 0);
    ASSERT_EQ(DialogTexts(TDialogKind::Error).size(), 1);
    EXPECT_TRUE(DialogTexts(TDialogKind::Error)[0].startsWith(QStringLiteral("Unable to open Database:")));
}

TEST_F(DriverDatabaseFileTest, EmptyDatabaseWritesOneEmptyClassAndDriver)
{
    InitialiseDatabase();
    // Set by hand because nothing was loaded here, and SaveDatabase refuses while it is false.
    DatabaseLoaded = true;
    ASSERT_TRUE(SaveDatabase());
    LoadDatabase(true, false);
    ASSERT_TRUE(DatabaseLoaded);
    EXPECT_TRUE(C().Name.GetValue(1).isEmpty());
    // An empty database still gives one driver with an empty name after the load, but no
    // sub-record.
    EXPECT_EQ(DbDriverCount, 1);
    EXPECT_TRUE(D().Name.GetValue(1).isEmpty());
    EXPECT_EQ(DbSubRecordCount, 0);
}

TEST_F(DriverDatabaseFileTest, NoDatabaseSelectedLoadsNothing)
{
    LivePreferences->SelectedDataBase = 0;
    // Starts as true, so the load has to clear it even though there is no file to read.
    DatabaseLoaded = true;
    LoadDatabase(true, true);
    EXPECT_FALSE(DatabaseLoaded);
}

}  // namespace

namespace {

// Any one line of a good file made hostile, or the file cut before any line: the load ends (with
// the backup question when it failed), and a failed load never leaves a database to be saved
// over the file.
TEST_F(DriverDatabaseFileTest, HostileLinesNeverBreakTheLoad)
{
    const int Lines = int(FileBytes(Fixtures + QStringLiteral("Current.dat")).count('\n'));
    // The null text comes first and cuts the file. The others are a negative number, the largest
    // signed 32 bit number, one too large for 64 bits, a lone quote, far too many items and values
    // that are no finite numbers.
    const QStringList Hostile = {QString(), QStringLiteral("-5"), QStringLiteral("2147483647"),
                                 QStringLiteral("99999999999999999999"), QStringLiteral("\""),
                                 QStringLiteral(",,,,,,,,,,,,,,,,,,,,,,,,,,,,,,,,,,,,,,,,"), QStringLiteral("nan,inf,-1e308")};
    for (int Line = 1; Line <= Lines; ++Line) {
        for (const QString& Text : Hostile) {
            // Names the line and the text in each failure message, which the loops would otherwise
            // hide.
            SCOPED_TRACE(QStringLiteral("line %1: %2").arg(Line).arg(Text.isNull() ? QStringLiteral("(cut)") : Text).toStdString());
            LivePreferences->SelectedDataBase = 1;
            UseChangedFixture(QStringLiteral("Current.dat"), Line, Text);
            // Kept now, because a failed load deselects the database and DatabaseFileName would
            // then give another name.
            const QString FileName = DatabaseFileName();
            const QByteArray Before = FileBytes(FileName);
            // Made anew in each round and answers No by default, so a backup question cannot stop
            // the loop.
            TScriptedDialogs Told;
            Told.SetDefaultAnswer(TDialogAnswer::No());
            LoadDatabase(false, false);
            // A load that succeeds is also accepted, since some of these texts are valid on some
            // lines. After a failure the save is tried with the database deselected and again with
            // it selected, and the file must stay the same.
            if (!DatabaseLoaded) {
                EXPECT_FALSE(SaveDatabase());
                LivePreferences->SelectedDataBase = 1;
                EXPECT_FALSE(SaveDatabase());
                EXPECT_EQ(FileBytes(FileName), Before);
            }
        }
    }
}

}  // namespace
