#include "kit/tvFTP.h"

QString LocalFTPServer;
QString LocalFTPUsername;
QString LocalFTPPassword;
