#include "shell/MobileInterface.h"

#include <algorithm>

int MobileScaled(int Size, double Factor) { return int(Size * Factor); }

double MobileScaledFont(double PointSize, double Factor) { return PointSize * Factor; }

TMobileLayout MobileLayoutFor(const TMobileBaseSizes& Base, double Factor)
{
    TMobileLayout Layout;
    const auto Scaled = [Factor](int Size) { return MobileScaled(Size, Factor); };
    Layout.ClientWidth = Scaled(MobileBaseClientWidth);
    // The colour panel's links stand in one line below its text: where their enlarged captions
    // would run past the right edge (the last one cut off and out of reach), the window widens to
    // them. A pixel a link is allowed for the fraction a scaled font rounds up.
    const int LinksRight = MobileLinksLeft + Scaled(Base.LinksWidth) + 3 + 2 * MobileLinkGap;
    if (LinksRight + MobileLinkGap > Layout.ClientWidth && Base.LinksWidth > 0)
        Layout.ClientWidth = LinksRight + MobileLinkGap;
    Layout.TopPanelHeight = Scaled(Base.TopPanelHeight);
    // The links stand below the panel's text, the group below them: the panel is as tall as both
    // need, with room for a line a scaled font makes taller than its size × k.
    const int LinesHeight =
        Base.LinkHeight > 0 ? Base.ColourTextHeight + Scaled(Base.LinkHeight) + MobileLineAllowance : 0;
    Layout.ColourPanel = QSize(std::max(Scaled(Base.ColourPanel.width()), Base.LinksWidth > 0 ? LinksRight : 0),
                               std::max(Scaled(Base.ColourPanel.height()), LinesHeight));
    // The panels stand one below the other from the top.
    Layout.CountdownGroup = QRect(0, Layout.TopPanelHeight + Layout.ColourPanel.height(), Scaled(Base.CountdownGroup.width()),
                                  Scaled(Base.CountdownGroup.height()));
    const int Gap = Scaled(MobileButtonGap);
    const QSize Button(Scaled(Base.PauseButton.width()), Scaled(Base.PauseButton.height()));
    // The buttons in a column, centred; each 10 × k below the one above.
    int Top = Base.PauseButtonTop;
    const int Left = (Layout.ClientWidth - Button.width()) / 2;
    for (QRect& Place : Layout.Countdown) {
        Place = QRect(QPoint(Left, Top), Button);
        Top += Button.height() + Gap;
    }
    const int GroupBottom = Layout.CountdownGroup.top() + Layout.CountdownGroup.height();
    Layout.ClientHeight = (Gap + Button.height()) * 4 + GroupBottom;
    Layout.ButtonHolder = QRect(0, GroupBottom, Layout.ClientWidth, Layout.ClientHeight - GroupBottom);
    const QRect& Last = Layout.Countdown[3];
    // "Close Mobile" beside "Set 10s", their bottoms in line; the font buttons at the left.
    Layout.CloseMobile = QRect(QPoint(Last.left() + Last.width() + MobileButtonGap,
                                      Last.top() + Last.height() - Base.CloseMobileButton.height()),
                               Base.CloseMobileButton);
    // At a small scale "Close Mobile" would stand past the right edge: the window widens to it.
    const int Needed = Layout.CloseMobile.right() + 1 + MobileButtonGap;
    if (Needed > Layout.ClientWidth) {
        Layout.ClientWidth = Needed;
        Layout.ButtonHolder.setWidth(Needed);
    }
    Layout.FontPlus = QRect(QPoint(MobileButtonGap, Layout.Countdown[0].top()), Base.FontButton);
    Layout.FontLess = QRect(QPoint(MobileButtonGap, Layout.Countdown[1].top()), Base.FontButton);
    return Layout;
}
