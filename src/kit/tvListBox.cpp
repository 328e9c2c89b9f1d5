/*
 * Two list widgets: one appends lines and scrolls by whole items to keep the newest in view, the
 * other keeps check marks and enabled states in its items, reached by row.
 */
#include "kit/tvListBox.h"

#include <QScrollBar>

TtvListBox::TtvListBox(QWidget* Parent) : QListWidget(Parent)
{
    // The scroll value then counts items, not pixels; AddItemAndScroll and TopIndex both rely on
    // that.
    setVerticalScrollMode(QAbstractItemView::ScrollPerItem);
}

void TtvListBox::AddItemAndScroll(const QString& Text)
{
    addItem(Text);
    // The view lays its items out later; the scroll range must know the new one now.
    doItemsLayout();
    const int ItemHeight = sizeHintForRow(0);
    if (ItemHeight <= 0)
        return;
    // Rounded down, with the first row's height taken for every row: 100 pixels at 16 each hold 6,
    // so 10 items scroll to 4.
    const int WholeItems = viewport()->height() / ItemHeight;
    // Scrolling is by whole items, so the scroll value is the first item in view.
    if (WholeItems > 0 && count() >= WholeItems)
        verticalScrollBar()->setValue(count() - WholeItems);
    viewport()->update();
}

int TtvListBox::TopIndex() const { return verticalScrollBar()->value(); }

TtvCheckListBox::TtvCheckListBox(QWidget* Parent) : QListWidget(Parent) {}

void TtvCheckListBox::AddItem(const QString& Text, bool Checked)
{
    auto* Item = new QListWidgetItem(Text, this);
    Item->setFlags(Item->flags() | Qt::ItemIsUserCheckable);
    Item->setCheckState(Checked ? Qt::Checked : Qt::Unchecked);
}

bool TtvCheckListBox::Checked(int Index) const
{
    // An index outside the list gives null, which reads as unchecked.
    const QListWidgetItem* Item = item(Index);
    return Item && Item->checkState() == Qt::Checked;
}

void TtvCheckListBox::SetChecked(int Index, bool Checked)
{
    if (QListWidgetItem* Item = item(Index))
        Item->setCheckState(Checked ? Qt::Checked : Qt::Unchecked);
}

bool TtvCheckListBox::ItemEnabled(int Index) const
{
    const QListWidgetItem* Item = item(Index);
    return Item && (Item->flags() & Qt::ItemIsEnabled);
}

void TtvCheckListBox::SetItemEnabled(int Index, bool Enabled)
{
    // Only the enabled bit changes, so the check mark outlasts disabling.
    if (QListWidgetItem* Item = item(Index))
        Item->setFlags(Enabled ? Item->flags() | Qt::ItemIsEnabled : Item->flags() & ~Qt::ItemIsEnabled);
}
