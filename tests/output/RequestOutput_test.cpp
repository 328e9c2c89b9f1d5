/*
 * Checks how printout destinations, kept as a string of letters such as "PH", are chosen, read and
 * corrected. The dialog tests drive twelve tick boxes: LivePreferences->PrinterDestinationAll
 * supplies the starting ticks, and the returned string is worked out from the ticks at the end.
 * The other tests call the helpers around that string directly, for the second printer, the scoped
 * override, the local network copy and the tool button picture. They work on global preferences,
 * so letters and settings are put in place before the call that reads them.
 */
#include "output/RequestOutput.h"

#include "kit/tvCustomDialogForm.h"
#include "kit/tvDialogs.h"
#include "model/DataAreaTest.h"
#include "model/GlobalData.h"
#include "model/InstallationFolders.h"
#include "model/Preferences.h"
#include "output/OutputDestination.h"
#include "support/TestSupport.h"

#include <QCheckBox>
#include <QPushButton>
#include <QTest>
#include <tuple>
#include <gtest/gtest.h>

namespace {

class RequestOutputTest : public TDataAreaTest {
protected:
    // Runs the destination dialog from Letters; Action works the boxes before a button ends it.
    QString Ask(const QString& Letters, std::function<void(TCustomDialogForm*)> Action)
    {
        LivePreferences->PrinterDestinationAll = Letters;
        // The action has to be handed over first: the dialog is modal, so RequestOutputDestination
        // returns only after a button has closed it.
        RunOnModalDialog(std::move(Action));
        QString Chosen;
        RequestOutputDestination(Chosen);
        return Chosen;
    }
    static QList<int> Ticked(TCustomDialogForm* Dialog)
    {
        QList<int> Boxes;
        // Boxes are reported from 1 while tvCheck counts from 0, so tvCheck[6] comes out as 7.
        for (int i = 0; i < Dialog->tvCheck.size(); ++i)
            if (Dialog->tvCheck[i]->isChecked())
                Boxes << i + 1;
        return Boxes;
    }
};

TEST_F(RequestOutputTest, TheBoxesShowTheLettersAndGiveThemBack)
{
    const QString Chosen = Ask(QStringLiteral("PPS"), [](TCustomDialogForm* Dialog) {
        EXPECT_EQ(Dialog->windowTitle(), QStringLiteral("Printout Destination"));
        ASSERT_EQ(Dialog->tvCheck.size(), 12);
        EXPECT_EQ(Ticked(Dialog), (QList<int>{1, 2, 3}));
        EXPECT_TRUE(Dialog->AllowMultiCheckBox->isChecked());
        Dialog->OKButton->click();
    });
    EXPECT_EQ(Chosen, QStringLiteral("PPS"));
    EXPECT_EQ(LivePreferences->PrinterDestinationAll, QStringLiteral("PPS")) << "the preference is not the dialog's";
}

TEST_F(RequestOutputTest, OnlyOneBoxCountsWithoutMultipleSelection)
{
    // Ticked together, then multiple selection turned off: the first in screen order stays.
    EXPECT_EQ(Ask(QStringLiteral("PQ"), [](TCustomDialogForm* Dialog) {
                  EXPECT_EQ(Ticked(Dialog), (QList<int>{1, 11}));
                  Dialog->AllowMultiCheckBox->setChecked(false);
                  Dialog->OKButton->click();
              }),
              QStringLiteral("P"));
    // A click clears the others.
    EXPECT_EQ(Ask(QStringLiteral("P"), [](TCustomDialogForm* Dialog) {
                  // The multiple selection box starts from the letters: a single one leaves it
                  // off, while "PPS" opens the dialog with it on.
                  EXPECT_FALSE(Dialog->AllowMultiCheckBox->isChecked());
                  Dialog->tvCheck[6]->click();
                  EXPECT_EQ(Ticked(Dialog), QList<int>{7});
                  Dialog->OKButton->click();
              }),
              QStringLiteral("H"));
    // All of them, in the order of the result.
    EXPECT_EQ(Ask(QStringLiteral("P"), [](TCustomDialogForm* Dialog) {
                  // With this off, each click would clear the other boxes and only the last one
                  // would count. The result has an order of its own: H is box 7 but the sixth
                  // letter, Q is box 11 but the tenth.
                  Dialog->AllowMultiCheckBox->setChecked(true);
                  // The letter P has already ticked box 1, and a click would clear it, so the
                  // clicks start at index 1.
                  for (int i = 1; i < 12; ++i)
                      Dialog->tvCheck[i]->click();
                  Dialog->OKButton->click();
              }),
              QStringLiteral("PPPSDHFCJQ?R"));
}

TEST_F(RequestOutputTest, WorkingOutTheResultLeavesTheBoxesAsTheyAre)
{
    LivePreferences->PrinterDestinationAll = QStringLiteral("PQ");
    TCustomDialogForm Dialog;
    Dialog.SetTopOfUserArea();
    // The boxes take their ticks from the preference, so the letters must be set before this call.
    RequestOutputAddCheckBoxes(&Dialog);
    Dialog.AllowMultiCheckBox->setChecked(false);
    // Boxes 1 and 11 are both ticked, but without multiple selection only the first counts, which
    // gives "P". The "D" passed in does not reach the answer here.
    EXPECT_EQ(RequestOutputGetResult(&Dialog, QStringLiteral("D")), QStringLiteral("P"));
    EXPECT_EQ(Ticked(&Dialog), (QList<int>{1, 11}));
    // Asked again, the same answer; and with multiple selection both letters.
    EXPECT_EQ(RequestOutputGetResult(&Dialog, QStringLiteral("D")), QStringLiteral("P"));
    Dialog.AllowMultiCheckBox->setChecked(true);
    EXPECT_EQ(RequestOutputGetResult(&Dialog, QStringLiteral("D")), QStringLiteral("PQ"));
}

TEST_F(RequestOutputTest, CancelKeepsTheLetters)
{
    EXPECT_EQ(Ask(QStringLiteral("D?"), [](TCustomDialogForm* Dialog) {
                  // Box 1 stands for P, so a result worked out from the ticks would no longer be
                  // "D?".
                  Dialog->tvCheck[0]->click();
                  Dialog->CancelButton->click();
              }),
              QStringLiteral("D?"));
}

TEST_F(RequestOutputTest, TheSecondPrinterOnlyWhenOneIsNamed)
{
    LivePreferences->PrinterDestinationAll = QStringLiteral("P");
    // The "2" is added only if the caller asks for it and a printer is named; both an empty name
    // and "(none)" count as no printer.
    for (const auto& [Name, AddSecond, Letters] :
         {std::tuple{"(none)", true, "P"}, std::tuple{"", true, "P"}, std::tuple{"Office", true, "P2"}, std::tuple{"Office", false, "P"}}) {
        LivePreferences->PrintSecondPrinter = QString::fromLatin1(Name);
        QString Result;
        GetPrinterDestinations(AddSecond, Result);
        EXPECT_EQ(Result, QString::fromLatin1(Letters)) << Name;
    }
}

TEST_F(RequestOutputTest, ADialogsOwnLettersServeItsPrintOnly)
{
    LivePreferences->PrinterDestinationAll = QStringLiteral("P");
    LivePreferences->PrintSecondPrinter = QStringLiteral("Office");
    QString Result;
    {
        const TScopedPrintDestinations Outer(QStringLiteral("DH"));
        EXPECT_EQ(PrinterDestinationsInForce(), QStringLiteral("DH"));
        {
            // An empty choice is a choice too: nothing is printed, not the setting's letters.
            const TScopedPrintDestinations Inner{QString()};
            EXPECT_EQ(PrinterDestinationsInForce(), QString());
        }
        GetPrinterDestinations(true, Result);
        // The second printer is added to the override just as to the setting: "DH" becomes "DH2"
        // because "Office" is named.
        EXPECT_EQ(Result, QStringLiteral("DH2"));
        EXPECT_EQ(LivePreferences->PrinterDestinationAll, QStringLiteral("P"));
    }
    EXPECT_EQ(PrinterDestinationsInForce(), QStringLiteral("P"));
    GetPrinterDestinations(false, Result);
    EXPECT_EQ(Result, QStringLiteral("P"));
}

TEST_F(RequestOutputTest, TheLocalNetworkCopyByReportKind)
{
    LivePreferences->HTMLviaLANUse = true;
    // Each report kind reads its own setting: G reads the grids, C the combined results, Q the
    // qualifying. 'A' says yes without asking, 'K' asks every time and 'N' says no; the kind X
    // matches none of these and gets no.
    LivePreferences->HTMLGrids = u'A';
    LivePreferences->HTMLCombine = u'K';
    LivePreferences->HTMLQualify = u'N';
    EXPECT_TRUE(CheckHTMLviaLANOutput(u'G'));
    Dialogs.Answer(TDialogAnswer::No(), QStringLiteral("Send output to HTML via LAN: \r\nPrinting Combined Result"));
    EXPECT_FALSE(CheckHTMLviaLANOutput(u'C'));
    Dialogs.Answer(TDialogAnswer::Yes());
    EXPECT_TRUE(CheckHTMLviaLANOutput(u'C'));
    EXPECT_FALSE(CheckHTMLviaLANOutput(u'Q'));
    EXPECT_FALSE(CheckHTMLviaLANOutput(u'X'));
    // The main switch outranks the settings: G is refused now although its setting is still 'A'.
    LivePreferences->HTMLviaLANUse = false;
    EXPECT_FALSE(CheckHTMLviaLANOutput(u'G'));
}

TEST_F(RequestOutputTest, HtmlIsTakenOutWhenItWouldLandInTheLocalNetworkFolder)
{
    const QString OldReports = MeetingReportsDirectory;
    MeetingReportsDirectory = Path("Reports");
    int Refreshed = 0;
    const TScopedSeam Refresh(OutputDestinationImageRefresh, std::function<void()>([&] { ++Refreshed; }));
    LivePreferences->PrinterDestinationAll = QStringLiteral("PH");
    LivePreferences->HTMLviaLANUse = true;
    // The upper-case copy shows that the two folders are compared without regard to case.
    LivePreferences->HTMLviaLANDirectory = MeetingReportsDirectory.toUpper();
    CheckPrintDestination();
    // The first call has already taken the H out, so the second finds nothing to do: one refresh
    // and one error in all.
    CheckPrintDestination();
    EXPECT_EQ(LivePreferences->PrinterDestinationAll, QStringLiteral("P"));
    EXPECT_EQ(Refreshed, 1);
    const QStringList Errors = DialogTexts(TDialogKind::Error);
    ASSERT_EQ(Errors.size(), 1);
    EXPECT_TRUE(Errors[0].endsWith(QStringLiteral("HTML removed from printer destination")));
    MeetingReportsDirectory = OldReports;
}

TEST_F(RequestOutputTest, TheToolButtonPictureFollowsTheLetters)
{
    // The picture depends on the combination, not just on single letters: "P" gives 11 and "PP"
    // 126, yet "P?" gives 107 rather than the picture for several. No letters at all share 126
    // with "PP".
    const std::pair<const char*, int> Cases[] = {{"P?", 107}, {"R", 184}, {"Q", 182}, {"J", 54}, {"C", 173}, {"H", 18},
                                                 {"D", 26},   {"S", 15},   {"P", 11},   {"PP", 126}, {"", 126}};
    for (const auto& [Letters, Index] : Cases)
        EXPECT_EQ(OutputDestinationImageIndex(QString::fromLatin1(Letters)), Index) << Letters;
}

TEST_F(RequestOutputTest, PictureOfTheDestinationDialog)
{
    const QString GrabFile = qEnvironmentVariable("TARVEX_GRAB_OUTPUT_DESTINATION");
    if (GrabFile.isEmpty())
        GTEST_SKIP() << "no picture asked for";
    Ask(QStringLiteral("PSH"), [GrabFile](TCustomDialogForm* Dialog) {
        // Gives the event loop time to lay out and paint the dialog before it is grabbed.
        QTest::qWait(300);
        EXPECT_TRUE(Dialog->grab().save(GrabFile));
        Dialog->OKButton->click();
    });
}

}  // namespace
