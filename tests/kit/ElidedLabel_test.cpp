/*
 * Checks a label that cuts its shown text to its width while FullText and the tool tip keep all of
 * it.
 */
#include "kit/tvElidedLabel.h"

#include <QFontMetrics>
#include <gtest/gtest.h>

TEST(ElidedLabelTest, ATextTooLongForItsRoomIsCutAndKeptWhole)
{
    TtvElidedLabel Label;
    // A rich text label would read the tags as markup.
    const QString Text = QStringLiteral("Amy <b>Clarke</b> & the Riverside Raceway Junior Electric Touring class");
    Label.SetText(Text);
    Label.resize(120, 20);
    Label.show();
    EXPECT_EQ(Label.FullText(), Text);
    EXPECT_EQ(Label.toolTip(), Text);
    EXPECT_TRUE(Label.text().endsWith(QChar(0x2026))) << Label.text().toStdString();
    EXPECT_LE(Label.fontMetrics().horizontalAdvance(Label.text()), 120);
    EXPECT_EQ(Label.textFormat(), Qt::PlainText);
    // The room it asks for is the whole text; the least it takes is a few letters.
    EXPECT_GE(Label.sizeHint().width(), Label.fontMetrics().horizontalAdvance(Text));
    EXPECT_LT(Label.minimumSizeHint().width(), 80);

    // Widening restores the cut words, so eliding must work from the kept text.
    Label.resize(Label.sizeHint().width() + 10, 20);
    EXPECT_EQ(Label.text(), Text);
}

TEST(ElidedLabelTest, LineBreaksInTheTextKeepItOnOneLine)
{
    TtvElidedLabel Label;
    // The \r\n pair gives one space, as a lone \n or \r does.
    Label.SetText(QStringLiteral("Round 3\r\nClub Track\nEvening\rLate"));
    EXPECT_EQ(Label.FullText(), QStringLiteral("Round 3 Club Track Evening Late"));
}
