#pragma once
// What the tests of the bound controls share: an owner window that counts the changes its
// controls report (and can be made read-only), shown offscreen and active so that focus moves
// as it does for a user, a counter of system beeps and a catcher of log lines.

#include "kit/tvCommon.h"
#include "kit/tvVariableBinding.h"
#include "kit/tvWindowUtilities.h"

#include <QApplication>
#include <QLineEdit>
#include <QLocale>
#include <QStringList>
#include <QTest>
#include <QWidget>
#include <gtest/gtest.h>

// An owner form: the base form will answer the same two questions.
class TTestOwnerForm : public QWidget, public TtvChangeSink {
public:
    void ControlChanged(QWidget* Control) override
    {
        ++Changes;
        LastChanged = Control;
    }
    bool ControlsReadOnly() const override { return ReadOnly; }

    int Changes = 0;
    QWidget* LastChanged = nullptr;
    bool ReadOnly = false;
};

inline int BeepCount = 0;
inline void CountBeep() { ++BeepCount; }

inline QStringList LoggedLines;
inline void CatchLogLine(const QString& Name, const QString& Text) { LoggedLines << Name + QLatin1Char('|') + Text; }

class TControlTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        BeepCount = 0;
        LoggedLines.clear();
        Form = new TTestOwnerForm;
        Form->resize(400, 300);
        // A plain edit to move the focus to, so that the control under test is left.
        Other = new QLineEdit(Form);
        Other->setGeometry(300, 270, 90, 24);
    }

    void TearDown() override
    {
        delete Form;
        QLocale::setDefault(QLocale::c());
        SetCaseConversion(QLatin1Char('P'));
    }

    // Shows the form and makes it the active window, so that controls can take the focus.
    void ShowForm()
    {
        Form->show();
        QApplication::setActiveWindow(Form);
        ASSERT_TRUE(QTest::qWaitForWindowActive(Form));
    }

    static void Focus(QWidget* Control)
    {
        Control->setFocus(Qt::OtherFocusReason);
        ASSERT_TRUE(Control->hasFocus());
    }

    // Leaves whatever control has the focus, as the user does by moving on.
    void Leave() { Other->setFocus(Qt::TabFocusReason); }

    // Types into the control as the user would: it has the focus and gets the keys.
    static void Type(QWidget* Control, const QString& Keys)
    {
        Focus(Control);
        QTest::keyClicks(Control, Keys);
    }

    TTestOwnerForm* Form = nullptr;
    QLineEdit* Other = nullptr;
    const TScopedSeam<TBeepRoutine> Beep{BeepRoutine, CountBeep};
};
