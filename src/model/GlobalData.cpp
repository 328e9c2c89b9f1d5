/*
 * Defines the program-wide state of the running meeting and controls how long it lives. The table
 * pointers start as null; CreateGlobalData allocates the objects and connects the notice and
 * rollback routines, and FreeGlobalData undoes both. GlobalDataCreated guards the pair, so a
 * repeated create cannot replace live tables and a repeated free deletes nothing. The plain values
 * and texts are usable without the tables: they get start values at their definitions, and
 * ResetValuesAndTexts restores start values at the end of FreeGlobalData.
 */
#include "model/GlobalData.h"

#include "kit/tvLog.h"
#include "model/Rollback.h"
#include "model/BackupOffer.h"
#include "model/DataLinesAndTexts.h"

TResizeRunRace* CurrentRunRace = nullptr;
TResizeString* OtherClassNames = nullptr;
TResizeDatabase* DriverDatabase = nullptr;
TResizeString* DpsDescriptions = nullptr;
TResizeDriver* RaceEntries = nullptr;
TResizeString* FtdClassNames = nullptr;
TResizeString* FtdDriverNames = nullptr;
TResizeInteger* FtdLaps = nullptr;
TResizeInteger* FtdRaceTimes = nullptr;
TResizeLongint* FtdTimes = nullptr;
TResizeString* TrackRecordClasses = nullptr;
TResizeString* TrackRecordDates = nullptr;
TResizeString* TrackRecordHolders = nullptr;
TResizeInteger* TrackRecordLaps = nullptr;
TResizeChar* TrackRecordLayouts = nullptr;
TResizeInteger* TrackRecordDurations = nullptr;
TResizeLongint* TrackRecordTimes = nullptr;
TResizeStringX2* SavedFrequencies = nullptr;
TResizeIndividualDriverResults* IndividualResults = nullptr;
TResizeInteger* SavedFreqUsed = nullptr;
TResizeOverall* OverallRaces = nullptr;
TResizeInteger* PriorLapsDone = nullptr;
TResizeLongint* PriorFinalTimes = nullptr;
TResizeRaceClass* RaceData = nullptr;
TResizeInteger* RaceRecordLaps = nullptr;
TResizeLongint* RaceRecordTimes = nullptr;

bool GlobalDataCreated = false;
bool MobileInterfaceActive = false;
uint16_t OverallRaceNumber = 0;
bool MeetingDataLoaded = false;
uint16_t MeetingRaces = 0;
uint16_t PracticeSaveNumber = 0;
uint16_t ResultSaveNumber = 0;
double RaceMinutesRun = 0.0;
// The marker is -1 because 0 is a real value here, the first second after midnight.
int32_t MeetingStartSeconds = -1;
bool MeetingScheduleSet = false;
bool MeetingEndProcessed = false;
bool MeetingOver = false;
bool MeetingSchedulePrinted = false;
int Top10QualifyingRaceRow = 0;
int32_t MainClockTicks = 0;
uint16_t EnduroTeamSize = DefaultEnduroTeamSize;
bool DatabaseLoaded = false;
uint16_t CurrentPreferenceNumber = 0;
TRaceRunningState RaceRunningState = RUNNING_NOTHING;
QChar IOState = QChar(IO_STATE_OK);
int32_t CountdownStartTime = -1;
int32_t CountdownSetSeconds = 0;
std::atomic<TTimeStamp> RacePausedAt{TTimeStamp()};
TTimeStamp RaceStartTime;
int32_t CurrentRaceTime = 0;

bool IsRacePaused()
{
    // A single load keeps date and time from the same moment; two loads could mix an old date with
    // a new time while another thread stores. Either part being nonzero is enough, so a pause at
    // exactly midnight (Time 0, Date set) still counts.
    const TTimeStamp Paused = RacePausedAt.load();
    return Paused.Date != 0 || Paused.Time != 0;
}

QString LastProgramVersion;
QString WindowsUserName;
QString OwnerName;
QString AdjustResultFile;
QString LastResultFile;
QString PracticeStartText;
QString DatabaseDescription;
QString DelayedPrintResultFile;
QString ExeFolder;
QString SaveDirectory;
QString MeetingDateText;
QString EndOfSectionRead1 = DefaultEndOfSection;
// Two NUL characters: no line of a file ever trims to it.
QString EndOfSectionRead2 = QString(2, QChar(u'\0'));
// Starts equal to EndOfSectionRead1, so a section written with the defaults ends in a line the
// reader accepts.
QString EndOfSectionWrite = DefaultEndOfSection;
QString FastestTimesDescription;
QString PriorFtdHolder;
QString MeetingDescription;
QString BootIniFileName;
QString BootFolder;
QString RaceMonitorHostAddress;
QString PriorTrackRecordHolder;

namespace {

// One object of the module; a list is given the default that a position without a value reads.
template <class T, class... TArgs>
void Make(T*& Object, TArgs&&... Args)
{
    // The old pointer value is overwritten without a delete, so the caller must make sure that
    // nothing is held there yet.
    Object = new T(std::forward<TArgs>(Args)...);
}

// Takes the pointer by reference so that the global itself becomes null; freeing a null pointer
// does nothing.
template <class T>
void Free(T*& Object)
{
    delete Object;
    Object = nullptr;
}

// Repeats the start values given at the definitions above, so a changed start value has to be
// changed in both places. The table pointers are not touched here.
void ResetValuesAndTexts()
{
    // Clearing the flag is what lets a later CreateGlobalData build the tables again.
    GlobalDataCreated = false;
    OverallRaceNumber = 0;
    MeetingDataLoaded = false;
    MeetingRaces = 0;
    PracticeSaveNumber = 0;
    ResultSaveNumber = 0;
    RaceMinutesRun = 0.0;
    MeetingStartSeconds = -1;
    MeetingScheduleSet = false;
    MeetingEndProcessed = false;
    MeetingOver = false;
    MeetingSchedulePrinted = false;
    Top10QualifyingRaceRow = 0;
    MainClockTicks = 0;
    EnduroTeamSize = DefaultEnduroTeamSize;
    DatabaseLoaded = false;
    CurrentPreferenceNumber = 0;
    RaceRunningState = RUNNING_NOTHING;
    IOState = QChar(IO_STATE_OK);
    CountdownStartTime = -1;
    CountdownSetSeconds = 0;
    RacePausedAt.store(TTimeStamp());
    RaceStartTime = TTimeStamp();
    CurrentRaceTime = 0;

    for (QString* Text : {&LastProgramVersion, &WindowsUserName, &AdjustResultFile, &LastResultFile,
                          &PracticeStartText, &DatabaseDescription, &DelayedPrintResultFile, &ExeFolder,
                          &SaveDirectory, &MeetingDateText, &FastestTimesDescription, &PriorFtdHolder,
                          &MeetingDescription, &BootIniFileName, &RaceMonitorHostAddress,
                          &PriorTrackRecordHolder})
        Text->clear();
    // The section end lines start with a text rather than empty, so they are set apart from the
    // loop.
    EndOfSectionRead1 = DefaultEndOfSection;
    EndOfSectionRead2 = QString(2, QChar(u'\0'));
    EndOfSectionWrite = DefaultEndOfSection;
}

}  // namespace

void CreateGlobalData()
{
    if (GlobalDataCreated) {
        LogText(QStringLiteral("CreateGlobalData"), QStringLiteral("Already created - nothing done"));
        return;
    }
    // Set before the first allocation: if one of them throws, FreeGlobalData still enters its
    // branch and releases what was made.
    GlobalDataCreated = true;
    Make(CurrentRunRace);
    Make(OtherClassNames, QString());
    Make(DriverDatabase);
    Make(DpsDescriptions, QString());
    Make(RaceEntries);
    Make(FtdClassNames, QString());
    Make(FtdDriverNames, QString());
    Make(FtdLaps, -1);
    Make(FtdRaceTimes, 0);
    // Stands for no time and is about 11.6 days in milliseconds; the track records below use
    // 999999, which is 16 minutes 39.999 seconds. Code that compares times must use the marker of
    // the right list.
    Make(FtdTimes, 999999999);
    Make(TrackRecordClasses, QString());
    Make(TrackRecordDates, QString());
    Make(TrackRecordHolders, QString());
    Make(TrackRecordLaps, -1);
    Make(TrackRecordLayouts, QChar(u' '));
    Make(TrackRecordDurations, 0);
    Make(TrackRecordTimes, 999999);
    Make(SavedFrequencies, QString());
    Make(IndividualResults);
    Make(SavedFreqUsed, 0);
    Make(OverallRaces);
    Make(PriorLapsDone, -1);
    Make(PriorFinalTimes, 999999);
    Make(LivePreferences);
    Make(RaceData);
    Make(RaceRecordLaps, -1);
    Make(RaceRecordTimes, 999999);

    // From now on what the meeting routines find in the data files reaches the user, and a
    // data file that fails to load can be restored from its rollback copies.
    SetMeetingNoticeRoutine(ShowMeetingNoticeAsDialog);
    // The lambda captures nothing, so it depends on no local of this function and can be called
    // long after it returns.
    SetRollBackDataRoutine([](QChar Kind, uint16_t Number) { return RollBackData(Kind, Number); });
}

void FreeGlobalData()
{
    // The objects go in the reverse order of their creation; a table added to CreateGlobalData
    // needs its Free at the mirrored place.
    if (GlobalDataCreated) {
        Free(RaceRecordTimes);
        Free(RaceRecordLaps);
        Free(RaceData);
        Free(LivePreferences);
        Free(PriorFinalTimes);
        Free(PriorLapsDone);
        Free(OverallRaces);
        Free(SavedFreqUsed);
        Free(IndividualResults);
        Free(SavedFrequencies);
        Free(TrackRecordTimes);
        Free(TrackRecordDurations);
        Free(TrackRecordLayouts);
        Free(TrackRecordLaps);
        Free(TrackRecordHolders);
        Free(TrackRecordDates);
        Free(TrackRecordClasses);
        Free(FtdTimes);
        Free(FtdRaceTimes);
        Free(FtdLaps);
        Free(FtdDriverNames);
        Free(FtdClassNames);
        Free(RaceEntries);
        Free(DpsDescriptions);
        Free(DriverDatabase);
        Free(OtherClassNames);
        Free(CurrentRunRace);
        SetRollBackDataRoutine(nullptr);
        SetMeetingNoticeRoutine(nullptr);
    }
    // Runs even when no tables were made, so values changed without CreateGlobalData are reset
    // too. It must follow the block above, because it clears the flag tested there.
    ResetValuesAndTexts();
}
