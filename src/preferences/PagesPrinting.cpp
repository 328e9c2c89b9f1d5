/*
 * Builds the three printing pages: fonts, image and class colours; report settings; and web files.
 * Each page makes its own panel in PageCreated and hands it to AddBelowTable, while the plain
 * checks, spins and edits come from the entries in PrintingPreferencePages. Fonts, colours, the
 * image and the menu lists are written to the page's Prefs() as soon as they are chosen, and the
 * samples are then redrawn from there. Memos and the frequency radio buttons have no binding, so
 * their values reach Prefs() only when CopyBackUnbound runs. Changes made outside the bound
 * controls are reported through SetFormAsChanged. The font, colour and picture choices go through
 * free functions that first ask a replaceable chooser and otherwise open the Qt dialog.
 */
#include "preferences/PagesPrinting.h"

#include "kit/tvCheckBox.h"
#include "kit/tvComboBox.h"
#include "kit/tvEdit.h"
#include "kit/tvSpinButton.h"
#include "kit/tvStringGrid.h"
#include "kit/tvTextFile.h"
#include "kit/tvWindowUtilities.h"
#include "model/GlobalData.h"
#include "model/InstallationFolders.h"
#include "model/Preferences.h"
#include "platform/GraphicsQt.h"
#include "preferences/PagesRunning.h"

#include <QColorDialog>
#include <QFileDialog>
#include <QFileInfo>
#include <QFontDialog>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>
#include <algorithm>

// When one of these holds a chooser, the matching Choose function calls it and returns its answer,
// and no dialog is opened. The chooser gets the current value by reference, changes it in place
// and returns whether the choice was confirmed.
TSeam<TPreferenceFontChooser> PreferenceFontChooser;
TSeam<TPreferenceColourChooser> PreferenceColourChooser;
TSeam<TPreferencePictureChooser> PreferencePictureChooser;

namespace {

// The page numbers under which PrintingPreferencePages enters its pages.
constexpr uint8_t FontsPageId = 70;
constexpr uint8_t ReportSettingsPageId = 202;
constexpr uint8_t WebFilesPageId = 186;
// The size of the colour arrays in DisplayFonts and Class1ButtonClick and the number of buttons
// made in PageCreated. Both arrays name their fields one by one, so a higher count without new
// entries would leave the last ones zero or null.
constexpr int ClassColours = 12;
constexpr int PanelSize = 24;
constexpr int MenuGridWidth = 360;
constexpr int MenuGridHeight = 200;
constexpr int MemoHeight = 60;

// Red goes into the low byte. Red 255, green 128 and blue 0 give 255 | (128 << 8) = 0x0080FF.
TColor ColourOf(const QColor& Colour)
{
    // The settings keep colours as blue, green, red from the high byte down.
    return TColor(Colour.red() | (Colour.green() << 8) | (Colour.blue() << 16));
}

void ShowColour(QLabel* Panel, TColor Colour)
{
    // A label does not paint its own background by default, so the palette colour would not show
    // without this.
    Panel->setAutoFillBackground(true);
    QPalette Palette = Panel->palette();
    Palette.setColor(QPalette::Window, ColorToQColor(Colour));
    Panel->setPalette(Palette);
}

// The sample shows the font in itself: its text names the font and is drawn with that font. The
// colour goes through the palette because a QFont carries none.
void ShowFontSample(QLabel* Sample, const TFont& Font)
{
    Sample->setText(FontSampleText(Font));
    Sample->setFont(FontToQFont(Font));
    QPalette Palette = Sample->palette();
    Palette.setColor(QPalette::WindowText, ColorToQColor(Font.Color));
    Sample->setPalette(Palette);
}

// The parent owns the button. The object name is more than a label here: FontOfButton recognises a
// font button by it.
QPushButton* MakeButton(QWidget* Parent, const QString& Name, const QString& Caption)
{
    auto* Button = new QPushButton(Caption, Parent);
    Button->setObjectName(Name);
    return Button;
}

QLabel* MakeLabel(QWidget* Parent, const QString& Name)
{
    auto* Label = new QLabel(Parent);
    Label->setObjectName(Name);
    return Label;
}

// The fixed height keeps several memos below each other on one page; longer text scrolls inside
// the memo.
QPlainTextEdit* MakeMemo(QWidget* Parent, const QString& Name, const QString& Text)
{
    auto* Memo = new QPlainTextEdit(Parent);
    Memo->setObjectName(Name);
    Memo->setPlainText(Text);
    Memo->setFixedHeight(MemoHeight);
    return Memo;
}

void AddMemo(QVBoxLayout* Column, QWidget* Parent, const QString& Caption, QPlainTextEdit* Memo)
{
    Column->addWidget(new QLabel(Caption, Parent));
    Column->addWidget(Memo);
}

// The font buttons of a page: name, caption and the font each edits.
struct TFontButtonSpec {
    // Serves as the button's object name and as the key FontOfButton searches for, so it must be
    // unique within its table. The sample beside the button gets the same name with "Sample"
    // added.
    const char* Name;
    const char* Caption;
    // A pointer to a member rather than to a font, so the constant table can be applied to
    // whichever TPreferences the page is editing.
    TFont TPreferences::*Font;
};
// The order here is the order of the rows on the page. FontOfButton and MakeFontButtons take
// tables of exactly four entries, so adding a font means changing their array size and the loop
// limit as well.
constexpr TFontButtonSpec PrinterFontButtons[] = {
    {"FontPrtDefault", "Default", &TPreferences::PrinterFontDefault},
    {"FontPrtHeading", "Heading", &TPreferences::PrinterFontHeading},
    {"FontPrtHigh", "Highlight", &TPreferences::PrinterFontHigh},
    {"FontPrtSmall", "Small Font", &TPreferences::PrinterFontSmall},
};
// The web page uses the same four-row layout; its shading colour sits in grid row 4, directly
// after these.
constexpr TFontButtonSpec HTMLFontButtons[] = {
    {"FontHTMLStandard", "Standard Font", &TPreferences::PrinterHTMLDefaultFont},
    {"FontHTMLHeader", "Header Font", &TPreferences::PrinterHTMLHeadingFont},
    {"FontHTMLSmall", "Small Font", &TPreferences::PrinterHTMLSmallFont},
    {"FontHTMLSecondHeader", "Second Header Font", &TPreferences::PrinterHTMLSecondHeadingFont},
};

// Finds the entry whose name equals the button's object name and returns the address of that font
// inside Prefs, so writing through the result changes the preferences directly. A null button or
// an unknown name gives null, which the callers check.
TFont* FontOfButton(TPreferences& Prefs, const TFontButtonSpec (&Specs)[4], const QPushButton* Button)
{
    for (const TFontButtonSpec& Spec : Specs)
        if (Button != nullptr && Button->objectName() == QLatin1String(Spec.Name))
            return &(Prefs.*Spec.Font);
    return nullptr;
}

// A row of font buttons, each above its sample.
void MakeFontButtons(TPreferencePageForm& Page, QWidget* Parent, QGridLayout* Grid, const TFontButtonSpec (&Specs)[4],
                     QList<QPushButton*>& Buttons, QList<QLabel*>& Samples,
                     const std::function<void(QPushButton*)>& Click)
{
    // Button and sample are appended in the same pass, so equal positions in the two lists belong
    // together; DisplayFonts relies on this when it pairs them.
    for (int Index = 0; Index < 4; ++Index) {
        const TFontButtonSpec& Spec = Specs[Index];
        QPushButton* Button = MakeButton(Parent, QString::fromLatin1(Spec.Name), QString::fromLatin1(Spec.Caption));
        QLabel* Sample = MakeLabel(Parent, QString::fromLatin1(Spec.Name) + QStringLiteral("Sample"));
        Grid->addWidget(Button, Index, 0);
        Grid->addWidget(Sample, Index, 1);
        // The page is the context of the connection, so it ends with the page. Button and Click
        // are captured by value because both are local to this function and must outlive it.
        QObject::connect(Button, &QPushButton::clicked, &Page, [Button, Click] { Click(Button); });
        Buttons << Button;
        Samples << Sample;
    }
}

}  // namespace

// ---- The choices ----

bool ChoosePreferenceFont(QWidget* Parent, TFont& Font)
{
    // Font is both the starting value and the result. A cancelled font dialog returns false before
    // Font is touched.
    if (const TPreferenceFontChooser Chooser = PreferenceFontChooser.Get())
        return Chooser(Font);
    bool Confirmed = false;
    const QFont Chosen = QFontDialog::getFont(&Confirmed, FontToQFont(Font), ChooserParent(Parent));
    if (!Confirmed)
        return false;
    Font.Name = Chosen.family();
    // Qt reports a point size of -1 for a font whose size is set in pixels; the previous size is
    // then kept instead of storing a negative one.
    Font.Size = Chosen.pointSize() > 0 ? Chosen.pointSize() : Font.Size;
    // The style is put together from the four flags afresh, so one that was set before and is now
    // unticked disappears. Bold and italic give fsBold | fsItalic.
    Font.Style = (Chosen.bold() ? fsBold : fsNone) | (Chosen.italic() ? fsItalic : fsNone)
               | (Chosen.underline() ? fsUnderline : fsNone) | (Chosen.strikeOut() ? fsStrikeOut : fsNone);
    // Qt's font dialog has no colour: the colour is chosen right after it, and a cancelled
    // colour keeps the font's own.
    const QColor Colour = QColorDialog::getColor(ColorToQColor(Font.Color), ChooserParent(Parent), FontColourTitle);
    // Cancelling the colour dialog yields an invalid colour. The new name, size and style still
    // count, so the function returns true either way.
    if (Colour.isValid())
        Font.Color = ColourOf(Colour);
    return true;
}

// A font button of a printing page: the page counts as changed even when the choice is cancelled.
static bool ChangeButtonFont(TPreferencePageForm& Page, TFont* Font)
{
    if (Font == nullptr)
        return false;
    // Marked before the dialog opens, which is why a cancelled choice counts too. The choice
    // itself works on a copy, and the stored font is written only after it is confirmed.
    Page.SetFormAsChanged(&Page);
    TFont Chosen = *Font;
    if (ChoosePreferenceFont(&Page, Chosen))
        CopyFontProperties(Chosen, *Font);
    // True means that the button had a font, not that the font was changed; the callers redraw
    // their samples in both cases.
    return true;
}

// Returns false and leaves Colour as it was when the dialog is cancelled, so a caller can pass in
// a copy and store it only on true.
bool ChoosePreferenceColour(QWidget* Parent, TColor& Colour)
{
    if (const TPreferenceColourChooser Chooser = PreferenceColourChooser.Get())
        return Chooser(Colour);
    const QColor Chosen = QColorDialog::getColor(ColorToQColor(Colour), ChooserParent(Parent));
    if (!Chosen.isValid())
        return false;
    Colour = ColourOf(Chosen);
    return true;
}

// Folder is where the dialog opens. File receives an absolute path on success and keeps its old
// value when the dialog is cancelled.
bool ChoosePreferencePicture(QWidget* Parent, const QString& Folder, QString& File)
{
    if (const TPreferencePictureChooser Chooser = PreferencePictureChooser.Get())
        return Chooser(Folder, File);
    const QString Chosen = QFileDialog::getOpenFileName(ChooserParent(Parent), QStringLiteral("Open"), Folder,
                                                        QStringLiteral("Pictures (*.bmp *.jpg *.jpeg *.png *.gif)"));
    if (Chosen.isEmpty())
        return false;
    File = QFileInfo(Chosen).absoluteFilePath();
    return true;
}

// The font Arial in size 10 gives "Arial 10".
QString FontSampleText(const TFont& Font) { return Font.Name + QLatin1Char(' ') + QString::number(Font.Size); }

// Turns a stored value into its position in FrequencyDisplayValues, which is also the position of
// its radio button. A value not in the table gives -1, and the page then starts with no button
// checked.
int FrequencyDisplayButton(uint16_t Value)
{
    const auto* Found = std::find(std::begin(FrequencyDisplayValues), std::end(FrequencyDisplayValues), Value);
    return Found == std::end(FrequencyDisplayValues) ? -1 : int(Found - std::begin(FrequencyDisplayValues));
}

// The two lists can differ in length, and the longer one decides, so an item with only a value or
// only an option still gets a row. Three values and five options give 5.
int HTMLMenuLength(const TPreferences& Prefs)
{
    return std::max(Prefs.HTMLMenuValues.GetLength(), Prefs.HTMLMenuOptions.GetLength());
}

// Value and option of an item share one number, so both lists must lose the same item. Deleting
// from one alone would pair each later value with the wrong option.
void DeleteHTMLMenuItem(TPreferences& Prefs, int Item)
{
    Prefs.HTMLMenuValues.Delete(Item);
    Prefs.HTMLMenuOptions.Delete(Item);
}

// ---- Printing > Fonts ----

void TPreferencesPrinterFontForm::PageCreated()
{
    // The panel's own controls are created first, then the signals of the table's controls are
    // connected, and the display is brought up to date last. The final calls use LogoImage,
    // tvButton1 and the font and class lists, so they cannot move further up.
    auto* Panel = new QWidget(HolderPanel()->widget());
    Panel->setObjectName(QStringLiteral("PrinterFontPanel"));
    auto* Column = new QVBoxLayout(Panel);
    Column->setContentsMargins(0, 0, 0, 0);

    auto* Fonts = new QGroupBox(QStringLiteral("Printer fonts"), Panel);
    auto* FontGrid = new QGridLayout(Fonts);
    MakeFontButtons(*this, Fonts, FontGrid, PrinterFontButtons, FontButtons, FontSamples,
                    [this](QPushButton* Button) { xxClick(Button); });
    Column->addWidget(Fonts);

    auto* Logo = new QGroupBox(QStringLiteral("Image"), Panel);
    auto* LogoRow = new QHBoxLayout(Logo);
    tvButton1 = MakeButton(Logo, QStringLiteral("tvButton1"), QStringLiteral("Change Image"));
    connect(tvButton1, &QPushButton::clicked, this, [this] { tvButton1Click(); });
    LogoImage = MakeLabel(Logo, QStringLiteral("LogoImage"));
    // The picture is stretched to the label, whose size tvEdit1Change sets. The preview therefore
    // shows the entered width and height, not the proportions of the file.
    LogoImage->setScaledContents(true);
    LogoImage->setFrameShape(QFrame::Box);
    LogoNameLabel = MakeLabel(Logo, QStringLiteral("LogoNameLabel"));
    LogoRow->addWidget(tvButton1);
    LogoRow->addWidget(LogoImage);
    LogoRow->addWidget(LogoNameLabel);
    LogoRow->addStretch(1);
    Column->addWidget(Logo);

    auto* Classes = new QGroupBox(QStringLiteral("Class colours"), Panel);
    auto* ClassGrid = new QGridLayout(Classes);
    for (int Class = 1; Class <= ClassColours; ++Class) {
        QPushButton* Button = MakeButton(Classes, QStringLiteral("Class%1Button").arg(Class), QStringLiteral("Class %1").arg(Class));
        QLabel* Swatch = MakeLabel(Classes, QStringLiteral("Class%1Panel").arg(Class));
        Swatch->setFixedSize(PanelSize, PanelSize);
        // Six classes to a column pair, button left and swatch right. Class 8 gives row 7 % 6 = 1
        // and column 7 / 6 * 2 = 2, with its swatch in column 3.
        const int Row = (Class - 1) % 6;
        const int Col = (Class - 1) / 6 * 2;
        ClassGrid->addWidget(Button, Row, Col);
        ClassGrid->addWidget(Swatch, Row, Col + 1);
        // Class is captured by value, so each button keeps its own number after the loop has moved
        // on.
        connect(Button, &QPushButton::clicked, this, [this, Class] { Class1ButtonClick(Class); });
        ClassButtons << Button;
        ClassPanels << Swatch;
    }
    Column->addWidget(Classes);
    AddBelowTable(*this, Panel);

    // These edits come from the page's table entries and are found by field name. The text signal
    // follows the typing, and leaving the edit sizes the preview once more. An edit that is not
    // found is passed over.
    for (const char* Field : {"PrinterImageWidth", "PrinterImageHeight"}) {
        if (TtvEdit* Edit = SizeEdit(Field)) {
            connect(Edit, &QLineEdit::textChanged, this, [this] { tvEdit1Change(); });
            connect(Edit, &TtvEdit::Exited, this, [this] { tvEdit1Change(); });
        }
    }
    // The toggled signal also comes when the state is set by code, so the image controls stay in
    // step with the check box however it changes.
    if (auto* Check = qobject_cast<TtvCheckBox*>(FindControl(QStringLiteral("PrinterUsePrintoutImage"))))
        connect(Check, &QCheckBox::toggled, this, [this] { tvCheckBox1Click(); });

    // Brings samples, preview size and enabled states in line with the stored values, without
    // waiting for a first signal from the controls.
    DisplayFonts();
    tvEdit1Change();
    tvCheckBox1Click();
}

// Gives null when there is no control of that name or when it is not a TtvEdit; the callers handle
// both.
TtvEdit* TPreferencesPrinterFontForm::SizeEdit(const char* Field) const
{
    return qobject_cast<TtvEdit*>(FindControl(QString::fromLatin1(Field)));
}

// The result points into this page's Prefs(), so changing the font there is all that is needed
// before redrawing.
TFont* TPreferencesPrinterFontForm::ButtonFont(const QPushButton* Button) const
{
    return FontOfButton(Prefs(), PrinterFontButtons, Button);
}

// Redraws everything on the panel that shows a stored value: font samples, logo and class colours.
// Each click handler can therefore call it without saying what changed.
void TPreferencesPrinterFontForm::DisplayFonts()
{
    for (int Index = 0; Index < FontButtons.size(); ++Index)
        if (const TFont* Font = ButtonFont(FontButtons.at(Index)))
            ShowFontSample(FontSamples.at(Index), *Font);
    const QString Logo = Prefs().PrinterLogoFile;
    QPixmap Picture;
    // A missing or unreadable file leaves the preview empty without a word.
    if (!Logo.isEmpty() && QFileInfo::exists(Logo) && Picture.loadFromData(ReadFileOfKind(Logo, TFileKind::Picture).Bytes)) {
        LogoImage->setPixmap(Picture);
        LogoNameLabel->setText(QFileInfo(Logo).fileName());
    } else {
        // Picture and name are cleared together, so the name of an earlier image does not stay
        // beside an empty preview.
        LogoImage->clear();
        LogoNameLabel->clear();
    }
    // Entry 0 belongs to class 1, matching the order in which PageCreated filled ClassPanels.
    const TColor Colours[ClassColours] = {
        Prefs().PrinterClass1Background,  Prefs().PrinterClass2Background,  Prefs().PrinterClass3Background,
        Prefs().PrinterClass4Background,  Prefs().PrinterClass5Background,  Prefs().PrinterClass6Background,
        Prefs().PrinterClass7Background,  Prefs().PrinterClass8Background,  Prefs().PrinterClass9Background,
        Prefs().PrinterClass10Background, Prefs().PrinterClass11Background, Prefs().PrinterClass12Background};
    for (int Class = 0; Class < ClassPanels.size(); ++Class)
        ShowColour(ClassPanels.at(Class), Colours[Class]);
}

void TPreferencesPrinterFontForm::xxClick(QPushButton* Button)
{
    if (ChangeButtonFont(*this, ButtonFont(Button)))
        DisplayFonts();
}

// As with the font buttons, the page is marked before the choice is made, so cancelling also
// leaves it marked. The stored path changes only on a confirmed choice.
void TPreferencesPrinterFontForm::tvButton1Click()
{
    SetFormAsChanged(this);
    QString File = Prefs().PrinterLogoFile;
    if (ChoosePreferencePicture(this, GraphicFiles, File))
        Prefs().PrinterLogoFile = File;
    DisplayFonts();
}

void TPreferencesPrinterFontForm::tvEdit1Change()
{
    // The edits' own texts, so the preview follows the typing; the height never beyond its limit.
    const TtvEdit* Width = SizeEdit("PrinterImageWidth");
    const TtvEdit* Height = SizeEdit("PrinterImageHeight");
    // Text that is empty or not a number reads as 0, so the preview shrinks to nothing in that
    // direction while an edit is being cleared. The stored value is used only when the edit does
    // not exist.
    const int W = Width != nullptr ? Width->text().toInt() : Prefs().PrinterImageWidth;
    const int H = Height != nullptr ? Height->text().toInt() : Prefs().PrinterImageHeight;
    // Negative sizes become 0, and the width has no upper limit here. Entering 200 by 90 gives a
    // preview of 200 by 75, the same maximum the height has in the page's entry.
    LogoImage->setFixedSize(std::max(W, 0), std::clamp(H, 0, 75));
}

void TPreferencesPrinterFontForm::tvCheckBox1Click()
{
    const auto* Check = qobject_cast<TtvCheckBox*>(FindControl(QStringLiteral("PrinterUsePrintoutImage")));
    // Without the check box the image counts as switched off and its controls are disabled.
    const bool On = Check != nullptr && Check->isChecked();
    tvButton1->setEnabled(On);
    for (const char* Field : {"PrinterImageWidth", "PrinterImageHeight"}) {
        const QString Name = QString::fromLatin1(Field);
        // A number field consists of up to three widgets that share its name: PrinterImageWidth,
        // PrinterImageWidthSpin and PrinterImageWidthLabel. All of those found are switched
        // together, so no live spin button or label is left beside a disabled edit.
        for (const QString& Part : {Name, Name + QStringLiteral("Spin"), Name + QStringLiteral("Label")})
            if (auto* Widget = HolderPanel()->findChild<QWidget*>(Part))
                Widget->setEnabled(On);
    }
}

void TPreferencesPrinterFontForm::Class1ButtonClick(int Class)
{
    // Pointers to the fields, in class order, so the chosen colour can be written back to the
    // right one.
    TColor* Colours[ClassColours] = {
        &Prefs().PrinterClass1Background,  &Prefs().PrinterClass2Background,  &Prefs().PrinterClass3Background,
        &Prefs().PrinterClass4Background,  &Prefs().PrinterClass5Background,  &Prefs().PrinterClass6Background,
        &Prefs().PrinterClass7Background,  &Prefs().PrinterClass8Background,  &Prefs().PrinterClass9Background,
        &Prefs().PrinterClass10Background, &Prefs().PrinterClass11Background, &Prefs().PrinterClass12Background};
    // The range is checked before the array is indexed; class 1 uses entry 0 and class 12 entry
    // 11.
    if (Class < 1 || Class > ClassColours)
        return;
    // Works on a copy: a cancelled choice leaves both the stored colour and the changed state of
    // the page alone, unlike the font and image buttons.
    TColor Colour = *Colours[Class - 1];
    if (!ChoosePreferenceColour(this, Colour))
        return;
    *Colours[Class - 1] = Colour;
    SetFormAsChanged(this);
    DisplayFonts();
}

// ---- Printing > Report Settings ----

void TPreferencesPrinterReportSettingsForm::PageCreated()
{
    auto* Panel = new QWidget(HolderPanel()->widget());
    Panel->setObjectName(QStringLiteral("ReportSettingsPanel"));
    auto* Column = new QVBoxLayout(Panel);
    Column->setContentsMargins(0, 0, 0, 0);

    // Must be a reference: the checks and the combo box below are bound to its fields, and a copy
    // would cut them off from the page's preferences.
    TPrintRaceInfo& Info = Prefs().PrintRaceInfo;
    auto* Race = new QGroupBox(QStringLiteral("Race results printouts"), Panel);
    auto* RaceColumn = new QVBoxLayout(Race);
    const struct {
        const char* Name;
        const char* Caption;
        bool* Value;
    } Checks[] = {
        {"PrintRaceInfoResults", "Print results", &Info.Results},
        {"PrintRaceInfoAnalysis", "Print analysis", &Info.Analysis},
        {"PrintRaceInfoLapTimesInOrder", "Print lap times in order", &Info.LapTimesInOrder},
        {"PrintRaceInfoRecordLaps", "Print record laps", &Info.RecordLaps},
        {"PrintRaceInfoDelayPrintout", "Delay the printout", &Info.DelayPrintout},
    };
    for (const auto& Spec : Checks) {
        auto* Check = new TtvCheckBox(QString::fromLatin1(Spec.Caption), Race);
        Check->setObjectName(QString::fromLatin1(Spec.Name));
        // These checks are bound directly, so CopyBackUnbound has nothing to do for them.
        Check->Setup(TtvBinding(*Spec.Value), TV_CHECKBOX_BOOLEAN);
        RaceColumn->addWidget(Check);
    }
    auto* ProgressiveRow = new QHBoxLayout;
    ProgressiveRow->addWidget(new QLabel(QStringLiteral("Progressive times"), Race));
    auto* Progressive = new TtvComboBox(Race);
    Progressive->setObjectName(QStringLiteral("PrintRaceInfoProgressiveTime"));
    const QList<QPair<QString, QChar>> Items{{QStringLiteral("Always"), u'A'}, {QStringLiteral("Never"), u'N'},
                                             {QStringLiteral("HTML only"), u'H'}};
    // Each item carries the character stored for it, 'A', 'N' or 'H', so the stored setting does
    // not depend on the order of the list. Items and characters are complete before Setup binds
    // the combo box.
    for (int Item = 0; Item < Items.size(); ++Item) {
        Progressive->addItem(Items.at(Item).first);
        Progressive->SetCharIndex(Item, Items.at(Item).second);
    }
    Progressive->Setup(TtvBinding(Info.ProgressiveTime), TV_COMBOBOX_CHAR_INDEX);
    ProgressiveRow->addWidget(Progressive);
    ProgressiveRow->addStretch(1);
    RaceColumn->addLayout(ProgressiveRow);
    Column->addWidget(Race);

    auto* Frequencies = new QGroupBox(QStringLiteral("Frequencies on printouts"), Panel);
    auto* FrequencyColumn = new QVBoxLayout(Frequencies);
    // Must have as many entries as FrequencyDisplayValues and in the same order, because the loop
    // uses one index for both.
    const QStringList Captions{QStringLiteral("Channels (as set in \"Frequency Conversions\")"),
                               QStringLiteral("Colours (as set in \"Frequency Conversions\")"),
                               QStringLiteral("Frequency Values"), QStringLiteral("None (no values will be printed)")};
    const int Checked = FrequencyDisplayButton(Prefs().PrinterFrequencyDisplay);
    for (int Button = 0; Button < Captions.size(); ++Button) {
        auto* Radio = new QRadioButton(Captions.at(Button), Frequencies);
        Radio->setObjectName(QStringLiteral("FrequencyRadioButton%1").arg(FrequencyDisplayValues[Button]));
        // With Checked at -1 no button matches and all stay unchecked. The object name uses the
        // stored value, not the position.
        Radio->setChecked(Button == Checked);
        // The clicked signal comes from the user and not from setChecked, so filling in the
        // initial state does not mark the page as changed.
        connect(Radio, &QRadioButton::clicked, this, [this] { SetFormAsChanged(this); });
        FrequencyColumn->addWidget(Radio);
        FrequencyButtons << Radio;
    }
    Column->addWidget(Frequencies);

    SignInSheetsFooterMemo = MakeMemo(Panel, QStringLiteral("SignInSheetsFooterMemo"), Prefs().SignInSheetsFooter);
    MembershipReceiptTextMemo = MakeMemo(Panel, QStringLiteral("MembershipReceiptTextMemo"), Prefs().MembershipReceiptText);
    MembershipReceiptFooterMemo =
        MakeMemo(Panel, QStringLiteral("MembershipReceiptFooterMemo"), Prefs().MembershipReceiptFooter);
    AddMemo(Column, Panel, QStringLiteral("Footer of sign-in sheets"), SignInSheetsFooterMemo);
    AddMemo(Column, Panel, QStringLiteral("Text of membership receipts"), MembershipReceiptTextMemo);
    AddMemo(Column, Panel, QStringLiteral("Footer of membership receipts"), MembershipReceiptFooterMemo);
    AddBelowTable(*this, Panel);
}

// Moves the memos and the checked radio button into the page's preferences. The bound controls are
// not touched here.
void TPreferencesPrinterReportSettingsForm::CopyBackUnbound()
{
    TPreferences& P = Prefs();
    P.SignInSheetsFooter = SignInSheetsFooterMemo->toPlainText();
    P.MembershipReceiptText = MembershipReceiptTextMemo->toPlainText();
    P.MembershipReceiptFooter = MembershipReceiptFooterMemo->toPlainText();
    // No button checked (a value none stands for): the stored value stays.
    for (int Button = 0; Button < FrequencyButtons.size(); ++Button)
        if (FrequencyButtons.at(Button)->isChecked())
            P.PrinterFrequencyDisplay = FrequencyDisplayValues[Button];
    // The page is marked when one of these four values differs from the live preferences. Without
    // live preferences there is nothing to compare, and the mark is left as it is.
    if (LivePreferences != nullptr
        && (P.PrinterFrequencyDisplay != LivePreferences->PrinterFrequencyDisplay
            || P.SignInSheetsFooter != LivePreferences->SignInSheetsFooter
            || P.MembershipReceiptText != LivePreferences->MembershipReceiptText
            || P.MembershipReceiptFooter != LivePreferences->MembershipReceiptFooter))
        SetFormAsChanged(this);
}

// ---- Printing > Web Files ----

void TPreferencesPrinterHTMLForm::PageCreated()
{
    auto* Panel = new QWidget(HolderPanel()->widget());
    Panel->setObjectName(QStringLiteral("WebFilesPanel"));
    auto* Column = new QVBoxLayout(Panel);
    Column->setContentsMargins(0, 0, 0, 0);

    auto* Fonts = new QGroupBox(QStringLiteral("Web page fonts"), Panel);
    auto* FontGrid = new QGridLayout(Fonts);
    MakeFontButtons(*this, Fonts, FontGrid, HTMLFontButtons, FontButtons, FontSamples,
                    [this](QPushButton* Button) { xxClick(Button); });
    ShadingColourButton = MakeButton(Fonts, QStringLiteral("ShadingColourButton"), QStringLiteral("Shading Colour"));
    ShadingColourPanel = MakeLabel(Fonts, QStringLiteral("ShadingColourPanel"));
    ShadingColourPanel->setFixedSize(PanelSize, PanelSize);
    // Rows 0 to 3 of this grid hold the font buttons.
    FontGrid->addWidget(ShadingColourButton, 4, 0);
    FontGrid->addWidget(ShadingColourPanel, 4, 1);
    connect(ShadingColourButton, &QPushButton::clicked, this, [this] { ShadingColourButtonClick(); });
    Column->addWidget(Fonts);

    Column->addWidget(new QLabel(QStringLiteral("Menu of the web pages (to delete an item, use the right-click menu)"), Panel));
    WebFileMenuStringGrid = MakePageGrid(Panel, QStringLiteral("WebFileMenuStringGrid"), 2, 1, 0);
    WebFileMenuStringGrid->setFixedSize(MenuGridWidth, MenuGridHeight);
    WebFileMenuStringGrid->SetAutoIncreaseRows(true);
    WebFileMenuEdit = MakeCellEdit(Panel, QStringLiteral("WebFileMenuEdit"));
    // The fixed size is already set, so the width is 360 and each column gets 180.
    const int Half = WebFileMenuStringGrid->width() / 2;
    WebFileMenuStringGrid->SetColWidths(0, Half);
    WebFileMenuStringGrid->SetColWidths(1, Half);
    WebFileMenuStringGrid->LoadColumnWidths();
    WebFileMenuStringGrid->SetRows(0, {QStringLiteral("\"Value\""), QStringLiteral("\"Option\"")});
    // Row n shows item n of both lists; items count from 1 because row 0 holds the headings.
    WebFileMenuStringGrid->OnDrawLine = [this](int Row) {
        WebFileMenuStringGrid->SetRows(Row, {Prefs().HTMLMenuValues.GetValue(Row), Prefs().HTMLMenuOptions.GetValue(Row)});
    };
    // One edit serves the whole grid and is bound anew to the list item of the cell being entered.
    // Row 0 returns without setting a control, so the headings cannot be edited.
    WebFileMenuStringGrid->OnCellEditor = [this](TtvStringGrid*, int Col, int Row, QWidget*& Ctrl1, QWidget*&) {
        if (Row < 1)
            return;
        // The value is a link text kept as typed; the option follows the program's case rule.
        WebFileMenuEdit->SetDoNotUseCaseConversion(Col == 0);
        if (Col == 0)
            WebFileMenuEdit->Setup(TtvBinding(Prefs().HTMLMenuValues, Row), TV_LONG_STRING);
        else
            WebFileMenuEdit->Setup(TtvBinding(Prefs().HTMLMenuOptions, Row), TV_LONG_STRING);
        Ctrl1 = WebFileMenuEdit;
    };
    WebFileMenuStringGrid->OnDeleteLine = [this](int Row) {
        DeleteHTMLMenuItem(Prefs(), Row);
        SetFormAsChanged(this);
        // The rows follow the lists again; the grid takes no more away.
        ResetMenuRows();
    };
    // The callbacks are in place before the rows are first set up.
    ResetMenuRows();
    Column->addWidget(WebFileMenuStringGrid);

    // The texts as they were when the page was made; CopyBackUnbound compares with these to see
    // whether the user changed anything.
    FHeadText = Prefs().HTMLHeadText;
    FStartBodyText = Prefs().HTMLStartBodyText;
    FEndBodyText = Prefs().HTMLEndBodyText;
    HeadTextMemo = MakeMemo(Panel, QStringLiteral("HeadTextMemo"), FHeadText);
    StartBodyTextMemo = MakeMemo(Panel, QStringLiteral("StartBodyTextMemo"), FStartBodyText);
    EndBodyTextMemo = MakeMemo(Panel, QStringLiteral("EndBodyTextMemo"), FEndBodyText);
    AddMemo(Column, Panel, QStringLiteral("Code added to the head of each page"), HeadTextMemo);
    AddMemo(Column, Panel, QStringLiteral("Code at the start of each page's body"), StartBodyTextMemo);
    AddMemo(Column, Panel, QStringLiteral("Code at the end of each page's body"), EndBodyTextMemo);
    AddBelowTable(*this, Panel);
    DisplayFonts();
}

// One row more than there are items, for the headings: five items give 6 rows, an empty menu gives
// 1. Needed after each change to the lists that the grid did not make itself.
void TPreferencesPrinterHTMLForm::ResetMenuRows()
{
    if (WebFileMenuStringGrid != nullptr)
        WebFileMenuStringGrid->SetInitialAutoRows(HTMLMenuLength(Prefs()) + 1);
}

TFont* TPreferencesPrinterHTMLForm::ButtonFont(const QPushButton* Button) const
{
    return FontOfButton(Prefs(), HTMLFontButtons, Button);
}

void TPreferencesPrinterHTMLForm::DisplayFonts()
{
    for (int Index = 0; Index < FontButtons.size(); ++Index)
        if (const TFont* Font = ButtonFont(FontButtons.at(Index)))
            ShowFontSample(FontSamples.at(Index), *Font);
    ShowColour(ShadingColourPanel, Prefs().PrinterHTMLShadeColor);
}

void TPreferencesPrinterHTMLForm::xxClick(QPushButton* Button)
{
    if (ChangeButtonFont(*this, ButtonFont(Button)))
        DisplayFonts();
}

// The page is marked only after a confirmed colour; cancelling changes nothing.
void TPreferencesPrinterHTMLForm::ShadingColourButtonClick()
{
    TColor Colour = Prefs().PrinterHTMLShadeColor;
    if (!ChoosePreferenceColour(this, Colour))
        return;
    Prefs().PrinterHTMLShadeColor = Colour;
    SetFormAsChanged(this);
    DisplayFonts();
}

// Compares with the texts remembered in PageCreated, not with the live preferences as the report
// settings page does. Text that was edited and then put back therefore does not mark the page at
// this point.
void TPreferencesPrinterHTMLForm::CopyBackUnbound()
{
    TPreferences& P = Prefs();
    P.HTMLHeadText = HeadTextMemo->toPlainText();
    P.HTMLStartBodyText = StartBodyTextMemo->toPlainText();
    P.HTMLEndBodyText = EndBodyTextMemo->toPlainText();
    if (P.HTMLHeadText != FHeadText || P.HTMLStartBodyText != FStartBodyText || P.HTMLEndBodyText != FEndBodyText)
        SetFormAsChanged(this);
}

// ---- The page entries ----

TPrefPageTable PrintingPreferencePages()
{
    using namespace PrefFields;
    // Each entry holds the page number, its title, the fields of its table and a function that
    // creates the page. The field names matter to the code above: the font page looks up
    // PrinterImageWidth, PrinterImageHeight and PrinterUsePrintoutImage as strings, so renaming a
    // field means changing those too. The height limit of 75 is repeated in tvEdit1Change.
    return {
        {FontsPageId,
         QStringLiteral("Printing - Fonts"),
         {PrefCheck(PrinterUsePrintoutImage, QStringLiteral("Display an image on all printouts (at top right of printouts)")),
          PrefSpin(PrinterImageWidth, QStringLiteral("Image width (pixels)"), 0, 0),
          PrefSpin(PrinterImageHeight, QStringLiteral("Image height (pixels)"), 0, 75),
          PrefCheck(PrinterUseClassBackground, QStringLiteral("Use the class colours as backgrounds on printouts"))},
         [](const TPrefPageSpec& Spec) { return new TPreferencesPrinterFontForm(Spec); }},
        {ReportSettingsPageId,
         QStringLiteral("Printing - Report Settings"),
         {PrefCheck(PrintSpecs, QStringLiteral("Print the drivers' car details")),
          PrefCheck(PrintID1, QStringLiteral("Print ID 1")).ShownWhen(OptionsID1),
          PrefCheck(PrintID3, QStringLiteral("Print ID 3")).ShownWhen(OptionsID3),
          PrefCheck(QualIncludeAll, QStringLiteral("Include all drivers in qualifying lists")),
          PrefCheck(IncludeFastOnGrids, QStringLiteral("Include fastest laps on grids")),
          PrefCheck(SortedGridListingAlways, QStringLiteral("Always print grid listings sorted")),
          PrefCheck(PrintSpeedAndLapTimes, QStringLiteral("Print speed and lap times")),
          PrefCheck(ShowOnlySelectedFrequency, QStringLiteral("Show only the selected frequency")),
          PrefCheck(PrintResultsDSQ, QStringLiteral("Mark disqualified drivers")),
          PrefEdit(PrintResultsTextDSQ, QStringLiteral("Text for disqualified")),
          PrefCheck(PrintResultsBlackFlag, QStringLiteral("Mark black-flagged drivers")),
          PrefEdit(PrintResultsTextBlackFlag, QStringLiteral("Text for black flagged")),
          PrefCheck(PrintResultsTR, QStringLiteral("Mark track records")),
          PrefEdit(PrintResultsTextTR, QStringLiteral("Text for a track record")),
          PrefCheck(PrintResultsFTD, QStringLiteral("Mark the fastest time of the day")),
          PrefEdit(PrintResultsTextFTD, QStringLiteral("Text for the fastest time of the day")),
          PrefCheck(PrintResultsPBD, QStringLiteral("Mark improved personal bests")),
          PrefEdit(PrintResultsTextPBD, QStringLiteral("Text for an improved personal best")),
          PrefCheck(PrintResultsPB, QStringLiteral("Mark personal bests")),
          PrefEdit(PrintResultsTextPB, QStringLiteral("Text for a personal best")),
          PrefCheck(PrintResultsDNF, QStringLiteral("Mark drivers who did not finish")),
          PrefEdit(PrintResultsTextDNF, QStringLiteral("Text for did not finish")),
          PrefLink(QStringLiteral("To change the equivalent options to \"call\" comments"), 221),
          PrefSpin(PrintGridListingsDetailsWidth, QStringLiteral("Width of details on grid listings"), 0, 0),
          PrefLink(QStringLiteral("Frequency Conversion table."), 30)},
         [](const TPrefPageSpec& Spec) { return new TPreferencesPrinterReportSettingsForm(Spec); }},
        {WebFilesPageId,
         QStringLiteral("Printing - Web Files"),
         {PrefCheck(HTMLPrintHeadings, QStringLiteral("Print headings on web pages")),
          PrefEdit(HTMLHeadingURL, QStringLiteral("Link of the headings (URL)")).KeepingCase(),
          PrefCheck(PrinterHTMLShadeSecondRows, QStringLiteral("Shade every second row"))},
         [](const TPrefPageSpec& Spec) { return new TPreferencesPrinterHTMLForm(Spec); }},
    };
}
