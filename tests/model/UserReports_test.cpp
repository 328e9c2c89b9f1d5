/*
 * Saves reminder messages and user-defined reports to in-memory text files, pins the exact lines
 * and loads them back. WrittenLines turns the output of a save routine into a list of lines;
 * ReadLines feeds such a list to a load routine and returns what it left unread, which shows
 * whether loading stops right after its own block. The data is held in columns indexed from 1, and
 * reading past a column's end gives that column's default. Reports are stored in two parts, which
 * must be loaded in the order they were saved.
 */
#include "model/UserReports.h"

#include "kit/tvExceptions.h"

#include "ColumnCases.h"

#include <QBuffer>
#include <QStringList>
#include <functional>

namespace {

// End marker handed to the save and load calls: a line equal to it closes a column, and one more
// closes the whole block. A user's text may have the same content, so it must not be written as it
// stands.
const QString E = QStringLiteral("##_##");

// The lines a writer appends to a file.
QStringList WrittenLines(const std::function<void(PTextFile)>& Write)
{
    // Declared in this order so that File is destroyed before the buffer it is attached to, and
    // the buffer before its bytes.
    QByteArray Bytes;
    QBuffer Buffer(&Bytes);
    Buffer.open(QIODevice::WriteOnly);
    TTextFile File;
    File.Attach(&Buffer);
    Write(&File);
    // Text still held by File has to reach the buffer before it closes, or the last lines could be
    // missing from Bytes.
    File.Flush();
    Buffer.close();
    // The split below relies on this: with a last line that lacks its line end, removeLast would
    // drop real text instead of the empty remainder.
    EXPECT_TRUE(Bytes.isEmpty() || Bytes.endsWith("\r\n"));
    QStringList Lines = QString::fromLatin1(Bytes).split(QStringLiteral("\r\n"));
    // For example "R\r\n##_##\r\n" splits into "R", the marker and an empty string, leaving two
    // lines. An empty file splits into one empty string and so gives an empty list.
    Lines.removeLast();  // after the last line end
    return Lines;
}

// A file of the given lines, read by Read; the lines left after it.
QStringList ReadLines(const QStringList& Lines, const std::function<void(PTextFile)>& Read)
{
    // Each line gets its own line end, the last one included. The text goes through Latin-1, so
    // test lines must stay within that character set.
    QByteArray Bytes;
    for (const QString& Line : Lines)
        Bytes += Line.toLatin1() + "\r\n";
    QBuffer Buffer(&Bytes);
    Buffer.open(QIODevice::ReadOnly);
    TTextFile File;
    File.Attach(&Buffer);
    Read(&File);
    // Collects what Read did not consume. A loader that reads too far loses lines here, and one
    // that stops too early leaves some of its own.
    QStringList Rest;
    while (!File.Eof())
        Rest.append(File.ReadLine());
    return Rest;
}

// Fills the five columns of one message; Index counts from 1. Setting an index beyond the end
// lengthens a column, so messages can be added one after another to an empty list.
void SetMessage(TResizeUserMessages& Messages, int Index, char16_t Key, int Value, const QString& Text,
                bool Speech, bool Modal)
{
    Messages.Key.SetValue(Index, Key);
    Messages.Value.SetValue(Index, Value);
    Messages.Text.SetValue(Index, Text);
    Messages.UseSpeech.SetValue(Index, Speech);
    Messages.DisplayModal.SetValue(Index, Modal);
}

// ---------------------------------------------------------------------------------------------
// Reminder messages

TEST(UserMessages, FreshMessageReadsEveryDefault)
{
    // Nothing is stored, so index 3 lies past the end of the columns and each read falls back to a
    // default: speech is on, the value is 1 and the key is N, not zero or blank.
    const TResizeUserMessages Messages;
    EXPECT_EQ(Messages.MessageCount(), 0);
    EXPECT_FALSE(Messages.DisplayModal.GetValue(3));
    EXPECT_EQ(Messages.Key.GetValue(3), QChar(u'N'));
    EXPECT_EQ(Messages.Text.GetValue(3), QString());
    EXPECT_TRUE(Messages.UseSpeech.GetValue(3));
    EXPECT_EQ(Messages.Value.GetValue(3), 1);
}

TEST(UserMessages, WrittenLineForLineAndReadBack)
{
    TResizeUserMessages Messages;
    // Message 1 has a value other than the default 1 and message 2 has exactly that default, so
    // the value column is expected to be shorter than the key column.
    SetMessage(Messages, 1, u'R', 3, QStringLiteral("Fuel check"), true, false);
    SetMessage(Messages, 2, u'K', 1, QStringLiteral("Tea"), false, false);

    const QStringList Lines = WrittenLines([&](PTextFile File) { Messages.SaveToDisk(File, E); });
    // The columns follow one another as keys, values, texts, speech and modal, each closed by the
    // marker. Trailing default values are left out, so only "3" is written for the two messages,
    // while both FALSE lines of the modal column are kept. The second marker at the end closes the
    // block.
    EXPECT_EQ(Lines, QStringList({"R", "K", E, "3", E, "Fuel check", "Tea", E, "TRUE", "FALSE", E, "FALSE",
                                  "FALSE", E, E}));

    TResizeUserMessages Read;
    // Index 5 lies beyond the two messages in the file, so it becomes empty only if loading clears
    // the old contents first.
    Read.Text.SetValue(5, QStringLiteral("left over"));
    const QStringList Rest =
        ReadLines(Lines + QStringList({"next entry"}), [&](PTextFile File) { Read.LoadFromDisk(File, E); });
    // The line after the block must still be there for whoever reads the next entry.
    EXPECT_EQ(Rest, QStringList({"next entry"}));
    EXPECT_EQ(Read.MessageCount(), 2);
    EXPECT_EQ(Read.Key.GetValue(2), QChar(u'K'));
    EXPECT_EQ(Read.Value.GetValue(1), 3);
    EXPECT_EQ(Read.Value.GetValue(2), 1);
    EXPECT_EQ(Read.Text.GetValue(1), QStringLiteral("Fuel check"));
    EXPECT_EQ(Read.Text.GetValue(5), QString());
    EXPECT_TRUE(Read.UseSpeech.GetValue(1));
    EXPECT_FALSE(Read.UseSpeech.GetValue(2));
    EXPECT_FALSE(Read.DisplayModal.GetValue(2));
    // Saving what was loaded must give the same lines again, which also covers cells that are not
    // compared one by one above.
    EXPECT_EQ(WrittenLines([&](PTextFile File) { Read.SaveToDisk(File, E); }), Lines);
}

TEST(UserMessages, AnEmptyListIsTheEndLineAlone)
{
    TResizeUserMessages Messages;
    const QStringList Lines = WrittenLines([&](PTextFile File) { Messages.SaveToDisk(File, E); });
    EXPECT_EQ(Lines, QStringList({E}));

    TResizeUserMessages Read;
    // A file without messages must still wipe this one out.
    SetMessage(Read, 1, u'R', 2, "old", true, true);
    const QStringList Rest =
        ReadLines(Lines + QStringList({"3", "after"}), [&](PTextFile File) { Read.LoadFromDisk(File, E); });
    // A marker on the first line means no messages at all, so the loader must not go on to look
    // for the other columns; otherwise it would take "3" as a value.
    EXPECT_EQ(Rest, QStringList({"3", "after"}));
    EXPECT_EQ(Read.Key.GetLength(), 0);
    EXPECT_EQ(Read.Text.GetValue(1), QString());
}

// A message not yet given its trigger is a message the user typed: it is written and read back
// like the others, alone or after messages that have a trigger.
TEST(UserMessages, MessagesWithoutATriggerAreWrittenAndReadBack)
{
    {
        TResizeUserMessages Messages;
        SetMessage(Messages, 1, u'N', 4, "Hello Test", false, true);
        const QStringList Lines = WrittenLines([&](PTextFile File) { Messages.SaveToDisk(File, E); });
        // The key N equals the column's default, yet it is written: dropping it would turn this
        // block into the lone marker of an empty list and lose the message.
        EXPECT_EQ(Lines, QStringList({"N", E, "4", E, "Hello Test", E, "FALSE", E, "TRUE", E, E}));
        TResizeUserMessages Read;
        const QStringList Rest =
            ReadLines(Lines + QStringList({"after"}), [&](PTextFile File) { Read.LoadFromDisk(File, E); });
        EXPECT_EQ(Rest, QStringList({"after"}));
        EXPECT_EQ(Read.MessageCount(), 1);
        EXPECT_EQ(Read.Key.GetValue(1), QChar(u'N'));
        EXPECT_EQ(Read.Value.GetValue(1), 4);
        EXPECT_EQ(Read.Text.GetValue(1), QStringLiteral("Hello Test"));
        EXPECT_FALSE(Read.UseSpeech.GetValue(1));
        EXPECT_TRUE(Read.DisplayModal.GetValue(1));
    }
    TResizeUserMessages Read;
    // Three keys, but two values, two texts and one entry in each flag column. The short columns
    // must not shift anything: message 2 still gets "two" and 6, while its modal flag and the text
    // of message 3 fall back to the defaults.
    const QStringList Rest = ReadLines({"R", "N", "N", E, "5", "6", E, "one", "two", E, "TRUE", E, "TRUE", E, E, "after"},
                                       [&](PTextFile File) { Read.LoadFromDisk(File, E); });
    EXPECT_EQ(Rest, QStringList({"after"}));
    EXPECT_EQ(Read.MessageCount(), 3);
    EXPECT_EQ(Read.Value.GetValue(2), 6);
    EXPECT_EQ(Read.Text.GetValue(2), QStringLiteral("two"));
    EXPECT_EQ(Read.Text.GetValue(3), QString());
    EXPECT_TRUE(Read.DisplayModal.GetValue(1));
    EXPECT_FALSE(Read.DisplayModal.GetValue(2));
}

// Both messages hold the default value 1, so the value column shrinks to its marker. That marker
// must still be written, or the loader would take the texts for values.
TEST(UserMessages, ValuesOfTheDefaultAreAnEmptyBlock)
{
    TResizeUserMessages Messages;
    SetMessage(Messages, 1, u'M', 1, "a", true, false);
    SetMessage(Messages, 2, u'C', 1, "b", true, false);
    const QStringList Lines = WrittenLines([&](PTextFile File) { Messages.SaveToDisk(File, E); });
    ASSERT_GE(Lines.size(), 4);
    EXPECT_EQ(Lines.mid(2, 2), QStringList({E, E}));  // the keys' end, then the value block alone

    TResizeUserMessages Read;
    ReadLines(Lines, [&](PTextFile File) { Read.LoadFromDisk(File, E); });
    // No values were in the file, so these come from the column's default.
    EXPECT_EQ(Read.Value.GetValue(1), 1);
    EXPECT_EQ(Read.Value.GetValue(2), 1);
    EXPECT_EQ(Read.Text.GetValue(2), QStringLiteral("b"));
}

TEST(UserMessages, TextsThatLookLikeFileLinesComeBack)
{
    TResizeUserMessages Messages;
    // Each of these could be misread if written as it stands: as a comment line, as the end of the
    // column, as a missing text, or as one with its spaces trimmed.
    const QStringList Texts = {";not a comment", E, "", "  padded  "};
    for (int i = 0; i < Texts.size(); ++i)
        SetMessage(Messages, i + 1, u'T', 5000 + i, Texts.at(i), false, true);

    const QStringList Lines = WrittenLines([&](PTextFile File) { Messages.SaveToDisk(File, E); });
    TResizeUserMessages Read;
    ReadLines(Lines, [&](PTextFile File) { Read.LoadFromDisk(File, E); });
    for (int i = 0; i < Texts.size(); ++i) {
        EXPECT_EQ(Read.Text.GetValue(i + 1), Texts.at(i));
        EXPECT_EQ(Read.Value.GetValue(i + 1), 5000 + i);
        // The modal column follows the texts in the file and defaults to FALSE, so TRUE here shows
        // that no text ended its column early or took up a second line.
        EXPECT_TRUE(Read.DisplayModal.GetValue(i + 1));
    }
}

TEST(UserMessages, ANonNumericValueIsAnError)
{
    // A value line must be a whole number from start to end: trailing letters, an empty line and a
    // fraction are refused, not read as 3, 0 or 1.
    for (const char* Bad : {"3x", "", "three", "1.5"}) {
        TResizeUserMessages Read;
        // The bad line comes second, after a valid 2, so the check has to cover each line and not
        // just the first. The exception passes through ReadLines to the caller.
        EXPECT_THROW(ReadLines({"R", E, "2", QString::fromLatin1(Bad), E, "t", E, E, E, E},
                               [&](PTextFile File) { Read.LoadFromDisk(File, E); }),
                     EConvertError)
            << Bad;
    }
}

TEST(UserMessages, AFileEndingInsideTheTextsStopsThere)
{
    TResizeUserMessages Read;
    // The file ends without a marker after "Tea". Loading must end there instead of waiting for
    // one, keep what it has read, and leave the speech and modal columns at their defaults.
    const QStringList Rest = ReadLines({"R", "K", E, "3", E, "Fuel check", "Tea"},
                                       [&](PTextFile File) { Read.LoadFromDisk(File, E); });
    EXPECT_TRUE(Rest.isEmpty());
    EXPECT_EQ(Read.MessageCount(), 2);
    EXPECT_EQ(Read.Value.GetValue(1), 3);
    EXPECT_EQ(Read.Text.GetValue(1), QStringLiteral("Fuel check"));
    EXPECT_TRUE(Read.UseSpeech.GetValue(1));
}

TEST(UserMessages, CopyClearAndSetLength)
{
    TResizeUserMessages Messages, Copy;
    // Values 11 to 14 differ from the default 1, so a value that was not reset is easy to tell
    // from a default.
    for (int i = 1; i <= 4; ++i)
        SetMessage(Messages, i, u'U', i + 10, QStringLiteral("m%1").arg(i), false, true);
    // Copied before the cut and the clearing, so the checks at the end prove that Copy shares no
    // storage with Messages.
    Messages.CopyTo(&Copy);
    Messages.SetLength(2);
    EXPECT_EQ(Messages.MessageCount(), 2);
    // After the cut to two messages, index 3 reads as the default 1 and no longer as 13.
    EXPECT_EQ(Messages.Value.GetValue(3), 1);
    EXPECT_TRUE(Messages.UseSpeech.GetValue(3));

    Messages.SetLength(3);  // growing gives a message of defaults, not of zero values
    EXPECT_EQ(Messages.Key.GetValue(3), QChar(u'N'));
    EXPECT_EQ(Messages.Value.GetValue(3), 1);
    EXPECT_TRUE(Messages.UseSpeech.GetValue(3));
    // The added message holds nothing but defaults and still counts.
    EXPECT_EQ(Messages.MessageCount(), 3);

    Messages.Clear();
    EXPECT_EQ(Messages.MessageCount(), 0);
    EXPECT_EQ(Copy.MessageCount(), 4);
    EXPECT_EQ(Copy.Text.GetValue(4), QStringLiteral("m4"));
    EXPECT_EQ(Copy.Value.GetValue(4), 14);
}

// ---------------------------------------------------------------------------------------------
// User-defined reports

TEST(UserDefinedReports, FreshReportReadsEveryDefaultAndTheIdentityOrder)
{
    const TResizeUserDefinedReports Reports;
    EXPECT_EQ(Reports.Name.GetLength(), 0);
    EXPECT_EQ(Reports.Append.GetValue(2), QString());
    EXPECT_EQ(Reports.AutoRun.GetValue(2), QChar(u' '));
    EXPECT_EQ(Reports.DataSource.GetValue(2), QChar(u'E'));
    EXPECT_EQ(Reports.Prepend.GetValue(2), QString());
    EXPECT_FALSE(Reports.PrintFields.GetValue(2, 4));
    EXPECT_EQ(Reports.ReportHeading.GetValue(2), QString());
    EXPECT_EQ(Reports.SortField.GetValue(2), 0);
    EXPECT_FALSE(Reports.UseSortAsHeading.GetValue(2));
    // Order has no single default: a position that was never set reads as its own number, so
    // reports keep their stored order until it is changed.
    for (int Report = 1; Report <= 4; ++Report)
        EXPECT_EQ(Reports.Order.GetValue(Report), Report);
}

TEST(UserDefinedReports, NoReportsAreTwoSingleEndLines)
{
    const TResizeUserDefinedReports Reports;
    const QStringList Lines = WrittenLines([&](PTextFile File) {
        // The two parts are separate blocks in the file, so the test writes the heading line
        // between them itself.
        Reports.SaveToDisk1(File, E);
        File->WriteLine(QStringLiteral(";UserDefinedReports2"));
        Reports.SaveToDisk2(File, E);
    });
    EXPECT_EQ(Lines, QStringList({E, ";UserDefinedReports2", E}));

    TResizeUserDefinedReports Read;
    // One old text from each part, so that both loaders have something to clear.
    Read.Name.SetValue(1, QStringLiteral("old"));
    Read.Prepend.SetValue(1, QStringLiteral("old"));
    // Neither call reads the heading line explicitly; it must be passed over for "after" to be the
    // only line left.
    const QStringList Rest = ReadLines(Lines + QStringList({"after"}), [&](PTextFile File) {
        Read.LoadFromDisk1(File, E);
        Read.LoadFromDisk2(File, E);
    });
    EXPECT_EQ(Rest, QStringList({"after"}));
    EXPECT_EQ(Read.Name.GetLength(), 0);
    EXPECT_EQ(Read.Prepend.GetLength(), 0);
}

TEST(UserDefinedReports, TwoReportsWrittenLineForLineAndReadBack)
{
    TResizeUserDefinedReports Reports;
    // The columns are filled unevenly on purpose: some stop at report 1 and others start at report
    // 2, which shows both how gaps are filled and where a column ends.
    Reports.Name.SetValue(1, QStringLiteral("Sign-in"));
    Reports.Name.SetValue(2, QStringLiteral("Fees owed"));
    Reports.DataSource.SetValue(1, u'D');
    Reports.DataSource.SetValue(2, u'S');
    Reports.SortField.SetValue(1, 2);
    Reports.PrintFields.SetValue(1, 1, true);
    Reports.PrintFields.SetValue(1, 2, false);
    Reports.PrintFields.SetValue(1, 3, true);  // report 2 has no fields stored
    Reports.AutoRun.SetValue(2, u'Y');
    Reports.UseSortAsHeading.SetValue(1, true);
    Reports.ReportHeading.SetValue(2, QStringLiteral("Owed, by class"));
    Reports.Order.SetValue(1, 2);
    Reports.Order.SetValue(2, 1);
    Reports.Prepend.SetValue(1, QStringLiteral("<tr>"));
    // Starts with a semicolon, so it cannot be written as it stands.
    Reports.Append.SetValue(2, QStringLiteral(";end"));

    const QStringList First = WrittenLines([&](PTextFile File) { Reports.SaveToDisk1(File, E); });
    // A column runs up to the last report set in it, and gaps before that hold the default:
    // AutoRun writes a blank for report 1 and Y for report 2, while SortField stops after "2". In
    // PrintFields the first marker closes the fields of report 1 and the second closes the whole
    // table, as report 2 has none.
    EXPECT_EQ(First, QStringList({"Sign-in", "Fees owed", E,          // Name
                                  "D", "S", E,                        // DataSource
                                  "2", E,                             // SortField
                                  "TRUE", "FALSE", "TRUE", E, E,      // PrintFields
                                  " ", "Y", E,                        // AutoRun
                                  "TRUE", E,                          // UseSortAsHeading
                                  "", "Owed, by class", E,            // ReportHeading
                                  "2", "1", E,                        // Order
                                  E}));
    const QStringList Second = WrittenLines([&](PTextFile File) { Reports.SaveToDisk2(File, E); });
    // The escaped line has index 3. It is left out of the comparisons below, so the test does not
    // depend on its spelling; that it reads back as ";end" is checked further down.
    ASSERT_EQ(Second.size(), 6);  // Prepend, Append (its text in the file's escaped form), E
    EXPECT_EQ(Second.mid(0, 3), QStringList({"<tr>", E, ""}));
    EXPECT_EQ(Second.mid(4), QStringList({E, E}));

    TResizeUserDefinedReports Read;
    const QStringList Rest = ReadLines(First + Second + QStringList({"after"}), [&](PTextFile File) {
        Read.LoadFromDisk1(File, E);
        Read.LoadFromDisk2(File, E);
    });
    EXPECT_EQ(Rest, QStringList({"after"}));
    EXPECT_EQ(Read.Name.GetLength(), 2);
    EXPECT_EQ(Read.DataSource.GetValue(2), QChar(u'S'));
    EXPECT_EQ(Read.SortField.GetValue(1), 2);
    EXPECT_TRUE(Read.PrintFields.GetValue(1, 3));
    // The file holds no row for report 2, so its fields must read as unmarked and not repeat those
    // of report 1.
    for (int Field = 1; Field <= 5; ++Field)
        EXPECT_FALSE(Read.PrintFields.GetValue(2, Field));
    EXPECT_EQ(Read.AutoRun.GetValue(2), QChar(u'Y'));
    EXPECT_TRUE(Read.UseSortAsHeading.GetValue(1));
    EXPECT_EQ(Read.ReportHeading.GetValue(2), QStringLiteral("Owed, by class"));
    EXPECT_EQ(Read.Order.GetValue(1), 2);
    // Only positions 1 and 2 were stored; position 3 still stands for itself.
    EXPECT_EQ(Read.Order.GetValue(3), 3);
    EXPECT_EQ(Read.Prepend.GetValue(1), QStringLiteral("<tr>"));
    EXPECT_EQ(Read.Append.GetValue(2), QStringLiteral(";end"));
    EXPECT_EQ(WrittenLines([&](PTextFile File) { Read.SaveToDisk1(File, E); }), First);
    EXPECT_EQ(WrittenLines([&](PTextFile File) { Read.SaveToDisk2(File, E); }), Second);
}

TEST(UserDefinedReports, ANonNumericSortFieldIsAnError)
{
    TResizeUserDefinedReports Read;
    // After the name and data source columns the loader expects sort field numbers, so "first" is
    // where it must fail. The remaining markers complete the block, which leaves the word as the
    // only cause.
    EXPECT_THROW(ReadLines({"Report", E, "E", E, "first", E, E, E, E, E, E, E},
                           [&](PTextFile File) { Read.LoadFromDisk1(File, E); }),
                 EConvertError);
}

TEST(UserDefinedReports, CopyAndClear)
{
    TResizeUserDefinedReports Reports, Copy;
    Reports.Name.SetValue(1, QStringLiteral("A"));
    Reports.PrintFields.SetValue(1, 6, true);
    // 9 differs from the position, so Clear must bring back 1 while the copy keeps 9.
    Reports.Order.SetValue(1, 9);
    Reports.Append.SetValue(1, QStringLiteral("end"));
    Reports.CopyTo(&Copy);
    Reports.Clear();
    EXPECT_EQ(Reports.Name.GetLength(), 0);
    EXPECT_EQ(Reports.Order.GetValue(1), 1);
    EXPECT_FALSE(Reports.PrintFields.GetValue(1, 6));
    EXPECT_EQ(Copy.Name.GetValue(1), QStringLiteral("A"));
    EXPECT_TRUE(Copy.PrintFields.GetValue(1, 6));
    EXPECT_EQ(Copy.Order.GetValue(1), 9);
    EXPECT_EQ(Copy.Append.GetValue(1), QStringLiteral("end"));
}

}  // namespace

namespace {

// Report Index of Reports as "name/source/sort/heading/prepend/append/marked fields".
QString ReportText(const TResizeUserDefinedReports& Reports, int Index)
{
    QStringList Marked;
    // The number of fields is kept per report, so the loop goes by the length of this report's own
    // row. A report without fields gives an empty last part.
    for (int Field = 1; Field <= Reports.PrintFields.GetLength(Index); ++Field)
        if (Reports.PrintFields.GetValue(Index, Field))
            Marked << QString::number(Field);
    // An unset report comes out as "/E/0////", since E and 0 are the defaults of source and sort
    // field.
    return QStringList{Reports.Name.GetValue(Index), Reports.DataSource.GetValue(Index), QString::number(Reports.SortField.GetValue(Index)),
                       Reports.ReportHeading.GetValue(Index), Reports.Prepend.GetValue(Index), Reports.Append.GetValue(Index),
                       Marked.join(QLatin1Char(','))}
        .join(QLatin1Char('/'));
}

// Derives the texts from Name and sets the sort field to Index, so a report that has moved still
// shows where it came from. Fields are only marked, never unmarked; marks already in the row stay.
void SetReport(TResizeUserDefinedReports& Reports, int Index, const QString& Name, QList<int> Fields)
{
    Reports.Name.SetValue(Index, Name);
    Reports.DataSource.SetValue(Index, QLatin1Char('D'));
    Reports.SortField.SetValue(Index, Index);
    Reports.ReportHeading.SetValue(Index, Name + QStringLiteral(" list"));
    Reports.Prepend.SetValue(Index, QStringLiteral("<") + Name);
    Reports.Append.SetValue(Index, Name + QStringLiteral(">"));
    for (int Field : Fields)
        Reports.PrintFields.SetValue(Index, Field, true);
}

} // namespace

TEST(UserDefinedReports, FoundByExactNameCopiedWholeAndDeletedWithTheRestMovingDown)
{
    TResizeUserDefinedReports Reports;
    // The first two names differ only in case, so a search that ignored case would return 1 for
    // both. A name that is not found gives 0, which is no valid report number.
    SetReport(Reports, 1, QStringLiteral("Touring"), {1, 3});
    SetReport(Reports, 2, QStringLiteral("touring"), {2});
    SetReport(Reports, 3, QStringLiteral("Club"), {4, 5});
    EXPECT_EQ(Reports.ReportCount(), 3);
    EXPECT_EQ(Reports.FindReport(QStringLiteral("touring")), 2);
    EXPECT_EQ(Reports.FindReport(QStringLiteral("Touring")), 1);
    EXPECT_EQ(Reports.FindReport(QStringLiteral("TOURING")), 0);

    // A copy over a report replaces its marks rather than adding to them.
    TResizeUserDefinedReports One;
    // Marks 6 and 7 lie beyond those of the report copied over them, so they would survive if the
    // row were not cleared first.
    SetReport(One, 1, QStringLiteral("Old"), {6, 7});
    Reports.CopyReportTo(3, One, 1);
    EXPECT_EQ(ReportText(One, 1), QStringLiteral("Club/D/3/Club list/<Club/Club>/4,5"));

    // The later reports move down by one with all their columns: "touring" is now report 1 but
    // keeps sort field 2, and the slot it leaves at the end reads as defaults.
    Reports.DeleteReport(1);
    ASSERT_EQ(Reports.ReportCount(), 2);
    EXPECT_EQ(ReportText(Reports, 1), QStringLiteral("touring/D/2/touring list/<touring/touring>/2"));
    EXPECT_EQ(ReportText(Reports, 2), QStringLiteral("Club/D/3/Club list/<Club/Club>/4,5"));
    EXPECT_EQ(ReportText(Reports, 3), QStringLiteral("/E/0////"));
    // A number above the count must leave the list as it is; the count of 1 after the next
    // deletion confirms that.
    Reports.DeleteReport(5);  // no such report
    Reports.DeleteReport(2);
    EXPECT_EQ(Reports.ReportCount(), 1);
    EXPECT_EQ(Reports.FindReport(QStringLiteral("Club")), 0);
}
