#pragma once
// The lists of preference sets that menus and choice boxes offer: the sets that exist, by
// number, each with its description.

#include <QList>
#include <QString>
#include <functional>

class QMenu;

// The highest set number a list offers (and a new set may take).
inline constexpr int HighestPreferenceSet = 99;

// One line of a preference-set menu or list: "01 Club settings", the default set as three
// blanks and its text.
QString PreferenceSetEntryText(int SetNumber, const QString& Text);
// The text of set SetNumber for a preference-set list: its description, "(Old version) " for a
// set left only in the old format, "Default Preferences" for 0 when IncludeDefault; empty (the
// set is left out) otherwise. The set is read for its description only, into its own record.
QString PreferenceSetListText(int SetNumber, bool IncludeDefault);

// One line of a plain preference-set list: the set's number, "01 Club settings", and whether it
// is the set named as the start-up default.
struct TPreferenceSetLine {
    int SetNumber = 0;
    QString Text;
    bool StartupDefault = false;
};
// The sets that exist, in number order (without the current set when ExcludeCurrent).
QList<TPreferenceSetLine> PreferenceSetLines(bool ExcludeCurrent, bool IncludeDefault);

// Fills Target with one item per set that exists (its data the set number), the first item kept
// and reused; the current set (ExcludeCurrent) and DisabledNumber are disabled. Choosing an item
// calls OnChoose with its number.
void AddPrefFilesToMenuItem(QMenu* Target, bool ExcludeCurrent, bool IncludeDefault, int DisabledNumber,
                            const std::function<void(int SetNumber)>& OnChoose);
