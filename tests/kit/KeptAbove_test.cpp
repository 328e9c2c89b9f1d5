// Windows kept above the others on a desktop held by openbox: the window manager keeps them in its
// layer above, however often they hide and show again, on the one native window the program knows;
// a box shown while one is on the screen stands above it in that layer, and only while it shows.
// Each case runs again in a process of its own on that display.

#include "kit/tvCustomDialogForm.h"
#include "kit/tvDialogs.h"
#include "kit/tvWindowUtilities.h"
#include "support/ManagedDisplay.h"
#include "support/TestSupport.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

#include <functional>

namespace {

// Waits, handling the program's events, until Done holds; false after a minute.
bool WaitFor(const std::function<bool()>& Done)
{
    QElapsedTimer Timer;
    Timer.start();
    while (!Done()) {
        if (Timer.elapsed() > 60000)
            return false;
        QTest::qWait(50);
    }
    return true;
}

// Window framed by the window manager, listed under the id the program knows it by.
bool OnTheDisplay(const QWidget* Window)
{
    return WaitFor([Window] { return ManagedFrameOf(Window).isValid() && StackingOnThisDisplay().contains(ManagedIdOf(Window)); });
}

// A window kept above, told so before its first showing or while it shows, then hidden and shown
// again twice: every time it is the native window the program knows, in the layer above.
TEST(KeptAboveTest, AWindowKeptAboveStaysTheSameWindowInTheLayerAboveAcrossShowings)
{
    if (!InProcessUnderWindowManager())
        return;
    for (const bool BeforeShowing : {true, false}) {
        SCOPED_TRACE(BeforeShowing ? "kept above before it shows" : "kept above as it shows");
        QWidget Window;
        Window.setWindowTitle(QStringLiteral("Kept above"));
        Window.resize(300, 200);
        if (BeforeShowing)
            SetKeptAbove(&Window, true);
        Window.show();
        ASSERT_TRUE(OnTheDisplay(&Window));
        if (!BeforeShowing)
            SetKeptAbove(&Window, true);
        EXPECT_TRUE(KeptAbove(&Window));
        for (int Showing = 0; Showing < 3; ++Showing) {
            SCOPED_TRACE(Showing);
            EXPECT_TRUE(OnTheDisplay(&Window)) << "the program knows it as " << ManagedIdOf(&Window).toStdString()
                                               << "; on the display:" << StackingOnThisDisplay().join(u' ').toStdString();
            EXPECT_TRUE(WaitFor([&Window] { return KeptAboveOnThisDisplay(ManagedIdOf(&Window)); }));
            Window.hide();
            ASSERT_TRUE(WaitFor([&Window] { return !StackingOnThisDisplay().contains(ManagedIdOf(&Window)); }));
            Window.show();
        }
        // No longer kept above: an ordinary window, and so after a showing again.
        SetKeptAbove(&Window, false);
        EXPECT_FALSE(KeptAbove(&Window));
        EXPECT_TRUE(WaitFor([&Window] { return !KeptAboveOnThisDisplay(ManagedIdOf(&Window)); }));
        Window.hide();
        Window.show();
        ASSERT_TRUE(OnTheDisplay(&Window));
        EXPECT_FALSE(KeptAboveOnThisDisplay(ManagedIdOf(&Window)));
    }
}

// A box shown while a window kept above is on the screen stands above it, in the layer above as
// well; the same box shown again once no window is kept above is an ordinary window.
TEST(KeptAboveTest, ABoxStandsInTheLayerAboveOnlyWhileAWindowKeptAboveIsShown)
{
    if (!InProcessUnderWindowManager())
        return;
    QWidget Kept;
    Kept.setWindowTitle(QStringLiteral("Kept above"));
    Kept.setGeometry(300, 200, 700, 400);
    SetKeptAbove(&Kept, true);
    Kept.show();
    ASSERT_TRUE(OnTheDisplay(&Kept));
    TCustomDialogForm Box(nullptr);
    Box.setWindowTitle(QStringLiteral("A box"));
    Box.SetText(QStringLiteral("Answer me."));
    Box.SetFreeOnClose(false);
    Box.CancelButton->hide();
    Box.PositionButtonsAndSize();
    for (const bool KeptShown : {true, false}) {
        SCOPED_TRACE(KeptShown ? "a window kept above shown" : "none shown");
        Kept.setVisible(KeptShown);
        QStringList Stacking;
        QString BoxId;
        bool InLayerAbove = false;
        const TScopedSeam<TModalWindowResponder> Inside(ModalWindowResponder, [&](QWidget& Shown) {
            ASSERT_TRUE(OnTheDisplay(&Shown));
            ASSERT_TRUE(WaitFor([&Shown] { return ActiveWindowOnThisDisplay() == ManagedIdOf(&Shown); }));
            SettledFrameOf(&Shown);
            Stacking = StackingOnThisDisplay();
            BoxId = ManagedIdOf(&Shown);
            InLayerAbove = KeptAboveOnThisDisplay(ManagedIdOf(&Shown));
            // Covered, the box would never take the click: the window over it goes first.
            if (Stacking.indexOf(BoxId) < Stacking.indexOf(ManagedIdOf(&Kept)))
                Kept.hide();
            ClickOnThisDisplay(Box.OKButton->mapToGlobal(Box.OKButton->rect().center()));
        });
        Box.ShowModal();
        EXPECT_EQ(InLayerAbove, KeptShown);
        if (KeptShown) {
            EXPECT_GT(Stacking.indexOf(BoxId), Stacking.indexOf(ManagedIdOf(&Kept))) << Stacking.join(u' ').toStdString();
        }
    }
}

} // namespace
