/*
 * Checks the tables that the Preferences window is built from: the tree of pages, the references
 * to fields and the page descriptions. The tree tests set view fields in a TPreferences, have the
 * shown nodes worked out and compare captions, page ids and parent positions. The field tests bind
 * references to a record and compare the resulting addresses with those of its members. The walk
 * at the end joins the two: it builds the pages of a table on LocalPreferences, which therefore
 * has to exist first, and compares what each widget is bound to with what its table row asks for.
 */
#include "PreferencesWindowTest.h"

#include "kit/tvCheckBox.h"
#include "kit/tvComboBox.h"
#include "kit/tvEdit.h"

#include <QSet>
#include <gtest/gtest.h>

namespace {

// Keeps the order and the length of the list, so a position found among the captions is also the
// position of the node and can be compared with a ParentIndex.
QStringList Captions(const QList<TPrefShownNode>& Nodes)
{
    QStringList Texts;
    for (const TPrefShownNode& Node : Nodes)
        Texts << Node.Caption;
    return Texts;
}

// Parents without a page of their own appear here as 0, so 0 can occur more than once.
QList<int> PageIds(const QList<TPrefShownNode>& Nodes)
{
    QList<int> Ids;
    for (const TPrefShownNode& Node : Nodes)
        Ids << Node.PageId;
    return Ids;
}

// Gives -1 for a page that isn't shown, and the first position if an id occurs more than once.
int IndexOfPage(const QList<TPrefShownNode>& Nodes, int PageId) { return int(PageIds(Nodes).indexOf(PageId)); }

class PreferenceTreeTest : public ::testing::Test {
protected:
    TPreferences Prefs;
};

TEST_F(PreferenceTreeTest, EveryViewFieldOnGivesEveryNodeOfTheTable)
{
    SetTreeViewFields(Prefs, true);
    const QList<TPrefShownNode> Nodes = ShownPreferenceNodes(Prefs);
    // The total is made up of 8 parents with id 0 and 59 pages. As the set of ids has 60 members,
    // the 59 page ids are all different.
    ASSERT_EQ(Nodes.size(), 67);
    EXPECT_EQ(std::count_if(Nodes.begin(), Nodes.end(), [](const TPrefShownNode& N) { return N.PageId == 0; }), 8);
    const QList<int> Ids = PageIds(Nodes);
    EXPECT_EQ(QSet<int>(Ids.begin(), Ids.end()).size(), 60);  // 59 ids and the parents' 0
    EXPECT_EQ(Nodes.first().Caption, QStringLiteral("Cars in a Race"));
    EXPECT_EQ(Nodes.last().PageId, 2);
    // A page sits under the parent named by the table.
    const int MyLaps = IndexOfPage(Nodes, 82);
    // ParentIndex is a position in this same list and -1 for a node at the top level, so it is
    // tested before it is used as an index.
    ASSERT_GE(Nodes.at(MyLaps).ParentIndex, 0);
    EXPECT_EQ(Nodes.at(Nodes.at(MyLaps).ParentIndex).Caption, QStringLiteral("Transponders"));
    EXPECT_EQ(Nodes.at(IndexOfPage(Nodes, 4)).ParentIndex, -1);
}

TEST_F(PreferenceTreeTest, NoViewFieldLeavesOutTheHiddenNodesAndMovesTheIndices)
{
    // The full list is taken first, from the same record, so the two lists differ by the view
    // fields alone.
    SetTreeViewFields(Prefs, true);
    const QList<TPrefShownNode> All = ShownPreferenceNodes(Prefs);
    SetTreeViewFields(Prefs, false);
    const QList<TPrefShownNode> Few = ShownPreferenceNodes(Prefs);

    const QStringList Shown = Captions(Few);
    for (const QString& Hidden : {QStringLiteral("Combining Results"), QStringLiteral("Multiple Monitors"),
                                  QStringLiteral("Exporting Results"), QStringLiteral("\"Other\" Classes"),
                                  QStringLiteral("Transponders"), QStringLiteral("MyLaps"), QStringLiteral("Interface")})
        EXPECT_FALSE(Shown.contains(Hidden)) << Hidden.toStdString();
    // The parent and its three pages, Multiple Monitors, Exporting Results, "Other" Classes, the
    // Transponders parent and its four pages.
    EXPECT_EQ(Few.size(), All.size() - 4 - 1 - 1 - 1 - 5);
    // Ids stay with their pages; the absolute indices move up.
    EXPECT_EQ(Few.at(IndexOfPage(Few, 199)).Caption, QStringLiteral("General Display"));
    // The position of a page depends on what is shown before it, so code should look pages up by
    // id.
    EXPECT_LT(IndexOfPage(Few, 199), IndexOfPage(All, 199));
    // Twelve nodes are left out in all, which takes the 67 down to 55. Five of them stand before
    // page 199, so its position drops by five.
    EXPECT_EQ(IndexOfPage(All, 199) - IndexOfPage(Few, 199), 5);
}

// Finals bring pages 22 and 20, rounds bring 20 and 21. With both on, the shared page 20 appears
// once and the order stays that of the table: 22, 20, 21.
TEST_F(PreferenceTreeTest, CombiningResultsNeedsMultipleFinalsOrRounds)
{
    struct TCase {
        bool Finals, Rounds;
        QList<int> Pages;  // the pages under the parent; empty: no parent
    };
    for (const TCase& Case : {TCase{false, false, {}}, TCase{true, false, {22, 20}}, TCase{false, true, {20, 21}},
                              TCase{true, true, {22, 20, 21}}}) {
        Prefs.OptionsMultipleFinals = Case.Finals;
        Prefs.OptionsRoundsRaces = Case.Rounds;
        const QList<TPrefShownNode> Nodes = ShownPreferenceNodes(Prefs);
        // indexOf gives -1 when the parent isn't shown, which is the expected result with both
        // options off.
        const int Parent = int(Captions(Nodes).indexOf(QStringLiteral("Combining Results")));
        QList<int> Under;
        for (const TPrefShownNode& Node : Nodes) {
            // The test for Parent >= 0 is needed because nodes at the top level have a ParentIndex
            // of -1. Without it, a missing parent would seem to own all of them.
            if (Parent >= 0 && Node.ParentIndex == Parent)
                Under << Node.PageId;
        }
        EXPECT_EQ(Parent >= 0, !Case.Pages.isEmpty());
        EXPECT_EQ(Under, Case.Pages) << Case.Finals << Case.Rounds;
    }
}

TEST_F(PreferenceTreeTest, OnlyThreeParentCaptionsAreLeftUntranslated)
{
    QStringList Untranslated;
    // Goes through the raw table and not through the shown nodes, so the result doesn't depend on
    // any view field. The order of the captions is that of the table.
    for (const TPrefTreeNode& Node : PreferenceTreeTable()) {
        if (Node.Untranslated)
            Untranslated << Node.Caption;
    }
    EXPECT_EQ(Untranslated, (QStringList{QStringLiteral("Display"), QStringLiteral("Race settings"), QStringLiteral("Sound Files")}));
}

TEST(PreferenceSoundFilesPages, SeventeenIdsShareTheSoundFilesPage)
{
    int Count = 0;
    // The counter is an int because a uint8_t would wrap from 255 to 0 and the loop would not end.
    // All 256 possible ids are tried.
    for (int Id = 0; Id < 256; ++Id)
        Count += IsSoundFilesPage(uint8_t(Id)) ? 1 : 0;
    EXPECT_EQ(Count, 17);
    EXPECT_TRUE(IsSoundFilesPage(239));
    EXPECT_FALSE(IsSoundFilesPage(140));
}

// ---- Fields as the pages name them ----

TEST(PreferenceFieldRefs, AFieldBindsToItsOwnPlaceInTheRecordWithTheTypeOfItsRow)
{
    TPreferences Prefs;
    // The -1 arguments stand for indices that aren't used. Comparing addresses, not values, proves
    // that an edit would write into this very member, and Target names the type that the binding
    // has to hold.
    EXPECT_EQ(PF(GridPacked).Bind(Prefs, -1, -1, -1).Target<bool>(), &Prefs.GridPacked);
    EXPECT_EQ(PF(MaximumCarsInRace).Bind(Prefs, -1, -1, -1).Target<uint16_t>(), &Prefs.MaximumCarsInRace);
    EXPECT_EQ(PF(DatabaseFeeToPaste).Bind(Prefs, -1, -1, -1).Target<double>(), &Prefs.DatabaseFeeToPaste);
    EXPECT_EQ(PF(MaximumCarsInRace).ValueType, TPrefValueType::Word);
    EXPECT_EQ(PF(DatabaseFeeToPaste).Kind, TPrefKind::Real10_2);
    EXPECT_EQ(QString::fromLatin1(PF(Description).Name), QStringLiteral("Description"));

    // For a list that can grow, the binding points at the list object and keeps the index 3 beside
    // it. A fixed array, tested below, gives the address of the element itself.
    const TtvBinding Flag = PF(CarFlag).Bind(Prefs, 3, -1, -1);
    EXPECT_EQ(Flag.Target<TResizeString>(), &Prefs.CarFlag);
    EXPECT_EQ(Flag.Index1(), 3);
    EXPECT_TRUE(PF(CarFlag).Indexed);
}

TEST(PreferenceFieldRefs, AFixedArrayBindsAnElementInsideItAndNothingOutside)
{
    TPreferences Prefs;
    struct TCase {
        int Index;
        bool Bound;
    };
    // The indices lie on both sides of each end: 0 and 4 are the first and last of five elements,
    // -1 and 5 are just outside and must give no binding at all.
    for (const TCase& Case : {TCase{-1, false}, TCase{0, true}, TCase{4, true}, TCase{5, false}}) {
        const TtvBinding Binding = PF(GapBetweenRoundNum).Bind(Prefs, Case.Index, -1, -1);
        EXPECT_EQ(Binding.IsBound(), Case.Bound) << Case.Index;
        // Target is read only where a binding is expected.
        if (Case.Bound) {
            EXPECT_EQ(Binding.Target<int32_t>(), &Prefs.GapBetweenRoundNum[std::size_t(Case.Index)]);
        }
    }
    // An array of records and a font have no simple control.
    EXPECT_EQ(PF(RaceStartDescriptions).ValueType, TPrefValueType::None);
    // With no value type there is nothing a simple control could edit, so even an index given with
    // it leaves the binding empty.
    EXPECT_FALSE(PF(RaceStartDescriptions).Bind(Prefs, 1, -1, -1).IsBound());
}

TEST(PreferenceControls, TheBindingKindComesFromTheFieldAndTheItems)
{
    struct TCase {
        TPrefControl Control;
        TtvVariableType Kind;
    };
    // The same field gives different kinds depending on its items. GridMethodRegrade is a
    // character in an edit, TV_COMBOBOX_CHAR in a list without explicit letters, and
    // TV_COMBOBOX_CHAR_INDEX once an item names its letter. RaceToMarshal does the same with
    // numbers, where FromZero selects the variant for a list without explicit numbers.
    const QList<TCase> Cases{
        {PrefCheck(PF(GridPacked), QStringLiteral("a")), TV_CHECKBOX_BOOLEAN},
        {PrefEdit(PF(MaximumCarsInRace), QStringLiteral("a")), TV_WORD_NUMBER},
        {PrefEdit(PF(RaceToMarshal), QStringLiteral("a")), TV_INTEGER_NUMBER},
        {PrefEdit(PF(DatabaseFeeToPaste), QStringLiteral("a")), TV_REAL_NUMBER},
        {PrefEdit(PF(Description), QStringLiteral("a")), TV_LONG_STRING},
        {PrefEdit(PF(GridMethodRegrade), QStringLiteral("a")), TV_CHARACTER},
        {PrefCombo(PF(GridMethodRegrade), QStringLiteral("a"), {{QStringLiteral("&Previous"), {}, {}}}), TV_COMBOBOX_CHAR},
        {PrefCombo(PF(GridMethodRegrade), QStringLiteral("a"), {{QStringLiteral("Previous"), QLatin1Char('P'), {}}}),
         TV_COMBOBOX_CHAR_INDEX},
        {PrefCombo(PF(RaceToMarshal), QStringLiteral("a"), {{QStringLiteral("None"), {}, {}}}), TV_COMBOBOX_NUMBER},
        {PrefCombo(PF(RaceToMarshal), QStringLiteral("a"), {{QStringLiteral("None"), {}, {}}}).FromZero(),
         TV_COMBOBOX_NUMBER_ZERO},
        {PrefCombo(PF(RaceToMarshal), QStringLiteral("a"), {{QStringLiteral("Five"), {}, 5}}), TV_COMBOBOX_NUMBER_INDEX},
        {PrefCombo(PF(Description), QStringLiteral("a"), {{QStringLiteral("x"), {}, {}}}), TV_COMBOBOX_STRING},
    };
    for (const TCase& Case : Cases)
        EXPECT_EQ(Case.Control.VariableType(), Case.Kind) << Case.Control.Field->Name;
}

TEST(PreferenceControls, ItemLettersAreTheExplicitOnesElseAfterTheAmpersandElseTheFirstCharacter)
{
    // One item for each source of a letter: "&last race" gives l, raised to L; "Entries" has no
    // ampersand and gives E; "Other" has the explicit X, which wins over its O.
    const TPrefControl Combo = PrefCombo(PF(Marshal1stFinal), QStringLiteral("a"),
                                         {{QStringLiteral("&last race"), {}, {}},
                                          {QStringLiteral("Entries"), {}, {}},
                                          {QStringLiteral("Other"), QLatin1Char('X'), {}}});
    EXPECT_EQ(Combo.ItemLetters(), (QList<QChar>{QLatin1Char('L'), QLatin1Char('E'), QLatin1Char('X')}));
    // A field's component is named after the field and its index, so CarFlag at 2 becomes
    // CarFlag_2 whatever its position. A label has no field and takes the position on the page,
    // here 4.
    EXPECT_EQ(PrefEdit(PF(CarFlag), QStringLiteral("a")).At(2).ComponentName(0), QStringLiteral("CarFlag_2"));
    EXPECT_EQ(PrefLabel(QStringLiteral("a")).ComponentName(4), QStringLiteral("Label4"));
}

// ---- Every page table: each control bound, each caption not empty, each list's letters unique ----

class PageTableWalkTest : public TPreferencesWindowTest {
protected:
    // Builds each page of the table in turn and checks it control by control. Widgets and table
    // rows are matched by position, so both lists must have the same order and length.
    void WalkTable(const TPrefPageTable& Table)
    {
        // Comes before the first page is made, since the bindings of the widgets are compared with
        // addresses inside this record.
        LocalPreferences = new TPreferences;
        QSet<int> Ids;
        for (const TPrefPageSpec& Spec : Table) {
            SCOPED_TRACE(Spec.PageId);
            EXPECT_FALSE(Ids.contains(Spec.PageId)) << "a page id twice";
            Ids << Spec.PageId;
            EXPECT_FALSE(Spec.Title.trimmed().isEmpty());
            // A row with a maker decides the page's class itself; the others get the common form.
            TPreferencePageForm* Page = Spec.Maker ? Spec.Maker(Spec) : new TPreferencePageForm(Spec);
            FinishCreateForm(Page, false, false);
            // Stops the walk on a difference, because the loop below uses one position for both
            // lists.
            ASSERT_EQ(Page->TableControls().size(), Spec.Controls.size());
            QSet<QString> Names;
            for (int Position = 0; Position < Spec.Controls.size(); ++Position) {
                const TPrefControl& Control = Spec.Controls.at(Position);
                QWidget* Widget = Page->TableControls().at(Position);
                SCOPED_TRACE(Widget->objectName().toStdString());
                EXPECT_FALSE(Control.Caption.trimmed().isEmpty());
                // Controls are found by name elsewhere, as FindControl does, so a name used twice
                // on a page would make the result unclear.
                EXPECT_FALSE(Names.contains(Widget->objectName())) << "a name twice";
                Names << Widget->objectName();
                if (Control.Field != nullptr) {
                    // Each of the three control classes has its own GetAddress. A widget of
                    // another class leaves Binding empty, and the check for a bound field then
                    // fails.
                    TtvBinding Binding;
                    int Index = 0;
                    if (auto* Edit = qobject_cast<TtvEdit*>(Widget))
                        Edit->GetAddress(Binding, Index);
                    else if (auto* Combo = qobject_cast<TtvComboBox*>(Widget))
                        Combo->GetAddress(Binding, Index);
                    else if (auto* Check = qobject_cast<TtvCheckBox*>(Widget))
                        Check->GetAddress(Binding, Index);
                    EXPECT_TRUE(Binding.IsBound()) << "not bound";
                    // Being bound isn't enough: the address and the indices must be those that the
                    // row asks for, or the control would edit another field.
                    EXPECT_EQ(Binding, Control.Field->Bind(*LocalPreferences, Control.Index1, Control.Index2, Control.Index3));
                }
                const TtvVariableType Kind = Control.VariableType();
                if (Control.Kind == TPrefControlKind::ComboBox) {
                    // A list gets its items either from the table or from the page, not from both
                    // and not from neither.
                    EXPECT_EQ(Control.Items.isEmpty(), Control.ItemsFromPage);
                }
                // The letter is what links a stored character to an item, so two items with the
                // same letter could not be told apart.
                if (Kind == TV_COMBOBOX_CHAR || Kind == TV_COMBOBOX_CHAR_INDEX) {
                    const QList<QChar> Letters = Control.ItemLetters();
                    EXPECT_EQ(QSet<QChar>(Letters.begin(), Letters.end()).size(), Letters.size()) << "letters not unique";
                }
                if (Kind == TV_COMBOBOX_NUMBER_INDEX) {
                    QSet<int> Numbers;
                    for (const TPrefListItem& Item : Control.Items) {
                        EXPECT_TRUE(Item.Number.has_value());
                        // An item without a number fails the check above and counts as -1, so
                        // several of them also show up as too few different numbers.
                        Numbers << Item.Number.value_or(-1);
                    }
                    EXPECT_EQ(Numbers.size(), Control.Items.size()) << "numbers not unique";
                }
                // A link is followed by page id, so its target must have a node in the tree,
                // whether or not that node is shown with the current view fields.
                if (Control.Kind == TPrefControlKind::Link) {
                    EXPECT_TRUE(std::any_of(PreferenceTreeTable().begin(), PreferenceTreeTable().end(),
                                            [&](const TPrefTreeNode& Node) { return Node.PageId == Control.LinkTarget; }));
                }
            }
            // The page is deleted before the next one is made, so pages do not pile up over the
            // walk.
            delete Page;
        }
    }
};

TEST_F(PageTableWalkTest, TheProgramsPagesAreWellMade) { WalkTable(BuiltPreferencePages()); }

TEST_F(PageTableWalkTest, TheTestPagesAreWellMade) { WalkTable(TestPageTable()); }

// Without a node, a page could be built but not chosen in the tree. The whole table is searched,
// not the shown nodes, so view fields play no part.
TEST_F(PageTableWalkTest, EveryPageOfTheProgramHasANodeOfTheTree)
{
    for (const TPrefPageSpec& Spec : BuiltPreferencePages())
        EXPECT_TRUE(std::any_of(PreferenceTreeTable().begin(), PreferenceTreeTable().end(),
                                [&](const TPrefTreeNode& Node) { return Node.PageId == Spec.PageId; }))
            << int(Spec.PageId);
}

}  // namespace
