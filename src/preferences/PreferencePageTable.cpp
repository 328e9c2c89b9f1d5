/*
 * Holds the descriptions the preference pages and their tree are made from. Controls are small
 * value records: a maker such as PrefCombo fills in the basics, and chained modifiers each return
 * a changed copy. From such a record come the kit's variable type and the component name that a
 * page uses when it builds the widget. The tree is one flat table in display order, filtered
 * against a settings record on each request, and it depends on every heading standing before its
 * pages. Page lookup prefers a table put in place from outside and otherwise uses the built one.
 */
#include "preferences/PreferencePageTable.h"

#include "kit/tvTranslation.h"
#include "model/Preferences.h"

#include <algorithm>

namespace {

TPrefControl NewControl(TPrefControlKind Kind, const TPrefFieldRef* Field, const QString& Caption)
{
    // Members not set here keep their defaults, which the modifiers and makers below then change
    // one at a time.
    TPrefControl Control;
    Control.Kind = Kind;
    Control.Field = Field;
    Control.Caption = Caption;
    return Control;
}

// The kind an edit shows a field's value as.
TtvVariableType EditKind(const TPrefFieldRef& Field)
{
    switch (Field.ValueType) {
    case TPrefValueType::Boolean: return TV_BOOLEAN_VALUE;
    case TPrefValueType::Char: return TV_CHARACTER;
    case TPrefValueType::Word: return TV_WORD_NUMBER;
    case TPrefValueType::Integer: return TV_INTEGER_NUMBER;
    case TPrefValueType::Real: return TV_REAL_NUMBER;
    case TPrefValueType::Text:
    case TPrefValueType::None: break;
    }
    // Text lands here, and so does a field with no simple value type.
    return TV_LONG_STRING;
}

bool HasNumbers(const QList<TPrefListItem>& Items)
{
    // One numbered item is enough to switch the whole list to number keys.
    return std::any_of(Items.begin(), Items.end(), [](const TPrefListItem& Item) { return Item.Number.has_value(); });
}

bool HasLetters(const QList<TPrefListItem>& Items)
{
    // As with numbers, a single item with a letter decides for the whole list.
    return std::any_of(Items.begin(), Items.end(), [](const TPrefListItem& Item) { return !Item.Letter.isNull(); });
}

// What the combo box reads as an item's key: the letter after "&", else the first character.
QChar TextKey(const QString& Text)
{
    // "&best" gives B and "Lap &" gives a space, as nothing follows the sign. Without a sign the
    // first character is taken as it stands, so "lap" gives a small l, and an empty text gives a
    // space. Only a to z are raised to capitals, so an accented small letter after the sign stays
    // small.
    const qsizetype Amp = Text.indexOf(QLatin1Char('&'));
    if (Amp >= 0) {
        const QChar Key = Amp + 1 < Text.size() ? Text.at(Amp + 1) : QChar(QLatin1Char(' '));
        return Key >= QLatin1Char('a') && Key <= QLatin1Char('z') ? Key.toUpper() : Key;
    }
    return Text.isEmpty() ? QChar(QLatin1Char(' ')) : Text.at(0);
}

bool OptionOn(bool TPreferences::*Field, const TPreferences& Prefs) { return Prefs.*Field; }

std::function<bool(const TPreferences&)> When(bool TPreferences::*Field)
{
    // Captures which member to read, not its value, so the same condition can be asked of any
    // record and follows later changes of the setting.
    return [Field](const TPreferences& Prefs) { return OptionOn(Field, Prefs); };
}

TPrefTreeNode Page(uint8_t PageId, const QString& Parent, const QString& Caption,
                   std::function<bool(const TPreferences&)> Condition = {})
{
    // The last two values say that the caption is to be translated and that the node has no image.
    return TPrefTreeNode{PageId, Parent, Caption, std::move(Condition), false, false};
}

TPrefTreeNode ParentNode(const QString& Caption, bool Untranslated,
                         std::function<bool(const TPreferences&)> Condition = {})
{
    // A page number of 0 is what marks a heading when the table is walked, so no real page may use
    // it.
    return TPrefTreeNode{0, QString(), Caption, std::move(Condition), Untranslated, true};
}

// Each of these is used both as a heading's caption and as the Parent of its pages, so the two
// cannot drift apart in spelling. They hold the untranslated text, which is also what
// IsSoundFilesPage compares.
const QString CombiningResults = QStringLiteral("Combining Results");
const QString Display = QStringLiteral("Display");
const QString Printing = QStringLiteral("Printing");
const QString RaceSettings = QStringLiteral("Race settings");
const QString Sorting = QStringLiteral("Sorting");
const QString SoundFiles = QStringLiteral("Sound Files");
const QString SoundOptions = QStringLiteral("Sound options");
const QString Transponders = QStringLiteral("Transponders");

// The order of rows is the order on screen, and a page belongs under the last heading above it. A
// new page must therefore go in the block of its heading, not just name it as Parent. With
// OptionsMultipleFinals off and OptionsRoundsRaces on, the first heading shows with pages 20 and
// 21 but without 22; with both off the whole block goes, page 20 included, though it has no
// condition of its own.
QList<TPrefTreeNode> MakeTreeTable()
{
    return {
        Page(231, QString(), QStringLiteral("Cars in a Race")),
        ParentNode(CombiningResults, false,
                   [](const TPreferences& P) { return P.OptionsMultipleFinals || P.OptionsRoundsRaces; }),
        Page(22, CombiningResults, QStringLiteral("Finals (Legs) for Result"), When(&TPreferences::OptionsMultipleFinals)),
        Page(20, CombiningResults, QStringLiteral("Heats for Qualifying (IFMAR)")),
        Page(21, CombiningResults, QStringLiteral("Rounds for Result"), When(&TPreferences::OptionsRoundsRaces)),
        ParentNode(Display, true),
        Page(253, Display, QStringLiteral("Multiple Monitors"), When(&TPreferences::OptionsMultipleMonitors)),
        Page(199, Display, QStringLiteral("General Display")),
        Page(120, Display, QStringLiteral("Messages")),
        Page(4, QString(), QStringLiteral("Driver Entry")),
        Page(232, QString(), QStringLiteral("Exporting Results"), When(&TPreferences::OptionsHTMLviaLAN)),
        Page(27, QString(), QStringLiteral("Flags/Numbers")),
        Page(28, QString(), QStringLiteral("Fonts, Styles")),
        Page(30, QString(), QStringLiteral("Frequencies")),
        Page(150, QString(), QStringLiteral("Gaps/Schedule")),
        Page(45, QString(), QStringLiteral("International")),
        Page(180, QString(), QStringLiteral("Meeting-Start/End")),
        Page(3, QString(), QStringLiteral("\"Other\" Classes"), When(&TPreferences::OptionsDriverPScore)),
        Page(236, QString(), QStringLiteral("Practice")),
        ParentNode(Printing, false),
        Page(170, Printing, QStringLiteral("Automatic")),
        Page(70, Printing, QStringLiteral("Fonts")),
        Page(202, Printing, QStringLiteral("Report Settings")),
        Page(186, Printing, QStringLiteral("Web Files")),
        ParentNode(RaceSettings, true),
        Page(77, RaceSettings, QStringLiteral("Display during race")),
        Page(160, RaceSettings, QStringLiteral("Grids and Marshals")),
        Page(205, RaceSettings, QStringLiteral("IFMAR/Staggered Start")),
        Page(227, RaceSettings, QStringLiteral("Running & Finish")),
        Page(226, RaceSettings, QStringLiteral("Start")),
        ParentNode(Sorting, false),
        Page(100, Sorting, QStringLiteral("Qualifiers/Heats")),
        Page(110, Sorting, QStringLiteral("Mains/Finals")),
        Page(245, Sorting, QStringLiteral("Rounds")),
        ParentNode(SoundFiles, true),
        Page(239, SoundFiles, QStringLiteral("A-Main positions")),
        Page(251, SoundFiles, QStringLiteral("Christmas Tree finals")),
        Page(207, SoundFiles, QStringLiteral("Countdown to next race")),
        Page(221, SoundFiles, QStringLiteral("Race, Results, Driver \"Comments\"")),
        Page(222, SoundFiles, QStringLiteral("Finish Race")),
        Page(209, SoundFiles, QStringLiteral("Flag/No.descriptions")),
        Page(213, SoundFiles, QStringLiteral("Grids")),
        Page(219, SoundFiles, QStringLiteral("Laps/Times")),
        Page(215, SoundFiles, QStringLiteral("Marshalling")),
        Page(211, SoundFiles, QStringLiteral("Miscellaneous Race/Practice")),
        Page(224, SoundFiles, QStringLiteral("Next Race")),
        Page(214, SoundFiles, QStringLiteral("Positions in Race")),
        Page(217, SoundFiles, QStringLiteral("Race Titles")),
        Page(220, SoundFiles, QStringLiteral("Start Race")),
        Page(255, SoundFiles, QStringLiteral("Super Pole")),
        Page(254, SoundFiles, QStringLiteral("System")),
        Page(223, SoundFiles, QStringLiteral("Time Remaining Race/Practice")),
        ParentNode(SoundOptions, false),
        Page(80, SoundOptions, QStringLiteral("After race")),
        Page(241, SoundOptions, QStringLiteral("Auto Calling In Races")),
        Page(229, SoundOptions, QStringLiteral("Calling Next race, Calling Grids")),
        Page(83, SoundOptions, QStringLiteral("Driver \"Comments\"")),
        Page(140, SoundOptions, QStringLiteral("Overall Speech Settings")),
        Page(235, SoundOptions, QStringLiteral("Start Race, Calling Laps")),
        Page(230, SoundOptions, QStringLiteral("Using Driver Names")),
        ParentNode(Transponders, false, When(&TPreferences::OptionsTransponders)),
        Page(196, Transponders, QStringLiteral("General Settings")),
        Page(82, Transponders, QStringLiteral("MyLaps")),
        Page(240, Transponders, QStringLiteral("Colours")),
        Page(193, Transponders, QStringLiteral("Interface")),
        Page(50, QString(), QStringLiteral("User messages")),
        Page(2, QString(), QStringLiteral("View")),
    };
}

bool Holds(const std::function<bool(const TPreferences&)>& Condition, const TPreferences& Prefs)
{
    // An empty condition means the node is not restricted. The test must come first, since calling
    // an empty std::function throws.
    return !Condition || Condition(Prefs);
}

}  // namespace

// ---- Controls ----

namespace {

// A copy of Control with Member set to Value.
template <class T>
TPrefControl With(const TPrefControl& Control, T TPrefControl::*Member, T Value)
{
    // Works on a copy, so a control kept as a template can be varied several times without one
    // variant affecting another. T is deduced from both the member and the value, so the value
    // must have exactly the member's type.
    TPrefControl Copy = Control;
    Copy.*Member = std::move(Value);
    return Copy;
}

}  // namespace

TPrefControl TPrefControl::At(int I1, int I2, int I3) const
{
    // A negative index counts as not used: ComponentName leaves it out of the name.
    return With(With(With(*this, &TPrefControl::Index1, I1), &TPrefControl::Index2, I2), &TPrefControl::Index3, I3);
}

TPrefControl TPrefControl::Range(int Min, int Max) const
{
    // Both limits are handed to the edit when the page makes it, for plain edits as well as spin
    // edits.
    return With(With(*this, &TPrefControl::MinValue, Min), &TPrefControl::MaxValue, Max);
}

// A negative count hands the choice back to the field's kind.
TPrefControl TPrefControl::WithDecimals(int Places) const { return With(*this, &TPrefControl::Decimals, Places); }

TPrefControl TPrefControl::ShownWhen(const TPrefFieldRef& Condition) const
{
    // Only the address is stored, so Condition has to outlive the control. The PrefFields
    // constants do, a local copy would not.
    return With(*this, &TPrefControl::VisibleWhen, &Condition);
}

// Matters only for a combo box on a whole-number field whose items carry no numbers; elsewhere
// VariableType does not look at it.
TPrefControl TPrefControl::FromZero() const { return With(*this, &TPrefControl::CountFromZero, true); }

TPrefControl TPrefControl::Named(const QString& ComponentName) const
{
    return With(*this, &TPrefControl::Name, ComponentName);
}

TPrefControl TPrefControl::KeepingCase() const { return With(*this, &TPrefControl::KeepCase, true); }

TPrefControl TPrefControl::ListedByPage() const { return With(*this, &TPrefControl::ItemsFromPage, true); }

// Works the type out anew from the control's kind, its field and its items, so it must be asked
// after the items and flags are set. A control without a field gets the default value.
TtvVariableType TPrefControl::VariableType() const
{
    if (Field == nullptr)
        return TV_DEFAULT_VALUE;
    switch (Kind) {
    case TPrefControlKind::CheckBox:
        // An integer field needs the numeric check box type; every other field type is treated as
        // a boolean.
        return Field->ValueType == TPrefValueType::Integer ? TV_CHECKBOX : TV_CHECKBOX_BOOLEAN;
    case TPrefControlKind::ComboBox:
        switch (Field->ValueType) {
        case TPrefValueType::Char:
            // Items with letters of their own are matched by those, otherwise the key is left to
            // the item's text.
            return HasLetters(Items) ? TV_COMBOBOX_CHAR_INDEX : TV_COMBOBOX_CHAR;
        case TPrefValueType::Word:
        case TPrefValueType::Integer:
            // Numbers given with the items win over CountFromZero, which only decides where plain
            // position counting starts.
            if (HasNumbers(Items))
                return TV_COMBOBOX_NUMBER_INDEX;
            return CountFromZero ? TV_COMBOBOX_NUMBER_ZERO : TV_COMBOBOX_NUMBER;
        default:
            // Boolean, real and text fields all end here and go by the item's string.
            return TV_COMBOBOX_STRING;
        }
    case TPrefControlKind::Edit:
    case TPrefControlKind::SpinEdit:
        return EditKind(*Field);
    case TPrefControlKind::Label:
    case TPrefControlKind::Link:
        break;
    }
    return TV_DEFAULT_VALUE;
}

// An explicit name wins, then the field's name with its used indices, then the kind with the
// position. A field X with indices 3, 1 and -1 becomes X_3_1, and a caption in position 7 becomes
// Label7. Two controls on the same field and indices get the same name unless one of them is given
// its own through Named.
QString TPrefControl::ComponentName(int Position) const
{
    if (!Name.isEmpty())
        return Name;
    if (Field != nullptr) {
        QString Made = QString::fromLatin1(Field->Name);
        for (int Index : {Index1, Index2, Index3}) {
            if (Index >= 0)
                Made += QLatin1Char('_') + QString::number(Index);
        }
        return Made;
    }
    // The position keeps captions apart, but it also means that adding a row above changes the
    // names of the unnamed ones below.
    return (Kind == TPrefControlKind::Link ? QStringLiteral("Link") : QStringLiteral("Label")) + QString::number(Position);
}

QList<QChar> TPrefControl::ItemLetters() const
{
    QList<QChar> Letters;
    // Gives one letter per item in item order, so an index in the result is also an index in
    // Items.
    for (const TPrefListItem& Item : Items)
        Letters << (Item.Letter.isNull() ? TextKey(Item.Text) : Item.Letter);
    return Letters;
}

TPrefControl PrefLabel(const QString& Caption) { return NewControl(TPrefControlKind::Label, nullptr, Caption); }

TPrefControl PrefCheck(TPrefCheckField Field, const QString& Caption)
{
    return NewControl(TPrefControlKind::CheckBox, Field.Field, Caption);
}

TPrefControl PrefEdit(TPrefEditField Field, const QString& Caption)
{
    return NewControl(TPrefControlKind::Edit, Field.Field, Caption);
}

TPrefControl PrefSpin(TPrefEditField Field, const QString& Caption, int Min, int Max)
{
    // A spin edit is described like a plain edit, but its limits are required at once, as
    // arguments.
    return NewControl(TPrefControlKind::SpinEdit, Field.Field, Caption).Range(Min, Max);
}

TPrefControl PrefCombo(const TPrefFieldRef& Field, const QString& Caption, const QList<TPrefListItem>& Items)
{
    // Keeps the address of Field, which must therefore live as long as the control, as the
    // PrefFields constants do.
    TPrefControl Control = NewControl(TPrefControlKind::ComboBox, &Field, Caption);
    Control.Items = Items;
    return Control;
}

TPrefControl PrefLink(const QString& Caption, uint8_t Target)
{
    TPrefControl Control = NewControl(TPrefControlKind::Link, nullptr, Caption);
    // This is the page number that the link label sends to the Preferences window when clicked.
    Control.LinkTarget = Target;
    return Control;
}

// ---- Pages ----

// Unset until a test puts its own table in place: the program's pages are built on first use,
// never while static data of other files may still be unset.
TSeam<const TPrefPageTable*> PreferencePageTable{nullptr};

// Returns a pointer into the table, so it stays good only as long as that table does; the page
// form takes its own copy of the spec. An unknown number gives null, and with duplicate numbers
// the first entry is found.
const TPrefPageSpec* FindPreferencePage(uint8_t PageId)
{
    const TPrefPageTable* Table = PreferencePageTable.Get();
    if (Table == nullptr)
        Table = &BuiltPreferencePages();
    for (const TPrefPageSpec& Spec : *Table) {
        if (Spec.PageId == PageId)
            return &Spec;
    }
    return nullptr;
}

// ---- The tree ----

const QList<TPrefTreeNode>& PreferenceTreeTable()
{
    // Built on the first call and shared afterwards, so callers may hold references to it and to
    // its nodes.
    static const QList<TPrefTreeNode> Table = MakeTreeTable();
    return Table;
}

// Makes one pass over the table and remembers the state of the latest heading. Parent positions
// count shown rows, not table rows: with every condition met, Combining Results is at 1 with three
// pages and Display at 5, but when Combining Results is hidden, Display moves up to 1 and its
// pages point there.
QList<TPrefShownNode> ShownPreferenceNodes(const TPreferences& Prefs)
{
    QList<TPrefShownNode> Shown;
    int ParentIndex = -1;
    bool ParentShown = true;
    for (const TPrefTreeNode& Node : PreferenceTreeTable()) {
        // Translated on each call, because the shared table keeps the original captions.
        const QString Caption = Node.Untranslated ? Node.Caption : TranslateText(Node.Caption);
        if (Node.PageId == 0) {
            // Stays in force until the next heading, so a hidden heading takes all its pages with
            // it whatever their own conditions say.
            ParentShown = Holds(Node.Condition, Prefs);
            if (ParentShown) {
                // Read before the append, when the size is exactly the position the heading is
                // about to take.
                ParentIndex = int(Shown.size());
                Shown << TPrefShownNode{0, Caption, -1, Node.HasImage};
            }
            continue;
        }
        // A page without a parent depends on its own condition alone and leaves the heading's
        // state untouched.
        if (Node.Parent.isEmpty()) {
            if (Holds(Node.Condition, Prefs))
                Shown << TPrefShownNode{Node.PageId, Caption, -1, Node.HasImage};
            continue;
        }
        // ParentIndex may still point to an earlier heading when the current one is hidden;
        // testing ParentShown first keeps pages from being hung under it.
        if (ParentShown && Holds(Node.Condition, Prefs))
            Shown << TPrefShownNode{Node.PageId, Caption, ParentIndex, Node.HasImage};
    }
    return Shown;
}

bool IsSoundFilesPage(uint8_t PageId)
{
    // Asks the full table and ignores conditions, so the answer does not depend on the settings or
    // the language. Page 239 gives true, while page 80, which sits under Sound options, and any
    // number not in the table give false.
    return std::any_of(PreferenceTreeTable().begin(), PreferenceTreeTable().end(), [PageId](const TPrefTreeNode& Node) {
        return Node.PageId == PageId && Node.Parent == SoundFiles;
    });
}
