/*
 * Works out which preference sets exist, by number from 0 to HighestPreferenceSet, and offers them
 * as a plain list or as menu items. Both routes ask PreferenceSetListText for the text of one
 * number, and an empty answer leaves that number out. The disk is looked at again on every call,
 * so a list is as fresh as the moment it was made. With ExcludeCurrent the plain list drops the
 * current set, while the menu keeps it as a disabled item.
 */
#include "preferences/PreferenceSetMenu.h"

#include "kit/tvLog.h"
#include "kit/tvUtilities.h"
#include "model/GlobalData.h"
#include "model/PreferenceFile.h"
#include "model/PreferenceSets.h"
#include "model/Preferences.h"

#include <QAction>
#include <QFileInfo>
#include <QMenu>

namespace {

// The numbers 0 to 99 give at most 100 entries, so this cap equals the full range; a higher
// HighestPreferenceSet alone would leave the menu cut short.
constexpr int MenuItemListSize = 100;

}  // namespace

QString PreferenceSetEntryText(int SetNumber, const QString& Text)
{
    return SetNumber == 0 ? QStringLiteral("   ") + Text : NumberToFileCode(SetNumber) + QLatin1Char(' ') + Text;
}

QString PreferenceSetListText(int SetNumber, bool IncludeDefault)
{
    if (SetNumber == 0)
        return IncludeDefault ? QStringLiteral("Default Preferences") : QString();
    const QString FileName = PreferenceFileName(uint16_t(SetNumber));
    if (QFileInfo::exists(FileName)) {
        // A record of its own, read for the description only: nothing of the live settings is
        // touched and no version adjustment runs.
        TPreferences Listed;
        Listed.LoadFromDisk(uint16_t(SetNumber), true);
        return Listed.Description;
    }
    if (QFileInfo::exists(QFileInfo(FileName).path() + QLatin1Char('/') + QFileInfo(FileName).completeBaseName()
                          + QStringLiteral(".dat")))
        return QStringLiteral("(Old version) ");
    return QString();
}

QList<TPreferenceSetLine> PreferenceSetLines(bool ExcludeCurrent, bool IncludeDefault)
{
    QString DefaultFile;
    GetDefaultPreferenceFile(false, DefaultFile);
    QList<TPreferenceSetLine> Lines;
    for (int N = 0; N <= HighestPreferenceSet; ++N) {
        const QString Text = PreferenceSetListText(N, IncludeDefault);
        if (Text.isEmpty() || (ExcludeCurrent && N == CurrentPreferenceNumber))
            continue;
        // QFileInfo equality compares the files, not the spelling of their paths. The test N > 0
        // keeps number 0 from being marked.
        Lines.append({N, NumberToFileCode(uint16_t(N)) + QLatin1Char(' ') + Text,
                      N > 0 && QFileInfo(PreferenceFileName(uint16_t(N))) == QFileInfo(DefaultFile)});
    }
    return Lines;
}

void AddPrefFilesToMenuItem(QMenu* Target, bool ExcludeCurrent, bool IncludeDefault, int DisabledNumber,
                            const std::function<void(int SetNumber)>& OnChoose)
{
    LogEnter(QStringLiteral("AddPrefFilesToMenuItem"));
    // The first item stays and is reused; the others are made again.
    const QList<QAction*> Old = Target->actions();
    QAction* First = Old.isEmpty() ? nullptr : Old.first();
    for (qsizetype i = 1; i < Old.size(); ++i) {
        Target->removeAction(Old[i]);
        if (Old[i]->parent() == Target)
            delete Old[i];
    }
    int Count = 0;
    for (int N = 0; N <= HighestPreferenceSet && Count < MenuItemListSize; ++N) {
        const QString Text = PreferenceSetListText(N, IncludeDefault);
        if (Text.isEmpty())
            continue;
        QAction* Entry = Count == 0 && First != nullptr ? First : new QAction(Target);
        if (Entry != First)
            Target->addAction(Entry);
        Entry->setData(N);
        // A single & in a menu text marks a shortcut letter; doubled it shows as itself, as in
        // "Day & Night".
        Entry->setText(PreferenceSetEntryText(N, Text).replace(QLatin1Char('&'), QStringLiteral("&&")));
        Entry->setEnabled(!((ExcludeCurrent && N == CurrentPreferenceNumber) || N == DisabledNumber));
        // The reused first item still carries the connection of the previous filling; without
        // this, one click would also report its earlier number.
        QObject::disconnect(Entry, &QAction::triggered, nullptr, nullptr);
        if (OnChoose)
            QObject::connect(Entry, &QAction::triggered, Target, [OnChoose, N] { OnChoose(N); });
        ++Count;
    }
}
