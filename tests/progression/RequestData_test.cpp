/*
 * Checks how a single value is asked for in a dialog, from the table of kinds to the value handed
 * back. The first test needs no dialog: it looks up each kind letter and the value that Cancel
 * leaves behind. The others open the real dialog, and since RequestData returns only when that is
 * closed, the keys and clicks must be handed to OnDialog beforehand and run inside the dialog's
 * own loop. What the caller's variable holds afterwards, together with the returned bool, is the
 * outcome checked.
 */
#include "progression/RequestData.h"

#include "kit/tvConstants.h"
#include "kit/tvCustomDialogForm.h"
#include "kit/tvEdit.h"
#include "kit/tvSpinButton.h"
#include "kit/tvVariableBinding.h"
#include "model/MeetingStateTest.h"

#include <QApplication>
#include <QPushButton>
#include <QTest>
#include <QTextEdit>
#include <QTimer>
#include <QToolButton>

#include <functional>
#include "support/TestSupport.h"

#include <gtest/gtest.h>

namespace {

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
    // FormatDecimal counts the digits after the point: with 3 for 'R', a typed 12.25 is shown as
    // 12.250 in the dialog test further down.
    const TCase Cases[] = {
        {'I', TV_INTEGER_NUMBER, 3, 0, true, false, false},
        {'L', TV_LONGINT_NUMBER, 2, 0, true, false, false},
        {'W', TV_WORD_NUMBER, 3, 0, true, false, false},
        {'R', TV_REAL_NUMBER, 10, 3, false, false, false},
        {'T', TV_LONG_STRING, 0, 0, false, false, true},
        {'P', TV_LONG_STRING, 50, 0, false, true, true},
    };
    for (const TCase& Case : Cases) {
        SCOPED_TRACE(Case.Kind);
        // A new zeroed Info for each kind, so that a field the lookup leaves unset cannot pass
        // with the value of the kind before.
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
    // The letter must match in case too: 'I' is a kind, 'i' is not.
    EXPECT_FALSE(GetRequestDataKind(QLatin1Char('i'), Info));
    EXPECT_FALSE(GetRequestDataKind(QLatin1Char('X'), Info));

    // Each variable starts from a value that is not its cancel value, so a call that does nothing
    // fails the check.
    int32_t Integer = 7;
    SetRequestDataCancelValue(QLatin1Char('I'), Integer);
    EXPECT_EQ(Integer, -1);
    Integer = 7;
    SetRequestDataCancelValue(QLatin1Char('L'), Integer);
    EXPECT_EQ(Integer, -1);
    uint16_t Word = 7;
    SetRequestDataCancelValue(QLatin1Char('W'), Word);
    // 65535 is -1 in 16 unsigned bits, so a word has the same mark as the signed kinds but loses
    // its highest value as an answer.
    EXPECT_EQ(Word, 65535);
    double Real = 7.5;
    SetRequestDataCancelValue(QLatin1Char('R'), Real);
    EXPECT_EQ(Real, -1.0);
    QString Text = QStringLiteral("typed");
    SetRequestDataCancelValue(QLatin1Char('T'), Text);
    // A single character and not an empty text, so that a cancelled text differs from one left
    // empty and answered with OK.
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
    // Dialogs closed with deleteLater wait for an event loop to destroy them, and none runs
    // between tests. The events are sent by hand, for every object, before the base class takes
    // the meeting state down.
    void TearDown() override
    {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        TMeetingStateTest::TearDown();
    }

    // Runs Action on the request dialog once it is up, from the dialog's own loop.
    static void OnDialog(std::function<void(TCustomDialogForm*, TtvEdit*)> Action)
    {
        // Action is copied into the lambda because it runs after OnDialog has returned. The edit
        // passed on is the first one found in the dialog, or null if it has none.
        RunOnModalDialog([Action](TCustomDialogForm* Dialog) { Action(Dialog, Dialog->findChild<TtvEdit*>()); });
    }

    static void Click(QWidget* Control) { QTest::mouseClick(Control, Qt::LeftButton, {}, Control->rect().center()); }
    static void TypeOver(TtvEdit* Edit, const QString& Text)
    {
        // With everything selected the first key replaces the old text; otherwise typing 42 over
        // "5" would add to it.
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
        // findChild also finds hidden widgets: the spin button exists for a text too, but is not
        // shown.
        EXPECT_FALSE(Dialog->findChild<TtvSpinButton*>()->isVisible());
        // The text is changed before Cancel, so the result can be told from both the old "Smith"
        // and the typed "Jones".
        TypeOver(Edit, QStringLiteral("Jones"));
        Click(Dialog->CancelButton);
    });
    EXPECT_FALSE(RequestData(QStringLiteral("Name of the driver:"), QStringLiteral("Driver"), QLatin1Char('T'), Name));
    EXPECT_EQ(Name, QStringLiteral("\u00FF"));
}

TEST_F(RequestDataTest, CancelledWordGives65535)
{
    uint16_t Laps = 12;
    OnDialog([](TCustomDialogForm* Dialog, TtvEdit* Edit) {
        auto* Spin = Dialog->findChild<TtvSpinButton*>();
        ASSERT_NE(Spin, nullptr);
        EXPECT_TRUE(Spin->isVisible());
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
        QTest::keyClick(Edit, Qt::Key_Tab);
        // The button counts on from the text typed, 42 to 43, and not from the 5 the dialog was
        // opened with.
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
        // No Tab this time: OK has to take the text although nothing was done first to leave the
        // edit.
        TypeOver(Edit, QStringLiteral("McDonald"));
        Click(Dialog->OKButton);
    });
    EXPECT_TRUE(RequestData(QStringLiteral("Name:"), QStringLiteral("Name"), QLatin1Char('T'), Name));
    EXPECT_EQ(Name, QStringLiteral("McDonald"));
}

// Return in the edit answers OK with what was typed, in every kind; the time asked in minutes
// comes back in seconds.
TEST_F(RequestDataTest, ReturnInTheEditAnswersOK)
{
    int32_t Cars = 5;
    OnDialog([](TCustomDialogForm*, TtvEdit* Edit) {
        TypeOver(Edit, QStringLiteral("42"));
        QTest::keyClick(Edit, Qt::Key_Return);
    });
    EXPECT_TRUE(RequestData(QStringLiteral("Cars in the race:"), QStringLiteral("Cars"), QLatin1Char('I'), Cars));
    EXPECT_EQ(Cars, 42);

    QString Name;
    OnDialog([](TCustomDialogForm*, TtvEdit* Edit) {
        TypeOver(Edit, QStringLiteral("Jones"));
        // The Enter key of the number pad has its own key code in Qt, so it is tried apart from
        // Return.
        QTest::keyClick(Edit, Qt::Key_Enter, Qt::KeypadModifier);
    });
    EXPECT_TRUE(RequestData(QStringLiteral("Name:"), QStringLiteral("Name"), QLatin1Char('T'), Name));
    EXPECT_EQ(Name, QStringLiteral("Jones"));

    QString Heading;
    // Heading is captured by reference, which is sound because the lambda runs while GetTime is
    // still waiting in this scope.
    OnDialog([&Heading](TCustomDialogForm* Dialog, TtvEdit* Edit) {
        Heading = Dialog->HeaderRichEdit->toPlainText();
        // The 270 seconds offered are cut to whole minutes: 270 / 60 gives 4 and the 30 seconds
        // are dropped.
        EXPECT_EQ(Edit->text(), QStringLiteral("4"));
        TypeOver(Edit, QStringLiteral("6"));
        QTest::keyClick(Edit, Qt::Key_Return);
    });
    EXPECT_EQ(GetTime(QStringLiteral("Enter new timer value"), 4 * 60 + 30), 6 * 60);
    EXPECT_EQ(Heading, QStringLiteral("Enter new timer value (in minutes)"));
}

// A password comes back as it was typed, whatever case the names are turned into: a password
// turned into another case could never match the one kept.
TEST_F(RequestDataTest, PasswordIsMaskedAndTakenAsTyped)
{
    for (const QChar Conversion : {QLatin1Char('P'), QLatin1Char('U'), QLatin1Char('L')}) {
        SCOPED_TRACE(Conversion.toLatin1());
        SetCaseConversion(Conversion);
        // The second password mixes capitals and small letters inside its words, so a change to
        // one case would show; an all-small text could pass through some conversions unchanged.
        for (const QString& Typed : {QStringLiteral("secret"), QStringLiteral("pIT lAne McRae")}) {
            SCOPED_TRACE(Typed.toStdString());
            QString Password;
            OnDialog([Typed](TCustomDialogForm* Dialog, TtvEdit* Edit) {
                EXPECT_EQ(Edit->echoMode(), QLineEdit::Password);
                QTest::keyClicks(Edit, Typed);
                EXPECT_NE(Edit->displayText(), Typed);
                // One mask character stands for each one typed, so "secret" shows as six.
                EXPECT_EQ(Edit->displayText().size(), Typed.size());
                Click(Dialog->OKButton);
            });
            EXPECT_TRUE(RequestData(QStringLiteral("Password:"), QStringLiteral("Exit practice"), QLatin1Char('P'), Password));
            EXPECT_EQ(Password, Typed);
        }
    }

    // Cancelled, it keeps what was typed, as typed.
    SetCaseConversion(QLatin1Char('U'));
    QString Password;
    OnDialog([](TCustomDialogForm* Dialog, TtvEdit* Edit) {
        QTest::keyClicks(Edit, QStringLiteral("abc"));
        Click(Dialog->CancelButton);
    });
    EXPECT_FALSE(RequestData(QStringLiteral("Password:"), QStringLiteral("Exit practice"), QLatin1Char('P'), Password));
    // Unlike a cancelled text, which becomes the single character U+00FF, the password holds the
    // three letters typed although the call returned false.
    EXPECT_EQ(Password, QStringLiteral("abc"));
}

TEST_F(RequestDataTest, NoKindNoDialog)
{
    int32_t Value = 3;
    // No action is set up for this call: an unknown kind must return at once, since a dialog would
    // wait here with nobody to answer it.
    EXPECT_FALSE(RequestData(QStringLiteral("?"), QStringLiteral("?"), QLatin1Char('Z'), Value));
    // The value stays 3 and does not turn into the -1 of a cancelled number.
    EXPECT_EQ(Value, 3);
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
}

} // namespace
