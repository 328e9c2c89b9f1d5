// Online entries: the meeting list and driver entry records as the online entry system writes
// them, and their import into a meeting in a temporary data area with a real driver database.
#include "kit/tvBoundaryRecorder.h"
#include "kit/tvCodePage.h"
#include "kit/tvDialogs.h"
#include "kit/tvMessageTable.h"
#include "kit/tvVersion.h"
#include "setup/OnlineEntriesTest.h"
#include "support/TestSupport.h"

#include <QFile>
#include <QPushButton>
#include <QTest>
#include <QLocale>


// Checks how lines of the online entry system are read into meeting and driver records, and how a
// file of such lines is imported into the loaded meeting. The record and code tests call the
// reading functions directly and compare the fields. The import tests write an entries file with
// WriteEntries, run Import, and then look at the race rows, the import record on disk and the
// popups. That state is global and builds up within a test, so a re-import needs an import before
// it, and scripted answers have to be set before the call that asks the questions.
class OnlineEntriesRecordTest : public ::testing::Test {
protected:
    TScriptedDialogs Dialogs;
    TOnlineEntriesMeetingData Meetings;
};

TEST_F(OnlineEntriesRecordTest, NewMeetingListHasTheDefaults)
{
    EXPECT_EQ(Meetings.MeetingCount(), 0);
    // No meeting has been read, yet index 1 can be asked for and gives the defaults. These are the
    // values a record keeps for the optional items it does not have.
    EXPECT_EQ(Meetings.Currency.GetValue(1), "AUD");
    EXPECT_TRUE(Meetings.EmailResults.GetValue(1));
    EXPECT_EQ(Meetings.LoggedOnName.GetValue(1), "???");
    EXPECT_EQ(Meetings.NoEnterClasses.GetValue(1), 3);
}

TEST_F(OnlineEntriesRecordTest, AnOldRecordEndingAfterClubTransKeepsTheDefaults)
{
    ASSERT_TRUE(ParseMeetingRecord(MeetingRecord("Old", false, {}, "3.9"), 1, Meetings));
    EXPECT_EQ(Meetings.MeetingName.GetValue(1), "Old");
    EXPECT_EQ(Meetings.ClassNames.GetValue(1, 2), "Buggy");
    EXPECT_EQ(Meetings.Details.GetValue(1), "Club Day");
    EXPECT_TRUE(Meetings.EmailAddress.GetValue(1));
    EXPECT_FALSE(Meetings.ID3.GetValue(1));
    // The first and third parts of the date, "12" and "2026", are joined as text; the middle part
    // "03" is not looked at.
    EXPECT_EQ(Meetings.MeetingDate.GetValue(1, 1) + Meetings.MeetingDate.GetValue(1, 3), "122026");
    EXPECT_EQ(Meetings.Misc3FeeDesc.GetValue(1, 1), "Tyres");
    EXPECT_EQ(Meetings.Misc3Import.GetValue(1, 1), 2);
    EXPECT_TRUE(Meetings.PhoneNumber.GetValue(1));
    EXPECT_EQ(Meetings.EntryLimit.GetValue(1, 1), 20);
    // The last item before the version, so reading it correctly shows that every list ahead of it
    // ended at the right place.
    EXPECT_EQ(Meetings.ClubTrans.GetValue(1), 7);
    EXPECT_EQ(Meetings.Currency.GetValue(1), "AUD");
    EXPECT_TRUE(Meetings.EmailResults.GetValue(1));
    EXPECT_EQ(Meetings.LoggedOnName.GetValue(1), "???");
    EXPECT_EQ(Meetings.NoEnterClasses.GetValue(1), 3);
    // Lists the record does not have stay empty, unlike the single values above, which keep a
    // default.
    EXPECT_EQ(Meetings.NoCrossEnter1.GetLength(1), 0);
    EXPECT_EQ(Meetings.Misc3Maximum.GetLength(1), 0);
    EXPECT_EQ(Meetings.Misc3Fee.GetLength(1), 0);
    EXPECT_EQ(Meetings.ProgVersion.GetValue(1), "3.9");
}

TEST_F(OnlineEntriesRecordTest, ANewRecordReadsEveryOptionalItemWhateverTheLocale)
{
    // German writes the decimal point as a comma, so reading "2.50" by the default locale would
    // not give 2.5. The default holds for the whole process; it is put back before the ASSERT,
    // which could leave the test early.
    QLocale::setDefault(QLocale(QLocale::German));
    const bool Read = ParseMeetingRecord(MeetingRecord("New", true, NewerItems), 2, Meetings);
    QLocale::setDefault(QLocale::c());
    ASSERT_TRUE(Read);
    EXPECT_TRUE(Meetings.MeetingClosed.GetValue(2));
    // "##_##" ends a list: the items 1, 2, ##_##, 3, ##_## fill NoCrossEnter1 with two values and
    // NoCrossEnter2 with one.
    EXPECT_EQ(Meetings.NoCrossEnter1.GetValue(2, 2), 2);
    EXPECT_EQ(Meetings.NoCrossEnter2.GetValue(2, 1), 3);
    EXPECT_FALSE(Meetings.EmailResults.GetValue(2));
    EXPECT_EQ(Meetings.LoggedOnName.GetValue(2), "Anna");
    EXPECT_EQ(Meetings.Misc3Maximum.GetValue(2, 2), 5);
    EXPECT_EQ(Meetings.PayPalAddress.GetValue(2), "pay@club");
    EXPECT_DOUBLE_EQ(Meetings.Misc3Fee.GetValue(2, 1), 2.5);
    EXPECT_DOUBLE_EQ(Meetings.Misc3Fee.GetValue(2, 2), 3.75);
    // The fees stand in groups of three with the class number between them: 10, 11, 12.5 end in
    // ClassFeeM3, then 2 is NoEnterClasses, then 20, 21, 22 have ClassFeeN2 in the middle, and 30,
    // 31, 32 end in ClassFeeV3.
    EXPECT_DOUBLE_EQ(Meetings.ClassFeeM3.GetValue(2), 12.5);
    EXPECT_EQ(Meetings.NoEnterClasses.GetValue(2), 2);
    EXPECT_DOUBLE_EQ(Meetings.ClassFeeN2.GetValue(2), 21);
    EXPECT_DOUBLE_EQ(Meetings.ClassFeeV3.GetValue(2), 32);
    // The record writes this value as "True" and the next one as "-1"; both spellings have to be
    // read as true.
    EXPECT_TRUE(Meetings.UseNonVisitFee.GetValue(2));
    EXPECT_TRUE(Meetings.UseFrequencies.GetValue(2));
    EXPECT_EQ(Meetings.Currency.GetValue(2), "NZD");
    EXPECT_EQ(Meetings.ProgVersion.GetValue(2), "4.1.18");
}

TEST_F(OnlineEntriesRecordTest, AMeetingListIsReadFreshAndATrailingLineEndAddsNoMeeting)
{
    const QString Two = MeetingRecord("First", false) + "\r\n" + MeetingRecord("Second", true, NewerItems) + "\r\n";
    EXPECT_EQ(ParseMeetingList(Two, Meetings), 2);
    EXPECT_EQ(Meetings.MeetingCount(), 2);
    EXPECT_EQ(Meetings.Currency.GetValue(2), "NZD");
    // A shorter list later leaves nothing of the earlier one to choose.
    EXPECT_EQ(ParseMeetingList(MeetingRecord("Only", false), Meetings), 1);
    EXPECT_EQ(Meetings.MeetingCount(), 1);
    EXPECT_EQ(Meetings.MeetingName.GetValue(1), "Only");
    // The second place is back to its defaults, with "AUD" where the earlier list had put "NZD".
    EXPECT_EQ(Meetings.MeetingName.GetValue(2), "");
    EXPECT_EQ(Meetings.Currency.GetValue(2), "AUD");
    // A text of blanks and line ends is an empty list and not a faulty record, so no popup may
    // come either.
    EXPECT_EQ(ParseMeetingList("  \r\n", Meetings), 0);
    EXPECT_TRUE(Dialogs.Requests().isEmpty());
}

TEST_F(OnlineEntriesRecordTest, AMeetingRecordThatCannotBeReadIsReportedAndLeftOut)
{
    // ",7," occurs once in the record, at the last item before the version, so nothing else in the
    // line is changed.
    const QString Bad = MeetingRecord("Bad", false).replace(",7,", ",seven,");
    // The second record has a word where a number belongs and the third ends after two items. The
    // result counts the one meeting that could be read.
    EXPECT_EQ(ParseMeetingList(MeetingRecord("Good", false) + "\r\n" + Bad + "\r\nShort,Touring", Meetings), 1);
    EXPECT_EQ(Meetings.MeetingName.GetValue(1), "Good");
    ASSERT_EQ(Dialogs.Count(TDialogKind::Error), 2);
    EXPECT_TRUE(Dialogs.Texts()[0].contains("(\"seven\") is not a whole number"));
    // The number is the record's place in the file, not its place in the list of meetings kept.
    EXPECT_TRUE(Dialogs.Texts()[1].contains("record 3"));
}

TEST_F(OnlineEntriesRecordTest, DriverRecordsOfEachVersionRead)
{
    struct TCase {
        const char* Version;
        QStringList Misc;
        double Fee;
        bool SendEmail;
    };
    // The version decides which items a record has: the fee from 4.1.1 on and the e-mail mark from
    // 4.1.18 on. 4.1.0 has neither and must give 0.0 and false, with the items after the gap still
    // read into their own fields.
    for (const TCase& Case : {TCase{"4.1.0", {}, 0.0, false}, TCase{"4.1.17", {"2", "0"}, 25.0, false},
                              TCase{"4.1.18", {"1"}, 25.0, true}}) {
        SCOPED_TRACE(Case.Version);
        // A new record for each case, so that a value left from the case before cannot pass for
        // one that was read.
        TOnlineEntriesDriverData R;
        ASSERT_TRUE(DriverRecordToDriverData(DriverRecord("Touring", "\"Ann Lee\"", Case.Version, Case.Misc), R));
        EXPECT_EQ(R.ClassName, "Touring");
        EXPECT_EQ(R.DriverName, "Ann Lee");
        EXPECT_EQ(R.Details, "Red car");
        EXPECT_EQ(R.Club, "RCC");
        EXPECT_EQ(R.Skill, 3);
        EXPECT_EQ(R.AMBrc, 1234);
        EXPECT_EQ(R.CarId, 2);
        // The text for an open radio is turned into the constant, while an ordinary frequency is
        // kept as written and a missing one stays empty.
        EXPECT_EQ(R.Freqs[0], OpenRadioFrequency);
        EXPECT_EQ(R.Freqs[1], "27.095");
        EXPECT_EQ(R.Freqs[2], "");
        EXPECT_EQ(R.EmailAddress, "a@b.c");
        EXPECT_EQ(R.PhoneNo, "555");
        EXPECT_EQ(R.ID3Value, 17);
        // Place 0 of the list is a filler of 0 and the values start at 1, so the two values "2"
        // and "0" give a list of three.
        EXPECT_EQ(R.MiscNo.size(), Case.Misc.size() + 1);
        EXPECT_EQ(R.MiscNo.value(0), 0);
        // In the case without values both sides come to 0: value(1) lies beyond the list, and an
        // empty text converts to 0.
        EXPECT_EQ(R.MiscNo.value(1), Case.Misc.value(0).toInt());
        EXPECT_DOUBLE_EQ(R.Fee, Case.Fee);
        EXPECT_EQ(R.EntryStatus, 1);
        EXPECT_EQ(R.SendEmail, Case.SendEmail);
        EXPECT_EQ(R.EnterCode, 88);
        EXPECT_EQ(R.EnteredDate, "1/2/2026");
        EXPECT_EQ(R.EnteredTime, "09:30");
        EXPECT_EQ(R.ProgVersion, Case.Version);
    }
    EXPECT_TRUE(Dialogs.Requests().isEmpty());
}

TEST_F(OnlineEntriesRecordTest, NumbersOfADriverRecordReadTheirLeadingDigitsAndABadFeeIsZero)
{
    TOnlineEntriesDriverData R;
    // "12ab" has to give 12, "3x" gives 3, and "y" and the fee "ten" give 0. None of this brings a
    // popup, whereas in a meeting record a word in place of a number is an error.
    QString Line = DriverRecord("Touring", "Ann", "4.1.18", {"3x", "y"}, "ten").replace(",1234,", ",12ab,");
    ASSERT_TRUE(DriverRecordToDriverData(Line, R));
    EXPECT_EQ(R.AMBrc, 12);
    EXPECT_EQ(R.MiscNo, (QList<int>{0, 3, 0}));
    EXPECT_DOUBLE_EQ(R.Fee, 0.0);
    EXPECT_TRUE(Dialogs.Requests().isEmpty());
}

TEST_F(OnlineEntriesRecordTest, AShortDriverRecordFailsAtTheItemItLacks)
{
    struct TCase {
        int Items;
        int FailsAt;
    };
    const QStringList Full = DriverRecord("Touring", "Ann", "4.1.18").split(',');
    // Items are counted from 0, so a line with 12 items has 0 to 11 and fails at 12. With 14 items
    // the end mark of the miscellaneous list is missing, and with 16 the line stops right after
    // the fee.
    for (const TCase& Case : {TCase{12, 12}, TCase{0, 0}, TCase{14, 14}, TCase{16, 16}}) {
        SCOPED_TRACE(Case.Items);
        // The inner object receives the popups while it exists, so each case counts its own
        // message and not those of the cases before.
        TScriptedDialogs Local;
        const QString Line = Full.mid(0, Case.Items).join(',');
        TOnlineEntriesDriverData R;
        EXPECT_FALSE(DriverRecordToDriverData(Line, R));
        ASSERT_EQ(Local.Texts().size(), 1);
        EXPECT_EQ(Local.Texts()[0], "Error reading data, record skipped!\r\nRecord data: " + Line +
                                        "\r\nProblem at item: " + QString::number(Case.FailsAt));
    }
    EXPECT_TRUE(CheckRecordItem("a", 0, 1));
}

TEST(OnlineEntriesCodeTest, OnlyPlainMeetingCodesNameAFile)
{
    // TempFiles is shared by the whole program, so the old value is kept and put back at the end.
    // The folder set here need not exist, as names are built and no file is opened.
    const QString OldTemp = TempFiles;
    TempFiles = "/tmp/area/Temporary Files";
    // Each of these gives an empty name. Two dots in a row are refused even inside a code, and so
    // are both kinds of slash, a line end and a letter outside ASCII.
    for (const char* Code : {"../x", "a/b", "", "a..b", "..", "a\\b", "x\ny", "caf\u00e9"})
        EXPECT_EQ(OnlineEntriesLocalFile(QString::fromUtf8(Code)), "") << Code;
    // The longest code accepted has 64 characters; one more gives no file name.
    EXPECT_EQ(OnlineEntriesLocalFile(QString(65, 'a')), "");
    EXPECT_EQ(OnlineEntriesLocalFile(QString(64, 'a')), TempFiles + "/DriverData-" + QString(64, 'a') + ".dat");
    const QString Path = OnlineEntriesLocalFile("Club Day_1-2.x");
    EXPECT_EQ(Path, TempFiles + "/DriverData-Club Day_1-2.x.dat");
    EXPECT_EQ(MeetingCodeFromFileName(Path), "Club Day_1-2.x");
    // The code is also found behind a path written with backslashes; a name without the
    // "DriverData-" beginning gives an empty code.
    EXPECT_EQ(MeetingCodeFromFileName("C:\\Temp\\DriverData-ABC.dat"), "ABC");
    EXPECT_EQ(MeetingCodeFromFileName("x.dat"), "");
    EXPECT_TRUE(IsDownloadedEntriesFile(Path));
    // The file name is the same as that of a download, but the folder differs, so the file counts
    // as the user's own.
    EXPECT_FALSE(IsDownloadedEntriesFile("/home/me/DriverData-Club Day_1-2.x.dat"));
    EXPECT_EQ(OnlineEntriesServerFile("ABC"), "/public_html/TarvexOED/DriverData-ABC.dat");
    TempFiles = OldTemp;
}

// ---- The import ----

TEST_F(OnlineImportTest, TenDriversOfANewClassFillTwoGroupsAndAreRecorded)
{
    // The fixture allows eight cars in a race, so ten drivers of one class need a row for group A
    // with 8 and one for group B with 2.
    WriteEntries(Touring(1, 10));
    Import(false);
    EXPECT_EQ(RaceData->Name.GetValue(1), "Touring");
    EXPECT_EQ(RaceData->Group.GetValue(1), QChar('A'));
    EXPECT_EQ(RaceData->Name.GetValue(2), "Touring");
    EXPECT_EQ(RaceData->Group.GetValue(2), QChar('B'));
    EXPECT_EQ(RaceData->DefaultHeatTime.GetValue(1), 5);
    EXPECT_EQ(DriversIn(1), 8);
    EXPECT_EQ(DriversIn(2), 2);
    // The tenth driver is the second one after the eight of the first row.
    EXPECT_EQ(RaceEntries->Name.GetValue(2, 2), "Driver 10");
    EXPECT_NE(OverallRaces->RacePointer.GetValue(1), 0) << "the running order was set up from the rows";
    // The import record begins with the file name and has one "class|driver" line for each entry,
    // in the order of the file. A re-import compares new lines with these.
    QStringList Expected{ImportFileName};
    for (int n = 1; n <= 10; ++n)
        Expected << QStringLiteral("Touring|Driver %1").arg(n);
    EXPECT_EQ(ReadCrLfLines(LastImportDataFile()), Expected);
    EXPECT_TRUE(Progress.contains("Read: Touring ,Driver 3"));
    EXPECT_TRUE(Progress.contains("Imported: Touring ,Driver 3"));
    EXPECT_TRUE(Dialogs.Requests().isEmpty()) << qPrintable(Dialogs.Texts().join("\n"));
}

TEST_F(OnlineImportTest, AReimportTakesOnlyTheLinesAddedOnline)
{
    WriteEntries(Touring(1, 10));
    Import(false);
    RaceEntries->Name.SetValue(1, 3, QString());  // a driver removed meanwhile stays removed
    // The file still has "Driver 3", whose line is in the import record, so he is not taken again.
    // "Driver 11" moves into the slot he left and "Driver 12" follows "Driver 10" in row 2.
    WriteEntries(Touring(1, 12));
    Import(true);
    // Ten imported, one removed, two added: 10 - 1 + 2 = 11.
    EXPECT_EQ(DriversIn(1) + DriversIn(2), 11);
    EXPECT_EQ(RaceEntries->Name.GetValue(1, 3), "Driver 11");
    EXPECT_EQ(RaceEntries->Name.GetValue(2, 3), "Driver 12");
    const QStringList Keys = ReadCrLfLines(LastImportDataFile());
    EXPECT_EQ(Keys.size(), 13);
    EXPECT_EQ(Keys.last(), "Touring|Driver 12");
}

TEST_F(OnlineImportTest, ImportingAgainOverwritesOrAddsDuplicates)
{
    WriteEntries(Touring(1, 10));
    Import(false);
    Dialogs.SetDefaultAnswer(TDialogAnswer::Yes());  // the Initialise question of a set-up running order
    // A plain import does not leave out lines that were imported before. The default choices
    // overwrite a driver already in the class, so the number of drivers stays at ten.
    Import(false);
    EXPECT_EQ(DriversIn(1) + DriversIn(2), 10);
    QStringList Shown;
    // The second import brings other popups as well, so those that begin with the message about
    // drivers already present are picked out.
    for (const QString& Text : Dialogs.Texts())
        if (Text.startsWith(DialogMessages[14]))
            Shown << Text;
    ASSERT_EQ(Shown.size(), 1);
    EXPECT_TRUE(Shown[0].startsWith(DialogMessages[14] + "10\r\nThese are either duplicate")) << qPrintable(Shown[0]);

    TOnlineImportChoices Keep;
    Keep.OverwriteDrivers = false;
    Import(false, Keep);
    // Without overwriting, the ten come in a second time: six fill row 2 up to eight and four go
    // into a new row for group C, 8 + 8 + 4 = 20.
    EXPECT_EQ(DriversIn(1) + DriversIn(2) + DriversIn(3), 20);
    EXPECT_EQ(RaceData->Group.GetValue(3), QChar('C'));
}

TEST_F(OnlineImportTest, TheDatabaseFillsTheEntryWhereThePreferencesSay)
{
    // "Touring" is class 1 of the database; Ann has a sub-record in it.
    MakeDrivers({"Ann Lee"}, {{1}});
    // The name differs from the entry's "Touring" in its capitals and the blank at its end and
    // must still be matched. The race row then takes the database's spelling.
    Classes().Name.SetValue(1, "TOURING ");
    Classes().FinalTimeByGroup.SetValue(1, 1, 12);
    Subs().AMBrc.SetValue(1, 4711);
    Subs().AMBrcCarId.SetValue(1, 3);
    Subs().Specs.SetValue(1, "Blue car");
    Subs().InAnotherClass.SetValue(1, 2);
    Drivers().Phonetic.SetValue(1, "Ann Lea");
    Drivers().ID1.SetValue(1, 99);
    Drivers().Club.SetValue(1, "Home club");
    TPreferences& P = *LivePreferences;
    P.ImportingInsertPhonetic = P.ImportingInsertID1 = P.ImportingOverrideClub = true;
    P.ImportingUseDatabaseDetails = P.ImportingInsertOtherClass = true;
    P.CarFlag.SetValue(1, " ");  // slot 1 is never filled
    // Ann's line has a fee of "0" and no details; Bo's has a fee of "30" and "A" as his frequency.
    // Both carry 222 as transponder, so the results below show where the database took its place.
    WriteEntries({DriverRecord("Touring", "\"ann lee\"", "4.1.18", {}, "0", 222, ""),
                  DriverRecord("Touring", "\"Bo Ray\"", "4.1.18", {}, "30", 222, "", "A")});
    Import(false);
    EXPECT_EQ(RaceData->Name.GetValue(1), "TOURING ");
    EXPECT_EQ(RaceData->DefaultFinalTime.GetValue(1), 12);
    EXPECT_TRUE(RaceEntries->Name.GetValue(1, 1).isEmpty());
    // The entry starts in slot 2 because of the car flag set above. The driver is found in the
    // database regardless of capitals, but the name stays as the entry wrote it.
    EXPECT_EQ(RaceEntries->Name.GetValue(1, 2), "ann lee");
    EXPECT_EQ(RaceEntries->AMBrc.GetValue(1, 2), 4711);
    EXPECT_EQ(RaceEntries->AMBrcCarId.GetValue(1, 2), 3);
    EXPECT_EQ(RaceEntries->Specs.GetValue(1, 2), "Blue car");
    EXPECT_EQ(RaceEntries->InAnotherClass.GetValue(1, 2), 2);
    EXPECT_EQ(RaceEntries->Phonetic.GetValue(1, 2), "Ann Lea");
    EXPECT_EQ(RaceEntries->ID1.GetValue(1, 2), 99);
    EXPECT_EQ(RaceEntries->Club.GetValue(1, 2), "Home club");
    // Her entry names the open radio, which is stored as -1; Bo's "A" gives 0 and is kept as a
    // frequency.
    EXPECT_EQ(RaceEntries->FreqBand1.GetValue(1, 2), -1);
    // An online fee of 0 marks the entry as still owing, while Bo's fee of 30 is taken over and
    // clears the mark.
    EXPECT_TRUE(RaceEntries->EntryFeeOwed.GetValue(1, 2));
    // Not in the database: the transponder mark means nothing; the radio is not an open one.
    EXPECT_EQ(RaceEntries->Name.GetValue(1, 3), "Bo Ray");
    EXPECT_EQ(RaceEntries->AMBrc.GetValue(1, 3), 0);
    EXPECT_EQ(RaceEntries->Club.GetValue(1, 3), "RCC");
    EXPECT_EQ(RaceEntries->FreqBand1.GetValue(1, 3), 0);
    EXPECT_EQ(RaceEntries->Frequencies.GetValue(1, 3, 1), "A");
    EXPECT_DOUBLE_EQ(RaceEntries->EntryFees.GetValue(1, 3), 30.0);
    EXPECT_FALSE(RaceEntries->EntryFeeOwed.GetValue(1, 3));
}

TEST_F(OnlineImportTest, TheOnlineFeeIsWrittenOnlyOverNoFee)
{
    WriteEntries({DriverRecord("Touring", "Ann", "4.1.18", {}, "30")});
    Import(false);
    // The fee is changed by hand between the two imports. The second line has a fee of 0, which
    // must not wipe out the 12, though the entry is marked as owing.
    RaceEntries->EntryFees.SetValue(1, 1, 12.0);
    WriteEntries({DriverRecord("Touring", "Ann", "4.1.18", {}, "0")});
    Dialogs.SetDefaultAnswer(TDialogAnswer::Yes());
    Import(false);
    EXPECT_DOUBLE_EQ(RaceEntries->EntryFees.GetValue(1, 1), 12.0);
    EXPECT_TRUE(RaceEntries->EntryFeeOwed.GetValue(1, 1));
}

TEST_F(OnlineImportTest, MiscellaneousValuesFollowTheChosenMeetingsMapping)
{
    // The mapping in the record is lengthened from 2, 0 to 2, 0, 3. The first online value
    // therefore belongs to item 2 of this meeting, the second to none and the third to item 3.
    ASSERT_TRUE(ParseMeetingRecord(MeetingRecord("CLUB", false).replace(",2,0,##_##,", ",2,0,3,##_##,"), 1, OnlineMeetings));
    // Two fees are set, so this meeting has two miscellaneous items and the mapping to item 3
    // points beyond them.
    LivePreferences->AutoCalcMiscFee.SetValue(1, 5.0);
    LivePreferences->AutoCalcMiscFee.SetValue(2, 7.0);
    // The 4 arrives in item 2. The 6 has no item and gives the first error, the 1 belongs to item
    // 3 and gives the second, and the fourth value is 0 and is passed over without a message.
    WriteEntries({DriverRecord("Touring", "Ann", "4.1.18", {"4", "6", "1", "0"})});

    SelectedOnlineMeeting = 1;
    Import(false);
    EXPECT_EQ(RaceEntries->AutoCalcMiscItems.GetValue(1, 1, 2), 4);
    EXPECT_EQ(RaceEntries->AutoCalcMiscItems.GetValue(1, 1, 1), 0);
    QStringList Errors;
    for (const TDialogRequest& Request : Dialogs.Requests())
        if (Request.Kind == TDialogKind::Error)
            Errors << Request.Text;
    EXPECT_EQ(Errors, (QStringList{"Online Meeting set up with no Miscellaneous Data to be imported. Data not imported.",
                                   "Meeting set up with Miscellaneous Data to be imported as :3 but meeting in Tarvex is set "
                                   "up for: 2\r\nData not imported."}));
}

TEST_F(OnlineImportTest, WithoutAChosenMeetingEveryMiscellaneousValueIsReported)
{
    // SetUp leaves no online meeting chosen, so there is no mapping to follow. The 4 and the 1
    // give an error each and the 0 gives none.
    WriteEntries({DriverRecord("Touring", "Ann", "4.1.18", {"4", "0", "1"})});
    Import(false);
    EXPECT_EQ(Dialogs.Count(TDialogKind::Error), 2);
}

TEST_F(OnlineImportTest, UnknownClassesAskWhenThePromptIsChosen)
{
    // One class is in the meeting and the other in the database alone, so that the question has to
    // offer both kinds.
    RaceData->Name.SetValue(1, "Buggy");
    Classes().Name.SetValue(1, "Truck");
    WriteEntries({DriverRecord("Kart", "Ann", "4.1.18"), DriverRecord("Kart", "Bo", "4.1.18"),
                  DriverRecord("Kart", "Cy", "4.1.18"), DriverRecord("", "Di", "4.1.18")});
    TOnlineImportChoices Ask;
    Ask.IssuePrompt = true;
    // Item 0 of the list is the entry's own class, 1 is Buggy and 2 is Truck. Ann goes into the
    // existing row 1, Bo opens a row for Truck, Cy is cancelled and skipped, and Di keeps the
    // blank class as a new one. The question comes again for each driver, even for a class already
    // answered.
    Dialogs.Answer(TDialogAnswer::ListItem(1), "The class name, Kart was not found")
        .Answer(TDialogAnswer::ListItem(2), "(Bo)")
        .Answer(TDialogAnswer{mrCancel, -1}, "(Cy)")
        .Answer(TDialogAnswer::ListItem(0), "<blank class>");
    Import(false, Ask);
    EXPECT_EQ(RaceEntries->Name.GetValue(1, 1), "Ann");
    EXPECT_EQ(RaceData->Name.GetValue(2), "Truck");
    EXPECT_EQ(RaceEntries->Name.GetValue(2, 1), "Bo");
    EXPECT_EQ(RaceData->Name.GetValue(3), "<blank class>");
    EXPECT_EQ(RaceEntries->Name.GetValue(3, 1), "Di");
    const TDialogRequest& First = Dialogs.Requests()[0];
    EXPECT_EQ(First.Items, (QStringList{"Kart", "Buggy", "Truck"}));
    EXPECT_TRUE(Dialogs.Texts().contains("record skipped"));
}

TEST_F(OnlineImportTest, ADriverNotInTheDatabaseIsAskedAbout)
{
    MakeDrivers({"Ann Lee"});
    // Without this preference a name that the database does not have is imported without a
    // question.
    LivePreferences->ImportingWarnNotInDatabase = true;
    WriteEntries({DriverRecord("Touring", "Anne", "4.1.18"), DriverRecord("Touring", "Bo", "4.1.18"),
                  DriverRecord("Touring", "Cy", "4.1.18"), DriverRecord("Touring", "Di", "4.1.18")});
    TRecordedCalls Recorded;
    // Button 1 leads to the name dialog, and when that gives no name the same question comes
    // again. Button 2 imports the name as it is and button 3 passes over the driver. Button 4 asks
    // whether to stop: No returns to the question about Cy, Yes ends the import before Di is
    // reached.
    Dialogs.Answer(TDialogAnswer::Button(1), "Driver: Anne not found")   // correct: the name dialog gives none
        .Answer(TDialogAnswer::Button(4), "Entry of driver name")
        .Answer(TDialogAnswer::Button(2), "Driver: Anne not found")      // then import as it is
        .Answer(TDialogAnswer::Button(3), "Driver: Bo not found")        // not this one
        .Answer(TDialogAnswer::Button(4), "Driver: Cy not found")
        .Answer(TDialogAnswer::No(), "Stop importing drivers")
        .Answer(TDialogAnswer::Button(4), "Driver: Cy not found")
        .Answer(TDialogAnswer::Yes(), "Stop importing drivers");
    Import(false);
    EXPECT_EQ(Dialogs.Requests()[1].Caption, QStringLiteral("Enter corrected name for driver"));
    EXPECT_EQ(RaceEntries->Name.GetValue(1, 1), "Anne");
    EXPECT_TRUE(RaceEntries->Name.GetValue(1, 2).isEmpty());
    // Every record read is recorded, also those the operator passed over.
    EXPECT_EQ(ReadCrLfLines(LastImportDataFile()).size(), 4);
}

TEST_F(OnlineImportTest, TheDatabaseIsUpdatedFromTheOnlineFields)
{
    MakeDrivers({"Ann"});
    Drivers().EmailAddress.SetValue(1, "old@x");
    // The fixture switches this off, so the other import tests leave the driver database as it is.
    LivePreferences->DatabaseUpdateOnlineDBOnly = true;
    WriteEntries({DriverRecord("Touring", "Ann", "4.1.18"), DriverRecord("Touring", "Bo", "4.1.18")});
    Import(false);
    EXPECT_EQ(Drivers().EmailAddress.GetValue(1), "a@b.c");
    EXPECT_EQ(Drivers().Phone1.GetValue(1), "555");
    EXPECT_EQ(Drivers().ID3.GetValue(1), 17);
    // An ASSERT, since the lines after it read driver 2. Ann was there before and has her fields
    // replaced; Bo is added.
    ASSERT_EQ(DbDriverCount, 2);
    EXPECT_EQ(Drivers().Name.GetValue(2), "Bo");
    EXPECT_EQ(Drivers().EmailAddress.GetValue(2), "a@b.c");
    EXPECT_TRUE(QFile::exists(DatabaseFileName())) << "the changed database was saved";
}

TEST_F(OnlineImportTest, NothingIsImportedWithoutAFileOrADatabase)
{
    // The database is in use here but no entries file has been written. After that the file exists
    // and the database is switched off, so each of the two checks gives its own message.
    Import(false);
    LivePreferences->OptionsDatabase = false;
    WriteEntries(Touring(1, 1));
    Import(false);
    EXPECT_EQ(Dialogs.Texts(), (QStringList{"File does not exist: " + ImportFileName,
                                            "No Database in use - required for importing entries"}));
    EXPECT_TRUE(RaceData->Name.GetValue(1).isEmpty());
    // An import refused at the start must not leave a record, or a later re-import would take it
    // for an earlier import.
    EXPECT_FALSE(QFile::exists(LastImportDataFile()));
}

TEST_F(OnlineImportTest, AShortRecordIsSkippedAndTheRestImported)
{
    // The first line has twelve items and ends before the miscellaneous values. It costs one error
    // message and takes up no slot, so Bo comes first.
    WriteEntries({"Touring,Ann,x,RCC,3,4,5,A,B,C,m,p", DriverRecord("Touring", "Bo", "4.1.18")});
    Import(false);
    EXPECT_EQ(Dialogs.Count(TDialogKind::Error), 1);
    EXPECT_EQ(RaceEntries->Name.GetValue(1, 1), "Bo");
}

TEST_F(OnlineImportTest, TheFileIsReadInTheDataFilesCodePage)
{
    // WriteEntries stores the text through TextToAnsi, so the accented letters are not UTF-8 in
    // the file and come out wrong if it is read as such.
    WriteEntries({DriverRecord("Touring", "\"Ren\u00e9e M\u00fcller\"", "4.1.18")});
    Import(false);
    EXPECT_EQ(RaceEntries->Name.GetValue(1, 1), QString::fromUtf8("Ren\u00e9e M\u00fcller"));
}

// What an import brings is in memory only: the setup screen counts it as a change, also when the
// screen is prepared again, so that Cancel asks before dropping it and Yes reads the entries back.
TEST_F(OnlineImportTest, ImportedEntriesStayChangesOfTheScreenUntilSavedOrDropped)
{
    WriteEntries(Touring(1, 3));
    Import(false);
    // The test has not opened the setup screen itself; the import did.
    ASSERT_TRUE(SetupMeetingsForm);
    EXPECT_TRUE(SetupMeetingsForm->GetFormHasChanged());
    // The same button is pressed again near the end, so the screen must stay the same object until
    // then: the answer No keeps it open, and preparing it again must not replace it.
    auto* Cancel = SetupMeetingsForm->findChild<QPushButton*>(QStringLiteral("CancelButton"));
    ASSERT_NE(Cancel, nullptr);
    Dialogs.Answer(TDialogAnswer::No(), QStringLiteral("Discard changes to Races Entries?"));
    QTest::mouseClick(Cancel, Qt::LeftButton);
    ASSERT_TRUE(SetupMeetingsForm);
    ShowMeetingsScreen(false, false);
    EXPECT_TRUE(SetupMeetingsForm->GetFormHasChanged());

    // Saved, then a reimport: its drivers count afresh, and Yes to the question drops only them.
    PressToolButton("SaveButton");
    ASSERT_FALSE(SetupMeetingsForm->GetFormHasChanged());
    WriteEntries(Touring(1, 4));
    // The first three lines are in the import record, so this brings in "Driver 4" alone as an
    // unsaved change.
    Import(true);
    ASSERT_EQ(RaceEntries->Name.GetValue(1, 4), QStringLiteral("Driver 4"));
    EXPECT_TRUE(SetupMeetingsForm->GetFormHasChanged());
    Dialogs.Answer(TDialogAnswer::Yes(), QStringLiteral("Discard changes to Races Entries?"));
    QTest::mouseClick(Cancel, Qt::LeftButton);
    // The screen is deleted by a posted event, which is sent here because no event loop runs
    // between the click and the check.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(SetupMeetingsForm);
    // One question for each press of Cancel; preparing the screen again and saving ask nothing of
    // this kind.
    EXPECT_EQ(Dialogs.Count(TDialogKind::AskYesNo), 2);
    // The three saved drivers have been read back, and the unsaved fourth is gone.
    EXPECT_EQ(RaceEntries->Name.GetValue(1, 3), QStringLiteral("Driver 3"));
    EXPECT_TRUE(RaceEntries->Name.GetValue(1, 4).isEmpty());
}
