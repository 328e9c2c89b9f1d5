#pragma once
// The control bar: a strip along one edge of a window in which the kit's tool bars dock. Each
// docked bar stands at its own place inside it (the place the layout file keeps), the strip
// grows to hold them, and a press on its free space starts a drag of the bar under it.
//
// A window lays the strip out as it likes; HostControlBar puts it into one of a QMainWindow's
// tool-bar areas, stretched along that edge.

#include "kit/tvLogRoutine.h"
#include "platform/GraphicsQt.h"

#include <QFrame>
#include <QList>
#include <QPointer>

class QMainWindow;
class QToolBar;
class TtvToolbar;

inline constexpr TColor ControlBarColour = clBtnFace;
inline constexpr int ControlBarMinSize = 5;

enum TControlBarAlign { cbAlignTop, cbAlignBottom, cbAlignLeft, cbAlignRight };

class TtvControlBar : public QFrame {
    Q_OBJECT

public:
    explicit TtvControlBar(QWidget* Parent = nullptr, TControlBarAlign Align = cbAlignTop);

    TControlBarAlign Align() const { return FAlign; }
    void SetAlign(TControlBarAlign Value);
    // Aligned left or right: bars docked here stand upright.
    bool IsVertical() const { return FAlign == cbAlignLeft || FAlign == cbAlignRight; }

    // The first making of the window: Recreate, once.
    void CreateWnd();
    // Restores every bar it holds and places them at their saved places.
    void Recreate();
    void ControlBarResize(QObject* Sender);
    // Keeps its bars inside it and grows or shrinks to hold them (never below ControlBarMinSize
    // across).
    void AdjustToBars();
    // Moves Bar, docked here, inside the strip where part of it stood out of reach: a bar dropped
    // with its corner before the strip's start (taken far from its left end) or past its end.
    void KeepBarInReach(TtvToolbar* Bar);
    // Accepting bars dropped on it; a drag leaving it turns it back on.
    bool DockSite() const { return FDockSite; }
    void SetDockSite(bool Value) { FDockSite = Value; }

    // The tool bars docked here, in child order.
    QList<TtvToolbar*> Bars() const;

    // A panel that stands in a horizontal strip beside its bars (a window docked into it): Left
    // from the strip's start, or further right beside the bars. The strip never grows past its
    // window for it: where the room ends the panel stands at the strip's end and the bars take
    // rows in the room before it (Gap pixels clear of it). nullptr: no panel.
    void DockPanel(QWidget* Panel, int Left, int Gap);
    QWidget* DockedPanel() const { return FPanel; }
    // Places the panel and gives each bar its room along the strip's width.
    void ArrangeAlong();

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void showEvent(QShowEvent* Event) override;
    void resizeEvent(QResizeEvent* Event) override;
    void mousePressEvent(QMouseEvent* Event) override;

private:
    QSize BarsExtent() const;
    // Where Bar stands inside the strip: never before its start, and with AlongToo at least its
    // widest button before the strip's far end (once the strip shows and has a length).
    QPoint PlaceInside(const TtvToolbar* Bar, bool AlongToo) const;

    TControlBarAlign FAlign;
    QPointer<QWidget> FPanel;
    int FPanelLeft = 0;
    int FPanelGap = 0;
    bool FArranging = false;
    bool FCreateWndDone = false;
    bool FDockSite = true;
};

// The log routine of this unit; unset, the unit writes nothing.
extern TUnitLog ControlBarLog;
inline void SetControlBarLogRoutine(TLogRoutine Routine) { ControlBarLog.Set(Routine); }

// The order in which a control bar places saved bars, given their saved (TopX, TopY): the
// greatest TopY first, among equal TopY the greatest TopX, counting only places after (0, 0);
// the others keep the place the control bar gives them and are not in the list.
QList<int> ControlBarPlacementOrder(const QList<QPoint>& SavedTopLefts);

// Puts Bar into Area of Form inside a fixed holder that stretches it along that edge; the
// holder is returned.
QToolBar* HostControlBar(QMainWindow* Form, Qt::ToolBarArea Area, TtvControlBar* Bar);
