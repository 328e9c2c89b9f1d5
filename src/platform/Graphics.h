#pragma once
// Colours and fonts as the data files keep them. A colour is the original platform's colour
// number: red in the lowest byte, then green, then blue; a negative number names a system colour.
// A font is its name, size in points, colour and style.

#include <QString>
#include <cstdint>

using TColor = int32_t;

constexpr TColor clBlack = 0x000000;
constexpr TColor clRed = 0x0000FF;
constexpr TColor clWhite = 0xFFFFFF;
constexpr TColor clBtnFace = -16777201;     // system colour: the button face
constexpr TColor clWindowText = -16777208;  // system colour: the text of windows

// Style bits, summed as the data files write them.
using TFontStyles = int32_t;
constexpr TFontStyles fsNone = 0;
constexpr TFontStyles fsBold = 1;
constexpr TFontStyles fsItalic = 2;
constexpr TFontStyles fsUnderline = 4;
constexpr TFontStyles fsStrikeOut = 8;

struct TFont {
    // A newly made font: the face, size, colour and style a platform font starts with.
    QString Name = QStringLiteral("Tahoma");
    int32_t Size = 8;
    TColor Color = clWindowText;
    TFontStyles Style = fsNone;

    bool operator==(const TFont&) const = default;
};

// Copies colour, name, size and style into the existing font Dest.
inline void CopyFontProperties(const TFont& Source, TFont& Dest)
{
    Dest.Color = Source.Color;
    Dest.Name = Source.Name;
    Dest.Size = Source.Size;
    Dest.Style = Source.Style;
}
