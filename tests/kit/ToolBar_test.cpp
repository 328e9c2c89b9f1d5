/*
 * Runs the kit's configurable tool bars inside a small main window and checks what the user sees
 * against what lands in the layout file. A typical test writes a layout, opens the window, drags
 * or reconfigures a bar, then compares its buttons, place and size with the saved keys. Bars read
 * their layout when the window is shown, so the layout and the button pool must be set between
 * creating and showing it at the latest. Button actions move between the hidden pool and the bar.
 * The beep counter, the defaults log and the kit's drag state are shared globals, so the fixture
 * replaces the routines that feed the first two and resets both before a test.
 */
#include "FormTest.h"

#include "kit/tvControlBar.h"
#include "kit/tvIniFile.h"
#include "kit/tvToolBar.h"
#include "kit/tvWindowUtilities.h"

#include <QAction>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// The section that WriteLayout fills and Saved reads. A key in it is the bar's object name, a dot
// and the setting, as in "MainButtonToolBar.TopX".
const QString Section = QStringLiteral("ToolBarData");

// The main window as the program lays it out: a control bar along the top holding the
// configurable bar, a second control bar upright at the left, and the hidden pool of buttons.
class TToolBarForm : public TtvFormScreen {
    Q_OBJECT

public:
    TToolBarForm()
    {
        // Object names are part of the saved layout: a docked bar stores its window's name, a dot
        // and the control bar's name, here "MainForm.MainTopControlBar". Renaming either one
        // breaks the layouts that the tests write and expect.
        setObjectName(QStringLiteral("MainForm"));
        resize(500, 300);
        auto* Central = new QWidget(this);
        Central->setObjectName(QStringLiteral("Central"));
        setCentralWidget(Central);
        TopSite = new TtvControlBar(this);
        TopSite->setObjectName(QStringLiteral("MainTopControlBar"));
        HostControlBar(this, Qt::TopToolBarArea, TopSite);
        LeftSite = new TtvControlBar(this, cbAlignLeft);
        LeftSite->setObjectName(QStringLiteral("MainLeftControlBar"));
        HostControlBar(this, Qt::LeftToolBarArea, LeftSite);

        Pool = new TtvToolbar(Central);
        Pool->setObjectName(QStringLiteral("MainStorageToolBar"));
        Pool->setWindowTitle(QStringLiteral("Toolbar Configuration"));
        // The text is the name without its last six letters, so "HelpButton" shows "Help". The
        // tests look the actions up by object name, and the reset test counts on exactly these
        // five.
        for (const char* Name : {"SetupRacesButton", "StartRaceButton", "HelpButton", "DataBaseButton", "BackDoorButton"}) {
            auto* Button = new QAction(QString::fromLatin1(Name).chopped(6), this);
            Button->setObjectName(QString::fromLatin1(Name));
            Pool->addAction(Button);
        }
        Pool->hide();

        // Created inside the top control bar, so it is docked there before a layout is read. It
        // gets no actions here: its buttons come out of the pool when the window is first shown.
        Bar = new TtvToolbar(TopSite);
        Bar->setObjectName(QStringLiteral("MainButtonToolBar"));
        Bar->setWindowTitle(QStringLiteral("Standard"));
        Bar->SetConfigButtons(true);
        // Decides whether the window of a floating bar has a close box. The drag test relies on
        // this false; the test that closes a floating window sets it to true before showing.
        Bar->SetAllowClose(false);
    }

    // Plain pointers into the window's own tree of children. They die with the window, so they are
    // reached through Form and must be fetched again after a new CreateForm.
    TtvControlBar* TopSite = nullptr;
    TtvControlBar* LeftSite = nullptr;
    TtvToolbar* Pool = nullptr;
    TtvToolbar* Bar = nullptr;
};

// The positions TestDefaults was asked for, in order of the calls. An empty list proves that a
// saved layout was used and the defaults were left alone.
QStringList DefaultsAsked;
// Stands in for the program's table of default buttons. The end mark is put in first, so another
// bar, or a position past the list, gets it without further work: positions 0 to 3 give the four
// names, position 4 leaves the mark. "NoSuchButton" is not in the pool, so it shows how an unknown
// default is handled. The place and the captions setting are written again at each call for the
// main bar.
void TestDefaults(TtvToolbar* ToolBar, uint16_t Position, QString& ButtonName)
{
    ButtonName = ToolBarDefaultsEnd;
    if (ToolBar->objectName() != u"MainButtonToolBar")
        return;
    DefaultsAsked << QString::number(Position);
    ToolBar->FTopX = 11;
    ToolBar->FTopY = 2;
    ToolBar->SetCaptionsSetting(true);
    static const QStringList Names = {"SetupRacesButton", "NoSuchButton", "HelpButton", "StartRaceButton"};
    if (Position < Names.size())
        ButtonName = Names.at(Position);
}

// Object names of a bar's actions in their order. Used on the pool to see which buttons were left
// behind or handed back.
QStringList NamesIn(const QToolBar* Bar)
{
    QStringList Names;
    for (const QAction* Button : Bar->actions())
        Names << Button->objectName();
    return Names;
}

// Counts calls of the replaced beep routine, so a refused drag can be checked without a sound.
// SetUp puts it back to 0.
int ToolBarBeeps = 0;
void ToolBarCountBeep() { ++ToolBarBeeps; }

// Gives each test a window with its pool, helpers for the layout file, and replaced beep, log and
// defaults routines. A test calls WriteLayout first if it needs saved values, then Open.
class ToolBarTest : public TFormTest {
protected:
    void SetUp() override
    {
        TFormTest::SetUp();
        DefaultsAsked.clear();
        ToolBarBeeps = 0;
    }
    void TearDown() override
    {
        // The pool belongs to the window, so the kit's pointer to it is dropped before the base
        // fixture does its own cleaning up.
        SetToolButtonPool(nullptr);
        TFormTest::TearDown();
    }

    // Held as members, the replacements are in place before SetUp runs and last as long as the
    // fixture object, which googletest makes anew for each test.
    const TScopedSeam<TBeepRoutine> Beep{BeepRoutine, ToolBarCountBeep};
    const TScopedSeam<TLogRoutine> ToolBarLogCatcher{ToolBarLog, CatchFormLogLine};
    const TScopedSeam<TToolBarDefaultsRoutine> Defaults{ToolBarDefaultsRoutine, TestDefaults};

    // The order matters: the pool exists once the form is created, and the kit must know it before
    // ShowActive, because the first showing makes the bar collect its buttons from it. Anything
    // written to the layout after this call comes too late for the restore.
    void Open()
    {
        CreateForm(Form, false, false, false);
        SetToolButtonPool(Form->Pool);
        Form->move(40, 40);
        ShowActive(Form);
    }

    // The window with a bar of one button outside every control bar, shown: the bar floats when
    // its layout says so.
    TtvToolbar* OpenWithLooseBar()
    {
        CreateForm(Form, false, false, false);
        SetToolButtonPool(Form->Pool);
        auto* Loose = new TtvToolbar(Form->centralWidget());
        Loose->setObjectName(QStringLiteral("LooseToolBar"));
        Loose->addAction(QStringLiteral("Print"));
        ShowActive(Form);
        // Lets events that are already queued run, so that a bar due to float has its window
        // before the caller looks for it.
        QTest::qWait(0);
        return Loose;
    }

    // Adds keys to the layout file and keeps those from earlier calls, which the test with three
    // bars depends on. A key written twice takes the later value, so the off-screen cases can
    // reuse one bar name.
    void WriteLayout(const QList<QPair<QString, QString>>& Values)
    {
        TIniFile Ini(LayoutFileName(), TFileKind::LayoutFile);
        for (const auto& [Key, Value] : Values)
            Ini.WriteString(Section, Key, Value);
        // Puts the values into the file now, because the bars open it for themselves when the
        // window is shown.
        Ini.UpdateFile();
    }
    // Opens the file again at each call, so the answer is what was really written and not what a
    // bar holds in memory. A key that is absent gives LayoutMissingText, which keeps it apart from
    // a key saved empty, such as the Dock of a floating bar.
    QString Saved(const QString& Key) const
    {
        return TIniFile(LayoutFileName(), TFileKind::LayoutFile).ReadString(Section, Key, LayoutMissingText);
    }

    // A whole drag as the mouse makes it: press on the bar's grip, move, release; points on the
    // screen.
    static void DragBar(TtvToolbar* Bar, const QPoint& Grip, const QPoint& DropAt)
    {
        // Grip counts from the bar's own corner, while the moves and the release take screen
        // points. The first move stops 20 pixels left of the drop and 5 above it, so the drag
        // passes through a place before it reaches the last one.
        TtvToolbar::tbOnMouseDown(Bar, Qt::LeftButton, {}, Grip.x(), Grip.y());
        TtvToolbar::tbOnMouseMove(nullptr, {}, DropAt.x() - 20, DropAt.y() - 5);
        TtvToolbar::tbOnMouseMove(nullptr, {}, DropAt.x(), DropAt.y());
        TtvToolbar::tbOnMouseUp(nullptr, Qt::LeftButton, {}, DropAt.x(), DropAt.y());
    }

    // Turns null by itself when the window is deleted. That lets a test delete the window, or free
    // all forms, and fill the same member with a new one.
    QPointer<TToolBarForm> Form;
};

TEST_F(ToolBarTest, NothingSavedCollectsTheDefaultButtonsAndSavesThem)
{
    Open();
    TtvToolbar* Bar = Form->Bar;
    EXPECT_TRUE(Bar->CreateWndDone());
    // Position 0 once for the settings, then one call a position until the end mark.
    EXPECT_EQ(DefaultsAsked, QStringList({"0", "0", "1", "2", "3", "4"}));
    // The name the pool does not hold is passed over.
    EXPECT_EQ(Bar->ButtonNames(), QStringList({"SetupRacesButton", "HelpButton", "StartRaceButton"}));
    // Collecting a button moves it: five in the pool less the three taken leaves two, in their old
    // order.
    EXPECT_EQ(NamesIn(Form->Pool), QStringList({"DataBaseButton", "BackDoorButton"}));
    // The defaults' place is dropped for a docked bar; its settings are the defaults.
    EXPECT_TRUE(Bar->Captions());
    // TestDefaults sets no docking or dragging, so both stay off; the captions it does set bring
    // the larger button size.
    EXPECT_FALSE(Bar->Dockable());
    EXPECT_FALSE(Bar->Dragable());
    EXPECT_EQ(Bar->ButtonWidth(), CaptionButtonSize);

    Bar->Save();
    EXPECT_EQ(Saved("MainButtonToolBar.Dock"), "MainForm.MainTopControlBar");
    EXPECT_EQ(Saved("MainButtonToolBar.Floating"), "0");
    EXPECT_EQ(Saved("MainButtonToolBar.Closed"), "0");
    EXPECT_EQ(Saved("MainButtonToolBar.Flat"), "1");
    EXPECT_EQ(Saved("MainButtonToolBar.ShowCaptions"), "1");
    // Saved numbers follow the place in the bar and not the position in the defaults: "HelpButton"
    // was default 2 but is saved as Button1, since the unknown name before it left no gap. Button3
    // stays absent and so ends the list for the next reading.
    EXPECT_EQ(Saved("MainButtonToolBar.Button0"), "SetupRacesButton");
    EXPECT_EQ(Saved("MainButtonToolBar.Button1"), "HelpButton");
    EXPECT_EQ(Saved("MainButtonToolBar.Button2"), "StartRaceButton");
    EXPECT_EQ(Saved("MainButtonToolBar.Button3"), LayoutMissingText);
}

TEST_F(ToolBarTest, SavedButtonsComeBackInOrderPassingOverUnknownNamesAndEndingAtAGap)
{
    // Two ways a list can be broken. Button1 names nothing in the pool and is skipped, so reading
    // goes on to Button2. Button3 is missing and ends the list, so Button4 is not reached. BottomX
    // and BottomY are the last pixels inside the bar: 310 - 11 + 1 = 300 wide, 45 - 2 + 1 = 44
    // high.
    WriteLayout({{"MainButtonToolBar.Dock", "MainForm.MainTopControlBar"},
                 {"MainButtonToolBar.TopX", "11"}, {"MainButtonToolBar.TopY", "2"},
                 {"MainButtonToolBar.BottomX", "310"}, {"MainButtonToolBar.BottomY", "45"},
                 {"MainButtonToolBar.Dockable", "1"}, {"MainButtonToolBar.Dragable", "1"},
                 {"MainButtonToolBar.Button0", "HelpButton"},
                 {"MainButtonToolBar.Button1", "RemovedLongAgoButton"},
                 {"MainButtonToolBar.Button2", "DataBaseButton"},
                 {"MainButtonToolBar.Button4", "BackDoorButton"}});
    Open();
    TtvToolbar* Bar = Form->Bar;
    EXPECT_TRUE(DefaultsAsked.isEmpty());
    EXPECT_EQ(Bar->ButtonNames(), QStringList({"HelpButton", "DataBaseButton"}));
    EXPECT_EQ(NamesIn(Form->Pool), QStringList({"SetupRacesButton", "StartRaceButton", "BackDoorButton"}));
    EXPECT_TRUE(Bar->Dockable());
    EXPECT_TRUE(Bar->Dragable());
    // The control bar placed it where it was saved, and grew to hold it. The bar takes the size of
    // the buttons it shows: the saved size (300 x 44) counted others, and would leave room for them.
    EXPECT_EQ(Bar->pos(), QPoint(11, 2));
    EXPECT_EQ(Bar->size(), Bar->sizeHint());
    EXPECT_LT(Bar->width(), 300);
    // bottom() is the last row of pixels inside the bar, hence the one added to get the height
    // needed.
    EXPECT_GE(Form->TopSite->height(), Bar->geometry().bottom() + 1);

    // A save right after the restore writes the place read and the size shown; the unknown name is gone.
    Bar->Save();
    EXPECT_EQ(Saved("MainButtonToolBar.TopX"), "11");
    EXPECT_EQ(Saved("MainButtonToolBar.TopY"), "2");
    EXPECT_EQ(Saved("MainButtonToolBar.BottomX"), QString::number(Bar->geometry().right()));
    EXPECT_EQ(Saved("MainButtonToolBar.BottomY"), QString::number(Bar->geometry().bottom()));
    EXPECT_EQ(Saved("MainButtonToolBar.Button0"), "HelpButton");
    EXPECT_EQ(Saved("MainButtonToolBar.Button1"), "DataBaseButton");
    // The two buttons are now Button0 and Button1, so the old keys beyond them have to go. A
    // Button2 left in the file would be read at the next start as a third entry, naming
    // "DataBaseButton" a second time.
    EXPECT_EQ(Saved("MainButtonToolBar.Button2"), LayoutMissingText);
    EXPECT_EQ(Saved("MainButtonToolBar.Button4"), LayoutMissingText);
}

TEST_F(ToolBarTest, ResetBringsBackTheDefaultButtonsAndSettings)
{
    // The settings checked after the reset are saved here as the opposite of their defaults, and
    // the one button is not a default one. A Recreate that did nothing would therefore fail the
    // checks below.
    WriteLayout({{"MainButtonToolBar.Dock", "MainForm.MainTopControlBar"},
                 {"MainButtonToolBar.Dockable", "1"}, {"MainButtonToolBar.Dragable", "1"},
                 {"MainButtonToolBar.Flat", "0"}, {"MainButtonToolBar.ShowCaptions", "0"},
                 {"MainButtonToolBar.Button0", "BackDoorButton"}});
    Open();
    TtvToolbar* Bar = Form->Bar;
    ASSERT_EQ(Bar->ButtonNames(), QStringList({"BackDoorButton"}));
    EXPECT_FALSE(Bar->FlatButtons());
    EXPECT_FALSE(Bar->Captions());

    // Throws away the restored state and collects the defaults again. "BackDoorButton" has to go
    // back to the pool on the way, or it would be neither in the bar nor in the pool.
    Bar->Recreate(true, false);
    Bar->Save();
    EXPECT_EQ(Bar->ButtonNames(), QStringList({"SetupRacesButton", "HelpButton", "StartRaceButton"}));
    EXPECT_EQ(NamesIn(Form->Pool), QStringList({"DataBaseButton", "BackDoorButton"}));
    EXPECT_FALSE(Bar->Dockable());
    EXPECT_TRUE(Bar->FlatButtons());
    EXPECT_TRUE(Bar->Captions());
    EXPECT_EQ(Saved("MainButtonToolBar.Dockable"), "0");
    EXPECT_EQ(Saved("MainButtonToolBar.Flat"), "1");
    EXPECT_EQ(Saved("MainButtonToolBar.Button0"), "SetupRacesButton");
    EXPECT_EQ(Saved("MainButtonToolBar.Button2"), "StartRaceButton");
    // Resetting never loses a button: every one is in the bar or in the pool.
    EXPECT_EQ(Bar->Buttons().size() + Form->Pool->actions().size(), 5);
}

TEST_F(ToolBarTest, CaptionsToggleTwiceBackToTheFirstState)
{
    Open();
    TtvToolbar* Bar = Form->Bar;
    ASSERT_TRUE(Bar->ShowCaptions());
    QToolButton* First = Bar->ButtonWidget(Bar->Buttons().first());
    ASSERT_NE(First, nullptr);

    // Despite its argument this call flips the captions: with true both times they go from on to
    // off here and back to on below. It also writes the new state to the layout file itself, as no
    // Save is called before the file is read.
    Bar->SetCaptions(true);
    EXPECT_FALSE(Bar->ShowCaptions());
    EXPECT_EQ(Bar->ButtonWidth(), PlainButtonSize);
    EXPECT_EQ(Bar->ButtonHeight(), PlainButtonSize);
    EXPECT_TRUE(Bar->List());
    EXPECT_EQ(Saved("MainButtonToolBar.ShowCaptions"), "0");
    EXPECT_EQ(First->height(), PlainButtonSize);

    Bar->SetCaptions(true);
    EXPECT_TRUE(Bar->ShowCaptions());
    EXPECT_EQ(Bar->ButtonWidth(), CaptionButtonSize);
    EXPECT_EQ(Saved("MainButtonToolBar.ShowCaptions"), "1");
    // At least, and not exactly, the caption size: here a button may be taller than that, whereas
    // the plain one above has its exact height.
    EXPECT_GE(First->height(), CaptionButtonSize);
}

TEST_F(ToolBarTest, AControlBarAlsoHoldsAPanelDockedInItAndAFramedBarKeepsItsButtonsInside)
{
    Open();
    const int Before = Form->TopSite->height();
    auto* Panel = new QWidget(Form->TopSite);
    // Starts at the top edge and is 40 pixels taller than the strip, so the strip's new height can
    // come from the panel alone.
    Panel->setGeometry(300, 0, 120, Before + 40);
    Panel->show();
    Form->TopSite->AdjustToBars();
    EXPECT_EQ(Form->TopSite->height(), Before + 40);
    Panel->hide();
    Form->TopSite->AdjustToBars();
    EXPECT_EQ(Form->TopSite->height(), Before) << "a hidden panel takes no room";

    const QMargins Plain = Form->Bar->contentsMargins();
    Form->Bar->SetBorder(3, clRed);
    EXPECT_EQ(Form->Bar->BorderWidth(), 3);
    EXPECT_EQ(Form->Bar->contentsMargins(), Plain + QMargins(3, 3, 3, 3));
    // In a row the grip takes its room from the left margin. With the buttons wrapped it sits at
    // the top, so the top margin becomes the former left one plus the 3 pixels of the frame.
    Form->Bar->SetButtonsWrap(true);
    EXPECT_EQ(Form->Bar->contentsMargins().top(), Plain.left() + 3) << "the grip moves to the top, the frame stays";
    Form->Bar->SetButtonsWrap(false);
    Form->Bar->SetBorder(0, clBtnFace);
    EXPECT_EQ(Form->Bar->contentsMargins(), Plain);

    // A bar sized to its buttons follows a longer caption, and its control bar with it.
    ASSERT_FALSE(Form->Bar->actions().isEmpty());
    Form->Bar->SetAutoSize(true);
    const int Width = Form->Bar->width();
    Form->Bar->actions().first()->setText(QStringLiteral("A caption much longer than before"));
    // The new text reaches the bar's layout through queued events, so the width is compared after
    // they have run.
    QCoreApplication::processEvents();
    EXPECT_GT(Form->Bar->width(), Width);
}

// A panel docked in the strip stands at its place beside the bars; where the window is too
// narrow for both, the panel keeps to the strip's end and the bar takes rows before it, every
// button inside the bar and clear of the panel; a wider window gives the one row back.
TEST_F(ToolBarTest, APanelDockedInTheStripKeepsInsideItAndTheBarTakesRowsBeforeIt)
{
    Open();
    TtvControlBar* Strip = Form->TopSite;
    TtvToolbar* Bar = Form->Bar;
    Bar->SetAutoSize(true);
    const int Plain = Strip->height();
    auto* Panel = new QWidget(Strip);
    Panel->resize(200, Plain + 30);
    Panel->show();
    // 250 is the place wanted for the panel's left edge and 10 the gap kept between it and the
    // bar. As long as the bar's one row ends early enough, the panel stands at 250.
    Strip->DockPanel(Panel, 250, 10);
    EXPECT_EQ(Panel->pos(), QPoint(250, 0));
    EXPECT_FALSE(Bar->InRows());
    EXPECT_EQ(Strip->height(), Plain + 30);

    // The rule that must hold however the bar is broken into rows. right() and bottom() name the
    // last pixel inside, so they are held against width - 1 and height - 1. A failed ASSERT leaves
    // this lambda and not the whole test.
    const auto ExpectButtonsInsideBefore = [&](const char* When) {
        SCOPED_TRACE(When);
        EXPECT_LE(Panel->geometry().right(), Strip->width() - 1);
        EXPECT_LE(Bar->geometry().right(), Panel->x() - 10);
        EXPECT_LE(Bar->geometry().bottom(), Strip->height() - 1);
        for (QAction* Button : Bar->actions()) {
            const QToolButton* Shown = Bar->ButtonWidget(Button);
            ASSERT_NE(Shown, nullptr);
            EXPECT_TRUE(Shown->isVisible()) << Button->objectName().toStdString();
            EXPECT_TRUE(Bar->rect().contains(Shown->geometry())) << Button->objectName().toStdString();
        }
    };
    for (QAction* Button : Bar->actions())
        Button->setText(Button->objectName() + QStringLiteral(" with a long caption"));
    QCoreApplication::processEvents();
    // Makes sure the case is the one meant: the bar's left edge at 11, its single row, the gap of
    // 10 and the panel's 200 must add up to more than the strip. sizeHint() goes on giving the
    // size of one row even while the bar stands in several.
    ASSERT_LT(Strip->width(), 11 + Bar->sizeHint().width() + 10 + Panel->width()) << "no room for one row";
    EXPECT_TRUE(Bar->InRows());
    // Pushed from 250 to the strip's end: in a strip 500 wide, the 200 wide panel would start at
    // 300.
    EXPECT_EQ(Panel->x(), Strip->width() - Panel->width());
    ExpectButtonsInsideBefore("narrow window");
    // The layout keeps the bar's one row: a wider window at the next start needs no rows.
    Bar->Save();
    // The last pixel less the first plus one gives the saved width. It equals the one-row size,
    // although the bar on the screen is narrower and taller at this moment.
    EXPECT_EQ(Saved("MainButtonToolBar.BottomX").toInt() - Saved("MainButtonToolBar.TopX").toInt() + 1,
              Bar->sizeHint().width());
    EXPECT_EQ(Saved("MainButtonToolBar.BottomY").toInt() - Saved("MainButtonToolBar.TopY").toInt() + 1,
              Bar->sizeHint().height());

    // Dividers at the end part nothing where the last row has no room for them: no row of
    // dividers alone.
    const int Rows = Bar->height();
    // Far more dividers than one row has room for, so those that do not fit must be hidden;
    // otherwise they would open further rows and change the height noted above.
    for (int Number = 1; Number <= 40; ++Number) {
        auto* Divider = new QAction(Form);
        Divider->setObjectName(QStringLiteral("Divider%1Button").arg(Number));
        Divider->setProperty(DividerProperty, true);
        Bar->addAction(Divider);
    }
    QCoreApplication::processEvents();
    EXPECT_EQ(Bar->height(), Rows);
    // actions() hands back a list by value, so taking dividers out of the bar inside the loop does
    // not disturb the walk. A hidden divider has no geometry to check; a visible one must lie
    // within the bar.
    for (QAction* Button : Bar->actions()) {
        if (Button->property(DividerProperty).toBool()) {
            if (Bar->ButtonWidget(Button)->isVisible()) {
                EXPECT_TRUE(Bar->rect().contains(Bar->ButtonWidget(Button)->geometry()));
            }
            Bar->removeAction(Button);
        }
    }

    // A button taken back to the pool leaves its row.
    const int Tall = Bar->height();
    QAction* Last = Bar->actions().last();
    // The action is moved by hand as the kit does it, out of the bar and into the pool. The height
    // may stay the same, since one button fewer need not empty a row.
    Bar->removeAction(Last);
    Form->Pool->addAction(Last);
    QCoreApplication::processEvents();
    EXPECT_LE(Bar->height(), Tall);
    ExpectButtonsInsideBefore("a button fewer");

    Form->resize(1300, Form->height());
    QCoreApplication::processEvents();
    EXPECT_FALSE(Bar->InRows());
    EXPECT_EQ(Bar->width(), Bar->sizeHint().width());
    // The panel goes back to 250 unless the single row reaches too far. If the bar's last pixel
    // were 399, the panel would stand at 399 + 1 + 10 = 410.
    EXPECT_EQ(Panel->x(), std::max(250, Bar->geometry().right() + 1 + 10));

    // The strip lets go of the panel before it is deleted, so it keeps no pointer to a dead widget
    // when AdjustToBars measures again.
    Strip->DockPanel(nullptr, 0, 0);
    delete Panel;
    Strip->AdjustToBars();
    EXPECT_EQ(Strip->height(), Plain) << "the strip shrinks back to its bar";
}

TEST_F(ToolBarTest, ControlBarPlacesSavedBarsFromTheBottomRight)
{
    // Saved holds the places of the bars and Order the indexes in which they are to be placed. The
    // lowest bar comes first, and of two at the same height the one further right: (10, 40), then
    // (5, 40), then (200, 0) gives 0, 2, 1. A negative x alone does not leave a bar out, as (-5,
    // 20) shows.
    struct TCase {
        QList<QPoint> Saved;
        QList<int> Order;
    };
    const QList<TCase> Cases = {
        {{{10, 40}, {200, 0}, {5, 40}}, {0, 2, 1}},
        // At (0, 0) and above the top: left where the control bar put them.
        {{{0, 0}, {30, 0}, {-5, 20}, {7, -3}}, {2, 1}},
        {{}, {}},
    };
    for (const TCase& Case : Cases)
        EXPECT_EQ(ControlBarPlacementOrder(Case.Saved), Case.Order);

    // Three bars in one control bar come back at their saved places.
    CreateForm(Form, false, false, false);
    SetToolButtonPool(Form->Pool);
    QList<TtvToolbar*> Bars;
    // The bars have no buttons and come back with their saved size. The lowest one starts at 80
    // and is 30 high, which gives the strip its height of 110.
    const QList<QRect> Places = {{10, 40, 60, 30}, {200, 0, 80, 30}, {5, 80, 50, 30}};
    for (int Index = 0; Index < Places.size(); ++Index) {
        auto* Extra = new TtvToolbar(Form->TopSite);
        Extra->setObjectName(QStringLiteral("ExtraBar%1").arg(Index));
        const QRect& Place = Places.at(Index);
        // Written after the form was created but before it is shown, which is still in time for
        // the restore. right() and bottom() are the last pixels inside, as the layout wants them.
        WriteLayout({{Extra->objectName() + ".Dock", "MainForm.MainTopControlBar"},
                     {Extra->objectName() + ".TopX", QString::number(Place.left())},
                     {Extra->objectName() + ".TopY", QString::number(Place.top())},
                     {Extra->objectName() + ".BottomX", QString::number(Place.right())},
                     {Extra->objectName() + ".BottomY", QString::number(Place.bottom())}});
        Bars << Extra;
    }
    ShowActive(Form);
    for (int Index = 0; Index < Places.size(); ++Index)
        EXPECT_EQ(Bars.at(Index)->geometry(), Places.at(Index)) << Index;
    EXPECT_EQ(Form->TopSite->height(), 110);
}

TEST_F(ToolBarTest, DraggingAwayFloatsAndDroppingOnAControlBarDocks)
{
    WriteLayout({{"MainButtonToolBar.Dock", "MainForm.MainTopControlBar"},
                 {"MainButtonToolBar.Dockable", "1"}, {"MainButtonToolBar.Dragable", "1"},
                 {"MainButtonToolBar.KeepOnTop", "1"},
                 {"MainButtonToolBar.Button0", "HelpButton"}, {"MainButtonToolBar.Button1", "StartRaceButton"}});
    Open();
    TtvToolbar* Bar = Form->Bar;
    const QSize BarSize = Bar->size();

    // Away from every window: a floating window at the frame, 30 pixels taller for its caption.
    const QPoint Away = Form->frameGeometry().bottomRight() + QPoint(60, 60);
    TtvToolbar::tbOnMouseDown(Bar, Qt::LeftButton, {}, 3, 5);
    // The distance from the bar's corner to the pressed point, noted at the press. It is read
    // here, before the release ends the drag, because both the drag frame and the dropped window
    // stand at the mouse point less this offset.
    const QPoint Grip = ToolBarDragState().DragOffset;
    TtvToolbar::tbOnMouseMove(nullptr, {}, Away.x(), Away.y());
    ASSERT_NE(DragFrameOverlay(), nullptr);
    EXPECT_EQ(DragFrameOverlay()->geometry().topLeft(), Away - Grip);
    // The width of the frame tells the user what a release would do: the floating width here, the
    // dockable width further down when the mouse is over a control bar.
    EXPECT_EQ(ToolBarDragState().DragFrameWidth, DockPenSizeFloat);
    TtvToolbar::tbOnMouseUp(nullptr, Qt::LeftButton, {}, Away.x(), Away.y());
    EXPECT_EQ(DragFrameOverlay(), nullptr);

    TtvToolDockForm* Window = Bar->FloatingWindow();
    ASSERT_NE(Window, nullptr);
    EXPECT_TRUE(Bar->Float());
    EXPECT_TRUE(Window->isVisible());
    EXPECT_EQ(Window->pos(), Away - Grip);
    EXPECT_FALSE(Window->HasCloseBox());
    EXPECT_TRUE(Window->StaysOnTop());
    EXPECT_EQ(Bar->DockSite(), nullptr);
    EXPECT_EQ(Saved("MainButtonToolBar.Floating"), "1");
    // A floating bar is saved with Floating 1 and an empty Dock; its saved place is then the
    // window's place on the screen, with the size of the bar itself.
    EXPECT_EQ(Saved("MainButtonToolBar.Dock"), "");
    EXPECT_EQ(Saved("MainButtonToolBar.TopX"), QString::number(Window->x()));
    EXPECT_EQ(Saved("MainButtonToolBar.BottomX"), QString::number(Window->x() + Bar->width() - 1));

    // Dropped elsewhere, the floating window moves.
    const QPoint Further = Away + QPoint(15, 25);
    const QPoint OldWindowPos = Window->pos();
    // A floating bar is dragged by its window, so the window is the sender and (4, 4) counts from
    // its corner.
    TtvToolbar::tbOnMouseDown(Window, Qt::LeftButton, {}, 4, 4);
    TtvToolbar::tbOnMouseMove(nullptr, {}, Window->mapToGlobal(QPoint(4, 4)).x() + 15,
                              Window->mapToGlobal(QPoint(4, 4)).y() + 25);
    // The window stands still until the release and only the frame follows the mouse, so mapping
    // (4, 4) again gives the same point as for the move. The window must end 15 pixels right and
    // 25 down of its old place.
    const QPoint Drop = Window->mapToGlobal(QPoint(4, 4)) + QPoint(15, 25);
    TtvToolbar::tbOnMouseUp(nullptr, Qt::LeftButton, {}, Drop.x(), Drop.y());
    EXPECT_EQ(Bar->FloatingWindow(), Window);
    EXPECT_EQ(Window->pos(), OldWindowPos + QPoint(15, 25));
    Q_UNUSED(Further);

    // Over the upright control bar it docks there with its buttons one below the other.
    QTest::qWait(0);
    const QPoint OverLeft = Form->LeftSite->mapToGlobal(QPoint(2, 40));
    TtvToolbar::tbOnMouseDown(Window, Qt::LeftButton, {}, 4, 4);
    TtvToolbar::tbOnMouseMove(nullptr, {}, OverLeft.x(), OverLeft.y());
    EXPECT_EQ(ToolBarDragState().DragFrameWidth, DockPenSizeDockable);
    TtvToolbar::tbOnMouseUp(nullptr, Qt::LeftButton, {}, OverLeft.x(), OverLeft.y());
    QTest::qWait(0);
    EXPECT_FALSE(Bar->Float());
    EXPECT_EQ(Bar->DockSite(), Form->LeftSite);
    EXPECT_TRUE(Bar->ButtonsWrap());
    EXPECT_EQ(Bar->orientation(), Qt::Vertical);
    EXPECT_TRUE(Bar->isVisible());
    EXPECT_EQ(Saved("MainButtonToolBar.Dock"), "MainForm.MainLeftControlBar");
    EXPECT_EQ(Saved("MainButtonToolBar.Floating"), "0");
    EXPECT_EQ(Bar->ButtonNames(), QStringList({"HelpButton", "StartRaceButton"}));
    EXPECT_GE(Form->LeftSite->width(), Bar->geometry().right() + 1);
    Q_UNUSED(BarSize);

    // A restart finds it in the upright control bar.
    delete Form.data();
    CreateForm(Form, false, false, false);
    SetToolButtonPool(Form->Pool);
    ShowActive(Form);
    EXPECT_EQ(Form->Bar->DockSite(), Form->LeftSite);
    EXPECT_EQ(Form->Bar->ButtonNames(), QStringList({"HelpButton", "StartRaceButton"}));
}

TEST_F(ToolBarTest, AFloatingBarComesBackInItsWindowAndClosingItEndsTheFloat)
{
    // A floating bar keeps its saved size: 700 - 600 + 1 = 101 wide and 200 - 120 + 1 = 81 high. A
    // docked bar with buttons, by contrast, fits itself to them.
    WriteLayout({{"MainButtonToolBar.Dock", ""}, {"MainButtonToolBar.Floating", "1"},
                 {"MainButtonToolBar.TopX", "600"}, {"MainButtonToolBar.TopY", "120"},
                 {"MainButtonToolBar.BottomX", "700"}, {"MainButtonToolBar.BottomY", "200"},
                 {"MainButtonToolBar.KeepOnTop", "0"}, {"MainButtonToolBar.Dragable", "1"},
                 {"MainButtonToolBar.Button0", "HelpButton"}});
    // The floating window's close box follows AllowClose.
    CreateForm(Form, false, false, false);
    Form->Bar->SetAllowClose(true);
    QObject* Exited = nullptr;
    // The handler gets the floating window as its sender and not the bar, which the last check of
    // the test holds on to.
    Form->Bar->OnExit = [&](QObject* Sender) { Exited = Sender; };
    SetToolButtonPool(Form->Pool);
    ShowActive(Form);
    TtvToolbar* Bar = Form->Bar;
    TtvToolDockForm* Window = Bar->FloatingWindow();
    ASSERT_NE(Window, nullptr);
    EXPECT_TRUE(Bar->Float());
    EXPECT_EQ(Window->pos(), QPoint(600, 120));
    EXPECT_EQ(Bar->size(), QSize(101, 81));
    EXPECT_TRUE(Window->HasCloseBox());
    EXPECT_FALSE(Window->StaysOnTop());

    // A press on the caption strip starts the kit's drag of the bar.
    QTest::mousePress(Window->CaptionStrip(), Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_EQ(ToolBarDragState().DraggedToolbar, Bar);
    // Released where it was pressed, the drag ends without a drop elsewhere: the bar stays in the
    // same window.
    QTest::mouseRelease(Window->CaptionStrip(), Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_EQ(ToolBarDragState().DraggedToolbar, nullptr);
    EXPECT_EQ(Bar->FloatingWindow(), Window);

    Window->close();
    EXPECT_FALSE(Bar->Float());
    EXPECT_EQ(Exited, Window);
}

TEST_F(ToolBarTest, ABarOutsideEveryControlBarFloatsWhenItIsFirstShown)
{
    WriteLayout({{"LooseToolBar.Dock", ""}, {"LooseToolBar.Floating", "1"},
                 {"LooseToolBar.TopX", "500"}, {"LooseToolBar.TopY", "90"},
                 {"LooseToolBar.BottomX", "579"}, {"LooseToolBar.BottomY", "129"}});
    TtvToolbar* Loose = OpenWithLooseBar();
    ASSERT_NE(Loose->FloatingWindow(), nullptr);
    EXPECT_TRUE(Loose->isVisible());
    EXPECT_EQ(Loose->FloatingWindow()->pos(), QPoint(500, 90));
    // A second showing restores nothing again.
    Loose->FloatingWindow()->hide();
    Loose->FloatingWindow()->show();
    EXPECT_EQ(Loose->FloatingWindow()->pos(), QPoint(500, 90));
}

// A place saved on a wider desk (a second monitor since unplugged) is off the screen now: the
// bar floats at the nearest edge of the screen there is, and that place is kept.
TEST_F(ToolBarTest, ABarSavedOffEveryScreenFloatsOnTheScreen)
{
    const QRect Area = QGuiApplication::primaryScreen()->availableGeometry();
    struct TCase {
        int Left, Top;
        bool Off;
    };
    // The first two cases are off to the side and the third is below the screen. In the last, the
    // bar is 80 wide and starts 30 pixels before the last column, so 31 of its columns still show
    // and it must not be moved. The tops 90 and 120 also mark the cases in which the y is to be
    // kept.
    const TCase Cases[] = {
        {Area.right() + 900, 90, true},
        {-700, 120, true},
        {200, Area.bottom() + 400, true},
        {Area.right() - 30, 90, false},  // partly on the screen: left where it is
    };
    for (const TCase& Case : Cases) {
        SCOPED_TRACE(testing::Message() << Case.Left << "," << Case.Top);
        WriteLayout({{"LooseToolBar.Dock", ""}, {"LooseToolBar.Floating", "1"},
                     {"LooseToolBar.TopX", QString::number(Case.Left)}, {"LooseToolBar.TopY", QString::number(Case.Top)},
                     {"LooseToolBar.BottomX", QString::number(Case.Left + 79)},
                     {"LooseToolBar.BottomY", QString::number(Case.Top + 39)}});
        TtvToolDockForm* Window = OpenWithLooseBar()->FloatingWindow();
        ASSERT_NE(Window, nullptr);
        if (Case.Off) {
            EXPECT_TRUE(Area.contains(Window->pos())) << Window->x() << "," << Window->y();
            // At the edge nearest where it was: the other co-ordinate is kept.
            if (Case.Top == 90 || Case.Top == 120)
                EXPECT_EQ(Window->y(), Case.Top);
            else
                EXPECT_EQ(Window->x(), Case.Left);
        } else {
            EXPECT_EQ(Window->pos(), QPoint(Case.Left, Case.Top));
        }
        // Read from the file without a Save by the test: a corrected place is written as soon as
        // the bar floats, so the next start finds it on the screen.
        EXPECT_EQ(Saved("LooseToolBar.TopX").toInt(), Window->x()) << "the place it has is kept";
        EXPECT_EQ(Saved("LooseToolBar.TopY").toInt(), Window->y());
        // Ends this case's window before the next pass creates another and writes the same keys
        // with new values.
        FreeAllForms();
    }
}

TEST_F(ToolBarTest, APressBesideEveryBarOnlyClearsTheDrag)
{
    Open();
    // A press at the control bar's far end finds no bar: nothing is dragged, the release clears.
    TtvControlBar* Site = Form->TopSite;
    TtvToolbar::tbOnMouseDown(Site, Qt::LeftButton, {}, Site->width() - 8, 1);
    EXPECT_EQ(ToolBarDragState().DraggedToolbar, nullptr);
    TtvToolbar::tbOnMouseDown(Form, Qt::LeftButton, {}, Form->width() + 50, 5);
    EXPECT_TRUE(ToolBarDragState().NoDrop);
    TtvToolbar::tbOnMouseUpClear();
    EXPECT_FALSE(ToolBarDragState().NoDrop);
    // Qt keeps override cursors on a stack for the whole program, so one left behind by a cleared
    // drag would go on showing over every window.
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

TEST_F(ToolBarTest, DragsThatAreRefusedOrAbandonedLeaveTheBarAlone)
{
    WriteLayout({{"MainButtonToolBar.Dock", "MainForm.MainTopControlBar"},
                 {"MainButtonToolBar.Dockable", "0"}, {"MainButtonToolBar.Dragable", "0"},
                 {"MainButtonToolBar.Button0", "HelpButton"}});
    Open();
    TtvToolbar* Bar = Form->Bar;
    const QRect Before = Bar->geometry();

    // Not dragable: only a beep.
    TtvToolbar::tbOnMouseDown(Bar, Qt::LeftButton, {}, 3, 5);
    EXPECT_EQ(ToolBarBeeps, 1);
    EXPECT_EQ(ToolBarDragState().DraggedToolbar, nullptr);
    // The beep alone does not tell why the press was refused; the log line does.
    EXPECT_TRUE(FormLogLines.contains("ccToolBarOnMouseDown|not dragable"));

    // Dragable but not dockable: dropped away from every control bar it stays docked.
    Bar->SetDragable(true);
    const QPoint Away = Form->frameGeometry().bottomRight() + QPoint(60, 60);
    DragBar(Bar, QPoint(3, 5), Away);
    EXPECT_FALSE(Bar->Float());
    EXPECT_EQ(Bar->DockSite(), Form->TopSite);
    EXPECT_EQ(Bar->geometry(), Before);

    // Esc during the drag abandons it, whatever the drop.
    Bar->SetDockable(true);
    // The bar may now float, and the release below is at the same far point as before, so Esc is
    // the one thing that keeps it docked. The key goes to the main window and still ends the drag
    // of the bar. The release that follows must find nothing to drop.
    TtvToolbar::tbOnMouseDown(Bar, Qt::LeftButton, {}, 3, 5);
    TtvToolbar::tbOnMouseMove(nullptr, {}, Away.x(), Away.y());
    QTest::keyClick(Form, Qt::Key_Escape);
    EXPECT_EQ(DragFrameOverlay(), nullptr);
    TtvToolbar::tbOnMouseUp(nullptr, Qt::LeftButton, {}, Away.x(), Away.y());
    EXPECT_FALSE(Bar->Float());
    EXPECT_EQ(Bar->DockSite(), Form->TopSite);
}

TEST_F(ToolBarTest, TheMouseDrivesADragThroughTheWholeProgram)
{
    WriteLayout({{"MainButtonToolBar.Dock", "MainForm.MainTopControlBar"},
                 {"MainButtonToolBar.Dockable", "1"}, {"MainButtonToolBar.Dragable", "1"},
                 {"MainButtonToolBar.TopX", "11"}, {"MainButtonToolBar.TopY", "2"},
                 {"MainButtonToolBar.BottomX", "110"}, {"MainButtonToolBar.BottomY", "45"},
                 {"MainButtonToolBar.Button0", "HelpButton"}});
    Open();
    TtvToolbar* Bar = Form->Bar;
    // Press on the grip, move along the control bar, release: the bar docks at the new place.
    QTest::mousePress(Bar, Qt::LeftButton, {}, QPoint(3, 5));
    ASSERT_EQ(ToolBarDragState().DraggedToolbar, Bar);
    // The pressed point moved 100 pixels to the right and not up or down, so the bar goes from x
    // 11 to 111 and stays over its control bar.
    const QPoint Target = Bar->mapToGlobal(QPoint(3, 5)) + QPoint(100, 0);
    // Built by hand to carry the right buttons: a move is caused by no button while the left one
    // is held. The release below is caused by the left button and leaves none held. Both go to the
    // bar, wherever the point lies, as Qt sends them to the widget that took the press.
    QMouseEvent Move(QEvent::MouseMove, Bar->mapFromGlobal(Target), Target, Qt::NoButton, Qt::LeftButton, {});
    QApplication::sendEvent(Bar, &Move);
    QMouseEvent Release(QEvent::MouseButtonRelease, Bar->mapFromGlobal(Target), Target, Qt::LeftButton, {}, {});
    QApplication::sendEvent(Bar, &Release);
    EXPECT_EQ(ToolBarDragState().DraggedToolbar, nullptr);
    EXPECT_EQ(Bar->DockSite(), Form->TopSite);
    EXPECT_EQ(Bar->x(), 11 + 100);
    EXPECT_EQ(Saved("MainButtonToolBar.TopX"), "111");
}

TEST_F(ToolBarTest, WithoutALayoutPathNothingIsRestoredOrSaved)
{
    // Has to come before Open, because the bars restore themselves at the first showing. Without a
    // path not even the defaults are asked for, so the bar stays empty and its buttons remain in
    // the pool.
    SetIniFileName(QString());
    Open();
    TtvToolbar* Bar = Form->Bar;
    EXPECT_TRUE(Bar->ButtonNames().isEmpty());
    EXPECT_TRUE(DefaultsAsked.isEmpty());
    Bar->Save();
    EXPECT_FALSE(QFile::exists(LayoutFileName()));
}

TEST_F(ToolBarTest, ADockNameOfAWindowNotOpenLeavesTheBarWhereItIs)
{
    WriteLayout({{"MainButtonToolBar.Dock", "RaceScreenForm.RaceControlBar"},
                 {"MainButtonToolBar.Button0", "HelpButton"}});
    Open();
    EXPECT_EQ(Form->Bar->DockSite(), Form->TopSite);
    EXPECT_EQ(Form->Bar->ButtonNames(), QStringList({"HelpButton"}));
    // DockName keeps the name that was read although DockSite is another control bar, so the two
    // may differ and code must not take one for the other.
    EXPECT_EQ(Form->Bar->DockName(), "RaceScreenForm.RaceControlBar");
}

TEST_F(ToolBarTest, AReleasedButtonHidesThePopUpBar)
{
    Open();
    TtvToolbar* Bar = Form->Bar;
    auto* PopUp = new TtvToolbar(Form->centralWidget());
    PopUp->setObjectName(QStringLiteral("RacePopUpToolBar"));
    PopUp->show();
    // Makes this the bar that the release of a button hides. The pointer is kept by the kit and
    // not by the window, so the test sets it back to null before PopUp is deleted with its parent.
    SetCurrentToolbar(PopUp);
    QToolButton* Button = Bar->ButtonWidget(Bar->Buttons().first());
    ASSERT_NE(Button, nullptr);
    QTest::mouseClick(Button, Qt::LeftButton);
    EXPECT_TRUE(PopUp->isHidden());
    SetCurrentToolbar(nullptr);
}

} // namespace

#include "ToolBar_test.moc"
