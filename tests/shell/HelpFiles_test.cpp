// The help files as the build installs them beside the program: the manual has a place for every
// window, page and control that F1 can name, and the upgrade pages are there with topics.

#include "preferences/PreferencePageTable.h"
#include "shell/HelpContexts.h"
#include "shell/HelpIndex.h"

#include <QFile>
#include <QRegularExpression>
#include <QStringDecoder>
#include <gtest/gtest.h>

namespace {

QString InstalledHelpText(const QString& Name)
{
    QFile File(QStringLiteral(TARVEX_HELP_FOLDER) + QLatin1Char('/') + Name);
    if (!File.open(QIODevice::ReadOnly))
        return QString();
    return QString::fromUtf8(File.readAll());
}

TEST(InstalledHelpFiles, TheManualHasAPlaceForEveryHelpContextAndPreferencePage)
{
    const QString Manual = InstalledHelpText(QStringLiteral("Manual.html"));
    ASSERT_FALSE(Manual.isEmpty()) << "Manual.html in " TARVEX_HELP_FOLDER;
    QStringList Duplicates;
    const THelpIndex Index = BuildHelpIndex(Manual, &Duplicates);
    EXPECT_TRUE(Duplicates.isEmpty()) << Duplicates.join(QLatin1Char(' ')).toStdString();
    for (const THelpContextEntry& Entry : HelpContextTable)
        EXPECT_TRUE(Index.Locations.contains(QString::number(Entry.Context))) << Entry.Name << " " << Entry.Context;
    for (const TPrefTreeNode& Node : PreferenceTreeTable()) {
        if (Node.PageId != 0) {
            EXPECT_TRUE(Index.Locations.contains(QString::number(Node.PageId))) << Node.Caption.toStdString();
        }
    }
    // Each place has a title the topic list can show.
    for (const QString& Text : Index.Texts)
        EXPECT_FALSE(Text.trimmed().isEmpty());
}

// A page's topic says what each of its settings does, naming it as the page reads: every
// setting's caption stands in the topic, between the page's heading and the next one.
TEST(InstalledHelpFiles, APagesTopicNamesEachOfItsSettings)
{
    const QString Manual = InstalledHelpText(QStringLiteral("Manual.html"));
    ASSERT_FALSE(Manual.isEmpty());
    // Entities as the page's captions write them.
    const auto Plain = [](QString Text) {
        return Text.replace(QStringLiteral("&amp;"), QStringLiteral("&")).replace(QStringLiteral("&quot;"), QStringLiteral("\"")).simplified();
    };
    for (const uint8_t PageId : {231, 227, 82, 160, 199, 180, 3, 28, 236, 170, 150, 226, 2, 77, 110, 120, 196, 245, 205, 193, 240, 30, 100, 80, 229, 230, 83, 45, 253, 241, 235, 4, 20, 21, 22, 70, 186, 202, 232}) {
        const TPrefPageSpec* Page = FindPreferencePage(PageId);
        ASSERT_NE(Page, nullptr) << int(PageId);
        const QString Start = QStringLiteral("<a name=\"%1\"></a>").arg(PageId);
        const qsizetype From = Manual.indexOf(Start);
        ASSERT_GE(From, 0) << int(PageId);
        const qsizetype To = Manual.indexOf(QStringLiteral("<h"), From + Start.size() + 10);
        const QString Topic = Plain(QString(Manual.mid(From, To - From)).remove(QRegularExpression(QStringLiteral("<[^>]*>"))));
        for (const TPrefControl& Control : Page->Controls) {
            if (Control.Kind == TPrefControlKind::Label || Control.Caption.trimmed().isEmpty())
                continue;
            EXPECT_TRUE(Topic.contains(Plain(Control.Caption))) << Page->Title.toStdString() << ": " << Control.Caption.toStdString();
        }
    }
}

TEST(InstalledHelpFiles, TheUpgradePagesAreInstalledWithTheirTopics)
{
    for (const char* Name : {"UpgradeNotes.html", "UpgradeHistory.html"}) {
        SCOPED_TRACE(Name);
        const QString Text = InstalledHelpText(QString::fromLatin1(Name));
        ASSERT_FALSE(Text.isEmpty());
        QStringList Duplicates;
        EXPECT_GE(BuildHelpIndex(Text, &Duplicates).Locations.size(), 2);
        EXPECT_TRUE(Duplicates.isEmpty());
        EXPECT_TRUE(Text.contains(QStringLiteral("2018.2"))) << "the release it describes";
    }
}

}  // namespace
