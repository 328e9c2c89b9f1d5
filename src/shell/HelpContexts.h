#pragma once
// The place in the manual of each window and page: F1 opens the manual at the anchor named by
// the number (as decimal text) of the control in use, or of its nearest parent that has one.
// A control may carry its own number (the HelpContext property); windows, pages and a few
// controls have theirs here, by class name (windows) or by object name (pages, controls).

#include <QString>

// A window class or page name and its number.
struct THelpContextEntry {
    const char* Name;
    int Context;
};

// Numbered in blocks by subsystem; the setup pages keep the numbers of their controls' block
// (the race class box of the race data page is 9203).
inline constexpr THelpContextEntry HelpContextTable[] = {
    // Start-up and main window
    {"TMainForm", 1000},
    {"TNextRaceDetailsForm", 1010},
    {"TOverviewForm", 1020},
    {"TWizardForm", 1030},
    {"TLogFilesForm", 1040},
    {"TOldReleaseCopyForm", 1050},
    {"THelpViaHTMLForm", 1060},
    {"TCopyProgressForm", 1070},
    {"TLanguageTranslationForm", 1080},
    {"TWhatDirectoryForm", 1090},
    // Preferences (each page has its page number, below 256)
    {"TPreferencesForm", 2000},
    {"TGetSpeechSettingsForm", 2010},
    // Printing, reports and publishing
    {"TPrintPreviewForm", 3000},
    {"TPrintSystem", 3000},
    {"TWhatPrintResultsForm", 3010},
    {"TUserDefinedReportsForm", 3020},
    {"TMyLapsForm", 3030},
    {"TReSendEmailForm", 3040},
    // Driver database and entries
    {"TDatabaseForm", 4100},
    {"DatabaseSettingsTabSheet", 4110},
    {"DatabaseDriversTabSheet", 4120},
    {"DatabaseClassesTabSheet", 4130},
    {"TAllDriverDataForm", 4200},
    {"TDisplayAllFreqsForm", 4300},
    {"TRenumberListForm", 4400},
    {"TEditTreasurerDataForm", 4500},
    {"TOnlineEntriesForm", 4600},
    {"TWhatOnlineEntriesMeetingForm", 4610},
    // Running order and next race
    {"TJumpToRaceForm", 5000},
    {"TRoundCancelForm", 5010},
    {"TWhatRaceForm", 5020},
    // Decoder and transponders
    {"TTransponderForm", 6000},
    {"TTransponderEmulationForm", 6010},
    {"TTransponderRawDataForm", 6020},
    // Race screen and live outputs
    {"TRunRaceForm", 7000},
    {"TCurrentResultsForm", 7010},
    {"TMultipleMonitorMainForm", 7020},
    {"TNewKartForm", 7030},
    {"TPracticeSessionForm", 7040},
    // Results
    {"TDisplayResultsForm", 8000},
    {"ResultsTabSheet", 8010},
    {"LapTimesTabSheet", 8020},
    {"SectorTimesTabSheet", 8030},
    {"DumpTabSheet", 8040},
    {"TWhatAdjustResultsForm", 8100},
    {"TDriverPointScoresForm", 8200},
    {"TTrackRecordsForm", 8300},
    // Meeting setup
    {"TSetupMeetingsForm", 9000},
    {"RaceDataTabSheet", 9200},
    {"DriversTabSheet", 9400},
    {"MeetingTabSheet", 9600},
    // Controls with a place of their own, by object name: the look-up boxes of the race data
    // page (race class) and of the drivers page (by name, by ID#1)
    {"RaceNameDatabaseComboBox", 9203},
    {"LookupByNameComboBox", 9430},
    {"LookupByIDDatabaseComboBox", 9531},
};

inline int HelpContextInTable(const QString& Name)
{
    for (const THelpContextEntry& Entry : HelpContextTable)
        if (Name == QLatin1String(Entry.Name))
            return Entry.Context;
    return 0;
}

// The help context of a window class ("TMainForm") or of a page's object name ("DriversTabSheet",
// "PreferencesPage160": a preference page has its page number); 0 when it has none.
inline int HelpContextOfName(const QString& ClassName, const QString& ObjectName)
{
    const QString PreferencePagePrefix = QStringLiteral("PreferencesPage");
    if (ObjectName.startsWith(PreferencePagePrefix)) {
        bool Number = false;
        const int Page = ObjectName.mid(PreferencePagePrefix.size()).toInt(&Number);
        if (Number && Page > 0)
            return Page;
    }
    if (const int Page = HelpContextInTable(ObjectName))
        return Page;
    return HelpContextInTable(ClassName);
}
