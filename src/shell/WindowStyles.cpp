#include "shell/WindowStyles.h"

#include "kit/tvLog.h"
#include "model/Preferences.h"

#include <QApplication>
#include <QColor>
#include <QPalette>
#include <QStyle>
#include <QStyleFactory>

#include <algorithm>

namespace {

// A dusky blue-grey frame with cyan highlights; text light on the frame, dark on the edit
// fields so that long lists stay easy to read.
QPalette CyanDuskPalette()
{
    const QColor Frame(0x3A, 0x4F, 0x5C);
    const QColor FrameText(0xEC, 0xF6, 0xF9);
    const QColor Field(0xF4, 0xFB, 0xFD);
    const QColor FieldAlternate(0xE1, 0xF1, 0xF5);
    const QColor FieldText(0x10, 0x24, 0x2C);
    const QColor Button(0x46, 0x63, 0x73);
    const QColor Cyan(0x19, 0xB5, 0xD0);
    const QColor Disabled(0x8E, 0xA2, 0xAB);

    QPalette P;
    P.setColor(QPalette::Window, Frame);
    P.setColor(QPalette::WindowText, FrameText);
    P.setColor(QPalette::Base, Field);
    P.setColor(QPalette::AlternateBase, FieldAlternate);
    P.setColor(QPalette::Text, FieldText);
    P.setColor(QPalette::PlaceholderText, Disabled);
    P.setColor(QPalette::Button, Button);
    P.setColor(QPalette::ButtonText, FrameText);
    P.setColor(QPalette::BrightText, QColor(0xFF, 0xE0, 0x66));
    P.setColor(QPalette::Highlight, Cyan);
    P.setColor(QPalette::HighlightedText, QColor(0x05, 0x1A, 0x20));
    P.setColor(QPalette::ToolTipBase, QColor(0xFF, 0xFF, 0xE1));
    P.setColor(QPalette::ToolTipText, FieldText);
    P.setColor(QPalette::Link, QColor(0x7F, 0xE3, 0xF3));
    P.setColor(QPalette::LinkVisited, QColor(0xB4, 0xC8, 0xF0));
    P.setColor(QPalette::Light, Button.lighter(150));
    P.setColor(QPalette::Midlight, Button.lighter(120));
    P.setColor(QPalette::Mid, Frame.darker(130));
    P.setColor(QPalette::Dark, Frame.darker(170));
    P.setColor(QPalette::Shadow, QColor(0x10, 0x18, 0x1C));
    for (const QPalette::ColorRole Role : {QPalette::WindowText, QPalette::ButtonText, QPalette::Text})
        P.setColor(QPalette::Disabled, Role, Disabled);
    P.setColor(QPalette::Disabled, QPalette::Base, Frame.lighter(125));
    P.setColor(QPalette::Disabled, QPalette::Button, Frame);
    return P;
}

QString AppliedStyle;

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
    QApplication::setStyle(Style);
    QApplication::setPalette(Program ? CyanDuskPalette() : Style->standardPalette());
    AppliedStyle = *Found;
    return true;
}

void SetCurrentStyle(const TPreferences& Preferences)
{
    LogText(QStringLiteral("SetCurrentStyle"), Preferences.StyleName);
    if (!ApplyWindowStyle(Preferences.StyleName))
        LogText(QStringLiteral("SetCurrentStyle"), QStringLiteral("Style not available: ") + Preferences.StyleName);
}
