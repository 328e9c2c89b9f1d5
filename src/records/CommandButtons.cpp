/*
 * Makes and finds the buttons of a command bar; Parent is also the context of the click
 * connection, so Action can no longer run once that window is destroyed.
 */
#include "records/CommandButtons.h"

#include "kit/tvTranslation.h"

#include <QBoxLayout>
#include <QPushButton>

QPushButton* AddCommandButton(QWidget* Parent, QBoxLayout* Bar, const char* Name, const QString& Caption,
                              std::function<void()> Action)
{
    auto* Button = new QPushButton(Caption, Parent);
    Button->setObjectName(QLatin1String(Name));
    QObject::connect(Button, &QPushButton::clicked, Parent, std::move(Action));
    Bar->addWidget(Button);
    return Button;
}

QPushButton* FindCommandButton(const QWidget* Window, const QString& Caption)
{
    // Searches nested children too; the first match wins.
    for (QPushButton* Button : Window->findChildren<QPushButton*>())
        if (NativeCaptionOf(Button) == Caption)
            return Button;
    return nullptr;
}
