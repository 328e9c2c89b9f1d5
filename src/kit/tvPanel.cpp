#include "kit/tvPanel.h"

#include "kit/tvFormScreen.h"
#include "kit/tvTranslation.h"

#include <QPainter>
#include <QShowEvent>

TtvPanel::TtvPanel(QWidget* Parent) : QFrame(Parent)
{
    setFrameStyle(QFrame::Panel | QFrame::Raised);
    setLineWidth(1);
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
    FCreated = true;
    setContentsMargins(0, 0, 0, 0);
    if (const TtvFormScreen* Main = ApplicationMainForm())
        setFont(Main->font());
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
    if (FCaption.isEmpty())
        return;
    QPainter Painter(this);
    Painter.setPen(palette().color(QPalette::WindowText));
    Painter.drawText(contentsRect(), Qt::AlignCenter | Qt::TextSingleLine, FCaption);
}
