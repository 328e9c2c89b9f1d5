/*
 * Prepares what the boot needs before anything else: the boot folder, the boot ini file, the
 * single-instance lock, the boot log and the boot menu. SetUpBootFolder comes first, because the
 * ini file, the log and the lock are all named from BootFolder. ReadBootIni then fills BootIni,
 * WizardMode and DataArea, and CompleteBootIni adds missing keys unless the read found the file
 * damaged. RunBootMenu shows the menu in the booting window, copies the controls into the caller's
 * choices and writes the settings that are kept back to the ini file.
 */
#include "shell/BootFolder.h"

#include "kit/tvExceptions.h"
#include "shell/DeveloperMode.h"

#include "kit/tvDialogs.h"
#include "kit/tvIniFile.h"
#include "kit/tvSafeWrite.h"
#include "kit/tvLog.h"
#include "kit/tvUtilities.h"
#include "model/GlobalData.h"
#include "shell/BootProcess.h"
#include "shell/BootingForm.h"
#include "model/ShellServices.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QEventLoop>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <QWindow>
#include <QScreen>
#include <QGuiApplication>
#include <QFile>
#include <QLockFile>
#include <QStandardPaths>
#include <memory>
#include <sys/stat.h>

TBootIniSettings BootIni;
TSeam<TBootMenuResponder> BootMenuResponder;
// The data area as a resolved path: set by ReadBootIni from the setting, and moved to another
// drive by RunBootMenu when another letter was picked.
QString DataArea;

namespace {

const QString BootName = QStringLiteral("BootProcess");
const QString Directories = QStringLiteral("Directories");
const QString Development = QStringLiteral("Development");
const QString SoundsSection = QStringLiteral("Sounds");

// The last index of AutoStartupOptionTexts; a longer list needs a higher number here, or
// ReadBootIni turns the new option into 0.
constexpr int32_t HighestAutoStartupOption = 13;
// Together 40 waits of 100 ms, so a restart gives the old program about 4 seconds to let go of the
// lock.
constexpr int RestartWaits = 40;
constexpr int RestartWaitMs = 100;

std::unique_ptr<QLockFile>& InstanceLock()
{
    // Held in a static so that the lock lasts until ReleaseSingleInstance or the end of the
    // program; a local lock would be released as soon as its function returned.
    static std::unique_ptr<QLockFile> Lock;
    return Lock;
}

} // namespace

QString DefaultBootFolder()
{
    return JoinPath(QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation), QStringLiteral("Tarvex"));
}

namespace {

// Why the older release's boot ini file was not copied; no log is open when it is tried.
QString OlderBootIniRefusal;

// lstat does not follow links, so a symbolic link whose target is missing still counts as
// something under that name. A plain existence test would call the name free.
bool NameStandsForAnything(const QString& FileName)
{
    struct stat Info {};
    return ::lstat(QFile::encodeName(FileName).constData(), &Info) == 0;
}

} // namespace

// Fails only when the folder cannot be made. A refused copy of the older ini file still gives
// true: the start goes on without it, and the reason is kept for OlderBootIniNotCopied.
bool SetUpBootFolder()
{
    BootFolder = DefaultBootFolder();
    BootIniFileName = JoinPath(BootFolder, BootIniName);
    OlderBootIniRefusal.clear();
    if (!QDir().mkpath(BootFolder))
        return false;
    const QString Older = JoinPath(BootFolder, OlderBootIniName);
    // The older file is taken over once at most: as soon as anything stands under the new name, it
    // is left alone.
    if (NameStandsForAnything(BootIniFileName) || !NameStandsForAnything(Older))
        return true;
    // Read through the door as a boot ini file: a FIFO or a device under the older name is
    // refused at once, and the copy takes the name only when nothing has taken it meanwhile.
    try {
        SafeCopyFile(Older, TFileKind::BootIni, BootIniFileName, [] {
            // Throwing is how this check stops the copy; the catch below then keeps the text as
            // the reason.
            if (NameStandsForAnything(BootIniFileName))
                throw EInOutError(QStringLiteral("I/O error: \"%1\" is there already").arg(BootIniFileName));
        });
    } catch (const EInOutError& Error) {
        OlderBootIniRefusal = Error.Message();
    }
    return true;
}

QString OlderBootIniNotCopied() { return OlderBootIniRefusal; }

QString BootLogFile() { return JoinPath(BootFolder, BootLogName); }
QString BootFailedMarkerFile() { return JoinPath(BootFolder, BootFailedMarkerName); }
// Unlike the two names above, this one follows VersionDataArea, so it is only right once that has
// been set.
QString NotClosedMarkerFile() { return JoinPath(VersionDataArea, NotClosedMarkerName); }

QString DefaultDataArea() { return JoinPath(QDir::homePath(), QStringLiteral("Tarvex")); }

// Turns the setting into a path: blank gives the default area, "~" the home folder, "~/Race" the
// folder Race in the home folder, and anything else is completed from the home folder. A "~"
// followed by another character, as in "~abc", is not treated as home.
QString DataAreaOfSetting(const QString& Setting)
{
    if (Setting.trimmed().isEmpty())
        return DefaultDataArea();
    const QString Home = QDir::homePath();
    if (Setting == QStringLiteral("~"))
        return Home;
    if (Setting.startsWith(QStringLiteral("~/")) || Setting.startsWith(QStringLiteral("~\\")))
        return JoinPath(Home, Setting.mid(2));
    return MakeFullPath(Home, Setting);
}

namespace {

// This start found Tarvex.ini damaged and set it aside: it is not written anew behind the user's back.
bool BootIniSetAside = false;

// A Tarvex.ini that cannot be read: set aside, and the start goes on with the defaults, saying so.
void SetAsideDamagedBootIni(const TIniFile& Ini)
{
    BootIniSetAside = true;
    QString NotKept;
    // The file is moved out of the way before the messages are made, since both tell what became
    // of it: Kept when that worked, NotKept with the reason when it did not.
    const QString Kept = SetAsideDamagedFile(BootIniFileName, &NotKept);
    const QString Why = BootIniFileName + QStringLiteral(" could not be read (") + Ini.ReadRefused() + QLatin1Char(')');
    LogText(BootName, Why + QStringLiteral("; ") + SetAsideText(Kept, NotKept, true)
                          + QStringLiteral("; the default data area is used: ") + DefaultDataArea());
    PopupWarning(Why + QStringLiteral(".\r\n") + SetAsideText(Kept, NotKept) + QStringLiteral("\r\n")
                 + QStringLiteral("The built-in settings are used, with the default data area:\r\n") + DefaultDataArea()
                 + QStringLiteral("\r\nTo use another data area, start Tarvex with Shift held down (the boot menu), or use "
                                  "Tools - Change Data Area."));
}

} // namespace

// Needs BootIniFileName, so SetUpBootFolder has to run first. A file that cannot be read does not
// end the function: the damage is reported and the settings are still filled in, so that the start
// can go on.
void ReadBootIni()
{
    const TIniFile Ini(BootIniFileName, TFileKind::BootIni);
    if (Ini.ReadFailed())
        SetAsideDamagedBootIni(Ini);
    // A fresh settings object supplies the value for each missing key, so the defaults are kept in
    // one place, and CompleteBootIni writes the same ones.
    const TBootIniSettings Defaults;
    BootIni.DataArea = Ini.ReadString(Directories, QStringLiteral("DataArea"), Defaults.DataArea);
    BootIni.StartInWizard = Ini.ReadString(Development, QStringLiteral("StartInWizard"), Defaults.StartInWizard);
    // "0", the setting's own default, is no code: a plain start leaves the file alone.
    WizardMode = BootIni.StartInWizard.trimmed() != Defaults.StartInWizard && IsWizardBootCode(BootIni.StartInWizard);
    BootIni.SplashScreenAtTopLeft =
        Ini.ReadInteger(Development, QStringLiteral("SplashScreenAtTopLeft"), Defaults.SplashScreenAtTopLeft);
    BootIni.ForceToSecondMonitor =
        Ini.ReadBool(Development, QStringLiteral("ForceToSecondMonitor"), Defaults.ForceToSecondMonitor);
    BootIni.ForceLogFile = Ini.ReadString(Development, QStringLiteral("ForceLogFile"), Defaults.ForceLogFile);
    BootIni.DoNotUseSpeech = Ini.ReadBool(SoundsSection, QStringLiteral("DoNotUseSpeech"), Defaults.DoNotUseSpeech);
    BootIni.AutoStartupOption =
        Ini.ReadInteger(Development, QStringLiteral("AutoStartupOption"), Defaults.AutoStartupOption);
    // A number outside 0 to 13, such as 14 or -1 from an edited file, becomes 0. The number is
    // later used as an index into the menu's list, so it must stay in range.
    if (BootIni.AutoStartupOption < 0 || BootIni.AutoStartupOption > HighestAutoStartupOption)
        BootIni.AutoStartupOption = 0;
    BootIni.AutoEmulateOption = Ini.ReadBool(Development, QStringLiteral("AutoEmulateOption"), Defaults.AutoEmulateOption);
    BootIni.AutoRawData = Ini.ReadBool(Development, QStringLiteral("AutoRawData"), Defaults.AutoRawData);
    // Resolved last, from the setting just read; BootIni.DataArea itself keeps the text as it
    // stands in the file.
    DataArea = DataAreaOfSetting(BootIni.DataArea);
}

// Writes out the defaults of keys the file lacks, so that a user finds each of these settings
// there to edit. It must follow ReadBootIni, which sets the flag tested first: after a damaged
// file was set aside, no new one is made here.
void CompleteBootIni()
{
    if (BootIniSetAside)
        return;
    TIniFile Ini(BootIniFileName, TFileKind::BootIni);
    if (Ini.ReadFailed())
        return;
    const TBootIniSettings Defaults;
    // A key that exists is left as it is, even when its value is empty or differs from the
    // default.
    const auto Text = [&Ini](const QString& Section, const QString& Key, const QString& Value) {
        if (!Ini.ValueExists(Section, Key))
            Ini.WriteString(Section, Key, Value);
    };
    const auto Number = [&Text](const QString& Section, const QString& Key, int Value) {
        Text(Section, Key, QString::number(Value));
    };
    Text(Directories, QStringLiteral("DataArea"), Defaults.DataArea);
    Number(SoundsSection, QStringLiteral("DoNotUseSpeech"), Defaults.DoNotUseSpeech);
    Text(Development, QStringLiteral("StartInWizard"), Defaults.StartInWizard);
    Number(Development, QStringLiteral("SplashScreenAtTopLeft"), Defaults.SplashScreenAtTopLeft);
    Number(Development, QStringLiteral("ForceToSecondMonitor"), Defaults.ForceToSecondMonitor);
    Text(Development, QStringLiteral("ForceLogFile"), Defaults.ForceLogFile);
    Number(Development, QStringLiteral("AutoStartupOption"), Defaults.AutoStartupOption);
    Number(Development, QStringLiteral("AutoEmulateOption"), Defaults.AutoEmulateOption);
    Number(Development, QStringLiteral("AutoRawData"), Defaults.AutoRawData);
    // A file that already has every key is not written at all. A failed write is only logged,
    // because the program can run without the added keys.
    if (Ini.Modified())
        WriteIniChanges(Ini, BootName, TIniWriteTelling::LogOnly);
}

bool WriteMarkerFile(const QString& FileName)
{
    // Through the door: a FIFO or a device under the marker's name is refused, never waited on.
    const TOpenedFile Opened = OpenFileForWriting(FileName, TWriteOpening::Anew);
    if (!Opened.File)
        return false;
    // Success means that the text was accepted and flushed, not merely that the file could be
    // opened.
    return Opened.File->write("Tarvex dummy file\r\ncontains no data\r\n") > 0 && Opened.File->flush();
}

// True means the start may go on, which includes the case where no lock could be made at all.
// False means another program holds the lock, after the full wait if WaitForOld was set.
bool AcquireSingleInstance(bool WaitForOld)
{
    auto& Lock = InstanceLock();
    Lock = std::make_unique<QLockFile>(JoinPath(BootFolder, SingleInstanceLockName));
    // A program may run for days: only a lock whose owner is gone counts as stale.
    Lock->setStaleLockTime(0);
    // The first try does not wait, so a normal start gets its answer at once.
    if (Lock->tryLock(0))
        return true;
    if (Lock->error() != QLockFile::LockFailedError) {
        // The lock cannot be made at all (a read-only folder, say): there is nothing to guard with.
        Lock.reset();
        return true;
    }
    // Without WaitForOld the loop is not entered, and a lock held by another program gives false
    // straight away.
    for (int Count = 0; WaitForOld && Count < RestartWaits; ++Count)
        if (Lock->tryLock(RestartWaitMs))
            return true;
    Lock.reset();
    return false;
}

// Destroying the lock object unlocks it; with no lock held this does nothing.
void ReleaseSingleInstance() { InstanceLock().reset(); }

// Removes the log of the previous start, so that the new one begins in a new file. The write
// permission is set first in case the old log was left read-only. BootLogFile needs BootFolder, so
// this comes after SetUpBootFolder.
void StartBootLog(const QString& Header)
{
    const QString Name = BootLogFile();
    if (QFile::exists(Name)) {
        QFile::setPermissions(Name, QFile::permissions(Name) | QFileDevice::WriteOwner);
        QFile::remove(Name);
    }
    SetLogFileHeader(Header);
    LoggingInitialise(Name);
}

// RunBootMenu reads the boxes by index, so the order here must match it: the text at index 2
// belongs to the box that sets DoNotLoadDatabase.
const QString BootMenuBoxTexts[BootMenuBoxCount] = {
    QStringLiteral("Do not load settings from INI file"),
    QStringLiteral("Do not load Preference settings"),
    QStringLiteral("Do not load Database"),
    QStringLiteral("Do not load Form sizes and positions (defaults used)"),
    QStringLiteral("Switch off Master/Slave"),
    QStringLiteral("Switch off Transponders"),
    QStringLiteral("Development Hardware Timeouts"),
};

// The index is the option's number, as stored in the ini file and used by AutoStartupPlan: 8 is
// the drivers' setup in both places. Moving a text would change what a stored number starts.
const QString AutoStartupOptionTexts[14] = {
    QStringLiteral("None"),
    QStringLiteral("Load meeting, run 1st race"),
    QStringLiteral("Load meeting"),
    QStringLiteral("Load meeting, Adjust, First race"),
    QStringLiteral("Edit Preferences"),
    QStringLiteral("Edit Database"),
    QStringLiteral("Load meeting, Practice"),
    QStringLiteral("Load meeting, Setup Races"),
    QStringLiteral("Load meeting, Setup Drivers"),
    QStringLiteral("Load meeting, Skill Sort"),
    QStringLiteral("Load meeting, Create Web Files"),
    QStringLiteral("Load meeting, Show/Edit Consolidated Driver Data"),
    QStringLiteral("Load meeting, Create and Print grids"),
    QStringLiteral("Load meeting, User Defined Reports"),
};


// Gives the letter as written, without changing its case: "c:/Race" gives "c". A path without a
// drive, such as "/home/race", gives an empty text, which the boot menu takes as nothing to
// choose.
QString DataAreaDrive(const QString& Area)
{
    if (Area.size() >= 2 && Area.at(1) == QLatin1Char(':') && Area.at(0).toUpper() >= QLatin1Char('A')
        && Area.at(0).toUpper() <= QLatin1Char('Z'))
        return Area.left(1);
    return QString();
}

// Steps round the alphabet: up from Z gives A, down from A gives Z, and "c" stepped up gives D.
// Anything that is not a letter from A to Z, a null character included, starts at A.
QChar StepDriveLetter(QChar Letter, bool Up)
{
    const char16_t Upper = Letter.toUpper().unicode();
    if (Upper < u'A' || Upper > u'Z')
        return QLatin1Char('A');
    if (Up)
        return Upper == u'Z' ? QLatin1Char('A') : QChar(char16_t(Upper + 1));
    return Upper == u'A' ? QLatin1Char('Z') : QChar(char16_t(Upper - 1));
}

// Swaps the letter only and keeps the rest: "C:/Race" with d gives "D:/Race". An area without a
// drive or a character that is no letter leaves the area unchanged.
QString DataAreaOnDrive(const QString& Area, QChar Letter)
{
    const QChar Upper = Letter.toUpper();
    if (DataAreaDrive(Area).isEmpty() || Upper < QLatin1Char('A') || Upper > QLatin1Char('Z'))
        return Area;
    return QString(Upper) + Area.mid(1);
}

namespace {

QLabel* MenuLabel(QWidget* Parent, const QString& Text, int Left, int Top)
{
    auto* Label = new QLabel(Text, Parent);
    Label->setWordWrap(false);
    QPalette P = Label->palette();
    P.setColor(QPalette::WindowText, Qt::white);
    Label->setPalette(P);
    Label->move(Left, Top);
    // The label is 50 pixels wider than its text. Where something is placed to the right of it,
    // the caller shrinks it with adjustSize first.
    Label->resize(Label->fontMetrics().horizontalAdvance(Text) + 50, Label->sizeHint().height());
    return Label;
}

// The box has no text of its own; its caption is a separate MenuLabel, so a click on the caption
// does not change the box.
QCheckBox* MenuBox(QWidget* Parent, int Left, int Top, int Width, bool Checked)
{
    auto* Box = new QCheckBox(Parent);
    QPalette P = Box->palette();
    P.setColor(QPalette::WindowText, Qt::blue);
    Box->setPalette(P);
    Box->setGeometry(Left, Top, Width, 17);
    Box->setChecked(Checked);
    return Box;
}

// Lays the menu out from top to bottom in the booting window's panel, each part placed from the
// one above it, and then sizes the window to fit. The controls belong to the panel; the returned
// struct only points to them, so it must not be used after they are deleted.
TBootMenuControls BuildMenu(TBootingForm& Form, const QString& Drive, const TBootMenuChoices& Choices)
{
    TBootMenuControls Controls;
    QWidget* Panel = Form.Panel();
    QLabel* Second = Form.SecondLabel();
    const int FirstTop = Second->y() + Second->height();
    int Bottom = FirstTop;
    for (int n = 0; n < BootMenuBoxCount; ++n) {
        // The rows are 20 pixels apart after a gap of 10: the first box is at FirstTop + 10, the
        // seventh at FirstTop + 130.
        const int Top = FirstTop + n * 20 + 10;
        Controls.Boxes[n] = MenuBox(Panel, 15, Top, 15, false);
        MenuLabel(Panel, BootMenuBoxTexts[n], 45, Top);
        Bottom = Top + Controls.Boxes[n]->height();
    }

    QLabel* DriveLabel = MenuLabel(Panel, QStringLiteral("Select Drive (A-Z) on which to set up Tarvex DataArea"), 15,
                                   Bottom + 10);
    DriveLabel->adjustSize();
    Controls.DriveEdit = new QLineEdit(Drive, Panel);
    // The letter cannot be typed, only stepped with the arrows, so the text stays empty or a
    // single letter.
    Controls.DriveEdit->setEnabled(false);
    Controls.DriveEdit->setAlignment(Qt::AlignCenter);
    const int EditHeight = 21;
    Controls.DriveEdit->setGeometry(DriveLabel->x() + DriveLabel->width() + 10, DriveLabel->y() - 2, 15 + 8, EditHeight);
    const int SpinLeft = Controls.DriveEdit->x() + Controls.DriveEdit->width() + 2;
    Controls.DriveUp = new QToolButton(Panel);
    Controls.DriveUp->setArrowType(Qt::UpArrow);
    Controls.DriveUp->setGeometry(SpinLeft, Controls.DriveEdit->y(), 15, EditHeight / 2);
    Controls.DriveDown = new QToolButton(Panel);
    Controls.DriveDown->setArrowType(Qt::DownArrow);
    // The down arrow takes the odd pixel: of the 21 in height, 10 go to the up arrow and 11 to
    // this one.
    Controls.DriveDown->setGeometry(SpinLeft, Controls.DriveEdit->y() + EditHeight / 2, 15, EditHeight - EditHeight / 2);
    // A data area of this system has no drive: there is no letter to step.
    Controls.DriveUp->setEnabled(!Drive.isEmpty());
    Controls.DriveDown->setEnabled(!Drive.isEmpty());
    QLineEdit* Edit = Controls.DriveEdit;
    // Edit is also the context of the connection, so the handler is dropped when the edit is
    // deleted and cannot run on a dead pointer.
    QObject::connect(Controls.DriveUp, &QToolButton::clicked, Edit, [Edit] {
        Edit->setText(QString(StepDriveLetter(Edit->text().isEmpty() ? QChar() : Edit->text().at(0), true)));
    });
    QObject::connect(Controls.DriveDown, &QToolButton::clicked, Edit, [Edit] {
        Edit->setText(QString(StepDriveLetter(Edit->text().isEmpty() ? QChar() : Edit->text().at(0), false)));
    });

    const int AutoTop = Controls.DriveEdit->y() + Controls.DriveEdit->height() + 10;
    QLabel* AutoLabel = MenuLabel(Panel, QStringLiteral("Special auto run features:"), 15, AutoTop);
    AutoLabel->adjustSize();
    const int BoxLeft = AutoLabel->x() + AutoLabel->width() + 10;
    Controls.AutoStartEmulation = MenuBox(Panel, BoxLeft, AutoTop, 15, Choices.AutoStartEmulation);
    MenuLabel(Panel, QStringLiteral("Auto Start Emulation"), BoxLeft + 20, AutoTop);
    Controls.DisplayRawTransponderData = MenuBox(Panel, BoxLeft, AutoTop + 25, 15, Choices.DisplayRawTransponderData);
    MenuLabel(Panel, QStringLiteral("Display Raw Transponder Data"), BoxLeft + 20, AutoTop + 25);
    Controls.AutoStartupOptions = new QComboBox(Panel);
    for (const QString& Text : AutoStartupOptionTexts)
        Controls.AutoStartupOptions->addItem(Text);
    // The items were added in the order of the option numbers, so the number is the index to
    // select.
    Controls.AutoStartupOptions->setCurrentIndex(Choices.AutoStartupOption);
    Controls.AutoStartupOptions->setGeometry(BoxLeft, AutoTop + 50, 200, 22);
    Controls.AutoStartupOptions->setAutoFillBackground(true);
    Controls.AutoStartupOptions->setPalette(QApplication::palette());

    QPushButton* Ok = Form.DefaultButton();
    Ok->setText(QStringLiteral("OK"));
    Ok->setPalette(QApplication::palette());
    // Wide enough for the 200 pixel list, a gap of 20 and 110 for the button with its margin, but
    // not narrower than the window already was.
    const int Width = std::max(Form.width(), BoxLeft + 200 + 20 + 110);
    Ok->setGeometry(Width - 110, Controls.AutoStartupOptions->y(), 100, 25);
    Ok->show();
    const int Height = Ok->y() + Ok->height() + 25;
    Form.setFixedSize(Width, Height);
    Panel->setGeometry(0, 0, Width, Height);
    // Centred again at the menu's size (the booting window was centred at its own).
    if (const QScreen* Screen = QGuiApplication::primaryScreen())
        Form.move(Screen->availableGeometry().center() - QPoint(Width / 2, Height / 2));
    return Controls;
}

QString OnOff(bool On) { return On ? QStringLiteral("-1") : QStringLiteral("0"); }

} // namespace

// Choices goes both ways: its auto-run settings preset the menu, and on return it holds what the
// controls show. Without a Form the function makes its own and frees it at the end; a form passed
// in remains the caller's and comes back hidden.
void RunBootMenu(TBootMenuChoices& Choices, bool AfterUnfinishedBoot, TBootingForm* Form)
{
    const QString Running = QStringLiteral("Running boot menu...");
    LogText(BootName, Running);
    std::unique_ptr<TBootingForm> OwnForm;
    if (Form == nullptr) {
        OwnForm = std::make_unique<TBootingForm>(CorvaneModeOnly);
        Form = OwnForm.get();
    }
    Form->SetLabel(Running);
    Form->hide();
    // The booting window was shown at its small size: its window on the screen goes, so that the
    // menu's window is made at the menu's size (a window grown while hidden came back painted
    // only where it had been before).
    if (QWindow* Shown = Form->windowHandle())
        Shown->destroy();
    if (AfterUnfinishedBoot) {
        LogText(BootName, QStringLiteral("...did not appear to have loaded completely at the previous attempt"));
        Form->SetSecondLabel(QStringLiteral("Tarvex did not appear to have loaded completely at the previous attempt.\r\n"
                                            "This menu allows the loading of various components to be switched off."));
    }
    const QString StartDrive = DataAreaDrive(DataArea);
    // Built even when the menu will not be shown, because the choices below are read from the
    // controls. In that case the auto-run settings come back as they were preset and the boxes
    // unchecked.
    TBootMenuControls Controls = BuildMenu(*Form, StartDrive, Choices);

    if (!CorvaneModeOnly) {
        // A responder, when set, works on the shown form in place of the user, and no event loop
        // is run here.
        if (const TBootMenuResponder Responder = BootMenuResponder.Get()) {
            Form->show();
            Responder(*Form, Controls);
        } else {
            // The local loop holds the boot here until OK is clicked, while the menu still gets
            // its events.
            QEventLoop Loop;
            QObject::connect(Form->DefaultButton(), &QPushButton::clicked, &Loop, &QEventLoop::quit);
            Form->setWindowModality(Qt::ApplicationModal);
            Form->show();
            Form->raise();
            Form->activateWindow();
            Loop.exec();
        }
        Form->hide();
    }

    // The index is -1 when nothing is selected; that counts as option 0.
    Choices.AutoStartupOption = std::max(0, Controls.AutoStartupOptions->currentIndex());
    Choices.AutoStartEmulation = Controls.AutoStartEmulation->isChecked();
    Choices.DisplayRawTransponderData = Controls.DisplayRawTransponderData->isChecked();
    Choices.DoNotLoadIni = Controls.Boxes[0]->isChecked();
    Choices.DoNotLoadPreferences = Controls.Boxes[1]->isChecked();
    Choices.DoNotLoadDatabase = Controls.Boxes[2]->isChecked();
    Choices.DoNotLoadFormSizes = Controls.Boxes[3]->isChecked();
    Choices.SwitchOffMasterSlave = Controls.Boxes[4]->isChecked();
    Choices.SwitchOffTransponders = Controls.Boxes[5]->isChecked();
    QString Options = QStringLiteral("Options: ") + QString::number(Choices.AutoStartupOption);
    for (int n = 0; n < 6; ++n)
        Options += QLatin1Char(',') + OnOff(Controls.Boxes[n]->isChecked());
    LogText(BootName, Options);

    // Copied out before the controls are deleted below. It is empty for a data area without a
    // drive, and DataArea is then left as it is.
    const QString Drive = Controls.DriveEdit->text().left(1);
    LogText(BootName, QStringLiteral("Data Area Drive: ") + Drive);
    // The menu's controls go; the window stays hidden at its first height.
    for (QWidget* Child : Form->Panel()->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly))
        if (Child != Form->FirstLabel() && Child != Form->SecondLabel() && Child != Form->DefaultButton())
            Child->deleteLater();
    Form->DefaultButton()->hide();
    Form->setFixedSize(Form->width(), BootingFormHeight);

    LogText(BootName, QStringLiteral("saving INI"));
    if (!Drive.isEmpty())
        DataArea = DataAreaOnDrive(DataArea, Drive.at(0));
    Form->SetLabel(QStringLiteral("Saving INI file..."));
    // A failed write is logged and the boot goes on: the choices and DataArea already hold the new
    // values for this run, but the next start will not find them.
    try {
        TIniFile Ini(BootIniFileName, TFileKind::BootIni);
        // The resolved path is written, not the setting as it was typed, so a "~/Race" from the
        // file is replaced by the full path.
        Ini.WriteString(Directories, QStringLiteral("DataArea"), DataArea);
        // Option 0 is stored by leaving the key out.
        if (Choices.AutoStartupOption != 0)
            Ini.WriteInteger(Development, QStringLiteral("AutoStartupOption"), Choices.AutoStartupOption);
        else
            Ini.DeleteKey(Development, QStringLiteral("AutoStartupOption"));
        Ini.WriteBool(Development, QStringLiteral("AutoEmulateOption"), Choices.AutoStartEmulation);
        Ini.WriteBool(Development, QStringLiteral("AutoRawData"), Choices.DisplayRawTransponderData);
        // The menu has no control for this setting: the value read earlier is written back, and a
        // blank one removes the key.
        if (!BootIni.ForceLogFile.trimmed().isEmpty())
            Ini.WriteString(Development, QStringLiteral("ForceLogFile"), BootIni.ForceLogFile);
        else
            Ini.DeleteKey(Development, QStringLiteral("ForceLogFile"));
        WriteIniChanges(Ini, BootName);
    } catch (const std::exception& Error) {
        LogText(BootName, QStringLiteral("Boot ini file not written: ") + QString::fromUtf8(Error.what()));
    }
}
