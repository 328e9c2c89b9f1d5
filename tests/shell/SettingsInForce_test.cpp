// Settings chosen in a window are in force on the main window as that window closes: the view
// settings of the Preferences window show their menus and buttons, and the words chosen on a
// new build's first run are the main window's captions in the same session.
#include "MainWindowTest.h"

#include "kit/tvDialogs.h"
#include "kit/tvModalResult.h"
#include "model/GlobalData.h"
#include "model/PreferenceSets.h"
#include "model/Preferences.h"
#include "preferences/PageInternational.h"
#include "preferences/PagesViewDisplay.h"
#include "preferences/PreferencesWindow.h"
#include "shell/FirstRuns.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

namespace {

class SettingsInForceTest : public TMainWindowTest {
protected:
    QAction* MainItem(const char* Name) const { return MainForm->Item(QString::fromLatin1(Name)); }
};

// "Show options for Driver Database" ticked on the View page and OK: the Database menu and the
// D'base button are there at once, without the setup screen opened first.
TEST_F(SettingsInForceTest, TheViewPagesDatabaseOptionShowsItsMenuAsThePreferencesClose)
{
    CurrentPreferenceNumber = 1;
    ASSERT_TRUE(SavePreferences());
    MainForm->show();
    LivePreferences->OptionsDatabase = false;
    MainForm->OnAccessChange(MainForm.data());
    ASSERT_FALSE(MainItem("DatabaseMenu")->isVisible());
    ASSERT_FALSE(MainItem("DataBaseButton")->isVisible());

    TScriptedDialogs Dialogs;
    Dialogs.SetDefaultAnswer(TDialogAnswer::No());
    bool Ticked = false;
    const TScopedSeam<TModalWindowResponder> Inside(ModalWindowResponder, [&](QWidget& Window) {
        if (&Window != PreferencesForm.data())
            return;
        PreferencesForm->ShowPageById(2);
        // The window the user clicks into is the active one (no window manager here to make it so).
        PreferencesForm->activateWindow();
        QCoreApplication::processEvents();
        // The page lends its controls to the window while it is shown.
        for (QCheckBox* Box : PreferencesForm->findChildren<QCheckBox*>()) {
            if (Box->text() == QStringLiteral("Show options for Driver Database")) {
                ASSERT_FALSE(Box->isChecked());
                QTest::mouseClick(Box, Qt::LeftButton, {}, QPoint(6, Box->height() / 2));
                Ticked = Box->isChecked();
            }
        }
        QTest::mouseClick(PreferencesForm->OkButton, Qt::LeftButton);
    });
    MainItem("Preferences1")->trigger();

    ASSERT_TRUE(Ticked);
    EXPECT_TRUE(LivePreferences->OptionsDatabase);
    EXPECT_TRUE(MainItem("DatabaseMenu")->isVisible());
    EXPECT_TRUE(MainItem("DataBaseButton")->isVisible());
}

// English chosen and initialised on the first run's International page: the main window says
// "Meeting" and "Final" in this session, not only from the next start.
TEST_F(SettingsInForceTest, TheWordsChosenOnTheFirstRunAreTheMainWindowsAtOnce)
{
    CurrentPreferenceNumber = 1;
    ApplyVocabulary(*LivePreferences, AmericanVocabulary);
    MainForm->show();
    ASSERT_EQ(MainItem("SetupRacesButton")->text(), QStringLiteral("Setup Meet"));
    ASSERT_EQ(MainItem("FilePrintLegAggn")->text(), QStringLiteral("Main (Leg) Combined Result"));

    NewBuildFirstRun = true;
    const int ChoiceBefore = InternationalVocabularyChoice;
    const TScopedSeam<TFirstRunViewResponder> View(FirstRunViewResponder,
                                                   [](TPreferencesViewForm& Page) { Page.AccessCancelButton->click(); });
    bool Chosen = false;
    const TScopedSeam<TFirstRunPageResponder> International(FirstRunPageResponder, [&](TPreferencesInternationalForm& Page) {
        // English picked from the drop-down with the keyboard, then Initialise and OK.
        Page.InitComboBox->setFocus();
        while (Page.InitComboBox->currentIndex() > 0)
            QTest::keyClick(Page.InitComboBox, Qt::Key_Up);
        Chosen = Page.InitComboBox->currentText() == QStringLiteral("English");
        QTest::mouseClick(Page.InitAmericanButton, Qt::LeftButton);
        QTest::mouseClick(Page.InternationalOKButton, Qt::LeftButton);
    });
    TScriptedDialogs Dialogs;
    Dialogs.SetDefaultAnswer(TDialogAnswer::No());
    FirstRunActions();
    NewBuildFirstRun = false;
    InternationalVocabularyChoice = ChoiceBefore;

    ASSERT_TRUE(Chosen);
    EXPECT_EQ(LivePreferences->DescriptionMeeting, QStringLiteral("Meeting"));
    EXPECT_EQ(MainItem("SetupRacesButton")->text(), QStringLiteral("Setup Meeting"));
    EXPECT_EQ(MainItem("MeetingMenu")->text(), QStringLiteral("Run Meeting"));
    EXPECT_EQ(MainItem("FilePrintLegAggn")->text(), QStringLiteral("Final (Leg) Combined Result"));
}

} // namespace
