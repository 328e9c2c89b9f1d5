/*
 * Starts a private Xvfb with openbox, and asks and works it by running small X programs and
 * reading the text they print. TManagedDisplay owns such a display and hands its tools an
 * environment naming it, while the functions ending in OnThisDisplay use the environment this
 * process already has. RunTestsUnderWindowManager joins the two: it brings up a display, starts
 * this same executable on it with a test filter and an environment variable as mark, and judges
 * the result by exit code and printed text. In the started process that mark makes
 * InProcessUnderWindowManager let the test's body run.
 */
#include "support/ManagedDisplay.h"

#include "support/TestSupport.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTest>
#include <QThread>
#include <QWidget>

#include <algorithm>

#include <gtest/gtest.h>

namespace {

// The limit of a single wait, not of a whole operation: three tries at a display can each use it
// more than once, and a test process gets four times as long.
constexpr int ManagedDisplayTimeoutMs = 60000;
// Set in the process that runs tests on the display: the display's name.
const char* const ManagedDisplayAsked = "TARVEX_TEST_WINDOW_MANAGER";

// Gives whatever the tool wrote to its standard output. A tool that is missing, fails or overruns
// raises no error here: the answer is then empty or partial, and callers see it as nothing
// matched. The wait blocks without running this program's event loop, so its own windows take in
// nothing meanwhile.
QByteArray RunDisplayTool(const QProcessEnvironment& Environment, const QString& Program, const QStringList& Arguments)
{
    QProcess Process;
    Process.setProcessEnvironment(Environment);
    Process.start(Program, Arguments);
    Process.waitForFinished(ManagedDisplayTimeoutMs);
    return Process.readAllStandardOutput();
}

// xdotool's words for Clicks of the left button at Point, a hand's pace apart.
QStringList ClickArguments(const QPoint& Point, int Clicks)
{
    // Two clicks at (10, 20) become "mousemove 10 20 click --repeat 2 --delay 80 1". Options must
    // stand before the button number, which is why the "1" comes last.
    QStringList Arguments{QStringLiteral("mousemove"), QString::number(Point.x()), QString::number(Point.y()), QStringLiteral("click")};
    if (Clicks > 1)
        Arguments << QStringLiteral("--repeat") << QString::number(Clicks) << QStringLiteral("--delay") << QStringLiteral("80");
    return Arguments << QStringLiteral("1");
}

// The window id an xprop answer names ("window id # 0x40010e"); empty when none.
QString WindowIdIn(const QByteArray& Answer)
{
    // Without a match captured(1) is an empty string. An answer that names id 0x0 does match and
    // is returned as "0x0".
    static const QRegularExpression Id(QStringLiteral("window id # (0x[0-9a-f]+)"));
    return Id.match(QString::fromUtf8(Answer)).captured(1);
}

// The windows framed by the manager of the display Environment names, top-most first.
QList<TManagedWindow> FramedWindows(const QProcessEnvironment& Environment)
{
    // Exactly five blanks pick out the direct children of the root, as deeper windows are indented
    // further. The signs allow for windows partly off the screen's left or top edge.
    static const QRegularExpression TopLevel(QStringLiteral("^     0x[0-9a-f]+ .*\\s(\\d+)x(\\d+)\\+(-?\\d+)\\+(-?\\d+)\\s"));
    // Matches only windows listed with a quoted title and a class pair, so a manager's nameless
    // frame never fits.
    static const QRegularExpression Named(
        QStringLiteral("^\\s+(0x[0-9a-f]+) \"(.*)\": \\(\"([^\"]*)\" \"([^\"]*)\"\\)\\s+(\\d+)x(\\d+)"));
    QList<TManagedWindow> Windows;
    bool InFrame = false;
    QRect Frame;
    const QString Tree = QString::fromUtf8(RunDisplayTool(Environment, QStringLiteral("xwininfo"), {"-root", "-tree"}));
    // A nameless child of the root opens a frame, and the first named window below it is taken as
    // its client. A named child of the root closes the search instead, so windows below it are not
    // mistaken for framed ones.
    for (const QString& Line : Tree.split(QLatin1Char('\n'))) {
        const QRegularExpressionMatch Window = Named.match(Line);
        const QRegularExpressionMatch Outer = TopLevel.match(Line);
        if (Outer.hasMatch()) {
            InFrame = !Window.hasMatch();
            // The listing gives size before position, QRect wants position first: "408x330+100+50"
            // becomes QRect(100, 50, 408, 330).
            Frame = QRect(Outer.captured(3).toInt(), Outer.captured(4).toInt(), Outer.captured(1).toInt(),
                          Outer.captured(2).toInt());
        } else if (InFrame && Window.hasMatch()) {
            Windows.append({Window.captured(2), Window.captured(4), QSize(Window.captured(5).toInt(), Window.captured(6).toInt()),
                            Window.captured(1), Frame});
            // One client for each frame: further named windows inside the same frame belong to the
            // client and are passed over.
            InFrame = false;
        }
    }
    return Windows;
}

} // namespace

TManagedDisplay::TManagedDisplay(const QString& Screen)
{
    // A missing tool leaves FUsable false without a failure, which callers turn into a skip.
    // xdotool is not asked for here, since only tests that click or press keys need it; they ask
    // CanClick.
    for (const char* Tool : {"Xvfb", "openbox", "xwininfo", "xprop"})
        if (QStandardPaths::findExecutable(QLatin1String(Tool)).isEmpty())
            return;
    // A display that does not come up at once (a server or manager that died on a busy machine)
    // is tried again. With the tools installed, one that never comes up fails the test: a skip
    // would hide it.
    QString Trouble;
    for (int Attempt = 0; Attempt < 3 && !FUsable; ++Attempt)
        FUsable = Start(Screen, Trouble);
    if (!FUsable)
        ADD_FAILURE() << "The test's display with its window manager did not come up: " << Trouble.toStdString();
}

bool TManagedDisplay::Start(const QString& Screen, QString& Trouble)
{
    // An earlier try may have left the server or the manager running, and a QProcess cannot be
    // started again while it runs.
    Stop();
    FName.clear();
    // The server takes a free display and writes its number once it accepts clients.
    FServer.setProcessEnvironment(Environment());
    // Descriptor 1 is the server's standard output, so the display number arrives through the read
    // loop below.
    FServer.start(QStringLiteral("Xvfb"), {"-displayfd", "1", "-screen", "0", Screen, "-nolisten", "tcp"});
    QByteArray Number;
    // The number can come in pieces, so only the newline shows it is whole: "9" might still become
    // "99". The wait also ends with false when the server exits, which stops the loop early.
    while (!Number.contains('\n') && FServer.waitForReadyRead(ManagedDisplayTimeoutMs))
        Number += FServer.readAllStandardOutput();
    if (!Number.contains('\n')) {
        Trouble = QStringLiteral("Xvfb gave no display number: ") + QString::fromLocal8Bit(FServer.readAllStandardError());
        return false;
    }
    // "99\n" becomes ":99". It must be set before the next Environment() call, or the manager
    // would be started without a display.
    FName = QLatin1Char(':') + QString::fromLatin1(Number.trimmed());
    FManager.setProcessEnvironment(Environment());
    FManager.start(QStringLiteral("openbox"), {});
    // The manager is at work once the root names its check window.
    QElapsedTimer Timer;
    Timer.start();
    // A manager that ends, or never started, breaks off the wait at once instead of using up the
    // whole minute.
    while (Timer.elapsed() < ManagedDisplayTimeoutMs && FManager.state() != QProcess::NotRunning) {
        if (Tool(QStringLiteral("xprop"), {"-root", "_NET_SUPPORTING_WM_CHECK"}).contains("window id"))
            return true;
        QThread::msleep(100);
    }
    Trouble = QStringLiteral("openbox did not take display ") + FName
              + (FManager.state() == QProcess::NotRunning ? QStringLiteral(" (it ended with code %1): ").arg(FManager.exitCode())
                                                          : QStringLiteral(" in time: "))
              + QString::fromLocal8Bit(FManager.readAllStandardError());
    return false;
}

// The manager goes before the server, so that it never runs on without its display. Processes that
// are not running are passed over, so this may be called before any start and more than once.
void TManagedDisplay::Stop()
{
    for (QProcess* Process : {&FManager, &FServer})
        if (Process->state() != QProcess::NotRunning) {
            Process->kill();
            Process->waitForFinished(ManagedDisplayTimeoutMs);
        }
}

TManagedDisplay::~TManagedDisplay() { Stop(); }

QList<TManagedWindow> TManagedDisplay::Windows() const { return FramedWindows(Environment()); }

QString TManagedDisplay::ActiveWindow() const
{
    return WindowIdIn(Tool(QStringLiteral("xprop"), {"-root", "_NET_ACTIVE_WINDOW"}));
}

QString TManagedDisplay::LastPressIn(const QString& Window) const
{
    // The answer is the property's decimal digits as text, a server time in milliseconds. Two
    // readings that differ show that a newer press was taken in.
    static const QRegularExpression Time(QStringLiteral("_NET_WM_USER_TIME\\(CARDINAL\\) = ([0-9]+)"));
    return Time.match(QString::fromUtf8(Tool(QStringLiteral("xprop"), {"-id", Window, "_NET_WM_USER_TIME"}))).captured(1);
}

// Built afresh at each call, because FName changes while the display starts. The UTF-8 locale
// makes the tools print window titles in the encoding that FramedWindows reads.
QProcessEnvironment TManagedDisplay::Environment() const
{
    QProcessEnvironment Env = ToolEnvironmentIn(FOwn.path());
    Env.insert(QStringLiteral("DISPLAY"), FName);
    Env.insert(QStringLiteral("LC_ALL"), QStringLiteral("C.UTF-8"));
    return Env;
}

bool TManagedDisplay::CanClick() { return !QStandardPaths::findExecutable(QStringLiteral("xdotool")).isEmpty(); }

void TManagedDisplay::Click(const QPoint& Point) const
{
    Tool(QStringLiteral("xdotool"), ClickArguments(Point, 1));
}

void TManagedDisplay::DoubleClick(const QPoint& Point) const
{
    Tool(QStringLiteral("xdotool"), ClickArguments(Point, 2));
}

void TManagedDisplay::PressKeys(const QString& Keys) const { Tool(QStringLiteral("xdotool"), {QStringLiteral("key"), Keys}); }

QByteArray TManagedDisplay::Tool(const QString& Program, const QStringList& Arguments) const
{
    return RunDisplayTool(Environment(), Program, Arguments);
}

bool UnderWindowManager()
{
    // The variable says only that a display was asked for; the platform name shows that Qt really
    // runs on X.
    return qEnvironmentVariableIsSet(ManagedDisplayAsked) && QGuiApplication::platformName() == QStringLiteral("xcb");
}

bool RunTestsUnderWindowManager(const QString& Filter, QByteArray& Output, const QString& Screen)
{
    // A process started here that did not get the display would start another, and so on.
    if (qEnvironmentVariableIsSet(ManagedDisplayAsked)) {
        Output = "The display asked for (" + qgetenv(ManagedDisplayAsked) + ") was not given to the tests' process";
        return false;
    }
    TManagedDisplay Display(Screen);
    if (!Display.Usable()) {
        // GTEST_SKIP returns from the function it stands in without a value, hence the lambda
        // inside a function that returns bool. A display that did not come up also gets here, but
        // the failure its constructor recorded outranks the skip.
        [] { GTEST_SKIP() << "Xvfb, openbox, xwininfo or xprop is not installed"; }();
        return false;
    }
    // The working folder of the child, so files it writes under relative paths go away with it.
    // Display is declared earlier and so outlives both the folder and the child.
    QTemporaryDir Folder;
    if (!Folder.isValid())
        return false;
    QProcess Child;
    // The child keeps this process's own environment except for these three entries; the private
    // home of TManagedDisplay is for the server, manager and tools.
    QProcessEnvironment Environment = QProcessEnvironment::systemEnvironment();
    Environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    Environment.insert(QStringLiteral("DISPLAY"), Display.Name());
    Environment.insert(QString::fromLatin1(ManagedDisplayAsked), Display.Name());
    Child.setProcessEnvironment(Environment);
    Child.setWorkingDirectory(Folder.path());
    // Error output is merged in, so Output shows messages in the place where they occurred.
    Child.setProcessChannelMode(QProcess::MergedChannels);
    Child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--gtest_filter=") + Filter});
    const bool Finished = Child.waitForFinished(4 * ManagedDisplayTimeoutMs);
    if (!Finished) {
        Child.kill();
        Child.waitForFinished(ManagedDisplayTimeoutMs);
    }
    // Read after the child has ended, so it also holds what a killed child had written until then.
    Output = Child.readAll();
    // A filter that names no test, or a test that skipped itself there, passed nothing.
    return Finished && Child.exitStatus() == QProcess::NormalExit && Child.exitCode() == 0 && Output.contains("[  PASSED  ]")
           && !Output.contains("[  PASSED  ] 0 tests") && !Output.contains("[  FAILED  ]") && !Output.contains("[  SKIPPED ]");
}

bool InProcessUnderWindowManager(const QString& Screen)
{
    // The started process arrives here with the same test and goes on into its body, which ends
    // the recursion.
    if (UnderWindowManager())
        return true;
    // Null outside a running test, so this must be called from a test's body or fixture.
    const ::testing::TestInfo* Test = ::testing::UnitTest::GetInstance()->current_test_info();
    QByteArray Output;
    const bool Passed = RunTestsUnderWindowManager(
        QString::fromLatin1(Test->test_suite_name()) + QLatin1Char('.') + QString::fromLatin1(Test->name()), Output, Screen);
    // A skip has also given false; expecting success then would turn the skip into a failure.
    if (!::testing::Test::IsSkipped()) {
        EXPECT_TRUE(Passed) << Output.toStdString();
    }
    return false;
}

QList<TManagedWindow> WindowsOnThisDisplay() { return FramedWindows(QProcessEnvironment::systemEnvironment()); }

QString ActiveWindowOnThisDisplay()
{
    return WindowIdIn(RunDisplayTool(QProcessEnvironment::systemEnvironment(), QStringLiteral("xprop"), {"-root", "_NET_ACTIVE_WINDOW"}));
}

void ClickOnThisDisplay(const QPoint& Point)
{
    RunDisplayTool(QProcessEnvironment::systemEnvironment(), QStringLiteral("xdotool"), ClickArguments(Point, 1));
}

void DoubleClickOnThisDisplay(const QPoint& Point)
{
    RunDisplayTool(QProcessEnvironment::systemEnvironment(), QStringLiteral("xdotool"), ClickArguments(Point, 2));
}

void PressKeysOnThisDisplay(const QString& Keys)
{
    RunDisplayTool(QProcessEnvironment::systemEnvironment(), QStringLiteral("xdotool"), {QStringLiteral("key"), Keys});
}

// Lower-case hexadecimal without padding, so it equals the listing's text and can be compared as a
// string: 4194574 gives "0x40010e". Asking for winId() creates the native window if there is none
// yet.
QString ManagedIdOf(const QWidget* Window) { return QStringLiteral("0x%1").arg(Window->winId(), 0, 16); }

void DragOnThisDisplay(const QPoint& From, const QPoint& To) { HoldAndDragOnThisDisplay(From, To, 100, 8, 40); }

void HoldAndDragOnThisDisplay(const QPoint& From, const QPoint& To, int HoldMs, int Steps, int StepMs,
                              const std::function<bool()>& Held)
{
    const QProcessEnvironment Environment = QProcessEnvironment::systemEnvironment();
    const auto MoveTo = [](const QPoint& Point) {
        return QStringList{QStringLiteral("mousemove"), QString::number(Point.x()), QString::number(Point.y())};
    };
    RunDisplayTool(Environment, QStringLiteral("xdotool"), MoveTo(From) << QStringLiteral("mousedown") << QStringLiteral("1"));
    // qWait runs the event loop, so the program takes in the press before the mouse moves.
    QTest::qWait(HoldMs);
    // The result is dropped: if Held never holds, the drag still goes on after the time limit, and
    // the button is released.
    if (Held)
        (void)QTest::qWaitFor(Held, ManagedDisplayTimeoutMs);
    // In steps, as a hand moves: the program follows the mouse between them.
    Steps = std::max(1, Steps);
    // Multiplying before dividing keeps the steps even and ends exactly on To: from x 100 to 180
    // in 8 steps gives 110, 120 and so on up to 180.
    for (int Step = 1; Step <= Steps; ++Step) {
        RunDisplayTool(Environment, QStringLiteral("xdotool"), MoveTo(From + (To - From) * Step / Steps));
        if (StepMs > 0)
            QTest::qWait(StepMs);
    }
    RunDisplayTool(Environment, QStringLiteral("xdotool"), {QStringLiteral("mouseup"), QStringLiteral("1")});
    QTest::qWait(100);
}

QRect ManagedFrameOf(const QWidget* Window)
{
    const QString Id = ManagedIdOf(Window);
    for (const TManagedWindow& Framed : FramedWindows(QProcessEnvironment::systemEnvironment()))
        if (Framed.Id == Id)
            return Framed.Frame;
    return QRect();
}

QRect SettledFrameOf(const QWidget* Window)
{
    QElapsedTimer Timer;
    Timer.start();
    QRect Last;
    int Same = 0;
    while (Timer.elapsed() < ManagedDisplayTimeoutMs) {
        QTest::qWait(50);
        const QRect Frame = ManagedFrameOf(Window);
        // The first sight of a frame counts 0 and each equal look adds one, so 4 means five equal
        // looks, at least 200 ms from first to last. A move or a missing frame starts the count
        // again.
        Same = Frame.isValid() && Frame == Last ? Same + 1 : 0;
        Last = Frame;
        if (Same >= 4)
            return Frame;
    }
    return QRect();
}

QPoint CloseBoxOf(const QWidget* Window)
{
    const QRect Frame = SettledFrameOf(Window);
    if (!Frame.isValid())
        return QPoint();
    // The title bar is the frame's height above the window, less a border's pixel below it.
    const int Title = Frame.height() - Window->height() - 1;
    // The box is taken as a square as high as the title bar. A frame 321 high round a window 300
    // high gives a title of 20; with right 499 and top 50 the point is (489, 60).
    return QPoint(Frame.right() - Title / 2, Frame.top() + Title / 2);
}

namespace {

QByteArray PropertyOnThisDisplay(const QStringList& Arguments)
{
    return RunDisplayTool(QProcessEnvironment::systemEnvironment(), QStringLiteral("xprop"), Arguments);
}

} // namespace

QStringList StackingOnThisDisplay()
{
    // The property lists its ids on one line, and collecting every match keeps the manager's
    // order. No property gives an empty list.
    static const QRegularExpression Id(QStringLiteral("0x[0-9a-f]+"));
    QStringList Ids;
    const QString Text = QString::fromUtf8(PropertyOnThisDisplay({QStringLiteral("-root"), QStringLiteral("_NET_CLIENT_LIST_STACKING")}));
    for (const QRegularExpressionMatch& Match : Id.globalMatch(Text))
        Ids << Match.captured();
    return Ids;
}

QString TransientForOnThisDisplay(const QString& Id)
{
    return WindowIdIn(PropertyOnThisDisplay({QStringLiteral("-id"), Id, QStringLiteral("WM_TRANSIENT_FOR")}));
}

bool IconicOnThisDisplay(const QString& Id)
{
    return PropertyOnThisDisplay({QStringLiteral("-id"), Id, QStringLiteral("WM_STATE")}).contains("Iconic");
}

bool KeptAboveOnThisDisplay(const QString& Id)
{
    return PropertyOnThisDisplay({QStringLiteral("-id"), Id, QStringLiteral("_NET_WM_STATE")}).contains("_NET_WM_STATE_ABOVE");
}

// xdotool is not told to wait for the effect, so the window's state may change only after this
// returns; the same goes for activating and mapping. Tests should wait for the state they need.
void MinimiseOnThisDisplay(const QString& Id)
{
    RunDisplayTool(QProcessEnvironment::systemEnvironment(), QStringLiteral("xdotool"), {QStringLiteral("windowminimize"), Id});
}

void ActivateOnThisDisplay(const QString& Id)
{
    RunDisplayTool(QProcessEnvironment::systemEnvironment(), QStringLiteral("xdotool"), {QStringLiteral("windowactivate"), Id});
}

void MapOnThisDisplay(const QString& Id)
{
    RunDisplayTool(QProcessEnvironment::systemEnvironment(), QStringLiteral("xdotool"), {QStringLiteral("windowmap"), Id});
}

// The key stays down in the server after xdotool has ended, so each press needs its own call with
// Down false.
void HoldKeyOnThisDisplay(const QString& Key, bool Down)
{
    RunDisplayTool(QProcessEnvironment::systemEnvironment(), QStringLiteral("xdotool"),
                   {Down ? QStringLiteral("keydown") : QStringLiteral("keyup"), Key});
}

void TypeOnThisDisplay(const QString& Text)
{
    RunDisplayTool(QProcessEnvironment::systemEnvironment(), QStringLiteral("xdotool"),
                   {QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("30"), Text});
}
