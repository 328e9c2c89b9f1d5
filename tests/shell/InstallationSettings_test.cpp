/*
 * Tests how Settings.ini is read into global variables spread over many units and how it is
 * written back. ReadInstallationSettings fills the variables, with defaults for what is absent or
 * unusable, and WriteInstallationSettings writes the known keys in a fixed order together with
 * unknown ones it found. Because the variables are global, the fixture sets the defaults before
 * and after each test, and tests with several cases do so between cases. Two further steps work on
 * the values once read: WorkOutFirstRuns compares the recorded version with the running one, and
 * MakeInstallationFoldersFull turns folder names into full paths that CreateInstallationFolders
 * then creates.
 */
#include "kit/tvFormScreen.h"
#include "kit/tvFTP.h"
#include "kit/tvLog.h"
#include "kit/tvSpeech.h"
#include "kit/tvStringGrid.h"
#include "kit/tvUtilities.h"
#include "kit/tvVersion.h"
#include "decoder/DecoderState.h"
#include "model/GlobalData.h"
#include "shell/FirstRuns.h"
#include "model/InstallationFolders.h"
#include "shell/InstallationSettings.h"

#include "output/MyLapsUpload.h"
#include "model/ShellServices.h"
#include "race/RaceMonitorFeed.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

namespace {

// The file a start with no Settings.ini writes: every key at its default, in order.
const char* const FreshFile =
    "[Boot]\r\n"
    "ProgramVersion=%VERSION%\r\n"
    "RunsOnThisBuild=0\r\n"
    "RunsOnThisRelease=0\r\n"
    "PlayBootingSound=0\r\n"
    "\r\n"
    "[Database]\r\n"
    "DBDragDropDelay=250\r\n"
    "\r\n"
    "[Directories]\r\n"
    "Backup=Backup\r\n"
    "BackupDataRoot=\r\n"
    "BlackBox=Log Files\r\n"
    "DataBase=Databases\r\n"
    "DriverPointScore=Driver Point Scores\r\n"
    "FastTimes=Fastest Times\r\n"
    "GraphicFiles=Graphic Files\r\n"
    "HelpFiles=Help Files\r\n"
    "Preferences=Preference Files\r\n"
    "SaveResultsRoot=Meeting Results\r\n"
    "Sounds=Sound Files\r\n"
    "TempFiles=Temporary Files\r\n"
    "HTMLviaLANTemp=HTMLviaLANTemp\r\n"
    "FileOutput=Reports\r\n"
    "HTMLviaLANOutput=HTML via LAN\r\n"
    "Practice=Practice Sessions\r\n"
    "Templates=Templates\r\n"
    "Installation=Installation Files\r\n"
    "\r\n"
    "[Exit]\r\n"
    "UseJokesOnExit=1\r\n"
    "PlayExitSound=0\r\n"
    "\r\n"
    "[Files]\r\n"
    "ComponentsMain=Components\r\n"
    "ComponentsExt=.dat\r\n"
    "DataBaseMain=Database\r\n"
    "DataBaseExt=.dat\r\n"
    "DataBaseBakMain=Database Backup\r\n"
    "DataBaseBakExt=.bak\r\n"
    "DriverPointScoreMain=Driver Point Score\r\n"
    "DriverPointScoreExt=.dat\r\n"
    "DriverPointScoreTempMain=Driver Point Score Temp\r\n"
    "DriverPointScoreTempExt=.tmp\r\n"
    "TransponderEmulation=TransponderEmulation.dat\r\n"
    "EndOfSectionRead1=##_##\r\n"
    "EndOfSectionRead2=\\000\\000\r\n"
    "EndOfSectionWrite=##_##\r\n"
    "FastestMain=Fastest Times\r\n"
    "FastestExt=.dat\r\n"
    "FastestBakMain=Fastest Times Backup\r\n"
    "FastestBakExt=.bak\r\n"
    "FastestTempMain=Fastest Times Temp\r\n"
    "FastestTempExt=.tmp\r\n"
    "LogFileMain=BlackBox\r\n"
    "LogFileExt=.log\r\n"
    "PreferencesIndex=Preferences.idx\r\n"
    "PreferencesMain=Preferences\r\n"
    "PreferencesExt=.prf\r\n"
    "RaceEntriesMain=Entries Data\r\n"
    "RaceEntriesExt=.dat\r\n"
    "EntriesBakMain=Entries Data Backup\r\n"
    "EntriesBakExt=.bak\r\n"
    "RaceResultsMain=Race Result\r\n"
    "RaceResultsExt=.dat\r\n"
    "RacedDriversMain=RacedDrivers\r\n"
    "RacedDriversExt=.dat\r\n"
    "SummaryFull=Meeting Summary.prn\r\n"
    "SummaryPres=Presentation Summary.prn\r\n"
    "IndexFile=index\r\n"
    "WebCSVFile=AllDriverResults.csv\r\n"
    "PracticeSessionsMain=Practice Session\r\n"
    "PracticeSessionsExt=.dat\r\n"
    "TreasurersDataMain=Treasurers Data\r\n"
    "TreasurersDataExt=.dat\r\n"
    "UseBackupDataArea=0\r\n"
    "DefaultPreferenceFile=01\r\n"
    "\r\n"
    "[Grids]\r\n"
    "MinimumVariation=1\r\n"
    "\r\n"
    "[HeaderControls]\r\n"
    "UseButtons=1\r\n"
    "\r\n"
    "[Logging]\r\n"
    "LogMainScreenTimer=0\r\n"
    "LogPrintout=1\r\n"
    "LogRawPrintout=1\r\n"
    "CleanupOldLogsDays=30\r\n"
    "CleanupOldZipsDays=7\r\n"
    "AutoCleanupOldLogs=1\r\n"
    "LoggingMaxRecordsPerFile=20000000\r\n"
    "\r\n"
    "[Miscellaneous]\r\n"
    "SaveEntriesAfterChanges=30\r\n"
    "AllowGroupChanges=0\r\n"
    "UseNativeFTP=0\r\n"
    "OwnerName=\r\n"
    "\r\n"
    "[Printer]\r\n"
    "AdditionalLineSpacing=50\r\n"
    "AllowBackground=1\r\n"
    "CustomPageHeight=0\r\n"
    "CustomPageWidth=0\r\n"
    "HTMLTabeleBorders=0\r\n"
    "IndentPrinterOutput=0\r\n"
    "IndentScreenOutput=10\r\n"
    "UseIntelligentFormFeeds=1\r\n"
    "ValidateOutputasASCII=1\r\n"
    "PrintSystemWrapAdjustment=3\r\n"
    "\r\n"
    "[RaceMonitor]\r\n"
    "RaceMonitorPort=50000\r\n"
    "LogSending=0\r\n"
    "\r\n"
    "[ResultsService]\r\n"
    "Address=\r\n"
    "CAFile=\r\n"
    "VendorID=QWENTRZBKMLF\r\n"
    "PackageID=KPRHDWQMZNVBXE\r\n"
    "Usercode=BrenqoFixsHampit\r\n"
    "\r\n"
    "[RunRace]\r\n"
    "--- VERY DANGEROUS TO CHANGE !!! --=\r\n"
    "InterfaceTransponderInterval=10\r\n"
    "RaceScreenInterval=50\r\n"
    "AlwaysEnableNumKeyPad=1\r\n"
    "ShowAMBSerialClockValues=1\r\n"
    "MaximumHistoryLines=2000\r\n"
    "\r\n"
    "[Screens]\r\n"
    "DialogHeightLines=15\r\n"
    "DialogSizesEnforce=1\r\n"
    "DialogWidthRatio=1.5\r\n"
    "\r\n"
    "[Sound]\r\n"
    "NoAdvancedFeatures=0\r\n"
    "\r\n"
    "[StringGrids]\r\n"
    "DefaultRowHeight=22\r\n"
    "GridLineWidth=0\r\n"
    "OwnerDrawMargin=3\r\n"
    "\r\n"
    "[Toolbars]\r\n"
    "DockPenSizeDockable=4\r\n"
    "DockPenSizeFloat=2\r\n"
    "\r\n"
    "[Transponders]\r\n"
    "DoNotWriteDecoder=0\r\n"
    "UseAMBrcResend=0\r\n"
    "InterfaceClearings=500\r\n"
    "USBDecoderProductID=256\r\n"
    "USBDecoderVendorID=1959\r\n"
    "AcceptUncheckedDecoderFrames=0\r\n"
    "DecoderChallengeKeyFile=\r\n"
    "SerialPort1=/dev/ttyS0\r\n"
    "SerialPort2=/dev/ttyS1\r\n"
    "SerialPort3=/dev/ttyS2\r\n"
    "SerialPort4=/dev/ttyS3\r\n";

class InstallationSettingsTest : public TTempAreaTest {
protected:
    void SetUp() override
    {
        TTempAreaTest::SetUp();
        FOldArea = VersionDataArea;
        // The settings file lies in the version data area, so moving that into the temporary area
        // keeps the tests away from a real installation. The folder has to exist before a test
        // writes the file.
        VersionDataArea = Path(QStringLiteral("Tarvex/2018.2"));
        QDir().mkpath(VersionDataArea);
        InstallationSettingsDefaults();
    }
    void TearDown() override
    {
        // The settings are plain globals that outlive the test; the defaults keep one test's
        // values from reaching the next.
        InstallationSettingsDefaults();
        VersionDataArea = FOldArea;
        TTempAreaTest::TearDown();
    }

    QString File() const { return InstallationSettingsFile(); }
    // Writes the current variables with 01 as the default preference file and gives back the whole
    // file, so a test can compare text instead of single values.
    QString Written()
    {
        QString Error;
        EXPECT_TRUE(WriteInstallationSettings(File(), QStringLiteral("01"), Error)) << Error.toStdString();
        return QString::fromUtf8(ReadFileBytes(File()));
    }
    // Reads a file holding Lines (LF line ends, as a hand edit may leave them).
    void ReadText(const QByteArray& Lines)
    {
        // Whatever the file held is replaced, so each call starts from just these lines. The
        // ASSERT below leaves only this helper on a failed read, and the test itself goes on.
        WriteFileBytes(File(), Lines);
        ASSERT_TRUE(ReadInstallationSettings(File()));
    }

private:
    QString FOldArea;
};

// The form in which the file records the program: version, a dot, release. WorkOutFirstRuns
// compares against the same text.
QString RunningVersion() { return ExeVersion + QLatin1Char('.') + ExeRelease; }

// The lines of an INI text that hold something; every line must end in CR LF.
QStringList FilledLines(const QString& Text)
{
    // With every CR LF taken out, a line feed that is left must have stood alone. The replacement
    // is done on a copy, so Text is still whole for the split below.
    EXPECT_FALSE(QString(Text).replace(QStringLiteral("\r\n"), QString()).contains(QLatin1Char('\n')));
    QStringList Lines = Text.split(QStringLiteral("\r\n"));
    // The empty lines between sections and the one after the last line end are dropped, so
    // comparisons depend on the keys and their order, not on the spacing.
    Lines.removeAll(QString());
    return Lines;
}

TEST_F(InstallationSettingsTest, MissingFileReadsDefaultsAndWritesEveryKeyInOrder)
{
    // A missing file counts as a successful read, as on a first start. The recorded version is
    // then 0.0, which WorkOutFirstRuns takes for the first run ever.
    EXPECT_TRUE(ReadInstallationSettings(File()));
    EXPECT_EQ(LastProgramVersion, QStringLiteral("0.0"));
    // Both sides are lists in file order, so a key that is missing, added or moved fails here. A
    // new setting has to be added to FreshFile at the place where it is written.
    EXPECT_EQ(FilledLines(Written()),
              FilledLines(QString::fromLatin1(FreshFile).replace(QStringLiteral("%VERSION%"), RunningVersion())));
    EXPECT_EQ(InstallationSettingsSections(),
              QStringList({"Boot", "Database", "Directories", "Exit", "Files", "Grids", "HeaderControls",
                           "Logging", "Miscellaneous", "Printer", "RaceMonitor", "ResultsService", "RunRace", "Screens", "Sound",
                           "StringGrids", "Toolbars", "Transponders"}));
}

TEST_F(InstallationSettingsTest, ValuesReachTheVariablesOfTheirUnits)
{
    // The values differ from the defaults, so a variable that the reader passes over shows up.
    // Sections that are left out here, such as Printer, keep their defaults.
    ReadText("[Boot]\nProgramVersion=2018.2.7\nRunsOnThisBuild=4\nRunsOnThisRelease=9\nPlayBootingSound=1\n"
             "[BufferSizes]\nNumberOfHeatRounds=10\nNumberOfFinalRounds=3\n"
             "[Files]\nLogFileMain=Journal\nPreferencesMain=Sets\nEndOfSectionRead2=\\\\end\\062\n"
             "[Logging]\nLoggingMaxRecordsPerFile=5000\n"
             "[Miscellaneous]\nUseNativeFTP=1\nOwnerName=Hilltop RC & Co\n"
             "[ResultsService]\nAddress=results.example:8443\nCAFile=/etc/tarvex/results-ca.pem\nUsercode=HilltopClub\n"
             "[Screens]\nDialogWidthRatio=2,25\nDialogHeightLines=20\n"
             "[Sound]\nNoAdvancedFeatures=1\n"
             "[StringGrids]\nDefaultRowHeight=30\nGridLineWidth=2\nOwnerDrawMargin=5\n"
             "[Transponders]\nUseAMBrcResend=1\nUSBDecoderVendorID=0x10C4\nAcceptUncheckedDecoderFrames=1\n"
             "DecoderChallengeKeyFile=/home/timekeeper/.config/decoder.key\nSerialPort2=/dev/ttyUSB0\n");
    EXPECT_EQ(LastProgramVersion, QStringLiteral("2018.2.7"));
    EXPECT_EQ(RunsOnThisBuild, 4);
    EXPECT_EQ(RunsOnThisRelease, 9);
    EXPECT_TRUE(PlayBootingSound);
    EXPECT_EQ(NumberOfHeatRounds, 10);
    EXPECT_EQ(NumberOfFinalRounds, 3);
    EXPECT_EQ(LogFilePrefix, QStringLiteral("Journal"));
    EXPECT_EQ(PreferencesMain, QStringLiteral("Sets"));
    // The file holds two backslashes, end, a backslash and 062. The doubled backslash stands for
    // one, and the three digits are a decimal character code: 62 is the greater-than sign. Read as
    // octal it would have been the digit 2.
    EXPECT_EQ(EndOfSectionRead2, QStringLiteral("\\end>"));
    EXPECT_EQ(LogMaxRecords.load(), 5000);
    EXPECT_TRUE(UseNativeFTP);
    EXPECT_EQ(OwnerName, QStringLiteral("Hilltop RC & Co"));
    EXPECT_EQ(ResultsServiceAddress, QStringLiteral("results.example:8443"));
    EXPECT_EQ(ResultsServiceCAFile, QStringLiteral("/etc/tarvex/results-ca.pem"));
    EXPECT_EQ(ResultsServiceUsercode, QStringLiteral("HilltopClub"));
    // VendorID is not in the text above, so a section that is present with some of its keys still
    // gives defaults for the others.
    EXPECT_EQ(ResultsServiceVendorID, DefaultResultsServiceVendorID);
    // A decimal comma is accepted when reading, and the file is written with a point, as the check
    // for 2.25 below shows.
    EXPECT_DOUBLE_EQ(DialogWidthRatio, 2.25);
    EXPECT_EQ(DialogHeightLines, 20);
    EXPECT_TRUE(SoundGetNoAdvancedFeatures());
    EXPECT_EQ(GridBaseRowHeight, 30);
    EXPECT_EQ(GridLineWidthSetting, 2);
    EXPECT_EQ(GridOwnerDrawMargin, 5);
    EXPECT_TRUE(UseAMBrcResend);
    EXPECT_EQ(USBDecoderVendorID, 0x10C4);
    EXPECT_TRUE(AcceptUncheckedDecoderFrames);
    EXPECT_EQ(DecoderChallengeKeyFile, QStringLiteral("/home/timekeeper/.config/decoder.key"));
    // The devices are counted from 0 and the keys from 1, so SerialPort2 is element 1.
    EXPECT_EQ(TransponderSerialDevices[1], QStringLiteral("/dev/ttyUSB0"));

    // Written back as read, the end line escaped again; the hand-set buffer sizes are not
    // written back.
    const QString Text = Written();
    // BufferSizes is read but never written. The joined text below also shows that nothing stands
    // between the last key of Boot and the Database section.
    EXPECT_FALSE(Text.contains(QStringLiteral("BufferSizes")));
    EXPECT_FALSE(Text.contains(QStringLiteral("NumberOf")));
    EXPECT_TRUE(FilledLines(Text).join(QLatin1Char(' ')).contains(QStringLiteral("PlayBootingSound=1 [Database]")));
    EXPECT_TRUE(Text.contains(QStringLiteral("EndOfSectionRead2=\\\\end\\062\r\n")));
    EXPECT_TRUE(Text.contains(QStringLiteral("NoAdvancedFeatures=1\r\n")));
    EXPECT_TRUE(Text.contains(QStringLiteral("[ResultsService]\r\nAddress=results.example:8443\r\n")));
    EXPECT_TRUE(Text.contains(QStringLiteral("DialogWidthRatio=2.25\r\n")));
    // Numbers go back in decimal whatever form they were read in: 0x10C4 is 4096 + 196 = 4292.
    EXPECT_TRUE(Text.contains(QStringLiteral("USBDecoderVendorID=4292\r\n")));
    EXPECT_TRUE(Text.contains(
        QStringLiteral("AcceptUncheckedDecoderFrames=1\r\nDecoderChallengeKeyFile=/home/timekeeper/.config/decoder.key\r\n")));
}

// The rounds set by hand in [BufferSizes] count for the start that reads them; the file that
// start writes has no such section, so the start after it has the built-in rounds again.
TEST_F(InstallationSettingsTest, HandSetBufferSizesCountForOneStartOnly)
{
    ReadText("[Boot]\nProgramVersion=2018.2.7\n[BufferSizes]\nNumberOfHeatRounds=10\nNumberOfFinalRounds=3\n");
    EXPECT_EQ(NumberOfHeatRounds, 10);
    EXPECT_EQ(NumberOfFinalRounds, 3);
    const QString Text = Written();
    EXPECT_FALSE(Text.contains(QStringLiteral("[BufferSizes]")));
    EXPECT_FALSE(Text.contains(QStringLiteral("NumberOfHeatRounds")));
    EXPECT_FALSE(Text.contains(QStringLiteral("NumberOfFinalRounds")));

    // The defaults are not set by hand between the two reads. The reader itself has to put 15 and
    // 6 back when the section is absent; otherwise 10 and 3 would stay from the first read.
    ASSERT_TRUE(ReadInstallationSettings(File()));
    EXPECT_EQ(NumberOfHeatRounds, 15);
    EXPECT_EQ(NumberOfFinalRounds, 6);
}

TEST_F(InstallationSettingsTest, ValuesThatDoNotReadOrDoNotFitTakeTheDefault)
{
    struct TCase {
        const char* Line;
        std::function<void()> Check;
    };
    // A value counts only if the whole text is a number that fits the variable: "12 ms" and an
    // empty value give 250, and 256 is one too many where 255 still fits. A negative number is
    // refused for RaceScreenInterval but kept for IndentScreenOutput. A switch takes any number
    // other than 0 as on, while a word gives its default. A dollar sign marks hexadecimal: C351 is
    // 50001.
    const TCase Cases[] = {
        {"[Database]\nDBDragDropDelay=fast\n", [] { EXPECT_EQ(DBDragDropDelay, 250); }},
        {"[Database]\nDBDragDropDelay=12 ms\n", [] { EXPECT_EQ(DBDragDropDelay, 250); }},
        {"[Database]\nDBDragDropDelay=\n", [] { EXPECT_EQ(DBDragDropDelay, 250); }},
        {"[RunRace]\nRaceScreenInterval=-1\n", [] { EXPECT_EQ(RaceScreenInterval, 50); }},
        {"[RunRace]\nRaceScreenInterval=70000\n", [] { EXPECT_EQ(RaceScreenInterval, 50); }},
        {"[Printer]\nHTMLTabeleBorders=256\n", [] { EXPECT_EQ(HTMLTabeleBorders, 0); }},
        {"[Printer]\nHTMLTabeleBorders=255\n", [] { EXPECT_EQ(HTMLTabeleBorders, 255); }},
        {"[Printer]\nIndentScreenOutput=-4\n", [] { EXPECT_EQ(IndentScreenOutput, -4); }},
        {"[Boot]\nRunsOnThisBuild=many\n", [] { EXPECT_EQ(RunsOnThisBuild, 0); }},
        {"[Exit]\nUseJokesOnExit=no\n", [] { EXPECT_TRUE(UseJokesOnExit); }},
        {"[Exit]\nUseJokesOnExit=0\n", [] { EXPECT_FALSE(UseJokesOnExit); }},
        {"[Exit]\nPlayExitSound=7\n", [] { EXPECT_TRUE(PlayExitSound); }},
        {"[Screens]\nDialogWidthRatio=wide\n", [] { EXPECT_DOUBLE_EQ(DialogWidthRatio, 1.5); }},
        {"[BufferSizes]\nNumberOfHeatRounds=x15\n", [] { EXPECT_EQ(NumberOfHeatRounds, 15); }},
        {"[RaceMonitor]\nRaceMonitorPort=$C351\n", [] { EXPECT_EQ(RaceMonitorPort, 50001); }},
    };
    for (const TCase& Case : Cases) {
        SCOPED_TRACE(Case.Line);
        // Without this a case that expects a default could pass or fail on what the case before it
        // left in the variable.
        InstallationSettingsDefaults();
        ReadText(Case.Line);
        Case.Check();
    }
}

TEST_F(InstallationSettingsTest, FolderNamesAreReducedToTheirLastElement)
{
    // Both kinds of slash separate elements, so a path from a Windows installation and a Unix one
    // reduce alike. A path ending in a backslash has an empty last element, and Results\. ends in
    // a dot; neither is a usable folder name. Blanks around a name are cut off.
    ReadText("[Directories]\n"
             "BlackBox=C:\\Program Files\\Tarvex\\Old Logs\n"
             "DataBase=/srv/club/Driver Databases\n"
             "Sounds=..\n"
             "TempFiles=D:\\Temp\\\n"
             "FileOutput=Results\\.\n"
             "Templates=  My Templates  \n"
             "BackupDataRoot=Nightly\\Copies\n");
    EXPECT_EQ(BlackBox, QStringLiteral("Old Logs"));
    EXPECT_EQ(DataBase, QStringLiteral("Driver Databases"));
    // A name that would lead out of its base, or none at all, keeps the default.
    EXPECT_EQ(Sounds, QStringLiteral("Sound Files"));
    EXPECT_EQ(TempFiles, QStringLiteral("Temporary Files"));
    EXPECT_EQ(FileOutput, QStringLiteral("Reports"));
    EXPECT_EQ(Templates, QStringLiteral("My Templates"));
    // The backup root alone may be a path; a relative one lies in the version data area.
    EXPECT_EQ(BackupDataRoot, JoinPath(VersionDataArea, QStringLiteral("Nightly\\Copies")));
}

TEST_F(InstallationSettingsTest, BackupRootIsWrittenRelativeOnlyInsideTheDataArea)
{
    // Stored is the line in the file, Read the full path expected in the variable, and Written the
    // form expected in the file afterwards.
    struct TCase {
        QByteArray Stored;
        QString Read;
        QString Written;
    };
    const QString Outside = Path(QStringLiteral("usb/Tarvex Backup"));
    // The path in memory is always full, or empty when none is set. In the file a path inside the
    // data area is shortened to the part below it: Deep/Copies is read from its full path and
    // written relative. A path outside stays full, and a value of blanks counts as none.
    const TCase Cases[] = {
        // None until the user sets one.
        {"", QString(), QString()},
        {"BackupDataRoot=Copies\n", JoinPath(VersionDataArea, QStringLiteral("Copies")), QStringLiteral("Copies")},
        {"BackupDataRoot=" + Outside.toUtf8() + "\n", Outside, Outside},
        {"BackupDataRoot=" + JoinPath(VersionDataArea, QStringLiteral("Deep/Copies")).toUtf8() + "\n",
         JoinPath(VersionDataArea, QStringLiteral("Deep/Copies")), QStringLiteral("Deep/Copies")},
        // The data area's own name followed by more letters is another folder.
        {"BackupDataRoot=" + VersionDataArea.toUtf8() + "x/Copies\n", VersionDataArea + QStringLiteral("x/Copies"),
         VersionDataArea + QStringLiteral("x/Copies")},
        {"BackupDataRoot=   \n", QString(), QString()},
    };
    for (const TCase& Case : Cases) {
        SCOPED_TRACE(Case.Stored.toStdString());
        InstallationSettingsDefaults();
        ReadText("[Directories]\n" + Case.Stored);
        EXPECT_EQ(BackupDataRoot, Case.Read);
        // The line ends on both sides make this compare the whole line; without them an expected
        // empty value would be found in front of any path.
        EXPECT_TRUE(Written().contains(QStringLiteral("\r\nBackupDataRoot=") + Case.Written + QStringLiteral("\r\n")));
    }
}

TEST_F(InstallationSettingsTest, RewriteKeepsUnknownKeysAndDropsAnOlderDefaultKey)
{
    // The text holds an older key, a comment, an unknown key in a known section, a whole unknown
    // section, and Boot at the end. Each of these takes a different way through the rewrite.
    ReadText("; hand notes\n[Files]\nDefaultPrefFile=C:\\Sets\\Preferences03.prf\nDefaultPreferenceFile=07\n"
             "Stray=1\n[Extra]\nKey=Value\n[Boot]\nRunsOnThisBuild=3\n");
    QString Error;
    // The preference file to record comes from the argument: the file says 07, and 03 must be
    // written.
    ASSERT_TRUE(WriteInstallationSettings(File(), QStringLiteral("03"), Error));
    const QString Text = QString::fromUtf8(ReadFileBytes(File()));
    EXPECT_TRUE(Text.startsWith(QStringLiteral("[Boot]\r\nProgramVersion=") + RunningVersion())) << Text.toStdString();
    EXPECT_TRUE(Text.contains(QStringLiteral("RunsOnThisBuild=3\r\n")));
    const QStringList Lines = FilledLines(Text);
    // Lines before and after this key are checked by position, which pins the order: the known
    // keys of Files, then the stray one, then the next section.
    const qsizetype Default = Lines.indexOf(QStringLiteral("DefaultPreferenceFile=03"));
    ASSERT_GT(Default, 0);
    EXPECT_EQ(Lines.at(Default - 1), QStringLiteral("UseBackupDataArea=0"));
    // What this version does not know stays as it was, at the end of its section.
    EXPECT_EQ(Lines.at(Default + 1), QStringLiteral("Stray=1"));
    EXPECT_EQ(Lines.at(Default + 2), QStringLiteral("[Grids]"));
    // Boot has moved to the front, and the unknown section follows after the known ones.
    EXPECT_TRUE(Text.endsWith(QStringLiteral("[Extra]\r\nKey=Value\r\n"))) << Text.toStdString();
    for (const char* Gone : {"DefaultPrefFile", "hand notes"})
        EXPECT_FALSE(Text.contains(QLatin1String(Gone))) << Gone;
}

TEST_F(InstallationSettingsTest, AFileThatCannotBeReadIsNotWrittenOver)
{
    // A NUL inside a line: the whole literal but its closing NUL.
    static const char DamagedBytes[] = "[Boot]\r\nRuns\0OnThisBuild=1\r\n";
    // The length is given because a byte array made from the bare pointer would end at the NUL
    // inside the line. Subtracting 1 leaves out the NUL that closes the literal.
    const QByteArray Damaged(DamagedBytes, sizeof DamagedBytes - 1);
    WriteFileBytes(File(), Damaged);
    EXPECT_FALSE(ReadInstallationSettings(File()));
    // The damaged file gives nothing to the variables, not even what stands before the damage.
    EXPECT_EQ(RunsOnThisBuild, 0);
    QString Error;
    // The writer refuses as well and gives a reason. Writing here would replace the user's
    // settings with defaults, so the bytes must be the same as before.
    EXPECT_FALSE(WriteInstallationSettings(File(), QStringLiteral("01"), Error));
    EXPECT_FALSE(Error.isEmpty());
    EXPECT_EQ(ReadFileBytes(File()), Damaged);
}

TEST_F(InstallationSettingsTest, AReadOnlyFileIsLeftAsItWas)
{
    const QByteArray Old = "[Boot]\r\nRunsOnThisBuild=41\r\n";
    WriteFileBytes(File(), Old);
    ASSERT_TRUE(ReadInstallationSettings(File()));
    EXPECT_EQ(RunsOnThisBuild, 41);
    // The folder itself stays writable. A save that put a new file in place of the old by renaming
    // would therefore get past this permission, which is why the refusal is checked together with
    // the untouched content.
    QFile::setPermissions(File(), QFile::ReadOwner | QFile::ReadGroup);
    QString Error;
    EXPECT_FALSE(WriteInstallationSettings(File(), QStringLiteral("01"), Error));
    EXPECT_TRUE(Error.contains(QStringLiteral("read-only"))) << Error.toStdString();
    EXPECT_EQ(ReadFileBytes(File()), Old);
    // Settings.ini is the one file left, hidden ones counted: the refused write leaves no
    // temporary file behind.
    EXPECT_TRUE(QDir(VersionDataArea).entryList(QDir::Files | QDir::Hidden).size() == 1);
}

TEST_F(InstallationSettingsTest, RunCountersAndFirstRunFlags)
{
    // The recorded version and both counters go in; the three flags and the counters after the run
    // come out.
    struct TCase {
        QString Recorded;
        int32_t Build, Release;
        bool FirstEver, NewBuild, NewRelease;
        int32_t BuildAfter, ReleaseAfter;
    };
    const QString Running = RunningVersion();
    // A version of 0.0 sets all three flags and starts both counters at 1. The same version sets
    // none and counts on, 5 to 6 and 12 to 13. With only the last part changed it is a new build
    // of the same release, so the build counter starts again at 1 while the release counter goes
    // on to 13.
    const TCase Cases[] = {
        {QStringLiteral("0.0"), 0, 0, true, true, true, 1, 1},
        {Running, 5, 12, false, false, false, 6, 13},
        {ExeVersion + QStringLiteral(".999"), 5, 12, false, true, false, 1, 13},
        {QStringLiteral("2017.1.4"), 5, 12, false, true, true, 1, 13},
    };
    for (const TCase& Case : Cases) {
        SCOPED_TRACE(Case.Recorded.toStdString());
        // The variables are set directly, without a file. WorkOutFirstRuns changes the counters in
        // place, so each case has to set all three again.
        LastProgramVersion = Case.Recorded;
        RunsOnThisBuild = Case.Build;
        RunsOnThisRelease = Case.Release;
        WorkOutFirstRuns();
        EXPECT_EQ(FirstRunEver, Case.FirstEver);
        EXPECT_EQ(NewBuildFirstRun, Case.NewBuild);
        EXPECT_EQ(FirstRunOnRelease, Case.NewRelease);
        EXPECT_EQ(RunsOnThisBuild, Case.BuildAfter);
        EXPECT_EQ(RunsOnThisRelease, Case.ReleaseAfter);
    }
    // The last case leaves this flag true, and as a global it would still be so for the tests that
    // follow in the same process.
    NewBuildFirstRun = false;
}

TEST_F(InstallationSettingsTest, FoldersAreMadeFullUnderTheirBasesAndCreated)
{
    const QString Program = Path(QStringLiteral("program/"));
    // Two names are changed from their defaults, one of them below the other, to show that the
    // full paths are built from what was read.
    ReadText("[Directories]\nTempFiles=Scratch\nHTMLviaLANTemp=Pages\n");
    MakeInstallationFoldersFull(Program);
    EXPECT_EQ(TempFiles, JoinPath(VersionDataArea, QStringLiteral("Scratch")));
    // This folder lies under TempFiles and not directly in the data area, so TempFiles has to be
    // made full first. With Scratch and Pages the result ends in Scratch/Pages.
    EXPECT_EQ(HTMLviaLANTemp, JoinPath(TempFiles, QStringLiteral("Pages")));
    // Sounds belong to the program and not to the user's data, so they lie under the program
    // folder. The slash at the end of Program is not doubled.
    EXPECT_EQ(Sounds, Path(QStringLiteral("program/Sound Files")));
    EXPECT_EQ(PreferenceFilesFolder, JoinPath(VersionDataArea, QStringLiteral("Preference Files")));
    EXPECT_EQ(BlackBox, JoinPath(VersionDataArea, QStringLiteral("Log Files")));
    // Names used inside a meeting folder stay names.
    EXPECT_EQ(FileOutput, QStringLiteral("Reports"));
    EXPECT_EQ(HTMLviaLANOutput, QStringLiteral("HTML via LAN"));

    // Creating works on the full paths, so it has to come after MakeInstallationFoldersFull.
    EXPECT_TRUE(CreateInstallationFolders().isEmpty());
    // HTML via LAN is created in the data area although its variable stays a bare name.
    // Scratch/Pages shows that a folder inside another new one is made too.
    for (const char* Folder : {"Meeting Results", "Databases", "Preference Files", "Driver Point Scores",
                               "Fastest Times", "Scratch", "Scratch/Pages", "Templates", "Installation Files",
                               "HTML via LAN"})
        EXPECT_TRUE(QDir(JoinPath(VersionDataArea, QLatin1String(Folder))).exists()) << Folder;
    for (const char* Folder : {"Sound Files", "Graphic Files", "Help Files"})
        EXPECT_TRUE(QDir(JoinPath(Program, QLatin1String(Folder))).exists()) << Folder;
    // The log folder is made by the log itself, the backup root by nobody here.
    EXPECT_FALSE(QDir(BlackBox).exists());
}

// The keys that units read from the file themselves ([MasterSlave] and [Email]) were dropped by
// every start, so the link's peer protection never outlived a restart; they stay with their
// values, and what this version does not know stays as it was.
TEST_F(InstallationSettingsTest, KeysUnitsReadThemselvesAndUnknownKeysSurviveTheRewrite)
{
    // MasterSlave and Email are sections that a fresh file does not contain, so the rewrite has to
    // bring them over from the old file. LaterVersionKey stands for an unknown key in a known
    // section, FromALaterVersion for an unknown section.
    ReadText("[MasterSlave]\nPeerAddress=192.168.7.20\nLocalAddress=192.168.7.10\nBroadcastAddress=192.168.7.255\n"
             "[Email]\nSMTPCAFile=/etc/tarvex/mail-ca.pem\n"
             "[RaceMonitor]\nRaceMonitorPort=50123\nLaterVersionKey=7\n"
             "[FromALaterVersion]\nSomething=kept as it was\n");
    // The second round reads what the first one wrote, so a key that survives one rewrite but is
    // lost or doubled by the next is caught.
    for (int Start = 0; Start < 2; ++Start) {
        const QString Text = Written();
        // The MasterSlave keys come out as Broadcast, Local, Peer although they were read in the
        // opposite order. In RaceMonitor the missing LogSending is filled in with its default, and
        // the unknown key comes after the known ones.
        for (const char* Kept : {"[MasterSlave]\r\nBroadcastAddress=192.168.7.255\r\nLocalAddress=192.168.7.10\r\n"
                                 "PeerAddress=192.168.7.20\r\n",
                                 "[Email]\r\nSMTPCAFile=/etc/tarvex/mail-ca.pem\r\n",
                                 "RaceMonitorPort=50123\r\nLogSending=0\r\nLaterVersionKey=7\r\n",
                                 "[FromALaterVersion]\r\nSomething=kept as it was\r\n"})
            EXPECT_TRUE(Text.contains(QLatin1String(Kept))) << "start " << Start << ": " << Kept << "\n" << Text.toStdString();
        ASSERT_TRUE(ReadInstallationSettings(File()));
        EXPECT_EQ(RaceMonitorPort, 50123);
    }
    // A file without them gets none: their units' own defaults apply.
    WriteFileBytes(File(), QByteArray());
    // The empty file also replaces what the earlier read kept for the rewrite: sections carried
    // over from the old file would show up in the text below.
    ASSERT_TRUE(ReadInstallationSettings(File()));
    const QString Fresh = Written();
    EXPECT_FALSE(Fresh.contains(QStringLiteral("[MasterSlave]")));
    EXPECT_FALSE(Fresh.contains(QStringLiteral("[Email]")));
}

} // namespace
