#pragma once
// The generic preference page: a window that is never shown itself. Its whole content is one
// client-aligned scroll box, HolderPanel, with a title panel at the top and the page's controls
// below it in the order of its table, each bound to its field of the record the page edits. The
// Preferences window borrows HolderPanel while the page is shown. A page opened with the user
// flag (for the View Copy window) edits ViewPreferences and lets nobody change a value; any
// other page edits LocalPreferences. Pages with logic of their own derive from this class.

#include "kit/tvFormScreen.h"
#include "kit/tvLabel.h"
#include "preferences/PreferencePageTable.h"

#include <QList>
#include <QPointer>
#include <QScrollArea>
#include <functional>

class QPushButton;
class TPreferences;
class TtvPanel;

// The scroll box a page lends to the window. The controls on it count their changes on the page
// and ask the page whether they are read-only, wherever the box is shown.
class TPreferencePageHolder : public QScrollArea, public TtvChangeSink {
    Q_OBJECT

public:
    explicit TPreferencePageHolder(TtvFormScreen* Page);
    void ControlChanged(QWidget* Control) override;
    bool ControlsReadOnly() const override;

private:
    QPointer<TtvFormScreen> FPage;
};

// A caption that opens another page when clicked.
class TPreferenceLinkLabel : public TtvLabel {
    Q_OBJECT

public:
    TPreferenceLinkLabel(const QString& Caption, uint8_t Target, QWidget* Parent);
    uint8_t Target() const { return FTarget; }
    // What a click does: asks the Preferences window for the target page.
    void Click();

protected:
    void mouseReleaseEvent(QMouseEvent* Event) override;

private:
    uint8_t FTarget;
};

class TPreferencePageForm : public TtvFormScreen {
    Q_OBJECT

public:
    explicit TPreferencePageForm(const TPrefPageSpec& Spec);
    ~TPreferencePageForm() override;

    uint8_t PageId() const { return FSpec.PageId; }
    const TPrefPageSpec& Spec() const { return FSpec; }
    // The variable that holds the record the page edits.
    TPreferences** PreferenceVariable = nullptr;
    // The record itself; the page is only made while it exists.
    TPreferences& Prefs() const { return **PreferenceVariable; }

    TPreferencePageHolder* HolderPanel() const { return FHolderPanel; }
    // A page shown as a dialog of its own: Buttons leave the scrolled page for a row below it,
    // so that they stay in sight however long the page is.
    void KeepButtonsBelowPage(const QList<QPushButton*>& Buttons);
    TtvPanel* TopPanel() const { return FTopPanel; }
    // The controls made from the table, in its order (a label made for an edit's caption is not
    // among them).
    const QList<QWidget*>& TableControls() const { return FControls; }
    // The caption beside each control of TableControls (null where it has none).
    const QList<QWidget*>& TableCaptions() const { return FCaptions; }
    // The control of that component name; null when there is none.
    QWidget* FindControl(const QString& Name) const;
    // Every named widget on the page in the order it was made (depth first), the top panel
    // first: what the search index and Multi Edit count and look up by name. Widgets Qt makes
    // inside its own controls are not among them.
    QList<QWidget*> Components() const;
    // The component of that name among Components(); null when there is none.
    QWidget* FindComponent(const QString& Name) const;

    // Whether the page reports changes, as the window asks it: its bound controls changed a value,
    // or the page itself marked a change. A page with values of its own may say more.
    virtual bool PageReportsChanges() const { return GetFormHasChanged(); }
    // Whether the page changed the set being edited (its bound controls, or OwnChange of a value
    // it keeps itself): a page of the View Copy window or of Multi Edit's work window changes
    // another set, saved or dropped on its own, and never counts for the edited one.
    bool ChangedEditedSet(bool OwnChange = false) const { return !UserBoolean() && (OwnChange || GetFormHasChanged()); }

    // Binds every control of the table again to the record, as the page's creation did.
    void BindControls();

    // Pages made since the program started: a shown page that is not made again leaves it alone.
    static int CreatedCount();

protected:
    // Points PreferenceVariable, builds the controls and binds them; then PageCreated.
    void FormCreate() override;
    // Copies back what no control binds, sets the page-change flag when the page reports
    // changes and frees the page.
    void FormClose(TCloseAction& Action) override;
    // A page's own work after its controls are bound, and its values that no control binds,
    // copied back into the record when it closes.
    virtual void PageCreated() {}
    virtual void CopyBackUnbound() {}

private:
    void BuildControls();
    void ApplyVisibility();

    TPrefPageSpec FSpec;
    TPreferencePageHolder* FHolderPanel = nullptr;
    TtvPanel* FTopPanel = nullptr;
    QList<QWidget*> FControls;
    // The captions beside edits and combo boxes, hidden with their control.
    QList<QWidget*> FCaptions;
};

// Binds Control, a kit control made for Spec, to its field of Prefs with TV_DEFAULT_VALUE.
// False when the control is not bound (a field that no control of this kind can show).
bool BindPreferenceControl(QWidget* Control, const TPrefControl& Spec, TPreferences& Prefs);
