/*
 * Asks the operator for a driver, a date, a driver's result or a round, and prepares the lists
 * offered. Each dialog starts in NewRequestDialog, gets its own controls at TopOfUserArea, is
 * sized by PositionButtonsAndSize and then run. Its controls are its children, so they are read
 * before the dialog is deleted, and only if the QPointer shows that it still exists.
 * DriverNameList and RoundChoices work out the lists without a window. RoundOfChoice reverses the
 * item numbering of RoundChoices, so the two must be changed together.
 */
#include "progression/RequestDialogs.h"

#include "kit/tvTextFile.h"
#include "kit/tvCodePage.h"
#include "kit/tvCommaText.h"
#include "kit/tvCustomDialogForm.h"
#include "kit/tvDateTime.h"
#include "kit/tvEdit.h"
#include "kit/tvLog.h"
#include "kit/tvModalResult.h"
#include "kit/tvTranslation.h"
#include "kit/tvClock.h"
#include "kit/tvUtilities.h"
#include "model/GlobalData.h"
#include "model/InstallationFolders.h"
#include "model/DataLinesAndTexts.h"
#include "output/RequestOutput.h"

#include <QComboBox>
#include <QDateTimeEdit>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>

namespace {
constexpr int DialogMargin = 10;
constexpr int RoundListWidth = 260;
constexpr int RoundListHeight = 160;
constexpr int DriverResultClientWidth = 350;
// GetRound's answer when the dialog ended without OK; callers have to test for it before using the
// number as a round.
constexpr int CancelledRound = 255;

void AddOnce(QStringList& Items, const QString& Name)
{
    // Names that differ only in case count as one, and the spelling met first is kept. Empty
    // entries are dropped here, so the callers can pass unused slots.
    if (!Name.isEmpty() && !Items.contains(Name, Qt::CaseInsensitive))
        Items << Name;
}

// The drivers of a point score file: a heading of seven lines, lines up to a blank one, then by
// class its name and its driver lines, each class ended by the end-of-section line.
void PointScoreNames(uint16_t Number, TDriverNameList& List)
{
    const QString FileName = DriverPointScoreFileName(Number);
    const QStringList Lines = ReadTextFileLines(FileName, TFileKind::PointScores);
    // If the first blank line from here on has index 9, the first class name is at 10 and its
    // drivers start at 11. An empty or shorter file ends at the size test below and leaves the
    // list empty.
    int Index = 7;
    while (Index < Lines.size() && !Lines[Index].trimmed().isEmpty())
        ++Index;
    ++Index;
    if (Index >= Lines.size())
        return;
    QString ClassName = Lines[Index++];
    while (Index < Lines.size()) {
        // The line after the end of a section names the next class, and the drivers follow it.
        // When nothing comes after the end line, the list is complete.
        if (Lines[Index] == EndOfSectionRead1) {
            if (Index + 1 >= Lines.size())
                return;
            ClassName = Lines[Index + 1];
            Index += 2;
            if (Index >= Lines.size())
                return;
        }
        const QStringList Values = CommaTextSplit(Lines[Index]);
        // Lines and Items grow together, one entry each per driver, because WhatDriverName uses
        // the row picked in Items to fetch the full line from Lines. The class goes in front as a
        // new first field; Items shows it with the second field of the file's line, or with
        // nothing if that is absent.
        List.Lines << CommaTextJoin(QStringList{ClassName} + Values);
        List.Items << ClassName + QLatin1Char(',') + Values.value(1);
        ++Index;
    }
}
} // namespace

// The callers in this file delete the dialog themselves. They hold it in a QPointer, so the delete
// does nothing if the dialog has already gone.
TCustomDialogForm* NewRequestDialog(const QString& Caption, const QString& Heading)
{
    auto* Dialog = new TCustomDialogForm();
    Dialog->SetIcon(IconQuestion);
    Dialog->setWindowTitle(TranslateText(Caption));
    Dialog->SetText(Heading);
    Dialog->SetTopOfUserArea();
    Dialog->OKButton->show();
    Dialog->CancelButton->show();
    return Dialog;
}

TDriverNameList DriverNameList(TDriverNameSource Source, uint16_t PointScore)
{
    TDriverNameList List;
    switch (Source) {
    case NamesFromEntries:
        for (int Slot = 1; Slot <= LivePreferences->MaximumCarsInRace; ++Slot)
            for (int Row = 1; Row <= RaceData->Name.GetLength(); ++Row)
                AddOnce(List.Items, RaceEntries->Name.GetValue(Row, Slot));
        break;
    case NamesFromDatabase:
        // The database is read up to the first empty name, not up to a stored count, so the row
        // after the last driver has to read as empty.
        for (int Driver = 1; !DriverDatabase->DriverData.Name.GetValue(Driver).isEmpty(); ++Driver)
            AddOnce(List.Items, DriverDatabase->DriverData.Name.GetValue(Driver));
        break;
    case NamesFromPointScore:
        // Sorting Items alone would break its pairing with Lines, hence the early return.
        PointScoreNames(PointScore, List);
        return List;  // in the file's order
    }
    List.Items.sort(Qt::CaseInsensitive);
    return List;
}

QString WhatDriverName(TDriverNameSource Source, uint16_t PointScore)
{
    LogEnter(QStringLiteral("WhatDriverName"));
    static const QString Headings[] = {QStringLiteral("Select from list of drivers from current entries"),
                                       QStringLiteral("Select from list of drivers from Database"),
                                       QStringLiteral("Select from list of drivers from Driver Point Score")};
    const TDriverNameList Names = DriverNameList(Source, PointScore);
    // The source serves as the index of its heading, so the headings must keep the order of the
    // enumeration; qMin holds the index within the array.
    QPointer<TCustomDialogForm> Dialog = NewRequestDialog(QStringLiteral("Requesting Driver Name"), Headings[qMin<int>(Source, 2)]);
    auto* List = new QListWidget(Dialog);
    List->setObjectName(QStringLiteral("DriverNameList"));
    List->setGeometry(DialogMargin, Dialog->TopOfUserArea, Dialog->ClientWidth() - 2 * DialogMargin, RoundListHeight);
    List->addItems(Names.Items);
    Dialog->PositionButtonsAndSize();
    const int Result = Dialog->ShowModal();
    QString Name;
    // With no row selected, OK gives the same empty text as Cancel. For a point score the answer
    // is the whole comma-separated line with the class in front, not just a name.
    if (Dialog && Result == mrOk && List->currentRow() >= 0)
        Name = Source == NamesFromPointScore ? Names.Lines.value(List->currentRow()) : List->currentItem()->text();
    delete Dialog;
    LogText(QStringLiteral("WhatDriverName"), QStringLiteral("Result: ") + Name);
    return Name;
}

QString WhatDateTime(const QString& Prompt, const QString& Start)
{
    LogEnter(QStringLiteral("WhatDateTime"));
    QPointer<TCustomDialogForm> Dialog = NewRequestDialog(QStringLiteral("Request Date"), Prompt);
    // The picker shows the date only; the answer keeps the time of day at which it was asked.
    const QDateTime Asked = NowDateTime();
    auto* Picker = new QDateTimeEdit(Asked, Dialog);
    Picker->setObjectName(QStringLiteral("DatePicker"));
    Picker->setDisplayFormat(QStringLiteral("d MMMM yyyy"));
    Picker->setCalendarPopup(true);
    Picker->move(DialogMargin, Dialog->TopOfUserArea);
    // The date of the start text, after its time; a text without one leaves today.
    QString Normalised;
    // Without a blank, indexOf gives -1 and mid(0) takes the whole text; with '14:30' before the
    // date, only the date after the blank is parsed.
    const qsizetype Blank = Start.indexOf(QLatin1Char(' '));
    if (ParseDateTimeText(QLatin1Char('I'), Start.mid(Blank + 1), Normalised)) {
        // The last blank-separated part is read as day, month and year between slashes. A missing
        // part becomes 0, which makes no valid date, so the picker stays on today.
        const QStringList Parts = Normalised.section(QLatin1Char(' '), -1).split(QLatin1Char('/'));
        const QDate Date(Parts.value(2).toInt(), Parts.value(1).toInt(), Parts.value(0).toInt());
        if (Parts.size() == 3 && Date.isValid())
            Picker->setDate(Date);
    }
    Picker->show();
    Dialog->PositionButtonsAndSize();
    const int Result = Dialog->ShowLockAndWait(false);
    QString Answer;
    if (Dialog && Result == mrOk)
        Answer = FormatDateTimeCode(QLatin1Char('I'), QDateTime(Picker->date(), Asked.time()));
    delete Dialog;
    LogText(QStringLiteral("WhatDateTime"), QStringLiteral("Result: ") + Answer);
    return Answer;
}

bool GetDriverResult(const QString& Name, int32_t& Laps, double& Seconds)
{
    LogEnter(QStringLiteral("GetDriverResult,") + QString::number(Laps) + QLatin1Char(',') + QString::number(Seconds, 'f', 2));
    QPointer<TCustomDialogForm> Dialog = NewRequestDialog(
        QStringLiteral("Request Driver Result"), QStringLiteral("Enter race result (laps and time) for driver: \r\n") + Name);
    Dialog->SetClientWidth(DriverResultClientWidth);
    // The edits work on copies, so the caller's laps and seconds stay unchanged unless OK is
    // pressed.
    int32_t NewLaps = Laps;
    // 312.5 seconds are shown as 5 minutes and 12.5 seconds.
    int32_t Minutes = int32_t(Seconds / 60);
    double Rest = Seconds - Minutes * 60.0;
    int Left = DialogMargin;
    // Both helpers place their control at Left and move it on by the width and a margin, so the
    // order of the calls below is the order on screen.
    const auto AddLabel = [&](const QString& Text) {
        auto* Label = new QLabel(Text, Dialog);
        Label->setAttribute(Qt::WA_TranslucentBackground);
        Label->adjustSize();
        Label->move(Left, Dialog->TopOfUserArea + 3);
        Left += Label->width() + DialogMargin;
    };
    const auto AddEdit = [&](const QString& ObjectName, const TtvBinding& Value, TtvVariableType Kind, int Width, int Digits, int Decimals) {
        auto* Edit = new TtvEdit(Dialog);
        Edit->setObjectName(ObjectName);
        Edit->SetFormatNumber(uint8_t(Digits));
        Edit->SetFormatDecimal(uint8_t(Decimals));
        Edit->Setup(Value, Kind);
        Edit->setGeometry(Left, Dialog->TopOfUserArea, Width, Edit->sizeHint().height());
        Left += Width + DialogMargin;
        return Edit;
    };
    AddLabel(QStringLiteral("Laps: "));
    TtvEdit* LapsEdit = AddEdit(QStringLiteral("LapsEdit"), NewLaps, TV_LONGINT_NUMBER, 30, 0, 0);
    AddLabel(QStringLiteral("Minutes: "));
    TtvEdit* MinutesEdit = AddEdit(QStringLiteral("MinutesEdit"), Minutes, TV_LONGINT_NUMBER, 30, 0, 0);
    AddLabel(QStringLiteral("Seconds: "));
    TtvEdit* SecondsEdit = AddEdit(QStringLiteral("SecondsEdit"), Rest, TV_REAL_NUMBER, 45, 6, 3);
    Dialog->PositionButtonsAndSize();
    const int Result = Dialog->ShowLockAndWait(false);
    // Close writes each edit's text into its local variable, so it has to come before the delete.
    // If the dialog has gone, its edits have gone with it and must not be touched.
    if (Dialog) {
        LapsEdit->Close();
        MinutesEdit->Close();
        SecondsEdit->Close();
    }
    delete Dialog;
    if (Result != mrOk)
        return false;
    Laps = NewLaps;
    // Seconds above 59 are accepted: 4 minutes and 72.5 seconds also give 312.5.
    Seconds = Minutes * 60.0 + Rest;
    return true;
}

TRoundChoices RoundChoices(int Round, const QString& Options)
{
    TRoundChoices Choices;
    // The list covers the class with the most heats and the one with the most legs, which need not
    // be the same class.
    for (int Row = 1; Row <= RaceData->Name.GetLength(); ++Row) {
        Choices.Heats = qMax(Choices.Heats, RaceData->NumberHeats.GetValue(Row));
        Choices.Legs = qMax(Choices.Legs, RaceData->NumberFinals.GetValue(Row));
    }
    const QString Final = LivePreferences->DescriptionMeetingFinal;
    for (int n = 1; n <= Choices.Heats; ++n)
        Choices.Items << QStringLiteral("Rnd:") + QString::number(n);
    // 'H' folds the legs into a single final entry. Without it, and with no legs at all, no final
    // is offered.
    if (Options.contains(QLatin1Char('H')) || Choices.Legs == 1)
        Choices.Items << Final;
    else
        for (int Leg = 1; Leg <= Choices.Legs; ++Leg)
            Choices.Items << Final + QStringLiteral(" Leg: ") + QString::number(Leg);
    // Added last, so that its item number is one past the last leg; RoundOfChoice recognises it by
    // that.
    if (Choices.Legs > 1 && Options.contains(QLatin1Char('A')) && !Options.contains(QLatin1Char('H')))
        Choices.Items << Final + QStringLiteral(" All Legs");
    // Finals are numbered from NumberOfHeatRounds + 1, but in the list they directly follow the
    // heats offered. With 3 heats, round NumberOfHeatRounds + 2 selects item 5, the second leg. A
    // number outside the list selects the first item.
    Choices.Selected = Round <= NumberOfHeatRounds ? Round : Choices.Heats + Round - NumberOfHeatRounds;
    if (Choices.Selected < 1 || Choices.Selected > Choices.Items.size())
        Choices.Selected = 1;
    return Choices;
}

int RoundOfChoice(const TRoundChoices& Choices, int Item)
{
    // Item counts from 1. No selection arrives as 0 and is taken as the first item.
    int Round = qMax(1, Item);
    // With 3 heats, item 5 becomes NumberOfHeatRounds + 2, the reverse of the step in
    // RoundChoices.
    if (Round > Choices.Heats)
        Round = Round - Choices.Heats + NumberOfHeatRounds;
    // An item past the legs, such as the one for all legs, gets a fixed number beyond the last
    // possible final. With 3 heats and 2 legs this is item 6.
    if (Round > NumberOfHeatRounds + Choices.Legs)
        Round = NumberOfHeatRounds + NumberOfFinalRounds + 1;
    return Round;
}

int GetRound(int Round, const QString& Options, bool OutputChoice)
{
    LogEnter(QStringLiteral("GetRound"));
    const TPreferences& P = *LivePreferences;
    QPointer<TCustomDialogForm> Dialog
        = NewRequestDialog(P.DescriptionMeetingRound + QStringLiteral(" Number"), QStringLiteral("Choose ") + P.DescriptionMeetingRound);
    // Boxes is the width the output choices take up; the dialog grows by it and the list moves
    // right by the same amount. 0 leaves the layout as it is.
    const int Boxes = OutputChoice ? RequestOutputAddCheckBoxes(Dialog) : 0;
    if (Boxes > 0)
        Dialog->SetClientWidth(Dialog->ClientWidth() + Boxes);
    const TRoundChoices Choices = RoundChoices(Round, Options);
    auto* List = new QListWidget(Dialog);
    List->setObjectName(QStringLiteral("RoundList"));
    List->setGeometry(Boxes + DialogMargin, Dialog->TopOfUserArea, RoundListWidth, RoundListHeight);
    List->addItems(Choices.Items);
    // List rows count from 0, while Selected and RoundOfChoice count from 1, hence the -1 here and
    // the +1 when the answer is read.
    List->setCurrentRow(Choices.Selected - 1);
    Dialog->PositionButtonsAndSize();
    const int Result = Dialog->ShowModal();
    int Chosen = CancelledRound;
    if (Dialog && Result == mrOk)
        Chosen = RoundOfChoice(Choices, List->currentRow() + 1);
    // The destinations ticked count when the dialog was closed with OK.
    if (OutputChoice && Dialog)
        RequestOutputTakeResult(Dialog);
    delete Dialog;
    LogText(QStringLiteral("GetRound"), QStringLiteral("GetRound, ") + QString::number(Chosen));
    return Chosen;
}

void FillRoundList(QWidget* Control, QChar Kind)
{
    const QString FinalWord = LivePreferences ? LivePreferences->DescriptionMeetingFinal : QString();
    // The type of the control decides the content: a combo box follows Kind, a list widget ignores
    // it, and another control is left as it is.
    if (auto* Combo = qobject_cast<QComboBox*>(Control)) {
        Combo->clear();
        // The extra first entry shifts the positions: with it round n stands at index n, without
        // it at n - 1.
        if (Kind == u'E' || Kind == u'R')
            Combo->addItem(QStringLiteral("(None)"));
        const QString RoundWord = LivePreferences ? LivePreferences->DescriptionMeetingRound : QString();
        // For 'X' the list starts at round 2, so round n stands at index n - 2, and the final is
        // left out.
        for (int Round = Kind == u'X' ? 2 : 1; Round <= NumberOfHeatRounds; ++Round)
            Combo->addItem(RoundWord + u':' + QString::number(Round));
        if (Kind != u'X')
            Combo->addItem(FinalWord);
    } else if (auto* List = qobject_cast<QListWidget*>(Control)) {
        List->clear();
        // Round n stands at row n - 1 and the final at row NumberOfHeatRounds.
        for (int Round = 1; Round <= NumberOfHeatRounds; ++Round)
            List->addItem(QStringLiteral("Rnd:") + QString::number(Round));
        List->addItem(FinalWord);
    }
}
