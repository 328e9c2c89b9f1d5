#include "preferences/PreferencePageTable.h"

#include "preferences/PageExporting.h"
#include "preferences/PageInternational.h"
#include "preferences/PageUserMessages.h"
#include "preferences/PagesPrinting.h"
#include "preferences/PagesCombining.h"
#include "preferences/PagesOptions.h"
#include "preferences/PagesRunning.h"
#include "preferences/PagesSounds.h"
#include "preferences/PagesViewDisplay.h"

// The pages built so far, one entry each; a tree node whose page is not here shows an empty
// panel.
const TPrefPageTable& BuiltPreferencePages()
{
    static const TPrefPageTable Pages = [] {
        TPrefPageTable All;
        All << CombiningPages() << InternationalPage() << ExportingResultsPage();
        All += RunningPreferencePages();
        All += SoundPreferencePages();
        All << UserMessagesPage();
        All += PrintingPreferencePages();
        All += ViewDisplayPreferencePages();
        All += OptionPreferencePages();
        return All;
    }();
    return Pages;
}
