#pragma once
// The mobile layout of the next-race window: everything enlarged by a scale factor k and the
// countdown buttons in a column, for a small screen. The sizes come from the window's normal
// layout; the places are worked out here without widgets, the window only applies them.

#include <QPoint>
#include <QRect>
#include <QSize>

// The normal (unscaled) sizes the layout starts from.
struct TMobileBaseSizes {
    int TopPanelHeight = 0;
    QSize ColourPanel;          // TransponderColourPanel
    QSize CountdownGroup;       // CountdownHolderGroupBox
    QSize PauseButton;          // each countdown button has this size
    int PauseButtonTop = 0;     // within the button panel
    QSize CloseMobileButton;
    QSize FontButton;           // "Font +" and "Font -"
    int LinksWidth = 0;         // the colour panel's three links side by side, without their gaps
    int ColourTextHeight = 0;   // the colour panel's text, which keeps its size
    int LinkHeight = 0;         // the tallest of the links, which stand below that text
};

// Where everything goes at scale k; rectangles in their parents' co-ordinates.
struct TMobileLayout {
    int ClientWidth = 0;
    int ClientHeight = 0;
    int TopPanelHeight = 0;
    QSize ColourPanel;
    QRect CountdownGroup;       // in the holder panel, below the top and colour panels
    QRect ButtonHolder;         // fills the holder panel below the group
    QRect Countdown[4];         // Pause, Set, Start, Set 10s, in the button panel
    QRect CloseMobile;
    QRect FontPlus;
    QRect FontLess;
};

// Size × k with the fraction cut off (toward zero).
int MobileScaled(int Size, double Factor);
// A font size × k.
double MobileScaledFont(double PointSize, double Factor);
TMobileLayout MobileLayoutFor(const TMobileBaseSizes& Base, double Factor);

// The window's client width at scale 1.
inline constexpr int MobileBaseClientWidth = 200;
// Gaps between the buttons (× k) and beside "Close Mobile".
inline constexpr int MobileButtonGap = 10;
// The window's place on the screen while the mode is on.
inline const QPoint MobileWindowPlace{10, 10};
// The caption of the colour panel's links stand this far apart.
inline constexpr int MobileLinkGap = 10;
// The pixels a line of text at a scaled font may be taller than its height at scale 1 × k.
inline constexpr int MobileLineAllowance = 3;
// The first link's left edge in the colour panel.
inline constexpr int MobileLinksLeft = 2;
// The least size (points, or pixels for a pixel-sized font) the race's title comes down to for a
// long title to stand whole in the window.
inline constexpr int MobileLeastHeadingSize = 8;
