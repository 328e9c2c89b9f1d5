#pragma once
// What Multi Edit decides without widgets: the value text it shows and logs, the sets it goes
// through, the lines it lists and whether a set file may be written.

#include <QList>
#include <QString>

class QWidget;

// The value of a control as Multi Edit names it: the text of an edit or combo box, "Checked" or
// "Unchecked" for a check box or radio button, empty for anything else.
QString MultiEditValueText(const QWidget* Control);
// Whether the control hides what is typed into it.
bool IsPasswordControl(const QWidget* Control);
// The value as the log and the dialog show it: a password never in the clear.
QString MultiEditShownValue(const QString& Value, bool Password);

// A set offered in the dialog and whether the user left it chosen.
struct TMultiEditChoice {
    int SetNumber = 0;
    bool Chosen = true;
};
// The sets in list order, negated when not chosen; the default set (0) and the current set left out.
QList<int> MultiEditTargets(const QList<TMultiEditChoice>& Choices, int CurrentSet);
QString MultiEditSkippedLine(int SetNumber);
// Whether the file's owner may write it (a missing file counts as writable: it is made).
bool OwnerMayWrite(const QString& FileName);
