/*
 * Fetches the list of online meetings, shows those that match a prefix in a grid, and returns the
 * number of the one chosen. SelectOnlineEntriesMeeting drives it: it fills the shared
 * OnlineMeetings tables first, because the dialog's constructor reads them to build its rows.
 * Since the prefix can leave meetings out, FMeetings links each grid row to its meeting number.
 * Meeting numbers start at 1, and -1 stands for no usable choice.
 */
#include "setup/OnlineEntriesMeetingForm.h"

#include "kit/tvDialogs.h"
#include "kit/tvLog.h"
#include "kit/tvStringGrid.h"
#include "kit/tvWaitBox.h"
#include "setup/OnlineEntries.h"
#include "setup/OnlineEntriesServer.h"

#include <QFontMetrics>
#include <QLabel>
#include <QPushButton>
#include <memory>

namespace {
constexpr int OnlineEntriesMeetingFormMargin = 10;
constexpr int OnlineEntriesMeetingFormWidth = 580;
constexpr int OnlineEntriesMeetingGridHeight = 450;
constexpr int CodeWidth = 200;
constexpr int DateWidth = 80;
const QColor CurrentRowColour(255, 170, 170);
const QColor ClosedTextColour(128, 128, 128);
}  // namespace

TWhatOnlineEntriesMeetingForm::TWhatOnlineEntriesMeetingForm(const QString& Restriction, QObject* AOwner)
    : TCustomDialogForm(AOwner)
{
    setObjectName(QStringLiteral("WhatOnlineEntriesMeetingForm"));
    setWindowTitle(QStringLiteral("Select Meeting"));
    SetIcon(IconQuestion);
    SetClientWidth(OnlineEntriesMeetingFormWidth);
    SetText(QStringLiteral("Select a meeting from the list below\r\n\r\n(grayed out meetings are \"Closed\")"));
    SetTopOfUserArea();

    auto* Grid = new TtvStringGrid(this);
    WhatMeetingStringGrid = Grid;
    Grid->setObjectName(QStringLiteral("WhatMeetingStringGrid"));
    Grid->setGeometry(OnlineEntriesMeetingFormMargin, TopOfUserArea, ClientWidth() - 2 * OnlineEntriesMeetingFormMargin, OnlineEntriesMeetingGridHeight);
    Grid->SetFixedCols(0);
    Grid->SetFixedRows(1);
    Grid->SetColCount(3);
    QFont GridFont(QStringLiteral("Arial"));
    GridFont.setPointSize(12);
    Grid->setFont(GridFont);
    Grid->SetDefaultRowHeight(15);
    Grid->SetShowSelectedRow(true);
    // The operator may widen a column; the widths are kept for the next time.
    Grid->SetOptions((Grid->Options() & ~goRangeSelect) | goColSizing);
    Grid->SetControlOwnColumnWidths(true);
    // Made now, the grid takes the program's font and rows tall enough for it, so the columns
    // below are measured in the font the cells are drawn with.
    Grid->HandleNeeded();
    // An empty restriction matches every meeting, and the comparison is case-sensitive. If only
    // meetings 2 and 5 match, FMeetings holds 2 and 5, and grid row 2 stands for meeting 5.
    for (int m = 1; m <= OnlineMeetings.MeetingCount(); ++m)
        if (OnlineMeetings.MeetingName.GetValue(m).startsWith(Restriction))
            FMeetings.append(m);
    // Keeps one blank data row under the heading when nothing matches; ChosenMeeting answers -1
    // for that row.
    Grid->SetRowCount(1 + qMax(1, int(FMeetings.size())));
    Grid->SetRows(0, {QStringLiteral("Meeting Code"), QStringLiteral("Meeting Details"), QStringLiteral("Meeting Date")});
    for (int Row = 1; Row <= FMeetings.size(); ++Row) {
        const int m = FMeetings[Row - 1];
        QStringList Date;
        for (int n = 1; n <= 3; ++n)
            Date << OnlineMeetings.MeetingDate.GetValue(m, n);
        Grid->SetRows(Row, {OnlineMeetings.MeetingName.GetValue(m), OnlineMeetings.Details.GetValue(m), Date.join(QLatin1Char('/'))});
        if (OnlineMeetings.MeetingClosed.GetValue(m)) {
            // The mark on column 1 is the one the colour handler below tests, so it must stay set
            // there for the row to turn grey.
            Grid->SetCellFormat(1, Row, ClosedMeetingAttribute);
            Grid->SetCellFormat(2, Row, ClosedMeetingAttribute);
        }
    }
    // The date column holds the widest date or heading; the details take what is left.
    const QFontMetrics Metrics(Grid->font());
    int DateColWidth = DateWidth;
    // Starts at row 0 so that the heading is measured along with the dates; the result never falls
    // below DateWidth.
    for (int Row = 0; Row < Grid->RowCount(); ++Row)
        DateColWidth = qMax(DateColWidth, Metrics.horizontalAdvance(Grid->Cells(2, Row)) + 2 * GridOwnerDrawMargin + 2);
    const int GridClientWidth = Grid->width() - 2 * Grid->frameWidth();
    Grid->SetColWidths(0, CodeWidth);
    Grid->SetColWidths(2, DateColWidth);
    // With a client width of 580 the grid is 560 wide; a frame of 1 leaves 558, and a date column
    // of 80 gives the details 558 - 200 - 80 - 5 = 273.
    Grid->SetColWidths(1, GridClientWidth - CodeWidth - DateColWidth - 5);
    // Follows the calculated widths, which serve as the starting values for the widths the
    // operator has set.
    Grid->LoadColumnWidths();

    // A closed meeting is grey in every cell of its row; it can still be chosen.
    Grid->OnGetCellColor = [](TtvStringGrid* Sender, int Row, int, TGridDrawState, QBrush& Brush, QFont&, QColor& FontColor,
                              QChar&) {
        if (Row < Sender->FixedRows())
            return;
        // Background and text colour are set independently, so a closed meeting on the current row
        // shows grey text on the highlight.
        if (Row == Sender->Row())
            Brush = QBrush(CurrentRowColour);
        if (Sender->CellAttribute(1, Row) & ClosedMeetingAttribute)
            FontColor = ClosedTextColour;
    };
    connect(Grid, &QAbstractItemView::doubleClicked, this, [this] { SetModalResult(mrOk); });

    int Bottom = TopOfUserArea + OnlineEntriesMeetingGridHeight;
    LimitedLabel = new QLabel(QStringLiteral("Display limited: ") + Restriction, this);
    LimitedLabel->setObjectName(QStringLiteral("LimitedLabel"));
    LimitedLabel->setVisible(!Restriction.isEmpty());
    // Room for the label is added only when it shows. With a grid top of 100 and a label 16 high,
    // the buttons start from 586, or from 560 without it.
    if (!Restriction.isEmpty()) {
        LimitedLabel->setGeometry(OnlineEntriesMeetingFormMargin, Bottom + OnlineEntriesMeetingFormMargin, ClientWidth() - 2 * OnlineEntriesMeetingFormMargin, LimitedLabel->sizeHint().height());
        Bottom += OnlineEntriesMeetingFormMargin + LimitedLabel->sizeHint().height();
    }
    TopOfUserArea = uint16_t(Bottom + OnlineEntriesMeetingFormMargin);
    OKButton->show();
    CancelButton->show();
    PositionButtonsAndSize();
}

// Turns the grid row back into a meeting number. The heading, the blank row of an empty list and
// no selection at all give -1.
int TWhatOnlineEntriesMeetingForm::ChosenMeeting() const
{
    const int Row = WhatMeetingStringGrid->Row();
    return Row >= 1 && Row <= FMeetings.size() ? FMeetings[Row - 1] : -1;
}

int SelectOnlineEntriesMeeting(TtvFTP& FTP, const QString& Restriction)
{
    LogEnter(QStringLiteral("SelectOnlineEntriesMeeting"));
    {
        // The inner block ends the wait box before the selection dialog opens.
        TWaitBox Wait(QStringLiteral("Obtaining meetings..."));
        if (!FetchOnlineMeetingList(FTP, [&](const QString& Text) { Wait.SetText(Text); }))
            return -1;
    }
    const auto Form = std::make_unique<TWhatOnlineEntriesMeetingForm>(Restriction);
    // The unique_ptr owns the dialog and ChosenMeeting is read after it closes, so closing must
    // not free it.
    Form->SetFreeOnClose(false);
    if (Form->ShowModal() != mrOk)
        return -1;
    const int Meeting = Form->ChosenMeeting();
    if (Meeting < 1)
        return -1;
    const QString Code = OnlineMeetings.MeetingName.GetValue(Meeting);
    // Checked here so that a returned meeting always has a local file name for the caller to
    // download to.
    if (OnlineEntriesLocalFile(Code).isEmpty()) {
        PopupError(QStringLiteral("The meeting code \"") + Code +
                   QStringLiteral("\" cannot be used as a file name; this meeting cannot be imported."));
        return -1;
    }
    return Meeting;
}
