/*
 * Checks how the starting grid for the next race is worked out, shown, recorded, called out and
 * taken up again after a crash. A fixture builds a small meeting in the program's global objects,
 * and each test then picks a method letter, names drivers and sets the race. The grid is
 * calculated by NextRaceGridDisplay, or by DisplayNextRaceGrid, which also hands it to the main
 * screen view; a recording view stands in that place where a test needs to see what was shown.
 * NextRaceGrid holds the result indexed by slot with the place as value, while the displayed rows
 * are indexed by place. As the state is global, the order matters: arrange, calculate, then read,
 * and the fixture resets the shared values around every test.
 */
#include "progression/GridMethods.h"
#include "kit/tvColours.h"

#include "kit/tvClock.h"
#include "kit/tvDialogs.h"
#include "kit/tvSpeech.h"
#include "kit/tvStringGrid.h"
#include "model/GlobalData.h"
#include "model/InstallationFolders.h"
#include "model/MainScreenView.h"
#include "model/MeetingStateTest.h"
#include "model/Preferences.h"
#include "platform/SpeechEngineRecording.h"
#include "progression/CrashState.h"
#include "progression/NextRaceGrid.h"
#include "progression/RaceResultFile.h"
#include "setup/TurnDialFrequency.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPixmap>
#include <QVBoxLayout>
#include <QSet>
#include <gtest/gtest.h>

#include <memory>

namespace {

// Slot n gets entry n - 1. The result fixture is matched to drivers by these names, so a changed
// spelling here would break the tests that read it.
const QStringList EightNames = {QStringLiteral("Ann Able"), QStringLiteral("Ben Baker"), QStringLiteral("Cat Cole"),
                                QStringLiteral("Dan Dale"), QStringLiteral("Eve Egan"), QStringLiteral("Fay Ford"),
                                QStringLiteral("Gus Gray"), QStringLiteral("Hal Hunt")};

// What the logic hands the main window.
class TRecordingView : public TMainScreenView {
public:
    void ShowNextRace(const TNextRaceDetails&) override {}
    void SetNextRaceGridHeadings(const TGridHeadings& Headings) override { this->Headings = Headings; }
    // Each display is appended, not overwritten, so tests look at the last one and can tell an
    // empty list from an empty grid.
    void ShowNextRaceGrid(const TNextRaceGridDisplay& Grid) override { Grids.append(Grid); }
    void ShowMarshals(const TMarshalsDisplay&) override {}
    void ShowCountdown(const QString&) override {}
    void ShowMemoryUsage(const TMemoryDisplay&) override {}
    // The captions double as a trace of the calculation: "Cancel calc's" appears when a random
    // draw runs, and its absence shows that a kept grid was used.
    void ShowCallGridsCaption(const QString& Caption) override { ButtonCaptions.append(Caption); }

    TGridHeadings Headings;
    QList<TNextRaceGridDisplay> Grids;
    QStringList ButtonCaptions;
};

// The grid as the main window lays it out: caption above, headings and rows below.
QPixmap GrabGrid(const TGridHeadings& Headings, const TNextRaceGridDisplay& Display)
{
    QWidget Box;
    // Box owns the layout, label and grid as its children, so they go with it at the end of the
    // function; the returned pixmap is independent of them.
    auto* Layout = new QVBoxLayout(&Box);
    Layout->addWidget(new QLabel(Display.Caption, &Box));
    auto* Grid = new TtvStringGrid(&Box);
    Grid->SetColCount(int(Headings.Headings.size()));
    // RowCount includes the heading row, which is why the display's row 0 goes to grid row 1
    // below.
    Grid->SetRowCount(Headings.RowCount);
    Grid->SetRows(0, Headings.Headings);
    for (int Row = 0; Row < Display.Rows.size(); ++Row)
        Grid->SetRows(Row + 1, Display.Rows[Row]);
    Layout->addWidget(Grid);
    Box.resize(520, 330);
    Box.show();
    return Box.grab();
}

// One class "Buggy" group A in race row 1, run in rounds 1 to 4 (races 1 to 4 of the running
// order), and a class "Truggy" in row 2 after them.
class GridMethodsTest : public TMeetingStateTest {
protected:
    void SetUp() override
    {
        TMeetingStateTest::SetUp();
        SaveDirectory = Path(QStringLiteral("meeting"));
        QDir().mkpath(SaveDirectory);
        RaceData->Name.SetValue(1, QStringLiteral("Buggy"));
        RaceData->Group.SetValue(1, QLatin1Char('A'));
        RaceData->Name.SetValue(2, QStringLiteral("Truggy"));
        for (int Race = 1; Race <= 4; ++Race) {
            // Races 1 to 4 all point to race row 1 and differ only in the round, so SetRace(n) in
            // the tests means "Buggy A, round n" for n up to 4.
            OverallRaces->RacePointer.SetValue(Race, 1);
            OverallRaces->RoundNo.SetValue(Race, Race);
        }
        OverallRaces->RacePointer.SetValue(5, 2);
        OverallRaces->RoundNo.SetValue(5, 1);
        // Ten cars give ten places and ten displayed rows, however few drivers a test names.
        LivePreferences->MaximumCarsInRace = 10;
        MeetingDataLoaded = true;
        SetRace(1);
        CalculatedGrid.Clear();
        NextRaceGrid.Clear();
        // Class and method of the last random grid decide whether a draw is repeated or the kept
        // grid is shown again. Left over from another test, they could suppress the draw a test
        // waits for.
        LastRandomGridClass.clear();
        LastRandomGridMethod = QLatin1Char(' ');
        CancelGridCalculation = false;
        MinimumVariation = 1;
        // A fixed seed makes the random draws repeat from run to run.
        SeedClockRandom(4711);
    }
    void TearDown() override
    {
        // The tests change these globals directly, so they are put back before the base class
        // takes its own state down.
        MinimumVariation = 1;
        OverallRaceNumber = 0;
        GridRaceNumber = 0;
        MeetingDataLoaded = false;
        ForgetRandomGrid();
        TMeetingStateTest::TearDown();
    }

    static void SetRace(int Race) { OverallRaceNumber = uint16_t(Race); }
    // The crash state's folder below the test's area, until what this returns goes.
    std::shared_ptr<void> UseBootFolderOfTheTest() const
    {
        // Old is captured by value, because the deleter runs after this function has returned. A
        // shared_ptr built with a deleter calls it even for a null pointer, so no object is
        // needed. The caller must keep the result in a named variable: dropped at once, it would
        // restore the folder before the test used it.
        const QString Old = BootFolder;
        BootFolder = Path(QStringLiteral("boot"));
        QDir().mkpath(BootFolder);
        return std::shared_ptr<void>(nullptr, [Old](void*) { BootFolder = Old; });
    }
    static void Name(int Slots)
    {
        // Slots beyond the eight names fall back to "Driver 9", "Driver 10" and so on. An entry
        // without a name counts as an empty slot, so the argument also sets how many drivers take
        // part.
        for (int Slot = 1; Slot <= Slots; ++Slot)
            RaceEntries->Name.SetValue(1, Slot, EightNames.value(Slot - 1, QStringLiteral("Driver %1").arg(Slot)));
    }
    static QList<int> Places(int Slots)
    {
        // Element 0 is the place of slot 1, so the list reads "who starts where" by driver and not
        // by place. It only reads NextRaceGrid; a calculation has to come first.
        QList<int> List;
        for (int Slot = 1; Slot <= Slots; ++Slot)
            List << NextRaceGrid.GetValue(Slot);
        return List;
    }
    // Asking for the caption calculates the grid as well. Several tests rely on this and read
    // Places straight after Caption, so the two calls must stay in that order.
    static QString Caption() { return NextRaceGridDisplay().Caption; }
    void CopyResultFixture(const QString& Name)
    {
        // An ASSERT in a helper leaves only the helper, so after a failed copy the test itself
        // runs on. QFile::copy does not overwrite, so the target name must be free.
        ASSERT_TRUE(QFile::copy(QStringLiteral(TARVEX_TEST_FIXTURES "/raceresults/eight_cars_round1.dat"),
                                QDir(SaveDirectory).filePath(Name)));
    }
};

TEST_F(GridMethodsTest, RotatedEntryOrderMovesTwoPlacesEachRound)
{
    Name(5);
    RaceData->GridMethodHeats.SetValue(1, QLatin1Char('O'));
    // Each round moves a driver two places forward, wrapping within the five named drivers. Slot 1
    // in round 2: 1 - 2 = -1, plus 5 is place 4; in round 3: 1 - 4 = -3, plus 5 is place 2.
    const std::pair<int, QList<int>> Cases[] = {
        {1, {1, 2, 3, 4, 5}},
        {2, {4, 5, 1, 2, 3}},
        {3, {2, 3, 4, 5, 1}},
    };
    for (const auto& [Round, Expected] : Cases) {
        SCOPED_TRACE(Round);
        SetRace(Round);
        EXPECT_EQ(Caption(), QStringLiteral("Grid for Buggy A, Rotated Entry"));
        EXPECT_EQ(Places(5), Expected);
        // Unnamed slots keep entry order.
        EXPECT_EQ(NextRaceGrid.GetValue(6), 6);
    }
}

TEST_F(GridMethodsTest, PackingMovesDriversForwardIntoEmptyPlaces)
{
    for (int Slot : {1, 2, 5})
        RaceEntries->Name.SetValue(1, Slot, EightNames[Slot - 1]);
    // Entry order is used because slot and place would then be equal, so that a difference can
    // come only from packing.
    RaceData->GridMethodHeats.SetValue(1, QLatin1Char('E'));
    LivePreferences->GridPacked = true;
    // The returned display is not needed here; the call is made for the places it leaves in
    // NextRaceGrid.
    NextRaceGridDisplay();
    EXPECT_EQ(NextRaceGrid.GetValue(1), 1);
    EXPECT_EQ(NextRaceGrid.GetValue(2), 2);
    // Slots 3 and 4 have no name, so the driver of slot 5 closes up to place 3, and the empty slot
    // 3 gets 0, meaning no place.
    EXPECT_EQ(NextRaceGrid.GetValue(5), 3);
    EXPECT_EQ(NextRaceGrid.GetValue(3), 0);
    LivePreferences->GridPacked = false;
    NextRaceGridDisplay();
    // Without packing the empty slots keep their own places too, so all five slots read as entry
    // order.
    EXPECT_EQ(Places(5), QList<int>({1, 2, 3, 4, 5}));
    // The grid shows the driver of each place; empty places stay empty.
    const TGridRows Rows = NextRaceGridDisplay().Rows;
    ASSERT_EQ(Rows.size(), 10);
    // Row index 4 is place 5 and column 2 is the name.
    EXPECT_EQ(Rows[4][2], EightNames[4]);
    EXPECT_TRUE(Rows[2][2].isEmpty());
    // The place number is padded to two characters and stands there even when nobody has the
    // place.
    EXPECT_EQ(Rows[2][0], QStringLiteral(" 3"));
}

TEST_F(GridMethodsTest, VerifyGridMakesPlacesUnique)
{
    GridRaceNumber = 1;
    // The earlier slot keeps its place and the later duplicate moves up, taking the higher places
    // behind it along. In {2, 1, 2, 9} the second 2 becomes 3 and the 9 becomes 10, although 9 was
    // not taken twice. In {1, 1, 1} the last entry has to move twice. Zero means no place, so
    // repeated zeros stay as they are.
    const std::pair<QList<int>, QList<int>> Cases[] = {
        {{3, 3, 4}, {3, 4, 5}},
        {{1, 1, 1}, {1, 2, 3}},
        {{0, 2, 2, 0}, {0, 2, 3, 0}},
        {{2, 1, 2, 9}, {2, 1, 3, 10}},
    };
    for (const auto& [In, Out] : Cases) {
        // The list counts from 1 like the slots, hence the k + 1 here and below. VerifyGrid
        // changes it in place, so the result is read from the same object.
        TResizeInteger List(0);
        for (int k = 0; k < In.size(); ++k)
            List.SetValue(k + 1, In[k]);
        VerifyGrid(List);
        QList<int> Result;
        for (int k = 0; k < In.size(); ++k)
            Result << List.GetValue(k + 1);
        EXPECT_EQ(Result, Out);
    }
}

TEST_F(GridMethodsTest, PreviousRoundResultGivesTheGrid)
{
    Name(8);
    // The result file's name differs in case from the meeting's file names.
    CopyResultFixture(QStringLiteral("race result01.DAT"));
    // Race 2 is round 2 of the class, so its previous round is round 1, the number in the copied
    // file's name.
    SetRace(2);
    // Finishing order of the file: Cat Cole, Ben Baker, Ann Able, Hal Hunt, Gus Gray, Fay Ford,
    // Eve Egan, Dan Dale.
    const QList<int> Finish = {3, 2, 1, 8, 7, 6, 5, 4};
    // Reversing eight places means 9 - place: third becomes sixth, and first becomes eighth.
    QList<int> Reversed;
    for (int Place : Finish)
        Reversed << 9 - Place;
    const struct {
        char Method;
        QString Word;
        QList<int> Expected;
    } Cases[] = {
        {'N', QStringLiteral("Previous"), Finish},
        {'P', QStringLiteral("Previous"), Finish},
        {'V', QStringLiteral("Reverse Previous"), Reversed},
    };
    for (const auto& Case : Cases) {
        SCOPED_TRACE(Case.Method);
        RaceData->GridMethodHeats.SetValue(1, QLatin1Char(Case.Method));
        // The caption has to be taken first, since it is this call that calculates the grid for
        // the method just set.
        EXPECT_EQ(Caption(), QStringLiteral("Grid for Buggy A, ") + Case.Word);
        EXPECT_EQ(Places(8), Case.Expected);
    }
    // 'V': the winner starts last, the last first.
    EXPECT_EQ(NextRaceGrid.GetValue(3), 8);
    // Slot 4, Dan Dale, finished eighth: 9 - 8 = 1.
    EXPECT_EQ(NextRaceGrid.GetValue(4), 1);
}

TEST_F(GridMethodsTest, WithoutAPreviousResultEntryOrderOrARandomGrid)
{
    Name(8);
    // Round 2 with no result file copied into the meeting folder, so each of the methods below has
    // to fall back on something else.
    SetRace(2);
    // The fallback differs by letter: 'V' and 'N' take entry order, 'P' draws at random. Brackets
    // in the caption mark a method that was asked for but could not be followed; 'N' simply names
    // the entry order it used.
    RaceData->GridMethodHeats.SetValue(1, QLatin1Char('V'));
    EXPECT_EQ(Caption(), QStringLiteral("Grid for Buggy A, (Reverse Previous)"));
    EXPECT_EQ(Places(8), QList<int>({1, 2, 3, 4, 5, 6, 7, 8}));
    RaceData->GridMethodHeats.SetValue(1, QLatin1Char('N'));
    EXPECT_EQ(Caption(), QStringLiteral("Grid for Buggy A, Entry"));
    EXPECT_EQ(Places(8), QList<int>({1, 2, 3, 4, 5, 6, 7, 8}));
    RaceData->GridMethodHeats.SetValue(1, QLatin1Char('P'));
    EXPECT_EQ(Caption(), QStringLiteral("Grid for Buggy A, (Prev)"));
    // The lower-case letter records that this random grid stands in for a previous-round grid.
    EXPECT_EQ(LastRandomGridMethod, QLatin1Char('p'));
    // The draw covers all ten slots, including the two without a name, so the check is for a
    // complete set of places and not for a particular order.
    QList<int> Sorted = Places(10);
    std::sort(Sorted.begin(), Sorted.end());
    EXPECT_EQ(Sorted, QList<int>({1, 2, 3, 4, 5, 6, 7, 8, 9, 10}));
}

TEST_F(GridMethodsTest, ARandomGridKeepsAwayFromThePreviousPlacesAndIsDrawnOnce)
{
    Name(10);
    // The two previous places are neighbours: slot 4 had 4 and 5, slot 10 had 10 and 1. With a
    // minimum variation of 1 a new place must differ from both by more than 1, so slot 4 cannot
    // get 3, 4, 5 or 6.
    for (int Slot = 1; Slot <= 10; ++Slot) {
        RaceEntries->Prevgrd1.SetValue(1, Slot, Slot);
        RaceEntries->Prevgrd2.SetValue(1, Slot, Slot % 10 + 1);
    }
    TRecordingView View;
    TScopedSeam<TMainScreenView*> ViewSeam(MainScreenView, &View);
    // No method letter is set in this test; the caption checked below shows that the class then
    // gets a random grid.
    DisplayNextRaceGrid();
    const QList<int> First = Places(10);
    for (int Slot = 1; Slot <= 10; ++Slot) {
        SCOPED_TRACE(Slot);
        EXPECT_GT(std::abs(First[Slot - 1] - Slot), 1);
        EXPECT_GT(std::abs(First[Slot - 1] - (Slot % 10 + 1)), 1);
    }
    ASSERT_FALSE(View.Grids.isEmpty());
    EXPECT_EQ(View.Grids.last().Caption, QStringLiteral("Grid for Buggy A, Random"));
    EXPECT_TRUE(View.Grids.last().CallGridsArmed);
    EXPECT_TRUE(View.ButtonCaptions.contains(QStringLiteral("Cancel calc's")));
    // The class is kept in upper case, so anything compared with it has to be upper case too.
    EXPECT_EQ(LastRandomGridClass, QStringLiteral("BUGGY"));
    // The picture is optional: with the variable unset or empty nothing is written, and no check
    // depends on it.
    if (const QByteArray Shot = qgetenv("TARVEX_SCREENSHOT"); !Shot.isEmpty())
        GrabGrid(View.Headings, View.Grids.last()).save(QString::fromLocal8Bit(Shot));
    // Shown again: the same grid, and the places it records are shifted once more.
    DisplayNextRaceGrid();
    EXPECT_EQ(Places(10), First);
    // Each display moves the first previous place to the second and records the current place as
    // the first. The same grid shown twice therefore leaves the same place in both.
    EXPECT_EQ(RaceEntries->Prevgrd1.GetValue(1, 1), First[0]);
    EXPECT_EQ(RaceEntries->Prevgrd2.GetValue(1, 1), First[0]);
}

// A random grid drawn and shown, then the program stops and a restart after the crash (or a race
// taken up again) reads its crash state: the same grid is shown again, not drawn anew, and each
// driver's previous places stand as they stood before the fault, whether the entries read back
// were saved before the grid was drawn or after it was shown. A program started anew without the
// crash state draws again.
TEST_F(GridMethodsTest, ARandomGridDrawnBeforeACrashIsShownAgainAfterTheRestart)
{
    const std::shared_ptr<void> RestoreBootFolder = UseBootFolderOfTheTest();
    Name(10);
    // The two previous places of a slot lie side by side: slot 3 is at indices 4 and 5.
    // SetPreviousPlaces reads the list with the same layout, so the two must change together.
    const auto PreviousPlaces = [] {
        QList<int> Places;
        for (int Slot = 1; Slot <= 10; ++Slot)
            Places << RaceEntries->Prevgrd1.GetValue(1, Slot) << RaceEntries->Prevgrd2.GetValue(1, Slot);
        return Places;
    };
    const auto SetPreviousPlaces = [](const QList<int>& Places) {
        for (int Slot = 1; Slot <= 10; ++Slot) {
            RaceEntries->Prevgrd1.SetValue(1, Slot, Places[2 * (Slot - 1)]);
            RaceEntries->Prevgrd2.SetValue(1, Slot, Places[2 * (Slot - 1) + 1]);
        }
    };
    QList<int> BeforeTheDraw;
    // Slot 1 starts with 1 and 2. Showing the drawn grid once makes that its new place and 1,
    // which is the state the restart has to arrive at.
    for (int Slot = 1; Slot <= 10; ++Slot)
        BeforeTheDraw << Slot << Slot % 10 + 1;
    // The cases differ in which previous places are read back after the stop, and in whether the
    // crash state is taken up.
    struct TCase {
        const char* Name;
        bool EntriesSavedAfterTheGridWasShown;
        bool CrashRestart;
    };
    const TCase Cases[] = {{"entries saved before the draw", false, true},
                           {"entries saved after the grid was shown", true, true},
                           {"a normal new start", true, false}};
    uint32_t Seed = 17;
    for (const TCase& Case : Cases) {
        SCOPED_TRACE(Case.Name);
        ForgetRandomGrid();
        SetPreviousPlaces(BeforeTheDraw);
        // The seed moves on before each display, so that a grid equal to the first must have been
        // kept and cannot be the same random sequence drawn again.
        SeedClockRandom(++Seed);
        TRecordingView View;
        TScopedSeam<TMainScreenView*> ViewSeam(MainScreenView, &View);
        DisplayNextRaceGrid();
        ASSERT_TRUE(View.ButtonCaptions.contains(QStringLiteral("Cancel calc's"))) << "drawn";
        const QList<int> First = Places(10);
        // Taken after the display, so these are the places already shifted once by the first
        // showing.
        const QList<int> Shown = PreviousPlaces();
        const TGridRows Rows = View.Grids.last().Rows;

        // The program goes; the next one has the meeting's files and, after a crash, the crash state.
        const TCrashState State = ReadCrashState(CrashStateFileName());
        EXPECT_EQ(State.Letters, QStringLiteral("E"));
        // The test does not write the crash state itself, so drawing and showing the grid must
        // have left it in the file.
        ASSERT_TRUE(State.RandomGrid.Kept);
        // Everything a new program start would not have in memory is emptied; otherwise the grid
        // could survive through the globals and not through the file.
        ForgetRandomGrid();
        CalculatedGrid.Clear();
        NextRaceGrid.Clear();
        SetPreviousPlaces(Case.EntriesSavedAfterTheGridWasShown ? Shown : BeforeTheDraw);
        SeedClockRandom(++Seed);
        // Only captions from the second display may count, as the first draw has already left
        // "Cancel calc's" here.
        View.ButtonCaptions.clear();
        if (Case.CrashRestart)
            TakeUpCrashStateRandomGrid(State);
        DisplayNextRaceGrid();
        if (!Case.CrashRestart) {
            // The new draw may come out in any order, so only the fact of drawing is checked
            // before going on to the next case.
            EXPECT_TRUE(View.ButtonCaptions.contains(QStringLiteral("Cancel calc's"))) << "drawn anew";
            continue;
        }
        EXPECT_FALSE(View.ButtonCaptions.contains(QStringLiteral("Cancel calc's"))) << "not drawn again";
        EXPECT_EQ(Places(10), First);
        EXPECT_EQ(View.Grids.last().Rows, Rows);
        EXPECT_EQ(View.Grids.last().Caption, QStringLiteral("Grid for Buggy A, Random"));
        // The shift must happen exactly once. Entries saved before the draw still need it, from 1
        // and 2 to the new place and 1 for slot 1; entries saved afterwards already have it, and a
        // second shift would put the new place in both and lose the 1.
        EXPECT_EQ(PreviousPlaces(), Shown);
    }
}

// A crash state whose random grid line was damaged: a place outside the race's grid, or more
// places than the race has cars, is not taken up; the grid is drawn anew with every driver on it,
// and the line is not written back. Negative and repeated places are settled as the grid is
// packed: such a grid is shown again with every driver placed.
TEST_F(GridMethodsTest, ADamagedRandomGridOfTheCrashStateIsDrawnAnewWithEveryDriverPlaced)
{
    const std::shared_ptr<void> RestoreBootFolder = UseBootFolderOfTheTest();
    Name(8);
    // 3,000,001 places, about six million characters on one line.
    const QString Many = QStringLiteral("1,").repeated(3'000'000) + QStringLiteral("1");
    struct TCase {
        const char* Name;
        QString Places;
        bool Packed = false;
        int ClassCars = 0;  // the class's own limit; 0: the settings' 10
        // True only where the damaged line can still be settled into a usable grid, so that no new
        // draw is expected.
        bool TakenUp = false;
        bool FileRefused = false;
    };
    // The limit is the race's own number of cars: 11 is outside a grid of ten, and 9 is outside
    // when the class allows eight. 2147483647 is the largest 32-bit integer, where adding one
    // while moving duplicates up would overflow.
    const TCase Cases[] = {
        {"the largest place, packed", QStringLiteral("1,2,3,4,5,6,7,2147483647,0,0"), true},
        {"the largest place, not packed", QStringLiteral("1,2,3,4,5,6,7,2147483647,0,0")},
        {"three of the largest places", QStringLiteral("2147483647,2,2147483647,4,5,6,7,2147483647,0,0")},
        {"one past the grid", QStringLiteral("1,2,3,4,5,6,7,11,0,0"), true},
        {"more places than cars", QStringLiteral("1,2,3,4,5,6,7,8,9,10,11")},
        // Far larger than any crash state: the whole file is refused, the meeting's letter too.
        {"three million places", Many, false, 0, false, true},
        {"past the class's own grid", QStringLiteral("1,2,3,4,5,6,9,7"), false, 8},
        {"negative and repeated places", QStringLiteral("-3,2,2,4,5,6,7,8,0,0"), true, 0, true},
    };
    uint32_t Seed = 30;
    for (const TCase& Case : Cases) {
        SCOPED_TRACE(Case.Name);
        ForgetRandomGrid();
        CalculatedGrid.Clear();
        NextRaceGrid.Clear();
        LivePreferences->GridPacked = Case.Packed;
        RaceData->MaximumCarsInRaceByClass.SetValue(1, Case.ClassCars);
        // Mirrors the rule for the limit: the class's own number if it has one, otherwise the ten
        // from the settings.
        const int Cars = Case.ClassCars != 0 ? Case.ClassCars : 10;
        WriteFileBytes(CrashStateFileName(), ("E\r\nRandomGrid=BUGGY,A,R," + Case.Places + "\r\n").toLatin1());
        const TCrashState State = ReadCrashState(CrashStateFileName());
        // A refused file gives empty letters, which separates it from a file that is read but
        // whose grid line is not used.
        EXPECT_EQ(State.Letters, Case.FileRefused ? QString() : QStringLiteral("E"));
        TRecordingView View;
        TScopedSeam<TMainScreenView*> ViewSeam(MainScreenView, &View);
        SeedClockRandom(++Seed);
        TakeUpCrashStateRandomGrid(State);
        DisplayNextRaceGrid();
        // Checks both directions at once: the draw must run for a rejected line and must not run
        // for one that was taken up.
        EXPECT_EQ(View.ButtonCaptions.contains(QStringLiteral("Cancel calc's")), !Case.TakenUp) << "drawn anew";
        // Every driver stands on the grid, each in a place of his own.
        QSet<int> Taken;
        for (int Slot = 1; Slot <= 8; ++Slot) {
            const int Place = NextRaceGrid.GetValue(Slot);
            EXPECT_GE(Place, 1) << Slot;
            EXPECT_LE(Place, Cars) << Slot;
            Taken.insert(Place);
        }
        // Eight slots giving eight different values means that no two drivers share a place.
        EXPECT_EQ(Taken.size(), 8);
        ASSERT_FALSE(View.Grids.isEmpty());
        QStringList Shown;
        for (const QStringList& Row : View.Grids.last().Rows)
            if (!Row.value(2).isEmpty())
                Shown << Row.value(2);
        // The order of the rows depends on the draw, so both name lists are sorted and only who is
        // present is compared.
        Shown.sort();
        QStringList Named = EightNames;
        Named.sort();
        EXPECT_EQ(Shown, Named);
        // What the crash state keeps from here is the grid on the screen.
        WriteCrashState();
        const QList<QByteArray> Lines = ReadFileBytes(CrashStateFileName()).split('\n');
        ASSERT_GE(Lines.size(), 2);
        EXPECT_TRUE(Lines[1].startsWith("RandomGrid=BUGGY,A,R,"));
        EXPECT_LT(Lines[1].size(), 100);
        const TCrashState Again = ReadCrashState(CrashStateFileName());
        // RandomGridMisfit returns a text when places do not fit the number of cars, and an empty
        // one when they do, so the line just written must be acceptable on the next start.
        EXPECT_EQ(RandomGridMisfit(Again.RandomGrid.Places, Cars).toStdString(), "") << Lines[1].toStdString();
    }
    RaceData->MaximumCarsInRaceByClass.SetValue(1, 0);
    LivePreferences->GridPacked = false;
}

TEST_F(GridMethodsTest, AnImpossibleRandomGridEndsWithEverySlotNumbered)
{
    Name(10);
    // Both previous places are the same, so each driver has only one place to keep away from.
    for (int Slot = 1; Slot <= 10; ++Slot) {
        RaceEntries->Prevgrd1.SetValue(1, Slot, Slot);
        RaceEntries->Prevgrd2.SetValue(1, Slot, Slot);
    }
    // In a grid of ten two places differ by at most 9, so no place can satisfy a variation of 10
    // and every attempt fails.
    MinimumVariation = 10;
    int Restarts = 0;
    // The event hook runs once per failed attempt, which makes it a counter for the limit of
    // 100000.
    TScopedSeam<std::function<void()>> Events(GridCalculationEvents, [&] { ++Restarts; });
    NextRaceGridDisplay();
    EXPECT_EQ(Restarts, 100000);
    QList<int> Sorted = Places(10);
    std::sort(Sorted.begin(), Sorted.end());
    // After giving up on the variation the calculation still has to leave a full grid, each place
    // used once.
    EXPECT_EQ(Sorted, QList<int>({1, 2, 3, 4, 5, 6, 7, 8, 9, 10}));
}

TEST_F(GridMethodsTest, ACancelledRandomGridKeepsTheGridBefore)
{
    Name(10);
    for (int Slot = 1; Slot <= 10; ++Slot) {
        // A recognisable earlier grid, 10, 9, 8 and so on, that neither entry order nor the
        // previous places would give.
        NextRaceGrid.SetValue(Slot, 11 - Slot);
        RaceEntries->Prevgrd1.SetValue(1, Slot, Slot);
        RaceEntries->Prevgrd2.SetValue(1, Slot, Slot);
    }
    // An impossible variation keeps the draw running until something stops it, so it cannot finish
    // before the cancel takes effect.
    MinimumVariation = 10;
    TRecordingView View;
    TScopedSeam<TMainScreenView*> ViewSeam(MainScreenView, &View);
    // The operator presses "Cancel calc's" while the draw runs.
    TScopedSeam<std::function<void()>> Events(GridCalculationEvents, [] { CancelGridCalculation = true; });
    DisplayNextRaceGrid();
    EXPECT_EQ(Places(3), QList<int>({10, 9, 8}));
    ASSERT_FALSE(View.Grids.isEmpty());
    // The view gets a grid without rows, while NextRaceGrid itself keeps the earlier places.
    EXPECT_TRUE(View.Grids.last().Rows.isEmpty());
    EXPECT_EQ(View.ButtonCaptions.last(), QStringLiteral("Call Grids"));
    // A cancelled grid was not shown, so the previous places must not shift; slot 1 still has 1
    // and not 10.
    EXPECT_EQ(RaceEntries->Prevgrd1.GetValue(1, 1), 1);

    // A cancelled grid is not taken for drawn: the next display draws again. "Stop Grid
    // Calculations" sets the variation to 0, which ends that draw the same way.
    EXPECT_TRUE(LastRandomGridClass.isEmpty());
    CancelGridCalculation = false;
    MinimumVariation = 0;
    // Replaces the cancelling hook, so that this second draw can end only through the variation of
    // 0.
    TScopedSeam<std::function<void()>> NoEvents(GridCalculationEvents, [] {});
    DisplayNextRaceGrid();
    EXPECT_EQ(Places(3), QList<int>({10, 9, 8}));
}

TEST_F(GridMethodsTest, AdjustedPreCalculatedGridsForceTheTotals)
{
    Name(10);
    RaceData->NumberHeats.SetValue(1, 3);
    RaceData->GridMethodHeats.SetValue(1, QLatin1Char('T'));
    // Round 1 in slot order; round 2 would put every driver in the same place again.
    for (int Slot = 1; Slot <= 10; ++Slot) {
        RaceEntries->PreCalc.SetValue(1, Slot, 1, Slot);
        RaceEntries->PreCalc.SetValue(1, Slot, 2, Slot);
    }
    SetRace(2);
    EXPECT_EQ(Caption(), QStringLiteral("Grid for Buggy A, Preclc"));
    // The three places are to total 16. Slot 1 had place 1 in round 1 and can get at most 10 in
    // round 3, so round 2 must give at least 16 - 1 - 10 = 5.
    EXPECT_GE(NextRaceGrid.GetValue(1), 5);
    QSet<int> Unique;
    for (int Place : Places(10))
        Unique.insert(Place);
    EXPECT_EQ(Unique.size(), 10);

    // Round 3, before duplicates move: the place that brings the total to 16.
    GridRaceNumber = 3;
    // Everybody gets 1 for round 1 and the slot number for round 2, so the place wanted in round 3
    // is 15 - slot. CalculatedGrid starts in slot order to show that the adjustment replaces it.
    for (int Slot = 1; Slot <= 10; ++Slot) {
        RaceEntries->PreCalc.SetValue(1, Slot, 1, 1);
        RaceEntries->PreCalc.SetValue(1, Slot, 2, Slot);
        CalculatedGrid.SetValue(Slot, Slot);
    }
    AdjustPreCalcGrid(1, 3, 10);
    EXPECT_EQ(CalculatedGrid.GetValue(1), 14);  // 16 - 1 - 1, beyond the grid: numbered later
    // 16 - 1 - 5 = 10, the first slot whose wanted place lies inside the grid; slot 6 gets 16 - 1
    // - 6 = 9.
    EXPECT_EQ(CalculatedGrid.GetValue(5), 10);
    EXPECT_EQ(CalculatedGrid.GetValue(6), 9);
}

TEST_F(GridMethodsTest, PreCalculatedGridsAreSetUpOnlyForTenCarsAndThreeOrFourHeats)
{
    Name(10);
    RaceData->GridMethodHeats.SetValue(1, QLatin1Char('T'));
    RaceData->NumberHeats.SetValue(1, 3);
    {
        // Eight cars are refused even though method and number of heats fit. The refusal must be
        // the only dialog, so the operator is not asked anything first.
        LivePreferences->MaximumCarsInRace = 8;
        TScriptedDialogs Dialogs;
        InitCalcGrids();
        EXPECT_EQ(Dialogs.Texts(), QStringList({PreCalcGridsRefusal}));
    }
    LivePreferences->MaximumCarsInRace = 10;
    // Another grid method for the heats would fill nothing: it is told before anything is asked.
    for (QChar Method : {QLatin1Char('R'), QLatin1Char('C')}) {
        RaceData->GridMethodHeats.SetValue(1, Method);
        // 99 cannot be a place in a grid of ten, so finding it unchanged proves that nothing was
        // filled in.
        RaceEntries->PreCalc.SetValue(1, 1, 1, 99);
        TScriptedDialogs Dialogs;
        InitCalcGrids();
        EXPECT_EQ(Dialogs.Texts(), QStringList({PreCalcGridsMethodRefusal})) << QString(Method).toStdString();
        EXPECT_EQ(RaceEntries->PreCalc.GetValue(1, 1, 1), 99);
    }
    RaceData->GridMethodHeats.SetValue(1, QLatin1Char('T'));
    for (int Heats : {3, 4}) {
        SCOPED_TRACE(Heats);
        RaceData->NumberHeats.SetValue(1, Heats);
        TScriptedDialogs Dialogs;
        // The answer is tied to the dialog's text; Failures collects what did not go as scripted.
        Dialogs.Answer(TDialogAnswer::Button(1), QStringLiteral("Calculate Grids for the following races"));
        InitCalcGrids();
        EXPECT_TRUE(Dialogs.Failures().isEmpty()) << Dialogs.Failures().join(QLatin1Char('\n')).toStdString();
        for (int Round = 1; Round <= Heats; ++Round) {
            // A set drops repeats, so equality with 1 to 10 means that each place is given exactly
            // once in the round.
            QSet<int> Heat;
            for (int Slot = 1; Slot <= 10; ++Slot)
                Heat.insert(RaceEntries->PreCalc.GetValue(1, Slot, Round));
            EXPECT_EQ(Heat, QSet<int>({1, 2, 3, 4, 5, 6, 7, 8, 9, 10}));
        }
        for (int Slot = 1; Slot <= 10; ++Slot) {
            int Total = 0;
            for (int Round = 1; Round <= Heats; ++Round)
                Total += RaceEntries->PreCalc.GetValue(1, Slot, Round);
            // The places of one round add up to 55. Three rounds make 165, or 16.5 per driver, so
            // totals of 16 and 17 are the most even split; four rounds make 220, exactly 22 each.
            EXPECT_TRUE(Heats == 3 ? (Total == 16 || Total == 17) : Total == 22) << Total;
        }
    }
    // Cancel changes nothing.
    RaceEntries->PreCalc.SetValue(1, 1, 1, 99);
    TScriptedDialogs Dialogs;
    Dialogs.Answer(TDialogAnswer::Button(4));
    InitCalcGrids();
    EXPECT_EQ(RaceEntries->PreCalc.GetValue(1, 1, 1), 99);
}

TEST_F(GridMethodsTest, TheGridShowsEachPlaceAndRecordsIt)
{
    Name(3);
    RaceData->GridMethodHeats.SetValue(1, QLatin1Char('E'));
    LivePreferences->OptionsFrequencies = true;
    LivePreferences->RaceInputMethod = QLatin1Char('A');
    // -1 gives "2.4Ghz Open" in the frequency column, while 0 lets the entry's own frequency text
    // through, as the first two rows show.
    RaceEntries->FreqBand1.SetValue(1, 1, -1);
    RaceEntries->FreqBand1.SetValue(1, 2, 0);
    RaceEntries->Frequencies.SetValue(1, 2, 1, QStringLiteral("27.145"));
    RaceEntries->AMBrc.SetValue(1, 1, 1234567);
    // Frequencies shown as frequencies.
    const TKeptValue<uint8_t> Mode(FrequencyDisplayMode);
    FrequencyDisplayMode = 3;
    TRecordingView View;
    TScopedSeam<TMainScreenView*> ViewSeam(MainScreenView, &View);
    DisplayNextRaceGrid();
    EXPECT_EQ(View.Headings.Headings, QStringList({"Grid", "Car", "Name", "Freq", "Transponder"}));
    // Ten places and the heading row.
    EXPECT_EQ(View.Headings.RowCount, 11);
    ASSERT_FALSE(View.Grids.isEmpty());
    const TGridRows& Rows = View.Grids.last().Rows;
    ASSERT_EQ(Rows.size(), 10);
    EXPECT_EQ(Rows[0].mid(0, 5), QStringList({" 1", LivePreferences->CarFlag.GetValue(1), EightNames[0],
                                              QStringLiteral("2.4Ghz Open"), QStringLiteral("1234567")}));
    EXPECT_EQ(Rows[1][3], QStringLiteral("27.145"));
    // With three drivers, place 4 keeps its number and the other columns are empty texts, so the
    // row still has its full five columns.
    EXPECT_EQ(Rows[3], QStringList({" 4", "", "", "", ""}));
    // The place shown is also stored as the round's entry in PreCalc, here slot 2 in round 1, even
    // though the method is entry order.
    EXPECT_EQ(RaceEntries->PreCalc.GetValue(1, 2, 1), 2);

    // A keyed-in race names the car's key in the transponder column; other methods show the slot.
    LivePreferences->RaceInputMethod = QLatin1Char('K');
    // With frequencies off the column stays and only its heading and cells go blank, so the
    // transponder remains at index 4.
    LivePreferences->OptionsFrequencies = false;
    DisplayNextRaceGrid();
    EXPECT_EQ(View.Grids.last().Rows[0][4], KeyboardGridKeyText.arg(LivePreferences->CarKey.GetValue(1)));
    EXPECT_EQ(View.Grids.last().Rows[0][3], QString());
    EXPECT_EQ(View.Headings.Headings[3], QString());

    // Two different grids: the second place is the last, the first the one before.
    RaceEntries->Prevgrd1.SetValue(1, 1, 0);
    // The displays above have already recorded places; zeros make sure that the values checked
    // below come from the next two displays.
    RaceEntries->Prevgrd2.SetValue(1, 1, 0);
    DisplayNextRaceGrid();
    RaceData->GridMethodHeats.SetValue(1, QLatin1Char('O'));
    // Round 2 of the rotated order among three drivers: slot 1 gets 1 - 2 = -1, plus 3 is place 2.
    // It had place 1 in the entry order shown just before.
    SetRace(2);
    DisplayNextRaceGrid();
    EXPECT_EQ(NextRaceGrid.GetValue(1), 2);
    EXPECT_EQ(RaceEntries->Prevgrd1.GetValue(1, 1), 2);
    EXPECT_EQ(RaceEntries->Prevgrd2.GetValue(1, 1), 1);
}

TEST_F(GridMethodsTest, CaptionsWithoutAGrid)
{
    Name(3);
    const struct {
        const char* Title;
        std::function<void()> Arrange;
        QString Caption;
    } Cases[] = {
        {"no meeting", [] { MeetingDataLoaded = false; }, QStringLiteral("Grid:")},
        {"meeting over", [] { OverallRaceNumber = 9; }, QStringLiteral("Grid: (Meeting over)")},
        {"race running", [] { RaceRunningState = RUNNING_RACE; }, QStringLiteral("Grid: (Race in progress)")},
        {"controlled practice", [] { RaceData->ControlPractice.SetValue(1, true); },
         QStringLiteral("Grid: Controlled Practice")},
    };
    for (const auto& Case : Cases) {
        SCOPED_TRACE(Case.Title);
        Case.Arrange();
        const TNextRaceGridDisplay Grid = NextRaceGridDisplay();
        EXPECT_EQ(Grid.Caption, Case.Caption);
        EXPECT_TRUE(Grid.Rows.isEmpty());
        // Returning early must not leave the calculation marked as active.
        EXPECT_FALSE(GridCalculationActive);
        // All four conditions are put back after every case, whichever was changed, so the cases
        // do not depend on their order.
        MeetingDataLoaded = true;
        SetRace(1);
        RaceRunningState = RUNNING_NOTHING;
        RaceData->ControlPractice.SetValue(1, false);
    }
    // After a race, while its results are open, the grid is the next race's.
    RaceRunningState = RUNNING_RACE_FINISHED;
    RaceData->GridMethodHeats.SetValue(1, QLatin1Char('E'));
    NextRaceGridDisplay();
    // Race 1 is still the current one, and the grid prepared is for race 2.
    EXPECT_EQ(GridRaceNumber, 2);
    RaceRunningState = RUNNING_NOTHING;
}

TEST_F(GridMethodsTest, MethodChoiceInFinalsAndRegrades)
{
    const int Heats = NumberOfHeatRounds;
    const struct {
        char Class;
        int Round;
        char Finals;
        char Expected;
        bool Random;
    } Cases[] = {
        {'R', 1, 'Q', 'R', true},  {'F', 1, 'Q', 'E', false}, {'F', 2, 'Q', 'F', false},
        {'C', 1, 'Q', 'C', true},  {'T', 2, 'Q', 'C', true},  {'N', 2, 'Q', 'n', false},
        {'V', 2, 'Q', 'v', false}, {'P', 2, 'Q', 'p', true},  {'D', 2, 'Q', 'D', false},
        {'R', Heats + 1, 'P', 'Q', false}, {'R', Heats + 2, 'P', 'p', false},
        {'R', Heats + 2, 'O', 'O', false}, {'R', Heats + 2, 'Q', 'Q', false},
    };
    for (const auto& Case : Cases) {
        SCOPED_TRACE(std::string(1, Case.Class) + " round " + std::to_string(Case.Round));
        RaceData->GridMethodHeats.SetValue(1, QLatin1Char(Case.Class));
        LivePreferences->GridMethodFinals = QLatin1Char(Case.Finals);
        // Reset for each case, so that a true left by the case before cannot pass for an answer.
        bool Random = false;
        EXPECT_EQ(ChooseGridMethod(1, Case.Round, Random), QLatin1Char(Case.Expected));
        EXPECT_EQ(Random, Case.Random);
    }
}

TEST_F(GridMethodsTest, TheGridIsCalledPlaceByPlace)
{
    TRecordingSpeechEngine* Engine = RestartSoundWithRecordingEngine();
    Name(3);
    // Only slot 2 has a phonetic name, so one call covers both the spoken form and the plain name.
    RaceEntries->Phonetic.SetValue(1, 2, QStringLiteral("Ben Bayker"));
    RaceData->GridMethodHeats.SetValue(1, QLatin1Char('E'));
    // Fills the grid that CallGrids then reads out; entry order puts the three drivers in places 1
    // to 3.
    NextRaceGridDisplay();
    CallGrids(0, false);
    // The texts are collected only when speaking has finished; read earlier, the record could be
    // incomplete.
    SoundWaitUntilDone();
    const QString Spoken = Engine->SpokenTexts(SPEECH_MAIN_VOICE).join(QLatin1Char('|'));
    EXPECT_TRUE(Spoken.contains(QStringLiteral("Grid positions for the next race"))) << Spoken.toStdString();
    EXPECT_TRUE(Spoken.contains(QStringLiteral("Buggy"))) << Spoken.toStdString();
    const qsizetype Ann = Spoken.indexOf(EightNames[0]);
    const qsizetype Ben = Spoken.indexOf(QStringLiteral("Ben Bayker"));
    const qsizetype Cat = Spoken.indexOf(EightNames[2]);
    // indexOf gives -1 for a missing text, so this chain proves that all three were spoken, after
    // the opening announcement and in the order of their places.
    EXPECT_TRUE(Ann > 0 && Ann < Ben && Ben < Cat) << Spoken.toStdString();
    // The phonetic text replaces the written name and is not spoken in addition to it.
    EXPECT_FALSE(Spoken.contains(EightNames[1]));
    EXPECT_TRUE(Spoken.contains(QStringLiteral("Grid 3"))) << Spoken.toStdString();

    // After a race in a final, only with the finals' grid call.
    Engine->ClearRecord();
    // Moves race 1 into the first round after the heats, which makes it a final.
    OverallRaces->RoundNo.SetValue(1, NumberOfHeatRounds + 1);
    LivePreferences->GridCallForFinals = false;
    CallGrids(0, true);
    SoundWaitUntilDone();
    EXPECT_TRUE(Engine->SpokenTexts(SPEECH_MAIN_VOICE).isEmpty());
    // A single place.
    OverallRaces->RoundNo.SetValue(1, 1);
    // 0 above called the whole grid; a place number calls that place alone.
    CallGrids(2, false);
    SoundWaitUntilDone();
    const QString Single = Engine->SpokenTexts(SPEECH_MAIN_VOICE).join(QLatin1Char('|'));
    EXPECT_TRUE(Single.contains(QStringLiteral("Ben Bayker")));
    EXPECT_FALSE(Single.contains(EightNames[0]));
    // Sound is shut down last, after the final use of Engine.
    SoundFree();
}

} // namespace
