#pragma once
// The "International" page: units, currency and the program's own words for its main terms (start
// methods, printouts, driver, meeting, heat, final, round, race, the ID fields and their codes,
// the user field), with a button that fills them from the English or the American vocabulary.
// The first run of a new build opens it by itself, cut down to the choice of vocabulary.

#include "kit/tvSeam.h"
#include "preferences/PreferencePage.h"

#include <QString>
#include <QStringList>

class QComboBox;
class QGroupBox;
class QPushButton;
class TtvEdit;
class TtvStringGrid;

// One row of the description grid: its section heading (on the first row of a section), what
// it describes, and the text of the record it edits.
struct TDescriptionRow {
    QString Section;
    QString Description;
    QString& (*Setting)(TPreferences& Prefs, int Element);
    int Element;
};
// The 58 rows, in the grid's order (row 1 first).
const QList<TDescriptionRow>& DescriptionRows();
// The text row Row (1-based) edits.
QString& DescriptionSetting(TPreferences& Prefs, int Row);

// The vocabularies, in the chooser's order: English first, then American.
const QStringList& VocabularyNames();
inline constexpr int EnglishVocabulary = 0;
inline constexpr int AmericanVocabulary = 1;
// Sets units, currency and the main terms from vocabulary Choice; every other text stays.
void ApplyVocabulary(TPreferences& Prefs, int Choice);
// The chooser's item, kept while the program runs.
extern int InternationalVocabularyChoice;

class TPreferencesInternationalForm : public TPreferencePageForm {
    Q_OBJECT

public:
    explicit TPreferencesInternationalForm(const TPrefPageSpec& Spec);

    QGroupBox* InternationalSettingsGroupBox = nullptr;
    QWidget* DescriptionLabel = nullptr;
    TtvStringGrid* DescriptionsStringGrid = nullptr;
    TtvEdit* DescriptionEdit = nullptr;
    QComboBox* InitComboBox = nullptr;
    QPushButton* InitAmericanButton = nullptr;
    QPushButton* InternationalOKButton = nullptr;
    QPushButton* InternationalCancelButton = nullptr;

    // What "Initialise" does with the chooser's item.
    void InitAmericanButtonClick();
    // Shows only the choice of vocabulary with OK and Cancel, as the first run asks.
    void CutDownToVocabulary();

protected:
    void PageCreated() override;

private:
    void FillDescriptionsGrid();

    QGroupBox* DescriptionsGroupBox = nullptr;
};

// The page entry of the International page.
TPrefPageSpec InternationalPage();

// Runs once the first-run page is shown modally; an unattended run answers it here (unset: the
// user does).
using TFirstRunPageResponder = std::function<void(TPreferencesInternationalForm& Page)>;
extern TSeam<TFirstRunPageResponder> FirstRunPageResponder;

// The first run of a new build: the page opened by itself on LocalPreferences, cut down to the
// choice of vocabulary; OK with a change makes the record live and saves it. Whether it saved.
bool ShowFirstRunInternationalPage();
// Shows a page MakePage makes for the first run modally on LocalPreferences (copies of the live record
// made and freed here when the window has none); Answer, when set, answers it once shown. OK
// with a change makes the record live and saves it. Whether it saved.
bool RunFirstRunPage(const std::function<TPreferencePageForm*()>& MakePage,
                     const std::function<void(TPreferencePageForm& Page)>& Answer);
