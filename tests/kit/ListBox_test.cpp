/*
 * Checks two list boxes on a shown form: one that scrolls to its newest item, and a check list
 * whose disabled items ignore clicks. Rows are found by pixel position, so the item height is
 * measured first.
 */
#include "ControlTest.h"

#include "kit/tvListBox.h"

namespace {

class ListBoxTest : public TControlTest {};

TEST_F(ListBoxTest, TheNewestItemIsTheLastOneInViewOnceTheBoxIsFull)
{
    auto* Box = new TtvListBox(Form);
    ShowForm();
    Box->addItem(QStringLiteral("measure"));
    // A row height can be asked for only while there is a row, hence the item added and removed
    // again.
    const int ItemHeight = Box->sizeHintForRow(0);
    Box->clear();
    // Room for exactly ten items.
    Box->setGeometry(10, 10, 200, 10 * ItemHeight + 2 * Box->frameWidth());
    ASSERT_EQ(Box->viewport()->height() / ItemHeight, 10);

    for (int i = 1; i <= 9; ++i)
        Box->AddItemAndScroll(QStringLiteral("Line %1").arg(i));
    EXPECT_EQ(Box->TopIndex(), 0);
    Box->AddItemAndScroll(QStringLiteral("Line 10"));
    EXPECT_EQ(Box->TopIndex(), 0);
    // Ten rows fit, so with 11 items the top index is 11 - 10 = 1.
    Box->AddItemAndScroll(QStringLiteral("Line 11"));
    EXPECT_EQ(Box->TopIndex(), 1);
    Box->AddItemAndScroll(QStringLiteral("Line 12"));
    EXPECT_EQ(Box->TopIndex(), 2);
    // Lets delayed layout work run, which must not move the list.
    QCoreApplication::processEvents();
    EXPECT_EQ(Box->TopIndex(), 2);
    EXPECT_EQ(Box->indexAt(QPoint(5, 1)).row(), 2);
    EXPECT_EQ(Box->indexAt(QPoint(5, 9 * ItemHeight + 1)).row(), 11);
}

TEST_F(ListBoxTest, ADisabledItemOfACheckListKeepsItsCheck)
{
    auto* Box = new TtvCheckListBox(Form);
    Box->setGeometry(10, 10, 200, 120);
    Box->AddItem(QStringLiteral("Heats"), true);
    Box->AddItem(QStringLiteral("Finals"));
    Box->SetItemEnabled(1, false);
    ShowForm();
    EXPECT_TRUE(Box->Checked(0));
    EXPECT_FALSE(Box->ItemEnabled(1));
    // A click on the check of the disabled item changes nothing; on the other it does.
    const auto ClickCheck = [Box](int Row) {
        const QRect Rect = Box->visualRect(Box->model()->index(Row, 0));
        // Aims 8 pixels in from the row's left edge, where the check is drawn.
        QTest::mouseClick(Box->viewport(), Qt::LeftButton, {}, QPoint(Rect.left() + 8, Rect.center().y()));
    };
    ClickCheck(1);
    EXPECT_FALSE(Box->Checked(1));
    ClickCheck(0);
    EXPECT_FALSE(Box->Checked(0));
}

} // namespace
