#pragma once
// What the tests of the base form and the grid share: a temporary layout file, a catcher of
// the form log, and the end of every window a test opened.

#include "kit/tvCommon.h"
#include "kit/tvFormScreen.h"
#include "kit/tvLayoutFile.h"
#include "support/TestSupport.h"

#include <QApplication>
#include <QStringList>
#include <QTest>

inline QStringList FormLogLines;
inline void CatchFormLogLine(const QString& Name, const QString& Text)
{
    FormLogLines << Name + QLatin1Char('|') + Text;
}

class TFormTest : public TTempAreaTest {
protected:
    void SetUp() override
    {
        TTempAreaTest::SetUp();
        FormLogLines.clear();
        SetIniFileName(LayoutFileName());
    }

    void TearDown() override
    {
        FreeAllForms();
        SetIniFileName(QString());
        SetRestoreFormSizes(true);
        FormsMaximised = false;
        TTempAreaTest::TearDown();
    }

    QString LayoutFileName() const { return Path(QStringLiteral("Components01.dat")); }

    const TScopedSeam<TLogRoutine> FormLogCatcher{FormLog, CatchFormLogLine};

    // Shows the window and makes it active, so that its controls take the focus as for a user.
    static void ShowActive(QWidget* Window)
    {
        Window->show();
        QApplication::setActiveWindow(Window);
        ASSERT_TRUE(QTest::qWaitForWindowActive(Window));
    }
};
