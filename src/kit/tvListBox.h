#pragma once
// The kit's list boxes: an append-and-scroll list for running logs, and a check list whose
// disabled items are drawn grey.

#include <QListWidget>

class TtvListBox : public QListWidget {
    Q_OBJECT

public:
    explicit TtvListBox(QWidget* Parent = nullptr);

    // Appends the text; once the list is full the new item is kept the last one in view.
    void AddItemAndScroll(const QString& Text);
    // The position (from 0) of the first item in view.
    int TopIndex() const;
};

// Items carry a check box; a disabled item (or box) shows its text grey and cannot be checked.
class TtvCheckListBox : public QListWidget {
    Q_OBJECT

public:
    explicit TtvCheckListBox(QWidget* Parent = nullptr);

    void AddItem(const QString& Text, bool Checked = false);
    bool Checked(int Index) const;
    void SetChecked(int Index, bool Checked);
    bool ItemEnabled(int Index) const;
    void SetItemEnabled(int Index, bool Enabled);
};
