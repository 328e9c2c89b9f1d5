#pragma once
// The preference pages as data. A page is its id, the title of its top panel and its controls in
// order; each control names the field it edits through PrefFields (so the field's kind and type
// come from the settings record's own table) and adds only what the record lacks: the caption,
// the items of a list with their letters or numbers, a range, decimals, when it shows, the page
// a link opens. The tree of the Preferences window is a table of its own: which nodes exist, in
// which order, under which parent, shown on which condition.

#include "kit/tvConstants.h"
#include "kit/tvSeam.h"
#include "preferences/PreferenceFieldRefs.h"

#include <QChar>
#include <QList>
#include <QString>
#include <cstdint>
#include <functional>
#include <optional>

class TPreferences;
class TPreferencePageForm;

enum class TPrefControlKind {
    Label,     // a caption alone
    CheckBox,  // a Boolean field
    Edit,      // a number, character or text field
    SpinEdit,  // an edit with up and down buttons, within its range
    ComboBox,  // one item of a list, stored as its letter, its number or its text
    Link       // opens another page of the window
};

// One item of a combo box: its text, and the letter or number it stores when the text alone
// does not say it (the letter after "&", else the first character, is the default).
struct TPrefListItem {
    QString Text;
    QChar Letter;
    std::optional<int> Number;
};

struct TPrefControl {
    TPrefControlKind Kind = TPrefControlKind::Label;
    // Null for labels and links.
    const TPrefFieldRef* Field = nullptr;
    QString Caption;
    // The element of a list or array field (−1: none).
    int Index1 = -1;
    int Index2 = -1;
    int Index3 = -1;
    QList<TPrefListItem> Items;
    // A combo box's numbers start at 0 rather than 1.
    bool CountFromZero = false;
    // A combo box whose items the page itself lists when it is made (codes, printers).
    bool ItemsFromPage = false;
    // Limits of an integer field (0: none), and the decimals of a real number (−1: the kind's).
    int MinValue = 0;
    int MaxValue = 0;
    int Decimals = -1;
    // A Boolean field of the edited record: the control shows only while it is true.
    const TPrefFieldRef* VisibleWhen = nullptr;
    // The page a link opens.
    uint8_t LinkTarget = 0;
    // The component's name; empty: made from the field (with its indices) or the caption.
    QString Name;
    // An edit whose text is kept exactly as typed, never put into the letter case of names: a
    // path, a file or program name, a command line, an address, a user name or a password.
    bool KeepCase = false;

    // Modifiers, for writing a table row by row.
    TPrefControl At(int I1, int I2 = -1, int I3 = -1) const;
    TPrefControl Range(int Min, int Max) const;
    TPrefControl WithDecimals(int Places) const;
    TPrefControl ShownWhen(const TPrefFieldRef& Condition) const;
    TPrefControl FromZero() const;
    TPrefControl ListedByPage() const;
    TPrefControl Named(const QString& ComponentName) const;
    TPrefControl KeepingCase() const;

    // The binding kind the control is given before Setup, so that Setup's TV_DEFAULT_VALUE keeps it.
    TtvVariableType VariableType() const;
    // The component name the page gives the control.
    QString ComponentName(int Position) const;
    // The letters a letter combo box stores, item by item.
    QList<QChar> ItemLetters() const;
};

TPrefControl PrefLabel(const QString& Caption);
// The field a check box is made for: a Boolean, or an Integer kept as the box's state (0 to 2). A number of any
// other type (a count, a time) is edited as its number; a check box named on one does not build,
// since it would show the number unticked whatever it holds and store nothing.
struct TPrefCheckField {
    const TPrefFieldRef* Field;
    consteval TPrefCheckField(const TPrefFieldRef& Ref) : Field(&Ref)
    {
        if (Ref.ValueType != TPrefValueType::Boolean && Ref.ValueType != TPrefValueType::Integer)
            throw "a check box shows a Boolean field: give a number an edit";
    }
};

// The field an edit (or a spin edit) is made for: anything but a Boolean. An edit on a Boolean would
// show "0" and keep nothing typed there; a Boolean gets its check box.
struct TPrefEditField {
    const TPrefFieldRef* Field;
    consteval TPrefEditField(const TPrefFieldRef& Ref) : Field(&Ref)
    {
        if (Ref.ValueType == TPrefValueType::Boolean)
            throw "an edit shows a number or a text: give a Boolean a check box";
    }
};

TPrefControl PrefCheck(TPrefCheckField Field, const QString& Caption);
TPrefControl PrefEdit(TPrefEditField Field, const QString& Caption);
TPrefControl PrefSpin(TPrefEditField Field, const QString& Caption, int Min, int Max);
TPrefControl PrefCombo(const TPrefFieldRef& Field, const QString& Caption, const QList<TPrefListItem>& Items);
TPrefControl PrefLink(const QString& Caption, uint8_t Target);

// A page class that does more than bind its controls derives from TPreferencePageForm; its maker
// builds one for the page's data. None: the generic page.
struct TPrefPageSpec;
using TPreferencePageMaker = std::function<TPreferencePageForm*(const TPrefPageSpec& Spec)>;

struct TPrefPageSpec {
    uint8_t PageId = 0;
    QString Title;
    QList<TPrefControl> Controls;
    TPreferencePageMaker Maker;
};

// For writing page tables: a list item storing a letter or a number, and the maker of a page class.
inline TPrefListItem Lettered(const char* Text, char Letter) { return {QString::fromUtf8(Text), QChar(Letter), {}}; }
inline TPrefListItem Numbered(const char* Text, int Number) { return {QString::fromUtf8(Text), {}, Number}; }
template <class TPage>
TPreferencePageMaker MakerOf()
{
    return [](const TPrefPageSpec& Spec) { return new TPage(Spec); };
}

// The pages that exist; a page id of the tree without one here shows an empty panel. Tests put
// a table of their own in place.
using TPrefPageTable = QList<TPrefPageSpec>;
const TPrefPageTable& BuiltPreferencePages();
extern TSeam<const TPrefPageTable*> PreferencePageTable;
// The page of that id in the table in force (the program's pages unless a test set its own);
// null when it has none.
const TPrefPageSpec* FindPreferencePage(uint8_t PageId);

// ---- The tree ----

// A node of the tree table. A parent node carries no page id; a page node names its parent by
// caption (empty: top level). Condition: the node exists only when it holds for the record.
struct TPrefTreeNode {
    uint8_t PageId = 0;
    QString Parent;
    QString Caption;
    std::function<bool(const TPreferences&)> Condition;
    // The parent's caption is never translated.
    bool Untranslated = false;
    // A picture of the window's own (a parent node shows a folder).
    bool HasImage = false;
};

// Every node of the tree, parents in their place before their first page, in the order of
// absolute indices.
const QList<TPrefTreeNode>& PreferenceTreeTable();

// The nodes that exist for Prefs, in order; a parent exists while any of its pages does and,
// for "Combining Results", only with multiple finals or rounds.
struct TPrefShownNode {
    uint8_t PageId;
    QString Caption;  // translated where the table says so
    int ParentIndex;  // the absolute index of its parent; −1 at the top
    bool HasImage;
};
QList<TPrefShownNode> ShownPreferenceNodes(const TPreferences& Prefs);

// Whether a page id is one of the ids that share the Sound Files page.
bool IsSoundFilesPage(uint8_t PageId);
