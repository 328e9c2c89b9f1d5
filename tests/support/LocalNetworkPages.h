#pragma once
// The local-network pages in use for a scope, written into folders of the test's own: the
// drivers' pages ("Always") among them. The folders are put back at the end; the settings are
// the live ones, which the test's meeting state makes afresh.

#include "model/InstallationFolders.h"
#include "model/Preferences.h"
#include "output/PrintSettings.h"
#include "support/TestSupport.h"

#include <QDir>

class TScopedLocalNetworkPages {
public:
    TScopedLocalNetworkPages(const QString& WorkFolder, const QString& LanFolder)
    {
        HTMLviaLANTemp = WorkFolder;
        HTMLviaLANFolder = LanFolder;
        QDir().mkpath(HTMLviaLANTemp);
        QDir().mkpath(HTMLviaLANFolder);
        LivePreferences->HTMLviaLANUse = true;
        LivePreferences->HTMLIndividualDriver = QLatin1Char('A');
    }

private:
    const TKeptValue<QString> FWork{HTMLviaLANTemp};
    const TKeptValue<QString> FLan{HTMLviaLANFolder};
};
