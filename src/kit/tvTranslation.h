#pragma once
// Translation of the interface: a table maps each English text of the interface to the user's
// translation. It lives in "LanguageConversion.dat" in the preference files folder: the header
// line (the version of the program that wrote it), then one entry a line, the native text,
// "===" and the translation. An entry a plain line cannot carry (a line break in either text, a
// native text holding "===" or ending in "=") is written as the escape mark (tvCodePage.h) and
// both texts in their one-line form (EscapeText, "=" escaped too). The file is written in UTF-8;
// a line that is not UTF-8 is read as Windows-1252, as older versions wrote it. While
// translation is on, every text that passes through the table and is not in it yet is added
// with an empty translation, so that running the program through its screens collects the
// texts to translate. Main thread only.

#include <QString>
#include <QStringList>

class QMenu;
class QObject;
class QWidget;

inline const QString LanguageConversionFileName = QStringLiteral("LanguageConversion.dat");

// Translation is on; read by the dialogs and the kit controls before translating.
extern bool TranslationActive;
// The table: the native texts and, at the same positions, their translations (empty: none yet).
// The translation editor works on them directly; both lists always have the same length.
extern QStringList NativeTexts;
extern QStringList TranslatedTexts;

// Loads the table of Folder's "LanguageConversion.dat" and switches translation on; Header is
// the first line a save writes. A native text met a second time (look-ups ignore case) is
// dropped; its translation is kept when the first had none. A missing file gives a table of the
// number items only. A file that exists but cannot be read is reported and leaves translation
// off, so that no later save overwrites it.
void LanguageTranslationSetup(const QString& Header, const QString& Folder);
// Writes the whole table back, header first, when translation is on and the table not empty.
// The file is replaced only once the new one is complete; a failure raises EInOutError.
void LanguageTranslationSave();
// When translation is on: saves the table, switches translation off and releases the table.
void LanguageTranslationShutdown();

// The translation of Text, or Text itself (translation off, empty text, a text that is already
// a translation, a text with no translation yet). Look-ups ignore case.
QString TranslateText(const QString& Text);
// A number text translated character by character through the items "(NUMBER)" followed by the
// character; a character whose item has no translation stays. The length never changes.
QString TranslateNumber(const QString& Text);

// Sorts the table by native text, ignoring case in the user's locale; each translation moves
// with its native text. The next save keeps the order.
void SortTranslationTable();

// Translates the captions of the form's main menus, and of the leaf items below them.
void LanguageTranslationTranslateMenu(QWidget* Form);
void TranslateSubMenu(QMenu* Item);

// While translation is on, gives Item's caption (the text of an action, a button or a label, the
// title of a group box) its translation, and keeps the native caption on the item. A caption that
// is a translation already is known by the table: its native text is kept, not the translation.
void TranslateCaption(QObject* Item);
// Puts the native caption back on Root and every object below it whose caption still reads the
// translation it was given: a window made again with translation off shows its own texts. A
// caption the program has changed since (a "Pause" that became "Resume") is left as it is.
void ShowNativeCaptions(QObject* Root);

// Every caption the program sets on an item after its making goes through here: the item shows
// the translation of Native while translation is on, and keeps Native as its own caption.
void SetTranslatedCaption(QObject* Item, const QString& Native);
// The item's own caption: the native text of the translation it shows, else the text it shows.
// What the program compares a caption with ("Pause" or "Resume"), whatever language it reads.
QString NativeCaptionOf(const QObject* Item);

// Every push button of every window is translated as it is polished (before it first shows), so
// no window has to ask for its buttons' captions. Installed on the application at its start and
// again whenever translation is set up; installing twice does nothing.
void InstallButtonTranslation();
// Leaves Button's caption out of that: a button whose window translates it itself and then sets
// captions that are shown as they are.
void KeepCaptionAsSet(QObject* Button);
