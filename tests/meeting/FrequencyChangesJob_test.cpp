// The "Frequency Changes" job that a sort by results on the setup screen prints its frequency
// changes into, as the meeting layer opens and closes it.
#include "meeting/MeetingRoutines.h"

#include "kit/tvBoundaryRecorder.h"
#include "model/DataAreaTest.h"
#include "model/GlobalData.h"
#include "setup/MeetingSetupServices.h"
#include "support/RecordingPrintJob.h"

#include <gtest/gtest.h>

namespace {

class FrequencyChangesJobTest : public TDataAreaTest {};

TEST_F(FrequencyChangesJobTest, TheJobOpensWithTheClassHeadingAndClosesOnce)
{
    RaceData->Name.SetValue(1, QStringLiteral("Stock"));
    TMeetingSetupServices& Services = *MeetingLayerSetupServices();
    TRecordedCalls Recorded;
    ASSERT_TRUE(Services.OpenFrequencyChangesJob(1));
    EXPECT_EQ(Recorded.Arguments(QStringLiteral("PrintSystemCreate")).value(0).value(0), QStringLiteral("Frequency Changes"));
    EXPECT_EQ(Recorded.Count(QStringLiteral("PrinterClose")), 0) << "open while the sort writes into it";
    Services.CloseFrequencyChangesJob();
    EXPECT_EQ(Recorded.Count(QStringLiteral("PrinterClose")), 1);
    EXPECT_TRUE(RecordedPrintLines(Recorded).join(QLatin1Char('\n')).contains(QStringLiteral("Class:Stock")))
        << RecordedPrintLines(Recorded).join(QLatin1Char('\n')).toStdString();
    Services.CloseFrequencyChangesJob();
    EXPECT_EQ(Recorded.Count(QStringLiteral("PrinterClose")), 1) << "nothing open, nothing closed again";
}

}  // namespace
