// Windows the user must read or answer stand above the window that opened them and take the
// input: a window opened from a modal dialog, and an information box left open while the command
// that showed it opens a window of its own.
#include "kit/tvCustomDialogForm.h"
#include "kit/tvDialogs.h"
#include "kit/tvFormScreen.h"
#include "kit/tvModalResult.h"
#include "kit/tvWindowUtilities.h"

#include <QApplication>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QWindow>
#include <gtest/gtest.h>

namespace {

// A plain base form with one button, as the program opens its windows.
TtvFormScreen* AboveTestForm(const QString& Name, bool& Clicked)
{
    auto* Form = new TtvFormScreen;
    Form->setObjectName(Name);
    FinishCreateForm(Form, false, false);
    auto* Button = new QPushButton(QStringLiteral("Close"), Form);
    Button->setObjectName(QStringLiteral("CloseButton"));
    QObject::connect(Button, &QPushButton::clicked, Form, [&Clicked] { Clicked = true; });
    Form->setCentralWidget(Button);
    Form->resize(300, 200);
    return Form;
}

// The top-level dialogs now shown.
QList<TCustomDialogForm*> AboveShownDialogs()
{
    QList<TCustomDialogForm*> Shown;
    for (QWidget* Window : QApplication::topLevelWidgets())
        if (auto* Dialog = qobject_cast<TCustomDialogForm*>(Window); Dialog != nullptr && Dialog->isVisible())
            Shown << Dialog;
    return Shown;
}

// Print Preview opened from the modal print dialog: it stands above the dialog, is the active
// window and its buttons take the mouse while the dialog is still open.
TEST(WindowsAboveTest, AWindowOpenedFromAModalDialogIsAboveItAndTakesTheMouse)
{
    TCustomDialogForm Dialog(nullptr);
    Dialog.setObjectName(QStringLiteral("PrintDialog"));
    QPointer<TtvFormScreen> Opened;
    bool Clicked = false;
    bool Seen = false;
    const TScopedSeam<TModalWindowResponder> Inside(ModalWindowResponder, [&](QWidget& Window) {
        if (&Window != &Dialog)
            return;
        Seen = true;
        ASSERT_EQ(QApplication::activeModalWidget(), &Dialog);
        Opened = AboveTestForm(QStringLiteral("PreviewForm"), Clicked);
        Opened->ShowForm(false, false);
        QCoreApplication::processEvents();
        ASSERT_NE(Opened->windowHandle(), nullptr);
        EXPECT_EQ(Opened->windowHandle()->transientParent(), Dialog.windowHandle());
        EXPECT_EQ(QApplication::activeWindow(), Opened.data());
        // A click that comes through the window system, where a blocked window never sees it.
        auto* Button = Opened->findChild<QPushButton*>(QStringLiteral("CloseButton"));
        QTest::mouseClick(Opened->windowHandle(), Qt::LeftButton, {}, Button->mapTo(Opened, Button->rect().center()));
        EXPECT_TRUE(Clicked);
        delete Opened.data();
        Dialog.SetModalResult(mrCancel);
    });
    Dialog.ShowModal();
    EXPECT_TRUE(Seen);
}

// A dialog asked from inside a modal dialog belongs to it as well.
TEST(WindowsAboveTest, AQuestionAskedFromAModalDialogBelongsToIt)
{
    TCustomDialogForm Dialog(nullptr);
    Dialog.setObjectName(QStringLiteral("OuterDialog"));
    bool Asked = false;
    const TScopedSeam<TDialogResponder> Shown(DialogResponder, [](const TDialogRequest&) { return TDialogAnswer::ShowTheDialog(); });
    const TScopedSeam<TModalWindowResponder> Inside(ModalWindowResponder, [&](QWidget& Window) {
        if (&Window == &Dialog) {
            PopupOk(QStringLiteral("Nothing to print"));
            Dialog.SetModalResult(mrCancel);
            return;
        }
        auto* Question = qobject_cast<TCustomDialogForm*>(&Window);
        ASSERT_NE(Question, nullptr);
        Asked = true;
        QCoreApplication::processEvents();
        ASSERT_NE(Question->windowHandle(), nullptr);
        EXPECT_EQ(Question->windowHandle()->transientParent(), Dialog.windowHandle());
        EXPECT_EQ(QApplication::activeWindow(), Question);
        Question->SetModalResult(mrOk);
    });
    Dialog.ShowModal();
    EXPECT_TRUE(Asked);
}

// A note left open to be read (the test meeting's explanation), then the window the same command
// opens (the setup screen): the note is no window to work in. It belongs to the window worked in as
// it opened (kept above it), and a box raised next belongs to the window the command opened,
// whatever the window system says is active.
TEST(WindowsAboveTest, ANoteLeftOpenToBeReadIsNoWindowToWorkInNorABoxsOwner)
{
    const TScopedSeam<TDialogResponder> Shown(DialogResponder, [](const TDialogRequest&) { return TDialogAnswer::ShowTheDialog(); });
    bool Clicked = false;
    QPointer<TtvFormScreen> Main = AboveTestForm(QStringLiteral("MainForm"), Clicked);
    Main->ShowForm(false, false);
    QPointer<TtvFormScreen> Screen = AboveTestForm(QStringLiteral("SetupMeetingsForm"), Clicked);
    Screen->ShowForm(false, false);
    PopupDisplay(QStringLiteral("A test meeting has been set up: read on."));
    const QList<TCustomDialogForm*> Boxes = AboveShownDialogs();
    ASSERT_EQ(Boxes.size(), 1);
    QPointer<TCustomDialogForm> Note = Boxes.first();
    // The window system makes the note active, as a window manager may.
    QApplication::setActiveWindow(Note);
    for (int Round = 0; Round < 5; ++Round)
        QCoreApplication::processEvents();
    EXPECT_EQ(WindowRole(Note), TWindowRole::Note);
    ASSERT_NE(Note->windowHandle(), nullptr);
    EXPECT_EQ(Note->windowHandle()->transientParent(), Screen->windowHandle());
    EXPECT_EQ(WorkWindow(), Screen.data());

    QWidget* Owner = nullptr;
    const TScopedSeam<TModalWindowResponder> Inside(ModalWindowResponder, [&](QWidget& Window) {
        Owner = RaisedFrom(&Window, nullptr);
        ASSERT_NE(Window.windowHandle(), nullptr);
        EXPECT_EQ(Window.windowHandle()->transientParent(), Screen->windowHandle());
        qobject_cast<TCustomDialogForm*>(&Window)->SetModalResult(mrOk);
    });
    PopupOk(QStringLiteral("Meeting saved."));
    EXPECT_EQ(Owner, Screen.data());

    // Read and closed.
    QTest::mouseClick(Note->OKButton, Qt::LeftButton);
    QCoreApplication::processEvents();
    EXPECT_TRUE(!Note || !Note->isVisible());
    delete Note.data();
    delete Screen.data();
    delete Main.data();
}

// A box waiting behind a modal window stays there: the modal window keeps the input.
TEST(WindowsAboveTest, AnInformationBoxDoesNotComeAboveAModalWindow)
{
    const TScopedSeam<TDialogResponder> Shown(DialogResponder, [](const TDialogRequest&) { return TDialogAnswer::ShowTheDialog(); });
    PopupDisplay(QStringLiteral("Read me later."));
    const QList<TCustomDialogForm*> Boxes = AboveShownDialogs();
    ASSERT_EQ(Boxes.size(), 1);
    QPointer<TCustomDialogForm> Box = Boxes.first();
    bool Clicked = false;
    QPointer<TtvFormScreen> Modal = AboveTestForm(QStringLiteral("ModalForm"), Clicked);
    bool Seen = false;
    const TScopedSeam<TModalWindowResponder> Inside(ModalWindowResponder, [&](QWidget& Window) {
        if (&Window != Modal.data())
            return;
        Seen = true;
        for (int Round = 0; Round < 5; ++Round)
            QCoreApplication::processEvents();
        EXPECT_EQ(QApplication::activeWindow(), Modal.data());
        EXPECT_FALSE(Box->isEnabled());
        Modal->SetModalResult(mrOk);
    });
    Modal->ShowModal();
    EXPECT_TRUE(Seen);
    delete Modal.data();
    delete Box.data();
}

// A box waiting for an answer, as the program shows one: a question of the dialog routines in a
// modal loop of its own, a box of choices marked as a question that locks the other windows
// (the start-up wizard), or a dialog that opens windows and locks the others (Adjust Race
// Results). While it waits a window opens (on a timer, say). Every such box belongs to the main
// window it blocks; the window opened goes beside a question, under it, and the question keeps
// the input; a dialog that opens windows has the new one above it instead.
TEST(WindowsAboveTest, AWindowOpenedWhileABoxWaitsGoesUnderAQuestionAndAboveADialog)
{
    enum TShowing { AskedQuestion, LockedQuestion, LockedDialog };
    struct TCase {
        TShowing Showing;
        bool Question;  // the window opened goes under it
    };
    const TScopedSeam<TDialogResponder> Shown(DialogResponder, [](const TDialogRequest&) { return TDialogAnswer::ShowTheDialog(); });
    for (const TCase& Case : {TCase{AskedQuestion, true}, TCase{LockedQuestion, true}, TCase{LockedDialog, false}}) {
        SCOPED_TRACE(int(Case.Showing));
        bool Clicked = false;
        QPointer<TtvFormScreen> Main = AboveTestForm(QStringLiteral("MainForm"), Clicked);
        ASSERT_EQ(ApplicationMainForm(), Main.data());
        Main->ShowForm(false, false);
        QPointer<TtvFormScreen> Opened = AboveTestForm(QStringLiteral("TransponderQuickForm"), Clicked);
        QPointer<QWidget> Box;
        bool Seen = false;
        const TScopedSeam<TModalWindowResponder> Inside(ModalWindowResponder, [&](QWidget& Window) {
            Box = &Window;
            // The window opens once the box waits, as the caller of a timer opens it: shown,
            // raised, made active.
            QTimer::singleShot(0, &Window, [&] {
                Seen = true;
                Opened->show();
                Opened->raise();
                Opened->activateWindow();
                for (int Round = 0; Round < 5; ++Round)
                    QCoreApplication::processEvents();
                ASSERT_NE(Box->windowHandle(), nullptr);
                ASSERT_NE(Opened->windowHandle(), nullptr);
                EXPECT_EQ(Box->windowHandle()->transientParent(), Main->windowHandle());
                // A dialog of its opener: the window manager keeps it above that.
                EXPECT_EQ(Opened->windowType(), Qt::Dialog);
                EXPECT_EQ(Opened->windowHandle()->transientParent(),
                          Case.Question ? Main->windowHandle() : Box->windowHandle());
                EXPECT_EQ(QApplication::activeWindow(), Case.Question ? Box.data() : static_cast<QWidget*>(Opened.data()));
                if (auto* Dialog = qobject_cast<TCustomDialogForm*>(Box.data()))
                    Dialog->SetModalResult(mrCancel);
            });
        });
        if (Case.Showing == AskedQuestion) {
            PopupAskYesNo(QStringLiteral("Deleting file"), QStringLiteral("Delete previous results?"));
        } else {
            TCustomDialogForm Dialog(nullptr);
            if (Case.Question)
                MarkAsQuestionBox(&Dialog);
            Dialog.ShowLockAndWait(false);
            Dialog.CloseLock();
        }
        EXPECT_TRUE(Seen);
        // Once hidden the window is an ordinary one again.
        Opened->hide();
        EXPECT_EQ(Opened->windowType(), Qt::Window);
        delete Opened.data();
        delete Main.data();
    }
}

// An error shown while the start-up wizard waits belongs to the wizard; the wizard belongs to the
// main window before and after it.
TEST(WindowsAboveTest, AnErrorDuringALockedQuestionBelongsToItAndLeavesItWithTheMainWindow)
{
    const TScopedSeam<TDialogResponder> Shown(DialogResponder, [](const TDialogRequest&) { return TDialogAnswer::ShowTheDialog(); });
    bool Clicked = false;
    QPointer<TtvFormScreen> Main = AboveTestForm(QStringLiteral("MainForm"), Clicked);
    Main->ShowForm(false, false);
    TCustomDialogForm Wizard(nullptr);
    MarkAsQuestionBox(&Wizard);
    bool Erred = false;
    const TScopedSeam<TModalWindowResponder> Inside(ModalWindowResponder, [&](QWidget& Window) {
        if (&Window == &Wizard) {
            QTimer::singleShot(0, &Wizard, [&] {
                PopupError(QStringLiteral("No acknowledgement from the slave"));
                QCoreApplication::processEvents();
                EXPECT_EQ(Wizard.windowHandle()->transientParent(), Main->windowHandle());
                EXPECT_TRUE(WaitingQuestion() == &Wizard);
                Wizard.SetModalResult(mrCancel);
            });
            return;
        }
        Erred = true;
        ASSERT_NE(Window.windowHandle(), nullptr);
        EXPECT_EQ(Window.windowHandle()->transientParent(), Wizard.windowHandle());
        EXPECT_TRUE(WaitingQuestion() == &Window);
        qobject_cast<TCustomDialogForm*>(&Window)->SetModalResult(mrOk);
    });
    Wizard.ShowLockAndWait(false);
    Wizard.CloseLock();
    EXPECT_TRUE(Erred);
    EXPECT_EQ(WaitingQuestion(), nullptr);
    delete Main.data();
}

// A question asked from a window that is not modal (the race screen's Stop, a setup screen's
// box) belongs to that window, not to the main window behind it: a window manager brings a modal
// box's owner forward with it. Answered, the window has the input back with the focus where it
// was.
TEST(WindowsAboveTest, AQuestionFromAWindowThatIsNotModalBelongsToItAndGivesItTheInputBack)
{
    const TScopedSeam<TDialogResponder> Shown(DialogResponder, [](const TDialogRequest&) { return TDialogAnswer::ShowTheDialog(); });
    bool Clicked = false;
    QPointer<TtvFormScreen> Main = AboveTestForm(QStringLiteral("MainForm"), Clicked);
    ASSERT_EQ(ApplicationMainForm(), Main.data());
    Main->ShowForm(false, false);
    QPointer<TtvFormScreen> Race = AboveTestForm(QStringLiteral("RunRaceForm"), Clicked);
    Race->ShowForm(false, false);
    QCoreApplication::processEvents();
    ASSERT_EQ(QApplication::activeWindow(), Race.data());
    QWidget* Focused = Race->findChild<QPushButton*>(QStringLiteral("CloseButton"));
    Focused->setFocus();
    bool Asked = false;
    const TScopedSeam<TModalWindowResponder> Inside(ModalWindowResponder, [&](QWidget& Window) {
        Asked = true;
        QCoreApplication::processEvents();
        ASSERT_NE(Window.windowHandle(), nullptr);
        EXPECT_EQ(Window.windowHandle()->transientParent(), Race->windowHandle());
        EXPECT_EQ(QApplication::activeWindow(), &Window);
        qobject_cast<TCustomDialogForm*>(&Window)->SetModalResult(mrCancel);
    });
    EXPECT_FALSE(PopupAskYesNo(QStringLiteral("Stop Race"), QStringLiteral("Stop this race and prepare for Restart?")));
    QCoreApplication::processEvents();
    EXPECT_TRUE(Asked);
    EXPECT_EQ(QApplication::activeWindow(), Race.data());
    EXPECT_EQ(QApplication::focusWidget(), Focused);
    delete Race.data();
    delete Main.data();
}

// A window the program opens by itself (the quick transponder test after a race, the emulation
// from the main window's menu) comes in front as an ordinary window, tied to none through the window
// manager: a window the manager keeps above another is minimised with it, and takes it along when
// minimised itself. Opened while the user works in the main window, it is the window worked in;
// hidden, it is an ordinary window still. (Whether it takes the keys from another window is the
// window system's: the managed display's tests show it.)
TEST(WindowsAboveTest, AWindowTheProgramOpensItselfComesInFrontAsAWindowOfItsOwn)
{
    bool Clicked = false;
    QPointer<TtvFormScreen> Main = AboveTestForm(QStringLiteral("MainForm"), Clicked);
    Main->ShowForm(false, false);
    QPointer<TtvFormScreen> Opened = AboveTestForm(QStringLiteral("TransponderQuickForm"), Clicked);
    ShowInFront(Opened, Main);
    for (int Round = 0; Round < 5; ++Round)
        QCoreApplication::processEvents();
    EXPECT_TRUE(Opened->isVisible());
    EXPECT_EQ(Opened->windowType(), Qt::Window);
    EXPECT_EQ(WorkWindow(), Opened.data());
    Opened->hide();
    EXPECT_EQ(Opened->windowType(), Qt::Window);
    delete Opened.data();
    delete Main.data();
}

} // namespace
