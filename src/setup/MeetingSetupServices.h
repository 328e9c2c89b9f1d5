#pragma once
// What meeting setup needs of the parts above it: loading and saving the meeting (the meeting
// layer), the round words and the end-of-meeting test (progression), the current standings and
// the further-monitor screen (race running), and the main window's schedule command. The meeting
// layer puts its own services in place at start-up (InstallMeetingRoutines). Unset (a test that
// does not put them in place), a routine here only records its call (kit/tvBoundaryRecorder.h)
// and gives a plain answer (false, the round as a number, nothing changed).

#include "kit/tvSeam.h"

#include <QChar>
#include <QList>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <memory>

class TResizeInteger;
class TResizeMatchDriverInfo;
class TResizeRunRace;
class TResizeTempDriver;
class TtvBinding;

// What a text request gives when it ended without a value (Cancel, Close).
inline const QString NoTextAnswer = QString(QChar(255));

class TMeetingSetupServices {
public:
    virtual ~TMeetingSetupServices() = default;

    // Empties the meeting tables; unless ClearOnly, also starts a new meeting.
    virtual void InitEnt(bool ClearOnly);
    // Reads the entries file of Folder (SaveDirectory when empty); false when it could not be read.
    virtual bool LoadEntries(bool ClearOnly, const QString& Folder);
    // Writes the entries file of the meeting folder; false when nothing was saved.
    virtual bool SaveEntries();
    // Writes the entries file into Folder (created when missing), with no rollback or backup copy.
    virtual bool SaveEntriesInFolder(const QString& Folder);
    // True while a save of the entries is refused (the entries file was damaged when it was
    // loaded, and the part read must not be written over it).
    virtual bool EntriesSaveRefused();
    // Writes the meeting into Folder (never the meeting's own) even while a save is refused.
    virtual bool SaveEntriesCopyInFolder(const QString& Folder);
    // Writes the temporary copy of the entries (the state before a change that may be undone).
    virtual bool SaveTemporaryEntries();
    // Loads the meeting of SaveDirectory with the races it has run.
    virtual void LoadMeetingData(bool Quiet);
    // The round text of a round of a race row of the given method ("Heat 2", "Final").
    virtual QString RoundDescription(int Round, QChar RaceMethod);
    // The description line of a numbered data file ('B' the selected database); "Unassigned"
    // when it cannot be read.
    virtual QString GetDataFileDescription(QChar Kind, uint16_t Number);
    // Rewrites that line in the file.
    virtual void SetDataFileDescription(const QString& Description, QChar Kind, uint16_t Number);
    // 0 while races remain (see CheckMeetingOver).
    virtual int CheckMeetingOver(int Tag);
    // Reports drivers over their class's maximum.
    virtual void CheckDriversOverClassMaximum();
    // Empties the local-network web folder (it asks first).
    virtual void CleanOutHTMLviaLANFolder();
    // Asks for a date and time, starting at Start; the answer in the date-time format 'I', empty
    // when cancelled.
    virtual QString WhatDateTime(const QString& Prompt, const QString& Start);
    // Rebuilds the current standings.
    virtual void UpdateCurrentResults(bool HeadingsOnly);
    // The further-monitor screens forget the two races whose results they show.
    virtual void ForgetMonitorResultRaces();
    // The live outputs after a race's results closed: the scoreboard frame, the next race's grid
    // on the simple further monitor.
    virtual void UpdateRIDE();
    virtual void MultipleMonitorsShowNextRaceGrid();
    // The results of the race just run (result file FileNumber) closed: the further monitors'
    // latest results become the previous ones and both are shown, unless held to the next start.
    virtual void MultipleMonitorsResultsClosed(uint16_t FileNumber);
    // A stored race was corrected: the further monitors showing the results of result file
    // FileNumber show them again.
    virtual void RefreshMonitorResults(uint16_t FileNumber);
    // Moves one driver entry by Letter between the entries, List and the paste buffer.
    virtual void MoveDrs(int Position, uint16_t RaceRow, uint16_t Slot, QChar Letter, TResizeTempDriver* List);
    // The group letter for a new race of Row's class (a blank group of Row becomes the first).
    virtual QChar GetNextGroup(uint16_t Row);
    // Letters the groups of Row's class again and orders its finals.
    virtual void SetupGroupsForRace(uint16_t Row, bool Refresh);
    // The first race row of class ClassName with group Group (QChar() any group); 0 when none.
    virtual int GetClass(const QString& ClassName, QChar Group);
    // Asks for a driver's name; NoTextAnswer when the dialog ended without one.
    virtual QString EnterDriverName(const QString& Prompt);
    // The command guard: true when requirement Letter holds, else its refusal is shown.
    virtual bool CheckCommandRequirement(QChar Letter, int Number);
    // Reads race result file FileName into a new race, which Race takes; false when it could
    // not be read whole.
    virtual bool LoadRaceResult(std::unique_ptr<TResizeRunRace>& Race, const QString& FileName);
    // Sets every race result and interim copy of meeting folder Folder aside under a ".BRS" name,
    // and drops the folder's kept next race: a meeting set up anew there starts with no race run.
    // The files that could not be set aside, each with the reason; empty when all were.
    virtual QStringList SetResultsAside(const QString& Folder);
    // The main window's command that calculates the meeting schedule.
    virtual void SetupMeetingSchedule();
    // The group of race row Row as shown in Round ("A", "Super Pole", "A Main").
    virtual QString GroupDisplay(int Row, int Round);
    // The cars race row Row may hold: its own maximum, else the settings'.
    virtual uint16_t MaximumCarsInRace(int Row);
    // The duration and the start method letter that running-order entry OverallRace runs with.
    virtual int EntryRaceTime(int OverallRace);
    virtual QChar EntryStartMethod(int OverallRace);
    // Opens the preferences at the page with caption PageCaption (without a preferences window,
    // as in tests, the call is only recorded).
    virtual void OpenPreferencesPage(const QString& PageCaption);
    // Sets up the pre-calculated grids of the next race's class.
    virtual void InitCalcGrids();
    // The next race's grid headings (after the entries changed).
    virtual void SetupGridHeadings();
    // Checks the running order against the meeting schedule.
    virtual void CheckMeetingSchedule();
    // Plans the countdown's beeps again.
    virtual void SetupCountdownBeeps(int32_t RemainingMs, bool UseNow);
    // Sends a data file to the other PC of a master/slave pair ('E' the entries).
    virtual void TransferFileMasterSlave(QChar Kind, int Option);
    // The main window's command that changes a driver's name throughout the meeting (guarded
    // like the menu item).
    virtual void ChangeDriverName();
    // While a race event is open the operator confirms a change of the entries; true to go on.
    virtual bool CheckEntryChangingEvent(const QString& Caption, const QString& Question);
    // The race monitor feed's "$A" record of a competitor.
    virtual void RaceMonitorSendCompetitor(const QString& Number, int Transponder, const QString& Name,
                                           const QString& Nationality, int ClassNumber);
    // The race monitor feed's "$COMP" record of a competitor.
    virtual void RaceMonitorSendCompetitorExt(const QString& Number, int Slot, const QString& Name, const QString& Extra,
                                              const QString& Specs);
    // The race monitor feed's "$C" record of a class.
    virtual void RaceMonitorSendClass(int ClassNumber, const QString& Name);
    // The race monitor feed's "$R" record of a run.
    virtual void RaceMonitorSendRun(int Run, const QString& Description);

    // Sorting drivers into heats.
    // Gathers the drivers of Row's class into List (see the progression's GetDrivers).
    virtual void GetDrivers(uint16_t Row, uint16_t Mode, bool ExcludeSuperPole, bool IncludePromoted,
                            TResizeTempDriver& List, TResizeMatchDriverInfo& Match);
    // Writes List back into the class's rows, Counts[row] drivers each.
    virtual void PutBackDrivers(QChar Mode, int Round, bool KeepFlags, int SeedingMode, TResizeTempDriver& List,
                                TResizeMatchDriverInfo& Match, const TResizeInteger& Counts);
    // Deletes the rows of Match that hold no driver.
    virtual void DeleteEmptyMatchedRaces(const TResizeMatchDriverInfo& Match);
    // Asks for one value; true when OK ended it.
    virtual bool RequestData(const QString& Prompt, const QString& Caption, QChar Kind, const TtvBinding& Value);
    // The practice-session chooser: the chosen files (none when nothing was chosen) and Choice
    // (1 when the re-scan box was ticked).
    virtual QStringList WhatPracticeSession(const QString& Options, uint8_t& Choice);
    // Reads practice session file Path into Race (added to what it holds with Add; Choice 1
    // re-scans the entries); false when it could not be opened.
    virtual bool LoadPracticeSession(TResizeRunRace& Race, const QString& Path, bool Add, uint8_t Choice);
    // The race chooser: the chosen race rows, ended by 0 (0 first: cancelled). Races is the
    // "Number of races to use:" choice of the "N" option, in and out.
    virtual QList<int> GetRaceNumber(const QString& Options, int& Races);
    // The round chooser; 255 when cancelled.
    virtual int GetRound(int Round, const QString& Options);
    // Re-seeds Row's class into its groups by results up to Round (Variant 0 plain, 1 before,
    // 2 after Super Pole), adding frequency changes to the open "Frequency Changes" job.
    virtual int SortReplace(int Row, int Variant, bool FrequencyJob, int Round);
    // Opens the "Frequency Changes" print job for Row's class; false when it did not open.
    virtual bool OpenFrequencyChangesJob(int Row);
    // Prints and closes the open "Frequency Changes" job.
    virtual void CloseFrequencyChangesJob();
    // The race screen shows car Car just added to the open practice: its grid grown to hold it,
    // frequency clashes checked again, its rows drawn, the frequency list rebuilt when open.
    virtual void ShowAddedPracticeCar(int Car);
    // Promotes the leading drivers of run Run of the running order into the next final up.
    virtual void PromoteDrivers(int Run);
    // The same by best times, for Christmas-tree finals.
    virtual void PromoteDriversByTime(int Run);
    // Promotes from the Super Pole run Run into the class's finals.
    virtual void PromoteDriversFromSuperPole(int Run);
};

// The services in force; null gives the recording bodies above.
extern TSeam<TMeetingSetupServices*> MeetingSetupServices;
inline void SetMeetingSetupServices(TMeetingSetupServices* Services) { MeetingSetupServices.Set(Services); }

// The services to call: the ones set, else the recording bodies.
TMeetingSetupServices& SetupServices();
