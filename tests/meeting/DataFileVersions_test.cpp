// The first line of every data file names the version that wrote it, and the readers decide by
// it which lines follow: a damaged one is refused through the file's damaged-file path (nothing
// rewritten), one of a newer release is told to the user.

#include "meeting/MeetingEntries.h"
#include "meeting/MeetingRoutines.h"

#include "kit/tvUtilities.h"
#include "model/DataAreaTest.h"
#include "model/EntriesFile.h"
#include "model/PreferenceFile.h"
#include "model/Preferences.h"
#include "model/GlobalData.h"
#include "model/Rollback.h"
#include "model/RunRaceTables.h"
#include "race/PracticeSessions.h"
#include "results/FastestTimesFile.h"
#include "results/TrackRecords.h"
#include "setup/DriverDatabaseFile.h"
#include "support/TestSupport.h"
#include "model/ShellServices.h"

#include <QFile>
#include <functional>
#include <gtest/gtest.h>

namespace {

// One kind of data file: how a good one is written and how the program reads it.
struct TVersionedFile {
    const char* Name;
    std::function<QString()> Write;   // writes a good file, gives its name
    std::function<void()> Read;
    const char* Heading = "";         // what comes before the version in the first line
    bool Offers = true;               // a damaged one is offered a backup copy, else shown
};

QString PracticeFileOfTest() { return JoinPath(SaveDirectory, QStringLiteral("Practice Session01.dat")); }

class DataFileVersions : public TDataAreaTest {
protected:
    TScopedSeam<TReloadRestoredRoutine> FReload{ReloadRestoredRoutine, ReloadRestored};

    void TearDown() override
    {
        DatabaseLoaded = FOldDatabaseLoaded;
        TDataAreaTest::TearDown();
    }
    const bool FOldDatabaseLoaded = DatabaseLoaded;

    // The dialogs from the First-th on, without the wait boxes.
    QList<TDialogRequest> ShownFrom(qsizetype First) const
    {
        QList<TDialogRequest> Shown;
        for (const TDialogRequest& Request : Dialogs.Requests().mid(First))
            if (Request.Kind != TDialogKind::Lock)
                Shown << Request;
        return Shown;
    }

    static QList<TVersionedFile> Files()
    {
        return {
            {"preference set",
             [] {
                 LivePreferences->Description = QStringLiteral("Club set");
                 EXPECT_TRUE(LivePreferences->SaveToDisk(1));
                 return PreferenceFileName(1);
             },
             [] { LivePreferences->LoadFromDisk(1, false); }},
            {"entries file",
             [] {
                 RaceData->Name.SetValue(1, QStringLiteral("Touring"));
                 EXPECT_TRUE(SaveEntries(false));
                 return EntriesFileName(SaveDirectory);
             },
             [] { LoadEntries(false); }},
            {"driver database",
             [] {
                 LivePreferences->SelectedDataBase = 1;
                 DatabaseLoaded = true;
                 DatabaseDescription = QStringLiteral("Club drivers");
                 EXPECT_TRUE(SaveDatabase());
                 return DatabaseFileName();
             },
             // Answered No, the offer closes the database support: each read opens it again.
             [] {
                 LivePreferences->SelectedDataBase = 1;
                 LoadDatabase(false, false);
             }},
            {"fastest times",
             [] {
                 LivePreferences->SelectedTrackRecordsPBs = 1;
                 WriteCrLfLines(SelectedFastestTimesFile(), FastestTimesHeadingLines(QStringLiteral("Club records")) << QString());
                 return SelectedFastestTimesFile();
             },
             [] { LoadTrackRecords(true); },
             "Tarvex Race Management System, Version:"},
            {"practice session",
             [] {
                 TResizeRunRace Race;
                 WritePracticeSessionFile(PracticeFileOfTest(), Race, {QStringLiteral("Stock Buggy"), QStringLiteral("2")},
                                          QLatin1Char('4'));
                 return PracticeFileOfTest();
             },
             [] {
                 TResizeRunRace Race;
                 LoadPracticeSession(Race, PracticeFileOfTest(), false, false);
             },
             "", false},
        };
    }

    // The dialogs from the First-th on that tell of a newer release.
    QList<TDialogRequest> NewerNotices(qsizetype First) const
    {
        QList<TDialogRequest> Found;
        for (const TDialogRequest& Request : Dialogs.Requests().mid(First))
            if (Request.Text.contains(QStringLiteral("newer version of Tarvex")))
                Found << Request;
        return Found;
    }
    // File with the version of its first line replaced by Version; gives the bytes written.
    static QByteArray WithVersion(const TVersionedFile& Kind, const QString& File, const QString& Version)
    {
        QByteArray Bytes = ReadFileBytes(File);
        const qsizetype End = Bytes.indexOf("\r\n");
        EXPECT_GT(End, 0);
        Bytes.replace(0, End, QByteArray(Kind.Heading) + Version.toLatin1());
        WriteFileBytes(File, Bytes);
        return Bytes;
    }
};

TEST_F(DataFileVersions, ADamagedVersionLineIsRefusedAndTheFileLeftAsItIs)
{
    QStringList SetupAsked;
    const TScopedSeam<TAutomaticSetupRoutine> Setup(AutomaticSetupRoutine,
                                                    [&](const QString& Version) { SetupAsked << Version; });
    Dialogs.SetDefaultAnswer(TDialogAnswer::No());
    for (const TVersionedFile& Kind : Files()) {
        const QString File = Kind.Write();
        for (const QString& Version : {QStringLiteral("1garbage"), QStringLiteral("2@18.2.19"), QStringLiteral("9zz.1"),
                                       QStringLiteral("3;DROP"), QString()}) {
            SCOPED_TRACE(std::string(Kind.Name) + " " + Version.toStdString());
            const QByteArray Damaged = WithVersion(Kind, File, Version);
            const qsizetype Asked = Dialogs.Requests().size();
            SetupAsked.clear();
            Kind.Read();
            // The damaged-file path: the backup offer (after a message where the file has one of
            // its own), and no adjustment for an older version.
            QList<TDialogRequest> Offers;
            QList<TDialogRequest> Errors;
            for (const TDialogRequest& Request : ShownFrom(Asked)) {
                if (Request.Kind == TDialogKind::AskYesNo)
                    Offers << Request;
                else if (Request.Kind == TDialogKind::Error)
                    Errors << Request;
            }
            if (Kind.Offers) {
                ASSERT_EQ(Offers.size(), 1);
                EXPECT_TRUE(Offers[0].Text.contains(QStringLiteral("an error occurred loading data from disk"))) << Offers[0].Text.toStdString();
            } else {
                EXPECT_TRUE(Offers.isEmpty());
                ASSERT_EQ(Errors.size(), 1);
                EXPECT_TRUE(Errors[0].Text.contains(File)) << Errors[0].Text.toStdString();
            }
            EXPECT_TRUE(NewerNotices(Asked).isEmpty());
            EXPECT_TRUE(SetupAsked.isEmpty());
            EXPECT_EQ(ReadFileBytes(File), Damaged);
        }
    }
    // The refused entries file keeps every save off it; the next test's meeting is a new one.
    ResetMeetingLoadState();
}

TEST_F(DataFileVersions, AVersionNewerThanThisReleaseIsToldAndTheFileLeftAsItIs)
{
    Dialogs.SetDefaultAnswer(TDialogAnswer::Yes());
    for (const TVersionedFile& Kind : Files()) {
        SCOPED_TRACE(Kind.Name);
        const QString File = Kind.Write();
        const QByteArray Newer = WithVersion(Kind, File, QStringLiteral("2099.9.9"));
        const qsizetype Asked = Dialogs.Requests().size();
        Kind.Read();
        const QList<TDialogRequest> Told = NewerNotices(Asked);
        ASSERT_EQ(Told.size(), 1);
        EXPECT_EQ(Told[0].Kind, TDialogKind::Warning);
        EXPECT_TRUE(Told[0].Text.contains(File) && Told[0].Text.contains(QStringLiteral("2099.9.9"))) << Told[0].Text.toStdString();
        EXPECT_EQ(ReadFileBytes(File), Newer);

        // The running release's own version is read without a word.
        const QByteArray Current = WithVersion(Kind, File, RunningFileVersion());
        const qsizetype Before = Dialogs.Requests().size();
        Kind.Read();
        EXPECT_TRUE(NewerNotices(Before).isEmpty());
        EXPECT_EQ(ReadFileBytes(File), Current);
    }
}

} // namespace
