#pragma once
// The main window's status line: a combo box that shows the latest message with its time and
// keeps every earlier one in its list, newest first. A message may be highlighted (red on
// yellow with a tone) or replace the latest line; the list opens only when the operator opens
// it. The highlight runs on a timer: the main thread also runs the race tick and the serial
// input, so nothing here may wait.

#include "kit/tvComboBox.h"

#include <QString>
#include <QTimer>
#include <cstdint>

class TtvStatusBar : public TtvComboBox {
    Q_OBJECT

public:
    explicit TtvStatusBar(QWidget* Parent = nullptr);

    // Shows pvMessage as "<locale time>: pvMessage". Option letters (capitals,
    // anywhere in pvOptions): "H" highlights, "R" replaces the latest line; others are only
    // logged. The dummies are not used.
    void AddMessage(const QString& pvMessage, const QString& pvOptions, int pvDummy1 = 0, uint16_t pvDummy2 = 0);

    // A highlight lasts as long as its tone and the pause after it.
    static constexpr int HighlightToneMs = 350;
    static constexpr int HighlightPauseMs = 500;
    static constexpr int HighlightMs = HighlightToneMs + HighlightPauseMs;

    bool Highlighted() const { return FHighlightTimer.isActive(); }
    const QTimer& HighlightTimer() const { return FHighlightTimer; }
    // The end of a highlight: the usual colours come back. Run by the
    // highlight timer; tests call it directly rather than wait.
    void EndHighlight();

    // The text colour and background of the closed box as they are now.
    QColor TextColour() const;
    QColor BackgroundColour() const;

protected:
    // The status line is read-only: every key typed into it is dropped.
    void keyPressEvent(QKeyEvent* Event) override;
    void paintEvent(QPaintEvent* Event) override;

private:
    void SetColours(const QColor& Text, const QColor& Background);

    QTimer FHighlightTimer;
};
