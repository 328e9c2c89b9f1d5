/*
 * Draws the output button's icon in code: a lookup in a fixed table gives the tile colour and
 * letter, which are painted on a 16 by 16 pixmap.
 */
#include "shell/OutputButtonPicture.h"

#include <QColor>
#include <QFont>
#include <QPainter>
#include <QPixmap>

namespace {
struct TOutputPicture {
    int ImageIndex;
    QColor Tile;
    QString Mark;
};

// Indices not listed here (several letters) get the last row's tile.
const TOutputPicture Pictures[] = {
    {11, QColor(40, 40, 40), QStringLiteral("P")},    {15, QColor(30, 110, 200), QStringLiteral("S")},
    {26, QColor(110, 110, 110), QStringLiteral("D")}, {18, QColor(220, 110, 20), QStringLiteral("H")},
    {173, QColor(30, 140, 60), QStringLiteral("C")},  {54, QColor(150, 60, 170), QStringLiteral("J")},
    {182, QColor(190, 30, 30), QStringLiteral("Q")},  {184, QColor(230, 60, 90), QStringLiteral("R")},
    {107, QColor(200, 170, 0), QStringLiteral("?")},  {126, QColor(0, 120, 130), QStringLiteral("+")},
};
}

QIcon OutputDestinationPicture(int ImageIndex)
{
    // Starting from the last row makes it the fallback: index 26 ends with the grey D, while 999
    // matches nothing and keeps the plus sign.
    const TOutputPicture* Chosen = &Pictures[std::size(Pictures) - 1];
    for (const TOutputPicture& Picture : Pictures)
        if (Picture.ImageIndex == ImageIndex)
            Chosen = &Picture;
    QPixmap Tile(16, 16);
    Tile.fill(Qt::transparent);
    QPainter Painter(&Tile);
    Painter.setRenderHint(QPainter::Antialiasing);
    Painter.setPen(Qt::NoPen);
    Painter.setBrush(Chosen->Tile);
    // The half-pixel inset keeps the tile's edges at 0.5 and 15.5, inside the pixmap.
    Painter.drawRoundedRect(QRectF(0.5, 0.5, 15, 15), 3, 3);
    QFont Font = Painter.font();
    Font.setPixelSize(12);
    Font.setBold(true);
    Painter.setFont(Font);
    Painter.setPen(Qt::white);
    Painter.drawText(Tile.rect(), Qt::AlignCenter, Chosen->Mark);
    // Painting must end before the pixmap is copied into the icon.
    Painter.end();
    return QIcon(Tile);
}
