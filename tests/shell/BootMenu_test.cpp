/*
 * Drives the boot menu and the reading of the boot ini against real files in a temporary area. A
 * responder put into BootMenuResponder acts in the user's place while RunBootMenu waits. The
 * outcome is then judged in the choices passed in, the global DataArea, the log file and the ini
 * on disk. Those globals are shared by the whole test program, so the fixture saves or resets them
 * around each test. The drive letter helpers are pure functions and are tested without the
 * fixture.
 */
#include "kit/tvIniFile.h"
#include "kit/tvLog.h"
#include "kit/tvUtilities.h"
#include "model/GlobalData.h"
#include "shell/BootFolder.h"
#include "shell/BootProcess.h"
#include "shell/BootingForm.h"
#include "support/TestSupport.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QToolButton>
#include <QGuiApplication>
#include <QScreen>
#include <QWindow>
#include <QCoreApplication>
#include <gtest/gtest.h>

namespace {

// Points the boot ini and the log at files of the test's own, and puts the globals it touches back
// afterwards.
class BootMenuTest : public TTempAreaTest {
protected:
    void SetUp() override
    {
        TTempAreaTest::SetUp();
        // Saved before anything is overwritten, since TearDown has only these copies to restore
        // from.
        FOldIni = BootIniFileName;
        FOldArea = DataArea;
        BootIniFileName = Path(QStringLiteral("Tarvex.ini"));
        LoggingInitialise(Path(QStringLiteral("boot.log")));
    }
    void TearDown() override
    {
        // The log is closed while the temporary area still stands; the base class's TearDown comes
        // last for that reason.
        LoggingClose(QStringLiteral("done"));
        BootIni = TBootIniSettings();
        BootIniFileName = FOldIni;
        DataArea = FOldArea;
        CorvaneModeOnly = false;
        TTempAreaTest::TearDown();
    }
    // Reads the log back from disk, so a test sees what was really written and not what was only
    // asked for.
    QString Log() const { return QString::fromUtf8(ReadFileBytes(GetLogFileName())); }

private:
    QString FOldIni, FOldArea;
};

TEST(BootMenuDrive, LettersStepAndWrapAndOnlyADriveIsReplaced)
{
    EXPECT_EQ(StepDriveLetter(QLatin1Char('C'), true), QLatin1Char('D'));
    EXPECT_EQ(StepDriveLetter(QLatin1Char('Z'), true), QLatin1Char('A'));
    EXPECT_EQ(StepDriveLetter(QLatin1Char('A'), false), QLatin1Char('Z'));
    // Lower case is accepted but the answer is upper case: 'c' stepped down gives 'B'.
    EXPECT_EQ(StepDriveLetter(QLatin1Char('c'), false), QLatin1Char('B'));
    EXPECT_EQ(DataAreaDrive(QStringLiteral("C:\\Users\\ann\\Tarvex")), QStringLiteral("C"));
    EXPECT_EQ(DataAreaDrive(QStringLiteral("/home/ann/Tarvex")), QString());
    // Only the letter changes, and it is written in upper case: 'd' gives "D:" before the same
    // folders.
    EXPECT_EQ(DataAreaOnDrive(QStringLiteral("C:\\Users\\ann\\Tarvex"), QLatin1Char('d')),
              QStringLiteral("D:\\Users\\ann\\Tarvex"));
    // A path without a drive keeps its first character: "/" is no drive to swap.
    EXPECT_EQ(DataAreaOnDrive(QStringLiteral("/home/ann/Tarvex"), QLatin1Char('D')), QStringLiteral("/home/ann/Tarvex"));
}

TEST_F(BootMenuTest, ChoicesAreReadBackLoggedAndWrittenToTheBootIni)
{
    // Each seeded key has its own fate below: AutoStartupOption and ForceLogFile must go,
    // DoNotUseSpeech must survive the rewrite.
    WriteFileBytes(BootIniFileName, "[Development]\r\nAutoStartupOption=5\r\nForceLogFile=old.log\r\n[Sounds]\r\nDoNotUseSpeech=1\r\n");
    DataArea = QStringLiteral("C:\\Data\\Tarvex");
    TBootMenuChoices Choices;
    Choices.AutoStartupOption = 5;
    QString Shown;
    // Runs while the menu is up. An ASSERT in here leaves only this lambda, not the test, so the
    // checks after RunBootMenu still run.
    const TScopedSeam Responder(BootMenuResponder, [&Shown](TBootingForm& Form, TBootMenuControls& Controls) {
        Shown = Form.SecondLabel()->text();
        EXPECT_TRUE(Form.isVisible());
        // The menu stands whole in the middle of the screen, its window at the menu's size,
        // although the booting window was shown small before.
        const QRect Area = QGuiApplication::primaryScreen()->availableGeometry();
        EXPECT_GT(Form.height(), 3 * BootingFormHeight);
        EXPECT_TRUE(Area.contains(Form.geometry())) << Form.geometry().y() << "+" << Form.height();
        EXPECT_LE((Form.geometry().center() - Area.center()).manhattanLength(), 4);
        ASSERT_NE(Form.windowHandle(), nullptr);
        EXPECT_EQ(Form.windowHandle()->size(), Form.size());
        EXPECT_EQ(Controls.AutoStartupOptions->count(), 14);
        // The row number is the option itself: option 5 passed in selects index 5.
        EXPECT_EQ(Controls.AutoStartupOptions->currentIndex(), 5);
        EXPECT_EQ(Controls.DriveEdit->text(), QStringLiteral("C"));
        // One step up from C gives D, which must turn the data area into D:\Data\Tarvex below.
        Controls.DriveUp->click();
        Controls.Boxes[1]->setChecked(true);
        Controls.Boxes[5]->setChecked(true);
        Controls.Boxes[6]->setChecked(true);  // shown, never used
        Controls.AutoStartupOptions->setCurrentIndex(0);
        Controls.DisplayRawTransponderData->setChecked(true);
    });
    TBootingForm Form(false);
    Form.show();  // as the boot shows it while it works
    QCoreApplication::processEvents();
    // The same form is lent to the menu and must come back hidden and at its small height, ready
    // for the boot to go on with.
    RunBootMenu(Choices, true, &Form);

    EXPECT_TRUE(Shown.contains(QStringLiteral("did not appear to have loaded completely")));
    EXPECT_FALSE(Form.isVisible());
    EXPECT_EQ(Form.height(), BootingFormHeight);
    EXPECT_FALSE(Choices.DoNotLoadIni);
    EXPECT_TRUE(Choices.DoNotLoadPreferences);
    EXPECT_TRUE(Choices.SwitchOffTransponders);
    EXPECT_EQ(Choices.AutoStartupOption, 0);
    EXPECT_TRUE(Choices.DisplayRawTransponderData);
    EXPECT_FALSE(Choices.AutoStartEmulation);
    EXPECT_EQ(DataArea, QStringLiteral("D:\\Data\\Tarvex"));

    const QString Text = Log();
    EXPECT_TRUE(Text.contains(QStringLiteral("Running boot menu...")));
    // The first figure is the startup option; a ticked choice is logged as -1, not 1.
    EXPECT_TRUE(Text.contains(QStringLiteral("Options: 0,0,-1,0,0,0,-1")));
    EXPECT_TRUE(Text.contains(QStringLiteral("Data Area Drive: D")));
    EXPECT_TRUE(Text.contains(QStringLiteral("saving INI")));

    // Opened afresh after the menu has returned, so the values come from the file.
    const TIniFile Ini(BootIniFileName, TFileKind::BootIni);
    EXPECT_EQ(Ini.ReadString("Directories", "DataArea", ""), QStringLiteral("D:\\Data\\Tarvex"));
    // Option 0 is stored by leaving the key out, so the 5 seeded above may not linger.
    EXPECT_FALSE(Ini.ValueExists("Development", "AutoStartupOption"));
    // The boot read no ForceLogFile into its settings here, so the key goes.
    EXPECT_FALSE(Ini.ValueExists("Development", "ForceLogFile"));
    EXPECT_TRUE(Ini.ReadBool("Development", "AutoRawData", false));
    // The default is the opposite of the value expected, so a key that was never written would
    // fail here.
    EXPECT_FALSE(Ini.ReadBool("Development", "AutoEmulateOption", true));
    EXPECT_TRUE(Ini.ReadBool("Sounds", "DoNotUseSpeech", false));
}

TEST_F(BootMenuTest, ADataAreaIsReadAgainstTheHomeNotTheFolderStartedIn)
{
    // The test's home is its temporary folder; the program is started somewhere else.
    const QString Home = QDir::homePath();
    const QString Elsewhere = Path(QStringLiteral("launcher"));
    QDir().mkpath(Elsewhere);
    const QString Started = QDir::currentPath();
    // The current folder belongs to the whole process, so it is put back at the end of the test.
    ASSERT_TRUE(QDir::setCurrent(Elsewhere));
    struct TCase {
        const char* Setting;
        QString Expected;
    };
    // A relative folder is joined to the home, "~" stands for the home, and a path with a root or
    // a drive letter is left as it is. An empty or blank setting gives the folder Tarvex in the
    // home.
    const TCase Cases[] = {
        {"~/RaceData", Home + QStringLiteral("/RaceData")},
        {"~", Home},
        {"RaceData", Home + QStringLiteral("/RaceData")},
        {"Club/RaceData", Home + QStringLiteral("/Club/RaceData")},
        {"/srv/RaceData", QStringLiteral("/srv/RaceData")},
        {"C:\\RaceData", QStringLiteral("C:\\RaceData")},
        {"", Home + QStringLiteral("/Tarvex")},
        {"   ", Home + QStringLiteral("/Tarvex")},
    };
    for (const TCase& Case : Cases) {
        // The whole file is replaced for each case, so no setting carries over from the one
        // before.
        WriteFileBytes(BootIniFileName, QByteArray("[Directories]\r\nDataArea=") + Case.Setting + "\r\n");
        ReadBootIni();
        EXPECT_EQ(DataArea, Case.Expected) << Case.Setting << " read as " << DataArea.toStdString();
    }
    ASSERT_TRUE(QDir::setCurrent(Started));
}

TEST_F(BootMenuTest, DatabaseOnlyModeShowsNothingButWritesTheChoices)
{
    CorvaneModeOnly = true;
    DataArea = Path(QStringLiteral("area"));
    // The counterpart of the test above: with a value in the settings, the key is written instead
    // of removed.
    BootIni.ForceLogFile = QStringLiteral("/tmp/forced.log");
    bool Asked = false;
    const TScopedSeam Responder(BootMenuResponder, [&Asked](TBootingForm&, TBootMenuControls&) { Asked = true; });
    TBootMenuChoices Choices;
    Choices.AutoStartupOption = 3;
    Choices.AutoStartEmulation = true;
    // No form is handed over, which this mode allows because it never shows the menu.
    RunBootMenu(Choices, false, nullptr);
    EXPECT_FALSE(Asked);
    EXPECT_EQ(Choices.AutoStartupOption, 3);
    EXPECT_TRUE(Choices.AutoStartEmulation);
    // AutoStartEmulation is true here and yet only zeros follow the 3: it is no part of this line.
    EXPECT_TRUE(Log().contains(QStringLiteral("Options: 3,0,0,0,0,0,0")));
    const TIniFile Ini(BootIniFileName, TFileKind::BootIni);
    EXPECT_EQ(Ini.ReadString("Directories", "DataArea", ""), DataArea);
    EXPECT_EQ(Ini.ReadInteger("Development", "AutoStartupOption", 0), 3);
    EXPECT_EQ(Ini.ReadString("Development", "ForceLogFile", ""), QStringLiteral("/tmp/forced.log"));
}

} // namespace
