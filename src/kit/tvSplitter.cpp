/*
 * Carries one child's size from the layout file to the screen and back. The first paint that finds
 * a layout file name reads the saved size and applies it, later resizes apply it again, and a drag
 * replaces and saves it. FKeptSize links these steps, so ControlComp has to be set before that
 * first paint.
 */
#include "kit/tvSplitter.h"

#include "kit/tvCommon.h"
#include "kit/tvFormScreen.h"
#include "kit/tvLayoutFile.h"

#include <QList>

#include <algorithm>

TtvSplitter::TtvSplitter(Qt::Orientation Orientation, QWidget* Parent) : QSplitter(Orientation, Parent)
{
    connect(this, &QSplitter::splitterMoved, this, [this] { SplitterOnMoved(); });
}

TtvSplitter::TtvSplitter(QWidget* Parent) : TtvSplitter(Qt::Horizontal, Parent) {}

// With at least two children, an index of -1 (not in the splitter) matches neither edge and ends
// in the empty suffix.
QString TtvSplitter::AlignmentSuffix() const
{
    if (!FControlComp || count() < 2)
        return QString();
    const int Index = indexOf(FControlComp);
    const bool Horizontal = orientation() == Qt::Horizontal;
    if (Index == 0)
        return Horizontal ? QStringLiteral(".Left") : QStringLiteral(".Top");
    if (Index == count() - 1)
        return Horizontal ? QStringLiteral(".Right") : QStringLiteral(".Bottom");
    return QString();
}

// The first child of a horizontal splitter "Split" on form "Main" gives "Main.Split.Left"; at
// another edge it has a separate entry.
QString TtvSplitter::Key() const
{
    const TtvFormScreen* Form = OwnerForm(this);
    return (Form ? Form->objectName() : QString()) + QLatin1Char('.') + objectName() + AlignmentSuffix();
}

// Callers check FControlComp for null first.
int TtvSplitter::ControlSize() const
{
    return orientation() == Qt::Horizontal ? FControlComp->width() : FControlComp->height();
}

void TtvSplitter::SetControlSize(int Size)
{
    QList<int> Sizes = sizes();
    const int Index = indexOf(FControlComp);
    int Total = 0;
    for (int Each : Sizes)
        Total += Each;
    const int Others = int(Sizes.size()) - 1;
    if (Index < 0 || Others < 1)
        return;
    // The control takes its size; the others share what is left in their present proportions.
    const int Rest = std::max(Total - Size, 0);
    const int OldRest = Total - Sizes[Index];
    for (int i = 0; i < Sizes.size(); ++i) {
        if (i == Index)
            continue;
        // Sizes 200, 300, 500 with the first set to 400 leave 600 of the former 800, so the others
        // become 225 and 375. Others that were all 0 share equally, which also avoids dividing by
        // 0.
        Sizes[i] = OldRest > 0 ? int(qint64(Sizes[i]) * Rest / OldRest) : Rest / Others;
    }
    Sizes[Index] = Size;
    setSizes(Sizes);
}

bool TtvSplitter::HasSavedPlace() const
{
    if (!FControlComp || GetIniFileName().isEmpty() || AlignmentSuffix().isEmpty())
        return false;
    return uint16_t(ReadLayoutInteger(SplitterDataSection, Key(), 0)) != 0;
}

void TtvSplitter::paintEvent(QPaintEvent* Event)
{
    SplitterOnPaint();
    QSplitter::paintEvent(Event);
}

void TtvSplitter::SplitterOnPaint()
{
    if (FSetup || GetIniFileName().isEmpty())
        return;
    // Set even when nothing is saved, so the file is read once only.
    FSetup = true;
    const QString Suffix = AlignmentSuffix();
    const int Value = Suffix.isEmpty() ? 0 : uint16_t(ReadLayoutInteger(SplitterDataSection, Key(), 0));
    if (!FControlComp || Value == 0)
        return;
    SetControlSize(Value);
    // Keeps the size asked for, not the one reached, so a later, larger window can still grant it.
    FKeptSize = Value;
    TtvFormScreen* Form = OwnerForm(this);
    if (Form && Form->OnSetFormSize)
        Form->OnSetFormSize();
}

void TtvSplitter::resizeEvent(QResizeEvent* Event)
{
    QSplitter::resizeEvent(Event);
    if (FKeptSize > 0 && FControlComp && indexOf(FControlComp) >= 0 && ControlSize() != FKeptSize)
        SetControlSize(FKeptSize);
}

void TtvSplitter::SplitterOnMoved()
{
    // Without this, the next resize would undo the drag.
    if (FControlComp && !AlignmentSuffix().isEmpty())
        FKeptSize = ControlSize();
    Save();
}

void TtvSplitter::Save()
{
    if (GetIniFileName().isEmpty() || !FControlComp || AlignmentSuffix().isEmpty())
        return;
    WriteLayoutInteger(SplitterDataSection, Key(), ControlSize());
}
