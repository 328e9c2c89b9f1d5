/*
 * Exercises the translation table held in NativeTexts and TranslatedTexts, two parallel lists
 * where one index pairs a text with its translation. Most tests write LanguageConversion.dat into
 * a temporary folder, load it with LanguageTranslationSetup, look texts up, then compare the lists
 * or the bytes a save leaves behind. A lookup can itself change the table: while translation is
 * on, an unknown text is added with an empty translation, and a save or shutdown writes it out.
 * The lists and TranslationActive are globals, so the fixture resets them after each test.
 */
#include "kit/tvDialogs.h"
#include "kit/tvTranslation.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>

#include <gtest/gtest.h>

namespace {

// The order counts, since tests compare whole lists: the ten digits, then point, then comma.
const QStringList NumberItems = {"(NUMBER)0", "(NUMBER)1", "(NUMBER)2", "(NUMBER)3", "(NUMBER)4", "(NUMBER)5",
                                 "(NUMBER)6", "(NUMBER)7", "(NUMBER)8", "(NUMBER)9", "(NUMBER).", "(NUMBER),"};

class TranslationTest : public TTempAreaTest {
protected:
    void TearDown() override
    {
        // Globals outlive a test, so a loaded table would leak into the next one. They are cleared
        // by hand because LanguageTranslationShutdown would also write the file.
        TranslationActive = false;
        NativeTexts.clear();
        TranslatedTexts.clear();
        TTempAreaTest::TearDown();
    }
    QString TableFile() const { return Path("LanguageConversion.dat"); }
    void WriteTable(const QByteArray& Bytes) const { WriteFileBytes(TableFile(), Bytes); }
    void LoadTable() { LanguageTranslationSetup("2018.2.7", FTemp.path()); }
    // The marker keeps a text that is not in the table apart from one whose translation is still
    // empty. Unlike TranslateText, this search is case-sensitive.
    QString TranslationOf(const QString& Native) const
    {
        const int Index = int(NativeTexts.indexOf(Native));
        return Index < 0 ? QStringLiteral("<absent>") : TranslatedTexts.at(Index);
    }
};

} // namespace

TEST_F(TranslationTest, OffLeavesTextsAlone)
{
    WriteTable("v\r\nCancel===Abbrechen\r\n");
    // LoadTable has not run, so the file exists but translation is off.
    EXPECT_EQ(TranslateText("Cancel"), "Cancel");
    EXPECT_EQ(TranslateNumber("15.5"), "15.5");
    EXPECT_TRUE(NativeTexts.isEmpty());
    // With translation off, neither call may replace the file with the empty table in memory.
    LanguageTranslationSave();
    LanguageTranslationShutdown();
    EXPECT_EQ(ReadFileBytes(TableFile()), "v\r\nCancel===Abbrechen\r\n");
}

TEST_F(TranslationTest, MissingFileGivesTheNumberItems)
{
    LoadTable();
    EXPECT_TRUE(TranslationActive);
    EXPECT_EQ(NativeTexts, NumberItems);
    // Twelve default-constructed strings, which compare equal to empty ones.
    EXPECT_EQ(TranslatedTexts, QStringList(12));

    WriteTable("2018.2.1\r\n");  // a header only does the same
    // Loading again replaces the lists; if it appended, there would be 24 entries here.
    LoadTable();
    EXPECT_EQ(NativeTexts, NumberItems);
}

TEST_F(TranslationTest, ReadsEveryKindOfLine)
{
    const QByteArray Long = "Long===" + QByteArray(1200, 'x') + "\r\n";
    WriteTable("2018.2.1\r\n"
               "Cancel===\r\n"
               "A===B===C\r\n"
               "-===\r\n"
               "===orphan\r\n"
               "Just a native text\r\n"
               "Caf\xe9===Kaffee\n"  // code page text, LF alone
               "(NUMBER)5===x\r\n" +
               Long);
    LoadTable();
    // Two lines leave no entry: the lone "-" and the one with nothing before "===". A line without
    // "===" becomes a native text with an empty translation, and the rest keep their file order.
    EXPECT_EQ(NativeTexts, QStringList({"Cancel", "A", "Just a native text", QString::fromUtf8("Caf\xc3\xa9"),
                                        "(NUMBER)5", "Long"}));
    EXPECT_EQ(TranslationOf("Cancel"), "");
    // The first "===" splits the line; later ones belong to the translation.
    EXPECT_EQ(TranslationOf("A"), "B===C");
    EXPECT_EQ(TranslationOf("Just a native text"), "");
    EXPECT_EQ(TranslationOf(QString::fromUtf8("Caf\xc3\xa9")), "Kaffee");
    // A translation is cut to 999 characters, here from 1200.
    EXPECT_EQ(TranslationOf("Long").size(), 999);
    EXPECT_FALSE(NativeTexts.contains("(NUMBER)0")) << "a table with number items gets no more";
}

TEST_F(TranslationTest, LooksUpWithoutRegardToCaseAndCollectsNewTexts)
{
    WriteTable("v\r\nCancel===Abbrechen\r\nStart race===\r\n");
    LoadTable();
    const int Before = int(NativeTexts.size());

    EXPECT_EQ(TranslateText("cancel"), "Abbrechen");
    EXPECT_EQ(TranslateText("CANCEL"), "Abbrechen");
    EXPECT_EQ(TranslateText("Abbrechen"), "Abbrechen") << "a translation passes through";
    // Translations are matched without regard to case too, and the caller's own spelling comes
    // back. Otherwise a text translated twice would be collected as a new native text.
    EXPECT_EQ(TranslateText("abbrechen"), "abbrechen");
    EXPECT_EQ(TranslateText("Start race"), "Start race") << "no translation yet";
    EXPECT_EQ(TranslateText(""), "");
    EXPECT_EQ(NativeTexts.size(), Before) << "nothing new so far";

    EXPECT_EQ(TranslateText("Next heat"), "Next heat");
    // Matches the entry added just above, so nothing is added; with no translation yet, the
    // caller's capitals are returned.
    EXPECT_EQ(TranslateText("NEXT HEAT"), "NEXT HEAT");
    EXPECT_EQ(TranslateText("Next heat"), "Next heat");
    ASSERT_EQ(NativeTexts.size(), Before + 1) << "a new text is added once";
    EXPECT_EQ(NativeTexts.last(), "Next heat");
    EXPECT_EQ(TranslatedTexts.last(), "");
    EXPECT_EQ(NativeTexts.size(), TranslatedTexts.size());
}

TEST_F(TranslationTest, NumbersAreTranslatedCharacterByCharacter)
{
    LoadTable();
    TranslatedTexts[NativeTexts.indexOf("(NUMBER)5")] = "x";
    TranslatedTexts[NativeTexts.indexOf("(NUMBER),")] = ";;";
    // Characters with an empty translation stay as they are: "1" and "." are kept and each "5"
    // becomes "x".
    EXPECT_EQ(TranslateNumber("15.5"), "1x.x");
    EXPECT_EQ(TranslateNumber("5,55"), "x;xx") << "the first character of a translation";
    EXPECT_EQ(TranslateNumber("-5"), "-x");
    EXPECT_EQ(TranslateNumber(""), "");
    EXPECT_TRUE(NativeTexts.contains("(NUMBER)-")) << "other characters are collected when met";
}

TEST_F(TranslationTest, SaveWritesTheTableAndReadsBackTheSame)
{
    // The one number item keeps the load from adding the other defaults, so the saved file stays
    // short.
    WriteTable("old\r\nCancel===Abbrechen\r\n(NUMBER)1===I\r\n");
    LoadTable();
    TranslateText(QString::fromUtf8("Caf\xc3\xa9 open"));
    TranslateText("First line\r\nSecond line");
    LanguageTranslationSave();

    // UTF-8; the text of two lines stays one entry, on one line of the file.
    EXPECT_EQ(ReadFileBytes(TableFile()), "2018.2.7\r\n"
                                          "Cancel===Abbrechen\r\n"
                                          "(NUMBER)1===I\r\n"
                                          "Caf\xc3\xa9 open===\r\n"
                                          "\x01" "First line\\013\\010Second line===\r\n");
    LoadTable();
    EXPECT_EQ(NativeTexts, QStringList({"Cancel", "(NUMBER)1", QString::fromUtf8("Caf\xc3\xa9 open"),
                                        "First line\r\nSecond line"}));
    EXPECT_EQ(TranslationOf("Cancel"), "Abbrechen");
}

// Written plainly, "Total =" would give "Total ====Celkem =", which splits at the first "===" into
// "Total " and "=Celkem =". Others start with the marker byte, contain line breaks or look like
// escapes already.
TEST_F(TranslationTest, EveryEntryComesBackWholeAndTheTableStopsGrowing)
{
    // Texts a plain line of the file cannot carry, with translations in any language.
    const QList<QPair<QString, QString>> Entries = {
        {"Race 1\nHeat 2", "Wy\u015Bcig 1\r\nBieg 2"},
        {"a === b", "a === b (cs)"},
        {"Total =", "Celkem ="},
        {"x==", "y"},
        {QString(QChar(1)) + "marked", "ok"},
        {"Cancel change", QString::fromUtf8("Anuluj zmian\xc4\x99")},
        {"Start", QString::fromUtf8("\xce\x88\xce\xbd\xce\xb1\xcf\x81\xce\xbe\xce\xb7")},
        {"Finish", QString::fromUtf8("\xd0\xa4\xd0\xb8\xd0\xbd\xd0\xb8\xd1\x88")},
        {"Line\\break\\061", "\\u0041"},
    };
    LoadTable();
    for (const auto& [Native, Translated] : Entries) {
        TranslateText(Native);
        // TranslateText has to come first: it adds the entry whose index is looked up here.
        TranslatedTexts[NativeTexts.indexOf(Native)] = Translated;
    }
    LanguageTranslationSave();
    const QByteArray Saved = ReadFileBytes(TableFile());

    // Each run collects the same texts again: they match, nothing is added, the file stays.
    for (int Run = 0; Run < 3; ++Run) {
        LoadTable();
        for (const auto& [Native, Translated] : Entries)
            EXPECT_EQ(TranslateText(Native), Translated) << Native.toStdString();
        // The first load found no file, so the 12 number items are in the table beside the 9
        // entries.
        EXPECT_EQ(NativeTexts.size(), NumberItems.size() + Entries.size());
        LanguageTranslationShutdown();
        EXPECT_EQ(ReadFileBytes(TableFile()), Saved);
    }
}

TEST_F(TranslationTest, OlderFilesReadAsBeforeAndLoseTheirRepeats)
{
    // Windows-1252 as older versions wrote it, with the repeated lines of a text that had a line
    // break and was collected again on every run.
    WriteTable("2018.2.1\r\n"
               "Anuluj zmian\xea===\r\n"
               "First line\r\n"
               "Second line===\r\n"
               "First line\r\n"
               "Second line===Zweite Zeile\r\n"
               "FIRST LINE===Erste Zeile\r\n"
               "\xa3 price===\xa3 Preis\r\n");
    LoadTable();
    // Repeats merge into the first occurrence without regard to case, keeping its place and
    // spelling, so "FIRST LINE" only supplies a translation. The file has no number items, so they
    // follow at the end.
    EXPECT_EQ(NativeTexts, QStringList({QString::fromUtf8("Anuluj zmian\xc3\xaa"), "First line", "Second line",
                                        QString::fromUtf8("\xc2\xa3 price")}) +
                               NumberItems);
    EXPECT_EQ(TranslationOf("First line"), "Erste Zeile") << "a repeat fills a missing translation";
    EXPECT_EQ(TranslationOf("Second line"), "Zweite Zeile");
    EXPECT_EQ(TranslationOf(QString::fromUtf8("\xc2\xa3 price")), QString::fromUtf8("\xc2\xa3 Preis"));
}

TEST_F(TranslationTest, ShutdownSavesAndSwitchesOff)
{
    LoadTable();
    TranslateText("Results");
    LanguageTranslationShutdown();
    EXPECT_FALSE(TranslationActive);
    EXPECT_TRUE(NativeTexts.isEmpty());
    EXPECT_EQ(TranslateText("Results"), "Results");
    // New texts go behind the number items, so "Results" is the last line.
    EXPECT_TRUE(ReadFileBytes(TableFile()).endsWith("(NUMBER),===\r\nResults===\r\n"));

    // Set-up again reloads the file: what was collected since the last save is gone.
    LoadTable();
    TranslateText("Unsaved");
    LoadTable();
    EXPECT_FALSE(NativeTexts.contains("Unsaved"));
    EXPECT_TRUE(NativeTexts.contains("Results"));
}

TEST_F(TranslationTest, MenuSeparatorIsSkippedWhenReadBack)
{
    WriteTable("v\r\nOpen===\xd6" "ffnen\r\n-===\r\n");
    LoadTable();
    EXPECT_FALSE(NativeTexts.contains("-"));
    EXPECT_EQ(TranslateText("Open"), QString::fromUtf8("\xc3\x96" "ffnen"));
}

TEST_F(TranslationTest, UnreadableTableIsReportedAndLeftAlone)
{
    // The path exists but cannot be opened as a file, unlike a missing table, which loads the
    // defaults and switches translation on.
    ASSERT_TRUE(QDir(FTemp.path()).mkdir("LanguageConversion.dat"));  // a folder cannot be read as the table
    // Has to exist before the load, which is when the error is shown.
    TScriptedDialogs Script;
    LoadTable();
    EXPECT_FALSE(TranslationActive);
    ASSERT_EQ(Script.Count(TDialogKind::Error), 1);
    EXPECT_TRUE(Script.Requests()[0].Text.contains("translation table could not be read"));
    EXPECT_EQ(TranslateText("Cancel"), "Cancel");
    LanguageTranslationShutdown();
    EXPECT_TRUE(QFileInfo(TableFile()).isDir());
}

TEST_F(TranslationTest, MenusTranslateTheirLeafItems)
{
    WriteTable("v\r\n&File===&Datei\r\n&Open===\xd6&ffnen\r\nRecent===Zuletzt\r\nClear===Leeren\r\n");
    LoadTable();
    QMainWindow Form;
    QMenu* File = Form.menuBar()->addMenu("&File");
    QAction* Open = File->addAction("&Open");
    File->addSeparator();
    QMenu* Recent = File->addMenu("Recent");
    QAction* Clear = Recent->addAction("Clear");
    QMenu* Help = Form.menuBar()->addMenu("&Help");

    // The walk enters "Recent" and translates "Clear", yet leaves the caption "Recent" although
    // the table has an entry for it. "&Help" has none, so it is collected, ampersand included.
    LanguageTranslationTranslateMenu(&Form);
    EXPECT_EQ(File->title(), "&Datei");
    EXPECT_EQ(Open->text(), QString::fromUtf8("\xc3\x96&ffnen"));
    EXPECT_EQ(Recent->title(), "Recent") << "a sub-menu keeps its own caption";
    EXPECT_EQ(Clear->text(), "Leeren");
    EXPECT_EQ(Help->title(), "&Help");
    EXPECT_TRUE(NativeTexts.contains("&Help"));
    // A separator has no text and must not be collected as an empty entry.
    EXPECT_FALSE(NativeTexts.contains(""));

    TranslationActive = false;
    Help->setTitle("&Hilfe?");
    LanguageTranslationTranslateMenu(&Form);
    EXPECT_EQ(Help->title(), "&Hilfe?") << "nothing while translation is off";
}
