/*
 * Checks the helpers that turn race data into web pages and publish them. The first tests feed
 * fixed texts and colours to the conversions for file names, colours and HTML entities, and need
 * no files. The copy tests point the global HTMLviaLANFolder at a temporary folder, copy a page
 * over an older one, and put the global back afterwards. They also make the folder fail, to show
 * that the old page survives.
 */
#include "output/HtmlWriter.h"

#include "output/PrintSettings.h"
#include "support/FailingFolder.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

namespace {

TEST(HtmlWriterTest, TitlesBecomeFileNames)
{
    // A run of characters that can't stay becomes one underscore, and none is left at the end: in
    // "a - b." the space, dash and space give one, and the dot gives nothing.
    const std::pair<const char*, const char*> Cases[] = {
        {"Race Results: Heat 1/2", "Race_Results_Heat_1_2"},
        {"Print Practice Laps 14:05 <b>Al</b> A", "Print_Practice_Laps_14_05_b_Al_b_A"},
        {"a - b.", "a_b"},
        {"C:\\x \"y\"", "C_x_y"},
        {"plain", "plain"},
    };
    for (const auto& [Title, Name] : Cases)
        EXPECT_EQ(ConvertTitleToFileName(QString::fromUtf8(Title)), QString::fromUtf8(Name)) << Title;
}

// The number holds red in its lowest byte and HTML wants red first, so the bytes are turned round:
// 0x00102030 becomes #302010.
TEST(HtmlWriterTest, ColoursAreWrittenRedGreenBlue)
{
    EXPECT_EQ(ColorToHTMLColor(0x00EEEEEE), QStringLiteral("#EEEEEE"));
    EXPECT_EQ(ColorToHTMLColor(0x000000FF), QStringLiteral("#FF0000"));
    EXPECT_EQ(ColorToHTMLColor(0x00102030), QStringLiteral("#302010"));
}

TEST(HtmlWriterTest, TextsFromDataAreEscaped)
{
    // The ampersands of the new entities must not be escaped again, so "<" gives "&lt;" and not
    // "&amp;lt;".
    EXPECT_EQ(EscapeHTMLText(QStringLiteral("<b>Al & \"Bo\" O'Neil</b>")),
              QStringLiteral("&lt;b&gt;Al &amp; &quot;Bo&quot; O&#39;Neil&lt;/b&gt;"));
    EXPECT_EQ(EscapeHTMLText(QStringLiteral("Eve Ford")), QStringLiteral("Eve Ford"));
}

TEST(HtmlWriterTest, EscapedTextsReadBackAsTheyWere)
{
    const std::pair<const char*, const char*> Cases[] = {
        {"A &amp; &lt;B&gt;", "A & <B>"},
        {"&quot;Bo&quot; O&#39;Neil &apos;s", "\"Bo\" O'Neil 's"},
        {"&amp;lt; once", "&lt; once"},           // one pass: an escaped entity stays an entity
        {"&nbsp;&copy; &#60; & &amp", "&nbsp;&copy; &#60; & &amp"},  // not ours to decode
        {"plain", "plain"},
    };
    for (const auto& [Page, Plain] : Cases)
        EXPECT_EQ(UnescapeHTMLText(QString::fromUtf8(Page)), QString::fromUtf8(Plain)) << Page;
    // The text already holds an entity. Escaping turns it into "&amp;amp;", and a single pass back
    // must restore "&amp;", not "&".
    const QString Text = QStringLiteral("<b>Al & \"Bo\" O'Neil</b> &amp;");
    EXPECT_EQ(UnescapeHTMLText(EscapeHTMLText(Text)), Text);
}

class HtmlCopyTest : public TTempAreaTest {};

TEST_F(HtmlCopyTest, APageReplacesItsOldCopyInTheLocalNetworkFolder)
{
    const QString OldFolder = HTMLviaLANFolder;
    HTMLviaLANFolder = Path(QStringLiteral("lan"));
    QDir().mkpath(HTMLviaLANFolder);
    WriteFileBytes(Path(QStringLiteral("lan/page.html")), "old");
    WriteFileBytes(Path(QStringLiteral("page.html")), "<HTML>new</HTML>\r\n");

    EXPECT_TRUE(CopyFileToHTMLviaLAN(Path(QStringLiteral("page.html"))));
    EXPECT_EQ(ReadFileBytes(Path(QStringLiteral("lan/page.html"))), QByteArray("<HTML>new</HTML>\r\n"));
    // The old copy was replaced under its own name, with nothing else left in the folder.
    EXPECT_EQ(QDir(HTMLviaLANFolder).entryList(QDir::Files), QStringList({"page.html"}));

    // No folder, no copy.
    HTMLviaLANFolder = Path(QStringLiteral("missing"));
    EXPECT_FALSE(CopyFileToHTMLviaLAN(Path(QStringLiteral("page.html"))));
    HTMLviaLANFolder = OldFolder;
}

// The local-network folder stops taking writes, in each way a disk does: the page a browser
// reads stays the old one, whole; no half page, no staging file is left.
class HtmlCopyWriteFailureTest : public HtmlCopyTest, public ::testing::WithParamInterface<TWriteFault> {};

TEST_P(HtmlCopyWriteFailureTest, APageTheFolderCannotTakeLeavesTheOldPage)
{
    // Restores the folder when the test is left at any point, including the skip below.
    const TKeptValue<QString> OldFolder(HTMLviaLANFolder);
    HTMLviaLANFolder = Path(QStringLiteral("lan"));
    TFailingFolder Disk(HTMLviaLANFolder, GetParam());
    if (!Disk.Unavailable().isEmpty())
        GTEST_SKIP() << Disk.Unavailable().toStdString();
    WriteFileBytes(Path(QStringLiteral("lan/page.html")), "<HTML>old</HTML>\r\n");
    // Longer than the old page, so a copy that stopped halfway would be noticed.
    WriteFileBytes(Path(QStringLiteral("page.html")), "<HTML>" + QByteArray(5000, 'x') + "</HTML>\r\n");
    Disk.Fail();
    EXPECT_FALSE(CopyFileToHTMLviaLAN(Path(QStringLiteral("page.html"))));
    EXPECT_EQ(ReadFileBytes(Path(QStringLiteral("lan/page.html"))), QByteArray("<HTML>old</HTML>\r\n"));
    EXPECT_EQ(QDir(HTMLviaLANFolder).entryList(QDir::Files), QStringList({"page.html"}));
    // With the fault gone the same call succeeds, so the failed attempt left nothing behind that
    // blocks the next one.
    Disk.Heal();
    EXPECT_TRUE(CopyFileToHTMLviaLAN(Path(QStringLiteral("page.html"))));
    EXPECT_EQ(ReadFileBytes(Path(QStringLiteral("lan/page.html"))), ReadFileBytes(Path(QStringLiteral("page.html"))));
}

INSTANTIATE_TEST_SUITE_P(EveryWayADiskFails, HtmlCopyWriteFailureTest, EveryWriteFault, TWriteFaultTestName());

}  // namespace
