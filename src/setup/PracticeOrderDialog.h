#pragma once
// The practice order that arranging a class by practice results came to, shown to the operator.

#include <QList>
#include <QPair>
#include <QString>

// Shows Rows (each driver's name and time text, in their new order) for class ClassName and
// waits until the operator closes the list.
void ShowPracticeOrderDialog(const QString& ClassName, const QList<QPair<QString, QString>>& Rows);
