/*
 * Runs the checks on preferences, entries, ID2 codes, track layouts and decoder sequence numbers,
 * and compares what they report with the exact texts expected. Most tests fill the global settings
 * and race tables, call one check and look at the dialogs it raised. Tests with a table of cases
 * reuse that global state, so each round resets what the previous one changed. A TScriptedDialogs
 * created inside a test catches the dialogs raised while it exists, which keeps them apart from
 * those of the fixture.
 */
#include "kit/tvComboBox.h"
#include "kit/tvDialogs.h"
#include "kit/tvMessageTable.h"
#include "model/EntriesTables.h"
#include "model/GlobalData.h"
#include "model/MeetingStateTest.h"
#include "model/Preferences.h"
#include "model/RaceClassTable.h"
#include "model/RunRaceTables.h"
#include "model/Validations.h"
#include "progression/ClassLimits.h"

#include <QAbstractItemView>
#include <QPainter>
#include <QPixmap>
#include <QTest>
#include <QWidget>
#include <algorithm>
#include <functional>
#include <gtest/gtest.h>
#include <initializer_list>
#include <tuple>
#include <vector>

namespace {

// Fixture for the checks that work on global meeting state. The static helpers write straight into
// the global tables or into a race passed in; row, slot and list positions count from 1.
class TValidationsTest : public TMeetingStateTest {
protected:
    // Fails the test if the scripted dialogs recorded a failure, which would otherwise go
    // unnoticed in a test that compares no texts.
    void TearDown() override
    {
        EXPECT_TRUE(Dialogs.Failures().isEmpty()) << Dialogs.Failures().join('\n').toStdString();
        // One test switches this global off and could end early; setting it here keeps later tests
        // independent of that.
        WarnMissingSequenceNumbers = true;
        TMeetingStateTest::TearDown();
    }

    // Replaces the whole list. Without the Clear, a short list would keep the tail of a longer one
    // from the case before: {20} after {20, 18, 19} would still contain the rise.
    static void SetList(TResizeInteger& List, std::initializer_list<int32_t> Values)
    {
        List.Clear();
        int i = 0;
        for (const int32_t Value : Values)
            List.SetValue(++i, Value);
    }

    static void AddRace(int Row, const QString& Name, QChar Group)
    {
        RaceData->Name.SetValue(Row, Name);
        RaceData->Group.SetValue(Row, Group);
    }

    // A car id of 0 suits the tests in which it plays no part. Row is the race and Slot the
    // driver's place in it.
    static void AddDriver(int Row, int Slot, const QString& Name, int32_t Transponder, int32_t CarId = 0)
    {
        RaceEntries->Name.SetValue(Row, Slot, Name);
        RaceEntries->AMBrc.SetValue(Row, Slot, Transponder);
        RaceEntries->AMBrcCarId.SetValue(Row, Slot, CarId);
    }

    // NoPush is raised before it is used, so the first passing goes to index 1 and the counter
    // stays equal to the last index filled.
    static void AddPassing(TResizeRunRace& Race, int32_t Decoder, int32_t Sequence)
    {
        const int i = ++Race.NoPush;
        Race.History.DecoderID.SetValue(i, Decoder);
        Race.History.Sequence.SetValue(i, Sequence);
    }

    QStringList Texts() const { return Dialogs.Texts(); }
};

// ---------------------------------------------------------------------------------------------
// Settings

TEST_F(TValidationsTest, TheDefaultSettingsAndAnEmptyMeetingPassQuietly)
{
    EXPECT_TRUE(ValidatePreferences(QLatin1Char('G')));
    // The point score tables are looked at only while this option is on, so it is needed for the
    // next check to mean anything.
    LivePreferences->OptionsDriverPScore = true;
    EXPECT_TRUE(ValidatePreferences(QLatin1Char('D')));
    ValidateEntriesOtherClass();
    EXPECT_EQ(CheckDuplicateMyLapsNumbers(), 0);
    EXPECT_EQ(CheckForControlPracticeDuplicateTransponders(), 0);
    CheckDriversOverClassMaximum();
    TResizeRunRace Race;
    // A race without passings has nothing missing and so counts as complete.
    EXPECT_TRUE(CheckForMissingSequenceNumbers(Race));
    LivePreferences->OptionsDriverPScore = false;
    WarnAboutRareFeatures(*LivePreferences);
    // Judges all the calls above together: none of them may have raised a dialog.
    EXPECT_TRUE(Texts().isEmpty()) << Texts().join('\n').toStdString();
}

TEST_F(TValidationsTest, PointsTablesKeepOneDirection)
{
    const QString Heats = QStringLiteral("Invalid points value in Combined Qualifiers/Heats - position: ");
    const QString Legs = QStringLiteral("Invalid points value in Combined Finals/Legs - position: ");
    const QString Rounds = QStringLiteral("Invalid points value in Combining Rounds - position: ");
    struct TCase {
        const char* Name;
        // Points to the settings table that receives the case's points, so that one loop can test
        // all three.
        TResizeInteger TPreferences::*Table;
        std::initializer_list<int32_t> Points;
        bool MultipleFinals;
        bool RoundsRaces;
        QStringList Expected;
    };
    // The first real step sets the direction, and the first step against it is reported: 1, 2, 3,
    // 2, 1 turns at position 4, and position 5 is not named as well. A zero entry is not judged
    // itself, but the next entry is compared with it, so the 16 in 20, 18, 0, 16 counts as a rise.
    // Equal neighbours are accepted. The legs and rounds tables are looked at only when their
    // option is on.
    const TCase Cases[] = {
        {"zero entries are skipped", &TPreferences::PointsHeats, {20, 18, 16, 0, 0}, true, true, {}},
        {"falling then rising", &TPreferences::PointsHeats, {20, 18, 19}, true, true, {Heats + "3"}},
        {"rising then falling", &TPreferences::PointsHeats, {1, 2, 3, 2, 1}, true, true, {Heats + "4"}},
        {"a rise after a zero", &TPreferences::PointsHeats, {20, 18, 0, 16}, true, true, {Heats + "4"}},
        {"level steps", &TPreferences::PointsHeats, {10, 10, 8, 8}, true, true, {}},
        {"one entry", &TPreferences::PointsHeats, {20}, true, true, {}},
        {"beyond the cars of a race", &TPreferences::PointsHeats, {6, 5, 4, 3, 2, 1, 9}, true, true, {}},
        {"legs with multiple finals", &TPreferences::PointsLegs, {20, 18, 19}, true, false, {Legs + "3"}},
        {"legs without", &TPreferences::PointsLegs, {20, 18, 19}, false, false, {}},
        {"rounds with rounds races", &TPreferences::PointsRounds, {9, 8, 7, 6, 5, 4, 5}, false, true, {Rounds + "7"}},
        {"rounds without", &TPreferences::PointsRounds, {20, 18, 19}, false, false, {}},
    };
    for (const TCase& Case : Cases) {
        TPreferences& P = *LivePreferences;
        // Limits the heats table to six positions, so the 9 in seventh place goes unnoticed. The
        // rounds table has no such limit: its fault at position 7 is reported.
        P.MaximumCarsInRace = 6;
        // Gives all three tables valid falling points before one is overwritten, so only the table
        // under test can cause a message.
        SetList(P.PointsHeats, {20, 18, 16});
        SetList(P.PointsLegs, {20, 18, 16});
        SetList(P.PointsRounds, {20, 18, 16});
        SetList(P.*Case.Table, Case.Points);
        P.OptionsMultipleFinals = Case.MultipleFinals;
        P.OptionsRoundsRaces = Case.RoundsRaces;
        TScriptedDialogs Shown;
        // The result stays true even when a fault is shown: a wrong points table is reported but
        // does not make the settings invalid.
        EXPECT_TRUE(ValidatePreferences(QLatin1Char('G')));
        EXPECT_EQ(Shown.Texts(), Case.Expected) << Case.Name;
        EXPECT_EQ(Shown.Count(TDialogKind::Error), Case.Expected.size()) << Case.Name;
    }
}

TEST_F(TValidationsTest, EveryDriverPointScoreIsCheckedOnItsOwnRow)
{
    TPreferences& P = *LivePreferences;
    P.MaximumCarsInRace = 5;
    P.SelectedDriverPScore.SetValue(3, false);
    P.DPSPointsForFinals.Clear();
    // Row 1 falls, row 2 rises until 4 is followed by 3 at position 5, and row 3 has a single
    // entry. Each row has a direction of its own, so the rise in row 2 is no fault after the
    // falling row 1.
    const std::vector<std::vector<int32_t>> Rows = {{30, 25, 20, 15, 10}, {1, 2, 3, 4, 3}, {50}};
    // Scores and positions count from 1 in the settings and from 0 in the vectors, hence the
    // subtraction.
    for (int Score = 1; Score <= 3; ++Score)
        for (int p = 1; p <= int(Rows[Score - 1].size()); ++p)
            P.DPSPointsForFinals.SetValue(Score, p, Rows[Score - 1][p - 1]);

    // With the option off even the bad row 2 stays unreported; the same call with it on names that
    // row.
    EXPECT_TRUE(ValidatePreferences(QLatin1Char('D')));
    EXPECT_TRUE(Texts().isEmpty()) << "point scores off";
    P.OptionsDriverPScore = true;
    EXPECT_TRUE(ValidatePreferences(QLatin1Char('D')));
    EXPECT_EQ(Texts(), QStringList({"Invalid points value in Finals (Legs) combining - point score#: 2 - position: 5"}));
    EXPECT_EQ(Dialogs.Count(TDialogKind::Error), 1);
}

TEST_F(TValidationsTest, EnforcedColoursNeedEveryTransponderNumber)
{
    TPreferences& P = *LivePreferences;
    // Two colour sets of three cars, so six numbers are needed: 101 to 103 and 201 to 203.
    // Clearing set 2, car 2 below leaves exactly one gap.
    P.MaximumCarsInRace = 3;
    P.TransponderAColoursNum = 2;
    P.AMBrcNumbersEnforceColours = true;
    for (int Set = 1; Set <= 2; ++Set)
        for (int Car = 1; Car <= 3; ++Car)
            P.AMBrcNumbers.SetValue(Set, Car, Set * 100 + Car);
    P.AMBrcNumbers.SetValue(2, 2, 0);
    // The opening words come from the message table, so only the part added by the check is
    // spelled out here.
    const QString Gap = DialogMessages[42]
                        + QStringLiteral("one of more colours are set up, \"enforce colours\" is switched on, but there is no "
                                         "transponder number entered for Set# 2 Transponder# 2");
    // Input methods A, 4 and N report the gap while S and K do not, although the numbers are the
    // same. The last row shows that A is silent too once colours are not enforced.
    for (const auto& [Method, Enforce, Reported] :
         {std::tuple{u'A', true, true}, {u'4', true, true}, {u'N', true, true}, {u'S', true, false},
          {u'K', true, false}, {u'A', false, false}}) {
        P.RaceInputMethod = QChar(Method);
        P.AMBrcNumbersEnforceColours = Enforce;
        TScriptedDialogs Shown;
        ValidatePreferences(QLatin1Char('G'));
        EXPECT_EQ(Shown.Texts(), Reported ? QStringList({Gap}) : QStringList()) << char(Method) << Enforce;
    }
}

TEST_F(TValidationsTest, BlankOtherClassesBecomeBlankMarks)
{
    TPreferences& P = *LivePreferences;
    // Either option alone is enough to have the class names repaired; with both off the list must
    // stay untouched.
    for (const auto& [DriverPScore, Fastest, Repaired] :
         {std::tuple{false, false, false}, {true, false, true}, {false, true, true}}) {
        // Refilled for each round, because a repair changes the list itself. Location 2 holds only
        // spaces and location 3 is never set; as the list runs to location 4, both count as blank.
        P.DPSInitAltClasses.Clear();
        P.DPSInitAltClasses.SetValue(1, QStringLiteral("Open"));
        P.DPSInitAltClasses.SetValue(2, QStringLiteral("  "));
        P.DPSInitAltClasses.SetValue(4, QStringLiteral("Stock"));
        P.OptionsDriverPScore = DriverPScore;
        P.OptionsFastest = Fastest;
        TScriptedDialogs Shown;
        ValidatePreferences(QLatin1Char('G'));
        const QString Text = QStringLiteral("Other Class value in Preferences is blank, changed to <blank>, at location: ");
        EXPECT_EQ(Shown.Texts(), Repaired ? QStringList({Text + "2", Text + "3"}) : QStringList());
        EXPECT_EQ(P.DPSInitAltClasses.GetValue(2), Repaired ? QStringLiteral("<blank>") : QStringLiteral("  "));
        EXPECT_EQ(P.DPSInitAltClasses.GetValue(4), QStringLiteral("Stock"));
    }

    OtherClassNames->SetValue(1, QStringLiteral("Juniors"));
    // A tab counts as blank too, and location 2 is left unset, so two messages are expected.
    OtherClassNames->SetValue(3, QStringLiteral("\t"));
    ValidateEntriesOtherClass();
    const QString Text = QStringLiteral("Other Class value in Entries is blank, changed to <blank>, at location: ");
    EXPECT_EQ(Texts(), QStringList({Text + "2", Text + "3"}));
    EXPECT_EQ(Dialogs.Count(TDialogKind::Error), 2);
    EXPECT_EQ(OtherClassNames->GetValue(1), QStringLiteral("Juniors"));
    // Never set before the call: the repair also fills gaps in the middle of the list.
    EXPECT_EQ(OtherClassNames->GetValue(2), QStringLiteral("<blank>"));
    EXPECT_EQ(OtherClassNames->GetValue(3), QStringLiteral("<blank>"));
}

// ---------------------------------------------------------------------------------------------
// ID2 codes and track layouts

TEST(ValidateID2Value, CodesAndTheirDescriptions)
{
    // Needs no meeting state: the settings tested are a local record passed to each call.
    TScriptedDialogs Dialogs;
    TPreferences Prefs;
    Prefs.DescriptionID2 = QStringLiteral("Status");

    // A described code passes untouched.
    EXPECT_EQ(ValidateID2Value(QLatin1Char('M'), QStringLiteral("driver: Ann"), Prefs), QLatin1Char('M'));
    // A blank is a code of its own with a description in fresh settings, so it passes without a
    // message.
    EXPECT_EQ(ValidateID2Value(QLatin1Char(' '), QStringLiteral("driver: Ann"), Prefs), QLatin1Char(' '));
    EXPECT_TRUE(Dialogs.Requests().isEmpty());

    // A letter outside the codes becomes a blank.
    EXPECT_EQ(ValidateID2Value(QLatin1Char('m'), QStringLiteral("driver: Bob"), Prefs), QLatin1Char(' '));
    ASSERT_EQ(Dialogs.Requests().size(), 1);
    EXPECT_EQ(Dialogs.Requests()[0].Kind, TDialogKind::Error);
    // Lower case is not converted: m is refused although M is a valid code. The message quotes the
    // label of the field and the caller's words for whose code it is.
    EXPECT_EQ(Dialogs.Requests()[0].Text, QStringLiteral("Invalid ID2 (\"Status\") for driver: Bob\r\nm"
                                                         "Expected A..Z 0..9 or blank - value set to <blank>"));

    // A code without a description gets a stand-in, with message 44.
    EXPECT_EQ(ValidateID2Value(QLatin1Char('7'), QStringLiteral("driver: Cy"), Prefs), QLatin1Char('7'));
    EXPECT_EQ(Prefs.DescriptionID2Codes[35], QStringLiteral("\"7\""));
    ASSERT_EQ(Dialogs.Requests().size(), 2);
    EXPECT_EQ(Dialogs.Requests()[1].Kind, TDialogKind::Warning);
    EXPECT_TRUE(Dialogs.Requests()[1].Text.startsWith(QStringLiteral("Value for ID2  (\"Status\") for driver: Cy\r\n7\r\n"
                                                                      "NO description found for this value, \"dummy\"")));
    // The first call stored a description, so the second finds one and the number of dialogs stays
    // at 2.
    EXPECT_EQ(ValidateID2Value(QLatin1Char('7'), QStringLiteral("driver: Cy"), Prefs), QLatin1Char('7'));
    EXPECT_EQ(Dialogs.Requests().size(), 2);
}

TEST(ValidateID2Value, CodeIndexes)
{
    // Letters take 1 to 26, the blank 27 and the digits 28 to 37, for example 9 at 28 + 9.
    // Anything else, such as a lower-case letter or the null character, gives 0.
    EXPECT_EQ(ID2CodeIndex(QLatin1Char('A')), 1);
    EXPECT_EQ(ID2CodeIndex(QLatin1Char('Z')), 26);
    EXPECT_EQ(ID2CodeIndex(QLatin1Char(' ')), 27);
    EXPECT_EQ(ID2CodeIndex(QLatin1Char('0')), 28);
    EXPECT_EQ(ID2CodeIndex(QLatin1Char('9')), 37);
    EXPECT_EQ(ID2CodeIndex(QLatin1Char('a')), 0);
    EXPECT_EQ(ID2CodeIndex(QChar()), 0);
}

TEST_F(TValidationsTest, ID2CodesOutsideTheListOrWithoutDescription)
{
    // Two records with different labels: the live settings and a second one passed to the check.
    // This tells which of them each message and each change uses.
    TPreferences& P = *LivePreferences;
    P.DescriptionID2 = QStringLiteral("Membership");
    TPreferences Loaded;
    Loaded.DescriptionID2 = QStringLiteral("Grade");
    Loaded.DescriptionID2Codes[27] = QStringLiteral("None");

    EXPECT_EQ(ValidateID2Value(QLatin1Char('a'), QStringLiteral("driver: Ann"), Loaded), QLatin1Char(' '));
    EXPECT_EQ(ValidateID2Value(QLatin1Char('Q'), QStringLiteral("driver: Bob"), Loaded), QLatin1Char('Q'));
    EXPECT_EQ(Loaded.DescriptionID2Codes[17], QStringLiteral("\"Q\""));
    // The code's description is looked up in the record tested; the message names the live label.
    EXPECT_EQ(Texts(),
              QStringList({"Invalid ID2 (\"Grade\") for driver: Ann\r\naExpected A..Z 0..9 or blank - value set to <blank>",
                           DialogMessages[44]
                               + " (\"Membership\") for driver: Bob\r\nQ\r\nNO description found for this value, \"dummy\" "
                                 "value set up. This can be changed in Preferences, International"}));
    EXPECT_TRUE(P.DescriptionID2Codes[17].isEmpty());
}

TEST_F(TValidationsTest, TrackLayoutsAboveTheListBecomeZero)
{
    // Three layouts are defined, so 3 is the highest number that may pass unchanged.
    for (int i = 1; i <= 3; ++i)
        LivePreferences->TrackLayout.SetValue(i, QStringLiteral("Layout %1").arg(i));
    EXPECT_EQ(ValidateTrackLayouts(3), 3);
    EXPECT_TRUE(Notices.empty());
    EXPECT_EQ(ValidateTrackLayouts(5), 0);
    // This check reports through the list of notices and not through a dialog.
    ASSERT_EQ(Notices.size(), 1u);
    EXPECT_EQ(Notices[0], std::make_pair(NOTICE_ERROR, QStringLiteral("Invalid Track Layout (5) - set to zero")));
}

TEST_F(TValidationsTest, TheID2ChoicesAreTheDescribedCodesInOrder)
{
    TPreferences& P = *LivePreferences;
    // Indexes follow ID2CodeIndex: 3 is C, 1 is A, 26 is Z and 31 is the digit 3, as 28 + 3.
    P.DescriptionID2Codes[3] = QString();  // "C" loses its description
    P.DescriptionID2Codes[1] = QStringLiteral("Associate");
    P.DescriptionID2Codes[31] = QStringLiteral("Junior");
    // A description of spaces alone counts as none, so Z must not be offered.
    P.DescriptionID2Codes[26] = QStringLiteral("  ");
    // M, V, X and the blank already have descriptions in fresh settings. The order is that of the
    // code indexes, so the blank comes after the letters and before the digits.
    const QList<TID2Choice> Expected = {
        {QLatin1Char('A'), "A: Associate"}, {QLatin1Char('M'), "M: Member"},      {QLatin1Char('V'), "V: Visitor"},
        {QLatin1Char('X'), "X: Exempt"},    {QLatin1Char(' '), " <blank>: Blank"}, {QLatin1Char('3'), "3: Junior"},
    };
    EXPECT_EQ(ID2CodeChoices(P), Expected);

    // The box shows them and gives back the code of the chosen one.
    TtvComboBox Box;
    // Filling the box must replace its items, not add to them.
    Box.addItem(QStringLiteral("left over"));
    FillID2CodesComboBox(Box);
    ASSERT_EQ(Box.count(), Expected.size());
    for (int i = 0; i < Expected.size(); ++i) {
        EXPECT_EQ(Box.itemText(i), Expected[i].Text);
        EXPECT_EQ(Box.CharIndexes().at(i), Expected[i].Code);
    }
    // Both ways of tying the box to a character must give the same result.
    for (const TtvVariableType Kind : {TV_COMBOBOX_CHAR_INDEX, TV_COMBOBOX_CHAR}) {
        QChar ID2 = QLatin1Char('V');
        // Setup selects the item whose code ID2 holds, and Close writes the code of the chosen
        // item back to it. Items count from 0, so V is 2, the blank is 4 and the digit 3 is 5.
        Box.Setup(ID2, Kind);
        EXPECT_EQ(Box.currentIndex(), 2) << int(Kind);
        Box.setCurrentIndex(4);
        Box.Close();
        EXPECT_EQ(ID2, QLatin1Char(' ')) << int(Kind);
        Box.setCurrentIndex(5);
        Box.Close();
        EXPECT_EQ(ID2, QLatin1Char('3')) << int(Kind);
        // ID2 ends with this round of the loop, so the box must let go of it before the next one.
        Box.Disconnect();
    }
}

TEST_F(TValidationsTest, PictureOfTheID2Choices)
{
    // Makes a picture for a person to look at; it runs only when the environment variable names
    // the file to save to.
    const QString GrabFile = qEnvironmentVariable("TARVEX_GRAB_ID2_CHOICES");
    if (GrabFile.isEmpty())
        GTEST_SKIP() << "no picture asked for";
    LivePreferences->DescriptionID2Codes[1] = QStringLiteral("Associate");
    LivePreferences->DescriptionID2Codes[31] = QStringLiteral("Junior");
    QWidget Form;
    Form.resize(260, 60);
    TtvComboBox Box(&Form);
    Box.setGeometry(10, 10, 240, 26);
    FillID2CodesComboBox(Box);
    QChar ID2 = QLatin1Char('M');
    Box.Setup(ID2, TV_COMBOBOX_CHAR_INDEX);
    Form.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&Form));
    Box.showPopup();
    // The open list is a window of its own, so it is waited for and grabbed apart from the form.
    QWidget* Popup = Box.view()->window();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(Popup));
    // The closed box above its open list, as one picture.
    const QPixmap Closed = Form.grab();
    const QPixmap List = Popup->grab();
    QPixmap Picture(std::max(Closed.width(), List.width()), Closed.height() + List.height());
    // A new pixmap has undefined contents, and the two grabs do not cover all of it.
    Picture.fill(Qt::white);
    QPainter Painter(&Picture);
    Painter.drawPixmap(0, 0, Closed);
    Painter.drawPixmap(10, Closed.height(), List);
    // Painting has to be finished before the picture is saved.
    Painter.end();
    EXPECT_TRUE(Picture.save(GrabFile));
    Box.hidePopup();
}

TEST_F(TValidationsTest, DriverPointScoreExclusionsByID2AndID1)
{
    TPreferences& P = *LivePreferences;
    P.DPSID2Disq.SetValue(1, QLatin1Char('V'));
    // The flag picks the sense of the code. True excludes drivers who have it, so score 1 drops V;
    // false excludes those who do not, so score 2 keeps only M.
    P.DPSID2DisqEqual.SetValue(1, true);
    P.DPSID2Disq.SetValue(2, QLatin1Char('M'));
    P.DPSID2DisqEqual.SetValue(2, false);
    P.DPSID2DisqEqual.SetValue(3, true);  // no code: nobody out by ID2
    P.DPSDisqualifyZeroID1.SetValue(3, true);
    struct TCase {
        int Score;
        int32_t ID1;
        char16_t ID2;
        bool Out;
    };
    // A blank is out under score 2 because it is not M. A zero ID1 matters only where that switch
    // is set: it puts drivers out under score 3 but not under score 1.
    const TCase Cases[] = {
        {1, 5, u'V', true},  {1, 5, u'M', false}, {1, 0, u'M', false}, {2, 5, u'M', false},
        {2, 5, u'V', true},  {2, 5, u' ', true},  {3, 5, u' ', false}, {3, 0, u' ', true},
        {3, 0, u'V', true},  {3, 7, u'V', false},
    };
    for (const TCase& Case : Cases)
        EXPECT_EQ(IsDPSDisqualified(Case.Score, Case.ID1, QChar(Case.ID2)), Case.Out)
            << Case.Score << " " << Case.ID1 << " " << char(Case.ID2);
}

// ---------------------------------------------------------------------------------------------
// Entries

TEST_F(TValidationsTest, DuplicateTransponderNumbersWithinARace)
{
    struct TCase {
        const char* Name;
        char16_t Method;
        std::vector<std::tuple<int, int, const char*, int32_t, int32_t>> Drivers;  // row, slot, name, number, car id
        QStringList Expected;
        int32_t Result;
    };
    // Each entry of a pair is reported from its own side, so one duplicate gives two messages. The
    // result is the packed race and slot of the later entry, for example race 1, slot 4 for Ann
    // and Cy, or 0 if there is none. Zero numbers, slots with a blank name and equal numbers in
    // different races do not count. Car ids can tell two entries apart with method 4 only; with N
    // the same two drivers clash.
    const TCase Cases[] = {
        {"one class on 1234",
         u'A',
         {{1, 2, "Ann", 1234, 0}, {1, 3, "Bob", 77, 0}, {1, 4, "Cy", 1234, 0}},
         {"Duplicate MyLaps No/CarID: Ann and Cy", "Duplicate MyLaps No/CarID: Cy and Ann"},
         PackRaceSlot(1, 4)},
        {"no personal transponders", u'A', {{1, 1, "Ann", 0, 0}, {1, 2, "Bob", 0, 0}}, {}, 0},
        {"other races", u'A', {{1, 1, "Ann", 1234, 0}, {2, 1, "Bob", 1234, 0}}, {}, 0},
        {"a slot without a name", u'A', {{1, 1, "Ann", 1234, 0}, {1, 2, " ", 1234, 0}}, {}, 0},
        {"car ids differ", u'4', {{2, 1, "Ann", 1234567, 1}, {2, 2, "Bob", 1234567, 2}}, {}, 0},
        {"car ids agree",
         u'4',
         {{2, 1, "Ann", 1234567, 1}, {2, 2, "Bob", 1234567, 1}},
         {"Duplicate MyLaps No/CarID: Ann and Bob", "Duplicate MyLaps No/CarID: Bob and Ann"},
         PackRaceSlot(2, 2)},
        {"car ids count for the PureRC4 network only",
         u'N',
         {{2, 1, "Ann", 1234567, 1}, {2, 2, "Bob", 1234567, 2}},
         {"Duplicate MyLaps No/CarID: Ann and Bob", "Duplicate MyLaps No/CarID: Bob and Ann"},
         PackRaceSlot(2, 2)},
    };
    for (const TCase& Case : Cases) {
        // Races and entries of the previous case must go first, or its drivers would show up as
        // duplicates in this one.
        RaceData->Clear();
        RaceEntries->Clear();
        AddRace(1, QStringLiteral("Stock"), QLatin1Char('A'));
        AddRace(2, QStringLiteral("Open"), QLatin1Char('A'));
        LivePreferences->RaceInputMethod = QChar(Case.Method);
        for (const auto& [Row, Slot, Name, Number, CarId] : Case.Drivers)
            AddDriver(Row, Slot, QString::fromLatin1(Name), Number, CarId);
        TScriptedDialogs Shown;
        EXPECT_EQ(CheckDuplicateMyLapsNumbers(), Case.Result) << Case.Name;
        EXPECT_EQ(Shown.Texts(), Case.Expected) << Case.Name;
        EXPECT_EQ(Shown.Count(TDialogKind::Error), Case.Expected.size()) << Case.Name;
        // Without a controlled practice the meeting-wide check says nothing.
        EXPECT_EQ(CheckForControlPracticeDuplicateTransponders(), 0) << Case.Name;
        EXPECT_EQ(Shown.Texts().size(), Case.Expected.size()) << Case.Name;
    }
}

TEST_F(TValidationsTest, ControlledPracticeWantsEveryTransponderOnce)
{
    LivePreferences->RaceInputMethod = QLatin1Char('A');
    AddRace(1, QStringLiteral("Stock"), QLatin1Char('A'));
    AddRace(2, QStringLiteral("Open"), QLatin1Char('B'));
    AddDriver(1, 1, QStringLiteral("Ann"), 1234);
    AddDriver(1, 3, QStringLiteral("Bob"), 555);
    AddDriver(2, 2, QStringLiteral("Cy"), 1234);
    // Shares Bob's number 555 but has no name, so it must not be reported yet.
    AddDriver(2, 4, QStringLiteral(""), 555);
    // Marking one race is enough to have the entries of all races compared with each other, as Ann
    // and Cy show.
    RaceData->ControlPractice.SetValue(2, true);
    // Here the result is the first entry of the pair, Ann in race 1, slot 1.
    EXPECT_EQ(CheckForControlPracticeDuplicateTransponders(), PackRaceSlot(1, 1));
    EXPECT_EQ(Texts(), QStringList({"Controlled Practice in use - this requires all transponders to be unique.\r\n"
                                    "Duplicates found:\r\n"
                                    "Race: Stock A Driver: Ann and \r\n"
                                    "Race: Open B Driver: Cy\r\n"}));
    EXPECT_EQ(Dialogs.Count(TDialogKind::Warning), 1);

    // Two pairs: both listed, the answer is the first entry of the later one.
    AddDriver(2, 3, QStringLiteral("Dee"), 555);
    TScriptedDialogs Shown;
    EXPECT_EQ(CheckForControlPracticeDuplicateTransponders(), PackRaceSlot(1, 3));
    ASSERT_EQ(Shown.Texts().size(), 1);
    EXPECT_TRUE(Shown.Texts()[0].endsWith(QStringLiteral("Race: Stock A Driver: Ann and \r\nRace: Open B Driver: Cy\r\n"
                                                         "Race: Stock A Driver: Bob and \r\nRace: Open B Driver: Dee\r\n")));
}

TEST_F(TValidationsTest, DriversBeyondTheirClassMaximumAreReported)
{
    LivePreferences->MaximumCarsInRace = 10;
    AddRace(1, QStringLiteral("Stock"), QLatin1Char('A'));
    AddRace(2, QStringLiteral("Open"), QLatin1Char('B'));
    AddRace(3, QStringLiteral("Mini"), QLatin1Char('A'));
    // With a limit of 8, slot 8 still fits and slot 9 is one too many. Race 3 gets no class limit
    // at all, so its driver in slot 9 is not reported.
    RaceData->MaximumCarsInRaceByClass.SetValue(1, 8);
    RaceData->MaximumCarsInRaceByClass.SetValue(2, 10);  // the meeting's own maximum: no limit
    for (int Row = 1; Row <= 3; ++Row) {
        AddDriver(Row, 8, QStringLiteral("Last %1").arg(Row), 0);
        AddDriver(Row, 9, QStringLiteral("Dan %1").arg(Row), 0);
    }
    // Slot 10 is over the limit too, but a blank name means there is no driver to report.
    AddDriver(1, 10, QStringLiteral(" "), 0);

    // Until meeting data is loaded the check must stay silent, even though the tables already hold
    // a driver over the limit.
    MeetingDataLoaded = false;
    CheckDriversOverClassMaximum();
    EXPECT_TRUE(Texts().isEmpty());
    MeetingDataLoaded = true;
    CheckDriversOverClassMaximum();
    EXPECT_EQ(Texts(), QStringList({DialogMessages[80] + "Driver:Dan 1 in Stock A"}));
}

// ---------------------------------------------------------------------------------------------
// Decoder sequence numbers

TEST_F(TValidationsTest, MissingSequenceNumbersOfEachDecoder)
{
    const QString Tail = QStringLiteral("\r\n(These are indicative of invalid data being received from MyLaps decoder.)\r\n"
                                        "More details can be found under \"Recorded Laps\" on the \"Race Results\" screen");
    // Head and Tail frame the list of numbers in each message, so the cases spell out only what
    // differs.
    const QString Head = DialogMessages[43] + QStringLiteral("the following numbers were not found:\r\n");
    struct TCase {
        const char* Name;
        std::vector<std::pair<int32_t, int32_t>> Passings;  // decoder, sequence
        QString List;                                       // empty: nothing missing
    };
    // Missing are the numbers between a decoder's lowest and highest; order and repeats do not
    // matter. Passings 5, 2, 5, 3 span 2 to 5 and lack only 4. A sequence of 0 means no number, so
    // decoder 7 with a 0 in front does not come first: the first passing with a number is that of
    // decoder 9, which heads the list.
    const TCase Cases[] = {
        {"one gap", {{7, 1}, {7, 2}, {7, 4}}, "Decoder: 7\r\n3,\r\nSecond Decoder\r\n"},
        {"out of order and twice", {{7, 5}, {7, 2}, {7, 5}, {7, 3}}, "Decoder: 7\r\n4,\r\nSecond Decoder\r\n"},
        {"no gap", {{7, 3}, {7, 4}, {7, 5}}, ""},
        {"passings without numbers", {{7, 0}, {7, 0}}, ""},
        {"a second decoder",
         {{7, 0}, {9, 10}, {7, 1}, {7, 2}, {9, 13}, {8, 3}},
         "Decoder: 9\r\n11,12,\r\nSecond Decoder\r\n"},
        {"gaps of both", {{7, 1}, {7, 3}, {9, 20}, {9, 23}}, "Decoder: 7\r\n2,\r\nSecond Decoder\r\n21,22,"},
    };
    for (const TCase& Case : Cases) {
        TResizeRunRace Race;
        for (const auto& [Decoder, Sequence] : Case.Passings)
            AddPassing(Race, Decoder, Sequence);
        TScriptedDialogs Shown;
        // The result is true when nothing is missing, the same condition under which no message
        // appears.
        EXPECT_EQ(CheckForMissingSequenceNumbers(Race), Case.List.isEmpty()) << Case.Name;
        EXPECT_EQ(Shown.Texts(), Case.List.isEmpty() ? QStringList() : QStringList({Head + Case.List + Tail})) << Case.Name;
    }
}

TEST_F(TValidationsTest, AStrayHugeSequenceNumberListsAThousandGaps)
{
    TResizeRunRace Race;
    AddPassing(Race, 7, 1);
    // One faulty number far above the rest would otherwise ask for a list of nearly two thousand
    // million entries.
    AddPassing(Race, 7, 2000000000);
    EXPECT_FALSE(CheckForMissingSequenceNumbers(Race));
    ASSERT_EQ(Texts().size(), 1);
    const QString& Text = Texts()[0];
    QString Listed;
    // Builds the thousand numbers expected, 2 to 1001. Of the 1,999,999,998 missing, that leaves
    // 1,999,998,998 for the closing count.
    for (int Number = 2; Number <= 1001; ++Number)
        Listed += QString::number(Number) + QLatin1Char(',');
    // 2 to 1,999,999,999 are missing; the first thousand are listed.
    EXPECT_TRUE(Text.contains(QStringLiteral("Decoder: 7\r\n") + Listed + QStringLiteral("... and 1999998998 more\r\n"
                                                                                       "Second Decoder\r\n\r\n")))
        << Text.left(200).toStdString();
}

TEST_F(TValidationsTest, MissingSequenceNumbersAreNotCheckedWhenSwitchedOff)
{
    TResizeRunRace Race;
    AddPassing(Race, 7, 1);
    AddPassing(Race, 7, 4);
    // The passings lack 2 and 3, yet with the switch off the race counts as complete. Switching it
    // back on for the same race shows that the gap was there all along.
    WarnMissingSequenceNumbers = false;
    EXPECT_TRUE(CheckForMissingSequenceNumbers(Race));
    EXPECT_TRUE(Texts().isEmpty());
    WarnMissingSequenceNumbers = true;
    EXPECT_FALSE(CheckForMissingSequenceNumbers(Race));
    EXPECT_EQ(Texts().size(), 1);
}

// ---------------------------------------------------------------------------------------------
// Rarely used features

TEST_F(TValidationsTest, RarelyUsedFeaturesAreNamedInOneMessage)
{
    const QString Intro = DialogMessages[10]
                          + QStringLiteral("more information is shown below.\r\n"
                                           "These features ARE supported by Tarvex Software but a warning is issued here for "
                                           "rarely used features. With limited test sites it is impossible to adequately "
                                           "test all features.\r\n"
                                           "If you use these features please email Tarvex Software with feedback.\r\n\r\n");
    TPreferences& P = *LivePreferences;
    struct TCase {
        const char* Name;
        std::function<void(TPreferences&)> SwitchOn;
        QString Line;  // empty: no message
    };
    // Each case switches on one feature, and some come with a counterpart that lacks a condition.
    // Meeting weights are named only with point scores on and a weight above 1; master/slave needs
    // both its own option and something to synchronise.
    const TCase Cases[] = {
        {"meeting weights", [](TPreferences& R) { R.OptionsDriverPScore = true; R.DPSMeetWth.SetValue(2, 3); },
         "{bDriver Point Scores:}b Meeting weight  rarely used\r\n"},
        {"meeting weights without point scores", [](TPreferences& R) { R.DPSMeetWth.SetValue(2, 3); }, ""},
        {"point scores of weight 1", [](TPreferences& R) { R.OptionsDriverPScore = true; R.DPSMeetWth.SetValue(2, 1); },
         ""},
        {"pre-calculated grids", [](TPreferences& R) { R.OptionsPreCalcGrids = true; },
         "{b\"Pre Calc\" Race Grids:}b Only used by New Zealand users\r\n"},
        {"individual grid start", [](TPreferences& R) { R.OptionsIGridStart = true; },
         "{bIndividual Grid Start:}b Read help before use!\r\n"},
        {"rounds races", [](TPreferences& R) { R.OptionsRoundsRaces = true; },
         "{bRounds Races:}b Rounds type races are used but some combining methods are  rarely used\r\n"},
        {"dirt track", [](TPreferences& R) { R.ReplaceUsingDirtTrackMethod.SetValue(4, true); },
         "{bReplace drivers after sorting using \"Dirt Track\" method:}b untested\r\n"},
        {"BRCA frequencies", [](TPreferences& R) { R.FrequencyResolutionBRCA = true; },
         "{bAfter sorting, run BRCA Freq Resolution:}b untested\r\n"},
        {"master/slave entries", [](TPreferences& R) { R.OptionsMasterSlave = true; R.MasterSlaveSyncEntries = true; },
         "{bMaster/Slave:}b Syncing files -  untested\r\n"},
        {"master/slave without syncing", [](TPreferences& R) { R.OptionsMasterSlave = true; }, ""},
        {"syncing without master/slave", [](TPreferences& R) { R.MasterSlaveSyncPreferences = true; }, ""},
    };
    for (const TCase& Case : Cases) {
        // A fresh record for each case, so features switched on earlier cannot add lines to the
        // message.
        TPreferences Prefs;
        Case.SwitchOn(Prefs);
        TScriptedDialogs Shown;
        WarnAboutRareFeatures(Prefs);
        EXPECT_EQ(Shown.Texts(), Case.Line.isEmpty() ? QStringList() : QStringList({Intro + Case.Line})) << Case.Name;
    }

    // Two features at once must share a single introduction, with one line each. Synchronising
    // preferences is used here, as the cases above cover only entries.
    P.OptionsPreCalcGrids = true;
    P.OptionsMasterSlave = true;
    P.MasterSlaveSyncPreferences = true;
    WarnAboutRareFeatures(P);
    EXPECT_EQ(Texts(), QStringList({Intro + "{b\"Pre Calc\" Race Grids:}b Only used by New Zealand users\r\n"
                                            "{bMaster/Slave:}b Syncing files -  untested\r\n"}));
    // Accepts either kind of dialog, but only one in total.
    EXPECT_EQ(Dialogs.Count(TDialogKind::Warning) + Dialogs.Count(TDialogKind::Ok), 1);
}

}  // namespace
