#include "output/HTMLviaEmail.h"
#include "kit/tvTextFile.h"

#include "kit/tvClock.h"
#include "kit/tvCodePage.h"
#include "kit/tvLog.h"
#include "kit/tvUtilities.h"
#include "model/DatabaseTables.h"
#include "model/EntriesTables.h"
#include "model/GlobalData.h"
#include "model/InstallationFolders.h"
#include "model/DataLinesAndTexts.h"
#include "model/Preferences.h"
#include "output/EmailStatus.h"
#include "output/HtmlWriter.h"
#include "output/OutputServices.h"
#include "output/SendEmail.h"
#include "output/WebPublishing.h"

#include <QDir>
#include <QFile>
#include <QMutex>
#include <QMutexLocker>
#include <QUuid>
#include <QThread>
#include <QWaitCondition>
#include <array>
#include <atomic>
#include <memory>

namespace {

const QString LogName = QStringLiteral("HTMLviaEmail");

// One e-mail waiting, with the mail settings as they were when it was queued: the thread never
// reads the live settings, which the main thread may change meanwhile.
struct TQueuedEmail {
    QString Html;
    QString Address;
    QString Subject;
    QString Host;
    bool Secure = false;
    QString ReplyTo;
    QString Password;
    QString CAFile;
};

QMutex HTMLviaEmailQueueLock;
QWaitCondition HTMLviaEmailEvent;
// Slots 1 to 200 (0 unused); empty when the positions are equal, full when 199 wait.
std::array<TQueuedEmail, HTMLviaEmailQueueSize + 1> HTMLviaEmailQueue;
int HTMLviaEmailQueueWritePos = 1;
int HTMLviaEmailQueueReadPos = 1;

int NextSlot(int Pos) { return Pos >= HTMLviaEmailQueueSize ? 1 : Pos + 1; }

class TSendEmailThread : public QThread {
public:
    std::atomic<bool> FDoStop{false};

protected:
    void run() override
    {
        while (!FDoStop) {
            TQueuedEmail Email;
            {
                QMutexLocker Locker(&HTMLviaEmailQueueLock);
                // Looked at under the lock: a stop asked for just before is never slept through.
                if (FDoStop)
                    break;
                if (HTMLviaEmailQueueReadPos == HTMLviaEmailQueueWritePos) {
                    // An idle thread still looks again each minute.
                    HTMLviaEmailEvent.wait(&HTMLviaEmailQueueLock, 60000);
                    continue;
                }
                Email = std::move(HTMLviaEmailQueue[HTMLviaEmailQueueReadPos]);
                HTMLviaEmailQueue[HTMLviaEmailQueueReadPos] = TQueuedEmail();
                HTMLviaEmailQueueReadPos = NextSlot(HTMLviaEmailQueueReadPos);
            }
            Send(Email);
        }
        LogText(LogName, QStringLiteral("terminated"));
    }

private:
    static void Send(const TQueuedEmail& Email)
    {
        TMyidMessage Message;
        Message.Date = NowDateTime();
        Message.Sender = Email.ReplyTo;
        Message.Recipient = Email.Address;
        Message.Subject = Email.Subject;
        Message.Html = Email.Html;
        // A copy of each message stays in the temporary files; its size is the progress's 100 %.
        const QString Copy = JoinPath(TempFiles, QUuid::createUuid().toString(QUuid::WithBraces));
        QDir().mkpath(TempFiles);
        if (!Message.SaveToFile(Copy))
            LogText(LogName, QStringLiteral("Unable to store the e-mail's copy: ") + Copy);
        PerformSendEmail(QString(), Message, Email.Host, Email.Secure, Email.Password, Email.ReplyTo, Email.CAFile);
    }
};

// Not owned by a static: a thread never shut down must not be destroyed at program exit.
TSendEmailThread* SendEmailThread = nullptr;

} // namespace

void SetupHTMLviaEmail()
{
    if (SendEmailThread)
        return;
    SetEmailSendingStopped(false);
    {
        QMutexLocker Locker(&HTMLviaEmailQueueLock);
        HTMLviaEmailQueueWritePos = 1;
        HTMLviaEmailQueueReadPos = 1;
    }
    SendEmailThread = new TSendEmailThread();
    SendEmailThread->start(QThread::LowestPriority);
}

void ShutdownHTMLviaEmail()
{
    if (!SendEmailThread) {
        LogText(LogName, QStringLiteral("aborting shutdown..."));
        return;
    }
    // A send in progress ends at once: the thread is always joined, never left running.
    SendEmailThread->FDoStop = true;
    SetEmailSendingStopped(true);
    WaitForBackgroundEmails();
    {
        QMutexLocker Locker(&HTMLviaEmailQueueLock);
        HTMLviaEmailEvent.wakeAll();
    }
    if (!SendEmailThread->wait(10100))
        LogText(LogName, QStringLiteral("still sending after ten seconds; waiting for it to end"));
    SendEmailThread->wait();
    delete SendEmailThread;
    SendEmailThread = nullptr;
    QMutexLocker Locker(&HTMLviaEmailQueueLock);
    for (TQueuedEmail& Email : HTMLviaEmailQueue)
        Email = TQueuedEmail();
    HTMLviaEmailQueueWritePos = HTMLviaEmailQueueReadPos = 1;
}

bool HTMLviaEmailRunning() { return SendEmailThread != nullptr; }

namespace {

QMutex BackgroundEmailsLock;
QList<QThread*> BackgroundEmails;

} // namespace

void SendEmailInBackground(const TMyidMessage& Message, const QString& Host, bool Secure, const QString& Password,
                           const QString& UserName)
{
    // The worker owns copies of everything: the page that asked may be closed long before it ends.
    QThread* Worker = QThread::create([Message, Host, Secure, Password, UserName, CAFile = SMTPCAFile()] {
        TMyidMessage Sending = Message;
        PerformSendEmail(QString(), Sending, Host, Secure, Password, UserName, CAFile);
    });
    Worker->setObjectName(QStringLiteral("TestEmail"));
    QObject::connect(Worker, &QThread::finished, Worker, [Worker] {
        {
            QMutexLocker Locker(&BackgroundEmailsLock);
            BackgroundEmails.removeAll(Worker);
        }
        Worker->deleteLater();
    }, Qt::QueuedConnection);
    {
        QMutexLocker Locker(&BackgroundEmailsLock);
        BackgroundEmails << Worker;
    }
    Worker->start(QThread::LowestPriority);
}

bool WaitForBackgroundEmails()
{
    QList<QThread*> Running;
    {
        QMutexLocker Locker(&BackgroundEmailsLock);
        Running = BackgroundEmails;
    }
    for (QThread* Worker : std::as_const(Running))
        Worker->wait();
    return Running.isEmpty();
}

int HTMLviaEmailWaiting()
{
    QMutexLocker Locker(&HTMLviaEmailQueueLock);
    return (HTMLviaEmailQueueWritePos - HTMLviaEmailQueueReadPos + HTMLviaEmailQueueSize) % HTMLviaEmailQueueSize;
}

void QueueHTMLviaEmail(const QString& ClassName, const QString& DriverName, const QString& PageFile, QChar Kind)
{
    const TPreferences& Settings = *LivePreferences;
    if (!Settings.HTMLviaLANUse || (Kind == QLatin1Char('I') && Settings.HTMLIndividualDriver == QLatin1Char('N'))
        || !Settings.HTMLviaEmailSendEmails || !DatabaseLoaded)
        return;
    const int Driver = OutputCall::DbFindDriver(DriverName);
    if (Driver < 1)
        return;
    const QString Address = DriverDatabase->DriverData.EmailAddress.GetValue(Driver).trimmed();
    if (Address.isEmpty())
        return;
    int Row = 0, Slot = 0;
    FindDriverInClass(ClassName, DriverName, Row, Slot);
    if (Row == 0 || Slot == 0 || !RaceEntries->SendHTMLviaEmail.GetValue(Row, Slot))
        return;
    // The name goes into the subject and the address into the envelope: a line break or a second
    // address would write headers or recipients of their own.
    if (DriverName.contains(QLatin1Char('\r')) || DriverName.contains(QLatin1Char('\n')) || !IsPlainEmailAddress(Address)) {
        LogText(LogName, QStringLiteral("refused: the driver's name or e-mail address is not plain text, driver ") + DriverName.simplified());
        return;
    }
    const TBoundedFile Page = ReadFileOfKind(PageFile, TFileKind::HelpPage);
    if (!Page.Read) {
        LogText(LogName, QStringLiteral("no page to send: ") + PageFile + (Page.Present ? QStringLiteral(", ") + Page.Refused : QString()));
        return;
    }
    QString Html = AnsiToText(Page.Bytes);
    // The name as the page writes it: escaped.
    const QString Written = EscapeHTMLText(DriverName);
    const qsizetype At = Html.indexOf(Written);
    if (At >= 0)
        Html.insert(At, QStringLiteral("<span class=\"SecondHeading\">"));

    TQueuedEmail Email{Html, Address, QStringLiteral("Tarvex Results for ") + DriverName, Settings.HTMLviaEmailSMTPAddress,
                       Settings.HTMLviaEmailSMTPAuthenticate, Settings.HTMLviaEmailSMTPReplyTo, Settings.HTMLviaEmailSMTPPassword,
                       SMTPCAFile()};
    QMutexLocker Locker(&HTMLviaEmailQueueLock);
    if (NextSlot(HTMLviaEmailQueueWritePos) == HTMLviaEmailQueueReadPos) {
        // A full ring would overwrite e-mails not yet sent.
        Locker.unlock();
        LogText(LogName, QStringLiteral("queue full, not sent: ") + Email.Subject);
        AddEmailStatus(QStringLiteral(" E-mail queue full, not sent: ") + Email.Subject);
        return;
    }
    HTMLviaEmailQueue[HTMLviaEmailQueueWritePos] = std::move(Email);
    HTMLviaEmailQueueWritePos = NextSlot(HTMLviaEmailQueueWritePos);
    HTMLviaEmailEvent.wakeAll();
}
