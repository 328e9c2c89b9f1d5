#include "support/TestSupport.h"

#include "kit/tvCustomDialogForm.h"
#include "kit/tvSpeech.h"
#include "kit/tvVersion.h"
#include "platform/SpeechEngineRecording.h"
#include "platform/WindowMessages.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QProcess>
#include <QTimer>
#include <QFile>

void TTempAreaTest::SetUp()
{
    ASSERT_TRUE(FTemp.isValid());
    FOldHome = qgetenv("HOME");
    FOldXdg = qgetenv("XDG_DATA_HOME");
    qputenv("HOME", FTemp.path().toUtf8());
    qputenv("XDG_DATA_HOME", (FTemp.path() + "/.local/share").toUtf8());
}

void TTempAreaTest::TearDown()
{
    qputenv("HOME", FOldHome);
    if (FOldXdg.isEmpty())
        qunsetenv("XDG_DATA_HOME");
    else
        qputenv("XDG_DATA_HOME", FOldXdg);
}

QString TTempAreaTest::Path(const QString& Name) const { return FTemp.filePath(Name); }

QByteArray ReadFileBytes(const QString& FileName)
{
    QFile File(FileName);
    if (!File.open(QIODevice::ReadOnly))
        return QByteArray();
    return File.readAll();
}

void WriteFileBytes(const QString& FileName, const QByteArray& Bytes)
{
    QFile File(FileName);
    if (File.open(QIODevice::WriteOnly | QIODevice::Truncate))
        File.write(Bytes);
}

int StartPythonServer(QProcess& Server, const QString& ScriptFile, const QByteArray& Script, const QStringList& Arguments)
{
    WriteFileBytes(ScriptFile, Script);
    Server.setStandardErrorFile(QProcess::nullDevice());
    Server.start(SystemPython, QStringList{ScriptFile} + Arguments);
    if (!Server.waitForStarted(5000))
        return 0;
    QByteArray Line;
    QElapsedTimer Clock;
    Clock.start();
    while (!Line.contains('\n') && Clock.elapsed() < 10000) {
        if (Server.waitForReadyRead(200))
            Line += Server.readAllStandardOutput();
        if (Server.state() == QProcess::NotRunning)
            break;
    }
    return Line.trimmed().toInt();
}

void ClearFTPProfileEnvironment()
{
    for (const char* Key : {"HOST", "PORT", "USERNAME", "PASSWORD", "REQUIRETLS", "CAFILE"})
        for (const char* Letter : {"E", "L", "N", "U"})
            qunsetenv(QByteArray("TARVEX_FTP_") + Letter + "_" + Key);
}

QString SharedFixturesFolder()
{
    const QString Folder = QStringLiteral(TARVEX_SHARED_FIXTURES);
    return QDir(Folder).exists() ? QDir(Folder).canonicalPath() : QString();
}

TRecordingSpeechEngine* RestartSoundWithRecordingEngine()
{
    SoundFree();
    SoundSetUseSpeech(true);
    auto Owned = std::make_unique<TRecordingSpeechEngine>();
    TRecordingSpeechEngine* Engine = Owned.get();
    SoundSetEngine(std::move(Owned));
    SoundCreate();
    return Engine;
}

void RunOnModalDialog(std::function<void(TCustomDialogForm*)> Action, int Tries)
{
    QTimer::singleShot(0, [Action, Tries] {
        auto* Dialog = qobject_cast<TCustomDialogForm*>(QApplication::activeModalWidget());
        if (Dialog == nullptr || !Dialog->isVisible()) {
            if (Tries > 0)
                RunOnModalDialog(Action, Tries - 1);
            else
                ADD_FAILURE() << "no dialog came";
            return;
        }
        QApplication::setActiveWindow(Dialog);
        Action(Dialog);
    });
}

void RunOnShownDialog(std::function<void(TCustomDialogForm*)> Action, int Tries)
{
    QTimer::singleShot(0, [Action, Tries] {
        for (QWidget* Window : QApplication::topLevelWidgets())
            if (auto* Dialog = qobject_cast<TCustomDialogForm*>(Window); Dialog != nullptr && Dialog->isVisible()) {
                Action(Dialog);
                return;
            }
        if (Tries > 0)
            RunOnShownDialog(Action, Tries - 1);
        else
            ADD_FAILURE() << "no dialog came";
    });
}

QStringList ReadCrLfLines(const QString& FileName)
{
    const QByteArray Bytes = ReadFileBytes(FileName);
    EXPECT_TRUE(Bytes.endsWith("\r\n")) << "every line ends in CR LF";
    QStringList Lines = QString::fromLatin1(Bytes).split(QStringLiteral("\r\n"));
    Lines.removeLast();
    return Lines;
}

void WriteCrLfLines(const QString& FileName, const QStringList& Lines)
{
    WriteFileBytes(FileName, (Lines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n")).toLatin1());
}

TScopedProgramVersion::TScopedProgramVersion(const QString& Version, const QString& Release)
    : FOldVersion(ExeVersion), FOldRelease(ExeRelease)
{
    ExeVersion = Version;
    ExeRelease = Release;
}

TScopedProgramVersion::~TScopedProgramVersion()
{
    ExeVersion = FOldVersion;
    ExeRelease = FOldRelease;
}

bool TMainWindowStandIn::event(QEvent* Event)
{
    if (Event->type() != TWindowMessageEvent::MessageEventType())
        return QObject::event(Event);
    Messages.push_back(int(static_cast<TWindowMessageEvent*>(Event)->Msg()));
    return true;
}
