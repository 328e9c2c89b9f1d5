#pragma once
// A test with the meeting state made and a version data area laid out in its temporary folder:
// the meeting folder, the folders of the numbered data files and the preference sets. Dialogs are
// answered by a scripted responder, status-bar lines and main-screen refreshes are recorded, and
// the clock stands still at a known time.

#include "kit/tvClock.h"
#include "kit/tvDialogs.h"
#include "kit/tvVersion.h"
#include "model/MeetingStateTest.h"
#include "model/InstallationFolders.h"
#include "model/ShellServices.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QStringList>

class TDataAreaTest : public TMeetingStateTest {
protected:
    void SetUp() override
    {
        TMeetingStateTest::SetUp();
        FOld = {VersionDataArea, PreferenceFilesFolder, DataBase, DriverPointScore, FastTimes, BackupDataRoot,
                ExeVersion, ExeRelease};
        FOldUseBackup = UseBackupDataArea;
        ExeVersion = QStringLiteral("2018.2");
        ExeRelease = QStringLiteral("7");
        VersionDataArea = Path("Race Data/2018.2");
        SaveDirectory = VersionDataArea + QStringLiteral("/Meeting Results/Club Day");
        PreferenceFilesFolder = VersionDataArea + QStringLiteral("/Preference Files");
        DataBase = VersionDataArea + QStringLiteral("/Databases");
        DriverPointScore = VersionDataArea + QStringLiteral("/Driver Point Scores");
        FastTimes = VersionDataArea + QStringLiteral("/Fastest Times");
        BackupDataRoot.clear();
        UseBackupDataArea = false;
        for (const QString& Folder : {SaveDirectory, PreferenceFilesFolder, DataBase, DriverPointScore, FastTimes})
            QDir().mkpath(Folder);
    }

    void TearDown() override
    {
        EXPECT_TRUE(Dialogs.Failures().isEmpty()) << qPrintable(Dialogs.Failures().join("\n"));
        EXPECT_EQ(Dialogs.PendingAnswers(), 0) << "answers scripted but never asked for";
        VersionDataArea = FOld[0];
        PreferenceFilesFolder = FOld[1];
        DataBase = FOld[2];
        DriverPointScore = FOld[3];
        FastTimes = FOld[4];
        BackupDataRoot = FOld[5];
        ExeVersion = FOld[6];
        ExeRelease = FOld[7];
        UseBackupDataArea = FOldUseBackup;
        TMeetingStateTest::TearDown();
    }

    // The texts of the dialogs of one kind shown so far.
    QStringList DialogTexts(TDialogKind Kind) const
    {
        QStringList Texts;
        for (const TDialogRequest& Request : Dialogs.Requests()) {
            if (Request.Kind == Kind)
                Texts << Request.Text;
        }
        return Texts;
    }

    // Gives File a last-write time Minutes after the test's clock (before it when negative).
    void Date(const QString& File, int Minutes) const
    {
        QFile Handle(File);
        ASSERT_TRUE(Handle.open(QIODevice::ReadWrite));
        ASSERT_TRUE(Handle.setFileTime(Now.addSecs(60 * Minutes), QFileDevice::FileModificationTime));
    }

    const QDateTime Now = QDateTime(QDate(2018, 6, 9), QTime(10, 30, 0));
    QStringList StatusLines;
    int MainScreenUpdates = 0;
    const TScopedTestClock Clock{Now};
    const TScopedSeam<TStatusBarMessageRoutine> StatusRecorder{
        StatusBarMessageRoutine, [this](const QString& Text, const QString&) { StatusLines << Text; }};
    const TScopedSeam<std::function<void()>> MainScreenCounter{UpdateMainScreenRoutine, [this] { ++MainScreenUpdates; }};

private:
    QStringList FOld;
    bool FOldUseBackup = false;
};
