/*
 * Draws a raised panel with a centred caption and puts off font and translation until the first
 * show event, when the main window can be asked for its font.
 */
#include "kit/tvPanel.h"

#include "kit/tvFormScreen.h"
#include "kit/tvTranslation.h"

#include <QPainter>
#include <qdrawutil.h>
#include <QShowEvent>

namespace {
constexpr int BevelWidth = 1;
} // namespace

TtvPanel::TtvPanel(QWidget* Parent) : QFrame(Parent)
{
    // A one-pixel raised bevel, drawn by the panel itself: styles draw plain frames differently.
    setFrameStyle(QFrame::NoFrame);
    // The bevel is drawn without a fill brush, so the background has to be filled by the widget.
    setAutoFillBackground(true);
}

TtvPanel::TtvPanel(const QString& Caption, QWidget* Parent) : TtvPanel(Parent) { FCaption = Caption; }

void TtvPanel::SetCaption(const QString& Caption)
{
    FCaption = Caption;
    update();
}

void TtvPanel::CreateWnd()
{
    // Set here and not in showEvent, so that an earlier direct call also counts.
    FCreated = true;
    setContentsMargins(0, 0, 0, 0);
    if (const TtvFormScreen* Main = ApplicationMainForm())
        setFont(Main->font());
    // Replaces the stored caption: Caption() then returns the translation, and a later SetCaption
    // is shown untranslated.
    SetCaption(TranslateText(FCaption));
}

void TtvPanel::showEvent(QShowEvent* Event)
{
    if (!FCreated)
        CreateWnd();
    QFrame::showEvent(Event);
}

void TtvPanel::paintEvent(QPaintEvent* Event)
{
    QFrame::paintEvent(Event);
    QPainter Painter(this);
    qDrawShadePanel(&Painter, rect(), palette(), false, BevelWidth);
    if (FCaption.isEmpty())
        return;
    Painter.setPen(palette().color(QPalette::WindowText));
    Painter.drawText(rect().adjusted(BevelWidth, BevelWidth, -BevelWidth, -BevelWidth), Qt::AlignCenter | Qt::TextSingleLine, FCaption);
}
