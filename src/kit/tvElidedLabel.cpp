/*
 * Keeps the whole text in FFullText and hands QLabel only the part that fits, cut anew whenever
 * the text, the size or the font changes.
 */
#include "kit/tvElidedLabel.h"

#include <QEvent>
#include <QFontMetrics>

namespace {

// Room for a few letters and the dots, so the label can shrink almost away.
constexpr int MinimumLetters = 6;

}  // namespace

TtvElidedLabel::TtvElidedLabel(const QString& Text, QWidget* Parent) : QLabel(Parent)
{
    setTextFormat(Qt::PlainText);
    setWordWrap(false);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    SetText(Text);
}

void TtvElidedLabel::SetText(const QString& Text)
{
    // One line: a line break in the user's text must not make the label taller.
    FFullText = Text;
    // The pair goes first, so that "a\r\nb" becomes "a b" with one space and not two.
    FFullText.replace(QLatin1String("\r\n"), QLatin1String(" ")).replace(QLatin1Char('\n'), QLatin1Char(' '))
        .replace(QLatin1Char('\r'), QLatin1Char(' '));
    setToolTip(FFullText);
    Elide();
    updateGeometry();
}

QString TtvElidedLabel::ShownText(int Width) const
{
    return fontMetrics().elidedText(FFullText, Qt::ElideRight, std::max(Width, 0));
}

QSize TtvElidedLabel::minimumSizeHint() const
{
    const QFontMetrics Metrics = fontMetrics();
    return {Metrics.averageCharWidth() * MinimumLetters, QLabel::minimumSizeHint().height()};
}

QSize TtvElidedLabel::sizeHint() const
{
    const QFontMetrics Metrics = fontMetrics();
    const QMargins Margins = contentsMargins();
    // Measured on the whole text, not on the part shown, so that a label once cut can still ask
    // for the room it needs.
    return {Metrics.horizontalAdvance(FFullText) + Margins.left() + Margins.right() + 2 * margin(),
            QLabel::sizeHint().height()};
}

void TtvElidedLabel::resizeEvent(QResizeEvent* Event)
{
    QLabel::resizeEvent(Event);
    Elide();
}

void TtvElidedLabel::changeEvent(QEvent* Event)
{
    QLabel::changeEvent(Event);
    if (Event->type() == QEvent::FontChange)
        Elide();
}

void TtvElidedLabel::Elide()
{
    // The base class gets the cut text; FFullText stays whole, so a wider label can show more
    // again.
    QLabel::setText(ShownText(contentsRect().width() - 2 * margin()));
}
