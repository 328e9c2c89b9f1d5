/*
 * Asks whether to load a backup copy after a data file failed to load, and leaves the restoring to
 * a routine set from outside. OfferBackupAfterLoadError builds its question with LoadingWhat, then
 * passes kind and number through RollBackDataRoutine and returns that routine's result. With no
 * routine set, Yes is only logged and the result is false.
 */
#include "model/BackupOffer.h"

#include "kit/tvDialogs.h"
#include "kit/tvLog.h"
#include "model/Preferences.h"
#include "model/Rollback.h"

#include <QString>

TSeam<TRollBackDataRoutine> RollBackDataRoutine;

namespace {

QString LoadingWhat(QChar Kind)
{
    switch (Kind.unicode()) {
    case LOAD_ERROR_DATABASE:
        return QStringLiteral("Loading Database");
    case LOAD_ERROR_ENTRIES:
        return QStringLiteral("Loading Entries");
    case LOAD_ERROR_PREFERENCES:
        return QStringLiteral("Loading Preferences");
    case LOAD_ERROR_FASTEST_TIMES:
        return QStringLiteral("Loading Fastest Times");
    default:
        return QString();
    }
}

} // namespace

bool OfferBackupAfterLoadError(QChar Kind, uint16_t Number)
{
    const QString Name = QStringLiteral("OfferBackupAfterLoadError");
    LogText(Name, QString(Kind) + QLatin1Char(',') + QString::number(Number));
    const QString Question = LoadingWhat(Kind) + QStringLiteral(": an error occurred loading data from disk\r\n")
                             + QStringLiteral("Load data from a backup copy?");
    // The caption names the file, so the question is never about another one.
    if (PopupAskYesNo(RollbackKindName(Kind, Number), Question)) {
        if (const TRollBackDataRoutine Routine = RollBackDataRoutine.Get())
            return Routine(Kind, Number);
        LogText(Name, QStringLiteral("no rollback copies to restore from"));
    } else if (Kind == QChar(LOAD_ERROR_DATABASE) && LivePreferences != nullptr) {
        // Reached only by answering No; a Yes whose restore fails does not pass here.
        LivePreferences->SelectedDataBase = 0;
    }
    return false;
}
