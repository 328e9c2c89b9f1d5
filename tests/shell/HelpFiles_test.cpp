// The help files as the build installs them beside the program: the manual has a place for every
// window, page and control that F1 can name, and the upgrade pages are there with topics.

#include "preferences/PreferencePageTable.h"
#include "shell/HelpContexts.h"
#include "shell/HelpIndex.h"

#include <QFile>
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
