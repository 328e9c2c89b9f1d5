/*
 * Works on the settings record or on plain values, so that the option pages only have to show the
 * result. Lists are edited in place and count from 1; the regrade sorts are spread over parallel
 * arrays that must be shortened together. One changeable piece of state is kept between calls, the
 * typed Master/Slave key: SetPendingMasterSlaveKey fills it, ShownMasterSlaveKey reads it, and
 * CommitPendingMasterSlaveKey or DropPendingMasterSlaveKey empties it.
 */
#include "preferences/OptionPageRules.h"

#include "decoder/TransponderTest.h"
#include "kit/tvAutoArrays.h"
#include "kit/tvDialogs.h"
#include "kit/tvExceptions.h"
#include "kit/tvLog.h"
#include "kit/tvMessageTable.h"
#include "model/GlobalData.h"
#include "model/Preferences.h"
#include "preferences/PreferencesWindow.h"
#include "race/MasterSlaveProtocol.h"

#include <algorithm>
#include <optional>
#include <utility>
#include <array>

QList<TDriverBeyondLimit> DriversBeyondLimit(int NewMaximum, int LiveMaximum)
{
    QList<TDriverBeyondLimit> Found;
    // A raised or unchanged limit cuts nobody off, and the entries are read only with a meeting
    // loaded.
    if (NewMaximum >= LiveMaximum || !MeetingDataLoaded || RaceData == nullptr || RaceEntries == nullptr)
        return Found;
    const int Rows = RaceData->Name.GetLength();
    for (int Row = 1; Row <= Rows; ++Row) {
        // Lowering the limit from 10 to 8 looks at slots 9 and 10 of each race row.
        for (int Slot = NewMaximum + 1; Slot <= LiveMaximum; ++Slot) {
            const QString Name = RaceEntries->Name.GetValue(Row, Slot);
            if (!Name.trimmed().isEmpty())
                Found.append({Row, Slot, Name});
        }
    }
    return Found;
}

int ReportDriversBeyondLimit(int NewMaximum, int LiveMaximum)
{
    const QList<TDriverBeyondLimit> Found = DriversBeyondLimit(NewMaximum, LiveMaximum);
    for (const TDriverBeyondLimit& Driver : Found)
        DisplayDialog(80, DialogMessages[80] + QStringLiteral("Driver:") + Driver.Name);
    return int(Found.size());
}

namespace {

// Equal decides what counts as present. The length of List is read again for each name, so one
// just appended is found too: adding B, B to a list holding A appends B once and gives 1. A name
// is stored as it stands in Classes, untrimmed even when Equal trims.
template <class TEqual>
int AppendMissing(TResizeString& List, const TResizeString& Classes, TEqual Equal)
{
    int Appended = 0;
    for (int Index = 1; Index <= Classes.GetLength(); ++Index) {
        const QString Name = Classes.GetValue(Index);
        bool Present = false;
        for (int Have = 1; Have <= List.GetLength() && !Present; ++Have)
            Present = Equal(List.GetValue(Have), Name);
        if (!Present) {
            List.SetValue(List.GetLength() + 1, Name);
            ++Appended;
        }
    }
    return Appended;
}

}  // namespace

int AppendMissingClassesExact(TResizeString& List, const TResizeString& Classes)
{
    return AppendMissing(List, Classes, [](const QString& A, const QString& B) { return A == B; });
}

int AppendMissingClassesTrimmed(TResizeString& List, const TResizeString& Classes)
{
    return AppendMissing(List, Classes, [](const QString& A, const QString& B) { return A.trimmed() == B.trimmed(); });
}

int RegradeSortCount(const TPreferences& Prefs) { return Prefs.SortHeatsBeforeRoundNumbers.GetLength(); }

int AppendRegradeSort(TPreferences& Prefs)
{
    const int Sort = RegradeSortCount(Prefs) + 1;
    // Only the round is written; the other arrays are not extended for the new sort.
    Prefs.SortHeatsBeforeRoundNumbers.SetValue(Sort, 2);
    return Sort;
}

void DeleteRegradeSort(TPreferences& Prefs, int Sort)
{
    if (Sort < 1 || Sort > RegradeSortCount(Prefs))
        return;
    // The arrays share the sort's number, so each must lose the same element, or later sorts would
    // take one another's settings.
    Prefs.SortHeatsBeforeRoundNumbers.Delete(Sort);
    Prefs.RegradedRoundSortMethod.Delete(Sort);
    Prefs.RegradedSortInGroups.Delete(Sort);
    Prefs.RegradedUseRandom.Delete(Sort);
    Prefs.ReplaceUsingDirtTrackMethod.Delete(Sort);
    // The excluded rounds have a row per sort and may have fewer rows than there are sorts.
    if (Sort <= Prefs.SortHeatsExcludedRounds.GetLength2())
        Prefs.SortHeatsExcludedRounds.DeleteByIndex1(Sort);
}

namespace {

struct TNamedColour {
    // Red is the lowest byte: 0x0000FF is clRed and 0xFF0000 clBlue.
    TColor Colour;
    const char* Name;
};

// The platform's named colours (their names carry a two-letter prefix there).
constexpr std::array<TNamedColour, 20> NamedColours{{
    {0x000000, "clBlack"},  {0x000080, "clMaroon"},   {0x008000, "clGreen"},    {0x008080, "clOlive"},
    {0x800000, "clNavy"},   {0x800080, "clPurple"},   {0x808000, "clTeal"},     {0x808080, "clGray"},
    {0xC0C0C0, "clSilver"}, {0x0000FF, "clRed"},      {0x00FF00, "clLime"},     {0x00FFFF, "clYellow"},
    {0xFF0000, "clBlue"},   {0xFF00FF, "clFuchsia"},  {0xFFFF00, "clAqua"},     {0xFFFFFF, "clWhite"},
    {0xC0DCC0, "clMoneyGreen"}, {0xF0CAA6, "clSkyBlue"}, {0xF0FBFF, "clCream"}, {0xA4A0A0, "clMedGray"},
}};

}  // namespace

QString ColourNameText(TColor Colour)
{
    for (const TNamedColour& Named : NamedColours) {
        if (Named.Colour == Colour)
            return QString::fromLatin1(Named.Name).mid(2);
    }
    // Eight digits with leading zeros, the letters in capitals: 0xABCDEF gives "$00ABCDEF".
    return QStringLiteral("$%1").arg(uint32_t(Colour), 8, 16, QLatin1Char('0')).toUpper();
}

QList<TMessageItem> SortedDialogMessageItems()
{
    // Made once: the list is the same for the whole run.
    static const QList<TMessageItem> Items = [] {
        QList<TMessageItem> All;
        for (int Number = 1; Number < DialogMessageCount; ++Number)
            All.append({DialogMessages[Number], Number});
        // Texts equal but for case stay in the order of their numbers, as the sort is stable.
        std::stable_sort(All.begin(), All.end(), [](const TMessageItem& A, const TMessageItem& B) {
            return QString::compare(A.Text, B.Text, Qt::CaseInsensitive) < 0;
        });
        return All;
    }();
    return Items;
}

QString StaggeredExplanation(QChar Method, int Number, QChar Effect)
{
    QString Text = QStringLiteral("The above settings will ");
    Text += Effect == u'S' ? QStringLiteral("force start any driver's \"clock\" ")
                           : QStringLiteral("disqualify (cannot continue in race) any driver ");
    Text += QStringLiteral(" who has not started ");
    // Any method other than 'L' is worded in seconds, just as any effect other than 'S' above is
    // worded as disqualification.
    if (Method == u'L')
        Text += QStringLiteral("when the leading driver has registered ") + QString::number(Number) + QStringLiteral(" laps ");
    else
        Text += QString::number(Number) + QStringLiteral(" seconds after the first driver has ") + QStringLiteral("started ");
    return Text;
}

QString SpeedTrapUnit(QChar DistanceInput)
{
    return DistanceInput == u'E' ? QStringLiteral("inches") : QStringLiteral("metres");
}

int SpeedTrapDecimals(QChar DistanceInput) { return DistanceInput == u'E' ? 1 : 2; }

QString MasterSlavePortCaption(int Option)
{
    switch (Option) {
    case 2: return QStringLiteral("UDP port to be used for sending data to \"Slave\"");
    case 3: return QStringLiteral("UDP port to be used for receiving from \"Master\"");
    default: return QStringLiteral("UDP port to be used");
    }
}

namespace {

// No value means that no change is waiting; an empty string is a change too, the removal of the
// key.
std::optional<QString>& PendingMasterSlaveKey()
{
    static std::optional<QString> Key;
    return Key;
}

} // namespace

void SetPendingMasterSlaveKey(const QString& Key)
{
    // Typing the stored key again withdraws the change, so a later commit writes nothing.
    if (Key.trimmed() == StoredMasterSlaveKey())
        PendingMasterSlaveKey().reset();
    else
        PendingMasterSlaveKey() = Key.trimmed();
}

QString ShownMasterSlaveKey()
{
    return PendingMasterSlaveKey().value_or(StoredMasterSlaveKey());
}

void CommitPendingMasterSlaveKey()
{
    // Taken out and cleared in one step, before the store is tried, so a second commit finds
    // nothing.
    const std::optional<QString> Key = std::exchange(PendingMasterSlaveKey(), std::nullopt);
    if (!Key)
        return;
    try {
        StoreMasterSlaveKey(*Key);
        // The log tells what happened, without the key itself.
        LogText(QStringLiteral("CommitPendingMasterSlaveKey"), Key->isEmpty() ? QStringLiteral("link key removed")
                                                                              : QStringLiteral("link key changed"));
    } catch (const EInOutError& Error) {
        PopupError(Error.Message());
    }
}

void DropPendingMasterSlaveKey() { PendingMasterSlaveKey().reset(); }

bool TranspondersInUse()
{
    return DecoderSettingsLocked(EditingCurrentPreferences, RaceRunningState, TransponderTestState);
}
