#pragma once
// The question of the driver database's field choice: which fields a printout shows and which
// drivers or classes it covers. The dialog lives with the driver database; the printouts ask it
// through the output services.

#include <QString>
#include <QStringList>
#include <cstdint>

class TResizeBoolean;
class TResizeDatabase;
class TResizeInteger;

// Where the choice dialog takes its lower list from and what it fills.
struct TDatabaseFieldsRequest {
    TResizeDatabase* Database = nullptr;
    TResizeBoolean* Fields = nullptr;   // choices 1 to 19: in, and out on OK
    TResizeInteger* Result = nullptr;   // from entry 1 the chosen lower items (from 1); -1 for none
    bool FromEntries = false;           // classes of the meeting's race rows, not of the database
    bool Drivers = true;                // drivers, else classes
    uint16_t* Number = nullptr;         // a number asked beside the lists, when given
    QString NumberCaption;
};

// The captions of the database fields a printout can show, in the order of the choices 1 to 19.
extern const QStringList DatabaseFieldNames;
// The items of the dialog's lower list: the drivers of the database, or each class name once.
QStringList DatabaseFieldsItems(const TDatabaseFieldsRequest& Request);
