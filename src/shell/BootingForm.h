#pragma once
// The small window that shows what the boot is doing until the session log is open: a blue panel
// with a first label (the step) and a second label, and a button that stays hidden until the boot
// menu turns the window into its dialog.

#include <QWidget>

class QFrame;
class QLabel;
class QPushButton;

class TBootingForm : public QWidget {
public:
    // DatabaseOnly gives the caption of the database-only mode.
    explicit TBootingForm(bool DatabaseOnly);

    // Puts the text on the first label and repaints it at once.
    void SetLabel(const QString& Text);
    void SetSecondLabel(const QString& Text);

    QFrame* Panel() const { return FPanel; }
    QLabel* FirstLabel() const { return FFirstLabel; }
    QLabel* SecondLabel() const { return FSecondLabel; }
    QPushButton* DefaultButton() const { return FDefaultButton; }

private:
    QFrame* FPanel;
    QLabel* FFirstLabel;
    QLabel* FSecondLabel;
    QPushButton* FDefaultButton;
};

inline constexpr int BootingFormWidth = 500;
inline constexpr int BootingFormHeight = 50;

// The window's caption.
inline const QString BootingCaption = QStringLiteral("Tarvex Booting");
inline const QString BootingCaptionDatabaseOnly = QStringLiteral("Corvane Booting");
