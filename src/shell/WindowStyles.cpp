#include "shell/WindowStyles.h"

#include "kit/tvColours.h"
#include "kit/tvLog.h"
#include "model/Preferences.h"

#include <QApplication>
#include <QColor>
#include <QPainter>
#include <QPalette>
#include <QProxyStyle>
#include <QStyle>
#include <QStyleFactory>
#include <QStyleOption>

#include <algorithm>

namespace {

// The program palette; its colours and the pairs they make are kept with the program's other
// colours.
QPalette CyanDuskPalette()
{
    using namespace ProgramColour;
    QPalette P;
    P.setColor(QPalette::Window, Frame);
    P.setColor(QPalette::WindowText, FrameText);
    P.setColor(QPalette::Base, Field);
    P.setColor(QPalette::AlternateBase, FieldAlternate);
    P.setColor(QPalette::Text, FieldText);
    P.setColor(QPalette::PlaceholderText, DisabledFieldText);
    P.setColor(QPalette::Button, Button);
    P.setColor(QPalette::ButtonText, FrameText);
    P.setColor(QPalette::BrightText, BrightText);
    P.setColor(QPalette::Highlight, Highlight);
    P.setColor(QPalette::HighlightedText, HighlightedText);
    P.setColor(QPalette::ToolTipBase, ToolTip);
    P.setColor(QPalette::ToolTipText, FieldText);
    P.setColor(QPalette::Link, Link);
    P.setColor(QPalette::LinkVisited, LinkVisited);
    P.setColor(QPalette::Light, ButtonLight);
    P.setColor(QPalette::Midlight, Button.lighter(120));
    P.setColor(QPalette::Mid, Frame.darker(130));
    P.setColor(QPalette::Dark, Frame.darker(170));
    P.setColor(QPalette::Shadow, QColor(0x10, 0x18, 0x1C));
    // Greyed captions on the frame and greyed text on the fields each need their own shade: no
    // one grey reads on both.
    for (const QPalette::ColorRole Role : {QPalette::WindowText, QPalette::ButtonText})
        P.setColor(QPalette::Disabled, Role, DisabledText);
    P.setColor(QPalette::Disabled, QPalette::Text, DisabledFieldText);
    P.setColor(QPalette::Disabled, QPalette::Base, DisabledField);
    P.setColor(QPalette::Disabled, QPalette::Button, Frame);
    return P;
}

QString AppliedStyle;

// Fusion with one change: a push button that cannot act is drawn flat on its window's ground,
// its raised face and fill left out and only a faint outline kept, so that it reads as off beside
// the raised buttons that act. Its caption keeps the greyed colour, which still reads there:
// greyed text alone is too near the live captions to tell them apart.
class TCyanDuskStyle : public QProxyStyle {
public:
    explicit TCyanDuskStyle(QStyle* Fusion) : QProxyStyle(Fusion) {}

    void drawPrimitive(PrimitiveElement Element, const QStyleOption* Option, QPainter* Painter,
                       const QWidget* Widget) const override
    {
        if (Element != PE_PanelButtonCommand || (Option->state & State_Enabled)) {
            QProxyStyle::drawPrimitive(Element, Option, Painter, Widget);
            return;
        }
        Painter->save();
        Painter->setRenderHint(QPainter::Antialiasing, true);
        Painter->setPen(QPen(OffButtonEdgeOn(Option->palette.color(QPalette::Window),
                                             Option->palette.color(QPalette::Disabled, QPalette::ButtonText)),
                             1.0));
        Painter->setBrush(Qt::NoBrush);
        Painter->drawRoundedRect(QRectF(Option->rect).adjusted(0.5, 0.5, -0.5, -0.5), 2.0, 2.0);
        Painter->restore();
    }
};

} // namespace

QStringList GetStyleNames() { return {ProgramWindowStyle, PlainWindowStyle}; }

QString CurrentWindowStyle() { return AppliedStyle; }

bool ApplyWindowStyle(const QString& Name)
{
    const QStringList Names = GetStyleNames();
    const auto Found = std::find_if(Names.cbegin(), Names.cend(),
                                    [&](const QString& Known) { return Known.compare(Name, Qt::CaseInsensitive) == 0; });
    if (Name.isEmpty() || Found == Names.cend())
        return false;
    const bool Program = *Found == ProgramWindowStyle;
    QStyle* Style = QStyleFactory::create(Program ? QStringLiteral("Fusion") : PlainWindowStyle);
    if (Style == nullptr)
        return false;
    if (Program)
        Style = new TCyanDuskStyle(Style);
    QApplication::setStyle(Style);
    const QPalette Palette = Program ? CyanDuskPalette() : Style->standardPalette();
    QApplication::setPalette(Palette);
    // Menus, and the drop-down lists of combo boxes that draw their items as menu items, are
    // light like the fields: the style grounds a menu on a lightened base colour but a combo
    // box's list on the window colour, and writes both in the text colour. Every ground role
    // takes the field's colour and every text role the field's text, so that an item reads
    // whichever the style picks; greyed items are faded on the same ground.
    QPalette Menus = Palette;
    const QColor Ground = Palette.color(QPalette::Active, QPalette::Base);
    const QColor Text = ReadableTextOn(Ground, Palette.color(QPalette::Active, QPalette::Text));
    for (const QPalette::ColorGroup Group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        for (const QPalette::ColorRole Role : {QPalette::Window, QPalette::Base, QPalette::Button})
            Menus.setColor(Group, Role, Ground);
        for (const QPalette::ColorRole Role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
            Menus.setColor(Group, Role, Group == QPalette::Disabled ? FadedTextOn(Ground, Text) : Text);
    }
    QApplication::setPalette(Menus, "QMenu");
    AppliedStyle = *Found;
    return true;
}

void SetCurrentStyle(const TPreferences& Preferences)
{
    LogText(QStringLiteral("SetCurrentStyle"), Preferences.StyleName);
    if (!ApplyWindowStyle(Preferences.StyleName))
        LogText(QStringLiteral("SetCurrentStyle"), QStringLiteral("Style not available: ") + Preferences.StyleName);
}
