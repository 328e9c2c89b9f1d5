// A window the program opens by itself while the user works in another window than the main one
// waits just under that window; when the user closes it, the waiting window comes forward over the
// main window, whichever window then takes the keys, without taking them itself. Run on a desktop
// held by openbox, where the window manager stacks and activates windows as a user's does.

#include "kit/tvCustomDialogForm.h"
#include "kit/tvDialogs.h"
#include "kit/tvFormScreen.h"
#include "kit/tvWindowUtilities.h"
#include "support/ManagedDisplay.h"
#include "support/TestSupport.h"

#include <QApplication>
#include <QLineEdit>
#include <QTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include <functional>

namespace {

// Waits, handling the program's events, until Done holds; false after a minute.
bool WaitUntil(const std::function<bool()>& Done) { return QTest::qWaitFor(Done, 60000); }

// A plain base form with one button that closes it, as the program opens its windows.
TtvFormScreen* ComingForwardForm(const QString& Name, const QPoint& Place)
{
    auto* Form = new TtvFormScreen;
    Form->setObjectName(Name);
    Form->setWindowTitle(Name);
    FinishCreateForm(Form, false, false);
    // Its one command at its top left, the rest of it free to stand over.
    auto* Page = new QWidget(Form);
    auto* Button = new QPushButton(QStringLiteral("Close"), Page);
    Button->setObjectName(QStringLiteral("CloseButton"));
    Button->move(10, 10);
    Button->resize(Button->sizeHint());
    QObject::connect(Button, &QPushButton::clicked, Form, &QWidget::close);
    Form->setCentralWidget(Page);
    Form->resize(360, 240);
    Form->move(Place);
    return Form;
}

// Where Window stands in the window manager's stacking, bottom-most 0; -1 when not there.
int StackedAt(const QWidget* Window) { return int(StackingOnThisDisplay().indexOf(ManagedIdOf(Window))); }

QString StackingNames(const QList<const QWidget*>& Windows)
{
    QString Names;
    for (const QString& Id : StackingOnThisDisplay())
        for (const QWidget* Window : Windows)
            if (ManagedIdOf(Window) == Id)
                Names += Window->objectName() + QStringLiteral(" < ");
    return Names;
}

// The results window open over the main window; the quick test opened on the clock waits under it.
// The results' Close clicked as a hand does: the main window then takes the keys (also when a
// preview has come and gone at the close, as the printouts of the results do), and the quick test
// stands over it, in sight, without the keys.
TEST(WaitingWindowComesForwardTest, AWindowWaitingUnderTheClosedWindowComesOverTheMainWindow)
{
    if (!InProcessUnderWindowManager())
        return;
    for (const bool PreviewAtTheClose : {false, true}) {
        SCOPED_TRACE(PreviewAtTheClose ? "a preview shown and closed at the close" : "closed alone");
        QPointer<TtvFormScreen> Main = ComingForwardForm(QStringLiteral("MainForm"), QPoint(40, 40));
        ASSERT_EQ(ApplicationMainForm(), Main.data());
        Main->resize(1200, 650);
        Main->ShowForm(false, false);
        ASSERT_TRUE(WaitUntil([&Main] { return Main->isActiveWindow() && StackedAt(Main) >= 0; }));
        QPointer<TtvFormScreen> Results = ComingForwardForm(QStringLiteral("ResultsForm"), QPoint(300, 200));
        // The results display hands the keys back to the main window as it closes.
        QObject::connect(Results->findChild<QPushButton*>(QStringLiteral("CloseButton")), &QPushButton::clicked, Main,
                         [&Main] { Main->activateWindow(); });
        QPointer<TtvFormScreen> Preview;
        if (PreviewAtTheClose)
            QObject::connect(Results->findChild<QPushButton*>(QStringLiteral("CloseButton")), &QPushButton::clicked,
                             Main, [&Preview, &Main] {
                                 Preview = ComingForwardForm(QStringLiteral("PreviewForm"), QPoint(500, 300));
                                 Preview->ShowForm(false, false);
                                 QTimer::singleShot(300, Preview, [&Preview, &Main] {
                                     Preview->close();
                                     Main->activateWindow();
                                 });
                             });
        Results->ShowForm(false, false);
        ASSERT_TRUE(WaitUntil([&Results] { return Results->isActiveWindow() && StackedAt(Results) >= 0; }));
        QPointer<TtvFormScreen> Quick = ComingForwardForm(QStringLiteral("TransponderQuickForm"), QPoint(200, 150));
        {
            const TActingOnItsOwn OnTheClock;
            ShowInFront(Quick, Main);
        }
        ASSERT_TRUE(WaitUntil([&] { return StackedAt(Quick) >= 0; }));
        QTest::qWait(300);
        EXPECT_LT(StackedAt(Quick), StackedAt(Results)) << "waits under the window worked in";
        EXPECT_TRUE(Results->isActiveWindow());

        const QPushButton* Close = Results->findChild<QPushButton*>(QStringLiteral("CloseButton"));
        ASSERT_FALSE(SettledFrameOf(Results).isEmpty());
        ClickOnThisDisplay(Close->mapToGlobal(Close->rect().center()));
        ASSERT_TRUE(WaitUntil([&] { return Results.isNull() || !Results->isVisible(); }));
        if (PreviewAtTheClose) {
            ASSERT_TRUE(WaitUntil([&] { return Preview && !Preview->isVisible(); }));
        }
        ASSERT_TRUE(WaitUntil([&Main] { return Main->isActiveWindow(); })) << "the main window takes the keys";
        // Long enough for the window manager to have stacked what the activation asked.
        QTest::qWait(1000);
        const QList<const QWidget*> Named = {Main, Quick};
        EXPECT_GT(StackedAt(Quick), StackedAt(Main)) << StackingNames(Named).toStdString();
        EXPECT_TRUE(Main->isActiveWindow()) << "the keys stay with the main window";
        EXPECT_FALSE(Quick->isActiveWindow());
        delete Preview.data();
        delete Quick.data();
        delete Results.data();
        delete Main.data();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

// A window opened as the results close, where Place says.
TtvFormScreen* OpenedAtTheClose(const QString& Name, const QRect& Place)
{
    TtvFormScreen* Form = ComingForwardForm(Name, Place.topLeft());
    Form->resize(Place.size());
    return Form;
}

// The main window, the results over it worked in, and the quick test opened on the clock waiting
// under the results; AtTheClose runs as the results' Close is clicked.
class TWaitingUnderTheResults {
public:
    explicit TWaitingUnderTheResults(std::function<void()> AtTheClose)
    {
        Main = ComingForwardForm(QStringLiteral("MainForm"), QPoint(40, 40));
        Main->resize(1200, 650);
        Main->ShowForm(false, false);
        EXPECT_TRUE(WaitUntil([this] { return Main->isActiveWindow() && StackedAt(Main) >= 0; }));
        Results = ComingForwardForm(QStringLiteral("ResultsForm"), QPoint(300, 200));
        // The results display hands the keys back to the main window as it closes.
        QObject::connect(Results->findChild<QPushButton*>(QStringLiteral("CloseButton")), &QPushButton::clicked, Main,
                         [this, AtTheClose] {
                             Main->activateWindow();
                             QTimer::singleShot(0, qApp, AtTheClose);
                         });
        Results->ShowForm(false, false);
        EXPECT_TRUE(WaitUntil([this] { return Results->isActiveWindow() && StackedAt(Results) >= 0; }));
        Quick = ComingForwardForm(QStringLiteral("TransponderQuickForm"), QPoint(200, 150));
        {
            const TActingOnItsOwn OnTheClock;
            ShowInFront(Quick, Main);
        }
        EXPECT_TRUE(WaitUntil([this] { return StackedAt(Quick) >= 0; }));
        QTest::qWait(300);
        EXPECT_LT(StackedAt(Quick), StackedAt(Results)) << "waits under the window worked in";
    }
    ~TWaitingUnderTheResults()
    {
        delete Quick.data();
        delete Results.data();
        delete Main.data();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    static void ClickClose(QWidget* Window)
    {
        const QPushButton* Close = Window->findChild<QPushButton*>(QStringLiteral("CloseButton"));
        ASSERT_FALSE(SettledFrameOf(Window).isEmpty());
        ClickOnThisDisplay(Close->mapToGlobal(Close->rect().center()));
    }
    QPointer<TtvFormScreen> Main;
    QPointer<TtvFormScreen> Results;
    QPointer<TtvFormScreen> Quick;
};

// A preview comes up at the results' Close, and the user works in it: the waiting quick test never
// comes over it (it came over it at the preview's activation). Once the preview is closed, the
// quick test comes over the main window, which has the keys.
TEST(WaitingWindowComesForwardTest, AWindowWaitingNeverCoversThePreviewTheUserWorksIn)
{
    if (!InProcessUnderWindowManager())
        return;
    QPointer<TtvFormScreen> Preview;
    TWaitingUnderTheResults Scene([&Preview] {
        Preview = OpenedAtTheClose(QStringLiteral("PreviewForm"), QRect(150, 100, 700, 500));
        Preview->ShowForm(false, false);
    });
    ASSERT_FALSE(::testing::Test::HasFailure());
    ASSERT_NO_FATAL_FAILURE(TWaitingUnderTheResults::ClickClose(Scene.Results));
    ASSERT_TRUE(WaitUntil([&] { return Preview && Preview->isActiveWindow(); })) << "the preview takes the keys";
    QTest::qWait(1000);
    const QList<const QWidget*> Named = {Scene.Main, Scene.Quick, Preview};
    EXPECT_LT(StackedAt(Scene.Quick), StackedAt(Preview)) << StackingNames(Named).toStdString();
    // Closed in its turn: the quick test comes over the main window.
    ASSERT_NO_FATAL_FAILURE(TWaitingUnderTheResults::ClickClose(Preview));
    ASSERT_TRUE(WaitUntil([&] { return !Preview || !Preview->isVisible(); }));
    Scene.Main->activateWindow();
    ASSERT_TRUE(WaitUntil([&] { return Scene.Main->isActiveWindow(); }));
    QTest::qWait(1000);
    EXPECT_GT(StackedAt(Scene.Quick), StackedAt(Scene.Main)) << StackingNames(Named).toStdString();
    delete Preview.data();
}

// The results' Close raises a box (no printer found) that takes the keys; once it is answered the
// main window has them back, and the waiting quick test comes over it (it stood under it for good).
TEST(WaitingWindowComesForwardTest, AWindowWaitingComesForwardOnceTheBoxRaisedAtTheCloseIsAnswered)
{
    if (!InProcessUnderWindowManager())
        return;
    QPointer<TtvFormScreen> Box;
    TWaitingUnderTheResults Scene([&Box] {
        // A box as the dialog routines raise one: it holds the other windows and the record
        // until it is answered.
        Box = OpenedAtTheClose(QStringLiteral("NoPrinterBox"), QRect(450, 300, 300, 120));
        Box->setWindowModality(Qt::ApplicationModal);
        OpenBoxInRecord(Box, ApplicationMainForm());
        QObject::connect(Box->findChild<QPushButton*>(QStringLiteral("CloseButton")), &QPushButton::clicked, Box,
                         [&Box] { GiveBackTheInput(Box); });
        Box->show();
        Box->activateWindow();
    });
    ASSERT_FALSE(::testing::Test::HasFailure());
    ASSERT_NO_FATAL_FAILURE(TWaitingUnderTheResults::ClickClose(Scene.Results));
    ASSERT_TRUE(WaitUntil([&] { return Box && Box->isActiveWindow() && StackedAt(Box) >= 0; })) << "the box takes the keys";
    QTest::qWait(500);
    ASSERT_NO_FATAL_FAILURE(TWaitingUnderTheResults::ClickClose(Box));
    ASSERT_TRUE(WaitUntil([&] { return !Box || !Box->isVisible(); }));
    ASSERT_TRUE(WaitUntil([&] { return Scene.Main->isActiveWindow(); })) << "the main window takes the keys";
    QTest::qWait(1000);
    const QList<const QWidget*> Named = {Scene.Main, Scene.Quick};
    EXPECT_GT(StackedAt(Scene.Quick), StackedAt(Scene.Main)) << StackingNames(Named).toStdString();
    EXPECT_TRUE(Scene.Main->isActiveWindow());
}

// The user worked in a tool window of no other window (the floating Next Race Details) before
// the results, which he works in now; the quick test waits under them. As the results close,
// the keys go back to the window worked in before them by the program's own record, not to the
// quick test the window manager finds on top, however the tool window reads its activation.
TEST(WaitingWindowComesForwardTest, TheKeysGoBackToTheToolWindowWorkedInBeforeTheClosedWindow)
{
    if (!InProcessUnderWindowManager())
        return;
    QPointer<TtvFormScreen> Main = ComingForwardForm(QStringLiteral("MainForm"), QPoint(40, 40));
    Main->resize(1200, 650);
    Main->ShowForm(false, false);
    ASSERT_TRUE(WaitUntil([&Main] { return Main->isActiveWindow() && StackedAt(Main) >= 0; }));
    QPointer<TtvFormScreen> Details = ComingForwardForm(QStringLiteral("NextRaceDetailsForm"), QPoint(850, 380));
    Details->setWindowFlag(Qt::Tool, true);
    auto* Edit = new QLineEdit(Details->centralWidget());
    Edit->setGeometry(10, 60, 200, Edit->sizeHint().height());
    Details->ShowForm(false, false);
    ASSERT_TRUE(WaitUntil([&] { return !SettledFrameOf(Details).isEmpty(); }));
    ClickOnThisDisplay(Edit->mapToGlobal(Edit->rect().center()));
    ASSERT_TRUE(WaitUntil([&] { return Edit->hasFocus() && WorkWindow() == Details.data(); })) << "worked in";
    QPointer<TtvFormScreen> Results = ComingForwardForm(QStringLiteral("ResultsForm"), QPoint(300, 200));
    Results->ShowForm(false, false);
    ASSERT_TRUE(WaitUntil([&] { return WorkWindow() == Results.data() && StackedAt(Results) >= 0; }));
    QPointer<TtvFormScreen> Quick = ComingForwardForm(QStringLiteral("TransponderQuickForm"), QPoint(200, 150));
    {
        const TActingOnItsOwn OnTheClock;
        ShowInFront(Quick, Main);
    }
    ASSERT_TRUE(WaitUntil([&] { return StackedAt(Quick) >= 0; }));
    QTest::qWait(300);
    ASSERT_LT(StackedAt(Quick), StackedAt(Results)) << "waits under the window worked in";

    const QPushButton* Close = Results->findChild<QPushButton*>(QStringLiteral("CloseButton"));
    ASSERT_FALSE(SettledFrameOf(Results).isEmpty());
    ClickOnThisDisplay(Close->mapToGlobal(Close->rect().center()));
    ASSERT_TRUE(WaitUntil([&] { return !Results->isVisible(); }));
    // Long enough for the window manager to have handed the keys where it would.
    QTest::qWait(1000);
    TypeOnThisDisplay(QStringLiteral("xy"));
    EXPECT_TRUE(WaitUntil([Edit] { return Edit->text() == QStringLiteral("xy"); }))
        << "typed: \"" << Edit->text().toStdString() << "\"; the quick test active: " << Quick->isActiveWindow();
    EXPECT_FALSE(Quick->isActiveWindow());
    delete Quick.data();
    delete Results.data();
    delete Details.data();
    delete Main.data();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// A note left open to be read (the decoder's silence) belongs to the race screen worked in as it
// came. That screen closes while no other window is on the record (the main window never took the
// keys since the start, as after a boot that went straight into a race): the note goes to the main
// window and stands over it, never under it, tied to a window gone.
TEST(WaitingWindowComesForwardTest, ANoteWhoseWindowClosesWithNoneWorkedInStandsOverTheMainWindow)
{
    if (!InProcessUnderWindowManager())
        return;
    const TScopedSeam<TDialogResponder> Shown(DialogResponder, [](const TDialogRequest&) { return TDialogAnswer::ShowTheDialog(); });
    QPointer<TtvFormScreen> Main = ComingForwardForm(QStringLiteral("MainForm"), QPoint(40, 40));
    Main->resize(1200, 650);
    // Taking the keys while it is locked, it is not worked in.
    Main->setEnabled(false);
    Main->ShowForm(false, false);
    ASSERT_TRUE(WaitUntil([&Main] { return Main->isActiveWindow() && StackedAt(Main) >= 0; }));
    Main->setEnabled(true);
    QPointer<TtvFormScreen> Race = ComingForwardForm(QStringLiteral("RunRaceForm"), QPoint(300, 200));
    Race->ShowForm(false, false);
    ASSERT_TRUE(WaitUntil([&Race] { return WorkWindow() == Race.data() && StackedAt(Race) >= 0; }));
    PopupDisplay(QStringLiteral("No timing values being received"));
    QPointer<TCustomDialogForm> Note;
    for (QWidget* Window : QApplication::topLevelWidgets())
        if (auto* Box = qobject_cast<TCustomDialogForm*>(Window); Box != nullptr && Box->isVisible())
            Note = Box;
    ASSERT_TRUE(Note);
    ASSERT_TRUE(WaitUntil([&Note] { return !SettledFrameOf(Note).isEmpty(); }));

    Race->hide();
    delete Race.data();
    const QString MainId = ManagedIdOf(Main);
    const QString NoteId = ManagedIdOf(Note);
    EXPECT_TRUE(WaitUntil([&] { return TransientForOnThisDisplay(NoteId) == MainId; })) << "owned by a window gone";
    // The user brings the main window forward: the note stays over it.
    ActivateOnThisDisplay(MainId);
    ASSERT_TRUE(WaitUntil([&Main] { return Main->isActiveWindow(); }));
    QTest::qWait(500);
    EXPECT_GT(StackedAt(Note), StackedAt(Main)) << StackingNames({Main, Note}).toStdString();
    EXPECT_FALSE(Note->HeaderRichEdit->toPlainText().trimmed().isEmpty());
    delete Note.data();
    delete Main.data();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

} // namespace
