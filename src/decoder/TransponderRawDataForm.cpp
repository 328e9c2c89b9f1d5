/*
 * Shows the raw bytes going to and from the decoder as rows of a grid. FormCreate registers a
 * callback in RawDataView; each record is made into a row on the calling thread and then passed to
 * the form's thread, where AddRow appends it. The destructor removes the callback again.
 */
#include "decoder/TransponderRawDataForm.h"

#include "decoder/BinaryProtocol.h"
#include "decoder/TransponderThread.h"
#include "kit/tvClock.h"
#include "kit/tvStringGrid.h"

#include <QMetaObject>

QPointer<TTransponderRawDataForm> TransponderRawDataForm;

namespace {

// The last column takes the client width less the others and room for the scroll bar.
constexpr int TIME_WIDTH = 60;
constexpr int DIRECTION_WIDTH = 70;
constexpr int DATA_WIDTH = 150;
constexpr int SCROLL_BAR_ROOM = 18;

} // namespace

QStringList RawDataRow(bool Written, const QByteArray& Data)
{
    // The time is taken when the row is built, so it does not include any wait for the form's
    // thread.
    return {NowTime().toString(QStringLiteral("hh:mm:ss")), Written ? QStringLiteral("Writing") : QStringLiteral("Reading"),
            QString::fromLatin1(Data), DataToHex(Data)};
}

TTransponderRawDataForm::TTransponderRawDataForm()
{
    setObjectName(QStringLiteral("TransponderRawDataForm"));
    setWindowTitle(QStringLiteral("Transponder Raw Data"));
    RawDataStringGrid = new TtvStringGrid(this);
    RawDataStringGrid->setObjectName(QStringLiteral("RawDataStringGrid"));
    setCentralWidget(RawDataStringGrid);
    resize(640, 360);
}

// The callback is removed so that records no longer reach for a form that is gone.
TTransponderRawDataForm::~TTransponderRawDataForm() { RawDataView.Set(nullptr); }

void TTransponderRawDataForm::FormCreate()
{
    RawDataStringGrid->SetColCount(4);
    RawDataStringGrid->SetRowCount(2);
    RawDataStringGrid->SetFixedRows(1);
    RawDataStringGrid->SetFixedCols(0);
    RawDataStringGrid->SetRows(0, {QStringLiteral("Time"), QStringLiteral("Read/Write"), QStringLiteral("Raw Data"),
                                   QStringLiteral("Raw Data in Hex")});
    SetWidths();
    // Rows come from the reader thread too: each is built there and added here.
    QPointer<TTransponderRawDataForm> Self(this);
    RawDataView.Set([Self](const QByteArray& Bytes, bool Written) {
        const QStringList Row = RawDataRow(Written, Bytes);
        // The pointer is tested again inside the call, because the form may be closed while the
        // row waits.
        if (Self)
            QMetaObject::invokeMethod(Self.data(), [Self, Row] {
                if (Self)
                    Self->AddRow(Row);
            });
    });
}

// Closing destroys the form, and with that ends the recording.
void TTransponderRawDataForm::FormClose(TCloseAction& Action) { Action = caFree; }

void TTransponderRawDataForm::resizeEvent(QResizeEvent* Event)
{
    TtvFormScreen::resizeEvent(Event);
    SetWidths();
}

void TTransponderRawDataForm::SetWidths()
{
    RawDataStringGrid->SetColWidths(0, TIME_WIDTH);
    RawDataStringGrid->SetColWidths(1, DIRECTION_WIDTH);
    RawDataStringGrid->SetColWidths(2, DATA_WIDTH);
    // At a width of 640 the last column gets 640 - 60 - 70 - 150 - 18 = 342; in a narrow window it
    // stays at 150.
    RawDataStringGrid->SetColWidths(3, std::max(DATA_WIDTH, width() - TIME_WIDTH - DIRECTION_WIDTH - DATA_WIDTH - SCROLL_BAR_ROOM));
}

void TTransponderRawDataForm::AddRow(const QStringList& Row)
{
    // The first data row stands empty until the first record.
    int Target = RawDataStringGrid->RowCount() - 1;
    // The time cell tells whether a row is in use, since RawDataRow always fills it.
    if (!RawDataStringGrid->Cells(0, Target).isEmpty()) {
        RawDataStringGrid->SetRowCount(RawDataStringGrid->RowCount() + 1);
        Target = RawDataStringGrid->RowCount() - 1;
    }
    RawDataStringGrid->SetRows(Target, Row);
    RawDataStringGrid->SetRow(Target);
    RawDataStringGrid->scrollToBottom();
}

void ShowTransponderRawData()
{
    TTransponderRawDataForm* Form = CreateForm(TransponderRawDataForm, true, false, false);
    Form->show();
    Form->raise();
}
