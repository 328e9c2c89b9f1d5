// A box raised while, or right after, another box closes belongs to the window the user works in,
// whatever the window system says meanwhile: on X no window is active for a moment after a box
// closes, and a window the manager focuses then (the main window) may be one the user never chose.
// The boxes here follow each other without waiting for any window system; the window system's word
// in between is posted as it comes (a deactivation, a late activation of a window locked behind the
// box).
#include "kit/tvCustomDialogForm.h"
#include "kit/tvDialogs.h"
#include "kit/tvFormScreen.h"
#include "kit/tvModalResult.h"
#include "kit/tvWindowUtilities.h"

#include <QApplication>
#include <QDialog>
#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <QWindow>
#include <gtest/gtest.h>

#include <functional>

namespace {

// A base form with two buttons, the second with the focus, as the program opens its windows.
TtvFormScreen* ChainTestForm(const QString& Name)
{
    auto* Form = new TtvFormScreen;
    Form->setObjectName(Name);
    FinishCreateForm(Form, false, false);
    auto* Holder = new QWidget(Form);
    auto* First = new QPushButton(QStringLiteral("First"), Holder);
    auto* Second = new QPushButton(QStringLiteral("Second"), Holder);
    Second->setObjectName(QStringLiteral("SecondButton"));
    Second->move(0, 40);
    Form->setCentralWidget(Holder);
    Form->resize(300, 200);
    Q_UNUSED(First);
    return Form;
}

void LetEventsRun()
{
    for (int Round = 0; Round < 5; ++Round)
        QCoreApplication::processEvents();
}

// A base form shown modally, answered inside its loop by the test's responder.
void ShowModalForm()
{
    QPointer<TtvFormScreen> Sorting = ChainTestForm(QStringLiteral("SortBySkillForm"));
    Sorting->ShowModal();
    delete Sorting.data();
}

// The window the window manager keeps Window above.
QWindow* OwnerOf(const QWidget& Window) { return Window.windowHandle() ? Window.windowHandle()->transientParent() : nullptr; }

class BoxChainsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        Main = ChainTestForm(QStringLiteral("MainForm"));
        ASSERT_EQ(ApplicationMainForm(), Main.data());
        Main->ShowForm(false, false);
        Work = ChainTestForm(QStringLiteral("SetupMeetingsForm"));
        Work->ShowForm(false, false);
        LetEventsRun();
        Focused = Work->findChild<QPushButton*>(QStringLiteral("SecondButton"));
        Focused->setFocus();
        ASSERT_EQ(QApplication::activeWindow(), Work.data());
    }
    void TearDown() override
    {
        delete Work.data();
        delete Main.data();
    }

    // After the last answer the window worked in is active again, its focus where it was.
    void ExpectInputBackWith(QWidget* Window, QWidget* Focus)
    {
        LetEventsRun();
        EXPECT_EQ(WorkWindow(), Window);
        EXPECT_EQ(QApplication::activeWindow(), Window);
        if (Focus != nullptr) {
            EXPECT_EQ(QApplication::focusWidget(), Focus);
        }
    }

    QPointer<TtvFormScreen> Main;
    QPointer<TtvFormScreen> Work;
    QPointer<QWidget> Focused;
};

// Two boxes raised one after the other from the window worked in (a question, then a message, a
// lock or a window shown modally): each belongs to that window, though between them the window
// system says no window is active, and though it activates the main window, locked behind the
// first box, while that box waits.
TEST_F(BoxChainsTest, TheSecondBoxOfAChainBelongsToTheWindowWorkedIn)
{
    enum TSecond { Message, Lock, ModalForm };
    struct TCase {
        TSecond Second;
        bool MainActivatedWhileWaiting;
    };
    const TScopedSeam<TDialogResponder> Shown(DialogResponder, [](const TDialogRequest&) { return TDialogAnswer::ShowTheDialog(); });
    for (const TCase& Case : {TCase{Message, false}, TCase{Message, true}, TCase{Lock, false}, TCase{Lock, true},
                              TCase{ModalForm, false}}) {
        SCOPED_TRACE(int(Case.Second) * 10 + int(Case.MainActivatedWhileWaiting));
        QList<QWindow*> Owners;
        const TScopedSeam<TModalWindowResponder> Inside(ModalWindowResponder, [&](QWidget& Window) {
            Owners << OwnerOf(Window);
            if (Owners.size() == 1 && Case.MainActivatedWhileWaiting) {
                // A click on the main window, or the manager's focus given it late.
                QApplication::setActiveWindow(Main);
                LetEventsRun();
            }
            if (auto* Dialog = qobject_cast<TCustomDialogForm*>(&Window))
                Dialog->SetModalResult(mrCancel);
            else if (auto* Form = qobject_cast<TtvFormScreen*>(&Window))
                Form->SetModalResult(mrOk);
        });
        EXPECT_FALSE(PopupAskYesNo(QStringLiteral("Save Template"), QStringLiteral("Save the meeting as a template?")));
        // The first box is gone: for a moment the window system holds no window active.
        QApplication::setActiveWindow(nullptr);
        switch (Case.Second) {
        case Message:
            PopupOk(QStringLiteral("No name entered, not saved"));
            break;
        case Lock: {
            TCustomDialogForm* Waiting = PopupLock(QStringLiteral("Loading Meeting"), false);
            ASSERT_NE(Waiting, nullptr);
            Owners << OwnerOf(*Waiting);
            EXPECT_EQ(WorkWindow(), Waiting);
            Waiting->CloseLock();
            break;
        }
        case ModalForm:
            ShowModalForm();
            break;
        }
        ASSERT_EQ(Owners.size(), 2);
        EXPECT_EQ(Owners[0], Work->windowHandle());
        EXPECT_EQ(Owners[1], Work->windowHandle()) << "the second box went to another window";
        ExpectInputBackWith(Work, Focused);
    }
}

// A click on a window that a box locks (the window the box was raised from, or the main window
// beside it) makes the window manager activate that window, which takes no keys meanwhile: the box
// takes them back at once, so the answer typed next reaches it. Once answered, the window worked in
// has the input back.
TEST_F(BoxChainsTest, AClickOnAWindowABoxLocksLeavesTheKeysWithTheBox)
{
    enum TBox { Question, Lock, ModalForm };
    const TScopedSeam<TDialogResponder> Shown(DialogResponder, [](const TDialogRequest&) { return TDialogAnswer::ShowTheDialog(); });
    for (const TBox Box : {Question, Lock, ModalForm}) {
        for (const bool OnMain : {true, false}) {
            SCOPED_TRACE(int(Box) * 10 + int(OnMain));
            QWidget* Clicked = OnMain ? static_cast<QWidget*>(Main.data()) : Work.data();
            // The click's activation, as the window system reports it, then what the box has made
            // of it.
            const auto ClickBeside = [&](QWidget& Waiting) {
                Clicked->windowHandle()->requestActivate();
                LetEventsRun();
                EXPECT_EQ(QApplication::activeWindow(), &Waiting) << "the keys stayed with the locked window";
                EXPECT_EQ(WorkWindow(), &Waiting);
            };
            bool Asked = false;
            const TScopedSeam<TModalWindowResponder> Inside(ModalWindowResponder, [&](QWidget& Window) {
                Asked = true;
                ClickBeside(Window);
                if (auto* Dialog = qobject_cast<TCustomDialogForm*>(&Window))
                    Dialog->SetModalResult(mrOk);
                else if (auto* Form = qobject_cast<TtvFormScreen*>(&Window))
                    Form->SetModalResult(mrOk);
            });
            switch (Box) {
            case Question:
                EXPECT_TRUE(PopupAskYesNo(QStringLiteral("Stop Race"), QStringLiteral("Stop the race now?")));
                break;
            case Lock: {
                QPointer<TCustomDialogForm> Waiting = PopupLock(QStringLiteral("Loading Meeting"), false);
                ASSERT_TRUE(Waiting);
                LetEventsRun();
                Asked = true;
                ClickBeside(*Waiting);
                Waiting->CloseLock();
                break;
            }
            case ModalForm:
                ShowModalForm();
                break;
            }
            EXPECT_TRUE(Asked);
            ExpectInputBackWith(Work, Focused);
        }
    }
    // With no box open, a window its caller has disabled for a while is left alone when clicked:
    // no other window comes forward.
    Main->windowHandle()->requestActivate();
    LetEventsRun();
    ASSERT_EQ(QApplication::activeWindow(), Main.data());
    Work->setEnabled(false);
    Work->windowHandle()->requestActivate();
    LetEventsRun();
    EXPECT_EQ(QApplication::activeWindow(), Work.data());
    Work->setEnabled(true);
}

// A box raised from inside another (a question asked from a dialog that waits, such as the FTP
// test's while "Checking FTP Connection" locks the rest) belongs to the box it was raised from, and
// that box has the input back once it is answered.
TEST_F(BoxChainsTest, ABoxRaisedWhileALockWaitsBelongsToTheLock)
{
    const TScopedSeam<TDialogResponder> Shown(DialogResponder, [](const TDialogRequest&) { return TDialogAnswer::ShowTheDialog(); });
    QPointer<TCustomDialogForm> Checking = PopupLock(QStringLiteral("Checking FTP Connection"), false);
    ASSERT_TRUE(Checking);
    EXPECT_EQ(OwnerOf(*Checking), Work->windowHandle());
    QApplication::setActiveWindow(nullptr);
    QWindow* Owner = nullptr;
    const TScopedSeam<TModalWindowResponder> Inside(ModalWindowResponder, [&](QWidget& Window) {
        Owner = OwnerOf(Window);
        qobject_cast<TCustomDialogForm*>(&Window)->SetModalResult(mrOk);
    });
    EXPECT_TRUE(PopupAskYesNo(QStringLiteral("FTP without encryption"), QStringLiteral("Send it in clear to this server?")));
    EXPECT_EQ(Owner, Checking->windowHandle());
    LetEventsRun();
    EXPECT_EQ(WorkWindow(), Checking.data());
    EXPECT_EQ(QApplication::activeWindow(), Checking.data());
    Checking->CloseLock();
    ExpectInputBackWith(Work, Focused);
}

// A window opened from a modal dialog and worked in (a stored race's results window opened from
// Adjust Race Results, a preview opened from a print dialog): its boxes belong to it, not to the
// modal dialog below, and it has the input back after each. Once the dialog below closes, the
// window it opened stays the window worked in.
TEST_F(BoxChainsTest, TheBoxesOfAWindowOpenedFromAModalDialogBelongToThatWindow)
{
    const TScopedSeam<TDialogResponder> Shown(DialogResponder, [](const TDialogRequest&) { return TDialogAnswer::ShowTheDialog(); });
    TCustomDialogForm Adjust(nullptr);
    Adjust.setObjectName(QStringLiteral("AdjustResultsDialog"));
    Adjust.SetFreeOnClose(false);
    QPointer<TtvFormScreen> Results;
    QList<QWindow*> Owners;
    bool Closed = false;
    const TScopedSeam<TModalWindowResponder> Inside(ModalWindowResponder, [&](QWidget& Window) {
        if (&Window == &Adjust) {
            Results = ChainTestForm(QStringLiteral("DisplayResultsForm"));
            Results->ShowForm(false, false);
            LetEventsRun();
            ASSERT_EQ(WorkWindow(), Results.data());
            EXPECT_FALSE(PopupAskYesNo(QStringLiteral("Discard Changes"), QStringLiteral("Discard the changes made?")));
            QApplication::setActiveWindow(nullptr);
            PopupError(QStringLiteral("No driver selected"));
            LetEventsRun();
            EXPECT_EQ(QApplication::activeWindow(), Results.data());
            // The dialog below is closed while its window stays open.
            Adjust.SetModalResult(mrOk);
            Closed = true;
            return;
        }
        Owners << OwnerOf(Window);
        qobject_cast<TCustomDialogForm*>(&Window)->SetModalResult(mrCancel);
    });
    Adjust.ShowModal();
    ASSERT_TRUE(Closed);
    ASSERT_EQ(Owners.size(), 2);
    ASSERT_TRUE(Results);
    EXPECT_EQ(Owners[0], Results->windowHandle());
    EXPECT_EQ(Owners[1], Results->windowHandle());
    ExpectInputBackWith(Results, nullptr);
    delete Results.data();
}

// A chooser of the toolkit's own (a colour or font dialog) opened for a page lent to a modal window
// (the Preferences window's Printing page) belongs to that window. Clicked on while it waits, the
// main window, locked, takes nothing: once the chooser is cancelled the modal window has the input
// back.
TEST_F(BoxChainsTest, AChooserOfAPageBelongsToTheWindowShowingThePageAndGivesItTheInputBack)
{
    QPointer<TtvFormScreen> Preferences = ChainTestForm(QStringLiteral("PreferencesForm"));
    // The page: a window of its own that is never shown, its controls lent to the modal window.
    TtvFormScreen Page;
    bool Chosen = false;
    const TScopedSeam<TModalWindowResponder> Inside(ModalWindowResponder, [&](QWidget& Window) {
        if (&Window != Preferences.data())
            return;
        QDialog Chooser(ChooserParent(&Page));
        QTimer::singleShot(0, &Chooser, [&] {
            Chosen = true;
            EXPECT_EQ(OwnerOf(Chooser), Preferences->windowHandle());
            QApplication::setActiveWindow(Main);
            LetEventsRun();
            Chooser.reject();
        });
        Chooser.exec();
        LetEventsRun();
        EXPECT_EQ(WorkWindow(), Preferences.data());
        EXPECT_EQ(QApplication::activeWindow(), Preferences.data());
        Preferences->SetModalResult(mrCancel);
    });
    Preferences->ShowModal();
    EXPECT_TRUE(Chosen);
    ExpectInputBackWith(Work, Focused);
    delete Preferences.data();
}

// Notes and screens for the public (a further monitor's race screen) are never the window worked
// in, though the window system makes them active: a box raised then belongs to the window worked
// in.
TEST_F(BoxChainsTest, NotesAndDisplaysNeverOwnABox)
{
    for (const TWindowRole Role : {TWindowRole::Note, TWindowRole::Display, TWindowRole::Side}) {
        SCOPED_TRACE(int(Role));
        QPointer<TtvFormScreen> Shown = ChainTestForm(QStringLiteral("MultipleMonitorsSimpleRaceScreen"));
        SetWindowRole(Shown, Role);
        Shown->ShowForm(false, false);
        QApplication::setActiveWindow(Shown);
        LetEventsRun();
        EXPECT_EQ(WorkWindow(), Work.data());
        QWindow* Owner = nullptr;
        const TScopedSeam<TModalWindowResponder> Inside(ModalWindowResponder, [&](QWidget& Window) {
            Owner = OwnerOf(Window);
            qobject_cast<TCustomDialogForm*>(&Window)->SetModalResult(mrOk);
        });
        const TScopedSeam<TDialogResponder> Real(DialogResponder, [](const TDialogRequest&) { return TDialogAnswer::ShowTheDialog(); });
        PopupOk(QStringLiteral("Race: Driver has laps"));
        EXPECT_EQ(Owner, Work->windowHandle());
        delete Shown.data();
    }
}

} // namespace
