#pragma once
// What the tests of the Preferences window share: a small table of pages put in place of the
// program's, the meeting state with its live settings, a layout file and a trace log in a
// temporary data area, scripted dialogs, and the window run modally while a test works in it.

#include "kit/tvCommon.h"
#include "kit/tvDialogs.h"
#include "kit/tvFormScreen.h"
#include "kit/tvLog.h"
#include "kit/tvModalResult.h"
#include "kit/tvStringGrid.h"
#include "model/GlobalData.h"
#include "model/ShellServices.h"
#include "preferences/PreferencePage.h"
#include "preferences/PreferencePageTable.h"
#include "preferences/PreferencesWindow.h"
#include "support/TestSupport.h"

#include <QApplication>
#include <QDir>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>
#include <functional>
#include <stdexcept>

// A click on cell (Col, Row) of Grid, scrolled into view first, as the operator makes it.
inline void ClickGridCell(TtvStringGrid* Grid, int Col, int Row)
{
    Grid->scrollTo(Grid->model()->index(Row - Grid->FixedRows(), Col - Grid->FixedCols()));
    QTest::mouseClick(Grid->viewport(), Qt::LeftButton, {}, Grid->viewport()->mapFrom(Grid, Grid->CellRect(Col, Row).center()));
}

// A page whose change query fails, as a page with logic of its own might.
class TFailingChangesPage : public TPreferencePageForm {
public:
    using TPreferencePageForm::TPreferencePageForm;
    bool PageReportsChanges() const override { throw std::runtime_error("no change state"); }
};

// A few pages of every kind of control, on nodes that the view fields keep or hide.
inline const TPrefPageTable& TestPageTable()
{
    static const TPrefPageTable Pages{
        {231,
         QStringLiteral("Cars in a Race"),
         {PrefSpin(PF(MaximumCarsInRace), QStringLiteral("Maximum cars in any race group"), 1, 20),
          PrefCheck(PF(GridPacked), QStringLiteral("Move drivers forward in grids")),
          PrefLink(QStringLiteral("Transponder numbers"), 82),
          PrefLink(QStringLiteral("Exporting results"), 232)},
         {}},
        {82,
         QStringLiteral("MyLaps"),
         {PrefCheck(PF(AMBrcNumbersEnforceColours), QStringLiteral("Enforce transponder colours")),
          PrefEdit(PF(CarFlag), QStringLiteral("Flag of car 2")).At(2),
          PrefEdit(PF(DatabaseFeeToPaste), QStringLiteral("Fee to paste"))},
         {}},
        {160,
         QStringLiteral("Grids and Marshals"),
         {PrefCombo(PF(GridMethodRegrade), QStringLiteral("Grids for regrading"),
                    {{QStringLiteral("Previous round result"), QLatin1Char('P'), {}},
                     {QStringLiteral("Qualifying"), QLatin1Char('Q'), {}}}),
          PrefCombo(PF(RaceToMarshal), QStringLiteral("Marshals"),
                    {{QStringLiteral("No marshals"), {}, {}},
                     {QStringLiteral("Race after their race"), {}, {}},
                     {QStringLiteral("Two races after their race"), {}, {}}})
              .FromZero(),
          PrefCombo(PF(Marshal1stFinal), QStringLiteral("Marshals of the first final"),
                    {{QStringLiteral("&Last race run"), {}, {}}, {QStringLiteral("&Entries"), {}, {}}}),
          PrefEdit(PF(GapBetweenRoundNum), QStringLiteral("Gap after round 2")).At(2),
          PrefLabel(QStringLiteral("Shown only with transponders")).ShownWhen(PF(OptionsTransponders))},
         {}},
        {2,
         QStringLiteral("View"),
         {PrefCheck(PF(OptionsTransponders), QStringLiteral("Show options for Transponders")),
          PrefCheck(PF(OptionsHTMLviaLAN), QStringLiteral("Exporting results"))},
         {}},
        {120,
         QStringLiteral("Messages"),
         {PrefCheck(PF(PromptWhenDeletingDriver), QStringLiteral("Prompt when deleting a driver"))},
         [](const TPrefPageSpec& Spec) { return new TFailingChangesPage(Spec); }},
    };
    return Pages;
}

// Sets every view field that the tree depends on.
inline void SetTreeViewFields(TPreferences& Prefs, bool Value)
{
    Prefs.OptionsMultipleFinals = Value;
    Prefs.OptionsRoundsRaces = Value;
    Prefs.OptionsMultipleMonitors = Value;
    Prefs.OptionsHTMLviaLAN = Value;
    Prefs.OptionsDriverPScore = Value;
    Prefs.OptionsTransponders = Value;
}

// Makes the page of that id from Table as the editing window would, shown so that its grids lay
// out.
template <class TPage>
TPage* MakeShownPage(const TPrefPageTable& Table, uint8_t PageId)
{
    for (const TPrefPageSpec& Spec : Table) {
        if (Spec.PageId != PageId)
            continue;
        auto* Page = dynamic_cast<TPage*>(Spec.Maker(Spec));
        if (Page == nullptr)
            throw std::runtime_error("page of another class");
        FinishCreateForm(Page, false, false);
        Page->resize(900, 900);
        Page->show();
        QApplication::processEvents();
        return Page;
    }
    throw std::runtime_error("no such page");
}

class TPreferencesWindowTest : public TTempAreaTest {
protected:
    void SetUp() override
    {
        TTempAreaTest::SetUp();
        SetIniFileName(Path(QStringLiteral("Components01.dat")));
        FOldPreferenceFolder = PreferenceFilesFolder;
        PreferenceFilesFolder = Path(QStringLiteral("Preference Files"));
        QDir().mkpath(PreferenceFilesFolder);
        LoggingInitialise(Path(QStringLiteral("trace.log")));
        CreateGlobalData();
        CurrentPreferenceNumber = 1;
        SelectedPageNode = 1;
        CurrentPageId = 0;
        ViewCopyPreferenceNumber = -1;
        PreferencesTreeCollapsed = false;
        ClearPreferenceChangeFlags();
    }

    void TearDown() override
    {
        delete PreferencesViewCopyForm.data();
        delete PreferencesForm.data();
        FreeAllForms();
        for (TPreferences** Record : {&LocalPreferences, &PriorPreferences, &ViewPreferences}) {
            delete *Record;
            *Record = nullptr;
        }
        FreeGlobalData();
        LoggingClose(QStringLiteral("test over"));
        SetIniFileName(QString());
        PreferenceFilesFolder = FOldPreferenceFolder;
        EXPECT_TRUE(Dialogs.Failures().isEmpty()) << qPrintable(Dialogs.Failures().join(QStringLiteral("\n")));
        EXPECT_EQ(Dialogs.PendingAnswers(), 0) << "answers scripted but never asked for";
        TTempAreaTest::TearDown();
    }

    // Opens the editing window on set SetNumber (-1: the current set) at Caption and runs Body
    // while it is shown modally; a window Body leaves open is then ended with Cancel. False when
    // Body never ran.
    bool RunWindow(const QString& Caption, const std::function<void(TPreferencesForm& Form)>& Body, int SetNumber = -1)
    {
        bool Ran = false;
        // The timer goes with this call: a window that never opened must not leave Body to run
        // in a later test.
        QObject Context;
        QTimer::singleShot(0, &Context, [&] {
            if (!PreferencesForm)
                return;
            Ran = true;
            Body(*PreferencesForm);
            if (PreferencesForm && PreferencesForm->InModalLoop() && PreferencesForm->ModalResult() == mrNone)
                PreferencesForm->SetModalResult(mrCancel);
        });
        // The window makes its own working copy, as it does in the program, where none exists
        // while the window is closed: a copy a page test made for itself is freed first.
        delete LocalPreferences;
        LocalPreferences = nullptr;
        OpenPreferencesForm(Caption, false, SetNumber, false);
        return Ran;
    }

    // The page ids of the tree, in absolute order (0 for a parent).
    static QList<int> TreePageIds(const TPreferencesForm& Form)
    {
        QList<int> Ids;
        for (int Index = 0; Index < Form.NodeCount(); ++Index)
            Ids << TPreferencesForm::NodePageId(Form.NodeAt(Index));
        return Ids;
    }

    static QTreeWidgetItem* NodeOfPage(const TPreferencesForm& Form, int PageId)
    {
        for (int Index = 0; Index < Form.NodeCount(); ++Index) {
            if (TPreferencesForm::NodePageId(Form.NodeAt(Index)) == PageId)
                return Form.NodeAt(Index);
        }
        return nullptr;
    }

    TScopedSeam<const TPrefPageTable*> TestPages{PreferencePageTable, &TestPageTable()};
    TScriptedDialogs Dialogs;

private:
    QString FOldPreferenceFolder;
};
