#pragma once
// Text typed into a control key by key, as a keyboard with any letters on it gives it: each
// character a key press and release carrying that character (QTest::keyClicks knows only the
// letters of an ASCII keyboard).

#include <QString>
#include <QTest>
#include <QWidget>

inline void TypeText(QWidget* Control, const QString& Text)
{
    for (qsizetype i = 0; i < Text.size(); ++i) {
        // A letter beyond the first plane is one key giving both halves.
        const qsizetype Units = Text[i].isHighSurrogate() && i + 1 < Text.size() ? 2 : 1;
        const QString Key = Text.mid(i, Units);
        QTest::sendKeyEvent(QTest::Press, Control, Qt::Key_unknown, Key, Qt::NoModifier);
        QTest::sendKeyEvent(QTest::Release, Control, Qt::Key_unknown, Key, Qt::NoModifier);
        i += Units - 1;
    }
}
