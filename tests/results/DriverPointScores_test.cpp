/*
 * Drives DpsCreate and DpsUpdate over real files in a folder of the test's own and compares the
 * season file, its rollback copies and the messages with what is wanted. A test sets the
 * preferences, names the meeting and writes that meeting's points file before it updates, because
 * the update draws on those globals and that file. The season file has seven heading lines, the
 * seventh holding the counts, then the meeting lines, an empty line and the class groups, each
 * closed by ##_##. DpsCounts, which works out the column numbers, is also tested without files.
 */
#include "results/DriverPointScores.h"

#include "kit/tvCommaText.h"
#include "model/InstallationFolders.h"
#include "model/RaceClassTable.h"
#include "model/Rollback.h"
#include "model/ShellServices.h"
#include "output/PrintJob.h"
#include "support/RecordingPrintJob.h"

#include "model/MeetingStateTest.h"

#include <QDir>
#include <QFile>
#include <optional>

namespace {

const QString Fixtures = QStringLiteral(TARVEX_TEST_FIXTURES "/pointscores/");

// Point score 1 (6 meetings, 2 dropped) in a folder of the test's own, for a meeting of Buggy
// and Truggy with the other class Masters.
class DriverPointScoresTest : public TMeetingStateTest {
protected:
    void SetUp() override
    {
        TMeetingStateTest::SetUp();
        // A status message is kept as its options, a colon and its text, so the skipped class
        // further down is expected as "H:Class skipped in point score: Truggy".
        FStatus.emplace(StatusBarMessageRoutine,
                        [this](const QString& Text, const QString& Options) { Status << Options + QLatin1Char(':') + Text; });
        // The folder names are globals, so the old values must be saved before the next lines
        // replace them; TearDown puts them back.
        FOldFolder = DriverPointScore;
        FOldTempFiles = TempFiles;
        DriverPointScore = Path(QStringLiteral("Driver Point Scores"));
        TempFiles = Path(QStringLiteral("Temporary Files"));
        QDir().mkpath(DriverPointScore);
        QDir().mkpath(TempFiles);
        RaceData->Name.SetValue(1, QStringLiteral("Buggy"));
        RaceData->Name.SetValue(2, QStringLiteral("Truggy"));
        OtherClassNames->SetValue(1, QStringLiteral("Masters"));
        DpsDescriptions->SetValue(1, QStringLiteral("Club championship"));
        LivePreferences->SelectedDriverPScore.SetValue(1, true);
        SetMeeting(1);
    }

    void TearDown() override
    {
        DriverPointScore = FOldFolder;
        TempFiles = FOldTempFiles;
        // The status callback holds a pointer to this fixture, so it is withdrawn while the
        // fixture is still alive.
        FStatus.reset();
        TMeetingStateTest::TearDown();
    }

    static QString FileName() { return DriverPointScoreFileName(1); }
    // The number serves as the day in May and in the description: 3 gives "09:00 03/05/2026" and
    // "Round 3", which the update writes as "3-May-2026 " and "Round 3". Setting a number again
    // therefore stands for updating the same meeting twice.
    static void SetMeeting(int Meeting)
    {
        MeetingDateText = QStringLiteral("09:00 %1/05/2026").arg(Meeting, 2, 10, QLatin1Char('0'));
        MeetingDescription = QStringLiteral("Round %1").arg(Meeting);
    }
    static void WritePoints(const QStringList& Lines) { WriteCrLfLines(MeetingPointScoreFileName(1), Lines); }
    // The blank mode is the ordinary update that adds the current meeting. The two empty texts
    // matter only to merge and rename, whose cases call DpsUpdate directly.
    static void Update(QChar Mode = QLatin1Char(' ')) { DpsUpdate(Mode, 1, 0, QString(), QString()); }
    // The lines after the meetings: the class groups.
    static QStringList Groups() { return ReadCrLfLines(FileName()).mid(7 + Included() + 1); }
    // The driver lines of the groups.
    static QStringList DriverLines()
    {
        // A driver line starts with the driver's place, so a leading digit is enough to tell it
        // from a class name or the closing ##_##. A test class whose name began with a digit would
        // be taken for a driver.
        QStringList Drivers;
        for (const QString& Line : Groups())
            if (!Line.isEmpty() && Line[0].isDigit())
                Drivers << Line;
        return Drivers;
    }
    // Groups relies on this count to skip the meeting lines: with 2 meetings the groups start at
    // index 7 + 2 + 1 = 10. Line seven must hold a number, as the optional is dereferenced
    // directly, so this is for files expected to be well formed.
    static int Included() { return *DpsIncludedFromLine(ReadCrLfLines(FileName()).value(6)); }
    // An update that goes through leaves the former file here as a copy, so an empty list shows
    // that a refused update stopped before it replaced anything.
    static QStringList RollbackCopies()
    {
        return QDir(DriverPointScore).entryList({QStringLiteral("*.bak*")}, QDir::Files, QDir::Name);
    }
    QStringList DialogTexts() const { return Dialogs.Texts(); }

    QStringList Status;
    TScopedProgramVersion Version{QStringLiteral("9.4.1"), QStringLiteral("7")};

private:
    std::optional<TScopedSeam<TStatusBarMessageRoutine>> FStatus;
    QString FOldFolder, FOldTempFiles;
};

// A star is an item of its own after the points it drops: "6,*,5,*" holds two. Counting whole
// items rather than characters keeps a star inside a name from being counted.
int Stars(const QString& Line) { return int(CommaTextSplit(Line).count(QStringLiteral("*"))); }

TEST_F(DriverPointScoresTest, CreateWritesTheHeadingAndLineSevenOnly)
{
    DpsCreate(1);
    const QStringList Lines = ReadCrLfLines(FileName());
    EXPECT_EQ(Lines, (QStringList{"Tarvex Race Management System, Version:9.4.1.7", "Written by Tarvex", "",
                                  "SEASON RESULTS SUMMARY", "Club championship", "",
                                  "Meetings included : 0    Total meetings: 6    Dropped meetings: 2    Method: Normal"}));
    // Checked on the raw bytes because the file must end with the line break of line seven: the
    // empty line and the groups come only with the first meeting.
    EXPECT_TRUE(ReadFileBytes(FileName()).endsWith("Method: Normal\r\n"));
    // There was no file before, so there is nothing to keep a copy of.
    EXPECT_TRUE(RollbackCopies().isEmpty());
    EXPECT_TRUE(Dialogs.Requests().isEmpty()) << qPrintable(DialogTexts().join('\n'));
}

TEST_F(DriverPointScoresTest, ATypedFileReadsAndIsWrittenBackInOrder)
{
    // As typed from the layout: quoted names, a "*" item, a column without value, LF line ends;
    // the version as the program writes one (three numbers at least), or the file is refused.
    WriteFileBytes(FileName(), "Some program, Version:1.0.0\n\n\nSEASON RESULTS SUMMARY\nTyped description\n\n"
                               "Meetings included : 2    Total meetings: 6    Dropped meetings: 2    Method: Normal\n"
                               "1,01-May-2026,\"Round 1\"\n2,08-May-2026,\"Round 2\"\n\n"
                               "Buggy\n1,\"Carl Dunn\",,5,???,5\n2,\"Alice Brown\",,2,*,4,5\n##_##\n");
    const QByteArray Before = ReadFileBytes(FileName());
    Update(QLatin1Char('R'));  // a rename of nobody: the file as the program writes it
    EXPECT_TRUE(Dialogs.Requests().isEmpty()) << qPrintable(DialogTexts().join('\n'));
    // The description travels from the file into the table, replacing the one that SetUp entered.
    EXPECT_EQ(DpsDescriptions->GetValue(1), QStringLiteral("Typed description"));
    EXPECT_EQ(ReadCrLfLines(FileName()).mid(3),
              (QStringList{"SEASON RESULTS SUMMARY", "Typed description", "",
                           "Meetings included : 2    Total meetings: 6    Dropped meetings: 2    Method: Normal",
                           "1,01-May-2026,\"Round 1\"", "2,08-May-2026,\"Round 2\"", "", "Buggy",
                           "1,\"Alice Brown\",,2,4,6", "2,\"Carl Dunn\",,5,???,5", "##_##"}));
    EXPECT_EQ(ReadFileBytes(RollbackCopyFile(QChar(ROLLBACK_POINT_SCORE), 1, 1)), Before);
}

TEST_F(DriverPointScoresTest, SixMeetingsDropTheWorstTwoOnlyFromTheFifth)
{
    for (const bool FromStart : {false, true}) {
        SCOPED_TRACE(FromStart);
        // The second pass must start from a newly created file, not from the six meetings of the
        // first.
        QFile::remove(FileName());
        LivePreferences->DriverPScoreDropFromStart.SetValue(1, FromStart);
        DpsCreate(1);
        for (int Meeting = 1; Meeting <= 6; ++Meeting) {
            SetMeeting(Meeting);
            // Alice's points fall from 10 to 5 while Carl's rise from 1 to 6, so the worst two are
            // the latest meetings for one driver and the earliest for the other.
            WritePoints({QStringLiteral("Buggy,\"Alice Brown\",%1").arg(11 - Meeting),
                         QStringLiteral("Buggy,\"Carl Dunn\",%1").arg(Meeting)});
            Update();
            const QStringList Drivers = DriverLines();
            ASSERT_EQ(Drivers.size(), 2) << Meeting;
            // Of six meetings with two dropped, four count. Normally a drop begins once there are
            // more than four, giving 1 at the fifth meeting and 2 at the sixth. Dropping from the
            // start takes both as soon as a third meeting leaves something to count.
            const int Want = FromStart ? (Meeting >= 3 ? 2 : 0) : std::max(0, Meeting - 4);
            for (const QString& Line : Drivers)
                EXPECT_EQ(Stars(Line), Want) << Meeting << " " << Line.toStdString();
            EXPECT_EQ(Included(), Meeting);
        }
        // After six: Alice 10 9 8 7 6* 5* = 34, Carl 1* 2* 3 4 5 6 = 18.
        if (!FromStart) {
            EXPECT_EQ(DriverLines(), (QStringList{"1,\"Alice Brown\",,10,9,8,7,6,*,5,*,34", "2,\"Carl Dunn\",,1,*,2,*,3,4,5,6,18"}));
        }
        // Index 12 is the sixth meeting line: the heading takes 0 to 6 and the first five meetings
        // 7 to 11.
        EXPECT_EQ(ReadCrLfLines(FileName()).value(12), QStringLiteral("6,\"6-May-2026 \",\"Round 6\""));

        // A seventh meeting is refused, and so is an update from an empty points file: the file
        // and its rollback copies stay as they are.
        const QByteArray Full = ReadFileBytes(FileName());
        const QStringList Copies = RollbackCopies();
        SetMeeting(7);
        // The recorded dialogs add up over both passes, so only those after this point belong to
        // the seventh meeting.
        const qsizetype Asked = Dialogs.Requests().size();
        Update();
        EXPECT_EQ(ReadFileBytes(FileName()), Full);
        EXPECT_EQ(RollbackCopies(), Copies);
        EXPECT_EQ(Dialogs.Texts().mid(Asked), QStringList{QStringLiteral("Drivers Pointscore already finished")});
    }
    EXPECT_TRUE(Dialogs.Failures().isEmpty()) << qPrintable(Dialogs.Failures().join('\n'));
}

TEST_F(DriverPointScoresTest, BadInputLeavesTheFileAsItWas)
{
    // The first line, "V:1", is three characters long. The version cases below use Good.mid(3) to
    // put another first line in its place and keep the line break, so a longer one here would need
    // another number there.
    const QString Heading = QStringLiteral("V:1\r\n\r\n\r\nSEASON RESULTS SUMMARY\r\nD\r\n\r\n");
    const QString Good = Heading + QStringLiteral("Meetings included : 1    Total meetings: 6    Dropped meetings: 2    Method: Normal\r\n"
                                                  "1,01-May-2026,\"Round 1\"\r\n\r\nBuggy\r\n1,\"Carl Dunn\",,5,5\r\n##_##\r\n");
    struct TCase {
        const char* Title;
        QString File;             // empty: no file
        QStringList Points;
        QString Message;
    };
    // The message quotes the line that could not be read, whether it came from the season file or
    // from the meeting's points file.
    const QString Reading = QStringLiteral("Error reading Season Results: record is - ");
    const auto VersionLine = [](const char* Version) {
        return QStringLiteral("Tarvex Race Management System, Version:") + QLatin1String(Version);
    };
    // The cases cover both inputs. Where a points file has a good line for Bob before the bad 4.5
    // for Al, the good one must not reach the season file either: an update is taken whole or not
    // at all.
    const TCase Cases[] = {
        {"missing file", QString(), {QStringLiteral("Buggy,Bob,5")},
         QStringLiteral("Unable to open Season Results:\r\n") + DriverPointScoreFileName(1)
             + QStringLiteral("\r\nSeason Results support is closed")},
        {"driver line short of items", Heading + QStringLiteral("Meetings included : 3    Total meetings: 6\r\n1,a,b\r\n2,c,d\r\n3,e,f\r\n\r\n"
                                                              "Buggy\r\n1,Carl\r\n##_##\r\n"),
         {QStringLiteral("Buggy,Bob,5")}, Reading + QStringLiteral("1,Carl")},
        {"line 7 without a number", Heading + QStringLiteral("Meetings included : none\r\n\r\n"), {QStringLiteral("Buggy,Bob,5")},
         Reading + QStringLiteral("Meetings included : none")},
        {"points that are no whole number", Good, {QStringLiteral("Buggy,Bob,5"), QStringLiteral("Buggy,Al,4.5")},
         Reading + QStringLiteral("Buggy,Al,4.5")},
        {"points of a driver that are no number", Heading + QStringLiteral("Meetings included : 1    Total meetings: 6\r\n1,a,b\r\n\r\n"
                                                                          "Buggy\r\n1,Carl,,x5,5\r\n##_##\r\n"),
         {QStringLiteral("Buggy,Bob,5")}, Reading + QStringLiteral("1,Carl,,x5,5")},
        {"empty meeting points file", Good, {}, QStringLiteral("No race data found to use to update point score!")},
        {"blank meeting points file", Good, {QString(), QStringLiteral("  ")},
         QStringLiteral("No race data found to use to update point score!")},
        {"version line 1garbage", VersionLine("1garbage") + Good.mid(3), {QStringLiteral("Buggy,Bob,5")},
         Reading + VersionLine("1garbage")},
        {"version line 2@18.2.19", VersionLine("2@18.2.19") + Good.mid(3), {QStringLiteral("Buggy,Bob,5")},
         Reading + VersionLine("2@18.2.19")},
        {"version line 9zz.1", VersionLine("9zz.1") + Good.mid(3), {QStringLiteral("Buggy,Bob,5")}, Reading + VersionLine("9zz.1")},
        {"version line 3;DROP", VersionLine("3;DROP") + Good.mid(3), {QStringLiteral("Buggy,Bob,5")},
         Reading + VersionLine("3;DROP")},
        {"version line without its colon", QStringLiteral("Tarvex 2018.2.7") + Good.mid(3), {QStringLiteral("Buggy,Bob,5")},
         Reading + QStringLiteral("Tarvex 2018.2.7")},
    };
    for (const TCase& Case : Cases) {
        SCOPED_TRACE(Case.Title);
        QFile::remove(FileName());
        if (!Case.File.isEmpty())
            WriteFileBytes(FileName(), Case.File.toLatin1());
        WritePoints(Case.Points);
        // The missing-file case switches the score off, so it is switched on again for each case.
        LivePreferences->SelectedDriverPScore.SetValue(1, true);
        const qsizetype Asked = Dialogs.Requests().size();
        Update();
        EXPECT_EQ(Dialogs.Texts().mid(Asked), QStringList{Case.Message});
        // A missing file closes the point score and is not created by the update. A file that
        // cannot be used, or a meeting without points, leaves both the bytes and the selection as
        // they were.
        if (Case.File.isEmpty()) {
            EXPECT_FALSE(QFileInfo::exists(FileName()));
            EXPECT_FALSE(LivePreferences->SelectedDriverPScore.GetValue(1));
        } else {
            EXPECT_EQ(ReadFileBytes(FileName()), Case.File.toLatin1());
            EXPECT_TRUE(LivePreferences->SelectedDriverPScore.GetValue(1));
        }
        EXPECT_TRUE(RollbackCopies().isEmpty());
    }
    EXPECT_TRUE(Dialogs.Failures().isEmpty()) << qPrintable(Dialogs.Failures().join('\n'));
}

// Two meetings held: Buggy with a driver of each kind, Truggy with one driver of total 0.
QStringList BaseFile(const QString& Method = QStringLiteral("Normal"))
{
    // The first line differs from what the program writes, so a test can see that the heading is
    // renewed. The meeting lines already have the form the update writes, which lets the expected
    // lists reuse them. Zed's total of 0 means that an update leaves him out.
    return {"V:1", "Written by Tarvex", "", "SEASON RESULTS SUMMARY", "Club championship", "",
            "Meetings included : 2    Total meetings: 6    Dropped meetings: 2    Method: " + Method,
            "1,\"1-May-2026 \",\"Round 1\"", "2,\"2-May-2026 \",\"Round 2\"", "",
            "Buggy", "1,\"Alice Brown\",,10,8,18", "2,\"Carl Dunn\",,6,7,13", "3,Smith,,1,0,1", "##_##",
            "Truggy", "1,\"Gus Hall\",,5,5,10", "2,Zed,,0,0,0", "##_##"};
}

TEST_F(DriverPointScoresTest, EachKindOfUpdateGivesItsFile)
{
    const QString Round1 = QStringLiteral("1,\"1-May-2026 \",\"Round 1\"");
    const QString Round2 = QStringLiteral("2,\"2-May-2026 \",\"Round 2\"");
    const QString Round3 = QStringLiteral("3,\"3-May-2026 \",\"Round 3\"");
    const QString Line7 = QStringLiteral("Meetings included : %1    Total meetings: 6    Dropped meetings: 2    Method: Normal");
    const QStringList Unchanged = {"Buggy", "1,\"Alice Brown\",,10,8,18", "2,\"Carl Dunn\",,6,7,13", "3,Smith,,1,0,1", "##_##",
                                   "Truggy", "1,\"Gus Hall\",,5,5,10", "##_##"};
    // Alice has 18 + 4 and Carl 13 + 9, a tie at 22 that leaves Alice first. The newcomers Dee Ray
    // and Old Timer get 0 for the two meetings before they appeared. The last case cuts indexes 6
    // to 8, the Truggy group, out of this list, so its lines must keep their places.
    const QStringList ThirdMeeting = {"Buggy", "1,\"Alice Brown\",,10,8,4,22", "2,\"Carl Dunn\",,6,7,9,22",
                                      "3,\"Dee Ray\",,0,0,3,3", "4,Smith,,1,0,0,1", "##_##",
                                      "Truggy", "1,\"Gus Hall\",,5,5,2,12", "##_##",
                                      "Masters", "1,\"Old Timer\",,0,0,7,7", "##_##"};
    struct TCase {
        const char* Title;
        std::function<void(TPreferences&)> Settings;
        int Meeting;
        QChar Mode;
        // For a merge the second text is the driver who is kept: Smith has 1 and 0, Carl 6 and 7,
        // so Smith keeps his 1, takes the 7 for his zero and ends with 8, while Carl's line goes.
        // For a rename the first text is the new name and the second the old one.
        QString MergeText, SecondText;
        // Empty where the update must not ask anything.
        std::optional<TDialogAnswer> Answer;
        QStringList Lines;  // line 7, the meeting lines, the empty line and the groups
        QStringList Status;
    };
    const auto None = [](TPreferences&) {};
    // With weight 2, meeting 3 fills columns 3 and 4, and Carl's 6 + 7 + 9 + 9 = 31 overtakes
    // Alice's 10 + 8 + 4 + 4 = 26. In the excluded meeting everybody gets 0, so Dee Ray and Old
    // Timer have no total and no line. Overwriting meeting 2 replaces its column instead of adding
    // one: Carl has 6 + 9 = 15 and Alice 10 + 4 = 14.
    const TCase Cases[] = {
        {"a new driver gets 0 in the earlier columns, a new other class its group", None, 3, u' ', {}, {}, {},
         QStringList{Line7.arg(3), Round1, Round2, Round3, ""} + ThirdMeeting, {}},
        {"weight 2 fills two columns and writes two meeting lines", [](TPreferences& P) { P.DPSMeetWth.SetValue(1, 2); }, 3,
         u'A', {}, {}, {},
         {Line7.arg(4), Round1, Round2, Round3, "4,\"3-May-2026 \",\"Round 3\"", "", "Buggy", "1,\"Carl Dunn\",,6,7,9,9,31",
          "2,\"Alice Brown\",,10,8,4,4,26", "3,\"Dee Ray\",,0,0,3,3,6", "4,Smith,,1,0,0,0,1", "##_##", "Truggy",
          "1,\"Gus Hall\",,5,5,2,2,14", "##_##", "Masters", "1,\"Old Timer\",,0,0,7,7,14", "##_##"},
         {}},
        {"an excluded meeting gives everybody 0", [](TPreferences& P) { P.DPSExcluded.SetValue(1, 1, 3); }, 3, u' ', {}, {}, {},
         {Line7.arg(3), Round1, Round2, "3,\"3-May-2026 \",\"Round 3\",TRUE", "", "Buggy", "1,\"Alice Brown\",,10,8,0,18",
          "2,\"Carl Dunn\",,6,7,0,13", "3,Smith,,1,0,0,1", "##_##", "Truggy", "1,\"Gus Hall\",,5,5,0,10", "##_##"},
         {}},
        {"the same meeting again, overwritten", None, 2, u' ', {}, {}, TDialogAnswer::Yes(),
         {Line7.arg(2), Round1, Round2, "", "Buggy", "1,\"Carl Dunn\",,6,9,15", "2,\"Alice Brown\",,10,4,14",
          "3,\"Dee Ray\",,0,3,3", "4,Smith,,1,0,1", "##_##", "Truggy", "1,\"Gus Hall\",,5,2,7", "##_##", "Masters",
          "1,\"Old Timer\",,0,7,7", "##_##"},
         {}},
        {"the same meeting again, added", None, 2, u' ', {}, {}, TDialogAnswer::No(),
         QStringList{Line7.arg(3), Round1, Round2, "3,\"2-May-2026 \",\"Round 2\"", ""} + ThirdMeeting, {}},
        {"merge fills the kept driver's zero columns", None, 3, u'M', "Buggy,2,\"Carl Dunn\",,6,7,13", "Buggy,3,Smith,,1,0,1", {},
         {Line7.arg(2), Round1, Round2, "", "Buggy", "1,\"Alice Brown\",,10,8,18", "2,Smith,,1,7,8", "##_##", "Truggy",
          "1,\"Gus Hall\",,5,5,10", "##_##"},
         {}},
        {"rename compares trimmed, without case", None, 3, u'R', "Sam Smith", " smith ", {},
         {Line7.arg(2), Round1, Round2, "", "Buggy", "1,\"Alice Brown\",,10,8,18", "2,\"Carl Dunn\",,6,7,13",
          "3,\"Sam Smith\",,1,0,1", "##_##", "Truggy", "1,\"Gus Hall\",,5,5,10", "##_##"},
         {}},
        {"zero round; a total of 0 leaves the driver out", None, 3, u'Z', {}, {}, {},
         {Line7.arg(3), Round1, Round2, Round3, "", "Buggy", "1,\"Alice Brown\",,10,8,0,18", "2,\"Carl Dunn\",,6,7,0,13",
          "3,Smith,,1,0,0,1", "##_##", "Truggy", "1,\"Gus Hall\",,5,5,0,10", "##_##"},
         {}},
        {"a class kept out of the point score loses its group",
         [](TPreferences&) { RaceData->IncludeInDPS.SetValue(2, false); }, 3, u' ', {}, {}, {},
         QStringList{Line7.arg(3), Round1, Round2, Round3, ""} + ThirdMeeting.mid(0, 6) + ThirdMeeting.mid(9),
         {"H:Class skipped in point score: Truggy"}},
    };
    // Dee Ray appears twice, the second time in lower case with spaces around the items. Both
    // lines are the same driver in the same class, and the result is the 3 of the second line, not
    // the sum of 4, under the name as first spelled. Nitro is no class of this meeting, so Ned
    // Kelly is left out.
    const QStringList Points = {"Buggy,\"Alice Brown\",4", "Truggy,\"Gus Hall\",2", "Buggy,\"Carl Dunn\",9",
                                "Buggy,\"Dee Ray\",1", "buggy , \"dee ray\" , 3", "Masters,\"Old Timer\",7",
                                "Nitro,\"Ned Kelly\",5"};
    for (const TCase& Case : Cases) {
        SCOPED_TRACE(Case.Title);
        TPreferences& P = *LivePreferences;
        // The cases share the preferences and the race data, so whatever a case may change is
        // reset before its own settings are applied.
        P.DPSMeetWth.SetValue(1, 1);
        P.DPSExcluded.Clear();
        RaceData->IncludeInDPS.SetValue(2, true);
        Status.clear();
        Case.Settings(P);
        // Old copies are cleared so that copy 1, compared at the end, can only come from this
        // case.
        for (const QString& Copy : RollbackCopies())
            QFile::remove(QDir(DriverPointScore).filePath(Copy));
        WriteCrLfLines(FileName(), BaseFile());
        const QByteArray Before = ReadFileBytes(FileName());
        WritePoints(Points);
        SetMeeting(Case.Meeting);
        // The expected question quotes the stored line of meeting 2. The answer has to be queued
        // before the update asks, and the check for pending answers afterwards shows that it was
        // used.
        if (Case.Answer)
            Dialogs.Answer(*Case.Answer, QStringLiteral("This meeting is already included in Season Results:\r\n")
                                             + Round2 + QStringLiteral("\r\nOverwrite current values?"));
        DpsUpdate(Case.Mode, 1, 0, Case.MergeText, Case.SecondText);
        EXPECT_EQ(Dialogs.PendingAnswers(), 0);
        const QStringList Lines = ReadCrLfLines(FileName());
        EXPECT_EQ(Lines.mid(0, 6), (QStringList{"Tarvex Race Management System, Version:9.4.1.7", "Written by Tarvex", "",
                                                "SEASON RESULTS SUMMARY", "Club championship", ""}));
        const QStringList Got = Lines.mid(6);
        for (int i = 0; i < std::max(Got.size(), Case.Lines.size()); ++i)
            EXPECT_EQ(Got.value(i).toStdString(), Case.Lines.value(i).toStdString()) << "line " << i + 7;
        EXPECT_EQ(Status, Case.Status);
        // Merge, rename and zero round must keep a copy of the former file just as an added
        // meeting does.
        EXPECT_EQ(ReadFileBytes(RollbackCopyFile(QChar(ROLLBACK_POINT_SCORE), 1, 1)), Before);
    }
    EXPECT_TRUE(Dialogs.Failures().isEmpty()) << qPrintable(Dialogs.Failures().join('\n'));
}

// The lines keep their meetings' numbers when they move, so the next meeting knows its own.
TEST_F(DriverPointScoresTest, RunningMethodMovesMeetingLinesWithTheirPoints)
{
    // The running method keeps a window of the latest meetings, here three with one dropped, so a
    // fourth meeting pushes out the first instead of being refused.
    TPreferences& P = *LivePreferences;
    P.DpsPSMth.SetValue(1, QLatin1Char('R'));
    P.DPSMeetings.SetValue(1, 3);
    P.DPSDrop.SetValue(1, 1);
    WriteCrLfLines(FileName(), {"V:1", "", "", "SEASON RESULTS SUMMARY", "Club championship", "",
                                "Meetings included : 3    Total meetings: 3    Dropped meetings: 1    Method: Running",
                                "1,01-May-2026,\"Round 1\"", "2,02-May-2026,\"Round 2\"", "3,03-May-2026,\"Round 3\"", "",
                                "Buggy", "1,\"Alice Brown\",,10,8,*,9,19", "##_##"});
    SetMeeting(4);
    WritePoints({"Buggy,\"Alice Brown\",4", "Buggy,\"Carl Dunn\",9"});
    Update();
    // Alice's 10 leaves with meeting 1; of 8, 9 and 4 the 4 is dropped, which makes 17. Carl is
    // new and gets 0 for the two older meetings, one of them dropped. The meeting lines keep the
    // numbers 2, 3 and 4 rather than starting again at 1.
    EXPECT_EQ(ReadCrLfLines(FileName()).mid(6),
              (QStringList{"Meetings included : 3    Total meetings: 3    Dropped meetings: 1    Method: Running",
                           "2,02-May-2026,\"Round 2\"", "3,03-May-2026,\"Round 3\"", "4,\"4-May-2026 \",\"Round 4\"", "",
                           "Buggy", "1,\"Alice Brown\",,8,9,4,*,17", "2,\"Carl Dunn\",,0,0,*,9,9", "##_##"}));
    EXPECT_TRUE(Dialogs.Requests().isEmpty()) << qPrintable(DialogTexts().join('\n'));

    // The same meeting again, overwritten: it takes the last column's place, nothing moves.
    WritePoints({"Buggy,\"Alice Brown\",10"});
    Dialogs.Answer(TDialogAnswer::Yes(), QStringLiteral("Overwrite current values?"));
    Update();
    EXPECT_EQ(Dialogs.PendingAnswers(), 0);
    // Alice's last column becomes 10, so the 8 is now the worst and 9 + 10 make 19. Carl is not in
    // the new points file, which leaves him with a total of 0 and no line.
    EXPECT_EQ(ReadCrLfLines(FileName()).mid(6),
              (QStringList{"Meetings included : 3    Total meetings: 3    Dropped meetings: 1    Method: Running",
                           "2,02-May-2026,\"Round 2\"", "3,03-May-2026,\"Round 3\"", "4,\"4-May-2026 \",\"Round 4\"", "",
                           "Buggy", "1,\"Alice Brown\",,8,*,9,10,19", "##_##"}));
    EXPECT_TRUE(Dialogs.Failures().isEmpty()) << qPrintable(Dialogs.Failures().join('\n'));
}

TEST_F(DriverPointScoresTest, AnExcludedMeetingCountsAsDroppedFromTheNextRunOn)
{
    LivePreferences->DPSExcluded.SetValue(1, 1, 2);
    DpsCreate(1);
    // Meeting 2 is excluded, so Alice's 2 points there become 0. The run that adds it still writes
    // 2 dropped meetings; from meeting 3 on it is 3. At meeting 4 three of the six meetings count,
    // so one of the four columns is dropped, the zero, and 5 + 3 + 4 make 12.
    const struct {
        int Dropped;
        const char* Alice;
    } Steps[] = {{2, "1,\"Alice Brown\",,5,5"},
                 {2, "1,\"Alice Brown\",,5,0,5"},
                 {3, "1,\"Alice Brown\",,5,0,3,8"},
                 {3, "1,\"Alice Brown\",,5,0,*,3,4,12"}};
    for (int Meeting = 1; Meeting <= 4; ++Meeting) {
        SCOPED_TRACE(Meeting);
        SetMeeting(Meeting);
        WritePoints({QStringLiteral("Buggy,\"Alice Brown\",%1").arg(Meeting == 1 ? 5 : Meeting)});
        Update();
        const QStringList Lines = ReadCrLfLines(FileName());
        // The space after the number is part of the search, so that 2 cannot match the start of a
        // longer number.
        EXPECT_TRUE(Lines.value(6).contains(QStringLiteral("Dropped meetings: %1 ").arg(Steps[Meeting - 1].Dropped)))
            << Lines.value(6).toStdString();
        EXPECT_EQ(DriverLines(), QStringList{QLatin1String(Steps[Meeting - 1].Alice)});
    }
    EXPECT_TRUE(ReadCrLfLines(FileName()).value(8).endsWith(QStringLiteral(",TRUE")));
    EXPECT_TRUE(Dialogs.Requests().isEmpty()) << qPrintable(DialogTexts().join('\n'));
}

// Excluded meeting 3 of a running score over three meetings: meetings 4 and 5 land in the last
// column but score as usual.
TEST_F(DriverPointScoresTest, TheRunningMethodExcludesByMeetingNumberNotByColumn)
{
    // The window is three meetings with none dropped, so a star in the results can only come from
    // the excluded meeting.
    TPreferences& P = *LivePreferences;
    P.DpsPSMth.SetValue(1, QLatin1Char('R'));
    P.DPSMeetings.SetValue(1, 3);
    P.DPSDrop.SetValue(1, 0);
    P.DPSExcluded.SetValue(1, 1, 3);
    DpsCreate(1);
    // From meeting 4 on the excluded line in the window counts as one more dropped meeting.
    const char* Alice[] = {"1,\"Alice Brown\",,1,1", "1,\"Alice Brown\",,1,2,3", "1,\"Alice Brown\",,1,2,0,3",
                           "1,\"Alice Brown\",,2,0,*,4,6", "1,\"Alice Brown\",,0,*,4,5,9"};
    // At meeting 4 the window holds 2, 0 and 4: the excluded zero is starred and the total is 6.
    // At meeting 5 it holds 0, 4 and 5, making 9. Had the exclusion gone by column, the third
    // column would have been zero in both.
    for (int Meeting = 1; Meeting <= 5; ++Meeting) {
        SCOPED_TRACE(Meeting);
        SetMeeting(Meeting);
        WritePoints({QStringLiteral("Buggy,\"Alice Brown\",%1").arg(Meeting)});
        Update();
        EXPECT_EQ(DriverLines(), QStringList{QLatin1String(Alice[Meeting - 1])});
    }
    const QStringList Lines = ReadCrLfLines(FileName());
    EXPECT_TRUE(Lines.value(7).startsWith(QStringLiteral("3,")) && Lines.value(7).endsWith(QStringLiteral(",TRUE")))
        << Lines.value(7).toStdString();
    // After five meetings the window holds meetings 3, 4 and 5 at indexes 7 to 9, so the number
    // expected at the start of a line is its index less 4.
    for (int Line : {8, 9}) {
        EXPECT_FALSE(Lines.value(Line).endsWith(QStringLiteral(",TRUE"))) << Lines.value(Line).toStdString();
        EXPECT_TRUE(Lines.value(Line).startsWith(QString::number(Line - 4) + QLatin1Char(','))) << Lines.value(Line).toStdString();
    }
    EXPECT_TRUE(Dialogs.Requests().isEmpty()) << qPrintable(DialogTexts().join('\n'));
}

// A running score over two meetings, none dropped, meeting 2 excluded, a driver scoring 10 at
// every meeting: once the excluded meeting has left the window, both meetings in it count.
TEST_F(DriverPointScoresTest, AnExcludedMeetingStopsCountingAsDroppedWhenItLeavesTheWindow)
{
    TPreferences& P = *LivePreferences;
    P.DpsPSMth.SetValue(1, QLatin1Char('R'));
    P.DPSMeetings.SetValue(1, 2);
    P.DPSDrop.SetValue(1, 0);
    P.DPSExcluded.SetValue(1, 1, 2);
    DpsCreate(1);
    // The excluded meeting counts as dropped only while it is an older line of the window. At
    // meeting 3 the window is 2 and 3, giving one dropped and a total of 10. At meeting 4 it is 3
    // and 4, so the count is back at 0 and both tens make 20.
    const struct {
        int Dropped;
        const char* Driver;
    } After[] = {{0, "1,\"Alice Brown\",,10,10"},
                 {0, "1,\"Alice Brown\",,10,0,10"},
                 {1, "1,\"Alice Brown\",,0,*,10,10"},
                 {0, "1,\"Alice Brown\",,10,10,20"},
                 {0, "1,\"Alice Brown\",,10,10,20"}};
    for (int Meeting = 1; Meeting <= 5; ++Meeting) {
        SCOPED_TRACE(Meeting);
        SetMeeting(Meeting);
        WritePoints({QStringLiteral("Buggy,\"Alice Brown\",10")});
        Update();
        const QStringList Lines = ReadCrLfLines(FileName());
        // The number included stops at the window's size of 2, however many meetings have been
        // held.
        EXPECT_EQ(Lines.value(6).toStdString(),
                  QStringLiteral("Meetings included : %1    Total meetings: 2    Dropped meetings: %2    Method: Running")
                      .arg(std::min(Meeting, 2))
                      .arg(After[Meeting - 1].Dropped)
                      .toStdString());
        EXPECT_EQ(DriverLines(), QStringList{QLatin1String(After[Meeting - 1].Driver)});
    }
    EXPECT_TRUE(Dialogs.Requests().isEmpty()) << qPrintable(DialogTexts().join('\n'));
}

// An excluded meeting updated again and overwritten replaces itself: the file counts as it did
// after its first update, not with the replaced line as one more dropped meeting.
TEST_F(DriverPointScoresTest, AnExcludedMeetingOverwrittenCountsAsBefore)
{
    TPreferences& P = *LivePreferences;
    P.DriverPScoreDropFromStart.SetValue(1, true);
    P.DPSExcluded.SetValue(1, 1, 3);
    DpsCreate(1);
    for (int Meeting = 1; Meeting <= 3; ++Meeting) {
        SetMeeting(Meeting);
        // The points are 4, 8 and 12, but the 12 falls on the excluded meeting and is written as
        // 0. Dropping two from the start then stars the 4 and the 0 and leaves 8.
        WritePoints({QStringLiteral("Buggy,\"Alice Brown\",%1").arg(Meeting * 4)});
        Update();
    }
    const QStringList First = ReadCrLfLines(FileName());
    EXPECT_TRUE(First.value(6).contains(QStringLiteral("Dropped meetings: 2 "))) << First.value(6).toStdString();
    EXPECT_EQ(DriverLines(), QStringList{QStringLiteral("1,\"Alice Brown\",,4,*,8,0,*,8")});
    Dialogs.Answer(TDialogAnswer::Yes(), QStringLiteral("Overwrite current values?"));
    Update();
    EXPECT_EQ(Dialogs.PendingAnswers(), 0);
    // The second update finds its own excluded line already in the file. Counting that line as an
    // earlier excluded meeting would raise the dropped number from 2 to 3, so line seven has to
    // come out the same as well as the driver's line.
    EXPECT_EQ(ReadCrLfLines(FileName()).mid(6).join(u'\n').toStdString(), First.mid(6).join(u'\n').toStdString());
    EXPECT_TRUE(Dialogs.Failures().isEmpty()) << qPrintable(Dialogs.Failures().join('\n'));
}

TEST_F(DriverPointScoresTest, CountsForEveryModeAndMethod)
{
    struct TCase {
        const char* Title;
        bool Adds;
        int Included, Excluded, Meetings, Drop, Weight;
        bool Running, FromStart;
        TDpsCounts Want;  // included, first, last, dropped, counted
    };
    // The fifth of six meetings takes column 5, and 6 - 2 = 4 of them count; an excluded meeting
    // raises the dropped to 3 and leaves 3. Dropping from the start counts 3 - 2 = 1 at the third
    // meeting, but both columns at the second. A running window of 4 with 3 filled and weight 2
    // uses columns 3 and 4, so one old column must move out. The last row makes sure that 301
    // columns do not wrap round as they would in eight bits.
    const TCase Cases[] = {
        {"first meeting", true, 0, 0, 6, 2, 1, false, false, {0, 1, 1, 2, 1}},
        {"fifth meeting", true, 4, 0, 6, 2, 1, false, false, {4, 5, 5, 2, 4}},
        {"past the end, normal", true, 6, 0, 6, 2, 1, false, false, {6, 7, 7, 2, 4}},
        {"weight 2", true, 2, 0, 6, 2, 2, false, false, {2, 3, 4, 2, 4}},
        {"an excluded meeting counts as dropped", true, 3, 1, 6, 2, 1, false, false, {3, 4, 4, 3, 3}},
        {"drop from start, third meeting", true, 2, 0, 6, 2, 1, false, true, {2, 3, 3, 2, 1}},
        {"drop from start, second meeting", true, 1, 0, 6, 2, 1, false, true, {1, 2, 2, 2, 2}},
        {"running, window full", true, 3, 0, 3, 1, 1, true, false, {3, 3, 3, 1, 2}},
        {"running, weight 2 past the window", true, 3, 0, 4, 0, 2, true, false, {3, 3, 4, 0, 4}},
        {"running, not yet full", true, 1, 0, 3, 1, 1, true, false, {1, 2, 2, 1, 2}},
        {"no meeting added", false, 4, 0, 6, 2, 1, false, false, {4, 4, 4, 2, 4}},
        {"created", false, 0, 0, 6, 2, 1, false, false, {0, 0, 0, 2, 0}},
        {"past 255 columns", true, 300, 0, 400, 0, 1, false, false, {300, 301, 301, 0, 301}},
    };
    for (const TCase& Case : Cases) {
        EXPECT_EQ(DpsCounts(Case.Adds, Case.Included, Case.Excluded, Case.Meetings, Case.Drop, Case.Weight, Case.Running,
                            Case.FromStart),
                  Case.Want)
            << Case.Title;
    }
}

TEST_F(DriverPointScoresTest, AnUpdatePastTheColumnLimitIsRefused)
{
    // With 400 meetings allowed the score itself is far from finished, so the refusal can only
    // come from the limit on columns: 255 are in use and the meeting would need one more.
    LivePreferences->DPSMeetings.SetValue(1, 400);
    QStringList Lines{"V:1", "", "", "SEASON RESULTS SUMMARY", "D", "",
                      "Meetings included : 255    Total meetings: 400    Dropped meetings: 2    Method: Normal"};
    // Line seven announces 255 meetings, so as many lines must follow, then the empty line that
    // ends them; without them the file could be refused as unreadable instead.
    for (int k = 1; k <= 255; ++k)
        Lines << QStringLiteral("%1,01-May-2026,R").arg(k);
    Lines << QString();
    WriteCrLfLines(FileName(), Lines);
    const QByteArray Before = ReadFileBytes(FileName());
    WritePoints({QStringLiteral("Buggy,Bob,5")});
    Update();
    EXPECT_EQ(ReadFileBytes(FileName()), Before);
    EXPECT_TRUE(RollbackCopies().isEmpty());
    EXPECT_EQ(Dialogs.Texts(), QStringList{QStringLiteral("Drivers Pointscore already finished")});
}

}  // namespace
