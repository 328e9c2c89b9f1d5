#include "results/DriverPointScores.h"

#include "kit/tvBoundaryRecorder.h"

void DpsUpdate(QChar Mode, uint16_t Number, uint16_t OutputNumber, const QString& MergeText, const QString& SecondText,
               TPrintSystem*)
{
    RecordBoundaryCall(QStringLiteral("DpsUpdate"), Mode, Number, OutputNumber, MergeText, SecondText);
}
