#include "setup/TurnDialFrequency.h"

#include "kit/tvBoundaryRecorder.h"

QString GetDriverTurnDialFrequency(int Band, int Band2, int Position, int Column)
{
    RecordBoundaryCall(QStringLiteral("GetDriverTurnDialFrequency"), Band, Band2, Position, Column);
    return QString();
}
