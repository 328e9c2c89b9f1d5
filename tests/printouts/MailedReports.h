#pragma once
// A report printed for real with its local-network copy, and mailed from it to the drivers who
// ask: the copy's work folder and the reports folder in the test's area, the driver database
// with the given addresses, the entries of race row 1 naming the drivers. Everything is put back,
// and the e-mail ring left empty, when it goes.

#include "model/DatabaseTables.h"
#include "model/EntriesTables.h"
#include "model/GlobalData.h"
#include "model/InstallationFolders.h"
#include "model/Preferences.h"
#include "output/HTMLviaEmail.h"
#include "output/OutputServices.h"
#include "setup/DriverDatabaseFile.h"
#include "setup/DriverDatabaseOperations.h"
#include "setup/DriverDatabaseRecords.h"
#include "support/RecordingPrintJob.h"

#include <QDir>
#include <optional>
#include <vector>

struct TMailedDriver {
    QString Name;
    QString Address;
    bool AsksForMail = true;
};

class TMailedReportArea {
public:
    // Folder: the test's temporary area; the reports go to destination "C".
    TMailedReportArea(const QString& Folder, const std::vector<TMailedDriver>& Drivers)
        : FOldTemp(HTMLviaLANTemp), FOldReports(MeetingReportsDirectory)
    {
        HTMLviaLANTemp = QDir(Folder).filePath(QStringLiteral("lanwork"));
        MeetingReportsDirectory = QDir(Folder).filePath(QStringLiteral("Reports"));
        QDir().mkpath(HTMLviaLANTemp);
        QDir().mkpath(MeetingReportsDirectory);
        TPreferences& P = *LivePreferences;
        P.HTMLviaLANUse = true;
        P.HTMLviaLANDirectory = QDir(Folder).filePath(QStringLiteral("lan"));
        P.HTMLviaEmailSendEmails = true;
        P.PrinterDestinationAll = QStringLiteral("C");
        InitialiseDatabase();
        DatabaseLoaded = true;
        for (int i = 1; i <= int(Drivers.size()); ++i) {
            const TMailedDriver& D = Drivers[size_t(i - 1)];
            DbInsertRecord(i);
            DriverDatabase->DriverData.Name.SetValue(i, D.Name);
            DriverDatabase->DriverData.EmailAddress.SetValue(i, D.Address);
            RaceEntries->Name.SetValue(1, i, D.Name);
            RaceEntries->SendHTMLviaEmail.SetValue(1, i, D.AsksForMail);
        }
        TOutputServices Services;
        Services.DbFindDriver = DbFindDriver;
        FServices.emplace(OutputServices, Services);
        FWaiting = HTMLviaEmailWaiting();
    }
    ~TMailedReportArea()
    {
        SetupHTMLviaEmail();
        ShutdownHTMLviaEmail();
        FServices.reset();
        DatabaseLoaded = false;
        HTMLviaLANTemp = FOldTemp;
        MeetingReportsDirectory = FOldReports;
    }
    // E-mails queued since the area was made.
    int Queued() const { return HTMLviaEmailWaiting() - FWaiting; }

private:
    TScopedRealPrintSystem FReal;
    QString FOldTemp;
    QString FOldReports;
    std::optional<TScopedSeam<TOutputServices>> FServices;
    int FWaiting = 0;
};
