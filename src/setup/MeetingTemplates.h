#pragma once
// Meeting templates: a meeting's set-up (race rows, running order, entries) kept as a named
// sub-folder of the templates folder holding one entries file, saved from the setup screen and
// loaded into a new, still empty meeting. The decisions and the file work are here; the save
// dialog is MeetingTemplateDialog, the load dialog the kit's list question.

#include <QString>
#include <QStringList>

// The name last chosen or typed for a save, offered again at the next one.
extern QString KeptTemplateName;

inline const QString NoTemplateNameText = QStringLiteral("No name entered, not saved");
inline const QString NoTemplateSelectedText = QStringLiteral("No template selected, not loaded");

// The templates offered: the folders of the templates folder whose names do not begin with ".",
// as the file system lists them. Loose files are not templates and are left out.
QStringList MeetingTemplateNames();

// A template name becomes a folder name: none holding a path delimiter, a drive colon or "..",
// nor one beginning with ".", so that nothing is written outside the templates folder.
bool IsUsableTemplateName(const QString& Name);
// The folder of template Name.
QString MeetingTemplateFolder(const QString& Name);

// After the save dialog closed: the kept name, else the selected line (empty: none), names the
// template; without a usable name the error is shown (also after Cancel). Only after OK the
// entries are written into its folder, replacing a template of that name. True when written.
bool SaveMeetingTemplate(bool Ok, const QString& SelectedName);

// The refusals before the load dialog: no meeting, or a meeting folder that holds entries
// already. True when a template may be loaded.
bool MayLoadMeetingTemplate();
// Loads template Name (empty: none was selected, which is reported) into the current meeting:
// the date is now, the fees and flags as stored, and the next race the first. True when loaded;
// the caller refreshes the screen.
bool LoadMeetingTemplate(bool Ok, const QString& Name);

// The load command: the refusals, the list of templates, the load. True when loaded.
bool LoadTemplateCommand();
