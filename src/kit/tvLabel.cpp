/*
 * Gives labels their font, colours and translated caption when they are first shown. showEvent
 * runs Loaded once, which takes the first branch that fits (quick link, important colours, small
 * font, otherwise the ordinary label), so the flags it reads must be set before that. Text colours
 * go through SetTextColour, and FFontColour remembers the label's own one. Sizes mostly follow the
 * main window, with fallbacks when there is none.
 */
#include "kit/tvLabel.h"
#include "kit/tvColours.h"

#include "kit/tvTranslation.h"

#include <QApplication>
#include <QShowEvent>

#include <algorithm>

// Both switches are read while a label loads, so changing them does not restyle labels already
// shown.
bool LabelQuickLinksShown = true;
bool LabelQuickLinksOwnFont = true;

namespace {

// The size of a label's font when there is no main window to take it from.
constexpr int NoMainWindowFontSize = 12;
// A lower bound, not the usual size: see the maximum taken in QuickLinkFont.
constexpr int QuickLinkOwnFontSize = 6;
constexpr int SmallFontSize = 7;
const QString QuickLinkOwnFontName = QStringLiteral("Arial Narrow");

QColor StyleWindowTextColour() { return QApplication::palette().color(QPalette::WindowText); }

// A label's own colour stands while it is enabled; disabled, it greys as every other disabled text
// around it does (the grey its parent gives), so a label reads as off together with the control it
// names.
void SetTextColour(const QWidget* Label, QPalette& Palette, const QColor& Colour)
{
    const QPalette Around = Label->parentWidget() ? Label->parentWidget()->palette() : QApplication::palette();
    // Active and Inactive get the same colour, so the label does not change when its window loses
    // focus.
    Palette.setColor(QPalette::Active, QPalette::WindowText, Colour);
    Palette.setColor(QPalette::Inactive, QPalette::WindowText, Colour);
    Palette.setColor(QPalette::Disabled, QPalette::WindowText, Around.color(QPalette::Disabled, QPalette::WindowText));
}

// Works on a copy and also clears italic and strike-out, whatever the font had before.
QFont WithStyle(QFont Font, bool Bold, bool Underline)
{
    Font.setBold(Bold);
    Font.setItalic(false);
    Font.setUnderline(Underline);
    Font.setStrikeOut(false);
    return Font;
}

} // namespace

QFont QuickLinkFont(QFont Font, qreal AroundSize)
{
    if (LabelQuickLinksOwnFont) {
        // Narrow, but never smaller than the text around it: a link must be read to be found.
        Font.setFamily(QuickLinkOwnFontName);
        // With 9.5 points around it the link gets 9.5. A font sized in pixels reports -1, and the
        // link then gets 6.
        Font.setPointSizeF(std::max<qreal>(QuickLinkOwnFontSize, AroundSize));
    } else if (const TtvFormScreen* Main = ApplicationMainForm()) {
        // Only family and size are taken over; without a main window the font passed in keeps its
        // own.
        Font.setFamily(Main->font().family());
        Font.setPointSize(Main->font().pointSize());
    }
    return WithStyle(Font, false, true);
}

int MainWindowFontSize(int Fallback)
{
    const TtvFormScreen* Main = ApplicationMainForm();
    return Main ? Main->font().pointSize() : Fallback;
}

QLabel* NewPlainLabel(const QString& Text, QWidget* Parent)
{
    auto* Label = new QLabel(Parent);
    // A text such as "<b>" shows as it stands and is not taken for markup.
    Label->setTextFormat(Qt::PlainText);
    Label->setText(Text);
    return Label;
}

TtvLabel::TtvLabel(QWidget* Parent) : QLabel(Parent) { setTextFormat(Qt::PlainText); }

TtvLabel::TtvLabel(const QString& Caption, QWidget* Parent) : TtvLabel(Parent) { setText(Caption); }

void TtvLabel::SetFontColour(const QColor& Colour)
{
    // Remembered because ApplyColours sets the palette again later. An invalid colour means the
    // style's text colour.
    FFontColour = Colour;
    QPalette Palette = palette();
    SetTextColour(this, Palette, Colour.isValid() ? Colour : StyleWindowTextColour());
    setPalette(Palette);
}

void TtvLabel::SetFontIncrease(uint8_t Value)
{
    FFontIncrease = Value;
    // Zero is only stored; the current font stays as it is. Without a main window, a larger value
    // makes the label bold but leaves its size.
    if (Value == 0)
        return;
    QFont Font = font();
    if (const TtvFormScreen* Main = ApplicationMainForm())
        Font.setPointSize(Main->font().pointSize() + Value);
    Font.setBold(true);
    setFont(Font);
}

void TtvLabel::showEvent(QShowEvent* Event)
{
    QLabel::showEvent(Event);
    if (!FLoaded) {
        // Set before the call, so a show event raised from within Loaded, which itself calls
        // setVisible, cannot start it again.
        FLoaded = true;
        Loaded();
    }
}

void TtvLabel::Translate()
{
    if (!FDoNotUseTranslate)
        TranslateCaption(this);
}

void TtvLabel::ApplyColours(const TStyleElements& Elements, const QColor& Background)
{
    // Where the style paints a part, the style's colour shows; elsewhere the label's own.
    QPalette Palette = palette();
    const QColor Own = FFontColour.isValid() ? FFontColour : StyleWindowTextColour();
    SetTextColour(this, Palette, Elements.Font ? StyleWindowTextColour() : Own);
    // An invalid Background falls back to the application's window colour. The colour fills the
    // label only where autoFillBackground is on, as the quick link and important branches set it.
    if (!Elements.Client && Background.isValid())
        Palette.setColor(QPalette::Window, Background);
    else
        Palette.setColor(QPalette::Window, QApplication::palette().color(QPalette::Window));
    setPalette(Palette);
}

void TtvLabel::Loaded()
{
    const TtvFormScreen* Main = ApplicationMainForm();
    QFont Font = font();

    if (FQuickLink) {
        // A hidden link returns at once, without font, colours or translation.
        if (!LabelQuickLinksShown) {
            setVisible(false);
            return;
        }
        const QFont Around = parentWidget() != nullptr ? parentWidget()->font() : QApplication::font();
        setFont(QuickLinkFont(Font, Around.pointSizeF()));
        // Must come before ApplyColours, which takes the label's own colour from this field.
        FFontColour = QColor(Qt::blue);
        setAutoFillBackground(true);
        ApplyColours({false, false}, QColor(Qt::white));
        setCursor(Qt::PointingHandCursor);
        setVisible(true);
        Translate();
        return;
    }

    if (FUseImportantColours) {
        setAutoFillBackground(true);
        FFontColour = ProgramColour::AlertText;
        ApplyColours({false, false}, QColor(Qt::white));
        // Follows the main window's size, or 12 points when there is none.
        Font.setPointSize(MainWindowFontSize(NoMainWindowFontSize));
        setFont(Font);
        Translate();
        return;
    }

    if (FUseSmallFont) {
        // With the style's colour stored as the label's own, the text looks the same whichever
        // part the style paints. The size below is fixed and does not follow the main window.
        FFontColour = StyleWindowTextColour();
        ApplyColours({false, true}, QColor());
        Font.setPointSize(SmallFontSize);
        setFont(Font);
        Translate();
        return;
    }

    TStyleElements Elements;
    if (FDoNotEnforceFontColour)
        Elements = {false, false};
    else if (FDoNotEnforceFontSize)
        Elements = {false, true};
    // Replaces a colour given earlier through SetFontColour; setting FDoNotEnforceFontColour as
    // well keeps it.
    if (!FDoNotEnforceFontColour && FDoNotEnforceFontSize)
        FFontColour = StyleWindowTextColour();
    if (FFontIncrease > 0) {
        Elements.Font = false;
        // With a main window at 10 points and an increase of 4 this gives 14, and without one 16.
        // The bold set next stays even if the size is replaced below.
        Font.setPointSize(MainWindowFontSize(NoMainWindowFontSize) + FFontIncrease);
        Font = WithStyle(Font, true, false);
    }
    // The main window's size wins over an increase unless the label keeps its own size.
    if (Main && !FDoNotEnforceFontSize)
        Font.setPointSize(Main->font().pointSize());
    setFont(Font);
    // No background is passed, so the window colour comes from the application palette whatever
    // Elements holds.
    ApplyColours(Elements, QColor());
    Translate();
}
