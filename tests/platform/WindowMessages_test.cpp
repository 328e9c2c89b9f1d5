/*
 * Checks that messages posted to the main window wait as Qt events, keep their order and their
 * wide parameters, and have no target once that window is gone. A small receiver object turns each
 * message event back into a number and two parameters and stores them. The tests install it
 * through a scoped seam, post, and then deliver the queue by hand, because no event loop runs
 * here.
 */
#include "platform/WindowMessages.h"

#include <QCoreApplication>
#include <gtest/gtest.h>
#include <memory>
#include <thread>
#include <vector>

namespace {

struct TReceived {
    TMessageNumber Msg;
    qintptr WParam;
    qintptr LParam;
};

class TReceiver : public QObject {
public:
    std::vector<TReceived> Received;

protected:
    bool event(QEvent* Event) override
    {
        if (Event->type() != TWindowMessageEvent::MessageEventType())
            return QObject::event(Event);
        const auto* Message = static_cast<TWindowMessageEvent*>(Event);
        Received.push_back({Message->Msg(), Message->WParam(), Message->LParam()});
        return true;
    }
};

} // namespace

TEST(WindowMessagesTest, MessagesFromAnotherThreadArriveInOrderOnTheReceiversThread)
{
    TReceiver MainWindow;
    const TScopedSeam Target(MainWindowTarget, &MainWindow);
    std::thread Worker([] {
        PostToMainWindow(WM_FTP_WORK_BEGIN, 5000000000LL, 10);  // sizes beyond 32 bits survive
        for (int i = 1; i <= 100; ++i)
            PostToMainWindow(WM_FTP_WORK, i, 10);
    });
    Worker.join();
    EXPECT_TRUE(MainWindow.Received.empty());  // posted, not sent
    // Delivers this receiver's queue on the calling thread: one begin message and 100 work
    // messages make the 101 expected below.
    QCoreApplication::sendPostedEvents(&MainWindow);
    ASSERT_EQ(MainWindow.Received.size(), 101u);
    EXPECT_EQ(MainWindow.Received[0].Msg, 0x0400u + 0x190u);
    EXPECT_EQ(MainWindow.Received[0].WParam, 5000000000LL);
    for (int i = 1; i <= 100; ++i) {
        EXPECT_EQ(MainWindow.Received[i].Msg, WM_FTP_WORK);
        EXPECT_EQ(MainWindow.Received[i].WParam, i);
        EXPECT_EQ(MainWindow.Received[i].LParam, 10);
    }
}

TEST(WindowMessagesTest, AFreedMainWindowIsNoLongerATarget)
{
    auto MainWindow = std::make_unique<TReceiver>();
    const TScopedSeam Target(MainWindowTarget, MainWindow.get());
    EXPECT_EQ(MainWindowTarget.Get().data(), MainWindow.get());
    EXPECT_TRUE(PostToMainWindow(WM_FTP_WORK, 1, 0));
    MainWindow.reset();  // drops the queued message with it
    // The target is a guarded pointer, so destroying the object clears it although the seam is
    // still in place.
    EXPECT_EQ(MainWindowTarget.Get().data(), nullptr);
    EXPECT_FALSE(PostToMainWindow(WM_FTP_WORK, 2, 0));
    EXPECT_FALSE(PostMessage(nullptr, WM_USER, 0, 0));
    QCoreApplication::sendPostedEvents();
}

TEST(WindowMessagesTest, TheEndOfATargetsScopeLeavesNoTarget)
{
    {
        TReceiver MainWindow;
        // Declared after the receiver, so the seam is undone before the receiver is destroyed.
        const TScopedSeam Target(MainWindowTarget, &MainWindow);
        EXPECT_TRUE(PostToMainWindow(WM_FTP_WORK, 1, 0));
    }
    EXPECT_EQ(MainWindowTarget.Get().data(), nullptr);
    EXPECT_FALSE(PostToMainWindow(WM_FTP_WORK, 2, 0));
}
