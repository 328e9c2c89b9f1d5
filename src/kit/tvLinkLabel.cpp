#include "kit/tvLinkLabel.h"

#include "kit/tvColours.h"

QLabel* NewLinkLabel(const QString& Name, const QString& Caption, QWidget* Parent)
{
    auto* Link = new QLabel(Parent);
    Link->setObjectName(Name);
    Link->setTextInteractionFlags(Qt::LinksAccessibleByMouse);
    SetLinkLabelCaption(Link, Caption);
    return Link;
}

void SetLinkLabelCaption(QLabel* Link, const QString& Caption)
{
    // The rich text draws a link in the application's link colour, made for the window frame,
    // whatever the label stands on: the colour is named for the label's own background.
    const QPalette& Colours = Link->palette();
    const QColor Colour = ReadableTextOn(Colours.color(Link->backgroundRole()), Colours.color(QPalette::Link));
    Link->setText(QStringLiteral("<a href=\"#\" style=\"color: %1;\">").arg(Colour.name()) + Caption.toHtmlEscaped()
                  + QStringLiteral("</a>"));
}
