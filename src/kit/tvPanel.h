#pragma once
// The kit's panel: a plain raised frame in the program's font, with its caption (drawn in the
// middle, as panels show theirs) translated when the panel is first shown.

#include <QFrame>
#include <QString>

class TtvPanel : public QFrame {
    Q_OBJECT

public:
    explicit TtvPanel(QWidget* Parent = nullptr);
    explicit TtvPanel(const QString& Caption, QWidget* Parent = nullptr);

    QString Caption() const { return FCaption; }
    void SetCaption(const QString& Caption);
    // Kept for the windows that set it; it changes nothing.
    bool UseGraphics() const { return FUseGraphics; }
    void SetUseGraphics(bool Value) { FUseGraphics = Value; }

    // What making the panel's window does: no border width, the main window's font, the
    // caption translated. Runs when the panel is first shown.
    void CreateWnd();

protected:
    void showEvent(QShowEvent* Event) override;
    void paintEvent(QPaintEvent* Event) override;

private:
    QString FCaption;
    bool FUseGraphics = false;
    bool FCreated = false;
};
