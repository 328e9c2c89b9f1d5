// A window the program opens by itself while the user works in another window than the main one
// waits just under that window; when the user closes it, the waiting window comes forward over the
// main window, whichever window then takes the keys, without taking them itself. Run on a desktop
// held by openbox, where the window manager stacks and activates windows as a user's does.

#include "kit/tvFormScreen.h"
#include "kit/tvWindowUtilities.h"
#include "support/ManagedDisplay.h"
#include "support/TestSupport.h"

#include <QApplication>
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
    auto* Button = new QPushButton(QStringLiteral("Close"), Form);
    Button->setObjectName(QStringLiteral("CloseButton"));
    QObject::connect(Button, &QPushButton::clicked, Form, &QWidget::close);
    Form->setCentralWidget(Button);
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
        if (PreviewAtTheClose)
            ASSERT_TRUE(WaitUntil([&] { return Preview && !Preview->isVisible(); }));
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

} // namespace
