#include "preferences/PagesRunning.h"
#include "preferences/PreferencePageTable.h"

// The pages built so far, one entry each; a tree node whose page is not here shows an empty
// panel.
const TPrefPageTable& BuiltPreferencePages()
{
    static const TPrefPageTable Pages = [] {
        TPrefPageTable All;
        All += RunningPreferencePages();
        return All;
    }();
    return Pages;
}
