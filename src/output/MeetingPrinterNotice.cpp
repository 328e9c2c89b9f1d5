#include "output/MeetingPrinterNotice.h"

#include "model/GlobalData.h"

#include <QString>
#include <mutex>

namespace {
std::mutex MeetingPrinterNoticeLock;
}  // namespace

bool NoPrinterToldThisMeeting()
{
    static bool Told = false;
    static QString ToldFor;
    const std::lock_guard<std::mutex> Lock(MeetingPrinterNoticeLock);
    const bool Before = Told && ToldFor == SaveDirectory;
    Told = true;
    ToldFor = SaveDirectory;
    return Before;
}
