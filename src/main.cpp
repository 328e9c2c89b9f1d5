// The main block: the window style, the boot, the title, and the message loop until QuitProg
// ends it.
//
// Two switches of the environment serve tests and screenshots: TARVEX_QUIT_AFTER_BOOT=1 closes
// the program ("W", no question) as soon as it has booted and answers every dialog unseen (the
// text goes to standard error, questions get No, button choices their last button);
// TARVEX_GRAB_MAIN_WINDOW=<file.png> saves a picture of the main window once it is painted.

#include "kit/tvDialogs.h"
#include "kit/tvLog.h"
#include "kit/tvSpeech.h"
#include "model/GlobalData.h"
#include "shell/BootProcess.h"
#include "shell/MainForm.h"
#include "shell/ProgramHalt.h"
#include "shell/QuitProg.h"
#include "shell/WindowStyles.h"

#include <QApplication>
#include <QPixmap>
#include <QTimer>
#include <cstdio>

namespace {

TDialogAnswer AnswerUnseen(const TDialogRequest& Request)
{
    std::fprintf(stderr, "Dialog: %s: %s\n", qPrintable(Request.Caption), qPrintable(Request.Text));
    switch (Request.Kind) {
    case TDialogKind::AskYesNo:
        return TDialogAnswer::No();
    case TDialogKind::AskButtons:
        return TDialogAnswer::Button(int(std::max<qsizetype>(Request.Items.size(), 1)));
    case TDialogKind::AskRadio:
        return TDialogAnswer::RadioCancelled(0);
    default:
        return TDialogAnswer::Yes();
    }
}

void GrabMainWindowLater(const QString& FileName, bool QuitAfter)
{
    // Two seconds let the window be mapped and painted, also under a slow X server.
    QTimer::singleShot(2000, [FileName, QuitAfter] {
        if (MainForm != nullptr) {
            const bool Saved = MainForm->grab().save(FileName);
            std::fprintf(stderr, "Main window picture %s: %s\n", Saved ? "saved" : "not saved", qPrintable(FileName));
        }
        if (QuitAfter)
            QuitProg(QStringLiteral("W"));
    });
}

} // namespace

int main(int argc, char** argv)
{
    QApplication Application(argc, argv);
    const bool QuitAfterBoot = qEnvironmentVariable("TARVEX_QUIT_AFTER_BOOT") == QStringLiteral("1");
    const QString GrabFile = qEnvironmentVariable("TARVEX_GRAB_MAIN_WINDOW");
    if (QuitAfterBoot)
        SetDialogResponder(AnswerUnseen);

    ApplyWindowStyle(ProgramWindowStyle);
    try {
        BootProcess();
    } catch (const EProgramHalt& Halt) {
        std::fprintf(stderr, "Tarvex halted: %s\n", qPrintable(Halt.Reason()));
        return ProgramHaltExitCode;
    }
    QGuiApplication::setApplicationDisplayName(QStringLiteral("Tarvex 2018"));

    if (!GrabFile.isEmpty())
        GrabMainWindowLater(GrabFile, QuitAfterBoot);
    else if (QuitAfterBoot)
        QuitProg(QStringLiteral("W"));
    const int Result = Application.exec();

    SoundShutdown();
    delete MainForm.data();
    FreeGlobalData();
    SoundFree();
    return Result;
}
