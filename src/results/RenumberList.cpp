/*
 * Turns a list of old file numbers, set by dragging rows in a modal window, into file renames and
 * matching changes to the settings. That list links the stages: position p, from 0, holds the old
 * number that becomes p + 1. RenumberList shows the window, then moves the files, and changes the
 * settings only when every move succeeded, so that settings do not follow files that stayed. The
 * moves are worked out in full before the first one is made, which lets a failure be undone step
 * by step.
 */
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
#include "model/GlobalData.h"
#include "model/PreferenceFile.h"
#include "model/PreferenceSets.h"
#include "model/Preferences.h"
#include "model/Rollback.h"

#include <QEvent>
#include <QFile>
#include <QFileInfo>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>
#include <algorithm>

// As a QPointer this turns null by itself if the window is destroyed elsewhere.
QPointer<TRenumberListForm> RenumberListForm;

namespace {

// Both the end of the scan for files and the first number tried for rollback copies that need a
// new place.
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
        File.OpenRead(FileName, TFileKind::DataFile);
        const QString Line = File.ReadLine();
        // Without a colon indexOf gives -1, so the text from position 0, the whole line, counts as
        // the version.
        const QString Version = Line.mid(Line.indexOf(QLatin1Char(':')) + 1);
        for (int i = GetDescriptionLineOffset(Version, Kind); i > 0; --i)
            File.ReadLine();
        return File.ReadLine();
    } catch (const EInOutError&) {
        // A file that cannot be read gets an empty description but is still listed, so its number
        // takes part in the renumbering.
        return QString();
    }
}

// Moves From to To; with ReplaceOld a file already at To goes first (only a stale copy in the
// temporary folder may be replaced). A failure is reported and answered false.
bool MoveFile(const QString& From, const QString& To, bool ReplaceOld)
{
    if (ReplaceOld && QFile::exists(To))
        QFile::remove(To);
    // QFile::rename does not overwrite, so with ReplaceOld false a file already at To makes the
    // move fail and both files survive.
    if (QFile::rename(From, To))
        return true;
    PopupError(QStringLiteral("Error renaming ") + From + QStringLiteral(" to ") + To);
    return false;
}

// One point score's element of a per-number list, taken from another record's list.
template <class TList>
void CopyElement(const TList& From, int FromIndex, TList& To, int ToIndex)
{
    To.SetValue(ToIndex, From.GetValue(FromIndex));
}
// For this type the plain overload is preferred to the template, so a whole row is copied. The
// target row is cleared first so that none of its old values outlast the copy.
void CopyElement(const TResizeIntegerX2& From, int FromIndex, TResizeIntegerX2& To, int ToIndex)
{
    To.Clear(ToIndex);
    From.CopyTo(FromIndex, ToIndex, &To);
}
void CopyElement(const TResizeIntegerX3& From, int FromIndex, TResizeIntegerX3& To, int ToIndex)
{
    To.Clear(ToIndex);
    // Row 0 and the row at GetLength are both included.
    for (int Row = 0; Row <= From.GetLength(FromIndex); ++Row)
        From.CopyTo(FromIndex, Row, ToIndex, Row, &To);
}

// Every setting kept per point-score number.
template <class TVisit>
void ForEachPointScoreList(TPreferences& P, TVisit Visit)
{
    // Visit gets pointers to members, not the lists themselves, so one call can reach the same
    // list in several records. The lists differ in type, so the visitor has to be generic. A
    // per-number setting missing here would stay at its old number while its file moves.
    Visit(&TPreferences::AutoPrintDriverPScore);
    Visit(&TPreferences::DPSDrop);
    Visit(&TPreferences::DPSID2Disq);
    Visit(&TPreferences::DPSID2DisqEqual);
    Visit(&TPreferences::DPSMeetWth);
    Visit(&TPreferences::DPSMeetings);
    Visit(&TPreferences::DPSMth);
    Visit(&TPreferences::DPSNoPointsIfDns);
    Visit(&TPreferences::DPSPointsForQualifyingUse);
    Visit(&TPreferences::DpsPSMth);
    Visit(&TPreferences::DPSWInstonUse);
    Visit(&TPreferences::PointsAwardMethod);
    Visit(&TPreferences::SelectedDriverPScore);
    Visit(&TPreferences::UsePSPointsConsecutive);
    Visit(&TPreferences::DPSPointsByFinal);
    Visit(&TPreferences::DPSPointsForFinals);
    Visit(&TPreferences::DPSPointsForQualifying);
    Visit(&TPreferences::DPSWinstonPts);
    Visit(&TPreferences::DriverPScoreDropFromStart);
    Visit(&TPreferences::DriverPScoreWinstonPtsEachLead);
    Visit(&TPreferences::DriverPScoreWinstonPtsMostLead);
    Visit(&TPreferences::DPSExcluded);
    Visit(&TPreferences::DPSAwardFinalsSeparately);
    Visit(&TPreferences::DPSDisqualifyZeroID1);
    Visit(&TPreferences::DPSSkipDisqualify);
    (void)P;
}

// One file of a renumbering: a data file or one of its rollback copies.
struct TRenumberMove {
    QString From;
    QString To;
};

// Every file a renumbering moves. Each data file takes its rollback copies with it, so that its
// Rollback offers only copies made from it. Copies left by a file no longer there (a point
// score deleted) stay under their number unless a renumbered file takes that number; then they
// go to the highest number that is left with neither a file nor copies, apart from every file's
// own.
QList<TRenumberMove> RenumberMoves(QChar Kind, const QList<uint16_t>& Order)
{
    QList<TRenumberMove> Moves;
    // Looks on disk at the moment of the call, so the plan is right only while no file has been
    // moved yet.
    const auto Copies = [Kind](uint16_t Number) {
        QList<uint16_t> Found;
        for (uint16_t Copy = 1; Copy <= RollbackLimit(Kind); ++Copy)
            if (QFileInfo::exists(NumberedRollbackCopyFile(Kind, Number, Copy)))
                Found << Copy;
        return Found;
    };
    const auto MoveCopies = [&](uint16_t From, uint16_t To) {
        if (From == To)
            return;
        for (const uint16_t Copy : Copies(From))
            Moves << TRenumberMove{NumberedRollbackCopyFile(Kind, From, Copy), NumberedRollbackCopyFile(Kind, To, Copy)};
    };
    // Order {1, 4, 2} leaves file 1 alone and plans 4 to 2 and 2 to 3. The targets may still be
    // occupied at this point; RenumberFiles empties them before it fills any.
    for (int p = 0; p < Order.size(); ++p) {
        const uint16_t New = uint16_t(p + 1);
        if (Order[p] == New)
            continue;
        Moves << TRenumberMove{RenumberFileName(Kind, Order[p]), RenumberFileName(Kind, New)};
        MoveCopies(Order[p], New);
    }
    QList<uint16_t> Taken;  // numbers above the files' that keep copies of their own
    QList<uint16_t> Homeless;
    for (uint16_t Number = 1; Number <= HighestFileNumber; ++Number) {
        // Copies of a number in Order were planned above together with their file; what is left
        // here are copies without a file.
        if (Order.contains(Number) || Copies(Number).isEmpty())
            continue;
        // Numbers up to Order.size() will all have a file afterwards. With Order {1, 3}, file 3
        // becomes 2, so copies left under 2 must give way, while copies left under 7 can stay.
        if (Number <= Order.size())
            Homeless << Number;
        else
            Taken << Number;
    }
    uint16_t Free = HighestFileNumber;
    for (const uint16_t Number : Homeless) {
        // Goes down from 99 past the numbers that keep copies. In the example above the copies of
        // 2 go to 99, or to 98 if 99 has copies of its own. A number whose file moves down in this
        // run counts as free, because its own copies leave with it.
        while (Free > Order.size() && Taken.contains(Free))
            --Free;
        if (Free <= Order.size())
            break;  // every number in use: the clash stops the renumbering with every file kept
        MoveCopies(Number, Free);
        // Marks the number as used, so the next homeless set of copies goes to a lower one and the
        // two do not mix.
        Taken << Free;
    }
    return Moves;
}

// False for an empty list and for one that already reads 1, 2, 3 and so on, which lets the
// settings functions stop before they touch or save anything.
bool IsMoved(const QList<uint16_t>& Order)
{
    for (int p = 0; p < Order.size(); ++p)
        if (Order[p] != p + 1)
            return true;
    return false;
}

} // namespace

bool RenumberSettings(TPreferences& Settings, QChar Kind, const QList<uint16_t>& Order)
{
    if (!IsMoved(Order))
        return false;
    // A number not in Order keeps its value. With Order {4, 2}, 4 becomes 1, while 2 and 7 stay as
    // they are.
    const auto NewNumber = [&Order](uint16_t Old) {
        const qsizetype At = Order.indexOf(Old);
        return At < 0 ? Old : uint16_t(At + 1);
    };
    switch (Kind.unicode()) {
    case ROLLBACK_DATABASE: {
        const uint16_t New = NewNumber(Settings.SelectedDataBase);
        // Tells the caller whether the set needs saving: a set that selects a file whose number
        // did not change is not rewritten.
        const bool Changed = New != Settings.SelectedDataBase;
        Settings.SelectedDataBase = New;
        return Changed;
    }
    case ROLLBACK_FASTEST_TIMES: {
        const uint16_t New = NewNumber(Settings.SelectedTrackRecordsPBs);
        const bool Changed = New != Settings.SelectedTrackRecordsPBs;
        Settings.SelectedTrackRecordsPBs = New;
        return Changed;
    }
    case ROLLBACK_POINT_SCORE: {
        // Each list is read from a copy taken before any element moved; a number left without a
        // file takes the defaults, so nothing stays selected for a file that is gone.
        TPreferences Before;
        Settings.CopyTo(Before);
        const TPreferences Defaults;
        ForEachPointScoreList(Settings, [&](auto Member) {
            // With Order {2, 1}, element 1 takes old element 2 and element 2 takes old element 1.
            // Reading from Settings itself would give both the same value, as the first copy
            // overwrites what the second needs.
            for (int p = 0; p < Order.size(); ++p)
                if (Order[p] != p + 1)
                    CopyElement(Before.*Member, Order[p], Settings.*Member, p + 1);
            // An old number above Order.size() has given up its file. With Order {1, 3}, the
            // settings of 3 are now at 2 and element 3 goes back to the defaults.
            for (const uint16_t Old : Order)
                if (Old > Order.size())
                    CopyElement(Defaults.*Member, Old, Settings.*Member, Old);
        });
        return true;
    }
    default:
        return false;
    }
}

void RenumberSettingsInPreferenceSets(QChar Kind, const QList<uint16_t>& Order)
{
    if (!IsMoved(Order) || !LivePreferences)
        return;
    LogEnter(QStringLiteral("RenumberSettingsInPreferenceSets"));
    QStringList NotChanged;
    // The order of the conditions matters: the live settings are renumbered first and in every
    // case, then saved only if something changed and the current set is not the meeting's.
    if (RenumberSettings(*LivePreferences, Kind, Order) && CurrentPreferenceNumber != MeetingPreferenceSet
        && !SavePreferences())
        NotChanged << PreferenceFileName(CurrentPreferenceNumber);
    for (uint16_t Number = 0; Number <= 99; ++Number) {
        const QString FileName = PreferenceFileName(Number);
        // The current set was dealt with through the live settings. Renumbering its saved file
        // again would undo a swap: with Order {2, 1}, a selected 2 has become 1 and would turn
        // back into 2.
        if (Number == CurrentPreferenceNumber || !QFileInfo(FileName).isFile())
            continue;
        TPreferences Set;
        Set.LoadFromDisk(Number, false);
        if (!RenumberSettings(Set, Kind, Order))
            continue;
        // Asked only after the set proved to need a change, so a protected file that does not name
        // a moved number is not reported.
        if (PreferenceFileIsReadOnly(Number) || PreferenceSetSaveRefused(Number)) {
            NotChanged << FileName;
            continue;
        }
        try {
            Set.SaveToDisk(Number, [Number] { SaveRollbackFile(QChar(ROLLBACK_PREFERENCES), Number); });
        } catch (const EInOutError&) {
            // One set that fails is noted and the loop goes on, so the others still follow the
            // files.
            NotChanged << FileName;
        }
    }
    if (!NotChanged.isEmpty())
        PopupWarning(QStringLiteral("These Preference files could not be changed and still name the old numbers:\r\n")
                     + NotChanged.join(QStringLiteral("\r\n")));
    LogExit(QStringLiteral("RenumberSettingsInPreferenceSets"));
}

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
    // The empty name for other kinds keeps BackupSourceFile from being asked about a kind that is
    // not renumbered here.
    return IsRenumberedKind(Kind) ? BackupSourceFile(Kind, NumberToFileCode(Number)) : QString();
}

QList<TRenumberItem> RenumberListItems(QChar Kind)
{
    QList<TRenumberItem> Items;
    if (!IsRenumberedKind(Kind))
        return Items;
    // Ascending order matters: files 1, 2 and 5 left undragged give Order {1, 2, 5}, so OK alone
    // closes the gap by making 5 into 3.
    for (uint16_t i = 1; i <= HighestFileNumber; ++i) {
        const QString Name = RenumberFileName(Kind, i);
        if (QFileInfo(Name).isFile())
            Items << TRenumberItem{i, ReadDescription(Name, Kind)};
    }
    return Items;
}

bool RenumberFiles(QChar Kind, const QList<uint16_t>& Order)
{
    LogEnter(QStringLiteral("RenumberFiles"));
    if (!IsRenumberedKind(Kind)) {
        LogExit(QStringLiteral("RenumberFiles"));
        return false;
    }
    const QList<TRenumberMove> Moves = RenumberMoves(Kind, Order);
    // The parked name is the old file name, so two files of one run cannot meet in the temporary
    // folder, and the way back can be worked out from the move alone.
    const auto Parked = [](const TRenumberMove& Move) { return JoinPath(TempFiles, QFileInfo(Move.From).fileName()); };
    // Every file is parked first, then each is brought back under its new name. At the first
    // move that fails everything goes back where it was: going on could renumber another file
    // onto one that stayed, or leave a file parked where the next renumbering deletes it.
    int ParkedCount = 0;
    int PlacedCount = 0;
    // Undoing also takes two passes, because a placed file may sit on the old name of another.
    // With Order {2, 1}, if placing file 1 as 2 fails, old file 2 already stands at 1 and has to
    // be parked again before file 1 can return. The counts cover completed moves only, so the
    // failed one is not undone as if it had happened.
    const auto PutBack = [&] {
        for (int m = 0; m < PlacedCount; ++m)
            MoveFile(Moves[m].To, Parked(Moves[m]), false);
        for (int m = 0; m < ParkedCount; ++m)
            MoveFile(Parked(Moves[m]), Moves[m].From, false);
        LogText(QStringLiteral("RenumberFiles"), QStringLiteral("stopped: every file back at its old number"));
        LogExit(QStringLiteral("RenumberFiles"));
        return false;
    };
    for (const TRenumberMove& Move : Moves) {
        // The only call that may replace a file: a leftover of the same name in the temporary
        // folder would otherwise block the parking.
        if (!MoveFile(Move.From, Parked(Move), true))
            return PutBack();
        ++ParkedCount;
    }
    for (const TRenumberMove& Move : Moves) {
        LogText(QStringLiteral("RenumberFiles"), Parked(Move) + QStringLiteral(" -> ") + Move.To);
        // An occupied target here belongs to a file outside the plan; it is kept, and the run is
        // taken back.
        if (!MoveFile(Parked(Move), Move.To, false))
            return PutBack();
        ++PlacedCount;
    }
    LogExit(QStringLiteral("RenumberFiles"));
    return true;
}

void RenumberList(QChar Kind)
{
    LogEnter(QStringLiteral("RenumberList"));
    CreateForm(RenumberListForm, false, false, false);
    TRenumberListForm* Form = RenumberListForm;
    Form->setWindowTitle(RenumberListCaption(Kind));
    Form->SetItems(RenumberListItems(Kind));
    if (Form->ShowModal() == mrOk) {
        // The order has to be read while the window still exists, before deleteLater below.
        const QList<uint16_t> Order = Form->Order();
        if (RenumberFiles(Kind, Order))
            RenumberSettingsInPreferenceSets(Kind, Order);
    }
    Form->deleteLater();
    // deleteLater waits for the event loop, so the pointer is cleared by hand to show at once that
    // no window is open.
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
    // There is no heading row, so grid row 0 is the first file and row indexes match positions in
    // Order. The fixed first column holds the number to drag by.
    ItemsStringGrid->SetFixedRows(0);
    ItemsStringGrid->SetFixedCols(1);
    ItemsStringGrid->SetRowCount(0);
    ItemsStringGrid->OnMouseDown = [](TtvStringGrid* Sender, Qt::MouseButton Button, Qt::KeyboardModifiers, int X, int Y) {
        if (Button == Qt::LeftButton)
            Sender->SetupRowMoving(X, Y);
    };
    // The drag reports only the two row indexes; MoveItem shifts the cell contents.
    ItemsStringGrid->OnRowMoved = [this](TtvStringGrid* Sender, int From, int To) {
        if (Sender)
            MoveItem(From, To);
    };
    // The resize event goes to the viewport, not to this window, so it has to be caught through a
    // filter.
    ItemsStringGrid->viewport()->installEventFilter(this);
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

    // The result set here is what ShowModal returns to RenumberList, where anything but mrOk
    // leaves files and settings alone.
    connect(FOkButton, &QPushButton::clicked, this, [this] { SetModalResult(mrOk); });
    connect(FCancelButton, &QPushButton::clicked, this, [this] { SetModalResult(mrCancel); });
}

void TRenumberListForm::SetItems(const QList<TRenumberItem>& Items)
{
    ItemsStringGrid->SetRowCount(int(Items.size()));
    // Row 0 remains even with no items, and a number left in it from an earlier list would be read
    // by Order as a file.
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
        // Reads the numbers back from the cell text, so the grid is the only place where the order
        // is kept.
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
    // Saved first because the loop overwrites row From at once. Moving row 0 to 2 in A, B, C, D
    // shifts B and C up and then writes A at 2, giving B, C, A, D.
    const QStringList Moved = ItemsStringGrid->Rows(From);
    const int Step = To > From ? 1 : -1;
    for (int Row = From; Row != To; Row += Step)
        ItemsStringGrid->SetRows(Row, ItemsStringGrid->Rows(Row + Step));
    ItemsStringGrid->SetRows(To, Moved);
}

bool TRenumberListForm::eventFilter(QObject* Watched, QEvent* Event)
{
    if (Watched == ItemsStringGrid->viewport() && Event->type() == QEvent::Resize)
        FitColumns();
    // The event is passed on, so the viewport still handles its own resize.
    return TtvFormScreen::eventFilter(Watched, Event);
}

void TRenumberListForm::FitColumns()
{
    const int Numbers = QFontMetrics(ItemsStringGrid->font()).horizontalAdvance(QStringLiteral("XXX"));
    ItemsStringGrid->SetColWidths(0, Numbers);
    // A viewport of width 0 would give -1, so the width is held at 0 or more.
    ItemsStringGrid->SetColWidths(1, std::max(0, ItemsStringGrid->viewport()->width() - 1));
}
