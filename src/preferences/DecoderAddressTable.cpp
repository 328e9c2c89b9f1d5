/*
 * Maps the decoder address list, whose elements count from 1, onto table rows counting from 0, so
 * that row 0, the primary decoder, shows element 1.
 */
#include "preferences/DecoderAddressTable.h"

#include "model/GlobalData.h"
#include "model/Preferences.h"

QString DecoderAddressCaption(int Row)
{
    return Row == 0 ? QStringLiteral("Primary") : QStringLiteral("Intermediate# ") + QString::number(Row);
}

QStringList DecoderAddressCells(const TPreferences& Prefs, int Row)
{
    return {DecoderAddressCaption(Row), Prefs.IntermediateDecodersIPAddresses.GetValue(Row + 1)};
}

void SwapDecoderAddresses(TPreferences& Prefs, int From, int To)
{
    // The 0 that DecoderDropElement gives when there is no row height is refused here.
    if (From < 1 || To < 1 || From == To)
        return;
    TResizeString& Addresses = Prefs.IntermediateDecodersIPAddresses;
    const QString Moved = Addresses.GetValue(From);
    Addresses.SetValue(From, Addresses.GetValue(To));
    Addresses.SetValue(To, Moved);
}

int DecoderDropElement(int Y, int DefaultRowHeight, int TopRow)
{
    if (DefaultRowHeight <= 0)
        return 0;
    // With rows 20 high, TopRow 3 and Y 45: 45 / 20 is 2, so the element is 2 + 3 + 1 = 6.
    return Y / DefaultRowHeight + TopRow + 1;
}

bool DecoderSettingsLocked(bool EditingCurrent, uint8_t RunningState, uint8_t TestState)
{
    const bool Running = RunningState == RUNNING_RACE || RunningState == RUNNING_OPEN_PRACTICE ||
                         RunningState == RUNNING_CONTROLLED_PRACTICE;
    return EditingCurrent && (Running || TestState != 0);
}
