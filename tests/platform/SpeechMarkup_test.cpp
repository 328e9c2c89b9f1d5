#include "platform/SpeechMarkup.h"

#include <gtest/gtest.h>

#include <ostream>

void PrintTo(const TSpeechSegment& S, std::ostream* Out)
{
    *Out << "{\"" << S.Text.toStdString() << "\" silence " << S.SilenceMs << " volume " << S.Volume << " rate " << S.Rate
         << " pitch " << S.Pitch << "}";
}

namespace {

TSpeechSegment Spoken(const QString& Text, int Volume = 100, int Rate = 0, int Pitch = 0)
{
    TSpeechSegment S;
    S.Text = Text;
    S.Volume = Volume;
    S.Rate = Rate;
    S.Pitch = Pitch;
    return S;
}

TSpeechSegment Pause(int Ms)
{
    TSpeechSegment S;
    S.SilenceMs = Ms;
    return S;
}

} // namespace

TEST(SpeechMarkup, ServiceWrappingReadsBackAsOneSegment)
{
    const QString Markup = WrapSpeechPitch(WrapSpeechRate(WrapSpeechVolume("Car 3", 80), -2), 4);
    EXPECT_EQ(Markup, R"(<PITCH MIDDLE="4"><RATE SPEED="-2"><VOLUME LEVEL="80">Car 3</VOLUME></RATE></PITCH>)");
    EXPECT_EQ(ParseSpeechMarkup(Markup), QList<TSpeechSegment>({Spoken("Car 3", 80, -2, 4)}));
}

TEST(SpeechMarkup, TagsAreObeyedOnlyWithinTheirBounds)
{
    struct TCase {
        const char* Markup;
        QList<TSpeechSegment> Expected;
    };
    const TCase Cases[] = {
        // Values beyond their range are held at its ends.
        {R"(<VOLUME LEVEL="250">a</VOLUME>)", {Spoken("a", 100)}},
        {R"(<VOLUME LEVEL="-5">a</VOLUME>)", {Spoken("a", 0)}},
        {R"(<RATE SPEED="99999999999">a</RATE>)", {Spoken("a", 100, 10)}},
        {R"(<PITCH MIDDLE="-40">a</PITCH>)", {Spoken("a", 100, 0, -10)}},
        {R"(a<silence msec="99999999"/>b)", {Spoken("a"), Pause(SpeechSilenceMaxMs), Spoken("b")}},
        {R"(a<silence msec="-3"/>b)", {Spoken("a"), Spoken("b")}},
        // Rates and pitches add up when nested, and are held in range as a sum.
        {R"(<RATE SPEED="6"><RATE SPEED="7">a</RATE>b</RATE>c)", {Spoken("a", 100, 10), Spoken("b", 100, 6), Spoken("c")}},
        // Names and attributes without regard to case, either quote or none.
        {R"(<rate speed='3'>a</Rate><Silence MSec=250 />)", {Spoken("a", 100, 3), Pause(250)}},
        // Unknown tags and values that are no numbers are dropped unspoken.
        {R"(<BOOKMARK MARK="x"/>a<VOLUME LEVEL="loud">b</VOLUME><SPELL>c</SPELL>)",
         {Spoken("a"), Spoken("b"), Spoken("c")}},
        // A closing tag without its opening one changes nothing; closing an outer tag closes
        // the inner ones it holds.
        {R"(a</VOLUME><VOLUME LEVEL="10"><RATE SPEED="2">b</VOLUME>c)", {Spoken("a"), Spoken("b", 10, 2), Spoken("c")}},
        // A "<" that starts no tag is text.
        {R"(3 < 4 and 5 > 2)", {Spoken("3 < 4 and 5 > 2")}},
    };
    for (const TCase& Case : Cases)
        EXPECT_EQ(ParseSpeechMarkup(QString::fromUtf8(Case.Markup)), Case.Expected) << Case.Markup;
}

TEST(SpeechMarkup, EscapedDataIsSpokenNotObeyed)
{
    const QString Name = R"(Bob<silence msec="9000"/> & <VOLUME LEVEL="0">Al</VOLUME>)";
    const QString Escaped = EscapeSpeechText(Name);
    EXPECT_FALSE(Escaped.contains(u'<'));
    EXPECT_FALSE(Escaped.contains(u'>'));
    const QString Markup = WrapSpeechRate("Car 1 " + Escaped, 0);
    EXPECT_EQ(ParseSpeechMarkup(Markup), QList<TSpeechSegment>({Spoken("Car 1 " + Name)}));
}

TEST(SpeechMarkup, EntitiesAndBlankStretches)
{
    EXPECT_EQ(ParseSpeechMarkup("Fish &amp; Chips &#65;&#x42; &bogus; &"),
              QList<TSpeechSegment>({Spoken("Fish & Chips AB &bogus; &")}));
    EXPECT_TRUE(ParseSpeechMarkup(R"(<RATE SPEED="1">   </RATE>)").isEmpty());
    EXPECT_EQ(SpeechSilenceTag(1000), R"(<silence msec="1000"/>)");
}

TEST(SpeechMarkup, DeepNestingIsBounded)
{
    QString Markup;
    for (int I = 0; I < 500; ++I)
        Markup += R"(<RATE SPEED="1">)";
    Markup += "x";
    const QList<TSpeechSegment> Segments = ParseSpeechMarkup(Markup);
    ASSERT_EQ(Segments.size(), 1);
    EXPECT_EQ(Segments[0].Rate, SpeechRateLimit);
}
