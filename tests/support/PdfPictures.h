#pragma once
// A report's PDF page looked at as a picture: rendered by pdftoppm, and its pixels of a colour
// counted.

#include <QColor>
#include <QImage>
#include <QProcess>
#include <QString>
#include <cstdlib>

// The first page of Pdf as a picture at Dpi, written to PngStem + ".png"; a null picture when
// pdftoppm does not run here.
inline QImage RenderPdfFirstPage(const QString& Pdf, const QString& PngStem, int Dpi)
{
    QProcess Render;
    Render.start(QStringLiteral("pdftoppm"), {QStringLiteral("-png"), QStringLiteral("-r"), QString::number(Dpi),
                                              QStringLiteral("-singlefile"), Pdf, PngStem});
    if (!Render.waitForFinished(30000) || Render.exitStatus() != QProcess::NormalExit || Render.exitCode() != 0)
        return QImage();
    return QImage(PngStem + QStringLiteral(".png"));
}

// The pixels of Picture within Tolerance of Colour in each of red, green and blue.
inline int PixelsNear(const QImage& Picture, const QColor& Colour, int Tolerance)
{
    int Count = 0;
    for (int y = 0; y < Picture.height(); ++y)
        for (int x = 0; x < Picture.width(); ++x) {
            const QColor P = Picture.pixelColor(x, y);
            Count += std::abs(P.red() - Colour.red()) < Tolerance && std::abs(P.green() - Colour.green()) < Tolerance
                     && std::abs(P.blue() - Colour.blue()) < Tolerance;
        }
    return Count;
}
