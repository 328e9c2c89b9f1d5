#include "race/LapRegistration.h"

#include "kit/tvBoundaryRecorder.h"
#include "model/RunRaceTables.h"

void RunRaceHistory(const TResizeRunRaceHistory& Line)
{
    RecordBoundaryCall(QStringLiteral("RunRaceHistory"), Line.DecoderID.GetValue(1), Line.CarNo.GetValue(1),
                       Line.Status.GetValue(1), Line.Hits.GetValue(1), Line.Sequence.GetValue(1),
                       Line.Strength.GetValue(1), Line.Time.GetValue(1), Line.TxNum.GetValue(1),
                       Line.AMBrcCarId.GetValue(1));
}

void RunRaceProcessKey(int Car, int Hits, int32_t Sequence, int32_t Strength, QChar Status, int32_t Transponder,
                       int32_t Time, int32_t TxNum, int32_t CarId, int32_t DecoderId)
{
    RecordBoundaryCall(QStringLiteral("RunRaceProcessKey"), Car, Hits, Sequence, Strength, Status, Transponder, Time,
                       TxNum, CarId, DecoderId);
}
