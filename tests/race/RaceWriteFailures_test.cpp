// A race timed by a network decoder on loopback while its meeting folder stops taking writes, in
// each way a track-side laptop's does (a full disk, a read-only disk, an immutable folder, files
// that may not grow): the race counts every passing, tells the failure once, tries its copy again
// at the next save interval, and at the finish keeps the result until it is written, after the
// space is freed or into another folder. Nothing moves the meeting on before.
#include "decoder/PassingBuffer.h"
#include "kit/tvClock.h"
#include "kit/tvDialogs.h"
#include "kit/tvFolderChooser.h"
#include "model/GlobalData.h"
#include "model/Preferences.h"
#include "model/RunRaceTables.h"
#include "platform/WindowMessages.h"
#include "progression/CrashState.h"
#include "progression/RaceResultFile.h"
#include "progression/SaveUntilWritten.h"
#include "race/RaceStart.h"
#include "race/RaceState.h"
#include "race/RaceTick.h"
#include "race/RunRaceForm.h"
#include "support/FailingFolder.h"
#include "support/TestSupport.h"

#include "LoopbackDecoderRace.h"

#include <QCoreApplication>
#include <QDir>
#include <QPushButton>
#include <QTimer>

#include <gtest/gtest.h>

#include <optional>
#include <vector>

namespace {

constexpr uint64_t WriteFailureDecoderClock = 1'710'000'000'000'000;
constexpr int32_t WriteFailureDecoderNumber = 1401;
constexpr int32_t WriteFailureTransponder = 7100000;
constexpr int WriteFailureCars = 3;
// The crash state of this race is some hundred bytes, its copies and result a few thousand: with
// files held to this size the result fails and the crash state does not.
constexpr rlim_t WriteFailureLargestFile = 600;

class RaceWriteFailuresTest : public TLoopbackDecoderRaceTest, public ::testing::WithParamInterface<TWriteFault> {
protected:
    void SetUp() override
    {
        TLoopbackDecoderRaceTest::SetUp();
        Disk.emplace(Path(QStringLiteral("meeting")), GetParam(), WriteFailureLargestFile);
        if (!Disk->Unavailable().isEmpty())
            GTEST_SKIP() << Disk->Unavailable().toStdString();
        for (int Slot = 1; Slot <= WriteFailureCars; ++Slot) {
            RaceEntries->Name.SetValue(1, Slot, QStringLiteral("Driver %1").arg(Slot));
            RaceEntries->AMBrc.SetValue(1, Slot, WriteFailureTransponder + Slot);
        }
        LinkLoopbackDecoder(WriteFailureDecoderNumber, WriteFailureDecoderClock, WriteFailureCars);
        // A copy of the race at every lap and every minute, as a club sets it for short races.
        LivePreferences->SaveRaceInterval = 1;
    }
    void TearDown() override
    {
        Disk.reset();
        TLoopbackDecoderRaceTest::TearDown();
    }

    // A two-minute race started on its screen, the screen's own timer kept out.
    void StartTwoMinuteRace()
    {
        StartOnTheScreen();
        ASSERT_TRUE(RunRaceForm);
        FinishStartOnTheDecodersAnswers();
        MinimumLapTime = 0;
        CurrentRunRace->DurnMth = 1;
        CurrentRaceTime = 2 * 60000;
        // The decoder says it is alive as the race starts.
        Decoder->Send(StatusFrame(WriteFailureDecoderNumber));
        ASSERT_TRUE(ProcessEventsUntil([] { return CheckCriticalBuffer(RaceReadIndex); }));
        RunRaceForm->RunRaceTimerTimer();
    }
    // The time is up: the operator's Finish closes the race at once.
    static void FinishAfterTheLimit()
    {
        RunUntil(121000);
        if (RaceRunningState == RUNNING_RACE && RunRaceForm)
            RunRaceForm->Forcefinish1Click();
        QCoreApplication::processEvents();
    }
    // Ticks, the clock moved on by at most StepMs each time, until the race time reaches Ms.
    static void RunUntil(int64_t Ms, int64_t StepMs = 250)
    {
        while (RunRaceForm && RaceRunningState == RUNNING_RACE && CurrentRunRace->RaceElap < Ms) {
            AdvanceClockForTest(std::min<int64_t>(StepMs, std::max<int64_t>(1, Ms - CurrentRunRace->RaceElap)));
            RunRaceForm->RunRaceTimerTimer();
            QCoreApplication::processEvents();
        }
    }
    // Car crosses the line at race time Ms: the decoder sends it and the race takes it; every
    // passing sent is a line of the race, and a lap of its car.
    void Crosses(int Car, int64_t Ms)
    {
        RunUntil(Ms);
        const int Lines = CurrentRunRace->NoPush;
        const int Laps = Cars().LapsDone.GetValue(Car);
        Decoder->Send(PassingFrame(WriteFailureDecoderNumber, uint32_t(WriteFailureTransponder + Car),
                                   WriteFailureDecoderClock + uint64_t(Ms) * 1000, ++Sequence));
        ASSERT_TRUE(ProcessEventsUntil([] { return CheckCriticalBuffer(RaceReadIndex); }));
        RunRaceForm->RunRaceTimerTimer();
        QCoreApplication::processEvents();
        ASSERT_EQ(CurrentRunRace->NoPush, Lines + 1) << "passing " << Sequence;
        ASSERT_EQ(Cars().LapsDone.GetValue(Car), Laps + 1) << "passing " << Sequence;
        ++Sent;
    }
    // Every car crosses, a third of a second apart, at each lap time from From up to Until.
    void Lapping(int64_t From, int64_t Until)
    {
        for (int64_t At = From; At <= Until; At += 9000)
            for (int Car = 1; Car <= WriteFailureCars; ++Car)
                Crosses(Car, At + 300 * Car);
    }
    static TResizeRunRaceDriver& Cars() { return *CurrentRunRace->Drivers[0]; }
    QString InMeeting(const QString& Name) const { return QDir(SaveDirectory).filePath(Name); }
    // The laps of each car as file Name holds them; empty when it cannot be read.
    static std::vector<int> LapsIn(const QString& Name)
    {
        std::vector<int> Laps;
        if (!QFile::exists(Name))
            return Laps;
        std::unique_ptr<TResizeRunRace> Read;
        TScriptedDialogs Quiet;
        if (!LoadRaceResult(Read, Name, false, false))
            return Laps;
        for (int Car = 1; Car <= WriteFailureCars; ++Car)
            Laps.push_back(Read->Drivers[0]->LapsDone.GetValue(Car));
        return Laps;
    }
    static std::vector<int> LapsHeld()
    {
        std::vector<int> Laps;
        for (int Car = 1; Car <= WriteFailureCars; ++Car)
            Laps.push_back(Cars().LapsDone.GetValue(Car));
        return Laps;
    }
    QString Told(const QString& Name) const
    {
        return QStringLiteral("Unable to save race results to: ") + InMeeting(Name) + QStringLiteral("\r\n") + Disk->Reason();
    }
    static QString CrashLetters() { return ReadCrashState(CrashStateFileName(), false).Letters; }

    std::optional<TFailingFolder> Disk;
    TMainWindowStandIn Main;
    const TScopedSeam<QPointer<QObject>> Target{MainWindowTarget, &Main};
    const TScopedTestClock Clock{QDateTime(QDate(2018, 6, 3), QTime(14, 5))};
    uint32_t Sequence = 0;
    int Sent = 0;
};

TEST_P(RaceWriteFailuresTest, TimingGoesOnTheFailureIsToldOnceAndTheResultIsWrittenOnceTheDiskIsFreed)
{
    int Asked = 0;
    TFailedSaveAnswers Answers(QStringLiteral("Save Race Results"), [&](const QString&, int Number) {
        ++Asked;
        // While the question waits the race is not over for a restart, and the meeting stays.
        EXPECT_TRUE(CrashLetters().contains(QLatin1Char('R'))) << Number;
        EXPECT_FALSE(QFile::exists(InMeeting(QStringLiteral("Race Result01.dat")))) << Number;
        QCoreApplication::sendPostedEvents(&Main);
        EXPECT_EQ(Main.Count(WM_DISPLAY_RACE_RESULTS), 0) << Number;
        // Tried again with the disk still failing, then the operator frees it.
        if (Number == 2)
            Disk->Heal();
        return TDialogAnswer::Button(1);
    });
    StartTwoMinuteRace();
    ASSERT_FALSE(HasFatalFailure());
    const int Lines = CurrentRunRace->NoPush;
    Lapping(1000, 19000);
    ASSERT_FALSE(HasFatalFailure());
    const std::vector<int> BeforeFault = LapsHeld();
    EXPECT_EQ(LapsIn(InMeeting(QStringLiteral("Race Result01.int"))), BeforeFault) << "the copy at every lap";

    // 20 s after the start the disk stops taking writes; the decoder goes on sending.
    Disk->Fail();
    Lapping(28000, 37000);
    ASSERT_FALSE(HasFatalFailure());
    const QString CopyFailed = Told(QStringLiteral("Race Result01.int"));
    EXPECT_EQ(Answers.OthersOf(TDialogKind::Display), QStringList{CopyFailed + InterimCopyFailedText});
    EXPECT_TRUE(Answers.OthersOf(TDialogKind::Error).isEmpty()) << "nothing stops the race";
    EXPECT_EQ(RaceRunningState, RUNNING_RACE);

    // The space is freed: the copy waits for its minute, then holds every lap.
    Disk->Heal();
    Lapping(46000, 55000);
    ASSERT_FALSE(HasFatalFailure());
    EXPECT_EQ(LapsIn(InMeeting(QStringLiteral("Race Result01.int"))), BeforeFault) << "tried again only at the interval";
    RunUntil(61000);
    EXPECT_EQ(LapsIn(InMeeting(QStringLiteral("Race Result01.int"))), LapsHeld());

    // The disk fails again, and stays so to the finish: told again, once.
    Disk->Fail();
    Lapping(64000, 118000);
    ASSERT_FALSE(HasFatalFailure());
    EXPECT_EQ(Answers.OthersOf(TDialogKind::Display), (QStringList{CopyFailed + InterimCopyFailedText, CopyFailed + InterimCopyFailedText}));
    const std::vector<int> Run = LapsHeld();
    // Fourteen crossings of each car, every one a line of the race and a lap of its car.
    EXPECT_EQ(Sent, WriteFailureCars * 14);
    EXPECT_EQ(CurrentRunRace->NoPush, Sent + Lines);

    // The finish: the result cannot be written; told why, tried again, then written.
    FinishAfterTheLimit();
    ASSERT_EQ(Asked, 2);
    EXPECT_EQ(Answers.Questions[0].section(QStringLiteral("\r\n\r\n"), 0, 0), Told(QStringLiteral("Race Result01.dat")));
    EXPECT_TRUE(Answers.Questions[0].contains(QStringLiteral("Nothing is lost")));
    EXPECT_EQ(Answers.Questions[1], Answers.Questions[0]);
    // The result of a race just run is never given up: two ways on, and no third.
    EXPECT_EQ(Answers.Buttons, FailedSaveButtons.split(u','));
    EXPECT_EQ(LapsIn(InMeeting(QStringLiteral("Race Result01.dat"))), Run);
    EXPECT_EQ(LastResultFile, InMeeting(QStringLiteral("Race Result01.dat")));
    EXPECT_EQ(RaceRunningState, RUNNING_RACE_FINISHED);
    EXPECT_FALSE(CrashLetters().contains(QLatin1Char('R')));
    QCoreApplication::sendPostedEvents(&Main);
    EXPECT_EQ(Main.Count(WM_DISPLAY_RACE_RESULTS), 1);
    EXPECT_TRUE(Answers.OthersOf(TDialogKind::Error).isEmpty());
}

TEST_P(RaceWriteFailuresTest, AResultTheMeetingFolderCannotTakeIsSavedIntoAnotherFolder)
{
    const QString Other = Path(QStringLiteral("usb stick"));
    QDir().mkpath(Other);
    // Another race saved there before under the same name is never written over.
    const QString Before = QDir(Other).filePath(QStringLiteral("Race Result01.dat"));
    WriteFileBytes(Before, "another race\r\n");
    TFailedSaveAnswers Answers(QStringLiteral("Save Race Results"), [&](const QString&, int Number) {
        // The real folder chooser: the other folder picked, and OK.
        QTimer::singleShot(0, [Other] {
            ASSERT_TRUE(WhatDirectoryForm);
            ASSERT_TRUE(WhatDirectoryForm->DirectoryOutline->SetDirectory(Other));
            WhatDirectoryForm->OKButton->click();
        });
        EXPECT_EQ(Number, 1);
        // A file size limit holds for every folder of the process: the other folder stands for a
        // disk with room.
        if (GetParam() == TWriteFault::FileSizeLimit)
            Disk->Heal();
        return TDialogAnswer::Button(2);
    });
    StartTwoMinuteRace();
    ASSERT_FALSE(HasFatalFailure());
    Lapping(1000, 10000);
    ASSERT_FALSE(HasFatalFailure());
    Disk->Fail();
    Lapping(19000, 19000);
    ASSERT_FALSE(HasFatalFailure());
    FinishAfterTheLimit();
    ASSERT_EQ(Answers.Questions.size(), 1);
    const QString Saved = QDir(Other).filePath(QStringLiteral("Race Result01 (2).dat"));
    EXPECT_EQ(ReadFileBytes(Before), QByteArray("another race\r\n"));
    EXPECT_EQ(LapsIn(Saved), LapsHeld());
    EXPECT_EQ(LastResultFile, Saved);
    // Told once it is written: where the file is, and the meeting folder it is to be copied into
    // for a reload to count it.
    QStringList Notes;
    for (const TDialogRequest& Request : Answers.Others)
        if (Request.Text.contains(QStringLiteral("outside the meeting folder")))
            Notes.append(Request.Text);
    ASSERT_EQ(Notes.size(), 1);
    EXPECT_EQ(Notes[0], SavedOutsideMeetingText(Saved, SaveDirectory));
    EXPECT_TRUE(Notes[0].contains(Saved) && Notes[0].contains(SaveDirectory)
                && Notes[0].contains(QStringLiteral("as \"Race Result01.dat\"")))
        << Notes[0].toStdString();
    EXPECT_FALSE(QFile::exists(InMeeting(QStringLiteral("Race Result01.dat"))));
    // The race keeps its number: the next race is not given the name its copy is to take.
    QString Next;
    Disk->Heal();
    ASSERT_TRUE(GetNextAvailableResultFile(true, Next));
    EXPECT_EQ(Next, InMeeting(QStringLiteral("Race Result02.dat")));
    EXPECT_FALSE(CrashLetters().contains(QLatin1Char('R')));
    QCoreApplication::sendPostedEvents(&Main);
    EXPECT_EQ(Main.Count(WM_DISPLAY_RACE_RESULTS), 1);
}

INSTANTIATE_TEST_SUITE_P(EveryWayADiskFails, RaceWriteFailuresTest, EveryWriteFault, TWriteFaultTestName());

}  // namespace
