#include "results/DriverComments.h"

#include "kit/tvBoundaryRecorder.h"

QString GetDriverCommentString(TResizeRunRace*, int Car, int Mode)
{
    RecordBoundaryCall(QStringLiteral("GetDriverCommentString"), Car, Mode);
    return QString();
}
