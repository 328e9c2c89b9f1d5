/*
 * Turns the wheel over value controls on a scrolling page and checks that a control without the
 * focus keeps its value while the page scrolls, and that a focused one takes the turn itself. The
 * fixture builds a fresh window for each test and parks the focus in a line edit. The tests loop
 * over ValueControls(), which pairs a widget with a function reading its value. TurnWheelOver()
 * aims at the widget under the control's centre, so a control has to be scrolled into view first.
 */
#include "kit/tvWheelGuard.h"

#include "kit/tvAutoArrays.h"
#include "kit/tvComboBox.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QScrollArea>
#include <QScrollBar>
#include <QSlider>
#include <QSpinBox>
#include <QTest>
#include <QVBoxLayout>
#include <QWheelEvent>
#include <gtest/gtest.h>

#include "WheelTurn.h"

#include <functional>

namespace {

// A page taller than its window, scrolling, with value controls on it as the setup screen and
// the preference pages have them: the kit's bound combo box and Qt's own combo box, spin box and
// slider.
class WheelGuardTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        Window.resize(400, 300);
        Scroll = new QScrollArea(&Window);
        Scroll->setGeometry(0, 0, 400, 300);
        auto* Page = new QWidget;
        auto* Layout = new QVBoxLayout(Page);
        Layout->addSpacing(100);
        Bound = new TtvComboBox(Page);
        Bound->setObjectName(QStringLiteral("Bound"));
        Bound->addItems({QStringLiteral("Always"), QStringLiteral("Never"), QStringLiteral("Sometimes")});
        // Index and number are the same here, so Stored can be compared with currentIndex()
        // directly.
        for (int i = 0; i < 3; ++i)
            Bound->SetNumberIndex(i, i);
        Bound->Setup(TtvBinding(Stored), TV_COMBOBOX_NUMBER_INDEX);
        Layout->addWidget(Bound);
        Plain = new QComboBox(Page);
        Plain->addItems({QStringLiteral("0"), QStringLiteral("1"), QStringLiteral("2")});
        Layout->addWidget(Plain);
        Spin = new QSpinBox(Page);
        Spin->setRange(0, 10);
        // The middle of the range, here and for the slider: from 0 a notch towards the user could
        // not lower the value, and the focused test would see no change.
        Spin->setValue(5);
        Layout->addWidget(Spin);
        Slider = new QSlider(Qt::Horizontal, Page);
        Slider->setRange(0, 10);
        Slider->setValue(5);
        Layout->addWidget(Slider);
        Other = new QLineEdit(Page);
        Layout->addWidget(Other);
        Layout->addSpacing(900);
        // The scroll area takes ownership of Page, so the raw pointers to the controls stay valid
        // until Window is destroyed.
        Scroll->setWidget(Page);
        Window.show();
        QApplication::setActiveWindow(&Window);
        // hasFocus() is false in a window that is not active, so without this wait the focus
        // checks would say nothing about the guard.
        ASSERT_TRUE(QTest::qWaitForWindowActive(&Window));
        Other->setFocus();
    }

    int Scrolled() const { return Scroll->verticalScrollBar()->value(); }

    // Each value control of the page with the value it shows.
    struct TControl {
        const char* What;
        QWidget* Control;
        std::function<int()> Value;
    };
    QList<TControl> ValueControls() const
    {
        return {
            {"bound combo box", Bound, [this] { return Bound->currentIndex(); }},
            {"combo box", Plain, [this] { return Plain->currentIndex(); }},
            {"spin box", Spin, [this] { return Spin->value(); }},
            {"slider", Slider, [this] { return Slider->value(); }},
        };
    }

    // Declared before Window and so destroyed after it: the bound combo box writes here and must
    // not outlive it.
    int32_t Stored = 0;
    QWidget Window;
    QScrollArea* Scroll = nullptr;
    TtvComboBox* Bound = nullptr;
    QComboBox* Plain = nullptr;
    QSpinBox* Spin = nullptr;
    QSlider* Slider = nullptr;
    QLineEdit* Other = nullptr;
};

TEST_F(WheelGuardTest, TheWheelOverAnUnfocusedControlScrollsThePageAndChangesNothing)
{
    const QList<TControl> Controls = ValueControls();
    for (const TControl& Each : Controls) {
        SCOPED_TRACE(Each.What);
        // The round before has scrolled the page. Starting from the top leaves room below, so the
        // turn can move the position.
        Scroll->verticalScrollBar()->setValue(0);
        Scroll->ensureWidgetVisible(Each.Control);
        const int Before = Each.Value();
        const int Position = Scrolled();
        TurnWheelOver(Each.Control);
        EXPECT_EQ(Each.Value(), Before);
        // The default of -1 notch scrolls down, which makes the scroll bar's value grow.
        EXPECT_GT(Scrolled(), Position) << "the page scrolls instead";
        EXPECT_FALSE(Each.Control->hasFocus()) << "nor does the wheel give it the focus";
    }
    // Stored is read after Close(), so a value written back at that point would be caught too.
    Bound->Close();
    EXPECT_EQ(Stored, 0);
}

TEST_F(WheelGuardTest, TheWheelChangesAFocusedControl)
{
    const QList<TControl> Controls = ValueControls();
    for (const TControl& Each : Controls) {
        SCOPED_TRACE(Each.What);
        Scroll->ensureWidgetVisible(Each.Control);
        Each.Control->setFocus(Qt::TabFocusReason);
        ASSERT_TRUE(Each.Control->hasFocus());
        const int Before = Each.Value();
        const int Position = Scrolled();
        // One notch towards the user takes a combo box from index 0 to 1 and lowers the spin box
        // from 5.
        TurnWheelOver(Each.Control);
        EXPECT_NE(Each.Value(), Before);
        EXPECT_EQ(Scrolled(), Position);
    }
    Other->setFocus();
    // The bound box lost the focus when the loop moved on to the next control, so the index it was
    // turned to is in Stored by now.
    EXPECT_EQ(Stored, Bound->currentIndex()) << "the bound box stores the value turned to when it is left";
    EXPECT_NE(Stored, 0);
}

TEST_F(WheelGuardTest, ScrollBarsAndOtherWidgetsAreNotGuarded)
{
    EXPECT_TRUE(IsWheelGuardedControl(Bound));
    EXPECT_TRUE(IsWheelGuardedControl(Plain));
    EXPECT_TRUE(IsWheelGuardedControl(Spin));
    EXPECT_TRUE(IsWheelGuardedControl(Slider));
    // QScrollBar shares its base class QAbstractSlider with QSlider, so a test for that class
    // alone would wrongly guard it.
    EXPECT_FALSE(IsWheelGuardedControl(Scroll->verticalScrollBar()));
    EXPECT_FALSE(IsWheelGuardedControl(Other));
    EXPECT_FALSE(IsWheelGuardedControl(nullptr));
    // The wheel on the page's own scroll bar scrolls it.
    Scroll->verticalScrollBar()->setValue(0);
    TurnWheelOver(Scroll->verticalScrollBar());
    EXPECT_GT(Scrolled(), 0);
}

} // namespace
