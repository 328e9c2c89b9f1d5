/*
 * Small text and lookup helpers are checked here: quoting of comma text, trimming, descriptions by
 * key, section end markers and track layout numbers. The first two tests need no meeting state;
 * the others use the fixture's preferences and, for a rejected layout, the notices it collects.
 */
#include "model/MeetingStateHelpers.h"

#include "model/MeetingStateTest.h"

#include <gtest/gtest.h>

namespace {

using TMeetingHelpersTest = TMeetingStateTest;

TEST(MeetingStateHelpers, PrepareCommaTextKeepsAFinalEmptyItem)
{
    // A blank last item is quoted only when a comma stands before it. A lone blank, or a comma
    // with nothing after it, is left as it was.
    EXPECT_EQ(PrepareCommaText(QStringLiteral("0,0, ")), QStringLiteral("0,0,\" \""));
    EXPECT_EQ(PrepareCommaText(QStringLiteral(", ")), QStringLiteral(",\" \""));
    EXPECT_EQ(PrepareCommaText(QStringLiteral("0,0,A")), QStringLiteral("0,0,A"));
    EXPECT_EQ(PrepareCommaText(QStringLiteral(" ")), QStringLiteral(" "));
    EXPECT_EQ(PrepareCommaText(QStringLiteral(",")), QStringLiteral(","));
}

TEST(MeetingStateHelpers, TrimUpperAndRaceMethods)
{
    EXPECT_EQ(TrimUpper(QStringLiteral("  Touring a \t")), QStringLiteral("TOURING A"));
    EXPECT_EQ(RaceMethodDescription(QLatin1Char('P')), QStringLiteral("Bump Ups"));
    EXPECT_EQ(RaceMethodDescription(QLatin1Char('E')), QStringLiteral("Enduro"));
    // A letter without a description gives empty text, not some default method.
    EXPECT_TRUE(RaceMethodDescription(QLatin1Char('f')).isEmpty());
    EXPECT_TRUE(RaceMethodDescription(QLatin1Char('X')).isEmpty());
}

TEST_F(TMeetingHelpersTest, EndLinesFollowTheSettings)
{
    EXPECT_TRUE(IsEndOfSection(QStringLiteral("##_##")));
    // Blanks and tabs around the marker are ignored, but text after it, as in ##_##3,7, makes the
    // line something else than a section end.
    EXPECT_TRUE(IsEndOfSection(QStringLiteral("  ##_##\t")));
    EXPECT_FALSE(IsEndOfSection(QStringLiteral("##_##3,7")));
    EXPECT_FALSE(IsEndOfSection(QString()));
    // The second read marker is accepted beside the usual one, so sections ended either way can be
    // read. Only the write marker changes what GetEndOfSectionMarker returns.
    EndOfSectionRead2 = QStringLiteral("[END]");
    EndOfSectionWrite = QStringLiteral("[END]");
    EXPECT_TRUE(IsEndOfSection(QStringLiteral("[END]")));
    EXPECT_TRUE(IsEndOfSection(QStringLiteral("##_##")));
    EXPECT_EQ(GetEndOfSectionMarker(), QStringLiteral("[END]"));
}

TEST_F(TMeetingHelpersTest, StartMethodsAreLookedUpByKey)
{
    const auto& Starts = LivePreferences->RaceStartDescriptions;
    EXPECT_EQ(GetDescriptionByKey(Starts, 7, QLatin1Char('R')), QStringLiteral("Rolling Start"));
    EXPECT_EQ(GetDescriptionByKey(Starts, 7, QLatin1Char('D')), QStringLiteral("(default)"));
    // The count limits the search: D is found among seven entries but not among six, so it stands
    // in the seventh.
    EXPECT_TRUE(GetDescriptionByKey(Starts, 6, QLatin1Char('D')).isEmpty());
    EXPECT_TRUE(GetDescriptionByKey(Starts, 7, QLatin1Char('X')).isEmpty());
}

TEST_F(TMeetingHelpersTest, TrackLayoutsBeyondTheListAreCleared)
{
    LivePreferences->TrackLayout.SetValue(1, QStringLiteral("Club"));
    LivePreferences->TrackLayout.SetValue(2, QStringLiteral("National"));
    EXPECT_EQ(ValidateTrackLayouts(0), 0);
    EXPECT_EQ(ValidateTrackLayouts(2), 2);
    EXPECT_TRUE(Notices.empty());
    // Two layouts are named, so 3 is out of range and becomes 0 with one notice. Before this, 0
    // and 2 came back unchanged and without a notice.
    EXPECT_EQ(ValidateTrackLayouts(3), 0);
    ASSERT_EQ(Notices.size(), 1u);
    EXPECT_EQ(Notices[0].second, QStringLiteral("Invalid Track Layout (3) - set to zero"));
}

}  // namespace
