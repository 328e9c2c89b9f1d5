#pragma once
// The overview of what the program is set up with right now: version, meeting and classes,
// sorting rules, folders, loaded files, view settings and the race monitor feed. The lines come
// from SettingsOverviewLines; the window only lays them out in its grid.

#include "kit/tvFormScreen.h"

#include <QList>
#include <QPointer>
#include <QString>

class QPushButton;
class TtvStringGrid;

// One line of the overview; Heading is set on the first line of each section only.
struct TOverviewLine {
    QString Heading;
    QString Text;
    bool operator==(const TOverviewLine&) const = default;
};

// The overview's lines, in order, from the live settings and the loaded meeting.
QList<TOverviewLine> SettingsOverviewLines();

// The race row line of the meeting section: classes, heats, finals, start method and sorting.
QString OverviewRaceRowText(int Row);

class TOverviewForm : public TtvFormScreen {
    Q_OBJECT

public:
    explicit TOverviewForm(QWidget* Parent = nullptr);

    // Empties the grid and fills it with Lines, one row each below the empty header row.
    void FillGrid(const QList<TOverviewLine>& Lines);
    TtvStringGrid* Grid() const { return OverviewStringGrid; }
    QPushButton* SendLog() const { return SendLogButton; }
    // The heading column at 125 pixels, the lines' column the rest of the grid's width.
    void SizeColumns();

protected:
    void FormClose(TCloseAction& Action) override;
    void resizeEvent(QResizeEvent* Event) override;

private:
    TtvStringGrid* OverviewStringGrid = nullptr;
    QPushButton* SendLogButton = nullptr;
    QPushButton* CloseButton = nullptr;
};

// The open overview; null when none is open.
extern QPointer<TOverviewForm> OverviewForm;

// Opens the overview (or takes the open one) and fills it anew.
void ShowSettingsOverview();
