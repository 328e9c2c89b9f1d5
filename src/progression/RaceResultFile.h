#pragma once
// The race result file: one text file per race run, in the meeting folder, holding the race's
// header, each car's identity, lap and sector times and manual adjustments, and the decoder's
// whole passing history, so that a race can be shown, corrected and combined at any later time
// and a meeting rebuilt from its folder. Numbered "Race Result01.dat" onwards; an interim copy
// of the running race takes the next free number with ".int", a race set aside ".BRS".

#include "decoder/DecoderState.h"
#include "model/RunRaceTables.h"

#include <QChar>
#include <QStringList>
#include <QString>
#include <memory>

class TResizeLongintX2;
class TResizeRunRace;

// Which race a save writes, and where.
using TResultSaveSource = QChar;
inline constexpr char16_t SAVE_AFTER_RACE = u' ';     // a new result file for the race just run
inline constexpr char16_t SAVE_INTERIM = u'I';        // the running race's interim copy
inline constexpr char16_t SAVE_RESAVE_LAST = u'S';    // the race just run again, to LastResultFile
inline constexpr char16_t SAVE_RESAVE_ADJUST = u'R';  // the given race, to AdjustResultFile

// Extensions of an interim copy and of a set-aside result file; neither holds a number.
inline const QString InterimResultExt = QStringLiteral(".int");
inline const QString SetAsideResultExt = QStringLiteral(".BRS");
// The sub-folder of the meeting folder that holds the practice sessions when the settings name
// none.
inline const QString PracticeSessionsFolder = QStringLiteral("Practice Sessions");
// The meeting's practice sessions folder: the last part of the Practice folder setting inside the
// meeting folder.
QString MeetingPracticeFolder();
// FileName with its extension replaced by Extension (a name without one gets it added).
QString ChangeExtension(const QString& FileName, const QString& Extension);

// Writes a race result file and gives its name in FileName. Every source but 'R' writes the race
// screen's race (CurrentRunRace) for the next race of the running order, whatever Race is; 'R'
// writes Race. After the file: personal bests (not for 'R'), the trace log and backup copies,
// and except for 'I' the individual results, their pages and e-mails and the index page.
// False, and nothing after the file done, when it cannot be written: the failure, "Unable to save
// race results to: " and the file with the system's reason on the next line, is shown, or given
// to the caller in Failure when it takes it to tell its own way. Folder, when given, is where a
// result after a race (' ') or a re-save ('S', 'R') is written instead of the meeting's folder, under
// the name it would have had there.
bool SaveRaceResults(TResizeRunRace* Race, TResultSaveSource Source, QString& FileName, QString* Failure = nullptr,
                     const QString& Folder = QString());

// A stored race corrected (source 'R', to AdjustResultFile) is written before its correction is
// let go: every route that saves a stored race again comes here. A failure is told with the
// system's reason and the operator tries again (after freeing space) or saves it into another
// folder, as often as it takes, or, when the disk cannot be freed, drops the correction (a second
// question says what is lost): the stored file stays as it was and the standings are worked out
// from it again. FileName is the file written. True when written, false when dropped.
bool ResaveStoredRace(TResizeRunRace& Race, QString& FileName);

// The standings ("Current Qualifying") follow the stored results: every corrected race saved
// again (source 'R') and every race result set aside brings them up to date
// (TMeetingSetupServices::UpdateCurrentResults) at once. While a TStoredResultsBatch lives, that
// waits for its end: one refresh for every change made under it.
void StoredResultsChanged();
class TStoredResultsBatch {
public:
    TStoredResultsBatch();
    ~TStoredResultsBatch();
    TStoredResultsBatch(const TStoredResultsBatch&) = delete;
    TStoredResultsBatch& operator=(const TStoredResultsBatch&) = delete;
};

// Reads FileName into a new race, which Race takes (also when nothing could be read). With
// HeaderOnly only the version, header and start-time lines are read and the result is false.
// With Trace the read is logged, one line for the file. True after a whole file was read and each
// car's laps, final time and best lap worked out; false when the file cannot be opened or a line
// or value is missing or wrong (what was read before stays in the race).
// A file that cannot be read (nothing, or no regular file under the name, one larger than a race
// result can be, cut short or spoilt) is told in a box with the reason, once a start (each read
// logs it), and the caller goes on without it.
bool LoadRaceResult(std::unique_ptr<TResizeRunRace>& Race, const QString& FileName, bool HeaderOnly, bool Trace);
// Tells that FileName cannot be read and Why in an error box, followed by Consequence, once a
// start for the file as it stands (a file that changed is told anew); every call logs it. An
// empty Consequence tells no box but counts as told (the caller has said it in its own words).
// False when it was told before.
bool TellUnreadableResult(const QString& FileName, const QString& Why, const QString& Consequence);
// An unreadable result as it stands, with Why: a file restored or written anew since is another.
QString UnreadableResultTold(const QString& FileName, const QString& Why);
// The box's text of an unreadable result: the file, why, and Consequence.
QString UnreadableResultText(const QString& FileName, const QString& Why, const QString& Consequence);
inline const QString UnreadableResultLeftOutText = QStringLiteral("Its race is left out of the results.");
// LoadRaceResult that tells nothing: when the file cannot be read, Why (when given) says why; it
// is empty after a read that went well (HeaderOnly's too).
bool ReadRaceResultFile(std::unique_ptr<TResizeRunRace>& Race, const QString& FileName, bool HeaderOnly, bool Trace,
                        QString* Why);
// What an interim copy keeps after its last line, read in one pass.
struct TInterimKeptValues {
    // The decoders' zero (none in a copy of a race timed without a network decoder, or written by
    // an older program).
    TKeptDecoderZero DecoderZero;
    // How long after the decoders' zero a rolling start's clock started; 0 when it keeps none
    // (another start, a clock not started yet, an older program's copy).
    int32_t RollingStartMs = 0;
};
TInterimKeptValues InterimKeptValues(const QString& FileName);

// The names a race result file (or an interim copy, or a practice session) is set aside under in
// its folder, the first choice first (Number from 1): a result under its name with ".BRS" ("Race
// Result01.BRS"), an interim copy under its whole name followed by ".BRS" (its number may be that
// of a result), then the same with " (2)", " (3)" ... ("Race Result01 (2).BRS").
QString SetAsideResultName(const QString& FileName, int Number);
// Sets FileName aside under the first of its set-aside names under which nothing stands, so no
// file set aside before is ever written over. The name it is kept under; empty, with the reason
// in ErrorText, when it could not be moved (it then stays a result as it was).
QString SetResultFileAside(const QString& FileName, QString* ErrorText = nullptr);

// Sets every race result file and interim copy of meeting folder Folder aside
// (SetResultFileAside). The next race kept for the folder is dropped. Gives the files not set
// aside, each with the reason.
QStringList SetResultFilesAside(const QString& Folder);

// The first free result file name (RaceResults) or practice session name of the meeting folder,
// counting from 1; its number goes to ResultSaveNumber or PracticeSaveNumber. Empty when no
// meeting folder is set.
bool GetNextAvailableResultFile(bool RaceResults, QString& FileName);

// True when car Car's time list Times ends at Column: the value there is below 0, or Column is
// above 10 and it and the next two values are all 0.
bool IsEndOfRaceTimes(int Car, int Column, const TResizeLongintX2& Times);

// The fastest lap of car Car's time list, read from the first lap column First to its end: each
// lap is its crossing less the crossing before it. The crossing at First is timed from the start
// and does not compete, nor does a lap of no length. A team driver's list holds 0 where the car's
// own list (CarTimes) holds the crossing before. Time is NO_LAP_TIME, at Column 0, when no lap
// competes.
struct TFastestLap {
    int32_t Time = NO_LAP_TIME;
    int Column = 0;
};
TFastestLap FastestLapOf(int Car, int First, const TResizeLongintX2& Times, const TResizeLongintX2* CarTimes = nullptr);
