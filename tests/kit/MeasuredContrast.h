#pragma once
// The contrast of text with its background as a picture of the widget shows them, the way it is
// measured on a screenshot: the background is the colour most of the area has, the text the
// colour in it that stands out most from that background.

#include "kit/tvColours.h"

#include <QColor>
#include <QHash>
#include <QImage>
#include <QPalette>
#include <QRect>

// Start with the program's own colours on it, as its window style sets them: light text on the
// dusky frame, dark text on the light fields, the highlight and the links.
inline QPalette ProgramPalette(QPalette Start)
{
    // Named in full: a test compiled in the same batch may have names of its own like these.
    namespace C = ProgramColour;
    for (const auto& [Role, Colour] : {std::pair{QPalette::Window, C::Frame}, std::pair{QPalette::WindowText, C::FrameText},
                                       std::pair{QPalette::Base, C::Field}, std::pair{QPalette::Text, C::FieldText},
                                       std::pair{QPalette::Button, C::Button}, std::pair{QPalette::ButtonText, C::FrameText},
                                       std::pair{QPalette::Highlight, C::Highlight},
                                       std::pair{QPalette::HighlightedText, C::HighlightedText},
                                       std::pair{QPalette::Link, C::Link}, std::pair{QPalette::LinkVisited, C::LinkVisited},
                                       std::pair{QPalette::Light, C::Button.lighter(150)}})
        Start.setColor(Role, Colour);
    return Start;
}

struct TMeasuredColours {
    QColor Background;
    QColor Text;
    double Contrast = 1.0;
};

inline TMeasuredColours MeasuredColours(const QImage& Picture, const QRect& Area)
{
    QHash<QRgb, int> Counts;
    const QRect Inside = Area.intersected(Picture.rect());
    for (int y = Inside.top(); y <= Inside.bottom(); ++y)
        for (int x = Inside.left(); x <= Inside.right(); ++x)
            ++Counts[Picture.pixel(x, y) | 0xFF000000u];
    TMeasuredColours Measured;
    int Most = 0;
    for (auto It = Counts.cbegin(); It != Counts.cend(); ++It)
        if (It.value() > Most) {
            Most = It.value();
            Measured.Background = QColor::fromRgb(It.key());
        }
    for (auto It = Counts.cbegin(); It != Counts.cend(); ++It) {
        const QColor Colour = QColor::fromRgb(It.key());
        const double Contrast = ContrastRatio(Colour, Measured.Background);
        if (Contrast > Measured.Contrast) {
            Measured.Contrast = Contrast;
            Measured.Text = Colour;
        }
    }
    return Measured;
}
