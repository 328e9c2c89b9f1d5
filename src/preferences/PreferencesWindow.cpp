#include "preferences/PreferencesWindow.h"

#include "kit/tvBoundaryRecorder.h"
#include "kit/tvLog.h"

void AddTestEmailMessage(const QString& Text)
{
    if (!RecordBoundaryCall(QStringLiteral("AddTestEmailMessage"), Text))
        LogText(QStringLiteral("AddTestEmailMessage"), Text);
}
