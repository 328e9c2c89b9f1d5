/*
 * Checks the small text helpers for data lines and for output: comma lists, section ends, name
 * matching, durations, times of day, numbers and file error reports. Most tests compare a table of
 * inputs with exact texts, padding included, since blanks are part of the result. Tests using the
 * fixture have live preferences and recorded notices and dialogs; the plain ones run without any
 * settings. The file error test is a sequence in which each call sets a shared state letter that
 * is checked before the next call.
 */
#include "model/DataLinesAndTexts.h"

#include "kit/tvExceptions.h"
#include "kit/tvTextFile.h"
#include "kit/tvUtilities.h"
#include "model/MeetingStateTest.h"

#include <gtest/gtest.h>

namespace {

using TDataLinesAndTextsTest = TMeetingStateTest;

TEST(DataLinesAndTexts, PrepareCommaTextKeepsAFinalEmptyItem)
{
    // Just the blank after a final comma is put in quotes. A blank alone, a comma alone, or a list
    // ending in a real item stays as it is.
    EXPECT_EQ(PrepareCommaText(QStringLiteral("0,0, ")), QStringLiteral("0,0,\" \""));
    EXPECT_EQ(PrepareCommaText(QStringLiteral(", ")), QStringLiteral(",\" \""));
    EXPECT_EQ(PrepareCommaText(QStringLiteral("0,0,A")), QStringLiteral("0,0,A"));
    EXPECT_EQ(PrepareCommaText(QStringLiteral(" ")), QStringLiteral(" "));
    EXPECT_EQ(PrepareCommaText(QStringLiteral(",")), QStringLiteral(","));
}

TEST(DataLinesAndTexts, TrimUpperAndRaceMethods)
{
    EXPECT_EQ(TrimUpper(QStringLiteral("  Touring a \t")), QStringLiteral("TOURING A"));
    EXPECT_EQ(RaceMethodDescription(QLatin1Char('P')), QStringLiteral("Bump Ups"));
    EXPECT_EQ(RaceMethodDescription(QLatin1Char('E')), QStringLiteral("Enduro"));
    // A letter without a description gives an empty text, not an error.
    EXPECT_TRUE(RaceMethodDescription(QLatin1Char('f')).isEmpty());
    EXPECT_TRUE(RaceMethodDescription(QLatin1Char('X')).isEmpty());
}

// The in-place comparison answers as comparing the upper-case copies would, also for letters whose
// upper case is another length or plain ASCII.
TEST(DataLinesAndTexts, MatchingATrimmedUpperCaseNameAsTheCopiesWould)
{
    // The sharp s becomes SS in upper case, so the text grows by a letter, and the dotless i
    // becomes a plain I. The brace and the bracket differ by the same bit as a small and a capital
    // letter, so a comparison that just ignored that bit would wrongly match them.
    const char16_t* Texts[] = {u"Alice Brown", u"  alice brown\t", u"ALICE BROWN", u"Alice Brow", u"Alice Browne",
                               u"Stra\u00DFe", u"STRASSE", u"strasse", u"\u0131van", u"IVAN", u"\u00E9lise",
                               u"\u00C9LISE", u"", u"   ", u"a{b", u"A[B"};
    for (const char16_t* A : Texts)
        for (const char16_t* B : Texts) {
            // Each of the 16 texts meets every other and itself, 256 pairs. The second argument
            // has to be trimmed and in upper case already; the first is taken raw.
            const QString Text = QString::fromUtf16(A);
            const QString Upper = TrimUpper(QString::fromUtf16(B));
            EXPECT_EQ(MatchesTrimUpper(Text, Upper), TrimUpper(Text) == Upper)
                << Text.toStdString() << " / " << Upper.toStdString();
        }
}

TEST_F(TDataLinesAndTextsTest, EndLinesFollowTheSettings)
{
    EXPECT_TRUE(IsEndOfSection(QStringLiteral("##_##")));
    EXPECT_TRUE(IsEndOfSection(QStringLiteral("  ##_##\t")));
    // Blanks around the marker are ignored, but a marker followed by data is not an end line.
    EXPECT_FALSE(IsEndOfSection(QStringLiteral("##_##3,7")));
    EXPECT_FALSE(IsEndOfSection(QString()));
    // The second marker is accepted in addition to the first, so files with either one can be
    // read, while a single marker is used for writing.
    EndOfSectionRead2 = QStringLiteral("[END]");
    EndOfSectionWrite = QStringLiteral("[END]");
    EXPECT_TRUE(IsEndOfSection(QStringLiteral("[END]")));
    EXPECT_TRUE(IsEndOfSection(QStringLiteral("##_##")));
    EXPECT_EQ(GetEndOfSectionMarker(), QStringLiteral("[END]"));
}

TEST_F(TDataLinesAndTextsTest, StartMethodsAreLookedUpByKey)
{
    const auto& Starts = LivePreferences->RaceStartDescriptions;
    EXPECT_EQ(GetDescriptionByKey(Starts, 7, QLatin1Char('R')), QStringLiteral("Rolling Start"));
    EXPECT_EQ(GetDescriptionByKey(Starts, 7, QLatin1Char('D')), QStringLiteral("(default)"));
    // Key D is found with 7 and not with 6: the number limits how far the list is searched.
    EXPECT_TRUE(GetDescriptionByKey(Starts, 6, QLatin1Char('D')).isEmpty());
    EXPECT_TRUE(GetDescriptionByKey(Starts, 7, QLatin1Char('X')).isEmpty());
}

TEST_F(TDataLinesAndTextsTest, TrackLayoutsBeyondTheListAreCleared)
{
    LivePreferences->TrackLayout.SetValue(1, QStringLiteral("Club"));
    LivePreferences->TrackLayout.SetValue(2, QStringLiteral("National"));
    // Zero stands for no layout and is valid, so it passes without a notice.
    EXPECT_EQ(ValidateTrackLayouts(0), 0);
    EXPECT_EQ(ValidateTrackLayouts(2), 2);
    EXPECT_TRUE(Notices.empty());
    // Two layouts have names, so 3 lies beyond them: the result is 0 and the user is told.
    EXPECT_EQ(ValidateTrackLayouts(3), 0);
    ASSERT_EQ(Notices.size(), 1u);
    EXPECT_EQ(Notices[0].second, QStringLiteral("Invalid Track Layout (3) - set to zero"));
}

}  // namespace

namespace {

QString Duration(int64_t Milliseconds, char Style)
{
    // Starts with a text no style produces, so a call that left it alone would fail the
    // comparison.
    QString Text = QStringLiteral("unchanged");
    FormatDuration(Milliseconds, QLatin1Char(Style), Text);
    return Text;
}

} // namespace

TEST_F(TDataLinesAndTextsTest, DurationsInEveryStyle)
{
    // Style U takes its unit words from these settings; the other styles use fixed letters.
    LivePreferences->WavMinutes.SpeechText = QStringLiteral("minutes");
    LivePreferences->WavSeconds.SpeechText = QStringLiteral("seconds");
    LivePreferences->WavHours.SpeechText = QStringLiteral("hours");
    struct TCase {
        int64_t Milliseconds;
        char Style;
        const char* Text;
    };
    // 3723004 ms is 1 hour (3600000), 2 minutes (120000) and 3.004 seconds. Styles S and F fill a
    // minute-and-second text to 11 characters, S from the left and F from the right. Style U sets
    // the last thousandth apart, so 5.432 becomes "5.43 2", and leaves out hours or minutes that
    // are zero. An unknown letter such as Y formats like a blank, and a negative duration gives
    // question marks.
    const TCase Cases[] = {
        {0, ' ', "0m0.000s"},
        {0, 'C', "0m0s"},
        {0, 'S', "  0m 0.000s"},
        {0, 'P', "  0m 0.000s"},
        {0, 'F', "0m0.000s   "},
        {0, 'U', "0.00 0 seconds"},
        {-1, ' ', "???"},
        {-1, 'S', "???"},
        {65432, ' ', "1m5.432s"},
        {65432, 'Y', "1m5.432s"},
        {65432, 'C', "1m5s"},
        {65432, 'P', "  1m 5.432s"},
        {65432, 'S', "  1m 5.432s"},
        {65432, 's', "  1m 5.432s"},     // the letter counts in upper case
        {65432, 'F', "1m5.432s   "},
        {65432, 'U', "1 minutes 5.43 2 seconds"},
        {600000, 'S', " 10m 0.000s"},
        {600000, 'F', "10m0.000s  "},
        {3723004, ' ', "1h2m3.004s"},
        {3723004, 'P', "  1h2m 3.004s"},
        {3723004, 'C', "1h2m3s"},
        {3723004, 'U', "1 hours 2 minutes 3.00 4 seconds"},
        {3600000, 'U', "1 hours 0.00 0 seconds"},
    };
    for (const TCase& Case : Cases) {
        SCOPED_TRACE(testing::Message() << Case.Milliseconds << " '" << Case.Style << "'");
        EXPECT_EQ(Duration(Case.Milliseconds, Case.Style), QString::fromLatin1(Case.Text));
    }
}

TEST(DataLinesAndTexts, DurationWithoutSettingsSpeaksNoWords)
{
    // This test depends on no preferences being set, so it stops if another test left the pointer
    // behind.
    ASSERT_EQ(LivePreferences, nullptr);
    // The missing words become empty, but the blanks around them stay, which explains the two
    // blanks after the 1 and the one at the end.
    EXPECT_EQ(Duration(65432, 'U'), QStringLiteral("1  5.43 2 "));
    EXPECT_EQ(Duration(65432, ' '), QStringLiteral("1m5.432s"));
}

TEST(DataLinesAndTexts, TimesOfDay)
{
    // With Wrap, whole days are taken off: 25 hours read 1:00, and 25:00 without it. A 24-hour
    // text ends in a blank where the 12-hour one has am or pm.
    struct TCase {
        bool WithSeconds;
        bool TwelveHour;
        bool Wrap;
        double Seconds;
        const char* Text;
    };
    // Without seconds the time is cut to the minute, so 3599.6 reads 0:59. With seconds it is
    // rounded before days are taken off: 86399.7 becomes 86400, wraps to 0 and reads 12:00:00 am.
    const TCase Cases[] = {
        {false, false, true, 9 * 3600 + 5 * 60 + 59, "9:05 "},
        {true, false, true, 9 * 3600 + 5 * 60 + 7, "9:05:07 "},
        {false, true, true, 0, "12:00 am"},
        {false, true, true, 12 * 3600, "12:00 pm"},
        {false, true, true, 13 * 3600 + 30 * 60, "1:30 pm"},
        {false, true, false, 46800, "1:00 pm"},
        {false, true, false, 43200, "12:00 pm"},
        {false, false, true, 25 * 3600, "1:00 "},
        {false, false, false, 25 * 3600, "25:00 "},
        {false, true, true, 90000, "1:00 am"},
        // Shown to the second the time is rounded whole, so it never reads 0:59:60.
        {true, false, false, 3599.6, "1:00:00 "},
        {true, false, false, 3599.4, "0:59:59 "},
        {false, false, false, 3599.6, "0:59 "},
        {true, true, true, 86399.7, "12:00:00 am"},
        {false, false, true, -1, "???"},
        {true, true, true, -0.5, "???"},
    };
    for (const TCase& Case : Cases) {
        SCOPED_TRACE(Case.Seconds);
        EXPECT_EQ(FormatTimeOfDay(Case.WithSeconds, Case.TwelveHour, Case.Wrap, Case.Seconds), QString::fromLatin1(Case.Text));
    }
}

TEST(DataLinesAndTexts, SecondsNumbersAndOrdinals)
{
    // With true, whole seconds lose their decimals but keep six characters by trailing blanks, and
    // zero or less reads N/A. With false, zero is an ordinary value and three decimals are shown.
    EXPECT_EQ(FormatSeconds(true, 12.0), QStringLiteral("12    "));
    EXPECT_EQ(FormatSeconds(true, 12.5), QStringLiteral("12.500"));
    EXPECT_EQ(FormatSeconds(false, 12.0), QStringLiteral("12.000"));
    EXPECT_EQ(FormatSeconds(false, 1.25), QStringLiteral(" 1.250"));
    // Six characters is a minimum width: 123.4567 is rounded to three decimals and takes seven.
    EXPECT_EQ(FormatSeconds(false, 123.4567), QStringLiteral("123.457"));
    EXPECT_EQ(FormatSeconds(true, 0), QStringLiteral("N/A   "));
    EXPECT_EQ(FormatSeconds(true, -3), QStringLiteral("N/A   "));
    EXPECT_EQ(FormatSeconds(false, 0), QStringLiteral(" 0.000"));

    EXPECT_EQ(RightAlignNumber(42, 5), QStringLiteral("   42"));
    // A number too long for its width loses digits on the left, so callers must ask for enough
    // room to keep the value.
    EXPECT_EQ(RightAlignNumber(123456, 3), QStringLiteral("456"));
    EXPECT_EQ(RightAlignNumber(-7, 4), QStringLiteral("  -7"));
    EXPECT_EQ(RightAlignNumber(5, 0), QString());
    // Asking for 20 characters gives fewer, so the padding has an upper limit.
    EXPECT_EQ(RightAlignNumber(5, 20), QStringLiteral("            5"));

    // The last two digits decide first: 11, 12 and 13 take th, hence 111th and 311th. Otherwise
    // the last digit counts, as in 101st and 1002nd.
    const std::pair<int, const char*> Ordinals[] = {{1, "st"}, {2, "nd"}, {3, "rd"}, {4, "th"}, {11, "th"},
                                                    {12, "th"}, {13, "th"}, {21, "st"}, {22, "nd"}, {23, "rd"},
                                                    {0, "th"}, {10, "th"}, {101, "st"}, {111, "th"}, {112, "th"},
                                                    {113, "th"}, {121, "st"}, {311, "th"}, {1002, "nd"}};
    for (const auto& [Number, Suffix] : Ordinals) {
        SCOPED_TRACE(int(Number));
        EXPECT_EQ(GetOrdinalSuffix(Number), QString::fromLatin1(Suffix));
    }
}

TEST_F(TDataLinesAndTextsTest, FileErrorsOfARealMissingFile)
{
    const QString Missing = Path(QStringLiteral("Entries Data.dat"));
    // Declared outside the try block because the caught error ends with its handler, while the
    // calls below still need a pointer to it.
    EInOutError Failure(QString{});
    try {
        TTextFile File;
        File.OpenRead(Missing, TFileKind::Entries);
        FAIL() << "the file opened";
    } catch (const EInOutError& Error) {
        Failure = Error;
    }
    EXPECT_EQ(Failure.Code(), IO_FILE_NOT_FOUND);

    // A missing file that may be missing: no dialog.
    CheckIOError(QStringLiteral("Reading entries"), IO_FILE_NOT_FOUND, &Failure);
    // The state letter is > for a tolerated failure, A for one that was reported, and blank for
    // none.
    EXPECT_EQ(IOState, QChar(u'>'));
    EXPECT_TRUE(Dialogs.Requests().isEmpty());

    // The same when nothing is tolerated: the error dialog.
    CheckIOError(QStringLiteral("Reading entries"), 0, &Failure);
    // The same failure as before; just the tolerated code has changed from file-not-found to 0.
    EXPECT_EQ(IOState, QChar(u'A'));
    ASSERT_EQ(Dialogs.Count(TDialogKind::Error), 1);
    EXPECT_EQ(Dialogs.Requests().last().Text,
              QStringLiteral("I/O error - Task: Reading entries Error: ") + IOErrorText(IO_FILE_NOT_FOUND));

    // No failure: blank.
    CheckIOError(QStringLiteral("Reading entries"), IO_FILE_NOT_FOUND);
    // Without a failure passed in, the code given is merely the one to tolerate, so nothing is
    // reported.
    EXPECT_EQ(IOState, QChar(u' '));

    // "###": the caller hands over the result it read; even the missing file is an error then.
    CheckIOError(QStringLiteral("###Reading entries"), IO_FILE_NOT_FOUND);
    EXPECT_EQ(IOState, QChar(u'A'));
    ASSERT_EQ(Dialogs.Count(TDialogKind::Error), 2);
    // The leading ### is a signal to the routine and does not appear in the message.
    EXPECT_EQ(Dialogs.Requests().last().Text,
              QStringLiteral("I/O error - Task: Reading entries Error: ") + IOErrorText(IO_FILE_NOT_FOUND));
    CheckIOError(QStringLiteral("###Reading entries"), 0);
    EXPECT_EQ(IOState, QChar(u' '));
    // A result of 0 after ### means success, so the count stays at the two errors shown before.
    EXPECT_EQ(Dialogs.Count(TDialogKind::Error), 2);

    // A missing folder is another result.
    int FolderCode = 0;
    try {
        TTextFile File;
        File.OpenRead(Path(QStringLiteral("No Folder/Entries Data.dat")), TFileKind::Entries);
    } catch (const EInOutError& Error) {
        FolderCode = Error.Code();
    }
    // The system reports a missing file and a missing folder alike when opening, so the folder has
    // to be told apart separately. A caller that tolerates a missing file does not thereby
    // tolerate a missing folder.
    EXPECT_EQ(FolderCode, IO_PATH_NOT_FOUND);
}
