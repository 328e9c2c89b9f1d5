/*
 * Tests a multi-line text control bound to a string. Setup loads the text and shows CR LF as a
 * single LF; leaving the control stores it back with CR LF, and the form counts a change when the
 * text was edited.
 */
#include "ControlTest.h"

#include "kit/tvAutoArrays.h"
#include "kit/tvRichEdit.h"

namespace {

class RichEditTest : public TControlTest {
protected:
    void SetUp() override
    {
        TControlTest::SetUp();
        Edit = new TtvRichEdit(Form);
        Edit->setGeometry(10, 10, 250, 120);
        ShowForm();
    }

    TtvRichEdit* Edit = nullptr;
};

TEST_F(RichEditTest, LinesAreShownPlainAndStoredWithTheSystemsLineBreaks)
{
    // The braces matter: with round brackets this line would declare a function.
    TResizeString Texts{QString()};
    Texts.SetValue(2, QStringLiteral("First line\r\nSecond line"));
    Edit->Setup({Texts, 2});
    EXPECT_EQ(Edit->toPlainText(), QStringLiteral("First line\nSecond line"));

    Focus(Edit);
    Leave();
    EXPECT_EQ(Texts.GetValue(2), QStringLiteral("First line\r\nSecond line"));
    EXPECT_EQ(Form->Changes, 0);

    Focus(Edit);
    Edit->moveCursor(QTextCursor::End);
    QTest::keyClick(Edit, Qt::Key_Return);
    QTest::keyClicks(Edit, QStringLiteral("third line"));
    Leave();
    // No case conversion for free text.
    EXPECT_EQ(Texts.GetValue(2), QStringLiteral("First line\r\nSecond line\r\nthird line"));
    EXPECT_EQ(Form->Changes, 1);
}

TEST_F(RichEditTest, TabMovesOnAndAReadOnlyOwnerDisablesTheText)
{
    QString Notes = QStringLiteral("Note");
    Edit->Setup(Notes);
    Focus(Edit);
    // Qt's text edits insert a tab character by default; here the key must move the focus and
    // leave the text alone.
    QTest::keyClick(Edit, Qt::Key_Tab);
    EXPECT_FALSE(Edit->hasFocus());
    EXPECT_EQ(Edit->toPlainText(), QStringLiteral("Note"));

    Form->ReadOnly = true;
    Edit->Setup(Notes);
    EXPECT_FALSE(Edit->isEnabled());
}

} // namespace
