/*
 * Checks the default port address for input methods and ports, with live settings and without.
 */
#include "model/Preferences.h"

#include <gtest/gtest.h>

#include <memory>

TEST(TransponderPort, DefaultAddressOfEachInputMethod)
{
    auto Live = std::make_unique<TPreferences>();
    LivePreferences = Live.get();
    struct TCase {
        char16_t Method;
        uint16_t Port;
        uint16_t Address;
    };
    // A and S give 1020 on port 1 and 764 on the other ports tried; D ignores the port.
    const TCase Cases[] = {{u'A', 1, 1020}, {u'S', 1, 1020}, {u'A', 2, 764}, {u'S', 0, 764},
                           {u'D', 1, 888},  {u'D', 2, 888},  {u'K', 1, 0},   {u'N', 2, 0}};
    for (const TCase& Case : Cases) {
        Live->TransponderPort = Case.Port;
        EXPECT_EQ(DefaultTransponderPortAddress(QChar(Case.Method)), Case.Address)
            << char(Case.Method) << " port " << Case.Port;
    }
    // Live dies at the end of the test, so the global must not keep pointing to it.
    LivePreferences = nullptr;
    // Before the live settings exist, their default port holds.
    EXPECT_EQ(DefaultTransponderPortAddress(QChar(u'A')), 1020);
    EXPECT_EQ(DefaultTransponderPortAddress(QChar(u'K')), 0);
}
