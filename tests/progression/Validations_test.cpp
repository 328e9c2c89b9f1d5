/*
 * Checks which ID2 codes are accepted for a driver, what replaces a bad one and how each code maps
 * to a description slot. TScriptedDialogs records the messages raised on the way, so the first
 * test compares the returned character and the growing request list together. The second test pins
 * the slot numbers that the descriptions are stored under.
 */
#include "kit/tvDialogs.h"
#include "model/Preferences.h"
#include "model/Validations.h"

#include <gtest/gtest.h>

TEST(ValidateID2Value, CodesAndTheirDescriptions)
{
    TScriptedDialogs Dialogs;
    TPreferences Prefs;
    Prefs.DescriptionID2 = QStringLiteral("Status");

    // A described code passes untouched.
    EXPECT_EQ(ValidateID2Value(QLatin1Char('M'), QStringLiteral("driver: Ann"), Prefs), QLatin1Char('M'));
    EXPECT_EQ(ValidateID2Value(QLatin1Char(' '), QStringLiteral("driver: Ann"), Prefs), QLatin1Char(' '));
    EXPECT_TRUE(Dialogs.Requests().isEmpty());

    // A letter outside the codes becomes a blank.
    EXPECT_EQ(ValidateID2Value(QLatin1Char('m'), QStringLiteral("driver: Bob"), Prefs), QLatin1Char(' '));
    ASSERT_EQ(Dialogs.Requests().size(), 1);
    EXPECT_EQ(Dialogs.Requests()[0].Kind, TDialogKind::Error);
    EXPECT_EQ(Dialogs.Requests()[0].Text, QStringLiteral("Invalid ID2 (\"Status\") for driver: Bob\r\nm"
                                                         "Expected A..Z 0..9 or blank - value set to <blank>"));

    // A code without a description gets a stand-in, with message 44.
    EXPECT_EQ(ValidateID2Value(QLatin1Char('7'), QStringLiteral("driver: Cy"), Prefs), QLatin1Char('7'));
    // Digits follow the blank, which is 27, so '0' is 28 and '7' is 28 + 7 = 35. The substitute
    // description is the code itself in double quotes.
    EXPECT_EQ(Prefs.DescriptionID2Codes[35], QStringLiteral("\"7\""));
    ASSERT_EQ(Dialogs.Requests().size(), 2);
    EXPECT_EQ(Dialogs.Requests()[1].Kind, TDialogKind::Warning);
    EXPECT_TRUE(Dialogs.Requests()[1].Text.startsWith(QStringLiteral("Value for ID2  (\"Status\") for driver: Cy\r\n7\r\n"
                                                                      "NO description found for this value, \"dummy\"")));
    // The description written by the first call now counts, so the same code raises no second
    // warning and the count stays at 2.
    EXPECT_EQ(ValidateID2Value(QLatin1Char('7'), QStringLiteral("driver: Cy"), Prefs), QLatin1Char('7'));
    EXPECT_EQ(Dialogs.Requests().size(), 2);
}

TEST(ValidateID2Value, CodeIndexes)
{
    EXPECT_EQ(ID2CodeIndex(QLatin1Char('A')), 1);
    EXPECT_EQ(ID2CodeIndex(QLatin1Char('Z')), 26);
    EXPECT_EQ(ID2CodeIndex(QLatin1Char(' ')), 27);
    EXPECT_EQ(ID2CodeIndex(QLatin1Char('0')), 28);
    EXPECT_EQ(ID2CodeIndex(QLatin1Char('9')), 37);
    // Index 0 means "not a code": lower case is not folded to upper case, and a null character
    // gets the same answer.
    EXPECT_EQ(ID2CodeIndex(QLatin1Char('a')), 0);
    EXPECT_EQ(ID2CodeIndex(QChar()), 0);
}
