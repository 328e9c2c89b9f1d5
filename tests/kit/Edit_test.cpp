#include "ControlTest.h"

#include "kit/tvAutoArrays.h"
#include "kit/tvEdit.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QSignalSpy>

#include <cmath>
#include <functional>
#include <memory>

namespace {

class EditTest : public TControlTest {
protected:
    void SetUp() override
    {
        TControlTest::SetUp();
        Edit = new TtvEdit(Form);
        Edit->setObjectName(QStringLiteral("LapsEdit"));
        Edit->setGeometry(10, 10, 120, 24);
        ShowForm();
    }

    // Replaces the whole text by typing, then leaves the edit.
    void Retype(const QString& Keys)
    {
        Focus(Edit);
        Edit->selectAll();
        QTest::keyClick(Edit, Qt::Key_Backspace);
        QTest::keyClicks(Edit, Keys);
        Leave();
    }

    TtvEdit* Edit = nullptr;
};

// Keys typed into an empty edit of each kind: what the edit then holds and how many beeps.
TEST_F(EditTest, RefusedKeysPerKind)
{
    struct TCase {
        TtvVariableType Kind;
        const char* Keys;
        const char* Shown;
        int Beeps;
    };
    const TCase Cases[] = {
        {TV_INTEGER_NUMBER, "-a7", "7", 2},  // no minus sign, no letter
        {TV_LONGINT_NUMBER, "1x2", "12", 1},
        {TV_WORD_NUMBER, "+9", "9", 1},
        {TV_REAL_NUMBER, "2.5", "2.5", 0},
        {TV_REAL_NUMBER, "2,5", "2,5", 0},  // the decimal comma is taken as well
        {TV_REAL_NUMBER, "1e", "1", 1},
        {TV_LONG_STRING, "a-1,", "a-1,", 0},
        {TV_CHARACTER, "xy", "x", 0},  // one character at most, refused silently
    };
    for (const TCase& Case : Cases) {
        SCOPED_TRACE(Case.Keys);
        QString Text;
        int32_t Number = 0;
        double Real = 0;
        QChar Char = QLatin1Char(' ');
        uint16_t Word = 0;
        switch (Case.Kind) {
        case TV_LONG_STRING:
            Edit->Setup(Text, Case.Kind);
            break;
        case TV_REAL_NUMBER:
            Edit->Setup(Real, Case.Kind);
            break;
        case TV_CHARACTER:
            Edit->Setup(Char, Case.Kind);
            break;
        case TV_WORD_NUMBER:
            Edit->Setup(Word, Case.Kind);
            break;
        default:
            Edit->Setup(Number, Case.Kind);
            break;
        }
        Edit->clear();
        BeepCount = 0;
        Type(Edit, QString::fromLatin1(Case.Keys));
        EXPECT_EQ(Edit->text(), QString::fromLatin1(Case.Shown));
        EXPECT_EQ(BeepCount, Case.Beeps);
        Edit->Disconnect();
    }
}

TEST_F(EditTest, BackspaceIsAlwaysTakenAndEnterStoresAtOnce)
{
    int32_t Laps = 12;
    Edit->Setup(Laps, TV_INTEGER_NUMBER);
    Focus(Edit);
    Edit->end(false);
    QTest::keyClick(Edit, Qt::Key_Backspace);
    QTest::keyClicks(Edit, QStringLiteral("5"));
    EXPECT_EQ(Edit->text(), QStringLiteral("15"));
    QTest::keyClick(Edit, Qt::Key_Return);
    EXPECT_EQ(Laps, 15);
    EXPECT_EQ(Edit->text(), QStringLiteral("15"));
    EXPECT_EQ(BeepCount, 0);
    EXPECT_EQ(Form->Changes, 1);
}

TEST_F(EditTest, ACharacterIsReplacedBySelectingItAndTyping)
{
    QChar Group = QLatin1Char('A');
    Edit->Setup(Group, TV_CHARACTER);
    Focus(Edit);
    Edit->end(false);
    QTest::keyClicks(Edit, QStringLiteral("B"));
    EXPECT_EQ(Edit->text(), QStringLiteral("A"));
    Edit->selectAll();
    QTest::keyClicks(Edit, QStringLiteral("B"));
    EXPECT_EQ(Edit->text(), QStringLiteral("B"));
    Leave();
    EXPECT_EQ(Group, QLatin1Char('B'));
}

// What typing a text and leaving stores for each binding and its limits.
TEST_F(EditTest, LimitsPerBindingKind)
{
    struct TCase {
        const char* Name;
        TtvVariableType Kind;
        int MinValue;
        int MaxValue;
        uint8_t FormatNumber;
        const char* Typed;
        const char* Shown;
        int Beeps;
    };
    const TCase Cases[] = {
        {"max", TV_INTEGER_NUMBER, 0, 59, 0, "75", "59", 1},
        {"within", TV_INTEGER_NUMBER, 0, 59, 0, "42", "42", 0},
        {"max -1", TV_INTEGER_NUMBER, 0, -1, 0, "12", "0", 0},
        {"min", TV_INTEGER_NUMBER, 1, 0, 0, "0", "1", 1},
        {"empty", TV_INTEGER_NUMBER, 0, 0, 0, "", "0", 0},
        {"digits", TV_INTEGER_NUMBER, 0, 0, 2, "12345", "12", 0},
        {"word wraps", TV_WORD_NUMBER, 0, 0, 0, "70000", "4464", 0},
        {"word max", TV_WORD_NUMBER, 0, 100, 0, "150", "100", 1},
        {"longint unlimited", TV_LONGINT_NUMBER, 0, 5, 0, "99999", "99999", 0},
    };
    for (const TCase& Case : Cases) {
        SCOPED_TRACE(Case.Name);
        int32_t Number = 7;
        uint16_t Word = 7;
        Edit->SetMinValue(Case.MinValue);
        Edit->SetMaxValue(Case.MaxValue);
        Edit->SetFormatNumber(Case.FormatNumber);
        if (Case.Kind == TV_WORD_NUMBER)
            Edit->Setup(Word, Case.Kind);
        else
            Edit->Setup(Number, Case.Kind);
        BeepCount = 0;
        Retype(QString::fromLatin1(Case.Typed));
        EXPECT_EQ(Edit->text(), QString::fromLatin1(Case.Shown));
        EXPECT_EQ(BeepCount, Case.Beeps);
        const int Stored = Case.Kind == TV_WORD_NUMBER ? Word : Number;
        // A cut display shows only the first digits of what was stored.
        EXPECT_TRUE(QString::number(Stored).startsWith(Edit->text())) << Stored;
        Edit->Disconnect();
    }
}

TEST_F(EditTest, ArrayElementsAreReadAndWrittenWhereTheyAre)
{
    TResizeIntegerX2 Points(0);
    Points.SetValue(2, 3, 8);
    Edit->Setup({Points, 2, 3}, TV_INTEGER_NUMBER);
    EXPECT_EQ(Edit->text(), QStringLiteral("8"));
    Retype(QStringLiteral("11"));
    EXPECT_EQ(Points.GetValue(2, 3), 11);
    EXPECT_EQ(Points.GetValue(3, 2), 0);

    // A Word element shows its value, so leaving the edit unchanged keeps it.
    TResizeInteger Gaps(0);
    Gaps.SetValue(4, 300);
    Edit->Setup({Gaps, 4}, TV_WORD_NUMBER);
    EXPECT_EQ(Edit->text(), QStringLiteral("300"));
    Focus(Edit);
    Leave();
    EXPECT_EQ(Gaps.GetValue(4), 300);
}

TEST_F(EditTest, ARealNumberIsShownFormattedAfterLeaving)
{
    double Fee = 1.0;
    Edit->SetFormatNumber(8);
    Edit->SetFormatDecimal(2);
    Edit->Setup(Fee, TV_REAL_NUMBER);
    EXPECT_EQ(Edit->text(), QStringLiteral("1.00"));
    Retype(QStringLiteral("5"));
    EXPECT_DOUBLE_EQ(Fee, 5.0);
    EXPECT_EQ(Edit->text(), QStringLiteral("5.00"));
    EXPECT_EQ(Form->Changes, 1);
}

// What a real-number edit shows is what it stores back when left: it never rounds a value to
// fewer digits than its decimals ask for, whatever precision it was given.
TEST_F(EditTest, ARealNumberKeepsTheDigitsItsDecimalsAskFor)
{
    struct TCase {
        uint8_t FormatNumber, FormatDecimal;
        double Value;
        const char* Shown;
    };
    const TCase Cases[] = {
        {0, 3, 29.725, "29.725"},      {0, 2, 12.5, "12.50"},        {2, 2, 1234.56, "1234.56"},
        {8, 2, 2.5, "2.50"},           {4, 3, 123.456, "123.456"},   {0, 0, 123.0, "123"},
        {12, 2, 987654321.25, "987654321.25"},
    };
    for (const TCase& Case : Cases) {
        SCOPED_TRACE(Case.Shown);
        double Number = Case.Value;
        Edit->SetFormatNumber(Case.FormatNumber);
        Edit->SetFormatDecimal(Case.FormatDecimal);
        Edit->Setup(Number, TV_REAL_NUMBER);
        EXPECT_EQ(Edit->text(), QString::fromLatin1(Case.Shown));
        Focus(Edit);
        Leave();
        EXPECT_DOUBLE_EQ(Number, Case.Value);
        Edit->Disconnect();
    }
    // The converter itself keeps the precision it is given.
    double Plain = 29.725;
    EXPECT_EQ(ValueToText(TtvBinding(Plain), TV_REAL_NUMBER, 0, 3), QStringLiteral("30.000"));
}

TEST_F(EditTest, ADecimalCommaLocaleReadsBothSeparators)
{
    QLocale::setDefault(QLocale(QLocale::German));
    double Fee = 1.0;
    Edit->SetFormatNumber(8);
    Edit->SetFormatDecimal(2);
    Edit->Setup(Fee, TV_REAL_NUMBER);
    EXPECT_EQ(Edit->text(), QStringLiteral("1,00"));
    Retype(QStringLiteral("2.5"));
    EXPECT_DOUBLE_EQ(Fee, 2.5);
    EXPECT_EQ(Edit->text(), QStringLiteral("2,50"));
    Retype(QStringLiteral("3,25"));
    EXPECT_DOUBLE_EQ(Fee, 3.25);
    EXPECT_EQ(Edit->text(), QStringLiteral("3,25"));
    // Leaving the shown text as it is stores the same value again.
    Focus(Edit);
    Leave();
    EXPECT_DOUBLE_EQ(Fee, 3.25);
    EXPECT_EQ(BeepCount, 0);
}

TEST_F(EditTest, DisallowNullPutsTheEntryTextBack)
{
    QString Name = QStringLiteral("Smith");
    Edit->SetDisallowNull(true);
    Edit->SetDoNotUseCaseConversion(true);
    Edit->Setup(Name, TV_LONG_STRING);
    QSignalSpy Exits(Edit, &TtvEdit::Exited);
    Retype(QStringLiteral("   "));
    EXPECT_EQ(Edit->text(), QStringLiteral("Smith"));
    EXPECT_EQ(Name, QStringLiteral("Smith"));
    EXPECT_EQ(Form->Changes, 0);
    EXPECT_EQ(Exits.count(), 0);

    Edit->SetDisallowNull(false);
    Retype(QStringLiteral("   "));
    EXPECT_EQ(Name, QStringLiteral("   "));
    EXPECT_EQ(Edit->text(), QString());  // trailing blanks are not shown
    EXPECT_EQ(Form->Changes, 1);
    EXPECT_EQ(Exits.count(), 1);
}

TEST_F(EditTest, TextsGoThroughCaseConversionUnlessTheEditSaysNot)
{
    QString Name;
    Edit->Setup(Name, TV_LONG_STRING);
    Retype(QStringLiteral("mary o'brien"));
    EXPECT_EQ(Name, QStringLiteral("Mary O'Brien"));
    EXPECT_EQ(Edit->text(), QStringLiteral("Mary O'Brien"));
    Edit->SetDoNotUseCaseConversion(true);
    Retype(QStringLiteral("mary"));
    EXPECT_EQ(Name, QStringLiteral("mary"));
}

// The case the settings ask for goes into what the user typed: an edit passed through with its
// text as it was shown keeps that text as it is and reports nothing.
TEST_F(EditTest, ATextLeftAsShownKeepsItsCaseAndIsNoChange)
{
    const QString Shown = QStringLiteral("New preferences: 09:13:00 15 Dec 2026");
    QString Description = Shown;
    Edit->Setup(Description, TV_LONG_STRING);
    Focus(Edit);
    Leave();
    EXPECT_EQ(Description, Shown);
    EXPECT_EQ(Edit->text(), Shown);
    EXPECT_EQ(Form->Changes, 0);
    EXPECT_FALSE(Edit->HasChanged());
    // Enter stores the same way.
    Focus(Edit);
    QTest::keyClick(Edit, Qt::Key_Return);
    EXPECT_EQ(Description, Shown);
    EXPECT_EQ(Form->Changes, 0);
    // Typed into, the whole text takes the case, and that is a change.
    Focus(Edit);
    Edit->end(false);
    QTest::keyClicks(Edit, QStringLiteral(" club day"));
    Leave();
    EXPECT_EQ(Description, QStringLiteral("New Preferences: 09:13:00 15 Dec 2026 Club Day"));
    EXPECT_EQ(Edit->text(), Description);
    EXPECT_EQ(Form->Changes, 1);
}

TEST_F(EditTest, EveryWriteBackThatDiffersFromTheEntryIsReported)
{
    int32_t Laps = 10;
    Edit->Setup(Laps, TV_INTEGER_NUMBER);
    Focus(Edit);
    Leave();
    EXPECT_EQ(Form->Changes, 0);
    Retype(QStringLiteral("11"));
    EXPECT_EQ(Form->Changes, 1);
    EXPECT_EQ(Form->LastChanged, Edit);
    // The entry value is taken at Setup only: leaving again reports again.
    Focus(Edit);
    Leave();
    EXPECT_EQ(Form->Changes, 2);
    EXPECT_TRUE(Edit->HasChanged());
    // Back to the entry text: nothing to report.
    Retype(QStringLiteral("10"));
    EXPECT_EQ(Form->Changes, 2);
    EXPECT_FALSE(Edit->HasChanged());
}

TEST_F(EditTest, AReadOnlyOwnerRefusesEveryKeySilently)
{
    Form->ReadOnly = true;
    int32_t Laps = 10;
    QString Name = QStringLiteral("Smith");
    Edit->Setup(Laps, TV_INTEGER_NUMBER);
    Focus(Edit);
    Edit->end(false);
    QTest::keyClicks(Edit, QStringLiteral("5a"));
    QTest::keyClick(Edit, Qt::Key_Backspace);
    QTest::keyClick(Edit, Qt::Key_Delete);
    QTest::keyClick(Edit, Qt::Key_Home);
    QTest::keyClick(Edit, Qt::Key_Delete);
    QTest::keyClick(Edit, Qt::Key_Return);
    EXPECT_EQ(Edit->text(), QStringLiteral("10"));
    Leave();
    EXPECT_EQ(Laps, 10);
    EXPECT_EQ(BeepCount, 0);
    EXPECT_EQ(Form->Changes, 0);

    Edit->Setup(Name, TV_LONG_STRING);
    Type(Edit, QStringLiteral("x"));
    Leave();
    EXPECT_EQ(Name, QStringLiteral("Smith"));
}

TEST_F(EditTest, PastedTextMustBeANumberInANumberEdit)
{
    int32_t Laps = 0;
    Edit->Setup(Laps, TV_INTEGER_NUMBER);
    Edit->clear();
    QGuiApplication::clipboard()->setText(QStringLiteral("12ab"));
    Focus(Edit);
    QTest::keyClick(Edit, Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(Edit->text(), QString());
    QGuiApplication::clipboard()->setText(QStringLiteral("34"));
    QTest::keyClick(Edit, Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(Edit->text(), QStringLiteral("34"));
    Leave();
    EXPECT_EQ(Laps, 34);
}

// A number no double can hold must never reach the value: stored, its infinity would be
// written where no reader takes it back, losing the rest of the file.
TEST_F(EditTest, ANumberBeyondTheRangeOfDoublesIsRefused)
{
    double Fee = 7.5;
    TResizeDouble Fees(0.0);
    Fees.SetValue(2, 4.25);
    Edit->SetFormatNumber(8);
    Edit->SetFormatDecimal(2);
    Edit->Setup(Fee, TV_REAL_NUMBER);
    for (const char* Pasted : {"9e999", "-1E400", "0e999"}) {
        Edit->clear();
        QGuiApplication::clipboard()->setText(QString::fromLatin1(Pasted));
        Focus(Edit);
        QTest::keyClick(Edit, Qt::Key_V, Qt::ControlModifier);
        EXPECT_EQ(Edit->text(), QString()) << Pasted;
        Leave();
        EXPECT_TRUE(std::isfinite(Fee)) << Pasted;
    }
    QGuiApplication::clipboard()->setText(QStringLiteral("1e3"));
    Focus(Edit);
    Edit->selectAll();
    QTest::keyClick(Edit, Qt::Key_V, Qt::ControlModifier);
    Leave();
    EXPECT_DOUBLE_EQ(Fee, 1000.0) << "a number within range still pastes";

    // Set from outside the keyboard, such a text stores nothing infinite either: it reads as no
    // number at all, in a plain value and in an array element.
    for (const char* Text : {"9e999", "1.-5", "0e999"}) {
        Edit->Setup(Fee, TV_REAL_NUMBER);
        Edit->SetValue(QString::fromLatin1(Text));
        EXPECT_DOUBLE_EQ(Fee, 0.0) << Text;
        Fee = 7.5;
        Edit->Setup(TtvBinding(Fees, 2), TV_REAL_NUMBER);
        Edit->SetValue(QString::fromLatin1(Text));
        EXPECT_DOUBLE_EQ(Fees.GetValue(2), 0.0) << Text;
        Fees.SetValue(2, 4.25);
    }
}

class TGridStandIn : public TtvCellEditorHost {
public:
    void CellEditorClosed(QWidget* Editor) override { Closed << Editor; }
    QList<QWidget*> Closed;
};

TEST_F(EditTest, AfterAWriteBackTheGridAndTheFormsExitHandlerAreTold)
{
    QString Name;
    TGridStandIn Grid;
    Edit->SetStringGridControl(&Grid);
    Edit->SetHideOnExit(true);
    Edit->Setup(Name, TV_LONG_STRING);
    QSignalSpy Exits(Edit, &TtvEdit::Exited);
    Retype(QStringLiteral("Ann"));
    EXPECT_EQ(Name, QStringLiteral("Ann"));
    EXPECT_FALSE(Edit->isVisible());
    ASSERT_EQ(Grid.Closed.size(), 1);
    EXPECT_EQ(Grid.Closed.first(), Edit);
    ASSERT_EQ(Exits.count(), 1);
    EXPECT_EQ(Exits.first().first().value<QObject*>(), Edit);
}

// A form that redraws (binds its edits afresh) as soon as editing ends must find the typed text
// already stored, however the edit was left.
TEST_F(EditTest, ATextIsStoredBeforeEditingEndsHoweverTheEditIsLeft)
{
    const QList<std::pair<const char*, std::function<void()>>> Ways = {
        {"Tab", [this] { QTest::keyClick(Edit, Qt::Key_Tab); }},
        {"click", [this] { QTest::mouseClick(Other, Qt::LeftButton); }},
        {"Return", [this] { QTest::keyClick(Edit, Qt::Key_Return); }},
    };
    for (const auto& [Way, LeaveEdit] : Ways) {
        SCOPED_TRACE(Way);
        QString Club = QStringLiteral("Old");
        Edit->Setup(Club, TV_LONG_STRING);
        QString SeenWhenEditingEnded;
        const QMetaObject::Connection Redraw = QObject::connect(Edit, &QLineEdit::editingFinished, Form, [&] {
            SeenWhenEditingEnded = Club;
            Edit->Setup(Club, TV_LONG_STRING);
        });
        Focus(Edit);
        Edit->selectAll();
        QTest::keyClicks(Edit, QStringLiteral("Hill"));
        LeaveEdit();
        Leave();
        QObject::disconnect(Redraw);
        EXPECT_EQ(Club, QStringLiteral("Hill"));
        EXPECT_EQ(Edit->text(), QStringLiteral("Hill"));
        if (!SeenWhenEditingEnded.isEmpty()) {
            EXPECT_EQ(SeenWhenEditingEnded, QStringLiteral("Hill"));
        }
    }
}

TEST_F(EditTest, FlushAndDisconnectDropTheWriteBack)
{
    QString Name = QStringLiteral("Ann");
    Edit->Setup(Name, TV_LONG_STRING);
    Edit->Flush();
    EXPECT_FALSE(Edit->isVisible());
    Edit->show();
    Type(Edit, QStringLiteral("x"));
    Leave();
    EXPECT_EQ(Name, QStringLiteral("Ann"));

    Edit->Setup(Name, TV_LONG_STRING);
    TtvBinding Binding;
    int Index1 = 0;
    Edit->GetAddress(Binding, Index1);
    EXPECT_EQ(Binding, TtvBinding(Name));
    EXPECT_EQ(Index1, -1);
    Edit->Disconnect();
    Edit->setText(QStringLiteral("Bob"));
    Edit->Close();
    EXPECT_EQ(Name, QStringLiteral("Ann"));
}

// An edit dropped (Escape in a cell) shows what is stored again: a window's OK that writes its
// edits back afterwards stores what the user sees, not the text dropped.
TEST_F(EditTest, ADroppedEditShowsAndKeepsWhatIsStored)
{
    double Fee = 12.57;
    Edit->SetFormatDecimal(2);
    Edit->Setup(Fee, TV_REAL_NUMBER);
    Focus(Edit);
    Edit->selectAll();
    Type(Edit, QStringLiteral("3"));
    Edit->Flush();
    EXPECT_EQ(Edit->text(), QStringLiteral("12.57"));
    Edit->Close();
    EXPECT_DOUBLE_EQ(Fee, 12.57);
}

TEST_F(EditTest, AnUnboundSetupIsLoggedAndBindsNothing)
{
    const TScopedSeam Log(EditLog, CatchLogLine);
    Edit->setText(QStringLiteral("left"));
    Edit->Setup(TtvBinding(), TV_LONG_STRING);
    EXPECT_TRUE(LoggedLines.contains(QStringLiteral("tvEdit.Setup|=== ERROR data address is Nil")));
    Edit->Close();
    EXPECT_EQ(Edit->text(), QStringLiteral("left"));

    int32_t Laps = 1;
    Edit->Setup(Laps, TV_INTEGER_NUMBER);
    Type(Edit, QStringLiteral("7"));
    Leave();
    EXPECT_TRUE(LoggedLines.contains(QStringLiteral("Entering proc|TtvEdit.KeyPressed,LapsEdit,7")));
    EXPECT_TRUE(LoggedLines.contains(QStringLiteral("Exiting proc|TtvEdit.Close,LapsEdit")));
}

TEST_F(EditTest, TheKeysOfAHiddenEntryAreNotLogged)
{
    const TScopedSeam Log(EditLog, CatchLogLine);
    QString Password;
    Edit->setEchoMode(QLineEdit::Password);
    Edit->SetDoNotUseCaseConversion(true);
    Edit->Setup(Password, TV_LONG_STRING);
    Type(Edit, QStringLiteral("q9"));
    Leave();
    EXPECT_EQ(Password, QStringLiteral("q9"));
    const QString Logged = LoggedLines.join(QLatin1Char('\n'));
    EXPECT_EQ(Logged.count(QStringLiteral("TtvEdit.KeyPressed,LapsEdit,*")), 2);
    EXPECT_FALSE(Logged.contains(QStringLiteral(",q"))) << qPrintable(Logged);
    EXPECT_FALSE(Logged.contains(QStringLiteral(",9"))) << qPrintable(Logged);
}

// An edit let go of its variable (a record about to be replaced) neither reads nor writes it when
// it loses the focus afterwards: the variable may already be gone.
TEST_F(EditTest, LetGoOfItsVariableTheEditLeavesItAlone)
{
    auto Description = std::make_unique<QString>(QStringLiteral("Club set"));
    Edit->Setup(TtvBinding(*Description), TV_LONG_STRING);
    Focus(Edit);
    QTest::keyClicks(Edit, QStringLiteral(" two"));
    Edit->Release();
    EXPECT_EQ(*Description, QStringLiteral("Club set"));
    Description.reset();
    Leave();
    EXPECT_EQ(Edit->text(), QStringLiteral("Club set two"));
    QString Next = QStringLiteral("New set");
    Edit->Setup(TtvBinding(Next), TV_LONG_STRING);
    EXPECT_EQ(Edit->text(), Next);
}

} // namespace
