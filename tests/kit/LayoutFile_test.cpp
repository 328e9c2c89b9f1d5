/*
 * Checks where windows come out and how big, first with pure geometry on made-up monitors, then
 * with real forms and a layout file. Saved places are corner coordinates with the last pixel
 * included, so a width is BottomX - TopX + 1. A saved rectangle is first fitted to the monitors
 * and then applied to the window's bounds. The form tests write keys made of the object name and a
 * coordinate, show or reload the form, and compare its position and size. The layout path,
 * FormsMaximised and the restore switch are shared state, so the order of steps within a test
 * matters.
 */
#include "FormTest.h"

#include <QFontMetrics>

namespace {

// The work area is 40 pixels shorter than the desktop, which lets the cases tell a limit taken
// from one from a limit taken from the other.
TScreenGeometry OneMonitor()
{
    TScreenGeometry Screens;
    Screens.WorkArea = QRect(0, 0, 1920, 1040);
    Screens.MonitorWorkAreas = {Screens.WorkArea};
    Screens.DesktopSize = QSize(1920, 1080);
    return Screens;
}

// The second monitor starts where the first ends, at x = 1920, and makes the desktop 1920 + 1280 =
// 3200 wide.
TScreenGeometry TwoMonitors()
{
    TScreenGeometry Screens = OneMonitor();
    Screens.MonitorWorkAreas << QRect(1920, 0, 1280, 984);
    Screens.DesktopSize = QSize(3200, 1080);
    return Screens;
}

class PlacedForm : public TtvFormScreen {
public:
    PlacedForm()
    {
        // The object name is the first part of the form's keys in the layout file, as in
        // PlacedForm.TopX.
        setObjectName(QStringLiteral("PlacedForm"));
        resize(400, 300);
    }
};

} // namespace

// Saved rectangles and work areas: where and how big the window comes out.
TEST(LayoutPlacementTest, SavedRectanglesFittedToTheMonitors)
{
    struct TCase {
        const char* Name;
        TScreenGeometry Screens;
        QRect Bounds;  // before: x, y, width, height
        TLayoutRect Saved;
        // Whether the saved position and the saved size are taken; a part not taken stays as in
        // Bounds.
        bool Pos, Size;
        QRect Expected;
    };
    const QRect Centred(560, 220, 800, 600);
    // A window off the screen is brought back with a strip in view: a left edge at 2500 moves to
    // 1920 - 100 = 1820, and a right edge at -50 moves to 100, so 801 pixels start at -700. A
    // saved width of 3000 - 10 + 1 = 2991 exceeds the desktop and becomes 1920 - 99 = 1821. With
    // equal TopY and BottomY the height is 1 and the width stays the window's 800, not the saved
    // 500. When the right edge lies before the left, the window's width of 400 stays and the
    // height is 700 - 200 + 1 = 501.
    const TCase Cases[] = {
        {"right of the work area", OneMonitor(), QRect(0, 0, 400, 300), {2500, 300, 3299, 899}, true, true,
         QRect(1820, 300, 800, 600)},
        {"right edge left of the screen", OneMonitor(), QRect(0, 0, 400, 300), {-850, 100, -50, 699}, true, true,
         QRect(-700, 100, 801, 600)},
        {"bottom edge above the screen", OneMonitor(), QRect(0, 0, 400, 300), {100, -700, 899, -101}, true, true,
         QRect(100, -499, 800, 600)},
        {"below the work area", OneMonitor(), QRect(0, 0, 400, 300), {100, 1500, 899, 2099}, true, true,
         QRect(100, 940, 800, 600)},
        {"on the screen", OneMonitor(), QRect(0, 0, 400, 300), {100, 50, 899, 649}, true, true,
         QRect(100, 50, 800, 600)},
        {"nothing saved, one monitor", OneMonitor(), Centred, {}, true, true, Centred},
        {"nothing saved, too large", OneMonitor(), QRect(0, 0, 2500, 1500), {}, true, true, QRect(0, 0, 1820, 940)},
        {"nothing saved, two monitors", TwoMonitors(), Centred, {}, true, true, QRect(100, 0, 800, 600)},
        {"TopY equal to BottomY keeps the width", OneMonitor(), Centred, {10, 20, 509, 20}, true, true,
         QRect(10, 20, 800, 1)},
        {"TopX equal to BottomX keeps the height", OneMonitor(), Centred, {10, 20, 10, 519}, true, true,
         QRect(10, 20, 1, 600)},
        {"wider than the desktop", OneMonitor(), Centred, {10, 20, 3000, 619}, true, true,
         QRect(10, 20, 1920 - 99, 600)},
        {"taller than the desktop", OneMonitor(), Centred, {10, 20, 809, 2000}, true, true,
         QRect(10, 20, 800, 1080 - 99)},
        {"as tall as the work area", OneMonitor(), Centred, {10, 0, 809, 1039}, true, true, QRect(10, 0, 800, 1040)},
        {"as tall as the desktop", OneMonitor(), Centred, {10, 0, 809, 1079}, true, true, QRect(10, 0, 800, 1080)},
        {"position only", OneMonitor(), QRect(0, 0, 400, 300), {300, 200, 1099, 799}, true, false,
         QRect(300, 200, 400, 300)},
        {"size only", OneMonitor(), QRect(5, 6, 400, 300), {300, 200, 1099, 799}, false, true,
         QRect(5, 6, 800, 600)},
        {"right edge before the left (damaged)", OneMonitor(), QRect(0, 0, 400, 300), {500, 200, 100, 700}, true,
         true, QRect(500, 200, 400, 501)},
        {"on the second monitor", TwoMonitors(), QRect(0, 0, 400, 300), {2000, 100, 2799, 699}, true, true,
         QRect(2000, 100, 800, 600)},
        {"right of both monitors", TwoMonitors(), QRect(0, 0, 400, 300), {3500, 100, 4299, 699}, true, true,
         QRect(2301, 100, 800, 600)},
        {"left of both monitors", TwoMonitors(), QRect(0, 0, 400, 300), {-900, 100, -101, 699}, true, true,
         QRect(-699, 100, 800, 600)},
    };
    for (const TCase& Case : Cases) {
        SCOPED_TRACE(Case.Name);
        // Fitting needs just the saved corners and the monitors; the window's present bounds come
        // in at the second step, which fills in what the saved rectangle cannot give.
        const TLayoutRect Fitted = FitLayoutRect(Case.Saved, Case.Screens);
        EXPECT_EQ(ApplyLayoutRect(Case.Bounds, Fitted, Case.Pos, Case.Size, Case.Screens), Case.Expected);
    }
}

TEST(LayoutPlacementTest, SavingCentringDialogsAndMaximising)
{
    // The far corner is the last pixel inside: 10 + 300 - 1 = 309 and 20 + 200 - 1 = 219.
    EXPECT_EQ(LayoutRectOfBounds(QRect(10, 20, 300, 200)), (TLayoutRect{10, 20, 309, 219}));
    // Halves toward zero, also when the window is larger than the work area.
    EXPECT_EQ(CentredPosition(QSize(801, 601), OneMonitor()), QPoint(559, 219));
    // (1920 - 2001) / 2 = -40.5 becomes -40 and (1040 - 1041) / 2 = -0.5 becomes 0; rounding down
    // would give -41 and -1.
    EXPECT_EQ(CentredPosition(QSize(2001, 1041), OneMonitor()), QPoint(-40, 0));
    // The default dialog: 15 letters high, 1.5 times as wide; halves to even.
    EXPECT_EQ(DialogFormSize(16, 15, 1.5), QSize(360, 240));
    // 13 * 1.5 = 19.5 goes up to 20, while 15 * 1.5 = 22.5 in the next line goes down to 22.
    EXPECT_EQ(DialogFormSize(13, 1, 1.5), QSize(20, 13));
    EXPECT_EQ(DialogFormSize(15, 1, 1.5), QSize(22, 15));
    EXPECT_EQ(MaximisedBounds(OneMonitor()), QRect(1, 1, 1920, 1040));
}

class LayoutFileTest : public TFormTest {};

TEST_F(LayoutFileTest, AWindowIsSavedAndPlacedFromTheFile)
{
    QPointer<PlacedForm> Form;
    CreateForm(Form, false, false, false);
    Form->move(10, 20);
    Form->resize(300, 200);
    SaveFormComponents(Form);
    const QByteArray Bytes = ReadFileBytes(LayoutFileName());
    EXPECT_TRUE(Bytes.contains("[FormsData]\r\nPlacedForm.TopX=10\r\nPlacedForm.TopY=20\r\n"
                               "PlacedForm.BottomX=309\r\nPlacedForm.BottomY=219\r\n"));
    // The log line gives x, y, width and height, unlike the file, which holds the two corners.
    EXPECT_TRUE(FormLogLines.contains("SaveFormComponents|10, 20, 300, 200"));

    // Saved by hand, the way the program left it on another screen; the window comes back there.
    const TScreenGeometry Screens = CurrentScreenGeometry();
    WriteLayoutInteger(FormsDataSection, "PlacedForm.TopX", 30);
    // Written in lower case on purpose: the form must still come up at y = 40, so the case of a
    // key does not matter.
    WriteLayoutInteger(FormsDataSection, "placedform.topy", 40);
    // The last pixel is included, so adding 249 gives a width of 250, and adding 149 below gives a
    // height of 150.
    WriteLayoutInteger(FormsDataSection, "PlacedForm.BottomX", 30 + 249);
    WriteLayoutInteger(FormsDataSection, "PlacedForm.BottomY", 40 + 149);
    Form->show();
    EXPECT_EQ(Form->pos(), QPoint(30, 40));
    EXPECT_EQ(Form->size(), QSize(250, 150));
    EXPECT_TRUE(FormLogLines.contains("LoadFormAttributes|30, 40, 279, 189"));
    EXPECT_TRUE(FormLogLines.contains("LoadFormAttributes|30,40,279,189"));
    Form->hide();

    // Saved places switched off for the run: the window stays centred in its own size.
    SetRestoreFormSizes(false);
    // Differs from the 250 by 150 still in the file, so a size read from there would show up.
    Form->resize(200, 100);
    Form->show();
    EXPECT_EQ(Form->pos(), CentredPosition(QSize(200, 100), Screens));
    EXPECT_EQ(Form->size(), QSize(200, 100));
    Form->hide();
    // Switched on again before the next step, so that SetSkipIni alone can keep the form from the
    // file.
    SetRestoreFormSizes(true);

    // A window told to skip the file keeps to itself from then on.
    Form->SetSkipIni();
    Form->show();
    EXPECT_EQ(Form->size(), QSize(200, 100));
}

TEST_F(LayoutFileTest, MaximisedWindowsDialogsAndAnEmptyPath)
{
    const TScreenGeometry Screens = CurrentScreenGeometry();
    // Saved corners for a window of 250 by 150 at 30, 40. The maximised form must pass them over
    // and the exempt one must use them.
    WriteLayoutInteger(FormsDataSection, "PlacedForm.TopX", 30);
    WriteLayoutInteger(FormsDataSection, "PlacedForm.TopY", 40);
    WriteLayoutInteger(FormsDataSection, "PlacedForm.BottomX", 279);
    WriteLayoutInteger(FormsDataSection, "PlacedForm.BottomY", 189);

    FormsMaximised = true;
    QPointer<PlacedForm> Maximised, Exempt;
    CreateForm(Maximised, false, false, false);
    Maximised->show();
    // The client gives up what the frame takes, once the frame is known.
    const QRect Frame = MaximisedBounds(Screens);
    // Worked out anew at each call, because the window manager may report the frame some time
    // after the window is shown.
    const auto Filled = [&] { return QRect(Frame.topLeft(), Frame.size().shrunkBy(WindowFrameOf(Maximised))); };
    EXPECT_TRUE(QTest::qWaitFor([&] { return QRect(Maximised->pos(), Maximised->size()) == Filled(); }, 5000));
    // Repeats the awaited condition so that a failure prints both rectangles.
    EXPECT_EQ(QRect(Maximised->pos(), Maximised->size()), Filled());
    CreateForm(Exempt, false, false, true);  // IgnoreMax: placed from the file
    Exempt->show();
    EXPECT_EQ(QRect(Exempt->pos(), Exempt->size()), QRect(30, 40, 250, 150));
    // A global: left on, it would reach the windows of later tests.
    FormsMaximised = false;

    // A dialog box: 15 letters high, 1.5 times that wide, centred, never from the file.
    class TDialogForm : public TtvFormScreen {
    public:
        TDialogForm() { SetDialogBox(true); }
    };
    QPointer<TDialogForm> Dialog;
    CreateForm(Dialog, false, false, false);
    Dialog->show();
    const int Letter = QFontMetrics(Dialog->font()).height();
    // The width rounds halves to even, as nearbyint does by default: a letter height of 13 gives
    // 13 * 15 * 1.5 = 292.5, so 292.
    EXPECT_EQ(Dialog->size(), QSize(int(std::nearbyint(Letter * 15 * 1.5)), Letter * 15));
    EXPECT_EQ(Dialog->pos(), CentredPosition(Dialog->size(), Screens));
    EXPECT_FALSE(Dialog->UpdatePosFromIni());

    // No layout path: nothing is written and nothing is read.
    SetIniFileName(QString());
    const QByteArray Before = ReadFileBytes(LayoutFileName());
    EXPECT_FALSE(WriteLayoutInteger(FormsDataSection, "PlacedForm.TopX", 99));
    // The -1 is the default passed in, which comes back when there is nothing to read.
    EXPECT_EQ(ReadLayoutInteger(FormsDataSection, "PlacedForm.TopX", -1), -1);
    SaveFormComponents(Exempt);
    EXPECT_EQ(ReadFileBytes(LayoutFileName()), Before);
}

TEST_F(LayoutFileTest, AllWindowsAreSavedAndPlacedAgainAfterThePathChanges)
{
    QPointer<PlacedForm> First;
    CreateForm(First, false, false, false);
    // Renamed after creation, so the keys must follow the name the form has when it is saved.
    First->setObjectName("FirstForm");
    First->move(10, 20);
    SaveAllFormSizes();
    EXPECT_EQ(ReadLayoutInteger(FormsDataSection, "FirstForm.TopY", 0), 20);

    // From here on the layout comes from another file, in which the place for this form is written
    // by hand below.
    SetIniFileName(Path("Components02.dat"));
    WriteLayoutInteger(FormsDataSection, "FirstForm.TopX", 50);
    WriteLayoutInteger(FormsDataSection, "FirstForm.TopY", 60);
    WriteLayoutInteger(FormsDataSection, "FirstForm.BottomX", 449);
    WriteLayoutInteger(FormsDataSection, "FirstForm.BottomY", 359);
    // Moves the open form without showing it again: 50 to 449 is 400 wide and 60 to 359 is 300
    // high.
    LoadAllFormSizes();
    EXPECT_EQ(QRect(First->pos(), First->size()), QRect(50, 60, 400, 300));
    EXPECT_TRUE(FormLogLines.contains("Entering proc|TtvFormScreen.LoadAllFormSizes"));
}

// A window's first place beside a strip standing down the work area's right-hand edge: centred
// in the rest of the area, narrowed to fit there, never below its minimum.
TEST(LayoutPlacementTest, AFirstPlaceLeavesTheColumnOfAStripAtTheRightEdgeFree)
{
    const QRect Screen(0, 0, 1366, 768);
    const QRect BelowPanel(0, 24, 1366, 744);
    const QMargins Frame(6, 30, 6, 6);
    const QSize Small(100, 80);
    // A strip 200 wide in its frame, 2 pixels from the edge.
    const QRect Strip(1152, 0, 212, 768);
    struct TCase {
        const char* Name;
        QRect Area;
        QSize Size;
        QSize Minimum;
        // A null rectangle stands for no strip.
        QRect Beside;
        QRect Placed;
    };
    // Bounds leave out the frame, which adds 12 to the width and 36 to the height. Without a strip
    // x is (1366 - 1012) / 2 + 6 = 183 and y is (768 - 636) / 2 + 30 = 96. With the strip 1152
    // pixels remain, so x is (1152 - 1012) / 2 + 6 = 76, and a window too wide is narrowed to 1152
    // - 12 = 1140. A minimum of 1148 wins over that limit, and the window then starts at the left
    // edge.
    const TCase Cases[] = {
        {"no strip: centred on the area", Screen, QSize(1000, 600), Small, QRect(), QRect(183, 96, 1000, 600)},
        {"centred in the rest", Screen, QSize(1000, 600), Small, Strip, QRect(76, 96, 1000, 600)},
        {"too wide for the rest: narrowed", Screen, QSize(1150, 668), Small, Strip, QRect(6, 62, 1140, 668)},
        {"never below its minimum", Screen, QSize(1150, 668), QSize(1148, 80), Strip, QRect(6, 62, 1148, 668)},
        {"a window in the left half is no column", Screen, QSize(1000, 600), Small, QRect(100, 100, 200, 300),
         QRect(183, 96, 1000, 600)},
        {"a window beyond the area is no column", Screen, QSize(1000, 600), Small, QRect(1400, 0, 212, 768),
         QRect(183, 96, 1000, 600)},
        {"a work area below a panel", BelowPanel, QSize(1000, 600), Small, QRect(1152, 24, 212, 744),
         QRect(76, 108, 1000, 600)},
    };
    for (const TCase& Case : Cases) {
        SCOPED_TRACE(Case.Name);
        EXPECT_EQ(DefaultBoundsBeside(Case.Size, Case.Minimum, Frame, Case.Area, Case.Beside), Case.Placed);
    }
}

TEST(LayoutPlacementTest, WindowsAreKeptInsideTheAvailableArea)
{
    // A work area below a top panel 24 high; the frame has a title bar 30 high.
    const QRect Area(0, 24, 1366, 744);
    const QMargins Frame(6, 30, 6, 6);
    const QSize Small(100, 80);
    struct TCase {
        const char* Name;
        QRect Bounds;
        QSize Minimum;
        QRect Kept;
    };
    // The frame has to fit as well, so the highest y is 24 + 30 = 54 and the largest size is 1366
    // - 12 = 1354 by 744 - 36 = 708. Off the right, x becomes 1366 - 6 - 400 = 960; off the
    // bottom, y becomes 768 - 6 - 300 = 462. A minimum larger than the area is kept, with the top
    // left corner in view.
    const TCase Cases[] = {
        {"inside stays", QRect(200, 200, 400, 300), Small, QRect(200, 200, 400, 300)},
        {"above the panel moves down", QRect(10, 0, 400, 300), Small, QRect(10, 54, 400, 300)},
        {"too tall shrinks", QRect(100, 100, 800, 1316), Small, QRect(100, 54, 800, 708)},
        {"too wide shrinks", QRect(100, 100, 1489, 300), Small, QRect(6, 100, 1354, 300)},
        {"off the right comes back", QRect(1300, 100, 400, 300), Small, QRect(960, 100, 400, 300)},
        {"off the bottom comes back", QRect(100, 700, 400, 300), Small, QRect(100, 462, 400, 300)},
        {"never below its minimum", QRect(0, 0, 2000, 2000), QSize(1400, 800), QRect(6, 54, 1400, 800)},
    };
    for (const TCase& Case : Cases) {
        SCOPED_TRACE(Case.Name);
        EXPECT_EQ(KeepBoundsInArea(Case.Bounds, Case.Minimum, Frame, Area), Case.Kept);
    }
}
