/*
 * Measures how well text reads on a background and picks or adjusts colours until it does.
 * Everything rests on the contrast ratio, worked out from the luminance of both colours. A wanted
 * colour is kept when it reaches ReadableContrast, else black or white replaces it, and the
 * palette routines apply that choice to each role they set. The list of pairs at the end takes its
 * derived colours from the same routines, so a check of it sees what they produce.
 */
#include "kit/tvColours.h"

#include <QPalette>
#include <QWidget>

#include <algorithm>
#include <cmath>

namespace {

// Undoes the sRGB curve of one channel, given as 0 to 1, so that channels can be added as amounts
// of light. A channel at 0.5 gives about 0.21, not half.
double ColoursChannel(double Value)
{
    return Value <= 0.04045 ? Value / 12.92 : std::pow((Value + 0.055) / 1.055, 2.4);
}

// The three weights add up to 1, so black gives 0 and white gives 1.
double ColoursLuminance(const QColor& Colour)
{
    const QColor Rgb = Colour.toRgb();
    return 0.2126 * ColoursChannel(Rgb.redF()) + 0.7152 * ColoursChannel(Rgb.greenF())
           + 0.0722 * ColoursChannel(Rgb.blueF());
}

// Pure black and white: one of the two always reads, on any background.
const QColor ColoursDarkText(0x00, 0x00, 0x00);
const QColor ColoursLightText(0xFF, 0xFF, 0xFF);
// The share of the text colour in a disabled caption's colour, at least.
constexpr double DisabledTextWeight = 0.6;

// Weight is the share of First: 100 and 200 at 0.6 give 140. Alpha is not carried over, so the
// result is opaque.
QColor ColoursMix(const QColor& First, const QColor& Second, double Weight)
{
    const auto Channel = [Weight](int A, int B) { return int(std::lround(A * Weight + B * (1.0 - Weight))); };
    return QColor(Channel(First.red(), Second.red()), Channel(First.green(), Second.green()),
                  Channel(First.blue(), Second.blue()));
}

} // namespace

// The order of the two colours does not matter. The 0.05 keeps the divisor above zero for black;
// black and white give 1.05 / 0.05 = 21, equal colours 1.
double ContrastRatio(const QColor& First, const QColor& Second)
{
    const double A = ColoursLuminance(First), B = ColoursLuminance(Second);
    return (std::max(A, B) + 0.05) / (std::min(A, B) + 0.05);
}

QColor ReadableTextOn(const QColor& Background)
{
    // The ratios of black and of white to the same background multiply to 21, so the larger is at
    // least the root of 21, about 4.58. That is just above ReadableContrast, and a shade short of
    // pure black or white could lose this guarantee.
    return ContrastRatio(ColoursDarkText, Background) >= ContrastRatio(ColoursLightText, Background)
               ? ColoursDarkText
               : ColoursLightText;
}

QColor ReadableTextOn(const QColor& Background, const QColor& Wanted)
{
    // A colour that fails is replaced outright, not shifted towards one that reads, so its hue is
    // lost.
    return ContrastRatio(Wanted, Background) >= ReadableContrast ? Wanted : ReadableTextOn(Background);
}

// Text should already read on Background: when no mix does, it comes back unchanged and unchecked.
// SetReadableWindowColours meets this by passing a colour from ReadableTextOn.
QColor FadedTextOn(const QColor& Background, const QColor& Text)
{
    // Faded as far as reading allows.
    for (double Weight = DisabledTextWeight; Weight < 1.0; Weight += 0.05) {
        // Each round takes more of Text and less of Background, so the first mix that reads is the
        // palest one tried. Black on white passes at once: 0.6 gives a grey of 102 with a ratio of
        // about 5.7.
        const QColor Faded = ColoursMix(Text, Background, Weight);
        if (ContrastRatio(Faded, Background) >= ReadableContrast)
            return Faded;
    }
    return Text;
}

QColor OffButtonEdgeOn(const QColor& Background, const QColor& Text)
{
    constexpr double OffButtonEdgeWeight = 0.35;
    // No contrast check here: black on white gives a light grey of 166, too faint for text.
    return ColoursMix(Text, Background, OffButtonEdgeWeight);
}

// The text colour is read before any role is written, and the result overwrites it. A later call
// with another background therefore starts from the colour chosen here, not from the palette's
// first one.
void SetReadableWindowColours(QPalette& Palette, const QColor& Background)
{
    // The active colour: a palette taken from a disabled or inactive widget reads its own group
    // first, which would make the faded colour of an earlier call the text.
    const QColor Text = ReadableTextOn(Background, Palette.color(QPalette::Active, QPalette::WindowText));
    // Active and inactive share one text colour, so captions keep their colour when the window
    // loses the focus. Links are judged group by group, each from its own present colour.
    for (const QPalette::ColorGroup Group : {QPalette::Active, QPalette::Inactive}) {
        Palette.setColor(Group, QPalette::Window, Background);
        Palette.setColor(Group, QPalette::Button, Background);
        Palette.setColor(Group, QPalette::WindowText, Text);
        Palette.setColor(Group, QPalette::ButtonText, Text);
        Palette.setColor(Group, QPalette::Link, ReadableTextOn(Background, Palette.color(Group, QPalette::Link)));
        Palette.setColor(Group, QPalette::LinkVisited,
                         ReadableTextOn(Background, Palette.color(Group, QPalette::LinkVisited)));
    }
    // Disabled captions are paler than the others, but still read on the ground.
    const QColor Faded = FadedTextOn(Background, Text);
    // The disabled group gets the same ground, as Faded was measured against it. Its link colours
    // are left as they were.
    Palette.setColor(QPalette::Disabled, QPalette::Window, Background);
    Palette.setColor(QPalette::Disabled, QPalette::Button, Background);
    for (const QPalette::ColorRole Role : {QPalette::WindowText, QPalette::ButtonText})
        Palette.setColor(QPalette::Disabled, Role, Faded);
}

void SetReadableWindowColours(QWidget* Widget, const QColor& Background)
{
    // Works on a copy, since the widget takes up the new colours only through setPalette.
    QPalette Palette = Widget->palette();
    SetReadableWindowColours(Palette, Background);
    Widget->setPalette(Palette);
}

QString ColourStyleSheet(const QColor& Foreground, const QColor& Background)
{
    // The name has the form #rrggbb, so any transparency is dropped. The closing semicolon lets
    // callers append further declarations, as FrameLinkStyleSheet does.
    QString Sheet = QStringLiteral("color: %1;").arg(Foreground.name());
    if (Background.isValid())
        Sheet += QStringLiteral(" background: %1;").arg(Background.name());
    return Sheet;
}

QString FrameAlertStyleSheet() { return ColourStyleSheet(ProgramColour::AlertOnFrame); }

QString FrameLinkStyleSheet()
{
    return ColourStyleSheet(ProgramColour::Link) + QStringLiteral(" text-decoration: underline;");
}

QList<TColourPair> ProgramColourPairs()
{
    using namespace ProgramColour;
    // The captions a tool bar gets on its cream, starting from the program palette's light text.
    QPalette ToolBarCaptions;
    ToolBarCaptions.setColor(QPalette::WindowText, FrameText);
    // The light frame text fails on the cream, so the live captions turn black and the disabled
    // ones a mid grey. The last three pairs read these results back from the palette.
    SetReadableWindowColours(ToolBarCaptions, ToolBar);
    return {
        {QStringLiteral("window text"), FrameText, Frame},
        {QStringLiteral("button text"), FrameText, Button},
        {QStringLiteral("field text"), FieldText, Field},
        {QStringLiteral("alarm text"), AlarmText, Alarm},
        {QStringLiteral("alternate field text"), FieldText, FieldAlternate},
        {QStringLiteral("selected text"), HighlightedText, Highlight},
        {QStringLiteral("tool tip"), FieldText, ToolTip},
        {QStringLiteral("link"), Link, Frame},
        {QStringLiteral("visited link"), LinkVisited, Frame},
        {QStringLiteral("bright text"), BrightText, Frame},
        {QStringLiteral("alert text on a field"), AlertText, Field},
        {QStringLiteral("alert text on white"), AlertText, QColor(Qt::white)},
        {QStringLiteral("alert text on a shaded row"), AlertText, ShadedRow},
        {QStringLiteral("shaded row text"), FieldText, ShadedRow},
        {QStringLiteral("gap growing"), FieldText, GapGrowing},
        {QStringLiteral("gap shrinking"), FieldText, GapShrinking},
        {QStringLiteral("gap level"), FieldText, GapLevel},
        {QStringLiteral("best lap"), BestLapText, BestLap},
        {QStringLiteral("white on alert"), QColor(Qt::white), AlertText},
        {QStringLiteral("white on connected"), QColor(Qt::white), Connected},
        {QStringLiteral("alert text on yellow"), AlertText, GapLevel},
        {QStringLiteral("note"), FieldText, Note},
        {QStringLiteral("quiet text on the frame"), QuietOnFrame, Frame},
        {QStringLiteral("greyed caption"), DisabledText, Frame},
        {QStringLiteral("greyed field text"), DisabledFieldText, Field},
        {QStringLiteral("greyed text on a greyed field"), DisabledFieldText, DisabledField},
        {QStringLiteral("greyed text on a shaded row"), DisabledFieldText, ShadedRow},
        {QStringLiteral("greyed text on a tool bar"), DisabledFieldText, ToolBar},
        {QStringLiteral("grid heading"), FrameText, Button},
        {QStringLiteral("grid heading on a raised ground"), ReadableTextOn(ButtonLight, FrameText), ButtonLight},
        {QStringLiteral("alert text on the frame"), AlertOnFrame, Frame},
        {QStringLiteral("tool bar caption"), ToolBarCaptions.color(QPalette::Active, QPalette::ButtonText), ToolBar},
        {QStringLiteral("tool bar caption, window inactive"), ToolBarCaptions.color(QPalette::Inactive, QPalette::ButtonText),
         ToolBar},
        {QStringLiteral("tool bar caption, disabled"), ToolBarCaptions.color(QPalette::Disabled, QPalette::ButtonText), ToolBar},
    };
}
