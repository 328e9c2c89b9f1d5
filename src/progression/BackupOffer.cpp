/*
 * Asks the user, after a failed load, whether to fall back on a backup copy and hands a Yes to the
 * routine set beforehand in RollBackDataRoutine, so that without one a Yes ends in a log line.
 */
#include "progression/BackupOffer.h"

#include "kit/tvDialogs.h"
#include "kit/tvLog.h"
#include "model/Preferences.h"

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
    // Any other kind, listed or not, is worded as preferences.
    default:
        return QStringLiteral("Loading Preferences");
    }
}

} // namespace

void OfferBackupAfterLoadError(QChar Kind)
{
    const QString Name = QStringLiteral("OfferBackupAfterLoadError");
    LogText(Name, QString(Kind));
    const QString Question = LoadingWhat(Kind) + QStringLiteral(": an error occurred loading data from disk\r\n")
                             + QStringLiteral("Load data from a backup copy?");
    if (PopupAskYesNo(QString(), Question)) {
        if (const TRollBackDataRoutine Routine = RollBackDataRoutine.Get())
            Routine(Kind, 0);
        else
            LogText(Name, QStringLiteral("no rollback copies to restore from"));
    } else if (Kind == QChar(LOAD_ERROR_DATABASE) && LivePreferences != nullptr) {
        // Selection 0 means no database, so requirement 'B' in CommandGuard.cpp then refuses its
        // commands.
        LivePreferences->SelectedDataBase = 0;
    }
}
