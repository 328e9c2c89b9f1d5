// Every node of the tree shown in the editing window and in the View Copy window beside it. With
// the switch TARVEX_GRAB_PREFERENCE_PAGES set to a folder, each page is also written there as a
// picture of the whole window: "<page id>.png" for the editing window and "<page id>-view.png"
// for the View Copy window, so that a page can be looked at as a user sees it.

#include "PreferencesWindowTest.h"

#include <QApplication>
#include <QDir>
#include <QPixmap>
#include <gtest/gtest.h>

namespace {

class PreferencePageWalk : public TPreferencesWindowTest {
protected:
    // Shows every page node in both windows; returns the page ids shown.
    QList<int> WalkAllNodes()
    {
        const QString GrabFolder = qEnvironmentVariable("TARVEX_GRAB_PREFERENCE_PAGES");
        if (!GrabFolder.isEmpty())
            QDir().mkpath(GrabFolder);
        QList<int> Shown;
        SetTreeViewFields(*LivePreferences, true);
        EXPECT_TRUE(RunWindow(QString(), [&](TPreferencesForm& Form) {
            OpenPreferencesForm(QString(), true, 0, false);
            ASSERT_TRUE(PreferencesViewCopyForm);
            TPreferencesForm& View = *PreferencesViewCopyForm;
            for (int Index = 0; Index < Form.NodeCount(); ++Index) {
                const int PageId = TPreferencesForm::NodePageId(Form.NodeAt(Index));
                if (PageId == 0)
                    continue;
                Form.PrefTreeView->setCurrentItem(Form.NodeAt(Index));
                SCOPED_TRACE(PageId);
                EXPECT_EQ(CurrentPageId, PageId);
                const bool Built = FindPreferencePage(uint8_t(PageId)) != nullptr;
                for (const TPreferencesForm* Window : {&Form, &View}) {
                    TPreferencePageForm* Page = Window->CurrentPreferencesTabForm();
                    EXPECT_EQ(Page != nullptr, Built);
                    if (Page != nullptr) {
                        EXPECT_EQ(Page->PageId(), PageId);
                    }
                }
                Shown << PageId;
                if (GrabFolder.isEmpty())
                    continue;
                // The windows lay out their new page as the user would see it.
                QApplication::processEvents();
                const QString Name = GrabFolder + QLatin1Char('/') + QString::number(PageId);
                EXPECT_TRUE(Form.grab().save(Name + QStringLiteral(".png")));
                EXPECT_TRUE(View.grab().save(Name + QStringLiteral("-view.png")));
            }
        }));
        return Shown;
    }
};

TEST_F(PreferencePageWalk, EveryPageIdOfTheProgramShowsInBothWindows)
{
    const TScopedSeam<const TPrefPageTable*> ProgramPages(PreferencePageTable, &BuiltPreferencePages());
    const QList<int> Shown = WalkAllNodes();
    EXPECT_EQ(Shown.size(), 59);
    EXPECT_EQ(QSet<int>(Shown.begin(), Shown.end()).size(), 59);
}

TEST_F(PreferencePageWalk, EveryTestPageShowsInBothWindows)
{
    EXPECT_EQ(WalkAllNodes().size(), 59);
}

}  // namespace
