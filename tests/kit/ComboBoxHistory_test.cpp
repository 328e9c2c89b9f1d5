#include "kit/FormTest.h"
#include "kit/tvComboBoxHistory.h"
#include "kit/tvIniFile.h"
#include "kit/tvVariableBinding.h"

#include <QLineEdit>
#include <QPointer>
#include <QTest>
#include <gtest/gtest.h>

namespace {

class THistoryForm : public TtvFormScreen {
    Q_OBJECT

public:
    THistoryForm()
    {
        resize(400, 200);
        auto* Client = new QWidget(this);
        setCentralWidget(Client);
        Search = new TtvComboBoxHistory(Client);
        Search->setObjectName(QStringLiteral("SearchCombo"));
        Search->setGeometry(10, 10, 200, 24);
        Folder = new TtvComboBoxHistory(Client);
        Folder->setObjectName(QStringLiteral("FolderCombo"));
        Folder->setGeometry(10, 50, 200, 24);
        Other = new QLineEdit(Client);
        Other->setGeometry(10, 90, 200, 24);
    }
    TtvComboBoxHistory* Search;
    TtvComboBoxHistory* Folder;
    QLineEdit* Other;
};

QStringList Numbered(int From, int To)
{
    QStringList List;
    for (int i = From; i <= To; ++i)
        List << QStringLiteral("Entry %1").arg(i);
    return List;
}

class ComboBoxHistoryTest : public TFormTest {
protected:
    void TearDown() override
    {
        SetCaseConversion(QLatin1Char('P'));
        TFormTest::TearDown();
    }

    THistoryForm* Open()
    {
        QPointer<THistoryForm> Form;
        CreateForm(Form, false, false, false);
        ShowActive(Form);
        return Form.data();
    }
};

TEST_F(ComboBoxHistoryTest, NewestFirstWithoutCaseDuplicatesAndAtMostTwentyOne)
{
    SetIniFileName(QString());
    THistoryForm* Form = Open();
    TtvComboBoxHistory* Box = Form->Search;
    const QStringList Full = Numbered(1, 21);
    for (int i = Full.size() - 1; i >= 0; --i)
        Box->AddToHistory(Full[i], true);
    ASSERT_EQ(Box->Entries(), Full);

    struct TCase {
        QString Text;
        bool AtTop;
        QStringList Expected;
    };
    const QList<TCase> Cases = {
        // Full: the last entry goes, the new one comes first.
        {"Buggy", true, QStringList{"Buggy"} + Numbered(1, 20)},
        // The same text in other letters: the old spelling goes, the new comes first.
        {"entry 5", true, QStringList{"entry 5", "Buggy"} + Numbered(1, 4) + Numbered(6, 19)},
        {"Touring", false, QStringList{"entry 5", "Buggy"} + Numbered(1, 4) + Numbered(6, 19) + QStringList{"Touring"}},
        // Blank texts are never added.
        {"   ", true, QStringList{"entry 5", "Buggy"} + Numbered(1, 4) + Numbered(6, 19) + QStringList{"Touring"}},
    };
    for (const TCase& Case : Cases) {
        Box->AddToHistory(Case.Text, Case.AtTop);
        EXPECT_EQ(Box->Entries(), Case.Expected) << qPrintable(Case.Text);
        EXPECT_LE(Box->count(), TtvComboBoxHistory::HistoryLimit);
    }
    EXPECT_EQ(Box->currentText(), "Touring");
}

TEST_F(ComboBoxHistoryTest, TheListComesFromTheLayoutFileWithTheShownTextLast)
{
    WriteFileBytes(LayoutFileName(), "[ComboBoxHistoryData]\r\nSearchComboItem1=Smith\r\nSearchComboItem2=\r\n"
                                     "SearchComboItem3=Jones\r\nSearchComboItem5=Lost\r\nFolderComboItem1=/srv\r\n");
    QPointer<THistoryForm> Form;
    CreateForm(Form, false, false, false);
    Form->Search->setEditText(QStringLiteral("Brown"));
    ShowActive(Form);
    // Reading stops at the first missing key; an empty entry is passed over.
    EXPECT_EQ(Form->Search->Entries(), QStringList({"Smith", "Jones", "Brown"}));
    EXPECT_EQ(Form->Search->currentText(), "Brown");
    // An entry read is offered in the list, never shown as if it had been chosen.
    EXPECT_EQ(Form->Folder->Entries(), QStringList({"/srv"}));
    EXPECT_EQ(Form->Folder->currentText(), QString());
}

// A box of a window opened again with nothing bound (a screen without its data) shows nothing,
// whatever its list holds; bound, it shows its variable and never a list entry in its place.
TEST_F(ComboBoxHistoryTest, TheBoxShowsItsVariableOrNothingButNeverAnEntryOfItsList)
{
    THistoryForm* Form = Open();
    QString Description = QStringLiteral("Typed Then Dropped");
    Form->Search->SetVariableAdr(&Description);
    SaveFormComponents(Form);
    FreeAllForms();

    Form = Open();
    EXPECT_EQ(Form->Search->Entries(), QStringList({"Typed Then Dropped"}));
    EXPECT_EQ(Form->Search->currentText(), QString());
    QString Empty;
    Form->Search->SetVariableAdr(&Empty);
    EXPECT_EQ(Form->Search->currentText(), QString());
    // Left without a key typed, the box stores what it shows: the variable stays empty.
    Form->Search->setFocus(Qt::TabFocusReason);
    Form->Other->setFocus(Qt::TabFocusReason);
    EXPECT_EQ(Empty, QString());
    EXPECT_EQ(Form->ChangesMade(), 0);
}

// Whatever the box held when the program replaced its variable (a meeting reset, loaded or
// discarded under it) is never written over the new value: not a text shown before, not a text
// typed before and not yet stored, even when the new value is the same text as the old one. A
// text typed after the replacement is typed over the new value, and stored.
TEST_F(ComboBoxHistoryTest, ATextFromBeforeTheVariableWasReplacedIsNeverWrittenBack)
{
    struct TCase {
        const char* What;
        const char* Before;   // the variable when bound
        const char* Typed;    // typed into the box before the replacement, not yet left
        const char* After;    // the variable after the replacement
        bool Announced;       // the replacement of the program's data announced
        const char* TypedAfter;  // typed once the variable was replaced
        const char* Stored;   // the variable once the box is left
    };
    const TCase Cases[] = {
        {"shown, then replaced", "Club Night", "", "", true, "", ""},
        {"shown, then replaced unannounced", "Club Night", "", "Spring Cup", false, "", "Spring Cup"},
        {"typed, then replaced", "Club Night", " Two", "", true, "", ""},
        {"typed, then replaced by the same value", "", "Club Night", "", true, "", ""},
        {"typed after the replacement", "Club Night", "", "", true, "Wiz One", "Wiz One"},
        {"typed before and after", "Club Night", " Two", "Spring", true, " Cup", "Spring Cup"},
        {"typed, nothing replaced", "Club Night", " Two", "Club Night", false, "", "Club Night Two"},
    };
    for (const TCase& Case : Cases) {
        SCOPED_TRACE(Case.What);
        THistoryForm* Form = Open();
        TtvComboBoxHistory* Box = Form->Search;
        QString Variable = QString::fromLatin1(Case.Before);
        Box->SetVariableAdr(&Variable);
        QTest::mouseClick(Box->lineEdit(), Qt::LeftButton);
        ASSERT_TRUE(Box->hasFocus());
        Box->lineEdit()->end(false);
        QTest::keyClicks(Box->lineEdit(), QString::fromLatin1(Case.Typed));

        Variable = QString::fromLatin1(Case.After);
        if (Case.Announced)
            BoundDataReplaced();
        if (*Case.TypedAfter != 0) {
            Box->lineEdit()->end(false);
            QTest::keyClicks(Box->lineEdit(), QString::fromLatin1(Case.TypedAfter));
        }
        QTest::mouseClick(Form->Other, Qt::LeftButton);
        ASSERT_FALSE(Box->hasFocus());
        EXPECT_EQ(Variable, QString::fromLatin1(Case.Stored));
        EXPECT_EQ(Box->currentText(), QString::fromLatin1(Case.Stored));
        FreeAllForms();
    }
}

TEST_F(ComboBoxHistoryTest, SavingRewritesOnlyItsOwnKeys)
{
    WriteFileBytes(LayoutFileName(), "[ComboBoxHistoryData]\r\nSearchComboItem1=A\r\nSearchComboItem2=B\r\n"
                                     "SearchComboItem3=C\r\nSearchComboItem4=D\r\nSearchComboItem5=E\r\n"
                                     "FolderComboItem1=/srv\r\nFolderComboItem2=/home\r\n");
    THistoryForm* Form = Open();
    ASSERT_EQ(Form->Search->count(), 5);
    Form->Search->removeItem(4);
    Form->Search->removeItem(3);
    Form->Search->AddToHistory("C", true);
    SaveFormComponents(Form);

    const TIniFile Ini(LayoutFileName(), TFileKind::LayoutFile);
    QStringList Keys = Ini.ReadSection("ComboBoxHistoryData");
    Keys.sort();
    EXPECT_EQ(Keys, QStringList({"FolderComboItem1", "FolderComboItem2", "SearchComboItem1", "SearchComboItem2",
                                 "SearchComboItem3"}));
    EXPECT_EQ(Ini.ReadString("ComboBoxHistoryData", "SearchComboItem1", ""), "C");
    EXPECT_EQ(Ini.ReadString("ComboBoxHistoryData", "SearchComboItem3", ""), "B");
    EXPECT_EQ(Ini.ReadString("ComboBoxHistoryData", "FolderComboItem2", ""), "/home");
}

TEST_F(ComboBoxHistoryTest, LeavingTheBoxStoresTheConvertedTextAndTellsTheWindow)
{
    SetCaseConversion(QLatin1Char('U'));
    THistoryForm* Form = Open();
    QString Driver = QStringLiteral("Alan Smith");
    Form->Search->SetVariableAdr(&Driver);
    Form->Search->SetVariableAdr(nullptr);
    EXPECT_EQ(Form->Search->VariableAdr(), &Driver) << "a nil address keeps the binding";
    EXPECT_EQ(Form->Search->Entries().first(), "Alan Smith");

    Form->Search->setFocus();
    Form->Search->lineEdit()->selectAll();
    QTest::keyClicks(Form->Search->lineEdit(), "bob jones");
    Form->Other->setFocus(Qt::TabFocusReason);
    EXPECT_EQ(Driver, "BOB JONES");
    EXPECT_EQ(Form->Search->currentText(), "BOB JONES");
    EXPECT_EQ(Form->Search->Entries().first(), "bob jones") << "the list keeps the text as typed";
    EXPECT_EQ(Form->ChangesMade(), 1);
}

TEST_F(ComboBoxHistoryTest, HistoryIsRememberedAcrossWindows)
{
    THistoryForm* Form = Open();
    Form->Folder->AddToHistory("/data/club", true);
    Form->Folder->AddToHistory("/data/open", true);
    SaveFormComponents(Form);
    FreeAllForms();
    THistoryForm* Again = Open();
    EXPECT_EQ(Again->Folder->Entries(), QStringList({"/data/open", "/data/club"}));
}

} // namespace

#include "ComboBoxHistory_test.moc"
