#pragma once
// The modeless dialog that stays up while transponder numbers are collected, every other window
// disabled; its button (or Return on it) and its close box end the collection.

#include <QString>

class QPushButton;
class TCustomDialogForm;

// The title bar's close box of Dialog (a box of the decoder link: the collection's, a set-up's or
// a start's wait) presses Button, as its OK or Cancel does.
void CloseBoxPresses(TCustomDialogForm* Dialog, QPushButton* Button);

// Shows it and returns at once.
TCustomDialogForm* OpenCollectionDialog(const QString& Caption, const QString& Text);
// True once its button was pressed or it went.
bool CollectionDialogFinished(const TCustomDialogForm* Dialog);
// Lets the other windows go and closes it (it may have gone already).
void CloseCollectionDialog(TCustomDialogForm* Dialog);

// The dialog while it is up, for a test that presses its button; null otherwise.
TCustomDialogForm* OpenCollectionDialogForm();
