// Every control of every page of the program, changed as the operator changes it (a click on a
// check box, a number typed into an edit, the next item of a list), is found changed in the set
// written by OK: a control that shows its field wrongly or stores nothing fails here.

#include "PreferencesWindowTest.h"

#include "kit/tvCheckBox.h"
#include "kit/tvComboBox.h"
#include "kit/tvEdit.h"
#include "kit/tvVariableBinding.h"
#include "model/PreferenceFile.h"
#include "model/Preferences.h"

#include <QApplication>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// A control changed by the walk, with the value its field had before.
struct TChangedControl {
    const TPrefControl* Spec;
    QString Name;
    QString Before;
};

// The field's value as text, by its type alone: the same for every control that shows it.
QString FieldText(TPreferences& Prefs, const TPrefControl& Spec)
{
    TtvVariableType Kind = TV_LONG_STRING;
    switch (Spec.Field->ValueType) {
    case TPrefValueType::Boolean: Kind = TV_BOOLEAN_VALUE; break;
    case TPrefValueType::Char: Kind = TV_CHARACTER; break;
    case TPrefValueType::Word: Kind = TV_WORD_NUMBER; break;
    case TPrefValueType::Integer: Kind = TV_INTEGER_NUMBER; break;
    case TPrefValueType::Real: Kind = TV_REAL_NUMBER; break;
    default: break;
    }
    return ValueToText(Spec.Field->Bind(Prefs, Spec.Index1, Spec.Index2, Spec.Index3), Kind, 0, 6);
}

// The text an edit is given: a number one up (one down at its upper bound), a text with its last
// letter changed, another letter.
QString ChangedEditText(const TtvEdit& Edit, const TPrefControl& Spec)
{
    const QString Shown = Edit.text();
    switch (Spec.Field->ValueType) {
    case TPrefValueType::Word:
    case TPrefValueType::Integer: {
        const int Value = Shown.trimmed().toInt();
        const bool AtTop = (Spec.MaxValue > 0 && Value >= Spec.MaxValue) ||
                           (Spec.Field->ValueType == TPrefValueType::Word && Value >= 0xFFFF);
        return QString::number(AtTop ? Value - 1 : Value + 1);
    }
    case TPrefValueType::Real:
        return QString::number(Shown.trimmed().toDouble() + 1, 'f', 2);
    case TPrefValueType::Char:
        return Shown == QStringLiteral("X") ? QStringLiteral("Y") : QStringLiteral("X");
    default:
        // The last letter changed: a text may already be as long as its field keeps.
        if (Shown.isEmpty())
            return QStringLiteral("z");
        return Shown.chopped(1) + (Shown.endsWith(QLatin1Char('z')) ? QStringLiteral("y") : QStringLiteral("z"));
    }
}

class PreferenceControlsSaved : public TPreferencesWindowTest {
protected:
    // Changes Control through the keyboard and the mouse; false when the operator could not
    // change it on this page (hidden, disabled, a list of one item).
    static bool Change(QWidget* Control, const TPrefControl& Spec)
    {
        if (!Control->isVisible() || !Control->isEnabled())
            return false;
        if (auto* Check = qobject_cast<TtvCheckBox*>(Control)) {
            Check->setFocus();
            QTest::mouseClick(Check, Qt::LeftButton, {}, QPoint(6, Check->height() / 2));
            return true;
        }
        if (auto* Combo = qobject_cast<TtvComboBox*>(Control)) {
            if (Combo->count() < 2)
                return false;
            Combo->setFocus();
            QTest::keyClick(Combo, Combo->currentIndex() + 1 < Combo->count() ? Qt::Key_Down : Qt::Key_Up);
            return true;
        }
        if (auto* Edit = qobject_cast<TtvEdit*>(Control)) {
            if (Edit->isReadOnly())
                return false;
            Edit->setFocus();
            const QString Text = ChangedEditText(*Edit, Spec);
            Edit->selectAll();
            QTest::keyClicks(Edit, Text);
            QTest::keyClick(Edit, Qt::Key_Return);
            return true;
        }
        return false;
    }
};

TEST_F(PreferenceControlsSaved, EveryControlChangedOnItsPageIsChangedInTheSavedSet)
{
    // A changed output setting writes its files at once (the index page among them): into the
    // test's own area.
    const TScopedDataFolders Folders(Path(QStringLiteral("Data")));
    const TScopedSeam<const TPrefPageTable*> ProgramPages(PreferencePageTable, &BuiltPreferencePages());
    SetTreeViewFields(*LivePreferences, true);
    LivePreferences->OptionsMasterSlave = true;
    LivePreferences->MasterSlaveOption = 2;
    LivePreferences->OptionsID1 = LivePreferences->OptionsID3 = LivePreferences->OptionsClub = true;
    LivePreferences->OptionsSkill = true;
    int Checked = 0;
    for (const TPrefPageSpec& Spec : BuiltPreferencePages()) {
        SCOPED_TRACE(int(Spec.PageId));
        TPreferences Before;
        LivePreferences->CopyTo(Before);
        QList<TChangedControl> Changed;
        ASSERT_TRUE(RunWindow(QString(), [&](TPreferencesForm& Form) {
            Form.show();
            Form.activateWindow();
            ASSERT_TRUE(QTest::qWaitForWindowActive(&Form));
            Form.ShowPageById(Spec.PageId);
            QApplication::processEvents();
            TPreferencePageForm* Page = Form.CurrentPreferencesTabForm();
            ASSERT_NE(Page, nullptr);
            const QList<QWidget*> Controls = Page->TableControls();
            for (int Position = 0; Position < Controls.size() && Position < Page->Spec().Controls.size(); ++Position) {
                const TPrefControl& Control = Page->Spec().Controls.at(Position);
                if (Control.Field == nullptr || Control.ItemsFromPage)
                    continue;
                const QString Name = Controls.at(Position)->objectName();
                const QString Was = FieldText(Before, Control);
                if (Change(Controls.at(Position), Control))
                    Changed << TChangedControl{&Control, Name, Was};
            }
            Form.OkButton->click();
        }));
        if (Changed.isEmpty())
            continue;
        TPreferences Written;
        Written.LoadFromDisk(CurrentPreferenceNumber, false);
        for (const TChangedControl& Control : Changed) {
            EXPECT_NE(FieldText(Written, *Control.Spec), Control.Before) << qPrintable(Control.Name);
            ++Checked;
        }
    }
    EXPECT_GT(Checked, 150);
}

// The numbers that were check boxes: each edit shows its number, and a number typed there is
// the one written.
TEST_F(PreferenceControlsSaved, TheCountsAndTimesAreEditedAsNumbers)
{
    const TScopedDataFolders Folders(Path(QStringLiteral("Data")));
    const TScopedSeam<const TPrefPageTable*> ProgramPages(PreferencePageTable, &BuiltPreferencePages());
    struct TCase {
        uint8_t PageId;
        const char* Name;
        uint16_t TPreferences::*Field;
        uint16_t Shown;
        const char* Typed;
        const char* Unit;
    };
    const TCase Cases[] = {
        {236, "CallPracticeTimesDecimal", &TPreferences::CallPracticeTimesDecimal, 1, "2", "decimal places"},
        {236, "PracticeEstimateTime", &TPreferences::PracticeEstimateTime, 5, "10", "minutes"},
        {236, "PracticeSortLapsNo", &TPreferences::PracticeSortLapsNo, 1, "3", "laps"},
        {236, "PracticeNumberClasses", &TPreferences::PracticeNumberClasses, 6, "4", "classes"},
        {77, "EstimateOnScreen", &TPreferences::EstimateOnScreen, 3, "7", "seconds"},
        {77, "CloseInRace1", &TPreferences::CloseInRace1, 3, "2", "seconds"},
        {77, "CloseInRace2", &TPreferences::CloseInRace2, 150, "100", "milliseconds"},
        {235, "CallFastestLapTimesDecimal", &TPreferences::CallFastestLapTimesDecimal, 1, "3", "decimal places"},
    };
    for (const TCase& Case : Cases)
        LivePreferences->*Case.Field = Case.Shown;
    ASSERT_TRUE(RunWindow(QString(), [&](TPreferencesForm& Form) {
        for (const TCase& Case : Cases) {
            SCOPED_TRACE(Case.Name);
            Form.ShowPageById(Case.PageId);
            TPreferencePageForm* Page = Form.CurrentPreferencesTabForm();
            ASSERT_NE(Page, nullptr);
            auto* Edit = qobject_cast<TtvEdit*>(Page->FindControl(QString::fromLatin1(Case.Name)));
            ASSERT_NE(Edit, nullptr) << "not an edit";
            EXPECT_EQ(Edit->text(), QString::number(Case.Shown));
            const qsizetype Position = Page->TableControls().indexOf(Edit);
            auto* Caption = qobject_cast<QLabel*>(Page->TableCaptions().value(Position));
            ASSERT_NE(Caption, nullptr);
            EXPECT_TRUE(Caption->text().contains(QString::fromLatin1(Case.Unit))) << qPrintable(Caption->text());
            Edit->selectAll();
            QTest::keyClicks(Edit, QString::fromLatin1(Case.Typed));
            QTest::keyClick(Edit, Qt::Key_Return);
        }
        Form.OkButton->click();
    }));
    TPreferences Written;
    Written.LoadFromDisk(CurrentPreferenceNumber, false);
    for (const TCase& Case : Cases) {
        EXPECT_EQ(Written.*Case.Field, QString::fromLatin1(Case.Typed).toUInt()) << Case.Name;
        EXPECT_EQ(LivePreferences->*Case.Field, QString::fromLatin1(Case.Typed).toUInt()) << Case.Name;
    }
}

}  // namespace
