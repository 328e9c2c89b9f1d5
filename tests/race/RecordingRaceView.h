/*
 * The race session drives one object through two interfaces, TRaceView for the screen and
 * TRaceQuestions for the operator's dialogs. Table texts land in TRecordingTextCells, which marks
 * the rows that really changed, while screen calls go to Calls by name and questions to Questions.
 * A question is recorded first and then answered at once from the front of its answer list, so a
 * test must queue its answers before the race asks. Closing is the one path that leads back from
 * here: CloseScreen asks the race session and may be refused.
 */
#pragma once
// A race screen without a window: it keeps the texts the race writes in plain tables, the
// panels, the timer's and buttons' states, and notes every call the race makes of it, so a test
// runs a whole race through the race session and reads what the operator would have seen.
// Installed also as the race's questions (RaceQuestions), it notes what the race told and asked
// the operator and answers from the answers the test set: no dialog opens.

#include "kit/tvModalResult.h"
#include "progression/DriverRaceRows.h"
#include "race/RaceSession.h"
#include "race/RaceView.h"
#include "race/RaceWaits.h"

#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QVector>
#include <algorithm>
#include <memory>

// A table of texts; it notes each row whose texts changed.
class TRecordingTextCells final : public TtvTextCells {
public:
    // SetRowCount runs in the body because it pads rows to FCols, which must be set by then.
    TRecordingTextCells(int Cols, int Rows, int Fixed) : FCols(Cols), FFixed(Fixed) { SetRowCount(Rows); }
    int RowCount() const override { return int(FCells.size()); }
    void SetRowCount(int Rows) override
    {
        // A negative count is taken as zero. Rows that stay keep their texts, new ones are padded
        // with empty strings to the full width, and ChangedRows is left alone, so it may still
        // hold the number of a row that is gone.
        FCells.resize(std::max(Rows, 0));
        for (QStringList& Row : FCells)
            while (Row.size() < FCols)
                Row.append(QString());
    }
    int ColCount() const override { return FCols; }
    int FixedRows() const override { return FFixed; }
    QString Cells(int Col, int Row) const override
    {
        // Outside the table the answer is an empty string, the same as for a cell not yet written;
        // compare with RowCount to tell the two apart.
        return Row >= 0 && Row < RowCount() && Col >= 0 && Col < FCols ? FCells[Row][Col] : QString();
    }
    void SetCells(int Col, int Row, const QString& Text) override
    {
        // The bounds are tested before the text is compared, so no cell outside the table is read.
        // Writing the text a cell already holds does not mark its row.
        if (Row < 0 || Row >= RowCount() || Col < 0 || Col >= FCols || FCells[Row][Col] == Text)
            return;
        FCells[Row][Col] = Text;
        ChangedRows.insert(Row);
    }
    QStringList Rows(int Row) const override { return Row >= 0 && Row < RowCount() ? FCells[Row] : QStringList(); }
    void SetRows(int Row, const QStringList& Texts) override
    {
        // The full width is written: two texts given to a row of five columns fill columns 0 and 1
        // and blank 2 to 4, and texts beyond the width are dropped. Going through SetCells leaves
        // the row unmarked when nothing differs.
        for (int Col = 0; Col < FCols; ++Col)
            SetCells(Col, Row, Col < Texts.size() ? Texts[Col] : QString());
    }
    void ScrollIntoView(int MaximumRows) override
    {
        // One row at most goes in a call, from the top: 22 rows with a maximum of 20 leave 21. A
        // maximum of zero means no limit.
        if (MaximumRows != 0 && RowCount() > MaximumRows)
            FCells.removeFirst();
    }
    void ShowLastRows() override {}
    void Redraw() override { ++Redraws; }

    // Row numbers, counted from 0, changed since the set was last cleared. This class does not
    // clear it, so a test that wants the changes of one step clears it before that step.
    QSet<int> ChangedRows;
    int Redraws = 0;

private:
    int FCols;
    int FFixed;
    // After SetRowCount a row holds FCols strings, which is why checking a column against FCols is
    // enough before indexing.
    QVector<QStringList> FCells;
};

// What the race told or asked the operator.
struct TRaceQuestionAsked {
    enum TKind { Error, Message, Notice, YesNo, AnswerButtons, Password, WholeNumber, PracticeSessions, Folder };
    TKind Kind = Error;
    // Filled for YesNo, AnswerButtons and WholeNumber, and empty for the other kinds.
    QString Caption;
    QString Text;
    // The buttons offered for AnswerButtons, the chooser's options for PracticeSessions, and empty
    // for the other kinds.
    QString Buttons;
};

// Screen calls and questions are kept in two separate lists, so the order of a call against a
// question cannot be read from them afterwards.
class TRecordingRaceView final : public TRaceView, public TRaceQuestions {
public:
    static constexpr int RaceColumns = 12;
    static constexpr int HistoryColumns = 5;

    // The recording type is returned, not the interface's, so a test reaches ChangedRows and
    // Redraws without a cast.
    TRecordingTextCells& RaceCells() const override { return FRace; }
    TRecordingTextCells& HistoryCells() const override { return FHistory; }
    TRecordingTextCells& SplitLapsCells() const override { return FSplitLaps; }
    TRecordingTextCells& EachLapCells() const override { return FEachLap; }
    int PracticeClassWindowCount() const override { return int(FClasses.size()); }
    TtvTextCells* PracticeClassCells(int Number) const override
    {
        // The view keeps ownership of the table; a number without one gives null.
        return Number >= 0 && Number < FClasses.size() ? FClasses[Number].get() : nullptr;
    }
    QString PracticeClassHeading(int Number) const override { return FClassNames.value(Number); }
    void CreatePracticeByClassStringGrid(int Number, const QString& ClassName) override
    {
        Note(QStringLiteral("CreatePracticeByClassStringGrid"));
        // Gaps are filled: asking for number 2 first makes tables 0, 1 and 2, the first two with
        // empty names. Both lists grow together so that the name below has its place. A table that
        // exists already keeps its texts and just takes the new name.
        while (FClasses.size() <= Number) {
            FClasses.append(std::make_shared<TRecordingTextCells>(8, 21, 1));
            FClassNames.append(QString());
        }
        FClassNames[Number] = ClassName;
    }

    void PrepareControls(int Cars) override
    {
        Note(QStringLiteral("PrepareControls"));
        // Two rows for a car and the heading row: 10 cars give 21 rows.
        FRace.SetRowCount(2 * Cars + 1);
        FHistory.SetRowCount(1);
    }
    void SizeGridToTexts(int& Width, int& Height) override { Width = Height = 0; }
    void SetRaceGridRowHeights() override {}
    void ArrangeToolBar(bool Practice, bool NewKart) override
    {
        Note(QStringLiteral("ArrangeToolBar"));
        ToolBarPractice = Practice;
        ToolBarNewKart = NewKart;
    }
    void ArrangeForSession(bool ByClassDisplay, const QStringList&, bool) override
    {
        Note(QStringLiteral("ArrangeForSession"));
        ByClass = ByClassDisplay;
    }
    void PrepareSplitLaps(const QStringList& Flags, bool) override
    {
        // The column count is fixed at construction, so a new table is assigned over the old one:
        // 4 flags give 5 columns. Old texts and marks go with it, but a reference got from
        // SplitLapsCells still holds, as the object stays in place.
        FSplitLaps = TRecordingTextCells(int(Flags.size()) + 1, 1, 1);
    }
    void PrepareHistory() override { FHistory.SetRowCount(1); }
    void SetRaceTexts(const QString& Caption, const QString& Details) override
    {
        this->Caption = Caption;
        FDetails = Details;
    }
    void SetRaceGridHeadings(const QStringList& Headings, const QStringList&) override
    {
        for (int Col = 0; Col < Headings.size(); ++Col)
            FRace.SetCells(Col, 0, Headings[Col]);
        // Headings are not counted as changes; marks left from before go too, so what is marked
        // afterwards was written after the headings.
        FRace.ChangedRows.clear();
    }
    void SetCarMenuItems(int, const QString&, bool) override {}
    void DrawCarRows(TResizeRunRace* Race, const QList<int>& Places, const TPreferences& Settings) override;
    void SetProgressDisplay(QChar) override {}
    void LockRacePreferences() override { Note(QStringLiteral("LockRacePreferences")); }
    void DisableOtherWindows() override { Note(QStringLiteral("DisableOtherWindows")); }
    void EnableOtherWindows() override { Note(QStringLiteral("EnableOtherWindows")); }

    void ShowScreen() override
    {
        Note(QStringLiteral("ShowScreen"));
        Shown = true;
    }
    void HideScreen() override
    {
        Note(QStringLiteral("HideScreen"));
        Shown = false;
    }
    // What the window's close does: refused until the race allows it, else the session is
    // finished and the screen goes.
    void CloseScreen() override
    {
        Note(QStringLiteral("CloseScreen"));
        // The call is noted even when the session refuses, so a test reads Closed, not Calls, to
        // learn whether the screen went.
        if (!RaceSession().CloseScreen(this, OperatorRaceScreenName))
            return;
        // Set before the session is told, so that it already holds if ScreenGone leads back into
        // this view. Shown is not touched here; HideScreen clears it.
        Closed = true;
        RaceSession().ScreenGone(this);
    }
    bool ScreenShown() const override { return Shown; }
    void BringToFront() override { Note(QStringLiteral("BringToFront")); }

    void EnableKeyboard() override { KeyboardEnabled = true; }
    void StartRaceTimer(int IntervalMs, bool Enable) override
    {
        // The values are kept but no timer is started, so the ticks have to be driven from
        // outside.
        TimerIntervalMs = IntervalMs;
        TimerRunning = Enable;
    }
    void EnableToolBar() override { ToolBarEnabled = true; }
    void SetStatusPanel(int Panel, const QString& Text) override
    {
        // Panels are numbered 0 to 3; a text for another number is dropped.
        if (Panel >= 0 && Panel < 4)
            StatusPanels[Panel] = Text;
    }
    void StepTickIndicator() override { ++Ticks; }
    void ShowTimeLabels(const QString& Elapsed, const QString& Remaining) override
    {
        ElapsedText = Elapsed;
        RemainingText = Remaining;
    }
    void SetRemainingTimeStyle(bool Warning) override { RemainingWarning = Warning; }
    void ShowProgress(double Fraction) override { Progress = Fraction; }
    void PlaceEstimateLabels() override {}
    void SetRaceDetails(const QString& Details) override { FDetails = Details; }
    QString RaceDetailsText() const override { return FDetails; }
    QStringList TimeLabelTexts() const override
    {
        // A label and its time, remaining before elapsed; the times are empty until ShowTimeLabels
        // is first called.
        return {QStringLiteral("Remaining:"), RemainingText, QStringLiteral("Elapsed:"), ElapsedText};
    }
    bool AutomaticCallsOn() const override { return AutomaticCalls; }
    void ShowPaused(bool Paused) override { PauseDown = Paused; }
    void FlashImprovingLabel() override { ++ImprovingFlashes; }
    void ShowAlarm(const QString& Text) override { Alarm = Text; }
    void ShowMissedTransponders(const QStringList& Transponders, const QList<int>&) override
    {
        MissedTransponders = Transponders;
    }
    void ShowStartDelay(const QString& Text) override
    {
        // Compared with the last text before that is replaced, so a repeated text adds no note.
        // The texts "3", "3", "2" and then an empty one note StartDelay twice and StartDelayOver
        // once.
        if (Text != StartDelayText)
            Note(Text.isEmpty() ? QStringLiteral("StartDelayOver") : QStringLiteral("StartDelay"));
        StartDelayText = Text;
    }
    void ShowSuperPolePrompt(const TSuperPolePromptShown& Prompt) override
    {
        // Calls notes the prompt's appearance while Prompts keeps each showing: three showings and
        // a hide leave one ShowSuperPolePrompt, three prompts and one HideSuperPolePrompt.
        if (!PromptShown)
            Note(QStringLiteral("ShowSuperPolePrompt"));
        PromptShown = true;
        Prompts.append(Prompt);
    }
    void HideSuperPolePrompt() override
    {
        if (PromptShown)
            Note(QStringLiteral("HideSuperPolePrompt"));
        PromptShown = false;
    }
    void CloseOpenedWindows() override { Note(QStringLiteral("CloseOpenedWindows")); }
    void RefreshOpenedWindows() override { Note(QStringLiteral("RefreshOpenedWindows")); }
    void AbortSessionDialogs(const QStringList& CaptionPrefixes) override
    {
        Note(QStringLiteral("AbortSessionDialogs"));
        // The prefixes of the latest call replace those of the one before.
        AbortedDialogPrefixes = CaptionPrefixes;
    }

    void ShowError(const QString& Text) override { Asked({TRaceQuestionAsked::Error, QString(), Text, QString()}); }
    void ShowMessage(const QString& Text) override { Asked({TRaceQuestionAsked::Message, QString(), Text, QString()}); }
    void ShowNotice(const QString& Text) override { Asked({TRaceQuestionAsked::Notice, QString(), Text, QString()}); }
    bool AskYesNo(const QString& Caption, const QString& Question) override
    {
        Asked({TRaceQuestionAsked::YesNo, Caption, Question, QString()});
        // Taking an answer uses it up: with one true queued and the default left at No, the first
        // question gets Yes and the next No.
        return YesNoAnswers.isEmpty() ? DefaultYesNo : YesNoAnswers.takeFirst();
    }
    int AskButtons(const QString& Caption, const QString& Heading, const QString& Buttons) override
    {
        Asked({TRaceQuestionAsked::AnswerButtons, Caption, Heading, Buttons});
        return ButtonAnswers.isEmpty() ? DefaultButton : ButtonAnswers.takeFirst();
    }
    bool AskPassword(const QString& Prompt, QString& Typed) override
    {
        Asked({TRaceQuestionAsked::Password, QString(), Prompt, QString()});
        // With nothing queued Typed is left as the caller set it. A queued empty string still
        // counts as an answer and returns true.
        if (PasswordAnswers.isEmpty())
            return false;
        Typed = PasswordAnswers.takeFirst();
        return true;
    }
    int AskWholeNumber(const QString& Caption, const QString& Prompt, int) override
    {
        Asked({TRaceQuestionAsked::WholeNumber, Caption, Prompt, QString()});
        // -1 stands for a cancelled prompt. The caller's last argument is ignored, and a queued
        // number is returned as it is, with no check of its range.
        return NumberAnswers.isEmpty() ? -1 : NumberAnswers.takeFirst();
    }
    bool AskFolder(const QString& Heading, QString& Folder) override
    {
        Asked({TRaceQuestionAsked::Folder, QString(), Heading, QString()});
        if (FolderAnswers.isEmpty())
            return false;
        Folder = FolderAnswers.takeFirst();
        return true;
    }
    TPracticeChoice AskPracticeSessions(const TPracticeChooserOptions& Options,
                                        const QList<TPracticeSessionEntry>& Sessions,
                                        const QList<TPracticeDriverEntry>&) override
    {
        // The session texts become one Text with a line for each session; the drivers offered are
        // not recorded.
        QStringList Texts;
        for (const TPracticeSessionEntry& Session : Sessions)
            Texts.append(Session.Text);
        Asked({TRaceQuestionAsked::PracticeSessions, QString(), Texts.join(QLatin1Char('\n')), Options});
        return PracticeAnswers.isEmpty() ? TPracticeChoice() : PracticeAnswers.takeFirst();
    }
    // The texts of what was told or asked, in order.
    QStringList QuestionTexts() const
    {
        QStringList Texts;
        for (const TRaceQuestionAsked& Question : Questions)
            Texts.append(Question.Text);
        return Texts;
    }

    // The calls the race made of the screen, in order (the drawing ones left out).
    QStringList Calls;
    QString Caption;
    QString StatusPanels[4];
    bool Shown = false;
    bool Closed = false;
    bool KeyboardEnabled = false;
    bool ToolBarEnabled = false;
    bool ToolBarPractice = false;
    bool ToolBarNewKart = false;
    bool ByClass = false;
    bool TimerRunning = false;
    int TimerIntervalMs = 0;
    int Ticks = 0;
    QString ElapsedText;
    QString RemainingText;
    bool RemainingWarning = false;
    double Progress = 0;
    // An input to the race, not a record: AutomaticCallsOn returns it and nothing in this class
    // changes it.
    bool AutomaticCalls = true;
    bool PauseDown = false;
    int ImprovingFlashes = 0;
    QString Alarm;
    QStringList MissedTransponders;
    // The race's waits as they were shown.
    QString StartDelayText;
    bool PromptShown = false;
    QList<TSuperPolePromptShown> Prompts;
    QStringList AbortedDialogPrefixes;
    // What the race told and asked, and the answers it gets: the next of the lists, or the
    // default once a list is used up (No; the question ended without a button; a prompt
    // cancelled; no practice session chosen).
    QList<TRaceQuestionAsked> Questions;
    QList<bool> YesNoAnswers;
    QList<int> ButtonAnswers;
    QStringList PasswordAnswers;
    QList<int> NumberAnswers;
    QStringList FolderAnswers;
    QList<TPracticeChoice> PracticeAnswers;
    bool DefaultYesNo = false;
    int DefaultButton = mrAbort;

private:
    void Note(const QString& Call) { Calls.append(Call); }
    void Asked(const TRaceQuestionAsked& Question) { Questions.append(Question); }

    // Mutable because the const accessors above hand these tables out for writing.
    mutable TRecordingTextCells FRace{RaceColumns, 1, 1};
    mutable TRecordingTextCells FHistory{HistoryColumns, 1, 1};
    mutable TRecordingTextCells FSplitLaps{2, 1, 1};
    mutable TRecordingTextCells FEachLap{4, 2, 1};
    // Held by pointer so that a table got from PracticeClassCells stays where it is when the list
    // grows.
    QList<std::shared_ptr<TRecordingTextCells>> FClasses;
    QStringList FClassNames;
    QString FDetails;
};

inline void TRecordingRaceView::DrawCarRows(TResizeRunRace* Race, const QList<int>& Places, const TPreferences& Settings)
{
    // Cars count from 1 and Places from 0, so car 1 takes Places[0]. Rows are drawn straight into
    // FRace, whose ChangedRows then shows which ones differ from the last drawing.
    for (int Car = 1; Car <= Places.size(); ++Car)
        DisplayDriverRaceRows(Race, uint16_t(Car), uint16_t(Places[Car - 1]), false, false, Settings, FRace);
}
