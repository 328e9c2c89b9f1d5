#pragma once
// The FTP component's account of the club's server (profile 'E', online entries). The preference
// set file fills these texts, but they live here, not in the settings record. The component's
// operations join this unit when the component itself is built.

#include <QString>

extern QString LocalFTPServer;
extern QString LocalFTPUsername;
extern QString LocalFTPPassword;
