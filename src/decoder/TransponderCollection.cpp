/*
 * Reads transponder numbers from the decoder's ring and stores them as the numbers of a club set
 * or as one driver's number, while a dialog waits for the operator. CollectAMBrcNumbers checks the
 * refusals and fixes the target before it starts the link, then polls the ring and hands what it
 * reads to CollectRecord, whose result ends the loop or lets it go on. A transponder test that
 * falls due meanwhile is parked in PutOffTest and opened once the link has stopped and Collecting
 * is false again.
 */
#include "decoder/TransponderCollection.h"

#include "decoder/DecoderLink.h"
#include "decoder/DecoderState.h"
#include "decoder/TransponderCollectionDialog.h"
#include "decoder/TransponderTest.h"
#include "decoder/TransponderTestServices.h"
#include "kit/tvDialogs.h"
#include "kit/tvLog.h"
#include "model/EntriesTables.h"
#include "model/GlobalData.h"
#include "model/Preferences.h"
#include "model/RaceCodes.h"

#include <utility>

namespace {

const QString CollectName = QStringLiteral("CollectAMBrcNumbers");
constexpr int ClubSetDigits = 10;

bool Collecting = false;
// The test put off until the collection ends; null when none is.
QChar PutOffTest;

// The refusal of a collection now; empty when it may go on.
QString CollectionRefusal()
{
    if (!IsTransponderNumberInputMethod(ActiveInputMethod))
        return CollectRefusal + QStringLiteral("\"AMBrc\" is not selected as the transponder method");
    if (RaceRunningState == RUNNING_RACE)
        return CollectRefusal + QStringLiteral("race screen is open");
    if (RaceRunningState == RUNNING_OPEN_PRACTICE || RaceRunningState == RUNNING_CONTROLLED_PRACTICE)
        return CollectRefusal + QStringLiteral("practice screen is open");
    if (TransponderTestState != TRANSPONDER_TEST_CLOSED)
        return CollectRefusal + QStringLiteral("transponder test is open");
    return QString();
}

} // namespace

bool TransponderCollectionRunning() { return Collecting; }

bool PutOffTransponderTestForCollection(QChar Option)
{
    // With no collection running nothing is parked, and false leaves the opening of the test to
    // the caller.
    if (!Collecting)
        return false;
    LogText(CollectName, QStringLiteral("transponder test put off until the collection ends: ") + Option);
    // One option is kept, so a second test put off during the same collection replaces the first.
    PutOffTest = Option;
    return true;
}

int CollectedClubPosition(int32_t Number)
{
    // 1234567 gives 7 and 1234560 gives 10, so positions run from 1 to 10.
    const int Digit = int(Number % ClubSetDigits);
    return Digit == 0 ? ClubSetDigits : Digit;
}

QString CollectionText(QChar Mode, int Set)
{
    if (Mode != QChar(COLLECT_CLUB_SET))
        return QStringLiteral("Waiting for AMBrc data...");
    return QStringLiteral("This collects MyLaps 7 digit numbers for this current \"set\", number ") + QString::number(Set)
           + QStringLiteral("\r\nPass each transponder for this set under the loop.\r\n"
                            "{rNote}r this command uses the last of the 7 digits to determine to which number to assign "
                            "the AMBrc number, if you running with more than 10 cars set for a race, you will need to add "
                            "those for more than 10 manually.\r\n\r\nClick below when finished");
}

bool CollectRecord(TPreferences& Settings, QChar Mode, int Set, int RaceRow, int Slot, const TCriticalDataType& Record)
{
    // A negative Data is no transponder number; false keeps the polling loop waiting for the next
    // record.
    if (Record.Data < 0)
        return false;
    LogTextNumber(CollectName, QStringLiteral("data:"), Record.Data);
    if (Mode == QChar(COLLECT_CLUB_SET)) {
        const int Position = CollectedClubPosition(Record.Data);
        // Two transponders with the same last digit share a position and the later one stays:
        // 1234567 and then 7654327 both go to position 7.
        Settings.AMBrcNumbers.SetValue(Set, Position, Record.Data);
        TestServices().ShowCollectedClubNumber(Set, Position);
        // A club set has no last transponder, so this mode is ended by the dialog.
        return false;
    }
    RaceEntries->AMBrc.SetValue(RaceRow, Slot, Record.Data);
    // The car id is stored for the pure RC4 method alone. The others write 0, so an id from an
    // earlier transponder does not stay beside the new number.
    RaceEntries->AMBrcCarId.SetValue(RaceRow, Slot,
                                     LivePreferences->RaceInputMethod == QChar(INPUT_PURE_RC4_NETWORK) ? Record.CarId : 0);
    TestServices().ShowCollectedDriver(RaceRow, Slot);
    return true;
}

void CollectAMBrcNumbers(TPreferences& Settings, QChar Mode)
{
    LogEnter(CollectName);
    const QString Refusal = CollectionRefusal();
    if (!Refusal.isEmpty()) {
        PopupError(Refusal);
        return;
    }
    TTransponderTestServices& Services = TestServices();
    int Set = 0;
    int RaceRow = 0;
    int Slot = 0;
    // The target is settled before the dialog opens and the link starts, so leaving here without a
    // selected driver needs nothing undone.
    if (Mode == QChar(COLLECT_CLUB_SET))
        Set = Services.SelectedClubSet();
    else if (!Services.SelectedSetupDriver(RaceRow, Slot))
        return;
    TCustomDialogForm* Dialog = OpenCollectionDialog(CollectionCaption, CollectionText(Mode, Set));
    Collecting = true;
    PutOffTest = QChar();
    TCriticalReadIndex ReadIndex = StartTransponders(false);
    // Without a started link only what comes from now on is taken.
    if (ReadIndex == TRANSPONDERS_NOT_STARTED)
        ReadIndex = CriticalBufferWriteCount();
    // The ring is looked at each round of the link's wait, which serves every event: the dialog's
    // OK (Return on it, its close box) ends the collection, the other windows locked meanwhile.
    bool Complete = false;
    while (!Complete && !CollectionDialogFinished(Dialog)) {
        WaitForDecoder(COLLECTION_POLL_MS);
        TCriticalDataType Record;
        // At most one record is taken each round, and the dialog is looked at between two records.
        if (CheckCriticalBuffer(ReadIndex) && ReadCriticalBuffer(ReadIndex, Record)) {
            LogText(CollectName, QStringLiteral("data found..."));
            Complete = CollectRecord(Settings, Mode, Set, RaceRow, Slot, Record);
        }
    }
    StopTransponders();
    CloseCollectionDialog(Dialog);
    // From here on PutOffTransponderTestForCollection returns false, so the test opened below is
    // not put off a second time.
    Collecting = false;
    // A test that fell due meanwhile starts the link again for itself.
    const QChar Test = std::exchange(PutOffTest, QChar());
    if (!Test.isNull())
        TestTransponders(Test);
    LogExit(CollectName);
}
