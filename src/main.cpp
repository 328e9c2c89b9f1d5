// The main block: the crash reporter, the window style, the boot (which also sets the application's
// title before its first window), and the message loop until QuitProg ends it.
//
// Switches of the environment serve tests and screenshots:
// TARVEX_QUIT_AFTER_BOOT=1 closes the program ("W", no question) as soon as it has booted and
//   answers every dialog and modal window unseen (the text goes to standard error, questions get
//   No, button choices their last button, windows Cancel, the boot menu is taken as it stands);
//   another value than "1" is the letters QuitProg is called with (when those are refused the
//   program closes with "W"; a restarted program closes with "W"). In the database-only mode
//   the database window is closed instead, which ends the program.
// TARVEX_ANSWERS="<caption>=<answer>|..." answers the questions of that caption ("Yes", "No" or
//   the number of a button) and presses a button of the modal windows of that title (its
//   text); by itself it leaves everything else to the user.
// TARVEX_TEST_FAULT=throw|thread|terminate|segv makes a fault once the program has booted: an
//   exception in an event handler, in a worker thread, one that no thread catches, a fatal signal.
// TARVEX_DECODER_NETWORK=<loopback address>:<port> asks for the network decoder there instead of
//   by broadcast.
// TARVEX_SHORT_PAUSES (any value) shortens the splash window's fixed pauses, for the tests that
//   start the program many times.
// TARVEX_QUIT_WHEN_FILE=<file> holds the close of TARVEX_QUIT_AFTER_BOOT (and the picture of
//   TARVEX_GRAB_MAIN_WINDOW) until that file exists: a test lets the program close once it has
//   seen its windows stand where they belong.
// TARVEX_GRAB_MAIN_WINDOW=<file.png> saves a picture of the main window once it is painted;
// TARVEX_GRAB_SPLASH=<file.png> and TARVEX_GRAB_BOOT_MENU=<file.png> of the splash window (half
// way through the boot) and of the boot menu.

#include "decoder/DecoderLink.h"
#include "kit/tvDialogs.h"
#include "kit/tvLog.h"
#include "kit/tvSpeech.h"
#include "model/GlobalData.h"
#include "model/ShellServices.h"
#include "platform/CrashCapture.h"
#include "preferences/PageInternational.h"
#include "preferences/PagesViewDisplay.h"
#include "setup/DriverDatabaseWindow.h"
#include "shell/BootFolder.h"
#include "shell/BootProcess.h"
#include "shell/BootingForm.h"
#include "shell/HandleExceptionRoutines.h"
#include "shell/MainForm.h"
#include "shell/ProgramHalt.h"
#include "shell/QuitProg.h"
#include "shell/SplashForm.h"
#include "shell/UnattendedRun.h"
#include "shell/WindowStyles.h"

#include <QComboBox>
#include <QFileInfo>
#include <QPixmap>
#include <QPushButton>
#include <QThread>
#include <QTimer>
#include <csignal>
#include <cstdio>
#include <stdexcept>
#include <thread>

namespace {

const char* const QuitAfterBootVariable = "TARVEX_QUIT_AFTER_BOOT";

void SavePicture(QWidget* Window, const QString& FileName, const char* What)
{
    const bool Saved = Window != nullptr && Window->grab().save(FileName);
    std::fprintf(stderr, "%s picture %s: %s\n", What, Saved ? "saved" : "not saved", qPrintable(FileName));
}

// The boot menu of an unattended run: taken as it stands, after its picture when one is asked for.
void AnswerBootMenuUnseen(TBootingForm& Form, TBootMenuControls&)
{
    const QString Grab = qEnvironmentVariable("TARVEX_GRAB_BOOT_MENU");
    if (Grab.isEmpty())
        return;
    WaitProcessingMessages(500);
    SavePicture(&Form, Grab, "Boot menu");
}

// The first run's vocabulary page of an unattended run: TARVEX_FIRST_RUN_VOCABULARY names the
// vocabulary to initialise and accept (none: Cancel), after the page's picture when one is asked.
void AnswerFirstRunPageUnseen(TPreferencesInternationalForm& Page)
{
    const QString Grab = qEnvironmentVariable("TARVEX_GRAB_FIRST_RUN_PAGE");
    if (!Grab.isEmpty()) {
        WaitProcessingMessages(500);
        SavePicture(&Page, Grab, "First run page");
    }
    const int Choice = VocabularyNames().indexOf(qEnvironmentVariable("TARVEX_FIRST_RUN_VOCABULARY"));
    std::fprintf(stderr, "First run page: %s\n", Choice < 0 ? "Cancel" : "OK");
    if (Choice < 0) {
        Page.InternationalCancelButton->click();
        return;
    }
    Page.InitComboBox->setCurrentIndex(Choice);
    Page.InitAmericanButton->click();
    Page.InternationalOKButton->click();
}

// The first run's View page of an unattended run: TARVEX_FIRST_RUN_VIEW names the button to press
// ("Typical" or "Set All on") before OK (none: Cancel), after the page's picture when one is asked.
void AnswerFirstRunViewUnseen(TPreferencesViewForm& Page)
{
    const QString Grab = qEnvironmentVariable("TARVEX_GRAB_FIRST_RUN_VIEW");
    if (!Grab.isEmpty()) {
        WaitProcessingMessages(500);
        SavePicture(&Page, Grab, "First run View page");
    }
    const QString Choice = qEnvironmentVariable("TARVEX_FIRST_RUN_VIEW");
    QPushButton* Button = Choice == Page.TypicalButton->text() ? Page.TypicalButton
                          : Choice == Page.SetAllButton->text() ? Page.SetAllButton
                                                                : nullptr;
    std::fprintf(stderr, "First run View page: %s\n", Button == nullptr ? "Cancel" : "OK");
    if (Button == nullptr) {
        Page.AccessCancelButton->click();
        return;
    }
    Button->click();
    Page.AccessOKButton->click();
}

// Half way through the splash steps the splash is grabbed.
void GrabSplashWhenShown(const QString& FileName)
{
    auto* Poll = new QTimer(QCoreApplication::instance());
    QObject::connect(Poll, &QTimer::timeout, Poll, [Poll, FileName] {
        if (SplashForm != nullptr && SplashStepCounter >= 6) {
            SavePicture(SplashForm, FileName, "Splash");
            Poll->deleteLater();
        }
    });
    Poll->start(20);
}

void QuitUnseen(const QString& Letters)
{
    // The database-only mode ends as its user ends it: by closing the database window.
    if (CorvaneModeOnly && DatabaseForm) {
        DatabaseForm->close();
        return;
    }
    // A program started again by this one closes at once.
    if (Letters.contains(QLatin1Char('R')))
        qputenv(QuitAfterBootVariable, "1");
    if (!QuitProg(Letters))
        QuitProg(QStringLiteral("W"));
}

// Makes the fault of TARVEX_TEST_FAULT; Then runs once the fault has been dealt with.
void MakeTestFault(const QString& Fault, const std::function<void()>& Then)
{
    QTimer::singleShot(0, QCoreApplication::instance(), [Fault, Then] {
        if (Fault == QStringLiteral("throw")) {
            QTimer::singleShot(0, QCoreApplication::instance(), Then);
            throw std::runtime_error("Test fault: an exception in an event handler");
        }
        if (Fault == QStringLiteral("thread")) {
            std::thread Worker([] {
                GuardThread(QStringLiteral("test worker"),
                            [] { throw std::runtime_error("Test fault: an exception in a worker thread"); });
            });
            Worker.join();
        } else if (Fault == QStringLiteral("terminate")) {
            std::thread([] { throw std::runtime_error("Test fault: an exception nobody catches"); }).join();
        } else if (Fault == QStringLiteral("segv")) {
            // A plain record still waiting in the log's memory when the crash comes.
            LogText(QStringLiteral("MakeTestFault"), QStringLiteral("raising SIGSEGV"));
            std::raise(SIGSEGV);
        }
        QTimer::singleShot(0, QCoreApplication::instance(), Then);
    });
}

// A loopback address only: a test's decoder, reached beside the other programs on the machine.
void TakeTestDecoderAddress()
{
    const QString Given = qEnvironmentVariable("TARVEX_DECODER_NETWORK");
    const qsizetype Colon = Given.lastIndexOf(QLatin1Char(':'));
    if (Colon <= 0)
        return;
    const QHostAddress Address(Given.left(Colon));
    bool Number = false;
    const uint Port = Given.mid(Colon + 1).toUInt(&Number);
    if (Address.isNull() || !Address.isLoopback() || !Number || Port == 0 || Port > 65535)
        return;
    DecoderNetwork.DiscoveryTargets = {Address};
    DecoderNetwork.DecoderPort = quint16(Port);
    DecoderNetwork.ReplyPort = 0;
}

} // namespace

int main(int argc, char** argv)
{
    TCrashCatchingApplication Application(argc, argv);
    InstallExceptionHandling();
    const QString QuitSetting = qEnvironmentVariable(QuitAfterBootVariable);
    const bool QuitAfterBoot = !QuitSetting.isEmpty();
    const QString QuitLetters = QuitSetting == QStringLiteral("1") ? QStringLiteral("W") : QuitSetting;
    const QString GrabFile = qEnvironmentVariable("TARVEX_GRAB_MAIN_WINDOW");
    const QString TestFault = qEnvironmentVariable("TARVEX_TEST_FAULT");
    SplashPausesShortened = !qEnvironmentVariableIsEmpty("TARVEX_SHORT_PAUSES");
    TakeTestDecoderAddress();
    // A program started again after the fault must not make it again.
    qunsetenv("TARVEX_TEST_FAULT");
    if (const QString Given = qEnvironmentVariable("TARVEX_ANSWERS"); QuitAfterBoot || !Given.isEmpty())
        InstallUnattendedAnswers(ReadUnattendedAnswers(Given, QuitAfterBoot));
    if (QuitAfterBoot) {
        SetBootMenuResponder(AnswerBootMenuUnseen);
        FirstRunPageResponder.Set(AnswerFirstRunPageUnseen);
        FirstRunViewResponder.Set(AnswerFirstRunViewUnseen);
    }
    if (const QString Splash = qEnvironmentVariable("TARVEX_GRAB_SPLASH"); !Splash.isEmpty())
        GrabSplashWhenShown(Splash);

    ApplyWindowStyle(ProgramWindowStyle);
    try {
        BootProcess();
    } catch (const EProgramHalt& Halt) {
        std::fprintf(stderr, "Tarvex halted: %s\n", qPrintable(Halt.Reason()));
        return ProgramHaltExitCode;
    }

    std::function<void()> AfterBoot;
    if (!GrabFile.isEmpty())
        AfterBoot = [GrabFile, QuitAfterBoot, QuitLetters] {
            // Two seconds let the window be mapped and painted, also under a slow X server.
            QTimer::singleShot(2000, [GrabFile, QuitAfterBoot, QuitLetters] {
                SavePicture(MainForm, GrabFile, "Main window");
                if (QuitAfterBoot)
                    QuitUnseen(QuitLetters);
            });
        };
    else if (QuitAfterBoot)
        AfterBoot = [QuitLetters] { QuitUnseen(QuitLetters); };
    if (const QString Signal = qEnvironmentVariable("TARVEX_QUIT_WHEN_FILE"); AfterBoot && !Signal.isEmpty())
        AfterBoot = [Signal, Then = std::move(AfterBoot)] {
            auto* Poll = new QTimer(QCoreApplication::instance());
            QObject::connect(Poll, &QTimer::timeout, Poll, [Poll, Signal, Then] {
                if (!QFileInfo::exists(Signal))
                    return;
                Poll->stop();
                Poll->deleteLater();
                Then();
            });
            Poll->start(100);
        };
    if (!TestFault.isEmpty())
        MakeTestFault(TestFault, AfterBoot ? AfterBoot : [] {});
    else if (AfterBoot)
        AfterBoot();
    // An exit asked for during the boot has shut the program down already: no loop to run.
    const int Result = QuitProgClosing ? 0 : Application.exec();

    SoundShutdown();
    delete MainForm.data();
    ReleaseSingleInstance();
    FreeGlobalData();
    SoundFree();
    return Result;
}
