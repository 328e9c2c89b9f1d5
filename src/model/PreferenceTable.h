#pragma once
// The settings record's table: one row per entry of a preference set file, in file order. The
// rows live in PreferenceFields.def as X-macro lines; this header names the kinds, the notes and
// the C++ type each kind of field has, and gives the rows as data for the file's reader and
// writer to walk (PreferenceRows).
//
// Lines of PreferenceFields.def:
//   PREF_FIELD(Kind, Name, Default, Key, Version, Notes)     a field of the record and its row
//   PREF_MEMBER(Type, Name)                                   a fixed array or record of the record;
//                                                             its parts have PREF_ELEMENT rows
//   PREF_ELEMENT(Kind, Access, Default, Key, Version, Notes)  a row carrying one part of a member,
//                                                             Access e.g. GapBetweenRounds[2]
//   PREF_ROW(Kind, Name, Key, Version, Notes)                 a further row of a field declared above
//   PREF_PLACEHOLDER(Kind, Value, Key, Version, Notes)        a row that keeps the place of a setting
//                                                             no longer used: Value is written, the
//                                                             value read is dropped
//   PREF_PLACEHOLDER_COPY(Kind, Access, Key, Version, Notes)  the same, writing the value of Access
//   PREF_OUTSIDE(Kind, Name, Key, Version, Notes)             a row whose value lives outside the record
//   PREF_UNSTORED(Kind, Name, Default)                        a field the file does not carry
// Key is the comment line's text after ";" (nullptr: the row has no comment line). Version is the
// program version from which the row is read; "" marks the base block, read without a test.
// Notes is 0 or a sum of the TPrefNote bits.

#include "kit/tvAutoArrays.h"
#include "platform/Graphics.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <vector>

class TPreferences;
class TResizeUserMessages;
class TResizeUserDefinedReports;

// How a row's value is written and read.
enum class TPrefKind {
    Boolean,        // "TRUE" / "FALSE"
    Char,           // the character alone
    Word,           // decimal, 16-bit unsigned
    Integer,        // decimal, 32-bit signed; also the placeholder "number"
    Colour,         // decimal colour number
    Real10_2,       // right-aligned in 10 characters with 2 decimals
    Real10_3,       // ... 3 decimals
    Real10_6,       // ... 6 decimals
    Text,           // the line as it is
    TextEscaped,    // the line through EscapeText / UnescapeText
    FileName,       // written without its folder
    EmailText,      // line breaks as "$CRLF$"
    ScrambledText,  // ExitPracticePassword: the line is kept as read (a password hash, or an old
                    // scrambled value); TPreferences::PrepareExitPracticePasswordForSave before writing
    Font,           // four lines: name, size, colour, style
    Speech,         // the seven lines of a TSpeechInfo
    SpeechList,     // a TResizeSpeechInfo and its end line
    ListBoolean,    // the text form of the list class, with its end line
    ListChar,
    ListDouble,
    ListInteger,
    ListIntegerX2,
    ListIntegerX3,
    ListString,
    UserMessages,   // TResizeUserMessages
    UserReports1,   // first section of TResizeUserDefinedReports
    UserReports2,   // second section of the same object
    ColourLines,    // TransponderAColoursNum colour lines, no end line
    TextLines,      // TransponderAColoursNum text lines, no end line
    EmptyList,      // placeholder: the end line alone
    SevenEmptyLines // placeholder: seven empty lines
};

// Notes on a row: the key's padding and the special reading rules.
using TPrefNotes = uint32_t;
constexpr TPrefNotes PrefPadKey = 1u << 0;          // key padded with blanks to 27 characters with ";"
constexpr TPrefNotes PrefRuleA = 1u << 1;           // old Yes/No letter: 'T' becomes 'A', then 'F' becomes 'N'
constexpr TPrefNotes PrefRuleBPaste = 1u << 2;      // old status letter into DatabasePasteDPSDisqualify
                                                    // and DatabasePasteOtherClass
constexpr TPrefNotes PrefRuleBUpdate = 1u << 3;     // ... into DatabaseUpdateDPSDisqualify and
                                                    // DatabaseUpdateOtherClass
constexpr TPrefNotes PrefRuleC = 1u << 4;           // old view level: "2" or "TRUE" is TRUE, else FALSE
constexpr TPrefNotes PrefRuleD = 1u << 5;           // boot overrides (DoNotLoadTransponders, DoNotLoadMasterSlave)
constexpr TPrefNotes PrefRuleE = 1u << 6;           // race start descriptions checked after this row
constexpr TPrefNotes PrefRuleF = 1u << 7;           // transponder colours: TransponderAColoursNum lines
constexpr TPrefNotes PrefRuleG = 1u << 8;           // blank point-score methods become 'N'
constexpr TPrefNotes PrefRuleH = 1u << 9;           // selected point scores whose file is missing cleared
constexpr TPrefNotes PrefRuleI = 1u << 10;          // old speech list layout up to version 9.0.3.1
constexpr TPrefNotes PrefRuleJ = 1u << 11;          // "Conessional" corrected after this row
constexpr TPrefNotes PrefRuleK = 1u << 12;          // a line that is not a number does not stop the load
constexpr TPrefNotes PrefRuleL = 1u << 13;          // e-mail text skipped for 9.5.1.72 on a new build's first run
constexpr TPrefNotes PrefDescriptionEnd = 1u << 14; // last row read when only the description is wanted
constexpr TPrefNotes PrefSecret = 1u << 15;         // a password: the file carries an empty line, the value
                                                    // is kept in the per-user credential store

// The C++ type of a field of each kind.
using TColourList = QList<TColor>;
using TPrefType_Boolean = bool;
using TPrefType_Char = QChar;
using TPrefType_Word = uint16_t;
using TPrefType_Integer = int32_t;
using TPrefType_Colour = TColor;
using TPrefType_Real10_2 = double;
using TPrefType_Real10_3 = double;
using TPrefType_Real10_6 = double;
using TPrefType_Text = QString;
using TPrefType_TextEscaped = QString;
using TPrefType_FileName = QString;
using TPrefType_EmailText = QString;
using TPrefType_ScrambledText = QString;
using TPrefType_Font = TFont;
using TPrefType_Speech = TSpeechInfo;
using TPrefType_SpeechList = TResizeSpeechInfo;
using TPrefType_ListBoolean = TResizeBoolean;
using TPrefType_ListChar = TResizeChar;
using TPrefType_ListDouble = TResizeDouble;
using TPrefType_ListInteger = TResizeInteger;
using TPrefType_ListIntegerX2 = TResizeIntegerX2;
using TPrefType_ListIntegerX3 = TResizeIntegerX3;
using TPrefType_ListString = TResizeString;
using TPrefType_UserMessages = TResizeUserMessages;
using TPrefType_UserReports1 = TResizeUserDefinedReports;
using TPrefType_UserReports2 = TResizeUserDefinedReports;
using TPrefType_ColourLines = TColourList;
using TPrefType_TextLines = QStringList;

enum class TPrefRowType {
    Field,        // PREF_FIELD, PREF_ELEMENT, PREF_ROW: Value reaches the record's field
    Placeholder,  // PREF_PLACEHOLDER, PREF_PLACEHOLDER_COPY
    Outside       // PREF_OUTSIDE: the value is held outside the record
};

// One row of the file as data. Value gives the address of the field in a record, whose C++ type
// is the TPrefType_ of Kind; for an outside row the address of the program-wide value it
// carries, whatever the record (null for placeholders). PlaceholderValue is the
// text a PREF_PLACEHOLDER writes; CopiedValue, for PREF_PLACEHOLDER_COPY, the address of the
// field whose value is written in its place.
struct TPreferenceRow {
    TPrefRowType RowType;
    TPrefKind Kind;
    const char* Name;  // field (or access path), outside value, or "" for a placeholder
    const char* Key;
    const char* Version;
    TPrefNotes Notes;
    void* (*Value)(TPreferences& Prefs);
    const char* PlaceholderValue;
    const void* (*CopiedValue)(const TPreferences& Prefs);

    bool HasComment() const { return Key != nullptr; }
    bool InBaseBlock() const { return Version[0] == '\0'; }
};

// Every row in file order.
const std::vector<TPreferenceRow>& PreferenceRows();
