#include "kit/tvLinkLabel.h"

#include "kit/tvColours.h"

#include <QEvent>
#include <QVariant>

namespace {

const char* const LinkCaptionProperty = "tvLinkCaption";

// Writes the caption as a link in a colour that reads on the label's own background as it is now.
void DrawLinkCaption(QLabel* Link)
{
    // The rich text draws a link in the application's link colour, made for the window frame,
    // whatever the label stands on: the colour is named for the label's own background.
    const QPalette& Colours = Link->palette();
    const QColor Colour = ReadableTextOn(Colours.color(Link->backgroundRole()), Colours.color(QPalette::Link));
    const QString Caption = Link->property(LinkCaptionProperty).toString();
    Link->setText(QStringLiteral("<a href=\"#\" style=\"color: %1;\">").arg(Colour.name()) + Caption.toHtmlEscaped()
                  + QStringLiteral("</a>"));
}

// The colour is written into the label's text, so a new window style or palette would leave it
// as it was picked: it is picked again whenever the label's colours change.
class TLinkColourWatcher : public QObject {
public:
    explicit TLinkColourWatcher(QLabel* Link) : QObject(Link) { Link->installEventFilter(this); }

protected:
    bool eventFilter(QObject* Watched, QEvent* Event) override
    {
        switch (Event->type()) {
        case QEvent::PaletteChange:
        case QEvent::StyleChange:
        case QEvent::ApplicationPaletteChange:
            if (auto* Link = qobject_cast<QLabel*>(Watched))
                DrawLinkCaption(Link);
            break;
        default:
            break;
        }
        return QObject::eventFilter(Watched, Event);
    }
};

}  // namespace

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
    // The caption is kept on the label from its first setting on, and its watcher with it.
    if (!Link->property(LinkCaptionProperty).isValid())
        new TLinkColourWatcher(Link);
    Link->setProperty(LinkCaptionProperty, Caption);
    DrawLinkCaption(Link);
}
