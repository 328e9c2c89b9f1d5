#include "results/RenumberList.h"

#include "kit/tvDialogs.h"
#include "kit/tvExceptions.h"
#include "kit/tvLog.h"
#include "kit/tvModalResult.h"
#include "kit/tvStringGrid.h"
#include "kit/tvTextFile.h"
#include "kit/tvUtilities.h"
#include "model/BackupDataArea.h"
#include "model/InstallationFolders.h"
#include "model/Rollback.h"

#include <QFile>
#include <QFileInfo>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>
#include <algorithm>

QPointer<TRenumberListForm> RenumberListForm;

namespace {

constexpr uint16_t HighestFileNumber = 99;
constexpr int PanelMargin = 10;

bool IsRenumberedKind(QChar Kind)
{
    return Kind == QChar(ROLLBACK_DATABASE) || Kind == QChar(ROLLBACK_POINT_SCORE) || Kind == QChar(ROLLBACK_FASTEST_TIMES);
}

QString ReadDescription(const QString& FileName, QChar Kind)
{
    TTextFile File;
    try {
        File.OpenRead(FileName);
        const QString Line = File.ReadLine();
        const QString Version = Line.mid(Line.indexOf(QLatin1Char(':')) + 1);
        for (int i = GetDescriptionLineOffset(Version, Kind); i > 0; --i)
            File.ReadLine();
        return File.ReadLine();
    } catch (const EInOutError&) {
        return QString();
    }
}

// Moves From to To; with ReplaceOld a file already at To goes first (only a stale copy in the
// temporary folder may be replaced). A failure is reported and answered false.
bool MoveFile(const QString& From, const QString& To, bool ReplaceOld)
{
    if (ReplaceOld && QFile::exists(To))
        QFile::remove(To);
    if (QFile::rename(From, To))
        return true;
    PopupError(QStringLiteral("Error renaming ") + From + QStringLiteral(" to ") + To);
    return false;
}

} // namespace

QString RenumberListCaption(QChar Kind)
{
    switch (Kind.unicode()) {
    case ROLLBACK_DATABASE:
        return QStringLiteral("Renumber Database Files");
    case ROLLBACK_POINT_SCORE:
        return QStringLiteral("Renumber Driver Point Score #1");
    case ROLLBACK_FASTEST_TIMES:
        return QStringLiteral("Renumber Track RecordsPBs");
    default:
        return QString();
    }
}

QString RenumberFileName(QChar Kind, uint16_t Number)
{
    return IsRenumberedKind(Kind) ? BackupSourceFile(Kind, NumberToFileCode(Number)) : QString();
}

QList<TRenumberItem> RenumberListItems(QChar Kind)
{
    QList<TRenumberItem> Items;
    if (!IsRenumberedKind(Kind))
        return Items;
    for (uint16_t i = 1; i <= HighestFileNumber; ++i) {
        const QString Name = RenumberFileName(Kind, i);
        if (QFileInfo(Name).isFile())
            Items << TRenumberItem{i, ReadDescription(Name, Kind)};
    }
    return Items;
}

void RenumberFiles(QChar Kind, const QList<uint16_t>& Order)
{
    LogEnter(QStringLiteral("RenumberFiles"));
    if (IsRenumberedKind(Kind)) {
        const auto Parked = [](const QString& Name) { return JoinPath(TempFiles, QFileInfo(Name).fileName()); };
        // Every file is parked first. A file that cannot be parked would stay where another may
        // be renumbered onto it: then the parked ones go back and nothing is renumbered.
        QList<uint16_t> ParkedNumbers;
        for (const uint16_t Number : Order) {
            const QString Name = RenumberFileName(Kind, Number);
            if (!MoveFile(Name, Parked(Name), true) && QFile::exists(Name)) {
                for (const uint16_t Back : ParkedNumbers)
                    MoveFile(Parked(RenumberFileName(Kind, Back)), RenumberFileName(Kind, Back), false);
                LogExit(QStringLiteral("RenumberFiles"));
                return;
            }
            ParkedNumbers << Number;
        }
        for (int p = 0; p < Order.size(); ++p) {
            const QString From = Parked(RenumberFileName(Kind, Order[p]));
            const QString To = RenumberFileName(Kind, uint16_t(p + 1));
            LogText(QStringLiteral("RenumberFiles"), From + QStringLiteral(" -> ") + To);
            MoveFile(From, To, false);
        }
    }
    LogExit(QStringLiteral("RenumberFiles"));
}

void RenumberList(QChar Kind)
{
    LogEnter(QStringLiteral("RenumberList"));
    CreateForm(RenumberListForm, false, false, false);
    TRenumberListForm* Form = RenumberListForm;
    Form->setWindowTitle(RenumberListCaption(Kind));
    Form->SetItems(RenumberListItems(Kind));
    if (Form->ShowModal() == mrOk)
        RenumberFiles(Kind, Form->Order());
    Form->deleteLater();
    RenumberListForm = nullptr;
    LogExit(QStringLiteral("RenumberList"));
}

TRenumberListForm::TRenumberListForm()
{
    setObjectName(QStringLiteral("RenumberListForm"));
    auto* Central = new QWidget(this);
    auto* Layout = new QVBoxLayout(Central);
    Layout->setContentsMargins(PanelMargin, PanelMargin, PanelMargin, PanelMargin);
    InfoPanel = new QLabel(QStringLiteral("Drag each item by its number in the first column to its new place, then click OK."),
                           Central);
    InfoPanel->setObjectName(QStringLiteral("InfoPanel"));
    InfoPanel->setWordWrap(true);
    InfoPanel->setFrameShape(QFrame::Panel);
    InfoPanel->setFrameShadow(QFrame::Sunken);
    InfoPanel->setMargin(4);
    Layout->addWidget(InfoPanel);

    ItemsStringGrid = new TtvStringGrid(Central);
    ItemsStringGrid->setObjectName(QStringLiteral("ItemsStringGrid"));
    ItemsStringGrid->SetColCount(2);
    ItemsStringGrid->SetFixedRows(0);
    ItemsStringGrid->SetFixedCols(1);
    ItemsStringGrid->SetRowCount(0);
    ItemsStringGrid->OnMouseDown = [](TtvStringGrid* Sender, Qt::MouseButton Button, Qt::KeyboardModifiers, int X, int Y) {
        if (Button == Qt::LeftButton)
            Sender->SetupRowMoving(X, Y);
    };
    ItemsStringGrid->OnRowMoved = [this](TtvStringGrid* Sender, int From, int To) {
        if (Sender)
            MoveItem(From, To);
    };
    Layout->addWidget(ItemsStringGrid, 1);

    auto* Buttons = new QHBoxLayout;
    Buttons->addStretch(1);
    FOkButton = new QPushButton(QStringLiteral("OK"), Central);
    FOkButton->setObjectName(QStringLiteral("OKButton"));
    FOkButton->setDefault(true);
    FCancelButton = new QPushButton(QStringLiteral("Cancel"), Central);
    FCancelButton->setObjectName(QStringLiteral("CancelButton"));
    Buttons->addWidget(FOkButton);
    Buttons->addWidget(FCancelButton);
    Layout->addLayout(Buttons);
    setCentralWidget(Central);
    resize(420, 360);

    connect(FOkButton, &QPushButton::clicked, this, [this] { SetModalResult(mrOk); });
    connect(FCancelButton, &QPushButton::clicked, this, [this] { SetModalResult(mrCancel); });
}

void TRenumberListForm::SetItems(const QList<TRenumberItem>& Items)
{
    ItemsStringGrid->SetRowCount(int(Items.size()));
    ItemsStringGrid->SetRows(0, QStringList());
    for (int Row = 0; Row < Items.size(); ++Row) {
        ItemsStringGrid->SetCells(0, Row, QString::number(Items[Row].Number));
        ItemsStringGrid->SetCells(1, Row, Items[Row].Description);
    }
    FitColumns();
}

QList<uint16_t> TRenumberListForm::Order() const
{
    QList<uint16_t> Numbers;
    // The grid keeps one empty row when there is no file.
    for (int Row = 0; Row < ItemsStringGrid->RowCount(); ++Row) {
        if (!ItemsStringGrid->Cells(0, Row).isEmpty())
            Numbers << uint16_t(ItemsStringGrid->Cells(0, Row).toUInt());
    }
    return Numbers;
}

void TRenumberListForm::MoveItem(int From, int To)
{
    const int Rows = ItemsStringGrid->RowCount();
    if (From < 0 || From >= Rows || To < 0 || To >= Rows || From == To)
        return;
    const QStringList Moved = ItemsStringGrid->Rows(From);
    const int Step = To > From ? 1 : -1;
    for (int Row = From; Row != To; Row += Step)
        ItemsStringGrid->SetRows(Row, ItemsStringGrid->Rows(Row + Step));
    ItemsStringGrid->SetRows(To, Moved);
}

void TRenumberListForm::resizeEvent(QResizeEvent* Event)
{
    TtvFormScreen::resizeEvent(Event);
    FitColumns();
}

void TRenumberListForm::FitColumns()
{
    const int Numbers = QFontMetrics(ItemsStringGrid->font()).horizontalAdvance(QStringLiteral("XXX"));
    ItemsStringGrid->SetColWidths(0, Numbers);
    ItemsStringGrid->SetColWidths(1, std::max(0, ItemsStringGrid->viewport()->width() - 1));
}
