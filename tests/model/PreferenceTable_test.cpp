/*
 * Checks the table from PreferenceRows() against the TPreferences record it describes.
 * Value(Prefs) returns an address, so the tests compare pointers with the record's own members
 * rather than contents. The first test fixes the order of the rows; the later ones check where the
 * rows lead, the rules tied to their note bits, and the passwords and values kept outside the
 * record.
 */
#include "model/Preferences.h"

#include <gtest/gtest.h>

#include <QStringList>

namespace {

// -1, 0 or 1 as dotted version a is older than, equal to or newer than b.
int CompareDotted(const QString& a, const QString& b)
{
    const QStringList A = a.split(u'.'), B = b.split(u'.');
    // Runs to the longer of the two lists. value(i) gives an empty string past the end, which
    // toInt() turns into 0, so 6.1 equals 6.1.0. Parts compare as numbers, so 6.10 is newer than
    // 6.9.
    for (int i = 0; i < std::max(A.size(), B.size()); ++i) {
        const int x = A.value(i).toInt(), y = B.value(i).toInt();
        if (x != y)
            return x < y ? -1 : 1;
    }
    return 0;
}

// Returns the first row with this name, or null if there is none; a name carried by two rows needs
// its own loop over the table.
const TPreferenceRow* FindRow(const char* Name)
{
    for (const TPreferenceRow& Row : PreferenceRows())
        if (qstrcmp(Row.Name, Name) == 0)
            return &Row;
    return nullptr;
}

} // namespace

TEST(PreferenceTable, BaseBlockFirstThenRowsInVersionOrder)
{
    const auto& Rows = PreferenceRows();
    ASSERT_FALSE(Rows.empty());
    // Steps over the base block. i ends on the first row outside it, and the size check below must
    // pass before Rows[i] is read.
    size_t i = 0;
    while (i < Rows.size() && Rows[i].InBaseBlock())
        ++i;
    ASSERT_LT(i, Rows.size());
    EXPECT_STREQ(Rows[i].Key, "MultipleMonitorsSimpleRace");
    QString Previous = QString::fromLatin1(Rows[i].Version);
    for (; i < Rows.size(); ++i) {
        const TPreferenceRow& Row = Rows[i];
        ASSERT_FALSE(Row.InBaseBlock()) << Row.Name << " " << (Row.Key ? Row.Key : "");
        const QString Version = QString::fromLatin1(Row.Version);
        // The two master/slave sync rows carry an older version than the rows around them.
        if (QByteArray(Row.Name).startsWith("MasterSlaveSync"))
            continue;
        // Equal versions pass. A skipped row never becomes Previous, so the row after it is
        // measured against the last one that was compared.
        EXPECT_GE(CompareDotted(Version, Previous), 0) << Row.Name << " " << (Row.Key ? Row.Key : "");
        Previous = Version;
    }
    EXPECT_STREQ(Rows.back().Name, "LocalFTPPassword");
    EXPECT_EQ(Rows.back().RowType, TPrefRowType::Outside);
}

TEST(PreferenceTable, RowsReachTheFieldsTheyCarry)
{
    TPreferences Prefs;
    struct TCase {
        const char* Name;
        const void* Field;
        TPrefKind Kind;
    };
    const TCase Cases[] = {
        {"RaceInputMethod", &Prefs.RaceInputMethod, TPrefKind::Char},
        {"HTMLQualify", &Prefs.HTMLQualify, TPrefKind::Char},
        {"GapBetweenRounds[2]", &Prefs.GapBetweenRounds[2], TPrefKind::Word},
        {"PrintRaceInfo.Name", &Prefs.PrintRaceInfo.Name, TPrefKind::Text},
        {"RaceStartDescriptions[6].Description", &Prefs.RaceStartDescriptions[6].Description, TPrefKind::Text},
        {"DescriptionID2Codes[37]", &Prefs.DescriptionID2Codes[37], TPrefKind::Text},
        {"ProgramFont", &Prefs.ProgramFont, TPrefKind::Font},
        {"DpsPSMth", &Prefs.DpsPSMth, TPrefKind::ListChar},
        {"WavCallResultsOpen[2]", &Prefs.WavCallResultsOpen[2], TPrefKind::Speech},
        {"TransponderColourName", &Prefs.TransponderColourName, TPrefKind::TextLines},
        {"ExitPracticePassword", &Prefs.ExitPracticePassword, TPrefKind::ScrambledText},
    };
    for (const TCase& Case : Cases) {
        const TPreferenceRow* Row = FindRow(Case.Name);
        ASSERT_NE(Row, nullptr) << Case.Name;
        EXPECT_EQ(Row->RowType, TPrefRowType::Field) << Case.Name;
        EXPECT_EQ(Row->Kind, Case.Kind) << Case.Name;
        // Comparing addresses catches a row wired to a neighbouring field of the same kind, which
        // comparing default contents could miss.
        EXPECT_EQ(Row->Value(Prefs), Case.Field) << Case.Name;
    }
    // A field carried by two rows.
    int Rows = 0;
    for (const TPreferenceRow& Row : PreferenceRows())
        if (qstrcmp(Row.Name, "UserDefinedReports") == 0) {
            EXPECT_EQ(Row.Value(Prefs), &Prefs.UserDefinedReports);
            ++Rows;
        }
    EXPECT_EQ(Rows, 2);
}

TEST(PreferenceTable, KeysNotesAndPlaceholders)
{
    TPreferences Prefs;
    int DescriptionEnds = 0;
    for (const TPreferenceRow& Row : PreferenceRows()) {
        if (Row.Notes & PrefPadKey) {
            ASSERT_TRUE(Row.HasComment());
            EXPECT_LE(qstrlen(Row.Key), 26u) << Row.Key;
        }
        if (Row.Notes & PrefDescriptionEnd) {
            EXPECT_STREQ(Row.Name, "Description");
            ++DescriptionEnds;
        }
        if (Row.RowType == TPrefRowType::Placeholder) {
            // The inequality of two truth values demands exactly one source: a fixed value or a
            // copied field, but not both.
            EXPECT_TRUE((Row.PlaceholderValue != nullptr) != (Row.CopiedValue != nullptr)) << Row.Key;
        }
    }
    EXPECT_EQ(DescriptionEnds, 1);

    // Rows written without a comment line: the fonts, for one.
    EXPECT_FALSE(FindRow("PrinterFontDefault")->HasComment());
    EXPECT_TRUE(FindRow("RaceInputMethod")->Notes & PrefRuleD);
    EXPECT_TRUE(FindRow("DescriptionID2Codes[27]")->Notes & PrefRuleJ);

    // The old "WavError" entry is written as a copy of the default-lap sound.
    for (const TPreferenceRow& Row : PreferenceRows())
        if (Row.Key && qstrcmp(Row.Key, "WavError") == 0) {
            EXPECT_EQ(Row.CopiedValue(Prefs), &Prefs.WavDefaultLapRegistered);
        }
}

TEST(PreferenceTable, PasswordsAndOutsideValues)
{
    TPreferences Prefs;
    QStringList Secrets;
    for (const TPreferenceRow& Row : PreferenceRows()) {
        if (Row.Notes & PrefSecret) {
            Secrets << QString::fromLatin1(Row.Name);
            EXPECT_EQ(Row.Kind, TPrefKind::Text) << Row.Name;
        }
        if (Row.RowType == TPrefRowType::Outside) {
            // The club server's account lives in the FTP component, whatever the record.
            TPreferences Other;
            ASSERT_NE(Row.Value(Prefs), nullptr);
            // Two different records giving the same address show that the value is a member of
            // neither.
            EXPECT_EQ(Row.Value(Prefs), Row.Value(Other)) << Row.Name;
        }
    }
    // The list is compared in table order, so adding, removing or moving a secret row means
    // changing it here. ExitPracticePassword is not in it: its kind is ScrambledText, and secret
    // rows must be Text.
    EXPECT_EQ(Secrets, QStringList({"HTMLCreateWebFilesPassword", "OnlineEntriesPassword", "OnlineEntriesSMTPPassword",
                                    "HTMLviaEmailSMTPPassword", "LocalFTPPassword"}));
}
