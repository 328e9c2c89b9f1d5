/*
 * Sizes, translates and enables a push button at its first show. showEvent runs CreateWnd before
 * the base class sees the event, and FCreated stops later shows from repeating it. The small-size
 * flag must therefore be set before that first show.
 */
#include "kit/tvButton.h"

#include "kit/tvFormScreen.h"
#include "kit/tvTranslation.h"
#include "kit/tvVariableBinding.h"

#include <QShowEvent>

#include <cmath>

int ButtonHeightForDensity(int PixelsPerInch)
{
    return int(std::nearbyint(double(PixelsPerInch) * ButtonBaseHeight / ButtonBaseDensity));
}

// 27 gives 20.25, so 20; 30 gives 22.5, so 22.
int SmallButtonDimension(int Pixels) { return int(std::nearbyint(Pixels * 0.75)); }

TtvButton::TtvButton(QWidget* Parent) : QPushButton(Parent) {}

TtvButton::TtvButton(const QString& Caption, QWidget* Parent) : QPushButton(Caption, Parent) {}

void TtvButton::CreateWnd()
{
    FCreated = true;
    // The width a window gave the button, else the one its caption needs.
    int Width = testAttribute(Qt::WA_Resized) ? width() : sizeHint().width();
    int Height = height();
    // Without a main form the button keeps its present height.
    if (const TtvFormScreen* Main = ApplicationMainForm())
        Height = ButtonHeightForDensity(Main->logicalDpiY());
    if (FDepracated) {
        Height = SmallButtonDimension(Height);
        Width = SmallButtonDimension(Width);
    }
    TranslateCaption(this);
    setFixedHeight(Height);
    if (FDepracated)
        setFixedWidth(Width);
    else
        resize(Width, Height);
    if (IsOwnerReadOnly(this))
        setEnabled(false);
}

void TtvButton::showEvent(QShowEvent* Event)
{
    if (!FCreated)
        CreateWnd();
    QPushButton::showEvent(Event);
}
