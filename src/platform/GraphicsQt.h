#pragma once
// The one place where the colours and fonts the data files keep become Qt's. A system colour
// (a negative number) follows the palette, so windows take the colours of the active style.

#include "platform/Graphics.h"

#include <QColor>
#include <QFont>

class QPalette;

// Further system colours the windows and grids name.
constexpr TColor clSystemColor = static_cast<TColor>(0xFF000000);
constexpr TColor clWindow = clSystemColor | 5;
constexpr TColor clWindowFrame = clSystemColor | 6;
constexpr TColor clHighlight = clSystemColor | 13;
constexpr TColor clHighlightText = clSystemColor | 14;
constexpr TColor clBtnShadow = clSystemColor | 16;
constexpr TColor clBtnText = clSystemColor | 18;
constexpr TColor clBtnHighlight = clSystemColor | 20;
constexpr TColor cl3DDkShadow = clSystemColor | 21;

// The colour of Color; system colours from Palette, or the application's palette when none.
QColor ColorToQColor(TColor Color, const QPalette* Palette = nullptr);
// The face (fontconfig substitutes a face that is not installed), size in points and style.
QFont FontToQFont(const TFont& Font);
