#pragma once
// The three pages under "Printing": Fonts (printer fonts, the logo on printouts and the class
// colours), Report Settings (what the printouts contain) and Web Files (the fonts, shading, menu
// and extra code of the HTML pages). Font, colour and picture choices go through Qt's dialogs
// behind settable routines, so that an unattended run answers them.

#include "kit/tvSeam.h"
#include "platform/Graphics.h"
#include "preferences/PreferencePage.h"

#include <QList>
#include <QString>
#include <functional>

class QLabel;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class TtvEdit;
class TtvStringGrid;

// ---- The choices ----

// Each is given the present value and changes it when the user confirms; false: cancelled.
using TPreferenceFontChooser = std::function<bool(TFont& Font)>;
using TPreferenceColourChooser = std::function<bool(TColor& Colour)>;
// Folder: where the chooser starts; File becomes the chosen file's full path.
using TPreferencePictureChooser = std::function<bool(const QString& Folder, QString& File)>;
// Unset: Qt's font, colour and file dialogs.
extern TSeam<TPreferenceFontChooser> PreferenceFontChooser;
extern TSeam<TPreferenceColourChooser> PreferenceColourChooser;
extern TSeam<TPreferencePictureChooser> PreferencePictureChooser;

// A font's face, size and style in the font dialog, then its colour in the colour dialog
// titled FontColourTitle.
inline const QString FontColourTitle = QStringLiteral("Font colour");
bool ChoosePreferenceFont(QWidget* Parent, TFont& Font);
bool ChoosePreferenceColour(QWidget* Parent, TColor& Colour);
bool ChoosePreferencePicture(QWidget* Parent, const QString& Folder, QString& File);

// A font shown as its name, a blank and its size.
QString FontSampleText(const TFont& Font);

// ---- Report Settings ----

// The values of the frequency display, in the order of its radio buttons.
inline constexpr uint16_t FrequencyDisplayValues[] = {1, 2, 3, 6003};
// The radio button (0 to 3) of a stored value; -1 for a value none stands for.
int FrequencyDisplayButton(uint16_t Value);

// ---- Web Files ----

// The number of menu items: the longer of the value and option lists.
int HTMLMenuLength(const TPreferences& Prefs);
// Item Item (from 1) removed from both lists; the later ones move up.
void DeleteHTMLMenuItem(TPreferences& Prefs, int Item);

// ---- The pages ----

class TPreferencesPrinterFontForm : public TPreferencePageForm {
    Q_OBJECT

public:
    using TPreferencePageForm::TPreferencePageForm;

    // FontPrtDefault, FontPrtHeading, FontPrtHigh, FontPrtSmall, each with its sample label.
    QList<QPushButton*> FontButtons;
    QList<QLabel*> FontSamples;
    QPushButton* tvButton1 = nullptr;  // "Change Image"
    QLabel* LogoImage = nullptr;
    QLabel* LogoNameLabel = nullptr;
    QList<QPushButton*> ClassButtons;  // "Class 1" to "Class 12"
    QList<QLabel*> ClassPanels;

    void DisplayFonts();
    // The font buttons, told apart by their names.
    void xxClick(QPushButton* Button);
    void tvButton1Click();
    void tvEdit1Change();
    void tvCheckBox1Click();
    void Class1ButtonClick(int Class);

protected:
    void PageCreated() override;

private:
    TFont* ButtonFont(const QPushButton* Button) const;
    TtvEdit* SizeEdit(const char* Field) const;
};

class TPreferencesPrinterReportSettingsForm : public TPreferencePageForm {
    Q_OBJECT

public:
    using TPreferencePageForm::TPreferencePageForm;

    QPlainTextEdit* SignInSheetsFooterMemo = nullptr;
    QPlainTextEdit* MembershipReceiptTextMemo = nullptr;
    // In the order of FrequencyDisplayValues.
    QList<QRadioButton*> FrequencyButtons;

protected:
    void PageCreated() override;
    void CopyBackUnbound() override;

private:
    QPlainTextEdit* MembershipReceiptFooterMemo = nullptr;
};

class TPreferencesPrinterHTMLForm : public TPreferencePageForm {
    Q_OBJECT

public:
    using TPreferencePageForm::TPreferencePageForm;

    // FontHTMLStandard, FontHTMLHeader, FontHTMLSmall, FontHTMLSecondHeader.
    QList<QPushButton*> FontButtons;
    QList<QLabel*> FontSamples;
    QPushButton* ShadingColourButton = nullptr;
    TtvStringGrid* WebFileMenuStringGrid = nullptr;
    TtvEdit* WebFileMenuEdit = nullptr;
    QPlainTextEdit* HeadTextMemo = nullptr;

    void xxClick(QPushButton* Button);
    void ShadingColourButtonClick();
    void DisplayFonts();

protected:
    void PageCreated() override;
    void CopyBackUnbound() override;

private:
    TFont* ButtonFont(const QPushButton* Button) const;
    void ResetMenuRows();

    // The three texts as the page found them.
    QString FHeadText;
    QString FStartBodyText;
    QString FEndBodyText;

    QLabel* ShadingColourPanel = nullptr;
    QPlainTextEdit* StartBodyTextMemo = nullptr;
    QPlainTextEdit* EndBodyTextMemo = nullptr;
};

// The page entries of the three pages.
TPrefPageTable PrintingPreferencePages();
