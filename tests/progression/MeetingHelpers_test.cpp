/*
 * These tests check the wait worked out before the next race, the lap distance found for a race,
 * the lists of rounds offered for choice, and the dialog that asks for one value. The first group
 * writes race rows, the running order and preferences into the shared meeting state, then calls
 * the function and compares its answer. The dialog tests must hand over their keys and clicks
 * before calling RequestData, because that call does not return until a button ends the dialog.
 * The outcome is then read from both the return value and the variable passed in.
 */
#include "progression/MeetingHelpers.h"

#include "kit/tvCommon.h"
#include "kit/tvCustomDialogForm.h"
#include "kit/tvEdit.h"
#include "kit/tvSpinButton.h"
#include "kit/tvVariableBinding.h"
#include "model/InstallationFolders.h"
#include "model/MeetingStateTest.h"
#include "progression/RequestData.h"

#include <QApplication>
#include <QComboBox>
#include <QListWidget>
#include <QPushButton>
#include <QTest>
#include <QTextEdit>
#include <QTimer>
#include <QToolButton>

#include <functional>
#include "support/TestSupport.h"

#include <gtest/gtest.h>

namespace {

class MeetingHelpersTest : public TMeetingStateTest {
protected:
    // A race row with its class gap, and a running-order entry of it.
    void AddRace(int Race, int Row, int Round, int PriorGap = -1)
    {
        // Race counts through the whole meeting, while Row is the class row it runs; one row
        // serves a race in each round.
        OverallRaces->RacePointer.SetValue(Race, int32_t(Row));
        OverallRaces->RoundNo.SetValue(Race, int32_t(Round));
        // -1 means the race has no gap of its own, so round and class gaps apply. 0 is different:
        // it selects the default gap, as the end of the gap test shows.
        OverallRaces->PriorGap.SetValue(Race, int32_t(PriorGap));
    }
    void SetClassGap(int Row, int Gap, char Unit)
    {
        RaceData->Name.SetValue(Row, QStringLiteral("Class %1").arg(Row));
        RaceData->Gap.SetValue(Row, int32_t(Gap));
        // The unit letter decides the scaling: 3 with 'M' gives 180 seconds, 90 with 'S' stays 90.
        RaceData->GapMinsSecs.SetValue(Row, QLatin1Char(Unit));
    }
};

TEST_F(MeetingHelpersTest, GapBeforeTheNextRace)
{
    // Round 1: races 1 and 2; round 2: races 3 and 4.
    SetClassGap(1, 3, 'M');
    SetClassGap(2, 90, 'S');
    // Odd races run row 1 (180 seconds) and even races row 2 (90 seconds), so the result tells
    // which race was looked at.
    AddRace(1, 1, 1);
    AddRace(2, 2, 1);
    AddRace(3, 1, 2);
    AddRace(4, 2, 2);
    TPreferences& P = *LivePreferences;
    // Four minutes, 240 seconds, matches neither class gap, so falling back to the default shows
    // in the result.
    P.GapDefault = 4;
    P.GapDefaultMins = QLatin1Char('M');

    struct TCase {
        const char* Why;
        int Next;
        TRaceRunningState State;
        int Seconds;
    };
    // With nothing running, the gap is the one before race Next. With a race on or its results
    // open, it is the one before Next + 1: Next 1 then reads race 2 and gives 90, and Next 0 reads
    // race 1 and gives 180. Past the end the two differ as well: race 5 gives 0 when idle, but the
    // default 240 when reached from a running race 4.
    const TCase ClassGaps[] = {
        {"class gap in minutes", 1, RUNNING_NOTHING, 180},
        {"class gap in seconds", 2, RUNNING_NOTHING, 90},
        {"a race on: the gap after it", 1, RUNNING_RACE, 90},
        {"results open: the gap after it", 3, RUNNING_RACE_FINISHED, 90},
        {"no next race", 0, RUNNING_NOTHING, 0},
        {"the race before the first", 0, RUNNING_RACE, 180},
        {"past the running order", 5, RUNNING_NOTHING, 0},
        // After the last race the race past the end has no class: the default gap.
        {"after the last race", 4, RUNNING_RACE, 240},
    };
    for (const TCase& Case : ClassGaps) {
        SCOPED_TRACE(Case.Why);
        OverallRaceNumber = uint16_t(Case.Next);
        RaceRunningState = Case.State;
        EXPECT_EQ(GetGapBeforeNextRace(), Case.Seconds);
    }
    // From here each result must belong to the race number itself and not to the one after it.
    RaceRunningState = RUNNING_NOTHING;

    // A gap set for round 2 replaces the class gap of the round's first race only; entry 0
    // serves every round not named.
    P.GapBetweenRoundNum[3] = 2;
    // Index 3 is only a slot; the round it serves is the 2 stored in GapBetweenRoundNum at the
    // same index.
    P.GapBetweenRounds[3] = 45;
    P.GapBetweenRoundsMinsSecs[3] = QLatin1Char('S');
    P.GapBetweenRounds[0] = 10;
    P.GapBetweenRoundsMinsSecs[0] = QLatin1Char('M');
    // Race 1 opens round 1, which has no slot, so entry 0 gives 10 x 60 = 600. Race 3 opens round
    // 2 and gets its 45. Races 2 and 4 come second in their rounds and keep the class gap of 90.
    const std::pair<int, int> RoundGaps[] = {{1, 600}, {2, 90}, {3, 45}, {4, 90}};
    for (const auto& [Next, Seconds] : RoundGaps) {
        SCOPED_TRACE(Next);
        OverallRaceNumber = uint16_t(Next);
        EXPECT_EQ(GetGapBeforeNextRace(), Seconds);
    }

    // The gap written into the running order wins, in minutes; 0 there leaves the default.
    OverallRaces->PriorGap.SetValue(3, int32_t(2));
    // Race 3 also opens round 2, so 120 instead of 45 shows that the running order outranks the
    // round gap too.
    OverallRaceNumber = 3;
    EXPECT_EQ(GetGapBeforeNextRace(), 120);
    // The 0 passes over both the 45-second round gap and the 180-second class gap.
    OverallRaces->PriorGap.SetValue(3, int32_t(0));
    EXPECT_EQ(GetGapBeforeNextRace(), 240);
    // A default of 0 is taken as no wait; it does not bring the class gap back.
    P.GapDefault = 0;
    EXPECT_EQ(GetGapBeforeNextRace(), 0);
    P.GapDefault = 50;
    P.GapDefaultMins = QLatin1Char('S');
    EXPECT_EQ(GetGapBeforeNextRace(), 50);

    // A countdown length chosen by hand comes before all of it.
    CountdownSetSeconds = 33;
    // Race number 0 gave no gap above, so 33 shows that the chosen length is taken before the race
    // number counts.
    OverallRaceNumber = 0;
    EXPECT_EQ(GetGapBeforeNextRace(), 33);
}

TEST_F(MeetingHelpersTest, LapDistanceOfTheRaceScreensRaceAndOfAnother)
{
    RaceData->Name.SetValue(1, QStringLiteral("Touring"));
    RaceData->LapDis.SetValue(1, 120.5);
    RaceData->Name.SetValue(2, QStringLiteral("Buggy"));
    RaceData->Group.SetValue(2, QLatin1Char('B'));
    RaceData->LapDis.SetValue(2, 88.0);
    // The test gives CurrentRunRace no name or group: its distance comes through the running
    // order, from race 1 to row 1.
    OverallRaces->RacePointer.SetValue(1, int32_t(1));
    OverallRaceNumber = 1;
    EXPECT_DOUBLE_EQ(GetLapDistance(*CurrentRunRace), 120.5);

    TResizeRunRace Stored;
    // Any other race is matched by name and group, ignoring outer spaces and case, so this finds
    // "Buggy" B.
    Stored.Name = QStringLiteral(" buggy ");
    Stored.Group = QLatin1Char('b');
    EXPECT_DOUBLE_EQ(GetLapDistance(Stored), 88.0);
    // The group must match as well: with no "Buggy" A row the answer is 0, not the distance of
    // group B.
    Stored.Group = QLatin1Char('A');
    EXPECT_DOUBLE_EQ(GetLapDistance(Stored), 0.0);
}

TEST_F(MeetingHelpersTest, RoundChoices)
{
    // The number of heat rounds is global, so it is kept here and put back at the end.
    const uint16_t HeatRounds = NumberOfHeatRounds;
    NumberOfHeatRounds = 3;
    LivePreferences->DescriptionMeetingRound = QStringLiteral("Round");
    LivePreferences->DescriptionMeetingFinal = QStringLiteral("Main");
    QComboBox Combo;
    QListWidget List;
    auto ComboItems = [&Combo] {
        QStringList Items;
        for (int i = 0; i < Combo.count(); ++i)
            Items << Combo.itemText(i);
        return Items;
    };
    struct TCase {
        char Kind;
        QStringList Items;
    };
    // The position in the list is not the round number: with three heat rounds, index 1 is Round:3
    // for 'X', Round:1 for 'E' and 'R', and Round:2 for the blank kind.
    const TCase Cases[] = {
        {'X', {"Round:2", "Round:3"}},
        {'E', {"(None)", "Round:1", "Round:2", "Round:3", "Main"}},
        {'R', {"(None)", "Round:1", "Round:2", "Round:3", "Main"}},
        {' ', {"Round:1", "Round:2", "Round:3", "Main"}},
    };
    // Filling must empty the list first, both of this item and of the items from the case before.
    Combo.addItem(QStringLiteral("left over"));
    for (const TCase& Case : Cases) {
        SCOPED_TRACE(Case.Kind);
        FillRoundList(&Combo, QLatin1Char(Case.Kind));
        EXPECT_EQ(ComboItems(), Case.Items);
    }
    // A list box takes its own words whatever the kind.
    List.addItem(QStringLiteral("left over"));
    // 'X' would give two items in a combo box; here all three rounds and the final appear. "Rnd"
    // is fixed wording, while the final still takes its name from the preferences.
    FillRoundList(&List, QLatin1Char('X'));
    // item() returns null past the end, so the count has to hold before the texts are read.
    ASSERT_EQ(List.count(), 4);
    EXPECT_EQ(List.item(0)->text(), QStringLiteral("Rnd:1"));
    EXPECT_EQ(List.item(2)->text(), QStringLiteral("Rnd:3"));
    EXPECT_EQ(List.item(3)->text(), QStringLiteral("Main"));
    NumberOfHeatRounds = HeatRounds;
}

TEST(RequestDataKinds, EditingAndCancelValueOfEachKind)
{
    struct TCase {
        char Kind;
        TtvVariableType Type;
        int FormatNumber;
        int FormatDecimal;
        bool Spin;
        bool Masked;
        bool KeepCase;
    };
    // The decimals given for 'R' are what turns a typed 12.25 into 12.250 in the dialog. 'T' alone
    // keeps its case; a password is masked but still goes through case conversion.
    const TCase Cases[] = {
        {'I', TV_INTEGER_NUMBER, 3, 0, true, false, false},
        {'L', TV_LONGINT_NUMBER, 2, 0, true, false, false},
        {'W', TV_WORD_NUMBER, 3, 0, true, false, false},
        {'R', TV_REAL_NUMBER, 10, 3, false, false, false},
        {'T', TV_LONG_STRING, 0, 0, false, false, true},
        {'P', TV_LONG_STRING, 50, 0, false, true, false},
    };
    for (const TCase& Case : Cases) {
        SCOPED_TRACE(Case.Kind);
        // A fresh, zeroed record for each kind, so that no field can pass on a value left by the
        // previous one.
        TRequestDataKind Info{};
        ASSERT_TRUE(GetRequestDataKind(QLatin1Char(Case.Kind), Info));
        EXPECT_EQ(Info.VariableType, Case.Type);
        EXPECT_EQ(Info.FormatNumber, Case.FormatNumber);
        EXPECT_EQ(Info.FormatDecimal, Case.FormatDecimal);
        EXPECT_EQ(Info.SpinButton, Case.Spin);
        EXPECT_EQ(Info.Masked, Case.Masked);
        EXPECT_EQ(Info.KeepCase, Case.KeepCase);
    }
    TRequestDataKind Info{};
    // Kind letters are case-sensitive: 'i' is unknown although 'I' is an integer.
    EXPECT_FALSE(GetRequestDataKind(QLatin1Char('i'), Info));
    EXPECT_FALSE(GetRequestDataKind(QLatin1Char('X'), Info));

    int32_t Integer = 7;
    SetRequestDataCancelValue(QLatin1Char('I'), Integer);
    EXPECT_EQ(Integer, -1);
    Integer = 7;
    SetRequestDataCancelValue(QLatin1Char('L'), Integer);
    EXPECT_EQ(Integer, -1);
    uint16_t Word = 7;
    SetRequestDataCancelValue(QLatin1Char('W'), Word);
    // An unsigned 16-bit variable cannot hold -1, so its largest value marks the cancel.
    EXPECT_EQ(Word, 65535);
    double Real = 7.5;
    SetRequestDataCancelValue(QLatin1Char('R'), Real);
    EXPECT_EQ(Real, -1.0);
    QString Text = QStringLiteral("typed");
    SetRequestDataCancelValue(QLatin1Char('T'), Text);
    // A single character, not an empty string, so a cancelled text can be told from one left
    // empty.
    EXPECT_EQ(Text, QStringLiteral("\u00FF"));
    EXPECT_EQ(Text, NoTextGiven);
    // A cancelled password keeps what was typed.
    Text = QStringLiteral("typed");
    SetRequestDataCancelValue(QLatin1Char('P'), Text);
    EXPECT_EQ(Text, QStringLiteral("typed"));
    // A variable of another type than the kind is left alone.
    Word = 7;
    SetRequestDataCancelValue(QLatin1Char('I'), Word);
    EXPECT_EQ(Word, 7);
}

// ---- The dialog itself, driven with keys and clicks ----

class RequestDataTest : public TMeetingStateTest {
protected:
    void TearDown() override
    {
        // Objects passed to deleteLater wait for their deletion event; delivering it here removes
        // them before the meeting state is torn down.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        TMeetingStateTest::TearDown();
    }

    // Runs Action on the request dialog once it is up, from the dialog's own loop.
    static void OnDialog(std::function<void(TCustomDialogForm*, TtvEdit*)> Action)
    {
        // Action is captured by value because it runs after OnDialog has returned. The edit passed
        // to it is null if the dialog has none.
        RunOnModalDialog([Action](TCustomDialogForm* Dialog) { Action(Dialog, Dialog->findChild<TtvEdit*>()); });
    }

    static void Click(QWidget* Control) { QTest::mouseClick(Control, Qt::LeftButton, {}, Control->rect().center()); }
    static void TypeOver(TtvEdit* Edit, const QString& Text)
    {
        // Selecting everything makes the first key replace the old text: "Jones" over "Smith"
        // gives "Jones", not both joined.
        Edit->selectAll();
        QTest::keyClicks(Edit, Text);
    }
};

TEST_F(RequestDataTest, CancelledTextGivesTheNoTextCharacter)
{
    QString Name = QStringLiteral("Smith");
    OnDialog([](TCustomDialogForm* Dialog, TtvEdit* Edit) {
        ASSERT_NE(Edit, nullptr);
        EXPECT_EQ(Dialog->windowTitle(), QStringLiteral("Driver"));
        EXPECT_EQ(Dialog->HeaderRichEdit->toPlainText(), QStringLiteral("Name of the driver:"));
        EXPECT_EQ(Edit->text(), QStringLiteral("Smith"));
        EXPECT_TRUE(Edit->hasFocus());
        EXPECT_EQ(Edit->echoMode(), QLineEdit::Normal);
        // The spin button exists for a text too and is only hidden.
        EXPECT_FALSE(Dialog->findChild<TtvSpinButton*>()->isVisible());
        TypeOver(Edit, QStringLiteral("Jones"));
        Click(Dialog->CancelButton);
    });
    EXPECT_FALSE(RequestData(QStringLiteral("Name of the driver:"), QStringLiteral("Driver"), QLatin1Char('T'), Name));
    // Neither "Smith" nor "Jones" is left, so a caller that needs the old text must keep its own
    // copy.
    EXPECT_EQ(Name, QStringLiteral("\u00FF"));
}

TEST_F(RequestDataTest, CancelledWordGives65535)
{
    uint16_t Laps = 12;
    OnDialog([](TCustomDialogForm* Dialog, TtvEdit* Edit) {
        auto* Spin = Dialog->findChild<TtvSpinButton*>();
        ASSERT_NE(Spin, nullptr);
        EXPECT_TRUE(Spin->isVisible());
        // x + width - 1 is the last pixel column of the edit, so the button may touch the edit but
        // not overlap it.
        EXPECT_EQ(Spin->FocusControl(), Edit);
        // The spin button stands right of the edit, inside the dialog.
        EXPECT_GT(Spin->x(), Edit->x() + Edit->width() - 1);
        EXPECT_LE(Spin->x() + Spin->width(), Dialog->width());
        EXPECT_EQ(Edit->x(), 10);
        EXPECT_EQ(Edit->y(), Dialog->TopOfUserArea);
        TypeOver(Edit, QStringLiteral("30"));
        Click(Dialog->CancelButton);
    });
    EXPECT_FALSE(RequestData(QStringLiteral("Laps:"), QStringLiteral("Laps"), QLatin1Char('W'), Laps));
    EXPECT_EQ(Laps, 65535);
}

TEST_F(RequestDataTest, TypedValueIsTakenWithOK)
{
    int32_t Cars = 5;
    OnDialog([](TCustomDialogForm* Dialog, TtvEdit* Edit) {
        EXPECT_EQ(Edit->text(), QStringLiteral("5"));
        TypeOver(Edit, QStringLiteral("42"));
        // Return does not close the dialog, so the up button can still step 42 to 43 before OK.
        QTest::keyClick(Edit, Qt::Key_Return);
        Click(Dialog->findChild<TtvSpinButton*>()->UpButton());
        EXPECT_EQ(Edit->text(), QStringLiteral("43"));
        Click(Dialog->OKButton);
    });
    EXPECT_TRUE(RequestData(QStringLiteral("Cars in the race:"), QStringLiteral("Cars"), QLatin1Char('I'), Cars));
    EXPECT_EQ(Cars, 43);

    double Distance = 0;
    OnDialog([](TCustomDialogForm* Dialog, TtvEdit* Edit) {
        TypeOver(Edit, QStringLiteral("12.25"));
        // Leaving the edit shows the value in its own format.
        QTest::keyClick(Edit, Qt::Key_Tab);
        EXPECT_FALSE(Edit->hasFocus());
        EXPECT_EQ(Edit->text(), QStringLiteral("12.250"));
        Click(Dialog->OKButton);
    });
    EXPECT_TRUE(RequestData(QStringLiteral("Lap distance:"), QStringLiteral("Distance"), QLatin1Char('R'), Distance));
    EXPECT_DOUBLE_EQ(Distance, 12.25);

    // A text keeps the case it was typed in; the kind is no guess.
    SetCaseConversion(QLatin1Char('U'));
    QString Name;
    OnDialog([](TCustomDialogForm* Dialog, TtvEdit* Edit) {
        TypeOver(Edit, QStringLiteral("McDonald"));
        // OK follows the typing directly, with no Tab or Return, and the text must still arrive.
        Click(Dialog->OKButton);
    });
    EXPECT_TRUE(RequestData(QStringLiteral("Name:"), QStringLiteral("Name"), QLatin1Char('T'), Name));
    EXPECT_EQ(Name, QStringLiteral("McDonald"));
}

TEST_F(RequestDataTest, PasswordIsMaskedAndKeptWhenCancelled)
{
    SetCaseConversion(QLatin1Char('U'));
    QString Password;
    OnDialog([](TCustomDialogForm* Dialog, TtvEdit* Edit) {
        EXPECT_EQ(Edit->echoMode(), QLineEdit::Password);
        QTest::keyClicks(Edit, QStringLiteral("secret"));
        EXPECT_NE(Edit->displayText(), QStringLiteral("secret"));
        // One mask character is shown for each one typed, so the length stays visible.
        EXPECT_EQ(Edit->displayText().size(), 6);
        Click(Dialog->OKButton);
    });
    EXPECT_TRUE(RequestData(QStringLiteral("Password:"), QStringLiteral("Exit practice"), QLatin1Char('P'), Password));
    // The edit's own case conversion applies to a password.
    EXPECT_EQ(Password, QStringLiteral("SECRET"));

    Password.clear();
    OnDialog([](TCustomDialogForm* Dialog, TtvEdit* Edit) {
        QTest::keyClicks(Edit, QStringLiteral("abc"));
        Click(Dialog->CancelButton);
    });
    EXPECT_FALSE(RequestData(QStringLiteral("Password:"), QStringLiteral("Exit practice"), QLatin1Char('P'), Password));
    // Cancelling leaves the typed and converted text in the variable, so only the false result
    // tells this from OK.
    EXPECT_EQ(Password, QStringLiteral("ABC"));
}

TEST_F(RequestDataTest, NoKindNoDialog)
{
    int32_t Value = 3;
    // No action is queued, since an unknown kind must return before a dialog opens. The value
    // stays 3 and is not set to the cancel value -1.
    EXPECT_FALSE(RequestData(QStringLiteral("?"), QStringLiteral("?"), QLatin1Char('Z'), Value));
    EXPECT_EQ(Value, 3);
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
}

} // namespace
