#include "progression/SaveUntilWritten.h"

#include "kit/tvDialogs.h"
#include "kit/tvFolderChooser.h"
#include "kit/tvLog.h"

TRaceRunningState SessionAwaitingSave = RUNNING_NOTHING;

namespace {

const QString SaveUntilWrittenLog = QStringLiteral("SaveUntilWritten");
constexpr int TryAgainButton = -1;
constexpr int AnotherFolderButton = -2;

QString KeptText(const QString& What)
{
    return QStringLiteral("\r\n\r\nNothing is lost: ") + What
           + QStringLiteral(" are kept until they are saved. Free some space on the disk (or make the folder "
                            "writable) and choose Try Again, or save them into another folder.");
}

} // namespace

void SaveUntilWritten(const QString& Caption, const QString& What, const TFailedSaveWrite& Write,
                      const TFailedSaveQuestions& Ask)
{
    QString Failure;
    if (Write(QString(), Failure))
        return;
    for (;;) {
        LogText(SaveUntilWrittenLog, Failure);
        const int Answer = Ask.AskButtons(Caption, Failure + KeptText(What), FailedSaveButtons);
        QString Folder;
        if (Answer == AnotherFolderButton) {
            if (!Ask.AskFolder(FailedSaveFolderHeading, Folder) || Folder.isEmpty())
                continue;
            LogText(SaveUntilWrittenLog, QStringLiteral("saving into ") + Folder);
        } else if (Answer != TryAgainButton) {
            LogText(SaveUntilWrittenLog, QStringLiteral("no answer given: trying again"));
        }
        if (Write(Folder, Failure))
            return;
    }
}

TFailedSaveQuestions OperatorFailedSaveQuestions()
{
    return {[](const QString& Caption, const QString& Text, const QString& Buttons) {
                return PopupAskButtons(Caption, Text, Buttons);
            },
            [](const QString& Heading, QString& Folder) {
                return GetDirectory(Heading, Folder, QString(), QStringLiteral("N"));
            }};
}
