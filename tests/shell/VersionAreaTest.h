#pragma once
// A test with a version data area of its own: the installation settings at their defaults, the
// data folders made below it, the meeting folder read as the start reads it (the meeting results
// root, with no Meeting.ini), and the meeting state created; all put back afterwards.

#include "meeting/MeetingEntries.h"
#include "model/GlobalData.h"
#include "shell/InstallationSettings.h"
#include "model/InstallationFolders.h"
#include "model/ShellServices.h"
#include "setup/MeetingFolder.h"
#include "support/TestSupport.h"

class TVersionAreaTest : public TTempAreaTest {
protected:
    void SetUp() override
    {
        TTempAreaTest::SetUp();
        FOldArea = VersionDataArea;
        VersionDataArea = Path(QStringLiteral("Tarvex/2018.2"));
        InstallationSettingsDefaults();
        MakeInstallationFoldersFull(Path(QStringLiteral("program/")));
        ASSERT_TRUE(CreateInstallationFolders().isEmpty());
        CreateGlobalData();
        // A new meeting, as the program starts one: nothing another test left of its meeting.
        ResetMeetingLoadState();
        // Never an empty meeting folder: a file name joined to it would name a file at the top
        // of the file system.
        FOldReports = MeetingReportsDirectory;
        ReadMeetingIni();
    }
    void TearDown() override
    {
        ResetMeetingLoadState();
        FreeGlobalData();
        MeetingReportsDirectory = FOldReports;
        InstallationSettingsDefaults();
        VersionDataArea = FOldArea;
        TTempAreaTest::TearDown();
    }

private:
    QString FOldArea, FOldReports;
};
