/*
 * Turns a page's table into live widgets and ties them to a settings record. FormCreate chooses
 * the record, builds the widgets, binds them, hides those whose condition is off and then lets a
 * derived page add its own work. FControls and FCaptions are filled in step with FSpec.Controls,
 * so one position finds the table row, its widget and its caption in each later pass. While the
 * page lives, its holder passes changes and read-only questions on to it, even when another window
 * shows the holder. On closing, values without a control are copied back before the change flag is
 * decided.
 */
#include "preferences/PreferencePage.h"

#include "kit/tvHelpContext.h"
#include "kit/tvCheckBox.h"
#include "kit/tvComboBox.h"
#include "kit/tvEdit.h"
#include "kit/tvLayoutFile.h"
#include "kit/tvLog.h"
#include "kit/tvPanel.h"
#include "kit/tvSpinButton.h"
#include "platform/WindowMessages.h"
#include "preferences/PreferencesWindow.h"

#include <QGridLayout>
#include <QGuiApplication>
#include <QScreen>
#include <algorithm>
#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPushButton>
#include <QScrollBar>
#include <QVBoxLayout>

namespace {

int PagesCreated = 0;
constexpr int TopPanelHeight = 28;
constexpr int EditWidth = 120;
constexpr int TextEditWidth = 300;
constexpr int SpinWidth = 16;

// The decimals a real number kind is written with.
int KindDecimals(TPrefKind Kind)
{
    switch (Kind) {
    case TPrefKind::Real10_3: return 3;
    case TPrefKind::Real10_6: return 6;
    // Real10_2 and every kind not named above end here with two decimals.
    default: return 2;
    }
}

TtvEdit* MakeEdit(const TPrefControl& Spec, QWidget* Parent)
{
    auto* Edit = new TtvEdit(Parent);
    Edit->SetVariableType(Spec.VariableType());
    Edit->SetMinValue(Spec.MinValue);
    Edit->SetMaxValue(Spec.MaxValue);
    Edit->SetDoNotUseCaseConversion(Spec.KeepCase);
    if (Spec.Field->ValueType == TPrefValueType::Real) {
        // Ten significant digits, as the record's real kinds are written: fewer would show 12.34
        // as 12.
        Edit->SetFormatNumber(10);
        // A negative Decimals leaves the choice to the kind, so a Real10_3 field gets 3. Zero is a
        // real setting and shows no decimals.
        Edit->SetFormatDecimal(uint8_t(Spec.Decimals >= 0 ? Spec.Decimals : KindDecimals(Spec.Field->Kind)));
    }
    Edit->setMaximumWidth(Spec.Field->ValueType == TPrefValueType::Text ? TextEditWidth : EditWidth);
    return Edit;
}

TtvComboBox* MakeCombo(const TPrefControl& Spec, QWidget* Parent)
{
    auto* Combo = new TtvComboBox(Parent);
    Combo->SetVariableType(Spec.VariableType());
    // Position is both the row in the list and the key for its letter or number, so each item's
    // entries must go in under the same position as its text.
    for (int Position = 0; Position < Spec.Items.size(); ++Position) {
        const TPrefListItem& Item = Spec.Items.at(Position);
        Combo->addItem(Item.Text);
        if (!Item.Letter.isNull())
            Combo->SetCharIndex(Position, Item.Letter);
        // This asks whether a number was given, not what it is, so an item numbered 0 is
        // registered too.
        if (Item.Number)
            Combo->SetNumberIndex(Position, *Item.Number);
    }
    return Combo;
}

}  // namespace

// ---- TPreferencePageHolder ----

TPreferencePageHolder::TPreferencePageHolder(TtvFormScreen* Page) : QScrollArea(Page), FPage(Page) {}

void TPreferencePageHolder::ControlChanged(QWidget* Control)
{
    // FPage is a QPointer and turns null when the page is destroyed, so a holder that outlives its
    // page drops the change instead of calling into freed memory.
    if (FPage)
        FPage->ControlChanged(Control);
}

// Without a page the answer is false, which means the controls are not read-only.
bool TPreferencePageHolder::ControlsReadOnly() const { return FPage && FPage->ControlsReadOnly(); }

// ---- TPreferenceLinkLabel ----

TPreferenceLinkLabel::TPreferenceLinkLabel(const QString& Caption, uint8_t Target, QWidget* Parent)
    : TtvLabel(Caption, Parent), FTarget(Target)
{
    SetQuickLink(true);
    setCursor(Qt::PointingHandCursor);
}

// The request is posted, not carried out here, so the mouse event that led to it can finish before
// the page with this label is replaced.
void TPreferenceLinkLabel::Click() { PostMessage(PreferencesForm.data(), WM_SHOW_PREFERENCES_PAGE, FTarget, 0); }

void TPreferenceLinkLabel::mouseReleaseEvent(QMouseEvent* Event)
{
    // The base class handles the release first. A click then needs the left button let go inside
    // the label, so dragging off it before release cancels.
    TtvLabel::mouseReleaseEvent(Event);
    if (Event->button() == Qt::LeftButton && rect().contains(Event->position().toPoint()))
        Click();
}

// ---- TPreferencePageForm ----

TPreferencePageForm::TPreferencePageForm(const TPrefPageSpec& Spec) : FSpec(Spec)
{
    // A page is never placed on the screen itself, so it keeps nothing in the layout file.
    SetUpdatePosFromIni(false);
    SetUpdateSizeFromIni(false);
    SetSkipIni();
    setObjectName(QStringLiteral("PreferencesPage") + QString::number(Spec.PageId));
}

TPreferencePageForm::~TPreferencePageForm() = default;

int TPreferencePageForm::CreatedCount() { return PagesCreated; }

void TPreferencePageForm::FormCreate()
{
    ++PagesCreated;
    // Keeps the address of the global pointer, not the record it points to, so Prefs() follows the
    // pointer if it is set to another record. This must come before binding and visibility, which
    // both call Prefs().
    PreferenceVariable = UserBoolean() ? &ViewPreferences : &LocalPreferences;
    BuildControls();
    BindControls();
    ApplyVisibility();
    PageCreated();
}

void TPreferencePageForm::BuildControls()
{
    FHolderPanel = new TPreferencePageHolder(this);
    FHolderPanel->setObjectName(QStringLiteral("HolderPanel"));
    // The panel is lent to the Preferences window while the page shows: F1 finds the page by it.
    FHolderPanel->setProperty(HelpContextProperty, int(FSpec.PageId));
    // Lets the content stretch to the width of the box instead of staying at its size hint.
    FHolderPanel->setWidgetResizable(true);
    FHolderPanel->setFrameShape(QFrame::NoFrame);
    setCentralWidget(FHolderPanel);

    auto* Content = new QWidget(FHolderPanel);
    Content->setObjectName(QStringLiteral("HolderContent"));
    auto* Column = new QVBoxLayout(Content);
    FTopPanel = new TtvPanel(FSpec.Title, Content);
    FTopPanel->setObjectName(QStringLiteral("TopPanel"));
    FTopPanel->setFixedHeight(TopPanelHeight);
    Column->addWidget(FTopPanel);

    auto* Grid = new QGridLayout;
    // Column 2 takes the spare width, which keeps captions and edits packed to the left. Labels,
    // links and check boxes span all three columns.
    Grid->setColumnStretch(2, 1);
    Column->addLayout(Grid);
    Column->addStretch(1);

    // Controls are made in table order, so each keeps its index among the page's components.
    int Row = 0;
    for (int Position = 0; Position < FSpec.Controls.size(); ++Position) {
        const TPrefControl& Spec = FSpec.Controls.at(Position);
        QWidget* Control = nullptr;
        QWidget* Caption = nullptr;
        switch (Spec.Kind) {
        case TPrefControlKind::Label:
            Control = new TtvLabel(Spec.Caption, Content);
            Grid->addWidget(Control, Row, 0, 1, 3);
            break;
        case TPrefControlKind::Link:
            Control = new TPreferenceLinkLabel(Spec.Caption, Spec.LinkTarget, Content);
            Grid->addWidget(Control, Row, 0, 1, 3, Qt::AlignLeft);
            break;
        case TPrefControlKind::CheckBox: {
            auto* Check = new TtvCheckBox(Spec.Caption, Content);
            Check->SetVariableType(Spec.VariableType());
            Control = Check;
            Grid->addWidget(Control, Row, 0, 1, 3);
            break;
        }
        case TPrefControlKind::Edit:
        case TPrefControlKind::ComboBox:
        case TPrefControlKind::SpinEdit: {
            Caption = new TtvLabel(Spec.Caption, Content);
            Grid->addWidget(Caption, Row, 0);
            if (Spec.Kind == TPrefControlKind::ComboBox) {
                Control = MakeCombo(Spec, Content);
                Grid->addWidget(Control, Row, 1, Qt::AlignLeft);
                break;
            }
            TtvEdit* Edit = MakeEdit(Spec, Content);
            Control = Edit;
            if (Spec.Kind == TPrefControlKind::Edit) {
                Grid->addWidget(Edit, Row, 1, Qt::AlignLeft);
                break;
            }
            // The edit and its buttons share one grid cell through a layout of their own. The
            // stretch at its end keeps the buttons against the edit.
            auto* Pair = new QHBoxLayout;
            Pair->setSpacing(1);
            Pair->addWidget(Edit);
            auto* Spin = new TtvSpinButton(Content);
            // The spin button gets a name but no place in FControls, so FindComponent can find it
            // and FindControl cannot.
            Spin->setObjectName(Spec.ComponentName(Position) + QStringLiteral("Spin"));
            Spin->SetFocusControl(Edit);
            // The buttons have no size of their own; they take the edit's height.
            Spin->setFixedSize(SpinWidth, Edit->sizeHint().height());
            Pair->addWidget(Spin);
            Pair->addStretch(1);
            Grid->addLayout(Pair, Row, 1);
            break;
        }
        }
        Control->setObjectName(Spec.ComponentName(Position));
        if (Caption != nullptr)
            Caption->setObjectName(Spec.ComponentName(Position) + QStringLiteral("Label"));
        FControls << Control;
        // Appended even when null, since skipping it would shift every later caption away from its
        // control.
        FCaptions << Caption;
        ++Row;
    }
    // Comes last because QScrollArea expects the widget's layout to be in place when it takes the
    // widget over. The area owns Content from here on.
    FHolderPanel->setWidget(Content);
}

// Moves the holder and the buttons into a new frame that becomes the central widget, then sizes
// the window. It relies on BuildControls having made the holder.
void TPreferencePageForm::KeepButtonsBelowPage(const QList<QPushButton*>& Buttons)
{
    auto* Frame = new QWidget(this);
    Frame->setObjectName(QStringLiteral("DialogFrame"));
    auto* Column = new QVBoxLayout(Frame);
    Column->setContentsMargins(0, 0, 0, 0);
    // Releases the holder from the window without deleting it, so that it can move into the frame
    // and Frame can take its place.
    takeCentralWidget();
    Column->addWidget(FHolderPanel, 1);
    auto* Row = new QHBoxLayout;
    Row->setContentsMargins(9, 0, 9, 9);
    Row->addStretch(1);
    for (QPushButton* Button : Buttons)
        Row->addWidget(Button);
    // Joining the frame's layout makes Frame the parent of the buttons, which takes them out of
    // the scrolled content.
    Column->addLayout(Row);
    // Standing alone, the page is as wide as its controls beside the vertical scroll bar, so it
    // scrolls only downwards.
    const QWidget* Content = FHolderPanel->widget();
    if (Content != nullptr) {
        // The layout's own minimum and one set by hand can differ, and the larger one has to fit.
        const int ContentWidth = std::max(Content->minimumSizeHint().width(), Content->minimumWidth());
        FHolderPanel->setMinimumWidth(ContentWidth + FHolderPanel->verticalScrollBar()->sizeHint().width()
                                      + 2 * FHolderPanel->frameWidth());
    }
    setCentralWidget(Frame);
    // It opens as large as its controls ask, so that all of them are in sight; only a page taller
    // than the screen's free area is cut to it and scrolls.
    if (Content != nullptr) {
        const int Edges = 2 * FHolderPanel->frameWidth();
        // The widest demand wins: a holder minimum of 420, a window minimum of 300 and a content
        // hint of 500 with no frame give 500.
        const int Width = std::max({FHolderPanel->minimumWidth(), minimumWidth(), Content->sizeHint().width() + Edges});
        // Wrapped texts grow taller as the page gets narrower: their height at the page's width.
        const int ContentWidth = Width - Edges - FHolderPanel->verticalScrollBar()->sizeHint().width();
        // At a width of 500, no frame and a scroll bar of 16, texts wrap at 484. If that makes
        // them 900 high while the hint says 850, 900 is used.
        const int ContentHeight = Content->hasHeightForWidth() ? std::max(Content->heightForWidth(ContentWidth), Content->sizeHint().height())
                                                               : Content->sizeHint().height();
        const QSize Wanted(Width, ContentHeight + Edges + Row->sizeHint().height() + Column->spacing());
        QSize Room = Wanted;
        if (const QScreen* Screen = screen() ? screen() : QGuiApplication::primaryScreen())
            Room = Screen->availableGeometry().size().shrunkBy(AssumedWindowFrame);
        // Each side is cut separately: 500 by 1400 in a room of 1900 by 1000 becomes 500 by 1000.
        // With no screen, Room still equals Wanted and nothing is cut.
        resize(Wanted.boundedTo(Room));
    }
}

void TPreferencePageForm::BindControls()
{
    for (int Position = 0; Position < FControls.size(); ++Position) {
        const TPrefControl& Spec = FSpec.Controls.at(Position);
        // Labels and links have no field and are passed over silently. A field that fails to bind
        // is logged under the page's object name, and the remaining controls are still bound.
        if (Spec.Field != nullptr && !BindPreferenceControl(FControls.at(Position), Spec, Prefs()))
            LogText(objectName(), QStringLiteral("not bound: ") + FControls.at(Position)->objectName());
    }
}

void TPreferencePageForm::ApplyVisibility()
{
    for (int Position = 0; Position < FControls.size(); ++Position) {
        const TPrefFieldRef* Condition = FSpec.Controls.at(Position).VisibleWhen;
        if (Condition == nullptr)
            continue;
        const TtvBinding Flag = Condition->Bind(Prefs(), -1, -1, -1);
        // A condition that does not resolve to a bool counts as off and hides the control. Rows
        // without a condition are left as they are.
        const bool Shown = Flag.Target<bool>() != nullptr && *Flag.Target<bool>();
        FControls.at(Position)->setVisible(Shown);
        if (QWidget* Caption = FCaptions.at(Position))
            Caption->setVisible(Shown);
    }
}

QWidget* TPreferencePageForm::FindControl(const QString& Name) const
{
    // Looks only at controls made from the table, and the first match wins when two share a name.
    for (QWidget* Control : FControls) {
        if (Control->objectName() == Name)
            return Control;
    }
    return nullptr;
}

QList<QWidget*> TPreferencePageForm::Components() const
{
    QList<QWidget*> Found;
    if (FHolderPanel == nullptr || FHolderPanel->widget() == nullptr)
        return Found;
    // The search goes through all levels below the content widget but does not return that widget
    // itself. Before the page is built the result is an empty list.
    const auto All = FHolderPanel->widget()->findChildren<QWidget*>();
    for (QWidget* Widget : All) {
        const QString Name = Widget->objectName();
        if (!Name.isEmpty() && !Name.startsWith(QStringLiteral("qt_")))
            Found << Widget;
    }
    return Found;
}

QWidget* TPreferencePageForm::FindComponent(const QString& Name) const
{
    const QList<QWidget*> All = Components();
    const auto At = std::find_if(All.begin(), All.end(), [&](QWidget* Widget) { return Widget->objectName() == Name; });
    return At != All.end() ? *At : nullptr;
}

void TPreferencePageForm::FormClose(TCloseAction& Action)
{
    // Runs before the test below, so a change that a derived page marks while copying back is
    // still counted.
    CopyBackUnbound();
    // The flag is only raised here, never lowered, so closing an unchanged page keeps the mark
    // left by an earlier one.
    if (ChangedEditedSet())
        PreferencesPageChanged = true;
    Action = caFree;
}

bool BindPreferenceControl(QWidget* Control, const TPrefControl& Spec, TPreferences& Prefs)
{
    if (Spec.Field == nullptr)
        return false;
    // The field decides first: an index outside a fixed array, such as 4 in an array of four, or a
    // field type no control can show, gives an unbound binding and the result is false before the
    // control is looked at.
    const TtvBinding Binding = Spec.Field->Bind(Prefs, Spec.Index1, Spec.Index2, Spec.Index3);
    if (!Binding.IsBound())
        return false;
    if (auto* Check = qobject_cast<TtvCheckBox*>(Control)) {
        Check->Setup(Binding, TV_DEFAULT_VALUE);
        return true;
    }
    if (auto* Combo = qobject_cast<TtvComboBox*>(Control)) {
        Combo->Setup(Binding, TV_DEFAULT_VALUE);
        return true;
    }
    if (auto* Edit = qobject_cast<TtvEdit*>(Control)) {
        Edit->Setup(Binding, TV_DEFAULT_VALUE);
        return true;
    }
    // Reached by a widget that is none of the three kit types, for example a label whose row names
    // a field.
    return false;
}
