#include "kit/tvTranslation.h"

#include "kit/tvCodePage.h"
#include "kit/tvDialogs.h"
#include "kit/tvExceptions.h"
#include "kit/tvSafeWrite.h"
#include "kit/tvTextFile.h"
#include "kit/tvUtilities.h"

#include <QAction>
#include <QCoreApplication>
#include <QEvent>
#include <QFileInfo>
#include <QPointer>
#include <QPushButton>
#include <QHash>
#include <QMenu>
#include <QMenuBar>
#include <QWidget>

#include <algorithm>
#include <numeric>

bool TranslationActive = false;
QStringList NativeTexts;
QStringList TranslatedTexts;

namespace {

QString FileHeader;
QString TableFolder;

const QString EntrySeparator = QStringLiteral("===");
const QString EscapedEquals = QStringLiteral("\\061");  // "=" in the form UnescapeText reads
const QString NumberItemPrefix = QStringLiteral("(NUMBER)");
// The characters of numbers whose items every table starts with.
const QString NumberCharacters = QStringLiteral("0123456789.,");
constexpr int MaxTranslationLength = 999;

QString TablePath() { return JoinPath(TableFolder, LanguageConversionFileName); }

// Case is ignored the same way for every language; the simple case folding keeps the length,
// which lets most entries be passed over on their length alone.
int FindIn(const QStringList& List, const QString& Text)
{
    for (int Index = 0; Index < List.size(); ++Index) {
        const QString& Entry = List.at(Index);
        if (Entry.size() == Text.size() && Entry.compare(Text, Qt::CaseInsensitive) == 0)
            return Index;
    }
    return -1;
}

void AddEntry(const QString& Native, const QString& Translated)
{
    NativeTexts.append(Native);
    TranslatedTexts.append(Translated);
}

// An entry whose texts a plain line cannot carry (a line break, a native text that holds the
// separator or ends in "=", which would move the split) is written as the escape mark and the
// two texts in their one-line form, with every "=" as its numeric escape: the only "===" left
// in such a line is the one the writer put between the texts.
bool NeedsMarkedLine(const QString& Native, const QString& Translated)
{
    const auto HasLineBreak = [](const QString& Text) {
        return Text.contains(QLatin1Char('\r')) || Text.contains(QLatin1Char('\n'));
    };
    return HasLineBreak(Native) || HasLineBreak(Translated) || Native.contains(EntrySeparator) ||
           Native.endsWith(QLatin1Char('=')) || Native.startsWith(EscapeMark);
}

QString LineEscaped(const QString& Text)
{
    return EscapeText(Text).replace(QLatin1Char('='), EscapedEquals);
}

QString EntryLine(const QString& Native, const QString& Translated)
{
    if (NeedsMarkedLine(Native, Translated))
        return EscapeMark + LineEscaped(Native) + EntrySeparator + LineEscaped(Translated);
    return Native + EntrySeparator + Translated;
}

// A line of the file split into its native text and translation; false for a line that holds no
// entry (one whose native text before the separator is empty or "-").
bool SplitEntryLine(const QString& Line, QString& Native, QString& Translated)
{
    const bool Marked = Line.startsWith(EscapeMark);
    const QString Text = Marked ? Line.mid(1) : Line;
    const int Separator = int(Text.indexOf(EntrySeparator));
    Native = Separator < 0 ? Text : Text.left(Separator);
    Translated = Separator < 0 ? QString() : Text.mid(Separator + EntrySeparator.size());
    if (Marked) {
        Native = UnescapeText(Native);
        Translated = UnescapeText(Translated);
    }
    // A line without the separator is a native text with no translation, whatever it holds.
    if (Separator < 0)
        return true;
    Translated.truncate(MaxTranslationLength);
    return !Native.isEmpty() && Native != u"-";
}

// Reads the entries of the file after its header line; throws EInOutError. A native text met
// again (the same without regard to case, as look-ups compare) is dropped, its translation kept
// when the first had none: a table that grew with repeated entries shrinks back on its next save.
void ReadTable(const QString& FileName, QStringList& Natives, QStringList& Translations)
{
    TTextFile File(TTextFile::TTextEncoding::Utf8);
    File.OpenRead(FileName, TFileKind::TextList);
    File.ReadLine();  // the header: the version of the writer
    QHash<QString, int> Seen;
    while (!File.Eof()) {
        QString Native, Translated;
        if (!SplitEntryLine(File.ReadLine(), Native, Translated))
            continue;
        const QString Key = Native.toCaseFolded();
        const auto Found = Seen.constFind(Key);
        if (Found != Seen.cend()) {
            if (Translations.at(*Found).isEmpty())
                Translations[*Found] = Translated;
            continue;
        }
        Seen.insert(Key, int(Natives.size()));
        Natives.append(Native);
        Translations.append(Translated);
    }
    File.Close();
}

} // namespace

void LanguageTranslationSetup(const QString& Header, const QString& Folder)
{
    InstallButtonTranslation();
    TranslationActive = false;
    NativeTexts.clear();
    TranslatedTexts.clear();
    FileHeader = Header;
    TableFolder = Folder;

    QStringList Natives, Translations;
    if (QFileInfo::exists(TablePath())) {
        try {
            ReadTable(TablePath(), Natives, Translations);
        } catch (const EInOutError& Error) {
            PopupError(QStringLiteral("The translation table could not be read, translation stays off:\r\n") +
                       Error.Message());
            return;
        }
    }
    NativeTexts = Natives;
    TranslatedTexts = Translations;
    const bool HasNumberItems = std::any_of(NativeTexts.cbegin(), NativeTexts.cend(), [](const QString& Native) {
        return Native.startsWith(NumberItemPrefix);
    });
    if (!HasNumberItems) {
        for (QChar Character : NumberCharacters)
            AddEntry(NumberItemPrefix + Character, QString());
    }
    TranslationActive = true;
}

void LanguageTranslationSave()
{
    if (!TranslationActive || NativeTexts.isEmpty())
        return;
    // UTF-8, so that a translation in any language is kept.
    SafeWriteTextFile(
        TablePath(),
        [](TTextFile& File) {
            File.WriteLine(FileHeader);
            for (int Index = 0; Index < NativeTexts.size(); ++Index)
                File.WriteLine(EntryLine(NativeTexts.at(Index), TranslatedTexts.value(Index)));
        },
        {}, TTextFile::TTextEncoding::Utf8);
}

void LanguageTranslationShutdown()
{
    if (!TranslationActive)
        return;
    LanguageTranslationSave();
    TranslationActive = false;
    NativeTexts.clear();
    TranslatedTexts.clear();
}

void SortTranslationTable()
{
    QList<int> Order(NativeTexts.size());
    std::iota(Order.begin(), Order.end(), 0);
    QStringList Folded;
    for (const QString& Native : std::as_const(NativeTexts))
        Folded << Native.toCaseFolded();
    std::stable_sort(Order.begin(), Order.end(), [&Folded](int Left, int Right) {
        return QString::localeAwareCompare(Folded.at(Left), Folded.at(Right)) < 0;
    });
    QStringList Natives, Translations;
    for (int Index : std::as_const(Order)) {
        Natives << NativeTexts.at(Index);
        Translations << TranslatedTexts.value(Index);
    }
    NativeTexts = Natives;
    TranslatedTexts = Translations;
}

QString TranslateText(const QString& Text)
{
    if (!TranslationActive || Text.isEmpty())
        return Text;
    // A translated text passes through again unchanged.
    if (FindIn(TranslatedTexts, Text) >= 0)
        return Text;
    const int Index = FindIn(NativeTexts, Text);
    if (Index < 0) {
        AddEntry(Text, QString());
        return Text;
    }
    const QString& Translated = TranslatedTexts.at(Index);
    return Translated.isEmpty() ? Text : Translated;
}

QString TranslateNumber(const QString& Text)
{
    if (!TranslationActive || Text.isEmpty())
        return Text;
    QString Result = Text;
    for (int Position = 0; Position < Result.size(); ++Position) {
        const QString Item = NumberItemPrefix + Text.at(Position);
        const QString Translated = TranslateText(Item);
        if (Translated != Item && !Translated.isEmpty())
            Result[Position] = Translated.at(0);
    }
    return Result;
}

void LanguageTranslationTranslateMenu(QWidget* Form)
{
    if (!TranslationActive || !Form)
        return;
    const auto MenuBars = Form->findChildren<QMenuBar*>();
    for (QMenuBar* MenuBar : MenuBars) {
        const auto Items = MenuBar->actions();
        for (QAction* Item : Items) {
            if (Item->isSeparator() || Item->text() == u"-")
                continue;
            TranslateCaption(Item);
            if (Item->menu())
                TranslateSubMenu(Item->menu());
        }
    }
}

void TranslateSubMenu(QMenu* Item)
{
    if (!Item)
        return;
    const auto SubItems = Item->actions();
    for (QAction* SubItem : SubItems) {
        if (SubItem->menu())
            TranslateSubMenu(SubItem->menu());
        else if (!SubItem->isSeparator())
            TranslateCaption(SubItem);
    }
}

namespace {

// What an item keeps of its caption: the native text, and the translation it was given.
const char NativeCaptionProperty[] = "tvNativeCaption";
const char TranslatedCaptionProperty[] = "tvTranslatedCaption";

// The property that holds an item's caption: a group box's title, else its text.
const char* CaptionPropertyOf(const QObject* Item)
{
    return Item->inherits("QGroupBox") ? "title" : "text";
}

}  // namespace

void TranslateCaption(QObject* Item)
{
    if (!TranslationActive || Item == nullptr)
        return;
    const char* Property = CaptionPropertyOf(Item);
    const QString Caption = Item->property(Property).toString();
    if (Caption.isEmpty())
        return;
    // The caption given last by a translation keeps its native text; any other is the program's
    // own, unless the table knows it as a translation (given before the item kept anything).
    QString Native = Caption;
    if (Item->property(TranslatedCaptionProperty).toString() == Caption)
        Native = Item->property(NativeCaptionProperty).toString();
    else if (const int Index = FindIn(TranslatedTexts, Caption); Index >= 0 && !TranslatedTexts.at(Index).isEmpty())
        Native = NativeTexts.at(Index);
    const QString Translated = TranslateText(Native);
    Item->setProperty(NativeCaptionProperty, Native);
    Item->setProperty(TranslatedCaptionProperty, Translated);
    if (Translated != Caption)
        Item->setProperty(Property, Translated);
}

void ShowNativeCaptions(QObject* Root)
{
    if (Root == nullptr)
        return;
    QList<QObject*> Items = Root->findChildren<QObject*>();
    Items.prepend(Root);
    for (QObject* Item : Items) {
        const QVariant Native = Item->property(NativeCaptionProperty);
        if (!Native.isValid())
            continue;
        const char* Property = CaptionPropertyOf(Item);
        if (Item->property(Property).toString() == Item->property(TranslatedCaptionProperty).toString())
            Item->setProperty(Property, Native);
        Item->setProperty(NativeCaptionProperty, QVariant());
        Item->setProperty(TranslatedCaptionProperty, QVariant());
    }
}

QString NativeCaptionOf(const QObject* Item)
{
    if (Item == nullptr)
        return QString();
    const QString Caption = Item->property(CaptionPropertyOf(Item)).toString();
    const QVariant Native = Item->property(NativeCaptionProperty);
    if (Native.isValid() && Caption == Item->property(TranslatedCaptionProperty).toString())
        return Native.toString();
    return Caption;
}

void SetTranslatedCaption(QObject* Item, const QString& Native)
{
    if (Item == nullptr)
        return;
    Item->setProperty(CaptionPropertyOf(Item), Native);
    TranslateCaption(Item);
}

namespace {

// A button whose caption the filter leaves as its window set it.
const char KeepCaptionProperty[] = "tvKeepCaptionAsSet";

// Gives every push button its translated caption as it is polished, just before it is first
// shown: a plain button of any window or dialog, made before or after translation was switched
// on, is translated as the kit's own buttons are, without its window asking for it.
class TButtonTranslationFilter : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* Watched, QEvent* Event) override
    {
        if (Event->type() == QEvent::Polish && TranslationActive && qobject_cast<QPushButton*>(Watched) != nullptr
            && !Watched->property(KeepCaptionProperty).toBool())
            TranslateCaption(Watched);
        return false;
    }
};

QPointer<TButtonTranslationFilter> ButtonTranslationFilter;

void InstallButtonTranslationAtStart() { InstallButtonTranslation(); }

} // namespace

Q_COREAPP_STARTUP_FUNCTION(InstallButtonTranslationAtStart)

void InstallButtonTranslation()
{
    QCoreApplication* App = QCoreApplication::instance();
    if (App == nullptr || (ButtonTranslationFilter && ButtonTranslationFilter->parent() == App))
        return;
    ButtonTranslationFilter = new TButtonTranslationFilter(App);
    App->installEventFilter(ButtonTranslationFilter);
}

void KeepCaptionAsSet(QObject* Button)
{
    if (Button != nullptr)
        Button->setProperty(KeepCaptionProperty, true);
}
