#pragma once
// The kit's splitter: it remembers the size of the control it resizes (ControlComp) in the
// layout file's "SplitterData" section, restores it when it is first painted and saves it at
// every move. The control's place in the splitter tells which edge it is aligned to: the first
// of a horizontal splitter is at the left, the last at the right, the first of a vertical one
// at the top, the last at the bottom. A control anywhere else (or not in the splitter) fills
// the space between, and nothing is remembered for it.

#include <QPointer>
#include <QSplitter>
#include <QString>

class TtvSplitter : public QSplitter {
    Q_OBJECT

public:
    explicit TtvSplitter(Qt::Orientation Orientation, QWidget* Parent = nullptr);
    explicit TtvSplitter(QWidget* Parent = nullptr);

    QWidget* ControlComp() const { return FControlComp; }
    void SetControlComp(QWidget* Control) { FControlComp = Control; }

    // The key suffix of ControlComp's edge (".Top", ".Bottom", ".Left", ".Right"); empty when
    // it has none.
    QString AlignmentSuffix() const;
    // Writes ControlComp's height (top, bottom) or width (left, right) into the layout file.
    void Save();
    // The saved size applied: done once the layout file has been read.
    bool IsSetup() const { return FSetup; }
    // The layout file keeps a size for ControlComp, which the first painting applies.
    bool HasSavedPlace() const;

protected:
    void paintEvent(QPaintEvent* Event) override;
    void resizeEvent(QResizeEvent* Event) override;

private:
    void SplitterOnPaint();
    void SplitterOnMoved();
    QString Key() const;
    // ControlComp's size across the splitter, and setting it with the rest going to the others.
    int ControlSize() const;
    void SetControlSize(int Size);

    bool FSetup = false;
    // The size ControlComp was left at (the saved one applied, or a drag): when the splitter
    // changes size (its window shown at another size, or resized), ControlComp gets it back as
    // far as the room allows and the others take the change, as a control aligned to an edge
    // does. 0: none, the splitter shares out the change as it does.
    int FKeptSize = 0;
    QPointer<QWidget> FControlComp;
};
