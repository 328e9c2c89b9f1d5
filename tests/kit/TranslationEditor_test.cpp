#include "FormTest.h"
#include "support/GridPixels.h"

#include "kit/tvButton.h"
#include "kit/tvCheckBox.h"
#include "kit/tvDialogs.h"
#include "kit/tvEdit.h"
#include "kit/tvLabel.h"
#include "kit/tvStringGrid.h"
#include "kit/tvTextFile.h"
#include "kit/tvTranslation.h"
#include "kit/tvTranslationEditor.h"
#include "kit/tvVersion.h"
#include "model/GlobalData.h"
#include "model/Preferences.h"
#include "model/Rollback.h"
#include "model/ShellServices.h"

#include <QDialog>
#include <QDir>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QTimer>

namespace {

class TranslationEditorTest : public TFormTest {
protected:
    void SetUp() override
    {
        TFormTest::SetUp();
        CreateGlobalData();
        FOld = {PreferenceFilesFolder, ExeVersion, ExeRelease, VersionDataArea};
        FOldNumber = CurrentPreferenceNumber;
        ExeVersion = QStringLiteral("2018.2");
        ExeRelease = QStringLiteral("7");
        VersionDataArea = Path(QStringLiteral("Race Data/2018.2"));
        PreferenceFilesFolder = VersionDataArea + QStringLiteral("/Preference Files");
        QDir().mkpath(PreferenceFilesFolder);
        CurrentPreferenceNumber = 1;
        WriteTable({"Start===Begin", "cancel===", "Apple===Pomme"});
        LanguageTranslationSetup(QStringLiteral("2018.2.7"), PreferenceFilesFolder);
        LivePreferences->LanguageSupport = true;
    }

    void TearDown() override
    {
        delete LanguageTranslationForm.data();
        EXPECT_TRUE(Dialogs.Failures().isEmpty()) << qPrintable(Dialogs.Failures().join("\n"));
        EXPECT_EQ(Dialogs.PendingAnswers(), 0);
        TranslationActive = false;
        NativeTexts.clear();
        TranslatedTexts.clear();
        PreferenceFilesFolder = FOld[0];
        ExeVersion = FOld[1];
        ExeRelease = FOld[2];
        VersionDataArea = FOld[3];
        CurrentPreferenceNumber = FOldNumber;
        FreeGlobalData();
        TFormTest::TearDown();
    }

    QString TableFile() const { return PreferenceFilesFolder + QStringLiteral("/LanguageConversion.dat"); }
    QString CopyFile(int Copy) const { return RollbackCopyFile(QChar(ROLLBACK_LANGUAGE), 0, uint16_t(Copy)); }

    void WriteTable(const QStringList& Entries) const
    {
        QByteArray Text = "2018.2.1\r\n";
        for (const QString& Entry : Entries)
            Text += Entry.toUtf8() + "\r\n";
        WriteFileBytes(TableFile(), Text);
    }
    QString TableText() const { return QString::fromUtf8(ReadFileBytes(TableFile())); }

    TLanguageTranslationForm* Open()
    {
        CreateForm(LanguageTranslationForm, false, false, false);
        return LanguageTranslationForm.data();
    }

    // The grid row that shows a native text; -1 when none.
    static int RowOf(TtvStringGrid* Grid, const QString& Native)
    {
        for (int Row = 1; Row < Grid->RowCount(); ++Row) {
            if (Grid->Cells(0, Row) == Native)
                return Row;
        }
        return -1;
    }

    // Opens the translation cell of Native, types Text and leaves the cell.
    static void EditTranslation(TLanguageTranslationForm* Form, const QString& Native, const QString& Text)
    {
        TtvStringGrid* Grid = Form->LanguageStringGrid;
        const int Row = RowOf(Grid, Native);
        ASSERT_GT(Row, 0);
        Grid->scrollTo(Grid->model()->index(Row - Grid->FixedRows(), 1));
        QTest::mouseClick(Grid->viewport(), Qt::LeftButton, {},
                          Grid->viewport()->mapFrom(Grid, Grid->CellRect(1, Row).center()));
        ASSERT_TRUE(Form->LanguageEdit->isVisible());
        Form->LanguageEdit->selectAll();
        QTest::keyClicks(Form->LanguageEdit, Text);
        QTest::keyClick(Form->LanguageEdit, Qt::Key_Return);
    }

    TScriptedDialogs Dialogs;
    QStringList FOld;
    uint16_t FOldNumber = 0;
};

TEST_F(TranslationEditorTest, TheTableShowsSortedWithoutRegardToCase)
{
    TLanguageTranslationForm* Form = Open();
    TtvStringGrid* Grid = Form->LanguageStringGrid;
    EXPECT_EQ(Form->windowTitle(), "Language Translation");
    EXPECT_EQ(Grid->Cells(0, 0), "Tarvex Native Text");
    EXPECT_EQ(Grid->Cells(1, 0), "Translated Text");
    EXPECT_EQ(Grid->RowCount(), NativeTexts.size() + 1);
    const int Apple = RowOf(Grid, "Apple"), Cancel = RowOf(Grid, "cancel"), Start = RowOf(Grid, "Start");
    EXPECT_LT(Apple, Cancel);
    EXPECT_LT(Cancel, Start);
    EXPECT_EQ(Grid->Cells(1, Apple), "Pomme");
    // The table itself is in the order shown, translations with their texts.
    EXPECT_EQ(NativeTexts.at(Apple - 1), "Apple");
    EXPECT_EQ(TranslatedTexts.at(Start - 1), "Begin");
    EXPECT_TRUE(Form->UseLanguageCheckBox->isChecked());

    // The native texts have no editor; the halves of the grid share its width.
    ShowActive(Form);
    QTest::mouseClick(Grid->viewport(), Qt::LeftButton, {},
                      Grid->viewport()->mapFrom(Grid, Grid->CellRect(0, Apple).center()));
    EXPECT_FALSE(Form->LanguageEdit->isVisible());
    EXPECT_EQ(Grid->ColWidths(0), Grid->viewport()->width() / 2);
    EXPECT_EQ(Grid->ColWidths(1), Grid->ColWidths(0) - 1);
}

TEST_F(TranslationEditorTest, WithTranslationOffOnlyTheHeaderShowsUntilTheBoxIsTicked)
{
    LanguageTranslationShutdown();
    LivePreferences->LanguageSupport = false;
    TLanguageTranslationForm* Form = Open();
    ShowActive(Form);
    TtvStringGrid* Grid = Form->LanguageStringGrid;
    EXPECT_EQ(RowOf(Grid, "Apple"), -1);
    EXPECT_FALSE(Form->UseLanguageCheckBox->isChecked());

    QTest::mouseClick(Form->UseLanguageCheckBox, Qt::LeftButton);
    EXPECT_TRUE(LivePreferences->LanguageSupport);
    EXPECT_TRUE(TranslationActive);
    EXPECT_LT(RowOf(Grid, "Apple"), RowOf(Grid, "Start"));
    EXPECT_GT(RowOf(Grid, "Apple"), 0);
    // On the screen too, the first row with the rest, before any click.
    EXPECT_TRUE(CellShowsInk(Grid, 0, 1));
    EXPECT_EQ(UnpaintedGridCells(Grid), QStringList());
}

// The edit of a translation lies on the window, not on the grid: a click inside it, to move
// the cursor, keeps the editing going.
TEST_F(TranslationEditorTest, AClickInsideTheOpenEditKeepsWhatIsTyped)
{
    LanguageTranslationShutdown();
    LivePreferences->LanguageSupport = false;
    TLanguageTranslationForm* Form = Open();
    ShowActive(Form);
    QTest::mouseClick(Form->UseLanguageCheckBox, Qt::LeftButton);
    ASSERT_TRUE(LivePreferences->LanguageSupport);
    TtvStringGrid* Grid = Form->LanguageStringGrid;
    const int Row = RowOf(Grid, "Apple");
    ASSERT_GT(Row, 0);
    QTest::mouseClick(Grid->viewport(), Qt::LeftButton, {}, Grid->viewport()->mapFrom(Grid, Grid->CellRect(1, Row).center()));
    TtvEdit* Edit = Form->LanguageEdit;
    ASSERT_TRUE(Edit->isVisible());
    ASSERT_EQ(Edit->text(), "Pomme");
    // Before the first letter, then typed there.
    QTest::mouseClick(Edit, Qt::LeftButton, {}, QPoint(2, Edit->height() / 2));
    EXPECT_TRUE(Edit->isVisible());
    EXPECT_TRUE(Edit->hasFocus());
    EXPECT_EQ(Edit->cursorPosition(), 0);
    QTest::keyClicks(Edit, "La ");
    QTest::keyClick(Edit, Qt::Key_Return);
    EXPECT_EQ(TranslatedTexts.at(Row - 1), "La Pomme");
    EXPECT_EQ(Grid->Cells(1, Row), "La Pomme");
}

TEST_F(TranslationEditorTest, OkSavesTheEditsWithARollbackCopy)
{
    const QString Before = TableText();
    TLanguageTranslationForm* Form = Open();
    ShowActive(Form);
    EditTranslation(Form, "cancel", "Abbrechen");
    // In the table at once, and shown in the grid.
    const int Row = RowOf(Form->LanguageStringGrid, "cancel");
    EXPECT_EQ(TranslatedTexts.at(Row - 1), "Abbrechen");
    EXPECT_EQ(Form->LanguageStringGrid->Cells(1, Row), "Abbrechen");
    EXPECT_TRUE(Form->GetFormHasChanged());
    EXPECT_EQ(TableText(), Before);

    QTest::mouseClick(Form->OkButton, Qt::LeftButton);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(IsAssigned(LanguageTranslationForm));
    EXPECT_TRUE(TableText().contains("cancel===Abbrechen"));
    EXPECT_TRUE(TableText().startsWith("2018.2.7"));
    // The file as it was is the first rollback copy.
    EXPECT_EQ(QString::fromUtf8(ReadFileBytes(CopyFile(1))), Before);
    // Translation stayed on: the preference set is not saved.
    EXPECT_FALSE(QFile::exists(PreferenceFilesFolder + "/Preferences01.prf"));
}

TEST_F(TranslationEditorTest, CancelAsksBeforeDiscardingEdits)
{
    const QString Before = TableText();
    Dialogs.Answer(TDialogAnswer::No(), "Discard changes to Language Translation?");
    Dialogs.Answer(TDialogAnswer::Yes(), "Discard changes to Language Translation?");
    int Result = mrNone;
    bool StillOpenAfterNo = false;
    QString TranslationAfterNo;
    QTimer::singleShot(0, [&] {
        TLanguageTranslationForm* Form = LanguageTranslationForm.data();
        QApplication::setActiveWindow(Form);
        EXPECT_TRUE(QTest::qWaitForWindowActive(Form));
        EditTranslation(Form, "Apple", "Apfel");
        QTest::mouseClick(Form->CancelButton, Qt::LeftButton);
        StillOpenAfterNo = Form->InModalLoop() && Form->isVisible();
        TranslationAfterNo = TranslatedTexts.value(RowOf(Form->LanguageStringGrid, "Apple") - 1);
        QTest::mouseClick(Form->CancelButton, Qt::LeftButton);
        Result = Form->ModalResult();
    });
    OpenLanguageTranslationEditor();
    EXPECT_TRUE(StillOpenAfterNo);
    EXPECT_EQ(TranslationAfterNo, "Apfel");
    EXPECT_EQ(Result, mrCancel);
    ASSERT_EQ(Dialogs.Count(TDialogKind::AskYesNo), 2);
    EXPECT_EQ(Dialogs.Requests().first().Caption, "Discard changes");
    // Yes read the table again from its file: the edit is gone and nothing was written.
    EXPECT_EQ(TranslatedTexts.at(NativeTexts.indexOf("Apple")), "Pomme");
    EXPECT_EQ(TableText(), Before);
    EXPECT_FALSE(QFile::exists(CopyFile(1)));
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(IsAssigned(LanguageTranslationForm));
}

TEST_F(TranslationEditorTest, CancelWithoutEditsClosesWithoutAsking)
{
    QTimer::singleShot(0, [&] { QTest::mouseClick(LanguageTranslationForm->CancelButton, Qt::LeftButton); });
    OpenLanguageTranslationEditor();
    EXPECT_EQ(Dialogs.Requests().size(), 0);
    EXPECT_FALSE(QFile::exists(CopyFile(1)));
}

TEST_F(TranslationEditorTest, SwitchingTranslationOffSavesTheTableAndThePreferenceSetOnce)
{
    TLanguageTranslationForm* Form = Open();
    ShowActive(Form);
    EditTranslation(Form, "Start", "Los");
    QTest::mouseClick(Form->UseLanguageCheckBox, Qt::LeftButton);
    EXPECT_FALSE(LivePreferences->LanguageSupport);
    EXPECT_FALSE(TranslationActive);
    // Switching off saved the table; the grid keeps what it shows.
    EXPECT_TRUE(TableText().contains("Start===Los"));
    EXPECT_EQ(Form->LanguageStringGrid->Cells(1, RowOf(Form->LanguageStringGrid, "Start")), "Los");

    Form->close();
    const QString SetFile = PreferenceFilesFolder + "/Preferences01.prf";
    EXPECT_TRUE(QFile::exists(SetFile));
    TPreferences Loaded;
    Loaded.LoadFromDisk(1, false);
    EXPECT_FALSE(Loaded.LanguageSupport);
}

// Translation switched off in the editor: its OK makes the open windows again, and they show the
// program's own captions, the menus' as the buttons' and the labels'; a caption the program has
// changed since its translation keeps the program's text. (The windows made again with
// translation off kept the translated captions until a restart.)
TEST_F(TranslationEditorTest, SwitchedOffTheWindowsMadeAgainShowTheNativeCaptions)
{
    WriteTable({"Start===Begin", "Apple===Pomme", "&Help===&Aide", "Pause===Halte"});
    LanguageTranslationSetup(QStringLiteral("2018.2.7"), PreferenceFilesFolder);
    auto* Window = new TtvFormScreen;
    Window->setObjectName(QStringLiteral("MenuWindow"));
    auto* Bar = new QMenuBar(Window);
    Window->setMenuBar(Bar);
    QMenu* Help = Bar->addMenu(QStringLiteral("&Help"));
    QAction* Item = Help->addAction(QStringLiteral("Start"));
    auto* Central = new QWidget(Window);
    auto* Start = new QPushButton(QStringLiteral("Start"), Central);
    auto* Pause = new QPushButton(QStringLiteral("Pause"), Central);
    Pause->move(0, 40);
    auto* Apple = new TtvLabel(QStringLiteral("Apple"), Central);
    Apple->move(0, 80);
    Window->setCentralWidget(Central);
    ShowActive(Window);
    Window->RecreateForm();
    ASSERT_EQ(Help->menuAction()->text(), "&Aide");
    ASSERT_EQ(Item->text(), "Begin");
    ASSERT_EQ(Start->text(), "Begin");
    ASSERT_EQ(Pause->text(), "Halte");
    ASSERT_EQ(Apple->text(), "Pomme");
    // The program's own caption since: the button now resumes.
    Pause->setText(QStringLiteral("Resume"));

    TLanguageTranslationForm* Form = Open();
    ShowActive(Form);
    QTest::mouseClick(Form->UseLanguageCheckBox, Qt::LeftButton);
    ASSERT_FALSE(TranslationActive);
    QTest::mouseClick(Form->OkButton, Qt::LeftButton);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(Help->menuAction()->text(), "&Help");
    EXPECT_EQ(Item->text(), "Start");
    EXPECT_EQ(Start->text(), "Start");
    EXPECT_EQ(Apple->text(), "Apple");
    EXPECT_EQ(Pause->text(), "Resume");

    // Switched on again, the windows made again translate anew.
    LanguageTranslationSetup(QStringLiteral("2018.2.7"), PreferenceFilesFolder);
    RecreateAllForms(false);
    EXPECT_EQ(Help->menuAction()->text(), "&Aide");
    EXPECT_EQ(Start->text(), "Begin");
    EXPECT_EQ(Apple->text(), "Pomme");
}

// Ticking "Use Language Translation" alone is a change of a bound control like any other: OK keeps
// a rollback copy of the table, makes the open windows again with their captions translated at
// once, and saves the preference set. By the mouse and by the Space key alike. (The tick alone
// left the form unchanged: no window was made again until a restart.)
TEST_F(TranslationEditorTest, TickedAloneTheOpenWindowsShowTheirTranslationsAtOk)
{
    for (const bool ByKey : {false, true}) {
        SCOPED_TRACE(ByKey ? "Space" : "click");
        LanguageTranslationShutdown();
        LivePreferences->LanguageSupport = false;
        QFile::remove(PreferenceFilesFolder + "/Preferences01.prf");
        QFile::remove(CopyFile(1));
        WriteTable({"Start===Begin", "&Help===&Aide"});
        const QString Before = TableText();
        auto* Window = new TtvFormScreen;
        Window->setObjectName(QStringLiteral("TickedWindow"));
        auto* Bar = new QMenuBar(Window);
        Window->setMenuBar(Bar);
        QMenu* Help = Bar->addMenu(QStringLiteral("&Help"));
        auto* Central = new QWidget(Window);
        auto* Start = new QPushButton(QStringLiteral("Start"), Central);
        Window->setCentralWidget(Central);
        ShowActive(Window);
        ASSERT_EQ(Start->text(), "Start");

        TLanguageTranslationForm* Form = Open();
        ShowActive(Form);
        if (ByKey) {
            Form->UseLanguageCheckBox->setFocus();
            QTest::keyClick(Form->UseLanguageCheckBox, Qt::Key_Space);
        } else {
            QTest::mouseClick(Form->UseLanguageCheckBox, Qt::LeftButton);
        }
        ASSERT_TRUE(TranslationActive);
        EXPECT_TRUE(Form->GetFormHasChanged());
        QTest::mouseClick(Form->OkButton, Qt::LeftButton);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_FALSE(IsAssigned(LanguageTranslationForm));
        EXPECT_EQ(Help->menuAction()->text(), "&Aide");
        EXPECT_EQ(Start->text(), "Begin");
        EXPECT_EQ(QString::fromUtf8(ReadFileBytes(CopyFile(1))), Before);
        TPreferences Loaded;
        Loaded.LoadFromDisk(1, false);
        EXPECT_TRUE(Loaded.LanguageSupport);
        delete Window;
    }
}

// Every push button is translated as it is first shown, whatever kind of window holds it and
// however it was made: a plain button of a base form (a setup screen's Cancel), of a plain
// dialog, and one made before translation was switched on but shown after. The kit's own
// button and the dialogs' buttons keep their translation. (Plain buttons were translated only
// when their window was made again, so a window opened later showed "Cancel".)
TEST_F(TranslationEditorTest, EveryPushButtonShowsItsTranslationWhenItFirstShows)
{
    LanguageTranslationShutdown();
    WriteTable({"Cancel===Annuler", "OK===D'accord", "Start===Begin"});
    auto* EarlyWindow = new TtvFormScreen;
    EarlyWindow->setObjectName(QStringLiteral("EarlyWindow"));
    auto* Early = new QPushButton(QStringLiteral("Start"), EarlyWindow);
    LanguageTranslationSetup(QStringLiteral("2018.2.7"), PreferenceFilesFolder);
    ASSERT_TRUE(TranslationActive);

    auto* Window = new TtvFormScreen;
    Window->setObjectName(QStringLiteral("PlainButtonsWindow"));
    auto* Central = new QWidget(Window);
    auto* Cancel = new QPushButton(QStringLiteral("Cancel"), Central);
    auto* Ok = new TtvButton(QStringLiteral("OK"), Central);
    Ok->move(0, 40);
    Window->setCentralWidget(Central);
    ShowActive(Window);
    EXPECT_EQ(Cancel->text(), "Annuler");
    EXPECT_EQ(Ok->text(), "D'accord");
    // A button added to a window already shown.
    auto* Later = new QPushButton(QStringLiteral("Cancel"), Central);
    Later->move(0, 80);
    Later->show();
    EXPECT_EQ(Later->text(), "Annuler");

    QDialog Dialog;
    auto* DialogCancel = new QPushButton(QStringLiteral("Cancel"), &Dialog);
    Dialog.show();
    EXPECT_EQ(DialogCancel->text(), "Annuler");

    ShowActive(EarlyWindow);
    EXPECT_EQ(Early->text(), "Begin");
    // The program reads its own caption back whatever the button shows.
    EXPECT_EQ(NativeCaptionOf(Cancel), "Cancel");
    delete Window;
    delete EarlyWindow;
}

// A caption the program sets after the making is shown translated, and read back as its own:
// "Pause" shows "Halte", and the program still knows it as "Pause".
TEST_F(TranslationEditorTest, ACaptionSetByTheProgramShowsItsTranslation)
{
    WriteTable({"Pause===Halte", "Resume===Reprendre"});
    LanguageTranslationSetup(QStringLiteral("2018.2.7"), PreferenceFilesFolder);
    QPushButton Button(QStringLiteral("Pause"));
    SetTranslatedCaption(&Button, QStringLiteral("Resume"));
    EXPECT_EQ(Button.text(), "Reprendre");
    EXPECT_EQ(NativeCaptionOf(&Button), "Resume");
    SetTranslatedCaption(&Button, QStringLiteral("Pause"));
    EXPECT_EQ(Button.text(), "Halte");
    EXPECT_EQ(NativeCaptionOf(&Button), "Pause");
    LanguageTranslationShutdown();
    SetTranslatedCaption(&Button, QStringLiteral("Resume"));
    EXPECT_EQ(Button.text(), "Resume");
    EXPECT_EQ(NativeCaptionOf(&Button), "Resume");
}

} // namespace
