/*
 * Drives the popup dialogs as a user would and checks what they show, return and log. A modal
 * popup blocks in its own event loop, so a test first queues its actions with WhenDialogShown and
 * then calls the popup; the queued lambda copies what it sees into locals and presses a button,
 * and the checks follow once the popup has returned. The fixture routes the dialog log into
 * DialogLog and demands that no dialog is left open. The later tests with TScriptedDialogs get
 * their answers from a script instead of the screen.
 */
#include "kit/tvCustomDialogForm.h"
#include "kit/tvDialogs.h"
#include "kit/tvTranslation.h"
#include "support/TestSupport.h"

#include <QApplication>
#include <QImage>
#include <QLabel>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QScrollBar>
#include <QTest>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextEdit>
#include <QTimer>
#include <QWindow>

#include <functional>
#include <gtest/gtest.h>

namespace {

struct TLogRecord {
    QString Name;
    QString Text;
};
// Global because the capture routine is a plain function with no object to write to. SetUp empties
// it, so a record of an earlier test cannot satisfy Logged.
QList<TLogRecord> DialogLog;
void DialogsCaptureLog(const QString& Name, const QString& Text) { DialogLog.append({Name, Text}); }

// Both fields must match exactly; the place in the log and the number of repeats do not count.
bool Logged(const QString& Name, const QString& Text)
{
    return std::any_of(DialogLog.cbegin(), DialogLog.cend(),
                       [&](const TLogRecord& Record) { return Record.Name == Name && Record.Text == Text; });
}

// The active modal dialog goes first because topLevelWidgets() promises no order: with a lock
// dialog and a question both open, the question is the one to answer.
TCustomDialogForm* ShownDialog()
{
    if (auto* Modal = qobject_cast<TCustomDialogForm*>(QApplication::activeModalWidget()); Modal && Modal->isVisible())
        return Modal;
    const auto Windows = QApplication::topLevelWidgets();
    for (QWidget* Window : Windows) {
        if (auto* Dialog = qobject_cast<TCustomDialogForm*>(Window); Dialog && Dialog->isVisible())
            return Dialog;
    }
    return nullptr;
}

// Runs Action on the dialog the code under test shows next, from the dialog's own loop. When no
// dialog comes, the test fails; a dialog that came anyway is aborted so that the test ends.
void WhenDialogShown(std::function<void(TCustomDialogForm*)> Action, int Tries = 100)
{
    // A zero timer fires on the next turn of whatever event loop runs, here the dialog's own. Each
    // miss queues a new look, so the default of 100 allows 101 looks before the failure. Action is
    // copied into the lambda since this function returns long before the timer fires; locals the
    // action captures by reference must live until the popup returns.
    QTimer::singleShot(0, [Action, Tries] {
        if (TCustomDialogForm* Dialog = ShownDialog()) {
            Action(Dialog);
        } else if (Tries > 0) {
            WhenDialogShown(Action, Tries - 1);
        } else {
            ADD_FAILURE() << "no dialog was shown";
        }
    });
}

void Click(QWidget* Control) { QTest::mouseClick(Control, Qt::LeftButton, {}, Control->rect().center()); }

// deleteLater() waits for an event loop to take control again, and a test body has none running.
// Sending the pending deletions by hand lets a QPointer show at once whether a dialog was freed.
void FlushDeletes() { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }

QTextCharFormat HeaderFormatAt(TCustomDialogForm* Dialog, const QString& Word)
{
    QTextCursor Cursor(Dialog->HeaderRichEdit->document());
    // One past the first letter, since charFormat() describes the character before the cursor.
    // Word must occur in the header: a missing one gives index -1, hence position 0 and the format
    // at the start of the text.
    Cursor.setPosition(int(Dialog->HeaderRichEdit->toPlainText().indexOf(Word)) + 1);
    return Cursor.charFormat();
}

class DialogsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The scale and the task-bar switch are globals that some tests change, so each test
        // starts from the same values.
        DialogScaleFactor = 1.0;
        DialogsOnTaskbar = true;
        DialogLog.clear();
    }
    void TearDown() override
    {
        FlushDeletes();
        EXPECT_EQ(ShownDialog(), nullptr) << "a dialog was left open";
        DialogScaleFactor = 1.0;
    }

    // Google Test builds a new fixture object for each test, so the capture is in place before
    // SetUp runs and lasts until after TearDown.
    const TScopedSeam<TLogRoutine> Log{CustomDialogLog, DialogsCaptureLog};
};

} // namespace

TEST_F(DialogsTest, MessageDialogsShowTheirIconCaptionAndOkOnly)
{
    const struct {
        std::function<void(const QString&)> Popup;
        const char* Caption;
        // A pointer to member lets one loop body look at a different label in each case.
        QLabel* TCustomDialogForm::*Icon;
        const char* LogText;
    } Cases[] = {
        {PopupOk, "Information", &TCustomDialogForm::ImageInfo, "PopupOk, Race saved"},
        {PopupError, "Error", &TCustomDialogForm::ImageError, "PopupError, Race saved"},
        {PopupWarning, "Warning", &TCustomDialogForm::ImageWarning, "PopupWarning, Race saved"},
    };
    for (const auto& Case : Cases) {
        QString Caption, Header;
        bool IconShown = false, CancelHidden = false, OkLaidOut = false;
        // Becomes null by itself when the dialog is deleted, which the last check of each pass
        // relies on.
        QPointer<TCustomDialogForm> Shown;
        WhenDialogShown([&](TCustomDialogForm* Dialog) {
            Shown = Dialog;
            Caption = Dialog->windowTitle();
            Header = Dialog->HeaderRichEdit->toPlainText();
            IconShown = (Dialog->*Case.Icon)->isVisible();
            CancelHidden = !Dialog->CancelButton->isVisible();
            const QRect Ok = Dialog->OKButton->geometry();
            // QRect::bottom() is top plus height minus 1, hence the added 1 before the margin of
            // 10. A button at top 100 with height 22 has bottom 121 and asks for a client height
            // of 132.
            OkLaidOut = Ok.left() == 10 && Ok.bottom() + 1 + 10 == Dialog->ClientHeight() &&
                        Ok.top() >= Dialog->HeaderRichEdit->geometry().bottom();
            Click(Dialog->OKButton);
        });
        Case.Popup(QStringLiteral("Race {bsaved}b"));
        EXPECT_EQ(Caption, Case.Caption);
        EXPECT_EQ(Header, "Race saved");
        EXPECT_TRUE(IconShown) << Case.Caption;
        EXPECT_TRUE(CancelHidden) << Case.Caption;
        EXPECT_TRUE(OkLaidOut) << Case.Caption;
        // The log keeps the message as passed in, markers included, while the table holds the
        // plain wording, so the markers are put back before comparing.
        EXPECT_TRUE(Logged("Entering proc", QString::fromUtf8(Case.LogText).replace("Race saved", "Race {bsaved}b")));
        FlushDeletes();
        EXPECT_TRUE(Shown.isNull()) << "a popup frees itself when closed";
    }
    EXPECT_TRUE(Logged("Exiting proc", "PopupError, Race {bsaved}b"));
}

TEST_F(DialogsTest, HostileNamesAreShownLiterally)
{
    const QString Name = QStringLiteral("<img src=\"x\" onerror=1> <b>Bold</b> &amp; Smith & Sons");
    QString Header;
    // Starts as true so that the test fails if the lambda never gets to look.
    bool AnyBold = true;
    WhenDialogShown([&](TCustomDialogForm* Dialog) {
        Header = Dialog->HeaderRichEdit->toPlainText();
        // The word between the b tags would be bold if the header took its text as HTML.
        AnyBold = HeaderFormatAt(Dialog, "Bold").fontWeight() == QFont::Bold;
        Click(Dialog->OKButton);
    });
    PopupWarning(QStringLiteral("Unknown driver: ") + Name);
    EXPECT_EQ(Header, QStringLiteral("Unknown driver: ") + Name);
    EXPECT_FALSE(AnyBold);
}

TEST_F(DialogsTest, KeysEscapeDoesNothingEnterPressesTheFocusedButton)
{
    bool StillOpenAfterEscape = false;
    QWidget* Focused = nullptr;
    QPushButton* Yes = nullptr;
    WhenDialogShown([&](TCustomDialogForm* Dialog) {
        Focused = Dialog->focusWidget();
        Yes = Dialog->OKButton;
        QTest::keyClick(Dialog, Qt::Key_Escape);
        StillOpenAfterEscape = Dialog->isVisible();
        // Focus moves to the No button before Enter, so a false answer proves that Enter presses
        // the focused button and not Yes, which had the focus at first.
        Dialog->CancelButton->setFocus();
        QTest::keyClick(Dialog->CancelButton, Qt::Key_Return);
    });
    EXPECT_FALSE(PopupAskYesNo("Delete", "Delete the race?"));
    // The dialog has closed by now, so the two pointers are only compared, never followed.
    EXPECT_EQ(Focused, Yes);
    EXPECT_TRUE(StillOpenAfterEscape);
}

TEST_F(DialogsTest, AskYesNoAnswersWithTheButtonPressed)
{
    for (const bool PressYes : {true, false}) {
        QString YesText, NoText, Caption;
        WhenDialogShown([&](TCustomDialogForm* Dialog) {
            YesText = Dialog->OKButton->text();
            NoText = Dialog->CancelButton->text();
            Caption = Dialog->windowTitle();
            EXPECT_TRUE(Dialog->ImageQuestion->isVisible());
            Click(PressYes ? Dialog->OKButton : Dialog->CancelButton);
        });
        // The same question runs once for each button, so a fixed answer would fail one of the
        // passes.
        EXPECT_EQ(PopupAskYesNo("Delete", "Delete the race?"), PressYes);
        EXPECT_EQ(YesText, "Yes");
        EXPECT_EQ(NoText, "No");
        EXPECT_EQ(Caption, "Delete");
        EXPECT_TRUE(Logged("PopupAskYesNo", PressYes ? "Result: True" : "Result: False"));
    }
    // Caption and text are logged with a comma and no blank between them.
    EXPECT_TRUE(Logged("Entering proc", "PopupAskYesNo, Delete,Delete the race?"));
}

TEST_F(DialogsTest, AskButtonsReturnsMinusThePositionOfThePressedButton)
{
    // Empty names count as buttons: "One,Two," makes three, and pressing the unnamed third returns
    // -3. Dropping empty names would shift the positions of the buttons after them.
    const struct {
        const char* Buttons;
        int Press;  // 1-based
        QStringList Captions;
    } Cases[] = {
        {"One,Two,Three", 2, {"One", "Two", "Three"}},
        {"One,Two,", 3, {"One", "Two", ""}},
        {"Save,,Discard changes", 1, {"Save", "", "Discard changes"}},
    };
    for (const auto& Case : Cases) {
        QStringList Captions;
        bool SameWidthAtRight = true, Stacked = true, OkCancelHidden = false, HeaderFocused = false;
        WhenDialogShown([&](TCustomDialogForm* Dialog) {
            OkCancelHidden = Dialog->OKButton->isHidden() && Dialog->CancelButton->isHidden();
            // With a list of buttons the focus starts in the message, so no button is preselected.
            HeaderFocused = Dialog->focusWidget() == Dialog->HeaderRichEdit;
            int Top = 0;
            for (QPushButton* Button : std::as_const(Dialog->tvButtons)) {
                Captions.append(Button->text());
                // Buttons share the width of the first one and end 10 short of the right edge of
                // the client area.
                SameWidthAtRight &= Button->width() == Dialog->tvButtons.first()->width() &&
                                    Button->x() + Button->width() + 10 == Dialog->ClientWidth();
                // Top carries the y of the previous button, so each must start lower than the one
                // before, and the last must still end inside the dialog.
                Stacked &= Button->y() > Top && Button->geometry().bottom() < Dialog->ClientHeight();
                Top = Button->y();
            }
            Click(Dialog->tvButtons.at(Case.Press - 1));
        });
        EXPECT_EQ(PopupAskButtons("Save", "The race has changed", Case.Buttons, 0, 0, 0, QString()), -Case.Press)
            << Case.Buttons;
        EXPECT_EQ(Captions, Case.Captions);
        EXPECT_TRUE(SameWidthAtRight) << Case.Buttons;
        EXPECT_TRUE(Stacked) << Case.Buttons;
        EXPECT_TRUE(OkCancelHidden);
        EXPECT_TRUE(HeaderFocused);
        EXPECT_TRUE(Logged("PopupAskButtons", "Result: " + QString::number(-Case.Press)));
    }
}

TEST_F(DialogsTest, AbortMessageEndsAModalQuestion)
{
    // The abort comes from inside the modal loop and ends it without a button. Its result cannot
    // be mistaken for a button, as those are negative.
    WhenDialogShown([](TCustomDialogForm* Dialog) { PostDialogAbort(Dialog); });
    EXPECT_EQ(PopupAskButtons("Race", "Start?", "Start,Wait"), mrAbort);
}

TEST_F(DialogsTest, AskRadioGivesTheChoiceAndTellsWhetherCancelEndedIt)
{
    // Cancel does not discard the choice: picking index 1 of "A,B,C" and pressing Cancel still
    // returns 1. Only the flag tells the two endings apart, which is why both are checked.
    const struct {
        const char* Choices;
        int Pick;  // -1: leave the first chosen
        bool PressCancel;
        int Result;
    } Cases[] = {
        {"Only", -1, false, 0},
        {"Only", -1, true, 0},
        {"A,B,C", 2, false, 2},
        {"A,B,C", 1, true, 1},
    };
    // A second window, to see that the question disables the rest of the program while it is open
    // and enables it again afterwards.
    QWidget Other;
    Other.show();
    for (const auto& Case : Cases) {
        bool OtherLocked = false, FirstChosen = false;
        WhenDialogShown([&](TCustomDialogForm* Dialog) {
            OtherLocked = !Other.isEnabled();
            FirstChosen = Dialog->tvRadio.first()->isChecked();
            if (Case.Pick >= 0) {
                QRadioButton* Radio = Dialog->tvRadio.at(Case.Pick);
                // Clicks near the left edge, on the round mark. A radio button reacts only on its
                // mark and text, and the centre of a wide one may lie beyond both.
                QTest::mouseClick(Radio, Qt::LeftButton, {}, QPoint(8, Radio->height() / 2));
            }
            Click(Case.PressCancel ? Dialog->CancelButton : Dialog->OKButton);
        });
        // Preset to the opposite of the expected value, so the call has to write the flag in both
        // cases.
        bool Cancelled = !Case.PressCancel;
        EXPECT_EQ(PopupAskRadio("Printer", "Choose", Case.Choices, &Cancelled), Case.Result) << Case.Choices;
        EXPECT_EQ(Cancelled, Case.PressCancel) << Case.Choices;
        EXPECT_TRUE(OtherLocked);
        EXPECT_TRUE(FirstChosen);
        EXPECT_TRUE(Other.isEnabled()) << "the lock ends with the question";
        // The radio question logs its result under the name PopupAskCheck.
        EXPECT_TRUE(Logged("PopupAskCheck", "Result: " + QString::number(Case.Result)));
    }
}

TEST_F(DialogsTest, AskListGivesTheChosenItemOnlyWhenOkEndsIt)
{
    const struct {
        int Pick;  // -1: choose nothing
        bool PressCancel;
        int Result;
    } Cases[] = {{1, false, 1}, {-1, false, -1}, {0, true, -1}};
    // Unlike the radio question, Cancel drops the choice: row 0 picked and then cancelled gives
    // -1, the same as OK with nothing picked.
    for (const auto& Case : Cases) {
        QRect Geometry;
        int Width = 0;
        QStringList Shown;
        WhenDialogShown([&](TCustomDialogForm* Dialog) {
            auto* List = Dialog->findChild<QListWidget*>();
            ASSERT_NE(List, nullptr);
            Geometry = List->geometry();
            Width = Dialog->ClientWidth();
            for (int Row = 0; Row < List->count(); ++Row)
                Shown << List->item(Row)->text();
            if (Case.Pick >= 0)
                List->setCurrentRow(Case.Pick);
            Click(Case.PressCancel ? Dialog->CancelButton : Dialog->OKButton);
        });
        // The three numbers are the client width of the dialog and the width and height of the
        // list, as the checks below show.
        EXPECT_EQ(PopupAskList("Rollback Data: Race Entries", "Select", {"newest", "oldest"}, 400, 380, 100), Case.Result);
        EXPECT_EQ(Shown, QStringList({"newest", "oldest"}));
        EXPECT_EQ(Geometry.left(), 10);
        EXPECT_EQ(Geometry.size(), QSize(380, 100));
        EXPECT_EQ(Width, 400);
        EXPECT_TRUE(Logged("PopupAskList", "Result: " + QString::number(Case.Result)));
    }
}

TEST_F(DialogsTest, RadioChoicesAreShownAsTheyStand)
{
    QString Text;
    bool NoShortcut = false;
    WhenDialogShown([&](TCustomDialogForm* Dialog) {
        Text = Dialog->tvRadio.first()->text();
        NoShortcut = Dialog->tvRadio.first()->shortcut().isEmpty();
        Click(Dialog->OKButton);
    });
    PopupAskRadio("Club", "Choose", "Smith & Sons,<b>x</b>");
    // Qt takes a single ampersand in a button text as a shortcut mark and draws a doubled one as
    // one character, so the doubled form is what shows "Smith & Sons".
    EXPECT_EQ(Text, "Smith && Sons");
    EXPECT_TRUE(NoShortcut);
}

TEST_F(DialogsTest, LongMessageIsCutToHalfTheScreenWithAScrollBar)
{
    QStringList Lines;
    // Enough lines to be taller than half of a usual screen, so the limit has to take effect.
    for (int Line = 1; Line <= 300; ++Line)
        Lines.append(QStringLiteral("Missing or corrupt hits data in file: %1").arg(Line));
    int HeaderHeight = 0, Limit = 0, ScrollRange = 0;
    bool FitsOnScreen = false;
    WhenDialogShown([&](TCustomDialogForm* Dialog) {
        HeaderHeight = Dialog->HeaderRichEdit->height();
        Limit = Dialog->HeaderHeightLimit();
        ScrollRange = Dialog->HeaderRichEdit->verticalScrollBar()->maximum();
        FitsOnScreen = Dialog->ClientHeight() < Dialog->screen()->geometry().height();
        Click(Dialog->OKButton);
    });
    PopupError(Lines.join("\r\n"));
    EXPECT_EQ(HeaderHeight, Limit);
    // Half the screen height, rounded: 1080 gives 540 and 1081 gives 541.
    EXPECT_EQ(Limit, int(std::lround(QGuiApplication::primaryScreen()->geometry().height() / 2.0)));
    // A maximum above zero means that there is text below the visible part to scroll to.
    EXPECT_GT(ScrollRange, 0);
    EXPECT_TRUE(FitsOnScreen);
}

TEST_F(DialogsTest, ScaleFactorEnlargesDialogsAndMovesModalOnesToTheCorner)
{
    DialogScaleFactor = 1.5;
    {
        TCustomDialogForm Fresh;
        // 420 by 180 is 1.5 times 280 by 120. In the same way the buttons are 1.5 times 100 by 22
        // and the icon 1.5 times 32 by 32.
        EXPECT_EQ(Fresh.ClientWidth(), 420);
        EXPECT_EQ(Fresh.ClientHeight(), 180);
        EXPECT_EQ(Fresh.OKButton->size(), QSize(150, 33));
        EXPECT_EQ(Fresh.CancelButton->size(), QSize(150, 33));
        EXPECT_EQ(Fresh.ImageInfo->size(), QSize(48, 48));
        // This dialog lives on the stack, so it must not delete itself when closed.
        Fresh.SetFreeOnClose(false);
    }
    QPoint ModalPlace;
    WhenDialogShown([&](TCustomDialogForm* Dialog) {
        ModalPlace = Dialog->pos();
        Click(Dialog->OKButton);
    });
    PopupOk("Big");
    EXPECT_EQ(ModalPlace, QPoint(10, 10));

    TCustomDialogForm* Lock = PopupLock("Working", false);
    const QRect Screen = Lock->screen()->geometry();
    // A lock dialog is centred even when enlarged. Halving odd sizes in whole numbers can lose a
    // pixel, hence the tolerance of 1.
    EXPECT_LE(std::abs(Lock->x() + Lock->width() / 2 - Screen.width() / 2), 1);
    EXPECT_LE(std::abs(Lock->y() + Lock->height() / 2 - Screen.height() / 2), 1);
    Lock->CloseLock();
}

TEST_F(DialogsTest, UnknownIconCodeShowsTheInformationIcon)
{
    TCustomDialogForm Dialog;
    Dialog.SetFreeOnClose(false);
    Dialog.SetIcon(0);
    // isHidden() is used because this dialog is never shown: isVisible() would be false for all
    // its labels, whatever SetIcon did.
    EXPECT_FALSE(Dialog.ImageInfo->isHidden());
    for (QLabel* Other : {Dialog.ImageError, Dialog.ImageQuestion, Dialog.ImageWait, Dialog.ImageWarning})
        EXPECT_TRUE(Other->isHidden());
    Dialog.SetIcon(IconWait);
    // Choosing another icon also hides the previous one, so only one shows at a time.
    EXPECT_FALSE(Dialog.ImageWait->isHidden());
    EXPECT_TRUE(Dialog.ImageInfo->isHidden());
}

TEST_F(DialogsTest, LockDialogDisablesTheRestUntilClosed)
{
    QWidget Main;
    Main.show();
    // Closing the lock must enable only the windows that the lock itself disabled; this one checks
    // the difference.
    QWidget AlreadyDisabled;
    AlreadyDisabled.show();
    AlreadyDisabled.setEnabled(false);

    // A QPointer, since closing the lock frees the dialog and the last check looks for that.
    QPointer<TCustomDialogForm> Lock = PopupLock("Copying files", true);
    ASSERT_TRUE(Lock);
    EXPECT_TRUE(Lock->isVisible());
    EXPECT_TRUE(Lock->isEnabled());
    EXPECT_FALSE(Main.isEnabled());
    EXPECT_EQ(Lock->windowTitle(), "Please wait-Copying files");
    EXPECT_TRUE(Lock->ImageWait->isVisible());
    EXPECT_TRUE(Lock->OKButton->isHidden());
    EXPECT_TRUE(Lock->CancelButton->isVisible());

    // The caller attaches Cancel and polls.
    QObject::connect(Lock->CancelButton, &QPushButton::clicked, Lock, [&] { Lock->CancelButtonClick(); });
    // The click only sets Cancelled through the connected handler; the dialog stays up until the
    // caller calls CloseLock().
    Click(Lock->CancelButton);
    EXPECT_TRUE(Lock->Cancelled);
    EXPECT_TRUE(Lock->isVisible()) << "Cancel of a lock dialog only tells the caller";

    Lock->UpdateText("Copying {bfile 2}b of 3");
    EXPECT_EQ(Lock->HeaderRichEdit->toPlainText(), "Copying file 2 of 3");
    Lock->ShowProgressBar();
    Lock->ProgressBar->setRange(0, 3);
    Lock->ProgressBar->setValue(2);
    // With the bar now shown, the layout is done again so that the bar lies between the message
    // and the Cancel button.
    Lock->PositionButtonsAndSize();
    EXPECT_TRUE(Lock->ProgressBar->isVisible());
    EXPECT_GE(Lock->ProgressBar->y(), Lock->HeaderRichEdit->geometry().bottom());
    EXPECT_GT(Lock->CancelButton->y(), Lock->ProgressBar->geometry().bottom());

    Lock->CloseLock();
    EXPECT_TRUE(Main.isEnabled());
    EXPECT_FALSE(AlreadyDisabled.isEnabled()) << "a window disabled before the lock stays so";
    FlushDeletes();
    EXPECT_TRUE(Lock.isNull());
}

TEST_F(DialogsTest, WaitOfALockDialogEndsOnAbortAndLeavesItOpen)
{
    // Built by hand instead of through PopupLock, so that the wait itself can be tested.
    auto* Dialog = new TCustomDialogForm();
    Dialog->SetText("Waiting for the decoder");
    // Posted before the wait begins: the message stays in the queue until the loop of
    // ShowLockAndWait picks it up. Nothing else here would end that wait.
    PostDialogAbort(Dialog);
    EXPECT_EQ(Dialog->ShowLockAndWait(false), mrAbort);
    EXPECT_TRUE(Dialog->isVisible());
    EXPECT_TRUE(Logged("ShowLockAndWait", "Result: 3"));
    Dialog->CloseLock();
}

namespace {
// Globals, because the callback is a plain function. It receives the dialog and its result, and
// the test compares both.
QObject* ClosedSender = nullptr;
int ClosedResult = -1;
void RememberClose(QObject* Sender, int Result)
{
    ClosedSender = Sender;
    ClosedResult = Result;
}
} // namespace

TEST_F(DialogsTest, CloseCallsTheCallbackAndFreesOnlyWhenAsked)
{
    QPointer<TCustomDialogForm> Dialog = new TCustomDialogForm();
    // With this off the test owns the dialog and deletes it at the end.
    Dialog->SetFreeOnClose(false);
    Dialog->SetCallBackOnClose(RememberClose);
    Dialog->SetText("Keep me");
    Dialog->PositionButtonsAndSize();
    WhenDialogShown([](TCustomDialogForm* Shown) { Click(Shown->CancelButton); });
    EXPECT_EQ(Dialog->ShowModal(), mrCancel);
    // Carries out any pending deletion first; without this step a dialog about to be freed would
    // still look alive to the next check.
    FlushDeletes();
    ASSERT_FALSE(Dialog.isNull());
    EXPECT_EQ(ClosedSender, Dialog.data());
    EXPECT_EQ(ClosedResult, mrCancel);
    EXPECT_TRUE(Logged("Entering proc", "CustomDialogForm.FormClose"));
    delete Dialog.data();
}

TEST_F(DialogsTest, PopupDisplayReturnsAtOnceAndClosesOnOk)
{
    PopupDisplay("Results sent");
    // No action is queued beforehand, since PopupDisplay does not block: the dialog is looked up
    // after the call has returned.
    TCustomDialogForm* Shown = ShownDialog();
    ASSERT_NE(Shown, nullptr);
    QPointer<TCustomDialogForm> Display = Shown;
    EXPECT_EQ(Display->windowTitle(), "Information");
    Click(Display->OKButton);
    FlushDeletes();
    EXPECT_TRUE(Display.isNull());
}

TEST_F(DialogsTest, TranslationReachesCaptionsMessagesAndButtons)
{
    QTemporaryDir Folder;
    // The file stores the u umlaut as the single byte fc, while the expected text further down
    // spells it as the UTF-8 bytes c3 bc. Both literals are split there because the letters "fe"
    // that follow would otherwise be read as more hex digits of the escape.
    WriteFileBytes(Folder.filePath("LanguageConversion.dat"),
                   "2018.2.1\r\nWarning===Warnung\r\nCheck the {bbrakes}b===Pr\xfc"
                   "fe die {bBremsen}b\r\nOK===Gut\r\nYes===Ja\r\nDelete===L\xf6schen\r\n");
    LanguageTranslationSetup("2018.2.1", Folder.path());
    QString Caption, Header, OkText, Bold;
    WhenDialogShown([&](TCustomDialogForm* Dialog) {
        Caption = Dialog->windowTitle();
        Header = Dialog->HeaderRichEdit->toPlainText();
        OkText = Dialog->OKButton->text();
        Bold = HeaderFormatAt(Dialog, "Bremsen").fontWeight() == QFont::Bold ? "bold" : "plain";
        Click(Dialog->OKButton);
    });
    // The lookup uses the whole message with its markers, and the markers of the translation then
    // decide what is bold.
    PopupWarning("Check the {bbrakes}b");
    QString YesText, YesNoCaption;
    WhenDialogShown([&](TCustomDialogForm* Dialog) {
        YesText = Dialog->OKButton->text();
        YesNoCaption = Dialog->windowTitle();
        Click(Dialog->OKButton);
    });
    PopupAskYesNo("Delete", "Sure?");
    TranslationActive = false;  // leave the file as it was written
    // The translation lists are shared by the whole program. Left filled, they would give later
    // tests "Warnung" and "Gut" where those expect "Warning" and "OK".
    NativeTexts.clear();
    TranslatedTexts.clear();

    EXPECT_EQ(Caption, "Warnung");
    EXPECT_EQ(Header, QString::fromUtf8("Pr\xc3\xbc" "fe die Bremsen"));
    EXPECT_EQ(Bold, "bold");
    EXPECT_EQ(OkText, "Gut");
    EXPECT_EQ(YesText, "Yes") << "Yes and No are shown as they are";
    EXPECT_EQ(YesNoCaption, QString::fromUtf8("L\xc3\xb6schen"));
}

// A warning with markup as the user sees it: the red text is painted red. With
// TARVEX_DIALOG_PICTURE set to a file name the picture is kept for a look.
TEST_F(DialogsTest, WarningWithMarkupPaintsItsColours)
{
    QImage Picture;
    QRect Header;
    WhenDialogShown([&](TCustomDialogForm* Dialog) {
        // Lets pending layout and paint events run before the picture is taken.
        QCoreApplication::processEvents();
        Picture = Dialog->grab().toImage();
        Header = Dialog->HeaderRichEdit->geometry();
        Click(Dialog->OKButton);
    });
    PopupWarning(QStringLiteral("{bNote}b: the transponder of {rJohn <Smith> & Co}r is not in the "
                                "{gentries}g.\r\n{nCheck the number\r\nCheck the class}n\r\nRace 12 of 40"));
    ASSERT_FALSE(Picture.isNull());
    if (const QString File = qEnvironmentVariable("TARVEX_DIALOG_PICTURE"); !File.isEmpty())
        Picture.save(File);
    int Red = 0, Green = 0;
    const qreal Ratio = Picture.devicePixelRatio();
    // The header geometry is in logical units and the picture in device pixels: with a ratio of 2,
    // a top of 10 means row 20.
    for (int Y = int(Header.top() * Ratio); Y < int(Header.bottom() * Ratio); ++Y) {
        for (int X = int(Header.left() * Ratio); X < int(Header.right() * Ratio); ++X) {
            const QColor Pixel = Picture.pixelColor(X, Y);
            // Each comparison adds 1 or 0. The limits leave room for screen rendering near pure
            // red (255, 0, 0) and the markup green (0, 128, 0), while the pale edge pixels of
            // smoothed letters are left out.
            Red += Pixel.red() > 200 && Pixel.green() < 80 && Pixel.blue() < 80;
            Green += Pixel.green() > 90 && Pixel.red() < 60 && Pixel.blue() < 60;
        }
    }
    EXPECT_GT(Red, 10);
    EXPECT_GT(Green, 10);
}

// ---- The scripted responder ----

TEST_F(DialogsTest, ScriptedResponderAnswersQuestionsInOrder)
{
    // While this object lives, questions take their answers from it in the order given. The
    // optional second argument is a text the question is expected to contain, here "Delete".
    TScriptedDialogs Script;
    Script.Answer(TDialogAnswer::Yes(), "Delete")
        .Answer(TDialogAnswer::Button(2))
        .Answer(TDialogAnswer::RadioCancelled(1));
    PopupOk("Before the questions");  // messages take no answer
    EXPECT_TRUE(PopupAskYesNo("Confirm", "Delete driver <Smith>?"));
    // Button(2) comes back as -2, the same value that pressing the second button of a real dialog
    // gives.
    EXPECT_EQ(PopupAskButtons("Save", "Save changes?", "Save,Discard,Cancel"), -2);
    bool Cancelled = false;
    EXPECT_EQ(PopupAskRadio("Print", "Where to?", "Printer,PDF", &Cancelled), 1);
    EXPECT_TRUE(Cancelled);
    PopupWarning("After");

    EXPECT_TRUE(Script.Failures().isEmpty()) << Script.Failures().join("; ").toStdString();
    EXPECT_EQ(Script.PendingAnswers(), 0);
    // Messages are recorded along with the questions, so PopupOk is request 0 and the yes/no
    // question is request 1.
    ASSERT_EQ(Script.Requests().size(), 5);
    EXPECT_EQ(Script.Requests()[1].Caption, "Confirm");
    EXPECT_EQ(Script.Requests()[2].Items, QStringList({"Save", "Discard", "Cancel"}));
    EXPECT_EQ(Script.Requests()[3].Items, QStringList({"Printer", "PDF"}));
    EXPECT_EQ(Script.Count(TDialogKind::Ok), 1);
    EXPECT_EQ(Script.Count(TDialogKind::Warning), 1);
    EXPECT_EQ(Script.Texts().last(), "After");
    EXPECT_EQ(ShownDialog(), nullptr);
}

TEST_F(DialogsTest, ScriptedResponderNotesWhatWasNotExpected)
{
    TScriptedDialogs Script;
    // The expected word does not occur in the question asked next, which must be noted as the
    // first failure.
    Script.Answer(TDialogAnswer::No(), "Overwrite");
    EXPECT_FALSE(PopupAskYesNo("Confirm", "Delete the race?"));
    bool Cancelled = false;
    // The script has no answer left, so the question counts as aborted: choice 0, the flag set,
    // and a second failure that quotes its text.
    EXPECT_EQ(PopupAskRadio("Print", "Where to?", "Printer,PDF", &Cancelled), 0);
    EXPECT_TRUE(Cancelled) << "an unscripted question is aborted";
    ASSERT_EQ(Script.Failures().size(), 2);
    EXPECT_TRUE(Script.Failures()[0].contains("Overwrite"));
    EXPECT_TRUE(Script.Failures()[1].contains("Where to?"));

    // A script created later takes over from the outer one. With a default answer set, a question
    // without a scripted answer is no failure.
    TScriptedDialogs Inner;
    Inner.SetDefaultAnswer(TDialogAnswer::Yes());
    EXPECT_TRUE(PopupAskYesNo("Confirm", "Again?"));
    EXPECT_TRUE(Inner.Failures().isEmpty());
    EXPECT_EQ(Script.Requests().size(), 2) << "the inner script answers while it lives";
}

TEST_F(DialogsTest, ScriptedLockStillGivesARealDialog)
{
    TScriptedDialogs Script;
    TCustomDialogForm* Lock = PopupLock("Loading", false);
    // The caller goes on to use the returned pointer for updates and closing, so a lock must exist
    // even under a script, which merely records it.
    ASSERT_NE(Lock, nullptr);
    Lock->UpdateText("Loading 2");
    Lock->CloseLock();
    ASSERT_EQ(Script.Count(TDialogKind::Lock), 1);
    EXPECT_EQ(Script.Requests()[0].Caption, "Please wait-Loading");
}

TEST_F(DialogsTest, AssertionFailureTellsTheUserAndReturnsTheCondition)
{
    TScriptedDialogs Script;
    // A condition that holds is passed straight back without telling the user anything.
    EXPECT_TRUE(ShowAssertionFailure("LoadEntries", "Count > 0", true));
    EXPECT_EQ(Script.Requests().size(), 0);
    EXPECT_FALSE(ShowAssertionFailure("LoadEntries", "Count > 0", false));
    ASSERT_EQ(Script.Requests().size(), 1);
    EXPECT_EQ(Script.Requests()[0].Text,
              "Assertion Failed: Caller: LoadEntries\r\nCondition: Count > 0\r\nThis routine has been aborted.");
}

// A box that locks the other windows belongs to the window it blocks, with or without a task-bar
// button of its own: the window manager keeps it above that window however that one is clicked.
TEST_F(DialogsTest, ABoxThatLocksTheOtherWindowsStaysWithTheWindowItBlocks)
{
    QWidget Main;
    Main.show();
    // Main has to be the active window before the lock opens, as the test expects the box to be
    // tied to it.
    QApplication::setActiveWindow(&Main);
    ASSERT_EQ(QApplication::activeWindow(), &Main);
    for (const bool OnTaskbar : {true, false}) {
        DialogsOnTaskbar = OnTaskbar;
        TCustomDialogForm* Lock = PopupLock("Sorting", false);
        // The tie is checked on the native window handles, which exist once the dialog has been
        // shown.
        ASSERT_NE(Lock->windowHandle(), nullptr);
        EXPECT_EQ(Lock->windowHandle()->transientParent(), Main.windowHandle());
        EXPECT_FALSE(Main.isEnabled());
        EXPECT_TRUE(Lock->isEnabled()) << "tied to the locked window, yet usable";
        Lock->CloseLock();
        EXPECT_TRUE(Main.isEnabled());
        // Makes Main active again for the second pass, since the lock dialog that was in front has
        // just closed.
        QApplication::setActiveWindow(&Main);
    }
}
