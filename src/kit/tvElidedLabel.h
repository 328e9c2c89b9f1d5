#pragma once
// A one-line label for texts the user writes (a meeting's description, a preference set's name):
// always plain text, and a text longer than the room it is given is cut with "..." instead of
// widening its window. The whole text is its tool tip.

#include <QLabel>

class TtvElidedLabel : public QLabel {
    Q_OBJECT
public:
    explicit TtvElidedLabel(const QString& Text = QString(), QWidget* Parent = nullptr);

    void SetText(const QString& Text);
    // The whole text, however much of it is shown.
    QString FullText() const { return FFullText; }
    // The text as it is shown at Width pixels in the label's font.
    QString ShownText(int Width) const;

    QSize minimumSizeHint() const override;
    QSize sizeHint() const override;

protected:
    void resizeEvent(QResizeEvent* Event) override;
    void changeEvent(QEvent* Event) override;

private:
    void Elide();
    QString FFullText;
};
