// A driver's name whose case alone is put right in the database window: the correction is kept
// and saved, whatever letters the name is written in.

#include "kit/tvCommon.h"
#include "kit/tvModalResult.h"
#include "model/GlobalData.h"
#include "setup/DriverDatabaseTest.h"
#include "setup/DriverDatabaseWindow.h"
#include "support/TypedText.h"

#include <gtest/gtest.h>

#include <QLineEdit>
#include <QPushButton>
#include <QTest>

namespace {

// Case conversion is global, so the mode is kept before the tests set their own and restored
// afterwards. TearDown also deletes a window that a failed assertion left open.
class DriverNameCaseCorrectionTest : public TDriverDatabaseTest {
protected:
    void SetUp() override
    {
        TDriverDatabaseTest::SetUp();
        FOldMode = GetCaseConversion();
        SetCaseConversion(QLatin1Char('P'));
        DatabaseChanged = false;
        MeetingDataLoaded = false;
    }
    void TearDown() override
    {
        delete DatabaseForm.data();
        SetCaseConversion(FOldMode);
        TDriverDatabaseTest::TearDown();
    }

private:
    QChar FOldMode;
};

TEST_F(DriverNameCaseCorrectionTest, ACaseOnlyCorrectionIsSaved)
{
    // Names are UTF-8 bytes written as escapes. A hex escape runs on through any following hex
    // digit, so a new name with a to f or a digit right after one needs its literal split there.
    const struct {
        const char* Stored;  // as an earlier conversion left it
        const char* Typed;
    } Cases[] = {
        {"\xc3\xa9lan Buggy", "\xc3\x89lan Buggy"},
        {"\xc3\xa9mile Zola", "\xc3\x89mile Zola"},
        {"\xc3\xb8yvind Berg", "\xc3\x98yvind Berg"},
        {"Jean-\xc3\xa9mile O'\xc3\xa9lan", "Jean-\xc3\x89mile O'\xc3\x89lan"},
        {"\xce\xbd\xce\xaf\xce\xba\xce\xbf\xcf\x82 Pappas", "\xce\x9d\xce\xaf\xce\xba\xce\xbf\xcf\x82 Pappas"},
    };
    for (const auto& Case : Cases) {
        SCOPED_TRACE(Case.Typed);
        const QString Typed = QString::fromUtf8(Case.Typed);
        LivePreferences->SelectedDataBase = 1;
        DBNewDatabase();
        Drivers().Name.SetValue(1, QString::fromUtf8(Case.Stored));
        ASSERT_TRUE(SaveDatabase());
        // Cleared again after the preparation, so a true value further down comes from the typed
        // correction.
        DatabaseChanged = false;

        DatabaseForm = new TDatabaseForm();
        DatabaseForm->Prepare();
        DatabaseForm->show();
        auto* Name = DatabaseForm->findChild<QLineEdit*>(QStringLiteral("DriverNameEdit"));
        ASSERT_NE(Name, nullptr);
        Name->setFocus();
        Name->selectAll();
        TypeText(Name, Typed);
        QTest::keyClick(Name, Qt::Key_Return);
        EXPECT_EQ(Drivers().Name.GetValue(1), Typed);
        EXPECT_TRUE(DatabaseChanged);
        auto* Ok = DatabaseForm->findChild<QPushButton*>(QStringLiteral("OkButton"));
        ASSERT_NE(Ok, nullptr);
        QTest::mouseClick(Ok, Qt::LeftButton);
        // The window was shown without a modal loop, so the test passes its result on itself, and
        // must do so before deleting it.
        FinishDatabaseWindow(DatabaseForm->ModalResult());
        delete DatabaseForm.data();

        // Memory already holds the corrected name; only reading the database back shows that it
        // was written.
        InitialiseDatabase();
        LoadDatabase(false, false);
        EXPECT_EQ(Drivers().Name.GetValue(1), Typed) << "saved to the file";
    }
}

}  // namespace
