#pragma once
// The settings record: every setting of one preference set. Its fields, kinds, defaults and
// their places in the preference set file are the rows of PreferenceFields.def, from which the
// fields below are declared and their defaults and copy are made, so each field is named once.

#include "kit/tvTextFile.h"
#include "model/PreferenceDefaults.h"
#include "model/PreferenceTable.h"
#include "model/UserReports.h"

#include <array>
#include <functional>

// Fixed arrays and records inside the record, indexed as the settings are (position 0 is unused
// where the indices begin at 1).
struct TDescriptions {
    QString Description;
    QChar Key;
    bool operator==(const TDescriptions&) const = default;
};
struct TPrintRaceInfo {
    bool Results = false;
    bool Analysis = false;
    QChar ProgressiveTime;
    bool RecordLaps = false;
    QString Name;
    bool LapTimesInOrder = false;
    bool DelayPrintout = false;
    bool operator==(const TPrintRaceInfo&) const = default;
};
using ID2CodesArray = std::array<QString, 38>;                   // 1 to 37: 'A' to 'Z', blank, '0' to '9'
using TRaceStartDescriptions = std::array<TDescriptions, 8>;     // 1 to 7
using TGapBetweenRoundNum = std::array<int32_t, 5>;              // 1 to 4
using TGapBetweenRoundsMinsSecs = std::array<QChar, 5>;          // 0 to 4
using TGapBetweenRounds = std::array<uint16_t, 5>;               // 0 to 4
using TSoundSirenBeforeRace = std::array<uint16_t, 3>;           // 1 and 2
using TWavCallResultsOpen = std::array<TSpeechInfo, 3>;          // 1 and 2

// MasterSlaveOption: this PC without a second one, the master of one, or its slave.
constexpr int32_t MASTER_SLAVE_OFF = 1;
constexpr int32_t MASTER_SLAVE_MASTER = 2;
constexpr int32_t MASTER_SLAVE_SLAVE = 3;

// Lists are made with their default element; every other field starts empty and takes its
// default in the constructor.
#define PREF_CONSTRUCT_LIST(Default) PrefListElement(Default)
#define PREF_CONSTRUCT_ListBoolean PREF_CONSTRUCT_LIST
#define PREF_CONSTRUCT_ListChar PREF_CONSTRUCT_LIST
#define PREF_CONSTRUCT_ListDouble PREF_CONSTRUCT_LIST
#define PREF_CONSTRUCT_ListInteger PREF_CONSTRUCT_LIST
#define PREF_CONSTRUCT_ListIntegerX2 PREF_CONSTRUCT_LIST
#define PREF_CONSTRUCT_ListIntegerX3 PREF_CONSTRUCT_LIST
#define PREF_CONSTRUCT_ListString PREF_CONSTRUCT_LIST
#define PREF_CONSTRUCT_SpeechList PREF_CONSTRUCT_LIST
#define PREF_CONSTRUCT_SCALAR(Default)
#define PREF_CONSTRUCT_Boolean PREF_CONSTRUCT_SCALAR
#define PREF_CONSTRUCT_Char PREF_CONSTRUCT_SCALAR
#define PREF_CONSTRUCT_Word PREF_CONSTRUCT_SCALAR
#define PREF_CONSTRUCT_Integer PREF_CONSTRUCT_SCALAR
#define PREF_CONSTRUCT_Colour PREF_CONSTRUCT_SCALAR
#define PREF_CONSTRUCT_Real10_2 PREF_CONSTRUCT_SCALAR
#define PREF_CONSTRUCT_Real10_3 PREF_CONSTRUCT_SCALAR
#define PREF_CONSTRUCT_Real10_6 PREF_CONSTRUCT_SCALAR
#define PREF_CONSTRUCT_Text PREF_CONSTRUCT_SCALAR
#define PREF_CONSTRUCT_TextEscaped PREF_CONSTRUCT_SCALAR
#define PREF_CONSTRUCT_FileName PREF_CONSTRUCT_SCALAR
#define PREF_CONSTRUCT_EmailText PREF_CONSTRUCT_SCALAR
#define PREF_CONSTRUCT_ScrambledText PREF_CONSTRUCT_SCALAR
#define PREF_CONSTRUCT_Font PREF_CONSTRUCT_SCALAR
#define PREF_CONSTRUCT_Speech PREF_CONSTRUCT_SCALAR
#define PREF_CONSTRUCT_UserMessages PREF_CONSTRUCT_SCALAR
#define PREF_CONSTRUCT_UserReports1 PREF_CONSTRUCT_SCALAR
#define PREF_CONSTRUCT_ColourLines PREF_CONSTRUCT_SCALAR
#define PREF_CONSTRUCT_TextLines PREF_CONSTRUCT_SCALAR

class TPreferences {
public:
    // A new record holding every default.
    TPreferences();
    ~TPreferences();
    TPreferences(const TPreferences&) = delete;
    TPreferences& operator=(const TPreferences&) = delete;

    // Makes Destn a deep copy of this record; FReadFile, DoNotLoadMasterSlave and
    // DoNotLoadTransponders keep Destn's values.
    void CopyTo(TPreferences& Destn) const;
    // Switches off, in LivePreferences (whichever record it is called on), the settings of the
    // features the user has hidden.
    void EnforceViewSettings();

    // The record as preference set file PrefNo (PreferenceFile.cpp). A load changes only the
    // fields the file holds; with pvOnlyDescription it stops after the entry Description and
    // neither offers a backup copy nor runs the steps after loading. A full load that fails
    // offers the set's own rollback copies, reads a restored one back and skips the version
    // adjustments. A save replaces the file whole, or leaves it untouched when it fails; it is
    // refused (false) while PreferenceSetSaveRefused. Write errors raise EInOutError, a file that
    // is read-only among them.
    // BeforeReplace runs once the new file is complete, just before it replaces the old one.
    void LoadFromDisk(uint16_t PrefNo, bool pvOnlyDescription);
    bool SaveToDisk(uint16_t pvPrefNo, const std::function<void()>& BeforeReplace = {});

    // The next value line of FReadFile: comment lines are passed over; at the end of the file the
    // last line read (possibly a comment) or the empty text. BlankIfEmpty makes an empty value a
    // blank; FalseIfNotBoolean makes anything but "TRUE" or "FALSE" (any case) "FALSE".
    void ReadPreferenceValue(bool BlankIfEmpty, bool FalseIfNotBoolean, QString& Value);
    void ReadPreferenceAnsiValue(QByteArray& Value);
    // The four lines of a font: name, size, colour, style (an empty style line counts as 0).
    void ReadPreferenceFont(TFont& Font);
    static void WritePreferenceFont(PTextFile F, const TFont& Font);

    // The exit-practice password is kept as a salted hash; a value read from an older file is
    // still the scrambled password and is turned into a hash by the next save.
    void SetExitPracticePassword(const QString& Password);
    bool CheckExitPracticePassword(const QString& Password) const;
    bool HasExitPracticePassword() const { return !ExitPracticePassword.isEmpty(); }
    void PrepareExitPracticePasswordForSave();

    // The open file of a load; not copied.
    PTextFile FReadFile = nullptr;
    // Set from the boot menu; while true a load keeps MasterSlaveOption at 1 and RaceInputMethod
    // at 'K'. Not carried by the file and not copied.
    bool DoNotLoadMasterSlave = false;
    bool DoNotLoadTransponders = false;

#define PREF_FIELD(Kind, Name, Default, Key, Version, Notes) TPrefType_##Kind Name{PREF_CONSTRUCT_##Kind(Default)};
#define PREF_UNSTORED(Kind, Name, Default) TPrefType_##Kind Name{PREF_CONSTRUCT_##Kind(Default)};
#define PREF_MEMBER(Type, Name) Type Name{};
#include "model/PreferenceFields.def"

private:
    void SetDefaults();

    // Loads begun on this record, so a failed load can tell whether the restore it offered has
    // read the set back into it.
    uint64_t FLoadCount = 0;
};

// The settings that belong to this PC rather than to a set: a slave keeps its own when it takes
// over the set its master sends. With the passwords (kept by the credential store) go the
// servers and accounts they are for: web upload, online entries and both mail servers. The
// online entries' FTP server and account live outside the record (kit/tvFTP.h) and are kept by
// the receiving side.
void KeepMachineLocalPreferences(TPreferences& Received, const TPreferences& Own);

// The program-wide settings, made by CreateGlobalData; null before that and after the end.
extern TPreferences* LivePreferences;

// The default port address of a decoder input method letter: 'A' and 'S' give 1020 when the live
// settings use transponder port 1 and 764 otherwise, 'D' gives 888, every other letter 0.
uint16_t DefaultTransponderPortAddress(QChar InputMethod);

// Text looked up in the frequency conversion table of the live settings and given in Column's
// form (column 3: the number with three decimals and ".", whatever the locale); an unmatched
// text comes back unchanged.
QString ConvertFrequencyText(const QString& Text, int Column);
// A frequency number with three decimals after rounding to six significant digits, with ".".
QString FrequencyNumberText(double Value);
