#include "kit/tvClock.h"
#include "kit/tvColours.h"
#include "kit/tvLog.h"
#include "kit/tvStatusBar.h"
#include "kit/tvWindowUtilities.h"
#include "model/ShellServices.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QImage>
#include <QLineEdit>
#include <QLocale>
#include <QStringList>
#include <QTest>
#include <QTimer>
#include <QWidget>
#include <gtest/gtest.h>

#include <memory>

namespace {

int Beeps = 0;
void CountBeep() { ++Beeps; }

class StatusBarTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        Beeps = 0;
        QLocale::setDefault(QLocale::c());
        Window = std::make_unique<QWidget>();
        Window->resize(500, 60);
        Bar = new TtvStatusBar(Window.get());
        Bar->setGeometry(5, 5, 490, 26);
    }

    void TearDown() override
    {
        Bar->hidePopup();
        Window.reset();
        QLocale::setDefault(QLocale::c());
    }

    QStringList Items() const
    {
        QStringList List;
        for (int i = 0; i < Bar->count(); ++i)
            List << Bar->itemText(i);
        return List;
    }

    static QString Line(const QString& Time, const QString& Text) { return Time + ": " + Text; }

    // The colour in the middle of the text field of the closed box, as drawn.
    QColor FieldColour() const
    {
        const QImage Image = Bar->grab().toImage();
        // Well right of any text, inside the field and clear of the drop-down arrow.
        return Image.pixelColor(Bar->width() / 2 + 100, Bar->height() / 2);
    }

    const TScopedSeam<TBeepRoutine> Beep{BeepRoutine, CountBeep};
    const TScopedTestClock Clock{QDateTime(QDate(2018, 6, 9), QTime(10, 30, 5))};
    std::unique_ptr<QWidget> Window;
    TtvStatusBar* Bar = nullptr;
};

// Each message goes on top and at the end: the newest first, the day in order at the end.
TEST_F(StatusBarTest, EachMessageGoesOnTopAndAtTheEndWithItsTimeOnce)
{
    Bar->AddMessage("Loading entries...", "");
    AdvanceClockForTest(2000);
    Bar->AddMessage("Loaded entries.", "");

    const QString First = Line("10:30:05", "Loading entries...");
    const QString Newest = Line("10:30:07", "Loaded entries.");
    EXPECT_EQ(Items(), QStringList({Newest, First, First, Newest}));
    EXPECT_EQ(Bar->currentIndex(), 0);
    EXPECT_EQ(Bar->currentText(), Newest);
    EXPECT_FALSE(Bar->Highlighted());
    EXPECT_EQ(Beeps, 0);
}

TEST_F(StatusBarTest, ReplaceTakesThePlaceOfTheTopLineOnlyWhenThereIsOne)
{
    Bar->AddMessage("Counting down", "R");
    const QString First = Line("10:30:05", "Counting down");
    EXPECT_EQ(Items(), QStringList({First, First}));

    AdvanceClockForTest(1000);
    Bar->AddMessage("Counting down", "R");
    const QString Second = Line("10:30:06", "Counting down");
    EXPECT_EQ(Items(), QStringList({Second, First, Second})) << "the top replaced, the end added to";
    EXPECT_EQ(Bar->currentText(), Second);

    // Letters other than H and R, and small letters, do nothing but reach the log.
    Bar->AddMessage("Saved", "Shr");
    EXPECT_EQ(Items().size(), 5);
    EXPECT_FALSE(Bar->Highlighted());
}

TEST_F(StatusBarTest, HighlightDoesNotHoldUpTheEventLoop)
{
    Window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(Window.get()));
    Bar->AddMessage("Before", "");

    // A timer standing for the race tick, due at once.
    bool TickRan = false;
    QTimer::singleShot(0, [&] { TickRan = true; });

    Bar->AddMessage("Transponder not found", "HR");

    // The call came back with the highlight still running; the tick runs meanwhile.
    ASSERT_TRUE(Bar->Highlighted());
    EXPECT_FALSE(TickRan);
    QApplication::processEvents();
    EXPECT_TRUE(TickRan);
    EXPECT_TRUE(Bar->Highlighted());

    const QString Marked = "***" + Line("10:30:05", "Transponder not found");
    // "R": the marked line takes the place of the one before it on top, and goes at the end.
    EXPECT_EQ(Items(), QStringList({Marked, Line("10:30:05", "Before"), Marked}));
    EXPECT_EQ(Beeps, 1);
    EXPECT_EQ(Bar->TextColour(), ProgramColour::AlertText);
    EXPECT_EQ(Bar->BackgroundColour(), ProgramColour::GapLevel);
    // The marked line is drawn on red.
    EXPECT_EQ(FieldColour(), ProgramColour::AlertText);

    // Tone and pause, from a single-shot timer.
    EXPECT_TRUE(Bar->HighlightTimer().isSingleShot());
    EXPECT_EQ(Bar->HighlightTimer().interval(), TtvStatusBar::HighlightMs);
    EXPECT_EQ(TtvStatusBar::HighlightMs, 850);

    Bar->EndHighlight();
    EXPECT_FALSE(Bar->Highlighted());
    EXPECT_EQ(Bar->BackgroundColour(), QColor(Qt::white));
    EXPECT_NE(Bar->TextColour(), ProgramColour::AlertText);
    EXPECT_FALSE(Bar->view()->isVisible()) << "the list waits for the operator";
}

// A highlight raised while a dialog is up leaves the dialog the keyboard and the next click;
// the operator's own click on the box still opens the history.
TEST_F(StatusBarTest, AHighlightNeverOpensTheListOverAModalDialog)
{
    Window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(Window.get()));
    QWidget Dialog;
    Dialog.setWindowModality(Qt::ApplicationModal);
    auto* Field = new QLineEdit(&Dialog);
    Dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&Dialog));
    Dialog.activateWindow();
    Field->setFocus();
    for (const char* Text : {"Clash of Frequency in Race: Buggy group A", "Transponder not found", "Empty Race! - Stock"}) {
        Bar->AddMessage(Text, "H");
        Bar->EndHighlight();
        QApplication::processEvents();
        EXPECT_FALSE(Bar->view()->isVisible()) << Text;
    }
    EXPECT_EQ(Items().size(), 6);
    EXPECT_FALSE(Bar->view()->isVisible());
    Dialog.close();
    QTest::mouseClick(Bar, Qt::LeftButton);
    EXPECT_TRUE(Bar->view()->isVisible()) << "a click opens the history";
}

TEST_F(StatusBarTest, PlainLinesAreDrawnOnWhite)
{
    Window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(Window.get()));
    Bar->AddMessage("Saved Preferences.", "");
    EXPECT_EQ(FieldColour(), QColor(Qt::white));
}

TEST_F(StatusBarTest, TypedKeysAreDropped)
{
    Bar->AddMessage("Ready", "");
    const QStringList Before = Items();
    QTest::keyClicks(Bar, "abc");
    QTest::keyClick(Bar, Qt::Key_Down);
    QTest::keyClick(Bar, Qt::Key_Delete);
    EXPECT_EQ(Items(), Before);
    EXPECT_EQ(Bar->currentIndex(), 0);
}

TEST_F(StatusBarTest, AddStatusBarMessageReachesTheMainStatusBarWhileItLives)
{
    {
        const TScopedSeam Writer(StatusBarMessageRoutine, StatusBarWriter(Bar));
        AddStatusBarMessage("Saving Preferences...", "");
        EXPECT_EQ(Items(), QStringList(2, Line("10:30:05", "Saving Preferences...")));

        Window.reset();
        AddStatusBarMessage("nobody listens", "H");  // the bar is gone: nothing happens
    }
    Window = std::make_unique<QWidget>();
    Bar = new TtvStatusBar(Window.get());
}

} // namespace

TEST(StatusBarColours, TextStaysReadableOnWhiteUnderADarkStyle)
{
    const QPalette Saved = QApplication::palette();
    QPalette Dark = Saved;
    Dark.setColor(QPalette::WindowText, QColor(0xE8, 0xF4, 0xF8));
    QApplication::setPalette(Dark);
    {
        QWidget Window;
        auto* Bar = new TtvStatusBar(&Window);
        EXPECT_EQ(Bar->BackgroundColour(), QColor(Qt::white));
        EXPECT_EQ(Bar->TextColour(), QColor(Qt::black));
    }
    QPalette Light = Saved;
    Light.setColor(QPalette::WindowText, QColor(0x20, 0x30, 0x80));
    QApplication::setPalette(Light);
    {
        QWidget Window;
        auto* Bar = new TtvStatusBar(&Window);
        EXPECT_EQ(Bar->TextColour(), QColor(0x20, 0x30, 0x80));
    }
    QApplication::setPalette(Saved);
}
