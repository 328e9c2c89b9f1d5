#include "kit/tvTranslation.h"

#include "kit/tvDialogs.h"
#include "kit/tvExceptions.h"
#include "kit/tvSafeWrite.h"
#include "kit/tvTextFile.h"
#include "kit/tvUtilities.h"

#include <QAction>
#include <QFileInfo>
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

// Reads the entries of the file after its header line; throws EInOutError.
void ReadTable(const QString& FileName, QStringList& Natives, QStringList& Translations)
{
    TTextFile File;
    File.OpenRead(FileName);
    File.ReadLine();  // the header: the version of the writer
    while (!File.Eof()) {
        const QString Line = File.ReadLine();
        const int Separator = Line.indexOf(EntrySeparator);
        if (Separator < 0) {
            Natives.append(Line);
            Translations.append(QString());
            continue;
        }
        const QString Native = Line.left(Separator);
        if (Native.isEmpty() || Native == u"-")
            continue;
        Natives.append(Native);
        Translations.append(Line.mid(Separator + EntrySeparator.size(), MaxTranslationLength));
    }
    File.Close();
}

} // namespace

void LanguageTranslationSetup(const QString& Header, const QString& Folder)
{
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
    SafeWriteTextFile(TablePath(), [](TTextFile& File) {
        File.WriteLine(FileHeader);
        for (int Index = 0; Index < NativeTexts.size(); ++Index) {
            // A text that holds line breaks becomes several lines, each read back as an entry.
            QString Entry = NativeTexts.at(Index) + EntrySeparator + TranslatedTexts.value(Index);
            Entry.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
            Entry.replace(u'\r', u'\n');
            for (const QString& Line : Entry.split(u'\n'))
                File.WriteLine(Line);
        }
    });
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
            Item->setText(TranslateText(Item->text()));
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
            SubItem->setText(TranslateText(SubItem->text()));
    }
}
