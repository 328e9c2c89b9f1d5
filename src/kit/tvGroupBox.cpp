/*
 * Passes the frame to TranslateCaption once, just before the base class handles its first show
 * event.
 */
#include "kit/tvGroupBox.h"

#include "kit/tvTranslation.h"

TtvGroupBox::TtvGroupBox(QWidget* Parent) : QGroupBox(Parent) {}

TtvGroupBox::TtvGroupBox(const QString& Title, QWidget* Parent) : QGroupBox(Title, Parent) {}

void TtvGroupBox::showEvent(QShowEvent* Event)
{
    if (!FTitleTranslated) {
        FTitleTranslated = true;
        TranslateCaption(this);
    }
    QGroupBox::showEvent(Event);
}
