/*
 * Checks how a TPreferences record is saved to and loaded from its numbered file, using the row
 * table from PreferenceRows as the guide. Snapshot turns each field into text and Mutate moves
 * each away from its default, so a test can tell a value read from the file from one left alone.
 * Other tests save a file, edit its lines through LinesOf, SetEntry and WriteLines, and load it
 * again to check older formats, damage, passwords and awkward texts. The fixture points the folder
 * globals at a temporary area and scripts the dialogs. The FTP account lives in globals, so tests
 * clear it between a save and a load.
 */
#include "kit/tvCodePage.h"
#include "kit/tvDialogs.h"
#include "kit/tvExceptions.h"
#include "kit/tvFTP.h"
#include "kit/tvScrambler.h"
#include "kit/tvUtilities.h"
#include "kit/tvVersion.h"
#include "model/CredentialStore.h"
#include "model/GlobalData.h"
#include "model/PreferenceFile.h"
#include "model/Preferences.h"
#include "model/BackupOffer.h"
#include "model/InstallationFolders.h"
#include "model/ShellServices.h"
#include "support/TestSupport.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QMap>

#include <functional>
#include <gtest/gtest.h>
#include <map>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// The end mark passed to the SaveToDisk methods of lists and speech items, and the line
// SetListEntry looks for to find where a list ends.
const QString eor = QStringLiteral("##_##");

// ---- Every field as text, by the kind of its row -------------------------------------------

QString Written(const std::function<void(PTextFile)>& Write) { return TextWrittenBy(Write); }

// The cast is unchecked: T must be the type that belongs to the row's Kind. Snapshot and Mutate
// both choose it in a switch on Kind, so a new kind needs a matching case in each.
template <class T> T& At(void* Field) { return *static_cast<T*>(Field); }

// The value a row carries, as text; e-mail texts with their line breaks marked, since a save
// leaves the marked form in the record and a load gives back the breaks.
QString Snapshot(const TPreferenceRow& Row, TPreferences& P)
{
    // Points into P, or at a global for fields kept outside the record, so the snapshot shows the
    // state at the time of the call.
    void* F = Row.Value(P);
    switch (Row.Kind) {
    case TPrefKind::Boolean:
        return At<bool>(F) ? QStringLiteral("TRUE") : QStringLiteral("FALSE");
    case TPrefKind::Char:
        // The code is added after the character so that blank or unprintable letters can be told
        // apart in a failure: 'A' gives "A/65", a space gives " /32".
        return QStringLiteral("%1/%2").arg(At<QChar>(F)).arg(At<QChar>(F).unicode());
    case TPrefKind::Word:
        return QString::number(At<uint16_t>(F));
    case TPrefKind::Integer:
    case TPrefKind::Colour:
        return QString::number(At<int32_t>(F));
    case TPrefKind::Real10_2:
    case TPrefKind::Real10_3:
    case TPrefKind::Real10_6:
        // Six decimals cover the finest of the three real formats, and the 1.25 that Mutate adds
        // stays visible in each of them.
        return QString::number(At<double>(F), 'f', 6);
    case TPrefKind::Text:
    case TPrefKind::TextEscaped:
    case TPrefKind::FileName:
    case TPrefKind::ScrambledText:
        return At<QString>(F);
    case TPrefKind::EmailText:
        return QString(At<QString>(F)).replace(QStringLiteral("\r\n"), QStringLiteral("$CRLF$"));
    case TPrefKind::Font: {
        const TFont& Font = At<TFont>(F);
        return QStringLiteral("%1,%2,%3,%4").arg(Font.Name).arg(Font.Size).arg(Font.Color).arg(Font.Style);
    }
    case TPrefKind::Speech:
        // Compound values are compared through their own disk writer, so the text covers the parts
        // that this writer stores.
        return Written([&](PTextFile T) { At<TSpeechInfo>(F).SaveToDisk(T, eor); });
    case TPrefKind::SpeechList:
        return Written([&](PTextFile T) { At<TResizeSpeechInfo>(F).SaveToDisk(T, eor); });
    case TPrefKind::ListBoolean:
        return Written([&](PTextFile T) { At<TResizeBoolean>(F).SaveToDisk(T, eor); });
    case TPrefKind::ListChar:
        return Written([&](PTextFile T) { At<TResizeChar>(F).SaveToDisk(T, eor); });
    case TPrefKind::ListDouble:
        return Written([&](PTextFile T) { At<TResizeDouble>(F).SaveToDisk(T, eor); });
    case TPrefKind::ListInteger:
        return Written([&](PTextFile T) { At<TResizeInteger>(F).SaveToDisk(T, eor); });
    case TPrefKind::ListIntegerX2:
        return Written([&](PTextFile T) { At<TResizeIntegerX2>(F).SaveToDisk(T, eor); });
    case TPrefKind::ListIntegerX3:
        return Written([&](PTextFile T) { At<TResizeIntegerX3>(F).SaveToDisk(T, eor); });
    case TPrefKind::ListString:
        return Written([&](PTextFile T) { At<TResizeString>(F).SaveToDisk(T, eor); });
    case TPrefKind::UserMessages:
        return Written([&](PTextFile T) { At<TResizeUserMessages>(F).SaveToDisk(T, eor); });
    case TPrefKind::UserReports1:
        return Written([&](PTextFile T) { At<TResizeUserDefinedReports>(F).SaveToDisk1(T, eor); });
    case TPrefKind::UserReports2:
        // The two report kinds each cover part of the same type: this one the Prepend and Append
        // texts, UserReports1 what SaveToDisk1 writes.
        return Written([&](PTextFile T) {
            At<TResizeUserDefinedReports>(F).Prepend.SaveToDisk(T, eor);
            At<TResizeUserDefinedReports>(F).Append.SaveToDisk(T, eor);
        });
    case TPrefKind::ColourLines: {
        QStringList Colours;
        for (TColor Colour : At<TColourList>(F))
            Colours << QString::number(Colour);
        return Colours.join(u',');
    }
    case TPrefKind::TextLines:
        return At<QStringList>(F).join(u'|');
    // These kinds have no field value to compare, so they fall through to the empty text.
    case TPrefKind::EmptyList:
    case TPrefKind::SevenEmptyLines:
        break;
    }
    return QString();
}

// Placeholder rows take up lines in the file without a field behind them, so comparisons and
// changes skip them.
bool Carried(const TPreferenceRow& Row) { return Row.RowType != TPrefRowType::Placeholder; }

// Gives one text per row in row order, with an empty text for placeholders. The result can
// therefore be indexed with the same i as PreferenceRows, which the comparisons below rely on.
std::vector<QString> Snapshots(TPreferences& P)
{
    std::vector<QString> Texts;
    for (const TPreferenceRow& Row : PreferenceRows())
        Texts.push_back(Carried(Row) ? Snapshot(Row, P) : QString());
    return Texts;
}

// A letter other than Letter whose ID2 description a new record holds, so that loading it
// raises no question about a missing description.
QChar Changed(QChar Letter)
{
    // Takes the first candidate that differs: 'C' becomes 'M', and any other letter becomes 'C'.
    for (char16_t Candidate : {u'C', u'M', u'V', u'X'})
        if (Letter != QChar(Candidate))
            return QChar(Candidate);
    // Not reached in practice, since a letter can equal at most one of the four candidates.
    return QLatin1Char('C');
}

// Gives every field the file carries a value other than its default.
void Mutate(TPreferences& P)
{
    // Works in row order, which matters for the transponder lists: they are sized by a count that
    // an earlier row has already changed.
    for (const TPreferenceRow& Row : PreferenceRows()) {
        if (!Carried(Row))
            continue;
        void* F = Row.Value(P);
        const QString Name = QString::fromLatin1(Row.Name);
        switch (Row.Kind) {
        case TPrefKind::Boolean:
            At<bool>(F) = !At<bool>(F);
            break;
        case TPrefKind::Char:
            At<QChar>(F) = Changed(At<QChar>(F));
            break;
        case TPrefKind::Word:
            // The sum is cast back to 16 bits. Even if it wraps past 65535, the result differs
            // from the old value.
            At<uint16_t>(F) = uint16_t(At<uint16_t>(F) + 7);
            break;
        case TPrefKind::Integer:
        case TPrefKind::Colour:
            At<int32_t>(F) += 7;
            break;
        case TPrefKind::Real10_2:
        case TPrefKind::Real10_3:
        case TPrefKind::Real10_6:
            At<double>(F) += 1.25;
            break;
        case TPrefKind::Text:
            // Secret fields get their own prefix, and the field name in each text makes a mix-up
            // between two rows visible.
            At<QString>(F) = (Row.Notes & PrefSecret) ? QStringLiteral("secret-") + Name : QStringLiteral("T-") + Name;
            break;
        case TPrefKind::TextEscaped:
            // A non-ASCII letter, a backslash, markup and a line break together put the escaping
            // to the test: unescaped, the break alone would split the value over two lines.
            At<QString>(F) = QStringLiteral("<p>Caf\u00e9 \\ ") + Name + QStringLiteral("</p>\r\n");
            break;
        case TPrefKind::FileName:
            At<QString>(F) = Name + QStringLiteral(".jpg");
            break;
        case TPrefKind::EmailText:
            At<QString>(F) = QStringLiteral("First line\r\nSecond line of ") + Name;
            break;
        case TPrefKind::ScrambledText:
            // Set through the setter rather than written to the field, so that
            // CheckExitPracticePassword can confirm the same password after a load.
            P.SetExitPracticePassword(QStringLiteral("practice"));
            break;
        case TPrefKind::Font:
            // Changes all four parts of the font, each of which has its own line in the file. The
            // style combines two flags, so it must survive as a combined number.
            At<TFont>(F) = TFont{QStringLiteral("Courier New"), At<TFont>(F).Size + 3, 0x123456, fsItalic | fsUnderline};
            break;
        case TPrefKind::Speech: {
            TSpeechInfo& Item = At<TSpeechInfo>(F);
            Item.SpeechText = QStringLiteral("spoken ") + Name;
            Item.FileName = QStringLiteral("sound.wav");
            Item.UseSpeech = !Item.UseSpeech;
            Item.Volume = 55;
            Item.BusyAction = QLatin1Char('D');
            Item.Pitch = 3;
            Item.Speed = 2;
            break;
        }
        case TPrefKind::SpeechList: {
            TResizeSpeechInfo& List = At<TResizeSpeechInfo>(F);
            // Position after the last file name in use. Writing there makes the list longer than
            // its default, so a load must follow the length in the file.
            const int Next = List.FileName.GetRealLength() + 1;
            List.SpeechText.SetValue(1, QStringLiteral("first of ") + Name);
            List.SpeechText.SetValue(Next, QStringLiteral("added to ") + Name);
            List.FileName.SetValue(Next, QStringLiteral("added.wav"));
            List.Volume.SetValue(Next, 80);
            break;
        }
        case TPrefKind::ListBoolean:
            // Changing position 1 is enough for the simple lists, because their snapshot covers
            // the whole list and will differ.
            At<TResizeBoolean>(F).SetValue(1, !At<TResizeBoolean>(F).GetValue(1));
            break;
        case TPrefKind::ListChar:
            At<TResizeChar>(F).SetValue(1, Changed(At<TResizeChar>(F).GetValue(1)));
            break;
        case TPrefKind::ListDouble:
            At<TResizeDouble>(F).SetValue(1, At<TResizeDouble>(F).GetValue(1) + 1.25);
            break;
        case TPrefKind::ListInteger:
            At<TResizeInteger>(F).SetValue(1, At<TResizeInteger>(F).GetValue(1) + 7);
            break;
        case TPrefKind::ListIntegerX2:
            At<TResizeIntegerX2>(F).SetValue(1, 1, At<TResizeIntegerX2>(F).GetValue(1, 1) + 7);
            break;
        case TPrefKind::ListIntegerX3:
            At<TResizeIntegerX3>(F).SetValue(1, 1, 1, At<TResizeIntegerX3>(F).GetValue(1, 1, 1) + 7);
            break;
        case TPrefKind::ListString:
            At<TResizeString>(F).SetValue(1, QStringLiteral("S-") + Name);
            break;
        case TPrefKind::UserMessages: {
            TResizeUserMessages& Messages = At<TResizeUserMessages>(F);
            Messages.Text.SetValue(1, QStringLiteral("Check the timing loop"));
            Messages.Key.SetValue(1, QLatin1Char('R'));
            Messages.Value.SetValue(1, 3);
            Messages.UseSpeech.SetValue(1, false);
            Messages.DisplayModal.SetValue(1, true);
            break;
        }
        case TPrefKind::UserReports1: {
            // Fills columns of different types for report 1, among them PrintFields with its
            // second index, so that both the order and the nesting of the stored columns are
            // tested.
            TResizeUserDefinedReports& Reports = At<TResizeUserDefinedReports>(F);
            Reports.Name.SetValue(1, QStringLiteral("Sign on"));
            Reports.DataSource.SetValue(1, QLatin1Char('D'));
            Reports.SortField.SetValue(1, 2);
            Reports.PrintFields.SetValue(1, 2, true);
            Reports.AutoRun.SetValue(1, QLatin1Char('Y'));
            Reports.UseSortAsHeading.SetValue(1, true);
            Reports.ReportHeading.SetValue(1, QStringLiteral("Heading"));
            Reports.Order.SetValue(1, 1);
            break;
        }
        case TPrefKind::UserReports2:
            At<TResizeUserDefinedReports>(F).Prepend.SetValue(1, QStringLiteral("before"));
            At<TResizeUserDefinedReports>(F).Append.SetValue(1, QStringLiteral("after"));
            break;
        case TPrefKind::ColourLines:
            // TransponderAColoursNum, an earlier row, has been raised already.
            P.TransponderColourCode.clear();
            // Runs from 0 to the count inclusive, because colours are numbered from 1 and index 0
            // is a filler. A default count of 0 raised by 7 gives eight codes: 0, 1000 and so on
            // up to 7000.
            for (int i = 0; i <= P.TransponderAColoursNum; ++i)
                P.TransponderColourCode.append(i * 1000);
            break;
        case TPrefKind::TextLines:
            P.TransponderColourName.clear();
            // The empty filler at index 0 keeps names and codes at the same index; "Colour 1"
            // belongs to code 1000.
            P.TransponderColourName.append(QString());
            for (int i = 1; i <= P.TransponderAColoursNum; ++i)
                P.TransponderColourName.append(QStringLiteral("Colour %1").arg(i));
            break;
        case TPrefKind::EmptyList:
        case TPrefKind::SevenEmptyLines:
            break;
        }
    }
}

// Rows of one field (a field may be carried by two rows of the same kind) share one key.
std::pair<const void*, TPrefKind> FieldKey(const TPreferenceRow& Row, TPreferences& P)
{
    // The kind is part of the key so that rows which see one address as different kinds stay
    // apart, while two rows of the same kind on one field count as one.
    return {Row.Value(P), Row.Kind};
}

// The base block comes first in the table, so the first row outside it starts the appended part.
// The loop has no bound of its own and relies on at least one appended row being there.
size_t FirstAppendedRow()
{
    const auto& Rows = PreferenceRows();
    size_t i = 0;
    while (Rows[i].InBaseBlock())
        ++i;
    return i;
}

// Takes off one line end at most, so an empty value on the last line survives: "a", CRLF, CRLF
// gives the lines "a" and "".
QStringList LinesOf(const QString& FileName)
{
    QString Text = AnsiToText(ReadFileBytes(FileName));
    if (Text.endsWith(QStringLiteral("\r\n")))
        Text.chop(2);
    return Text.split(QStringLiteral("\r\n"));
}

// The reverse of LinesOf: each line, the last included, ends in CRLF, and the text goes through
// the ANSI code page like the program's own files.
void WriteLines(const QString& FileName, const QStringList& Lines)
{
    WriteFileBytes(FileName, TextToAnsi(Lines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n")));
}

// The position of the comment line of Key, the Occurrence-th from the top.
int CommentAt(const QStringList& Lines, const QString& Key, int Occurrence = 1)
{
    // Lines are trimmed because list and speech keys are padded with blanks. The occurrence is
    // counted down on a matching line only, as && stops before it otherwise; with Occurrence 2 the
    // first match leaves 1 and the second returns.
    for (int i = 0; i < Lines.size(); ++i)
        if (Lines[i].trimmed() == QLatin1Char(';') + Key && --Occurrence == 0)
            return i;
    ADD_FAILURE() << "no comment line for " << Key.toStdString();
    return -1;
}

// Replaces the value lines of the entry Key (Count of them) by Values.
void SetEntry(QStringList& Lines, const QString& Key, const QStringList& Values, int Count = 1, int Occurrence = 1)
{
    // An ASSERT in a helper leaves that helper and not the calling test, so the test goes on with
    // unchanged lines and a recorded failure.
    const int At = CommentAt(Lines, Key, Occurrence);
    ASSERT_GE(At, 0);
    // Each removal moves the following lines up, so removing the same index Count times takes out
    // the whole value.
    for (int i = 0; i < Count; ++i)
        Lines.removeAt(At + 1);
    for (int i = 0; i < Values.size(); ++i)
        Lines.insert(At + 1 + i, Values[i]);
}

// Replaces a list entry (its lines up to and with its end line) by Values.
void SetListEntry(QStringList& Lines, const QString& Key, const QStringList& Values)
{
    const int At = CommentAt(Lines, Key);
    ASSERT_GE(At, 0);
    const int End = Lines.indexOf(eor, At + 1);
    ASSERT_GT(End, At);
    SetEntry(Lines, Key, Values, End - At);
}

// The first line of every appended row in the lines of a whole file, by row; -1 for the base block.
std::vector<int> AppendedRowStarts(const QStringList& Lines)
{
    const auto& Rows = PreferenceRows();
    std::vector<int> Starts(Rows.size(), -1);
    std::vector<size_t> Keyless;
    // The comment of the first appended row. Searching from here keeps an equal key in the base
    // block from being found instead.
    int Cursor = CommentAt(Lines, QStringLiteral("MultipleMonitorsSimpleRace"));
    for (size_t i = FirstAppendedRow(); i < Rows.size(); ++i) {
        if (!Rows[i].HasComment()) {
            EXPECT_EQ(Rows[i].Kind, TPrefKind::Font) << Rows[i].Name;  // four lines, no comment
            // A font without a comment line cannot be searched for, so its position is worked out
            // once the next commented row is found.
            Keyless.push_back(i);
            continue;
        }
        const QString Comment = QLatin1Char(';') + QString::fromLatin1(Rows[i].Key);
        int At = Cursor;
        while (At < Lines.size() && Lines[At].trimmed() != Comment)
            ++At;
        EXPECT_LT(At, Lines.size()) << Rows[i].Key;
        int Back = At;
        for (auto k = Keyless.rbegin(); k != Keyless.rend(); ++k)
            Starts[*k] = (Back -= 4);
        Keyless.clear();
        Starts[i] = At;
        // The search goes on behind the match, so a key that occurs again is matched to its rows
        // in file order.
        Cursor = At + 1;
    }
    return Starts;
}

// ---- The fixture ------------------------------------------------------------------------------

class PreferenceFileTest : public TTempAreaTest {
protected:
    // Keeps the two folder settings and points them into the temporary area. The remaining globals
    // are reset as well, because an earlier test in the same process may have changed them.
    void SetUp() override
    {
        TTempAreaTest::SetUp();
        FOldFolder = PreferenceFilesFolder;
        FOldPointScores = DriverPointScore;
        PreferenceFilesFolder = Path(QStringLiteral("Preference Files"));
        DriverPointScore = Path(QStringLiteral("Driver Point Scores"));
        QDir().mkpath(PreferenceFilesFolder);
        QDir().mkpath(DriverPointScore);
        NewBuildFirstRun = false;
        CurrentPreferenceNumber = 1;
        ClearFtpAccount();
        Labels.clear();
        Dialogs = std::make_unique<TScriptedDialogs>();
    }

    // Dialog failures are reported before the script object is destroyed. A dialog problem thus
    // fails the test even if the test itself did not look for it.
    void TearDown() override
    {
        if (Dialogs) {
            EXPECT_TRUE(Dialogs->Failures().isEmpty()) << Dialogs->Failures().join(u'\n').toStdString();
        }
        Dialogs.reset();
        ClearFtpAccount();
        NewBuildFirstRun = false;
        PreferenceFilesFolder = FOldFolder;
        DriverPointScore = FOldPointScores;
        TTempAreaTest::TearDown();
    }

    // The account is kept in globals rather than in TPreferences. Without clearing it, values left
    // by a save would make a later load look right even if it had read nothing.
    static void ClearFtpAccount()
    {
        LocalFTPServer.clear();
        LocalFTPUsername.clear();
        LocalFTPPassword.clear();
    }

    QString SetFile(uint16_t SetNo = 1) const { return PreferenceFileName(SetNo); }

    // A record with every field changed, saved as set 1 (with the point score file its selection
    // needs), and its fields as text; the FTP account is cleared again after the save.
    std::vector<QString> SaveMutated(TPreferences& P, uint16_t SetNo = 1)
    {
        Mutate(P);
        // Loading drops a selected point score whose file does not exist, so the selection changed
        // by Mutate needs file 01 to come back unchanged.
        WriteFileBytes(JoinPath(DriverPointScore, DriverPointScoreMain + QStringLiteral("01") + DriverPointScoreExt), "x");
        EXPECT_TRUE(P.SaveToDisk(SetNo));
        // Taken after the save, which may rewrite fields such as e-mail texts, and before the FTP
        // account is cleared, because some rows read those globals.
        const std::vector<QString> Texts = Snapshots(P);
        ClearFtpAccount();
        return Texts;
    }

    // Held by pointer so that SetUp makes the script after the temporary area and TearDown can end
    // it before the area goes.
    std::unique_ptr<TScriptedDialogs> Dialogs;
    QStringList Labels;
    // Collects the label texts. Tests use their number as a sign of whether the steps after
    // loading ran: one label for a full load, none for a missing file or a description read.
    const TScopedSeam<TCurrentPreferencesLabelRoutine> LabelRecorder{
        CurrentPreferencesLabelRoutine, [this](const QString& Text) { Labels << Text; }};

private:
    QString FOldFolder, FOldPointScores;
};

// Joins the path by hand, so the expected names do not depend on the program's own JoinPath.
QString JoinPathForTest(const QString& Folder, const QString& Name) { return Folder + QLatin1Char('/') + Name; }

} // namespace

// ---- Names ---------------------------------------------------------------------------------

TEST_F(PreferenceFileTest, SetNumbersNameTheirFiles)
{
    EXPECT_EQ(PreferenceFileName(1), JoinPathForTest(PreferenceFilesFolder, QStringLiteral("Preferences01.prf")));
    // 100 does not fit into two digits, so its code starts with a letter: A0. Sets 254 and 255
    // have no code and share one file name.
    EXPECT_EQ(PreferenceFileName(100), JoinPathForTest(PreferenceFilesFolder, QStringLiteral("PreferencesA0.prf")));
    EXPECT_EQ(PreferenceFileName(254), JoinPathForTest(PreferenceFilesFolder, QStringLiteral("Preferences.prf")));
    EXPECT_EQ(PreferenceFileName(255), JoinPathForTest(PreferenceFilesFolder, QStringLiteral("Preferences.prf")));

    // Set 255, a set loaded from a meeting folder, is the file without a code.
    TPreferences Saved;
    Saved.Description = QStringLiteral("From the meeting");
    ASSERT_TRUE(Saved.SaveToDisk(255));
    EXPECT_TRUE(QFile::exists(Path(QStringLiteral("Preference Files/Preferences.prf"))));
    TPreferences Loaded;
    Loaded.LoadFromDisk(255, false);
    EXPECT_EQ(Loaded.Description, QStringLiteral("From the meeting"));
}

TEST_F(PreferenceFileTest, MissingFileChangesNothing)
{
    TPreferences P;
    P.Description = QStringLiteral("kept");
    // No test step has written set 7, so its file is absent. The record must stay as it was, with
    // no question, no error and no label.
    P.LoadFromDisk(7, false);
    EXPECT_EQ(P.Description, QStringLiteral("kept"));
    EXPECT_TRUE(Labels.isEmpty());
    EXPECT_TRUE(Dialogs->Requests().isEmpty());
}

// ---- Save then load ------------------------------------------------------------------------------

TEST_F(PreferenceFileTest, SavedSetReadsBackEqualFieldForField)
{
    TPreferences Fresh;
    // The defaults tell later whether a field was really changed before it was saved.
    const std::vector<QString> Defaults = Snapshots(Fresh);
    TPreferences Saved;
    const std::vector<QString> Expected = SaveMutated(Saved);

    TPreferences Loaded;
    Loaded.LoadFromDisk(1, false);
    const std::vector<QString> Actual = Snapshots(Loaded);
    const auto& Rows = PreferenceRows();
    int Compared = 0;
    for (size_t i = 0; i < Rows.size(); ++i) {
        if (!Carried(Rows[i]))
            continue;
        EXPECT_EQ(Actual[i], Expected[i]) << Rows[i].Name;
        // Every field was changed, so the equality is the file's doing, not the defaults'.
        EXPECT_NE(Expected[i], Defaults[i]) << Rows[i].Name;
        ++Compared;
    }
    // Guards the loop itself: if rows were wrongly classed as placeholders, it would compare
    // little and still pass.
    EXPECT_GT(Compared, 700);
    EXPECT_TRUE(Dialogs->Requests().isEmpty()) << Dialogs->Texts().join(u'\n').toStdString();
    // The label is set once per load and shows the set number and the description just read.
    ASSERT_EQ(Labels.size(), 1);
    EXPECT_EQ(Labels[0], QStringLiteral("Current Preferences: (1) T-Description"));
    EXPECT_TRUE(Loaded.CheckExitPracticePassword(QStringLiteral("practice")));
}

TEST_F(PreferenceFileTest, FileLayout)
{
    TPreferences P;
    P.TransponderAColoursNum = 3;
    // Four codes for a count of 3: index 0 is the filler and is not written, so the file shows
    // 255, 65280 and 16711680.
    P.TransponderColourCode = {0, 255, 65280, 16711680};
    P.TransponderColourName = {QString(), QStringLiteral("Red"), QStringLiteral("Green"), QStringLiteral("Blue")};
    ASSERT_TRUE(P.SaveToDisk(1));
    const QStringList Lines = LinesOf(SetFile());
    ASSERT_GT(Lines.size(), 2000);
    // The first line holds the version that wrote the file. A load compares it with the versions
    // of the rows, so it has to stay in this place.
    EXPECT_EQ(Lines[0], ExeVersion + QLatin1Char('.') + ExeRelease);
    EXPECT_EQ(Lines[1], QStringLiteral(";AMBrcNumbersEnforceColours"));
    EXPECT_EQ(Lines[2], QStringLiteral("TRUE"));
    // Looks at the raw bytes, because LinesOf has already split the text and would not show a
    // wrong line end.
    EXPECT_TRUE(ReadFileBytes(SetFile()).contains("\r\nFALSE\r\n"));

    // A real number right-aligned in ten characters.
    EXPECT_EQ(Lines[CommentAt(Lines, QStringLiteral("FrequencyAllowedDiff:10:3")) + 1], QStringLiteral("     0.020"));
    // The font of the program: four lines, no comment line of its own.
    const int Force = CommentAt(Lines, QStringLiteral("ForceFinishInterval"));
    // Six lines would follow the interval's value if the font had a comment; the slice shows name,
    // size, colour and style directly followed by the next key.
    EXPECT_EQ(Lines.mid(Force + 2, 5),
              QStringList({QStringLiteral("Arial"), QStringLiteral("8"), QStringLiteral("0"), QStringLiteral("0"),
                           QStringLiteral(";FreqConvScreen")}));
    // The old excluded rounds: a keyed 0, then 29 bare comment lines each with a 0.
    const int Excluded = CommentAt(Lines, QStringLiteral("Old ExcludedRnds"));
    EXPECT_EQ(Lines[Excluded + 1], QStringLiteral("0"));
    // After the keyed pair each further round takes two lines, so round i has its comment at
    // Excluded + 2 + 2 * i and its value one below: for i = 0 these are the second and third lines
    // after the key.
    for (int i = 0; i < 29; ++i) {
        EXPECT_EQ(Lines[Excluded + 2 + 2 * i], QStringLiteral(";"));
        EXPECT_EQ(Lines[Excluded + 3 + 2 * i], QStringLiteral("0"));
    }
    // Rule F: three colours and three names right after the window colour's value.
    const int Window = CommentAt(Lines, QStringLiteral("WindowBackgroundColour"));
    EXPECT_EQ(Lines.mid(Window + 1, 8),
              QStringList({QStringLiteral("-16777201"), QStringLiteral("255"), QStringLiteral("65280"), QStringLiteral("16711680"),
                           QStringLiteral("Red"), QStringLiteral("Green"), QStringLiteral("Blue"),
                           QStringLiteral(";AMBrcNumbers").leftJustified(27)}));
    // Keys of the lists and speech items are padded to 27 characters.
    EXPECT_EQ(Lines[CommentAt(Lines, QStringLiteral("WavRaceReady2"))], QStringLiteral(";WavRaceReady2").leftJustified(27));
    EXPECT_EQ(Lines.last(), QString());  // the last row: LocalFTPPassword, written empty
    EXPECT_EQ(Lines[Lines.size() - 2], QStringLiteral(";LocalFTPPassword"));
}

// ---- Older files -----------------------------------------------------------------------------------

// A file written up to each version at which rows were added reads those rows and leaves every
// later field as the record held it.
TEST_F(PreferenceFileTest, OlderVersionFilesLeaveLaterFieldsAlone)
{
    const auto& Rows = PreferenceRows();
    TPreferences Fresh;
    const std::vector<QString> Defaults = Snapshots(Fresh);
    TPreferences Saved;
    const std::vector<QString> Mutated = SaveMutated(Saved);
    const QStringList Whole = LinesOf(SetFile());
    // Row positions come from the whole file once; each case below then cuts a fresh copy at one
    // of them.
    const std::vector<int> Starts = AppendedRowStarts(Whole);

    // The versions at which rows were added, plus the one case of a file whose version line is
    // newer than its last rows.
    struct TCase {
        QString VersionLine;
        QString EndsAfter;
    };
    std::vector<TCase> Cases = {{QStringLiteral("8.0.0.1"), QStringLiteral("8.0.0.1")},
                                {QStringLiteral("9.0.1.50"), QStringLiteral("9.0.1.48")}};
    for (size_t i = FirstAppendedRow(); i < Rows.size(); ++i) {
        const QString Version = QString::fromLatin1(Rows[i].Version);
        // Neighbouring rows of one version give one case, since the list is compared with its last
        // case only.
        if (Cases.back().EndsAfter != Version)
            Cases.push_back({Version, Version});
    }
    ASSERT_GT(Cases.size(), 150u);

    for (const TCase& Case : Cases) {
        SCOPED_TRACE(Case.VersionLine.toStdString() + " ending after " + Case.EndsAfter.toStdString());
        size_t Cut = FirstAppendedRow();
        // Cut becomes the first appended row newer than the case's last version, and its start
        // line is where the file is cut. Rows of an equal version stay in.
        while (Cut < Rows.size() && CompareVersions(QString::fromLatin1(Rows[Cut].Version), QStringLiteral("<="), Case.EndsAfter))
            ++Cut;
        QStringList Lines = Cut < Rows.size() ? Whole.mid(0, Starts[Cut]) : Whole;
        Lines[0] = Case.VersionLine;
        WriteLines(SetFile(), Lines);

        TPreferences Loaded;
        Loaded.LoadFromDisk(1, false);
        const std::vector<QString> Actual = Snapshots(Loaded);
        // Keyed by field and not by row: a field carried by two rows counts as read as soon as one
        // of them lies before the cut.
        std::map<std::pair<const void*, TPrefKind>, bool> Read;
        for (size_t i = 0; i < Rows.size(); ++i)
            if (Carried(Rows[i]) && (Rows[i].InBaseBlock() || i < Cut))
                Read[FieldKey(Rows[i], Loaded)] = true;
        for (size_t i = 0; i < Rows.size(); ++i) {
            if (!Carried(Rows[i]))
                continue;
            // Old speech lists are converted as they are read (rule I, tested on its own).
            if ((Rows[i].Notes & PrefRuleI) && CompareVersions(Case.VersionLine, QStringLiteral("<="), QStringLiteral("9.0.3.1")))
                continue;
            // A field missing from the map yields false, which stands for "not read"; such a field
            // must still hold the default of the new record.
            const bool WasRead = Read[FieldKey(Rows[i], Loaded)];
            EXPECT_EQ(Actual[i], WasRead ? Mutated[i] : Defaults[i]) << Rows[i].Name << (WasRead ? " read" : " left alone");
        }
        // The next case must not find the FTP account that this load put into the globals.
        ClearFtpAccount();
        // A mistake in one row tends to repeat for every later version, so the loop stops at the
        // first failing case to keep the output readable.
        if (HasFailure())
            break;
    }
    EXPECT_TRUE(Dialogs->Requests().isEmpty()) << Dialogs->Texts().join(u'\n').toStdString();
}

// The special rules for older files, each on a file changed in one entry.
TEST_F(PreferenceFileTest, RulesForOlderFiles)
{
    {
        // The starting file holds plain defaults, so in each case the edited entries are the only
        // unusual ones.
        TPreferences P;
        ASSERT_TRUE(P.SaveToDisk(1));
    }
    const QStringList Whole = LinesOf(SetFile());
    // A file of the base block alone, as the oldest versions wrote it.
    QStringList Base = Whole.mid(0, CommentAt(Whole, QStringLiteral("MultipleMonitorsSimpleRace")));
    // With this version line the load expects no appended rows, which matches the cut above.
    Base[0] = QStringLiteral("8.0.0.1");

    // Edit changes the lines of the file, Before prepares the record the file is loaded into, and
    // Check looks at that record afterwards. Before may be null.
    struct TCase {
        const char* What;
        std::function<void(QStringList&)> Edit;
        std::function<void(TPreferences&)> Before;
        std::function<void(TPreferences&)> Check;
        // Needed when an entry used by the case lies among the appended rows, which the base block
        // file does not have.
        bool WholeFile = false;
    };
    const TCase Cases[] = {
        {"Booleans in any letter case or as numbers; Words keep their low 16 bits",
         [](QStringList& L) {
             SetEntry(L, "AutoCreateWebFiles", {"false"});
             SetEntry(L, "CallLapDiscarded", {"0"});
             SetEntry(L, "AutoDropUserList", {"-3"});
             SetEntry(L, "CallVolunteerNoFlag", {"True"});
             // 65546 is 65536 + 10, so the low 16 bits give 10.
             SetEntry(L, "MaximumCarsInRace", {"65546"});
             // A character field with an empty line reads as a blank.
             SetEntry(L, "Currency", {""});
         },
         nullptr,
         [](TPreferences& P) {
             EXPECT_FALSE(P.AutoCreateWebFiles);
             EXPECT_FALSE(P.CallLapDiscarded);
             EXPECT_TRUE(P.AutoDropUserList);
             EXPECT_TRUE(P.CallVolunteerNoFlag);
             EXPECT_EQ(P.MaximumCarsInRace, 10);
             EXPECT_EQ(P.Currency, QLatin1Char(' '));
         }},
        {"rule A: old yes/no letters",
         [](QStringList& L) {
             SetEntry(L, "HTMLAfterRace", {"T"});
             SetEntry(L, "HTMLCombine", {"F"});
             SetEntry(L, "HTMLGrids", {"Y"});
         },
         nullptr,
         [](TPreferences& P) {
             // 'T' becomes 'A' and 'F' becomes 'N', while a letter that is already in the newer
             // form, such as 'Y', is kept.
             EXPECT_EQ(P.HTMLAfterRace, QLatin1Char('A'));
             EXPECT_EQ(P.HTMLCombine, QLatin1Char('N'));
             EXPECT_EQ(P.HTMLGrids, QLatin1Char('Y'));
         }},
        {"rule B: 'D' and 'S'",
         [](QStringList& L) {
             SetEntry(L, "DatabasePasteStatusOLD", {"D"});
             SetEntry(L, "DatabaseUpdateStatusOLD", {"S"});
         },
         nullptr,
         [](TPreferences& P) {
             // One old letter now feeds two Booleans: 'D' turns on the DPS one and 'S' the
             // other-class one, and in each case the partner is turned off.
             EXPECT_TRUE(P.DatabasePasteDPSDisqualify);
             EXPECT_FALSE(P.DatabasePasteOtherClass);
             EXPECT_FALSE(P.DatabaseUpdateDPSDisqualify);
             EXPECT_TRUE(P.DatabaseUpdateOtherClass);
         }},
        {"rule B: 'B' and another letter",
         [](QStringList& L) {
             SetEntry(L, "DatabasePasteStatusOLD", {"B"});
             SetEntry(L, "DatabaseUpdateStatusOLD", {"X"});
         },
         [](TPreferences& P) { P.DatabasePasteDPSDisqualify = P.DatabasePasteOtherClass = false; },
         [](TPreferences& P) {
             // 'B' turns both on, starting from the false values set before the load; a letter
             // outside the scheme turns both off.
             EXPECT_TRUE(P.DatabasePasteDPSDisqualify);
             EXPECT_TRUE(P.DatabasePasteOtherClass);
             EXPECT_FALSE(P.DatabaseUpdateDPSDisqualify);
             EXPECT_FALSE(P.DatabaseUpdateOtherClass);
         }},
        {"rule C: old view levels",
         [](QStringList& L) {
             SetEntry(L, "OptionsClub", {"2"});
             SetEntry(L, "OptionsChTrees", {"1"});
             SetEntry(L, "OptionsDataBase", {"true"});
             SetEntry(L, "OptionsTransponders", {"rubbish"});
         },
         nullptr,
         [](TPreferences& P) {
             // Old numeric levels turn into Booleans: 2 reads as true and 1 as false. A word is
             // read as a Boolean, and text that is neither gives false instead of stopping the
             // load.
             EXPECT_TRUE(P.OptionsClub);
             EXPECT_FALSE(P.OptionsChTrees);
             EXPECT_TRUE(P.OptionsDatabase);
             EXPECT_FALSE(P.OptionsTransponders);
         }},
        {"rule D: boot overrides",
         [](QStringList& L) {
             SetEntry(L, "RaceInputMethod", {"A"});
             SetEntry(L, "MasterSlaveOption", {"3"});
         },
         [](TPreferences& P) { P.DoNotLoadTransponders = P.DoNotLoadMasterSlave = true; },
         [](TPreferences& P) {
             // With the overrides set on the record, the stored 'A' and 3 are replaced by 'K' and
             // 1. The next case loads the same entries without the overrides and keeps them.
             EXPECT_EQ(P.RaceInputMethod, QLatin1Char('K'));
             EXPECT_EQ(P.MasterSlaveOption, 1);
         },
         true},
        {"rule D: without the overrides",
         [](QStringList& L) {
             SetEntry(L, "RaceInputMethod", {"A"});
             SetEntry(L, "MasterSlaveOption", {"3"});
         },
         nullptr,
         [](TPreferences& P) {
             EXPECT_EQ(P.RaceInputMethod, QLatin1Char('A'));
             EXPECT_EQ(P.MasterSlaveOption, 3);
         },
         true},
        {"rule F: transponder colours",
         [](QStringList& L) {
             SetEntry(L, "TransponderAColoursNum", {"3"});
             // The count of 3 means three codes followed by three names behind the window colour.
             // If count and lines disagreed, each later row would be read from the wrong line.
             SetEntry(L, "WindowBackgroundColour", {"-16777201", "255", "65280", "16711680", "Red", "Green", "Blue"});
         },
         nullptr,
         [](TPreferences& P) {
             // The load puts the filler at index 0 back in both lists, although the file does not
             // hold it.
             EXPECT_EQ(P.TransponderColourCode, TColourList({0, 255, 65280, 16711680}));
             EXPECT_EQ(P.TransponderColourName, QStringList({QString(), "Red", "Green", "Blue"}));
         }},
        {"rule F: no colours keep the lists",
         [](QStringList&) {},
         [](TPreferences& P) {
             // The count in this file is 0, so there is nothing to read and the lists in the
             // record must not be emptied.
             P.TransponderColourCode = {0, 7};
             P.TransponderColourName = {QString(), "Kept"};
         },
         [](TPreferences& P) {
             EXPECT_EQ(P.TransponderAColoursNum, 0);
             EXPECT_EQ(P.TransponderColourName, QStringList({QString(), "Kept"}));
         }},
        {"rule G: blank point-score methods",
         [](QStringList& L) { SetListEntry(L, "DPSPsMth", {"F", " ", "", "##_##"}); },
         nullptr,
         [](TPreferences& P) {
             // A blank and an empty line both become 'N', and the letter 'F' stays as it is.
             EXPECT_EQ(P.DpsPSMth.GetValue(1), QLatin1Char('F'));
             EXPECT_EQ(P.DpsPSMth.GetValue(2), QLatin1Char('N'));
             EXPECT_EQ(P.DpsPSMth.GetValue(3), QLatin1Char('N'));
         }},
        {"rule H: selected point scores without a file",
         [](QStringList& L) { SetListEntry(L, "SelectedDriverPScore", {"TRUE", "TRUE", "FALSE", "##_##"}); },
         [](TPreferences&) {
             // Just file 02 exists, so position 2 keeps its selection, position 1 loses it, and
             // position 3 was not selected in the first place.
             WriteFileBytes(JoinPath(DriverPointScore, QStringLiteral("Driver Point Score02.dat")), "x");
         },
         [](TPreferences& P) {
             EXPECT_FALSE(P.SelectedDriverPScore.GetValue(1));
             EXPECT_TRUE(P.SelectedDriverPScore.GetValue(2));
             EXPECT_FALSE(P.SelectedDriverPScore.GetValue(3));
         }},
        {"rule J: corrected description",
         [](QStringList& L) { SetEntry(L, "DescriptionID2Codes:3", {"Conessional"}); },
         nullptr, [](TPreferences& P) { EXPECT_EQ(P.DescriptionID2Codes[3], QStringLiteral("Concessional")); }, true},
        {"rule K: a number that is not",
         [](QStringList& L) {
             SetEntry(L, "CreateWebFilesAs", {"abc"});
             SetEntry(L, "MultipleMonitorsSimplePosition", {"TRUE"});
         },
         [](TPreferences& P) { P.CreateWebFilesAs = 5; },
         [](TPreferences& P) {
             // The bad number keeps the value set before the load, and reading continues with the
             // next row. This is an exception for older data: other bad numbers stop the load, as
             // the test for damaged files shows.
             EXPECT_EQ(P.CreateWebFilesAs, 5);
             EXPECT_TRUE(P.MultipleMonitorsSimplePosition);  // the load went on
         },
         true},
    };
    for (const TCase& Case : Cases) {
        SCOPED_TRACE(Case.What);
        QStringList Lines = Case.WholeFile ? Whole : Base;
        Case.Edit(Lines);
        WriteLines(SetFile(), Lines);
        TPreferences P;
        // A null entry in the table makes an empty function, and calling that would throw.
        if (Case.Before)
            Case.Before(P);
        P.LoadFromDisk(1, false);
        Case.Check(P);
        // These conversions do not count as damage, so the set may still be saved.
        EXPECT_FALSE(PreferenceSetSaveRefused(1));
    }
    // Checked once for all the cases: none of them may have raised the question about a backup.
    EXPECT_EQ(Dialogs->Count(TDialogKind::AskYesNo), 0);
}

TEST_F(PreferenceFileTest, RuleEResetsMisplacedRaceStartDescriptions)
{
    TPreferences Saved;
    for (int i = 1; i <= 6; ++i)
        Saved.RaceStartDescriptions[i].Description = QStringLiteral("Start %1").arg(i);
    // This text belongs in position 2, so finding it in position 3 marks the whole set as shifted,
    // and all six descriptions are replaced rather than this one.
    Saved.RaceStartDescriptions[3].Description = QStringLiteral("Individual Grid Start");
    ASSERT_TRUE(Saved.SaveToDisk(1));
    TPreferences P;
    // A key that differs from the saved one would show if the load took keys from the file or the
    // reset rewrote them.
    P.RaceStartDescriptions[2].Key = QLatin1Char('Z');
    P.LoadFromDisk(1, false);
    const char* American[] = {"Heads Up Start", "Individual Grid Start", "Fastest lap(s)", "Rolling Start", "IFMAR (called)",
                              "IFMAR (uncalled)"};
    for (int i = 1; i <= 6; ++i)
        EXPECT_EQ(P.RaceStartDescriptions[i].Description, QString::fromLatin1(American[i - 1]));
    EXPECT_EQ(P.RaceStartDescriptions[2].Key, QLatin1Char('Z'));  // keys are not touched
    ASSERT_EQ(Dialogs->Count(TDialogKind::Error), 1);
    EXPECT_TRUE(Dialogs->Texts()[0].startsWith(QStringLiteral("Possible invalid setup of Race Start Descriptions")));

    // Descriptions in their right places are left alone.
    Saved.RaceStartDescriptions[3].Description = QStringLiteral("Fastest lap(s)");
    // Position 3 now holds its own standard text. That is no sign of a shift, so the custom texts
    // around it stay and the error count remains at 1.
    ASSERT_TRUE(Saved.SaveToDisk(1));
    P.LoadFromDisk(1, false);
    EXPECT_EQ(P.RaceStartDescriptions[1].Description, QStringLiteral("Start 1"));
    EXPECT_EQ(Dialogs->Count(TDialogKind::Error), 1);
}

TEST_F(PreferenceFileTest, RuleIConvertsOldSpeechLists)
{
    // Eight numbered items make it visible which one a conversion drops and how the rest move.
    TResizeSpeechInfo Old;
    for (int i = 1; i <= 8; ++i) {
        Old.SpeechText.SetValue(i, QStringLiteral("item %1").arg(i));
        Old.FileName.SetValue(i, QString());
    }
    QString OldText = Written([&](PTextFile T) { Old.SaveToDisk(T, eor); });
    // Without this the split would add an empty last element, and SetListEntry would insert it as
    // an extra line that shifts the rows after the list.
    OldText.chop(2);  // the last line end
    const QStringList OldLines = OldText.split(QStringLiteral("\r\n"));
    {
        TPreferences P;
        ASSERT_TRUE(P.SaveToDisk(1));
    }
    for (const char* Version : {"9.0.3.1", "9.0.3.2"}) {
        SCOPED_TRACE(Version);
        QStringList Lines = LinesOf(SetFile());
        Lines[0] = QString::fromLatin1(Version);
        SetListEntry(Lines, QStringLiteral("WavRaceReady1"), OldLines);
        SetListEntry(Lines, QStringLiteral("WavRaceStart1"), OldLines);
        WriteLines(SetFile(), Lines);
        TPreferences P;
        P.LoadFromDisk(1, false);
        const bool Converted = QByteArray(Version) == "9.0.3.1";
        for (TResizeSpeechInfo* List : {&P.WavRaceReady1, &P.WavRaceStart1}) {
            EXPECT_EQ(List->SpeechText.GetValue(1), QStringLiteral("item 1"));
            // The conversion removes the second item and moves the others up, so position 2 holds
            // "item 3" and position 7 "item 8". Without it, each position keeps its own number.
            EXPECT_EQ(List->SpeechText.GetValue(2), Converted ? QStringLiteral("item 3") : QStringLiteral("item 2"));
            EXPECT_EQ(List->SpeechText.GetValue(7), Converted ? QStringLiteral("item 8") : QStringLiteral("item 7"));
        }
        // The rows after the lists were still read in their places.
        EXPECT_EQ(P.WavRaceResults.SpeechText, QStringLiteral("Results of this race"));
    }
}

TEST_F(PreferenceFileTest, RuleLDropsTheEmailTextOfOneBuildOnANewBuildsFirstRun)
{
    {
        TPreferences P;
        P.OnlineEntriesEmailBody = QStringLiteral("From the file");
        ASSERT_TRUE(P.SaveToDisk(1));
    }
    QStringList Lines = LinesOf(SetFile());
    // The rule depends on both this version in the file and the first-run flag, so the loop below
    // loads the same file with the flag on and off.
    Lines[0] = QStringLiteral("9.5.1.72");
    WriteLines(SetFile(), Lines);
    for (bool FirstRun : {true, false}) {
        NewBuildFirstRun = FirstRun;
        TPreferences P;
        P.OnlineEntriesEmailBody = QStringLiteral("Kept");
        P.OnlineEntriesEmailSubject = QStringLiteral("Subject kept");
        P.LoadFromDisk(1, false);
        // On the first run the line is still read but its text is dropped, so the record keeps its
        // own. Otherwise the text of the file wins.
        EXPECT_EQ(P.OnlineEntriesEmailBody, FirstRun ? QStringLiteral("Kept") : QStringLiteral("From the file"));
        EXPECT_NE(P.OnlineEntriesEmailSubject, QStringLiteral("Subject kept"));  // the next row is read in its place
    }
}

// ---- Texts that would break the lines ------------------------------------------------------------

TEST_F(PreferenceFileTest, TextsThatLookLikeCommentsOrHoldLineBreaksKeepTheirPlace)
{
    TPreferences Saved;
    Saved.Description = QStringLiteral(";starts like a comment");
    Saved.DescriptionDriver = QStringLiteral("two\r\nlines");
    // A lone line feed and the control character 1 are ordinary parts of this text and must come
    // back exactly, without being merged into a CRLF.
    Saved.DescriptionMeeting = QStringLiteral("lone\nLF and \u0001 mark");
    Saved.HTMLHeadText = QStringLiteral(";<head>\r\n<title>x</title>");
    Saved.Currency = QLatin1Char(';');
    Saved.PrinterFontDefault.Name = QStringLiteral(";font");
    Saved.TransponderAColoursNum = 1;
    Saved.TransponderColourCode = {0, 1};
    Saved.TransponderColourName = {QString(), QStringLiteral(";red")};
    // The same text as the end mark of the lists. As a plain value it must not be taken for the
    // end of anything.
    Saved.OnlineEntriesUsername = QStringLiteral("##_##");
    Saved.OnlineEntriesEmailBody = QStringLiteral(";Dear racer,\r\nthanks");
    // Ordinary fields placed after the difficult ones: if one of those took a line too many or too
    // few, these would read a wrong value.
    Saved.DescriptionSignInSheets = QStringLiteral("after them");
    Saved.GoKartLeaveDisplay = 9;
    ASSERT_TRUE(Saved.SaveToDisk(1));
    // The file must hold such texts in a changed form, since a line that starts with a semicolon
    // could pass for a comment.
    for (const QString& Line : LinesOf(SetFile()))
        EXPECT_FALSE(Line.startsWith(QStringLiteral(";starts")) || Line.startsWith(QStringLiteral(";Dear"))) << Line.toStdString();

    TPreferences P;
    P.LoadFromDisk(1, false);
    EXPECT_EQ(P.Description, Saved.Description);
    EXPECT_EQ(P.DescriptionDriver, Saved.DescriptionDriver);
    EXPECT_EQ(P.DescriptionMeeting, Saved.DescriptionMeeting);
    EXPECT_EQ(P.HTMLHeadText, Saved.HTMLHeadText);
    EXPECT_EQ(P.Currency, QLatin1Char(';'));
    EXPECT_EQ(P.PrinterFontDefault.Name, QStringLiteral(";font"));
    EXPECT_EQ(P.TransponderColourName.value(1), QStringLiteral(";red"));
    EXPECT_EQ(P.OnlineEntriesUsername, QStringLiteral("##_##"));
    EXPECT_EQ(P.OnlineEntriesEmailBody, QStringLiteral(";Dear racer,\r\nthanks"));
    EXPECT_EQ(P.DescriptionSignInSheets, QStringLiteral("after them"));
    EXPECT_EQ(P.GoKartLeaveDisplay, 9);
}

TEST_F(PreferenceFileTest, EmailTextIsOneLineWithMarkers)
{
    TPreferences P;
    // A CRLF pair and a lone CR each become one marker, so the pair is not counted twice.
    P.OnlineEntriesEmailBody = QStringLiteral("Hello\r\nDriver\rend");
    ASSERT_TRUE(P.SaveToDisk(1));
    // Saving changes the record itself, not just the file, which is why Snapshot brings both forms
    // to the marked one before comparing.
    EXPECT_EQ(P.OnlineEntriesEmailBody, QStringLiteral("Hello$CRLF$Driver$CRLF$end"));
    QStringList Lines = LinesOf(SetFile());
    const int At = CommentAt(Lines, QStringLiteral("OnlineEntriesEmailBody"));
    EXPECT_EQ(Lines[At + 1], QStringLiteral("Hello$CRLF$Driver$CRLF$end"));
    Lines[At + 1] = QStringLiteral("Hello$crlf$Driver");  // any letter case reads as a break
    WriteLines(SetFile(), Lines);
    TPreferences Loaded;
    Loaded.LoadFromDisk(1, false);
    EXPECT_EQ(Loaded.OnlineEntriesEmailBody, QStringLiteral("Hello\r\nDriver"));
}

// ---- Damaged files -------------------------------------------------------------------------------

TEST_F(PreferenceFileTest, DamagedFilesKeepWhatWasReadAndOfferTheBackup)
{
    TPreferences Saved;
    const std::vector<QString> Mutated = SaveMutated(Saved);
    const QStringList Whole = LinesOf(SetFile());
    TPreferences Fresh;
    const std::vector<QString> Defaults = Snapshots(Fresh);

    // Each case damages one entry and names the rows on both sides of the point where the load
    // should stop.
    struct TCase {
        const char* What;
        std::function<void(QStringList&)> Damage;
        const char* LastRead;   // the last field that takes the file's value
        const char* FirstKept;  // the first field that keeps the record's value
        // True when the load should stop with an error and ask for a backup. A file that merely
        // ends early among the appended rows, or an odd text in a placeholder, is accepted.
        bool Error;
    };
    const TCase Cases[] = {
        {"a Boolean of the base block", [](QStringList& L) { SetEntry(L, "DisplayConsistency", {"MAYBE"}); },
         "DescriptionSignInSheets", "DisplayConsistency", true},
        {"a number of the base block", [](QStringList& L) { SetEntry(L, "MaximumCarsInRace", {"ten"}); },
         "MaximizeAllForms", "MaximumCarsInRace", true},
        {"a list of the base block", [](QStringList& L) { SetListEntry(L, "DPSDrop", {"2", "x", "##_##"}); },
         "ClubPScoreNames", "DPSID2Disq", true},
        {"a number of the appended rows", [](QStringList& L) { SetEntry(L, "PrintGridListingsCar", {"x"}); },
         "PrintGridListingsBestTime", "PrintGridListingsCar", true},
        {"a font of the appended rows", [](QStringList& L) {
             // At is the comment and At + 1 its value, so the font's name is at At + 2 and its
             // size at At + 3. A size that is not a number fails in the middle of the font.
             const int At = CommentAt(L, "OLDHTMLviaLANIndexFile");
             L[At + 3] = "big";  // the second line of the font after it
         },
         "CallPracticeTimesMinLap", "PrinterHTMLSecondHeadingFont", true},
        {"a file ending inside the appended rows",
         [](QStringList& L) { L = L.mid(0, CommentAt(L, "ShowCommandInfo")); }, "OnlineMeetingNames", "ShowCommandInfo", false},
        {"a placeholder with any text", [](QStringList& L) { SetEntry(L, "OLDAutoPromote", {"garbage"}); }, "LocalFTPPassword",
         nullptr, false},
    };
    const auto& Rows = PreferenceRows();
    // Turns a field name into its row index. An unknown name records a failure and returns the row
    // count, which makes the kept-field check below cover no rows.
    const auto RowOf = [&Rows](const char* Name) {
        for (size_t i = 0; i < Rows.size(); ++i)
            if (qstrcmp(Rows[i].Name, Name) == 0)
                return i;
        ADD_FAILURE() << Name;
        return Rows.size();
    };
    for (const TCase& Case : Cases) {
        SCOPED_TRACE(Case.What);
        QStringList Lines = Whole;
        Case.Damage(Lines);
        WriteLines(SetFile(), Lines);
        const QByteArray OnDisk = ReadFileBytes(SetFile());
        // The scripted answer declines the backup, so the record keeps what was read before the
        // damage. The pending count checked after the load shows that the question was really
        // asked.
        if (Case.Error)
            Dialogs->Answer(TDialogAnswer::No(), QStringLiteral("Loading Preferences: an error occurred loading data from disk"));
        Labels.clear();
        TPreferences P;
        P.LoadFromDisk(1, false);
        EXPECT_EQ(Dialogs->PendingAnswers(), 0);
        EXPECT_EQ(Labels.size(), 1);  // the steps after loading ran
        const std::vector<QString> Actual = Snapshots(P);
        const size_t LastRead = RowOf(Case.LastRead);
        // With no field named, the index lies behind the last row and nothing is expected to keep
        // its default.
        const size_t FirstKept = Case.FirstKept ? RowOf(Case.FirstKept) : Rows.size();
        for (size_t i = 0; i < Rows.size(); ++i) {
            if (!Carried(Rows[i]) || Rows[i].RowType == TPrefRowType::Outside)
                continue;
            // Checks up to 40 rows before the stop, within the same block. The sum i + 40 >
            // LastRead avoids LastRead - 40, which would wrap round for an unsigned index below
            // 40.
            if (i <= LastRead && Rows[i].InBaseBlock() == Rows[LastRead].InBaseBlock() && i + 40 > LastRead) {
                EXPECT_EQ(Actual[i], Mutated[i]) << Rows[i].Name;
            }
            // From the damaged row on, the next 40 rows must show defaults. This includes the
            // damaged row itself: a half-read value must not be stored.
            if (i >= FirstKept && i < FirstKept + 40) {
                EXPECT_EQ(Actual[i], Defaults[i]) << Rows[i].Name;
            }
        }
        EXPECT_EQ(Actual[0], Mutated[0]);
        // After a load error the set is not saved over until it has loaded cleanly.
        EXPECT_EQ(PreferenceSetSaveRefused(1), Case.Error);
        if (Case.Error) {
            const int Errors = Dialogs->Count(TDialogKind::Error);
            // A save now would replace the rest of the user's file with a partly loaded record. It
            // must return false, leave the bytes as they are and show one error.
            EXPECT_FALSE(P.SaveToDisk(1));
            EXPECT_EQ(ReadFileBytes(SetFile()), OnDisk);
            EXPECT_EQ(Dialogs->Count(TDialogKind::Error), Errors + 1);
        }
        // Loading the whole file again without an error lifts the refusal. This also clears the
        // way for the next case, which uses the same set number.
        WriteLines(SetFile(), Whole);
        TPreferences Clean;
        Clean.LoadFromDisk(1, false);
        EXPECT_FALSE(PreferenceSetSaveRefused(1));
        ClearFtpAccount();
    }
}

TEST_F(PreferenceFileTest, FileEndingInsideTheBaseBlockIsALoadError)
{
    TPreferences Saved;
    SaveMutated(Saved);
    QStringList Lines = LinesOf(SetFile());
    // Cuts the file in front of this row, so the rows before it, including the description, are
    // intact.
    Lines = Lines.mid(0, CommentAt(Lines, QStringLiteral("OLDDescriptionAFinalUpdate")));
    WriteLines(SetFile(), Lines);
    // Here the missing lines count as damage, unlike an end among the appended rows: every version
    // writes the full base block.
    Dialogs->Answer(TDialogAnswer::No(), QStringLiteral("Loading Preferences"));
    TPreferences P;
    P.LoadFromDisk(1, false);
    EXPECT_EQ(P.Description, QStringLiteral("T-Description"));
    // The texts after the end read as empty lines until a Boolean fails.
    EXPECT_EQ(P.DescriptionDriver, QString());
    EXPECT_EQ(P.DescriptionSignInSheets, QString());
    EXPECT_TRUE(P.DisplayConsistency);  // its default: the load stopped here
    EXPECT_TRUE(PreferenceSetSaveRefused(1));
}

TEST_F(PreferenceFileTest, BackupChosenAfterALoadErrorReloadsTheSet)
{
    TPreferences Saved;
    Saved.Description = QStringLiteral("Good copy");
    ASSERT_TRUE(Saved.SaveToDisk(1));
    // The bytes of the good file stand in for the backup that the restore routine puts back.
    const QByteArray Good = ReadFileBytes(SetFile());
    QStringList Lines = LinesOf(SetFile());
    SetEntry(Lines, QStringLiteral("CallLapDiscarded"), {QStringLiteral("perhaps")});
    WriteLines(SetFile(), Lines);

    // The restore puts the good file back without reading it into this record, which is not the
    // live one: the load reads it back itself.
    TPreferences P;
    int Restores = 0;
    // Replaces the program's restore routine. It checks that it is asked for kind 'G' and for the
    // set being loaded, and returns true to report that the file was restored.
    const TScopedSeam<TRollBackDataRoutine> Restore(RollBackDataRoutine, [&](QChar Kind, uint16_t Number) {
        EXPECT_EQ(Kind, QLatin1Char('G'));
        EXPECT_EQ(Number, 1);
        ++Restores;
        WriteFileBytes(SetFile(), Good);
        return true;
    });
    Dialogs->Answer(TDialogAnswer::Yes(), QStringLiteral("Load data from a backup copy?"));
    P.LoadFromDisk(1, false);
    EXPECT_EQ(Restores, 1);
    EXPECT_EQ(Dialogs->Requests()[0].Caption, QStringLiteral("Preferences #1"));
    EXPECT_EQ(P.Description, QStringLiteral("Good copy"));
    // The second reading succeeded, so the refusal caused by the first one must be gone and the
    // set can be saved again.
    EXPECT_FALSE(PreferenceSetSaveRefused(1));
    EXPECT_TRUE(P.SaveToDisk(1));
}

TEST_F(PreferenceFileTest, VersionAdjustmentsRunOnlyAfterACleanLoad)
{
    QStringList Versions;
    // Records the version passed to the adjustment routine, so the test sees both whether it ran
    // and for which version.
    const TScopedSeam<TAutomaticSetupRoutine> Adjust(AutomaticSetupRoutine,
                                                     [&](const QString& Version) { Versions << Version; });
    TPreferences Saved;
    ASSERT_TRUE(Saved.SaveToDisk(1));
    QStringList Lines = LinesOf(SetFile());
    TPreferences P;
    P.LoadFromDisk(1, false);
    EXPECT_EQ(Versions, QStringList({Lines[0]}));

    // Garbage from the first line on: nothing may take it for an old version.
    Lines[0] = QStringLiteral("\x7f\x01garbage");
    // The broken version line alone might not stop the load, so a bad Boolean makes sure that it
    // ends in an error.
    SetEntry(Lines, QStringLiteral("DisplayConsistency"), {QStringLiteral("MAYBE")});
    WriteLines(SetFile(), Lines);
    Dialogs->Answer(TDialogAnswer::No(), QStringLiteral("Loading Preferences: "));
    P.LoadFromDisk(1, false);
    // Still the one call from the first load.
    EXPECT_EQ(Versions.size(), 1);
    EXPECT_TRUE(PreferenceSetSaveRefused(1));
}

TEST_F(PreferenceFileTest, ADescriptionReadOfADamagedSetOffersAndMarksNothing)
{
    TPreferences Saved;
    Saved.Description = QStringLiteral("Listed");
    ASSERT_TRUE(Saved.SaveToDisk(2));
    // A Boolean before the description that is none.
    QStringList Lines = LinesOf(SetFile(2));
    // Breaks the first Boolean that has a comment line. The ASSERT makes sure that it comes before
    // the end of the description part; behind it, a description read would not reach the damage.
    for (const TPreferenceRow& Row : PreferenceRows()) {
        if (Row.Kind == TPrefKind::Boolean && Row.HasComment()) {
            SetEntry(Lines, QString::fromLatin1(Row.Key), {QStringLiteral("MAYBE")});
            break;
        }
        ASSERT_FALSE(Row.Notes & PrefDescriptionEnd);
    }
    WriteLines(SetFile(2), Lines);
    int Restores = 0;
    // Would report success if it were called, so a wrongly offered restore shows in the counter.
    const TScopedSeam<TRollBackDataRoutine> Restore(RollBackDataRoutine, [&](QChar, uint16_t) { return ++Restores > 0; });

    TPreferences Listed;
    Listed.LoadFromDisk(2, true);
    EXPECT_EQ(Restores, 0);
    EXPECT_TRUE(Dialogs->Requests().isEmpty());
    // Reading the descriptions for a list must not block saving a set, although a full load of
    // this file would.
    EXPECT_FALSE(PreferenceSetSaveRefused(2));
    EXPECT_TRUE(Labels.isEmpty());
}

// ---- Passwords ---------------------------------------------------------------------------------------

TEST_F(PreferenceFileTest, PasswordsNeverReachTheFile)
{
    TPreferences Saved;
    // Four passwords are fields of the record and the fifth is a global, so both ways of storing
    // one are covered. The distinct texts show which one ended up where.
    Saved.HTMLCreateWebFilesPassword = QStringLiteral("web-pw-1");
    Saved.OnlineEntriesPassword = QStringLiteral("entries-pw-2");
    Saved.OnlineEntriesSMTPPassword = QStringLiteral("smtp-pw-3");
    Saved.HTMLviaEmailSMTPPassword = QStringLiteral("mail-pw-4");
    LocalFTPPassword = QStringLiteral("ftp-pw-5");
    LocalFTPUsername = QStringLiteral("club");
    ASSERT_TRUE(Saved.SaveToDisk(3));

    const QByteArray Bytes = ReadFileBytes(SetFile(3));
    // Searches the raw bytes and not just the password entries, so a password written under
    // another key would be found too.
    for (const char* Secret : {"web-pw-1", "entries-pw-2", "smtp-pw-3", "mail-pw-4", "ftp-pw-5"})
        EXPECT_FALSE(Bytes.contains(Secret)) << Secret;
    const QStringList Lines = LinesOf(SetFile(3));
    for (const char* Key : {"HTMLCreateWebFilesPassword", "OnlineEntriesPassword", "OnlineEntriesSMTPPassword",
                            "HTMLviaEmailSMTPPassword", "LocalFTPPassword"})
        EXPECT_EQ(Lines.value(CommentAt(Lines, Key) + 1), QString()) << Key;
    // The user name is not a secret and stays in the file as plain text.
    EXPECT_EQ(Lines.value(CommentAt(Lines, "LocalFTPUsername") + 1), QStringLiteral("club"));
    struct stat Status {};
    ASSERT_EQ(stat(QFile::encodeName(CredentialStoreFileName()).constData(), &Status), 0);
    // The store may be read and written by its owner and by nobody else.
    EXPECT_EQ(Status.st_mode & 0777, 0600u);

    // After this the account can come back only through the load: the user name from the file, the
    // password from the store.
    ClearFtpAccount();
    TPreferences Loaded;
    Loaded.LoadFromDisk(3, false);
    EXPECT_EQ(Loaded.HTMLCreateWebFilesPassword, QStringLiteral("web-pw-1"));
    EXPECT_EQ(Loaded.OnlineEntriesPassword, QStringLiteral("entries-pw-2"));
    EXPECT_EQ(Loaded.OnlineEntriesSMTPPassword, QStringLiteral("smtp-pw-3"));
    EXPECT_EQ(Loaded.HTMLviaEmailSMTPPassword, QStringLiteral("mail-pw-4"));
    EXPECT_EQ(LocalFTPPassword, QStringLiteral("ftp-pw-5"));
    EXPECT_EQ(LocalFTPUsername, QStringLiteral("club"));

    // Each set keeps its own; a password cleared is gone from the store.
    TPreferences Other;
    Other.OnlineEntriesPassword = QStringLiteral("other-set");
    ASSERT_TRUE(Other.SaveToDisk(4));
    // Saving an empty password must remove the stored one. If the old entry stayed, the next load
    // would bring it back.
    Loaded.OnlineEntriesPassword.clear();
    ASSERT_TRUE(Loaded.SaveToDisk(3));
    EXPECT_EQ(ReadCredential(3, QStringLiteral("OnlineEntriesPassword")), QString());
    // The removal touches one entry: the other password of set 3 and the password of the same name
    // in set 4 are still there.
    EXPECT_EQ(ReadCredential(3, QStringLiteral("OnlineEntriesSMTPPassword")), QStringLiteral("smtp-pw-3"));
    EXPECT_EQ(ReadCredential(4, QStringLiteral("OnlineEntriesPassword")), QStringLiteral("other-set"));
}

TEST_F(PreferenceFileTest, PlainPasswordsOfAnOldFileMoveToTheStore)
{
    {
        TPreferences P;
        ASSERT_TRUE(P.SaveToDisk(1));
    }
    QStringList Lines = LinesOf(SetFile());
    SetEntry(Lines, QStringLiteral("OnlineEntriesPassword"), {QStringLiteral("plain-entries")});
    SetEntry(Lines, QStringLiteral("LocalFTPPassword"), {QStringLiteral("plain-ftp")});
    WriteLines(SetFile(), Lines);
    // Shows that the store has no entry yet, so the one found after the load was put there by the
    // load.
    ASSERT_EQ(ReadCredential(1, QStringLiteral("OnlineEntriesPassword")), QString());

    TPreferences P;
    P.LoadFromDisk(1, false);
    EXPECT_EQ(P.OnlineEntriesPassword, QStringLiteral("plain-entries"));
    EXPECT_EQ(LocalFTPPassword, QStringLiteral("plain-ftp"));
    // The move happens while loading, before any save, but the plain text stays in the file until
    // the set is written again.
    EXPECT_EQ(ReadCredential(1, QStringLiteral("OnlineEntriesPassword")), QStringLiteral("plain-entries"));
    EXPECT_EQ(ReadCredential(1, QStringLiteral("LocalFTPPassword")), QStringLiteral("plain-ftp"));

    // The next save blanks the file; the password still loads.
    ASSERT_TRUE(P.SaveToDisk(1));
    // Both passwords share this prefix, so one search covers them.
    EXPECT_FALSE(ReadFileBytes(SetFile()).contains("plain-"));
    // Empties the globals so that the FTP password below has to come from the store.
    ClearFtpAccount();
    TPreferences Again;
    Again.LoadFromDisk(1, false);
    EXPECT_EQ(Again.OnlineEntriesPassword, QStringLiteral("plain-entries"));
    EXPECT_EQ(LocalFTPPassword, QStringLiteral("plain-ftp"));
}

// ---- The description alone ---------------------------------------------------------------------------

TEST_F(PreferenceFileTest, DescriptionOnlyStopsAfterTheDescription)
{
    TPreferences Saved;
    const std::vector<QString> Mutated = SaveMutated(Saved);
    TPreferences Fresh;
    const std::vector<QString> Defaults = Snapshots(Fresh);

    TPreferences P;
    // The second argument asks for the description alone: reading stops behind the row marked
    // PrefDescriptionEnd.
    P.LoadFromDisk(1, true);
    EXPECT_EQ(P.Description, QStringLiteral("T-Description"));
    const auto& Rows = PreferenceRows();
    const std::vector<QString> Actual = Snapshots(P);
    bool After = false;
    for (size_t i = 0; i < Rows.size(); ++i) {
        if (Carried(Rows[i]) && Rows[i].RowType != TPrefRowType::Outside) {
            EXPECT_EQ(Actual[i], After ? Defaults[i] : Mutated[i]) << Rows[i].Name;
        }
        // Updated after the comparison, so the marked row itself is still expected to be read and
        // the rows from the next one on to keep their defaults.
        After = After || (Rows[i].Notes & PrefDescriptionEnd);
    }
    EXPECT_TRUE(Labels.isEmpty());  // the steps after loading do not run
    EXPECT_TRUE(Dialogs->Requests().isEmpty());
    EXPECT_FALSE(PreferenceSetSaveRefused(1));
}

// ---- Writing -----------------------------------------------------------------------------------------

TEST_F(PreferenceFileTest, ReadOnlyFileIsNotReplaced)
{
    // The owner's write permission decides, also for the superuser, who may write any file.
    TPreferences P;
    ASSERT_TRUE(P.SaveToDisk(1));
    const QByteArray Before = ReadFileBytes(SetFile());
    // Takes away the write permission of the file and not of its folder. A save that wrote a new
    // file and renamed it over the old one would otherwise succeed.
    QFile::setPermissions(SetFile(), QFileDevice::ReadOwner);
    P.Description = QStringLiteral("changed");
    EXPECT_THROW(P.SaveToDisk(1), EInOutError);
    // The save must fail before it changes anything, so the file is compared byte for byte.
    EXPECT_EQ(ReadFileBytes(SetFile()), Before);
}

TEST_F(PreferenceFileTest, SaveIntoAMissingFolderRaises)
{
    // The folder and its parents do not exist. The save must raise an error and not create them or
    // return quietly.
    PreferenceFilesFolder = Path(QStringLiteral("nowhere/at/all"));
    TPreferences P;
    EXPECT_THROW(P.SaveToDisk(1), EInOutError);
}

TEST_F(PreferenceFileTest, OldScrambledExitPasswordBecomesAHashAtTheNextSave)
{
    {
        TPreferences P;
        ASSERT_TRUE(P.SaveToDisk(1));
    }
    QStringList Lines = LinesOf(SetFile());
    // Puts the old scrambled form of the password into the file, as text that goes back through
    // the same code page when the lines are written.
    SetEntry(Lines, QStringLiteral("ExitPracticePassword"), {AnsiToText(ScrambleText(QStringLiteral("stop now")))});
    WriteLines(SetFile(), Lines);
    TPreferences P;
    P.LoadFromDisk(1, false);
    // The loaded value must already work for the check, although the file still holds the old
    // form.
    EXPECT_TRUE(P.CheckExitPracticePassword(QStringLiteral("stop now")));
    ASSERT_TRUE(P.SaveToDisk(1));
    Lines = LinesOf(SetFile());
    const QString Written = Lines[CommentAt(Lines, QStringLiteral("ExitPracticePassword")) + 1];
    // The line equals the field of the record after the save, so the new form is kept in both
    // places.
    EXPECT_EQ(Written, P.ExitPracticePassword);
    EXPECT_FALSE(Written.contains(AnsiToText(ScrambleText(QStringLiteral("stop now")))));
    TPreferences Again;
    Again.LoadFromDisk(1, false);
    // The new form must accept the full password after another load and reject one that matches
    // just its beginning.
    EXPECT_TRUE(Again.CheckExitPracticePassword(QStringLiteral("stop now")));
    EXPECT_FALSE(Again.CheckExitPracticePassword(QStringLiteral("stop")));
}
