/*
 * Answers questions about a passing's status letter. The text and the non-counting flag come from
 * one table through FindLapStatus, while the counted statuses are a separate list in
 * IsCountedLapStatus. The two tests are not opposites: "Sector", "Blocked" and "Echo", for
 * example, are false in both. A new status therefore needs a table row and, if it counts as a lap,
 * an entry in that list.
 */
#include "model/PassingStatus.h"

namespace {

struct TLapStatusEntry {
    char16_t Letter;
    const char* Text;
    bool NonCounting;
};

// Upper-case F, H, M, N and S are the keyed forms of f, h, m, n and s.
constexpr TLapStatusEntry LapStatuses[] = {
    {LAP_VALID, "Valid car ", false},
    {LAP_BAD_DATA, "Bad data", true},
    {LAP_BLOCKED, "Blocked", false},
    {LAP_FINISHED_KEYED, "Finished(k)", false},
    {LAP_ALREADY_FINISHED_KEYED, "Already fin(k)", false},
    {LAP_MIN_LAP_KEYED, "Min lap(k)", true},
    {LAP_NO_DRIVER_KEYED, "No Driver(k)", true},
    {LAP_SECTOR, "Sector", false},
    {LAP_NOT_STARTED_KEYED, "Not started(K)", true},
    {LAP_DOUBLE_SECTOR, "Double Sector", false},
    {LAP_ECHO, "Echo", false},
    {LAP_FINISHED, "Finished", false},
    {LAP_ALREADY_FINISHED, "Already fin", false},
    {LAP_KEYED, "Keyed", false},
    {LAP_MIN_HITS, "Min Hits", false},
    {LAP_MIN_LAP, "Min lap", true},
    {LAP_NO_DRIVER, "No Driver", true},
    {LAP_CLOCK_VALUE, "Clock value", false},
    {LAP_NOT_STARTED, "Not started", true},
    {LAP_MAX_HITS, "Max Hits", false},
    {LAP_CONFLICT, "Conflict", true},
    {LAP_INVALID, "Invalid", true},
};

// Compares letters exactly, so 'f' and 'F' find different rows; null means the letter is not in
// the table.
const TLapStatusEntry* FindLapStatus(TLapStatus Status)
{
    for (const TLapStatusEntry& Entry : LapStatuses)
        if (Entry.Letter == Status.unicode())
            return &Entry;
    return nullptr;
}

}  // namespace

QString GetLapStatusText(TLapStatus Status)
{
    const TLapStatusEntry* Entry = FindLapStatus(Status);
    return Entry ? QString::fromLatin1(Entry->Text) : QString();
}

bool IsNonCountingLapStatus(TLapStatus Status)
{
    const TLapStatusEntry* Entry = FindLapStatus(Status);
    // An unknown letter gives false here, and IsCountedLapStatus gives false for it too.
    return Entry && Entry->NonCounting;
}

bool IsCountedLapStatus(TLapStatus Status)
{
    for (const char16_t Counted : {LAP_VALID, LAP_KEYED, LAP_MAX_HITS, LAP_FINISHED, LAP_FINISHED_KEYED})
        if (Status == QChar(Counted))
            return true;
    return false;
}
