/*
 * Gives each meeting-setup routine a stand-alone body that records its name and its simple
 * arguments and then returns a fixed answer, or for a few a value read from the global tables.
 * Callers go through SetupServices(), which picks the services that were set or else one shared
 * object of these bodies. As the routines are virtual and none is pure, a derived set may override
 * some of them, and the others still record. Out of the answers a caller sees mostly a refusal, a
 * cancel or "nothing there", while the guards answer so that the command goes on.
 */
#include "setup/MeetingSetupServices.h"

#include "kit/tvBoundaryRecorder.h"
#include "model/GlobalData.h"

TSeam<TMeetingSetupServices*> MeetingSetupServices;

// The pointer is looked up at every call, so services set later take effect from the next call. A
// caller that keeps the reference across a change goes on using the old set, and a set put in
// place must live as long as it can be called.
TMeetingSetupServices& SetupServices()
{
    // Built on the first call and kept until the program ends, so the returned reference stays
    // valid. The class holds no data of its own, so sharing one object carries nothing over
    // between callers.
    static TMeetingSetupServices RecordingBodies;
    TMeetingSetupServices* Set = MeetingSetupServices.Get();
    return Set != nullptr ? *Set : RecordingBodies;
}

void TMeetingSetupServices::InitEnt(bool ClearOnly) { RecordBoundaryCall(QStringLiteral("InitEnt"), ClearOnly); }

bool TMeetingSetupServices::LoadEntries(bool ClearOnly, const QString& Folder)
{
    RecordBoundaryCall(QStringLiteral("LoadEntries"), ClearOnly, Folder);
    return false;
}

bool TMeetingSetupServices::SaveEntries()
{
    RecordBoundaryCall(QStringLiteral("SaveEntries"));
    return false;
}

bool TMeetingSetupServices::SaveEntriesInFolder(const QString& Folder)
{
    // Recorded under the same name as SaveEntries(); only the extra folder argument tells the two
    // apart in the record.
    RecordBoundaryCall(QStringLiteral("SaveEntries"), Folder);
    return false;
}

bool TMeetingSetupServices::EntriesSaveRefused()
{
    RecordBoundaryCall(QStringLiteral("EntriesSaveRefused"));
    // Here false lets the caller go on to a save, unlike the save routines, where false means that
    // nothing was written.
    return false;
}

bool TMeetingSetupServices::SaveEntriesCopyInFolder(const QString& Folder)
{
    RecordBoundaryCall(QStringLiteral("SaveEntriesCopyInFolder"), Folder);
    return false;
}

bool TMeetingSetupServices::SaveTemporaryEntries()
{
    RecordBoundaryCall(QStringLiteral("SaveTemporaryEntries"));
    return false;
}

void TMeetingSetupServices::LoadMeetingData(bool Quiet) { RecordBoundaryCall(QStringLiteral("LoadMeetingData"), Quiet); }

QString TMeetingSetupServices::RoundDescription(int Round, QChar RaceMethod)
{
    // Several routines record a name other than their own, as here. Whoever compares the record
    // must look for the recorded name, not the method's.
    RecordBoundaryCall(QStringLiteral("GetRoundDescription"), Round, RaceMethod);
    // RaceMethod does not affect the text: round 2 gives "2" for every method.
    return QString::number(Round);
}

QString TMeetingSetupServices::GetDataFileDescription(QChar Kind, uint16_t Number)
{
    RecordBoundaryCall(QStringLiteral("GetDataFileDescription"), Kind, Number);
    return QStringLiteral("Unassigned");
}

void TMeetingSetupServices::SetDataFileDescription(const QString& Description, QChar Kind, uint16_t Number)
{
    RecordBoundaryCall(QStringLiteral("SetDataFileDescription"), Description, Kind, Number);
}

int TMeetingSetupServices::CheckMeetingOver(int Tag)
{
    RecordBoundaryCall(QStringLiteral("CheckMeetingOver"), Tag);
    return 0;
}

void TMeetingSetupServices::CheckDriversOverClassMaximum()
{
    RecordBoundaryCall(QStringLiteral("CheckDriversOverClassMaximum"));
}

void TMeetingSetupServices::CleanOutHTMLviaLANFolder() { RecordBoundaryCall(QStringLiteral("CleanOutHTMLviaLANFolder")); }

QString TMeetingSetupServices::WhatDateTime(const QString& Prompt, const QString& Start)
{
    // Without the meeting layer nobody asks: the date stays as it is.
    RecordBoundaryCall(QStringLiteral("WhatDateTime"), Prompt, Start);
    // An empty text is what a cancelled question gives, so the caller takes the path that keeps
    // its date.
    return QString();
}

void TMeetingSetupServices::UpdateCurrentResults(bool HeadingsOnly)
{
    RecordBoundaryCall(QStringLiteral("UpdateCurrentResults"), HeadingsOnly);
}

void TMeetingSetupServices::ForgetMonitorResultRaces() { RecordBoundaryCall(QStringLiteral("ForgetMonitorResultRaces")); }

void TMeetingSetupServices::UpdateRIDE() { RecordBoundaryCall(QStringLiteral("UpdateRIDE")); }

void TMeetingSetupServices::MultipleMonitorsShowNextRaceGrid() { RecordBoundaryCall(QStringLiteral("MultipleMonitorsShowNextRaceGrid")); }

void TMeetingSetupServices::MultipleMonitorsResultsClosed(uint16_t FileNumber)
{
    RecordBoundaryCall(QStringLiteral("MultipleMonitorsResultsClosed"), FileNumber);
}

void TMeetingSetupServices::RefreshMonitorResults(uint16_t FileNumber)
{
    RecordBoundaryCall(QStringLiteral("RefreshMonitorResults"), FileNumber);
}

void TMeetingSetupServices::SetupMeetingSchedule() { RecordBoundaryCall(QStringLiteral("SetupMeetingScheduleClick")); }

// The list pointer has no name because it is neither used nor recorded; a null pointer does no
// harm here.
void TMeetingSetupServices::MoveDrs(int Position, uint16_t RaceRow, uint16_t Slot, QChar Letter, TResizeTempDriver*)
{
    RecordBoundaryCall(QStringLiteral("MoveDrs"), Position, RaceRow, Slot, Letter);
}

QChar TMeetingSetupServices::GetNextGroup(uint16_t Row)
{
    RecordBoundaryCall(QStringLiteral("GetNextGroup"), Row);
    // The answer does not depend on Row or on earlier calls: two new races asked for in turn both
    // get 'A'. A blank group of Row also stays blank.
    return QLatin1Char('A');
}

void TMeetingSetupServices::SetupGroupsForRace(uint16_t Row, bool Refresh)
{
    RecordBoundaryCall(QStringLiteral("SetupGroupsForRace"), Row, Refresh);
}

int TMeetingSetupServices::GetClass(const QString& ClassName, QChar Group)
{
    RecordBoundaryCall(QStringLiteral("GetClass"), ClassName, Group);
    return 0;
}

QString TMeetingSetupServices::EnterDriverName(const QString& Prompt)
{
    RecordBoundaryCall(QStringLiteral("EnterDriverName"), Prompt);
    // A one-character text rather than an empty one, so the caller can tell an ended dialog from
    // an empty name.
    return NoTextAnswer;
}

bool TMeetingSetupServices::CheckCommandRequirement(QChar Letter, int Number)
{
    RecordBoundaryCall(QStringLiteral("CheckCommandRequirement"), Letter, Number);
    return true;
}

bool TMeetingSetupServices::LoadRaceResult(std::unique_ptr<TResizeRunRace>&, const QString& FileName)
{
    RecordBoundaryCall(QStringLiteral("LoadRaceResult"), FileName);
    // Race is left as it came in: a null pointer stays null, and a race already held is neither
    // freed nor replaced.
    return false;
}

QStringList TMeetingSetupServices::SetResultsAside(const QString& Folder)
{
    RecordBoundaryCall(QStringLiteral("SetResultsAside"), Folder);
    return {};
}

// Reads the live RaceData table, which must be set up before the call. Round is only recorded: a
// row with group 'B' gives "B" in every round, and a blank group gives an empty text.
QString TMeetingSetupServices::GroupDisplay(int Row, int Round)
{
    RecordBoundaryCall(QStringLiteral("ConvertGroup"), Row, Round);
    return RaceData->Group.GetValue(Row).isSpace() ? QString() : QString(RaceData->Group.GetValue(Row));
}

uint16_t TMeetingSetupServices::MaximumCarsInRace(int Row)
{
    RecordBoundaryCall(QStringLiteral("GetMaximumCarsInRace"), Row);
    // The settings' maximum for every row; a maximum of the row's own is not looked at.
    return LivePreferences->MaximumCarsInRace;
}

int TMeetingSetupServices::EntryRaceTime(int OverallRace)
{
    RecordBoundaryCall(QStringLiteral("GetRaceTime"), OverallRace);
    // The value stored in the running order is returned as it stands, so OverallRaces must be set
    // up first; EntryStartMethod() below works the same way.
    return OverallRaces->RaceTime.GetValue(OverallRace);
}

QChar TMeetingSetupServices::EntryStartMethod(int OverallRace)
{
    RecordBoundaryCall(QStringLiteral("GetStartMethod"), OverallRace);
    return OverallRaces->StartMethod.GetValue(OverallRace);
}

void TMeetingSetupServices::OpenPreferencesPage(const QString& PageCaption)
{
    RecordBoundaryCall(QStringLiteral("OpenPreferencesForm"), PageCaption);
}

void TMeetingSetupServices::InitCalcGrids() { RecordBoundaryCall(QStringLiteral("InitCalcGrids")); }

void TMeetingSetupServices::SetupGridHeadings() { RecordBoundaryCall(QStringLiteral("SetupGridHeadings")); }

void TMeetingSetupServices::CheckMeetingSchedule() { RecordBoundaryCall(QStringLiteral("CheckMeetingSchedule")); }

void TMeetingSetupServices::SetupCountdownBeeps(int32_t RemainingMs, bool UseNow)
{
    RecordBoundaryCall(QStringLiteral("SetupCountdownBeeps"), RemainingMs, UseNow);
}

void TMeetingSetupServices::TransferFileMasterSlave(QChar Kind, int Option)
{
    RecordBoundaryCall(QStringLiteral("TransferFileMasterSlave"), Kind, Option);
}

void TMeetingSetupServices::ChangeDriverName() { RecordBoundaryCall(QStringLiteral("ToolsRecalcNameChangeClick")); }

bool TMeetingSetupServices::CheckEntryChangingEvent(const QString& Caption, const QString& Question)
{
    RecordBoundaryCall(QStringLiteral("CheckEntryChangingEvent"), Caption, Question);
    return true;
}

void TMeetingSetupServices::RaceMonitorSendCompetitor(const QString& Number, int Transponder, const QString& Name,
                                                      const QString& Nationality, int ClassNumber)
{
    RecordBoundaryCall(QStringLiteral("RaceMonitorSendCompetitor"), Number, Transponder, Name, Nationality, ClassNumber);
}

void TMeetingSetupServices::RaceMonitorSendCompetitorExt(const QString& Number, int Slot, const QString& Name,
                                                         const QString& Extra, const QString& Specs)
{
    RecordBoundaryCall(QStringLiteral("RaceMonitorSendCompetitorExt"), Number, Slot, Name, Extra, Specs);
}

void TMeetingSetupServices::RaceMonitorSendClass(int ClassNumber, const QString& Name)
{
    RecordBoundaryCall(QStringLiteral("RaceMonitorSendClass"), ClassNumber, Name);
}

void TMeetingSetupServices::RaceMonitorSendRun(int Run, const QString& Description)
{
    RecordBoundaryCall(QStringLiteral("RaceMonitorSendRun"), Run, Description);
}

void TMeetingSetupServices::GetDrivers(uint16_t Row, uint16_t Mode, bool ExcludeSuperPole, bool IncludePromoted,
                                       TResizeTempDriver&, TResizeMatchDriverInfo&)
{
    // List and Match are not recorded and keep what they held, so a caller that passes an empty
    // list gets it back empty.
    RecordBoundaryCall(QStringLiteral("GetDrivers"), Row, Mode, ExcludeSuperPole, IncludePromoted);
}

void TMeetingSetupServices::PutBackDrivers(QChar Mode, int Round, bool KeepFlags, int SeedingMode, TResizeTempDriver&,
                                           TResizeMatchDriverInfo&, const TResizeInteger&)
{
    RecordBoundaryCall(QStringLiteral("PutBackDrivers"), Mode, Round, KeepFlags, SeedingMode);
}

void TMeetingSetupServices::DeleteEmptyMatchedRaces(const TResizeMatchDriverInfo&)
{
    RecordBoundaryCall(QStringLiteral("DeleteEmptyMatchedRaces"));
}

bool TMeetingSetupServices::RequestData(const QString& Prompt, const QString& Caption, QChar Kind, const TtvBinding&)
{
    RecordBoundaryCall(QStringLiteral("RequestData"), Prompt, Caption, Kind);
    return false;
}

QStringList TMeetingSetupServices::WhatPracticeSession(const QString& Options, uint8_t& Choice)
{
    RecordBoundaryCall(QStringLiteral("WhatPracticeSession"), Options);
    // Set on this path too, so the caller never reads an unset value. It comes after the
    // recording, which leaves Choice out because it is only an output.
    Choice = 0;
    return {};
}

bool TMeetingSetupServices::LoadPracticeSession(TResizeRunRace&, const QString& Path, bool Add, uint8_t Choice)
{
    RecordBoundaryCall(QStringLiteral("LoadPracticeSession"), Path, Add, Choice);
    return false;
}

QList<int> TMeetingSetupServices::GetRaceNumber(const QString& Options, int& Races)
{
    RecordBoundaryCall(QStringLiteral("GetRaceNumber"), Options, Races);
    // One 0 and not an empty list: the 0 ends the list, so at the first place it means cancelled,
    // and a caller may read the first element without a test. Races keeps the value it came in
    // with.
    return {0};
}

int TMeetingSetupServices::GetRound(int Round, const QString& Options)
{
    RecordBoundaryCall(QStringLiteral("GetRound"), Round, Options);
    // The cancel answer, whatever Round was passed in; returning Round would count as a choice.
    return 255;
}

int TMeetingSetupServices::SortReplace(int Row, int Variant, bool FrequencyJob, int Round)
{
    RecordBoundaryCall(QStringLiteral("SortReplace"), Row, Variant, FrequencyJob, Round);
    return 0;
}

bool TMeetingSetupServices::OpenFrequencyChangesJob(int Row)
{
    RecordBoundaryCall(QStringLiteral("OpenFrequencyChangesJob"), Row);
    return false;
}

void TMeetingSetupServices::CloseFrequencyChangesJob() { RecordBoundaryCall(QStringLiteral("CloseFrequencyChangesJob")); }

void TMeetingSetupServices::ShowAddedPracticeCar(int Car) { RecordBoundaryCall(QStringLiteral("ShowAddedPracticeCar"), Car); }

void TMeetingSetupServices::PromoteDrivers(int Run) { RecordBoundaryCall(QStringLiteral("PromoteDrivers"), Run); }

void TMeetingSetupServices::PromoteDriversByTime(int Run) { RecordBoundaryCall(QStringLiteral("PromoteDriversByTime"), Run); }

void TMeetingSetupServices::PromoteDriversFromSuperPole(int Run)
{
    RecordBoundaryCall(QStringLiteral("PromoteDriversFromSuperPole"), Run);
}
