/*
 * Supplies the texts of the field choice dialog: the fixed captions, and a lower list read from
 * the driver database or from the meeting's race rows.
 */
#include "output/DatabaseFieldsRequest.h"

#include "model/DatabaseTables.h"
#include "model/GlobalData.h"

// Choice n is item n - 1 here, so the order is part of the meaning of Fields.
const QStringList DatabaseFieldNames{
    QStringLiteral("Driver Name"), QStringLiteral("ID1"),        QStringLiteral("ID2"),       QStringLiteral("ID3"),
    QStringLiteral("Club"),        QStringLiteral("Skill"),      QStringLiteral("Membership"), QStringLiteral("Address 1"),
    QStringLiteral("Address 2"),   QStringLiteral("State"),      QStringLiteral("Postcode"),  QStringLiteral("Phone 1"),
    QStringLiteral("Phone 2"),     QStringLiteral("Date 1"),     QStringLiteral("Date 2"),    QStringLiteral("Phonetic Name"),
    QStringLiteral("Email"),       QStringLiteral("Website"),    QStringLiteral("User Field 1"),
};

QStringList DatabaseFieldsItems(const TDatabaseFieldsRequest& Request)
{
    QStringList Items;
    if (Request.Drivers) {
        if (Request.Database == nullptr)
            return Items;
        const TResizeString& Names = Request.Database->DriverData.Name;
        // Stops at the first empty name, so the list has no gaps and its item d, counted from 1,
        // is driver d.
        for (int d = 1; !Names.GetValue(d).isEmpty(); ++d)
            Items << Names.GetValue(d);
        return Items;
    }
    const TResizeRaceClass* Source = Request.FromEntries ? RaceData : (Request.Database ? &Request.Database->RaceClass : nullptr);
    for (int k = 1; Source != nullptr && !Source->Name.GetValue(k).isEmpty(); ++k) {
        // Keeps the first occurrence, so the position of a class in the list need not be its row.
        if (!Items.contains(Source->Name.GetValue(k)))
            Items << Source->Name.GetValue(k);
    }
    return Items;
}
