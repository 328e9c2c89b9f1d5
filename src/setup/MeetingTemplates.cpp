/*
 * Keeps templates as named sub-folders of Templates and moves entries to and from them through the
 * setup services. A save settles the name first, checks it as a folder name and then writes. A
 * load first refuses a meeting that cannot take one, asks for the template, reads its entries and
 * then renews the date and the next race. KeptTemplateName is shared with the save dialog, whose
 * edit is bound to it.
 */
#include "setup/MeetingTemplates.h"

#include "kit/tvClock.h"
#include "kit/tvDateTime.h"
#include "kit/tvDialogs.h"
#include "kit/tvLog.h"
#include "model/EntriesFile.h"
#include "model/GlobalData.h"
#include "model/InstallationFolders.h"
#include "setup/MeetingFolder.h"
#include "setup/MeetingSetupServices.h"
#include "setup/RunningOrder.h"

#include <QDir>
#include <QFile>

QString KeptTemplateName;

namespace {

const QString LoadCaption = QStringLiteral("Load Template.");
const QString LoadHeading =
    QStringLiteral("This will load meeting data from a saved template into the current meeting (race setup, any drivers "
                   "entered, but NO race results, etc. NO RESULTS DATA ARE LOADED.\r\nSelect a template to be used.");
// The list of the template dialogs: 10 in from the left, 20 narrower than the dialog, 150 high.
constexpr int TemplateDialogWidth = 400;
constexpr int TemplateListHeight = 150;
constexpr int TemplateListMargin = 10;

}  // namespace

QStringList MeetingTemplateNames()
{
    QStringList Names;
    if (Templates.isEmpty())
        return Names;
    const QDir Folder(Templates);
    // Hidden folders are asked for too; the test on the first character then drops those beginning
    // with a dot.
    for (const QString& Name : Folder.entryList(QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Unsorted))
        if (!Name.startsWith(QLatin1Char('.')))
            Names << Name;
    return Names;
}

bool IsUsableTemplateName(const QString& Name)
{
    // Judged on the trimmed name, the form the save uses for its folder: " .x " is refused as ".x"
    // and "a..b" for its two dots, while "Club 2" passes.
    const QString Trimmed = Name.trimmed();
    if (Trimmed.isEmpty() || Trimmed.startsWith(QLatin1Char('.')) || Trimmed.contains(QStringLiteral("..")))
        return false;
    for (QChar Refused : {QLatin1Char('\\'), QLatin1Char('/'), QLatin1Char(':')})
        if (Trimmed.contains(Refused))
            return false;
    return true;
}

QString MeetingTemplateFolder(const QString& Name) { return QDir(Templates).filePath(Name); }

bool SaveMeetingTemplate(bool Ok, const QString& SelectedName)
{
    const QString Name = QStringLiteral("SaveTemplateToolButtonClick");
    LogEnter(Name);
    // A kept or typed name wins over the selected line, which steps in just for a blank name and
    // is then kept for the next save.
    if (KeptTemplateName.trimmed().isEmpty() && !SelectedName.isEmpty())
        KeptTemplateName = SelectedName;
    if (!IsUsableTemplateName(KeptTemplateName)) {
        PopupError(NoTemplateNameText);
        return false;
    }
    if (!Ok)
        return false;
    const QString Folder = MeetingTemplateFolder(KeptTemplateName.trimmed());
    LogText(Name, Folder);
    return SetupServices().SaveEntriesInFolder(Folder);
}

bool MayLoadMeetingTemplate()
{
    if (!MeetingDataLoaded) {
        PopupError(NoMeetingSetUpText);
        return false;
    }
    // Only into a meeting not yet saved: its own entries would be lost.
    if (QFile::exists(EntriesFileName(SaveDirectory))) {
        PopupError(EntriesAlreadyExistText);
        return false;
    }
    return true;
}

bool LoadMeetingTemplate(bool Ok, const QString& Name)
{
    const QString LogName = QStringLiteral("CopyOldEntriesClick");
    LogEnter(QStringLiteral("LoadTemplateToolButtonClick"));
    if (Name.isEmpty()) {
        PopupError(NoTemplateSelectedText);
        return false;
    }
    if (!Ok)
        return false;
    TMeetingSetupServices& Services = SetupServices();
    // A failed load returns here, before the date and the next race number are touched.
    if (!Services.LoadEntries(false, MeetingTemplateFolder(Name)))
        return false;
    MeetingDateText = FormatDateTimeCode(QLatin1Char('I'), NowDateTime());
    OverallRaceNumber = uint16_t(GetNextRaceNumber());
    LogTextNumber(LogName, QStringLiteral("OverallRaceNumber="), OverallRaceNumber);
    Services.CleanOutHTMLviaLANFolder();
    return true;
}

bool LoadTemplateCommand()
{
    if (!MayLoadMeetingTemplate())
        return false;
    const QStringList Names = MeetingTemplateNames();
    const int Chosen = PopupAskList(LoadCaption, LoadHeading, Names, TemplateDialogWidth,
                                    TemplateDialogWidth - 2 * TemplateListMargin, TemplateListHeight);
    // An answer below 0 or past the list means no choice; the empty name then makes
    // LoadMeetingTemplate report that no template was selected.
    const bool Ok = Chosen >= 0 && Chosen < Names.size();
    return LoadMeetingTemplate(Ok, Ok ? Names[Chosen] : QString());
}
