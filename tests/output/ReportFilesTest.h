#pragma once
// A meeting state whose reports folder is a folder of the temporary area, for tests that let
// the real print system write report files, with the files it holds by extension.

#include "model/InstallationFolders.h"
#include "model/MeetingStateTest.h"

#include <QDir>

class TReportFilesTest : public TMeetingStateTest {
protected:
    void SetUp() override
    {
        TMeetingStateTest::SetUp();
        FOldReports = MeetingReportsDirectory;
        MeetingReportsDirectory = Path(QStringLiteral("Reports"));
        QDir().mkpath(MeetingReportsDirectory);
    }
    void TearDown() override
    {
        MeetingReportsDirectory = FOldReports;
        TMeetingStateTest::TearDown();
    }
    // The names of the report files of Extension (without the dot), sorted.
    static QStringList ReportFiles(const QString& Extension)
    {
        return QDir(MeetingReportsDirectory).entryList({QStringLiteral("*.") + Extension}, QDir::Files, QDir::Name);
    }
    static QString ReportFile(const QString& Name) { return QDir(MeetingReportsDirectory).filePath(Name); }

private:
    QString FOldReports;
};
