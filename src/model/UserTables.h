#pragma once
// The two small tables a preference set owns live with the other meeting tables.
#include "model/UserReports.h"
