#pragma once
// The log routine that each unit of the kit keeps: start-up hands it the trace log's LogText;
// while it is unset the unit writes nothing.

#include <QString>

using TLogRoutine = void (*)(const QString& Name, const QString& Text);
