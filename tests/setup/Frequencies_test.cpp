/*
 * Checks the frequency functions of the meeting setup: converting and validating texts, turn-dial
 * channels, clash resolution, the pick list, keeping and restoring a row, and the text of the
 * entries grid. A test writes radios straight into the global RaceEntries and options into
 * LivePreferences, calls a free function, then reads back the entries and the dialogs recorded by
 * the base fixture. FreqUsed is the main thing watched: it is the position, counted from 1, of the
 * text a driver races with, so a resolved clash shows as a move from 1 to 2. FrequencyDisplayMode
 * is shared by the whole process, so the fixture saves it and puts it back.
 */
#include "setup/Frequencies.h"

#include "kit/tvBoundaryRecorder.h"
#include "model/EntriesFile.h"
#include "model/GlobalData.h"
#include "support/RecordingPrintJob.h"
#include "setup/TurnDialFrequency.h"

#include "SetupTest.h"

#include "kit/tvCustomDialogForm.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLocale>
#include <QPushButton>
#include <gtest/gtest.h>

namespace {

class FrequenciesTest : public TSetupTest {
protected:
    void SetUp() override
    {
        // The base setup runs first, so that the values below are laid over its state and not the
        // other way round.
        TSetupTest::SetUp();
        LivePreferences->MaximumCarsInRace = 3;
        LivePreferences->NumberFrequencies = 3;
        LivePreferences->FrequencyResolution = u'I';
        // With 0.02 allowed, 29.745 and 29.765 can race together while 29.745 and 29.750 cannot;
        // the clash tests pick their numbers around this limit.
        LivePreferences->FrequencyAllowedDiff = 0.02;
        LivePreferences->DescriptionMeetingRace = QStringLiteral("Race");
        RaceRow(1, QStringLiteral("Stock"), QLatin1Char(' '), 2, 0);
        FKeptMode = FrequencyDisplayMode;
    }

    void TearDown() override
    {
        FrequencyDisplayMode = FKeptMode;
        TSetupTest::TearDown();
    }

    // A crystal radio at Row, Slot with its frequency texts, FreqUsed 1.
    static void Crystal(int Row, int Slot, const QString& Name, const QStringList& Texts)
    {
        RaceEntries->Name.SetValue(Row, Slot, Name);
        RaceEntries->FreqBand1.SetValue(Row, Slot, FixedFrequenciesBand);
        RaceEntries->FreqUsed.SetValue(Row, Slot, 1);
        // Only positions 1 to Texts.size() are written. A second call for the same slot with a
        // shorter list leaves the later texts of the first call in place.
        for (int k = 1; k <= Texts.size(); ++k)
            RaceEntries->Frequencies.SetValue(Row, Slot, k, Texts[k - 1]);
    }

    // Later checks see only the dialogs asked from here on.
    void Forget() { FSeen = int(Dialogs.Requests().size()); }

    // Gives the dialog texts since the last Forget that begin with Start, whatever kind of dialog
    // they came from. FSeen is counted in Requests but used as an index into Texts, so the two
    // lists must run in step, one text for each request.
    QStringList Messages(const QString& Start) const
    {
        QStringList Found;
        for (const QString& Text : Dialogs.Texts().mid(FSeen))
            if (Text.startsWith(Start))
                Found << Text;
        return Found;
    }

    // Selects by the kind of dialog and not by wording, so an unexpected error is counted too.
    QStringList Errors() const
    {
        QStringList Found;
        for (const TDialogRequest& Request : Dialogs.Requests().mid(FSeen))
            if (Request.Kind == TDialogKind::Error)
                Found << Request.Text;
        return Found;
    }

private:
    // Zero lets a test that never calls Forget see the dialogs from its very start.
    int FSeen = 0;
    uint8_t FKeptMode = 3;
};

// The table's conversions and numbers, checked under the C locale and a decimal-comma one.
void CheckConversionTable()
{
    // A reference to the live preferences, not a copy: the functions under test take no table as
    // an argument, so changes must be made where they look.
    TPreferences& P = *LivePreferences;
    // A colour for every entry, so that the search reaches the end of the table.
    for (int i = 1; i <= P.FreqConv1.GetLength(); ++i)
        P.FreqConv3.SetValue(i, QStringLiteral("Colour") + QString::number(i));
    // Rows 2 and 3 replace two of the generated names. Row 2 is the one the checks below use: it
    // ties together 29.745, channel 12 and Red.
    P.FreqConv3.SetValue(2, QStringLiteral("Red"));
    P.FreqConv3.SetValue(3, QStringLiteral("Blue"));
    // The second argument picks the column of the answer: 1 the channel, 2 the colour, 3 the
    // frequency. Numbers are matched by value, so "29.7450" finds 29.745, and colours are matched
    // in any letter case.
    EXPECT_EQ(ConvertFrequencyText(QStringLiteral("29.7450"), 1), QStringLiteral("12"));
    EXPECT_EQ(ConvertFrequencyText(QStringLiteral("red"), 3), QStringLiteral("29.745"));
    EXPECT_EQ(ConvertFrequencyText(QStringLiteral("rEd"), 1), QStringLiteral("12"));
    EXPECT_EQ(ConvertFrequencyText(QStringLiteral("12"), 2), QStringLiteral("Red"));

    // With 3 a text is looked up in the table. A miss gives -1, which is distinct from the 0 of an
    // empty or "N/A" text.
    P.FreqConvScreen = 3;
    const struct {
        const char* Text;
        double Number;
    } Cases[] = {
        {"", 0},              // empty
        {"N/A", 0},           // never looked up
        {"12", 29.745},       // channel
        {"Red", -1},          // the key keeps its letters, the table's are upper-cased
        {"RED", 29.745},      // colour
        {"29.745", 29.745},   // a fractional number the table lacks by text
        {"29,745", 29.745},   // either separator
        {"Purple", -1},       // unknown word
        {"777", -1},          // whole number not in the table
    };
    for (const auto& Case : Cases)
        EXPECT_NEAR(FrequencyToNumber(QString::fromLatin1(Case.Text)), Case.Number, 1e-9) << Case.Text;

    P.FreqConvScreen = 4;
    // The text is now read directly as a number: "12" stays 12 instead of becoming 29.745, and a
    // word gives 0 rather than -1.
    EXPECT_EQ(FrequencyToNumber(QStringLiteral("12")), 12) << "no lookup with conversion 4";
    EXPECT_EQ(FrequencyToNumber(QStringLiteral("RED")), 0);
    P.FreqConvScreen = 3;
    // An empty colour list ends the search before any match.
    P.FreqConv3.Clear();
    // The answers equal those without a lookup, which is why each row was given a colour at the
    // start. This check comes last because it destroys the colours the others need.
    EXPECT_EQ(FrequencyToNumber(QStringLiteral("12")), 12);
    EXPECT_EQ(FrequencyToNumber(QStringLiteral("Purple")), 0);
}

TEST_F(FrequenciesTest, ConversionAndNumbersByValueAndTextInAnyCase) { CheckConversionTable(); }

TEST_F(FrequenciesTest, ConversionAndNumbersAreTheSameUnderADecimalCommaLocale)
{
    // A default-constructed QLocale copies the current default. It has to be taken before
    // setDefault, which acts on the whole process and would otherwise leak into later tests.
    const QLocale Previous;
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    CheckConversionTable();
    QLocale::setDefault(Previous);
}

TEST_F(FrequenciesTest, StripTrailingZeros)
{
    EXPECT_EQ(StripTrailingZeros(QStringLiteral("29.7400")), QStringLiteral("29.74"));
    // Zeros are taken off the end without looking for a decimal point, so "100" loses two digits
    // and "0" becomes empty.
    EXPECT_EQ(StripTrailingZeros(QStringLiteral("100")), QStringLiteral("1"));
    EXPECT_EQ(StripTrailingZeros(QStringLiteral("0")), QString());
}

TEST_F(FrequenciesTest, ValidationPatterns)
{
    // A text passes when it fits either pattern: "40.123" has the shape of the first, "29J" and
    // "29j" that of the second, and "40A1" fits neither. Blanks alone count as no frequency and
    // pass.
    LivePreferences->UseFrequencyValidation = true;
    LivePreferences->FrequencyValidation.SetValue(1, QStringLiteral("NN.NNN"));
    LivePreferences->FrequencyValidation.SetValue(2, QStringLiteral("nnc"));
    const struct {
        const char* Text;
        bool Passes;
    } Cases[] = {{"40.123", true}, {"29J", true}, {"29j", true}, {"RED", false}, {"40A1", false}, {"  ", true}};
    for (const auto& Case : Cases) {
        // Messages pile up during a test, so without this a failure in one case would be counted
        // again in the next.
        Forget();
        Crystal(1, 1, QStringLiteral("Ann"), {QString::fromLatin1(Case.Text)});
        ValidateFrequency(1, 1);
        EXPECT_EQ(Messages(QStringLiteral("Invalid frequency")).size(), Case.Passes ? 0 : 1) << Case.Text;
    }
    // One message per driver, naming the first failure.
    Forget();
    Crystal(1, 1, QStringLiteral("Ann"), {QStringLiteral("red"), QStringLiteral("blue")});
    ValidateFrequency(1, 1);
    // The message shows the text in capitals, "RED" for an entry of "red", and leaves out the
    // second failure, "blue".
    EXPECT_EQ(Messages(QStringLiteral("Invalid frequency")),
              QStringList{QStringLiteral("Invalid frequency\r\nDriver: Ann\r\nFrequency: RED\r\nFrequency value failed "
                                         "validation checks")});
    // A turn-dial radio is not checked.
    Forget();
    // The failing texts "red" and "blue" are still in the entry, so the silence comes from the
    // band alone.
    RaceEntries->FreqBand1.SetValue(1, 1, 1);
    ValidateFrequency(1, 1);
    EXPECT_TRUE(Messages(QStringLiteral("Invalid frequency")).isEmpty());
}

TEST_F(FrequenciesTest, TurnDialChannelsWalkTheBandsRow)
{
    TPreferences& P = *LivePreferences;
    // Leftover marks in the band's row would shift the count of channels.
    P.FreqTurnDialBandData.Clear();
    for (int i = 1; i <= 4; ++i)
        P.FreqTurnDialBandData.SetValue(3, i, i % 2 == 0 ? 3 : 0);
    FrequencyDisplayMode = 3;
    EXPECT_EQ(GetDriverTurnDialFrequency(3, 0, 1, 0), FrequencyNumberText(P.FreqConv1.GetValue(2)));
    EXPECT_EQ(GetDriverTurnDialFrequency(3, 0, 2, 0), FrequencyNumberText(P.FreqConv1.GetValue(4)));
    EXPECT_EQ(GetDriverTurnDialFrequency(3, 0, 3, 0), QStringLiteral("???"));
    // A last argument other than 0 replaces the channel before it: 2 wins over 9 and finds row 4,
    // and below 3 wins over 1 and finds nothing.
    EXPECT_EQ(GetDriverTurnDialFrequency(3, 0, 9, 2), FrequencyNumberText(P.FreqConv1.GetValue(4))) << "count first";
    EXPECT_EQ(GetDriverTurnDialFrequency(3, 0, 1, 3), QStringLiteral("???"));
    FrequencyDisplayMode = 1;
    EXPECT_EQ(GetDriverTurnDialFrequency(3, 0, 2, 0), P.FreqConv2.GetValue(4));
}

TEST_F(FrequenciesTest, AClashMovesTheLaterDriverToItsAlternative)
{
    Crystal(1, 1, QStringLiteral("Ann"), {QStringLiteral("29.745")});
    Crystal(1, 2, QStringLiteral("Bob"), {QStringLiteral("29.745"), QStringLiteral("29.765")});
    // The resolution saves the entries into this folder before it changes them, so the folder has
    // to exist.
    QDir().mkpath(SaveDirectory);
    const QString Temporary = EntriesFileName(SaveDirectory, true);
    // Removing an earlier file makes its existence after the call proof that this call wrote it.
    QFile::remove(Temporary);
    ResolveFrequencyClashes(1, 0, nullptr);
    EXPECT_EQ(RaceEntries->FreqUsed.GetValue(1, 1), 1);
    EXPECT_EQ(RaceEntries->FreqUsed.GetValue(1, 2), 2);
    const QStringList Changes = Messages(QStringLiteral("Frequency change for driver "));
    ASSERT_EQ(Changes.size(), 1);
    EXPECT_EQ(Changes[0], QStringLiteral("Frequency change for driver \r\nBob in Race : Stock\r\nFrom: 29.745\r\nTo: 29.765"));
    // The state before the resolution was kept in the temporary entries.
    ASSERT_TRUE(QFile::exists(Temporary));
    // Loading overwrites the live RaceEntries, so the checks of the resolved state have to come
    // before it.
    LoadEntriesFile(Temporary);
    EXPECT_EQ(RaceEntries->FreqUsed.GetValue(1, 2), 1);
}

TEST_F(FrequenciesTest, TheAllowedDifferenceIsTheBoundary)
{
    // The limit itself is still allowed, on both sides: 29.765 and 29.725 are each 0.020 from
    // 29.745 and stay, while 29.750 at 0.005 and 29.7451 at 0.0001 send Bob to 40.665.
    const struct {
        const char* Other;
        bool Clash;
    } Cases[] = {{"29.765", false}, {"29.750", true}, {"29.725", false}, {"29.7451", true}};
    for (const auto& Case : Cases) {
        Forget();
        // Both radios are written again for each case, because Crystal also sets FreqUsed back to
        // 1 after a case that moved Bob.
        Crystal(1, 1, QStringLiteral("Ann"), {QStringLiteral("29.745")});
        Crystal(1, 2, QStringLiteral("Bob"), {QString::fromLatin1(Case.Other), QStringLiteral("40.665")});
        ResolveFrequencyClashes(1, 0, nullptr);
        EXPECT_EQ(RaceEntries->FreqUsed.GetValue(1, 2), Case.Clash ? 2 : 1) << Case.Other;
    }
}

TEST_F(FrequenciesTest, AnUnresolvableClashIsReportedAndChangesNothing)
{
    Crystal(1, 1, QStringLiteral("Ann"), {QStringLiteral("29.745")});
    Crystal(1, 2, QStringLiteral("Bob"), {QStringLiteral("29.745")});
    ResolveFrequencyClashes(1, 0, nullptr);
    ASSERT_EQ(Errors().size(), 1);
    // The later driver is named first, then the one he clashes with. Neither has a second
    // frequency to turn to.
    EXPECT_EQ(Errors()[0], QStringLiteral("{r{bUnresolvable frequency clash! - Frequency resolution aborted!}b}r\r\nbetween Bob in "
                                    "Race : Stock\r\nand Ann in Race : Stock\r\n{r{bNOTE: \"Higher driver has priority\" "
                                    "affected this clash}b}r"));
    EXPECT_EQ(RaceEntries->FreqUsed.GetValue(1, 1), 1);
    EXPECT_EQ(RaceEntries->FreqUsed.GetValue(1, 2), 1);
    EXPECT_TRUE(Messages(QStringLiteral("Frequency change")).isEmpty());
}

TEST_F(FrequenciesTest, PriorityKeepsTheEarlierDriversFrequency)
{
    Crystal(1, 1, QStringLiteral("Ann"), {QStringLiteral("29.745"), QStringLiteral("40.665")});
    Crystal(1, 2, QStringLiteral("Bob"), {QStringLiteral("29.745")});
    // Ann could move to 40.665, but as the earlier driver she keeps her place, and Bob has no
    // alternative, so the clash stays unresolved.
    LivePreferences->FreqResnHigherDriverPriority = true;
    ResolveFrequencyClashes(1, 0, nullptr);
    EXPECT_EQ(Errors().size(), 1);
    EXPECT_EQ(RaceEntries->FreqUsed.GetValue(1, 1), 1);
    // Without priority the earlier driver moves instead.
    Forget();
    LivePreferences->FreqResnHigherDriverPriority = false;
    // The failed run changed no entry, so this one starts from the same state and only the option
    // differs.
    ResolveFrequencyClashes(1, 0, nullptr);
    EXPECT_EQ(Errors().size(), 0);
    EXPECT_EQ(RaceEntries->FreqUsed.GetValue(1, 1), 2);
    EXPECT_EQ(RaceEntries->FreqUsed.GetValue(1, 2), 1);
}

TEST_F(FrequenciesTest, OpenRadiosNeverClash)
{
    Crystal(1, 1, QStringLiteral("Ann"), {QStringLiteral("29.745")});
    Crystal(1, 2, QStringLiteral("Bob"), {QStringLiteral("29.745")});
    // Set after Crystal, which writes the band itself. One open radio in the pair is enough to
    // avoid the clash, although the texts are equal.
    RaceEntries->FreqBand1.SetValue(1, 1, OpenRadioBand);
    ResolveFrequencyClashes(1, 0, nullptr);
    EXPECT_EQ(Errors().size(), 0);
}

TEST_F(FrequenciesTest, ChangesPrintIntoTheJob)
{
    // The fixture's 'I' reports changes in dialogs. Here the change goes to the job instead, as
    // one printed item and no message.
    LivePreferences->FrequencyResolution = u'P';
    Crystal(1, 1, QStringLiteral("Ann"), {QStringLiteral("29.745")});
    Crystal(1, 2, QStringLiteral("Bob"), {QStringLiteral("29.745"), QStringLiteral("29.765")});
    TRecordingPrintJob Job;
    const TRecordedCalls Recorded;
    ResolveFrequencyClashes(1, 0, &Job);
    ASSERT_EQ(Recorded.Count(QStringLiteral("Print")), 1);
    const QStringList Item = Recorded.Arguments(QStringLiteral("Print"))[0];
    EXPECT_EQ(Item[0], QStringLiteral("3"));
    EXPECT_TRUE(Item[2].endsWith(QStringLiteral("From: 29.745\r\nTo: 29.765")));
    EXPECT_EQ(Item[1], QStringLiteral("D"));
    EXPECT_TRUE(Messages(QStringLiteral("Frequency change")).isEmpty());
}

TEST_F(FrequenciesTest, RaceZeroRelatesOnlyNeighbouringRacesOfTheRound)
{
    for (int Row = 2; Row <= 4; ++Row)
        RaceRow(Row, QStringLiteral("Class") + QString::number(Row), QLatin1Char(' '), 2, 0);
    // Each item is a race row and its round, so round 2 runs rows 1 to 4 again in that order.
    SetOrderText(QStringLiteral("1.1 2.1 3.1 4.1 1.2 2.2 3.2 4.2"));
    // Race 3 of round 2 (row 3) shares its frequency with rows 1 and 2; row 1 is not its
    // neighbour, row 2 is.
    Crystal(1, 1, QStringLiteral("Ann"), {QStringLiteral("29.745")});
    // Cy has an alternative, so his staying at 1 below means that no clash was seen, not that he
    // had nowhere to go.
    Crystal(3, 1, QStringLiteral("Cy"), {QStringLiteral("29.745"), QStringLiteral("40.665")});
    ResolveFrequencyClashes(0, 2, nullptr);
    EXPECT_EQ(RaceEntries->FreqUsed.GetValue(3, 1), 1) << "row 1 is two races away";
    // Ann moves out of the way so that only Bo can cause the clash. Di, in the race after Cy's, is
    // kept clear of both of Cy's frequencies.
    Crystal(1, 1, QStringLiteral("Ann"), {QStringLiteral("27.255")});
    Crystal(2, 1, QStringLiteral("Bo"), {QStringLiteral("29.745")});
    Crystal(4, 1, QStringLiteral("Di"), {QStringLiteral("35.000")});
    ResolveFrequencyClashes(0, 2, nullptr);
    EXPECT_EQ(RaceEntries->FreqUsed.GetValue(3, 1), 2) << "row 2 is the race before";
}

TEST_F(FrequenciesTest, PicksFillTheBlankPositionsInTurn)
{
    Crystal(1, 1, QStringLiteral("Ann"), {});
    // Starts as a turn-dial radio with a stale text at position 2, to show that the first pick of
    // a fixed frequency resets both.
    RaceEntries->FreqBand1.SetValue(1, 1, 2);
    RaceEntries->Frequencies.SetValue(1, 1, 2, QStringLiteral("old"));
    const QStringList Items = FrequencyPickList();
    ASSERT_GE(Items.size(), 4);
    EXPECT_EQ(Items[0], QStringLiteral("2.4Ghz Open"));
    EXPECT_EQ(Items[1], QStringLiteral("27Mhz band"));
    EXPECT_EQ(Items[2], QStringLiteral("75Mhz band"));
    const int Row = 3;
    // Only the part of the item before the comma is stored, so "29.745,12" becomes "29.745".
    EXPECT_TRUE(PickFrequency(1, 1, Row, QStringLiteral("29.745,12")));
    EXPECT_EQ(RaceEntries->FreqBand1.GetValue(1, 1), 0);
    EXPECT_EQ(RaceEntries->Frequencies.GetValue(1, 1, 1), QStringLiteral("29.745"));
    EXPECT_EQ(RaceEntries->Frequencies.GetValue(1, 1, 2), QString()) << "a turn-dial pick empties the texts";
    EXPECT_TRUE(PickFrequency(1, 1, Row, QStringLiteral("40.665")));
    EXPECT_TRUE(PickFrequency(1, 1, Row, QStringLiteral("35.000")));
    EXPECT_EQ(RaceEntries->Frequencies.GetValue(1, 1, 2), QStringLiteral("40.665"));
    // NumberFrequencies is 3 and the picks above filled positions 1 to 3, so a fourth is refused
    // with a message.
    EXPECT_FALSE(PickFrequency(1, 1, Row, QStringLiteral("27.255")));
    EXPECT_EQ(Messages(QStringLiteral("No blank frequencies")), QStringList{QStringLiteral("No blank frequencies for driver: Ann")});
    // The open item needs no blank position: it changes the band even though the texts are full.
    EXPECT_TRUE(PickFrequency(1, 1, 0, Items[0]));
    EXPECT_EQ(RaceEntries->FreqBand1.GetValue(1, 1), OpenRadioBand);
}

TEST_F(FrequenciesTest, RestoreGoesOnlyIntoTheKeptRow)
{
    RaceRow(2, QStringLiteral("Buggy"), QLatin1Char(' '), 2, 0);
    // Five positions are in use so that the limit of three in keeping and restoring shows.
    LivePreferences->NumberFrequencies = 5;
    Crystal(1, 1, QStringLiteral("Ann"), {"A", "B", "C", "D", "E"});
    Crystal(2, 1, QStringLiteral("Bob"), {"X"});
    KeepFrequencies(1);
    Crystal(1, 1, QStringLiteral("Ann"), {"1", "2", "3", "4", "5"});
    RaceEntries->FreqUsed.SetValue(1, 1, 3);
    // A refused restore leaves row 2 alone and does not use up what was kept, since the restore
    // into row 1 still works.
    EXPECT_FALSE(RestoreFrequencies(2));
    EXPECT_EQ(RaceEntries->Frequencies.GetValue(2, 1, 1), QStringLiteral("X"));
    EXPECT_TRUE(RestoreFrequencies(1));
    EXPECT_EQ(RaceEntries->Frequencies.GetValue(1, 1, 1), QStringLiteral("A"));
    EXPECT_EQ(RaceEntries->Frequencies.GetValue(1, 1, 3), QStringLiteral("C"));
    EXPECT_EQ(RaceEntries->Frequencies.GetValue(1, 1, 4), QStringLiteral("4")) << "positions 1 to 3 only";
    EXPECT_EQ(RaceEntries->FreqUsed.GetValue(1, 1), 1);
}

}  // namespace

namespace {

TEST_F(FrequenciesTest, CancelInTheWaitBoxStopsTheSearch)
{
    Crystal(1, 1, QStringLiteral("Ann"), {QStringLiteral("29.745")});
    Crystal(1, 2, QStringLiteral("Bob"), {QStringLiteral("40.665")});
    Crystal(1, 3, QStringLiteral("Cy"), {QStringLiteral("29.745"), QStringLiteral("35.000")});
    QList<QPair<int, int>> Compared;
    // The hook runs after each comparison with the two slots compared. It finds the wait box among
    // the visible top-level windows and presses Cancel, so the search ends after slots 1 and 2,
    // before Ann meets Cy at 29.745.
    const TScopedSeam Hook(FrequencyComparisonDone, std::function<void(int, int)>([&Compared](int u, int v) {
                               Compared << qMakePair(u, v);
                               for (QWidget* Window : QApplication::topLevelWidgets())
                                   if (auto* Box = qobject_cast<TCustomDialogForm*>(Window); Box && Box->isVisible())
                                       Box->CancelButton->click();
                           }));
    ResolveFrequencyClashes(1, 0, nullptr);
    // The extra parentheses keep the commas of the braced list from being read as separate macro
    // arguments.
    EXPECT_EQ(Compared, (QList<QPair<int, int>>{{1, 2}}));
    EXPECT_EQ(RaceEntries->FreqUsed.GetValue(1, 3), 1) << "the clash with Cy was never reached";
    // Left alone, the same search moves Cy.
    const TScopedSeam Quiet(FrequencyComparisonDone, std::function<void(int, int)>());
    // The empty function now stands in place of the hook, so nothing presses Cancel and the search
    // gets as far as slot 3.
    ResolveFrequencyClashes(1, 0, nullptr);
    EXPECT_EQ(RaceEntries->FreqUsed.GetValue(1, 3), 2);
}

TEST_F(FrequenciesTest, TheEntriesGridShowsTheFrequencyInUse)
{
    Crystal(1, 1, QStringLiteral("Ann"), {QStringLiteral("29.745"), QStringLiteral("40.665")});
    // Zero is no position. Asking for the text treats it as position 1 and also writes 1 back into
    // the entry, which the check of FreqUsed below relies on.
    RaceEntries->FreqUsed.SetValue(1, 1, 0);
    // Shown in the screen's form: as frequencies, then as channels.
    FrequencyDisplayMode = 3;
    EXPECT_EQ(EntryFrequencyText(1, 1), QStringLiteral("29.745"));
    FrequencyDisplayMode = 1;
    EXPECT_EQ(EntryFrequencyText(1, 1), ConvertFrequencyText(QStringLiteral("29.745"), 1));
    EXPECT_NE(EntryFrequencyText(1, 1), QStringLiteral("29.745")) << "the table knows the frequency";
    EXPECT_EQ(RaceEntries->Frequencies.GetValue(1, 1, 1), QStringLiteral("29.745")) << "kept as it stands";
    EXPECT_EQ(RaceEntries->FreqUsed.GetValue(1, 1), 1);
    // The band decides before the texts do: 29.745 is still stored but is no longer shown.
    RaceEntries->FreqBand1.SetValue(1, 1, OpenRadioBand);
    EXPECT_EQ(EntryFrequencyText(1, 1), QStringLiteral("2.4Ghz Open"));
    EXPECT_EQ(EntryFrequencyText(1, 2), QString()) << "empty slot";
}

}  // namespace
