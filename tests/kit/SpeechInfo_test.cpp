/*
 * Tests the settings of a spoken or played call, as a single TSpeechInfo and as a
 * TResizeSpeechInfo, which keeps one growing array per field and counts positions from 1. Items
 * are copied into list entries, lists are copied whole or by entry, and both are written to and
 * read from text files. An item takes seven lines; a list is its items followed by one end line.
 * SavedString stays out of the file and out of item copies, but copies between lists carry it.
 */
#include "kit/tvAutoArrays.h"
#include "kit/tvExceptions.h"
#include "TextFileFixture.h"

namespace {

// The end line of a list. A single item is given it as well but writes no end line.
const QString ItemSeparator = QStringLiteral("##_##");

// Each field differs from the zero or empty value of a new item, so a field missed by a copy or a
// load shows up.
TSpeechInfo SampleItem()
{
    TSpeechInfo Item;
    Item.FileName = QStringLiteral("Sounds/Start.wav");
    Item.Volume = 80;
    Item.BusyAction = QLatin1Char('I');
    Item.Pitch = -3;
    Item.SpeechText = QStringLiteral("Race one, start");
    Item.UseSpeech = true;
    Item.SavedString = QStringLiteral("kept");
    Item.Speed = 2;
    return Item;
}

// SavedString is left out because item copies and files do not carry it; tests check it separately
// where it matters.
void ExpectSameWrittenFields(const TSpeechInfo& Actual, const TSpeechInfo& Expected)
{
    EXPECT_EQ(Actual.FileName, Expected.FileName);
    EXPECT_EQ(Actual.Volume, Expected.Volume);
    EXPECT_EQ(Actual.BusyAction, Expected.BusyAction);
    EXPECT_EQ(Actual.Pitch, Expected.Pitch);
    EXPECT_EQ(Actual.SpeechText, Expected.SpeechText);
    EXPECT_EQ(Actual.UseSpeech, Expected.UseSpeech);
    EXPECT_EQ(Actual.Speed, Expected.Speed);
}

// A suite name of its own is needed, as GoogleTest does not let TEST and TEST_F share one.
class SpeechInfoText : public TTextFileTest {};

} // namespace

// These zeros differ from what an unwritten list entry reads, which is volume and speed -1, action
// 'Q' and speech on.
TEST(SpeechInfo, ANewItemIsAllZero)
{
    const TSpeechInfo Item;
    EXPECT_EQ(Item.FileName, "");
    EXPECT_EQ(Item.Volume, 0);
    EXPECT_EQ(Item.BusyAction, QChar(0));
    EXPECT_EQ(Item.Pitch, 0);
    EXPECT_FALSE(Item.UseSpeech);
    EXPECT_EQ(Item.Speed, 0);
}

TEST(SpeechInfo, CopyToLeavesTheDestinationSavedString)
{
    const TSpeechInfo Source = SampleItem();
    TSpeechInfo Target;
    Target.SavedString = QStringLiteral("mine");
    TSpeechInfo* Destn = &Target;
    Source.CopyTo(Destn);
    // CopyTo can change the pointer it is given, so this checks that an existing destination is
    // filled in place and not replaced.
    EXPECT_EQ(Destn, &Target);
    ExpectSameWrittenFields(Target, Source);
    EXPECT_EQ(Target.SavedString, "mine");

    // Without a destination a new item is made and handed back; the caller owns it.
    TSpeechInfo* Made = nullptr;
    Source.CopyTo(Made);
    ASSERT_NE(Made, nullptr);
    // Takes ownership at once, so the item is freed even if a later check ends the test.
    const std::unique_ptr<TSpeechInfo> Owned(Made);
    ExpectSameWrittenFields(*Made, Source);
    EXPECT_EQ(Made->SavedString, "");

    std::unique_ptr<TSpeechInfo> Managed;
    Source.CopyTo(Managed);
    ASSERT_TRUE(Managed);
    ExpectSameWrittenFields(*Managed, Source);
}

TEST(SpeechInfo, CopyToResizeStoresOneEntryAndLeavesItsSavedString)
{
    TResizeSpeechInfo List;
    List.SavedString.SetValue(3, QStringLiteral("list's own"));
    SampleItem().CopyToResize(3, &List);
    EXPECT_EQ(List.FileName.GetValue(3), "Sounds/Start.wav");
    EXPECT_EQ(List.Volume.GetValue(3), 80);
    EXPECT_EQ(List.BusyAction.GetValue(3), QLatin1Char('I'));
    EXPECT_EQ(List.Pitch.GetValue(3), -3);
    EXPECT_EQ(List.SpeechText.GetValue(3), "Race one, start");
    EXPECT_TRUE(List.UseSpeech.GetValue(3));
    EXPECT_EQ(List.Speed.GetValue(3), 2);
    EXPECT_EQ(List.SavedString.GetValue(3), "list's own");
    // The positions before it grew with the defaults.
    EXPECT_EQ(List.Volume.GetValue(2), -1);
    // Writing position 3 alone makes the length 3, with positions 1 and 2 filled in.
    EXPECT_EQ(List.FileName.GetRealLength(), 3);
}

TEST(ResizeSpeechInfo, AnEntryNeverWrittenReadsTheDefaults)
{
    // The list is const, so these reads cannot grow it; each array answers with its own default.
    const TResizeSpeechInfo List;
    EXPECT_EQ(List.FileName.GetValue(1), "");
    EXPECT_EQ(List.Volume.GetValue(1), -1);
    EXPECT_EQ(List.BusyAction.GetValue(1), QLatin1Char('Q'));
    EXPECT_EQ(List.Pitch.GetValue(1), 0);
    EXPECT_EQ(List.SpeechText.GetValue(1), "");
    EXPECT_TRUE(List.UseSpeech.GetValue(1));
    EXPECT_EQ(List.SavedString.GetValue(1), "");
    EXPECT_EQ(List.Speed.GetValue(1), -1);
}

TEST(ResizeSpeechInfo, CopiesOfTheWholeListAndOfOneEntry)
{
    TResizeSpeechInfo Source;
    for (uint16_t i = 1; i <= 3; ++i) {
        TSpeechInfo Item = SampleItem();
        Item.Volume = i * 10;
        Item.CopyToResize(i, &Source);
        // Set directly because CopyToResize leaves SavedString alone.
        Source.SavedString.SetValue(i, QStringLiteral("saved %1").arg(i));
    }

    TResizeSpeechInfo Whole;
    // Position 7 lies beyond the three source entries, so the value would survive if CopyTo only
    // wrote over matching positions.
    Whole.Speed.SetValue(7, 70);
    Source.CopyTo(&Whole);
    EXPECT_EQ(Whole.Volume.GetValue(2), 20);
    EXPECT_EQ(Whole.SavedString.GetValue(3), "saved 3");
    EXPECT_EQ(Whole.Speed.GetValue(7), -1);  // emptied first
    // Changing the source after the copy shows that the two lists share no data: the copy still
    // reads 20.
    Source.Volume.SetValue(2, 99);
    EXPECT_EQ(Whole.Volume.GetValue(2), 20);

    TResizeSpeechInfo One;
    // The source position comes first, then the destination position: entry 2 lands in entry 1. It
    // reads 99, the volume set just above.
    Source.CopyTo(2, 1, &One);
    EXPECT_EQ(One.Volume.GetValue(1), 99);
    EXPECT_EQ(One.SavedString.GetValue(1), "saved 2");

    // A position beyond the source gives the entry the source's defaults.
    Source.CopyTo(5, 2, &Whole);
    EXPECT_EQ(Whole.FileName.GetValue(2), "");
    EXPECT_EQ(Whole.Volume.GetValue(2), -1);
    EXPECT_EQ(Whole.BusyAction.GetValue(2), QLatin1Char('Q'));
    EXPECT_TRUE(Whole.UseSpeech.GetValue(2));
    EXPECT_EQ(Whole.SavedString.GetValue(2), "");
    EXPECT_EQ(Whole.Speed.GetValue(2), -1);
    // Only entry 2 was overwritten; its neighbour keeps 3 * 10.
    EXPECT_EQ(Whole.Volume.GetValue(3), 30);
}

TEST(ResizeSpeechInfo, DeletingAnEntryMovesEveryFieldOfTheLaterEntriesUpTogether)
{
    TResizeSpeechInfo List;
    for (int Entry = 1; Entry <= 3; ++Entry) {
        TSpeechInfo Item = SampleItem();
        Item.SpeechText = QStringLiteral("Car ") + QString::number(Entry);
        Item.Volume = 10 * Entry;
        Item.Pitch = Entry;
        Item.Speed = Entry;
        // Entries 1, 2 and 3 get 'B', 'C' and 'D', so after entry 2 is deleted position 2 must
        // read 'D'.
        Item.BusyAction = QChar(u'A' + Entry);
        Item.FileName = QString::number(Entry) + QStringLiteral(".wav");
        // Only entry 3 is false. As the list's default is true, a false at position 2 must have
        // moved up from entry 3.
        Item.UseSpeech = Entry != 3;
        Item.CopyToResize(uint16_t(Entry), &List);
    }
    List.Delete(2);
    EXPECT_EQ(List.SpeechText.GetValue(2), QStringLiteral("Car 3"));
    EXPECT_EQ(List.Volume.GetValue(2), 30);
    EXPECT_EQ(List.Pitch.GetValue(2), 3);
    EXPECT_EQ(List.Speed.GetValue(2), 3);
    EXPECT_EQ(List.BusyAction.GetValue(2), QChar(u'D'));
    EXPECT_EQ(List.FileName.GetValue(2), QStringLiteral("3.wav"));
    EXPECT_FALSE(List.UseSpeech.GetValue(2));
    EXPECT_EQ(List.SpeechText.GetValue(1), QStringLiteral("Car 1"));
    // Nothing is left at position 3, so it reads the default again.
    EXPECT_EQ(List.SpeechText.GetValue(3), QString());
}

TEST_F(SpeechInfoText, OneItemIsSevenLinesAndRoundTrips)
{
    const TSpeechInfo Item = SampleItem();
    const QByteArray Bytes = Written([&](PTextFile File) { Item.SaveToDisk(File, ItemSeparator); });
    // The order of the lines is the file format: file name, volume, action, pitch, text, speech
    // flag, speed.
    EXPECT_EQ(Bytes, Lines({"Sounds/Start.wav", "80", "I", "-3", "Race one, start", "TRUE", "2"}));

    TSpeechInfo Back;
    Back.SavedString = QStringLiteral("untouched");
    // The extra line shows that loading takes exactly seven lines and leaves the file at the next
    // one.
    ReadBack(Bytes + Lines({"next"}), [&](PTextFile File) {
        Back.LoadFromDisk(File, ItemSeparator);
        EXPECT_EQ(File->ReadLine(), "next");
    });
    ExpectSameWrittenFields(Back, Item);
    EXPECT_EQ(Back.SavedString, "untouched");
}

TEST_F(SpeechInfoText, AnActionNeverSetIsWrittenAsCodeZeroAndReadAsASpace)
{
    TSpeechInfo Item;
    const QByteArray Bytes = Written([&](PTextFile File) { Item.SaveToDisk(File, ItemSeparator); });
    const char Expected[] = "\r\n0\r\n\0\r\n0\r\n\r\nFALSE\r\n0\r\n";
    // The expected bytes contain a zero byte, so the length has to be given; without it QByteArray
    // would stop there. The - 1 drops the literal's closing zero.
    EXPECT_EQ(Bytes, QByteArray(Expected, sizeof(Expected) - 1));
    TSpeechInfo Back;
    ReadBack(Bytes, [&](PTextFile File) { Back.LoadFromDisk(File, ItemSeparator); });
    EXPECT_EQ(Back.BusyAction, QLatin1Char(' '));
    // An empty action line reads as a space too, not only the zero byte written above.
    ReadBack(Lines({"", "0", "", "0", "", "TRUE", "0"}), [&](PTextFile File) { Back.LoadFromDisk(File, ItemSeparator); });
    EXPECT_EQ(Back.BusyAction, QLatin1Char(' '));
    EXPECT_TRUE(Back.UseSpeech);
}

TEST_F(SpeechInfoText, CommentLinesInsideAnItemAreSkippedAndTheEndLineIsAValue)
{
    TSpeechInfo Back;
    // Three of the ten lines start with ';' and are skipped, which leaves the seven values. A
    // single item has no end line to look for, so "##_##" is simply its file name.
    ReadBack(Lines({"; the start call", "##_##", "5", "; action", "D", "1", "hello", "; spoken", "TRUE", "4"}),
             [&](PTextFile File) { Back.LoadFromDisk(File, ItemSeparator); });
    EXPECT_EQ(Back.FileName, "##_##");
    EXPECT_EQ(Back.Volume, 5);
    EXPECT_EQ(Back.BusyAction, QLatin1Char('D'));
    EXPECT_EQ(Back.Pitch, 1);
    EXPECT_EQ(Back.SpeechText, "hello");
    EXPECT_TRUE(Back.UseSpeech);
    EXPECT_EQ(Back.Speed, 4);
}

TEST_F(SpeechInfoText, ListsWriteAsManyEntriesAsFileNamesHold)
{
    TResizeSpeechInfo List;
    List.FileName.SetValue(2, QStringLiteral("b.wav"));
    // Makes the speed array longer than the file names. The 7 is not written, because FileName
    // alone sets the number of entries: 2 * 7 lines and the end line make 15.
    List.Speed.SetValue(3, 7);
    const QByteArray Bytes = Written([&](PTextFile File) { List.SaveToDisk(File, ItemSeparator); });
    EXPECT_EQ(Bytes, Lines({"", "-1", "Q", "0", "", "TRUE", "-1", "b.wav", "-1", "Q", "0", "", "TRUE", "-1", "##_##"}));
    EXPECT_EQ(Bytes.count("\r\n"), 15);

    TResizeSpeechInfo Back;
    // A leftover beyond the loaded entries; loading must empty every array first, so position 9
    // reads 0 afterwards.
    Back.Pitch.SetValue(9, 9);
    ReadBack(Bytes, [&](PTextFile File) { Back.LoadFromDisk(File, ItemSeparator); });
    EXPECT_EQ(Back.FileName.GetRealLength(), 2);
    EXPECT_EQ(Back.FileName.GetValue(2), "b.wav");
    EXPECT_EQ(Back.Pitch.GetValue(9), 0);
    EXPECT_EQ(Back.Speed.GetValue(3), -1);
    EXPECT_EQ(Written([&](PTextFile File) { Back.SaveToDisk(File, ItemSeparator); }), Bytes);
}

TEST_F(SpeechInfoText, AnEmptyListIsTheEndLineAlone)
{
    const TResizeSpeechInfo Empty;
    EXPECT_EQ(Written([&](PTextFile File) { Empty.SaveToDisk(File, ItemSeparator); }), Lines({"##_##"}));

    TResizeSpeechInfo Back;
    // Starts with one filled entry, so the checks below show that loading an empty list clears it.
    SampleItem().CopyToResize(1, &Back);
    ReadBack(Lines({"##_##"}), [&](PTextFile File) { Back.LoadFromDisk(File, ItemSeparator); });
    EXPECT_EQ(Back.FileName.GetRealLength(), 0);
    EXPECT_EQ(Back.Volume.GetValue(1), -1);
    EXPECT_EQ(Back.BusyAction.GetValue(1), QLatin1Char('Q'));
    EXPECT_TRUE(Back.UseSpeech.GetValue(1));
    EXPECT_EQ(Back.Speed.GetValue(1), -1);
}

// Texts that would read back as comments, extra lines or the end line survive the round trip.
TEST_F(SpeechInfoText, TextsAndActionsThatNeedItAreEscaped)
{
    TResizeSpeechInfo List;
    TSpeechInfo First = SampleItem();
    // Unescaped, this name would end the list before its first entry.
    First.FileName = QStringLiteral("##_##");
    First.SpeechText = QStringLiteral(";first line\r\nsecond line");
    First.BusyAction = QLatin1Char(';');
    First.CopyToResize(1, &List);
    TSpeechInfo Second = SampleItem();
    Second.FileName = QStringLiteral(";odd.wav");
    // A raw line feed would add a line and shift every field after it.
    Second.BusyAction = QLatin1Char('\n');
    Second.CopyToResize(2, &List);

    const QByteArray Bytes = Written([&](PTextFile File) { List.SaveToDisk(File, ItemSeparator); });
    // A text that starts with ';' or equals the end line gets a leading byte 1. Line breaks inside
    // a text become a backslash and a three-digit decimal code: CR is 13 and LF is 10, so these
    // are not octal escapes.
    EXPECT_TRUE(Bytes.startsWith("\x01##_##\r\n80\r\n\x01;\r\n-3\r\n\x01;first line\\013\\010second line\r\n"))
        << Bytes.toStdString();
    TResizeSpeechInfo Back;
    ReadBack(Bytes, [&](PTextFile File) { Back.LoadFromDisk(File, ItemSeparator); });
    ASSERT_EQ(Back.FileName.GetRealLength(), 2);
    EXPECT_EQ(Back.FileName.GetValue(1), "##_##");
    EXPECT_EQ(Back.SpeechText.GetValue(1), First.SpeechText);
    EXPECT_EQ(Back.BusyAction.GetValue(1), QLatin1Char(';'));
    EXPECT_EQ(Back.FileName.GetValue(2), ";odd.wav");
    EXPECT_EQ(Back.BusyAction.GetValue(2), QLatin1Char('\n'));
    EXPECT_EQ(Back.Speed.GetValue(2), 2);

    TSpeechInfo Single;
    ReadBack(Written([&](PTextFile File) { First.SaveToDisk(File, ItemSeparator); }),
             [&](PTextFile File) { Single.LoadFromDisk(File, ItemSeparator); });
    ExpectSameWrittenFields(Single, First);
}

TEST_F(SpeechInfoText, ABadNumberRaisesAConversionErrorAndKeepsWhatWasRead)
{
    TSpeechInfo Item;
    try {
        // "high" stands on the pitch line, the fourth. The three fields before it are already
        // stored when the error is raised, and the text after it is never reached.
        ReadBack(Lines({"a.wav", "10", "O", "high", "text", "TRUE", "1"}),
                 [&](PTextFile File) { Item.LoadFromDisk(File, ItemSeparator); });
        ADD_FAILURE() << "no error";
    } catch (const EConvertError& Error) {
        EXPECT_TRUE(Error.Message().contains("'high'")) << Error.what();
    }
    EXPECT_EQ(Item.FileName, "a.wav");
    EXPECT_EQ(Item.Volume, 10);
    EXPECT_EQ(Item.BusyAction, QLatin1Char('O'));
    EXPECT_EQ(Item.SpeechText, "");

    // The end of the file inside an entry of a list is an error too; whole entries stay.
    TResizeSpeechInfo List;
    // Seven lines fill entry 1, and the file ends after the name and volume of entry 2, where its
    // action should follow.
    EXPECT_THROW(ReadBack(Lines({"a.wav", "10", "O", "1", "text", "TRUE", "1", "b.wav", "20"}),
                          [&](PTextFile File) { List.LoadFromDisk(File, ItemSeparator); }),
                 EConvertError);
    EXPECT_EQ(List.FileName.GetValue(1), "a.wav");
    EXPECT_EQ(List.Speed.GetValue(1), 1);
    EXPECT_EQ(List.FileName.GetValue(2), "b.wav");
    // The started entry stays in the list as well, so code that catches the error holds a partly
    // loaded list, not the earlier one.
    EXPECT_EQ(List.Volume.GetValue(2), 20);
}
