/*
 * Reads the markup of a call into segments that each carry their final volume, rate and pitch, and
 * writes the same tags around a text. The reader gathers plain characters in a run; a known tag
 * first flushes that run with the values in force and then changes them. Opening tags save the
 * state on a stack and closing tags restore it. No input is refused: what is not well formed stays
 * text, and a well-formed unknown tag is dropped. Entities are decoded only after the tags are
 * split off, so an escaped "<" cannot start a tag.
 */
#include "platform/SpeechMarkup.h"

#include <algorithm>
#include <optional>
#include <vector>

namespace {

// Deeper nesting than this is no call anyone writes; further tags are ignored.
constexpr int MaxNesting = 64;
// Values are cut to this before they are added up, so that sums cannot overflow.
constexpr int MaxTagValue = 100000;

enum class TTagKind { Volume, Rate, Pitch, Silence, Unknown };

struct TTag {
    TTagKind Kind = TTagKind::Unknown;
    bool Closing = false;
    std::optional<int> Value;  // the one attribute the kind takes, when well formed
};

// A volume replaces the outer one, while rates and pitches of nested tags add up. The sums may
// leave the spoken range and are cut only in Flush: rates 8, 8 and -8 nested give 8, where cutting
// at each step to 10 would give 2.
struct TVoiceState {
    int Volume = SpeechVolumeMax;
    int RateSum = 0;
    int PitchSum = 0;
};

// Saved is the state from before the tag was opened, which its closing tag brings back.
struct TFrame {
    TTagKind Kind;
    TVoiceState Saved;
};

std::optional<int> ParseTagNumber(const QString& Text)
{
    bool Ok = false;
    const qlonglong Value = Text.trimmed().toLongLong(&Ok);
    if (!Ok)
        return std::nullopt;
    // Cut to MaxTagValue, a number added to a sum that is itself within that limit reaches 200000
    // at most, well inside an int. Digits too long for a qlonglong fail above and count as no
    // value.
    return int(std::clamp<qlonglong>(Value, -MaxTagValue, MaxTagValue));
}

bool IsNameChar(QChar C) { return C.isLetterOrNumber() || C == u'_' || C == u'-' || C == u':'; }

// Reads the inside of "<...>"; nullopt when it is not a well-formed tag.
std::optional<TTag> ParseTag(const QString& Body)
{
    int I = 0;
    const int N = Body.size();
    TTag Tag;
    if (I < N && Body[I] == u'/') {
        Tag.Closing = true;
        ++I;
    }
    const int NameStart = I;
    while (I < N && IsNameChar(Body[I]))
        ++I;
    if (I == NameStart)
        return std::nullopt;
    // Names and attributes match in either case, which the lower-case tag of SpeechSilenceTag
    // relies on.
    const QString Name = Body.mid(NameStart, I - NameStart).toUpper();
    QString WantedAttribute;
    if (Name == u"VOLUME") {
        Tag.Kind = TTagKind::Volume;
        WantedAttribute = QStringLiteral("LEVEL");
    } else if (Name == u"RATE") {
        Tag.Kind = TTagKind::Rate;
        WantedAttribute = QStringLiteral("SPEED");
    } else if (Name == u"PITCH") {
        Tag.Kind = TTagKind::Pitch;
        WantedAttribute = QStringLiteral("MIDDLE");
    } else if (Name == u"SILENCE") {
        Tag.Kind = TTagKind::Silence;
        WantedAttribute = QStringLiteral("MSEC");
    }

    while (I < N) {
        while (I < N && Body[I].isSpace())
            ++I;
        if (I >= N)
            break;
        // A slash at the very end only stops the reading; Closing stays false, so Apply still adds
        // the pause of a self-closed silence tag.
        if (Body[I] == u'/' && I == N - 1)
            break;
        const int AttrStart = I;
        while (I < N && IsNameChar(Body[I]))
            ++I;
        if (I == AttrStart)
            return std::nullopt;
        const QString Attribute = Body.mid(AttrStart, I - AttrStart).toUpper();
        while (I < N && Body[I].isSpace())
            ++I;
        // Each attribute needs a "=", also in tags of unknown name, so "a b" between angle
        // brackets is no tag and gets spoken.
        if (I >= N || Body[I] != u'=')
            return std::nullopt;
        ++I;
        while (I < N && Body[I].isSpace())
            ++I;
        QString Value;
        if (I < N && (Body[I] == u'"' || Body[I] == u'\'')) {
            // A quoted value runs to the same kind of quote and may hold blanks or the other
            // quote. Read has already cut the body at the first ">", so a ">" inside quotes leaves
            // the quote open and the whole is taken as text.
            const QChar Quote = Body[I++];
            const int End = Body.indexOf(Quote, I);
            if (End < 0)
                return std::nullopt;
            Value = Body.mid(I, End - I);
            I = End + 1;
        } else {
            const int ValueStart = I;
            while (I < N && !Body[I].isSpace() && Body[I] != u'/')
                ++I;
            Value = Body.mid(ValueStart, I - ValueStart);
        }
        // The last of repeated attributes counts, even when its number is malformed: SPEED=3
        // SPEED=x leaves the tag without a value.
        if (Attribute == WantedAttribute)
            Tag.Value = ParseTagNumber(Value);
    }
    return Tag;
}

// Decodes the entities of a run of text; an "&" that starts none stays as it is.
QString DecodeEntities(const QString& Text)
{
    if (!Text.contains(u'&'))
        return Text;
    // Decoded characters are not read again, so "&amp;lt;" becomes "&lt;" and not "<". This is
    // what makes the text of EscapeSpeechText come back exactly as it was.
    static const std::pair<const char16_t*, QChar> Named[] = {
        {u"&lt;", u'<'}, {u"&gt;", u'>'}, {u"&amp;", u'&'}, {u"&quot;", u'"'}, {u"&apos;", u'\''}};
    QString Result;
    int I = 0;
    while (I < Text.size()) {
        if (Text[I] != u'&') {
            Result += Text[I++];
            continue;
        }
        bool Done = false;
        for (const auto& [Entity, Char] : Named) {
            const QString E = QString::fromUtf16(Entity);
            if (QStringView(Text).mid(I).startsWith(E)) {
                Result += Char;
                I += E.size();
                Done = true;
                break;
            }
        }
        if (!Done && I + 2 < Text.size() && Text[I + 1] == u'#') {
            const int End = Text.indexOf(u';', I + 2);
            // At least one digit is needed, and the length limit still admits the highest code
            // point in both forms: in "&#x10FFFF;" and "&#1114111;" the semicolon is 9 places
            // after the "&".
            if (End > I + 2 && End - I <= 10) {
                const QString Digits = Text.mid(I + 2, End - I - 2);
                bool Ok = false;
                const uint Code = Digits.startsWith(u'x', Qt::CaseInsensitive) ? Digits.mid(1).toUInt(&Ok, 16)
                                                                                : Digits.toUInt(&Ok, 10);
                // Control characters below 32, surrogates and codes beyond Unicode are not
                // decoded; the entity then stays in the text as written.
                if (Ok && Code >= 32 && Code <= 0x10FFFF && (Code < 0xD800 || Code > 0xDFFF)) {
                    const char32_t C = Code;
                    Result += QString::fromUcs4(&C, 1);
                    I = End + 1;
                    Done = true;
                }
            }
        }
        if (!Done)
            Result += Text[I++];
    }
    return Result;
}

class TMarkupReader {
public:
    QList<TSpeechSegment> Read(const QString& Markup)
    {
        int I = 0;
        QString Run;
        while (I < Markup.size()) {
            if (Markup[I] != u'<') {
                Run += Markup[I++];
                continue;
            }
            // A tag runs to the next ">" with no "<" before it; otherwise the "<" is text.
            const int End = Markup.indexOf(u'>', I + 1);
            const int NextOpen = Markup.indexOf(u'<', I + 1);
            if (End < 0 || (NextOpen >= 0 && NextOpen < End)) {
                Run += Markup[I++];
                continue;
            }
            const std::optional<TTag> Tag = ParseTag(Markup.mid(I + 1, End - I - 1));
            if (!Tag) {
                // Not written as a tag ("3 < 4 and 5 > 2"): plain text.
                Run += Markup[I++];
                continue;
            }
            I = End + 1;
            // The run is not flushed here, so the text on both sides of a dropped tag joins into
            // one segment.
            if (Tag->Kind == TTagKind::Unknown)
                continue;
            // Must come before Apply, since the text gathered so far belongs to the values from
            // before this tag.
            Flush(Run);
            Apply(*Tag);
        }
        Flush(Run);
        return FSegments;
    }

private:
    void Flush(QString& Run)
    {
        const QString Text = DecodeEntities(Run);
        Run.clear();
        // Leaving out blank runs also keeps the rule that a segment with empty Text is a pause,
        // which RenderSpeech depends on. Other texts keep their outer blanks.
        if (Text.trimmed().isEmpty())
            return;
        TSpeechSegment Segment;
        Segment.Text = Text;
        Segment.Volume = std::clamp(FState.Volume, 0, SpeechVolumeMax);
        Segment.Rate = std::clamp(FState.RateSum, -SpeechRateLimit, SpeechRateLimit);
        Segment.Pitch = std::clamp(FState.PitchSum, -SpeechPitchLimit, SpeechPitchLimit);
        FSegments.append(Segment);
    }

    void Apply(const TTag& Tag)
    {
        if (Tag.Kind == TTagKind::Silence) {
            // A pause touches neither the state nor the stack. Without a value, or with zero or
            // less, it adds nothing.
            if (!Tag.Closing && Tag.Value) {
                TSpeechSegment Pause;
                Pause.SilenceMs = std::clamp(*Tag.Value, 0, SpeechSilenceMaxMs);
                if (Pause.SilenceMs > 0)
                    FSegments.append(Pause);
            }
            return;
        }
        if (Tag.Closing) {
            // Back to the state before the latest open tag of this kind, closing any left open
            // inside it.
            for (auto It = FFrames.rbegin(); It != FFrames.rend(); ++It) {
                if (It->Kind == Tag.Kind) {
                    FState = It->Saved;
                    // The base of the next reverse iterator points at the matched frame itself, so
                    // that frame and all opened after it go. With PITCH, RATE and VOLUME open,
                    // closing RATE also ends VOLUME; a later closing VOLUME then finds no frame
                    // and is ignored.
                    FFrames.erase(std::next(It).base(), FFrames.end());
                    return;
                }
            }
            return;
        }
        if (int(FFrames.size()) >= MaxNesting)
            return;
        // Pushed before the value is checked, so a tag without a usable number still pairs with
        // its own closing tag instead of letting that one close an outer tag of the same kind.
        FFrames.push_back({Tag.Kind, FState});
        if (!Tag.Value)
            return;
        switch (Tag.Kind) {
        case TTagKind::Volume:
            FState.Volume = std::clamp(*Tag.Value, 0, SpeechVolumeMax);
            break;
        case TTagKind::Rate:
            FState.RateSum = std::clamp(FState.RateSum + *Tag.Value, -MaxTagValue, MaxTagValue);
            break;
        case TTagKind::Pitch:
            FState.PitchSum = std::clamp(FState.PitchSum + *Tag.Value, -MaxTagValue, MaxTagValue);
            break;
        default:
            break;
        }
    }

    TVoiceState FState;
    std::vector<TFrame> FFrames;
    QList<TSpeechSegment> FSegments;
};

QString WrapTag(const QString& Text, const char* Name, const char* Attribute, int Value)
{
    const QString TagName = QLatin1String(Name);
    // Text is put in last, so a "%1" inside it is not taken for a placeholder. It is not escaped
    // here, which lets the wrappers be nested; plain data must be escaped before.
    return QStringLiteral("<%1 %2=\"%3\">%4</%1>").arg(TagName, QLatin1String(Attribute)).arg(Value).arg(Text);
}

} // namespace

QList<TSpeechSegment> ParseSpeechMarkup(const QString& Markup) { return TMarkupReader().Read(Markup); }

QString EscapeSpeechText(const QString& Text)
{
    QString Result;
    Result.reserve(Text.size());
    for (const QChar C : Text) {
        // The "&" has to be escaped too, otherwise a text holding "&lt;" would be decoded and
        // spoken as "<".
        if (C == u'&')
            Result += QStringLiteral("&amp;");
        else if (C == u'<')
            Result += QStringLiteral("&lt;");
        else if (C == u'>')
            Result += QStringLiteral("&gt;");
        else
            Result += C;
    }
    return Result;
}

QString WrapSpeechVolume(const QString& Text, int Level) { return WrapTag(Text, "VOLUME", "LEVEL", Level); }
QString WrapSpeechRate(const QString& Text, int Speed) { return WrapTag(Text, "RATE", "SPEED", Speed); }
QString WrapSpeechPitch(const QString& Text, int Middle) { return WrapTag(Text, "PITCH", "MIDDLE", Middle); }
QString SpeechSilenceTag(int Milliseconds) { return QStringLiteral("<silence msec=\"%1\"/>").arg(Milliseconds); }
