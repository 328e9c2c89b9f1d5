#include "meeting/ApplyPreferences.h"
#include "meeting/MeetingRoutines.h"
#include "model/PreferenceSets.h"

#include "kit/tvExceptions.h"
#include "kit/tvFormScreen.h"
#include "kit/tvIniFile.h"
#include "kit/tvLabel.h"
#include "kit/tvLog.h"
#include "kit/tvUtilities.h"
#include "model/DataAreaTest.h"
#include "model/PreferenceFile.h"
#include "model/Rollback.h"
#include "output/PrintSettings.h"
#include "preferences/LoadPreferences.h"
#include "shell/MainForm.h"
#include "support/FileSizeLimit.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>

namespace {

class TPreferenceSetsTest : public TDataAreaTest {
protected:
    // Saving applies the settings as the running program does.
    TScopedSeam<std::function<void()>> FApply{ApplyPreferencesRoutine, ApplyPreferencesToGlobals};

    void SetUp() override
    {
        TDataAreaTest::SetUp();
        CurrentPreferenceNumber = 3;
    }

    void TearDown() override
    {
        // The run-time values go back to what a fresh start has.
        FormsMaximised = false;
        FormsOnTaskbar = false;
        LabelQuickLinksShown = true;
        LabelQuickLinksOwnFont = true;
        PrintSettings = TPrintSettings();
        HTMLviaLANFolder.clear();
        CurrentPreferenceNumber = 0;
        TDataAreaTest::TearDown();
    }

    QString SettingsIni() const { return VersionDataArea + "/Settings.ini"; }
    QString SetFile(const QString& Code) const { return PreferenceFilesFolder + "/Preferences" + Code + ".prf"; }

    void WriteSettings(const QByteArray& Text) const { WriteFileBytes(SettingsIni(), Text); }

    QStringList FileLines(const QString& FileName) const
    {
        return QString::fromLatin1(ReadFileBytes(FileName)).split("\r\n", Qt::SkipEmptyParts);
    }

    // Makes the first Boolean of the set file, which comes before its description, a word that
    // is none; gives the damaged file.
    QByteArray DamageSet(const QString& Code) const
    {
        QStringList Lines = QString::fromLatin1(ReadFileBytes(SetFile(Code))).split("\r\n");
        const qsizetype Boolean = Lines.indexOf("TRUE") >= 0 && Lines.indexOf("TRUE") < Lines.indexOf("FALSE")
                                      ? Lines.indexOf("TRUE")
                                      : Lines.indexOf("FALSE");
        EXPECT_GT(Boolean, 0);
        EXPECT_LT(Boolean, Lines.indexOf(QRegularExpression(";Description *")));
        Lines[Boolean] = "MAYBE";
        const QByteArray Damaged = Lines.join("\r\n").toLatin1();
        WriteFileBytes(SetFile(Code), Damaged);
        return Damaged;
    }
};

const QString OfferQuestion = "Loading Preferences: an error occurred loading data from disk\r\nLoad data from a backup "
                              "copy?";

// ---- The default set ----

TEST_F(TPreferenceSetsTest, DefaultSetComesFromSettingsIni)
{
    struct TCase {
        const char* Settings;   // the [Files] lines of Settings.ini; nullptr: no file at all
        bool Exact;
        bool Set07Exists;
        QString Expected;       // a set code, or a path as it stands
    };
    const QList<TCase> Cases = {
        {nullptr, true, false, "01"},
        {"", false, false, "01"},
        {"DefaultPreferenceFile=07\r\n", true, false, "07"},
        {"DefaultPreferenceFile=07\r\n", false, true, "07"},
        // A missing set falls back to 01 unless the exact path was asked for.
        {"DefaultPreferenceFile=07\r\n", false, false, "01"},
        {"DefaultPreferenceFile=C:\\Sets\\Mine.prf\r\n", true, false, "C:\\Sets\\Mine.prf"},
        {"DefaultPreferenceFile=C:\\Sets\\Mine.prf\r\n", false, false, "01"},
        // The key of older installations wins, by the code in its file name.
        {"DefaultPreferenceFile=07\r\nDefaultPrefFile=C:\\Old\\Preferences03.prf\r\n", true, false, "03"},
        {"DefaultPrefFile=C:\\Old\\PreferencesA2.prf\r\n", true, false, "A2"},
    };
    for (const TCase& Case : Cases) {
        SCOPED_TRACE(QString("%1 exact=%2").arg(Case.Settings ? Case.Settings : "(no file)").arg(Case.Exact).toStdString());
        QFile::remove(SettingsIni());
        QFile::remove(SetFile("07"));
        if (Case.Settings)
            WriteSettings(QByteArray("[Boot]\r\nProgramVersion=2018.2\r\n[Files]\r\n") + Case.Settings);
        if (Case.Set07Exists)
            WriteFileBytes(SetFile("07"), "2018.2.7\r\n");
        const QString Expected = Case.Expected.size() == 2 ? SetFile(Case.Expected) : Case.Expected;
        EXPECT_EQ(GetDefaultPreferenceFile(Case.Exact), Expected);
    }
}

TEST_F(TPreferenceSetsTest, SettingTheDefaultDropsTheOldKeyAndKeepsTheRest)
{
    WriteSettings("[Boot]\r\nProgramVersion=2018.2\r\n[Files]\r\nDefaultPrefFile=C:\\Old\\Preferences03.prf\r\n"
                  "PreferencesExt=.prf\r\n");
    SetDefaultPreferenceFile(5);
    const TIniFile Ini(SettingsIni(), TFileKind::SettingsIni);
    EXPECT_FALSE(Ini.ValueExists("Files", "DefaultPrefFile"));
    EXPECT_EQ(Ini.ReadString("Files", "DefaultPreferenceFile", ""), "05");
    EXPECT_EQ(Ini.ReadString("Files", "PreferencesExt", ""), ".prf");
    EXPECT_EQ(Ini.ReadString("Boot", "ProgramVersion", ""), "2018.2");
    EXPECT_EQ(GetDefaultPreferenceFile(true), SetFile("05"));

    SetDefaultPreferenceFile(120);
    EXPECT_EQ(GetDefaultPreferenceFile(true), SetFile("C0"));
}

TEST_F(TPreferenceSetsTest, TheDefaultChangesOnlyWhenTheUserSaysYes)
{
    WriteSettings("[Files]\r\nDefaultPreferenceFile=02\r\n");
    const QString Question = "Set this set of Preferences (4) as default, to be automatically loaded at each program load?";
    Dialogs.Answer(TDialogAnswer::No(), Question).Answer(TDialogAnswer::Yes(), Question);

    QuerySetDefaultPreferenceFile(4);
    EXPECT_EQ(GetDefaultPreferenceFile(true), SetFile("02"));
    QuerySetDefaultPreferenceFile(4);
    EXPECT_EQ(GetDefaultPreferenceFile(true), SetFile("04"));
    ASSERT_EQ(Dialogs.Count(TDialogKind::AskYesNo), 2);
    EXPECT_EQ(Dialogs.Requests().first().Caption, "Set Preference as Default");
}

TEST_F(TPreferenceSetsTest, AnUnreadableSettingsIniIsNeverWrittenOver)
{
    // Not an INI text: the reader refuses it, and so must the writer, which says so in a box
    // naming the file rather than raising the refusal.
    const QByteArray Damaged("\xff\xfe\x00garbage\x00\x00", 11);
    WriteSettings(Damaged);
    EXPECT_NO_THROW(SetDefaultPreferenceFile(5));
    EXPECT_EQ(ReadFileBytes(SettingsIni()), Damaged);
    ASSERT_EQ(Dialogs.Count(TDialogKind::Error), 1);
    EXPECT_TRUE(Dialogs.Requests().first().Text.contains(SettingsIni())) << Dialogs.Requests().first().Text.toStdString();
}

// ---- Applying the settings ----

TEST_F(TPreferenceSetsTest, ApplyingCopiesTheSettingsIntoTheRunTimeValues)
{
    TPreferences& P = *LivePreferences;
    P.MaximizeAllForms = true;
    P.AllFormsOnTaskbar = true;
    P.ShowQuickLinks = false;
    P.QuickLinksOwnFont = false;
    P.CaseConversion = QLatin1Char('U');
    P.ExcludedConversionNames.SetValue(1, "McDonald");
    P.ExcludedConversionNames.SetValue(2, "van Dyke");
    P.PrinterFontHeading = TFont{"Verdana", 20, clRed, fsBold | fsItalic};
    P.ProgramFont = TFont{"Tahoma", 11, clBlack, fsNone};
    P.HTMLHeadText = "<meta charset=\"utf-8\">";
    P.HTMLviaLANDirectory = "/srv/lan";
    P.PrintSecondPrinter = "Office";
    P.PrinterClass1Background = 0x010203;
    P.PrinterClass12Background = 0x0A0B0C;

    for (const auto& [Height, Applied] : {std::pair{120, 75}, {75, 75}, {60, 60}}) {
        P.PrinterImageHeight = uint16_t(Height);
        ApplyPreferencesToGlobals();
        EXPECT_EQ(PrintSettings.ImageHeight, Applied) << "logo height " << Height;
    }
    EXPECT_TRUE(FormsMaximised);
    EXPECT_TRUE(FormsOnTaskbar);
    EXPECT_FALSE(LabelQuickLinksShown);
    EXPECT_FALSE(LabelQuickLinksOwnFont);
    EXPECT_EQ(GetCaseConversion(), QLatin1Char('U'));
    EXPECT_EQ(ConversionExcludedNames().GetValue(2), "van Dyke");
    EXPECT_EQ(PrintSettings.FontHeading, P.PrinterFontHeading);
    EXPECT_EQ(GetFormProgramFont(), P.ProgramFont);
    EXPECT_EQ(PrintSettings.HTMLHeadText, P.HTMLHeadText);
    EXPECT_EQ(HTMLviaLANFolder, "/srv/lan");
    EXPECT_EQ(PrintSettings.SecondPrinter, "Office");
    EXPECT_EQ(PrintSettings.ClassBackground.front(), 0x010203);
    EXPECT_EQ(PrintSettings.ClassBackground.back(), 0x0A0B0C);

    // Copied whole: a shorter list leaves nothing of the longer one behind.
    P.ExcludedConversionNames.Clear();
    P.ExcludedConversionNames.SetValue(1, "O'Neill");
    ApplyPreferencesToGlobals();
    EXPECT_EQ(ConversionExcludedNames().GetLength(), 1);
    EXPECT_EQ(ConversionExcludedNames().GetValue(1), "O'Neill");
}

// ---- Saving ----

TEST_F(TPreferenceSetsTest, SaveKeepsRollbackAndBackupCopiesAndMasksPasswordsInTheLog)
{
    BackupDataRoot = Path("Safe");
    QDir().mkpath(BackupDataRoot);
    UseBackupDataArea = true;
    TPreferences& P = *LivePreferences;
    P.Description = "Club night";
    ASSERT_TRUE(SavePreferences());
    const QByteArray First = ReadFileBytes(SetFile("03"));
    EXPECT_FALSE(QFileInfo::exists(RollbackCopyFile(QChar(ROLLBACK_PREFERENCES), 3, 1))) << "nothing to keep yet";

    P.Description = "Championship";
    P.HTMLCreateWebFilesPassword = "hunter2";
    P.SetExitPracticePassword("letmeout");
    P.MaximizeAllForms = true;
    WriteFileBytes(PreferenceLayoutFileName(3), "[FormsData]\r\nMainForm.TopX=10\r\n");
    LoggingInitialise(Path("trace.log"));
    StatusLines.clear();
    ASSERT_TRUE(SavePreferences());
    LoggingClose("test over");

    // The set as it was is the newest rollback copy; the backup area holds the new file.
    const QString Copy = RollbackCopyFile(QChar(ROLLBACK_PREFERENCES), 3, 1);
    EXPECT_TRUE(Copy.endsWith("/Preferences Backup03.bak1"));
    EXPECT_EQ(ReadFileBytes(Copy), First);
    const QByteArray Second = ReadFileBytes(SetFile("03"));
    EXPECT_NE(Second, First);
    EXPECT_EQ(ReadFileBytes(Path("Safe/Preference Files/Preferences03.prf")), Second);
    EXPECT_EQ(StatusLines, QStringList({"Saving Preferences...", "Saved Preferences."}));
    EXPECT_EQ(Dialogs.Count(TDialogKind::Lock), 2);
    EXPECT_TRUE(FormsMaximised) << "the saved settings are applied";

    // The log holds the set file and the layout file, without a password or its hash.
    const QString Log = QString::fromUtf8(ReadFileBytes(GetLogFileName()));
    EXPECT_TRUE(Log.contains("Championship"));
    EXPECT_TRUE(Log.contains("MainForm.TopX=10"));
    EXPECT_FALSE(Log.contains("hunter2"));
    EXPECT_FALSE(Log.contains("letmeout"));
    const QStringList Lines = FileLines(SetFile("03"));
    const qsizetype HashRow = Lines.indexOf(QRegularExpression(";ExitPracticePassword *"));
    ASSERT_GE(HashRow, 0);
    const QString Hash = Lines[HashRow + 1];
    ASSERT_FALSE(Hash.isEmpty());
    EXPECT_FALSE(Log.contains(Hash)) << "the stored password hash reached the log";
    EXPECT_TRUE(Log.contains("********"));
}

TEST_F(TPreferenceSetsTest, SetsThatMayNotBeSavedAreRefusedBeforeAnythingIsWritten)
{
    WriteFileBytes(SetFile("03"), "2018.2.7\r\nold\r\n");
    const QString FromMeeting = "This Preference file was loaded from a race meeting without \"Save\" option";
    const QString ReadOnly = "This Preference file is Read Only";
    const QString Refused = "\r\n(this command cannot be performed)";

    CurrentPreferenceNumber = MeetingPreferenceSet;
    EXPECT_EQ(CheckPreferenceFileReadOnly(false), PreferenceFileFromMeeting);
    EXPECT_FALSE(SavePreferences());

    CurrentPreferenceNumber = 3;
    EXPECT_EQ(CheckPreferenceFileReadOnly(false), PreferenceFileWritable);
    QFile::setPermissions(SetFile("03"), QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther);
    EXPECT_EQ(CheckPreferenceFileReadOnly(false), PreferenceFileReadOnly);
    EXPECT_FALSE(SavePreferences());

    EXPECT_EQ(DialogTexts(TDialogKind::Warning), QStringList({FromMeeting, ReadOnly}));
    EXPECT_EQ(DialogTexts(TDialogKind::Error), QStringList({FromMeeting + Refused, ReadOnly + Refused}));
    EXPECT_EQ(ReadFileBytes(SetFile("03")), "2018.2.7\r\nold\r\n");
    EXPECT_FALSE(QFileInfo::exists(SetFile("")));
    EXPECT_FALSE(QFileInfo::exists(RollbackCopyFile(QChar(ROLLBACK_PREFERENCES), 3, 1)));
    EXPECT_EQ(Dialogs.Count(TDialogKind::Lock), 0);
    EXPECT_TRUE(StatusLines.isEmpty());
}

TEST_F(TPreferenceSetsTest, AFailedWriteIsReportedAndNeverCalledSaved)
{
    WriteFileBytes(SetFile("03"), "2018.2.7\r\nold\r\n");
    LivePreferences->MaximizeAllForms = true;
    {
        // The disk fills up part way through the set.
        const TFileSizeLimit DiskFull(2000);
        EXPECT_FALSE(SavePreferences());
    }
    const QStringList Errors = DialogTexts(TDialogKind::Error);
    ASSERT_EQ(Errors.size(), 1);
    // The system's reason on the next line.
    EXPECT_EQ(Errors[0], "I/O error - Task: Writing Preference file Error: " + IOErrorText(IO_DISK_WRITE_ERROR) + "\r\n"
                             + QString::fromLocal8Bit(std::strerror(EFBIG)));
    EXPECT_EQ(IOState, QChar(IO_STATE_FAILED));
    EXPECT_EQ(ReadFileBytes(SetFile("03")), "2018.2.7\r\nold\r\n");
    EXPECT_FALSE(QFileInfo::exists(RollbackCopyFile(QChar(ROLLBACK_PREFERENCES), 3, 1)));
    EXPECT_EQ(StatusLines, QStringList({"Saving Preferences...", "Preferences not saved."}));
    EXPECT_TRUE(FormsMaximised) << "the live settings are applied all the same";
    // The lock is gone: no window is left disabled.
    for (QWidget* Window : QApplication::topLevelWidgets())
        EXPECT_FALSE(Window->isVisible() && !Window->isEnabled()) << qPrintable(Window->objectName());
}

// ---- Sets that fail to load ----

TEST_F(TPreferenceSetsTest, AnOfferNamesAndRestoresTheSetItRead)
{
    // A restored copy is read back as the running program reads it.
    const TScopedSeam<TReloadRestoredRoutine> Reload(ReloadRestoredRoutine, ReloadRestored);
    LivePreferences->Description = "Live three";
    ASSERT_TRUE(SavePreferences());
    const QByteArray Three = ReadFileBytes(SetFile("03"));
    TPreferences Two;
    Two.Description = "Good two";
    ASSERT_TRUE(Two.SaveToDisk(2));
    SaveRollbackFile(QChar(ROLLBACK_PREFERENCES), 2);
    const QByteArray GoodTwo = ReadFileBytes(SetFile("02"));
    DamageSet("02");
    const qsizetype Before = Dialogs.Requests().size();

    // Listing the sets reads descriptions only: no offer, nothing restored, nothing refused.
    EXPECT_EQ(PreferenceSetListText(2, false), TPreferences().Description);
    EXPECT_EQ(PreferenceSetListText(3, false), "Live three");
    EXPECT_EQ(Dialogs.Requests().size(), Before);
    EXPECT_FALSE(PreferenceSetSaveRefused(2));

    // A full load of set 2 offers set 2's copies under its name, and reads the restored one.
    Dialogs.Answer(TDialogAnswer::Yes(), OfferQuestion);
    Dialogs.Answer(TDialogAnswer::ListItem(0), "Select a \"backup\" file");
    TPreferences Loaded;
    Loaded.LoadFromDisk(2, false);
    ASSERT_EQ(Dialogs.Requests().size(), Before + 3);  // the offer, the list and the report of the restore
    EXPECT_EQ(Dialogs.Requests()[Before].Caption, "Preferences #2");
    EXPECT_EQ(Dialogs.Requests()[Before + 1].Caption, "Rollback Data: Preferences #2");
    EXPECT_EQ(ReadFileBytes(SetFile("02")), GoodTwo);
    EXPECT_EQ(Loaded.Description, "Good two");
    EXPECT_FALSE(PreferenceSetSaveRefused(2));
    // The live set is untouched.
    EXPECT_EQ(CurrentPreferenceNumber, 3);
    EXPECT_EQ(LivePreferences->Description, "Live three");
    EXPECT_EQ(ReadFileBytes(SetFile("03")), Three);
    EXPECT_FALSE(QFileInfo::exists(RollbackCopyFile(QChar(ROLLBACK_PREFERENCES), 3, 1)));
}

TEST_F(TPreferenceSetsTest, SettingsOfASetDamagedForGoodAreSavedAsAnotherSetNeverOverIt)
{
    const TScopedSeam<TReloadRestoredRoutine> Reload(ReloadRestoredRoutine, ReloadRestored);
    LivePreferences->Description = "Club night";
    ASSERT_TRUE(SavePreferences());
    const QByteArray Damaged = DamageSet("03");
    Dialogs.Answer(TDialogAnswer::No(), OfferQuestion);
    LivePreferences->LoadFromDisk(3, false);
    ASSERT_TRUE(PreferenceSetSaveRefused(3));

    // The current set's file stays as it is ...
    EXPECT_FALSE(SavePreferences());
    EXPECT_EQ(ReadFileBytes(SetFile("03")), Damaged);
    ASSERT_EQ(DialogTexts(TDialogKind::Error).size(), 1);
    EXPECT_TRUE(DialogTexts(TDialogKind::Error)[0].endsWith("or save these settings as another set."));
    // ... and the settings go on as another set, which saves from then on.
    ASSERT_TRUE(SavePreferencesAs(5));
    EXPECT_EQ(CurrentPreferenceNumber, 5);
    EXPECT_TRUE(FileLines(SetFile("05")).contains("Club night"));
    LivePreferences->Description = "Club night, mended";
    ASSERT_TRUE(SavePreferences());
    EXPECT_TRUE(FileLines(SetFile("05")).contains("Club night, mended"));
    // Saving as the damaged set is refused, and the current set stays.
    EXPECT_FALSE(SavePreferencesAs(3));
    EXPECT_EQ(CurrentPreferenceNumber, 5);
    EXPECT_EQ(ReadFileBytes(SetFile("03")), Damaged);

    // Once the damaged file is gone, its number is free for a set again.
    ASSERT_TRUE(QFile::remove(SetFile("03")));
    EXPECT_FALSE(PreferenceSetSaveRefused(3));
    ASSERT_TRUE(SavePreferencesAs(3));
    ASSERT_TRUE(SavePreferences());  // the set as it was becomes copy 1

    // A restored rollback copy lifts the refusal too.
    const QByteArray Good = ReadFileBytes(SetFile("03"));
    DamageSet("03");
    Dialogs.Answer(TDialogAnswer::No(), OfferQuestion);
    LivePreferences->LoadFromDisk(3, false);
    EXPECT_FALSE(SavePreferences());
    Dialogs.Answer(TDialogAnswer::ListItem(0), "Select a \"backup\" file");
    ASSERT_TRUE(RollBackData(QChar(ROLLBACK_PREFERENCES), 3));
    EXPECT_EQ(ReadFileBytes(SetFile("03")), Good);
    EXPECT_FALSE(PreferenceSetSaveRefused(3));
    EXPECT_TRUE(SavePreferences());
}

} // namespace
