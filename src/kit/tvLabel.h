#pragma once
// The kit's label: the program's font and colours, with styles for quick links (a clickable text
// in link colours), important texts (red on white) and small print, and its caption translated.
// Its looks are applied when it is first shown and again whenever its window is re-created
// after the settings changed.

#include "kit/tvFormScreen.h"

#include <QColor>
#include <QLabel>
#include <cstdint>

// Quick-link labels are shown (the setting ShowQuickLinks) and drawn in their own small font
// (QuickLinksOwnFont); set when the settings are applied.
extern bool LabelQuickLinksShown;
extern bool LabelQuickLinksOwnFont;

class TtvLabel : public QLabel, public TtvFormRecreateHook {
    Q_OBJECT

public:
    explicit TtvLabel(QWidget* Parent = nullptr);
    explicit TtvLabel(const QString& Caption, QWidget* Parent = nullptr);

    // Applies the label's looks from its style flags and the settings of this moment.
    void Loaded();
    void FormRecreated() override { Loaded(); }

    // Points added to the program's font size; such a label is bold.
    uint8_t FontIncrease() const { return FFontIncrease; }
    void SetFontIncrease(uint8_t Value);
    bool QuickLink() const { return FQuickLink; }
    void SetQuickLink(bool Value) { FQuickLink = Value; }
    // The label keeps its own font colour, or its own font size.
    bool DoNotEnforceFontColour() const { return FDoNotEnforceFontColour; }
    void SetDoNotEnforceFontColour(bool Value) { FDoNotEnforceFontColour = Value; }
    bool DoNotEnforceFontSize() const { return FDoNotEnforceFontSize; }
    void SetDoNotEnforceFontSize(bool Value) { FDoNotEnforceFontSize = Value; }
    // Red text on white.
    bool UseImportantColours() const { return FUseImportantColours; }
    void SetUseImportantColours(bool Value) { FUseImportantColours = Value; }
    // 7-point text.
    bool UseSmallFont() const { return FUseSmallFont; }
    void SetUseSmallFont(bool Value) { FUseSmallFont = Value; }
    // The caption is never translated.
    bool DoNoUseTranslate() const { return FDoNotUseTranslate; }
    void SetDoNoUseTranslate(bool Value) { FDoNotUseTranslate = Value; }

    // The label's own font colour; invalid: the colour of the active style. It shows only while
    // the style does not paint the label's font (see Loaded).
    QColor FontColour() const { return FFontColour; }
    void SetFontColour(const QColor& Colour);
    // The colour the text is drawn in now.
    QColor ShownFontColour() const { return palette().color(QPalette::WindowText); }
    // The background; shown only while the label is not transparent.
    QColor BackgroundColour() const { return palette().color(QPalette::Window); }
    bool Transparent() const { return !autoFillBackground(); }

protected:
    void showEvent(QShowEvent* Event) override;

private:
    // Which of the label's parts the active style paints.
    struct TStyleElements {
        bool Font = true;
        bool Client = true;
    };
    void ApplyColours(const TStyleElements& Elements, const QColor& Background);
    void Translate();

    uint8_t FFontIncrease = 0;
    bool FQuickLink = false;
    bool FDoNotEnforceFontColour = false;
    bool FDoNotEnforceFontSize = false;
    bool FUseImportantColours = false;
    bool FUseSmallFont = false;
    bool FDoNotUseTranslate = false;
    QColor FFontColour;
    bool FLoaded = false;
};

// The font of a quick link: while quick links have their own font (LabelQuickLinksOwnFont),
// "Arial Narrow", never smaller than AroundSize points (the text it stands among) so that it reads;
// else the main window's font. Underlined, neither bold nor italic. Every quick link takes it, a
// label of the kit's or a link a window makes itself, each time its window is made again.
QFont QuickLinkFont(QFont Font, qreal AroundSize);

// A plain label that shows its text as it stands: a label left to guess would show a text such
// as "<img src=...>" from data as markup. TtvLabel is plain text in the same way.
QLabel* NewPlainLabel(const QString& Text, QWidget* Parent);

// The size in points of the main window's font; Fallback while there is no main window.
int MainWindowFontSize(int Fallback);
