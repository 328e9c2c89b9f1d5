/*
 * Compares and marks the meeting folder under one lock, so of several threads asking at once only
 * one is told "not yet".
 */
#include "output/MeetingPrinterNotice.h"

#include "model/GlobalData.h"

#include <QString>
#include <mutex>
#include <optional>

namespace {
std::mutex MeetingPrinterNoticeLock;
}  // namespace

bool NoPrinterToldThisMeeting()
{
    static std::optional<QString> ToldFor;  // the meeting folder last told
    const std::lock_guard<std::mutex> Lock(MeetingPrinterNoticeLock);
    // An empty optional equals no text, so the first call gives false even for an empty folder
    // name.
    const bool Before = ToldFor == SaveDirectory;
    ToldFor = SaveDirectory;
    return Before;
}
