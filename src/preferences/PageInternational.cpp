/*
 * Builds the preferences page for units, currency and the descriptive texts, which edits the
 * strings of a TPreferences record in place. One table of rows pairs each grid line with a
 * function returning a reference into the record, so drawing, editing and DescriptionSetting reach
 * the same string. A second table of terms, built on the same kind of function, lets
 * ApplyVocabulary overwrite part of those strings. On the first run ShowFirstRunInternationalPage
 * has the page built, titled and cut down, and RunFirstRunPage shows it modally on
 * LocalPreferences. Edits reach LivePreferences there after OK with a change.
 */
#include "preferences/PageInternational.h"

#include "kit/tvEdit.h"
#include "kit/tvLabel.h"
#include "kit/tvModalResult.h"
#include "kit/tvPanel.h"
#include "kit/tvStringGrid.h"
#include "model/PreferenceSets.h"
#include "preferences/PreferencesWindow.h"

#include <QComboBox>
#include <QFontMetrics>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

// Starts as English. The chooser writes it on every change and a newly built page reads it, so the
// last item picked comes back when the page is opened again.
int InternationalVocabularyChoice = EnglishVocabulary;
TSeam<TFirstRunPageResponder> FirstRunPageResponder;

namespace {

constexpr uint8_t InternationalPageId = 45;
// The last of the grid's three columns, and the one whose cells open an editor.
constexpr int TextColumn = 2;
constexpr int CutDownTop = 16;
// Room beside the title for the window manager's own buttons.
constexpr int TitleButtonsWidth = 160;
// What the vocabulary chooser does, said beside it.
const QString InitialiseExplanation =
    QStringLiteral("Choose English or American words and click \"Initialise\" to set the descriptions the program "
                   "uses on screens and printouts (for example \"Meeting\", \"Heat\", \"Final\"). Each one can be "
                   "changed later in Preferences > International.");
constexpr int FirstID2CodeRow = 20;
// Elements of DescriptionID2Codes run 1 to 26 for A to Z, 27 for blank and 28 to 37 for 0 to 9.
// Element 0 is not used by the rows here.
constexpr int ID2Letters = 26;
constexpr int ID2Digits = 10;
constexpr int ID2BlankElement = ID2Letters + 1;

// Both accessors return a reference into the record passed in, so assigning to the result changes
// that record. The element is the array index itself, with no shift and no range check.
QString& StartMethod(TPreferences& P, int n) { return P.RaceStartDescriptions[std::size_t(n)].Description; }
QString& ID2Code(TPreferences& P, int n) { return P.DescriptionID2Codes[std::size_t(n)]; }

// Makes an accessor for a single field, with the signature the indexed ones have. The lambda
// captures nothing, which lets it convert to the plain function pointer the tables store; its
// element argument is ignored, so those entries carry 0.
#define DESCRIPTION_FIELD(Name) [](TPreferences& P, int) -> QString& { return P.Name; }

// The order of this list is the grid's order, and a row's position is the only link between a grid
// line and its setting. A section name stands on the first row of its section and is empty on the
// rest.
QList<TDescriptionRow> BuildDescriptionRows()
{
    const QString Printouts = QStringLiteral("Printouts");
    QList<TDescriptionRow> Rows{
        {QStringLiteral("Race Start Methods"), QStringLiteral("Grid start, all drivers start together"), StartMethod, 1},
        {{}, QStringLiteral("Individual Grid"), StartMethod, 2},
        {{}, QStringLiteral("Qualifying by Fastest Lap(s)"), StartMethod, 3},
        {{}, QStringLiteral("Rolling Start"), StartMethod, 4},
        {{}, QStringLiteral("IFMAR individual starts, drivers called"), StartMethod, 5},
        {{}, QStringLiteral("IFMAR individual starts, drivers not called"), StartMethod, 6},
        {Printouts, QStringLiteral("listing of drivers who have entered"), DESCRIPTION_FIELD(DescriptionGridListing), 0},
        {{}, QStringLiteral("Blank sign in sheets"), DESCRIPTION_FIELD(DescriptionSignInSheets), 0},
        {{}, QStringLiteral("List of drivers in qualifying order"), DESCRIPTION_FIELD(DescriptionQualifyingList), 0},
        {{}, QStringLiteral("Results of races"), DESCRIPTION_FIELD(DescriptionRaceResults), 0},
        {{}, QStringLiteral("Drivers, the competitors"), DESCRIPTION_FIELD(DescriptionDriver), 0},
        {{}, QStringLiteral("Meeting, the whole race event"), DESCRIPTION_FIELD(DescriptionMeeting), 0},
        {{}, QStringLiteral("Drivers Point Score, competition held over several meetings between drivers"),
         DESCRIPTION_FIELD(DescriptionDriverPScore), 0},
        {{}, QStringLiteral("Initial heats used for qualifiers"), DESCRIPTION_FIELD(DescriptionMeetingHeat), 0},
        {{}, QStringLiteral("Final round(s)"), DESCRIPTION_FIELD(DescriptionMeetingFinal), 0},
        {{}, QStringLiteral("Description of a complete round"), DESCRIPTION_FIELD(DescriptionMeetingRound), 0},
        {{}, QStringLiteral("Description of a race (not a whole meeting)"), DESCRIPTION_FIELD(DescriptionMeetingRace), 0},
        {{}, QStringLiteral("ID#1 Description"), DESCRIPTION_FIELD(DescriptionID1), 0},
        {{}, QStringLiteral("ID#2 Description"), DESCRIPTION_FIELD(DescriptionID2), 0},
    };
    const QString ForValue = QStringLiteral("ID#2 Description for value: ");
    // The 19 rows above put the letter A on grid row 20 and Z on row 45.
    for (int n = 0; n < ID2Letters; ++n)
        Rows << TDescriptionRow{{}, ForValue + QChar(u'A' + n), ID2Code, n + 1};
    Rows << TDescriptionRow{{}, QStringLiteral("ID#2 Description for \"Blank\""), ID2Code, ID2BlankElement};
    // Digits follow the blank: "0" is element 28 on grid row 47, and "9" is element 37 on row 56.
    for (int n = 0; n < ID2Digits; ++n)
        Rows << TDescriptionRow{{}, ForValue + QChar(u'0' + n), ID2Code, ID2BlankElement + 1 + n};
    Rows << TDescriptionRow{{}, QStringLiteral("ID#3 Description"), DESCRIPTION_FIELD(DescriptionID3), 0}
         << TDescriptionRow{{}, QStringLiteral("User Field 1"), DESCRIPTION_FIELD(DescriptionUserField1), 0};
    return Rows;
}

// The terms a vocabulary sets: the text, its English word and its American word.
struct TVocabularyTerm {
    QString& (*Setting)(TPreferences& Prefs, int Element);
    // Index for the start methods, counted from 1; the single-field accessors ignore it.
    int Element;
    QString English;
    QString American;
};

// Covers the six start methods and ten single fields. The word for a race, the ID descriptions and
// codes and the user field are left out, so a change of vocabulary keeps what the user typed
// there.
const QList<TVocabularyTerm>& VocabularyTerms()
{
    static const QList<TVocabularyTerm> Terms{
        {StartMethod, 1, QStringLiteral("Grid Start"), QStringLiteral("Heads Up Start")},
        {StartMethod, 2, QStringLiteral("Individual Grid"), QStringLiteral("Individual Grid Start")},
        {StartMethod, 3, QStringLiteral("Qualifying by fastest lap(s)"), QStringLiteral("Fastest lap(s)")},
        {StartMethod, 4, QStringLiteral("Rolling Start"), QStringLiteral("Rolling Start")},
        {StartMethod, 5, QStringLiteral("Called Staggered Start"), QStringLiteral("IFMAR (called)")},
        {StartMethod, 6, QStringLiteral("Uncalled Staggered Start"), QStringLiteral("IFMAR (uncalled)")},
        {DESCRIPTION_FIELD(DescriptionGridListing), 0, QStringLiteral("Grid Listings"), QStringLiteral("Grid Listings")},
        {DESCRIPTION_FIELD(DescriptionSignInSheets), 0, QStringLiteral("Sign In Sheets"), QStringLiteral("Sign In Sheets")},
        {DESCRIPTION_FIELD(DescriptionQualifyingList), 0, QStringLiteral("Qualifying Lists"),
         QStringLiteral("Qualifying Lists")},
        {DESCRIPTION_FIELD(DescriptionRaceResults), 0, QStringLiteral("Race Results"), QStringLiteral("Race Results")},
        {DESCRIPTION_FIELD(DescriptionDriver), 0, QStringLiteral("Driver"), QStringLiteral("Racer")},
        {DESCRIPTION_FIELD(DescriptionMeeting), 0, QStringLiteral("Meeting"), QStringLiteral("Meet")},
        {DESCRIPTION_FIELD(DescriptionDriverPScore), 0, QStringLiteral("Driver Point Score"),
         QStringLiteral("Season Results")},
        {DESCRIPTION_FIELD(DescriptionMeetingHeat), 0, QStringLiteral("Heat"), QStringLiteral("Qualifier")},
        {DESCRIPTION_FIELD(DescriptionMeetingFinal), 0, QStringLiteral("Final"), QStringLiteral("Main")},
        {DESCRIPTION_FIELD(DescriptionMeetingRound), 0, QStringLiteral("Round"), QStringLiteral("Qualifier")},
    };
    return Terms;
}

#undef DESCRIPTION_FIELD

}  // namespace

const QList<TDescriptionRow>& DescriptionRows()
{
    // Built on the first call and kept, so references to its rows stay valid while the program
    // runs.
    static const QList<TDescriptionRow> Rows = BuildDescriptionRows();
    return Rows;
}

QString& DescriptionSetting(TPreferences& Prefs, int Row)
{
    // Row must lie between 1 and the number of rows: the header, row 0, has no setting, and at()
    // does not recover from a bad index.
    const TDescriptionRow& Entry = DescriptionRows().at(Row - 1);
    return Entry.Setting(Prefs, Entry.Element);
}

const QStringList& VocabularyNames()
{
    static const QStringList Names{QStringLiteral("English"), QStringLiteral("American")};
    return Names;
}

void ApplyVocabulary(TPreferences& Prefs, int Choice)
{
    // Any value other than AmericanVocabulary gives English, including the -1 a combo box reports
    // when nothing is selected.
    const bool American = Choice == AmericanVocabulary;
    // These letters must be among the codes the combos in InternationalPage offer. The same letter
    // differs by field: M is metric for DistanceInput but miles per hour for SpeedDisplay. The
    // temperature setting is not touched.
    Prefs.Currency = American ? QChar(u'D') : QChar(u'S');
    Prefs.DistanceInput = American ? QChar(u'E') : QChar(u'M');
    Prefs.SpeedDisplay = American ? QChar(u'M') : QChar(u'K');
    for (const TVocabularyTerm& Term : VocabularyTerms())
        Term.Setting(Prefs, Term.Element) = American ? Term.American : Term.English;
}

// ---- TPreferencesInternationalForm ----

TPreferencesInternationalForm::TPreferencesInternationalForm(const TPrefPageSpec& Spec) : TPreferencePageForm(Spec) {}

// Rearranges the page's column and adds to it: item 1, the settings, moves into a group box, the
// descriptions group becomes item 2 and the button row item 3. The casts and positions rely on the
// holder having a vertical layout with the settings at index 1.
void TPreferencesInternationalForm::PageCreated()
{
    QWidget* Content = HolderPanel()->widget();
    auto* Column = static_cast<QVBoxLayout*>(Content->layout());

    // The table's controls go into the settings group.
    QLayoutItem* Settings = Column->itemAt(1);
    auto* SettingsLayout = Settings != nullptr ? Settings->layout() : nullptr;
    InternationalSettingsGroupBox = new QGroupBox(Content);
    InternationalSettingsGroupBox->setObjectName(QStringLiteral("InternationalSettingsGroupBox"));
    // A widget refuses a layout that still belongs to another layout, so this one is taken out and
    // left without a parent first. Setting it on the group then makes the group the parent of its
    // controls.
    if (SettingsLayout != nullptr) {
        Column->removeItem(SettingsLayout);
        SettingsLayout->setParent(nullptr);
        InternationalSettingsGroupBox->setLayout(SettingsLayout);
    }
    Column->insertWidget(1, InternationalSettingsGroupBox);

    DescriptionsGroupBox = new QGroupBox(Content);
    DescriptionsGroupBox->setObjectName(QStringLiteral("DescriptionsGroupBox"));
    auto* Descriptions = new QVBoxLayout(DescriptionsGroupBox);
    auto* Chooser = new QHBoxLayout;
    InitComboBox = new QComboBox(DescriptionsGroupBox);
    InitComboBox->setObjectName(QStringLiteral("InitComboBox"));
    InitComboBox->addItems(VocabularyNames());
    // Set before the signal is connected, so restoring the kept choice does not run the handler.
    InitComboBox->setCurrentIndex(InternationalVocabularyChoice);
    // Picking an item only remembers it; the record changes when the button is clicked. An index
    // of -1 is stored as 0, English.
    connect(InitComboBox, &QComboBox::currentIndexChanged, this,
            [](int Index) { InternationalVocabularyChoice = std::max(0, Index); });
    InitAmericanButton = new QPushButton(QStringLiteral("Initialise"), DescriptionsGroupBox);
    InitAmericanButton->setObjectName(QStringLiteral("InitAmericanButton"));
    InitAmericanButton->setEnabled(!UserBoolean());
    connect(InitAmericanButton, &QPushButton::clicked, this, [this] { InitAmericanButtonClick(); });
    Chooser->addWidget(InitComboBox);
    Chooser->addWidget(InitAmericanButton);
    Chooser->addStretch(1);
    Descriptions->addLayout(Chooser);
    InitAmericanButton->setToolTip(InitialiseExplanation);
    auto* Explanation = new QLabel(InitialiseExplanation, DescriptionsGroupBox);
    Explanation->setObjectName(QStringLiteral("InitialiseExplanationLabel"));
    Explanation->setWordWrap(true);
    Descriptions->addWidget(Explanation);

    auto* Label = new TtvLabel(QStringLiteral("Descriptions used on screens and printouts (click a text to change it)"),
                               DescriptionsGroupBox);
    Label->setObjectName(QStringLiteral("DescriptionLabel"));
    DescriptionLabel = Label;
    Descriptions->addWidget(Label);

    DescriptionsStringGrid = new TtvStringGrid(DescriptionsGroupBox);
    DescriptionsStringGrid->setObjectName(QStringLiteral("DescriptionsStringGrid"));
    DescriptionsStringGrid->SetColCount(3);
    // One line more than there are settings, for the header in row 0. Grid row numbers therefore
    // match the 1-based rows DescriptionSetting takes.
    DescriptionsStringGrid->SetRowCount(1 + int(DescriptionRows().size()));
    DescriptionsStringGrid->SetFixedRows(1);
    DescriptionsStringGrid->SetFixedCols(0);
    DescriptionsStringGrid->SetColWidths(0, 100);
    DescriptionsStringGrid->SetColWidths(1, 260);
    DescriptionsStringGrid->SetColWidths(TextColumn, 170);
    DescriptionsStringGrid->setMinimumHeight(300);
    DescriptionsStringGrid->SetRows(0, {QStringLiteral("Section"), QStringLiteral("Description"), QStringLiteral("Text")});
    // One editor serves all the text cells. It is bound afresh to the string of the cell being
    // opened, and stays hidden until then.
    DescriptionEdit = new TtvEdit(DescriptionsStringGrid);
    DescriptionEdit->setObjectName(QStringLiteral("DescriptionEdit"));
    DescriptionEdit->SetVariableType(TV_LONG_STRING);
    DescriptionEdit->SetHideOnExit(true);
    DescriptionEdit->hide();
    // Row must be 1 or more, since the header is filled once above and has no entry in the table.
    // The text is read from the record at each call, so a redraw shows the current value.
    DescriptionsStringGrid->OnDrawLine = [this](int Row) {
        const TDescriptionRow& Entry = DescriptionRows().at(Row - 1);
        DescriptionsStringGrid->SetRows(Row, {Entry.Section, Entry.Description, DescriptionSetting(Prefs(), Row)});
    };
    DescriptionsStringGrid->OnCellEditor = [this](TtvStringGrid*, int Col, int Row, QWidget*& Ctrl1, QWidget*&) {
        // Leaves Ctrl1 as it was for the header and the first two columns, so no editor is offered
        // there.
        if (Col != TextColumn || Row < 1 || Row > DescriptionRows().size())
            return;
        // Binds to the string inside the record, not to the cell, so the record must outlive the
        // editor's use of it.
        DescriptionEdit->Setup(TtvBinding(DescriptionSetting(Prefs(), Row)), TV_DEFAULT_VALUE);
        Ctrl1 = DescriptionEdit;
    };
    Descriptions->addWidget(DescriptionsStringGrid, 1);
    Column->insertWidget(2, DescriptionsGroupBox, 1);

    auto* Buttons = new QHBoxLayout;
    InternationalOKButton = new QPushButton(QStringLiteral("OK"), Content);
    InternationalOKButton->setObjectName(QStringLiteral("InternationalOKButton"));
    InternationalCancelButton = new QPushButton(QStringLiteral("Cancel"), Content);
    InternationalCancelButton->setObjectName(QStringLiteral("InternationalCancelButton"));
    connect(InternationalOKButton, &QPushButton::clicked, this, [this] {
        // Closes the control being edited before the result is set, so that the text typed last
        // counts.
        CloseActiveControl(false);
        SetModalResult(mrOk);
    });
    connect(InternationalCancelButton, &QPushButton::clicked, this, [this] { SetModalResult(mrCancel); });
    // Both stay hidden on the ordinary page; CutDownToVocabulary shows them.
    InternationalOKButton->hide();
    InternationalCancelButton->hide();
    Buttons->addWidget(InternationalOKButton);
    Buttons->addWidget(InternationalCancelButton);
    Buttons->addStretch(1);
    Column->insertLayout(3, Buttons);
    FillDescriptionsGrid();
}

void TPreferencesInternationalForm::FillDescriptionsGrid()
{
    // Counts the settings without the header: 58, where the grid itself was given 59 rows.
    DescriptionsStringGrid->SetInitialAutoRows(int(DescriptionRows().size()));
}

// Overwrites the terms of the chosen vocabulary in the page's record, then brings the controls and
// the grid into line with it. The live record is not written here.
void TPreferencesInternationalForm::InitAmericanButtonClick()
{
    // The button is already disabled in this case, but the method is public and can be called
    // without it.
    if (UserBoolean())
        return;
    // Comes before the vocabulary is applied: a text still in the editor would otherwise be
    // written later, over the new word.
    DescriptionEdit->Flush();
    ApplyVocabulary(Prefs(), InitComboBox->currentIndex());
    // The unit and currency controls show the record's old values until they are bound again.
    BindControls();
    FillDescriptionsGrid();
    // RunFirstRunPage saves only a page that reported a change, so without this an OK after
    // "Initialise" would be lost there.
    SetFormAsChanged();
}

// Needs the widgets PageCreated makes, and a window title already set, because the minimum width
// is measured from it.
void TPreferencesInternationalForm::CutDownToVocabulary()
{
    InternationalSettingsGroupBox->hide();
    DescriptionLabel->hide();
    DescriptionsStringGrid->hide();
    TopPanel()->hide();
    auto* Column = static_cast<QVBoxLayout*>(HolderPanel()->widget()->layout());
    // Only the top margin changes; the other three are passed back as they were.
    Column->setContentsMargins(Column->contentsMargins().left(), CutDownTop, Column->contentsMargins().right(),
                               Column->contentsMargins().bottom());
    Column->setSpacing(CutDownTop);
    // The group keeps the height of its chooser and explanation; the title is shown whole.
    DescriptionsGroupBox->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    setMinimumWidth(QFontMetrics(font()).horizontalAdvance(windowTitle()) + TitleButtonsWidth);
    InternationalOKButton->show();
    InternationalCancelButton->show();
    KeepButtonsBelowPage({InternationalOKButton, InternationalCancelButton});
}

// Describes the page as data: its id and title, the fields with the letter stored for each combo
// item, and a function that creates the form. A letter added to ApplyVocabulary needs an item
// here, or the combo has nothing to show for it.
TPrefPageSpec InternationalPage()
{
    using namespace PrefFields;
    return {InternationalPageId,
            QStringLiteral("International"),
            {PrefCheck(TemperatureInFahrenheit, QStringLiteral("Display temperature in Fahrenheit")),
             PrefCombo(DistanceInput, QStringLiteral("Input distance in "),
                       {{QStringLiteral("English"), QChar(u'E'), {}}, {QStringLiteral("Metric"), QChar(u'M'), {}}}),
             PrefCombo(SpeedDisplay, QStringLiteral("Display speed as"),
                       {{QStringLiteral("Kilos per hour"), QChar(u'K'), {}},
                        {QStringLiteral("Metres per second"), QChar(u'S'), {}},
                        {QStringLiteral("Miles per hour"), QChar(u'M'), {}}}),
             PrefCombo(Currency, QStringLiteral("Currency"),
                       {{QStringLiteral("Dollars"), QChar(u'D'), {}},
                        {QStringLiteral("Sterling"), QChar(u'S'), {}},
                        {QStringLiteral("Euros"), QChar(u'E'), {}}})},
            [](const TPrefPageSpec& Spec) { return new TPreferencesInternationalForm(Spec); }};
}

bool RunFirstRunPage(const std::function<TPreferencePageForm*()>& MakePage,
                     const std::function<void(TPreferencePageForm& Page)>& Answer)
{
    // The page edits the window's record; the first run has no window, so it makes its own.
    const bool OwnRecords = LocalPreferences == nullptr;
    // Both records start as copies of the live one, so edits stay apart from it until the copy
    // back below. LivePreferences must not be null here; ShowFirstRunInternationalPage checks that
    // before calling.
    if (OwnRecords) {
        LocalPreferences = new TPreferences;
        LivePreferences->CopyTo(*LocalPreferences);
        PriorPreferences = new TPreferences;
        LivePreferences->CopyTo(*PriorPreferences);
    }
    // Closing the page reports its changes in the window's flag.
    PreferencesPageChanged = false;
    // Made only now, because the page works on LocalPreferences, which may have been created just
    // above. The QPointer becomes null if the page is destroyed by other means, and deleting null
    // does nothing.
    QPointer<TPreferencePageForm> Page = MakePage();
    if (Answer)
        // Answered from inside the page's modal loop, as a user would.
        Page->OnShown = [Page, Answer] {
            // The zero delay lets OnShown return before the answer runs. With the page as context,
            // the call is dropped if the page is gone by then.
            QTimer::singleShot(0, Page, [Page, Answer] {
                if (Page)
                    Answer(*Page);
            });
        };
    const int Result = Page->ShowModal();
    // Taken before the flag is cleared, so this page's change is not left for a later reader of
    // the flag.
    const bool Changed = PreferencesPageChanged;
    PreferencesPageChanged = false;
    // The page goes before the records are freed, since its editor is bound to strings inside
    // them.
    delete Page.data();
    bool Saved = false;
    // Cancel, or OK without a change, leaves the live record alone and returns false. If saving
    // fails the result is also false, but the live record already holds the new values.
    if (Result == mrOk && Changed) {
        LocalPreferences->CopyTo(*LivePreferences);
        Saved = SavePreferences();
    }
    // Frees only what was created above. Setting the pointers to null makes the next call see
    // again that no window owns a record.
    if (OwnRecords) {
        delete LocalPreferences;
        LocalPreferences = nullptr;
        delete PriorPreferences;
        PriorPreferences = nullptr;
    }
    return Saved;
}

bool ShowFirstRunInternationalPage()
{
    if (LivePreferences == nullptr)
        return false;
    // Passed as a function so that the page is built inside RunFirstRunPage, once LocalPreferences
    // exists. The order inside matters too: the form is finished, then titled, then cut down.
    const auto Make = []() -> TPreferencePageForm* {
        auto* Page = new TPreferencesInternationalForm(InternationalPage());
        FinishCreateForm(Page, false, false);
        Page->setWindowTitle(Page->Spec().Title);
        Page->CutDownToVocabulary();
        return Page;
    };
    std::function<void(TPreferencePageForm&)> Answer;
    // The responder is copied into the answer, so changing the seam while the page is open does
    // not affect this run. With none set, Answer stays empty and the page waits for the user. The
    // cast holds because Make creates this very type.
    if (const TFirstRunPageResponder Responder = FirstRunPageResponder.Get())
        Answer = [Responder](TPreferencePageForm& Shown) { Responder(static_cast<TPreferencesInternationalForm&>(Shown)); };
    return RunFirstRunPage(Make, Answer);
}
