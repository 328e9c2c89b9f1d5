/*
 * Checks the queue that carries e-mail status texts from a mailing thread to the main window: a
 * text added is stored in a bounded ring and announced by a message, and the reader takes the
 * texts out oldest first.
 */
#include "output/EmailStatus.h"

#include "platform/WindowMessages.h"

#include <QCoreApplication>
#include <QObject>
#include <gtest/gtest.h>

#include <thread>

namespace {

// Counts the e-mail status messages that reach it.
class TMessageCounter : public QObject {
public:
    int Count = 0;
    bool event(QEvent* Event) override
    {
        // The type is tested before the cast, which is valid only for this kind of event.
        if (Event->type() == TWindowMessageEvent::MessageEventType()
            && static_cast<TWindowMessageEvent*>(Event)->Msg() == WM_EMAIL_STATUS) {
            ++Count;
            return true;
        }
        return QObject::event(Event);
    }
};

TEST(EmailStatus, OneMessagePerTextAndTheTextsInOrder)
{
    TMessageCounter Main;
    const TScopedSeam Target(MainWindowTarget, &Main);
    std::thread Mailer([] {
        AddEmailStatus(QStringLiteral("first"));
        AddEmailStatus(QStringLiteral("second"));
    });
    Mailer.join();
    // Events posted from another thread wait until they are delivered here; joining first ensures
    // both were posted.
    QCoreApplication::sendPostedEvents(&Main);
    EXPECT_EQ(Main.Count, 2);
    QString Text;
    ASSERT_TRUE(NextEmailStatus(Text));
    EXPECT_EQ(Text, QStringLiteral("first"));
    ASSERT_TRUE(NextEmailStatus(Text));
    EXPECT_EQ(Text, QStringLiteral("second"));
    EXPECT_FALSE(NextEmailStatus(Text));
}

TEST(EmailStatus, AFullRingDropsTheOldestText)
{
    // Five more than fit: texts 1 to 5 are pushed out and 6 is the oldest left.
    for (int i = 1; i <= EmailStatusRingSize + 5; ++i)
        AddEmailStatus(QString::number(i));  // no main window: only queued
    QString Text;
    ASSERT_TRUE(NextEmailStatus(Text));
    EXPECT_EQ(Text, QStringLiteral("6"));
    ClearEmailStatus();
    EXPECT_FALSE(NextEmailStatus(Text));
}

} // namespace
