#pragma once
// The row of command buttons of the settings windows for numbered data files.

#include <QString>
#include <functional>

class QBoxLayout;
class QPushButton;
class QWidget;

// A button named Name with Caption added to Bar, running Action when clicked.
QPushButton* AddCommandButton(QWidget* Parent, QBoxLayout* Bar, const char* Name, const QString& Caption,
                              std::function<void()> Action);
// The button of Window showing Caption, or null.
QPushButton* FindCommandButton(const QWidget* Window, const QString& Caption);
