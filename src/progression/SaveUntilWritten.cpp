/*
 * Keeps a failed write going as a loop of question and retry that ends when Write succeeds or a
 * permitted drop is confirmed. SaveUntilWritten handles neither files nor dialogs itself: the
 * caller passes both as functions, and OperatorFailedSaveQuestions supplies the program's dialogs.
 */
#include "progression/SaveUntilWritten.h"

#include "kit/tvDialogs.h"
#include "kit/tvFolderChooser.h"
#include "kit/tvLog.h"

#include <QFileInfo>
#include <QRegularExpression>

TRaceRunningState SessionAwaitingSave = RUNNING_NOTHING;

namespace {

const QString SaveUntilWrittenLog = QStringLiteral("SaveUntilWritten");
// These match the button order in FailedSaveButtons, with the drop button appended last so the
// first two keep their numbers. Reordering the captions means changing these too.
constexpr int TryAgainButton = -1;
constexpr int AnotherFolderButton = -2;
constexpr int DropButton = -3;

// What must be a plural phrase, since "are kept" follows it.
QString KeptText(const QString& What, bool Droppable)
{
    return QStringLiteral("\r\n\r\nNothing is lost: ") + What
           + QStringLiteral(" are kept until they are saved. Free some space on the disk (or make the folder "
                            "writable) and choose Try Again, or save them into another folder")
           + (Droppable ? QStringLiteral(", or drop the correction and keep the file as it was.") : QStringLiteral("."));
}

} // namespace

bool SaveUntilWritten(const QString& Caption, const QString& What, const TFailedSaveWrite& Write,
                      const TFailedSaveQuestions& Ask, const TFailedSaveDrop& Drop, const TSavedOutsideMeeting& Outside)
{
    QString Failure;
    if (Write(QString(), Failure))
        return true;
    const QString Buttons = Drop.Allowed ? FailedSaveButtons + QLatin1Char(',') + DropCorrectionButton : FailedSaveButtons;
    for (;;) {
        LogText(SaveUntilWrittenLog, Failure);
        const int Answer = Ask.AskButtons(Caption, Failure + KeptText(What, Drop.Allowed), Buttons);
        // Declared inside the loop so each pass starts empty: Try Again after a failed save
        // elsewhere goes back to the file's own place.
        QString Folder;
        // Allowed is tested again, so -3 counts as no answer when that button was not offered.
        if (Drop.Allowed && Answer == DropButton) {
            if (!Ask.AskYesNo(DropCorrectionCaption, Drop.Lost + QStringLiteral("\r\n\r\nDrop the correction?")))
                continue;
            LogText(SaveUntilWrittenLog, QStringLiteral("correction dropped: ") + Failure);
            return false;
        }
        if (Answer == AnotherFolderButton) {
            // An empty folder would make Write use the file's own place, so it is treated like a
            // cancelled choice and the question returns.
            if (!Ask.AskFolder(FailedSaveFolderHeading, Folder) || Folder.isEmpty())
                continue;
            LogText(SaveUntilWrittenLog, QStringLiteral("saving into ") + Folder);
        } else if (Answer != TryAgainButton) {
            LogText(SaveUntilWrittenLog, QStringLiteral("no answer given: trying again"));
        }
        if (Write(Folder, Failure)) {
            // FileName is read only after Write has succeeded, so the note carries the name that
            // Write may just have set.
            if (!Folder.isEmpty() && Outside.FileName) {
                const QString Note = SavedOutsideMeetingText(*Outside.FileName, Outside.MeetingFolder);
                LogText(SaveUntilWrittenLog, Note);
                // Tell may be left unset; calling an empty std::function would throw.
                if (Ask.Tell)
                    Ask.Tell(Note);
            }
            return true;
        }
    }
}

QString SavedOutsideMeetingText(const QString& FileName, const QString& MeetingFolder)
{
    // A name numbered in the other folder (a file of that name was there already) is the
    // meeting's own name without its number.
    QString MeetingName = QFileInfo(FileName).fileName();
    // The lookahead leaves the dot in place: "Heat A (2).txt" becomes "Heat A.txt", while a
    // bracketed number elsewhere in the name stays.
    MeetingName.replace(QRegularExpression(QStringLiteral(" \\(\\d+\\)(?=\\.)")), QString());
    return QStringLiteral("The race results were saved outside the meeting folder, as:\r\n") + FileName
           + QStringLiteral("\r\n\r\nA reload of the meeting does not find them there: copy the file into the meeting "
                            "folder\r\n")
           + MeetingFolder + QStringLiteral("\r\nas \"") + MeetingName
           + QStringLiteral("\" for the meeting to count it after a reload.");
}

TFailedSaveQuestions OperatorFailedSaveQuestions()
{
    // The functions are matched to TFailedSaveQuestions by position, so their order must follow
    // its members.
    return {[](const QString& Caption, const QString& Text, const QString& Buttons) {
                return PopupAskButtons(Caption, Text, Buttons);
            },
            [](const QString& Heading, QString& Folder) {
                return GetDirectory(Heading, Folder, QString(), QStringLiteral("N"));
            },
            [](const QString& Caption, const QString& Text) { return PopupAskYesNo(Caption, Text); },
            [](const QString& Text) { PopupWarning(Text); }};
}
