// The other PC of a master/slave pair for the link's tests: a process of its own with its own
// data area, built from the program's libraries. Arguments: data area, role (2 master, 3 slave),
// port, and "modal" as a fourth to have each message box hold the PC for half a second while the
// window's events run, as a box the operator reads does. It tells the test on stdout what
// happens, one line each:
//   READY                       the link is set up (a master's handshake answered or given up)
//   POST <n> <wparam>           a window message reached its main window (n = number - WM_USER)
//   STATUS <text>               a status bar message
//   DIALOG <text>               a message or question (answered OK / Yes)
//   DONE <n>                    it handled window message n
//   MEETING <overall race>      a received file was loaded: the next race of its meeting now
//   NEXT_RACE <overall race>    it took a next race from the master (its number now)
//   NEXT_RACE_NOT_NOW <race>    the master named this race, not taken now (it waits for the file
//                               in hand, or is not a race of the running order)
//   RUNS <overall race> <class> <group> round <round>   the race it starts on the master's word
// and takes commands on stdin, one a line: "send <kind> <number>", "recover <parameter>",
// "start", "next <overall race number>", "relink" (the link stopped and started again; it says
// RELINKED), "quit". The link key is the one in the credential store of its user
// (XDG_DATA_HOME); without one the link says why and does not start. A meeting whose entries are
// in its data area's "Meeting" folder is loaded at the start, as the program does.

#include "kit/tvDialogs.h"
#include "kit/tvFTP.h"
#include "meeting/MeetingRoutines.h"
#include "model/EntriesFile.h"
#include "model/GlobalData.h"
#include "model/InstallationFolders.h"
#include "model/Preferences.h"
#include "model/ShellServices.h"
#include "platform/WindowMessages.h"
#include "race/MasterSlave.h"
#include "setup/MeetingSetupServices.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QSocketNotifier>
#include <QTimer>
#include <cstdio>
#include <unistd.h>

namespace {

void Say(const QString& Line)
{
    std::fputs((Line + QLatin1Char('\n')).toUtf8().constData(), stdout);
    std::fflush(stdout);
}

QString OneLine(QString Text)
{
    Text.replace(QStringLiteral("\r\n"), QStringLiteral(" | "));
    return Text.replace(QLatin1Char('\n'), QStringLiteral(" | "));
}

// The race the program would start now: its overall number, row's class and group, and round.
QString RaceRun()
{
    const int Races = OverallRaces != nullptr ? OverallRaces->RacePointer.GetLength() : 0;
    if (OverallRaceNumber < 1 || OverallRaceNumber > Races)
        return QStringLiteral("RUNS %1 none").arg(OverallRaceNumber);
    const int Row = OverallRaces->RacePointer.GetValue(OverallRaceNumber);
    return QStringLiteral("RUNS %1 %2 %3 round %4")
        .arg(OverallRaceNumber)
        .arg(RaceData->Name.GetValue(Row), QString(RaceData->Group.GetValue(Row)))
        .arg(OverallRaces->RoundNo.GetValue(OverallRaceNumber));
}

class TPeerWindow : public QObject {
protected:
    bool event(QEvent* Event) override
    {
        if (Event->type() != TWindowMessageEvent::MessageEventType())
            return QObject::event(Event);
        const auto* Message = static_cast<TWindowMessageEvent*>(Event);
        const TMessageNumber Msg = Message->Msg();
        Say(QStringLiteral("POST %1 %2").arg(Msg - WM_USER).arg(Message->WParam()));
        if (Msg == WM_LOAD_SLAVE_FILE) {
            MasterSlaveLoadSlaveFile();
            Say(QStringLiteral("MEETING %1").arg(OverallRaceNumber));
        } else if (Msg == WM_CHANGE_NEXT_RACE) {
            const uint16_t Race = uint16_t(Message->WParam() & 0xFFFF);
            if (TakeNextRaceFromMaster(Race))
                Say(QStringLiteral("NEXT_RACE %1").arg(OverallRaceNumber));
            else
                Say(QStringLiteral("NEXT_RACE_NOT_NOW %1").arg(Race));
        } else if (Msg == WM_START_RACE) {
            Say(RaceRun());
        } else if (Msg == WM_RECEIVING_FILE)
            MasterSlaveDisplayReceivingFile();
        else if (Msg == WM_RECEIVED_FILE)
            MasterSlaveDisplayReceivedFile(Message->WParam() == 1);
        else if (Msg == WM_SEND_RESULTS_TO_MASTER)
            TransferFileMasterSlave(QLatin1Char('V'), 0);
        Say(QStringLiteral("DONE %1").arg(Msg - WM_USER));
        return true;
    }
};

// Says Line once the link has nothing in hand: the command's messages were answered or given up.
void SayWhenLinkIdle(const QString& Line)
{
    if (!MasterSlaveExchangePending()) {
        Say(Line);
        return;
    }
    QTimer::singleShot(10, qApp, [Line] { SayWhenLinkIdle(Line); });
}

void RunCommand(const QString& Line)
{
    const QString Command = Line.section(QLatin1Char(' '), 0, 0);
    const QString Rest = Line.section(QLatin1Char(' '), 1);
    if (Command == QStringLiteral("quit")) {
        QCoreApplication::quit();
    } else if (Command == QStringLiteral("send")) {
        TransferFileMasterSlave(Rest.at(0), Rest.section(QLatin1Char(' '), 1).toInt());
        SayWhenLinkIdle(QStringLiteral("SENT"));
    } else if (Command == QStringLiteral("recover")) {
        RequestRaceResultsFromSlave(Rest);
        SayWhenLinkIdle(QStringLiteral("ASKED"));
    } else if (Command == QStringLiteral("start")) {
        TellSlaveToStartRace();
        SayWhenLinkIdle(QStringLiteral("STARTED"));
    } else if (Command == QStringLiteral("next")) {
        TellSlaveToChangeRace(uint16_t(Rest.toUInt()));
        SayWhenLinkIdle(QStringLiteral("NEXT"));
    } else if (Command == QStringLiteral("relink")) {
        ShutdownMasterSlave(*LivePreferences);
        SetupMasterSlave();
        SayWhenLinkIdle(QStringLiteral("RELINKED"));
    }
}

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication App(argc, argv);
    const QStringList Arguments = App.arguments();
    if (Arguments.size() < 4)
        return 2;
    CreateGlobalData();
    VersionDataArea = Arguments[1];
    PreferenceFilesFolder = VersionDataArea + QStringLiteral("/Preferences");
    QDir().mkpath(PreferenceFilesFolder);
    SaveDirectory = VersionDataArea + QStringLiteral("/Meeting");
    LivePreferences->OptionsMasterSlave = true;
    LivePreferences->MasterSlaveOption = Arguments[2].toInt();
    LivePreferences->MasterSlavePort = uint16_t(Arguments[3].toUInt());
    LivePreferences->MasterSlaveDecoder = 7;
    LivePreferences->AfterRaceExternalProgramName = QStringLiteral("slave-own-program");
    // This PC's own servers and accounts, which go with its own passwords.
    LivePreferences->HTMLCreateWebFilesAddress = QStringLiteral("slave-upload.club.test");
    LivePreferences->HTMLCreateWebFilesUsername = QStringLiteral("slave-upload-user");
    LivePreferences->HTMLviaEmailSMTPAddress = QStringLiteral("slave-mail.club.test");
    LivePreferences->HTMLviaEmailSMTPReplyTo = QStringLiteral("slave@club.test");
    LivePreferences->OnlineEntriesSMTPAddress = QStringLiteral("slave-entries-mail.club.test");
    LivePreferences->OnlineEntriesUsername = QStringLiteral("slave-entries-user");
    LocalFTPServer = QStringLiteral("slave-ftp.club.test");
    LocalFTPUsername = QStringLiteral("slave-ftp-user");

    TPeerWindow Window;
    SetMainWindowTarget(&Window);
    SetStatusBarMessageRoutine([](const QString& Text, const QString&) { Say(QStringLiteral("STATUS ") + Text); });
    const bool Modal = Arguments.value(4) == QStringLiteral("modal");
    SetDialogResponder([Modal](const TDialogRequest& Request) {
        if (Request.Kind != TDialogKind::Lock) {
            Say(QStringLiteral("DIALOG ") + OneLine(Request.Text));
            QElapsedTimer Shown;
            Shown.start();
            while (Modal && Shown.elapsed() < 500)
                QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        }
        return TDialogAnswer::Yes();
    });

    QSocketNotifier Input(0, QSocketNotifier::Read);
    QByteArray Pending;
    QObject::connect(&Input, &QSocketNotifier::activated, &App, [&Input, &Pending] {
        char Buffer[4096];
        const ssize_t Got = ::read(0, Buffer, sizeof Buffer);
        if (Got <= 0) {
            Input.setEnabled(false);
            QCoreApplication::quit();
            return;
        }
        Pending.append(Buffer, int(Got));
        for (qsizetype End = Pending.indexOf('\n'); End >= 0; End = Pending.indexOf('\n')) {
            const QString Line = QString::fromUtf8(Pending.left(End)).trimmed();
            Pending.remove(0, End + 1);
            RunCommand(Line);
        }
    });

    SetMeetingSetupServices(MeetingLayerSetupServices());
    if (QFileInfo::exists(EntriesFileName(SaveDirectory)))
        SetupServices().LoadMeetingData(true);
    SetupMasterSlave();
    SayWhenLinkIdle(QStringLiteral("READY"));
    const int Result = App.exec();
    ShutdownMasterSlave(*LivePreferences);
    SetMainWindowTarget(nullptr);
    FreeGlobalData();
    return Result;
}
