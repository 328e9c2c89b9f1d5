/*
 * Exercises what the program does at start-up after an update or on its very first run. One group
 * of tests passes a version string to AutomaticSetupPreferences and checks the questions asked and
 * the values changed in LivePreferences. The other sets the globals FirstRunEver, NewBuildFirstRun
 * and LastProgramVersion, calls FirstRunActions, and checks dialogs, pages, status texts and the
 * saved file. Message boxes are answered by a TScriptedDialogs made before the call, and the two
 * preference pages by responder seams, so nothing waits for an operator.
 */
#include "kit/tvDialogs.h"
#include "kit/tvUtilities.h"
#include "model/GlobalData.h"
#include "model/PreferenceFile.h"
#include "shell/FirstRuns.h"
#include "model/InstallationFolders.h"
#include "shell/InstallationSettings.h"
#include "model/ShellServices.h"
#include "preferences/PageInternational.h"
#include "preferences/PagesViewDisplay.h"
#include "preferences/PreferencesWindow.h"
#include "meeting/MeetingEntries.h"
#include "setup/MeetingsScreen.h"
#include "setup/TestMeeting.h"
#include "kit/tvStringGrid.h"
#include "support/TestSupport.h"
#include "VersionAreaTest.h"

#include <QLabel>
#include <QComboBox>
#include <QGroupBox>
#include <QPushButton>
#include <gtest/gtest.h>
#include <tuple>

namespace {

// Holds the default answers that let FirstRunActions run unattended. A test that cares about one
// page installs its own responder in a narrower scope, while the other page is still cancelled
// from here.
class FirstRunsTest : public TVersionAreaTest {
protected:
    void SetUp() override
    {
        TVersionAreaTest::SetUp();
        // The tests that look for a saved file ask for PreferenceFileName(1), so number 1 has to
        // be the current one.
        CurrentPreferenceNumber = 1;
    }
    void TearDown() override
    {
        // These globals outlive the fixture. Left set, they would make a later test start as a
        // first run.
        FirstRunEver = false;
        NewBuildFirstRun = false;
        LastProgramVersion.clear();
        TVersionAreaTest::TearDown();
    }
    // Declared ahead of the seams whose lambdas append to it. Members are destroyed in reverse
    // order, so both lists outlive those lambdas.
    QStringList FStatus;
    // The International page a new build opens: cancelled unless a test answers it otherwise.
    QStringList FPagesShown;
    TScopedSeam<TFirstRunPageResponder> FPageAnswer{FirstRunPageResponder, [this](TPreferencesInternationalForm& Page) {
                                                        // Recorded before the click, so the number of
                                                        // entries tells how many pages opened even though
                                                        // each was cancelled.
                                                        FPagesShown << Page.objectName();
                                                        Page.InternationalCancelButton->click();
                                                    }};
    // The View page opens first; cancelled unless a test answers it otherwise.
    TScopedSeam<TFirstRunViewResponder> FViewAnswer{FirstRunViewResponder, [this](TPreferencesViewForm& Page) {
                                                        FPagesShown << Page.objectName();
                                                        Page.AccessCancelButton->click();
                                                    }};
    const TScopedSeam<TStatusBarMessageRoutine> FStatusRecorder{
        StatusBarMessageRoutine, [this](const QString& Text, const QString&) { FStatus.append(Text); }};
};

// Yes turns a non-member fee held as an addition to the standard fee into a full fee: 10 + 5 gives
// 15. With nothing to add, the question is left out.
TEST_F(FirstRunsTest, NonMemberFeeBecomesSeparateOnceAskedFor)
{
    LivePreferences->AutoCalcStandard = 10;
    LivePreferences->AutoCalcNonMember = 5;
    {
        // The inner scope ends this script before Quiet begins, so the requests counted further
        // down are Quiet's alone.
        TScriptedDialogs Dialogs;
        Dialogs.Answer(TDialogAnswer::No(), QStringLiteral("Christmas Tree"));
        Dialogs.Answer(TDialogAnswer::Yes(), QStringLiteral("Entry fee for Non Members"));
        AutomaticSetupPreferences(QStringLiteral("9.5.1.3"));
        EXPECT_TRUE(Dialogs.Failures().isEmpty()) << Dialogs.Failures().join('\n').toStdString();
        EXPECT_EQ(Dialogs.Requests().at(0).Caption, AutomaticSetupCaption);
    }
    EXPECT_DOUBLE_EQ(LivePreferences->AutoCalcNonMember, 15);

    // A zero addition leaves nothing to convert. The same old version then brings up the Christmas
    // Tree question only, which is the single request expected.
    LivePreferences->AutoCalcNonMember = 0;
    TScriptedDialogs Quiet;
    Quiet.Answer(TDialogAnswer::No(), QStringLiteral("Christmas Tree"));
    AutomaticSetupPreferences(QStringLiteral("9.5.1.3"));
    EXPECT_EQ(Quiet.Requests().size(), 1);
    // A current file and the first run ever ask nothing.
    AutomaticSetupPreferences(QStringLiteral("2018.2.1"));
    FirstRunEver = true;
    AutomaticSetupPreferences(QStringLiteral("1.0"));
    EXPECT_EQ(Quiet.Requests().size(), 1);
}

// One blank text is enough to offer the reset, and the reset rewrites the whole range up to
// MaximumCarsInRace, not just the blank entry.
TEST_F(FirstRunsTest, BlankFlagSpeechIsResetForEveryCar)
{
    // Twelve goes past the ten short colour names, so both styles are checked beyond them: car 11
    // becomes "1" in the number style, which keeps the last digit, and "Flag 11" in the colour
    // style.
    LivePreferences->MaximumCarsInRace = 12;
    struct TCase {
        int Button;
        QStringList Texts;
    };
    const TCase Cases[] = {
        {2, {"1", "2", "3", "4", "5", "6", "7", "8", "9", "0", "1", "2"}},
        {1, {"Red", "Blu", "Blk", "Grn", "Wht", "Yel", "Brn", "Org", "Pnk", "Ncl", "Flag 11", "Flag 12"}},
    };
    for (const TCase& Case : Cases) {
        // Only entry 11 is blanked. In the second pass the others still hold the digits of the
        // first, so finding "Red" in entry 1 proves that filled entries are replaced too.
        LivePreferences->WavFlagID.SpeechText.SetValue(11, QString());
        TScriptedDialogs Dialogs;
        Dialogs.Answer(TDialogAnswer::Yes(), QStringLiteral("Flag/Numbers speech text is blank"));
        Dialogs.Answer(TDialogAnswer::Button(Case.Button), QStringLiteral("Reset speech text for Flags/Numbers?"));
        // This version asks nothing in the test above, so here the blank text alone brings up the
        // questions.
        AutomaticSetupPreferences(QStringLiteral("2018.2.1"));
        EXPECT_TRUE(Dialogs.Failures().isEmpty()) << Dialogs.Failures().join('\n').toStdString();
        for (int n = 1; n <= 12; ++n) {
            // The preference arrays are read from 1 and the QStringList from 0, hence n - 1.
            EXPECT_EQ(LivePreferences->WavFlagID.SpeechText.GetValue(n), Case.Texts.at(n - 1)) << n;
            EXPECT_EQ(LivePreferences->WavFlagID.Volume.GetValue(n), -1);
            EXPECT_EQ(LivePreferences->WavFlagID.BusyAction.GetValue(n), QLatin1Char('I'));
            EXPECT_TRUE(LivePreferences->WavFlagID.UseSpeech.GetValue(n));
        }
    }
    EXPECT_TRUE(QFile::exists(PreferenceFileName(1))) << "saved";
}

// Runs the four kinds of start in turn within one test, so what one pass leaves behind must be
// cleared before the next.
TEST_F(FirstRunsTest, WhatEachKindOfFirstRunDoes)
{
    struct TCase {
        const char* Name;
        bool Ever;
        bool NewBuild;
        // How many yes/no questions are expected. Only a first run ever asks one, about the test
        // meeting; the welcome text is looked for separately.
        int Questions;
        bool TestMeeting;  // the answer to the test meeting's question
        bool Welcome;
    };
    const TCase Cases[] = {
        {"first run ever, no test meeting", true, true, 1, false, true},
        {"first run ever, with the test meeting", true, true, 1, true, true},
        {"new build", false, true, 0, false, true},
        {"same build again", false, false, 0, false, false},
    };
    for (const TCase& Case : Cases) {
        FirstRunEver = Case.Ever;
        NewBuildFirstRun = Case.NewBuild;
        LastProgramVersion = Case.Ever ? QStringLiteral("0.0") : QStringLiteral("2018.2.0");
        FStatus.clear();
        TScriptedDialogs Dialogs;
        if (Case.Questions > 0)
            Dialogs.Answer(Case.TestMeeting ? TDialogAnswer::Yes() : TDialogAnswer::No(),
                           QStringLiteral("Setup a test meeting to start trying Tarvex?"));
        // The return value tells the caller whether the test meeting was set up, and must agree
        // with the answer given.
        const bool TestMeeting = FirstRunActions();
        EXPECT_TRUE(Dialogs.Failures().isEmpty()) << Case.Name;
        EXPECT_EQ(Dialogs.Count(TDialogKind::AskYesNo), Case.Questions) << Case.Name;
        EXPECT_EQ(TestMeeting, Case.TestMeeting) << Case.Name;
        EXPECT_EQ(Dialogs.Texts().contains(FirstRunWelcomeText), Case.Welcome) << Case.Name;
        // The missing manual is reported on every kind of start, even the same build again.
        // value(0) gives an empty string for an empty list, so a missing report fails the
        // comparison instead of reading out of range.
        EXPECT_EQ(FStatus.value(0), ManualMissingText) << Case.Name;
        // The View page, then the International page.
        EXPECT_EQ(FPagesShown.size(), Case.NewBuild ? 2 : 0) << Case.Name;
        FPagesShown.clear();
        // The test meeting is made and shown on the setup screen.
        EXPECT_EQ(SaveDirectory.endsWith(TestMeetingFolderName), Case.TestMeeting) << Case.Name;
        EXPECT_EQ(RaceData->Name.GetValue(1) == QStringLiteral("My First Class"), Case.TestMeeting) << Case.Name;
        EXPECT_EQ(SetupMeetingsForm && SetupMeetingsForm->isVisible(), Case.TestMeeting) << Case.Name;
        // The row with the test meeting is followed by rows that expect no form, folder or class
        // name, so the state is put back here. Deleting a null pointer does nothing, which covers
        // the passes that made no form.
        delete SetupMeetingsForm.data();
        SaveDirectory.clear();
        InitEnt(false);
    }
    // The flags still stand as the last row left them, both false. With the manual now in place,
    // such a start has nothing to put on the status bar.
    WriteFileBytes(JoinPath(HelpFiles, QStringLiteral("Manual.html")), "<html></html>");
    FStatus.clear();
    TScriptedDialogs None;
    FirstRunActions();
    EXPECT_TRUE(FStatus.isEmpty());
}

// The warning belongs to an update only: a first run ever stays without it although
// NewBuildFirstRun is also true, and so does a repeated start.
TEST_F(FirstRunsTest, ANewBuildWarnsAboutRareFeaturesSwitchedOn)
{
    LivePreferences->OptionsIGridStart = true;
    // The first element spells out std::tuple so that the list's type can be deduced; the braced
    // ones after it convert to that type.
    for (const auto& [Ever, NewBuild, Warned] : {std::tuple{false, true, true}, {true, true, false}, {false, false, false}}) {
        FirstRunEver = Ever;
        NewBuildFirstRun = NewBuild;
        LastProgramVersion = Ever ? QStringLiteral("0.0") : QStringLiteral("2018.2.0");
        TScriptedDialogs Dialogs;
        // A blanket No covers whatever is asked, such as the test meeting question in the
        // first-run row, because only the texts matter here.
        Dialogs.SetDefaultAnswer(TDialogAnswer::No());
        FirstRunActions();
        bool Found = false;
        for (const QString& Text : Dialogs.Texts())
            Found = Found || Text.contains(QStringLiteral("{bIndividual Grid Start:}b Read help before use!"));
        EXPECT_EQ(Found, Warned) << Ever << NewBuild;
    }
}

TEST_F(FirstRunsTest, ANewBuildOffersTheVocabularyAndSavesOnlyAnAcceptedChange)
{
    struct TCase {
        const char* Name;
        int Vocabulary;  // -1: Cancel
        bool Saved;
    };
    const TCase Cases[] = {{"American accepted", AmericanVocabulary, true}, {"cancelled", -1, false}};
    for (const TCase& Case : Cases) {
        // Removed in each pass, so that a file found afterwards was written by this pass and not
        // by the accepted row before it.
        QFile::remove(PreferenceFileName(1));
        // Both rows start from the English words, with currency 'S' and "Round". Values still at
        // these after the run show that the change was dropped.
        ApplyVocabulary(*LivePreferences, EnglishVocabulary);
        FirstRunEver = false;
        NewBuildFirstRun = true;
        LastProgramVersion = QStringLiteral("2018.2.0");
        // Starts false, so the test also fails if the page does not open at all.
        bool CutDown = false;
        // Stands in for the fixture's cancelling responder during this pass. The View page is
        // still cancelled by the fixture, so a saved file can only come from the answer given
        // here.
        const TScopedSeam<TFirstRunPageResponder> Answer(FirstRunPageResponder, [&](TPreferencesInternationalForm& Page) {
            CutDown = Page.DescriptionsStringGrid->isHidden() && Page.InternationalSettingsGroupBox->isHidden() &&
                      Page.DescriptionLabel->isHidden() && !Page.InternationalOKButton->isHidden() &&
                      !Page.InternationalCancelButton->isHidden() &&
                      // OK stays out of the scrolled page, and the chooser says what it does.
                      !Page.HolderPanel()->isAncestorOf(Page.InternationalOKButton) &&
                      Page.findChild<QLabel*>(QStringLiteral("InitialiseExplanationLabel"))->isVisible();
            // The vocabulary button is pressed before Cancel too, so the row tests dropping a
            // change already made on the page, not just closing it untouched.
            if (Case.Vocabulary < 0) {
                Page.InitAmericanButton->click();
                Page.InternationalCancelButton->click();
                return;
            }
            // The choice must be in the combo box before the button is pressed, since the button
            // applies it and OK then accepts the result.
            Page.InitComboBox->setCurrentIndex(Case.Vocabulary);
            Page.InitAmericanButton->click();
            Page.InternationalOKButton->click();
        });
        TScriptedDialogs Dialogs;
        Dialogs.SetDefaultAnswer(TDialogAnswer::No());
        FirstRunActions();
        EXPECT_TRUE(CutDown) << Case.Name;
        EXPECT_EQ(QFile::exists(PreferenceFileName(1)), Case.Saved) << Case.Name;
        EXPECT_EQ(LivePreferences->Currency, Case.Saved ? QLatin1Char('D') : QLatin1Char('S')) << Case.Name;
        EXPECT_EQ(LivePreferences->DescriptionMeetingRound,
                  Case.Saved ? QStringLiteral("Qualifier") : QStringLiteral("Round")) << Case.Name;
        // Whichever way the page was closed, neither of these global pointers may be left set.
        EXPECT_EQ(LocalPreferences, nullptr);
        EXPECT_EQ(PriorPreferences, nullptr);
    }
    // The fixture's own TearDown does not reset this global, so the test puts it back itself.
    InternationalVocabularyChoice = EnglishVocabulary;
}

TEST_F(FirstRunsTest, TheViewPageOfANewBuildSavesOnlyAnAcceptedChange)
{
    struct TCase {
        const char* Name;
        bool Accept;
        bool Saved;
    };
    const TCase Cases[] = {{"typical accepted", true, true}, {"cancelled", false, false}};
    for (const TCase& Case : Cases) {
        QFile::remove(PreferenceFileName(1));
        // Set to true because the typical settings turn it off: false afterwards means the page
        // was accepted, true that it was cancelled. It is set again in each pass, as the accepted
        // row clears it.
        LivePreferences->OptionsHTMLviaLAN = true;
        FirstRunEver = false;
        NewBuildFirstRun = true;
        LastProgramVersion = QStringLiteral("2018.2.0");
        QString Caption;
        bool ButtonsShown = false;
        // Only the View page is answered here. The International page that follows is cancelled by
        // the fixture and saves nothing.
        const TScopedSeam<TFirstRunViewResponder> Answer(FirstRunViewResponder, [&](TPreferencesViewForm& Page) {
            Caption = Page.windowTitle();
            ButtonsShown = Page.AccessOKButton->isVisible() && Page.AccessCancelButton->isVisible();
            // Pressed in both rows, so the cancelled one has a real change to throw away.
            Page.TypicalButton->click();
            (Case.Accept ? Page.AccessOKButton : Page.AccessCancelButton)->click();
        });
        TScriptedDialogs Dialogs;
        Dialogs.SetDefaultAnswer(TDialogAnswer::No());
        FirstRunActions();
        EXPECT_EQ(Caption, QStringLiteral("Tarvex View Settings")) << Case.Name;
        EXPECT_TRUE(ButtonsShown) << Case.Name;
        EXPECT_EQ(QFile::exists(PreferenceFileName(1)), Case.Saved) << Case.Name;
        EXPECT_EQ(LivePreferences->OptionsHTMLviaLAN, !Case.Saved) << Case.Name;
        EXPECT_EQ(LocalPreferences, nullptr);
        EXPECT_EQ(PriorPreferences, nullptr);
    }
}

} // namespace
