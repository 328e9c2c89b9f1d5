#include "progression/Marshals.h"

#include "kit/tvBoundaryRecorder.h"
#include "kit/tvLog.h"

TMarshalsDisplay MarshalsBoxDisplay()
{
    return {QStringLiteral("Marshals"), {0, {QStringLiteral("Position"), QStringLiteral("Name"), QStringLiteral("Class")}}};
}

void SetupMarshals()
{
    if (TMainScreenView* View = MainScreenView.Get())
        View->ShowMarshals(MarshalsBoxDisplay());
}

void DisplayMarshals(int Marshal, bool Speak)
{
    if (!RecordBoundaryCall(QStringLiteral("DisplayMarshals"), Marshal, Speak))
        LogText(QStringLiteral("DisplayMarshals"), QStringLiteral("marshal %1, speak %2").arg(Marshal).arg(Speak));
    SetupMarshals();
}
