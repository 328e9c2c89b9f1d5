#include "kit/tvStatusBar.h"
#include "kit/tvColours.h"

#include "kit/tvClock.h"
#include "kit/tvDateTime.h"
#include "kit/tvFormScreen.h"
#include "kit/tvLog.h"
#include "kit/tvWindowUtilities.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QKeyEvent>
#include <QListView>
#include <QPainter>
#include <QStyledItemDelegate>
#include <QStylePainter>

namespace {

const QString HighlightMark = QStringLiteral("***");

// Every line of the status bar, in the list and in the closed box, is drawn this way.
QFont StatusLineFont()
{
    QFont Font(QStringLiteral("Arial Narrow"));
    Font.setPointSize(8);
    return Font;
}

bool IsHighlightedLine(const QString& Text) { return Text.startsWith(QLatin1Char('*')); }

// Draws a line at its rectangle's left + 2: a highlighted line (one beginning with "*") white
// on red, any other in the given colours.
void DrawStatusLine(QPainter& Painter, const QRect& Rect, const QString& Text, const QColor& TextColour,
                    const QColor& Background)
{
    const bool Marked = IsHighlightedLine(Text);
    Painter.fillRect(Rect, Marked ? ProgramColour::AlertText : Background);
    Painter.setPen(Marked ? QColor(Qt::white) : TextColour);
    Painter.setFont(StatusLineFont());
    Painter.drawText(Rect.adjusted(2, 0, 0, 0), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, Text);
}

class TStatusLineDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter* Painter, const QStyleOptionViewItem& Option, const QModelIndex& Index) const override
    {
        if (!Index.isValid() || Index.row() < 0)
            return;
        const bool Selected = Option.state & QStyle::State_Selected;
        const QPalette& Palette = Option.palette;
        Painter->save();
        DrawStatusLine(*Painter, Option.rect, Index.data(Qt::DisplayRole).toString(),
                       Palette.color(Selected ? QPalette::HighlightedText : QPalette::Text),
                       Palette.color(Selected ? QPalette::Highlight : QPalette::Base));
        Painter->restore();
    }

    QSize sizeHint(const QStyleOptionViewItem& Option, const QModelIndex& Index) const override
    {
        // One fixed height for every line.
        QSize Size = QStyledItemDelegate::sizeHint(Option, Index);
        Size.setHeight(QFontMetrics(StatusLineFont()).height() + 2);
        return Size;
    }
};

// The colour the status line returns to after a highlight: the main window's text colour, unless
// a dark window style makes that too light to read on the line's white ground.
QColor MainWindowTextColour()
{
    const QWidget* Main = ApplicationMainForm();
    const QColor Colour = (Main ? Main->palette() : QApplication::palette()).color(QPalette::WindowText);
    return ReadableTextOn(Qt::white, Colour);
}

} // namespace

TtvStatusBar::TtvStatusBar(QWidget* Parent) : TtvComboBox(Parent)
{
    setItemDelegate(new TStatusLineDelegate(this));
    if (auto* List = qobject_cast<QListView*>(view()))
        List->setUniformItemSizes(true);
    setMinimumHeight(QFontMetrics(StatusLineFont()).height() + 6);
    SetColours(MainWindowTextColour(), QColor(Qt::white));
    FHighlightTimer.setSingleShot(true);
    connect(&FHighlightTimer, &QTimer::timeout, this, &TtvStatusBar::EndHighlight);
}

void TtvStatusBar::AddMessage(const QString& pvMessage, const QString& pvOptions, int, uint16_t)
{
    const QTime Now = NowTime();
    // The time once: the locale's long format already carries the seconds.
    QString Line = Now.toString(LongTimeFormat()) + QStringLiteral(": ") + pvMessage;
    LogText(QStringLiteral("DisplayStatus"), Line + QStringLiteral(", ") + pvOptions);

    const bool Highlight = pvOptions.contains(QLatin1Char('H'));
    if (Highlight)
        Line.prepend(HighlightMark);

    setUpdatesEnabled(false);
    if (pvOptions.contains(QLatin1Char('R')) && count() > 0)
        setItemText(0, Line);
    else
        insertItem(0, Line);
    setCurrentIndex(0);

    if (Highlight) {
        // The tone sounds on its own; the usual colours come back from the timer, so the race
        // tick and the serial input go on meanwhile.
        SetColours(ProgramColour::AlertText, ProgramColour::GapLevel);
        SystemBeep();
        FHighlightTimer.start(HighlightMs);
    }

    // The history also runs oldest first at the end of the list, so the day reads in order there.
    addItem(Line);

    setUpdatesEnabled(true);
    update();
}

void TtvStatusBar::EndHighlight()
{
    FHighlightTimer.stop();
    // The list stays closed: opened by itself it would cover the window, or a dialog, and take
    // the next click; the operator opens it when he wants the history.
    SetColours(MainWindowTextColour(), QColor(Qt::white));
}

QColor TtvStatusBar::TextColour() const { return palette().color(QPalette::Text); }

QColor TtvStatusBar::BackgroundColour() const { return palette().color(QPalette::Base); }

void TtvStatusBar::SetColours(const QColor& Text, const QColor& Background)
{
    QPalette Palette = palette();
    for (QPalette::ColorRole Role : {QPalette::Text, QPalette::ButtonText, QPalette::WindowText})
        Palette.setColor(Role, Text);
    Palette.setColor(QPalette::Base, Background);
    setPalette(Palette);
    update();
}

void TtvStatusBar::keyPressEvent(QKeyEvent* Event) { Event->accept(); }

void TtvStatusBar::paintEvent(QPaintEvent*)
{
    QStylePainter Painter(this);
    QStyleOptionComboBox Option;
    initStyleOption(&Option);
    Option.currentText.clear();
    Painter.drawComplexControl(QStyle::CC_ComboBox, Option);
    const QRect Field = style()->subControlRect(QStyle::CC_ComboBox, &Option, QStyle::SC_ComboBoxEditField, this);
    DrawStatusLine(Painter, Field, currentText(), TextColour(), BackgroundColour());
}
