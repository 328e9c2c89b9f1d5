/*
 * Hands status texts between threads through a locked queue that drops its oldest text when full.
 */
#include "output/EmailStatus.h"

#include "platform/WindowMessages.h"

#include <QMutex>
#include <QMutexLocker>
#include <deque>

namespace {
QMutex EmailStatusLock;
std::deque<QString> EmailStatusTexts;  // under EmailStatusLock
} // namespace

void AddEmailStatus(const QString& Text)
{
    {
        QMutexLocker Locker(&EmailStatusLock);
        if (EmailStatusTexts.size() >= size_t(EmailStatusRingSize))
            EmailStatusTexts.pop_front();
        EmailStatusTexts.push_back(Text);
    }
    // Posted after the lock is released, so the receiver need not wait for it.
    PostToMainWindow(WM_EMAIL_STATUS, 0, 0);
}

bool NextEmailStatus(QString& Text)
{
    QMutexLocker Locker(&EmailStatusLock);
    // Happens when texts were dropped: 201 posts may find only 200 texts.
    if (EmailStatusTexts.empty())
        return false;
    Text = EmailStatusTexts.front();
    EmailStatusTexts.pop_front();
    return true;
}

void ClearEmailStatus()
{
    QMutexLocker Locker(&EmailStatusLock);
    EmailStatusTexts.clear();
}
