/*
 * Saves a meeting to the entries file, loads it back and compares, then feeds the reader files
 * that are older, shortened or damaged. The meeting lives in global tables such as RaceData,
 * RaceEntries and OverallRaces, which BuildExampleMeeting fills and ClearMeeting empties; a test
 * has to clear them between saving and loading, or old values would pass for read ones.
 * EntriesFileLines gives the lines without writing a file, and ReadChanged edits those lines
 * before loading them. Many tests address lines and items by fixed position, so they depend on the
 * exact shape of the example meeting.
 */
#include "model/EntriesFile.h"

#include "kit/tvCommaText.h"
#include "kit/tvLog.h"
#include "kit/tvVersion.h"
#include "model/MeetingStateTest.h"
#include "model/InstallationFolders.h"
#include "model/ShellServices.h"

#include <QDir>
#include <QFile>
#include <QLocale>
#include <gtest/gtest.h>
#include <map>

namespace {

// ---- Snapshots of the tables: every column of every record as text ----

using TSnapshot = std::map<QString, QString>;

// The column macros below expand to Cell(Column, r) for columns of different types, and the
// overload chosen by the column's type turns the value into text. Real numbers get six decimals,
// so smaller differences do not count.
QString Cell(const TResizeBoolean& C, int r) { return C.GetValue(r) ? "T" : "F"; }
QString Cell(const TResizeChar& C, int r) { return QString(C.GetValue(r)); }
QString Cell(const TResizeDouble& C, int r) { return QString::number(C.GetValue(r), 'f', 6); }
QString Cell(const TResizeInteger& C, int r) { return QString::number(C.GetValue(r)); }
QString Cell(const TResizeString& C, int r) { return C.GetValue(r); }
// Reads a fixed number of positions whatever the list's own length, since positions past the end
// read as defaults. Going through QVariant lets the same code print numbers and flags.
template <class T>
QString Row(const T& C, int r, int Count)
{
    QStringList Items;
    for (int k = 1; k <= Count; ++k)
        Items << QVariant::fromValue(C.GetValue(r, k)).toString();
    return Items.join('|');
}
// Eight positions cover the group sizes, of which the tests use 1 to 6; anything stored past 8
// would not be compared.
QString Cell(const TResizeIntegerX2& C, int r) { return Row(C, r, 8); }
QString Cell(const TResizeBooleanX2& C, int r) { return Row(C, r, 8); }

// With a slot number as third argument the same two-index types hold one value per entry instead
// of a list per race row, so the number of arguments decides how a column is printed.
QString Cell(const TResizeBooleanX2& C, int r, int s) { return C.GetValue(r, s) ? "T" : "F"; }
QString Cell(const TResizeCharX2& C, int r, int s) { return QString(C.GetValue(r, s)); }
QString Cell(const TResizeDoubleX2& C, int r, int s) { return QString::number(C.GetValue(r, s), 'f', 6); }
QString Cell(const TResizeIntegerX2& C, int r, int s) { return QString::number(C.GetValue(r, s)); }
QString Cell(const TResizeLongintX2& C, int r, int s) { return QString::number(C.GetValue(r, s)); }
QString Cell(const TResizeStringX2& C, int r, int s) { return C.GetValue(r, s); }
template <class T>
QString List(const T& C, int r, int s, int Count)
{
    QStringList Items;
    for (int k = 1; k <= Count; ++k)
        Items << QVariant::fromValue(C.GetValue(r, s, k)).toString();
    return Items.join('|');
}
// These columns hold a list for each entry; 16 and 4 positions are compared, more than the example
// fills.
QString Cell(const TResizeIntegerX3& C, int r, int s) { return List(C, r, s, 16); }
QString Cell(const TResizeStringX3& C, int r, int s) { return List(C, r, s, 4); }

// Puts the tables into one map from a readable key to text. The three arguments are how far to
// read, and callers go one past the data they expect, so that a stray extra row, slot or race
// shows up as a difference.
TSnapshot TakeSnapshot(int Rows, int Slots, int Races)
{
    TSnapshot Shot;
    for (int r = 1; r <= Rows; ++r) {
        const TResizeRaceClass& T = *RaceData;
// TARVEX_RACE_CLASS_COLUMNS applies this macro to each column it lists, giving keys such as
// RaceData.Gap[1]. A column added to that list joins the snapshot without a change here.
#define TARVEX_SNAP_ROW(Kind, Column, Default, Rule) Shot[QStringLiteral("RaceData.%1[%2]").arg(#Column).arg(r)] = Cell(T.Column, r);
        TARVEX_RACE_CLASS_COLUMNS(TARVEX_SNAP_ROW)
        for (int s = 1; s <= Slots; ++s) {
            const TResizeDriver& E = *RaceEntries;
// The same for entries, with row and slot in the key, such as RaceEntries.Club[1,2].
#define TARVEX_SNAP_ENTRY(Kind, Column, Default, Rule) \
    Shot[QStringLiteral("RaceEntries.%1[%2,%3]").arg(#Column).arg(r).arg(s)] = Cell(E.Column, r, s);
            TARVEX_DRIVER_COLUMNS(TARVEX_SNAP_ENTRY)
        }
    }
    for (int i = 1; i <= Races; ++i) {
        const TResizeOverall& O = *OverallRaces;
#define TARVEX_SNAP_RACE(Kind, Column, Default, Rule) Shot[QStringLiteral("OverallRaces.%1[%2]").arg(#Column).arg(i)] = Cell(O.Column, i);
        TARVEX_OVERALL_COLUMNS(TARVEX_SNAP_RACE)
    }
    // The example has two other classes; the third position shows that none was added.
    for (int k = 1; k <= 3; ++k)
        Shot[QStringLiteral("OtherClassNames[%1]").arg(k)] = OtherClassNames->GetValue(k);
    Shot["MeetingDateText"] = MeetingDateText;
    Shot["MeetingDescription"] = MeetingDescription;
    Shot["EnduroTeamSize"] = QString::number(EnduroTeamSize);
    Shot["MeetingScheduleSet"] = MeetingScheduleSet ? "T" : "F";
    return Shot;
}

// Walks the expected keys only, so both snapshots have to be taken with the same limits. The key
// is part of each failure message and names the column and record that differ.
void ExpectSameSnapshot(const TSnapshot& Expected, const TSnapshot& Actual)
{
    for (const auto& [Key, Value] : Expected) {
        const auto Found = Actual.find(Key);
        // Has to be fatal, because the next line reads through Found. It leaves this helper but
        // not the test that called it.
        ASSERT_NE(Found, Actual.end()) << Key.toStdString();
        EXPECT_EQ(Found->second, Value) << Key.toStdString();
    }
}

// ---- The fixture: a meeting with two race rows, three entries in the first ----

class TEntriesFileTest : public TMeetingStateTest {
protected:
    void SetUp() override
    {
        TMeetingStateTest::SetUp();
    }

    void TearDown() override
    {
        // Some tests switch the default locale to German. It belongs to the whole process, so
        // without this the tests that follow would write decimal commas.
        QLocale::setDefault(QLocale::c());
        TMeetingStateTest::TearDown();
    }

    QString FileName() const { return EntriesFileName(FTemp.path()); }

    // Fills the tables without clearing them first. Row 1 has three entries, row 2 none, and the
    // running order four races. The line constants below and the stored TwoRowMeeting.dat describe
    // exactly this meeting, so a value changed here has to be changed there as well.
    static void BuildExampleMeeting()
    {
        MeetingDateText = QStringLiteral("14:07 05/03/2018");
        MeetingDescription = QStringLiteral("Club Meeting 5");
        // The settings get the same two names as the meeting, because ClearMeeting refills
        // OtherClassNames from the settings.
        LivePreferences->DPSInitAltClasses.SetValue(1, QStringLiteral("Junior"));
        LivePreferences->DPSInitAltClasses.SetValue(2, QStringLiteral("Veteran"));
        OtherClassNames->SetValue(1, QStringLiteral("Junior"));
        OtherClassNames->SetValue(2, QStringLiteral("Veteran"));

        TResizeRaceClass& R = *RaceData;
        R.Name.SetValue(1, QStringLiteral("Touring"));
        R.Group.SetValue(1, QLatin1Char('A'));
        R.DefaultHeatTime.SetValue(1, 300);
        R.DefaultFinalTime.SetValue(1, 420);
        R.MinLap.SetValue(1, 5);
        R.Gap.SetValue(1, 45);
        R.UseRandomStart.SetValue(1, false);
        R.IncludeInTR.SetValue(1, false);
        // Gives the sizes 8, 7, 6 and 5. As they differ, a test can tell a size that was read from
        // one that took over the first.
        for (int k = 1; k <= 4; ++k)
            R.InEachGroupAfterSorting.SetValue(1, k, 9 - k);

        // Row 2 moves many columns away from their defaults, so that an item lost in writing or
        // reading shows. ShowInPractice, for instance, is true by default and false here.
        R.Name.SetValue(2, QStringLiteral("Buggy"));
        R.Group.SetValue(2, QLatin1Char('B'));
        R.Method.SetValue(2, QLatin1Char('R'));
        R.FinalsStart.SetValue(2, 0);
        R.StaggeredSpread.SetValue(2, 10);
        R.StaggeredGap.SetValue(2, 1.25);
        R.StaggeredUseSpread.SetValue(2, false);
        R.SuperPole.SetValue(2, true);
        R.Start.SetValue(2, QLatin1Char('R'));
        R.DurnMth.SetValue(2, 0);
        R.NoMarshalling.SetValue(2, true);
        R.HeatSort.SetValue(2, false);
        R.DefaultHeatTime.SetValue(2, 5);
        R.DefaultFinalTime.SetValue(2, 8);
        R.UseRaceSiren.SetValue(2, false);
        R.LapDis.SetValue(2, 12.5);
        R.RefuelDelay.SetValue(2, 3);
        R.RefuelFreq.SetValue(2, 4);
        R.Phonetic.SetValue(2, QStringLiteral("Bug ee"));
        R.NumberFinals.SetValue(2, 2);
        R.NumberHeats.SetValue(2, 4);
        R.MarshalGroup.SetValue(2, 1);
        R.MaximumCarsInRaceByClass.SetValue(2, 8);
        R.ShowInPractice.SetValue(2, false);
        R.AutoCalcUseRaceFee.SetValue(2, true);
        R.AutoCalcRaceFee.SetValue(2, 1234.56);
        R.GapMinsSecs.SetValue(2, QLatin1Char('S'));
        R.CountdownSoundSet.SetValue(2, 2);
        R.StartRaceSoundSet.SetValue(2, 3);
        R.GridMethodHeats.SetValue(2, QLatin1Char('Q'));
        R.SortFinalsMethod.SetValue(2, QLatin1Char('T'));
        R.DroppedLegs.SetValue(2, 1);
        R.DropHeatsQualifying.SetValue(2, 2);
        R.DropHeatsQualifyingMethod.SetValue(2, 3);
        R.PracticeEliminateDrivers1.SetValue(2, 4);
        R.PracticeEliminateTime1.SetValue(2, 120);
        R.PracticeEliminateMinSecs1.SetValue(2, QLatin1Char('S'));
        R.PracticeEliminateDrivers2.SetValue(2, 2);
        R.PracticeEliminateTime2.SetValue(2, 60);
        // An empty text is a real value here: the table's default is a sentence, so an item that
        // was not read would bring that sentence back.
        R.RaceDirector.SetValue(2, QString());
        R.RacesInControlPractice.SetValue(2, 1, true);
        R.RacesInControlPractice.SetValue(2, 2, false);

        TResizeDriver& E = *RaceEntries;
        E.Name.SetValue(1, 1, QStringLiteral("Alan Smith"));
        E.ID1.SetValue(1, 1, 101);
        E.Club.SetValue(1, 1, QStringLiteral("Northside RC"));
        E.FreqUsed.SetValue(1, 1, 1);
        E.HasRaced.SetValue(1, 1, 1);
        E.InAnotherClass.SetValue(1, 1, 2);
        E.EntryFeeOwed.SetValue(1, 1, true);
        E.EntryFees.SetValue(1, 1, 123.45);
        E.Specs.SetValue(1, 1, QStringLiteral("TC1"));
        E.SendHTMLviaEmail.SetValue(1, 1, true);
        E.EntryPaidBy.SetValue(1, 1, QLatin1Char('C'));
        E.EntryFeeCash.SetValue(1, 1, 123.45);
        // The three entries cover the three forms of the radio line. A band number, 7 here, is
        // written with FreqBand2; entry 2 has FreqBand1 at 0 and lists its frequencies; entry 3
        // sets neither and keeps the default -1.
        E.FreqBand1.SetValue(1, 1, 7);
        E.FreqBand2.SetValue(1, 1, 3);
        E.ID2.SetValue(1, 1, QLatin1Char('M'));
        E.PreCalc.SetValue(1, 1, 1, 2);
        E.PreCalc.SetValue(1, 1, 2, 1);
        E.AMBrc.SetValue(1, 1, 1234567);
        E.Phonetic.SetValue(1, 1, QStringLiteral("Alan"));
        E.AMBrcCarId.SetValue(1, 1, 12);
        E.AutoCalcMiscItems.SetValue(1, 1, 1, 2);
        E.AutoCalcMiscItems.SetValue(1, 1, 2, 0);
        E.AutoCalcMiscItems.SetValue(1, 1, 3, 1);

        E.Name.SetValue(1, 2, QStringLiteral("Beth Jones"));
        E.FreqUsed.SetValue(1, 2, 2);
        E.DisqFromDPS.SetValue(1, 2, true);
        E.EntryFees.SetValue(1, 2, 12.5);
        E.Grids2.SetValue(1, 2, 3);
        E.Skill.SetValue(1, 2, 7);
        E.ID3.SetValue(1, 2, 42);
        E.UserField1.SetValue(1, 2, 9);
        E.FeeReason.SetValue(1, 2, QStringLiteral("Junior rate"));
        E.EntryPaidBy.SetValue(1, 2, QLatin1Char('P'));
        E.EntryFeePayPal.SetValue(1, 2, 12.5);
        E.FreqBand1.SetValue(1, 2, 0);
        E.Frequencies.SetValue(1, 2, 1, QStringLiteral("40.875"));
        E.Frequencies.SetValue(1, 2, 2, QStringLiteral("Red"));
        E.Hand.SetValue(1, 2, 1);
        E.AutoCalcFees.SetValue(1, 2, false);

        E.Name.SetValue(1, 3, QStringLiteral("Carl Brown"));
        E.FreqUsed.SetValue(1, 3, 1);
        E.ID2.SetValue(1, 3, QLatin1Char('V'));

        TResizeOverall& O = *OverallRaces;
        // The fields are filled by position from the braces below, so their order has to match:
        // race row, round, time, start letter, gap before the race, and whether the countdown is
        // left out.
        const struct {
            int Row, Round, Time;
            char Start;
            int Gap;
            bool NoCountdown;
        } Races[] = {{1, 1, 300, 'D', -1, false}, {2, 1, 5, 'R', 60, true}, {1, 16, 420, 'G', 0, false}, {2, 2, 5, 'D', 30, false}};
        int i = 0;
        for (const auto& Race : Races) {
            // Counted up before use, because races are numbered from 1.
            ++i;
            O.RacePointer.SetValue(i, Race.Row);
            O.RoundNo.SetValue(i, Race.Round);
            O.RaceTime.SetValue(i, Race.Time);
            O.StartMethod.SetValue(i, QLatin1Char(Race.Start));
            O.PriorGap.SetValue(i, Race.Gap);
            O.DoNotCallCountdown.SetValue(i, Race.NoCountdown);
        }
    }

    // Empties what the file fills, as a fresh load finds it.
    static void ClearMeeting()
    {
        RaceData->Clear();
        RaceEntries->Clear();
        OverallRaces->Clear();
        // A new meeting starts with the other classes of the settings.
        OtherClassNames->Clear();
        // The settings themselves are not cleared, so after BuildExampleMeeting these are Junior
        // and Veteran again.
        for (int k = 1; k <= LivePreferences->DPSInitAltClasses.GetLength(); ++k)
            OtherClassNames->SetValue(k, LivePreferences->DPSInitAltClasses.GetValue(k));
        MeetingDateText.clear();
        MeetingDescription.clear();
        EnduroTeamSize = DefaultEnduroTeamSize;
        MeetingScheduleSet = false;
    }

    // The example's lines with Change applied, read back into cleared tables.
    void ReadChanged(const std::function<void(QStringList&)>& Change)
    {
        // Clearing first makes each call independent, so tests can call this in a loop. The second
        // clearing, after the lines are written, makes sure that what a test finds afterwards came
        // from the file or from the defaults. An error thrown by the load goes on to the test.
        ClearMeeting();
        BuildExampleMeeting();
        QStringList Lines = EntriesFileLines();
        Change(Lines);
        WriteCrLfLines(FileName(), Lines);
        ClearMeeting();
        LoadEntriesFile(FileName());
    }

private:
    // Fixes the version that the writer puts on the first line, 2018.2.19, for as long as the
    // fixture lives. The expected lines and the version gates then do not depend on the version
    // the program really has.
    const TScopedProgramVersion FVersion{QStringLiteral("2018.2"), QStringLiteral("19")};
};

// Lines of the example (counted from 0): row 1 starts at 3, its slots at 13; row 2 at 29.
constexpr int Row1Settings = 8;
// A race row takes ten lines, then five for each filled slot, then an end line. Row 1 begins at 3,
// so its slots begin at 3 + 10 = 13 and row 2 at 13 + 3 * 5 + 1 = 29. The settings are the sixth
// line of a row: 3 + 5 = 8 and 29 + 5 = 34.
constexpr int Row1Slot1 = 13;
constexpr int Row2First = 29;
constexpr int Row2Settings = 34;
constexpr int RunningOrder = 45;

// Item counts from 0 and has to exist in the line, because the list is not extended. Splitting and
// joining by the comma-text rules keeps an item with a comma inside it whole.
QString ReplaceItem(const QString& Line, int Item, const QString& Text)
{
    QStringList Items = CommaTextSplit(Line);
    Items[Item] = Text;
    return CommaTextJoin(Items);
}

// A Count at or above the number of items leaves them all in place; the cases that keep 37 items
// use this to pass a full settings line.
QString KeepItems(const QString& Line, int Count) { return CommaTextJoin(CommaTextSplit(Line).mid(0, Count)); }

// ---- The whole file ----

TEST_F(TEntriesFileTest, TwoRowMeetingIsWrittenLineForLine)
{
    BuildExampleMeeting();
    SaveEntriesFile(FileName());
    EXPECT_EQ(QFileInfo(FileName()).fileName(), QStringLiteral("Entries Data.dat"));

    // The expected lines come from a stored file and not from the program, so a change of format
    // shows even when writer and reader change together.
    const QStringList Expected = ReadCrLfLines(QStringLiteral(TARVEX_TEST_FIXTURES "/entries/TwoRowMeeting.dat"));
    const QStringList Written = ReadCrLfLines(FileName());
    // Fatal, because the loop indexes Written by the length of Expected.
    ASSERT_EQ(Written.size(), Expected.size());
    for (int i = 0; i < Expected.size(); ++i)
        EXPECT_EQ(Written[i], Expected[i]) << "line " << i + 1;
}

TEST_F(TEntriesFileTest, TwoRowMeetingReadsBackTableByTable)
{
    BuildExampleMeeting();
    SaveEntriesFile(FileName());
    // One row, one slot and one race more than the example holds, so anything the load adds past
    // the end is caught.
    const TSnapshot Before = TakeSnapshot(3, 4, 5);
    // Taken before the tables are cleared, to be compared with what is written after the load.
    const QStringList FirstLines = EntriesFileLines();

    ClearMeeting();
    LoadEntriesFile(FileName());
    ExpectSameSnapshot(Before, TakeSnapshot(3, 4, 5));
    EXPECT_TRUE(Notices.empty());
    // And writing what was read gives the same file again.
    EXPECT_EQ(EntriesFileLines(), FirstLines);
}

TEST_F(TEntriesFileTest, ReaderTakesTheFixtureFile)
{
    // Reads the stored file without saving anything first, so the numbers below depend on the
    // reader alone.
    LoadEntriesFile(QStringLiteral(TARVEX_TEST_FIXTURES "/entries/TwoRowMeeting.dat"));
    EXPECT_EQ(RaceData->Name.GetLength(), 2);
    EXPECT_EQ(RaceEntries->Name.GetLength(1), 3);
    EXPECT_EQ(RaceEntries->Name.GetLength(2), 0);
    EXPECT_EQ(OverallRaces->RacePointer.GetLength(), 4);
    EXPECT_EQ(RaceEntries->EntryFees.GetValue(1, 1), 123.45);
    EXPECT_EQ(RaceData->AutoCalcRaceFee.GetValue(2), 1234.56);
    EXPECT_EQ(RaceData->Gap.GetValue(1), 45);
    EXPECT_EQ(MeetingDescription, QStringLiteral("Club Meeting 5"));
}

// Drivers' names, clubs and the meeting's description in any alphabet come back letter for
// letter; the file stays in the code page, and names it can hold are written as before.
TEST_F(TEntriesFileTest, NamesInAnyAlphabetComeBackWhole)
{
    // A letter that a code page cannot hold typically turns into a question mark. The file already
    // has some of its own, so they are counted now and the count has to be the same after the
    // names are replaced.
    BuildExampleMeeting();
    SaveEntriesFile(FileName());
    const qsizetype Questions = ReadFileBytes(FileName()).count('?');  // the placeholders of the slots
    const QString Polish = QStringLiteral("\u0141ukasz \u010Cern\u00FD");
    const QString Greek = QStringLiteral("\u0393\u03B9\u03CE\u03C1\u03B3\u03BF\u03C2 \u03A0\u03B1\u03C0\u03AC\u03C2");
    const QString Russian = QStringLiteral("\u0421\u0435\u0440\u0433\u0435\u0439 \u0418\u0432\u0430\u043D\u043E\u0432");
    // The comma inside this club name also has to survive as part of one item.
    const QString Club = QStringLiteral("\u041A\u043B\u0443\u0431, \u041C\u043E\u0441\u043A\u0432\u0430");
    const QString Description = QStringLiteral("Mistrzostwa \u0141odzi, runda 3");
    RaceEntries->Name.SetValue(1, 1, Polish);
    RaceEntries->Name.SetValue(1, 2, Greek);
    RaceEntries->Name.SetValue(1, 3, Russian);
    RaceEntries->Club.SetValue(1, 3, Club);
    // The race director and the description stand outside the entries, so the other alphabets are
    // tried there too.
    RaceData->RaceDirector.SetValue(2, Polish);
    MeetingDescription = Description;
    SaveEntriesFile(FileName());

    const QByteArray Bytes = ReadFileBytes(FileName());
    EXPECT_EQ(Bytes.count('?'), Questions) << "no letter was lost to the code page";
    ClearMeeting();
    LoadEntriesFile(FileName());
    EXPECT_EQ(RaceEntries->Name.GetValue(1, 1), Polish);
    EXPECT_EQ(RaceEntries->Name.GetValue(1, 2), Greek);
    EXPECT_EQ(RaceEntries->Name.GetValue(1, 3), Russian);
    EXPECT_EQ(RaceEntries->Club.GetValue(1, 3), Club);
    EXPECT_EQ(RaceData->RaceDirector.GetValue(2), Polish);
    EXPECT_EQ(MeetingDescription, Description);

    // The rest of the file is as it always was.
    RaceEntries->Name.SetValue(1, 1, QStringLiteral("Jos\u00E9 M\u00FCller"));
    SaveEntriesFile(FileName());
    // The bytes e9 and fc are the two accented letters as one byte each, where UTF-8 would need
    // two. The line break in front shows that the name opens the line of its slot, and 101 is the
    // ID1 of the example's first entry.
    EXPECT_TRUE(ReadFileBytes(FileName()).contains("\r\n\"Jos\xe9 M\xfcller\",101,"));
}

// Nothing is built here, so the writer falls back to a single block made of the table defaults.
TEST_F(TEntriesFileTest, MeetingWithoutRaceRowsStillWritesOneBlock)
{
    const QStringList Lines = EntriesFileLines();
    // Three header lines, one block of ten lines and its end line, then the tail.
    ASSERT_EQ(Lines.size(), 3 + 11 + 1 + 2 + 2 + 1 + 1);
    EXPECT_TRUE(Lines[3].startsWith(QStringLiteral(",\" \",F,1,4,")));
    // The first end line closes the slots of the block, the second the whole race section.
    EXPECT_EQ(Lines[13], QStringLiteral("##_##"));
    EXPECT_EQ(Lines[14], QStringLiteral("##_##"));
}

TEST_F(TEntriesFileTest, ConfiguredEndLineIsWrittenAndRead)
{
    // The marker for writing and the one for reading are separate settings, so both are changed;
    // otherwise the reader would not recognise the end lines.
    EndOfSectionWrite = QStringLiteral("@@END");
    EndOfSectionRead1 = QStringLiteral("@@END");
    BuildExampleMeeting();
    const QStringList Lines = EntriesFileLines();
    // The marker also opens a radio line that holds a band. FreqBand2 comes first and FreqBand1
    // second, so 3 and 7 follow it directly.
    EXPECT_EQ(Lines[Row1Slot1 + 1], QStringLiteral("\"@@END3,7\""));
    EXPECT_FALSE(Lines.contains(QStringLiteral("##_##")));
    SaveEntriesFile(FileName());
    ClearMeeting();
    LoadEntriesFile(FileName());
    EXPECT_EQ(RaceEntries->FreqBand1.GetValue(1, 1), 7);
    EXPECT_EQ(OverallRaces->RacePointer.GetLength(), 4);
}

TEST_F(TEntriesFileTest, LinesReadAreTracedButTheFirstOfEachSlot)
{
    BuildExampleMeeting();
    SaveEntriesFile(FileName());
    ClearMeeting();
    // Logging starts only after the save, so the trace holds the lines of the load, and it is
    // closed before the log file is read.
    LoggingInitialise(Path(QStringLiteral("trace.log")));
    LoadEntriesFile(FileName());
    LoggingClose(QStringLiteral("test over"));

    const QString Marker = QStringLiteral("LoadEntries          : Read: ");
    QStringList Traced;
    for (const QString& Record : ReadCrLfLines(GetLogFileName())) {
        const qsizetype At = Record.indexOf(Marker);
        if (At >= 0)
            Traced << Record.mid(At + Marker.size());
    }
    // The example writes 51 lines, so 51 - 1 - 3 - 2 = 45 of them are expected in the trace.
    const QStringList Lines = ReadCrLfLines(FileName());
    // Not traced: the version line, the first line of each of the three slots and the end
    // lines that close the slots of the two race rows.
    EXPECT_EQ(Traced.size(), Lines.size() - 1 - 3 - 2);
    EXPECT_EQ(Traced.first(), Lines[1]);
    EXPECT_FALSE(Traced.contains(Lines[Row1Slot1]));
    EXPECT_TRUE(Traced.contains(Lines[Row1Slot1 + 1]));
    EXPECT_EQ(Traced.last(), Lines.last());
}

// ---- Version gates ----

TEST_F(TEntriesFileTest, OlderFilesKeepTheTableDefaultsOfLateItems)
{
    // Only the version changes; the lines keep their later items. The reader therefore has to go
    // by the version and not by what it finds in the line.
    ReadChanged([](QStringList& Lines) { Lines[0] = QStringLiteral("9.2.0.0"); });
    const TResizeRaceClass& R = *RaceData;
    // Row 2 of the file holds other values; a file of this version does not carry them.
    EXPECT_TRUE(R.ShowInPractice.GetValue(2));
    EXPECT_FALSE(R.AutoCalcUseRaceFee.GetValue(2));
    EXPECT_EQ(R.AutoCalcRaceFee.GetValue(2), 0.0);
    EXPECT_EQ(R.GapMinsSecs.GetValue(2), QLatin1Char('M'));
    EXPECT_EQ(R.CountdownSoundSet.GetValue(2), 1);
    EXPECT_EQ(R.GridMethodHeats.GetValue(2), QLatin1Char('R'));
    EXPECT_EQ(R.DropHeatsQualifyingMethod.GetValue(2), 1);
    EXPECT_EQ(R.PracticeEliminateTime1.GetValue(2), 0);
    EXPECT_EQ(R.RaceDirector.GetValue(2), QStringLiteral("Do not call for race director"));
    // The first group size is read even in this version, while sizes 2 to 4 stay at 0 although the
    // file holds 7, 6 and 5.
    EXPECT_EQ(R.InEachGroupAfterSorting.GetValue(1, 1), 8);
    EXPECT_EQ(R.InEachGroupAfterSorting.GetValue(1, 2), 0);
    EXPECT_EQ(R.InEachGroupAfterSorting.GetValue(1, 3), 0);
    EXPECT_EQ(R.InEachGroupAfterSorting.GetValue(1, 4), 0);
    // Before the final time had its own item it was the heat time.
    EXPECT_EQ(R.DefaultFinalTime.GetValue(1), 300);
    // The file holds car number 12 for this entry, which this version does not read.
    EXPECT_EQ(RaceEntries->AMBrcCarId.GetValue(1, 1), 0);
}

// A copy kept from an older version may end before the meeting's description: the meeting read
// from it has none, not the description of the meeting loaded before.
TEST_F(TEntriesFileTest, AFileEndingBeforeItsDescriptionLeavesTheMeetingWithoutOne)
{
    ClearMeeting();
    BuildExampleMeeting();
    QStringList Lines = EntriesFileLines();
    // A version from before the schedule, whose files may end there.
    Lines[0] = QStringLiteral("9.1.0.0");
    // Searches backwards for the line with the description; -1 means not found, which the
    // assertion below turns into a failure. Keeping the lines before At ends the file just short
    // of the description.
    qsizetype At = -1;
    for (qsizetype Line = Lines.size() - 1; Line > 0 && At < 0; --Line)
        if (Lines[Line].contains(QStringLiteral("Club Meeting 5")))
            At = Line;
    ASSERT_GT(At, 0);
    WriteCrLfLines(FileName(), Lines.mid(0, At));
    ClearMeeting();
    // Set after the clearing, to stand for a meeting loaded earlier; without it the description
    // would be empty in any case and the test would show nothing.
    MeetingDescription = QStringLiteral("Club Meeting 4");
    LoadEntriesFile(FileName());
    EXPECT_TRUE(MeetingDescription.isEmpty()) << qPrintable(MeetingDescription);
    EXPECT_EQ(RaceData->Name.GetLength(), 2);
}

// One version gate: the example is read as a file of Version with one line cut to its first Items
// items. Line counts from 0. Check looks at the global tables after the load, and What names the
// case in a failure.
struct TGateCase {
    const char* Version;
    int Line;       // the line cut short
    int Items;      // items it keeps
    std::function<void()> Check;
    const char* What;
};

TEST_F(TEntriesFileTest, ShortLinesOfGatedVersionsGiveTheStatedDefaults)
{
    const std::vector<TGateCase> Cases = {
        {"9.2.1.13", Row1Settings, 14,
         [] {
             EXPECT_EQ(RaceData->InEachGroupAfterSorting.GetValue(1, 2), 8);
             EXPECT_EQ(RaceData->InEachGroupAfterSorting.GetValue(1, 3), 8);
         },
         "group sizes 2 and 3 take the first"},
        {"9.6.1.7", Row1Settings, 34,
         [] { EXPECT_EQ(RaceData->InEachGroupAfterSorting.GetValue(1, 4), 8); }, "group size 4 takes the first"},
        {"9.5.2.27", Row1Settings, 33, [] { EXPECT_EQ(RaceData->RaceDirector.GetValue(1), QString()); },
         "a missing race director is empty"},
        {"9.5.2.23", Row1Settings, 33,
         [] { EXPECT_EQ(RaceData->RaceDirector.GetValue(1), QStringLiteral("Do not call for race director")); },
         "an older file keeps the table default"},
        {"9.4.1.72", Row2Settings, 19,
         [] {
             // These columns are set differently in the example's row 2, so finding M, B and 1
             // means the values were filled in. The 19 items kept still include the fee switch,
             // which therefore stays true.
             EXPECT_EQ(RaceData->GapMinsSecs.GetValue(2), QLatin1Char('M'));
             EXPECT_EQ(RaceData->SortFinalsMethod.GetValue(2), QLatin1Char('B'));
             EXPECT_EQ(RaceData->DropHeatsQualifyingMethod.GetValue(2), 1);
             EXPECT_TRUE(RaceData->AutoCalcUseRaceFee.GetValue(2));
         },
         "late items absent from a new enough file"},
        {"9.3.3.21", Row2Settings, 17,
         [] {
             // With 17 items the fee switch itself is missing, and it reads as true although the
             // table default is false. The fee falls to 0.0 instead of the example's 1234.56.
             EXPECT_TRUE(RaceData->AutoCalcUseRaceFee.GetValue(2));
             EXPECT_EQ(RaceData->AutoCalcRaceFee.GetValue(2), 0.0);
         },
         "fee items absent"},
        {"9.3.2.17", Row1Settings - 3, 3, [] { EXPECT_EQ(RaceData->DefaultFinalTime.GetValue(1), 300); },
         "no final time item: the heat time"},
        {"9.3.2.20", Row1Slot1 + 4, 6, [] { EXPECT_EQ(RaceEntries->AMBrcCarId.GetValue(1, 1), 0); },
         "no car number item"},
        {"2019.1.1", Row1Settings, 37,
         [] {
             EXPECT_EQ(RaceData->InEachGroupAfterSorting.GetValue(1, 4), 5);
             EXPECT_EQ(RaceData->RaceDirector.GetValue(2), QString());
             EXPECT_EQ(RaceData->PracticeEliminateTime2.GetValue(2), 60);
         },
         "a newer file reads every item"},
    };
    for (const TGateCase& Case : Cases) {
        SCOPED_TRACE(Case.What);
        // ReadChanged rebuilds the example on each call, so a line cut in one case is whole again
        // in the next.
        ReadChanged([&](QStringList& Lines) {
            Lines[0] = QString::fromLatin1(Case.Version);
            Lines[Case.Line] = KeepItems(Lines[Case.Line], Case.Items);
        });
        Case.Check();
    }
}

// The Super Pole group's size and its direct qualifiers (group sizes 5 and 6) of the Super Pole
// row are read back as written, from the version that carries them on; a line that ends before
// them or an older file leaves them at 0.
TEST_F(TEntriesFileTest, SuperPoleGroupSizesAreKeptAsRead)
{
    const struct {
        const char* Version;
        int Items;  // of the row's settings line
        int Size, Direct;
        const char* What;
    } Cases[] = {
        {"2018.2.19", 37, 3, 2, "the writer's own version"},
        {"2018.1.4", 37, 3, 2, "the version that added them"},
        {"2018.1.4", 35, 0, 0, "a line that ends before them"},
        {"9.6.1.7", 37, 0, 0, "a file from before them"},
    };
    for (const auto& Case : Cases) {
        SCOPED_TRACE(Case.What);
        ReadChanged([&](QStringList& Lines) {
            Lines[0] = QString::fromLatin1(Case.Version);
            // The sizes are put in before the line is cut, because both items have to exist to be
            // replaced.
            const QString Sized = ReplaceItem(ReplaceItem(Lines[Row2Settings], 35, "3"), 36, "2");
            Lines[Row2Settings] = KeepItems(Sized, Case.Items);
        });
        // The two sizes belong to a Super Pole row, so the flag has to have been read as well for
        // the checks to mean anything.
        ASSERT_TRUE(RaceData->SuperPole.GetValue(2));
        EXPECT_EQ(RaceData->InEachGroupAfterSorting.GetValue(2, 5), Case.Size);
        EXPECT_EQ(RaceData->InEachGroupAfterSorting.GetValue(2, 6), Case.Direct);
        // The row's other sizes are those of the example, and the first row has none.
        EXPECT_EQ(RaceData->InEachGroupAfterSorting.GetValue(2, 1), 0);
        EXPECT_EQ(RaceData->InEachGroupAfterSorting.GetValue(1, 5), 0);
    }

    // Written again in their place, and read back the same.
    ClearMeeting();
    BuildExampleMeeting();
    RaceData->InEachGroupAfterSorting.SetValue(2, 5, 3);
    RaceData->InEachGroupAfterSorting.SetValue(2, 6, 2);
    SaveEntriesFile(FileName());
    const QStringList Written = ReadCrLfLines(FileName());
    const QStringList Items = CommaTextSplit(Written[Row2Settings]);
    ASSERT_EQ(Items.size(), 37);
    // Item 34 is group size 4, which row 2 never sets, followed by the sizes 5 and 6 stored above.
    EXPECT_EQ(Items.mid(34), QStringList({"0", "3", "2"}));
    ClearMeeting();
    LoadEntriesFile(FileName());
    EXPECT_EQ(RaceData->InEachGroupAfterSorting.GetValue(2, 5), 3);
    EXPECT_EQ(RaceData->InEachGroupAfterSorting.GetValue(2, 6), 2);
    EXPECT_EQ(EntriesFileLines(), Written);
}

TEST_F(TEntriesFileTest, ScheduleIsReadFromItsVersionOn)
{
    // The times can be set before the example is built, because BuildExampleMeeting neither clears
    // the tables nor touches ScheduleTime.
    OverallRaces->ScheduleTime.SetValue(1, 0.395833333333333);
    OverallRaces->ScheduleTime.SetValue(2, 0.5);
    BuildExampleMeeting();
    QStringList Lines = EntriesFileLines();
    ASSERT_EQ(Lines[Lines.size() - 2], QStringLiteral("0.395833333333333,0.5"));
    ASSERT_EQ(Lines.last(), QStringLiteral("##_##"));

    for (const auto& [Version, Read] : {std::pair{"9.1.1.43", false}, std::pair{"9.1.1.44", true}}) {
        SCOPED_TRACE(Version);
        Lines[0] = QString::fromLatin1(Version);
        WriteCrLfLines(FileName(), Lines);
        ClearMeeting();
        LoadEntriesFile(FileName());
        EXPECT_EQ(MeetingScheduleSet, Read);
        EXPECT_EQ(OverallRaces->ScheduleTime.GetValue(2), Read ? 0.5 : -1.0);
    }
    // The tables still hold the last load of the loop, the one that read the schedule.
    EXPECT_DOUBLE_EQ(OverallRaces->ScheduleTime.GetValue(1), 0.395833333333333);

    // A first time below 0 means no schedule; an unreadable time is passed over.
    Lines[Lines.size() - 2] = QStringLiteral("-1,x,0.75");
    WriteCrLfLines(FileName(), Lines);
    ClearMeeting();
    LoadEntriesFile(FileName());
    // The unreadable second time keeps its place, so time 2 stays at -1 and 0.75 still lands in
    // position 3.
    EXPECT_FALSE(MeetingScheduleSet);
    EXPECT_EQ(OverallRaces->ScheduleTime.GetValue(2), -1.0);
    EXPECT_EQ(OverallRaces->ScheduleTime.GetValue(3), 0.75);
}

// ---- Encodings ----

TEST_F(TEntriesFileTest, FlagsAndSirenWordsRoundTrip)
{
    // Four switches give 16 combinations, one per value of Bits.
    for (int Bits = 0; Bits < 16; ++Bits) {
        const bool Random = Bits & 1, InDPS = Bits & 2, InTR = Bits & 4, Siren = Bits & 8;
        SCOPED_TRACE(Bits);
        // Set again in each round, because ClearMeeting has emptied the row.
        RaceData->Name.SetValue(1, QStringLiteral("Touring"));
        RaceData->UseRandomStart.SetValue(1, Random);
        RaceData->IncludeInDPS.SetValue(1, InDPS);
        RaceData->IncludeInTR.SetValue(1, InTR);
        RaceData->UseRaceSiren.SetValue(1, Siren);
        SaveEntriesFile(FileName());
        const QStringList Items = CommaTextSplit(ReadCrLfLines(FileName())[Row1Settings]);
        // The flags word starts with all 16 bits set, and each switch that is off takes its own
        // bit away. With all three off it is 65535 - 2 - 16384 - 32768 = 16381. The siren is not
        // part of it and has the next item to itself.
        const int Flags = 65535 - (Random ? 0 : 2) - (InDPS ? 0 : 16384) - (InTR ? 0 : 32768);
        EXPECT_EQ(Items[2], QString::number(Flags));
        EXPECT_EQ(Items[3], Siren ? QStringLiteral("32") : QStringLiteral("0"));
        ClearMeeting();
        LoadEntriesFile(FileName());
        EXPECT_EQ(RaceData->UseRandomStart.GetValue(1), Random);
        EXPECT_EQ(RaceData->IncludeInDPS.GetValue(1), InDPS);
        EXPECT_EQ(RaceData->IncludeInTR.GetValue(1), InTR);
        EXPECT_EQ(RaceData->UseRaceSiren.GetValue(1), Siren);
    }
}

TEST_F(TEntriesFileTest, StatusWordsRoundTrip)
{
    // Setting position 31 makes the settings' list 31 long, and the loop gives the meeting as many
    // names, so that other class 31 lies within range when it is read.
    LivePreferences->DPSInitAltClasses.SetValue(31, QStringLiteral("Last"));
    for (int k = 1; k <= 31; ++k)
        OtherClassNames->SetValue(k, QStringLiteral("Class%1").arg(k));
    // The word is made of bits: 1 for raced, 2 for promoted, the other class times 4, 128 for
    // disqualified and 32768 for a fee owed. The first case gives 1 + 3 * 4 + 32768 = 32781, the
    // third 1 + 2 + 124 + 128 + 32768 = 33023.
    const struct {
        int HasRaced, Promoted, OtherClass;
        bool Disq, Owed;
        int Word;
    } Cases[] = {{1, 0, 3, false, true, 32781}, {0, 1, 0, true, false, 130}, {1, 1, 31, true, true, 33023},
                 {0, 0, 1, false, false, 4}, {0, 0, 0, false, false, 0}};
    int Slot = 0;
    for (const auto& Case : Cases) {
        ++Slot;
        RaceEntries->Name.SetValue(1, Slot, QStringLiteral("Driver%1").arg(Slot));
        RaceEntries->HasRaced.SetValue(1, Slot, Case.HasRaced);
        RaceEntries->Promoted.SetValue(1, Slot, Case.Promoted);
        RaceEntries->InAnotherClass.SetValue(1, Slot, Case.OtherClass);
        RaceEntries->DisqFromDPS.SetValue(1, Slot, Case.Disq);
        RaceEntries->EntryFeeOwed.SetValue(1, Slot, Case.Owed);
    }
    RaceData->Name.SetValue(1, QStringLiteral("Touring"));
    SaveEntriesFile(FileName());
    const QStringList Lines = ReadCrLfLines(FileName());
    ClearMeeting();
    // ClearMeeting has just refilled the names from the settings, where this test set only the
    // last one, so the full list is put back before loading.
    for (int k = 1; k <= 31; ++k)
        OtherClassNames->SetValue(k, QStringLiteral("Class%1").arg(k));
    LoadEntriesFile(FileName());
    Slot = 0;
    for (const auto& Case : Cases) {
        ++Slot;
        SCOPED_TRACE(Slot);
        // Each slot takes five lines, so slot 3 begins at 13 + 10 = 23; the status word is item 4
        // of that line.
        EXPECT_EQ(CommaTextSplit(Lines[Row1Slot1 + 5 * (Slot - 1)])[4], QString::number(Case.Word));
        EXPECT_EQ(RaceEntries->HasRaced.GetValue(1, Slot), Case.HasRaced);
        EXPECT_EQ(RaceEntries->Promoted.GetValue(1, Slot), Case.Promoted);
        EXPECT_EQ(RaceEntries->InAnotherClass.GetValue(1, Slot), Case.OtherClass);
        EXPECT_EQ(RaceEntries->DisqFromDPS.GetValue(1, Slot), Case.Disq);
        EXPECT_EQ(RaceEntries->EntryFeeOwed.GetValue(1, Slot), Case.Owed);
    }
    EXPECT_TRUE(Notices.empty());
}

TEST_F(TEntriesFileTest, MoreThanThirtyOneOtherClassesAreRefusedAndTheFileKept)
{
    BuildExampleMeeting();
    SaveEntriesFile(FileName());
    const QByteArray Before = ReadFileBytes(FileName());

    // The other class has five bits in the status word, so 31 is the highest it can hold; 32 * 4
    // would be 128, which stands for the disqualification.
    RaceEntries->InAnotherClass.SetValue(1, 2, 32);
    try {
        SaveEntriesFile(FileName());
        FAIL() << "an other class above 31 was written";
    } catch (const EEntriesFileError& Error) {
        EXPECT_TRUE(Error.Message().contains(QStringLiteral("Beth Jones"))) << Error.what();
        EXPECT_TRUE(Error.Message().contains(QStringLiteral("at most 31"))) << Error.what();
    }
    // The save has to be refused before the old file is touched, so the earlier entries remain on
    // disk byte for byte.
    EXPECT_EQ(ReadFileBytes(FileName()), Before);
    // The disqualification bit next to the field was never at risk of being set by it.
    RaceEntries->InAnotherClass.SetValue(1, 2, -1);
    // A negative number is refused in the same way, and already while the lines are made, with no
    // file involved.
    EXPECT_THROW(EntriesFileLines(), EEntriesFileError);
}

TEST_F(TEntriesFileTest, OtherClassBeyondTheMeetingsIsCleared)
{
    // Status word 16: other class 4, while the meeting has two.
    ReadChanged([](QStringList& Lines) { Lines[Row1Slot1 + 5] = ReplaceItem(Lines[Row1Slot1 + 5], 4, "16"); });
    EXPECT_EQ(RaceEntries->InAnotherClass.GetValue(1, 2), 0);
    // The load goes on after clearing the value; the notice tells the user which driver lost it,
    // naming the race by class and group.
    ASSERT_EQ(NoticeNumbers(), std::vector<int>{46});
    EXPECT_TRUE(Notices[0].second.startsWith(QStringLiteral("Beth Jones in Race Touring A has a value of 4")));
}

TEST_F(TEntriesFileTest, GapIsWrittenNegatedAndOldSecondsAreConverted)
{
    // A gap is stored as a negative number, so 45 becomes -45 and is turned back on reading. A
    // positive number is the older form in seconds: 1200 / 60 = 20.
    ReadChanged([](QStringList& Lines) {
        EXPECT_EQ(CommaTextSplit(Lines[Row1Settings])[1], QStringLiteral("-45"));
        Lines[Row2Settings] = ReplaceItem(Lines[Row2Settings], 1, "1200");
    });
    EXPECT_EQ(RaceData->Gap.GetValue(1), 45);
    EXPECT_EQ(RaceData->Gap.GetValue(2), 20);
}

TEST_F(TEntriesFileTest, TurnDialAndListedFrequenciesRoundTrip)
{
    BuildExampleMeeting();
    TResizeDriver& E = *RaceEntries;
    // Moves entry 3 from the default -1 to listed frequencies, so that its line takes the second
    // form.
    E.FreqBand1.SetValue(1, 3, 0);
    E.Frequencies.SetValue(1, 3, 1, QStringLiteral("40V"));  // a channel of the conversion table
    E.Frequencies.SetValue(1, 3, 2, QStringLiteral("29.7450"));
    const QStringList Lines = EntriesFileLines();
    EXPECT_EQ(Lines[Row1Slot1 + 1], QStringLiteral("\"##_##3,7\""));
    EXPECT_EQ(Lines[Row1Slot1 + 6], QStringLiteral("40.875,Red"));
    // The channel 40V is written as its frequency 40.875, and 29.7450 loses its closing zero.
    EXPECT_EQ(Lines[Row1Slot1 + 11], QStringLiteral("40.875,29.745"));

    QStringList Changed = Lines;
    Changed[Row1Slot1 + 11] = QStringLiteral("\"##_##3\"");  // a band without its number reads as band 1
    WriteCrLfLines(FileName(), Changed);
    ClearMeeting();
    LoadEntriesFile(FileName());
    // The reference E still serves after ClearMeeting, because the table is emptied in place and
    // not replaced.
    EXPECT_EQ(E.FreqBand2.GetValue(1, 1), 3);
    EXPECT_EQ(E.FreqBand1.GetValue(1, 1), 7);
    EXPECT_EQ(E.FreqBand1.GetValue(1, 2), 0);
    EXPECT_EQ(E.Frequencies.GetValue(1, 2, 1), QStringLiteral("40.875"));
    EXPECT_EQ(E.Frequencies.GetValue(1, 2, 2), QStringLiteral("Red"));
    EXPECT_EQ(E.FreqBand2.GetValue(1, 3), 3);
    EXPECT_EQ(E.FreqBand1.GetValue(1, 3), 1);
}

TEST_F(TEntriesFileTest, OpenRadioAndEmptyFrequencyLines)
{
    // Entry 3 sets no band, so its radio line carries the defaults 0 and -1 behind the marker. The
    // empty line given to entry 2 is no error: it reads as band 0 with no frequencies.
    ReadChanged([](QStringList& Lines) {
        EXPECT_EQ(Lines[Row1Slot1 + 11], QStringLiteral("\"##_##0,-1\""));
        Lines[Row1Slot1 + 6] = QString();
    });
    EXPECT_EQ(RaceEntries->FreqBand1.GetValue(1, 3), -1);
    EXPECT_EQ(RaceEntries->FreqBand1.GetValue(1, 2), 0);
    for (int k = 1; k <= 3; ++k)
        EXPECT_TRUE(RaceEntries->Frequencies.GetValue(1, 2, k).isEmpty());
}

TEST_F(TEntriesFileTest, FeeItemsAndPaymentsRoundTrip)
{
    // Old lines of 14 items put the whole fee into the one payment EntryPaidBy names.
    const struct {
        // The letter and the three payments it should lead to. N and a blank name no payment, so
        // all three stay at 0 although the fee is 12.50.
        char PaidBy;
        double Cash, PayPal, Bank;
    } Cases[] = {{'C', 12.5, 0, 0}, {'P', 0, 12.5, 0}, {'B', 0, 0, 12.5}, {'N', 0, 0, 0}, {' ', 0, 0, 0}};
    for (const auto& Case : Cases) {
        SCOPED_TRACE(Case.PaidBy);
        ReadChanged([&](QStringList& Lines) {
            // Keeping 14 items drops the separate payment amounts, which come after the letter in
            // item 13. Item 5 is the fee.
            QStringList Items = CommaTextSplit(Lines[Row1Slot1]).mid(0, 14);
            Items[5] = QStringLiteral("12.50");
            Items[13] = QString(QLatin1Char(Case.PaidBy));
            Lines[Row1Slot1] = CommaTextJoin(Items);
        });
        EXPECT_EQ(RaceEntries->EntryFees.GetValue(1, 1), 12.5);
        EXPECT_EQ(RaceEntries->EntryFeeCash.GetValue(1, 1), Case.Cash);
        EXPECT_EQ(RaceEntries->EntryFeePayPal.GetValue(1, 1), Case.PayPal);
        EXPECT_EQ(RaceEntries->EntryFeeBankDeposit.GetValue(1, 1), Case.Bank);
        // A blank letter does not stay blank but becomes N.
        EXPECT_EQ(RaceEntries->EntryPaidBy.GetValue(1, 1), Case.PaidBy == ' ' ? QLatin1Char('N') : QLatin1Char(Case.PaidBy));
    }
    // The fee items and the automatic fee switch.
    EXPECT_EQ(RaceEntries->AutoCalcMiscItems.GetValue(1, 1, 1), 2);
    EXPECT_EQ(RaceEntries->AutoCalcMiscItems.GetValue(1, 1, 3), 1);
    // The example stores 2, 0 and 1. The zero in the middle keeps its place, so the list comes
    // back three long.
    EXPECT_EQ(RaceEntries->AutoCalcMiscItems.GetLength(1, 1), 3);
    EXPECT_FALSE(RaceEntries->AutoCalcFees.GetValue(1, 2));
    EXPECT_EQ(RaceEntries->AutoCalcMiscItems.GetLength(1, 2), 0);
}

TEST_F(TEntriesFileTest, AmountsAreWrittenToTheCentAtAnySize)
{
    // Amounts are written with two decimals. A half cent goes up, so 0.125 becomes 0.13 and 99.995
    // becomes 100.00, and -0.001 is written as 0.00 without a minus sign.
    const struct {
        double Value;
        const char* Text;
    } Cases[] = {{123.45, "123.45"}, {12.5, "12.50"}, {9999.5, "9999.50"}, {123456.78, "123456.78"},
                 {-5.25, "-5.25"}, {0, "0.00"}, {0.125, "0.13"}, {99.995, "100.00"}, {-0.001, "0.00"}};
    for (const auto& Case : Cases) {
        SCOPED_TRACE(Case.Text);
        RaceData->Name.SetValue(1, QStringLiteral("Touring"));
        RaceEntries->Name.SetValue(1, 1, QStringLiteral("Alan"));
        RaceEntries->EntryFees.SetValue(1, 1, Case.Value);
        RaceEntries->EntryFeeBankDeposit.SetValue(1, 1, Case.Value);
        RaceData->AutoCalcRaceFee.SetValue(1, Case.Value);
        SaveEntriesFile(FileName());
        const QStringList Lines = ReadCrLfLines(FileName());
        // Items 5 and 16 of the entry line are the fee and the bank deposit, and item 18 of the
        // settings line is the race fee, so one value goes through three places.
        EXPECT_EQ(CommaTextSplit(Lines[Row1Slot1])[5], QString::fromLatin1(Case.Text));
        EXPECT_EQ(CommaTextSplit(Lines[Row1Slot1])[16], QString::fromLatin1(Case.Text));
        EXPECT_EQ(CommaTextSplit(Lines[Row1Settings])[18], QString::fromLatin1(Case.Text));
        ClearMeeting();
        LoadEntriesFile(FileName());
        // The comparison is with the written text and not with Case.Value, because the rounding is
        // final: 0.125 comes back as 0.13.
        const double Written = QString::fromLatin1(Case.Text).toDouble();
        EXPECT_DOUBLE_EQ(RaceEntries->EntryFees.GetValue(1, 1), Written);
        EXPECT_DOUBLE_EQ(RaceEntries->EntryFeeBankDeposit.GetValue(1, 1), Written);
        EXPECT_DOUBLE_EQ(RaceData->AutoCalcRaceFee.GetValue(1), Written);
    }
}

TEST_F(TEntriesFileTest, OtherRealsKeepFiveSignificantDigits)
{
    // The value is first cut to five significant digits and then written with two decimals:
    // 1234.567 becomes 1234.6 and then 1234.60. 12.345 has five digits already and is rounded to
    // 12.35 only by the decimals.
    const struct {
        double Value;
        const char* Text;
    } Cases[] = {{0.75, "0.75"}, {1234.567, "1234.60"}, {12.345, "12.35"}, {250000.0, "250000.00"}};
    RaceData->Name.SetValue(1, QStringLiteral("Touring"));
    for (const auto& Case : Cases) {
        SCOPED_TRACE(Case.Text);
        RaceData->LapDis.SetValue(1, Case.Value);
        EXPECT_EQ(CommaTextSplit(EntriesFileLines()[Row1Settings])[4], QString::fromLatin1(Case.Text));
    }
}

TEST_F(TEntriesFileTest, DecimalCommaIsQuotedAndReadBack)
{
    // In this locale the decimal sign is the same comma that separates items, so such a number has
    // to be quoted or it would be read as two items.
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    BuildExampleMeeting();
    SaveEntriesFile(FileName());
    const QStringList Lines = ReadCrLfLines(FileName());
    // Row 1 never sets StaggeredGap, so the 0.75 in its first line is the table default.
    EXPECT_TRUE(Lines[3].contains(QStringLiteral(",\"0,75\",")));
    EXPECT_TRUE(Lines[Row1Slot1].contains(QStringLiteral(",\"123,45\",")));
    ClearMeeting();
    LoadEntriesFile(FileName());
    EXPECT_EQ(RaceData->StaggeredGap.GetValue(1), 0.75);
    EXPECT_EQ(RaceEntries->EntryFees.GetValue(1, 1), 123.45);
}

TEST_F(TEntriesFileTest, FrequencyNumbersAreWrittenWithAPointUnderADecimalCommaLocale)
{
    // Unlike fees, frequencies are written with a point in every locale; a stored text with a
    // comma is still understood as a number and becomes 29.745.
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    BuildExampleMeeting();
    RaceEntries->Frequencies.SetValue(1, 2, 2, QStringLiteral("29,7450"));  // as an older save wrote it
    SaveEntriesFile(FileName());
    EXPECT_EQ(ReadCrLfLines(FileName())[Row1Slot1 + 6], QStringLiteral("40.875,29.745"));
    ClearMeeting();
    LoadEntriesFile(FileName());
    EXPECT_EQ(RaceEntries->Frequencies.GetValue(1, 2, 2), QStringLiteral("29.745"));
}

TEST_F(TEntriesFileTest, NulID2IsWrittenAsABlank)
{
    BuildExampleMeeting();
    // A nul character could not stand in a line of text.
    RaceEntries->ID2.SetValue(1, 1, QChar(u'\0'));
    const QStringList Lines = EntriesFileLines();
    EXPECT_EQ(Lines[Row1Slot1 + 2], QStringLiteral("0,0,\" \""));
    // Making the lines also corrects the table: the nul is replaced by a blank in RaceEntries
    // itself, not just in the text.
    EXPECT_EQ(RaceEntries->ID2.GetValue(1, 1), QLatin1Char(' '));
}

TEST_F(TEntriesFileTest, LettersAreCheckedOnReading)
{
    ReadChanged([](QStringList& Lines) {
        Lines[3] = ReplaceItem(Lines[3], 2, "x");           // not a race method
        Lines[4] = QStringLiteral("r,r,x");                 // the last start letter stays: not a start method
        Lines[Row2First + 1] = QStringLiteral("g,i");       // lower case made upper
        Lines[Row1Slot1 + 2] = QStringLiteral("0,0, ");     // blank ID2 of an older writer
        Lines[Row1Slot1 + 7] = QStringLiteral("1,0,v");     // lower case ID2
        Lines[Row1Slot1 + 12] = QStringLiteral("0,0,a");    // an ID2 without a description
        Lines[Row2Settings - 1] = QString();                // no final times: nothing changes
    });
    // The example leaves method and start of row 1 unset, so F and G are the table defaults, and
    // the unknown letter x has not replaced them.
    EXPECT_EQ(RaceData->Method.GetValue(1), QLatin1Char('F'));
    EXPECT_EQ(RaceData->Start.GetValue(1), QLatin1Char('G'));
    EXPECT_EQ(RaceData->Start.GetValue(2), QLatin1Char('I'));
    EXPECT_EQ(RaceData->DefaultHeatTime.GetValue(2), 5);
    EXPECT_EQ(RaceEntries->ID2.GetValue(1, 1), QLatin1Char(' '));
    EXPECT_EQ(RaceEntries->ID2.GetValue(1, 2), QLatin1Char('V'));
    EXPECT_EQ(RaceEntries->ID2.GetValue(1, 3), QLatin1Char('A'));
    EXPECT_TRUE(Notices.empty());
    // Only the letter A lacks a description, so there is exactly one dialog, and the code is added
    // to the settings' list.
    ASSERT_EQ(Dialogs.Requests().size(), 1);
    EXPECT_TRUE(Dialogs.Requests()[0].Text.contains(QStringLiteral("NO description found for this value")));
    EXPECT_EQ(LivePreferences->DescriptionID2Codes[1], QStringLiteral("\"A\""));
}

TEST_F(TEntriesFileTest, SlotsBeyondTheMaximumAreDropped)
{
    BuildExampleMeeting();
    // Together with the three entries of the example this fills slots 1 to 12.
    for (int Slot = 4; Slot <= 12; ++Slot)
        RaceEntries->Name.SetValue(1, Slot, QStringLiteral("Driver%1").arg(Slot));
    // The maximum is raised to 12 for the save and lowered to 10 for the load. Slots 11 and 12 are
    // then one too many each, which gives two notices with number 47.
    LivePreferences->MaximumCarsInRace = 12;
    SaveEntriesFile(FileName());
    LivePreferences->MaximumCarsInRace = 10;
    ClearMeeting();
    LoadEntriesFile(FileName());
    EXPECT_EQ(RaceEntries->Name.GetLength(1), 10);
    EXPECT_EQ(RaceEntries->Name.GetValue(1, 10), QStringLiteral("Driver10"));
    EXPECT_EQ(NoticeNumbers(), (std::vector<int>{47, 47}));
    EXPECT_TRUE(Notices[1].second.contains(QStringLiteral("(Overall maximum cars in any race set to 10 - this data is at position 12)")));
    // The rest of the file is read in step.
    EXPECT_EQ(RaceData->Name.GetValue(2), QStringLiteral("Buggy"));
    EXPECT_EQ(OverallRaces->RacePointer.GetLength(), 4);
}

TEST_F(TEntriesFileTest, RoundNumbersOutsideTheRoundsBecomeOne)
{
    // Item 1 is the round. Of the three values tried, 21 is accepted, while 0 and 22 are each
    // replaced by 1 with a notice of their own wording.
    ReadChanged([](QStringList& Lines) {
        Lines[RunningOrder] = ReplaceItem(Lines[RunningOrder], 1, "0");
        Lines[RunningOrder + 1] = ReplaceItem(Lines[RunningOrder + 1], 1, "21");
        Lines[RunningOrder + 2] = ReplaceItem(Lines[RunningOrder + 2], 1, "22");
        // Five items leave out the last one, the countdown switch, which then reads as false; race
        // 2 keeps its item and reads true.
        Lines[RunningOrder + 3] = KeepItems(Lines[RunningOrder + 3], 5);
    });
    EXPECT_EQ(OverallRaces->RoundNo.GetValue(1), 1);
    EXPECT_EQ(OverallRaces->RoundNo.GetValue(2), 21);
    EXPECT_EQ(OverallRaces->RoundNo.GetValue(3), 1);
    EXPECT_TRUE(OverallRaces->DoNotCallCountdown.GetValue(2));
    EXPECT_FALSE(OverallRaces->DoNotCallCountdown.GetValue(4));
    ASSERT_EQ(NoticeNumbers(), (std::vector<int>{0, 0}));
    EXPECT_EQ(Notices[0].second, QStringLiteral("Illegal round number (0) in Meeting Setup - data set to 1"));
    EXPECT_EQ(Notices[1].second,
              QStringLiteral("Illegal round number (22) in Meeting Setup screen - values cannot be greater than 15"));
}

TEST_F(TEntriesFileTest, TrackLayoutBeyondTheListIsCleared)
{
    // Two layouts are known, so item 13 may be 2 but not 3. The row with 3 gets 0, with a single
    // notice, and the load continues.
    LivePreferences->TrackLayout.SetValue(1, QStringLiteral("Short"));
    LivePreferences->TrackLayout.SetValue(2, QStringLiteral("Long"));
    ReadChanged([](QStringList& Lines) {
        Lines[Row1Settings] = ReplaceItem(Lines[Row1Settings], 13, "2");
        Lines[Row2Settings] = ReplaceItem(Lines[Row2Settings], 13, "3");
    });
    EXPECT_EQ(RaceData->TrackLayout.GetValue(1), 2);
    EXPECT_EQ(RaceData->TrackLayout.GetValue(2), 0);
    EXPECT_EQ(NoticeNumbers(), std::vector<int>{0});
}

TEST_F(TEntriesFileTest, NamesTakeTheConfiguredCase)
{
    // The example is built in mixed case after this call, and the names of classes, drivers, clubs
    // and other classes all come back in capitals.
    SetCaseConversion(QLatin1Char('U'));
    ReadChanged([](QStringList&) {});
    EXPECT_EQ(RaceData->Name.GetValue(1), QStringLiteral("TOURING"));
    EXPECT_EQ(RaceEntries->Name.GetValue(1, 1), QStringLiteral("ALAN SMITH"));
    EXPECT_EQ(RaceEntries->Club.GetValue(1, 1), QStringLiteral("NORTHSIDE RC"));
    EXPECT_EQ(OtherClassNames->GetValue(2), QStringLiteral("VETERAN"));
}

// ---- Damaged files ----

struct TDamageCase {
    const char* What;
    int Line;  // counted from 1
    std::function<void(QStringList&)> Damage;
};

TEST_F(TEntriesFileTest, DamagedLinesAreNamedAndTheFileIsLeftAlone)
{
    const std::vector<TDamageCase> Cases = {
        {"empty version line", 1, [](QStringList& L) { L[0].clear(); }},
        {"race row of four items", 4, [](QStringList& L) { L[3] = KeepItems(L[3], 4); }},
        {"empty start line", 5, [](QStringList& L) { L[4].clear(); }},
        {"empty timing line", 6, [](QStringList& L) { L[5].clear(); }},
        {"non-numeric heat time", 7, [](QStringList& L) { L[6] = ReplaceItem(L[6], 0, "3OO"); }},
        {"flag that is no flag", 4, [](QStringList& L) { L[3] = ReplaceItem(L[3], 5, "Maybe"); }},
        {"non-numeric flags word", 9, [](QStringList& L) { L[8] = ReplaceItem(L[8], 2, "x"); }},
        {"lap distance that is no number", 9, [](QStringList& L) { L[8] = ReplaceItem(L[8], 4, "far"); }},
        {"race settings of six items", 9, [](QStringList& L) { L[8] = KeepItems(L[8], 6); }},
        {"entry of eight items", 14, [](QStringList& L) { L[13] = KeepItems(L[13], 8); }},
        {"non-numeric radio", 14, [](QStringList& L) { L[13] = ReplaceItem(L[13], 3, "one"); }},
        {"empty hand line", 16, [](QStringList& L) { L[15].clear(); }},
        {"non-numeric grid place", 17, [](QStringList& L) { L[16] = ReplaceItem(L[16], 3, "-"); }},
        {"transponder line of three items", 18, [](QStringList& L) { L[17] = KeepItems(L[17], 3); }},
        {"empty race of the running order", 46, [](QStringList& L) { L[45].clear(); }},
        {"race of the running order without a start", 47, [](QStringList& L) { L[46] = ReplaceItem(L[46], 3, ""); }},
        {"number too large", 9, [](QStringList& L) { L[8] = ReplaceItem(L[8], 0, "99999999999"); }},
        {"file ending inside a block", 21, [](QStringList& L) { L = L.mid(0, 20); }},
    };
    for (const TDamageCase& Case : Cases) {
        SCOPED_TRACE(Case.What);
        BuildExampleMeeting();
        QStringList Lines = EntriesFileLines();
        Case.Damage(Lines);
        WriteCrLfLines(FileName(), Lines);
        // Keeps the damaged bytes, to show after the failed load that the reader neither repaired
        // nor removed the file.
        const QByteArray Stored = ReadFileBytes(FileName());
        ClearMeeting();
        try {
            LoadEntriesFile(FileName());
            ADD_FAILURE() << "the damaged file was read";
        } catch (const EEntriesFileError& Error) {
            // The line number is checked twice, as a value of the error and in the text shown to
            // the user. For the file cut to 20 lines it is 21, the first line that is not there.
            EXPECT_EQ(Error.LineNumber(), Case.Line) << Error.what();
            EXPECT_TRUE(Error.Message().startsWith(QStringLiteral("Entries file, line %1: ").arg(Case.Line))) << Error.what();
        }
        EXPECT_EQ(ReadFileBytes(FileName()), Stored);
    }
}

TEST_F(TEntriesFileTest, WhatWasReadBeforeTheDamageStays)
{
    BuildExampleMeeting();
    QStringList Lines = EntriesFileLines();
    Lines[Row2Settings] = ReplaceItem(Lines[Row2Settings], 0, "x");
    WriteCrLfLines(FileName(), Lines);
    ClearMeeting();
    // A failed load does not undo its work, so whoever catches the error finds the tables partly
    // filled.
    EXPECT_THROW(LoadEntriesFile(FileName()), EEntriesFileError);
    EXPECT_EQ(RaceEntries->Name.GetValue(1, 3), QStringLiteral("Carl Brown"));
    EXPECT_EQ(RaceData->Name.GetValue(2), QStringLiteral("Buggy"));
}

TEST_F(TEntriesFileTest, MissingFileIsAnInputOutputError)
{
    // A file that cannot be opened raises another type of error than a damaged one, so a caller
    // has to handle both.
    EXPECT_THROW(LoadEntriesFile(Path(QStringLiteral("none.dat"))), EInOutError);
}

TEST_F(TEntriesFileTest, FileOfAnOlderVersionEndingAfterTheRaceSectionIsRead)
{
    ReadChanged([](QStringList& Lines) {
        Lines[0] = QStringLiteral("9.1.1.43");
        Lines = Lines.mid(0, 43);
    });
    EXPECT_EQ(RaceData->Name.GetLength(), 2);
    EXPECT_EQ(OtherClassNames->GetValue(1), QStringLiteral("Junior"));
    EXPECT_EQ(OverallRaces->RacePointer.GetLength(), 0);
}

TEST_F(TEntriesFileTest, FileEndingInItsTailIsDamagedFromTheScheduleVersionOn)
{
    // Lines kept of the example (its running order fills lines 46 to 49, its end line 50), where
    // the end is found, and the races read by then.
    const struct {
        int Kept;
        const char* Where;
        int Races;
    } Cases[] = {
        {41, "before the other classes", 0},
        {42, "inside the other classes", 0},
        {44, "before the running order", 0},
        {47, "inside the running order, after 2 races", 2},
        {49, "inside the running order, after 4 races", 4},
        {50, "before the schedule", 4},
    };
    for (const auto& Case : Cases) {
        SCOPED_TRACE(Case.Where);
        // The first version that has the schedule and the writer's own version have to behave
        // alike.
        for (const char* Version : {"9.1.1.44", "2018.2.19"}) {
            ClearMeeting();
            BuildExampleMeeting();
            QStringList Lines = EntriesFileLines();
            Lines[0] = QString::fromLatin1(Version);
            WriteCrLfLines(FileName(), Lines.mid(0, Case.Kept));
            ClearMeeting();
            try {
                LoadEntriesFile(FileName());
                ADD_FAILURE() << Version << ": the file was read as whole";
            } catch (const EEntriesFileError& Error) {
                EXPECT_EQ(Error.Message().toStdString(),
                          QStringLiteral("Entries file, line %1: the file ends %2").arg(Case.Kept + 1).arg(Case.Where).toStdString());
            }
            EXPECT_EQ(OverallRaces->RacePointer.GetLength(), Case.Races);
        }
        // An older file may end there: what it holds is read.
        ReadChanged([&](QStringList& Lines) {
            // One version earlier the same cut is accepted without an error and leaves the same
            // number of races.
            Lines[0] = QStringLiteral("9.1.1.43");
            Lines = Lines.mid(0, Case.Kept);
        });
        EXPECT_EQ(OverallRaces->RacePointer.GetLength(), Case.Races);
    }
}

TEST_F(TEntriesFileTest, LineBreaksInWholeLineTextsAreWrittenEscapedAndReadBack)
{
    // A text that holds a line break is written with this character in front, and each special
    // character becomes a backslash with its three-digit decimal code: 013 for the return and 010
    // for the line feed. A text that itself begins with the character is escaped too, or it would
    // be taken for a marked one. Without the mark a backslash is an ordinary letter, so Back\slash
    // stays as it is.
    const QString Mark(QChar(1));
    const struct {
        QString Description;
        QString Written;
    } Cases[] = {
        {"Round 3\r\nClub Track", Mark + "Round 3\\013\\010Club Track"},
        {"Round 3\nClub Track\r", Mark + "Round 3\\010Club Track\\013"},
        {Mark + "marked", Mark + "\\001marked"},
        // Texts that older versions read as they are stay so.
        {";Round 3", ";Round 3"},
        {"##_##", "##_##"},
        {"Back\\slash", "Back\\slash"},
    };
    for (const auto& Case : Cases) {
        SCOPED_TRACE(Case.Written.toStdString());
        ClearMeeting();
        BuildExampleMeeting();
        MeetingDescription = Case.Description;
        SaveEntriesFile(FileName());
        const QStringList Lines = ReadCrLfLines(FileName());
        // Still 51 lines, so the break in the description did not split its line.
        ASSERT_EQ(Lines.size(), 51);
        EXPECT_EQ(Lines[RunningOrder - 2], Case.Written);
        ClearMeeting();
        LoadEntriesFile(FileName());
        EXPECT_EQ(MeetingDescription, Case.Description);
        // Four races show that the reader stayed in step, even when the description is equal to an
        // end line.
        EXPECT_EQ(OverallRaces->RacePointer.GetLength(), 4);
    }

    // The date line too, before it is read back as a date.
    ClearMeeting();
    BuildExampleMeeting();
    MeetingDateText = QStringLiteral("14:07\r\n05/03/2018");
    SaveEntriesFile(FileName());
    ClearMeeting();
    LoadEntriesFile(FileName());
    EXPECT_EQ(OverallRaces->RacePointer.GetLength(), 4);
}

TEST_F(TEntriesFileTest, LineBreaksInItemsAreRefusedNamingTheirOwner)
{
    // Set puts a break into one text of the example, and Problem is how the message should begin.
    // Within the message the break is shown as a single blank, so that Beth and Jones stand on one
    // line.
    const struct {
        std::function<void()> Set;
        const char* Problem;
    } Cases[] = {
        {[] { RaceEntries->Name.SetValue(1, 2, "Beth\r\nJones"); }, "Driver Beth Jones in race Touring A: the name"},
        {[] { RaceEntries->Club.SetValue(1, 1, "North\nside"); }, "Driver Alan Smith in race Touring A: the club"},
        {[] { RaceEntries->Specs.SetValue(1, 3, "TC\r1"); }, "Driver Carl Brown in race Touring A: the specs"},
        {[] { RaceEntries->FeeReason.SetValue(1, 2, "Junior\nrate"); }, "Driver Beth Jones in race Touring A: the fee reason"},
        {[] { RaceEntries->Phonetic.SetValue(1, 1, "Al\nan"); }, "Driver Alan Smith in race Touring A: the phonetic name"},
        {[] { RaceEntries->Frequencies.SetValue(1, 2, 2, "Re\nd"); }, "Driver Beth Jones in race Touring A: the frequency"},
        {[] { RaceData->Name.SetValue(2, "Bug\r\ngy"); }, "Race Bug gy B: the class name"},
        {[] { RaceData->Phonetic.SetValue(2, "Bug\nee"); }, "Race Buggy B: the phonetic name"},
        {[] { RaceData->RaceDirector.SetValue(1, "Ann\r\nLee"); }, "Race Touring A: the race director"},
        {[] { OtherClassNames->SetValue(2, "Vet\neran"); }, "Other class 2: the name"},
    };
    for (const auto& Case : Cases) {
        SCOPED_TRACE(Case.Problem);
        // Needed in each round, because BuildExampleMeeting does not set every text used here. The
        // specs of entry 3, for one, would keep their break and be reported again in the next
        // case.
        ClearMeeting();
        BuildExampleMeeting();
        Case.Set();
        try {
            EntriesFileLines();
            ADD_FAILURE() << "a line break was written";
        } catch (const EEntriesFileError& Error) {
            EXPECT_EQ(Error.Message(), QString::fromLatin1(Case.Problem) + " holds a line break, which the entries file "
                                                                           "cannot store - remove it; the entries were "
                                                                           "not saved");
        }
    }
}

TEST_F(TEntriesFileTest, TemporaryVariantName)
{
    // Only the name is built and nothing is opened, so the folder need not exist. The second
    // argument chooses the ending .temp in place of .dat.
    EXPECT_EQ(EntriesFileName(QStringLiteral("/m"), true), QStringLiteral("/m/Entries Data.temp"));
    EXPECT_EQ(EntriesFileName(QStringLiteral("/m")), QStringLiteral("/m/Entries Data.dat"));
}

}  // namespace
