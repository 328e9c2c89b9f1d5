/*
 * Turns the lines of PreferenceFields.def into the table of rows that the reader and writer of a
 * set file walk. Each macro becomes one initializer, and the order of the lines in the .def is the
 * order of the rows.
 */
#include "model/PreferenceTable.h"

#include "kit/tvFTP.h"
#include "model/Preferences.h"

const std::vector<TPreferenceRow>& PreferenceRows()
{
    // Built on the first call and shared by later ones. The initializers are positional, so they
    // must follow the member order of TPreferenceRow. GapBetweenRounds[2] in a PREF_ELEMENT line
    // yields both the name text and a function returning that element's address. The address is a
    // void*, so Kind must match the field's real type. Placeholder rows have a null Value, so test
    // RowType before calling it. PREF_MEMBER and PREF_UNSTORED give no row and are not defined
    // here.
    static const std::vector<TPreferenceRow> Rows = {
#define PREF_FIELD(Kind, Name, Default, Key, Version, Notes)                                            \
    {TPrefRowType::Field, TPrefKind::Kind, #Name, Key, Version, Notes,                                   \
     [](TPreferences& P) -> void* { return &P.Name; }, nullptr, nullptr},
#define PREF_ELEMENT(Kind, Access, Default, Key, Version, Notes)                                        \
    {TPrefRowType::Field, TPrefKind::Kind, #Access, Key, Version, Notes,                                 \
     [](TPreferences& P) -> void* { return &P.Access; }, nullptr, nullptr},
#define PREF_ROW(Kind, Name, Key, Version, Notes)                                                       \
    {TPrefRowType::Field, TPrefKind::Kind, #Name, Key, Version, Notes,                                   \
     [](TPreferences& P) -> void* { return &P.Name; }, nullptr, nullptr},
#define PREF_PLACEHOLDER(Kind, Value, Key, Version, Notes)                                              \
    {TPrefRowType::Placeholder, TPrefKind::Kind, "", Key, Version, Notes, nullptr, Value, nullptr},
#define PREF_PLACEHOLDER_COPY(Kind, Access, Key, Version, Notes)                                        \
    {TPrefRowType::Placeholder, TPrefKind::Kind, "", Key, Version, Notes, nullptr, nullptr,              \
     [](const TPreferences& P) -> const void* { return &P.Access; }},
#define PREF_OUTSIDE(Kind, Name, Key, Version, Notes)                                                   \
    {TPrefRowType::Outside, TPrefKind::Kind, #Name, Key, Version, Notes,                                 \
     [](TPreferences&) -> void* { return &Name; }, nullptr, nullptr},
#include "model/PreferenceFields.def"
    };
    return Rows;
}
