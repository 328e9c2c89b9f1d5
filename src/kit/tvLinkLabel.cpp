#include "kit/tvLinkLabel.h"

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
    Link->setText(QStringLiteral("<a href=\"#\">") + Caption.toHtmlEscaped() + QStringLiteral("</a>"));
}
