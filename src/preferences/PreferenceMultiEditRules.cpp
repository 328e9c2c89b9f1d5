/*
 * Turns what Multi Edit sees and offers into plain values: a control's state as text, masked where
 * needed, the sets to visit as signed numbers, and whether a set file can be written.
 */
#include "preferences/PreferenceMultiEditRules.h"

#include "kit/tvUtilities.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QFileInfo>
#include <QLineEdit>
#include <QRadioButton>

QString MultiEditValueText(const QWidget* Control)
{
    if (const auto* Edit = qobject_cast<const QLineEdit*>(Control))
        return Edit->text();
    if (const auto* Combo = qobject_cast<const QComboBox*>(Control))
        return Combo->currentText();
    // Both types derive from QAbstractButton, so the static cast holds.
    if (qobject_cast<const QCheckBox*>(Control) != nullptr || qobject_cast<const QRadioButton*>(Control) != nullptr)
        return static_cast<const QAbstractButton*>(Control)->isChecked() ? QStringLiteral("Checked")
                                                                         : QStringLiteral("Unchecked");
    return QString();
}

bool IsPasswordControl(const QWidget* Control)
{
    const auto* Edit = qobject_cast<const QLineEdit*>(Control);
    // Every echo mode except Normal counts as hiding.
    return Edit != nullptr && Edit->echoMode() != QLineEdit::Normal;
}

QString MultiEditShownValue(const QString& Value, bool Password)
{
    return Password ? QStringLiteral("********") : Value;
}

QList<int> MultiEditTargets(const QList<TMultiEditChoice>& Choices, int CurrentSet)
{
    QList<int> Targets;
    for (const TMultiEditChoice& Choice : Choices) {
        // Set 0 has no negative form, so it could not carry the mark. With CurrentSet 1, choices
        // 0, 1, 2 (not chosen) and 3 give -2, 3.
        if (Choice.SetNumber == 0 || Choice.SetNumber == CurrentSet)
            continue;
        Targets << (Choice.Chosen ? Choice.SetNumber : -Choice.SetNumber);
    }
    return Targets;
}

QString MultiEditSkippedLine(int SetNumber)
{
    // Needs the positive number: -2 would wrap to 65534.
    return QStringLiteral("Skipped Preferences for: #") + NumberToFileCode(uint16_t(SetNumber));
}

bool OwnerMayWrite(const QString& FileName)
{
    const QFileInfo Info(FileName);
    return !Info.exists() || Info.permissions().testFlag(QFileDevice::WriteOwner);
}
