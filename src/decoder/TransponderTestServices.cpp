/*
 * Gives the fallback behaviour of the services that the transponder test calls through
 * TestServices(). Each base routine records its call with its arguments and changes nothing else,
 * and those with a result return a fixed neutral answer. An override replaces the recording too,
 * unless it calls the base routine itself.
 */
#include "decoder/TransponderTestServices.h"

#include "kit/tvBoundaryRecorder.h"

#include <climits>

TSeam<TTransponderTestServices*> TransponderTestServices;

TTransponderTestServices& TestServices()
{
    // Built on the first call and kept until the program ends, so the returned reference stays
    // valid when nothing is set.
    static TTransponderTestServices Recording;
    // Read once, so the pointer tested is the one dereferenced.
    TTransponderTestServices* Set = TransponderTestServices.Get();
    return Set != nullptr ? *Set : Recording;
}

bool TTransponderTestServices::CheckCommandRequirement(QChar Letter)
{
    RecordBoundaryCall(QStringLiteral("CheckCommandRequirement"), Letter);
    // With no guard in place every requirement holds, so the command goes ahead.
    return true;
}

int32_t TTransponderTestServices::CountdownRemaining()
{
    RecordBoundaryCall(QStringLiteral("GetCountdownRemaining"));
    // Not linked to StartCountdown: after StartCountdown(30) this still returns INT32_MAX.
    return INT32_MAX;
}

void TTransponderTestServices::StartCountdown(int32_t Seconds) { RecordBoundaryCall(QStringLiteral("StartCountdown"), Seconds); }

void TTransponderTestServices::DelayCountdown() { RecordBoundaryCall(QStringLiteral("DelayCountdown")); }

bool TTransponderTestServices::SaveEntries()
{
    RecordBoundaryCall(QStringLiteral("SaveEntries"));
    return false;
}

void TTransponderTestServices::DisplayNextRaceGrid() { RecordBoundaryCall(QStringLiteral("DisplayNextRaceGrid")); }

void TTransponderTestServices::RefreshMeetingScreen() { RecordBoundaryCall(QStringLiteral("RefreshMeetingScreen")); }

QString TTransponderTestServices::RaceGroupText(int Row)
{
    // The recorded name differs from the method's; anything matching on the record needs this
    // text.
    RecordBoundaryCall(QStringLiteral("ConvertGroup"), Row);
    return QString();
}

QString TTransponderTestServices::RaceTitle(int OverallRace)
{
    RecordBoundaryCall(QStringLiteral("NextRaceTitle"), OverallRace);
    return QString();
}

bool TTransponderTestServices::OpenPreferencesPage(const QString& PageCaption)
{
    RecordBoundaryCall(QStringLiteral("OpenPreferencesPage"), PageCaption);
    return false;
}

void TTransponderTestServices::CancelPreferences() { RecordBoundaryCall(QStringLiteral("CancelPreferences")); }

bool TTransponderTestServices::SelectedSetupDriver(int& RaceRow, int& Slot)
{
    RecordBoundaryCall(QStringLiteral("SelectedSetupDriver"));
    // Both outputs are written even though the result is false, so the caller's variables are
    // never left unset.
    RaceRow = Slot = 0;
    return false;
}

void TTransponderTestServices::ShowCollectedDriver(int RaceRow, int Slot)
{
    RecordBoundaryCall(QStringLiteral("ShowCollectedDriver"), RaceRow, Slot);
}

int TTransponderTestServices::SelectedClubSet()
{
    RecordBoundaryCall(QStringLiteral("SelectedClubSet"));
    // Sets count from 1, so this is the first one; the routine has no way to report that none is
    // selected.
    return 1;
}

void TTransponderTestServices::ShowCollectedClubNumber(int Set, int Position)
{
    RecordBoundaryCall(QStringLiteral("ShowCollectedClubNumber"), Set, Position);
}
