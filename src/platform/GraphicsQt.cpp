/*
 * Turns stored colour numbers and font records into the QColor and QFont that Qt draws with. The
 * sign of a colour decides its path: a number of zero or more is split into its three bytes, while
 * a negative one gives an index that SystemColor looks up in a palette. Nothing is cached, so a
 * system colour is read from the palette anew on each call.
 */
#include "platform/GraphicsQt.h"

#include <QGuiApplication>
#include <QPalette>

namespace {

// An index without a case of its own falls to the window colour, so an unknown system colour still
// gives a valid one.
QColor SystemColor(int Index, const QPalette& Palette)
{
    switch (Index) {
    case 0: return Palette.color(QPalette::Midlight);           // scroll bar
    case 1: return Palette.color(QPalette::Dark);               // desktop
    case 2: return Palette.color(QPalette::Highlight);          // active caption
    case 3: return Palette.color(QPalette::Mid);                // inactive caption
    case 4: return Palette.color(QPalette::Window);             // menu
    case 5: return Palette.color(QPalette::Base);               // window
    case 6: return Palette.color(QPalette::Dark);               // window frame
    case 7: return Palette.color(QPalette::WindowText);         // menu text
    case 8: return Palette.color(QPalette::Text);               // window text
    case 9: return Palette.color(QPalette::HighlightedText);    // caption text
    case 12: return Palette.color(QPalette::Mid);               // application work space
    case 13: return Palette.color(QPalette::Highlight);
    case 14: return Palette.color(QPalette::HighlightedText);
    case 15: return Palette.color(QPalette::Button);            // button face
    case 16: return Palette.color(QPalette::Dark);              // button shadow
    case 17: return Palette.color(QPalette::Disabled, QPalette::Text);  // grey text
    case 18: return Palette.color(QPalette::ButtonText);
    case 19: return Palette.color(QPalette::Text);              // inactive caption text
    case 20: return Palette.color(QPalette::Light);             // button highlight
    case 21: return Palette.color(QPalette::Shadow);            // 3-D dark shadow
    case 22: return Palette.color(QPalette::Midlight);          // 3-D light
    case 23: return Palette.color(QPalette::ToolTipText);       // info text
    case 24: return Palette.color(QPalette::ToolTipBase);       // info background
    case 26: return Palette.color(QPalette::Link);              // hot light
    case 29: return Palette.color(QPalette::Highlight);         // menu highlight
    default: return Palette.color(QPalette::Window);            // borders, menu bar, others
    }
}

} // namespace

QColor ColorToQColor(TColor Color, const QPalette* Palette)
{
    if (Color < 0) {
        const QPalette Application = QGuiApplication::palette();
        // The lowest byte is the index: clBtnFace, -16777201, is 0xFF00000F, so index 15 picks the
        // palette's Button colour.
        return SystemColor(Color & 0xFF, Palette ? *Palette : Application);
    }
    // clRed, 0x0000FF, gives red 255, green 0, blue 0.
    return QColor(Color & 0xFF, (Color >> 8) & 0xFF, (Color >> 16) & 0xFF);
}

QFont FontToQFont(const TFont& Font)
{
    QFont Result(Font.Name);
    // Qt does not accept a point size of zero or below, so such a font keeps the default size.
    if (Font.Size > 0)
        Result.setPointSize(Font.Size);
    Result.setBold((Font.Style & fsBold) != 0);
    Result.setItalic((Font.Style & fsItalic) != 0);
    Result.setUnderline((Font.Style & fsUnderline) != 0);
    Result.setStrikeOut((Font.Style & fsStrikeOut) != 0);
    return Result;
}
